// When a behaviour starts its action: a criterion and a start time.  Only
// time-index triggers fire; the other criteria are kept but never active.
#ifndef KORVEL_MISC_AUTONOM_TRIGGER_H
#define KORVEL_MISC_AUTONOM_TRIGGER_H

#include <cstdio>

#include "misc/autonom/KeywordValues.h"
#include "misc/autonom/VHTime.h"

struct tAutonomBehaviour;

class CTrigger {
 public:
  // True only for a time-index trigger whose start time equals `now`.
  bool isActive(const CVHTime& now) const;
  bool isTimeIndex() const { return criterion_.getValue() == TC_TIME_INDEX; }

  ErrorData setVHB(const tAutonomBehaviour* record);     // ED_TRUE
  ErrorData getCIData(tAutonomBehaviour* record) const;  // ED_TRUE
  ErrorData writeData(FILE* file) const;                 // ED_OK
  // "TriggerCriterion" TIME_INDEX, "TimeIndex" and four integers; ED_TRUE,
  // ED_FALSE for any other criterion or a missing time.
  ErrorData readVHB(FILE* file);

  const CTriggerCriterion& getCriterion() const { return criterion_; }
  void setCriterion(CTriggerCriterion criterion) { criterion_ = criterion; }
  const CVHTime& getStartTime() const { return start_; }
  void setStartTime(const CVHTime& time) { start_ = time; }

 private:
  CTriggerCriterion criterion_;
  CVHTime start_;
};

#endif  // KORVEL_MISC_AUTONOM_TRIGGER_H
