// Restriction sets of the animation simulator (time-stamped snapshots of the
// active manikin's kernel restrictions, kept sorted by time) and the start
// and end postures.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "app/core/kvdisplay.h"
#include "app/core/kvgraphadmin.h"
#include "app/core/kvmessage.h"
#include "app/core/kvupdate.h"
#include "app/core/kvworkspace.h"
#include "app/core/manstate.h"
#include "app/motion/animsim.h"
#include "app/motion/animsim_state.h"
#include "base/msgfile.h"
#include "graphic/bdm.h"
#include "graphic/kdsmanikin.h"
#include "ngkernel/flat_interface/kvs.h"

using namespace animsim;

namespace {

// Keeps the restriction sets and the start and end postures in the one record g, and mirrors them
// in a table and two check boxes. A new set comes from the active manikin through
// KV_AnimResSetDefine or from another set through KV_AnimResSetInsertCopy; both number it with
// NewSet and file it with Insert. The table is only a view: its rows lead back to sets through
// their userdata, and defining, copying or removing a set leaves it as it was until
// RebuildSetsTable runs. A posture is addressed by index, 0 for the start and 1 for the end.
struct Posture {
  tKvManState state{};
  // defined means that state holds a posture, used that it is also ticked. Unticking clears only
  // used, so ticking again needs no new capture.
  bool defined = false, used = false;
};

// count has to equal the length of the list at head, which is sorted by rising time; Insert and
// Unlink change both together.
struct Sets {
  tAnimResSet* head = nullptr;
  int count = 0;
  // Starts at 1 because KV_AnimResSetId answers 0 for a set it does not know.
  int nextId = 1;
  // Identifiers by set (the record has no field for them).
  std::vector<std::pair<const tAnimResSet*, int>> ids;
  Posture postures[2];
};
Sets g;

DM_ID SetsTable() { return Obj(kSetsWin, "GB_ResSets.TF_AnimRestrSets"); }
std::string Time(double t) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", t);
  return text;
}

// at points to the link to change, so an empty list and the front need no special case. With times
// 1, 2 and 4, a set at 3 stops at the link to 4 and goes before it.
void Insert(tAnimResSet* set) {
  tAnimResSet** at = &g.head;
  while (*at && (*at)->time < set->time) at = &(*at)->next;
  set->next = *at;
  *at = set;
  ++g.count;
}

// Only takes the set out of the list; its memory and its entry in ids stay, which
// KV_AnimResSetTFModified needs to put it back with a new time.
bool Unlink(tAnimResSet* set) {
  for (tAnimResSet** at = &g.head; *at; at = &(*at)->next)
    if (*at == set) {
      *at = set->next;
      set->next = nullptr;
      --g.count;
      return true;
    }
  return false;
}

tAnimResSet* NewSet(double time, int* id) {
  tAnimResSet* set = Create_tAnimResSet();
  if (!set) return nullptr;
  set->time = time;
  *id = g.nextId++;
  g.ids.emplace_back(set, *id);
  return set;
}

// Row 1 is the header. The identifier in the row's userdata names the set, so the lookup holds
// even when other sets have been removed since the table was built.
tAnimResSet* SetOfRow(int row) {
  const DM_ID t = SetsTable();
  if (!t || row < 2) return nullptr;
  const int id = static_cast<int>(BdmGetIntegerIdx(t, DMA_userdata, static_cast<DM_UInt>(row), 1));
  for (tAnimResSet* s = g.head; s; s = s->next)
    if (KV_AnimResSetId(s) == id) return s;
  return nullptr;
}

const char* kPostureBox[2] = {"GB_Postures.CB_StartPosture", "GB_Postures.CB_EndPosture"};

