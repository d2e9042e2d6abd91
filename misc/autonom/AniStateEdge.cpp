/*
 * Reads a transition of the posture graph from a file, links it to its end vertices, prints it and
 * creates the activity that realises it. The vertices must already carry their postures when
 * `readASG` runs, because both ends are looked up by posture in the list it is given. Only an edge
 * that passes all checks is marked attached and put in its source's list, and the path search
 * skips the others. `getActivity` depends on the transition number alone, so it also works for an
 * edge that was never attached.
 */
#include "misc/autonom/AniStateEdge.h"

#include <cmath>
#include <cstdlib>

#include "misc/autonom/AcvAttention.h"
#include "misc/autonom/AcvEndStepLeft.h"
#include "misc/autonom/AcvEndStepRight.h"
#include "misc/autonom/AcvEndTurnLeft.h"
#include "misc/autonom/AcvEndTurnRight.h"
#include "misc/autonom/AcvHalfKneelDown.h"
#include "misc/autonom/AcvHalfKneelUp.h"
#include "misc/autonom/AcvKneelDownFromHK.h"
#include "misc/autonom/AcvKneelDownFromSQ.h"
#include "misc/autonom/AcvKneelUpToHK.h"
#include "misc/autonom/AcvKneelUpToSQ.h"
#include "misc/autonom/AcvLayOnBackDown.h"
#include "misc/autonom/AcvLayOnBackUp.h"
#include "misc/autonom/AcvReturnToLastDefinedPosture.h"
#include "misc/autonom/AcvSitDown.h"
#include "misc/autonom/AcvSitOnFloorDown.h"
#include "misc/autonom/AcvSitOnFloorUp.h"
#include "misc/autonom/AcvSitUp.h"
#include "misc/autonom/AcvSquatDown.h"
#include "misc/autonom/AcvSquatUp.h"
#include "misc/autonom/AcvStanding.h"
#include "misc/autonom/AcvStartStepLeft.h"
#include "misc/autonom/AcvStartStepRight.h"
#include "misc/autonom/AcvStartTurnLeft.h"
#include "misc/autonom/AcvStartTurnRight.h"
#include "misc/autonom/AcvStepLeft.h"
#include "misc/autonom/AcvStepRight.h"
#include "misc/autonom/AniStateVertex.h"
#include "misc/autonom/KeywordValues.h"

// The stair and ladder steps.
#include "misc/autonom/AcvLadderEndStepDownLeft.h"
#include "misc/autonom/AcvLadderEndStepDownRight.h"
#include "misc/autonom/AcvLadderEndStepUpLeft.h"
#include "misc/autonom/AcvLadderEndStepUpRight.h"
#include "misc/autonom/AcvLadderStartStepDownLeft.h"
#include "misc/autonom/AcvLadderStartStepDownRight.h"
#include "misc/autonom/AcvLadderStartStepUpLeft.h"
#include "misc/autonom/AcvLadderStartStepUpRight.h"
#include "misc/autonom/AcvLadderStepDownLeft.h"
#include "misc/autonom/AcvLadderStepDownRight.h"
#include "misc/autonom/AcvLadderStepUpLeft.h"
#include "misc/autonom/AcvLadderStepUpRight.h"
#include "misc/autonom/AcvStairEndStepDownLeft.h"
#include "misc/autonom/AcvStairEndStepDownRight.h"
#include "misc/autonom/AcvStairEndStepUpLeft.h"
#include "misc/autonom/AcvStairEndStepUpRight.h"
#include "misc/autonom/AcvStairStartStepDownLeft.h"
#include "misc/autonom/AcvStairStartStepUpLeft.h"
#include "misc/autonom/AcvStairStartStepUpRight.h"
#include "misc/autonom/AcvStairStepDownLeft.h"
#include "misc/autonom/AcvStairStepDownRight.h"
#include "misc/autonom/AcvStairStepUpLeft.h"
#include "misc/autonom/AcvStairStepUpRight.h"

