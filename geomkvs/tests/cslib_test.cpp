// The Bezier library against Open CASCADE's Bezier curves and projection,
// closed-form derivatives of the monomial form, and central differences.
#include "geomkvs/cslib.h"

#include <gtest/gtest.h>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <Geom_BezierCurve.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

#include <cmath>
#include <random>
#include <vector>

#include "geomkvs/tests/geomkvs_test_util.h"

namespace KORVEL_UNITY_ID {

// A Bezier curve of the given segment orders over the breakpoints, with
// random control points (component-major per segment).
struct Curve {
  VdaCurve c{};
  Curve(const std::vector<int>& orders, const std::vector<double>& params, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> d(-2.0, 2.0);
    // The ASSERT macros return from the function and cannot be used in a constructor, so a failed
    // allocation is only recorded here.
    EXPECT_EQ(AllocCurve(&c, static_cast<int>(orders.size()), orders.data()), 0);
    c.numSegments = static_cast<int>(orders.size());
    // The breakpoints number one more than the segments; the caller must pass matching lists.
    for (std::size_t i = 0; i < params.size(); ++i) c.params[i] = params[i];
    for (int i = 0; i < c.numSegments; ++i) {
      c.segments[i].order = orders[i];
      for (int j = 0; j < 3 * orders[i]; ++j) c.segments[i].coef[j] = d(rng);
    }
  }
  ~Curve() { FreeVdaCurve(&c); }
};

Handle(Geom_BezierCurve) OcctBezier(int k, const double* b) {
  TColgp_Array1OfPnt poles(1, k);
  // The coefficients hold all x, then all y, then all z, while OCCT counts poles from 1. For k = 4
  // the third pole takes b[2], b[6] and b[10].
  for (int j = 0; j < k; ++j) poles.SetValue(j + 1, gp_Pnt(b[j], b[k + j], b[2 * k + j]));
  return new Geom_BezierCurve(poles);
}

double Norm3(const double* a, const double* b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                   (a[2] - b[2]) * (a[2] - b[2]));
}

TEST(Bezier, SegmentValuesAndDerivativesMatchOcctAndDifferences) {
  // k is the order, the number of control points, so the degree is k - 1.
  for (int k : {1, 2, 3, 4, 5, 7}) {
    SCOPED_TRACE(k);
    Curve curve({k}, {0.0, 1.0}, 11 + k);
    const double* b = curve.c.segments[0].coef;
    // OCCT needs at least two poles, so the constant of order 1 is compared with its single
    // control point instead.
    Handle(Geom_BezierCurve) occ = k > 1 ? OcctBezier(k, b) : nullptr;
    for (double u : {0.0, 0.13, 0.5, 0.77, 1.0}) {
      double r[4][3];
      for (int d = 0; d <= 3; ++d) ASSERT_EQ(BezierSegData(k, b, u, d, r[d]), CSLIB_OK);
      if (occ) {
        gp_Pnt p;
        gp_Vec v1, v2, v3;
        occ->D3(u, p, v1, v2, v3);
        const gp_Vec occt[4] = {gp_Vec(p.XYZ()), v1, v2, v3};
        for (int d = 0; d <= 3; ++d)
          for (int c = 0; c < 3; ++c) EXPECT_NEAR(r[d][c], occt[d].Coord(c + 1), 1e-11) << d;
      } else {  // a constant
        for (int c = 0; c < 3; ++c) EXPECT_EQ(r[0][c], b[c]);
      }
      // Each derivative is the central difference of the one below.
      const double h = 1e-5;
      // Parameters outside 0 to 1 are refused, so the differences are taken only where both
      // neighbours are inside. That leaves out u = 0 and u = 1.
      if (u - h >= 0.0 && u + h <= 1.0)
        for (int d = 1; d <= 3; ++d) {
          double lo[3], hi[3];
          BezierSegData(k, b, u - h, d - 1, lo);
          BezierSegData(k, b, u + h, d - 1, hi);
          // The tolerance is much wider than the one against OCCT because a difference quotient
          // carries truncation and rounding errors.
          for (int c = 0; c < 3; ++c) EXPECT_NEAR(r[d][c], (hi[c] - lo[c]) / (2 * h), 2e-4) << d;
        }
      // Beyond the degree the derivative is zero.
      for (int d = k; d <= 3; ++d)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(r[d][c], 0.0);
    }
  }
}

