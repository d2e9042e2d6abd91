// Grids: rectangular patterns of coarse and fine lines with a translucent
// rectangle behind them, laid into the 3D workspaces as a measuring aid in
// a coordinate plane or a plane of the user's choice and turned about its
// normal.  The grids are listed on the options window's grid page
// ("W_KV_Options.GB_OptVisGrid.GB_VisGrid.LB_Grid"), edited in "W_KV_Grid",
// shown per workspace through "W_KV_GridVisibility" and stored in the
// configuration section GRID.
//
// Each grid owns two display environments: one with its line objects, shown
// in the workspaces where the grid is visible, and one with the rectangle,
// shown only where the workspace draws its geometry shaded.  Visibility is
// the display's: whether the line environment is shown in a workstation.
//
// The module keeps its grids in list order (the options list mirrors them;
// an item's and a visibility row's `.userdata` is the grid's identifier).
// Building counts the lines in double precision; more than
// KV_GRID_MAX_LINES lines are refused like a failed allocation (message 8,
// no lines).
//
// Results are 0 for success unless said otherwise; message numbers are
// shown in "W_KV_Grid" (questions and deletes in "W_KV_Options").  GUI
// thread only.
//
// Grids (main window: Tools; the options' grid page): line patterns with a
// translucent rectangle in a coordinate plane or a plane of the user's choice,
// turned about its normal, coarse lines on every n-th fine line; each grid's
// lines and rectangle in two display environments of their own (the rectangle
// only where the geometry is shaded), at most 100,000 lines (more: message 8,
// none); the grid window "W_KV_Grid" with its rounded and range-checked fields
// (508), names unique (520), picking the plane's place, the colour buttons;
// deleting after the question with the lists renumbered; the visibility window
// "W_KV_GridVisibility" of one workspace (`kvgridcfg.cpp`) and the section
// `GRID`, whose reader replaces all grids and keeps the defaults for values
// outside the window's ranges.
#ifndef KORVEL_APP_TOOLKIT_KVGRID_H
#define KORVEL_APP_TOOLKIT_KVGRID_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/ColorMaterial.h"
#include "graphic/kdsenviron.h"
#include "graphic/kdsworkst.h"
#include "platform/dialog/dm.h"

struct tWspContext;

