// The collision-avoidance restriction: the approximations of each target
// kind, when the collision test is built, its value against an independently
// built test and against FCL's capsule distances, derivatives against
// differences, the unsupported kinds, errors and persistence.
#include "ngkernel/common_code/posture_prediction/restrictions/collision_avoidance_restriction.h"

#include <fcl/geometry/shape/capsule.h>
#include <fcl/narrowphase/distance.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ngkernel/common_code/collision/collision_test.h"
#include "ngkernel/common_code/collision/korvel_cd_approx_factory.h"
#include "ngkernel/common_code/posture_prediction/restrictions/bspline_surface.h"
#include "ngkernel/common_code/posture_prediction/restrictions/line_segment.h"
#include "ngkernel/common_code/posture_prediction/restrictions/plane.h"
#include "ngkernel/common_code/posture_prediction/restrictions/point.h"
#include "ngkernel/common_code/posture_prediction/restrictions/polygon.h"
#include "ngkernel/common_code/posture_prediction/restrictions/tests/body_restriction_test_support.h"
#include "ngkernel/common_code/posture_prediction/restrictions/tests/restriction_test_support.h"
#include "ngkernel/common_code/posture_prediction/restrictions/tests/target_geometry_support.h"
#include "ngkernel/model_foundation/base_mechanisms/io/kernel_keys.h"
#include "ngkernel/model_foundation/inner_model/simple_body_part.h"
#include "ngkernel/model_foundation/manikin/tests/manikin_test_support.h"
#include "testsupport/kernel_installation.h"
#include "testsupport/restriction_check.h"
#include "testsupport/xml_document.h"

namespace KORVEL_UNITY_ID {

using namespace restriction_testing;
using NSCommonCode::CDApproxFactory;
using NSCommonCode::CollisionDetectApproximation;
using NSCommonCode::CollisionTest;
using NSModelFoundation::BasicManikin;
using NSModelFoundation::DOFSet;
using NSModelFoundation::ModelFile;
using NSModelFoundation::SimpleBodyPart;
using NSModelFoundation::manikin_testing::MakeManikin;
using target_geometry_testing::MakePlaneSurface;
using CAR = CollisionAvoidanceRestriction;

// One capsule of radius 4 along each simple body part of the fixture, from
// its origin to its far end; counts its calls.
class CapsuleFactory : public CDApproxFactory {
 public:
  // Maps a part's name to the far end of its axis in that part's own coordinates; the near end is
  // the part's origin.
  static const std::vector<std::pair<std::string, Point3d>>& Axes() {
    static const std::vector<std::pair<std::string, Point3d>> axes = {
        {"BEC", {0, 0, 10}},     {"Trunk", {0, 0, 50}},   {"LThigh", {0, 0, -40}},
        {"LShank", {0, 0, -40}}, {"RThigh", {0, 0, -40}}, {"RShank", {0, 0, -40}}};
    return axes;
  }
  static constexpr double kRadius = 4;

