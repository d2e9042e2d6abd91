// The globe window "W_KV_Globe": the view of one connected 3D workspace
// turned in steps (roll, tilt, turn) or set to one of seven fixed
// directions, and the user-defined views: the current view of a workspace
// captured under a name, bound to at most one key, applied again from the
// list, from the table or by the key in any 3D workspace, and kept in the
// configuration section WORKSPACE3D_VIEW_DEFS.
//
// The views live in this module in the order they were added or read; the
// table "GB_UserDefinedViews.TF_Views" (row 1 the heading, row i + 1 view
// i: key, name, ignore-zoom text) and the option menu
// "GB_UserDefinedViews.MT_Views" (item i view i) show them.  The dialog
// holds a view by its reference, a positive creation number, in the
// `.userdata` of the name cell and of the item; 0 is no view.  A reference
// of a removed view refers to nothing.
//
// A view change sets the parameters of the workspace's display view and
// then updates that workspace with the view bit (UpdateWorkspace, 1).
//
// Results: 0 success, otherwise the number of the message shown in
// "W_KV_Globe" (2 row out of range or text missing, blank or not storable,
// 3 no view or no connected workspace, 8 no memory, 23 the display refused
// a view value, 39 name taken, 397 reserved key, 398 key not printable);
// 507 (no workspace) and 1 (nothing connected, unknown type) come without
// a message.  GUI thread only.
//
// The globe window "W_KV_Globe" (main window: Tools): the connected
// workspace's view turned in steps (roll, tilt, turn by the sensitivity range)
// or set to seven fixed directions, and the user-defined views: captured as
// "View_<n>", renamed, bound to a key that applies the view in any 3D
// workspace (the workspace key action of the globe), applied with the
// workspace's own proportions or by direction only, kept in section
// `WORKSPACE3D_VIEW_DEFS` (its reader refuses non-finite numbers; the dialog
// holds views by a creation number, never an address).
#ifndef KORVEL_APP_TOOLKIT_GLOBE_H
#define KORVEL_APP_TOOLKIT_GLOBE_H

#include <cstdint>
#include <cstdio>

#include "app/core/appcntxt.h"
#include "platform/dialog/dm.h"

extern "C" {

enum { KV_GLOBE_NAME_MAX = 16 };

// A user-defined view as its record holds it (the display's own values).
typedef struct tKvGlobeViewDef {
  char name[256];       // at most 16 characters when it is created (cut here)
  int key;              // 0 none, else a character 32..126
  float centre[3];      // KDS_View_InqCenter
  float zoom[4];        // KDS_View_InqZoom: left, right, bottom, top
  float direction[6];   // KDS_View_InqDirection: normal, then up
  float planes[3];      // KDS_View_InqPlanes
  int32_t projection;   // 0 orthographic, 1 central (kept, never set)
  float projCentre[3];  // KDS_View_InqProjCenter
  int ignoreZoom;       // 1: applying sets the direction only
} tKvGlobeViewDef;

// Connects the globe to the workspace whose drawing area `canvas` is (its
// `.userdata` the context): "ST_CurrentContext" shows the workspace's
// title, "GB_Globe" becomes sensitive, the window visible; 0, 3 when the
// canvas names no workspace.
int KV_GlobeInit(DM_ID canvas);
// KV_GlobeInit with workspace 1's drawing area; 507 without a message when
// there is no workspace.
int KV_GlobeInitToFirstWsp(void);
// 1 when `canvas` is the drawing area of the connected workspace, else 0.
int KV_GlobeIsConnToWsp(DM_ID canvas);
// Forgets the connected workspace, "GB_Globe" insensitive; 0.
int KV_GlobeDeInit(void);

// The fixed direction of `type` 0..6 on the connected workspace; 1 without
// one or for another type, 23 when the display refuses it.
int KV_GlobeFixSight(int type);
// Turns the connected workspace's direction: type 0 roll about the viewing
// direction, 1 tilt, 2 turn about the up vector, by max + 1 - |step|
// degrees of "SB_Sensitivity" (its sign the step's); 1 without a
// connected workspace.
int KV_GlobeRotSight(int type, int step);

// Captures the connected workspace's view as a new view "View_<n>".
int KV_GlobeWspViewAdd(void);
// Removes the view of table row `row`.
int KV_GlobeWspViewRemove(int row);
// Applies the view `reference` to the connected workspace.
int KV_GlobeWspViewChange(int reference);
// Renames the view of row `row`.
int KV_GlobeWspViewRename(int row, const char* name);
// Binds, moves (question 51) or removes (a blank text) the key of row
// `row`'s view; its first character is the key.
int KV_GlobeWspViewSetKey(int row, const char* key);
// Sets the ignore-zoom flag of row `row`'s view and applies the view.
int KV_GlobeWspViewSetIgnoreFlag(int row, int flag);
// The workspace key action: applies the view bound to `key` to that
// workspace; 0 when nothing is bound (a failed apply: its message number).
int KV_GlobeWspViewKeyEvent(tWspCntxt* workspace, int key);

// Empties the key table, registers WORKSPACE3D_VIEW_DEFS (kind 2) and
// installs the key action; 23 when the registration fails, else 0.
int KV_GlobeWspViewsInit(void);
// The section's writer and reader (see the configuration files' contract);
// the reader ends with 2 on a token out of pattern (a number that is not a
// finite 32-bit float included) and 3 when a view cannot be made, keeping
// what it read before.
int KV_GlobeWriteViewDefs(std::FILE* file);
int KV_GlobeReadViewDefs(int early);

// The views in their order: how many, the reference of view `index` (0
// first; 0 when out of range), a copy of a view's record (0, or 3 for an
// unknown reference or no output), the reference bound to a key (0 none).
int KV_GlobeViewCount(void);
int KV_GlobeViewAt(int index);
int KV_GlobeGetViewDef(int reference, tKvGlobeViewDef* out);
int KV_GlobeKeyView(int key);
// Frees the views and forgets the state (connection, counter, panel flag
// back to 1), for the end of the program and tests; the dialog is not
// touched.
void KV_GlobeEnd(void);

}  // extern "C"

#endif  // KORVEL_APP_TOOLKIT_GLOBE_H
