// The geometry folder's dialog callbacks, grouped by window, and its calls
// upwards.
#include "app/geometry/callbacks.h"

#include "app/core/kvcallbacks.h"
#include "app/core/manstate.h"
#include "app/core/zoomlights.h"
#include "app/geometry/attachobj.h"
#include "app/geometry/axissel.h"
#include "app/geometry/colcheck.h"
#include "app/geometry/coldetect.h"
#include "app/geometry/creategeo.h"
#include "app/geometry/creategeo_special.h"
#include "app/geometry/deletegeo.h"
#include "app/geometry/forceedit.h"
#include "app/geometry/geoconn.h"
#include "app/geometry/geogroups.h"
#include "app/geometry/geolabel.h"
#include "app/geometry/geonames.h"
#include "app/geometry/hullsurf.h"
#include "app/geometry/interobj.h"
#include "app/geometry/kvlayer.h"
#include "app/geometry/layerdlg.h"
#include "app/geometry/maninfo.h"
#include "app/geometry/manlights.h"
#include "app/geometry/mannamesel.h"
#include "app/geometry/motionsil.h"
#include "app/geometry/movestd.h"
#include "app/geometry/niceskin.h"
#include "app/geometry/rotategeo.h"
#include "app/geometry/selinfo.h"
#include "app/geometry/topoindname.h"
#include "app/geometry/translategeo.h"
#include "app/geometry/translateman.h"

