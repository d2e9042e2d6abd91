/*
 * Sets up a key-frame motion from posture 10 to 9, the reverse of CAcvSitOnFloorUp's posture pair.
 */
#include "misc/autonom/AcvSitOnFloorDown.h"

CAcvSitOnFloorDown::CAcvSitOnFloorDown(CAction* owner) : CActivityKeyFrame(owner) {
  type_ = ACTIVITY_MOVE_INTO_POSTURE;
  ani_type_ = ASE_SIT_ON_FLOOR_DOWN;
  start_posture_ = 10;
  end_posture_ = 9;
  reporting_ = true;
  anchor_link_ = "PFSL";
  interpolation_type_ = 2;
  std_duration_.set(2000, 0, 0, 0);
}
