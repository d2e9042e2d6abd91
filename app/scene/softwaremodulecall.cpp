// External program actions: the action file, the window and the run.
#include "app/scene/softwaremodulecall.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/core/kvdlgutil.h"
#include "app/core/kvfilesel.h"
#include "app/core/kvmessage.h"
#include "app/scene/scene_xml.h"
#include "base/env.h"
#include "base/filestat.h"
#include "base/fname.h"
#include "base/msgfile.h"
#include "graphic/bdm.h"
#include "misc/XMLIO_Wrapper.h"

extern char** environ;

namespace {

constexpr const char* kWindow = "W_KV_SoftwareModuleCall";
constexpr const char* kModule = "SMC";
constexpr int kFirstRowPosition = 6;
// The window's height without rows and the height of one row, in rows of
// the raster (a row shows its label, its field and its button one below
// the other).
constexpr int kBaseHeight = 16;
constexpr int kRowHeight = 5;

std::vector<SoftwareModuleCallAction> g_actions;
bool g_firstInit = true;
std::vector<DM_ID> g_rows;  // the rows made for the action shown
DM_ID g_selectionRow = 0;   // the row whose selection button is in use
char g_valueStart[256];     // start directories of the two selections
char g_configStart[256];
bool g_startsSet = false;

// ---- The action file -------------------------------------------------------

using Node = SceneXmlNode;

// The attribute's text; a required one missing throws.
std::string Attribute(const XMLIO_Node* node, const char* name, bool required) {
  if (!XMLIO_attributeExists(node, name)) {
    if (required) throw 10100;
    return std::string();
  }
  const char* s = XMLIO_getStringAttribute(node, name);
  return s ? s : "";
}

// Splits at the last "/": the directory with it, the rest.
void SplitExecutable(SoftwareModuleCallAction* a) {
  const std::size_t slash = a->executable.find_last_of('/');
  if (slash == std::string::npos) {
    a->executableDirectory.clear();
    a->executableName = a->executable;
  } else {
    a->executableDirectory = a->executable.substr(0, slash + 1);
    a->executableName = a->executable.substr(slash + 1);
  }
}

SoftwareModuleCallAction ReadAction(const XMLIO_Node* node) {
  SoftwareModuleCallAction a;
  a.name = Attribute(node, "Name", true);
  a.description = Attribute(node, "Description", false);
  a.executable = Attribute(node, "ExecutableFilename", true);
  // Installation-relative programs ("%KORVEL_BIN%/..."); a name that does
  // not expand stays as written.
  if (a.executable.find('%') != std::string::npos) {
    std::vector<char> buffer(a.executable.size() + 1024);
    std::memcpy(buffer.data(), a.executable.c_str(), a.executable.size() + 1);
    if (FlnEvaluatePath(buffer.data(), static_cast<int>(buffer.size())) == 0)
      a.executable = buffer.data();
  }
  SplitExecutable(&a);
  a.generalOptions = Attribute(node, "GeneralOptions", false);
  if (XMLIO_attributeExists(node, "OKReturnCode")) {
    const std::string text = Attribute(node, "OKReturnCode", true);
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno != 0 || v < INT_MIN || v > INT_MAX) throw 10100;
    a.hasOkReturnCode = true;
    a.okReturnCode = static_cast<int>(v);
  }
  if (XMLIO_getNrNodes(node, "Arguments") > 0) {
    Node args(XMLIO_getNode(node, "Arguments"));
    SceneXmlNodes list(args.get(), "Argument");
    for (int k = 0; k < list.count; ++k) {
      SoftwareModuleCallArgument arg;
      arg.name = Attribute(list.items[k], "Name", true);
      arg.description = Attribute(list.items[k], "Description", false);
      const std::string type = Attribute(list.items[k], "Type", true);
      arg.type = type == "FILE" ? 1 : type == "DIRECTORY" ? 2 : 0;
      a.arguments.push_back(arg);
    }
  }
  if (XMLIO_getNrNodes(node, "EnvVariables") > 0) {
    Node vars(XMLIO_getNode(node, "EnvVariables"));
    SceneXmlNodes list(vars.get(), "EnvVariable");
    for (int k = 0; k < list.count; ++k) {
      SoftwareModuleCallEnvVariable v;
      v.name = Attribute(list.items[k], "Name", true);
      v.description = Attribute(list.items[k], "Description", false);
      a.envVariables.push_back(v);
    }
  }
  return a;
}

