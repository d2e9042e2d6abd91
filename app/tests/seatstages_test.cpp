// The stand-alone pieces of the seat interaction's stages: the height of a
// mechanism (closed form), the pelvis depth scan and bisection on a stub
// result, and the golden section on a parabola.
#include <gtest/gtest.h>

#include <cmath>

#include "app/vehicle/autmov_seatstages.h"

namespace seatstages_test {

TEST(SeatStagesTest, MechanismHeight) {
  // A parallelogram: pivot at the origin, link to (400, 0, 0), arm to
  // (0, 0, 300), limits 60 to 120 degrees.
  const t3DPoint pivot{0, 0, 0}, q{400, 0, 0}, r{0, 0, 300};
  struct Case {
    double e, f, percent, expected;
  } cases[] = {
      {60, 120, 50,
       90 + std::acos((300 + 0.5 * (300 * std::cos(M_PI / 6) - 300)) / 300) * 180 / M_PI},
      {60, 120, 0, 90},
      {60, 120, 100, 120},
      {-1, 120, 50, 0},
      {60, 181, 50, 0},
      {120, 60, 50, 0},
      {60, 120, 101, 0},
  };
  EXPECT_NEAR(111.0906, cases[0].expected, 1e-4);
  for (const Case& c : cases)
    EXPECT_NEAR(c.expected, KV_SeatMechanismHeight(pivot, q, r, c.e, c.f, c.percent, false), 1e-6)
        << c.e << " " << c.f << " " << c.percent;
}

struct Probe {
  double root = 7.3;
  int calls = 0;
  int cancelAt = -1;
};
int Linear(double x, void* user, double* result) {
  Probe& p = *static_cast<Probe*>(user);
  if (++p.calls == p.cancelAt) return 118;
  *result = x - p.root;
  return 0;
}

TEST(SeatStagesTest, OriginScanAndBisection) {
  SeatOriginSearch s;
  s.lower = -30;
  s.upper = 30;
  s.increment = 5;
  s.stopEps = 0.5;
  s.maxIterations = 40;
  double best = 0;
  Probe scan;
  ASSERT_EQ(0, KV_SeatOriginSearch(s, Linear, &scan, &best));
  EXPECT_EQ(13, scan.calls);
  EXPECT_DOUBLE_EQ(5, best);  // |5 − 7.3| < |10 − 7.3|
  // An interval narrower than an increment: its lower end alone; one
  // narrower than the stop distance: its first candidate alone.
  SeatOriginSearch narrow = s;
  narrow.upper = -27;
  Probe one;
  ASSERT_EQ(0, KV_SeatOriginSearch(narrow, Linear, &one, &best));
  EXPECT_EQ(1, one.calls);
  EXPECT_DOUBLE_EQ(-30, best);
  narrow.upper = -29.8;
  narrow.increment = 0.1;
  Probe tight;
  ASSERT_EQ(0, KV_SeatOriginSearch(narrow, Linear, &tight, &best));
  EXPECT_EQ(1, tight.calls);

  s.nesting = true;
  Probe bisect;
  ASSERT_EQ(0, KV_SeatOriginSearch(s, Linear, &bisect, &best));
  EXPECT_NEAR(7.3, best, 0.5);
  EXPECT_LE(bisect.calls, 8);  // 60 halved below 0.5
  Probe cancelled;
  cancelled.cancelAt = 3;
  EXPECT_EQ(118, KV_SeatOriginSearch(s, Linear, &cancelled, &best));
}

int Parabola(double x, void* user, double* value) {
  ++*static_cast<int*>(user);
  *value = (x - 0.3) * (x - 0.3) + 2;
  return 0;
}

TEST(SeatStagesTest, GoldenSection) {
  int calls = 0;
  double best = 0, value = 0;
  ASSERT_EQ(0, KV_SeatGoldenSection(0, 1, 0.01, Parabola, &calls, &best, &value));
  EXPECT_NEAR(0.3, best, 0.01);
  EXPECT_NEAR(2, value, 1e-4);
  // One new point per step: the bracket shrinks by 0.618 from 0.19 to 0.01.
  EXPECT_LE(calls, 2 + 8);
}

}  // namespace seatstages_test
