// Translating geometry: the one translation routine, KV_TranslateObject,
// and the window W_KV_TranslateGeoObject.
#include "app/geometry/translategeo.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/core/appcntxt.h"
#include "app/core/kvdisplay.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvgraphadmin.h"
#include "app/core/kvmessage.h"
#include "app/core/kvupdate.h"
#include "app/core/kvworkspace.h"
#include "app/core/macroplay.h"
#include "app/core/zoomlights.h"
#include "app/geometry/geoconn.h"
#include "app/geometry/geoundo.h"
#include "app/geometry/kvgeoobj.h"
#include "app/toolkit/coordentry.h"
#include "app/toolkit/geostat.h"
#include "app/toolkit/select.h"
#include "base/matfunc.h"
#include "base/memory.h"
#include "base/msgfile.h"
#include "base/str.h"
#include "geom/kgs.h"
#include "graphic/bdm.h"
#include "graphic/kdsenviron.h"
#include "graphic/kdsview.h"
#include "graphic/kdsworkstmap.h"
#include "miscgeom/proptools.h"

namespace {

// Moves stored environment objects by a vector, whether a macro, another module or the window asks
// for it. The routes meet in KV_TranslateGeoPerform, which checks the whole list before it moves
// anything and then updates the display objects. In the window, StartPick registers Released,
// DragStart and PickCancelled with the selection framework; a pick fills gSelection, and a drag or
// the entered values are turned into the vector. gSelection, gMode and gDrag carry the state
// between these callbacks, while gApi tells the common routine that a function call and not the
// window is behind the move.
constexpr const char* kWindow = "W_KV_TranslateGeoObject";
constexpr int kTranslateProtection = 2;

// 1 only while KV_TranslateObject runs. It keeps that call out of undo and macro recording and
// lets the update use the display objects held in the list itself.
int gApi = 0;
// Nonzero makes KV_TranslateGeoPerform ignore the translation protection. The value stays until
// KV_TranslateSwitchBypassFlag is called again, so it also covers moves made in the window in
// between.
int gBypass = 0;
int gMode = 1;  // 1 absolute, 2 relative
KDS_InputList gSelection{0, nullptr};

// Returns the number it has shown, so that callers can report and leave in one statement.
int Show(const char* window, int number) {
  KV_MessageModule(window, "TG", KV_SEV_ERROR, KV_MB_OK, number, nullptr, MSG_PAR_END);
  return number;
}

int EnvGraph(int* env) { return KV_GraphAdminGetEnvironmentGraphID(1, env); }

KDS_EnvironObjRec* Display(int env, long type, unsigned long local) {
  int graph = 0;
  if (KV_GraphAdminGetEnvObjGraphID(env, static_cast<int>(type), static_cast<int>(local), &graph) !=
      0)
    return nullptr;
  return KV_DisplayEnvObjectRecord(graph);
}

// Accepts only environment elements with payload kind 0. On false the outputs stay as they were.
bool StoreObject(const KDS_InputElem* e, long* type, unsigned long* local) {
  if (e->kind != KDS_INPUT_ENVIRON || e->payload.environ.payloadKind != 0) return false;
  *type = e->payload.environ.storeType;
  *local = static_cast<unsigned long>(e->payload.environ.storeId);
  return true;
}

void Highlight(const KDS_InputList& list, int mode) {
  for (KDS_InputElem* e = list.first; e; e = e->next) {
    long type = 0;
    unsigned long local = 0, global = 0;
    if (StoreObject(e, &type, &local) && KGS_GetGlobalIndex(type, local, &global) == 0)
      KV_SetHighlight_Element(global, mode);
  }
}

// The highlight goes first, because the list is what tells which objects carry it; after the
// deletion they could no longer be reset from here.
void ClearSelection() {
  Highlight(gSelection, 0);
  KDS_Input_DeleteList(&gSelection);
}

// Takes the centre from the current box, so it has to run after a move, not before. If no object
// has a box, the start values cancel out, (100000 + -100000) / 2 = 0, and the entry shows 0, 0, 0.
void ShowCentre() {
  float box[6];
  if (!gSelection.count || KV_GeoSelectionBox(&gSelection, 100000, box) != 0) return;
  const t3DPoint c{(box[0] + box[3]) / 2.0, (box[1] + box[4]) / 2.0, (box[2] + box[5]) / 2.0};
  if (DM_ID g = KV_FindObject("W_KV_TranslateGeoObject.GB_Absolute.GB_BBCenter"))
    KV_InsertPointIntoETsP(g, &c, 1);
}

void CallMaskRule(int value) {
  DM_Value a{};
  a.type = DT_boolean;
  a.value.boolean = value ? DM_TRUE : DM_FALSE;
  DM_CallRule(KV_GetDialogID(), "TranslateGeoChangeMaskState", 1, &a, nullptr);
}

// The drag of the selection: the rubber box at the press, drawn at the
// cursor's offset while the mouse moves (each drawing erases itself when
// repeated), the translation at the release.
struct Drag {
  // active lasts from DragStart to EndDragMode. started is set by the first mouse movement, which
  // also fixes sx and sy. drawn tells whether the box is on the screen now and needs another
  // drawing to vanish.
  bool active = false, started = false, drawn = false;
  tWspContext* workspace = nullptr;
  int sx = 0, sy = 0, cx = 0, cy = 0;
  int segments[16][4];
  int count = 0;
  tAppCntxtFunc previousMotion = nullptr;
} gDrag;

// Each call flips drawn, so calls come in pairs with the same cx and cy: one draws, the next
// erases. Changing the cursor position between the two would leave the old lines standing.
void DrawBox() {
  const int dx = gDrag.cx - gDrag.sx, dy = gDrag.cy - gDrag.sy;
  for (int k = 0; k < gDrag.count; ++k)
    KV_DrawLine(gDrag.workspace, gDrag.segments[k][0] + dx, gDrag.segments[k][1] + dy,
                gDrag.segments[k][2] + dx, gDrag.segments[k][3] + dy);
  gDrag.drawn = !gDrag.drawn;
}

int DragMotion(tAppCntxt* context) {
  if (!gDrag.active || !context || !context->workspace || !gDrag.workspace) return 0;
  const tWspInputEvent& e = context->workspace->event;
  // The position is held inside the client area: with a width of 800, a cursor at 950 counts as
  // 799.
  const int x = std::max(0, std::min(e.x, gDrag.workspace->clientWidth - 1));
  const int y = std::max(0, std::min(e.y, gDrag.workspace->clientHeight - 1));
  // The first movement sets the start, since DragStart records no pixel. The box appears there at
  // offset 0.
  if (!gDrag.started) {
    gDrag.started = true;
    gDrag.sx = gDrag.cx = x;
    gDrag.sy = gDrag.cy = y;
    DrawBox();
    return 0;
  }
  if (gDrag.drawn) DrawBox();
  gDrag.cx = x;
  gDrag.cy = y;
  DrawBox();
  return 0;
}

// Gives the motion slot back to the handler that held it before the drag and removes a box still
// on the screen.
void EndDragMode() {
  tAppCntxt* context = nullptr;
  if (KV_AppCntxtGet(&context) == 0 && context) context->motion = gDrag.previousMotion;
  if (gDrag.drawn) DrawBox();
  gDrag.active = false;
}

// The selection framework's move function: a press held on objects.
int DragStart(KDS_InputList* pick) {
  if (!pick || pick->count == 0) return 0;
  bool inSelection = false;
  for (KDS_InputElem* e = pick->first; e && !inSelection; e = e->next)
    inSelection = KDS_Input_IsInList(e, &gSelection) == 1;
  // A press on an object outside the selection makes the pick the new selection; a press on a
  // selected one drags the whole selection.
  if (!inSelection) KV_TranslateGeoPicked(pick);
  tAppCntxt* context = nullptr;
  if (KV_AppCntxtGet(&context) != 0 || !context || !context->workspace) return 0;
  gDrag = Drag{};
  gDrag.workspace = KV_WspOfInput(context->workspace);
  float box[6];
  // A selection without any box ends here as well, because KV_GeoBoxSegments refuses the untouched
  // start values. The drag then does not become active, and Released treats the release as an
  // ordinary pick.
  if (KV_GeoSelectionBox(&gSelection, 100000, box) != 0 ||
      KV_GeoBoxSegments(gDrag.workspace, box, nullptr, gDrag.segments, &gDrag.count) != 0) {
    Show("W_KV_Main", 1);
    return 23;
  }
  gDrag.previousMotion = context->motion;
  context->motion = DragMotion;
  gDrag.active = true;
  return 0;
}

// The work function: a click picks, the release of a drag translates.
int Released(KDS_InputList* selection) {
  if (!gDrag.active) return KV_TranslateGeoPicked(selection);
  const Drag d = gDrag;
  EndDragMode();
  // A press without movement, or one that came back to its start pixel, moves nothing and keeps
  // the selection. Without this test it would still go through the translation and leave an undo
  // step for a zero vector.
  if (!d.started || (d.sx == d.cx && d.sy == d.cy)) return 0;
  return KV_TranslateGeoDrag(d.workspace, d.sx, d.sy, d.cx, d.cy);
}

// Serves as the framework's cancel and is called by KV_TranslateGeoCancel. A running drag is ended
// first, so that its box is erased and the motion slot restored before the workspaces are updated.
int PickCancelled(int) {
  if (gDrag.active) EndDragMode();
  CallMaskRule(1);
  KV_Statusline(1, MSG_PAR_END);
  ClearSelection();
  UpdateExistingWorkspaces(8);
  return 0;
}

int StartPick() {
  int env = 0;
  if (EnvGraph(&env) != 0) return Show("W_KV_Main", 104);
  KV_SelectSetCancelFunc(nullptr);
  KV_SelectInit();
  if (const int rc = KV_InitSelection(2, 1, 0, 0x7fff, Released, PickCancelled, 9))
    return Show("W_KV_Main", rc);
  KV_SelectSetMoveFunc(DragStart);
  return 0;
}

// Macro commands TranslateGeometry (name, x, y, z) and RotateGeometry live
// with the functions they call.
bool ToDouble(const char* text, double* v) {
  return text && StrToDouble(text, v) == 0 && std::isfinite(*v);
}
// Returns whether the name is this command; with a null rc nothing is executed, so a caller can
// just ask. The vector is read before the object is looked up: a missing, unreadable or infinite
// number gives 1, an unknown object 132.
bool Command(const std::string& name, Tcl_Interp*, int, const char* argv[], int* rc) {
  if (name != "TranslateGeometry") return false;
  if (!rc) return true;
  unsigned long local = 0, global = 0;
  long type = 0, notFound = 1;
  double v[3];
  if (!ToDouble(argv[2], &v[0]) || !ToDouble(argv[3], &v[1]) || !ToDouble(argv[4], &v[2])) {
    *rc = 1;
    return true;
  }
  if (KGS_GetTypeAndIdsByName(argv[1], &local, &type, &global, &notFound) != 0 || notFound) {
    *rc = 132;
    return true;
  }
  *rc = KV_TranslateObject(global, v[0], v[1], v[2]);
  return true;
}
struct InstallCommands {
  // The constructor runs during static initialisation, so the command is hooked in without the
  // window having been opened.
  InstallCommands() { KV_MacroAddCommandHook(Command); }
} g_installCommands;

}  // namespace

