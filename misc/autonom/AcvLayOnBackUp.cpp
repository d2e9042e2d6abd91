/*
 * Sets up a key-frame motion from posture 4 to 9, the posture in which CAcvSitOnFloorUp starts.
 */
#include "misc/autonom/AcvLayOnBackUp.h"

CAcvLayOnBackUp::CAcvLayOnBackUp(CAction* owner) : CActivityKeyFrame(owner) {
  type_ = ACTIVITY_MOVE_INTO_POSTURE;
  ani_type_ = ASE_LAY_ON_BACK_UP;
  start_posture_ = 4;
  end_posture_ = 9;
  reporting_ = true;
  anchor_link_ = "PFSL";
  interpolation_type_ = 2;
  std_duration_.set(2000, 0, 0, 0);
}
