// Translating the whole active manikin: by value and by dragging.
#include "app/geometry/translateman.h"

#include <algorithm>
#include <cctype>
#include <new>
#include <string>
#include <vector>

#include "app/core/kvdisplay.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvgraphadmin.h"
#include "app/core/kvmessage.h"
#include "app/core/kvupdate.h"
#include "app/core/kvworkspace.h"
#include "app/core/macroplay.h"
#include "app/core/manstate.h"
#include "app/core/zoomlights.h"
#include "app/toolkit/coordentry.h"
#include "app/toolkit/kvdirselect.h"
#include "app/toolkit/kvpointselect.h"
#include "app/toolkit/select.h"
#include "app/toolkit/trackview.h"
#include "base/memory.h"
#include "base/msgfile.h"
#include "base/str.h"
#include "graphic/bdm.h"
#include "graphic/kdsmanikin.h"
#include "graphic/kdsworkstmap.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

// Moves the active manikin by a body point's new coordinates, by a vector or by dragging a line
// preview in a workspace. KV_TranslateInit sizes the preview buffers, installs the drag mode in
// the application context and saves the manikin's state; entered values and drags then both go
// through Translate. The mode is recognised by its exit function EndOfRun, which turns the saved
// state into one undo step and, while recording, writes the final position. The module record g
// holds what outlasts a callback, while the pixels of a drag live in the context's mode data.
constexpr const char* kWindow = "W_KV_TranslateManikin";
constexpr const char* kUndoName = "TX_KV_TranslateManikin";
constexpr int kMacroGetKorvelID = 56;
constexpr int kMacroTranslateManikin = 49;

// The drag's private data: window pixels.
struct Drag {
  int currentX, currentY, startX, startY;
};

struct Segment {
  int x1, y1, x2, y2;
};

// The saved state belongs to this module until the next opening replaces it, and saved tells
// whether there is one to build an undo step from. The vector survives a change of page and the
// closing of the window, until resetVector asks for zero.
struct Module {
  bool saved = false;
  tKvManState state{};
  double vector[3] = {0, 0, 0};
  bool resetVector = true;
  bool picking = false;
  bool internalCancel = false;
  int cancelled = 0;
  bool clearAllRegistered = false;
  // The preview buffers, sized for the inner model's lines at the opening.
  std::size_t capacity = 0;
  std::vector<float> world;
  std::vector<uint32_t> xs, ys, zs;
  std::vector<Segment> segments;
  bool buffers = false;
};
Module g;

DM_ID Find(const char* path) { return KV_FindObject((std::string(kWindow) + "." + path).c_str()); }
DM_ID PointEntry() { return Find("GB_Absolute.GB_PointCoords"); }
DM_ID VectorEntry() { return Find("GB_Relative.GB_TransVector"); }
DM_ID NameField() { return Find("GB_Absolute.ET_PointName"); }

// Only ids above 0 are accepted, so 0 can stand for no active manikin.
long ActiveManikin() {
  long id = 0;
  return KVS_GetActiveManikin(&id) == KVSERR_OK && id > 0 ? id : 0;
}

int Message(long number) {
  if (number == 1)
    KV_MessageModule(kWindow, "TM", KV_SEV_ERROR, KV_MB_OK, number, nullptr, MSG_PAR_END);
  else
    KV_Message(kWindow, KV_SEV_ERROR, KV_MB_OK, number, nullptr, MSG_PAR_END);
  return static_cast<int>(number);
}

void Rule(const char* name, int argc, int value) {
  DM_Value arg{};
  arg.type = DT_integer;
  arg.value.integer = value;
  DM_Value result{};
  result.type = DT_integer;
  if (!DM_CallRule(KV_GetDialogID(), name, static_cast<DM_UInt>(argc), argc ? &arg : nullptr,
                   &result)) {
    // The error codes of the failed call are read until none is left, so that they do not turn up
    // at a later query.
    DM_ErrorCode codes[16];
    while (DM_QueryError(codes, 16, 0)) {
    }
  }
}

std::string Text(DM_ID field) {
  const char* text = field ? BdmGetStringEx(field, DMA_content, 0, 0) : nullptr;
  return text ? text : "";
}

// 0 is the absolute page and 1 the relative one; a missing window counts as 0.
int Page() {
  DM_ID window = KV_FindObject(kWindow);
  return window ? static_cast<int>(BdmGetInteger(window, DMA_userdata, 0)) : 0;
}

