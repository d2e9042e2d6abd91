// Standing up from kneeling on one knee, the left foot in place.
// Its motion comes from the key-frame files of its animation type.
#ifndef KORVEL_MISC_AUTONOM_ACVHALFKNEELUP_H
#define KORVEL_MISC_AUTONOM_ACVHALFKNEELUP_H

#include "misc/autonom/ActivityKeyFrame.h"

class CAcvHalfKneelUp : public CActivityKeyFrame {
 public:
  explicit CAcvHalfKneelUp(CAction* owner);
};

#endif  // KORVEL_MISC_AUTONOM_ACVHALFKNEELUP_H
