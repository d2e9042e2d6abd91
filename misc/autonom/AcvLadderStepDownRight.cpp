/*
 * Takes posture 20 back to 19, so left and right steps can alternate.
 */
#include "misc/autonom/AcvLadderStepDownRight.h"

CAcvLadderStepDownRight::CAcvLadderStepDownRight(CAction* owner)
    : CAcvWalkLadderDown(owner, false, false) {
  ani_type_ = ASE_WALK_LADDER_DOWN_RIGHT;
  start_posture_ = 20;
  end_posture_ = 19;
}
