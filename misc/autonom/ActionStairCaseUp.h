// Walking a staircase up, step by step.
#ifndef KORVEL_MISC_AUTONOM_ACTIONSTAIRCASEUP_H
#define KORVEL_MISC_AUTONOM_ACTIONSTAIRCASEUP_H

#include "misc/autonom/ActionWalkTopology.h"

class CActionStairCaseUp : public CActionWalkTopology {
 public:
  explicit CActionStairCaseUp(CObjectBehaviourManager* manager);

 protected:
  CActivityKeyFrame* makeStepActivity(int edge) override;
};

#endif  // KORVEL_MISC_AUTONOM_ACTIONSTAIRCASEUP_H
