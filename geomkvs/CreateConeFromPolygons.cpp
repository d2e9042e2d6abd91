/*
 * Turns polygons into B-spline curves, either straight pieces or a cubic with shared tangents, and
 * joins two polygons or two curves of one shape by a ruled surface. The cubic is set up segment by
 * segment as a polynomial curve and converted by konvGeoObjDataC; EvalBSplineCurve converts the
 * other way and hands over to EvalPolyCurve. RuledShape allocates the two-row surface that the
 * surface builders then fill. Curves built on the way to a surface are temporary: the surface
 * holds its own copies.
 */
#include "geomkvs/CreateConeFromPolygons.h"

#include <cmath>
#include <cstring>

#include "base/matfunc.h"
#include "geomkvs/gk_alloc.h"
#include "geomkvs/konvGOD.h"
#include "geomkvs/ruled_detail.h"

namespace geomkvs {

// Allocates a surface that is linear in u and takes order, knots and range in v from the curve.
// Control points and weights are left unset, so the caller must fill both rows afterwards. With
// equal weights, u = 0.25 gives 0.75 of row 0 plus 0.25 of row 1.
void RuledShape(tBSplineSurface* s, const tBSplineCurve& curve, int bspType) {
  s->bspType = bspType;
  s->ordU = 2;
  s->ordV = curve.order;
  s->numOfKnotsU = 4;
  s->knotsU = GK_NEW(double, 4);
  s->knotsU[0] = s->knotsU[1] = 0.0;
  s->knotsU[2] = s->knotsU[3] = 1.0;
  s->numOfKnotsV = curve.numOfKnots;
  s->knotsV = GK_NEW(double, curve.numOfKnots);
  if (s->knotsV) std::memcpy(s->knotsV, curve.knots, sizeof(double) * curve.numOfKnots);
  s->numOfControlPtsU = 2;
  s->numOfControlPtsV = curve.numOfControlPts;
  s->controlPts = GK_NEW(t3DPoint*, 2);
  s->weights = GK_NEW(double*, 2);
  for (int r = 0; r < 2; ++r) {
    s->controlPts[r] = GK_NEW(t3DPoint, curve.numOfControlPts);
    s->weights[r] = GK_NEW(double, curve.numOfControlPts);
  }
  s->umin = 0.0;
  s->umax = 1.0;
  s->vmin = curve.tmin;
  s->vmax = curve.tmax;
}

// A curve without a weight array counts as having weight 1 at every control point.
void CopyWeights(double* row, const tBSplineCurve& curve) {
  for (int j = 0; j < curve.numOfControlPts; ++j) row[j] = curve.weights ? curve.weights[j] : 1.0;
}

}  // namespace geomkvs

