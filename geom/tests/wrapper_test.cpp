// Geometry records to and from store objects: round trips of every type,
// B-splines compared by Open CASCADE evaluation of the records, the code
// translation of KGS_GetData, and records the writers refuse.
#include <gtest/gtest.h>

#include <Geom2d_BSplineCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array2OfPnt.hxx>

#include <cmath>
#include <cstring>
#include <vector>

#include "base/memory.h"
#include "base/str.h"
#include "geom/kgs.h"
#include "geom/tests/surface_fixture.h"
#include "geom/trianglemesh.h"
#include "platform/modeller/construct.h"

namespace KORVEL_UNITY_ID {

// Fixture that brackets each test with KGS_Init and KGS_End and makes store objects through
// KGS_Create. Tests write a record into an object by its identifier, read it back into a second
// record, and compare fields or evaluated points. Records declared in a test body are destroyed
// before TearDown runs, so their memory is released while the library is still initialised.
class Wrapper : public ::testing::Test {
 protected:
  // A fatal failure here makes gtest skip the test body, but TearDown still runs.
  void SetUp() override { ASSERT_EQ(KGS_Init(), 0); }
  void TearDown() override { EXPECT_EQ(KGS_End(), 0); }
  // Creates an object of a GT_ type and returns its global identifier, which the readers and
  // writers here take. The local identifier and the change flag are dropped, and the unique name
  // that KGS_Create hands back must be released by the caller.
  static unsigned long Make(long type) {
    long changed;
    unsigned long local, global;
    char* unique = nullptr;
    KGS_Create(type, 0, nullptr, &changed, &local, &global, &unique);
    StrFreeF2(&unique, nullptr, 0);
    return global;
  }
};

// A record released at the end of the scope.
struct Rec {
  kvs_geometry_object g;
  // Zeroing gives null pointers and zero counts, so a record that was never filled, or whose read
  // failed, can still go through the destructor.
  Rec() { std::memset(&g, 0, sizeof g); }
  ~Rec() { DestroyGeoObjCont(&g); }
};

// Turns a flat knot vector into the distinct knots and multiplicities that Open CASCADE expects.
// For example {0,0,0,0,0.3,0.5,0.5,1,1,1,1} becomes knots {0,0.3,0.5,1} with multiplicities
// {4,1,2,4}. The knots must be in ascending order, and the caller deletes both arrays.
void Split(const double* knots, int n, TColStd_Array1OfReal*& k, TColStd_Array1OfInteger*& m) {
  std::vector<double> v;
  std::vector<int> c;
  for (int i = 0; i < n; ++i) {
    // Exact comparison: knots that differ by a rounding error count as two distinct knots, not as
    // one double knot.
    if (!v.empty() && knots[i] == v.back())
      ++c.back();
    else {
      v.push_back(knots[i]);
      c.push_back(1);
    }
  }
  // Open CASCADE arrays are filled here from index 1, hence the shift by one against the vectors.
  k = new TColStd_Array1OfReal(1, static_cast<int>(v.size()));
  m = new TColStd_Array1OfInteger(1, static_cast<int>(v.size()));
  for (size_t i = 0; i < v.size(); ++i) {
    k->SetValue(static_cast<int>(i) + 1, v[i]);
    m->SetValue(static_cast<int>(i) + 1, c[i]);
  }
}

// The record's curve built by Open CASCADE (the oracle).
Handle(Geom_BSplineCurve) Oracle(const tBSplineCurve& c) {
  TColStd_Array1OfReal* k;
  TColStd_Array1OfInteger* m;
  Split(c.knots, c.numOfKnots, k, m);
  // The pole count is derived from the knots, not read from numOfControlPts: 11 knots of order 4
  // give 7 poles. A record whose knots and points disagree would therefore be read wrongly here.
  const int n = c.numOfKnots - c.order;
  TColgp_Array1OfPnt poles(1, n);
  TColStd_Array1OfReal w(1, n);
  // For a polynomial record the weights array is not touched, so it may be null.
  for (int i = 0; i < n; ++i) {
    poles.SetValue(i + 1, gp_Pnt(c.controlPts[i].x, c.controlPts[i].y, c.controlPts[i].z));
    w.SetValue(i + 1, c.bspType == BT_RATIONAL ? c.weights[i] : 1.0);
  }
  // Open CASCADE takes the degree, which is the order less one. Its constructor copies the arrays,
  // so the knots and multiplicities can be deleted right after.
  Handle(Geom_BSplineCurve) g = c.bspType == BT_RATIONAL
                                    ? new Geom_BSplineCurve(poles, w, *k, *m, c.order - 1)
                                    : new Geom_BSplineCurve(poles, *k, *m, c.order - 1);
  delete k;
  delete m;
  return g;
}

// Surface counterpart of the curve oracle. The first index of controlPts and weights runs along U,
// matching the row index of the Open CASCADE arrays, so the two indices must not be swapped.
Handle(Geom_BSplineSurface) Oracle(const tBSplineSurface& s) {
  TColStd_Array1OfReal *ku, *kv;
  TColStd_Array1OfInteger *mu, *mv;
  Split(s.knotsU, s.numOfKnotsU, ku, mu);
  Split(s.knotsV, s.numOfKnotsV, kv, mv);
  // The order is subtracted per direction: the 6 by 6 test surface has 10 knots less order 4 in U
  // and 9 less order 3 in V, which gives 6 poles both ways.
  const int nu = s.numOfKnotsU - s.ordU, nv = s.numOfKnotsV - s.ordV;
  TColgp_Array2OfPnt poles(1, nu, 1, nv);
  TColStd_Array2OfReal w(1, nu, 1, nv);
  for (int i = 0; i < nu; ++i)
    for (int j = 0; j < nv; ++j) {
      const t3DPoint& p = s.controlPts[i][j];
      poles.SetValue(i + 1, j + 1, gp_Pnt(p.x, p.y, p.z));
      w.SetValue(i + 1, j + 1, s.bspType == BT_RATIONAL ? s.weights[i][j] : 1.0);
    }
  Handle(Geom_BSplineSurface) g =
      s.bspType == BT_RATIONAL
          ? new Geom_BSplineSurface(poles, w, *ku, *kv, *mu, *mv, s.ordU - 1, s.ordV - 1)
          : new Geom_BSplineSurface(poles, *ku, *kv, *mu, *mv, s.ordU - 1, s.ordV - 1);
  delete ku;
  delete kv;
  delete mu;
  delete mv;
  return g;
}

// A cubic curve record: 7 control points on a helix, weights when rational,
// knots with an inner double knot.
void CurveRecord(kvs_geometry_object& g, bool rational, bool closed) {
  g.type = GT_BSPLINE_CURVE;
  tBSplineCurve& c = g.data.bsplineCurve;
  c.bspType = rational ? BT_RATIONAL : BT_POLYNOMIAL;
  c.order = 4;
  c.numOfControlPts = 7;
  c.numOfKnots = 11;
  // Four equal knots at either end clamp the cubic to its first and last control points. The
  // double knot at 0.5 lowers the continuity there to C1, so a round trip that lost a multiplicity
  // would change the shape.
  static const double knots[11] = {0, 0, 0, 0, 0.3, 0.5, 0.5, 1, 1, 1, 1};
  c.knots = static_cast<double*>(MemAllocF2(sizeof knots, nullptr, 0));
  std::memcpy(c.knots, knots, sizeof knots);
  c.controlPts = static_cast<t3DPoint*>(MemAllocF2(sizeof(t3DPoint) * 7, nullptr, 0));
  c.weights = static_cast<double*>(MemAllocF2(sizeof(double) * 7, nullptr, 0));
  for (int i = 0; i < 7; ++i) {
    c.controlPts[i] = t3DPoint{std::cos(i * 0.9), std::sin(i * 0.9), 0.4 * i};
    // Rational weights stay between 0.7 and 1.3, so they are positive and differ enough to show if
    // they are dropped.
    c.weights[i] = rational ? 1.0 + 0.3 * std::sin(i) : 1.0;
  }
  // Because the ends are clamped, making the last point equal to the first is enough to close the
  // curve, even though the two end weights differ in the rational case.
  if (closed) c.controlPts[6] = c.controlPts[0];
}

// Fills an n by n surface record, cubic in U and quadratic in V. With closedU the rows run once
// round a circle whose radius grows with j, otherwise the points form a wavy sheet. n must be at
// least 4, the order in U.
void SurfaceRecord(kvs_geometry_object& g, int n, bool rational, bool closedU) {
  g.type = GT_BSPLINE_SURFACE;
  tBSplineSurface& s = g.data.bsplineSurface;
  s.bspType = rational ? BT_RATIONAL : BT_POLYNOMIAL;
  s.ordU = 4;
  s.ordV = 3;
  s.numOfControlPtsU = s.numOfControlPtsV = n;
  s.numOfKnotsU = n + 4;
  s.numOfKnotsV = n + 3;
  s.knotsU = static_cast<double*>(MemAllocF2(sizeof(double) * (n + 4), nullptr, 0));
  s.knotsV = static_cast<double*>(MemAllocF2(sizeof(double) * (n + 3), nullptr, 0));
  // Clamped uniform knots. For n = 6 this gives {0,0,0,0,1,2,3,3,3,3}.
  for (int i = 0; i < n + 4; ++i) s.knotsU[i] = std::min(std::max(i - 3, 0), n - 3);
  // The same scheme for order 3, scaled by two: for n = 6 {0,0,0,2,4,6,8,8,8}. The different range
  // in V makes a mix-up of the two directions visible.
  for (int i = 0; i < n + 3; ++i) s.knotsV[i] = 2.0 * std::min(std::max(i - 2, 0), n - 2);
  s.controlPts = static_cast<t3DPoint**>(MemAllocF2(sizeof(t3DPoint*) * n, nullptr, 0));
  s.weights = static_cast<double**>(MemAllocF2(sizeof(double*) * n, nullptr, 0));
  for (int i = 0; i < n; ++i) {
    s.controlPts[i] = static_cast<t3DPoint*>(MemAllocF2(sizeof(t3DPoint) * n, nullptr, 0));
    s.weights[i] = static_cast<double*>(MemAllocF2(sizeof(double) * n, nullptr, 0));
    for (int j = 0; j < n; ++j) {
      // Dividing by n - 1 puts the last row at a full turn, on top of the first row up to
      // rounding, which closes the surface in U.
      const double a = 2 * M_PI * i / (n - 1);
      s.controlPts[i][j] = closedU ? t3DPoint{std::cos(a) * (2 + j), std::sin(a) * (2 + j), 0.5 * j}
                                   : t3DPoint{1.0 * i, 1.0 * j, std::sin(i + 0.5 * j)};
      // The sine term vanishes in the first and last row, so both rows carry equal weights up to
      // rounding and the rational surface closes as well. Weights never fall below 0.8.
      s.weights[i][j] =
          rational ? 1.0 + 0.2 * std::cos(j) + 0.3 * std::sin(M_PI * i / (n - 1)) : 1.0;
    }
  }
}

// Each type has its own scope with fresh records, so nothing left in one record can hide a field
// that the next read fails to fill.
TEST_F(Wrapper, SimpleTypesRoundTrip) {
  const unsigned long point = Make(GT_POINT), line = Make(GT_LINE), seg = Make(GT_LINE_SEGMENT),
                      plane = Make(GT_PLANE), sphere = Make(GT_SPHERE);
  {
    Rec in, out;
    in.g.type = GT_POINT;
    in.g.data.point = t3DPoint{1, -2, 3.5};
    ASSERT_EQ(KGS_SetData(point, &in.g), 0);
    ASSERT_EQ(KGS_GetData(GT_POINT, point, &out.g), 0);
    EXPECT_EQ(out.g.data.point.y, -2);
    ASSERT_NE(out.g.name, nullptr);
  }
  {
    Rec in, out;
    in.g.type = GT_LINE;
    // For a line p2 is a direction, not a second point. (0,3,4) has length 5, so it reads back as
    // the unit vector (0, 0.6, 0.8).
    in.g.data.line = CLine{{1, 2, 3}, {0, 3, 4}};
    ASSERT_EQ(KGS_SetData(line, &in.g), 0);
    ASSERT_EQ(KGS_GetData(GT_LINE, line, &out.g), 0);
    EXPECT_DOUBLE_EQ(out.g.data.line.p2.y, 0.6);
    EXPECT_DOUBLE_EQ(out.g.data.line.p2.z, 0.8);
    EXPECT_EQ(out.g.data.line.p1.x, 1);
  }
  {
    Rec fresh, in, out;
    // Reading a new segment succeeds and gives zeros, unlike a new B-spline curve, which is
    // reported as not found.
    ASSERT_EQ(KGS_GetData(GT_LINE_SEGMENT, seg, &fresh.g), 0);  // not yet written
    EXPECT_EQ(fresh.g.data.line.p2.x, 0);
    in.g.type = GT_LINE_SEGMENT;
    in.g.data.line = CLine{{1, 1, 1}, {4, 5, 1}};
    ASSERT_EQ(KGS_SetData(seg, &in.g), 0);
    in.g.data.line.p2 = t3DPoint{7, 1, 1};  // the second write modifies the edge
    ASSERT_EQ(KGS_SetData(seg, &in.g), 0);
    ASSERT_EQ(KGS_GetData(GT_LINE_SEGMENT, seg, &out.g), 0);
    EXPECT_EQ(out.g.data.line.p1.x, 1);
    EXPECT_EQ(out.g.data.line.p2.x, 7);
    // With both ends equal the segment has no length, and the write is refused with 5.
    in.g.data.line.p2 = in.g.data.line.p1;
    EXPECT_EQ(KGS_SetData(seg, &in.g), 5);
  }
  {
    Rec in, out;
    in.g.type = GT_PLANE;
    in.g.data.planePV.point = t3DPoint{0, 0, 2};
    // The normal is given with length 5 and comes back as a unit vector.
    in.g.data.planePV.normal = t3DVector{0, 0, 5};
    ASSERT_EQ(KGS_SetData(plane, &in.g), 0);
    ASSERT_EQ(KGS_GetData(GT_PLANE, plane, &out.g), 0);
    const CPlanePV& p = out.g.data.planePV;
    EXPECT_EQ(p.normal.z, 1);
    EXPECT_EQ(p.point.z, 2);
    // The reader supplies an in-plane axis u that the record did not set. It must be perpendicular
    // to the normal and of unit length. Its z part can be left out of the length check because the
    // normal is along z.
    EXPECT_NEAR(p.u.x * p.normal.x + p.u.y * p.normal.y + p.u.z * p.normal.z, 0, 1e-15);
    EXPECT_NEAR(p.u.x * p.u.x + p.u.y * p.u.y, 1, 1e-15);
  }
  {
    Rec in, out;
    in.g.type = GT_SPHERE;
    in.g.data.sphere = tSphere{{1, 2, 3}, 4};
    ASSERT_EQ(KGS_SetData(sphere, &in.g), 0);
    ASSERT_EQ(KGS_GetData(GT_SPHERE, sphere, &out.g), 0);
    EXPECT_EQ(out.g.data.sphere.radius, 4);
    EXPECT_EQ(out.g.data.sphere.center.z, 3);
  }
}

TEST_F(Wrapper, ArcsReadBackWithUnitAxesAndTheirSpan) {
  const unsigned long arc = Make(GT_CIRCLE);
  Rec in;
  in.g.type = GT_CIRCLE;
  tCircle& c = in.g.data.circle;
  // Radius 2.5, angles from 0.4 to 2.0, then the centre and the two axes. Axis lengths do not
  // scale the arc: the major axis of length 3 leaves the radius at 2.5.
  c = tCircle{2.5, 0.4, 2.0, {1, 2, 3}, {0, 3, 0}, {0, 0.2, 2}};  // axes not orthogonal
  ASSERT_EQ(KGS_SetData(arc, &in.g), 0);
  Rec out;
  ASSERT_EQ(KGS_GetData(GT_CIRCLE, arc, &out.g), 0);
  const tCircle& r = out.g.data.circle;
  EXPECT_DOUBLE_EQ(r.radius, 2.5);
  EXPECT_NEAR(r.majorAxis.y, 1, 1e-15);
  // normal = major × minor = (6, 0, 0) → x; minor = normal × major = z.
  EXPECT_NEAR(r.minorAxis.z, 1, 1e-15);
  EXPECT_NEAR(r.startAngle, 0.4, 1e-12);
  // The span is compared as a difference, 2.0 - 0.4 = 1.6, so the end angle has to stay above the
  // start angle.
  EXPECT_NEAR(r.endAngle - r.startAngle, 1.6, 1e-12);
  EXPECT_EQ(r.center.z, 3);
  // Zero axes make no arc: the modeller's refusal is answered.
  c.majorAxis = t3DVector{0, 0, 0};
  EXPECT_EQ(KGS_SetData(arc, &in.g), 5);
  // After the refused write the object still reads as an arc.
  Rec again;
  ASSERT_EQ(KGS_GetData(GT_CIRCLE, arc, &again.g), 0);
  EXPECT_DOUBLE_EQ(again.g.data.circle.radius, 2.5);
}

// In set_LineExtended and get_LineExtended a flag of 1 means that end is open, 0 that it is
// bounded by the point that follows. Parameters count length along the unit direction from the
// root.
TEST_F(Wrapper, BoundedLines) {
  const unsigned long line = Make(GT_LINE);
  const t3DPoint root{0, 0, 1};
  const t3DVector dir{2, 0, 0};
  const t3DPoint a{3, 5, 1}, b{-1, 0, 1};
  long so, eo;
  double sp, ep;
  t3DPoint spt, ept;
  EXPECT_EQ(set_LineExtended(line, &root, &dir, 1, nullptr, 1, nullptr), 0);
  ASSERT_EQ(get_LineExtended(line, nullptr, nullptr, &so, &sp, &spt, &eo, &ep, &ept), 0);
  EXPECT_EQ(so, 1);
  EXPECT_EQ(eo, 1);
  // An end marked as bounded needs its point. A null one is refused with 3, at the end here and at
  // the start in the next call.
  EXPECT_EQ(set_LineExtended(line, &root, &dir, 1, nullptr, 0, nullptr), 3);
  EXPECT_EQ(set_LineExtended(line, &root, &dir, 0, nullptr, 0, &a), 3);
  // The bound need not lie on the line: (3,5,1) is projected to (3,0,1), which is why ept.y is 0.
  // The parameter is 3 and not 1.5, since the direction (2,0,0) is normalised first.
  EXPECT_EQ(set_LineExtended(line, &root, &dir, 1, nullptr, 0, &a), 0);
  get_LineExtended(line, nullptr, nullptr, &so, &sp, &spt, &eo, &ep, &ept);
  EXPECT_EQ(so, 1);
  EXPECT_EQ(eo, 0);
  EXPECT_EQ(ep, 3);
  EXPECT_EQ(ept.y, 0);
  // Ends the wrong way round: the line turns round.
  EXPECT_EQ(set_LineExtended(line, &root, &dir, 0, &a, 0, &b), 0);
  t3DVector d;
  get_LineExtended(line, nullptr, &d, &so, &sp, &spt, &eo, &ep, &ept);
  EXPECT_EQ(d.x, -1);
  EXPECT_EQ(sp, -3);
  EXPECT_EQ(ep, 1);
  EXPECT_EQ(spt.x, 3);
  EXPECT_EQ(ept.x, -1);
  // The plain writer drops the bounds.
  Rec in;
  in.g.type = GT_LINE;
  in.g.data.line = CLine{root, dir};
  ASSERT_EQ(KGS_SetData(line, &in.g), 0);
  get_LineExtended(line, nullptr, nullptr, &so, &sp, &spt, &eo, &ep, &ept);
  EXPECT_EQ(so + eo, 2);
}

// Polygons and B-spline curves each have their sign switch.  The phase
// must be the process's first, so this test runs alone in its process.
TEST_F(Wrapper, CoincidentPointsAlternateBySwitch) {
  const double t = SPAresabs;
  // Writes a polygon whose last two points coincide and expects the third to come back moved by
  // the given signed offset, checked in x and z.
  auto polygon = [&](double expect) {
    const unsigned long p = Make(GT_POLYLINE);
    Rec in, out;
    in.g.type = GT_POLYLINE;
    t3DPoint pts[3] = {{0, 0, 0}, {1, 1, 1}, {1, 1, 1}};
    in.g.data.polyline = tPolyline{3, pts};
    ASSERT_EQ(KGS_SetData(p, &in.g), 0);
    // pts lives on the stack, so it is detached before the destructor of in would release it.
    in.g.data.polyline.points = nullptr;
    ASSERT_EQ(KGS_GetData(GT_POLYLINE, p, &out.g), 0);
    ASSERT_EQ(out.g.data.polyline.numOfPoints, 3);
    EXPECT_DOUBLE_EQ(out.g.data.polyline.points[2].x, 1 + expect);
    EXPECT_DOUBLE_EQ(out.g.data.polyline.points[2].z, 1 + expect);
  };
  auto curve = [&](double expect) {
    const unsigned long c = Make(GT_BSPLINE_CURVE);
    Rec in, out;
    CurveRecord(in.g, false, false);
    // Makes two neighbouring control points equal. The offset is expected on the second of them.
    in.g.data.bsplineCurve.controlPts[4] = in.g.data.bsplineCurve.controlPts[3];
    ASSERT_EQ(KGS_SetData(c, &in.g), 0);
    ASSERT_EQ(KGS_GetData(GT_BSPLINE_CURVE, c, &out.g), 0);
    EXPECT_DOUBLE_EQ(out.g.data.bsplineCurve.controlPts[4].y,
                     in.g.data.bsplineCurve.controlPts[3].y + expect);
  };
  // The order of these calls is the test. The polygon sign goes +, -, + although a curve is
  // written in between, and the curve sign goes +, -, + on its own. With one shared switch the
  // first curve would match but the polygon after it would get the wrong sign.
  polygon(+t);
  polygon(-t);
  curve(+t);
  polygon(+t);
  curve(-t);
  curve(+t);
}

TEST_F(Wrapper, PolygonsOfFewPoints) {
  const unsigned long p = Make(GT_POLYLINE);
  Rec out0;
  ASSERT_EQ(KGS_GetData(GT_POLYLINE, p, &out0.g), 0);
  // A polygon that was never written reads as a single point, not as an empty list or an error.
  EXPECT_EQ(out0.g.data.polyline.numOfPoints, 1);
  t3DPoint pts[3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 0}};
  ASSERT_EQ(set_Polygon(p, 1, pts), 0);
  Rec out1;
  ASSERT_EQ(KGS_GetData(GT_POLYLINE, p, &out1.g), 0);
  ASSERT_EQ(out1.g.data.polyline.numOfPoints, 1);
  // Writing one point is accepted, but its coordinates are not kept: pts[0].x is 1, yet the point
  // reads back with 0.
  EXPECT_EQ(out1.g.data.polyline.points[0].x, 0);
  ASSERT_EQ(set_Polygon(p, 3, pts), 0);
  Rec out3;
  ASSERT_EQ(KGS_GetData(GT_POLYLINE, p, &out3.g), 0);
  ASSERT_EQ(out3.g.data.polyline.numOfPoints, 3);
  EXPECT_EQ(out3.g.data.polyline.points[2].y, 8);
  // A negative count and a missing list for a positive count are both refused with 5.
  EXPECT_EQ(set_Polygon(p, -1, pts), 5);
  EXPECT_EQ(set_Polygon(p, 2, nullptr), 5);
}

