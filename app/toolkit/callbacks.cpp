// The toolkit folder's dialog callbacks, grouped by window, and its calls
// upwards.
#include "app/toolkit/callbacks.h"

#include <string>

#include "app/core/appcntxt.h"
#include "app/core/kvcallbacks.h"
#include "app/core/kvworkspace.h"
#include "app/core/prefman.h"
#include "app/core/skinlib.h"
#include "app/core/zoomlights.h"
#include "app/toolkit/camfile.h"
#include "app/toolkit/camrotwin.h"
#include "app/toolkit/coordentry.h"
#include "app/toolkit/geostat.h"
#include "app/toolkit/globe.h"
#include "app/toolkit/imgimport.h"
#include "app/toolkit/kvcamera.h"
#include "app/toolkit/kvcameragui.h"
#include "app/toolkit/kvcolmat.h"
#include "app/toolkit/kvcommonfsb.h"
#include "app/toolkit/kvdirselect.h"
#include "app/toolkit/kvgeonameselect.h"
#include "app/toolkit/kvgrid.h"
#include "app/toolkit/kvmancheck.h"
#include "app/toolkit/kvpointselect.h"
#include "app/toolkit/kvpreview.h"
#include "app/toolkit/kvprogress.h"
#include "app/toolkit/percentilerange.h"
#include "app/toolkit/select.h"
#include "app/toolkit/selectjoints.h"
#include "app/toolkit/sightana.h"
#include "app/toolkit/skinsurfsel.h"
#include "app/toolkit/trackview.h"

