// Tetrahedra on body points: volume and centroid from the corners' current
// world positions, interpolated corners, and copies for a copied manikin.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ngkernel/common_code/mass/simplex3.h"
#include "ngkernel/common_code/skin/sliced_skin_exception.h"
#include "ngkernel/model_foundation/base_mechanisms/io/save_restore_registry.h"
#include "ngkernel/model_foundation/inner_model/simple_body_part.h"
#include "ngkernel/model_foundation/inner_model/skeleton_point.h"
#include "ngkernel/model_foundation/manikin/tests/manikin_test_support.h"
#include "testsupport/model_error.h"

namespace NSCommonCode {
namespace KORVEL_UNITY_ID {

using NSModelFoundation::BasicManikin;
using NSModelFoundation::BodyPoint;
using NSModelFoundation::DegreeOfFreedom;
using NSModelFoundation::SaveRestoreRegistry;
using NSModelFoundation::SimpleBodyPart;
using NSModelFoundation::SkeletonPoint;
using IPointInfo = InterpolatedSimplex3::IPointInfo;

// Checks tetrahedra whose corners are points of a turned and shifted pelvis, mostly against
// volumes and centroids worked out in pelvis-local coordinates. Each test starts from its own
// cloned manikin, adds corners through point(), and converts between the two frames with world()
// and local(). Volumes need no conversion, because a rigid motion leaves them unchanged. The
// pelvis owns the points, so the tests hold them as raw pointers that stay usable as long as the
// manikin lives.
class SimplexTest : public ::testing::Test {
 protected:
  // The manikin being cloned is a temporary that is gone once manikin_ is initialised, so every
  // test works on a clone that has outlived its source.
  SimplexTest()
      : manikin_(NSModelFoundation::manikin_testing::MakeManikin()->clone()),
        bec_(manikin_->findRef<SimpleBodyPart>("BEC")) {
    // A posture that turns and moves the pelvis, so that world and local
    // positions differ.
    manikin_->findRef<DegreeOfFreedom>("GHZ-x").setCurrentValue(0.4);
    manikin_->findRef<DegreeOfFreedom>("GHZ-z").setCurrentValue(-1.1);
    manikin_->findRef<DegreeOfFreedom>("Translation-y").setCurrentValue(250);
  }

  // A point of the pelvis (which owns it), named in the manikin's own
  // registry scope.
  BodyPoint* point(const std::string& name, const Point3d& local) {
    // The guard has to exist before the point is constructed, since the name is registered during
    // construction; it leaves scope on return.
    SaveRestoreRegistry::CreationGuard scope(manikin_.get(), true);
    auto* p = new SkeletonPoint(bec_, name);
    p->setLocalCoordinates(local);
    return p;
  }
  // The world position of a pelvis-local position.
  Point3d world(const Point3d& local) const { return bec_.getCoordSys() * local; }
  Point3d local(const Point3d& world) const { return bec_.getCoordSys().inverse() * world; }

