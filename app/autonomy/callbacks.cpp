// The autonomy folder's dialog callbacks, grouped by window, and its calls
// upwards.
#include "app/autonomy/callbacks.h"

#include "app/autonomy/anthroreference.h"
#include "app/autonomy/autonomfunc.h"
#include "app/autonomy/dbbmotionassessment.h"
#include "app/autonomy/dbbmotionassessmentconfig.h"
#include "app/autonomy/jointcapacityassessment.h"
#include "app/autonomy/keyframemotionsimulation.h"
#include "app/autonomy/motsiminterface.h"
#include "app/autonomy/pammotionvis.h"
#include "app/autonomy/seatpedalexport.h"
#include "app/autonomy/textdisplay.h"
#include "app/core/kvcallbacks.h"

namespace {

// Gathers the autonomy windows' dialog callbacks in one table and hands it to the shell's callback
// registry when KV_RegisterAutonomy is called. The dialogs reach these functions by name, so a
// callback left out of the table still compiles and links but has no binding from here. No logic
// lives in this file: the functions are declared by the included headers and run when their window
// calls them. The rows are grouped by window, and a new callback belongs in its window's group.
const DM_FuncMap kModels[] = {
    // The text windows.
    KV_ROW(KV_SaveDisplayText),
    // The autonomous manikin: playback, behaviours and topology objects.
    KV_ROW(KV_AutonomInit),
    KV_ROW(KV_AutonomInitForTopologies),
    KV_ROW(KV_AutonomReset),
    KV_ROW(KV_AutonomClose),
    KV_ROW(KV_AutonomTimerCallback),
    KV_ROW(KV_AutonomControl),
    KV_ROW(KV_AutonomSpeedScroll),
    KV_ROW(KV_AutonomSpeedModified),
    KV_ROW(KV_AutonomUpdateBehaviourList),
    KV_ROW(KV_AutonomLoadBehaviours),
    KV_ROW(KV_AutonomSaveBehaviours),
    KV_ROW(KV_AutonomDeleteSelBehaviours),
    KV_ROW(KV_AutonomUpdateEditButtonSens),
    KV_ROW(KV_AutonomCreateInit),
    KV_ROW(KV_AutonomCreateReInit),
    KV_ROW(KV_AutonomEditInit),
    KV_ROW(KV_AutonomEditClose),
    KV_ROW(KV_AutonomEditCreate),
    KV_ROW(KV_AutonomEditApply),
    KV_ROW(KV_AutonomStartTimeModified),
    KV_ROW(KV_AutonomUpdateWalkButtonSens),
    KV_ROW(KV_AutonomDeleteSelWalkPoints),
    KV_ROW(KV_AutonomEditPointInit),
    KV_ROW(KV_AutonomEditPointClose),
    KV_ROW(KV_AutonomGetFirstActiveRow),
    KV_ROW(KV_AutonomOnlyOneActiveRow),
    KV_ROW(KV_AutonomChangeRows),
    KV_ROW(KV_AutonomOpenTopologyEditor),
    KV_ROW(KV_AutonomCloseTopologyEditor),
    KV_ROW(KV_AutonomLoadTopologies),
    KV_ROW(KV_AutonomSaveTopologies),
    KV_ROW(KV_AutonomUpdateTopologies),
    KV_ROW(KV_AutonomDeleteSelTopologies),
    KV_ROW(KV_AutonomUpdateTopologyButtons),
    KV_ROW(KV_AutonomClearTopologySpecCont),
    KV_ROW(KV_AutonomTopologyCreateInit),
    KV_ROW(KV_AutonomTopologyCreateReInit),
    KV_ROW(KV_AutonomTopologyEditInit),
    KV_ROW(KV_AutonomTopologyEditClose),
    KV_ROW(KV_AutonomTopologyEditCreate),
    KV_ROW(KV_AutonomTopologyEditApply),
    KV_ROW(KV_AutonomTopologyStepSizeModif),
    KV_ROW(KV_AutonomTopologyOffsetFactMod),
    KV_ROW(KV_AutonomTopologyNumberModif),
    // The key-frame motion simulation (app/autonomy/keyframemotionsimulation).
    KV_ROW(KV_KFMSInit),
    KV_ROW(KV_KFMSAppendPosture),
    KV_ROW(KV_KFMSInsertPosture),
    KV_ROW(KV_KFMSReplacePosture),
    KV_ROW(KV_KFMSRenamePosture),
    KV_ROW(KV_KFMSPostureUp),
    KV_ROW(KV_KFMSPostureDown),
    KV_ROW(KV_KFMSSortPostures),
    KV_ROW(KV_KFMSDeletePostures),
    KV_ROW(KV_KFMSDeleteAllPostures),
    KV_ROW(KV_KFMSShowPosture),
    KV_ROW(KV_KFMSCompute),
    KV_ROW(KV_KFMSActiveIndex),
    // Seat and pedal export, motion solver interface.
    KV_ROW(KV_ESPDInit),
    KV_ROW(KV_ESPDExport),
    KV_ROW(KV_ESPDLoad),
    KV_ROW(KV_ESPDImportDisplForce),
    KV_ROW(KV_ESPDTableFieldModified),
    KV_ROW(KV_ESPDMotSimInit),
    KV_ROW(KV_ESPDMotSimExport),
    KV_ROW(KV_ESPDMotSimImport),
    // The motion solver result window (app/autonomy/pammotionvis).
    KV_ROW(KV_PAMMotionVisInit),
    KV_ROW(KV_PAMOpen),
    KV_ROW(KV_PAMDelete),
    KV_ROW(KV_PAMControl),
    KV_ROW(KV_PAMFrameChanged),
    KV_ROW(KV_PAMPlayNextFrame),
    KV_ROW(KV_PAMExportMuscleResults),
    // The joint capacity and anthropometric reference windows
    // (app/autonomy/jointcapacityassessment, anthroreference).
    KV_ROW(KV_UpdateJointCapacityAssessm),
    KV_ROW(KV_AnthroReferenceOk),
    KV_ROW(KV_AnthroReferenceFileGen),
    // The motion assessment (app/autonomy/dbbmotionassessmentconfig, dbbmotionassessment).
    KV_ROW(KV_DBBMSAssessConfigInit),
    KV_ROW(KV_DBBMSAssessConfigThrldChd),
    KV_ROW(KV_DBBMSAssessConfigSet),
    KV_ROW(KV_DBBMSAssessConfigSaveAs),
    KV_ROW(KV_DBBMSAssessConfigOpen),
    KV_ROW(KV_DBBMSAssessConfigAnalyse),
    KV_ROW(KV_DBBMSShowAssessment),
    KV_ROW(KV_DBBMSParameterChanged),
    KV_ROW(KV_DBBMSExportAssessment),
};

}  // namespace

// Passes the whole table under the group KV_MODEL_ROWS. No row count is given here, so a new row
// in kModels needs no change to this line. The table has static storage, so its rows stay in place
// for the whole run of the program. KV_AutonomDeInit and the five topology provider functions of
// autonomfunc.h have no row: the shell makes the end call itself, and the provider functions are
// installed by KV_AutonomInit. KV_DBBMSAssessGetDofsToConsider has none either, because the motion
// simulation gets it as a function pointer from dbbmotionassessment.cpp.
void KV_RegisterAutonomy(void) { KV_AddCallbackRows(KV_MODEL_ROWS, kModels); }
