// Environment display preferences and the workspaces' background colours.
//
// The environment preferences (window "W_KV_PreferencesEnvironment") hold
// the default colour of each kind of CAD geometry (the curve library's
// default colours) and the default numbers of iso-lines of surfaces and
// faces, kept in the configuration sections GEO_COLORS and GEO_ISOLINES.
// The background module keeps the default background of 3D and of 2D
// workspaces in BACKGROUND_COLOR_DEFINITIONS and gives a new 3D background
// to every open workspace but the diagram views.
//
// The default iso-line numbers belong to the environment display; the
// module reaches them through `KV_PrefenvSetIsoLineAccess` (the program
// installs the display's with `KV_PrefenvUseDisplayIsoLines` once the display
// has started).  Without it the module keeps the defaults itself (3 and 3 for
// polynomial and B-spline surfaces and faces, the geometry store's own
// default).
#ifndef KORVEL_APP_PREFENV_H
#define KORVEL_APP_PREFENV_H

#include <cstdio>

#include "base/ColorMaterial.h"
#include "platform/dialog/dm.h"

extern "C" {

struct tPrefenvIsoLineAccess {
  // The default numbers of a geometry type; -1 when the type has none.
  int (*get)(int type, int* u, int* v);
  // Sets them; 42 for negative numbers.
  int (*set)(int type, int u, int v);
};
// Null restores the module's own defaults.
void KV_PrefenvSetIsoLineAccess(const tPrefenvIsoLineAccess* access);
// The environment display's own defaults (the program's choice once the
// display has started; null access above restores the module's own).
void KV_PrefenvUseDisplayIsoLines();

// Environment preferences.
int KV_PrefenvInit();
int KV_PrefenvEnd();
int KV_PrefenvInitMask();
int KV_PrefenvAcceptDefaults();
// Ends a running selection of objects for an individual setting; 0.
int KV_PrefenvCancel();
// Starts the selection of environment objects for the individual colour
// (BI_IndColor) or the individual iso-lines (ET_U, ET_V of
// GB_Individual.GB_IndIsolines): one picked object asks for its structure
// level (a group applies to all its members), several get the setting at
// once; objects that keep their colour (property 6) are skipped unless the
// bypass flag is 1.  104 with its message without environment objects.
int KV_SetIndColorInit();
int KV_SetIndIsolinesInit();
int KV_ColourSwitchBypassFlag(int flag);
int KV_PrefenvWriteColours(std::FILE* file);
int KV_PrefenvReadColours(int early);
int KV_PrefenvWriteIsoLines(std::FILE* file);
int KV_PrefenvReadIsoLines(int early);
// A colour button of the window: the colour dialog on the row's colour, or
// on the individual colour for "BI_IndColor" (result slot that colour, no
// callback); a child of the window while it is a child of the options.
// The dialog's result; 1 for any other object.
int KV_PrefenvChangeColorCallback(DM_ID object);
// The current colour of a row by its type code (null: none).
const ColorMaterial* KV_PrefenvRowColour(int type);

// Background colours.
int KV_BackgroundColorInit();
int KV_WspBackgndColorInit();
int KV_WspBackgndColorEnd();
// The colour dialog's result for the 3D background: every workspace but the
// diagram views gets it, then the display's default of 3D workstations.
int KV_WspBackgndColorApply();
// The colour dialog on the 3D background for `object`; each result is
// shown and applied as by KV_WspBackgndColorApply.  The dialog's result, 23
// without a 3D colour.
int KV_BackgroundCMCallback(DM_ID object);
// The colours (kind 0 for 2D, 1 for 3D; null: none yet).
ColorMaterial* KV_WspBackgndColor(int kind);
int KV_BackgroundWrite(std::FILE* file);
int KV_BackgroundRead(int early);

}  // extern "C"

#endif  // KORVEL_APP_PREFENV_H