int SavePosture(int which, bool quiet) {
  Posture& p = g.postures[which];
  if (!ActiveManikin()) {
    SetChecked(kPostureBox[which], false);
    if (!quiet) Error(10);
    return 10;
  }
  if (const int rc = KV_SaveManState(&p.state, KV_MS_POSTURE | KV_MS_POSITION)) {
    KV_FreeManState(&p.state);
    SetChecked(kPostureBox[which], false);
    if (!quiet) Error(rc);
    return rc;
  }
  if (!quiet) Message(KV_SEV_INFO, KV_MB_OK, 20 + which);
  SetChecked(kPostureBox[which], true);
  p.defined = p.used = true;
  return 0;
}

int SetPosture(int which, const tKvManState* state, int quiet) {
  Posture& p = g.postures[which];
  if (!state && p.defined && !quiet) {
    int answer = 0;
    Message(KV_SEV_QUERY, KV_MB_YESNO, 8000 + which, &answer);
    if (answer == KV_ANS_NO) return 0;
  }
  // The old posture is given up before the copy, so a failed copy leaves none defined. state must
  // not be this posture's own record, which is emptied here.
  KV_FreeManState(&p.state);
  p.defined = p.used = false;
  if (state) {
    if (const int rc = KV_CopyManState(state, &p.state)) {
      SetChecked(kPostureBox[which], false);
      KV_FreeManState(&p.state);
      return rc;
    }
    SetChecked(kPostureBox[which], true);
    p.defined = p.used = true;
    return 0;
  }
  return SavePosture(which, quiet != 0);
}

int UsePosture(int which) {
  Posture& p = g.postures[which];
  if (!Checked(kPostureBox[which])) {
    p.used = false;
    return 0;
  }
  if (p.defined) {
    p.used = true;
    return 0;
  }
  int answer = 0;
  Message(KV_SEV_QUERY, KV_MB_YESNO, 8002 + which, &answer);
  if (answer != KV_ANS_YES) {
    SetChecked(kPostureBox[which], false);
    p.used = false;
    return 1;
  }
  return SavePosture(which, false);
}

// Quiet callers get a missing posture as result 7500 or 7501 and no redrawing. Otherwise the user
// sees a message, and after a restore the manikin's display, the workspaces and the analysis are
// updated.
int ResetPosture(int which, int quiet) {
  const Posture& p = g.postures[which];
  if (quiet) {
    if (!p.defined) return 7500 + which;
    return KV_RestoreManState(&p.state, KV_MS_POSTURE | KV_MS_POSITION);
  }
  if (!p.defined) {
    Message(KV_SEV_ERROR, KV_MB_OK, 7500 + which);
    return 0;
  }
  KV_RestoreManState(&p.state, KV_MS_POSTURE | KV_MS_POSITION);
  const long manikin = ActiveManikin();
  if (!manikin) return 1;
  int graph = 0;
  if (KV_GraphAdminGetManikinGraphID(static_cast<int>(manikin), &graph) == 0)
    if (KDS_Manikin record = KV_DisplayManikinRecord(graph)) KDS_Manikin_Update(record);
  UpdateExistingWorkspaces(4);
  KV_UpdateAnalysis(1);
  return 0;
}

}  // namespace

namespace animsim {

void RebuildSetsTable() {
  const DM_ID t = SetsTable();
  if (!t) return;
  const std::string label = Text("TX_KV_RestrictionSet", "Restriction set").substr(0, 99);
  BdmSetInteger(t, DMA_rowcount, 0, 1 + g.count);
  int row = 2;
  for (const tAnimResSet* s = g.head; s; s = s->next, ++row) {
    const int id = KV_AnimResSetId(s);
    BdmSetStringIdx(t, DMA_content, static_cast<DM_UInt>(row), 1,
                    (label + " " + std::to_string(id)).c_str());
    BdmSetStringIdx(t, DMA_content, static_cast<DM_UInt>(row), 2, Time(s->time).c_str());
    BdmSetIntegerIdx(t, DMA_userdata, static_cast<DM_UInt>(row), 1, id);
  }
}

void DiscardPostures() { KV_AnimSimClearStartEndPostures(1, 1); }

}  // namespace animsim

