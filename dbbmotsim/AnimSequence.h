// The animation sequence: the stages that turn a selected reference motion
// into the simulated motion of a manikin, each on the trajectories the stage
// before produced.
//   1. AC_InterpolateJointAngles: joint-angle restrictions given per key
//      frame, interpolated over the reference motion's frames.
//   2. AC_CreateBodyPointsTrajectories: body points recorded while the
//      manikin steps through the hip-centre path and the joint trajectories.
//   3. AC_DoMovementAdjustmentWithAutomaticMovement: key postures computed
//      by the kernel's posture calculation; the trajectories bent through
//      them (and through control-point values).
//   4. AC_InverseKinematicAdaption: the posture calculation on thinned
//      frames with the body-point trajectories as fixations.
// Each stage reports progress through one process-wide callback (non-zero
// aborts with BaseException 55), writes its report section and, while
// KORVEL_DBBMS_SAVE_RESTRICTIONS / KORVEL_DBBMS_SAVE_POSTURES are defined,
// saves the task and posture of every posture calculation into TEMP.
// Process-wide state, unguarded: one motion simulation at a time.
#ifndef KORVEL_DBBMOTSIM_ANIMSEQUENCE_H
#define KORVEL_DBBMOTSIM_ANIMSEQUENCE_H

#include <array>
#include <list>
#include <map>
#include <ostream>
#include <set>
#include <string>

#include "dbbmotsim/LoadKMRFile.h"
#include "dbbmotsim/MovementTrajectories.h"

namespace NSAnimCore {

class Restriction;

using tRestrictionRefs = std::list<const Restriction*>;
using tTrajectoryList = std::list<tTrajectory>;
using tNameSet = std::set<std::string>;

// One key posture of the trajectory adaption.
struct tKeyPostureParameters {
  tNameSet bodyPoints;
  tNameSet continueBodyPoints;
  tNameSet joints;  // joint groups expanded for the manikin
  std::string preAdjustmentPoint;
  int postureModel = 0;
};
using tKeyPostures = std::map<std::string, tKeyPostureParameters>;

// A control point's value of one coordinate (0 x, 1 y, 2 z) at a key frame.
struct tControlPointValue {
  std::string keyFrameName;
  int coordinate = 0;
  double value = 0.0;
};
// Body point name -> values in evaluation order.
using tControlPointValues = std::map<std::string, std::list<tControlPointValue>>;

}  // namespace NSAnimCore

// ---- Progress

void AC_SetAnimSequenceProgressCallback(tACProgressCallback callback);
// Scales the five shares (reference generation, joint interpolation, body
// points, trajectory adaption, inverse kinematics) to a total of 98
// (truncated); all 19 when their sum is not positive.
void AC_SetAnimSequenceProgressShares(int reference, int joints, int bodyPoints, int adaption,
                                      int inverseKinematics);
std::array<int, 5> AC_GetAnimSequenceProgressShares();

// ---- Stages

// One trajectory per joint with joint-angle restrictions (name order): the
// restrictions' angles keyed by their key-frame numbers, sampled at START + i
// for the i-th time stamp.  Empty trajectories for fewer than two stamps.
NSAnimCore::tTrajectoryList AC_InterpolateJointAngles(
    const NSAnimCore::tRestrictionRefs& restrictions, const std::list<double>& timeStamps);

// Places the manikin at each sample of the reference body point, sets the
// joint trajectories' angles and records the body points of the map whose
// text is empty (the others stay empty).  One trajectory per map entry in
// name order; an empty list when the kernel does not know the reference.
NSAnimCore::tTrajectoryList AC_CreateBodyPointsTrajectories(
    long manikin, const std::map<std::string, std::string>& bodyPoints,
    const tTrajectory& reference, const NSAnimCore::tTrajectoryList& joints);

// The trajectory adaption (method 1 ACCELERATION_PRESERVING, 2
// VELOCITY_ACCELERATION_PRESERVING); an empty movement when it does not run.
// Writes "3.) Keyframe Postures".
NSAnimCore::tMovementTrajectories AC_DoMovementAdjustmentWithAutomaticMovement(
    long manikin, const NSAnimCore::tRestrictionRefs& restrictions,
    const NSAnimCore::tTrajectoryList& joints, const NSAnimCore::tTrajectoryList& bodyPoints,
    const NSAnimCore::tKeyPostures& keyPostures,
    const NSAnimCore::tControlPointValues& controlPoints,
    const NSAnimCore::tNameSet& keyPostureBodyPoints,
    const NSAnimCore::tNameSet& controlPointBodyPoints, bool forward, int method,
    bool jointAngleAdaption, std::ostream& report);

// Computes one key posture on the manikin (it keeps the posture, without
// restrictions).  BaseException 59 when a restriction cannot be defined, 35
// when the pre-adjustment point's target object cannot be looked up.
void AC_CalculateKeyPosture(const std::string& keyPostureName, std::ostream& report, long manikin,
                            const NSAnimCore::tRestrictionRefs& restrictions,
                            bool prepositionAllowed, int postureModel,
                            const std::string& preAdjustmentPoint,
                            const std::map<std::string, tTrajectory::Triple>& preferredAngles);

// Bends the source r through the samples of the key trajectory q, interval
// by interval between q's sample times; q receives r's corrected samples
// from its first to its last key time and r's name.  Nothing for methods
// other than 1 and 2.
void AC_AdaptTrajectory(tTrajectory& q, const tTrajectory& r, int method);

// The inverse-kinematic adaption on every frameFilterRate-th frame (and the
// first and last; a rate below 1 counts as 1).  The joint trajectories of all
// mapped joints and the "GHZ" trajectory.  Writes "4.) Inverse Kinematic".
NSAnimCore::tMovementTrajectories AC_InverseKinematicAdaption(
    long manikin, const NSAnimCore::tTrajectoryList& bodyPoints,
    const NSAnimCore::tTrajectoryList& joints, int postureModel,
    const std::string& preAdjustmentPoint, const NSAnimCore::tNameSet& jointsToFix,
    const NSAnimCore::tRestrictionRefs& restrictions, int frameFilterRate, std::ostream& report);

// ---- Kernel operations of the stages

// The manikin's fixation, target and limit-surface restrictions.
void AC_PrintManikinRestrictions(std::ostream& report, long manikin);
// Every joint to its optimal angles.
void AC_SetOptimalPosture(long manikin);
// The triple as the joint's optimal angles; a refused angle clamped into
// the joint's limits.
void AC_SetOptimalJointAngles(long jointId, long manikin, const tTrajectory::Triple& angles);
// Ends a posture calculation sequence (computes nothing).
void AC_EndAnimation(long manikin);
// World coordinates; BaseException 70 for an unknown point or no coordinates.
tTrajectory::Triple AC_GetBodyPointPosition(long manikin, const std::string& bodyPointName);

// The path of a debug dump in the temporary directory: the pattern's "%s"
// (at most one) filled with the name, letters, digits, "_" and "-" kept and
// every other byte turned into "_"; "%03d" with the counter.
std::string AC_DumpFilePath(const std::string& pattern, const std::string& name, int counter);

#endif  // KORVEL_DBBMOTSIM_ANIMSEQUENCE_H
