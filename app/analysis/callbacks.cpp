// The analysis folder's dialog callbacks, grouped by window, and its calls
// upwards.
#include "app/analysis/callbacks.h"

#include <string>

#include "app/analysis/angleana.h"
#include "app/analysis/beltana.h"
#include "app/analysis/bodymass.h"
#include "app/analysis/clutchpedal.h"
#include "app/analysis/compskin.h"
#include "app/analysis/contourplot.h"
#include "app/analysis/crosssect.h"
#include "app/analysis/distana.h"
#include "app/analysis/fixation.h"
#include "app/analysis/forceana.h"
#include "app/analysis/geoverify.h"
#include "app/analysis/guicomfort.h"
#include "app/analysis/handposture.h"
#include "app/analysis/kvauto.h"
#include "app/analysis/kvautodesc.h"
#include "app/analysis/kvautoresult.h"
#include "app/analysis/kvprint.h"
#include "app/analysis/kvr.h"
#include "app/analysis/lumbarcur.h"
#include "app/analysis/makesym.h"
#include "app/analysis/multitrackchain.h"
#include "app/analysis/posturepreferencerating.h"
#include "app/analysis/reach.h"
#include "app/analysis/skinpts.h"
#include "app/analysis/targetdel.h"
#include "app/analysis/trackchain.h"
#include "app/analysis/visfield.h"
#include "app/analysis/wspimage.h"
#include "app/analysis/wsplayer.h"
#include "app/core/kvcallbacks.h"

