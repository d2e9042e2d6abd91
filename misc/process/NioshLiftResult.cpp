/*
 * Ranks the tasks of a job, accumulates the composite lifting index and copies the outcome into a
 * flat record. Values are added first, then calcSummary sets ranks and totals, and getResult
 * copies what is there; if calcSummary has never run, the index and total frequency are 0. The
 * single shared NioshDataLift object is also created here, on first use.
 */
#include "misc/process/NioshLiftResult.h"

#include <algorithm>

#include "base/memory.h"

namespace {
const char kModule[] = "NioshLiftResult";

tNioshLiftResultValuePart Part(const NioshLiftResultValuePart& p) {
  tNioshLiftResultValuePart r{};
  r.recommWeightLimit = p.getRecommWeightLimit();
  r.location = p.getLocation();
  r.liftingIndex = p.getLiftingIndex();
  return r;
}
}  // namespace

NioshLiftResultValue NioshLiftResult::getAnalysisValue(int index) const {
  if (index < 0 || index >= getNumValues()) {
    throw ProcessError(PROCERR_INVALID_VALUE, kModule, __LINE__);
  }
  return analysisValues[static_cast<std::size_t>(index)];
}

void NioshLiftResult::calcSummary() {
  if (analysisValues.empty()) return;
  // Largest single-task lifting index first; equal keys keep list order.
  std::vector<std::size_t> order(analysisValues.size());
  // Positions are sorted, not the values, so analysisValues keeps its order and indexes stay
  // valid. Lifting indices 1.2, 2.5 and 1.2 are visited in the order 1, 0, 2 and get the ranks 1,
  // 0, 2; rank 0 is the largest.
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  const auto key = [&](std::size_t i) {
    return analysisValues[i].getValue(NioshLiftResultValue::SINGLE_TASK_VALUE).getLiftingIndex();
  };
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return key(a) > key(b); });
  for (std::size_t r = 0; r < order.size(); ++r) {
    analysisValues[order[r]].setRank(static_cast<unsigned int>(r));
  }
  const NioshLiftResultValue& first = analysisValues[order[0]];
  double cli = key(order[0]);
  double f = first.getFrequency();
  for (std::size_t r = 1; r < order.size(); ++r) {
    const NioshLiftResultValue& v = analysisValues[order[r]];
    // Both factors use this task's duration and vertical location, so they differ only by the
    // frequency added. With 0.5 new, 0.8 old and a frequency-independent index of 1.2, the task
    // adds 1.2 * (2 - 1.25) = 0.9.
    const double fmNew = NioshLiftCalc::calcFactorFM(f + v.getFrequency(), v.getLiftDuration(),
                                                     v.getVerticalLocation());
    const double fmOld =
        NioshLiftCalc::calcFactorFM(f, v.getLiftDuration(), v.getVerticalLocation());
    // The step below divides by both factors, so a 0 ends the sum here. The index and frequency
    // kept are those of the tasks added so far, while errorFrequency is the sum that failed; the
    // ranks are already complete.
    if (fmNew == 0.0 || fmOld == 0.0) {
      accumFreqError = NIOSHERR_ACCUMULATED_FREQUENCY;
      errorFrequency = f + v.getFrequency();
      errorMaxFrequency =
          NioshLiftCalc::getMaxFrequency(v.getLiftDuration(), v.getVerticalLocation());
      compositeLiftingIndex = cli;
      totalFrequency = f;
      return;
    }
    cli += v.getValue(NioshLiftResultValue::FREQ_INDEP_VALUE).getLiftingIndex() *
           (1.0 / fmNew - 1.0 / fmOld);
    f += v.getFrequency();
  }
  compositeLiftingIndex = cli;
  totalFrequency = f;
}

// The array follows the order in which values were added; the rank field carries the sorting.
// accumFreqError is not copied, so callers must ask for it separately.
tNioshLiftResult NioshLiftResult::getResult() const {
  tNioshLiftResult r{};
  r.compositeLiftingIndex = compositeLiftingIndex;
  r.totalFrequency = totalFrequency;
  if (analysisValues.empty()) return r;
  auto* values = static_cast<tNioshLiftResultValue*>(
      MemAllocF2(analysisValues.size() * sizeof(tNioshLiftResultValue), __FILE__, __LINE__));
  if (values == nullptr) throw ProcessError(PROCERR_OUT_OF_MEMORY, kModule, __LINE__);
  for (std::size_t i = 0; i < analysisValues.size(); ++i) {
    const NioshLiftResultValue& v = analysisValues[i];
    tNioshLiftResultValue& out = values[i];
    // The array comes from a raw allocation, so the whole entry is given a value before its fields
    // are set.
    out = tNioshLiftResultValue{};
    out.id = v.getId();
    out.rank = v.getRank();
    out.taskValue = Part(v.getValue(NioshLiftResultValue::TASK_VALUE));
    out.freqIndepValue = Part(v.getValue(NioshLiftResultValue::FREQ_INDEP_VALUE));
    out.singleTaskValue = Part(v.getValue(NioshLiftResultValue::SINGLE_TASK_VALUE));
    const NioshLiftIntermedResult& m = v.getIntermedResult();
    out.horizontalMultiplier = m.getHorizontalMultiplier();
    out.verticalMultiplier = m.getVerticalMultiplier();
    out.distanceMultiplier = m.getTravelDistanceMultiplier();
    out.asymmetryMultiplier = m.getAsymmetryMultiplier();
    out.frequencyMultiplier = m.getFrequencyMultiplier();
    out.couplingMultiplier = m.getCouplingClassMultiplier();
  }
  r.numValues = static_cast<int>(analysisValues.size());
  r.values = values;
  return r;
}

// Leaves the record as getResult returns it for an object without values.
void NioshLiftResult::clearResult(tNioshLiftResult& result) {
  MemFreeF2(&result.values, __FILE__, __LINE__);
  result.values = nullptr;
  result.numValues = 0;
  result.compositeLiftingIndex = 0.0;
  result.totalFrequency = 0.0;
}

NioshDataLift& NioshDataLift::getInstance() {
  static NioshDataLift instance;
  return instance;
}
