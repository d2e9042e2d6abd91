// The layer windows: "W_KV_GraphicLayer" sets the default layers, lists
// the objects of the displayed layer (table GB_Layer.TF_LayerElements:
// name, type name, parent group or "----") and moves picked objects onto
// it; "W_KV_GeoLayerFilter" finds a layer for a chooser by pattern or by
// picking an object; "W_KV_RenameLayer" renames layers.  Layer numbers,
// names, choosers and tables are those of kvlayer.h.
//
// Messages: 23 a store query failed (with its name), 41 an object is
// protected against layer changes (property 5 of the property manager), 104
// no environment, 162 an object could not be moved, 305 a picked object is
// unreadable, 375 the layer name is in use, 894 an empty layer name.
// GUI thread only.
#ifndef KORVEL_APP_GEOMETRY_LAYERDLG_H
#define KORVEL_APP_GEOMETRY_LAYERDLG_H

#include "platform/dialog/dm.h"

extern "C" {

// Registers the window's refresh functions (once) and fills the contents
// table.  0, a chooser's code, 1 or 23.
int KV_GeoLayerInit(void);
// Refreshes the three choosers and fills the contents table with the
// objects of the displayed layer.  0, 1 or 23.
int KV_GeoLayerFillContents(void);
// Starts picking objects to move onto the displayed layer.  0 or 104.
int KV_GeoLayerAddInit(void);
// Ends that picking.  0.
int KV_CancelAddGeoLayer(void);
// Moves the objects (global indices) onto the displayed layer as one undo
// step titled TX_KV_ChangeLayer: objects on it already and construction
// geometry stay; protected ones stay with one message 41 unless the bypass
// switch is set.  The number of objects moved.
int KV_GeoLayerMoveObjects(const unsigned long* ids, int count);

// Opens the filter for the chooser (or other object), with picking of an
// object whose layer is taken.  0 or the pick's code.
int KV_LayerFilterInit(DM_ID object, int withPicking);
// Hands the filter's layer (ET_Select) to the connected chooser.  0.
int KV_LayerFilterUpdateCall(void);
// Disconnects and hides the filter.  0.
int KV_LayerFilterDeInit(void);
// 1 when the object is the one connected to the filter.
int KV_LayerFilterIsConn(DM_ID object);
// The work of the filter's pick for the object: ET_Select shows its layer.
// 0, or 305 when it cannot be read.
int KV_LayerFilterTakeObject(unsigned long id);

// Registers the refresh functions of the rename and filter windows (once).
// 0.
int KV_RenameLayerInit(void);
// Remembers the layer to rename.  0.
int KV_RenameLayerWorkFunc(int layer);
// That layer (0 when it is negative).
int KV_GetIndexOfRenamedLayer(void);
// Renames the layer.  0; 1 the name is another layer's (message 375); 2 an
// empty name (894), a layer outside 0 .. N - 1 or a null name; or the
// store's code.
int KV_RenameLayer(int layer, const char* name);
// Restores all default names.  0.
int KV_RenameLayerDefault(void);

}  // extern "C"

#endif  // KORVEL_APP_GEOMETRY_LAYERDLG_H
