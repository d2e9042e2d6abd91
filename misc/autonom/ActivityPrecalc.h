// An activity whose movements a subclass computes in advance; one set is
// handed out per tick.
#ifndef KORVEL_MISC_AUTONOM_ACTIVITYPRECALC_H
#define KORVEL_MISC_AUTONOM_ACTIVITYPRECALC_H

#include <vector>

#include "misc/autonom/Activity.h"

class CActivityPrecalc : public CActivity {
 public:
  explicit CActivityPrecalc(CAction* owner = nullptr) : CActivity(owner) {}
  // Frees the sets and the movements not handed out yet.
  ~CActivityPrecalc() override;

 protected:
  // The first call computes the sets; each call hands out the next set
  // (nothing once all are out).  Always true.
  bool activate(const CVHTime& now, std::vector<CMovement*>& movements) override;
  virtual ErrorData preCalculate() = 0;

  std::vector<std::vector<CMovement*>*> sets_;
  size_t cursor_ = 0;
  bool precalculated_ = false;
};

#endif  // KORVEL_MISC_AUTONOM_ACTIVITYPRECALC_H
