// Layers of the environment as the program's windows see them: the number
// of layers the environment display knows, the names the geometry store
// keeps for them, the default layers new geometry is created on, the
// displayed layer of the layer window, and the layer choosers and layer
// tables of the dialogs.
//
// Layer kinds (KV_GetDefaultLayer): 1 the default environment layer, 2 the
// default analysis layer (both 0 at start), 3 the construction layer -99,
// 4 the hidden layer -97, any other kind layer 0.  Layers run from 0 to
// N - 1 (N = KV_GetNumOfLayers); -99 is never listed, picked or moved.
//
// A layer chooser is a group box holding the edit texts "ET_Layer" (the
// number; its user data the layer in force), "ET_Name" (the name) and
// "ET_WorkFunc" (a bound function called with the chosen layer, or empty).
// A layer table has a heading row and one row per layer: column 1 the
// number (user data: the layer), column 2 the name.
//
// Results: 0; 2 invalid argument; 3 missing name or object; 8 no memory.
// Nothing here shows a message.  GUI thread only.
//
// The number of layers the display knows (`KV_GetNumOfLayers`) and the default
// layers by kind (`KV_GetDefaultLayer`: environment and analysis layer 0 at
// start, construction -99, hidden -97).
//
// Layer numbers and names (the store's), the default environment and analysis
// layers, the displayed layer, the layer choosers (number, name, work
// function) and the layer tables, the filter by wildcards or regular
// expressions.
//
// Calls upwards: `analysis/wsplayer` (a folder above) calls
// `KV_LayerSetGeometryInfoChanged` while the program loads.
#ifndef KORVEL_APP_GEOMETRY_KVLAYER_H
#define KORVEL_APP_GEOMETRY_KVLAYER_H

#include "app/toolkit/geoops.h"
#include "platform/dialog/dm.h"

extern "C" {

enum { KV_LAYER_CONSTRUCTION = -99, KV_LAYER_HIDDEN = -97 };
// Sources of a chooser's layer (KV_LayerSelectModify).
enum { KV_LAYER_SOURCE_NUMBER = 0, KV_LAYER_SOURCE_FILTER = 1, KV_LAYER_SOURCE_NAME = 2 };
// Update masks of layer names: one layer renamed, all names changed.
enum { KV_UPD_LAYER_RENAMED = 0x100000, KV_UPD_LAYER_NAMES = 0x200000 };

// The number of layers the environment display knows (0 when it cannot
// tell, e.g. before the display started).
int KV_GetNumOfLayers();
// The layer of the kind (above).
long KV_GetDefaultLayer(int kind);

// The layer of the name (blanks around it ignored); -1 for a null, empty
// or unknown name.
int KV_GetIndexOfLayer(const char* name);
// A new copy of the layer's name (StrFreeF2); null for a negative layer.
char* KV_GetLayerString(int layer);
// *name points at the module's buffer (256 characters) holding the name;
// valid until the next call.
void KV_GetLayerName(int layer, const char** name);
// Names the layer.  0, 2 for a negative layer, 3 for a null name.
int KV_SetLayerString(int layer, const char* name);
// Restores the store's default names.  0.
int KV_ClearLayerNames();
// The store's last layer in use.
int KV_GetIndexOfLastUsedLayer();

// The chooser work functions of the layer window: the default environment
// layer, the default analysis layer, the displayed layer (which also
// refills the layer window's contents table).  0.
int KV_LayerSelectWorkFuncEnv(int layer);
int KV_LayerSelectWorkFuncAna(int layer);
int KV_LayerSelectWorkFuncDis(int layer);
// The layer whose objects the layer window lists.
int KV_GetDisplayedLayer();
// The last layer chosen in a chooser or taken from the layer filter.
int KV_GetSelectedLayer();
void KV_SetSelectedLayer(int layer);
// The layer-change bypass switch: while 1, objects protected against layer
// changes are moved all the same.  0.
int KV_LayerSwitchBypassFlag(int flag);
int KV_LayerGetBypassFlag();

// Takes the chooser's layer from the source (0 the number typed into
// ET_Layer, 1 the selected layer, 2 the name typed into ET_Name): without
// the allow-any flag it must lie in 0 .. N - 1, with it be 0 or more; an
// unusable number falls back to the chooser's layer in force (or 0), an
// unknown name to layer 0.  Shows number and name, keeps the layer, makes
// it the selected layer and calls the work function.  0, 2 for another
// source, 3 for a missing chooser.
int KV_LayerSelectModify(DM_ID chooser, int source, int allowAny);
// Shows the name of the chooser's layer in force.  0 or 3.
int KV_UpdMGBLayerEntry(DM_ID chooser);
// The same, only when the chooser holds the layer.  0 or 3.
int KV_UpdMGBLayerEntryForIndex(DM_ID chooser, int layer);

// Fills the layer table with every layer.  0, 2 (no table or no layer), 3
// (a layer without a name), 8.
int KV_BuildLayersIntoTF(DM_ID table);
// Rewrites the names of a layer table (rebuilding it when the number of
// layers changed).  0, 3 or 8.
int KV_UpdTFMatrixEntries(DM_ID table);
// Rewrites one layer's row through the dialog rule
// "TFUpdateContentForEntry".  0, 1 (the rule failed) or 2.
int KV_UpdTFMatrixEntryForIndex(DM_ID table, int layer);
// Rewrites one row of a filter table through "TFUpdateFilterContentForEntry"
// and shows the layer in the window's ET_Select.  0, 1 or 2.
int KV_UpdTFFilterEntryForIndex(DM_ID window, DM_ID table, int layer);
// Fills the filter window's TF_SelectedLayers with the layers whose name or
// number matches the pattern: wildcards ("*", "?") while RB_Wildcards is
// on, else a regular expression.  0 or 3.
int KV_LayerCheckFilterUpdTF(DM_ID window, const char* pattern);
// Refills the filter table from the pattern in the edit text and refreshes
// ET_Select.  0 or the filling's code.
int KV_UpdTFFilterEntries(DM_ID window, DM_ID table, DM_ID filterText);

}  // extern "C"

// Called when a layer filter table has been refilled, so that the windows
// listing the layers that hold geometry refresh them (the workspace layer
// window installs it while the program loads).
void KV_LayerSetGeometryInfoChanged(int (*changed)());

#endif  // KORVEL_APP_GEOMETRY_KVLAYER_H
