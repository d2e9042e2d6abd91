#include "misc/autonom/Trigger.h"

#include "misc/autonom/AutonomCInterface.h"

bool CTrigger::isActive(const CVHTime& now) const { return isTimeIndex() && start_ == now; }

ErrorData CTrigger::setVHB(const tAutonomBehaviour* record) {
  criterion_ = static_cast<ETriggerCriterion>(record->trigger_criterion >= TC_TIME_INDEX &&
                                                      record->trigger_criterion <= TC_OBJECT_STATE
                                                  ? record->trigger_criterion
                                                  : TC_UNDEFINED);
  start_ = CVHTime(record->start_time);
  return ED_TRUE;
}

ErrorData CTrigger::getCIData(tAutonomBehaviour* record) const {
  record->trigger_criterion = criterion_.getValue();
  record->start_time = start_.toAutonomTime();
  return ED_TRUE;
}

ErrorData CTrigger::writeData(FILE* file) const {
  if (file == nullptr) return ED_OK;
  criterion_.writeData(file);
  std::fprintf(file, "TimeIndex\t%d %d %d %d\n", start_.getDays(), start_.getHours(),
               start_.getMinutes(), start_.getMilliseconds());
  return ED_OK;
}

ErrorData CTrigger::readVHB(FILE* file) {
  if (criterion_.readP(file) != ED_TRUE || !isTimeIndex()) return ED_FALSE;
  return start_.readP(file, "TimeIndex") == ED_TRUE ? ED_TRUE : ED_FALSE;
}
