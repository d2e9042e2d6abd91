// Joint animation arcs through the flat interface.  The oracle moves the
// joint: for every arc that carries the point's own radius, turning its
// degree of freedom to v puts the limb's point at
// centre + r (cos(offset + v) vector1 + sin(offset + v) vector2).
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "ngkernel/flat_interface/kvs_anim_arc.h"
#include "ngkernel/flat_interface/kvs_id.h"
#include "ngkernel/flat_interface/kvs_joint_angle.h"
#include "ngkernel/flat_interface/tests/kvs_session.h"

namespace KORVEL_UNITY_ID {

using NSKorvel::NSInterface::BodyPart;
using NSKorvel::NSInterface::IBodyPoint;
using NSKorvel::NSInterface::IJoint;
using NSKorvel::NSInterface::Manikin;

constexpr double kPi = 3.141592653589793;
// Converts between the interface's degrees and the joints' radians: multiplying by it gives
// radians, dividing by it gives degrees. A limit of kPi / 2 divided by kRad is 90.
constexpr double kRad = kPi / 180;

// Follows the circle from vector1 at 0 degrees towards vector2 at 90 degrees. At 90 degrees with
// radius 10 the cosine term vanishes and the result is the centre plus 10 times vector2.
Point3d onArc(const tAnimArc& arc, double degrees, double radius) {
  const double t = degrees * kRad;
  const double c = std::cos(t) * radius, s = std::sin(t) * radius;
  return Point3d(arc.center.x + c * arc.vector1.x + s * arc.vector2.x,
                 arc.center.y + c * arc.vector1.y + s * arc.vector2.y,
                 arc.center.z + c * arc.vector1.z + s * arc.vector2.z);
}

class KvsAnimArcsTest : public kvs_test::KvsSession {
 protected:
  void SetUp() override {
    id_ = Create("a");
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs on an id that names
    // no manikin.
    ASSERT_GT(id_, 0);
    man_ = KvsInterf::getInstance().getKvsManikin(id_).getManikin();
    man_.getListOfJoints({}, joints_);
  }
  IJoint joint(const char* name) { return man_.getInnerModel().findJoint(name); }

