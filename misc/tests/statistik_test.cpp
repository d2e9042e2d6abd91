// The matrix module and the conditional statistics, against numpy and scipy.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "misc/anthro/korrel_info.h"
#include "misc/anthro/mass_info.h"
#include "misc/anthro/statistik.h"
#include "misc/tests/anthro_test_support.h"

namespace KORVEL_UNITY_ID {

using anthro_test::Num;
constexpr int kAll = 21041, kYoung = 21042;
constexpr int kMeasures = 8;

TEST(MatrixModule, InverseProductAndSingularity) {
  double** a = nullptr;
  double** r = nullptr;
  ASSERT_EQ(AllocDoubleMatrix(2, 2, &a), 0);
  ASSERT_EQ(AllocDoubleMatrix(2, 2, &r), 0);
  a[0][0] = 1.0;
  a[0][1] = 0.5;
  a[1][0] = 0.5;
  a[1][1] = 1.0;
  ASSERT_EQ(InverseMatrix(a, 2, r), 0);
  EXPECT_NEAR(r[0][0], 4.0 / 3.0, 1e-15);
  EXPECT_NEAR(r[0][1], -2.0 / 3.0, 1e-15);
  EXPECT_NEAR(r[1][0], -2.0 / 3.0, 1e-15);
  EXPECT_NEAR(r[1][1], 4.0 / 3.0, 1e-15);
  EXPECT_EQ(a[0][1], 0.5) << "A is not changed";
  double** p = MulMat(a, r, 2, 2, 2);
  ASSERT_NE(p, nullptr);
  EXPECT_NEAR(p[0][0], 1.0, 1e-15);
  EXPECT_NEAR(p[1][0], 0.0, 1e-15);
  FreeDoubleMatrix(2, &p);
  EXPECT_EQ(p, nullptr);
  // A pivot needing a row swap.
  a[0][0] = 0.0;
  a[0][1] = 2.0;
  a[1][0] = 4.0;
  a[1][1] = 1.0;
  ASSERT_EQ(InverseMatrix(a, 2, r), 0);
  EXPECT_NEAR(r[0][0], -0.125, 1e-15);
  EXPECT_NEAR(r[0][1], 0.25, 1e-15);
  EXPECT_NEAR(r[1][0], 0.5, 1e-15);
  EXPECT_NEAR(r[1][1], 0.0, 1e-15);
  // Equal rows, and a row of zeros.
  a[0][0] = a[0][1] = a[1][0] = a[1][1] = 1.0;
  EXPECT_EQ(InverseMatrix(a, 2, r), 12);
  a[1][0] = a[1][1] = 0.0;
  EXPECT_EQ(InverseMatrix(a, 2, r), 12);
  FreeDoubleMatrix(2, &a);
  FreeDoubleMatrix(2, &r);
  int* iv = nullptr;
  double* dv = nullptr;
  EXPECT_EQ(AllocIntVector(3, &iv), 0);
  EXPECT_EQ(iv[2], 0);
  EXPECT_EQ(AllocDoubleVector(3, &dv), 0);
  EXPECT_EQ(AllocIntVector(3, nullptr), 0);
  FreeIntVector(&iv);
  FreeDoubleVector(&dv);
  EXPECT_EQ(iv, nullptr);
}

class Statistics : public anthro_test::AnthroDir {
 protected:
  void SetUp() override {
    std::ostringstream massnr;
    massnr << kMeasures << "\n";
    for (int i = 0; i < kMeasures; ++i) massnr << i << " M" << i << "\n";
    Write("MASSNR", massnr.str());
    ASSERT_EQ(Read_Mass_Nr_Name(), 0);
    // Means and deviations per sex; the young group of the men is shifted.
    std::vector<anthro_test::Block> men, women;
    std::ostringstream moments;
    for (int i = 0; i < kMeasures; ++i) {
      const double m = 200.0 + 150.0 * i, s = 10.0 + 3.0 * i;
      men.push_back({i, {m, s, m + 5, s + 1}});
      women.push_back({i, {0.9 * m, 0.9 * s, 0.9 * m, 0.9 * s}});
      moments << m << " " << s << " " << 0.9 * m << " " << 0.9 * s << "\n";
    }
    const std::string mf = Write("m.dist", anthro_test::DistributionText({kAll, kYoung}, 2, men));
    const std::string wf = Write("w.dist", anthro_test::DistributionText({kAll, kYoung}, 2, women));
    ASSERT_EQ(Read_Mass_Info(1, 2000, mf.c_str(), wf.c_str()), 0);
    Write("moments", moments.str());
    // Correlations B B^T + I normalised, men below and women above.
    std::vector<std::vector<double>> rm = Correlation(1), rw = Correlation(2), rows(kMeasures);
    std::ostringstream table;
    table << kMeasures << "\n";
    for (int i = 0; i < kMeasures; ++i) {
      table << i << "\n";
      for (int j = 0; j < kMeasures; ++j)
        table << "\t" << Num(i > j ? rm[i][j] : i < j ? rw[i][j] : 1.0);
      table << "\n";
    }
    table_ = Write("korrel", table.str());
    ASSERT_EQ(Init_Korrel_Info(4), 0);
    ASSERT_EQ(Read_Korrel(0, table_.c_str(), 0), 0);
  }

