// The animation simulator's restriction table: insertion (also by picking),
// cell edits, the state check, the display of each row's target line and
// axes, the cell menu, creation from trajectories named like the manikin's
// points, deletion, the snapshot and the update and clear-all functions.
#include "app/motion/animsim.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "app/analysis/kvr.h"
#include "app/core/appcntxt.h"
#include "app/core/kvdisplay.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvgraphadmin.h"
#include "app/core/kvmessage.h"
#include "app/core/kvupdate.h"
#include "app/core/kvworkspace.h"
#include "app/core/macroplay.h"
#include "app/motion/animsim_state.h"
#include "app/motion/simulator.h"
#include "app/posture/restrdef.h"
#include "app/toolkit/select.h"
#include "base/memory.h"
#include "base/msgfile.h"
#include "base/str.h"
#include "geom/kgs.h"
#include "graphic/bdm.h"
#include "misc/tools/enum_texts.h"
#include "misc/tools/kv_utils.h"
#include "ngkernel/flat_interface/kvs.h"

namespace animsim {

// Keeps the restriction table in the dialog itself: cell texts are what the user sees, and the
// cells' userdata hold the codes the functions read back. Row 1 holds no restriction, rows 2 to
// Rows() - 1 hold one each, and the last row is the empty entry row. Typed edits, picks and
// imports write the cells, then EvaluateState sets the state and RefreshGraphics draws or removes
// the target line and axes, in that order because drawing reads the state. The shared g remembers
// the row being filled and the graphics, tied to rows by an identifier in column 3.
DM_ID Obj(const char* window, const std::string& path) {
  return KV_FindObject((std::string(window) + "." + path).c_str());
}
DM_ID Table() { return Obj(kWin, "GB_Restrictions.TF_Animation"); }
// A missing object counts as not checked, so callers need no test of their own.
bool Checked(const std::string& path) {
  const DM_ID o = Obj(kWin, path);
  return o && BdmGetBoolean(o, DMA_active, 0) != 0;
}
void SetChecked(const std::string& path, bool on) {
  if (const DM_ID o = Obj(kWin, path)) BdmSetBoolean(o, DMA_active, 0, on ? 1 : 0);
}
std::string Content(const std::string& path) {
  const DM_ID o = Obj(kWin, path);
  const char* s = o ? BdmGetStringEx(o, DMA_content, 0, 0) : nullptr;
  return s ? s : "";
}
void SetContent(const std::string& path, const std::string& text) {
  if (const DM_ID o = Obj(kWin, path)) BdmSetString(o, DMA_content, 0, text.c_str());
}
// Falls back when the text is missing or empty. The callers for mode texts pass the name itself as
// fallback, so the cell then shows the text's name.
std::string Text(const char* name, const char* fallback) {
  const char* t = KV_GetStringFromISA(name);
  return t && *t ? t : fallback;
}
int Message(int severity, int kind, long number, int* answer, const char* parameter,
            const char* owner) {
  // The argument list ends with MSG_PAR_END, so a null parameter needs a call without the string
  // pair.
  if (parameter)
    return KV_MessageModule(owner, kModule, severity, kind, number, answer, MSG_PAR_STRING,
                            parameter, MSG_PAR_END);
  return KV_MessageModule(owner, kModule, severity, kind, number, answer, MSG_PAR_END);
}
// Gives the message number back as a result, so a caller can report and leave in one statement, as
// in return Error(10).
int Error(long number, const char* parameter, const char* owner) {
  Message(KV_SEV_ERROR, KV_MB_OK, number, nullptr, parameter, owner);
  return static_cast<int>(number);
}
// Gives 0 both when the kernel call fails and when no manikin is active; callers test for 0 alone.
long ActiveManikin() {
  long id = 0;
  return KVS_GetActiveManikin(&id) == KVSERR_OK && id > 0 ? id : 0;
}

}  // namespace animsim

using namespace animsim;

