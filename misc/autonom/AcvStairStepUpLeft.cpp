/*
 * Goes from posture 37 to 38, so it alternates with CAcvStairStepUpRight.
 */
#include "misc/autonom/AcvStairStepUpLeft.h"

CAcvStairStepUpLeft::CAcvStairStepUpLeft(CAction* owner) : CAcvWalkStairsUp(owner, true) {
  ani_type_ = ASE_WALK_STAIRS_UP_LEFT;
  start_posture_ = 37;
  end_posture_ = 38;
}
