/*
 * Converts curves and surfaces, polynomial and B-spline, between a plain form with nested arrays
 * and KGS records with flat arrays, and creates and releases those records. CGeoObjToKGSGeoObj and
 * KGSGeoObjToCGeoObj clear the target's array pointers and pass the work to the converter for the
 * object's type. The converters for curves and surfaces check the source first, then allocate and
 * copy, and refuse a target that already holds arrays. In the flat form the U index of a surface
 * runs fastest, and both directions must walk it in the same order. Some small line and plane
 * conversions follow at the end.
 */
#include "base/kgsconvutil.h"

#include <cmath>
#include <cstring>

#include "base/matfunc.h"
#include "base/memory.h"

namespace {

// Allocates `count` zeroed elements into *p; a count of zero or less leaves
// *p null.  False only when an allocation was needed and failed.
template <class T>
bool Alloc(T** p, long long count) {
  *p = nullptr;
  if (count <= 0) return true;
  // Dividing the limit avoids the product count * sizeof(T), which could wrap around for a huge
  // count and pass the test with a small value.
  if (static_cast<unsigned long long>(count) > kMemMaxSize / sizeof(T)) return false;
  *p =
      static_cast<T*>(MemAlloc0F2(static_cast<std::size_t>(count) * sizeof(T), __FILE__, __LINE__));
  return *p != nullptr;
}

// Skips null pointers, which lets the release functions below run on objects that were only partly
// allocated.
template <class T>
void Free(T** p) {
  if (*p) MemFreeF2(p, __FILE__, __LINE__);
}

// Copies `count` elements (nothing for zero or less); MemCopy's result.
template <class T>
int Copy(T* dst, const T* src, long long count) {
  // Returning early for an empty copy also means that a null source or target is never handed to
  // MemCopy with a zero count.
  if (count <= 0) return 0;
  return MemCopy(dst, src, static_cast<std::size_t>(count) * sizeof(T));
}

// Clearing the whole record after freeing also resets its counts, so a second release finds only
// null pointers and does nothing.
void FreeCurve(KGSCurve* k) {
  Free(&k->orders);
  Free(&k->limits);
  Free(&k->coefficients);
  Free(&k->denominators);
  std::memset(k, 0, sizeof(*k));
}

void FreeSurface(KGSSurface* k) {
  Free(&k->ordersU);
  Free(&k->ordersV);
  Free(&k->limitsS);
  Free(&k->limitsT);
  Free(&k->coefficients);
  Free(&k->denominators);
  std::memset(k, 0, sizeof(*k));
}

// Frees the arrays only and leaves the counts and other scalars as they are. Callers that want an
// empty record clear it themselves afterwards.
void FreeBSplCrvArrays(KGSBSplCrv* k) {
  Free(&k->x);
  Free(&k->y);
  Free(&k->z);
  Free(&k->weights);
  Free(&k->knots);
}

void FreeBSplSrfArrays(KGSBSplSrf* k) {
  Free(&k->x);
  Free(&k->y);
  Free(&k->z);
  Free(&k->weights);
  Free(&k->knotsU);
  Free(&k->knotsV);
}

// Frees a plain polynomial curve's arrays built by a conversion.
void FreePlainCurve(tPolyCurve* c) {
  // The inner arrays go first because their pointers live in the segment array. That array was
  // zeroed when allocated, so segments the conversion never reached hold null pointers and are
  // skipped.
  if (c->segments) {
    for (int i = 0; i < c->numOfSegments; ++i) {
      Free(&c->segments[i].weights);
      Free(&c->segments[i].denominator);
    }
  }
  Free(&c->segments);
  Free(&c->limits);
}

// Walks the nesting from the inside out: coefficient rows, the row tables of a patch, the patch
// rows, then the outer table. The number of rows to free comes from each patch's ordU, so that
// field must be set before the patch's tables are allocated.
void FreePlainSurface(tPolySurface* c) {
  if (c->segments) {
    for (int i = 0; i < c->numOfSegmentsU; ++i) {
      tPolySurfacePatch* row = c->segments[i];
      // Allocation of the patch rows may have stopped partway, leaving the later rows null.
      if (!row) continue;
      for (int j = 0; j < c->numOfSegmentsV; ++j) {
        tPolySurfacePatch& p = row[j];
        for (int a = 0; a < p.ordU; ++a) {
          if (p.weights) Free(&p.weights[a]);
          if (p.denominators) Free(&p.denominators[a]);
        }
        Free(&p.weights);
        Free(&p.denominators);
      }
      Free(&c->segments[i]);
    }
  }
  Free(&c->segments);
  Free(&c->limitsS);
  Free(&c->limitsT);
}

// n must be the row count used for the allocation. A null table is accepted, and so are null rows
// in it.
template <class T>
void FreeRows(T*** rows, int n) {
  if (*rows)
    for (int i = 0; i < n; ++i) Free(&(*rows)[i]);
  Free(rows);
}

// On failure the rows obtained so far stay in the table and the caller has to free them; because
// the table starts zeroed, the missing rows are null. With m of zero or less the table is
// allocated, its rows stay null and the result is true.
template <class T>
bool AllocRows(T*** rows, int n, int m) {
  if (!Alloc(rows, n)) return false;
  for (int i = 0; i < n; ++i)
    if (!Alloc(&(*rows)[i], m)) return false;
  return true;
}

}  // namespace

