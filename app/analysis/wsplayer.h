// The layers of one workspace: W_KV_WorkspaceLayer lists every layer in
// TF_GraphicLayers (column 1 the number, its user data the layer; 2 the
// name; 3 "*" when the layer holds geometry that is not a group) with the
// selection of a row's cells showing the layer's visibility in the
// connected workspace, which Apply sets; W_KV_WspLayerFilter lists the
// layers that match a pattern on behalf of a table field and selects them
// there.  Results are 0 or message numbers.  GUI thread only.
//
// The layers of one workspace "W_KV_WorkspaceLayer" (visibility per layer,
// both eyes of the sight analysis, "*" for layers with geometry other than
// groups) and the layer filter "W_KV_WspLayerFilter" serving a table field
// (rule "WspLFUpdateInTF" selects the listed layers there).
#ifndef KORVEL_APP_ANALYSIS_WSPLAYER_H
#define KORVEL_APP_ANALYSIS_WSPLAYER_H

#include "platform/dialog/dm.h"

extern "C" {

// Connects the layer window to the workspace of the drawing area.
int KV_WspLayerInit(DM_ID drawingArea);
// The same for workspace 1; 507 when there is none.
int KV_WspLayerInitToFirstWsp();
// 1 when the drawing area's workspace is the connected one.
int KV_WspLayerIsConnToWsp(DM_ID drawingArea);
int KV_WspLayerDeInit();
int KV_WspLayerApply();
int KV_WspLayerFilterInit(DM_ID tableField, int modal);
int KV_WspLayerFilterDeInit();
int KV_WspLayerFilterIsConnToTF(DM_ID tableField);
int KV_WspLayerFilterUpdateCallTF();
// Update functions (layer renamed, layer names changed, geometry changed).
int KV_UpdWspLayerLayerName();
int KV_UpdWspLayerAllLayerNames();
int KV_UpdWspLayerFilterLayerName();
int KV_UpdWspLayerFilterAllLayerNames();
int KV_UpdWspLayerGeometryInfo();

}  // extern "C"

#endif  // KORVEL_APP_ANALYSIS_WSPLAYER_H
