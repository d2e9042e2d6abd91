// Shell utilities.
#include "app/core/kvutil.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "app/core/appcntxt.h"
#include "app/core/kvdisplay.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvfilesel.h"
#include "app/core/kvgraphadmin.h"
#include "app/core/kvhooks.h"
#include "app/core/kvupdate.h"
#include "app/core/kvworkspace.h"
#include "base/fname.h"
#include "base/memory.h"
#include "geom/kgs.h"
#include "graphic/bdm.h"

namespace {

struct SaveCont {
  std::vector<std::vector<std::string>> rows;
};
std::map<DM_ID, SaveCont> g_saved;

struct ETFilename {
  tETFilenameCallback callback = nullptr;
  std::string directory;
};
std::map<DM_ID, ETFilename> g_etFilenames;
std::string g_lastDirectory;  // of the last selection (256 characters)

tMemStatSampler g_memSampler = nullptr;
int g_memRefreshes = 0;
long g_memPrevious[15] = {}, g_memBefore[15] = {};
DM_ID g_selecting = 0;

// The drive and directory part of a path, when it has one.
bool DirectoryOf(const std::string& path, std::string& dir) {
  if (path.empty() || path.size() > 256) return false;
  FlnComponents c{};
  if (FlnSplit(path.c_str(), &c) != 0 || !*c.fnc_dir) return false;
  dir = std::string(c.fnc_drive) + c.fnc_dir;
  return true;
}

// Name and extension of a path, when it splits.
bool NameOf(const std::string& path, std::string& name) {
  FlnComponents c{};
  if (path.size() > 256 || FlnSplit(path.c_str(), &c) != 0) return false;
  name = std::string(c.fnc_name) + c.fnc_ext;
  return true;
}

int ChosenETFilename(const char* path) {
  const DM_ID group = g_selecting;
  const DM_ID edit = DM_PathToID(group, "ET_Filename");
  std::string chosen = path;
  if (BdmGetInteger(edit, DMA_userdata, 0) & 2) {
    std::string name;
    if (NameOf(chosen, name)) chosen = name;
  }
  std::string dir;
  if (DirectoryOf(path, dir)) g_lastDirectory = dir.substr(0, 255);
  BdmSetString(edit, DMA_content, 0, chosen.c_str());
  auto it = g_etFilenames.find(group);
  if (it != g_etFilenames.end() && it->second.callback) it->second.callback(group, chosen.c_str());
  g_selecting = 0;
  return 0;
}

int ChosenSequence(const char* path) {
  if (DM_ID field = KV_FindObject("W_KV_AnimationSimulator.ET_Sequence"))
    BdmSetString(field, DMA_content, 0, path);
  return 0;
}

std::string Text(const char* name, std::size_t limit) {
  const char* t = KV_GetStringFromISA(name);
  std::string s = t ? t : "";
  return s.substr(0, limit);
}

int EditMakeSensitive(bool flag) {
  DM_Value arg{};
  arg.type = DT_boolean;
  arg.value.boolean = flag ? DM_TRUE : DM_FALSE;
  if (!DM_CallRule(KV_GetDialogID(), "EditMakeSensitive", 1, &arg, nullptr)) {
    DM_ErrorCode codes[8];
    DM_QueryError(codes, 8, 0);
  }
  return 0;
}

}  // namespace

