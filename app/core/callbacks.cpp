// The services folder's dialog callbacks, grouped by window.
#include "app/core/callbacks.h"

#include "app/core/appcntxt.h"
#include "app/core/kvcallbacks.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvfilesel.h"
#include "app/core/kvupdate.h"
#include "app/core/kvutil.h"
#include "app/core/kvworkspace.h"
#include "app/core/macroplay.h"
#include "app/core/manstate.h"
#include "app/core/options.h"
#include "app/core/prefman.h"
#include "app/core/undoredo.h"
#include "app/core/zoomlights.h"
#include "app/core/zovbridge.h"

namespace {

using kv_callbacks::ArgOf;
using kv_callbacks::Fn;

// The table field's saved content as the rule's text result.
DM_Boolean GetTfSaveContFn(DM_UInt argc, const DM_Value* argv, DM_Value* retval) {
  // Stays null unless the lookup stores a text, which the test below relies on.
  const char* text = nullptr;
  // An argument the rule left out reaches ArgOf as a null pointer, so argv is not read beyond
  // argc.
  const int rc = KV_GetTfSaveCont(ArgOf<DM_ID>::Get(argc > 0 ? &argv[0] : nullptr),
                                  ArgOf<int>::Get(argc > 1 ? &argv[1] : nullptr),
                                  ArgOf<int>::Get(argc > 2 ? &argv[2] : nullptr), &text);
  // The result slot may be null. A failed lookup or a null text puts the fallback literal there,
  // so the rule is not handed a null string. The text is passed on by pointer without a copy; the
  // cast only fits it to the value's non-const field.
  if (retval) {
    retval->type = DT_string;
    retval->value.string = const_cast<char*>(rc == 0 && text ? text : "");
  }
  // Reported as a successful call even when the lookup failed, so the failure code does not reach
  // the rule.
  return DM_TRUE;
}

// KV_WorkspaceCreate from the dialog: parent, minimum height and width.
int WorkspaceCreateFromDialog(DM_ID parent, int minHeight, int minWidth) {
  // The dialog supplies three arguments; the fourth parameter of KV_WorkspaceCreate is fixed to
  // null here.
  return KV_WorkspaceCreate(parent, minHeight, minWidth, nullptr);
}

// Fn unpacks the dialog's values into the typed parameters of WorkspaceCreateFromDialog.
DM_Boolean WorkspaceCreateFn(DM_UInt argc, const DM_Value* argv, DM_Value* retval) {
  return Fn<&WorkspaceCreateFromDialog>()(argc, argv, retval);
}

// The first row is spelled out because the name the dialog calls differs from the function bound
// to it. KV_HandleExtEvent is listed too, so it can be reached by name as well as through
// KV_ExtEventCallback.
const DM_FuncMap kCallbacks[] = {
    {"KV_WorkspaceCreate", WorkspaceCreateFn, nullptr},
    KV_ROW(KV_WorkspaceDisableClose),
    KV_ROW(KV_WspSetManikinShadeMode),
    KV_ROW(KV_WspSetGeometryShadeMode),
    KV_ROW(KV_WspSetVisibility),
    KV_ROW(KV_WspSetShadowVisMode),
    KV_ROW(KV_WspGetShadowAvailableFlag),
    KV_ROW(KV_UpdateAnalysis),
    KV_ROW(KV_New),
    KV_ROW(KV_HandleExtEvent),
    KV_ROW(KV_MacroInitMacro),
    KV_ROW(KV_MacroGetState),
    KV_ROW(KV_MacroSetState),
    KV_ROW(KV_MacroControlPlaying),
    KV_ROW(KV_MacroUseTk),
    KV_ROW(KV_MacroDoTclEvents),
    KV_ROW(KV_EditDelete),
    KV_ROW(KV_Undo),
    KV_ROW(KV_Redo),
    KV_ROW(KV_AllowUndoRedo),
    KV_ROW(KV_UpdateAcisMemStat),
    KV_ROW(KV_SelectETFilename),
    KV_ROW(KV_FileSelectFollowPath),
    KV_ROW(KV_OptionsTreeOpen),
    KV_ROW(KV_OptionsEdit),
    KV_ROW(KV_OptionsTreeInit),
    KV_ROW(KV_OptionsTreeSelected),
    KV_ROW(KV_OptionsEditPath),
    KV_ROW(KV_OptionsResetPath),
    KV_ROW(KV_OptionsChanged),
    KV_ROW(KV_OptionsEntryChanged),
    KV_ROW(KV_OptionsSetSaveFlags),
    KV_ROW(KV_OptionsCloseWindow),
    KV_ROW(KV_PrefmanChangeColorCallback),
    KV_ROW(KV_PrefmanChangeColor),
    // The active manikin and showing all manikins.
    KV_ROW(KV_SelectActiveManikin),
    KV_ROW(KV_ShowAllManikins),
    // The options' H30 entry.
    KV_ROW(KV_OptionsH30EntryChanged),
    // Zoom of the workspaces and the sight analysis window.
    KV_ROW(KV_ZoomInit),
    KV_ROW(KV_ZoomUpFix),
    KV_ROW(KV_ZoomDownFix),
    KV_ROW(KV_ZoomFillWsp),
    KV_ROW(KV_ZoomFitAll),
};

// KV_Workspace fills the third slot and leaves the second null, the reverse of the other rows
// written out here.
const DM_FuncMap kModels[] = {
    KV_ROW(KV_SortTFColumn),
    KV_ROW(KV_UpdateOpenWindowList),
    KV_ROW(KV_WorkspaceDestroyWinID),
    {"KV_Workspace", nullptr, KV_Workspace},
    KV_ROW(KV_SaveTf),
    KV_ROW(KV_SaveTfRows),
    {"KV_GetTfSaveCont", GetTfSaveContFn, nullptr},
    KV_ROW(KV_DeleteTfSaveCont),
    KV_ROW(KV_DelAllTfSaveConts),
    KV_ROW(KV_DeleteTFRow),
    KV_ROW(KV_DeleteTFActiveRows),
    KV_ROW(KV_TableElementNotModifiable),
    // The companion-module menu bridge.
    KV_ROW(KV_ZovWindowNotWorkspace),
    KV_ROW(KV_ZovExitVestraMenu),
    KV_ROW(KV_ZovOpenCreateHMDialog),
    KV_ROW(KV_ZovDeleteActiveHM),
    KV_ROW(KV_ZovOpenAnthropometryDialog),
    KV_ROW(KV_ZovTranslateInit),
    KV_ROW(KV_ZovOpenPostureSimDialog),
    KV_ROW(KV_ZovInitHandPosture),
    KV_ROW(KV_ZovCreatePM),
    KV_ROW(KV_ZovDeletePM),
    KV_ROW(KV_ZovAdjustPM),
    KV_ROW(KV_ZovPreferencesPM),
    KV_ROW(KV_ZovOpenPackageDefineDialog),
    KV_ROW(KV_ZovAnalysisBodyDim),
    KV_ROW(KV_ZovAnalysisUpdateManInfo),
    KV_ROW(KV_ZovAnalysisMeasurement),
    KV_ROW(KV_ZovAnalysisPhysicalModel),
};

// KV_GetTfSaveCont stands here and in kModels with the same function, so a change to its binding
// has to be made in both tables.
const DM_FuncMap kRules[] = {
    KV_ROW(KV_SetGUIWaitCursor),
    {"KV_GetTfSaveCont", GetTfSaveContFn, nullptr},
};

}  // namespace

void KV_RegisterCore(void) {
  // Tables are passed as whole arrays, with no count and no closing row, so a new row needs no
  // other change. The row kind must match the table, since it tells the registry how the names are
  // to be bound.
  KV_AddCallbackRows(KV_CALLBACK_ROWS, kCallbacks);
  KV_AddCallbackRows(KV_MODEL_ROWS, kModels);
  KV_AddCallbackRows(KV_RULE_ROWS, kRules);
}
