/* Vehicle-package tools of the SAE recommended practices for the driver's
 * workstation: the seating reference point (SgRP), accelerator heel point
 * (AHP) and ball of foot (BOF) from each other along the H-point curves of
 * SAE J1517, the pedal plane angle, the vehicle class, the eyellipse of SAE
 * J941 with its eye and pivot points, the head position zone of SAE J1052,
 * the accommodation tool reference point of SAE J1516, the leg geometry of
 * the two-dimensional H-point template and a compliance check of a design.
 *
 * Coordinates in millimetres in the vehicle system of the practices: x grows
 * rearward, y is lateral, z grows upward; the side-view computations use x
 * and z and carry y through.  The template-leg functions (CalcAngles...,
 * CalcLocations..., CalcH30FromAngles, CalcKneeAngle) take and give
 * radians, every other function degrees.  H30 is the seat height, the
 * vertical distance from the AHP up to the SgRP.
 *
 * Vehicle class from H30: 1 class A (126.999 <= H30 < 405), 2 class B
 * (405 <= H30 <= 530.001), 0 below class A, 3 above class B; formulas chosen
 * by class treat 0 as A and 3 as B.  The class B kind (1 to 4, 3 and 4 share
 * one set) is the driver population's male-to-female ratio entry.
 *
 * Plain functions without state; no pointer is checked.  They return 0
 * unless said otherwise and leave outputs of a selector outside its table
 * as they were. */
#ifndef KORVEL_MISC_TOOLS_SAE_TOOLS_H
#define KORVEL_MISC_TOOLS_SAE_TOOLS_H

#include "base/geomtypes.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Results of the inverse leg geometry. */
#define SAE_ERR_SAME_POINTS 377 /* H-point and heel coincide in x and z */
#define SAE_ERR_BAD_LENGTH 378  /* a length is 0 or less */
#define SAE_ERR_ANGLE_RANGE 379 /* back or foot angle outside its range */
#define SAE_ERR_NO_SOLUTION 380 /* no geometry, or knee or hip outside its range */

/* Vehicle class and limits. */
int SAE_GetVehicleClass(double h30, int* vehicle_class); /* NaN leaves the output */
int SAE_CheckH30Limits(double h30, int* inside);         /* 126.999..530.001 */
int SAE_CheckL40Limits(double back_angle, int* inside);  /* 5..40 degrees */
/* The H30 range over which the curves of the class are drawn. */
int SAE_GetCurveH30MinMax(double h30, double* min, double* max);
/* Point 2's z minus point 1's z. */
int SAE_GetH30(double x1, double y1, double z1, double x2, double y2, double z2, double* h30);
/* 1 when the points lie 202 to 204 mm apart. */
int SAE_CheckAHP_BOF(double ahp_x, double ahp_y, double ahp_z, double bof_x, double bof_y,
                     double bof_z, int* valid);

/* Foot points 203 mm apart along the pedal plane (angle in degrees). */
int SAE_GetBOF(double ahp_x, double ahp_y, double ahp_z, double pedal_angle, t3DPoint* bof);
int SAE_GetAHP(double bof_x, double bof_y, double bof_z, double pedal_angle, t3DPoint* ahp);
/* Pedal plane angle in degrees; for class B the result of the leg geometry
 * (a failure leaves the output). */
int SAE_GetPedalAngle(double h30, double back_angle, int kind, double* angle);

/* SAE J1517 points. */
int SAE_GetAHPandBOFwithSAEJ1517(double sgrp_x, double sgrp_y, double sgrp_z, double h30,
                                 double back_angle, int kind, t3DPoint* ahp, t3DPoint* bof,
                                 int* found);
int SAE_GetSgRPandBoFwithSAEJ1517(double ahp_x, double ahp_y, double ahp_z, double h30,
                                  double back_angle, int kind, t3DPoint* sgrp, t3DPoint* bof);
int SAE_GetSgRPandAHPwithSAEJ1517(double bof_x, double bof_y, double bof_z, double h30,
                                  double back_angle, int kind, t3DPoint* sgrp, t3DPoint* ahp);
/* (BOF x, AHP y, AHP z) for class A, the AHP for class B. */
int SAE_GetTemplateReferencePoint(double h30, double ahp_x, double ahp_y, double ahp_z,
                                  double bof_x, double bof_y, double bof_z, t3DPoint* ref);
/* The point of percentile curve 0 (97.5) to 6 (2.5) at this H30; a curve or
 * kind outside the tables adds x = 0; a NaN H30 gives the reference. */
int SAE_GetHPointCurvePoint(double h30, double ref_x, double ref_y, double ref_z, int curve,
                            int kind, t3DPoint* point);
/* The 50th percentile curve's point (SAE J1516). */
int SAE_GetAccomodationToolRefPoint(double h30, double ref_x, double ref_y, double ref_z, int kind,
                                    t3DPoint* point);
