// The vehicle-package tools against the SAE relations computed here from
// their published coefficients, and the template legs against each other.
#include "misc/tools/sae_tools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace KORVEL_UNITY_ID {

const double kPi = 3.141592653589793;
double rad(double d) { return d * kPi / 180.0; }
double deg(double r) { return r * 180.0 / kPi; }
double dist3(const t3DPoint& a, const t3DPoint& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                   (a.z - b.z) * (a.z - b.z));
}

// SAE J1517 H-point curves: class A x = a + b z - c z^2, class B x = a - b z.
const double kA[7][3] = {{936.6, 0.613879, 0.0018624},  {913.7, 0.672316, 0.0019553},
                         {885.0, 0.735374, 0.0020165},  {793.7, 0.903387, 0.00225518},
                         {715.9, 0.968793, 0.00228674}, {692.6, 0.981427, 0.0022623},
                         {687.1, 0.895336, 0.00210494}};
const double kB[3][7][2] = {{{916.5, 0.471},
                             {900.23, 0.471},
                             {888.44, 0.478},
                             {798.74, 0.446},
                             {668.97, 0.34},
                             {637.76, 0.317},
                             {625.21, 0.327}},
                            {{941.88, 0.514},
                             {928.86, 0.519},
                             {909.79, 0.512},
                             {822.44, 0.46},
                             {699.71, 0.354},
                             {668.86, 0.339},
                             {641.35, 0.329}},
                            {{929.13, 0.48},
                             {922.49, 0.494},
                             {903.03, 0.485},
                             {855.31, 0.509},
                             {785.36, 0.492},
                             {762.17, 0.485},
                             {732.62, 0.46}}};
double curveA(int curve, double z) {
  return kA[curve][0] + kA[curve][1] * z - kA[curve][2] * z * z;
}
double curveB(int curve, int kind, double z) {
  const double* c = kB[kind == 4 ? 2 : kind - 1][curve];
  return c[0] - c[1] * z;
}

TEST(SaeTools, VehicleClassesAndLimits) {
  struct {
    double h30;
    int cls, h30_inside;
    double curve_min, curve_max;
  } cases[] = {
      {405.0, 2, 1, 405.0, 530.001},        {404.9999, 1, 1, 126.999, 404.999999},
      {126.999, 1, 1, 126.999, 404.999999}, {126.99, 0, 0, 126.999, 404.999999},
      {530.001, 2, 1, 405.0, 530.001},      {530.01, 3, 0, 405.0, 530.001},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.h30);
    int cls = -7, inside = -7;
    double lo = 0, hi = 0;
    EXPECT_EQ(SAE_GetVehicleClass(c.h30, &cls), 0);
    EXPECT_EQ(cls, c.cls);
    SAE_CheckH30Limits(c.h30, &inside);
    EXPECT_EQ(inside, c.h30_inside);
    SAE_GetCurveH30MinMax(c.h30, &lo, &hi);
    EXPECT_EQ(lo, c.curve_min);
    EXPECT_EQ(hi, c.curve_max);
  }
  int cls = -7;
  SAE_GetVehicleClass(std::numeric_limits<double>::quiet_NaN(), &cls);
  EXPECT_EQ(cls, -7);
  for (auto [angle, inside] : {std::pair{5.0, 1}, {40.0, 1}, {4.99, 0}, {40.01, 0}}) {
    int got = -1;
    SAE_CheckL40Limits(angle, &got);
    EXPECT_EQ(got, inside) << angle;
  }
  int ok = -1;
  SAE_CheckAHP_BOF(0, 0, 0, 0, 120, 163.0, &ok);  // 202.0 apart
  EXPECT_EQ(ok, 1);
  SAE_CheckAHP_BOF(0, 0, 0, 0, 0, 204.01, &ok);
  EXPECT_EQ(ok, 0);
  double h30 = 0;
  SAE_GetH30(1, 2, 100, 5, 6, 350, &h30);
  EXPECT_EQ(h30, 250.0);
}

TEST(SaeTools, PedalAngleAndFootPoints) {
  double a = 0;
  EXPECT_EQ(SAE_GetPedalAngle(250.0, 25.0, 1, &a), 0);
  EXPECT_NEAR(a, 64.3975, 1e-12);

  t3DPoint bof, ahp;
  SAE_GetBOF(1200.0, -370.0, 40.0, a, &bof);
  EXPECT_NEAR(dist3(bof, {1200.0, -370.0, 40.0}), 203.0, 1e-9);
  EXPECT_LT(bof.x, 1200.0);  // forward
  EXPECT_GT(bof.z, 40.0);
  SAE_GetAHP(bof.x, bof.y, bof.z, a, &ahp);
  EXPECT_NEAR(ahp.x, 1200.0, 1e-9);
  EXPECT_EQ(ahp.y, -370.0);
  EXPECT_NEAR(ahp.z, 40.0, 1e-9);
}

