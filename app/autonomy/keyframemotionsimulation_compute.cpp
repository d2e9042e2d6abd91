// The key-frame motion computation: the manikin and the animation simulator
// prepared and saved, one simulator computation per segment between two
// key postures, the segments joined into one key-frame animation named
// after the key postures, and everything the computation changed restored
// (also when it fails on the way).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "app/autonomy/keyframemotionsimulation.h"
#include "app/core/kvdisplay.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvgraphadmin.h"
#include "app/core/kvmessage.h"
#include "app/core/kvupdate.h"
#include "app/core/kvworkspace.h"
#include "app/motion/animsim.h"
#include "app/motion/inbetween.h"
#include "app/motion/simulator.h"
#include "app/motion/traject.h"
#include "base/fname.h"
#include "base/msgfile.h"
#include "graphic/bdm.h"
#include "graphic/kdsmanikin.h"
#include "misc/motion/inbetween.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

// KV_KFMSCompute reads the frame count and velocity from the window, checks them and calls
// computeMotion, which saves, computes and restores. One Saved record tracks what was changed,
// with a flag per piece, so Restore can undo a run that got only part of the way. Postures reach
// the simulator only through the manikin: they are applied to it and then fetched from it, so its
// posture changes many times during a run. The segments are computed in order while the in-between
// recording is on, and their frames are merged only after the last one has succeeded.
constexpr const char* kWin = "W_KV_KeyFramMotionSim";
constexpr const char* kModule = "KFMS";
constexpr const char* kSim = "W_KV_AnimationSimulator.";
constexpr const char* kRestrictions = "W_KV_AnimationSimulator.GB_Restrictions.TF_Animation";

// sensitive and active are the values written for the run; the values found before it go to
// SimulatorState.
struct OptionBox {
  const char* path;
  bool sensitive, active;
};
// The index ties an entry to sensitive[i] and active[i] of SimulatorState, so a new entry also
// needs those arrays and both loops over 10 enlarged.
const OptionBox kOptions[10] = {
    {"GB_Options.CB_OptComfort", true, true},
    {"GB_Options.CB_DynPosOptimization", true, true},
    {"GB_Options.CB_ConsiderBoundaryPostures", true, true},
    {"GB_Options.CB_CheckSelfPenetration", true, false},
    {"GB_Options.CB_PrePosition", true, false},
    {"GB_Options.CB_PrePositionFirstTimeOnly", false, false},
    {"GB_Options.CB_UseMDLC", true, false},
    {"GB_Options.CB_FixGHZ", false, false},
    {"GB_Options.CB_UseSecondModel", false, true},
    {"GB_Options.GB_OptimizeSpinalColumn.CB_OptimizeSpinalColumn", true, false},
};
const char* const kPostureBoxes[2] = {"GB_Postures.CB_StartPosture", "GB_Postures.CB_EndPosture"};

DM_ID Sim(const std::string& path) { return KV_FindObject((kSim + path).c_str()); }

// What a computation saved of the simulator's window.
struct SimulatorState {
  bool saved = false;
  bool sensitive[10] = {}, active[10] = {};
  bool postureActive[2] = {};
  // Empty when the simulator gave no such posture; RestoreSimulator then clears that posture
  // instead of writing one.
  std::optional<KFMSPostureValues> posture[2];
  std::string frames;
};

// What a computation changed and must give back.
struct Saved {
  long manikin = 0;
  // Each flag means that its piece is changed and still has to be given back. It is set only once
  // there is something to give back.
  bool skinPoints = false, rows = false, restrictions = false, model = false;
  tDataRecord skinState{}, restrictionState{};
  std::vector<int> rowStates;
  long postureModel = 0;
  SimulatorState simulator;
};

