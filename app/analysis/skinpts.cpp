/*
 * Keeps the skin point table in step with the active manikin's skin points in the kernel. Data
 * rows start at row 2 and the last row is an empty entry row; column 1 holds the generic name,
 * column 2 the individual name and column 3 the state. KV_UpdateSkinPointsTF rebuilds the table
 * from the kernel, while picks, edits and state changes alter single rows and the kernel together
 * and then refresh display and analyses through DisplayUpdate. An inactive point keeps its row
 * only while it has an individual name, a rule that the rebuilding and the single changes share.
 */
#include "app/analysis/skinpts.h"

#include <cctype>
#include <string>

#include "app/core/appcntxt.h"
#include "app/core/kvdisplay.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvgraphadmin.h"
#include "app/core/kvmessage.h"
#include "app/core/kvupdate.h"
#include "app/core/kvworkspace.h"
#include "app/core/manstate.h"
#include "app/toolkit/select.h"
#include "base/baseutils.h"
#include "base/memory.h"
#include "base/msgfile.h"
#include "base/str.h"
#include "graphic/bdm.h"
#include "graphic/kdsinput.h"
#include "graphic/kdsmanikin.h"
#include "graphic/kdspick.h"
#include "misc/tools/kv_utils.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

constexpr const char* kWindow = "W_KV_SkinPoints";
// Guards against registering the table's update function twice; it outlives the window being
// closed and reopened.
bool g_registered = false;

DM_ID Table() { return KV_FindObject("W_KV_SkinPoints.TF_HautPunkte"); }

long ActiveManikin() {
  long id = 0;
  return KVS_GetActiveManikin(&id) == KVSERR_OK && id > 0 ? id : 0;
}

// Returns the number it shows, so callers can report and leave in one statement. With a text, 500
// is shown as information and other numbers as errors.
int Msg(long number, const char* text = nullptr) {
  if (text)
    KV_MessageModule(kWindow, "MP", number == 500 ? KV_SEV_INFO : KV_SEV_ERROR, KV_MB_OK, number,
                     nullptr, MSG_PAR_STRING, text, MSG_PAR_END);
  else
    KV_MessageModule(kWindow, "MP", KV_SEV_ERROR, KV_MB_OK, number, nullptr, MSG_PAR_END);
  return static_cast<int>(number);
}

// Takes over a string allocated by the kernel and frees it; null becomes an empty string. It is
// also called just to free a string after a failed call.
std::string Take(char* text) {
  std::string s = text ? text : "";
  if (text) StrFreeF2(&text, __FILE__, __LINE__);
  return s;
}

std::string CellText(DM_ID t, int row, int col) {
  const char* s = BdmGetStringIdx(t, DMA_content, row, col);
  return s ? s : "";
}
void SetCell(DM_ID t, int row, int col, const std::string& text) {
  KV_SetStringIdxNoRule(t, DMA_content, row, col, text.c_str());
}
int Rows(DM_ID t) { return static_cast<int>(BdmGetInteger(t, DMA_rowcount, 0)); }
// The state is read from the user data behind column 3, not from the visible text, which comes
// from the message resources.
long RowState(DM_ID t, int row) { return BdmGetIntegerIdx(t, DMA_userdata, row, 3); }

// All white space removed, upper case.
std::string Squeeze(const char* text) {
  // " l 12a" becomes "L12A". The casts matter because isspace and toupper are undefined for
  // negative char values, which accented letters can have.
  std::string out;
  for (const char* p = text ? text : ""; *p; ++p)
    if (!std::isspace(static_cast<unsigned char>(*p)))
      out += static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
  return out;
}

std::string StateText(long state) {
  const char* t = KV_GetStringFromISA(state == SPS_ACTIVE ? "TX_KV_Active" : "TX_KV_Inactive");
  return t ? t : "";
}

void ShowState(DM_ID t, int row, long state) {
  SetCell(t, row, 3, StateText(state));
  KV_SetIntegerIdxNoRule(t, DMA_userdata, row, 3, state);
}

void Rule(bool value) { KV_CallBooleanRule("SkinPtsChangeMaskState", value ? 1 : 0); }