namespace {

// Connects the geometry folder to the rest of the program in two directions. Downwards, the table
// lists the functions of this folder that the dialog may call, grouped by the window or tool they
// serve; KV_RegisterGeometry hands it over as a whole. Upwards, the same function fills two small
// operation tables with function pointers, through which code in the core folder can reach the
// manikin lights and the presentation mode without including geometry headers. Nothing is computed
// here, so a change in behaviour belongs in the module that defines the function.
const DM_FuncMap kModels[] = {
    // The geometry's layer windows and choosers, and the deletion window.
    KV_ROW(KV_LayerSelectModify),
    KV_ROW(KV_LayerSelectWorkFuncEnv),
    KV_ROW(KV_LayerSelectWorkFuncAna),
    KV_ROW(KV_LayerSelectWorkFuncDis),
    KV_ROW(KV_UpdTFFilterEntries),
    KV_ROW(KV_GeoLayerInit),
    KV_ROW(KV_GeoLayerAddInit),
    KV_ROW(KV_CancelAddGeoLayer),
    KV_ROW(KV_LayerFilterInit),
    KV_ROW(KV_LayerFilterUpdateCall),
    KV_ROW(KV_LayerFilterDeInit),
    KV_ROW(KV_RenameLayerInit),
    KV_ROW(KV_RenameLayerWorkFunc),
    KV_ROW(KV_RenameLayer),
    KV_ROW(KV_RenameLayerDefault),
    KV_ROW(KV_DeleteEnvElementAvailable),
    KV_ROW(KV_DeleteEnvElementInit),
    KV_ROW(KV_DeleteEnvElementETModified),
    KV_ROW(KV_DeleteEnvElementRemEntries),
    KV_ROW(KV_DeleteEnvElementOk),
    KV_ROW(KV_DeleteEnvElementCancel),
    KV_ROW(KV_DeleteWholeEnvironment),
    // The create-geometry tool.
    KV_ROW(KV_InitSelectGeoElement),
    KV_ROW(KV_CreateGeoInputETChanged),
    KV_ROW(KV_CreateGeoOutputETChanged),
    KV_ROW(KV_CreateGeoInputNameChanged),
    KV_ROW(KV_CreateGeoSetFocus),
    KV_ROW(KV_CreateGeoElement),
    KV_ROW(KV_CancelCollectingGeomEl),
    KV_ROW(KV_CreateTMFromManikin),
    // The force editor.
    KV_ROW(KV_ForceEditInit),
    KV_ROW(KV_ForceEditDeInit),
    KV_ROW(KV_ForceEditUpdateVectors),
    KV_ROW(KV_ForceEditNewForce),
    KV_ROW(KV_ForceEditNewSupportPoint),
    KV_ROW(KV_ForceEditSelectForceStop),
    KV_ROW(KV_ForceEditSelectSPStop),
    KV_ROW(KV_ForceEditForceModified),
    KV_ROW(KV_ForceEditSupportPointMod),
    KV_ROW(KV_ForceEditDeleteForce),
    KV_ROW(KV_ForceEditDeleteSupportPoint),
    KV_ROW(KV_ForceEditSave),
    KV_ROW(KV_ForceEditOpen),
    // The hull-surface window.
    KV_ROW(KV_HullSurfaceInit),
    KV_ROW(KV_HullSurfaceAddElements),
    KV_ROW(KV_HullSurfaceRemoveElements),
    KV_ROW(KV_HullSurfaceAddAllElements),
    KV_ROW(KV_HullSurfaceRemoveAllElements),
    KV_ROW(KV_HullSurfaceToggleAllElements),
    KV_ROW(KV_HullSurfacePlaneModified),
    KV_ROW(KV_HullSurfaceFlipOrientation),
    KV_ROW(KV_HullSurfaceSmoothScroll),
    KV_ROW(KV_HullSurfaceSmoothModified),
    KV_ROW(KV_HullSurfaceApply),
    KV_ROW(KV_HullSurfaceClearConstraints),
    KV_ROW(KV_HullSurfaceClose),
    KV_ROW(KV_HullSurfaceInitSelection),
    KV_ROW(KV_HullSurfaceCancelESelection),
    KV_ROW(KV_HullSurfaceCancelPSelection),
    KV_ROW(KV_HullSurfaceUpdateHighlight),
    // The manikin tools: presentation skin, eye lights, element names,
    // information, translation, the standard chain and attached objects.
    KV_ROW(KV_RenderManikinNicely),
    KV_ROW(KV_UpdateNiceSkin),
    KV_ROW(KV_SetPresModeFromManikin),
    KV_ROW(KV_UpdateManikinLights),
    KV_ROW(KV_EyeLightsChosen),
    KV_ROW(KV_DeleteLastHighLightedManikinChain),
    KV_ROW(KV_ManikinNameSelectETModified),
    KV_ROW(KV_ManikinNameSelectInitSel),
    KV_ROW(KV_ManikinNameSelectCancel),
    KV_ROW(KV_ManikinNameSelectClearManName),
    KV_ROW(KV_UpdateManInfo),
    KV_ROW(KV_TranslateInit),
    KV_ROW(KV_TranslateByVal),
    KV_ROW(KV_TranslateShow),
    KV_ROW(KV_TranslatePointSelInitSel),
    KV_ROW(KV_TranslatePointSelCancel),
    KV_ROW(KV_TranslatePointSelETModified),
    KV_ROW(KV_TranslateActivate),
    KV_ROW(KV_TranslateDeactivate),
    KV_ROW(KV_TranslateCancel),
    KV_ROW(KV_TranslateSetCancelFunc),
    KV_ROW(KV_TranslateInternalCancelFunc),
    KV_ROW(KV_MoveStdSelectInit),
    KV_ROW(KV_MoveStdSelectCancel),
    KV_ROW(KV_MoveStdETChanged),
    KV_ROW(KV_MoveStdETBodyPntChanged),
    KV_ROW(KV_MoveStdETJointPntChanged),
    KV_ROW(KV_MoveStdETGeoChanged),
    KV_ROW(KV_MoveStdControl),
    KV_ROW(KV_AttachObjectInit),
    KV_ROW(KV_AttachObjectCompute),
    KV_ROW(KV_AttachObjectClose),
    // Connections of geometry to manikins, translating and rotating geometry,
    // and the axis entry.
    KV_ROW(KV_GeoConnectInit),
    KV_ROW(KV_GeoConnectFixedSelInit),
    KV_ROW(KV_GeoConnectDefineFixed),
    KV_ROW(KV_GeoConnectFixedSelCancel),
    KV_ROW(KV_GeoConnectSelCancel),
    KV_ROW(KV_GeoConnectSelInit),
    KV_ROW(KV_GeoConnectSelReInit),
    KV_ROW(KV_GeoConnectDefineGeo2Man),
    KV_ROW(KV_GeoConnectTransDOFSelInit),
    KV_ROW(KV_GeoConnectTransDefineDOF),
    KV_ROW(KV_GeoConnectRotDOFSelInit),
    KV_ROW(KV_GeoConnectRotDefineDOF),
    KV_ROW(KV_GeoConnectTransDOFSelCancel),
    KV_ROW(KV_GeoConnectRotDOFSelCancel),
    KV_ROW(KV_GeoConnectModify),
    KV_ROW(KV_GeoConnectActivate),
    KV_ROW(KV_GeoConnectDisconnect),
    KV_ROW(KV_GeoConnectLoad),
    KV_ROW(KV_GeoConnectSave),
    KV_ROW(KV_GeoConnectCtrlInit),
    KV_ROW(KV_GeoConnectCtrlModified),
    KV_ROW(KV_GeoConnectCtrlFastVisMod),
    KV_ROW(KV_GeoConnectCtrlSelInit),
    KV_ROW(KV_GeoConnectCtrlSelCancel),
    KV_ROW(KV_GeoConnectCtrlOk),
    KV_ROW(KV_GeoConnectCtrlCancel),
    KV_ROW(KV_TranslateGeoInit),
    KV_ROW(KV_TranslateSwitchMode),
    KV_ROW(KV_TranslateGeoByVal),
    KV_ROW(KV_TranslateGeoOk),
    KV_ROW(KV_TranslateGeoCancel),
    KV_ROW(KV_RotateGeoSelectInit),
    KV_ROW(KV_RotateGeoETChanged),
    KV_ROW(KV_RotateGeoApply),
    KV_ROW(KV_RotateGeoShowAxis),
    KV_ROW(KV_RotateGeoAxisInit),
    KV_ROW(KV_RotateGeoSelectCancel),
    KV_ROW(KV_AxisSelectETModified),
    KV_ROW(KV_AxisSelectInitSel),
    KV_ROW(KV_AxisSelectCancel),
    // Renaming geometry.
    KV_ROW(KV_NameGeoObjectInit),
    KV_ROW(KV_NameGeoOldNameModified),
    KV_ROW(KV_NameGeoApply),
    KV_ROW(KV_StopSelectGeoObjects),
    KV_ROW(KV_CancelNameGeoObjects),
    KV_ROW(KV_RenameSwitchBypassFlag),
    // The selection and geometry information windows.
    KV_ROW(KV_SelectInfoNew),
    KV_ROW(KV_SelectInfoCancel),
    KV_ROW(KV_SelectInfoModified),
    KV_ROW(KV_SelectInfoRegisterForNew),
    KV_ROW(KV_InfoSwitchBypassFlag),
    KV_ROW(KV_SelectGeomInfoNew),
    KV_ROW(KV_SelectGeomInfoCancel),
    KV_ROW(KV_SendGeomInfo),
    // The topology object entry and individual geometry names.
    KV_ROW(KV_AutonomTopolSelectETModified),
    KV_ROW(KV_AutonomTopolSelectChoose),
    KV_ROW(KV_AutonomTopolObjectSelected),
    KV_ROW(KV_AutonomTopolSelectInitSel),
    KV_ROW(KV_AutonomTopolSelectCancel),
    KV_ROW(KV_IndividualNameInit),
    KV_ROW(KV_IndividualNameApply),
    KV_ROW(KV_IndividualNameRemove),
    // Geometry labels.
    KV_ROW(KV_GeomLabelInit),
    KV_ROW(KV_GeomLabelGeomObjectModified),
    KV_ROW(KV_GeomLabelSelectInit),
    KV_ROW(KV_GeomLabelSelectCancel),
    KV_ROW(KV_GeomLabelLabelPosModified),
    KV_ROW(KV_GeomLabelLabelTextModified),
    KV_ROW(KV_GeomLabelSetVisibility),
    KV_ROW(KV_GeomLabelSetFontSize),
    KV_ROW(KV_GeomLabelApply),
    KV_ROW(KV_GeomLabelClose),
    KV_ROW(KV_LabelSwitchBypassFlag),
    // Geometry groups.
    KV_ROW(KV_GeomGroupsInit),
    KV_ROW(KV_TF_GeomGroupElemsInit),
    KV_ROW(KV_TF_GeomGroupElem_Modified),
    KV_ROW(KV_GeomGroup_CreateRequest),
    KV_ROW(KV_GeomGroup_Create),
    KV_ROW(KV_GeomGroup_Ungroup),
    KV_ROW(KV_GeomGroupElemAdd_Init),
    KV_ROW(KV_GeomGroupElemAdd_Cancel),
    KV_ROW(KV_GeomGroupElem_Remove),
    KV_ROW(KV_GeomGroupsClose),
    KV_ROW(KV_GeomGroupSwitchBypassFlag),
    // Collision check during the animation.
    KV_ROW(KV_CheckCollisionsInit),
    KV_ROW(KV_CheckCollisionsSetPrecision),
    KV_ROW(KV_CheckCollisionsGeomSelect),
    KV_ROW(KV_CheckCollisionsSelectCancel),
    KV_ROW(KV_CheckCollisionsDelGeomFromLB),
    KV_ROW(KV_CheckCollisionsReset),
    // Collision detection and intersection of objects.
    KV_ROW(KV_ColDetSelectObjects),
    KV_ROW(KV_ColDetCancelSelection),
    KV_ROW(KV_ColDetActive),
    KV_ROW(KV_ColDetDoCheck),
    KV_ROW(KV_ColDetWinVisChanged),
    KV_ROW(KV_ColDetHighLightTestObjects),
    KV_ROW(KV_ColDetReInitNecessary),
    KV_ROW(KV_InterObjInit),
    KV_ROW(KV_InterObjCompute),
    // Motion silhouettes.
    KV_ROW(KV_MotionSilhouetteInit),
    KV_ROW(KV_MotionSilhouetteActivate),
    KV_ROW(KV_MotionSilhouetteSingle),
    KV_ROW(KV_MotionSilhouetteMultiple),
};

}  // namespace

