/*
 * Turns one simulation part's settings, restrictions and control points into stage parameters and
 * runs the motion through the stages. AC_MainProcess fills a tModelKernelParameters, where a stage
 * that is switched off mostly shows as an empty list or name, and hands it to AC_RunModelKernel.
 * There the selected reference motion is either trimmed inside the in-betweening (neutral) or cut
 * as trajectories, worked on in the lists j and b, and written back as key frames. Key frame
 * numbers must be interpreted before START and END are looked up. Problems found here come back as
 * texts in the result map, not as exceptions.
 */
#include "dbbmotsim/MainProcess.h"

#include <cmath>
#include <cstdio>

#include "base/baseutils.h"
#include "dbbmotsim/CalculationSettings.h"
#include "dbbmotsim/ControlPoint.h"
#include "dbbmotsim/HandRestriction.h"
#include "dbbmotsim/JointAngleRestriction.h"
#include "dbbmotsim/KeyFrameInterpretation.h"
#include "dbbmotsim/LoadKMRFile.h"
#include "dbbmotsim/MiscFunctionality.h"
#include "dbbmotsim/MotionSelectionKern.h"
#include "dbbmotsim/TargetRestriction.h"
#include "dbbmotsim/TrajectorySample.h"
#include "misc/motion/inbetween.h"
#include "ngkernel/flat_interface/kvs.h"

using NSAnimCore::Restriction;
using NSAnimCore::tMovementTrajectories;
using NSAnimCore::tRestrictionRefs;
using NSAnimCore::tResultInformation;
using NSAnimCore::tTrajectoryList;

namespace {

// Fixed notation with six decimals, so 1.5 becomes "1.500000". A text longer than the buffer is
// cut off by snprintf rather than written past its end.
std::string Lf(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%lf", value);
  return text;
}

// Compares each trajectory with the first one. An empty list gives true, because the loop body,
// and with it front(), is never reached.
bool AllShareTimeStamps(const tTrajectoryList& list) {
  for (const tTrajectory& t : list)
    if (!AC_HaveSameTimeStamps(list.front(), t)) return false;
  return true;
}

}  // namespace

// The sizes are compared first because the loop below checks only b's end; with equal sizes i
// cannot run past a's samples.
bool AC_HaveSameTimeStamps(const tTrajectory& a, const tTrajectory& b) {
  if (a.size() != b.size()) return false;
  auto i = a.getSamples().begin();
  for (auto j = b.getSamples().begin(); j != b.getSamples().end(); ++i, ++j)
    if (std::fabs(i->first - j->first) > 1e-6) return false;
  return true;
}

// A replaced trajectory keeps its place in the target, so the order of the list, including which
// trajectory is at its front, survives a merge.
void AC_MergeTrajectories(tTrajectoryList& target, const tTrajectoryList& added) {
  for (const tTrajectory& t : added) {
    bool replaced = false;
    for (tTrajectory& old : target)
      if (old.getName() == t.getName()) {
        old = t;
        replaced = true;
        break;
      }
    // Appended entries are searched for the following names too, so of two added trajectories with
    // the same new name the later one wins and the list still holds the name once.
    if (!replaced) target.push_back(t);
  }
}

// Returns a copy, so the result stays valid when the list changes. Callers detect a missing name
// by comparing the returned name with "NULL".
tTrajectory AC_FindTrajectory(const tTrajectoryList& list, const std::string& name) {
  for (const tTrajectory& t : list)
    if (t.getName() == name) return t;
  return tTrajectory("NULL");
}

tTrajectoryList AC_SelectTrajectories(const tTrajectoryList& list,
                                      const NSAnimCore::tNameSet& names) {
  tTrajectoryList out;
  for (const std::string& name : names) {
    tTrajectory t = AC_FindTrajectory(list, name);
    if (t.getName() != "NULL") out.push_back(t);
  }
  return out;
}

