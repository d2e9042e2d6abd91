// Visual fields of the active manikin as geometry: the acute field (a
// circle or cone about the line of sight whose flare angle may follow two
// visual acuities), the optimal and the maximum binocular fields (outlines
// and cones from the sight geometry's regions), optionally aimed at a
// fixation surface, and the kernel's three vision circles as circles (the
// macro command "ComputeSight") or cones.  Window W_KV_VisualField with its
// nine angle limits.  Callbacks return 0 or the number of the message they
// showed (1 for a field that is not set or a computation that failed,
// without a message).  GUI thread only.
//
// The visual field "W_KV_VisualField": nine angle limits, two acuities (flare
// angle from `calcFlareAngle`), the acute circle or cone, the optimal and
// maximum outlines and cones (`DOVA_…`; the frame's up vector is the vertical
// made orthogonal to the neutral line of sight), an optional fixation surface
// (question 410 beyond 10 mm); the kernel's vision circles as circles (macro
// command "ComputeSight") or cones; one undo entry per creation.
#ifndef KORVEL_APP_ANALYSIS_VISFIELD_H
#define KORVEL_APP_ANALYSIS_VISFIELD_H

#include "base/baseutils.h"
#include "platform/dialog/dm.h"

extern "C" {

int KV_VisualFieldInit();
int KV_VisualFieldResetToDefault();
int KV_VisualFieldETChanged(DM_ID field, const char* text);
int KV_VisualFieldSBChanged(DM_ID scrollBar, int value);
int KV_VisualFieldUpdateFlareAngle();
int KV_VisualFieldSetVisualAcuity(double acuity);
int KV_VisualFieldCreate(int acute, int optimal, int maximum, int cones, int outlines);
// The kernel's three vision circles as circles in a group "VISION" + two
// digits (0 and nothing made for a manikin without a line of sight).
int KV_ComputeVisualField();
// The same three as cone surfaces "CONE" + counter in a group "VIS_CONE".
int KV_CreateVisualFieldGeometry();

// The row's current value (360: not set), for rows 0 to 8.
double KV_VisualFieldRowValue(int row);
// The rational cone surface from the apex about the axis through the
// circle (centre, radius), starting 5 length units from the apex: order
// 2 × 3, 2 × 7 control points (the circle row first).  0, or 1 for a zero
// axis or an apex on the circle's centre.
int KV_VisualFieldConeSurface(const t3DPoint* apex, const t3DVector* axis, const t3DPoint* centre,
                              double radius, kvs_geometry_object* surface);

}  // extern "C"

#endif  // KORVEL_APP_ANALYSIS_VISFIELD_H
