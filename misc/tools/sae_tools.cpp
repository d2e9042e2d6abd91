// Vehicle-package tools of the SAE practices J1517, J941, J1052 and J1516 and
// the leg geometry of the two-dimensional H-point template.
#include "misc/tools/sae_tools.h"

#include <cmath>
#include <cstdlib>

namespace {

const double kPi = 3.141592653589793;
const double kBofDistance = 203.0;  // AHP to BOF along the pedal plane
const double kAnkleToSole = 107.0;
const double kAnkleToHeel = 135.0;
const double kThigh = 456.0;
const double kLeg = 459.1;
const double kSoleOffset = 0.10995574287564275;  // 6.3 degrees

double rad(double deg) { return deg * kPi / 180.0; }
double deg(double rad) { return rad * 180.0 / kPi; }

int vehicleClass(double h30) {
  // SAE_GetVehicleClass writes nothing for a NaN, which therefore counts as class 0 here.
  int cls = 0;
  SAE_GetVehicleClass(h30, &cls);
  return cls;
}
// True from an H30 of 405 upwards, including heights above the upper limit.
bool classB(int cls) { return cls >= 2; }

// Arc cosine that accepts values a rounding step outside -1..1.
bool safeAcos(double value, double* angle) {
  // 1.0000005 gives 0, while 1.00001 is refused. A NaN fails all the comparisons and is refused
  // too; *angle is then left unwritten.
  if (value > -1.0 && value < 1.0) {
    *angle = std::acos(value);
  } else if (value >= -1.000001 && value <= -1.0) {
    *angle = kPi;
  } else if (value >= 1.0 && value <= 1.000001) {
    *angle = 0.0;
  } else {
    return false;
  }
  return true;
}

// Horizontal distance of the H-point rearward of the reference point on
// percentile curve 0 to 6 (SAE J1517); 0 for a curve or kind outside.
double curveX(double h30, int curve, int kind) {
  // One row per curve: constant, linear and quadratic coefficient. Curve 1 at H30 = 300 gives
  // 913.7 + 201.69 - 175.98 = 939.42.
  static const double kClassA[7][3] = {{936.6, 0.613879, 0.0018624},  {913.7, 0.672316, 0.0019553},
                                       {885.0, 0.735374, 0.0020165},  {793.7, 0.903387, 0.00225518},
                                       {715.9, 0.968793, 0.00228674}, {692.6, 0.981427, 0.0022623},
                                       {687.1, 0.895336, 0.00210494}};
  static const double kClassB[3][7][2] = {{{916.5, 0.471},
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
  if (curve < 0 || curve > 6) return 0.0;
  // Below class B the kind is not looked at, so a kind outside 1 to 4 still gets a distance.
  if (!classB(vehicleClass(h30))) {
    const double* c = kClassA[curve];
    return c[0] + c[1] * h30 - c[2] * h30 * h30;
  }
  if (kind < 1 || kind > 4) return 0.0;
  // Kinds 3 and 4 share the third table. Kind 1, curve 1 at H30 = 450 gives 900.23 - 0.471 * 450 =
  // 688.28.
  const double* c = kClassB[kind == 4 ? 2 : kind - 1][curve];
  return c[0] - c[1] * h30;
}

// Curve 1 ties the seating reference point to the pedals throughout this code, so the functions
// that go from one to the other must all use it.
double x95(double h30, int kind) { return curveX(h30, 1, kind); }

void setPoint(t3DPoint* p, double x, double y, double z) {
  p->x = x;
  p->y = y;
  p->z = z;
}

// Turns (x, z) by a.
void turn(double a, double x, double z, double* ox, double* oz) {
  *ox = x * std::cos(a) - z * std::sin(a);
  *oz = x * std::sin(a) + z * std::cos(a);
}

double pedalAngle(double h30, double back_angle, int kind) {
  // The result code is dropped: if no angle can be found, a stays at 0 degrees.
  double a = 0.0;
  SAE_GetPedalAngle(h30, back_angle, kind, &a);
  return a;
}

int signOf(int v) { return (v > 0) - (v < 0); }

}  // namespace

extern "C" {

int SAE_GetVehicleClass(double h30, int* vehicle_class) {
  // The output is left alone for a NaN, so callers set it beforehand.
  if (std::isnan(h30)) return 0;
  // The outer limits are widened by a thousandth, so that 127 and 530 with a rounding error still
  // fall inside. 405 itself belongs to class 2.
  if (h30 < 126.999)
    *vehicle_class = 0;
  else if (h30 < 405.0)
    *vehicle_class = 1;
  else if (h30 <= 530.001)
    *vehicle_class = 2;
  else
    *vehicle_class = 3;
  return 0;
}

// Covers exactly classes 1 and 2; a NaN fails both comparisons and is outside.
int SAE_CheckH30Limits(double h30, int* inside) {
  *inside = (h30 >= 126.999 && h30 <= 530.001) ? 1 : 0;
  return 0;
}

int SAE_CheckL40Limits(double back_angle, int* inside) {
  *inside = (back_angle >= 5.0 && back_angle <= 40.0) ? 1 : 0;
  return 0;
}

int SAE_GetCurveH30MinMax(double h30, double* min, double* max) {
  // H30 only selects the range and need not lie in it: 600 yields 405 to 530.001. The lower range
  // stops just short of 405, where the next class begins.
  if (classB(vehicleClass(h30))) {
    *min = 405.0;
    *max = 530.001;
  } else {
    *min = 126.999;
    *max = 404.999999;
  }
  return 0;
}

// Only the two heights count: z1 = 100 and z2 = 400 give 300.
int SAE_GetH30(double, double, double z1, double, double, double z2, double* h30) {
  *h30 = z2 - z1;
  return 0;
}

int SAE_CheckAHP_BOF(double ahp_x, double ahp_y, double ahp_z, double bof_x, double bof_y,
                     double bof_z, int* valid) {
  // The distance is taken in space, so a sideways offset counts as well; 203 is accepted with 1 to
  // either side.
  double d = std::sqrt((bof_x - ahp_x) * (bof_x - ahp_x) + (bof_y - ahp_y) * (bof_y - ahp_y) +
                       (bof_z - ahp_z) * (bof_z - ahp_z));
  *valid = (d >= 202.0 && d <= 204.0) ? 1 : 0;
  return 0;
}

int SAE_GetBOF(double ahp_x, double ahp_y, double ahp_z, double pedal_angle, t3DPoint* bof) {
  double a = rad(pedal_angle);
  // x grows rearwards, so the ball of the foot lies at a smaller x than the heel. A pedal angle of
  // 60 degrees puts it 101.5 forward and 175.8 up.
  setPoint(bof, ahp_x - kBofDistance * std::cos(a), ahp_y, ahp_z + kBofDistance * std::sin(a));
  return 0;
}

int SAE_GetAHP(double bof_x, double bof_y, double bof_z, double pedal_angle, t3DPoint* ahp) {
  double a = rad(pedal_angle);
  // The inverse of SAE_GetBOF for the same pedal angle; signs and distance must stay matched in
  // the two.
  setPoint(ahp, bof_x + kBofDistance * std::cos(a), bof_y, bof_z - kBofDistance * std::sin(a));
  return 0;
}

int SAE_GetPedalAngle(double h30, double back_angle, int kind, double* angle) {
  if (!classB(vehicleClass(h30))) {
    // The formula takes centimetres: H30 = 300 gives h = 30 and 78.96 - 4.5 - 15.57 = 58.89
    // degrees. Back angle and kind play no part here.
    double h = h30 / 10.0;
    *angle = 78.96 - 0.15 * h - 0.0173 * h * h;
    return 0;
  }
  // The template with the H-point at the origin and the heel x95 forward
  // and H30 below it, the foot at 87 degrees.
  double hip = 0.0, knee = 0.0;
  // Class B has no closed formula here, so the leg is solved as a linkage. The back angle must
  // therefore lie within the range that the solver accepts.
  int rc = SAE_CalcAnglesFromLocations(0.0, 0.0, 0.0, -x95(h30, kind), 0.0, -h30, rad(back_angle),
                                       1.5184364492350666, kThigh, kLeg, kAnkleToHeel, 1.025, &hip,
                                       &knee);
  // On failure *angle stays unwritten. Otherwise a back angle of 25, a knee angle of 120 and a hip
  // angle of 95 degrees give 25 + 120 - 95 + 9.3 = 59.3.
  if (rc != 0) return rc;
  // 90 + 6.3 - 87 in double precision.
  *angle = back_angle + deg(knee) - deg(hip) + 9.299999999999997;
  return 0;
}

int SAE_GetAHPandBOFwithSAEJ1517(double sgrp_x, double sgrp_y, double sgrp_z, double h30,
                                 double back_angle, int kind, t3DPoint* ahp, t3DPoint* bof,
                                 int* found) {
  ahp->y = sgrp_y;
  bof->y = sgrp_y;
  // Keeps its -1 only when H30 is a NaN; then just the two y values have been written and *found
  // is 0.
  int cls = -1;
  SAE_GetVehicleClass(h30, &cls);
  *found = (cls >= 0 && cls <= 3) ? 1 : 0;
  if (!*found) return 0;
  double a = rad(pedalAngle(h30, back_angle, kind));
  double x = x95(h30, kind);
  // The curve distance runs to the ball of the foot below class B and to the heel in class B. The
  // other point follows from the pedal angle; the heel is H30 below the seating reference point in
  // both cases.
  if (!classB(cls)) {
    setPoint(bof, sgrp_x - x, sgrp_y, sgrp_z - h30 + kBofDistance * std::sin(a));
    setPoint(ahp, sgrp_x - x + kBofDistance * std::cos(a), sgrp_y, sgrp_z - h30);
  } else {
    setPoint(ahp, sgrp_x - x, sgrp_y, sgrp_z - h30);
    setPoint(bof, ahp->x - kBofDistance * std::cos(a), sgrp_y, ahp->z + kBofDistance * std::sin(a));
  }
  return 0;
}

int SAE_GetSgRPandBoFwithSAEJ1517(double ahp_x, double ahp_y, double ahp_z, double h30,
                                  double back_angle, int kind, t3DPoint* sgrp, t3DPoint* bof) {
  double a = rad(pedalAngle(h30, back_angle, kind));
  setPoint(bof, ahp_x - kBofDistance * std::cos(a), ahp_y, ahp_z + kBofDistance * std::sin(a));
  t3DPoint ref;
  // Picks the point from which the curve distance counts, so that the step below undoes
  // SAE_GetAHPandBOFwithSAEJ1517 for either class.
  SAE_GetTemplateReferencePoint(h30, ahp_x, ahp_y, ahp_z, bof->x, bof->y, bof->z, &ref);
  setPoint(sgrp, ref.x + x95(h30, kind), ref.y, ref.z + h30);
  return 0;
}

int SAE_GetSgRPandAHPwithSAEJ1517(double bof_x, double bof_y, double bof_z, double h30,
                                  double back_angle, int kind, t3DPoint* sgrp, t3DPoint* ahp) {
  double a = rad(pedalAngle(h30, back_angle, kind));
  // The heel has to be found first, because the reference point takes its height from it in both
  // classes.
  setPoint(ahp, bof_x + kBofDistance * std::cos(a), bof_y, bof_z - kBofDistance * std::sin(a));
  t3DPoint ref;
  SAE_GetTemplateReferencePoint(h30, ahp->x, ahp->y, ahp->z, bof_x, bof_y, bof_z, &ref);
  setPoint(sgrp, ref.x + x95(h30, kind), ref.y, ref.z + h30);
  return 0;
}

int SAE_GetTemplateReferencePoint(double h30, double ahp_x, double ahp_y, double ahp_z,
                                  double bof_x, double, double, t3DPoint* ref) {
  // The classes differ in x alone: below class B the reference mixes the ball's x with the heel's
  // y and z.
  if (classB(vehicleClass(h30)))
    setPoint(ref, ahp_x, ahp_y, ahp_z);
  else
    setPoint(ref, bof_x, ahp_y, ahp_z);
  return 0;
}

int SAE_GetHPointCurvePoint(double h30, double ref_x, double ref_y, double ref_z, int curve,
                            int kind, t3DPoint* point) {
  // Without this test a NaN would spread into x and z; the reference point is returned instead.
  if (std::isnan(h30)) {
    setPoint(point, ref_x, ref_y, ref_z);
    return 0;
  }
  setPoint(point, ref_x + curveX(h30, curve, kind), ref_y, ref_z + h30);
  return 0;
}

int SAE_GetAccomodationToolRefPoint(double h30, double ref_x, double ref_y, double ref_z, int kind,
                                    t3DPoint* point) {
  // Uses curve 3, the middle one of the seven, where the seating reference point uses curve 1.
  setPoint(point, ref_x + curveX(h30, 3, kind), ref_y, ref_z + h30);
  return 0;
}

int SAE_GetCorrectedRefPointForEllipsoides(double sgrp_x, double sgrp_y, double sgrp_z, double h30,
                                           double back_angle, int kind, t3DPoint* ref) {
  if (!classB(vehicleClass(h30))) {
    setPoint(ref, sgrp_x, sgrp_y, sgrp_z);
    return 0;
  }
  t3DPoint ahp = {sgrp_x, sgrp_y, sgrp_z}, bof = ahp;
  int found = 0;
  SAE_GetAHPandBOFwithSAEJ1517(sgrp_x, sgrp_y, sgrp_z, h30, back_angle, kind, &ahp, &bof, &found);
  // The heel is H30 down and the curve point H30 up again, so the height stays and x shifts from
  // curve 1 to curve 3. For H30 = 450 and kind 1 that is 598.04 - 688.28, or 90.24 forward.
  return SAE_GetAccomodationToolRefPoint(h30, ahp.x, ahp.y, ahp.z, kind, ref);
}

int SAE_CalcAnglesFromLocations(double h_x, double, double h_z, double heel_x, double,
                                double heel_z, double back_angle, double foot_angle, double thigh,
                                double leg, double ankle_to_heel, double ankle_offset,
                                double* hip_angle, double* knee_angle) {
  // Coinciding points would make v zero, and v is a divisor below.
  if (h_x == heel_x && h_z == heel_z) return SAE_ERR_SAME_POINTS;
  // Written as negated comparisons so that a NaN is refused as well; the range test below does the
  // same.
  if (!(thigh > 0.0) || !(leg > 0.0) || !(ankle_to_heel > 0.0)) return SAE_ERR_BAD_LENGTH;
  double t = deg(back_angle), f = deg(foot_angle);
  if (!(t >= 4.999 && t <= 40.001) || !(f >= 86.999 && f <= 135.001)) return SAE_ERR_ANGLE_RANGE;
  const double c = thigh, d = leg, e = ankle_to_heel;
  // Knee to heel, and H-point to heel.
  double u = std::sqrt(d * d + e * e - 2.0 * d * e * std::cos(kPi - foot_angle + ankle_offset));
  double dx = heel_x - h_x, dz = heel_z - h_z;
  double v = std::sqrt(dx * dx + dz * dz);
  double at_hip = 0.0, at_knee1 = 0.0, at_knee2 = 0.0;
  // Two triangles share the side u: H-point, knee, heel and knee, ankle, heel. A heel out of reach
  // makes a cosine leave -1..1, which ends here with both outputs unwritten.
  if (!safeAcos((v * v + c * c - u * u) / (2.0 * c * v), &at_hip) ||
      !safeAcos((u * u + c * c - v * v) / (2.0 * c * u), &at_knee1) ||
      !safeAcos((u * u + d * d - e * e) / (2.0 * d * u), &at_knee2))
    return SAE_ERR_NO_SOLUTION;
  *knee_angle = at_knee1 + at_knee2;
  double k = deg(*knee_angle);
  // *knee_angle has been written by now, so callers must go by the return code and not by the
  // outputs.
  if (!(k >= 79.999 && k <= 180.001)) return SAE_ERR_NO_SOLUTION;
  // The knee lies above the H-point-heel line.
  dx /= v;
  dz /= v;
  // Turns the unit vector towards the heel by the hip's triangle angle, choosing one of two
  // mirrored solutions. With the heel level ahead, (dx, dz) = (-1, 0), kz is c * sin(at_hip),
  // above the H-point.
  double kx = c * std::cos(at_hip) * dx + c * std::sin(at_hip) * dz;
  double kz = c * std::cos(at_hip) * dz - c * std::sin(at_hip) * dx;
  *hip_angle = back_angle + std::atan2(-kx, kz);
  // The thigh is measured forward from the vertical, then the back angle is added: a level thigh
  // and a back angle of 25 degrees give 115.
  double h = deg(*hip_angle);
  if (!(h >= 59.999 && h <= 130.001)) return SAE_ERR_NO_SOLUTION;
  return 0;
}

int SAE_CalcLocationsFromAngles(double back_angle, double hip_angle, double knee_angle,
                                double foot_angle, double, double h_x, double h_y, double h_z,
                                double thigh, double leg, t3DPoint* knee, t3DPoint* ankle,
                                t3DPoint* heel, t3DPoint* ball) {
  // The turns are zero for a level thigh (a1) and a stretched knee (a2). Hip 115 and back 25
  // degrees give a1 = 0; a knee of 120 gives a2 = 60, which points the leg downwards. All angles
  // are in radians.
  const double a1 = hip_angle - back_angle - kPi / 2.0;
  const double a2 = kPi - knee_angle;
  const double a3 = foot_angle - kSoleOffset - kPi / 2.0;
  // b is the angle at the ankle between the perpendicular to the sole and the line to the heel.
  const double b = std::acos(kAnkleToSole / kAnkleToHeel);
  // The part of the sole from below the ankle to the ball: 203 - 82.3 = 120.7.
  const double q = kBofDistance - kAnkleToHeel * std::sin(b);
  // Each point is a chain of segments in the thigh's frame, turned into the
  // side view; `foot` is the segment from the ankle.
  auto place = [&](bool with_leg, double foot_turn, double foot_length, t3DPoint* out) {
    // Built from the far end back to the H-point, because a turn at a joint must carry along
    // everything beyond it; another order would give other points.
    double x = 0.0, z = 0.0;
    if (foot_length > 0.0) turn(foot_turn, -foot_length, 0.0, &x, &z);
    if (with_leg) {
      x += -leg;
      // x and z go in by value, so turn may write its results over them.
      turn(a2, x, z, &x, &z);
    }
    x += -thigh;
    turn(a1, x, z, &x, &z);
    setPoint(out, h_x + x, h_y, h_z + z);
  };
  place(false, 0.0, 0.0, knee);
  place(true, 0.0, 0.0, ankle);
  // Heel and ball lie on opposite sides of the perpendicular from the ankle to the sole, hence + b
  // here and the minus sign below. The ankle-to-ball length comes to about 161.3.
  place(true, a3 + b, kAnkleToHeel, heel);
  place(true, a3 - std::atan2(q, kAnkleToSole), std::sqrt(q * q + kAnkleToSole * kAnkleToSole),
        ball);
  return 0;
}

int SAE_CalcH30FromAngles(double back_angle, double hip_angle, double knee_angle, double foot_angle,
                          double h_x, double h_y, double h_z, double* h30) {
  t3DPoint knee, ankle, heel, ball;
  // Uses the template's fixed thigh and leg lengths, so the result fits
  // SAE_CalcLocationsFromAngles only when it is called with the same lengths.
  SAE_CalcLocationsFromAngles(back_angle, hip_angle, knee_angle, foot_angle, 0.0, h_x, h_y, h_z,
                              kThigh, kLeg, &knee, &ankle, &heel, &ball);
  *h30 = h_z - heel.z;
  return 0;
}

int SAE_CalcKneeAngle(double x1, double, double z1, double x2, double, double z2, double vertex_x,
                      double, double vertex_z, double* angle) {
  double ax = x1 - vertex_x, az = z1 - vertex_z, bx = x2 - vertex_x, bz = z2 - vertex_z;
  // The y values are ignored. An arm of zero length makes this 0 / 0, which safeAcos refuses, so
  // the result is 1. The angle is in radians, unlike that of SAE_CalcFootAngle.
  double cosine =
      (ax * bx + az * bz) / (std::sqrt(ax * ax + az * az) * std::sqrt(bx * bx + bz * bz));
  return safeAcos(cosine, angle) ? 0 : 1;
}

int SAE_CalcFootAngle(double sgrp_x, double sgrp_y, double sgrp_z, double ahp_x, double ahp_y,
                      double ahp_z, double bof_x, double bof_y, double bof_z, double, double thigh,
                      double leg, double* foot_angle) {
  double length = std::sqrt((bof_x - ahp_x) * (bof_x - ahp_x) + (bof_y - ahp_y) * (bof_y - ahp_y) +
                            (bof_z - ahp_z) * (bof_z - ahp_z));
  if (length == 0.0) return 1;
  // Side view only. Points that differ just in y pass the length test but give 0 / 0 below, and
  // are refused there.
  double side = std::sqrt((bof_x - ahp_x) * (bof_x - ahp_x) + (bof_z - ahp_z) * (bof_z - ahp_z));
  double p = 0.0;
  // p is the pedal angle: a ball of the foot 101.5 ahead at a distance of 203 gives a cosine of
  // 0.5 and 60 degrees.
  if (!safeAcos(-(bof_x - ahp_x) / side, &p)) return 1;
  // The ankle above the heel.
  const double lift = p + std::asin(kAnkleToSole / kAnkleToHeel);
  // The line from heel to ankle rises about 52.4 degrees more steeply than the sole.
  const double nx = ahp_x - kAnkleToHeel * std::cos(lift);
  const double nz = ahp_z + kAnkleToHeel * std::sin(lift);
  const double w = std::sqrt((sgrp_x - nx) * (sgrp_x - nx) + (sgrp_z - nz) * (sgrp_z - nz));
  if (w == 0.0) return 1;
  double g = 0.0;
  // The angle at the H-point between thigh and the line to the ankle; it fails when thigh and leg
  // cannot span the distance w.
  if (!safeAcos((thigh * thigh + w * w - leg * leg) / (2.0 * thigh * w), &g)) return 1;
  g = kPi - g;
  double kx = 0.0, kz = 0.0;
  // Turns an upright thigh forward to its place. For an ankle level ahead the arc sine is 90
  // degrees, and the knee lands ahead of the H-point and above that line.
  turn(g - std::asin((sgrp_x - nx) / w), 0.0, thigh, &kx, &kz);
  kx += sgrp_x;
  kz += sgrp_z;
  double l = 0.0;
  double kn = std::sqrt((nx - kx) * (nx - kx) + (nz - kz) * (nz - kz));
  // l is the direction from knee to ankle, measured from the rearward axis. With l = 140.7 and p =
  // 60 degrees the foot angle is 140.7 - 60 + 6.3 = 87.
  if (!safeAcos((nx - kx) / kn, &l)) return 1;
  (void)sgrp_y;
  (void)bof_y;
  (void)ahp_y;
  *foot_angle = deg(l - p) + 6.3;
  return 0;
}

int SAE_GetEyeEllipseCenterPoint(double h30, double back_angle, double ahp_z, double bof_x,
                                 double centre_y, double wheel_distance, double sgrp_x,
                                 double sgrp_z, int side, int transmission, int kind,
                                 t3DPoint* centre) {
  // Side 0 gives the point midway between the eyes, which SAE_GetHeadroomCenterPoint relies on.
  centre->y = centre_y + signOf(side) * 32.5;
  const double t = back_angle;
  switch (kind) {
    case 0:
      // Kind 0 starts from the pedals and the wheel distance, the others from the seating
      // reference point and the back angle in degrees. With bof_x = 0, a wheel distance of 500,
      // H30 = 300 and transmission 0, x is 664 + 293.5 - 52.8 = 904.7.
      centre->x = bof_x + 664.0 + 0.587 * wheel_distance - 0.176 * h30 - 12.5 * transmission;
      centre->z = ahp_z + 638.0 + h30;
      break;
    case 1:
      // A back angle of 25 degrees puts the centre 141.74 behind and 601.84 above the seating
      // reference point.
      centre->x = sgrp_x - 175.26 + 12.68 * t;
      centre->z = sgrp_z + 691.09 - 3.57 * t;
      break;
    case 2:
      centre->x = sgrp_x - 201.05 + 13.65 * t;
      centre->z = sgrp_z + 699.66 - 3.82 * t;
      break;
    case 3:
    case 4:
      centre->x = sgrp_x - 184.44 + 12.23 * t;
      centre->z = sgrp_z + 707.52 - 4.17 * t;
      break;
    default:
      // An unknown kind leaves x and z as the caller had them; y has been set.
      break;
  }
  return 0;
}

int SAE_GetEyeEllipseOrientAxis(int selector, int side, double* x, double* y, double* z) {
  *x = 0.0;
  // A selector outside 0 to 4 sets x alone. side enters as a factor and not by its sign, so it is
  // meant to be -1, 0 or 1.
  if (selector == 0) {
    *y = -12.0;
    *z = 0.0;
  } else if (selector >= 1 && selector <= 4) {
    *y = -11.6;
    *z = -5.4 * side;
  }
  return 0;
}

int SAE_GetEyeEllipseAxisLength(int table, int row, int percentile, double* x, double* y,
                                double* z) {
  // [table][percentile 95, 99][row] = x, y, z
  static const double kAxes[2][2][3][3] = {
      {{{173.8, 60.3, 93.4}, {206.4, 60.3, 93.4}, {173.0, 105.0, 86.0}},
       {{242.1, 85.3, 132.1}, {287.1, 85.3, 132.1}, {241.0, 149.0, 122.0}}},
      {{{173.0, 105.0, 86.0}, {198.0, 105.0, 86.0}, {173.0, 105.0, 86.0}},
       {{241.0, 149.0, 122.0}, {267.0, 149.0, 122.0}, {241.0, 149.0, 122.0}}}};
  // The sign of the row does not matter here: -2 reads the same values as 2.
  row = std::abs(row);
  if (table < 1 || table > 2 || row < 1 || row > 3 || (percentile != 95 && percentile != 99))
    return 1;
  // Table 1, percentile 99 and row 2 give 287.1, 85.3 and 132.1. On a refused argument the outputs
  // stay unwritten.
  const double* v = kAxes[table - 1][percentile == 95 ? 0 : 1][row - 1];
  *x = v[0];
  *y = v[1];
  *z = v[2];
  return 0;
}

int SAE_GetEyePoint(double x, double y, double z, int side, t3DPoint* eye) {
  // Side 0 counts as the positive side here, whereas SAE_GetEyeEllipseCenterPoint applies no shift
  // for it.
  setPoint(eye, x - 98.0, side < 0 ? y - 32.5 : y + 32.5, z);
  return 0;
}

int SAE_GetPivotPoints(double x, double y, double z, int row, int side, t3DPoint* pivot1,
                       t3DPoint* pivot2, t3DPoint* pivot3, t3DPoint* pivot4) {
  t3DPoint* pivots[4] = {pivot1, pivot2, pivot3, pivot4};
  // Preset so that a row other than 1 or 2, of either sign, returns four copies of the given
  // point.
  for (t3DPoint* p : pivots) setPoint(p, x, y, z);
  static const double kX[2][4] = {{16.3, 39.2, 175.0, 175.0}, {0.0, 26.2, 191.0, 191.0}};
  static const double kY[4] = {-7.3, 20.6, -11.2, 11.2};
  static const double kZ[4] = {-20.5, -20.5, 22.5, 22.5};
  row = std::abs(row);
  if (row != 1 && row != 2) return 0;
  const double ys = side == -1 ? -1.0 : 1.0;
  // The row changes x alone, and side -1 mirrors y: the second pivot moves from y + 20.6 to y -
  // 20.6.
  for (int i = 0; i < 4; ++i) setPoint(pivots[i], x + kX[row - 1][i], y + ys * kY[i], z + kZ[i]);
  return 0;
}

int SAE_GetHeadroomCenterPoint(double h30, double back_angle, double ahp_z, double bof_x,
                               double wheel_distance, double sgrp_x, double centre_y, double sgrp_z,
                               int row, int transmission, int kind, t3DPoint* centre) {
  centre->y = centre_y;
  const double t = back_angle;
  switch (kind) {
    case 0: {
      // Kind 0 builds on the eye ellipse: side 0 keeps y at centre_y, and the row's offset is
      // added to x and z. Other rows keep the plain ellipse centre.
      SAE_GetEyeEllipseCenterPoint(h30, back_angle, ahp_z, bof_x, centre_y, wheel_distance, sgrp_x,
                                   sgrp_z, 0, transmission, 0, centre);
      static const double kOffsets[3][2] = {{89.5, 45.9}, {90.6, 52.6}, {85.4, 42.0}};
      int r = std::abs(row);
      if (r >= 1 && r <= 3) {
        centre->x += kOffsets[r - 1][0];
        centre->z += kOffsets[r - 1][1];
      }
      break;
    }
    case 1:
      // For kinds 1 to 4 the slopes equal those of the eye ellipse, and the centre lies 92.5
      // behind and 36.5 above it, as in -82.76 + 175.26 and 727.59 - 691.09. A change to one set
      // of constants has to be made in the other.
      centre->x = sgrp_x - 82.76 + 12.68 * t;
      centre->z = sgrp_z + 727.59 - 3.57 * t;
      break;
    case 2:
      centre->x = sgrp_x - 108.55 + 13.65 * t;
      centre->z = sgrp_z + 736.16 - 3.82 * t;
      break;
    case 3:
    case 4:
      centre->x = sgrp_x - 91.94 + 12.23 * t;
      centre->z = sgrp_z + 744.02 - 4.17 * t;
      break;
    default:
      break;
  }
  return 0;
}

int SAE_GetHeadroomOrientAxis(int selector_a, int selector_b, double* x, double* y, double* z) {
  *x = 0.0;
  *z = 0.0;
  // Selector_a = 3 overrides selector_b. If neither matches, *y keeps the caller's value.
  if (selector_a == 3)
    *y = 0.0;
  else if (selector_b == 0 || selector_b == 1)
    *y = -12.0;
  else if (selector_b == 2 || selector_b == 3)
    *y = -11.6;
  return 0;
}

int SAE_GetHeadroomAxisLength(int row, int percentile, double* angle, double* x, double* y,
                              double* z) {
  row = std::abs(row);
  // Refused arguments also return 0, unlike in SAE_GetEyeEllipseAxisLength, and leave the outputs
  // untouched.
  if (row < 1 || row > 3 || (percentile != 95 && percentile != 99)) return 0;
  const bool p95 = percentile == 95;
  double a, lx, ly, lz;
  if (row == 3) {
    lx = p95 ? 173.31 : 198.0;
    ly = p95 ? 143.41 : 165.2;
    lz = p95 ? 147.07 : 169.66;
    a = 0.0;
  } else {
    // These are half lengths, doubled at the end: row 1 at percentile 95 returns 397.52 for x.
    // Rows 1 and 2 differ in this value alone.
    lx = p95 ? (row == 1 ? 198.76 : 211.25) : (row == 1 ? 232.4 : 246.04);
    ly = p95 ? 143.75 : 166.79;
    lz = p95 ? 133.5 : 151.0;
    a = 23.0;
  }
  *angle = a;
  *x = 2.0 * lx;
  *y = 2.0 * ly;
  *z = 2.0 * lz;
  return 0;
}

int SAE_CheckSAECompliance(double sgrp_x, double sgrp_y, double sgrp_z, double ahp_x, double ahp_y,
                           double ahp_z, double bof_x, double bof_y, double bof_z, double h30,
                           double back_angle, double tolerance, int kind, int* error_bits) {
  // Each failed check adds its own bit and the checks go on, so a back angle of 45 with unequal y
  // values alone gives 1 + 32 = 33.
  int bits = 0;
  if (back_angle < 5.0 || back_angle > 40.0) bits |= 1;
  if (h30 < 126.999 || h30 > 530.001) bits |= 2;
  double dist = std::sqrt((bof_x - ahp_x) * (bof_x - ahp_x) + (bof_y - ahp_y) * (bof_y - ahp_y) +
                          (bof_z - ahp_z) * (bof_z - ahp_z));
  // The tolerance is a fraction: 0.01 allows 2.03 here and 3.6 degrees for the foot angle below.
  if (std::fabs(dist - kBofDistance) > kBofDistance * tolerance) bits |= 4;
  double foot = 0.0;
  // A leg that cannot be solved sets the same bit as a wrong foot angle; foot is not read in that
  // case.
  if (SAE_CalcFootAngle(sgrp_x, sgrp_y, sgrp_z, ahp_x, ahp_y, ahp_z, bof_x, bof_y, bof_z,
                        back_angle, kThigh, kLeg, &foot) != 0 ||
      std::fabs(foot - 87.0) > 360.0 * tolerance)
    bits |= 8;
  const double x = std::fabs(x95(h30, kind));
  const int cls = vehicleClass(h30);
  // Classes 0 and 3 have no reference point here, so this large value stays and sets bit 16 at
  // ordinary tolerances. Class 2 measures to the heel and class 1 to the ball, matching
  // SAE_GetAHPandBOFwithSAEJ1517.
  double offset = 1000000.0;
  if (cls == 2)
    offset = std::fabs(sgrp_x - ahp_x);
  else if (cls == 1)
    offset = std::fabs(sgrp_x - bof_x);
  if (std::fabs(offset - x) > tolerance * x) bits |= 16;
  // Compared exactly, without the tolerance: the points must share one y value to the last digit.
  if (!(sgrp_y == ahp_y && ahp_y == bof_y)) bits |= 32;
  *error_bits = bits;
  return 0;
}

// The distance along the sole from the heel to below the ankle, about 82.3, the same length that
// SAE_CalcLocationsFromAngles takes off the heel-to-ball distance.
int SAE_CalcAnkleHeelXDist(double* distance) {
  *distance = std::sqrt(kAnkleToHeel * kAnkleToHeel - kAnkleToSole * kAnkleToSole);
  return 0;
}

}  // extern "C"
