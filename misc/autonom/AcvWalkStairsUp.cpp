#include "misc/autonom/AcvWalkStairsUp.h"

#include "misc/autonom/ObjectAnimationManager.h"

ErrorData CAcvWalkStairsUp::generateKey01AnchorLegPosture(std::vector<CKeyFrameJointData*>& j) {
  const double a = ani_->getKorvelAnkleOffset();
  side(j, true, CAngle3D(0, 75, 19.1), CAngle3D(0, 0, 22.7), CAngle3D(0, 29.54, 0),
       CAngle3D(0, 0, a + 12.4), CAngle3D());
  return ED_TRUE;
}

ErrorData CAcvWalkStairsUp::generateKey01FreeLegPosture(std::vector<CKeyFrameJointData*>& j) {
  const double a = ani_->getKorvelAnkleOffset();
  side(j, false, CAngle3D(0, 75, -11.2), CAngle3D(0, 0, 17.24), CAngle3D(0, 70, 0),
       CAngle3D(0, 0, a + 36.61), CAngle3D(0, 0, 3.03));
  return ED_TRUE;
}

// The standing ankle's share of the step angle is not rounded here (it is
// in the end posture).
ErrorData CAcvWalkStairsUp::generateKey02AnchorLegPosture(std::vector<CKeyFrameJointData*>& j) {
  const double a = ani_->getKorvelAnkleOffset(), s = step_angle_;
  side(j, true, CAngle3D(57, 66, 32.4), CAngle3D(0, 0, Rounded(-0.071 * s)), CAngle3D(),
       CAngle3D(0, 0, a + 0.1761 * s), CAngle3D());
  return ED_TRUE;
}

ErrorData CAcvWalkStairsUp::generateKey02FreeLegPosture(std::vector<CKeyFrameJointData*>& j) {
  const double a = ani_->getKorvelAnkleOffset(), s = step_angle_;
  side(j, false, CAngle3D(0, 75, -39.6), CAngle3D(0, 0, Rounded(1.989 * s)),
       CAngle3D(0, Rounded(3.9773 * s), 0), CAngle3D(0, 0, a + Rounded(1.42 * s)),
       CAngle3D(0, 0, Rounded(0.1165 * s)));
  return ED_TRUE;
}
