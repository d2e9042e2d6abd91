/*
 * Leaves standing for posture 14, where the right-foot step CAcvStepRight starts.
 */
#include "misc/autonom/AcvStartStepLeft.h"

CAcvStartStepLeft::CAcvStartStepLeft(CAction* owner) : CAcvWalk(owner, true) {
  ani_type_ = ASE_WALK_START_LEFT;
  start_posture_ = ASV_STANDING;
  end_posture_ = 14;
}
