// The motion folder's dialog callbacks, grouped by window, and its calls
// upwards.
#include "app/motion/callbacks.h"

#include "app/core/kvcallbacks.h"
#include "app/core/manstate.h"
#include "app/core/options.h"
#include "app/motion/animsim.h"
#include "app/motion/carentry.h"
#include "app/motion/dbbmotionsimulation.h"
#include "app/motion/genmovie.h"
#include "app/motion/inbetween.h"
#include "app/motion/motionlib.h"
#include "app/motion/motionphaseeditor_window.h"
#include "app/motion/phaseedit.h"
#include "app/motion/simulator.h"
#include "app/motion/traject.h"
#include "app/motion/trajectsfrommotion.h"
#include "app/motion/trianglemeshcontour.h"
#include "app/motion/vis_moments.h"

namespace {

// Hands the motion folder's functions to the rest of the program in two ways. The table lists the
// dialog callbacks, and KV_RegisterMotion adds it to the callback registry in one call; the same
// function then fills two small records of function pointers, through which the options window and
// the active manikin code can call into this folder. The table is constant and has static storage,
// so its rows stay valid after the registration has returned. A function without a row is not
// registered as a callback here, whatever its header declares.
const DM_FuncMap kModels[] = {
    // The trajectory imports.
    KV_ROW(KV_TrajectoryQuery),
    KV_ROW(KV_TrajImportFormatQuery),
    KV_ROW(KV_TrajImportFormatModified),
    KV_ROW(KV_TrajImportFormatOptionInit),
    KV_ROW(KV_TrajImportFromMenu),
    // The trajectory editor, its list and the phase editor.
    KV_ROW(KV_InitTrajectoryEditor),
    KV_ROW(KV_DeinitTrajectoryEditor),
    KV_ROW(KV_SupportPointsModified),
    KV_ROW(KV_TrajETActiveColumn),
    KV_ROW(KV_DeleteSupportPoints),
    KV_ROW(KV_InvertSupportPoints),
    KV_ROW(KV_AddSupportPoints),
    KV_ROW(KV_StopAddingSupportPoints),
    KV_ROW(KV_DirectionManikin),
    KV_ROW(KV_StopSelectingDirectionM),
    KV_ROW(KV_DirectionTrackball),
    KV_ROW(KV_StopSelectingDirectionT),
    KV_ROW(KV_CheckTrajCreateConsistency),
    KV_ROW(KV_CheckDirectionConsistency),
    KV_ROW(KV_CreateTrajectory),
    KV_ROW(KV_ReplaceSelTrajectory),
    KV_ROW(KV_DeleteSelTrajectory),
    KV_ROW(KV_TrajDeleteAllFromList),
    KV_ROW(KV_ShowSelTrajectInfo),
    KV_ROW(KV_ShowTrajectInfo),
    KV_ROW(KV_LoadTrajectories),
    KV_ROW(KV_SaveTrajectories),
    KV_ROW(KV_ExportTrajectories),
    KV_ROW(KV_ReadTrajectories),
    KV_ROW(KV_TrajListSelectedRow),
    KV_ROW(KV_TrajSelectedSupportRow),
    KV_ROW(KV_PhaseEditInit),
    KV_ROW(KV_PhaseEditClose),
    KV_ROW(KV_PhaseEditNewSupportPoint),
    KV_ROW(KV_PhaseEditModifySupportPoint),
    KV_ROW(KV_PhaseEditDeleteSupportPoint),
    KV_ROW(KV_PhaseEditSelectStop),
    // Movie settings.
    KV_ROW(KV_GenMovieFileselInit),
    KV_ROW(KV_GenMovieFileSet),
    KV_ROW(KV_GenMovieSetMagnification),
    KV_ROW(KV_GenMovieSetMovieDuration),
    KV_ROW(KV_GenMovieIsFilePathValid),
    KV_ROW(KV_GenMovieRegisterForNew),
    // In-between animation.
    KV_ROW(KV_ControlInBetween),
    KV_ROW(KV_HandleNextInBetweenFrame),
    KV_ROW(KV_InBetweenGrabPosture),
    KV_ROW(KV_InBetweenDelPostures),
    KV_ROW(KV_InBetweenQueriedClear),
    KV_ROW(KV_InBetweenPostTableMod),
    KV_ROW(KV_InBetweenReviewPosture),
    KV_ROW(KV_InBetweenSetRepeatMode),
    KV_ROW(KV_InBetweenTimeSettingsChanged),
    KV_ROW(KV_InBetweenMaskInit),
    KV_ROW(KV_InBetweenPrintContinuously),
    KV_ROW(KV_InBetweenGenerateMovieFile),
    KV_ROW(KV_InBetweenAddColCheck),
    KV_ROW(KV_InBetweenReplacePostures),
    KV_ROW(KV_InBetweenCutKeyFrames),
    KV_ROW(KV_InBetweenCopyKeyFrames),
    KV_ROW(KV_InBetweenPasteBuffer),
    KV_ROW(KV_InBetweenInvPostSeq),
    KV_ROW(KV_LoadInBetweenSupPost),
    KV_ROW(KV_SaveInBetweenSupPost),
    // Force visualisation and printing.
    KV_ROW(KV_VisMomentNew),
    KV_ROW(KV_VisMomentSelectCancel),
    KV_ROW(KV_VisMomentDelete),
    // The motion phase editor.
    KV_ROW(KV_MotPhaseEditInit),
    KV_ROW(KV_MotPhaseEditClose),
    KV_ROW(KV_MotPhaseEditSelParamChgd),
    KV_ROW(KV_MotPhaseEditUpdateDiagram),
    KV_ROW(KV_MotPhaseEditNewKeyFrame),
    KV_ROW(KV_MotPhaseEditFrameCtrl),
    KV_ROW(KV_MotPhaseEditSetFrame),
    // The motion phase editor's table, menu and files.
    KV_ROW(KV_MotPhaseEditRemoveKeyFrames),
    KV_ROW(KV_MotPhaseEditSetParameter),
    KV_ROW(KV_MotPhaseEditSetFactor),
    KV_ROW(KV_MotPhaseEditGetSelParam),
    KV_ROW(KV_MotPhaseEditKFMenuItem),
    KV_ROW(KV_MotPhaseEditKFMenuSelect),
    KV_ROW(KV_MotPhaseEditKFParamChgd),
    KV_ROW(KV_MotPhaseEditOpen),
    KV_ROW(KV_MotPhaseEditSaveAs),
    // Trajectories from a motion.
    KV_ROW(KV_TrajectsFromMotionInit),
    KV_ROW(KV_TrajectsFromMotionClose),
    KV_ROW(KV_TrajectsFromMotionModified),
    KV_ROW(KV_TrajectsFromMotionCreate),
    // The animation simulator.
    KV_ROW(KV_AnimSimInit),
    KV_ROW(KV_AnimSimClose),
    KV_ROW(KV_AnimResTfModified),
    KV_ROW(KV_AnimResStateChanged),
    KV_ROW(KV_DefineAnimationRestrictions),
    KV_ROW(KV_CancelNewAnimRestrictions),
    KV_ROW(KV_DeleteAnimationRestrictions),
    KV_ROW(KV_AnimSimCreateRestrictions),
    KV_ROW(KV_AnimSimTFMenuInit),
    KV_ROW(KV_AnimSimTFMenuFunction),
    KV_ROW(KV_AnimResSetAppend),
    KV_ROW(KV_AnimResSetClear),
    KV_ROW(KV_AnimResSetDelete),
    KV_ROW(KV_AnimResSetUpdate),
    KV_ROW(KV_AnimResSetTFModified),
    KV_ROW(KV_AnimResSetShowRestr),
    KV_ROW(KV_AnimSimGetStartPostFromMan),
    KV_ROW(KV_AnimSimGetEndPostFromMan),
    KV_ROW(KV_AnimSimUseStartPosture),
    KV_ROW(KV_AnimSimUseEndPosture),
    KV_ROW(KV_AnimSimResetStartPosture),
    KV_ROW(KV_AnimSimResetEndPosture),
    KV_ROW(KV_AnimSimClearStartEndPostures),
    KV_ROW(KV_ComputeAnimation),
    KV_ROW(KV_AnimSimLoadRestrictions),
    KV_ROW(KV_AnimSimSaveRestrictions),
    KV_ROW(KV_AnimSimSelectProtocolFile),
    // The database-based motion simulation and the text windows.
    KV_ROW(KV_DBBMSInit),
    KV_ROW(KV_DBBMSMotionDatabaseChanged),
    KV_ROW(KV_DBBMSActionChanged),
    KV_ROW(KV_DBBMSStrategyChanged),
    KV_ROW(KV_DBBMSUseNeutralMotionToggled),
    KV_ROW(KV_DBBMSStart),
    KV_ROW(KV_DBBMSOpen),
    KV_ROW(KV_DBBMSSave),
    KV_ROW(KV_DBBMSShowReport),
    KV_ROW(KV_DBBMSStoreMotion),
    KV_ROW(KV_DBBMSClose),
    // The motion library, its control parts, the car entry analysis, the
    // workspace background and the triangle-mesh contour.
    KV_ROW(KV_MotionLibSetStartPosture),
    KV_ROW(KV_MotionLibSetEndPosture),
    KV_ROW(KV_MotionLibCheckStart),
    KV_ROW(KV_MotionLibComputeMotion),
    KV_ROW(KV_MotionLibClose),
    KV_ROW(KV_MotionLibRegisterForNew),
    KV_ROW(KV_ContrPartSelectIsConnToID),
    KV_ROW(KV_DisconnectFromPartSelect),
    KV_ROW(KV_InvokeContrPartSelCallback),
    KV_ROW(KV_CarEntryInitAnalysis),
    KV_ROW(KV_CarEntryStopAdding),
    KV_ROW(KV_CarEntrySetStartPosture),
    KV_ROW(KV_CarEntrySetEndPosture),
    KV_ROW(KV_CarEntryAddElements),
    KV_ROW(KV_CarEntryRemoveElements),
    KV_ROW(KV_CarEntryStart),
    KV_ROW(KV_CarEntryEnd),
    KV_ROW(KV_LoadBackground),
    KV_ROW(KV_ModifyBackground),
    KV_ROW(KV_RemBackground),
    KV_ROW(KV_TriangleMeshContourInit),
    KV_ROW(KV_TriangleMeshContourCompute),
};

}  // namespace

