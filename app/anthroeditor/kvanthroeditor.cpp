/*
 * Sends the active manikin through the anthropometry editor and takes the result back. The launch
 * function names an exchange file, writes the manikin to it, blocks the main window while the
 * editor runs, reads the log and, if that gives 0, has the returned manikin interpreted and
 * redrawn. Those steps share the path in g_exchange and must keep this order. A failing step after
 * the opening checks ends in Fail, which frees the window, reports the code and deletes the
 * temporary files.
 */
#include "app/anthroeditor/kvanthroeditor.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "app/core/kvdisplay.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvgraphadmin.h"
#include "app/core/kvhooks.h"
#include "app/core/kvmessage.h"
#include "app/core/kvupdate.h"
#include "app/core/kvworkspace.h"
#include "app/geometry/skintrilist.h"
#include "app/posture/kvdelman.h"
#include "base/msgfile.h"
#include "base/str.h"
#include "graphic/bdm.h"
#include "graphic/kdsmanikin.h"
#include "misc/anthro/adf_file.h"
#include "misc/anthro/start_bb.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

constexpr const char* kMain = "W_KV_Main";
constexpr const char* kModule = "AE";

// The exchange file of the current launch and the copy the clean-up uses.
char g_exchange[256] = "";
// Empty until the first launch, so the exported clean-up does nothing before then.
char g_lastExchange[256] = "";
void (*g_pollHook)() = nullptr;

// 0 stands for no manikin, whether the kernel call failed or gave no positive id.
long ActiveManikin() {
  long id = 0;
  return KVS_GetActiveManikin(&id) == KVSERR_OK && id > 0 ? id : 0;
}

void Error(long number, const char* textName = nullptr) {
  if (textName) {
    // The text lookup's buffer is used again by the message itself.
    const char* text = KV_GetStringFromISA(textName);
    const std::string parameter = text ? text : "";
    KV_MessageModule(kMain, kModule, KV_SEV_ERROR, KV_MB_OK, number, nullptr, MSG_PAR_STRING,
                     parameter.c_str(), MSG_PAR_END);
  } else {
    KV_MessageModule(kMain, kModule, KV_SEV_ERROR, KV_MB_OK, number, nullptr, MSG_PAR_END);
  }
}

// Sets both copies together. The launch's name buffer has the same 256 bytes, so its paths fit
// uncut.
void Remember(const char* path) {
  std::snprintf(g_exchange, sizeof g_exchange, "%s", path);
  std::snprintf(g_lastExchange, sizeof g_lastExchange, "%s", path);
}

// Handed to KV_StartBB as its callback; the poll hook is optional.
void ScreenUpdate() {
  BdmUpdateScreen(KV_GetDialogID());
  if (g_pollHook) g_pollHook();
}

// The main window blocked (the other windows closed) or free again.
void Block(bool blocked) {
  DM_Value arg{};
  arg.type = DT_boolean;
  // The rule's argument is the reverse of `blocked`: false when blocking, true when freeing.
  arg.value.boolean = blocked ? DM_FALSE : DM_TRUE;
  DM_Value result{};
  DM_CallRule(KV_GetDialogID(), "Close_OpenWindows", 1, &arg, &result);
  if (const DM_ID main = KV_FindObject(kMain))
    BdmSetBoolean(main, DMA_sensitive, 0, blocked ? 0 : 1);
  BdmUpdateScreen(KV_GetDialogID());
}

// This and CreateManikin have the form of the callbacks the result interpretation takes; creation
// goes on through the manikin data hook.
long DeleteManikin(long id) { return KV_DeleteManikin(id); }

long CreateManikin(const char* name, const tManDefinition* definition,
                   const tManCreationParams* params, const char* text, long* id) {
  return KV_CallHook(KV_GetManikinDataOps()->createManikin, name, definition, params, text, id);
}

// The returned manikin in place: 0, 10 or 23.
int Interpret() {
  int created = 0;
  const int code =
      KV_StartBBResultInterpretation(g_exchange, &created, DeleteManikin, CreateManikin);
  if (code != 0) return code;
  // The call takes the address of a char pointer, which the array can't supply, hence a heap copy
  // freed afterwards through the same pointer.
  char* name = StrNewF2(g_exchange, __FILE__, __LINE__);
  int state = DSS_UNSAVED;
  KV_AnthroFileInfo(0, &state, &name);
  StrFreeF2(&name, __FILE__, __LINE__);
  KV_UpdateFileInfo();
  // Asked again here because the interpretation can delete and create manikins, so the id from
  // before the launch may no longer hold.
  const long active = ActiveManikin();
  if (!active) return 10;
  int graph = 0;
  if (KV_GraphAdminGetManikinGraphID(static_cast<int>(active), &graph) != 0) return 23;
  // The display record is updated before the workspaces are, so that they draw the new body.
  KDS_Manikin record = KV_DisplayManikinRecord(graph);
  if (!record || KDS_Manikin_Update(record) != 0) return 23;
  int context = 2;
  KV_AnthroFileContext(0, &context);
  UpdateExistingWorkspaces(442);
  KV_UpdateAnalysis(32);
  return 0;
}

