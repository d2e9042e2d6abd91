// Helpers of the curve library's tests: Open CASCADE curves and surfaces
// built from our records (the independent evaluator), tracked polygons and
// records released at the end of a scope.
#ifndef KORVEL_GEOMKVS_TESTS_GEOMKVS_TEST_UTIL_H
#define KORVEL_GEOMKVS_TESTS_GEOMKVS_TEST_UTIL_H

#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <gp_Pnt.hxx>

#include <cmath>
#include <cstring>
#include <vector>

#include "base/baseutils.h"
#include "base/memory.h"
#include "testsupport/occt_bspline.h"

namespace geomkvs_test {

inline double Dist(const t3DPoint& a, const t3DPoint& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                   (a.z - b.z) * (a.z - b.z));
}
inline double Dist(const gp_Pnt& a, const t3DPoint& b) {
  return Dist(t3DPoint{a.X(), a.Y(), a.Z()}, b);
}
inline t3DPoint P(const gp_Pnt& p) { return {p.X(), p.Y(), p.Z()}; }

// The curve record as an OCCT curve (rational when bspType is 0).
inline Handle(Geom_BSplineCurve) OcctCurve(const tBSplineCurve& c) {
  const int n = c.numOfControlPts;
  TColgp_Array1OfPnt poles(1, n);
  TColStd_Array1OfReal w(1, n);
  for (int i = 0; i < n; ++i) {
    poles.SetValue(i + 1, gp_Pnt(c.controlPts[i].x, c.controlPts[i].y, c.controlPts[i].z));
    w.SetValue(i + 1, c.weights ? c.weights[i] : 1.0);
  }
  auto [k, m] = korvel_test::KnotsAndMults(std::vector<double>(c.knots, c.knots + c.numOfKnots));
  TColStd_Array1OfReal knots(1, static_cast<int>(k.size()));
  TColStd_Array1OfInteger mults(1, static_cast<int>(k.size()));
  for (std::size_t i = 0; i < k.size(); ++i) {
    knots.SetValue(static_cast<int>(i) + 1, k[i]);
    mults.SetValue(static_cast<int>(i) + 1, m[i]);
  }
  if (c.bspType == BT_RATIONAL) return new Geom_BSplineCurve(poles, w, knots, mults, c.order - 1);
  return new Geom_BSplineCurve(poles, knots, mults, c.order - 1);
}

// The surface record as an OCCT surface (rows along u).
inline Handle(Geom_BSplineSurface) OcctSurface(const tBSplineSurface& s) {
  std::vector<std::vector<Point3d>> net(s.numOfControlPtsU);
  std::vector<std::vector<double>> weights;
  for (int i = 0; i < s.numOfControlPtsU; ++i)
    for (int j = 0; j < s.numOfControlPtsV; ++j) {
      const t3DPoint& p = s.controlPts[i][j];
      net[i].emplace_back(p.x, p.y, p.z);
    }
  if (s.bspType == BT_RATIONAL)
    for (int i = 0; i < s.numOfControlPtsU; ++i)
      weights.emplace_back(s.weights[i], s.weights[i] + s.numOfControlPtsV);
  return korvel_test::MakeOcctSurface(
      net, weights, std::vector<double>(s.knotsU, s.knotsU + s.numOfKnotsU),
      std::vector<double>(s.knotsV, s.knotsV + s.numOfKnotsV), s.ordU, s.ordV);
}

// A geometry object released (DestroyGeoObjCont) when the scope ends.
struct Obj {
  kvs_geometry_object o{};
  explicit Obj(int type = 0) { o.type = type; }
  ~Obj() { DestroyGeoObjCont(&o); }
  Obj(const Obj&) = delete;
  Obj& operator=(const Obj&) = delete;
  kvs_geometry_object* operator->() { return &o; }
  kvs_geometry_object* get() { return &o; }
  tBSplineCurve& curve() { return o.data.bsplineCurve; }
  tBSplineSurface& surface() { return o.data.bsplineSurface; }
};

// A polygon with a tracked point array, freed at the end of the scope.
struct Polygon {
  t3DPolygon p{};
  explicit Polygon(const std::vector<t3DPoint>& pts) {
    p.numOfPoints = static_cast<int>(pts.size());
    if (!pts.empty()) {
      p.points =
          static_cast<t3DPoint*>(MemAllocF2(pts.size() * sizeof(t3DPoint), __FILE__, __LINE__));
      std::memcpy(p.points, pts.data(), pts.size() * sizeof(t3DPoint));
    }
  }
  ~Polygon() {
    if (p.points) MemFreeF2(&p.points, __FILE__, __LINE__);
  }
  Polygon(const Polygon&) = delete;
  Polygon& operator=(const Polygon&) = delete;
  std::vector<t3DPoint> points() const { return {p.points, p.points + p.numOfPoints}; }
};

}  // namespace geomkvs_test

#endif  // KORVEL_GEOMKVS_TESTS_GEOMKVS_TEST_UTIL_H
