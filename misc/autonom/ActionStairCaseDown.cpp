/*
 * Supplies the step activities of a descent to the base class: the constructor sets a posture
 * number for each foot, and an edge number then picks the activity to create.
 */
#include "misc/autonom/ActionStairCaseDown.h"

#include "misc/autonom/AcvStairStartStepDownLeft.h"
#include "misc/autonom/AcvStairStepDownLeft.h"
#include "misc/autonom/AcvStairStepDownRight.h"
#include "misc/autonom/AcvStairEndStepDownLeft.h"
#include "misc/autonom/AcvStairEndStepDownRight.h"

CActionStairCaseDown::CActionStairCaseDown(CObjectBehaviourManager* manager)
    : CActionWalkTopology(ACTION_STAIR_CASE_DOWN, manager) {
  right_posture_ = 31;
  left_posture_ = 32;
}

CActivityKeyFrame* CActionStairCaseDown::makeStepActivity(int edge) {
  switch (edge) {
    case 0:
      return new CAcvStairStartStepDownLeft(this);
    case 2:
      return new CAcvStairStepDownLeft(this);
    case 3:
      return new CAcvStairStepDownRight(this);
    case 4:
      return new CAcvStairEndStepDownLeft(this);
    case 5:
      return new CAcvStairEndStepDownRight(this);
    // Edge 1 lands here along with numbers outside 0 to 5, so nullptr means there is no such step.
    default:
      return nullptr;
  }
}
