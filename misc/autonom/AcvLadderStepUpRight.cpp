/*
 * Takes posture 26 back to 25, closing the two-step climbing cycle.
 */
#include "misc/autonom/AcvLadderStepUpRight.h"

CAcvLadderStepUpRight::CAcvLadderStepUpRight(CAction* owner)
    : CAcvWalkLadderUp(owner, false, false) {
  ani_type_ = ASE_WALK_LADDER_UP_RIGHT;
  start_posture_ = 26;
  end_posture_ = 25;
}
