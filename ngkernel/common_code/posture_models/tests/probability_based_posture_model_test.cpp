// The probability-based posture model: its interpolant against Boost's
// pchip and cubic_hermite, the objective and its gradient on a manikin,
// neutral postures, reading model files and refusing bad functions.
#include "ngkernel/common_code/posture_models/probability_based_posture_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

// Boost 1.74's pchip.hpp calls isnan unqualified.
using std::isnan;

#include <boost/math/interpolators/cubic_hermite.hpp>
#include <boost/math/interpolators/pchip.hpp>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ngkernel/common_code/posture_models/posture_model_exception.h"
#include "ngkernel/common_code/posture_models/tests/posture_model_test_support.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_file.h"
#include "ngkernel/model_foundation/base_mechanisms/io/save_restore_registry.h"
#include "ngkernel/model_foundation/inner_model/simple_body_part.h"
#include "ngkernel/model_foundation/inner_model/simple_joint.h"
#include "ngkernel/model_foundation/inner_model/start_body_part.h"
#include "ngkernel/model_foundation/manikin/tests/manikin_test_support.h"
#include "testsupport/finite_diff.h"
#include "testsupport/model_error.h"
#include "testsupport/xml_document.h"

namespace KORVEL_UNITY_ID {

using NSCommonCode::PostureModel;
using NSCommonCode::PostureModelException;
using NSCommonCode::ProbabilityBasedPostureModel;
using NSModelFoundation::BasicManikin;
using NSModelFoundation::DegreeOfFreedom;
using NSModelFoundation::DOFSet;
using NSModelFoundation::ModelFile;
using NSModelFoundation::manikin_testing::MakeManikin;
using posture_model_testing::DofText;
using posture_model_testing::PostureModelInstallation;
using posture_model_testing::ProbabilityModelFile;
using Points = ProbabilityBasedPostureModel::Points;

// The expected costs below are ln(1 - (1 - kEps) p) squared for each covered degree of freedom.
// The term kEps keeps the logarithm finite at p = 1, where the cost is ln(1e-6) squared, about
// 190.87; p = 0 costs nothing.
constexpr double kEps = 1e-6;  // bw:ProbabilityBasedPostureModel.Epsilon of runtime/
const double kPi = std::acos(-1.0);

// The code and additional information of the PostureModelException that f
// throws; code -1 when it throws none.
std::pair<long, std::string> PostureError(const std::function<void()>& f) {
  try {
    // Exceptions of other types are not caught here, so they leave the helper and fail the calling
    // test instead of being read as a code.
    f();
  } catch (const PostureModelException& e) {
    // The exception's numbers carry an offset of 40000, so 40004 is compared as code 4 in the
    // tests.
    return {e.getErrorNum() - 40000, e.getAddInfo()};
  }
  return {-1, ""};
}

// ------------------------------------------------------------- oracle side
// Fritsch-Butland slopes as the model defines them, computed here for
// Boost's interpolants: interior slopes from the weighted harmonic mean,
// end slopes 2 delta - inner, zero on a sign change, at most 3 delta.
std::vector<double> PartSlopes(const std::vector<double>& x, const std::vector<double>& y) {
  const std::size_t n = x.size();
  // The slopes start at zero, and an interior point whose neighbouring intervals differ in sign,
  // or one of which is flat, simply keeps that zero.
  std::vector<double> d(n - 1), h(n - 1), m(n, 0.0);
  for (std::size_t k = 0; k + 1 < n; ++k) {
    h[k] = x[k + 1] - x[k];
    d[k] = (y[k + 1] - y[k]) / h[k];
  }
  for (std::size_t k = 1; k + 1 < n; ++k) {
    // A product above zero means that both secant slopes are nonzero and of one sign, so neither
    // division below can be by zero.
    if (d[k - 1] * d[k] > 0) {
      // The weights add up to three times the two intervals' joint length. With equal intervals
      // they are equal and the slope is the plain harmonic mean: secant slopes 1 and 3 give 1.5,
      // not 2.
      const double w1 = 2 * h[k] + h[k - 1], w2 = h[k] + 2 * h[k - 1];
      m[k] = (w1 + w2) / (w1 / d[k - 1] + w2 / d[k]);
    }
  }
  // The inner slope passed in is zero or has delta's sign. For delta 1, an inner slope of 1.5
  // gives 0.5, while 2.5 would give -0.5 and is cut to 0. Through (-1, 1), (0, 0), (1, 1) the
  // three slopes become -2, 0 and 2. A flat interval returns early, since the last line takes its
  // sign from delta.
  auto end = [](double delta, double inner) {
    if (delta == 0) return 0.0;
    double s = 2 * delta - inner;
    if (s * delta < 0) s = 0;
    return std::min(std::abs(s), 3 * std::abs(delta)) * (delta > 0 ? 1 : -1);
  };
  // With two points there is no interior slope. The secant stands in for it, and 2 d - d gives d
  // at both ends, which makes the cubic a straight line.
  m[0] = end(d[0], n > 2 ? m[1] : d[0]);
  m[n - 1] = end(d[n - 2], n > 2 ? m[n - 2] : d[n - 2]);
  return m;
}

// The model's interpolant of points, through a model holding them.
struct Interpolant {
  // The coefficients must come from the same points as the entry holds, because interpolate is
  // handed the entry alone and nothing recomputes them later.
  explicit Interpolant(const Points& points) {
    entry.points = points;
    entry.coefficients = ProbabilityBasedPostureModel::computeCoefficients(points);
  }
  double value(double r) const {
    double p, dp;
    ProbabilityBasedPostureModel::interpolate(entry, r, &p, &dp);
    return p;
  }
  double derivative(double r) const {
    double p, dp;
    ProbabilityBasedPostureModel::interpolate(entry, r, &p, &dp);
    return dp;
  }
  ProbabilityBasedPostureModel::_dummy2 entry;
};

// Both vectors must be equally long: the loop runs over x and reads y at the same index.
Points ToPoints(const std::vector<double>& x, const std::vector<double>& y) {
  Points points;
  for (std::size_t k = 0; k < x.size(); ++k) points.push_back({x[k], y[k]});
  return points;
}

// Random ascending abscissae in [-1, 1] with both ends and gaps of at least
// 0.02, and values in [0, 1]: monotone in |x| around 0 or not at all.
void RandomTable(std::mt19937& rng, int n, bool monotone, std::vector<double>* x,
                 std::vector<double>* y) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  x->assign(1, -1.0);
  // The even spacing is 2 / (n - 1) and each inner point moves by at most 0.3 / (n - 1), so
  // neighbours stay at least 1.4 / (n - 1) apart and in order without sorting. With the 9 points
  // used at most, that is 0.175.
  for (int k = 1; k + 1 < n; ++k)
    x->push_back(-1.0 + 2.0 * k / (n - 1) + 0.6 / (n - 1) * (unit(rng) - 0.5));
  x->push_back(1.0);
  y->clear();
  for (int k = 0; k < n; ++k) y->push_back(unit(rng));
  // Sorting the values alone makes them rise from -1 through to 1, which is what the caller's
  // check for a derivative not below zero depends on.
  if (monotone) {
    std::sort(y->begin(), y->end());
  }
}