// Returns the code it was given, so callers can end with it. Freeing the window again after the
// launch has already done so is harmless, as its sensitivity is set, not counted.
int Fail(int code) {
  Block(false);
  if (code == 1 || code == 23 || code == 24)
    Error(code, "TX_KV_BBCommunication");
  else if (code == 13)
    Error(code, "TX_KV_fromMorphack");
  else
    Error(code);
  KV_DeleteAllAnthroTmpFiles();
  return code;
}

}  // namespace

void KV_AnthroEditorSetPollHook(void (*hook)()) { g_pollHook = hook; }

extern "C" int KV_UpdateFileInfo() { return 0; }

extern "C" int KV_DeleteAllAnthroTmpFiles() {
  if (g_lastExchange[0]) KV_StartBBDeleteTmpFiles(0, g_lastExchange);
  return 0;
}

extern "C" int KV_LaunchAnthroEditor() {
  int context = 0;
  KV_AnthroFileContext(1, &context);
  // Removes what an earlier launch left behind; this must precede Remember, which overwrites the
  // old path.
  if (g_exchange[0]) KV_StartBBDeleteTmpFiles(0, g_exchange);
  char name[256] = "";
  KV_StartBBBuildExchangeFilename(0, name, sizeof name);
  Remember(name);

  int code = 0;
  // Tells the 5000 case below whether a manikin was sent; without one that case ends silently.
  bool handedOver = false;
  if (const long active = ActiveManikin()) {
    tManState state{};
    state.model = MODEL_UNKNOWN;
    state.gender = GENDER_UNKNOWN;
    state.typologyHeight = TH_UNKNOWN_BODY_HEIGHT;
    state.typologyCorpulence = TC_UNKNOWN_WAIST;
    state.typologyProportion = TP_UNKNOWN_TORSO;
    state.ageGroup = AGE_UNKNOWN;
    state.nation = NATION_UNKNOWN;
    state.childAgeMonths = -1;
    const long got = KVS_GetManState(active, &state);
    // Freed before the result is tested, so the failure path releases the string too.
    kvsFreeString(&state.shoeModel);
    if (got != KVSERR_OK) {
      Error(20);
      return 20;
    }
    // The refusals from here on return without Fail: the window isn't blocked yet and no exchange
    // file has been created in this launch.
    if (state.gender == GENDER_CHILD) {
      Error(171);
      return 171;
    }
    long kdf = 0;
    KV_GetKDFManikinCurrentlyLoaded(&kdf);
    if (kdf) {
      Error(286);
      return 286;
    }
    int answer = 0;
    KV_MessageModule(kMain, kModule, KV_SEV_QUERY, KV_MB_YESNO, 46, &answer, MSG_PAR_END);
    if (answer == KV_ANS_NO) return 0;
    KV_StartBBBuildExchangeFilename(1, name, sizeof name);
    Remember(name);
    code = KV_StartBBCreateExchangeFile(active, g_exchange);
    handedOver = true;
  }
  if (code != 0) return Fail(code);

  Block(true);
  code = KV_StartBB(1, g_exchange, ScreenUpdate);
  // Comes before the code is tested, so the window is freed however the editor ended.
  Block(false);
  if (code != 0) return Fail(code);

  code = KV_StartBBLogFileRead(g_exchange);
  if (code == 0) {
    code = Interpret();
    if (code != 0) return Fail(code);
  } else if (code == 5000) {
    if (handedOver)
      KV_MessageModule(kMain, kModule, KV_SEV_INFO, KV_MB_OK, 5000, nullptr, MSG_PAR_END);
    KV_StartBBDeleteTmpFiles(1, g_exchange);
    return 0;
  } else if (code != 10) {
    return Fail(code);
  }
  // Log code 10 also arrives here, skipping Interpret and returning 0, whereas a 10 from Interpret
  // itself is reported by Fail.
  KV_StartBBDeleteTmpFiles(1, g_exchange);
  return 0;
}
