#include "misc/autonom/AcvEndStepRight.h"

CAcvEndStepRight::CAcvEndStepRight(CAction* owner) : CActivityKeyFrame(owner) {
  type_ = ACTIVITY_WALK;
  ani_type_ = ASE_WALK_END_RIGHT;
  start_posture_ = 14;
  end_posture_ = ASV_STANDING;
  reporting_ = true;
  anchor_link_ = "GFBL";
  interpolation_type_ = 2;
  step_flag_ = true;
  std_duration_.set(500, 0, 0, 0);
}
