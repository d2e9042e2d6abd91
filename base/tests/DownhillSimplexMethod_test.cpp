/*
 * Exercises a simplex minimiser twice, through its C++ class and through a flat C-style interface.
 * The class tests hand in a recording objective, so they can compare the exact sequence of
 * evaluated points as well as the final x, y and result code. Trace output and the CSV log are
 * compared as text, which ties these tests to the wording and number format. The flat tests share
 * one process-wide instance, a dimension and a call counter, and their fixture resets these before
 * each test. One further test uses NLopt as an independent reference when it is available.
 */
#include "base/DownhillSimplexMethod.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "testsupport/scoped_env.h"

#if KORVEL_HAVE_NLOPT
#include <nlopt.h>
#endif

namespace KORVEL_UNITY_ID {

using korvel_test::TempDir;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;
using Vec = std::vector<double>;
using R = DownhillSimplexMethod::Result;

// A function object that records every point it is asked for.  `script`, when
// set, decides value and stop flag from the evaluation number (from 0).
struct Recorder : DownhillSimplexMethod::EvalFct {
  // Used only while script is empty. With neither set, the first evaluation throws
  // std::bad_function_call.
  std::function<double(const Vec&)> f;
  std::function<double(int, bool&)> script;
  std::vector<Vec> points;
  double evaluate(const Vec& x, bool& stop) override {
    points.push_back(x);
    const int i = static_cast<int>(points.size()) - 1;
    // f has no access to the stop flag, so only a script can abort a run; with f the flag keeps
    // the value the optimiser passed in.
    return script ? script(i, stop) : f(x);
  }
};

// Needs at least two elements. The value is never negative, so negative start values of y can
// serve as markers for "not written".
double Quadratic(const Vec& x) { return x[0] * x[0] + 2 * x[1] * x[1]; }

// Sums over neighbouring pairs and is 0 where all variables are 1.
double Rosenbrock(const Vec& x) {
  double s = 0;
  // Written as i + 1 < size because size() - 1 would wrap around for an empty vector.
  for (size_t i = 0; i + 1 < x.size(); ++i)
    s += 100 * std::pow(x[i + 1] - x[i] * x[i], 2) + std::pow(1 - x[i], 2);
  return s;
}

// Indices of the highest, second highest and lowest value. In {4, 1, 4, 1} the two fours give ihi
// 0 and inhi 2, and the first 1 gives ilo 1. With only two vertices the second highest is also the
// lowest, as {2, 7} shows.
TEST(DownhillSimplex, FindExtremaKeepsEarlierVerticesOnTies) {
  struct Case {
    Vec y;
    int ihi, inhi, ilo;
  };
  const Case cases[] = {
      {{5, 3, 4}, 0, 2, 1}, {{5, 5, 4}, 0, 1, 2},    {{3, 3, 3}, 0, 1, 0},
      {{1, 2, 3}, 2, 1, 0}, {{4, 1, 4, 1}, 0, 2, 1}, {{2, 7}, 1, 0, 0},
  };
  for (const Case& c : cases) {
    // -1 is no valid index, so an output that is left unwritten fails the comparison.
    int ihi = -1, inhi = -1, ilo = -1;
    dsm_detail::FindExtrema(c.y, ihi, inhi, ilo);
    EXPECT_EQ(ihi, c.ihi);
    EXPECT_EQ(inhi, c.inhi);
    EXPECT_EQ(ilo, c.ilo);
  }
}

// f = x1^2 + 2 x2^2 from (1, 1) with steps (1, 1), worked by hand:
// simplex (1,1) 3, (2,1) 6, (1,2) 9.  Iteration 1 reflects (1,2) through the
// centroid (1.5, 1) to (2, 0) = 4.  Iteration 2 reflects (2,1) to (1, 0) = 1,
// below the lowest, so it expands to psum*(-1/2) + 2.5*(1,0) = (0.5, -0.5)
// = 0.75.  Iteration 3 reflects (2,0) to (-0.5, 0.5) = 0.75.
TEST(DownhillSimplex, FirstIterationsByHand) {
  struct Case {
    int maximum;
    size_t evaluations;
    Vec x;
    double y;
  };
  // The counter grows by 2 per step, so maxima of 1, 3 and 5 allow one, two and three steps. Three
  // evaluations build the simplex; the steps then add 1, 2 (reflection and expansion) and 1,
  // giving 4, 6 and 7.
  const Case cases[] = {{1, 4, {1, 1}, 3}, {3, 6, {1, 1}, 3}, {5, 7, {0.5, -0.5}, 0.75}};
  const std::vector<Vec> expected = {{1, 1}, {2, 1},      {1, 2},     {2, 0},
                                     {1, 0}, {0.5, -0.5}, {-0.5, 0.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.maximum);
    DownhillSimplexMethod dsm;
    ASSERT_EQ(dsm.setMaxIterations(c.maximum), R::DSM_RESULT_OK);
    // -1 keeps the y criterion from ending the run, and no x tolerance is set, so the iteration
    // maximum decides.
    dsm.setEpsilonY(-1);
    Recorder f;
    f.f = Quadratic;
    Vec x{1, 1};
    double y = 0;
    EXPECT_EQ(dsm.startOptimization(x, y, f, {1, 1}), R::DSM_RESULT_MAX_ITERATIONS);
    // Must be an ASSERT: the loop below indexes f.points up to this count.
    ASSERT_EQ(f.points.size(), c.evaluations);
    // Exact comparison works because each expected coordinate is a multiple of 0.5, which a double
    // holds without rounding.
    for (size_t i = 0; i < c.evaluations; ++i) EXPECT_EQ(f.points[i], expected[i]) << i;
    // x and y: the lowest vertex at the start of the last step.
    EXPECT_EQ(x, c.x);
    // With a maximum of 3 the expansion has already evaluated 0.75, yet y is 3, the value of (1,
    // 1) before that step.
    EXPECT_EQ(y, c.y);
  }
}

// Headers of the level-1 trace: the counter starts at 1 and grows by 2 per
// step and by n more after a contraction.
std::vector<int> IterationHeaders(const std::string& out) {
  std::vector<int> h;
  std::istringstream s(out);
  std::string line;
  while (std::getline(s, line)) {
    const size_t p = line.find("- iteration ");
    // 12 is the length of the search text. std::stoi stops at the blank after the number, so "1 /
    // 10 ---" yields 1.
    if (p != std::string::npos) h.push_back(std::stoi(line.substr(p + 12)));
  }
  return h;
}

TEST(DownhillSimplex, StepCounter) {
  {
    // A plane never contracts: five steps for a maximum of 10.
    DownhillSimplexMethod dsm;
    dsm.setMaxIterations(10);
    dsm.setEpsilonY(-1);
    dsm.setDebugLevel(1);
    Recorder f;
    f.f = [](const Vec& x) { return x[0] + x[1]; };
    Vec x{0, 0};
    double y = 0;
    // gtest allows one stdout capture at a time, so this one has to be fetched before another
    // begins.
    CaptureStdout();
    const R r = dsm.startOptimization(x, y, f, {1, 1});
    const std::string out = GetCapturedStdout();
    EXPECT_EQ(r, R::DSM_RESULT_MAX_ITERATIONS);
    // After 9 the counter would be 11, which is above the maximum of 10.
    EXPECT_EQ(IterationHeaders(out), (std::vector<int>{1, 3, 5, 7, 9}));
    EXPECT_NE(out.find("---------------------- iteration 1 / 10 ----------------------"),
              std::string::npos);
    EXPECT_NE(out.find("dsm finished (max iteration number of 10 reached)"), std::string::npos);
  }
  {
    // From the minimum of x1^2 + x2^2 the first reflection fails and the
    // one-dimensional contraction succeeds: the second step is number 5.
    DownhillSimplexMethod dsm;
    dsm.setMaxIterations(5);
    dsm.setEpsilonY(-1);
    dsm.setDebugLevel(2);
    Recorder f;
    f.f = [](const Vec& x) { return x[0] * x[0] + x[1] * x[1]; };
    Vec x{0, 0};
    double y = 0;
    CaptureStdout();
    dsm.startOptimization(x, y, f, {1, 1});
    const std::string out = GetCapturedStdout();
    // The first step adds 2 and the contraction another n = 2, so 1 becomes 5. That still equals
    // the maximum and is allowed to run.
    EXPECT_EQ(IterationHeaders(out), (std::vector<int>{1, 5}));
    EXPECT_NE(out.find("making a one-dimensional contraction"), std::string::npos);
    // Vertices (1,0) and (0,1) tie at 1 and the earlier one counts as highest. It reflects through
    // (0, 0.5) to (-1, 1) = 2, which is no gain. Halfway between (1,0) and (0, 0.5) lies (0.5,
    // 0.25) = 0.3125, evaluation number 4.
    EXPECT_EQ(f.points[4], (Vec{0.5, 0.25}));
  }
}

// Scripted values: 0, 1, 1 for the simplex (0,0), (1,0), (0,1); the
// reflection and the contraction both give 5, so the simplex shrinks around
// (0,0) to (0,0), (0.5,0), (0,0.5).
TEST(DownhillSimplex, StopFlag) {
  struct Case {
    const char* what;
    int stop_at;  // evaluation that sets the flag
    size_t evaluations;
    Vec x;
    double y;
  };
  const Case cases[] = {
      {"during the simplex set-up: x untouched", 1, 2, {0, 0}, -7},
      {"at the reflection: best of the step", 3, 4, {0, 0}, 0},
      {"at the contraction", 4, 5, {0, 0}, 0},
      // The shrink ends whole, then the run stops with its best vertex.
      {"during the shrink", 6, 8, {0.5, 0}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DownhillSimplexMethod dsm;
    dsm.setEpsilonY(-1);
    Recorder f;
    // Entries 0 to 2 belong to the simplex, 3 to the reflection, 4 to the contraction and 5 to 7
    // to the shrunken vertices, where the kept vertex (0,0) is evaluated again. The best of these
    // is -1 at (0.5, 0). The nines let a run that goes on slightly too long fail on the count
    // instead of reading past the array.
    const double values[] = {0, 1, 1, 5, 5, 0, -1, 0.5, 9, 9, 9, 9, 9, 9};
    f.script = [&](int i, bool& stop) {
      // The flag is raised once and never cleared here. In the shrink case evaluation 7 still
      // follows the request made at 6.
      if (i == c.stop_at) stop = true;
      return values[i];
    };
    Vec x{0, 0};
    // -7 does not occur among the scripted values, so finding it afterwards proves that y was not
    // written.
    double y = -7;
    EXPECT_EQ(dsm.startOptimization(x, y, f, {1, 1}), R::DSM_RESULT_USER_ABORT);
    EXPECT_EQ(f.points.size(), c.evaluations);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
  }
}

TEST(DownhillSimplex, StopCriteria) {
  {
    // Defaults: the y criterion (0.1) ends the run, here as soon as the
    // fourth step leaves three vertices of value 0.75.
    DownhillSimplexMethod dsm;
    EXPECT_EQ(dsm.getMaxIterations(), 1000);
    EXPECT_EQ(dsm.getEpsilonY(), 0.1);
    EXPECT_TRUE(dsm.getEpsilonX().empty());
    EXPECT_EQ(dsm.getDebugLevel(), 0);
    dsm.setDebugLevel(2);
    Recorder f;
    f.f = Quadratic;
    Vec x{1, 1};
    double y = 0;
    CaptureStdout();
    EXPECT_EQ(dsm.startOptimization(x, y, f, {1, 1}), R::DSM_RESULT_EPSILON_Y);
    const std::string out = GetCapturedStdout();
    const size_t last = out.rfind("epsilonY = ");
    ASSERT_NE(last, std::string::npos);
    // rfind picks the value printed last, and 11 is the length of "epsilonY = ".
    EXPECT_LT(std::stod(out.substr(last + 11)), 0.1);
    EXPECT_NE(out.find("dsm finished (stop criteria y fulfilled)"), std::string::npos);
    // Step four reflects (1,1) through (0,0) to (-1,-1), which is 3 again, and so contracts to
    // (0.5, 0.5) = 0.75. All three vertices are then equal.
    EXPECT_EQ(y, 0.75);
  }
  {
    // The x criterion alone, on Rosenbrock's valley.
    DownhillSimplexMethod dsm;
    dsm.setEpsilonY(-1);
    dsm.setMaxIterations(100000);
    ASSERT_EQ(dsm.setEpsilonX({1e-7, 1e-7}), R::DSM_RESULT_OK);
    Recorder f;
    f.f = Rosenbrock;
    Vec x{-1.2, 1};
    double y = 0;
    EXPECT_EQ(dsm.startOptimization(x, y, f, {0.5, 0.5}), R::DSM_RESULT_EPSILON_X);
    // The margin is a hundred times the x tolerance, because a small simplex does not by itself
    // bound the distance to the minimum.
    EXPECT_NEAR(x[0], 1, 1e-5);
    EXPECT_NEAR(x[1], 1, 1e-5);
    // Exact on purpose: x and y have to come from the same vertex.
    EXPECT_EQ(y, Rosenbrock(x));
  }
}

TEST(DownhillSimplex, Limits) {
  DownhillSimplexMethod dsm;
  ASSERT_EQ(dsm.setLimits({0, 0}, {10, 10}), R::DSM_RESULT_OK);
  dsm.setDebugLevel(2);
  Recorder f;
  f.f = [](const Vec& x) { return x[0] + x[1]; };
  Vec x{-1, 1};
  double y = 0;
  // A start point outside the limits is refused before the first evaluation, not moved inside.
  EXPECT_EQ(dsm.startOptimization(x, y, f, {1, 1}), R::DSM_RESULT_OUTSIDE_LIMITS);
  EXPECT_TRUE(f.points.empty());
  EXPECT_EQ(x, (Vec{-1, 1}));

  x = {1, 1};
  CaptureStdout();
  dsm.startOptimization(x, y, f, {1, 1});
  const std::string out = GetCapturedStdout();
  // Proves that a point really reached the border. Without it the range checks could pass on a run
  // that never needed cutting.
  bool on_limit = false;
  for (const Vec& p : f.points) {
    for (double v : p) {
      EXPECT_GE(v, 0.0);
      EXPECT_LE(v, 10.0);
      on_limit = on_limit || v == 0.0;
    }
  }
  EXPECT_TRUE(on_limit);
  EXPECT_NE(out.find("* Warning: x-vector has been cut ("), std::string::npos);
  // The plane falls towards both lower limits, so its lowest permitted point is their corner.
  EXPECT_EQ(x, (Vec{0, 0}));
}

TEST(DownhillSimplex, SettersAndDimensionChecks) {
  DownhillSimplexMethod dsm;
  // Valid values go in first, so that the getters below can show that a refused call leaves the
  // earlier setting in place.
  dsm.setEpsilonX({1, 2});
  dsm.setLimits({-5, -5}, {5, 5});
  EXPECT_EQ(dsm.setMaxIterations(0), R::DSM_RESULT_INVALID_ARGUMENT);
  // One negative entry is enough for a refusal, whereas epsilon y accepts -1 as a way to disable
  // its criterion.
  EXPECT_EQ(dsm.setEpsilonX({1, -1}), R::DSM_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(dsm.setLimits({}, {1}), R::DSM_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(dsm.setLimits({1}, {1, 2}), R::DSM_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(dsm.setDebugLevel(-1), R::DSM_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(dsm.getMaxIterations(), 1000);
  EXPECT_EQ(dsm.getEpsilonX(), (Vec{1, 2}));
  Vec lo, up;
  dsm.getLimits(lo, up);
  EXPECT_EQ(lo, (Vec{-5, -5}));
  EXPECT_EQ(up, (Vec{5, 5}));
  EXPECT_EQ(dsm.getDebugLevel(), 0);

  struct Case {
    const char* what;
    Vec x, steps, eps_x;
  };
  const Case cases[] = {
      {"x longer than the limits", {0, 0, 0}, {1, 1, 1}, {}},
      {"empty x", {}, {}, {}},
      {"steps of another length", {0, 0}, {1}, {}},
      {"epsilon x of another length", {0, 0}, {1, 1}, {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DownhillSimplexMethod d;
    // The label doubles as a switch: only the first row starts with 'x' and gets two-element
    // limits. Rewording a label can therefore change what is tested.
    if (c.what[0] == 'x') d.setLimits({-5, -5}, {5, 5});
    // The setter cannot know the dimension, so a wrong length comes to light only when
    // startOptimization compares it with x.
    d.setEpsilonX(c.eps_x);
    Recorder f;
    f.f = Quadratic;
    Vec x = c.x;
    double y = -3;
    EXPECT_EQ(d.startOptimization(x, y, f, c.steps), R::DSM_RESULT_WRONG_DIMENSION);
    EXPECT_TRUE(f.points.empty());
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, -3);
  }
}

TEST(DownhillSimplex, CsvRows) {
  TempDir dir;
  const std::string name = dir.file("dsm.csv");
  DownhillSimplexMethod dsm;
  dsm.setCSVFilename(name);
  // One step is enough for four rows: three vertices and one reflection.
  dsm.setMaxIterations(1);
  Recorder f;
  f.f = [](const Vec& x) { return x[0] * x[0] + 3 * x[1] * x[1]; };
  // x and y are set up anew in each pass, so both runs must write identical blocks.
  for (int run = 0; run < 2; ++run) {
    Vec x{0.5, 1.0};
    double y = 0;
    dsm.startOptimization(x, y, f, {1, -1});
  }
  // The highest vertex, (1.5, 1) = 5.25, reflects through (0.5, 0.5) to (-0.5, 0) = 0.25. That
  // only equals the lowest value, so no expansion row follows.
  const std::string block =
      "Downhill-Simplex Debug Output\n"
      "nr ; ; x[1] ; x[2] ; ; y\n"
      "1 ; ; 0.5 ; 1.0 ; ; 3.250000\n"
      "2 ; ; 1.5 ; 1.0 ; ; 5.250000\n"
      "3 ; ; 0.5 ; 0.0 ; ; 0.250000\n"
      "4 ; ; -0.5 ; 0.0 ; ; 0.250000\n";
  // Appended: each run adds its own block.
  EXPECT_EQ(TempDir::read(name), block + block);

  // A file that cannot be opened is reported and the run goes on.
  dsm.setCSVFilename(dir.file("no/such/dir/dsm.csv"));
  Vec x{0.5, 1.0};
  double y = 0;
  CaptureStdout();
  EXPECT_EQ(dsm.startOptimization(x, y, f, {1, -1}), R::DSM_RESULT_MAX_ITERATIONS);
  EXPECT_NE(GetCapturedStdout().find("*** error creating/opening '" +
                                     dir.file("no/such/dir/dsm.csv") + "' for writing!"),
            std::string::npos);
}

#if KORVEL_HAVE_NLOPT
// Adapter to NLopt's callback signature. The unnamed parameters are the gradient, which
// Nelder-Mead does not use, and the user data.
double NloptRosenbrock(unsigned n, const double* x, double*, void*) {
  return Rosenbrock(Vec(x, x + n));
}
#endif

// Rosenbrock with 2 and 4 variables (the latter has a second local minimum
// near (-0.78, 0.61, 0.38, 0.15)) ends in the basin NLopt's Nelder-Mead finds
// from the same start and steps.
TEST(DownhillSimplex, RosenbrockAgreesWithNloptNelderMead) {
#if !KORVEL_HAVE_NLOPT
  GTEST_SKIP() << "NLopt not installed";
#else
  for (const Vec& start : {Vec{-1.2, 1}, Vec{-1.2, 1, -1.2, 1}}) {
    SCOPED_TRACE(start.size());
    const unsigned n = static_cast<unsigned>(start.size());
    const Vec steps(n, 0.5);
    DownhillSimplexMethod dsm;
    dsm.setEpsilonY(1e-14);
    dsm.setMaxIterations(1000000);
    Recorder f;
    f.f = Rosenbrock;
    Vec x = start;
    double y = 0;
    EXPECT_EQ(dsm.startOptimization(x, y, f, steps), R::DSM_RESULT_EPSILON_Y);

    nlopt_opt opt = nlopt_create(NLOPT_LN_NELDERMEAD, n);
    nlopt_set_min_objective(opt, NloptRosenbrock, nullptr);
    nlopt_set_initial_step(opt, steps.data());
    nlopt_set_ftol_abs(opt, 1e-14);
    nlopt_set_xtol_rel(opt, 1e-10);
    Vec peer = start;
    double fpeer = 0;
    // NLopt reports success with positive codes. This is an EXPECT so that a failure still reaches
    // nlopt_destroy.
    EXPECT_GT(nlopt_optimize(opt, peer.data(), &fpeer), 0);
    nlopt_destroy(opt);
    // x gets a wider margin than y because near a minimum the value changes only with the square
    // of the distance. The other local minimum is much further away than 1e-3, so a wrong basin
    // still fails.
    for (unsigned i = 0; i < n; ++i) EXPECT_NEAR(x[i], peer[i], 1e-3) << i;
    EXPECT_NEAR(y, fpeer, 1e-6);
  }
#endif
}

// --- Flat interface -------------------------------------------------------

int g_flat_calls = 0;
// Smallest at (0.3, -0.2). The counter lets tests prove that a refused call never reached the
// callback.
double FlatQuadratic(double* x, int* stop) {
  ++g_flat_calls;
  *stop = 0;
  return (x[0] - 0.3) * (x[0] - 0.3) + 2 * (x[1] + 0.2) * (x[1] + 0.2);
}
double FlatStopsAtOnce(double* x, int* stop) {
  ++g_flat_calls;
  *stop = 1;
  return x[0];
}

class FlatDsm : public testing::Test {
 protected:
  // The dimension is reset separately because it exists independently of the instance. The result
  // of DSM_deinit is ignored, as there may be nothing to release.
  void SetUp() override {
    DSM_deinit();
    DSM_setDimension(0);
    g_flat_calls = 0;
  }
  void TearDown() override { DSM_deinit(); }
};

TEST_F(FlatDsm, InstanceCodes) {
  double a[2] = {0, 0}, b[2] = {1, 1}, y = 0;
  EXPECT_EQ(DSM_deinit(), DSM_NOT_INITIALIZED);
  EXPECT_EQ(DSM_setMaxIterations(5), DSM_NOT_INITIALIZED);
  EXPECT_EQ(DSM_setEpsilonX(a), DSM_NOT_INITIALIZED);
  EXPECT_EQ(DSM_setEpsilonY(1), DSM_NOT_INITIALIZED);
  EXPECT_EQ(DSM_setLimits(a, b), DSM_NOT_INITIALIZED);
  EXPECT_EQ(DSM_setDebugLevel(1), DSM_NOT_INITIALIZED);
  EXPECT_EQ(DSM_setCSVFilename("x.csv"), DSM_NOT_INITIALIZED);
  EXPECT_EQ(DSM_startOptimization(a, &y, FlatQuadratic, b), DSM_NOT_INITIALIZED);
  EXPECT_EQ(DSM_getEpsilonX(a), DSM_NOT_INITIALIZED);
  EXPECT_EQ(DSM_getLimits(a, b), DSM_NOT_INITIALIZED);
  // These getters return the value itself and have no room for an error code, so a missing
  // instance reads as 0.
  EXPECT_EQ(DSM_getMaxIterations(), 0);
  EXPECT_EQ(DSM_getEpsilonY(), 0.0);
  EXPECT_EQ(DSM_getDebugLevel(), 0);
  // Accepted although no instance exists yet.
  EXPECT_EQ(DSM_setDimension(2), DSM_OK);
  EXPECT_EQ(DSM_init(), DSM_OK);
  EXPECT_EQ(DSM_init(), DSM_ALREADY_INITIALIZED);
  EXPECT_EQ(DSM_setMaxIterations(0), DSM_INVALID_ARGUMENT);
  EXPECT_EQ(DSM_getMaxIterations(), 1000);
  EXPECT_EQ(DSM_getEpsilonY(), 0.1);
  EXPECT_EQ(g_flat_calls, 0);
}

TEST_F(FlatDsm, RunsThroughThePlainCallback) {
  ASSERT_EQ(DSM_init(), DSM_OK);
  DSM_setDimension(2);
  double x[2] = {1, 1}, steps[2] = {1, 1}, lo[2] = {-2, -2}, up[2] = {2, 2}, y = 0;
  EXPECT_EQ(DSM_setLimits(lo, up), DSM_OK);
  const double eps[2] = {1e-6, 1e-6};
  EXPECT_EQ(DSM_setEpsilonX(eps), DSM_OK);
  EXPECT_EQ(DSM_setEpsilonY(-1), DSM_OK);
  EXPECT_EQ(DSM_startOptimization(x, &y, FlatQuadratic, steps), DSM_EPSILON_X);
  EXPECT_NEAR(x[0], 0.3, 1e-5);
  EXPECT_NEAR(x[1], -0.2, 1e-5);
  // Repeats the callback's expression term by term, so the values can be compared exactly.
  EXPECT_EQ(y, (x[0] - 0.3) * (x[0] - 0.3) + 2 * (x[1] + 0.2) * (x[1] + 0.2));

  // The callback's flag stops the run in the simplex set-up: x unchanged.
  g_flat_calls = 0;
  // The first run left its minimum in x. Limits and tolerances set above still apply to the second
  // run.
  x[0] = x[1] = 1;
  EXPECT_EQ(DSM_startOptimization(x, &y, FlatStopsAtOnce, steps), DSM_USER_ABORT);
  EXPECT_EQ(g_flat_calls, 1);
  EXPECT_EQ(x[0], 1);
  EXPECT_EQ(x[1], 1);
}

TEST_F(FlatDsm, DimensionChanges) {
  ASSERT_EQ(DSM_init(), DSM_OK);
  double y = 0;
  // Dimension 0: an empty start point.
  EXPECT_EQ(DSM_startOptimization(nullptr, &y, FlatQuadratic, nullptr), DSM_WRONG_DIMENSION);

  // Values kept for 3 variables are copied back only as far as the caller's
  // arrays of the current dimension reach.
  DSM_setDimension(3);
  const double eps[3] = {0.1, 0.2, 0.3}, lo[3] = {-1, -2, -3}, up[3] = {1, 2, 3};
  ASSERT_EQ(DSM_setEpsilonX(eps), DSM_OK);
  ASSERT_EQ(DSM_setLimits(lo, up), DSM_OK);
  DSM_setDimension(2);
  // The third slot of each array lies beyond the current dimension of 2 and must keep this marker
  // after the getters have run.
  const double guard = -99;
  double e[3] = {0, 0, guard}, l[3] = {0, 0, guard}, u[3] = {0, 0, guard};
  EXPECT_EQ(DSM_getEpsilonX(e), DSM_OK);
  EXPECT_EQ(DSM_getLimits(l, u), DSM_OK);
  EXPECT_EQ(e[1], 0.2);
  EXPECT_EQ(l[1], -2);
  EXPECT_EQ(u[1], 2);
  EXPECT_EQ(e[2], guard);
  EXPECT_EQ(l[2], guard);
  EXPECT_EQ(u[2], guard);

  // A negative dimension: no array is read.
  DSM_setDimension(-4);
  EXPECT_EQ(DSM_startOptimization(nullptr, &y, FlatQuadratic, nullptr), DSM_WRONG_DIMENSION);
  EXPECT_EQ(DSM_setEpsilonX(nullptr), DSM_INVALID_ARGUMENT);
  EXPECT_EQ(DSM_setLimits(nullptr, nullptr), DSM_INVALID_ARGUMENT);
  // There is nothing to copy, so the getter accepts null, while the setters above report an
  // invalid argument.
  EXPECT_EQ(DSM_getEpsilonX(nullptr), DSM_OK);
  EXPECT_EQ(g_flat_calls, 0);
}

}  // namespace KORVEL_UNITY_ID
