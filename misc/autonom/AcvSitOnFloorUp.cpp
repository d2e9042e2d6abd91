/*
 * Sets up a key-frame motion from posture 9 to 10, the posture in which CAcvSquatUp starts.
 */
#include "misc/autonom/AcvSitOnFloorUp.h"

CAcvSitOnFloorUp::CAcvSitOnFloorUp(CAction* owner) : CActivityKeyFrame(owner) {
  type_ = ACTIVITY_MOVE_INTO_POSTURE;
  ani_type_ = ASE_SIT_ON_FLOOR_UP;
  start_posture_ = 9;
  end_posture_ = 10;
  reporting_ = true;
  anchor_link_ = "PFSL";
  interpolation_type_ = 2;
  std_duration_.set(2000, 0, 0, 0);
}
