/*
 * Checks tolerance comparison, snapping to a target and rounding to decimals, at and around the
 * limits. The rounding functions change their argument in place, so the table loops copy each
 * input into a local before the call and then compare it exactly.
 */
#include "misc/autonom/RoundingFunctions.h"

#include <gtest/gtest.h>

#include <cmath>

#include "misc/autonom/Base3D.h"

namespace KORVEL_UNITY_ID {

TEST(RoundingFunctions, CircaIsOpen) {
  EXPECT_FALSE(gCirca(10.5, 10.0, 0.5));
  EXPECT_TRUE(gCirca(10.4, 10.0, 0.5));
  EXPECT_FALSE(gCirca(9.5, 10.0, 0.5));
  // Comparisons with NaN are false, so it is near nothing.
  EXPECT_FALSE(gCirca(std::nan(""), 0.0, 1.0));
  EXPECT_TRUE(gCirca(CBase3D(1, 2, 3), CBase3D(1.05, 2, 2.95), 0.1));
  EXPECT_FALSE(gCirca(CBase3D(1, 2, 3), CBase3D(1, 2, 3.1), 0.1));
}

TEST(RoundingFunctions, RoundToSnapsInsideOnly) {
  const struct {
    double in, out;
    bool snapped;
  } table[] = {{9.6, 10, true}, {10.4, 10, true}, {9.5, 9.5, false}, {10.5, 10.5, false}};
  for (const auto& row : table) {
    double v = row.in;
    EXPECT_EQ(gRoundTo(v, 10.0, 0.5), row.snapped) << row.in;
    // A value exactly on the limit, such as 9.5, must come back untouched.
    EXPECT_EQ(v, row.out);
  }
}

TEST(RoundingFunctions, RoundSinCos) {
  const struct {
    double in, out;
    bool snapped;
  } table[] = {{0.99995, 1, true},       {0.5, 0.5, false},  {-0.99995, -1, true},
               {0.00005, 0, true},       {1.00009, 1, true}, {1.0002, 1.0002, false},
               {-1.0002, -1.0002, false}};
  for (const auto& row : table) {
    double v = row.in;
    EXPECT_EQ(gRoundSinCos(v, 0.0001), row.snapped) << row.in;
    EXPECT_EQ(v, row.out);
  }
}

TEST(RoundingFunctions, RoundToDecimals) {
  // Halves aside, signs are symmetric: 0.0456 gives 0.05 and -0.0456 gives -0.05. Negative
  // decimals don't round to thousands: 2.5 with -3 gives 2, not 0.
  const struct {
    double in;
    int decimals;
    double out;
  } table[] = {{2.3456, 2, 2.35},   {-1.2345, 1, -1.2}, {0.56, 1, 0.6},
               {0.0456, 2, 0.05},   {12.0, 0, 12.0},    {0.004, 2, 0.0},
               {-0.0456, 2, -0.05}, {2.5, -3, 2.0},     {1234.5678, 3, 1234.568}};
  for (const auto& row : table) {
    double v = row.in;
    gRoundToDecimals(v, row.decimals);
    EXPECT_EQ(v, row.out) << row.in << " " << row.decimals;
  }
}

}  // namespace KORVEL_UNITY_ID