  static std::vector<std::vector<double>> Correlation(int seed) {
    double b[kMeasures][3];
    for (int i = 0; i < kMeasures; ++i)
      for (int k = 0; k < 3; ++k) b[i][k] = std::sin(1.3 * (i + 1) * (k + seed)) + 0.4 * seed;
    std::vector<std::vector<double>> c(kMeasures, std::vector<double>(kMeasures));
    for (int i = 0; i < kMeasures; ++i)
      for (int j = 0; j < kMeasures; ++j) {
        double s = i == j ? 1.0 : 0.0;
        for (int k = 0; k < 3; ++k) s += b[i][k] * b[j][k];
        c[i][j] = s;
      }
    std::vector<std::vector<double>> r = c;
    for (int i = 0; i < kMeasures; ++i)
      for (int j = 0; j < kMeasures; ++j) r[i][j] = c[i][j] / std::sqrt(c[i][i] * c[j][j]);
    return r;
  }

  // numpy's conditional means of y given x for the sex, from the written
  // table (read by its own reader) and moments.
  std::vector<double> Oracle(int sex, const std::vector<int>& x, const std::vector<double>& v,
                             const std::vector<int>& y, const std::string& extra = "") {
    std::ostringstream args;
    for (int i : x) args << i << ",";
    args << ";";
    for (double d : v) args << Num(d) << ",";
    args << ";";
    for (int i : y) args << i << ",";
    return anthro_test::Python(
        dir_,
        "import sys, numpy as np\n"
        "from scipy.stats import norm\n"
        "lines = open(sys.argv[1]).read().split('\\n')\n"
        "n = int(lines[0]); t = np.array([[float(w) for w in lines[2 + 2 * i].split()] "
        "for i in range(n)])\n"
        "sex = int(sys.argv[3])\n"
        "low = np.tril(t, -1) if sex == 0 else np.triu(t, 1).T\n"
        "R = low + low.T + np.eye(n)\n"
        "mom = np.loadtxt(sys.argv[2]); mu = mom[:, 2 * sex]; sd = mom[:, 2 * sex + 1]\n"
        "xs, vs, ys = [[w for w in p.split(',') if w] for p in sys.argv[4].split(';')]\n"
        "x = [int(w) for w in xs]; v = np.array([float(w) for w in vs]); y = [int(w) for w in ys]\n"
        "z = (v - mu[x]) / sd[x]\n"
        "W = R[np.ix_(y, x)] @ np.linalg.inv(R[np.ix_(x, x)])\n"
        "m = W @ z; s = R[np.ix_(y, y)].diagonal() - (W * R[np.ix_(y, x)]).sum(axis=1)\n"
        "print(' '.join(repr(float(a)) for a in mu[y] + sd[y] * m))\n"
        "print(' '.join(repr(float(a)) for a in s))\n"
        "print(' '.join(repr(float(a)) for a in norm.ppf(0.05, m, s) * sd[y] + mu[y]))\n"
        "print(' '.join(repr(float(a)) for a in norm.ppf(0.95, m, s) * sd[y] + mu[y]))\n" +
            extra,
        {table_, dir_.file("moments"), std::to_string(sex), args.str()});
  }

