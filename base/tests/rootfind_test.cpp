/*
 * Tests Bracketing, which widens an interval until the function changes sign, and three finders
 * that narrow such an interval to a root. The finders share one signature and report a refusal as
 * kRootNotFound.
 */
#include "base/rootfind.h"

#include <gtest/gtest.h>

#include <cmath>

namespace KORVEL_UNITY_ID {

int g_calls = 0;
double SquareMinus4(double x) {
  ++g_calls;
  return x * x - 4;
}
double XMinus1(double x) { return x - 1; }
double Cubic(double x) { return x * x * x - 2 * x - 5; }  // root 2.0945514815423265
double CosMinusX(double x) { return std::cos(x) - x; }    // root 0.7390851332151607
double Positive(double x) { return x * x + 1; }

TEST(RootFind, BracketingWidensTheInterval) {
  double x1 = -1.5, x2 = 1.5;
  g_calls = 0;
  // Both ends give -1.75, so x2 moves out by 1.6 times the width 3, to 6.3, where the value is
  // 35.69. Two end values and one new one make three calls.
  EXPECT_EQ(Bracketing(SquareMinus4, &x1, &x2), 2);
  EXPECT_EQ(x1, -1.5);
  EXPECT_DOUBLE_EQ(x2, 6.3);
  EXPECT_EQ(g_calls, 3);

  double a = 1, b = 1;
  g_calls = 0;
  // An interval of zero width is refused before the function is evaluated.
  EXPECT_EQ(Bracketing(SquareMinus4, &a, &b), -2);
  EXPECT_EQ(g_calls, 0);

  a = -1;
  b = 1;
  // Positive is at least 1 everywhere, so widening finds no sign change.
  EXPECT_EQ(Bracketing(Positive, &a, &b), -1);
}

TEST(RootFind, FindersAgreeOnKnownRoots) {
  using Finder = double (*)(tRootFunction, double, double, double);
  const Finder finders[] = {Bisection, Regula_falsi, Ritter_Method};
  const struct {
    tRootFunction f;
    double lo, hi, root;
  } cases[] = {{XMinus1, 0, 3, 1.0},
               {Cubic, 2, 3, 2.0945514815423265},
               {CosMinusX, 0, 1, 0.7390851332151607},
               {SquareMinus4, 6.3, -1.5, 2.0}};
  // The last case passes its ends in descending order; of the roots 2 and -2 only 2 lies between
  // them.
  for (Finder find : finders)
    for (const auto& c : cases) EXPECT_NEAR(find(c.f, c.lo, c.hi, 1e-9), c.root, 1e-8);
  EXPECT_NEAR(Bisection(XMinus1, 0, 3, 1e-6), 1, 1e-6);
}

TEST(RootFind, RefusalsAndExactEnds) {
  EXPECT_EQ(Bisection(XMinus1, 2, 3, 1e-6), kRootNotFound);
  EXPECT_EQ(Regula_falsi(XMinus1, 2, 3, 1e-6), kRootNotFound);
  EXPECT_EQ(Ritter_Method(XMinus1, 2, 3, 1e-6), kRootNotFound);
  // An end that is a root: false position and Ridders accept it, bisection not.
  EXPECT_EQ(Bisection(XMinus1, 1, 3, 1e-6), kRootNotFound);
  EXPECT_NEAR(Regula_falsi(XMinus1, 1, 3, 1e-6), 1, 1e-12);
  EXPECT_EQ(Ritter_Method(XMinus1, 1, 3, 1e-6), 1);
  EXPECT_EQ(Ritter_Method(XMinus1, -2, 1, 1e-6), 1);
}

}  // namespace KORVEL_UNITY_ID
