/*
 * Drives the lumbar curvature window, the torso angle window and the torso fields of the task
 * editor for the active manikin. User input is converted to angles and sent to the kernel; the
 * slider, text fields, analyses and workspaces are then brought into line. All of it shares one
 * state record, which holds the dialog handles, the limits from the last initialisation, the
 * posture snapshot for undo and the drawn arc. The busy flags in that record stop an update this
 * code sends out from starting a new initialisation. A window has to be initialised before its
 * scroll and edit handlers run, because they convert with the stored limits and slider scale.
 */
#include "app/analysis/lumbarcur.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/core/kvdisplay.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvgraphadmin.h"
#include "app/core/kvhooks.h"
#include "app/core/kvmessage.h"
#include "app/core/kvupdate.h"
#include "app/core/kvworkspace.h"
#include "app/core/manstate.h"
#include "app/posture/optangle.h"
#include "app/posture/restriction.h"
#include "app/toolkit/kvmancheck.h"
#include "base/baseutils.h"
#include "base/cm_interface.h"
#include "base/msgfile.h"
#include "base/str.h"
#include "graphic/bdm.h"
#include "graphic/kdsmanikin.h"
#include "graphic/kdsworkst.h"
#include "misc/tools/lumbar_symmetry.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {
// Installed by KV_LumbarCurSetAutmovRestrictionsUpdate (the header says by whom).
int (*g_updateAutmovRestrictions)(void) = nullptr;
}  // namespace

// Replaces the former hook. The pointer lies outside State, so KV_LumbarCurvatureResetState leaves
// it installed.
extern "C" void KV_LumbarCurSetAutmovRestrictionsUpdate(int (*updateAutmovRestrictions)(void)) {
  g_updateAutmovRestrictions = updateAutmovRestrictions;
}

