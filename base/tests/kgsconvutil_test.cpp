/*
 * Converts curves, surfaces and planes between pointer-based geometry structs and flat store
 * records, then converts them back and compares the values. MakeCurve and MakeSurface build the
 * plain inputs from Array blocks, and FreeCurve and FreeSurface release both those inputs and the
 * objects the conversions return. A conversion target starts zeroed, because a target that already
 * owns arrays is refused. A record filled in a local struct is released by copying it into a
 * KGSGeoObj of the matching type and calling DestroyGeoObjKGSCont. The KgsRecords tests create
 * records from size tables instead, and check failures, empty parts and unsupported types.
 */
#include "base/kgsconvutil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/memory.h"

namespace KORVEL_UNITY_ID {

// Copies the vector into a block from MemAllocF2 that the caller must release. Elements are
// assigned into raw memory that no constructor has run on, so T has to be a plain data type.
template <class T>
T* Array(const std::vector<T>& v) {
  T* p = static_cast<T*>(MemAllocF2(v.size() * sizeof(T), __FILE__, __LINE__));
  for (size_t i = 0; i < v.size(); ++i) p[i] = v[i];
  return p;
}

// Takes the address of the pointer because MemFreeF2 expects it in that form; T is deduced, so one
// helper serves weights, knots, row tables and patches.
template <class T>
void Release(T** p) {
  MemFreeF2(p, __FILE__, __LINE__);
}

// A polynomial curve with segments of the given orders; coefficient p of
// segment i is (100 i + p, 200 + 100 i + p, 400 + 100 i + p), denominator
// 1 + i + p / 10.
tPolyCurve MakeCurve(const std::vector<int>& orders, int polyType) {
  tPolyCurve c{};
  c.numOfSegments = static_cast<int>(orders.size());
  c.polyType = polyType;
  std::vector<double> limits;
  // The loop runs to orders.size() inclusive, as n segments have n + 1 limits: three segments give
  // 0, 0.5, 1, 1.5.
  for (size_t i = 0; i <= orders.size(); ++i) limits.push_back(0.5 * i);
  c.limits = Array(limits);
  c.segments = static_cast<tPolyCurveSegment*>(
      MemAlloc0F2(orders.size() * sizeof(tPolyCurveSegment), __FILE__, __LINE__));
  for (size_t i = 0; i < orders.size(); ++i) {
    std::vector<tCoefficient> w;
    std::vector<double> d;
    for (int p = 0; p < orders[i]; ++p) {
      // Segment and position can be read back from each value: for i = 1, p = 2 this stores (102,
      // 302, 502), and the denominator is 1 + 1 + 0.2 = 2.2.
      w.push_back({100.0 * i + p, 200 + 100.0 * i + p, 400 + 100.0 * i + p});
      d.push_back(1 + i + p / 10.0);
    }
    // Each segment owns two separate arrays of its own order's length, which is why FreeCurve has
    // to visit the segments one by one.
    c.segments[i] = {orders[i], Array(w), Array(d)};
  }
  return c;
}

// Releases the arrays inside the segments before the segment array, since their addresses are
// stored there. The struct itself belongs to the caller and is not freed.
void FreeCurve(tPolyCurve* c) {
  for (int i = 0; i < c->numOfSegments; ++i) {
    Release(&c->segments[i].weights);
    Release(&c->segments[i].denominator);
  }
  Release(&c->segments);
  Release(&c->limits);
}

// A 2-row (U) by 3-column (V) polynomial surface; patch [i][j] has orders
// (1 + i, 1 + j) and coefficient [a][b] = (1000 i + 100 j + 10 a + b, ...).
tPolySurface MakeSurface(int polyType) {
  tPolySurface s{};
  s.numOfSegmentsU = 2;
  s.numOfSegmentsV = 3;
  s.polyType = polyType;
  // Limits again number one more than the patches in their direction: 3 values for 2 rows, 4
  // values for 3 columns.
  s.limitsS = Array(std::vector<double>{0, 1, 2});
  s.limitsT = Array(std::vector<double>{0, 1, 2, 3});
  // The patches form a table of row pointers, each to its own block of three patches, so
  // FreeSurface has one block per row to release as well as the table.
  s.segments = static_cast<tPolySurfacePatch**>(MemAllocF2(2 * sizeof(void*), __FILE__, __LINE__));
  for (int i = 0; i < 2; ++i) {
    s.segments[i] = static_cast<tPolySurfacePatch*>(
        MemAllocF2(3 * sizeof(tPolySurfacePatch), __FILE__, __LINE__));
    for (int j = 0; j < 3; ++j) {
      tPolySurfacePatch& p = s.segments[i][j];
      p.ordU = 1 + i;
      p.ordV = 1 + j;
      // Weights and denominators are indexed [a][b] with the U power first: ordU row pointers,
      // each to an array of ordV entries.
      p.weights =
          static_cast<tCoefficient**>(MemAllocF2(p.ordU * sizeof(void*), __FILE__, __LINE__));
      p.denominators =
          static_cast<double**>(MemAllocF2(p.ordU * sizeof(void*), __FILE__, __LINE__));
      for (int a = 0; a < p.ordU; ++a) {
        std::vector<tCoefficient> w;
        std::vector<double> d;
        for (int b = 0; b < p.ordV; ++b) {
          // With a at most 1 and b at most 2 the digits never overlap, so every coefficient of the
          // surface has its own value. Patch [1][2] with a = 1, b = 2 gives 1212, and an index
          // mix-up shows at once.
          double v = 1000 * i + 100 * j + 10 * a + b;
          // The three components and the denominator are derived differently from v, so swapped
          // components are noticed too. Halves and quarters are exact in a double, which allows
          // the tests to compare with EXPECT_EQ.
          w.push_back({v, -v, v + 0.5});
          d.push_back(v + 0.25);
        }
        p.weights[a] = Array(w);
        p.denominators[a] = Array(d);
      }
    }
  }
  return s;
}

// Works from the innermost arrays outwards: coefficient rows, row tables, patch rows, then the
// patch table and limits. The loops read ordU and the segment counts, so these must still describe
// the allocated arrays.
void FreeSurface(tPolySurface* s) {
  for (int i = 0; i < s->numOfSegmentsU; ++i) {
    for (int j = 0; j < s->numOfSegmentsV; ++j) {
      tPolySurfacePatch& p = s->segments[i][j];
      for (int a = 0; a < p.ordU; ++a) {
        Release(&p.weights[a]);
        Release(&p.denominators[a]);
      }
      Release(&p.weights);
      Release(&p.denominators);
    }
    Release(&s->segments[i]);
  }
  Release(&s->segments);
  Release(&s->limitsS);
  Release(&s->limitsT);
}

// Checks the flat layout first, then the way back. The orders 2, 3 and 4 differ, so an offset
// computed from a constant order would fail.
TEST(KgsCurve, LayoutAndRoundTrip) {
  tPolyCurve c = MakeCurve({2, 3, 4}, BT_RATIONAL);
  KGSCurve k{};
  ASSERT_EQ(CCurveToKGSCurve(&c, &k), 0);
  // The count is the sum of the orders, 2 + 3 + 4 = 9; the coefficient array holds three runs of
  // that length, one each for x, y and z.
  EXPECT_EQ(k.numOfCoefficients, 9);
  EXPECT_EQ(k.numOfSegments, 3);
  EXPECT_EQ(k.isPolynomial, BT_RATIONAL);
  EXPECT_EQ(k.orders[2], 4);
  // Second segment: x coefficients at 2..4, y at 11..13 of the whole array.
  for (int p = 0; p < 3; ++p) {
    EXPECT_EQ(k.coefficients[2 + p], 100 + p);
    EXPECT_EQ(k.coefficients[11 + p], 300 + p);
    // The z run starts at 2 · 9 = 18, and the first segment takes two places, so segment 1 begins
    // at 20.
    EXPECT_EQ(k.coefficients[20 + p], 500 + p);
    EXPECT_DOUBLE_EQ(k.denominators[2 + p], 2 + p / 10.0);
  }
  EXPECT_EQ(k.limits[3], 1.5);
  // A target that already owns arrays is refused.
  EXPECT_EQ(CCurveToKGSCurve(&c, &k), KVSERR_INVALID_PARAMETER);

  tPolyCurve back{};
  ASSERT_EQ(KGSCurveToCCurve(&k, &back), 0);
  ASSERT_EQ(back.numOfSegments, 3);
  EXPECT_EQ(back.polyType, BT_RATIONAL);
  for (int i = 0; i < 3; ++i) {
    // Checked with ASSERT because the inner loop indexes both curves by this order; going on after
    // a mismatch could read past an array.
    ASSERT_EQ(back.segments[i].order, c.segments[i].order);
    for (int p = 0; p < back.segments[i].order; ++p) {
      EXPECT_EQ(back.segments[i].weights[p].u, c.segments[i].weights[p].u);
      EXPECT_EQ(back.segments[i].weights[p].w, c.segments[i].weights[p].w);
      EXPECT_EQ(back.segments[i].denominator[p], c.segments[i].denominator[p]);
    }
  }
  // The target now owns arrays, so a second conversion must be refused; overwriting its pointers
  // would lose them. FreeCurve can then still release the first result.
  EXPECT_EQ(KGSCurveToCCurve(&k, &back), KVSERR_INVALID_PARAMETER);
  FreeCurve(&back);
  FreeCurve(&c);
  KGSGeoObj holder{};
  holder.type = GT_POLYNOMIAL_CURVE;
  // This copies only the struct, so holder and k share the arrays. After the destroy call below,
  // the pointers left in k must not be used.
  holder.data.curve = k;
  EXPECT_EQ(DestroyGeoObjKGSCont(&holder), 0);
  EXPECT_EQ(holder.data.curve.orders, nullptr);
  EXPECT_EQ(holder.data.curve.numOfSegments, 0);
}

// MakeCurve fills in non-zero denominators whatever the type, so the zeros expected in the record
// show that the conversion ignores them for BT_POLYNOMIAL.
TEST(KgsCurve, PolynomialCurveKeepsDenominatorsZero) {
  tPolyCurve c = MakeCurve({2, 2}, BT_POLYNOMIAL);
  KGSCurve k{};
  ASSERT_EQ(CCurveToKGSCurve(&c, &k), 0);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(k.denominators[i], 0);
  tPolyCurve back{};
  ASSERT_EQ(KGSCurveToCCurve(&k, &back), 0);
  EXPECT_EQ(back.polyType, BT_POLYNOMIAL);
  // The way back still allocates a denominator array for a polynomial curve, and FreeCurve
  // releases it like any other.
  EXPECT_NE(back.segments[1].denominator, nullptr);
  FreeCurve(&back);
  FreeCurve(&c);
  KGSGeoObj holder{GT_POLYNOMIAL_CURVE, {}};
  holder.data.curve = k;
  DestroyGeoObjKGSCont(&holder);
}

TEST(KgsCurve, RefusesBadInput) {
  KGSCurve k{};
  tPolyCurve empty{};
  EXPECT_EQ(CCurveToKGSCurve(nullptr, &k), KVSERR_NULL_POINTER);
  EXPECT_EQ(CCurveToKGSCurve(&empty, &k), KVSERR_INVALID_PARAMETER);  // no segments
  // A store record whose orders add up to more coefficients than it holds.
  int orders[2] = {3, 3};
  double limits[3] = {0, 1, 2}, coeffs[12] = {}, den[4] = {};
  // The orders ask for 3 + 3 = 6 coefficients while the record holds 4, with 12 = 3 · 4
  // coordinates. The arrays are on the stack, so this record must not go to a destroy function.
  KGSCurve bad{2, 4, 1, orders, limits, coeffs, den};
  tPolyCurve out{};
  EXPECT_EQ(KGSCurveToCCurve(&bad, &out), KVSERR_INVALID_PARAMETER);
  // A refused conversion leaves no segments behind, so there is nothing to release here.
  EXPECT_EQ(out.segments, nullptr);
}

TEST(KgsSurface, PatchIndicesAndRoundTrip) {
  tPolySurface s = MakeSurface(BT_RATIONAL);
  KGSGeoObj rec{};
  kvs_geometry_object obj{};
  obj.type = GT_POLYNOMIAL_SURFACE;
  // obj shares its arrays with s. They are released once, through FreeSurface(&s), and obj is
  // never destroyed itself.
  obj.data.polySurface = s;
  ASSERT_EQ(CGeoObjToKGSGeoObj(&obj, &rec), 0);
  EXPECT_EQ(rec.type, GT_POLYNOMIAL_SURFACE);
  const KGSSurface& k = rec.data.surface;
  EXPECT_EQ(k.numOfPatches, 6);
  // Orders (1 + i, 1 + j): 1·1 + 1·2 + 1·3 + 2·1 + 2·2 + 2·3 = 18 coefficients.
  EXPECT_EQ(k.numOfCoefficients, 18);
  // Patch [1][2] has store index 2·2 + 1 = 5.
  EXPECT_EQ(k.ordersU[5], 2);
  EXPECT_EQ(k.ordersV[5], 3);
  // Patch [1][0] (index 1) follows patch [0][0] (one coefficient): its
  // coefficients start at 1, U power fastest: [0][0], [1][0].
  EXPECT_EQ(k.coefficients[1], 1000);
  // Patch [1][0] has ordU = 2 and ordV = 1, so its two coefficients fill places 1 and 2: a = 0
  // gives 1000 and a = 1 gives 1010.
  EXPECT_EQ(k.coefficients[2], 1010);
  // The second coordinate run begins after all 18 first coordinates, so the same coefficient is
  // found at 18 + 1 with its negated value.
  EXPECT_EQ(k.coefficients[18 + 1], -1000);
  EXPECT_EQ(k.denominators[2], 1010.25);

  kvs_geometry_object back{};
  ASSERT_EQ(KGSGeoObjToCGeoObj(&rec, &back), 0);
  EXPECT_EQ(back.type, GT_POLYNOMIAL_SURFACE);
  const tPolySurface& b = back.data.polySurface;
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 3; ++j) {
      const tPolySurfacePatch &p = b.segments[i][j], &q = s.segments[i][j];
      // The orders must agree before the loops below use them as bounds for both surfaces.
      ASSERT_EQ(p.ordU, q.ordU);
      ASSERT_EQ(p.ordV, q.ordV);
      for (int a = 0; a < p.ordU; ++a)
        for (int c = 0; c < p.ordV; ++c) {
          EXPECT_EQ(p.weights[a][c].u, q.weights[a][c].u);
          EXPECT_EQ(p.weights[a][c].w, q.weights[a][c].w);
          EXPECT_EQ(p.denominators[a][c], q.denominators[a][c]);
        }
    }
  EXPECT_EQ(b.limitsT[3], 3);
  // FreeSurface needs a non-const pointer and b is a const reference, so the struct is copied; the
  // copy points to the same arrays, which are released only through it.
  tPolySurface bs = back.data.polySurface;
  FreeSurface(&bs);
  FreeSurface(&s);
  EXPECT_EQ(DestroyGeoObjKGSCont(&rec), 0);
}

