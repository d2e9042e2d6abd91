/*
 * Builds a single movement that puts "GHZ" at the target; the target is copied in preCalculate, so
 * it has to be set before that runs.
 */
#include "misc/autonom/AcvTargetMove.h"

CAcvTargetMove::CAcvTargetMove(CAction* owner) : CActivityPrecalc(owner) {
  type_ = ACTIVITY_TARGETMOVE;
  start_posture_ = end_posture_ = ASV_STANDING;
  reporting_ = true;
  precalculated_ = false;
}

ErrorData CAcvTargetMove::preCalculate() {
  auto* m = new CMovement;
  m->link = "GHZ";
  m->translation_valid = true;
  m->relative = false;
  m->translation = target_;
  sets_.push_back(new std::vector<CMovement*>{m});
  precalculated_ = true;
  return ED_TRUE;
}
