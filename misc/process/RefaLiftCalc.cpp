/*
 * Computes a load limit by multiplying a force interpolated from tables with factors for person,
 * posture, frequency and torso weight. calcResult runs this chain once or several times, depending
 * on second depths, a peak position and a second distance, and combines the results. The tables
 * are shared by the whole process: they are read at first use, stay in memory until resetTables,
 * and an empty table means not loaded. Errors leave as RefaError.
 */
#include "misc/process/RefaLiftCalc.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <locale>

#include "misc/autonom/proc_base.h"
#include "misc/process/errors.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {
const char kModule[] = "RefaLiftCalc";

// Marked noreturn so that functions with a result may end in Fail without a return statement after
// it.
[[noreturn]] void Fail(tRefaError code, int line) { throw RefaError(code, kModule, line); }

using Rows = std::vector<std::vector<double>>;
struct Tables {
  std::vector<double> startSmall;
  std::vector<double> startTall;
  Rows grasp;
  Rows frequencyForces;
  std::vector<std::vector<int>> torsoIndex;
  Rows torsoWeights;
};
// A function-local static is built at first use, so the tables do not depend on the initialisation
// order of other globals.
Tables& ProcessTables() {
  static Tables tables;
  return tables;
}

// Forty ascending boundaries give classes 0 to 40, which fit into the 45 columns read for each row
// of FrequencyForces.dat. More than 44 boundaries would index past a row.
const std::vector<double> kFrequencyClasses = {
    1.5,  2.5,  3.5,  4.5,  5.5,  6.5,  7.5,  8.5,  9.5,   15,    25,    35,   45,  55,
    65,   75,   85,   95,   150,  250,  350,  450,  550,   650,   750,   850,  950, 1500,
    2500, 3500, 4500, 5500, 6500, 7500, 8500, 9500, 15000, 25000, 35000, 45000};
// Seven boundaries give classes 0 to 7, matching the eight rows of FrequencyForces.dat.
const std::vector<double> kPeriodClasses = {1, 5, 10, 30, 60, 120, 240};
// Eight boundaries give rows 0 to 8 of the torso index table; the nine boundaries below give its
// columns 0 to 9. Changing either list means changing the 9 by 10 size in TorsoIndex.
const std::vector<double> kLowerHeightClasses = {15, 25, 35, 45, 55, 65, 75, 85};
const std::vector<double> kUpperHeightClasses = {0, 30, 50, 70, 90, 110, 130, 150, 170};
const std::vector<double> kRateClasses = {0.2, 0.4, 1, 2, 4, 8, 16};

template <typename T>
void ReadRow(std::istream& in, std::vector<T>& row, int count) {
  for (int c = 0; c < count; ++c) {
    T value{};
    // Extraction fails both at the end of the file and on text that is not a number, so both end
    // in the same error.
    if (!(in >> value)) Fail(REFAERR_READ_TABLE, __LINE__);
    row.push_back(value);
  }
}

// Opens a table of the run-time directory and loads it with `load`.
template <typename Table, typename Load>
const Table& Loaded(Table& table, const char* name, Load load) {
  // A failed load leaves the table empty, so the next call opens the file and tries again.
  if (!table.empty()) return table;
  std::ifstream in(RefaLiftCalc::getRuntimeFileName(name), std::ios::binary);
  if (!in) Fail(REFAERR_OPEN_FILE, __LINE__);
  load(in, table);
  return table;
}
}  // namespace

// ------------------------------------------------------------ tables

int RefaLiftCalc::getIntervalIndexRightOpen(const std::vector<double>& b, double x) {
  // The scan needs ascending boundaries, as it stops at the first one above x. With {15, 25, 35},
  // 25 gives 2, whereas the left-open variant gives 1.
  const int n = static_cast<int>(b.size());
  if (n == 0 || x < b[0]) return 0;
  for (int i = 1; i < n; ++i) {
    if (x < b[static_cast<std::size_t>(i)]) return i;
  }
  return n;
}

int RefaLiftCalc::getIntervalIndexLeftOpen(const std::vector<double>& b, double x) {
  const int n = static_cast<int>(b.size());
  if (n == 0 || x <= b[0]) return 0;
  for (int i = 1; i < n; ++i) {
    if (x <= b[static_cast<std::size_t>(i)]) return i;
  }
  return n;
}