extern "C" {

int KV_ZStackCreate(tZStack* stack, int capacity, tZStackFree free) {
  if (!stack) return 3;
  std::memset(stack, 0, sizeof *stack);
  if (capacity <= 0) return 2;
  stack->data = static_cast<void**>(
      MemAlloc0F2(sizeof(void*) * static_cast<std::size_t>(capacity), __FILE__, __LINE__));
  if (!stack->data) return 8;
  stack->capacity = capacity;
  stack->free = free;
  return 0;
}

int KV_ZStackPush(tZStack* stack, void* pointer) {
  if (!stack || !stack->data) return 3;
  void* dropped = nullptr;
  const bool full = stack->count == stack->capacity;
  if (full) dropped = stack->data[stack->top];
  stack->data[stack->top] = pointer;
  stack->top = (stack->top + 1) % stack->capacity;
  if (full) {
    stack->bottom = (stack->bottom + 1) % stack->capacity;
    if (stack->free) stack->free(&dropped);
  } else {
    ++stack->count;
  }
  return 0;
}

int KV_ZStackPop(tZStack* stack, void** pointer) {
  if (!stack || !pointer) return 3;
  *pointer = nullptr;
  if (stack->count == 0 || !stack->data) return 6;
  stack->top = stack->top == 0 ? stack->capacity - 1 : stack->top - 1;
  *pointer = stack->data[stack->top];
  stack->data[stack->top] = nullptr;
  --stack->count;
  return 0;
}

int KV_ZStackClear(tZStack* stack) {
  if (!stack) return 3;
  void* p = nullptr;
  while (KV_ZStackPop(stack, &p) == 0)
    if (stack->free) stack->free(&p);
  stack->count = stack->top = stack->bottom = 0;
  return 0;
}

int KV_ZStackDestroy(tZStack* stack) {
  if (!stack) return 3;
  KV_ZStackClear(stack);
  if (stack->data) MemFreeF2(&stack->data, __FILE__, __LINE__);
  stack->data = nullptr;
  stack->capacity = 0;
  stack->free = nullptr;
  return 0;
}

int KV_ZStackFull(const tZStack* stack) { return stack && stack->count == stack->capacity; }
int KV_ZStackEmpty(const tZStack* stack) { return stack && stack->count == 0; }
int KV_Pick_IsManSel(const tZStack* stack) { return KV_ZStackEmpty(stack); }

int KV_SaveTfRows(DM_ID table, int rows) {
  const int count = BdmGetInteger(table, DMA_rowcount, 0);
  const int cols = BdmGetInteger(table, DMA_colcount, 0);
  if (rows > count) rows = count;
  SaveCont& c = g_saved[table];
  c.rows.clear();
  for (int r = 1; r <= rows; ++r) {
    std::vector<std::string> cells;
    for (int k = 1; k <= cols; ++k) {
      const char* t = BdmGetStringIdxEx(table, DMA_content, static_cast<DM_UInt>(r),
                                        static_cast<DM_UInt>(k), 0);
      cells.emplace_back(t ? t : "");
    }
    c.rows.push_back(std::move(cells));
  }
  return 0;
}

int KV_SaveTf(DM_ID table) { return KV_SaveTfRows(table, BdmGetInteger(table, DMA_rowcount, 0)); }

int KV_GetTfSaveCont(DM_ID table, int row, int column, const char** text) {
  if (!text) return 3;
  const SaveCont& c = g_saved[table];
  *text = "";
  if (row >= 1 && row <= static_cast<int>(c.rows.size()) && column >= 1 &&
      column <= static_cast<int>(c.rows[row - 1].size()))
    *text = c.rows[row - 1][column - 1].c_str();
  return 0;
}

int KV_DeleteTfSaveCont(DM_ID table) { return g_saved.erase(table) ? 0 : 903; }

int KV_DelAllTfSaveConts() {
  g_saved.clear();
  return 0;
}

int KV_SetETFilenameCallback(DM_ID group, tETFilenameCallback callback) {
  g_etFilenames[group].callback = callback;
  return 0;
}

int KV_SetETFilenamePath(DM_ID group, const char* path) {
  std::string p = path ? path : "", dir;
  g_etFilenames[group].directory = DirectoryOf(p, dir) ? dir : p;
  return 0;
}

void KV_ResetETFilenames() {
  g_etFilenames.clear();
  g_lastDirectory.clear();
  g_selecting = 0;
}

int KV_SelectETFilename(DM_ID group) {
  const DM_ID edit = DM_PathToID(group, "ET_Filename");
  const int options = BdmGetInteger(edit, DMA_userdata, 0);
  const bool directory = options & 1;
  const std::string title =
      Text(directory ? "TX_KV_DirectorySelection" : "TX_KV_FileSelection", 50);
  const std::string button = Text("TX_OK", 30);
  // The start directory: that of the current content, else the last one
  // used, else the group's default, else the user's profile.
  const char* current = BdmGetStringEx(edit, DMA_content, 0, 0);
  std::string start;
  if (!DirectoryOf(current ? current : "", start)) {
    auto it = g_etFilenames.find(group);
    if (!g_lastDirectory.empty())
      start = g_lastDirectory;
    else if (it != g_etFilenames.end() && !it->second.directory.empty())
      start = it->second.directory;
  }
  char path[256];
  if (start.empty())
    KV_UserProfileDir(path, sizeof path);
  else
    std::snprintf(path, sizeof path, "%s", start.c_str());
  // The filter is the group's `.userdata` text.
  DM_Value filter{};
  filter.type = DT_string;
  std::string filterText;
  if (DM_GetValue(group, DMA_userdata, 0, &filter, 0) && filter.type == DT_string &&
      filter.value.string)
    filterText = filter.value.string;
  else {
    DM_ErrorCode codes[8];
    DM_QueryError(codes, 8, 0);
  }
  g_selecting = group;
  const int r = KV_FileSelect(button.c_str(), title.c_str(), directory ? 1 : 0, 0, ChosenETFilename,
                              path, sizeof path, filterText.c_str());
  g_selecting = 0;
  return r;
}

int KV_EditDelete() {
  KDS_InputList* list = nullptr;
  if (int rc = KV_CallHook(KV_GetSelectionOps()->selectedObjects, &list)) return rc;
  if (!list) return 3;
  int result = 0;
  for (KDS_InputElem* e = list->first; e;) {
    KDS_InputElem* next = e->next;
    int rc = 1;
    if (e->kind == KDS_INPUT_MANIKIN) {
      // The graph identifier whose display record the element names.
      int graph = 0;
      for (const void* r = KV_GraphAdminFirst(KV_GA_MANIKIN); r && !graph;
           r = KV_GraphAdminNext(r)) {
        const int g = static_cast<const tGAManikin*>(r)->graphID;
        if (KV_DisplayManikinRecord(g) == e->payload.manikin.manikin) graph = g;
      }
      if (graph && (rc = KV_GraphAdminDeleteManikin(graph)) == 0)
        rc = KV_DisplayManikinDelete(graph) == 0 ? 0 : 1;
    } else if (e->kind == KDS_INPUT_ENVIRON && e->payload.environ.payloadKind == 0) {
      const KDS_EnvironSelection& g = e->payload.environ;
      int envGraph = 0, objGraph = 0;
      if (KV_GraphAdminGetEnvironmentGraphID(g.environNumber, &envGraph) == 0 &&
          KV_GraphAdminGetEnvObjGraphID(envGraph, g.storeType, g.storeId, &objGraph) == 0 &&
          (rc = KV_GraphAdminDeleteEnvObject(envGraph, g.storeType, objGraph)) == 0) {
        const std::string name = g.name ? g.name : "";
        if (KV_DisplayEnvObjectDelete(objGraph) != 0) rc = 1;
        if (name.empty() || KGS_DeleteByName(name.c_str()) != 0) rc = 1;
      }
    }
    // What is gone leaves the selection: no element names a deleted record.
    if (rc == 0)
      KDS_Input_DeleteFromList(list, e);
    else
      result = rc;
    e = next;
  }
  if (result == 0 && KDS_Input_DeleteList(list) != 0) result = 1;
  EditMakeSensitive(false);
  UpdateExistingWorkspaces(442);
  KV_UpdateAnalysis(16);
  return result;
}

int KV_EditInit() { return EditMakeSensitive(false); }
int KV_EditCut() { return EditMakeSensitive(false); }
int KV_EditUpdate(const int* flag) { return EditMakeSensitive(flag && *flag); }

void KV_SetMemStatSampler(tMemStatSampler sampler) {
  g_memSampler = sampler;
  g_memRefreshes = 0;
}

void KV_FormatGroupedNumber(long value, char* buffer, int size) {
  if (!buffer || size < 1) return;
  const bool negative = value < 0;
  unsigned long magnitude = negative ? 0UL - static_cast<unsigned long>(value) : value;
  std::string digits = std::to_string(magnitude), out;
  for (std::size_t k = 0; k < digits.size(); ++k) {
    if (k && (digits.size() - k) % 3 == 0) out += '.';
    out += digits[k];
  }
  std::snprintf(buffer, static_cast<std::size_t>(size), "%s%s", negative ? "-" : "", out.c_str());
}

int KV_UpdateAcisMemStat() {
  if (!g_memSampler) return 1;
  KV_SetGUIWaitCursor(1);
  long current[15] = {};
  g_memSampler(current);
  const DM_ID window = KV_FindObject("W_KV_AcisMemoryStatistics");
  // Each group box: the value of the sample it shows.
  static const char* const groups[15] = {
      "GB_HighBytes",          "GB_AllocBytes",    "GB_AllocCalls",
      "GB_FreeBytes",          "GB_FreeCalls",     "GB_DiffAllocFreeBytes",
      "GB_DiffAllocFreeCalls", "GB_DoubleDelete",  "GB_MismatchedCallers",
      "GB_MismatchedSizes",    "GB_PreAllocCalls", "GB_GlobalNewCalls",
      "GB_GlobalDeleteCalls",  "GB_RangeBegin",    "GB_RangeEnd"};
  auto value = [](const long* s, int g) {
    static const int index[15] = {0, 1, 2, 3, 4, -1, -2, 7, 8, 9, 10, 11, 12, 13, 14};
    return index[g] == -1 ? s[1] - s[3] : index[g] == -2 ? s[2] - s[4] : s[index[g]];
  };
  auto show = [&](DM_ID group, const char* field, long v) {
    char text[32];
    KV_FormatGroupedNumber(v, text, sizeof text);
    if (DM_ID f = DM_PathToID(group, field)) BdmSetString(f, DMA_text, 0, text);
  };
  for (int g = 0; g < 15 && window; ++g) {
    const DM_ID group = DM_PathToID(window, groups[g]);
    if (!group) continue;
    const long now = value(current, g);
    show(group, "ST_Value", now);
    if (g_memRefreshes >= 2) show(group, "ST_Diff1", now - value(g_memPrevious, g));
    if (g_memRefreshes >= 3) {
      show(group, "ST_Diff2", value(g_memPrevious, g) - value(g_memBefore, g));
      show(group, "ST_CumulatedDiff", now - value(g_memBefore, g));
    }
  }
  if (g_memRefreshes >= 2) std::memcpy(g_memBefore, g_memPrevious, sizeof g_memBefore);
  ++g_memRefreshes;
  std::memcpy(g_memPrevious, current, sizeof g_memPrevious);
  KV_SetGUIWaitCursor(0);
  return 0;
}

int KV_AnimsimFileselInit() {
  char path[256];
  KV_UserProfileDir(path, sizeof path);
  return KV_FileSelect(Text("TX_OK", 30).c_str(), Text("TX_KV_FileAsimTitle", 50).c_str(), 0, 0,
                       ChosenSequence, path, sizeof path, nullptr);
}

void API_DummyReference() {}
void KV_TextDisplay_DummyReference() {}

int KV_ErrorKindToMessage(int kind) {
  switch (kind) {
    case 2:
      return 3;
    case 3:
      return 8;
    case 5:
      return 23;
    default:
      return 1;
  }
}

}  // extern "C"
