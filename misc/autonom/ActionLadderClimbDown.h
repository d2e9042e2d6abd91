// Climbing a ladder down, rung by rung, facing the ladder.
#ifndef KORVEL_MISC_AUTONOM_ACTIONLADDERCLIMBDOWN_H
#define KORVEL_MISC_AUTONOM_ACTIONLADDERCLIMBDOWN_H

#include "misc/autonom/ActionWalkTopology.h"

class CActionLadderClimbDown : public CActionWalkTopology {
 public:
  explicit CActionLadderClimbDown(CObjectBehaviourManager* manager);

 protected:
  CActivityKeyFrame* makeStepActivity(int edge) override;
};

#endif  // KORVEL_MISC_AUTONOM_ACTIONLADDERCLIMBDOWN_H
