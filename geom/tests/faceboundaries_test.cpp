// Curves on surfaces and face boundaries: the closing paths, a circle in a
// flat patch (loops and their areas against the closed form), the patch of
// a plane, and the store left as it was.
#include "geom/faceboundaries.h"

#include <gtest/gtest.h>

#include <GC_MakeCircle.hxx>
#include <GeomConvert.hxx>
#include <Geom_Circle.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColgp_Array2OfPnt.hxx>

#include <algorithm>
#include <cmath>
#include <vector>

#include "geom/faceboundaries_detail.h"
#include "geom/geom_manager.h"
#include "geom/kgs.h"
#include "geom/tests/shape_fixture.h"

namespace KORVEL_UNITY_ID {

// The point of a GT_CONS record at t (de Boor on homogeneous points).
tParamPoint Eval2d(const tCurveOnSurface& c, double t) {
  const int p = c.order - 1;
  const double* U = c.knots;
  // Finds the knot span that holds t. The search stops at the last control point, so t at the
  // final knot is still evaluated in the last span: with knots 0 0 1 1 and two points, t = 1 stays
  // at k = 1.
  int k = p;
  while (k + 1 < c.numCtrlPoints && t >= U[k + 1]) ++k;
  // Three numbers per control point: u and v multiplied by the weight, then the weight itself.
  // This lets rational curves, such as the circles below, use the same linear steps as plain ones.
  std::vector<double> d(3 * (p + 1));
  for (int j = 0; j <= p; ++j) {
    const tParamPoint& q = c.ctrlPoints[k - p + j];
    const double w = c.weights != nullptr ? c.weights[k - p + j] : 1.0;
    d[3 * j] = q.u * w;
    d[3 * j + 1] = q.v * w;
    d[3 * j + 2] = w;
  }
  // j runs downwards because each step needs the value of j - 1 from the round before; upwards it
  // would already be overwritten. For knots 0 0 1 1 and t = 0.25 the only step gives 0.75 of the
  // first point plus 0.25 of the second.
  for (int r = 1; r <= p; ++r)
    for (int j = p; j >= r; --j) {
      const double den = U[j + 1 + k - r] - U[j + k - p];
      // Repeated knots can make the span zero, and a = 0 then avoids the division.
      const double a = den > 0 ? (t - U[j + k - p]) / den : 0.0;
      for (int m = 0; m < 3; ++m) d[3 * j + m] = (1 - a) * d[3 * (j - 1) + m] + a * d[3 * j + m];
    }
  // Dividing by the blended weight leads back from homogeneous to plain coordinates.
  return tParamPoint{d[3 * p] / d[3 * p + 2], d[3 * p + 1] / d[3 * p + 2]};
}

// The parameter-space area a loop encloses (shoelace over samples of its
// records in order, each from its first to its last knot).
double LoopArea(const kvs_geometry_object* loop, int count) {
  std::vector<tParamPoint> pts;
  for (int i = 0; i < count; ++i) {
    const tCurveOnSurface& c = loop[i].data.cons;
    const double a = c.knots[0], b = c.knots[c.numKnots - 1];
    // The last knot itself is left out, because the next record starts at that point. A rectangle
    // of four records gives 1600 samples.
    for (int k = 0; k < 400; ++k) pts.push_back(Eval2d(c, a + (b - a) * k / 400.0));
  }
  double area = 0.0;
  for (std::size_t i = 0; i < pts.size(); ++i) {
    const tParamPoint& p = pts[i];
    // The modulo joins the last sample to the first, so the loop is closed even when it has a
    // single record.
    const tParamPoint& q = pts[(i + 1) % pts.size()];
    area += p.u * q.v - q.u * p.v;
  }
  // The sign of the sum depends on the direction of travel, which does not matter here. The unit
  // square sums to 2 or -2 and gives 1.
  return std::fabs(area) / 2;
}

// A square in the plane z = 0 with x = size * u and y = size * v. For size 100 the point (50, 50)
// has the parameters (0.5, 0.5), and an area in parameter space is the real one divided by size².
Handle(Geom_BSplineSurface) Flat(double size) {
  TColgp_Array2OfPnt poles(1, 2, 1, 2);
  poles(1, 1) = gp_Pnt(0, 0, 0);
  poles(2, 1) = gp_Pnt(size, 0, 0);
  poles(1, 2) = gp_Pnt(0, size, 0);
  poles(2, 2) = gp_Pnt(size, size, 0);
  TColStd_Array1OfReal k(1, 2);
  TColStd_Array1OfInteger m(1, 2);
  k(1) = 0;
  k(2) = 1;
  m(1) = m(2) = 2;
  return new Geom_BSplineSurface(poles, k, k, m, m, 1, 1);
}

// The conversion gives a rational B-spline, which is exact, so the tests can compare with the
// closed form of the circle.
Handle(Geom_BSplineCurve) Circle(double cx, double cy, double r) {
  Handle(Geom_Circle) c = new Geom_Circle(gp_Ax2(gp_Pnt(cx, cy, 0), gp_Dir(0, 0, 1)), r);
  return GeomConvert::CurveToBSplineCurve(c);
}

// One Bezier span over 0 to 1 whose degree is the number of points minus one; it is quadratic for
// the three points passed in these tests. The end knots have a multiplicity equal to the number of
// points, so the curve starts and ends on the outer ones.
Handle(Geom_BSplineCurve) Quadratic(const std::vector<gp_Pnt>& p) {
  TColgp_Array1OfPnt poles(1, static_cast<int>(p.size()));
  for (std::size_t i = 0; i < p.size(); ++i) poles(static_cast<int>(i) + 1) = p[i];
  TColStd_Array1OfReal k(1, 2);
  TColStd_Array1OfInteger m(1, 2);
  k(1) = 0;
  k(2) = 1;
  m(1) = m(2) = static_cast<int>(p.size());
  return new Geom_BSplineCurve(poles, k, m, static_cast<int>(p.size()) - 1);
}

class FaceBoundaries : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(KGS_Init(), 0);
    gm_ = GEOMETRY_MANAGER::Exemplar("korvel.jou");
  }
  void TearDown() override {
    gm_->DeleteAll();
    gm_->Lose();
    EXPECT_EQ(KGS_End(), 0);
  }
  // Counts the objects of all types on all layers. Comparing it before and after a call shows
  // whether temporary objects stayed in the store.
  long Objects() {
    long n = 0;
    KGS_GetNumObjectsOfTypeAndLayer(GT_ALL, -1, &n);
    return n;
  }
  // The contents of the records go before the arrays that hold them. The counts and the surface
  // record are then reset, so a second call finds nothing left to release. TearDown does not call
  // this, so a test that ends with filled loops has to.
  void FreeLoops() {
    for (int i = 0; i < nOuter_; ++i) DestroyGeoObjCont(&outer_[i]);
    for (int i = 0; i < nInner_; ++i) DestroyGeoObjCont(&inner_[i]);
    MemFreeF2(&outer_, "test", __LINE__);
    MemFreeF2(&inner_, "test", __LINE__);
    DestroyGeoObjCont(&surface_);
    surface_ = kvs_geometry_object();
    nOuter_ = nInner_ = 0;
  }
  int Boundaries(unsigned long curve, unsigned long surface, int split, int smaller) {
    // The call below overwrites the output members, so the results of the previous call must be
    // released first.
    FreeLoops();
    return KGSU_CreateFaceBoundaries(curve, surface, split, smaller, &surface_, &nOuter_, &outer_,
                                     &nInner_, &inner_);
  }

  GEOMETRY_MANAGER* gm_ = nullptr;
  kvs_geometry_object surface_{};
  int nOuter_ = 0, nInner_ = 0;
  kvs_geometry_object* outer_ = nullptr;
  kvs_geometry_object* inner_ = nullptr;
};

