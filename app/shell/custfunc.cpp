// Customer functions: the table, the menu items, the libraries and the
// function-set files.
#include "app/shell/custfunc.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/core/kvdlgutil.h"
#include "app/core/kvfilesel.h"
#include "app/core/kvmessage.h"
#include "base/fname.h"
#include "base/msgfile.h"
#include "base/shlib.h"
#include "graphic/bdm.h"

namespace {

// Keeps the rows of customer functions in step in three places: the vector g_rows, the window's
// table and the entries of the programming menu. New rows, whether typed or read from a
// function-set file, pass through Add, which loads the library, looks up the function and hangs
// its address on a menu item. That address is what KV_InvokeCustomerFunction later calls, so a
// library has to stay loaded as long as a row uses it; RemoveRow sees to that. Saving writes
// g_rows as text that KV_CustFuncParse can read back.
constexpr const char* kWindow = "W_KV_CustomerFunctions";
constexpr const char* kHeader = "CUSTOMER_FUNCTIONS_V1.0";

// Several rows may hold the same handle, so a row does not own its library alone. An item of 0
// means that no menu entry was made for the row.
struct Row {
  std::string menuText, function, library;
  void* handle = nullptr;
  void* address = nullptr;
  DM_ID item = 0;
};
// The rows of the table from row 2, in order.
std::vector<Row> g_rows;

DM_ID Obj(const std::string& child) {
  return KV_FindObject((std::string(kWindow) + "." + child).c_str());
}
DM_ID Table() { return Obj("GB_CustFunctions.TF_FuncTable"); }

// Null and text of nothing but white space both give an empty string, which Add then refuses as a
// missing entry.
std::string Trim(const char* s) {
  std::string t = s ? s : "";
  const char* ws = " \t\r\n";
  const std::size_t b = t.find_first_not_of(ws);
  if (b == std::string::npos) return std::string();
  return t.substr(b, t.find_last_not_of(ws) - b + 1);
}

std::string Field(const char* name) {
  DM_ID o = Obj(std::string("GB_NewFunction.") + name);
  return o ? Trim(BdmGetStringEx(o, DMA_content, 0, 0)) : std::string();
}
void SetField(const char* name, const std::string& value) {
  if (DM_ID o = Obj(std::string("GB_NewFunction.") + name))
    BdmSetString(o, DMA_content, 0, value.c_str());
}

// Returns the number it shows, so that a caller can report and leave in one statement.
int Error(long number, const std::string& p1 = std::string(),
          const std::string& p2 = std::string()) {
  KV_MessageModule(kWindow, "CF", KV_SEV_ERROR, KV_MB_OK, number, nullptr, MSG_PAR_STRING,
                   p1.c_str(), MSG_PAR_STRING, p2.c_str(), MSG_PAR_END);
  return static_cast<int>(number);
}

// The table shows the rows.
void ShowRows() {
  DM_ID t = Table();
  if (!t) return;
  // Table row 1 is not a function row, hence the shift: with 3 functions the table has 4 rows, and
  // g_rows[0] to g_rows[2] stand in rows 2 to 4.
  BdmSetInteger(t, DMA_rowcount, 0, static_cast<DM_Int>(g_rows.size() + 1));
  for (std::size_t k = 0; k < g_rows.size(); ++k) {
    const DM_UInt row = static_cast<DM_UInt>(k + 2);
    BdmSetStringIdx(t, DMA_content, row, 1, g_rows[k].menuText.c_str());
    BdmSetStringIdx(t, DMA_content, row, 2, g_rows[k].function.c_str());
    BdmSetStringIdx(t, DMA_content, row, 3, g_rows[k].library.c_str());
  }
}

bool RowSelected(std::size_t k) {
  DM_ID t = Table();
  return t && BdmGetBooleanIdx(t, DMA_active, static_cast<DM_UInt>(k + 2), 1) != 0;
}

std::string Expand(const std::string& pattern) {
  char path[512];
  std::snprintf(path, sizeof path, "%s", pattern.c_str());
  if (FlnEvaluatePath(path, sizeof path) != 0) return std::string();
  return path;
}

std::string DefaultFile() { return Expand("%USERPROFILE%/korvel_custfunc_nt"); }

// The file selector's callback receives nothing but the path, so the choice is handed to Choose
// through this variable.
std::string g_chosen;
int TakePath(const char* path) {
  g_chosen = path ? path : "";
  return 0;
}
bool Choose(const char* titleText, const char* buttonText, std::string* path) {
  char start[256];
  KV_UserProfileDir(start, sizeof start);
  DM_ID t = KV_FindObject(titleText);
  DM_ID b = KV_FindObject(buttonText);
  const std::string title = t ? BdmGetStringEx(t, DMA_text, 0, 0) : "";
  const std::string button = b ? BdmGetStringEx(b, DMA_text, 0, 0) : "";
  // A path left from an earlier selection would otherwise pass for a new choice when the user
  // cancels.
  g_chosen.clear();
  if (KV_FileSelect(button.c_str(), title.c_str(), 0, 0, TakePath, start, sizeof start, nullptr) !=
          0 ||
      g_chosen.empty())
    return false;
  *path = g_chosen;
  return true;
}

bool ReadAll(const std::string& path, std::string* out) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  out->clear();
  char buffer[8192];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out->append(buffer, n);
  // fread returns 0 both at the end of the file and on an error; only ferror tells a complete text
  // from one cut short.
  const bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

// Adds one entry: the row, its library (shared) and its menu item.
int Add(const std::string& menuText, const std::string& function, const std::string& library) {
  if (menuText.empty()) return Error(189);
  if (function.empty()) return Error(187);
  if (library.empty()) return Error(188);
  void* handle = nullptr;
  bool loadedHere = false;
  // The library text is compared as entered, before Expand, so two spellings of one path do not
  // match here.
  for (const Row& r : g_rows)
    if (r.library == library) handle = r.handle;
  if (!handle) {
    const std::string path = Expand(library);
    if (path.empty() || ShlLoadLibrary(path.c_str(), &handle) != 0 || !handle)
      return Error(185, library);
    loadedHere = true;
  }
  void* address = nullptr;
  if (ShlFindSymbol(handle, function.c_str(), 0, &address) != 0 || !address) {
    // A library found through another row stays loaded, since that row's function address points
    // into it.
    if (loadedHere) ShlUnloadLibrary(&handle);
    return Error(186, function, library);
  }
  Row row{menuText, function, library, handle, address, 0};
  DM_ID menu = KV_FindObject("W_KV_Main.ME_Toolkit.M_Programming");
  DM_ID model = KV_FindObject("M_MI_CustomerFunc");
  // Without the menu or the model the row is still added and listed, with item 0.
  if (menu && model && (row.item = DM_CreateObject(model, menu, 0))) {
    BdmSetString(row.item, DMA_text, 0, menuText.c_str());
    DM_Value v{};
    v.type = DT_pointer;
    v.value.pointer = address;
    DM_SetValue(row.item, DMA_userdata, 0, &v, 0);
    BdmSetBoolean(row.item, DMA_visible, 0, 1);
  }
  g_rows.push_back(row);
  ShowRows();
  return 0;
}

// Works on a copy, because erasing destroys the element. The row is erased before the search for
// other users of the handle, or it would find itself and the library would never be unloaded.
void RemoveRow(std::size_t k) {
  Row row = g_rows[k];
  g_rows.erase(g_rows.begin() + static_cast<long>(k));
  const bool shared = std::any_of(g_rows.begin(), g_rows.end(),
                                  [&](const Row& r) { return r.handle == row.handle; });
  if (!shared && row.handle) ShlUnloadLibrary(&row.handle);
  if (row.item) DM_Destroy(row.item, 0);
}

}  // namespace

