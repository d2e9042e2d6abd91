#include "misc/autonom/AcvWalkStairsDown.h"

#include "misc/autonom/ObjectAnimationManager.h"

// Going down the intermediate postures do not depend on the step length.
ErrorData CAcvWalkStairsDown::generateKey01AnchorLegPosture(std::vector<CKeyFrameJointData*>& j) {
  const double a = ani_->getKorvelAnkleOffset();
  side(j, true, CAngle3D(0, 75, 19.1), CAngle3D(0, 0, 22.7), CAngle3D(0, 29.5, 0),
       CAngle3D(0, 0, a + 12.4), CAngle3D(0, 0, 0.2));
  return ED_TRUE;
}

ErrorData CAcvWalkStairsDown::generateKey01FreeLegPosture(std::vector<CKeyFrameJointData*>& j) {
  const double a = ani_->getKorvelAnkleOffset();
  side(j, false, CAngle3D(0, 75, -11.2), CAngle3D(0, 0, 43.4), CAngle3D(0, 86.4, 0),
       CAngle3D(0, 0, a + 27.8), CAngle3D());
  return ED_TRUE;
}

ErrorData CAcvWalkStairsDown::generateKey02AnchorLegPosture(std::vector<CKeyFrameJointData*>& j) {
  const double a = ani_->getKorvelAnkleOffset();
  side(j, true, CAngle3D(57, 66, 32.4), CAngle3D(0, 0, 8.4), CAngle3D(0, 20.7, 0),
       CAngle3D(0, 0, a + 15.9), CAngle3D());
  return ED_TRUE;
}

ErrorData CAcvWalkStairsDown::generateKey02FreeLegPosture(std::vector<CKeyFrameJointData*>& j) {
  const double a = ani_->getKorvelAnkleOffset();
  side(j, false, CAngle3D(0, 75, -39.6), CAngle3D(0, 0, 34.7), CAngle3D(0, 19.7, 0),
       CAngle3D(0, 0, a - 10.1), CAngle3D(0, 0, 4.1));
  return ED_TRUE;
}
