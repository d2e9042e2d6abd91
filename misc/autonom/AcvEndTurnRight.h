// Ending a turn step to the right: START_TURN_RIGHT to STANDING, 400 ms,
// anchored at "GFBR", from the walking end step's key frames.
#ifndef KORVEL_MISC_AUTONOM_ACVENDTURNRIGHT_H
#define KORVEL_MISC_AUTONOM_ACVENDTURNRIGHT_H

#include "misc/autonom/AcvTurn.h"

class CAcvEndTurnRight : public CAcvEndTurn {
 public:
  explicit CAcvEndTurnRight(CAction* owner) : CAcvEndTurn(owner, 31, 44, 400, "GFBR") {}
};

#endif  // KORVEL_MISC_AUTONOM_ACVENDTURNRIGHT_H
