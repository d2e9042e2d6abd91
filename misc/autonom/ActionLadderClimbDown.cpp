/*
 * Supplies what climbing down adds to the topology walk: the action type, a posture number for
 * each side and the key-frame activity for each step edge.
 */
#include "misc/autonom/ActionLadderClimbDown.h"

#include "misc/autonom/AcvLadderStartStepDownLeft.h"
#include "misc/autonom/AcvLadderStartStepDownRight.h"
#include "misc/autonom/AcvLadderStepDownLeft.h"
#include "misc/autonom/AcvLadderStepDownRight.h"
#include "misc/autonom/AcvLadderEndStepDownLeft.h"
#include "misc/autonom/AcvLadderEndStepDownRight.h"

CActionLadderClimbDown::CActionLadderClimbDown(CObjectBehaviourManager* manager)
    : CActionWalkTopology(ACTION_LADDER_CLIMB_DOWN, manager) {
  // These members are inherited, so they are set in the body; an initialiser list cannot name a
  // base class's members.
  right_posture_ = 19;
  left_posture_ = 20;
}

CActivityKeyFrame* CActionLadderClimbDown::makeStepActivity(int edge) {
  // Even edges step left and odd ones right, in pairs: 0 and 1 start, 2 and 3 continue, 4 and 5
  // end.
  switch (edge) {
    case 0:
      return new CAcvLadderStartStepDownLeft(this);
    case 1:
      return new CAcvLadderStartStepDownRight(this);
    case 2:
      return new CAcvLadderStepDownLeft(this);
    case 3:
      return new CAcvLadderStepDownRight(this);
    case 4:
      return new CAcvLadderEndStepDownLeft(this);
    case 5:
      return new CAcvLadderEndStepDownRight(this);
    default:
      return nullptr;
  }
}