// Splits the general options into words at blanks; a double-quoted group
// is one word, the quotes removed.
void SplitOptions(const std::string& text, std::vector<std::string>* words) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n) {
    while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i >= n) break;
    std::string word;
    bool any = false;
    while (i < n && text[i] != ' ' && text[i] != '\t') {
      if (text[i] == '"') {
        any = true;
        ++i;
        while (i < n && text[i] != '"') word += text[i++];
        if (i < n) ++i;
      } else {
        any = true;
        word += text[i++];
      }
    }
    if (any) words->push_back(word);
  }
}

// ---- The window ------------------------------------------------------------

DM_ID Obj(const std::string& child) {
  return KV_FindObject((std::string(kWindow) + "." + child).c_str());
}

std::string Content(DM_ID o) { return o ? BdmGetStringEx(o, DMA_content, 0, 0) : std::string(); }
std::string Text(DM_ID o) { return o ? BdmGetStringEx(o, DMA_text, 0, 0) : std::string(); }
std::string UserText(DM_ID o) { return o ? BdmGetStringEx(o, DMA_userdata, 0, 0) : std::string(); }

int Error(long number, const std::string& p1 = std::string(),
          const std::string& p2 = std::string()) {
  KV_MessageModule(kWindow, kModule, KV_SEV_ERROR, KV_MB_OK, number, nullptr, MSG_PAR_STRING,
                   p1.c_str(), MSG_PAR_STRING, p2.c_str(), MSG_PAR_END);
  return static_cast<int>(number);
}

// The action whose name the action table's active row shows, or null.
SoftwareModuleCallAction* Selected() {
  DM_ID table = Obj("MT_Actions");
  if (!table) return nullptr;
  const int rows = BdmGetInteger(table, DMA_rowcount, 0);
  for (int r = 1; r <= rows; ++r) {
    if (!BdmGetBooleanIdx(table, DMA_active, static_cast<DM_UInt>(r), 1)) continue;
    const char* cell = BdmGetStringIdx(table, DMA_content, static_cast<DM_UInt>(r), 1);
    const std::string name = cell ? cell : "";
    for (SoftwareModuleCallAction& a : g_actions)
      if (a.name == name) return &a;
    return nullptr;
  }
  return nullptr;
}

void DestroyRows() {
  for (DM_ID row : g_rows) DM_Destroy(row, 0);
  g_rows.clear();
  g_selectionRow = 0;
}

DM_ID NewRow(DM_ID panel, int position, const char* kind, const std::string& label,
             const std::string& value, const std::string& description) {
  DM_ID model = KV_FindObject("M_GB_Parameter");
  DM_ID row = model && panel ? DM_CreateObject(model, panel, 0) : 0;
  if (!row) return 0;
  g_rows.push_back(row);
  BdmSetString(row, DMA_userdata, 0, kind);
  BdmSetInteger(row, DMA_ytop, 0, position);
  BdmSetString(DM_PathToID(row, "ST_Description"), DMA_text, 0, label.c_str());
  DM_ID entry = DM_PathToID(row, "ET_Value");
  KV_SetStringNoRule(entry, DMA_content, 0, value.c_str());
  if (const DM_Attribute tip = KV_GetUserAttribute(".toolhelp"))
    BdmSetString(entry, tip, 0, description.c_str());
  BdmSetBoolean(row, DMA_visible, 0, 1);
  return row;
}

void ShowCommandLine(const SoftwareModuleCallAction& a) {
  KV_SetStringNoRule(Obj("GB_CommandLine.ET_Value"), DMA_content, 0, a.commandLine().c_str());
}

