/*
 * Goes from posture 38 back to 37, so it alternates with CAcvStairStepUpLeft.
 */
#include "misc/autonom/AcvStairStepUpRight.h"

CAcvStairStepUpRight::CAcvStairStepUpRight(CAction* owner) : CAcvWalkStairsUp(owner, false) {
  ani_type_ = ASE_WALK_STAIRS_UP_RIGHT;
  start_posture_ = 38;
  end_posture_ = 37;
}