  ApproxList createApproximations(const BasicManikin& manikin, bool) const override {
    // The method is const, but the counter is static, so it can be raised here and also counts
    // calls made through clones.
    ++calls;
    ApproxList list;
    for (const auto& [name, end] : Axes()) {
      const auto& part = manikin.getInnerModel().findRef<SimpleBodyPart>(name);
      // Six equal radii give a plain capsule. The part is passed along as the parent, and
      // getCoordSys() of the approximation then carries the local axis into the world. The objects
      // are allocated here and freed by whoever receives the list.
      list.push_back(new CollisionDetectApproximation(Point3d(), end, kRadius, kRadius, kRadius,
                                                      kRadius, kRadius, kRadius, &part, name));
    }
    return list;
  }
  CDApproxFactory* clone() const override { return new CapsuleFactory; }
  inline static int calls = 0;
};

Eigen::Vector3d E(const Point3d& p) { return Eigen::Vector3d(p.x(), p.y(), p.z()); }

// FCL's signed distance of two capsules around the world segments.
double FclCapsuleDistance(const Point3d& p0, const Point3d& p1, double r, const Point3d& q0,
                          const Point3d& q1, double s) {
  // FCL centres a capsule on its own origin along z and counts its length without the caps. The
  // pose therefore moves it to the middle of the segment and turns z onto the segment. A segment
  // from (0,0,0) to (0,0,-40) gives centre (0,0,-20) and length 40.
  auto capsule = [](const Point3d& a0, const Point3d& a1, double radius) {
    const Eigen::Vector3d a = E(a0), b = E(a1);
    fcl::Transform3d pose = fcl::Transform3d::Identity();
    pose.translation() = 0.5 * (a + b);
    // A segment of zero length has no direction to turn to; the identity rotation is kept and the
    // capsule is a sphere.
    if ((b - a).norm() > 0) {
      pose.linear() =
          Eigen::Quaterniond::FromTwoVectors(Eigen::Vector3d::UnitZ(), b - a).toRotationMatrix();
    }
    return fcl::CollisionObjectd(std::make_shared<fcl::Capsuled>(radius, (b - a).norm()), pose);
  };
  const fcl::CollisionObjectd a = capsule(p0, p1, r), b = capsule(q0, q1, s);
  fcl::DistanceRequestd request(true, false);
  fcl::DistanceResultd result;
  fcl::distance(&a, &b, request, result);
  return result.min_distance;
}

class CollisionAvoidanceTest : public ::testing::Test {
 protected:
  CollisionAvoidanceTest() : manikin_(MakeManikin()) {
    NarrowTranslation(*manikin_);
    // The counter is static and would otherwise carry over from the test that ran before.
    CapsuleFactory::calls = 0;
  }
  // Gives the manikin a capsule factory as an attribute. Without one, getValues() fails with error
  // 50059, as the test of the errors shows.
  void giveFactory(BasicManikin& manikin) {
    manikin.getAttrList().addAttribute(
        new NSCommonCode::CDApproxFactoryAttr(NSModelFoundation::kAttrCDApproxFactory,
                                              new CapsuleFactory, false),
        true);
  }
  // A restriction of "Head" on `target` read from a model file, bound.
  std::unique_ptr<CAR> On(const std::string& target, double min_dist, bool bind = true) {
    // std::to_string writes six decimals, so a distance such as 2.75 passes through the text
    // exactly, while finer fractions would be rounded.
    korvel_test::XmlDocument doc(
        "<MCollisionAvoidanceRestriction MinDist=\"" + std::to_string(min_dist) +
        "\"><BGeomDepRestriction GeomObject=\"" + target +
        "\"><BBodyObjectDepRestriction-BodyPoint- BodyObjectName=\"Head\"><BRestriction "
        "State=\"1\" Condition=\"\" Dispersion=\"0\"/></BBodyObjectDepRestriction-BodyPoint->"
        "</BGeomDepRestriction></MCollisionAvoidanceRestriction>");
    auto r = std::make_unique<CAR>(doc.root(), "");
    if (bind) r->updateManRef(manikin_.get());
    // The target need not exist yet: a name that is not in the archive is accepted here, which the
    // persistence test relies on.
    r->updateGeomRef();
    return r;
  }
  void add(GeometryObject* object) { GeometryArchive::getInstance().addGeometryObject(object); }
  Point3d world(const std::string& part, const Point3d& local) const {
    return manikin_->getInnerModel().findRef<SimpleBodyPart>(part).getCoordSys() * local;
  }
  // A segment across the left shank, 20 below the knee, in the world.
  LineSegment* acrossShank(const std::string& name) const {
    // Both ends lie 1 below c in world y, so the segment passes c at distance 1. As c is on the
    // shank's axis, the two axes are at most 1 apart, and radii 4 and 3 overlap by at least 4 + 3
    // - 1 = 6.
    const Point3d c = world("LShank", Point3d(0, 0, -20));
    return new LineSegment(name, c - Vector3d(30, 1, 0), c + Vector3d(30, -1, 0));
  }

