// The contact contour window and the control flow around the contour.
#include "app/vehicle/korvel_sitzt.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/core/kvdisplay.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvgraphadmin.h"
#include "app/core/kvmessage.h"
#include "app/core/kvupdate.h"
#include "app/core/kvworkspace.h"
#include "app/core/manstate.h"
#include "app/geometry/kvgeoobj.h"
#include "app/geometry/kvlayer.h"
#include "app/toolkit/kvcolmat.h"
#include "app/toolkit/kvmancheck.h"
#include "app/toolkit/kvprogress.h"
#include "app/vehicle/korvel_sitzt_geom_process.h"
#include "app/vehicle/korvel_sitzt_init_process.h"
#include "base/cm_interface.h"
#include "base/msgfile.h"
#include "base/str.h"
#include "geom/kgs.h"
#include "graphic/bdm.h"
#include "graphic/kdsmanikin.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

constexpr const char* kWindow = "W_KV_KorvelSitztMain";
constexpr const char* kMain = "W_KV_Main";
constexpr const char* kModule = "KS";
// Adding and removing the update callback must use the same mask and the same empty name, so every
// such call takes this constant.
constexpr int kUpdateMask = 8483;

// State shared by the contour functions. A full run ends with initialised and activated set, a
// reset clears both, and a deactivation clears activated but leaves initialised, so the contour
// can be reactivated without a new full run.
struct State {
  DM_ID window = 0, layerText = 0, colorButton = 0;
  // Own copy of the default material, made on first use and kept afterwards, so reopening the
  // window keeps the user's colour.
  ColorMaterial* dialogColor = nullptr;
  int initialised = 0;
  // 1 while the loaded default geometry is still held, which is the case after a run with the
  // contour points shown or after creating reference points.
  int keptDefault = 0;
  // 1 while the update callback is registered to refit the contour; tested before adding or
  // removing it, to avoid a second registration.
  int activated = 0;
  int clearAllRegistered = 0;
  tKvManState saved{};
  // 0 only while g.saved holds a manikin state still to be put back; starting at 1 makes an early
  // restore do nothing.
  int restored = 1;
  // First hip angles of the default posture, read in KV_KTC_ManikinToDefaultState; they are zero
  // until that has run.
  double defaultShoulder[2] = {0, 0};
  double currentShoulder[2] = {0, 0};
};
State g;

DM_ID Obj(const char* path) { return KV_FindObject((std::string(kWindow) + "." + path).c_str()); }

// A null text from the dialog becomes an empty string, so callers need no null check.
std::string Text(DM_ID id, int attribute = DMA_text) {
  const char* t = BdmGetStringEx(id, static_cast<DM_Attribute>(attribute), 0, 0);
  return t ? t : "";
}

void SetBool(DM_ID id, int attribute, bool on) {
  if (id) BdmSetBoolean(id, attribute, 0, on ? 1 : 0);
}

// Returns 0 both when the kernel call fails and when the id is not positive; callers treat 0 as
// "no active manikin".
long ActiveManikin() {
  long id = 0;
  if (KVS_GetActiveManikin(&id) != KVSERR_OK || id <= 0) return 0;
  return id;
}

// Number 0 stands for success and shows nothing, so a mapped code can be passed on unchecked.
void Message(const char* owner, long number, int severity = KV_SEV_INFO) {
  if (number == 0) return;
  KV_MessageModule(owner, kModule, severity, KV_MB_OK, number, nullptr, MSG_PAR_END);
}

void Status(long number) { KV_StatuslineModule(kModule, number, MSG_PAR_END); }
void ClearStatus() { KV_Statusline(1, MSG_PAR_END); }

void UncheckBoxes() {
  SetBool(Obj("GB_Contour.CB_ContactContourVisible"), DMA_active, false);
  SetBool(Obj("CB_ContPointsVis"), DMA_active, false);
}

// The first angles of the hips, which the contour's default posture fixes.
void GetShoulderAngles(double* out) {
  const long man = ActiveManikin();
  const char* joints[2] = {"GHUR", "GHUL"};
  for (int k = 0; k < 2; ++k) {
    long id = -1;
    t3DAngle a{};
    // A missing manikin, an unknown joint or a failed read each yield 0.0, so the caller gets two
    // values but no error.
    out[k] = (man && KVS_MapName2Id(man, MPM_JOINT, joints[k], &id) == KVSERR_OK &&
              KVS_GetJointAngles(man, id, &a) == KVSERR_OK)
                 ? a[0]
                 : 0.0;
  }
}

