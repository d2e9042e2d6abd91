/*
 * Sets up a key-frame motion from posture 10, where CAcvSitOnFloorUp ends, to standing.
 */
#include "misc/autonom/AcvSquatUp.h"

CAcvSquatUp::CAcvSquatUp(CAction* owner) : CActivityKeyFrame(owner) {
  type_ = ACTIVITY_MOVE_INTO_POSTURE;
  ani_type_ = ASE_SQUAT_UP;
  start_posture_ = 10;
  end_posture_ = ASV_STANDING;
  reporting_ = true;
  anchor_link_ = "PFSL";
  interpolation_type_ = 2;
  std_duration_.set(2000, 0, 0, 0);
}