TEST_F(Wrapper, WiresOfSegments) {
  GEOMETRY_MANAGER* gm = GEOMETRY_MANAGER::MainStore();
  const unsigned long w = gm->CreateObject(KORVEL_WIRE, "W", 0)->Identifier();
  // Segment i runs from (x1,y1,z1) to (x2,y2,z2). The first ends at (1,1,0) and the second starts
  // at (1,0,0), so a wire may hold segments that do not join.
  const double x1[3] = {0, 1, 2}, y1[3] = {0, 0, 0}, z1[3] = {0, 0, 5};
  const double x2[3] = {1, 2, 3}, y2[3] = {1, 1, 1}, z2[3] = {0, 0, 5};
  ASSERT_EQ(set_Mdi(w, 2, x1, y1, z1, x2, y2, z2), 0);
  ASSERT_EQ(set_Mdi(w, 3, x1, y1, z1, x2, y2, z2), 0);  // replaces the chain
  int n = 0;
  // The rows are x1, y1, z1, x2, y2, z2 in that order. get_Mdi is not told their length, so a row
  // must have room for the stored segments.
  double a[6][4];
  ASSERT_EQ(get_Mdi(w, &n, a[0], a[1], a[2], a[3], a[4], a[5]), 0);
  // Three, not five: the segments of the first write are gone.
  ASSERT_EQ(n, 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(a[0][i], x1[i]);
    EXPECT_EQ(a[3][i], x2[i]);
    EXPECT_EQ(a[2][i], z1[i]);
  }
  EXPECT_EQ(set_Mdi(w, -1, x1, y1, z1, x2, y2, z2), 5);
  EXPECT_EQ(set_Mdi(w, 1, nullptr, y1, z1, x2, y2, z2), 5);
}

