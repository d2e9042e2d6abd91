/*
 * Checks an interpolation of scattered points by evaluating it where the answer is known. Data
 * makes random points with two function values and lends them to MAT_InitInterpolation through
 * Setup; Build wraps the result in a Handle that cleans it up. ExpectReproducesData then evaluates
 * at the data points, and other tests look at gradients, masks, distant points and refused setups.
 * Matrices are indexed [row][column] with one column per point, except for ranges, which has one
 * column per coordinate.
 */
#include "base/interpolat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace KORVEL_UNITY_ID {

struct MatrixDeleter {
  // unique_ptr calls its deleter only for a non-null pointer, so an empty Matrix or Handle needs
  // no check here.
  void operator()(tMatrixNxM* A) const { MAT_FreeMatrixNxM(A); }
};
using Matrix = std::unique_ptr<tMatrixNxM, MatrixDeleter>;
struct HandleDeleter {
  void operator()(tInterpolation* ip) const { MAT_CleanupInterpolation(ip); }
};
using Handle = std::unique_ptr<tInterpolation, HandleDeleter>;

// Data of d coordinates and two values per point: sin and a quadratic.
struct Data {
  // The seed fixes the points, so a failure can be repeated. Row 0 of ranges holds the lower
  // bounds and row 1 the upper bounds.
  Data(int d, int n, unsigned seed) : d(d), n(n) {
    points.reset(MAT_AllocMatrixNxM(d, n));
    values.reset(MAT_AllocMatrixNxM(2, n));
    ranges.reset(MAT_AllocMatrixNxM(2, d));
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(-1, 2);
    for (int j = 0; j < d; ++j) {
      ranges->a[0][j] = -1;
      ranges->a[1][j] = 2;
      for (int i = 0; i < n; ++i) points->a[j][i] = u(rng);
    }
    // Runs after the loop above because a value depends on all coordinates of its point.
    for (int i = 0; i < n; ++i) SetValues(i);
  }
  // Has to be called again whenever a test moves point i, or the values no longer belong to it.
  // For the point (1, 2), s = 3 and q = 1·1 + 2·4 = 9, so the values are sin 3 and 9.
  void SetValues(int i) {
    double s = 0, q = 0;
    for (int j = 0; j < d; ++j) {
      s += points->a[j][i];
      q += (j + 1) * points->a[j][i] * points->a[j][i];
    }
    values->a[0][i] = std::sin(s);
    values->a[1][i] = q;
  }
  tInterpolationSetup Setup() {
    // Passes plain pointers; the matrices still belong to Data.
    return tInterpolationSetup{d, 2, n, points.get(), values.get(), ranges.get()};
  }
  int d, n;
  Matrix points, values, ranges;
};

Handle Build(Data& data) {
  tInterpolationSetup s = data.Setup();
  // A refused setup leaves ip unchanged, so it starts as null and the callers can test the Handle.
  tInterpolation* ip = nullptr;
  EXPECT_EQ(MAT_InitInterpolation(&s, &ip), INTERPOL_OK);
  return Handle(ip);
}

void ExpectReproducesData(Data& data, tInterpolation* ip) {
  std::vector<double> x(data.d);
  double v[2];
  for (int i = 0; i < data.n; ++i) {
    for (int j = 0; j < data.d; ++j) x[j] = data.points->a[j][i];
    // The third argument selects the output: 1 gives values only, so the gradient may be null, and
    // 3 gives both.
    MAT_EvalInterpolation(ip, x.data(), 1, nullptr, v, nullptr);
    EXPECT_NEAR(v[0], data.values->a[0][i], 1e-9) << i;
    EXPECT_NEAR(v[1], data.values->a[1][i], 1e-9) << i;
  }
}

TEST(Interpolat, ReproducesDataPointsWithOneLeafAndWithATree) {
  Data small(2, 40, 1);
  Handle a = Build(small);
  ASSERT_NE(a, nullptr);
  ExpectReproducesData(small, a.get());
  const double x[2] = {0.3, 0.4};
  double v[2];
  // The return value shows how many points took part. With a single leaf it is all 40; below,
  // fewer than 600 proves that the points were split.
  EXPECT_EQ(MAT_EvalInterpolation(a.get(), x, 1, nullptr, v, nullptr), 40);  // single leaf

  Data big(2, 600, 2);
  Handle b = Build(big);
  ASSERT_NE(b, nullptr);
  ExpectReproducesData(big, b.get());
  const double y[2] = {0.5, 0.5};
  EXPECT_LT(MAT_EvalInterpolation(b.get(), y, 1, nullptr, v, nullptr), 600);  // split
}

TEST(Interpolat, GradientMatchesCentralDifferences) {
  Data data(3, 150, 3);
  Handle ip = Build(data);
  ASSERT_NE(ip, nullptr);
  // The gradient has one row per coordinate and one column per value.
  Matrix grad(MAT_AllocMatrixNxM(3, 2));
  std::mt19937 rng(4);
  // Stays inside the ranges of -1 to 2, so that the shifted points do not leave them either.
  std::uniform_real_distribution<double> u(-0.5, 1.5);
  const double h = 1e-6;
  for (int trial = 0; trial < 20; ++trial) {
    double x[3] = {u(rng), u(rng), u(rng)}, v[2];
    MAT_EvalInterpolation(ip.get(), x, 3, nullptr, v, grad.get());
    for (int k = 0; k < 3; ++k) {
      double xp[3] = {x[0], x[1], x[2]}, xm[3] = {x[0], x[1], x[2]}, vp[2], vm[2];
      xp[k] += h;
      xm[k] -= h;
      MAT_EvalInterpolation(ip.get(), xp, 1, nullptr, vp, nullptr);
      MAT_EvalInterpolation(ip.get(), xm, 1, nullptr, vm, nullptr);
      // The tolerance grows with the gradient: 1e-5 near zero and about 1e-3 for a derivative of
      // 100.
      for (int l = 0; l < 2; ++l)
        EXPECT_NEAR(grad->a[k][l], (vp[l] - vm[l]) / (2 * h),
                    1e-5 * (1 + std::fabs(grad->a[k][l])));
    }
  }
}

