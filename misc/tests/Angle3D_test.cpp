/*
 * Each test builds a rotation matrix from a known triple of angles in degrees, lets
 * CAngle3D::convert recover a triple from it, and checks the result. Different triples can
 * describe the same rotation, so most checks rebuild a matrix with Rotation and measure it with
 * Distance; ExpectAngles is for cases with one expected triple. Refused conversions start from a
 * recognisable triple, which must still be there afterwards.
 */
#include "misc/autonom/Angle3D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "misc/autonom/Matrix4D.h"

namespace KORVEL_UNITY_ID {

CMatrix4D Rotation(double gx, double gy, double gz, ERotationType type) {
  CMatrix4D m;
  m.createRotationMatrix(CAngle3D(gx, gy, gz), type);
  return m;
}

// The largest absolute difference of any one element, so a bound on it holds for all sixteen
// elements.
double Distance(const CMatrix4D& a, const CMatrix4D& b) {
  double worst = 0;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) worst = std::max(worst, std::fabs(a.m[r][c] - b.m[r][c]));
  }
  return worst;
}

void ExpectAngles(const CAngle3D& a, double x, double y, double z, double tol = 1e-9) {
  EXPECT_NEAR(a.getGx(), x, tol);
  EXPECT_NEAR(a.getGy(), y, tol);
  EXPECT_NEAR(a.getGz(), z, tol);
}

const ERotationType kThreeAxis[] = {VHC_XYZ, VHC_XZY, VHC_YXZ, VHC_YZX, VHC_ZXY, VHC_ZYX};

// The middle angle of each order: index 0 X, 1 Y, 2 Z.
int Middle(ERotationType t) {
  switch (t) {
    case VHC_XYZ:
    case VHC_ZYX:
      return 1;
    case VHC_XZY:
    case VHC_YZX:
      return 2;
    default:
      return 0;
  }
}

TEST(Angle3D, ConvertReproducesTheMatrixInEveryThreeAxisOrder) {
  std::mt19937 rng(2024);
  std::uniform_real_distribution<double> middle(-89.7, 89.7);
  for (ERotationType type : kThreeAxis) {
    // "XYZ" trades two outer angles within 0.1 rad of half turns for an
    // approximate triple (XYZCorrections): keep them away from there.
    const double bound = type == VHC_XYZ ? 174 : 180;
    std::uniform_real_distribution<double> outer(-bound, bound);
    double worst = 0;
    int failed = 0;
    for (int i = 0; i < 10000; ++i) {
      double g[3] = {outer(rng), outer(rng), outer(rng)};
      // Overwrites the middle angle with one from the narrower range. At 89.7 degrees the sine is
      // about 1.37e-5 short of 1, still outside the 1e-5 gimbal band.
      g[Middle(type)] = middle(rng);
      const CMatrix4D m = Rotation(g[0], g[1], g[2], type);
      CAngle3D a;
      if (a.convert(type, m) != ED_TRUE) {
        // Refusals are counted, not asserted, so an order that fails often gives one message
        // instead of thousands.
        ++failed;
        continue;
      }
      worst = std::max(worst, Distance(Rotation(a.getGx(), a.getGy(), a.getGz(), type), m));
    }
    EXPECT_EQ(failed, 0) << type;
    EXPECT_LT(worst, 1e-9) << type;
    // The nonzero start shows that convert wrote the zeros itself.
    CAngle3D id(5, 5, 5);
    EXPECT_EQ(id.convert(type, CMatrix4D::identity()), ED_TRUE);
    ExpectAngles(id, 0, 0, 0, 1e-12);
  }
}

// Within about 0.26 degrees of the gimbal position the middle sine lies
// within 1e-5 of +-1: the gimbal rule answers with a middle angle of +-90
// degrees, or refuses when the outer angles do not fit it.
TEST(Angle3D, NearGimbalBand) {
  std::mt19937 rng(77);
  std::uniform_real_distribution<double> outer(-170, 170), middle(89.75, 89.9);
  for (ERotationType type : kThreeAxis) {
    for (int i = 0; i < 200; ++i) {
      double g[3] = {outer(rng), outer(rng), outer(rng)};
      // The sign alternates so that both gimbal positions are tried. At 89.75 degrees the sine is
      // about 9.5e-6 short of 1, just inside the band.
      g[Middle(type)] = (i % 2 ? -1 : 1) * middle(rng);
      const CMatrix4D m = Rotation(g[0], g[1], g[2], type);
      CAngle3D a(1, 2, 3);
      if (a.convert(type, m) == ED_TRUE) {
        const double mid[3] = {a.getGx(), a.getGy(), a.getGz()};
        EXPECT_NEAR(std::fabs(mid[Middle(type)]), 90, 1e-9);
        // Moving the middle angle to 90 turns the result by up to 0.25 degrees, about 0.0044 rad,
        // so the bound here is far wider than the 1e-9 used elsewhere.
        EXPECT_LT(Distance(Rotation(a.getGx(), a.getGy(), a.getGz(), type), m), 0.01);
      } else {
        ExpectAngles(a, 1, 2, 3, 0);
      }
    }
  }
}

