/*
 * Sets up the closing left step of a stair climb, from posture 37 to standing, anchored at "GFBR".
 */
#include "misc/autonom/AcvStairEndStepUpLeft.h"

CAcvStairEndStepUpLeft::CAcvStairEndStepUpLeft(CAction* owner) : CActivityKeyFrame(owner) {
  type_ = ACTIVITY_WALK_STAIRS;
  ani_type_ = ASE_WALK_END_STAIRS_UP_LEFT;
  start_posture_ = 37;
  end_posture_ = ASV_STANDING;
  reporting_ = true;
  anchor_link_ = "GFBR";
  interpolation_type_ = 2;
  std_duration_.set(500, 0, 0, 0);
}
