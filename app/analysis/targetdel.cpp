/*
 * Lists the kernel's reference points of the active manikin in a table, lights the selected ones
 * on the manikin and deletes them by selection, by name or all together. KV_DeleteTargetInit fills
 * the table; highlighting and deletion by selection then read the names back from its rows and map
 * them to display or kernel identifiers. A successful deletion goes to the kernel first and ends
 * in AfterDeletion, which refreshes the manikin, the workspaces and the analyses. The delete
 * functions leave the rows as they are; a refill comes from KV_DeleteTargetInit, also called by
 * Updated.
 */
#include "app/analysis/targetdel.h"

#include <string>

#include "app/core/kvdisplay.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvgraphadmin.h"
#include "app/core/kvmessage.h"
#include "app/core/kvupdate.h"
#include "app/core/kvworkspace.h"
#include "app/core/macroplay.h"
#include "base/baseutils.h"
#include "base/msgfile.h"
#include "base/str.h"
#include "graphic/bdm.h"
#include "graphic/kdsmanikin.h"
#include "graphic/kdsmansel.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

constexpr const char* kWindow = "W_KV_DeleteTarget";
// Used both to look up a display identifier and to highlight it; the two calls must agree on the
// part.
constexpr int kRefPointPart = 7;
constexpr int kRecDeleteReferencePoint = 73, kRecDeleteAllReferencePoints = 74;
bool g_registered = false;

DM_ID Table() { return KV_FindObject("W_KV_DeleteTarget.TF_RefPoints"); }

long ActiveManikin() {
  long id = 0;
  return KVS_GetActiveManikin(&id) == KVSERR_OK && id > 0 ? id : 0;
}

// A missing table counts as one row, so the loops starting at row 2 do nothing.
int Rows(DM_ID t) { return t ? static_cast<int>(BdmGetInteger(t, DMA_rowcount, 0)) : 1; }
void OneRow(DM_ID t) {
  if (t) BdmSetInteger(t, DMA_rowcount, 0, 1);
}
std::string Cell(DM_ID t, int row, int col) {
  const char* s =
      BdmGetStringIdx(t, DMA_content, static_cast<DM_UInt>(row), static_cast<DM_UInt>(col));
  return s ? s : "";
}
bool Selected(DM_ID t, int row) {
  return BdmGetBooleanIdx(t, DMA_active, static_cast<DM_UInt>(row), 1) != 0;
}

// Copies the string and frees it; null gives an empty string. The caller's own pointer is not
// cleared, so it must be reset before it is used again.
std::string Take(char* text) {
  std::string s = text ? text : "";
  if (text) StrFreeF2(&text, __FILE__, __LINE__);
  return s;
}

KDS_Manikin Record(long man) {
  int graph = 0;
  return KV_GraphAdminGetManikinGraphID(static_cast<int>(man), &graph) == 0
             ? KV_DisplayManikinRecord(graph)
             : nullptr;
}

// The display identifier of a reference point's name, -1 when none.
int DisplayId(long man, const std::string& name) {
  KDS_Manikin record = Record(man);
  int32_t id = -1;
  if (!record || name.empty() ||
      KDS_Manikin_GetDarstId(record, kRefPointPart, name.c_str(), &id) != 0)
    return -1;
  return id;
}

void AfterDeletion(long man) {
  if (KDS_Manikin record = Record(man)) KDS_Manikin_Update(record);
  UpdateExistingWorkspaces(2);
  // The mask shares the bit 0x10000 with the 0x10020 under which KV_DeleteTargetInit registers
  // Updated.
  KV_UpdateAnalysis(0x10000 | 8);
}

void Updated(int) {
  // A hidden window is filled when it opens.
  DM_ID w = KV_FindObject(kWindow);
  if (w && BdmGetBoolean(w, DMA_visible, 0)) KV_DeleteTargetInit();
}

