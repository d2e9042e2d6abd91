#include "base/refroutines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace KORVEL_UNITY_ID {

double Dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
double Dist(const double* a, const double* b) {
  const double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  return std::sqrt(Dot(d, d));
}

TEST(RefRoutines, IndexListAndFills) {
  EXPECT_EQ(epsmch(), 1e-14);
  int n = 4, m = -1, ind[4] = {9, 9, 9, 9}, mode = 1, error = -1;
  inind(&n, &m, ind, &mode, &error);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(m, 4);
  EXPECT_EQ(ind[0], 1);
  EXPECT_EQ(ind[3], 4);
  mode = 2;
  m = 7;
  ind[0] = 9;
  inind(&n, &m, ind, &mode, &error);
  EXPECT_EQ(error, 1);
  EXPECT_EQ(m, 7);
  EXPECT_EQ(ind[0], 9);
  mode = 0;
  inind(&n, &m, ind, &mode, &error);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(m, 0);

  // Increment 1 over a length that leaves a remainder, and increment 3.
  for (int inc : {1, 3}) {
    std::vector<int> xi(40, -1);
    std::vector<double> xd(40, -1);
    int count = 13, ivalue = 5;
    double dvalue = 2.5;
    iset(&count, &ivalue, xi.data(), &inc);
    dset(&count, &dvalue, xd.data(), &inc);
    for (int k = 0; k < 40; ++k) {
      const bool hit = k % inc == 0 && k / inc < 13;
      EXPECT_EQ(xi[k], hit ? 5 : -1) << inc << " " << k;
      EXPECT_EQ(xd[k], hit ? 2.5 : -1) << inc << " " << k;
    }
  }
  int zero = 0, one = 1, value = 3, x = 8;
  iset(&zero, &value, &x, &one);
  EXPECT_EQ(x, 8);
}

TEST(RefRoutines, TransposeAndScaledCopy) {
  // a is 2 × 3 by columns with leading dimension 4; b is 3 × 2 with 3.
  const double a[12] = {11, 21, 0, 0, 12, 22, 0, 0, 13, 23, 0, 0};
  double b[6] = {};
  int lda = 4, ldb = 3, m = 2, n = 3;
  dtrans(&lda, &ldb, &m, &n, a, b);
  const double want[6] = {11, 12, 13, 21, 22, 23};  // b(i, j) = a(j, i), by columns
  for (int k = 0; k < 6; ++k) EXPECT_EQ(b[k], want[k]);

  const double x[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  double y[20] = {};
  int count = 10, one = 1, two = 2, minus1 = -1;
  double f = -2;
  dscalcopy(&count, &f, x, &one, y, &one);
  for (int k = 0; k < 10; ++k) EXPECT_EQ(y[k], -2 * x[k]);
  int five = 5;
  dscalcopy(&five, &f, x, &two, y, &minus1);  // y reversed from x(1), x(3), …
  for (int k = 0; k < 5; ++k) EXPECT_EQ(y[4 - k], -2 * x[2 * k]);
}

TEST(RefRoutines, LineThroughTwoPoints) {
  const double p1[3] = {1, 2, 3}, p2[3] = {1, 5, 7};
  double o[3] = {}, d[3] = {};
  int e1 = -1, e2 = -1;
  rbrg2p(p1, p2, o, d, &e1, &e2);
  EXPECT_EQ(e1, 0);
  EXPECT_EQ(e2, 0);
  EXPECT_EQ(o[1], 2);
  EXPECT_DOUBLE_EQ(d[1], 0.6);
  EXPECT_DOUBLE_EQ(d[2], 0.8);
  const double near[3] = {1.0005, 2, 3};
  d[0] = 42;
  rbrg2p(p1, near, o, d, &e1, &e2);
  EXPECT_EQ(e1, 1);
  EXPECT_EQ(d[0], 42);
}

TEST(RefRoutines, PlaneThroughThreePoints) {
  const double a[3] = {0, 0, 0}, b[3] = {1, 0, 0}, c[3] = {0, 1, 0};
  double o[3], u[3], v[3];
  int e1, e2;
  rbre3p(a, b, c, o, u, v, &e1, &e2);
  ASSERT_EQ(e1, 0);
  EXPECT_EQ(e2, 0);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(o[i], 0, 1e-15);
    EXPECT_EQ(u[i], i == 0 ? 1 : 0);
    EXPECT_EQ(v[i], i == 1 ? 1 : 0);
  }
  const double on_line[3] = {2, 0, 0}, again[3] = {1, 0, 0.000001};
  rbre3p(a, b, on_line, o, u, v, &e1, &e2);
  EXPECT_EQ(e1, 1);
  rbre3p(a, b, again, o, u, v, &e1, &e2);
  EXPECT_EQ(e1, 2);

  // Random triangles: u, v orthonormal in the plane, origin its foot point.
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> r(-3, 3);
  for (int t = 0; t < 20; ++t) {
    const double p[3][3] = {
        {r(rng), r(rng), r(rng)}, {r(rng), r(rng), r(rng)}, {r(rng), r(rng), r(rng)}};
    rbre3p(p[0], p[1], p[2], o, u, v, &e1, &e2);
    ASSERT_EQ(e1, 0);
    EXPECT_NEAR(Dot(u, u), 1, 1e-12);
    EXPECT_NEAR(Dot(v, v), 1, 1e-12);
    EXPECT_NEAR(Dot(u, v), 0, 1e-12);
    for (int k = 0; k < 3; ++k) {
      const double d[3] = {p[k][0] - o[0], p[k][1] - o[1], p[k][2] - o[2]};
      const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                           u[0] * v[1] - u[1] * v[0]};
      EXPECT_NEAR(Dot(d, n), 0, 1e-10);  // every point lies in the plane
    }
    EXPECT_NEAR(Dot(o, u), 0, 1e-10);  // the origin is the foot point
    EXPECT_NEAR(Dot(o, v), 0, 1e-10);
  }
}

