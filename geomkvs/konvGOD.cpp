/*
 * Converts curves and surfaces between B-spline and piecewise polynomial form. konvGeoObjDataC
 * turns the source into a working object, creates a destination object with fixed capacities, runs
 * the converter for the pair of types and copies the result out only on success. Towards
 * polynomials, the numeric routines bscvcn and bssucn do the work on points laid out in static
 * arrays, so conversions must run one at a time. Towards B-splines, the coefficients are raised to
 * one order, changed to Bezier points and joined end to end. A non-zero status from a step skips
 * the remaining conversion steps, but the working objects are still released.
 */
#include "geomkvs/konvGOD.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/bsconv.h"
#include "base/c4tran.h"
#include "base/kgsconvutil.h"
#include "base/memory.h"
#include "geomkvs/cslib.h"

namespace {

// Fixed capacities of the destination records.
constexpr int kPolyCurveSegments = 75000;
// One more than the segment count, as n segments have n + 1 limits.
constexpr int kPolyCurveLimits = 75001;
constexpr int kPolyCurveCoefficients = 300000;
constexpr int kPolySurfSegments = 10000;
constexpr int kPolySurfLimits = 10001;
constexpr int kPolySurfCoefficients = 200000;
constexpr int kBSplCrvControlPts = 10000;
// Room for the control points plus the highest order, 10000 + 16; the surface values follow the
// same rule with 200 + 16.
constexpr int kBSplCrvKnots = 10016;
constexpr int kBSplSrfControlPts = 200;
constexpr int kBSplSrfKnots = 216;
constexpr int kBSplSrfPoints = 40000;

// Limits of the numeric conversion routines.
constexpr std::int32_t kOrderLimit = 16;
constexpr std::int32_t kCurveKnotLimit = 10016;
constexpr int kCurveWorkPoints = 10000;
constexpr std::int32_t kSurfWorkSide = 285;

// The static work areas of the B-spline converters, reused by every call.
double g_curveWork[3 * kCurveWorkPoints];
// Holds a 285 × 285 grid of points whatever the size of the surface; unused columns and rows keep
// their old contents.
double g_surfWork[3 * kSurfWorkSide * kSurfWorkSide];
double g_surfWeights[kSurfWorkSide * kSurfWorkSide];

// The capacity record of a destination type; all zero for other types.
int FillCapacity(int type, tGeoObjSizes* c) {
  if (!c) return KVSERR_NULL_POINTER;
  std::memset(c, 0, sizeof(*c));
  switch (type) {
    case GT_POLYNOMIAL_CURVE:
      c->numOfSegmentsOrPatches = kPolyCurveSegments;
      // The knot capacity field carries the number of segment limits for the polynomial types.
      c->numOfBSplCrvKnots = kPolyCurveLimits;
      c->numOfCoefficients = kPolyCurveCoefficients;
      break;
    case GT_POLYNOMIAL_SURFACE:
      c->numOfSegmentsOrPatches = kPolySurfSegments;
      // Either direction alone may use the full count, but BSplineSurfaceToPoly also holds the
      // product of both to this number.
      c->numOfSegmentsU = kPolySurfSegments;
      c->numOfSegmentsV = kPolySurfSegments;
      c->numOfBSplCrvKnots = kPolySurfLimits;
      c->numOfCoefficients = kPolySurfCoefficients;
      break;
    case GT_BSPLINE_CURVE:
      c->numOfBSplCrvCtrlPts = kBSplCrvControlPts;
      c->numOfBSplCrvKnots = kBSplCrvKnots;
      break;
    case GT_BSPLINE_SURFACE:
      c->numOfBSplSrfCtrlPtsU = kBSplSrfControlPts;
      c->numOfBSplSrfCtrlPtsV = kBSplSrfControlPts;
      c->numOfBSplSrfKnotsU = kBSplSrfKnots;
      c->numOfBSplSrfKnotsV = kBSplSrfKnots;
      break;
    default:
      break;
  }
  return 0;
}

// Non-empty knot intervals [t_j, t_(j+1)] for j from order to the number of
// control points (counting knots from 1).
int CountSegments(const double* knots, int order, int numCP) {
  int n = 0;
  // Repeated knots form empty intervals and are not counted. For order 3, four control points and
  // knots 0, 0, 0, 1, 2, 2, 2, the indices 2 and 3 are examined and both count, giving two
  // segments.
  for (int j = std::max(order - 1, 0); j <= numCP - 1; ++j)
    if (knots[j + 1] > knots[j]) ++n;
  return n;
}

// Checks sizes, copies the points to the work area, has bscvcn produce the coefficients and then
// compares its segment count with the one predicted here. Each refused limit has its own positive
// code, and -1 reports differing counts.
int BSplineCurveToPoly(const KGSBSplCrv& s, int pointCap, int knotCap, KGSCurve* d) {
  const int ncp = s.numOfControlPts, k = s.order;
  if (ncp > pointCap) return 101;
  if (s.numOfKnots > knotCap || ncp + 1 > knotCap) return 201;
  if (s.bspType != BT_RATIONAL && s.bspType != BT_POLYNOMIAL) return 601;
  if (ncp > kCurveWorkPoints) return 401;
  // The segments are counted in advance because the destination arrays have fixed sizes and must
  // be known to suffice before the numeric routine writes to them.
  const int segs = CountSegments(s.knots, k, ncp);
  if (segs > kPolyCurveSegments) return 1701;
  if (segs + 1 > kPolyCurveLimits) return 1501;
  // All segments share the order k, so 75000 segments fit at order 4 but only 18750 at order 16.
  if (static_cast<long long>(segs) * k > kPolyCurveCoefficients) return 1901;
  const bool rational = s.bspType == BT_RATIONAL;
  for (int i = 0; i < ncp; ++i) {
    // Rational points are multiplied by their weights, so that numerator and denominator are
    // ordinary polynomials that can be converted separately.
    const double w = rational ? s.weights[i] : 1.0;
    g_curveWork[3 * i] = s.x[i] * w;
    g_curveWork[3 * i + 1] = s.y[i] * w;
    g_curveWork[3 * i + 2] = s.z[i] * w;
  }
  std::int32_t ndim = 3, kmax = kOrderLimit, nmax = kCurveKnotLimit;
  std::int32_t ldcoef = d->numOfCoefficients, n = ncp, order = k, nseg = 0, ifail = 0;
  // Arguments go in pairs of type tag and address, closed by CTOF_END; a pair dropped or moved
  // would shift the meaning of those after it.
  CallFortran(reinterpret_cast<void*>(bscvcn), CTOF_INT, &ndim, CTOF_INT, &kmax, CTOF_INT, &nmax,
              CTOF_INT, &ldcoef, CTOF_INT, &n, CTOF_INT, &order, CTOF_DOUBLE, s.knots, CTOF_DOUBLE,
              g_curveWork, CTOF_DOUBLE, d->coefficients, CTOF_INT, &nseg, CTOF_DOUBLE, d->limits,
              CTOF_INT, &ifail, CTOF_END);
  if (ifail != 0) return 2;
  if (rational) {
    std::int32_t one = 1, nseg1 = 0;
    // The second pass treats the weights as a one-dimensional spline over the same knots and
    // yields the denominators; it writes the limits again.
    CallFortran(reinterpret_cast<void*>(bscvcn), CTOF_INT, &one, CTOF_INT, &kmax, CTOF_INT, &nmax,
                CTOF_INT, &ldcoef, CTOF_INT, &n, CTOF_INT, &order, CTOF_DOUBLE, s.knots,
                CTOF_DOUBLE, s.weights, CTOF_DOUBLE, d->denominators, CTOF_INT, &nseg1, CTOF_DOUBLE,
                d->limits, CTOF_INT, &ifail, CTOF_END);
    if (ifail != 0) return 10;
  }
  d->isPolynomial = s.bspType;
  d->numOfSegments = nseg;
  for (int i = 0; i < nseg; ++i) d->orders[i] = k;
  return segs == nseg ? 0 : -1;
}

int BSplineSurfaceToPoly(const KGSBSplSrf& s, int pointCap, int knotCap, KGSSurface* d) {
  const int nu = s.numOfControlPtsU, nv = s.numOfControlPtsV;
  if (static_cast<long long>(nu) * nv > pointCap) return 101;
  if (s.numOfKnotsU > knotCap || s.numOfKnotsV > knotCap || nu + 1 > knotCap || nv + 1 > knotCap)
    return 201;
  if (s.bspType != BT_RATIONAL && s.bspType != BT_POLYNOMIAL) return 1101;
  if (nu > kSurfWorkSide) return 30;
  if (nv > kSurfWorkSide) return 31;
  const int segsU = CountSegments(s.knotsU, s.ordU, nu);
  const int segsV = CountSegments(s.knotsV, s.ordV, nv);
  if (static_cast<long long>(segsU) * segsV > kPolySurfSegments) return 2501;
  if (segsU + 1 > kPolySurfLimits || segsV + 1 > kPolySurfLimits) return 2201;
  // The weights of a polynomial surface are not read.
  const bool rational = s.bspType == BT_RATIONAL;
  for (int iu = 0; iu < nu; ++iu)
    for (int jv = 0; jv < nv; ++jv) {
      // The source runs fastest in u, the work area fastest in v with a fixed stride of 285, the
      // value also passed as nmax. With nu = 4, point (2, 1) moves from index 6 to 1 + 2 × 285 =
      // 571.
      const long long src = static_cast<long long>(jv) * nu + iu;
      const long long dst = jv + static_cast<long long>(kSurfWorkSide) * iu;
      const double w = rational ? s.weights[src] : 1.0;
      g_surfWork[3 * dst] = s.x[src] * w;
      g_surfWork[3 * dst + 1] = s.y[src] * w;
      g_surfWork[3 * dst + 2] = s.z[src] * w;
      if (rational) g_surfWeights[dst] = w;
    }
  std::int32_t ndim = 3, kmax = kOrderLimit, nmax = kSurfWorkSide, ldcoef = d->numOfCoefficients;
  std::int32_t ku = s.ordU, kv = s.ordV, n1 = nu, n2 = nv, nsegu = 0, nsegv = 0, ncoef = 0,
               ifail = 0;
  CallFortran(reinterpret_cast<void*>(bssucn), CTOF_INT, &ndim, CTOF_INT, &kmax, CTOF_INT, &nmax,
              CTOF_INT, &ldcoef, CTOF_INT, &ku, CTOF_INT, &kv, CTOF_INT, &n1, CTOF_INT, &n2,
              CTOF_DOUBLE, s.knotsU, CTOF_DOUBLE, s.knotsV, CTOF_DOUBLE, g_surfWork, CTOF_INT,
              &nsegu, CTOF_INT, &nsegv, CTOF_DOUBLE, d->limitsS, CTOF_DOUBLE, d->limitsT, CTOF_INT,
              d->ordersU, CTOF_INT, d->ordersV, CTOF_INT, &ncoef, CTOF_DOUBLE, d->coefficients,
              CTOF_INT, &ifail, CTOF_END);
  if (ifail != 0) return 1;
  if (rational) {
    std::int32_t one = 1, su = 0, sv = 0, nc = 0;
    CallFortran(reinterpret_cast<void*>(bssucn), CTOF_INT, &one, CTOF_INT, &kmax, CTOF_INT, &nmax,
                CTOF_INT, &ldcoef, CTOF_INT, &ku, CTOF_INT, &kv, CTOF_INT, &n1, CTOF_INT, &n2,
                CTOF_DOUBLE, s.knotsU, CTOF_DOUBLE, s.knotsV, CTOF_DOUBLE, g_surfWeights, CTOF_INT,
                &su, CTOF_INT, &sv, CTOF_DOUBLE, d->limitsS, CTOF_DOUBLE, d->limitsT, CTOF_INT,
                d->ordersU, CTOF_INT, d->ordersV, CTOF_INT, &nc, CTOF_DOUBLE, d->denominators,
                CTOF_INT, &ifail, CTOF_END);
    if (ifail != 0) return 10;
  }
  d->isPolynomial = s.bspType;
  d->numOfSegmentsU = nsegu;
  d->numOfSegmentsV = nsegv;
  // A difference in v is reported before one in u, so -2 may hide a difference in u as well.
  if (segsV != nsegv) return -2;
  if (segsU != nsegu) return -1;
  return 0;
}

// K copies of the first limit, K - 1 of every inner one, K of the last.
void FillKnots(double* knots, const double* limits, int n, int k) {
  // For limits 0, 1, 2 and order 4 this writes four 0s, three 1s and four 2s: 11 knots, matching 7
  // control points plus the order. The k - 1 copies at an inner limit make the curve pass through
  // the joint, where neighbouring segments need share no more than the point.
  int m = 0;
  for (int r = 0; r < k; ++r) knots[m++] = limits[0];
  for (int i = 1; i < n; ++i)
    for (int r = 0; r < k - 1; ++r) knots[m++] = limits[i];
  for (int r = 0; r < k; ++r) knots[m++] = limits[n];
}

void ClearBSplCrv(KGSBSplCrv* d) {
  d->order = 0;
  d->numOfControlPts = 0;
  d->numOfKnots = 0;
  d->tmin = d->tmax = 0.0;
  d->bspType = BT_POLYNOMIAL;
}

int PolyCurveToBSpline(const KGSCurve& s, KGSBSplCrv* d) {
  // On entry the counts of the destination hold its capacities, so they must be read before the
  // record is cleared.
  const int cpCap = d->numOfControlPts, knotCap = d->numOfKnots;
  ClearBSplCrv(d);
  const int n = s.numOfSegments;
  VdaCurve first{}, curve{};
  // A curve without segments fails here with 2, which keeps the later access to segment 0 valid.
  if (AllocCurve(&first, n, s.orders) != 0) return 2;
  first.numSegments = n;
  std::memcpy(first.params, s.limits, sizeof(double) * (n + 1));
  // The three components lie numOfCoefficients apart, while the segments follow each other without
  // gaps: after a segment of order 2, the next one starts at index 2.
  const long long stride = s.numOfCoefficients;
  long long idx = 0;
  for (int i = 0; i < n; ++i) {
    VdaCurveSegment& seg = first.segments[i];
    seg.order = s.orders[i];
    for (int j = 0; j < seg.order; ++j, ++idx)
      for (int c = 0; c < 3; ++c) seg.coef[c * seg.order + j] = s.coefficients[c * stride + idx];
  }
  // The order is raised before the basis change because adding zeros is only correct for monomial
  // coefficients.
  int rc = CurveMaxOrd(&first, &curve);
  FreeVdaCurve(&first);
  if (rc != 0) return 2;
  curve.numSegments = n;
  if (Curvem2b(&curve) != 0) {
    FreeVdaCurve(&curve);
    return 2;
  }
  const int k = curve.segments[0].order;
  // Neighbouring segments share their joint point: two cubic segments need 3 × 2 + 1 = 7 control
  // points, not 8.
  const int ncp = (k - 1) * n + 1, nk = k + ncp;
  if (ncp > cpCap || nk > knotCap) {
    FreeVdaCurve(&curve);
    ClearBSplCrv(d);
    return 3;
  }
  d->order = k;
  d->numOfControlPts = ncp;
  d->numOfKnots = nk;
  d->bspType = BT_POLYNOMIAL;
  d->tmin = s.limits[0];
  d->tmax = s.limits[n];
  FillKnots(d->knots, s.limits, n, k);
  int p = 0;
  for (int i = 0; i < n; ++i) {
    const double* b = curve.segments[i].coef;
    // Point 0 of a further segment is the last point of the one before.
    for (int j = (i == 0 ? 0 : 1); j < k; ++j, ++p) {
      d->x[p] = b[j];
      d->y[p] = b[k + j];
      d->z[p] = b[2 * k + j];
      // Bezier points of a polynomial segment need no weighting, so each weight is 1.
      d->weights[p] = 1.0;
    }
  }
  FreeVdaCurve(&curve);
  return 0;
}

void ClearBSplSrf(KGSBSplSrf* d) {
  d->ordU = d->ordV = 0;
  d->numOfControlPtsU = d->numOfControlPtsV = d->numOfControlPts = 0;
  d->numOfKnotsU = d->numOfKnotsV = 0;
  d->umin = d->umax = d->vmin = d->vmax = 0.0;
  d->bspType = BT_POLYNOMIAL;
}

int PolySurfaceToBSpline(const KGSSurface& s, KGSBSplSrf* d) {
  // As for curves, the counts arrive as capacities and would be lost in the clearing below.
  const int capU = d->numOfControlPtsU, capV = d->numOfControlPtsV;
  const int knotCapU = d->numOfKnotsU, knotCapV = d->numOfKnotsV;
  ClearBSplSrf(d);
  const int nu = s.numOfSegmentsU, nv = s.numOfSegmentsV;
  const long long np = static_cast<long long>(nu) * nv;
  std::vector<int> orders(2 * std::max(np, 0LL));
  for (long long p = 0; p < np; ++p) {
    orders[2 * p] = s.ordersU[p];
    orders[2 * p + 1] = s.ordersV[p];
  }
  const int dims[2] = {nu, nv};
  VdaSurf first{}, surf{};
  if (AllocSurf(&first, dims, orders.data()) != 0) return 2;
  first.numPatchesU = nu;
  first.numPatchesV = nv;
  std::memcpy(first.params, s.limitsS, sizeof(double) * (nu + 1));
  // The limits of both directions share one array, v following the nu + 1 values of u.
  std::memcpy(first.params + nu + 1, s.limitsT, sizeof(double) * (nv + 1));
  const long long stride = s.numOfCoefficients;
  long long idx = 0;
  for (long long p = 0; p < np; ++p) {
    VdaSurfPatch& patch = first.patches[p];
    patch.ordU = s.ordersU[p];
    patch.ordV = s.ordersV[p];
    const int cnt = patch.ordU * patch.ordV;
    // Source patches and VdaSurfPatch order their elements alike, so a patch is copied as a flat
    // run for each component.
    for (int e = 0; e < cnt; ++e)
      for (int c = 0; c < 3; ++c) patch.coef[c * cnt + e] = s.coefficients[c * stride + idx + e];
    idx += cnt;
  }
  int rc = SurfMaxOrd(&first, &surf);
  FreeVdaSurf(&first);
  if (rc != 0) return 2;
  if (Surfm2b(&surf) != 0) {
    FreeVdaSurf(&surf);
    return 2;
  }
  // After SurfMaxOrd all patches have the same orders, so the first one speaks for the whole
  // surface.
  const int ku = surf.patches[0].ordU, kv = surf.patches[0].ordV;
  const int ncu = (ku - 1) * nu + 1, ncv = (kv - 1) * nv + 1;
  // The test comes before any array of the destination is written, since the joined grid can
  // exceed the capacities even when the patches themselves were accepted.
  if (ncu > capU || ncv > capV || ku + ncu > knotCapU || kv + ncv > knotCapV ||
      static_cast<long long>(ncu) * ncv > kBSplSrfPoints) {
    FreeVdaSurf(&surf);
    ClearBSplSrf(d);
    return 3;
  }
  d->ordU = ku;
  d->ordV = kv;
  d->numOfControlPtsU = ncu;
  d->numOfControlPtsV = ncv;
  d->numOfControlPts = ncu * ncv;
  d->numOfKnotsU = ku + ncu;
  d->numOfKnotsV = kv + ncv;
  d->bspType = BT_POLYNOMIAL;
  d->umin = s.limitsS[0];
  d->umax = s.limitsS[nu];
  d->vmin = s.limitsT[0];
  d->vmax = s.limitsT[nv];
  FillKnots(d->knotsU, s.limitsS, nu, ku);
  FillKnots(d->knotsV, s.limitsT, nv, kv);
  const int cnt = ku * kv;
  for (int iv = 0; iv < nv; ++iv)
    for (int iu = 0; iu < nu; ++iu) {
      const double* b = surf.patches[static_cast<long long>(iv) * nu + iu].coef;
      // Neighbouring patches share their boundary points; the later one's
      // overwrite the earlier one's.
      for (int j = 0; j < kv; ++j)
        for (int i = 0; i < ku; ++i) {
          // Patches advance by one less than their order, so borders coincide: with ku = 4, point
          // 0 of the second patch in u falls on column 3, as does point 3 of the first.
          const long long at = static_cast<long long>(iv * (kv - 1) + j) * ncu + iu * (ku - 1) + i;
          const int e = j * ku + i;
          d->x[at] = b[e];
          d->y[at] = b[cnt + e];
          d->z[at] = b[2 * cnt + e];
          d->weights[at] = 1.0;
        }
    }
  FreeVdaSurf(&surf);
  return 0;
}

// Accepts the four pairs that change the form but keep curve or surface; equal types are refused
// too. The default branch of the switch below relies on this list.
bool Supported(int from, int to) {
  return (from == GT_BSPLINE_CURVE && to == GT_POLYNOMIAL_CURVE) ||
         (from == GT_POLYNOMIAL_CURVE && to == GT_BSPLINE_CURVE) ||
         (from == GT_BSPLINE_SURFACE && to == GT_POLYNOMIAL_SURFACE) ||
         (from == GT_POLYNOMIAL_SURFACE && to == GT_BSPLINE_SURFACE);
}

}  // namespace

