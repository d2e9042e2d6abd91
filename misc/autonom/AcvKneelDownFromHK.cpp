#include "misc/autonom/AcvKneelDownFromHK.h"

CAcvKneelDownFromHK::CAcvKneelDownFromHK(CAction* owner) : CActivityKeyFrame(owner) {
  type_ = ACTIVITY_MOVE_INTO_POSTURE;
  ani_type_ = ASE_KNEEL_DOWN_FROM_HK;
  start_posture_ = 1;
  end_posture_ = 2;
  reporting_ = true;
  anchor_link_ = "PFSR";
  interpolation_type_ = 2;
  std_duration_.set(2000, 0, 0, 0);
}
