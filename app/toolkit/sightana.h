// The sight analysis window "W_KV_SightAnalysis": two small workspaces that
// show what the active manikin sees through its left and its right eye
// (workspace kinds 1 and 2, drawing areas "GB_CAs.CA_LeftEye" and
// "GB_CAs.CA_RightEye"), each looking from the eye at the fixation point
// and framing the manikin's second vision circle in the picture's shorter
// side; the longer side shows more, so that the eye's angles stay square (a
// unit of the view plane spans as many pixels across as up).  The eye views
// draw the environment's faces filled whatever the geometry's shading
// elsewhere, so that an opaque face hides what lies behind it.  The views
// follow the manikin at every update of the workspaces; the user's zoom is
// kept until the framing is reset.
//
// Messages: 3 no workspace, 10 no active manikin, 40 the eye view cannot
// be computed (an eye at the fixation point among them).  GUI thread only.
//
// The sight analysis window "W_KV_SightAnalysis" (main window: Tools; macro
// command `DlgSightAnalysis`): the active manikin's left and right eye as two
// workspaces of kinds 1 and 2 looking at the fixation point and framing the
// second vision circle, re-aimed at every update while the window is shown
// with the user's zoom kept, the framing reset and renewed when the vision
// circles change.
#ifndef KORVEL_APP_TOOLKIT_SIGHTANA_H
#define KORVEL_APP_TOOLKIT_SIGHTANA_H

#include "base/geomtypes.h"
#include "graphic/kdsview.h"
#include "platform/dialog/dm.h"

extern "C" {

struct tWspContext;

// The view through one eye E at the fixation point F with the up vector U,
// framing a circle of radius r about F.
struct tSightEyeView {
  float refPoint[3];  // F
  float normal[3];    // unit vector from F to the eye
  float up[3];
  float projRefPoint[3];  // (0, 0, d), the eye, d = |E - F|
  float viewPlane, backPlane, frontPlane;
  float window[4];  // umin, umax, vmin, vmax: the circle seen at 600 from the eye
};
// The view's up vector is U made orthogonal to the line of sight; when U
// lies within about 6 degrees of the line of sight (the kernel's vector of
// the line of sight does), the world's z axis takes its place, or its y
// axis for an eye straight above or below the fixation point.
// `sceneDepth` is the depth of the drawn scene (negative: none known, the
// back plane then lies at -1000).  0, or 40 when the eye lies at the
// fixation point (closer than 1e-6) or the radius is not finite.
int KV_SightComputeEyeView(const t3DPoint* eye, const t3DPoint* fixation, const t3DVector* up,
                           double radius, double sceneDepth, tSightEyeView* view);

// Makes the two eye workspaces of the window (once: a second call keeps the
// pair and aims it again); error 10 in "W_KV_Main" without an active
// manikin.  0 or 10.
int KV_InitSightAnalysis();
// Aims an eye workspace at the active manikin's fixation point again (its
// zoom window stays): 0, also for workspaces of other kinds and while the
// window is hidden; 3 with error 3 for a null workspace; 1 with error 10
// or 40 in "W_KV_SightAnalysis".
int KV_UpdateInternalView(tWspContext* workspace);
// The vision circles changed: the stored framings are forgotten; a shown
// window frames the new circle in both eyes.  0.
void KV_ReInitSightAnalysis();
// Brings back the framing of the eye whose drawing area is given: 0; 3 when
// the drawing area has no eye workspace; 1 when no framing is stored.
int KV_SightAnaResetZoom(DM_ID drawingArea);

}  // extern "C"

#endif  // KORVEL_APP_TOOLKIT_SIGHTANA_H
