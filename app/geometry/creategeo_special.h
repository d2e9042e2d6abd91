// The constructions of the create-geometry tool whose results the geometry
// library or the kernel computes: the offset surface of a face or B-spline
// surface (previewed, then confirmed or discarded), the vertices of triangle
// meshes as named points, and the triangle mesh of the active manikin's
// displayed body parts.  Results are message numbers.
// GUI thread only.
//
// Offset surfaces (previewed, confirmed as `TX_KV_CreateOffsetSurface`), the
// vertex points of meshes, the manikin's mesh in groups "KORVEL_TRM_<n>".
#ifndef KORVEL_APP_GEOMETRY_CREATEGEO_SPECIAL_H
#define KORVEL_APP_GEOMETRY_CREATEGEO_SPECIAL_H

#include "platform/dialog/dm.h"

extern "C" {

enum { KV_SPECIAL_PREVIEW = 0, KV_SPECIAL_CREATE = 1, KV_SPECIAL_DISCARD = 2 };

// Offset surface of the window W_KV_CreateSurfaceOffset: evaluation (43
// distance no number, 132 unknown, 251 wrong type), then the action.
int KV_CreateOffsetSurfaceEvaluate(void);
int KV_CreateOffsetSurface(int action);
// The vertex points of the meshes of the named mesh or group: evaluation
// (132, 251), then the action (create: 23 without a preview).
int KV_CreateMeshPointsEvaluate(void);
int KV_CreateMeshPoints(int action);
// The triangle mesh of the active manikin's rendered body parts in a new
// group "KORVEL_TRM_<n>", one undo step.  0, 10 no active manikin, 23 or the
// mesh creation's message.
int KV_CreateTMFromManikin(void);

}  // extern "C"

#endif  // KORVEL_APP_GEOMETRY_CREATEGEO_SPECIAL_H
