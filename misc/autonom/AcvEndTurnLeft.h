// Ending a turn step to the left: START_TURN_LEFT to STANDING, 300 ms,
// anchored at "GSPL", from the walking end step's key frames.
#ifndef KORVEL_MISC_AUTONOM_ACVENDTURNLEFT_H
#define KORVEL_MISC_AUTONOM_ACVENDTURNLEFT_H

#include "misc/autonom/AcvTurn.h"

class CAcvEndTurnLeft : public CAcvEndTurn {
 public:
  explicit CAcvEndTurnLeft(CAction* owner) : CAcvEndTurn(owner, 30, 43, 300, "GSPL") {}
};

#endif  // KORVEL_MISC_AUTONOM_ACVENDTURNLEFT_H
