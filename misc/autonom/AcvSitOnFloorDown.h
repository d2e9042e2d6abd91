// Sitting down on the floor from squatting, the left foot in place.
// Its motion comes from the key-frame files of its animation type.
#ifndef KORVEL_MISC_AUTONOM_ACVSITONFLOORDOWN_H
#define KORVEL_MISC_AUTONOM_ACVSITONFLOORDOWN_H

#include "misc/autonom/ActivityKeyFrame.h"

class CAcvSitOnFloorDown : public CActivityKeyFrame {
 public:
  explicit CAcvSitOnFloorDown(CAction* owner);
};

#endif  // KORVEL_MISC_AUTONOM_ACVSITONFLOORDOWN_H
