// Geometry and manikin access of the motion simulation: geometry objects
// and manikin elements found by name, positions, reference points,
// distances and angles between named objects, degrees at the kernel's
// start element (which holds radians), body measures, skin surfaces and the
// placement of the manikin and of a whole key-frame motion.
//
// Results: 0 success; 1 empty skin surface name; 2 the store's lookup or
// data read, or the skin surface computation failed; 4 empty object name;
// 5 name unknown to the store; 6 unsupported kind or a name that is neither
// a geometry object nor (with an active manikin) a body point or skin
// surface; 7 a manikin element of a distance not computable; 8 the distance
// computation failed; 1801 manikin handle not positive.  Kernel and store
// codes are passed on where a function says so.  Angles are degrees.
// Nothing here throws.
#ifndef KORVEL_DBBMOTSIM_MISCKGSFUNCTIONALITY_H
#define KORVEL_DBBMOTSIM_MISCKGSFUNCTIONALITY_H

#include <string>

#include "base/baseutils.h"
#include "base/geomtypes.h"

// Store indices and kind of a name: 4 empty name, 2 lookup error, 5 unknown.
int AC_GetGeoObjectIdsByName(const std::string& name, long& globalIndex, long& localIndex,
                             long& kind);
// The object's data as well (the caller releases it with DestroyGeoObjCont);
// 2 when the data cannot be read.
int AC_GetGeoObjectByName(const std::string& name, kvs_geometry_object& data, long& globalIndex,
                          long& localIndex, long& kind);
// The object's position: the point of a point, line, plane or segment, a
// polyline's first vertex, a curve's or surface's point at the start of its
// range.  False for an empty or unknown name or unreadable data (outputs
// preset to indices -1, position 0, valid false); valid tells whether the
// kind has a position.
bool AC_GetGeoObjectPosition(const std::string& name, long& globalIndex, long& localIndex,
                             long& kind, t3DPoint& position, bool& valid);
// Point in and out: a point object's point, the projection onto a line or
// plane, a B-spline curve's or surface's point at the middle of its range;
// other kinds (and a failed evaluation) leave the point as it was.
int AC_GetGeoObjectReferencePoint(const std::string& name, t3DPoint& point);
// Registers the store object (kind, local index) under objectName as a
// target object of the kernel: a plane in the kernel's form, a face after
// its surface and boundary curves.  The kernel's result; -1 for a curve on a
// surface; a store read error as it is.
int AC_DefineTargetRestrictionObject(long manikin, long kind, long localIndex,
                                     const std::string& objectName, long& kernelObjectId);

// The shortest distance between two named objects, each a store object or,
// with an active manikin, a body point or skin surface (the store first).
// dx, dy, dz: second closest point minus first.  The temporary objects of
// the call are removed again on every return.
int AC_ComputeObjectDistance(const std::string& first, const std::string& second, double& distance,
                             double& dx, double& dy, double& dz, t3DPoint& closestOnFirst,
                             t3DPoint& closestOnSecond);
// The angle (0 to 90) between two lines, segments or planes (planes by their
// normals); 5 unknown name, 6 another kind; the angle is 0 on failure.
int AC_ComputeObjectAngle(const std::string& first, const std::string& second, double& angle);
// Rotates v about the global x, then y, then z axis (v := Rz Ry Rx v).
void AC_RotateVectorXYZ(t3DVector& v, const t3DVector& anglesDegrees);

int AC_GetStartElementCoordSys(long manikin, t3DPoint& position, t3DVector& anglesDegrees);
int AC_SetStartElementCoordSys(long manikin, const t3DPoint& position,
                               const t3DVector& anglesDegrees);
// The joint's angles in degrees; zeros for an unknown name or a failure.
t3DVector AC_GetJointAngles(long manikin, const std::string& jointName);
// "BODY_HEIGHT" and "SITTING_HEIGHT" from the manikin state, any other name
// from the computed body measures (-1 when not among them, an unknown name
// included).  value is 0 on
// failure.
int AC_GetBodyMeasure(long manikin, const std::string& measureName, double& value);
// The skin surface (generic or individual name) as a B-spline surface.
int AC_CalcSkinSurface(long manikin, const std::string& surfaceName, kvs_geometry_object& surface);
// Turns the manikin about its hip centre "GHZ" by the angles (global x, then
// y, then z), then shifts it by the translation.
int AC_RotateAndTranslateManikin(long manikin, const t3DVector& translation,
                                 const t3DVector& anglesDegrees);
// AC_RotateAndTranslateManikin on every key frame of the manikin's
// in-betweening, each stored back in place.
int AC_PlaceKeyFrameMotion(long manikin, const t3DVector& translation,
                           const t3DVector& anglesDegrees);

#endif  // KORVEL_DBBMOTSIM_MISCKGSFUNCTIONALITY_H