TEST(RefRoutines, CircleThroughThreePoints) {
  const double a[3] = {1, 0, 0}, b[3] = {0, 1, 0}, c[3] = {-1, 0, 0};
  double centre[3], radius;
  int e1, e2;
  rbrmk3(a, b, c, centre, &radius, &e1, &e2);
  ASSERT_EQ(e1, 0);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(centre[i], 0, 1e-15);
  EXPECT_NEAR(radius, 1, 1e-15);

  std::mt19937 rng(12);
  std::uniform_real_distribution<double> r(-3, 3);
  for (int t = 0; t < 20; ++t) {
    const double p[3][3] = {
        {r(rng), r(rng), r(rng)}, {r(rng), r(rng), r(rng)}, {r(rng), r(rng), r(rng)}};
    rbrmk3(p[0], p[1], p[2], centre, &radius, &e1, &e2);
    ASSERT_EQ(e1, 0);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(Dist(centre, p[k]), radius, 1e-10);
    // …and in the plane of the points, which makes it the circumcentre.
    const double e[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
    const double f[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
    const double n[3] = {e[1] * f[2] - e[2] * f[1], e[2] * f[0] - e[0] * f[2],
                         e[0] * f[1] - e[1] * f[0]};
    const double d[3] = {centre[0] - p[0][0], centre[1] - p[0][1], centre[2] - p[0][2]};
    EXPECT_NEAR(Dot(d, n), 0, 1e-9);
  }
  const double same[3] = {1, 0, 0};
  centre[0] = 5;
  radius = 5;
  rbrmk3(a, same, c, centre, &radius, &e1, &e2);
  EXPECT_EQ(e1, 2);
  EXPECT_EQ(centre[0], 0);
  EXPECT_EQ(radius, 0);
}

TEST(RefRoutines, PlaneByNormalAndDistance) {
  struct Case {
    double n[3], d;
  } cases[] = {
      {{0, 0, 2}, 4},        // z = 2 with a normal of length 2
      {{1, 1, 0}, 2},        // oblique, u from (n_y, -n_x, 0)
      {{0.3, -2, 0.5}, -3},  // mixed signs
      {{0.002, 0, -1}, 1},   // u from (n_y, -n_x, 0) just outside the z axis
  };
  for (const Case& c : cases) {
    kvs_geometry_object plane{}, out{};
    plane.type = out.type = GT_PLANE;
    plane.data.plane = {c.n[0], c.n[1], c.n[2], c.d};
    ASSERT_EQ(rbrenaC(&plane, &out), 0);
    const CPlanePV& pv = out.data.planePV;
    const double* o = &pv.point.x;
    const double* u = &pv.u.x;
    const double* v = &pv.v.x;
    const double len = std::sqrt(Dot(c.n, c.n));
    // The point is on the plane and nearest the origin (parallel to n).
    EXPECT_NEAR(Dot(c.n, o), c.d, 1e-12);
    EXPECT_NEAR(std::fabs(Dot(c.n, o)), len * std::sqrt(Dot(o, o)), 1e-12);
    // u, v unit, perpendicular, in the plane, with u × v along n.
    EXPECT_NEAR(Dot(u, u), 1, 1e-14);
    EXPECT_NEAR(Dot(v, v), 1, 1e-14);
    EXPECT_NEAR(Dot(u, v), 0, 1e-14);
    EXPECT_NEAR(Dot(u, c.n), 0, 1e-14);
    EXPECT_NEAR(Dot(v, c.n), 0, 1e-14);
    const double w[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                         u[0] * v[1] - u[1] * v[0]};
    EXPECT_NEAR(Dot(w, c.n), len, 1e-12);
    // The normal is passed on unchanged.
    EXPECT_EQ(pv.normal.x, c.n[0]);
    EXPECT_EQ(pv.normal.y, c.n[1]);
    EXPECT_EQ(pv.normal.z, c.n[2]);
  }
  kvs_geometry_object plane{}, out{};
  plane.type = out.type = GT_PLANE;
  plane.data.plane = {0, 0, 2, 4};
  ASSERT_EQ(rbrenaC(&plane, &out), 0);
  const CPlanePV& pv = out.data.planePV;
  EXPECT_EQ(pv.point.z, 2);
  EXPECT_EQ(pv.u.x, 1);
  EXPECT_EQ(pv.v.y, 1);
  // Within 0.001 of the z axis u is the x axis and v = n × u normalised.
  plane.data.plane = {0.0005, -0.0002, -1, 1};
  ASSERT_EQ(rbrenaC(&plane, &out), 0);
  EXPECT_EQ(pv.u.x, 1);
  EXPECT_EQ(pv.u.y, 0);
  EXPECT_NEAR(pv.v.y, -1, 1e-6);
  EXPECT_NEAR(pv.point.z, -1, 1e-6);

  // Refusals leave the result untouched.
  const CPlanePV before = pv;
  plane.data.plane = {0.0005, 0.0005, 0.0005, 1};  // normal shorter than 0.001
  EXPECT_EQ(rbrenaC(&plane, &out), KVSERR_INVALID_PARAMETER);
  plane.data.plane = {0, 0, 1, 1};
  out.type = GT_POINT;
  EXPECT_EQ(rbrenaC(&plane, &out), KVSERR_INVALID_PARAMETER);
  out.type = GT_PLANE;
  plane.type = GT_LINE;
  EXPECT_EQ(rbrenaC(&plane, &out), KVSERR_INVALID_PARAMETER);
  EXPECT_EQ(std::memcmp(&before, &out.data.planePV, sizeof(before)), 0);
  EXPECT_EQ(rbrenaC(nullptr, &out), KVSERR_NULL_POINTER);
  EXPECT_EQ(rbrenaC(&plane, nullptr), KVSERR_NULL_POINTER);
}

}  // namespace KORVEL_UNITY_ID