std::string RefaLiftCalc::getRuntimeFileName(const std::string& name) {
  return ProcBase::getRuntimeFileName("refa", name);
}

bool RefaLiftCalc::checkEOF(std::istream& in) {
  long long extra = 0;
  // Tries to read one number too many. Success means the table is too long; a failure that did not
  // reach the end of the stream means stray text, and the caller reports that as a read error.
  if (in >> extra) Fail(REFAERR_TABLE_TOO_LONG, __LINE__);
  return in.eof() && !in.bad();
}

void RefaLiftCalc::importValues(std::istream& in, Rows& table, int rows, int perRow) {
  // The classic locale keeps the point as decimal separator, whatever the global locale of the
  // program is.
  in.imbue(std::locale::classic());
  table.clear();
  try {
    // Rows are gathered in a local and swapped in after the end check, so a partly read table is
    // never taken for a loaded one.
    Rows loaded;
    loaded.reserve(static_cast<std::size_t>(std::max(rows, 0)));
    for (int r = 0; r < rows; ++r) {
      std::vector<double> row;
      ReadRow(in, row, perRow);
      loaded.push_back(row);
    }
    if (!checkEOF(in)) Fail(REFAERR_READ_TABLE, __LINE__);
    table.swap(loaded);
  } catch (...) {
    table.clear();
    throw;
  }
}

void RefaLiftCalc::importValues(std::istream& in, std::vector<std::vector<int>>& table, int rows,
                                int perRow) {
  in.imbue(std::locale::classic());
  table.clear();
  std::vector<std::vector<int>> loaded;
  for (int r = 0; r < rows; ++r) {
    std::vector<int> row;
    ReadRow(in, row, perRow);
    // A negative column would index before the start of a row.
    for (int v : row) {
      if (v < 0) Fail(REFAERR_READ_TABLE, __LINE__);
    }
    loaded.push_back(row);
  }
  // Fails before the swap, so the table stays empty as cleared above.
  if (!checkEOF(in)) Fail(REFAERR_READ_TABLE, __LINE__);
  table.swap(loaded);
}

void RefaLiftCalc::importValues(std::istream& in, std::vector<double>& table, int count) {
  in.imbue(std::locale::classic());
  table.clear();
  std::vector<double> loaded;
  ReadRow(in, loaded, count);
  if (!checkEOF(in)) Fail(REFAERR_READ_TABLE, __LINE__);
  table.swap(loaded);
}

// Empties all tables together, which keeps the torso weights in step with the index they were
// sized by. References obtained from the loaders before must not be used to reach old rows
// afterwards.
void RefaLiftCalc::resetTables() { ProcessTables() = Tables(); }

namespace {
const std::vector<double>& StartHeights(bool small) {
  Tables& t = ProcessTables();
  const auto load = [](std::istream& in, std::vector<double>& table) {
    RefaLiftCalc::importValues(in, table, 11);
  };
  return small ? Loaded(t.startSmall, "StartHeightSmall.dat", load)
               : Loaded(t.startTall, "StartHeightTall.dat", load);
}
const Rows& Grasp() {
  return Loaded(ProcessTables().grasp, "GraspHeights.dat", [](std::istream& in, Rows& table) {
    // Thirty rows are three depth rows for each of ten end-height classes; the ten columns are the
    // start-height classes. calcForce relies on this layout.
    RefaLiftCalc::importValues(in, table, 30, 10);
  });
}
const Rows& FrequencyForces() {
  return Loaded(
      ProcessTables().frequencyForces, "FrequencyForces.dat",
      [](std::istream& in, Rows& table) { RefaLiftCalc::importValues(in, table, 8, 45); });
}
const std::vector<std::vector<int>>& TorsoIndex() {
  return Loaded(ProcessTables().torsoIndex, "TorsoWeightIndex.dat",
                [](std::istream& in, std::vector<std::vector<int>>& table) {
                  RefaLiftCalc::importValues(in, table, 9, 10);
                });
}
const Rows& TorsoWeights() {
  // The index table has to be loaded first because its largest entry decides how many columns the
  // weights file must have. If the largest entry is 12, each row holds 13 values and column 12 is
  // still inside.
  const std::vector<std::vector<int>>& index = TorsoIndex();
  int largest = -1;
  for (const auto& row : index) {
    for (int v : row) largest = std::max(largest, v);
  }
  return Loaded(ProcessTables().torsoWeights, "TorsoWeights.dat",
                [largest](std::istream& in, Rows& table) {
                  RefaLiftCalc::importValues(in, table, 8, largest + 1);
                });
}
}  // namespace

