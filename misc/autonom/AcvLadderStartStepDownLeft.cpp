#include "misc/autonom/AcvLadderStartStepDownLeft.h"

CAcvLadderStartStepDownLeft::CAcvLadderStartStepDownLeft(CAction* owner)
    : CAcvWalkLadderDown(owner, true, true) {
  ani_type_ = ASE_WALK_START_LADDER_DOWN_LEFT;
  start_posture_ = ASV_STANDING;
  end_posture_ = 20;
}
