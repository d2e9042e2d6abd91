/*
 * Supplies the step activities of an ascent to the base class, with a posture number for each foot
 * and a new activity for each edge number asked for.
 */
#include "misc/autonom/ActionStairCaseUp.h"

#include "misc/autonom/AcvStairStartStepUpLeft.h"
#include "misc/autonom/AcvStairStartStepUpRight.h"
#include "misc/autonom/AcvStairStepUpLeft.h"
#include "misc/autonom/AcvStairStepUpRight.h"
#include "misc/autonom/AcvStairEndStepUpLeft.h"
#include "misc/autonom/AcvStairEndStepUpRight.h"

CActionStairCaseUp::CActionStairCaseUp(CObjectBehaviourManager* manager)
    : CActionWalkTopology(ACTION_STAIR_CASE_UP, manager) {
  right_posture_ = 37;
  left_posture_ = 38;
}

// Even edges are left steps and odd ones right, paired as start, middle and end: edge 3 gives the
// right middle step.
CActivityKeyFrame* CActionStairCaseUp::makeStepActivity(int edge) {
  switch (edge) {
    case 0:
      return new CAcvStairStartStepUpLeft(this);
    case 1:
      return new CAcvStairStartStepUpRight(this);
    case 2:
      return new CAcvStairStepUpLeft(this);
    case 3:
      return new CAcvStairStepUpRight(this);
    case 4:
      return new CAcvStairEndStepUpLeft(this);
    case 5:
      return new CAcvStairEndStepUpRight(this);
    default:
      return nullptr;
  }
}
