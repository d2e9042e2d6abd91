// Squatting from kneeling on both knees, the right foot in place.
// Its motion comes from the key-frame files of its animation type.
#ifndef KORVEL_MISC_AUTONOM_ACVKNEELUPTOSQ_H
#define KORVEL_MISC_AUTONOM_ACVKNEELUPTOSQ_H

#include "misc/autonom/ActivityKeyFrame.h"

class CAcvKneelUpToSQ : public CActivityKeyFrame {
 public:
  explicit CAcvKneelUpToSQ(CAction* owner);
};

#endif  // KORVEL_MISC_AUTONOM_ACVKNEELUPTOSQ_H
