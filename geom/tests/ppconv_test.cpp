// B-splines to piecewise polynomials and back, checked against Open
// CASCADE's evaluation of the same B-splines and against Horner evaluation
// of the polynomials.
#include "geom/ppconv.h"

#include <gtest/gtest.h>

#include <Geom2d_BSplineCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <TColgp_Array2OfPnt.hxx>

#include <cmath>
#include <random>
#include <vector>

#include "base/memory.h"
#include "platform/modeller/occt_geometry.h"
#include "platform/modeller/queries.h"

namespace KORVEL_UNITY_ID {

// A clamped knot vector for n points of order k: interior knots at random
// distinct places, each of multiplicity `mult`.
std::vector<double> Knots(int n, int k, int mult, std::mt19937& rng) {
  // The k knots at each end and these n - k inside add up to the required n + k.
  const int inner = n - k;  // interior knot slots
  std::vector<double> knots(static_cast<std::size_t>(k), 0.0);
  std::uniform_real_distribution<double> step(0.3, 1.5);
  double t = 0.0;
  for (int i = 0; i < inner;) {
    // Steps of at least 0.3 keep the spans from becoming so short that rounding dominates the
    // comparison.
    t += step(rng);
    // Both loops advance i, so the last group is cut short when the slots run out: 7 slots with
    // mult 3 are filled as 3, 3 and 1.
    for (int m = 0; m < mult && i < inner; ++m, ++i) knots.push_back(t);
  }
  t += step(rng);
  for (int i = 0; i < k; ++i) knots.push_back(t);
  return knots;
}

// Turns a flat knot vector into distinct values and multiplicities, so 0, 0, 0, 1, 1, 1 gives 0, 1
// and 3, 3. The results are appended, so both output vectors must be empty on entry.
void Split(const std::vector<double>& knots, std::vector<double>& values, std::vector<int>& mults) {
  for (double k : knots) {
    // Exact comparison is right here, because repeated knots are expected to be identical doubles.
    if (!values.empty() && values.back() == k) {
      ++mults.back();
    } else {
      values.push_back(k);
      mults.push_back(1);
    }
  }
}

Handle(Geom_BSplineCurve) Occt(int k, const std::vector<double>& knots, const double* x,
                               const double* y, const double* z, int n) {
  TColgp_Array1OfPnt poles(1, n);
  for (int i = 0; i < n; ++i) poles.SetValue(i + 1, gp_Pnt(x[i], y[i], z[i]));
  std::vector<double> values;
  std::vector<int> mults;
  Split(knots, values, mults);
  TColStd_Array1OfReal kv(1, static_cast<int>(values.size()));
  TColStd_Array1OfInteger mv(1, static_cast<int>(mults.size()));
  for (std::size_t i = 0; i < values.size(); ++i) {
    kv.SetValue(static_cast<int>(i) + 1, values[i]);
    mv.SetValue(static_cast<int>(i) + 1, mults[i]);
  }
  // Open CASCADE takes the degree, which is one less than the order k used throughout these tests.
  return new Geom_BSplineCurve(poles, kv, mv, k - 1);
}

// Coefficients run from the constant term upwards. For {0, 1, 1} at s = 0.5, v goes 1, 1.5, 0.75,
// which is s + s * s.
double Horner(const double* c, int k, double s) {
  double v = 0.0;
  for (int i = k - 1; i >= 0; --i) v = v * s + c[i];
  return v;
}

// The piecewise polynomial at global t.
gp_Pnt EvalPP(const PPCurve& pp, double t) {
  // Finds the segment that holds t. An interior break belongs to the segment on its right, while
  // the final break stays in the last segment because i stops at n - 1.
  int i = 0;
  while (i < pp.n - 1 && t >= pp.breaks[i + 1]) ++i;
  // Each segment is a polynomial in its own parameter from 0 to 1, not in global t, so t is
  // rescaled by the segment's length.
  const double s = (t - pp.breaks[i]) / (pp.breaks[i + 1] - pp.breaks[i]);
  const int k = pp.orders[i];
  // One block holds the k coefficients of x, then those of y, then those of z.
  return gp_Pnt(Horner(pp.coefs[i], k, s), Horner(pp.coefs[i] + k, k, s),
                Horner(pp.coefs[i] + 2 * k, k, s));
}

// Makes the tolerance relative for points far from the origin, but keeps it absolute within
// distance 1, where a relative bound would become too strict.
double Scale(const gp_Pnt& p) { return std::max(1.0, p.XYZ().Modulus()); }

TEST(PPConversion, RandomCurvesBothWays) {
  // A fixed seed keeps the sequence the same on each run, so a failure can be repeated.
  std::mt19937 rng(113);
  std::uniform_real_distribution<double> coord(-10.0, 10.0);
  for (int k = 2; k <= 16; ++k) {
    // Simple knots give the smoothest joins; multiplicity k - 1 leaves the segments merely
    // continuous. For k = 2 the two cases coincide.
    for (int mult : {1, k - 1}) {
      // There is at least one interior knot, so at least two segments. With k = 4, mult = 3 and a
      // draw of 2, n is 11 and the 7 interior slots form groups of 3, 3 and 1.
      const int n = k + 1 + static_cast<int>(rng() % 6) * mult;
      std::vector<double> knots = Knots(n, k, mult, rng);
      std::vector<double> x(n), y(n), z(n);
      for (int i = 0; i < n; ++i) x[i] = coord(rng), y[i] = coord(rng), z[i] = coord(rng);
      Handle(Geom_BSplineCurve) ref = Occt(k, knots, x.data(), y.data(), z.data(), n);
      PPCurve pp{};
      ASSERT_EQ(bspline2ppCurve(n + k, n, k, knots.data(), x.data(), y.data(), z.data(), &pp.n,
                                &pp.breaks, &pp.orders, &pp.coefs),
                0)
          << k;
      // Each segment by Horner equals the B-spline on its span.
      for (int i = 0; i < pp.n; ++i)
        for (double s : {0.0, 0.3, 0.77, 1.0}) {
          const double t = pp.breaks[i] + s * (pp.breaks[i + 1] - pp.breaks[i]);
          const gp_Pnt a = ref->Value(t);
          const gp_Pnt b(Horner(pp.coefs[i], k, s), Horner(pp.coefs[i] + k, k, s),
                         Horner(pp.coefs[i] + 2 * k, k, s));
          EXPECT_LT(a.Distance(b), 1e-9 * Scale(a)) << k << " " << i << " " << s;
        }
      // And back to a B-spline that agrees at 200 parameters.
      BSCurveRec rec{};
      ASSERT_EQ(pp2bsplineCurve(&pp, &rec), 0);
      EXPECT_EQ(rec.order, k);
      // Every segment brings k control points and shares its end point with the next: for k = 4,
      // three segments need 3 * 3 + 1 = 10. The count can therefore exceed the original n.
      EXPECT_EQ(rec.numCtrl, (k - 1) * pp.n + 1);
      std::vector<double> back(rec.knots, rec.knots + rec.numKnots);
      Handle(Geom_BSplineCurve) again = Occt(k, back, rec.x, rec.y, rec.z, rec.numCtrl);
      const double t0 = knots.front(), t1 = knots.back();
      for (int i = 0; i < 200; ++i) {
        // Dividing by 199 makes the last of the 200 samples land on the end of the curve.
        const double t = t0 + (t1 - t0) * i / 199.0;
        const gp_Pnt a = ref->Value(t);
        EXPECT_LT(a.Distance(again->Value(t)), 1e-9 * Scale(a)) << k << " " << t;
        EXPECT_LT(a.Distance(EvalPP(pp, t)), 1e-9 * Scale(a));
      }
      FreeBSCurveRec(&rec);
      FreePPCurve(&pp);
    }
  }
}

TEST(PPConversion, MixedOrdersAndBezierRoundTrip) {
  // Orders 3 and 4: one order-4 B-spline of 7 points, knots t0 x4, t1 x3, t2 x4.
  double breaks[3] = {0.0, 1.0, 3.0};
  int orders[2] = {3, 4};
  // Order 3, so x = s + s², y = s² and z = 2s, which reaches (2, 1, 2) at s = 1.
  double c0[9] = {0, 1, 1, 0, 0, 1, 0, 2, 0};
  // The second segment continues the first (value 2, 1, 2 at its start).
  double c1[12] = {2, 1, 0, 1, 1, 2, 0, 0, 2, 0, 0, 3};
  double* coefs[2] = {c0, c1};
  // Points at arrays on the stack, so this one must not be passed to FreePPCurve; only rec is
  // freed.
  PPCurve pp{2, breaks, orders, coefs};
  BSCurveRec rec{};
  ASSERT_EQ(pp2bsplineCurve(&pp, &rec), 0);
  // The common order is the highest one present, so the quadratic segment has to be raised to a
  // cubic without changing its shape.
  EXPECT_EQ(rec.order, 4);
  EXPECT_EQ(rec.numCtrl, 7);
  EXPECT_EQ(std::vector<double>(rec.knots, rec.knots + rec.numKnots),
            std::vector<double>({0, 0, 0, 0, 1, 1, 1, 3, 3, 3, 3}));
  std::vector<double> knots(rec.knots, rec.knots + rec.numKnots);
  Handle(Geom_BSplineCurve) c = Occt(4, knots, rec.x, rec.y, rec.z, 7);
  // Covers both ends, the join at 1.0 and a point inside each segment; 2.2 falls at s = 0.6 of the
  // second one, which is 2 long.
  for (double t : {0.0, 0.4, 1.0, 2.2, 3.0}) {
    const gp_Pnt p = c->Value(t);
    EXPECT_LT(p.Distance(EvalPP(pp, t)), 1e-12) << t;
  }
  FreeBSCurveRec(&rec);

  // A single cubic Bezier segment comes back with its own control points.
  double knots4[8] = {0, 0, 0, 0, 1, 1, 1, 1};
  double x[4] = {0, 1, 3, 4}, y[4] = {0, 2, 2, 0}, z[4] = {1, 1, -1, 0};
  PPCurve one{};
  ASSERT_EQ(bspline2ppCurve(8, 4, 4, knots4, x, y, z, &one.n, &one.breaks, &one.orders, &one.coefs),
            0);
  ASSERT_EQ(one.n, 1);
  BSCurveRec r{};
  ASSERT_EQ(pp2bsplineCurve(&one, &r), 0);
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(r.x[i], x[i], 1e-12);
    EXPECT_NEAR(r.y[i], y[i], 1e-12);
    EXPECT_NEAR(r.z[i], z[i], 1e-12);
  }
  FreeBSCurveRec(&r);
  FreePPCurve(&one);
}

