#include "app/shell/kvbinding.h"

#include <cstdlib>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "app/analysis/angleana.h"
#include "app/analysis/bodymass.h"
#include "app/analysis/clutchpedal.h"
#include "app/analysis/compskin.h"
#include "app/analysis/crosssect.h"
#include "app/analysis/distana.h"
#include "app/analysis/fixation.h"
#include "app/analysis/geoverify.h"
#include "app/analysis/guicomfort.h"
#include "app/analysis/handposture.h"
#include "app/analysis/kvauto.h"
#include "app/analysis/kvautodesc.h"
#include "app/analysis/kvautoresult.h"
#include "app/analysis/kvprint.h"
#include "app/analysis/lumbarcur.h"
#include "app/analysis/makesym.h"
#include "app/analysis/multitrackchain.h"
#include "app/analysis/posturepreferencerating.h"
#include "app/analysis/skinpts.h"
#include "app/analysis/targetdel.h"
#include "app/analysis/trackchain.h"
#include "app/analysis/wspimage.h"
// Geometry from analyses.
#include "app/analysis/beltana.h"
#include "app/analysis/contourplot.h"
#include "app/analysis/forceana.h"
#include "app/analysis/kvr.h"
#include "app/analysis/reach.h"
#include "app/analysis/visfield.h"
#include "app/analysis/wsplayer.h"
#include "app/anthroeditor/kvanthroeditor.h"
#include "app/autonomy/autonomfunc.h"
// Seat and pedal export, motion solver interface.
#include "app/autonomy/motsiminterface.h"
#include "app/autonomy/seatpedalexport.h"
#include "app/autonomy/textdisplay.h"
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
#include "app/motion/animsim.h"
#include "app/motion/dbbmotionsimulation.h"
#include "app/motion/genmovie.h"
#include "app/motion/inbetween.h"
#include "app/motion/motionphaseeditor_window.h"
#include "app/motion/phaseedit.h"
#include "app/motion/simulator.h"
#include "app/motion/traject.h"
#include "app/motion/trajectsfrommotion.h"
#include "app/motion/vis_moments.h"
// The motion library, the car entry analysis and the triangle-mesh contour.
#include "app/autonomy/anthroreference.h"
#include "app/autonomy/dbbmotionassessment.h"
#include "app/autonomy/dbbmotionassessmentconfig.h"
#include "app/autonomy/jointcapacityassessment.h"
#include "app/autonomy/keyframemotionsimulation.h"
#include "app/autonomy/pammotionvis.h"
#include "app/core/appcntxt.h"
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
#include "app/motion/carentry.h"
#include "app/motion/motionlib.h"
#include "app/motion/trianglemeshcontour.h"
#include "app/posture/bodymeas.h"
#include "app/posture/h30model.h"
#include "app/posture/kvdelman.h"
#include "app/posture/motionranges.h"
#include "app/posture/movejointwin.h"
#include "app/posture/optangle.h"
#include "app/posture/parametricalposture.h"
#include "app/posture/postlib.h"
#include "app/posture/preadjpoint.h"
#include "app/posture/restrfix.h"
#include "app/posture/restrgrasp.h"
#include "app/posture/restriction.h"
#include "app/posture/restrorient.h"
#include "app/posture/restrpelvis.h"
#include "app/posture/restrrows.h"
#include "app/posture/rotman.h"
#include "app/posture/shoes.h"
#include "app/scene/ParaObjectWindow.h"
#include "app/scene/ParamSceneWindow.h"
#include "app/scene/softwaremodulecall.h"
#include "app/shell/automove.h"
#include "app/shell/autosave.h"
#include "app/shell/custfunc.h"
#include "app/shell/filemenu.h"
#include "app/shell/kvstartup.h"
#include "app/shell/macroedit.h"
#include "app/shell/macrorec.h"
#include "app/shell/manikincreate.h"
#include "app/shell/modules.h"
#include "app/shell/prefenv.h"
#include "app/shell/restrstate.h"
#include "app/shell/wizard.h"
#include "app/toolkit/camfile.h"
#include "app/toolkit/camrotwin.h"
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
#include "app/toolkit/selectjoints.h"
#include "app/toolkit/sightana.h"
#include "app/toolkit/skinsurfsel.h"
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
#include "app/vehicle/semiautograsp.h"
#include "app/vehicle/targetdef.h"
#include "app/vehicle/targetmod.h"
#include "base/baseutils.h"

