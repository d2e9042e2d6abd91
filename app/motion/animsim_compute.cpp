// The animation computation: the table checks, the window's options, the
// frame loop over the frame computation with the dynamic posture
// optimisation (spinal column and boundary-posture blending), the
// multiple drag-link chain, the progress window and the protocol.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "app/core/appcntxt.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvmessage.h"
#include "app/core/kvupdate.h"
#include "app/core/macroplay.h"
#include "app/core/manstate.h"
#include "app/exchange/tripodadmin.h"
#include "app/motion/animsim.h"
#include "app/motion/animsim_state.h"
#include "app/motion/inbetween.h"
#include "app/motion/simulator.h"
#include "app/toolkit/kvprogress.h"
#include "base/fname.h"
#include "base/msgfile.h"
#include "base/str.h"
#include "graphic/bdm.h"
#include "misc/motion/inbetween.h"
#include "misc/process/mirth/KvsUtilFct.h"
#include "ngkernel/flat_interface/kvs.h"

using namespace animsim;

namespace {

// Null until KV_AnimSimSetBoundaryShares installs a function. KV_ComputeAnimation asks it at the
// start of each run, and KV_AnimSimResetCompute leaves it installed.
int (*g_boundaryShares)(double*, double*) = nullptr;

// Joint names, mapped to identifiers anew in each run; a name the manikin does not know is left
// out of the spine optimisation.
const char* const kSpine[6] = {"GLK", "GLL", "GBL", "GBB", "GHB", "GBRK"};

// The window's settings for one run. The part `frame` goes to KV_ComputeFrame as it is; the others
// steer Compute itself.
struct Options {
  tAnimSimOptions frame{};
  bool dynamic = false, spine = false, boundary = false;
  bool prePositionFirstOnly = false, mdlc = false, secondModel = false, fixGhz = false;
  bool protocol = false;
  long spineStartModel = 0, spineEndModel = 0;
  double epsPos = 1.0, epsOri = 5.0;
  int frames = 0;
};

struct Computation {
  // Set just before Compute starts itself again after question 72, so that the new run does not
  // reset the start posture a second time; that run clears it again.
  bool repeat = false;
  // The neutral hand angles (both hands in the long mitten grasp) and the
  // manikin they were read of.
  long neutralManikin = 0;
  // Owned here: HandNeutral and KV_AnimSimResetCompute release it.
  tJointAngleList neutral{};
};
Computation g;

// Reads the neutral hand angles once per manikin; the posture stays.
void HandNeutral(long manikin) {
  // Both tests are needed: after a failed read the list is empty while the manikin's number may
  // still match, and the angles must then be read again.
  if (g.neutralManikin == manikin && g.neutral.count > 0) return;
  tListObject old{};
  old.joints = g.neutral;
  DestroyListObjectCont(&old, LT_JOINTS);
  g.neutral = tJointAngleList{};
  tKvManState before{};
  if (KV_SaveManState(&before, KV_MS_POSTURE) != 0) {
    KV_FreeManState(&before);
    return;
  }
  // The grasps really change the manikin's hands, which is why the posture is saved before and
  // restored after, also when the angles cannot be read. On failure the list stays empty, and
  // Compute uses each joint's current value in place of the neutral angle.
  KVS_SetGraspingMode2(manikin, HT_RIGHT, GRIP_MITTEN_LIKE_LONG);
  KVS_SetGraspingMode2(manikin, HT_LEFT, GRIP_MITTEN_LIKE_LONG);
  if (KVS_GetJointAngleList(manikin, &g.neutral) == KVSERR_OK) g.neutralManikin = manikin;
  KV_RestoreManState(&before, KV_MS_POSTURE);
  KV_FreeManState(&before);
}

// Takes a decimal integer that ends the text or is followed by a space: "12 x" gives 12, while
// "12x" and "12.5" are refused. *value is written on success only.
bool ReadInt(const std::string& text, long* value) {
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || !end || (*end && *end != ' ')) return false;
  *value = v;
  return true;
}

// The posture model's number is kept in the user data of the menu's active item; 0 when the menu
// or an active item is missing.
long MenuModel(const char* path) {
  const DM_ID menu = Obj(kWin, path);
  if (!menu) return 0;
  const int active = static_cast<int>(BdmGetInteger(menu, DMA_activeitem, 0));
  const DM_ID item = active > 0 ? BdmGetObject(menu, DMA_child, static_cast<DM_UInt>(active)) : 0;
  return item ? BdmGetInteger(item, DMA_userdata, 0) : 0;
}