// The macro commands DeleteReferencePoint Name and DeleteAllReferencePoints.
bool TargetCommand(const std::string& name, Tcl_Interp*, int, const char* argv[], int* rc) {
  if (name == "DeleteReferencePoint") {
    // A null rc only asks whether the command belongs here; nothing is deleted then.
    if (rc) {
      // The name is copied into 256 characters.
      const std::string text = argv[1] ? std::string(argv[1]).substr(0, 255) : std::string();
      *rc = KV_DeleteNamedTarget(text.c_str());
    }
    return true;
  }
  if (name == "DeleteAllReferencePoints") {
    if (rc) *rc = KV_DeleteTargetsAll();
    return true;
  }
  return false;
}

struct InstallCommands {
  InstallCommands() { KV_MacroAddCommandHook(TargetCommand); }
} g_installCommands;

}  // namespace

extern "C" {

int KV_DeleteTargetInit() {
  if (!g_registered) {
    g_registered = true;
    KV_AddUpdateFunction(kWindow, 0x10020, Updated);
  }
  DM_ID t = Table();
  // The table is emptied before the manikin is checked, so no old points stay listed when none is
  // active.
  OneRow(t);
  DM_ID w = KV_FindObject(kWindow);
  const long man = ActiveManikin();
  if (!man) {
    // A window already visible is only being refreshed and stays quiet; message 10 appears when
    // opening it fails.
    if (!w || !BdmGetBoolean(w, DMA_visible, 0))
      KV_Message(kWindow, KV_SEV_ERROR, KV_MB_OK, 10, nullptr, MSG_PAR_END);
    return 10;
  }
  tIDList refs{};
  KVS_GetRefPoints(man, &refs);
  // Row 1 is not used for points: point k, counted from 1, goes to row k + 1 and comes from ids[k
  // - 1], so three points make four rows.
  for (int k = 1; k <= refs.count && t; ++k) {
    char* text = nullptr;
    std::string name;
    if (KVS_MapId2Name(man, MPM_SKINPOINT, refs.ids[k - 1], OF_INDIVIDUAL, &text) == KVSERR_OK)
      name = Take(text);
    else
      Take(text);
    // The generic name stands in when there is no individual one.
    if (name.empty()) {
      text = nullptr;
      if (KVS_MapId2Name(man, MPM_SKINPOINT, refs.ids[k - 1], OF_GENERIC, &text) == KVSERR_OK)
        name = Take(text);
      else
        Take(text);
    }
    BdmSetInteger(t, DMA_rowcount, 0, k + 1);
    KV_SetStringIdxNoRule(t, DMA_content, k + 1, 1, std::to_string(k).c_str());
    KV_SetStringIdxNoRule(t, DMA_content, k + 1, 2, name.c_str());
    for (int c = 1; c <= 2; ++c) {
      BdmSetBooleanIdx(t, DMA_sensitive, static_cast<DM_UInt>(k + 1), static_cast<DM_UInt>(c), 1);
      BdmSetBooleanIdx(t, DMA_active, static_cast<DM_UInt>(k + 1), static_cast<DM_UInt>(c), 0);
    }
  }
  DestroyListObjectCont(reinterpret_cast<tListObject*>(&refs), LT_IDS);
  if (w) BdmSetBoolean(w, DMA_visible, 0, 1);
  return 0;
}

int KV_DeleteTarget() {
  DM_ID t = Table();
  const long man = ActiveManikin();
  if (!man) {
    OneRow(t);
    return 10;
  }
  // The names are collected before the first deletion, so a refill of the table in between cannot
  // shift the rows still to be read.
  std::vector<std::string> names;
  for (int r = 2; r <= Rows(t); ++r)
    if (Selected(t, r) && !Cell(t, r, 2).empty()) names.push_back(Cell(t, r, 2));
  for (const std::string& name : names) {
    long id = -1;
    if (KVS_MapName2Id(man, MPM_SKINPOINT, name.c_str(), &id) != KVSERR_OK) continue;
    KVS_DelRefPoint(man, id);
    if (KV_MacroRecordMode()) KV_MacroRecordCommand(kRecDeleteReferencePoint, name.c_str());
  }
  AfterDeletion(man);
  return 0;
}

// Compares generic names and stops at the first match. A name that matches nothing also gives 0,
// without a refresh or a macro line.
int KV_DeleteNamedTarget(const char* name) {
  if (!name) return 3;
  const long man = ActiveManikin();
  if (!man) return 10;
  tIDList refs{};
  KVS_GetRefPoints(man, &refs);
  bool deleted = false;
  for (int k = 0; k < refs.count && !deleted; ++k) {
    char* text = nullptr;
    KVS_MapId2Name(man, MPM_SKINPOINT, refs.ids[k], OF_GENERIC, &text);
    const std::string generic = Take(text);
    if (StrCompare(generic.c_str(), name, 256) != 0) continue;
    KVS_DelRefPoint(man, refs.ids[k]);
    if (KV_MacroRecordMode()) KV_MacroRecordCommand(kRecDeleteReferencePoint, name);
    deleted = true;
  }
  DestroyListObjectCont(reinterpret_cast<tListObject*>(&refs), LT_IDS);
  if (deleted) AfterDeletion(man);
  return 0;
}

int KV_DeleteTargetsAll() {
  DM_ID t = Table();
  const long man = ActiveManikin();
  if (!man) {
    OneRow(t);
    return 10;
  }
  // No question is asked while a macro plays or when no point is listed. Any answer but yes ends
  // with 0 and nothing deleted.
  if (!KV_MacroPlayMode() && Rows(t) > 1) {
    int answer = 0;
    KV_MessageModule(kWindow, "MP", KV_SEV_QUERY, KV_MB_YESNO, 29, &answer, MSG_PAR_END);
    if (answer != KV_ANS_YES) return 0;
  }
  // The lights go off first, while the listed names can still be found among the display objects.
  KV_TargetHighLightOff();
  if (KVS_DelAllRefPoints(man) != KVSERR_OK) {
    KV_MessageModule(kWindow, "MP", KV_SEV_ERROR, KV_MB_OK, 252, nullptr, MSG_PAR_END);
    return 252;
  }
  AfterDeletion(man);
  if (KV_MacroRecordMode()) KV_MacroRecordCommand(kRecDeleteAllReferencePoints);
  return 0;
}

// Sets the light from the row's selection instead of flipping it, so the selection must already
// have changed when this is called. A selected row passes 0, which lights the point, an unselected
// one 1.
int KV_TargetHighLightSwitch(int row) {
  DM_ID t = Table();
  const long man = ActiveManikin();
  if (!man) {
    OneRow(t);
    return 10;
  }
  if (!t || row < 2 || row > Rows(t)) return 23;
  const std::string name = Cell(t, row, 2);
  const int id = DisplayId(man, name);
  if (id < 0) return 23;
  KDS_Manikin_HighLight(Record(man), kRefPointPart, id, Selected(t, row) ? 0 : 1);
  UpdateExistingWorkspaces(2);
  return 0;
}

namespace {

// Every listed reference point's highlight: off, or as its row's selection.
int HighlightRows(bool bySelection) {
  DM_ID t = Table();
  const long man = ActiveManikin();
  if (!man) {
    OneRow(t);
    return 10;
  }
  for (int r = 2; r <= Rows(t); ++r) {
    const int id = DisplayId(man, Cell(t, r, 2));
    // A point without a display object is passed over here, while KV_TargetHighLightSwitch answers
    // 23 for it.
    if (id >= 0)
      KDS_Manikin_HighLight(Record(man), kRefPointPart, id, bySelection && Selected(t, r) ? 0 : 1);
  }
  UpdateExistingWorkspaces(2);
  return 0;
}

}  // namespace

int KV_TargetHighLightOff() { return HighlightRows(false); }

int KV_TargetHighLightAll() { return HighlightRows(true); }

// The next KV_DeleteTargetInit registers Updated again.
void KV_DeleteTargetReset() { g_registered = false; }

}  // extern "C"
