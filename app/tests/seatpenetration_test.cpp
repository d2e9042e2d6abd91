// The stiffness models as the seat interaction asks them: the grid placed
// on the seat (against a frame and rotation built here), the indentation at
// a skin point (closed forms of the polynomials, a plane reproduced by the
// triangle interpolation, a 1 × 1 grid), and the cushion's sinking and pan
// angle with their clamping.
#include <gtest/gtest.h>

#include <cmath>

#include "app/vehicle/seatstiffness.h"

namespace seatpenetration_test {

constexpr double kPi = 3.14159265358979323846;

class SeatPenetrationTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  static void Reset() {
    SeatStiffnessState& s = KV_SeatStiffnessState();
    s.back = SeatPartStiffness();
    s.cushion = SeatPartStiffness();
    s.cushionOrigin = SeatCushionOriginStiffness();
  }
  // A rows × cols grid at (10 i, 10 j, 0) whose linear indentation is
  // (1 + 0.1 X + 0.2 Y)·x: a plane in the grid's coordinates.
  static SeatPartStiffness& Grid(int rows, int cols, int part = 1) {
    SeatPartStiffness& m = part ? KV_SeatStiffnessState().cushion : KV_SeatStiffnessState().back;
    m.defined = 1;
    m.rows = rows;
    m.cols = cols;
    m.degree = 1;
    m.points.assign(rows, std::vector<SeatStiffnessPoint>(cols));
    for (int i = 0; i < rows; ++i)
      for (int j = 0; j < cols; ++j) {
        SeatStiffnessPoint& p = m.points[i][j];
        p.worldPosition = p.unloadPosition = {10.0 * i, 10.0 * j, 0};
        p.coefficients = {1 + 0.1 * 10 * i + 0.2 * 10 * j};
      }
    return m;
  }
};

TEST_F(SeatPenetrationTest, IndentationOfThePolynomials) {
  SeatPartStiffness& m = Grid(1, 1);
  // f(x) = −4.5 x + 5.25 x² − x³: f' = −3 (x − 0.5)(x − 3), maximum at 3.
  m.degree = 3;
  m.points[0][0].coefficients = {-4.5, 5.25, -1.0};
  auto f = [](double x) { return -4.5 * x + 5.25 * x * x - x * x * x; };
  struct Case {
    double pressure, expected;
  } cases[] = {{5, f(3)}, {3, f(3)}, {2, f(2)}, {0, 0}, {-2, 0}};
  for (const Case& c : cases) {
    double depth = -99;
    // A 1 × 1 grid: where the point lies does not matter.
    for (t3DPoint at : {t3DPoint{0, 0, 0}, t3DPoint{500, -40, 7}}) {
      ASSERT_EQ(0, KV_CalcSeatPenetration(1, at, c.pressure, &depth));
      EXPECT_NEAR(c.expected, depth, 1e-12) << c.pressure;
    }
  }
  // Without a cubic term nothing is cut: 2x + x² at 5.
  m.points[0][0].coefficients = {2.0, 1.0, 0.0};
  double depth = 0;
  ASSERT_EQ(0, KV_CalcSeatPenetration(1, {0, 0, 0}, 5, &depth));
  EXPECT_DOUBLE_EQ(35, depth);
}

TEST_F(SeatPenetrationTest, InterpolationInTheNearestTriangle) {
  Grid(3, 4);
  auto plane = [](double x, double y) { return 1 + 0.1 * x + 0.2 * y; };
  struct Case {
    t3DPoint at;
    double expected;  // per unit pressure
  } cases[] = {
      {{10, 20, 0}, plane(10, 20)},  // on a grid point
      {{3, 7, 5}, plane(3, 7)},      // above a cell
      {{17.5, 2.5, -4}, plane(17.5, 2.5)},
      {{25, 12, 0}, plane(20, 12)},  // beyond the grid: its border
  };
  for (const Case& c : cases) {
    double depth = 0;
    ASSERT_EQ(0, KV_CalcSeatPenetration(1, c.at, 2.0, &depth));
    EXPECT_NEAR(2.0 * c.expected, depth, 1e-9) << c.at.x << " " << c.at.y;
  }
  double depth = 0;
  EXPECT_EQ(1044, KV_CalcSeatPenetration(0, {0, 0, 0}, 1, &depth));
  EXPECT_EQ(903, KV_CalcSeatPenetration(2, {0, 0, 0}, 1, &depth));
  Grid(2, 2, 0);
  EXPECT_EQ(0, KV_CalcSeatPenetration(0, {0, 0, 0}, 1, &depth));
}

