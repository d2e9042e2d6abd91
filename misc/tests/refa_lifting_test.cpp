// REFA lifting and carrying: the parameter set and its file, the interval
// lookups, the tables, the load limit against a Python port of the
// calculation over fixture tables, the factor tables, the flat functions
// and the manikin measurements.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "misc/process/RefaLiftCalc.h"
#include "misc/process/RefaLiftParam.h"
#include "misc/process/errors.h"
#include "misc/process/refakernel.h"
#include "ngkernel/flat_interface/tests/kvs_session.h"
#include "testsupport/external_tools.h"
#include "testsupport/scoped_env.h"

namespace KORVEL_UNITY_ID {

using korvel_test::TempDir;

// The calculation's tables are shared between calls. Resetting them before and after a test keeps
// tables read from one test's KORVEL_RT directory out of the next. The active task is not reset,
// so a test that calculates must set its own.
class Refa : public ::testing::Test {
 protected:
  Refa() { RefaLiftCalc::resetTables(); }
  ~Refa() override { RefaLiftCalc::resetTables(); }
};

// A task that the calculation accepts, used as the base for single changes. Both heights are at
// least 70, so the lift does not count as bent, and training state, persons and distances keep
// their defaults.
RefaLiftParam Valid() {
  RefaLiftParam p;
  p.setAge(30);
  p.setFrequency(10);
  p.setPeriod(60);
  p.setNumHands(2);
  p.setFirstInitPos({20, 0, 80});
  p.setFirstEndPos({30, 0, 100});
  return p;
}

// Gives the code of the RefaError that the body throws, or 0 when it throws nothing. Another kind
// of exception passes through and fails the test.
int Code(const std::function<void()>& body) {
  try {
    body();
    return 0;
  } catch (const RefaError& e) {
    return static_cast<int>(e.getErrorCode());
  }
}

// ------------------------------------------------------------ parameters

TEST_F(Refa, SettersAndAgeGroups) {
  // All cases act on this one object in order. The last one relies on the refused setAge(14.9)
  // before it: the age is still the default 0, which belongs to no group, so getAgeGroup() throws
  // 114.
  RefaLiftParam p;
  struct Case {
    std::function<void()> set;
    int code;
  } cases[] = {
      {[&] { p.setArticleLength(-0.1); }, 110}, {[&] { p.setArticleWidth(-1); }, 111},
      {[&] { p.setArticleHeight(-1); }, 112},   {[&] { p.setArticleWeight(-1); }, 113},
      {[&] { p.setAge(14.9); }, 114},           {[&] { p.setFrequency(0); }, 115},
      {[&] { p.setPeriod(0); }, 116},           {[&] { p.setFirstEndPos({1, -1, 1}); }, 117},
      {[&] { p.setPeakPos({-1, 1}); }, 118},    {[&] { p.setNumPersons(3); }, 119},
      {[&] { p.setNumHands(0); }, 120},         {[&] { p.getAgeGroup(); }, 114},
  };
  for (Case& c : cases) EXPECT_EQ(Code(c.set), c.code);
  // A refused setter leaves the old value in place.
  EXPECT_EQ(p.getNumPersons(), 1);
  EXPECT_EQ(p.getAge(), 0);
  // The lower bound of a group belongs to it: 18.9 is still group 0 and 19 is group 1. The groups
  // start at 15, 19, 36, 46 and 56, and the last has no upper end here.
  const std::pair<double, int> groups[] = {{15, 0}, {18.9, 0}, {19, 1}, {35.9, 1},
                                           {36, 2}, {46, 3},   {56, 4}, {90, 4}};
  for (const auto& g : groups) {
    p.setAge(g.first);
    EXPECT_EQ(p.getAgeGroup(), g.second) << g.first;
  }
}

TEST_F(Refa, RecordsAndFlatParameterFunctions) {
  tRefaParam r{};
  RefaLiftParam::initParameters(r);
  char who[] = "me";
  r.generalParams.originator = who;
  r.personParams.age = 40;
  r.liftingParams.frequency = 5;
  r.liftingParams.period = 30;
  // With the constant distance off, the second lift counts, so its positions are taken over and
  // checked.
  r.liftingDist.constDistance = 0;
  r.liftingDist.secondInitPos = {1, 2, 3};
  r.liftingDist.peak = 0;
  r.liftingDist.peakPos = {-5, -5};  // not checked without a peak
  REFA_SetActiveLiftingParameter(RefaLiftParam());
  EXPECT_EQ(REFA_SetLiftingParameter(&r), 0);
  EXPECT_EQ(REFA_GetActiveLiftingParameter().getOriginator(), "me");
  EXPECT_EQ(REFA_GetActiveLiftingParameter().getSecondInitPos().height, 3);
  // The unused peak position is not taken over either: the depth is 0, not the -5 of the record.
  EXPECT_EQ(REFA_GetActiveLiftingParameter().getPeakPos().depth, 0);
  // Refusals in order; the active task stays.
  tRefaParam bad = r;
  // Weight and age are both wrong, and 113 comes back, so the weight is checked before the age.
  bad.articleParams.weight = -1;
  bad.personParams.age = 3;
  EXPECT_EQ(REFA_SetLiftingParameter(&bad), 113);
  bad = r;
  bad.liftingDist.secondEndPos.depthII = -1;
  EXPECT_EQ(REFA_SetLiftingParameter(&bad), 117);
  // A constant distance takes the bad second position out of the check, and switching the peak on
  // brings the -5 of the peak position into it. The code therefore moves from 117 to 118.
  bad.liftingDist.constDistance = 1;
  bad.liftingDist.peak = 1;
  EXPECT_EQ(REFA_SetLiftingParameter(&bad), 118);
  EXPECT_EQ(REFA_GetActiveLiftingParameter().getAge(), 40);
  tRefaParam got{};
  EXPECT_EQ(REFA_GetLiftingParameter(&got), 0);
  EXPECT_STREQ(got.generalParams.originator, "me");
  EXPECT_STREQ(got.generalParams.operation, "");
  EXPECT_EQ(got.liftingDist.constDistance, 0);
  // The strings in the record belong to the caller after REFA_GetLiftingParameter and are released
  // here. The call also puts the record back to its defaults: one person, constant distance, age
  // 0.
  EXPECT_EQ(REFA_DestroyLiftingParameterContent(&got), 0);
  EXPECT_EQ(got.generalParams.originator, nullptr);
  EXPECT_EQ(got.generalParams.operation, nullptr);
  EXPECT_EQ(got.personParams.numPersons, 1);
  EXPECT_EQ(got.liftingDist.constDistance, 1);
  EXPECT_EQ(got.personParams.age, 0);
  EXPECT_EQ(REFA_SetLiftingParameter(nullptr), 1);
  EXPECT_EQ(REFA_GetLiftingParameter(nullptr), 1);
}

// ------------------------------------------------------------ file

TEST_F(Refa, FileRoundTripAndRefusals) {
  TempDir dir;
  RefaLiftParam p = Valid();
  // A string has to fit between quotes on one line of the file, so double quotes come back as
  // single ones and the line break as a space.
  p.setOriginator("say \"hi\"\nthere");
  p.setArticle("box");
  // Numbers are written with six significant digits, so this weight becomes 123.457 in the file.
  p.setArticleWeight(123.456789);
  p.setTrainingState(RTS_WEAK_TRAINED);
  p.setNumPersons(2);
  p.setExtraWork(true);
  p.setConstDistance(false);
  p.setSecondInitPos({5, 6, 7});
  p.setSecondEndPos({8, 9, 10});
  p.setPeak(true);
  p.setPeakPos({11, 120});
  const std::string file = dir.file("task.rlp");
  p.writeParameters(file);
  const std::string text = TempDir::read(file);
  EXPECT_NE(text.find("ARTICLE_WEIGHT = 123.457\n"), std::string::npos) << text;
  EXPECT_NE(text.find("TRAINING_STATE = WEAK_TRAINED\n"), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 2), "\n\n");
  RefaLiftParam back;
  back.readParameters(file);
  EXPECT_EQ(back.getOriginator(), "say 'hi' there");
  EXPECT_EQ(back.getArticle(), "box");
  EXPECT_EQ(back.getTrainingState(), RTS_WEAK_TRAINED);
  EXPECT_EQ(back.getNumPersons(), 2);
  EXPECT_TRUE(back.getExtraWork());
  EXPECT_FALSE(back.getConstDistance());
  EXPECT_EQ(back.getSecondEndPos().depthII, 9);
  EXPECT_TRUE(back.getPeak());
  EXPECT_EQ(back.getPeakPos().height, 120);