// Returns 61 when there is no line at all, while a text holding just a line break has one empty
// line and gives 243. The entries may be null when only the code is wanted.
int KV_CustFuncParse(const std::string& text, std::vector<tCustFuncEntry>* entries) {
  if (entries) entries->clear();
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  if (lines.empty()) return 61;
  std::string first = lines[0];
  while (!first.empty() && (first.back() == ' ' || first.back() == '\t')) first.pop_back();
  if (first != kHeader) return 243;
  std::size_t at = 1;
  // The value of the next line whose text up to its first tab is the key;
  // false when no such line with a value follows.
  auto find = [&](const char* key, std::string* value) {
    for (; at < lines.size(); ++at) {
      const std::string& l = lines[at];
      if (l.empty() || l[0] == '#') continue;
      const std::size_t tab = l.find('\t');
      // The key must match everything before the first tab: "Library:\t/a/b.so" has its tab at 8
      // and yields "/a/b.so". Later tabs belong to the value.
      if (tab == std::string::npos || l.compare(0, tab, key) != 0) continue;
      *value = l.substr(tab + 1);
      // Moves past the line even when its value is empty, so the next search starts behind it.
      ++at;
      return !value->empty();
    }
    return false;
  };
  for (;;) {
    tCustFuncEntry e;
    // The three keys are sought in this order from a shared position. Lines with other keys are
    // skipped; a missing or empty value ends the reading, and the incomplete entry is dropped
    // while earlier ones are kept.
    if (!find("Menu Entry:", &e.menuText) || !find("Function Name:", &e.function) ||
        !find("Library:", &e.library))
      break;
    if (entries) entries->push_back(e);
  }
  return 0;
}