  // Must stay declared before bec_: members are initialised in declaration order, and bec_ is a
  // reference found inside this manikin.
  std::unique_ptr<BasicManikin> manikin_;
  SimpleBodyPart& bec_;
};

void ExpectNear(const Point3d& a, const Point3d& b, double tol) {
  EXPECT_NEAR(a.x(), b.x(), tol);
  EXPECT_NEAR(a.y(), b.y(), tol);
  EXPECT_NEAR(a.z(), b.z(), tol);
}

// Swapping two corners flips the sign of the determinant behind the volume, so half of the orders
// would come out as -1/6 if the sign were kept. The centroid is the mean of the corners, 0.25 on
// each axis, whatever the order.
TEST_F(SimplexTest, UnitTetrahedronInEveryCornerOrder) {
  std::vector<BodyPoint*> c = {point("T0", {0, 0, 0}), point("T1", {1, 0, 0}),
                               point("T2", {0, 1, 0}), point("T3", {0, 0, 1})};
  // Must start sorted: next_permutation stops after the last ascending arrangement, and only from
  // the first one does the loop visit all 4! = 24.
  std::vector<int> order = {0, 1, 2, 3};
  int orders = 0;
  do {
    SCOPED_TRACE(std::to_string(order[0]) + std::to_string(order[1]) + std::to_string(order[2]) +
                 std::to_string(order[3]));
    const Simplex3 simplex(c[order[0]], c[order[1]], c[order[2]], c[order[3]]);
    EXPECT_NEAR(simplex.getVolume(), 1.0 / 6.0, 1e-12 / 6.0);
    ExpectNear(local(simplex.getCenterOfGravity()), Point3d(0.25, 0.25, 0.25), 1e-12);
    ++orders;
  } while (std::next_permutation(order.begin(), order.end()));
  EXPECT_EQ(orders, 24);
}

TEST_F(SimplexTest, FollowsItsCornersAndDegenerateCornersGiveZero) {
  BodyPoint* a = point("A", {10, 0, 0});
  BodyPoint* b = point("B", {0, 20, 0});
  BodyPoint* c = point("C", {0, 0, 30});
  BodyPoint* o = point("O", {0, 0, 0});
  const Simplex3 simplex(o, a, b, c);
  // Edges of 10, 20 and 30 at right angles give 10 * 20 * 30 / 6 = 1000.
  EXPECT_NEAR(simplex.getVolume(), 1000.0, 1e-9);
  // Moving a corner is seen at once: nothing is cached in the simplex.
  c->setLocalCoordinates(Point3d(0, 0, 60));
  EXPECT_NEAR(simplex.getVolume(), 2000.0, 1e-9);
  // The mean of the four corners is (10/4, 20/4, 60/4) = (2.5, 5, 15) in the pelvis, then carried
  // into the world.
  ExpectNear(simplex.getCenterOfGravity(), world(Point3d(2.5, 5, 15)), 1e-9);
  // Coplanar and coincident corners.
  c->setLocalCoordinates(Point3d(7, 3, 0));
  // All four corners now have local z = 0. The comparison is exact although the pelvis is rotated,
  // so a rounding residue in the volume would fail here.
  EXPECT_EQ(simplex.getVolume(), 0.0);
  EXPECT_EQ(Simplex3(o, o, a, b).getVolume(), 0.0);
}

TEST_F(SimplexTest, InterpolatedCornersComeFirstThenTheNeededPlainCorners) {
  const Point3d l0(3, -2, 1), l1(14, 1, -3), l2(2, 17, 4), l3(-1, 3, 22), lq(40, -30, 25);
  BodyPoint* p0 = point("P0", l0);
  BodyPoint* p1 = point("P1", l1);
  BodyPoint* p2 = point("P2", l2);
  BodyPoint* p3 = point("P3", l3);
  BodyPoint* q = point("Q", lq);
  BodyPoint* far = point("Far", {500, 500, 500});
  const Simplex3 plain(p0, p1, p2, p3);
  const double volume = plain.getVolume();
  // Guards the comparisons below: their tolerance is relative to the volume, so a nearly flat
  // tetrahedron would make them meaningless. These corners give 3967 / 6, about 661.
  ASSERT_GT(volume, 100);

  struct Case {
    const char* what;
    std::vector<IPointInfo> interpolated;
    std::vector<BodyPoint*> plain;
    // The same corners as body points placed where the interpolation puts
    // them (pelvis-local).
    std::vector<Point3d> expected;
  };
  // The weight belongs to the first point and its complement to the second. For {q, p2, 0.25} that
  // is 0.25 * (40, -30, 25) + 0.75 * (2, 17, 4) = (11.5, 5.25, 9.25).
  const Point3d mid01 = (l0 + l1) * 0.5;
  const Point3d q25 = lq * 0.25 + l2 * 0.75;
  // Plain corners only fill up to four. With two interpolated ones, p3 and p0 are taken and both
  // "far" entries must be ignored; using one would pull the centroid towards (500, 500, 500). The
  // pair {p2, p2, 0.3} yields p2 itself at any weight.
  const std::vector<Case> cases = {
      {"weight 1 is the first point", {{p0, q, 1.0}}, {p1, p2, p3}, {l0, l1, l2, l3}},
      {"weight 0 is the second point", {{q, p0, 0.0}}, {p1, p2, p3}, {l0, l1, l2, l3}},
      {"two interpolated, further plain corners ignored",
       {{p0, p1, 0.5}, {q, p2, 0.25}},
       {p3, p0, far, far},
       {mid01, q25, l3, l0}},
      {"four interpolated, no plain corner",
       {{p0, p1, 0.5}, {q, p2, 0.25}, {p2, p2, 0.3}, {p3, q, 1.0}},
       {},
       {mid01, q25, l2, l3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const InterpolatedSimplex3 simplex(c.interpolated, c.plain);
    std::vector<BodyPoint*> placed;
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
      // The case text plus the index keeps the names distinct across cases, as points from earlier
      // cases remain on the pelvis.
      placed.push_back(point(std::string(c.what) + std::to_string(i), c.expected[i]));
    }
    const Simplex3 reference(placed[0], placed[1], placed[2], placed[3]);
    EXPECT_NEAR(simplex.getVolume(), reference.getVolume(), 1e-12 * reference.getVolume());
    ExpectNear(simplex.getCenterOfGravity(), reference.getCenterOfGravity(), 1e-10);
  }
  // Corner counts the order cannot fill are a caller's error.
  EXPECT_THROW(InterpolatedSimplex3({{p0, p1, 0.5}}, {p2, p3}), std::invalid_argument);
  // One interpolated and two plain corners make only three; here five interpolated ones exceed the
  // four a tetrahedron has.
  EXPECT_THROW(InterpolatedSimplex3(std::vector<IPointInfo>(5, IPointInfo{p0, p1, 0.5}), {}),
               std::invalid_argument);
}

TEST_F(SimplexTest, CloneFindsTheCopiedManikinsPointsByNameInterpolatedKeepsItsOwn) {
  const Point3d l0(0, 0, 0), l1(10, 0, 0), l2(0, 10, 0), l3(0, 0, 10);
  // Created before the manikin is cloned, so the copy has points of the same names.
  std::vector<BodyPoint*> c = {point("C0", l0), point("C1", l1), point("C2", l2), point("C3", l3)};
  const Simplex3 simplex(c[0], c[1], c[2], c[3]);
  const InterpolatedSimplex3 interpolated({{c[0], c[1], 0.5}}, {c[1], c[2], c[3]});

  std::unique_ptr<BasicManikin> copy(manikin_->clone());
  // Turns the copy's pelvis away from the source's, so a clone still tied to the source's points
  // would miss the centroid expected below.
  copy->findRef<DegreeOfFreedom>("GHZ-z").setCurrentValue(0.9);
  std::unique_ptr<ISimplex3> cloned, cloned_interpolated;
  {
    // clone() takes no manikin; the guard's scope decides in which one the corner names are looked
    // up.
    SaveRestoreRegistry::CreationGuard scope(copy.get(), true);
    cloned.reset(simplex.clone());
    cloned_interpolated.reset(interpolated.clone());
  }
  const SimpleBodyPart& copied_bec = copy->findRef<SimpleBodyPart>("BEC");
  auto* on_copy = dynamic_cast<Simplex3*>(cloned.get());
  ASSERT_NE(on_copy, nullptr);
  for (int i = 0; i < 4; ++i) {
    EXPECT_NE(on_copy->getCorner(i), c[i]);
    EXPECT_EQ(on_copy->getCorner(i)->getName(), c[i]->getName());
    EXPECT_EQ(&on_copy->getCorner(i)->getParent(), &copied_bec);
  }
  EXPECT_NEAR(cloned->getVolume(), simplex.getVolume(), 1e-9);
  ExpectNear(cloned->getCenterOfGravity(), copied_bec.getCoordSys() * Point3d(2.5, 2.5, 2.5), 1e-9);
  // The interpolated copy refers to the source's points, not looked up.
  auto* same = dynamic_cast<InterpolatedSimplex3*>(cloned_interpolated.get());
  ASSERT_NE(same, nullptr);
  EXPECT_EQ(same->getInterpolatedCorners()[0].first, c[0]);
  EXPECT_EQ(same->getPlainCorners(), interpolated.getPlainCorners());
  // Zero tolerance is possible because both simplices compute from the very same points and
  // weights.
  ExpectNear(same->getCenterOfGravity(), interpolated.getCenterOfGravity(), 0);

  // A corner the copy does not have: SlicedSkinException 2 with its name.
  BodyPoint* extra = point("OnlyInTheSource", {5, 5, 5});
  // "OnlyInTheSource" was added after the copy was made, so looking it up there must fail.
  const Simplex3 with_extra(c[0], c[1], extra, c[3]);
  std::string text;
  {
    SaveRestoreRegistry::CreationGuard scope(copy.get(), true);
    // The helper reports the exception's number 2 as 60002. The clone is tried a second time below
    // to read the additional info; if it did not throw, the result would be deleted and the text
    // would stay empty, failing the last check.
    EXPECT_EQ(korvel_test::AnyErrorOf([&] { delete with_extra.clone(); }), 60002);
    try {
      delete with_extra.clone();
    } catch (const NSSkin::SlicedSkinException& e) {
      text = e.getAddInfo();
    }
  }
  EXPECT_EQ(text, "OnlyInTheSource");
}

}  // namespace KORVEL_UNITY_ID
}  // namespace NSCommonCode
