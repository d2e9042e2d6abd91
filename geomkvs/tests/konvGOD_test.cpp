// Conversion in all four directions against Open CASCADE's evaluation of the
// B-spline and Horner evaluation of the polynomial form.
#include "geomkvs/konvGOD.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "base/memory.h"
#include "geomkvs/CreateConeFromPolygons.h"
#include "geomkvs/tests/geomkvs_test_util.h"

namespace KORVEL_UNITY_ID {

using geomkvs_test::Dist;
using geomkvs_test::Obj;
using geomkvs_test::OcctCurve;
using geomkvs_test::OcctSurface;

// Raw array of n elements from the library's allocator. Records filled with it are handed to
// DestroyGeoObjCont when their Obj goes out of scope, so their arrays have to come from there and
// not from new. No constructor runs, so T must be a plain number or record.
template <class T>
T* Arr(long long n) {
  return static_cast<T*>(MemAlloc0F2(n * sizeof(T), __FILE__, __LINE__));
}

// A clamped knot vector over [a, b] for n control points of order k, its
// inner knots random and, when there are two or more and the order is above
// 2, the first one doubled.
std::vector<double> ClampedKnots(int n, int k, double a, double b, std::mt19937& rng) {
  // Needs n >= k, as n - k is the count of inner knots. The result has k + (n - k) + k = n + k
  // entries: n = 5 and k = 3 give 2 inner knots and 8 in all.
  std::uniform_real_distribution<double> d(a, b);
  std::vector<double> inner(n - k);
  for (double& t : inner) t = d(rng);
  std::sort(inner.begin(), inner.end());
  // Copying the smaller value over its neighbour keeps the vector sorted. Order 2 is left out
  // because a double knot there would equal the order and tear the curve apart, while from order 3
  // on it only lowers the smoothness.
  if (inner.size() >= 2 && k > 2) inner[1] = inner[0];
  std::vector<double> knots(k, a);
  knots.insert(knots.end(), inner.begin(), inner.end());
  knots.insert(knots.end(), k, b);
  return knots;
}

// Fills an empty record; pointers already in it would be overwritten without being released. The
// weights lie between 0.5 and 2, so the denominator of a rational curve stays positive. A
// polynomial curve gets a weights array too, all 1.
void RandomCurve(tBSplineCurve* c, int n, int k, bool rational, std::mt19937& rng) {
  std::uniform_real_distribution<double> d(-3.0, 3.0), w(0.5, 2.0);
  const std::vector<double> knots = ClampedKnots(n, k, -0.5, 1.5, rng);
  c->bspType = rational ? BT_RATIONAL : BT_POLYNOMIAL;
  c->order = k;
  c->numOfKnots = static_cast<int>(knots.size());
  c->knots = Arr<double>(c->numOfKnots);
  std::copy(knots.begin(), knots.end(), c->knots);
  c->numOfControlPts = n;
  c->controlPts = Arr<t3DPoint>(n);
  c->weights = Arr<double>(n);
  for (int i = 0; i < n; ++i) {
    c->controlPts[i] = {d(rng), d(rng), d(rng)};
    c->weights[i] = rational ? w(rng) : 1.0;
  }
  c->tmin = -0.5;
  c->tmax = 1.5;
}

// Surface counterpart of RandomCurve, also for an empty record. The two directions have different
// domains, [0, 2] and [-1, 1], so a mix-up of u and v shows in the results. Each row along u is an
// allocation of its own with nv entries.
void RandomSurface(tBSplineSurface* s, int nu, int nv, int ku, int kv, bool rational,
                   std::mt19937& rng) {
  std::uniform_real_distribution<double> d(-3.0, 3.0), w(0.5, 2.0);
  const std::vector<double> uk = ClampedKnots(nu, ku, 0.0, 2.0, rng);
  const std::vector<double> vk = ClampedKnots(nv, kv, -1.0, 1.0, rng);
  s->bspType = rational ? BT_RATIONAL : BT_POLYNOMIAL;
  s->ordU = ku;
  s->ordV = kv;
  s->numOfKnotsU = static_cast<int>(uk.size());
  s->knotsU = Arr<double>(s->numOfKnotsU);
  std::copy(uk.begin(), uk.end(), s->knotsU);
  s->numOfKnotsV = static_cast<int>(vk.size());
  s->knotsV = Arr<double>(s->numOfKnotsV);
  std::copy(vk.begin(), vk.end(), s->knotsV);
  s->numOfControlPtsU = nu;
  s->numOfControlPtsV = nv;
  s->controlPts = Arr<t3DPoint*>(nu);
  s->weights = Arr<double*>(nu);
  for (int i = 0; i < nu; ++i) {
    s->controlPts[i] = Arr<t3DPoint>(nv);
    s->weights[i] = Arr<double>(nv);
    for (int j = 0; j < nv; ++j) {
      s->controlPts[i][j] = {d(rng), d(rng), d(rng)};
      s->weights[i][j] = rational ? w(rng) : 1.0;
    }
  }
  s->umin = 0.0;
  s->umax = 2.0;
  s->vmin = -1.0;
  s->vmax = 1.0;
}

// Expects sorted knots and counts the strict steps, so repeated knots add nothing: {0, 0, 0, 1, 1,
// 2, 2, 2} gives 2. This is the number of segments a conversion has to produce.
int DistinctIntervals(const double* knots, int n) {
  int count = 0;
  for (int i = 0; i + 1 < n; ++i)
    if (knots[i + 1] > knots[i]) ++count;
  return count;
}

// Horner evaluation of a polynomial surface (patch: the first whose end
// limit is not below the parameter).
t3DPoint EvalPolySurface(const tPolySurface& s, double u, double v) {
  // A parameter equal to an inner limit stays in the patch that ends there. The index stops at the
  // last patch, so a parameter beyond the end is extrapolated from it and never reads past the
  // limits.
  int iu = 0, iv = 0;
  while (iu < s.numOfSegmentsU - 1 && u > s.limitsS[iu + 1]) ++iu;
  while (iv < s.numOfSegmentsV - 1 && v > s.limitsT[iv + 1]) ++iv;
  // The coefficients refer to a local parameter that runs from 0 to 1 in each patch: with limits 1
  // and 3, u = 2 becomes a = 0.5.
  const double a = (u - s.limitsS[iu]) / (s.limitsS[iu + 1] - s.limitsS[iu]);
  const double b = (v - s.limitsT[iv]) / (s.limitsT[iv + 1] - s.limitsT[iv]);
  const tPolySurfacePatch& p = s.segments[iu][iv];
  double x = 0, y = 0, z = 0, w = 0;
  // Two nested Horner schemes: the inner loop reduces row i to its value at b, the outer one
  // treats these row values as coefficients in a. A row 1, 2, 3 at b = 0.5 gives (3 * 0.5 + 2) *
  // 0.5 + 1 = 2.75.
  for (int i = p.ordU - 1; i >= 0; --i) {
    double rx = 0, ry = 0, rz = 0, rw = 0;
    for (int j = p.ordV - 1; j >= 0; --j) {
      rx = rx * b + p.weights[i][j].u;
      ry = ry * b + p.weights[i][j].v;
      rz = rz * b + p.weights[i][j].w;
      if (s.polyType == BT_RATIONAL) rw = rw * b + p.denominators[i][j];
    }
    x = x * a + rx;
    y = y * a + ry;
    z = z * a + rz;
    w = w * a + rw;
  }
  // The coefficients of a rational patch are numerators, so the division comes once, after both
  // sums are complete. For a polynomial patch w stays 0 and must not be used.
  if (s.polyType == BT_RATIONAL) return {x / w, y / w, z / w};
  return {x, y, z};
}

// Distance relative to the size of the reference point a, with the divisor held at 1 or more. A
// distance of 5e-10 at a point 5 away from the origin counts as 1e-10; near the origin the error
// is taken as absolute.
double Rel(const gp_Pnt& a, const t3DPoint& b) {
  return Dist(a, b) / std::max(1.0, std::sqrt(a.XYZ().SquareModulus()));
}

// The pairs cover equal types, a curve asked to become a surface, and a source type outside the
// four B-spline and polynomial forms. One destination serves all calls, so the last check on its
// type covers every refusal above it.
TEST(Conversion, UnsupportedPairsAndNullRecords) {
  Obj curve(GT_BSPLINE_CURVE), dst;
  std::mt19937 rng(1);
  RandomCurve(&curve.curve(), 5, 3, false, rng);
  const struct {
    int from, to;
  } pairs[] = {{GT_BSPLINE_CURVE, GT_BSPLINE_CURVE},
               {GT_BSPLINE_CURVE, GT_POLYNOMIAL_SURFACE},
               {GT_POLYNOMIAL_CURVE, GT_BSPLINE_SURFACE},
               {GT_POLYNOMIAL_CURVE, GT_POLYNOMIAL_CURVE},
               {GT_BSPLINE_SURFACE, GT_BSPLINE_SURFACE},
               {GT_POLYNOMIAL_SURFACE, GT_POLYNOMIAL_SURFACE},
               {GT_CIRCLE, GT_BSPLINE_CURVE}};
  // These sources carry a type and no data, so they own nothing and need no Obj.
  for (const auto& p : pairs) {
    kvs_geometry_object src{};
    src.type = p.from;
    EXPECT_EQ(konvGeoObjDataC(&src, p.to, dst.get()), KVSERR_INVALID_PARAMETER);
  }
  EXPECT_EQ(konvGeoObjDataC(nullptr, GT_POLYNOMIAL_CURVE, dst.get()), KVSERR_NULL_POINTER);
  EXPECT_EQ(konvGeoObjDataC(curve.get(), GT_POLYNOMIAL_CURVE, nullptr), KVSERR_NULL_POINTER);
  // An empty source and a destination with a name are refused by the record
  // functions.
  kvs_geometry_object empty{};
  empty.type = GT_POLYNOMIAL_CURVE;
  EXPECT_EQ(konvGeoObjDataC(&empty, GT_BSPLINE_CURVE, dst.get()), KVSERR_INVALID_PARAMETER);
  char name[] = "taken";
  dst->name = name;
  EXPECT_EQ(konvGeoObjDataC(curve.get(), GT_POLYNOMIAL_CURVE, dst.get()), KVSERR_INVALID_PARAMETER);
  // The name points to an array on the stack, so it has to be taken out again before dst is
  // released at the end of the test.
  dst->name = nullptr;
  EXPECT_EQ(dst->type, 0);
}

// Orders run from 2 to 5 and there are 3 to 7 inner knots. Even trials are rational, which ties
// rational curves to orders 2 and 4 and polynomial ones to 3 and 5; a change to either formula
// shifts this coverage.
TEST(Conversion, RandomCurvesBothWaysMatchOcct) {
  std::mt19937 rng(2024);
  for (int trial = 0; trial < 12; ++trial) {
    const bool rational = trial % 2 == 0;
    const int k = 2 + trial % 4, n = k + 3 + trial % 5;
    SCOPED_TRACE(testing::Message()
                 << "order " << k << " points " << n << " rational " << rational);
    Obj bs(GT_BSPLINE_CURVE), poly, back;
    RandomCurve(&bs.curve(), n, k, rational, rng);
    Handle(Geom_BSplineCurve) occ = OcctCurve(bs.curve());
    ASSERT_EQ(konvGeoObjDataC(bs.get(), GT_POLYNOMIAL_CURVE, poly.get()), 0);
    ASSERT_EQ(poly->type, GT_POLYNOMIAL_CURVE);
    const tPolyCurve& pc = poly->data.polyCurve;
    // The doubled inner knot gives no empty segment.
    EXPECT_EQ(pc.numOfSegments, DistinctIntervals(bs.curve().knots, bs.curve().numOfKnots));
    EXPECT_EQ(pc.polyType, rational ? BT_RATIONAL : BT_POLYNOMIAL);
    for (int i = 0; i < pc.numOfSegments; ++i) EXPECT_EQ(pc.segments[i].order, k);
    for (int i = 0; i < 500; ++i) {
      // i = 0 gives -0.5 and i = 499 gives 1.5, so both ends of the domain are among the samples.
      const double t = -0.5 + 2.0 * i / 499.0;
      t3DPoint p;
      ASSERT_EQ(EvalPolyCurve(poly.get(), t, &p), 0) << t;
      EXPECT_LE(Rel(occ->Value(t), p), 1e-10) << t;
    }
    // And back: a polynomial B-spline of the polynomial's segments (for a
    // rational source, of its numerators: denominators are not used).
    ASSERT_EQ(konvGeoObjDataC(poly.get(), GT_BSPLINE_CURVE, back.get()), 0);
    const tBSplineCurve& bc = back.curve();
    EXPECT_EQ(bc.bspType, BT_POLYNOMIAL);
    EXPECT_EQ(bc.order, k);
    // Neighbouring segments share their joint point: each adds k - 1 points, plus one for the
    // start. Order 4 with 3 segments gives 10 points and 14 knots.
    EXPECT_EQ(bc.numOfControlPts, (k - 1) * pc.numOfSegments + 1);
    EXPECT_EQ(bc.numOfKnots, k + bc.numOfControlPts);
    EXPECT_EQ(bc.tmin, -0.5);
    EXPECT_EQ(bc.tmax, 1.5);
    for (int i = 0; i < bc.numOfControlPts; ++i) EXPECT_EQ(bc.weights[i], 1.0);
    // A rational source has lost its denominators on the way back, so its result traces another
    // curve and only the counts, limits and weights above can be checked.
    if (!rational) {
      Handle(Geom_BSplineCurve) occBack = OcctCurve(bc);
      for (int i = 0; i < 500; ++i) {
        const double t = -0.5 + 2.0 * i / 499.0;
        EXPECT_LE(Rel(occBack->Value(t), geomkvs_test::P(occ->Value(t))), 1e-10) << t;
      }
    }
  }
}

TEST(Conversion, CurveShapesOfThePart) {
  // A clamped cubic of 4 points: one segment on [0, 1], and back.
  Obj cubic(GT_BSPLINE_CURVE), poly, back;
  std::mt19937 rng(5);
  // With as many points as the order there are no inner knots, just -0.5 and 1.5 four times each.
  // Such a curve has one set of control points for its domain, so the way back must return the
  // original points and not merely the same shape.
  RandomCurve(&cubic.curve(), 4, 4, false, rng);
  ASSERT_EQ(konvGeoObjDataC(cubic.get(), GT_POLYNOMIAL_CURVE, poly.get()), 0);
  ASSERT_EQ(poly->data.polyCurve.numOfSegments, 1);
  EXPECT_EQ(poly->data.polyCurve.segments[0].order, 4);
  EXPECT_EQ(poly->data.polyCurve.limits[0], -0.5);
  EXPECT_EQ(poly->data.polyCurve.limits[1], 1.5);
  ASSERT_EQ(konvGeoObjDataC(poly.get(), GT_BSPLINE_CURVE, back.get()), 0);
  EXPECT_EQ(back.curve().numOfControlPts, 4);
  EXPECT_EQ(back.curve().numOfKnots, 8);
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(Dist(back.curve().controlPts[i], cubic.curve().controlPts[i]), 0.0, 1e-12);
    EXPECT_EQ(back.curve().weights[i], 1.0);
  }

