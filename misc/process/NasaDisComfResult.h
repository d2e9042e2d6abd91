// The result of a NASA discomfort assessment: one value per rated joint, in
// the order the joints were rated.  Copyable values.
#ifndef KORVEL_MISC_PROCESS_NASADISCOMFRESULT_H
#define KORVEL_MISC_PROCESS_NASADISCOMFRESULT_H

#include <vector>

#include "misc/process/nasakernel.h"

class NasaDisComfResultValue {
 public:
  NasaDisComfResultValue(long joint, double value) : joint_(joint), value_(value) {}
  long getJoint() const { return joint_; }
  double getValue() const { return value_; }

 private:
  long joint_;
  double value_;
};

class NasaDisComfResult {
 public:
  explicit NasaDisComfResult(long manId) : manId_(manId) {}

  long getManId() const { return manId_; }
  const std::vector<NasaDisComfResultValue>& getAnalysisValues() const { return values_; }
  // ProcessError 5 outside the list.
  NasaDisComfResultValue getAnalysisValue(int index) const;
  void addAnalysisValue(const NasaDisComfResultValue& value) { values_.push_back(value); }

  // The manikin, the count and a new tracked array in list order (null when
  // empty) that the caller owns; ProcessError 3 when the allocation fails.
  tNasaDiscomfResult getResult() const;
  // Releases the array and zeroes count and manikin.
  static void clearResult(tNasaDiscomfResult& result);

 private:
  long manId_;
  std::vector<NasaDisComfResultValue> values_;
};

#endif  // KORVEL_MISC_PROCESS_NASADISCOMFRESULT_H
