// Arbitrary bytes as the counts and values of geometry records converted
// between the geometry store's flat records and the nested plain objects
// (base/kgsconvutil.h).  The first byte picks the direction:
//   even: a store record of the type the input names, made by
//         CreateGeoObjKGS with the input's array sizes and filled from the
//         input (segment orders included), converted to a plain object
//   odd:  a plain object of the type the input names, its arrays allocated
//         for the input's counts and filled from it, converted to a store
//         record and back to a plain object
// Every plain object that comes out is converted to a store record and back
// again; the two plain objects must hold the same counts and values.  Plane
// records are converted both ways.  Everything is released with the
// libraries' own release functions, so leaks of a conversion show.
// Counts are mostly small, sometimes extreme (negative, the int range's
// ends, or grid sizes whose product leaves the int range) so that the size
// checks are met.
#include <fuzzer/FuzzedDataProvider.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/baseutils.h"
#include "base/kgsconvutil.h"
#include "base/memory.h"
#include "fuzz/fuzz_floor.h"

namespace {

const int kTypes[] = {GT_POLYNOMIAL_CURVE, GT_POLYNOMIAL_SURFACE, GT_BSPLINE_CURVE,
                      GT_BSPLINE_SURFACE, GT_POINT};
// Extreme counts: refused alone, or (the grid sizes) beyond the int range
// as a product.  Large counts that are accepted only make the run slow.
const int kExtreme[] = {-1, 0, INT_MAX, INT_MIN};
const int kExtremeGrid[] = {-1, 0, 46341, 65536, INT_MAX, INT_MIN};

int Count(FuzzedDataProvider& in, bool grid = false) {
  if (in.ConsumeIntegralInRange(0, 15) == 0)
    return grid ? in.PickValueInArray(kExtremeGrid) : in.PickValueInArray(kExtreme);
  return in.ConsumeIntegralInRange(-1, 6);
}

// An order inside a record: small, now and then negative.
int Order(FuzzedDataProvider& in) { return in.ConsumeIntegralInRange(-1, 5); }

template <class T>
T* Alloc(long long count) {
  if (count <= 0) return nullptr;
  return static_cast<T*>(
      MemAlloc0F2(static_cast<std::size_t>(count) * sizeof(T), __FILE__, __LINE__));
}

void Fill(FuzzedDataProvider& in, double* p, long long count) {
  for (long long i = 0; p && i < count; ++i) p[i] = in.ConsumeFloatingPoint<double>();
}

void Fill(FuzzedDataProvider& in, t3DPoint* p, long long count) {
  for (long long i = 0; p && i < count; ++i)
    p[i] = t3DPoint{in.ConsumeFloatingPoint<double>(), in.ConsumeFloatingPoint<double>(),
                    in.ConsumeFloatingPoint<double>()};
}

// ---- store records filled from the input

void FillRecord(FuzzedDataProvider& in, KGSGeoObj& rec) {
  switch (rec.type) {
    case GT_POLYNOMIAL_CURVE: {
      KGSCurve& k = rec.data.curve;
      k.isPolynomial = in.ConsumeBool();
      for (int i = 0; i < k.numOfSegments; ++i) k.orders[i] = Order(in);
      Fill(in, k.limits, k.numOfSegments + 1LL);
      Fill(in, k.coefficients, 3LL * k.numOfCoefficients);
      Fill(in, k.denominators, k.numOfCoefficients);
      break;
    }
    case GT_POLYNOMIAL_SURFACE: {
      KGSSurface& k = rec.data.surface;
      k.isPolynomial = in.ConsumeBool();
      for (int i = 0; i < k.numOfPatches; ++i) {
        k.ordersU[i] = Order(in);
        k.ordersV[i] = Order(in);
      }
      Fill(in, k.limitsS, k.numOfSegmentsU + 1LL);
      Fill(in, k.limitsT, k.numOfSegmentsV + 1LL);
      Fill(in, k.coefficients, 3LL * k.numOfCoefficients);
      Fill(in, k.denominators, k.numOfCoefficients);
      break;
    }
    case GT_BSPLINE_CURVE: {
      KGSBSplCrv& k = rec.data.bsplCrv;
      k.order = Order(in);
      for (double* a : {k.x, k.y, k.z, k.weights}) Fill(in, a, k.numOfControlPts);
      Fill(in, k.knots, k.numOfKnots);
      break;
    }
    case GT_BSPLINE_SURFACE: {
      KGSBSplSrf& k = rec.data.bsplSrf;
      k.ordU = Order(in);
      k.ordV = Order(in);
      const long long n = static_cast<long long>(k.numOfControlPtsU) * k.numOfControlPtsV;
      for (double* a : {k.x, k.y, k.z, k.weights}) Fill(in, a, n);
      Fill(in, k.knotsU, k.numOfKnotsU);
      Fill(in, k.knotsV, k.numOfKnotsV);
      break;
    }
    default:
      break;
  }
}

// ---- plain objects made from the input

void MakePlain(FuzzedDataProvider& in, kvs_geometry_object& obj) {
  switch (obj.type) {
    case GT_POLYNOMIAL_CURVE: {
      tPolyCurve& c = obj.data.polyCurve;
      c.polyType = in.ConsumeBool() ? BT_POLYNOMIAL : BT_RATIONAL;
      c.numOfSegments = in.ConsumeIntegralInRange(-1, 6);
      if (c.numOfSegments <= 0) break;
      c.limits = Alloc<double>(c.numOfSegments + 1LL);
      Fill(in, c.limits, c.numOfSegments + 1LL);
      c.segments = Alloc<tPolyCurveSegment>(c.numOfSegments);
      for (int i = 0; i < c.numOfSegments; ++i) {
        tPolyCurveSegment& s = c.segments[i];
        s.order = in.ConsumeIntegralInRange(0, 5);
        s.weights = Alloc<tCoefficient>(s.order);
        s.denominator = Alloc<double>(s.order);
        for (int p = 0; p < s.order; ++p)
          s.weights[p] =
              tCoefficient{in.ConsumeFloatingPoint<double>(), in.ConsumeFloatingPoint<double>(),
                           in.ConsumeFloatingPoint<double>()};
        Fill(in, s.denominator, s.order);
      }
      break;
    }
    case GT_POLYNOMIAL_SURFACE: {
      tPolySurface& c = obj.data.polySurface;
      c.polyType = in.ConsumeBool() ? BT_POLYNOMIAL : BT_RATIONAL;
      c.numOfSegmentsU = in.ConsumeIntegralInRange(-1, 3);
      c.numOfSegmentsV = in.ConsumeIntegralInRange(-1, 3);
      if (c.numOfSegmentsU <= 0 || c.numOfSegmentsV <= 0) break;
      c.limitsS = Alloc<double>(c.numOfSegmentsU + 1LL);
      c.limitsT = Alloc<double>(c.numOfSegmentsV + 1LL);
      Fill(in, c.limitsS, c.numOfSegmentsU + 1LL);
      Fill(in, c.limitsT, c.numOfSegmentsV + 1LL);
      c.segments = Alloc<tPolySurfacePatch*>(c.numOfSegmentsU);
      for (int i = 0; i < c.numOfSegmentsU; ++i) {
        c.segments[i] = Alloc<tPolySurfacePatch>(c.numOfSegmentsV);
        for (int j = 0; j < c.numOfSegmentsV; ++j) {
          tPolySurfacePatch& p = c.segments[i][j];
          p.ordU = in.ConsumeIntegralInRange(0, 4);
          p.ordV = in.ConsumeIntegralInRange(0, 4);
          p.weights = Alloc<tCoefficient*>(p.ordU);
          p.denominators = Alloc<double*>(p.ordU);
          for (int a = 0; a < p.ordU; ++a) {
            p.weights[a] = Alloc<tCoefficient>(p.ordV);
            p.denominators[a] = Alloc<double>(p.ordV);
            for (int b = 0; b < p.ordV; ++b)
              p.weights[a][b] =
                  tCoefficient{in.ConsumeFloatingPoint<double>(), in.ConsumeFloatingPoint<double>(),
                               in.ConsumeFloatingPoint<double>()};
            Fill(in, p.denominators[a], p.ordV);
          }
        }
      }
      break;
    }
    case GT_BSPLINE_CURVE: {
      tBSplineCurve& c = obj.data.bsplineCurve;
      c.bspType = in.ConsumeBool() ? BT_POLYNOMIAL : BT_RATIONAL;
      c.order = Order(in);
      c.numOfKnots = in.ConsumeIntegralInRange(1, 12);
      c.numOfControlPts = in.ConsumeIntegralInRange(1, 8);
      c.knots = Alloc<double>(c.numOfKnots);
      c.weights = Alloc<double>(c.numOfControlPts);
      c.controlPts = Alloc<t3DPoint>(c.numOfControlPts);
      Fill(in, c.knots, c.numOfKnots);
      Fill(in, c.weights, c.numOfControlPts);
      Fill(in, c.controlPts, c.numOfControlPts);
      break;
    }
    case GT_BSPLINE_SURFACE: {
      tBSplineSurface& c = obj.data.bsplineSurface;
      c.bspType = in.ConsumeBool() ? BT_POLYNOMIAL : BT_RATIONAL;
      c.ordU = Order(in);
      c.ordV = Order(in);
      c.numOfKnotsU = in.ConsumeIntegralInRange(1, 8);
      c.numOfKnotsV = in.ConsumeIntegralInRange(1, 8);
      c.numOfControlPtsU = in.ConsumeIntegralInRange(1, 5);
      c.numOfControlPtsV = in.ConsumeIntegralInRange(1, 5);
      c.knotsU = Alloc<double>(c.numOfKnotsU);
      c.knotsV = Alloc<double>(c.numOfKnotsV);
      Fill(in, c.knotsU, c.numOfKnotsU);
      Fill(in, c.knotsV, c.numOfKnotsV);
      c.controlPts = Alloc<t3DPoint*>(c.numOfControlPtsU);
      c.weights = Alloc<double*>(c.numOfControlPtsU);
      for (int i = 0; i < c.numOfControlPtsU; ++i) {
        c.controlPts[i] = Alloc<t3DPoint>(c.numOfControlPtsV);
        c.weights[i] = Alloc<double>(c.numOfControlPtsV);
        Fill(in, c.controlPts[i], c.numOfControlPtsV);
        Fill(in, c.weights[i], c.numOfControlPtsV);
      }
      break;
    }
    default:
      obj.data.point = t3DPoint{in.ConsumeFloatingPoint<double>(), 0, 0};
      break;
  }
}

// ---- comparison of plain objects by their counts and values

void Bits(std::vector<uint64_t>& out, double v) {
  uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  out.push_back(b);
}

void Put(std::vector<uint64_t>& out, const t3DPoint& p) {
  Bits(out, p.x);
  Bits(out, p.y);
  Bits(out, p.z);
}

void Put(std::vector<uint64_t>& out, const tCoefficient& c) {
  Bits(out, c.u);
  Bits(out, c.v);
  Bits(out, c.w);
}

// The counts and values a conversion carries over (denominators only for
// rational objects).
std::vector<uint64_t> Content(const kvs_geometry_object& obj) {
  std::vector<uint64_t> out{static_cast<uint64_t>(obj.type)};
  switch (obj.type) {
    case GT_POLYNOMIAL_CURVE: {
      const tPolyCurve& c = obj.data.polyCurve;
      out.push_back(c.polyType);
      out.push_back(c.numOfSegments);
      for (int i = 0; c.numOfSegments > 0 && i <= c.numOfSegments; ++i) Bits(out, c.limits[i]);
      for (int i = 0; i < c.numOfSegments; ++i) {
        const tPolyCurveSegment& s = c.segments[i];
        out.push_back(s.order);
        for (int p = 0; p < s.order; ++p) {
          Put(out, s.weights[p]);
          if (c.polyType == BT_RATIONAL) Bits(out, s.denominator[p]);
        }
      }
      break;
    }
    case GT_POLYNOMIAL_SURFACE: {
      const tPolySurface& c = obj.data.polySurface;
      out.push_back(c.polyType);
      out.push_back(c.numOfSegmentsU);
      out.push_back(c.numOfSegmentsV);
      if (c.numOfSegmentsU <= 0 || c.numOfSegmentsV <= 0) break;  // no patches
      for (int i = 0; i <= c.numOfSegmentsU; ++i) Bits(out, c.limitsS[i]);
      for (int j = 0; j <= c.numOfSegmentsV; ++j) Bits(out, c.limitsT[j]);
      for (int i = 0; i < c.numOfSegmentsU; ++i)
        for (int j = 0; j < c.numOfSegmentsV; ++j) {
          const tPolySurfacePatch& p = c.segments[i][j];
          out.push_back(p.ordU);
          out.push_back(p.ordV);
          for (int a = 0; a < p.ordU; ++a)
            for (int b = 0; b < p.ordV; ++b) {
              Put(out, p.weights[a][b]);
              if (c.polyType == BT_RATIONAL) Bits(out, p.denominators[a][b]);
            }
        }
      break;
    }
    case GT_BSPLINE_CURVE: {
      const tBSplineCurve& c = obj.data.bsplineCurve;
      for (int v : {c.bspType, c.order, c.numOfKnots, c.numOfControlPts}) out.push_back(v);
      for (int i = 0; i < c.numOfKnots; ++i) Bits(out, c.knots[i]);
      for (int i = 0; i < c.numOfControlPts; ++i) {
        Put(out, c.controlPts[i]);
        Bits(out, c.weights[i]);
      }
      break;
    }
    case GT_BSPLINE_SURFACE: {
      const tBSplineSurface& c = obj.data.bsplineSurface;
      for (int v : {c.bspType, c.ordU, c.ordV, c.numOfKnotsU, c.numOfKnotsV, c.numOfControlPtsU,
                    c.numOfControlPtsV})
        out.push_back(v);
      for (int i = 0; i < c.numOfKnotsU; ++i) Bits(out, c.knotsU[i]);
      for (int i = 0; i < c.numOfKnotsV; ++i) Bits(out, c.knotsV[i]);
      // No grid unless both counts are positive (a count may be INT_MAX).
      for (int i = 0; c.numOfControlPtsV > 0 && i < c.numOfControlPtsU; ++i)
        for (int j = 0; j < c.numOfControlPtsV; ++j) {
          Put(out, c.controlPts[i][j]);
          Bits(out, c.weights[i][j]);
        }
      break;
    }
    default:
      break;
  }
  return out;
}

// A plain object through a store record and back: the same content, and
// everything released again.
void RoundTrip(const kvs_geometry_object& obj) {
  KGSGeoObj* rec = static_cast<KGSGeoObj*>(MemAlloc0F2(sizeof(KGSGeoObj), __FILE__, __LINE__));
  if (!rec) std::abort();
  if (CGeoObjToKGSGeoObj(&obj, rec) == 0) {
    kvs_geometry_object back{};
    if (KGSGeoObjToCGeoObj(rec, &back) != 0) std::abort();
    if (Content(back) != Content(obj)) std::abort();
    DestroyGeoObjCont(&back);
  }
  if (DestroyGeoObjKGS(&rec) != 0) MemFreeF2(&rec, __FILE__, __LINE__);
}

void StoreRecord(FuzzedDataProvider& in) {
  tGeoObjSizes sizes;
  for (int* count :
       {&sizes.numOfBSplCrvCtrlPts, &sizes.numOfSegmentsOrPatches, &sizes.numOfSegmentsU,
        &sizes.numOfSegmentsV, &sizes.numOfBSplCrvKnots, &sizes.numOfBSplSrfKnotsU,
        &sizes.numOfBSplSrfKnotsV, &sizes.numOfCoefficients})
    *count = Count(in);
  sizes.numOfBSplSrfCtrlPtsU = Count(in, true);
  sizes.numOfBSplSrfCtrlPtsV = Count(in, true);
  KGSGeoObj* rec = nullptr;
  const int rc = CreateGeoObjKGS(in.PickValueInArray(kTypes), &rec, &sizes);
  // A grid the size checks let through but of more than 2^16 points is only
  // made and released: converting it takes seconds and finds nothing more.
  const bool huge =
      rc == 0 && rec->type == GT_BSPLINE_SURFACE && rec->data.bsplSrf.numOfControlPts > (1 << 16);
  if (rc == 0 && !huge) {
    FillRecord(in, *rec);
    kvs_geometry_object obj{};
    if (KGSGeoObjToCGeoObj(rec, &obj) == 0) {
      fuzz_floor::Reached();
      RoundTrip(obj);
    }
    DestroyGeoObjCont(&obj);
  }
  // A record of an unknown type is not released by DestroyGeoObjKGS.
  if (rec && DestroyGeoObjKGS(&rec) != 0) MemFreeF2(&rec, __FILE__, __LINE__);
}

void PlainObject(FuzzedDataProvider& in) {
  kvs_geometry_object obj{};
  obj.type = in.PickValueInArray(kTypes);
  MakePlain(in, obj);
  KGSGeoObj* rec = static_cast<KGSGeoObj*>(MemAlloc0F2(sizeof(KGSGeoObj), __FILE__, __LINE__));
  if (!rec) std::abort();
  if (CGeoObjToKGSGeoObj(&obj, rec) == 0) {
    fuzz_floor::Reached();
    RoundTrip(obj);
  }
  if (DestroyGeoObjKGS(&rec) != 0) MemFreeF2(&rec, __FILE__, __LINE__);
  DestroyGeoObjCont(&obj);
}

void Planes(FuzzedDataProvider& in) {
  CPlane plane{in.ConsumeFloatingPoint<double>(), in.ConsumeFloatingPoint<double>(),
               in.ConsumeFloatingPoint<double>(), in.ConsumeFloatingPoint<double>()};
  CPlanePV pv{};
  if (CPlaneToCPlanePV(&plane, &pv) == 0) {
    CPlane back{};
    CPlanePVToCPlane(&pv, &back);
    CPlanePV copy{};
    KGSPlaneToCPlanePV(&pv, &copy);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  FuzzedDataProvider in(data + 1, size - 1);
  if (data[0] % 2 == 0) {
    StoreRecord(in);
  } else {
    PlainObject(in);
  }
  Planes(in);
  return 0;
}