namespace {

constexpr const char* kLumbarWindow = "W_KV_SetLumbarCurvature";
constexpr const char* kTorsoWindow = "W_KV_SetTorsoAngle";
constexpr const char* kRestrWindow = "W_KV_Restriction";
constexpr const char* kTorsoGroup = "W_KV_Restriction.GB_TorsoPosture";
constexpr double kPi = 3.141592653589793;
// Creating the arc, registering it and switching it on or off in a workspace must all use this
// same group number.
constexpr int kArcGroup = 2;

// The optimal angles of one joint as they were before fuzzy mode replaced them.
struct SavedOptimal {
  long joint;
  double angle[3];
};

// The slider scale and the limits of one value.
struct Scale {
  // range is max - min and is kept because the position formula needs it, while the reverse
  // formula needs max.
  int min = 0, max = 100, range = 100;
};

struct State {
  // The lumbar window's objects.
  bool lumbarIds = false;
  DM_ID sbTL = 0, sbTorso = 0, etTL = 0, etTorso = 0;
  DM_ID stMinTL = 0, stMaxTL = 0, stMinTorso = 0, stMaxTorso = 0;
  // The task editor's torso group.
  DM_ID group = 0, rbOn = 0, rbOff = 0, gbType = 0, rbFixed = 0, rbFuzzy = 0, rbVariable = 0;
  DM_ID etLumbar = 0, mtState = 0, etFix = 0, etDistance = 0, stLimit = 0;
  Scale scale;
  // Index 0 is the TL value and index 1 the torso angle, here and in the local arrays mn, mx,
  // value and v.
  double limitMin[2] = {0, 0}, limitMax[2] = {0, 0};
  // One snapshot serves both windows: the initialisation of either replaces it, and both undo
  // entries are copied from it.
  tKvManState saved{};
  // modified asks for an undo entry on closing. busy makes the lumbar initialisation and the fuzzy
  // callbacks return at once. rebuild suppresses redraws and analysis updates while the arc is
  // being replaced.
  bool modified = false, busy = false, rebuild = false;
  // The posture model to return to when fuzzy mode ends; PM_UNKNOWN means there is nothing to
  // restore.
  long savedModel = PM_UNKNOWN;
  std::vector<SavedOptimal> savedOptimal;
  bool copyMessageOff = false;
  bool lumbarClosed = false;  // the initialisation closed the lumbar window
  bool lumbarRegistered = false, clearAllRegistered = false;
  // The torso angle window.
  bool torsoIds = false;
  DM_ID taWindow = 0, taSlider = 0, taField = 0, taMin = 0, taMax = 0, taShow = 0, taMenu = 0;
  Scale taScale;
  double taLimitMin = 0, taLimitMax = 0;
  bool taModified = false, taBusy = false, show = false, torsoRegistered = false;
  int arc = 0;
  bool arcExists = false;
  KDS_CircleDef arcCircle{};
  int arcStyle[2] = {0, 0};
  // The task editor's limit text is written once.
  bool limitTextPending = true;
};

// Built on first use, so it does not depend on the order in which static objects are constructed.
State& S() {
  static State s;
  return s;
}

DM_ID Find(const std::string& path) { return KV_FindObject(path.c_str()); }

// A failed query and an id that is not positive both become 0, which callers test as "no manikin".
long ActiveManikin() {
  long id = 0;
  return KVS_GetActiveManikin(&id) == KVSERR_OK && id > 0 ? id : 0;
}

std::string Num(double v, int decimals) {
  char t[40];
  StrFromDoubleDP(t, sizeof t, v, decimals);
  return t;
}

// A null object is skipped here and in the helpers below, so a dialog object that was not found
// costs its display and nothing else.
void SetText(DM_ID o, const std::string& text) {
  if (o) KV_SetStringNoRule(o, DMA_content, 0, text.c_str());
}
void SetLabel(DM_ID o, const std::string& text) {
  if (o) BdmSetString(o, DMA_text, 0, text.c_str());
}
// A missing object and a null string both read as empty text, which Number rejects.
std::string Content(DM_ID o) {
  const char* t = o ? BdmGetString(o, DMA_content, 0) : nullptr;
  return t ? t : "";
}
bool Active(DM_ID o) { return o && BdmGetBoolean(o, DMA_active, 0); }
void SetActive(DM_ID o, bool on) {
  if (o) BdmSetBoolean(o, DMA_active, 0, on ? 1 : 0);
}
void SetSensitive(DM_ID o, bool on) {
  if (o) BdmSetBoolean(o, DMA_sensitive, 0, on ? 1 : 0);
}
bool Number(const std::string& text, double* value) {
  return KV_LumbarReadNumber(text.c_str(), value);
}

// Gives 0 when the object or the attribute is missing. A missing slider therefore has the scale 0
// to 0, which the mapping functions handle without dividing by zero.
int SliderAttr(DM_ID o, const char* label) {
  const DM_Attribute a = KV_GetUserAttribute(label);
  return o && a ? static_cast<int>(BdmGetInteger(o, a, 0)) : 0;
}
void SetSlider(DM_ID o, int position) {
  const DM_Attribute a = KV_GetUserAttribute(".curvalue");
  if (o && a) KV_SetIntegerNoRule(o, a, 0, position);
}
Scale ReadScale(DM_ID o) {
  Scale s;
  s.min = SliderAttr(o, ".minvalue");
  s.max = SliderAttr(o, ".maxvalue");
  s.range = s.max - s.min;
  return s;
}

void Message(const char* window, int severity, long number, const char* text = nullptr) {
  if (text)
    KV_Message(window, severity, KV_MB_OK, number, nullptr, MSG_PAR_STRING, text, MSG_PAR_END);
  else
    KV_Message(window, severity, KV_MB_OK, number, nullptr, MSG_PAR_END);
}
// OK (true) or Cancel to a question.
bool Ask(const char* window, long number) {
  int answer = 0;
  KV_Message(window, KV_SEV_QUERY, KV_MB_OKCANCEL, number, &answer, MSG_PAR_END);
  return answer == KV_ANS_OK;
}

// Hides the window without destroying it, so the cached handles stay usable. The flag is set even
// if the window is not found, because KV_LumbarCurvatureOpen relies on it.
void Close(const char* window) {
  if (std::strcmp(window, kLumbarWindow) == 0) S().lumbarClosed = true;
  if (DM_ID w = Find(window)) BdmSetBoolean(w, DMA_visible, 0, 0);
}

// ---- Common steps ----------------------------------------------------------

void Redraw(bool* busy) {
  // The caller passes the busy flag of its own window, so that the workspace update does not start
  // that window's initialisation again. The flag is cleared at the end, not put back to its former
  // value.
  if (S().rebuild) return;
  *busy = true;
  const long man = ActiveManikin();
  int graph = 0;
  if (man && KV_GraphAdminGetManikinGraphID(static_cast<int>(man), &graph) == 0)
    if (KDS_Manikin record = KV_DisplayManikinRecord(graph)) KDS_Manikin_Update(record);
  UpdateExistingWorkspaces(442);
  *busy = false;
}

// To be called after the set of fixed joints has changed: the hook runs first, then the analyses,
// then the workspaces.
void RestrictionRefresh() {
  State& s = S();
  if (s.rebuild) return;
  s.busy = true;
  KV_CallHook(g_updateAutmovRestrictions);
  KV_UpdateAnalysis(132);
  UpdateExistingWorkspaces(4);
  s.busy = false;
}

// After a change made through the lumbar window.
void AfterChange() {
  // busy is set because an analysis update can call KV_LumbarCurvatureInit, which would take the
  // moved posture as the new undo snapshot.
  State& s = S();
  if (!s.rebuild) {
    s.busy = true;
    KV_UpdateAnalysis(1);
    s.busy = false;
  }
  Redraw(&s.busy);
}

double SliderValue(DM_ID slider, int k) {
  const State& s = S();
  // Both sliders are converted with the one scale read from the TL slider, so their minimum and
  // maximum attributes have to agree.
  return KV_LumbarSliderValue(SliderAttr(slider, ".curvalue"), s.limitMin[k], s.limitMax[k],
                              s.scale.min, s.scale.max);
}
void SetSliderFrom(DM_ID slider, int k, double value) {
  const State& s = S();
  SetSlider(slider, KV_LumbarSliderPosition(value, s.limitMin[k], s.limitMax[k], s.scale.min,
                                            s.scale.range));
}

// Moves the manikin; a failure closes the window (1).
int Apply(double tl, double torso) {
  // Sends both values to the kernel and refreshes the torso slider and field, but not those of TL:
  // callers write these themselves. After a failure the window is already hidden and the message
  // shown, so callers just return.
  State& s = S();
  KV_SetGUIWaitCursor(1);
  const int rc = KV_LumbarCurvatureSet(ActiveManikin(), tl, torso);
  KV_SetGUIWaitCursor(0);
  if (rc != 0) {
    Message(kLumbarWindow, KV_SEV_ERROR, 23, "KV_LumbarCurvatureSet");
    Close(kLumbarWindow);
    return 1;
  }
  SetSliderFrom(s.sbTorso, 1, torso);
  SetText(s.etTorso, Num(torso, 2));
  s.modified = true;
  return 0;
}

void SaveState() {
  State& s = S();
  // The former snapshot is released first, since saving over it would lose what it owns.
  KV_FreeManState(&s.saved);
  KV_SaveManState(&s.saved, KV_MS_POSTURE | KV_MS_POSITION);
}
void RestoreState() { KV_RestoreManState(&S().saved, KV_MS_POSTURE | KV_MS_POSITION); }

// A copy of the saved state becomes one undo entry.
void UndoEntry(bool* modified, const char* name) {
  // The flag is cleared before anything can fail, so closing a window twice makes at most one undo
  // entry.
  if (!*modified) return;
  *modified = false;
  // The allocated memory is set to an empty state before copying, so that KV_FreeManState has
  // defined contents to work on if the copy fails.
  auto* copy = static_cast<tKvManState*>(MemAllocF2(sizeof(tKvManState), __FILE__, __LINE__));
  if (!copy) return;
  *copy = tKvManState{};
  if (KV_CopyManState(&S().saved, copy) != 0) {
    KV_FreeManState(copy);
    MemFreeF2(reinterpret_cast<void**>(&copy), __FILE__, __LINE__);
    return;
  }
  // The copy is handed over here and not released by this function; the snapshot itself stays with
  // the module.
  KV_UseManStateForUndo(copy, name);
}

// ---- Fuzzy mode --------------------------------------------------------------

void ReleaseOptimal() { S().savedOptimal.clear(); }

// Leaves fuzzy mode without restoring the former posture model. With the saved angles dropped and
// the model at PM_UNKNOWN, KV_LumbarCurvatureFuzzy(0) finds nothing to put back and resets only
// the fields, so a model chosen elsewhere survives.
void FuzzyOff() {
  State& s = S();
  ReleaseOptimal();
  s.savedModel = PM_UNKNOWN;
  KV_LumbarCurvatureFuzzy(0);
}
// Ends fuzzy mode after a change from outside. A model change that leads to PM_USERDEF is
// tolerated, because fuzzy mode itself works through the user-defined model; a manikin change ends
// the mode whatever the model is.
void FuzzyUpdate(bool skipUserdef) {
  State& s = S();
  KV_LumbarCurvatureIDsInit();
  if (!Active(s.rbFuzzy) || s.busy) return;
  if (skipUserdef) {
    long model = 0;
    const long man = ActiveManikin();
    if (man && KVS_GetPostureModel(man, &model) == KVSERR_OK && model == PM_USERDEF) return;
  }
  FuzzyOff();
}
void FuzzyModelUpdate(int) { FuzzyUpdate(true); }
void FuzzyManikinUpdate(int) { FuzzyUpdate(false); }

void LumbarUpdate(int) { KV_LumbarCurvatureUpdate(); }
void LumbarNew(void*) { KV_LumbarCurvatureNew(); }
void TorsoNew(void*) { KV_TorsoAngleNew(); }

// Both windows need these callbacks, so the flag of its own registers them once, whichever window
// comes first.
void RegisterClearAll() {
  State& s = S();
  if (s.clearAllRegistered) return;
  s.clearAllRegistered = true;
  KV_RegisterClearAllCallback(LumbarNew, nullptr);
  KV_RegisterClearAllCallback(TorsoNew, nullptr);
}

void RegisterLumbar() {
  State& s = S();
  if (s.lumbarRegistered) return;
  s.lumbarRegistered = true;
  KV_AddUpdateFunction(kLumbarWindow, 8483, LumbarUpdate);
  KV_AddUpdateFunction(nullptr, 524288, FuzzyModelUpdate);
  KV_AddUpdateFunction(nullptr, 4194304, FuzzyManikinUpdate);
  RegisterClearAll();
}

// ---- Torso angle display -------------------------------------------------------

void TorsoUpdate(int) { KV_TorsoAngleUpdate(); }
// Draws the arc again for the new posture if it is switched on. KV_TorsoAngleShow does not test
// taBusy, so the arc can follow while the window's own initialisation is held back.
void TorsoShowUpdate(int) { KV_TorsoAngleShow(S().show ? 1 : 0); }

void RegisterTorso() {
  State& s = S();
  if (s.torsoRegistered) return;
  s.torsoRegistered = true;
  KV_AddUpdateFunction(kTorsoWindow, 8483, TorsoUpdate);
  KV_AddUpdateFunction(nullptr, 8483, TorsoShowUpdate);
}

struct ArcShow {
  int show;
};
// Called once per workspace through a void pointer, so the argument must be an ArcShow. A
// workspace without a workstation is skipped.
int ArcInWorkspace(tWspContext* ws, void* arg) {
  if (!ws || !ws->workstation) return 0;
  if (static_cast<ArcShow*>(arg)->show)
    KDS_Arc3D_Display(ws->workstation, kArcGroup);
  else
    KDS_Arc3D_UnDisplay(ws->workstation, kArcGroup);
  KDS_Workst_Update(ws->workstation);
  return 0;
}

bool BodyPoint(long man, const char* name, t3DPoint* p) {
  long id = 0;
  return KVS_MapName2Id(man, MPM_BODYPOINT, name, &id) == KVSERR_OK &&
         KVS_GetBodyPointCoords(man, id, p) == KVSERR_OK;
}

// ---- Torso angle restriction fields ------------------------------------------

struct RestrList {
  // Owns the list filled by the kernel and releases it on every return path. Pass it by reference:
  // a copy would hold the same entries and destroy them twice. The pointer from First() is valid
  // as long as this object lives.
  tRestrictionList list{};
  ~RestrList() { DestroyListObjectCont(reinterpret_cast<tListObject*>(&list), LT_RESTRICTIONS); }
  const tTorsoAngleRestri* First() const {
    return list.count > 0 ? static_cast<const tTorsoAngleRestri*>(list.entries) : nullptr;
  }
};

bool ListRestrictions(long man, RestrList* r) {
  return KVS_GetTorsoAngleRestri(man, &r->list) == KVSERR_OK;
}

// Shows how far the torso angle is from the restriction, without sign: a current angle of 12.5 and
// a restriction of 20 give "7.50". With current null the angle is read from the kernel. "---"
// stands for no restriction, an inactive one or a failed reading.
void ShowDistance(const tTorsoAngleRestri* r, bool active, const double* current) {
  State& s = S();
  if (!r || !active) {
    SetText(s.etDistance, "---");
    return;
  }
  double value = 0;
  if (current) {
    value = *current;
  } else {
    double mn = 0, mx = 0;
    long state = 0;
    if (KVS_GetTorsoAngleData(ActiveManikin(), &mn, &mx, &value, &state) != KVSERR_OK) {
      SetText(s.etDistance, "---");
      return;
    }
  }
  SetText(s.etDistance, Num(std::fabs(value - r->angle), 2));
}

// Menu item 1 is active and item 2 inactive. Without a restriction the menu is insensitive and the
// field holds one space, which KV_FixTorsoAngleModified reads as blank; DefineRestriction relies
// on the insensitive menu too.
void ShowRestriction(const tTorsoAngleRestri* r, const double* current) {
  State& s = S();
  if (!r) {
    if (s.mtState) BdmSetInteger(s.mtState, DMA_activeitem, 0, 2);
    SetSensitive(s.mtState, false);
    SetText(s.etFix, " ");
  } else {
    if (s.mtState) BdmSetInteger(s.mtState, DMA_activeitem, 0, r->state == RESTR_ACTIVE ? 1 : 2);
    SetSensitive(s.mtState, true);
    SetText(s.etFix, Num(r->angle, 2));
  }
  ShowDistance(r, r && r->state == RESTR_ACTIVE, current);
}

int RefreshFromKernel() {
  RestrList r;
  if (!ListRestrictions(ActiveManikin(), &r)) return 23;
  ShowRestriction(r.First(), nullptr);
  return 0;
}

// Deletes the one restriction of the list (a longer list stays).
int DeleteRestriction(long man, const RestrList& r, bool refresh) {
  // An empty list counts as success, so callers need not check whether there is something to
  // replace.
  if (r.list.count == 0) return 0;
  if (r.list.count > 1) return 23;
  long id = r.First()->id;
  tIDList ids{1, &id};
  if (KVS_DelTorsoAngleRestri(man, &ids) != KVSERR_OK) return 23;
  // refresh must be false when a new restriction follows: clearing the fields would make the state
  // menu insensitive, and DefineRestriction would no longer see that the old restriction was
  // inactive.
  if (refresh) ShowRestriction(nullptr, nullptr);
  return 0;
}

// The tolerance is half of the last digit in a field with two decimals. With a maximum of 44.996,
// shown as 45.00, typing 45.00 is lowered silently, while 45.01 brings message 367. The value is
// limited in both cases.
double Clamp(double value, double mn, double mx) {
  if (value < mn - 0.005 || value > mx + 0.005) Message(kRestrWindow, KV_SEV_ERROR, 367);
  if (value < mn) return mn;
  if (value > mx) return mx;
  return value;
}

int DefineRestriction(long man, double target) {
  State& s = S();
  long id = 0;
  const long rc = KVS_DefineTorsoAngleRestri(man, target, "", &id);
  // A target the kernel moved to its limit is still a defined restriction, so this code counts as
  // success.
  bool ok = rc == KVSERR_OK || rc == KVSERR_VALUE_MODIFIED_TO_LIMIT;
  // The menu still shows the state of the restriction being replaced, and the new one inherits it.
  // An insensitive menu means there was none, and the new restriction is active. This must be read
  // before ShowRestriction changes the menu.
  const bool inactive = s.mtState && BdmGetBoolean(s.mtState, DMA_sensitive, 0) &&
                        BdmGetInteger(s.mtState, DMA_activeitem, 0) == 2;
  if (ok && inactive) ok = KVS_SetRestriState(man, RT_TORSO_ANGLE, id, RESTR_INACTIVE) == KVSERR_OK;
  if (!ok) {
    // After a failure the fields show what the kernel really holds, since the old restriction may
    // already be deleted.
    RefreshFromKernel();
    return 23;
  }
  double mn = 0, mx = 0, current = 0;
  long state = 0;
  const bool haveCurrent = KVS_GetTorsoAngleData(man, &mn, &mx, &current, &state) == KVSERR_OK;
  // A local record with the new values is enough for the display and saves reading the list again.
  tTorsoAngleRestri shown{nullptr, target, inactive ? RESTR_INACTIVE : RESTR_ACTIVE, id};
  ShowRestriction(&shown, haveCurrent ? &current : nullptr);
  KV_UpdateAnalysis(132);
  return 0;
}

}  // namespace