// Keeps the order of the input and drops other kinds of restriction through the dynamic_cast. The
// result borrows the pointers; the restrictions must outlive it.
tRestrictionRefs AC_SelectJointAngleRestrictions(const tRestrictionRefs& restrictions,
                                                 const NSAnimCore::tNameSet& joints) {
  tRestrictionRefs out;
  for (const Restriction* r : restrictions)
    if (auto* j = dynamic_cast<const NSAnimCore::JointAngleRestriction*>(r))
      if (joints.count(j->getJointName())) out.push_back(r);
  return out;
}

tRestrictionRefs AC_SelectTargetRestrictions(const tRestrictionRefs& restrictions,
                                             const NSAnimCore::tNameSet& bodyPoints) {
  tRestrictionRefs out;
  for (const Restriction* r : restrictions)
    if (auto* t = dynamic_cast<const NSAnimCore::TargetRestriction*>(r))
      if (bodyPoints.count(t->getBodyPointName())) out.push_back(r);
  return out;
}

// Both limits are inclusive: first 2 and last 4 keep three samples. The samples keep their
// original times, so a cut motion need not start at 0; only the duration is relative.
void AC_CutMovementTrajectories(tMovementTrajectories& movement, int first, int last) {
  auto cut = [&](tTrajectoryList& list) {
    for (tTrajectory& t : list) {
      tTrajectory kept(t.getName());
      int i = 0;
      // The position in the sample sequence decides, not the time, because START and END are frame
      // indexes.
      for (const auto& [time, value] : t.getSamples()) {
        if (i >= first && i <= last) kept.addSample(time, value);
        ++i;
      }
      t = kept;
    }
  };
  cut(movement.bodyPointTrajectories);
  cut(movement.jointTrajectories);
  // Stays 0 when there is no body point trajectory or the cut left the first one empty. Kept times
  // from 0.2 to 0.8 give 0.6, and a single sample gives 0.
  movement.duration = 0.0;
  if (!movement.bodyPointTrajectories.empty()) {
    const tTrajectory& t = movement.bodyPointTrajectories.front();
    if (!t.empty()) movement.duration = t.getTime(static_cast<int>(t.size()) - 1) - t.getTime(0);
  }
}

// Works on the manikin itself: the present finger angles are noted, the grasp mode is applied, the
// resulting angles are read as restrictions, and the noted angles are set again. The caller owns
// the returned restrictions.
std::vector<std::unique_ptr<Restriction>> AC_CreateFingerJointRestrictions(
    const NSAnimCore::HandRestriction& hand, long manikin) {
  std::vector<std::unique_ptr<Restriction>> out;
  const char* group = hand.getHandType() == HT_RIGHT  ? "RIGHT_FINGERS"
                      : hand.getHandType() == HT_LEFT ? "LEFT_FINGERS"
                                                      : nullptr;
  if (!group) return out;
  std::vector<std::pair<std::string, long>> joints;
  std::vector<std::array<double, 3>> saved;
  for (const std::string& name : AC_GetJointsOfGroup(group)) {
    long id = 0;
    // A joint this manikin does not know is left out of both lists, so it gets no restriction and
    // joints and saved stay parallel by index.
    if (KVS_MapPointName2Id(manikin, name.c_str(), &id) != KVSERR_OK) continue;
    t3DAngle a = {0, 0, 0};
    KVS_GetJointAngles(manikin, id, &a);
    joints.emplace_back(name, id);
    saved.push_back({a[0], a[1], a[2]});
  }
  if (KVS_SetGraspingMode2(manikin, hand.getHandType(), hand.getGripMode()) != KVSERR_OK)
    return out;
  // This reading must come after the grasp mode was set: the same call above gave the angles to
  // restore, here it gives the angles of the grip.
  for (const auto& [name, id] : joints) {
    t3DAngle a = {0, 0, 0};
    KVS_GetJointAngles(manikin, id, &a);
    out.emplace_back(
        new NSAnimCore::JointAngleRestriction(name, {a[0], a[1], a[2]}, hand.getKeyFrameName()));
  }
  // The angles go back in one call. The list only points into ids and angles, so both must stay
  // alive and unchanged until KVS_SetJointAngles returns.
  if (!joints.empty()) {
    std::vector<long> ids;
    std::unique_ptr<t3DAngle[]> angles(new t3DAngle[joints.size()]);
    for (std::size_t k = 0; k < joints.size(); ++k) {
      ids.push_back(joints[k].second);
      for (int c = 0; c < 3; ++c) angles[k][c] = saved[k][c];
    }
    tJointAngleList list{static_cast<int>(ids.size()), angles.get(), ids.data()};
    KVS_SetJointAngles(manikin, &list, 0, nullptr);
  }
  return out;
}

