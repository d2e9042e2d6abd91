// Triangle and slice reference points: the triangle fit rules on hand-made
// geometry (corner, over, beside, weight bounds, distance limit, collinear
// corners, body part), the fits solved in the triangle's own frame, and on
// the fixture skin the fit round trips, the derivatives against central
// differences, vanishing directions, persistence and copies.
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ngkernel/common_code/skin/ref_point_slice_impl.h"
#include "ngkernel/common_code/skin/ref_point_triangle_impl.h"
#include "ngkernel/common_code/skin/sliced_skin_exception.h"
#include "ngkernel/common_code/skin/tests/skin_test_support.h"
#include "ngkernel/model_foundation/base_mechanisms/render/bp_based_triangle_render_id.h"
#include "ngkernel/model_foundation/inner_model/simple_body_part.h"
#include "testsupport/finite_diff.h"

namespace NSCommonCode {
namespace NSSkin {
namespace KORVEL_UNITY_ID {

using NSModelFoundation::BodyPoint;
using NSModelFoundation::BPBasedTriangleRenderId;
using NSModelFoundation::DOFPointMap;
using NSModelFoundation::IModelNode;
using NSModelFoundation::OModelNode;
using NSModelFoundation::SimpleBodyPart;
using NSModelFoundation::Storable;
using namespace skin_testing;
using TriangleFit = RefPointTriangleImpl::TriangleFit;

// A body point at a world position, with a normal, that the test sets.
class WorldPoint : public BodyPoint {
 public:
  WorldPoint(SimpleBodyPart& part, const std::string& name, const Point3d& world,
             const Vector3d& normal)
      : BodyPoint(part, name, ""), world_(world), normal_(normal) {}
  Point3d getWorldCoordinates() const override { return world_; }
  Vector3d getNormal() const override { return normal_; }
  // The point hangs on no degree of freedom and has no derivatives, so triangles built from it
  // suit the fit tests alone. The derivative tests take their corners from the fixture skin
  // instead.
  DOFSet getInfluencingDOFs(DegreeOfFreedom::Type) const override { return {}; }
  DOFPointMap getDerivatives(const DOFSet&) const override { return {}; }
  WorldPoint* clone() const override { return new WorldPoint(*this); }
  // The base class state is all that is written. World position and normal stay out of the node,
  // so they cannot be read back from it.
  void save(OModelNode& node, OModelNode::SaveType type, bool full) const override {
    BodyPoint::save(node, type, full);
  }
  void restore(const IModelNode& node) override { BodyPoint::restore(node); }

 private:
  Point3d world_;
  Vector3d normal_;
};

// Turns an expected failure into a number that can be compared: 0 means that f returned normally,
// anything else is the number of the exception. The skin errors arrive with 60000 added, so error
// 4 reads 60004. Exceptions not derived from BaseException pass through and fail the test.
long SkinError(const std::function<void()>& f) {
  try {
    f();
  } catch (const NSModelFoundation::BaseException& e) {
    return e.getErrorNum();
  }
  return 0;
}

// The bound is inclusive. A NaN coordinate makes the distance NaN, the comparison is then false,
// and so NaN results count as not near.
bool Near(const Point3d& a, const Point3d& b, double tolerance) { return dist(a, b) <= tolerance; }

// Triangles made by hand on the parts of the fixture manikin.
struct Mesh {
  Mesh() : manikin(MakeManikin()) {}
  // Triangles refer to the points and the points belong to parts of the manikin, so they go in
  // that order: triangles, points, and then the manikin as a member. The members are declared in
  // the opposite order for the same reason; keep it when adding one.
  ~Mesh() {
    triangles.clear();
    points.clear();
  }
  SimpleBodyPart& part(const std::string& name) {
    return manikin->getInnerModel().findRef<SimpleBodyPart>(name);
  }
  // Creates the point on the trunk while the manikin is the creation scope. The name comes from
  // the count before insertion, so the points are called V0, V1, V2 and so on without duplicates.
  // The vector holds pointers, so the returned reference stays valid when later calls make it
  // grow.
  WorldPoint& add(const Point3d& world, const Vector3d& normal = Vector3d(0, 0, 1)) {
    SaveRestoreRegistry::CreationGuard scope(manikin.get(), true);
    points.push_back(std::make_unique<WorldPoint>(
        part("Trunk"), "V" + std::to_string(points.size()), world, normal));
    return *points.back();
  }
  // Makes three new corners for each call, even where positions repeat. As long as points come
  // only from this method, triangle k (from 0) owns points 3k to 3k + 2, which lets a test tell
  // from a corner which triangle was chosen.
  void triangle(const Point3d& a, const Point3d& b, const Point3d& c,
                const std::string& parent = "Trunk") {
    WorldPoint& first = add(a);
    WorldPoint& second = add(b);
    WorldPoint& third = add(c);
    triangles.push_back(
        std::make_unique<BPBasedTriangleRenderId>(first, second, third, &part(parent), 0, false));
  }
  // Hands out plain pointers that the mesh still owns, in the order of creation. The rule that the
  // first of equal triangles wins depends on that order.
  RefPointTriangleImpl::Triangles list() const {
    RefPointTriangleImpl::Triangles out;
    for (const auto& t : triangles) out.push_back(t.get());
    return out;
  }