  // Segments of orders 2 and 4: raised to 4, 7 points, 11 knots.
  Obj mixed(GT_POLYNOMIAL_CURVE), raised;
  tPolyCurve& m = mixed->data.polyCurve;
  m.numOfSegments = 2;
  m.polyType = BT_POLYNOMIAL;
  m.limits = Arr<double>(3);
  m.limits[0] = 0.0;
  m.limits[1] = 1.0;
  m.limits[2] = 3.0;
  m.segments = Arr<tPolyCurveSegment>(2);
  m.segments[0].order = 2;
  m.segments[0].weights = Arr<tCoefficient>(2);
  m.segments[0].weights[0] = {0, 0, 0};
  m.segments[0].weights[1] = {1, 2, 0};
  m.segments[1].order = 4;
  m.segments[1].weights = Arr<tCoefficient>(4);
  // The first segment ends at (0, 0, 0) + (1, 2, 0) = (1, 2, 0), which is the constant of the
  // second. The two have to meet, because the B-spline keeps a single control point for the joint.
  m.segments[1].weights[0] = {1, 2, 0};
  m.segments[1].weights[1] = {1, 0, 1};
  m.segments[1].weights[2] = {0, -1, 2};
  m.segments[1].weights[3] = {0.5, 0, -1};
  ASSERT_EQ(konvGeoObjDataC(mixed.get(), GT_BSPLINE_CURVE, raised.get()), 0);
  const tBSplineCurve& r = raised.curve();
  EXPECT_EQ(r.order, 4);
  EXPECT_EQ(r.numOfControlPts, 7);
  ASSERT_EQ(r.numOfKnots, 11);
  // The end limits appear as often as the order, 4 times, and the inner limit 1 once less, 3
  // times. That makes 11 knots, the 7 points plus the order.
  const double knots[11] = {0, 0, 0, 0, 1, 1, 1, 3, 3, 3, 3};
  for (int i = 0; i < 11; ++i) EXPECT_EQ(r.knots[i], knots[i]);
  Handle(Geom_BSplineCurve) occ = OcctCurve(r);
  for (int i = 0; i <= 100; ++i) {
    const double t = 3.0 * i / 100.0;
    t3DPoint p;
    ASSERT_EQ(EvalPolyCurve(mixed.get(), t, &p), 0);
    EXPECT_LE(Dist(occ->Value(t), p), 1e-12) << t;
  }
}

