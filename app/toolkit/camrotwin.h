// The rotation window of a camera (made from "M_W_KV_CameraRotation"): one
// spin group per rotation ("GB_Rotation.GB_RotX" U, "GB_RotY" V, "GB_RotZ"
// W), each a scroll value "SB_InputValue" (.curvalue, .minvalue, .maxvalue;
// its .userdata the units per degree, 10 unless set), the entry "ET_InputValue" and the
// limit texts "ST_Min" and "ST_Max".  Results are message numbers (0
// success).  GUI thread only.
//
// The rotation window of a camera (model "M_W_KV_CameraRotation", one per
// camera, opened by the overview's Rotate button): a spin group per rotation
// U, V, W as a scroll value (.curvalue, .minvalue, .maxvalue; .userdata the
// units per degree, 10 unless set) and an entry; ranges scale × limit rounded
// halves away from zero, typed angles checked (43 no number, 367 outside: the
// limit taken), the camera turned and its body rebuilt, reset to the angles
// kept at opening; OK writes the angles into the overview row.
#ifndef KORVEL_APP_TOOLKIT_CAMROTWIN_H
#define KORVEL_APP_TOOLKIT_CAMROTWIN_H

#include "platform/dialog/dm.h"

extern "C" {

// Keeps the camera's angles for a reset, sets the window up from the
// camera (ranges, limit texts, values) and shows it.  0; 23 for an unknown
// camera.
int KV_CameraRotate(const char* name);
// The scroll value of a spin group moved: its entry follows, the camera
// turns about that axis (1 U, 2 V, 3 W).  0; 23 for an unknown camera.
int KV_CameraRotateSB(DM_ID window, DM_ID group, int axis);
// A value typed into the spin group's entry: 43 (shown) when it is no
// number, the entry showing the kept value again; outside the range 367
// (shown) and the limit taken; the camera turns.  0 when taken as typed.
int KV_CameraRotateET(DM_ID window, DM_ID group, int axis);
// The angles kept when the window opened, set again.  0; 23 unknown.
int KV_CameraRotationReset(const char* name);

}  // extern "C"

// The window's set-up from the camera's limits and current angles.
void KV_CameraRotationSetUp(const char* name);

#endif  // KORVEL_APP_TOOLKIT_CAMROTWIN_H
