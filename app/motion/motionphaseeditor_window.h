// The motion phase editor's window "W_KV_MotionPhaseEditor": the parameter
// selection, the key-frame table, the frame control and the diagram of the
// selected parameter's curve over the key frames (a diagram workspace on
// "CA_Diagram") with a marker at every defined key frame and the red cursor
// at the current frame.  GUI thread only.
#ifndef KORVEL_APP_MOTION_MOTIONPHASEEDITOR_WINDOW_H
#define KORVEL_APP_MOTION_MOTIONPHASEEDITOR_WINDOW_H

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

#endif  // KORVEL_APP_MOTION_MOTIONPHASEEDITOR_WINDOW_H