extern "C" {

tAnimResSet* KV_AnimResSetFirst(void) { return g.head; }
int KV_AnimResSetCount(void) { return g.count; }
int KV_AnimResSetId(const tAnimResSet* set) {
  for (const auto& entry : g.ids)
    if (entry.first == set) return entry.second;
  return 0;
}

int KV_AnimResSetDefine(double time, tAnimResSet** out) {
  if (out) *out = nullptr;
  const long manikin = ActiveManikin();
  if (!manikin) return 10;
  for (const tAnimResSet* s = g.head; s; s = s->next)
    if (s->time == time) return 198;
  tDataRecord saved{};
  if (KVS_SaveState2Memory(manikin, 1, TAC_RESTRICTIONS, &saved) != KVSERR_OK) {
    DestroyDataRecordCont(&saved);
    return 1;
  }
  int id = 0;
  tAnimResSet* set = NewSet(time, &id);
  if (!set) {
    DestroyDataRecordCont(&saved);
    return 8;
  }
  // The struct copy hands the record's buffers to the set, so saved must not be destroyed after
  // this line, unlike in the failure paths above.
  set->data = saved;
  Insert(set);
  if (out) *out = set;
  return 0;
}

int KV_AnimResSetInsertCopy(const tAnimResSet* source) {
  if (!source) return 3;
  int id = 0;
  tAnimResSet* set = NewSet(source->time, &id);
  if (!set) return 8;
  if (CopyDataRecordCont(&set->data, &source->data) != 0) {
    DestroyDataRecordCont(&set->data);
    // NewSet has just added its entry at the end, so pop_back removes the right one; the set
    // itself was never in the list.
    g.ids.pop_back();
    tAnimResSet* lone = set;
    DestroyComplete_tAnimResSet(&lone);
    return 8;
  }
  Insert(set);
  return 0;
}

int KV_AnimResSetAppend(void) {
  double time = 1;
  // The list is sorted, so the last pass leaves the latest time plus 1: times 1 and 2.5 give 3.5,
  // and no sets give 1.
  for (const tAnimResSet* s = g.head; s; s = s->next) time = s->time + 1;
  const int rc = KV_AnimResSetDefine(time, nullptr);
  if (rc) Error(rc, nullptr, kSetsWin);
  RebuildSetsTable();
  return rc;
}

int KV_AnimResSetRemove(tAnimResSet* set) {
  if (!set || !Unlink(set)) return 1;
  // The entry goes before the set is destroyed: ids compares addresses, and a later set at the
  // same address would otherwise find the old identifier.
  for (auto it = g.ids.begin(); it != g.ids.end(); ++it)
    if (it->first == set) {
      g.ids.erase(it);
      break;
    }
  DestroyComplete_tAnimResSet(&set);
  return 0;
}

int KV_AnimResSetClear(void) {
  DestroyComplete_tAnimResSet(&g.head);
  g.count = 0;
  g.ids.clear();
  g.nextId = 1;
  RebuildSetsTable();
  return 0;
}

int KV_AnimResSetDelete(void) {
  const DM_ID t = SetsTable();
  int failure = 0;
  std::vector<tAnimResSet*> chosen;
  for (int row = 2; t && row <= BdmGetInteger(t, DMA_rowcount, 0); ++row)
    if (BdmGetBooleanIdx(t, DMA_active, static_cast<DM_UInt>(row), 1))
      chosen.push_back(SetOfRow(row));
  for (tAnimResSet* s : chosen)
    if (const int rc = KV_AnimResSetRemove(s)) failure = rc;
  // RebuildSetsTable does not touch the marks, so left alone they would sit on rows that now show
  // other sets.
  for (int row = 2; t && row <= BdmGetInteger(t, DMA_rowcount, 0); ++row)
    BdmSetBooleanIdx(t, DMA_active, static_cast<DM_UInt>(row), 1, 0);
  RebuildSetsTable();
  if (failure) Error(failure, nullptr, kSetsWin);
  return failure;
}

int KV_AnimResSetUpdate(void) {
  if (!ActiveManikin()) return KV_AnimResSetClear();
  RebuildSetsTable();
  return 0;
}

int KV_AnimResSetTFModified(int row, const char* oldText) {
  const DM_ID t = SetsTable();
  tAnimResSet* set = SetOfRow(row);
  if (!t || !set) return 23;
  const char* typed = BdmGetStringIdxEx(t, DMA_content, static_cast<DM_UInt>(row), 2, 0);
  const std::string text = typed ? typed : "";
  char* end = nullptr;
  double time = std::strtod(text.c_str(), &end);
  // Text such as 3s leaves end at the s, and inf parses but is not finite; both, like an empty
  // field, get the latest time plus 1.
  if (text.empty() || !end || *end || !std::isfinite(time)) {
    time = 1;
    for (const tAnimResSet* s = g.head; s; s = s->next) time = s->time + 1;
  } else {
    for (const tAnimResSet* s = g.head; s; s = s->next)
      if (s != set && s->time == time) {
        BdmSetStringIdx(t, DMA_content, static_cast<DM_UInt>(row), 2, oldText ? oldText : "");
        Message(KV_SEV_ERROR, KV_MB_OK, 198, nullptr, text.c_str(), kSetsWin);
        return 0;
      }
  }
  // time is the sort key, so the set leaves the list before it changes: with 1, 2 and 3, retiming
  // 1 to 2.5 puts it between 2 and 3.
  Unlink(set);
  set->time = time;
  Insert(set);
  RebuildSetsTable();
  return 0;
}

int KV_AnimResSetShowRestr(int row) {
  const long manikin = ActiveManikin();
  if (!manikin) return Error(10, nullptr, kSetsWin);
  KVS_DelAllRestrictions(manikin);
  const tAnimResSet* set = SetOfRow(row);
  if (!set) return 3;
  if (KVS_LoadStateFromMemory(manikin, &set->data) != KVSERR_OK)
    return Error(46, nullptr, kSetsWin);
  KV_UpdateAnalysis(4);
  return 0;
}

int KV_AnimSimSetStartPosture(const tKvManState* state, int quiet) {
  return SetPosture(0, state, quiet);
}
int KV_AnimSimSetEndPosture(const tKvManState* state, int quiet) {
  return SetPosture(1, state, quiet);
}
int KV_AnimSimGetStartPostFromMan(int quiet) { return SetPosture(0, nullptr, quiet); }
int KV_AnimSimGetEndPostFromMan(int quiet) { return SetPosture(1, nullptr, quiet); }
int KV_AnimSimUseStartPosture(void) { return UsePosture(0); }
int KV_AnimSimUseEndPosture(void) { return UsePosture(1); }
int KV_AnimSimResetStartPosture(int quiet) { return ResetPosture(0, quiet); }
int KV_AnimSimResetEndPosture(int quiet) { return ResetPosture(1, quiet); }

int KV_AnimSimClearStartEndPostures(int start, int end) {
  for (int which = 0; which < 2; ++which)
    if (which == 0 ? start : end) {
      Posture& p = g.postures[which];
      KV_FreeManState(&p.state);
      p.defined = p.used = false;
      SetChecked(kPostureBox[which], false);
    }
  return 0;
}

// The pointer leads into g and holds only until the posture is set, cleared or reset. It is
// returned for an unused posture as well, so the caller has to look at used.
const tKvManState* KV_AnimSimPosture(int end, int* defined, int* used) {
  const Posture& p = g.postures[end ? 1 : 0];
  if (defined) *defined = p.defined;
  if (used) *used = p.used;
  return p.defined ? &p.state : nullptr;
}

}  // extern "C"

void KV_AnimSimResetSets();
// Unlike KV_AnimResSetClear, this leaves the table alone and also drops the postures, whose
// contents must be freed before g is overwritten.
void KV_AnimSimResetSets() {
  DestroyComplete_tAnimResSet(&g.head);
  for (Posture& p : g.postures) KV_FreeManState(&p.state);
  g = Sets{};
}
