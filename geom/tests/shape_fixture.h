// Test geometry for the silhouette, curve-on-surface, grid-surface and
// extreme-point tests: store objects made from Open CASCADE surfaces and
// curves through their records, and an evaluator of B-spline curve records
// of our own (de Boor), independent of the modeller.
#ifndef KORVEL_GEOM_TESTS_SHAPE_FIXTURE_H
#define KORVEL_GEOM_TESTS_SHAPE_FIXTURE_H

#include <GeomConvert.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_SphericalSurface.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <gp_Ax3.hxx>

#include <cmath>
#include <string>
#include <vector>

#include "base/baseutils.h"
#include "base/memory.h"
#include "base/str.h"
#include "geom/kgs.h"

namespace shape_test {

// Converts Open CASCADE B-splines into geometry records, files them in the store, and evaluates
// curve records without calling the modeller. SurfaceRecord and CurveRecord build the arrays
// through Array; StoreSurface and StoreCurve pass such a record to Store, then destroy it and
// return the id. Eval reads the same curve layout, with full knot vector and unweighted poles, and
// Samples and Length build on it. Sphere and Cylinder supply surfaces that can go straight into
// SurfaceRecord or StoreSurface.
template <class T>
T* Array(std::size_t n) {
  // No constructors run on this memory, so T has to be a plain type such as a double, a point or a
  // pointer.
  return static_cast<T*>(MemAlloc0F2(sizeof(T) * n, "shape_fixture", __LINE__));
}

// The record of a non-periodic copy of the surface.
inline void SurfaceRecord(const Handle(Geom_BSplineSurface) & g, kvs_geometry_object& rec) {
  // Works on a copy because removing periodicity changes the object, and the caller's surface must
  // stay as it was. It has to come before any pole or knot count is read, since those counts
  // change with it.
  Handle(Geom_BSplineSurface) s = Handle(Geom_BSplineSurface)::DownCast(g->Copy());
  if (s->IsUPeriodic()) s->SetUNotPeriodic();
  if (s->IsVPeriodic()) s->SetVNotPeriodic();
  // Overwrites rec without freeing arrays it already held, so pass a fresh or destroyed record.
  rec = kvs_geometry_object();
  rec.type = GT_BSPLINE_SURFACE;
  tBSplineSurface& b = rec.data.bsplineSurface;
  b.bspType = s->IsURational() || s->IsVRational() ? BT_RATIONAL : BT_POLYNOMIAL;
  b.ordU = s->UDegree() + 1;
  b.ordV = s->VDegree() + 1;
  // The sequence repeats each knot by its multiplicity, giving poles + order entries: 4 poles of
  // degree 3 need 4 + 4 = 8.
  TColStd_Array1OfReal ku(1, s->NbUPoles() + b.ordU), kv(1, s->NbVPoles() + b.ordV);
  s->UKnotSequence(ku);
  s->VKnotSequence(kv);
  b.numOfKnotsU = ku.Length();
  b.numOfKnotsV = kv.Length();
  b.knotsU = Array<double>(ku.Length());
  b.knotsV = Array<double>(kv.Length());
  for (int i = 0; i < ku.Length(); ++i) b.knotsU[i] = ku(i + 1);
  for (int i = 0; i < kv.Length(); ++i) b.knotsV[i] = kv(i + 1);
  b.numOfControlPtsU = s->NbUPoles();
  b.numOfControlPtsV = s->NbVPoles();
  // One row per u index, each holding the v poles. Open CASCADE counts from 1 and the record from
  // 0, hence the + 1 when reading.
  b.controlPts = Array<t3DPoint*>(b.numOfControlPtsU);
  b.weights = Array<double*>(b.numOfControlPtsU);
  for (int i = 0; i < b.numOfControlPtsU; ++i) {
    b.controlPts[i] = Array<t3DPoint>(b.numOfControlPtsV);
    b.weights[i] = Array<double>(b.numOfControlPtsV);
    for (int j = 0; j < b.numOfControlPtsV; ++j) {
      const gp_Pnt p = s->Pole(i + 1, j + 1);
      b.controlPts[i][j] = t3DPoint{p.X(), p.Y(), p.Z()};
      b.weights[i][j] = s->Weight(i + 1, j + 1);
    }
  }
  // The valid range runs from the order-th knot to the order-th from the end. With 8 knots and
  // order 4 these are ku(4) and ku(5), so 0,0,0,0,1,1,1,1 gives 0 to 1.
  b.umin = ku(b.ordU);
  b.umax = ku(ku.Length() - b.ordU + 1);
  b.vmin = kv(b.ordV);
  b.vmax = kv(kv.Length() - b.ordV + 1);
}

// The record of a non-periodic copy of the curve.
inline void CurveRecord(const Handle(Geom_BSplineCurve) & g, kvs_geometry_object& rec) {
  Handle(Geom_BSplineCurve) c = Handle(Geom_BSplineCurve)::DownCast(g->Copy());
  if (c->IsPeriodic()) c->SetNotPeriodic();
  rec = kvs_geometry_object();
  rec.type = GT_BSPLINE_CURVE;
  tBSplineCurve& b = rec.data.bsplineCurve;
  b.bspType = c->IsRational() ? BT_RATIONAL : BT_POLYNOMIAL;
  b.order = c->Degree() + 1;
  TColStd_Array1OfReal k(1, c->NbPoles() + b.order);
  c->KnotSequence(k);
  b.numOfKnots = k.Length();
  b.knots = Array<double>(k.Length());
  for (int i = 0; i < k.Length(); ++i) b.knots[i] = k(i + 1);
  b.numOfControlPts = c->NbPoles();
  b.controlPts = Array<t3DPoint>(c->NbPoles());
  // Weights are written for polynomial curves too, where each is 1.
  b.weights = Array<double>(c->NbPoles());
  for (int i = 0; i < c->NbPoles(); ++i) {
    const gp_Pnt p = c->Pole(i + 1);
    b.controlPts[i] = t3DPoint{p.X(), p.Y(), p.Z()};
    b.weights[i] = c->Weight(i + 1);
  }
  b.tmin = k(b.order);
  b.tmax = k(k.Length() - b.order + 1);
}

// A store object of the record's type with its data (0 on failure).
inline unsigned long Store(const kvs_geometry_object& rec, const char* name = nullptr,
                           long layer = 0) {
  long changed = 0;
  unsigned long local = 0, global = 0;
  char* unique = nullptr;
  if (KGS_Create(rec.type, layer, name, &changed, &local, &global, &unique) != 0) return 0;
  // Released before the data step, so the early return after a failed KGS_SetData doesn't leak the
  // name.
  StrFreeF2(&unique, "shape_fixture", __LINE__);
  if (KGS_SetData(global, &rec) != 0) return 0;
  return global;
}

inline unsigned long StoreSurface(const Handle(Geom_BSplineSurface) & s,
                                  const char* name = nullptr) {
  kvs_geometry_object rec;
  SurfaceRecord(s, rec);
  const unsigned long id = Store(rec, name);
  // Runs even when Store returned 0, because the arrays belong to this local record.
  DestroyGeoObjCont(&rec);
  return id;
}

inline unsigned long StoreCurve(const Handle(Geom_BSplineCurve) & c, const char* name = nullptr) {
  kvs_geometry_object rec;
  CurveRecord(c, rec);
  const unsigned long id = Store(rec, name);
  DestroyGeoObjCont(&rec);
  return id;
}

// The sphere about the origin as a B-spline surface.
inline Handle(Geom_BSplineSurface) Sphere(double r) {
  return GeomConvert::SurfaceToBSplineSurface(new Geom_SphericalSurface(gp_Ax3(), r));
}

// The cylinder about the z axis from z = 0 to z = h.
inline Handle(Geom_BSplineSurface) Cylinder(double r, double h) {
  Handle(Geom_CylindricalSurface) c = new Geom_CylindricalSurface(gp_Ax3(), r);
  // The plain cylinder is unbounded along its axis, so it is trimmed to a finite height before
  // conversion.
  return GeomConvert::SurfaceToBSplineSurface(
      new Geom_RectangularTrimmedSurface(c, 0.0, 2 * M_PI, 0.0, h));
}

struct P3 {
  double x, y, z;
};

// The point of a B-spline curve record at t (de Boor on homogeneous points).
inline P3 Eval(const tBSplineCurve& c, double t) {
  // Needs at least order control points, and t within tmin to tmax.
  const int p = c.order - 1;
  const double* U = c.knots;
  // Finds the span with U[k] <= t < U[k + 1]. The bound on k keeps t = tmax in the last span: with
  // 4 poles and knots 0,0,0,0,1,1,1,1, k stays 3 at t = 1 and the result is the last pole.
  int k = p;
  while (k + 1 < c.numOfControlPts && t >= U[k + 1]) ++k;
  std::vector<double> d(4 * (p + 1));
  for (int j = 0; j <= p; ++j) {
    const t3DPoint& q = c.controlPts[k - p + j];
    const double w = c.weights != nullptr ? c.weights[k - p + j] : 1.0;
    // Coordinates are multiplied by the weight so that blending stays linear; the division at the
    // end undoes it.
    d[4 * j] = q.x * w;
    d[4 * j + 1] = q.y * w;
    d[4 * j + 2] = q.z * w;
    d[4 * j + 3] = w;
  }
  for (int r = 1; r <= p; ++r)
    for (int j = p; j >= r; --j) {
      const double den = U[j + 1 + k - r] - U[j + k - p];
      // A zero-length knot interval would divide by zero, so it takes the left point unchanged.
      const double a = den > 0 ? (t - U[j + k - p]) / den : 0.0;
      for (int m = 0; m < 4; ++m) d[4 * j + m] = (1 - a) * d[4 * (j - 1) + m] + a * d[4 * j + m];
    }
  return P3{d[4 * p] / d[4 * p + 3], d[4 * p + 1] / d[4 * p + 3], d[4 * p + 2] / d[4 * p + 3]};
}

// n + 1 points of the record over its range.
inline std::vector<P3> Samples(const tBSplineCurve& c, int n) {
  std::vector<P3> out;
  // n must be at least 1. A range of 0 to 1 with n = 4 gives 0, 0.25, 0.5, 0.75 and 1, both ends
  // included.
  for (int i = 0; i <= n; ++i) out.push_back(Eval(c, c.tmin + (c.tmax - c.tmin) * i / n));
  return out;
}

// Sums 400 chords, so a bent curve comes out slightly short; tolerances in tests should allow for
// that.
inline double Length(const tBSplineCurve& c) {
  const std::vector<P3> s = Samples(c, 400);
  double len = 0.0;
  for (std::size_t i = 1; i < s.size(); ++i)
    len += std::sqrt((s[i].x - s[i - 1].x) * (s[i].x - s[i - 1].x) +
                     (s[i].y - s[i - 1].y) * (s[i].y - s[i - 1].y) +
                     (s[i].z - s[i - 1].z) * (s[i].z - s[i - 1].z));
  return len;
}

}  // namespace shape_test

#endif  // KORVEL_GEOM_TESTS_SHAPE_FIXTURE_H
