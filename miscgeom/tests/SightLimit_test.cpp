// Sight curves: a circular window seen from the origin projects onto a
// plane as the circle of the cone; the temporary cone leaves the store;
// limits of other kinds are refused without touching the store.
#include "miscgeom/SightLimit.h"

#include <gtest/gtest.h>
#include <BSplCLib.hxx>
#include <GeomConvert.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Circle.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <gp_Circ.hxx>

#include <cmath>
#include <cstring>
#include <vector>

#include "base/memory.h"
#include "base/str.h"
#include "geom/geom_manager.h"
#include "geom/kgs.h"
#include "platform/modeller/occt_geometry.h"

namespace KORVEL_UNITY_ID {

gp_Pnt CurvePoint(const tBSplineCurve& c, double t) {
  TColgp_Array1OfPnt poles(1, c.numOfControlPts);
  TColStd_Array1OfReal weights(1, c.numOfControlPts);
  for (int i = 0; i < c.numOfControlPts; ++i) {
    poles(i + 1) = gp_Pnt(c.controlPts[i].x, c.controlPts[i].y, c.controlPts[i].z);
    weights(i + 1) = c.weights[i];
  }
  TColStd_Array1OfReal flat(1, c.numOfKnots);
  for (int i = 0; i < c.numOfKnots; ++i) flat(i + 1) = c.knots[i];
  const int n = BSplCLib::KnotsLength(flat);
  TColStd_Array1OfReal knots(1, n);
  TColStd_Array1OfInteger mults(1, n);
  BSplCLib::Knots(flat, knots, mults);
  return Geom_BSplineCurve(poles, weights, knots, mults, c.order - 1).Value(t);
}

class SightCurves : public ::testing::Test {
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
  unsigned long Adopt(ENTITY* e, KORVELTypes kind) {
    ID* r = gm_->CreateObject(e, kind, true);
    EXPECT_NE(r, nullptr);
    return r->Identifier();
  }
  // A new object of the type with the record's data.
  unsigned long Make(long type, kvs_geometry_object& rec) {
    long changed = 0;
    unsigned long local = 0, id = 0;
    char* name = nullptr;
    EXPECT_EQ(KGS_Create(type, 0, "", &changed, &local, &id, &name), 0);
    StrFreeF2(&name, __FILE__, __LINE__);
    rec.type = static_cast<int>(type);
    EXPECT_EQ(KGS_SetData(id, &rec), 0);
    return id;
  }
  long Surfaces() {
    long pair[2] = {0, 0};
    KGS_GetNumObjectsOfType(GT_BSPLINE_SURFACE, pair);
    return pair[1];
  }
  GEOMETRY_MANAGER* gm_ = nullptr;
};

// The eye at the origin, a rational circle of radius 10 at z = 100 around
// the z axis, the plane z = 200: the curves are the circle of radius 20 at
// z = 200, all of it.
TEST_F(SightCurves, WindowCircleOntoPlane) {
  Handle(Geom_BSplineCurve) circle = GeomConvert::CurveToBSplineCurve(
      new Geom_Circle(gp_Circ(gp_Ax2(gp_Pnt(0, 0, 100), gp_Dir(0, 0, 1)), 10.0)));
  ASSERT_TRUE(circle->IsRational());
  circle->SetNotPeriodic();
  const unsigned long limit = Adopt(new INTCURVE(bs3_curve_of(circle)), KORVEL_BSPLINE_CURVE);
  const unsigned long plane =
      Adopt(new PLANE(SPAposition(0, 0, 200), SPAunit_vector(0, 0, 1)), KORVEL_PLANE);
  const long before = Surfaces();
  int count = -1;
  kvs_geometry_object* curves = reinterpret_cast<kvs_geometry_object*>(1);
  ASSERT_EQ(CreateSightCurves(0, 0, 0, limit, plane, &count, &curves), 0);
  ASSERT_GE(count, 1);
  double length = 0;
  for (int i = 0; i < count; ++i) {
    ASSERT_EQ(curves[i].type, GT_BSPLINE_CURVE);
    const tBSplineCurve& c = curves[i].data.bsplineCurve;
    gp_Pnt last;
    for (int k = 0; k <= 400; ++k) {
      const gp_Pnt p = CurvePoint(c, c.tmin + (c.tmax - c.tmin) * k / 400);
      EXPECT_NEAR(p.Z(), 200.0, 0.01);
      EXPECT_NEAR(std::hypot(p.X(), p.Y()), 20.0, 0.01);
      if (k > 0) length += p.Distance(last);
      last = p;
    }
  }
  EXPECT_NEAR(length, 2 * M_PI * 20.0, 0.05);
  for (int i = 0; i < count; ++i) DestroyGeoObjCont(&curves[i]);
  MemFreeF2(&curves, __FILE__, __LINE__);
  // The temporary cone is gone.
  EXPECT_EQ(Surfaces(), before);
  EXPECT_EQ(gm_->Id(std::string("SIGHT_CONE_TMP")), nullptr);
  // A target without any point: 2, nothing left behind.
  ASSERT_EQ(CreateSightCurves(0, 0, 0, limit, 987654, &count, &curves), 2);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(curves, nullptr);
  EXPECT_EQ(Surfaces(), before);
}

// A polyline or a circle object as the limit: 1, and the store as it was.
TEST_F(SightCurves, OtherLimitsRefused) {
  const unsigned long plane =
      Adopt(new PLANE(SPAposition(0, 0, 200), SPAunit_vector(0, 0, 1)), KORVEL_PLANE);
  kvs_geometry_object poly;
  std::memset(&poly, 0, sizeof poly);
  t3DPoint pts[3] = {{0, 0, 100}, {10, 0, 100}, {0, 10, 100}};
  poly.data.polyline.numOfPoints = 3;
  poly.data.polyline.points = pts;
  const unsigned long polyline = Make(GT_POLYLINE, poly);
  kvs_geometry_object circ;
  std::memset(&circ, 0, sizeof circ);
  circ.data.circle = tCircle{10.0, 0.0, 2 * M_PI, {0, 0, 100}, {1, 0, 0}, {0, 1, 0}};
  const unsigned long circle = Make(GT_CIRCLE, circ);
  std::vector<unsigned long> before;
  for (unsigned long id = 1; id < 100; ++id)
    if (gm_->Id(id) != nullptr) before.push_back(id);
  for (unsigned long limit : {polyline, circle}) {
    int count = -1;
    kvs_geometry_object* curves = reinterpret_cast<kvs_geometry_object*>(1);
    EXPECT_EQ(CreateSightCurves(0, 0, 0, limit, plane, &count, &curves), 1);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(curves, nullptr);
  }
  std::vector<unsigned long> after;
  for (unsigned long id = 1; id < 100; ++id)
    if (gm_->Id(id) != nullptr) after.push_back(id);
  EXPECT_EQ(after, before);
}

}  // namespace KORVEL_UNITY_ID
