// A turn step's start to the right (see AcvTurn.h).
#ifndef KORVEL_MISC_AUTONOM_ACVTURNRIGHT_H
#define KORVEL_MISC_AUTONOM_ACVTURNRIGHT_H

#include "misc/autonom/AcvTurn.h"

class CAcvTurnRight : public CAcvTurn {
 protected:
  explicit CAcvTurnRight(CAction* owner) : CAcvTurn(owner, 29, 44, "PFSL", 0.5, "GKNL", "GSPL") {}
};

#endif  // KORVEL_MISC_AUTONOM_ACVTURNRIGHT_H