bool KV_LumbarReadNumber(const char* text, double* value) {
  double v = 0;
  // Infinity and NaN are refused because NaN compares false with both limits and would pass the
  // callers' range checks. *value is left untouched on failure.
  if (!text || !*text || StrToDouble(text, &v) != 0 || !std::isfinite(v)) return false;
  *value = v;
  return true;
}

// ---- Slider mapping ------------------------------------------------------------

int KV_LumbarSliderPosition(double value, double min, double max, int sliderMin, int range) {
  // An empty or reversed interval gives the slider's minimum and avoids a division by zero.
  // Otherwise the position is cut to a whole step: with limits -10 to 40 and a slider from 0 to
  // 100, 15 gives 50, and 15.3 gives 50.6, thus 50 too. The value is not limited here.
  if (!(max > min)) return sliderMin;
  return static_cast<int>((value - min) / (max - min) * range + sliderMin);
}

double KV_LumbarSliderValue(int position, double min, double max, int sliderMin, int sliderMax) {
  // The ends return the exact limits, free of rounding. They also catch sliderMin equal to
  // sliderMax, so the division below cannot be by zero. With limits -10 to 40 and a slider from 0
  // to 100, position 50 gives 15.
  if (position <= sliderMin) return min;
  if (position >= sliderMax) return max;
  return min + static_cast<double>(position - sliderMin) / (sliderMax - sliderMin) * (max - min);
}

