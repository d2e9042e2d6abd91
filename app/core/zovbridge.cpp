// The companion-module menu bridge: one-line forwarders to the module's
// dialog rules.
#include "app/core/zovbridge.h"

#include <cstring>
#include <string>

#include "app/core/appcntxt.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvmessage.h"
#include "base/msgfile.h"
#include "graphic/bdm.h"

namespace {

// The rule's integer result; 0 when the dialog has no such rule.
int Rule(const char* name, DM_ID argument = 0) {
  DM_Value arg{};
  arg.type = DT_object;
  arg.value.object = argument;
  DM_Value result{};
  result.type = DT_integer;
  // The argument count and the argument pointer follow the same test, so a rule gets either one
  // object or no arguments at all. KV_ZovOpenCreateHMDialog therefore calls its rule without an
  // argument when the main window is not found. A failed call gives 0, which a caller cannot tell
  // from a rule that itself returned 0.
  if (!DM_CallRule(KV_GetDialogID(), name, argument ? 1 : 0, argument ? &arg : nullptr, &result))
    return 0;
  // The type is tested again after the call, because the value is a union-like field that may be
  // read as an integer only while the type says so.
  return result.type == DT_integer ? static_cast<int>(result.value.integer) : 0;
}

}  // namespace

extern "C" {

int KV_ZovExitVestraMenu(void) { return Rule("QuitVestraModule"); }
int KV_ZovOpenCreateHMDialog(void) {
  return Rule("OpenCreateHMDialog", KV_FindObject("W_KV_Main"));
}
int KV_ZovDeleteActiveHM(void) {
  // Preset to No, so a message that leaves the answer untouched deletes nothing.
  int answer = KV_ANS_NO;
  KV_Message("W_KV_Main", KV_SEV_QUERY, KV_MB_YESNO, 11, &answer, MSG_PAR_END);
  if (answer != KV_ANS_YES) return 0;
  return Rule("VestraDeleteActiveHM");
}
int KV_ZovOpenAnthropometryDialog(void) { return Rule("OpenAnthropometryDialog"); }
int KV_ZovTranslateInit(void) { return Rule("ZovTranslateInit"); }
int KV_ZovOpenPostureSimDialog(void) { return Rule("OpenPosturePredictionDialog"); }
int KV_ZovInitHandPosture(void) { return Rule("VestraInitHandPosture"); }
int KV_ZovCreatePM(void) { return Rule("VestraCreatePM"); }
int KV_ZovDeletePM(void) { return Rule("VestraDeletePM"); }
int KV_ZovAdjustPM(void) { return Rule("VestraAdjustPM"); }
int KV_ZovPreferencesPM(void) { return Rule("VestraPreferencesPM"); }
int KV_ZovOpenPackageDefineDialog(void) { return Rule("OpenPackageDefineDialog"); }
int KV_ZovAnalysisBodyDim(void) { return Rule("VestraAnalBodyDim"); }
int KV_ZovAnalysisUpdateManInfo(void) { return Rule("VestraAnalManInfo"); }
int KV_ZovAnalysisMeasurement(void) { return Rule("VestraAnalMeasurements"); }
int KV_ZovAnalysisPhysicalModel(void) {
  const int rc = Rule("VestraAnalPhysicalModel");
  // The rule's result doubles as the message number: 0 shows nothing, and a result of 25 would
  // show message 25 and return 25.
  if (rc) KV_Message("W_KV_Main", KV_SEV_ERROR, KV_MB_OK, rc, nullptr, MSG_PAR_END);
  return rc;
}

int KV_ZovIsVestraModuleRunning(void) {
  DM_ID menu = KV_FindObject("W_KV_Main.M_Vestra");
  return menu && BdmGetBoolean(menu, DMA_visible, 0) ? 1 : 0;
}

int KV_ZovWindowNotWorkspace(const char* title) {
  if (!title || !*title) return 1;
  DM_ID t = KV_FindObject("TX_KV_Workspace");
  std::string prefix = t ? BdmGetStringEx(t, DMA_text, 0, 0) : "";
  // A text of 14 characters leaves a prefix of 10; one of four characters or fewer leaves an empty
  // prefix.
  prefix = prefix.size() > 4 ? prefix.substr(0, prefix.size() - 4) : std::string();
  // An empty prefix has to leave here, since strncmp over zero characters reports equality and
  // would make every title a workspace.
  if (prefix.empty()) return 1;
  return std::strncmp(title, prefix.c_str(), prefix.size()) == 0 ? 0 : 1;
}

}  // extern "C"
