/*
 * Sets up the first right step of a ladder climb, from standing into posture 25.
 */
#include "misc/autonom/AcvLadderStartStepUpRight.h"

CAcvLadderStartStepUpRight::CAcvLadderStartStepUpRight(CAction* owner)
    : CAcvWalkLadderUp(owner, false, true) {
  ani_type_ = ASE_WALK_START_LADDER_UP_RIGHT;
  start_posture_ = ASV_STANDING;
  end_posture_ = 25;
}