extern "C" {

enum { KV_GRID_MAX_LINES = 100000 };
// Plane types.
enum { KV_GRID_XY = 0, KV_GRID_XZ = 1, KV_GRID_YZ = 2, KV_GRID_USER = 3 };
// The selection mode while no plane pick runs.
enum { KV_GRID_NO_SELECTION = 4 };

// One plane: point, first and second spanning vector, normal.
struct GridPlane {
  double point[3];
  double first[3];
  double second[3];
  double normal[3];
};

// One set of lines.  Coarse: the intervals count coarse intervals over the
// size, the distances are the coarse spacing.  Fine: the intervals count
// fine intervals per coarse interval, the distances are the fine spacing.
struct GridLineSet {
  double distance[2];
  int32_t intervals[2];
  ColorMaterial* colour;  // owned
};

struct GridDef {
  std::string name;
  int32_t planeType;
  GridPlane user;
  GridPlane xy;
  GridPlane xz;
  GridPlane yz;
  GridPlane* current;  // the plane the type names
  int32_t quadratic;
  float orientation;  // degrees about the normal
  float size[2];
  ColorMaterial* rectangleMaterial;  // owned
  GridLineSet coarse;
  GridLineSet fine;
  int32_t lineCount;
  std::vector<KDS_EnvironObjRec*> lines;  // across the first direction, then the second
  KDS_EnvironRec* lineEnvironment;
  KDS_EnvironObjRec* rectangle;
  KDS_EnvironRec* rectangleEnvironment;
  int32_t listIndex;  // item number in the options list (1 first)
  int32_t id;         // the identifier in the lists' user data
};

// What KV_GridGetData copies.
struct tGridData {
  double plane[12];  // point, first, second spanning vector, normal
  float size[2];
  float orientation;
  GridDef* grid;
};

// Registers the hip-centre sensitivity as update function of "W_KV_Grid"
// (mask 32) once; sets up the point and direction entries of "GB_Plane".
int KV_GridInit(void);
int KV_GridSetHipCenterSensitivity(void);
// A new grid with the defaults, named "Grid n" ("Gitter n" in German) with
// the first free counter value; it becomes the current grid.
int KV_GridAdd(void);
// The grid of list item `item` (1 first) becomes current and fills the
// window; 1 for an item outside the list.
int KV_GridEdit(int item);
// An edit of "W_KV_Grid" (what 1 to 19) on the current grid; 1 without a
// current grid.
int KV_GridModified(int what, DM_ID object, const char* text);
int KV_GridDefault(void);
// Deletes the grids selected in the options list after the question.
int KV_GridDelete(void);
int KV_GridDeleteAll(void);
// Starts picking the plane's position: 0 z, 1 y, 2 x distance (a point),
// 3 a geometry plane.
int KV_GridSelect(int type);
int KV_GridStopSelect(int unused);
// 10 without an active manikin, 1 without its hip centre.
int KV_GridSelectHipCenter(void);
// A colour button of "W_KV_Grid" (rectangle, coarse, fine); 0.
int KV_GridSelectCMCallback(DM_ID button);
int KV_GridUpdateHighlight(void);
// The options list's selection changed (or its highlight box): the
// buttons, the highlight and the workspaces follow.
int KV_GridListSelected(void);
// KV_GridEdit on the one selected item; 1 unless exactly one is selected.
int KV_GridEditSelected(void);
// 3 without a record, 1 for an item outside the list.
int KV_GridGetData(int item, tGridData* data);
// which: 1 coarse, 2 fine, 3 rectangle; 3 without an out argument, 1 for a
// grid not in the list or another `which`.
int KV_GridGetColor(const GridDef* grid, int which, const ColorMaterial** colour);
// 1 when the grid is in the list and its lines are shown in the workstation.
int KV_GridIsDisplayed(const GridDef* grid, KDS_Workst workst);

// The grids in list order, the current grid, the selection mode.
int KV_GridCount(void);
GridDef* KV_GridAt(int index);  // 0 first; null outside
GridDef* KV_GridCurrent(void);
int KV_GridSelectionMode(void);
// Rebuilds the grid's line and rectangle objects and shows them.
int KV_GridRebuild(GridDef* grid);
// Frees every grid and forgets the module state (end of program, tests).
void KV_GridEnd(void);

// ---- Visibility window "W_KV_GridVisibility"
// Connects the window to the workspace of the drawing area and shows it.
int KV_GridVisibilityInit(DM_ID canvas);
// The same for workspace 1; 507 when there is none.
int KV_GridVisibilityInitToFirstWsp(void);
int KV_GridVisibilityIsConnToWsp(DM_ID canvas);
int KV_GridVisibilityDeInit(void);
// Applies the table's states to the connected workspace; 1 when the
// geometry environment or its shade mode cannot be had.
int KV_GridVisibilityUpdate(void);
// The workspace's grids lose both environments in it.
int KV_GridVisibilityWspClosed(DM_ID canvas);
// After a geometry shade-mode change: flag 0 (shaded) shows the rectangle
// of every grid visible in the workspace, another flag removes it.
int KV_GridVisibilityUpdateRectangle(tWspContext* workspace, int flag);
tWspContext* KV_GridVisibilityConnected(void);

// ---- Section GRID
// Writes every grid and the two check boxes; 3 without a file.
int KV_GridWriteGridOptions(std::FILE* file);
// Replaces all grids by those of the section; 2 on a misplaced token or
// without "ENDSECTION" (the grids completed before stay).
int KV_GridReadGridOptions(int early);

}  // extern "C"

#endif  // KORVEL_APP_TOOLKIT_KVGRID_H