  // Constant distance and no peak: no second lift or peak lines.
  RefaLiftParam q = Valid();
  q.writeParameters(file);
  const std::string plain = TempDir::read(file);
  EXPECT_EQ(plain.find("SECOND"), std::string::npos);
  EXPECT_EQ(plain.find("PEAKPOS"), std::string::npos);
  // Reading changes just what the file names: without lines for the second lift, the position set
  // beforehand survives. Text after the last expected entry is not looked at, so the garbage does
  // no harm.
  RefaLiftParam keep;
  keep.setSecondInitPos({4, 4, 4});
  keep.readParameters(dir.write("extra.rlp", plain + "GARBAGE = = \"\n"));
  EXPECT_EQ(keep.getSecondInitPos().depthI, 4);

  // Changes one place in the valid file. If the text to replace is missing, the expectation
  // reports it and string::replace then throws std::out_of_range, so a case cannot pass by testing
  // an unchanged file.
  const auto replace = [&](const std::string& from, const std::string& to) {
    std::string s = plain;
    const auto at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    s.replace(at, from.size(), to);
    return s;
  };
  // Code 124 stands for a file that cannot be parsed: entries out of order, a missing equals sign,
  // a quoted keyword, a number too large for its field, or an early end. Values that parse but lie
  // out of range give the same codes as the setters.
  const std::pair<std::string, int> cases[] = {
      {replace("NUM_PERSONS = 1", "NUM_PERSONS = 3"), 119},
      {replace("NUM_PERSONS = 1", "NUM_PERSONS = 1e20"), 124},
      {replace("TRAINING_STATE = WELL_TRAINED", "TRAINING_STATE = \"WELL_TRAINED\""), 124},
      {replace("ARTICLE_LENGTH = 0\nARTICLE_WIDTH = 0", "ARTICLE_WIDTH = 0\nARTICLE_LENGTH = 0"),
       124},
      {replace("ARTICLE_LENGTH = 0", "ARTICLE_LENGTH 0"), 124},
      {replace("INITPOS_FIRST_DEPTH_I = 20", "INITPOS_FIRST_DEPTH_I = -20"), 117},
      {replace("AGE_OF_PERSON = 30", "AGE_OF_PERSON = 12"), 114},
      {plain.substr(0, plain.size() / 2), 124},
  };
  // A task with an article name is made active first, so that the check for "box" after the loop
  // shows that no failed read replaced it.
  REFA_SetActiveLiftingParameter(p);
  for (const auto& c : cases) {
    EXPECT_EQ(REFA_ReadLiftingParameter(dir.write("bad.rlp", c.first).c_str()), c.second)
        << c.first;
  }
  EXPECT_EQ(REFA_ReadLiftingParameter(dir.file("none.rlp").c_str()), 121);
  EXPECT_EQ(REFA_GetActiveLiftingParameter().getArticle(), "box");
  // A fraction is cut off, not rounded, before the range check: 2.9 persons become 2, not a
  // refused 3.
  EXPECT_EQ(REFA_ReadLiftingParameter(
                dir.write("two.rlp", replace("NUM_PERSONS = 1", "NUM_PERSONS = 2.9")).c_str()),
            0);
  EXPECT_EQ(REFA_GetActiveLiftingParameter().getNumPersons(), 2);
  // A default task is no valid task: its age 0 is refused on reading.
  REFA_SetActiveLiftingParameter(RefaLiftParam());
  // Writing does not check the values, so even this task can be saved.
  EXPECT_EQ(REFA_WriteLiftingParameter(file.c_str()), 0);
  EXPECT_EQ(Code([&] { RefaLiftParam().readParameters(file); }), 114);
  // A failed write keeps the old file.
  EXPECT_EQ(REFA_WriteLiftingParameter(dir.path().c_str()), 123);
  // A missing directory gives 121, the code that a missing file gives on reading, while a
  // directory as the target gives 123.
  EXPECT_EQ(REFA_WriteLiftingParameter(dir.file("no/dir.rlp").c_str()), 121);
  EXPECT_EQ(REFA_WriteLiftingParameter(nullptr), 1);
}