// Has no result and reports no failure to its caller. It has to run before the dialog calls a
// geometry function or the core uses one of the two hooks. The three registrations do not use each
// other's results. A new dialog callback needs its header among the includes and a row in the
// table; this function then stays as it is.
void KV_RegisterGeometry(void) {
  // The call passes no row count, and the table has no closing row, so kModels should stay a true
  // array, whose type carries its length. Functions that C++ code reaches directly have no row:
  // KV_AxisSelectPicked, for instance, is given to KV_InitSelection as a pointer, and
  // KV_AttachObjectCheckName is called from the name entry's callback. KV_AxisSelectInit is
  // missing as well, since it takes function pointers from its caller.
  KV_AddCallbackRows(KV_MODEL_ROWS, kModels);
  // Calls upwards.
  KV_ViewOps view{};
  // This is KV_UpdateManikinLightsFunc, not the KV_UpdateManikinLights that stands in the table
  // above. The two names differ only in their ending, so take care not to swap the hook and the
  // dialog callback. Any other member of the structure keeps the null that the empty braces gave
  // it.
  view.updateManikinLights = KV_UpdateManikinLightsFunc;
  // Comes after the assignment, so the structure is complete when its address is passed on.
  KV_SetViewOps(&view);
  KV_ActiveManikinOps active{};
  // The same function is also a row of the table, so it is reached both from the dialog and from
  // the core through this pointer. A change to its parameters or result must therefore suit both
  // uses.
  active.setPresModeFromManikin = KV_SetPresModeFromManikin;
  // As with the view operations, members not set above are passed as null. A further upward call
  // would be assigned between the declaration and this line.
  KV_SetActiveManikinOps(&active);
}
