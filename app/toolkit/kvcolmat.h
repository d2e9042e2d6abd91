// The colour and material window's entry points for the dialog and the
// program's modules (the controller is ColorMaterialGui).
//
// An opening (`KV_ColMat_Init` to `KV_ColMat_Close`) records the material
// to edit (copied: the window never owns the caller's colour), the caller
// (the dialog object that opened it), an optional callback that receives
// the edited material and an optional result slot, the address of the
// caller's colour handle, whose colour receives a copy of it.  A new opening
// replaces caller, callback and slot of the previous one.
//
// Every function catches the controller's errors.  Unless said otherwise
// they return 0 for success and 1 for a caught error; a process error of the
// controller gives 3 (missing argument), 8 (no memory), 23 (a missing
// material or a failed step) or 1.  No message is shown for them.
//
// GUI thread only.
//
// The window's entry points (`KV_ColMat_Init` …
// `KV_ColMat_SetCustomColorMaterial`): an opening with its caller, callback
// and result slot, applying, the custom colours as the first twenty colour
// slots of `COLOR_DEFINITIONS`.
#ifndef KORVEL_APP_TOOLKIT_KVCOLMAT_H
#define KORVEL_APP_TOOLKIT_KVCOLMAT_H

#include "base/ColorMaterial.h"
#include "platform/dialog/dm.h"

extern "C" {

// Receives the edited material (valid during the call only).
typedef void (*tKV_ColMatCallback)(const ColorMaterial* edited);

// Opens the window on `material` for `caller`; 23 when the material is
// null or no colour handle the base library knows.
int KV_ColMat_Init(const ColorMaterial* material, DM_ID caller, tKV_ColMatCallback callback,
                   ColorMaterial** slot);
// Hides the window and forgets callback and slot.
int KV_ColMat_Close(void);
// Hands the edited material back: marked valid, copied into the slot's
// colour (when there is one), given to the callback, painted on the caller.
// The window stays open.
int KV_ColMat_Apply(void);
// A select or double select on a custom colour button.  Choose mode: the
// custom colour becomes the edited one, a double select also applies.
// Replace mode: the custom colour becomes the edited material and the mode
// ends (rule "StopReplaceCustomColor").  1, 0 when an error was caught.
int KV_ColMat_CallbackFromDlg(const DM_CallBackArgs* event);
// 1 choose mode, 2 replace mode; other values leave the mode.
int KV_ColMat_SetCustomColorMode(int mode);
int KV_ColMat_UpdateColorValues(void);
int KV_ColMat_SliderScroll(DM_ID slider);
int KV_ColMat_EditTextModified(DM_ID editText);
int KV_ColMat_TextureFileModified(void);
int KV_ColMat_CheckWindow(void);
int KV_ColMat_CheckCaller(void);
// 1 when the window is shown and was opened by `caller`, else 0 (also on
// errors).
int KV_ColMat_IsVisible(DM_ID caller);
// Paints a colour object (or, for any other object, its background) with
// the material's colour; 23 for a missing material.
int KV_ColMat_UpdateRGBColor(DM_ID object, const ColorMaterial* material);
// Paints the object's background with the material's colour; 23 for a
// missing material.
int KV_ColMat_UpdateRGBBackgrColor(DM_ID object, const ColorMaterial* material);
// Custom colour number index (0 to 19, keys 1 to 20), marked valid; null
// for any other index.  Owned by the window.
const ColorMaterial* KV_ColMat_GetCustomColorMaterial(int index);
// Replaces custom colour number index when it exists and repaints its
// button; 1 for a missing material.
int KV_ColMat_SetCustomColorMaterial(int index, const ColorMaterial* material);

// The current opening's callback and slot (for the program's checks).
tKV_ColMatCallback KV_ColMat_GetCallback(void);
ColorMaterial** KV_ColMat_GetSlot(void);

}  // extern "C"

#endif  // KORVEL_APP_TOOLKIT_KVCOLMAT_H