TEST(ProbabilityFunction, AgreesWithBoostPchipOnRandomTables) {
  std::mt19937 rng(20261217);
  for (int trial = 0; trial < 60; ++trial) {
    // Tables have 4 to 9 points, as Boost's pchip needs at least four; shorter ones are left to
    // the cubic_hermite test. Since n is even just when the trial is, the monotone tables have 4,
    // 6 or 8 points and the others 5, 7 or 9.
    const int n = 4 + trial % 6;
    const bool monotone = trial % 2 == 0;
    std::vector<double> x, y;
    RandomTable(rng, n, monotone, &x, &y);
    const std::vector<double> m = PartSlopes(x, y);
    // Boost takes over the vectors it is given, and x and y are still needed for the model's
    // interpolant and the end slope checks, so copies are moved in.
    std::vector<double> xs = x, ys = y;
    // Boost works out the interior slopes itself and is given just the two end slopes, so the
    // interior part of PartSlopes is not what the model is compared with here.
    boost::math::interpolators::pchip<std::vector<double>> oracle(std::move(xs), std::move(ys),
                                                                  m.front(), m.back());
    const Interpolant f(ToPoints(x, y));
    for (int i = 0; i < 200; ++i) {
      // The 200 samples include both ends exactly: i = 0 gives -1 and i = 199 gives 1.
      const double r = -1.0 + 2.0 * i / 199.0;
      SCOPED_TRACE(testing::Message() << "trial " << trial << " r " << r);
      EXPECT_NEAR(f.value(r), oracle(r), 1e-12);
      EXPECT_NEAR(f.derivative(r), oracle.prime(r),
                  1e-12 * std::max(1.0, std::abs(oracle.prime(r))));
      if (monotone) {
        EXPECT_GE(f.derivative(r), -1e-12);  // no overshoot
      }
    }
    // The end slopes are at most three times the end intervals' slopes.
    const double d0 = (y[1] - y[0]) / (x[1] - x[0]);
    const double dn = (y[n - 1] - y[n - 2]) / (x[n - 1] - x[n - 2]);
    EXPECT_LE(std::abs(f.derivative(-1.0)), 3 * std::abs(d0) + 1e-12);
    EXPECT_LE(std::abs(f.derivative(1.0)), 3 * std::abs(dn) + 1e-12);
  }
}

