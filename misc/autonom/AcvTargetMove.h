// Moving the root link to a target in a single pre-calculated step.
#ifndef KORVEL_MISC_AUTONOM_ACVTARGETMOVE_H
#define KORVEL_MISC_AUTONOM_ACVTARGETMOVE_H

#include "misc/autonom/ActivityPrecalc.h"

class CAcvTargetMove : public CActivityPrecalc {
 public:
  explicit CAcvTargetMove(CAction* owner);
  void setTargetPosition(const CVector3D& target) { target_ = target; }

 protected:
  // One set: the root's absolute translation to the target.
  ErrorData preCalculate() override;

 private:
  CVector3D target_;
};

#endif  // KORVEL_MISC_AUTONOM_ACVTARGETMOVE_H