  std::string table_;
};

TEST_F(Statistics, ConditionalMeansEqualNumpy) {
  struct Case {
    int sex;
    std::vector<int> x;
    std::vector<double> v;
  };
  const Case cases[] = {
      {0, {0}, {215.0}},
      {1, {3}, {610.0}},
      {0, {0, 2}, {190.0, 520.0}},
      {1, {7, 1, 4}, {1300.0, 340.0, 790.0}},
      {0, {2, 3, 5, 6}, {480.0, 700.0, 930.0, 1100.0}},
      {1, {0, 1, 2, 3, 4}, {170.0, 320.0, 470.0, 600.0, 760.0}},
  };
  for (const Case& c : cases) {
    std::vector<int> y;
    for (int i = 0; i < kMeasures; ++i)
      if (std::find(c.x.begin(), c.x.end(), i) == c.x.end()) y.push_back(i);
    std::vector<double> got(y.size(), 0.0);
    ASSERT_EQ(Statistik(5, 95, c.sex, kAll, 2000, static_cast<int>(c.x.size()), c.x.data(),
                        c.v.data(), static_cast<int>(y.size()), y.data(), got.data()),
              0);
    const std::vector<double> ref = Oracle(c.sex, c.x, c.v, y);
    ASSERT_EQ(ref.size(), 4 * y.size());
    for (size_t k = 0; k < y.size(); ++k) {
      EXPECT_NEAR(got[k], ref[k], 1e-9) << c.x.size() << " known, y " << y[k];
      // The one-measure functions on the same conditions.
      double mean = 0, spread = 0, at95 = 0, at5 = 0;
      ASSERT_EQ(ParamBedVert(5, 95, c.sex, kAll, 2000, static_cast<int>(c.x.size()), c.x.data(),
                             c.v.data(), y[k], &mean, &spread),
                0);
      const double sdY = (10.0 + 3.0 * y[k]) * (c.sex == 1 ? 0.9 : 1.0);
      EXPECT_NEAR(mean, ref[k], 1e-9);
      EXPECT_NEAR(spread, ref[y.size() + k] * sdY, 1e-9);
      ASSERT_EQ(VarBedVerteilung(5, 95, c.sex, kAll, 2000, static_cast<int>(c.x.size()), c.x.data(),
                                 c.v.data(), y[k], &at95, &at5),
                0);
      EXPECT_NEAR(at5, ref[2 * y.size() + k], 1e-6);
      EXPECT_NEAR(at95, ref[3 * y.size() + k], 1e-6);
    }
  }
}

TEST_F(Statistics, ClosedFormCasesAndFailures) {
  // A table of its own: 0 and 1 correlate 0.5, 2 is uncorrelated, 3 is a
  // copy of 0.
  Write("k2", "4\n0\n\t1\t0.5\t0\t1\n1\n\t0.5\t1\t0\t0.5\n2\n\t0\t0\t1\t0\n3\n\t1\t0.5\t0\t1\n");
  ASSERT_EQ(Read_Korrel(0, dir_.file("k2").c_str(), 1), 0);
  const int x0[] = {0}, y1[] = {1, 2};
  double y[2];
  // Known at its mean: the means.
  const double at_mean[] = {205.0};
  ASSERT_EQ(Statistik(5, 95, 0, kYoung, 2000, 1, x0, at_mean, 2, y1, y), 0);
  EXPECT_NEAR(y[0], 355.0, 1e-12);
  EXPECT_NEAR(y[1], 505.0, 1e-12);
  // One deviation above: half a deviation for correlation 0.5.
  const double above[] = {205.0 + 11.0};
  ASSERT_EQ(Statistik(5, 95, 0, kYoung, 2000, 1, x0, above, 2, y1, y), 0);
  EXPECT_NEAR(y[0], 355.0 + 0.5 * 14.0, 1e-12);
  EXPECT_NEAR(y[1], 505.0, 1e-12);
  // No correlation: the mean of Y and the spread R_YY x sd_Y.
  double mean = 0, spread = 0;
  ASSERT_EQ(ParamBedVert(5, 95, 0, kYoung, 2000, 1, x0, above, 2, &mean, &spread), 0);
  EXPECT_NEAR(mean, 505.0, 1e-12);
  EXPECT_NEAR(spread, 17.0, 1e-12);
  // Two identical known measures: singular.
  const int twins[] = {0, 3};
  const double tv[] = {205.0, 655.0};
  EXPECT_EQ(Statistik(5, 95, 0, kYoung, 2000, 2, twins, tv, 2, y1, y), 12);
  EXPECT_EQ(y[0], -99.0);
  EXPECT_EQ(y[1], -99.0);
  double a = 1, b = 1;
  EXPECT_EQ(VarBedVerteilung(5, 95, 0, kYoung, 2000, 2, twins, tv, 1, &a, &b), 8);
  EXPECT_EQ(a, -99.0);
  EXPECT_EQ(b, -99.0);
  mean = spread = 7.0;
  EXPECT_EQ(ParamBedVert(5, 95, 0, kYoung, 2000, 2, twins, tv, 1, &mean, &spread), 8);
  EXPECT_EQ(mean, 7.0) << "outputs only on success";
  // No correlation table for the age group: 5; no distribution: 8.
  EXPECT_EQ(Statistik(5, 95, 0, 21043, 2000, 1, x0, above, 2, y1, y), 8);
  Free_Korrel_Info();
  EXPECT_EQ(Statistik(5, 95, 0, kYoung, 2000, 1, x0, above, 2, y1, y), 5);
  EXPECT_EQ(ParamBedVert(5, 95, 0, kYoung, 2000, 1, x0, above, 2, &mean, &spread), 5);
  const int unknown[] = {42};
  EXPECT_EQ(Statistik(5, 95, 0, kYoung, 2000, 1, x0, above, 1, unknown, y), 8);
}

}  // namespace KORVEL_UNITY_ID
