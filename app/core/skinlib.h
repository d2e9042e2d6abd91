// The presentation skin library: the window "W_KV_SkinLibrary" in which the
// user picks a skin from preview buttons, the skin buttons that show a chosen
// skin (target 0: the options' buttons of new men and women; target 1: the
// manikin preferences' buttons of the active manikin), and the setting and
// removal of a manikin's presentation skin.
//
// A skin button carries the skin's name in the user attribute "toolhelp" and
// in `.userdata` true for the standard skin (no presentation skin).  Its
// picture is an image object of the dialog (`.picture`), or, for a preview
// GIF file, that file's path in the user attribute "picturefile" (the
// `.picture` then empty).  A preview counts as a GIF file when its name ends
// in ".gif".
//
// The presentation skin library window (the standard button, then one preview
// button per skin of the sex whose geometry exists, laid out in rows), the
// skin buttons of the options (new men and women) and of the manikin
// preferences (the active manikin), setting and removing a manikin's
// presentation skin.
#ifndef KORVEL_APP_SKINLIB_H
#define KORVEL_APP_SKINLIB_H

#include "platform/dialog/dm.h"

extern "C" {

int KV_SkinLibraryOpenWindow(long gender, int forOptions);
int KV_SkinLibraryWindowResized(DM_ID container);
int KV_SkinLibraryApply(const char* name);
int KV_SkinLibrarySetBI(const char* name, int target, long gender);
// A tracked string (StrFreeF2) or null for sexes other than man and woman.
char* KV_OptionsGetCurrentPresentationSkin(long gender);
int KV_SkinLibrarySetSkin(long manikinID, const char* name, int switchFlag);
int KV_DeletePresentationSkin(int ask);
int KV_PresentationSkinIsDeletable();

// The options' current skin of a sex as the options read it for new
// manikins (a text of this module, valid until the next call).
const char* KV_SkinLibraryCurrentSkinForOptions(long gender);

// Calls upwards: the check of a skin's preview picture (the toolkit installs it while the
// program loads); without it no preview is shown.
void KV_SkinLibSetPreviewCheck(int (*checkGIF)(const char* path));

}  // extern "C"

#endif  // KORVEL_APP_SKINLIB_H
