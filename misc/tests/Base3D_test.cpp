#include "misc/autonom/Base3D.h"

#include <gtest/gtest.h>

#include <cmath>

namespace KORVEL_UNITY_ID {

TEST(Base3D, IndexAndScaledFlatVector) {
  CBase3D b(1, 2, 3);
  EXPECT_EQ(b[0], 1);
  EXPECT_EQ(b[1], 2);
  EXPECT_EQ(b[2], 3);
  EXPECT_EQ(b[7], 3);
  b[5] = 9;
  EXPECT_EQ(b.z, 9);
  const t3DVector v = 2.5 * t3DVector{1, -2, 4};
  EXPECT_EQ(v.x, 2.5);
  EXPECT_EQ(v.y, -5);
  EXPECT_EQ(v.z, 10);
}

TEST(Base3D, KeyRefusesNegativeTimes) {
  CBase3DKey key;
  EXPECT_EQ(key.setKey(1.5, CBase3D(1, 2, 3)), ED_TRUE);
  EXPECT_EQ(key.setKey(-1, CBase3D(7, 7, 7)), ED_FALSE);
  EXPECT_EQ(key.setKey(std::nan(""), CBase3D(7, 7, 7)), ED_FALSE);
  EXPECT_EQ(key.getTimeIndex(), 1.5);
  EXPECT_EQ(key.getKeyValue().x, 1);
  EXPECT_EQ(key.setKey(0, CBase3D(4, 5, 6)), ED_TRUE);
  EXPECT_EQ(key.getKeyValue().z, 6);
}

TEST(Base3D, BoxInCenterAndExit) {
  CBoundingBox box(CBase3D(0, 0, 0), CBase3D(1, 1, 1));
  EXPECT_TRUE(box.in(CBase3D(1, 1, 1)));
  EXPECT_TRUE(box.in(CBase3D(0, 0.5, 0)));
  EXPECT_FALSE(box.in(CBase3D(1.0000001, 0.5, 0.5)));
  EXPECT_FALSE(box.in(CBase3D(0.5, -1e-12, 0.5)));
  const CBase3D c = CBoundingBox(CBase3D(-2, 0, 4), CBase3D(2, 3, 5)).getBoundingBoxCenter();
  EXPECT_EQ(c.x, 0);
  EXPECT_EQ(c.y, 1.5);
  EXPECT_EQ(c.z, 4.5);

  const struct {
    CBase3D p, q;
    bool hit;
    CBase3D out;
  } table[] = {
      {{0.5, 0.5, 0.5}, {2, 0.5, 0.5}, true, {1, 0.5, 0.5}},
      {{0.5, 0.5, 0.5}, {-1, 0.5, 0.5}, true, {0, 0.5, 0.5}},
      {{0.5, 0.5, 0.5}, {2, 2, 0.5}, true, {1, 1, 0.5}},
      {{0.5, 0.5, 0.5}, {2, 0.75, 0.5}, true, {1, 0.5 + 0.25 / 3, 0.5}},
      {{0.5, 0.5, 0.5}, {0.7, 0.5, 0.5}, false, {9, 9, 9}},  // q inside
      {{2, 0.5, 0.5}, {3, 0.5, 0.5}, false, {9, 9, 9}},      // p outside
  };
  for (const auto& row : table) {
    CBase3D out(9, 9, 9);
    EXPECT_EQ(box.intersect(row.p, row.q, out), row.hit);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(out[k], row.out[k], 1e-15);
  }
}

}  // namespace KORVEL_UNITY_ID
