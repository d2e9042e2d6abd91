// The shape of a hand pushing a button (left or right hand).
#ifndef KORVEL_MISC_AUTONOM_ACVHANDPUSHBUTTON_H
#define KORVEL_MISC_AUTONOM_ACVHANDPUSHBUTTON_H

#include "misc/autonom/AcvHandPos.h"

class CAcvHandPushButton : public CAcvHandPos {
 public:
  explicit CAcvHandPushButton(CAction* owner);

 protected:
  ErrorData initialize(const CVHTime& now) override;
};

#endif  // KORVEL_MISC_AUTONOM_ACVHANDPUSHBUTTON_H