namespace {

// The stair and ladder steps (transitions 42 to 65; 49, a right first step
// down a staircase, has none: descents start with the left foot).
CActivity* NewStairOrLadderStep(int transition) {
  // The numbers run in blocks of six: stairs up from 42, stairs down from 48, ladder up from 54,
  // ladder down from 60. Within a block come first step, middle step and last step, each left then
  // right. So 56 is 54 + 2, the left middle step up a ladder, and 65 is 60 + 5, the right last
  // step down one.
  switch (transition) {
    case 42:
      return new CAcvStairStartStepUpLeft(nullptr);
    case 43:
      return new CAcvStairStartStepUpRight(nullptr);
    case 44:
      return new CAcvStairStepUpLeft(nullptr);
    case 45:
      return new CAcvStairStepUpRight(nullptr);
    case 46:
      return new CAcvStairEndStepUpLeft(nullptr);
    case 47:
      return new CAcvStairEndStepUpRight(nullptr);
    case 48:
      return new CAcvStairStartStepDownLeft(nullptr);
    case 50:
      return new CAcvStairStepDownLeft(nullptr);
    case 51:
      return new CAcvStairStepDownRight(nullptr);
    case 52:
      return new CAcvStairEndStepDownLeft(nullptr);
    case 53:
      return new CAcvStairEndStepDownRight(nullptr);
    case 54:
      return new CAcvLadderStartStepUpLeft(nullptr);
    case 55:
      return new CAcvLadderStartStepUpRight(nullptr);
    case 56:
      return new CAcvLadderStepUpLeft(nullptr);
    case 57:
      return new CAcvLadderStepUpRight(nullptr);
    case 58:
      return new CAcvLadderEndStepUpLeft(nullptr);
    case 59:
      return new CAcvLadderEndStepUpRight(nullptr);
    case 60:
      return new CAcvLadderStartStepDownLeft(nullptr);
    case 61:
      return new CAcvLadderStartStepDownRight(nullptr);
    case 62:
      return new CAcvLadderStepDownLeft(nullptr);
    case 63:
      return new CAcvLadderStepDownRight(nullptr);
    case 64:
      return new CAcvLadderEndStepDownLeft(nullptr);
    case 65:
      return new CAcvLadderEndStepDownRight(nullptr);
    // Besides 49, every number that `getActivity` does not handle itself ends here, including 0
    // for an unknown keyword.
    default:
      return nullptr;
  }
}

}  // namespace

ErrorData CAniStateEdge::readASG(FILE* file, const std::vector<CAniStateVertex*>& vertices) {
  // All four tokens are consumed before any of them is judged, so a rejected edge still leaves the
  // file just past its target keyword. The reads must stay separate statements in this order.
  transition_ = autonom_keyword::ReadTokenOrEnd(file);
  const std::string weight = autonom_keyword::ReadTokenOrEnd(file);
  // A missing weight counts as 0, and so does text that `atof` cannot convert; both pass the
  // weight test below. `atof` also accepts "inf" and "nan", which is why the result is tested for
  // being finite: NaN would slip through the comparison with 0.
  weight_ = weight.empty() ? 0.0 : std::atof(weight.c_str());
  CAniStateVertexType source, target;
  source = autonom_keyword::ReadTokenOrEnd(file);
  target = autonom_keyword::ReadTokenOrEnd(file);
  for (CAniStateVertex* v : vertices) {
    // Two independent tests, not an else branch: a transition that stays in one posture has the
    // same vertex at both ends, and one pass must set both.
    if (from_ == nullptr && v->getVType() == source) from_ = v;
    if (to_ == nullptr && v->getVType() == target) to_ = v;
    if (from_ != nullptr && to_ != nullptr) break;
  }
  // A negative or infinite weight would break the cheapest paths: such an
  // edge is kept but never attached.
  if (from_ == nullptr || to_ == nullptr || !std::isfinite(weight_) || weight_ < 0.0)
    return ED_FALSE;
  // The vertex stores this raw pointer, so the edge must stay alive and at the same address for as
  // long as the vertex's list is read.
  attached_ = true;
  from_->addEdge(this);
  return ED_TRUE;
}

