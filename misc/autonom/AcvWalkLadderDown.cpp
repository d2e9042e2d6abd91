#include "misc/autonom/AcvWalkLadderDown.h"

#include "misc/autonom/ObjectAnimationManager.h"

ErrorData CAcvWalkLadderDown::generateEndKeyAnchorLegPosture(std::vector<CKeyFrameJointData*>& j) {
  const double a = standingAnkleOffset();
  j.push_back(newJointEntry(anchor_hip_, CAngle3D(0, 0, 60)));
  j.push_back(newJointEntry(anchor_knee_, CAngle3D(0, 115, 0)));
  j.push_back(newJointEntry(anchor_ankle_, CAngle3D(0.2 * turn_angle_, 0, a + 53)));
  j.push_back(newJointEntry(anchor_ball_, CAngle3D()));
  return ED_TRUE;
}

// Climbing down, only the first step (from standing) places the holding
// arm in its end posture; later steps keep it on its grip tick by tick.
bool CAcvWalkLadderDown::endHoldsAnchorArm() const {
  return start_posture_.getValue() == ASV_STANDING;
}