// The manikin's display follows, the workspaces and the analyses.
void DisplayUpdate(long man, bool names) {
  // `names` is set by the callers that may have changed or removed an individual name, and adds a
  // further flag to the analysis update.
  int graph = 0;
  if (KV_GraphAdminGetManikinGraphID(static_cast<int>(man), &graph) == 0)
    if (KDS_Manikin record = KV_DisplayManikinRecord(graph)) KDS_Manikin_Update(record);
  UpdateExistingWorkspaces(4);
  KV_UpdateAnalysis(512 | (names ? 65536 : 0));
}

// Step 1: the row's point gets the state; 88 / 90 on failure, 23 for a
// state other than the two.
int SetRowState(long man, DM_ID t, int row, long state) {
  if (state != SPS_ACTIVE && state != SPS_INACTIVE) return 23;
  const std::string name = CellText(t, row, 1);
  // The kernel goes first, so when it refuses, the row still shows the state that really holds.
  if (KVS_SetSkinPointState(man, SPAM_SPECIFIED, name.c_str(), state) != KVSERR_OK)
    return state == SPS_ACTIVE ? 88 : 90;
  ShowState(t, row, state);
  return 0;
}

int RemoveName(long man, const std::string& name) {
  // The kernel interface takes writable buffers, hence the copies; deleting needs no new name, so
  // an empty one is passed.
  std::string n = name, empty;
  return KVS_ChgSkinPointNames(man, SPAM_SPECIFIED, SPO_DELETE, &n[0], &empty[0]) == KVSERR_OK ? 0
                                                                                               : 92;
}

// The entry row becomes the row after `last`.
void EntryRowAfter(DM_ID t, int last) {
  // With `last` = 5 the table gets 6 rows and row 6 is blank. Setting the count also cuts off rows
  // left over from a longer table.
  BdmSetInteger(t, DMA_rowcount, 0, last + 1);
  KV_ClearTFRow(t, last + 1);
}

void ReduceTable(DM_ID t) {
  BdmSetInteger(t, DMA_rowcount, 0, 2);
  KV_ClearTFRow(t, 2);
}

// The row of the name in column 1 outside `skip` (< 1 for none); 23 when
// the search fails.
int Find(DM_ID t, const std::string& name, int skip, int* row) {
  *row = 0;
  return KV_GetIndexOfEntryInTFColumn(t, 1, name.c_str(), skip, row) == 0 ? 0 : 23;
}

// Activates `name` in the entry row `row` and opens a new entry row; the
// row is cleared when the kernel refuses.
int ActivateInEntryRow(long man, DM_ID t, int row, const std::string& name) {
  // The name has to stand in column 1 before SetRowState runs, because that function reads it from
  // there.
  SetCell(t, row, 1, name);
  SetCell(t, row, 2, "");
  if (SetRowState(man, t, row, SPS_ACTIVE) != 0) {
    KV_ClearTFRow(t, row);
    return Msg(88);
  }
  EntryRowAfter(t, row);
  return 0;
}

// Deletes the point of a data row: deactivation, name removal, row gone.
int DeleteRow(long man, DM_ID t, int row) {
  int result = 0;
  if (RowState(t, row) == SPS_ACTIVE && SetRowState(man, t, row, SPS_INACTIVE) != 0) {
    Msg(90);
    result = 91;
  }
  if (!Squeeze(CellText(t, row, 2).c_str()).empty() && RemoveName(man, CellText(t, row, 1)) != 0) {
    Msg(92);
    result = 91;
  }
  // The row goes even when a step above failed. KV_DeleteSelectedSkinPoints relies on this: it
  // stays on the same index after a deletion and would not end if the row remained.
  KV_DeleteTFRow(t, row);
  return result;
}

int CancelFunc(int) { return KV_CancelSelectSkinPoints(); }

void Updated(int) { KV_UpdateSkinPointsTF(); }

}  // namespace

