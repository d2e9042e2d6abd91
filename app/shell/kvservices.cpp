// The program's windows joined to the services: the table of calls up
// (kvhooks.h) filled in when the program's library loads, so that every
// service and window finds them from its first use on.

#include "app/shell/kvservices.h"

#include "app/analysis/callbacks.h"
#include "app/anthroeditor/callbacks.h"
#include "app/autonomy/callbacks.h"
#include "app/core/appcntxt.h"
#include "app/core/callbacks.h"
#include "app/core/kvhooks.h"
#include "app/geometry/callbacks.h"
#include "app/geometry/manlights.h"
#include "app/geometry/niceskin.h"
#include "app/motion/callbacks.h"
#include "app/motion/carentry.h"
#include "app/motion/dbbmotionsimulation.h"
#include "app/posture/callbacks.h"
#include "app/posture/h30model.h"
#include "app/posture/motionranges.h"
#include "app/posture/movejointwin.h"
#include "app/posture/optangle.h"
#include "app/posture/preadjpoint.h"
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
#include "app/toolkit/coordentry.h"
#include "app/toolkit/kvcolmat.h"
#include "app/toolkit/kvgrid.h"
#include "app/toolkit/kvpreview.h"
#include "app/toolkit/select.h"
#include "app/toolkit/trackview.h"
#include "app/vehicle/callbacks.h"
#include "app/vehicle/hpointset.h"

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
  tKvServiceHooks& h = KV_ServiceHooks();
  h.selectionStart = SelectionStart;
  h.selectInit = KV_SelectInit;
  h.selectTimerExpired = KV_SelectTimerExpired;
  h.selectedObjects = KV_GetListOfSelectedObjects;
  h.selectSetFilter = KV_SelectSetSelectFilter;
  h.selectSetWorkFunc = KV_SelectSetWorkFunc;
  h.selectSetCancelFunc = KV_SelectSetCancelFunc;
  h.worldCoordinatesOnViewPlane = KV_GetWorldCoordinatesOnViewPlane;
  h.trackViewCentreKey = KV_TrackViewCentreKey;
  h.updateManikinLights = KV_UpdateManikinLightsFunc;
  h.gridVisibilityUpdateRectangle = KV_GridVisibilityUpdateRectangle;
  h.gridUpdateHighlight = KV_GridUpdateHighlight;
  h.gridReadOptions = KV_GridReadGridOptions;
  h.gridWriteOptions = KV_GridWriteGridOptions;
  h.macroInstallBuiltins = KV_MacroInstallBuiltins;
  h.macroRecordEnd = KV_MacroPutExtEvent;
  h.macroRecordCommand = KV_MacroRecordCommandList;
  h.macroGetModifiedFlag = KV_MacroGetModifiedFlag;
  h.macroFileSave = KV_MacroFileSave;
  h.macroGoToBegin = KV_MacroGoToBegin;
  h.macroUpdateControlBar = KV_MacroUpdateControlBar;
  h.macroUpdateMenu = KV_MacroUpdateMenu;
  h.macroUpdateTitleBar = KV_MacroUpdateTitleBar;
  h.setPresModeFromManikin = KV_SetPresModeFromManikin;
  h.carEntryStopAdding = KV_CarEntryStopAdding;
  h.optimalAnglesSetUserDefined = KV_OptimalAnglesSetUserdefined;
  h.hpointSetUserDefined = KV_HPointSetUserDefined;
  h.motionRangeSetUserDefined = KV_MotionRangeSetUserDefined;
  h.motionRangesButtonPressed = KV_MotionRangesButtonPressed;
  h.moveJointSelectInit = KV_MoveJointSelectInit;
  h.preadjustmentPointUpdate = KV_PreadjustementPointUpdate;
  h.autosaveReInit = KV_AutosaveReInit;
  h.motionDatabaseChanged = KV_DBBMSMotionDatabaseChanged;
  h.h30PostureModelGetEntries = KV_H30PostureModelGetEntries;
  h.h30PostureModelSetActEntry = KV_H30PostureModelSetActEntry;
  h.colMatInit = KV_ColMat_Init;
  h.checkGIF = KV_CheckGIF;
  h.autoMove = KV_AutoMove;
  h.autoMoveEvaluateDiagFlag = KV_AutoMoveEvaluateDiagFlag;
  h.autoMoveUpdateManikin = KV_AutoMoveUpdateManikin;
  h.isStandingPostureModel = KV_IsStandingPostureModel;
  h.setAutoMoveState = KV_SetAutoMoveState;
  h.setNeutralPosture = KV_SetNeutralPosture;
  h.stopAutoMove = KV_StopAutoMove;
  h.updateAutmovRestrictions = KV_UpdateAutmovRestrictions;
  h.updateRestrictionStates = KV_UpdateRestrictionStates;
  h.loadDataSet = KV_NGLoadDataSet;
  h.dataSetDirectory = KV_DataSetDirectory;
  h.exportActiveManikinParameter = KV_ExportActiveManikinParameter;
  h.createManikin = KV_CreateManikin;
  h.createTemporaryManikin = KV_CreateTemporaryManikin;
  h.getModelBase = KV_GetModelBase;
  h.autosaveActivate = KV_AutosaveActivate;
  h.autosaveDeactivate = KV_AutosaveDeactivate;
  h.autosaveInfoClear = KV_AutosaveInfoClear;
  h.autosaveIsActive = KV_AutosaveIsActive;
  h.wizardIsRunning = KV_WizardIsRunning;
  h.wizardCancel = KV_WizardCancel;
  h.autoAnalysisRecordCount = KV_AutoAnalysisRecordCount;
  h.autoAnalysisRecord = KV_AutoAnalysisRecord;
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
