// The restriction tables' visual representation in the 3D workspaces (part
// of the table utilities, restrutil.h): target lines from the manikin to the
// target geometry, the normal of a limit surface or the target direction of
// an element orientation, the element's own axis with its label, the arc of
// the angle still to be closed, and the highlighting of the element a fixed
// joint moves.  The distance and angle cells follow what is shown.
//
// Display objects are made through the display (app/core/kvdisplay.h) and
// registered in the graphic administration: target lines by (restriction
// id, restriction type, 0, line kind), vectors by (restriction id, 0 for the
// direction or 1 for the element axis), arcs as manikin related (key 0).
//
// Results: 0; 10 no active manikin; 23 wrong table kind or mode, or no
// restriction entry for the row's id; 99 unknown body point; 116 a display
// object could not be removed; 117 a kernel computation or display update
// failed; 119 a display object could not be created or registered; 169
// highlighting failed.  GUI thread only.
//
// The restriction rows shown in the workspaces (part of the table utilities,
// declared through `restrutil.h`): target lines, limit-surface normals and
// orientation target directions with the element's labelled axis and the angle
// arc, made once and moved on the next show, registered in the graphic
// administration and removed on hiding; the distance and angle cells that
// follow them; highlighting of the element a fixed joint moves
// (`ResUtil_UpdateTargetVisRepr`, `ResUtil_UpdateJointHighLight`,
// `ResUtil_SetJointHighLight`, `ResUtil_HighLightPostElement`).
#ifndef KORVEL_APP_POSTURE_RESTRVIS_H
#define KORVEL_APP_POSTURE_RESTRVIS_H

#include "platform/dialog/dm.h"

extern "C" {

// modeActive: 1 show, 2 hide; modeInactive (any other row state): 0 leave,
// 2 hide.  Another mode gives 23 without a message; with `message` 1 a
// failing step shows message 117.
int ResUtil_UpdateTargetVisRepr(int message, int modeActive, int modeInactive, int kind,
                                DM_ID table, int row);
// modeActive: 1 highlight, 2 normal; modeInactive: 0 leave, 2 normal (the
// joint table only).  Message 169 on failure with `message` 1.
int ResUtil_UpdateJointHighLight(int message, int modeActive, int modeInactive, int kind,
                                 DM_ID table, int row);
// The name (or column 1 of the row without one); flag 0 highlight, 1
// normal.  The joint table keeps the flag in column 5's user data.
int ResUtil_SetJointHighLight(int kind, DM_ID table, int row, const char* name, int flag);
// The element leaving the body point, highlighted (flag 0) or normal (1).
int ResUtil_HighLightPostElement(long manikin, const char* name, int flag);

// The number of restrictions with a vector record (for tests and checks).
int ResUtil_VisReprRecordCount();

}  // extern "C"

#endif  // KORVEL_APP_POSTURE_RESTRVIS_H