  std::unique_ptr<BasicManikin> manikin;
  std::vector<std::unique_ptr<WorldPoint>> points;
  std::vector<std::unique_ptr<BPBasedTriangleRenderId>> triangles;
};

// ------------------------------------------------------------ fit rules

TEST(RefPointTriangleImpl, FitRules) {
  // The triangle (0,0,0), (10,0,0), (0,10,0): weights (1 − x/10 − y/10,
  // x/10, y/10), offset z.
  struct Case {
    const char* label;
    // The point to fit, also the position that the finished fit must reproduce.
    Point3d world;
    bool found;
    // One weight per corner, summing to 1. For (-5, 2, 1) they are 1 + 0.5 - 0.2 = 1.3, then -0.5
    // and 0.2; a negative weight means that the point lies beyond the opposite edge.
    Point3d weights;
    // The offset is signed along the face normal. The rating is the squared offset for a point
    // over the triangle, otherwise the squared distance to the nearest corner: (-5, 2, 1) gives 25
    // + 4 + 1 = 30 from the corner at the origin.
    double offset, rating;
    // True where no weight is negative, on whichever side of the plane the point lies.
    bool over;
  } cases[] = {
      {"corner", Point3d(0, 0, 0), true, Point3d(1, 0, 0), 0, 0, true},
      {"over", Point3d(2, 3, 5), true, Point3d(0.5, 0.2, 0.3), 5, 25, true},
      {"below", Point3d(2, 3, -4), true, Point3d(0.5, 0.2, 0.3), -4, 16, true},
      {"beside: nearest corner", Point3d(-5, 2, 1), true, Point3d(1.3, -0.5, 0.2), 1, 30, false},
      {"weight -1 accepted", Point3d(-10, 0, 0), true, Point3d(2, -1, 0), 0, 100, false},
      {"weight below -1", Point3d(-10.001, 0, 0), false, Point3d(), 0, 0, false},
      {"weight 2 accepted", Point3d(0, 20, 0), true, Point3d(-1, 0, 2), 0, 100, false},
      {"corner at exactly 200", Point3d(0, 0, 200), true, Point3d(1, 0, 0), 200, 40000, true},
      {"every corner beyond 200", Point3d(0, 0, 200.000001), false, Point3d(), 0, 0, false},
  };
  Mesh mesh;
  // The corners run counter-clockwise seen from +z, so the face normal is (10,0,0) ^ (0,10,0),
  // which points to +z. Swapping two of them would flip the sign of the expected offsets.
  mesh.triangle(Point3d(0, 0, 0), Point3d(10, 0, 0), Point3d(0, 10, 0));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    SimpleBodyPart* part = nullptr;
    // A rating is a squared length and cannot be negative, so -1 shows below whether a failed fit
    // left the output alone.
    double rating = -1;
    bool over = false;
    std::unique_ptr<RefPointTriangleImpl> impl(
        RefPointTriangleImpl::create(mesh.list(), part, c.world, rating, over));
    ASSERT_EQ(impl != nullptr, c.found);
    if (!impl) {
      // A refused point must leave the body part and the rating as the caller set them, so that a
      // caller can keep a result found earlier.
      EXPECT_EQ(part, nullptr);
      EXPECT_EQ(rating, -1);
      continue;
    }
    // The part was passed in as null, which admits triangles of any part; a successful fit puts
    // the part of the chosen triangle there.
    EXPECT_EQ(part, &mesh.part("Trunk"));
    EXPECT_TRUE(Near(impl->getLocalCoords(), c.weights, 1e-12)) << impl->getLocalCoords();
    EXPECT_NEAR(impl->getOffset(), c.offset, 1e-12);
    EXPECT_NEAR(rating, c.rating, 1e-9);
    EXPECT_EQ(over, c.over);
    // Evaluating the fit is the inverse of making it, also for points beside the triangle, where
    // weights are negative.
    EXPECT_TRUE(Near(impl->getWorldCoordinates(), c.world, 1e-12));
  }

