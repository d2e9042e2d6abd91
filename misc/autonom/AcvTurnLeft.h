// A turn step's start to the left (see AcvTurn.h).
#ifndef KORVEL_MISC_AUTONOM_ACVTURNLEFT_H
#define KORVEL_MISC_AUTONOM_ACVTURNLEFT_H

#include "misc/autonom/AcvTurn.h"

class CAcvTurnLeft : public CAcvTurn {
 protected:
  explicit CAcvTurnLeft(CAction* owner) : CAcvTurn(owner, 28, 43, "PFSR", 0.3, "GKNR", "GSPR") {}
};

#endif  // KORVEL_MISC_AUTONOM_ACVTURNLEFT_H
