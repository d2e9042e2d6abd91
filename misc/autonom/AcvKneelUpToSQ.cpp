#include "misc/autonom/AcvKneelUpToSQ.h"

CAcvKneelUpToSQ::CAcvKneelUpToSQ(CAction* owner) : CActivityKeyFrame(owner) {
  type_ = ACTIVITY_MOVE_INTO_POSTURE;
  ani_type_ = ASE_KNEEL_UP_TO_SQ;
  start_posture_ = 2;
  end_posture_ = 10;
  reporting_ = true;
  anchor_link_ = "PFSR";
  interpolation_type_ = 2;
  std_duration_.set(2000, 0, 0, 0);
}
