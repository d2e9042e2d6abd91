#include "app/shell/kvstartup.h"

#include "app/anthroeditor/kvanthroeditor.h"
#include "app/autonomy/autonomfunc.h"
#include "app/shell/automove.h"

#include <strings.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "app/core/appcntxt.h"
#include "app/core/kvconfig.h"
#include "app/core/kvdisplay.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvgraphadmin.h"
#include "app/core/kvmessage.h"
#include "app/core/kvutil.h"
#include "app/core/kvworkspace.h"
#include "app/core/macroplay.h"
#include "app/core/options.h"
#include "app/core/optsections.h"
#include "app/core/prefman.h"
#include "app/core/undoredo.h"
#include "app/core/zoomlights.h"
#include "app/geometry/deletegeo.h"
#include "app/geometry/layerdlg.h"
#include "app/motion/inbetweenprint.h"
#include "app/motion/traject.h"
#include "app/posture/bodymeas.h"
#include "app/posture/h30model.h"
#include "app/posture/kvdelman.h"
#include "app/posture/motionranges.h"
#include "app/posture/movejointwin.h"
#include "app/posture/optangle.h"
#include "app/posture/restrutil.h"
#include "app/posture/shoes.h"
#include "app/shell/autoanalysis.h"
#include "app/shell/autosave.h"
#include "app/shell/custfunc.h"
#include "app/shell/filemenu.h"
#include "app/shell/kvbinding.h"
#include "app/shell/macrocmd.h"
#include "app/shell/modules.h"
#include "app/shell/prefenv.h"
#include "app/shell/wizard.h"
#include "app/toolkit/globe.h"
#include "app/toolkit/kvcolmat.h"
#include "app/toolkit/kvgrid.h"
#include "app/toolkit/kvmancheck.h"
#include "app/vehicle/hpointset.h"
#include "app/vehicle/korvel_sitzt.h"
#include "base/baseutils.h"
#include "base/dbg.h"
#include "base/file_detail.h"
#include "base/filestat.h"
#include "base/fname.h"
#include "base/memory.h"
#include "base/msgfile.h"
#include "base/process.h"
#include "base/redirect.h"
#include "geom/kgs.h"
#include "graphic/bdm.h"
#include "graphic/kdsinit.h"
#include "misc/cfg_handler.h"
#include "misc/report/report_text.h"
#include "misc/report/restriction_report.h"
#include "misc/tools/enum_texts.h"
#include "ngkernel/flat_interface/kvs_func_manikin.h"

#ifndef KORVEL_BUILD_USER
#define KORVEL_BUILD_USER "unknown"
#endif