TEST(Conversion, CapacityRefusalsLeaveTheDestinationUntouched) {
  std::mt19937 rng(9);
  Obj big(GT_BSPLINE_CURVE);
  RandomCurve(&big.curve(), 10001, 3, false, rng);
  kvs_geometry_object dst;
  // The whole record is compared byte by byte later, so memset sets it completely, padding
  // included. The odd type value acts as a marker that a premature write would destroy.
  std::memset(&dst, 0, sizeof(dst));
  dst.type = 4711;
  const kvs_geometry_object before = dst;
  EXPECT_EQ(konvGeoObjDataC(big.get(), GT_POLYNOMIAL_CURVE, &dst), 401);
  EXPECT_EQ(std::memcmp(&dst, &before, sizeof(dst)), 0);
  // bspType neither 0 nor 1.
  Obj odd(GT_BSPLINE_CURVE);
  RandomCurve(&odd.curve(), 6, 3, false, rng);
  // Changed only after the record has been filled, so its arrays are complete and the type is the
  // one thing wrong with it.
  odd.curve().bspType = 2;
  EXPECT_EQ(konvGeoObjDataC(odd.get(), GT_POLYNOMIAL_CURVE, &dst), 601);
  Obj oddSurface(GT_BSPLINE_SURFACE);
  RandomSurface(&oddSurface.surface(), 4, 4, 3, 3, false, rng);
  oddSurface.surface().bspType = 7;
  EXPECT_EQ(konvGeoObjDataC(oddSurface.get(), GT_POLYNOMIAL_SURFACE, &dst), 1101);
  // 286 control points along v.
  Obj wide(GT_BSPLINE_SURFACE);
  RandomSurface(&wide.surface(), 4, 286, 2, 2, false, rng);
  EXPECT_EQ(konvGeoObjDataC(wide.get(), GT_POLYNOMIAL_SURFACE, &dst), 31);
  // The same dst went through the three later refusals as well, so this one comparison covers them
  // all.
  EXPECT_EQ(std::memcmp(&dst, &before, sizeof(dst)), 0);
}