void FillDialog(const SoftwareModuleCallAction& a) {
  DM_ID window = KV_FindObject(kWindow);
  DM_ID panel = Obj("GB_Parameters");
  KV_SetStringNoRule(Obj("ET_Description"), DMA_content, 0, a.description.c_str());
  KV_SetStringNoRule(Obj("GB_WorkingDirectory.ET_Value"), DMA_content, 0,
                     a.workingDirectory.c_str());
  KV_SetStringNoRule(Obj("GB_ProtocolFile.ET_Value"), DMA_content, 0, a.protocolFile.c_str());
  DestroyRows();
  int position = kFirstRowPosition;
  for (const SoftwareModuleCallArgument& arg : a.arguments) {
    DM_ID row = NewRow(panel, position++, arg.type == 2 ? "Directory" : "Argument", arg.name,
                       arg.value, arg.description);
    if (!row) continue;
    DM_ID button = DM_PathToID(row, "PB_SelectFile");
    if (arg.type == 0) {
      BdmSetBoolean(button, DMA_visible, 0, 0);
    } else if (arg.type == 2) {
      const char* text = KV_GetStringFromISA("TX_KV_Directory_");
      BdmSetString(button, DMA_text, 0, text ? text : "Directory...");
    }
    BdmSetBoolean(DM_PathToID(row, "ST_Type"), DMA_visible, 0, 0);
  }
  for (const SoftwareModuleCallEnvVariable& v : a.envVariables) {
    DM_ID row = NewRow(panel, position++, "EnvVariable", v.name, v.value, v.description);
    if (!row) continue;
    BdmSetBoolean(DM_PathToID(row, "PB_SelectFile"), DMA_visible, 0, 0);
    BdmSetBoolean(DM_PathToID(row, "ST_Type"), DMA_visible, 0, 1);
  }
  if (window)
    BdmSetInteger(window, DMA_height, 0, kBaseHeight + kRowHeight * (position - kFirstRowPosition));
  BdmSetBoolean(panel, DMA_visible, 0, position > kFirstRowPosition ? 1 : 0);
  ShowCommandLine(a);
}

void FillActionTable() {
  DM_ID table = Obj("MT_Actions");
  if (table) {
    BdmSetInteger(table, DMA_rowcount, 0, static_cast<DM_Int>(g_actions.size()));
    for (std::size_t k = 0; k < g_actions.size(); ++k) {
      const DM_UInt row = static_cast<DM_UInt>(k + 1);
      BdmSetStringIdx(table, DMA_content, row, 1, g_actions[k].name.c_str());
      BdmSetBooleanIdx(table, DMA_active, row, 1, k == 0 ? 1 : 0);
    }
  }
  if (!g_actions.empty()) {
    FillDialog(g_actions.front());
  } else {
    DestroyRows();
  }
  BdmSetBoolean(Obj("PB_Start"), DMA_sensitive, 0, g_actions.empty() ? 0 : 1);
}

void InitStarts() {
  if (g_startsSet) return;
  KV_UserProfileDir(g_valueStart, sizeof g_valueStart);
  KV_UserProfileDir(g_configStart, sizeof g_configStart);
  g_startsSet = true;
}

std::string TextOf(const char* name) {
  const char* s = KV_GetStringFromISA(name);
  return s ? s : "";
}

int TakeValuePath(const char* path) {
  if (!g_selectionRow || !path || !*path) return 23;
  std::string value = path;
  if (UserText(g_selectionRow) != "Directory") {
    // A file row keeps the whole file name and extension.
    const std::size_t slash = value.find_last_of('/');
    if (slash != std::string::npos) value = value.substr(slash + 1);
    if (value.empty()) return 23;
  }
  KV_SetStringNoRule(DM_PathToID(g_selectionRow, "ET_Value"), DMA_content, 0, value.c_str());
  KV_SoftwareModuleCallUpdate();
  g_selectionRow = 0;
  return 0;
}

std::string g_chosenConfig;
int TakeConfigPath(const char* path) {
  g_chosenConfig = path ? path : "";
  return 0;
}

std::string CurrentDirectory() {
  std::vector<char> buffer(4096);
  while (!getcwd(buffer.data(), buffer.size())) {
    if (errno != ERANGE || buffer.size() > (1u << 20)) return std::string();
    buffer.resize(buffer.size() * 2);
  }
  return buffer.data();
}

}  // namespace

// ---- Actions ---------------------------------------------------------------

std::string SoftwareModuleCallAction::commandLine() const {
  std::string line =
      executableName.find(' ') != std::string::npos ? "\"" + executableName + "\"" : executableName;
  if (!generalOptions.empty()) line += " " + generalOptions;
  for (const SoftwareModuleCallArgument& arg : arguments)
    if (!arg.value.empty()) line += " " + arg.value;
  if (!protocolFile.empty()) line += " > " + protocolFile;
  return line;
}

