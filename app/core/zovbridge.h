// The companion-module menu bridge: the main window's entries for the
// companion module call these functions, which forward each request to the
// rule of that name that the module's dialog defines.  Without the module
// its rules do not exist and nothing happens (the result is 0).
//
// The companion module's menu requests forwarded to its dialog rules.
#ifndef KORVEL_APP_CORE_ZOVBRIDGE_H
#define KORVEL_APP_CORE_ZOVBRIDGE_H

extern "C" {

int KV_ZovExitVestraMenu(void);
int KV_ZovOpenCreateHMDialog(void);
// Asks query 11 first; No returns 0.
int KV_ZovDeleteActiveHM(void);
int KV_ZovOpenAnthropometryDialog(void);
int KV_ZovTranslateInit(void);
int KV_ZovOpenPostureSimDialog(void);
int KV_ZovInitHandPosture(void);
int KV_ZovCreatePM(void);
int KV_ZovDeletePM(void);
int KV_ZovAdjustPM(void);
int KV_ZovPreferencesPM(void);
int KV_ZovOpenPackageDefineDialog(void);
int KV_ZovAnalysisBodyDim(void);
int KV_ZovAnalysisUpdateManInfo(void);
int KV_ZovAnalysisMeasurement(void);
// A non-zero result is shown as that error message.
int KV_ZovAnalysisPhysicalModel(void);
// 1 while the companion module's menu (W_KV_Main.M_Vestra) is visible.
int KV_ZovIsVestraModuleRunning(void);
// 0 for the title of a 3D workspace ("TX_KV_Workspace" without its last four
// characters at the start), 1 for any other title and for an empty one.
int KV_ZovWindowNotWorkspace(const char* title);

}  // extern "C"

#endif  // KORVEL_APP_CORE_ZOVBRIDGE_H