// The options of the window; false when the frames are no integer.
bool ReadOptions(Options* o) {
  o->frame.selfPenetration =
      Checked("GB_Options.CB_CheckSelfPenetration") ? RESTR_ACTIVE : RESTR_INACTIVE;
  o->frame.faceEdges = Checked("GB_Options.CB_CheckFaceEdges") ? FB_ENABLED : FB_DISABLED;
  o->dynamic = Checked("GB_Options.CB_DynPosOptimization");
  // Dynamic optimisation switches the comfort optimisation on whatever its own check box says.
  // Compute relies on this when it takes the optimal angles as the values of the first frame.
  o->frame.comfortOpt =
      (o->dynamic || Checked("GB_Options.CB_OptComfort")) ? COMFORT_OPT_ON : COMFORT_OPT_OFF;
  // The spinal column counts only together with the dynamic optimisation, unlike the boundary
  // option below, which is read on its own and combined with it later in Compute.
  o->spine = o->dynamic && Checked("GB_Options.GB_OptimizeSpinalColumn.CB_OptimizeSpinalColumn");
  o->spineStartModel = MenuModel("GB_Options.GB_OptimizeSpinalColumn.MT_OptSpinColStart");
  o->spineEndModel = MenuModel("GB_Options.GB_OptimizeSpinalColumn.MT_OptSpinColEnd");
  o->boundary = Checked("GB_Options.CB_ConsiderBoundaryPostures");
  o->frame.prePosition =
      Checked("GB_Options.CB_PrePosition") ? PS_PREPOSITION_ON : PS_PREPOSITION_OFF;
  o->prePositionFirstOnly = Checked("GB_Options.CB_PrePositionFirstTimeOnly");
  o->mdlc = Checked("GB_Options.CB_UseMDLC");
  o->secondModel = Checked("GB_Options.CB_UseSecondModel");
  o->fixGhz = Checked("GB_Options.CB_FixGHZ");
  o->protocol = Checked("GB_Protocol.CB_WriteProtcol");
  // An epsilon is taken only when the whole text is a number. An empty field or trailing
  // characters keep the preset, with a line on the console, and do not stop the run.
  char* end = nullptr;
  const std::string pos = Content("GB_MDLC_Epsilons.ET_EpsPos");
  const double p = std::strtod(pos.c_str(), &end);
  if (!pos.empty() && end && !*end)
    o->epsPos = p;
  else
    std::printf("*** error getting eps pos, using default value = %.2f\n", o->epsPos);
  const std::string ori = Content("GB_MDLC_Epsilons.ET_EpsOri");
  const double v = std::strtod(ori.c_str(), &end);
  if (!ori.empty() && end && !*end)
    o->epsOri = v;
  else
    std::printf("*** error getting eps ori, using default value = %.2f\n", o->epsOri);
  long frames = 0;
  // The one field whose failure ends the reading: without a frame count Compute shows message 148.
  if (!ReadInt(Content("GB_Frames.ET_Frames"), &frames)) return false;
  o->frames = static_cast<int>(frames);
  return true;
}

// The drag-link-chain epsilons of a body point.
void Epsilons(const std::string& name, const Options& o, double* position, double* orientation) {
  // The orientation values are 1 minus the cosine of the permitted angle and leave the function in
  // degrees: 0.001 gives acos(0.999), about 2.56 degrees, and 0.006 about 6.28. Positions are
  // passed on unchanged. A name in the table takes precedence over the window's epsilons.
  struct Entry {
    const char* name;
    double position, orientation;
  };
  static const Entry kTable[] = {
      {"KVR_HAND_RIGHT", 0.3, 0.001},    {"KVR_HAND_LEFT", 0.3, 0.001},
      {"KVR_ELBOW_LEFT", 15.0, 0.006},   {"KVR_ELBOW_RIGHT", 15.0, 0.006},
      {"KVR_HEAD", 5.0, 0.002},          {"KVR_CHEST", 5.0, 0.001},
      {"KVR_BELLY_BUTTON", 10.0, 0.004}, {"KVR_KNEE_RIGHT", 15.0, 0.006},
      {"KVR_KNEE_LEFT", 15.0, 0.006},    {"KVR_FOOT_RIGHT", 5.0, 0.002},
      {"KVR_FOOT_LEFT", 5.0, 0.002},     {"KVR_PELVIS_RIGHT", 5.0, 0.002},
      {"KVR_PELVIS_LEFT", 5.0, 0.002},   {"KVR_PELVIS_MID", 5.0, 0.002}};
  *position = o.epsPos;
  *orientation = std::acos(1 - o.epsOri) * 180.0 / M_PI;
  for (const Entry& e : kTable)
    if (name == e.name) {
      *position = e.position;
      *orientation = std::acos(1 - e.orientation) * 180.0 / M_PI;
    }
}