// Replaces only the first angle of each hip. The current angles are read first so that the other
// two components go back unchanged, and if either joint can't be read, neither is set.
void SetShoulderAngles(const double* first) {
  const long man = ActiveManikin();
  if (!man) return;
  long ids[2];
  t3DAngle angles[2];
  const char* joints[2] = {"GHUR", "GHUL"};
  for (int k = 0; k < 2; ++k) {
    if (KVS_MapName2Id(man, MPM_JOINT, joints[k], &ids[k]) != KVSERR_OK ||
        KVS_GetJointAngles(man, ids[k], &angles[k]) != KVSERR_OK)
      return;
    angles[k][0] = first[k];
  }
  tJointAngleList list{2, angles, ids};
  KVS_SetJointAngles(man, &list, 0, nullptr);
}

// Adjusts the contour with the hips in the default posture.
int AdjustWithDefaultShoulders(int pointMode) {
  // The hips are moved only for the duration of the fit. The result is held in rc so that the
  // user's own angles are put back after a failed adjustment too.
  GetShoulderAngles(g.currentShoulder);
  SetShoulderAngles(g.defaultShoulder);
  const int rc = KTCont_process_AdjustContourGeometryToPosture(pointMode);
  SetShoulderAngles(g.currentShoulder);
  return rc;
}

void UpdateManikinDisplay() {
  int graph = 0;
  const long man = ActiveManikin();
  if (man && KV_GraphAdminGetManikinGraphID(static_cast<int>(man), &graph) == 0)
    if (KDS_Manikin record = KV_DisplayManikinRecord(graph)) KDS_Manikin_Update(record);
}

// Common clean-up after a failed or stopped step. The default geometry is deleted first because
// the deactivation clears keptDefault, and the restore does nothing if no saved state is pending,
// so this can be called at any stage of a run.
void Abandon() {
  if (g.keptDefault) {
    KTCont_process_DeleteDefaultGeometry();
    g.keptDefault = 0;
  }
  if (KV_KTC_RestoreManikinState() != 0) KV_KTC_TamberContourMessage(80);
  KV_KTC_TamberContourDeActivate();
  UncheckBoxes();
  KV_UpdateProgressHide();
  KV_UpdateProgressReset();
  ClearStatus();
}

// Steps of the initialisation: status text and progress; false after the
// user stopped it and confirmed.
bool Step(bool withProgress, long status, int percent, int* aborted) {
  // Without progress display the step neither reports nor asks, so such a run can't be stopped by
  // the user.
  if (!withProgress) return true;
  Status(status);
  int stop = 0;
  KV_UpdateProgress(percent, &stop);
  if (!stop) return true;
  int answer = 0;
  KV_MessageModule(kWindow, kModule, KV_SEV_QUERY, KV_MB_YESNO, 74, &answer, MSG_PAR_END);
  if (answer == KV_ANS_YES) {
    *aborted = 1;
    return false;
  }
  // After the answer No the stop request is reset and the run goes on.
  KV_UpdateProgressAbort(0);
  return true;
}

// A failing contour step: abandon, message, 1.
int Fail(int code) {
  // Cleaning up first means that the manikin is restored and the progress display hidden before
  // the message appears. The caller gets 1 whatever the code was.
  Abandon();
  KV_KTC_TamberContourMessage(code);
  return 1;
}

}  // namespace