// ------------------------------------------------------------ lookups

TEST_F(Refa, IntervalLookups) {
  // Both lookups return a class from 0 to the number of bounds. The right-open one counts the
  // bounds that are less than or equal to the value, so 15 is in class 1. The left-open one counts
  // those below the value, so 5 stays in class 1 and 5.1 moves to class 2.
  const std::vector<double> lower = {15, 25, 35, 45, 55, 65, 75, 85};
  const std::vector<double> period = {1, 5, 10, 30, 60, 120, 240};
  EXPECT_EQ(RefaLiftCalc::getIntervalIndexRightOpen(lower, 15), 1);
  EXPECT_EQ(RefaLiftCalc::getIntervalIndexRightOpen(lower, 14.9), 0);
  EXPECT_EQ(RefaLiftCalc::getIntervalIndexRightOpen(lower, 85), 8);
  EXPECT_EQ(RefaLiftCalc::getIntervalIndexLeftOpen(period, 5), 1);
  EXPECT_EQ(RefaLiftCalc::getIntervalIndexLeftOpen(period, 5.1), 2);
  EXPECT_EQ(RefaLiftCalc::getIntervalIndexLeftOpen(period, 240), 6);
  EXPECT_EQ(RefaLiftCalc::getIntervalIndexLeftOpen(period, 241), 7);
  EXPECT_EQ(RefaLiftCalc::getIntervalIndexLeftOpen(period, 1), 0);
  // NaN compares false with each bound, so the search runs off the end and gives 7, the number of
  // bounds.
  EXPECT_EQ(RefaLiftCalc::getIntervalIndexLeftOpen(period, NAN), 7);
}

