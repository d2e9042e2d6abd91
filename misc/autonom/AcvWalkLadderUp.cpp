#include "misc/autonom/AcvWalkLadderUp.h"

#include <algorithm>

#include "misc/autonom/ObjectAnimationManager.h"

ErrorData CAcvWalkLadderUp::generateEndKeyAnchorLegPosture(std::vector<CKeyFrameJointData*>& j) {
  const double a = standingAnkleOffset() - lean_back_;
  j.push_back(newJointEntry(anchor_hip_, CAngle3D(0, 0, 34)));
  j.push_back(newJointEntry(anchor_knee_, CAngle3D(0.01, 54, 0)));
  j.push_back(newJointEntry(anchor_ankle_, CAngle3D(0.2 * turn_angle_, 0, a + 34)));
  j.push_back(newJointEntry(anchor_ball_, CAngle3D()));
  return ED_TRUE;
}

// Climbing up, the end posture always places the holding arm too.
bool CAcvWalkLadderUp::endHoldsAnchorArm() const { return true; }

// The standing leg's angles (shank 34 degrees forward, thigh 20 degrees
// back, trunk 14 degrees forward) stand the body in the rungs' plane of a
// vertical ladder, and on a leaning one they let the knees and thighs
// pass through the rungs above.  The ankle tilts back by as much as the
// ladder is steeper than one leaning 14 degrees, so that the legs keep
// their angles to the ladder, and by at least 10 degrees, which keeps the
// thighs of a climber on a leaning ladder behind its rungs; by less where
// the feet or hands would not reach their rungs and grips.
double CAcvWalkLadderUp::standingLeanBack() const { return std::max(14.0 - ladder_angle_, 10.0); }
