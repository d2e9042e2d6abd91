// Kneeling down on one knee from standing, the left foot in place.
// Its motion comes from the key-frame files of its animation type.
#ifndef KORVEL_MISC_AUTONOM_ACVHALFKNEELDOWN_H
#define KORVEL_MISC_AUTONOM_ACVHALFKNEELDOWN_H

#include "misc/autonom/ActivityKeyFrame.h"

class CAcvHalfKneelDown : public CActivityKeyFrame {
 public:
  explicit CAcvHalfKneelDown(CAction* owner);
};

#endif  // KORVEL_MISC_AUTONOM_ACVHALFKNEELDOWN_H