// A polynomial surface of nu × nv bicubic patches: the B-spline-to-polynomial
// conversion of a random surface with that many distinct intervals.
void PolySurfaceOfPatches(Obj* poly, int nu, int nv, std::mt19937& rng) {
  // nu + 3 points of order 4 leave nu - 1 inner knots and so nu intervals, provided that the inner
  // knots are distinct. The helper returns void because ASSERT macros need that; a failure here
  // ends the helper, not the test that called it.
  Obj bs(GT_BSPLINE_SURFACE);
  RandomSurface(&bs.surface(), nu + 3, nv + 3, 4, 4, false, rng);
  // Distinct inner knots only.
  for (int i = 0; i < nu - 1; ++i) bs.surface().knotsU[4 + i] = 2.0 * (i + 1) / nu;
  // Replaces the random inner knots, of which RandomSurface makes the first two equal, which would
  // cost one interval. Index 4 skips the clamped start; nv = 4 gives -0.5, 0 and 0.5, and nv = 1
  // has nothing to replace.
  for (int j = 0; j < nv - 1; ++j) bs.surface().knotsV[4 + j] = -1.0 + 2.0 * (j + 1) / nv;
  ASSERT_EQ(konvGeoObjDataC(bs.get(), GT_POLYNOMIAL_SURFACE, poly->get()), 0);
  ASSERT_EQ((*poly)->data.polySurface.numOfSegmentsU, nu);
  ASSERT_EQ((*poly)->data.polySurface.numOfSegmentsV, nv);
}

