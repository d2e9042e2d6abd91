/* The line of sight of a manikin: the eye in use, its angles (degrees),
 * the length of the line of vision (mm), the positions of the eyes and of
 * the fixation point, and three vision circles around the fixation point.
 * The three cone angles of the circles are kept for all manikins; they
 * outlive KVS_End. */
#ifndef KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_SIGHT_H
#define KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_SIGHT_H

#include "base/baseutils.h"
#include "ngkernel/flat_interface/kvs_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The limits of the eye's angles: x, y, z in this order. */
typedef struct tSightAngleLimits {
  long defined[3];     /* 1 when the eye has that degree of freedom */
  long limited[3];     /* 1 when its upper limit lies above its lower one */
  double limits[3][2]; /* lower then upper limit, degrees */
} tSightAngleLimits;

typedef struct tEyeCoordInfo {
  t3DPoint eye;        /* the eye in use */
  t3DPoint fixation;   /* the end of the line of vision */
  t3DVector direction; /* the viewing direction */
} tEyeCoordInfo;

typedef struct tAllEyesCoordInfo {
  t3DPoint leftEye;
  t3DPoint rightEye;
  t3DPoint fixation;
  t3DVector direction;
} tAllEyesCoordInfo;

typedef struct tVisCircles {
  t3DPoint centre;  /* the fixation point */
  t3DVector normal; /* unit vector from the eye to the fixation point */
  double radius[3]; /* of the first, second and third circle, mm */
  double distance;  /* from the eye to the fixation point, mm */
} tVisCircles;

/* The eye in use (EYE_), its angles and the line-of-vision length; angles
 * and length 0 from the start. */
long KVS_GetSightInfo(long manikinId, long* eye, t3DAngle* angles, double* length);
/* 0 when the manikin has a line of sight, else KVSERR_LINE_OF_SIGHT_NOT_FOUND. */
long KVS_GetSightState(long manikinId, long* state);
/* The eye's angle limits (the record zeroed from the start) and the limits
 * of the length. */
long KVS_GetSightAngleLimits(long manikinId, tSightAngleLimits* limits, double* lowerLength,
                             double* upperLength);
/* Sets (AM_ABSOLUTE) or changes (AM_INCREMENTAL) the eye's angles, kept
 * within their limits, and the length.  A length less than 0.001 beyond a
 * limit is set to the limit; one farther beyond is left as it was, which
 * is no failure. */
long KVS_MoveLineOfSight(long manikinId, double length, long lengthMode, const t3DAngle* angles,
                         long angleMode);
long KVS_GetCurEyeCoordInfo(long manikinId, tEyeCoordInfo* info);
long KVS_GetAllEyesCoordInfo(long manikinId, tAllEyesCoordInfo* info);
/* The circles of the three cone angles about the line of vision, at the
 * fixation point. */
long KVS_GetCurVisCircles(long manikinId, long* eye, tVisCircles* circles);
/* The cone angles (degrees), shared by all manikins: 2.5, 15 and 50 at the
 * start.  Each new one lies in [0.01, 89.99] (else 2203) and each exceeds
 * the one before by more than 0.001 (else 2204); a refused set keeps the
 * angles before. */
long KVS_GetVisCircleAngles(double* first, double* second, double* third);
long KVS_SetVisCircleAngles(double first, double second, double third);
long KVS_ResetVisCircleAngles(void);
/* Sets the length, kept within its limits; a length <= 0 gives
 * KVSERR_BODYDIM_OUT_OF_RANGE. */
long KVS_SetLineOfVisionLength(long manikinId, double length);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_SIGHT_H */