// Replaces whatever key frames the manikin had. The early returns are silent, so a caller cannot
// tell from this function whether the motion was loaded.
void AC_LoadMovementIntoInBetweening(const tMovementTrajectories& movement, long manikin) {
  // Looked up before the in-betweening is touched, so that a movement without this trajectory
  // leaves the existing key frames as they are.
  const tTrajectory ghz = AC_FindTrajectory(movement.bodyPointTrajectories, "GHZ");
  if (ghz.getName() == "NULL") return;
  long ghzId = 0;
  if (KVS_MapPointName2Id(manikin, "GHZ", &ghzId) != KVSERR_OK) return;
  if (TW_InitInBetweening(manikin) != 0 || TW_DeleteAllKeyFrames(manikin) != 0) return;
  // Ids are resolved once here instead of for each frame; joints unknown to the manikin are
  // dropped and keep the angles they have.
  std::vector<std::pair<const tTrajectory*, long>> joints;
  for (const tTrajectory& j : movement.jointTrajectories) {
    long id = 0;
    if (KVS_MapPointName2Id(manikin, j.getName().c_str(), &id) == KVSERR_OK)
      joints.emplace_back(&j, id);
  }
  std::vector<long> ids(joints.size());
  // One element more than needed, so the array is never of length zero when no joint was mapped.
  std::unique_ptr<t3DAngle[]> angles(new t3DAngle[joints.size() + 1]);
  // The "GHZ" samples alone set the number of key frames. Joint values are asked for at the same
  // time t, which is why the kernel run checks for equal time stamps beforehand.
  for (const auto& [t, p] : ghz.getSamples()) {
    const t3DPoint at{p[0], p[1], p[2]};
    KVS_TranslateManikin(manikin, AM_ABSOLUTE, &at, ghzId);
    for (std::size_t k = 0; k < joints.size(); ++k) {
      const tTrajectory::Triple v = joints[k].first->getValue(t);
      ids[k] = joints[k].second;
      for (int c = 0; c < 3; ++c) angles[k][c] = v[c];
    }
    if (!joints.empty()) {
      tJointAngleList list{static_cast<int>(joints.size()), angles.get(), ids.data()};
      KVS_SetJointAngles(manikin, &list, 0, nullptr);
    }
    // Comes last in the loop, once position and joint angles are both set, so that the key frame
    // is defined from the finished posture.
    TW_DefineKeyFrame(manikin, -1, 1);
  }
}

