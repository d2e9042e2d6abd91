// Coordinate entry fields: points, lines and planes typed into groups of
// edit texts named by coordinate, written from numbers and read back with
// tolerant parsing; and the world point on the view plane under a position
// of a workspace.
//
// A point group holds "ET_x", "ET_y", "ET_z"; a line group the point groups
// "GB_Point" and "GB_Direction"; a plane group "ET_a", "ET_b", "ET_c",
// "ET_d".  Numbers are written with "." as decimal point.  GUI thread only.
//
// Coordinate entry fields: points, lines and planes written into and read from
// groups of edit texts (tolerant reading: "1,2,3" in "ET_x", empty fields 0,
// nothing but finite numbers stored), and the world point on the view plane
// under a workspace position (`KV_GetWorldCoordinatesOnViewPlane`, parallel
// and central views).
#ifndef KORVEL_APP_TOOLKIT_COORDENTRY_H
#define KORVEL_APP_TOOLKIT_COORDENTRY_H

#include "base/baseutils.h"
#include "platform/dialog/dm.h"

struct tAppCntxt;
struct tWspContext;

extern "C" {

int KV_InsertPointIntoETsP(DM_ID group, const t3DPoint* point, int decimals);
// One decimal.
int KV_InsertPointIntoETs(DM_ID group, const t3DPoint* point);
// line[0..2] the point (1 decimal), line[3..5] the direction (2 decimals).
int KV_InsertLineIntoETs(DM_ID group, const double* line);
// The plane's coefficients (a, b, c with 2 decimals, d with 1); with
// `pointVector` set the record holds the point-and-vectors form, which is
// converted first.
int KV_InsertPlaneIntoETs(DM_ID group, const kvs_geometry_object* plane, int pointVector);
int KV_ClearPointETs(DM_ID group);
// Three numbers in "ET_x" ("1 2 3", "1,2,3" or "1, 2, 3") are the point;
// otherwise each field is one number, an empty field 0.  A field that is no
// number is emptied.  43 when a field is no number or none is given, else 0;
// 3 for a null point.  Nothing that is not a finite number is stored.
int KV_GetPointFromETs(DM_ID group, t3DPoint* point);
// "GB_Point" into line[0..2], "GB_Direction" into line[3..5]; the first
// non-zero result.
int KV_GetLineFromETs(DM_ID group, double* line);

// The world point under the window position (x, y) of the workspace, moved
// onto the view plane (along the view direction for a parallel view, along
// the line of sight for a central one).  0; 3 for a null context or output;
// 1 when the display fails.
int KV_GetWorldCoordinatesOnViewPlane(tWspContext* workspace, int x, int y, float* point);
// The same for the position of the last input event of the workspace the
// application context names.  0; 3 for a null pointer or no workspace; 1.
int KV_GetWorldCoordinates(const tAppCntxt* context, double* x, double* y, double* z);

}  // extern "C"

#endif  // KORVEL_APP_TOOLKIT_COORDENTRY_H
