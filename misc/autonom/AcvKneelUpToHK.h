// Kneeling on one knee from kneeling on both, the right foot in place.
// Its motion comes from the key-frame files of its animation type.
#ifndef KORVEL_MISC_AUTONOM_ACVKNEELUPTOHK_H
#define KORVEL_MISC_AUTONOM_ACVKNEELUPTOHK_H

#include "misc/autonom/ActivityKeyFrame.h"

class CAcvKneelUpToHK : public CActivityKeyFrame {
 public:
  explicit CAcvKneelUpToHK(CAction* owner);
};

#endif  // KORVEL_MISC_AUTONOM_ACVKNEELUPTOHK_H
