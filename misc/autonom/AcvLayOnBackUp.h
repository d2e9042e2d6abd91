// Sitting up on the floor from lying on the back, the left foot in place.
// Its motion comes from the key-frame files of its animation type.
#ifndef KORVEL_MISC_AUTONOM_ACVLAYONBACKUP_H
#define KORVEL_MISC_AUTONOM_ACVLAYONBACKUP_H

#include "misc/autonom/ActivityKeyFrame.h"

class CAcvLayOnBackUp : public CActivityKeyFrame {
 public:
  explicit CAcvLayOnBackUp(CAction* owner);
};

#endif  // KORVEL_MISC_AUTONOM_ACVLAYONBACKUP_H