// Class B: the pedal plane is the template's sole when its heel stands x95
// forward of and H30 below the H-point with the foot at 87 degrees.
TEST(SaeTools, ClassBPedalAngleIsTheTemplateSole) {
  for (int kind = 1; kind <= 4; ++kind) {
    for (double h30 : {420.0, 480.0}) {
      SCOPED_TRACE(testing::Message() << "kind " << kind << " H30 " << h30);
      const double back = 22.0, x95 = curveB(1, kind, h30);
      double pedal = -1;
      ASSERT_EQ(SAE_GetPedalAngle(h30, back, kind, &pedal), 0);
      double hip = 0, knee = 0;
      ASSERT_EQ(SAE_CalcAnglesFromLocations(0, 0, 0, -x95, 0, -h30, rad(back), rad(87.0), 456,
                                            459.1, 135, 1.025, &hip, &knee),
                0);
      t3DPoint k, an, heel, ball;
      SAE_CalcLocationsFromAngles(rad(back), hip, knee, rad(87.0), 0, 0, 0, 0, 456, 459.1, &k, &an,
                                  &heel, &ball);
      EXPECT_NEAR(heel.x, -x95, 0.02);
      EXPECT_NEAR(heel.z, -h30, 0.02);
      EXPECT_NEAR(deg(std::atan2(ball.z - heel.z, -(ball.x - heel.x))), pedal, 1e-6);
    }
  }
  // A class B seat so high that the template cannot reach: the leg
  // geometry's result, and the output stays.
  double pedal = -1;
  EXPECT_EQ(SAE_GetPedalAngle(530.0, 25.0, 9, &pedal), SAE_ERR_NO_SOLUTION);
  EXPECT_EQ(pedal, -1);
}

TEST(SaeTools, HPointCurvesFollowTheTables) {
  const t3DPoint ref = {1500.0, -360.0, 80.0};
  for (int curve = 0; curve <= 6; ++curve) {
    for (double h30 : {127.0, 250.0, 404.0}) {
      t3DPoint p;
      SAE_GetHPointCurvePoint(h30, ref.x, ref.y, ref.z, curve, 3, &p);
      EXPECT_NEAR(p.x, ref.x + curveA(curve, h30), 1e-9) << curve << " " << h30;
      EXPECT_EQ(p.y, ref.y);
      EXPECT_EQ(p.z, ref.z + h30);
    }
    for (int kind = 1; kind <= 4; ++kind) {
      for (double h30 : {405.0, 460.0, 540.0}) {
        t3DPoint p;
        SAE_GetHPointCurvePoint(h30, ref.x, ref.y, ref.z, curve, kind, &p);
        EXPECT_NEAR(p.x, ref.x + curveB(curve, kind, h30), 1e-9) << curve << " " << kind;
      }
    }
  }
  t3DPoint p;
  SAE_GetAccomodationToolRefPoint(300.0, ref.x, ref.y, ref.z, 0, &p);
  EXPECT_NEAR(p.x, ref.x + curveA(3, 300.0), 1e-9);
  EXPECT_EQ(p.z, ref.z + 300.0);
  SAE_GetAccomodationToolRefPoint(450.0, ref.x, ref.y, ref.z, 2, &p);
  EXPECT_NEAR(p.x, ref.x + curveB(3, 2, 450.0), 1e-9);
  // Outside the tables: no horizontal offset; no H30: the reference itself.
  for (auto [curve, kind, h30] :
       {std::tuple{7, 1, 300.0}, {-1, 1, 300.0}, {2, 5, 450.0}, {2, 0, 450.0}}) {
    SAE_GetHPointCurvePoint(h30, ref.x, ref.y, ref.z, curve, kind, &p);
    EXPECT_EQ(p.x, ref.x) << curve << " " << kind;
    EXPECT_EQ(p.z, ref.z + h30);
  }
  SAE_GetHPointCurvePoint(std::nan(""), ref.x, ref.y, ref.z, 1, 1, &p);
  EXPECT_EQ(p.x, ref.x);
  EXPECT_EQ(p.z, ref.z);
}

