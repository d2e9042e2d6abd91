// Easy standing from standing to attention; the root keeps its rotation.
// Its motion comes from the key-frame files of its animation type.
#ifndef KORVEL_MISC_AUTONOM_ACVSTANDING_H
#define KORVEL_MISC_AUTONOM_ACVSTANDING_H

#include "misc/autonom/ActivityKeyFrame.h"

class CAcvStanding : public CActivityKeyFrame {
 public:
  explicit CAcvStanding(CAction* owner);
};

#endif  // KORVEL_MISC_AUTONOM_ACVSTANDING_H