// Each output pointer may be null. Without an arc the result is false and the outputs stay
// unchanged.
bool KV_TorsoAngleArcRecord(KDS_CircleDef* circle, int style[2], int* graph) {
  const State& s = S();
  if (!s.arcExists) return false;
  if (circle) *circle = s.arcCircle;
  if (style) {
    style[0] = s.arcStyle[0];
    style[1] = s.arcStyle[1];
  }
  if (graph) *graph = s.arc;
  return true;
}

void KV_LumbarCurvatureResetState() {
  State& s = S();
  // The arc and the snapshot must be released before the state is overwritten, because their only
  // handles are stored in it. The registration flags are cleared as well, so the next
  // initialisation registers its callbacks again.
  if (s.arcExists) {
    KV_GraphAdminDeleteArc3D(s.arc);
    KV_DisplayArc3DDelete(s.arc);
  }
  KV_FreeManState(&s.saved);
  s = State{};
}

extern "C" {

// ---- Lumbar curvature window -----------------------------------------------------

int KV_LumbarCurvatureIDsInit() {
  State& s = S();
  // The handles are cached, but as long as the slider or the On button is missing the search is
  // repeated. One object of each dialog is tested, because the handles come from two windows.
  if (s.lumbarIds && s.sbTL && s.rbOn) return 0;
  const std::string w = kLumbarWindow;
  s.sbTL = Find(w + ".SB_ReglerTL");
  s.sbTorso = Find(w + ".SB_ReglerTorsoWinkel");
  s.etTL = Find(w + ".ET_EingabeTL");
  s.etTorso = Find(w + ".ET_EingabeTorsoWinkel");
  s.stMinTL = Find(w + ".ST_MinWertLordotic");
  s.stMaxTL = Find(w + ".ST_MaxWertKyphotic");
  s.stMinTorso = Find(w + ".ST_MinTorsoWinkel");
  s.stMaxTorso = Find(w + ".ST_MaxTorsoWinkel");
  const std::string g = kTorsoGroup;
  s.group = Find(g);
  s.rbOn = Find(g + ".GB_LumbarCurvature.GB_TLCOnOff.RB_On");
  s.rbOff = Find(g + ".GB_LumbarCurvature.GB_TLCOnOff.RB_Off");
  s.gbType = Find(g + ".GB_LumbarCurvature.GB_TLCType");
  s.rbFixed = Find(g + ".GB_LumbarCurvature.GB_TLCType.RB_FixedValue");
  s.rbFuzzy = Find(g + ".GB_LumbarCurvature.GB_TLCType.RB_FuzzyValue");
  s.rbVariable = Find(g + ".GB_LumbarCurvature.GB_TLCType.RB_VariableCoupling");
  s.etLumbar = Find(g + ".GB_LumbarCurvature.ET_LumbarCurvature");
  s.mtState = Find(g + ".GB_TorsoAngle.MT_TorsoAngleState");
  s.etFix = Find(g + ".GB_TorsoAngle.GB_TorsoAngleValues.ET_FixTorsoAngle");
  s.etDistance = Find(g + ".GB_TorsoAngle.GB_TorsoAngleValues.ET_TorsoAngleDistance");
  s.stLimit = Find(g + ".GB_TorsoAngle.GB_TorsoAngleValues.ST_FixedValueDegreeLimit");
  s.lumbarIds = true;
  return 0;
}

int KV_LumbarCurvatureOpen() {
  if (const int rc = KV_CheckActiveManikin()) return rc;
  KV_LumbarCurvatureIDsInit();
  // Cleared before the initialisation, which returns 0 both on success and after a Cancel at its
  // first question; this flag tells the two apart.
  S().lumbarClosed = false;
  if (const int rc = KV_LumbarCurvatureInit()) return rc;
  // A question answered with Cancel closed the window: it stays closed.
  if (S().lumbarClosed) return 0;
  if (DM_ID w = Find(kLumbarWindow)) {
    if (!BdmGetBoolean(w, DMA_visible, 0)) DM_OpenWindow(w);
  }
  return 0;
}

// Reads limits and values, lets the user confirm each correction, then fills the window. It also
// runs as an update callback, so it must cope with a window that is already open.
int KV_LumbarCurvatureInit() {
  State& s = S();
  // An update sent out by this window's own change ends here; going on would replace the undo
  // snapshot.
  if (s.busy) return 0;
  const long man = ActiveManikin();
  if (!man) {
    KV_LumbarCurvatureNew();
    return 10;
  }
  KV_LumbarCurvatureIDsInit();
  s.scale = ReadScale(s.sbTL);
  // Must come before KV_LumbarCurvatureDatenInit, which may already correct the manikin: Cancel at
  // question 56 goes back to this snapshot. Every complete run starts a new base for undo.
  SaveState();
  s.modified = false;
  double mn[2] = {0, 0}, mx[2] = {0, 0}, value[2] = {0, 0};
  const int c = KV_LumbarCurvatureDatenInit(man, mn, mx, value);
  // Stored before the questions, because Apply positions the torso slider with these limits.
  for (int k = 0; k < 2; ++k) {
    s.limitMin[k] = mn[k];
    s.limitMax[k] = mx[k];
  }
  // These codes report a correction that has already been made. Cancel undoes it; otherwise it
  // counts as a change, so that closing the window makes an undo entry.
  if (c >= 384 && c <= 387) {
    if (!Ask(kLumbarWindow, 56)) {
      RestoreState();
      Close(kLumbarWindow);
      return 0;
    }
    s.modified = true;
    Redraw(&s.busy);
  }
  const char* name = "KV_LumbarCurvatureDatenIn";
  bool torsoOut = false;
  // Codes 384 to 386 are handled like 381 to 383, and 387 like 0, after the correction above is
  // accepted. Code 386, for example, asks 56, then 57 and applies the values, then asks 58 and
  // applies them again; 385 asks 56 and 58.
  switch (c) {
    case 0:
    case 387:
      break;
    case 10:
      Message(kLumbarWindow, KV_SEV_ERROR, 10, name);
      Close(kLumbarWindow);
      return 10;
    case 381:
    case 383:
    case 384:
    case 386:
      if (!Ask(kLumbarWindow, 57)) {
        Close(kLumbarWindow);
        return 1;
      }
      if (Apply(value[0], value[1])) return 1;
      torsoOut = c == 383 || c == 386;
      break;
    case 382:
    case 385:
      torsoOut = true;
      break;
    case 388:
      Message(kLumbarWindow, KV_SEV_ERROR, 526);
      Close(kLumbarWindow);
      return 1;
    case 389:
      Message(kLumbarWindow, KV_SEV_ERROR, 8, name);
      Close(kLumbarWindow);
      return 8;
    case 390:
      Message(kLumbarWindow, KV_SEV_ERROR, 23, name);
      Close(kLumbarWindow);
      return 1;
    default:
      Message(kLumbarWindow, KV_SEV_ERROR, 23, name);
      Close(kLumbarWindow);
      return 23;
  }
  if (torsoOut) {
    if (!Ask(kLumbarWindow, 58)) {
      Close(kLumbarWindow);
      return 1;
    }
    if (Apply(value[0], value[1])) return 1;
  }
  SetSliderFrom(s.sbTL, 0, value[0]);
  SetSliderFrom(s.sbTorso, 1, value[1]);
  SetText(s.etTL, Num(value[0], 2));
  SetText(s.etTorso, Num(value[1], 2));
  SetLabel(s.stMinTL, Num(mn[0], 1));
  SetLabel(s.stMaxTL, Num(mx[0], 1));
  SetLabel(s.stMinTorso, Num(mn[1], 1));
  SetLabel(s.stMaxTorso, Num(mx[1], 1));
  // Registered at the end of a successful run, so update callbacks start after the window has been
  // filled once.
  RegisterLumbar();
  Redraw(&s.busy);
  return 0;
}

// which is 1 for TL and 2 for the torso and selects the field to rewrite. Both slider values are
// applied in either case, because the kernel call takes the pair.
int KV_LumbarCurvatureSBScroll(int which) {
  State& s = S();
  KV_LumbarCurvatureIDsInit();
  const double tl = SliderValue(s.sbTL, 0), torso = SliderValue(s.sbTorso, 1);
  if (which == 1) SetText(s.etTL, Num(tl, 2));
  if (which == 2) SetText(s.etTorso, Num(torso, 2));
  if (Apply(tl, torso)) return 1;
  AfterChange();
  return 0;
}

int KV_LumbarCurvatureETChanged(int which) {
  State& s = S();
  KV_LumbarCurvatureIDsInit();
  if (which != 1 && which != 2) return 0;
  const int k = which - 1;
  const DM_ID field = k == 0 ? s.etTL : s.etTorso;
  const DM_ID slider = k == 0 ? s.sbTL : s.sbTorso;
  // The slider values serve twice: as the partner of the typed value and as the text put back when
  // the input is refused.
  double v[2] = {SliderValue(s.sbTL, 0), SliderValue(s.sbTorso, 1)};
  double typed = 0;
  if (!Number(Content(field), &typed) || typed < s.limitMin[k] || typed > s.limitMax[k]) {
    Message(kLumbarWindow, KV_SEV_ERROR, 43);
    SetText(field, Num(v[k], 2));
    return 0;
  }
  SetSliderFrom(slider, k, typed);
  // The typed value is applied, not the slider's, which can hold whole steps only: a typed 15.3
  // may stand at the position that means 15.0.
  v[k] = typed;
  if (Apply(v[0], v[1])) return 1;
  AfterChange();
  return 0;
}

int KV_LumbarCurvatureSetDefault() {
  State& s = S();
  KV_LumbarCurvatureIDsInit();
  if (!ActiveManikin()) {
    Message(kLumbarWindow, KV_SEV_ERROR, 10);
    return 10;
  }
  double tl = 0;
  KV_LumbarCurvatureGetDefTL(&tl);
  // The TL slider and field are written after this succeeds, so a failure leaves them as they
  // were.
  if (Apply(tl, SliderValue(s.sbTorso, 1))) return 1;
  SetSliderFrom(s.sbTL, 0, tl);
  SetText(s.etTL, Num(tl, 2));
  AfterChange();
  return 0;
}

// Nothing needs to be applied on closing, because each change has already moved the manikin; what
// remains is the undo entry.
int KV_LumbarCurvatureClose() {
  UndoEntry(&S().modified, "TX_KV_TorsoPosture");
  Close(kLumbarWindow);
  return 0;
}

int KV_LumbarCurvatureUpdate() {
  KV_LumbarCurvatureInit();
  return 0;
}

// Also called by the initialisation when there is no active manikin. The kernel steps are then
// skipped, and just the field and the window are reset.
int KV_LumbarCurvatureNew() {
  State& s = S();
  KV_LumbarCurvatureIDsInit();
  SetText(s.etLumbar, "---");
  if (const long man = ActiveManikin()) {
    if (KV_LumbarCurvatureFixJoints(man, 0) == 0) RestrictionRefresh();
    if (TLC_LumbarCurvatureOptimize(0) != 0)
      Message(kLumbarWindow, KV_SEV_ERROR, 23, "TLC_LumbarCurvatureOptimize");
  }
  Close(kLumbarWindow);
  return 0;
}

// ---- Lumbar curvature modes --------------------------------------------------------

int KV_LumbarCurFixJointsForMove(int on) {
  State& s = S();
  KV_LumbarCurvatureIDsInit();
  if (on) {
    SetActive(s.rbFixed, true);
    SetText(s.etLumbar, Content(s.etTL));
    SetActive(s.rbOn, true);
    SetSensitive(s.gbType, true);
    // The manikin is moved to the shown values before the joints are fixed, so that they are held
    // in that posture. If either field holds no number, the joints are fixed where they are.
    double tl = 0, torso = 0;
    if (Number(Content(s.etTL), &tl) && Number(Content(s.etTorso), &torso) && ActiveManikin())
      Apply(tl, torso);
    const long man = ActiveManikin();
    if (!man) return 10;
    if (KV_LumbarCurvatureFixJoints(man, 1) != 0) return 1;
  } else {
    SetText(s.etLumbar, "---");
    const long man = ActiveManikin();
    if (!man) return 10;
    if (KV_LumbarCurvatureFixJoints(man, 0) != 0) return 1;
  }
  RestrictionRefresh();
  return 0;
}

// Switching on saves the posture model, makes the current lumbar curvature the optimal posture and
// copies the resulting optimal angles into the user-defined model. Switching off puts the saved
// model back.
int KV_LumbarCurvatureFuzzy(int on) {
  State& s = S();
  KV_LumbarCurvatureIDsInit();
  const long man = ActiveManikin();
  if (!man) return 10;
  int result = 0;
  if (on) {
    SetActive(s.rbFuzzy, true);
    SetText(s.etLumbar, Content(s.etTL));
    SetActive(s.rbOn, true);
    SetSensitive(s.gbType, true);
    ReleaseOptimal();
    tJointAngleList joints{};
    // The joint list belongs to this branch and must be released on every way out of it.
    auto release = [&] {
      DestroyListObjectCont(reinterpret_cast<tListObject*>(&joints), LT_JOINTS);
    };
    if (KVS_GetJointAngleList(man, &joints) != KVSERR_OK || joints.count <= 0) {
      release();
      Message(kRestrWindow, KV_SEV_ERROR, 542);
      return 542;
    }
    long model = PM_UNKNOWN;
    if (KVS_GetPostureModel(man, &model) != KVSERR_OK) {
      release();
      Message(kRestrWindow, KV_SEV_ERROR, 540);
      return 540;
    }
    s.savedModel = model;
    // Just the user-defined model needs its angles saved: for any other model, selecting it again
    // is all the off branch does.
    if (model == PM_USERDEF) {
      for (int i = 0; i < joints.count; ++i) {
        t3DAngle optimal{}, base{};
        if (KVS_GetOptimalAngles(man, joints.ids[i], &optimal, &base) != KVSERR_OK) {
          // A partly filled list is dropped, so that switching off cannot restore half of the
          // joints.
          ReleaseOptimal();
          release();
          Message(kRestrWindow, KV_SEV_ERROR, 543);
          return 543;
        }
        s.savedOptimal.push_back({joints.ids[i], {optimal[0], optimal[1], optimal[2]}});
      }
    }
    if (TLC_LumbarCurvatureAsOptimalPosture() != 0) {
      release();
      return 1;
    }
    // The first failure ends the loop through result. The name is allocated anew for each joint
    // and released at the end of each round.
    for (int i = 0; i < joints.count && !result; ++i) {
      t3DDof dof{};
      char* name = nullptr;
      t3DAngle optimal{}, base{};
      if (KVS_GetJointAngleLimits(man, joints.ids[i], &dof) != KVSERR_OK ||
          KVS_MapId2Name(man, MPM_JOINT, joints.ids[i], OF_GENERIC, &name) != KVSERR_OK) {
        result = 544;
      } else if (KVS_GetOptimalAngles(man, joints.ids[i], &optimal, &base) != KVSERR_OK) {
        Message(kRestrWindow, KV_SEV_ERROR, 543);
        result = 544;
      } else {
        const long dofs[3] = {DOF_X, DOF_Y, DOF_Z};
        for (int k = 0; k < 3 && !result; ++k)
          if (dof.dofExists[k] && KV_OptimalAnglesSetAngle(name, dofs[k], optimal[k]) != 0)
            result = 544;
      }
      if (name) StrFreeF2(&name, __FILE__, __LINE__);
    }
    release();
    if (result) return result;
    if (const int rc = KV_OptimalAnglesSetUserdefined()) return rc;
    // The choice is kept in memory and lasts until the state is reset.
    if (!s.copyMessageOff) {
      unsigned pressed = 0;
      int never = 0;
      KV_ExtMessage(kRestrWindow, KV_SEV_INFO, "TX_OK", nullptr, nullptr, nullptr, nullptr,
                    "TX_KV_NeverShowCopyMessage", 49, 1, &pressed, &never, MSG_PAR_END);
      if (never) s.copyMessageOff = true;
    }
  } else {
    SetText(s.etLumbar, "---");
    // With saved angles the user-defined model is rebuilt joint by joint and then selected;
    // without them, as after a second switching off, the model is just selected again.
    if (s.savedModel == PM_USERDEF) {
      if (!s.savedOptimal.empty()) {
        const long dofs[3] = {DOF_X, DOF_Y, DOF_Z};
        for (const SavedOptimal& o : s.savedOptimal) {
          char* name = nullptr;
          if (KVS_MapId2Name(man, MPM_JOINT, o.joint, OF_GENERIC, &name) == KVSERR_OK && name)
            for (int k = 0; k < 3; ++k) KV_OptimalAnglesSetAngle(name, dofs[k], o.angle[k]);
          if (name) StrFreeF2(&name, __FILE__, __LINE__);
        }
        KV_OptimalAnglesSetUserdefined();
        ReleaseOptimal();
      } else {
        KVS_SetPostureModel(man, s.savedModel);
      }
    } else if (s.savedModel != PM_UNKNOWN) {
      KVS_SetPostureModel(man, s.savedModel);
    }
    SetActive(s.rbFuzzy, false);
    SetActive(s.rbOff, true);
    SetSensitive(s.gbType, false);
  }
  // 4718592 is 524288 + 4194304, the two values the fuzzy callbacks are registered with. Without
  // busy they would take this update for an outside change and switch the mode off at once.
  s.busy = true;
  KV_UpdateAnalysis(4718592);
  s.busy = false;
  return 0;
}

// Switching off leaves the radio buttons alone; switching on sets them before the kernel is asked.
int KV_LumbarCurvatureOptimize(int on) {
  State& s = S();
  KV_LumbarCurvatureIDsInit();
  if (on) {
    SetActive(s.rbVariable, true);
    SetActive(s.rbOn, true);
    SetSensitive(s.gbType, true);
  }
  if (!ActiveManikin()) return 10;
  if (TLC_LumbarCurvatureOptimize(on ? 1 : 0) != 0) {
    Message(kRestrWindow, KV_SEV_ERROR, 23, "TLC_LumbarCurvatureOptimize");
    return 23;
  }
  return 0;
}

int KV_GetTLCDataForReport(tKVLumbarData* record) {
  if (!record) return 3;
  State& s = S();
  KV_LumbarCurvatureIDsInit();
  record->on = 1;
  record->mode = 0;
  // The mode stays 0 unless On is active; then it is 1 fixed, 2 fuzzy or 3 variable.
  if (Active(s.rbOn)) {
    if (Active(s.rbFixed)) record->mode = 1;
    if (Active(s.rbFuzzy)) record->mode = 2;
    if (Active(s.rbVariable)) record->mode = 3;
  }
  double v = 0;
  // The value is taken from the text field, so "---" or an empty field is reported as 0.
  record->value = Number(Content(s.etLumbar), &v) ? v : 0.0;
  return 0;
}

// ---- Torso angle window ------------------------------------------------------------

int KV_TorsoAngleIDsInit() {
  State& s = S();
  // The search is repeated until the slider is found, as for the lumbar window.
  if (s.torsoIds && s.taSlider) return 0;
  const std::string w = kTorsoWindow;
  s.taWindow = Find(w);
  s.taSlider = Find(w + ".SB_TorsoAngle");
  s.taField = Find(w + ".ET_TorsoAngle");
  s.taMin = Find(w + ".ST_MinTorsoAngle");
  s.taMax = Find(w + ".ST_MaxTorsoAngle");
  s.taShow = Find(w + ".CB_AngleShow");
  s.taMenu = Find("W_KV_Main.ME_Analysis.MI_ShowTorsoAngle");
  s.torsoIds = true;
  return 0;
}

// Takes a snapshot, lets the user accept or refuse corrections, fills the fields and opens the
// window. KV_TorsoAngleEdit also uses it to bring back valid contents after a refused input.
int KV_TorsoAngleInit() {
  State& s = S();
  if (s.taBusy) return 0;
  RegisterTorso();
  KV_TorsoAngleIDsInit();
  const long man = ActiveManikin();
  if (!man) {
    Message(kTorsoWindow, KV_SEV_ERROR, 10);
    Close(kTorsoWindow);
    return 10;
  }
  // Taken before the pelvis check, which may already change the manikin, so that Cancel can go
  // back.
  SaveState();
  s.taScale = ReadScale(s.taSlider);
  int corrected = 0;
  if (TLC_LumbarCurvatureCheckPelvis(&corrected) == 0 && corrected) {
    if (!Ask(kTorsoWindow, 56)) {
      RestoreState();
      Close(kTorsoWindow);
      return 0;
    }
    s.taModified = true;
    Redraw(&s.taBusy);
  }
  double mn = 0, mx = 0, value = 0;
  long state = 0;
  if (KVS_GetTorsoAngleData(man, &mn, &mx, &value, &state) != KVSERR_OK) {
    Message(kTorsoWindow, KV_SEV_ERROR, 23, "KV_LumbarCurvatureDatenInit");
    RestoreState();
    Close(kTorsoWindow);
    return 1;
  }
  // State -2 or 2 leads to the offer to move the torso to the nearer limit. With limits -10 to 40,
  // an angle of 47 becomes 40 and one of -13 becomes -10.
  if (state == -2 || state == 2) {
    if (!Ask(kTorsoWindow, 58)) {
      RestoreState();
      Close(kTorsoWindow);
      return 118;
    }
    value = mn > value ? mn : mx;
    if (KV_LumbarCurvatureSetTorsoAngle(man, value) != 0) {
      Message(kTorsoWindow, KV_SEV_ERROR, 23, "KV_LumbarCurvatureSetTorsoAngle");
      return 536;
    }
    s.taModified = true;
  }
  SetLabel(s.taMin, Num(mn, 2));
  SetLabel(s.taMax, Num(mx, 2));
  SetSlider(s.taSlider, KV_LumbarSliderPosition(value, mn, mx, s.taScale.min, s.taScale.range));
  SetText(s.taField, Num(value, 2));
  // KV_TorsoAngleScroll and KV_TorsoAngleEdit convert and check with these stored limits, not with
  // fresh ones from the kernel.
  s.taLimitMin = mn;
  s.taLimitMax = mx;
  RegisterClearAll();
  if (s.taWindow && !BdmGetBoolean(s.taWindow, DMA_visible, 0)) DM_OpenWindow(s.taWindow);
  // Passing the present flag keeps the choice, sets the check box and menu item to match, and
  // draws the arc anew for the current angle.
  KV_TorsoAngleShow(s.show ? 1 : 0);
  Redraw(&s.taBusy);
  return 0;
}

namespace {
int SetTorso(double angle) {
  State& s = S();
  if (KV_LumbarCurvatureSetTorsoAngle(ActiveManikin(), angle) != 0) return 536;
  s.taModified = true;
  // Keeps the analysis update from running KV_TorsoAngleInit, which would replace the undo
  // snapshot by the posture just set.
  s.taBusy = true;
  if (!s.rebuild) KV_UpdateAnalysis(1);
  s.taBusy = false;
  Redraw(&s.taBusy);
  return 0;
}
}  // namespace

int KV_TorsoAngleScroll() {
  State& s = S();
  KV_TorsoAngleIDsInit();
  if (!ActiveManikin()) {
    Close(kTorsoWindow);
    return 10;
  }
  const double angle = KV_LumbarSliderValue(SliderAttr(s.taSlider, ".curvalue"), s.taLimitMin,
                                            s.taLimitMax, s.taScale.min, s.taScale.max);
  SetText(s.taField, Num(angle, 2));
  return SetTorso(angle);
}

int KV_TorsoAngleEdit() {
  State& s = S();
  KV_TorsoAngleIDsInit();
  if (!ActiveManikin()) {
    Close(kTorsoWindow);
    return 10;
  }
  double angle = 0;
  // The limits themselves are accepted; a text that is not a number is refused like a value out of
  // range.
  if (!Number(Content(s.taField), &angle) || angle < s.taLimitMin || angle > s.taLimitMax) {
    Message(kTorsoWindow, KV_SEV_ERROR, 43);
    KV_TorsoAngleInit();
    return 43;
  }
  if (KV_LumbarCurvatureSetTorsoAngle(ActiveManikin(), angle) != 0) return 536;
  // Moved after the kernel has accepted the angle, so a failure leaves the slider where it was.
  SetSlider(s.taSlider, KV_LumbarSliderPosition(angle, s.taLimitMin, s.taLimitMax, s.taScale.min,
                                                s.taScale.range));
  s.taModified = true;
  s.taBusy = true;
  if (!s.rebuild) KV_UpdateAnalysis(1);
  s.taBusy = false;
  Redraw(&s.taBusy);
  return 0;
}

int KV_TorsoAngleClose() {
  UndoEntry(&S().taModified, "TX_KV_TorsoAngleTitle");
  Close(kTorsoWindow);
  return 0;
}

int KV_TorsoAngleUpdate() {
  if (!ActiveManikin()) {
    Close(kTorsoWindow);
    return 10;
  }
  KV_TorsoAngleInit();
  return 0;
}

// Creates or removes the arc that shows the torso angle. An arc is not altered in place for a new
// posture: it is deleted and created again.
int KV_TorsoAngleShow(int show) {
  State& s = S();
  s.show = show != 0;
  KV_TorsoAngleIDsInit();
  RegisterTorso();
  if (!s.rebuild) {
    SetActive(s.taShow, s.show);
    SetActive(s.taMenu, s.show);
  }
  if (s.show) {
    if (s.arcExists) {
      // The old arc is removed by a nested call. rebuild keeps that call from touching the check
      // box, the workspaces and the display, as the new arc follows at once. The nested call
      // clears show, so it is set again, and the former rebuild value is put back.
      const bool former = s.rebuild;
      s.rebuild = true;
      const int rc = KV_TorsoAngleShow(0);
      s.show = true;
      s.rebuild = former;
      if (rc) return 1;
    }
    const long man = ActiveManikin();
    // show stays true without a manikin, so a later update can draw the arc.
    if (!man) return 10;
    t3DPoint c{}, p{};
    if (!BodyPoint(man, "GHZ", &c) || !BodyPoint(man, "PTN", &p)) return 23;
    double mn = 0, mx = 0, a = 0;
    long state = 0;
    if (KVS_GetTorsoAngleData(man, &mn, &mx, &a, &state) != KVSERR_OK) return 1;
    KDS_CircleDef circle{};
    // The arc lies in the x-z plane, so the sideways distance between the two points is left out.
    circle.radius = std::hypot(p.x - c.x, p.z - c.z);
    int style[2];
    // The arc runs between the z direction, at 90 degrees, and 90 - a. An angle of 30 gives 60 to
    // 90 degrees, and -20 gives 90 to 110. The two cases swap the ends so that start does not
    // exceed end, and the style values change with them.
    if (a >= 0) {
      circle.start = (90 - a) * kPi / 180;
      circle.end = kPi / 2;
      style[0] = 0;
      style[1] = 2;
    } else {
      circle.start = kPi / 2;
      circle.end = (90 - a) * kPi / 180;
      style[0] = 1;
      style[1] = 1;
    }
    circle.centre[0] = c.x;
    circle.centre[1] = c.y;
    circle.centre[2] = c.z;
    circle.axis1[0] = 1;
    circle.axis2[2] = 1;
    int graph = 0;
    if (KV_DisplayArc3DCreateStyled(CM_GetConstColor(static_cast<tColorEnum>(3)), &circle,
                                    kArcGroup, style[0], style[1], &graph))
      return 1;
    const tGAArc3D entry{kArcGroup, graph};
    KV_GraphAdminInsertArc3D(&entry);
    KV_DisplayArc3DUpdate(graph, &circle);
    ArcShow on{1};
    KV_CallFuncForAllWorkspaces(ArcInWorkspace, &on);
    // Recorded after the arc has been created, so arcExists is not set for an arc that failed.
    s.arc = graph;
    s.arcExists = true;
    s.arcCircle = circle;
    s.arcStyle[0] = style[0];
    s.arcStyle[1] = style[1];
  } else {
    if (!s.arcExists) return 0;
    // During a rebuild the workspaces are not told, but the arc is still deleted from both the
    // administration and the display.
    if (!s.rebuild) {
      ArcShow off{0};
      KV_CallFuncForAllWorkspaces(ArcInWorkspace, &off);
    }
    KV_GraphAdminDeleteArc3D(s.arc);
    KV_DisplayArc3DDelete(s.arc);
    s.arc = 0;
    s.arcExists = false;
  }
  Redraw(&s.taBusy);
  return 0;
}

// Needs no action of its own; it gives the clear-all callback something to call.
int KV_TorsoAngleNew() { return 0; }

// ---- Torso angle restriction fields ------------------------------------------------

int KV_InitTorsoAngle() {
  State& s = S();
  const long man = ActiveManikin();
  if (!man) return 10;
  KV_LumbarCurvatureIDsInit();
  double mn = 0, mx = 0, value = 0;
  long state = 0;
  // The flag is cleared only after the limits could be read, so a failed reading is tried again at
  // the next call.
  if (s.limitTextPending && KVS_GetTorsoAngleData(man, &mn, &mx, &value, &state) == KVSERR_OK) {
    const char* pattern = KV_GetStringFromISA("TX_KV_FixedValueDegreeLimit");
    char text[256];
    // The placeholders are replaced inside the buffer, so the pattern is copied first; a longer
    // one is cut to 255 characters.
    std::snprintf(text, sizeof text, "%s", pattern ? pattern : "");
    int size = sizeof text;
    MsgReplaceParameter(text, &size, MSG_PAR_STRING, Num(mn, 1).c_str(), MSG_PAR_STRING,
                        Num(mx, 1).c_str(), MSG_PAR_END);
    SetLabel(s.stLimit, text);
    s.limitTextPending = false;
  }
  if (const int rc = RefreshFromKernel()) return rc;
  KV_SetTorsoAngleDistanceCol(Find("KV_ET_RO_Background"));
  return 0;
}

int KV_SetTorsoAngleDistanceCol(DM_ID colour) {
  KV_LumbarCurvatureIDsInit();
  if (S().etDistance && colour) BdmSetColor(S().etDistance, DMA_bgc, 0, colour);
  return 0;
}

int KV_FixTorsoAngleModified() {
  State& s = S();
  KV_LumbarCurvatureIDsInit();
  const long man = ActiveManikin();
  if (!man) return 10;
  RestrList r;
  if (!ListRestrictions(man, &r)) return 23;
  std::string text = Content(s.etFix);
  // Empty text counts as blank too, as does the single space ShowRestriction writes; either
  // deletes the restriction.
  const bool blank = text.find_first_not_of(' ') == std::string::npos;
  if (blank) {
    DeleteRestriction(man, r, true);
    KV_UpdateAnalysis(132);
    return 0;
  }
  double mn = 0, mx = 0, current = 0;
  long state = 0;
  // The limits and the number are checked before the old restriction is deleted, so a failure up
  // to there leaves it in force.
  if (KVS_GetTorsoAngleData(man, &mn, &mx, &current, &state) != KVSERR_OK) return 23;
  double target = 0;
  if (!Number(text, &target)) {
    Message(kRestrWindow, KV_SEV_ERROR, 8002);
    ShowRestriction(r.First(), nullptr);
    return 1;
  }
  target = Clamp(target, mn, mx);
  DeleteRestriction(man, r, false);
  return DefineRestriction(man, target);
}

int KV_CurTorsoAngleAsFixedValue() {
  KV_LumbarCurvatureIDsInit();
  const long man = ActiveManikin();
  if (!man) return 10;
  RestrList r;
  double mn = 0, mx = 0, current = 0;
  long state = 0;
  if (!ListRestrictions(man, &r) ||
      KVS_GetTorsoAngleData(man, &mn, &mx, &current, &state) != KVSERR_OK)
    return 23;
  // The manikin may stand outside its limits, so the current angle is limited as well.
  const double target = Clamp(current, mn, mx);
  if (r.list.count == 1) DeleteRestriction(man, r, false);
  return DefineRestriction(man, target);
}

int KV_UpdateTorsoAngleState() {
  State& s = S();
  KV_LumbarCurvatureIDsInit();
  const long man = ActiveManikin();
  if (!man) return 10;
  RestrList r;
  if (!ListRestrictions(man, &r)) return 23;
  const tTorsoAngleRestri* first = r.First();
  if (!first) return 0;
  const long wanted =
      s.mtState && BdmGetInteger(s.mtState, DMA_activeitem, 0) == 1 ? RESTR_ACTIVE : RESTR_INACTIVE;
  // The kernel is called just for a real change, but the distance and the analyses are refreshed
  // in any case.
  if (wanted != first->state &&
      KVS_SetRestriState(man, RT_TORSO_ANGLE, first->id, wanted) != KVSERR_OK)
    return 23;
  // The list still holds the state from before the change, so the wanted state is passed instead
  // of first->state.
  ShowDistance(first, wanted == RESTR_ACTIVE, nullptr);
  KV_UpdateAnalysis(132);
  return 0;
}

int KV_UpdateTorsoAngleDistance() {
  State& s = S();
  KV_LumbarCurvatureIDsInit();
  const long man = ActiveManikin();
  if (!man) return 10;
  RestrList r;
  if (!ListRestrictions(man, &r)) {
    SetText(s.etDistance, "---");
    return 23;
  }
  const tTorsoAngleRestri* first = r.First();
  ShowDistance(first, first && first->state == RESTR_ACTIVE, nullptr);
  return 0;
}

}  // extern "C"

namespace {
// The task editor's torso angle fields are filled here.
struct InstallTaskEditorHooks {
  // Runs as a static constructor while the program loads, so no explicit call is needed and the
  // task editor does not have to know these functions.
  InstallTaskEditorHooks() {
    KV_RestrictTorsoAngleHooks hooks{};
    hooks.init = KV_InitTorsoAngle;
    hooks.updateDistance = KV_UpdateTorsoAngleDistance;
    hooks.setDistanceColour = KV_SetTorsoAngleDistanceCol;
    KV_RestrictSetTorsoAngleHooks(&hooks);
  }
} g_installTaskEditorHooks;
}  // namespace
