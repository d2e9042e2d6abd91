#include "misc/autonom/AcvLadderEndStepDownRight.h"

CAcvLadderEndStepDownRight::CAcvLadderEndStepDownRight(CAction* owner) : CActivityKeyFrame(owner) {
  type_ = ACTIVITY_WALK_LADDER;
  ani_type_ = ASE_WALK_END_LADDER_DOWN_RIGHT;
  start_posture_ = 20;
  end_posture_ = ASV_STANDING;
  reporting_ = true;
  anchor_link_ = "GFBL";
  interpolation_type_ = 2;
  std_duration_.set(500, 0, 0, 0);
}
