/*
 * Goes from posture 14 back to 13, so it alternates with CAcvStepLeft.
 */
#include "misc/autonom/AcvStepRight.h"

CAcvStepRight::CAcvStepRight(CAction* owner) : CAcvWalk(owner, false) {
  ani_type_ = ASE_WALK_RIGHT;
  start_posture_ = 14;
  end_posture_ = 13;
}