  long id_ = -1;
  // Wraps no object until SetUp assigns the created manikin's handle.
  Manikin man_{nullptr, false};
  std::vector<IJoint> joints_;
};

TEST_F(KvsAnimArcsTest, MovingTheDegreeOfFreedomRunsThePointAlongItsArc) {
  int checked = 0;
  // The zero posture, and one away from zero, where the arcs of y and z
  // depend on the angles before them.
  for (double share : {0.35, -1.0}) {
    for (IJoint& j : joints_) {
      for (int i = 0; i < j.getNumDOFs(); ++i) {
        double lo = 0, hi = 0;
        j.getLimits(i, lo, hi);
        // The share -1 is a marker for the zero posture, not a fraction. With 0.35 and limits of
        // -1 to 1 the value becomes -1 + 0.35 * 2 = -0.3.
        j.setCurrentValue(i, share < 0 ? 0.0 : lo + share * (hi - lo));
      }
    }
    // A second pass over the joints, because the posture has to be complete before the first arc
    // is computed: the arcs are compared with world coordinates, which depend on the other joints
    // too.
    for (IJoint& j : joints_) {
      tManAnimArcs arcs{};
      // Joints without computable arcs are skipped here; the count at the end of the test keeps
      // this from hiding a general failure.
      if (KVS_CalcJointAnimArcs(id_, KvsId::getId(j), &arcs) != KVSERR_OK) continue;
      // The limb's point: the one of the successor part that lies on the
      // first computed arc with its own radius in the current posture.
      for (int index : {1, 2, 4}) {
        if (!arcs.arcValid[index]) continue;
        // The arcs lie in pairs, 0 and 1 for x, 2 and 3 for y, 4 and 5 for z. Index 1 gives letter
        // 1, index 2 gives 2 and index 4 gives 3.
        const int dof_letter = index / 2 + 1;
        int dof = -1;
        // The letter does not tell where the degree of freedom stands in this joint, so its
        // position is looked up for the calls that take an index.
        for (int i = 0; i < j.getNumDOFs(); ++i) {
          if (KvsJointAngle::getAngleIndex(j, i) == dof_letter) dof = i;
        }
        // A valid arc must belong to a degree of freedom the joint really has; going on with -1
        // would pass a bad index to the joint.
        ASSERT_GE(dof, 0);
        const tAnimArc& arc = arcs.arc[index];
        const double now = j.getCurrentValue(dof);
        std::vector<IBodyPoint> points;
        man_.getListOfSkeletonPoints({}, points);
        // The angle on the circle is the offset plus the joint's value in degrees. An offset of 30
        // and a value of kPi / 6 give 60 degrees.
        const Point3d here = onArc(arc, arcs.arcOffset[index] + now / kRad, arc.radius);
        IBodyPoint point(nullptr, false);
        for (IBodyPoint& p : points) {
          // The parent is compared as well as the place, since a point of another body part could
          // lie at the same spot without following this joint.
          if (p.getParent() == j.getSuccessorBodyPart() &&
              (p.getWorldCoordinates() - here).length() < 1e-6) {
            point = p;
          }
        }
        EXPECT_TRUE(point.isValid()) << j.getName() << " arc " << index << " posture " << share;
        if (!point.isValid()) continue;
        double lo = 0, hi = 0;
        j.getLimits(dof, lo, hi);
        // The limit angles of an arc already contain the offset, unlike the joint's own limits, so
        // the offset is added to the expected side.
        EXPECT_NEAR(arc.lowerAngle, arcs.arcOffset[index] + lo / kRad, 1e-9);
        EXPECT_NEAR(arc.upperAngle, arcs.arcOffset[index] + hi / kRad, 1e-9);
        for (double part : {0.0, 0.5, 1.0}) {
          const double v = lo + part * (hi - lo);
          j.setCurrentValue(dof, v);
          // The arc is the one computed before the joint was moved. It is not computed again, so
          // one arc has to describe the lower limit, the middle and the upper limit alike.
          const Point3d want = onArc(arc, arcs.arcOffset[index] + v / kRad, arc.radius);
          EXPECT_LT((point.getWorldCoordinates() - want).length(), 1e-6)
              << j.getName() << " arc " << index << " at " << v;
        }
        // Puts the posture back before the next arc is checked. The remaining arcs of this joint
        // were computed for the old value, and joints further along the limb would otherwise be
        // measured in a changed posture.
        j.setCurrentValue(dof, now);
        ++checked;
      }
      // The display and scaled arcs beside them.
      if (arcs.arcValid[0]) {
        EXPECT_EQ(arcs.arc[0].radius, KvsAnimArc::kReferenceLength);
        if (arcs.arcValid[1]) {
          // Both x arcs turn about the same centre and differ in radius, which is why the search
          // above starts with index 1 and not 0.
          EXPECT_EQ(arcs.arc[1].center.x, arcs.arc[0].center.x);
        }
      }
      // The second arcs of y and z may be shorter than the reference length but not longer; the
      // 1e-9 allows for rounding.
      for (int index : {3, 5}) {
        if (!arcs.arcValid[index]) continue;
        EXPECT_GT(arcs.arc[index].radius, 0);
        EXPECT_LE(arcs.arc[index].radius, KvsAnimArc::kReferenceLength + 1e-9);
      }
    }
  }
  // Counts the arcs that were followed over both postures. Without it the test would pass even if
  // the loops above had skipped everything.
  EXPECT_GT(checked, 40);
}

TEST_F(KvsAnimArcsTest, ArcCases) {
  // A joint with z only: the x and y arcs are empty.
  IJoint elbow = joint("GELR");
  NSModelFoundation::Joint* kernel = elbow.getObject();
  tManAnimArcs arcs;
  // Marker values: a 0 found later shows that the call cleared the offset of an empty arc itself.
  for (double& v : arcs.arcOffset) v = 7;
  // Equal limits of every degree of freedom but one: only its arcs exist.
  const auto dofs = elbow.getNumDOFs();
  ASSERT_GE(dofs, 2);
  double lo0 = 0, hi0 = 0;
  elbow.getLimits(0, lo0, hi0);
  // Equal limits leave no range to turn through, so these degrees of freedom get no arc although
  // the joint has them.
  for (int i = 1; i < dofs; ++i) elbow.setLimits(i, 0.1, 0.1);
  ASSERT_EQ(KVS_CalcJointAnimArcs(id_, KvsId::getId(elbow), &arcs), KVSERR_OK);
  const int first = KvsJointAngle::getAngleIndex(elbow, 0);
  for (int index = 0; index < 6; ++index) {
    // Skips the pair that belongs to the remaining degree of freedom. If its letter index is 2,
    // these are the arcs 2 and 3.
    if (index / 2 + 1 == first) continue;
    EXPECT_EQ(arcs.arcValid[index], 0) << index;
    EXPECT_EQ(arcs.arcOffset[index], 0) << index;
    EXPECT_EQ(arcs.arc[index].radius, 0);
    EXPECT_EQ(arcs.arc[index].center.y, 0);
    EXPECT_EQ(arcs.arc[index].vector2.z, 0);
  }
  EXPECT_EQ(arcs.arcValid[(first - 1) * 2], 1);

  // Renamed to z alone.
  for (int i = 0; i < dofs; ++i) {
    // The limits have to be opened again first, or the equal ones set above would keep arcs empty
    // whatever the names are.
    elbow.setLimits(i, -kPi / 2, kPi / 2);
    // The letter comes from the name, so names such as "q1" match none of x, y and z and their
    // degrees of freedom yield no arcs.
    kernel->setDOFName(i, i == 0 ? "z" : "q" + std::to_string(i));
  }
  ASSERT_EQ(KVS_CalcJointAnimArcs(id_, KvsId::getId(elbow), &arcs), KVSERR_OK);
  for (int index = 0; index < 4; ++index) EXPECT_EQ(arcs.arcValid[index], 0) << index;
  EXPECT_EQ(arcs.arcValid[4], 1);
  // Limits of +-90 degrees: the arc spans its offset -90 to +90.
  EXPECT_NEAR(arcs.arc[4].lowerAngle, arcs.arcOffset[4] - 90, 1e-9);
  EXPECT_NEAR(arcs.arc[4].upperAngle, arcs.arcOffset[4] + 90, 1e-9);
}

TEST_F(KvsAnimArcsTest, PointOnTheAxis) {
  // Every point of the forearm moved onto the forearm's long axis: for the
  // degree of freedom that turns about it the first arc is the display arc
  // (radius 400) and the second does not exist.
  IJoint elbow = joint("GELR");
  const BodyPart forearm = elbow.getSuccessorBodyPart();
  std::vector<IBodyPoint> points;
  man_.getListOfSkeletonPoints({}, points);
  for (IBodyPoint& p : points) {
    // Local coordinates with y and z of 0 lie on the part's x axis. Turning about that axis leaves
    // such a point where it is, so it describes no circle of its own.
    if (p.getParent() == forearm) p.getObject()->setLocalCoordinates(Point3d(250, 0, 0));
  }
  tManAnimArcs arcs{};
  ASSERT_EQ(KVS_CalcJointAnimArcs(id_, KvsId::getId(elbow), &arcs), KVSERR_OK);
  int on_axis = 0;
  for (int first = 0; first < 6; first += 2) {
    // Looks for a pair whose first arc exists and whose second does not, which marks the degree of
    // freedom that turns about the long axis.
    if (!arcs.arcValid[first] || arcs.arcValid[first + 1]) continue;
    EXPECT_EQ(arcs.arc[first].radius, KvsAnimArc::kReferenceLength) << first;
    EXPECT_EQ(arcs.arcOffset[first], 0) << first;
    EXPECT_EQ(arcs.arc[first + 1].radius, 0) << first;
    ++on_axis;
  }
  // Exactly one pair may look like this: the other degrees of freedom still swing the point.
  EXPECT_EQ(on_axis, 1);
}

TEST(KvsAnimArcHelpers, SmallOperations) {
  const KvsAnimArc& a = KvsAnimArc::getInstance();
  Vector3d v(5e-11, -2e-10, 0.0);
  a.snapToZero(v);
  EXPECT_EQ(v, Vector3d(0, -2e-10, 0));
  // The bound itself is kept: 1e-10 stays in either sign, while a component of smaller size such
  // as -5e-11 becomes 0.
  Vector3d edge(1e-10, -1e-10, -5e-11);
  a.snapToZero(edge);
  EXPECT_EQ(edge, Vector3d(1e-10, -1e-10, 0));
  // The factor that stretches the vector to the wanted length: (0, 3, 4) is 5 long, and 400 / 5 =
  // 80.
  EXPECT_EQ(a.lengthFactor(400.0, Vector3d(0, 3, 4)), 80.0);

  tManAnimArcs arcs;
  for (int i = 0; i < 6; ++i) {
    arcs.arcValid[i] = 5;
    arcs.arcOffset[i] = 9;
    arcs.arc[i] = tAnimArc{1, 2, 3, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}};
  }
  // Angles go in as radians and are stored as degrees: -kPi / 2 becomes -90, kPi / 4 becomes 45
  // and the offset kPi becomes 180.
  a.setArc(arcs, 2, tAnimArc{3, -kPi / 2, kPi / 4, {1, 1, 1}, {1, 0, 0}, {0, 1, 0}}, kPi);
  EXPECT_EQ(arcs.arcValid[2], 1);
  EXPECT_EQ(arcs.arc[2].lowerAngle, -90.0);
  EXPECT_EQ(arcs.arc[2].upperAngle, 45.0);
  EXPECT_EQ(arcs.arcOffset[2], 180.0);
  EXPECT_EQ(arcs.arc[2].radius, 3);
  // The other five entries must still hold their markers, so setArc may write to nothing but its
  // own index.
  for (int i : {0, 1, 3, 4, 5}) {
    EXPECT_EQ(arcs.arcValid[i], 5);
    EXPECT_EQ(arcs.arcOffset[i], 9);
    EXPECT_EQ(arcs.arc[i].vector2.z, 12);
  }
  a.setInvalidArc(arcs, 5);
  EXPECT_EQ(arcs.arcValid[5], 0);
  EXPECT_EQ(arcs.arcOffset[5], 0.0);
  // Walks through the arc as twelve doubles: the radius, two angles and three vectors of three
  // components.
  const double* values = &arcs.arc[5].radius;
  for (int k = 0; k < 12; ++k) EXPECT_EQ(values[k], 0.0) << k;
  EXPECT_EQ(arcs.arcValid[4], 5);
}