TEST_F(Wrapper, BSplineCurvesRoundTripByEvaluation) {
  for (int k = 0; k < 4; ++k) {
    // The two bits of k give the four combinations, for example k = 3 for rational and closed.
    const bool rational = k & 1, closed = k & 2;
    const unsigned long c = Make(GT_BSPLINE_CURVE);
    Rec in, out;
    CurveRecord(in.g, rational, closed);
    ASSERT_EQ(KGS_SetData(c, &in.g), 0);
    ASSERT_EQ(KGS_GetData(GT_BSPLINE_CURVE, c, &out.g), 0);
    const tBSplineCurve& r = out.g.data.bsplineCurve;
    EXPECT_EQ(r.bspType, rational ? BT_RATIONAL : BT_POLYNOMIAL);
    EXPECT_EQ(r.numOfControlPts, 7);
    // The parameter range leaves out the outer order - 1 knots on both sides. With order 4 and 11
    // knots it runs from knots[3] to knots[7], here 0 to 1.
    EXPECT_EQ(r.tmin, r.knots[r.order - 1]);
    EXPECT_EQ(r.tmax, r.knots[r.numOfKnots - r.order]);
    if (!rational) {
      // A polynomial curve still comes back with a weights array filled with ones.
      for (int i = 0; i < 7; ++i) EXPECT_EQ(r.weights[i], 1.0);
    }
    // Comparing evaluated points checks shape and parametrisation together without demanding an
    // identical knot vector.
    const Handle(Geom_BSplineCurve) a = Oracle(in.g.data.bsplineCurve), b = Oracle(r);
    for (int i = 0; i <= 100; ++i) {
      const double t = r.tmin + (r.tmax - r.tmin) * i / 100.0;
      EXPECT_LE(a->Value(t).Distance(b->Value(t)), 1e-12) << k << " " << t;
    }
  }
}