namespace {

constexpr long kMajor = 3, kMinor = 9, kPatch = 17;
constexpr int kBuildMonth = 2, kBuildYear = 2013;

int g_batch = 0;
int g_version = 0;
char g_macroPath[256] = "";
DM_ID g_dialog = 0;
char* g_dialogName = nullptr;
char g_programName[256] = "korvelgui";
// Batch mode: the job failed (missing macro, start-up not completed, Tcl
// error); the exit code becomes 1.
int g_batchFailed = 0;
// The full configuration load could not apply every file whole.
int g_configIncomplete = 0;
bool g_entered = false;
// The copy of the argument vector handed to the dialog manager; it lives
// until the process ends.
char** g_argCopy = nullptr;

const tKVInitRow kInitChain[] = {
    {1, "KV_InitWinCfg", KV_InitWinCfg, 1},
    {2, "KV_OptionsInit", KV_OptionsInit, 0},
    {3, "KV_OldColorsInit", KV_OldColorsInit, 0},
    {4, "KV_PrefmanInit", KV_PrefmanInit, 0},
    {5, "KV_PrefenvInit", KV_PrefenvInit, 0},
    {6, "KV_BackgroundColorInit", KV_BackgroundColorInit, 0},
    {7, "KV_HPointInit", KV_HPointInit, 0},
    {8, "KV_MotionRangesSetupInit", KV_MotionRangesSetupInit, 0},
    {9, "KV_OptimalAnglesInit", KV_OptimalAnglesInit, 0},
    {10, "KV_H30PostureModelInit", KV_H30PostureModelInit, 0},
    {11, "KV_GlobeWspViewsInit", KV_GlobeWspViewsInit, 0},
    {13, "KV_MoveJointInit", KV_MoveJointInit, 0},
    {14, "KV_DeleteGeoInit", KV_DeleteGeoInit, 0},
    {15, "KV_DeleteManInit", KV_DeleteManInit, 0},
    {16, "KV_BodyMeasInit", KV_BodyMeasInit, 0},
    {17, "KV_TrajectoriesInit", KV_TrajectoriesInit, 0},
    {18, "KV_CustFuncInit", KV_CustFuncInit, 0},
    {19, "KV_RenameLayerInit", KV_RenameLayerInit, 0},
    {20, "KV_InitShoeModels", KV_InitShoeModels, 0},
    {21, "KV_KorvelSitztManikinChanged", KV_KorvelSitztRegisterManikinChanged, 0},
    {22, "KV_LoadModuleList", [] { return KV_LoadModuleList(g_version); }, 0},
};

const tKVEndRow kEndFunctions[] = {
    {"KV_PrefenvEnd", KV_PrefenvEnd},
    {"KV_PrefmanEnd", KV_PrefmanEnd},
    {"KV_WspBackgndColorEnd", KV_WspBackgndColorEnd},
};
constexpr int kEndFunctionCount = static_cast<int>(sizeof kEndFunctions / sizeof kEndFunctions[0]);

// The defaults the system and site files chose, marked before the user file.
void MarkSystemDefaults() { KV_OptionsSetSysDefaults(); }
// The options applied after the full load.
int ApplyOptions(void*) { return KV_OptionsChanged(0); }

// Milliseconds of the monotonic clock, for the start-up trace lines.
double NowMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Times one start-up step into the trace ("[ST] <step> <ms> ms", level 3).
struct StepTimer {
  const char* step;
  double start = NowMs();
  explicit StepTimer(const char* s) : step(s) {}
  ~StepTimer() { DM_TraceMessage(3, "[ST] %s %.3f ms", step, NowMs() - start); }
};

void Error(long number, int code) {
  KV_Message("W_KV_Main", KV_SEV_ERROR, KV_MB_OK, number, nullptr, MSG_PAR_INT, code, MSG_PAR_END);
}

// The expanded log path in a 256-character buffer.
bool LogPath(const char* pattern, char (&path)[256]) {
  std::snprintf(path, sizeof path, "%s", pattern);
  return FlnEvaluatePath(path, sizeof path) == 0;
}

void RedirectLogs() {
  char path[256];
  if (LogPath("%TEMP%/korvel_fort6_%KORVEL_PID%.log", path)) setenv("FORT6", path, 1);
  if (LogPath("%TEMP%/korvel_forprint_%KORVEL_PID%.log", path)) setenv("FOR_PRINT", path, 1);
  if (LogPath("%TEMP%/korvel_stdout_%KORVEL_PID%.log", path)) OpenRedirectionStdout(path);
  if (LogPath("%TEMP%/korvel_cout_%KORVEL_PID%.log", path)) OpenRedirectionCout(path);
  if (LogPath("%TEMP%/korvel_stderr_%KORVEL_PID%.log", path)) OpenRedirectionStderr(path);
  if (LogPath("%TEMP%/korvel_cerr_%KORVEL_PID%.log", path)) OpenRedirectionCerr(path);
}

void CloseLogs() {
  std::fflush(stdout);
  std::fflush(stderr);
  CloseRedirectionCout();
  CloseRedirectionCerr();
  CloseRedirectionStdout();
  CloseRedirectionStderr();
}

void ChooseEdition() {
  const char* value = std::getenv("KORVEL_BRANCH_SOLUTION");
  if (!value) return;
  static const struct {
    const char* name;
    long edition;
  } kEditions[] = {{"PALOMIR_DEMONSTRATOR", 5},
                   {"TAVRIN_DEMONSTRATOR", 4},
                   {"AUTOMOTIVE", 1},
                   {"AIRCRAFT", 2},
                   {"INDUSTRIAL_VEHICLES", 3}};
  for (const auto& e : kEditions)
    if (std::strncmp(value, e.name, 256) == 0) SetKorvelBranchSolution(e.edition);
}

DM_ID Object(const char* path) { return g_dialog ? DM_DialogPathToID(g_dialog, 0, path) : 0; }

void SetEditionTexts() {
  KV_SetVersionInfo("TX_KV_Version", "W_KV_Info", DMA_title);
  KV_SetVersionInfo("TX_KV_Version", "W_KV_Startup", DMA_title);
  KV_SetVersionInfo("TX_KV_Version", "W_KV_PrintHeader.GB_HeaderInfo.ET_HeaderInfoVersion",
                    DMA_content);
  const char* title = "TX_KV_MainAutomotive";
  const char* picture = "TI_KV_StartupAutomotive";
  switch (GetKorvelBranchSolution()) {
    case 2:
      title = "TX_KV_MainAircraft";
      picture = "TI_KV_StartupAircraft";
      break;
    case 3:
      title = "TX_KV_MainIndustrialVehicles";
      picture = "TI_KV_StartupIndustrialVehicles";
      break;
    case 4:
      title = "TX_KV_MainTavrinDemonstrator";
      picture = "TI_KV_StartupTavrinDemonstrator";
      KV_SetVersionInfo("TX_KV_TavrinDemonstratorVersion", "W_KV_Info", DMA_title);
      KV_SetVersionInfo("TX_KV_TavrinDemonstratorVersion", "W_KV_Startup", DMA_title);
      break;
    case 5:
      title = "TX_KV_MainPALOMIRDemonstr";
      picture = "TI_KV_StartupPalomirDemonstr";
      KV_SetVersionInfo("TX_KV_PALOMIRDemonstrVersion", "W_KV_Info", DMA_title);
      KV_SetVersionInfo("TX_KV_PALOMIRDemonstrVersion", "W_KV_Startup", DMA_title);
      break;
    default:
      break;
  }
  KV_SetVersionInfo(title, "W_KV_Main", DMA_title);
  if (DM_ID background = Object("W_KV_Startup.I_Background"))
    if (DM_ID image = Object(picture)) BdmSetObject(background, DMA_picture, 0, image);
}

int UpdateWindowList(tWspContext* w, void*) {
  DM_Value arg{};
  arg.type = DT_object;
  arg.value.object = w->window;
  DM_CallRule(g_dialog, "Update_OpenWindowList", 1, &arg, nullptr);
  return 0;
}

// The dialog file: LOCAL_DIR/korvel.dlg when it exists, else
// KORVEL_DIALOG/korvel.dlg; null (after the message) when neither is set.
char* DialogFileName() {
  if (const char* local = std::getenv("LOCAL_DIR")) {
    std::string name = std::string(local) + "/korvel.dlg";
    auto* copy = static_cast<char*>(MemAllocF2(name.size() + 1, __FILE__, __LINE__));
    if (!copy) {
      std::fprintf(stderr, "%s: Out of Memory - Creating local dialog filename.\n", name.c_str());
    } else {
      std::memcpy(copy, name.c_str(), name.size() + 1);
      if (FileExists(copy) == 1) {
        std::fprintf(stderr, "Using local dialog file\n\n%s\n\n", copy);
        return copy;
      }
      MemFreeF2(&copy, __FILE__, __LINE__);
    }
  }
  const char* dir = std::getenv("KORVEL_DIALOG");
  if (!dir) {
    std::fprintf(stderr,
                 "%s: Could not get environment !\nLooking for environment variable \"%s\".\n",
                 g_programName, "KORVEL_DIALOG");
    return nullptr;
  }
  std::string name = std::string(dir) + "/korvel.dlg";
  auto* copy = static_cast<char*>(MemAllocF2(name.size() + 1, __FILE__, __LINE__));
  if (!copy) {
    std::fprintf(stderr, "%s: Out of Memory - Creating dialog filename.\n", name.c_str());
    return nullptr;
  }
  std::memcpy(copy, name.c_str(), name.size() + 1);
  return copy;
}

void RunStartupMacro() {
  char path[256];
  std::snprintf(path, sizeof path, "%s", g_macroPath);
  const bool expanded = FlnEvaluatePath(path, sizeof path) == 0;
  if (expanded && FileAccess(path, FILE_ACC_READ) == 1 && FileIsDirectory(path) != 1) {
    for (int k = 0; k < 10; ++k) DM_EventLoop(1);
    if (!g_batch) KV_SetGUIWaitCursor(1);
    const int rc = KV_MacroEvalFile(path);
    if (!g_batch) KV_SetGUIWaitCursor(0);
    if (rc != 0 && g_batch) {
      // Also when the log cannot take it (a full disk): the job's caller
      // learns why it failed.
      const char* info = KV_MacroGetErrorInfo();
      WriteStderrLine(info && *info ? info : "The macro file could not be run.");
      g_batchFailed = 1;
    } else if (g_batch && g_configIncomplete) {
      WriteStderrLine(
          "The job ran with settings the configuration files did not give it (their problems "
          "are above), so it ends with exit code 1.");
      g_batchFailed = 1;
    }
  } else if (g_batch) {
    std::fprintf(stderr, "FATAL ERROR: Macro file %s does not exist. Exiting...\n", g_macroPath);
    g_batchFailed = 1;
  }
}

// The custom colours of the colour dialog as the configuration's colour
// slots (slots 0 to 19; the others have none).
const ColorMaterial* CustomColorOfSlot(int slot) { return KV_ColMat_GetCustomColorMaterial(slot); }
// The dialog's open windows closed and the view told at once: the shutdown
// after the user's quit takes a while and should not do so on screen.
void CloseWindows() {
  if (!g_dialog) return;
  const int count = BdmGetInteger(g_dialog, DMA_childcount, 0);
  for (int k = 1; k <= count; ++k) {
    const DM_ID child = BdmGetObject(g_dialog, DMA_child, static_cast<DM_UInt>(k));
    if (child && BdmGetClass(child) == DMC_window && BdmGetBoolean(child, DMA_visible, 0))
      DM_CloseWindow(child);
  }
  DM_FlushView();
}

void SetCustomColorOfSlot(int slot, const ColorMaterial* colour) {
  KV_ColMat_SetCustomColorMaterial(slot, colour);
}

// The program's end, after its event loop or a script's `exit`: the windows
// closed, the autosave folder and its lock removed, the end functions and the
// interfaces ended, the logs closed.  `result`, or 1 when the interfaces
// cannot be closed.
int EndProgram(int result) {
  // A script run by the end functions ends the process at once.
  KV_MacroSetExitHandler(nullptr);
  if (!g_batch) CloseWindows();

  // Shutdown: the autosave files go first.  The steps' times go to the
  // start-up trace.
  {
    StepTimer timer("shutdown: end functions");
    KV_AutosaveCleanup();
    tAppCntxt* context = nullptr;
    if (KV_AppCntxtGet(&context) == 0 && context->exitMode) context->exitMode(context);
    for (int k = 0; k < kEndFunctionCount; ++k)
      if (int rc = kEndFunctions[k].end()) {
        std::fprintf(stderr, "End functions : Error <%d>!\n", rc);
        break;
      }
    // The automatic analysis keeps its reports and results until it is
    // cleared; a job that did not clear it leaves them to the shutdown.
    KV_AutoAnalysisClear();
  }
  int ended = 0;
  {
    StepTimer timer("shutdown: interfaces");
    ended = KV_EndKorvel();
  }
  if (ended) {
    std::fprintf(stderr, "Could not close KORVEL interfaces : Error <%d>!\n", ended);
    CloseLogs();
    return 1;
  }
  KV_GraphAdminFree();
  MemFreeF2(&g_dialogName, __FILE__, __LINE__);
  CloseLogs();
  return result;
}

// Tcl's `exit` (a job's last word, a macro's, a dialog rule's): the program
// ends as after its event loop, with the script's exit code, so that the next
// start finds no autosave folder of a session that crashed.  A job whose
// configuration was not applied whole does not end with 0.
[[noreturn]] void ExitFromScript(int code) {
  if (g_batch && g_configIncomplete && code == 0) {
    std::fprintf(stderr,
                 "The job ran with settings the configuration files did not give it (their "
                 "problems are above), so it ends with exit code 1.\n");
    code = 1;
  }
  if (EndProgram(code) != code && code == 0) code = 1;
  std::exit(code);
}

}  // namespace

