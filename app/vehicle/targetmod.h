// Moving a reference point of the active manikin (window "W_KV_TargetMod"):
// to typed coordinates, to a geometric point, by three offset sliders from
// a base point, or by picking a new screen position at the point's depth.
// The pending position is shown as a temporary point until it is applied.
//
// Callbacks return 0 or the number of the message shown.  GUI thread only.
#ifndef KORVEL_APP_VEHICLE_TARGETMOD_H
#define KORVEL_APP_VEHICLE_TARGETMOD_H

#include "graphic/kdsinput.h"

extern "C" {

int KV_TargetModInit(void);
// 0: pick the reference point on the manikin; 1: pick a geometric point.
int KV_TargetModInitSelect(int mode);
// Pick a new screen position for the point.
int KV_TargetModModify(void);
// 1 to 3: a coordinate field changed; 4: the point name; 5: the reference
// point name.
int KV_TargetModETChanged(int code);
// The offset field or the scroll bar of axis 1 to 3 changed.
int KV_TargetModValueChanged(int axis);
int KV_TargetModScroll(int axis);
int KV_TargetModApply(void);
int KV_TargetModReset(void);
int KV_TargetModCancel(void);
int KV_TargetModCancelSelect(void);
int KV_TargetModUpdPoint(void);
// The selection's work function of the pickings above.
int KV_TargetModPicked(KDS_InputList* selected);
// The new position for the world point `picked` on the view plane: the
// point of the line of sight through it at the depth of the reference
// point.  55 (nothing moves) when the line runs parallel to the view plane.
int KV_TargetModScreenPosition(const double* picked);

}  // extern "C"

#endif  // KORVEL_APP_VEHICLE_TARGETMOD_H
