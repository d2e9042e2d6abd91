// Kinematics of the fixture chain: positions against hand-computed rotation
// products, derivatives against central differences, invalidation and the
// change messages of value and limit changes.
#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "base/matrix.h"
#include "ngkernel/model_foundation/inner_model/tests/body_test_support.h"
#include "testsupport/finite_diff.h"

namespace NSModelFoundation {
namespace KORVEL_UNITY_ID {

using testing_support::Chain;
using testing_support::Recorder;

void ExpectNear(const Point3d& a, const Point3d& b, double tol = 1e-9) {
  EXPECT_NEAR(a.x(), b.x(), tol);
  EXPECT_NEAR(a.y(), b.y(), tol);
  EXPECT_NEAR(a.z(), b.z(), tol);
}

void ExpectNear(const Matrix3x4& a, const Matrix3x4& b, double tol = 1e-9) {
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(a.getElem(r, c), b.getElem(r, c), tol) << r << c;
  }
}

Matrix3d Permutation(const Vector3d& a, const Vector3d& b) { return Matrix3d(a, b, a ^ b); }

double Value(const Modifiable& m, int i) { return m.getCurrentValue(i); }

// The chain's world positions, computed here from the definitions alone.
struct HandComputed {
  explicit HandComputed(const Chain& c) {
    const Vector3d ex(1, 0, 0), ey(0, 1, 0), ez(0, 0, 1);
    const Matrix3d a0 = Permutation(-ey, ez);  // "-y", "+z"
    const Point3d q(Value(*c.ste, 0), Value(*c.ste, 1), Value(*c.ste, 2));
    j1 = q + a0 * Vector3d(10, 20, 30);
    Matrix3d in1 = Permutation(ey, ez);  // rows +y, +z, +x
    in1.transpose();
    const Matrix3d out1 = Permutation(ez, ex);
    const Matrix3d r1 = in1 * Matrix3d::rotZ(Value(*c.j1, 2)) * Matrix3d::rotY(Value(*c.j1, 1)) *
                        Matrix3d::rotX(Value(*c.j1, 0)) * out1;
    a1 = a0 * r1;
    const Matrix3d s1 = Matrix3d::scale(Value(*c.p1, 0), Value(*c.p1, 1), Value(*c.p1, 2));
    j2 = j1 + a1 * s1 * Vector3d(0, 0, 40);
    Matrix3d in2 = Permutation(ez, ex);
    in2.transpose();
    const Matrix3d out2 = Permutation(ex, ey);
    const Matrix3d r2 =
        in2 * Matrix3d::rotX(Value(*c.j2, 0)) * Matrix3d::rotZ(Value(*c.j2, 1)) * out2;
    a2 = a1 * r2;
    const Matrix3d s2 = Matrix3d::scale(1, Value(*c.p2, 1), 1);
    e = j2 + a2 * s2 * Vector3d(5, 15, 0);
  }
  Point3d j1, j2, e;
  Matrix3d a1, a2;
};

Matrix3x4 Frame(const Matrix3d& axes, const Point3d& origin) {
  return Matrix3x4(axes.getCol(0), axes.getCol(1), axes.getCol(2), origin - Point3d());
}

TEST(BodyChainTest, PositionsEqualHandComputedRotationProducts) {
  Chain c;
  HandComputed h(c);
  ExpectNear(c.j1->getWorldCoordinates(), h.j1);
  ExpectNear(c.j2->getWorldCoordinates(), h.j2);
  ExpectNear(c.e->getWorldCoordinates(), h.e);
  ExpectNear(c.f->getWorldCoordinates(), h.j2);
  ExpectNear(c.p1->getCoordSys(), Frame(h.a1, h.j1));
  ExpectNear(c.p2->getCoordSys(), Frame(h.a2, h.j2));
  ExpectNear(c.p2->getScaledCoordSys(),
             Frame(h.a2 * Matrix3d::scale(1, c.p2->getCurrentValue(1), 1), h.j2));

  // After a change of any value, every position follows.
  c.j1->setCurrentValue(1, 0.9);
  c.p1->setCurrentValue(2, 1.7);
  c.j2->setCurrentValue(0, 0.6);
  c.ste->setCurrentValue(0, -20);
  HandComputed after(c);
  ExpectNear(c.e->getWorldCoordinates(), after.e);
  ExpectNear(c.j2->getWorldCoordinates(), after.j2);
  ExpectNear(c.p2->getCoordSys(), Frame(after.a2, after.j2));
}

// Flattens the upper three rows of a derivative or coordinate system.
std::vector<double> Flat(const Matrix4d& m) {
  std::vector<double> v;
  for (int r = 0; r < 3; ++r) {
    for (int col = 0; col < 4; ++col) v.push_back(m.getElem(r, col));
  }
  return v;
}
std::vector<double> Flat(const Matrix3x4& m) { return Flat(Matrix4d(m)); }
std::vector<double> Flat(const Point3d& p) { return {p.x(), p.y(), p.z()}; }

TEST(BodyChainTest, DerivativesEqualCentralDifferencesOnRandomPostures) {
  Chain c;
  const std::vector<DegreeOfFreedom> all = c.allDOFs();
  const DOFSet every(all.begin(), all.end());
  const DOFSet posture = c.p2->getInfluencingDOFs(DegreeOfFreedom::kPosture);
  std::mt19937 random(20261217);

  for (int trial = 0; trial < 6; ++trial) {
    // A random posture and anthropometry within the limits, with room for
    // the difference steps.
    for (const DegreeOfFreedom& d : all) {
      double lower, upper;
      d.getLimits(lower, upper);
      std::uniform_real_distribution<double> within(lower + 0.01 * (upper - lower),
                                                    upper - 0.01 * (upper - lower));
      d.setCurrentValue(within(random));
    }
    // Fill the caches in different orders: a part of the degrees of freedom
    // first (the caches are extended), or everything above and a single
    // one below (the holder's cache holds more than was asked for).
    if (trial % 3 == 0) c.p2->getCoordSysDerivatives(posture);
    if (trial % 3 == 1) {
      c.p1->getCoordSysDerivatives(every);
      c.p2->getCoordSysDerivatives({c.j2->getDOF(0)});
    }

    const DOFPointMap points_e = c.e->getDerivatives(every);
    const DOFPointMap points_j2 = c.j2->getDerivatives(every);
    const DOFMatrixMap frames_p2 = c.p2->getCoordSysDerivatives(every);
    const DOFMatrixMap scaled_p2 = c.p2->getScaledCoordSysDerivatives(every);
    const DOFMatrixMap scaled_p1 = c.p1->getScaledCoordSysDerivatives(every);

    for (const DegreeOfFreedom& d : all) {
      const std::string what = d.getName() + " trial " + std::to_string(trial);
      const double x = d.getCurrentValue();
      auto eval = [&](auto quantity) {
        return [&d, quantity](double v) {
          d.setCurrentValue(v);
          return Flat(quantity());
        };
      };
      EXPECT_TRUE(korvel_test::MatchesCentralDifference(
          Flat(points_e.at(d)), eval([&] { return c.e->getWorldCoordinates(); }), x, "E " + what));
      EXPECT_TRUE(korvel_test::MatchesCentralDifference(
          Flat(points_j2.at(d)), eval([&] { return c.j2->getWorldCoordinates(); }), x,
          "J2 " + what));
      EXPECT_TRUE(korvel_test::MatchesCentralDifference(
          Flat(frames_p2.at(d)), eval([&] { return Matrix3x4(c.p2->getCoordSys()); }), x,
          "P2 frame " + what));
      EXPECT_TRUE(korvel_test::MatchesCentralDifference(
          Flat(scaled_p2.at(d)), eval([&] { return Matrix3x4(c.p2->getScaledCoordSys()); }), x,
          "P2 scaled frame " + what));
      EXPECT_TRUE(korvel_test::MatchesCentralDifference(
          Flat(scaled_p1.at(d)), eval([&] { return Matrix3x4(c.p1->getScaledCoordSys()); }), x,
          "P1 scaled frame " + what));
    }
  }
}

// Asked for posture degrees of freedom alone, the points' derivatives come
// from the cached joint axes and origins (axis x (point - origin)), not
// from the frame matrices: they equal the matrix path (asked with the
// anthropometric degrees of freedom as well) and central differences, also
// after values change above and below the points.
TEST(BodyChainTest, PostureDerivativesFromJointAxesEqualTheMatrixPath) {
  Chain c;
  const std::vector<DegreeOfFreedom> all = c.allDOFs();
  const DOFSet every(all.begin(), all.end());
  const DOFSet posture = c.p2->getInfluencingDOFs(DegreeOfFreedom::kPosture);
  std::mt19937 random(4711);
  for (int trial = 0; trial < 4; ++trial) {
    for (const DegreeOfFreedom& d : all) {
      double lower, upper;
      d.getLimits(lower, upper);
      std::uniform_real_distribution<double> within(lower + 0.01 * (upper - lower),
                                                    upper - 0.01 * (upper - lower));
      d.setCurrentValue(within(random));
    }
    // Read once so that the caches hold the posture before the change.
    if (trial % 2 == 1) {
      c.e->getDerivatives(posture);
      c.j2->setCurrentValue(0, c.j2->getCurrentValue(0) * 0.5);
      c.ste->setCurrentValue(1, c.ste->getCurrentValue(1) + 3.0);
    }
    for (SimpleBodyPart* part : {c.p1.get(), c.p2.get()}) {
      c.ste->setCurrentValue(2, c.ste->getCurrentValue(2) + 1.0);  // drops every cache
      const DOFMatrixMap fast = part->getCoordSysDerivatives(posture);
      const DOFMatrixMap matrices = part->getCoordSysDerivatives(every);
      for (const DegreeOfFreedom& d : posture) {
        const std::vector<double> a = Flat(fast.at(d)), b = Flat(matrices.at(d));
        for (std::size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(a[i], b[i], 1e-10) << i;
      }
    }
    for (BodyPoint* point : {static_cast<BodyPoint*>(c.e), static_cast<BodyPoint*>(c.j2),
                             static_cast<BodyPoint*>(c.f)}) {
      const DOFPointMap fast = point->getDerivatives(posture);
      const DOFPointMap matrices = point->getDerivatives(every);
      ASSERT_EQ(fast.size(), posture.size());
      for (const DegreeOfFreedom& d : posture) {
        const std::string what =
            point->getName() + " " + d.getName() + " trial " + std::to_string(trial);
        ExpectNear(fast.at(d), matrices.at(d), 1e-10);
        const double x = d.getCurrentValue();
        EXPECT_TRUE(korvel_test::MatchesCentralDifference(
            Flat(fast.at(d)),
            [&](double v) {
              d.setCurrentValue(v);
              return Flat(point->getWorldCoordinates());
            },
            x, what));
      }
    }
  }
}

// A scale that is a posture value (a length the posture sets) moves the
// points like any scale: the derivatives by it are not those of a rigid
// motion.
TEST(BodyChainTest, ScalesThatArePostureValuesHaveTheirDerivatives) {
  Chain c(DegreeOfFreedom::kPosture);
  const std::vector<DegreeOfFreedom> all = c.allDOFs();
  const DOFSet posture(all.begin(), all.end());
  for (BodyPoint* point : {static_cast<BodyPoint*>(c.e), static_cast<BodyPoint*>(c.j2)}) {
    const DOFPointMap derivatives = point->getDerivatives(posture);
    for (const DegreeOfFreedom& d : posture) {
      const double x = d.getCurrentValue();
      EXPECT_TRUE(korvel_test::MatchesCentralDifference(
          Flat(derivatives.at(d)),
          [&](double v) {
            d.setCurrentValue(v);
            return Flat(point->getWorldCoordinates());
          },
          x, point->getName() + " by " + d.getName()));
    }
  }
}

TEST(BodyChainTest, InfluencingSetsFollowTheChainAndThePointsOffsets) {
  Chain c;
  const DOFSet posture = c.p2->getInfluencingDOFs(DegreeOfFreedom::kPosture);
  // Translations, J1's and J2's angles, and P2's own posture value.
  EXPECT_EQ(posture.size(), 3u + 3u + 2u + 1u);
  EXPECT_EQ(posture.count(c.p2->getDOF(0)), 1u);
  // J2 lies on P1's z axis: of P1's scalings only z moves P2.
  const DOFSet anthro = c.p2->getInfluencingDOFs(DegreeOfFreedom::kAnthropometry);
  EXPECT_EQ(anthro, (DOFSet{c.p1->getDOF(2), c.p2->getDOF(1)}));
  EXPECT_TRUE(c.p2->getInfluencingDOFs(DegreeOfFreedom::kGeometry).empty());

  // E at (5, 15, 0) is moved by P2's y scaling but not by P2's own posture
  // value; F at the origin by none of P2's own degrees of freedom.
  EXPECT_EQ(c.e->getInfluencingDOFs(DegreeOfFreedom::kAnthropometry),
            (DOFSet{c.p1->getDOF(2), c.p2->getDOF(1)}));
  EXPECT_EQ(c.f->getInfluencingDOFs(DegreeOfFreedom::kAnthropometry), (DOFSet{c.p1->getDOF(2)}));
  EXPECT_EQ(c.e->getInfluencingDOFs(DegreeOfFreedom::kPosture), posture);

  // The joint's outgoing sets: its holder's posture set plus its own; the
  // holder's set for the other types.
  const DOFSet& out = c.j2->getOutgoingCoordSysInfluencingDOFs(DegreeOfFreedom::kPosture);
  EXPECT_EQ(out.size(), 3u + 3u + 2u);
  EXPECT_EQ(&c.j2->getOutgoingCoordSysInfluencingDOFs(DegreeOfFreedom::kAnthropometry),
            &c.p1->getInfluencingDOFs(DegreeOfFreedom::kAnthropometry));
}

// Whether a list of degrees of freedom asks for a part's anthropometry is
// the same from an ascending vector as from a set: lists that hold the
// part's anthropometric degrees of freedom first, last, alone or not at all,
// among others of the chain on either side of them.
TEST(BodyChainTest, AnAscendingListAsksForAnthropometryAsTheSetDoes) {
  Chain c;
  std::vector<DegreeOfFreedom> all = c.allDOFs();
  std::sort(all.begin(), all.end());
  const DegreeOfFreedom p1z = c.p1->getDOF(2), p2y = c.p2->getDOF(1);  // P2's anthropometry
  const auto without = [&all](std::initializer_list<DegreeOfFreedom> drop) {
    std::vector<DegreeOfFreedom> out;
    for (const DegreeOfFreedom& d : all) {
      if (std::find(drop.begin(), drop.end(), d) == drop.end()) out.push_back(d);
    }
    return out;
  };
  const auto from = [&all](const DegreeOfFreedom& first) {
    return std::vector<DegreeOfFreedom>(std::find(all.begin(), all.end(), first), all.end());
  };
  const auto upTo = [&all](const DegreeOfFreedom& last) {
    return std::vector<DegreeOfFreedom>(all.begin(), std::find(all.begin(), all.end(), last) + 1);
  };
  struct Case {
    const char* name;
    std::vector<DegreeOfFreedom> dofs;
    bool asksP2;
  };
  const std::vector<Case> cases = {
      {"all", all, true},
      {"without P2's anthropometry", without({p1z, p2y}), false},
      {"without P1's z scale", without({p1z}), true},
      {"without P2's y scale", without({p2y}), true},
      {"P1's z scale alone", {p1z}, true},
      {"P1's x and y scales alone", {c.p1->getDOF(0), c.p1->getDOF(1)}, false},
      {"up to P1's z scale", upTo(p1z), true},
      {"from P2's y scale", from(p2y), true},
      {"J2 and P2's posture value", {c.j2->getDOF(0), c.j2->getDOF(1), c.p2->getDOF(0)}, false},
  };
  for (const Case& k : cases) {
    ASSERT_TRUE(std::is_sorted(k.dofs.begin(), k.dofs.end())) << k.name;
    const DOFSet set(k.dofs.begin(), k.dofs.end());
    EXPECT_EQ(c.p2->asksAnthropometry(k.dofs), k.asksP2) << k.name;
    EXPECT_EQ(c.p2->asksAnthropometry(set), k.asksP2) << k.name;
    EXPECT_EQ(c.p1->asksAnthropometry(k.dofs), c.p1->asksAnthropometry(set)) << k.name;
  }
}

TEST(BodyChainTest, AValueChangeInvalidatesEverythingBelowOnce) {
  Chain c;
  c.e->getWorldCoordinates();  // compute and cache the whole chain
  Recorder below_p1, below_p2, point, above;
  below_p1.listenTo(*c.p1, {&AbstractBodyPart::kCoordSysChanged});
  below_p2.listenTo(*c.p2, {&AbstractBodyPart::kCoordSysChanged});
  point.listenTo(*c.e, {&BodyPoint::kObjectMoved});
  above.listenTo(*c.ste, {&AbstractBodyPart::kCoordSysChanged});

  c.j1->setCurrentValue(2, 1.0);
  EXPECT_EQ(below_p1.count(AbstractBodyPart::kCoordSysChanged), 1);
  EXPECT_EQ(below_p2.count(AbstractBodyPart::kCoordSysChanged), 1);
  EXPECT_EQ(point.count(BodyPoint::kObjectMoved), 1);
  EXPECT_TRUE(above.entries.empty());
  // Nothing is recomputed yet, so a second change sends nothing more.
  c.j1->setCurrentValue(2, 1.1);
  EXPECT_EQ(point.count(BodyPoint::kObjectMoved), 1);
  EXPECT_EQ(below_p2.count(AbstractBodyPart::kCoordSysChanged), 1);
  HandComputed h(c);
  ExpectNear(c.e->getWorldCoordinates(), h.e);

  // Moving the start part by 10 along its y value moves everything by 10
  // along world y and keeps the axes.
  const Point3d before = c.e->getWorldCoordinates();
  const Matrix3x4 axes_before = c.p2->getCoordSys();
  c.ste->setCurrentValue(1, c.ste->getCurrentValue(1) + 10);
  ExpectNear(c.e->getWorldCoordinates(), before + Vector3d(0, 10, 0));
  ExpectNear(c.ste->getCoordSys().getOrigin(), Point3d(100, -40, 700));
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR((c.p2->getCoordSys().getCol(k) - axes_before.getCol(k)).length(), 0, 1e-12);
  }
  EXPECT_EQ(point.count(BodyPoint::kObjectMoved), 2);
}

TEST(BodyChainTest, DerivativesFollowValueChanges) {
  Chain c;
  const std::vector<DegreeOfFreedom> all = c.allDOFs();
  const DOFSet every(all.begin(), all.end());
  const Point3d before = c.e->getDerivatives(every).at(c.j1->getDOF(0));
  c.j1->setCurrentValue(1, 1.0);
  const Point3d after = c.e->getDerivatives(every).at(c.j1->getDOF(0));
  EXPECT_GT((after - before).length(), 1e-3);
  // Derivatives of the start part's translations are unit shifts.
  for (int k = 0; k < 3; ++k) {
    const Point3d d = c.e->getDerivatives(every).at(c.ste->getDOF(k));
    ExpectNear(d, Point3d(k == 0, k == 1, k == 2), 1e-12);
  }
}

TEST(BodyChainTest, JointValuesAreClampedWithTheirMessages) {
  Chain c;
  c.e->getWorldCoordinates();
  Recorder joint, successor;
  joint.listenTo(*c.j1, {&DegreeOfFreedom::kPostureModified, &DegreeOfFreedom::kLimitsModified});
  successor.listenTo(*c.p1, {&AbstractBodyPart::kCoordSysChanged});

  c.j1->setCurrentValue(0, 5.0);
  EXPECT_EQ(c.j1->getCurrentValue(0), 1.5);
  c.j1->getDOF(0).setCurrentValue(-7.0);
  EXPECT_EQ(c.j1->getCurrentValue(0), -1.5);
  EXPECT_EQ(joint.ids(), (std::vector<const ChangeId*>{&DegreeOfFreedom::kPostureModified,
                                                       &DegreeOfFreedom::kPostureModified}));
  EXPECT_EQ(successor.count(AbstractBodyPart::kCoordSysChanged), 1);

  // Narrowing the limits past the value moves it to the nearer limit: the
  // posture message, then the limits message.  Limits that keep the value
  // send only the limits message.
  joint.entries.clear();
  c.j1->setLimits(0, -1.0, 1.0);
  EXPECT_EQ(c.j1->getCurrentValue(0), -1.0);
  EXPECT_EQ(joint.ids(), (std::vector<const ChangeId*>{&DegreeOfFreedom::kPostureModified,
                                                       &DegreeOfFreedom::kLimitsModified}));
  joint.entries.clear();
  c.j1->setLimits(0, -2.0, 2.0);
  EXPECT_EQ(joint.ids(), (std::vector<const ChangeId*>{&DegreeOfFreedom::kLimitsModified}));

  // The rotation follows the clamped value.
  HandComputed h(c);
  ExpectNear(c.e->getWorldCoordinates(), h.e);
}

TEST(BodyChainTest, BodyPartValueAndLimitMessages) {
  Chain c;
  c.e->getWorldCoordinates();
  Recorder part;
  part.listenTo(*c.p1,
                {&DegreeOfFreedom::kPostureModified, &DegreeOfFreedom::kAnthropometryModified,
                 &DegreeOfFreedom::kLimitsModified, &AbstractBodyPart::kCoordSysChanged});
  // A scaling above its limit stores the limit, invalidates and notifies.
  c.p1->setCurrentValue(1, 3.0);
  EXPECT_EQ(c.p1->getCurrentValue(1), 2.0);
  EXPECT_EQ(part.ids(), (std::vector<const ChangeId*>{&AbstractBodyPart::kCoordSysChanged,
                                                      &DegreeOfFreedom::kAnthropometryModified}));
  EXPECT_EQ(c.p1->getScalingTrafo().getElem(1, 1), 2.0);

  // Limits that move the value: the type message from the clamping, again
  // from setLimits, then the limits message.
  part.entries.clear();
  c.p1->setLimits(1, 0.5, 1.5);
  EXPECT_EQ(part.ids(), (std::vector<const ChangeId*>{&DegreeOfFreedom::kAnthropometryModified,
                                                      &DegreeOfFreedom::kAnthropometryModified,
                                                      &DegreeOfFreedom::kLimitsModified}));
  part.entries.clear();
  c.p1->setLimits(1, 0.4, 1.6);
  EXPECT_EQ(part.ids(), (std::vector<const ChangeId*>{&DegreeOfFreedom::kLimitsModified}));

  // The posture value of P2 sends the posture message and moves nothing.
  Recorder p2;
  p2.listenTo(*c.p2, {&DegreeOfFreedom::kPostureModified});
  const Point3d e = c.e->getWorldCoordinates();
  c.p2->setCurrentValue(0, -0.5);
  EXPECT_EQ(p2.count(DegreeOfFreedom::kPostureModified), 1);
  ExpectNear(c.e->getWorldCoordinates(), e, 1e-12);
}

TEST(BodyChainTest, InvalidatingAnInvalidPartSendsNothing) {
  Chain c;
  Recorder part, point;
  part.listenTo(*c.p2, {&AbstractBodyPart::kCoordSysChanged});
  point.listenTo(*c.e, {&BodyPoint::kObjectMoved});
  c.p2->invalidateTrafo();
  EXPECT_TRUE(part.entries.empty());
  c.e->getWorldCoordinates();
  c.p2->invalidateTrafo();
  c.p2->invalidateTrafo();
  EXPECT_EQ(part.count(AbstractBodyPart::kCoordSysChanged), 1);
  EXPECT_EQ(point.count(BodyPoint::kObjectMoved), 1);
}

TEST(BodyChainTest, UnscaledPartHasIdentityScaling) {
  Chain c;
  SimpleBodyPart plain("PLAIN", {}, c.j2);
  EXPECT_EQ(plain.getScalingTrafo(), Matrix3d());
  ExpectNear(plain.getScaledCoordSys(), plain.getCoordSys(), 0.0);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(plain.getDOFForAxis(k), nullptr);
  // Rebind J2 to P2 again for the chain's own destruction.
  c.j2->setSuccessorBodyPart(*c.p2);
}

TEST(BodyChainTest, StartBodyPartAxesFromAxisCodes) {
  const struct {
    const char* tangent;
    const char* normal;
    Vector3d x, y, z;
  } table[] = {{"+x", "+y", {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
               {"-y", "+z", {0, -1, 0}, {0, 0, 1}, {-1, 0, 0}}};
  for (const auto& row : table) {
    StartBodyPart ste(
        "STE",
        {testing_support::Posture("tx", -9, 9, 1), testing_support::Posture("ty", -9, 9, 2),
         testing_support::Posture("tz", -9, 9, 3)},
        row.tangent, row.normal);
    EXPECT_EQ(ste.getCoordSys().getXAxis(), row.x) << row.tangent;
    EXPECT_EQ(ste.getCoordSys().getYAxis(), row.y) << row.tangent;
    EXPECT_EQ(ste.getCoordSys().getZAxis(), row.z) << row.tangent;
    EXPECT_EQ(ste.getCoordSys().getOrigin(), Point3d(1, 2, 3));
    // The derivative by the z translation applied to a point is (0, 0, 1).
    const DOFMatrixMap& d = ste.getCoordSysDerivatives({ste.getDOF(2)});
    EXPECT_EQ(d.at(ste.getDOF(2)) * Point3d(4, 5, 6), Point3d(0, 0, 1));
  }
}

TEST(BodyChainTest, UnrelatedDegreesOfFreedomGetZeroDerivatives) {
  Chain c;
  // A branch on STE that has nothing to do with P2.
  SimpleJoint* side =
      new SimpleJoint(*c.ste, "SIDE", {testing_support::Posture("SIDE-z", -1, 1, 0.5)}, -1, -1, 0);
  side->setLocalCoordinates(Point3d(1, 1, 1));
  const DOFSet posture = c.p2->getInfluencingDOFs(DegreeOfFreedom::kPosture);
  const DOFSet anthro = c.p2->getInfluencingDOFs(DegreeOfFreedom::kAnthropometry);
  DOFSet covered = posture;
  covered.insert(anthro.begin(), anthro.end());
  c.p2->getCoordSysDerivatives(covered);
  const DOFMatrixMap& d = c.p2->getCoordSysDerivatives({side->getDOF(0)});
  EXPECT_EQ(d.at(side->getDOF(0)) * Point3d(3, 4, 5), Point3d(0, 0, 0));
  EXPECT_EQ(c.e->getDerivatives({side->getDOF(0)}).at(side->getDOF(0)), Point3d());
}

}  // namespace KORVEL_UNITY_ID
}  // namespace NSModelFoundation
