// Shoes of the active manikin: the shoes window "W_KV_Shoes" lists the shoe
// models of the manikin's sex ("MT_ShoeModel": item 1 is the window's own
// "no shoes" entry, the models follow, each with its name as text and user
// data) and puts the chosen shoes on or takes them off.  GUI thread only.
//
// The shoes window "W_KV_Shoes" (main window: Posture): the shoe models of the
// active manikin's sex (item 1 barefoot), the worn ones selected, following
// every manikin change; putting shoes on and off (the worn ones again change
// nothing; a refused model: message 418 with the kernel's code, the manikin
// left barefoot).
#ifndef KORVEL_APP_POSTURE_SHOES_H
#define KORVEL_APP_POSTURE_SHOES_H

extern "C" {

// Fills the shoe model list with the models of the sex (GENDER_ code) from
// item 2 on; one item when there are none.  0, or 23 (error 23 over
// "W_KV_Shoes") when the models cannot be read; the list is then unchanged.
int KV_UpdateShoeModelsByGender(long sex);
int KV_InitShoeModelsByGender(long sex);
// Selects the list item of the shoes the active manikin wears.  0; 1 when
// the list has no such item (nothing selected, no message); 10 without an
// active manikin and 23 when its state cannot be read (both shown over
// "W_KV_Main").
int KV_InitShoeModelMask();
// The list for the active manikin (its shoes selected first); for men when
// there is no manikin.  The result of KV_UpdateShoeModelsByGender.
int KV_UpdateShoeModelsByCurrentManikin();
// Start-up: the list follows every manikin change (update mask 32).  0.
int KV_InitShoeModels();
// Puts the named shoes on the active manikin; an empty or null name takes
// its shoes off.  The shoes it wears already change nothing.  0; 10 and 23
// (no active manikin, state unreadable; shown over "W_KV_Shoes"); 418 when
// the kernel refuses the shoes (error 418 with the kernel's code; the
// manikin is then barefoot); 29 (no graphic) or 1 when the manikin's
// drawing cannot be refreshed.
int KV_ChangeShoes(const char* name);

}  // extern "C"

#endif  // KORVEL_APP_POSTURE_SHOES_H
