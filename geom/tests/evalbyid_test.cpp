// Store curves and surfaces evaluated by identifier, against Open CASCADE
// evaluating the same B-splines directly and against closed forms.
#include "geom/evalbyid.h"

#include <gtest/gtest.h>

#include <GeomLProp_SLProps.hxx>
#include <Geom_BSplineCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>

#include <cmath>
#include <limits>
#include <vector>

#include "base/str.h"
#include "geom/kgs.h"
#include "geom/tests/surface_fixture.h"

namespace KORVEL_UNITY_ID {

const double kInf = std::numeric_limits<double>::infinity();

// A B-spline curve's data: order, knots, points, weights (empty: polynomial).
struct CurveData {
  int order;
  std::vector<double> knots;
  std::vector<t3DPoint> points;
  std::vector<double> weights;
};

// The curve built by Open CASCADE from the same data (the oracle).
Handle(Geom_BSplineCurve) Oracle(const CurveData& d) {
  std::vector<double> k;
  std::vector<int> m;
  for (double x : d.knots) {
    if (!k.empty() && x == k.back())
      ++m.back();
    else {
      k.push_back(x);
      m.push_back(1);
    }
  }
  TColStd_Array1OfReal knots(1, static_cast<int>(k.size()));
  TColStd_Array1OfInteger mults(1, static_cast<int>(k.size()));
  for (size_t i = 0; i < k.size(); ++i) {
    knots.SetValue(static_cast<int>(i) + 1, k[i]);
    mults.SetValue(static_cast<int>(i) + 1, m[i]);
  }
  const int n = static_cast<int>(d.points.size());
  TColgp_Array1OfPnt poles(1, n);
  TColStd_Array1OfReal w(1, n);
  for (int i = 0; i < n; ++i) {
    poles.SetValue(i + 1, gp_Pnt(d.points[i].x, d.points[i].y, d.points[i].z));
    w.SetValue(i + 1, d.weights.empty() ? 1.0 : d.weights[i]);
  }
  return d.weights.empty() ? new Geom_BSplineCurve(poles, knots, mults, d.order - 1)
                           : new Geom_BSplineCurve(poles, w, knots, mults, d.order - 1);
}

// A quarter circle of radius 10 about the origin in the xy plane over
// [0, 2] (rational, exact).
CurveData QuarterCircle() {
  const double w = std::sqrt(0.5);
  return {3, {0, 0, 0, 2, 2, 2}, {{10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, {1, w, 1}};
}
// A cubic on the range [0.5, 3] with an inner knot.
CurveData Cubic() {
  return {4,
          {0.5, 0.5, 0.5, 0.5, 1.75, 3, 3, 3, 3},
          {{0, 0, 0}, {1, 3, 1}, {4, 2, -1}, {6, -1, 2}, {8, 0, 0}},
          {}};
}

class EvalById : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(KGS_Init(), 0); }
  void TearDown() override { EXPECT_EQ(KGS_End(), 0); }
  static unsigned long Make(long type) {
    long changed;
    unsigned long local, global;
    char* unique = nullptr;
    KGS_Create(type, 0, nullptr, &changed, &local, &global, &unique);
    StrFreeF2(&unique, nullptr, 0);
    return global;
  }
  static unsigned long Curve(const CurveData& d) {
    const unsigned long id = Make(GT_BSPLINE_CURVE);
    EXPECT_EQ(set_BSplineCurve(id, d.order, d.weights.empty() ? 0 : 1,
                               static_cast<int>(d.knots.size()), d.knots.data(), d.points.data(),
                               d.weights.empty() ? nullptr : d.weights.data()),
              0);
    return id;
  }
  // The wavy surface of the geometry fixture, as a store object.
  static unsigned long Surface(ID*& record) {
    record = GEOMETRY_MANAGER::MainStore()->CreateObject(KORVEL_BSPLINE_SURFACE, "S", 0);
    dynamic_cast<SPLINE*>(record->Entity())->set_def(bs3_surface_of(korvel_test::WavySurface(0)));
    return record->Identifier();
  }
};

TEST_F(EvalById, CurvePointsAgreeWithOpenCascadeAndTheRangeIsClosed) {
  for (const CurveData& d : {Cubic(), QuarterCircle()}) {
    const unsigned long id = Curve(d);
    const Handle(Geom_BSplineCurve) oracle = Oracle(d);
    const double lo = d.knots.front(), hi = d.knots.back();
    for (int i = 0; i <= 20; ++i) {
      const double t = lo + (hi - lo) * i / 20.0;
      t3DPoint p{};
      ASSERT_EQ(EvalBSplineCurveById(id, t, &p), 0);
      EXPECT_LE(oracle->Value(t).Distance(gp_Pnt(p.x, p.y, p.z)), 1e-9) << t;
    }
    // The ends evaluate the end points; a rounding step outside is refused
    // and the output left alone.
    t3DPoint p{};
    ASSERT_EQ(EvalBSplineCurveById(id, hi, &p), 0);
    EXPECT_NEAR(p.x, d.points.back().x, 1e-12);
    for (const double t : {std::nextafter(lo, -kInf), std::nextafter(hi, kInf)}) {
      t3DPoint q{7, 7, 7};
      EXPECT_EQ(EvalBSplineCurveById(id, t, &q), KVSERR_INVALID_PARAMETER);
      EXPECT_EQ(q.x, 7.0);
    }
  }
  // The circle's points lie on the circle (closed form).
  const unsigned long circle = Curve(QuarterCircle());
  t3DPoint p{};
  ASSERT_EQ(EvalBSplineCurveById(circle, 0.7, &p), 0);
  EXPECT_NEAR(std::hypot(p.x, p.y), 10.0, 1e-9);
}

TEST_F(EvalById, ArcLengthsAndTheirParameters) {
  const unsigned long circle = Curve(QuarterCircle());
  const double quarter = 10.0 * M_PI / 2;
  double length = -1;
  ASSERT_EQ(LengthBSplineCurveById(circle, 0, 2, &length), 0);
  EXPECT_NEAR(length, quarter, 1e-7);
  ASSERT_EQ(LengthBSplineCurveById(circle, 2, 0, &length), 0);
  EXPECT_NEAR(length, -quarter, 1e-7);
  ASSERT_EQ(LengthBSplineCurveById(circle, 1.3, 1.3, &length), 0);
  EXPECT_EQ(length, 0.0);
  length = 42;
  EXPECT_EQ(LengthBSplineCurveById(circle, 0, 2.0001, &length), KVSERR_INVALID_PARAMETER);
  EXPECT_EQ(LengthBSplineCurveById(circle, -0.1, 1, &length), KVSERR_INVALID_PARAMETER);
  EXPECT_EQ(length, 42.0);

  // From t0 along a signed length, checked by the angle it reaches.
  struct Case {
    double t0, length;
    int code;
    double t;  // expected parameter (NaN: check by the angle)
  } cases[] = {
      {0.8, 0.0, 0, 0.8},       // length 0 returns t0
      {0.0, quarter, 0, 2.0},   // exactly the whole curve ends at its end
      {2.0, -quarter, 0, 0.0},  // and back to its start
      {0.0, 5.0, 0, NAN},       // half a radian
      {2.0, -7.5, 0, NAN},      // backwards
      {0.0, quarter + 1e-3, KVSERR_INVALID_PARAMETER, 0},
      {1.0, -quarter, KVSERR_INVALID_PARAMETER, 0},
      {2.5, 1.0, KVSERR_INVALID_PARAMETER, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.t0 << " " << c.length);
    double t = -99;
    ASSERT_EQ(LengthParamBSplineCurveById(circle, c.t0, c.length, &t), c.code);
    if (c.code != 0) {
      EXPECT_EQ(t, -99.0);
      continue;
    }
    if (!std::isnan(c.t)) {
      EXPECT_NEAR(t, c.t, 1e-9);
      continue;
    }
    t3DPoint from{}, to{};
    ASSERT_EQ(EvalBSplineCurveById(circle, c.t0, &from), 0);
    ASSERT_EQ(EvalBSplineCurveById(circle, t, &to), 0);
    const double turned = std::atan2(to.y, to.x) - std::atan2(from.y, from.x);
    EXPECT_NEAR(turned * 10.0, c.length, 1e-7);
  }
}

TEST_F(EvalById, SurfacePointsNormalsAndParameterEstimates) {
  ID* record = nullptr;
  const unsigned long id = Surface(record);
  const Handle(Geom_BSplineSurface) oracle = korvel_test::WavySurface(0);
  for (double u : {0.0, 0.13, 0.5, 0.91, 1.0})
    for (double v : {0.0, 0.27, 0.64, 1.0}) {
      SCOPED_TRACE(::testing::Message() << u << " " << v);
      t3DPoint p{};
      ASSERT_EQ(EvalBSplineSurfaceById(id, u, v, &p), 0);
      EXPECT_LE(oracle->Value(u, v).Distance(gp_Pnt(p.x, p.y, p.z)), 1e-9);
      gp_Pnt q;
      gp_Vec du, dv;
      oracle->D1(u, v, q, du, dv);
      const gp_Dir expected(du.Crossed(dv));
      t3DVector n{};
      ASSERT_EQ(GetBSplineSurfaceNormalById(id, u, v, &n), 0);
      EXPECT_NEAR(n.x, expected.X(), 1e-9);
      EXPECT_NEAR(n.y, expected.Y(), 1e-9);
      EXPECT_NEAR(n.z, expected.Z(), 1e-9);
      // A point on the surface and one lifted off it along the normal both
      // estimate the parameters they came from.
      for (const double lift : {0.0, 0.25}) {
        double eu = -1, ev = -1;
        ASSERT_EQ(EstimateBSplineSurfaceParameterById(id, q.X() + lift * n.x, q.Y() + lift * n.y,
                                                      q.Z() + lift * n.z, &eu, &ev),
                  0);
        EXPECT_NEAR(eu, u, 1e-6);
        EXPECT_NEAR(ev, v, 1e-6);
      }
    }
  const double out = std::nextafter(1.0, 2.0);
  for (const auto& uv :
       {std::make_pair(out, 0.5), std::make_pair(0.5, out), std::make_pair(-1e-12, 0.5)}) {
    t3DPoint p{3, 3, 3};
    t3DVector n{3, 3, 3};
    EXPECT_EQ(EvalBSplineSurfaceById(id, uv.first, uv.second, &p), KVSERR_INVALID_PARAMETER);
    EXPECT_EQ(GetBSplineSurfaceNormalById(id, uv.first, uv.second, &n), KVSERR_INVALID_PARAMETER);
    EXPECT_EQ(p.x, 3.0);
    EXPECT_EQ(n.x, 3.0);
  }
}

TEST_F(EvalById, CurvesOnSurfacesWithAndWithoutOffset) {
  ID* record = nullptr;
  const unsigned long surface = Surface(record);
  GEOMETRY_MANAGER* gm = GEOMETRY_MANAGER::MainStore();
  ID* c = gm->CreateObject(KORVEL_CONS, "c", 0);
  dynamic_cast<COEDGE*>(c->Entity())->set_owner(record->Entity());
  double knots[4] = {0, 0, 1, 1};
  tParamPoint pts[2] = {{0.2, 0.3}, {0.8, 0.6}};
  tCurveOnSurface in{};
  in.numKnots = 4;
  in.knots = knots;
  in.numCtrlPoints = 2;
  in.ctrlPoints = pts;
  in.order = 2;
  in.actualSurface.objGlobalID = static_cast<long>(surface);
  ASSERT_EQ(set_CurveOnSurface(c->Identifier(), &in), 0);
  const Handle(Geom_BSplineSurface) oracle = korvel_test::WavySurface(0);
  auto* coedge = dynamic_cast<COEDGE*>(gm->GetEntity(c->Identifier()));
  ASSERT_NE(coedge, nullptr);
  ASSERT_NE(coedge->geometry(), nullptr);

  // Offsets shift the space point and leave the parameter-space answer
  // without them.
  for (const auto& off : {std::make_pair(0.0, 0.0), std::make_pair(0.1, -0.05)}) {
    SCOPED_TRACE(off.first);
    coedge->geometry()->set_offset(off.first, off.second);
    for (const double t : {0.0, 0.25, 1.0, 1.5}) {  // the range is not checked
      double u = -1, v = -1;
      ASSERT_EQ(EvalConS2DById(c->Identifier(), t, &u, &v), 0);
      EXPECT_NEAR(u, 0.2 + 0.6 * t, 1e-12);
      EXPECT_NEAR(v, 0.3 + 0.3 * t, 1e-12);
      if (t > 1.0) continue;  // beyond the surface
      t3DPoint p{};
      ASSERT_EQ(EvalConS3DById(c->Identifier(), t, &p), 0);
      const gp_Pnt expected = oracle->Value(u + off.first, v + off.second);
      EXPECT_LE(expected.Distance(gp_Pnt(p.x, p.y, p.z)), 1e-9);
    }
  }
  // What is no curve on surface gives 1, outputs untouched; the B-spline
  // functions refuse other kinds and unknown identifiers.
  const unsigned long point = Make(GT_POINT), lone = Make(GT_CONS);
  for (const unsigned long id : {surface, point, lone, 987654ul}) {
    double u = 5, v = 5;
    t3DPoint p{5, 5, 5};
    EXPECT_EQ(EvalConS2DById(id, 0.5, &u, &v), 1) << id;
    EXPECT_EQ(EvalConS3DById(id, 0.5, &p), 1) << id;
    EXPECT_EQ(u, 5.0);
    EXPECT_EQ(p.x, 5.0);
  }
  t3DPoint p{};
  double x = 0, y = 0;
  EXPECT_EQ(EvalBSplineCurveById(surface, 0.5, &p), KVSERR_UNKNOWN_GEOM_TYPE);
  EXPECT_EQ(EvalBSplineSurfaceById(c->Identifier(), 0.5, 0.5, &p), KVSERR_UNKNOWN_GEOM_TYPE);
  EXPECT_EQ(EstimateBSplineSurfaceParameterById(point, 0, 0, 0, &x, &y), KVSERR_UNKNOWN_GEOM_TYPE);
  EXPECT_EQ(LengthBSplineCurveById(987654, 0, 1, &x), KVSERR_ELEMENT_NOT_FOUND);
}

}  // namespace KORVEL_UNITY_ID