TEST(CloseAlongRectangle, CornerSequences) {
  const ParamRect r{0, 1, 0, 1};
  enum { K0, K1, K2, K3 };
  // With u to the right and v upwards, K0 to K3 run clockwise from the lower left corner.
  const tParamPoint K[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  struct Case {
    const char* name;
    tParamPoint S, E;
    int side, result;
    std::vector<int> corners;  // between E and S; -1: no path at all
  };
  // Each path leads from E back to S. For "C4 umin to vmax", side 1 is the short way (0.5, 1), (0,
  // 1), (0, 0.5), and side 0 goes round the other three corners. An empty corner list still means
  // a path of E and S, also for ends inside the rectangle, where the result is 0. The second case
  // shows that a gap of 0.00001 counts as closed.
  const Case cases[] = {
      {"C1 closed", {0.5, 0.5}, {0.5, 0.5}, 0, 0, {-1}},
      {"C1 closed, side 1", {0.5, 0.5}, {0.50001, 0.5}, 1, 0, {-1}},
      {"C2 side 1", {0.2, 0}, {0.8, 0}, 1, 1, {}},
      {"C2 S nearer, vmin", {0.2, 0}, {0.8, 0}, 0, 1, {K3, K2, K1, K0}},
      {"C2 S nearer, vmax", {0.2, 1}, {0.8, 1}, 0, 1, {K2, K3, K0, K1}},
      {"C2 E nearer, vmin", {0.8, 0}, {0.2, 0}, 0, 1, {K0, K1, K2, K3}},
      {"C2 E nearer, vmax", {0.8, 1}, {0.2, 1}, 0, 1, {K1, K0, K3, K2}},
      {"C3 side 1", {0, 0.2}, {0, 0.8}, 1, 1, {}},
      {"C3 umin, S nearer", {0, 0.2}, {0, 0.8}, 0, 1, {K1, K2, K3, K0}},
      {"C3 umin, E nearer", {0, 0.8}, {0, 0.2}, 0, 1, {K0, K3, K2, K1}},
      {"C3 umax, S nearer", {1, 0.2}, {1, 0.8}, 0, 1, {K2, K1, K0, K3}},
      {"C3 umax, E nearer", {1, 0.8}, {1, 0.2}, 0, 1, {K3, K0, K1, K2}},
      {"C4 umin to vmax, side 1", {0, 0.5}, {0.5, 1}, 1, 1, {K1}},
      {"C4 umin to vmax, side 0", {0, 0.5}, {0.5, 1}, 0, 1, {K2, K3, K0}},
      {"C4 vmax to umin, side 0", {0.5, 1}, {0, 0.5}, 0, 1, {K0, K3, K2}},
      {"C4 vmin to umax, side 1", {0.5, 0}, {1, 0.5}, 1, 1, {K3}},
      {"C5 umin to umax, side 1", {0, 0.3}, {1, 0.6}, 1, 1, {K3, K0}},
      {"C5 umin to umax, side 0", {0, 0.3}, {1, 0.6}, 0, 1, {K2, K1}},
      {"C5 umax to umin, side 1", {1, 0.3}, {0, 0.6}, 1, 1, {K0, K3}},
      {"C5 umax to umin, side 0", {1, 0.3}, {0, 0.6}, 0, 1, {K1, K2}},
      {"C5 vmin to vmax, side 1", {0.3, 0}, {0.6, 1}, 1, 1, {K1, K0}},
      {"C5 vmin to vmax, side 0", {0.3, 0}, {0.6, 1}, 0, 1, {K2, K3}},
      {"C5 vmax to vmin, side 1", {0.3, 1}, {0.6, 0}, 1, 1, {K0, K1}},
      {"C5 vmax to vmin, side 0", {0.3, 1}, {0.6, 0}, 0, 1, {K3, K2}},
      {"C6 ends inside", {0.3, 0.3}, {0.6, 0.5}, 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<tParamPoint> path;
    EXPECT_EQ(closeAlongRectangle(r, c.S, c.E, c.side, path), c.result);
    // Here closeAlongRectangle must leave the path empty, which an empty corner list could not
    // express.
    if (c.corners == std::vector<int>{-1}) {
      EXPECT_TRUE(path.empty());
      continue;
    }
    std::vector<tParamPoint> want{c.E};
    for (int k : c.corners) want.push_back(K[k]);
    want.push_back(c.S);
    ASSERT_EQ(path.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
      EXPECT_DOUBLE_EQ(path[i].u, want[i].u) << i;
      EXPECT_DOUBLE_EQ(path[i].v, want[i].v) << i;
    }
  }
}

TEST_F(FaceBoundaries, ClosedCircleInsideAPatch) {
  const double size = 100, R = 20;
  const unsigned long surface = shape_test::StoreSurface(Flat(size));
  const unsigned long circle = shape_test::StoreCurve(Circle(50, 50, R));
  ASSERT_NE(surface, 0u);
  ASSERT_NE(circle, 0u);
  const long before = Objects();
  // π * 400 / 10000, about 0.1257 of the unit square.
  const double disc = M_PI * R * R / (size * size);  // in parameter space
  // The larger part: the rectangle with the circle as a hole.
  ASSERT_EQ(Boundaries(circle, surface, 1, 0), 0);
  ASSERT_EQ(nOuter_, 4);
  ASSERT_EQ(nInner_, 1);
  // The rectangle's four records cover the whole parameter square; the hole is not taken off,
  // since it is a loop of its own.
  EXPECT_NEAR(LoopArea(outer_, nOuter_), 1.0, 1e-9);
  EXPECT_NEAR(LoopArea(inner_, nInner_), disc, 1e-3 * disc);
  for (int i = 0; i < nOuter_; ++i) {
    EXPECT_EQ(outer_[i].type, GT_CONS);
    // Order 2 means straight lines, one for each side of the rectangle.
    EXPECT_EQ(outer_[i].data.cons.order, 2);
    // The records refer to the stored surface by its id, unlike those on a plane, where the id is
    // 0.
    EXPECT_EQ(outer_[i].data.cons.actualSurface.objGlobalID, static_cast<long>(surface));
  }
  EXPECT_EQ(surface_.type, GT_BSPLINE_SURFACE);
  EXPECT_EQ(surface_.name, nullptr);
  EXPECT_EQ(Objects(), before);
  // The areas the choice is made by: rectangle minus disc, and the disc.
  const double ring = size * size - M_PI * R * R;
  // About 8743.4, which is 10000 less the disc's 1256.6. This area is measured on the surface, not
  // in parameter space, and the inner loop is subtracted.
  EXPECT_NEAR(faceBoundaryArea(surface_, nOuter_, outer_, nInner_, inner_), ring, 1e-3 * ring);
  // The same loop passed as an outer one without holes gives the disc.
  EXPECT_NEAR(faceBoundaryArea(surface_, nInner_, inner_, 0, nullptr), M_PI * R * R,
              1e-3 * M_PI * R * R);
  EXPECT_EQ(Objects(), before);
  // The smaller part: the circle alone.
  ASSERT_EQ(Boundaries(circle, surface, 1, 1), 0);
  ASSERT_EQ(nOuter_, 1);
  EXPECT_EQ(nInner_, 0);
  EXPECT_EQ(inner_, nullptr);
  EXPECT_NEAR(LoopArea(outer_, 1), disc, 1e-3 * disc);
  EXPECT_EQ(Objects(), before);
  // Every point of the curve on surface lies on the circle.
  const tCurveOnSurface& c = outer_[0].data.cons;
  for (int k = 0; k <= 20; ++k) {
    // u and v are scaled by size to get back to x and y, where the distance from the centre (50,
    // 50) must be the radius.
    const tParamPoint p = Eval2d(c, c.knots[0] + (c.knots[c.numKnots - 1] - c.knots[0]) * k / 20);
    EXPECT_NEAR(std::hypot(p.u * size - 50, p.v * size - 50), R, 1e-3);
  }
  // Without split: the curve on surface as the outer loop.
  ASSERT_EQ(Boundaries(circle, surface, 0, 0), 0);
  EXPECT_EQ(nOuter_, 1);
  EXPECT_EQ(nInner_, 0);
  FreeLoops();
  EXPECT_EQ(Objects(), before);
}

TEST_F(FaceBoundaries, AHoleCountsAgainstItsRectangle) {
  // A disc larger than the ring around it: the larger part is the disc.
  const unsigned long surface = shape_test::StoreSurface(Flat(100));
  const unsigned long circle = shape_test::StoreCurve(Circle(50, 50, 45));
  // The disc covers about 6361.7 of the 10000 and the ring about 3638.3. If the hole were not
  // subtracted, the rectangle would win with its full area.
  ASSERT_EQ(Boundaries(circle, surface, 1, 0), 0);
  EXPECT_EQ(nOuter_, 1);
  EXPECT_EQ(nInner_, 0);
  ASSERT_EQ(Boundaries(circle, surface, 1, 1), 0);
  EXPECT_EQ(nOuter_, 4);
  EXPECT_EQ(nInner_, 1);
  FreeLoops();
}

TEST_F(FaceBoundaries, CurveAcrossSplitsThePatch) {
  // From u = umin to u = umax at v = 0.3 .. 0.6: side 1 (through K3, K0)
  // holds about 0.45 of the square, side 0 the rest.
  const unsigned long surface = shape_test::StoreSurface(Flat(100));
  // The middle point lies on the line between the ends, so the curve is straight and the area
  // below it is (0.3 + 0.6) / 2 = 0.45.
  const unsigned long curve =
      shape_test::StoreCurve(Quadratic({gp_Pnt(0, 30, 0), gp_Pnt(50, 45, 0), gp_Pnt(100, 60, 0)}));
  const double below = 0.45;  // the area under the straight line from 0.3 to 0.6
  ASSERT_EQ(Boundaries(curve, surface, 1, 0), 0);
  EXPECT_EQ(nOuter_, 4);  // the curve, E to K2, K2 to K1, K1 to S
  EXPECT_NEAR(LoopArea(outer_, nOuter_), 1 - below, 1e-4);
  ASSERT_EQ(Boundaries(curve, surface, 1, 1), 0);
  // Again four records, this time the curve, E to K3, K3 to K0 and K0 to S.
  EXPECT_EQ(nOuter_, 4);
  EXPECT_NEAR(LoopArea(outer_, nOuter_), below, 1e-4);
  FreeLoops();
}

TEST_F(FaceBoundaries, CurveOnAPlane) {
  kvs_geometry_object plane{};
  plane.type = GT_PLANE;
  plane.data.planePV = CPlanePV{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  const unsigned long p = shape_test::Store(plane);
  ASSERT_NE(p, 0u);
  // x from 10 to 50 (its ends), y from 20 to 20 + 80 t - 60 t² at t = 2/3.
  const unsigned long curve =
      shape_test::StoreCurve(Quadratic({gp_Pnt(10, 20, 0), gp_Pnt(30, 60, 0), gp_Pnt(50, 40, 0)}));
  const long before = Objects();
  kvs_geometry_object cons{}, surf{};
  ASSERT_EQ(KGSU_CreateSingleCons(curve, p, &cons, &surf), 0);
  EXPECT_EQ(Objects(), before);  // the patch object is gone
  EXPECT_EQ(cons.type, GT_CONS);
  EXPECT_EQ(cons.name, nullptr);
  // The patch made for the plane is not kept in the store, so there is no id to refer to. The
  // caller gets its data in surf instead.
  EXPECT_EQ(cons.data.cons.actualSurface.objGlobalID, 0);
  ASSERT_EQ(surf.type, GT_BSPLINE_SURFACE);
  EXPECT_EQ(surf.name, nullptr);
  const tBSplineSurface& s = surf.data.bsplineSurface;
  // Starts with reversed limits, so the first control point sets all four.
  double lo[2] = {1e9, 1e9}, hi[2] = {-1e9, -1e9};
  for (int i = 0; i < s.numOfControlPtsU; ++i)
    for (int j = 0; j < s.numOfControlPtsV; ++j) {
      const t3DPoint& q = s.controlPts[i][j];
      lo[0] = std::min(lo[0], q.x);
      hi[0] = std::max(hi[0], q.x);
      lo[1] = std::min(lo[1], q.y);
      hi[1] = std::max(hi[1], q.y);
    }
  const double w = 40, h = 80.0 / 3 - 20 + 20;  // y: 20 .. 20 + 80/3
  // About 46.667, the highest y of the curve. It lies above both ends, so a patch sized by the end
  // points alone would fail.
  const double top = 20 + 80 * (2 / 3.0) - 60 * (4 / 9.0);
  // The patch is the curve's bounding box widened by 15 percent on each side: x runs from 4 to 56,
  // and y from 16 to about 50.667.
  EXPECT_NEAR(hi[0] - lo[0], 1.3 * w, 1e-6);
  EXPECT_NEAR(lo[0], 10 - 0.15 * w, 1e-6);
  EXPECT_NEAR(hi[1] - lo[1], 1.3 * (top - 20), 1e-6);
  EXPECT_NEAR(lo[1], 20 - 0.15 * (top - 20), 1e-6);
  (void)h;
  // Both records belong to the caller, who has to release them.
  DestroyGeoObjCont(&cons);
  DestroyGeoObjCont(&surf);
  // The boundaries on the plane hand back that patch too, and leave nothing.
  ASSERT_EQ(Boundaries(curve, p, 0, 0), 0);
  EXPECT_EQ(nOuter_, 1);
  EXPECT_NEAR(surface_.data.bsplineSurface.controlPts[0][0].z, 0.0, 1e-12);
  FreeLoops();
  EXPECT_EQ(Objects(), before);
  ASSERT_EQ(Boundaries(curve, p, 1, 0), 0);
  FreeLoops();
  EXPECT_EQ(Objects(), before);
}

TEST_F(FaceBoundaries, Refusals) {
  const unsigned long surface = shape_test::StoreSurface(Flat(100));
  const unsigned long curve = shape_test::StoreCurve(Circle(50, 50, 10));
  kvs_geometry_object point{};
  point.type = GT_POINT;
  point.data.point = t3DPoint{1, 2, 3};
  const unsigned long pt = shape_test::Store(point);
  const long before = Objects();
  kvs_geometry_object cons{}, surf{};
  struct Case {
    const char* name;
    unsigned long curve, surface;
    int code;
  };
  // 10 stands for an unusable curve and 11 for an unusable surface. Both entry points must report
  // the same code.
  const Case cases[] = {
      {"not a B-spline curve", pt, surface, 10},
      {"a surface as the curve", surface, surface, 10},
      {"a point as the surface", curve, pt, 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(KGSU_CreateSingleCons(c.curve, c.surface, &cons, &surf), c.code);
    EXPECT_EQ(Boundaries(c.curve, c.surface, 1, 0), c.code);
    // After a refusal there is nothing to release, so the outputs must stay empty.
    EXPECT_EQ(nOuter_, 0);
    EXPECT_EQ(outer_, nullptr);
    EXPECT_EQ(Objects(), before);
  }
  // A surface without extent: both parts have zero area.
  TColgp_Array2OfPnt poles(1, 2, 1, 2);
  // Both poles of each pair across v coincide, so the patch shrinks to the segment from x = 0 to x
  // = 100, and the curve stored below runs along it.
  poles(1, 1) = poles(1, 2) = gp_Pnt(0, 0, 0);
  poles(2, 1) = poles(2, 2) = gp_Pnt(100, 0, 0);
  TColStd_Array1OfReal k(1, 2);
  TColStd_Array1OfInteger m(1, 2);
  k(1) = 0;
  k(2) = 1;
  m(1) = m(2) = 2;
  const unsigned long flat =
      shape_test::StoreSurface(new Geom_BSplineSurface(poles, k, k, m, m, 1, 1));
  const unsigned long along =
      shape_test::StoreCurve(Quadratic({gp_Pnt(10, 0, 0), gp_Pnt(50, 0, 0), gp_Pnt(90, 0, 0)}));
  // Counted anew, because two more objects have been stored since the first count.
  const long now = Objects();
  const int rc = Boundaries(along, flat, 1, 0);
  EXPECT_EQ(rc, 20);
  EXPECT_EQ(nOuter_, 0);
  EXPECT_EQ(Objects(), now);
}

TEST_F(FaceBoundaries, NoCurveOnAPlaneLeavesNoPatch) {
  // A curve across the plane projects onto one point: no parameter-space
  // curve, and the patch made for the plane is deleted again.
  kvs_geometry_object plane{};
  plane.type = GT_PLANE;
  plane.data.planePV = CPlanePV{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  const unsigned long p = shape_test::Store(plane);
  // x and y are the same in all three points and only z changes, so the curve runs along the
  // plane's normal.
  const unsigned long across =
      shape_test::StoreCurve(Quadratic({gp_Pnt(10, 0, 0), gp_Pnt(10, 0, 30), gp_Pnt(10, 0, 50)}));
  const long before = Objects();
  kvs_geometry_object cons{}, surf{};
  EXPECT_EQ(KGSU_CreateSingleCons(across, p, &cons, &surf), 14);
  EXPECT_EQ(Objects(), before);
  // The output for the surface may be null. The code is the same, and the patch must be removed in
  // this case too.
  EXPECT_EQ(KGSU_CreateSingleCons(across, p, &cons, nullptr), 14);
  EXPECT_EQ(Objects(), before);
  EXPECT_EQ(Boundaries(across, p, 1, 0), 14);
  EXPECT_EQ(nOuter_, 0);
  EXPECT_EQ(Objects(), before);
}

}  // namespace KORVEL_UNITY_ID
