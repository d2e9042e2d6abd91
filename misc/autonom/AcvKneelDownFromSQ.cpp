#include "misc/autonom/AcvKneelDownFromSQ.h"

CAcvKneelDownFromSQ::CAcvKneelDownFromSQ(CAction* owner) : CActivityKeyFrame(owner) {
  type_ = ACTIVITY_MOVE_INTO_POSTURE;
  ani_type_ = ASE_KNEEL_DOWN_FROM_SQ;
  start_posture_ = 10;
  end_posture_ = 2;
  reporting_ = true;
  anchor_link_ = "PFSR";
  interpolation_type_ = 2;
  std_duration_.set(1500, 0, 0, 0);
}
