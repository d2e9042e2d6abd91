/*
 * Configures a 500 ms key-frame activity that leads from standing into easy standing, anchored at
 * "GHZ".
 */
#include "misc/autonom/AcvStanding.h"

CAcvStanding::CAcvStanding(CAction* owner) : CActivityKeyFrame(owner) {
  type_ = ACTIVITY_MOVE_INTO_POSTURE;
  ani_type_ = ASE_ATTENTION;
  start_posture_ = ASV_STANDING;
  end_posture_ = ASV_EASY_STANDING;
  reporting_ = true;
  anchor_link_ = "GHZ";
  interpolation_type_ = 2;
  std_duration_.set(500, 0, 0, 0);
}
