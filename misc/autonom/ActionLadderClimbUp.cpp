/*
 * Climbing up as a topology walk: the constructor sets the type and the two side postures, and the
 * override makes a new activity for the edge it is given.
 */
#include "misc/autonom/ActionLadderClimbUp.h"

#include "misc/autonom/AcvLadderStartStepUpLeft.h"
#include "misc/autonom/AcvLadderStartStepUpRight.h"
#include "misc/autonom/AcvLadderStepUpLeft.h"
#include "misc/autonom/AcvLadderStepUpRight.h"
#include "misc/autonom/AcvLadderEndStepUpLeft.h"
#include "misc/autonom/AcvLadderEndStepUpRight.h"

CActionLadderClimbUp::CActionLadderClimbUp(CObjectBehaviourManager* manager)
    : CActionWalkTopology(ACTION_LADDER_CLIMB_UP, manager) {
  // Climbing up has its own pair, 25 and 26, where climbing down uses 19 and 20.
  right_posture_ = 25;
  left_posture_ = 26;
}

CActivityKeyFrame* CActionLadderClimbUp::makeStepActivity(int edge) {
  // The edge numbering matches climbing down: edge 3 is the right-hand middle step, edge 4 the
  // left-hand end step.
  switch (edge) {
    case 0:
      return new CAcvLadderStartStepUpLeft(this);
    case 1:
      return new CAcvLadderStartStepUpRight(this);
    case 2:
      return new CAcvLadderStepUpLeft(this);
    case 3:
      return new CAcvLadderStepUpRight(this);
    case 4:
      return new CAcvLadderEndStepUpLeft(this);
    case 5:
      return new CAcvLadderEndStepUpRight(this);
    default:
      // Any edge outside 0 to 5 makes no activity, so the result can be null.
      return nullptr;
  }
}