namespace {

constexpr int kAnalysisUpdate = 128, kWorkspaceUpdate = 288;
constexpr int kUpdateMask = 33620793, kPostureMask = 32;

// The graphics of one row.
struct Display {
  int targetLine = 0;  // display graph identifier, 0 none
  std::string geometryPoint;
  int vectors[3] = {0, 0, 0};
  double axes[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
  bool defined[3] = {false, false, false};
};

struct Module {
  // The row that KV_InsertAnimRestriction goes on filling, or -1 to make it start a new one.
  int pending = -1;
  // Which halves of the pending row are given. Once both are set, the next insertion starts a new
  // row.
  bool nameGiven = false, trajGiven = false;
  bool picking = false;
  // While set, inserted rows with an inconsistent state are not selected.
  bool loading = false;
  // The cell the menu was opened for, kept because a menu item carries no more than its own
  // number.
  int menuRow = 0, menuColumn = 0;
  std::string menuOld;
  // Starts at 1, since 0 in column 3's userdata means that the row has no graphics entry.
  int nextDisplay = 1;
  std::map<int, Display> displays;  // by the identifier in column 3's userdata
  bool initialised = false, newRegistered = false;
};
Module g;

// Counts row 1 and the entry row too, so a table without restrictions has 2 rows; 0 means there is
// no table.
int Rows() {
  const DM_ID t = Table();
  return t ? BdmGetInteger(t, DMA_rowcount, 0) : 0;
}
std::string Cell(int row, int column) {
  const DM_ID t = Table();
  const char* s = t ? BdmGetStringIdxEx(t, DMA_content, static_cast<DM_UInt>(row),
                                        static_cast<DM_UInt>(column), 0)
                    : nullptr;
  return s ? s : "";
}
void SetCell(int row, int column, const std::string& text) {
  if (const DM_ID t = Table())
    KV_SetStringIdxNoRule(t, DMA_content, static_cast<DM_UInt>(row), static_cast<DM_UInt>(column),
                          text.c_str());
}
// The code kept behind a cell: the display identifier in column 3, the position mode in 4, the
// orientation mode in 6 and the state in 7.
int Code(int row, int column) {
  const DM_ID t = Table();
  return t ? static_cast<int>(BdmGetIntegerIdx(t, DMA_userdata, static_cast<DM_UInt>(row),
                                               static_cast<DM_UInt>(column)))
           : 0;
}
void SetCode(int row, int column, int code) {
  if (const DM_ID t = Table())
    BdmSetIntegerIdx(t, DMA_userdata, static_cast<DM_UInt>(row), static_cast<DM_UInt>(column),
                     code);
}
std::string Trim(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return "";
  const size_t b = s.find_last_not_of(" \t\r\n");
  return s.substr(a, b - a + 1);
}
std::string Upper(std::string s) {
  // The cast to unsigned char is needed because toupper is undefined for negative values, which a
  // plain char above 127 may have.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}
// Two decimals, so 2.5 becomes "2.50".
std::string Tolerance(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", v);
  return text;
}

tTrajectory* Trajectory(const std::string& name, int* rc = nullptr) {
  tTrajectory* t = nullptr;
  // An empty name gets code 7 without a search; KV_AnimSimTranslateResult turns that into 135.
  const int r = name.empty() ? 7 : KV_TrajAdminSearchTrajectName(name.c_str(), &t);
  if (rc) *rc = r;
  return r == 0 ? t : nullptr;
}

// Writes text and code of column 4 together so that they cannot drift apart: -2 empty, -1 not
// available, 0 not considered, anything else is stored as 1.
void SetPosition(int row, int mode) {
  const char* text = nullptr;
  if (mode == -2)
    text = "";
  else if (mode == -1)
    text = "TX_KV_NotAvailable";
  else if (mode == 0)
    text = "TX_KV_NotConsidered";
  else
    mode = 1, text = "TX_KV_Considered";
  SetCell(row, 4, *text ? Text(text, text) : "");
  SetCode(row, 4, mode);
}
void SetOrientation(int row, int mode) {
  static const char* const kTexts[] = {"TX_KV_NotConsidered", "TX_KV_Tangent", "TX_KV_Normal",
                                       "TX_KV_Binormal", "TX_KV_EntireTripod"};
  // The modes from 0 up index kTexts, so anything outside -2 to 3 becomes 4, the entire tripod. A
  // mode of 7 is thus stored as 4.
  if (mode < -2 || mode > 3) mode = 4;
  const char* text = mode == -2 ? "" : mode == -1 ? "TX_KV_NotAvailable" : kTexts[mode];
  SetCell(row, 6, *text ? Text(text, text) : "");
  SetCode(row, 6, mode);
}

// The mode cells of a row from a trajectory; the translated search result.
int FillModes(int row, const std::string& trajectory, int position, double tolerance,
              int orientation, bool clear) {
  // A negative tolerance means keep the cell: KV_UpdateAnimRestrictions passes -1 so that a typed
  // value survives.
  if (!trajectory.empty() && tolerance >= 0) SetCell(row, 5, Tolerance(tolerance));
  if (trajectory.empty()) {
    if (clear) {
      SetPosition(row, -2);
      SetOrientation(row, -2);
      SetCell(row, 5, "0.0");
    }
    return 0;
  }
  int rc = 0;
  const tTrajectory* t = Trajectory(trajectory, &rc);
  // An unknown trajectory still leaves a usable row: both modes become not available and the
  // caller gets the translated code.
  if (!t) {
    SetPosition(row, -1);
    SetOrientation(row, -1);
    return KV_AnimSimTranslateResult(rc);
  }
  // The two low bits of the type say what the trajectory gives: 1 positions, 2 orientations, 3
  // both. A type of 2 makes the position not available, a type of 1 the orientation.
  const int kind = t->type & 3;
  SetPosition(row, kind == 2 ? -1 : position);
  SetOrientation(row, kind == 1 ? -1 : orientation);
  return 0;
}

int EvaluateState(int row, int state) {
  // The given state is kept just when both partners exist; otherwise it is replaced. A known body
  // point with an unknown trajectory gives RESTR_GEOM_INCONSISTENT whatever was passed in. The
  // body point is looked up by column 1, so ResolveName has to run first.
  const long manikin = ActiveManikin();
  const std::string name = Cell(row, 1);
  long id = 0;
  const bool body = !name.empty() && manikin &&
                    KVS_MapName2Id(manikin, MPM_BODYPOINT, name.c_str(), &id) == KVSERR_OK;
  const bool trajectory = Trajectory(Upper(Trim(Cell(row, 3)))) != nullptr;
  if (!body && trajectory)
    state = RESTR_MAN_INCONSISTENT;
  else if (!body)
    state = RESTR_BOTH_INCONSISTENT;
  else if (!trajectory)
    state = RESTR_GEOM_INCONSISTENT;
  char* text = nullptr;
  KV_RestrictionStateText(state, &text);
  // Without a text the cell and its code both keep their old state.
  if (!text) return 23;
  SetCell(row, 7, text);
  StrFreeF2(&text, __FILE__, __LINE__);
  SetCode(row, 7, state);
  return 0;
}

// The names of a body point into columns 1 and 2: 0, or the resolution's
// failure other than 1.
int ResolveName(long manikin, int row, const std::string& name) {
  long kind = 0;
  char* other = nullptr;
  const int rc = GenOrIndName(manikin, name.c_str(), MPM_BODYPOINT, &kind, &other);
  const std::string second = other ? other : "";
  if (other) StrFreeF2(&other, __FILE__, __LINE__);
  // The name goes into the column of its kind, generic in 1 and individual in 2, and its
  // counterpart into the other.
  if (rc == 0 && kind == OF_GENERIC) {
    SetCell(row, 1, name);
    SetCell(row, 2, second);
  } else if (rc == 0) {
    SetCell(row, 2, name);
    SetCell(row, 1, second);
  } else if (rc == 1) {
    // Result 1 is no failure here: the one name serves in both columns.
    SetCell(row, 1, name);
    SetCell(row, 2, name);
  } else {
    // Column 1 stays empty, so EvaluateState finds no body point, while column 2 still shows what
    // was given.
    SetCell(row, 1, "");
    SetCell(row, 2, name);
    return rc;
  }
  return 0;
}

// Finds a row's graphics by the identifier in column 3, not by row number, because deleting a row
// renumbers those below it. The pointer stays valid while other entries are added, as a std::map
// does not move its elements.
Display* DisplayOf(int row, bool make) {
  int id = Code(row, 3);
  auto it = g.displays.find(id);
  if (it != g.displays.end()) return &it->second;
  if (!make) return nullptr;
  id = g.nextDisplay++;
  SetCode(row, 3, id);
  return &g.displays[id];
}

// Takes the administration entry out before the display object and sets the identifier to 0, so a
// second call does nothing. The map entry itself stays; ReleaseDisplay erases it.
void DeleteGraphics(Display* d) {
  if (!d) return;
  if (d->targetLine) {
    KV_GraphAdminDeleteTargetLine(d->targetLine);
    KV_DisplayTargetLineDelete(d->targetLine);
    d->targetLine = 0;
  }
  for (int& v : d->vectors)
    if (v) {
      KV_GraphAdminDeleteVector(v);
      KV_DisplayVectorDelete(v);
      v = 0;
    }
}

// The geometry point and axes a row's trajectory defines.
void TargetOf(const tTrajectory* t, Display* d) {
  d->geometryPoint.clear();
  for (int a = 0; a < 3; ++a) d->defined[a] = false;
  if (!t) return;
  for (int i = 0; i < t->numSupportPoints; ++i) {
    const tSupportPoint& s = t->suppPtList[i];
    // The target is the first support point that is used and has a name, and just for a trajectory
    // that gives positions. The name is cut to 49 characters.
    if ((t->type & 1) && d->geometryPoint.empty() && s.pointUsed && s.name && *s.name)
      d->geometryPoint = std::string(s.name).substr(0, 49);
    const double* axes[3] = {s.tangent, s.normal, s.binormal};
    for (int a = 0; a < 3; ++a)
      if (!d->defined[a] && (s.specifiedDirections & (1 << a))) {
        d->defined[a] = true;
        for (int k = 0; k < 3; ++k) d->axes[a][k] = axes[a][k];
      }
  }
}

// Draws the row's target line and axes: 0; 56 unknown geometry point; 119
// creation; 117 update; 1 lookup.
int Draw(long manikin, const std::string& bodyPoint, Display* d) {
  // The line starts at the body point's present place, so Draw has to run again after the manikin
  // has moved.
  long point = 0;
  t3DPoint start{};
  if (KVS_MapName2Id(manikin, MPM_BODYPOINT, bodyPoint.c_str(), &point) != KVSERR_OK ||
      KVS_GetBodyPointCoords(manikin, point, &start) != KVSERR_OK)
    return 1;
  double x = 0, y = 0, z = 0;
  if (TrajAdmin_GetPointCoords(d->geometryPoint.c_str(), &x, &y, &z) != 0) return 56;
  const float from[3] = {static_cast<float>(start.x), static_cast<float>(start.y),
                         static_cast<float>(start.z)};
  const float to[3] = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
  // An existing line is updated in place; creation and registration happen once per row until
  // DeleteGraphics sets the identifier to 0.
  if (!d->targetLine) {
    if (KV_DisplayTargetLineCreate(2, 3, from, to, &d->targetLine) != 0) return 119;
    const tGATargetLine entry{static_cast<int>(manikin), RT_TARGET_POINT, d->targetLine, 0,
                              d->targetLine};
    KV_GraphAdminInsertTargetLine(&entry);
  } else if (KV_DisplayTargetLineUpdate(d->targetLine, from, to) != 0) {
    return 117;
  }
  for (int a = 0; a < 3; ++a) {
    // An axis the new trajectory no longer defines is removed here, else the old one would stay on
    // screen. Failing to delete it gives 116.
    if (!d->defined[a]) {
      if (d->vectors[a]) {
        KV_GraphAdminDeleteVector(d->vectors[a]);
        if (KV_DisplayVectorDelete(d->vectors[a]) != 0) return 116;
        d->vectors[a] = 0;
      }
      continue;
    }
    const float dir[3] = {static_cast<float>(d->axes[a][0]), static_cast<float>(d->axes[a][1]),
                          static_cast<float>(d->axes[a][2])};
    if (!d->vectors[a]) {
      // The axes start at the body point, like the target line, and use the vector kinds 3, 4 and
      // 5.
      if (KV_DisplayVectorCreate(3 + a, from, dir, 150, nullptr, &d->vectors[a]) != 0) {
        d->vectors[a] = 0;
        return 119;
      }
      const tGAVector entry{d->vectors[a], a, d->vectors[a]};
      KV_GraphAdminInsertVector(&entry);
    } else if (KV_DisplayVectorUpdate(d->vectors[a], from, dir, 150) != 0) {
      return 117;
    }
  }
  return 0;
}

int RefreshGraphics(int row) {
  const long manikin = ActiveManikin();
  Display* d = DisplayOf(row, true);
  const tTrajectory* t = Trajectory(Upper(Trim(Cell(row, 3))));
  TargetOf(t, d);
  int rc = 0;
  const std::string name = Cell(row, 1);
  // Graphics are shown for active rows alone; inactive and inconsistent rows lose theirs. The code
  // in column 7 decides, so EvaluateState has to run before this.
  if (Code(row, 7) == RESTR_ACTIVE && manikin && !name.empty()) {
    if (d->geometryPoint.empty()) {
      DeleteGraphics(d);
    } else {
      // The geometry is handed to the kernel before drawing; a failure is reported, but drawing is
      // still tried.
      if (const int r = ResUtil_InsertGeometryIntoKvs(manikin, d->geometryPoint.c_str()))
        Error(r, nullptr, "W_KV_Restriction");
      rc = Draw(manikin, name, d);
      if (rc) Error(117, nullptr, "W_KV_Restriction");
    }
  } else {
    DeleteGraphics(d);
  }
  KV_UpdateAnalysis(kAnalysisUpdate);
  UpdateExistingWorkspaces(kWorkspaceUpdate);
  return rc;
}

void AppendEntryRow() {
  const DM_ID t = Table();
  if (!t) return;
  // The former entry row becomes an ordinary row just by no longer being the last one.
  const int n = Rows() + 1;
  BdmSetInteger(t, DMA_rowcount, 0, n);
  KV_ClearTFRow(t, n);
  // Codes are set one by one, with -2 for the two modes, so that the new row reads as empty and
  // not as mode 0, not considered.
  for (int c = 1; c <= 7; ++c) SetCode(n, c, 0);
  SetCode(n, 4, -2);
  SetCode(n, 6, -2);
}

// Also sets the display identifier to 0 without deleting graphics, so ReleaseDisplay has to come
// first for a row that has some.
void ClearRow(int row) {
  for (int c = 1; c <= 7; ++c) SetCell(row, c, "");
  SetCode(row, 3, 0);
  SetCode(row, 4, -2);
  SetCode(row, 6, -2);
  SetCode(row, 7, 0);
}

void ReleaseDisplay(int row) {
  auto it = g.displays.find(Code(row, 3));
  if (it == g.displays.end()) return;
  DeleteGraphics(&it->second);
  g.displays.erase(it);
  SetCode(row, 3, 0);
}

// Removes a row (the entry row is only cleared).
void RemoveRow(int row) {
  // Has to precede the deletion, because the identifier that leads to the graphics sits in the
  // row.
  ReleaseDisplay(row);
  if (row >= Rows()) {
    ClearRow(row);
  } else if (const DM_ID t = Table()) {
    KV_DeleteTFRow(t, row);
  }
  if (g.pending == row) g.pending = -1;
  g.nameGiven = g.trajGiven = false;
}

void SelectRow(int row, bool on) {
  const DM_ID t = Table();
  if (!t) return;
  for (int c = 1; c <= 7; ++c)
    BdmSetBooleanIdx(t, DMA_active, static_cast<DM_UInt>(row), static_cast<DM_UInt>(c), on);
}

void CallMaskRule(int state) {
  DM_Value arg{};
  arg.type = DT_integer;
  arg.value.integer = state;
  DM_CallRule(KV_GetDialogID(), "AnimResChangeMaskState", 1, &arg, nullptr);
}

// Does nothing unless a pick is under way, so it can be called from any path that ends or clears
// the table.
void EndPicking() {
  if (!g.picking) return;
  g.picking = false;
  KV_SelectSetWorkFunc(nullptr);
  KV_SelectSetCancelFunc(nullptr);
  KV_SelectInit();
  CallMaskRule(1);
  KV_Statusline(1, MSG_PAR_END);
}

// A pick while restrictions are defined: a manikin point or an environment
// object (by its name in the store).
int Picked(KDS_InputList* selected) {
  if (!selected) return 1;
  for (KDS_InputElem* e = selected->first; e; e = e->next) {
    // The first named manikin point or environment object decides; further elements of the
    // selection are not looked at.
    if (e->kind == KDS_INPUT_MANIKIN && e->payload.manikin.name)
      return KV_AnimSimPickBodyPoint(e->payload.manikin.name);
    if (e->kind != KDS_INPUT_ENVIRON) continue;
    const KDS_EnvironSelection& s = e->payload.environ;
    std::string name = s.name ? s.name : "";
    // A selection without a name is looked up in the store: its local number is turned into the
    // global one, and that into the name.
    if (name.empty() && s.payloadKind == 0) {
      unsigned long global = 0;
      if (KGS_GetGlobalIndex(s.storeType, static_cast<unsigned long>(s.storeId), &global) == 0) {
        char* n = nullptr;
        KGS_GetName(global, &n);
        if (n) name = n;
        StrFreeF2(&n, __FILE__, __LINE__);
      }
    }
    return KV_AnimSimPickGeometry(name.c_str());
  }
  return 0;
}
int PickCancelled(int) {
  EndPicking();
  return 0;
}

void UpdateFunction(int) { KV_UpdateAnimRestrictions(); }
void DiscardFunction(int) { DiscardPostures(); }
void ClearAllCallback(void* data) {
  KV_AnimSimClearAll();
  // Registered with null data, so clearing everything also hides both windows.
  if (!data) {
    if (const DM_ID w = KV_FindObject(kWin)) BdmSetBoolean(w, DMA_visible, 0, 0);
    if (const DM_ID w = KV_FindObject(kSetsWin)) BdmSetBoolean(w, DMA_visible, 0, 0);
  }
}

// Replace (1), merge (2) or cancel (3) before adding rows to a filled table.
int AskReplaceMerge() {
  // With nothing in the table and no sets there is nothing to replace, so the answer is merge
  // without asking.
  if (Rows() <= 2 && KV_AnimResSetCount() == 0) return 2;
  // Macro playback cannot wait for an answer and replaces.
  if (KV_MacroPlayMode()) return 1;
  unsigned pressed = 0;
  KV_ExtMessageModule(kWin, kModule, KV_SEV_QUERY, "TX_Replace", "TX_Merge", "TX_Cancel", nullptr,
                      nullptr, nullptr, 23, 3, &pressed, nullptr, MSG_PAR_END);
  return static_cast<int>(pressed);
}

}  // namespace

namespace animsim {

int DeleteAllGraphics() {
  for (auto& entry : g.displays) DeleteGraphics(&entry.second);
  UpdateExistingWorkspaces(kWorkspaceUpdate);
  return 0;
}

void RefreshAllGraphics() {
  for (int row = 2; row < Rows(); ++row) RefreshGraphics(row);
}

void TruncateTable() {
  // Graphics are released while the rows still exist, since the cells hold their identifiers; then
  // the table shrinks to row 1 and the entry row.
  for (int r = 2; r < Rows(); ++r) ReleaseDisplay(r);
  g.displays.clear();
  if (const DM_ID t = Table()) {
    BdmSetInteger(t, DMA_rowcount, 0, 2);
    ClearRow(2);
  }
  g.pending = -1;
  g.nameGiven = g.trajGiven = false;
}

}  // namespace animsim

extern "C" {

int KV_AnimSimTranslateResult(int result) {
  // Turns the codes of the trajectory administration into message numbers that Error can show. For
  // example 7 becomes 135; a code without a case becomes 1.
  switch (result) {
    case 0:
      return 0;
    case 2:
      return 2;
    case 3:
      return 149;
    case 5:
      return 3;
    case 6:
      return 8;
    case 7:
      return 135;
    case 8:
      return 138;
    case 9:
      return 10;
    case 10:
    case 34:
      return 24;
    case 11:
    case 35:
      return 13;
    case 12:
      return 148;
    case 13:
      return 423;
    case 15:
      return 56;
    case 17:
      return 45;
    case 18:
      return 46;
    case 19:
      return 118;
    case 20:
      return 219;
    case 36:
      return 61;
    case 37:
      return 38;
    case 38:
      return 597;
    default:
      return 1;
  }
}

int KV_AnimSimGetDefaultPosOriInfoForTrajectory(const char* name, int* positionMode,
                                                double* tolerance, int* orientationMode) {
  // All three outputs are required, or the result is 3. After a failed search the tolerance is 0
  // and the two modes are left as the caller set them.
  if (!positionMode || !tolerance || !orientationMode) return 3;
  *tolerance = 0;
  if (!name || !*name) {
    *positionMode = *orientationMode = -2;
    return 0;
  }
  int rc = 0;
  const tTrajectory* t = Trajectory(name, &rc);
  if (!t) return KV_AnimSimTranslateResult(rc);
  // Type 1 gives the modes 1 and -1, type 2 gives -1 and 4, type 3 gives 1 and 4.
  const int kind = t->type & 3;
  *positionMode = (kind == 1 || kind == 3) ? 1 : -1;
  *orientationMode = kind == 1 ? -1 : 4;
  return 0;
}

int KV_InsertAnimRestriction(long manikin, const char* pointName, const char* trajectoryName,
                             int positionMode, double tolerance, int orientationMode, int state) {
  if (!Table()) return 1;
  int row = g.pending;
  // Two picks fill one row. From an empty table with 2 rows, a body point goes into row 2 and the
  // table grows to 3; a trajectory picked next joins it in row 2. With both given, the third pick
  // starts row 3. A second body point picked before a trajectory replaces the first.
  if (row < 2 || row >= Rows() + 1 || (g.nameGiven && g.trajGiven)) {
    row = Rows();
    g.pending = row;
    AppendEntryRow();
    g.nameGiven = g.trajGiven = false;
  }
  const std::string name = pointName ? Trim(pointName) : "";
  if (!name.empty()) {
    // The result is not used: an unresolved name stays in the row and EvaluateState marks the row
    // inconsistent.
    ResolveName(manikin, row, name);
    g.nameGiven = true;
  }
  const std::string trajectory = trajectoryName ? Upper(Trim(trajectoryName)) : "";
  if (!trajectory.empty()) {
    SetCell(row, 3, trajectory);
    g.trajGiven = true;
  }
  // Read back from the cell, because a call that brings just a point may meet a trajectory given
  // earlier.
  const std::string shown = Upper(Trim(Cell(row, 3)));
  // A point added to a row that has its trajectory must not overwrite the modes already there, so
  // they are filled just for a new trajectory or an empty cell.
  if (!trajectory.empty() || shown.empty())
    FillModes(row, shown, positionMode, tolerance, orientationMode, true);
  if (Cell(row, 5).empty()) SetCell(row, 5, "0.0");
  // Any state other than inactive is taken as active; whether the row is consistent is found out
  // anew.
  EvaluateState(row, state == RESTR_INACTIVE ? RESTR_INACTIVE : RESTR_ACTIVE);
  RefreshGraphics(row);
  const int evaluated = Code(row, 7);
  // Selects a row with an inconsistent state so that the user notices it, and deselects it
  // otherwise or while loading.
  SelectRow(row, !g.loading && evaluated != RESTR_ACTIVE && evaluated != RESTR_INACTIVE);
  return 0;
}

// Called after the cell holds the new text; oldText is what it showed before and is put back when
// the edit cannot be taken.
int KV_AnimResTfModified(int row, int column, const char* oldText) {
  const std::string old = oldText ? oldText : "";
  const long manikin = ActiveManikin();
  if (!manikin) {
    SetCell(row, column, old);
    return Error(10);
  }
  if (row < 2 || row > Rows()) return 1;
  const bool entry = row == Rows();
  // A later pick completes this row, for instance a trajectory picked after a name was typed.
  g.pending = row;
  if (entry) g.nameGiven = g.trajGiven = false;
  const std::string text = Trim(Cell(row, column));
  // Blanks around the text do not count as a change, so "A " over "A" just restores the old text.
  if (text == Trim(old)) {
    SetCell(row, column, old);
    return 0;
  }
  int result = 0;
  switch (column) {
    case 1:
    case 2:
      if (text.empty()) {
        // Both columns name the same point, so emptying one empties the other; without a
        // trajectory the row has nothing left and goes.
        SetCell(row, 1, "");
        SetCell(row, 2, "");
        g.nameGiven = false;
        if (Trim(Cell(row, 3)).empty()) {
          RemoveRow(row);
          return 0;
        }
      } else {
        const int rc = ResolveName(manikin, row, text);
        // Result 1 is tolerated as in ResolveName; another failure drops the whole row, where an
        // insertion would keep it as inconsistent.
        if (rc != 0 && rc != 1) {
          RemoveRow(row);
          return Error(46);
        }
        g.nameGiven = true;
      }
      break;
    case 3: {
      const std::string trajectory = Upper(text);
      const std::string name = !Cell(row, 2).empty() ? Cell(row, 2) : Cell(row, 1);
      if (trajectory.empty() && name.empty()) {
        RemoveRow(row);
        return 0;
      }
      SetCell(row, 3, trajectory);
      if (trajectory.empty()) {
        SetPosition(row, -2);
        SetOrientation(row, -2);
        SetCell(row, 5, "0.0");
        g.trajGiven = false;
        break;
      }
      int position = 0, orientation = 0;
      double tolerance = 0;
      int rc = KV_AnimSimGetDefaultPosOriInfoForTrajectory(trajectory.c_str(), &position,
                                                           &tolerance, &orientation);
      if (rc == 0) rc = FillModes(row, trajectory, position, tolerance, orientation, true);
      // A trajectory that cannot be used is taken out again with its modes, but the row stays with
      // its body point and is evaluated as lacking a trajectory.
      if (rc != 0) {
        Error(rc);
        SetCell(row, 3, "");
        SetPosition(row, -2);
        SetOrientation(row, -2);
        SetCell(row, 5, "0.0");
        EvaluateState(row, RESTR_ACTIVE);
        RefreshGraphics(row);
        return rc;
      }
      g.trajGiven = true;
      break;
    }
    case 5: {
      char* end = nullptr;
      const double v = std::strtod(text.c_str(), &end);
      // The whole text has to be a finite number of at least 0: "3x" leaves a rest, "-1" is
      // negative and "nan" is not finite, so each puts the old text back.
      if (text.empty() || !end || *end || !std::isfinite(v) || v < 0) {
        SetCell(row, 5, old);
        return Error(43);
      }
      SetCell(row, 5, Tolerance(v));
      break;
    }
    // The modes and the state are not typed; they change through the menu and
    // KV_AnimResStateChanged.
    default:
      SetCell(row, column, old);
      return 1;
  }
  int state = Code(row, 7);
  // An inconsistent state starts again as active, so a row whose missing half was just supplied
  // becomes active by itself.
  if (state != RESTR_ACTIVE && state != RESTR_INACTIVE) state = RESTR_ACTIVE;
  EvaluateState(row, state);
  RefreshGraphics(row);
  // An accepted edit in the last row uses it up, so a new entry row follows. It is appended last
  // because the steps above still work with this row number.
  if (entry) AppendEntryRow();
  return result;
}

int KV_AnimResStateChanged(int row) {
  // Row 1 and the entry row have no state to change.
  if (row < 2 || row >= Rows()) return 0;
  const int state = Code(row, 7);
  // Inconsistent rows cannot be switched by hand; their state follows from the names alone.
  if (state != RESTR_ACTIVE && state != RESTR_INACTIVE) return 0;
  const int flipped = state == RESTR_ACTIVE ? RESTR_INACTIVE : RESTR_ACTIVE;
  char* text = nullptr;
  KV_RestrictionStateText(flipped, &text);
  SetCell(row, 7, text ? text : "");
  if (text) StrFreeF2(&text, __FILE__, __LINE__);
  SetCode(row, 7, flipped);
  RefreshGraphics(row);
  KV_UpdateAnalysis(kAnalysisUpdate);
  UpdateExistingWorkspaces(kWorkspaceUpdate);
  return 0;
}

int KV_DefineAnimationRestrictions(void) {
  if (!ActiveManikin()) return Error(10);
  // Every point of the active manikin and the environment's objects.
  if (const int rc = KV_InitSelection(4, 1, 2, 0x41000, Picked, PickCancelled, 1)) return Error(rc);
  // Set after the selection is installed, so EndPicking does not take back a selection that was
  // refused.
  g.picking = true;
  CallMaskRule(0);
  KV_StatuslineModule(kModule, 16, MSG_PAR_END);
  return 0;
}

int KV_CancelNewAnimRestrictions(void) {
  EndPicking();
  return 0;
}

int KV_AnimSimPickBodyPoint(const char* name) {
  const long manikin = ActiveManikin();
  if (!manikin) return Error(10);
  // The modes of -2 count just for a row without a trajectory; a row that already has one keeps
  // its modes.
  return KV_InsertAnimRestriction(manikin, name, nullptr, -2, 0, -2, RESTR_ACTIVE);
}

int KV_AnimSimPickGeometry(const char* geomName) {
  const long manikin = ActiveManikin();
  if (!manikin) return Error(10);
  if (!geomName || !*geomName) return Error(56);
  tTrajectory* t = nullptr;
  // The pick gives the name of a geometry object, and the table needs the trajectory built on it;
  // without one the pick is refused with 135.
  if (KV_TrajAdminSearchTrajectGeoName(geomName, &t) != 0 || !t) return Error(135);
  int position = 0, orientation = 0;
  double tolerance = 0;
  if (const int rc =
          KV_AnimSimGetDefaultPosOriInfoForTrajectory(t->name, &position, &tolerance, &orientation))
    return Error(rc);
  return KV_InsertAnimRestriction(manikin, nullptr, t->name, position, tolerance, orientation,
                                  RESTR_ACTIVE);
}

int KV_DeleteAnimationRestrictions(void) {
  if (!ActiveManikin()) return 10;
  const DM_ID t = Table();
  if (!t) return 0;
  // Runs upwards from the last restriction, so deleting a row does not shift those still to be
  // checked.
  for (int r = Rows() - 1; r >= 2; --r)
    if (BdmGetBooleanIdx(t, DMA_active, static_cast<DM_UInt>(r), 1)) {
      ReleaseDisplay(r);
      KV_DeleteTFRow(t, r);
    }
  // The remembered row number may point to another row after the deletions, so the next insertion
  // starts afresh.
  g.pending = -1;
  g.nameGiven = g.trajGiven = false;
  ClearRow(Rows());
  UpdateExistingWorkspaces(kWorkspaceUpdate);
  return 0;
}

int KV_DeleteAnimationRestriction(const char* trajectoryName) {
  const DM_ID t = Table();
  if (!t || !trajectoryName) return 0;
  for (int r = Rows() - 1; r >= 2; --r)
    if (Cell(r, 3) == trajectoryName) {
      ReleaseDisplay(r);
      KV_DeleteTFRow(t, r);
    }
  g.pending = -1;
  g.nameGiven = g.trajGiven = false;
  if (Rows() >= 2) ClearRow(Rows());
  UpdateExistingWorkspaces(kWorkspaceUpdate);
  return 0;
}

int KV_DeleteAllAnimationRestrictions(void) {
  TruncateTable();
  UpdateExistingWorkspaces(kWorkspaceUpdate);
  return 0;
}

// Row 1 and the entry row make 2, so a third row means at least one restriction.
int KV_AnimSimTrajectoriesExists(void) { return Rows() > 2 ? 1 : 0; }

int KV_AnimSimCreateRestrictions(void) {
  const long manikin = ActiveManikin();
  if (!manikin) return Error(10);
  const int answer = AskReplaceMerge();
  if (answer == 3) return 0;
  if (answer == 1) {
    DeleteAllGraphics();
    TruncateTable();
    KV_AnimResSetClear();
  } else if (answer == 2) {
    // Merging appends behind the existing rows instead of completing the one last worked on.
    g.pending = -1;
  } else {
    return 1;
  }
  KV_SetGUIWaitCursor(1);
  int created = 0, count = 0;
  tTrajectory** all = nullptr;
  KV_TrajAdminGetAllTrajectories(&count, &all, 0);
  // Reference points and active body points are searched first; the more general name lookup below
  // serves trajectories that neither list matches.
  tIDList lists[2] = {};
  KVS_GetRefPoints(manikin, &lists[0]);
  KVS_GetActiveBodyPoints(manikin, &lists[1]);
  // A restriction with the trajectory's default modes, in a row of its own.
  auto create = [&](const char* point, const char* trajectory) {
    int position = 0, orientation = 0;
    double tolerance = 0;
    KV_AnimSimGetDefaultPosOriInfoForTrajectory(trajectory, &position, &tolerance, &orientation);
    // Forces a new row for every call, so no trajectory lands in a row that is still half filled.
    g.pending = -1;
    if (KV_InsertAnimRestriction(manikin, point, trajectory, position, tolerance, orientation,
                                 RESTR_ACTIVE) == 0)
      ++created;
  };
  std::string unmatched;
  for (int i = 0; i < count; ++i) {
    const tTrajectory* t = all[i];
    if (!t || !t->name) continue;
    bool matched = false;
    for (const tIDList& list : lists)
      for (int k = 0; k < list.count; ++k) {
        char* name = nullptr;
        if (KVS_MapId2Name(manikin, MPM_SKINPOINT, list.ids[k], OF_INDIVIDUAL_PREFERED, &name) !=
                KVSERR_OK ||
            !name)
          continue;
        if (std::string(name) == t->name) {
          create(name, t->name);
          matched = true;
        }
        StrFreeF2(&name, __FILE__, __LINE__);
      }
    // Any other body point of the manikin named like the trajectory (a
    // trajectory made from a motion carries its point's name), by its
    // generic or individual name as the table takes a typed one.
    long id = 0;
    if (!matched && KVS_MapName2Id(manikin, MPM_BODYPOINT, t->name, &id) == KVSERR_OK) {
      create(t->name, t->name);
      matched = true;
    }
    // Builds the parameter for message 801 with a leading blank: after X and Y it is " X, Y".
    if (!matched) unmatched += std::string(unmatched.empty() ? " " : ", ") + t->name;
  }
  for (tIDList& list : lists) {
    // The identifier list is wrapped in a list object because the release function takes that
    // type; the type LT_IDS tells it what to free.
    tListObject object{};
    object.ids = list;
    DestroyListObjectCont(&object, LT_IDS);
  }
  MemFreeF2(&all, __FILE__, __LINE__);
  KV_SetGUIWaitCursor(0);
  // Trajectories that tie to no body point are named, so that a count
  // below the number of trajectories says why.
  if (unmatched.empty())
    KV_MessageModule(kWin, kModule, KV_SEV_INFO, KV_MB_OK, 800, nullptr, MSG_PAR_INT, created,
                     MSG_PAR_END);
  else
    KV_MessageModule(kWin, kModule, KV_SEV_INFO, KV_MB_OK, 801, nullptr, MSG_PAR_INT, created,
                     MSG_PAR_STRING, unmatched.c_str(), MSG_PAR_END);
  return 0;
}

int KV_AnimSimTFMenuInit(DM_ID menu, int row, int column, const char* oldText) {
  if (!menu) menu = Obj(kWin, "ME_Info");
  if (!menu) return 1;
  const DM_ID info = DM_PathToID(menu, "ME_Info") ? DM_PathToID(menu, "ME_Info") : menu;
  // Removes the items of the previous opening. The loop stops when an item cannot be destroyed,
  // since it would otherwise meet the same first child forever.
  while (const DM_ID first = BdmGetObject(info, DMA_firstchild, 0))
    if (!DM_Destroy(first, 1)) break;
  g.menuRow = row;
  g.menuColumn = column;
  g.menuOld = oldText ? std::string(oldText).substr(0, 255) : "";
  // The window's own item model (its select calls KV_AnimSimTFMenuFunction),
  // else the dialog's plain one.
  DM_ID model = KV_FindObject("M_MI_AnimSim");
  if (!model) model = KV_FindObject("M_MI");
  auto add = [&](const std::string& text, int data) {
    const DM_ID item = model ? DM_CreateObject(model, info, 2) : 0;
    if (!item) return;
    BdmSetString(item, DMA_text, 0, text.c_str());
    BdmSetInteger(item, DMA_userdata, 0, data);
  };
  auto text = [](const char* name) { return Text(name, name); };
  const tTrajectory* t = Trajectory(Upper(Trim(Cell(row, 3))));
  if (column == 3) {
    int count = 0;
    tTrajectory** all = nullptr;
    KV_TrajAdminGetAllTrajectories(&count, &all, 0);
    // Items are numbered from 1 in the order of the list, and KV_AnimSimTFMenuFunction finds the
    // trajectory again by that number.
    for (int i = 0; i < count; ++i) add(all[i]->name ? all[i]->name : "", i + 1);
    MemFreeF2(&all, __FILE__, __LINE__);
    // Results: 0 with a menu to show, 24 without trajectories, 1 for a cell that has no menu.
    return count > 0 ? 0 : 24;
  }
  // Offers a choice just where the trajectory gives positions, or orientations in column 6;
  // elsewhere the cell stays not available.
  if (column == 4 && t && (t->type & 1)) {
    add(text("TX_KV_NotConsidered"), 0);
    add(text("TX_KV_Considered"), 1);
    return 0;
  }
  if (column == 6 && t && (t->type & 2)) {
    static const char* const kTexts[] = {"TX_KV_NotConsidered", "TX_KV_Tangent", "TX_KV_Normal",
                                         "TX_KV_Binormal", "TX_KV_EntireTripod"};
    for (int k = 0; k < 5; ++k) add(text(kTexts[k]), k);
    return 0;
  }
  return 1;
}

int KV_AnimSimTFMenuFunction(DM_ID item) {
  if (!item) return 1;
  const int data = static_cast<int>(BdmGetInteger(item, DMA_userdata, 0));
  const int row = g.menuRow, column = g.menuColumn;
  if (column == 3) {
    int count = 0;
    tTrajectory** all = nullptr;
    KV_TrajAdminGetAllTrajectories(&count, &all, 0);
    // The list is fetched anew, so the number is checked against the present count. The name is
    // copied before the array is freed.
    const std::string name =
        data >= 1 && data <= count && all[data - 1]->name ? all[data - 1]->name : "";
    MemFreeF2(&all, __FILE__, __LINE__);
    // The old text is read before the cell is overwritten, because KV_AnimResTfModified compares
    // the two and needs the old one to restore.
    const std::string old = Cell(row, 3);
    SetCell(row, 3, name);
    return KV_AnimResTfModified(row, 3, old.c_str()) == 0 ? 1 : 0;
  }
  if (column == 4) {
    // The modes enter neither the state check nor the drawing, so no refresh follows.
    if (data == 0 || data == 1)
      SetPosition(row, data);
    else
      SetPosition(row, -1);
  } else if (column == 6) {
    if (data >= 0 && data <= 4)
      SetOrientation(row, data);
    else
      SetOrientation(row, -1);
  }
  return 1;
}

int KV_AnimSimGetRestrictions(tAnimRestrictList* list, int* active) {
  // Takes a snapshot of the rows in the caller's list, inconsistent rows included; active counts
  // just the active ones. The strings are copies, so later table edits do not touch them.
  if (!list) return 3;
  Init_tAnimRestrictList_Cont(list);
  if (active) *active = 0;
  // Leaves out row 1 and the entry row: with 5 rows, n is 3 and rows 2 to 4 are read.
  const int n = Rows() - 2;
  if (n <= 0) return 0;
  list->restrictions = static_cast<tAnimRestriction*>(
      MemAlloc0F2(sizeof(tAnimRestriction) * static_cast<size_t>(n), __FILE__, __LINE__));
  if (!list->restrictions) return 8;
  for (int i = 0; i < n; ++i) {
    const int row = i + 2;
    tAnimRestriction& r = list->restrictions[i];
    // The individual name in column 2 is preferred; column 1 serves when it is empty.
    const std::string name = !Cell(row, 2).empty() ? Cell(row, 2) : Cell(row, 1);
    const std::string trajectory = Upper(Trim(Cell(row, 3)));
    SetCell(row, 3, trajectory);
    r.pointName = StrNewF2(name.c_str(), __FILE__, __LINE__);
    r.trajectoryName = StrNewF2(trajectory.c_str(), __FILE__, __LINE__);
    r.state = Code(row, 7);
    r.positionMode = Code(row, 4);
    r.value = std::strtod(Cell(row, 5).c_str(), nullptr);
    r.orientationMode = Code(row, 6);
    // Raised before the strings are checked, so that the release on failure also covers the row
    // being filled.
    list->count = i + 1;
    if (!r.pointName || !r.trajectoryName) {
      Destroy_tAnimRestrictList_Cont(list);
      return 8;
    }
    if (active && r.state == RESTR_ACTIVE) ++*active;
  }
  return 0;
}

int KV_UpdateAnimRestrictions(void) {
  const long manikin = ActiveManikin();
  // Without a manikin the points mean nothing, so picking ends and the graphics and the window go;
  // the rows stay for a later manikin.
  if (!manikin) {
    EndPicking();
    DeleteAllGraphics();
    if (const DM_ID w = KV_FindObject(kWin)) BdmSetBoolean(w, DMA_visible, 0, 0);
    return 10;
  }
  for (int row = 2; row < Rows(); ++row) {
    const std::string name = !Cell(row, 2).empty() ? Cell(row, 2) : Cell(row, 1);
    // Resolved again because the same name may have another counterpart on the manikin that is
    // active now.
    if (!name.empty()) ResolveName(manikin, row, name);
    int state = Code(row, 7);
    // Gives inconsistent rows a new chance: a row whose trajectory has appeared since becomes
    // active again.
    if (state != RESTR_ACTIVE && state != RESTR_INACTIVE) state = RESTR_ACTIVE;
    const std::string trajectory = Upper(Trim(Cell(row, 3)));
    const int orientation = Code(row, 6);
    // A mode outside 0 to 4 means that none was chosen, so the defaults are tried; the tolerance
    // of -1 keeps the typed value.
    if (!trajectory.empty() && (orientation < 0 || orientation > 4)) {
      int p = 0, o = 0;
      double tolerance = 0;
      if (KV_AnimSimGetDefaultPosOriInfoForTrajectory(trajectory.c_str(), &p, &tolerance, &o) == 0)
        FillModes(row, trajectory, p, -1, o, false);
    }
    EvaluateState(row, state);
    RefreshGraphics(row);
  }
  return 0;
}

int KV_AnimSimRegisterForNew(void) {
  // The flag keeps repeated calls from registering the callback twice.
  if (!g.newRegistered) {
    KV_RegisterClearAllCallback(ClearAllCallback, nullptr);
    g.newRegistered = true;
  }
  return 0;
}

int KV_AnimSimClearAll(void) {
  DiscardPostures();
  KV_AnimResSetClear();
  EndPicking();
  // Runs before the table is cut, and goes through g.displays, so it also reaches graphics that no
  // row refers to.
  DeleteAllGraphics();
  TruncateTable();
  return 0;
}

namespace {

// The KVR motion import hands its restrictions to the table.
int InsertFromKVR(long manikin, const char* point, const char* trajectory, long positionMode,
                  double value, long orientationMode, long state) {
  return KV_InsertAnimRestriction(manikin, point, trajectory, static_cast<int>(positionMode),
                                  value, static_cast<int>(orientationMode),
                                  static_cast<int>(state));
}

// Restrictions an import made before the simulator was opened join the
// table of the active manikin, in the order they were made.
void AdoptKVRRestrictions(long manikin) {
  const tAnimRestrictList* pending = KV_KVRRestrictions();
  // With no manikin the import's restrictions stay where they are and can be adopted by a later
  // call.
  if (!pending || pending->count <= 0 || !manikin) return;
  for (long i = 0; i < pending->count; ++i) {
    const tAnimRestriction& r = pending->restrictions[i];
    InsertFromKVR(manikin, r.pointName, r.trajectoryName, r.positionMode, r.value,
                  r.orientationMode, r.state);
  }
  // Cleared after the copy, so opening the simulator again does not insert them a second time.
  KV_KVRClearRestrictions();
}

}  // namespace

int KV_AnimSimInit(void) {
  // Registered once; the flag is set before the manikin check, so a first call that ends with
  // message 10 does not lead to a second registration.
  if (!g.initialised) {
    KV_AddUpdateFunction(kWin, kUpdateMask, UpdateFunction);
    KV_AddUpdateFunction(kWin, kPostureMask, DiscardFunction);
    InitProtocolField();
    KV_KVRSetRestrictionInserter(InsertFromKVR);
    g.initialised = true;
  }
  KV_AnimSimRegisterForNew();
  if (!ActiveManikin()) return Error(10);
  // Has to come before the adoption below: an insertion takes the last row as its target, and that
  // must be row 2 or later.
  if (Rows() < 2) {
    if (const DM_ID t = Table()) {
      BdmSetInteger(t, DMA_rowcount, 0, 2);
      ClearRow(2);
    }
  }
  AdoptKVRRestrictions(ActiveManikin());
  // KV_AnimSimClose deletes the graphics but keeps the rows, so they are drawn again here.
  for (int row = 2; row < Rows(); ++row) RefreshGraphics(row);
  UpdateExistingWorkspaces(kWorkspaceUpdate);
  for (const char* path :
       {"GB_Options.CB_UseMDLC", "GB_Options.CB_UseSecondModel", "GB_Options.CB_FixGHZ",
        "GB_MDLC_Epsilons", "GB_Restrictions.PB_LoadKVR"})
    if (const DM_ID o = Obj(kWin, path)) BdmSetBoolean(o, DMA_visible, 0, 1);
  int defined = 0, used = 0;
  KV_AnimSimPosture(0, &defined, &used);
  // The box is checked when the posture is both defined and used; 0 asks for the start posture, 1
  // for the end posture.
  SetChecked("GB_Postures.CB_StartPosture", defined && used);
  KV_AnimSimPosture(1, &defined, &used);
  SetChecked("GB_Postures.CB_EndPosture", defined && used);
  return 0;
}

int KV_AnimSimClose(void) {
  for (auto& entry : g.displays) DeleteGraphics(&entry.second);
  g.displays.clear();
  // The map is empty now, so the identifiers in the rows, the entry row included, are reset; the
  // next refresh gives out new ones.
  for (int row = 2; row <= Rows(); ++row) SetCode(row, 3, 0);
  UpdateExistingWorkspaces(kWorkspaceUpdate);
  return 0;
}

int KV_AnimSimRowTargetLine(int row) {
  // Looks up without making an entry, so asking about a row changes nothing; 0 means no line is
  // shown.
  const Display* d = DisplayOf(row, false);
  return d ? d->targetLine : 0;
}

int KV_AnimSimRowVector(int row, int axis) {
  const Display* d = DisplayOf(row, false);
  return d && axis >= 0 && axis < 3 ? d->vectors[axis] : 0;
}

}  // extern "C"

void AnimSim_SetLoading(int on);
void AnimSim_SetLoading(int on) { g.loading = on != 0; }

void KV_AnimSimResetTable();
void KV_AnimSimResetTable() {
  // The graphics go first, because resetting g loses the identifiers needed to delete them.
  for (auto& entry : g.displays) DeleteGraphics(&entry.second);
  g = Module{};
}