TEST(PPConversion, RandomSurfacesBothWays) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> coord(-5.0, 5.0);
  // Unequal orders would expose swapped u and v handling, and 16 is tried in each direction.
  const int cases[][2] = {{2, 2}, {4, 4}, {3, 5}, {6, 2}, {16, 3}, {2, 16}};
  for (const auto& o : cases) {
    const int ku = o[0], kv = o[1];
    // With simple knots this makes two interior knots in u and one in v, so each case has 3 by 2
    // patches.
    const int nu = ku + 2, nv = kv + 1;
    std::vector<double> knu = Knots(nu, ku, 1, rng), knv = Knots(nv, kv, 1, rng);
    std::vector<std::vector<double>> x(nu, std::vector<double>(nv)), y = x, z = x;
    TColgp_Array2OfPnt poles(1, nu, 1, nv);
    for (int i = 0; i < nu; ++i)
      for (int j = 0; j < nv; ++j) {
        x[i][j] = coord(rng), y[i][j] = coord(rng), z[i][j] = coord(rng);
        poles.SetValue(i + 1, j + 1, gp_Pnt(x[i][j], y[i][j], z[i][j]));
      }
    std::vector<double> vu, vv;
    std::vector<int> mu, mv;
    Split(knu, vu, mu);
    Split(knv, vv, mv);
    TColStd_Array1OfReal au(1, static_cast<int>(vu.size())), av(1, static_cast<int>(vv.size()));
    TColStd_Array1OfInteger bu(1, static_cast<int>(mu.size())), bv(1, static_cast<int>(mv.size()));
    for (std::size_t i = 0; i < vu.size(); ++i)
      au(static_cast<int>(i) + 1) = vu[i], bu(static_cast<int>(i) + 1) = mu[i];
    for (std::size_t i = 0; i < vv.size(); ++i)
      av(static_cast<int>(i) + 1) = vv[i], bv(static_cast<int>(i) + 1) = mv[i];
    Handle(Geom_BSplineSurface) ref =
        new Geom_BSplineSurface(poles, au, av, bu, bv, ku - 1, kv - 1);
    std::vector<const double*> px, py, pz;
    // One pointer per u row, with v running inside the row. The pointers refer to the storage of
    // x, y and z, which must not be resized before the conversion.
    for (int i = 0; i < nu; ++i)
      px.push_back(x[i].data()), py.push_back(y[i].data()), pz.push_back(z[i].data());
    PPSurface pp{};
    ASSERT_EQ(bspline2ppSurface(nu, nv, ku, kv, knu.data(), knv.data(), px.data(), py.data(),
                                pz.data(), &pp),
              0);
    ASSERT_EQ(pp.nu, nu - ku + 1);
    ASSERT_EQ(pp.nv, nv - kv + 1);
    // Each patch by Horner in both parameters equals the surface there.
    for (int p = 0; p < pp.nu * pp.nv; ++p) {
      // Patches are numbered with u running fastest: with 3 patches in u, p = 4 is column 1 of row
      // 1.
      const int c = p % pp.nu, r = p / pp.nu, a = pp.ordersU[p], b = pp.ordersV[p];
      for (double s : {0.0, 0.45, 1.0})
        for (double q : {0.0, 0.6, 1.0}) {
          // Nested Horner: the inner call sums the a coefficients in u for one power of v, and the
          // outer step folds these sums in q. The coordinates follow one another in blocks of a *
          // b.
          double v[3] = {0, 0, 0};
          for (int d = 0; d < 3; ++d)
            for (int jv = b - 1; jv >= 0; --jv)
              v[d] = v[d] * q + Horner(pp.coefs[p] + d * a * b + jv * a, a, s);
          const double u = pp.breaksU[c] + s * (pp.breaksU[c + 1] - pp.breaksU[c]);
          const double w = pp.breaksV[r] + q * (pp.breaksV[r + 1] - pp.breaksV[r]);
          const gp_Pnt e = ref->Value(u, w);
          EXPECT_LT(e.Distance(gp_Pnt(v[0], v[1], v[2])), 1e-9 * Scale(e)) << ku << "x" << kv;
        }
    }
    BSSurfaceRec rec{};
    ASSERT_EQ(pp2bsplineSurface(&pp, &rec), 0);
    TColgp_Array2OfPnt net(1, rec.numCtrlU, 1, rec.numCtrlV);
    for (int i = 0; i < rec.numCtrlU; ++i)
      for (int j = 0; j < rec.numCtrlV; ++j) {
        // The control net is stored with v running fastest, the opposite of the patch numbering
        // above.
        const int at = i * rec.numCtrlV + j;
        net.SetValue(i + 1, j + 1, gp_Pnt(rec.x[at], rec.y[at], rec.z[at]));
      }
    std::vector<double> ku2(rec.knotsU, rec.knotsU + rec.numKnotsU),
        kv2(rec.knotsV, rec.knotsV + rec.numKnotsV);
    std::vector<double> wu, wv;
    std::vector<int> nu2, nv2;
    Split(ku2, wu, nu2);
    Split(kv2, wv, nv2);
    TColStd_Array1OfReal cu(1, static_cast<int>(wu.size())), cv(1, static_cast<int>(wv.size()));
    TColStd_Array1OfInteger du(1, static_cast<int>(nu2.size())),
        dv(1, static_cast<int>(nv2.size()));
    for (std::size_t i = 0; i < wu.size(); ++i)
      cu(static_cast<int>(i) + 1) = wu[i], du(static_cast<int>(i) + 1) = nu2[i];
    for (std::size_t i = 0; i < wv.size(); ++i)
      cv(static_cast<int>(i) + 1) = wv[i], dv(static_cast<int>(i) + 1) = nv2[i];
    Handle(Geom_BSplineSurface) again =
        new Geom_BSplineSurface(net, cu, cv, du, dv, rec.orderU - 1, rec.orderV - 1);
    for (int i = 0; i < 200; ++i) {
      // The samples form a grid of 20 by 10. The integer division i / 20 in the next line picks
      // the row, so i = 45 is column 5 of row 2, and both ends of each range are reached.
      const double u = knu.front() + (knu.back() - knu.front()) * (i % 20) / 19.0;
      const double w = knv.front() + (knv.back() - knv.front()) * (i / 20) / 9.0;
      const gp_Pnt e = ref->Value(u, w);
      EXPECT_LT(e.Distance(again->Value(u, w)), 1e-9 * Scale(e)) << ku << "x" << kv;
    }
    FreeBSSurfaceRec(&rec);
    FreePPSurface(&pp);
  }
}

