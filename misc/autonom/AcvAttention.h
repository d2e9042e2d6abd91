// Standing to attention from easy standing; it moves joints only.
// Its motion comes from the key-frame files of its animation type.
#ifndef KORVEL_MISC_AUTONOM_ACVATTENTION_H
#define KORVEL_MISC_AUTONOM_ACVATTENTION_H

#include "misc/autonom/ActivityKeyFrame.h"

class CAcvAttention : public CActivityKeyFrame {
 public:
  explicit CAcvAttention(CAction* owner);
};

#endif  // KORVEL_MISC_AUTONOM_ACVATTENTION_H
