/*
 * Takes posture 19 to 20, the posture in which CAcvLadderStepDownRight starts.
 */
#include "misc/autonom/AcvLadderStepDownLeft.h"

CAcvLadderStepDownLeft::CAcvLadderStepDownLeft(CAction* owner)
    : CAcvWalkLadderDown(owner, true, true) {
  ani_type_ = ASE_WALK_LADDER_DOWN_LEFT;
  start_posture_ = 19;
  end_posture_ = 20;
}