extern "C" {

int konvGeoObjDataC(const kvs_geometry_object* source, int targetType,
                    kvs_geometry_object* destination) {
  if (!source || !destination) return KVSERR_NULL_POINTER;
  if (!Supported(source->type, targetType)) return KVSERR_INVALID_PARAMETER;
  KGSGeoObj* src = static_cast<KGSGeoObj*>(MemAlloc0F2(sizeof(KGSGeoObj), __FILE__, __LINE__));
  if (!src) return KVSERR_OUT_OF_MEM;
  src->type = source->type;
  int rc = CGeoObjToKGSGeoObj(source, src);
  KGSGeoObj* dst = nullptr;
  if (rc == 0) {
    tGeoObjSizes sizes;
    // The capacities belong to the target type, and the converters later read them back from the
    // created object.
    FillCapacity(targetType, &sizes);
    rc = CreateGeoObjKGS(targetType, &dst, &sizes);
  }
  if (rc == 0) {
    switch (source->type) {
      case GT_BSPLINE_CURVE: {
        const KGSBSplCrv& s = src->data.bsplCrv;
        // The source's own counts serve as limits, so code 201 arises here when there are too few
        // knots for the control points.
        rc = BSplineCurveToPoly(s, s.numOfControlPts, s.numOfKnots, &dst->data.curve);
        break;
      }
      case GT_BSPLINE_SURFACE: {
        const KGSBSplSrf& s = src->data.bsplSrf;
        rc = BSplineSurfaceToPoly(s, s.numOfControlPts, std::max(s.numOfKnotsU, s.numOfKnotsV),
                                  &dst->data.surface);
        break;
      }
      case GT_POLYNOMIAL_CURVE:
        rc = PolyCurveToBSpline(src->data.curve, &dst->data.bsplCrv);
        break;
      // Only a polynomial surface can get here, as Supported has refused all other types.
      default:
        rc = PolySurfaceToBSpline(src->data.surface, &dst->data.bsplSrf);
        break;
    }
  }
  // The caller's object is not touched before this point, so a failed conversion leaves it as it
  // was.
  if (rc == 0) rc = KGSGeoObjToCGeoObj(dst, destination);
  if (dst) {
    const int r = DestroyGeoObjKGS(&dst);
    // The first error is kept; a failure while releasing is reported only when all went well
    // before.
    if (rc == 0) rc = r;
  }
  const int r = DestroyGeoObjKGS(&src);
  if (rc == 0) rc = r;
  return rc;
}

}  // extern "C"