extern "C" {

KDS_InputList* KV_TranslateGeoSelection(void) { return &gSelection; }

int KV_TranslateSwitchBypassFlag(int on) {
  gBypass = on;
  return 0;
}

// A group is entered through KV_HandleGroupList, another object on its own, and
// KV_HandleSpecialGeoTypes then works on the result. A failure can come after entries were made,
// so the caller deletes the list whatever the result.
int KV_GeoObjectDisplayList(unsigned long globalIndex, KDS_InputList* list) {
  long type = 0;
  unsigned long local = 0;
  if (KGS_GetLocalIndex(globalIndex, &type, &local) != 0 || type == 0) return 1;
  int env = 0;
  if (const int rc = EnvGraph(&env)) return rc;
  if (type == GT_GROUP) {
    if (KV_HandleGroupList(static_cast<long>(globalIndex), list) != 0) return 1;
  } else if (KV_EnterKDSObjectData(env, type, static_cast<long>(local), list, 1) != 0) {
    return 1;
  }
  return KV_HandleSpecialGeoTypes(list) == 0 ? 0 : 1;
}

int KV_TranslateGeoPerform(KDS_InputList* list, const double* v) {
  if (!list) return 1;
  KV_SetGUIWaitCursor(1);
  // This pass only checks. It comes before the geometry is marked modified and the undo step is
  // opened, so if the last of ten objects is connected, none of the ten moves and no trace is
  // left.
  for (KDS_InputElem* e = list->first; e; e = e->next) {
    long type = 0;
    unsigned long local = 0, global = 0;
    if (!StoreObject(e, &type, &local) || KGS_GetGlobalIndex(type, local, &global) != 0) {
      KV_SetGUIWaitCursor(0);
      return 1;
    }
    if (KV_GeoConnIsConnected(global)) {
      KV_SetGUIWaitCursor(0);
      return 168;
    }
  }
  KV_SetGeoStat(KV_GEOSTAT_MODIFIED, nullptr);
  if (!gApi) KV_GeoUndoInit(KV_GEOUNDO_MODIFIED);
  bool warned = false;
  const t3DVector offset{v[0], v[1], v[2]};
  int rc = 0;
  // The results of StoreObject and KGS_GetGlobalIndex need no test here, as the first pass has
  // already refused lists for which they fail. A protected object is passed over, whereas a
  // failing translation ends the loop.
  for (KDS_InputElem* e = list->first; e && rc == 0; e = e->next) {
    long type = 0;
    unsigned long local = 0, global = 0;
    StoreObject(e, &type, &local);
    KGS_GetGlobalIndex(type, local, &global);
    int set = 0;
    if (!gBypass && PM_ManagerIsPropertySetByIndex(global, kTranslateProtection, &set) == 0 &&
        set) {
      if (!warned)
        KV_MessageModule("W_KV_TranslateGeometry", "GEO", KV_SEV_WARNING, KV_MB_OK, 41, nullptr,
                         MSG_PAR_END);
      warned = true;
      continue;
    }
    // The object joins the undo step before it is translated, while it still has its old position.
    if (!gApi) KV_GeoUndoAddObjectByLocInd(type, local);
    if (KGS_IgnoreTransform(type, local) == 1) continue;
    if (KGS_Translate(type, local, offset) != 0) {
      rc = 1;
      break;
    }
    // Reached only by objects that were translated: of three objects with one protected, two macro
    // lines are written, each with the object's name and the common vector.
    if (!gApi && KV_MacroRecordMode()) {
      char* name = nullptr;
      KGS_GetName(global, &name);
      KV_MacroRecordCommand(66, name ? name : "", v[0], v[1], v[2]);
      StrFreeF2(&name, __FILE__, __LINE__);
    }
  }
  int env = 0;
  // Runs after a failure too, since objects ahead of the failing one have already moved and their
  // display must follow.
  if (EnvGraph(&env) == 0)
    for (KDS_InputElem* e = list->first; e; e = e->next) {
      long type = 0;
      unsigned long local = 0;
      if (!StoreObject(e, &type, &local)) continue;
      // A list made for this call holds its display objects; a window's
      // selection may have outlived some, so they are looked up.
      KDS_EnvironObjRec* o = gApi && e->payload.environ.object
                                 ? static_cast<KDS_EnvironObjRec*>(e->payload.environ.object)
                                 : Display(env, type, local);
      if (o) KDS_EnvironObj_Update(o);
    }
  if (!gApi) {
    if (rc == 0)
      KV_GeoUndoSetUndo("TX_KV_TranslateGeoTitle");
    else
      KV_GeoUndoCancelUndo();
  }
  KV_SetGUIWaitCursor(0);
  return rc;
}

int KV_TranslateObject(unsigned long globalIndex, double dx, double dy, double dz) {
  // The flag has to drop back to 0 on every path, or later moves in the window would go without
  // undo; hence the single way out.
  gApi = 1;
  KDS_InputList list{0, nullptr};
  int rc = KV_GeoObjectDisplayList(globalIndex, &list);
  if (rc == 0) {
    const double v[3] = {dx, dy, dz};
    rc = KV_TranslateGeoPerform(&list, v);
  }
  KDS_Input_DeleteList(&list);
  gApi = 0;
  return rc;
}

int KV_GeoSelectionBox(const KDS_InputList* list, double start, float* box) {
  // The box starts inside out, so that the first object sets all six values. start must exceed the
  // coordinates that occur: with 100000, an object reaching from 150000 to 160000 would get 100000
  // as its minimum.
  for (int k = 0; k < 3; ++k) {
    box[k] = static_cast<float>(start);
    box[k + 3] = static_cast<float>(-start);
  }
  int env = 0;
  if (!list || EnvGraph(&env) != 0) return 1;
  for (KDS_InputElem* e = list->first; e; e = e->next) {
    long type = 0;
    unsigned long local = 0;
    if (!StoreObject(e, &type, &local)) continue;
    KDS_EnvironObjRec* o = Display(env, type, local);
    if (!o) continue;
    KDS_MinMaxBox b{};
    const int rc = KDS_EnvironObj_GetMinMaxBox(o, &b);
    if (rc == 49) continue;  // never shown: no box
    if (rc != 0) return 1;
    box[0] = std::min(box[0], b.xmin), box[1] = std::min(box[1], b.ymin);
    box[2] = std::min(box[2], b.zmin), box[3] = std::max(box[3], b.xmax);
    box[4] = std::max(box[4], b.ymax), box[5] = std::max(box[5], b.zmax);
  }
  return 0;
}

int KV_GeoBoxSegments(tWspContext* workspace, const float* box, const double* transform,
                      int segments[16][4], int* count) {
  *count = 0;
  if (!workspace || !workspace->workstation) return 1;
  // An empty box (nothing with a box selected) draws nothing.
  if (box[0] > box[3] || box[1] > box[4] || box[2] > box[5]) return 1;
  // Three pixels in world length at the depth of the view plane.
  uint32_t depth = 0;
  float a[3], b[3];
  // Stays 0 if one of the mappings fails, and the box then has no margin. The margin is added
  // before the transform, so it is measured along the box's own axes.
  double grow = 0;
  if (KDS_Workst_Get_Z_Value(workspace->workstation, 2, &depth) == 0 &&
      KDS_Workst_Map_X_to_World(workspace->workstation, 3, 0, depth, a) == 0 &&
      KDS_Workst_Map_X_to_World(workspace->workstation, 0, 0, depth, b) == 0)
    grow = std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                     (a[2] - b[2]) * (a[2] - b[2]));
  const double lo[3] = {box[0] - grow, box[1] - grow, box[2] - grow};
  const double hi[3] = {box[3] + grow, box[4] + grow, box[5] + grow};
  int px[8][2];
  for (int c = 0; c < 8; ++c) {
    // The bits of c choose the side for each axis: c = 5, binary 101, takes the upper x, the lower
    // y and the upper z.
    double p[3] = {c & 1 ? hi[0] : lo[0], c & 2 ? hi[1] : lo[1], c & 4 ? hi[2] : lo[2]};
    if (transform) {
      double q[3];
      MAT_MulMV(q, transform, p);
      p[0] = q[0], p[1] = q[1], p[2] = q[2];
    }
    const float w[3] = {static_cast<float>(p[0]), static_cast<float>(p[1]),
                        static_cast<float>(p[2])};
    uint32_t x = 0, y = 0, z = 0;
    if (KDS_Workst_Map_World_to_X(workspace->workstation, w, &x, &y, &z) != 0) return 1;
    px[c][0] = static_cast<int>(x);
    px[c][1] = static_cast<int>(y);
  }
  // Corner c has bit 0 for x, 1 for y, 2 for z.  The 12 edges join corners
  // differing in one bit; the 4 space diagonals join opposite corners.
  static const int kFull[16][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3}, {4, 6}, {5, 7},
                                   {0, 4}, {1, 5}, {2, 6}, {3, 7}, {0, 7}, {1, 6}, {2, 5}, {3, 4}};
  // Looking along an axis, the outline is the face square of the two other
  // axes on both ends of the box along the view (4 + 4 segments).
  static const int kAlong[3][8][2] = {
      {{0, 2}, {2, 6}, {6, 4}, {4, 0}, {1, 3}, {3, 7}, {7, 5}, {5, 1}},
      {{0, 1}, {1, 5}, {5, 4}, {4, 0}, {2, 3}, {3, 7}, {7, 6}, {6, 2}},
      {{0, 1}, {1, 3}, {3, 2}, {2, 0}, {4, 5}, {5, 7}, {7, 6}, {6, 4}}};
  int axis = -1;
  float d[6];  // the view plane normal, then the up vector
  if (workspace->view && KDS_View_InqDirection(workspace->view, d) == 0) {
    const double n = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // The limit 0.99999 allows a deviation of about a quarter of a degree. The test n > 0 keeps a
    // zero normal out of the division; without a view or a matching axis all 16 segments are used.
    for (int k = 0; k < 3 && n > 0; ++k)
      if (std::fabs(d[k] / n) > 0.99999) axis = k;
  }
  // Corners far outside the window (behind the eye, or mapped past the
  // pixel range) give no line worth drawing.
  const int w = std::max(1, workspace->clientWidth), h = std::max(1, workspace->clientHeight);
  // For a width of 800, x from -3200 to 4000 is kept. A segment is dropped when either end lies
  // beyond, so the count can fall below 16 or 8, even to 0, while the result is still 0.
  auto far = [&](const int* c) {
    return c[0] < -4 * w || c[0] > 5 * w || c[1] < -4 * h || c[1] > 5 * h;
  };
  const int n = axis < 0 ? 16 : 8;
  int kept = 0;
  for (int s = 0; s < n; ++s) {
    const int i = axis < 0 ? kFull[s][0] : kAlong[axis][s][0];
    const int j = axis < 0 ? kFull[s][1] : kAlong[axis][s][1];
    if (far(px[i]) || far(px[j])) continue;
    segments[kept][0] = px[i][0], segments[kept][1] = px[i][1];
    segments[kept][2] = px[j][0], segments[kept][3] = px[j][1];
    ++kept;
  }
  *count = kept;
  return 0;
}

