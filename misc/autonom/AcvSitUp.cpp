/*
 * Computes standing up from two generated frames: the current pose with a few links changed at
 * 0.5, and the last defined standing angles at 1.0. Both are built by getKeyFrames before it asks
 * for the current posture, and getMovement samples the result on each tick. No leg solution is
 * involved, so unlike CAcvSitDown it needs no foot step or pelvis position.
 */
#include "misc/autonom/AcvSitUp.h"

#include "misc/autonom/InterpolationInterface.h"
#include "misc/autonom/ObjectAnimationManager.h"

CAcvSitUp::CAcvSitUp(CAction* owner) : CActivityKeyFrame(owner) {
  type_ = ACTIVITY_MOVE_INTO_POSTURE;
  ani_type_ = ASE_SIT_UP;
  start_posture_ = ASV_SITTING;
  end_posture_ = ASV_STANDING;
  reporting_ = true;
  anchor_link_ = "GFBL";
  interpolation_type_ = 1;
  std_duration_.set(2000, 0, 0, 0);
}

ErrorData CAcvSitUp::initialize(const CVHTime&) { return initializeComputedKeyFrames(); }

ErrorData CAcvSitUp::getKeyFrames() {
  if (generateKeyFrame01() != ED_TRUE || generateEndKeyFrame() != ED_TRUE) return ED_FALSE;
  return getCurrentPosture();
}

ErrorData CAcvSitUp::generateKeyFrame01() {
  std::vector<CKeyFrameJointData*> joints;
  if (generateKeyFrameAnchorLegPosture01(joints) != ED_TRUE) return ED_FALSE;
  appendComputedKeyFrame(0.5, joints);
  return ED_TRUE;
}

ErrorData CAcvSitUp::generateKeyFrameAnchorLegPosture01(std::vector<CKeyFrameJointData*>& j) {
  const double k = ani_->getKorvelAnkleOffset();
  for (const std::string& link : ani_->getLinkIDVec()) {
    // Links not named here keep their present angles. The ankles get the offset plus 15, so an
    // offset of 10 would give 25.
    if (link == "GLL")
      j.push_back(newJointEntry(link, CAngle3D(0, 0, 30)));
    else if (link == "GSPL" || link == "GSPR")
      j.push_back(newJointEntry(link, CAngle3D(0, 0, k + 15)));
    else
      j.push_back(newJointEntry(link, ani_->getKorvelJointAngles(link)));
  }
  // A manager that lists no links yields no pose, which counts as a failure.
  return j.empty() ? ED_FALSE : ED_TRUE;
}

ErrorData CAcvSitUp::generateEndKeyAnchorLegPosture(std::vector<CKeyFrameJointData*>& j) {
  // "GHZ" gets an entry of its own, ahead of the links named by the stored standing angles.
  j.push_back(newJointEntry("GHZ", CAngle3D()));
  for (const CLastDefinedPostureAngles& a : ani_->getLastDefinedStandingPostureAngles())
    j.push_back(newJointEntry(a.name, a.angles));
  return ED_TRUE;
}

ErrorData CAcvSitUp::generateEndKeyFrame() {
  std::vector<CKeyFrameJointData*> joints;
  if (generateEndKeyAnchorLegPosture(joints) != ED_TRUE) return ED_FALSE;
  appendComputedKeyFrame(1.0, joints);
  return ED_TRUE;
}

ErrorData CAcvSitUp::getMovement(const CVHTime& now, std::vector<CMovement*>& movements, bool) {
  if (interpolator_ == nullptr || ani_ == nullptr) return ED_FALSE;
  std::vector<CKeyFrameJointData*> joints;
  interpolator_->getValueAt(fraction(now), joints);
  appendMovements(joints, true, movements, false);
  // The sampled records are owned here and are no longer needed once the movements exist.
  for (CKeyFrameJointData* j : joints) delete j;
  return ED_TRUE;
}