TEST_F(Refa, TableStreams) {
  // The stream must hold exactly 11 numbers, with white space allowed after them. One number too
  // many gives 133; too few, or text that is no number, gives 129, even when it follows a complete
  // table.
  const std::pair<std::string, int> cases[] = {
      {"0 1 2 3 4 5 6 7 8 9 10\n\n", 0}, {"0 1 2 3 4 5 6 7 8 9 10 11", 133},
      {"0 1 2 3 4 5 6 7 8 9", 129},      {"0 1 2 3 4 5 6 7 8 9 x", 129},
      {"0 1 2 3 4 5 6 7 8 9 10 x", 129},
  };
  for (const auto& c : cases) {
    std::istringstream in(c.first);
    std::vector<double> table;
    EXPECT_EQ(Code([&] { RefaLiftCalc::importValues(in, table, 11); }), c.second) << c.first;
    // After a refusal the table is empty, with no half-read values left in it.
    EXPECT_EQ(table.size(), c.second ? 0u : 11u);
  }
  // The integer form refuses negative entries, because its values serve as column numbers of the
  // weight table.
  std::istringstream negative("0 1\n-1 0\n");
  std::vector<std::vector<int>> index;
  EXPECT_EQ(Code([&] { RefaLiftCalc::importValues(negative, index, 2, 2); }), 129);
  EXPECT_TRUE(index.empty());
}

// ------------------------------------------------------------ calculation

// Fixture tables with distinct values in a copy of the run-time directory.
struct Fixture {
  TempDir rt;
  Fixture() {
    std::filesystem::create_directory(rt.file("refa"));
    std::ostringstream small, tall, grasp, freq, index, weights;
    // Eleven heights bound ten intervals. The small table ends at 170 and the tall one at 200, so
    // picking the wrong table changes the interpolated force.
    for (int i = 0; i < 11; ++i) {
      small << i * 17 << " ";
      tall << i * 20 << " ";
    }
    // Three rows, one per depth zone, belong to each of the ten heights. The values rise by
    // different steps along rows and columns, so a swapped index shows: row 16, column 4 holds 150
    // + 48 + 2.8 + 0.64 = 201.44.
    for (int r = 0; r < 30; ++r, grasp << "\n") {
      for (int c = 0; c < 10; ++c) grasp << 150 + 3 * r + 0.7 * c + 0.01 * r * c << " ";
    }
    // Seven period bounds make eight rows. The row length of 45 must match the stride with which
    // the port cuts up the file.
    for (int p = 0; p < 8; ++p, freq << "\n") {
      for (int f = 0; f < 45; ++f) freq << 1 - 0.01 * p - 0.005 * f << " ";
    }
    // Eight bounds for the lower height make nine rows, and nine for the upper height make ten
    // columns. The entries run from 0 to 3.
    for (int i = 0; i < 9; ++i, index << "\n") {
      for (int j = 0; j < 10; ++j) index << (i + j) % 4 << " ";
    }
    // The width of this table follows from the index table: its largest entry 3 plus one makes
    // four columns. Changing the modulus above means changing this count too.
    for (int k = 0; k < 8; ++k, weights << "\n") {
      for (int c = 0; c < 4; ++c) weights << 1 - 0.02 * k - 0.05 * c << " ";
    }
    rt.write("refa/StartHeightSmall.dat", small.str() + "\n");
    rt.write("refa/StartHeightTall.dat", tall.str() + "\n");
    rt.write("refa/GraspHeights.dat", grasp.str());
    rt.write("refa/FrequencyForces.dat", freq.str());
    rt.write("refa/TorsoWeightIndex.dat", index.str());
    rt.write("refa/TorsoWeights.dat", weights.str());
  }
};

const char kPort[] = R"PY(import sys
d = sys.argv[1]
def rd(n): return [float(x) for x in open(d + '/refa/' + n).read().split()]
small, tall = rd('StartHeightSmall.dat'), rd('StartHeightTall.dat')
g = rd('GraspHeights.dat'); G = [g[10*r:10*r+10] for r in range(30)]
f = rd('FrequencyForces.dat'); FF = [f[45*p:45*p+45] for p in range(8)]
ti = [int(x) for x in rd('TorsoWeightIndex.dat')]; TI = [ti[10*i:10*i+10] for i in range(9)]
w = rd('TorsoWeights.dat'); m = max(ti) + 1; TW = [w[m*k:m*k+m] for k in range(8)]
FC = [1.5,2.5,3.5,4.5,5.5,6.5,7.5,8.5,9.5,15,25,35,45,55,65,75,85,95,150,250,350,450,550,650,750,850,950,1500,2500,3500,4500,5500,6500,7500,8500,9500,15000,25000,35000,45000]
PC = [1,5,10,30,60,120,240]; LH = [15,25,35,45,55,65,75,85]; UH = [0,30,50,70,90,110,130,150,170]; RC = [0.2,0.4,1,2,4,8,16]
def ro(b, x):
    if x < b[0]: return 0
    for i in range(1, len(b)):
        if x < b[i]: return i
    return len(b)
