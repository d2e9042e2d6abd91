// The camera overview "W_KV_CameraOverview" (table "TF_CameraList": name,
// rotation angles, displayed or concealed) and the camera definition window
// "W_KV_CameraDefinition": the dialog callbacks over the GUI's camera list
// (app/toolkit/kvcamera.h).  Results are message numbers (0 success); an
// error is shown in the window named.  GUI thread only.
//
// The camera overview "W_KV_CameraOverview" (main window: Tools, Cameras) and
// the definition window "W_KV_CameraDefinition": rows of name, angles and
// window state, add, delete after query 500, edit, apply with its errors,
// rename (38, 1800), highlight; the camera window from its model
// "M_W_KV_CameraAnalysis" (one per camera): pyramid shown, depth typed (904,
// 306), pyramid created as geometry, shown reduced or with the camera's
// vision; at its start the overview lends its list, records, bodies and table
// to the cameras file; its buttons Rotate, Show, Save and Load.
#ifndef KORVEL_APP_TOOLKIT_KVCAMERAGUI_H
#define KORVEL_APP_TOOLKIT_KVCAMERAGUI_H

#include "platform/dialog/dm.h"

extern "C" {

// Once per run: registers the clearing of all cameras with the shell's
// clear-all and lends the list, its records and table to the cameras file.
// 0.
int KV_CameraInit();
// A default camera with a generated name in a new last row.  0.
int KV_CameraAdd();
// Query 500; on Yes the cameras of the selected rows are deleted, and the
// remove, edit and rotate buttons become insensitive.  0.
int KV_CameraDeleteSelected();
// Shows the definition window filled from the camera (a window already
// showing it keeps its input).  0.
int KV_CameraEdit(const char* name);
// KV_CameraEdit for the first selected row's camera.  0.
int KV_CameraEditSelected();
// KV_CameraRotate for the first selected row's camera.  0.
int KV_CameraRotateSelected();
// The first selected row's camera window shown (without the vision).  0.
int KV_CameraShowSelected();
// Applies the definition window to its camera: 0, or the check's error
// (1801 .. 1809, 213, 23) in "W_KV_CameraDefinition".
int KV_CameraDefApply();
// Writes the camera's current angles into its row.  0.
int KV_CameraRotationOk(const char* name);
// The name cell of the row was edited: 0, 38 empty, 1800 taken (the cell
// gets the old name back).
int KV_CameraNameChanged(int row);
// Highlights the cameras selected in the shown overview, the others not.  0.
int KV_CameraHighlightSelected();
// The camera window "M_W_KV_CameraAnalysis" of a camera: hidden (its view
// settings saved while it shows the vision), then shown again when asked,
// with the vision (a camera workspace on "GB_Vis.CA_View", the height it
// had before) or reduced (height 6, the height kept in "PB_Close").  0, or
// the failure to open the view.
int KV_CameraShow(const char* name, int show, int vision);
// The camera window's pyramid check box: the shown pyramid built (and the
// selection highlighted) or deleted.  0.
int KV_CameraViewPyramidShow(DM_ID window, int on);
// The depth typed into "GB_Pyramid.ET_Depth": taken, or error 904 / 306 in
// the overview and the entry shows the kept depth again.  0.
int KV_CameraViewPyramidDepthChgd(DM_ID window);
// The pyramid created as ordinary geometry.  0.
int KV_CameraViewPyramidCreateAsGeo(DM_ID window);
// Rows for every camera in list order (after a cameras file was read).  0.
int KV_CameraRefillTable();

}  // extern "C"

#endif  // KORVEL_APP_TOOLKIT_KVCAMERAGUI_H