// The J1517 points from each other: the SgRP lies H30 above the AHP and x95
// rearward of the BOF (class A) or of the AHP (class B); AHP and BOF lie
// 203 mm apart along the pedal plane.
TEST(SaeTools, J1517PointsFromEachOther) {
  const double back = 25.0;
  struct {
    double h30;
    int kind;
  } cases[] = {{250.0, 1}, {380.0, 2}, {450.0, 1}, {500.0, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.h30);
    const bool class_b = c.h30 >= 405.0;
    const double x95 = class_b ? curveB(1, c.kind, c.h30) : curveA(1, c.h30);
    double pedal = 0;
    ASSERT_EQ(SAE_GetPedalAngle(c.h30, back, c.kind, &pedal), 0);
    const t3DPoint sgrp = {2600.0, -370.0, 520.0};
    t3DPoint ahp = {0, 0, 0}, bof = {0, 0, 0};
    int found = 0;
    SAE_GetAHPandBOFwithSAEJ1517(sgrp.x, sgrp.y, sgrp.z, c.h30, back, c.kind, &ahp, &bof, &found);
    EXPECT_EQ(found, 1);
    EXPECT_NEAR(sgrp.z - ahp.z, c.h30, 1e-9);
    EXPECT_NEAR(sgrp.x - (class_b ? ahp.x : bof.x), x95, 1e-9);
    EXPECT_NEAR(dist3(ahp, bof), 203.0, 1e-9);
    EXPECT_NEAR(deg(std::atan2(bof.z - ahp.z, ahp.x - bof.x)), pedal, 1e-9);
    EXPECT_EQ(ahp.y, sgrp.y);
    EXPECT_EQ(bof.y, sgrp.y);

    t3DPoint s2, b2, a2, ref;
    SAE_GetTemplateReferencePoint(c.h30, ahp.x, ahp.y, ahp.z, bof.x, bof.y, bof.z, &ref);
    EXPECT_EQ(ref.x, class_b ? ahp.x : bof.x);
    EXPECT_EQ(ref.z, ahp.z);
    SAE_GetSgRPandBoFwithSAEJ1517(ahp.x, ahp.y, ahp.z, c.h30, back, c.kind, &s2, &b2);
    EXPECT_NEAR(dist3(s2, sgrp), 0.0, 1e-9);
    EXPECT_NEAR(dist3(b2, bof), 0.0, 1e-9);
    SAE_GetSgRPandAHPwithSAEJ1517(bof.x, bof.y, bof.z, c.h30, back, c.kind, &s2, &a2);
    EXPECT_NEAR(dist3(s2, sgrp), 0.0, 1e-9);
    EXPECT_NEAR(dist3(a2, ahp), 0.0, 1e-9);

    // The eyellipse reference: the SgRP for class A, the 50th percentile
    // curve's point above the AHP for class B.
    SAE_GetCorrectedRefPointForEllipsoides(sgrp.x, sgrp.y, sgrp.z, c.h30, back, c.kind, &ref);
    if (class_b) {
      EXPECT_NEAR(ref.x, ahp.x + curveB(3, c.kind, c.h30), 1e-9);
      EXPECT_NEAR(ref.z, sgrp.z, 1e-9);
    } else {
      EXPECT_EQ(dist3(ref, sgrp), 0.0);
    }
  }
  t3DPoint ahp = {1, 2, 3}, bof = {4, 5, 6};
  int found = 1;
  SAE_GetAHPandBOFwithSAEJ1517(10, 20, 30, std::nan(""), 25, 1, &ahp, &bof, &found);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(ahp.y, 20.0);
  EXPECT_EQ(ahp.x, 1.0);
}