TEST(Bezier, SegmentEndsAndRefusals) {
  Curve curve({4}, {0.0, 1.0}, 3);
  const double* b = curve.c.segments[0].coef;
  double r[3] = {7, 7, 7};
  ASSERT_EQ(BezierSegData(4, b, 0.0, 0, r), 0);
  EXPECT_EQ(r[0], b[0]);
  ASSERT_EQ(BezierSegData(4, b, 1.0, 0, r), 0);
  // Index 2 * 4 + 3 is the z coordinate of the last of the four control points.
  EXPECT_EQ(r[2], b[2 * 4 + 3]);
  // Holds the last good result; the refused calls below must not write to r.
  const double before[3] = {r[0], r[1], r[2]};
  EXPECT_EQ(BezierSegData(4, b, 1.0000001, 0, r), CSLIB_PARAM_RANGE);
  EXPECT_EQ(BezierSegData(4, b, -1e-12, 0, r), CSLIB_PARAM_RANGE);
  // Every ordered comparison with NaN is false, so a test for u < 0 or u > 1 alone would let it
  // through.
  EXPECT_EQ(BezierSegData(4, b, NAN, 0, r), CSLIB_PARAM_RANGE);
  EXPECT_EQ(BezierSegData(4, b, 0.5, 4, r), CSLIB_DERIV_RANGE);
  EXPECT_EQ(BezierSegData(4, b, 0.5, -1, r), CSLIB_DERIV_RANGE);
  EXPECT_EQ(Norm3(r, before), 0.0);
}

TEST(Bezier, CurveEvaluationPicksTheSegmentThatStartsAtABreakpoint) {
  // The control points are random, so the curve jumps at its breakpoints and a wrong choice of
  // segment shows in the result.
  Curve curve({4, 3, 5}, {0.0, 0.5, 1.5, 2.0}, 5);
  const VdaCurve& c = curve.c;
  double r[3], s[3];
  // An inner breakpoint evaluates the following segment at u = 0.
  ASSERT_EQ(BezierCurData(&c, 0.5, 1, r), 0);
  BezierSegData(3, c.segments[1].coef, 0.0, 1, s);
  EXPECT_EQ(Norm3(r, s), 0.0);
  // The end evaluates the last segment at u = 1.
  ASSERT_EQ(BezierCurData(&c, 2.0, 3, r), 0);
  // Segment 2 is 0.5 long, so a third derivative taken by the curve parameter would be 2³ = 8
  // times as large. Equality shows that derivatives are taken by the local parameter.
  BezierSegData(5, c.segments[2].coef, 1.0, 3, s);
  EXPECT_EQ(Norm3(r, s), 0.0);
  // Inside a segment: local parameter, no rescaling of the derivative.
  ASSERT_EQ(BezierCurData(&c, 1.0, 2, r), 0);
  // t = 1.0 in the segment from 0.5 to 1.5 gives the local parameter (1.0 - 0.5) / 1.0 = 0.5.
  BezierSegData(3, c.segments[1].coef, 0.5, 2, s);
  EXPECT_EQ(Norm3(r, s), 0.0);
  EXPECT_EQ(BezierCurData(&c, 2.0 + 1e-9, 0, r), CSLIB_PARAM_RANGE);
  EXPECT_EQ(BezierCurData(&c, -1e-9, 0, r), CSLIB_PARAM_RANGE);
  EXPECT_EQ(BezierCurData(&c, 1.0, 4, r), CSLIB_DERIV_RANGE);
}

