#include "misc/autonom/AcvWalkLadderUp.h"

#include "misc/autonom/ObjectAnimationManager.h"

ErrorData CAcvWalkLadderUp::generateEndKeyAnchorLegPosture(std::vector<CKeyFrameJointData*>& j) {
  const double a = standingAnkleOffset();
  j.push_back(newJointEntry(anchor_hip_, CAngle3D(0, 0, 34)));
  j.push_back(newJointEntry(anchor_knee_, CAngle3D(0.01, 54, 0)));
  j.push_back(newJointEntry(anchor_ankle_, CAngle3D(0.2 * turn_angle_, 0, a + 34)));
  j.push_back(newJointEntry(anchor_ball_, CAngle3D()));
  return ED_TRUE;
}

// Climbing up, the end posture always places the holding arm too.
bool CAcvWalkLadderUp::endHoldsAnchorArm() const { return true; }
