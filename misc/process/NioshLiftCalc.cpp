/*
 * Computes the lifting limits and indices of each task and collects them in one result. For a
 * task, the multipliers of its start, and of its end when control is needed there, are multiplied
 * into weight limits, and the task's weights are divided by those limits. The frequency and
 * coupling multipliers come from two tables that are loaded on first use and then shared by all
 * calculations in the process. Bad input, an unreadable table or a limit of zero ends the
 * calculation with an exception, so no partial result is returned.
 */
#include "misc/process/NioshLiftCalc.h"

#include <cmath>
#include <fstream>
#include <locale>
#include <map>

#include "misc/autonom/proc_base.h"
#include "misc/process/NioshLiftResult.h"
#include "misc/process/errors.h"

namespace {
const char kModule[] = "NioshLiftCalc";

// Callers pass their own __LINE__ so the error points at the failing check; being noreturn, these
// helpers may end a function that has to return a value.
[[noreturn]] void Fail(tNioshError code, int line) { throw NioshError(code, kModule, line); }
[[noreturn]] void OutOfRange(int line) { throw ProcessError(PROCERR_INVALID_VALUE, kModule, line); }

using Table = std::vector<std::vector<double>>;
// The memo is derived from the frequency table, so the two are kept and reset together.
struct Tables {
  Table frequency;
  Table coupling;
  std::map<int, double> maxFrequency;
};
Tables& ProcessTables() {
  static Tables tables;
  return tables;
}
}  // namespace

// In each initializer the outer name is the member and the inner one the parameter. The rank is
// not passed in and stays 0 until setRank.
NioshLiftResultValue::NioshLiftResultValue(unsigned int id, double frequency,
                                           tNioshLiftDuration duration, double verticalLocation,
                                           const NioshLiftIntermedResult& intermed,
                                           const NioshLiftResultValuePart& taskValue,
                                           const NioshLiftResultValuePart& freqIndepValue,
                                           const NioshLiftResultValuePart& singleTaskValue)
    : id(id),
      frequency(frequency),
      liftDuration(duration),
      verticalLocation(verticalLocation),
      intermedResult(intermed),
      taskValue(taskValue),
      freqIndepValue(freqIndepValue),
      singleTaskValue(singleTaskValue) {}

const NioshLiftResultValuePart& NioshLiftResultValue::getValue(ValueType type) const {
  switch (type) {
    case TASK_VALUE:
      return taskValue;
    case FREQ_INDEP_VALUE:
      return freqIndepValue;
    case SINGLE_TASK_VALUE:
      return singleTaskValue;
  }
  OutOfRange(__LINE__);
}

// ------------------------------------------------------------ tables

std::string NioshLiftCalc::getRuntimeFileName(const std::string& file) {
  return ProcBase::getRuntimeFileName("niosh", file);
}

// Line breaks carry no meaning here: numbers are taken in sequence and cut into rows by count
// alone.
Table NioshLiftCalc::importValues(std::istream& in, int rows, int perRow) {
  // Fixes the decimal point as the separator, whatever global locale the host program has set.
  in.imbue(std::locale::classic());
  Table table;
  for (int r = 0; r < rows; ++r) {
    std::vector<double> row;
    for (int c = 0; c < perRow; ++c) {
      double value = 0.0;
      if (!(in >> value)) Fail(NIOSHERR_READ_TABLE, __LINE__);
      row.push_back(value);
    }
    table.push_back(row);
  }
  // checkEOF: one more number is too many; anything else but the end is a
  // read failure.
  double extra = 0.0;
  if (in >> extra) Fail(NIOSHERR_TABLE_TOO_LONG, __LINE__);
  // Trailing text such as a word also makes the extraction fail, but without reaching the end,
  // which tells it apart from a clean finish.
  if (!in.eof() || in.bad()) Fail(NIOSHERR_READ_TABLE, __LINE__);
  return table;
}

void NioshLiftCalc::importValues(const std::string& file, Table& table, int rows, int perRow) {
  std::ifstream in(file, std::ios::binary);
  if (!in) Fail(NIOSHERR_OPEN_FILE, __LINE__);
  // If the import throws, the table stays empty, so the next getter call tries the file again.
  table.clear();
  table = importValues(in, rows, perRow);
}

// References obtained earlier from the getters stay bound to the same tables and see them empty
// afterwards.
void NioshLiftCalc::resetTables() { ProcessTables() = Tables(); }

const Table& NioshLiftCalc::getFrequencyMultipliers() {
  Tables& t = ProcessTables();
  // Each row holds a frequency in column 0 and six multipliers in columns 1 to 6, as numbered by
  // getFrequencyIndex.
  if (t.frequency.empty()) importValues(getRuntimeFileName("frequency.dat"), t.frequency, 18, 7);
  return t.frequency;
}