// Notes column 7 of the rows from row 2 on, so rowStates[i] belongs to row i + 2, and switches
// them off so that the user's own restrictions take no part in the segments. Without a table the
// list is simply empty.
void RecordRows(Saved* s) {
  const DM_ID t = KV_FindObject(kRestrictions);
  s->rowStates.clear();
  const int rows = t ? static_cast<int>(BdmGetInteger(t, DMA_rowcount, 0)) : 0;
  for (int r = 2; r <= rows; ++r) {
    s->rowStates.push_back(
        static_cast<int>(BdmGetIntegerIdx(t, DMA_userdata, static_cast<DM_UInt>(r), 7)));
    BdmSetIntegerIdx(t, DMA_userdata, static_cast<DM_UInt>(r), 7, RESTR_INACTIVE);
  }
  s->rows = true;
}

void RestoreRows(Saved* s) {
  const DM_ID t = KV_FindObject(kRestrictions);
  const int rows = t ? static_cast<int>(BdmGetInteger(t, DMA_rowcount, 0)) : 0;
  // Bounded by the table and by the list, since the number of rows may have changed since
  // RecordRows ran.
  for (int r = 2; r <= rows && r - 2 < static_cast<int>(s->rowStates.size()); ++r)
    BdmSetIntegerIdx(t, DMA_userdata, static_cast<DM_UInt>(r), 7,
                     s->rowStates[static_cast<size_t>(r) - 2]);
  s->rows = false;
}

void SaveSimulator(long manikin, int frames, SimulatorState* st) {
  for (int i = 0; i < 10; ++i) {
    const DM_ID box = Sim(kOptions[i].path);
    st->sensitive[i] = box && BdmGetBoolean(box, DMA_sensitive, 0);
    st->active[i] = box && BdmGetBoolean(box, DMA_active, 0);
    // A missing box is noted as false for both values and is not written.
    if (!box) continue;
    BdmSetBoolean(box, DMA_sensitive, 0, kOptions[i].sensitive);
    BdmSetBoolean(box, DMA_active, 0, kOptions[i].active);
  }
  for (int which = 0; which < 2; ++which) {
    const DM_ID box = Sim(kPostureBoxes[which]);
    st->postureActive[which] = box && BdmGetBoolean(box, DMA_active, 0);
    st->posture[which].reset();
    // A zero result is taken to mean that the simulator's posture is now on the manikin, where it
    // can be captured. This overwrites the manikin's posture, so the caller must have kept its own
    // copy.
    const int shown = which == 0 ? KV_AnimSimResetStartPosture(1) : KV_AnimSimResetEndPosture(1);
    KFMSPostureValues v;
    if (shown == 0 && KeyFrameMotionSimulation::captureManikinPosture(manikin, &v))
      st->posture[which] = std::move(v);
  }
  if (const DM_ID field = Sim("GB_Frames.ET_Frames")) {
    const char* text = BdmGetStringEx(field, DMA_content, 0, 0);
    st->frames = std::string(text ? text : "").substr(0, 9);
    BdmSetString(field, DMA_content, 0, std::to_string(frames).c_str());
  }
  st->saved = true;
}

// The simulator's postures are given back through the manikin, which keeps
// its own posture.
void RestoreSimulator(long manikin, SimulatorState* st) {
  if (!st->saved) return;
  KFMSPostureValues current;
  // Taken before the loop below uses the manikin as carrier, and applied again at the end only if
  // a posture really went through it.
  const bool captured = KeyFrameMotionSimulation::captureManikinPosture(manikin, &current);
  for (int i = 0; i < 10; ++i)
    if (const DM_ID box = Sim(kOptions[i].path)) {
      BdmSetBoolean(box, DMA_sensitive, 0, st->sensitive[i]);
      BdmSetBoolean(box, DMA_active, 0, st->active[i]);
    }
  for (int which = 0; which < 2; ++which) {
    if (st->posture[which]) {
      KeyFrameMotionSimulation::applyPosture(manikin, *st->posture[which]);
      which == 0 ? KV_AnimSimGetStartPostFromMan(1) : KV_AnimSimGetEndPostFromMan(1);
    }
  }
  // The segment loop gives the simulator a start and an end posture. One that was absent before
  // the run is cleared here, for example (true, false) when only an end posture existed.
  KV_AnimSimClearStartEndPostures(!st->posture[0], !st->posture[1]);
  for (int which = 0; which < 2; ++which) {
    if (const DM_ID box = Sim(kPostureBoxes[which]))
      BdmSetBoolean(box, DMA_active, 0, st->postureActive[which]);
    which == 0 ? KV_AnimSimUseStartPosture() : KV_AnimSimUseEndPosture();
  }
  if (const DM_ID field = Sim("GB_Frames.ET_Frames"))
    BdmSetString(field, DMA_content, 0, st->frames.c_str());
  if (captured && (st->posture[0] || st->posture[1]))
    KeyFrameMotionSimulation::applyPosture(manikin, current);
  st->saved = false;
}