// A null file is not an error: nothing is written and the result is the same.
ErrorData CAniStateEdge::readOut(FILE* file) {
  if (file == nullptr) return ED_TRUE;
  // An end that `readASG` could not resolve is still null here, so rejected edges can be printed
  // too.
  const std::string from = from_ != nullptr ? from_->getVType().t2s() : "Undefined";
  const std::string to = to_ != nullptr ? to_->getVType().t2s() : "Undefined";
  // The widths are minimums: a longer text pushes the rest of the line to the right and is not
  // cut. The weight is rounded to one decimal, so 0.04 appears as 0.0.
  std::fprintf(file, "%27s : %3.1f  -  (%16s) => (%16s)\n", transition_.t2s().c_str(), weight_,
               from.c_str(), to.c_str());
  return ED_TRUE;
}

// Tries the turns, then the other named transitions, then the stair and ladder steps. No number
// occurs in two of the groups, so their order does not affect the result. For example 21 gives a
// CAcvSitDown from the second switch, 57 falls through to the helper and gives a
// CAcvLadderStepUpRight, and 3 matches nowhere and gives null, which callers must expect.
CActivity* CAniStateEdge::getActivity() const {
  // Turning on the spot.
  switch (transition_.getValue()) {
    // Written as plain numbers because EAniStateEdgeType has no constants for 28 and 29.
    case 28:  // START_TURN_LEFT
      return new CAcvStartTurnLeft(nullptr);
    case 29:  // START_TURN_RIGHT
      return new CAcvStartTurnRight(nullptr);
    case ASE_END_TURN_LEFT:
      return new CAcvEndTurnLeft(nullptr);
    case ASE_END_TURN_RIGHT:
      return new CAcvEndTurnRight(nullptr);
    default:
      break;
  }
  switch (transition_.getValue()) {
    case ASE_HALF_KNEEL_DOWN:
      return new CAcvHalfKneelDown(nullptr);
    case ASE_HALF_KNEEL_UP:
      return new CAcvHalfKneelUp(nullptr);
    case ASE_KNEEL_DOWN_FROM_HK:
      return new CAcvKneelDownFromHK(nullptr);
    case ASE_KNEEL_DOWN_FROM_SQ:
      return new CAcvKneelDownFromSQ(nullptr);
    case ASE_KNEEL_UP_TO_HK:
      return new CAcvKneelUpToHK(nullptr);
    case ASE_KNEEL_UP_TO_SQ:
      return new CAcvKneelUpToSQ(nullptr);
    case ASE_LAY_ON_BACK_DOWN:
      return new CAcvLayOnBackDown(nullptr);
    case ASE_LAY_ON_BACK_UP:
      return new CAcvLayOnBackUp(nullptr);
    case ASE_SIT_DOWN:
      return new CAcvSitDown(nullptr);
    case ASE_SIT_UP:
      return new CAcvSitUp(nullptr);
    case ASE_SIT_ON_FLOOR_DOWN:
      return new CAcvSitOnFloorDown(nullptr);
    case ASE_SIT_ON_FLOOR_UP:
      return new CAcvSitOnFloorUp(nullptr);
    case ASE_SQUAT_DOWN:
      return new CAcvSquatDown(nullptr);
    case ASE_SQUAT_UP:
      return new CAcvSquatUp(nullptr);
    // The class names cross over here: 34 creates CAcvStanding and 35 creates CAcvAttention. The
    // activity follows the posture reached, so pairing keyword and class by name would exchange
    // the two movements.
    case ASE_ATTENTION:  // standing to easy standing
      return new CAcvStanding(nullptr);
    case ASE_STANDING:  // easy standing to standing
      return new CAcvAttention(nullptr);
    case ASE_WALK_START_LEFT:
      return new CAcvStartStepLeft(nullptr);
    case ASE_WALK_START_RIGHT:
      return new CAcvStartStepRight(nullptr);
    case ASE_WALK_LEFT:
      return new CAcvStepLeft(nullptr);
    case ASE_WALK_RIGHT:
      return new CAcvStepRight(nullptr);
    case ASE_WALK_END_LEFT:
      return new CAcvEndStepLeft(nullptr);
    case ASE_WALK_END_RIGHT:
      return new CAcvEndStepRight(nullptr);
    case ASE_RETURN_TO_LAST_DEFINED_POSTURE:
      return new CAcvReturnToLastDefinedPosture(nullptr);
    default:
      // The stair and ladder steps; every other transition has none.
      return NewStairOrLadderStep(transition_.getValue());
  }
}
