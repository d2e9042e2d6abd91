// The motion phase editor's window "W_KV_MotionPhaseEditor": the parameter
// selection, the key-frame table, the frame control and the diagram of the
// selected parameter's curve over the key frames (a diagram workspace on
// "CA_Diagram") with a marker at every defined key frame and the red cursor
// at the current frame.  GUI thread only.
//
// The motion phase editor "W_KV_MotionPhaseEditor": a manikin parameter's
// curve (value, velocity, acceleration) over the key frames of the in-between
// motion on the diagram canvas, with a marker per computed key frame and the
// red cursor at the current frame; key frames defined as a fraction between
// two others or as the first minimum or maximum of their parameter, kept
// sorted and recomputed; the key-frame table (name, factor and parameter
// typed, formula, start and end from the column's menu made from
// "M_MI_MotPhaseEdit"), taking the selected parameter or the current frame's
// factor into selected rows, removing after a question, ".mpd" files through
// the file selection (messages of the module "MPE"); the window follows the
// in-between motion (update bit 27) and the active manikin (32).
#ifndef KORVEL_APP_MOTION_MOTIONPHASEEDITOR_WINDOW_H
#define KORVEL_APP_MOTION_MOTIONPHASEEDITOR_WINDOW_H

#include "platform/dialog/dm.h"

struct tWspContext;

extern "C" {

// Opens the editor for the active manikin: 0; 10 without one.
int KV_MotPhaseEditInit(void);
int KV_MotPhaseEditClose(void);
// The parameter selection changed (1: its type, the list is filled again).
int KV_MotPhaseEditSelParamChgd(int typeChanged);
int KV_MotPhaseEditUpdateDiagram(void);
// A definition at the current frame: 0; 10052 with fewer than 3 key frames.
int KV_MotPhaseEditNewKeyFrame(void);
// Frame control: 0 apply, -1/+1 a key frame, -2/+2 the defined key frames.
int KV_MotPhaseEditFrameCtrl(int step);
int KV_MotPhaseEditSetFrame(int frame);
// Removes the selected definitions (non-zero) or all (0) after the query
// 331 or 330: 0.
int KV_MotPhaseEditRemoveKeyFrames(int selectedOnly);
// The selected rows take the selected parameter, or become Explicit with
// the factor of the current frame: 0.
int KV_MotPhaseEditSetParameter(void);
int KV_MotPhaseEditSetFactor(void);
// The row's parameter (0: the first selected row's) into the selection:
// 0; 1 for no such row.
int KV_MotPhaseEditGetSelParam(int row);
// Fills the key-frame menu for a table column (3 formulas; 5 and 6 the
// start, the defined key frames and the end; others nothing): 0; 1 without
// a menu.
int KV_MotPhaseEditKFMenuItem(DM_ID menu, int column);
// A chosen menu entry into the selected rows: 1.
int KV_MotPhaseEditKFMenuSelect(DM_ID item);
// Takes over an edited cell (row or column below 1: the list from the
// whole table): 0; 1 for a taken name (10050) or a factor outside [0, 1]
// (10051), the cell restored.
int KV_MotPhaseEditKFParamChgd(int row, int column);
// The file selections for ".mpd" files and what they call with the chosen
// path: saving (0; 1 when it cannot be written, the selection stays) and
// loading (0; 13 when it cannot be read, the list unchanged).
int KV_MotPhaseEditOpen(void);
int KV_MotPhaseEditSaveAs(void);
int MotPhaseEdit_SaveFile(const char* path);
int MotPhaseEdit_LoadFile(const char* path);

}  // extern "C"

// Pointer input on the diagram (the workspace's input event: a press, or a
// move with the left button; Shift with a press adds a definition): 0; 1
// without a manikin, with fewer than 3 key frames or an unmapped position.
int KV_MotPhaseEditExtEvent(tWspContext* workspace);
// The diagram's workspace (null before the window opened) and the current
// frame (-1 none).
tWspContext* MotPhaseEdit_Workspace();
int MotPhaseEdit_CurrentFrame();
// The value range the markers and the cursor span.
void MotPhaseEdit_Range(double* minimum, double* maximum);
// The module back to its start (tests).
void MotPhaseEdit_Reset();
// The update functions of the window: the animation changed (bit 27) and
// the manikins changed (32).  Each opening registers them once.
void MotPhaseEdit_RegisterUpdates();

#endif  // KORVEL_APP_MOTION_MOTIONPHASEEDITOR_WINDOW_H
