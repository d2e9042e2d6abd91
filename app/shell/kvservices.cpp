// The program's windows joined to the services when the program's library
// loads, so that every service and window finds them from its first use on:
// each folder's registration (its dialog callbacks and its calls upwards) in
// the layers' order, then the assembly's own calls upwards.

#include "app/shell/kvservices.h"

#include "app/analysis/callbacks.h"
#include "app/analysis/kvauto.h"
#include "app/analysis/kvautodesc.h"
#include "app/analysis/kvautoresult.h"
#include "app/analysis/lumbarcur.h"
#include "app/anthroeditor/callbacks.h"
#include "app/autonomy/callbacks.h"
#include "app/autonomy/motsiminterface.h"
#include "app/core/appcntxt.h"
#include "app/core/callbacks.h"
#include "app/core/kvhooks.h"
#include "app/core/macroplay.h"
#include "app/core/manstate.h"
#include "app/core/options.h"
#include "app/geometry/callbacks.h"
#include "app/geometry/deletegeo.h"
#include "app/geometry/motionsil.h"
#include "app/motion/callbacks.h"
#include "app/motion/inbetween.h"
#include "app/motion/simulator.h"
#include "app/motion/simulator_frame.h"
#include "app/posture/callbacks.h"
#include "app/posture/parametricalposture.h"
#include "app/posture/restrpelvis.h"
#include "app/scene/callbacks.h"
#include "app/shell/autoanalysis.h"
#include "app/shell/automove.h"
#include "app/shell/autosave.h"
#include "app/shell/datasetcmd.h"
#include "app/shell/macrocmd.h"
#include "app/shell/macroedit.h"
#include "app/shell/macrorec.h"
#include "app/shell/manikincreate.h"
#include "app/shell/restrstate.h"
#include "app/shell/selectcmd.h"
#include "app/shell/wizard.h"
#include "app/toolkit/callbacks.h"
#include "app/toolkit/kvcommonfsb.h"
#include "app/toolkit/kvmancheck.h"
#include "app/vehicle/autmov_seatinteraction.h"
#include "app/vehicle/callbacks.h"

namespace {

// The selection mode at the start of the event handling: Escape returns to
// it, and the macros' SelectObject picks through it.
int SelectionStart() {
  if (KV_SelectInit() != 0) return 4;
  KV_AppCntxtSetKeyAction(KV_KEYACTION_ESCAPE, KV_SelectEscapeKey);
  KV_CmdSelectObjectSetStarter(KV_SelectMacroStart);
  return 0;
}

void Register() {
  KV_SelectionOps selection{};
  selection.start = SelectionStart;
  KV_SetSelectionOps(&selection);
  KV_MacroOps macro{};
  macro.installBuiltins = KV_MacroInstallBuiltins;
  macro.recordEnd = KV_MacroPutExtEvent;
  macro.recordCommand = KV_MacroRecordCommandList;
  macro.getModifiedFlag = KV_MacroGetModifiedFlag;
  macro.fileSave = KV_MacroFileSave;
  macro.goToBegin = KV_MacroGoToBegin;
  macro.updateControlBar = KV_MacroUpdateControlBar;
  macro.updateMenu = KV_MacroUpdateMenu;
  macro.updateTitleBar = KV_MacroUpdateTitleBar;
  KV_SetMacroOps(&macro);
  KV_OptionsWindowOps options{};
  options.autosaveReInit = KV_AutosaveReInit;
  options.isStandingPostureModel = KV_IsStandingPostureModel;
  KV_SetOptionsWindowOps(&options);
  KV_PostureComputationOps posture{};
  posture.autoMove = KV_AutoMove;
  posture.evaluateDiagFlag = KV_AutoMoveEvaluateDiagFlag;
  posture.setNeutralPosture = KV_SetNeutralPosture;
  KV_SetPostureComputation(&posture);
  KV_ManikinDataOps data{};
  data.loadDataSet = KV_NGLoadDataSet;
  data.createManikin = KV_CreateManikin;
  data.createTemporaryManikin = KV_CreateTemporaryManikin;
  KV_SetManikinDataOps(&data);
  // The windows' own calls up into the assembly.
  KV_CommonFSBSetDataSetDirectory(KV_DataSetDirectory);
  KV_MotionSilhouetteSetAutosave(KV_AutosaveIsActive, KV_AutosaveActivate, KV_AutosaveDeactivate);
  KV_DeleteGeoSetAutosaveInfoClear(KV_AutosaveInfoClear);
  KV_RestrPelvisSetStandingModelTest(KV_IsStandingPostureModel);
  KV_ParamPostureSetStopAutoMove(KV_StopAutoMove);
  KV_SeatInteractionSetAutoMoveHooks(KV_SetAutoMoveState, KV_UpdateRestrictionStates);
  KV_LumbarCurSetAutmovRestrictionsUpdate(KV_UpdateAutmovRestrictions);
  KV_AutoResultSetRecords(KV_AutoAnalysisRecordCount, KV_AutoAnalysisRecord);
  KV_AutoDescSetModelBase(KV_GetModelBase);
  KV_AutoSetWizard(KV_WizardIsRunning, KV_WizardCancel);
  KV_SimulatorSetManikinUpdate(KV_AutoMoveUpdateManikin);
  KV_MotSimSetManikinParameterExport(KV_ExportActiveManikinParameter);
  KV_ManCheckSetTrajectoriesUnsaved(KV_TrajAdminUnsaved);
  KV_ManCheckSetKeyFramesUnsaved(KV_InBetweenUnsaved);
}

}  // namespace

void KV_JoinServices(void) {
  // Each folder's callbacks and calls upwards, in the layers' order.
  KV_RegisterCore();
  KV_RegisterToolkit();
  KV_RegisterGeometry();
  KV_RegisterPosture();
  KV_RegisterAnthroEditor();
  KV_RegisterVehicle();
  KV_RegisterScene();
  KV_RegisterAnalysis();
  KV_RegisterMotion();
  KV_RegisterAutonomy();
  Register();
}

namespace {
[[maybe_unused]] const bool g_joined = (KV_JoinServices(), true);
}  // namespace
