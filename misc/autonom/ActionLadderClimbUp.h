// Climbing a ladder up, rung by rung.
#ifndef KORVEL_MISC_AUTONOM_ACTIONLADDERCLIMBUP_H
#define KORVEL_MISC_AUTONOM_ACTIONLADDERCLIMBUP_H

#include "misc/autonom/ActionWalkTopology.h"

class CActionLadderClimbUp : public CActionWalkTopology {
 public:
  explicit CActionLadderClimbUp(CObjectBehaviourManager* manager);

 protected:
  CActivityKeyFrame* makeStepActivity(int edge) override;
};

#endif  // KORVEL_MISC_AUTONOM_ACTIONLADDERCLIMBUP_H
