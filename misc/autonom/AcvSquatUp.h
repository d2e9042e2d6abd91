// Standing up from squatting, the left foot in place.
// Its motion comes from the key-frame files of its animation type.
#ifndef KORVEL_MISC_AUTONOM_ACVSQUATUP_H
#define KORVEL_MISC_AUTONOM_ACVSQUATUP_H

#include "misc/autonom/ActivityKeyFrame.h"

class CAcvSquatUp : public CActivityKeyFrame {
 public:
  explicit CAcvSquatUp(CAction* owner);
};

#endif  // KORVEL_MISC_AUTONOM_ACVSQUATUP_H
