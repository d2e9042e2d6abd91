// Two mouse interactions of the 3D workspaces that drive the display's one
// trackball (graphic/trackball.h):
//
// - the track view: a drag with the middle button turns the workspace's
//   view, zooms it (vertical motion) or pans it, and F3 starts picking a new
//   view centre in the scene;
// - the direction trackball: another module hands over a coordinate system
//   (origin and axes, TrackballData) and the axes turn with a drag of the
//   left button; the owner is called back when the drag ends.
//
// The begin functions take the application context through which the
// workspace input arrives (its workspace is where the event came from); they
// put their own motion handler into it and the previous one back at the end.
// Mouse-state bits are those of the workspace input events: 1 left button,
// 4 shift, 8 control, 0x10 middle button.
//
// Results: 0, 3 without a record, context or workspace.  Display failures
// while dragging are not reported; the drag goes on.  A workspace whose
// drawing area has no extent is not moved.  GUI thread only; one drag at a
// time.
//
// The track view (middle-button drags turn the view with the trackball, zoom
// by vertical motion or pan, by the mode rule of the preference and the
// control and shift keys; special views do not move), the new view centre
// picked on the active manikin or the environment after F3, and the direction
// trackball that turns another module's coordinate system (`TrackballData`) in
// the view frame and calls its owner back once at the release.
#ifndef KORVEL_APP_TOOLKIT_TRACKVIEW_H
#define KORVEL_APP_TOOLKIT_TRACKVIEW_H

#include "app/core/appcntxt.h"
#include "base/geomtypes.h"
#include "graphic/kdskorsys.h"

extern "C" {

struct tWspContext;

// The coordinate system a module turns with the direction trackball; owned
// by that module.
struct TrackballData {
  t3DPoint origin;  // world coordinates
  t3DVector xAxis;
  t3DVector yAxis;
  t3DVector zAxis;
  KDS_KorSys coordinateSystem;  // shown while turning (replaced at each motion)
  // Set at the begin of a drag: the columns s, u, d of the view frame
  // (d the viewing direction, u the up vector, s = u x d), last row
  // (0, 0, 0, 1); row-major.
  double viewMatrix[16];
  double inverseViewMatrix[16];
};
using tTrackballEndCallback = void (*)(TrackballData* data);

// Stores the record and the end callback (may be none); 3 without a record.
int KV_TrackballDataInit(TrackballData* data, tTrackballEndCallback end);
// Forgets both; 0.
int KV_TrackballDataDeInit();
int KV_TrackballDataIsInitialized();

// The direction drag: begin (a press), its motion handler, end (the
// release): the turned axes are written into the record, the end callback
// runs once and the previous motion handler is back.  3 without a stored
// record or without a workspace.
int KV_TrackballDirectionBegin(tAppCntxt* context);
int KV_TrackballDirectionMove(tAppCntxt* context);
int KV_TrackballDirectionEnd(tAppCntxt* context);

// out = the upper left 3 x 3 part of the row-major 4 x 4 matrix m times v;
// returns out.
t3DVector* KV_TrackballRotate_matrix4_t3DVector(t3DVector* out, const double* m,
                                                const t3DVector* v);

// Shows or removes *coordinateSystem in the workspace's workstation; 1 when
// the display refuses, else 0 (for KV_CallFuncForAllWorkspaces).
int KV_TrackballKorSysDisplay(tWspContext* workspace, void* coordinateSystem);
int KV_TrackballKorSysUnDisplay(tWspContext* workspace, void* coordinateSystem);
// The centre of the workspace's view; 1 when the display refuses, else 0.
int KV_TrackballViewNewCenter(tWspContext* workspace, const float* point);

// A point or vector of doubles as the display's single-precision triple.
void KV_Util_ConverttPoint3DToKDS_Punkt3D(const t3DPoint* in, float* out);
void KV_Util_ConverttVector3DToKDS_Vector3D(const t3DVector* in, float* out);

// The track view: begin (middle-button press) and end (its release); 3
// without a context or workspace.  While it runs, each motion turns, zooms
// or pans by the mode rule: the drag turns when the state has the bit 8 and
// the preference is not 0, or lacks it and the preference is not 1;
// otherwise it zooms with the bit 4 and pans without it.  Workspaces of the
// kinds 1 to 5 are not moved (the motion returns the kind).
int KV_TrackViewInit(tAppCntxt* context);
int KV_TrackViewDeInit(tAppCntxt* context);
// The motion handler of the track view (installed by KV_TrackViewInit).
int KV_TrackViewMotion(tAppCntxt* context);
// 0 plain drags turn, 1 drags with control turn, other values always turn.
int KV_SetTrackViewPreference(int preference);
int KV_GetTrackViewPreference();

// Starts picking a new view centre in the workspace (the other mode ends
// first): a click on the active manikin or the environment makes the hit
// point the view's centre; a click in empty space leaves the view.  Either
// click ends the picking and the selection takes over again; so does
// Escape.  0, 3 without a workspace or application context.
int KV_TrackViewSetCenterInit(tWspContext* workspace);
// The workspace key F3 (KV_KEYACTION_CENTRE).
int KV_TrackViewCentreKey(tWspCntxt* workspace, int key);

}  // extern "C"

#endif  // KORVEL_APP_TOOLKIT_TRACKVIEW_H