TEST_F(KvsAnimArcsTest, PrintAndFailures) {
  IJoint elbow = joint("GELR");
  tManAnimArcs arcs{};
  ASSERT_EQ(KVS_CalcJointAnimArcs(id_, KvsId::getId(elbow), &arcs), KVSERR_OK);
  testing::internal::CaptureStdout();
  KvsAnimArc::getInstance().printAnimArcs(elbow, arcs);
  const std::string text = testing::internal::GetCapturedStdout();
  EXPECT_NE(text.find("Gelenk GELR\n"), std::string::npos);
  EXPECT_NE(text.find("Bewegungskreis 0"), std::string::npos);
  // The elbow's output must contain a display arc, whose radius of 400 is printed with two
  // decimals.
  EXPECT_NE(text.find("  Radius       :  400.00\n"), std::string::npos) << text;

  const long other = Create("b");
  ASSERT_GT(other, 0);
  // A valid joint id, but of the second manikin. It must be told apart from the id 5, which names
  // no joint.
  const long foreign = KvsId::getId(
      KvsInterf::getInstance().getKvsManikin(other).getManikin().getInnerModel().findJoint("GELR"));
  // This marker must survive the three refused calls below, which shows that a failing call leaves
  // the caller's arcs alone.
  arcs.arcOffset[0] = 123;
  EXPECT_EQ(KVS_CalcJointAnimArcs(id_, foreign, &arcs), KVSERR_NOT_THAT_MANIKIN);
  EXPECT_EQ(KVS_CalcJointAnimArcs(id_, 5, &arcs), KVSERR_INVALID_JOINT_ID);
  EXPECT_EQ(KVS_CalcJointAnimArcs(id_, KvsId::getId(elbow), nullptr), KVSERR_NULL_POINTER);
  EXPECT_EQ(arcs.arcOffset[0], 123);
  // A joint whose successor part carries no point: the eye's line of sight
  // carries its fixation point, so remove nothing and look for a bare part.
  int bare = 0;
  for (IJoint& j : joints_) {
    tManAnimArcs none;
    none.arcOffset[3] = 55;
    // Any joint may fail here, but then with this one error code and without a write to the
    // caller's arcs.
    const long result = KVS_CalcJointAnimArcs(id_, KvsId::getId(j), &none);
    if (result != KVSERR_OK) {
      EXPECT_EQ(result, KVSERR_UNSPECIFIED_ERROR) << j.getName();
      EXPECT_EQ(none.arcOffset[3], 55);
      ++bare;
    }
  }
  (void)bare;
}