TEST_F(Wrapper, BSplineSurfacesRoundTripByEvaluation) {
  for (int k = 0; k < 4; ++k) {
    const bool rational = k & 1, closed = k & 2;
    const unsigned long s = Make(GT_BSPLINE_SURFACE);
    Rec in, out;
    SurfaceRecord(in.g, 6, rational, closed);
    ASSERT_EQ(KGS_SetData(s, &in.g), 0);
    ASSERT_EQ(KGS_GetData(GT_BSPLINE_SURFACE, s, &out.g), 0);
    const tBSplineSurface& r = out.g.data.bsplineSurface;
    EXPECT_EQ(r.bspType, rational ? BT_RATIONAL : BT_POLYNOMIAL);
    EXPECT_EQ(r.numOfControlPtsU, 6);
    EXPECT_EQ(r.umax, r.knotsU[r.numOfKnotsU - r.ordU]);
    EXPECT_EQ(r.vmin, r.knotsV[r.ordV - 1]);
    const Handle(Geom_BSplineSurface) a = Oracle(in.g.data.bsplineSurface), b = Oracle(r);
    // Closure in U has to survive the round trip, and an open surface must not come back closed.
    EXPECT_EQ(b->IsUClosed(), closed);
    for (int i = 0; i <= 9; ++i)
      for (int j = 0; j <= 9; ++j) {
        const double u = r.umin + (r.umax - r.umin) * i / 9.0;
        const double v = r.vmin + (r.vmax - r.vmin) * j / 9.0;
        EXPECT_LE(a->Value(u, v).Distance(b->Value(u, v)), 1e-12);
      }
  }
}