// Steps 13 to 17 of the computation for whatever was done so far.
void Restore(Saved* s) {
  // Safe to repeat in effect: a flag is cleared with its piece, so a second call finds nothing to
  // do. The manikin's own posture is not covered; computeMotion applies it itself.
  const long m = s->manikin;
  if (s->model) KVS_SetPostureModel(m, s->postureModel);
  s->model = false;
  if (s->skinPoints) {
    KVS_ChgSkinPointNames(m, SPAM_ALL, SPO_DELETE, nullptr, nullptr);
    KVS_LoadStateFromMemory(m, &s->skinState);
    DestroyDataRecordCont(&s->skinState);
    s->skinPoints = false;
  }
  if (s->rows) RestoreRows(s);
  if (s->restrictions) {
    // The saved restrictions are loaded only after the generated ones are gone, so the two sets
    // never mix.
    if (KVS_DelAllRestrictions(m) == KVSERR_OK) KVS_LoadStateFromMemory(m, &s->restrictionState);
    DestroyDataRecordCont(&s->restrictionState);
    s->restrictions = false;
  }
  RestoreSimulator(m, &s->simulator);
}

bool LoadMotionSkinPoints(Saved* s) {
  const long m = s->manikin;
  if (KVS_SaveState2Memory(m, 1, TAC_SKINPOINTS, &s->skinState) != KVSERR_OK) {
    DestroyDataRecordCont(&s->skinState);
    return false;
  }
  // Set before the motion set is loaded, so that Restore brings the old points back even when a
  // step below fails. If the save itself failed, the record is destroyed above, because Restore
  // would not touch it.
  s->skinPoints = true;
  tManState state{};
  const char* file = nullptr;
  if (KVS_GetManState(m, &state) == KVSERR_OK) {
    if (state.gender == GENDER_MAN) file = "Man_MOTION.skinpoints";
    if (state.gender == GENDER_WOMAN) file = "Woman_MOTION.skinpoints";
    if (state.gender == GENDER_CHILD) file = "Child_MOTION.skinpoints";
  }
  // Freed before the first return that follows; the zeroed state makes the test valid even when
  // the query failed.
  if (state.shoeModel) kvsFreeString(&state.shoeModel);
  if (!file) return false;
  char path[256];
  std::snprintf(path, sizeof path, "%%KORVEL_RT%%/motion_simulation/%s", file);
  // The path is expanded in place, so the same buffer is input and result.
  if (FlnEvaluatePath(path, sizeof path) != 0) return false;
  return KVS_LoadDataSet(m, path, DST_SKINPOINTS) == KVSERR_OK;
}

// Finds each trajectory again by name. The record is freed last because the calls before it still
// need it, among them the one using its trajectID. The restriction is deleted by name even when no
// trajectory is found.
void RemoveTrajectories(const KFMSTrajectoryPairs& pairs) {
  for (const auto& [point, name] : pairs) {
    tTrajectory* t = nullptr;
    if (KV_TrajAdminSearchTrajectName(name.c_str(), &t) == 0 && t) {
      KV_UndrawTrajectory(t);
      KV_DeleteTrajectorySupportPoints(t);
      KV_TrajAdminRemoveTrajectory(t->trajectID);
      KV_TrajAdminFreeTrajectory(&t);
    }
    KV_DeleteAnimationRestriction(name.c_str());
  }
}

void MarkManikinChanged(long manikin) {
  int graph = 0;
  if (KV_GraphAdminGetManikinGraphID(static_cast<int>(manikin), &graph) == 0)
    if (KDS_Manikin record = KV_DisplayManikinRecord(graph)) KDS_Manikin_Update(record);
}

