/*
 * Sets up the first left-foot step down, ending in posture 32, where CAcvStairStepDownRight
 * starts.
 */
#include "misc/autonom/AcvStairStartStepDownLeft.h"

CAcvStairStartStepDownLeft::CAcvStairStartStepDownLeft(CAction* owner)
    : CAcvWalkStairsDown(owner, true) {
  ani_type_ = ASE_WALK_START_STAIRS_DOWN_LEFT;
  start_posture_ = ASV_STANDING;
  end_posture_ = 32;
}