namespace {

// One argument of the dialog as the function's parameter type.
template <typename T>
struct ArgOf {
  static T Get(const DM_Value* v) {
    if constexpr (std::is_same_v<T, const char*> || std::is_same_v<T, char*>) {
      return v && v->type == DT_string ? v->value.string : nullptr;
    } else if constexpr (std::is_pointer_v<T>) {
      return v && v->type == DT_pointer ? static_cast<T>(v->value.pointer) : nullptr;
    } else {
      static_assert(std::is_integral_v<T>, "argument type");
      if (!v) return T{};
      switch (v->type) {
        case DT_boolean:
          return static_cast<T>(v->value.boolean);
        case DT_object:
        case DT_color:
        case DT_cursor:
        case DT_font:
        case DT_function:
          return static_cast<T>(v->value.object);
        case DT_integer:
        case DT_enum:
          return static_cast<T>(v->value.integer);
        default:
          return T{};
      }
    }
  }
};

template <typename R>
void SetResult(DM_Value* retval, R r) {
  if (!retval) return;
  if constexpr (std::is_pointer_v<R>) {
    retval->type = DT_pointer;
    retval->value.pointer = const_cast<void*>(static_cast<const void*>(r));
  } else {
    retval->type = DT_integer;
    retval->value.integer = static_cast<DM_Int>(r);
  }
}

template <typename F>
struct Adapter;

// A function of plain arguments: each taken from the dialog's argument of
// its position (missing ones are zero), the result handed back as an
// integer.
template <typename R, typename... A>
struct Adapter<R (*)(A...)> {
  template <R (*F)(A...), std::size_t... I>
  static DM_Boolean Call(DM_UInt argc, const DM_Value* argv, DM_Value* retval,
                         std::index_sequence<I...>) {
    auto arg = [&](std::size_t i) { return i < argc ? &argv[i] : nullptr; };
    if constexpr (std::is_void_v<R>) {
      F(ArgOf<A>::Get(arg(I))...);
      if (retval) retval->type = DT_void;
    } else {
      SetResult(retval, F(ArgOf<A>::Get(arg(I))...));
    }
    return DM_TRUE;
  }
  template <R (*F)(A...)>
  static DM_Boolean Proc(DM_UInt argc, const DM_Value* argv, DM_Value* retval) {
    return Call<F>(argc, argv, retval, std::index_sequence_for<A...>{});
  }
};

template <auto F>
constexpr DM_FuncProc Fn() {
  return &Adapter<decltype(F)>::template Proc<F>;
}

#define KV_ROW(f) \
  { #f, Fn < &f>(), nullptr }

// The table field's saved content as the rule's text result.
DM_Boolean GetTfSaveContFn(DM_UInt argc, const DM_Value* argv, DM_Value* retval) {
  const char* text = nullptr;
  const int rc = KV_GetTfSaveCont(ArgOf<DM_ID>::Get(argc > 0 ? &argv[0] : nullptr),
                                  ArgOf<int>::Get(argc > 1 ? &argv[1] : nullptr),
                                  ArgOf<int>::Get(argc > 2 ? &argv[2] : nullptr), &text);
  if (retval) {
    retval->type = DT_string;
    retval->value.string = const_cast<char*>(rc == 0 && text ? text : "");
  }
  return DM_TRUE;
}

// KV_WorkspaceCreate from the dialog: parent, minimum height and width.
int WorkspaceCreateFromDialog(DM_ID parent, int minHeight, int minWidth) {
  return KV_WorkspaceCreate(parent, minHeight, minWidth, nullptr);
}
DM_Boolean WorkspaceCreateFn(DM_UInt argc, const DM_Value* argv, DM_Value* retval) {
  return Fn<&WorkspaceCreateFromDialog>()(argc, argv, retval);
}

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

// An edited restriction cell from its rule: kind, row, column and the
// previous text, which the rule hands over as an integer when it reads as
// one.
DM_Boolean RestrTfModifiedFn(DM_UInt argc, const DM_Value* argv, DM_Value* retval) {
  auto arg = [&](DM_UInt i) { return i < argc ? &argv[i] : nullptr; };
  std::string previous;
  if (const DM_Value* v = arg(3)) {
    if (v->type == DT_string && v->value.string)
      previous = v->value.string;
    else if (v->type == DT_integer)
      previous = std::to_string(v->value.integer);
  }
  SetResult(retval, KV_RestrTfModified(ArgOf<int>::Get(arg(0)), ArgOf<int>::Get(arg(1)),
                                       ArgOf<int>::Get(arg(2)), previous.c_str()));
  return DM_TRUE;
}

// A text argument whichever type the dialog made of it: a text that reads
// as an integer ("7" typed as a key or a name, a shoe model named by a
// number) arrives as one and is handed on as the text it was. Null when the
// argument is neither.
const char* TextArg(const DM_Value* v, std::string& keep) {
  if (!v) return nullptr;
  if (v->type == DT_string) return v->value.string;
  if (v->type == DT_integer) {
    keep = std::to_string(v->value.integer);
    return keep.c_str();
  }
  return nullptr;
}

// The shoe model chosen.
DM_Boolean ChangeShoesFn(DM_UInt argc, const DM_Value* argv, DM_Value* retval) {
  std::string keep;
  const char* name = TextArg(argc > 0 ? &argv[0] : nullptr, keep);
  SetResult(retval, KV_ChangeShoes(name ? name : ""));
  return DM_TRUE;
}

// The joint name typed or picked for the move-joint window.
DM_Boolean MoveJointSetJointFn(DM_UInt argc, const DM_Value* argv, DM_Value* retval) {
  std::string keep;
  const char* name = TextArg(argc > 0 ? &argv[0] : nullptr, keep);
  SetResult(retval, KV_MoveJointSetJoint(name ? name : ""));
  return DM_TRUE;
}

// A joint of the optimal-angle table: its id arrives as the text the row
// keeps (a handle wider than the dialog's integers).
DM_Boolean OptimalAnglesMoveJointFn(DM_UInt argc, const DM_Value* argv, DM_Value* retval) {
  std::string keep;
  const char* text = TextArg(argc > 0 ? &argv[0] : nullptr, keep);
  char* end = nullptr;
  const long long id = text ? std::strtoll(text, &end, 10) : 0;
  const bool number = text && end != text && *end == '\0';
  SetResult(retval, KV_OptimalAnglesMoveJoint(number ? static_cast<long>(id) : -1));
  return DM_TRUE;
}

// A globe callback of a table row and a typed text from its rule.
template <int (*F)(int, const char*)>
DM_Boolean GlobeRowTextFn(DM_UInt argc, const DM_Value* argv, DM_Value* retval) {
  std::string keep;
  const char* given = TextArg(argc > 1 ? &argv[1] : nullptr, keep);
  SetResult(retval, F(ArgOf<int>::Get(argc > 0 ? &argv[0] : nullptr), given));
  return DM_TRUE;
}

// A visual-field edit text and its content (a text that reads as an integer
// arrives as one).
DM_Boolean VisualFieldETChangedFn(DM_UInt argc, const DM_Value* argv, DM_Value* retval) {
  std::string keep;
  const char* text = TextArg(argc > 1 ? &argv[1] : nullptr, keep);
  SetResult(retval,
            KV_VisualFieldETChanged(ArgOf<DM_ID>::Get(argc > 0 ? &argv[0] : nullptr), text));
  return DM_TRUE;
}

// Shell names (the application shell's group, in its order, as the
// functions exist), then the base library's edition.
const DM_FuncMap kCallbacks[] = {
    {"KV_WorkspaceCreate", WorkspaceCreateFn, nullptr},
    KV_ROW(KV_WorkspaceDisableClose),
    KV_ROW(KV_WspSetManikinShadeMode),
    KV_ROW(KV_WspSetGeometryShadeMode),
    KV_ROW(KV_WspSetVisibility),
    KV_ROW(KV_WspSetShadowVisMode),
    KV_ROW(KV_WspGetShadowAvailableFlag),
    KV_ROW(KV_UpdateAnalysis),
    KV_ROW(KV_InitKorvel),
    KV_ROW(KV_New),
    KV_ROW(KV_QuitKorvel),
    KV_ROW(KV_FileMenuOpen),
    KV_ROW(KV_FileMenuSave),
    KV_ROW(KV_FileMenuImport),
    KV_ROW(KV_FileMenuExport),
    KV_ROW(KV_FileMenuExportPicture),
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
    KV_ROW(KV_PrefmanChangeColorCallback),
    KV_ROW(KV_PrefmanChangeColor),
    KV_ROW(KV_PrefenvChangeColorCallback),
    KV_ROW(KV_PrefenvCancel),
    KV_ROW(KV_SetIndColorInit),
    KV_ROW(KV_SetIndIsolinesInit),
    KV_ROW(KV_BackgroundCMCallback),
    KV_ROW(KV_ColMat_Close),
    KV_ROW(KV_ColMat_Apply),
    {"KV_ColMat_CallbackFromDlg", ColMatCallbackFn, nullptr},
    KV_ROW(KV_ColMat_UpdateColorValues),
    KV_ROW(KV_ColMat_SliderScroll),
    KV_ROW(KV_ColMat_EditTextModified),
    KV_ROW(KV_ColMat_TextureFileModified),
    KV_ROW(KV_ColMat_SetCustomColorMode),
    KV_ROW(KV_ColMat_CheckCaller),
    // The automatic-movement window.
    KV_ROW(KV_StartAutoMove),
    KV_ROW(KV_StopAutoMove),
    KV_ROW(KV_AutoMovePrePositionSwitched),
    KV_ROW(KV_SetDefaultPosture),
    KV_ROW(KV_UpdateAutmovRestrictions),
    KV_ROW(KV_UpdateAutomaticMovement),
    KV_ROW(KV_CloseAutomaticMovement),
    KV_ROW(KV_ForcePostureModelIsEnabled),
    // The toolkit's progress window.
    KV_ROW(KV_UpdateProgressAbort),
    KV_ROW(KV_UpdateProgressGetAbortedFlag),
    // The toolkit's percentile ranges and skin surface choice.
    KV_ROW(KV_PercentileRangeInit),
    KV_ROW(KV_PercentileRangeCreateGeo),
    KV_ROW(KV_SkinSurfaceSelected),
    KV_ROW(KV_SkinSurfaceChoiceOpen),
    KV_ROW(GetKorvelBranchSolution),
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
    // The task editor: the window and the tables' row operations.
    KV_ROW(KV_InitRestrict),
    KV_ROW(KV_DeInitRestrict),
    KV_ROW(KV_CloseRestrEditor),
    KV_ROW(KV_DeleteAllRestrict),
    KV_ROW(KV_UpdateTargetDistances),
    KV_ROW(KV_NewRestriction),
    KV_ROW(KV_CancelResDefinition),
    KV_ROW(KV_DeleteRestrict),
    KV_ROW(KV_ChangeResActivity),
    {"KV_RestrTfModified", RestrTfModifiedFn, nullptr},
    KV_ROW(KV_RestrActiveRow),
    KV_ROW(KV_RestrActiveColumn),
    KV_ROW(KV_SetOrientationVector),
    KV_ROW(KV_InvertOrientationVector),
    KV_ROW(KV_SetOrientationType),
    // Element orientations: the direction cells of a row.
    KV_ROW(KV_SetDirectionVector),
    KV_ROW(KV_InvertDirectionVector),
    // Fixed points and joint fixations to the current posture.
    KV_ROW(KV_UpdFixResToCurPosition),
    KV_ROW(KV_UpdJointResToCurAngles),
    // Whole manikins: the active one, showing all, shoes, body measures,
    // deleting.
    KV_ROW(KV_SelectActiveManikin),
    KV_ROW(KV_ShowAllManikins),
    KV_ROW(KV_UpdateShoeModelsByCurrentManikin),
    KV_ROW(KV_InitShoeModelMask),
    {"KV_ChangeShoes", ChangeShoesFn, nullptr},
    KV_ROW(KV_InitBodyMeasList),
    KV_ROW(KV_InitBodyMeasList2),
    KV_ROW(KV_DeleteActiveManikin),
    KV_ROW(KV_DeleteAllManikins),
    // Manikin rotation.
    KV_ROW(KV_RotateManikin),
    KV_ROW(KV_TrackRotating),
    KV_ROW(KV_RotatePelvisAngleChanged),
    KV_ROW(KV_RotateManOK),
    KV_ROW(KV_RotateManCancel),
    KV_ROW(KV_RotateManClose),
    // The H30 entry window.
    KV_ROW(KV_H30PostureModelInitMask),
    KV_ROW(KV_H30PostureModelETNameChanged),
    KV_ROW(KV_H30PostureModelETChanged),
    KV_ROW(KV_H30PostureModelSBChanged),
    KV_ROW(KV_H30PostureModelApply),
    KV_ROW(KV_H30PostureModelModifyCheck),
    KV_ROW(KV_OptionsH30EntryChanged),
    // The move-joint window.
    KV_ROW(KV_MoveJointSelectInit),
    KV_ROW(KV_MoveJointSelectCancel),
    KV_ROW(KV_MoveJointScroll),
    KV_ROW(KV_MoveJointETChanged),
    {"KV_MoveJointSetJoint", MoveJointSetJointFn, nullptr},
    KV_ROW(KV_MoveJointSetArcFlags),
    KV_ROW(KV_MoveJointInitIDs),
    KV_ROW(KV_MoveJointUpdateGraphics),
    // Optimal joint angles and the range buttons of the move-joint window.
    KV_ROW(KV_OptimalAnglesInitMask),
    KV_ROW(KV_OptimalAnglesApply),
    {"KV_OptimalAnglesMoveJoint", OptimalAnglesMoveJointFn, nullptr},
    KV_ROW(KV_OptimalAnglesOpen),
    KV_ROW(KV_OptimalAnglesSave),
    KV_ROW(KV_MotionRangesButtonPressed),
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
    // Grasps, pelvis and balance of the task editor.
    KV_ROW(KV_DefineGripRestriction),
    KV_ROW(KV_ChangeGripResActivity),
    KV_ROW(KV_UpdateExtGrip),
    KV_ROW(KV_ExtGripSelGeoObj),
    KV_ROW(KV_ExtGripSelGeoObjCancel),
    KV_ROW(KV_CancelDirSelections),
    KV_ROW(KV_DispPelvisParam),
    KV_ROW(KV_ChangePelvisResActivity),
    KV_ROW(KV_ChangeBalanceResActivity),
    KV_ROW(KV_CreateBalanceResTargets),
    // Zoom of the workspaces and the sight analysis window.
    KV_ROW(KV_ZoomInit),
    KV_ROW(KV_ZoomUpFix),
    KV_ROW(KV_ZoomDownFix),
    KV_ROW(KV_ZoomFillWsp),
    KV_ROW(KV_ZoomFitAll),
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
    // The posture library window.
    KV_ROW(KV_PLInit),
    KV_ROW(KV_PLOpenPostureLibrary),
    KV_ROW(KV_PLSavePostureLibrary),
    KV_ROW(KV_PLPostureSelected),
    KV_ROW(KV_PLInsertEntry),
    KV_ROW(KV_PLRemoveEntry),
    KV_ROW(KV_PLRenameEntry),
    KV_ROW(KV_PLRenameEntryApply),
    KV_ROW(KV_PLAcceptPosture),
    KV_ROW(KV_PLRemovePosture),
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
    // The parametrical posture window.
    KV_ROW(KV_PPInit),
    KV_ROW(KV_PPStart),
    KV_ROW(KV_PPStop),
    KV_ROW(KV_PPUpdateParameter),
    KV_ROW(KV_PPVisualizeParameter),
    KV_ROW(KV_PPSymmetricalPosture),
    KV_ROW(KV_PPActivityChanged),
    KV_ROW(KV_PPTableFieldModified),
    KV_ROW(KV_PPTorsoAngleModified),
    KV_ROW(KV_PPUpdateComparison),
    KV_ROW(KV_PPActivateAll),
    KV_ROW(KV_PPNeutralPosture),
    // The pre-adjustment point window.
    KV_ROW(KV_PreadjustementPointInit),
    KV_ROW(KV_PreadjustementPointSelect),
    KV_ROW(KV_PreadjustementStopSelect),
    KV_ROW(KV_PreadjustementPointApply),
    KV_ROW(KV_PreadjustementPointCancel),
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

// Model functions (as the functions exist).
const DM_FuncMap kModels[] = {
    KV_ROW(KV_SortTFColumn),
    KV_ROW(KV_UpdateOpenWindowList),
    KV_ROW(KV_WorkspaceDestroyWinID),
    KV_ROW(KV_ColMat_CheckWindow),
    {"KV_Workspace", nullptr, KV_Workspace},
    KV_ROW(KV_SaveTf),
    KV_ROW(KV_SaveTfRows),
    {"KV_GetTfSaveCont", GetTfSaveContFn, nullptr},
    KV_ROW(KV_DeleteTfSaveCont),
    KV_ROW(KV_DelAllTfSaveConts),
    KV_ROW(KV_DeleteTFRow),
    KV_ROW(KV_DeleteTFActiveRows),
    KV_ROW(KV_TableElementNotModifiable),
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
    KV_ROW(KV_DeleteEnvElementInit),
    KV_ROW(KV_DeleteEnvElementETModified),
    KV_ROW(KV_DeleteEnvElementRemEntries),
    KV_ROW(KV_DeleteEnvElementOk),
    KV_ROW(KV_DeleteEnvElementCancel),
    KV_ROW(KV_DeleteWholeEnvironment),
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
    // The anthropometry editor launch.
    KV_ROW(KV_LaunchAnthroEditor),
    // The manikin tools: presentation skin, eye lights, element names,
    // information, translation, the standard chain and attached objects.
    KV_ROW(KV_RenderManikinNicely),
    KV_ROW(KV_UpdateNiceSkin),
    KV_ROW(KV_SetPresModeFromManikin),
    KV_ROW(KV_UpdateManikinLights),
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
    KV_ROW(KV_AutosaveTimerCallback),
    KV_ROW(KV_AutosaveReInit),
    KV_ROW(KV_MacroNew),
    KV_ROW(KV_MacroFileOpen),
    KV_ROW(KV_MacroFileSave),
    KV_ROW(KV_MacroFileInsert),
    KV_ROW(KV_MacroFileDelete),
    KV_ROW(KV_MacroQuit),
    KV_ROW(KV_MacroSaveAsStartup),
    KV_ROW(KV_MacroRemoveStartup),
    KV_ROW(KV_MacroModify),
    KV_ROW(KV_MacroUndo),
    KV_ROW(KV_MacroRedo),
    KV_ROW(KV_MacroInitUndo),
    KV_ROW(KV_MacroGoToLine),
    KV_ROW(KV_MacroGoTo),
    KV_ROW(KV_MacroGoToBegin),
    KV_ROW(KV_MacroGoToEnd),
    KV_ROW(KV_MacroUpdateTitleBar),
    KV_ROW(KV_MacroUpdateControlBar),
    KV_ROW(KV_MacroUpdateMenu),
    KV_ROW(KV_MacroSetModifiedFlag),
    KV_ROW(KV_MacroGetModifiedFlag),
    KV_ROW(KV_MacroEditorCheckForWizard),
    KV_ROW(KV_MacroControlRecording),
    KV_ROW(KV_MacroPutExtEvent),
    KV_ROW(KV_WizardInvoke),
    KV_ROW(KV_WizardNext),
    KV_ROW(KV_WizardPrevious),
    KV_ROW(KV_WizardCancel),
    KV_ROW(KV_WizardStartSelection),
    KV_ROW(KV_WizardCancelSelection),
    KV_ROW(KV_WizardSelectETModified),
    KV_ROW(KV_InvokeModuleEntryFunc),
    KV_ROW(KV_InvokeCustomerFunction),
    KV_ROW(KV_AddCustomerFunc),
    KV_ROW(KV_RemoveCustomerFunc),
    KV_ROW(KV_SelectDynamicLibrary),
    KV_ROW(KV_CustFuncSaveFunctionSet),
    KV_ROW(KV_CustFuncSaveDefaultFctSet),
    KV_ROW(KV_CustFuncLoadFunctionSet),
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
    // External programs.
    KV_ROW(KV_SoftwareModuleCallInit),
    KV_ROW(KV_SoftwareModuleCallActionChgd),
    KV_ROW(KV_SoftwareModuleCallUpdate),
    KV_ROW(KV_SoftwareModuleCallOpen),
    KV_ROW(KV_SoftwareModuleCallOpenConfig),
    KV_ROW(KV_SoftwareModuleCallStart),
    // The parametric scene.
    KV_ROW(KV_ParamSceneInit),
    KV_ROW(KV_ParamSceneAddParaObject),
    KV_ROW(KV_ParamSceneDelParaObject),
    KV_ROW(KV_ParamSceneParaObjectState),
    KV_ROW(KV_ParamSceneAddMeasureDef),
    KV_ROW(KV_ParamSceneDelMeasureDef),
    KV_ROW(KV_ParamSceneMeasureDefChgd),
    KV_ROW(KV_ParamSceneCurMeasureChgd),
    KV_ROW(KV_ParamSceneApply),
    KV_ROW(KV_ParamSceneSaveAs),
    KV_ROW(KV_ParamSceneOpen),
    KV_ROW(KV_ParamSceneParaObjectEdit),
    KV_ROW(KV_ParamSceneParaObjectTypeChgd),
    KV_ROW(KV_ParamSceneParaObjectUpdateCS),
    KV_ROW(KV_ParamSceneParaObjectOk),
    KV_ROW(KV_ParamSceneParaObjectClose),
    KV_ROW(KV_ParamSceneTempLibEdit),
    KV_ROW(KV_ParamSceneTempLibOk),
    KV_ROW(KV_ParamSceneCMCallback),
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
    // Manikin creation and the clipping slider.
    KV_ROW(KV_CreateManikinOk),
    KV_ROW(KV_CreateManikinShowHeights),
    KV_ROW(KV_ClippingPlaneModified),
    KV_ROW(KV_ClippingSwitched),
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
    // End of geometry from analyses.
    // The animation simulator: restriction table, sets, postures,
    // computation and files.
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
    // End of the motion phase editor's table, menu and files.
    // Trajectories from a motion.
    KV_ROW(KV_TrajectsFromMotionInit),
    KV_ROW(KV_TrajectsFromMotionClose),
    KV_ROW(KV_TrajectsFromMotionModified),
    KV_ROW(KV_TrajectsFromMotionCreate),
    // End of trajectories from a motion.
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
    // The grasp library and the task editor's connection to it.
    KV_ROW(KV_GraspLibApply),
    KV_ROW(KV_ConGripResToGraspLib),
    // Printing, workspace images and movie frames.
    KV_ROW(KV_PrintReport),
    KV_ROW(KV_PrintFilesOk),
    KV_ROW(KV_PrintWspScaleFactorChanged),
    // The print window's open, its header fields and the merge switch.
    KV_ROW(KV_PrintReportHeaderInit),
    KV_ROW(KV_PrintInit),
    KV_ROW(KV_PrintWspInit),
    KV_ROW(KV_PrintMergeReportsInit),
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
    // End of app/autonomy/pammotionvis, jointcapacityassessment, anthroreference.
    // ---- The motion library, its control parts, the car entry analysis, the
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
    // ---- end of the motion library, car entry and contour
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
    // End of the motion assessment.
};

const DM_FuncMap kRules[] = {
    KV_ROW(KV_SetGUIWaitCursor),
    {"KV_GetTfSaveCont", GetTfSaveContFn, nullptr},
};

template <std::size_t N>
DM_UInt Count(const DM_FuncMap (&)[N]) {
  return static_cast<DM_UInt>(N);
}

}  // namespace

extern "C" {

// The callback rows are called by name from rules, so the dialog manager
// binds them as dialog functions.
DM_Boolean BindFunctions_KORVEL(DM_ID dialog, void*, DM_Options flags) {
  return DM_BindFunctions(kCallbacks, Count(kCallbacks), dialog, 0, flags);
}

DM_Boolean BindFunctions_Models(DM_ID dialog, void*, DM_Options flags) {
  return DM_BindFunctions(kModels, Count(kModels), dialog, 0, flags);
}

DM_Boolean BindFunctions_Rules(DM_ID dialog, void*, DM_Options flags) {
  return DM_BindFunctions(kRules, Count(kRules), dialog, 0, flags);
}

DM_Boolean KV_BindModuleCallbacks(DM_ID dialog, DM_Options flags) {
  BindFunctions_Rules(dialog, nullptr, flags);
  return BindFunctions_Models(dialog, nullptr, flags);
}

const DM_FuncMap* KV_BindingCallbackTable(DM_UInt* count) {
  if (count) *count = Count(kCallbacks);
  return kCallbacks;
}
const DM_FuncMap* KV_BindingModelTable(DM_UInt* count) {
  if (count) *count = Count(kModels);
  return kModels;
}
const DM_FuncMap* KV_BindingRuleTable(DM_UInt* count) {
  if (count) *count = Count(kRules);
  return kRules;
}

}  // extern "C"