TEST(KgsBSpline, CurveAndSurfaceRoundTrip) {
  tBSplineCurve c{};
  c.bspType = BT_RATIONAL;
  c.order = 3;
  // The knot count is control points plus order, here 3 + 3 = 6; the surface below keeps the same
  // rule with 2 + 2 in U and 3 + 3 in V.
  c.numOfKnots = 6;
  c.knots = Array(std::vector<double>{0, 0, 0, 1, 1, 1});
  c.numOfControlPts = 3;
  c.controlPts = Array(std::vector<t3DPoint>{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
  c.weights = Array(std::vector<double>{1, 0.5, 1});
  c.tmin = 0;
  c.tmax = 1;
  KGSBSplCrv k{};
  ASSERT_EQ(CBSplCrvToKGSBSplCrv(&c, &k), 0);
  // Points are split into separate x, y and z arrays in the record: y[1] comes from {4, 5, 6} and
  // z[2] from {7, 8, 9}.
  EXPECT_EQ(k.y[1], 5);
  EXPECT_EQ(k.z[2], 9);
  EXPECT_EQ(k.knots[3], 1);
  tBSplineCurve back{};
  ASSERT_EQ(KGSBSplCrvToCBSplCrv(&k, &back), 0);
  EXPECT_EQ(back.controlPts[2].x, 7);
  EXPECT_EQ(back.weights[1], 0.5);
  EXPECT_EQ(back.tmax, 1);
  EXPECT_EQ(KGSBSplCrvToCBSplCrv(&k, &back), KVSERR_INVALID_PARAMETER);
  // The original and the converted curve own separate arrays, so both sets are released; the
  // record's arrays go through holder below.
  for (tBSplineCurve* x : {&c, &back}) {
    Release(&x->knots);
    Release(&x->controlPts);
    Release(&x->weights);
  }
  KGSGeoObj holder{GT_BSPLINE_CURVE, {}};
  holder.data.bsplCrv = k;
  EXPECT_EQ(DestroyGeoObjKGSCont(&holder), 0);

  // Surface of 2 (U) × 3 (V) control points; [i][j] has index j·2 + i.
  tBSplineSurface s{};
  s.bspType = BT_POLYNOMIAL;
  s.ordU = 2;
  s.ordV = 3;
  s.numOfKnotsU = 4;
  s.knotsU = Array(std::vector<double>{0, 0, 1, 1});
  s.numOfKnotsV = 6;
  s.knotsV = Array(std::vector<double>{0, 0, 0, 1, 1, 1});
  s.numOfControlPtsU = 2;
  s.numOfControlPtsV = 3;
  // Control points and weights are tables with one row per U index, each row running over V. The
  // record stores the same grid as one flat array with U fastest.
  s.controlPts = static_cast<t3DPoint**>(MemAllocF2(2 * sizeof(void*), __FILE__, __LINE__));
  s.weights = static_cast<double**>(MemAllocF2(2 * sizeof(void*), __FILE__, __LINE__));
  for (int i = 0; i < 2; ++i) {
    std::vector<t3DPoint> row;
    std::vector<double> w;
    for (int j = 0; j < 3; ++j) {
      row.push_back({double(i), double(j), 10.0 * i + j});
      w.push_back(1 + 10.0 * i + j);
    }
    s.controlPts[i] = Array(row);
    s.weights[i] = Array(w);
  }
  s.umax = s.vmax = 1;
  KGSBSplSrf ks{};
  ASSERT_EQ(CBSplSrfToKGSBSplSrf(&s, &ks), 0);
  EXPECT_EQ(ks.numOfControlPts, 6);
  // Point [1][2] lies at 2 · 2 + 1 = 5 and its z is 10 · 1 + 2 = 12. With V fastest, index 5 would
  // also be [1][2], so the weight check below is the one that tells the orders apart.
  EXPECT_EQ(ks.z[2 * 2 + 1], 12);       // [1][2]
  // Index 2 holds [0][1] with weight 1 + 0 + 1 = 2; with V fastest it would hold [0][2], whose
  // weight is 3.
  EXPECT_EQ(ks.weights[1 * 2 + 0], 2);  // [0][1]
  tBSplineSurface sb{};
  ASSERT_EQ(KGSBSplSrfToCBSplSrf(&ks, &sb), 0);
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 3; ++j) {
      EXPECT_EQ(sb.controlPts[i][j].z, s.controlPts[i][j].z);
      EXPECT_EQ(sb.weights[i][j], s.weights[i][j]);
    }
  EXPECT_EQ(sb.knotsV[5], 1);
  EXPECT_EQ(sb.vmax, 1);
  for (tBSplineSurface* x : {&s, &sb}) {
    for (int i = 0; i < 2; ++i) {
      Release(&x->controlPts[i]);
      Release(&x->weights[i]);
    }
    Release(&x->controlPts);
    Release(&x->weights);
    Release(&x->knotsU);
    Release(&x->knotsV);
  }
  KGSGeoObj sh{GT_BSPLINE_SURFACE, {}};
  sh.data.bsplSrf = ks;
  EXPECT_EQ(DestroyGeoObjKGSCont(&sh), 0);
}

TEST(KgsRecords, CreateAndDestroy) {
  // In order: 5 curve points, a 3 × 4 grid of surface points, 2 segments, 0 × 0 patch rows and
  // columns, 9 curve knots, 6 and 7 surface knots, 7 coefficients. Each type reads only the sizes
  // it needs, so one table serves all the calls.
  tGeoObjSizes sizes{5, 3, 4, 2, 0, 0, 9, 6, 7, 7};
  KGSGeoObj* rec = nullptr;
  ASSERT_EQ(CreateGeoObjKGS(GT_BSPLINE_SURFACE, &rec, &sizes), 0);
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec->data.bsplSrf.numOfControlPts, 12);
  EXPECT_EQ(rec->data.bsplSrf.numOfKnotsV, 7);
  rec->data.bsplSrf.x[11] = 1;  // the arrays hold what the sizes say
  rec->data.bsplSrf.knotsV[6] = 1;
  // The pointer is already set: refused, nothing allocated.
  EXPECT_EQ(CreateGeoObjKGS(GT_BSPLINE_CURVE, &rec, &sizes), KVSERR_INVALID_PARAMETER);
  // Destroying also resets the pointer to null, which the later create calls depend on, since they
  // refuse a pointer that is already set.
  EXPECT_EQ(DestroyGeoObjKGS(&rec), 0);
  EXPECT_EQ(rec, nullptr);
  EXPECT_EQ(DestroyGeoObjKGS(&rec), KVSERR_NULL_POINTER);

  for (int type : {GT_POLYNOMIAL_CURVE, GT_POLYNOMIAL_SURFACE, GT_BSPLINE_CURVE}) {
    ASSERT_EQ(CreateGeoObjKGS(type, &rec, &sizes), 0) << type;
    EXPECT_EQ(DestroyGeoObjKGS(&rec), 0);
  }
  ASSERT_EQ(CreateGeoObjKGS(GT_POLYNOMIAL_CURVE, &rec, &sizes), 0);
  EXPECT_EQ(rec->data.curve.numOfSegments, 2);
  rec->data.curve.coefficients[20] = 1;  // 3 × 7 coefficients
  DestroyGeoObjKGS(&rec);

  // A grid of more points than an int counts: no memory for it, the record
  // kept with its payload cleared.
  const tGeoObjSizes huge{0, 65536, 65536, 0, 0, 0, 0, 4, 4, 0};
  ASSERT_EQ(CreateGeoObjKGS(GT_BSPLINE_SURFACE, &rec, &huge), KVSERR_OUT_OF_MEM);
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec->data.bsplSrf.numOfControlPts, 0);
  EXPECT_EQ(rec->data.bsplSrf.x, nullptr);
  // A create call that runs out of memory still hands back a record, so the caller has to destroy
  // it even after the error.
  EXPECT_EQ(DestroyGeoObjKGS(&rec), 0);

  // An unsupported type is created but cannot be destroyed here.
  EXPECT_EQ(CreateGeoObjKGS(GT_CIRCLE, &rec, &sizes), KVSERR_NOT_YET_IMPLEMENTED);
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec->type, GT_CIRCLE);
  EXPECT_EQ(DestroyGeoObjKGS(&rec), KVSERR_NOT_YET_IMPLEMENTED);
  EXPECT_NE(rec, nullptr);
  // The refused destroy left the record allocated and the pointer set, so the test frees the block
  // directly.
  MemFreeF2(&rec, __FILE__, __LINE__);
  EXPECT_EQ(CreateGeoObjKGS(GT_POLYNOMIAL_CURVE, nullptr, &sizes), KVSERR_NULL_POINTER);
  EXPECT_EQ(CreateGeoObjKGS(GT_POLYNOMIAL_CURVE, &rec, nullptr), KVSERR_NULL_POINTER);
}