// The common translation step: 0, 73, or the graph administration's code.
int Translate(long manikin, long mode, const t3DPoint& p, long bodyPoint) {
  // With AM_ABSOLUTE, p is the place where bodyPoint comes to lie; with AM_INCREMENTAL it is a
  // shift, and the callers pass -1 for the point. The kernel goes first, because the display
  // record and the workspaces are brought up to date from the moved manikin.
  if (KVS_TranslateManikin(manikin, mode, &p, bodyPoint) != KVSERR_OK) return 73;
  int graph = 0;
  if (manikin != static_cast<int>(manikin)) return 73;
  if (const int rc = KV_GraphAdminGetManikinGraphID(static_cast<int>(manikin), &graph)) return rc;
  KDS_Manikin record = KV_DisplayManikinRecord(graph);
  if (!record || KDS_Manikin_Update(record) != 0) return 73;
  UpdateExistingWorkspaces(KV_UPD_ACTIVE_MANIKIN);
  KV_UpdateAnalysis(256);
  return 0;
}

// 0 means no such body point, also for an empty name; callers test for it before they use the id.
long BodyPointId(long manikin, const std::string& name) {
  long id = 0;
  if (name.empty() || KVS_MapName2Id(manikin, MPM_BODYPOINT, name.c_str(), &id) != KVSERR_OK)
    return 0;
  return id;
}

// Shows the named body point's coordinates in the point entry.
void ShowPointOf(long manikin, const std::string& name) {
  const long id = BodyPointId(manikin, name);
  t3DPoint p{};
  if (!id || KVS_GetBodyPointCoords(manikin, id, &p) != KVSERR_OK) return;
  const double xyz[3] = {p.x, p.y, p.z};
  KV_PointSelectSetPoint(PointEntry(), xyz);
}

// The name step: 0, or 38 for a name that is no body point.
int NameStep(long manikin, const std::string& name) {
  const long id = BodyPointId(manikin, name);
  if (!id) return 38;
  char* individual = nullptr;
  const bool has =
      KVS_MapId2Name(manikin, MPM_BODYPOINT, id, OF_INDIVIDUAL, &individual) == KVSERR_OK &&
      individual && *individual;
  // An individual name, if there is a nonempty one, replaces the typed name in the field. It is
  // written through KV_SetStringNoRule, since this step also runs from the field's own modify
  // callback.
  if (DM_ID field = NameField())
    KV_SetStringNoRule(field, DMA_content, 0, has ? individual : name.c_str());
  kvsFreeString(&individual);
  ShowPointOf(manikin, name);
  return 0;
}

// Clears the buffers flag as well, after which Project answers 23 until MakeBuffers has run again.
void ReleaseBuffers() {
  g.world = {};
  g.xs = {};
  g.ys = {};
  g.zs = {};
  g.segments = {};
  g.capacity = 0;
  g.buffers = false;
}

// The inner model's lines (count -1 on failure; the list is the caller's
// when the count is positive).
int ReadLines(long manikin, tListObject* list) {
  if (KVS_GetRenderLines(manikin, "InnerModel", &list->renderLines) != KVSERR_OK) return -1;
  return list->renderLines.count;
}

// Only the number of lines matters here, so the list is given back at once. A line has two ends of
// three coordinates: 200 lines need 1200 floats and 400 entries each for x, y and z. A model
// without lines is valid and gives an empty preview.
int MakeBuffers(long manikin) {
  ReleaseBuffers();
  tListObject list{};
  const int count = ReadLines(manikin, &list);
  if (count < 0) return 1;
  if (count > 0) DestroyListObjectCont(&list, LT_RENDER_LINES);
  const std::size_t n = static_cast<std::size_t>(count);
  try {
    g.world.resize(6 * n);
    g.xs.resize(2 * n);
    g.ys.resize(2 * n);
    g.zs.resize(2 * n);
    g.segments.reserve(n);
  } catch (const std::bad_alloc&) {
    ReleaseBuffers();
    return 8;
  }
  g.capacity = n;
  g.buffers = true;
  return 0;
}

Drag* DragOf(tAppCntxt* c);

