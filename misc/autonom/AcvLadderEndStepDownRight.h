// The last step down a ladder with the right foot, back into standing: motion
// from the walking end key-frame files, the other foot's ball joint held in
// place.
#ifndef KORVEL_MISC_AUTONOM_ACVLADDERENDSTEPDOWNRIGHT_H
#define KORVEL_MISC_AUTONOM_ACVLADDERENDSTEPDOWNRIGHT_H

#include "misc/autonom/ActivityKeyFrame.h"

class CAcvLadderEndStepDownRight : public CActivityKeyFrame {
 public:
  explicit CAcvLadderEndStepDownRight(CAction* owner);
};

#endif  // KORVEL_MISC_AUTONOM_ACVLADDERENDSTEPDOWNRIGHT_H