// ---------------------------------------------------------------- window

int KV_TranslateGeoInit(void) {
  CallMaskRule(0);
  if (const int rc = StartPick()) return rc;
  DM_ID rb = KV_FindObject("W_KV_TranslateGeoObject.RB_Relative");
  // The mode follows the radio button set at the opening; a missing button counts as absolute.
  return KV_TranslateSwitchMode(rb && BdmGetBoolean(rb, DMA_active, 0) ? 2 : 1);
}

int KV_TranslateSwitchMode(int mode) {
  if (mode != 1 && mode != 2) return 1;
  gMode = mode;
  // The window's user data counts from 0: mode 1 is stored as 0, mode 2 as 1.
  if (DM_ID w = KV_FindObject(kWindow)) BdmSetInteger(w, DMA_userdata, 0, mode - 1);
  return 0;
}

// gSelection is emptied first, so the argument must be a different list, and an empty pick simply
// deselects. KV_HandleSpecialGeoTypes runs before the highlight, so that objects it adds are
// highlighted too.
int KV_TranslateGeoPicked(KDS_InputList* selection) {
  ClearSelection();
  if (!selection || selection->count == 0) return 0;
  KDS_Input_CopyList(selection, &gSelection);
  KV_HandleSpecialGeoTypes(&gSelection);
  Highlight(gSelection, 1);
  UpdateExistingWorkspaces(8);
  ShowCentre();
  return 0;
}