extern "C" {

// Builds a record with zeroed arrays sized from the counts in sizes. *obj must be null on entry,
// so an existing record is not overwritten. If an array cannot be allocated, the new record still
// remains in *obj with its type set and its data cleared, and the caller has to release it with
// DestroyGeoObjKGS.
int CreateGeoObjKGS(int type, KGSGeoObj** obj, const tGeoObjSizes* sizes) {
  if (!obj || !sizes) return KVSERR_NULL_POINTER;
  if (*obj) return KVSERR_INVALID_PARAMETER;
  KGSGeoObj* rec = static_cast<KGSGeoObj*>(MemAlloc0F2(sizeof(KGSGeoObj), __FILE__, __LINE__));
  if (!rec) return KVSERR_OUT_OF_MEM;
  *obj = rec;
  rec->type = type;
  const tGeoObjSizes& s = *sizes;
  bool ok;
  switch (type) {
    case GT_POLYNOMIAL_CURVE: {
      KGSCurve& k = rec->data.curve;
      k.numOfSegments = s.numOfSegmentsOrPatches;
      k.numOfCoefficients = s.numOfCoefficients;
      // There is one limit more than there are segments: 3 segments share 4 limits. The LL
      // constants do this arithmetic in a wide type, so a count near the top of int does not
      // overflow. Coefficients take three values per entry, denominators one.
      ok = Alloc(&k.orders, k.numOfSegments) && Alloc(&k.limits, k.numOfSegments + 1LL) &&
           Alloc(&k.coefficients, 3LL * k.numOfCoefficients) &&
           Alloc(&k.denominators, k.numOfCoefficients);
      if (!ok) FreeCurve(&k);
      break;
    }
    case GT_POLYNOMIAL_SURFACE: {
      KGSSurface& k = rec->data.surface;
      k.numOfSegmentsU = s.numOfSegmentsU;
      k.numOfSegmentsV = s.numOfSegmentsV;
      k.numOfPatches = s.numOfSegmentsOrPatches;
      k.numOfCoefficients = s.numOfCoefficients;
      // The order arrays are sized by the patch count from sizes, which is not compared with the
      // product of the U and V segment counts; the caller has to pass counts that agree.
      ok = Alloc(&k.ordersU, k.numOfPatches) && Alloc(&k.ordersV, k.numOfPatches) &&
           Alloc(&k.limitsS, k.numOfSegmentsU + 1LL) && Alloc(&k.limitsT, k.numOfSegmentsV + 1LL) &&
           Alloc(&k.coefficients, 3LL * k.numOfCoefficients) &&
           Alloc(&k.denominators, k.numOfCoefficients);
      if (!ok) FreeSurface(&k);
      break;
    }
    case GT_BSPLINE_CURVE: {
      KGSBSplCrv& k = rec->data.bsplCrv;
      k.numOfKnots = s.numOfBSplCrvKnots;
      k.numOfControlPts = s.numOfBSplCrvCtrlPts;
      ok = Alloc(&k.weights, k.numOfControlPts) && Alloc(&k.knots, k.numOfKnots) &&
           Alloc(&k.x, k.numOfControlPts) && Alloc(&k.y, k.numOfControlPts) &&
           Alloc(&k.z, k.numOfControlPts);
      if (!ok) {
        FreeBSplCrvArrays(&k);
        // FreeBSplCrvArrays keeps the counts, so they are cleared here; otherwise the record would
        // promise knots and control points it does not have.
        std::memset(&k, 0, sizeof(k));
      }
      break;
    }
    case GT_BSPLINE_SURFACE: {
      KGSBSplSrf& k = rec->data.bsplSrf;
      k.numOfControlPtsU = s.numOfBSplSrfCtrlPtsU;
      k.numOfControlPtsV = s.numOfBSplSrfCtrlPtsV;
      k.numOfKnotsU = s.numOfBSplSrfKnotsU;
      k.numOfKnotsV = s.numOfBSplSrfKnotsV;
      // The grid's size in a wide type: the product of two counts from
      // outside may not fit an int (the arrays cannot be had then either).
      const long long n =
          s.numOfBSplSrfCtrlPtsU > 0 && s.numOfBSplSrfCtrlPtsV > 0
              ? static_cast<long long>(s.numOfBSplSrfCtrlPtsU) * s.numOfBSplSrfCtrlPtsV
              : 0;
      k.numOfControlPts = n <= 0x7fffffff ? static_cast<int>(n) : 0;
      ok = Alloc(&k.weights, n) && Alloc(&k.knotsU, k.numOfKnotsU) &&
           Alloc(&k.knotsV, k.numOfKnotsV) && Alloc(&k.x, n) && Alloc(&k.y, n) && Alloc(&k.z, n);
      if (!ok) {
        FreeBSplSrfArrays(&k);
        std::memset(&k, 0, sizeof(k));
      }
      break;
    }
    default:
      return KVSERR_NOT_YET_IMPLEMENTED;
  }
  return ok ? 0 : KVSERR_OUT_OF_MEM;
}

// Releases what the record owns but keeps the record itself and its type. The type decides which
// data member is freed, so it must match the data that was filled in. Repeating the call is
// harmless because the data was cleared.
int DestroyGeoObjKGSCont(KGSGeoObj* obj) {
  if (!obj) return KVSERR_NULL_POINTER;
  switch (obj->type) {
    case GT_POLYNOMIAL_CURVE:
      FreeCurve(&obj->data.curve);
      return 0;
    case GT_POLYNOMIAL_SURFACE:
      FreeSurface(&obj->data.surface);
      return 0;
    case GT_BSPLINE_CURVE:
      FreeBSplCrvArrays(&obj->data.bsplCrv);
      std::memset(&obj->data.bsplCrv, 0, sizeof(obj->data.bsplCrv));
      return 0;
    case GT_BSPLINE_SURFACE:
      FreeBSplSrfArrays(&obj->data.bsplSrf);
      std::memset(&obj->data.bsplSrf, 0, sizeof(obj->data.bsplSrf));
      return 0;
    default:
      return KVSERR_NOT_YET_IMPLEMENTED;
  }
}

int DestroyGeoObjKGS(KGSGeoObj** obj) {
  if (!obj || !*obj) return KVSERR_NULL_POINTER;
  int rc = DestroyGeoObjKGSCont(*obj);
  // The record is freed only after its contents were released. For a type the switch does not
  // know, the error is returned and the record stays allocated.
  if (rc == 0) MemFreeF2(obj, __FILE__, __LINE__);
  return rc;
}

// Flattens the segments in two passes: the first checks them and adds up the orders, the second
// copies. The u, v and w values form three consecutive blocks of length total. With orders 2 and
// 3, total is 5, and the first point of the second segment has index 2, so its values go to
// entries 2, 7 and 12. When memory runs out, arrays already allocated stay in k for the caller to
// release.
int CCurveToKGSCurve(const tPolyCurve* c, KGSCurve* k) {
  if (!c || !k) return KVSERR_NULL_POINTER;
  if (c->numOfSegments <= 0 || k->orders || k->limits || k->coefficients || k->denominators)
    return KVSERR_INVALID_PARAMETER;
  // Refuse a source whose arrays cannot be read, before anything is written.
  const bool rational = c->polyType == BT_RATIONAL;
  if (!c->segments || !c->limits) return KVSERR_INVALID_PARAMETER;
  long long total = 0;
  for (int i = 0; i < c->numOfSegments; ++i) {
    const tPolyCurveSegment& seg = c->segments[i];
    // A segment of order 0 needs no arrays and adds nothing. A negative order is refused because
    // it would make the total smaller than the entries that get copied.
    if (seg.order < 0 || (seg.order > 0 && (!seg.weights || (rational && !seg.denominator))))
      return KVSERR_INVALID_PARAMETER;
    total += seg.order;
  }
  // The record keeps this count in an int, so a larger sum cannot be represented.
  if (total > 0x7fffffff) return KVSERR_INVALID_PARAMETER;
  if (!Alloc(&k->orders, c->numOfSegments) || !Alloc(&k->limits, c->numOfSegments + 1LL))
    return KVSERR_OUT_OF_MEM;
  k->numOfCoefficients = static_cast<int>(total);
  if (!Alloc(&k->coefficients, 3 * total) || !Alloc(&k->denominators, total))
    return KVSERR_OUT_OF_MEM;
  Copy(k->limits, c->limits, c->numOfSegments + 1LL);
  long long idx = 0;
  for (int i = 0; i < c->numOfSegments; ++i) {
    const tPolyCurveSegment& seg = c->segments[i];
    k->orders[i] = seg.order;
    for (int p = 0; p < seg.order; ++p, ++idx) {
      k->coefficients[idx] = seg.weights[p].u;
      k->coefficients[total + idx] = seg.weights[p].v;
      k->coefficients[2 * total + idx] = seg.weights[p].w;
      // For a curve that is not rational the denominators array still exists but keeps the zeros
      // it was allocated with.
      if (rational) k->denominators[idx] = seg.denominator[p];
    }
  }
  k->numOfSegments = c->numOfSegments;
  // KGSCurveToCCurve takes zero in this field as rational and other values as polynomial, so a
  // round trip keeps the kind only while BT_RATIONAL is zero.
  k->isPolynomial = c->polyType;
  return 0;
}

// Turns the nested patches into flat arrays. Patch (i, j) gets number j * nu + i: with nu = 3,
// patch (1, 1) is number 4. The source is checked completely, down to the single coefficient rows,
// before anything is stored in k.
int CSurfaceToKGSSurface(const tPolySurface* c, KGSSurface* k) {
  if (!c || !k) return KVSERR_NULL_POINTER;
  const int nu = c->numOfSegmentsU, nv = c->numOfSegmentsV;
  if (nu <= 0 || nv <= 0 || !c->limitsS || !c->limitsT || !c->segments || k->ordersU ||
      k->ordersV || k->limitsS || k->limitsT || k->coefficients || k->denominators)
    return KVSERR_INVALID_PARAMETER;
  const bool rational = c->polyType == BT_RATIONAL;
  long long total = 0;
  for (int i = 0; i < nu; ++i) {
    if (!c->segments[i]) return KVSERR_INVALID_PARAMETER;
    for (int j = 0; j < nv; ++j) {
      const tPolySurfacePatch& p = c->segments[i][j];
      if (p.ordU < 0 || p.ordV < 0) return KVSERR_INVALID_PARAMETER;
      // A patch with an order of zero in either direction has no coefficients, so its pointers are
      // not looked at.
      if (p.ordU > 0 && p.ordV > 0) {
        if (!p.weights || (rational && !p.denominators)) return KVSERR_INVALID_PARAMETER;
        for (int a = 0; a < p.ordU; ++a)
          if (!p.weights[a] || (rational && !p.denominators[a])) return KVSERR_INVALID_PARAMETER;
      }
      total += static_cast<long long>(p.ordU) * p.ordV;
    }
  }
  long long patches = static_cast<long long>(nu) * nv;
  if (total > 0x7fffffff || patches > 0x7fffffff) return KVSERR_INVALID_PARAMETER;
  k->numOfPatches = static_cast<int>(patches);
  k->isPolynomial = c->polyType;
  if (!Alloc(&k->ordersU, patches) || !Alloc(&k->ordersV, patches) ||
      !Alloc(&k->limitsS, nu + 1LL) || !Alloc(&k->limitsT, nv + 1LL))
    return KVSERR_OUT_OF_MEM;
  k->numOfCoefficients = static_cast<int>(total);
  if (!Alloc(&k->coefficients, 3 * total) || !Alloc(&k->denominators, total))
    return KVSERR_OUT_OF_MEM;
  k->numOfSegmentsU = nu;
  k->numOfSegmentsV = nv;
  Copy(k->limitsS, c->limitsS, nu + 1LL);
  Copy(k->limitsT, c->limitsT, nv + 1LL);
  long long idx = 0;
  // idx runs on across the patches without a reset, so a patch starts at the sum of ordU * ordV of
  // the patches before it. If the first has orders 2 and 2, the second starts at 4.
  // KGSSurfaceToCSurface depends on this loop order, patches as well as coefficients, since the
  // record stores no start positions.
  for (int j = 0; j < nv; ++j)
    for (int i = 0; i < nu; ++i) {
      const tPolySurfacePatch& p = c->segments[i][j];
      long long patch = static_cast<long long>(j) * nu + i;
      k->ordersU[patch] = p.ordU;
      k->ordersV[patch] = p.ordV;
      for (int b = 0; b < p.ordV; ++b)
        for (int a = 0; a < p.ordU; ++a, ++idx) {
          k->coefficients[idx] = p.weights[a][b].u;
          k->coefficients[total + idx] = p.weights[a][b].v;
          k->coefficients[2 * total + idx] = p.weights[a][b].w;
          if (rational) k->denominators[idx] = p.denominators[a][b];
        }
    }
  return 0;
}

// Splits the control points into separate x, y and z arrays and copies weights and knots. With
// control points present, the weights are required whatever bspType says. If an allocation fails,
// the arrays obtained so far are freed again.
int CBSplCrvToKGSBSplCrv(const tBSplineCurve* c, KGSBSplCrv* k) {
  if (!c || !k) return KVSERR_NULL_POINTER;
  if (k->x || k->y || k->z || k->weights || k->knots) return KVSERR_INVALID_PARAMETER;
  const int n = c->numOfControlPts;
  if ((n > 0 && (!c->controlPts || !c->weights)) || (c->numOfKnots > 0 && !c->knots))
    return KVSERR_INVALID_PARAMETER;
  k->order = c->order;
  k->numOfKnots = c->numOfKnots;
  k->bspType = c->bspType;
  k->numOfControlPts = n;
  k->tmin = c->tmin;
  k->tmax = c->tmax;
  if (!Alloc(&k->x, n) || !Alloc(&k->y, n) || !Alloc(&k->z, n) || !Alloc(&k->weights, n) ||
      !Alloc(&k->knots, c->numOfKnots)) {
    FreeBSplCrvArrays(k);
    return KVSERR_OUT_OF_MEM;
  }
  for (int i = 0; i < n; ++i) {
    k->x[i] = c->controlPts[i].x;
    k->y[i] = c->controlPts[i].y;
    k->z[i] = c->controlPts[i].z;
  }
  Copy(k->weights, c->weights, n);
  Copy(k->knots, c->knots, c->numOfKnots);
  return 0;
}

int CBSplSrfToKGSBSplSrf(const tBSplineSurface* c, KGSBSplSrf* k) {
  if (!c || !k) return KVSERR_NULL_POINTER;
  if (k->x || k->y || k->z || k->weights || k->knotsU || k->knotsV) return KVSERR_INVALID_PARAMETER;
  const int nu = c->numOfControlPtsU, nv = c->numOfControlPtsV;
  if ((nu > 0 && nv > 0 && (!c->controlPts || !c->weights)) || (c->numOfKnotsU > 0 && !c->knotsU) ||
      (c->numOfKnotsV > 0 && !c->knotsV))
    return KVSERR_INVALID_PARAMETER;
  // The control points and weights are tables of nu row pointers, so each row is tested before the
  // copy loop reads through it.
  if (nu > 0 && nv > 0)
    for (int i = 0; i < nu; ++i)
      if (!c->controlPts[i] || !c->weights[i]) return KVSERR_INVALID_PARAMETER;
  long long n = (nu > 0 && nv > 0) ? static_cast<long long>(nu) * nv : 0;
  k->ordU = c->ordU;
  k->ordV = c->ordV;
  k->numOfControlPtsU = nu;
  k->numOfControlPtsV = nv;
  k->numOfKnotsU = c->numOfKnotsU;
  k->numOfKnotsV = c->numOfKnotsV;
  k->bspType = c->bspType;
  k->numOfControlPts = static_cast<int>(n);
  k->umin = c->umin;
  k->umax = c->umax;
  k->vmin = c->vmin;
  k->vmax = c->vmax;
  if (!Alloc(&k->x, n) || !Alloc(&k->y, n) || !Alloc(&k->z, n) || !Alloc(&k->weights, n) ||
      !Alloc(&k->knotsU, c->numOfKnotsU) || !Alloc(&k->knotsV, c->numOfKnotsV)) {
    FreeBSplSrfArrays(k);
    return KVSERR_OUT_OF_MEM;
  }
  long long idx = 0;
  // Flattens the grid with i running fastest: control point (i, j) lands at j * nu + i, so with nu
  // = 4 the point (1, 2) has index 9. KGSBSplSrfToCBSplSrf reads it back in this order.
  for (int j = 0; j < nv && n > 0; ++j)
    for (int i = 0; i < nu; ++i, ++idx) {
      k->x[idx] = c->controlPts[i][j].x;
      k->y[idx] = c->controlPts[i][j].y;
      k->z[idx] = c->controlPts[i][j].z;
      k->weights[idx] = c->weights[i][j];
    }
  int rc = Copy(k->knotsU, c->knotsU, c->numOfKnotsU);
  if (rc == 0) rc = Copy(k->knotsV, c->knotsV, c->numOfKnotsV);
  if (rc != 0) FreeBSplSrfArrays(k);
  return rc;
}

// Rebuilds the segments from the flat arrays. The result grows in a local curve and reaches *c
// only when complete, so a failure leaves *c untouched. A record without segments succeeds and
// gives a curve without arrays.
int KGSCurveToCCurve(const KGSCurve* k, tPolyCurve* c) {
  if (!k || !c) return KVSERR_NULL_POINTER;
  if (c->segments || c->limits) return KVSERR_INVALID_PARAMETER;
  const int n = k->numOfSegments;
  const bool rational = !k->isPolynomial;
  // Refuse a record whose arrays do not hold what its counts promise.
  long long total = 0;
  if (n > 0) {
    if (!k->orders || !k->limits) return KVSERR_INVALID_PARAMETER;
    for (int i = 0; i < n; ++i) {
      if (k->orders[i] < 0) return KVSERR_INVALID_PARAMETER;
      total += k->orders[i];
    }
    // The orders may use fewer coefficients than the record holds, but not more, or the copy would
    // read past the arrays.
    if (total > k->numOfCoefficients || (total > 0 && !k->coefficients) ||
        (total > 0 && rational && !k->denominators))
      return KVSERR_INVALID_PARAMETER;
  }
  // The v and w blocks start at multiples of the record's own count, not of the sum of the orders.
  // With 6 coefficients stored and orders adding up to 5, v starts at 6 and w at 12.
  const long long stride = k->numOfCoefficients;
  tPolyCurve out{};
  out.polyType = k->isPolynomial ? BT_POLYNOMIAL : BT_RATIONAL;
  out.numOfSegments = n;
  // Without segments the curve owns nothing: the release of a plain curve
  // (DestroyGeoObjCont) frees nothing of a curve without segments.
  bool ok = Alloc(&out.limits, n > 0 ? n + 1LL : 0) && Alloc(&out.segments, n);
  if (ok && n > 0) Copy(out.limits, k->limits, n + 1LL);
  long long idx = 0;
  for (int i = 0; ok && i < n; ++i) {
    tPolyCurveSegment& seg = out.segments[i];
    seg.order = k->orders[i];
    // Both arrays are allocated for a polynomial curve too; its denominators stay zero. A failure
    // ends both loops through ok, and the segments built so far are freed below.
    ok = Alloc(&seg.weights, seg.order) && Alloc(&seg.denominator, seg.order);
    for (int p = 0; ok && p < seg.order; ++p, ++idx) {
      seg.weights[p].u = k->coefficients[idx];
      seg.weights[p].v = k->coefficients[stride + idx];
      seg.weights[p].w = k->coefficients[2 * stride + idx];
      if (rational) seg.denominator[p] = k->denominators[idx];
    }
  }
  if (!ok) {
    FreePlainCurve(&out);
    return KVSERR_OUT_OF_MEM;
  }
  *c = out;
  return 0;
}

// The counterpart of CSurfaceToKGSSurface: it builds one table of patches and, in each patch,
// tables of coefficient rows. As for curves, the surface is assembled locally and handed over only
// on success.
int KGSSurfaceToCSurface(const KGSSurface* k, tPolySurface* c) {
  if (!k || !c) return KVSERR_NULL_POINTER;
  if (c->limitsS || c->limitsT || c->segments) return KVSERR_INVALID_PARAMETER;
  const int nu = k->numOfSegmentsU, nv = k->numOfSegmentsV;
  const bool rational = !k->isPolynomial;
  long long total = 0;
  if (nu > 0 && nv > 0) {
    long long patches = static_cast<long long>(nu) * nv;
    // The record may have more patches than the grid uses, but not fewer. The order arrays are
    // read right after this test, so their pointers have to be checked here.
    if (patches > k->numOfPatches || !k->ordersU || !k->ordersV || !k->limitsS || !k->limitsT)
      return KVSERR_INVALID_PARAMETER;
    for (long long p = 0; p < patches; ++p) {
      if (k->ordersU[p] < 0 || k->ordersV[p] < 0) return KVSERR_INVALID_PARAMETER;
      total += static_cast<long long>(k->ordersU[p]) * k->ordersV[p];
    }
    if (total > k->numOfCoefficients || (total > 0 && !k->coefficients) ||
        (total > 0 && rational && !k->denominators))
      return KVSERR_INVALID_PARAMETER;
  }
  const long long stride = k->numOfCoefficients;
  tPolySurface out{};
  out.numOfSegmentsU = nu;
  out.numOfSegmentsV = nv;
  out.polyType = k->isPolynomial ? BT_POLYNOMIAL : BT_RATIONAL;
  // Without patches the surface owns nothing (its release frees nothing of
  // a surface without patches).
  bool ok = true;
  if (nu > 0 && nv > 0) {
    ok = Alloc(&out.limitsS, nu + 1LL) && Alloc(&out.limitsT, nv + 1LL) &&
         AllocRows(&out.segments, nu, nv);
    if (ok) {
      Copy(out.limitsS, k->limitsS, nu + 1LL);
      Copy(out.limitsT, k->limitsT, nv + 1LL);
    }
    long long idx = 0;
    for (int j = 0; ok && j < nv; ++j)
      for (int i = 0; ok && i < nu; ++i) {
        tPolySurfacePatch& p = out.segments[i][j];
        long long patch = static_cast<long long>(j) * nu + i;
        // The orders are stored before the tables are allocated because FreePlainSurface uses ordU
        // to find the rows it must free if the second allocation fails.
        p.ordU = k->ordersU[patch];
        p.ordV = k->ordersV[patch];
        ok = AllocRows(&p.weights, p.ordU, p.ordV) && AllocRows(&p.denominators, p.ordU, p.ordV);
        // The V index is the outer loop although the tables are addressed [a][b]; swapping the
        // loops would scatter the coefficients whenever both orders exceed 1.
        for (int b = 0; ok && b < p.ordV; ++b)
          for (int a = 0; a < p.ordU; ++a, ++idx) {
            p.weights[a][b].u = k->coefficients[idx];
            p.weights[a][b].v = k->coefficients[stride + idx];
            p.weights[a][b].w = k->coefficients[2 * stride + idx];
            if (rational) p.denominators[a][b] = k->denominators[idx];
          }
      }
  }
  if (!ok) {
    FreePlainSurface(&out);
    return KVSERR_OUT_OF_MEM;
  }
  *c = out;
  return 0;
}

// Joins the x, y and z arrays back into points. Control points and knots must either both be
// present or both be missing; with neither, the call succeeds and yields a curve without arrays.
int KGSBSplCrvToCBSplCrv(const KGSBSplCrv* k, tBSplineCurve* c) {
  if (!k || !c) return KVSERR_NULL_POINTER;
  if (c->knots || c->controlPts || c->weights) return KVSERR_INVALID_PARAMETER;
  const int n = k->numOfControlPts;
  if ((n > 0 && (!k->x || !k->y || !k->z || !k->weights)) || (k->numOfKnots > 0 && !k->knots))
    return KVSERR_INVALID_PARAMETER;
  // Knots without control points or control points without knots are no
  // curve, and a plain curve like that would keep its arrays when released.
  if ((n > 0) != (k->numOfKnots > 0)) return KVSERR_INVALID_PARAMETER;
  // Starting from *c keeps fields that are not set here. Its array pointers were tested to be null
  // above, so the cleanup after a failed allocation frees only what this call obtained.
  tBSplineCurve out = *c;
  out.bspType = k->bspType;
  out.order = k->order;
  out.numOfKnots = k->numOfKnots;
  out.numOfControlPts = n;
  if (!Alloc(&out.knots, k->numOfKnots) || !Alloc(&out.weights, n) || !Alloc(&out.controlPts, n)) {
    Free(&out.knots);
    Free(&out.weights);
    Free(&out.controlPts);
    return KVSERR_OUT_OF_MEM;
  }
  Copy(out.knots, k->knots, k->numOfKnots);
  Copy(out.weights, k->weights, n);
  for (int i = 0; i < n; ++i) out.controlPts[i] = t3DPoint{k->x[i], k->y[i], k->z[i]};
  out.tmin = k->tmin;
  out.tmax = k->tmax;
  *c = out;
  return 0;
}

// Rebuilds the rows of control points and weights from the flat grid. The record may hold more
// control points than nu * nv, but not fewer. *c changes only on success.
int KGSBSplSrfToCBSplSrf(const KGSBSplSrf* k, tBSplineSurface* c) {
  if (!k || !c) return KVSERR_NULL_POINTER;
  if (c->knotsU || c->knotsV || c->controlPts || c->weights) return KVSERR_INVALID_PARAMETER;
  const int nu = k->numOfControlPtsU, nv = k->numOfControlPtsV;
  const bool grid = nu > 0 && nv > 0;
  if ((grid && (static_cast<long long>(nu) * nv > k->numOfControlPts || !k->x || !k->y || !k->z ||
                !k->weights)) ||
      (k->numOfKnotsU > 0 && !k->knotsU) || (k->numOfKnotsV > 0 && !k->knotsV))
    return KVSERR_INVALID_PARAMETER;
  // Either knots in both directions and a grid of control points, or
  // nothing: a plain surface with only a part of them would keep its arrays
  // when released.
  const bool knots = k->numOfKnotsU > 0 && k->numOfKnotsV > 0;
  // For example, 8 knots in U and none in V are refused, while a record with no knots and no grid
  // passes and gives an empty surface.
  if ((grid || k->numOfKnotsU > 0 || k->numOfKnotsV > 0) && !(grid && knots))
    return KVSERR_INVALID_PARAMETER;
  tBSplineSurface out = *c;
  out.bspType = k->bspType;
  out.ordU = k->ordU;
  out.ordV = k->ordV;
  out.numOfKnotsU = k->numOfKnotsU;
  out.numOfKnotsV = k->numOfKnotsV;
  out.numOfControlPtsU = nu;
  out.numOfControlPtsV = nv;
  bool ok = Alloc(&out.knotsU, k->numOfKnotsU) && Alloc(&out.knotsV, k->numOfKnotsV);
  if (ok && grid) ok = AllocRows(&out.controlPts, nu, nv) && AllocRows(&out.weights, nu, nv);
  if (!ok) {
    Free(&out.knotsU);
    Free(&out.knotsV);
    // If the knots already failed, these tables are still null and FreeRows does nothing.
    FreeRows(&out.controlPts, nu);
    FreeRows(&out.weights, nu);
    return KVSERR_OUT_OF_MEM;
  }
  Copy(out.knotsU, k->knotsU, k->numOfKnotsU);
  Copy(out.knotsV, k->knotsV, k->numOfKnotsV);
  long long idx = 0;
  for (int j = 0; grid && j < nv; ++j)
    for (int i = 0; i < nu; ++i, ++idx) {
      out.controlPts[i][j] = t3DPoint{k->x[idx], k->y[idx], k->z[idx]};
      out.weights[i][j] = k->weights[idx];
    }
  out.umin = k->umin;
  out.umax = k->umax;
  out.vmin = k->vmin;
  out.vmax = k->vmax;
  *c = out;
  return 0;
}

// The pointers of the target's data are set to null before the converter runs, because it would
// refuse leftovers and dst may come uninitialised. Arrays that dst still owned would be lost by
// this, so the caller has to release them first.
int CGeoObjToKGSGeoObj(const kvs_geometry_object* src, KGSGeoObj* dst) {
  if (!src || !dst) return KVSERR_NULL_POINTER;
  int rc;
  switch (src->type) {
    case GT_POLYNOMIAL_CURVE: {
      KGSCurve& k = dst->data.curve;
      k.orders = nullptr;
      k.limits = k.coefficients = k.denominators = nullptr;
      rc = CCurveToKGSCurve(&src->data.polyCurve, &k);
      break;
    }
    case GT_POLYNOMIAL_SURFACE: {
      KGSSurface& k = dst->data.surface;
      k.ordersU = k.ordersV = nullptr;
      k.limitsS = k.limitsT = k.coefficients = k.denominators = nullptr;
      rc = CSurfaceToKGSSurface(&src->data.polySurface, &k);
      if (rc == 0) dst->type = src->type;
      return rc;
    }
    case GT_BSPLINE_CURVE: {
      KGSBSplCrv& k = dst->data.bsplCrv;
      k.x = k.y = k.z = k.weights = k.knots = nullptr;
      rc = CBSplCrvToKGSBSplCrv(&src->data.bsplineCurve, &k);
      break;
    }
    case GT_BSPLINE_SURFACE: {
      KGSBSplSrf& k = dst->data.bsplSrf;
      k.x = k.y = k.z = k.weights = k.knotsU = k.knotsV = nullptr;
      rc = CBSplSrfToKGSBSplSrf(&src->data.bsplineSurface, &k);
      break;
    }
    default:
      rc = KVSERR_NOT_YET_IMPLEMENTED;
      break;
  }
  // The type is stored here even when rc is an error, so DestroyGeoObjKGSCont can find arrays that
  // a failed curve conversion left behind.
  dst->type = src->type;
  return rc;
}

// The reverse dispatcher. It refuses a target that has a name, and otherwise overwrites the type
// before converting, so dst is changed even if the conversion fails. Arrays the target still owned
// must be released beforehand, since their pointers are cleared without freeing.
int KGSGeoObjToCGeoObj(const KGSGeoObj* src, kvs_geometry_object* dst) {
  if (!src || !dst) return KVSERR_NULL_POINTER;
  if (dst->name) return KVSERR_INVALID_PARAMETER;
  dst->type = src->type;
  switch (src->type) {
    case GT_POLYNOMIAL_CURVE: {
      tPolyCurve& c = dst->data.polyCurve;
      c.segments = nullptr;
      c.limits = nullptr;
      return KGSCurveToCCurve(&src->data.curve, &c);
    }
    case GT_POLYNOMIAL_SURFACE: {
      tPolySurface& c = dst->data.polySurface;
      c.limitsS = c.limitsT = nullptr;
      c.segments = nullptr;
      return KGSSurfaceToCSurface(&src->data.surface, &c);
    }
    case GT_BSPLINE_CURVE: {
      tBSplineCurve& c = dst->data.bsplineCurve;
      c.knots = c.weights = nullptr;
      c.controlPts = nullptr;
      return KGSBSplCrvToCBSplCrv(&src->data.bsplCrv, &c);
    }
    case GT_BSPLINE_SURFACE: {
      tBSplineSurface& c = dst->data.bsplineSurface;
      c.knotsU = c.knotsV = nullptr;
      c.controlPts = nullptr;
      c.weights = nullptr;
      return KGSBSplSrfToCBSplSrf(&src->data.bsplSrf, &c);
    }
    default:
      return KVSERR_NOT_YET_IMPLEMENTED;
  }
}

// Both sides have the same type, so a plain assignment is the whole conversion.
int KGSLineToCLine(const CLine* store, CLine* line) {
  if (!store || !line) return KVSERR_NULL_POINTER;
  *line = *store;
  return 0;
}

int KGSPlaneToCPlanePV(const CPlanePV* store, CPlanePV* plane) {
  if (!store || !plane) return KVSERR_NULL_POINTER;
  *plane = *store;
  return 0;
}

int CPlanePVToCPlane(const CPlanePV* pv, CPlane* plane) {
  if (!pv || !plane) return KVSERR_NULL_POINTER;
  plane->nx = pv->normal.x;
  plane->ny = pv->normal.y;
  plane->nz = pv->normal.z;
  // The plane is the set of points p with n·p = d. The normal is not normalised, so d scales with
  // its length: normal (0, 0, 2) and point (1, 1, 3) give d = 6. Passing the address of x relies
  // on x, y and z lying next to each other in memory.
  plane->d = MAT_ScalarProduct(&pv->normal.x, &pv->point.x);
  return 0;
}

// Builds a point, two spanning vectors and a unit normal from the equation of the plane. The point
// is chosen on a coordinate axis, so going from CPlanePV to CPlane and back keeps the plane but
// generally not the original point or the length of the normal.
int CPlaneToCPlanePV(const CPlane* plane, CPlanePV* pv) {
  if (!plane || !pv) return KVSERR_NULL_POINTER;
  double n[3] = {plane->nx, plane->ny, plane->nz};
  double len = MAT_VectorLen(n);
  // Written as a negation so that a NaN length is refused along with zero; isfinite then catches
  // an infinite one.
  if (!(len > 0) || !std::isfinite(len)) return KVSERR_INVALID_PARAMETER;
  // The plane n·p = d is the plane n̂·p = d/|n| with the unit normal n̂.
  const double unit[3] = {n[0] / len, n[1] / len, n[2] / len};
  const double d = plane->d / len;
  double l = std::fabs(unit[0]), m = std::fabs(unit[1]), o = std::fabs(unit[2]);
  // Picks the axis with the largest normal component, the lower axis on a tie. In a unit vector
  // that component is at least about 0.577, so the division below cannot blow up. For normal (0,
  // 0, 2) and d = 6, the scaled d is 3, the axis is 2 and the point becomes (0, 0, 3).
  int axis = (l >= m && l >= o) ? 0 : (m >= o ? 1 : 2);
  double point[3] = {0, 0, 0};
  point[axis] = d / unit[axis];
  double u[3], v[3];
  MAT_SpanningVectorsFromNormal(u, v, unit);
  pv->point = t3DPoint{point[0], point[1], point[2]};
  pv->u = t3DVector{u[0], u[1], u[2]};
  pv->v = t3DVector{v[0], v[1], v[2]};
  pv->normal = t3DVector{unit[0], unit[1], unit[2]};
  return 0;
}

}  // extern "C"