void KV_UndoSensitive(int flag) {
  if (DM_ID a = KV_FindObject("W_KV_Main.M_Edit.MI_Undo")) {
    BdmSetBoolean(a, DMA_sensitive, 0, flag);
    // Greyed by a step that cannot be undone, the item says which.
    const char* reason = flag ? nullptr : KV_NoUndoReason();
    const char* step = reason ? KV_GetStringFromISA(reason) : nullptr;
    const std::string label = step && *step ? std::string("Undo (") + step + ")" : "Undo";
    BdmSetString(a, DMA_text, 0, label.c_str());
  }
  if (DM_ID b = KV_FindObject("W_KV_Main.GB_Tools.I_Undo"))
    BdmSetBoolean(b, DMA_sensitive, 0, flag);
}
void KV_RedoSensitive(int flag) {
  if (DM_ID a = KV_FindObject("W_KV_Main.M_Edit.MI_Redo")) BdmSetBoolean(a, DMA_sensitive, 0, flag);
  if (DM_ID b = KV_FindObject("W_KV_Main.GB_Tools.I_Redo"))
    BdmSetBoolean(b, DMA_sensitive, 0, flag);
}

extern "C" {

int KV_GetVersionInfo(long* major, long* minor, long* patch) {
  if (major) *major = kMajor;
  if (minor) *minor = kMinor;
  if (patch) *patch = kPatch;
  return 0;
}

void AddVisualIdToArgs(int argc, char** argv, int* newArgc, char*** newArgv, int* allocated) {
  auto** copy = static_cast<char**>(MemAlloc0F2(
      sizeof(char*) * (static_cast<std::size_t>(argc > 0 ? argc : 0) + 1), __FILE__, __LINE__));
  for (int k = 0; copy && k < argc; ++k) copy[k] = argv[k];
  if (newArgc) *newArgc = copy ? argc : 0;
  if (newArgv) *newArgv = copy;
  if (allocated) *allocated = copy ? 1 : 0;
}

void FreeNewArgList(char**) {}

void KV_SetVersionInfo(const char* textName, const char* target, DM_Attribute attr) {
  const char* text = KV_GetStringFromISA(textName);
  DM_ID object = Object(target);
  if (!text || !object) return;
  char buffer[300];
  std::snprintf(buffer, sizeof buffer, "%s", text);
  char month[64];
  std::snprintf(month, sizeof month, "TX_KV_Month%d", kBuildMonth);
  const char* monthName = KV_GetStringFromISA(month);
  if (!monthName) monthName = "";
  int size = sizeof buffer;
  switch (GetKorvelBranchSolution()) {
    case 4:
      MsgReplaceParameter(buffer, &size, MSG_PAR_INT, 3, MSG_PAR_INT, 0, MSG_PAR_STRING, monthName,
                          MSG_PAR_INT, kBuildYear, MSG_PAR_END);
      break;
    case 5:
      MsgReplaceParameter(buffer, &size, MSG_PAR_INT, 3, MSG_PAR_INT, 1, MSG_PAR_STRING, monthName,
                          MSG_PAR_INT, kBuildYear, MSG_PAR_END);
      break;
    default:
      MsgReplaceParameter(buffer, &size, MSG_PAR_INT, static_cast<int>(kMajor), MSG_PAR_INT,
                          static_cast<int>(kMinor), MSG_PAR_INT, static_cast<int>(kPatch),
                          MSG_PAR_STRING, monthName, MSG_PAR_INT, kBuildYear, MSG_PAR_END);
      break;
  }
  BdmSetString(object, attr, 0, buffer);
}

int KV_StartupIsBatch() { return g_batch; }
int KV_StartupVersionFlag() { return g_version; }
DM_ID KV_StartupDialog() { return g_dialog; }

const tKVInitRow* KV_InitChainRows(int* count) {
  if (count) *count = static_cast<int>(sizeof kInitChain / sizeof kInitChain[0]);
  return kInitChain;
}

int KV_RunInitChain(int gui, int* failedRow) {
  for (const tKVInitRow& row : kInitChain) {
    if (row.guiOnly && !gui) continue;
    if (int rc = row.init()) {
      if (failedRow) *failedRow = row.position;
      return rc;
    }
  }
  return 0;
}

const tKVEndRow* KV_EndFunctionRows(int* count) {
  if (count) *count = kEndFunctionCount;
  return kEndFunctions;
}

int KV_InitKorvel() {
  if (KV_InitEventHandling() != 0) {
    Error(4, 4);
    return 4;
  }
  {
    StepTimer timer("kernel");
    if (long rc = KVS_Init()) {
      Error(12, static_cast<int>(rc));
      return 12;
    }
  }
  {
    StepTimer timer("display");
    if (int rc = KDS_Init(0)) {
      Error(18, rc);
      return 18;
    }
    // The environment preferences keep their iso-line defaults in the display.
    KV_PrefenvUseDisplayIsoLines();
  }
  if (int rc = KV_GraphAdminInit()) {
    Error(27, rc);
    return 27;
  }
  // The workspaces draw, and the manikin preferences reach their records,
  // through the display's records (both modes); environment 1 is made.
  KV_DisplayInstall();
  // The in-between animation prints its reports and movie frames through
  // the print module.
  KV_InBetweenUsePrintModule();
  {
    StepTimer timer("geometry store");
    if (long rc = KGS_Init()) {
      Error(42, static_cast<int>(rc));
      return 42;
    }
  }
  if (!g_batch) {
    const int width = BdmGetInteger(Object("W_KV_Main"), DMA_width, 0);
    if (int rc = KV_WorkspaceCreate(g_dialog, 22, width, nullptr)) {
      Error(11, rc);
      return 11;
    }
  }
  int env1 = 0;
  if (KV_GraphAdminGetEnvironmentGraphID(1, &env1) != 0) {
    const tWspDisplayHooks* hooks = KV_WspGetDisplayHooks();
    int graph = 0;
    if (hooks->createEnvironment && hooks->createEnvironment(1, &graph) == 0) {
      tGAEnvElement e;
      KV_GraphAdminInitEnvElement(&e);
      e.envID = 1;
      e.graphID = graph;
      KV_GraphAdminInsertEnvironment(&e);
    }
  }
  if (int rc = KV_InitUndoRedo(20, KV_UndoSensitive, KV_RedoSensitive)) {
    Error(74, rc);
    return 74;
  }
  if (KV_ConfigSystemFileMissing()) {
    KV_Message("W_KV_Main", KV_SEV_ERROR, KV_MB_OK, 1104, nullptr, MSG_PAR_END);
    return 1;
  }
  if (KV_ConfigSiteFileMissing() && CFG_GetUserType() == 1)
    KV_Message("W_KV_Main", KV_SEV_INFO, KV_MB_OK, 750, nullptr, MSG_PAR_END);
  if (KV_RunInitChain(!g_batch, nullptr) != 0) {
    KV_Message("W_KV_Main", KV_SEV_ERROR, KV_MB_OK, 245, nullptr, MSG_PAR_END);
    return 245;
  }
  KV_EnableForceBasedPostureModelInGUI();
  BdmUpdateScreen(g_dialog);
  {
    StepTimer timer("configuration (full)");
    if (int rc = KV_LoadConfiguration(0)) {
      KV_Message("W_KV_Main", KV_SEV_ERROR, KV_MB_OK, rc, nullptr, MSG_PAR_STRING,
                 KV_ConfigLoadProblems(), MSG_PAR_END);
      // A job runs on, but it did not run as its configuration says.
      g_configIncomplete = 1;
    }
  }
  if (!g_batch) KV_CallFuncForAllWorkspaces(UpdateWindowList, nullptr);
  // The wizard menu, then autosave, which starts in both modes (a batch run passes the event loop
  // before every command, so its timer saves there too).
  KV_WizardSetupMenu();
  KV_AutosaveInit();
  {
    StepTimer timer("start-up macro");
    RunStartupMacro();
  }
  if (!std::getenv("KORVEL_DEVEL"))
    if (DM_ID timer = Object("T_CloseStartup")) BdmSetBoolean(timer, DMA_active, 0, 1);
  return 0;
}

int KV_EndKorvel() {
  // The autonomous manikin first, while its windows and the kernel exist.
  KV_AutonomDeInit();
  // The grids' display objects go while the display still runs.
  KV_GridEnd();
  KV_DisplayEnd();
  KV_DeInitUndoRedo();
  if (long rc = KVS_End()) {
    Error(17, static_cast<int>(rc));
    return 17;
  }
  KGS_End();
  KV_EndStartScene();
  KV_PrefenvSetIsoLineAccess(nullptr);
  if (int rc = KDS_End()) {
    Error(19, rc);
    return 19;
  }
  return 0;
}

// Quit answered No (shell.dlg).
constexpr long kQuitCancelledStatus = 4155;

int KV_SayWindowOpened(const char* window) {
  // What each window is for, for the status line once it is open
  // (shell.dlg).
  static const struct {
    const char* window;
    long status;
  } kSaid[] = {
      {"W_KV_AutomaticMovement", 4152},
      {"W_KV_Comfort", 4153},
      {"W_KV_Distance", 4154},
  };
  if (!window) return 1;
  for (const auto& row : kSaid) {
    if (std::strcmp(row.window, window) != 0) continue;
    // A window that did not open (no active manikin, ...) has said why.
    const DM_ID object = KV_FindObject(window);
    if (!object || !BdmGetBoolean(object, DMA_visible, 0)) return 0;
    return KV_Statusline(row.status, MSG_PAR_END);
  }
  return 1;
}

int KV_QuitKorvel() {
  // Unsaved data first: the environment and the trajectories, and the
  // active manikin's data sets unless his manikin file holds him as he is.  Yes saves them (asking
  // where) and quits; a cancelled or failed save keeps the program open, and
  // so does Cancel (Escape, the question's close box).  No gives them up and
  // asks whether to quit.
  // The study's trajectories count as the environment does, and so does
  // the in-between animation, which no manikin file holds.
  static const long kKinds[] = {DST_BODYMEAS, DST_POSTURE,   DST_TASK,           DST_SKINPOINTS,
                                DST_GEOMETRY, DST_REFPOINTS, KV_DS_TRAJECTORIES, KV_DS_KEYFRAMES};
  static const long kEnvironment[] = {DST_GEOMETRY, KV_DS_TRAJECTORIES, KV_DS_KEYFRAMES};
  const bool filed = KV_ActiveManikinMatchesItsFile() != 0;
  const long* kinds = filed ? kEnvironment : kKinds;
  const int count = filed ? 3 : 8;
  int save = 0;
  if (KV_CheckForUnsavedDatasets(4, count, kinds, &save) != 0) return 1;
  if (save < 0) {
    KV_Statusline(kQuitCancelledStatus, MSG_PAR_END);
    return 1;
  }
  if (save) {
    if (KV_FileMenuSaveStudy(count, kinds) != 0) return 1;
  } else {
    int answer = 0;
    KV_Message("W_KV_Main", KV_SEV_QUERY, KV_MB_YESNO, 5, &answer, MSG_PAR_STRING, "KORVEL",
               MSG_PAR_END);
    if (answer == KV_ANS_NO) {
      // The program goes on: the status line says so rather than keeping
      // a message that may read as if something had happened.
      KV_Statusline(kQuitCancelledStatus, MSG_PAR_END);
      return 1;
    }
  }
  KV_DelAllTfSaveConts();
  KV_DeleteAllAnthroTmpFiles();
  if (KV_WizardIsRunning()) KV_WizardCancel();
  return 0;
}

int AppMain(int argc, char** argv) {
  SyncWithStdio(1);
  // The temporary directory of the CAD import and the movie output: TEMP
  // unless the caller set one.
  if (std::getenv("TMP_DIR") == nullptr) {
    char path[256];
    if (LogPath("%TEMP%", path)) setenv("TMP_DIR", path, 1);
  }
  RedirectLogs();
  // What runs that were killed left half-written: their temporary files
  // beside the files they saved and their export folders (only those of
  // processes that no longer run).
  file_detail::ClearLeftovers(file_detail::TemporaryDirectory());
  // The trace levels of a diagnostic run (a level list, "3" for the
  // start-up trace); the trace goes to the stderr log.
  if (const char* levels = std::getenv("KORVEL_TRACE_LEVELS")) DbgSetDebugLevel(levels);
  ChooseEdition();
  BaseGetMyName(argc > 0 ? argv[0] : nullptr, g_programName, sizeof g_programName, nullptr, 0);
  SetApplicationName(1);
  KV_SetGetStringFunc(KV_GetStringFromISA);
  // The restriction report names the points as the task editor does.
  KV_SetRestrictionWordsFunc(KV_RestrEditorWords);

  int count = 0, allocated = 0;
  char** args = nullptr;
  AddVisualIdToArgs(argc, argv, &count, &args, &allocated);
  if (g_argCopy) MemFreeF2(&g_argCopy, __FILE__, __LINE__);
  g_argCopy = args;
  DM_Initialize(&count, args, 0);

  std::snprintf(g_macroPath, sizeof g_macroPath, "%%USERPROFILE%%/.korvel.tcl");
  g_batch = 0;
  g_batchFailed = 0;
  g_configIncomplete = 0;
  if (argc >= 2 && argv[1] && argv[1][0] != '-') {
    std::snprintf(g_macroPath, sizeof g_macroPath, "%s", argv[1]);
    g_batch = 1;
    // A job's command given the wrong number of arguments ends the job.
    KV_MacroCmdCountErrorEndsScript(1);
  }
  if (argc > 1 && argv[1]) {
    if (strcasecmp(argv[1], "-V") == 0) {
      std::printf("KORVEL %d.%d.%d (%s)\n", static_cast<int>(kMajor), static_cast<int>(kMinor),
                  static_cast<int>(kPatch), "Release Version");
      std::printf("built %s %s by %s\n", __DATE__, __TIME__, KORVEL_BUILD_USER);
      std::fflush(stdout);
      g_version = 1;
    } else if (strcasecmp(argv[1], "-C") == 0) {
      KV_ConfigSetSkipUserFile(1);
    }
  }
  {
    StepTimer timer("configuration (early)");
    // The start-up sections (log path, language) are read before the dialog exists.
    KV_OptionsEarlyInit();
    KV_ConfigSetOptionHooks(MarkSystemDefaults, ApplyOptions);
    KV_ConfigSetCustomColorHooks(CustomColorOfSlot, SetCustomColorOfSlot);
    KV_LoadConfiguration(1);
  }

  g_dialogName = DialogFileName();
  if (!g_dialogName) {
    CloseLogs();
    return 1;
  }
  {
    StepTimer timer("dialog load");
    g_dialog = DM_LoadDialog(g_dialogName, 0);
  }
  if (g_dialog) {
    if (DM_ID setup = Object("setup"))
      BdmSetInteger(setup, DMA_language, 0, KV_IsLanguageGerman() ? 0 : 1);
    SetEditionTexts();
    if (!g_batch) DM_OpenWindow(Object("W_KV_Main"));
  } else {
    std::fprintf(stderr, "%s: Could not load dialog !\nLooking for file \"%s\".\n", g_programName,
                 g_dialogName);
    const char* detail = DM_ErrMsgText(DM_E_LOAD, 0);
    if (detail && *detail) std::fprintf(stderr, "%s\n", detail);
    MemFreeF2(&g_dialogName, __FILE__, __LINE__);
    CloseLogs();
    return 1;
  }
  BindFunctions_KORVEL(g_dialog, nullptr, 0);
  KV_BindModuleCallbacks(g_dialog, 0);

  // From here on a script's `exit` ends the program through its normal end.
  KV_MacroSetExitHandler(ExitFromScript);
  if (!g_batch) {
    DM_StartDialog(g_dialog, 0);
  } else if (KV_InitKorvel() != 0) {
    g_batchFailed = 1;  // the job cannot have run as it should
  }
  DM_EventLoop(0);
  return EndProgram(g_batch && g_batchFailed ? 1 : 0);
}

int KV_StartupWrapper(int argc, char** argv) {
  if (g_entered) DM_FatalAppError("Unexpected restart", -1);
  g_entered = true;
  // Booting the dialog manager: on this system it only has to be
  // initialised, and its dynamic libraries need no enabling.
  if (!DM_Initialize(nullptr, nullptr, 0)) {
    DM_TraceMessage(4, "Bootstrap failed");
    DM_ErrorCode code = 0;
    DM_QueryError(&code, 1, 0);
    return static_cast<int>(code);
  }
  DM_TraceMessage(3, "[AC] Transfer control to AppMain(...)$5>");
  const int result = AppMain(argc, argv);
  DM_TraceMessage(3, "$5<[AR] AppMain() = %d", result);
  DM_ShutDown();
  return result;
}

}  // extern "C"