def lo(b, x):
    if x <= b[0]: return 0
    for i in range(1, len(b)):
        if x <= b[i]: return i
    return len(b)
def force(d1, h1, d2, h2, bh):
    T = small if bh < 1650 else tall
    mm = max(d1, d2)
    def lu(h):
        c = ro(T, h)
        return (0, 0) if c == 0 else (9, 9) if c == 10 else (c - 1, c)
    L1, U1 = lu(h1); L2, U2 = lu(h2)
    a, b = (0, 0) if mm <= 25 else (1, 1) if mm <= 51 else (1, 2) if mm <= 69 else (2, 2)
    def v(r, c): return (G[3*r+a][c] + G[3*r+b][c]) * 0.5
    A, B, X, Y = v(L2, L1), v(U2, L1), v(L2, U1), v(U2, U1)
    dT2 = T[U2] - T[L2]
    if dT2 >= 1e-6:
        A = A + (h2 - T[L2]) * (B - A) / dT2; X = X + (h2 - T[L2]) * (Y - X) / dT2
    dT1 = T[U1] - T[L1]
    return A + (h1 - T[L1]) * (X - A) / dT1 if dT1 >= 1e-6 else A
out = []
for line in open(sys.argv[2]):
    v = [float(x) for x in line.split()]
    sex, bh, age, tr, pers, hands, extra, freq, per, const, peak = v[:11]
    pos = v[11:]
    grp = 0 if age < 19 else 1 if age < 36 else 2 if age < 46 else 3 if age < 56 else 4
    ga = ([0.7,1.0,0.95,0.85,0.8] if sex == 20561 else [0.5,0.6,0.55,0.5,0.4])[grp]
    pf = [1.25,1.0,0.75][int(tr)] * (1.0 if pers == 1 else 0.85) * (0.6 if hands == 1 else 1.0)
    state = [0]
    def seg(d1, h1, d2, h2):
        fo = force(d1, h1, d2, h2, bh)
        bent = h1 < 70 or h2 < 70; state[0] = 1 if bent else 0
        mf = fo * (0.9 if bent else 1.0) * ga * pf
        fac = FF[lo(PC, per)][lo(FC, freq)] * TW[lo(RC, freq / per)][TI[ro(LH, min(h1, h2))][ro(UH, max(h1, h2))]]
        return (mf * fac * (0.8 if extra else 1.0) * 0.1, fo, mf)
    def lift(s, e, pk):
        if not peak:
            ev = [seg(s[0], s[2], e[0], e[2])]
            if s[1] >= 1e-5 and e[1] >= 1e-5: ev.append(seg(s[1], s[2], e[1], e[2]))
            elif s[1] >= 1e-5: ev.append(seg(s[1], s[2], e[0], e[2]))
            elif e[1] >= 1e-5: ev.append(seg(s[0], s[2], e[1], e[2]))
            return [sum(x[i] for x in ev) / len(ev) for i in range(3)]
        a = seg(s[0], s[2], pk[0], pk[1]); b = seg(pk[0], pk[1], e[0], e[2])
        return list(a if a[0] < b[0] else b)
    r = lift(pos[0:3], pos[3:6], pos[12:14])
    if not const:
        r2 = lift(pos[6:9], pos[9:12], pos[12:14]); r = [(x + y) * 0.5 for x, y in zip(r, r2)]
    out.append(' '.join(repr(x) for x in r + [state[0]]))
open(sys.argv[3], 'w').write('\n'.join(out))
)PY";

