/*
 * Solves the legs of a seated manikin again, with sitting as both start and end posture. It reuses
 * the initialize and generateEndKeyFrame methods of CAcvSitDown, but its getKeyFrames leaves out
 * the intermediate frame. The target foot step must still be set, and the stored sitting postures
 * are updated here too.
 */
#include "misc/autonom/AcvSitSRP.h"

#include "misc/autonom/InterpolationInterface.h"
#include "misc/autonom/ObjectAnimationManager.h"

CAcvSitSRP::CAcvSitSRP(CAction* owner) : CAcvSitDown(owner) {
  ani_type_ = ASE_SIT_SRP;
  start_posture_ = ASV_SITTING;
  end_posture_ = ASV_SITTING;
  anchor_link_ = "GHZ";
  std_duration_.set(200, 0, 0, 0);
}

ErrorData CAcvSitSRP::getKeyFrames() {
  if (generateEndKeyFrame() != ED_TRUE) return ED_FALSE;
  return getCurrentPosture();
}

ErrorData CAcvSitSRP::generateEndKeyAnchorLegPosture(std::vector<CKeyFrameJointData*>& j) {
  CAngle3D hip, knee, ankle;
  // Solves for the place where the manikin is now; pelvis_position_ and use_hpoint_ play no part
  // here.
  if (solveLegs(ani_->getPosition(), false, hip, knee, ankle) != ED_TRUE) return ED_FALSE;
  // Used in place of newJointEntry so that each record gets priority 2.
  auto entry = [](const std::string& name, const CAngle3D& angles) {
    auto* r = new CKeyFrameJointData;
    r->name = name;
    r->angles = angles;
    r->priority = static_cast<EPriority>(2);
    return r;
  };
  j = {entry("GLK", CAngle3D()),
       entry("GLL", CAngle3D()),
       entry(shoulder_left_, CAngle3D(0, -75, 0)),
       entry(elbow_left_, CAngle3D(0, -60, 0)),
       entry(hip_left_, hip),
       entry(knee_left_, knee),
       entry(ankle_left_, ankle),
       entry("GFBL", CAngle3D()),
       entry(shoulder_right_, CAngle3D(0, 75, 0)),
       entry(elbow_right_, CAngle3D(0, -60, 0)),
       entry(hip_right_, hip),
       entry(knee_right_, knee),
       entry(ankle_right_, ankle),
       entry("GFBR", CAngle3D())};
  return ED_TRUE;
}

ErrorData CAcvSitSRP::getMovement(const CVHTime& now, std::vector<CMovement*>& movements, bool) {
  if (interpolator_ == nullptr || ani_ == nullptr) return ED_FALSE;
  std::vector<CKeyFrameJointData*> joints;
  interpolator_->getValueAt(fraction(now), joints);
  // The second argument is false here and true in CAcvSitDown, which is what leaves the pelvis
  // movement out.
  appendMovements(joints, false, movements, false);
  for (CKeyFrameJointData* j : joints) delete j;
  return ED_TRUE;
}