// Two result maps are in play: d, with a duration of 0.0, for an unknown kernel and for unusable
// trajectories, and r, the selection's own information, for the other outcomes. Only r carries the
// selection's keys on to the caller.
tResultInformation AC_RunModelKernel(const NSAnimCore::tModelKernelParameters& p,
                                     std::ostream& report) {
  using NSAnimCore::CalculationSettings;
  tResultInformation d{{"DURATION", "0.0"}};
  const CalculationSettings& calc = *p.settings;
  // Share of the progress given to finding the reference motion. The neutral motion skips the
  // later stages, so it takes a fixed 95 and the other shares are set to 0.
  const int e =
      p.neutral ? 95
                : calc.getPercentageProgress(CalculationSettings::REFERENCE_MOTION_GENERATION);
  if (p.kernel != "MOTION_SELECTION") {
    d["ERROR CODE"] = "unknown model kernel: " + p.kernel;
    d["USER CODE"] = "unknown model kernel";
    return d;
  }
  if (p.neutral) {
    AC_SetMotionSelectionProgressRange(95, 0);
    AC_SetAnimSequenceProgressShares(95, 0, 0, 0, 0);
  } else {
    // Integer halves: a share of 25 gives 12 and 12.
    AC_SetMotionSelectionProgressRange(e / 2, e / 2);
    AC_SetAnimSequenceProgressShares(
        e, calc.getPercentageProgress(CalculationSettings::JOINT_ANGLE_INTERPOLATION),
        calc.getPercentageProgress(CalculationSettings::GENERATION_BODY_POINT_TRAJECTORIES),
        calc.getPercentageProgress(CalculationSettings::TRAJECTORY_ADAPTION),
        calc.getPercentageProgress(CalculationSettings::IK_ADAPTION));
  }
  // Must follow the progress set-up above, since the selection already reports progress while it
  // runs.
  NSAnimCore::tReferenceMotion reference =
      AC_SelectReferenceMotion(p.manikin, *p.extraction, p.neutral, report);
  // A reference into the selection's result, so entries written to r below are added to the
  // selection's keys. Reading a missing "ERROR CODE" creates an empty entry, which counts as a
  // failure here.
  tResultInformation& r = reference.information;
  if (r["ERROR CODE"] != "success") {
    r["USER CODE"] = "no reference motion found";
    return r;
  }
  tMovementTrajectories& movement = reference.movement;
  const int n = movement.bodyPointTrajectories.empty()
                    ? 0
                    : static_cast<int>(movement.bodyPointTrajectories.front().size());
  // Has to run before the first AC_GetKeyFrameNumber below, which is given a name only and depends
  // on this interpretation. It gets the frame count n and the path of the motion's command file.
  AC_InterpretKeyFrames(calc.getKeyFrameIdentification(), n,
                        AC_EvaluatePath(r["PATH"] + AC_PathSeparator() + r["COMMAND_FILE"]));

  report << "2.) Keyframes\n==============\n\n\n";
  // Keyed by number so that the report lists the key postures in the order of time. Names sharing
  // a number collapse to one line, which affects the report only.
  std::map<int, std::string> byNumber;
  for (const auto& entry : p.keyPostures) byNumber[AC_GetKeyFrameNumber(entry.first)] = entry.first;
  int running = 1;
  for (const auto& [number, name] : byNumber)
    report << "\t" << running++ << ". " << name << " (#" << number << ")\n";
  report << "\n\n\n";

  const int s = AC_GetKeyFrameNumber("START");
  const int end = AC_GetKeyFrameNumber("END");
  // The neutral motion is used as it stands in the in-betweening: its key frames are trimmed in
  // place, and no trajectory is cut, adapted or loaded back. With START 2 and END 7 the key frames
  // 3 to 8 remain.
  if (p.neutral) {
    // The trial table's numbers are 0-based frame indexes, the
    // in-betweening's key frames 1-based: frames s to e stay.
    const double duration = AC_TrimReferenceKeyFrames(s + 1, end + 1, p.manikin);
    r["START_TIME"] = Lf(0.0);
    r["DURATION"] = Lf(duration);
    r["USER CODE"] = "success";
    r["ERROR CODE"] = "success";
    return r;
  }

  // From here on the regular motion. The cut comes before the checks and stages, so they see only
  // the samples from START to END.
  AC_CutMovementTrajectories(movement, s, end);
  // Kept aside because later stages assign a whole new movement, whose duration need not be that
  // of the cut reference motion.
  const double duration = movement.duration;
  if (movement.jointTrajectories.empty() || movement.bodyPointTrajectories.empty()) {
    d["ERROR CODE"] = "no trajectories";
    d["USER CODE"] = "internal error";
    return d;
  }
  // The stages combine joint and body point values frame by frame, so a common time grid is
  // required. Once each list agrees with its own first trajectory, comparing the two first ones
  // links both lists.
  const char* stampError = nullptr;
  if (!AllShareTimeStamps(movement.jointTrajectories))
    stampError = "refJointTrajectories have different time stamps";
  else if (!AllShareTimeStamps(movement.bodyPointTrajectories))
    stampError = "refBodyPointTrajectories have different time stamps";
  else if (!AC_HaveSameTimeStamps(movement.jointTrajectories.front(),
                                  movement.bodyPointTrajectories.front()))
    stampError = "refBodyPointTrajectories and refJointTrajectorie have different time stamps";
  if (stampError) {
    d["ERROR CODE"] = stampError;
    d["USER CODE"] = "internal error";
    return d;
  }

  // Working copies that gather the stage results. A stage may return just some of the
  // trajectories, and merging by name keeps the others.
  tTrajectoryList j = movement.jointTrajectories;
  tTrajectoryList b = movement.bodyPointTrajectories;
  // One time per frame, taken from the first body point trajectory; the check above makes it stand
  // for the other trajectories as well.
  std::list<double> times;
  for (const auto& sample : b.front().getSamples()) times.push_back(sample.first);

  // With the interpolation switched off p.jointList is empty, so no restriction is selected.
  AC_MergeTrajectories(j, AC_InterpolateJointAngles(
                              AC_SelectJointAngleRestrictions(p.restrictions, p.jointList), times));
  // Runs after the joint angle merge because the body point trajectories are generated from j and
  // have to follow the interpolated angles. A reference body point without a trajectory skips the
  // stage without an error.
  if (!p.referenceBodyPoint.empty()) {
    // This name hides the outer reference motion inside the block; r still refers to the outer
    // one.
    const tTrajectory reference =
        AC_FindTrajectory(movement.bodyPointTrajectories, p.referenceBodyPoint);
    if (reference.getName() != "NULL")
      AC_MergeTrajectories(
          b, AC_CreateBodyPointsTrajectories(p.manikin, p.bodyPointMap, reference, j));
  }
  // Method 0 skips the stage. The adaption gets the complete joint set j, but only the body point
  // trajectories named in the settings.
  if (p.adaptionMethod == 1 || p.adaptionMethod == 2) {
    const auto& adaption = calc.getTrajectoryAdaption();
    movement = AC_DoMovementAdjustmentWithAutomaticMovement(
        p.manikin, p.restrictions, j, AC_SelectTrajectories(b, p.adaptionBodyPoints), p.keyPostures,
        p.controlPointValues, adaption.getKeyPostureBodyPointList(),
        adaption.getControlPointBodyPointList(), p.forward, p.adaptionMethod,
        p.doJointAngleAdaption, report);
  }
  AC_MergeTrajectories(j, movement.jointTrajectories);
  AC_MergeTrajectories(b, movement.bodyPointTrajectories);

  const tTrajectoryList ikTrajectories = AC_SelectTrajectories(b, p.ikTrajectoryBodyPoints);
  const tRestrictionRefs targets =
      AC_SelectTargetRestrictions(p.restrictions, p.ikTargetBodyPoints);
  // Trajectories are what starts this stage: target restrictions alone, without a selected
  // trajectory, do not.
  if (!ikTrajectories.empty()) {
    movement = AC_InverseKinematicAdaption(p.manikin, ikTrajectories, j, p.ikPostureModel,
                                           p.ikPreAdjustmentPoint, p.ikJoints, targets,
                                           p.ikFrameFilterRate, report);
    AC_MergeTrajectories(j, movement.jointTrajectories);
    AC_MergeTrajectories(b, movement.bodyPointTrajectories);
  }
  // Puts the complete sets back, since the last stage's result may hold only the trajectories it
  // worked on.
  movement.jointTrajectories = j;
  movement.bodyPointTrajectories = b;
  AC_LoadMovementIntoInBetweening(movement, p.manikin);

  r["START_TIME"] = Lf(0.0);
  r["DURATION"] = Lf(duration);
  if (!movement.jointTrajectories.empty() || !movement.bodyPointTrajectories.empty()) {
    r["USER CODE"] = "success";
    r["ERROR CODE"] = "success";
  } else {
    r["USER CODE"] = "error adjusting movement";
  }
  return r;
}

