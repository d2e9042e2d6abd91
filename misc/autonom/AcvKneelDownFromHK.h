// Kneeling on both knees from kneeling on one, the right foot in place.
// Its motion comes from the key-frame files of its animation type.
#ifndef KORVEL_MISC_AUTONOM_ACVKNEELDOWNFROMHK_H
#define KORVEL_MISC_AUTONOM_ACVKNEELDOWNFROMHK_H

#include "misc/autonom/ActivityKeyFrame.h"

class CAcvKneelDownFromHK : public CActivityKeyFrame {
 public:
  explicit CAcvKneelDownFromHK(CAction* owner);
};

#endif  // KORVEL_MISC_AUTONOM_ACVKNEELDOWNFROMHK_H