namespace {

double Len(const t3DVector& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
t3DVector Sub(const t3DPoint& a, const t3DPoint& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
t3DVector Blend(double alpha, const t3DVector& a, const t3DVector& b) {
  return {alpha * a.x + (1 - alpha) * b.x, alpha * a.y + (1 - alpha) * b.y,
          alpha * a.z + (1 - alpha) * b.z};
}
t3DVector Scale(const t3DVector& v, double s) { return {v.x * s, v.y * s, v.z * s}; }

// Both rows of a ruled surface share one knot vector in v and one row length, so these fields have
// to agree before two curves can be joined. Knot values are not compared.
bool SameShape(const tBSplineCurve& a, const tBSplineCurve& b) {
  return a.bspType == b.bspType && a.order == b.order && a.numOfKnots == b.numOfKnots &&
         a.numOfControlPts == b.numOfControlPts && a.tmin == b.tmin && a.tmax == b.tmax;
}

// The piecewise cubic Hermite curve through the points as a polynomial
// curve, then converted to B-spline form.
int CubicThroughPolygon(const t3DPolygon* polygon, tBSplineCurve* curve, bool closeSmoothly) {
  const int n = polygon->numOfPoints;
  if (n < 2) return 1;
  const t3DPoint* P = polygon->points;
  kvs_geometry_object poly{};
  poly.type = GT_POLYNOMIAL_CURVE;
  tPolyCurve& pc = poly.data.polyCurve;
  pc.numOfSegments = n - 1;
  pc.polyType = BT_POLYNOMIAL;
  pc.segments = GK_NEW0(tPolyCurveSegment, n - 1);
  pc.limits = GK_NEW(double, n);
  t3DVector* T = GK_NEW(t3DVector, n);
  if (!pc.segments || !pc.limits || !T) {
    geomkvs::FreeArray(&T);
    DestroyGeoObjCont(&poly);
    return 2;
  }
  // Parameters t_k = k.
  for (int k = 0; k < n; ++k) pc.limits[k] = k;
  const double* t = pc.limits;
  for (int k = 1; k < n - 1; ++k) {
    // The chord after the point is weighted by the interval before it, so the chord over the
    // shorter interval counts more. With t_k = k alpha is 0.5: for x values 0, 2, 6 the chords are
    // 2 and 4 and the middle tangent is 3.
    const double alpha = (t[k] - t[k - 1]) / (t[k + 1] - t[k - 1]);
    T[k] = Blend(alpha, Scale(Sub(P[k + 1], P[k]), 1.0 / (t[k + 1] - t[k])),
                 Scale(Sub(P[k], P[k - 1]), 1.0 / (t[k] - t[k - 1])));
  }
  const t3DVector first = Scale(Sub(P[1], P[0]), 1.0 / (t[1] - t[0]));
  const t3DVector last = Scale(Sub(P[n - 1], P[n - 2]), 1.0 / (t[n - 1] - t[n - 2]));
  if (closeSmoothly && Len(Sub(P[n - 1], P[0])) < 1e-10) {
    // The same blend across the seam, where the last interval comes before the first.
    const double alpha = (t[n - 1] - t[n - 2]) / ((t[1] - t[0]) + (t[n - 1] - t[n - 2]));
    T[0] = T[n - 1] = Blend(alpha, first, last);
  } else {
    T[0] = first;
    T[n - 1] = last;
  }
  bool ok = true;
  for (int k = 0; ok && k < n - 1; ++k) {
    tPolyCurveSegment& seg = pc.segments[k];
    const double h = t[k + 1] - t[k];
    const t3DVector d = Sub(P[k + 1], P[k]);
    // A short chord alone does not make a segment stand still. For points A, B, B, C the middle
    // chord is 0, but the tangents (B - A)/2 and (C - B)/2 normally are not, so the segment stays
    // cubic and turns from one direction into the other.
    const bool cubic = Len(d) >= 0.0001 || (Len(T[k]) >= 0.0001 && Len(T[k + 1]) >= 0.0001);
    seg.order = cubic ? 4 : 2;
    seg.weights = GK_NEW(tCoefficient, seg.order);
    seg.denominator = nullptr;
    if (!seg.weights) {
      ok = false;
      break;
    }
    const t3DPoint& p = P[k];
    seg.weights[0] = {p.x, p.y, p.z};
    if (!cubic) {
      seg.weights[1] = {0.0, 0.0, 0.0};
      continue;
    }
    const t3DVector& a = T[k];
    const t3DVector& b = T[k + 1];
    seg.weights[1] = {a.x * h, a.y * h, a.z * h};
    // With s running from 0 to 1, the coefficients of s, s² and s³ add up to d and the derivative
    // at s = 1 is b·h, so the next segment takes over with the same point and tangent. For h = 1,
    // d = 2, a = 1, b = 3 they are 1, 1 and 0.
    seg.weights[2] = {3 * d.x - (2 * a.x + b.x) * h, 3 * d.y - (2 * a.y + b.y) * h,
                      3 * d.z - (2 * a.z + b.z) * h};
    seg.weights[3] = {(a.x + b.x) * h - 2 * d.x, (a.y + b.y) * h - 2 * d.y,
                      (a.z + b.z) * h - 2 * d.z};
  }
  geomkvs::FreeArray(&T);
  if (!ok) {
    DestroyGeoObjCont(&poly);
    return 2;
  }
  kvs_geometry_object converted{};
  const int rc = konvGeoObjDataC(&poly, GT_BSPLINE_CURVE, &converted);
  DestroyGeoObjCont(&poly);
  // Hands the converted arrays to the caller, which is why converted is not released here. On
  // failure the caller's curve is left as it was.
  if (rc == 0) *curve = converted.data.bsplineCurve;
  return rc;
}

}  // namespace

extern "C" {

int KGSU_CreateBSplineCurveFromPolygonOrd2(const t3DPolygon* polygon, tBSplineCurve* curve) {
  const int n = polygon->numOfPoints;
  if (n < 2) return 1;
  curve->bspType = BT_RATIONAL;
  curve->order = 2;
  // Number of control points plus the order. Three points give the knots 0, 0, 1, 2, 2 and the
  // range 0 to 2.
  curve->numOfKnots = n + 2;
  curve->knots = GK_NEW(double, n + 2);
  curve->knots[0] = 0.0;
  for (int k = 1; k <= n; ++k) curve->knots[k] = k - 1;
  curve->knots[n + 1] = n - 1;
  curve->numOfControlPts = n;
  curve->controlPts = GK_NEW(t3DPoint, n);
  std::memcpy(curve->controlPts, polygon->points, sizeof(t3DPoint) * n);
  curve->weights = GK_NEW(double, n);
  for (int k = 0; k < n; ++k) curve->weights[k] = 1.0;
  curve->tmin = 0.0;
  curve->tmax = n - 1;
  return 0;
}

int KGSU_CreateBSplineCurveFromPolygonOrd4(const t3DPolygon* polygon, tBSplineCurve* curve) {
  return CubicThroughPolygon(polygon, curve, false);
}

int KGSU_CreateBSplineCurveFromPolygonOrd4Special(const t3DPolygon* polygon, tBSplineCurve* curve,
                                                  int closeSmoothly) {
  return CubicThroughPolygon(polygon, curve, closeSmoothly != 0);
}

// To evaluate many parameters of one curve, convert it once and call EvalPolyCurve on the result.
int EvalBSplineCurve(const kvs_geometry_object* object, double t, t3DPoint* point) {
  kvs_geometry_object poly{};
  int rc = konvGeoObjDataC(object, GT_POLYNOMIAL_CURVE, &poly);
  if (rc != 0) return rc;
  rc = EvalPolyCurve(&poly, t, point);
  DestroyGeoObjCont(&poly);
  return rc;
}

int EvalPolyCurve(const kvs_geometry_object* object, double t, t3DPoint* point) {
  if (object->type != GT_POLYNOMIAL_CURVE) return KVSERR_INVALID_PARAMETER;
  const tPolyCurve& c = object->data.polyCurve;
  if (c.numOfSegments <= 0 || !(t >= c.limits[0])) return KVSERR_INVALID_PARAMETER;
  // Finds the first segment whose end is not below t. With limits 0, 1, 2, t = 1 gives segment 1
  // at s = 1 and t = 1.5 gives segment 2 at s = 0.5.
  int i = 1;
  while (i <= c.numOfSegments && !(t <= c.limits[i])) ++i;
  if (i > c.numOfSegments) return KVSERR_INVALID_PARAMETER;
  const double s = (t - c.limits[i - 1]) / (c.limits[i] - c.limits[i - 1]);
  const tPolyCurveSegment& seg = c.segments[i - 1];
  double x = 0.0, y = 0.0, z = 0.0, w = 0.0;
  // Horner's scheme from the highest power down: coefficients 1, 2, 3 at s = 2 give (3·2 + 2)·2 +
  // 1 = 17. The denominator is read for rational curves only; CubicThroughPolygon leaves it null.
  for (int k = seg.order - 1; k >= 0; --k) {
    x = x * s + seg.weights[k].u;
    y = y * s + seg.weights[k].v;
    z = z * s + seg.weights[k].w;
    if (c.polyType == BT_RATIONAL) w = w * s + seg.denominator[k];
  }
  if (c.polyType == BT_RATIONAL) {
    x /= w;
    y /= w;
    z /= w;
  }
  *point = {x, y, z};
  return 0;
}

int KGSU_CreateConeFromPolygons(const t3DPolygon* polygonA, const t3DPolygon* polygonB,
                                kvs_geometry_object* surface) {
  if (polygonA->numOfPoints != polygonB->numOfPoints) return 1;
  tBSplineCurve a{}, b{};
  int rc = KGSU_CreateBSplineCurveFromPolygonOrd2(polygonA, &a);
  if (rc == 0) rc = KGSU_CreateBSplineCurveFromPolygonOrd2(polygonB, &b);
  if (rc == 0 && !SameShape(a, b)) rc = 2;
  if (rc == 0) {
    // Reached only once both curves exist, so a failure leaves the caller's record untouched.
    std::memset(surface, 0, sizeof(*surface));
    surface->type = GT_BSPLINE_SURFACE;
    tBSplineSurface& s = surface->data.bsplineSurface;
    geomkvs::RuledShape(&s, a, BT_RATIONAL);
    const int n = a.numOfControlPts;
    std::memcpy(s.controlPts[0], polygonA->points, sizeof(t3DPoint) * n);
    std::memcpy(s.controlPts[1], polygonB->points, sizeof(t3DPoint) * n);
    for (int j = 0; j < n; ++j) s.weights[0][j] = s.weights[1][j] = 1.0;
  }
  // DestroyGeoObjCont works on whole records, so each bare curve is wrapped in one. A curve that
  // was never built is still zeroed.
  kvs_geometry_object tmp{};
  tmp.type = GT_BSPLINE_CURVE;
  tmp.data.bsplineCurve = a;
  DestroyGeoObjCont(&tmp);
  tmp.type = GT_BSPLINE_CURVE;
  tmp.data.bsplineCurve = b;
  DestroyGeoObjCont(&tmp);
  return rc;
}

int KGSU_CreateConeFromPolygonsByCurves(const tBSplineCurve* curveA, const tBSplineCurve* curveB,
                                        kvs_geometry_object* surface) {
  if (!curveA || !curveB || !surface) return -1;
  if (!SameShape(*curveA, *curveB)) return 23;
  std::memset(surface, 0, sizeof(*surface));
  surface->type = GT_BSPLINE_SURFACE;
  tBSplineSurface& s = surface->data.bsplineSurface;
  geomkvs::RuledShape(&s, *curveA, BT_RATIONAL);
  const int n = curveA->numOfControlPts;
  std::memcpy(s.controlPts[0], curveA->controlPts, sizeof(t3DPoint) * n);
  std::memcpy(s.controlPts[1], curveB->controlPts, sizeof(t3DPoint) * n);
  geomkvs::CopyWeights(s.weights[0], *curveA);
  geomkvs::CopyWeights(s.weights[1], *curveB);
  return 0;
}

int KGSU_CreateConeFromPolygonsSpecial(const t3DPolygon* polygonA, const t3DPolygon* polygonB,
                                       kvs_geometry_object* surface, int smooth,
                                       int closeSmoothly) {
  if (!polygonA || !polygonB) return -1;
  if (polygonA->numOfPoints != polygonB->numOfPoints) return 23;
  // From here on the old surface is gone, even if a curve builder then fails.
  DestroyGeoObjCont(surface);
  kvs_geometry_object a{}, b{};
  a.type = b.type = GT_BSPLINE_CURVE;
  auto build = [&](const t3DPolygon* p, tBSplineCurve* c) {
    return smooth == 0 ? KGSU_CreateBSplineCurveFromPolygonOrd2(p, c)
                       : KGSU_CreateBSplineCurveFromPolygonOrd4Special(p, c, closeSmoothly);
  };
  int rc = build(polygonA, &a.data.bsplineCurve);
  if (rc == 0) rc = build(polygonB, &b.data.bsplineCurve);
  if (rc == 0)
    rc = KGSU_CreateConeFromPolygonsByCurves(&a.data.bsplineCurve, &b.data.bsplineCurve, surface);
  DestroyGeoObjCont(&a);
  DestroyGeoObjCont(&b);
  return rc;
}

}  // extern "C"