int KV_TranslateGeoDrag(tWspContext* workspace, int sx, int sy, int cx, int cy) {
  if (!workspace || gSelection.count == 0) return 1;
  cx = std::max(0, std::min(cx, workspace->clientWidth - 1));
  cy = std::max(0, std::min(cy, workspace->clientHeight - 1));
  float a[3], b[3];
  if (KV_GetWorldCoordinatesOnViewPlane(workspace, sx, sy, a) != 0 ||
      KV_GetWorldCoordinatesOnViewPlane(workspace, cx, cy, b) != 0)
    return Show("W_KV_Main", 1);
  // Both pixels are mapped onto the view plane, so the object moves parallel to that plane and a
  // drag cannot change its depth.
  const double v[3] = {double(b[0]) - a[0], double(b[1]) - a[1], double(b[2]) - a[2]};
  if (const int rc = KV_TranslateGeoPerform(&gSelection, v)) return Show("W_KV_Main", rc);
  if (gMode == 2) {
    const t3DPoint p{v[0], v[1], v[2]};
    if (DM_ID g = KV_FindObject("W_KV_TranslateGeoObject.GB_Relative.GB_TransVector"))
      KV_InsertPointIntoETsP(g, &p, 1);
  }
  UpdateExistingWorkspaces(8);
  KV_UpdateAnalysis(16);
  ShowCentre();
  return 0;
}

