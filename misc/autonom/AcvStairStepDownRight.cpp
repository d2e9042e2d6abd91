/*
 * Goes from posture 32 back to 31, so it alternates with CAcvStairStepDownLeft.
 */
#include "misc/autonom/AcvStairStepDownRight.h"

CAcvStairStepDownRight::CAcvStairStepDownRight(CAction* owner) : CAcvWalkStairsDown(owner, false) {
  ani_type_ = ASE_WALK_STAIRS_DOWN_RIGHT;
  start_posture_ = 32;
  end_posture_ = 31;
}
