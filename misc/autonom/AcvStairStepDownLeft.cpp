/*
 * Goes from posture 31 to 32, so it alternates with CAcvStairStepDownRight.
 */
#include "misc/autonom/AcvStairStepDownLeft.h"

CAcvStairStepDownLeft::CAcvStairStepDownLeft(CAction* owner) : CAcvWalkStairsDown(owner, true) {
  ani_type_ = ASE_WALK_STAIRS_DOWN_LEFT;
  start_posture_ = 31;
  end_posture_ = 32;
}