  // Collinear corners never fit.
  TriangleFit fit;
  // The edges (10,0,0) and (20,0,0) are parallel, their cross product is zero, and so there is
  // neither a face normal nor a unique set of weights.
  EXPECT_FALSE(RefPointTriangleImpl::triangleLocalCoords(Point3d(0, 0, 0), Point3d(10, 0, 0),
                                                         Point3d(20, 0, 0), Point3d(5, 1, 0), fit));
  // Only triangles of a given body part.
  SimpleBodyPart* other = &mesh.part("BEC");
  double rating = 0;
  bool over = false;
  // The point lies over the trunk triangle at offset 1 and would fit if the part were null. The
  // null result therefore comes from the part passed in, which acts as a filter when it is set.
  EXPECT_EQ(RefPointTriangleImpl::create(mesh.list(), other, Point3d(2, 3, 1), rating, over),
            nullptr);
  EXPECT_EQ(RefPointTriangleIntImpl::create(mesh.list(), other, Point3d(2, 3, 1), rating, over),
            nullptr);
}

TEST(RefPointTriangleImpl, BestRatingWinsAndTheFirstOfEqualOnes) {
  Mesh mesh;
  // Two parallel triangles 1 and 3 below the point, then a copy of the
  // nearer one: the nearer wins, the first of the two equal ones.
  mesh.triangle(Point3d(0, 0, 3), Point3d(10, 0, 3), Point3d(0, 10, 3));
  mesh.triangle(Point3d(0, 0, 1), Point3d(10, 0, 1), Point3d(0, 10, 1));
  mesh.triangle(Point3d(0, 0, 1), Point3d(10, 0, 1), Point3d(0, 10, 1));
  SimpleBodyPart* part = nullptr;
  double rating = 0;
  bool over = false;
  std::unique_ptr<RefPointTriangleImpl> impl(
      RefPointTriangleImpl::create(mesh.list(), part, Point3d(2, 2, 0), rating, over));
  ASSERT_NE(impl, nullptr);
  // The second triangle owns V3 to V5, so points[3] is its first corner. Were the last of equal
  // ratings to win, this would be points[6]; if the farther triangle won, points[0].
  EXPECT_EQ(&impl->getVertex1(), mesh.points[3].get());
  // The planes at z = 1 and z = 3 give ratings 1 and 9 for a point at z = 0. The normal points to
  // +z and the point lies under the plane, hence the offset of -1.
  EXPECT_DOUBLE_EQ(rating, 1);
  EXPECT_DOUBLE_EQ(impl->getOffset(), -1);
}

TEST(RefPointTriangleImpl, InterpolatedFitTakesOnlyPointsOverTheTriangle) {
  Mesh mesh;
  // Normals spreading outwards: the offset runs along the interpolated
  // normal, not the face normal.
  const Vector3d n1 = Vector3d(-0.2, -0.2, 1) / Vector3d(-0.2, -0.2, 1).length();
  const Vector3d n2 = Vector3d(0.3, 0, 1) / Vector3d(0.3, 0, 1).length();
  const Vector3d n3 = Vector3d(0, 0.3, 1) / Vector3d(0, 0.3, 1).length();
  const Point3d p1(0, 0, 0), p2(10, 0, 0), p3(0, 10, 0);
  WorldPoint& a = mesh.add(p1, n1);
  // The expected values below use the unit normal n2, so the fit must bring the corner normals to
  // unit length before it mixes them. Without that step the tripled normal would pull the
  // interpolated direction towards this corner.
  WorldPoint& b = mesh.add(p2, n2 * 3);  // raw normals need not be unit
  WorldPoint& c = mesh.add(p3, n3);
  mesh.triangles.push_back(
      std::make_unique<BPBasedTriangleRenderId>(a, b, c, &mesh.part("Trunk"), 0, false));
  struct Case {
    Point3d weights;
    // Multiplier of the interpolated normal as it stands, not a distance, because the weighted sum
    // of unit normals is generally shorter than 1.
    double t;
    // False for the rows with a negative weight. The flat fit accepts weights down to -1, the
    // interpolated one refuses even -0.05; a weight of exactly 0, on an edge, is still accepted
    // here.
    bool found;
  } cases[] = {{Point3d(0.2, 0.3, 0.5), 2, true},    {Point3d(0.6, 0.1, 0.3), -1.5, true},
               {Point3d(0.9, 0.05, 0.05), 4, true},  {Point3d(0.5, 0.5, 0), 0, true},
               {Point3d(1.2, -0.1, -0.1), 1, false}, {Point3d(-0.05, 0.5, 0.55), 1, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.weights << " t " << k.t);
    const Point3d& w = k.weights;
    // The mix is left at its own length, since both the world point and the expected normal are
    // formed from it.
    const Vector3d interpolated = w.x() * n1 + w.y() * n2 + w.z() * n3;
    const Point3d world =
        Point3d() +
        (w.x() * (p1 - Point3d()) + w.y() * (p2 - Point3d()) + w.z() * (p3 - Point3d())) +
        k.t * interpolated;
    SimpleBodyPart* part = nullptr;
    double rating = 0;
    bool over = false;
    std::unique_ptr<RefPointTriangleIntImpl> impl(
        RefPointTriangleIntImpl::create(mesh.list(), part, world, rating, over));
    ASSERT_EQ(impl != nullptr, k.found);
    if (!impl) continue;
    // The fit reports a real distance along the unit direction, so the multiplier has to be scaled
    // by the length of the mixed normal before comparing.
    const double offset = k.t * interpolated.length();
    EXPECT_TRUE(Near(impl->getLocalCoords(), w, 1e-9)) << impl->getLocalCoords();
    EXPECT_NEAR(impl->getOffset(), offset, 1e-9);
    EXPECT_NEAR(rating, offset * offset, 1e-9);
    // Points beside the triangle were refused above, so each fit that arrives here must be
    // reported as over the triangle.
    EXPECT_TRUE(over);
    EXPECT_TRUE(Near(impl->getWorldCoordinates(), world, 1e-9));
    const Vector3d normal = impl->getNormal();
    // The normal comes back as the plain weighted sum and is not scaled to unit length; callers
    // that need a direction have to normalize it.
    EXPECT_NEAR((normal - interpolated).length(), 0, 1e-12);
  }
}

// The old fits solved with the corners' absolute position vectors, a
// singular system for a plane through the world origin.  In the
// triangle's own frame the result does not depend on where it lies.
TEST(RefPointTriangleImpl, FitsDoNotDependOnWhereTheTriangleLies) {
  // All three z coordinates are 0, so the matrix made of the corner positions has determinant 0,
  // while the edges between the corners still span the plane.
  const Point3d q1(10, 0, 0), q2(0, 10, 0), q3(-10, -10, 0);  // plane z = 0 through the origin
  const Vector3d n1(0.1, 0, 1), n2(0, 0.1, 1), n3(-0.1, -0.1, 1);
  const Point3d weights(0.2, 0.3, 0.5);
  // The zero shift keeps the plane through the origin, the second moves the triangle far out, and
  // the third moves it slightly off. Weights and offsets must be the same for all three.
  for (const Vector3d& shift : {Vector3d(), Vector3d(5000, -3000, 800), Vector3d(1e-3, 0, -2)}) {
    SCOPED_TRACE(testing::Message() << "shift " << shift);
    const Point3d p1 = q1 + shift, p2 = q2 + shift, p3 = q3 + shift;
    const Point3d base =
        Point3d() + (0.2 * (p1 - Point3d()) + 0.3 * (p2 - Point3d()) + 0.5 * (p3 - Point3d()));
    TriangleFit flat;
    // Here (q2 - q1) ^ (q3 - q1) is (0, 0, 300), so the face normal is +z and a point 2.5 above
    // the plane has the offset +2.5. The shift does not alter the edges.
    ASSERT_TRUE(
        RefPointTriangleImpl::triangleLocalCoords(p1, p2, p3, base + Vector3d(0, 0, 2.5), flat));
    EXPECT_TRUE(Near(flat.weights, weights, 1e-12)) << flat.weights;
    EXPECT_NEAR(flat.offset, 2.5, 1e-12);

    Vector3d u1 = n1, u2 = n2, u3 = n3;
    u1.normalize();
    u2.normalize();
    u3.normalize();
    const Vector3d interpolated = 0.2 * u1 + 0.3 * u2 + 0.5 * u3;
    TriangleFit curved;
    ASSERT_TRUE(RefPointTriangleIntImpl::interpolatedTriangleLocalCoords(
        p1, p2, p3, u1, u2, u3, base + 1.5 * interpolated, curved));
    EXPECT_TRUE(Near(curved.weights, weights, 1e-10)) << curved.weights;
    // The point was moved by 1.5 times the mixed normal. That mix of differing unit vectors is
    // shorter than 1, so the distance is a little under 1.5.
    EXPECT_NEAR(curved.offset, 1.5 * interpolated.length(), 1e-10);
  }
}

// ------------------------------------------------------------ on the skin

Vector3d Unit(Vector3d v) { return v.normalize(); }

// A point over skin triangle `t` with the weights w and the offset o along
// the face normal (flat) or the interpolated corner normal.
Point3d OverTriangle(const BPBasedTriangleRenderId& t, const Point3d& w, double o,
                     bool interpolated) {
  const BodyPoint* v[3] = {&t.getBodyPoint1(), &t.getBodyPoint2(), &t.getBodyPoint3()};
  const double wi[3] = {w.x(), w.y(), w.z()};
  Vector3d base, normal;
  // Sums position vectors and unit corner normals with the same weights. The normals are scaled
  // first, as in the interpolated fit, so that a long raw normal does not count more.
  for (int i = 0; i < 3; ++i) {
    base += wi[i] * (v[i]->getWorldCoordinates() - Point3d());
    normal += wi[i] * Unit(v[i]->getNormal());
  }
  // For the flat case the mixed normal is dropped and replaced by the cross product of the two
  // edges from the first corner, the same orientation that the flat fit uses for its sign.
  if (!interpolated) {
    normal = (v[1]->getWorldCoordinates() - v[0]->getWorldCoordinates()) ^
             (v[2]->getWorldCoordinates() - v[0]->getWorldCoordinates());
  }
  // Either direction is normalized here, so o is a true distance and can be compared with the
  // offset of the fit directly.
  return Point3d() + base + o * Unit(normal);
}

// Analytic against central differences for the position and the normal.
void CheckDerivatives(const RefPointImpl& impl, const DOFSet& dofs, const std::string& label) {
  korvel_test::FiniteDiffOptions tolerance;
  tolerance.rel_tol = 1e-5;
  tolerance.abs_floor = 1e-3;
  // Both analytic maps belong to the posture at the time of the call. They are fetched before the
  // loop because the lambdas below change the degrees of freedom.
  const DOFPointMap derivatives = impl.getDerivatives(dofs);
  const DOFPointMap normal_derivatives = impl.getNormalDer(dofs);
  // The map needs an entry for each requested degree of freedom, including those that do not move
  // the point.
  ASSERT_EQ(derivatives.size(), dofs.size()) << label;
  for (const DegreeOfFreedom& dof : dofs) {
    const double x = dof.getCurrentValue();
    const std::string what = label + " by " + dof.getName();
    // The lambda sets the degree of freedom and evaluates the point anew, so the fit itself stays
    // fixed: weights, offset and corners are kept while the body moves.
    EXPECT_TRUE(korvel_test::MatchesCentralDifference(
        Flat(Entry(derivatives, dof)),
        [&](double v) {
          dof.setCurrentValue(v);
          return Flat(impl.getWorldCoordinates());
        },
        x, what, tolerance));
    EXPECT_TRUE(korvel_test::MatchesCentralDifference(
        Flat(Entry(normal_derivatives, dof)),
        [&](double v) {
          dof.setCurrentValue(v);
          return Flat(impl.getNormal());
        },
        x, what + " (normal)", tolerance));
  }
}

TEST(RefPointSkinImpls, FitRoundTrips) {
  SkinFixture f;
  ASSERT_NE(f.skin, nullptr);
  // The fixed seed repeats the same posture, weights and offsets on each run, so a failure can be
  // reproduced with the same build.
  std::mt19937 random(1131);
  RandomPosture(*f.manikin, random);
  std::uniform_real_distribution<double> weight(0.15, 0.7), offset(-0.8, 0.8);

  // Triangles: the world point is always reproduced; where the fit chose the
  // triangle that built the point, weights and offset are those that built
  // it.
  int same_triangle[2] = {0, 0}, tried = 0;
  for (std::size_t i = 0; i < f.skin->getTriangles().size(); i += 7) {
    const BPBasedTriangleRenderId& t = *f.skin->getTriangles()[i];
    // The third weight takes a share of what the second leaves, which keeps all three positive. At
    // the upper ends, w2 = 0.7 gives w3 = 0.7 * 0.3 = 0.21 and a first weight of 0.09, so the
    // point stays inside the triangle.
    const double w2 = weight(random), w3 = weight(random) * (1 - w2);
    const Point3d w(1 - w2 - w3, w2, w3);
    const double o = offset(random);
    ++tried;
    for (int interpolated = 0; interpolated < 2; ++interpolated) {
      const Point3d world = OverTriangle(t, w, o, interpolated == 1);
      // Setting the part limits the search to triangles of the same body part; otherwise one of a
      // neighbouring part could win. The cast is needed because the part is also an output of the
      // fit.
      SimpleBodyPart* part = const_cast<SimpleBodyPart*>(&t.getBodyPart());
      double rating = 0;
      bool over = false;
      std::unique_ptr<RefPointTriangleImpl> impl(
          interpolated ? RefPointTriangleIntImpl::create(*f.skin, part, world, rating, over)
                       : RefPointTriangleImpl::create(*f.skin, part, world, rating, over));
      ASSERT_NE(impl, nullptr) << i;
      EXPECT_TRUE(Near(impl->getWorldCoordinates(), world, 1e-9)) << i;
      // The triangle that built the point is itself a candidate with the rating o * o, so the
      // winner can only be as good or better.
      EXPECT_LE(rating, o * o + 1e-9);
      // On a curved skin another triangle may lie nearer. Its weights refer to other corners, so
      // comparing them with w would mean nothing.
      if (&impl->getVertex1() != &t.getBodyPoint1() || &impl->getVertex2() != &t.getBodyPoint2())
        continue;
      ++same_triangle[interpolated];
      EXPECT_TRUE(Near(impl->getLocalCoords(), w, 1e-9)) << impl->getLocalCoords() << " " << w;
      EXPECT_NEAR(impl->getOffset(), o, 1e-9);
    }
  }
  // The comparisons above are skipped when another triangle wins. Asking for at least half of the
  // tries ensures that they really ran.
  EXPECT_GE(same_triangle[0], tried / 2);
  EXPECT_GE(same_triangle[1], tried / 2);

  // Slices: a point near a slice centre, in the slice's (rigid or full)
  // frame, is fitted to that slice with the same local coordinates.
  for (const SkinSlice* slice : f.skin->getSlices()) {
    for (bool stiff : {true, false}) {
      // Takes 5 % of the local vector to a ring point, so the point lies close to the centre and
      // this slice should beat its neighbours.
      const Point3d local =
          Point3d() + 0.05 * (slice->getPoints()[1]->getLocalCoordinates() - Point3d());
      // The world point must be made with the same transformation that the fit inverts, rigid for
      // stiff and full otherwise, or the local coordinates would not come back.
      const Point3d world = stiff ? slice->localToWorldRigid(local) : slice->localToWorld(local);
      SimpleBodyPart* part = nullptr;
      // A marker value; the slice fit returns the body part through its argument but must leave
      // this one unchanged.
      double rating = 17;
      std::unique_ptr<RefPointSliceImpl> impl(
          RefPointSliceImpl::create(*f.skin, part, stiff, world, rating));
      ASSERT_NE(impl, nullptr);
      EXPECT_EQ(rating, 17);  // not computed
      EXPECT_EQ(part, slice->getBodyPart());
      EXPECT_EQ(impl->isStiff(), stiff);
      EXPECT_EQ(&impl->getSlice(), slice) << slice->getName() << (stiff ? " stiff" : " full");
      EXPECT_TRUE(Near(impl->getLocalCoords(), local, 1e-9));
      EXPECT_TRUE(Near(impl->getWorldCoordinates(), world, 1e-9));
    }
  }
}

TEST(RefPointSkinImpls, SliceFitRatesByCentreDistanceOrByTheMean) {
  SkinFixture f;
  ASSERT_NE(f.skin, nullptr);
  const SkinSlice& thigh = *f.skin->findSlice("LThigh_2");
  // Far out along a ring point: the stiff fit goes by the centre distance
  // alone and takes a slice whose centre is nearest; the body part given
  // restricts the slices.
  const Point3d world = thigh.localToWorldRigid(
      Point3d() + 3.0 * (thigh.getPoints()[2]->getLocalCoordinates() - Point3d()));
  for (bool stiff : {true, false}) {
    SimpleBodyPart* part = nullptr;
    double rating = 0;
    std::unique_ptr<RefPointSliceImpl> impl(
        RefPointSliceImpl::create(*f.skin, part, stiff, world, rating));
    ASSERT_NE(impl, nullptr);
    // Repeats the choice by brute force over all slices, to compare with the slice that the fit
    // took.
    double best = std::numeric_limits<double>::max();
    const SkinSlice* expected = nullptr;
    for (const SkinSlice* s : f.skin->getSlices()) {
      const Point3d l = s->worldToLocal(world, stiff);
      double g = (world - s->getCenter().getWorldCoordinates()).sqrlen();
      // The full fit rates by the mean of two squared lengths, one in the slice's own coordinates
      // and one in the world. With 4 and 2 the rating is 3, whereas the stiff fit would use the 2
      // alone.
      if (!stiff) g = 0.5 * (l - Point3d()).sqrlen() + 0.5 * g;
      // The strict comparison keeps the first of equally rated slices, so the order of the slice
      // list decides ties.
      if (g < best) {
        best = g;
        expected = s;
      }
    }
    EXPECT_EQ(&impl->getSlice(), expected);
    SimpleBodyPart* shank = &f.manikin->getInnerModel().findRef<SimpleBodyPart>("LShank");
    // The same point, laid out from a thigh slice, must now go to a slice of the shank: the part
    // given is a restriction, not a hint.
    impl.reset(RefPointSliceImpl::create(*f.skin, shank, stiff, world, rating));
    ASSERT_NE(impl, nullptr);
    EXPECT_EQ(impl->getSlice().getBodyPart(), shank);
  }
}

TEST(RefPointSkinImpls, DerivativesMatchCentralDifferences) {
  korvel_test::FixtureSkinOptions options;
  // Each implementation is differenced by all degrees of freedom, for position and normal alike,
  // so the size of the skin drives the run time directly.
  options.parts = {"BEC", "LThigh", "LShank"};
  options.stations = 3;
  options.points = 6;
  SkinFixture f(options);
  ASSERT_NE(f.skin, nullptr);
  const DOFSet dofs = AllDOFs(*f.manikin);
  std::mt19937 random(20261217);
  for (int trial = 0; trial < 2; ++trial) {
    RandomPosture(*f.manikin, random);
    // The start differs by trial: the first takes triangles 0, 9, 18 and the second 1, 10, 19, so
    // the two postures test different triangles.
    for (std::size_t i = trial; i < f.skin->getTriangles().size(); i += 9) {
      const BPBasedTriangleRenderId& t = *f.skin->getTriangles()[i];
      const Point3d w(0.3, 0.45, 0.25);
      const std::string label = "trial " + std::to_string(trial) + " triangle " +
                                std::to_string(i) + " " + t.getBodyPart().getName();
      for (int interpolated = 0; interpolated < 2; ++interpolated) {
        // The offset of 0.6 is not zero on purpose: with zero the normal would drop out of the
        // position, and the derivative of its direction would go untested there.
        const Point3d world = OverTriangle(t, w, 0.6, interpolated == 1);
        SimpleBodyPart* part = const_cast<SimpleBodyPart*>(&t.getBodyPart());
        double rating = 0;
        bool over = false;
        std::unique_ptr<RefPointTriangleImpl> impl(
            interpolated ? RefPointTriangleIntImpl::create(*f.skin, part, world, rating, over)
                         : RefPointTriangleImpl::create(*f.skin, part, world, rating, over));
        ASSERT_NE(impl, nullptr);
        CheckDerivatives(*impl, dofs, label + (interpolated ? " interpolated" : " flat"));
      }
    }
    for (const SkinSlice* slice : f.skin->getSlices()) {
      for (bool stiff : {true, false}) {
        // Moves the point off the ring so that all three local coordinates generally take part in
        // the derivatives.
        const Point3d world = slice->getPoints()[1]->getWorldCoordinates() + Vector3d(0.5, 1, -1);
        SimpleBodyPart* part = const_cast<SimpleBodyPart*>(slice->getBodyPart());
        double rating = 0;
        std::unique_ptr<RefPointSliceImpl> impl(
            RefPointSliceImpl::create(*f.skin, part, stiff, world, rating));
        ASSERT_NE(impl, nullptr);
        CheckDerivatives(*impl, dofs,
                         "trial " + std::to_string(trial) + " " + impl->getSlice().getName() +
                             (stiff ? " stiff" : " full"));
      }
    }
  }
}

// Reads an implementation from its element in the manikin's scope.
std::unique_ptr<RefPointImpl> Read(BasicManikin& manikin, const std::string& xml) {
  korvel_test::XmlDocument doc(xml);
  // The corner and slice names in the element are looked up in this scope. The guard must
  // therefore be in place before the object is created, and with another manikin the same text
  // fails.
  SaveRestoreRegistry::CreationGuard scope(&manikin, true);
  // The tag name selects the class to create, so one helper reads flat, interpolated and slice
  // implementations.
  return std::unique_ptr<RefPointImpl>(
      dynamic_cast<RefPointImpl*>(SaveRestoreRegistry::getInstance().create(
          NSModelFoundation::fromXml(doc.element().getTagName()), doc.root(), "")));
}

std::string Saved(const Storable& object) {
  korvel_test::XmlDocument doc("<root/>");
  OModelNode out(doc.element());
  // The object appends its own element under the root, and the text of that child is returned. Two
  // objects with equal text have the same saved state, which the tests use as their equality.
  object.save(out, OModelNode::Plain, true);
  return Dump(*doc.element().getFirstElementChild());
}

// Where a direction of the point vanishes (collapsed triangle, zero corner
// normals, opposite corner normals), position, normal and derivatives
// either use the documented fallback or fail with 4, never NaN.
TEST(RefPointSkinImpls, VanishingDirectionsFailWithFourInsteadOfNaN) {
  SkinFixture f;
  ASSERT_NE(f.skin, nullptr);
  const DOFSet dofs = AllDOFs(*f.manikin);
  // These are the skin's own points, not copies. Moving them changes every triangle that names
  // them, and the changes carry over from one block of this test to the next.
  SkinSlicePoint& a = *f.skin->findSkinPoint("Trunk_1_1");
  SkinSlicePoint& b = *f.skin->findSkinPoint("Trunk_1_2");
  SkinSlicePoint& c = *f.skin->findSkinPoint("Trunk_1_3");
  auto triangle = [&](const char* cls, const char* weights, double offset) {
    const std::string flat = std::string("<RefPointTriangleImpl Offset=\"") +
                             std::to_string(offset) +
                             "\" Vertex1=\"Trunk_1_1\" Vertex2=\"Trunk_1_2\" "
                             "Vertex3=\"Trunk_1_3\" " +
                             weights + "/>";
    // The interpolated class keeps its base class state in a nested element whose name has a B in
    // front. Cutting the leading bracket off the flat text and putting the bracket and B before it
    // yields BRefPointTriangleImpl with the same attributes.
    return Read(*f.manikin, std::string(cls) == "flat"
                                ? flat
                                : "<RefPointTriangleIntImpl><B" + flat.substr(1) +
                                      "</RefPointTriangleIntImpl>");
  };
  auto finite = [](const Point3d& p) {
    return std::isfinite(p.x()) && std::isfinite(p.y()) && std::isfinite(p.z());
  };
  const char* kWeights = "LocalX=\"0.25\" LocalY=\"0.5\" LocalZ=\"0.25\"";

  // The three corners on one spot off the axis: no face normal, but the
  // corner normals (radial) give the direction of the position.
  for (SkinSlicePoint* p : {&a, &b, &c}) p->setLocalCoords(Point3d(0, 5, 0));
  {
    const auto impl = triangle("flat", kWeights, 0.5);
    ASSERT_NE(impl, nullptr);
    const Vector3d m = a.getNormal() + b.getNormal() + c.getNormal();
    // With all corners on one spot the weights do not matter, and the base point is that of any
    // corner. Only the direction of the offset comes from the normals.
    EXPECT_TRUE(Near(impl->getWorldCoordinates(), a.getWorldCoordinates() + 0.5 * Unit(m), 1e-12));
    // The fallback normal is the plain sum of the corner normals, compared exactly and without
    // normalizing.
    EXPECT_EQ(impl->getNormal(), m);
    // The fallback covers the position but not its derivative: with an offset, that needs the
    // derivative of a face normal that does not exist here.
    EXPECT_EQ(SkinError([&] { impl->getDerivatives(dofs); }), 60004);
    EXPECT_EQ(impl->getNormalDer(dofs).size(), dofs.size());  // the corner normals' derivatives
    // Without offset the position is the corners' combination.
    const auto flat = triangle("flat", kWeights, 0);
    // A zero offset removes the direction from the formula, so both the position and its
    // derivatives are defined even for the collapsed triangle.
    EXPECT_TRUE(Near(flat->getWorldCoordinates(), a.getWorldCoordinates(), 1e-12));
    EXPECT_EQ(flat->getDerivatives(dofs).size(), dofs.size());
  }
  // On the axis: the corner normals vanish too.
  for (SkinSlicePoint* p : {&a, &b, &c}) p->setLocalCoords(Point3d(0.3, 0, 0));
  for (const char* cls : {"flat", "interpolated"}) {
    SCOPED_TRACE(cls);
    const auto impl = triangle(cls, kWeights, 0.5);
    ASSERT_NE(impl, nullptr);
    // Neither a face normal nor corner normals are left, so a position with an offset has no
    // direction to go and must fail.
    EXPECT_EQ(SkinError([&] { impl->getWorldCoordinates(); }), 60004);
    EXPECT_EQ(SkinError([&] { impl->getDerivatives(dofs); }), 60004);
    // The normal itself is reported as a zero vector instead of an error, so a caller has to check
    // it before normalizing.
    EXPECT_EQ(impl->getNormal(), Vector3d());
  }
  // Only the first two corners leave the axis; the third stays at (0.3, 0, 0) and keeps its zero
  // normal, which the block below relies on.
  a.setLocalCoords(Point3d(0, 5, 0));
  // Interpolated with one zero corner normal but W ≠ 0: the position is
  // defined, its offset derivative and the normal derivative are not.
  b.setLocalCoords(Point3d(0, 4, 3));
  {
    const auto impl = triangle("interpolated", kWeights, 0.5);
    EXPECT_TRUE(finite(impl->getWorldCoordinates()));
    // Scaling a corner normal to unit length has no derivative where that normal is zero. The
    // third corner has weight 0.25 and thus enters both the offset term and the normal.
    EXPECT_EQ(SkinError([&] { impl->getDerivatives(dofs); }), 60004);
    EXPECT_EQ(SkinError([&] { impl->getNormalDer(dofs); }), 60004);
    const auto on_skin = triangle("interpolated", kWeights, 0);
    // With the offset at zero the normals no longer matter for the position, and the corners'
    // derivatives alone suffice.
    EXPECT_EQ(on_skin->getDerivatives(dofs).size(), dofs.size());
  }
}

TEST(RefPointSkinImpls, SavedReadBackCopiedAndPrinted) {
  SkinFixture f;
  ASSERT_NE(f.skin, nullptr);
  std::mt19937 random(3);
  RandomPosture(*f.manikin, random);
  const BPBasedTriangleRenderId& t = *f.skin->getTriangles()[20];
  const Point3d w(0.2, 0.5, 0.3);
  // The order counts, since later checks go by index: 0 flat, 1 interpolated, 2 stiff slice, 3
  // full slice, matching kClasses.
  std::vector<std::unique_ptr<RefPointImpl>> impls;
  for (int interpolated = 0; interpolated < 2; ++interpolated) {
    SimpleBodyPart* part = nullptr;
    double rating = 0;
    bool over = false;
    const Point3d world = OverTriangle(t, w, 0.3, interpolated == 1);
    impls.emplace_back(interpolated
                           ? RefPointTriangleIntImpl::create(*f.skin, part, world, rating, over)
                           : RefPointTriangleImpl::create(*f.skin, part, world, rating, over));
  }
  for (bool stiff : {true, false}) {
    SimpleBodyPart* part = nullptr;
    double rating = 0;
    impls.emplace_back(RefPointSliceImpl::create(*f.skin, part, stiff,
                                                 t.getBodyPoint1().getWorldCoordinates(), rating));
  }
  const char* const kClasses[] = {"RefPointTriangleImpl", "RefPointTriangleIntImpl",
                                  "RefPointSliceImpl", "RefPointSliceImpl"};
  auto other = MakeManikin("Other");
  for (std::size_t i = 0; i < impls.size(); ++i) {
    const RefPointImpl& impl = *impls[i];
    SCOPED_TRACE(kClasses[i]);
    EXPECT_EQ(impl.getClassNameForObject(), kClasses[i]);
    // Other types than posture and anthropometry: none for triangles; the
    // slice's own refusal (11) for slice points.
    if (i < 2) {
      EXPECT_EQ(impl.getInfluencingDOFs(DegreeOfFreedom::Type(3)), DOFSet());
    } else {
      EXPECT_EQ(SkinError([&] { impl.getInfluencingDOFs(DegreeOfFreedom::Type(3)); }), 60011);
    }
    const std::string text = Saved(impl);
    const auto back = Read(*f.manikin, text);
    ASSERT_NE(back, nullptr);
    const auto& read = *back;
    // Compares the dynamic types, so an interpolated fit that came back as its flat base class
    // would be noticed.
    EXPECT_EQ(typeid(read), typeid(impl));
    EXPECT_EQ(Saved(*back), text);
    // The comparison is exact, so the text must carry the numbers without loss; rounding weights
    // or offset on saving would show here.
    EXPECT_EQ(back->getWorldCoordinates(), impl.getWorldCoordinates());
    EXPECT_EQ(
        SkinError([&] { back->restore(IModelNode(korvel_test::XmlDocument(text).element())); }),
        60002);
    {
      // Copying needs the manikin as creation scope just as reading does. The inner block ends
      // this scope before the other manikin is tried.
      SaveRestoreRegistry::CreationGuard scope(f.manikin.get(), true);
      std::unique_ptr<RefPointImpl> copy(impl.clone());
      EXPECT_EQ(Saved(*copy), text);
    }
    // Where the registry knows none of the names: reading 16, copying 2.
    EXPECT_EQ(SkinError([&] { Read(*other, text); }), 60016);
    // This guard lasts to the end of the loop body, so checks that need the first manikin as scope
    // belong above it.
    SaveRestoreRegistry::CreationGuard scope(other.get(), true);
    // The copy is deleted at once, so that nothing leaks should the clone unexpectedly succeed.
    EXPECT_EQ(SkinError([&] { delete impl.clone(); }), 60002);
  }
  // The stiff and full slice points share one class and differ in this attribute: 1 for stiff, 0
  // for full.
  EXPECT_NE(Saved(*impls[2]).find("Simple=\"1\""), std::string::npos);
  EXPECT_NE(Saved(*impls[3]).find("Simple=\"0\""), std::string::npos);

  std::ostringstream line, weights;
  // The interpolated fit is printed through its flat base class, so both kinds give the same TRI
  // line. The expected numbers go through the same stream operators, which makes the check
  // independent of their formatting.
  const auto& tri = dynamic_cast<const RefPointTriangleImpl&>(*impls[1]);
  line << tri;
  weights << tri.getLocalCoords() << ", Offset = " << tri.getOffset();
  EXPECT_EQ(line.str(), "TRI: " + tri.getVertex1().getName() + ", " + tri.getVertex2().getName() +
                            ", " + tri.getVertex3().getName() + ", LocalCoords = " + weights.str());
  std::ostringstream slice_line, coords;
  const auto& slice = dynamic_cast<const RefPointSliceImpl&>(*impls[3]);
  slice_line << slice;
  coords << slice.getLocalCoords();
  EXPECT_EQ(slice_line.str(),
            "SLICE: Slice = " + slice.getSlice().getName() + ", Coords = " + coords.str());
}

}  // namespace KORVEL_UNITY_ID
}  // namespace NSSkin
}  // namespace NSCommonCode