// Evaluates a curve at t through BezierCurData.
std::vector<double> At(const VdaCurve& c, double t) {
  // Zeroed so that a failed evaluation still returns defined numbers.
  double r[3] = {0, 0, 0};
  EXPECT_EQ(BezierCurData(&c, t, 0, r), 0) << t;
  return {r[0], r[1], r[2]};
}

void ExpectSamePoint(const std::vector<double>& a, const std::vector<double>& b, double tol) {
  EXPECT_NEAR(Norm3(a.data(), b.data()), 0.0, tol);
}

// Makes a curve of segments of equal length continuous in value and first
// derivative at its breakpoints (the first two points of every further
// segment follow the last two of the one before).
void MakeSmooth(VdaCurve* c) {
  // The segments must be handled from front to back. In a segment of order 3 the second point is
  // changed here and then read as the last but one when the next segment is set. Each order must
  // be at least 2, because order - 1 is a divisor.
  for (int s = 1; s < c->numSegments; ++s) {
    const VdaCurveSegment& a = c->segments[s - 1];
    VdaCurveSegment& b = c->segments[s];
    const int ka = a.order, kb = b.order;
    // The end derivative is (ka - 1) times the last difference and the start derivative (kb - 1)
    // times the first, so equal derivatives need this ratio. From order 4 to order 3 it is 3 / 2 =
    // 1.5.
    const double scale = (ka - 1.0) / (kb - 1.0);
    for (int comp = 0; comp < 3; ++comp) {
      const double end = a.coef[comp * ka + ka - 1], before = a.coef[comp * ka + ka - 2];
      b.coef[comp * kb] = end;
      b.coef[comp * kb + 1] = end + scale * (end - before);
    }
  }
}

TEST(Bezier, SplitHalvesReproduceTheCurve) {
  Curve curve({4, 3, 5}, {0.0, 0.5, 1.5, 2.0}, 8);
  const VdaCurve& c = curve.c;
  // At a breakpoint the left part ends on one segment while the whole curve evaluates the next
  // one, so the comparison needs a curve without jumps. The segments differ in length here, so
  // only the value, not the derivative by t, is continuous.
  MakeSmooth(&curve.c);
  // A cut inside segment 1, a split on breakpoint 1 (within 1e-5 above it),
  // and a cut of segment 0 just below that breakpoint.
  const struct {
    double t;
    // Segment counts of the two parts. A cut at 1.1 divides segment 1, which then counts on both
    // sides: 2 and 2. A split on the breakpoint divides nothing: 1 and 2. Just below it, a sliver
    // of segment 0 goes to the right: 1 and 3.
    int left, right;
    double rightStart;  // the original parameter where the right curve starts
  } cases[] = {{1.1, 2, 2, 1.1}, {0.5 + 0.5e-5, 1, 2, 0.5}, {0.5 - 0.5e-5, 1, 3, 0.5 - 0.5e-5}};
  for (const auto& cs : cases) {
    SCOPED_TRACE(cs.t);
    VdaCurve left, right;
    ASSERT_EQ(BezierCurZerl(&c, cs.t, &left, &right), 0);
    EXPECT_EQ(left.numSegments, cs.left);
    EXPECT_EQ(right.numSegments, cs.right);
    EXPECT_EQ(right.params[0], 0.0);
    // The right part is moved to start at 0, so its last breakpoint is its length, 2 - 1.1 = 0.9
    // in the first case. The left part keeps the original parameters.
    EXPECT_NEAR(right.params[right.numSegments], 2.0 - cs.rightStart, 1e-15);
    const double split = left.params[left.numSegments];
    EXPECT_EQ(split, cs.rightStart);
    for (int i = 0; i <= 50; ++i) {
      const double t = split * (i / 50.0);
      ExpectSamePoint(At(left, t), At(c, t), 1e-13);
      const double end = right.params[right.numSegments];
      const double s = end * (i / 50.0);
      // The sum can round to just above 2.0, which BezierCurData would refuse, hence the minimum.
      ExpectSamePoint(At(right, s), At(c, std::min(cs.rightStart + s, 2.0)), 1e-12);
    }
    FreeVdaCurve(&left);
    FreeVdaCurve(&right);
  }
  // Too close to either end: 2, both outputs cleared.
  VdaCurve left, right;
  // A value that must be overwritten, to show that a refusal clears the outputs and does not
  // merely leave them alone.
  left.numSegments = 9;
  EXPECT_EQ(BezierCurZerl(&c, 0.5e-5, &left, &right), CSLIB_PARAM_RANGE);
  EXPECT_EQ(left.numSegments, 0);
  EXPECT_EQ(left.params, nullptr);
  EXPECT_EQ(right.segments, nullptr);
  EXPECT_EQ(BezierCurZerl(&c, 2.0 - 0.5e-5, &left, &right), CSLIB_PARAM_RANGE);
  EXPECT_EQ(BezierCurZerl(&c, 2.5, &left, &right), CSLIB_PARAM_RANGE);
}

