// Squatting from sitting on the floor, the left foot in place.
// Its motion comes from the key-frame files of its animation type.
#ifndef KORVEL_MISC_AUTONOM_ACVSITONFLOORUP_H
#define KORVEL_MISC_AUTONOM_ACVSITONFLOORUP_H

#include "misc/autonom/ActivityKeyFrame.h"

class CAcvSitOnFloorUp : public CActivityKeyFrame {
 public:
  explicit CAcvSitOnFloorUp(CAction* owner);
};

#endif  // KORVEL_MISC_AUTONOM_ACVSITONFLOORUP_H