// Number 0 shows nothing and returns 0, so a result can be passed through without a test before.
int Show(int number, const char* parameter = nullptr) {
  if (number == 0) return 0;
  return Error(number, parameter);
}

// A spine joint's optimal angles under the start and the end posture model. Compute moves between
// them over the frames; zeros stay where a model could not be set or read.
struct SpineAngles {
  long joint = 0;
  double start[3] = {0, 0, 0}, end[3] = {0, 0, 0};
};

// The release works on a copy of the structure, so the caller's list is emptied here. Otherwise
// its old pointers would be released again, since the frame loop frees the list after each frame
// and `finish` frees it once more.
void FreeJoints(tJointAngleList* joints) {
  tListObject object{};
  object.joints = *joints;
  DestroyListObjectCont(&object, LT_JOINTS);
  *joints = tJointAngleList{};
}

// Runs one animation, or one segment of a key-frame motion. The checks come first and change
// nothing on the manikin; up to the point where `finish` is defined, each exit releases what it
// holds itself. After that, exits go through `finish`, which must run once per call. The order
// matters: the questions come before the frames, the protocol is written before `finish` frees the
// frame records, and the optimal angles are put back before the result is evaluated.
int Compute(bool keyFrame, int segment, int segments, const tAnimHandTiming* timing,
            double firstShare, double lastShare) {
  const DM_ID table = Table();
  const int rows = table ? BdmGetInteger(table, DMA_rowcount, 0) : 0;
  const long manikinAtStart = ActiveManikin();
  // Columns as used below: 2 the body point's name, 3 the trajectory, 6 the orientation mode, 7
  // the state. The restriction rows start at row 2.
  auto cell = [&](int r, int c) {
    const char* s =
        BdmGetStringIdxEx(table, DMA_content, static_cast<DM_UInt>(r), static_cast<DM_UInt>(c), 0);
    return std::string(s ? s : "");
  };
  auto code = [&](int r, int c) {
    return static_cast<int>(
        BdmGetIntegerIdx(table, DMA_userdata, static_cast<DM_UInt>(r), static_cast<DM_UInt>(c)));
  };
  // 1. Orientation rows need individual names; names without tripods are
  // listed.
  std::vector<std::string> untripoded;
  for (int r = 2; r < rows; ++r) {
    // Inactive rows and rows without an orientation mode above 0 need no name here.
    if (code(r, 7) != RESTR_ACTIVE || code(r, 6) <= 0) continue;
    if (cell(r, 2).empty()) return Show(551);
    const tTripod* tripod = nullptr;
    if (TripodAdmin_SearchTripodName(cell(r, 2).c_str(), &tripod) != 0 || !tripod)
      untripoded.push_back(cell(r, 2));
  }
  // During macro play the question is left out and the run goes on. At most five names are listed,
  // then "..."; the answer No ends the run with 1 before anything was changed.
  if (!untripoded.empty() && !KV_MacroPlayMode()) {
    std::string list;
    for (size_t i = 0; i < untripoded.size() && i < 5; ++i)
      list += (i ? "\n  " : "  ") + untripoded[i];
    if (untripoded.size() > 5) list += "\n  ...";
    int answer = 0;
    Message(KV_SEV_QUERY, KV_MB_YESNO, 70, &answer, list.c_str());
    if (answer == KV_ANS_NO) return 1;
  }
  // 2. Trajectories.
  std::string unknown;
  // Unlike the check above, this one covers inactive rows too. A blank trajectory ends it at once,
  // while unknown names are gathered so that one message lists them together.
  for (int r = 2; r < rows; ++r) {
    std::string name = cell(r, 3);
    if (name.find_first_not_of(' ') == std::string::npos) return Show(554);
    tTrajectory* t = nullptr;
    if (KV_TrajAdminSearchTrajectName(name.c_str(), &t) != 0 || !t)
      unknown += (unknown.empty() ? " " : ", ") + name;
  }
  if (!unknown.empty()) return Show(555, unknown.substr(0, 1023).c_str());
  // 3., 4. Options.
  Options o;
  if (!ReadOptions(&o)) return Show(148);
  int startDefined = 0, startUsed = 0, endDefined = 0, endUsed = 0;
  const tKvManState* start = KV_AnimSimPosture(0, &startDefined, &startUsed);
  const tKvManState* end = KV_AnimSimPosture(1, &endDefined, &endUsed);
  const bool blend = o.dynamic && o.boundary;
  // Both postures must be defined and in use as soon as the boundary option is checked, even if
  // the dynamic optimisation, the only user of the blend, is off.
  if (o.boundary && !(startDefined && startUsed && endDefined && endUsed)) return Show(1661);
  // 5. The snapshot.
  tAnimRestrictList list{};
  int active = 0;
  if (KV_AnimSimGetRestrictions(&list, &active) != 0) return Show(149);
  // An empty table is no obstacle when restriction sets exist; only the lack of both ends the run
  // with 218.
  if (active == 0 && KV_AnimResSetCount() == 0) {
    Destroy_tAnimRestrictList_Cont(&list);
    return Show(218);
  }
  // 6. The frame computation.
  tAnimSimSetup setup{list, KV_AnimResSetFirst(), o.frames};
  // KV_EndAnimSim is called after a failed start as well. `finish` does not exist yet, so the list
  // is released by hand.
  if (const int rc = KV_InitAnimSim(&setup)) {
    KV_EndAnimSim();
    Destroy_tAnimRestrictList_Cont(&list);
    return Show(KV_AnimSimTranslateResult(rc));
  }
  const int n = o.frames;
  std::vector<tFrameComputationState> frames;
  std::vector<SpineAngles> spine;
  tJointAngleList joints{};
  std::vector<std::vector<double>> savedOptimal;
  long model = 0;
  int result = 0;
  // The common end of a run: frees the frame records and joint angles, draws the target lines
  // again, and ends the frame computation before destroying the list it was set up with. `show` is
  // false where the user has cancelled or a message was already shown. In a key-frame run the
  // progress window stays open for the next segment.
  auto finish = [&](int rc, bool show) {
    for (auto& f : frames) KV_FreeFrameComputationState(&f);
    FreeJoints(&joints);
    // The target lines again, from where the computation left the manikin.
    RefreshAllGraphics();
    KV_SetGUIWaitCursor(0);
    KV_EndAnimSim();
    Destroy_tAnimRestrictList_Cont(&list);
    KV_UpdateAnalysis(4);
    KV_UpdateProgressBar(Obj(kWin, "GB_Status"), 0);
    if (!keyFrame) KV_UpdateProgressHide();
    return show ? Show(rc) : rc;
  };
  // 7., 8., 9.
  KV_UpdateProgressBar(Obj(kWin, "GB_Status"), 0);
  BdmUpdateScreen(KV_GetDialogID());
  KV_UpdateAnalysis(4);
  DeleteAllGraphics();
  KV_SetGUIWaitCursor(1);
  // One record per frame; frame numbers count from 1, so frame f is found at index f - 1.
  frames.assign(static_cast<size_t>(n), tFrameComputationState{});
  for (int i = 0; i < n; ++i) {
    frames[i].frame = i + 1;
    frames[i].diagnostic = MD_OK;
  }
  const long manikin = ActiveManikin();
  // manikinAtStart was taken before the questions. A manikin changed or lost since then no longer
  // fits the checks made, and the run ends with 10.
  if (!manikin || manikin != manikinAtStart) return finish(10, true);
  // 10. The protocol file.
  std::string protocol;
  if (o.protocol) {
    char expanded[1024] = "";
    // The path is stripped of surrounding spaces, evaluated and cut to 255 characters before it is
    // tested; an empty path, one ending in "/" or an existing directory gives 14.
    std::string path = Content("GB_Protocol.ET_ProtocolFile");
    const size_t a = path.find_first_not_of(' ');
    path = a == std::string::npos ? "" : path.substr(a, path.find_last_not_of(' ') - a + 1);
    std::snprintf(expanded, sizeof expanded, "%s", path.c_str());
    FlnEvaluatePath(expanded, sizeof expanded);
    protocol = std::string(expanded).substr(0, 255);
    struct stat info {};
    if (protocol.empty() || protocol.back() == '/' ||
        (::stat(protocol.c_str(), &info) == 0 && S_ISDIR(info.st_mode)))
      return finish(14, true);
    // Opening for reading merely tests whether the file exists. Yes goes on with the file, No
    // computes without a protocol, Cancel ends with 118; macro play counts as Yes.
    if (FILE* f = std::fopen(protocol.c_str(), "r")) {
      std::fclose(f);
      int answer = KV_ANS_YES;
      if (!KV_MacroPlayMode())
        Message(KV_SEV_QUERY, KV_MB_YESNOCANCEL, 2, &answer, protocol.c_str());
      if (answer == KV_ANS_CANCEL) return finish(118, false);
      if (answer == KV_ANS_NO) protocol.clear();
    }
    if (!protocol.empty()) {
      // Opening for appending shows whether the file can be written before any frame is computed,
      // and does not cut off existing contents.
      FILE* f = std::fopen(protocol.c_str(), "a");
      if (!f) {
        Message(KV_SEV_ERROR, KV_MB_OK, 359, nullptr, protocol.c_str());
        return finish(24, false);
      }
      std::fclose(f);
    }
  }
  // 11. Dynamic posture optimisation.
  if (o.dynamic) {
    // The model is remembered because the spine step below switches models, and because it decides
    // after the loop how the optimal angles are put back.
    if (KVS_GetPostureModel(manikin, &model) != KVSERR_OK) return finish(540, true);
    if (o.spine) {
      for (const char* name : kSpine) {
        SpineAngles s;
        if (KVS_MapName2Id(manikin, MPM_JOINT, name, &s.joint) != KVSERR_OK) continue;
        t3DAngle optimal{}, base{};
        if (KVS_SetPostureModel(manikin, o.spineStartModel) == KVSERR_OK &&
            KVS_GetOptimalAngles(manikin, s.joint, &optimal, &base) == KVSERR_OK)
          for (int k = 0; k < 3; ++k) s.start[k] = optimal[k];
        if (KVS_SetPostureModel(manikin, o.spineEndModel) == KVSERR_OK &&
            KVS_GetOptimalAngles(manikin, s.joint, &optimal, &base) == KVSERR_OK)
          for (int k = 0; k < 3; ++k) s.end[k] = optimal[k];
        spine.push_back(s);
      }
      // Back to the manikin's own model after both spine models were read; the optimal angles read
      // below depend on it.
      KVS_SetPostureModel(manikin, model);
    }
    if (KVS_GetJointAngleList(manikin, &joints) != KVSERR_OK || joints.count <= 0)
      return finish(542, true);
    if (model == PM_USERDEF || o.frame.comfortOpt == COMFORT_OPT_ON) {
      for (int j = 0; j < joints.count; ++j) {
        t3DAngle optimal{}, base{};
        if (KVS_GetOptimalAngles(manikin, joints.ids[j], &optimal, &base) != KVSERR_OK)
          return finish(543, true);
        // With a user-defined model the optimal angles are put back from this copy after the loop.
        // Its entries follow the order of the joint list, so entry j belongs to joint j.
        if (model == PM_USERDEF) savedOptimal.push_back({optimal[0], optimal[1], optimal[2]});
        // The first frame thus starts from the optimal angles and not from the current posture.
        if (o.frame.comfortOpt == COMFORT_OPT_ON)
          for (int k = 0; k < 3; ++k) joints.angles[j][k] = optimal[k];
      }
    }
  }
  // 12. The multiple drag-link chain.
  if (o.mdlc) {
    // The chain gets one element per active table row; the restriction sets do not enter it.
    std::vector<tDragLinkChainElement> elements;
    for (long i = 0; i < list.count; ++i) {
      const tAnimRestriction& r = list.restrictions[i];
      if (r.state != RESTR_ACTIVE) continue;
      tDragLinkChainElement e{};
      long id = 0;
      if (KVS_MapName2Id(manikin, MPM_BODYPOINT, r.pointName, &id) == KVSERR_OK) {
        e.bodyPointId = id;
        e.usePosition = r.positionMode == 1;
        // Orientation modes 3 and 4 change places on the way to the chain: mode 4, the default of
        // a trajectory with directions, becomes 3. A mode outside 1 to 4 gives 0.
        static const long kAxes[5] = {0, 1, 2, 4, 3};
        e.orientationAxes =
            r.orientationMode >= 1 && r.orientationMode <= 4 ? kAxes[r.orientationMode] : 0;
      }
      e.reserved = 1;
      Epsilons(r.pointName ? r.pointName : "", o, &e.positionTolerance, &e.orientationTolerance);
      elements.push_back(e);
    }
    long ghz = 0;
    if (o.fixGhz) KVS_MapName2Id(manikin, MPM_BODYPOINT, "GHZ", &ghz);
    KVS_DragLinkChainInit(manikin, ghz, elements.data(), static_cast<long>(elements.size()),
                          o.frame.comfortOpt == COMFORT_OPT_ON, o.secondModel);
  }
  // 13., 14.
  if (startDefined && startUsed && !keyFrame && !g.repeat) KV_AnimSimResetStartPosture(0);
  g.repeat = false;
  // The progress window is opened once, by the first segment, and shared by those that follow.
  if (!keyFrame || segment == 0) {
    KV_UpdateProgressReset();
    if (keyFrame) KV_UpdateProgressSetTitleID("TX_KV_KeyFrameMotionSim");
    KV_UpdateProgressShow();
  }
  // Key-frame hand timing: which joints move a hand (1 left, 2 right), and
  // the neutral hand angles.
  std::vector<int> hands;
  // `hands` runs parallel to the joint list, which is read again after each frame; the loop relies
  // on the joints keeping their order.
  if (timing && o.dynamic) {
    HandNeutral(manikin);
    for (int j = 0; j < joints.count; ++j) {
      char* name = nullptr;
      int hand = 0;
      if (KVS_MapId2Name(manikin, MPM_JOINT, joints.ids[j], OF_GENERIC, &name) == KVSERR_OK &&
          name) {
        if (JointBelongsToElement(manikin, name, "HAL"))
          hand = 1;
        else if (JointBelongsToElement(manikin, name, "HAR"))
          hand = 2;
      }
      if (name) StrFreeF2(&name, __FILE__, __LINE__);
      hands.push_back(hand);
    }
  }
  const tJointAngleList& neutral = g.neutral;
  // The frames.
  std::vector<int> warned;
  // The number of frames that go into the protocol; an abort or a failing frame n lowers it to n -
  // 1.
  int written = n;
  const double fs = firstShare, ls = lastShare;
  for (int frame = 1; frame <= n; ++frame) {
    int aborted = 0;
    if (keyFrame) {
      // Neighbouring segments share a frame, so each adds n - 1. With 10 frames and 3 segments the
      // total is 28; the last frame of the first segment and the first of the second both count as
      // 10 and show 9 * 100 / 28 = 32 percent.
      const int m = (n - 1) * segment + frame - 1, t = (n - 1) * segments + 1;
      KV_UpdateProgress(m * 100 / t, &aborted);
      KV_StatuslineModule(kModule, 521, MSG_PAR_INT, m + 1, MSG_PAR_INT, t, MSG_PAR_END);
    } else {
      KV_UpdateProgress((frame - 1) * 100 / n, &aborted);
    }
    if (aborted) {
      result = 118;
      written = frame - 1;
      break;
    }
    if (o.dynamic) {
      // Straight line from the start model's angles at frame 1 to the end model's at frame n: with
      // 11 frames, frame 6 lies halfway. The values replace those of the joint list before the
      // blend below.
      for (const SpineAngles& s : spine)
        for (int j = 0; j < joints.count; ++j)
          if (joints.ids[j] == s.joint)
            for (int k = 0; k < 3; ++k)
              joints.angles[j][k] =
                  s.start[k] + (frame - 1) / static_cast<double>(n - 1) * (s.end[k] - s.start[k]);
      for (int j = 0; j < joints.count; ++j) {
        t3DDof limits{};
        if (KVS_GetJointAngleLimits(manikin, joints.ids[j], &limits) != KVSERR_OK) continue;
        const long dofs[3] = {DOF_X, DOF_Y, DOF_Z};
        for (int k = 0; k < 3; ++k) {
          if (!limits.dofExists[k]) continue;
          double value = joints.angles[j][k];
          // The held postures are matched to the manikin's joints by index; a joint beyond the end
          // of either list keeps its value.
          if (blend && start && end && start->joints && end->joints && j < start->joints->count &&
              j < end->joints->count)
            value = AnimSim_BlendAngle(frame, n, start->joints->angles[j][k], value,
                                       end->joints->angles[j][k], fs, ls);
          // For a joint of a hand this replaces the blended value, so it has to come after the
          // blend. Without a neutral angle for the joint the value so far takes its place.
          if (timing && start && end && start->joints && end->joints && j < start->joints->count &&
              j < end->joints->count && hands[j] != 0)
            value = AnimSim_HandAngle(timing, hands[j], frame, n, start->joints->angles[j][k],
                                      neutral.count > j ? neutral.angles[j][k] : value,
                                      end->joints->angles[j][k]);
          // A refused angle skips the joint's remaining axes; the next joint goes on.
          if (KVS_SetOptimalAngle(manikin, joints.ids[j], dofs[k], value) != KVSERR_OK) break;
        }
      }
      KV_UpdateAnalysis(4718592);
    }
    // Counted before the frame is computed, to tell afterwards whether the computation itself has
    // added the key frame; without this the posture could be recorded twice.
    const long keyFramesBefore = keyFrame ? TW_GetNumOfKeyFrames(manikin) : 0;
    // The chain is given no frame options; it works with what KVS_DragLinkChainInit received.
    int rc = o.mdlc ? KV_ComputeFrameWithMultiDragLinkChain(frame, &frames[frame - 1])
                    : KV_ComputeFrame(frame, &o.frame, &frames[frame - 1]);
    // A key-frame segment appends each frame to the in-betweening (once:
    // the frame's own posture update may have done it already).
    if (rc == 0 && keyFrame && TW_GetNumOfKeyFrames(manikin) == keyFramesBefore)
      KV_InBetweenRecordPosture();
    if (rc != 0) {
      // The result stored in the frame's record goes before the translated return value, except
      // for 19, which ends the run like an abort in the progress window, with 118.
      result =
          frames[frame - 1].result != 0 ? frames[frame - 1].result : KV_AnimSimTranslateResult(rc);
      if (rc == 19) result = 118;
      written = frame - 1;
      break;
    }
    if (frames[frame - 1].warning) warned.push_back(frame);
    // Changes this run's copy of the options only; the window's check box stays as it is.
    if (o.prePositionFirstOnly) o.frame.prePosition = PS_PREPOSITION_OFF;
    KV_UpdateProgressBar(Obj(kWin, "GB_Status"), frame * 100 / n);
    BdmUpdateScreen(KV_GetDialogID());
    if (o.dynamic) {
      // The angles just reached become the base values of the next frame, so from frame 2 on the
      // optimum follows the motion.
      FreeJoints(&joints);
      if (KVS_GetJointAngleList(manikin, &joints) != KVSERR_OK || joints.count <= 0) {
        written = frame;
        break;
      }
    }
  }
  if (!keyFrame) KV_UpdateProgress(100, nullptr);
  // After the loop.
  if (!protocol.empty()) AnimSim_WriteProtocol(protocol.c_str(), frames.data(), written);
  // A single row with a tolerance above 0 suppresses the list of warnings of message 52.
  bool tolerances = false;
  for (long i = 0; i < list.count; ++i)
    if (list.restrictions[i].value > 0) tolerances = true;
  const bool report = !tolerances && !keyFrame;
  // The end posture is taken only when a run of its own succeeded; a key-frame segment leaves the
  // manikin where its last frame put it.
  if (result == 0 && !keyFrame && endDefined && endUsed) KV_AnimSimResetEndPosture(1);
  if (o.dynamic) {
    // The loop has overwritten the manikin's optimal angles. The kernel resets them for its own
    // models, while a user-defined one gets back the saved copy. An error in resetting does not
    // hide an earlier result.
    if (model != PM_USERDEF) {
      if (KVS_ResetOptimalAngles(manikin) != KVSERR_OK) result = result ? result : 544;
    } else {
      tJointAngleList all{};
      if (KVS_GetJointAngleList(manikin, &all) == KVSERR_OK)
        for (int j = 0; j < all.count && j < static_cast<int>(savedOptimal.size()); ++j)
          for (int k = 0; k < 3; ++k) {
            const long dofs[3] = {DOF_X, DOF_Y, DOF_Z};
            KVS_SetOptimalAngle(manikin, all.ids[j], dofs[k], savedOptimal[j][k]);
          }
      FreeJoints(&all);
    }
    KV_UpdateAnalysis(4718592);
  }
  // Result 408 offers a repetition. `finish` has to run first, since the new run sets up the frame
  // computation again; the dialog rule is called before it because the options are read from the
  // window once more. In macro play the answer stays No.
  if (result == 408) {
    int answer = KV_ANS_NO;
    if (!KV_MacroPlayMode()) Message(KV_SEV_QUERY, KV_MB_YESNO, 72, &answer);
    finish(0, false);
    Message(KV_SEV_INFO, KV_MB_OK, 57);
    DM_Value arg{};
    arg.type = DT_integer;
    arg.value.integer = 0;
    DM_CallRule(KV_GetDialogID(), "AnimSimDeactivatePrePosCBs", 1, &arg, nullptr);
    if (answer == KV_ANS_YES) {
      g.repeat = true;
      return KV_ComputeAnimation();
    }
    return 408;
  }
  if (result != 0) {
    // After the last segment the window is hidden and its abort mark and title are cleared, in
    // failure here as in success below.
    if (keyFrame && segment == segments - 1) {
      KV_UpdateProgressHide();
      KV_UpdateProgressAbort(0);
      KV_UpdateProgressSetTitleStr("");
    }
    return finish(result, true);
  }
  finish(0, false);
  if (!warned.empty() && report) {
    char text[2048];
    AnimSim_WarningList(warned.data(), static_cast<int>(warned.size()), text, sizeof text);
    Message(KV_SEV_INFO, KV_MB_OK, 52, nullptr, text);
  }
  if (o.mdlc) KVS_DragLinkChainDeInit(manikin, AS_END);
  // Reached with result 0 only, so failed and aborted runs are not recorded.
  if (!keyFrame && KV_MacroRecordMode()) KV_MacroRecordCommand(85);
  if (keyFrame && segment == segments - 1) {
    KV_UpdateProgressHide();
    KV_UpdateProgressAbort(0);
    KV_UpdateProgressSetTitleStr("");
  }
  return 0;
}

}  // namespace

