/*
 * Sets up the closing right step of a stair descent, from posture 32 to standing, anchored at
 * "GFBL".
 */
#include "misc/autonom/AcvStairEndStepDownRight.h"

CAcvStairEndStepDownRight::CAcvStairEndStepDownRight(CAction* owner) : CActivityKeyFrame(owner) {
  type_ = ACTIVITY_WALK_STAIRS;
  ani_type_ = ASE_WALK_END_STAIRS_DOWN_RIGHT;
  start_posture_ = 32;
  end_posture_ = ASV_STANDING;
  reporting_ = true;
  anchor_link_ = "GFBL";
  interpolation_type_ = 2;
  std_duration_.set(500, 0, 0, 0);
}
