#include "misc/autonom/AcvLadderEndStepUpRight.h"

CAcvLadderEndStepUpRight::CAcvLadderEndStepUpRight(CAction* owner) : CActivityKeyFrame(owner) {
  type_ = ACTIVITY_WALK_LADDER;
  ani_type_ = ASE_WALK_END_LADDER_UP_RIGHT;
  start_posture_ = 26;
  end_posture_ = ASV_STANDING;
  reporting_ = true;
  anchor_link_ = "GFBL";
  interpolation_type_ = 1;
  std_duration_.set(500, 0, 0, 0);
}