const Table& NioshLiftCalc::getCouplingMultipliers() {
  Tables& t = ProcessTables();
  if (t.coupling.empty()) importValues(getRuntimeFileName("coupling.dat"), t.coupling, 3, 2);
  return t.coupling;
}

// ------------------------------------------------------------ multipliers

int NioshLiftCalc::getFrequencyIndex(tNioshLiftDuration duration, double vertical) {
  int base = 0;
  switch (duration) {
    case NLD_SHORT:
      base = 1;
      break;
    case NLD_MODERATE:
      base = 3;
      break;
    case NLD_LONG:
      base = 5;
      break;
    default:
      OutOfRange(__LINE__);
  }
  return vertical < 75.0 ? base : base + 1;
}

// Falls with the distance, so 50 gives 25 / 50 = 0.5; beyond 62.9 it stays at 0.4.
double NioshLiftCalc::calcFactorHM(double h) { return h <= 62.9 ? 25.0 / h : 0.4; }
// Best at height 75 and lower by 0.003 per unit either way: 175 gives 1 - 0.3 = 0.7.
double NioshLiftCalc::calcFactorVM(double v) { return 1.0 - 0.003 * std::fabs(v - 75.0); }
// Expects a distance from calcTravelDist, whose lower bound of 25 rules out division by zero and
// caps the factor at 0.82 + 0.18 = 1.
double NioshLiftCalc::calcFactorDM(double d) { return 0.82 + 4.5 / d; }
double NioshLiftCalc::calcFactorAM(double a) { return 1.0 - 0.0032 * a; }

double NioshLiftCalc::calcTravelDist(double vStart, double vEnd) {
  const double d = std::fabs(vStart - vEnd);
  // The negated test also sends a NaN distance to the lower bound.
  if (!(d >= 25.0)) return 25.0;
  return d > 175.0 ? 175.0 : d;
}

double NioshLiftCalc::calcFactorCM(tNioshLiftCoupling coupling, double vertical) {
  if (coupling < NLCP_GOOD || coupling > NLCP_POOR) OutOfRange(__LINE__);
  // Coupling classes count from 1 and rows from 0; the column switches at the same height of 75 as
  // in the frequency table.
  return getCouplingMultipliers()[coupling - 1][vertical < 75.0 ? 0 : 1];
}

// Interpolates linearly between the two rows around the frequency and holds the first or last
// row's value outside the table. Between rows at 2 and 3, a frequency of 2.25 has w = 0.25 and
// takes three quarters of the lower row and one quarter of the upper.
double NioshLiftCalc::calcFactorFM(double frequency, tNioshLiftDuration duration, double vertical) {
  const int c = getFrequencyIndex(duration, vertical);
  const Table& t = getFrequencyMultipliers();
  const std::size_t n = t.size();
  if (frequency <= t[0][0]) return t[0][c];
  if (frequency >= t[n - 1][0]) return t[n - 1][c];
  for (std::size_t i = 0; i + 1 < n; ++i) {
    if (t[i][0] <= frequency && frequency < t[i + 1][0]) {
      const double w = (frequency - t[i][0]) / (t[i + 1][0] - t[i][0]);
      return (1.0 - w) * t[i][c] + w * t[i + 1][c];
    }
  }
  // Not a number, or rows out of order around it: no multiplier.
  return 0.0;
}

// Finds the highest tabulated frequency whose multiplier is still above zero, searching from the
// last row upwards. The answer is remembered per column, so durations and heights that share a
// column share it.
double NioshLiftCalc::getMaxFrequency(tNioshLiftDuration duration, double vertical) {
  const int c = getFrequencyIndex(duration, vertical);
  Tables& tables = ProcessTables();
  const Table& t = getFrequencyMultipliers();
  const auto memo = tables.maxFrequency.find(c);
  if (memo != tables.maxFrequency.end()) return memo->second;
  // The decrement sits in the test because the index is unsigned and could not go below 0 to end
  // the loop.
  for (std::size_t i = t.size(); i-- > 0;) {
    if (t[i][c] > 0.0) {
      tables.maxFrequency[c] = t[i][0];
      return t[i][0];
    }
  }
  OutOfRange(__LINE__);
}

// ------------------------------------------------------------ one task

