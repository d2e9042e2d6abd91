/*
 * Sets up the first right-foot step up, ending in posture 37, where CAcvStairStepUpLeft starts.
 */
#include "misc/autonom/AcvStairStartStepUpRight.h"

CAcvStairStartStepUpRight::CAcvStairStartStepUpRight(CAction* owner)
    : CAcvWalkStairsUp(owner, false) {
  ani_type_ = ASE_WALK_START_STAIRS_UP_RIGHT;
  start_posture_ = ASV_STANDING;
  end_posture_ = 37;
}