// ------------------------------------------------------------ factors

double RefaLiftCalc::calcFactorGenderAge() const {
  static const double kMan[] = {0.7, 1.0, 0.95, 0.85, 0.8};
  static const double kWoman[] = {0.5, 0.6, 0.55, 0.5, 0.4};
  const double* factors = nullptr;
  if (manData.sex == GENDER_MAN) {
    factors = kMan;
  } else if (manData.sex == GENDER_WOMAN) {
    factors = kWoman;
  } else {
    Fail(REFAERR_GENDER, __LINE__);
  }
  // getAgeGroup throws for an invalid age before the range test here is reached. The group is the
  // position in the arrays: group 2 gives 0.95 for a man and 0.55 for a woman.
  const int group = param.getAgeGroup();
  if (group < 0 || group > 4) Fail(REFAERR_AGE_GROUP, __LINE__);
  return factors[group];
}

double RefaLiftCalc::calcFactorTraining() const {
  // Indexed by the training state, in the same order as the words WELL_TRAINED, MEDIUM_TRAINED and
  // WEAK_TRAINED in RefaLiftParam.
  static const double kTraining[] = {1.25, 1.0, 0.75};
  const int t = param.getTrainingState();
  if (t < 0 || t > 2) Fail(REFAERR_TRAINING_STATE, __LINE__);
  return kTraining[t];
}

double RefaLiftCalc::calcFactorTwoPersons() const {
  if (param.getNumPersons() == 1) return 1.0;
  if (param.getNumPersons() == 2) return 0.85;
  Fail(REFAERR_NUM_PERSONS, __LINE__);
}

double RefaLiftCalc::calcFactorOneHand() const {
  if (param.getNumHands() == 1) return 0.6;
  if (param.getNumHands() == 2) return 1.0;
  Fail(REFAERR_NUM_HANDS, __LINE__);
}

double RefaLiftCalc::calcFactorExtraWork() const { return param.getExtraWork() ? 0.8 : 1.0; }

double RefaLiftCalc::calcFactorBentPosture(double h1, double h2, tRefaBentState& bent) {
  // One low end is enough to count as bent. A height of exactly 70 does not.
  if (h1 < getBentPostureLimitCM() || h2 < getBentPostureLimitCM()) {
    bent = RBS_BENT;
    return 0.9;
  }
  bent = RBS_NOT_BENT;
  return 1.0;
}

double RefaLiftCalc::calcFactorFrequency(double frequency, double period) {
  // The negated range test also rejects a period that is not a number; both limits themselves are
  // allowed.
  if (!(period >= 0.0 && period <= getPeriodLimit())) Fail(REFAERR_PERIOD_RANGE, __LINE__);
  const Rows& table = FrequencyForces();
  // Classes include their upper boundary: a period of 10 gives row 2 and a frequency of 10 gives
  // column 9, between 9.5 and 15.
  const int p = getIntervalIndexLeftOpen(kPeriodClasses, period);
  const int f = getIntervalIndexLeftOpen(kFrequencyClasses, frequency);
  return table[static_cast<std::size_t>(p)][static_cast<std::size_t>(f)];
}

