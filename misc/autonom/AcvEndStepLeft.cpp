#include "misc/autonom/AcvEndStepLeft.h"

CAcvEndStepLeft::CAcvEndStepLeft(CAction* owner) : CActivityKeyFrame(owner) {
  type_ = ACTIVITY_WALK;
  ani_type_ = ASE_WALK_END_LEFT;
  start_posture_ = 13;
  end_posture_ = ASV_STANDING;
  reporting_ = true;
  anchor_link_ = "GFBR";
  interpolation_type_ = 2;
  step_flag_ = true;
  std_duration_.set(500, 0, 0, 0);
}