// Draws (or, drawn already, erases) the band shifted by (dx, dy).
void DrawBand(tWspContext* w, int dx, int dy) {
  // The same test as in Project: only workspaces of input type 0 show the band. Erasing needs the
  // offset and the segments that were used for drawing, so neither may change in between.
  if (!w || w->input.type != 0) return;
  for (const Segment& s : g.segments) KV_DrawLine(w, s.x1 + dx, s.y1 + dy, s.x2 + dx, s.y2 + dy);
}

// The preview's segments in the workspace's pixels; 0, or a message number.
int Project(tWspContext* w, long manikin) {
  g.segments.clear();
  if (!w || w->input.type != 0) return 0;
  if (!g.buffers) return 23;
  tListObject list{};
  const int count = ReadLines(manikin, &list);
  if (count < 0) return 23;
  // The model can have another number of lines than at the opening. Lines beyond the capacity are
  // left out of the preview, as they would be written past the end of the buffers.
  const std::size_t n = std::min(g.capacity, static_cast<std::size_t>(count));
  for (std::size_t k = 0; k < n; ++k) {
    const t3DPoint* ends[2] = {&list.renderLines.lines[k].p1, &list.renderLines.lines[k].p2};
    for (int e = 0; e < 2; ++e) {
      // Line k fills the points 2k and 2k + 1: for k = 2 the second end starts at index 12 + 3 =
      // 15, which is point 5 of the list handed to the mapping.
      g.world[6 * k + 3 * e] = static_cast<float>(ends[e]->x);
      g.world[6 * k + 3 * e + 1] = static_cast<float>(ends[e]->y);
      g.world[6 * k + 3 * e + 2] = static_cast<float>(ends[e]->z);
    }
  }
  if (count > 0) DestroyListObjectCont(&list, LT_RENDER_LINES);
  if (n == 0) return 0;
  if (KDS_Workst_MapList_World_to_X(w->workstation, static_cast<int32_t>(2 * n), g.world.data(),
                                    g.xs.data(), g.ys.data(), g.zs.data()) != 0)
    return 23;
  for (std::size_t k = 0; k < n; ++k)
    g.segments.push_back({static_cast<int>(g.xs[2 * k]), static_cast<int>(g.ys[2 * k]),
                          static_cast<int>(g.xs[2 * k + 1]), static_cast<int>(g.ys[2 * k + 1])});
  return 0;
}

// Records where the point PHPT ended up, not the single moves, so a run of several drags becomes
// one absolute move. KV_TranslateManikin places the same point, so replaying the line leads to the
// same position.
void RecordFinalPosition() {
  const long manikin = ActiveManikin();
  if (!manikin) return;
  const long id = BodyPointId(manikin, "PHPT");
  t3DPoint p{};
  if (!id || KVS_GetBodyPointCoords(manikin, id, &p) != KVSERR_OK) return;
  KV_MacroRecordCommand(kMacroGetKorvelID, manikin);
  KV_MacroRecordCommand(kMacroTranslateManikin, manikin, p.x, p.y, p.z);
}

// Undo gets a copy of its own, because g.state is still freed by this module at the next opening.
// After KV_UseManStateForUndo the copy is no longer touched here; only when the copying fails is
// it freed on the spot.
void SavedStateToUndo() {
  if (!g.saved) return;
  auto* copy = static_cast<tKvManState*>(MemAllocF2(sizeof(tKvManState), __FILE__, __LINE__));
  if (!copy) return;
  *copy = tKvManState{};
  if (KV_CopyManState(&g.state, copy) != 0) {
    KV_FreeManState(copy);
    MemFreeF2(&copy, __FILE__, __LINE__);
    return;
  }
  KV_UseManStateForUndo(copy, kUndoName);
}

// exitMode is cleared too, so DragOf no longer recognises the mode. modeData is left in place, and
// the caller has to fetch and free it.
void ClearSlots(tAppCntxt* c) {
  c->pressLeft = c->releaseLeft = nullptr;
  c->pressRight = c->releaseRight = nullptr;
  c->pressMiddle = c->releaseMiddle = nullptr;
  c->motion = nullptr;
  c->exitMode = nullptr;
}