TEST_F(Wrapper, CurveOnSurfaceAndFaceRoundTrip) {
  GEOMETRY_MANAGER* gm = GEOMETRY_MANAGER::MainStore();
  ID* s = gm->CreateObject(KORVEL_BSPLINE_SURFACE, "S", 0);
  dynamic_cast<SPLINE*>(s->Entity())->set_def(bs3_surface_of(korvel_test::WavySurface(0)));
  const unsigned long sid = s->Identifier();
  // Four curves on the surface written through the interface: a square
  // running clockwise in parameter space, so the face must turn round.
  const double corner[5][2] = {{0.2, 0.2}, {0.2, 0.8}, {0.8, 0.8}, {0.8, 0.2}, {0.2, 0.2}};
  unsigned long cons[4];
  for (int i = 0; i < 4; ++i) {
    cons[i] = gm->CreateObject(KORVEL_CONS, "c" + std::to_string(i), 0)->Identifier();
    auto* c = dynamic_cast<COEDGE*>(gm->Id(cons[i])->Entity());
    // The owner ties the curve to its surface. Without one, reading fails as the end of this test
    // shows.
    c->set_owner(s->Entity());
    // Order 2 with these knots makes a straight line from the first to the second point while the
    // parameter goes from 0 to 1.
    double knots[4] = {0, 0, 1, 1};
    tParamPoint pts[2] = {{corner[i][0], corner[i][1]}, {corner[i + 1][0], corner[i + 1][1]}};
    tCurveOnSurface in{};
    in.numKnots = 4;
    in.knots = knots;
    in.numCtrlPoints = 2;
    in.ctrlPoints = pts;
    in.order = 2;
    in.actualSurface.objGlobalID = static_cast<int>(sid);
    ASSERT_EQ(set_CurveOnSurface(cons[i], &in), 0);
  }
  Rec c0;
  ASSERT_EQ(KGS_GetData(GT_CONS, cons[1], &c0.g), 0);
  const tCurveOnSurface& r = c0.g.data.cons;
  EXPECT_EQ(r.actualSurface.typeOfObj, GT_BSPLINE_SURFACE);
  EXPECT_EQ(r.actualSurface.objGlobalID, static_cast<int>(sid));
  // Identifier 0 stands for no secondary curve.
  EXPECT_EQ(r.sekCurveId.objGlobalID, 0);
  EXPECT_EQ(r.sekCurveLower, 0.0);
  EXPECT_EQ(r.sekCurveUpper, 1.0);
  ASSERT_EQ(r.numCtrlPoints, 2);
  EXPECT_EQ(r.ctrlPoints[1].u, 0.8);
  EXPECT_EQ(r.ctrlPoints[1].v, 0.8);
  // Here a non-rational curve has null weights, so callers must test the pointer, unlike with the
  // B-spline curve record.
  EXPECT_EQ(r.weights, nullptr);

  // One face with two boundaries: the square and, again, the square (the
  // same curves would be shared; the second boundary uses two fresh ones).
  const unsigned long face = Make(GT_FACE);
  tCurveOnSurfacePart parts[4];
  for (int i = 0; i < 4; ++i)
    parts[i] = tCurveOnSurfacePart{
        {GT_CONS, static_cast<int>(cons[i]), static_cast<int>(cons[i]), nullptr}, 0.0, 1.0};
  parts[2].curveOnSurfaceUpper = 1.0;
  tFaceBoundary b{4, parts};
  ASSERT_EQ(set_Face(face, sid, 1, &b), 0);
  EXPECT_TRUE(dynamic_cast<FACE*>(gm->Id(face)->Entity())->sense());  // turned round
  Rec f;
  ASSERT_EQ(KGS_GetData(GT_FACE, face, &f.g), 0);
  ASSERT_EQ(f.g.data.face.numOfBoundaries, 1);
  EXPECT_EQ(f.g.data.face.actualSurface.objGlobalID, static_cast<int>(sid));
  const tFaceBoundary& rb = f.g.data.face.boundaries[0];
  ASSERT_EQ(rb.numOfCurveOnSurface, 4);
  for (int i = 0; i < 4; ++i) {
    // Turning the face round does not reorder the parts: the record returns the curves in the
    // sequence and with the bounds in which they were written.
    EXPECT_EQ(rb.curveOnSurfaceParts[i].curveOnSurfaceId.objGlobalID, static_cast<int>(cons[i]));
    EXPECT_EQ(rb.curveOnSurfaceParts[i].curveOnSurfaceLower, 0.0);
    EXPECT_EQ(rb.curveOnSurfaceParts[i].curveOnSurfaceUpper, 1.0);
  }
  EXPECT_EQ(api_check_face_loops(dynamic_cast<FACE*>(gm->Id(face)->Entity())).error_number(), 0);
  // Unknown curves or surfaces are refused before anything changes.
  EXPECT_EQ(set_Face(face, 999999, 1, &b), 1);
  parts[3].curveOnSurfaceId.objGlobalID = 999999;
  EXPECT_EQ(set_Face(face, sid, 1, &b), 1);
  EXPECT_EQ(set_Face(face, sid, -1, &b), 5);
  // After the three refused writes the face still has its four curves.
  Rec again;
  ASSERT_EQ(KGS_GetData(GT_FACE, face, &again.g), 0);
  EXPECT_EQ(again.g.data.face.boundaries[0].numOfCurveOnSurface, 4);

  // A coedge without owner reads as no object; the secondary curve follows
  // the parameter-space curve.
  long order, nk;
  bool rational;
  double *knots, *weights, start, end;
  double(*pts)[3];
  // Returns the curve in space. The caller owns the knots, points and weights and releases them
  // with MemFreeF2.
  ASSERT_EQ(GetSecondaryRepresentation(cons[0], &order, &rational, &nk, &knots, &pts, &weights,
                                       &start, &end),
            0);
  EXPECT_EQ(start, 0.0);
  EXPECT_EQ(end, 1.0);
  // The first curve starts at parameters (0.2, 0.2), so its first pole must be the surface point
  // there.
  const SPAposition p0 = korvel_test::SurfacePoint(korvel_test::WavySurface(0), 0.2, 0.2);
  EXPECT_NEAR(pts[0][0], p0.x(), 1e-9);
  EXPECT_NEAR(pts[0][2], p0.z(), 1e-9);
  MemFreeF2(&knots, nullptr, 0);
  MemFreeF2(&weights, nullptr, 0);
  MemFreeF2(&pts, nullptr, 0);
  const unsigned long lone = Make(GT_CONS);
  Rec none;
  EXPECT_EQ(KGS_GetData(GT_CONS, lone, &none.g), KVSERR_ELEMENT_NOT_FOUND);
}