namespace {

using kv_callbacks::ArgOf;
using kv_callbacks::Fn;
using kv_callbacks::SetResult;
using kv_callbacks::TextArg;

// A custom colour button's event from its rule: the button and the event
// bits (select 1024, double select 4096).
int ColMatCallbackFromDialog(DM_ID button, int evmask) {
  DM_CallBackArgs event{};
  event.object = button;
  event.evmask = static_cast<DM_UInt>(evmask);
  return KV_ColMat_CallbackFromDlg(&event);
}

DM_Boolean ColMatCallbackFn(DM_UInt argc, const DM_Value* argv, DM_Value* retval) {
  return Fn<&ColMatCallbackFromDialog>()(argc, argv, retval);
}

// A globe callback of a table row and a typed text from its rule.
template <int (*F)(int, const char*)>
DM_Boolean GlobeRowTextFn(DM_UInt argc, const DM_Value* argv, DM_Value* retval) {
  std::string keep;
  const char* given = TextArg(argc > 1 ? &argv[1] : nullptr, keep);
  SetResult(retval, F(ArgOf<int>::Get(argc > 0 ? &argv[0] : nullptr), given));
  return DM_TRUE;
}

const DM_FuncMap kCallbacks[] = {
    KV_ROW(KV_ColMat_Close),
    KV_ROW(KV_ColMat_Apply),
    {"KV_ColMat_CallbackFromDlg", ColMatCallbackFn, nullptr},
    KV_ROW(KV_ColMat_UpdateColorValues),
    KV_ROW(KV_ColMat_SliderScroll),
    KV_ROW(KV_ColMat_EditTextModified),
    KV_ROW(KV_ColMat_TextureFileModified),
    KV_ROW(KV_ColMat_SetCustomColorMode),
    KV_ROW(KV_ColMat_CheckCaller),
    // The toolkit's progress window.
    KV_ROW(KV_UpdateProgressAbort),
    KV_ROW(KV_UpdateProgressGetAbortedFlag),
    // The toolkit's percentile ranges and skin surface choice.
    KV_ROW(KV_PercentileRangeInit),
    KV_ROW(KV_PercentileRangeCreateGeo),
    KV_ROW(KV_SkinSurfaceSelected),
    KV_ROW(KV_SkinSurfaceChoiceOpen),
    // The toolkit's point, direction and geometry-name entries and the
    // parent-group choice.
    KV_ROW(KV_PointSelectInitSel),
    KV_ROW(KV_PointSelectCancel),
    KV_ROW(KV_PointSelectETModified),
    KV_ROW(KV_DirSelectInitSel),
    KV_ROW(KV_DirSelectInvert),
    KV_ROW(KV_DirSelectCancel),
    KV_ROW(KV_DirSelectETModified),
    KV_ROW(KV_GeometryNameSelectInitSel),
    KV_ROW(KV_GeometryNameSelectCancel),
    KV_ROW(KV_GeometryNameSelectETModified),
    KV_ROW(KV_GeoParentSelected),
    // The toolkit's grids, their window, the options' grid page and the
    // visibility window.
    KV_ROW(KV_GridAdd),
    KV_ROW(KV_GridEdit),
    KV_ROW(KV_GridEditSelected),
    KV_ROW(KV_GridModified),
    KV_ROW(KV_GridDefault),
    KV_ROW(KV_GridDelete),
    KV_ROW(KV_GridSelect),
    KV_ROW(KV_GridStopSelect),
    KV_ROW(KV_GridSelectHipCenter),
    KV_ROW(KV_GridSelectCMCallback),
    KV_ROW(KV_GridListSelected),
    KV_ROW(KV_GridVisibilityInitToFirstWsp),
    KV_ROW(KV_GridVisibilityDeInit),
    KV_ROW(KV_GridVisibilityUpdate),
    // The toolkit's globe and user-defined views.
    KV_ROW(KV_GlobeInit),
    KV_ROW(KV_GlobeInitToFirstWsp),
    KV_ROW(KV_GlobeFixSight),
    KV_ROW(KV_GlobeRotSight),
    KV_ROW(KV_GlobeIsConnToWsp),
    KV_ROW(KV_GlobeDeInit),
    KV_ROW(KV_GlobeWspViewAdd),
    KV_ROW(KV_GlobeWspViewRemove),
    {"KV_GlobeWspViewRename", GlobeRowTextFn<KV_GlobeWspViewRename>, nullptr},
    KV_ROW(KV_GlobeWspViewChange),
    {"KV_GlobeWspViewSetKey", GlobeRowTextFn<KV_GlobeWspViewSetKey>, nullptr},
    KV_ROW(KV_GlobeWspViewSetIgnoreFlag),
    // The sight analysis window.
    KV_ROW(KV_InitSightAnalysis),
    KV_ROW(KV_SightAnaResetZoom),
    // The common data-set file selection.
    KV_ROW(KV_NGCommonFSBSetType),
    KV_ROW(KV_NGCommonFSBOpen),
    // The camera overview and definition windows.
    KV_ROW(KV_CameraInit),
    KV_ROW(KV_CameraAdd),
    KV_ROW(KV_CameraDeleteSelected),
    KV_ROW(KV_CameraEdit),
    KV_ROW(KV_CameraEditSelected),
    KV_ROW(KV_CameraDefApply),
    KV_ROW(KV_CameraRotationOk),
    KV_ROW(KV_CameraRotate),
    KV_ROW(KV_CameraRotateSelected),
    KV_ROW(KV_CameraRotateSB),
    KV_ROW(KV_CameraRotateET),
    KV_ROW(KV_CameraRotationReset),
    KV_ROW(KV_CameraShowSelected),
    KV_ROW(KV_CameraNameChanged),
    KV_ROW(KV_CameraHighlightSelected),
    KV_ROW(KV_CameraHighlightNone),
    KV_ROW(KV_CameraShow),
    KV_ROW(KV_CameraViewPyramidShow),
    KV_ROW(KV_CameraViewPyramidDepthChgd),
    KV_ROW(KV_CameraViewPyramidCreateAsGeo),
    // The image import and its image workspaces.
    KV_ROW(KV_ImportImgInit),
    KV_ROW(KV_ImportImgGetImageSearchPath),
    KV_ROW(KV_ImportImgAddImage),
    KV_ROW(KV_ImportImgAddImgGetFilename),
    KV_ROW(KV_ImportImgLoadCalibFile),
    KV_ROW(KV_ImportImgWorkspaceCreate),
    KV_ROW(KV_ImportImgRemoveImage),
    KV_ROW(KV_ImportImgRemAllEnt),
    KV_ROW(KV_ImportImgGetNumberOfWsp),
    KV_ROW(KV_ImportImgViewReset),
    KV_ROW(KV_ImportImgInstallBackground),
    KV_ROW(KV_ImportImgSepPosturesChanged),
    KV_ROW(KV_ImportImgSaveMSBeforeSync),
    KV_ROW(KV_ImportImgSyncWorkspaces),
    KV_ROW(KV_ImportImgSetUpdateWorkspace),
    // Camera files.
    KV_ROW(KV_CamerasSave),
    KV_ROW(KV_CamerasLoad),
    // Data-set previews and the PDF manuals.
    KV_ROW(KV_Preview),
    KV_ROW(KV_GeneratePreview),
    KV_ROW(KV_SetDefaultIcon),
    KV_ROW(KV_SavePreview),
    KV_ROW(KV_DeletePreview),
    KV_ROW(KV_CheckGIF),
    KV_ROW(KV_ShowPDFDocument),
    // Joint selection and load distribution.
    KV_ROW(KV_SelectJointsInit),
    KV_ROW(KV_SelectJointsClose),
    KV_ROW(KV_SelectJointsModified),
    KV_ROW(KV_SelectJointsUpdate),
    KV_ROW(KV_SelectJointsDelete),
    KV_ROW(KV_SelectJointsShowCBs),
    KV_ROW(KV_SelectJointsSelDeselectAll),
    KV_ROW(KV_TFSelDeselectAll),
    KV_ROW(KV_LoadDistributionUpdate),
    KV_ROW(KV_LoadDistributionClose),
    // Manikin checks and the nation-dependent lists.
    KV_ROW(KV_CheckActiveManikin),
    KV_ROW(KV_CheckAdultActiveManikin),
    KV_ROW(KV_UpdateAccelerationRange),
    KV_ROW(KV_UpdateAgeGroups),
};

const DM_FuncMap kModels[] = {
    KV_ROW(KV_ColMat_CheckWindow),
};

}  // namespace