TEST(ProbabilityFunction, TwoAndThreePointsAgreeWithBoostCubicHermite) {
  std::mt19937 rng(7);
  for (int trial = 0; trial < 40; ++trial) {
    // The size alternates between 2 and 3 while the monotone flag changes every two trials, so
    // both sizes meet both kinds of table.
    const int n = 2 + trial % 2;
    std::vector<double> x, y;
    RandomTable(rng, n, trial % 4 < 2, &x, &y);
    const std::vector<double> m = PartSlopes(x, y);
    std::vector<double> xs = x, ys = y, ms = m;
    // Unlike pchip, cubic_hermite takes a slope for every point, so here the interior slope for
    // three points comes from PartSlopes too.
    boost::math::interpolators::cubic_hermite<std::vector<double>> oracle(
        std::move(xs), std::move(ys), std::move(ms));
    const Interpolant f(ToPoints(x, y));
    for (int i = 0; i < 200; ++i) {
      const double r = -1.0 + 2.0 * i / 199.0;
      SCOPED_TRACE(testing::Message() << "trial " << trial << " r " << r);
      EXPECT_NEAR(f.value(r), oracle(r), 1e-12);
      EXPECT_NEAR(f.derivative(r), oracle.prime(r),
                  1e-12 * std::max(1.0, std::abs(oracle.prime(r))));
    }
  }
  // Two points give the straight line.
  const Interpolant line({{-1, 0.25}, {1, 0.75}});
  // The slope is (0.75 - 0.25) / 2 = 0.25, so the value at 0.5 is 0.25 + 1.5 * 0.25 = 0.625.
  EXPECT_NEAR(line.value(0.5), 0.625, 1e-15);
  EXPECT_NEAR(line.derivative(-0.3), 0.25, 1e-15);
}

TEST(ProbabilityFunction, FlatEndIntervalsStayFlatAndBothEndsExtrapolate) {
  const Interpolant flat({{-1, 0.5}, {-0.5, 0.5}, {0, 0}, {0.5, 1}, {1, 1}});
  // The comparison is exact: with equal end values and zero slopes the cubic has to return the
  // constant without any rounding.
  for (double r : {-1.0, -0.9, -0.7, -0.5}) EXPECT_EQ(flat.value(r), 0.5) << r;
  for (double r : {0.5, 0.6, 0.8, 1.0}) EXPECT_EQ(flat.value(r), 1.0) << r;
  EXPECT_EQ(flat.derivative(-1.0), 0.0);
  EXPECT_EQ(flat.derivative(1.0), 0.0);

  // Beyond the ends the end intervals' cubics go on, written here in the
  // Hermite basis from the end points and slopes.
  const std::vector<double> x = {-1, -0.2, 0.1, 0.5}, y = {1, 0.1, 0, 0.3};
  const std::vector<double> m = PartSlopes(x, y);
  // The local parameter t is deliberately not limited to [0, 1]. For the last interval, 0.1 to
  // 0.5, r = 1 gives t = 2.25; for the first, r = -1.5 gives t = -0.625.
  auto hermite = [&](std::size_t k, double r) {
    const double h = x[k + 1] - x[k], t = (r - x[k]) / h;
    return (2 * t * t * t - 3 * t * t + 1) * y[k] + (t * t * t - 2 * t * t + t) * h * m[k] +
           (-2 * t * t * t + 3 * t * t) * y[k + 1] + (t * t * t - t * t) * h * m[k + 1];
  };
  const Interpolant f(ToPoints(x, y));
  for (double r : {0.5, 0.6, 0.8, 1.0}) EXPECT_NEAR(f.value(r), hermite(2, r), 1e-14) << r;
  for (double r : {-1.0, -1.1, -1.5}) EXPECT_NEAR(f.value(r), hermite(0, r), 1e-14) << r;
}

