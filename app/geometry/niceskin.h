// The presentation skin of the active manikin: the menu check mark
// "W_KV_Main.M_Manikin.MI_Nice" chooses whether the manikin's display draws
// its standard skin (renderables bit 2) or its presentation skin (bit 4);
// the presentation-skin level remembered for one manikin is handed to its
// display record.  GUI thread only.
//
// The presentation skin of the active manikin ("W_KV_Main.M_Manikin.MI_Nice":
// renderables bit 4 or 2, the level remembered per manikin;
// `KV_SetPresModeFromManikin` after a manikin is made active or created).
#ifndef KORVEL_APP_GEOMETRY_NICESKIN_H
#define KORVEL_APP_GEOMETRY_NICESKIN_H

extern "C" {

enum { KV_RENDER_SKIN = 2, KV_RENDER_NICE_SKIN = 4 };

// The menu item's callback: follows its check mark, then the analyses of
// mask 1024.  0.
int KV_RenderManikinNicely();
// Brings the active manikin's display in line with the check mark (also the
// update function of masks 1024 and 32).  0; 10 without an active manikin;
// the graph administration's code when the manikin has no display.
int KV_UpdateNiceSkin();
// The next KV_UpdateNiceSkin is carried out even when nothing would change.
int KV_UpdateNiceSkinAlways();
// Remembers the level for the active manikin (nothing without one).  0.
int KV_SetNiceSkin(int level);
// The menus from the active manikin: the check marks from its renderables,
// "MI_DeletePresentationSkin" sensitive when it wears a presentation skin,
// the skin library's selection.  0, 10, or the graph administration's code.
int KV_SetPresModeFromManikin();
// Switches the active manikin to its presentation skin.
void KV_SwitchToNiceSkin();

// For tests: the remembered manikin and level, and whether the compare
// flag is set.
long KV_NiceSkinRemembered(int* level, int* compare);

}  // extern "C"

#endif  // KORVEL_APP_GEOMETRY_NICESKIN_H
