// Kneeling on both knees from squatting, the right foot in place.
// Its motion comes from the key-frame files of its animation type.
#ifndef KORVEL_MISC_AUTONOM_ACVKNEELDOWNFROMSQ_H
#define KORVEL_MISC_AUTONOM_ACVKNEELDOWNFROMSQ_H

#include "misc/autonom/ActivityKeyFrame.h"

class CAcvKneelDownFromSQ : public CActivityKeyFrame {
 public:
  explicit CAcvKneelDownFromSQ(CAction* owner);
};

#endif  // KORVEL_MISC_AUTONOM_ACVKNEELDOWNFROMSQ_H
