// The revised NIOSH lifting equation: task checks, multipliers against the
// closed forms and the shipped tables, single- and multi-task results
// against the Applications Manual's procedure, parameter files, tables,
// flat functions and the manikin geometry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "misc/process/NioshLiftCalc.h"
#include "misc/process/NioshLiftParam.h"
#include "misc/process/NioshLiftResult.h"
#include "misc/process/errors.h"
#include "misc/process/nioshkernel.h"
#include "misc/process/refakernel.h"
#include "ngkernel/flat_interface/tests/kvs_session.h"
#include "testsupport/external_tools.h"
#include "testsupport/scoped_env.h"

// Reaches the closed multipliers.
class NioshLiftCalcTest {
 public:
  static double HM(double h) { return NioshLiftCalc::calcFactorHM(h); }
  static double VM(double v) { return NioshLiftCalc::calcFactorVM(v); }
  // Takes the two heights, not a distance, so calcTravelDist is tested along with the multiplier.
  static double DM(double vs, double ve) {
    return NioshLiftCalc::calcFactorDM(NioshLiftCalc::calcTravelDist(vs, ve));
  }
  static double AM(double a) { return NioshLiftCalc::calcFactorAM(a); }
};

namespace KORVEL_UNITY_ID {

using korvel_test::TempDir;

// The arguments run through average and maximum weight, frequency, the three classes, then
// horizontal, vertical and angle for the start and the same three for the end. The id stays 0
// until Job() numbers the tasks.
tNioshLiftTaskParam Task(double avg, double max, double f, tNioshLiftDuration d,
                         tNioshLiftSignCntrl c, tNioshLiftCoupling cp, double hs, double vs,
                         double as, double he, double ve, double ae) {
  tNioshLiftTaskParam t{};
  t.averageWeight = avg;
  t.maxWeight = max;
  t.frequency = f;
  t.liftDuration = d;
  t.control = c;
  t.couplingClass = cp;
  t.horizontalStartLocation = hs;
  t.verticalStartLocation = vs;
  t.asymmetryStartAngle = as;
  t.horizontalEndLocation = he;
  t.verticalEndLocation = ve;
  t.asymmetryEndAngle = ae;
  return t;
}

// Stores a number into an enumeration field of a record as C code may: the
// field is an int there.
template <class E>
void StoreInt(E& field, int value) {
  // memcpy copies exactly sizeof(int) bytes, so a field of another size would be overrun or left
  // half written. Copying the bytes also avoids casting a number outside the enumeration's range.
  static_assert(sizeof(E) == sizeof(int), "enumeration fields are ints");
  std::memcpy(&field, &value, sizeof value);
}

// Numbers the tasks from 1 in list order. The values go in as given: later tests use it to pass a
// frequency of 16 and a control value of 3, which have to reach the calculation.
NioshLiftParam Job(const std::vector<tNioshLiftTaskParam>& tasks) {
  std::list<NioshLiftTaskParam> list;
  unsigned int id = 1;
  for (const auto& t : tasks) {
    list.emplace_back(t);
    list.back().setId(id++);
  }
  NioshLiftParam p;
  p.setTasks(list);
  return p;
}

// The shipped Table 5 as the manual prints it (rows 0.2 ... 15, > 15).
const double kFreq[18][7] = {
    {0.2, 1.00, 1.00, 0.95, 0.95, 0.85, 0.85}, {0.5, 0.97, 0.97, 0.92, 0.92, 0.81, 0.81},
    {1, 0.94, 0.94, 0.88, 0.88, 0.75, 0.75},   {2, 0.91, 0.91, 0.84, 0.84, 0.65, 0.65},
    {3, 0.88, 0.88, 0.79, 0.79, 0.55, 0.55},   {4, 0.84, 0.84, 0.72, 0.72, 0.45, 0.45},
    {5, 0.80, 0.80, 0.60, 0.60, 0.35, 0.35},   {6, 0.75, 0.75, 0.50, 0.50, 0.27, 0.27},
    {7, 0.70, 0.70, 0.42, 0.42, 0.22, 0.22},   {8, 0.60, 0.60, 0.35, 0.35, 0.18, 0.18},
    {9, 0.52, 0.52, 0.30, 0.30, 0.00, 0.15},   {10, 0.45, 0.45, 0.26, 0.26, 0.00, 0.13},
    {11, 0.41, 0.41, 0.00, 0.23, 0.00, 0.00},  {12, 0.37, 0.37, 0.00, 0.21, 0.00, 0.00},
    {13, 0.00, 0.34, 0.00, 0.00, 0.00, 0.00},  {14, 0.00, 0.31, 0.00, 0.00, 0.00, 0.00},
    {15, 0.00, 0.28, 0.00, 0.00, 0.00, 0.00},  {15.01, 0, 0, 0, 0, 0, 0}};

// FM by the manual's linear interpolation over kFreq.
double FM(double f, int d, double v) {
  // Columns come in pairs per duration, the first for heights below 75 and the second from 75 up.
  // Duration 3 at height 50 gives 2 * 2 + 1 = 5, and at height 75 it gives 6.
  const int c = 2 * (d - 1) + (v < 75 ? 1 : 2);
  // Frequencies at or below the first row take its value and are not extrapolated.
  if (f <= kFreq[0][0]) return kFreq[0][c];
  for (int i = 0; i < 17; ++i) {
    // The first row whose successor lies above f is the lower neighbour. For f = 2.4 that is the
    // row for 2, with w = 0.4, so long duration at a low height gives 0.6 * 0.65 + 0.4 * 0.55 =
    // 0.61. When f falls on a row, w is 0 and the row's own value results.
    if (f < kFreq[i + 1][0]) {
      const double w = (f - kFreq[i][0]) / (kFreq[i + 1][0] - kFreq[i][0]);
      return (1 - w) * kFreq[i][c] + w * kFreq[i + 1][c];
    }
  }
  // Reached from 15.01 upwards, where each column is 0. Between 15 and 15.01 the loop still
  // interpolates, so the last column of the short duration falls from 0.28 to 0 within that step.
  return kFreq[17][c];
}

class Niosh : public ::testing::Test {
 protected:
  // The tables are static and outlive a calculation. Resetting them before and after each test
  // keeps tables loaded by one test from being used in the next.
  Niosh() { NioshLiftCalc::resetTables(); }
  ~Niosh() override { NioshLiftCalc::resetTables(); }
};

// ------------------------------------------------------------ checks

TEST_F(Niosh, TaskChecksNameTheNearestValue) {
  using T = NioshLiftTaskParam;
  // -7 lies outside the permitted ranges, so it shows whether a check wrote the nearest value. A
  // check that passes leaves the variable alone, as the location 63 shows.
  double n = -7;
  EXPECT_FALSE(T::checkHorizontalLocation(24.9, n));
  EXPECT_EQ(n, 25);
  n = -7;
  EXPECT_TRUE(T::checkHorizontalLocation(63, n));
  EXPECT_EQ(n, -7);
  // The upper limit of the average weight is the maximum weight passed along, here 10, and the
  // lower limit is 0.
  EXPECT_FALSE(T::checkAverageWeight(12, 10, n));
  EXPECT_EQ(n, 10);
  EXPECT_FALSE(T::checkAverageWeight(-1, 10, n));
  EXPECT_EQ(n, 0);
  // NaN has to be refused explicitly or through a negated comparison, since each ordinary range
  // comparison with it is false.
  EXPECT_FALSE(T::checkVerticalLocation(NAN, n));
  EXPECT_FALSE(T::checkAsymmetryAngle(135.5, n));
  EXPECT_EQ(n, 135);
  double lo = 0, hi = 0;
  bool outS = false, outE = false;
  // The two heights are those of start and end. A frequency of 0.1 is below the smallest permitted
  // one at both ends, so both flags are set, and the reported maximum is the stricter of the two.
  EXPECT_FALSE(T::checkFrequency(0.1, NLD_SHORT, 50, 100, n, lo, hi, outS, outE));
  EXPECT_EQ(n, 0.2);
  EXPECT_TRUE(outS && outE);
  EXPECT_EQ(lo, 0.2);
  EXPECT_EQ(hi, 12);  // short: 12 below 75 cm, 15 above
  // 14 is out only at the start (V < 75): the start's maximum.
  EXPECT_FALSE(T::checkFrequency(14, NLD_SHORT, 50, 100, n, lo, hi, outS, outE));
  EXPECT_TRUE(outS);
  EXPECT_FALSE(outE);
  EXPECT_EQ(n, 12);
  // A default-constructed task has its three classes unset, so each of these checks fails until
  // the caller has chosen a value.
  const NioshLiftTaskParam none;
  EXPECT_FALSE(T::checkLiftDuration(none.getLiftDuration()));
  EXPECT_FALSE(T::checkControl(none.getControl()));
  EXPECT_FALSE(T::checkCouplingClass(none.getCouplingClass()));
  // The maximum depends on the height at one end, so a location that names neither end has no
  // answer and throws.
  EXPECT_THROW(none.getMaxFrequency(NL_NONE), ProcessError);
}

// ------------------------------------------------------------ multipliers

TEST_F(Niosh, ClosedMultipliersOnAGrid) {
  // Up to 62.9 the multiplier is 25 / h, which ends at about 0.3975. Above that the fixed value
  // 0.4 applies, so the grid has points close to both sides of the change.
  for (double h : {25.0, 30.0, 40.0, 62.0, 62.9, 62.95, 63.0}) {
    EXPECT_DOUBLE_EQ(NioshLiftCalcTest::HM(h), h <= 62.9 ? 25 / h : 0.4) << h;
  }
  EXPECT_DOUBLE_EQ(NioshLiftCalcTest::HM(62.95), 0.4);
  // The multiplier is 1 at height 75 and falls by 0.003 per centimetre in both directions, to
  // 0.775 at 0 and 0.7 at 175.
  for (double v : {0.0, 30.0, 75.0, 120.0, 175.0}) {
    EXPECT_DOUBLE_EQ(NioshLiftCalcTest::VM(v), 1 - 0.003 * std::fabs(v - 75)) << v;
  }
  // A travel of 10 gives 1.0, where the formula alone would yield 0.82 + 0.45 = 1.27. The last of
  // the three lines lowers the load and shows that the direction does not matter.
  EXPECT_DOUBLE_EQ(NioshLiftCalcTest::DM(70, 80), 1.0);
  EXPECT_DOUBLE_EQ(NioshLiftCalcTest::DM(0, 175), 0.82 + 4.5 / 175);
  EXPECT_DOUBLE_EQ(NioshLiftCalcTest::DM(100, 50), 0.82 + 4.5 / 50);
  for (double a : {0.0, 30.0, 90.0, 135.0}) {
    EXPECT_DOUBLE_EQ(NioshLiftCalcTest::AM(a), 1 - 0.0032 * a) << a;
  }
}

TEST_F(Niosh, FrequencyMultiplierAgainstPythonInterpolation) {
  TempDir dir;
  // The fixed seed yields the same generator sequence on each run, so a failing case can be
  // reproduced.
  std::mt19937 rng(126);
  // The range runs past both ends of the table, below 0.2 and above 15.01, so the clamped ends can
  // be drawn too.
  std::uniform_real_distribution<double> freq(0.0, 16.0), height(0.0, 175.0);
  std::ostringstream cases;
  std::vector<double> got;
  for (int i = 0; i < 300; ++i) {
    const double f = freq(rng), v = height(rng);
    const auto d = static_cast<tNioshLiftDuration>(1 + i % 3);
    // Seventeen significant digits bring a double back unchanged, so the script works on exactly
    // the values passed to calcFactorFM.
    cases.precision(17);
    cases << f << " " << d << " " << v << "\n";
    got.push_back(NioshLiftCalc::calcFactorFM(f, d, v));
  }
  const std::string in = dir.write("cases.txt", cases.str());
  const std::string out = dir.file("fm.txt");
  // The script reads the shipped table, the cases and the output path from its three arguments. It
  // finds the row from below with max() and writes repr(), which loses no digits, so the two sides
  // share the table file but not the code.
  const std::string script = dir.write("fm.py",
                                       "import sys\n"
                                       "rows=[[float(x) for x in l.split()] for l in "
                                       "open(sys.argv[1]) if l.strip()]\n"
                                       "res=[]\n"
                                       "for l in open(sys.argv[2]):\n"
                                       "  f,d,v=[float(x) for x in l.split()]\n"
                                       "  c=2*(int(d)-1)+(1 if v<75 else 2)\n"
                                       "  if f<=rows[0][0]: m=rows[0][c]\n"
                                       "  elif f>=rows[-1][0]: m=rows[-1][c]\n"
                                       "  else:\n"
                                       "    i=max(k for k in range(len(rows)) if rows[k][0]<=f)\n"
                                       "    w=(f-rows[i][0])/(rows[i+1][0]-rows[i][0])\n"
                                       "    m=(1-w)*rows[i][c]+w*rows[i+1][c]\n"
                                       "  res.append(repr(m))\n"
                                       "open(sys.argv[3],'w').write('\\n'.join(res))\n");
  ASSERT_EQ(
      korvel_test::RunTool({"/usr/bin/python3", script,
                            korvel_test::SourceDir() + "/runtime/niosh/frequency.dat", in, out}),
      0);
  std::istringstream expected(TempDir::read(out));
  for (double g : got) {
    // If the script wrote fewer lines than expected, the extraction at the end of the stream
    // leaves -1 in place. No multiplier is negative, so the comparison then fails.
    double e = -1;
    expected >> e;
    EXPECT_NEAR(g, e, 1e-12);
  }
  // The order is short, moderate, long, each with the low height before the high one. Index 5, for
  // example, is duration 1 + 5 / 2 = 3 at height 80, with a maximum of 10.
  const double maxima[6] = {12, 15, 10, 12, 8, 10};
  for (int c = 0; c < 6; ++c) {
    EXPECT_EQ(NioshLiftCalc::getMaxFrequency(static_cast<tNioshLiftDuration>(1 + c / 2),
                                             c % 2 ? 80.0 : 50.0),
              maxima[c])
        << c;
  }
  EXPECT_EQ(NioshLiftCalc::calcFactorFM(0.1, NLD_SHORT, 50), 1.0);
  // 2.4 lies four tenths of the way from row 2 to row 3, so the expected value is 0.61.
  EXPECT_DOUBLE_EQ(NioshLiftCalc::calcFactorFM(2.4, NLD_LONG, 50), 0.6 * 0.65 + 0.4 * 0.55);
  // An unset duration selects no column, so the call throws instead of returning a number.
  EXPECT_THROW(NioshLiftCalc::calcFactorFM(1, NLD_NOT_SET, 50), ProcessError);
}

// ------------------------------------------------------------ one task

TEST_F(Niosh, SingleTaskByTheManualsProcedure) {
  // Average and maximum weight differ on purpose: the task's lifting index divides the average
  // weight, while the frequency-independent one divides the maximum weight.
  const NioshLiftParam job =
      Job({Task(10, 15, 1, NLD_SHORT, NLC_YES, NLCP_FAIR, 40, 50, 30, 40, 100, 0)});
  const NioshLiftResult r = NioshLiftCalc(job).calcResult();
  ASSERT_EQ(r.getNumValues(), 1);
  const NioshLiftResultValue v = r.getAnalysisValue(0);
  // The travel from 50 to 100 is 50, which gives 0.91. Both heights are 25 away from 75, so the
  // vertical multiplier is the same at both ends and the limits differ just by angle and coupling.
  const double dm = 0.82 + 4.5 / 50;
  // Origin: V 50 < 75 (fair 0.95), A 30; destination: V 100 (fair 1.0), A 0.
  const double o = 23 * (25 / 40.0) * (1 - 0.003 * 25) * dm * (1 - 0.0032 * 30) * 0.94 * 0.95;
  const double d = 23 * (25 / 40.0) * (1 - 0.003 * 25) * dm * 1.0 * 0.94 * 1.0;
  // The origin comes to about 9.77 and the destination to about 11.37, so the origin limits the
  // task and its index is 10 / 9.77, about 1.02.
  const double rwl = std::min(o, d);
  EXPECT_NEAR(v.getValue(NioshLiftResultValue::TASK_VALUE).getRecommWeightLimit(), rwl, 1e-12);
  EXPECT_NEAR(v.getValue(NioshLiftResultValue::TASK_VALUE).getLiftingIndex(), 10 / rwl, 1e-12);
  // Dividing out the frequency multiplier 0.94 leaves the frequency-independent limits, about
  // 10.39 at the origin, and an index of 15 / 10.39, about 1.44.
  const double fo = o / 0.94, fd = d / 0.94;
  const auto& fi = v.getValue(NioshLiftResultValue::FREQ_INDEP_VALUE);
  EXPECT_NEAR(fi.getRecommWeightLimit(), std::min(fo, fd), 1e-12);
  EXPECT_NEAR(fi.getLiftingIndex(), 15 / std::min(fo, fd), 1e-12);
  EXPECT_EQ(fi.getLocation(), NL_START);
  EXPECT_EQ(v.getVerticalLocation(), 50);
  // The intermediate multipliers are those of the limiting end. The destination would have shown
  // 1.0 for both angle and coupling.
  EXPECT_DOUBLE_EQ(v.getIntermedResult().getAsymmetryMultiplier(), 1 - 0.0032 * 30);
  EXPECT_DOUBLE_EQ(v.getIntermedResult().getCouplingClassMultiplier(), 0.95);
  // One task: its single-task index is the composite index.
  EXPECT_EQ(v.getRank(), 0u);
  EXPECT_NEAR(r.getCompositeLiftingIndex(), 10 / rwl, 1e-12);
  EXPECT_EQ(r.getTotalFrequency(), 1);
}

TEST_F(Niosh, WorkedExampleOneWithinTheManualsRounding) {
  // Example 1 in metric units: 44 lb, H 23 in (58.42 cm), V 15 -> 63 in.
  const double kg = 44 * 0.45359237, lb = 0.45359237;
  struct Case {
    double hs, he;
    tNioshLiftCoupling coupling;
    double rwlO, rwlD, liO, liD;  // printed, lb
  } cases[] = {{58.42, 58.42, NLCP_FAIR, 16.3, 14.5, 2.7, 3.0},
               {25.4, 30.48, NLCP_POOR, 35.1, 24.6, 1.3, 1.8}};
  for (const Case& c : cases) {
    // The second round swaps the two heights, so the destination becomes the start. The travel
    // distance stays the same, and with control set to no the calculation uses the start alone.
    for (int end = 0; end < 2; ++end) {
      // Each end as a task of its own (origin only) gives that end's RWL.
      const double h = end ? c.he : c.hs, v = end ? 160.02 : 38.1;
      tNioshLiftTaskParam t =
          Task(kg, kg, 0.2, NLD_SHORT, NLC_NO, c.coupling, h, v, 0, h, end ? 38.1 : 160.02, 0);
      const NioshLiftResult r = NioshLiftCalc(Job({t})).calcResult();
      const NioshLiftResultValuePart tv =
          r.getAnalysisValue(0).getValue(NioshLiftResultValue::TASK_VALUE);
      // The printed limits are in pounds and the calculation is in kilograms. At 0.2 lifts per
      // minute and short duration the frequency multiplier is 1.0, so it does not affect the
      // comparison.
      const double printed = (end ? c.rwlD : c.rwlO) * lb;
      // The worksheets multiply multipliers rounded to two decimals and the
      // metric constants are no exact conversions (23 kg against 51 lb, 25 cm
      // against 10 in): full precision in metric units lies up to 4.5 %
      // below the printed limits; the indices are printed to one decimal.
      EXPECT_NEAR(tv.getRecommWeightLimit() / printed, 0.975, 0.025) << h << " " << end;
      // Since the limits come out somewhat low, the indices come out high. The accepted ratios run
      // from 0.985 to 1.065.
      EXPECT_NEAR(tv.getLiftingIndex() / (end ? c.liD : c.liO), 1.025, 0.04) << h << " " << end;
    }
  }
}

// The destination here has a horizontal distance of 63 and an angle of 135, far worse than the
// origin. The origin's 25 / 30 shows that it is left out when no control is needed.
TEST_F(Niosh, ControlAndEqualLimits) {
  // Control no: the origin's multipliers, location 1.
  NioshLiftResult r =
      NioshLiftCalc(Job({Task(5, 5, 1, NLD_SHORT, NLC_NO, NLCP_GOOD, 30, 100, 0, 63, 0, 135)}))
          .calcResult();
  NioshLiftResultValue v = r.getAnalysisValue(0);
  EXPECT_EQ(v.getValue(NioshLiftResultValue::FREQ_INDEP_VALUE).getLocation(), NL_START);
  EXPECT_DOUBLE_EQ(v.getIntermedResult().getHorizontalMultiplier(), 25 / 30.0);
  // Equal ends: the origin.
  r = NioshLiftCalc(Job({Task(0, 0, 1, NLD_SHORT, NLC_YES, NLCP_GOOD, 30, 60, 0, 30, 90, 0)}))
          .calcResult();
  v = r.getAnalysisValue(0);
  EXPECT_EQ(v.getValue(NioshLiftResultValue::FREQ_INDEP_VALUE).getLocation(), NL_START);
  EXPECT_EQ(v.getValue(NioshLiftResultValue::TASK_VALUE).getLiftingIndex(), 0);
  EXPECT_EQ(v.getValue(NioshLiftResultValue::FREQ_INDEP_VALUE).getLiftingIndex(), 0);
  // A frequency past the column's last row: RWL 0.
  try {
    NioshLiftCalc(Job({Task(5, 5, 16, NLD_SHORT, NLC_NO, NLCP_GOOD, 30, 50, 0, 30, 50, 0)}))
        .calcResult();
    // Without this line the test would pass if no exception were thrown at all.
    FAIL();
  } catch (const NioshError& e) {
    EXPECT_EQ(e.getErrorCode(), NIOSHERR_RWL_ZERO);
  }
  // The value 3 is neither yes nor no. It is refused when the calculation runs, not when the job
  // is built.
  EXPECT_THROW(NioshLiftCalc(Job({Task(5, 5, 1, NLD_SHORT, static_cast<tNioshLiftSignCntrl>(3),
                                       NLCP_GOOD, 30, 50, 0, 30, 50, 0)}))
                   .calcResult(),
               ProcessError);
  // r holds one value here, so 0 is the sole valid index and both neighbours throw.
  EXPECT_THROW(r.getAnalysisValue(-1), ProcessError);
  EXPECT_THROW(r.getAnalysisValue(1), ProcessError);
  EXPECT_THROW(v.getValue(static_cast<NioshLiftResultValue::ValueType>(3)), ProcessError);
}

// ------------------------------------------------------------ several tasks

// The manual's multi-task procedure: rank by STLI, then add each FILI times
// the change of 1/FM over the accumulated frequency.
struct Oracle {
  // These are the single-task index, the frequency-independent index and the frequency of one
  // task. The duration and height below choose its column in FM().
  double stli, fili, f;
  int d;
  double v;
};
// Takes the tasks by value because it sorts them. The list must not be empty, and FM must stay
// above 0 at each accumulated frequency, since its reciprocal is used.
double Cli(std::vector<Oracle> tasks) {
  // A stable sort keeps list order for equal indices, the same rule the calculation is held to at
  // the end of the next test.
  std::stable_sort(tasks.begin(), tasks.end(),
                   [](const Oracle& a, const Oracle& b) { return a.stli > b.stli; });
  double cli = tasks[0].stli, f = tasks[0].f;
  for (std::size_t i = 1; i < tasks.size(); ++i) {
    const Oracle& t = tasks[i];
    // Both multipliers use the added task's own duration and height, not those of the first task.
    // Adding 2 lifts per minute to 1 at moderate duration gives 1 / 0.79 - 1 / 0.88, about 0.129,
    // as the factor for its frequency-independent index.
    cli += t.fili * (1 / FM(f + t.f, t.d, t.v) - 1 / FM(f, t.d, t.v));
    f += t.f;
  }
  return cli;
}

TEST_F(Niosh, CompositeLiftingIndexOfTwoAndThreeTasks) {
  const std::vector<tNioshLiftTaskParam> all = {
      Task(8, 10, 1, NLD_MODERATE, NLC_NO, NLCP_GOOD, 40, 30, 0, 40, 100, 0),
      Task(12, 14, 2, NLD_MODERATE, NLC_YES, NLCP_FAIR, 30, 80, 30, 50, 120, 0),
      Task(6, 9, 0.5, NLD_MODERATE, NLC_NO, NLCP_POOR, 55, 100, 45, 25, 10, 0)};
  // The first two tasks are tried alone and then with the third. The frequencies add up to 3 and
  // 3.5, where each column for moderate duration is well above 0.
  for (std::size_t n : {2u, 3u}) {
    const std::vector<tNioshLiftTaskParam> tasks(all.begin(), all.begin() + n);
    const NioshLiftResult r = NioshLiftCalc(Job(tasks)).calcResult();
    std::vector<Oracle> oracle;
    for (int i = 0; i < r.getNumValues(); ++i) {
      const NioshLiftResultValue v = r.getAnalysisValue(i);
      // The inputs come from the calculated result, so this part tests the ranking and summation,
      // not the single limits. The 2 is the moderate duration, and the height is taken from the
      // result because with control either end may be the limiting one.
      oracle.push_back({v.getValue(NioshLiftResultValue::SINGLE_TASK_VALUE).getLiftingIndex(),
                        v.getValue(NioshLiftResultValue::FREQ_INDEP_VALUE).getLiftingIndex(),
                        v.getFrequency(), 2, v.getVerticalLocation()});
    }
    EXPECT_NEAR(r.getCompositeLiftingIndex(), Cli(oracle), 1e-12) << n;
    double total = 0;
    for (const auto& t : tasks) total += t.frequency;
    EXPECT_EQ(r.getTotalFrequency(), total);
    // 0 means that the accumulation went through without exceeding a task's maximum frequency.
    EXPECT_EQ(r.getAccumFreqError(), 0);
    // The ranks order the single-task indices, largest first.
    std::vector<double> byRank(n);
    for (int i = 0; i < r.getNumValues(); ++i) {
      // Storing each index at its rank puts them in ranked order. Read backwards they must ascend,
      // which is the check after the loop.
      byRank[r.getAnalysisValue(i).getRank()] = oracle[static_cast<std::size_t>(i)].stli;
    }
    EXPECT_TRUE(std::is_sorted(byRank.rbegin(), byRank.rend()));
  }
  // Equal keys keep list order.
  const auto same = Task(5, 5, 1, NLD_SHORT, NLC_NO, NLCP_GOOD, 30, 50, 0, 30, 50, 0);
  const NioshLiftResult eq = NioshLiftCalc(Job({same, same})).calcResult();
  EXPECT_EQ(eq.getAnalysisValue(0).getRank(), 0u);
  EXPECT_EQ(eq.getAnalysisValue(1).getRank(), 1u);
}

TEST_F(Niosh, FailedAccumulationThroughTheFlatFunction) {
  // Long duration, V < 75: 8 lifts per minute at most; 5 + 4 = 9 has FM 0.
  const auto a = Task(10, 10, 5, NLD_LONG, NLC_NO, NLCP_GOOD, 30, 50, 0, 30, 50, 0);
  const auto b = Task(5, 5, 4, NLD_LONG, NLC_NO, NLCP_GOOD, 30, 50, 0, 30, 50, 0);
  const auto c = Task(10, 10, 0.5, NLD_LONG, NLC_NO, NLCP_GOOD, 30, 50, 0, 30, 50, 0);
  NIOSH_SetActiveLiftingParameter(Job({a, c, b}));
  tNioshLiftResult out{};
  // The error code does not mean an empty result. The three task values are filled in, and the
  // composite index covers the tasks added before the failure.
  EXPECT_EQ(NIOSH_CalculateLiftingResult(&out), 310);
  ASSERT_EQ(out.numValues, 3);
  ASSERT_NE(out.values, nullptr);
  // Accumulated: a (5), c (5.5); b fails at 9.5.
  const NioshLiftResult& latest = NioshDataLift::getInstance().getAnalysisResult();
  EXPECT_EQ(latest.getErrorFrequency(), 9.5);
  EXPECT_EQ(latest.getErrorMaxFrequency(), 8);
  EXPECT_EQ(out.totalFrequency, 5.5);
  // This covers a and c alone. FM at 5.5 lies midway between 0.35 and 0.27, so c adds its index
  // times 1 / 0.31 - 1 / 0.35, about 0.369.
  const double cli =
      out.values[0].singleTaskValue.liftingIndex +
      out.values[1].freqIndepValue.liftingIndex * (1 / FM(5.5, 3, 50) - 1 / FM(5, 3, 50));
  EXPECT_NEAR(out.compositeLiftingIndex, cli, 1e-12);
  // Destroying the content also clears the pointer, the count and the index, so the record does
  // not keep a dangling pointer.
  EXPECT_EQ(NIOSH_DestroyLiftingResultContent(&out), 0);
  EXPECT_EQ(out.values, nullptr);
  EXPECT_EQ(out.numValues, 0);
  EXPECT_EQ(out.compositeLiftingIndex, 0);
}

// ------------------------------------------------------------ files

const char kFile[] =
    "NIOSHLIFTPARAMDESCRIPTION\n\nVERSION = 3\nREVISION = 9\n\n"
    "DEPARTMENT = \"D\"\nDATE = \"today\"\nANALYST = \"A\"\nACTIVITY = \"lift\"\n\n"
    "NUM_DESCRIPTIONS = 2.7\nDESCRIPTION = \"one\"\nDESCRIPTION = \"two\"\n\n"
    "NUM_TASKS = 1\n\n"
    "AVERAGE_WEIGHT = 30\nMAX_WEIGHT = 20\nFREQUENCY = 20\nLIFTDURATION = HOURS\n"
    "CONTROL = MAYBE\nCOUPLING_CLASS = SOFT\nHORIZONTAL_LOCATION_START = 10\n"
    "VERTICAL_LOCATION_START = 200\nASYMMETRY_ANGLE_START = -5\n"
    "HORIZONTAL_LOCATION_END = 70\nVERTICAL_LOCATION_END = 50\nASYMMETRY_ANGLE_END = 140\n";

// Values out of range are corrected on reading and do not fail the file: numbers move to the
// nearest limit, and unknown words become short, no and poor. The count 2.7 is taken as 2,
// matching the two description lines.
TEST_F(Niosh, FileRoundTripAndCorrections) {
  TempDir dir;
  NioshLiftParam read;
  read.readParameters(dir.write("in.nlp", kFile));
  EXPECT_EQ(read.getDescription(), (std::list<std::string>{"one", "two"}));
  ASSERT_EQ(read.getTasks().size(), 1u);
  const NioshLiftTaskParam& t = read.getTasks().front();
  EXPECT_EQ(t.getId(), 1u);
  EXPECT_EQ(t.getLiftDuration(), NLD_SHORT);
  EXPECT_EQ(t.getControl(), NLC_NO);
  EXPECT_EQ(t.getCouplingClass(), NLCP_POOR);
  // The file gives an average of 30 and a maximum of 20, and the average is lowered to the
  // maximum.
  EXPECT_EQ(t.getAverageWeight(), 20);
  EXPECT_EQ(t.getHorizontalStartLocation(), 25);
  EXPECT_EQ(t.getVerticalStartLocation(), 175);
  EXPECT_EQ(t.getAsymmetryStartAngle(), 0);
  EXPECT_EQ(t.getHorizontalEndLocation(), 63);
  EXPECT_EQ(t.getAsymmetryEndAngle(), 135);
  // The frequency 20 is limited by the stricter end, using the heights after correction.
  EXPECT_EQ(t.getFrequency(), 12);  // short: 12 at V 50, 15 at V 175

  NioshLiftParam p =
      Job({Task(10.25, 15, 0.5, NLD_LONG, NLC_YES, NLCP_GOOD, 40, 50, 30, 41, 100, 0),
           Task(123.456789, 200, 1, NLD_MODERATE, NLC_NO, NLCP_FAIR, 30, 0, 0, 63, 175, 135)});
  // The file uses double quotes as delimiters, so quotes inside a text are written as single
  // quotes and do not come back as they were. A line break inside a text does survive.
  p.setDepartment("say \"hi\"");
  p.setDate("");
  p.setAnalyst("line\nbreak");
  p.setActivity("a");
  p.setDescription({"first", "second \"quoted\""});
  const std::string file = dir.file("out.nlp");
  p.writeParameters(file);
  const std::string text = TempDir::read(file);
  // Numbers are written with six significant digits, so 123.456789 comes back as 123.457. That is
  // why the weights are compared with a tolerance of 1e-3 below.
  EXPECT_NE(text.find("AVERAGE_WEIGHT = 123.457\n"), std::string::npos) << text;
  EXPECT_NE(text.find("AVERAGE_WEIGHT = 10.25\n"), std::string::npos);
  // Searching backwards from position 0 can match just at the start of the text, so this checks
  // how the file begins.
  EXPECT_EQ(text.rfind("NIOSHLIFTPARAMDESCRIPTION\n\nVERSION = 3\nREVISION = 9\n\n", 0), 0u);
  NioshLiftParam back;
  back.readParameters(file);
  EXPECT_EQ(back.getDepartment(), "say 'hi'");
  EXPECT_EQ(back.getAnalyst(), "line\nbreak");
  EXPECT_EQ(back.getDescription(), (std::list<std::string>{"first", "second 'quoted'"}));
  ASSERT_EQ(back.getTasks().size(), 2u);
  unsigned int id = 1;
  auto original = p.getTasks().begin();
  for (const NioshLiftTaskParam& b : back.getTasks()) {
    // Ids are not compared with the originals: the tasks are expected to be numbered from 1 in
    // file order.
    EXPECT_EQ(b.getId(), id++);
    EXPECT_EQ(b.getLiftDuration(), original->getLiftDuration());
    EXPECT_EQ(b.getCouplingClass(), original->getCouplingClass());
    EXPECT_NEAR(b.getAverageWeight(), original->getAverageWeight(), 1e-3);
    EXPECT_EQ(b.getVerticalEndLocation(), original->getVerticalEndLocation());
    ++original;
  }
}

TEST_F(Niosh, FileRefusalsLeaveTheActiveSet) {
  TempDir dir;
  const std::string good = kFile;
  // Works on a copy, so each case has a single change. A search text that is not in the file makes
  // replace() throw instead of silently testing the good file.
  const auto replace = [&](const std::string& from, const std::string& to) {
    std::string s = good;
    s.replace(s.find(from), from.size(), to);
    return s;
  };
  // The reader expects fixed keys in a fixed order, with strings quoted and numbers not. The other
  // cases are counts that are huge, negative or larger than the tasks present, and files that are
  // cut off, empty or have a malformed header.
  const std::string cases[] = {
      replace("AVERAGE_WEIGHT = 30\nMAX_WEIGHT = 20", "MAX_WEIGHT = 20\nAVERAGE_WEIGHT = 30"),
      replace("DATE = ", "DATE "),
      replace("NUM_TASKS = 1", "NUM_TASKS = 1e300"),
      replace("NUM_DESCRIPTIONS = 2.7", "NUM_DESCRIPTIONS = -1e20"),
      replace("DEPARTMENT = \"D\"", "DEPARTMENT = D"),
      replace("VERSION = 3", "VERSION = \"3\""),
      replace("NUM_TASKS = 1", "NUM_TASKS = 2"),
      good.substr(0, good.size() / 2),
      "",
      "NIOSHLIFTPARAMDESCRIPTION = \n",
  };
  NioshLiftParam active = Job({Task(1, 2, 1, NLD_SHORT, NLC_NO, NLCP_GOOD, 30, 50, 0, 30, 50, 0)});
  active.setDepartment("kept");
  // Sets a recognisable active parameter set first. Each failed read below has to leave its
  // department and its one task in place.
  NIOSH_SetActiveLiftingParameter(active);
  int i = 0;
  for (const std::string& c : cases) {
    // The flat function takes a modifiable char pointer, so the name is a non-const string and its
    // first character's address is passed.
    std::string name = dir.write("bad" + std::to_string(i++) + ".nlp", c);
    EXPECT_EQ(NIOSH_ReadLiftingParameter(&name[0]), 307) << c;
  }
  std::string missing = dir.file("missing.nlp");
  // A file that cannot be opened gives 300, unlike the 307 for one whose content is refused.
  EXPECT_EQ(NIOSH_ReadLiftingParameter(&missing[0]), 300);
  EXPECT_EQ(NIOSH_GetActiveLiftingParameter().getDepartment(), "kept");
  EXPECT_EQ(NIOSH_GetActiveLiftingParameter().getTasks().size(), 1u);
  // A count of 0 reads an empty task list.
  std::string empty =
      dir.write("none.nlp", good.substr(0, good.find("NUM_TASKS")) + "NUM_TASKS = 0\n");
  // A successful read replaces the active set, so from here on it has no tasks. This is also the
  // set that the write calls below put out.
  EXPECT_EQ(NIOSH_ReadLiftingParameter(&empty[0]), 0);
  EXPECT_TRUE(NIOSH_GetActiveLiftingParameter().getTasks().empty());
  // A failed write leaves the old file: a target that is a directory.
  std::string target = dir.file("keep.nlp");
  std::ofstream(target) << "old";
  EXPECT_EQ(NIOSH_WriteLiftingParameter(&target[0]), 0);
  EXPECT_NE(TempDir::read(target), "old");
  std::string intoDir = dir.path();
  // A directory as target gives 304, while a path in a directory that does not exist gives 300.
  EXPECT_EQ(NIOSH_WriteLiftingParameter(&intoDir[0]), 304);
  std::string noDir = dir.file("no/such.nlp");
  EXPECT_EQ(NIOSH_WriteLiftingParameter(&noDir[0]), 300);
  EXPECT_EQ(NIOSH_WriteLiftingParameter(nullptr), 1);
}

// ------------------------------------------------------------ records

TEST_F(Niosh, RecordsAndFlatFunctions) {
  // The record holds non-const char pointers, so the texts are arrays and not literals.
  char d[] = "dep", da[] = "date", an[] = "an", ac[] = "act", l1[] = "l1";
  // The second entry is null on purpose. Raising the count to 2 in one of the cases below makes
  // the check run into it and return 205.
  char* lines[] = {l1, nullptr};
  std::vector<tNioshLiftTaskParam> tasks = {
      Task(5, 10, 1, NLD_SHORT, NLC_YES, NLCP_GOOD, 30, 50, 0, 40, 100, 20)};
  // An id that Job() or the file reader would not give to a single task, so it shows later that
  // this set is still the active one.
  tasks[0].id = 42;
  tNioshLiftParam rec{{d, da, an, ac, 1, lines}, 1, tasks.data()};
  NIOSH_SetActiveLiftingParameter(NioshLiftParam());
  EXPECT_EQ(NIOSH_SetLiftingParameter(&rec), 0);
  tNioshLiftParam got{};
  EXPECT_EQ(NIOSH_GetLiftingParameter(&got), 0);
  EXPECT_STREQ(got.general.department, "dep");
  ASSERT_EQ(got.general.numDescriptions, 1);
  EXPECT_STREQ(got.general.descriptions[0], "l1");
  ASSERT_EQ(got.numTasks, 1);
  EXPECT_EQ(got.tasks[0].id, 42u);
  EXPECT_EQ(got.tasks[0].asymmetryEndAngle, 20);
  // Destroying the content resets pointers and counts, and the record variable itself stays with
  // the caller.
  EXPECT_EQ(NIOSH_DestroyLiftingParameterContent(&got), 0);
  EXPECT_EQ(got.general.department, nullptr);
  EXPECT_EQ(got.tasks, nullptr);
  EXPECT_EQ(got.numTasks, 0);

  // Refusals in the check's order; the active set stays.
  struct Case {
    // Each change spoils one field of an otherwise valid record, so the code belongs to that
    // field. An unset class has a code of its own, while a number outside the enumeration gives 1.
    // The frequency 13 fails because the start at height 50 permits 12, although the end at 100
    // would permit 15.
    std::function<void(tNioshLiftParam&, tNioshLiftTaskParam&)> change;
    int code;
  } cases[] = {
      {[](tNioshLiftParam& r, tNioshLiftTaskParam&) { r.general.department = nullptr; }, 200},
      {[](tNioshLiftParam& r, tNioshLiftTaskParam&) { r.general.activity = nullptr; }, 203},
      {[](tNioshLiftParam& r, tNioshLiftTaskParam&) { r.general.numDescriptions = -1; }, 204},
      {[](tNioshLiftParam& r, tNioshLiftTaskParam&) { r.general.numDescriptions = 2; }, 205},
      {[](tNioshLiftParam& r, tNioshLiftTaskParam&) { r.general.descriptions = nullptr; }, 1},
      {[](tNioshLiftParam& r, tNioshLiftTaskParam&) { r.numTasks = -1; }, 206},
      {[](tNioshLiftParam& r, tNioshLiftTaskParam&) { r.tasks = nullptr; }, 1},
      {[](tNioshLiftParam&, tNioshLiftTaskParam& t) { t.maxWeight = NAN; }, 207},
      {[](tNioshLiftParam&, tNioshLiftTaskParam& t) { t.averageWeight = 11; }, 208},
      {[](tNioshLiftParam&, tNioshLiftTaskParam& t) { t.liftDuration = NLD_NOT_SET; }, 209},
      {[](tNioshLiftParam&, tNioshLiftTaskParam& t) { t.control = NLC_NOT_SET; }, 210},
      {[](tNioshLiftParam&, tNioshLiftTaskParam& t) { t.couplingClass = NLCP_NOT_SET; }, 211},
      {[](tNioshLiftParam&, tNioshLiftTaskParam& t) { t.horizontalEndLocation = 64; }, 213},
      {[](tNioshLiftParam&, tNioshLiftTaskParam& t) { t.verticalStartLocation = -1; }, 214},
      {[](tNioshLiftParam&, tNioshLiftTaskParam& t) { t.asymmetryEndAngle = 136; }, 215},
      {[](tNioshLiftParam&, tNioshLiftTaskParam& t) { t.frequency = 13; }, 212},
      // Numbers outside the enumerations, stored as a C caller may.
      {[](tNioshLiftParam&, tNioshLiftTaskParam& t) { StoreInt(t.liftDuration, 4); }, 1},
      {[](tNioshLiftParam&, tNioshLiftTaskParam& t) { StoreInt(t.liftDuration, -1); }, 1},
      {[](tNioshLiftParam&, tNioshLiftTaskParam& t) { StoreInt(t.control, 7); }, 1},
      {[](tNioshLiftParam&, tNioshLiftTaskParam& t) { StoreInt(t.couplingClass, 4); }, 1},
  };
  for (Case& c : cases) {
    // This copies the pointers and not what they point to, so the texts are shared with rec. The
    // task is copied separately to keep a change out of tasks[0] and the cases that follow.
    tNioshLiftParam bad = rec;
    tNioshLiftTaskParam task = tasks[0];
    bad.tasks = &task;
    c.change(bad, task);
    // Keeps the null pointer of the case that clears tasks, since restoring it there would undo
    // the change under test.
    if (bad.tasks != nullptr) bad.tasks = &task;
    EXPECT_EQ(NIOSH_SetLiftingParameter(&bad), c.code);
    // A refused record must not replace the active set, not even in part.
    EXPECT_EQ(NIOSH_GetActiveLiftingParameter().getTasks().front().getId(), 42u);
  }
  EXPECT_EQ(NIOSH_SetLiftingParameter(nullptr), 1);
  EXPECT_EQ(NIOSH_GetLiftingParameter(nullptr), 1);
  EXPECT_EQ(NIOSH_CalculateLiftingResult(nullptr), 1);

  // Control 3 passes the set check-free path and fails in the calculation.
  tasks[0].control = static_cast<tNioshLiftSignCntrl>(3);
  NIOSH_SetActiveLiftingParameter(Job(tasks));
  tNioshLiftResult out{};
  EXPECT_EQ(NIOSH_CalculateLiftingResult(&out), 1);
  NIOSH_SetActiveLiftingParameter(NioshLiftParam());
  // No tasks is not an error: the result is 0 with no value array, and the index and the total
  // frequency are 0.
  EXPECT_EQ(NIOSH_CalculateLiftingResult(&out), 0);
  EXPECT_EQ(out.numValues, 0);
  EXPECT_EQ(out.values, nullptr);
  EXPECT_EQ(out.compositeLiftingIndex, 0);
  EXPECT_EQ(out.totalFrequency, 0);
}

// ------------------------------------------------------------ tables

// The run-time directory is read once per process: CTest runs each test in
// a process of its own, so this one sees the copy.
TEST_F(Niosh, TablesFromACopyOfTheRuntime) {
  // The copy has the frequency table but no coupling table, so the first calculation below has a
  // file to miss.
  TempDir rt;
  std::filesystem::create_directory(rt.file("niosh"));
  std::filesystem::copy(korvel_test::SourceDir() + "/runtime/niosh/frequency.dat",
                        rt.file("niosh/frequency.dat"));
  // Has to be set before the first calculation, which is what looks up the tables. It is declared
  // after rt and so destroyed before it.
  korvel_test::ScopedEnv env("KORVEL_RT", rt.path());
  const NioshLiftParam job =
      Job({Task(5, 5, 1, NLD_SHORT, NLC_NO, NLCP_FAIR, 30, 50, 0, 30, 50, 0)});
  // Builds a new calculation on each call, so every table file written below gets its own attempt.
  // Just NioshError is turned into a code, and another exception would fail the test.
  const auto code = [&]() {
    try {
      NioshLiftCalc(job).calcResult();
      return 0;
    } catch (const NioshError& e) {
      return static_cast<int>(e.getErrorCode());
    }
  };
  EXPECT_EQ(code(), 300);
  // The coupling table needs six values, three classes with two heights each. Seven values give
  // 306, while five values or a word that is no number give 301. The position of the line breaks
  // does not matter.
  rt.write("niosh/coupling.dat", "1 1 0.95 1 0.9 0.9 7\n");
  EXPECT_EQ(code(), 306);
  rt.write("niosh/coupling.dat", "1 1 0.95 1 0.9\n");
  EXPECT_EQ(code(), 301);
  rt.write("niosh/coupling.dat", "1 1\n0.5 x\n0.9 0.9\n");
  EXPECT_EQ(code(), 301);
  // Mended: read again at the next calculation.
  rt.write("niosh/coupling.dat", "1 1\n0.5 1\n0.9 0.9\n\n");
  EXPECT_EQ(code(), 0);
  EXPECT_EQ(NioshLiftCalc(job)
                .calcResult()
                .getAnalysisValue(0)
                .getIntermedResult()
                .getCouplingClassMultiplier(),
            0.5);
  // A table of two by two takes four values, so the fifth has to be refused.
  std::istringstream longer("1 2 3 4 5");
  EXPECT_THROW(NioshLiftCalc::importValues(longer, 2, 2), NioshError);
}

// ------------------------------------------------------------ manikin

class NioshMan : public kvs_test::KvsSession {
 protected:
  t3DPoint Point(long man, const char* name) {
    long id = 0;
    // The ASSERT macros return without a value and cannot be used in a function that returns one.
    // The lookup is checked with EXPECT, and the name in the message tells which point failed.
    EXPECT_EQ(KVS_MapName2Id(man, MPM_BODYPOINT, name, &id), KVSERR_OK) << name;
    t3DPoint p{};
    EXPECT_EQ(KVS_GetBodyPointCoords(man, id, &p), KVSERR_OK) << name;
    return p;
  }
  // Returns the Y axis of the element's coordinate system. The origin is optional and is written
  // when a pointer is given.
  t3DVector PelvisY(long man, t3DPoint* origin = nullptr) {
    long id = 0;
    EXPECT_EQ(KVS_MapName2Id(man, MPM_ELEMENT, "BEC", &id), KVSERR_OK);
    t3DPoint o{};
    t3DVector x{}, y{}, z{};
    EXPECT_EQ(KVS_GetElementCoordSys(man, id, &o, &x, &y, &z), KVSERR_OK);
    if (origin) *origin = o;
    return y;
  }
  static t3DPoint Mid(const t3DPoint& a, const t3DPoint& b) {
    return {(a.x + b.x) * 0.5, (a.y + b.y) * 0.5, (a.z + b.z) * 0.5};
  }
};

TEST_F(NioshMan, LocationsAndAngleAgainstTheBodyPoints) {
  const long man = Create("Man");
  ASSERT_GT(man, 0);
  long shoulder = 0;
  ASSERT_EQ(KVS_MapName2Id(man, MPM_JOINT, "GSR", &shoulder), KVSERR_OK);
  // The second round moves the one joint looked up above, so the formulas are also checked in a
  // posture that is not symmetrical. AM_ABSOLUTE sets the angles and does not add them to the
  // current ones.
  for (int posture = 0; posture < 2; ++posture) {
    if (posture == 1) {
      const t3DAngle a = {40, 30, 20};
      ASSERT_EQ(KVS_MoveJoint(man, shoulder, &a, AM_ABSOLUTE), KVSERR_OK);
    }
    const t3DVector y = PelvisY(man);
    // The axis is reduced to its horizontal part and scaled to length 1, so the products below are
    // plain horizontal distances along it.
    const double len = std::hypot(y.x, y.y);
    const double rx = y.x / len, ry = y.y / len;
    const t3DPoint b = Mid(Point(man, "FUR_3_6"), Point(man, "FUL_3_6"));
    const t3DPoint f = Mid(Point(man, "GSPR"), Point(man, "GSPL"));
    const t3DPoint o = Mid(Point(man, "GM1R"), Point(man, "GM1L"));
    // The horizontal direction from f to o, scaled to length 1 below. Its product with the pelvis
    // direction is then the cosine of the asymmetry angle.
    double dx = o.x - f.x, dy = o.y - f.y;
    const double dl = std::hypot(dx, dy);
    dx /= dl;
    dy /= dl;
    double h = 0, v = 0, a = 0;
    ASSERT_EQ(NIOSH_UtilCalcManLocationAndAsymmetryAngle(man, &h, &v, &a), 0);
    // The horizontal location is the part of the distance along the pelvis direction, not the full
    // distance. Dividing by 10 takes the coordinates to the centimetres used by the task values.
    EXPECT_NEAR(h, std::fabs((f.x - o.x) * rx + (f.y - o.y) * ry) / 10, 1e-9);
    EXPECT_NEAR(v, std::fabs(o.z - b.z) / 10, 1e-9);
    // Rounding can push the product of two unit vectors slightly past 1, where acos would return
    // NaN, so it is limited first.
    EXPECT_NEAR(a, std::acos(std::max(-1.0, std::min(1.0, dx * rx + dy * ry))) * 180 / M_PI, 1e-9);
    // Rules out that both sides agree just because the points coincide.
    EXPECT_GT(v, 10.0);
  }
  double h = 0, v = 0, a = 0;
  EXPECT_EQ(NIOSH_UtilCalcManLocationAndAsymmetryAngle(man, nullptr, &v, &a), 1);
  EXPECT_EQ(NIOSH_UtilCalcManLocationAndAsymmetryAngle(man + 1000, &h, &v, &a), 103);
}

TEST_F(NioshMan, PelvisPointingUpHasNoDirection) {
  const long man = Create("Man");
  ASSERT_GT(man, 0);
  // The REFA function at the end takes no manikin argument, so the manikin has to be the active
  // one. The NIOSH function gets it as an argument.
  ASSERT_EQ(KVS_SetActiveManikin(man), KVSERR_OK);
  long hip = 0;
  ASSERT_EQ(KVS_MapName2Id(man, MPM_JOINT, "GHZ", &hip), KVSERR_OK);
  // The hip centre turned by 90 degrees about its third axis tips the
  // pelvis's Y axis straight up.
  const t3DAngle turn = {0, 0, 90};
  ASSERT_EQ(KVS_MoveJoint(man, hip, &turn, AM_ABSOLUTE), KVSERR_OK);
  const t3DVector y = PelvisY(man);
  // Confirms the posture before the real check: the horizontal part of the axis must be
  // practically zero, because otherwise a direction would exist and the codes below would not
  // apply.
  ASSERT_LT(std::hypot(y.x, y.y), 0.001);
  double h = 0, v = 0, a = 0;
  EXPECT_EQ(NIOSH_UtilCalcManLocationAndAsymmetryAngle(man, &h, &v, &a), 1001);
  double depth = 0, height = 0;
  // The same posture is refused here too, but with a code different from the NIOSH function's
  // 1001.
  EXPECT_EQ(REFA_UtilCalcManDepthHeight(man, 2, &depth, &height), 1008);
}
}  // namespace KORVEL_UNITY_ID