std::vector<std::string> SoftwareModuleCallAction::argumentVector() const {
  std::vector<std::string> words;
  words.push_back(executableDirectory.empty() ? executableName : executable);
  SplitOptions(generalOptions, &words);
  for (const SoftwareModuleCallArgument& arg : arguments)
    if (!arg.value.empty()) words.push_back(arg.value);
  return words;
}

namespace {
void SaveAndSet(SoftwareModuleCallAction* a, const std::string& name, const std::string& value) {
  if (a->savedValues.count(name) == 0 && a->unsetNames.count(name) == 0) {
    if (const char* old = std::getenv(name.c_str()))
      a->savedValues[name] = old;
    else
      a->unsetNames.insert(name);
  }
  EnvSet(name.c_str(), value.c_str());
}
}  // namespace

void SoftwareModuleCallAction::setEnvironment() {
  for (const SoftwareModuleCallEnvVariable& v : envVariables) SaveAndSet(this, v.name, v.value);
  if (!executableDirectory.empty()) {
    const char* path = std::getenv("PATH");
    SaveAndSet(this, "PATH", std::string(path ? path : "") + ":" + executableDirectory);
  }
}

void SoftwareModuleCallAction::restoreEnvironment() {
  for (const auto& [name, value] : savedValues) EnvSet(name.c_str(), value.c_str());
  for (const std::string& name : unsetNames) EnvDelete(name.c_str());
  savedValues.clear();
  unsetNames.clear();
}

int SMC_LoadActions(const std::string& path, std::vector<SoftwareModuleCallAction>* list) {
  if (path.empty() || !list) return 0;
  int result = 0;
  try {
    Node top(XMLIO_openFile(path.c_str(), 1));
    Node actions(XMLIO_getNode(top.get(), "Actions"));
    SceneXmlNodes items(actions.get(), "Action");
    for (int k = 0; k < items.count; ++k) list->push_back(ReadAction(items.items[k]));
  } catch (...) {
    result = 10100;
  }
  XMLIO_closeFile(path.c_str());
  return result;
}

int SMC_RunProgram(const std::vector<std::string>& argv, const std::string& protocolFile) {
  if (argv.empty() || argv[0].empty()) return 127;
  std::vector<char*> words;
  for (const std::string& w : argv) words.push_back(const_cast<char*>(w.c_str()));
  words.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return 127;
  if (!protocolFile.empty() &&
      posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, protocolFile.c_str(),
                                       O_WRONLY | O_CREAT | O_TRUNC, 0644) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return 127;
  }
  pid_t child = -1;
  const int err = posix_spawnp(&child, words[0], &actions, nullptr, words.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (err != 0) return 127;
  int status = 0;
  pid_t r;
  do {
    r = waitpid(child, &status, 0);
  } while (r < 0 && errno == EINTR);
  if (r != child) return 127;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return 127;
}

std::vector<SoftwareModuleCallAction>& SMC_Actions() { return g_actions; }

// ---- Callbacks -------------------------------------------------------------