TEST(Bezier, ReversalRunsBackwardsAndTwiceIsTheIdentity) {
  Curve curve({4, 3, 5}, {0.25, 0.5, 1.5, 2.0}, 9);
  VdaCurve once, twice;
  ASSERT_EQ(BezierCurDir(&curve.c, &once), 0);
  EXPECT_EQ(once.params[0], 0.25);
  // A breakpoint p moves to 0.25 + 2.0 - p, so 1.5 becomes 0.75 while both ends stay in place.
  EXPECT_EQ(once.params[1], 0.75);
  EXPECT_EQ(once.params[3], 2.0);
  for (int i = 0; i <= 40; ++i) {
    // The curve is not smoothed, and at an inner breakpoint the two directions would evaluate
    // different segments. The breakpoints 0.5 and 1.5 fall at i = 5.7 and 28.6, so no sample meets
    // them.
    const double t = 0.25 + 1.75 * i / 40.0;
    ExpectSamePoint(At(once, 2.25 - t), At(curve.c, t), 1e-14);
  }
  ASSERT_EQ(BezierCurDir(&once, &twice), 0);
  ASSERT_EQ(twice.numSegments, 3);
  // These breakpoints are exact in binary, so mirroring them twice brings no rounding and equality
  // can be asked for.
  for (int i = 0; i <= 3; ++i) EXPECT_EQ(twice.params[i], curve.c.params[i]);
  for (int s = 0; s < 3; ++s) {
    ASSERT_EQ(twice.segments[s].order, curve.c.segments[s].order);
    for (int j = 0; j < 3 * twice.segments[s].order; ++j)
      EXPECT_EQ(twice.segments[s].coef[j], curve.c.segments[s].coef[j]);
  }
  FreeVdaCurve(&once);
  FreeVdaCurve(&twice);
}

// x(u) = Σ a_j u^j per component of a monomial segment.
std::vector<double> Monomial(const VdaCurveSegment& s, double u) {
  std::vector<double> r(3, 0.0);
  // Horner's scheme, from the highest power down, on the component's own run of coefficients.
  for (int c = 0; c < 3; ++c)
    for (int j = s.order - 1; j >= 0; --j) r[c] = r[c] * u + s.coef[c * s.order + j];
  return r;
}