TEST(Interpolat, MaskAndFarPoints) {
  Data data(2, 30, 5);
  Handle ip = Build(data);
  ASSERT_NE(ip, nullptr);
  Matrix grad(MAT_AllocMatrixNxM(2, 2));
  const double x[2] = {0.2, 0.9};
  double v[2], w[2];
  MAT_EvalInterpolation(ip.get(), x, 1, nullptr, w, nullptr);
  // The mask has one entry per coordinate, not per value: with {0, 1}, row 0 of the gradient is
  // zero and row 1 is computed.
  const int none[2] = {0, 0}, second[2] = {0, 1};
  MAT_EvalInterpolation(ip.get(), x, 3, none, v, grad.get());
  // The mask affects only the gradient. The values must agree exactly with those of the call
  // without a gradient.
  EXPECT_EQ(v[0], w[0]);
  for (int k = 0; k < 2; ++k)
    for (int l = 0; l < 2; ++l) EXPECT_EQ(grad->a[k][l], 0.0);
  MAT_EvalInterpolation(ip.get(), x, 2, second, v, grad.get());
  EXPECT_EQ(grad->a[0][0], 0.0);
  EXPECT_NE(grad->a[1][0], 0.0);

  const double far[2] = {1e3, -1e3};
  // A value left over from before shows whether the call really writes the zeros or just skips the
  // gradient.
  grad->a[0][0] = 9;
  MAT_EvalInterpolation(ip.get(), far, 3, nullptr, v, grad.get());
  EXPECT_EQ(v[0], 0.0);
  EXPECT_EQ(v[1], 0.0);
  EXPECT_EQ(grad->a[0][0], 0.0);
}

TEST(Interpolat, ConstantTransformedCoordinateStaysFinite) {
  // On the line x1 = 1 − 5·x0 the transformed x0 + 0.2·x1 is 0.2 everywhere.
  Data data(2, 12, 6);
  // x0 runs from 0 to 1.1, so x1 falls to 1 - 5.5 = -4.5. That is below the lower range of -1, and
  // the setup is still accepted.
  for (int i = 0; i < data.n; ++i) {
    data.points->a[0][i] = 0.1 * i;
    data.points->a[1][i] = 1 - 5 * 0.1 * i;
    data.SetValues(i);
  }
  Handle ip = Build(data);
  ASSERT_NE(ip, nullptr);
  ExpectReproducesData(data, ip.get());
  // Here the transformed coordinate is 0.35 instead of 0.2. The extent of the data in it is
  // practically zero, so a division by that extent would show up as infinity or NaN.
  const double x[2] = {0.35, 0.0};
  double v[2];
  MAT_EvalInterpolation(ip.get(), x, 1, nullptr, v, nullptr);
  EXPECT_TRUE(std::isfinite(v[0]) && std::isfinite(v[1]));
}

TEST(Interpolat, RefusedSetups) {
  Data data(2, 10, 7);
  // Only compared, never dereferenced. It proves at the end that no refused setup wrote to the
  // output pointer.
  tInterpolation* sentinel = reinterpret_cast<tInterpolation*>(0x1);
  tInterpolation* ip = sentinel;

  data.points->a[0][3] = data.points->a[0][7];
  data.points->a[1][3] = data.points->a[1][7];
  tInterpolationSetup s = data.Setup();
  EXPECT_EQ(MAT_InitInterpolation(&s, &ip), INTERPOL_COINCIDENT_POINTS);
  // Separates the points again, so that the following setups are refused for their own reason.
  data.points->a[0][3] += 0.25;

  data.ranges->a[1][1] = -2;  // upper below lower
  s = data.Setup();
  EXPECT_EQ(MAT_InitInterpolation(&s, &ip), INTERPOL_INVALID_SETUP);
  data.ranges->a[1][1] = 2;

  // The first three cases have a zero count. The next three disagree with the matrices, which have
  // 2 rows and 10 columns; n = 9 is refused too, although the matrix is large enough for it. The
  // last lacks the points.
  struct Case {
    int d, m, n;
    bool drop_points;
  } bad[] = {{0, 2, 10, false}, {2, 0, 10, false}, {2, 2, 0, false}, {3, 2, 10, false},
             {2, 1, 10, false}, {2, 2, 9, false},  {2, 2, 10, true}};
  for (const auto& c : bad) {
    tInterpolationSetup t{c.d,
                          c.m,
                          c.n,
                          c.drop_points ? nullptr : data.points.get(),
                          data.values.get(),
                          data.ranges.get()};
    EXPECT_EQ(MAT_InitInterpolation(&t, &ip), INTERPOL_INVALID_SETUP);
  }
  EXPECT_EQ(MAT_InitInterpolation(nullptr, &ip), INTERPOL_INVALID_SETUP);
  EXPECT_EQ(ip, sentinel);
  EXPECT_EQ(MAT_CleanupInterpolation(nullptr), 0);
}

// The smallest setup that is accepted: one point has no neighbours from which a distance or an
// extent could be taken.
TEST(Interpolat, SinglePoint) {
  Data data(2, 1, 8);
  Handle ip = Build(data);
  ASSERT_NE(ip, nullptr);
  ExpectReproducesData(data, ip.get());
}

}  // namespace KORVEL_UNITY_ID
