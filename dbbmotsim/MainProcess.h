// The main process: one simulation part (the regular or the neutral motion)
// for a manikin.  The motion model's calculation settings becomes the
// stage parameters, hand restrictions add finger joint restrictions, the
// control points are evaluated, and the model kernel runs: the reference
// motion is selected, cut to its START and END key frames, put through the
// animation sequence's stages and loaded into the manikin's key-frame
// in-betweening.  The result information map ("USER CODE", "ERROR CODE",
// "DURATION", "START_TIME" and the selection's keys) tells the run what
// happened; engine exceptions of the stages pass through.
#ifndef KORVEL_DBBMOTSIM_MAINPROCESS_H
#define KORVEL_DBBMOTSIM_MAINPROCESS_H

#include <list>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "dbbmotsim/AnimSequence.h"
#include "dbbmotsim/MovementTrajectories.h"

namespace NSAnimCore {

class CalculationSettings;
class ControlPoint;
class HandRestriction;
class MotionSelectionExtraction;

using tResultInformation = std::map<std::string, std::string>;

// What AC_MainProcess prepares for the model kernel.
struct tModelKernelParameters {
  long manikin = 0;
  std::string kernel;
  const CalculationSettings* settings = nullptr;
  const MotionSelectionExtraction* extraction = nullptr;
  bool neutral = false;
  tRestrictionRefs restrictions;  // finger restrictions first
  tNameSet jointList;             // joint angle interpolation, groups expanded
  std::string referenceBodyPoint;
  std::map<std::string, std::string> bodyPointMap;
  bool doJointAngleAdaption = false;
  tNameSet adaptionBodyPoints;
  tKeyPostures keyPostures;
  int adaptionMethod = 0;  // 1, 2 or 0 (none)
  bool forward = true;
  int ikPostureModel = 0;
  std::string ikPreAdjustmentPoint;
  tNameSet ikJoints;
  tNameSet ikTrajectoryBodyPoints;
  tNameSet ikTargetBodyPoints;
  int ikFrameFilterRate = 1;
  tControlPointValues controlPointValues;
};

}  // namespace NSAnimCore

NSAnimCore::tResultInformation AC_MainProcess(
    long manikin, const std::string& modelKernel, const NSAnimCore::tRestrictionRefs& restrictions,
    const NSAnimCore::CalculationSettings& settings,
    const std::vector<NSAnimCore::ControlPoint*>& controlPoints,
    const NSAnimCore::MotionSelectionExtraction& extraction, bool neutral, std::ostream& report);

NSAnimCore::tResultInformation AC_RunModelKernel(
    const NSAnimCore::tModelKernelParameters& parameters, std::ostream& report);

// The hand's finger joints (HT_RIGHT, HT_LEFT; none for other hands) at the
// angles the grasp mode gives them, as joint angle restrictions of the hand
// restriction's key frame; the manikin's finger angles are put back.
std::vector<std::unique_ptr<NSAnimCore::Restriction>> AC_CreateFingerJointRestrictions(
    const NSAnimCore::HandRestriction& hand, long manikin);

// One key frame per "GHZ" sample: the manikin placed at it with the joint
// trajectories' angles.  Nothing without a "GHZ" trajectory, an unknown
// "GHZ" or an in-betweening that cannot be initialised and emptied.
void AC_LoadMovementIntoInBetweening(const NSAnimCore::tMovementTrajectories& movement,
                                     long manikin);

// Keeps the samples first to last (0-based) of every trajectory (none for
// last -1); the duration spans the first body point trajectory's times.
void AC_CutMovementTrajectories(NSAnimCore::tMovementTrajectories& movement, int first, int last);

// Same number of samples at the same times (within 1e-6).
bool AC_HaveSameTimeStamps(const tTrajectory& a, const tTrajectory& b);
// A trajectory of the same name is replaced, a new one appended.
void AC_MergeTrajectories(NSAnimCore::tTrajectoryList& target,
                          const NSAnimCore::tTrajectoryList& added);
// The named trajectories in name order; missing names skipped.
NSAnimCore::tTrajectoryList AC_SelectTrajectories(const NSAnimCore::tTrajectoryList& list,
                                                  const NSAnimCore::tNameSet& names);
// The trajectory, or an empty one named "NULL".
tTrajectory AC_FindTrajectory(const NSAnimCore::tTrajectoryList& list, const std::string& name);
NSAnimCore::tRestrictionRefs AC_SelectJointAngleRestrictions(
    const NSAnimCore::tRestrictionRefs& restrictions, const NSAnimCore::tNameSet& joints);
NSAnimCore::tRestrictionRefs AC_SelectTargetRestrictions(
    const NSAnimCore::tRestrictionRefs& restrictions, const NSAnimCore::tNameSet& bodyPoints);

#endif  // KORVEL_DBBMOTSIM_MAINPROCESS_H
