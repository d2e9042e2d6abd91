#include "misc/autonom/AcvWalkLadderUp.h"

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

// The standing leg's angles stand the hips well behind the rungs of a
// ladder leaning 14 degrees, its shank 20 degrees from the ladder and its
// thigh 34 degrees back from it, but on a steeper ladder they stand the
// body in the rungs' plane.  The ankle tilts back by as much as the ladder
// is steeper, so that the legs keep those angles to the ladder and the
// trunk leans with it, or by less, 2 degrees at a time, where the hands
// would not reach their grips.
std::vector<double> CAcvWalkLadderUp::standingLeanBacks() const {
  std::vector<double> backs;
  for (double b = 14.0 - ladder_angle_; b > 0.0; b -= 2.0) backs.push_back(b);
  backs.push_back(0.0);
  return backs;
}