// Collects settings into p without changing them. p points to calc and extraction and to
// restrictions owned elsewhere, so it must not outlive this call.
tResultInformation AC_MainProcess(long manikin, const std::string& modelKernel,
                                  const tRestrictionRefs& restrictions,
                                  const NSAnimCore::CalculationSettings& calc,
                                  const std::vector<NSAnimCore::ControlPoint*>& controlPoints,
                                  const NSAnimCore::MotionSelectionExtraction& extraction,
                                  bool neutral, std::ostream& report) {
  NSAnimCore::tModelKernelParameters p;
  p.manikin = manikin;
  p.kernel = modelKernel;
  p.settings = &calc;
  p.extraction = &extraction;
  p.neutral = neutral;
  // Groups in the configured joint list are expanded for this manikin, because later selection
  // compares single joint names.
  if (calc.doJointAngleInterpolation())
    p.jointList = AC_ExpandJointGroups(manikin, calc.getJointList());
  if (calc.doGenerationBodyPointTrajectories()) {
    p.referenceBodyPoint = calc.getGenBodyPointTrajectories().getReferenceBodyPoint();
    p.bodyPointMap = calc.getGenBodyPointTrajectories().getBodyPointMap();
  }
  // Fetched outside the condition because the direction is read below even when the adaption is
  // switched off.
  const auto& adaption = calc.getTrajectoryAdaption();
  if (calc.doTrajectoryAdaption()) {
    p.doJointAngleAdaption = adaption.getDoJointAngleAdaption();
    p.adaptionBodyPoints = adaption.getBodyPointList();
    for (const auto& [name, info] : adaption.getKeyPostures()) {
      NSAnimCore::tKeyPostureParameters& k = p.keyPostures[name];
      k.bodyPoints = info.getBodyPointList();
      k.continueBodyPoints = info.getContinueBodyPointList();
      k.joints = AC_ExpandJointGroups(manikin, info.getJointList());
      k.preAdjustmentPoint = info.getPreAdjustmentPoint();
      k.postureModel = info.getBasisPostureModel();
    }
    report << "\n";
    const std::string& method = adaption.getAdaptationMethod();
    // The method names are matched exactly; another text gives 0, which makes the kernel run skip
    // the trajectory adaption.
    p.adaptionMethod = method == "ACCELERATION_PRESERVING"            ? 1
                       : method == "VELOCITY_ACCELERATION_PRESERVING" ? 2
                                                                      : 0;
  }
  // Any direction other than "BACKWARD", an empty one included, means forward.
  p.forward = adaption.getDirection() != "BACKWARD";
  p.ikPostureModel = PM_UNKNOWN;
  if (calc.doInverseKinematicAdaption()) {
    const auto& ik = calc.getInverseKinematicAdaption();
    p.ikPostureModel = ik.getBasisPostureModel();
    p.ikPreAdjustmentPoint = ik.getPreAdjustmentPoint();
    p.ikJoints = AC_ExpandJointGroups(manikin, ik.getJointList());
    p.ikTrajectoryBodyPoints = ik.getTrajectoryBodyPointList();
    p.ikTargetBodyPoints = ik.getTargetBodyPointList();
    p.ikFrameFilterRate = ik.getFrameFilterRate();
  }

  // Owns the generated finger restrictions while p.restrictions holds bare pointers to them, so
  // this vector has to live until AC_RunModelKernel has returned.
  std::vector<std::unique_ptr<Restriction>> fingers;
  for (const Restriction* r : restrictions)
    if (auto* h = dynamic_cast<const NSAnimCore::HandRestriction*>(r))
      for (auto& f : AC_CreateFingerJointRestrictions(*h, manikin)) fingers.push_back(std::move(f));
  for (const auto& f : fingers) p.restrictions.push_back(f.get());
  p.restrictions.insert(p.restrictions.end(), restrictions.begin(), restrictions.end());

  // Flattens the control points to one value for each pair of coordinate and key frame, grouped by
  // body point. They are evaluated here, before the kernel run selects the reference motion.
  for (const NSAnimCore::ControlPoint* cp : controlPoints)
    for (int coordinate : cp->getCoordinates())
      for (const std::string& keyFrame : cp->getKeyFrameNames(coordinate))
        p.controlPointValues[cp->getBodyPointName()].push_back(
            {keyFrame, coordinate, cp->eval(static_cast<int>(manikin), coordinate, keyFrame)});

  return AC_RunModelKernel(p, report);
}
