// The vehicle folder's dialog callbacks, grouped by window, and its calls
// upwards.
#include "app/vehicle/callbacks.h"

#include "app/core/kvcallbacks.h"
#include "app/core/options.h"
#include "app/vehicle/camviews.h"
#include "app/vehicle/configfiles.h"
#include "app/vehicle/eichtrans.h"
#include "app/vehicle/hpointset.h"
#include "app/vehicle/korvel_sitzt.h"
#include "app/vehicle/manlogo.h"
#include "app/vehicle/maxforce.h"
#include "app/vehicle/packagedef.h"
#include "app/vehicle/packagegeo.h"
#include "app/vehicle/saetempl.h"
#include "app/vehicle/seatdefwindow.h"
#include "app/vehicle/seatstiffness.h"
#include "app/vehicle/semiautograsp.h"
#include "app/vehicle/targetdef.h"
#include "app/vehicle/targetmod.h"

namespace {

const DM_FuncMap kModels[] = {
    // Configuration files, camera views, calibration transforms.
    KV_ROW(KV_SaveDefaultConfigFile),
    KV_ROW(KV_SaveAConfigFile),
    KV_ROW(KV_LoadAConfigFile),
    KV_ROW(KV_CameraViewsAddEntry),
    KV_ROW(KV_CameraViewsInit),
    KV_ROW(KV_CameraViewsRemoveEntry),
    KV_ROW(KV_CameraViewsApply),
    KV_ROW(KV_CameraViewsSetActivation),
    KV_ROW(KV_CameraCalInit),
    KV_ROW(KV_EichTransInit),
    KV_ROW(KV_EichTransCompute),
    KV_ROW(KV_EichTransAdd),
    KV_ROW(KV_EichTransSelectInit),
    KV_ROW(KV_EichTransSelectCancel),
    KV_ROW(KV_EichTransETChanged),
    KV_ROW(KV_EichTransLegControl),
    KV_ROW(KV_EichTransLoad),
    KV_ROW(KV_EichTransSave),
    KV_ROW(KV_EichTransCheck),
    KV_ROW(KV_SetLogoParameter),
    KV_ROW(KV_GetLogoParameter),
    KV_ROW(KV_SelectLogoName),
    KV_ROW(KV_MaxForceInit),
    KV_ROW(KV_MaxForceClose),
    KV_ROW(KV_MaxForceClearMask),
    KV_ROW(KV_MaxForceJointModified),
    KV_ROW(KV_MaxForceBPModified),
    KV_ROW(KV_MaxForceTypeModified),
    KV_ROW(KV_MaxForceSelectCancel),
    // The maximum-force window's joint and body-point choice.
    KV_ROW(KV_MaxForceSelectJointInit),
    KV_ROW(KV_MaxForceSelectBPInit),
    // Targets on the body.
    KV_ROW(KV_TargetDefInitDialoIDs),
    KV_ROW(KV_TargetDefInit),
    KV_ROW(KV_TargetDefBodySegment),
    KV_ROW(KV_TargetDefSetSelectionMode),
    KV_ROW(KV_TargetDefInitSelect),
    KV_ROW(KV_TargetDefGeomPointSpecified),
    KV_ROW(KV_TargetDefETChanged),
    KV_ROW(KV_TargetDefRadiusActivate),
    KV_ROW(KV_TargetDefRadiusChanged),
    KV_ROW(KV_TargetDefCreate),
    KV_ROW(KV_TargetDefSelectCancel),
    KV_ROW(KV_TargetDefCancel),
    KV_ROW(KV_TargetModInit),
    KV_ROW(KV_TargetModInitSelect),
    KV_ROW(KV_TargetModModify),
    KV_ROW(KV_TargetModETChanged),
    KV_ROW(KV_TargetModValueChanged),
    KV_ROW(KV_TargetModScroll),
    KV_ROW(KV_TargetModApply),
    KV_ROW(KV_TargetModReset),
    KV_ROW(KV_TargetModCancel),
    KV_ROW(KV_TargetModCancelSelect),
    KV_ROW(KV_TargetModUpdPoint),
    // Semi-automatic grasping.
    KV_ROW(KV_SemiAutoGraspInit),
    KV_ROW(KV_SemiAutoGraspDeInit),
    KV_ROW(KV_SemiAutoGraspActive),
    KV_ROW(KV_SemiAutoGraspSelHandType),
    KV_ROW(KV_SemiAutoGraspSelHandPosture),
    KV_ROW(KV_SemiAutoGraspSetGripAxis),
    KV_ROW(KV_SemiAutoGraspTransChanged),
    KV_ROW(KV_SemiAutoGraspRotChanged),
    KV_ROW(KV_SemiAutoGraspStartTrackball),
    KV_ROW(KV_SemiAutoGraspFinishTrackball),
    KV_ROW(KV_SemiAutoGraspCloseHand),
    KV_ROW(KV_SemiAutoGraspCalcGraspCenter),
    // SAE templates and vehicle packages.
    KV_ROW(KV_SAETemplInit),
    KV_ROW(KV_SAETemplCreate),
    KV_ROW(KV_SAETemplOpen),
    KV_ROW(KV_SAETemplSave),
    KV_ROW(KV_SAETemplUpdate),
    KV_ROW(KV_SAETemplModified),
    KV_ROW(KV_SAETemplDisplayParts),
    KV_ROW(KV_SAETemplUpdateParts),
    KV_ROW(KV_SAETemplCopy),
    KV_ROW(KV_SAETemplDesignModified),
    KV_ROW(KV_SAETemplWorkspaceUpdate),
    KV_ROW(KV_SAEJ941J1052Modified),
    KV_ROW(KV_SAEJ941H1052GetFromTemplate),
    KV_ROW(KV_PackageDefCallback),
    KV_ROW(KV_PackageReady),
    KV_ROW(KV_PackageDefCallbackET),
    KV_ROW(KV_PackageGeoCallback),
    KV_ROW(KV_PackageGeoCallbackScroller),
    KV_ROW(KV_PackageGeoCallbackET),
    KV_ROW(KV_PackageAdjCallback),
    KV_ROW(KV_SeatDefInit),
    KV_ROW(KV_SeatDefApply),
    KV_ROW(KV_SeatDefOpen),
    KV_ROW(KV_SeatDefSaveAs),
    KV_ROW(KV_SeatDefDelete),
    KV_ROW(KV_SeatDefAdjDefParaMod),
    KV_ROW(KV_SeatDefHeightAdjChanged),
    KV_ROW(KV_SeatDefLongAdjChanged),
    KV_ROW(KV_SeatDefInitAdjPar),
    KV_ROW(KV_SeatDefListToCurAdjPar),
    KV_ROW(KV_SeatDefDeleteSelectedEntries),
    KV_ROW(KV_SeatStiffnessSelected),
    KV_ROW(KV_SeatDefCreateTravelField),
    KV_ROW(KV_SeatDefImportUSS),
    // Seat definition: the seat geometry, layers, colours and stiffness.
    KV_ROW(KV_SeatDefDeleteGeo),
    KV_ROW(KV_SeatDefSetDefaultLayer),
    KV_ROW(KV_SeatDefCMCallback),
    KV_ROW(KV_SeatStiffnessNew),
    KV_ROW(KV_SeatStiffnessReset),
    KV_ROW(KV_SeatStiffnessCreateRefPoints),
    // Seat stiffness: placing the seat at a measurement, its angle, calibration.
    KV_ROW(KV_SeatStiffnessUpdateDistances),
    KV_ROW(KV_SeatDefSeatAngleModified),
    KV_ROW(KV_SeatDefSeatAngleAccept),
    KV_ROW(KV_SeatDefPositionSeat),
    KV_ROW(KV_SeatDefRestoreSeat),
    KV_ROW(KV_SeatDefCalibrate),
    // The seated manikin's contact contour.
    KV_ROW(KV_KTC_TamberContourOpen),
    KV_ROW(KV_KTC_TamberContourClose),
    KV_ROW(KV_KTC_TamberContourInit),
    KV_ROW(KV_KTC_TamberContourDeActivate),
    KV_ROW(KV_KTC_TamberContourSetLayer),
    KV_ROW(KV_KTC_TamberContourGeomCreate),
    KV_ROW(KV_KTC_TamberContourNewWithoutClosingWindow),
    KV_ROW(KV_KorvelSitztCMCallback),
    KV_ROW(KV_KorvelSitztSetHelpTopic),
    // The H-point set-up.
    KV_ROW(KV_HPointInitSetup),
    KV_ROW(KV_HPointMaskDataChanged),
    KV_ROW(KV_HPointCanvasFunc),
    KV_ROW(KV_HPointSetStatus),
};

}  // namespace

void KV_RegisterVehicle(void) {
  KV_AddCallbackRows(KV_MODEL_ROWS, kModels);
  // Calls upwards.
  KV_OptionsWindowOps options{};
  options.hpointSetUserDefined = KV_HPointSetUserDefined;
  KV_SetOptionsWindowOps(&options);
}
