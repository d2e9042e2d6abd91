// Walking a staircase down, step by step; a descent starts with the left foot
// (there is no right start step).
#ifndef KORVEL_MISC_AUTONOM_ACTIONSTAIRCASEDOWN_H
#define KORVEL_MISC_AUTONOM_ACTIONSTAIRCASEDOWN_H

#include "misc/autonom/ActionWalkTopology.h"

class CActionStairCaseDown : public CActionWalkTopology {
 public:
  explicit CActionStairCaseDown(CObjectBehaviourManager* manager);

 protected:
  CActivityKeyFrame* makeStepActivity(int edge) override;
};

#endif  // KORVEL_MISC_AUTONOM_ACTIONSTAIRCASEDOWN_H