TEST(Bezier, MonomialToBezierKeepsTheCurve) {
  // Orders 2 and 4 raised to 4; a_2 and a_3 of the first segment are 0.
  Curve mono({2, 4}, {0.0, 1.0, 3.0}, 21);
  VdaCurve equal;
  ASSERT_EQ(CurveMaxOrd(&mono.c, &equal), 0);
  ASSERT_EQ(equal.numSegments, 2);
  EXPECT_EQ(equal.segments[0].order, 4);
  for (int c = 0; c < 3; ++c) {
    // Raising the order widens the run of each component, so the linear coefficient of y moves
    // from index 3 to index 5.
    EXPECT_EQ(equal.segments[0].coef[c * 4 + 1], mono.c.segments[0].coef[c * 2 + 1]);
    EXPECT_EQ(equal.segments[0].coef[c * 4 + 2], 0.0);
    EXPECT_EQ(equal.segments[0].coef[c * 4 + 3], 0.0);
  }
  VdaCurve bezier;
  ASSERT_EQ(CurveCopy(&equal, &bezier), 0);
  // The conversion works in place, so it is given the copy; the copy and its source are released
  // separately below.
  ASSERT_EQ(Curvem2b(&bezier), 0);
  for (int s = 0; s < 2; ++s)
    for (double u : {0.0, 0.3, 0.6, 1.0}) {
      double r[3];
      // Both segments now have order 4, while the reference is still evaluated with the original
      // orders 2 and 4.
      ASSERT_EQ(BezierSegData(4, bezier.segments[s].coef, u, 0, r), 0);
      ExpectSamePoint({r[0], r[1], r[2]}, Monomial(mono.c.segments[s], u), 1e-13);
    }
  FreeVdaCurve(&equal);
  FreeVdaCurve(&bezier);
  // The Part's two small cases: x = u gives 0, 1; x = u² gives 0, 0, 1.
  const struct {
    int k;
    std::vector<double> a, b;
  } cases[] = {{2, {0, 1}, {0, 1}}, {3, {0, 0, 1}, {0, 0, 1}}};
  for (const auto& cs : cases) {
    Curve one({cs.k}, {0.0, 1.0}, 1);
    // Only x carries the test polynomial; y and z are set to zero over the random start values.
    for (int j = 0; j < 3 * cs.k; ++j) one.c.segments[0].coef[j] = j < cs.k ? cs.a[j] : 0.0;
    ASSERT_EQ(Curvem2b(&one.c), 0);
    for (int j = 0; j < cs.k; ++j) EXPECT_NEAR(one.c.segments[0].coef[j], cs.b[j], 1e-15);
  }
  VdaCurve none;
  // No segments, like a segment of order 0 below, is reported with the same code as a failed
  // allocation.
  EXPECT_EQ(AllocCurve(&none, 0, nullptr), CSLIB_NO_MEMORY);
  EXPECT_EQ(none.params, nullptr);
  EXPECT_EQ(none.segments, nullptr);
  const int zeroOrder[1] = {0};
  EXPECT_EQ(AllocCurve(&none, 1, zeroOrder), CSLIB_NO_MEMORY);
}

// A 2 × 1 monomial surface: patch value and pure derivatives in closed form.
struct MonoSurf {
  VdaSurf s{};
  MonoSurf(int ku0, int kv0, int ku1, int kv1, unsigned seed) {
    const int dims[2] = {2, 1};
    // The orders are listed patch by patch, u before v.
    const int orders[4] = {ku0, kv0, ku1, kv1};
    EXPECT_EQ(AllocSurf(&s, dims, orders), 0);
    s.numPatchesU = 2;
    s.numPatchesV = 1;
    // One array holds both directions: 0, 1, 2.5 are the breakpoints in u and -1, 1 those in v.
    const double params[5] = {0.0, 1.0, 2.5, -1.0, 1.0};
    for (int i = 0; i < 5; ++i) s.params[i] = params[i];
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> d(-1.0, 1.0);
    for (int p = 0; p < 2; ++p) {
      s.patches[p].ordU = orders[2 * p];
      s.patches[p].ordV = orders[2 * p + 1];
      for (int j = 0; j < 3 * orders[2 * p] * orders[2 * p + 1]; ++j) s.patches[p].coef[j] = d(rng);
    }
  }
  ~MonoSurf() { FreeVdaSurf(&s); }
};

