// Pick predicates, the manikin mask from point sets, and the conversion
// between directions and azimuth/elevation.
#include "app/toolkit/pickpred.h"

#include <gtest/gtest.h>

#include <cmath>

namespace KORVEL_UNITY_ID {

// The rows of the table nest: a joint is also a skeleton point, a skeleton point is also a point,
// and the skin points are exactly the points that are not skeleton points. Type 2 shows the chain,
// with point, skeleton and joint all 1 and skin 0. Type 5 is no point at all.
TEST(PickPredicates, ByKindAndSelectionType) {
  // Expected answers for selection types 0..5 of a manikin hit:
  // point, skeleton point, joint, skin point.
  const int point[6] = {1, 1, 1, 1, 1, 0};
  const int skel[6] = {0, 0, 1, 1, 0, 0};
  const int joint[6] = {0, 0, 1, 0, 0, 0};
  const int skin[6] = {1, 1, 0, 0, 1, 0};
  for (int type = 0; type < 6; ++type) {
    tPickHit hit{};
    hit.kind = KDS_INPUT_MANIKIN;
    hit.payload.manikin.selType = type;
    EXPECT_EQ(KV_Pick_IsPointSel(&hit.payload.manikin), point[type]) << type;
    EXPECT_EQ(KV_Pick_IsSkelPointSel(&hit.payload.manikin), skel[type]) << type;
    EXPECT_EQ(KV_Pick_IsJointSel(&hit.payload.manikin), joint[type]) << type;
    EXPECT_EQ(KV_Pick_IsSkinPointSel(&hit.payload.manikin), skin[type]) << type;
    // These four take the whole hit and depend on its kind, while the four calls above see only
    // the manikin payload.
    EXPECT_EQ(KV_Pick_IsManPointSel(&hit), point[type]) << type;
    EXPECT_EQ(KV_Pick_IsManSkelPointSel(&hit), skel[type]) << type;
    EXPECT_EQ(KV_Pick_IsManJointSel(&hit), joint[type]) << type;
    EXPECT_EQ(KV_Pick_IsManSkinPointSel(&hit), skin[type]) << type;
    EXPECT_EQ(KV_Pick_IsEnvSel(&hit), 0);
    // An environment hit is never a manikin point, whatever its payload.
    hit.kind = KDS_INPUT_ENVIRON;
    // The payload still holds the same type, so the zeros below come from the kind alone: for type
    // 2 the joint answer drops from 1 to 0.
    EXPECT_EQ(KV_Pick_IsEnvSel(&hit), 1);
    EXPECT_EQ(KV_Pick_IsManPointSel(&hit), 0);
    EXPECT_EQ(KV_Pick_IsManSkelPointSel(&hit), 0);
    EXPECT_EQ(KV_Pick_IsManJointSel(&hit), 0);
    EXPECT_EQ(KV_Pick_IsManSkinPointSel(&hit), 0);
  }
  EXPECT_EQ(KV_Pick_IsManPointSel(nullptr), 0);
  EXPECT_EQ(KV_Pick_IsPointSel(nullptr), 0);
}

// A manikin the kernel does not know has no skin or reference points.
TEST(PickPredicates, MasksWithoutSkinPoints) {
  const long unknown = 987654;
  // Modes 2 and 3 give 16 even for an unknown manikin, so that bit does not depend on what the
  // kernel knows.
  const int expected[5] = {0, 0, 16, 16, 0};
  for (int mode = 0; mode < 5; ++mode)
    EXPECT_EQ(KV_Pick_GetManSkinPts(unknown, mode), expected[mode]) << mode;
  EXPECT_EQ(KV_Pick_GetManReferPts(unknown), 0);
  // The full mask joins the skin part for the mode with the bits 3: mode 3 gives 16 | 3 = 19, mode
  // 1 gives 0 | 3 = 3.
  EXPECT_EQ(KV_Pick_GetManAllPts(unknown, 3), 16 | 3);
  EXPECT_EQ(KV_Pick_GetManAllPts(unknown, 1), 3);
}

TEST(AngleConversion, VectorToAnglesCases) {
  struct Case {
    double v[3];
    double azimuth, elevation;
  };
  // The edge cases fix one answer where several would fit: straight up or down has azimuth 0, the
  // negative x axis gives -pi and not +pi, and the zero vector gives 0 and 0 without an error.
  // Vectors need not have length 1.
  const Case cases[] = {
      {{0, 0, 1}, 0, M_PI / 2}, {{0, -1, 0}, -M_PI / 2, 0}, {{-1, 0, 0}, -M_PI, 0},
      {{1, 1, 0}, M_PI / 4, 0}, {{0, 0, -3}, 0, -M_PI / 2}, {{0, 0, 0}, 0, 0},
      {{2, 0, 2}, 0, M_PI / 4},
  };
  for (const Case& c : cases) {
    // 99 is no possible angle, so an output left unwritten fails the checks below.
    double a = 99, e = 99;
    ASSERT_EQ(VectorToAngles(c.v, &a, &e), 0);
    EXPECT_NEAR(a, c.azimuth, 1e-12) << c.v[0] << " " << c.v[1] << " " << c.v[2];
    EXPECT_NEAR(e, c.elevation, 1e-12) << c.v[0] << " " << c.v[1] << " " << c.v[2];
  }
  double a = 0, e = 0, v[3] = {1, 0, 0};
  EXPECT_EQ(VectorToAngles(nullptr, &a, &e), 23);
  EXPECT_EQ(VectorToAngles(v, nullptr, &e), 23);
  EXPECT_EQ(VectorToAngles(v, &a, nullptr), 23);
  EXPECT_EQ(AnglesToVector(0, 0, nullptr), 23);
}

TEST(AngleConversion, RoundTripInsideTheOpenRanges) {
  // Steps of 5 degrees up to 175 and 85 leave out the poles, where the azimuth is lost, and the
  // half turn, where both signs are the same direction.
  for (int i = -35; i <= 35; ++i) {
    for (int j = -17; j <= 17; ++j) {
      const double azimuth = i * M_PI / 36, elevation = j * M_PI / 36;
      double v[3], a = 0, e = 0;
      ASSERT_EQ(AnglesToVector(azimuth, elevation, v), 0);
      EXPECT_NEAR(v[0], std::cos(azimuth) * std::cos(elevation), 1e-12);
      EXPECT_NEAR(v[1], std::sin(azimuth) * std::cos(elevation), 1e-12);
      EXPECT_NEAR(v[2], std::sin(elevation), 1e-12);
      ASSERT_EQ(VectorToAngles(v, &a, &e), 0);
      EXPECT_NEAR(a, azimuth, 1e-9) << i << " " << j;
      EXPECT_NEAR(e, elevation, 1e-9) << i << " " << j;
    }
  }
}

}  // namespace KORVEL_UNITY_ID