extern "C" {

int KV_CustFuncInit(void) {
  const std::string path = DefaultFile();
  // Tested first so that a user without a default set gets no error 13 at start-up.
  if (!path.empty() && access(path.c_str(), R_OK) == 0) KV_CustFuncLoadFile(path.c_str());
  return 0;
}

int KV_AddCustomerFunc(void) {
  return Add(Field("ET_MenueEntry"), Field("ET_FuncName"), Field("ET_LibName"));
}

int KV_RemoveCustomerFunc(void) {
  for (std::size_t k = 0; k < g_rows.size();) {
    if (RowSelected(k)) {
      RemoveRow(k);
      // The table row goes together with the vector element, so that k + 2 still names the
      // matching row for the next RowSelected. k stays put, because the following row has moved
      // into its place.
      if (DM_ID t = Table()) KV_DeleteTFRow(t, static_cast<int>(k + 2));
    } else {
      ++k;
    }
  }
  ShowRows();
  return 0;
}

int KV_InvokeCustomerFunction(DM_ID item) {
  DM_Value v{};
  v.type = DT_void;
  // Calls only when the item carries a pointer, as Add stores it; an item without one is ignored.
  if (item && DM_GetValue(item, DMA_userdata, 0, &v, 0) && v.type == DT_pointer && v.value.pointer)
    reinterpret_cast<void (*)(void)>(v.value.pointer)();
  return 1;
}

int KV_SelectDynamicLibrary(void) {
  std::string path;
  if (!Choose("TX_KV_SelectCustomerLibName", "TX_KV_Open", &path)) return 0;
  SetField("ET_LibName", path);
  return 0;
}

int KV_CustFuncSaveFunctionSet(void) {
  std::string path;
  if (!Choose("TX_KV_SaveCustFunctionSet", "TX_KV_Save", &path)) return 0;
  // Any failure becomes 1 here, whereas KV_CustFuncSaveDefaultFctSet passes on the code 24. A
  // cancelled selection counts as success.
  return KV_CustFuncSaveFile(path.c_str()) == 0 ? 0 : 1;
}

int KV_CustFuncSaveDefaultFctSet(void) {
  const std::string path = DefaultFile();
  if (path.empty()) return Error(24, path);
  return KV_CustFuncSaveFile(path.c_str());
}

int KV_CustFuncLoadFunctionSet(void) {
  std::string path;
  if (!Choose("TX_KV_LoadCustFunctionSet", "TX_KV_Open", &path)) return 0;
  return KV_CustFuncLoadFile(path.c_str());
}

int KV_CustFuncLoadFile(const char* path) {
  std::string text;
  if (!path || !ReadAll(path, &text)) {
    Error(13, path ? path : "");
    return 1;
  }
  if (!g_rows.empty()) {
    // Starts as the third button, Cancel, so that an unanswered query leaves the rows alone.
    unsigned pressed = 3;
    KV_ExtMessageModule(kWindow, "CF", KV_SEV_QUERY, "TX_Replace", "TX_Merge", "TX_Cancel", nullptr,
                        nullptr, nullptr, 67, 3, &pressed, nullptr, MSG_PAR_END);
    if (pressed != 1 && pressed != 2) return 0;
    if (pressed == 1)
      while (!g_rows.empty()) RemoveRow(g_rows.size() - 1);
  }
  std::vector<tCustFuncEntry> entries;
  if (const int rc = KV_CustFuncParse(text, &entries)) {
    if (rc == 61) {
      DM_ID t = KV_FindObject("TX_KV_CustomerFuncs");
      Error(61, path, t ? BdmGetStringEx(t, DMA_text, 0, 0) : "");
    } else {
      Error(243, path);
    }
    ShowRows();
    return 0;
  }
  // Each entry goes through the window's fields, as if typed.
  const std::string saved[3] = {Field("ET_MenueEntry"), Field("ET_FuncName"), Field("ET_LibName")};
  for (const tCustFuncEntry& e : entries) {
    SetField("ET_MenueEntry", e.menuText);
    SetField("ET_FuncName", e.function);
    SetField("ET_LibName", e.library);
    // The result is not looked at: an entry that fails shows its own message and the remaining
    // ones are still tried.
    KV_AddCustomerFunc();
  }
  SetField("ET_MenueEntry", saved[0]);
  SetField("ET_FuncName", saved[1]);
  SetField("ET_LibName", saved[2]);
  ShowRows();
  return 0;
}

int KV_CustFuncSaveFile(const char* path) {
  if (!path || !*path) return Error(24, "");
  struct stat st {};
  if (stat(path, &st) == 0) {
    // Without a clear Yes the existing file is kept, and the function returns 0 as for a finished
    // save.
    int answer = KV_ANS_NO;
    KV_Message("W_OpenSaveDlg", KV_SEV_QUERY, KV_MB_YESNO, 2, &answer, MSG_PAR_STRING, path,
               MSG_PAR_END);
    if (answer != KV_ANS_YES) return 0;
  }
  // The parser accepts the file only with the header alone on its first line; it skips the lines
  // starting with "#".
  std::string text = std::string(kHeader) + "\n# written by KORVEL V3.9.17\n";
  for (std::size_t k = 0; k < g_rows.size(); ++k) {
    text += "\n# function " + std::to_string(k + 1) + "\n";
    text += "Menu Entry:\t" + g_rows[k].menuText + "\n";
    text += "Function Name:\t" + g_rows[k].function + "\n";
    text += "Library:\t" + g_rows[k].library + "\n";
  }
  // Written beside the file and renamed into place.
  const std::string temporary = std::string(path) + ".tmp" + std::to_string(getpid());
  std::FILE* f = std::fopen(temporary.c_str(), "wb");
  bool ok = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
  // Buffered data may reach the disk only at the close, so a full disk can show up here after
  // fwrite succeeded.
  if (f && std::fclose(f) != 0) ok = false;
  if (ok && std::rename(temporary.c_str(), path) != 0) ok = false;
  if (!ok) {
    std::remove(temporary.c_str());
    return Error(24, path);
  }
  return 0;
}

int KV_CustFuncCount(void) { return static_cast<int>(g_rows.size()); }

// Counts distinct handles: three rows, two of them sharing a library, give 2.
int KV_CustFuncLibraryCount(void) {
  std::vector<void*> handles;
  for (const Row& r : g_rows)
    if (std::find(handles.begin(), handles.end(), r.handle) == handles.end())
      handles.push_back(r.handle);
  return static_cast<int>(handles.size());
}

void KV_CustFuncReset(void) {
  while (!g_rows.empty()) RemoveRow(g_rows.size() - 1);
  // With no rows left this shrinks the table to its first row.
  ShowRows();
}

}  // extern "C"
