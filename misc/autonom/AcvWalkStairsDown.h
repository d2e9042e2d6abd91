// A step down a staircase (CAcvWalkStairs) with this direction's
// intermediate postures.
#ifndef KORVEL_MISC_AUTONOM_ACVWALKSTAIRSDOWN_H
#define KORVEL_MISC_AUTONOM_ACVWALKSTAIRSDOWN_H

#include "misc/autonom/AcvWalkStairs.h"

class CAcvWalkStairsDown : public CAcvWalkStairs {
 public:
  CAcvWalkStairsDown(CAction* owner, bool left_moves) : CAcvWalkStairs(owner, left_moves) {}

 protected:
  ErrorData generateKey01AnchorLegPosture(std::vector<CKeyFrameJointData*>& joints) override;
  ErrorData generateKey01FreeLegPosture(std::vector<CKeyFrameJointData*>& joints) override;
  ErrorData generateKey02AnchorLegPosture(std::vector<CKeyFrameJointData*>& joints) override;
  ErrorData generateKey02FreeLegPosture(std::vector<CKeyFrameJointData*>& joints) override;
  // From a straight standing leg the moving foot reaches only some 50 mm
  // below the standing one, less than an ordinary riser.
  bool bendsStandingKnee() const override { return true; }
};

#endif  // KORVEL_MISC_AUTONOM_ACVWALKSTAIRSDOWN_H
