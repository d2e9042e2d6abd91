#include "misc/autonom/AcvAttention.h"

CAcvAttention::CAcvAttention(CAction* owner) : CActivityKeyFrame(owner) {
  type_ = ACTIVITY_MOVE_INTO_POSTURE;
  ani_type_ = ASE_STANDING;
  start_posture_ = ASV_EASY_STANDING;
  end_posture_ = ASV_STANDING;
  reporting_ = true;
  anchor_link_ = "";
  interpolation_type_ = 2;
  std_duration_.set(500, 0, 0, 0);
}
