// The revised NIOSH lifting equation: the six multipliers of each end of a
// task, the recommended weight limit and lifting index, their
// frequency-independent forms, and the per-task result values.  The
// frequency and coupling multipliers come from the tables "frequency.dat"
// and "coupling.dat" of the run-time directory "niosh", read once per
// process.
#ifndef KORVEL_MISC_PROCESS_NIOSHLIFTCALC_H
#define KORVEL_MISC_PROCESS_NIOSHLIFTCALC_H

#include <istream>
#include <string>
#include <vector>

#include "misc/process/NioshLiftParam.h"
#include "misc/process/nioshkernel.h"

// A declaration is enough to name the return type of calcResult; code that calls calcResult needs
// the full class from NioshLiftResult.h.
class NioshLiftResult;
class NioshLiftTaskParam;

// The multipliers of one end of a task, together with the travel distance behind the distance
// multiplier. It is filled once through the constructor and has no setters.
class NioshLiftIntermedResult {
 public:
  // Leaves everything at 0, which is how an end that was not calculated looks; it is no usable set
  // of multipliers.
  NioshLiftIntermedResult() = default;
  NioshLiftIntermedResult(double hm, double vm, double dm, double am, double fm, double cm,
                          double d)
      : hm_(hm), vm_(vm), dm_(dm), am_(am), fm_(fm), cm_(cm), d_(d) {}
  double getHorizontalMultiplier() const { return hm_; }
  double getVerticalMultiplier() const { return vm_; }
  double getTravelDistanceMultiplier() const { return dm_; }
  double getAsymmetryMultiplier() const { return am_; }
  double getFrequencyMultiplier() const { return fm_; }
  double getCouplingClassMultiplier() const { return cm_; }
  // The distance after clamping to 25 to 175, not the raw difference of the heights: a lift from
  // 70 to 80 reports 25.
  double getTravelDistance() const { return d_; }

 private:
  double hm_ = 0, vm_ = 0, dm_ = 0, am_ = 0, fm_ = 0, cm_ = 0, d_ = 0;
};

// A weight limit with the lifting index derived from it, and the end of the lift that set the
// limit where this was recorded.
class NioshLiftResultValuePart {
 public:
  NioshLiftResultValuePart() = default;
  NioshLiftResultValuePart(double rwl, double li, tNioshLocation location)
      : recommWeightLimit(rwl), liftingIndex(li), location(location) {}
  double getRecommWeightLimit() const { return recommWeightLimit; }
  double getLiftingIndex() const { return liftingIndex; }
  // NL_NONE when the limiting end was not recorded; calcAnalysisValue names an end only for the
  // frequency-independent part.
  tNioshLocation getLocation() const { return location; }

 private:
  double recommWeightLimit = 0.0;
  double liftingIndex = 0.0;
  tNioshLocation location = NL_NONE;
};

// What is reported for one task: some of its inputs, the multipliers of one end and three pairs of
// limit and index. Everything but the rank is fixed at construction.
class NioshLiftResultValue {
 public:
  enum ValueType { TASK_VALUE = 0, FREQ_INDEP_VALUE = 1, SINGLE_TASK_VALUE = 2 };

  NioshLiftResultValue(unsigned int id, double frequency, tNioshLiftDuration duration,
                       double verticalLocation, const NioshLiftIntermedResult& intermed,
                       const NioshLiftResultValuePart& taskValue,
                       const NioshLiftResultValuePart& freqIndepValue,
                       const NioshLiftResultValuePart& singleTaskValue);
  unsigned int getId() const { return id; }
  unsigned int getRank() const { return rank; }
  // The rank is not known while a single task is being calculated, so it is set afterwards; until
  // then it reads 0.
  void setRank(unsigned int r) { rank = r; }
  double getFrequency() const { return frequency; }
  tNioshLiftDuration getLiftDuration() const { return liftDuration; }
  // The height of the end that gives the lower frequency-independent limit, the same end that
  // getIntermedResult describes.
  double getVerticalLocation() const { return verticalLocation; }
  const NioshLiftIntermedResult& getIntermedResult() const { return intermedResult; }
  // ProcessError 5 for a type outside ValueType.
  const NioshLiftResultValuePart& getValue(ValueType type) const;

