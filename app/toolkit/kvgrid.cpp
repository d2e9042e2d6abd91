// The grids, their window "W_KV_Grid" and the options list; see kvgrid.h.
#include "app/toolkit/kvgrid.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "app/core/appcntxt.h"
#include "app/core/kvdisplay.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvgraphadmin.h"
#include "app/core/kvmessage.h"
#include "app/core/kvupdate.h"
#include "app/core/kvworkspace.h"
#include "app/core/options.h"
#include "app/toolkit/kvcolmat.h"
#include "app/toolkit/kvdirselect.h"
#include "app/toolkit/kvgrid_detail.h"
#include "app/toolkit/kvpointselect.h"
#include "app/toolkit/select.h"
#include "base/baseutils.h"
#include "base/cm_interface.h"
#include "base/matfunc.h"
#include "base/msgfile.h"
#include "base/str.h"
#include "geom/kgs.h"
#include "graphic/bdm.h"
#include "misc/report/report_text.h"
#include "ngkernel/flat_interface/kvs.h"

namespace kvgrid_detail {
namespace {

// Doubles as the prefix that Win puts before a field path and as the owner of messages and of the
// update function.
constexpr const char* kWindow = "W_KV_Grid";
constexpr const char* kOptionsWindow = "W_KV_Options";
constexpr double kPi = 3.141592653589793;
constexpr int kNoMemory = 8;
constexpr int kInvalid = 508;
constexpr int kNameTaken = 520;
constexpr int kRedrawAll = 0x10000000;
constexpr int kEnvironmentKind = 4;

// Shared by the whole grid code. The vector owns the grids, and their order is the order of the
// options list. `current` is a plain pointer to the grid being edited, so it has to be cleared
// before that grid is freed. `widgetPoint` and `widgetNormal` hold the last plane shown or chosen,
// so that a new point can be joined with the old normal and the other way round.
struct State {
  std::vector<std::unique_ptr<GridDef>> grids;
  GridDef* current = nullptr;
  int counter = 0;
  // Identifiers go up and are not reused after a deletion. The selection and visibility of a grid
  // can therefore be carried across a change of list positions.
  int nextId = 1;
  int selectionMode = KV_GRID_NO_SELECTION;
  double widgetPoint[3] = {0, 0, 0};
  double widgetNormal[3] = {0, 0, 1};
  bool registered = false;
};
State g;

DM_ID Obj(const std::string& path) { return KV_FindObject(path.c_str()); }
// Paths are given relative to the grid window: "ET_GridName" is looked up as
// "W_KV_Grid.ET_GridName". The result is null when there is no such object, which the setters
// below accept.
DM_ID Win(const std::string& path) { return Obj(std::string(kWindow) + "." + path); }

void Show(long number, const char* owner = kWindow) {
  KV_Message(owner, KV_SEV_ERROR, KV_MB_OK, number, nullptr, 0);
}

// Fixed-point text with "." and `decimals` decimals; "-0.0" is "0.0".
std::string Fixed(double value, int decimals) {
  // A negative value that rounds to zero loses its sign here: -0.04 with one decimal gives "-0.0",
  // which has no character besides "-", "0" and ".", and so becomes "0.0".
  char text[64];
  if (std::fabs(value) <= 100000) {
    StrFromDoubleDP(text, sizeof text, value, decimals);
  } else {
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
  }
  std::string s = text;
  if (s.size() > 1 && s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
  return s;
}

// A null object is ignored here and in the setters below, so the grid code can run while a window
// or field does not exist.
void SetText(DM_ID object, const std::string& text) {
  if (object) BdmSetString(object, DMA_content, 0, text.c_str());
}
// A missing object and a missing text both read as an empty string, so the caller cannot tell them
// apart.
std::string GetText(DM_ID object) {
  const char* t = object ? BdmGetStringEx(object, DMA_content, 0, 0) : nullptr;
  return t ? t : "";
}
void SetSensitive(DM_ID object, bool on) {
  if (object) BdmSetBoolean(object, DMA_sensitive, 0, on ? 1 : 0);
}
void SetVisible(DM_ID object, bool on) {
  if (object) BdmSetBoolean(object, DMA_visible, 0, on ? 1 : 0);
}

DM_Attribute CurValue() { return KV_GetUserAttribute(".curvalue"); }

// Finds the list position from 0, or -1. Addresses alone are compared and `grid` is not
// dereferenced, so the exported functions can use it to check a pointer from outside before they
// read through it.
int Index(const GridDef* grid) {
  for (std::size_t k = 0; k < g.grids.size(); ++k)
    if (g.grids[k].get() == grid) return static_cast<int>(k);
  return -1;
}

// Has to follow a change in the order or number of grids. Rename uses `listIndex` to address the
// list item and to recognise the row of the visibility table.
void Renumber() {
  for (std::size_t k = 0; k < g.grids.size(); ++k)
    g.grids[k]->listIndex = static_cast<int32_t>(k + 1);
}

// ---- The options list and the visibility table ------------------------------

// Item k of the options list (1 first) is selected.
bool ItemSelected(int item) {
  DM_ID list = Obj(kOptionsList);
  return list && item >= 1 && item <= BdmGetInteger(list, DMA_itemcount, 0) &&
         BdmGetBoolean(list, DMA_active, static_cast<DM_UInt>(item));
}

// Writes both lists from the grids; `selected` and `visible` give the
// item's selection and the row's state by grid identifier (new grids:
// unselected and visible).
void WriteLists(const std::map<int, bool>& selected, const std::map<int, bool>& visible) {
  // The table has a header in row 1, so it has one row more than there are grids, and grid k
  // stands in list item k and table row k + 1. With 3 grids the list has 3 items and the table 4
  // rows.
  const int n = static_cast<int>(g.grids.size());
  if (DM_ID list = Obj(kOptionsList)) {
    BdmSetInteger(list, DMA_itemcount, 0, n);
    for (int k = 1; k <= n; ++k) {
      const GridDef& grid = *g.grids[k - 1];
      BdmSetString(list, DMA_content, static_cast<DM_UInt>(k), grid.name.c_str());
      // The identifier is stored with the item, since the item's position changes when an earlier
      // grid is deleted.
      BdmSetInteger(list, DMA_userdata, static_cast<DM_UInt>(k), grid.id);
      const auto s = selected.find(grid.id);
      BdmSetBoolean(list, DMA_active, static_cast<DM_UInt>(k), s != selected.end() && s->second);
    }
  }
  if (DM_ID table = Obj(kVisibilityTable)) {
    BdmSetInteger(table, DMA_rowcount, 0, n + 1);
    for (int k = 1; k <= n; ++k) {
      const GridDef& grid = *g.grids[k - 1];
      const auto row = static_cast<DM_UInt>(k + 1);
      BdmSetStringIdx(table, DMA_content, row, 1, std::to_string(k).c_str());
      BdmSetStringIdx(table, DMA_content, row, 2, grid.name.c_str());
      BdmSetIntegerIdx(table, DMA_userdata, row, 2, grid.id);
      // A grid without an entry counts as visible, the opposite of the selection above, where no
      // entry means unselected. A newly added grid gets its initial state this way.
      const auto v = visible.find(grid.id);
      const bool on = v == visible.end() || v->second;
      BdmSetBooleanIdx(table, DMA_active, row, 1, on);
      BdmSetBooleanIdx(table, DMA_active, row, 2, on);
    }
  }
}

// Saves the state of both lists by grid identifier. It relies on grid k still standing in item k +
// 1, so it must run before a grid is added to or erased from the vector; WriteLists restores the
// state afterwards.
void ReadLists(std::map<int, bool>* selected, std::map<int, bool>* visible) {
  DM_ID list = Obj(kOptionsList);
  DM_ID table = Obj(kVisibilityTable);
  const int items = list ? static_cast<int>(BdmGetInteger(list, DMA_itemcount, 0)) : 0;
  const int rows = table ? static_cast<int>(BdmGetInteger(table, DMA_rowcount, 0)) : 0;
  for (std::size_t k = 0; k < g.grids.size(); ++k) {
    const int id = g.grids[k]->id;
    const int item = static_cast<int>(k) + 1;
    (*selected)[id] = item <= items && BdmGetBoolean(list, DMA_active, static_cast<DM_UInt>(item));
    // The header shifts the row by one more. A grid whose row does not exist gets no entry, which
    // WriteLists takes as visible.
    if (item + 1 <= rows)
      (*visible)[id] = BdmGetBooleanIdx(table, DMA_active, static_cast<DM_UInt>(item + 1), 2);
  }
}

// Deleting needs at least one selected item and editing exactly one. The count comes from the list
// itself, not from the grids, so the list has to be up to date before this is called.
void UpdateButtons() {
  DM_ID list = Obj(kOptionsList);
  const int n = list ? static_cast<int>(BdmGetInteger(list, DMA_itemcount, 0)) : 0;
  int selected = 0;
  for (int k = 1; k <= n; ++k)
    if (BdmGetBoolean(list, DMA_active, static_cast<DM_UInt>(k))) ++selected;
  const std::string box = "W_KV_Options.GB_OptVisGrid.GB_VisGrid.";
  SetSensitive(Obj(box + "PB_Delete"), selected >= 1);
  SetSensitive(Obj(box + "PB_Edit"), selected == 1);
}

// ---- Building ----------------------------------------------------------------

void Add(double* r, const double* a, double s) {
  for (int k = 0; k < 3; ++k) r[k] += s * a[k];
}

// The workstations of the workspaces that show the environment.
std::vector<KDS_Workst> ShownIn(const KDS_EnvironRec* env) {
  std::vector<KDS_Workst> shown;
  tWspContext* head = KV_GetAllExistingWspCntxts();
  // The contexts form a ring, so the walk ends when the next one is the head again. An empty ring
  // gives an empty result.
  for (tWspContext* w = head; w; w = w->next == head ? nullptr : w->next)
    if (w->workstation && KDS_Environ_IsDisplayed(env, w->workstation))
      shown.push_back(w->workstation);
  return shown;
}

// Leaves the grid without lines and rectangle but keeps its colours, plane and rectangle
// environment, ready for Build. If the new line environment cannot be created the pointer stays
// null, and ShowObjects then skips the lines.
void DeleteObjects(GridDef& grid) {
  // The lines go with their environment in one pass over the display's
  // links (deleting them one by one walks the links once per line); a new
  // environment takes its place where the old one was shown.
  for (KDS_EnvironObjRec*& line : grid.lines) {
    int32_t linked = 0;
    // Deletes singly the lines that the environment will not take along: those not linked to it,
    // those whose state cannot be read, and all of them when there is no environment. Linked lines
    // must be left alone here, or they would be deleted twice.
    if (line &&
        (!grid.lineEnvironment || KDS_EnvironObj_IsDisplayed(line, &linked) != 0 || !linked))
      KDS_EnvironObj_Delete(&line);
  }
  if (grid.lineEnvironment && !grid.lines.empty()) {
    // The workstations have to be collected before the deletion, because the old environment is
    // what they are asked about.
    const std::vector<KDS_Workst> shown = ShownIn(grid.lineEnvironment);
    KDS_Environ_Delete(&grid.lineEnvironment);
    if (KDS_Environ_Create(kEnvironmentKind, &grid.lineEnvironment) != 0)
      grid.lineEnvironment = nullptr;
    for (KDS_Workst ws : shown)
      if (grid.lineEnvironment) KDS_Environ_Display(grid.lineEnvironment, ws);
  }
  // The vector may still hold pointers to lines that went with the environment, so it must be
  // emptied before anything walks it again.
  grid.lines.clear();
  grid.lineCount = 0;
  if (grid.rectangle) KDS_EnvironObj_Delete(&grid.rectangle);
  grid.rectangle = nullptr;
}

// The number of lines across the first and the second direction, in double
// precision (not finite or negative when the grid's values are unusable).
void LineCounts(const GridDef& grid, double* a, double* b) {
  *a = std::floor(static_cast<double>(grid.size[0]) / grid.fine.distance[0]) + 1;
  *b = grid.quadratic ? *a
                      : std::floor(static_cast<double>(grid.size[1]) / grid.fine.distance[1]) + 1;
}

// The lines of the first direction stand first in `lines`, followed by those of the second. The
// limit by `lineCount` covers a build that stopped early: if 41 lines were due and 30 were made,
// the result is 30.
int FirstFamilyCount(const GridDef& grid) {
  double a = 0, b = 0;
  LineCounts(grid, &a, &b);
  return static_cast<int>(std::min<double>(a, grid.lineCount));
}

// Has to agree with the rule by which Build chooses coarse lines. With 5 fine intervals and 41
// lines in the first direction, index 5 is coarse, index 41 is the first line of the second
// direction and coarse, and index 42 is fine. The lower limit of 1 avoids a remainder by zero.
bool IsCoarse(const GridDef& grid, int index, int firstCount) {
  const int fnx = std::max(1, grid.fine.intervals[0]);
  const int fny = std::max(1, grid.fine.intervals[1]);
  return index < firstCount ? index % fnx == 0 : (index - firstCount) % fny == 0;
}

// Gives existing lines their new colour without a rebuild. Only the coarse or only the fine lines
// are touched, as `coarse` says.
void ColourLines(GridDef& grid, bool coarse) {
  const int first = FirstFamilyCount(grid);
  for (int k = 0; k < static_cast<int>(grid.lines.size()); ++k)
    if (grid.lines[k] && IsCoarse(grid, k, first) == coarse)
      KDS_EnvironObj_SetColorMaterial(grid.lines[k],
                                      coarse ? grid.coarse.colour : grid.fine.colour);
}

// Returns false and adds nothing when the display object cannot be made, which ends the loops in
// Build. A line that was made is put into the vector at once, so that DeleteObjects will find it.
bool MakeLine(GridDef& grid, const double* from, const double* to, bool coarse) {
  t3DPoint points[2] = {{from[0], from[1], from[2]}, {to[0], to[1], to[2]}};
  const tPolyline data{2, points};
  KDS_EnvironObjRec* line = nullptr;
  if (KDS_EnvironObj_CreateWithData(KDS_ENV_DATA_POLYLINE, grid.name.c_str(), &data, &line) != 0 ||
      !line)
    return false;
  grid.lines.push_back(line);
  grid.lineCount = static_cast<int32_t>(grid.lines.size());
  KDS_EnvironObj_SetLineAttr(line, 0, 0, 1);
  KDS_EnvironObj_SetColorMaterial(line, coarse ? grid.coarse.colour : grid.fine.colour);
  return true;
}

// Replaces the display objects by new ones from the grid's values. The old ones go first, so a
// grid refused further down is left with neither lines nor rectangle. ShowObjects has to follow
// before the new ones can be seen.
void Build(GridDef& grid) {
  DeleteObjects(grid);
  SetCurrentPlane(grid);
  const GridPlane& plane = *grid.current;
  double rot[16], u[3], v[3];
  // The orientation is in degrees and turns the two in-plane vectors about the normal; u and v are
  // the directions actually drawn. The stored plane keeps its unturned vectors.
  MAT_MakeRot(rot, plane.normal, grid.orientation * kPi / 180.0);
  MAT_MulMDirV(u, rot, plane.first);
  MAT_MulMDirV(v, rot, plane.second);
  const double sx = grid.size[0], sy = grid.size[1];
  double a = 0, b = 0;
  LineCounts(grid, &a, &b);
  // Unusable values or more lines than the cap: as a failed allocation.
  if (!(a >= 1) || !(b >= 1) || !(a + b <= KV_GRID_MAX_LINES)) {
    Show(kNoMemory);
    return;
  }
  const int na = static_cast<int>(a), nb = static_cast<int>(b);
  grid.lines.reserve(static_cast<std::size_t>(na + nb));
  const double* p = plane.point;
  // A quadratic grid takes the spacing of the first direction for both, in line with LineCounts,
  // which does the same with the number of lines.
  const double fdy = grid.quadratic ? grid.fine.distance[0] : grid.fine.distance[1];
  const int fnx = std::max(1, grid.fine.intervals[0]);
  const int fny = std::max(1, grid.fine.intervals[1]);
  bool ok = true;
  for (int i = 0; i < na && ok; ++i) {
    // The grid is centred on the plane's point, so offsets run from minus half the size. With size
    // 4000 and spacing 100 the 41 lines lie from -2000 to 2000. With size 4050 there are also 41
    // lines, from -2025 to 1975, and the last one stops short of the edge at 2025.
    const double d = i * grid.fine.distance[0];
    double from[3] = {p[0], p[1], p[2]}, to[3];
    Add(from, u, d - sx / 2);
    std::copy(from, from + 3, to);
    Add(from, v, -sy / 2);
    Add(to, v, sy / 2);
    // Every fnx-th line counted from the first is coarse. Coarse lines are not extra objects; they
    // are fine lines in another colour.
    ok = MakeLine(grid, from, to, i % fnx == 0);
  }
  for (int j = 0; j < nb && ok; ++j) {
    const double d = j * fdy;
    double from[3] = {p[0], p[1], p[2]}, to[3];
    Add(from, v, d - sy / 2);
    std::copy(from, from + 3, to);
    Add(from, u, -sx / 2);
    Add(to, u, sx / 2);
    ok = MakeLine(grid, from, to, j % fny == 0);
  }
  // After a failure the lines made so far stay in the grid and are shown, but no rectangle is
  // made.
  if (!ok) return;
  t3DPoint corners[4];
  double c[3] = {p[0], p[1], p[2]};
  Add(c, u, -sx / 2);
  Add(c, v, -sy / 2);
  // The corners are reached by walking round from the first one, each step starting where the last
  // ended. With the size 4000 by 8000, measured along u and v, they are (-2000, -4000), (2000,
  // -4000), (2000, 4000) and (-2000, 4000).
  const double* steps[4] = {nullptr, u, v, u};
  const double signs[4] = {0, sx, sy, -sx};
  for (int k = 0; k < 4; ++k) {
    if (steps[k]) Add(c, steps[k], signs[k]);
    corners[k] = t3DPoint{c[0], c[1], c[2]};
  }
  const tPolyline polygon{4, corners};
  if (KDS_EnvironObj_CreateWithData(KDS_ENV_DATA_POLYGON, grid.name.c_str(), &polygon,
                                    &grid.rectangle) != 0) {
    grid.rectangle = nullptr;
    return;
  }
  KDS_EnvironObj_SetColorMaterial(grid.rectangle, grid.rectangleMaterial);
}

// Links the objects to the grid's two environments. Lines and rectangle have separate ones so that
// the rectangle can be left out of a workspace that shows the lines.
void ShowObjects(GridDef& grid) {
  if (grid.lineEnvironment)
    for (KDS_EnvironObjRec* line : grid.lines)
      if (line) KDS_EnvironObj_Display(line, grid.lineEnvironment);
  if (grid.rectangle && grid.rectangleEnvironment)
    KDS_EnvironObj_Display(grid.rectangle, grid.rectangleEnvironment);
}

// The highlight has to be set again at the end, because the lines and the rectangle are new
// objects.
void BuildAndShow(GridDef& grid) {
  Build(grid);
  ShowObjects(grid);
  KV_GridUpdateHighlight();
}

// Releases what the grid owns and leaves a null pointer in the slot. The caller has to remove the
// slot from the vector before anything walks the grids again.
void FreeGrid(std::unique_ptr<GridDef>& grid) {
  if (!grid) return;
  // The environment takes its lines along.
  for (KDS_EnvironObjRec*& line : grid->lines) {
    int32_t linked = 0;
    if (line && (KDS_EnvironObj_IsDisplayed(line, &linked) != 0 || !linked))
      KDS_EnvironObj_Delete(&line);
  }
  // With the vector empty, DeleteObjects below does not create a replacement line environment and
  // has only the rectangle left to delete.
  grid->lines.clear();
  if (grid->lineEnvironment) KDS_Environ_Delete(&grid->lineEnvironment);
  DeleteObjects(*grid);
  if (grid->rectangleEnvironment) KDS_Environ_Delete(&grid->rectangleEnvironment);
  // The materials go last, after the display objects that were coloured with them.
  for (ColorMaterial** c : {&grid->coarse.colour, &grid->fine.colour, &grid->rectangleMaterial})
    if (*c) CM_Destroy(c);
  grid.reset();
}

// ---- Defaults ----------------------------------------------------------------

void DefaultPlane(GridPlane& plane, double nx, double ny, double nz) {
  plane = GridPlane{};
  plane.normal[0] = nx, plane.normal[1] = ny, plane.normal[2] = nz;
  MAT_SpanningVectorsFromNormal(plane.first, plane.second, plane.normal);
}

void Recolour(ColorMaterial** slot, float r, float gr, float b) {
  if (*slot) CM_Destroy(slot);
  CM_CreateFromRGB(r, gr, b, slot);
}

// Resets the geometry and colours but not the name, identifier, environments or display objects;
// the caller has to rebuild. Material pointers must be null or valid on entry, since those that
// are not null are destroyed.
void Defaults(GridDef& grid) {
  grid.planeType = KV_GRID_XY;
  DefaultPlane(grid.xy, 0, 0, 1);
  DefaultPlane(grid.xz, 0, 1, 0);
  DefaultPlane(grid.yz, 1, 0, 0);
  // The user plane starts as a copy of the xy plane, so it is usable before anything has been
  // picked.
  grid.user = grid.xy;
  grid.orientation = 0;
  grid.size[0] = 4000;
  grid.size[1] = 8000;
  grid.quadratic = 0;
  const tFullMaterial material{
      {0, 0, 0, 0.4f}, {0.4f, 0.4f, 0.4f, 0.4f}, {0.2f, 0.2f, 0.2f, 0.4f}, {0, 0, 0, 0.4f}};
  if (grid.rectangleMaterial) CM_Destroy(&grid.rectangleMaterial);
  CM_CreateFromFullMaterial(&material, &grid.rectangleMaterial);
  // With the sizes 4000 and 8000 and a coarse distance of 500 this gives 8 and 16 coarse
  // intervals. Five fine intervals in each coarse one give a fine distance of 100.
  for (int k = 0; k < 2; ++k) {
    grid.coarse.distance[k] = 500;
    grid.coarse.intervals[k] = static_cast<int32_t>(std::floor(grid.size[k] / 500.0 + 0.5));
    grid.fine.intervals[k] = 5;
    grid.fine.distance[k] = grid.coarse.distance[k] / 5;
  }
  Recolour(&grid.coarse.colour, 0.9f, 0.9f, 0.9f);
  Recolour(&grid.fine.colour, 0.3f, 0.3f, 0.3f);
  SetCurrentPlane(grid);
}

// ---- The window ----------------------------------------------------------------

const char* const kRadio[4] = {"GB_Plane.RB_xyPlane", "GB_Plane.RB_xzPlane", "GB_Plane.RB_yzPlane",
                               "GB_Plane.RB_UserDefined"};
constexpr const char* kPointWidget = "GB_Plane.GB_PointOnPlane";
constexpr const char* kNormalWidget = "GB_Plane.GB_Normal";
constexpr const char* kCoarse = "GB_Gridlines.GB_CoarseGrid.";
constexpr const char* kFine = "GB_Gridlines.GB_FineGrid.";
// Indexed by the selection type, in the same order as the radio buttons: the button that starts
// the selection, then the one that stops it. The xy plane comes with the Z buttons because its z
// coordinate is what is picked.
const char* const kSelectButtons[4][2] = {{"GB_Plane.PB_SelectZ", "GB_Plane.PB_StopZ"},
                                          {"GB_Plane.PB_SelectY", "GB_Plane.PB_StopY"},
                                          {"GB_Plane.PB_SelectX", "GB_Plane.PB_StopX"},
                                          {"GB_Plane.PB_SelectPlane", "GB_Plane.PB_StopPlane"}};

// Writes the material both to a named colour object and to the button's background. Without a
// material both stay as they are.
void ShowColour(const char* colour, const char* button, const ColorMaterial* material) {
  if (!material) return;
  if (DM_ID c = Obj(colour)) KV_ColMat_UpdateRGBColor(c, material);
  if (DM_ID b = Win(button)) KV_ColMat_UpdateRGBBackgrColor(b, material);
}

// Sets each of the four buttons explicitly, so the previous one is switched off as well.
void SetRadio(int type) {
  for (int k = 0; k < 4; ++k)
    if (DM_ID r = Win(kRadio[k])) BdmSetBoolean(r, DMA_active, 0, k == type);
}

// Copies the current plane into the shared widget values before showing it. A point chosen next is
// then joined with the normal of this plane, not with one left from an earlier grid.
void ShowWidgets(const GridDef& grid) {
  const GridPlane& plane = *grid.current;
  std::copy(plane.point, plane.point + 3, g.widgetPoint);
  std::copy(plane.normal, plane.normal + 3, g.widgetNormal);
  if (DM_ID p = Win(kPointWidget)) KV_PointSelectSetPoint(p, plane.point);
  if (DM_ID n = Win(kNormalWidget)) {
    KV_DirSelectSetStartPoint(n, plane.point);
    KV_DirSelectSetVector(n, plane.normal);
  }
}

void SecondSensitive(bool on) {
  for (const std::string& path :
       {std::string("GB_Grid.GB_Size.ET_SizeY"), std::string(kCoarse) + "ET_NrIntervalsY",
        std::string(kCoarse) + "ET_DistanceY", std::string(kFine) + "ET_NrIntervalsY",
        std::string(kFine) + "ET_DistanceY"})
    SetSensitive(Win(path), on);
}

// Only the values are copied; the fields of the second direction are written by the callers.
void FollowFirst(GridDef& grid) {
  grid.size[1] = grid.size[0];
  grid.coarse.distance[1] = grid.coarse.distance[0];
  grid.coarse.intervals[1] = grid.coarse.intervals[0];
  grid.fine.distance[1] = grid.fine.distance[0];
  grid.fine.intervals[1] = grid.fine.intervals[0];
}

// Shows a grid in the window, and also brings its values into range: the orientation is limited
// and a quadratic grid gets equal directions. It does not rebuild the display objects.
void Fill(GridDef& grid) {
  SetText(Win("ET_GridName"), grid.name);
  SetCurrentPlane(grid);
  SetRadio(grid.planeType);
  // The three distances are shown whichever plane is chosen, since each plane keeps its own point.
  SetText(Win("GB_Plane.ET_zDistance"), Fixed(grid.xy.point[2], 1));
  SetText(Win("GB_Plane.ET_yDistance"), Fixed(grid.xz.point[1], 1));
  SetText(Win("GB_Plane.ET_xDistance"), Fixed(grid.yz.point[0], 1));
  ShowWidgets(grid);
  // Written as a negation so that a NaN becomes 0 too. An orientation of 270 becomes 180.
  if (!(grid.orientation >= 0)) grid.orientation = 0;
  if (grid.orientation > 180) grid.orientation = 180;
  if (DM_ID sb = Win("GB_Grid.GB_Orientation.SB_Orientation"))
    if (DM_Attribute cur = CurValue())
      BdmSetInteger(sb, cur, 0, static_cast<DM_Int>(grid.orientation));
  SetText(Win("GB_Grid.GB_Orientation.ET_Orientation"), Fixed(grid.orientation, 0));
  if (DM_ID cb = Win("GB_Grid.GB_Size.CB_QuadraticGrid"))
    BdmSetBoolean(cb, DMA_active, 0, grid.quadratic ? 1 : 0);
  if (grid.quadratic) FollowFirst(grid);
  SetText(Win("GB_Grid.GB_Size.ET_SizeX"), Fixed(grid.size[0], 1));
  SetText(Win("GB_Grid.GB_Size.ET_SizeY"), Fixed(grid.size[1], 1));
  ShowColour("CurrentRectangleColor", "GB_Grid.BI_Color", grid.rectangleMaterial);
  const char* axis[2] = {"X", "Y"};
  for (int k = 0; k < 2; ++k) {
    const std::string c = std::string(kCoarse), f = std::string(kFine);
    // Shows the quotient and not the stored whole number: size 4200 with distance 500 is shown as
    // 8.40, while `intervals` holds 8.
    SetText(Win(c + "ET_NrIntervals" + axis[k]), Fixed(grid.size[k] / grid.coarse.distance[k], 2));
    SetText(Win(c + "ET_Distance" + axis[k]), Fixed(grid.coarse.distance[k], 1));
    SetText(Win(f + "ET_NrIntervals" + axis[k]), std::to_string(grid.fine.intervals[k]));
    SetText(Win(f + "ET_Distance" + axis[k]),
            Fixed(grid.coarse.distance[k] / grid.fine.intervals[k], 1));
  }
  ShowColour("CurrentCoarseGridColor", "GB_Gridlines.GB_CoarseGrid.BI_Color", grid.coarse.colour);
  ShowColour("CurrentFineGridColor", "GB_Gridlines.GB_FineGrid.BI_Color", grid.fine.colour);
  SecondSensitive(!grid.quadratic);
}

// ---- Edits ----------------------------------------------------------------------

// Precision of the field of an edit; -1: an integer field.
int Decimals(int what) {
  if (what == 14 || what == 15) return 2;
  if (what == 18 || what == 19) return -1;
  return 1;
}

std::string Format(double value, int decimals) {
  return decimals < 0 ? std::to_string(static_cast<long long>(value)) : Fixed(value, decimals);
}

// Reads the edited number as the field's precision rounds it; false for a
// text that is no number.  The field shows the rounded text when it
// differs from the entered one.
bool ReadNumber(int what, DM_ID object, const std::string& entered, double* value) {
  const int decimals = Decimals(what);
  auto parse = [decimals](const std::string& text, double* out) {
    if (decimals < 0) {
      int n = 0;
      if (StrToInt(text.c_str(), &n) != 0) return false;
      *out = n;
      return true;
    }
    return StrToDouble(text.c_str(), out) == 0 && std::isfinite(*out);
  };
  if (!parse(entered, value)) return false;
  const std::string rounded = Format(*value, decimals);
  if (rounded != entered) {
    SetText(object, rounded);
    // The rounded text is read again so that the grid gets exactly what the field shows. "12.34"
    // in a field with one decimal becomes "12.3", and the value used is 12.3.
    if (!parse(rounded, value)) return false;
  }
  return true;
}

// Reports the refused entry and puts the old value back into the field. The result goes out
// through KV_GridModified: 1 for the plane distances, 0 for the other fields.
int Invalid(int what, DM_ID object, double previous) {
  Show(kInvalid);
  // The integer fields show their previous value with two decimals.
  SetText(object, Fixed(previous, Decimals(what) < 0 ? 2 : Decimals(what)));
  return what >= 6 && what <= 8 ? 1 : 0;
}

// Gives the value a refused field returns to. It reads the grid, so it has to be called before the
// edit changes anything. For the coarse counts it forms the quotient again, because the stored
// number has lost its fraction.
double Previous(const GridDef& grid, int what) {
  switch (what) {
    case 6:
      return grid.xy.point[2];
    case 7:
      return grid.xz.point[1];
    case 8:
      return grid.yz.point[0];
    case 12:
    case 13:
      return grid.size[what - 12];
    case 14:
    case 15:
      return grid.size[what - 14] / grid.coarse.distance[what - 14];
    case 16:
    case 17:
      return grid.coarse.distance[what - 16];
    case 18:
    case 19:
      return grid.fine.intervals[what - 18];
    default:
      return 0;
  }
}

int Rename(GridDef& grid, DM_ID object, const char* text) {
  const std::string name = text ? text : "";
  // Names are kept unique. A name already in the list is refused with a message, the field gets
  // the old name back, and the result is 0 just as after a successful change.
  for (const auto& other : g.grids)
    if (other->name == name) {
      Show(kNameTaken);
      SetText(object, grid.name);
      return 0;
    }
  grid.name = name;
  if (DM_ID list = Obj(kOptionsList))
    BdmSetString(list, DMA_content, static_cast<DM_UInt>(grid.listIndex), name.c_str());
  if (DM_ID table = Obj(kVisibilityTable)) {
    // The row is found by the number in its first column, not by its position, and compared with
    // `listIndex`. Row 1 is the header and is left out.
    const int rows = static_cast<int>(BdmGetInteger(table, DMA_rowcount, 0));
    for (int row = 2; row <= rows; ++row) {
      const char* number = BdmGetStringIdx(table, DMA_content, static_cast<DM_UInt>(row), 1);
      int n = 0;
      if (number && StrToInt(number, &n) == 0 && n == grid.listIndex)
        BdmSetStringIdx(table, DMA_content, static_cast<DM_UInt>(row), 2, name.c_str());
    }
  }
  return 0;
}

// The second-direction field path of a first-direction one.
DM_ID Field(const char* group, const char* name, int axis) {
  // Field(kCoarse, "ET_Distance", 1) finds "W_KV_Grid.GB_Gridlines.GB_CoarseGrid.ET_DistanceY";
  // axis 0 gives the name ending in X.
  return Win(std::string(group) + name + (axis == 0 ? "X" : "Y"));
}

// Returns -1 when the caller should rebuild, otherwise the result of a refused entry. Ranges are
// checked before the first write, so a refused value leaves the grid unchanged. In a quadratic
// grid a change in the first direction is copied to the second, values and fields alike.
int ApplyNumber(GridDef& grid, int what, DM_ID object, double value) {
  const bool q = grid.quadratic != 0;
  switch (what) {
    case 6:
    case 7:
    case 8: {
      if (std::fabs(value) > 1000000) return Invalid(what, object, Previous(grid, what));
      GridPlane* planes[3] = {&grid.xy, &grid.xz, &grid.yz};
      // The index picks the coordinate across the plane: code 6 sets z of the xy plane, 7 sets y
      // of the xz plane and 8 sets x of the yz plane. Entering a distance also makes that plane
      // the chosen one.
      planes[what - 6]->point[2 - (what - 6)] = value;
      grid.planeType = what - 6;
      SetCurrentPlane(grid);
      SetRadio(grid.planeType);
      return -1;
    }
    case 12:
    case 13: {
      const int k = what - 12;
      if (!(value > 0 && value <= 1000000)) return Invalid(what, object, Previous(grid, what));
      grid.size[k] = static_cast<float>(value);
      // A new size keeps the coarse distance and lets the count follow: 4200 at a distance of 500
      // gives 8 intervals and the field text 8.40. The fine distance depends on the coarse
      // distance alone and so stays valid.
      grid.coarse.intervals[k] =
          static_cast<int32_t>(std::floor(grid.size[k] / grid.coarse.distance[k]));
      const std::string quotient = Fixed(grid.size[k] / grid.coarse.distance[k], 2);
      SetText(Field(kCoarse, "ET_NrIntervals", k), quotient);
      if (k == 0 && q) {
        grid.size[1] = grid.size[0];
        grid.coarse.intervals[1] = grid.coarse.intervals[0];
        SetText(Field(kCoarse, "ET_NrIntervals", 1), quotient);
        SetText(Win("GB_Grid.GB_Size.ET_SizeY"), GetText(object));
      }
      return -1;
    }
    case 14:
    case 15: {
      const int k = what - 14;
      if (!(value >= 1 && value <= 10000)) return Invalid(what, object, Previous(grid, what));
      grid.coarse.intervals[k] = static_cast<int32_t>(std::floor(value));
      // The distance comes from the entered fraction, not from the stored whole number. With size
      // 4000, an entry of 7.5 stores 7 intervals and a distance of 533.33, shown as 533.3.
      grid.coarse.distance[k] = grid.size[k] / value;
      SetText(Field(kCoarse, "ET_Distance", k), Fixed(grid.coarse.distance[k], 1));
      if (k == 0 && q) {
        grid.coarse.distance[1] = grid.coarse.distance[0];
        grid.coarse.intervals[1] = grid.coarse.intervals[0];
        SetText(Field(kCoarse, "ET_Distance", 1), Fixed(grid.coarse.distance[1], 1));
      }
      // The fine distance has to follow the coarse one. At 533.33 with 5 fine intervals it is
      // 106.67, shown as 106.7; without this step Build would go on using the old spacing.
      grid.fine.distance[k] = grid.coarse.distance[k] / grid.fine.intervals[k];
      SetText(Field(kFine, "ET_Distance", k), Fixed(grid.fine.distance[k], 1));
      if (k == 0 && q) {
        grid.fine.distance[1] = grid.fine.distance[0];
        SetText(Field(kFine, "ET_Distance", 1), Fixed(grid.fine.distance[1], 1));
        SetText(Field(kCoarse, "ET_NrIntervals", 1), GetText(object));
      }
      return -1;
    }
    case 16:
    case 17: {
      const int k = what - 16;
      // The lower limit also bounds the count below: sizes entered in the window go up to 1000000,
      // so the quotient is at most 10000000 and fits the 32-bit integer.
      if (!(value >= 0.1)) return Invalid(what, object, Previous(grid, what));
      grid.coarse.distance[k] = value;
      grid.coarse.intervals[k] = static_cast<int32_t>(std::floor(grid.size[k] / value));
      const std::string quotient = Fixed(grid.size[k] / value, 2);
      SetText(Field(kCoarse, "ET_NrIntervals", k), quotient);
      if (k == 0 && q) {
        grid.coarse.distance[1] = grid.coarse.distance[0];
        grid.coarse.intervals[1] = grid.coarse.intervals[0];
        SetText(Field(kCoarse, "ET_NrIntervals", 1), quotient);
      }
      grid.fine.distance[k] = value / grid.fine.intervals[k];
      SetText(Field(kFine, "ET_Distance", k), Fixed(grid.fine.distance[k], 1));
      if (k == 0 && q) {
        SetText(Field(kCoarse, "ET_Distance", 1), GetText(object));
        grid.fine.distance[1] = grid.fine.distance[0];
        SetText(Field(kFine, "ET_Distance", 1), Fixed(grid.fine.distance[1], 1));
      }
      return -1;
    }
    case 18:
    case 19: {
      const int k = what - 18;
      if (!(value >= 1)) return Invalid(what, object, Previous(grid, what));
      grid.fine.intervals[k] = static_cast<int32_t>(value);
      // The coarse distance stays and is divided anew: 500 with 4 fine intervals gives 125. This
      // is the spacing Build draws with, and the count decides which lines are coarse.
      grid.fine.distance[k] = grid.coarse.distance[k] / value;
      SetText(Field(kFine, "ET_Distance", k), Fixed(grid.fine.distance[k], 1));
      if (k == 0 && q) {
        grid.fine.distance[1] = grid.fine.distance[0];
        grid.fine.intervals[1] = grid.fine.intervals[0];
        SetText(Field(kFine, "ET_Distance", 1), Fixed(grid.fine.distance[1], 1));
        SetText(Field(kFine, "ET_NrIntervals", 1), std::to_string(grid.fine.intervals[1]));
      }
      return -1;
    }
    default:
      return -1;
  }
}

void Waiting(bool on) { KV_SetGUIWaitCursor(on ? 1 : 0); }

// The usual end of an edit: new display objects under the wait cursor, then the redraw of the
// analysis and the workspaces.
void Rebuilt(GridDef& grid) {
  Waiting(true);
  BuildAndShow(grid);
  Waiting(false);
  Changed();
}

// ---- Picking, widgets and colours ------------------------------------------------

void UserPlaneFromWidgets(GridDef& grid) {
  // Makes the user plane from the shared point and normal, whichever of them has just changed, and
  // switches the grid to it. The in-plane vectors are derived again, since the old ones belong to
  // the previous normal.
  if (grid.planeType != KV_GRID_USER) {
    grid.planeType = KV_GRID_USER;
    SetRadio(KV_GRID_USER);
  }
  std::copy(g.widgetPoint, g.widgetPoint + 3, grid.user.point);
  std::copy(g.widgetNormal, g.widgetNormal + 3, grid.user.normal);
  MAT_SpanningVectorsFromNormal(grid.user.first, grid.user.second, grid.user.normal);
  SetCurrentPlane(grid);
  Rebuilt(grid);
}

// Called by the point widget and directly for the hip centre. The normal widget gets the point as
// its new start. Without a current grid the point is kept but nothing is built.
void PointChosen(const double* point, void*) {
  if (!point) return;
  std::copy(point, point + 3, g.widgetPoint);
  if (DM_ID n = Win(kNormalWidget)) KV_DirSelectSetStartPoint(n, g.widgetPoint);
  if (g.current) UserPlaneFromWidgets(*g.current);
}

void NormalChosen(const double* normal, void*) {
  if (!normal) return;
  const double length =
      std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
  // The negated comparison turns away a NaN as well as a length near zero. The normal is stored
  // with the length it came with.
  if (!(length > 1e-9)) return;  // no plane has a zero normal
  std::copy(normal, normal + 3, g.widgetNormal);
  if (DM_ID n = Win(kNormalWidget)) KV_DirSelectSetStartPoint(n, g.widgetPoint);
  if (g.current) UserPlaneFromWidgets(*g.current);
}

void WidgetError(int number, void*) {
  if (number) Show(number);
}

// Takes the first selected object. One that does not fit ends the selection with the result 1 and
// leaves the grid unchanged. One that fits ends it with 0 and rebuilds the grid on the picked
// plane or point.
int PickHandler(KDS_InputList* selected) {
  GridDef* grid = g.current;
  const KDS_InputElem* first = selected && selected->count > 0 ? selected->first : nullptr;
  if (!grid || !first) return 0;
  const int mode = g.selectionMode;
  if (mode == KV_GRID_USER) {
    kvs_geometry_object geo{};
    const bool ok =
        first->kind == KDS_INPUT_ENVIRON && first->payload.environ.payloadKind == 0 &&
        KGS_GetData(GT_PLANE, static_cast<unsigned long>(first->payload.environ.storeId), &geo) ==
            0;
    if (!ok) {
      DestroyGeoObjCont(&geo);
      KV_GridStopSelect(0);
      return 1;
    }
    const CPlanePV& pl = geo.data.planePV;
    const t3DVector* parts[3] = {&pl.u, &pl.v, &pl.normal};
    double* targets[3] = {grid->user.first, grid->user.second, grid->user.normal};
    // The numbers are copied out before the geometry object is destroyed, because `pl` refers into
    // it. They lie as point 0 to 2, u 3 to 5, v 6 to 8 and normal 9 to 11.
    double values[12] = {pl.point.x, pl.point.y, pl.point.z};
    for (int k = 0; k < 3; ++k) {
      values[3 + 3 * k] = parts[k]->x;
      values[4 + 3 * k] = parts[k]->y;
      values[5 + 3 * k] = parts[k]->z;
    }
    DestroyGeoObjCont(&geo);
    const double* n = values + 9;
    // The check runs over the copies, before the first write to the grid. A zero normal or one
    // value that is not finite therefore leaves the user plane as it was.
    bool usable = n[0] * n[0] + n[1] * n[1] + n[2] * n[2] > 0;
    for (double v : values) usable = usable && std::isfinite(v);
    if (!usable) {
      KV_GridStopSelect(0);
      return 1;
    }
    std::copy(values, values + 3, grid->user.point);
    for (int k = 0; k < 3; ++k) std::copy(values + 3 + 3 * k, values + 6 + 3 * k, targets[k]);
    grid->planeType = KV_GRID_USER;
  } else {
    // The coordinate planes accept either a point of the store or a named body point of a manikin;
    // the coordinates of both end up in p.
    double p[3] = {0, 0, 0};
    bool ok = false;
    if (first->kind == KDS_INPUT_ENVIRON && first->payload.environ.payloadKind == 0) {
      kvs_geometry_object geo{};
      ok = KGS_GetData(GT_POINT, static_cast<unsigned long>(first->payload.environ.storeId),
                       &geo) == 0 &&
           geo.type == GT_POINT;
      if (ok) p[0] = geo.data.point.x, p[1] = geo.data.point.y, p[2] = geo.data.point.z;
      DestroyGeoObjCont(&geo);
    } else if (first->kind == KDS_INPUT_MANIKIN) {
      const KDS_ManikinSelection& m = first->payload.manikin;
      long id = 0;
      t3DPoint at{};
      ok = m.name && KVS_MapName2Id(m.manId, MPM_BODYPOINT, m.name, &id) == 0 &&
           KVS_GetBodyPointCoords(m.manId, id, &at) == 0;
      if (ok) p[0] = at.x, p[1] = at.y, p[2] = at.z;
    }
    if (!ok) {
      KV_GridStopSelect(0);
      return 1;
    }
    GridPlane* planes[3] = {&grid->xy, &grid->xz, &grid->yz};
    // The full point is taken over, so the grid is also centred on it within the plane. The field
    // shows only the coordinate across the plane: z for mode 0, y for 1 and x for 2.
    std::copy(p, p + 3, planes[mode]->point);
    const char* fields[3] = {"GB_Plane.ET_zDistance", "GB_Plane.ET_yDistance",
                             "GB_Plane.ET_xDistance"};
    SetText(Win(fields[mode]), Fixed(p[2 - mode], 1));
    grid->planeType = mode;
  }
  // `current` has to follow the new plane type before ShowWidgets and Rebuilt, since both work on
  // it.
  SetCurrentPlane(*grid);
  SetRadio(grid->planeType);
  KV_GridStopSelect(0);
  ShowWidgets(*grid);
  Rebuilt(*grid);
  return 0;
}

int PickCancelled(int) {
  KV_GridStopSelect(0);
  return 0;
}

// Which colour the colour window edits: 1 coarse, 2 fine, 3 rectangle.
int g_editedColour = 0;

void ColourEdited(const ColorMaterial* edited) {
  GridDef* grid = g.current;
  if (!grid || !edited) return;
  ColorMaterial** slot = g_editedColour == 1   ? &grid->coarse.colour
                         : g_editedColour == 2 ? &grid->fine.colour
                         : g_editedColour == 3 ? &grid->rectangleMaterial
                                               : nullptr;
  if (!slot) return;
  // The copy is made before the old material is destroyed, so a failed copy leaves the grid with
  // its old colour.
  ColorMaterial* copy = nullptr;
  if (CM_CreateFromCM(edited, &copy) != 0) return;
  if (*slot) CM_Destroy(slot);
  *slot = copy;
  if (g_editedColour == 3) {
    if (grid->rectangle) KDS_EnvironObj_SetColorMaterial(grid->rectangle, *slot);
  } else {
    ColourLines(*grid, g_editedColour == 1);
  }
  KV_GridUpdateHighlight();
  if (DM_ID box = Obj("W_KV_Options.GB_OptVisGrid.GB_VisGrid")) KV_OptionsEntryChanged(box);
  Changed();
}

void HipCenterUpdate(int) { KV_GridSetHipCenterSensitivity(); }

}  // namespace

// ---- Shared with the configuration file -------------------------------------------

std::unique_ptr<GridDef> NewGrid(const std::string& name) {
  // Makes a grid that is in no list and has no environments yet; AppendGrid does that part. The
  // material pointers are set to null before Defaults, which destroys those that are not null.
  auto grid = std::make_unique<GridDef>();
  grid->name = name;
  grid->rectangleMaterial = nullptr;
  grid->coarse.colour = nullptr;
  grid->fine.colour = nullptr;
  grid->lineCount = 0;
  grid->lineEnvironment = nullptr;
  grid->rectangle = nullptr;
  grid->rectangleEnvironment = nullptr;
  grid->listIndex = 0;
  grid->id = g.nextId++;
  Defaults(*grid);
  return grid;
}

// Must follow a change of `planeType`. `current` points into the grid itself, so copying a GridDef
// would leave the copy pointing at the original. An unknown type is turned into the xy plane.
void SetCurrentPlane(GridDef& grid) {
  switch (grid.planeType) {
    case KV_GRID_XZ:
      grid.current = &grid.xz;
      break;
    case KV_GRID_YZ:
      grid.current = &grid.yz;
      break;
    case KV_GRID_USER:
      grid.current = &grid.user;
      break;
    default:
      grid.planeType = KV_GRID_XY;
      grid.current = &grid.xy;
  }
}

// Tells whether the workspace shows environment 1 shaded: 1 yes, 0 no, -1 when it cannot be told.
// The display's own mode comes first if the environment is shown there; otherwise the display
// hooks are asked.
int GeometryShaded(const tWspContext* w) {
  if (!w || !w->workstation) return -1;
  int graph = 0;
  if (KV_GraphAdminGetEnvironmentGraphID(1, &graph) != 0) return -1;
  if (KDS_EnvironRec* env = KV_DisplayEnvironmentRecord(graph)) {
    int32_t mode = 0;
    if (KDS_Environ_IsDisplayed(env, w->workstation) &&
        KDS_Environ_GetShadeMode(env, w->workstation, &mode) == 0)
      return mode == 1 ? 1 : 0;
  }
  const tWspDisplayHooks* hooks = KV_WspGetDisplayHooks();
  int on = 0;
  if (hooks && hooks->getEnvironmentShade && hooks->getEnvironmentShade(graph, &on) == 0)
    return on == 1 ? 1 : 0;
  return -1;
}

// The rectangle is shown in a shaded workspace and taken out of an unshaded one; the lines are not
// affected.
void PlaceRectangle(GridDef& grid, const tWspContext* w, bool shaded) {
  if (!grid.rectangleEnvironment || !w || !w->workstation) return;
  if (shaded) {
    if (KDS_Environ_Display(grid.rectangleEnvironment, w->workstation) == 0)
      KDS_Environ_SetShadeMode(grid.rectangleEnvironment, w->workstation, 1);
  } else {
    KDS_Environ_UnDisplay(grid.rectangleEnvironment, w->workstation);
  }
}

// Takes over the grid, enters it in both lists, gives it its environments and builds it. The
// pointer returned stays valid when the vector grows, since the vector holds the grids by pointer.
GridDef* AppendGrid(std::unique_ptr<GridDef> grid) {
  std::map<int, bool> selected, visible;
  // Has to come before the grid joins the vector, while list positions and grids still match. The
  // new grid is thus in neither map and starts unselected and visible.
  ReadLists(&selected, &visible);
  GridDef* added = grid.get();
  g.grids.push_back(std::move(grid));
  Renumber();
  SetCurrentPlane(*added);
  WriteLists(selected, visible);
  if (DM_ID list = Obj(kOptionsList))
    BdmSetInteger(list, DMA_topitem, 0, static_cast<DM_Int>(g.grids.size()));
  UpdateButtons();
  // The environments are created and shown in the 3D workspaces first; BuildAndShow then links the
  // new objects to them. A failed creation leaves a null pointer, and that part of the grid is not
  // shown.
  if (KDS_Environ_Create(kEnvironmentKind, &added->lineEnvironment) != 0)
    added->lineEnvironment = nullptr;
  if (KDS_Environ_Create(kEnvironmentKind, &added->rectangleEnvironment) != 0)
    added->rectangleEnvironment = nullptr;
  for (tWspContext* w = KV_GetAllExistingWspCntxts(); w;) {
    if (w->input.type == KV_WSP_3D && w->workstation) {
      if (added->lineEnvironment) KDS_Environ_Display(added->lineEnvironment, w->workstation);
      // An unknown shading, -1, counts as unshaded here, so the rectangle is left out.
      PlaceRectangle(*added, w, GeometryShaded(w) == 1);
    }
    w = w->next == KV_GetAllExistingWspCntxts() ? nullptr : w->next;
  }
  BuildAndShow(*added);
  return added;
}

void Changed() {
  KV_UpdateAnalysis(kRedrawAll);
  UpdateExistingWorkspaces(KV_UPD_ENVIRONMENTS);
}

bool Checked(const char* path) {
  DM_ID box = KV_FindObject(path);
  return box && BdmGetBoolean(box, DMA_active, 0);
}

void SetChecked(const char* path, bool on) {
  if (DM_ID box = KV_FindObject(path)) BdmSetBoolean(box, DMA_active, 0, on ? 1 : 0);
}

}  // namespace kvgrid_detail

using namespace kvgrid_detail;

extern "C" {

// Can be called repeatedly, and is before a grid is added or edited. The update function is
// registered once until KV_GridEnd, while the two widgets are asked at each call whether they are
// set up.
int KV_GridInit(void) {
  if (!g.registered) {
    g.registered = true;
    KV_RemUpdateFunction(kWindow, 32, HipCenterUpdate);
    KV_AddUpdateFunction(kWindow, 32, HipCenterUpdate);
  }
  if (DM_ID n = Win(kNormalWidget)) {
    if (!KV_DirSelectIsInit(n)) KV_DirSelectInit(n, 1, NormalChosen, WidgetError, nullptr, nullptr);
  }
  if (DM_ID p = Win(kPointWidget)) {
    if (!KV_PointSelectIsInit(p))
      KV_PointSelectInit(p, PointChosen, nullptr, WidgetError, nullptr, nullptr, 0);
  }
  return KV_GridSetHipCenterSensitivity();
}

// The hip centre button can be used only with an active manikin whose hip centre can be found. The
// result is 0 in either case.
int KV_GridSetHipCenterSensitivity(void) {
  long manikin = 0, hip = 0;
  const bool ok = KVS_GetActiveManikin(&manikin) == KVSERR_OK && manikin > 0 &&
                  KVS_MapHipCenter2Id(manikin, &hip) == KVSERR_OK;
  SetSensitive(Win(std::string(kPointWidget) + ".PB_HipCenter"), ok);
  return 0;
}

int KV_GridAdd(void) {
  Waiting(true);
  KV_GridInit();
  const std::string base = KV_IsLanguageGerman() ? "Gitter" : "Grid";
  std::string name;
  for (;;) {
    // Names start at "Grid 0", or "Gitter 0" in German, and the counter moves on with each
    // attempt. If "Grid 0" exists already, the new grid becomes "Grid 1". A number freed by a
    // deletion is not tried again.
    name = base + " " + std::to_string(g.counter++);
    const bool taken = std::any_of(g.grids.begin(), g.grids.end(),
                                   [&name](const auto& other) { return other->name == name; });
    if (!taken) break;
  }
  std::unique_ptr<GridDef> grid = NewGrid(name);
  g.current = AppendGrid(std::move(grid));
  Fill(*g.current);
  KV_UpdateAnalysis(kRedrawAll);
  UpdateExistingWorkspaces(KV_UPD_ENVIRONMENTS);
  Waiting(false);
  return 0;
}

int KV_GridEdit(int item) {
  // The widgets have to be set up before Fill, which passes the plane's point and normal to them.
  KV_GridInit();
  if (item < 1 || item > static_cast<int>(g.grids.size())) return 1;
  g.current = g.grids[item - 1].get();
  Fill(*g.current);
  return 0;
}

// Handles one edit, told by its code: 1 name, 2 to 5 plane type, 6 to 8 plane distance, 9 and 10
// orientation, 11 quadratic, 12 and 13 size, 14 to 17 coarse counts and distances, 18 and 19 fine
// counts. An edit that is applied ends in a rebuild, except for a new name and switching quadratic
// off. Without a current grid the result is 1.
int KV_GridModified(int what, DM_ID object, const char* text) {
  GridDef* grid = g.current;
  if (!grid) return 1;
  if (what == 1) return Rename(*grid, object, text);
  const std::string entered = text ? text : GetText(object);
  if ((what >= 6 && what <= 8) || (what >= 12 && what <= 19)) {
    double value = 0;
    if (!ReadNumber(what, object, entered, &value))
      return Invalid(what, object, Previous(*grid, what));
    const int rc = ApplyNumber(*grid, what, object, value);
    // A result of 0 or more means that the value was refused and the field restored, so nothing
    // has to be built.
    if (rc >= 0) return rc;
  } else if (what >= 2 && what <= 5) {
    grid->planeType = what - 2;
    SetCurrentPlane(*grid);
    SetRadio(grid->planeType);
  } else if (what == 9 || what == 10) {
    DM_ID sb = Win("GB_Grid.GB_Orientation.SB_Orientation");
    const DM_Attribute cur = CurValue();
    if (what == 10 && sb && cur) {
      double typed = 0;
      // The typed angle goes to the scroll bar and is read back from there, which keeps the two
      // alike: 200 becomes 180 and 45.7 becomes 45. A text that is no number leaves the scroll bar
      // alone, and its position is then written into the field.
      if (StrToDouble(entered.c_str(), &typed) == 0 && std::isfinite(typed))
        BdmSetInteger(sb, cur, 0, static_cast<DM_Int>(std::clamp(typed, 0.0, 180.0)));
    }
    grid->orientation = sb && cur ? static_cast<float>(BdmGetInteger(sb, cur, 0)) : 0.0f;
    SetText(Win("GB_Grid.GB_Orientation.ET_Orientation"), Fixed(grid->orientation, 0));
  } else if (what == 11) {
    DM_ID cb = Win("GB_Grid.GB_Size.CB_QuadraticGrid");
    grid->quadratic = cb && BdmGetBoolean(cb, DMA_active, 0) ? 1 : 0;
    // Leaving the quadratic form changes no values, as the two directions are already equal. The
    // second fields are opened again and no rebuild is needed.
    if (!grid->quadratic) {
      SecondSensitive(true);
      return 0;
    }
    const std::string pairs[5][2] = {
        {"GB_Grid.GB_Size.ET_SizeX", "GB_Grid.GB_Size.ET_SizeY"},
        {std::string(kCoarse) + "ET_NrIntervalsX", std::string(kCoarse) + "ET_NrIntervalsY"},
        {std::string(kCoarse) + "ET_DistanceX", std::string(kCoarse) + "ET_DistanceY"},
        {std::string(kFine) + "ET_NrIntervalsX", std::string(kFine) + "ET_NrIntervalsY"},
        {std::string(kFine) + "ET_DistanceX", std::string(kFine) + "ET_DistanceY"}};
    // The texts are copied as shown, and FollowFirst then does the same with the values behind
    // them.
    for (const auto& pair : pairs) SetText(Win(pair[1]), GetText(Win(pair[0])));
    SecondSensitive(false);
    FollowFirst(*grid);
  }
  // Only edits of the plane change what the point and normal widgets show; sizes, counts and
  // orientation do not.
  if (what >= 2 && what <= 8) ShowWidgets(*grid);
  Rebuilt(*grid);
  return 0;
}

int KV_GridDefault(void) {
  GridDef* grid = g.current;
  if (!grid) return 1;
  Waiting(true);
  // Defaults changes values only, so the fields and the display objects have to be renewed after
  // it. The grid keeps its name.
  Defaults(*grid);
  Fill(*grid);
  BuildAndShow(*grid);
  Waiting(false);
  Changed();
  return 0;
}

// Deletes the selected grids after a query whose message depends on whether there is one or more.
// Nothing selected or an answer other than yes gives 0 with nothing changed.
int KV_GridDelete(void) {
  std::vector<int> chosen;
  for (int item = 1; item <= static_cast<int>(g.grids.size()); ++item)
    if (ItemSelected(item)) chosen.push_back(item);
  if (chosen.empty()) return 0;
  int answer = 0;
  if (chosen.size() == 1)
    KV_Message(kOptionsWindow, KV_SEV_QUERY, KV_MB_YESNO, 49, &answer, 0);
  else
    KV_Message(kOptionsWindow, KV_SEV_QUERY, KV_MB_YESNO, 50, &answer, MSG_PAR_INT,
               static_cast<int>(chosen.size()), MSG_PAR_END);
  if (answer != KV_ANS_YES) return 0;
  Waiting(true);
  DM_ID list = Obj(kOptionsList), table = Obj(kVisibilityTable);
  SetVisible(list, false);
  SetVisible(table, false);
  std::map<int, bool> selected, visible;
  // Has to run while the lists and the vector still match, before the first grid is erased.
  ReadLists(&selected, &visible);
  // Runs from the last item to the first, so that erasing does not move the items still to come.
  // With items 1 and 3 chosen, erasing 1 first would make the old item 3 item 2.
  for (auto it = chosen.rbegin(); it != chosen.rend(); ++it) {
    std::unique_ptr<GridDef>& grid = g.grids[static_cast<std::size_t>(*it - 1)];
    // The identifier has to be read before FreeGrid, which leaves the slot null.
    selected.erase(grid->id);
    // If the grid being edited goes, the window is closed and the pointer cleared, so that no
    // later edit reaches a freed grid.
    if (grid.get() == g.current) {
      g.current = nullptr;
      SetVisible(Obj(kWindow), false);
    }
    FreeGrid(grid);
    g.grids.erase(g.grids.begin() + (*it - 1));
  }
  Renumber();
  WriteLists(selected, visible);
  SetVisible(list, true);
  SetVisible(table, true);
  UpdateButtons();
  Changed();
  Waiting(false);
  return 0;
}

// Removes the grids without asking. `current` is cleared before they are freed, and the vector
// right after, since FreeGrid leaves null pointers in it.
int KV_GridDeleteAll(void) {
  SetVisible(Obj(kWindow), false);
  g.current = nullptr;
  for (auto& grid : g.grids) FreeGrid(grid);
  g.grids.clear();
  if (DM_ID list = Obj(kOptionsList)) BdmSetInteger(list, DMA_itemcount, 0, 0);
  // One row remains, the header of the table.
  if (DM_ID table = Obj(kVisibilityTable)) BdmSetInteger(table, DMA_rowcount, 0, 1);
  UpdateButtons();
  UpdateExistingWorkspaces(KV_UPD_ENVIRONMENTS);
  return 0;
}

int KV_GridSelect(int type) {
  if (type < 0 || type > 3) return 1;
  const bool plane = type == 3;
  // Type 3 picks a plane of the store and the other types a point. The buttons and the mode change
  // only once the selection has started, so a failure leaves the window as it was.
  const int rc = plane ? KV_InitSelection(7, 2, 0, 0x4000, PickHandler, PickCancelled, 43)
                       : KV_InitSelection(4, 1, 194, 256, PickHandler, PickCancelled, 44);
  if (rc != 0) {
    Show(rc);
    return rc;
  }
  SetVisible(Win(kSelectButtons[type][0]), false);
  SetVisible(Win(kSelectButtons[type][1]), true);
  g.selectionMode = type;
  return 0;
}

// The common end of a selection, after a pick, a refused object or a cancel. The argument is not
// used.
int KV_GridStopSelect(int) {
  KV_SelectSetWorkFunc(nullptr);
  KV_SelectSetCancelFunc(nullptr);
  KV_SelectInit();
  DM_CallRule(KV_GetDialogID(), "GridStopSelect", 0, nullptr, nullptr);
  g.selectionMode = KV_GRID_NO_SELECTION;
  KV_Statusline(1, 0);
  return 0;
}

// Puts the user plane through the hip centre of the active manikin. The result is 10 without an
// active manikin and 1 when the hip centre or its coordinates cannot be had.
int KV_GridSelectHipCenter(void) {
  long manikin = 0, hip = 0;
  if (KVS_GetActiveManikin(&manikin) != KVSERR_OK || manikin <= 0) return 10;
  t3DPoint at{};
  if (KVS_MapHipCenter2Id(manikin, &hip) != KVSERR_OK ||
      KVS_GetBodyPointCoords(manikin, hip, &at) != KVSERR_OK)
    return 1;
  const double p[3] = {at.x, at.y, at.z};
  if (DM_ID w = Win(kPointWidget)) KV_PointSelectSetPoint(w, p);
  // Called directly after the widget has been set, so the new point takes the same way as one
  // chosen by the user.
  PointChosen(p, nullptr);
  return 0;
}

int KV_GridSelectCMCallback(DM_ID button) {
  GridDef* grid = g.current;
  if (!grid || !button) return 0;
  // The button tells which colour is meant. The choice is kept in `g_editedColour`, because
  // ColourEdited receives the material alone. An unknown button does nothing.
  if (button == Win("GB_Grid.BI_Color"))
    g_editedColour = 3;
  else if (button == Win("GB_Gridlines.GB_CoarseGrid.BI_Color"))
    g_editedColour = 1;
  else if (button == Win("GB_Gridlines.GB_FineGrid.BI_Color"))
    g_editedColour = 2;
  else
    return 0;
  const ColorMaterial* now = g_editedColour == 1   ? grid->coarse.colour
                             : g_editedColour == 2 ? grid->fine.colour
                                                   : grid->rectangleMaterial;
  KV_ColMat_Init(now, button, ColourEdited, nullptr);
  return 0;
}

int KV_GridUpdateHighlight(void) {
  DM_ID window = Obj(kOptionsWindow);
  DM_ID page = Obj("W_KV_Options.GB_OptVisGrid");
  // Highlighting needs the options window and its grid page to be visible and the box to be
  // checked. If one of these is missing, selected grids get mode 1 like the others, which removes
  // an earlier highlight.
  const bool on = window && page && BdmGetBoolean(window, DMA_visible, 0) &&
                  BdmGetBoolean(page, DMA_visible, 0) && Checked(kHighlightBox);
  for (std::size_t k = 0; k < g.grids.size(); ++k) {
    GridDef& grid = *g.grids[k];
    const int mode = on && ItemSelected(static_cast<int>(k) + 1) ? 0 : 1;
    for (KDS_EnvironObjRec* line : grid.lines)
      if (line) KDS_EnvironObj_HighLight(line, mode);
    if (grid.rectangle) KDS_EnvironObj_HighLight(grid.rectangle, mode);
  }
  return 0;
}

int KV_GridListSelected(void) {
  UpdateButtons();
  KV_GridUpdateHighlight();
  Changed();
  return 0;
}

// Edits only when exactly one item is selected; with none or several the result is 1.
int KV_GridEditSelected(void) {
  int item = 0, count = 0;
  for (int k = 1; k <= static_cast<int>(g.grids.size()); ++k)
    if (ItemSelected(k)) item = k, ++count;
  return count == 1 ? KV_GridEdit(item) : 1;
}

int KV_GridGetData(int item, tGridData* data) {
  if (!data) return 3;
  if (item < 1 || item > static_cast<int>(g.grids.size())) return 1;
  GridDef& grid = *g.grids[item - 1];
  SetCurrentPlane(grid);
  const GridPlane& p = *grid.current;
  const double* parts[4] = {p.point, p.first, p.second, p.normal};
  // The twelve numbers are the point, the first and second in-plane vectors and the normal, three
  // each. The vectors are the unturned ones, so the caller has to apply `orientation` itself.
  for (int k = 0; k < 4; ++k) std::copy(parts[k], parts[k] + 3, data->plane + 3 * k);
  data->size[0] = grid.size[0];
  data->size[1] = grid.size[1];
  data->orientation = grid.orientation;
  // Points to the grid in the list, not to a copy, and becomes invalid when the grid is deleted.
  data->grid = &grid;
  return 0;
}

int KV_GridGetColor(const GridDef* grid, int which, const ColorMaterial** colour) {
  if (!colour) return 3;
  // The grid is looked up before it is read, so an unknown or null pointer gives 1. The material
  // handed out still belongs to the grid and is destroyed when its colour is changed.
  if (Index(grid) < 0) return 1;
  switch (which) {
    case 1:
      *colour = grid->coarse.colour;
      return 0;
    case 2:
      *colour = grid->fine.colour;
      return 0;
    case 3:
      *colour = grid->rectangleMaterial;
      return 0;
    default:
      return 1;
  }
}

int KV_GridIsDisplayed(const GridDef* grid, KDS_Workst workst) {
  if (Index(grid) < 0 || !grid->lineEnvironment) return 0;
  return KDS_Environ_IsDisplayed(grid->lineEnvironment, workst) ? 1 : 0;
}

int KV_GridCount(void) { return static_cast<int>(g.grids.size()); }

// Counts from 0, unlike the items of KV_GridEdit and KV_GridGetData, which count from 1. An index
// out of range gives null.
GridDef* KV_GridAt(int index) {
  return index >= 0 && index < static_cast<int>(g.grids.size()) ? g.grids[index].get() : nullptr;
}

GridDef* KV_GridCurrent(void) { return g.current; }

int KV_GridSelectionMode(void) { return g.selectionMode; }

// Builds and shows the grid's objects anew but does not ask for a redraw as Rebuilt does; that is
// left to the caller.
int KV_GridRebuild(GridDef* grid) {
  if (Index(grid) < 0) return 1;
  BuildAndShow(*grid);
  return 0;
}

void KV_GridEnd(void) {
  for (auto& grid : g.grids) FreeGrid(grid);
  // Everything starts over, including the counter, the identifiers and `registered`, so a later
  // KV_GridInit registers the update function again. The grids have to be freed before this, while
  // their display objects can still be reached.
  g = State{};
}

}  // extern "C"