// Runs when another mode takes over or the window is cancelled. The slots are cleared first, so a
// second call finds no mode and returns 3 without another undo step. All moves since the state was
// saved fall into the one step made here.
int EndOfRun(tAppCntxt* c) {
  Drag* d = DragOf(c);
  if (!d) return 3;
  ClearSlots(c);
  SavedStateToUndo();
  if (KV_MacroRecordMode()) RecordFinalPosition();
  void* data = c->modeData;
  c->modeData = nullptr;
  if (MemFreeF2(&data, __FILE__, __LINE__) != 0) return 1;
  Rule("TranslateChangeMaskState", 1, 1);
  KV_Statusline(1, MSG_PAR_END);
  return 0;
}

Drag* DragOf(tAppCntxt* c) {
  // The cast holds only while EndOfRun is the exit function; with another mode installed, modeData
  // is that mode's.
  return c && c->exitMode == EndOfRun ? static_cast<Drag*>(c->modeData) : nullptr;
}

// Installs the drag mode (the workspace slot is kept).  0, 3 or 8.
int InstallMode() {
  tAppCntxt* c = nullptr;
  if (KV_AppCntxtGet(&c) != 0) return 3;
  // The mode in force is left before the context is copied, so the copy does not bring back slots
  // it has just cleared. If it was this mode, EndOfRun closes the earlier run with its own undo
  // step.
  if (tAppCntxtFunc leave = c->exitMode) leave(c);
  auto* d = static_cast<Drag*>(MemAlloc0F2(sizeof(Drag), __FILE__, __LINE__));
  if (!d) return 8;
  tAppCntxt record = *c;
  record.pressLeft = KV_TranslateDragPress;
  record.releaseLeft = KV_TranslateDragRelease;
  record.pressMiddle = KV_TrackViewInit;
  record.releaseMiddle = KV_TrackViewDeInit;
  record.pressRight = record.releaseRight = nullptr;
  record.exitMode = EndOfRun;
  // No motion handler yet; KV_TranslateDragPress sets it once the preview has been built.
  record.motion = nullptr;
  record.modeData = d;
  DM_ID cursor = 0;
  if (KV_GetCursorIDForType(4, &cursor) == 0) record.cursor = cursor;
  return KV_AppCntxtSet(&record);
}

void StopPicking() {
  if (!g.picking) return;
  if (DM_ID stop = Find("GB_Absolute.PB_Stop")) BdmSetBoolean(stop, DMA_visible, 0, 0);
  if (DM_ID select = Find("GB_Absolute.PB_Select")) BdmSetBoolean(select, DMA_visible, 0, 1);
  g.picking = false;
}

void PointError(int number, void*) {
  if (number) KV_Message(kWindow, KV_SEV_ERROR, KV_MB_OK, number, nullptr, MSG_PAR_END);
}

// The page not shown has its entry cancelled and cleared, and a point pick still running is
// stopped with the absolute page. The relative page shows the remembered vector, or zeros when a
// reset is due. refresh is false at the opening, where KV_TranslateInit fills in the point itself.
void ShowPages(int absolute, int relative, bool refresh) {
  if (absolute) {
    KV_PointSelectInit(PointEntry(), nullptr, nullptr, PointError, nullptr, nullptr, 0);
    if (refresh)
      if (const long manikin = ActiveManikin()) ShowPointOf(manikin, Text(NameField()));
  } else {
    KV_PointSelectCancel(PointEntry());
    KV_PointSelectClearPoint(PointEntry());
    StopPicking();
  }
  if (relative) {
    if (g.resetVector) {
      g.resetVector = false;
      g.vector[0] = g.vector[1] = g.vector[2] = 0;
    }
    KV_DirSelectInit(VectorEntry(), 0, nullptr, PointError, nullptr, nullptr);
    KV_DirSelectSetVector(VectorEntry(), g.vector);
  } else {
    KV_DirSelectCancel(VectorEntry());
    KV_DirSelectClearVector(VectorEntry());
    if (DM_ID window = KV_FindObject(kWindow)) KV_DirSelectCheckWindow(window, 0);
  }
}

bool RadioSet(const char* name) {
  DM_ID rb = Find(name);
  return rb && BdmGetBoolean(rb, DMA_active, 0) != 0;
}

