// The results of all tasks of a lifting job, their ranking by the
// single-task lifting index and the job's composite lifting index; and the
// latest result of the flat functions.
#ifndef KORVEL_MISC_PROCESS_NIOSHLIFTRESULT_H
#define KORVEL_MISC_PROCESS_NIOSHLIFTRESULT_H

#include <vector>

#include "misc/process/NioshLiftCalc.h"
#include "misc/process/NioshLiftParam.h"
#include "misc/process/errors.h"
#include "misc/process/nioshkernel.h"

class NioshLiftResult {
 public:
  NioshLiftResult() = default;
  NioshLiftResult(const NioshLiftResult&) = default;
  NioshLiftResult& operator=(const NioshLiftResult&) = default;
  ~NioshLiftResult() = default;

  void addAnalysisValue(const NioshLiftResultValue& value) { analysisValues.push_back(value); }
  // ProcessError 5 for an index outside the list.
  NioshLiftResultValue getAnalysisValue(int index) const;
  int getNumValues() const { return static_cast<int>(analysisValues.size()); }
  // Ranks the values and accumulates the composite lifting index; a failed
  // accumulation sets the error 310 instead of throwing.
  void calcSummary();
  tNioshError getAccumFreqError() const { return accumFreqError; }
  double getCompositeLiftingIndex() const { return compositeLiftingIndex; }
  double getTotalFrequency() const { return totalFrequency; }
  double getErrorFrequency() const { return errorFrequency; }
  double getErrorMaxFrequency() const { return errorMaxFrequency; }
  // A fresh record (tracked array owned by the caller; ProcessError 3).
  tNioshLiftResult getResult() const;
  static void clearResult(tNioshLiftResult& result);

 private:
  std::vector<NioshLiftResultValue> analysisValues;
  double compositeLiftingIndex = 0.0;
  double totalFrequency = 0.0;
  tNioshError accumFreqError = static_cast<tNioshError>(0);
  double errorFrequency = 0.0;
  double errorMaxFrequency = 0.0;
};

// The active parameter set and the latest result of the flat functions.
class NioshDataLift {
 public:
  static NioshDataLift& getInstance();
  NioshLiftParam& getParam() { return param_; }
  const NioshLiftResult& getAnalysisResult() const { return result_; }
  void setAnalysisResult(const NioshLiftResult& result) { result_ = result; }

 private:
  NioshDataLift() = default;
  ~NioshDataLift() = default;
  NioshLiftParam param_;
  NioshLiftResult result_;
};

#endif  // KORVEL_MISC_PROCESS_NIOSHLIFTRESULT_H
