/*
 * Uses the scene window's tables as the working store for measure definitions and current values
 * and passes edits on to PS_Scene(). An edit callback reads the cells back, checks the new text,
 * changes the scene and then brings tables and program values into line.
 * KV_ParamSceneRefreshCurrentMeasures is the central step: it looks up the measures in use among
 * the definitions and refills PV_CurrentMeasures() from the finished table. Data rows start at 2,
 * and row 1 is never filled here. KV_ParamSceneInit installs the hooks through which saving reads
 * the tables and opening refills them.
 */
#include "app/scene/ParamSceneWindow.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "app/core/appcntxt.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvfilesel.h"
#include "app/core/kvmessage.h"
#include "app/core/kvupdate.h"
#include "app/core/kvutil.h"
#include "app/core/kvworkspace.h"
#include "app/scene/ParaObjectWindow.h"
#include "app/scene/ParamSceneFile.h"
#include "app/scene/ParametricScene.h"
#include "app/toolkit/kvprogress.h"
#include "base/msgfile.h"
#include "base/str.h"
#include "graphic/bdm.h"

namespace {

constexpr const char* kWindow = "W_KV_ParametricalScene";
constexpr const char* kModule = "PS";
constexpr const char* kObjects =
    "W_KV_ParametricalScene.GB_ParametricalObjects.TF_ParametricalObjects";
constexpr const char* kDefinitions =
    "W_KV_ParametricalScene.GB_MeasureDefinitions.TF_MeasureDefinitions";
constexpr const char* kCurrent = "W_KV_ParametricalScene.GB_CurrentMeasures.TF_CurrentMeasures";

// The counters only go up, so the default name of a deleted row is not offered again before
// KV_ParamSceneReset.
int g_measureCounter = 1;
int g_objectCounter = 1;
bool g_initDone = false;
// Shared by the open and save dialogs; InitStart fills it once, so a later call does not put the
// profile directory back.
char g_start[256];
bool g_startSet = false;

DM_ID Obj(const char* path) { return KV_FindObject(path); }

// Gives an empty text for a missing table or a null content, and a copy that stays valid when the
// cell is rewritten.
std::string Cell(DM_ID t, int row, int col) {
  const char* s =
      t ? BdmGetStringIdxEx(t, DMA_content, static_cast<DM_UInt>(row), static_cast<DM_UInt>(col), 0)
        : nullptr;
  return s ? s : "";
}
void SetCell(DM_ID t, int row, int col, const std::string& text) {
  if (t)
    KV_SetStringIdxNoRule(t, DMA_content, static_cast<DM_UInt>(row), static_cast<DM_UInt>(col),
                          text.c_str());
}
// A missing table counts as zero rows, so the loops from row 2 do not run.
int Rows(DM_ID t) { return t ? BdmGetInteger(t, DMA_rowcount, 0) : 0; }
// Row 1 survives a request for zero rows.
void SetRows(DM_ID t, int rows) {
  if (t) KV_SetIntegerNoRule(t, DMA_rowcount, 0, std::max(1, rows));
}
void ShowRow(DM_ID t, int row) {
  if (t) BdmSetInteger(t, DMA_topitem, 0, row);
}

std::string Text(const char* name) {
  const char* s = KV_GetStringFromISA(name);
  return s ? s : "";
}

void Message(int severity, long number, const std::string& p1 = std::string(),
             const std::string& p2 = std::string(), int* answer = nullptr, int kind = KV_MB_OK) {
  KV_MessageModule(kWindow, kModule, severity, kind, number, answer, MSG_PAR_STRING, p1.c_str(),
                   MSG_PAR_STRING, p2.c_str(), MSG_PAR_END);
}

// A text a scene operation threw, shown as error 23.
int Thrown(const std::string& text) {
  KV_Message(kWindow, KV_SEV_ERROR, KV_MB_OK, 23, nullptr, MSG_PAR_STRING, text.c_str(),
             MSG_PAR_END);
  return 23;
}

// Catches both kinds of text the scene code throws: std::string, as from getMeasureDefinition, and
// a literal, as from ParameterValue::eval. Other exception types pass through. The result is f's
// own, or 23 once the text has been shown.
template <typename F>
int Guarded(F&& f) {
  try {
    return f();
  } catch (const std::string& text) {
    return Thrown(text);
  } catch (const char* text) {
    return Thrown(text ? text : "");
  }
}

bool Number(const std::string& text, double* v) {
  return !text.empty() && StrToDouble(text.c_str(), v) == 0;
}

void WriteObjectRow(DM_ID t, int row, const ObjectParameter& p) {
  // Row 2 holds the first object, so it shows "1".
  SetCell(t, row, 1, std::to_string(row - 1));
  SetCell(t, row, 2, p.ObjectName);
  const char* kind = TG_KindTextObject(p.GeoType);
  SetCell(t, row, 3, kind ? Text(kind) : std::string());
  SetCell(t, row, 4, Text(p.Active ? "TX_KV_Active" : "TX_KV_Inactive"));
  // The flag is kept beside the translated text, because KV_ParamSceneParaObjectState toggles by
  // this number and not by the wording.
  BdmSetIntegerIdx(t, DMA_userdata, static_cast<DM_UInt>(row), 4, p.Active ? 1 : 0);
}

void WriteDefinitionRow(DM_ID t, int row, const MeasureDefinition& d, int decimals) {
  SetCell(t, row, 1, d.Name);
  SetCell(t, row, 2, d.Definition);
  SetCell(t, row, 3, PV_UnitTableText(d.Unit));
  // PSW_ReadDefinitions takes the unit from this number, not from the text in the cell, so both
  // must be written together.
  BdmSetIntegerIdx(t, DMA_userdata, static_cast<DM_UInt>(row), 3, d.Unit);
  SetCell(t, row, 4, PV_FormatValue(d.LowerLimit, decimals));
  SetCell(t, row, 5, PV_FormatValue(d.UpperLimit, decimals));
  SetCell(t, row, 6, d.Remark);
}

void UpdateButtons(DM_ID table, bool objects) {
  DM_Value args[2]{};
  args[0].type = DT_object;
  args[0].value.object = table;
  args[1].type = DT_boolean;
  args[1].value.boolean = objects ? DM_TRUE : DM_FALSE;
  DM_Value result{};
  DM_CallRule(KV_GetDialogID(), "UpdateParamSceneButtons", 2, args, &result);
}

// After an opening: the window shows the program's scene and applies it.
void Opened() {
  DM_ID objects = Obj(kObjects);
  const auto& list = PS_Scene().objects();
  // Stale rows beyond the file's objects and definitions are cleared.
  SetRows(objects, static_cast<int>(list.size()) + 1);
  for (std::size_t k = 0; k < list.size(); ++k)
    WriteObjectRow(objects, static_cast<int>(k + 2), list[k]->objectParameter());
  DM_ID defs = Obj(kDefinitions);
  std::vector<MeasureDefinition> sorted = PS_Scene().measureDefinitions();
  // Sorts a copy, so the scene keeps its own order. Equal names keep their sequence, which matters
  // because getMeasureDefinition returns the first match.
  std::stable_sort(
      sorted.begin(), sorted.end(),
      [](const MeasureDefinition& a, const MeasureDefinition& b) { return a.Name < b.Name; });
  SetRows(defs, static_cast<int>(sorted.size()) + 1);
  for (std::size_t k = 0; k < sorted.size(); ++k)
    WriteDefinitionRow(defs, static_cast<int>(k + 2), sorted[k], PV_UnitDecimals(sorted[k].Unit));
  // The definitions table must be filled before this call, since the refresh looks up each used
  // measure there and throws on an unknown name. A thrown text is shown, and the opening still
  // goes on to the apply.
  Guarded([] { return KV_ParamSceneRefreshCurrentMeasures(); });
  UpdateButtons(objects, true);
  UpdateButtons(defs, false);
  KV_ParamSceneApply();
}

// The window's tables for saving.
void Tables(CurrentMeasures* measures, MeasureDefinitions* definitions) {
  // With either table missing, both outputs stay as the caller passed them.
  if (!Obj(kCurrent) || !Obj(kDefinitions)) return;
  *measures = PSW_ReadCurrentMeasures();
  *definitions = PSW_ReadDefinitions();
}

void InitStart() {
  if (g_startSet) return;
  KV_UserProfileDir(g_start, sizeof g_start);
  g_startSet = true;
}

}  // namespace