void NioshLiftCalc::calcIntermediateResults(const NioshLiftTaskParam& task,
                                            NioshLiftIntermedResult& origin,
                                            NioshLiftIntermedResult& destination,
                                            bool& originOnly) {
  if (task.getControl() == NLC_YES) {
    originOnly = false;
  } else if (task.getControl() == NLC_NO) {
    originOnly = true;
  } else {
    OutOfRange(__LINE__);
  }
  // Both ends share one travel distance and its multiplier; the other multipliers are worked out
  // per end.
  const double d = calcTravelDist(task.getVerticalStartLocation(), task.getVerticalEndLocation());
  const double dm = calcFactorDM(d);
  const auto end = [&](double h, double v, double a) {
    return NioshLiftIntermedResult(calcFactorHM(h), calcFactorVM(v), dm, calcFactorAM(a),
                                   calcFactorFM(task.getFrequency(), task.getLiftDuration(), v),
                                   calcFactorCM(task.getCouplingClass(), v), d);
  };
  origin = end(task.getHorizontalStartLocation(), task.getVerticalStartLocation(),
               task.getAsymmetryStartAngle());
  // When only the start counts, the destination is left as passed in, so later steps must consult
  // originOnly before using it.
  if (!originOnly) {
    destination = end(task.getHorizontalEndLocation(), task.getVerticalEndLocation(),
                      task.getAsymmetryEndAngle());
  }
}

namespace {
// Starts from the load constant of 23 kg. Leaving out the frequency multiplier gives the
// frequency-independent limit.
double Product(const NioshLiftIntermedResult& r, bool withFM) {
  return 23.0 * r.getHorizontalMultiplier() * r.getVerticalMultiplier() *
         r.getTravelDistanceMultiplier() * r.getAsymmetryMultiplier() *
         (withFM ? r.getFrequencyMultiplier() : 1.0) * r.getCouplingClassMultiplier();
}
}  // namespace

double NioshLiftCalc::calcRecommWeightLimit(const NioshLiftIntermedResult& origin,
                                            const NioshLiftIntermedResult& destination,
                                            bool originOnly) {
  const double o = Product(origin, true);
  // An uncomputed destination is all zeros, and its product of 0 would otherwise win as the
  // smaller limit.
  if (originOnly) return o;
  const double d = Product(destination, true);
  return d < o ? d : o;
}

double NioshLiftCalc::calcFreqIndepRecommWeightLimit(const NioshLiftIntermedResult& origin,
                                                     const NioshLiftIntermedResult& destination,
                                                     bool originOnly, tNioshLocation& location) {
  const double o = Product(origin, false);
  location = NL_START;
  if (originOnly) return o;
  const double d = Product(destination, false);
  // On a tie the start is reported as the limiting end.
  if (o <= d) return o;
  location = NL_END;
  return d;
}

double NioshLiftCalc::calcLiftingIndex(const NioshLiftTaskParam& task, double limit) {
  // The limit becomes 0 when a multiplier is 0, for instance when calcFactorFM finds none for the
  // frequency.
  if (limit == 0.0) Fail(NIOSHERR_RWL_ZERO, __LINE__);
  // A weight of 10 against a limit of 20 gives 0.5; values above 1 mean the limit is exceeded.
  return task.getAverageWeight() / limit;
}

double NioshLiftCalc::calcFreqIndepLiftingIndex(const NioshLiftTaskParam& task, double limit) {
  if (limit == 0.0) Fail(NIOSHERR_FIRWL_ZERO, __LINE__);
  // Uses the maximum weight, whereas calcLiftingIndex uses the average.
  return task.getMaxWeight() / limit;
}

NioshLiftResultValue NioshLiftCalc::calcAnalysisValue(const NioshLiftTaskParam& task) {
  NioshLiftIntermedResult origin, destination;
  bool originOnly = true;
  calcIntermediateResults(task, origin, destination, originOnly);
  const double rwl = calcRecommWeightLimit(origin, destination, originOnly);
  const double li = calcLiftingIndex(task, rwl);
  tNioshLocation location = NL_NONE;
  // Also decides which end's height and multipliers are reported. The end that sets the full limit
  // can differ, since the frequency multiplier depends on the height.
  const double firwl = calcFreqIndepRecommWeightLimit(origin, destination, originOnly, location);
  const double fili = calcFreqIndepLiftingIndex(task, firwl);
  double vertical = 0.0;
  const NioshLiftIntermedResult* intermed = nullptr;
  if (location == NL_START) {
    vertical = task.getVerticalStartLocation();
    intermed = &origin;
  } else if (location == NL_END) {
    vertical = task.getVerticalEndLocation();
    intermed = &destination;
  } else {
    OutOfRange(__LINE__);
  }
  // The task value and the single-task value start out with the same numbers and name no location,
  // because only the frequency-independent limit records its end.
  return NioshLiftResultValue(task.getId(), task.getFrequency(), task.getLiftDuration(), vertical,
                              *intermed, NioshLiftResultValuePart(rwl, li, NL_NONE),
                              NioshLiftResultValuePart(firwl, fili, location),
                              NioshLiftResultValuePart(rwl, li, NL_NONE));
}

NioshLiftResult NioshLiftCalc::calcResult() const {
  NioshLiftResult result;
  for (const NioshLiftTaskParam& task : param_.getTasks()) {
    result.addAnalysisValue(calcAnalysisValue(task));
  }
  // Runs after the loop so that the summary sees the values of all tasks.
  result.calcSummary();
  return result;
}