TEST(Angle3D, GimbalPositions) {
  const struct {
    ERotationType type;
    double in[3];
    double out[3];
  } table[] = {
      {VHC_XYZ, {0, 90, 0}, {0, 90, 0}},     {VHC_XYZ, {0, -90, 45}, {0, -90, 45}},
      {VHC_XYZ, {30, 90, 0}, {0, 90, -30}},  // the X angle folds into Z
      {VHC_ZYX, {0, 90, 120}, {0, 90, 120}}, {VHC_ZYX, {0, -90, -60}, {0, -90, -60}},
      {VHC_XZY, {0, 20, 90}, {0, 20, 90}},   {VHC_YZX, {0, -70, -90}, {0, -70, -90}},
      {VHC_YXZ, {90, 0, 10}, {90, 0, 10}},   {VHC_ZXY, {-90, 0, 100}, {-90, 0, 100}},
  };
  for (const auto& row : table) {
    const CMatrix4D m = Rotation(row.in[0], row.in[1], row.in[2], row.type);
    CAngle3D a;
    ASSERT_EQ(a.convert(row.type, m), ED_TRUE) << row.type;
    ExpectAngles(a, row.out[0], row.out[1], row.out[2], 1e-6);
    EXPECT_LT(Distance(Rotation(a.getGx(), a.getGy(), a.getGz(), row.type), m), 1e-9);
  }
}

TEST(Angle3D, XYZCorrections) {
  // Both outer angles must be near a half turn; then they become 0 and the middle angle becomes
  // its supplement, 180 - 30 = 150 or -180 + 40 = -140. Only angles are compared, because dropping
  // the remaining 5 and 2 degrees of the third row changes the rotation slightly.
  const struct {
    double in[3];
    double out[3];
  } table[] = {
      {{10, 20, 30}, {10, 20, 30}},       {{180, 30, 180}, {0, 150, 0}},  // two half turns
      {{175, 30, 178}, {0, 150, 0}},                                      // within 0.1 rad of them
      {{170, 30, -175}, {170, 30, -175}},                                 // 170 is not
      {{-178, -40, 179}, {0, -140, 0}},
  };
  for (const auto& row : table) {
    const CMatrix4D m = Rotation(row.in[0], row.in[1], row.in[2], VHC_XYZ);
    CAngle3D a;
    ASSERT_EQ(a.convert(VHC_XYZ, m), ED_TRUE);
    ExpectAngles(a, row.out[0], row.out[1], row.out[2]);
  }
}

TEST(Angle3D, RefusedTypesAndMatricesLeaveTheTriple) {
  CMatrix4D m = Rotation(10, 20, 30, VHC_ZYX);
  for (int type = 0; type <= 9; ++type) {
    CAngle3D a(1, 2, 3);
    EXPECT_EQ(a.convert(static_cast<ERotationType>(type), m), ED_FALSE) << type;
    ExpectAngles(a, 1, 2, 3, 0);
  }
  CAngle3D a(1, 2, 3);
  EXPECT_EQ(a.convert(static_cast<ERotationType>(16), m), ED_FALSE);
  // Doubled elements no longer form a rotation, so even the orders that are otherwise accepted
  // must refuse.
  for (auto& row : m.m) {
    for (double& e : row) e *= 2;
  }
  for (ERotationType type : kThreeAxis) {
    EXPECT_EQ(a.convert(type, m), ED_FALSE) << type;
    ExpectAngles(a, 1, 2, 3, 0);
  }
  CMatrix4D nan = CMatrix4D::identity();
  nan.m[0][0] = std::nan("");
  for (ERotationType type : kThreeAxis) EXPECT_EQ(a.convert(type, nan), ED_FALSE) << type;
  // The same object went through all the refusals above, so one check covers them together.
  ExpectAngles(a, 1, 2, 3, 0);
}

TEST(Angle3D, ConvertBetweenOrders) {
  CAngle3D a;
  EXPECT_EQ(a.convert(VHC_ZYX, CAngle3D(0, 0, 90), VHC_XYZ), ED_TRUE);
  ExpectAngles(a, 0, 0, 90);
  // Exchanging the order of the two quarter turns carries the X axis onto Y, so 90 about X
  // reappears as 90 about Y. That is the middle angle of ZYX, so this is also a gimbal position.
  EXPECT_EQ(a.convert(VHC_ZYX, CAngle3D(90, 0, 90), VHC_XYZ), ED_TRUE);
  ExpectAngles(a, 0, 90, 90);
  // Any pair of orders: the converted triple gives the same rotation.
  const CAngle3D in(12, -34, 56);
  for (ERotationType from : kThreeAxis) {
    for (ERotationType to : kThreeAxis) {
      CAngle3D out;
      ASSERT_EQ(out.convert(to, in, from), ED_TRUE);
      EXPECT_LT(Distance(Rotation(out.getGx(), out.getGy(), out.getGz(), to),
                         Rotation(12, -34, 56, from)),
                1e-9);
    }
  }
  // A two-axis source order still gives a rotation to convert.
  EXPECT_EQ(a.convert(VHC_XYZ, CAngle3D(0, 0, 30), VHC_XZ), ED_TRUE);
  ExpectAngles(a, 0, 0, 30);
  // The reverse is refused: a two-axis order can be a source but not a target.
  EXPECT_EQ(a.convert(VHC_XZ, CAngle3D(0, 0, 30), VHC_XYZ), ED_FALSE);
}

}  // namespace KORVEL_UNITY_ID