/* The SgRP for class A; for class B the accommodation tool reference point
 * from the AHP of this SgRP. */
int SAE_GetCorrectedRefPointForEllipsoides(double sgrp_x, double sgrp_y, double sgrp_z, double h30,
                                           double back_angle, int kind, t3DPoint* ref);

/* Inverse leg geometry (radians): hip and knee angles of the template from
 * the H-point and heel.  0 or SAE_ERR_...; with 380 for a knee or hip
 * outside its range the angle found is still written. */
int SAE_CalcAnglesFromLocations(double h_x, double h_y, double h_z, double heel_x, double heel_y,
                                double heel_z, double back_angle, double foot_angle, double thigh,
                                double leg, double ankle_to_heel, double ankle_offset,
                                double* hip_angle, double* knee_angle);
/* Forward leg geometry (radians); `unused` is not read. */
int SAE_CalcLocationsFromAngles(double back_angle, double hip_angle, double knee_angle,
                                double foot_angle, double unused, double h_x, double h_y,
                                double h_z, double thigh, double leg, t3DPoint* knee,
                                t3DPoint* ankle, t3DPoint* heel, t3DPoint* ball);
/* H-point z minus heel z with thigh 456 and leg 459.1. */
int SAE_CalcH30FromAngles(double back_angle, double hip_angle, double knee_angle, double foot_angle,
                          double h_x, double h_y, double h_z, double* h30);
/* Angle at the vertex between the directions to point 1 and 2 (radians);
 * 1 when it cannot be taken. */
int SAE_CalcKneeAngle(double x1, double y1, double z1, double x2, double y2, double z2,
                      double vertex_x, double vertex_y, double vertex_z, double* angle);
/* The template's foot angle in degrees (the back angle is not used); 1 when
 * AHP and BOF coincide, the ankle falls on the SgRP or no angle exists. */
int SAE_CalcFootAngle(double sgrp_x, double sgrp_y, double sgrp_z, double ahp_x, double ahp_y,
                      double ahp_z, double bof_x, double bof_y, double bof_z, double back_angle,
                      double thigh, double leg, double* foot_angle);

/* Eyellipse (SAE J941).  Side: its sign picks the eye (32.5 mm beside the
 * occupant centre); transmission 0 or 1; kind 0 class A, 1 to 4 the class B
 * sets, any other only sets y. */
int SAE_GetEyeEllipseCenterPoint(double h30, double back_angle, double ahp_z, double bof_x,
                                 double centre_y, double wheel_distance, double sgrp_x,
                                 double sgrp_z, int side, int transmission, int kind,
                                 t3DPoint* centre);
int SAE_GetEyeEllipseOrientAxis(int selector, int side, double* x, double* y, double* z);
/* Table 1 or 2, row 1 to 3 (sign ignored), percentile 95 or 99; 1 otherwise. */
int SAE_GetEyeEllipseAxisLength(int table, int row, int percentile, double* x, double* y,
                                double* z);
int SAE_GetEyePoint(double x, double y, double z, int side, t3DPoint* eye);
int SAE_GetPivotPoints(double x, double y, double z, int row, int side, t3DPoint* pivot1,
                       t3DPoint* pivot2, t3DPoint* pivot3, t3DPoint* pivot4);

/* Head position zone (SAE J1052); note the order of the fifth to seventh
 * inputs differs from the eyellipse centre's. */
int SAE_GetHeadroomCenterPoint(double h30, double back_angle, double ahp_z, double bof_x,
                               double wheel_distance, double sgrp_x, double centre_y, double sgrp_z,
                               int row, int transmission, int kind, t3DPoint* centre);
int SAE_GetHeadroomOrientAxis(int selector_a, int selector_b, double* x, double* y, double* z);
/* The zone's lengths (the table's values doubled) and its angle. */
int SAE_GetHeadroomAxisLength(int row, int percentile, double* angle, double* x, double* y,
                              double* z);

/* Error bits of the design (0 when it complies); tolerance as a fraction:
 * 1 back angle, 2 H30, 4 AHP-BOF distance, 8 foot angle, 16 horizontal SgRP
 * offset, 32 the points do not share one y. */
int SAE_CheckSAECompliance(double sgrp_x, double sgrp_y, double sgrp_z, double ahp_x, double ahp_y,
                           double ahp_z, double bof_x, double bof_y, double bof_z, double h30,
                           double back_angle, double tolerance, int kind, int* error_bits);

/* The horizontal ankle-to-heel distance of the template with the sole
 * horizontal: the heel lies 135 mm from the ankle on the sole line that runs
 * 107 mm below it, so sqrt(135^2 - 107^2) = 82.316 mm. */
int SAE_CalcAnkleHeelXDist(double* distance);

#ifdef __cplusplus
}
#endif

#endif