// Leaves out rows with no name or with a value that is not a number. The value is the one the cell
// shows, so digits lost in formatting are lost here too.
CurrentMeasures PSW_ReadCurrentMeasures() {
  CurrentMeasures m;
  DM_ID t = Obj(kCurrent);
  for (int r = 2; r <= Rows(t); ++r) {
    double v = 0;
    const std::string name = Cell(t, r, 1);
    if (!name.empty() && Number(Cell(t, r, 6), &v)) m[name] = v;
  }
  return m;
}

// Keeps one entry per row in table order, repeated names included, so that hasDuplicateMeasures
// can find them.
MeasureDefinitions PSW_ReadDefinitions() {
  MeasureDefinitions list;
  DM_ID t = Obj(kDefinitions);
  for (int r = 2; r <= Rows(t); ++r) {
    MeasureDefinition d(Cell(t, r, 1));
    d.Definition = Cell(t, r, 2);
    d.Unit = static_cast<int>(BdmGetIntegerIdx(t, DMA_userdata, static_cast<DM_UInt>(r), 3));
    Number(Cell(t, r, 4), &d.LowerLimit);
    Number(Cell(t, r, 5), &d.UpperLimit);
    d.Remark = Cell(t, r, 6);
    list.push_back(d);
  }
  return list;
}