// The entries and the drag mode are ended only if the window is visible, so this test has to come
// before the window is hidden at the end. The flags are reset after the cancels, and the next
// relative page starts at 0, 0, 0.
void ClearAll(void*) {
  if (DM_ID field = NameField()) KV_SetStringNoRule(field, DMA_content, 0, "");
  DM_ID window = KV_FindObject(kWindow);
  if (window && BdmGetBoolean(window, DMA_visible, 0)) {
    KV_PointSelectCancel(PointEntry());
    KV_DirSelectCancel(VectorEntry());
    KV_PointSelectClearPoint(PointEntry());
    KV_DirSelectClearVector(VectorEntry());
    KV_TranslateCancel();
  }
  Rule("ResetMaskToAbs", 0, 0);
  g.resetVector = true;
  g.picking = false;
  g.internalCancel = false;
  g.cancelled = 0;
  if (DM_ID rb = Find("RB_Absolute")) BdmSetBoolean(rb, DMA_active, 0, 1);
  if (window) BdmSetBoolean(window, DMA_visible, 0, 0);
}

// The selection framework's cancel of the window's selection.
int CancelFunc(int) {
  // The two flags are set by KV_TranslateInternalCancelFunc shortly before the window itself
  // causes a cancel. Then only the one selection concerned is ended: the vector's for a nonzero
  // argument, otherwise the point pick or the point entry. An unannounced cancel ends everything,
  // the drag mode included. The flags are reset below, so an announcement covers a single cancel.
  if (g.internalCancel && g.cancelled) {
    KV_DirSelectCancel(VectorEntry());
  } else if (g.picking) {
    StopPicking();
  } else {
    KV_PointSelectCancel(PointEntry());
  }
  if (!g.internalCancel) {
    KV_PointSelectCancel(PointEntry());
    KV_DirSelectCancel(VectorEntry());
    StopPicking();
    KV_TranslateCancel();
  }
  g.internalCancel = false;
  g.cancelled = 0;
  return 0;
}

// Only the first element counts, and one that is not a manikin element with a name is ignored
// without a message. The manikin's id comes from the pick.
int Picked(KDS_InputList* selected) {
  if (!selected || !selected->first) return 0;
  const KDS_InputElem* e = selected->first;
  if (e->kind != KDS_INPUT_MANIKIN || !e->payload.manikin.name) return 0;
  NameStep(e->payload.manikin.manId, e->payload.manikin.name);
  return 0;
}

int PickStopped(int) {
  StopPicking();
  return 0;
}

// The macro command TranslateManikin Korvel X Y Z.
bool TranslateCommand(const std::string& name, Tcl_Interp*, int, const char* argv[], int* rc) {
  if (name != "TranslateManikin") return false;
  if (!rc) return true;
  double v[3];
  // The coordinates are argv[2] to argv[4]. argv[1] is not read, because the command works on the
  // active manikin and gives 10 if there is none.
  for (int k = 0; k < 3; ++k)
    if (!argv[2 + k] || StrToDouble(argv[2 + k], &v[k]) != 0) {
      *rc = 1;
      return true;
    }
  const long manikin = ActiveManikin();
  *rc = manikin ? KV_TranslateManikin(manikin, v[0], v[1], v[2]) : 10;
  return true;
}

struct InstallCommands {
  InstallCommands() { KV_MacroAddCommandHook(TranslateCommand); }
} g_installCommands;

}  // namespace