TEST(SaeTools, LegGeometryForwardAndInverse) {
  const double back = rad(25), hip = rad(95), knee = rad(120), foot = rad(95);
  const t3DPoint h = {3000.0, -350.0, 600.0};
  t3DPoint k, ankle, heel, ball;
  ASSERT_EQ(SAE_CalcLocationsFromAngles(back, hip, knee, foot, 12345.0, h.x, h.y, h.z, 456, 459.1,
                                        &k, &ankle, &heel, &ball),
            0);
  EXPECT_NEAR(dist3(heel, ball), 203.0, 1e-9);
  EXPECT_NEAR(dist3(heel, ankle), 135.0, 1e-9);
  EXPECT_NEAR(dist3(h, k), 456.0, 1e-9);
  EXPECT_NEAR(dist3(k, ankle), 459.1, 1e-9);
  EXPECT_EQ(heel.y, h.y);
  EXPECT_EQ(ball.y, h.y);
  // The knee forward of and above the H-point, the foot forward of the knee.
  EXPECT_LT(k.x, h.x);
  EXPECT_GT(k.z, h.z);
  EXPECT_LT(ball.x, heel.x);
  // The sole line runs 107 mm from the ankle.
  const double sx = ball.x - heel.x, sz = ball.z - heel.z;
  EXPECT_NEAR(std::fabs(sx * (ankle.z - heel.z) - sz * (ankle.x - heel.x)) / 203.0, 107.0, 1e-9);

  double hip2 = 0, knee2 = 0;
  ASSERT_EQ(SAE_CalcAnglesFromLocations(h.x, h.y, h.z, heel.x, heel.y, heel.z, back, foot, 456,
                                        459.1, 135, 1.025, &hip2, &knee2),
            0);
  EXPECT_NEAR(deg(hip2), 95.0, 0.001);
  EXPECT_NEAR(deg(knee2), 120.0, 0.001);

  double knee3 = 0;
  EXPECT_EQ(SAE_CalcKneeAngle(h.x, 0, h.z, ankle.x, 0, ankle.z, k.x, 0, k.z, &knee3), 0);
  EXPECT_NEAR(deg(knee3), 120.0, 1e-9);
  EXPECT_EQ(SAE_CalcKneeAngle(h.x, 0, h.z, ankle.x, 0, ankle.z, h.x, 0, h.z, &knee3), 1);

  double h30 = 0;
  SAE_CalcH30FromAngles(back, hip, knee, foot, h.x, h.y, h.z, &h30);
  EXPECT_NEAR(h30, h.z - heel.z, 1e-9);

  // The foot angle back from SgRP (the H-point), AHP (heel) and BOF (ball).
  double f = 0;
  ASSERT_EQ(SAE_CalcFootAngle(h.x, h.y, h.z, heel.x, heel.y, heel.z, ball.x, ball.y, ball.z, 99.0,
                              456, 459.1, &f),
            0);
  EXPECT_NEAR(f, 95.0, 1e-9);
  EXPECT_EQ(SAE_CalcFootAngle(h.x, h.y, h.z, heel.x, heel.y, heel.z, heel.x, heel.y, heel.z, 25,
                              456, 459.1, &f),
            1);
  // The SgRP far beyond the legs' reach.
  EXPECT_EQ(SAE_CalcFootAngle(h.x + 5000, h.y, h.z, heel.x, heel.y, heel.z, ball.x, ball.y, ball.z,
                              25, 456, 459.1, &f),
            1);

  double d = 0;
  SAE_CalcAnkleHeelXDist(&d);
  EXPECT_NEAR(d * d, 135.0 * 135.0 - 107.0 * 107.0, 1e-9);
}