extern "C" {

// Quadratic blend at both ends, the list angle between. With 50 frames and shares of 0.2, frame 1
// gives s and frame 10 gives c; frames 11 to 40 stay at c; frame 45 has t = 0.5 and so a quarter
// of e, and frame 50 gives e.
double AnimSim_BlendAngle(int frame, int n, double s, double c, double e, double firstShare,
                          double lastShare) {
  const int a = static_cast<int>(firstShare * n);
  const int b = static_cast<int>((1 - lastShare) * n);
  // The second test matters when the shares overlap: from frame b + 1 on the end posture's blend
  // takes over.
  if (frame <= a && frame <= b) {
    const double u = (frame - 1) / (firstShare * n - 1);
    const double w = 1 - 2 * u + u * u;
    return w * s + (1 - w) * c;
  }
  if (frame > b) {
    const double t = (n - frame) / (lastShare * n);
    const double v = 1 - 2 * t + t * t;
    return (1 - v) * c + v * e;
  }
  return c;
}

double AnimSim_HandAngle(const tAnimHandTiming* timing, int hand, int frame, int n, double s,
                         double neutral, double e) {
  const tAnimHandTiming& h = *timing;
  // The division by n leaves the last frame one step short of e: with 50 frames it reaches 49/50
  // of the way.
  if (hand == 1 ? h.leftLinear : h.rightLinear)
    return s + (frame - 1) / static_cast<double>(n) * (e - s);
  const double t = KV_GetSimulatorTime(frame);
  const double r = hand == 1 ? h.leftRelease : h.rightRelease;
  const double grasp = hand == 1 ? h.leftGrasp : h.rightGrasp;
  if (t <= r) return s;
  // With a release at 1.0 and a duration of 0.5, time 1.25 lies halfway to the neutral angle. A
  // duration of 0 never enters the branch, so nothing is divided by 0; the grasp below works
  // alike. Being tested first, a release still running goes before the grasp.
  if (t < r + h.releaseDuration) return s + (t - r) / h.releaseDuration * (neutral - s);
  if (t <= grasp) return neutral;
  if (t < grasp + h.graspDuration) return neutral + (t - grasp) / h.graspDuration * (e - neutral);
  return e;
}

// Lists at most ten numbers: frames 1 to 12 become "1,2,3,4,5,6,7,8,9,10,...". A text too long for
// the buffer is cut and still terminated; 3 without a usable buffer.
int AnimSim_WarningList(const int* frames, int count, char* text, int size) {
  if (!text || size <= 0) return 3;
  std::string list;
  for (int i = 0; i < count && i < 10; ++i) list += (i ? "," : "") + std::to_string(frames[i]);
  if (count > 10) list += ",...";
  std::snprintf(text, static_cast<size_t>(size), "%s", list.c_str());
  return 0;
}

// Releases the neutral hand angles before the state is cleared, as their pointers would be lost
// otherwise.
void KV_AnimSimResetCompute() {
  tListObject old{};
  old.joints = g.neutral;
  DestroyListObjectCont(&old, LT_JOINTS);
  g = Computation{};
}

int KV_ComputeAnimation(void) {
  // The boundary-posture shares of the key-frame motion simulation's
  // parameters (these presets when it has none).
  double first = 0.2, last = 0.2;
  // The presets are passed in and the return value is not looked at, so a value the function
  // leaves untouched keeps its 0.2.
  if (g_boundaryShares) g_boundaryShares(&first, &last);
  return Compute(false, 0, 1, nullptr, first, last);
}

int KV_ComputeAnimationForKFMS(int segment, int segments, const tAnimHandTiming* timing,
                               double firstShare, double lastShare) {
  // Returns 3 without a message. Compute relies on this range to find the first and the last
  // segment, which open and close the progress window.
  if (segments <= 0 || segment < 0 || segment >= segments) return 3;
  return Compute(true, segment, segments, timing, firstShare, lastShare);
}

}  // extern "C"

// A later call replaces the earlier function; null brings the presets back.
void KV_AnimSimSetBoundaryShares(int (*shares)(double* first, double* last)) {
  g_boundaryShares = shares;
}