TEST(PPConversion, TwoDimensionalCurveAndLimits) {
  // A parameter-plane curve of two linear segments.
  double breaks[3] = {0.0, 1.0, 2.0};
  int orders[2] = {2, 2};
  // The first half of each array is u, the second v: the curve goes from (0.2, 0.2) to (1.2, 0.2),
  // then up to (1.2, 1.2).
  double c0[4] = {0.2, 1.0, 0.2, 0.0}, c1[4] = {1.2, 0.0, 0.2, 1.0};
  const double* coefs[2] = {c0, c1};
  int nk = 0, ncp = 0, k = 0;
  double t0 = 0, tn = 0, *knots = nullptr, *u = nullptr, *v = nullptr;
  ASSERT_EQ(pp2bspline2DCurve(2, orders, breaks, coefs, &nk, &ncp, &k, &t0, &tn, &knots, &u, &v),
            0);
  // Two segments of order 2 share their middle point, leaving three control points.
  EXPECT_EQ(ncp, 3);
  EXPECT_EQ(std::vector<double>(u, u + 3), std::vector<double>({0.2, 1.2, 1.2}));
  EXPECT_EQ(std::vector<double>(v, v + 3), std::vector<double>({0.2, 0.2, 1.2}));
  EXPECT_EQ(t0, 0.0);
  EXPECT_EQ(tn, 2.0);
  int n = 0, *o2 = nullptr;
  double *b2 = nullptr, **c2 = nullptr;
  ASSERT_EQ(bspline2pp2DCurve(nk, ncp, k, knots, u, v, &n, &o2, &b2, &c2), 0);
  ASSERT_EQ(n, 2);
  // In the second segment u starts at 1.2, and index 3 is the slope of v, which rises by 1 across
  // the segment.
  EXPECT_NEAR(c2[1][0], 1.2, 1e-12);
  EXPECT_NEAR(c2[1][3], 1.0, 1e-12);
  // Gathers the separate outputs into a PPCurve so that one call can free them. The structure
  // takes breaks before orders, while the conversion returns them the other way round.
  PPCurve back{n, b2, o2, c2};
  FreePPCurve(&back);
  MemFreeF2(&knots, __FILE__, __LINE__);
  MemFreeF2(&u, __FILE__, __LINE__);
  MemFreeF2(&v, __FILE__, __LINE__);

  // The numeric routine's limits come back as conversion failures.
  std::vector<double> kn(34, 0.0), pts(17, 1.0);
  // Seventeen zeros and seventeen ones make a well-formed single segment of order 17, one above
  // the highest order the random tests convert.
  for (int i = 17; i < 34; ++i) kn[i] = 1.0;
  PPCurve out{};
  EXPECT_EQ(bspline2ppCurve(34, 17, 17, kn.data(), pts.data(), pts.data(), pts.data(), &out.n,
                            &out.breaks, &out.orders, &out.coefs),
            2);
  // After the refusal the outputs are still empty, so there is nothing to free.
  EXPECT_EQ(out.n, 0);
  EXPECT_EQ(out.coefs, nullptr);
  const int many = 200001;
  // Order 2 needs two more knots than points, hence many + 2 knots.
  std::vector<double> big(many + 2), bigKnots(many + 2);
  for (int i = 0; i < many + 2; ++i) bigKnots[i] = i;
  EXPECT_EQ(bspline2ppCurve(many + 2, many, 2, bigKnots.data(), big.data(), big.data(), big.data(),
                            &out.n, &out.breaks, &out.orders, &out.coefs),
            2);
  // A null knot array has its own code, 3, distinct from the 2 of a failed conversion.
  EXPECT_EQ(bspline2ppCurve(8, 4, 4, nullptr, pts.data(), pts.data(), pts.data(), &out.n,
                            &out.breaks, &out.orders, &out.coefs),
            3);
}