// Points that make no function are refused with code 4 and the degree of
// freedom's name, both from a model file and from setProbFunction.
TEST(ProbabilityFunction, BadPointsAreRefusedWithTheDofName) {
  PostureModelInstallation installation;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* what;
    std::vector<std::pair<double, double>> points;
  };
  const Case cases[] = {
      {"no point", {}},
      {"one point", {{0, 0}}},
      {"equal relative values", {{-1, 1}, {0, 0}, {0, 0.5}, {1, 1}}},
      {"descending", {{1, 1}, {0, 0}, {-1, 1}}},
      {"NaN relative value", {{-1, 1}, {nan, 0}, {1, 1}}},
      {"infinite relative value", {{-1, 1}, {0, 0}, {inf, 1}}},
      {"NaN function value", {{-1, 1}, {0, nan}, {1, 1}}},
      {"infinite function value", {{-1, inf}, {0, 0}, {1, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The first function in the file is valid, so the name in the error must come from the
    // function that failed and not merely from the first one read.
    installation.models().write(
        "bad.pm", ProbabilityModelFile(
                      "bad", {{"HipL-x", 0, {{-1, 1}, {0, 0}, {1, 1}}}, {"KneeL-y", 5, c.points}}));
    ModelFile file(installation.models().file("bad.pm"));
    // The constructor is called directly here to see the posture model's own code and name, which
    // the model file replaces with its own error in the next check.
    const auto error =
        PostureError([&] { ProbabilityBasedPostureModel model(file.getTopNode(), ""); });
    EXPECT_EQ(error, std::make_pair(4L, std::string("KneeL-y")));
    // Read as a model file's object, the error arrives as the model file's
    // error 51 ("the stored object cannot be created").
    EXPECT_EQ(korvel_test::AnyErrorOf(
                  [&] { delete ModelFile(installation.models().file("bad.pm")).create(nullptr); }),
              51);

    ProbabilityBasedPostureModel model("m");
    // A valid function is stored first so that the refused call has something to damage. It has
    // two points, a count that none of the bad cases has, so the size check below tells the old
    // function from a new one.
    model.setProbFunction("KneeL-y", {{-1, 0.5}, {1, 0.5}}, 0.25);
    Points points;
    for (const auto& p : c.points) points.push_back({p.first, p.second});
    EXPECT_EQ(PostureError([&] { model.setProbFunction("KneeL-y", points, 0.0); }),
              std::make_pair(4L, std::string("KneeL-y")));
    EXPECT_EQ(model.getEntries().at("KneeL-y").points.size(), 2u);  // unchanged
    EXPECT_EQ(model.getOptimalAngle("KneeL-y"), 0.25);
  }
  // A non-finite optimal angle is refused the same way.
  for (double angle : {nan, inf, -inf}) {
    installation.models().write(
        "bad.pm", ProbabilityModelFile("bad", {{"HipL-x", angle, {{-1, 1}, {0, 0}, {1, 1}}}}));
    ModelFile file(installation.models().file("bad.pm"));
    EXPECT_EQ(PostureError([&] { ProbabilityBasedPostureModel model(file.getTopNode(), ""); }),
              std::make_pair(4L, std::string("HipL-x")))
        << angle;
    ProbabilityBasedPostureModel model("m");
    EXPECT_EQ(PostureError([&] {
                model.setProbFunction("HipL-x", {{-1, 1}, {1, 1}}, angle);
              }),
              std::make_pair(4L, std::string("HipL-x")));
    // A refused first function must not leave an empty entry behind under its name.
    EXPECT_TRUE(model.getEntries().empty());
  }
}

// ------------------------------------------------------------ on a manikin

class ProbabilityModelTest : public testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so postures and limits changed in one test do
  // not reach the next.
  ProbabilityModelTest() : manikin_(MakeManikin()) {}

  // The result is returned by value but still acts on the manikin: tests set values through such
  // temporaries and the model's evaluation sees them.
  DegreeOfFreedom dof(const std::string& name) const {
    return manikin_->getInnerModel().findRef<DegreeOfFreedom>(name);
  }
  // A model read from a model file.
  std::unique_ptr<ProbabilityBasedPostureModel> read(const std::vector<DofText>& dofs) {
    // The file name is fixed, so a second call within a test overwrites the first file. The model
    // is used after the ModelFile is gone.
    installation_.models().write("m.pm", ProbabilityModelFile("m", dofs));
    ModelFile file(installation_.models().file("m.pm"));
    return std::make_unique<ProbabilityBasedPostureModel>(file.getTopNode(), "");
  }
  // Checks every gradient entry of the covered DOFs against differences of
  // evaluate on `manikin`.
  static void checkGradient(ProbabilityBasedPostureModel& model, BasicManikin& manikin,
                            const std::vector<std::string>& names) {
    DOFSet dofs;
    for (const std::string& name : names)
      dofs.insert(manikin.getInnerModel().findRef<DegreeOfFreedom>(name));
    // The gradient is taken once, at the posture the caller has set, and then compared entry by
    // entry. That is valid only while the other degrees of freedom stay where they were.
    const PostureModel::Gradient gradient = model.evaluateGradient(manikin, dofs);
    ASSERT_EQ(gradient.size(), dofs.size());
    for (const DegreeOfFreedom& d : dofs) {
      const double start = d.getCurrentValue();
      // Evaluating at v moves the degree of freedom on the manikin itself; model and manikin are
      // shared by all the differences.
      auto f = [&](double v) {
        d.setCurrentValue(v);
        return std::vector<double>{model.evaluate(manikin)};
      };
      EXPECT_TRUE(korvel_test::MatchesCentralDifference({gradient.at(d)}, f, start, d.getName(),
                                                        {1e-3, 1e-6, 1e-3, 1e-3}));
      // The value has to be back at its start, or the differences for the remaining names would be
      // taken at another posture than the gradient.
      EXPECT_EQ(d.getCurrentValue(), start);
    }
  }

  PostureModelInstallation installation_;
  std::unique_ptr<BasicManikin> manikin_;
};

const std::vector<DofText> kSixDofs = {
    {"GHZ-x", 5, {{-1, 1}, {-0.5, 0.35}, {0, 0}, {0.4, 0.2}, {1, 1}}},
    {"HipL-y", -20, {{-1, 1}, {-0.3, 0.1}, {0, 0}, {0.6, 0.5}, {0.8, 0.7}, {1, 1}}},
    {"HipR-z", 0, {{-1, 1}, {0, 0}, {1, 1}}},
    {"KneeL-y", 30, {{-1, 1}, {-0.75, 0.55}, {-0.25, 0.05}, {0, 0}, {0.5, 0.3}, {1, 1}}},
    {"LWS-x", -3, {{-1, 1}, {0, 0.05}, {0.5, 0.6}, {1, 1}}},  // not 0 at the optimum
    {"Translation-z", 0, {{-1, 1}, {0, 0}, {1, 1}}},
};

TEST_F(ProbabilityModelTest, ReadsTheFileFirstDofInfoOfANameWins) {
  std::vector<DofText> dofs = kSixDofs;
  // The repeated name differs from the first in both angle and number of points, so the checks can
  // tell which one was kept: six entries from seven, angle 0 and three points.
  dofs.push_back({"HipR-z", 45, {{-1, 0.5}, {1, 0.5}}});
  auto model = read(dofs);
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->getName(), "m");
  EXPECT_EQ(model->getEntries().size(), 6u);
  EXPECT_EQ(model->getOptimalAngle("HipR-z"), 0.0);
  EXPECT_EQ(model->getEntries().at("HipR-z").points.size(), 3u);
  EXPECT_NEAR(model->getOptimalAngle("KneeL-y"), 30 * kPi / 180, 1e-15);
  // For an unknown name both accessors give code 3, but getOptimalAngle gives no additional
  // information, while setOptimalAngle gives the name and adds no entry.
  EXPECT_EQ(PostureError([&] { model->getOptimalAngle("Nope"); }),
            std::make_pair(3L, std::string()));
  EXPECT_EQ(PostureError([&] { model->setOptimalAngle("Nope", 1); }),
            std::make_pair(3L, std::string("Nope")));
  model->setOptimalAngle("HipR-z", 0.5);
  EXPECT_EQ(model->getOptimalAngle("HipR-z"), 0.5);
  EXPECT_EQ(model->getEntries().at("HipR-z").points.size(), 3u);
}

