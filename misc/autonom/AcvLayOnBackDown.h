// Lying down on the back from sitting on the floor, the left foot in place.
// Its motion comes from the key-frame files of its animation type.
#ifndef KORVEL_MISC_AUTONOM_ACVLAYONBACKDOWN_H
#define KORVEL_MISC_AUTONOM_ACVLAYONBACKDOWN_H

#include "misc/autonom/ActivityKeyFrame.h"

class CAcvLayOnBackDown : public CActivityKeyFrame {
 public:
  explicit CAcvLayOnBackDown(CAction* owner);
};

#endif  // KORVEL_MISC_AUTONOM_ACVLAYONBACKDOWN_H