TEST_F(KvsAnimArcsTest, StandardLinkChainIsStored) {
  KvsMan& record = KvsInterf::getInstance().getKvsManikin(id_);
  const long shoulder = KvsId::getId(joint("GSR"));
  const long wrist = KvsId::getId(man_.getInnerModel().findBodyPoint("GHAR"));
  const Point3d at = man_.getInnerModel().findBodyPoint("GHAR").getWorldCoordinates();
  kvs_geometry_object target{};
  target.name = const_cast<char*>("ChainGoal");
  target.type = GT_POINT;
  // The goal lies 100 along x from the point's present place.
  target.data.point = {at.x() + 100, at.y(), at.z()};
  ASSERT_EQ(KVS_AnimLinkChain(id_, shoulder, wrist, &target), KVSERR_OK);
  EXPECT_EQ(record.getLinkChainJointId(), shoulder);
  EXPECT_EQ(record.getLinkChainBodyPointId(), wrist);
  EXPECT_EQ(record.getLinkChainName(), "ChainGoal");

  const long other = Create("b");
  ASSERT_GT(other, 0);
  Manikin b = KvsInterf::getInstance().getKvsManikin(other).getManikin();
  struct Case {
    long joint, point;
    const kvs_geometry_object* target;
    long result;
  };
  // Starts from the accepted call and changes one argument per case. A point id of 0 is reported
  // as an unspecified error, not as a foreign id.
  for (const Case& c : {Case{shoulder, 0, &target, KVSERR_UNSPECIFIED_ERROR},
                        Case{shoulder, wrist, nullptr, KVSERR_NULL_POINTER},
                        Case{4711, wrist, &target, KVSERR_INVALID_JOINT_ID},
                        Case{KvsId::getId(b.getInnerModel().findJoint("GSR")), wrist, &target,
                             KVSERR_NOT_THAT_MANIKIN},
                        Case{shoulder, KvsId::getId(b.getInnerModel().findBodyPoint("GHAR")),
                             &target, KVSERR_NOT_THAT_MANIKIN}}) {
    EXPECT_EQ(KVS_AnimLinkChain(id_, c.joint, c.point, c.target), c.result);
    EXPECT_EQ(record.getLinkChainJointId(), shoulder);  // nothing stored
  }
}

}  // namespace KORVEL_UNITY_ID
