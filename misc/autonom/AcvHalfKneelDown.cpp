#include "misc/autonom/AcvHalfKneelDown.h"

CAcvHalfKneelDown::CAcvHalfKneelDown(CAction* owner) : CActivityKeyFrame(owner) {
  type_ = ACTIVITY_MOVE_INTO_POSTURE;
  ani_type_ = ASE_HALF_KNEEL_DOWN;
  start_posture_ = ASV_STANDING;
  end_posture_ = 1;
  reporting_ = true;
  anchor_link_ = "PFSL";
  interpolation_type_ = 2;
  std_duration_.set(2000, 0, 0, 0);
}