std::string PSW_NameList(const std::vector<std::string>& names) {
  std::string text;
  int n = 0;
  for (const std::string& name : names) {
    // Eleven names give ten and then the dots; exactly ten give no dots.
    if (n++ == 10) {
      text += "...\n";
      break;
    }
    text += "\n" + name;
  }
  return text;
}

extern "C" {

// The file hooks and the start directory are not reset.
void KV_ParamSceneReset() {
  g_measureCounter = g_objectCounter = 1;
  g_initDone = false;
  KV_ParamSceneObjectWindowReset();
}

int KV_ParamSceneInit() {
  // Later calls return 0 without installing the hooks again, until KV_ParamSceneReset clears the
  // flag.
  if (g_initDone) return 0;
  g_initDone = true;
  InitStart();
  PSF_SetTableSource(Tables);
  PSF_SetOpenedHook(Opened);
  return KV_ParamSceneObjectWindowInit();
}

// Writes one row per measure in use, in name order. A used measure without a definition throws out
// of here before PV_CurrentMeasures() is replaced, so callers wrap the call in Guarded.
int KV_ParamSceneRefreshCurrentMeasures() {
  DM_ID t = Obj(kCurrent);
  const MeasureDefinitions defs = PSW_ReadDefinitions();
  const std::set<std::string> used = PS_Scene().usedMeasures();
  int row = 1;
  for (const std::string& name : used) {
    const MeasureDefinition d = getMeasureDefinition(defs, name);
    ++row;
    SetRows(t, row);
    const auto it = PV_CurrentMeasures().find(name);
    // A measure that has no current value yet starts midway between its limits: 10 and 30 give 20.
    const double value =
        it != PV_CurrentMeasures().end() ? it->second : (d.LowerLimit + d.UpperLimit) / 2.0;
    SetCell(t, row, 1, name);
    SetCell(t, row, 2, d.Definition);
    SetCell(t, row, 3, PV_UnitTableText(d.Unit));
    SetCell(t, row, 4, PV_FormatValue(d.LowerLimit, PV_ShortDecimals(d.Unit)));
    SetCell(t, row, 5, PV_FormatValue(d.UpperLimit, PV_ShortDecimals(d.Unit)));
    SetCell(t, row, 6, PV_FormatValue(value, PV_UnitDecimals(d.Unit)));
  }
  // Cuts off rows left from a longer list, or leaves just row 1 when no measure is used. This has
  // to come before the table is read back, or dropped measures would return as current values.
  SetRows(t, row);
  // Replaces the whole map, so measures that no object follows any longer disappear from it.
  PV_CurrentMeasures() = PSW_ReadCurrentMeasures();
  return 0;
}

int KV_ParamSceneAddParaObject(DM_ID table) {
  if (!table) table = Obj(kObjects);
  KV_SetGUIWaitCursor(1);
  const int row = Rows(table) + 1;
  SetRows(table, row);
  std::string name;
  // Tries numbers until the scene has no object of that name: with ParaObject_01 taken, the new
  // object becomes ParaObject_02. Numbers above 99 simply take three digits.
  do {
    char text[32];
    std::snprintf(text, sizeof text, "ParaObject_%02d", g_objectCounter++);
    name = text;
  } while (PS_Scene().findObject(name));
  ObjectParameter p(name, TG_POINT);
  WriteObjectRow(table, row, p);
  ShowRow(table, row);
  PS_Scene().addObject(TG_Create(p));
  KV_SetGUIWaitCursor(0);
  return 0;
}

int KV_ParamSceneDelParaObject(DM_ID table) {
  if (!table) table = Obj(kObjects);
  // The scene objects go first, while the selected rows still hold the names needed to find them.
  for (int r = 2; r <= Rows(table); ++r)
    if (BdmGetBooleanIdx(table, DMA_active, static_cast<DM_UInt>(r), 1))
      PS_Scene().removeObject(Cell(table, r, 2), false);
  KV_DeleteTFActiveRows(table, 2, -1);
  // The numbers in column 1 follow the row position, so the remaining rows are counted anew.
  for (int r = 2; r <= Rows(table); ++r) SetCell(table, r, 1, std::to_string(r - 1));
  // A deleted object may have been the last to follow a measure, whose row then has to go.
  return Guarded([] { return KV_ParamSceneRefreshCurrentMeasures(); }) == 23 ? 23 : 0;
}

int KV_ParamSceneParaObjectState(DM_ID table, int row) {
  if (!table) table = Obj(kObjects);
  if (row < 2 || row > Rows(table)) return 0;
  // Toggles: a stored 0 means the object is to become active.
  const bool active = BdmGetIntegerIdx(table, DMA_userdata, static_cast<DM_UInt>(row), 4) == 0;
  return Guarded([&] {
    // The scene changes before the row does, so a thrown text leaves the row showing the old
    // state.
    PS_Scene().setActive(Cell(table, row, 2), active);
    SetCell(table, row, 4, Text(active ? "TX_KV_Active" : "TX_KV_Inactive"));
    BdmSetIntegerIdx(table, DMA_userdata, static_cast<DM_UInt>(row), 4, active ? 1 : 0);
    return 0;
  });
}

int KV_ParamSceneAddMeasureDef(DM_ID table) {
  if (!table) table = Obj(kDefinitions);
  KV_SetGUIWaitCursor(1);
  MeasureDefinition d;
  const MeasureDefinitions defs = PSW_ReadDefinitions();
  // Names are checked against the table, which holds the working definitions, as read before the
  // new row is added.
  auto taken = [&](const std::string& n) {
    return std::any_of(defs.begin(), defs.end(),
                       [&](const MeasureDefinition& e) { return e.Name == n; });
  };
  do {
    char text[32];
    std::snprintf(text, sizeof text, "Measure_%02d", g_measureCounter++);
    d.Name = text;
  } while (taken(d.Name));
  const int row = Rows(table) + 1;
  SetRows(table, row);
  WriteDefinitionRow(table, row, d, PV_ShortDecimals(d.Unit));
  ShowRow(table, row);
  KV_SetGUIWaitCursor(0);
  return 0;
}

int KV_ParamSceneDelMeasureDef(DM_ID table) {
  if (!table) table = Obj(kDefinitions);
  if (KV_ShowSimpleMessageModule(kModule, KV_SEV_QUERY, 332, KV_MB_YESNO) != 1) return 0;
  // Runs from the bottom up, because deleting a row shifts those below it and would make an upward
  // count skip one.
  for (int r = Rows(table); r >= 2; --r) {
    if (!BdmGetBooleanIdx(table, DMA_active, static_cast<DM_UInt>(r), 1)) continue;
    const std::string name = Cell(table, r, 1);
    const std::vector<std::string> users = PS_Scene().objectsUsingMeasure(name);
    // A definition in use stays and its users are listed; the loop goes on with the other selected
    // rows. Since a deleted one has no users, the current-measures table needs no rebuild.
    if (!users.empty())
      Message(KV_SEV_ERROR, 10073, name, PSW_NameList(users));
    else
      KV_DeleteTFRow(table, r);
  }
  UpdateButtons(table, false);
  return 0;
}

// The cell already holds the new text on entry. The checks come first and put the old text back on
// a rejection, returning 0; only an accepted edit reaches the scene.
int KV_ParamSceneMeasureDefChgd(DM_ID table, int row, int column, const char* previous) {
  if (!table) table = Obj(kDefinitions);
  if (row < 2 || row > Rows(table)) return 0;
  const std::string now = Cell(table, row, column);
  const char* saved = previous;
  if (!saved && KV_GetTfSaveCont(table, row, column, &saved) != 0) saved = nullptr;
  const std::string old = saved ? saved : "";
  bool rejected = false;
  if (column == 1) {
    // The table already contains the new name, so checking the whole list finds a clash with any
    // other row.
    if (hasDuplicateMeasures(PSW_ReadDefinitions())) {
      Message(KV_SEV_ERROR, 10076, now);
      rejected = true;
    }
  } else if (column == 4 || column == 5) {
    double v = 0, other = 0;
    const int unit =
        static_cast<int>(BdmGetIntegerIdx(table, DMA_userdata, static_cast<DM_UInt>(row), 3));
    if (!Number(now, &v)) {
      Message(KV_SEV_ERROR, 904);
      rejected = true;
    } else {
      const std::string text = PV_FormatValue(v, PV_UnitDecimals(unit));
      Number(Cell(table, row, column == 4 ? 5 : 4), &other);
      // Pairs the edited limit with the one in the other column. A lower limit of 50 against an
      // upper of 40 is rejected; equal limits pass.
      const double lower = column == 4 ? v : other, upper = column == 4 ? other : v;
      if (upper < lower) {
        Message(KV_SEV_ERROR, 10077, column == 4 ? text : Cell(table, row, 4),
                column == 5 ? text : Cell(table, row, 5));
        rejected = true;
      } else {
        SetCell(table, row, column, text);
      }
    }
  }
  if (rejected) {
    SetCell(table, row, column, old);
    return 0;
  }
  return Guarded([&] {
    if (column == 1) {
      // The objects must follow the new name before the refresh below, because the definitions
      // table no longer has the old one.
      PS_Scene().renameMeasure(old, now);
    } else if (column == 4 || column == 5) {
      CurrentMeasures current = PSW_ReadCurrentMeasures();
      const std::string name = Cell(table, row, 1);
      double limit = 0;
      Number(Cell(table, row, column), &limit);
      // raiseCurrentMeasure and lowerCurrentMeasure throw on an unknown name, and a measure no
      // object follows has no current value, hence the count first. With a value of 12, a lower
      // limit changed to 15 moves it to 15.
      if (current.count(name) && (column == 4 ? raiseCurrentMeasure(&current, name, limit)
                                              : lowerCurrentMeasure(&current, name, limit))) {
        // Stored before updateRelations, since evalParameter reads this map; the refresh below
        // then carries the moved value into the table.
        PV_CurrentMeasures() = current;
        PS_Scene().updateRelations();
        Message(KV_SEV_INFO, 801, name, Cell(table, row, column));
      }
    }
    return KV_ParamSceneRefreshCurrentMeasures();
  });
}

int KV_ParamSceneCurMeasureChgd(DM_ID table, int row, int column, const char* previous) {
  if (!table) table = Obj(kCurrent);
  // Only the value column can be edited; the others are derived from the definitions.
  if (column != 6) return 23;
  if (row < 2 || row > Rows(table)) return 0;
  const char* saved = previous;
  if (!saved && KV_GetTfSaveCont(table, row, column, &saved) != 0) saved = nullptr;
  const std::string old = saved ? saved : "";
  double v = 0;
  if (!Number(Cell(table, row, 6), &v)) {
    Message(KV_SEV_ERROR, 904);
    SetCell(table, row, 6, old);
    return 0;
  }
  return Guarded([&] {
    const MeasureDefinition d = getMeasureDefinition(PSW_ReadDefinitions(), Cell(table, row, 1));
    // The limits themselves are allowed. A value outside is put back to the old text, not moved to
    // the nearest limit: with 10 to 20, 20 passes and 20.5 is refused.
    if (v < d.LowerLimit || v > d.UpperLimit) {
      Message(KV_SEV_ERROR, 10072, PV_FormatValue(d.LowerLimit, PV_ShortDecimals(d.Unit)),
              PV_FormatValue(d.UpperLimit, PV_ShortDecimals(d.Unit)));
      SetCell(table, row, 6, old);
      return 0;
    }
    // The order matters: the cell is written first, the map is read from the table, and the
    // relations then work with the new value.
    SetCell(table, row, 6, PV_FormatValue(v, PV_UnitDecimals(d.Unit)));
    PV_CurrentMeasures() = PSW_ReadCurrentMeasures();
    PS_Scene().updateRelations();
    return 0;
  });
}

int KV_ParamSceneApply() {
  KV_SetGUIWaitCursor(1);
  KV_StatuslineModule(kModule, 505, MSG_PAR_END);
  KV_UpdateProgressReset();
  KV_UpdateProgressSetTitleID("TX_KV_CreatingParametricScene");
  KV_UpdateProgressShow();
  DM_ID labels = Obj("W_KV_ParametricalScene.CB_CreateLabels");
  const bool createLabels = labels && BdmGetBoolean(labels, DMA_active, 0);
  std::set<std::string> failed;
  // Guarded returns even when the apply throws, so the progress window and the wait cursor below
  // are cleaned up in that case too.
  const int rc = Guarded([&] {
    PS_Scene().apply(createLabels, nullptr, nullptr, &failed, [](double percent) {
      int aborted = 0;
      KV_UpdateProgress(static_cast<int>(percent), &aborted);
      // Returning true reports the user's abort to the apply.
      return aborted != 0;
    });
    return 0;
  });
  UpdateExistingWorkspaces(442);
  KV_UpdateAnalysis(16);
  KV_UpdateProgressHide();
  KV_UpdateProgressAbort(0);
  KV_UpdateProgressSetTitleStr("");
  KV_Statusline(1, MSG_PAR_END);
  KV_SetGUIWaitCursor(0);
  // Objects that failed are listed in a warning and do not change the return value; only a thrown
  // text gives 23.
  if (!failed.empty())
    Message(KV_SEV_WARNING, 37,
            PSW_NameList(std::vector<std::string>(failed.begin(), failed.end())));
  return rc == 23 ? 23 : 0;
}

int KV_ParamSceneSaveAs() {
  InitStart();
  return KV_FileSelect(Text("TX_KV_Save").c_str(), Text("TX_KV_SaveParametricSceneDef").c_str(), 0,
                       0, ParamSceneSaveFile, g_start, sizeof g_start, "*.psd");
}

int KV_ParamSceneOpen() {
  InitStart();
  // Installs the opened hook before a file can be read; without it the tables would not be
  // refilled.
  KV_ParamSceneInit();
  return KV_FileSelect(Text("TX_KV_Open").c_str(), Text("TX_KV_LoadParametricSceneDef").c_str(), 0,
                       0, ParamSceneOpenFile, g_start, sizeof g_start, "*.psd");
}

}  // extern "C"
