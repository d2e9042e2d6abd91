// Squatting down from standing, the left foot in place.
// Its motion comes from the key-frame files of its animation type.
#ifndef KORVEL_MISC_AUTONOM_ACVSQUATDOWN_H
#define KORVEL_MISC_AUTONOM_ACVSQUATDOWN_H

#include "misc/autonom/ActivityKeyFrame.h"

class CAcvSquatDown : public CActivityKeyFrame {
 public:
  explicit CAcvSquatDown(CAction* owner);
};

#endif  // KORVEL_MISC_AUTONOM_ACVSQUATDOWN_H