// Four straight curves on the surface around the square [lo, hi]², counter-
// clockwise in parameter space or not; their identifiers.
std::vector<unsigned long> Square(GEOMETRY_MANAGER* gm, ID* surface, double lo, double hi,
                                  bool ccw) {
  const double ring[5][2] = {{lo, lo}, {hi, lo}, {hi, hi}, {lo, hi}, {lo, lo}};
  std::vector<unsigned long> ids;
  for (int i = 0; i < 4; ++i) {
    // Both directions start at (lo, lo). Clockwise walks the ring backwards: i = 0 takes corners 4
    // to 3, and i = 3 takes corners 1 to 0.
    const int a = ccw ? i : 4 - i, b = ccw ? i + 1 : 3 - i;
    ID* c = gm->CreateObject(KORVEL_CONS, "", 0);
    dynamic_cast<COEDGE*>(c->Entity())->set_owner(surface->Entity());
    double knots[4] = {0, 0, 1, 1};
    tParamPoint pts[2] = {{ring[a][0], ring[a][1]}, {ring[b][0], ring[b][1]}};
    tCurveOnSurface in{};
    in.numKnots = 4;
    in.knots = knots;
    in.numCtrlPoints = 2;
    in.ctrlPoints = pts;
    in.order = 2;
    in.actualSurface.objGlobalID = static_cast<int>(surface->Identifier());
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns a vector.
    EXPECT_EQ(set_CurveOnSurface(c->Identifier(), &in), 0);
    ids.push_back(c->Identifier());
  }
  return ids;
}