extern "C" {

// Maps contour codes to message numbers: most known codes are shifted by 800, so 76 gives 876 and
// 104 gives 904, while 100 and 101 map to the general messages 8 and 3. A code outside the listed
// ranges, such as 12, gives 1.
long KV_KTC_MessageNumber(int code) {
  if (code == 0) return 0;
  if (code >= 1 && code <= 11) return 800 + code;
  if (code >= 30 && code <= 32) return 800 + code;
  if (code == 50 || code == 51) return 800 + code;
  if (code >= 70 && code <= 82) return 800 + code;
  if (code == 100) return 8;
  if (code == 101) return 3;
  if (code == 103 || code == 104) return 800 + code;
  return 1;
}

int KV_KTC_TamberContourMessage(int code) {
  Message(kWindow, KV_KTC_MessageNumber(code));
  return 0;
}

// Looks the handles up anew on each call, so it may be repeated; opening the window and setting
// the layer both start with it.
int KV_KTC_TamberContourInitDialog() {
  g.window = KV_FindObject(kWindow);
  g.layerText = Obj("GB_ContourGeometry.ET_LayerNum");
  g.colorButton = Obj("GB_ContourGeometry.PB_ContColor");
  SetBool(Obj("CB_ContPointsVis"), DMA_visible, true);
  return 0;
}

int KV_KTC_TamberContourOpen() {
  KV_KTC_TamberContourInitDialog();
  // Without a usable active manikin the window stays hidden and the check's code is returned.
  if (int rc = KV_CheckActiveManikin()) return rc;
  if (!g.dialogColor) {
    const ColorMaterial* def = nullptr;
    KTCont_process_GetDefaultColor(&def);
    CMU_ColorCM(def, &g.dialogColor);
  }
  int layer = 0;
  KTCont_process_GetDefinedLayer(&layer);
  if (g.layerText) BdmSetString(g.layerText, DMA_content, 0, std::to_string(layer).c_str());
  SetBool(g.window, DMA_visible, true);
  return 0;
}

// Only hides the window; the contour and its update callback stay as they are.
int KV_KTC_TamberContourClose() {
  SetBool(KV_FindObject(kWindow), DMA_visible, false);
  return 0;
}

int KV_KTC_TamberContourIsActivated() { return g.activated; }
int KV_KTC_TamberContourIsInitialised() { return g.initialised; }

int KV_KTC_TamberContourSetColor() {
  KTCont_process_ContactContourGeomSetColor(g.dialogColor);
  return 0;
}

// The colour dialog edits g.dialogColor, which is created here if the window has not done so yet.
// The edited colour reaches the contour geometry only through KV_KTC_TamberContourSetColor or a
// geometry creation.
int KV_KorvelSitztCMCallback() {
  if (!g.dialogColor) {
    const ColorMaterial* def = nullptr;
    KTCont_process_GetDefaultColor(&def);
    CMU_ColorCM(def, &g.dialogColor);
  }
  // The chosen colour becomes a full material of its RGB.
  return KV_ColMat_Init(
      g.dialogColor, g.colorButton,
      [](const ColorMaterial* edited) {
        float r = 0, gr = 0, b = 0;
        // If no colour is delivered or its RGB can't be read, the previous dialog colour stays.
        if (!edited || CM_GetRGB(edited, &r, &gr, &b) != 0) return;
        tFullMaterial m{};
        KTCont_process_RGB2Material(r, gr, b, &m);
        CMU_ColorFullMaterial(&m, &g.dialogColor);
      },
      nullptr);
}

int KV_KTC_TamberContourSetLayer() {
  KV_KTC_TamberContourInitDialog();
  int defined = 0;
  // The layer in force is read before the new one is tried, so that a rejected entry can be
  // replaced by it in the field.
  KTCont_process_GetDefinedLayer(&defined);
  const std::string text = g.layerText ? Text(g.layerText, DMA_content) : std::string();
  char* end = nullptr;
  const long layer = std::strtol(text.c_str(), &end, 10);
  // The whole text must be a number: "12" passes, while "12a", "12 " and an empty field are
  // refused with code 104.
  const bool whole = !text.empty() && end && *end == '\0';
  auto reset = [&] {
    if (g.layerText) BdmSetString(g.layerText, DMA_content, 0, std::to_string(defined).c_str());
  };
  if (!whole) {
    KV_KTC_TamberContourMessage(104);
    reset();
    return 1;
  }
  const int rc = KTCont_process_DefineLayerForContactContour(static_cast<int>(layer));
  if (rc != 0) {
    // The refused layer number is passed along as a message parameter, which
    // KV_KTC_TamberContourMessage can't do.
    KV_MessageModule(kWindow, kModule, KV_SEV_INFO, KV_MB_OK, KV_KTC_MessageNumber(rc), nullptr,
                     MSG_PAR_LONG, layer, MSG_PAR_END);
    reset();
    return 1;
  }
  return 0;
}

// Fills the help window from two text resources chosen by number, returning 23 for a topic outside
// 1 to 14 or a missing object.
int KV_KorvelSitztSetHelpTopic(int topic) {
  if (topic < 1 || topic > 14) return 23;
  char title[40], body[40];
  // The topic is padded to three digits, so topic 7 reads TX_KV_KSitzt_HelpTitle007 and
  // TX_KV_KSitzt_HelpText007.
  std::snprintf(title, sizeof title, "TX_KV_KSitzt_HelpTitle%03d", topic);
  std::snprintf(body, sizeof body, "TX_KV_KSitzt_HelpText%03d", topic);
  const DM_ID help = KV_FindObject("W_KV_KorvelSitztHelp");
  const DM_ID st = KV_FindObject("W_KV_KorvelSitztHelp.ST_HelpTitle");
  const DM_ID lb = KV_FindObject("W_KV_KorvelSitztHelp.LB_Help");
  const DM_ID tTitle = KV_FindObject(title), tBody = KV_FindObject(body);
  // All objects are checked before the first change, so a failure leaves the help window as it
  // was.
  if (!help || !st || !lb || !tTitle || !tBody) return 23;
  const std::string heading = Text(tTitle);
  BdmSetString(st, DMA_text, 0, heading.c_str());
  // The list is emptied first, since the lines below are appended from index 1 and a longer
  // earlier topic would otherwise leave its tail.
  BdmSetInteger(lb, DMA_itemcount, 0, 0);
  const std::string text = Text(tBody);
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
    lines.push_back(text.substr(start, nl - start));
  // The rest after the last newline is a line too: "a\nb" gives two lines, and an empty text gives
  // one empty line.
  lines.push_back(text.substr(start));
  for (std::size_t i = 0; i < lines.size(); ++i)  // one past the end appends
    BdmSetString(lb, DMA_content, static_cast<DM_UInt>(i + 1), lines[i].c_str());
  BdmSetInteger(lb, DMA_userdata, 0, topic);
  SetBool(help, DMA_visible, true);
  return 0;
}

// Builds the model name from body model and gender; the first model with a man gives "m1292m5u".
// The caller must pass a pointer that is null or holds an earlier result, because a non-null one
// is freed first, and it owns the new string.
int KV_InqModelStructureStr(char** out) {
  if (!out) return 3;
  if (*out) StrFreeF2(out, "korvel_sitzt.c", __LINE__);
  const long man = ActiveManikin();
  if (!man) return 10;
  tManState state{};
  if (KVS_GetManState(man, &state) != KVSERR_OK) return 1;
  // The state query hands over the shoe model string, which is not needed here and is released
  // before any of the returns below.
  kvsFreeString(&state.shoeModel);
  static const char* const kModels[] = {"m1292", "m0297", "m0597", "mvpm1", "mvpm2", "mtamber"};
  // Guards the index into kModels, whose order must follow the model constants from MODEL_M1292 to
  // MODEL_TAMBER.
  if (state.model < MODEL_M1292 || state.model > MODEL_TAMBER) return 1;
  const char* sex = state.gender == GENDER_MAN     ? "m"
                    : state.gender == GENDER_WOMAN ? "f"
                    : state.gender == GENDER_CHILD ? "k"
                                                   : nullptr;
  if (!sex) return 1;
  *out = static_cast<char*>(MemAlloc0F2(30, "korvel_sitzt.c", __LINE__));
  if (!*out) return 8;
  std::snprintf(*out, 30, "%s%s5u", kModels[state.model - MODEL_M1292], sex);
  return 0;
}

// Must run before the manikin is put into the default state. An earlier saved state is freed, so
// only one can be pending.
int KV_KTC_SaveManikinState() {
  if (!ActiveManikin()) return 10;
  KV_FreeManState(&g.saved);
  const int rc = KV_SaveManState(&g.saved, KV_MS_POSTURE | KV_MS_BODYMEASURES | KV_MS_POSITION);
  g.restored = 0;
  if (rc != 0) {
    Message(kMain, rc, KV_SEV_ERROR);
    KV_FreeManState(&g.saved);
    // After a failed save nothing is pending, which keeps a later restore from applying an
    // incomplete state.
    g.restored = 1;
  }
  return rc;
}

int KV_KTC_RestoreManikinState() {
  // Makes a repeated call harmless: a stopped run restores first and then again through Abandon,
  // and the second call returns 0 here.
  if (g.restored) return 0;
  if (!ActiveManikin()) {
    Message(kMain, 10, KV_SEV_ERROR);
    return 10;
  }
  const int rc = KV_RestoreManState(&g.saved, KV_MS_POSTURE | KV_MS_BODYMEASURES | KV_MS_POSITION);
  UpdateManikinDisplay();
  // The saved state is used up even if the restore failed; it is freed and not tried again.
  // Without an active manikin, by contrast, the return above leaves it pending.
  g.restored = 1;
  KV_FreeManState(&g.saved);
  if (rc != 0) Message(kMain, rc, KV_SEV_ERROR);
  return rc;
}

// Overwrites the manikin's posture and, on request, its body measures, so callers save the state
// beforehand and restore it afterwards. It reports its own errors, except for a failed state
// query.
int KV_KTC_ManikinToDefaultState(int withBodyDimensions) {
  const long man = ActiveManikin();
  if (!man) {
    Message(kMain, 10, KV_SEV_ERROR);
    return 10;
  }
  if (int rc = KTCont_process_TamberContourInitDirs()) {
    Message(kMain, KV_KTC_MessageNumber(rc));
    return 1;
  }
  char path[286];
  if (withBodyDimensions) {
    tManState state{};
    if (KVS_GetManState(man, &state) != KVSERR_OK) return 1;
    kvsFreeString(&state.shoeModel);
    // Any gender other than woman or child takes the man's measures.
    const char* file = state.gender == GENDER_WOMAN   ? "KTCont_woman.bd"
                       : state.gender == GENDER_CHILD ? "KTCont_child.bd"
                                                      : "KTCont_man.bd";
    KTCont_FullFileName(KTCONT_DIR_MODEL, file, path);
    if (KVS_LoadDataSet(man, path, DST_BODYMEAS) != KVSERR_OK) {
      KV_MessageModule(kMain, kModule, KV_SEV_ERROR, KV_MB_OK, 13, nullptr, MSG_PAR_STRING, path,
                       MSG_PAR_END);
      return 1;
    }
  }
  KTCont_FullFileName(KTCONT_DIR_MODEL, "KTCont.pos", path);
  if (KVS_LoadDataSet(man, path, DST_POSTURE) != KVSERR_OK) {
    KV_MessageModule(kMain, kModule, KV_SEV_ERROR, KV_MB_OK, 13, nullptr, MSG_PAR_STRING,
                     "KTCont.pos", MSG_PAR_END);
    return 1;
  }
  // Read while the default posture is in force; AdjustWithDefaultShoulders needs these angles for
  // each later fit.
  GetShoulderAngles(g.defaultShoulder);
  return 0;
}

// Loads the default geometry on a manikin in default state, derives the start coordinates of the
// contour points, then restores the manikin and fits the contour to its real posture. Returns 0,
// 10 without a manikin, 118 when the user stops, or the failing step's code.
int KV_KTC_TamberContourInit(int withProgress) {
  if (!ActiveManikin()) {
    KV_KTC_TamberContourMessage(50);
    return 10;
  }
  if (g.initialised) {
    // An existing contour is normally just refitted. Only when points are wanted but the default
    // geometry is no longer held must the full run be repeated, after removing the old contour and
    // callback.
    if (!KV_KTC_ContourPointsVisualization() || g.keptDefault)
      return KV_KTC_TamberContourReActivate();
    KV_KTC_TamberContourDeActivate();
  }
  const bool progress = withProgress != 0;
  int aborted = 0;
  if (progress) {
    KV_UpdateProgressReset();
    KV_UpdateProgressShow();
  }
  auto stop = [&] {
    KV_KTC_RestoreManikinState();
    Abandon();
    return 118;
  };
  if (!Step(progress, 150, 0, &aborted)) return stop();
  if (int rc = KTCont_process_TamberContourInitDirs()) return Fail(rc);
  if (!Step(progress, 152, 5, &aborted)) return stop();
  if (int rc = KTCont_process_CheckPosture()) return Fail(rc);
  if (!Step(progress, 153, 7, &aborted)) return stop();
  // The save and the default state bring their own messages, so these failures use Abandon and not
  // Fail, which would add another.
  if (int rc = KV_KTC_SaveManikinState()) {
    Abandon();
    return rc;
  }
  if (!Step(progress, 154, 10, &aborted)) return stop();
  if (int rc = KV_KTC_ManikinToDefaultState(1)) {
    Abandon();
    return rc;
  }
  if (!Step(progress, 155, 20, &aborted)) return stop();
  if (int rc = KTCont_process_LoadDefaultGeometry()) return Fail(rc);
  // Set right after loading, so that a failure in any later step deletes the geometry through
  // Abandon.
  g.keptDefault = 1;
  if (!Step(progress, 156, 30, &aborted)) return stop();
  if (int rc = KTCont_process_CreateInitCoordsListForContourPoints()) return Fail(rc);
  const bool points = KV_KTC_ContourPointsVisualization() != 0;
  KTCont_process_SetPointsVisible(points ? 1 : 0);
  // With the points hidden, the default geometry is needed only for the start coordinates and goes
  // as soon as these exist.
  if (!points) {
    if (!Step(progress, 157, 40, &aborted)) return stop();
    KTCont_process_DeleteDefaultGeometry();
    g.keptDefault = 0;
  }
  if (!Step(progress, 158, 65, &aborted)) return stop();
  // Must come before the fit, which would otherwise follow the default posture instead of the
  // user's.
  if (int rc = KV_KTC_RestoreManikinState()) {
    Abandon();
    return rc;
  }
  if (!Step(progress, 159, 70, &aborted)) return stop();
  if (int rc = AdjustWithDefaultShoulders(0)) return Fail(rc);
  if (!points) {
    if (!Step(progress, 160, 85, &aborted)) return stop();
    if (int rc = KTCont_process_VisualizeContactContour()) return Fail(rc);
  }
  if (progress) {
    // The contour is complete at this point, so the answer to a late stop request is not
    // evaluated.
    Step(progress, 161, 100, &aborted);
    KV_UpdateProgressHide();
  }
  ClearStatus();
  KV_UpdateAnalysis(259);
  KV_UpdateAnalysis(16);
  UpdateExistingWorkspaces(442);
  g.initialised = 1;
  KV_AddUpdateFunction("", kUpdateMask, KV_KTC_TamberContourUpdate);
  // Registered once per program run; unlike the update callback, it is not removed on
  // deactivation.
  if (!g.clearAllRegistered) {
    KV_RegisterClearAllCallback(KV_KTC_TamberContourNew, nullptr);
    g.clearAllRegistered = 1;
  }
  g.activated = 1;
  return 0;
}

// Refits the contour after a manikin update. An error goes through Fail, whose deactivation also
// removes this callback, so the same error is not reported again at each following update.
void KV_KTC_TamberContourUpdate(int) {
  if (!ActiveManikin()) {
    KV_KTC_TamberContourDeActivate();
    UncheckBoxes();
    KV_KTC_TamberContourClose();
    return;
  }
  if (int rc = KTCont_process_CheckPosture()) {
    Fail(rc);
    return;
  }
  if (int rc = AdjustWithDefaultShoulders(0)) {
    Fail(rc);
    return;
  }
  // With the points hidden, the visible contour is a separate display that must be removed and
  // built again from the adjusted points.
  if (!KV_KTC_ContourPointsVisualization()) {
    if (KTCont_process_DeVisualizeContactContour() != 0) {
      Fail(76);
      return;
    }
    if (int rc = KTCont_process_VisualizeContactContour()) {
      Fail(rc);
      return;
    }
  }
  UpdateExistingWorkspaces(8);
  KV_UpdateAnalysis(16);
}

int KV_KTC_TamberContourDeActivate() {
  if (g.activated) {
    // If the callback can't be removed, the function returns before touching the display, and
    // activated stays set.
    if (int rc = KV_RemUpdateFunction("", kUpdateMask, KV_KTC_TamberContourUpdate)) return rc;
  }
  if (KTCont_process_DeVisualizeContactContour() != 0) {
    KV_KTC_TamberContourMessage(76);
    return 1;
  }
  // Callers that want the default geometry deleted must test this flag and delete before calling,
  // as Abandon and the reset do.
  g.keptDefault = 0;
  UpdateExistingWorkspaces(442);
  KV_UpdateAnalysis(16);
  g.activated = 0;
  return 0;
}

// Refits the existing contour to the current posture without reloading the default geometry. It
// needs an earlier complete initialisation, else code 77.
int KV_KTC_TamberContourReActivate() {
  if (!g.initialised) {
    KV_KTC_TamberContourMessage(77);
    return 1;
  }
  Status(160);
  UpdateExistingWorkspaces(8);
  if (!ActiveManikin()) {
    KV_KTC_TamberContourMessage(50);
    return 10;
  }
  // Whichever of the two checks fails, the user sees the message for code 77, not the cause's own.
  if (KTCont_process_CheckPosture() != 0 || AdjustWithDefaultShoulders(0) != 0) {
    Fail(77);
    return 1;
  }
  if (!KV_KTC_ContourPointsVisualization()) {
    KTCont_process_DeVisualizeContactContour();
    if (int rc = KTCont_process_VisualizeContactContour()) return Fail(rc);
  }
  // An already active contour keeps its callback; adding it again would register it twice.
  if (!g.activated) {
    if (int rc = KV_AddUpdateFunction("", kUpdateMask, KV_KTC_TamberContourUpdate)) {
      KV_KTC_TamberContourMessage(77);
      return rc;
    }
  }
  ClearStatus();
  UpdateExistingWorkspaces(442);
  KV_UpdateAnalysis(16);
  g.activated = 1;
  return 0;
}

int KV_KTC_TamberContourActivate(int withProgress) {
  // The box is checked before the run because Abandon unchecks it if a step fails.
  SetBool(Obj("GB_Contour.CB_ContactContourVisible"), DMA_active, true);
  return KV_KTC_TamberContourInit(withProgress);
}

// Discards everything, so the next activation is a full run. The default geometry goes first,
// while keptDefault still tells that it is there.
int KV_KTC_TamberContourReset(int closeWindow) {
  if (g.keptDefault) {
    KTCont_process_DeleteDefaultGeometry();
    g.keptDefault = 0;
  }
  KV_KTC_TamberContourDeActivate();
  UncheckBoxes();
  KTCont_process_DestroyAllGlobalLists();
  if (closeWindow) KV_KTC_TamberContourClose();
  g.initialised = 0;
  return 0;
}

void KV_KTC_TamberContourNew(void*) { KV_KTC_TamberContourReset(1); }

int KV_KTC_TamberContourNewWithoutClosingWindow() { return KV_KTC_TamberContourReset(0); }

// Creates a contour geometry that does not follow the manikin. The geometry-only mode must enclose
// the run and is switched off again whatever the result, which is why rc is returned last.
int KV_KTC_TamberContourGeomCreate() {
  KTCont_process_CreateOnlyContourGeometry(1);
  KTCont_process_ContactContourGeomSetColor(g.dialogColor);
  // A fresh run: the static copy is made from the current manikin.
  if (g.initialised) KV_KTC_TamberContourReset(0);
  const int rc = KV_KTC_TamberContourInit(1);
  // The run has just registered the update callback; without this removal the copy would change
  // with the next posture.
  KV_RemUpdateFunction("", kUpdateMask, KV_KTC_TamberContourUpdate);
  KTCont_process_CreateOnlyContourGeometry(0);
  g.activated = 0;
  return rc;
}

// Provides the contour points fitted to the current posture, without progress display and without
// registering the update callback, so callers call again after a posture change.
int KV_KTC_CreateRefPoints(int toDefaultLayer, int updateAnalyses) {
  if (!ActiveManikin()) return 10;
  // With the default geometry still held, a new fit is enough and the manikin need not pass
  // through the default state.
  if (g.initialised && g.keptDefault) {
    if (int rc = AdjustWithDefaultShoulders(1)) return Fail(rc);
    if (updateAnalyses) KV_UpdateAnalysis(16);
    return 0;
  }
  if (!g.initialised) {
    if (int rc = KTCont_process_TamberContourInitDirs()) return Fail(rc);
  }
  if (int rc = KV_KTC_SaveManikinState()) return rc;
  if (int rc = KV_KTC_ManikinToDefaultState(1)) {
    Abandon();
    return rc;
  }
  if (int rc = KTCont_process_LoadDefaultGeometry()) return Fail(rc);
  if (toDefaultLayer) {
    unsigned long local = 0, global = 0;
    // Starts as not found, so the layer is changed only if the lookup reports the geometry by
    // name.
    long type = 0, notFound = 1;
    KGS_GetTypeAndIdsByName("KTC_CONTACT_CONTOUR", &local, &type, &global, &notFound);
    if (!notFound)
      KV_SetColorLayer(static_cast<long>(global), KV_GetDefaultLayer(KV_LAYER_KIND_CONSTRUCTION),
                       nullptr);
  }
  g.keptDefault = 1;
  if (int rc = KTCont_process_CreateInitCoordsListForContourPoints()) return Fail(rc);
  // As in the full run, the user's posture must be back before the points are fitted to it.
  if (int rc = KV_KTC_RestoreManikinState()) {
    Abandon();
    return rc;
  }
  if (int rc = AdjustWithDefaultShoulders(1)) return Fail(rc);
  if (updateAnalyses) {
    KV_UpdateAnalysis(259);
    KV_UpdateAnalysis(16);
    UpdateExistingWorkspaces(442);
  }
  g.initialised = 1;
  return 0;
}

// The flags are cleared even if the deletion fails, so the next request starts from the beginning;
// any failure is returned as 1.
int KV_KTC_DeleteRefPoints() {
  const int rc = KTCont_process_DeleteDefaultGeometry();
  g.keptDefault = 0;
  g.initialised = 0;
  g.activated = 0;
  return rc != 0 ? 1 : 0;
}

// A missing check box counts as switched off.
int KV_KTC_ContourPointsVisualization() {
  const DM_ID box = Obj("CB_ContPointsVis");
  return box && BdmGetBoolean(box, DMA_active, 0) ? 1 : 0;
}

// Seat contact functions are not offered for child manikins: their menu items and boxes become
// insensitive and their windows are hidden. For other manikins, and with none active, the items
// are made sensitive again.
void KV_KorvelSitztManikinChanged(int) {
  const long man = ActiveManikin();
  bool child = false;
  if (man) {
    tManState state{};
    if (KVS_GetManState(man, &state) == KVSERR_OK) {
      child = state.gender == GENDER_CHILD;
      kvsFreeString(&state.shoeModel);
    }
  }
  const char* items[] = {"W_KV_Main.ME_Toolkit.MI_LoadDistribution",
                         "W_KV_Main.ME_Toolkit.MI_KSitztContactContItem",
                         "W_KV_KorvelSitztMain.GB_Contour.CB_ContactContourVisible",
                         "W_KV_AutomaticMovement.GB_Options.CB_ConsiderSeatInteraction"};
  for (const char* path : items) SetBool(KV_FindObject(path), DMA_sensitive, !child);
  if (child) {
    for (const char* w :
         {"W_KV_LoadDistribution", "W_KV_KorvelSitztMain", "W_KV_DefSeatInteraction"})
      SetBool(KV_FindObject(w), DMA_visible, false);
    SetBool(KV_FindObject("W_KV_AutomaticMovement.PB_SeatInteractionDef"), DMA_sensitive, false);
  }
  // Done at every manikin change, child or not, because the displayed contour was fitted to the
  // manikin active before.
  KV_KTC_TamberContourDeActivate();
  UncheckBoxes();
  SetBool(KV_FindObject("W_KV_AutomaticMovement.GB_Options.CB_ConsiderSeatInteraction"), DMA_active,
          false);
}

int KV_KorvelSitztRegisterManikinChanged() {
  return KV_AddUpdateFunction("", KV_UPD_MANIKINS, KV_KorvelSitztManikinChanged);
}

}  // extern "C"