extern "C" {

void KV_SoftwareModuleCallReset() {
  DestroyRows();
  g_actions.clear();
  g_firstInit = true;
  g_startsSet = false;
}

int KV_SoftwareModuleCallInit() {
  if (!g_firstInit) return 0;
  g_firstInit = false;
  InitStarts();
  char path[256];
  std::snprintf(path, sizeof path, "%s", "%KORVEL_RT%/softwaremodulecall/DefaultConfig.xml");
  if (FlnEvaluatePath(path, sizeof path) != 0) path[0] = '\0';
  g_actions.clear();
  if (!path[0] || SMC_LoadActions(path, &g_actions) != 0) {
    KV_SetGUIWaitCursor(0);
    Error(10100);
  }
  FillActionTable();
  return 0;
}

int KV_SoftwareModuleCallActionChgd(int row) {
  if (row < 1 || row > static_cast<int>(g_actions.size())) return 0;
  FillDialog(g_actions[static_cast<std::size_t>(row - 1)]);
  return 0;
}

int KV_SoftwareModuleCallUpdate() {
  SoftwareModuleCallAction* a = Selected();
  if (!a) return 1;
  a->workingDirectory = Content(Obj("GB_WorkingDirectory.ET_Value"));
  a->protocolFile = Content(Obj("GB_ProtocolFile.ET_Value"));
  DM_ID panel = Obj("GB_Parameters");
  const int count = panel ? BdmGetInteger(panel, DMA_childcount, 0) : 0;
  for (int k = 1; k <= count; ++k) {
    DM_ID child = BdmGetObject(panel, DMA_child, static_cast<DM_UInt>(k));
    const std::string kind = UserText(child);
    if (kind != "Argument" && kind != "Directory" && kind != "EnvVariable") continue;
    const std::string name = Text(DM_PathToID(child, "ST_Description"));
    const std::string value = Content(DM_PathToID(child, "ET_Value"));
    if (kind == "EnvVariable") {
      for (SoftwareModuleCallEnvVariable& v : a->envVariables)
        if (v.name == name) v.value = value;
    } else {
      for (SoftwareModuleCallArgument& arg : a->arguments)
        if (arg.name == name) arg.value = value;
    }
  }
  ShowCommandLine(*a);
  return 0;
}

int KV_SoftwareModuleCallOpen(DM_ID row) {
  InitStarts();
  const bool directory = UserText(row) == "Directory";
  g_selectionRow = row;
  const int r =
      KV_FileSelect(TextOf("TX_Apply").c_str(), TextOf("TX_KV_SelectFileDlg").c_str(),
                    directory ? 1 : 0, 0, TakeValuePath, g_valueStart, sizeof g_valueStart, "*");
  g_selectionRow = 0;
  return r;
}

int KV_SoftwareModuleCallOpenConfig() {
  InitStarts();
  g_chosenConfig.clear();
  const int r =
      KV_FileSelect(TextOf("TX_KV_Open").c_str(), TextOf("TX_KV_LoadSoftwareModuleCall").c_str(), 0,
                    0, TakeConfigPath, g_configStart, sizeof g_configStart, "*.xml");
  if (r != 0 || g_chosenConfig.empty()) return r;
  std::vector<SoftwareModuleCallAction> read;
  if (SMC_LoadActions(g_chosenConfig, &read) != 0) {
    KV_SetGUIWaitCursor(0);
    Error(10100);
    return r;
  }
  g_actions = std::move(read);
  FillActionTable();
  return r;
}

int KV_SoftwareModuleCallStart() {
  SoftwareModuleCallAction* a = Selected();
  if (!a) return 1;
  if (!a->executableDirectory.empty() &&
      !(FileExists(a->executable.c_str()) == 1 &&
        FileAccess(a->executable.c_str(), FILE_ACC_EXECUTABLE) == 1)) {
    Error(10103, a->executableName);
    return 1;
  }
  const std::string before = CurrentDirectory();
  if (a->workingDirectory.empty()) {
    int answer = 0;
    KV_MessageModule(kWindow, kModule, KV_SEV_QUERY, KV_MB_OKCANCEL, 336, &answer, MSG_PAR_STRING,
                     before.c_str(), MSG_PAR_END);
    if (answer == KV_ANS_CANCEL) return 118;
  } else if (chdir(a->workingDirectory.c_str()) != 0) {
    Error(10101, a->workingDirectory);
    return 79;
  }
  a->setEnvironment();
  const std::string line = a->commandLine();
  KV_SetGUIWaitCursor(1);
  KV_StatuslineModule(kModule, 506, MSG_PAR_STRING, line.c_str(), MSG_PAR_END);
  const int status = SMC_RunProgram(a->argumentVector(), a->protocolFile);
  a->restoreEnvironment();
  KV_SetGUIWaitCursor(0);
  KV_Statusline(1, MSG_PAR_END);
  if (!before.empty() && chdir(before.c_str()) != 0) {
    // The directory the run began in has gone; nothing else to go back to.
  }
  if (status == 127) {
    Error(10102, line, "127");
    return 79;
  }
  if (!a->hasOkReturnCode || status != a->okReturnCode) {
    KV_MessageModule(kWindow, kModule, KV_SEV_INFO, KV_MB_OK, 810, nullptr, MSG_PAR_INT, status,
                     MSG_PAR_END);
  }
  return 0;
}

}  // extern "C"