namespace {

using kv_callbacks::ArgOf;
using kv_callbacks::SetResult;
using kv_callbacks::TextArg;

// A visual-field edit text and its content (a text that reads as an integer
// arrives as one).
DM_Boolean VisualFieldETChangedFn(DM_UInt argc, const DM_Value* argv, DM_Value* retval) {
  // Declared here so that a text TextArg has to build from an integer argument stays alive until
  // KV_VisualFieldETChanged has returned; the text pointer may point into it.
  std::string keep;
  // A missing argument is passed on as null instead of reading past the end of argv. The same test
  // guards the field's identifier below.
  const char* text = TextArg(argc > 1 ? &argv[1] : nullptr, keep);
  // The field's identifier is argument 0 and its content argument 1. The return value of
  // KV_VisualFieldETChanged reaches the dialog rules through retval.
  SetResult(retval,
            KV_VisualFieldETChanged(ArgOf<DM_ID>::Get(argc > 0 ? &argv[0] : nullptr), text));
  // Returned whatever KV_VisualFieldETChanged answered: an error of the analysis is visible to the
  // rule only as the result value, not as a failed callback.
  return DM_TRUE;
}

// The functions the dialog rules can call by name. A new callback needs its header included above
// and a row here. KV_ROW suits functions whose arguments can be converted one by one;
// KV_VisualFieldETChanged has its row written out because its text argument needs the wrapper
// above, and there the name string must be kept equal to the name the rules use. Functions meant
// for other C++ code, such as KV_DefineBelt, KV_DrawBelt or KV_AngleAnaUpdate, have no row.
const DM_FuncMap kModels[] = {
    // The analysis windows: angles, distances, comfort and body mass.
    KV_ROW(KV_AngleAnaInit),
    KV_ROW(KV_AngleAnaButtonPressed),
    KV_ROW(KV_AngleAnaTFChanged),
    KV_ROW(KV_AngleAnaShowAngles),
    KV_ROW(KV_AnalysisTFActiveColumn),
    KV_ROW(KV_InitDistAnalysis),
    KV_ROW(KV_CollectDistPair),
    KV_ROW(KV_CancelCollectDistPair),
    KV_ROW(KV_DeleteDistPair),
    KV_ROW(KV_DistAnaModifiedEntry),
    KV_ROW(KV_DistAnalysisFileSave),
    KV_ROW(KV_DistAnalysisFileOpen),
    KV_ROW(KV_DistAnaShowDistanceLines),
    KV_ROW(KV_InitComfort),
    KV_ROW(KV_ComfortSetReference),
    KV_ROW(KV_BodyMassUpdElemCol),
    KV_ROW(KV_BodyMassUpdMassCol),
    KV_ROW(KV_BodyMassUpdGravCols),
    // The torso posture: lumbar curvature, torso angle and the task
    // editor's torso group.
    KV_ROW(KV_LumbarCurvatureOpen),
    KV_ROW(KV_LumbarCurvatureInit),
    KV_ROW(KV_LumbarCurvatureSBScroll),
    KV_ROW(KV_LumbarCurvatureETChanged),
    KV_ROW(KV_LumbarCurvatureSetDefault),
    KV_ROW(KV_LumbarCurvatureClose),
    KV_ROW(KV_LumbarCurvatureNew),
    KV_ROW(KV_LumbarCurFixJointsForMove),
    KV_ROW(KV_LumbarCurvatureFuzzy),
    KV_ROW(KV_LumbarCurvatureOptimize),
    KV_ROW(KV_TorsoAngleInit),
    KV_ROW(KV_TorsoAngleScroll),
    KV_ROW(KV_TorsoAngleEdit),
    KV_ROW(KV_TorsoAngleClose),
    KV_ROW(KV_TorsoAngleShow),
    KV_ROW(KV_UpdateTorsoAngleState),
    KV_ROW(KV_UpdateTorsoAngleDistance),
    KV_ROW(KV_FixTorsoAngleModified),
    KV_ROW(KV_CurTorsoAngleAsFixedValue),
    // The posture preference rating.
    KV_ROW(KV_PPRInit),
    KV_ROW(KV_PPRClose),
    KV_ROW(KV_PPRSetReferencePosture),
    KV_ROW(KV_PPRShowReferencePosture),
    KV_ROW(KV_PPRSetPreferencePosture),
    KV_ROW(KV_PPRShowPreferencePosture),
    KV_ROW(KV_PPRPreferencesModeChanged),
    KV_ROW(KV_PPRAssessmentMethodChanged),
    KV_ROW(KV_PPRRatingModeChanged),
    KV_ROW(KV_PPRColorModeChanged),
    KV_ROW(KV_PPRManikinVisModeChanged),
    KV_ROW(KV_PPRSortByBodyRegions),
    KV_ROW(KV_PPRExport),
    // The clutch pedal discomfort.
    KV_ROW(KV_CPDAInit),
    KV_ROW(KV_CPDAStart),
    // The print window's file selection.
    KV_ROW(KV_PrintFileselInit),
    // The manikin's points and joints: geometry verification and lists.
    KV_ROW(KV_InitGOOverview),
    KV_ROW(KV_InitGODetails),
    KV_ROW(KV_UpdateGOList),
    KV_ROW(KV_VerifyChangeDetailHighlight),
    KV_ROW(KV_ListSkeletonPoints),
    KV_ROW(KV_ListSkinPoints),
    KV_ROW(KV_ListReferencePoints),
    KV_ROW(KV_FillJointList),
    KV_ROW(KV_InitSelectSkinPoints),
    KV_ROW(KV_CancelSelectSkinPoints),
    KV_ROW(KV_UpdateSkinPointsTF),
    KV_ROW(KV_SkinPointsModifiedEntry),
    KV_ROW(KV_ChangeSkinPointActivation),
    KV_ROW(KV_SetStateSelectedSkinPoints),
    KV_ROW(KV_DeleteSelectedSkinPoints),
    KV_ROW(KV_InitSelectCrossSect),
    KV_ROW(KV_CancelSelectCrossSect),
    KV_ROW(KV_NextSkinPoint),
    KV_ROW(KV_AcceptSkinPoint),
    KV_ROW(KV_MakeSymmetricalSelectInit),
    KV_ROW(KV_MakeSymmetricalSetJoint),
    KV_ROW(KV_MakeSymmetricalAllJoints),
    KV_ROW(KV_MakeSymmetricalCancel),
    // The automatic analysis.
    KV_ROW(KV_AutoGetMaskValues),
    KV_ROW(KV_AutoAnaDelTFActiveOrAllRows),
    KV_ROW(KV_AutoAnalysisInit),
    KV_ROW(KV_AutoAnalysisClose),
    KV_ROW(KV_AACheckButtonDACallback),
    KV_ROW(KV_AAEditDACallback),
    KV_ROW(KV_AutoAnalysisResultSelected),
    KV_ROW(KV_AutoAnalysisResult2KFMS),
    KV_ROW(KV_AutoAnalysisResultClose),
    KV_ROW(KV_AutoAnalysisUpdateManikin),
    KV_ROW(KV_AutoAddCurrentDataset),
    KV_ROW(KV_AutoFileselInit),
    KV_ROW(KV_AutoAnalysisChangeShoes),
    KV_ROW(KV_AutoAnalysisFileSave),
    KV_ROW(KV_AutoAnalysisFileOpen),
    // Geometry from analyses: reach, belt.
    KV_ROW(KV_ComputeReach),
    KV_ROW(KV_FreeReachInit),
    KV_ROW(KV_FreeReachCompute),
    KV_ROW(KV_FreeReachCancel),
    KV_ROW(KV_InitSelectBelt),
    KV_ROW(KV_CancelCollectBeltEnds),
    KV_ROW(KV_ComputeBelt),
    KV_ROW(KV_UpdateForceAna),
    KV_ROW(KV_ForceAnaClearResult),
    KV_ROW(KV_ForceAnaValidateAge),
    KV_ROW(KV_ForceAnaValidateJobStrTime),
    KV_ROW(KV_ForceAnaValidateJobDuration),
    KV_ROW(KV_ForceAnaValidateJobFrequency),
    KV_ROW(KV_ComputeForceOrMoment),
    KV_ROW(KV_VisualFieldInit),
    KV_ROW(KV_VisualFieldResetToDefault),
    {"KV_VisualFieldETChanged", VisualFieldETChangedFn, nullptr},
    KV_ROW(KV_VisualFieldSBChanged),
    KV_ROW(KV_VisualFieldUpdateFlareAngle),
    KV_ROW(KV_VisualFieldCreate),
    KV_ROW(KV_ComputeVisualField),
    KV_ROW(KV_CreateVisualFieldGeometry),
    KV_ROW(KV_WspContourPlotInit),
    KV_ROW(KV_WspContourPlotInitToFirstWsp),
    KV_ROW(KV_WspContourPlotDeInit),
    KV_ROW(KV_WspContourPlotIsConnToWsp),
    KV_ROW(KV_WspContourPlotApply),
    KV_ROW(KV_WspContourPlotSelect),
    KV_ROW(KV_WspContourPlotStopSelect),
    KV_ROW(KV_WspContourPlotSetVisibility),
    KV_ROW(KV_WspContourPlotCreatePlane),
    KV_ROW(KV_WspContourPlotCreateGeo),
    KV_ROW(KV_WspLayerInit),
    KV_ROW(KV_WspLayerIsConnToWsp),
    KV_ROW(KV_WspLayerInitToFirstWsp),
    KV_ROW(KV_WspLayerDeInit),
    KV_ROW(KV_WspLayerApply),
    KV_ROW(KV_WspLayerFilterUpdateCallTF),
    KV_ROW(KV_WspLayerFilterDeInit),
    KV_ROW(KV_WspLayerFilterInit),
    KV_ROW(KV_WspLayerFilterIsConnToTF),
    KV_ROW(KV_LoadKVRIntoAnimSim),
    // Track chains, fixation points, deleting targets, the skin computation
    // and hand postures.
    KV_ROW(KV_TrackChainInit),
    KV_ROW(KV_TrackChainReInit),
    KV_ROW(KV_TrackChainCancel),
    KV_ROW(KV_TrackChainClose),
    KV_ROW(KV_MultiTrackChainInit),
    KV_ROW(KV_MultiTrackChainReInit),
    KV_ROW(KV_MultiTrackChainCancel),
    KV_ROW(KV_MultiTrackChainClose),
    KV_ROW(KV_MultiTrackChainStopSelection),
    KV_ROW(KV_DefineNewFixationPoint),
    KV_ROW(KV_FixationPointOk),
    KV_ROW(KV_CancelNewFixPoint),
    KV_ROW(KV_FixationPointModified),
    KV_ROW(KV_DeleteTargetInit),
    KV_ROW(KV_DeleteTarget),
    KV_ROW(KV_DeleteTargetsAll),
    KV_ROW(KV_TargetHighLightAll),
    KV_ROW(KV_TargetHighLightOff),
    KV_ROW(KV_ComputeSkin),
    KV_ROW(KV_InitHandPosture),
    KV_ROW(KV_HandPostureApply),
    // Printing, workspace images and movie frames.
    KV_ROW(KV_PrintReport),
    KV_ROW(KV_PrintFilesOk),
    KV_ROW(KV_PrintWspScaleFactorChanged),
    // The print window's open, its header fields and the merge switch.
    KV_ROW(KV_PrintReportHeaderInit),
    KV_ROW(KV_PrintInit),
    KV_ROW(KV_PrintWspInit),
    KV_ROW(KV_PrintMergeReportsInit),
};

}  // namespace

// The only function here that other files can call, since the table and the wrapper sit in the
// unnamed namespace. It has to run before a dialog rule calls one of these functions. The table
// has static storage, so its rows stay valid after this returns, and it is passed as a whole
// array, so adding a row needs no count to be changed here.
void KV_RegisterAnalysis(void) { KV_AddCallbackRows(KV_MODEL_ROWS, kModels); }
