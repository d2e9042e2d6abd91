#include "misc/autonom/AcvLadderEndStepDownLeft.h"

CAcvLadderEndStepDownLeft::CAcvLadderEndStepDownLeft(CAction* owner) : CActivityKeyFrame(owner) {
  type_ = ACTIVITY_WALK_LADDER;
  ani_type_ = ASE_WALK_END_LADDER_DOWN_LEFT;
  start_posture_ = 19;
  end_posture_ = ASV_STANDING;
  reporting_ = true;
  anchor_link_ = "GFBR";
  interpolation_type_ = 2;
  std_duration_.set(500, 0, 0, 0);
}