TEST_F(Refa, LoadLimitAgainstAPythonPort) {
  Fixture fx;
  // Declared after the fixture, so the variable is restored before the directory it points to is
  // deleted.
  korvel_test::ScopedEnv env("KORVEL_RT", fx.rt.path());
  // The cases cover the branches of the port. The third has a second depth at the start alone, the
  // fourth at the end alone and the fifth at both; results are then averaged over the two
  // evaluations. The sixth averages two different lifts, the seventh goes over a peak, where the
  // part with the lower limit counts, and the eighth combines both. A body height of 1650 already
  // belongs to the tall table.
  struct Case {
    long sex;
    double bh, age;
    int tr, pers, hands, extra;
    double freq, per;
    int cnst, peak;
    // The order is that of the port's slices: start and end of the first lift, start and end of
    // the second, each as depth I, depth II and height, then depth and height of the peak.
    double pos[14];
  } cases[] = {
      {GENDER_MAN,
       1750,
       30,
       0,
       1,
       2,
       0,
       10,
       60,
       1,
       0,
       {20, 0, 80, 30, 0, 100, 0, 0, 0, 0, 0, 0, 0, 0}},
      {GENDER_WOMAN,
       1600,
       60,
       2,
       2,
       1,
       1,
       960,
       480,
       1,
       0,
       {20, 0, 50, 70, 0, 160, 0, 0, 0, 0, 0, 0, 0, 0}},
      {GENDER_MAN,
       1650,
       17,
       1,
       1,
       2,
       0,
       3,
       1,
       1,
       0,
       {10, 40, 15, 60, 0, 140, 0, 0, 0, 0, 0, 0, 0, 0}},
      {GENDER_MAN,
       1800,
       40,
       0,
       1,
       2,
       0,
       50,
       1.5,
       1,
       0,
       {10, 0, 30, 52, 75, 99.9, 0, 0, 0, 0, 0, 0, 0, 0}},
      {GENDER_WOMAN,
       1700,
       50,
       1,
       1,
       2,
       0,
       200,
       120,
       1,
       0,
       {10, 30, 5, 20, 80.9, 199, 0, 0, 0, 0, 0, 0, 0, 0}},
      {GENDER_MAN,
       1700,
       25,
       0,
       1,
       2,
       0,
       20,
       30,
       0,
       0,
       {10, 0, 100, 40, 0, 120, 60, 65, 10, 26, 0, 90, 0, 0}},
      {GENDER_MAN,
       1700,
       25,
       0,
       1,
       2,
       1,
       20,
       30,
       1,
       1,
       {10, 0, 30, 40, 0, 130, 0, 0, 0, 0, 0, 0, 50, 180}},
      {GENDER_WOMAN,
       1500,
       45,
       2,
       2,
       1,
       0,
       7,
       10,
       0,
       1,
       {70, 0, 80, 5, 0, 100, 30, 0, 90, 20, 0, 40, 25, 150}},
  };
  std::ostringstream lines;
  // Seventeen significant digits carry a double through text unchanged, so Python calculates with
  // the same 99.9 as the C++ side.
  lines.precision(17);
  std::vector<tRefaLiftResult> got;
  for (const Case& c : cases) {
    lines << c.sex << " " << c.bh << " " << c.age << " " << c.tr << " " << c.pers << " " << c.hands
          << " " << c.extra << " " << c.freq << " " << c.per << " " << c.cnst << " " << c.peak;
    for (double v : c.pos) lines << " " << v;
    lines << "\n";
    RefaLiftParam p;
    p.setAge(c.age);
    p.setTrainingState(static_cast<tRefaTrainingState>(c.tr));
    p.setNumPersons(c.pers);
    p.setNumHands(c.hands);
    p.setExtraWork(c.extra != 0);
    p.setFrequency(c.freq);
    p.setPeriod(c.per);
    p.setConstDistance(c.cnst != 0);
    p.setPeak(c.peak != 0);
    p.setFirstInitPos({c.pos[0], c.pos[1], c.pos[2]});
    p.setFirstEndPos({c.pos[3], c.pos[4], c.pos[5]});
    p.setSecondInitPos({c.pos[6], c.pos[7], c.pos[8]});
    p.setSecondEndPos({c.pos[9], c.pos[10], c.pos[11]});
    p.setPeakPos({c.pos[12], c.pos[13]});
    // The calculation takes no task as an argument; it works on the active one, which must be set
    // before each call.
    REFA_SetActiveLiftingParameter(p);
    const tRefaManData man{c.sex, c.bh};
    tRefaLiftResult r{};
    EXPECT_EQ(REFA_CalculateLiftingResult(&man, &r), 0);
    got.push_back(r);
  }
  TempDir dir;
  const std::string in = dir.write("cases.txt", lines.str());
  const std::string out = dir.file("out.txt");
  const std::string script = dir.write("port.py", kPort);
  // Without the output file there is nothing to compare, so a failed run ends the test here.
  ASSERT_EQ(korvel_test::RunTool({"/usr/bin/python3", script, fx.rt.path(), in, out}), 0);
  std::istringstream expected(TempDir::read(out));
  for (const tRefaLiftResult& r : got) {
    // The port writes 0 or 1 for the bent state, so the -1 survives only if its output runs short,
    // and the comparison then fails.
    double limit = 0, force = 0, maxForce = 0, bent = -1;
    expected >> limit >> force >> maxForce >> bent;
    EXPECT_NEAR(r.loadLimit, limit, 1e-9);
    EXPECT_NEAR(r.force, force, 1e-9);
    EXPECT_NEAR(r.maxForce, maxForce, 1e-9);
    // The state is that of the part evaluated last. In the seventh case this is the way from the
    // peak at 180 down to 130, so it is 0 although the lift starts at 30.
    EXPECT_EQ(r.bentState, bent);
    // Keeps the comparison from passing on two zeros; the fixture's forces start at 150.
    EXPECT_GT(r.force, 100);
  }
}