TEST(SaeTools, InverseLegGeometryRefusals) {
  const double back = rad(25), foot = rad(95);
  struct {
    const char* what;
    double hx, hz, fx, fz, back, foot, c, d, e;
    int result;
    bool written;
  } cases[] = {
      {"same x and z", 0, 0, 0, 0, back, foot, 456, 459.1, 135, SAE_ERR_SAME_POINTS, false},
      {"thigh 0", 0, 0, -700, -500, back, foot, 0, 459.1, 135, SAE_ERR_BAD_LENGTH, false},
      {"leg negative", 0, 0, -700, -500, back, foot, 456, -1, 135, SAE_ERR_BAD_LENGTH, false},
      {"heel distance 0", 0, 0, -700, -500, back, foot, 456, 459.1, 0, SAE_ERR_BAD_LENGTH, false},
      {"back 41", 0, 0, -700, -500, rad(41), foot, 456, 459.1, 135, SAE_ERR_ANGLE_RANGE, false},
      {"back 4.9", 0, 0, -700, -500, rad(4.9), foot, 456, 459.1, 135, SAE_ERR_ANGLE_RANGE, false},
      {"foot 86", 0, 0, -700, -500, back, rad(86), 456, 459.1, 135, SAE_ERR_ANGLE_RANGE, false},
      {"foot 136", 0, 0, -700, -500, back, rad(136), 456, 459.1, 135, SAE_ERR_ANGLE_RANGE, false},
      {"2000 mm apart", 0, 0, -2000, 0, back, foot, 456, 459.1, 135, SAE_ERR_NO_SOLUTION, false},
      // Heel close below the H-point: the knee folds below 80 degrees.
      {"knee folded", 0, 0, -150, -150, back, foot, 456, 459.1, 135, SAE_ERR_NO_SOLUTION, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    double hip = -99, knee = -99;
    EXPECT_EQ(SAE_CalcAnglesFromLocations(c.hx, 0, c.hz, c.fx, 0, c.fz, c.back, c.foot, c.c, c.d,
                                          c.e, 1.025, &hip, &knee),
              c.result);
    EXPECT_EQ(knee != -99, c.written);
    EXPECT_EQ(hip, -99);
  }
  // A hip angle outside its range is written with 380: the thigh points
  // steeply up with the heel far in front and above.
  double hip = -99, knee = -99;
  EXPECT_EQ(SAE_CalcAnglesFromLocations(0, 0, 0, -700, 400, 300, rad(40), rad(95), 456, 459.1, 135,
                                        1.025, &hip, &knee),
            SAE_ERR_NO_SOLUTION);
  EXPECT_NE(hip, -99);
  EXPECT_TRUE(deg(hip) < 59.999 || deg(hip) > 130.001) << deg(hip);
}

TEST(SaeTools, ComplianceBits) {
  const double h30 = 250.0, back = 25.0, tol = 0.02;
  const t3DPoint sgrp = {2600.0, -370.0, 520.0};
  t3DPoint ahp, bof;
  int found = 0;
  SAE_GetAHPandBOFwithSAEJ1517(sgrp.x, sgrp.y, sgrp.z, h30, back, 1, &ahp, &bof, &found);
  // The design's foot angle, for the record of what the check compares.
  double foot = 0;
  ASSERT_EQ(SAE_CalcFootAngle(sgrp.x, sgrp.y, sgrp.z, ahp.x, ahp.y, ahp.z, bof.x, bof.y, bof.z,
                              back, 456, 459.1, &foot),
            0);
  ASSERT_LT(std::fabs(foot - 87.0), 360.0 * tol) << foot;
  double pedal = 0;
  SAE_GetPedalAngle(h30, back, 1, &pedal);
  t3DPoint steep;
  SAE_GetBOF(ahp.x, ahp.y, ahp.z, pedal + 25.0, &steep);
  struct {
    const char* what;
    t3DPoint s, a, b;
    double h30, back;
    int bits;
  } cases[] = {
      {"compliant", sgrp, ahp, bof, h30, back, 0},
      {"back 45", sgrp, ahp, bof, h30, 45.0, 1},
      {"H30 100 (class 0: no offset applies)", sgrp, ahp, bof, 100.0, back, 2 | 16},
      {"BOF 20 mm further", sgrp, ahp, {bof.x - 20, bof.y, bof.z}, h30, back, 4 | 16},
      {"pedal 25 degrees steeper", sgrp, ahp, steep, h30, back, 8 | 16},
      {"SgRP 100 mm rearward", {sgrp.x + 100, sgrp.y, sgrp.z}, ahp, bof, h30, back, 8 | 16},
      {"BOF beside", sgrp, ahp, {bof.x, bof.y + 1, bof.z}, h30, back, 32},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    int bits = -1;
    EXPECT_EQ(SAE_CheckSAECompliance(c.s.x, c.s.y, c.s.z, c.a.x, c.a.y, c.a.z, c.b.x, c.b.y, c.b.z,
                                     c.h30, c.back, tol, 1, &bits),
              0);
    EXPECT_EQ(bits, c.bits);
  }
  // Class B measures the offset from the AHP.
  t3DPoint a2, b2;
  SAE_GetAHPandBOFwithSAEJ1517(sgrp.x, sgrp.y, sgrp.z, 450.0, back, 2, &a2, &b2, &found);
  int bits = -1;
  SAE_CheckSAECompliance(sgrp.x, sgrp.y, sgrp.z, a2.x, a2.y, a2.z, b2.x, b2.y, b2.z, 450.0, back,
                         1.0, 2, &bits);
  EXPECT_EQ(bits & 16, 0);
  SAE_CheckSAECompliance(sgrp.x, sgrp.y, sgrp.z, a2.x + 200, a2.y, a2.z, b2.x, b2.y, b2.z, 450.0,
                         back, 0.02, 2, &bits);
  EXPECT_NE(bits & 16, 0);
}

TEST(SaeTools, EyellipseAndHeadZone) {
  const double h30 = 280, t = 24, za = 60, xb = 1300, cy = -370, wheel = 520, xs = 2500, zs = 340;
  struct {
    int kind, side, m;
    double x, y, z;
  } centres[] = {
      {0, 1, 1, xb + 664 + 0.587 * wheel - 0.176 * h30 - 12.5, cy + 32.5, za + 638 + h30},
      {0, 0, 0, xb + 664 + 0.587 * wheel - 0.176 * h30, cy, za + 638 + h30},
      {1, -3, 0, xs - 175.26 + 12.68 * t, cy - 32.5, zs + 691.09 - 3.57 * t},
      {2, 1, 0, xs - 201.05 + 13.65 * t, cy + 32.5, zs + 699.66 - 3.82 * t},
      {3, 1, 0, xs - 184.44 + 12.23 * t, cy + 32.5, zs + 707.52 - 4.17 * t},
      {4, 1, 0, xs - 184.44 + 12.23 * t, cy + 32.5, zs + 707.52 - 4.17 * t},
      {5, -1, 0, -1, cy - 32.5, -1},
  };
  for (const auto& c : centres) {
    SCOPED_TRACE(c.kind);
    t3DPoint p = {-1, -1, -1};
    SAE_GetEyeEllipseCenterPoint(h30, t, za, xb, cy, wheel, xs, zs, c.side, c.m, c.kind, &p);
    EXPECT_NEAR(p.x, c.x, 1e-9);
    EXPECT_NEAR(p.y, c.y, 1e-9);
    EXPECT_NEAR(p.z, c.z, 1e-9);
  }
  struct {
    int kind, row;
    double x, z;
  } heads[] = {
      {0, 1, xb + 664 + 0.587 * wheel - 0.176 * h30 + 89.5, za + 638 + h30 + 45.9},
      {0, -2, xb + 664 + 0.587 * wheel - 0.176 * h30 + 90.6, za + 638 + h30 + 52.6},
      {0, 3, xb + 664 + 0.587 * wheel - 0.176 * h30 + 85.4, za + 638 + h30 + 42.0},
      {0, 4, xb + 664 + 0.587 * wheel - 0.176 * h30, za + 638 + h30},
      {1, 1, xs - 82.76 + 12.68 * t, zs + 727.59 - 3.57 * t},
      {2, 1, xs - 108.55 + 13.65 * t, zs + 736.16 - 3.82 * t},
      {4, 1, xs - 91.94 + 12.23 * t, zs + 744.02 - 4.17 * t},
      {7, 1, -1, -1},
  };
  for (const auto& c : heads) {
    SCOPED_TRACE(testing::Message() << c.kind << " row " << c.row);
    t3DPoint p = {-1, -1, -1};
    SAE_GetHeadroomCenterPoint(h30, t, za, xb, wheel, xs, cy, zs, c.row, 0, c.kind, &p);
    EXPECT_NEAR(p.x, c.x, 1e-9);
    EXPECT_EQ(p.y, cy);
    EXPECT_NEAR(p.z, c.z, 1e-9);
  }

  double x = -1, y = -1, z = -1;
  SAE_GetEyeEllipseOrientAxis(0, 1, &x, &y, &z);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, -12.0);
  EXPECT_EQ(z, 0);
  SAE_GetEyeEllipseOrientAxis(3, -1, &x, &y, &z);
  EXPECT_EQ(y, -11.6);
  EXPECT_NEAR(z, 5.4, 1e-12);
  y = z = -1;
  SAE_GetEyeEllipseOrientAxis(5, 1, &x, &y, &z);
  EXPECT_EQ(y, -1);
  EXPECT_EQ(z, -1);

  struct {
    int table, row, pct;
    int result;
    double x, y, z;
  } axes[] = {{1, 1, 95, 0, 173.8, 60.3, 93.4},  {1, -2, 99, 0, 287.1, 85.3, 132.1},
              {2, 2, 95, 0, 198.0, 105.0, 86.0}, {2, 3, 99, 0, 241.0, 149.0, 122.0},
              {1, 1, 97, 1, -1, -1, -1},         {3, 1, 95, 1, -1, -1, -1},
              {1, 4, 95, 1, -1, -1, -1}};
  for (const auto& c : axes) {
    SCOPED_TRACE(testing::Message() << c.table << "/" << c.row << "/" << c.pct);
    x = y = z = -1;
    EXPECT_EQ(SAE_GetEyeEllipseAxisLength(c.table, c.row, c.pct, &x, &y, &z), c.result);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
    EXPECT_EQ(z, c.z);
  }

  double angle = -1;
  x = y = z = -1;
  SAE_GetHeadroomAxisLength(-2, 95, &angle, &x, &y, &z);
  EXPECT_EQ(angle, 23.0);
  EXPECT_EQ(x, 2 * 211.25);
  EXPECT_EQ(y, 2 * 143.75);
  EXPECT_EQ(z, 2 * 133.5);
  SAE_GetHeadroomAxisLength(3, 99, &angle, &x, &y, &z);
  EXPECT_EQ(angle, 0.0);
  EXPECT_EQ(x, 2 * 198.0);
  EXPECT_EQ(z, 2 * 169.66);
  angle = x = -1;
  SAE_GetHeadroomAxisLength(1, 90, &angle, &x, &y, &z);
  EXPECT_EQ(angle, -1);
  EXPECT_EQ(x, -1);

  SAE_GetHeadroomOrientAxis(3, 0, &x, &y, &z);
  EXPECT_EQ(y, 0.0);
  SAE_GetHeadroomOrientAxis(1, 1, &x, &y, &z);
  EXPECT_EQ(y, -12.0);
  SAE_GetHeadroomOrientAxis(1, 2, &x, &y, &z);
  EXPECT_EQ(y, -11.6);
  SAE_GetHeadroomOrientAxis(1, 9, &x, &y, &z);
  EXPECT_EQ(y, -11.6);
  EXPECT_EQ(x, 0.0);
  EXPECT_EQ(z, 0.0);

  t3DPoint eye;
  SAE_GetEyePoint(100, 10, 5, -1, &eye);
  EXPECT_EQ(eye.x, 2.0);
  EXPECT_EQ(eye.y, 10 - 32.5);
  SAE_GetEyePoint(100, 10, 5, 0, &eye);
  EXPECT_EQ(eye.y, 10 + 32.5);

  t3DPoint p1, p2, p3, p4;
  SAE_GetPivotPoints(100, 10, 5, -2, -1, &p1, &p2, &p3, &p4);
  EXPECT_EQ(p1.x, 100.0);
  EXPECT_NEAR(p2.x, 126.2, 1e-12);
  EXPECT_EQ(p4.x, 291.0);
  EXPECT_NEAR(p1.y, 17.3, 1e-12);
  EXPECT_NEAR(p2.y, 10 - 20.6, 1e-12);
  EXPECT_NEAR(p4.y, 10 - 11.2, 1e-12);
  EXPECT_EQ(p1.z, 5 - 20.5);
  EXPECT_EQ(p3.z, 5 + 22.5);
  SAE_GetPivotPoints(100, 10, 5, 1, 1, &p1, &p2, &p3, &p4);
  EXPECT_NEAR(p1.x, 116.3, 1e-12);
  EXPECT_NEAR(p1.y, 2.7, 1e-12);
  SAE_GetPivotPoints(100, 10, 5, 3, 1, &p1, &p2, &p3, &p4);
  for (const t3DPoint& p : {p1, p2, p3, p4}) EXPECT_EQ(dist3(p, {100, 10, 5}), 0.0);
}

