// The window "W_KV_MoveStd": the standard chain of the active manikin, from
// a joint to a body point farther out on the same chain, moved step by
// step towards a target of the geometry store (or a temporary point made
// where the user clicks into empty space), with the target line and the
// distances shown.  A movement from start to finish is one undo step
// "TX_KV_StandardChain"; cancelling returns the joints to their angles at
// the start.  GUI thread only.
//
// The standard chain window "W_KV_MoveStd" (main window: Manikin): joint, body
// point and target typed or picked (a click into empty space makes a temporary
// target point), the target line and distances, start, continue, step back,
// finish and cancel (the joints return to their angles at the start) as one
// undo step, the macro commands `DefineChain`, `MoveChain…` and
// `DlgMoveChain`.
#ifndef KORVEL_APP_GEOMETRY_MOVESTD_H
#define KORVEL_APP_GEOMETRY_MOVESTD_H

#include "graphic/kdsinput.h"

extern "C" {

enum {
  KV_MOVESTD_START = 0,
  KV_MOVESTD_CONTINUE = 1,
  KV_MOVESTD_FINISH = 2,
  KV_MOVESTD_CANCEL = 3,
  KV_MOVESTD_BACK = 4,
};

int KV_MoveStdSelectInit();
int KV_MoveStdSelectCancel();
int KV_MoveStdETChanged();
int KV_MoveStdETBodyPntChanged();
int KV_MoveStdETJointPntChanged();
int KV_MoveStdETGeoChanged();
int KV_MoveStdControl(int action);
void KV_MoveStdUpdateDistances(int unused);
void KV_MoveStdGeometryUpdate(int unused);

// The chain from the joint to the body point with the store object as
// target.  0; 56 the target cannot be read; 76 the kernel refuses.
int KV_MoveStdDefineChain(long manikin, long joint, long bodyPoint, unsigned long target);
// One movement action.  0; 8 no memory; 77 the kernel refuses the step.
int KV_MoveStdMoveChainControl(long manikin, int action);

// The selection function (for tests and macros).
int KV_MoveStdPicked(KDS_InputList* selected);
// For tests: the temporary target (0 when none), whether a target line is
// shown, and whether a movement is pending.
unsigned long KV_MoveStdTemporaryTarget();
int KV_MoveStdTargetLineShown();
int KV_MoveStdPending();

}  // extern "C"

#endif  // KORVEL_APP_GEOMETRY_MOVESTD_H
