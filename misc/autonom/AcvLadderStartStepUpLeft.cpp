#include "misc/autonom/AcvLadderStartStepUpLeft.h"

CAcvLadderStartStepUpLeft::CAcvLadderStartStepUpLeft(CAction* owner)
    : CAcvWalkLadderUp(owner, true, true) {
  ani_type_ = ASE_WALK_START_LADDER_UP_LEFT;
  start_posture_ = ASV_STANDING;
  end_posture_ = 26;
}
