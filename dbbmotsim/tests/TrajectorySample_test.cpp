// Trajectory sample arithmetic: identities, aliasing and the engine's
// linear interpolation against numpy.
#include "dbbmotsim/TrajectorySample.h"

#include <gtest/gtest.h>

#include <sstream>

#include "testsupport/external_tools.h"

namespace KORVEL_UNITY_ID {

using NSAnimCore::TrajectorySample;

// Every check here uses exact equality, so the sample values and factors are chosen to leave no
// rounding error.
TEST(TrajectorySamples, IdentitiesAndAliasedOutputs) {
  const TrajectorySample a{1.5, -2, 3, 4e10, -5e-10, 6};
  TrajectorySample out{};
  EXPECT_EQ(AC_ScaleTrajectorySample(out, 0, a), TrajectorySample{});
  EXPECT_EQ(AC_AddTrajectorySamples(out, a, TrajectorySample{}), a);
  TrajectorySample b = a;
  // The output is also the first operand. A version that cleared it before reading would leave -a
  // here instead of zeros.
  AC_SubtractTrajectorySamples(b, b, a);
  EXPECT_EQ(b, TrajectorySample{});
  b = a;
  // All three arguments are b. Doubling and then halving is exact in binary floating point, so b
  // must equal a again.
  AC_AddTrajectorySamples(b, b, b);
  AC_ScaleTrajectorySample(b, 0.5, b);
  EXPECT_EQ(b, a);
}

TEST(TrajectorySamples, LinearInterpolationMatchesNumpy) {
  const TrajectorySample p0{0, 10, -3, 0.25, 7, 100}, p1{2, -10, 5, 0.75, 7, -100};
  const double t0 = 1.0, t1 = 3.5;
  std::ostringstream script;
  // Seventeen significant digits carry a double through text unchanged, so numpy starts from the
  // same numbers.
  script.precision(17);
  script << "import numpy as np\np0=np.array([";
  for (double v : p0) script << v << ",";
  script << "]);p1=np.array([";
  for (double v : p1) script << v << ",";
  script << "])\nfor t in (1.0, 1.7, 2.25, 3.5):\n"
         << "  print(' '.join(repr(float(x)) for x in p0+(p1-p0)*(t-" << t0 << ")/(" << t1 << "-"
         << t0 << ")))\n";
  std::string out;
  ASSERT_EQ(korvel_test::RunToolWithOutput({"/usr/bin/python3", "-c", script.str()}, &out), 0);
  std::istringstream lines(out);
  // These times must match the script's tuple in value and order, because the expected numbers are
  // read from its output in sequence.
  for (double t : {1.0, 1.7, 2.25, 3.5}) {
    TrajectorySample d{}, s{};
    AC_SubtractTrajectorySamples(d, p1, p0);
    // At t = 2.25 the factor is 1.25 / 2.5 = 0.5, so the first component becomes 0 + 2 * 0.5 = 1.
    AC_ScaleTrajectorySample(d, (t - t0) / (t1 - t0), d);
    AC_AddTrajectorySamples(s, p0, d);
    for (double v : s) {
      double expected = 0;
      ASSERT_TRUE(lines >> expected);
      EXPECT_NEAR(v, expected, 1e-12) << t;
    }
  }
}

}  // namespace KORVEL_UNITY_ID
