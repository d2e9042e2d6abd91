/* Coordinate systems of a manikin's elements and joints, and the placement
 * of the whole manikin through its hip centre.  Positions are world
 * coordinates in millimetres.  A homogeneous transformation is 16 doubles,
 * row by row (row r, column c at 4r + c): the columns 0 to 2 hold the
 * frame's axes, column 3 its origin, and it maps frame coordinates to world
 * coordinates.  The start-element angles are radians, unlike the other
 * angles of the interface. */
#ifndef KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_COORDSYS_H
#define KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_COORDSYS_H

#include "base/baseutils.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The element's origin and axes; KVSERR_INVALID_MAN_PART for an
 * identifier that is no element of the manikin. */
long KVS_GetElementCoordSys(long manikinId, long elementId, t3DPoint* origin, t3DVector* xAxis,
                            t3DVector* yAxis, t3DVector* zAxis);
/* The fixed axes of the start coordinate system, the same for every
 * manikin: x (0, 0, 1), y (-1, 0, 0), z (0, -1, 0). */
long KVS_GetStartCoordSys(long manikinId, t3DVector* xAxis, t3DVector* yAxis, t3DVector* zAxis);
/* Position and angles (radians) of the hip centre "GHZ"; both zero from
 * the start. */
long KVS_GetStartElementCoordSys(long manikinId, t3DPoint* origin, t3DAngle* angles);
/* Sets the hip-centre angles (radians, kept within the limits) and moves
 * the manikin so that the hip centre lies at the origin. */
long KVS_SetStartElementCoordSys(long manikinId, const t3DPoint* origin, const t3DAngle* angles);
/* The joint's rotation frame; the identity from the start. */
long KVS_GetHomogeneJointTrafo(long manikinId, long jointId, double matrix[16]);
/* The rotation (in the matrix, its column 3 zero) and the translation from
 * the frame of the point's element to the frame of the element that
 * carries the joint.  The matrix is the identity from the start; the
 * translation is written only on success. */
long KVS_GetChainTransformation(long manikinId, long jointId, long bodyPointId, double matrix[16],
                                t3DVector* translation);
/* The pelvis frame.  Note the order: the third argument receives the z
 * axis, the fourth the y axis. */
long KVS_GetRotationAxes(long manikinId, t3DPoint* origin, t3DVector* xAxis, t3DVector* zAxis,
                         t3DVector* yAxis);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_COORDSYS_H */