TEST_F(ProbabilityModelTest, OptimumCostsNothingAndALimitCostsMinusLnEpsilon) {
  ProbabilityBasedPostureModel model("m");
  model.setProbFunction("KneeL-y", {{-1, 1}, {0, 0}, {1, 1}}, 0.5);
  const DegreeOfFreedom knee = dof("KneeL-y");  // limits -2.5, 2.5
  knee.setCurrentValue(0.5);
  EXPECT_EQ(model.evalProbabilityFunction(*manikin_, "KneeL-y"), 0.0);
  EXPECT_EQ(model.evaluate(*manikin_), 0.0);
  // The optimum is off centre, 3.0 above the lower limit and 2.0 below the upper one, yet both
  // limits must reach p = 1, as each side is scaled by its own width.
  for (double limit : {-2.5, 2.5}) {
    knee.setCurrentValue(limit);
    EXPECT_EQ(model.evalProbabilityFunction(*manikin_, "KneeL-y"), 1.0);
    EXPECT_NEAR(model.evaluate(*manikin_), std::pow(std::log(kEps), 2), 1e-9);
  }
  // Half way to the lower limit: r = -0.5, p = 0.5 by symmetry... of the
  // cubic through (-1, 1), (0, 0) with end slope 3 delta and zero slope.
  knee.setCurrentValue(-1.0);
  const double p = model.evalProbabilityFunction(*manikin_, "KneeL-y");
  const Interpolant f({{-1, 1}, {0, 0}, {1, 1}});
  EXPECT_NEAR(p, f.value(-0.5), 1e-15);
  EXPECT_NEAR(model.evaluate(*manikin_), std::pow(std::log(1 - (1 - kEps) * p), 2), 1e-14);
}

