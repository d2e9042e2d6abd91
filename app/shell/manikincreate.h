// Creating a manikin from typology values or a body-dimension file: the
// step the manikin creation window, the automatic analysis and the macro
// commands share.  GUI thread only.
#ifndef KORVEL_APP_MANIKINCREATE_H
#define KORVEL_APP_MANIKINCREATE_H

#include "ngkernel/flat_interface/kvs.h"

extern "C" {

// Creates the manikin (with the shoe model when one is named), makes it the
// active one and informs the workspaces and analyses.  0 and its identifier,
// or 16 when the kernel refuses the creation or the shoes (no manikin is
// left then).
int KV_CreateManikin(const char* name, const tManDefinition* state,
                     const tManCreationParams* typology, const char* shoeModel, long* manikinOut);
// The model base: KV_MODELBASE "m1292", "m0297" or "m0597" (exactly) gives
// that model's code, anything else MODEL_M0597.  0.
int KV_GetModelBase(long* code);

}  // extern "C"

#endif  // KORVEL_APP_MANIKINCREATE_H
