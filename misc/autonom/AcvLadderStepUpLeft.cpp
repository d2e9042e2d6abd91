/*
 * Takes posture 25 to 26, from which CAcvLadderStepUpRight continues.
 */
#include "misc/autonom/AcvLadderStepUpLeft.h"

CAcvLadderStepUpLeft::CAcvLadderStepUpLeft(CAction* owner) : CAcvWalkLadderUp(owner, true, true) {
  ani_type_ = ASE_WALK_LADDER_UP_LEFT;
  start_posture_ = 25;
  end_posture_ = 26;
}