// The v direction always has two inner knots, which ClampedKnots makes equal, so every surface
// here has a double knot in v and two patches along it.
TEST(Conversion, RandomSurfacesBothWaysMatchOcct) {
  std::mt19937 rng(77);
  for (int trial = 0; trial < 6; ++trial) {
    const bool rational = trial % 2 == 0;
    const int ku = 2 + trial % 3, kv = 4 - trial % 2;
    const int nu = ku + 3 + trial % 2, nv = kv + 2;
    SCOPED_TRACE(testing::Message() << ku << "x" << kv << " rational " << rational);
    Obj bs(GT_BSPLINE_SURFACE), poly, back;
    RandomSurface(&bs.surface(), nu, nv, ku, kv, rational, rng);
    Handle(Geom_BSplineSurface) occ = OcctSurface(bs.surface());
    ASSERT_EQ(konvGeoObjDataC(bs.get(), GT_POLYNOMIAL_SURFACE, poly.get()), 0);
    const tPolySurface& ps = poly->data.polySurface;
    EXPECT_EQ(ps.numOfSegmentsU, DistinctIntervals(bs.surface().knotsU, bs.surface().numOfKnotsU));
    EXPECT_EQ(ps.numOfSegmentsV, DistinctIntervals(bs.surface().knotsV, bs.surface().numOfKnotsV));
    EXPECT_EQ(ps.polyType, rational ? BT_RATIONAL : BT_POLYNOMIAL);
    std::uniform_real_distribution<double> du(0.0, 2.0), dv(-1.0, 1.0);
    for (int i = 0; i < 500; ++i) {
      // The first four samples are the corners (0, -1), (2, -1), (0, 1) and (2, 1), which random
      // draws would practically never hit; the rest are random.
      const double u = i < 4 ? (i % 2) * 2.0 : du(rng), v = i < 4 ? (i / 2) * 2.0 - 1.0 : dv(rng);
      EXPECT_LE(Rel(occ->Value(u, v), EvalPolySurface(ps, u, v)), 1e-10) << u << " " << v;
    }
    ASSERT_EQ(konvGeoObjDataC(poly.get(), GT_BSPLINE_SURFACE, back.get()), 0);
    const tBSplineSurface& b = back.surface();
    EXPECT_EQ(b.bspType, BT_POLYNOMIAL);
    EXPECT_EQ(b.numOfControlPtsU, (b.ordU - 1) * ps.numOfSegmentsU + 1);
    EXPECT_EQ(b.numOfControlPtsV, (b.ordV - 1) * ps.numOfSegmentsV + 1);
    EXPECT_EQ(b.umin, 0.0);
    EXPECT_EQ(b.vmax, 1.0);
    if (!rational) {
      Handle(Geom_BSplineSurface) occBack = OcctSurface(b);
      for (int i = 0; i < 200; ++i) {
        const double u = du(rng), v = dv(rng);
        EXPECT_LE(Rel(occBack->Value(u, v), geomkvs_test::P(occ->Value(u, v))), 1e-10);
      }
    }
  }
}