int KV_TranslateGeoByVal(void) {
  if (gSelection.count == 0) return 0;
  double v[3] = {0, 0, 0};
  t3DPoint p{};
  if (gMode == 1) {
    if (const int rc = KV_GetPointFromETs(
            KV_FindObject("W_KV_TranslateGeoObject.GB_Absolute.GB_BBCenter"), &p))
      return Show(kWindow, rc);
    float box[6];
    if (KV_GeoSelectionBox(&gSelection, 100000, box) != 0) return Show(kWindow, 1);
    // The entry holds the wanted centre, and the vector leads there from the present one: a box
    // from 100 to 300 in x has its centre at 200, so an entered 250 moves the selection by 50.
    v[0] = p.x - (box[0] + box[3]) / 2.0;
    v[1] = p.y - (box[1] + box[4]) / 2.0;
    v[2] = p.z - (box[2] + box[5]) / 2.0;
  } else if (gMode == 2) {
    if (KV_GetPointFromETs(KV_FindObject("W_KV_TranslateGeoObject.GB_Relative.GB_TransVector"),
                           &p) != 0)
      return Show(kWindow, 43);
    v[0] = p.x, v[1] = p.y, v[2] = p.z;
  } else {
    return 1;
  }
  if (const int rc = KV_TranslateGeoPerform(&gSelection, v)) return Show(kWindow, rc);
  ShowCentre();
  UpdateExistingWorkspaces(8);
  KV_UpdateAnalysis(16);
  return 0;
}

// Nothing is pending at this point, because each move was carried out when it was given; only the
// selecting ends.
int KV_TranslateGeoOk(void) {
  KV_SelectInit();
  return 0;
}

// Does not take back moves already made. PickCancelled is called directly, and the cancel function
// is taken out before KV_SelectInit.
int KV_TranslateGeoCancel(void) {
  PickCancelled(0);
  KV_SelectSetCancelFunc(nullptr);
  KV_SelectInit();
  return 0;
}

}  // extern "C"