TEST_F(ProbabilityModelTest, ValuesOutsideZeroToOneBeyondEpsilonAreCodeFour) {
  struct Case {
    double value_at_optimum;
    double probability;  // -1: code 4
  };
  // A value outside the range by at most kEps is brought back to exactly 0 or 1: -0.5e-6 becomes 0
  // and 1 + 0.5e-6 becomes 1. At twice kEps outside it is an error.
  const Case cases[] = {
      {-0.5 * kEps, 0.0}, {-2 * kEps, -1}, {1 + 0.5 * kEps, 1.0}, {1 + 2 * kEps, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value_at_optimum);
    ProbabilityBasedPostureModel model("m");
    model.setProbFunction("KneeL-y", {{-1, 1}, {0, c.value_at_optimum}, {1, 1}}, 0.0);
    // Standing at the optimum puts the relative value on the middle point, so the function returns
    // that point's value itself.
    dof("KneeL-y").setCurrentValue(0.0);
    if (c.probability < 0) {
      EXPECT_EQ(PostureError([&] { model.evalProbabilityFunction(*manikin_, "KneeL-y"); }).first,
                4);
      EXPECT_EQ(PostureError([&] { model.evaluate(*manikin_); }).first, 4);
      // The step is 4e-8 of the range on that side, so the function is still outside the tolerance
      // there.
      dof("KneeL-y").setCurrentValue(1e-7);  // the gradient too, beside the optimum
      EXPECT_EQ(PostureError([&] { model.evaluateGradient(*manikin_, {dof("KneeL-y")}); }).first,
                4);
    } else {
      EXPECT_EQ(model.evalProbabilityFunction(*manikin_, "KneeL-y"), c.probability);
    }
  }
}

TEST_F(ProbabilityModelTest, NeutralPostureHasZeroObjectiveAndGradient) {
  std::vector<DofText> dofs = kSixDofs;
  // The index depends on the order of kSixDofs, and the erase has to come before anything that
  // would shift it.
  dofs.erase(dofs.begin() + 4);  // LWS-x is not 0 at its optimum
  dofs.push_back({"Missing", 10, {{-1, 1}, {0, 0}, {1, 1}}});
  auto model = read(dofs);
  ASSERT_NE(model, nullptr);
  // A common value away from the optima makes each change by setNeutralPosture visible, and shows
  // that an uncovered degree of freedom is left alone.
  for (auto it = manikin_->begin<DegreeOfFreedom>(); it != manikin_->end<DegreeOfFreedom>(); ++it)
    it->setCurrentValue(0.3);
  model->setNeutralPosture(*manikin_);
  EXPECT_NEAR(dof("HipL-y").getCurrentValue(), -20 * kPi / 180, 1e-15);
  EXPECT_EQ(dof("HipL-x").getCurrentValue(), 0.3);      // not covered
  EXPECT_NEAR(model->evaluate(*manikin_), 0.0, 1e-30);  // the stored values round
  DOFSet all;
  for (auto it = manikin_->begin<DegreeOfFreedom>(); it != manikin_->end<DegreeOfFreedom>(); ++it)
    all.insert(*it);
  const PostureModel::Gradient gradient = model->evaluateGradient(*manikin_, all);
  // Five functions remain from kSixDofs. "Missing" has a function but no degree of freedom, and
  // the manikin's other degrees of freedom have no function; neither kind gets a gradient entry.
  EXPECT_EQ(gradient.size(), 5u);  // covered and present
  for (const auto& entry : gradient) EXPECT_NEAR(entry.second, 0.0, 1e-14) << entry.first.getName();
  // The manikin lacks "Missing": evaluate ignores it, the probability is code 3.
  EXPECT_EQ(PostureError([&] { model->evalProbabilityFunction(*manikin_, "Missing"); }),
            std::make_pair(3L, std::string()));
  // The reverse case, a degree of freedom on the manikin without a function in the model, gives
  // the same code.
  EXPECT_EQ(PostureError([&] { model->evalProbabilityFunction(*manikin_, "HipL-x"); }).first, 3);
}

