/*
 * Sets up the first left-foot step up, ending in posture 38, where CAcvStairStepUpRight starts.
 */
#include "misc/autonom/AcvStairStartStepUpLeft.h"

CAcvStairStartStepUpLeft::CAcvStairStartStepUpLeft(CAction* owner) : CAcvWalkStairsUp(owner, true) {
  ani_type_ = ASE_WALK_START_STAIRS_UP_LEFT;
  start_posture_ = ASV_STANDING;
  end_posture_ = 38;
}
