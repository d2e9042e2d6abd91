#include "misc/autonom/AcvHalfKneelUp.h"

CAcvHalfKneelUp::CAcvHalfKneelUp(CAction* owner) : CActivityKeyFrame(owner) {
  type_ = ACTIVITY_MOVE_INTO_POSTURE;
  ani_type_ = ASE_HALF_KNEEL_UP;
  start_posture_ = 1;
  end_posture_ = ASV_STANDING;
  reporting_ = true;
  anchor_link_ = "PFSL";
  interpolation_type_ = 1;
  std_duration_.set(2000, 0, 0, 0);
}