TEST_F(Refa, FactorsRefusalsAndTheShippedTables) {
  const tRefaManData man{GENDER_MAN, 1750};
  tRefaLiftResult r{};
  // Nothing set: the default age 0 has no age group.
  REFA_SetActiveLiftingParameter(RefaLiftParam());
  EXPECT_EQ(REFA_CalculateLiftingResult(&man, &r), 114);
  // Shipped neutral tables: force 230, load limit 23 kg x the person factors.
  RefaLiftParam p = Valid();
  REFA_SetActiveLiftingParameter(p);
  ASSERT_EQ(REFA_CalculateLiftingResult(&man, &r), 0);
  EXPECT_DOUBLE_EQ(r.force, 230);
  // The factor 1.25 is for the well trained state, the default; a man of 30, one person and two
  // hands each count as 1.
  EXPECT_DOUBLE_EQ(r.maxForce, 1.25 * 230);
  EXPECT_DOUBLE_EQ(r.loadLimit, 1.25 * 23);
  EXPECT_EQ(r.bentState, RBS_NOT_BENT);
  RefaLiftParam w = Valid();
  w.setAge(60);
  w.setTrainingState(RTS_WEAK_TRAINED);
  w.setNumPersons(2);
  w.setNumHands(1);
  // A start height of 50 is below 70, which makes the lift bent and adds the factor 0.9.
  w.setFirstInitPos({20, 0, 50});
  REFA_SetActiveLiftingParameter(w);
  const tRefaManData woman{GENDER_WOMAN, 1600};
  ASSERT_EQ(REFA_CalculateLiftingResult(&woman, &r), 0);
  // The factors in order: bent 0.9, a woman of 56 or older 0.4, weakly trained 0.75, two persons
  // 0.85, one hand 0.6. Together they leave about 31.67 of the 230.
  EXPECT_DOUBLE_EQ(r.maxForce, 230 * 0.9 * 0.4 * 0.75 * 0.85 * 0.6);
  EXPECT_EQ(r.bentState, RBS_BENT);

  // Each case changes one thing in a valid task and probes a limit from both sides where it has
  // one. Depth 80.9 passes and 81 does not, height 199.9 passes and 200 does not, while a period
  // of 480 is itself still allowed. The setters accept all these values; the calculation refuses
  // them.
  struct Case {
    std::function<void(RefaLiftParam&, tRefaManData&)> change;
    int code;
  } cases[] = {
      {[](RefaLiftParam& q, tRefaManData&) {
         q.setFirstEndPos({81, 0, 100});
       },
       126},
      {[](RefaLiftParam& q, tRefaManData&) {
         q.setFirstEndPos({80.9, 0, 100});
       },
       0},
      {[](RefaLiftParam& q, tRefaManData&) {
         q.setFirstEndPos({10, 0, 200});
       },
       127},
      {[](RefaLiftParam& q, tRefaManData&) {
         q.setFirstEndPos({10, 0, 199.9});
       },
       0},
      {[](RefaLiftParam& q, tRefaManData&) { q.setPeriod(480); }, 0},
      {[](RefaLiftParam& q, tRefaManData&) { q.setPeriod(480.5); }, 128},
      {[](RefaLiftParam&, tRefaManData& m) { m.sex = GENDER_CHILD; }, 130},
      {[](RefaLiftParam& q, tRefaManData&) {
         q.setTrainingState(static_cast<tRefaTrainingState>(3));
       },
       132},
  };
  for (Case& c : cases) {
    RefaLiftParam q = Valid();
    tRefaManData m = man;
    c.change(q, m);
    REFA_SetActiveLiftingParameter(q);
    // The -1 values show that a refused calculation leaves the caller's result untouched.
    tRefaLiftResult kept{RBS_BENT, -1, -1, -1};
    EXPECT_EQ(REFA_CalculateLiftingResult(&m, &kept), c.code);
    if (c.code != 0) {
      EXPECT_EQ(kept.loadLimit, -1);
    }
  }
  // The flat record is not checked for the numbers of persons and hands when it is set, unlike the
  // setters of the class. Three persons or no hands get as far as the calculation, which refuses
  // them with the same codes 119 and 120.
  tRefaParam raw{};
  RefaLiftParam::initParameters(raw);
  raw.personParams = {3, RTS_WELL_TRAINED, 30};
  raw.liftingParams = {2, 0, 1, 1};
  ASSERT_EQ(REFA_SetLiftingParameter(&raw), 0);
  EXPECT_EQ(REFA_CalculateLiftingResult(&man, &r), 119);
  // The persons are put right first, so that the hands are the one thing left to refuse.
  raw.personParams.numPersons = 1;
  raw.liftingParams.numHands = 0;
  ASSERT_EQ(REFA_SetLiftingParameter(&raw), 0);
  EXPECT_EQ(REFA_CalculateLiftingResult(&man, &r), 120);
  EXPECT_EQ(REFA_CalculateLiftingResult(nullptr, &r), 1);
}

