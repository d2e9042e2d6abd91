#include "misc/autonom/AcvLadderStartStepDownRight.h"

CAcvLadderStartStepDownRight::CAcvLadderStartStepDownRight(CAction* owner)
    : CAcvWalkLadderDown(owner, false, true) {
  ani_type_ = ASE_WALK_START_LADDER_DOWN_RIGHT;
  start_posture_ = ASV_STANDING;
  end_posture_ = 19;
}
