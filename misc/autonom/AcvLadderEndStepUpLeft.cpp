#include "misc/autonom/AcvLadderEndStepUpLeft.h"

CAcvLadderEndStepUpLeft::CAcvLadderEndStepUpLeft(CAction* owner) : CActivityKeyFrame(owner) {
  type_ = ACTIVITY_WALK_LADDER;
  ani_type_ = ASE_WALK_END_LADDER_UP_LEFT;
  start_posture_ = 25;
  end_posture_ = ASV_STANDING;
  reporting_ = true;
  anchor_link_ = "GFBR";
  interpolation_type_ = 1;
  std_duration_.set(500, 0, 0, 0);
}