  // Members are destroyed in reverse order: the manikin goes first, then the archive guard, and
  // the installation last.
  korvel_test::KernelInstallation installation_;
  ArchiveGuard archive_;
  std::unique_ptr<BasicManikin> manikin_;
};

TEST_F(CollisionAvoidanceTest, ApproximationsOfEachTargetKind) {
  const Point point("P", Point3d(1, 2, 3));
  const auto sphere = CAR::genCollisionObjects(point, 2.5);
  ASSERT_EQ(sphere.size(), 1u);
  // Start and end are held in the approximation's own frame, so the frame is applied before
  // comparing with a world point.
  EXPECT_EQ(sphere[0]->getCoordSys() * sphere[0]->getStart(), Point3d(1, 2, 3));
  // A point becomes a capsule of zero length, that is, a sphere of the given radius.
  EXPECT_EQ(sphere[0]->getStart(), sphere[0]->getEnd());
  EXPECT_EQ(sphere[0]->getLargestRadius(), 2.5);
  EXPECT_EQ(sphere[0]->getParent(), nullptr);
  EXPECT_EQ(sphere[0]->getName(), "P");
  const Polygon polygon("G",
                        {Point3d(0, 0, 0), Point3d(1, 0, 0), Point3d(1, 1, 0), Point3d(0, 1, 2)});
  const auto edges = CAR::genCollisionObjects(polygon, 1);
  // The polygon is treated as open: four corners give three edges, with none from the last corner
  // back to the first.
  ASSERT_EQ(edges.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(edges[i]->getStart(), polygon.getStartPoint(i));
    EXPECT_EQ(edges[i]->getEnd(), polygon.getEndPoint(i));
  }
  // Surfaces: 20 rows (u = u_max left out) of a count clamped to [20, 100].
  struct Case {
    // The expected counts fit a spacing equal to the radius but not below 5: 300/10 gives 30,
    // 300/5 gives 60 although the radius is 2, 1000/5 = 200 is cut to 100, and size 3 is raised to
    // 20.
    double size, radius;
    std::size_t per_row;
  } cases[] = {{3, 2, 20}, {1000, 5, 100}, {300, 10, 30}, {300, 2, 60}};
  for (const Case& c : cases) {
    const auto surface = MakePlaneSurface("S", 0, c.size, 0, c.size);
    const auto list = CAR::genCollisionObjects(*surface, c.radius);
    ASSERT_EQ(list.size(), 20 * c.per_row) << c.size;
    // Each capsule runs from S(u_i, v_j) to S(u_i, v_j + step) in the world.
    for (std::size_t k : {std::size_t(0), c.per_row + 3, list.size() - 1}) {
      const auto& a = *list[k];
      // The list runs along v first, then on to the next u. For size 300 with 30 per row, k = 33
      // is row 1, column 3: u = 15, and v runs from 30 to 40. The last one, k = 599, has u = 285
      // and ends at v = 300.
      const double u = c.size * static_cast<double>(k / c.per_row) / 20;
      const double v = c.size * static_cast<double>(k % c.per_row) / c.per_row;
      const Matrix3x4 frame = a.getCoordSys();
      EXPECT_NEAR(dist(frame * a.getStart(), Point3d(u, v, 0)), 0, 1e-9) << k;
      EXPECT_NEAR(dist(frame * a.getEnd(), Point3d(u, v + c.size / c.per_row, 0)), 0, 1e-9) << k;
      EXPECT_EQ(a.getLargestRadius(), c.radius);
    }
  }
}

TEST_F(CollisionAvoidanceTest, TheTestIsBuiltOncePerTarget) {
  giveFactory(*manikin_);
  add(acrossShank("Bar"));
  add(new Point("Dot", world("LThigh", Point3d(0, 0, -20))));
  auto r = On("Bar", 3);
  // Creating and binding the restriction builds no test yet; that is left to the first evaluation.
  EXPECT_EQ(r->getStatus(manikin_.get()), 0);
  r->getValues();
  r->getDerivatives({DOF(*manikin_, "KneeL-y")});
  r->getValues();
  // Values and derivatives share one collision test, so three evaluations ask the factory once.
  EXPECT_EQ(CapsuleFactory::calls, 1);
  const CollisionTest* first = r->getCollisionTest();
  r->updateManRef(manikin_.get());  // the same manikin: kept
  r->getValues();
  EXPECT_EQ(r->getCollisionTest(), first);
  r->setGeomObjName("Dot");  // another target: rebuilt
  // No updateGeomRef() is called after the new name is set; the evaluation finds the new target by
  // itself.
  r->getValues();
  EXPECT_EQ(CapsuleFactory::calls, 2);
  EXPECT_EQ(r->getCollisionTarget(), GeometryArchive::getInstance().findGeometryObject("Dot"));
  // A target replaced under the same name and looked up again: rebuilt from
  // the new object, wherever it lies.
  GeometryArchive::getInstance().deleteGeometryObject("Dot");
  add(new Point("Dot", Point3d(500, 0, 0)));
  // The name has not changed, so this call is what makes the restriction drop the test built from
  // the deleted object.
  r->updateGeomRef();
  EXPECT_EQ(r->getCollisionTest(), nullptr);
  // The new point lies 500 away from a body whose translation is limited to 100, so no pair
  // overlaps.
  EXPECT_EQ(r->getValues().front(), 0.0);
  EXPECT_EQ(CapsuleFactory::calls, 3);
  EXPECT_EQ(r->getTargetApproximations().front()->getStart(), Point3d(500, 0, 0));
  // Another manikin: the approximations of the old one are dropped.
  auto other = MakeManikin("Other");
  giveFactory(*other);
  r->updateManRef(other.get());
  // Changing the manikin just discards the old test; the factory of the new manikin is asked at
  // the next getValues().
  EXPECT_EQ(r->getCollisionTest(), nullptr);
  r->getValues();
  EXPECT_EQ(CapsuleFactory::calls, 4);
}

TEST_F(CollisionAvoidanceTest, ValueIsThePenetrationOfTheCapsulePairs) {
  giveFactory(*manikin_);
  // A fixed seed keeps the sequence of poses the same from run to run on one standard library.
  std::mt19937 random(5);
  int penetrating = 0;
  for (int pose = 0; pose < 20; ++pose) {
    // Both targets are placed relative to the current pose and reuse their names, so the previous
    // pair has to go first.
    GeometryArchive::getInstance().clear();
    for (const char* name : {"HipL-x", "HipL-y", "KneeL-y", "LWS-y"}) {
      DOF(*manikin_, name)
          .setCurrentValue(std::uniform_real_distribution<double>(-0.4, 0.4)(random));
    }
    // Added after the angles are set, because acrossShank() reads the world frame of the shank in
    // the current pose.
    add(acrossShank("Bar"));
    const Point3d c = world("Trunk", Point3d(0, 0, 25));
    // The middle corner is 5 from c, a point on the trunk's axis. With radii 4 and 3 both edges
    // that meet there overlap the trunk by at least 2.
    add(new Polygon("Fence",
                    {c + Vector3d(-20, 6, -20), c + Vector3d(0, 5, 0), c + Vector3d(20, 12, 10)}));
    for (const char* target : {"Bar", "Fence"}) {
      auto r = On(target, 3);
      const double value = r->getValues().front();
      // The same approximations in a test of their own.
      CapsuleFactory factory;
      std::vector<std::unique_ptr<CollisionDetectApproximation>> body;
      for (auto* a : factory.createApproximations(*manikin_, true)) body.emplace_back(a);
      // The casts choose the overload of genCollisionObjects() for the concrete target kind. The
      // radius 3 is the MinDist given to On(): the required distance becomes the thickness of the
      // target.
      const auto fixed = std::string(target) == "Bar"
                             ? CAR::genCollisionObjects(
                                   *static_cast<LineSegment*>(
                                       GeometryArchive::getInstance().findGeometryObject(target)),
                                   3)
                             : CAR::genCollisionObjects(
                                   *static_cast<Polygon*>(
                                       GeometryArchive::getInstance().findGeometryObject(target)),
                                   3);
      // The test receives raw pointers into body and fixed. It is declared after them and so is
      // destroyed before they free the approximations.
      CollisionTest test;
      CollisionTest::ApproxList moving, still;
      for (const auto& a : body) moving.push_back(a.get());
      for (const auto& a : fixed) still.push_back(a.get());
      test.addCollisionObjects(moving, false, true);
      test.addCollisionObjects(still, false, false);
      // Exact equality is intended: the same approximations are evaluated by the same class,
      // unlike the FCL sum below, which needs a tolerance.
      EXPECT_EQ(value, test.getPenetration()) << pose << target;
      // And by FCL: every body capsule against every target capsule.
      double expected = 0;
      for (const auto& a : body) {
        const Matrix3x4 frame = a->getCoordSys();
        for (const auto& t : fixed) {
          // The value is a sum over the pairs, not the deepest one. A signed distance of -1.5 adds
          // 1.5, while 2 adds nothing. The target's ends are used without a frame because they are
          // already in world coordinates.
          expected += std::max(
              0.0, -FclCapsuleDistance(frame * a->getStart(), frame * a->getEnd(),
                                       CapsuleFactory::kRadius, t->getStart(), t->getEnd(), 3));
        }
      }
      EXPECT_NEAR(value, expected, 1e-9) << pose << target;
      penetrating += value > 0;
    }
  }
  // Guards against an empty comparison: of the 40 values checked (20 poses, two targets) more than
  // half must be positive, since 0 against 0 would prove little.
  EXPECT_GT(penetrating, 20);
}

TEST_F(CollisionAvoidanceTest, DerivativesMatchDifferences) {
  giveFactory(*manikin_);
  add(acrossShank("Bar"));
  // release() hands the surface over to the archive, which takes a raw pointer.
  add(MakePlaneSurface("Sheet", -30, 30, -30, 30).release());
  DOFSet dofs;
  for (const char* name : {"HipL-x", "HipL-y", "KneeL-y", "Translation-z"}) {
    DegreeOfFreedom d = DOF(*manikin_, name);
    // Narrow limits keep angles and height near the starting posture, in which both targets
    // overlap the body.
    d.setLimits(-0.3, 0.3);
    dofs.insert(d);
  }
  // The sheet at z = 0 cuts the trunk and the pelvis.
  korvel_test::RestrictionCheckOptions options;
  options.postures = 10;
  options.diff.rel_tol = 1e-6;
  for (const char* target : {"Bar", "Sheet"}) {
    auto r = On(target, 3);
    // Without overlap the value would be flat at zero, and the derivative check could pass without
    // testing anything.
    ASSERT_GT(r->getValues().front(), 0.0) << target;
    EXPECT_TRUE(korvel_test::DerivativesMatchValues(*r, dofs, options)) << target;
    // Every posture degree of freedom of the manikin influences it.
    EXPECT_EQ(r->getInfluencingDOFs().size(), PostureDOFs(*manikin_).size());
  }
}

TEST_F(CollisionAvoidanceTest, UnsupportedKindsNotImplementedOperationsAndErrors) {
  giveFactory(*manikin_);
  add(new Plane("Floor", Vector3d(0, 0, 1), 0));
  auto r = On("Floor", 3);
  const DOFSet dofs = {DOF(*manikin_, "KneeL-y"), DOF(*manikin_, "HipL-x")};
  // The messages are printed to stdout, so capturing has to begin before the first evaluation.
  testing::internal::CaptureStdout();
  const double value = r->getValues().front();
  const auto derivatives = r->getDerivatives(dofs);
  const std::string line =
      "Method CollisionAvoidanceRestriction::genCollisionObjects not yet implemented in file "
      "CollisionAvoidanceRestriction, line 529\n";
  // The message appears twice because no test is kept after the failed attempt: getValues() and
  // getDerivatives() both try to build it again.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), line + line);
  // No test built yet: nothing penetrates, nothing changes.
  EXPECT_EQ(value, 0.0);
  // The requested degrees of freedom still get their entries, with zero derivatives, rather than
  // an empty map.
  ASSERT_EQ(derivatives.size(), 2u);
  for (const auto& entry : derivatives) EXPECT_EQ(entry.second[0], 0.0);
  EXPECT_EQ(r->getCollisionTest(), nullptr);
  // The factory was not asked, so the target is turned down before the body's approximations are
  // created.
  EXPECT_EQ(CapsuleFactory::calls, 0);

  testing::internal::CaptureStdout();
  r->restore(korvel_test::XmlDocument("<x/>").root());
  // clone() yields null for this class, so a caller cannot rely on getting a copy.
  EXPECT_EQ(r->clone(), nullptr);
  EXPECT_EQ(r->getDistPoints(), std::make_pair(Point3d(), Point3d()));
  const std::string out = testing::internal::GetCapturedStdout();
  for (const char* expected :
       {"::restore not yet implemented in file CollisionAvoidanceRestriction, line 85",
        "::clone not yet implemented in file CollisionAvoidanceRestriction, line 90",
        "::getDistPoints not yet implemented in file "
        "CollisionAvoidanceRestriction, line 120"}) {
    EXPECT_NE(out.find(expected), std::string::npos) << expected;
  }
  // The one value has both bounds at zero, so the restriction is met when nothing penetrates.
  EXPECT_EQ(r->getBounds(), (BoundVector{{0.0, 0.0}}));
  EXPECT_EQ(r->getNumOfValues(), 1);

  // Errors: no manikin (52), no factory (59).
  add(acrossShank("Bar"));
  auto unbound = On("Bar", 3, false);
  EXPECT_EQ(PPError([&] { unbound->getValues(); }),
            std::make_pair(50052L, std::string("CollisionAvoidanceRestriction")));
  // Without a manikin this query returns an empty set, while getValues() throws.
  EXPECT_TRUE(unbound->getInfluencingDOFs().empty());
  auto bare = MakeManikin("Bare");
  // This manikin never went through giveFactory(), so the error moves on from the missing manikin
  // to the missing factory.
  unbound->updateManRef(bare.get());
  EXPECT_EQ(PPError([&] { unbound->getValues(); }).first, 50059);
}

TEST_F(CollisionAvoidanceTest, MinDistRoundTripsAndOrder) {
  // "Bar" is not in the archive in this test; names and distance are kept and saved without a
  // resolved target.
  auto r = On("Bar", 2.75);
  std::unique_ptr<CAR> back = RoundTrip<CAR>(*r, ModelFile::Plain);
  // RoundTrip() returns null if the file yields another class, so this must stop the test before
  // the pointer is used.
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->getMinDist(), 2.75);
  EXPECT_EQ(back->getGeomObjName(), "Bar");
  EXPECT_EQ(back->getBodyObjectName(), "Head");
  // Equal names: creation order.
  auto later = On("Bar", 1);
  EXPECT_TRUE(r->lessThan(*later));
  EXPECT_FALSE(later->lessThan(*r));
  // The name decides before creation order does: "Abc" sorts ahead of "Bar" although it was
  // created last.
  EXPECT_TRUE(On("Abc", 9)->lessThan(*r));
}

}  // namespace KORVEL_UNITY_ID