extern "C" {

int KV_TranslateInit() {
  const long manikin = ActiveManikin();
  if (!manikin) return Message(10);
  if (const int rc = MakeBuffers(manikin)) return Message(rc);
  // Must come before the new state is saved further down: if a run is still open, installing the
  // mode ends it, and its undo step needs the old g.state.
  if (const int rc = InstallMode()) return rc;
  Rule("TranslateChangeMaskState", 1, 0);
  KV_Statusline(8, MSG_PAR_END);
  // The flag is not reset anywhere, so the callback is registered once, whether the window is
  // first reached here or through KV_TranslateShow.
  if (!g.clearAllRegistered) {
    g.clearAllRegistered = true;
    KV_RegisterClearAllCallback(ClearAll, nullptr);
  }
  ShowPages(RadioSet("RB_Absolute"), RadioSet("RB_Relative"), false);
  const std::string name = Text(NameField());
  if (name.empty()) {
    const long edition = GetKorvelBranchSolution();
    // Without a name from an earlier opening the point depends on the edition: GAUM for 2, GHZ for
    // 3, PHPT otherwise.
    NameStep(manikin, edition == 2 ? "GAUM" : edition == 3 ? "GHZ" : "PHPT");
  } else {
    ShowPointOf(manikin, name);
  }
  if (g.saved) KV_FreeManState(&g.state);
  g.state = tKvManState{};
  // If saving fails the window still works, but EndOfRun then makes no undo step.
  g.saved = KV_SaveManState(&g.state, KV_MS_POSITION) == 0;
  if (!g.saved) KV_FreeManState(&g.state);
  return 0;
}

int KV_TranslateByVal() {
  const long manikin = ActiveManikin();
  if (!manikin) return Message(10);
  int rc = 0;
  switch (Page()) {
    case 0: {
      double p[3];
      if (const int entry = KV_PointSelectGetPoint(PointEntry(), p)) {
        Message(55);
        return entry;
      }
      const long id = BodyPointId(manikin, Text(NameField()));
      if (!id) return 1;
      // The body point lands on the entered coordinates and the whole manikin follows: with the
      // point at x 100 and an entered 400, everything shifts by 300.
      rc = Translate(manikin, AM_ABSOLUTE, t3DPoint{p[0], p[1], p[2]}, id);
      break;
    }
    case 1: {
      double v[3];
      if (const int entry = KV_DirSelectGetVector(VectorEntry(), v)) {
        Message(128);
        return entry;
      }
      // Remembered before the move, so the vector is shown again on the relative page even if the
      // move fails.
      std::copy(v, v + 3, g.vector);
      rc = Translate(manikin, AM_INCREMENTAL, t3DPoint{v[0], v[1], v[2]}, -1);
      break;
    }
    default:
      return 0;
  }
  // Only 73 is shown here; a code from the graph administration is just returned.
  if (rc == 73) Message(73);
  return rc;
}

int KV_TranslateShow(int absolute, int relative) {
  if (!g.clearAllRegistered) {
    g.clearAllRegistered = true;
    KV_RegisterClearAllCallback(ClearAll, nullptr);
  }
  ShowPages(absolute, relative, true);
  return 0;
}

int KV_TranslatePointSelInitSel() {
  const int rc = KV_InitSelection(0, 0, 195, 0, Picked, PickStopped, 6);
  if (rc) {
    KV_Message(kWindow, KV_SEV_ERROR, KV_MB_OK, rc, nullptr, MSG_PAR_END);
    return 23;
  }
  // Set once the selection has started, since StopPicking does nothing without it and the two
  // buttons would stay swapped.
  g.picking = true;
  if (DM_ID select = Find("GB_Absolute.PB_Select")) BdmSetBoolean(select, DMA_visible, 0, 0);
  if (DM_ID stop = Find("GB_Absolute.PB_Stop")) BdmSetBoolean(stop, DMA_visible, 0, 1);
  return 0;
}

int KV_TranslatePointSelCancel() {
  StopPicking();
  return 0;
}

int KV_TranslatePointSelETModified() {
  const long manikin = ActiveManikin();
  if (!manikin) return 10;
  return NameStep(manikin, Text(NameField()));
}

int KV_TranslateActivate() {
  tAppCntxt* c = nullptr;
  if (KV_AppCntxtGet(&c) != 0) return 3;
  return InstallMode();
}

// Takes the mode out without an undo step or a macro line. The saved state stays, so after
// KV_TranslateActivate a later EndOfRun still covers the moves made before.
int KV_TranslateDeactivate() {
  tAppCntxt* c = nullptr;
  if (KV_AppCntxtGet(&c) != 0 || !DragOf(c)) return 3;
  ClearSlots(c);
  void* data = c->modeData;
  c->modeData = nullptr;
  return MemFreeF2(&data, __FILE__, __LINE__) == 0 ? 0 : 1;
}

int KV_TranslateCancel() {
  tAppCntxt* c = nullptr;
  if (KV_AppCntxtGet(&c) != 0 || !DragOf(c)) return 3;
  // The run is closed first, while the mode is still installed; the selection and the preview
  // buffers are dropped after that.
  EndOfRun(c);
  KV_SelectInit();
  ReleaseBuffers();
  return 0;
}

int KV_TranslateSetCancelFunc() { return KV_SelectSetCancelFunc(CancelFunc); }

int KV_TranslateInternalCancelFunc(int which) {
  g.internalCancel = true;
  g.cancelled = which ? 1 : 0;
  return 0;
}

int KV_TranslateManikin(long manikin, double x, double y, double z) {
  // Only in macro play does this function provide the undo step itself; otherwise that is left to
  // the caller. If no state can be allocated or saved, the move is carried out all the same.
  if (KV_MacroPlayMode()) {
    auto* state = static_cast<tKvManState*>(MemAllocF2(sizeof(tKvManState), __FILE__, __LINE__));
    if (state) {
      *state = tKvManState{};
      if (KV_SaveManState(state, KV_MS_POSITION) == 0) {
        KV_UseManStateForUndo(state, kUndoName);
      } else {
        KV_FreeManState(state);
        MemFreeF2(&state, __FILE__, __LINE__);
      }
    }
  }
  const long id = BodyPointId(manikin, "PHPT");
  if (!id) return 1;
  return Translate(manikin, AM_ABSOLUTE, t3DPoint{x, y, z}, id);
}

int KV_TranslateDragPress(tAppCntxt* c) {
  Drag* d = DragOf(c);
  if (!d) return 3;
  tWspContext* w = c->workspace ? KV_WspOfInput(c->workspace) : nullptr;
  if (!w) return 3;
  d->startX = d->currentX = w->input.event.x;
  d->startY = d->currentY = w->input.event.y;
  const long manikin = ActiveManikin();
  if (!manikin) return 10;
  // The projection is made once for each press; moving the mouse only shifts the finished
  // segments. The motion handler is installed last, so a press that fails here leaves no preview
  // behind.
  if (const int rc = Project(w, manikin)) {
    Message(rc);
    return 23;
  }
  DrawBand(w, 0, 0);
  c->motion = KV_TranslateDragMotion;
  return 0;
}

int KV_TranslateDragMotion(tAppCntxt* c) {
  Drag* d = DragOf(c);
  if (!d) return 0;
  tWspContext* w = c->workspace ? KV_WspOfInput(c->workspace) : nullptr;
  if (!w) return 0;
  // The band is erased at the old offset before the position changes, then drawn at the new one.
  // The cursor is held inside the window: with a width of 800, 950 becomes 799.
  DrawBand(w, d->currentX - d->startX, d->currentY - d->startY);
  d->currentX = std::max(0, std::min(w->input.event.x, w->clientWidth - 1));
  d->currentY = std::max(0, std::min(w->input.event.y, w->clientHeight - 1));
  DrawBand(w, d->currentX - d->startX, d->currentY - d->startY);
  return 0;
}

int KV_TranslateDragRelease(tAppCntxt* c) {
  const long manikin = ActiveManikin();
  if (!manikin) return 10;
  Drag* d = DragOf(c);
  if (!d) return 3;
  tWspContext* w = c->workspace ? KV_WspOfInput(c->workspace) : nullptr;
  if (!w) return 3;
  // Erases the band at its last offset, which is why the segments are emptied only afterwards. The
  // end point is the last one the motion handler stored; without any movement it equals the start,
  // and the shift is 0.
  DrawBand(w, d->currentX - d->startX, d->currentY - d->startY);
  g.segments.clear();
  c->motion = nullptr;
  float from[3], to[3];
  if (KV_GetWorldCoordinatesOnViewPlane(w, d->startX, d->startY, from) != 0 ||
      KV_GetWorldCoordinatesOnViewPlane(w, d->currentX, d->currentY, to) != 0)
    return Message(73);
  const t3DPoint shift{static_cast<double>(to[0]) - from[0], static_cast<double>(to[1]) - from[1],
                       static_cast<double>(to[2]) - from[2]};
  if (Translate(manikin, AM_INCREMENTAL, shift, -1) != 0) return Message(73);
  // The relative page takes over the dragged shift as its vector, while the absolute page reads
  // the new coordinates of the named point.
  if (Page() == 1) {
    g.vector[0] = shift.x;
    g.vector[1] = shift.y;
    g.vector[2] = shift.z;
    KV_DirSelectSetVector(VectorEntry(), g.vector);
  } else {
    ShowPointOf(manikin, Text(NameField()));
  }
  return 0;
}

int KV_TranslateModeInstalled() {
  tAppCntxt* c = nullptr;
  return KV_AppCntxtGet(&c) == 0 && DragOf(c) ? 1 : 0;
}

int KV_TranslatePreviewSegments() { return static_cast<int>(g.segments.size()); }

void KV_TranslateRememberedVector(double* vector) {
  // The caller provides room for three doubles; null is ignored.
  if (vector) std::copy(g.vector, g.vector + 3, vector);
}

}  // extern "C"