TEST(Conversion, WeightsOfAPolynomialSurfaceAreNotRead) {
  std::mt19937 rng(12);
  Obj bs(GT_BSPLINE_SURFACE), poly;
  RandomSurface(&bs.surface(), 5, 6, 3, 4, false, rng);
  // The reference has to be built before the weights change. The new weights differ from row to
  // row, since one common factor would cancel out in a rational evaluation and go unnoticed.
  Handle(Geom_BSplineSurface) occ = OcctSurface(bs.surface());  // non-rational
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 6; ++j) bs.surface().weights[i][j] = 2.0 + i;
  ASSERT_EQ(konvGeoObjDataC(bs.get(), GT_POLYNOMIAL_SURFACE, poly.get()), 0);
  std::uniform_real_distribution<double> du(0.0, 2.0), dv(-1.0, 1.0);
  for (int i = 0; i < 100; ++i) {
    const double u = du(rng), v = dv(rng);
    EXPECT_LE(Rel(occ->Value(u, v), EvalPolySurface(poly->data.polySurface, u, v)), 1e-10);
  }
}

TEST(Conversion, SurfaceCapacities) {
  std::mt19937 rng(3);
  // 20 × 20 bicubic patches need 61 points per direction and convert.
  Obj poly, back;
  PolySurfaceOfPatches(&poly, 20, 20, rng);
  ASSERT_EQ(konvGeoObjDataC(poly.get(), GT_BSPLINE_SURFACE, back.get()), 0);
  // 3 * 20 + 1 = 61, as each bicubic patch adds three points and shares its border with the next.
  EXPECT_EQ(back.surface().numOfControlPtsU, 61);
  EXPECT_EQ(back.surface().numOfControlPtsV, 61);
  // 70 × 1 need 211 along u: refused with 3, destination untouched.
  Obj longPoly;
  PolySurfaceOfPatches(&longPoly, 70, 1, rng);
  // A plain record is enough here: a refused call must leave it without arrays, so there is
  // nothing to release.
  kvs_geometry_object dst{};
  EXPECT_EQ(konvGeoObjDataC(longPoly.get(), GT_BSPLINE_SURFACE, &dst), 3);
  EXPECT_EQ(dst.type, 0);
  EXPECT_EQ(dst.data.bsplineSurface.controlPts, nullptr);
}

}  // namespace KORVEL_UNITY_ID
