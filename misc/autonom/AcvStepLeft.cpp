/*
 * Goes from posture 13 to 14, so it alternates with CAcvStepRight.
 */
#include "misc/autonom/AcvStepLeft.h"

CAcvStepLeft::CAcvStepLeft(CAction* owner) : CAcvWalk(owner, true) {
  ani_type_ = ASE_WALK_LEFT;
  start_posture_ = 13;
  end_posture_ = 14;
}