TEST_F(Wrapper, FacesWithTwoBoundariesAndTheirOrientation) {
  GEOMETRY_MANAGER* gm = GEOMETRY_MANAGER::MainStore();
  ID* s = gm->CreateObject(KORVEL_BSPLINE_SURFACE, "S", 0);
  dynamic_cast<SPLINE*>(s->Entity())->set_def(bs3_surface_of(korvel_test::WavySurface(0)));
  setenv("KORVEL_CONS_LAYER", "12345", 1);  // three characters count
  unsetenv("KORVEL_SS_LAYER");
  // Outer counter-clockwise, hole clockwise: kept as written.  Both the
  // other way: the face turns round.
  for (const bool right : {true, false}) {
    const std::vector<unsigned long> outer = Square(gm, s, 0.1, 0.9, right),
                                     inner = Square(gm, s, 0.4, 0.6, !right);
    std::vector<tCurveOnSurfacePart> po, pi;
    for (unsigned long id : outer)
      po.push_back({{GT_CONS, static_cast<int>(id), static_cast<int>(id), nullptr}, 0.0, 1.0});
    for (unsigned long id : inner)
      pi.push_back({{GT_CONS, static_cast<int>(id), static_cast<int>(id), nullptr}, 0.25, 1.0});
    tFaceBoundary b[2] = {{4, po.data()}, {4, pi.data()}};
    const unsigned long face = Make(GT_FACE);
    ASSERT_EQ(set_Face(face, s->Identifier(), 2, b), 0);
    auto* f = dynamic_cast<FACE*>(gm->Id(face)->Entity());
    // The sense is set just when the outer boundary runs clockwise and the hole counter-clockwise.
    EXPECT_EQ(f->sense(), !right);
    EXPECT_TRUE(f->double_sided());
    EXPECT_EQ(api_check_face_loops(f).error_number(), 0);
    // The layer 12345 is cut to 123 for the curves. With no surface layer in the environment, the
    // surface reads -99.
    EXPECT_EQ(gm->GetLayer(outer[0]), 123);
    EXPECT_EQ(gm->GetLayer(s->Identifier()), -99);
    Rec r;
    ASSERT_EQ(KGS_GetData(GT_FACE, face, &r.g), 0);
    ASSERT_EQ(r.g.data.face.numOfBoundaries, 2);
    for (int k = 0; k < 2; ++k) {
      const tFaceBoundary& rb = r.g.data.face.boundaries[k];
      ASSERT_EQ(rb.numOfCurveOnSurface, 4);
      for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(rb.curveOnSurfaceParts[i].curveOnSurfaceId.objGlobalID,
                  static_cast<int>(k == 0 ? outer[i] : inner[i]));
        EXPECT_EQ(rb.curveOnSurfaceParts[i].curveOnSurfaceLower, k == 0 ? 0.0 : 0.25);
      }
    }
  }
  // The environment belongs to the process, so the layer would otherwise carry over to tests that
  // run later.
  unsetenv("KORVEL_CONS_LAYER");
}

TEST_F(Wrapper, NewSurfaceCarriesItsFacesAndCurves) {
  GEOMETRY_MANAGER* gm = GEOMETRY_MANAGER::MainStore();
  ID* s = gm->CreateObject(KORVEL_BSPLINE_SURFACE, "S", 0);
  dynamic_cast<SPLINE*>(s->Entity())->set_def(bs3_surface_of(korvel_test::WavySurface(0)));
  ID* face;
  ID* bound[4];
  ID* free[2];
  ASSERT_TRUE(korvel_test::FaceWithCurves(gm, s, face, bound, free));
  Rec in;
  SurfaceRecord(in.g, 6, false, false);
  ASSERT_EQ(KGS_SetData(s->Identifier(), &in.g), 0);
  ENTITY* fresh = s->Entity();
  // Writing the surface gives its object a new entity. The face has to point to that one, and the
  // curves that belong to no face have to lead back to the same surface object.
  EXPECT_EQ(dynamic_cast<FACE*>(face->Entity())->geometry(), fresh);
  EXPECT_EQ(gm->GetUnderlyingSurfaceOfConsOrFace(free[1]->Identifier()), s);
  // A curve that cannot follow: 5, and the surface is replaced all the same.
  ID* c = gm->CreateObject(KORVEL_CONS, "dot", 0);
  auto* co = dynamic_cast<COEDGE*>(c->Entity());
  // The parameter line starts and ends at (0.5, 0.5), so it has no length.
  co->set_geometry(new PCURVE(bs2_curve_of(korvel_test::Line2d(0.5, 0.5, 0.5, 0.5)),
                              bs3_surface_copy(dynamic_cast<SPLINE*>(fresh)->def())));
  co->set_owner(fresh);
  EXPECT_EQ(KGS_SetData(s->Identifier(), &in.g), 5);
  // The old pointer serves just as an address to compare with. It must not be dereferenced after
  // the write.
  EXPECT_NE(s->Entity(), fresh);
}