extern "C" {

int KV_UpdateSkinPointsTF() {
  // Done before the table is looked up, so the first call registers the function even when the
  // window does not exist.
  if (!g_registered) {
    g_registered = true;
    KV_AddUpdateFunction(kWindow, 40, Updated);
  }
  DM_ID t = Table();
  if (!t) return 1;
  const long man = ActiveManikin();
  // The skin point state is saved for undo on each rebuilding with an active manikin. After a
  // successful save the block is left to the undo; after a failed one its contents and then the
  // block itself are freed here.
  if (man) {
    auto* state = static_cast<tKvManState*>(MemAllocF2(sizeof(tKvManState), __FILE__, __LINE__));
    if (state) {
      *state = tKvManState{};
      if (KV_SaveManState(state, KV_MS_SKINPOINTS) == 0) {
        KV_UseManStateForUndo(state, "TX_KV_Skinpoints_");
      } else {
        KV_FreeManState(state);
        MemFreeF2(reinterpret_cast<void**>(&state), __FILE__, __LINE__);
      }
    }
  }
  if (!man) {
    ReduceTable(t);
    return Msg(10);
  }
  tIDList active{}, named{};
  auto freeLists = [&] {
    DestroyListObjectCont(reinterpret_cast<tListObject*>(&active), LT_IDS);
    DestroyListObjectCont(reinterpret_cast<tListObject*>(&named), LT_IDS);
  };
  if (KVS_GetActiveBodyPoints(man, &active) != KVSERR_OK ||
      KVS_GetNamedBodyPoints(man, &named) != KVSERR_OK) {
    freeLists();
    return Msg(89);
  }
  int row = 1;
  // One row per point of the list whose state is `want`; 23 when a state
  // cannot be read (or an active point is not active).
  auto fill = [&](const tIDList& list, long want) {
    // A point whose id has no generic name is skipped, whereas an unreadable state ends the
    // filling with 23.
    for (int i = 0; i < list.count; ++i) {
      char* text = nullptr;
      if (KVS_MapId2Name(man, MPM_SKINPOINT, list.ids[i], OF_GENERIC, &text) != KVSERR_OK) {
        Take(text);
        continue;
      }
      const std::string name = Take(text);
      long state = 0, kind = 0;
      char* individual = nullptr;
      if (KVS_GetSkinPointState(man, name.c_str(), &state, &kind, &individual) != KVSERR_OK) {
        Take(individual);
        return 23;
      }
      const std::string second = Take(individual);
      // A named point can be active as well and then already has its row from the first list, so
      // the second pass passes over it. In the active list a differing state means that the
      // kernel's answers contradict each other.
      if (state != want) {
        if (want == SPS_ACTIVE) return 23;
        continue;
      }
      ++row;
      // Only grows the table; surplus old rows are cut by EntryRowAfter. Three active points and
      // one inactive named point fill rows 2 to 5, and row 6 becomes the entry row.
      if (row > Rows(t)) BdmSetInteger(t, DMA_rowcount, 0, row);
      SetCell(t, row, 1, name);
      SetCell(t, row, 2, kind == SP_IND_NAME_EXISTS ? second : "");
      ShowState(t, row, state);
    }
    return 0;
  };
  int rc = fill(active, SPS_ACTIVE);
  if (rc == 0) rc = fill(named, SPS_INACTIVE);
  freeLists();
  // A half-filled table is not kept: it shrinks to the blank entry row in row 2.
  if (rc) {
    ReduceTable(t);
    return Msg(rc, "KV_UpdateSkinPointsTF");
  }
  EntryRowAfter(t, row);
  return 0;
}

int KV_InitSelectSkinPoints() {
  const long man = ActiveManikin();
  if (!man) {
    Msg(10);
    return 1;
  }
  int graph = 0;
  KDS_InputObject entry{};
  KDS_InputObjectList filter{0, &entry};
  if (KV_GraphAdminGetManikinGraphID(static_cast<int>(man), &graph) == 0)
    if (void* record = KV_DisplayManikinRecord(graph)) {
      entry = KDS_InputObject{KV_SELECT_MANIKIN, record, 16};
      filter.count = 1;
    }
  KV_SelectInit();
  DM_ID cursor = 0;
  if (KV_GetCursorIDForType(2, &cursor) == 0) KV_AppCntxtSetCursorID(cursor);
  KV_SelectSetWorkFunc(KV_SkinPointsPicked);
  KV_SelectSetCancelFunc(CancelFunc);
  KV_SelectSetSelectFilter(&filter);
  // Switches the mask state for the time of the picking; KV_CancelSelectSkinPoints switches it
  // back.
  Rule(false);
  return 0;
}

int KV_CancelSelectSkinPoints() {
  KV_SelectSetWorkFunc(nullptr);
  KV_SelectSetCancelFunc(nullptr);
  KV_SelectInit();
  Rule(true);
  return 0;
}

int KV_SkinPointsPicked(KDS_InputList* selected) {
  if (!selected) return 3;
  if (!selected->first) return 0;
  const long man = ActiveManikin();
  if (!man) return Msg(10);
  const char* picked = selected->first->payload.manikin.name;
  const std::string name = picked ? picked : "";
  DM_ID t = Table();
  if (!t || name.empty()) return 0;
  int row = 0;
  if (Find(t, name, -1, &row)) return Msg(23, "KV_GetIndexOfEntryInTFColumn");
  int rc = 0;
  // An unlisted point takes the entry row, and a listed inactive one is activated in its own row.
  // ActivateInEntryRow has already shown its error, so `rc` is only passed on.
  if (row < 1) {
    rc = ActivateInEntryRow(man, t, Rows(t), name);
  } else if (RowState(t, row) == SPS_ACTIVE) {
    return Msg(36);
  } else if (SetRowState(man, t, row, SPS_ACTIVE) != 0) {
    return Msg(88);
  }
  DisplayUpdate(man, false);
  return rc;
}

int KV_ChangeSkinPointActivation(int row) {
  const long man = ActiveManikin();
  if (!man) return Msg(10);
  DM_ID t = Table();
  // The upper bound excludes the entry row, which has no point yet.
  if (!t || row < 2 || row >= Rows(t)) return 0;
  if (RowState(t, row) == SPS_ACTIVE) {
    if (SetRowState(man, t, row, SPS_INACTIVE) != 0) return Msg(90);
    // Without an individual name nothing is left to keep an inactive point listed, so its row
    // goes.
    if (Squeeze(CellText(t, row, 2).c_str()).empty()) KV_DeleteTFRow(t, row);
  } else if (SetRowState(man, t, row, SPS_ACTIVE) != 0) {
    return Msg(88);
  }
  DisplayUpdate(man, false);
  return 0;
}

int KV_SetStateSelectedSkinPoints(int state) {
  const long man = ActiveManikin();
  if (!man) return Msg(10);
  DM_ID t = Table();
  if (!t) return 0;
  int result = 0;
  for (int row = 2; row < Rows(t); ++row) {
    if (!BdmGetBooleanIdx(t, DMA_active, row, 3) || RowState(t, row) == state) continue;
    if (state == SPS_INACTIVE && Squeeze(CellText(t, row, 2).c_str()).empty()) {
      // The kernel is called directly because the row is deleted next and need not show the new
      // state.
      if (KVS_SetSkinPointState(man, SPAM_SPECIFIED, CellText(t, row, 1).c_str(), state) ==
          KVSERR_OK) {
        KV_DeleteTFRow(t, row);
        // A deletion moves the rows below up by one, so going on would skip a row. Every restart
        // has removed a row, so the loop ends.
        row = 1;  // the scan starts again at the first data row
      } else {
        result = 90;
      }
      continue;
    }
    // A refused row does not stop the others; only the last failure is reported, once, after the
    // scan.
    if (SetRowState(man, t, row, state) != 0) result = state == SPS_ACTIVE ? 88 : 90;
  }
  DisplayUpdate(man, false);
  return result ? Msg(result) : 0;
}

int KV_DeleteSelectedSkinPoints() {
  const long man = ActiveManikin();
  if (!man) return Msg(10);
  DM_ID t = Table();
  if (!t) return 0;
  int result = 0;
  for (int row = 2; row < Rows(t);) {
    if (!BdmGetBooleanIdx(t, DMA_active, row, 3)) {
      ++row;
      continue;
    }
    // No increment here: the next row moves up into this index.
    if (DeleteRow(man, t, row) != 0) result = 91;
  }
  DisplayUpdate(man, true);
  return result ? Msg(result) : 0;
}

// Adds a row for a point as the kernel already has it and changes nothing there. Failures are
// returned as 23 without a message.
int KV_AddSkinPoint(long manikin, const char* name) {
  DM_ID t = Table();
  if (!t || !name) return 23;
  long state = 0, kind = 0;
  char* individual = nullptr;
  if (KVS_GetSkinPointState(manikin, name, &state, &kind, &individual) != KVSERR_OK) {
    Take(individual);
    return 23;
  }
  const std::string second = Take(individual);
  const int row = Rows(t);
  SetCell(t, row, 1, name);
  SetCell(t, row, 2, kind == SP_IND_NAME_EXISTS ? second : "");
  ShowState(t, row, state);
  EntryRowAfter(t, row);
  return 0;
}

int KV_SkinPointsModifiedEntry(int row, int column, const char* previous) {
  const long man = ActiveManikin();
  if (!man) return Msg(10);
  DM_ID t = Table();
  if (!t || row < 2) return 0;
  const std::string before = previous ? previous : "";
  const bool entryRow = row >= Rows(t);
  // The cleaned text is written back before any comparison, so typing " ab" over "AB" counts as no
  // change.
  const std::string text = Squeeze(CellText(t, row, column).c_str());
  SetCell(t, row, column, text);
  if (column == 2) {
    if (text == before) return 0;
    if (entryRow) {
      // The entry row has no point that could bear an individual name, so a text typed here is
      // refused.
      if (!text.empty()) {
        KV_ClearTFRow(t, row);
        return Msg(93);
      }
      return 0;
    }
    std::string point = CellText(t, row, 1);
    if (text.empty()) {
      if (RemoveName(man, point) != 0) {
        SetCell(t, row, 2, before);
        return Msg(92);
      }
      // An inactive point was listed only for its name, so it leaves the table with it.
      if (RowState(t, row) == SPS_INACTIVE) KV_DeleteTFRow(t, row);
    } else {
      std::string fresh = text;
      if (KVS_ChgSkinPointNames(man, SPAM_SPECIFIED, SPO_SET, &point[0], &fresh[0]) != KVSERR_OK) {
        SetCell(t, row, 2, before);
        Msg(38);
        return 92;
      }
    }
    DisplayUpdate(man, true);
    return 0;
  }
  if (column != 1) return 0;
  // Column 1: the generic name of the typed generic or individual name.
  std::string name = text;
  if (!name.empty()) {
    long kind = 0;
    char* other = nullptr;
    const int rc = GenOrIndName(man, name.c_str(), MPM_SKINPOINT, &kind, &other);
    const std::string otherName = Take(other);
    if (rc != 0 && rc != 1) {
      SetCell(t, row, 1, before);
      Msg(38);
      return 88;
    }
    if (kind == OF_INDIVIDUAL) {
      if (otherName.empty()) {
        SetCell(t, row, 1, before);
        return Msg(23, "ModifyName");
      }
      name = otherName;
    }
    SetCell(t, row, 1, name);
  }
  // Compared after the translation to the generic name: typing a point's own individual name into
  // column 1 just restores the cell.
  if (name == before) return 0;
  if (name.empty()) {
    if (entryRow) return 0;
    // DeleteRow takes the point's name from column 1, which the edit has emptied, so the old name
    // has to be back first.
    SetCell(t, row, 1, before);
    const int rc = DeleteRow(man, t, row);
    DisplayUpdate(man, true);
    return rc ? Msg(rc) : 0;
  }
  int listed = 0;
  // The edited row is left out of the search, since it already contains the typed name and would
  // find itself.
  if (Find(t, name, row, &listed)) return Msg(23, "KV_GetIndexOfEntryInTFColumn");
  int result = 0;
  if (entryRow) {
    if (listed < 1) {
      result = ActivateInEntryRow(man, t, row, name);
    } else {
      // The point already has a row, so the typed name is dropped. If that row was inactive it is
      // activated instead, message 500 says so, and the result stays 0.
      KV_ClearTFRow(t, row);
      if (RowState(t, listed) == SPS_ACTIVE) {
        result = Msg(36);
      } else if (SetRowState(man, t, listed, SPS_ACTIVE) != 0) {
        result = Msg(88);
      } else {
        Msg(500, name.c_str());
      }
    }
  } else if (listed >= 1) {
    SetCell(t, row, 1, before);
    return Msg(36);
  } else {
    // Renaming a data row: the old point loses its name and state.
    if (!Squeeze(CellText(t, row, 2).c_str()).empty() && RemoveName(man, before) != 0) {
      result = Msg(92);
    }
    SetCell(t, row, 2, "");
    // SetRowState cannot be used for the old point, because column 1 already holds the new name;
    // the old one survives only in `before`.
    if (RowState(t, row) == SPS_ACTIVE &&
        KVS_SetSkinPointState(man, SPAM_SPECIFIED, before.c_str(), SPS_INACTIVE) != KVSERR_OK) {
      SetCell(t, row, 1, before);
      return Msg(90);
    }
    // The new point becomes active whatever the state of the old one was.
    if (SetRowState(man, t, row, SPS_ACTIVE) != 0) {
      KV_DeleteTFRow(t, row);
      result = Msg(88);
    }
  }
  DisplayUpdate(man, true);
  return result;
}

// Makes the next KV_UpdateSkinPointsTF register the update function again.
void KV_SkinPointsReset() { g_registered = false; }

}  // extern "C"