TEST_F(SeatPenetrationTest, GridPlacedOnTheSeat) {
  SeatPartStiffness& m = Grid(2, 2, 0);
  m.angle = 10;
  m.points[1][1].unloadPosition = {30, -50, 80};
  const t3DPoint p{400, 0, 330}, q{0, 0, 300}, c{-20, 5, 320};
  ASSERT_EQ(0, KV_SetSeatBackCoordSys(p, q, c, 25));
  // Frame: x along p − q, y the world's, z = x × y, origin c; then a turn by
  // 15° about y through c.
  const double len = std::hypot(400.0, 30.0);
  const double x[3] = {400 / len, 0, 30 / len}, z[3] = {-30 / len, 0, 400 / len};
  const t3DPoint u = m.points[1][1].unloadPosition;
  const double f[3] = {x[0] * u.x + x[1] * u.y + x[2] * u.z, u.y,
                       z[0] * u.x + z[1] * u.y + z[2] * u.z};  // relative to c
  const double a = 15 * kPi / 180;
  const t3DPoint want{c.x + std::cos(a) * f[0] + std::sin(a) * f[2], c.y + f[1],
                      c.z - std::sin(a) * f[0] + std::cos(a) * f[2]};
  const t3DPoint got = m.points[1][1].worldPosition;
  EXPECT_NEAR(want.x, got.x, 1e-9);
  EXPECT_NEAR(want.y, got.y, 1e-9);
  EXPECT_NEAR(want.z, got.z, 1e-9);
  EXPECT_DOUBLE_EQ(u.x, m.points[1][1].unloadPosition.x);  // the model stays
}

TEST_F(SeatPenetrationTest, CushionSinkingAndItsClamping) {
  const double vpm[5] = {400, 200, 100, 150, 600};
  double sinking = 0, angle = 0;
  int clamped = -1;
  EXPECT_EQ(1043, KV_CalcSeatCushionSinking(1, 1, vpm, 0, 0, 0, 0, &sinking, &angle, &clamped));
  SeatCushionOriginStiffness& r = KV_SeatStiffnessState().cushionOrigin;
  r.defined = 1;
  r.c[0] = 5;
  r.cx[0] = 2;
  r.cy[0] = 0.5;  // sinking 5 + 2x + 0.5y
  r.c[1] = 3;
  r.cx[1] = 1;  // angle term 3 + x
  r.minPressure[0] = 0.5;
  r.maxPressure[0] = 4;
  r.minPressure[1] = 0;
  r.maxPressure[1] = 100;
  r.seatCushionAngle = 12;
  r.panAngle = 4;
  auto expect = [&](double l1, double l2, double c, double d, double e, double f, double x,
                    double y, int cut) {
    ASSERT_EQ(0, KV_CalcSeatCushionSinking(l1, l2, vpm, c, d, e, f, &sinking, &angle, &clamped));
    const double alpha = 3 + x + (e - 12) + (f - 4);
    const double h = vpm[3] + vpm[4] * std::sin(alpha * kPi / 180) - d;
    const double delta = vpm[2] - c;
    EXPECT_NEAR(5 + 2 * x + 0.5 * y + delta, sinking, 1e-12);
    EXPECT_NEAR(std::asin((h - delta) / vpm[4]) * 180 / kPi, angle, 1e-9);
    EXPECT_EQ(cut, clamped);
  };
  expect(800, 10, 20, 60, 14, 3, 2.0, 30, 0);   // x = 800/400, y = 600·10/200
  expect(100, 10, 20, 60, 14, 3, 0.5, 30, 1);   // x below its minimum
  expect(4000, 10, 20, 60, 14, 3, 4.0, 30, 1);  // above its maximum
  // A height beyond the thigh's reach: the sine is limited, flagged.
  ASSERT_EQ(0,
            KV_CalcSeatCushionSinking(800, 10, vpm, 20, -2000, 14, 3, &sinking, &angle, &clamped));
  EXPECT_DOUBLE_EQ(90, angle);
  EXPECT_EQ(1, clamped);
  EXPECT_FALSE(std::isnan(sinking));
}

}  // namespace seatpenetration_test