// A store record converts only into a plain object that its release
// (DestroyGeoObjCont) frees completely: one without segments, patches,
// knots or control points owns no arrays, and a B-spline record with only
// a part of them is refused.
TEST(KgsRecords, PlainObjectsFromEmptyPartsOwnNothingTheirReleaseKeeps) {
  struct Case {
    const char* what;
    int type;
    tGeoObjSizes sizes;
    // The result expected from KGSGeoObjToCGeoObj; creating the record must succeed in every case,
    // even with a column count of -1.
    int result;
  };
  // Sizes: B-spline curve points, surface points U, V, segments or patches,
  // segments U, V, curve knots, surface knots U, V, coefficients.
  const std::vector<Case> cases = {
      {"curve without segments", GT_POLYNOMIAL_CURVE, {0, 0, 0, 0, 0, 0, 0, 0, 0, 3}, 0},
      {"surface without rows", GT_POLYNOMIAL_SURFACE, {0, 0, 0, 2, 0, 2, 0, 0, 0, 3}, 0},
      {"surface without columns", GT_POLYNOMIAL_SURFACE, {0, 0, 0, 2, 2, -1, 0, 0, 0, 3}, 0},
      {"empty B-spline curve", GT_BSPLINE_CURVE, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0},
      {"B-spline curve of knots only",
       GT_BSPLINE_CURVE,
       {0, 0, 0, 0, 0, 0, 4, 0, 0, 0},
       KVSERR_INVALID_PARAMETER},
      {"B-spline curve without knots",
       GT_BSPLINE_CURVE,
       {3, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       KVSERR_INVALID_PARAMETER},
      {"empty B-spline surface", GT_BSPLINE_SURFACE, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0},
      {"B-spline surface without knots in V",
       GT_BSPLINE_SURFACE,
       {0, 2, 2, 0, 0, 0, 0, 4, 0, 0},
       KVSERR_INVALID_PARAMETER},
      {"B-spline surface of knots only",
       GT_BSPLINE_SURFACE,
       {0, 0, 0, 0, 0, 0, 0, 4, 4, 0},
       KVSERR_INVALID_PARAMETER},
      {"B-spline surface of points only",
       GT_BSPLINE_SURFACE,
       {0, 2, 3, 0, 0, 0, 0, 0, 0, 0},
       KVSERR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KGSGeoObj* rec = nullptr;
    ASSERT_EQ(CreateGeoObjKGS(c.type, &rec, &c.sizes), 0);
    kvs_geometry_object obj{};
    EXPECT_EQ(KGSGeoObjToCGeoObj(rec, &obj), c.result);
    // The pointers are checked only after a successful conversion; each must be null rather than
    // point to an array of length zero.
    if (c.result == 0) {
      switch (c.type) {
        case GT_POLYNOMIAL_CURVE:
          EXPECT_EQ(obj.data.polyCurve.limits, nullptr);
          EXPECT_EQ(obj.data.polyCurve.segments, nullptr);
          break;
        case GT_POLYNOMIAL_SURFACE:
          EXPECT_EQ(obj.data.polySurface.limitsS, nullptr);
          EXPECT_EQ(obj.data.polySurface.limitsT, nullptr);
          EXPECT_EQ(obj.data.polySurface.segments, nullptr);
          break;
        case GT_BSPLINE_CURVE:
          EXPECT_EQ(obj.data.bsplineCurve.knots, nullptr);
          EXPECT_EQ(obj.data.bsplineCurve.controlPts, nullptr);
          break;
        // The remaining type in the table is GT_BSPLINE_SURFACE.
        default:
          EXPECT_EQ(obj.data.bsplineSurface.knotsU, nullptr);
          EXPECT_EQ(obj.data.bsplineSurface.controlPts, nullptr);
          break;
      }
    }
    // The release must succeed after a refused conversion too, so a refusal has to leave obj in a
    // state that can be destroyed. The record is separate and is destroyed on its own.
    EXPECT_EQ(DestroyGeoObjCont(&obj), 0);
    EXPECT_EQ(DestroyGeoObjKGS(&rec), 0);
  }
}

TEST(KgsRecords, GeoObjectConversionTypes) {
  kvs_geometry_object obj{};
  obj.type = GT_CIRCLE;
  KGSGeoObj rec{};
  EXPECT_EQ(CGeoObjToKGSGeoObj(&obj, &rec), KVSERR_NOT_YET_IMPLEMENTED);
  // The type is written to the record although its data cannot be converted, and the next call
  // uses that record as its unsupported source.
  EXPECT_EQ(rec.type, GT_CIRCLE);
  kvs_geometry_object out{};
  EXPECT_EQ(KGSGeoObjToCGeoObj(&rec, &out), KVSERR_NOT_YET_IMPLEMENTED);
  char name[] = "named";
  out.name = name;
  // The record type is still unsupported, yet the error is now KVSERR_INVALID_PARAMETER: a target
  // with a name is refused before the type is looked at.
  EXPECT_EQ(KGSGeoObjToCGeoObj(&rec, &out), KVSERR_INVALID_PARAMETER);
  // The target still has its name, so the null check has to come before the check of the target.
  EXPECT_EQ(KGSGeoObjToCGeoObj(nullptr, &out), KVSERR_NULL_POINTER);
}

TEST(KgsPlanes, PlaneForms) {
  // A plane is nx·x + ny·y + nz·z = d. The expected point is where it meets the axis of a largest
  // normal component, x in the two rows with ties: {2, 1, -2, 3} gives 3 / 2 = 1.5 on x.
  struct Case {
    CPlane plane;
    double px, py, pz;
  } cases[] = {
      {{0, 0, 1, 5}, 0, 0, 5},   {{0, 0, 2, 10}, 0, 0, 5},  // a non-unit normal
      {{0, -3, 0, 6}, 0, -2, 0}, {{2, 1, -2, 3}, 1.5, 0, 0}, {{-1, 1, 1, 2}, -2, 0, 0},
  };
  for (const Case& c : cases) {
    CPlanePV pv;
    ASSERT_EQ(CPlaneToCPlanePV(&c.plane, &pv), 0);
    double len =
        std::sqrt(c.plane.nx * c.plane.nx + c.plane.ny * c.plane.ny + c.plane.nz * c.plane.nz);
    EXPECT_NEAR(pv.normal.x, c.plane.nx / len, 1e-15);
    EXPECT_NEAR(pv.normal.z, c.plane.nz / len, 1e-15);
    EXPECT_NEAR(pv.point.x, c.px, 1e-15);
    EXPECT_NEAR(pv.point.y, c.py, 1e-15);
    EXPECT_NEAR(pv.point.z, c.pz, 1e-15);
    // The point lies on the plane; u, v are unit, perpendicular, and span it.
    EXPECT_NEAR(c.plane.nx * pv.point.x + c.plane.ny * pv.point.y + c.plane.nz * pv.point.z,
                c.plane.d, 1e-12);
    auto dot = [](const t3DVector& a, const t3DVector& b) {
      return a.x * b.x + a.y * b.y + a.z * b.z;
    };
    EXPECT_NEAR(dot(pv.u, pv.u), 1, 1e-15);
    EXPECT_NEAR(dot(pv.v, pv.v), 1, 1e-15);
    EXPECT_NEAR(dot(pv.u, pv.v), 0, 1e-15);
    EXPECT_NEAR(dot(pv.u, pv.normal), 0, 1e-15);
    EXPECT_NEAR(dot(pv.v, pv.normal), 0, 1e-15);
    // And back: the same plane up to the normal's length.
    CPlane back;
    ASSERT_EQ(CPlanePVToCPlane(&pv, &back), 0);
    // The normal comes back with unit length, so d shrinks with it: for {2, 1, -2, 3} the length
    // is 3 and d becomes 1.
    EXPECT_NEAR(back.d, c.plane.d / len, 1e-14);
  }
  CPlanePV pv{{1, 2, 3}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}};
  CPlane p;
  ASSERT_EQ(CPlanePVToCPlane(&pv, &p), 0);
  EXPECT_EQ(p.ny, 1);
  // d is the normal times the point: (0, 1, 0) · (1, 2, 3) = 2.
  EXPECT_EQ(p.d, 2);
  CPlane zero{0, 0, 0, 1};
  // A zero normal gives no direction to scale to unit length. The refused call must leave pv as it
  // was, because the copy below still expects its point with z = 3.
  EXPECT_EQ(CPlaneToCPlanePV(&zero, &pv), KVSERR_INVALID_PARAMETER);
  EXPECT_EQ(CPlaneToCPlanePV(nullptr, &pv), KVSERR_NULL_POINTER);
  CPlanePV copy;
  EXPECT_EQ(KGSPlaneToCPlanePV(&pv, &copy), 0);
  EXPECT_EQ(copy.point.z, 3);
  CLine line{{1, 2, 3}, {4, 5, 6}}, lc;
  EXPECT_EQ(KGSLineToCLine(&line, &lc), 0);
  EXPECT_EQ(lc.p2.z, 6);
  EXPECT_EQ(KGSLineToCLine(nullptr, &lc), KVSERR_NULL_POINTER);
}

}  // namespace KORVEL_UNITY_ID