TEST(PPConversion, ReallyRational) {
  // A deviation of 1e-7 in a single weight already counts as rational.
  const double ones[3] = {1.0, 1.0, 1.0}, off[3] = {1.0, 1.0000001, 1.0};
  EXPECT_FALSE(isReallyRational(3, ones));
  EXPECT_TRUE(isReallyRational(3, off));
  // With no weights to look at, through a zero count or a null array, the answer is false.
  EXPECT_FALSE(isReallyRational(0, off));
  EXPECT_FALSE(isReallyRational(3, nullptr));
  // The modeller's curves: rational with weights 1 is not really rational.
  TColgp_Array1OfPnt2d poles(1, 3);
  poles(1) = gp_Pnt2d(0, 0), poles(2) = gp_Pnt2d(1, 1), poles(3) = gp_Pnt2d(2, 0);
  TColStd_Array1OfReal w(1, 3), k(1, 2);
  TColStd_Array1OfInteger m(1, 2);
  k(1) = 0, k(2) = 1, m(1) = 3, m(2) = 3;
  for (double mid : {1.0, 1.0000001}) {
    w(1) = 1.0, w(2) = mid, w(3) = 1.0;
    bs2_curve c = bs2_curve_of(new Geom2d_BSplineCurve(poles, w, k, m, 2));
    int count = -1;
    EXPECT_EQ(isReallyRational(c, &count), mid != 1.0);
    bs2_curve_delete(c);
  }
  bs2_curve plain = bs2_curve_of(new Geom2d_BSplineCurve(poles, k, m, 2));
  // Starts at a nonzero value, so the 0 found below must have been written by the call.
  int count = 5;
  EXPECT_FALSE(isReallyRational(plain, &count));
  EXPECT_EQ(count, 0);
  bs2_curve_delete(plain);
}

}  // namespace KORVEL_UNITY_ID