double RefaLiftCalc::calcFactorTorsoWeight(double h1, double h2, double rate) {
  const Rows& weights = TorsoWeights();
  const std::vector<std::vector<int>>& index = TorsoIndex();
  // The lower hand position picks the row and the higher one the column, so swapping start and end
  // changes nothing. Heights 40 and 100 give row 3 and column 5.
  const int i = getIntervalIndexRightOpen(kLowerHeightClasses, std::min(h1, h2));
  const int j = getIntervalIndexRightOpen(kUpperHeightClasses, std::max(h1, h2));
  const int k = getIntervalIndexLeftOpen(kRateClasses, rate);
  // In range without a test here: negative entries are refused on loading and the weights are
  // sized by the largest entry.
  const int column = index[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
  return weights[static_cast<std::size_t>(k)][static_cast<std::size_t>(column)];
}

// ------------------------------------------------------------ forces

double RefaLiftCalc::calcForce(double d1, double h1, double d2, double h2,
                               double bodyHeight) const {
  // A body height of exactly 1650 already uses the table for tall manikins.
  const std::vector<double>& t = StartHeights(bodyHeight < getSmallManikinLimit());
  const double m = std::max(d1, d2);
  if (!(m < getMaxDepthCM())) Fail(REFAERR_SEGMENT_DEPTH, __LINE__);
  // The eleventh start height is the exclusive upper end of the table. Testing it here keeps
  // heights above the table from being treated as the last class.
  if (!(h1 >= 0.0 && h1 < t[10] && h2 >= 0.0 && h2 < t[10])) {
    Fail(REFAERR_SEGMENT_HEIGHT, __LINE__);
  }
  // Finds the two classes to interpolate between. With t[3] = 60 and t[4] = 80, a height of 65
  // gives classes 3 and 4. Below t[0] and from t[9] on, both are equal and the edge value holds.
  const auto bounds = [&](double h, int& lo, int& hi) {
    const int c = getIntervalIndexRightOpen(t, h);
    if (c <= 0) {
      lo = hi = 0;
    } else if (c >= 10) {
      lo = hi = 9;
    } else {
      lo = c - 1;
      hi = c;
    }
  };
  int l1 = 0, u1 = 0, l2 = 0, u2 = 0;
  bounds(h1, l1, u1);
  bounds(h2, l2, u2);
  int lo = 0, hi = 0;
  // The larger of the two depths selects the depth row. Between 51 and 69 the rows 1 and 2 are
  // averaged; elsewhere lo equals hi, and the mean in value is the row itself.
  if (m <= 25.0) {
    lo = hi = 0;
  } else if (m <= 51.0) {
    lo = hi = 1;
  } else if (m <= 69.0) {
    lo = 1;
    hi = 2;
  } else {
    lo = hi = 2;
  }
  const Rows& g = Grasp();
  const auto value = [&](int r, int c) {
    const auto& a = g[static_cast<std::size_t>(3 * r + lo)];
    const auto& b = g[static_cast<std::size_t>(3 * r + hi)];
    return (a[static_cast<std::size_t>(c)] + b[static_cast<std::size_t>(c)]) * 0.5;
  };
  const auto at = [&](int i) { return t[static_cast<std::size_t>(i)]; };
  // Bilinear interpolation: first along the end height for both start classes, then along the
  // start height between those two results. A height a quarter of the way between its classes
  // takes a quarter of the difference.
  double a = value(l2, l1), b = value(u2, l1), x = value(l2, u1), y = value(u2, u1);
  const double dT2 = at(u2) - at(l2);
  // Equal classes give a difference of 0, so this test also prevents a division by zero.
  if (dT2 >= 1e-6) {
    a = a + (h2 - at(l2)) * (b - a) / dT2;
    x = x + (h2 - at(l2)) * (y - x) / dT2;
  }
  const double dT1 = at(u1) - at(l1);
  if (dT1 >= 1e-6) return a + (h1 - at(l1)) * (x - a) / dT1;
  return a;
}

double RefaLiftCalc::calcMaxForce(double d1, double h1, double d2, double h2, tRefaBentState& bent,
                                  double& force) const {
  // force returns the plain table force; the person and posture factors go only into the returned
  // maximum.
  force = calcForce(d1, h1, d2, h2, manData.bodyHeight);
  const double bentFactor = calcFactorBentPosture(h1, h2, bent);
  return force * bentFactor * calcFactorGenderAge() * calcFactorTraining() *
         calcFactorTwoPersons() * calcFactorOneHand();
}

double RefaLiftCalc::calcLoadLimit(double d1, double h1, double d2, double h2, tRefaBentState& bent,
                                   double& force, double& maxForce) const {
  maxForce = calcMaxForce(d1, h1, d2, h2, bent, force);
  // The rate for the torso weight is the frequency divided by the period: 60 in a period of 120
  // gives 0.5, rate class 2.
  return maxForce * calcFactorFrequency(param.getFrequency(), param.getPeriod()) *
         calcFactorTorsoWeight(h1, h2, param.getFrequency() / param.getPeriod()) *
         calcFactorExtraWork() * 0.1;
}

void RefaLiftCalc::calcParameter(int& count, double& loadLimit, double& force, double& maxForce,
                                 tRefaBentState& bent, double a, double b, double c, double d,
                                 double e, double f) const {
  count = 1;
  loadLimit = force = maxForce = 0.0;
  bent = RBS_NOT_BENT;
  // A second depth counts as given from 1e-5 upwards; smaller values mean there is none.
  const bool startTwo = b >= 1e-5, endTwo = e >= 1e-5;
  // Adds up results without averaging them; the caller divides by count. Both passes use the same
  // heights, so bent comes out the same each time.
  const auto add = [&](double d1, double h1, double d2, double h2) {
    double fo = 0, mf = 0;
    loadLimit += calcLoadLimit(d1, h1, d2, h2, bent, fo, mf);
    force += fo;
    maxForce += mf;
  };
  add(a, c, d, f);
  if (startTwo && endTwo) {
    // Both ends have a second depth: the second depths pair up.
    count = 2;
    add(b, c, e, f);
  } else if (startTwo) {
    count = 2;
    // The single depth of the other end is used twice. Start depths 30 and 50 with end depth 40
    // give the pairs 30 to 40 and 50 to 40, and count is 2.
    add(b, c, d, f);
  } else if (endTwo) {
    count = 2;
    add(a, c, e, f);
  }
}

tRefaLiftResult RefaLiftCalc::calcResult() const {
  tRefaLiftResult r{};
  // Depths lose their sign because calcForce compares them as distances; heights keep theirs, so a
  // negative height is still refused there.
  const auto abs = [](const tRefaLiftingDistance& p) {
    return tRefaLiftingDistance{std::fabs(p.depthI), std::fabs(p.depthII), p.height};
  };
  tRefaBentState bent = RBS_NOT_BENT;
  const auto lift = [&](const tRefaLiftingDistance& s0, const tRefaLiftingDistance& e0,
                        double& limit, double& force, double& maxForce) {
    const tRefaLiftingDistance s = abs(s0), e = abs(e0);
    if (!param.getPeak()) {
      int count = 1;
      calcParameter(count, limit, force, maxForce, bent, s.depthI, s.depthII, s.height, e.depthI,
                    e.depthII, e.height);
      limit /= count;
      force /= count;
      maxForce /= count;
      return;
    }
    // With a peak, the lift is split into start to peak and peak to end, using the first depths
    // only. The leg with the smaller limit decides, and its forces go with it, so the three values
    // belong together.
    const tRefaPeakPosition p = {std::fabs(param.getPeakPos().depth), param.getPeakPos().height};
    double f1 = 0, m1 = 0, f2 = 0, m2 = 0;
    const double l1 = calcLoadLimit(s.depthI, s.height, p.depth, p.height, bent, f1, m1);
    const double l2 = calcLoadLimit(p.depth, p.height, e.depthI, e.height, bent, f2, m2);
    if (l1 < l2) {
      limit = l1;
      force = f1;
      maxForce = m1;
    } else {
      limit = l2;
      force = f2;
      maxForce = m2;
    }
  };
  double limit = 0, force = 0, maxForce = 0;
  lift(param.getFirstInitPos(), param.getFirstEndPos(), limit, force, maxForce);
  if (!param.getConstDistance()) {
    double limit2 = 0, force2 = 0, maxForce2 = 0;
    lift(param.getSecondInitPos(), param.getSecondEndPos(), limit2, force2, maxForce2);
    // Without a constant distance, both lifts weigh equally: limits of 20 and 30 give 25.
    limit = (limit + limit2) * 0.5;
    force = (force + force2) * 0.5;
    maxForce = (maxForce + maxForce2) * 0.5;
  }
  r.bentState = bent;
  r.loadLimit = limit;
  r.force = force;
  r.maxForce = maxForce;
  return r;
}