// The factor that d differentiations put before the power i: Falling(4, 2) = 4 * 3 = 12. It is 1
// for d = 0.
double Falling(int i, int d) {
  double f = 1.0;
  for (int r = 0; r < d; ++r) f *= i - r;
  return f;
}

// ∂^du/∂u^du ∂^dv/∂v^dv of component c of a monomial patch.
double MonoPatch(const VdaSurfPatch& p, int c, double u, double v, int du, int dv) {
  double sum = 0.0;
  for (int j = 0; j < p.ordV; ++j)
    for (int i = 0; i < p.ordU; ++i) {
      // Terms of too low a power vanish. Skipping them also keeps pow from raising 0 to a negative
      // power, which would turn the sum into NaN.
      if (i < du || j < dv) continue;
      // The u index runs fastest, then v, then the component. With orders 3 and 4, c = 1, j = 2
      // and i = 1 give (4 + 2) * 3 + 1 = 19.
      sum += p.coef[(c * p.ordV + j) * p.ordU + i] * Falling(i, du) * std::pow(u, i - du) *
             Falling(j, dv) * std::pow(v, j - dv);
    }
  return sum;
}

TEST(Bezier, SurfaceConversionAndPatchDerivatives) {
  // The patches have orders 3 by 4 and 5 by 2. The largest order is taken for each direction
  // separately, so both become 5 by 4.
  MonoSurf mono(3, 4, 5, 2, 31);
  VdaSurf bez;
  ASSERT_EQ(SurfMaxOrd(&mono.s, &bez), 0);
  EXPECT_EQ(bez.patches[0].ordU, 5);
  EXPECT_EQ(bez.patches[0].ordV, 4);
  EXPECT_EQ(bez.patches[1].ordV, 4);
  ASSERT_EQ(Surfm2b(&bez), 0);
  const double us[] = {0.0, 0.4, 1.0, 1.7, 2.5};
  const double vs[] = {-1.0, 0.2, 1.0};
  for (double u : us)
    for (double v : vs) {
      // An inner breakpoint belongs to the patch that starts there, so u = 1.0 is evaluated in
      // patch 1 at local parameter 0.
      const int patch = u < 1.0 ? 0 : 1;
      // The derivatives are compared by these local parameters. For u = 1.7 and v = 0.2 they are
      // 0.7 / 1.5 = 0.467 and 1.2 / 2 = 0.6.
      const double lu = patch == 0 ? u : (u - 1.0) / 1.5, lv = (v + 1.0) / 2.0;
      const VdaSurfPatch& p = mono.s.patches[patch];
      for (int d = 0; d <= 3; ++d) {
        double ru[3] = {0, 0, 0}, rv[3] = {0, 0, 0};
        ASSERT_EQ(BezierSurfData(&bez, u, v, d, ru, rv), 0);
        for (int c = 0; c < 3; ++c) {
          EXPECT_NEAR(ru[c], MonoPatch(p, c, lu, lv, d, 0), 1e-12) << u << " " << v << " " << d;
          // For d = 0 the value is checked in ru alone; rv is compared only as a derivative.
          if (d > 0) {
            EXPECT_NEAR(rv[c], MonoPatch(p, c, lu, lv, 0, d), 1e-12) << d;
          }
        }
      }
    }
  double ru[3], rv[3];
  EXPECT_EQ(BezierSurfData(&bez, 2.6, 0.0, 0, ru, rv), CSLIB_PARAM_RANGE);
  EXPECT_EQ(BezierSurfData(&bez, 1.0, 1.1, 0, ru, rv), CSLIB_PARAM_RANGE);
  EXPECT_EQ(BezierSurfData(&bez, 1.0, 0.0, 4, ru, rv), CSLIB_DERIV_RANGE);
  // The patch function takes local parameters, so v = 1.5 lies outside its range of 0 to 1.
  EXPECT_EQ(BezierPatchData(2, 2, bez.patches[0].coef, 0.5, 1.5, 0, ru, rv), CSLIB_PARAM_RANGE);
  FreeVdaSurf(&bez);
}

