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
//
// Environment display preferences: the default colour of each kind of geometry
// and the default iso-lines of surfaces and faces (sections `GEO_COLORS`,
// `GEO_ISOLINES`); the default backgrounds of 3D and 2D workspaces
// (`BACKGROUND_COLOR_DEFINITIONS`), a new 3D background given to every
// workspace but the diagram views.
//
// The manikin preferences reach a manikin's display record through a table of
// display calls keyed by the graph identifier (`KV_PrefmanSetDisplay`); the
// default table works on the display records that a look-up installed with
// `KV_PrefmanSetRecordLookup` finds (the program's is `kvdisplay`'s).  A
// manikin created by `KV_CreateManikin` gets its display record, enters the
// graphic administration and is shown in every workspace; a record learns its
// skin materials at its first drawing, so the preferences are applied again
// once the workspaces (or, in a batch run, the picture of `DumpWorkspaces`)
// have drawn it.  Geometry archives loaded by the data-set commands are shown
// in environment 1.  The environment preferences reach the default iso-line
// numbers through `KV_PrefenvSetIsoLineAccess`; once the display has started,
// the program points them at the display's own defaults
// (`KV_PrefenvUseDisplayIsoLines`, `KDS_Environ_DefaultNumOfIsoLines`), which
// new environment objects take; before that (and in tests that install their
// own) they keep the defaults themselves (3 and 3).  A colour shown on a
// button is the button's own `color` child set as its background; a skin
// button's preview GIF file is named in the user attribute `picturefile`.
//
// The environment preferences' "Pick objects to colour" and "Pick surfaces and
// faces" start the selection of environment objects for the individual colour
// or iso-lines (`KV_SetIndColorInit`, `KV_SetIndIsolinesInit`): one picked
// object asks for its group level first (a group gives the setting to every
// member), several take it at once; the colour goes into the store and the
// display.  The selection reaches the display's records through the look-up
// the display side installs (`KV_SelectSetGraphLookup`); environment 2 is not
// offered yet (no look-up of its records).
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