TEST_F(Wrapper, TriangleMeshesRoundTripAndRefuseForeignPointers) {
  const unsigned long m = Make(GT_TRIANGLE_LIST);
  t3DPoint pts[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 1}};
  t3DVector nrm[2] = {{0, 0, 1}, {0, 1, 0}};
  // Three pairs stored flat. The record counts pairs, so it says 3 for these six doubles.
  double tex[6] = {0, 0, 1, 0, 0, 1};
  t3DTriangle tri[2] = {};
  for (int k = 0; k < 3; ++k) {
    tri[0].vertices[k] = &pts[k];
    // Normals are shared: corners 0 and 2 use the first, corner 1 the second.
    tri[0].normals[k] = &nrm[k % 2];
    tri[0].texCoords[k] = &tex[2 * k];
    // The second triangle gets vertices 1 to 3 and keeps null normals and texture coordinates,
    // which is allowed even though the mesh has both lists.
    tri[1].vertices[k] = &pts[k + 1];
  }
  char file[] = "wood.png";
  tTriangleListData in{2, tri, 4, pts, 2, nrm, 3, tex, file};
  ASSERT_EQ(set_TriangleMesh(m, &in), 0);
  Rec out;
  ASSERT_EQ(KGS_GetData(GT_TRIANGLE_LIST, m, &out.g), 0);
  const tTriangleListData& r = out.g.data.triangleList;
  ASSERT_EQ(r.numOfTriangles, 2);
  EXPECT_EQ(r.numOfNormals, 2);
  EXPECT_EQ(std::string(r.textureFile), "wood.png");
  // Triangles refer to their data by pointers into the lists of the same record. The test
  // therefore checks offsets: pair 2 of the texture coordinates lies 4 doubles in.
  EXPECT_EQ(r.listOfTriangles[0].vertices[2] - r.listOfPoints, 2);
  EXPECT_EQ(r.listOfTriangles[0].normals[1] - r.listOfNormals, 1);
  EXPECT_EQ(r.listOfTriangles[0].texCoords[2] - r.listOfTexCoords, 4);
  EXPECT_EQ(r.listOfTriangles[1].vertices[2]->z, 1);
  EXPECT_EQ(r.listOfTriangles[1].normals[0], nullptr);
  EXPECT_EQ(r.listOfTriangles[1].texCoords[0], nullptr);

  // A triangle pointing past the record's list is refused, the mesh kept.
  t3DPoint stray{9, 9, 9};
  tri[1].vertices[1] = &stray;
  EXPECT_EQ(set_TriangleMesh(m, &in), 5);
  // The vertex is repaired and the normals are valid, so the negative count is the one reason left
  // for the next refusal.
  tri[1].vertices[1] = &pts[2];
  tri[1].normals[0] = tri[1].normals[1] = tri[1].normals[2] = &nrm[0];
  in.numOfNormals = -1;
  EXPECT_EQ(set_TriangleMesh(m, &in), 5);
  in.numOfNormals = 2;
  // Texture pointers must fall on a pair, that is on an even offset. Offset 1 lies inside the list
  // and is still refused.
  tri[0].texCoords[1] = &tex[1];  // between two pairs
  EXPECT_EQ(set_TriangleMesh(m, &in), 5);
  Rec kept;
  ASSERT_EQ(KGS_GetData(GT_TRIANGLE_LIST, m, &kept.g), 0);
  // The refused records gave the second triangle a normal. Reading null shows that none of them
  // reached the stored mesh.
  EXPECT_EQ(kept.g.data.triangleList.listOfTriangles[1].normals[0], nullptr);

  // Without normals and texture coordinates.
  tTriangleListData bare{1, tri + 1, 4, pts, 0, nullptr, 0, nullptr, nullptr};
  // With an empty list of normals the triangle must not point to any, so the pointers set above
  // are cleared first.
  tri[1].normals[0] = tri[1].normals[1] = tri[1].normals[2] = nullptr;
  ASSERT_EQ(set_TriangleMesh(m, &bare), 0);
  Rec plain;
  ASSERT_EQ(KGS_GetData(GT_TRIANGLE_LIST, m, &plain.g), 0);
  EXPECT_EQ(plain.g.data.triangleList.listOfNormals, nullptr);
  EXPECT_EQ(plain.g.data.triangleList.textureFile, nullptr);
}

TEST_F(Wrapper, GetDataTranslatesTheReadersCodes) {
  GEOMETRY_MANAGER* gm = GEOMETRY_MANAGER::MainStore();
  const unsigned long point = Make(GT_POINT), curve = Make(GT_BSPLINE_CURVE),
                      group = Make(GT_GROUP);
  const unsigned long plane7 = gm->CreateObject(KORVEL_PLANE_NO_ENTITY, "p7", 0)->Identifier();
  const struct {
    long type;
    unsigned long id;
    long code;
  } cases[] = {
      {GT_GROUP, group, KVSERR_NOT_YET_IMPLEMENTED},
      {GT_POLYNOMIAL_CURVE, point, KVSERR_NOT_YET_IMPLEMENTED},
      {12345, point, KVSERR_NOT_YET_IMPLEMENTED},
      {GT_LINE, point, KVSERR_UNKNOWN_GEOM_TYPE},
      {GT_PLANE, plane7, KVSERR_UNKNOWN_GEOM_TYPE},
      {GT_POINT, 999999, KVSERR_ELEMENT_NOT_FOUND},
      {GT_BSPLINE_CURVE, curve, KVSERR_ELEMENT_NOT_FOUND},  // no geometry yet
  };
  // A type without a reader gives the not-implemented code whatever the object is. A readable type
  // on an object of another kind gives the unknown-type code, and a missing object or missing
  // geometry gives not found. On failure the name stays null, while the type asked for is still
  // recorded.
  for (const auto& c : cases) {
    Rec r;
    EXPECT_EQ(KGS_GetData(c.type, c.id, &r.g), c.code) << c.type;
    EXPECT_EQ(r.g.name, nullptr);
    EXPECT_EQ(r.g.type, c.type);
  }
  Rec r;
  r.g.type = GT_POINT;
  // The writer has its own codes: 1 for an unknown identifier, 2 when the record's type does not
  // fit the object, 4 for a type that cannot be written.
  EXPECT_EQ(KGS_SetData(999999, &r.g), 1);
  EXPECT_EQ(KGS_SetData(curve, &r.g), 2);
  r.g.type = GT_GROUP;
  EXPECT_EQ(KGS_SetData(group, &r.g), 4);
  // A face on a surface the store does not know.
  const unsigned long face = Make(GT_FACE);
  // The face gets a surface entity made directly, which has no object in the store and so no
  // identifier to report. The read answers 5.
  dynamic_cast<FACE*>(gm->Id(face)->Entity())
      ->set_geometry(new SPLINE(bs3_surface_of(korvel_test::WavySurface(0))));
  Rec f;
  EXPECT_EQ(KGS_GetData(GT_FACE, face, &f.g), 5);
  EXPECT_EQ(f.g.name, nullptr);
  // Inconsistent B-spline records are refused before anything is built.
  Rec bad;
  CurveRecord(bad.g, true, false);
  // Order 4 with 4 knots leaves 4 - 4 = 0 control points.
  bad.g.data.bsplineCurve.numOfKnots = 4;  // no control points left
  EXPECT_EQ(KGS_SetData(curve, &bad.g), 5);
  // The knot count is restored so that the missing weights alone cause the next refusal. A
  // rational curve needs them.
  bad.g.data.bsplineCurve.numOfKnots = 11;
  double* w = bad.g.data.bsplineCurve.weights;
  bad.g.data.bsplineCurve.weights = nullptr;
  EXPECT_EQ(KGS_SetData(curve, &bad.g), 5);
  // Put back so that the record's destructor releases the array.
  bad.g.data.bsplineCurve.weights = w;
}

}  // namespace KORVEL_UNITY_ID