TEST(Bezier, NearestParameterAgreesWithOcctProjection) {
  // A smooth Bezier curve of three segments.
  Curve curve({4, 4, 4}, {0.0, 1.0, 2.0, 3.0}, 41);
  VdaCurve& c = curve.c;
  MakeSmooth(&c);
  // The same curve in OCCT, per segment.
  std::vector<Handle(Geom_BezierCurve)> occ;
  for (int s = 0; s < 3; ++s) occ.push_back(OcctBezier(4, c.segments[s].coef));
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> where(0.2, 0.8), side(-1.0, 1.0);
  for (int trial = 0; trial < 40; ++trial) {
    // A point 0.05 off the curve, normal to it inside a segment.
    const double t0 = trial % 3 + where(rng);
    // The trials take the three segments in turn, and the offset of 0.2 to 0.8 keeps the foot
    // point away from their ends.
    const std::vector<double> on = At(c, t0);
    double d1[3];
    ASSERT_EQ(BezierCurData(&c, t0, 1, d1), 0);
    // A cross product with the tangent is perpendicular to it, whatever the random second vector,
    // as long as the two are not parallel.
    gp_Vec normal = gp_Vec(d1[0], d1[1], d1[2]).Crossed(gp_Vec(side(rng), side(rng), side(rng)));
    normal.Normalize();
    const gp_Pnt q(on[0] + 0.05 * normal.X(), on[1] + 0.05 * normal.Y(), on[2] + 0.05 * normal.Z());
    double best = 1e300;
    for (const auto& o : occ) {
      GeomAPI_ProjectPointOnCurve proj(q, o);
      for (int i = 1; i <= proj.NbPoints(); ++i) best = std::min(best, proj.Distance(i));
      // OCCT reports only perpendicular feet and may find none, so the ends of each segment are
      // measured as well. The smallest distance over all segments counts, since another part of
      // the curve can be nearer than the point at t0.
      best = std::min({best, q.Distance(o->StartPoint()), q.Distance(o->EndPoint())});
    }
    double t = -1.0;
    const double point[3] = {q.X(), q.Y(), q.Z()};
    ASSERT_EQ(BezierCurPar(&c, point, &t), 0);
    const std::vector<double> at = At(c, t);
    // Distances are compared instead of parameters, because two places on the curve can be almost
    // equally near.
    EXPECT_NEAR(Norm3(at.data(), point), best, 1e-3) << trial;
  }
  // A point on the curve: the coarse search's sample parameter.
  const std::vector<double> onCurve = At(c, 1.0 + 2.0 / 7.0);
  double t = -1.0;
  ASSERT_EQ(BezierCurPar(&c, onCurve.data(), &t), 0);
  EXPECT_NEAR(t, 1.0 + 2.0 / 7.0, 1e-15);
  // A point beyond the end along the end tangent: the end parameter.
  double tangent[3];
  ASSERT_EQ(BezierCurData(&c, 3.0, 1, tangent), 0);
  const std::vector<double> end = At(c, 3.0);
  const double beyond[3] = {end[0] + 0.5 * tangent[0], end[1] + 0.5 * tangent[1],
                            end[2] + 0.5 * tangent[2]};
  ASSERT_EQ(BezierCurPar(&c, beyond, &t), 0);
  // The result is held at the end of the range exactly and does not run past it.
  EXPECT_EQ(t, 3.0);
  // No segment: the parameter is left alone.
  VdaCurve empty{};
  t = 42.0;
  // Success is returned although nothing was searched, so the caller must set t beforehand to
  // recognise this case.
  EXPECT_EQ(BezierCurPar(&empty, beyond, &t), 0);
  EXPECT_EQ(t, 42.0);
}

}  // namespace KORVEL_UNITY_ID