void KV_RegisterToolkit(void) {
  KV_AddCallbackRows(KV_CALLBACK_ROWS, kCallbacks);
  KV_AddCallbackRows(KV_MODEL_ROWS, kModels);
  // Calls upwards.
  KV_SelectionOps selection{};
  selection.init = KV_SelectInit;
  selection.timerExpired = KV_SelectTimerExpired;
  selection.selectedObjects = KV_GetListOfSelectedObjects;
  selection.setFilter = KV_SelectSetSelectFilter;
  selection.setWorkFunc = KV_SelectSetWorkFunc;
  selection.setCancelFunc = KV_SelectSetCancelFunc;
  KV_SetSelectionOps(&selection);
  KV_ViewOps view{};
  view.worldCoordinatesOnViewPlane = KV_GetWorldCoordinatesOnViewPlane;
  view.trackViewCentreKey = KV_TrackViewCentreKey;
  KV_SetViewOps(&view);
  KV_GridOps grid{};
  grid.visibilityUpdateRectangle = KV_GridVisibilityUpdateRectangle;
  grid.updateHighlight = KV_GridUpdateHighlight;
  grid.readOptions = KV_GridReadGridOptions;
  grid.writeOptions = KV_GridWriteGridOptions;
  KV_SetGridOps(&grid);
  KV_PrefmanSetColourEditor(KV_ColMat_Init);
  KV_SkinLibSetPreviewCheck(KV_CheckGIF);
}