// 0 stands for no active manikin; ids of 0 or below count as none.
long ActiveManikin() {
  long id = 0;
  return KVS_GetActiveManikin(&id) == KVSERR_OK && id > 0 ? id : 0;
}

// Returns the number it showed, so a callback can show a message and return in one statement.
int Error(long number, const char* parameter = nullptr) {
  if (parameter)
    KV_MessageModule(kWin, kModule, KV_SEV_ERROR, KV_MB_OK, number, nullptr, MSG_PAR_STRING,
                     parameter, MSG_PAR_END);
  else
    KV_MessageModule(kWin, kModule, KV_SEV_ERROR, KV_MB_OK, number, nullptr, MSG_PAR_END);
  return static_cast<int>(number);
}

}  // namespace

bool KeyFrameMotionSimulation::computeMotion(long manikin, int a, int velocity, bool* aborted) {
  if (aborted) *aborted = false;
  const int n = postureCount();
  // The parameters are read again for each run. A failed read ends the run before anything has
  // been changed.
  if (n < 2 || a < 2 || !readParameters()) return false;
  // 2.
  KFMSPostureValues before;
  if (!captureManikinPosture(manikin, &before)) return false;
  Saved s;
  s.manikin = manikin;
  // The saved posture goes on last, because RestoreSimulator leaves the manikin in the posture it
  // found there, which by then may be a key posture.
  auto fail = [&] {
    Restore(&s);
    applyPosture(manikin, before);
    return false;
  };
  // 3.-5.
  if (!LoadMotionSkinPoints(&s)) return fail();
  // The rows in use start at 2, so a count below 2 means a table without any; it is set up before
  // its rows are recorded.
  if (const DM_ID t = KV_FindObject(kRestrictions))
    if (BdmGetInteger(t, DMA_rowcount, 0) < 2) KV_AnimSimInit();
  RecordRows(&s);
  if (KVS_SaveState2Memory(manikin, 1, TAC_RESTRICTIONS, &s.restrictionState) != KVSERR_OK) {
    DestroyDataRecordCont(&s.restrictionState);
    return fail();
  }
  // Set only after a successful save: otherwise Restore would delete the restrictions with nothing
  // to load in their place.
  s.restrictions = true;
  KVS_DelAllRestrictions(manikin);
  // 6.-9.
  endEffectorFrames = computeEndEffectorFrames(manikin);
  if (KVS_GetPostureModel(manikin, &s.postureModel) == KVSERR_OK) s.model = true;
  // Comes after the end-effector frames and before the loop, which overwrites the simulator's
  // start and end postures.
  SaveSimulator(manikin, a, &s.simulator);
  KV_InBetweenMaskInit(0);
  // Nothing returns between here and KV_IB_STOP; the loop leaves only by break, so the recording
  // is ended on every path.
  KV_ControlInBetween(KV_IB_RECORD);
  KV_InBetweenClearPostureTable();
  // 10.
  bool stopped = false, failed = false;
  for (int k = 0; k + 1 < n; ++k) {
    KFMSHandTiming timing{};
    const KFMSTrajectoryPairs pairs = computeSegmentTrajectories(manikin, k, velocity, &timing);
    insertTrajectoryRestrictions(manikin, pairs);
    // The manikin carries both boundary postures: start applied and fetched, then end applied and
    // fetched. Swapping any two of these four calls would give the simulator the wrong posture.
    applyPosture(manikin, postures[static_cast<size_t>(k)].values);
    KV_AnimSimGetStartPostFromMan(1);
    applyPosture(manikin, postures[static_cast<size_t>(k) + 1].values);
    KV_AnimSimGetEndPostFromMan(1);
    const int rc = KV_ComputeAnimationForKFMS(k, n - 1, &timing, parameters.my1, parameters.my2);
    if (parameters.deleteAnimSimRestrictions) {
      RemoveTrajectories(pairs);
    } else {
      // The generated rows stay, inactive like the user's.
      std::vector<int> user = s.rowStates;
      // Recording again picks up the rows this segment added and switches them off before the next
      // segment.
      RecordRows(&s);
      // Rows recorded earlier were already inactive when read again, so their first recorded state
      // is put back into the list.
      for (size_t i = 0; i < user.size() && i < s.rowStates.size(); ++i) s.rowStates[i] = user[i];
    }
    if (rc == 118) {
      // 118 is the user's stop. It counts as a true result with *aborted set, while any other
      // nonzero value is a failure.
      stopped = true;
      break;
    }
    // A segment that could not be computed leaves no sound animation.
    if (rc != 0) {
      failed = true;
      break;
    }
  }
  // 11., 12.
  KV_ControlInBetween(KV_IB_STOP);
  // The partial recording is dropped and the manikin returns to its posture from before the run.
  if (stopped || failed) {
    KV_InBetweenClearPostureTable();
    applyPosture(manikin, before);
    MarkManikinChanged(manikin);
    UpdateExistingWorkspaces(4);
    KV_UpdateAnalysis(1);
  } else {
    // Adjoining segments both hold the posture they share, so the first frame of each later
    // segment is deleted. With n = 3 and a = 10 there are 20 frames; frame 11 goes and 19 remain.
    // Running from the back keeps the lower frame numbers valid.
    for (int j = n - 2; j >= 1; --j) TW_DeleteKeyFrame(manikin, j * a + 1);
    for (int i = 0; i < n; ++i) {
      // After the deletion posture i sits at frame i * (a - 1) + 1, in the example at 1, 10 and
      // 19. Each is replaced while the manikin stands in exactly that key posture.
      applyPosture(manikin, postures[static_cast<size_t>(i)].values);
      TW_ReplaceKeyFrame(manikin, i * (a - 1) + 1);
      TW_SetKeyFrameName(manikin, i * (a - 1) + 1, postures[static_cast<size_t>(i)].name.c_str());
    }
    KV_InBetweenUpdateMask(manikin);
  }
  // 13.-17.
  Restore(&s);
  if (failed) {
    applyPosture(manikin, before);
    return false;
  }
  if (aborted) *aborted = stopped;
  return true;
}