 private:
  unsigned int id = 0;
  unsigned int rank = 0;
  double frequency = 0.0;
  tNioshLiftDuration liftDuration = NLD_NOT_SET;
  double verticalLocation = 0.0;
  NioshLiftIntermedResult intermedResult;
  NioshLiftResultValuePart taskValue;
  NioshLiftResultValuePart freqIndepValue;
  NioshLiftResultValuePart singleTaskValue;
};

// Only calcResult uses the object's own parameters. The rest is static and works on its arguments
// and on the tables shared across the process, so separate calculators reuse the same loaded data.
class NioshLiftCalc {
 public:
  // Takes a copy, so later changes to the caller's parameters do not affect this calculation.
  explicit NioshLiftCalc(const NioshLiftParam& param) : param_(param) {}
  ~NioshLiftCalc() = default;

  NioshLiftResult calcResult() const;

  // The first call may read the frequency table and can therefore fail with a NioshError. A NaN
  // frequency yields 0.
  static double calcFactorFM(double frequency, tNioshLiftDuration duration, double vertical);
  // ProcessError 5 for an unsupported duration, or when the column holds no multiplier above zero.
  static double getMaxFrequency(tNioshLiftDuration duration, double vertical);
  static std::string getRuntimeFileName(const std::string& file);

  // Reads `rows` rows of `perRow` numbers from `in`, followed by nothing but
  // white space: NioshError 301 (too few, not a number) or 306 (more).
  static std::vector<std::vector<double>> importValues(std::istream& in, int rows, int perRow);
  // Forgets the loaded tables and the maximum-frequency memo (tests, fuzzing).
  static void resetTables();

 private:
  // Lets the test class call the private steps one by one.
  friend class NioshLiftCalcTest;
  static double calcFactorLC() { return 23.0; }
  static double calcFactorHM(double h);
  static double calcFactorVM(double v);
  static double calcFactorDM(double d);
  static double calcFactorAM(double a);
  // The absolute difference of the two heights, limited to 25 to 175, so lifting and lowering
  // count alike.
  static double calcTravelDist(double vStart, double vEnd);
  static double calcFactorCM(tNioshLiftCoupling coupling, double vertical);
  static int getFrequencyIndex(tNioshLiftDuration duration, double vertical);
  static const std::vector<std::vector<double>>& getFrequencyMultipliers();
  static const std::vector<std::vector<double>>& getCouplingMultipliers();
  static void importValues(const std::string& file, std::vector<std::vector<double>>& table,
                           int rows, int perRow);
  // Sets originOnly from the task's control setting and throws ProcessError 5 if that is neither
  // yes nor no.
  static void calcIntermediateResults(const NioshLiftTaskParam& task,
                                      NioshLiftIntermedResult& origin,
                                      NioshLiftIntermedResult& destination, bool& originOnly);
  // The lower of the two ends' limits, or the start's alone when originOnly is set.
  static double calcRecommWeightLimit(const NioshLiftIntermedResult& origin,
                                      const NioshLiftIntermedResult& destination, bool originOnly);
  static double calcFreqIndepRecommWeightLimit(const NioshLiftIntermedResult& origin,
                                               const NioshLiftIntermedResult& destination,
                                               bool originOnly, tNioshLocation& location);
  // Both index methods refuse a limit of exactly 0 with a NioshError, each with its own code,
  // instead of dividing by it.
  static double calcLiftingIndex(const NioshLiftTaskParam& task, double limit);
  static double calcFreqIndepLiftingIndex(const NioshLiftTaskParam& task, double limit);
  static NioshLiftResultValue calcAnalysisValue(const NioshLiftTaskParam& task);

  NioshLiftParam param_;
};

#endif  // KORVEL_MISC_PROCESS_NIOSHLIFTCALC_H