// Registers the callback rows first and the two records after them. The macro commands of the
// animation simulator are not part of this: they come in through KV_AnimSimInstallCommands, which
// this function does not call.
void KV_RegisterMotion(void) {
  // A new dialog callback needs its row in kModels and no change here. KV_AnimSimLoad, which takes
  // a path, has no row: the dialog starts KV_AnimSimLoadRestrictions instead, whose file selection
  // supplies the path.
  KV_AddCallbackRows(KV_MODEL_ROWS, kModels);
  // Calls upwards.
  KV_OptionsWindowOps options{};
  // The same function is also a row in kModels, so it can be reached both as a dialog callback and
  // through this pointer; a change to its parameters or result has to suit both. Members not
  // assigned here keep the values the empty braces gave them.
  options.motionDatabaseChanged = KV_DBBMSMotionDatabaseChanged;
  // options is a local variable and ends with this function, so the receiver may use the pointer
  // only during the call and has to copy what it wants to keep. A member assigned after this line
  // would come too late.
  KV_SetOptionsWindowOps(&options);
  KV_ActiveManikinOps active{};
  // KV_CarEntryStopAdding is a row in kModels as well, so the dialog and the active manikin code
  // run the very same function, and a changed signature concerns both the row and this pointer.
  active.carEntryStopAdding = KV_CarEntryStopAdding;
  // As with the options record, the pointer is good only until this function returns, and the
  // member has to be set before the call.
  KV_SetActiveManikinOps(&active);
}