TEST_F(Refa, FailedTableLoadIsRetried) {
  Fixture fx;
  korvel_test::ScopedEnv env("KORVEL_RT", fx.rt.path());
  REFA_SetActiveLiftingParameter(Valid());
  const tRefaManData man{GENDER_MAN, 1750};
  tRefaLiftResult r{};
  const std::string good = TempDir::read(fx.rt.file("refa/TorsoWeightIndex.dat"));
  // The good file starts with "0 ", which substr(2) cuts off, so the first entry turns into -1 and
  // the number of entries stays right.
  fx.rt.write("refa/TorsoWeightIndex.dat", "-1 " + good.substr(2));
  EXPECT_EQ(REFA_CalculateLiftingResult(&man, &r), 129);
  fx.rt.write("refa/TorsoWeightIndex.dat", good + " 0");
  EXPECT_EQ(REFA_CalculateLiftingResult(&man, &r), 133);
  std::filesystem::remove(fx.rt.file("refa/TorsoWeightIndex.dat"));
  EXPECT_EQ(REFA_CalculateLiftingResult(&man, &r), 121);
  // No resetTables() comes between these calls: a failed load must not be remembered, or this call
  // would fail as well.
  fx.rt.write("refa/TorsoWeightIndex.dat", good);
  EXPECT_EQ(REFA_CalculateLiftingResult(&man, &r), 0);
  EXPECT_GT(r.loadLimit, 0);
}

// ------------------------------------------------------------ manikin

class RefaMan : public kvs_test::KvsSession {};

TEST_F(RefaMan, DepthHeightAndManData) {
  const long man = Create("Man");
  ASSERT_GT(man, 0);
  ASSERT_EQ(KVS_SetActiveManikin(man), KVSERR_OK);
  tRefaManData data{};
  ASSERT_EQ(REFA_UtilGetManData(man, &data), 0);
  EXPECT_EQ(data.sex, GENDER_MAN);
  EXPECT_GT(data.bodyHeight, 1500);
  // Centre of gravity of one named element; the mass is not wanted, so its pointer is null.
  const auto cog = [&](const char* e) {
    long found = 0;
    t3DPoint c{};
    EXPECT_EQ(KVS_CalcMassAndCOG(man, KVS_COG_ONLY, e, &found, nullptr, &c), KVSERR_OK);
    return c;
  };
  const auto point = [&](const char* n) {
    long id = 0;
    t3DPoint p{};
    EXPECT_EQ(KVS_MapName2Id(man, MPM_BODYPOINT, n, &id), KVSERR_OK);
    EXPECT_EQ(KVS_GetBodyPointCoords(man, id, &p), KVSERR_OK);
    return p;
  };
  long pelvis = 0;
  ASSERT_EQ(KVS_MapName2Id(man, MPM_ELEMENT, "BEC", &pelvis), KVSERR_OK);
  t3DPoint o{};
  t3DVector x{}, y{}, z{};
  ASSERT_EQ(KVS_GetElementCoordSys(man, pelvis, &o, &x, &y, &z), KVSERR_OK);
  // Depth is measured horizontally along the element's y axis. Dividing by the length of the axis
  // in the xy plane makes up for a tilted element, whose y axis has a part in z.
  const double len = std::hypot(y.x, y.y);
  const t3DPoint r = cog("HAR"), l = cog("HAL");
  const t3DPoint q1 = point("FUR_3_6"), q2 = point("FUL_3_6");
  // The mean z of these two body points is the level from which the height is measured.
  const double qz = (q1.z + q2.z) / 2;
  // Mode 1 measures to the first centre of gravity alone, mode 2 to the midpoint between both.
  for (int mode : {1, 2}) {
    const t3DPoint p = mode == 1 ? r : t3DPoint{(r.x + l.x) / 2, (r.y + l.y) / 2, (r.z + l.z) / 2};
    double depth = 0, height = 0;
    ASSERT_EQ(REFA_UtilCalcManDepthHeight(man, mode, &depth, &height), 0);
    // The coordinates are divided by 10 for the lifting parameters, so an offset of 300 gives a
    // depth of 30. The absolute value drops the direction along the axis.
    EXPECT_NEAR(depth, std::fabs(((p.x - o.x) * y.x + (p.y - o.y) * y.y) / len) / 10, 1e-9);
    EXPECT_NEAR(height, std::fabs(p.z - qz) / 10, 1e-9);
  }
  double depth = 0, height = 0;
  EXPECT_EQ(REFA_UtilCalcManDepthHeight(man, 3, &depth, &height), 1);
  EXPECT_EQ(REFA_UtilCalcManDepthHeight(man, 1, nullptr, &height), 1);
  // An id that belongs to no manikin gives a different code from each function, 1010 here and 1002
  // for the manikin data.
  EXPECT_EQ(REFA_UtilCalcManDepthHeight(man + 1000, 1, &depth, &height), 1010);
  EXPECT_EQ(REFA_UtilGetManData(man + 1000, &data), 1002);
}

}  // namespace KORVEL_UNITY_ID
