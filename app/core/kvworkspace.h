// Workspaces: the windows with a drawing area in which the display draws the
// scene (the 3D workspaces and the special views other modules open), their
// contexts in one process-wide list kept in creation order, the update of a
// workspace by an update mask, the creation and the canvas function of 3D
// workspaces, their default view, cursors, and the shade, visibility and
// shadow switches of the workspace tool bars.
//
// The display objects that a workspace shows (manikins, environments,
// coordinate systems, lines, vectors, arcs) are reached through the display
// hooks, and the views of the special workspaces through view hooks, both
// registered by the modules that own them; a hook that is not registered
// does nothing.  GUI thread only.
//
// Workspace windows open below the main window's menu bar, status line and
// tools (the model window's `y`).
//
// The workspaces: contexts in one list in creation order, the update of a
// workspace by an update mask (display objects through display hooks, special
// views through view hooks that their modules register), 3D workspace windows
// from the model `M_W_Workspace` and their canvas function, the default 3D
// view (clip-plane set 1), cursors, the shade, visibility and shadow switches
// of the tool bars.
#ifndef KORVEL_APP_KVWORKSPACE_H
#define KORVEL_APP_KVWORKSPACE_H

#include <cstdio>

#include "app/core/appcntxt.h"
#include "app/core/kvutil.h"
#include "graphic/kdsmath.h"
#include "graphic/kdsview.h"
#include "graphic/kdsworkst.h"
#include "platform/dialog/dm.h"

