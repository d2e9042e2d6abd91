// Bringing the manikin back to the posture it last reached and held: a
// return activity first, then a move into STANDING; done once the posture
// reached is the last defined one (or STANDING).
#ifndef KORVEL_MISC_AUTONOM_ACTIONRETURNTOLASTDEFINEDPOSTURE_H
#define KORVEL_MISC_AUTONOM_ACTIONRETURNTOLASTDEFINEDPOSTURE_H

#include "misc/autonom/Action.h"

class CActionReturnToLastDefinedPosture : public CAction {
 public:
  explicit CActionReturnToLastDefinedPosture(CObjectBehaviourManager* manager);
  CVHTime getApproxDuration() const override;  // 2000 ms
  bool getStandardPosture() const { return standard_posture_; }

 protected:
  void setStandardPosture(bool on) { standard_posture_ = on; }
  ErrorData act(const CVHTime& now) override;
  ErrorData initData(const CAction&) override { return ED_TRUE; }
  ErrorData getCIDataOwn(tAutonomBehaviour*) const override { return ED_TRUE; }
  ErrorData setVHBOwn(const tAutonomBehaviour*) override { return ED_TRUE; }
  void writeOwn(FILE*) const override {}
  ErrorData readOwn(FILE*) override { return ED_TRUE; }

 private:
  bool standard_posture_ = false;
};

#endif  // KORVEL_MISC_AUTONOM_ACTIONRETURNTOLASTDEFINEDPOSTURE_H