TEST_F(ProbabilityModelTest, NeutralPostureSetsLfixOnlyWhenAskedOrForTheWholeManikin) {
  // A manikin with an "LFIX" degree of freedom beside its start part.
  using NSModelFoundation::manikin_testing::Posture;
  auto* ste = new NSModelFoundation::StartBodyPart(
      "STE", {Posture("Translation-x", -10, 10), Posture("Translation-y", -10, 10),
              Posture("Translation-z", -10, 10)});
  // The arguments after the name are the lower limit, the upper limit and the starting value, so
  // LFIX begins at 5.
  auto* joint = new NSModelFoundation::SimpleJoint(*ste, "FixJoint", {Posture("LFIX", 0, 2000, 5)},
                                                   -1, 0, -1);
  auto* fix = new NSModelFoundation::SimpleBodyPart("Fix", {}, joint);
  BasicManikin manikin("WithLfix", "Body", {ste, fix});
  DegreeOfFreedom lfix = manikin.getInnerModel().findRef<DegreeOfFreedom>("LFIX");
  DegreeOfFreedom tx = manikin.getInnerModel().findRef<DegreeOfFreedom>("Translation-x");
  ProbabilityBasedPostureModel model("m");
  model.setProbFunction("Translation-x", {{-1, 1}, {0, 0}, {1, 1}}, 2.0);
  // This name does not exist on the manikin, so setNeutralPosture has to pass over the entry
  // without an error.
  model.setProbFunction("Clamped", {{-1, 1}, {0, 0}, {1, 1}}, 0.0);

  model.setNeutralPosture(manikin, DOFSet{tx});
  EXPECT_EQ(tx.getCurrentValue(), 2.0);
  EXPECT_EQ(lfix.getCurrentValue(), 5.0);
  // The model has no function for LFIX, so the 1000 comes from setNeutralPosture itself. Naming it
  // in the set is enough, whereas the call before, with another set, left it at 5.
  model.setNeutralPosture(manikin, DOFSet{lfix});
  EXPECT_EQ(lfix.getCurrentValue(), 1000.0);
  // Both values are moved away again, since otherwise the call for the whole manikin could do
  // nothing and still pass.
  lfix.setCurrentValue(5.0);
  tx.setCurrentValue(0.0);
  model.setNeutralPosture(manikin);
  EXPECT_EQ(tx.getCurrentValue(), 2.0);
  EXPECT_EQ(lfix.getCurrentValue(), 1000.0);
  // The optimum is kept within the limits.
  model.setOptimalAngle("Translation-x", 50.0);
  model.setNeutralPosture(manikin);
  EXPECT_EQ(tx.getCurrentValue(), 10.0);
}

TEST_F(ProbabilityModelTest, GradientMatchesDifferencesAlsoAfterChangesAndAnotherManikin) {
  auto model = read(kSixDofs);
  ASSERT_NE(model, nullptr);
  const std::vector<std::string> names = {"GHZ-x",   "HipL-y", "HipR-z",
                                          "KneeL-y", "LWS-x",  "Translation-z"};
  // Postures on both sides of the optima, inside the limits.
  const double values[][6] = {{0.8, -1.7, 1.2, 2.0, -2.2, 30.0},
                              {-2.5, 0.9, -0.4, -1.9, 1.1, -2500.0},
                              {0.3, -0.1, 2.9, 0.1, 0.2, 9000.0}};
  for (const auto& row : values) {
    // Each row is in the order of names, so the two lists have to be changed together.
    for (std::size_t k = 0; k < names.size(); ++k) dof(names[k]).setCurrentValue(row[k]);
    SCOPED_TRACE(row[0]);
    checkGradient(*model, *manikin_, names);
  }
  // The evaluated sum is that of the single functions.
  double sum = 0;
  for (const std::string& name : names) {
    const double p = model->evalProbabilityFunction(*manikin_, name);
    sum += std::pow(std::log(1 - (1 - kEps) * p), 2);
  }
  EXPECT_NEAR(model->evaluate(*manikin_), sum, 1e-12 * sum);

  // A new function takes effect at the next evaluation with the same manikin.
  const double before = model->evaluate(*manikin_);
  model->setProbFunction("KneeL-y", {{-1, 0.9}, {-0.2, 0.4}, {0.3, 0.05}, {1, 0.6}}, -0.4);
  EXPECT_NE(model->evaluate(*manikin_), before);
  // The last row left KneeL-y at 0.1. With the new optimum of -0.4 and the upper limit of 2.5, its
  // relative value is 0.5 / 2.9, about 0.172.
  const Interpolant knee({{-1, 0.9}, {-0.2, 0.4}, {0.3, 0.05}, {1, 0.6}});
  EXPECT_NEAR(model->evalProbabilityFunction(*manikin_, "KneeL-y"),
              knee.value((0.1 + 0.4) / (2.5 + 0.4)), 1e-15);
  checkGradient(*model, *manikin_, names);

  // Another manikin with other limits: its own degrees of freedom are used.
  auto other = MakeManikin("Other");
  const double inside[] = {0.3, -0.6, 1.4, 0.9, -0.2, 1.1};
  for (std::size_t k = 0; k < names.size(); ++k) {
    DegreeOfFreedom d = other->getInnerModel().findRef<DegreeOfFreedom>(names[k]);
    // The changed limits give other relative values than on the first manikin, so data the model
    // still held from that one would show up as a wrong gradient.
    d.setLimits(-1.0, 2.0);
    d.setCurrentValue(inside[k]);
  }
  checkGradient(*model, *other, names);
  // The fixture's dof looks the name up on the first manikin. An equal name is not enough for a
  // match, and the foreign degree of freedom is left out without an error.
  const PostureModel::Gradient gradient = model->evaluateGradient(*other, {dof("KneeL-y")});
  EXPECT_TRUE(gradient.empty());  // a DOF of the first manikin is not the other's
  // Going back to the first manikin checks that the model follows the change in this direction
  // too.
  checkGradient(*model, *manikin_, names);
}