extern "C" {

// Workspace types.
enum {
  KV_WSP_3D = 0,
  KV_WSP_SIGHT_LEFT = 1,
  KV_WSP_SIGHT_RIGHT = 2,
  KV_WSP_MIRROR = 3,
  KV_WSP_CAMERA = 4,
  KV_WSP_DIAGRAM = 5,
  KV_WSP_IMPORT_IMAGE = 6,
  KV_WSP_PREVIEW_POSTURE = 7,
  KV_WSP_PREVIEW_GEOMETRY = 8,
  KV_WSP_3D_ENV3 = 9,
};

// Update mask bits.
enum {
  KV_UPD_VIEW = 0x1,
  KV_UPD_ALL_MANIKINS = 0x2,
  KV_UPD_ACTIVE_MANIKIN = 0x4,
  KV_UPD_ENVIRONMENTS = 0x8,
  KV_UPD_COORSYS = 0x10,
  KV_UPD_TARGETLINES = 0x20,
  KV_UPD_SHADOWS = 0x40,
  KV_UPD_ANIMARCS = 0x80,
  KV_UPD_VECTORS = 0x100,
  KV_UPD_OTHER_MANIKINS = 0x200,
  KV_UPD_DISTANCELINES = 0x400,
  KV_UPD_ARCS3D = 0x800,
  KV_UPD_EVERYTHING = 0xffff,
};

struct tWspContext;
using tWspViewInit = int (*)(tWspContext* workspace, KDS_ViewData3D* view);
using tWspViewExit = int (*)(tWspContext* workspace);

// The workspace context.  `input` is what the application context's input
// dispatch reads (type, canvas, own handlers, the input event); it comes
// first, so a tWspCntxt* of a workspace is its context.
struct tWspContext {
  tWspCntxt input;
  void* nativeWindow;
  int clientHeight;
  int clientWidth;
  DM_ID window;
  int cursorState;  // 0 the workspace's cursor, 1 the application cursor
  DM_ID cursor;
  KDS_Workst workstation;
  KDS_View view;
  char coordinates[4][6];
  tZStack zoomStack;  // capacity 5
  tWspViewInit viewInit;
  tWspViewExit viewExit;
  tWspContext* next;
  tWspContext* prev;
  // The rubber band's drawing context (KV_FrameCreateXorGraphicContext);
  // null: none needed.
  void* xorContext;
  // The view as the program last set it (centre, zoom window, direction and
  // up vector): while the view still equals it (the window's width aside,
  // which follows the drawing area), the user has not moved it and the
  // program may fit it to new contents.
  float programView[13];
  int programViewSet;
};

inline tWspContext* KV_WspOfInput(tWspCntxt* input) {
  return reinterpret_cast<tWspContext*>(input);
}

// The display objects a workspace shows, registered by the display modules.
// Each returns 0 or an error; `show` 1 displays, 0 undisplays.
struct tWspDisplayHooks {
  int (*displayManikin)(KDS_Workst workstation, int graphID, int show);
  // *displayed := 1 when the manikin is displayed on the workstation.
  int (*manikinDisplayed)(KDS_Workst workstation, int graphID, int* displayed);
  // Manikin shade mode of the display: 1 shaded, 0 wireframe.
  int (*getManikinShade)(int graphID, int* mode);
  int (*setManikinShade)(int graphID, int mode);
  int (*displayEnvironment)(KDS_Workst workstation, int graphID, int show);
  // Environment shading: 1 on, 0 off.
  int (*getEnvironmentShade)(int graphID, int* on);
  int (*setEnvironmentShade)(int graphID, int on);
  // Creates an environment display object (`KDS_Environ_Create`).
  int (*createEnvironment)(int envID, int* graphID);
  // Coordinate systems, target lines, vectors (with the kind mask), distance
  // lines, animation arcs and 3D arcs.
  int (*displayObject)(KDS_Workst workstation, int kind, int graphID, int show, int mask);
  // Optional: the box of what the workstation shows of a manikin or an
  // environment graph; 0 with a box, anything else when it shows nothing
  // (`KDS_Manikin_GetMinMaxBox`, `KDS_Environ_GetMinMaxBox`).
  int (*manikinBox)(KDS_Workst workstation, int graphID, KDS_MinMaxBox* box);
  int (*environmentBox)(KDS_Workst workstation, int graphID, KDS_MinMaxBox* box);
  // Optional: the manikin's drawing is rebuilt from the kernel at its next
  // drawing (after its posture, position or measures changed); called by
  // the update of a workspace for the manikins its mask names.
  int (*updateManikin)(int graphID);
};
void KV_WspSetDisplayHooks(const tWspDisplayHooks* hooks);
const tWspDisplayHooks* KV_WspGetDisplayHooks();

// View hooks of the special workspaces: recompute the view of a workspace of
// that type (sight, mirror, camera views), or, for the image import view,
// whether it is to be updated at all.
using tWspViewHook = int (*)(tWspContext* workspace);
void KV_WspSetViewHook(int type, tWspViewHook hook);

// ---------------------------------------------------------------- the list
// 0; 3 for a null out-parameter, 8 no memory, 1 the zoom stack.
int CreateWspCntxt(tWspContext** context);
int InsertWspCntxt(tWspContext* context);    // 0 or 3
int RemoveWspCntxt(tWspContext* context);    // 0, 3 null or empty list
int DestroyWspCntxt(tWspContext** context);  // 0 or 1
int KV_GetNumberOfWorkspaces();              // 3D workspaces
int KV_GetNumberOfPrintableWorkspaces();     // types 0 to 4
tWspContext* KV_GetAllExistingWspCntxts();   // the head or null
using tWspFunc = int (*)(tWspContext* workspace, void* argument);
// Calls `function` for every workspace in list order (the next one is taken
// before each call, so the function may close its workspace); the first
// non-zero result, else 0.
int KV_CallFuncForAllWorkspaces(tWspFunc function, void* argument);
// For KV_CallFuncForAllWorkspaces: appends printable workspaces to the
// null-terminated array of at most 40 entries `argument`; 0.
int KV_CollectWspsWspCntxt(tWspContext* workspace, void* argument);
tWspContext* KV_GetWspContextPointer(int number);

// ---------------------------------------------------------------- updates
int UpdateWorkspace(tWspContext* workspace, int mask);
void UpdateExistingWorkspaces(int mask);
// The mask as the workspace's type reduces it.
int KV_WspReduceMask(int type, int mask);

// ---------------------------------------------------------------- cursors
void KV_SetAppCursorForExistingWorkspaces(DM_ID cursor);
int KV_SetWspCursor(tWspContext* workspace, DM_ID cursor);
int KV_SetWspCursorState(tWspContext* workspace, int state);

// ---------------------------------------------------------------- 3D workspaces
int KV_WorkspaceCreate(DM_ID parent, int minHeight, int minWidth, tWspContext** out);
DM_Int KV_Workspace(DM_CanvasArgs* args);
int KV_WorkspaceInitGraphics(tWspContext* workspace);
void KV_WorkspaceDeInitGraphics(tWspContext* workspace);
void KV_WorkspaceUnDisplayVestra(tWspContext* workspace, int mask);
int KV_WorkspaceDestroy(tWspContext** workspace);
int KV_WorkspaceDestroyWinID(DM_ID window, int flag);
void KV_WorkspaceDisableClose();
int KV_WorkspaceSetBehindMainWindow(DM_ID window, int activate);
int KV_WorkspaceSetTopMost(DM_ID window, int activate);
int KV_WspSetMaskState(tWspContext* workspace, int state);
int KV_InitDefaultView(tWspContext* workspace, KDS_ViewData3D* view);
// The number of the next 3D workspace.
int KV_WspNextNumber();

// ---------------------------------------------------------------- tool bars
// The first argument is the canvas whose `.userdata` holds the context.
int KV_WspSetManikinShadeMode(DM_ID canvas, int mode);
int KV_WspSetGeometryShadeMode(DM_ID canvas, int mode);
int KV_WspSetVisibility(DM_ID canvas, int show);
int KV_WspSetShadowVisMode(DM_ID canvas, int mode, int angle);
int KV_WspGetShadowAvailableFlag(DM_ID canvas);
void KV_WspUpdateShadeMode(int unused);
void KV_WspUpdateVisibilityMode(int unused);
int KV_WspUpdButtonsShadow(tWspContext* workspace, void* flag);
void KV_WspUpdateShadow(int flag);
void KV_WspResetVisMode4AllWorkspaces();
int KV_WspManikinSetDisplay(tWspContext* workspace, int value);

// ---------------------------------------------------------------- diagrams
// A diagram workspace (KV_WSP_DIAGRAM) on a canvas of `window`: the canvas
// gets the context as its user data and "KV_Workspace" as its function,
// which makes the workstation once the canvas is shown.  Null when it
// cannot be made.
tWspContext* KV_WorkspaceOnCanvas(DM_ID canvas, DM_ID window);
// Its graphics ended, the canvas's user data cleared, the context
// destroyed; *workspace null.
void KV_WorkspaceOffCanvas(tWspContext** workspace);

// Calls upwards: the grids of the workspaces (app/toolkit/kvgrid), installed
// while the program loads: a workspace's grid rectangle, the grids'
// highlight, and their section of the configuration files (read early or
// late, written).  An entry not installed does nothing and gives 0.
typedef struct KV_GridOps {
  int (*visibilityUpdateRectangle)(tWspContext* workspace, int flag);
  int (*updateHighlight)(void);
  int (*readOptions)(int early);
  int (*writeOptions)(std::FILE* file);
} KV_GridOps;
// The entries in force (never null).
const KV_GridOps* KV_GetGridOps(void);
// Sets the entries of `ops` that are not null.
void KV_SetGridOps(const KV_GridOps* ops);

}  // extern "C"

#endif  // KORVEL_APP_KVWORKSPACE_H
