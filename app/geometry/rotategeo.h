// Rotating environment geometry about an axis: by function (macros, other
// modules) and in the window W_KV_RotateGeometry (pick objects, choose a
// global axis or the user-defined one of W_KV_RotateDefineAxis, enter an
// angle in degrees, see the preview box, apply).  One routine performs
// every rotation: it skips objects protected against rotation (one warning
// 41), records one geometry undo step titled TX_KV_RotateGeometry per apply
// and the macro commands, and marks the geometry modified.  Calls by
// function record neither undo nor macro lines.  The window refuses to
// pick geometry connected to a manikin (168).  GUI thread only.
//
// `KV_RotateObject`, `KV_RotateAxisObject` and the centre variants, the window
// "W_KV_RotateGeometry" (Geometry, "Rotate geometry..."; macro command
// `RotateGeometry`) with its preview box; the first change on another axis
// shows in the preview at once, and a value entered there survives the apply
// of the pending rotation.
#ifndef KORVEL_APP_GEOMETRY_ROTATEGEO_H
#define KORVEL_APP_GEOMETRY_ROTATEGEO_H

#include "graphic/kdsinput.h"

extern "C" {

// Rotates the object (a group: every member) by the angle (degrees) about
// the axis line through the point.  0, 1 or the graphic administration's
// code.
int KV_RotateAxisObject(unsigned long globalIndex, double angle, double px, double py, double pz,
                        double dx, double dy, double dz);
// About the global axis "X", "Y" or "Z" (exactly one upper-case letter)
// through the origin; any other string gives 1.
int KV_RotateObject(const char* axis, unsigned long globalIndex, double angle);
// The same about the parallel axis through the centre (translated there
// and back; a zero centre skips the translations, a zero angle the
// rotation).  With a non-zero centre connected geometry is refused (168).
int KV_RotateObjectRotCenter(const char* axis, unsigned long globalIndex, double angle, double cx,
                             double cy, double cz);
int KV_RotateAxisObjectRotCenter(unsigned long globalIndex, double angle, double px, double py,
                                 double pz, double dx, double dy, double dz, double cx, double cy,
                                 double cz);
int KV_RotateAxisObjecRotCenter(unsigned long globalIndex, double angle, double px, double py,
                                double pz, double dx, double dy, double dz, double cx, double cy,
                                double cz);
int KV_RotateSwitchBypassFlag(int on);

// Dialog callbacks.
int KV_RotateGeoSelectInit(void);
int KV_RotateGeoETChanged(int box);
int KV_RotateGeoApply(void);
int KV_RotateGeoShowAxis(void);
int KV_RotateGeoAxisInit(void);
int KV_RotateGeoSelectCancel(void);
// The pick handler (the selection framework's work function; for tests).
int KV_RotateGeoPicked(KDS_InputList* selection);
// The window's selection and its preview transform (4 x 4, row-major).
KDS_InputList* KV_RotateGeoSelection(void);
void KV_RotateGeoPreview(double* transform);

}  // extern "C"

#endif  // KORVEL_APP_GEOMETRY_ROTATEGEO_H