// evaluate keeps each entry's last cost while what it was found from stays:
// a changed value, limit or optimal angle (which keeps the model's serial)
// is costed anew, to the bit of a model that never evaluated before.
TEST_F(ProbabilityModelTest, KeptCostsFollowValuesLimitsAndOptimalAngles) {
  auto model = read(kSixDofs);
  ASSERT_NE(model, nullptr);
  // The copy gets its functions from the model as it stands at the call and has evaluated nothing
  // yet, so its result is a full calculation to compare with.
  auto fresh = [&] { return ProbabilityBasedPostureModel("fresh", *model).evaluate(*manikin_); };
  dof("KneeL-y").setCurrentValue(1.5);
  dof("HipL-y").setCurrentValue(-0.7);
  double last = model->evaluate(*manikin_);
  EXPECT_EQ(last, fresh());
  // The changes run in this order, each on the state left by the one before. The last one restores
  // the first value of KneeL-y, but its optimal angle has changed meanwhile, so the cost is new
  // again.
  const std::vector<std::pair<std::string, std::function<void()>>> changes = {
      {"value", [&] { dof("KneeL-y").setCurrentValue(0.4); }},
      {"lower limit",
       [&] {
         double lower = 0.0, upper = 0.0;
         dof("HipL-y").getLimits(lower, upper);
         // HipL-y stands at -0.7, below its optimum of about -0.349, so its relative value is
         // scaled by the distance to the lower limit. Moving that limit alone changes the cost.
         dof("HipL-y").setLimits(lower - 0.5, upper);  // the value stays inside
       }},
      {"optimal angle", [&] { model->setOptimalAngle("KneeL-y", 0.1); }},
      {"value back", [&] { dof("KneeL-y").setCurrentValue(1.5); }},
  };
  for (const auto& [what, change] : changes) {
    change();
    const double now = model->evaluate(*manikin_);
    EXPECT_NE(now, last) << what;
    EXPECT_EQ(now, fresh()) << what;
    // A second evaluation with nothing changed must give the same bits as the first.
    EXPECT_EQ(model->evaluate(*manikin_), now) << what;  // kept
    last = now;
  }
}

TEST_F(ProbabilityModelTest, CopiesAndAssignmentTakeTheFunctions) {
  auto model = read(kSixDofs);
  ASSERT_NE(model, nullptr);
  dof("KneeL-y").setCurrentValue(1.5);
  const double value = model->evaluate(*manikin_);
  ProbabilityBasedPostureModel copy("copy", *model);
  EXPECT_EQ(copy.getName(), "copy");
  EXPECT_EQ(copy.evaluate(*manikin_), value);
  ProbabilityBasedPostureModel assigned("assigned");
  // The target starts with a function the source lacks, so the test shows that assignment replaces
  // the functions and does not merge them, while the target keeps its own name.
  assigned.setProbFunction("Other", {{-1, 1}, {1, 1}}, 0);
  assigned = *model;
  EXPECT_EQ(assigned.getName(), "assigned");
  EXPECT_EQ(assigned.getEntries().count("Other"), 0u);
  EXPECT_EQ(assigned.evaluate(*manikin_), value);
}

TEST_F(ProbabilityModelTest, SaveAndRestoreSayTheyAreNotImplemented) {
  ProbabilityBasedPostureModel model("m");
  model.setProbFunction("KneeL-y", {{-1, 1}, {1, 1}}, 0);
  korvel_test::XmlDocument document("<Top/>");
  const std::string prefix = "Method ProbabilityBasedPostureModel::";
  const std::string middle =
      " not yet implemented in file probability_based_posture_model.cpp, line ";
  // The message goes to standard output and no exception is thrown, so each call is wrapped in its
  // own capture.
  testing::internal::CaptureStdout();
  model.restore(document.root());
  std::string out = testing::internal::GetCapturedStdout();
  // Finding the text at position 0 means that the output begins with it; the line number that
  // follows is left unchecked, so edits to the model's source do not break the test.
  EXPECT_EQ(out.rfind(prefix + "restore" + middle, 0), 0u) << out;
  testing::internal::CaptureStdout();
  NSModelFoundation::OModelNode node(document.element());
  model.save(node, NSModelFoundation::OModelNode::Plain, true);
  out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out.rfind(prefix + "save" + middle, 0), 0u) << out;
  // Beyond the message neither call has an effect: save adds no element to the document, and
  // restore leaves the model's function in place.
  EXPECT_EQ(document.element().getFirstElementChild(), nullptr);
  EXPECT_EQ(model.getEntries().size(), 1u);
}

}  // namespace KORVEL_UNITY_ID
