// The shape of an opening hand (left, right or both hands).
#ifndef KORVEL_MISC_AUTONOM_ACVHANDRELEASE_H
#define KORVEL_MISC_AUTONOM_ACVHANDRELEASE_H

#include "misc/autonom/AcvHandPos.h"

class CAcvHandRelease : public CAcvHandPos {
 public:
  explicit CAcvHandRelease(CAction* owner);

 protected:
  ErrorData initialize(const CVHTime& now) override;
};

#endif  // KORVEL_MISC_AUTONOM_ACVHANDRELEASE_H