// The eye and headroom functions with the arguments the SAE template
// windows pass (class, signed travel, percentile 95 or 99, ratio, side),
// against the forms of the windows' own description.
TEST(SaeTools, EyeAndHeadroomAsTheTemplateWindowsCallThem) {
  const double h30 = 300, l40 = 22, ahpZ = -250, bofX = -950, refY = 40, wheel = 480, refX = 10,
               refZ = 20;
  struct Centre {
    int ratio;
    double x, z;
  } centres[] = {
      {0, bofX + 664 + 0.587 * wheel - 0.176 * h30 - 12.5 * 1, ahpZ + 638 + h30},
      {1, refX - 175.26 + 12.68 * l40, refZ + 691.09 - 3.57 * l40},
      {2, refX - 201.05 + 13.65 * l40, refZ + 699.66 - 3.82 * l40},
      {3, refX - 184.44 + 12.23 * l40, refZ + 707.52 - 4.17 * l40},
      {4, refX - 184.44 + 12.23 * l40, refZ + 707.52 - 4.17 * l40},
  };
  for (const Centre& c : centres)
    for (int t : {-2, 0, 1}) {
      t3DPoint e{};
      SAE_GetEyeEllipseCenterPoint(h30, l40, ahpZ, bofX, refY, wheel, refX, refZ, t, 1, c.ratio,
                                   &e);
      EXPECT_NEAR(e.x, c.x, 1e-9) << c.ratio;
      EXPECT_NEAR(e.z, c.z, 1e-9) << c.ratio;
      EXPECT_NEAR(e.y, refY + (t > 0 ? 32.5 : t < 0 ? -32.5 : 0), 1e-12) << t;
    }
  struct Orient {
    int ratio, side;
    double y, z;
  } orients[] = {{0, 1, -12, 0}, {0, -1, -12, 0}, {1, 1, -11.6, -5.4}, {4, -1, -11.6, 5.4}};
  for (const Orient& o : orients) {
    double x = 1, y = 0, z = 1;
    SAE_GetEyeEllipseOrientAxis(o.ratio, o.side, &x, &y, &z);
    EXPECT_EQ(x, 0);
    EXPECT_DOUBLE_EQ(y, o.y);
    EXPECT_DOUBLE_EQ(z, o.z);
  }
  struct Axes {
    int cls, travel, percentile;
    double x, y, z;
  } axes[] = {{1, 1, 95, 173.8, 60.3, 93.4},  {1, -2, 95, 206.4, 60.3, 93.4},
              {1, 3, 95, 173.0, 105.0, 86.0}, {1, 1, 99, 242.1, 85.3, 132.1},
              {1, 2, 99, 287.1, 85.3, 132.1}, {1, -3, 99, 241.0, 149.0, 122.0},
              {2, 1, 95, 173, 105, 86},       {2, 2, 95, 198, 105, 86},
              {2, 2, 99, 267, 149, 122},      {2, 3, 99, 241, 149, 122}};
  for (const Axes& a : axes) {
    double x = 0, y = 0, z = 0;
    EXPECT_EQ(SAE_GetEyeEllipseAxisLength(a.cls, a.travel, a.percentile, &x, &y, &z), 0);
    EXPECT_DOUBLE_EQ(x, a.x) << a.cls << " " << a.travel << " " << a.percentile;
    EXPECT_DOUBLE_EQ(y, a.y);
    EXPECT_DOUBLE_EQ(z, a.z);
  }
  double x = -1, y = -1, z = -1;
  EXPECT_EQ(SAE_GetEyeEllipseAxisLength(0, 1, 95, &x, &y, &z), 1);
  EXPECT_EQ(x, -1);
  // Pivot points: upper signs for side +1, lower for -1; |travel| 2 moves x.
  for (int side : {1, -1})
    for (int travel : {1, -1, 2}) {
      t3DPoint p[4];
      SAE_GetPivotPoints(0, 0, 0, travel, side, &p[0], &p[1], &p[2], &p[3]);
      const double s = side == -1 ? -1 : 1;
      const bool two = std::abs(travel) == 2;
      const t3DPoint want[4] = {{two ? 0 : 16.3, -7.3 * s, -20.5},
                                {two ? 26.2 : 39.2, 20.6 * s, -20.5},
                                {two ? 191.0 : 175.0, -11.2 * s, 22.5},
                                {two ? 191.0 : 175.0, 11.2 * s, 22.5}};
      for (int i = 0; i < 4; ++i) EXPECT_LT(dist3(p[i], want[i]), 1e-9) << side << travel << i;
      t3DPoint eye{};
      SAE_GetEyePoint(p[0].x, p[0].y, p[0].z, travel, &eye);
      EXPECT_LT(dist3(eye, {p[0].x - 98, p[0].y + 32.5 * (travel < 0 ? -1 : 1), p[0].z}), 1e-9);
    }
  // Headroom: the ratio-0 centre is the eye centre plus the travel's offset.
  const double offsets[3][3] = {{89.5, 0, 45.9}, {90.6, 0, 52.6}, {85.4, 0, 42.0}};
  for (int travel = 1; travel <= 3; ++travel) {
    t3DPoint h{}, e{};
    SAE_GetHeadroomCenterPoint(h30, l40, ahpZ, bofX, wheel, refX, refY, refZ, travel, 1, 0, &h);
    SAE_GetEyeEllipseCenterPoint(h30, l40, ahpZ, bofX, refY, wheel, refX, refZ, 0, 1, 0, &e);
    const double* o = offsets[travel - 1];
    EXPECT_LT(dist3(h, {e.x + o[0], e.y + o[1], e.z + o[2]}), 1e-9) << travel;
  }
  t3DPoint h{};
  SAE_GetHeadroomCenterPoint(h30, l40, ahpZ, bofX, wheel, refX, refY, refZ, 1, 1, 2, &h);
  EXPECT_LT(dist3(h, {refX - 108.55 + 13.65 * l40, refY, refZ + 736.16 - 3.82 * l40}), 1e-9);
  struct Head {
    int travel, percentile;
    double w, x, y, z;
  } heads[] = {{1, 95, 23, 198.76, 143.75, 133.5}, {2, 95, 23, 211.25, 143.75, 133.5},
               {3, 95, 0, 173.31, 143.41, 147.07}, {1, 99, 23, 232.4, 166.79, 151},
               {2, 99, 23, 246.04, 166.79, 151},   {3, 99, 0, 198, 165.2, 169.66}};
  for (const Head& e : heads) {
    double w = -1, hx = 0, hy = 0, hz = 0;
    SAE_GetHeadroomAxisLength(e.travel, e.percentile, &w, &hx, &hy, &hz);
    EXPECT_DOUBLE_EQ(w, e.w) << e.travel << " " << e.percentile;
    EXPECT_DOUBLE_EQ(hx, 2 * e.x);
    EXPECT_DOUBLE_EQ(hy, 2 * e.y);
    EXPECT_DOUBLE_EQ(hz, 2 * e.z);
  }
  struct HeadOrient {
    int travel, cls;
    double y;
  } headOrients[] = {{3, 1, 0}, {1, 1, -12}, {2, 0, -12}, {1, 2, -11.6}, {2, 3, -11.6}};
  for (const HeadOrient& o : headOrients) {
    double ox = 1, oy = 1, oz = 1;
    SAE_GetHeadroomOrientAxis(o.travel, o.cls, &ox, &oy, &oz);
    EXPECT_EQ(ox, 0);
    EXPECT_EQ(oz, 0);
    EXPECT_DOUBLE_EQ(oy, o.y) << o.travel << " " << o.cls;
  }
}

}  // namespace KORVEL_UNITY_ID
