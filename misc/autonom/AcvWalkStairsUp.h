// A step up a staircase (CAcvWalkStairs) with this direction's
// intermediate postures.
#ifndef KORVEL_MISC_AUTONOM_ACVWALKSTAIRSUP_H
#define KORVEL_MISC_AUTONOM_ACVWALKSTAIRSUP_H

#include "misc/autonom/AcvWalkStairs.h"

class CAcvWalkStairsUp : public CAcvWalkStairs {
 public:
  CAcvWalkStairsUp(CAction* owner, bool left_moves) : CAcvWalkStairs(owner, left_moves) {}

 protected:
  ErrorData generateKey01AnchorLegPosture(std::vector<CKeyFrameJointData*>& joints) override;
  ErrorData generateKey01FreeLegPosture(std::vector<CKeyFrameJointData*>& joints) override;
  ErrorData generateKey02AnchorLegPosture(std::vector<CKeyFrameJointData*>& joints) override;
  ErrorData generateKey02FreeLegPosture(std::vector<CKeyFrameJointData*>& joints) override;
};

#endif  // KORVEL_MISC_AUTONOM_ACVWALKSTAIRSUP_H