extern "C" int KV_KFMSCompute(void) {
  const DM_ID field = KV_FindObject((std::string(kWin) + ".ET_NrFrames").c_str());
  const char* text = field ? BdmGetStringEx(field, DMA_content, 0, 0) : nullptr;
  long a = -1;
  // Empty text or text with trailing characters, such as "12x", leaves a at -1, which ends in
  // message 1659 below.
  if (text && *text) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (end && !*end) a = v;
  }
  const DM_ID menu = KV_FindObject((std::string(kWin) + ".MT_Velocity").c_str());
  // The menu counts from 1: item 1 becomes 0 (slow), item 3 becomes 2 (quick). Without the menu
  // the velocity is normal.
  const int v = menu ? static_cast<int>(BdmGetInteger(menu, DMA_activeitem, 0)) - 1 : 1;
  const long manikin = ActiveManikin();
  if (!manikin) return Error(10);
  KeyFrameMotionSimulation& s = KV_KFMSObject();
  if (s.postureCount() < 2) return Error(1660);
  if (a <= 2) return Error(1659);
  KV_SetGUIWaitCursor(1);
  // The frame total after merging: 3 postures with 10 frames per segment give 2 * 9 + 1 = 19.
  KV_StatuslineModule(kModule, 521, MSG_PAR_INT, 1, MSG_PAR_INT,
                      static_cast<int>((s.postureCount() - 1) * (a - 1) + 1), MSG_PAR_END);
  if (!s.computeMotion(manikin, static_cast<int>(a), v)) {
    KV_SetGUIWaitCursor(0);
    return Error(23, "KeyFrameMotionSimulation::computeMotion()");
  }
  UpdateExistingWorkspaces(8);
  KV_UpdateAnalysis(16);
  KV_StatuslineModule(kModule, 1, MSG_PAR_END);
  KV_SetGUIWaitCursor(0);
  return 0;
}
