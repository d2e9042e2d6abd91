// Manikin display preferences: the window "W_KV_PreferencesManikin" (which
// display elements of the wireframe view are shown and in which colour, the
// colour of each skin material in the shaded view, a material file for the
// manikin's triangle surfaces, the presentation skin), the configuration
// sections MAN_WIRE_PREFS and MAN_SHADE_PREFS that keep them, and how they
// reach a manikin's display record when a manikin is created or loaded.
//
// The module reaches a manikin's display record through a table of display
// calls keyed by the graph identifier of the graphic administration
// (`KV_PrefmanSetDisplay`); the default table works on the display records
// (graphic/kdsmanikin.h) that a look-up (`KV_PrefmanSetRecordLookup`) finds
// for a graph identifier.  The presentation skin is shown and set through
// the skin library's calls (skinlib.h; `KV_PrefmanSetSkinHooks` replaces
// them, null restores them).
//
// Results: 0, 10 without an active manikin, 23 after an error message, 8 or
// 3 when memory runs out, 2 for a syntax error in a section.
//
// Manikin display preferences: shown elements and their colours, skin-material
// colours, the material file; sections `MAN_WIRE_PREFS` and `MAN_SHADE_PREFS`;
// the preferences applied to a manikin's display record (wireframe once per
// record, shading at every call).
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
#ifndef KORVEL_APP_PREFMAN_H
#define KORVEL_APP_PREFMAN_H

#include <cstdio>

#include "base/ColorMaterial.h"
#include "graphic/kdsmanikin.h"
#include "platform/dialog/dm.h"

extern "C" {

// ---------------------------------------------------------------- display access
struct tPrefmanDisplay {
  int (*showPart)(int graphID, int part, int hide);
  int (*getShowPart)(int graphID, int part, int* hidden);
  int (*setPartColour)(int graphID, int part, const ColorMaterial* colour);
  // *colour null while the part has its default colour.
  int (*getPartColour)(int graphID, int part, const ColorMaterial** colour);
  // The name of material index `index`; null after the last.
  const char* (*materialName)(int graphID, int index);
  int (*getIndexColour)(int graphID, int index, const ColorMaterial** colour, int* isDefault);
  int (*setIndexColour)(int graphID, int index, const ColorMaterial* colour);
  int (*getRenderables)(int graphID, int* flags);
  int (*updateRenderables)(int graphID, int flags);
  int (*update)(int graphID);
};
// Null restores the table over the display records.
void KV_PrefmanSetDisplay(const tPrefmanDisplay* display);
const tPrefmanDisplay* KV_PrefmanGetDisplay();
// The display record of a graph identifier for the default table (null: none).
typedef KDS_Manikin (*tPrefmanRecordLookup)(int graphID);
void KV_PrefmanSetRecordLookup(tPrefmanRecordLookup lookup);

// ---------------------------------------------------------------- skin library calls
struct tPrefmanSkinHooks {
  // Shows a skin on the buttons of a target (0 options, 1 preferences).
  int (*setButtons)(const char* name, int target, long gender);
  // The options' current skin of a sex: a tracked string ("" the standard
  // skin) that the caller frees, or null.
  char* (*currentSkin)(long gender);
  // Gives a manikin a presentation skin ("" removes it).
  int (*setSkin)(long manikinID, const char* name, int switchFlag);
};
void KV_PrefmanSetSkinHooks(const tPrefmanSkinHooks* hooks);

// ---------------------------------------------------------------- module
int KV_PrefmanInit();
int KV_PrefmanEnd();
int KV_PrefmanInitMask();
int KV_PrefmanOk();
int KV_PrefmanUpdateFromConfig(int force);
int KV_PrefmanSetShadeMaterial(int entry);
// The colour dialog on an element's colour button (result slot the row's
// colour) or on the shade colour (its result also becomes the user colour
// of every selected material); it becomes a child of this window while the
// window is a child of the options.  The dialog's result; 1 for a button of
// no row.
int KV_PrefmanChangeColorCallback(DM_ID button);
int KV_PrefmanChangeColor(DM_ID button);
int KV_PrefmanChooseMatFilename();
int KV_PrefmanMatFilenameChanged(const char* path);
int KV_PrefmanMatFilesExist(int flag);
int KV_PrefmanIsColorMaterials();
int KV_PrefmanNewMaterialCreated(const char* name, const ColorMaterial* colour);
// *colour points at the record's colour (owned by the module).
int KV_GetDefaultManikinMaterial(const char* name, const ColorMaterial** colour);
// An array (MemAllocF2, the caller frees it with MemFreeF2) of *count
// colours indexed by material index; entries without a record are null.
int KV_GetManikinMaterials(int* count, const ColorMaterial*** array);
int KV_PrefmanDeleteKDSManikin(int graphID);

// Section handlers (registered by KV_PrefmanInit).
int KV_PrefmanWriteWire(std::FILE* file);
int KV_PrefmanReadWire(int early);
int KV_PrefmanWriteShade(std::FILE* file);
int KV_PrefmanReadShade(int early);

// ---------------------------------------------------------------- integer sets
typedef struct tPrefManSet tPrefManSet;
int KV_AddToPrefManSet(tPrefManSet** set, int value);
int KV_IsInPrefManSet(const tPrefManSet* set, int value);
int KV_DeleteFromPrefManSet(tPrefManSet* set, int value);
int KV_DeletePrefManSet(tPrefManSet** set);
int KV_IsPrefManSkippedMaterial(const char* name);

// For tests: the material record of a name (its index count and indices).
int KV_PrefmanMaterialIndices(const char* name, int* count, const int** indices);
// For tests: the colour shown on a dialog object, as 0..255 values; 1 when
// it shows none of this module's colours.
int KV_PrefmanShownColour(DM_ID object, int* red, int* green, int* blue);
// Paints a colour on a dialog object's background; 0 or 1.
int KV_PaintColourOnObject(DM_ID object, const ColorMaterial* colour);

// Calls upwards: the colour window that a colour button opens (the toolkit installs it
// while the program loads); without it the button opens nothing.
void KV_PrefmanSetColourEditor(int (*colMatInit)(const ColorMaterial* material, DM_ID caller,
                                                 void (*callback)(const ColorMaterial* edited),
                                                 ColorMaterial** slot));

}  // extern "C"

#endif  // KORVEL_APP_PREFMAN_H
