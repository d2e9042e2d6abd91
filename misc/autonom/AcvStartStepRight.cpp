/*
 * Leaves standing for posture 13, where the left-foot step CAcvStepLeft starts.
 */
#include "misc/autonom/AcvStartStepRight.h"

CAcvStartStepRight::CAcvStartStepRight(CAction* owner) : CAcvWalk(owner, false) {
  ani_type_ = ASE_WALK_START_RIGHT;
  start_posture_ = ASV_STANDING;
  end_posture_ = 13;
}
