// The assessment error family, the NASA discomfort classes, their tables,
// the NASA_ and JC_ functions and the joint capacity report, on the
// standard Man of the shipped installation.
#include "misc/process/NasaDisComfCalc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "base/memory.h"
#include "misc/process/NasaDisComfCalcCache.h"
#include "misc/process/errors.h"
#include "misc/process/nasakernel.h"
#include "misc/report/analysis_reports.h"
#include "misc/report/joint_capacity.h"
#include "misc/tests/misc_test_support.h"
#include "ngkernel/flat_interface/tests/kvs_session.h"
#include "testsupport/kernel_installation.h"

// Reaches the calculation's internals.
class NasaDisComfCalcTest {
 public:
  static std::vector<long> Joints(const NasaDisComfCalc& c, tNasaDiscomfBodyRegion region) {
    return c.getAnalysisJoints(region);
  }
  // The element list is fresh on each call, but the factors go into the caller's vector, so a
  // caller that uses one vector for two joints clears it in between.
  static std::vector<std::string> Outside(const NasaDisComfCalc& c, long joint,
                                          std::vector<double>* factors) {
    std::vector<std::string> elements;
    c.calcOutsideElems(joint, elements, *factors);
    return elements;
  }
  // Builds the outside chain once and passes the same elements and factors to both calculations,
  // so the returned weight and the vector in r describe the same chain. r is relative to the
  // joint, not a point in space.
  static double Weight(const NasaDisComfCalc& c, long joint, t3DVector* r) {
    std::vector<std::string> elements;
    std::vector<double> factors;
    c.calcOutsideElems(joint, elements, factors);
    *r = c.calcRelativeChainCoG(joint, elements, factors);
    return c.calcChainWeight(elements, factors);
  }
  static double SuppFactor(const NasaDisComfCalc& c, const std::string& element) {
    return c.getSuppFactor(element);
  }
  static double ElementWeight(const NasaDisComfCalc& c, const std::string& element) {
    return c.getBodyPartWeight(element);
  }
  static NasaDisComfCalcCache& Cache(const NasaDisComfCalc& c) { return c.cache(); }
  // k arrives as a plain int and is cast to the index type here, so that tables of cases and loops
  // can use 0 to 2.
  static double DoF(const NasaDisComfCalc& c, long joint, const t3DAngle a, const t3DDof& l,
                    int k) {
    return c.calcPostureValueDoF(joint, a, l, static_cast<NasaDisComfCalc::DofIndex>(k));
  }
  static double Space(double w1, double w2, double q1, double q2) {
    return NasaDisComfCalc::calcPostureValueSpace(w1, w2, q1, q2);
  }
};

namespace KORVEL_UNITY_ID {

// ------------------------------------------------------------ errors

TEST(AssessmentErrors, ClassesCodesAndCopies) {
  // Holds a reference, so the concrete error keeps its type and the virtual calls reach it. A
  // BaseError by value would slice it. The errors must therefore be named locals that outlive the
  // table.
  struct Case {
    const BaseError& error;
    std::string cls;
    long number;
  };
  const ProcessError process(PROCERR_VALUE_OUT_OF_RANGE, "a.cpp", 7);
  // The last argument is not the error number: this error is built with 12 and must report 302,
  // which comes from its code. For the ProcessError above both happen to be 7.
  const NasaError nasa(NASAERR_ADD_LOAD, "NasaDisComfParam", 12);
  const NioshError niosh(NIOSHERR_RWL_ZERO, "n", 1);
  const RefaError refa(REFAERR_GENDER, "r", 2);
  const ZeftaError zefta(ZEFTAERR_PERCENTILE, "z", 3);
  const MirthError mirth(MIRTH_INVALID_BODY_SIDE, "m", 4);
  const GuiBaseError gui("g", 5);
  // An error built without a code, as the GuiBaseError is, reports -1.
  const Case cases[] = {{process, "ProcessError", 7}, {nasa, "NasaError", 302},
                        {niosh, "NioshError", 308},   {refa, "RefaError", 130},
                        {zefta, "ZeftaError", 21},    {mirth, "MirthError", 7},
                        {gui, "GuiBaseError", -1}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.error.getErrorClass(), c.cls);
    EXPECT_EQ(c.error.getErrorNumber(), c.number) << c.cls;
  }
  EXPECT_EQ(PROC_STEP_FAILED, PROCERR_INVALID_VALUE);
  // Throws a copy and catches it by base reference, so the class name, code, text and number all
  // have to survive the copy constructor and still be reached through BaseError.
  try {
    throw ProcessError(process);
  } catch (const BaseError& caught) {
    EXPECT_EQ(caught.getErrorClass(), "ProcessError");
    EXPECT_EQ(caught.getErrorNumber(), 7);
    EXPECT_EQ(caught.getMessage(), "a.cpp");
    EXPECT_EQ(caught.getNumber(), 7);
  }
}

// ------------------------------------------------------------ parameters

tNasaDiscomfParam Record(std::vector<tNasaDiscomfAddLoad>* loads, std::vector<int32_t>* regions) {
  // The record only borrows the vectors' storage, so both vectors must stay alive and unresized
  // while it is in use. A null vector gives count 0 with a null array.
  tNasaDiscomfParam p{};
  p.analysis = NDA_POSTURE;
  p.numAddLoads = loads ? static_cast<int32_t>(loads->size()) : 0;
  p.addLoads = loads ? loads->data() : nullptr;
  p.numBodyRegions = regions ? static_cast<int32_t>(regions->size()) : 0;
  p.bodyRegions = regions ? regions->data() : nullptr;
  return p;
}

TEST(NasaParam, RecordsLoadsAndRegions) {
  // Four entries leave two: the second head load replaces the first, and the zero load on the left
  // foot is dropped. The sum is then 20 + 55 = 75. The hand load of exactly 55 is the largest
  // accepted one, as 55.01 is refused further down.
  std::vector<tNasaDiscomfAddLoad> loads = {
      {NDL_HEAD, 10}, {NDL_HEAD, 20}, {NDL_LEFT_FOOT, 0}, {NDL_RIGHT_HAND, 55.0}};
  // The record constructor sorts regions and drops duplicates, so 3, 1, 1 becomes 1, 3. Region 6
  // absorbs the others, so 1, 6, 3 becomes 6 alone.
  struct Case {
    std::vector<int32_t> regions;
    std::vector<int> expected;
  } cases[] = {{{1, 6, 3}, {6}}, {{3, 1, 1}, {1, 3}}, {{}, {}}};
  for (Case& c : cases) {
    const NasaDisComfParam p(Record(&loads, c.regions.empty() ? nullptr : &c.regions));
    // begin and end come from two separate calls, so getBodyRegions has to return a reference to
    // one container. Returned by value, the range would span two temporaries.
    std::vector<int> got(p.getBodyRegions().begin(), p.getBodyRegions().end());
    EXPECT_EQ(got, c.expected);
    ASSERT_EQ(p.getAddLoads().size(), 2u);
    EXPECT_EQ(p.getAddLoads()[0].part, NDL_HEAD);
    EXPECT_EQ(p.getAddLoads()[0].load, 20.0);
    EXPECT_EQ(p.getAddLoads()[1].part, NDL_RIGHT_HAND);
    EXPECT_DOUBLE_EQ(p.getSumAddLoads(), 75.0);
  }
  std::vector<tNasaDiscomfAddLoad> over = {{NDL_LEFT_HAND, 55.01}};
  try {
    NasaDisComfParam p(Record(&over, nullptr));
    FAIL();
  } catch (const NasaError& e) {
    EXPECT_EQ(e.getErrorCode(), NASAERR_ADD_LOAD);
  }
  // The load of 1.0 is small, so the part number alone causes the refusal. It is a ProcessError,
  // unlike the NasaError for a load that is too heavy.
  for (int32_t unknown : {7, -1, 56066}) {
    std::vector<tNasaDiscomfAddLoad> part = {{unknown, 1.0}};
    EXPECT_THROW(NasaDisComfParam p(Record(&part, nullptr)), ProcessError) << unknown;
  }
  // A valid region stands first, so the check has to go past the first entry. 0 is refused as
  // well, which lets getBodyRegion use it as its answer for a missing entry.
  for (int32_t unknown : {0, 7, -1, 1577058345}) {
    std::vector<int32_t> region = {NDB_SPINE, unknown};
    EXPECT_THROW(NasaDisComfParam p(Record(nullptr, &region)), ProcessError) << unknown;
  }
  // A count above 0 behind a null array is refused, not read.
  tNasaDiscomfParam null_loads = Record(nullptr, nullptr);
  null_loads.numAddLoads = 3;
  tNasaDiscomfParam null_regions = Record(nullptr, nullptr);
  null_regions.numBodyRegions = 2;
  for (const tNasaDiscomfParam& r : {null_loads, null_regions}) {
    try {
      NasaDisComfParam p(r);
      FAIL();
    } catch (const ProcessError& e) {
      EXPECT_EQ(e.getErrorCode(), PROCERR_NULL_POINTER);
    }
  }
}

TEST(NasaParam, AccessorsAndPlainRecords) {
  NasaDisComfParam p;
  // Adding a zero load for a part without one stores no entry, so getAddLoads lists real loads
  // only.
  p.addAddLoad(NDL_HEAD, 0.0);
  EXPECT_TRUE(p.getAddLoads().empty());
  p.addAddLoad(NDL_HEAD, 10.0);
  p.addAddLoad(NDL_HEAD, 20.0);
  // Preset to a value that neither lookup yields. A hit writes the stored load, and a miss returns
  // false but still overwrites the output with 0, so a caller can't keep a default in it.
  double load = -1;
  EXPECT_TRUE(p.getAddLoad(NDL_HEAD, load));
  EXPECT_EQ(load, 20.0);
  EXPECT_FALSE(p.getAddLoad(NDL_LEFT_HAND, load));
  EXPECT_EQ(load, 0.0);
  EXPECT_THROW(p.addAddLoad(NDL_HEAD, 30.5), NasaError);
  // addBodyRegion drops the repeated spine but keeps it beside the whole body. Only the
  // constructor from a record folds the other regions into the whole body.
  p.addBodyRegion(NDB_SPINE);
  p.addBodyRegion(NDB_WHOLE_BODY);
  p.addBodyRegion(NDB_SPINE);
  EXPECT_EQ(p.getBodyRegions().size(), 2u);
  // An index outside the list, below or above, gives 0 instead of throwing. The result class below
  // differs: its getAnalysisValue throws on a bad index.
  EXPECT_EQ(p.getBodyRegion(-1), 0);
  EXPECT_EQ(p.getBodyRegion(2), 0);
  EXPECT_EQ(p.getBodyRegion(1), NDB_WHOLE_BODY);
  EXPECT_THROW(p.setSuppPartFlag(static_cast<tNasaDiscomfSuppPart>(6), true), ProcessError);
  // 0 and 10 lie just outside the known analysis types.
  for (int type : {0, 10}) {
    EXPECT_THROW(NasaDisComfParam::getUnitStr(static_cast<tNasaDiscomfAnalysis>(type)),
                 ProcessError);
  }
  EXPECT_EQ(NasaDisComfParam::getUnitStr(NDA_TORQUE), "[Nm]");
  EXPECT_EQ(NasaDisComfParam::getMaxAddLoad(NDL_RIGHT_FOOT), 100.0);

  // A default parameter gives a record with analysis 1 and null arrays, and clearParam has to
  // accept such an empty record too.
  tNasaDiscomfParam empty = NasaDisComfParam().getParam();
  EXPECT_EQ(empty.analysis, 1);
  EXPECT_EQ(empty.numAddLoads, 0);
  EXPECT_EQ(empty.addLoads, nullptr);
  EXPECT_EQ(empty.bodyRegions, nullptr);
  NasaDisComfParam::clearParam(empty);
  tNasaDiscomfParam full = p.getParam();
  EXPECT_EQ(full.numBodyRegions, 2);
  EXPECT_EQ(full.bodyRegions[1], NDB_WHOLE_BODY);
  EXPECT_EQ(full.addLoads[0].load, 20.0);
  // clearParam also resets the pointers and counts, so a cleared record reads as empty and not as
  // one with dangling arrays.
  NasaDisComfParam::clearParam(full);
  EXPECT_EQ(full.addLoads, nullptr);
  EXPECT_EQ(full.numBodyRegions, 0);

  NasaDisComfResult result(4);
  EXPECT_THROW(result.getAnalysisValue(0), ProcessError);
  tNasaDiscomfResult none = result.getResult();
  EXPECT_EQ(none.values, nullptr);
  result.addAnalysisValue(NasaDisComfResultValue(9, 0.5));
  tNasaDiscomfResult one = result.getResult();
  EXPECT_EQ(one.manId, 4);
  ASSERT_EQ(one.numValues, 1);
  EXPECT_EQ(one.values[0].joint, 9);
  // Clearing resets the manikin id along with the values, so a cleared result no longer names a
  // manikin.
  NasaDisComfResult::clearResult(one);
  EXPECT_EQ(one.values, nullptr);
  EXPECT_EQ(one.manId, 0);
}

// ------------------------------------------------------------ tables

TEST(NasaTables, StreamCases) {
  struct Case {
    std::string text;
    bool ok;
    // The expected names are in table order, which is sorted by name: GSL comes before GSR
    // although the text has them the other way round.
    std::vector<std::string> names;
  } cases[] = {
      {"GSR 1 2 3\n", true, {"GSR"}},
      {"GSR 1 2 3", false, {}},  // the last number ends at the end
      {"GSR 1 2 3\nGSL", true, {"GSR"}},
      {"GSR 1 2 3\nGSL ", false, {}},
      {"GSR 1 2 3 # note\n# whole line\nGSL\t4\n5\n6\n", true, {"GSL", "GSR"}},
      {"GSR 1 # note\n 2 3\n", false, {}},
      {"GSR 1 2 x\n", false, {}},
      {"G#1 1 2 3\n", true, {"G#1"}},
      {"", true, {}},
      {"# only\n", true, {}},
  };
  // A number needs a character after it, so a row that stops right behind its last digit fails. A
  // bare name at the very end is ignored, but with a blank after it, it opens a row whose numbers
  // are missing. A # starts a comment only between rows: inside a name it belongs to the name, and
  // between the numbers it is an error. A failing text leaves the table empty, even when its first
  // row was complete.
  for (const Case& c : cases) {
    std::istringstream in(c.text);
    NasaDisComfCalc::NameTable table;
    bool ok = true;
    try {
      NasaDisComfCalc::getJointValues(in, 3, table);
    } catch (const NasaError& e) {
      ok = false;
      EXPECT_EQ(e.getErrorCode(), NASAERR_READ_FILE);
    }
    EXPECT_EQ(ok, c.ok) << c.text;
    std::vector<std::string> names;
    for (const auto& row : table) names.push_back(row.first);
    EXPECT_EQ(names, c.names) << c.text;
  }
  // A repeated name is no error: the later row replaces the earlier one as a whole.
  std::istringstream twice("GSR 1 2 3\nGSR 4 5 6\n");
  NasaDisComfCalc::NameTable table;
  NasaDisComfCalc::getJointValues(twice, 3, table);
  EXPECT_EQ(table["GSR"], (std::vector<double>{4, 5, 6}));
  // A file that can't be opened has its own code, apart from the one for text that can't be read.
  try {
    NasaDisComfCalc::getJointValues("/nonexistent/posture.dat", 3, table);
    FAIL();
  } catch (const NasaError& e) {
    EXPECT_EQ(e.getErrorCode(), NASAERR_OPEN_FILE);
  }
}

// ------------------------------------------------------------ on a manikin

class Nasa : public kvs_test::KvsSession {
 protected:
  Nasa() {
    // The tables are static and shared by all calculations in the process. Without this reset, a
    // table loaded by one test would change the next, above all the child case, which depends on
    // no woman's table being loaded yet.
    NasaDisComfCalc::resetTables();
    man_ = Create("Man");
    EXPECT_GT(man_, 0);
    EXPECT_EQ(KVS_SetActiveManikin(man_), KVSERR_OK);
  }
  ~Nasa() override { NasaDisComfCalc::resetTables(); }

  // Uses EXPECT since ASSERT can't be used in a function that returns a value. An unknown name
  // records a failure and returns 0, and the test runs on.
  long Joint(const char* name) const {
    long id = 0;
    EXPECT_EQ(KVS_MapName2Id(man_, MPM_JOINT, name, &id), KVSERR_OK) << name;
    return id;
  }
  t3DPoint Point(long id) const {
    t3DPoint p{};
    EXPECT_EQ(KVS_GetBodyPointCoords(man_, id, &p), KVSERR_OK);
    return p;
  }
  static NasaDisComfParam Param(tNasaDiscomfAnalysis type,
                                std::vector<tNasaDiscomfBodyRegion> regions) {
    NasaDisComfParam p;
    p.setAnalysisType(type);
    for (auto r : regions) p.addBodyRegion(r);
    return p;
  }
  // Gives the start joints of a kernel chain in chain order: between two elements, or the link
  // chain of the first one when second is null.
  std::vector<long> StartJoints(const char* first, const char* second) const {
    tListObject list{};
    EXPECT_EQ(KVS_CalcChainElements(man_, second ? ECT_2_ELEM_CHAIN : ECT_LINKCHAIN, first, second,
                                    &list.names),
              KVSERR_OK);
    std::vector<long> joints;
    for (int i = 0; i < list.names.count; ++i) {
      const std::string e = list.names.names[i];
      // These elements are left out because the calculation's joint lists have no entry for their
      // start joints.
      if (e == "BRK" || e == "SEH" || e == "STE") continue;
      long j = 0;
      EXPECT_EQ(KVS_GetStartJoint(man_, e.c_str(), &j), KVSERR_OK);
      joints.push_back(j);
    }
    // The names were copied into strings and the joints are plain ids, so the kernel's list can be
    // released before returning.
    DestroyListObjectCont(&list, LT_NAMES);
    return joints;
  }

  // The posture value by the rules, from the kernel's angles and limits
  // (default weights 1 1 1).
  double PostureOracle(long joint) const {
    // The hip joint has no posture value. hip_ is -1 until a test sets it, so it must be set
    // before the oracle is used.
    if (joint == hip_) return 0.0;
    t3DAngle a{};
    t3DDof l{};
    EXPECT_EQ(KVS_GetJointAngles(man_, joint, &a), KVSERR_OK);
    EXPECT_EQ(KVS_GetJointAngleLimits(man_, joint, &l), KVSERR_OK);
    double q[3] = {0, 0, 0};
    for (int k = 0; k < 3; ++k) {
      if (!l.dofExists[k] || !l.dofMovable[k]) continue;
      const double lo = l.dofLimits[k][0], hi = l.dofLimits[k][1];
      // The middle is 0 if the limits enclose it, else the limit nearest to 0: [10, 60] gives 10
      // and [-60, -10] gives -10.
      double c = lo <= 0 && 0 <= hi ? 0 : lo > 0 ? lo : hi;
      // The shoulders break that rule for angle 1: the right one is measured from its maximum, the
      // left one from its minimum.
      if (k == 1 && joint == Joint("GSR")) c = hi;
      if (k == 1 && joint == Joint("GSL")) c = lo;
      const double d = a[k] - c;
      // Each side is scaled by its own range, so in [-40, 60] both 30 and -20 give 0.5. A
      // deviation of up to 0.05, that value included, counts as none.
      if (std::fabs(d) > 0.05) q[k] = d > 0 ? d / (hi - c) : -d / (c - lo);
    }
    // Angles 1 and 2 combine so that the result stays within 1 as long as both are: 0.5 and 0.4
    // give 0.7, not 0.9. Angle 0 takes part only through the maximum below.
    const double space = q[1] + q[2] - q[1] * q[2];
    const double v = std::max(q[0], space);
    // Rounds to four decimals: 0.33336 becomes 3334.1, is cut to 3334 and gives 0.3334. The
    // callers compare with EXPECT_EQ, so this has to round the same way as the calculation.
    return static_cast<long long>(v * 10000 + 0.5) / 10000.0;
  }

  void ExpectPostureValues(const char* what) {
    for (auto region :
         {NDB_SPINE, NDB_ARMS, NDB_LEGS, NDB_LEFT_HAND, NDB_RIGHT_HAND, NDB_WHOLE_BODY}) {
      // The three analyses run on the same region and must list the same joints in the same order,
      // as the loop below pairs their values by index.
      const NasaDisComfCalc posture(man_, Param(NDA_POSTURE, {region}));
      const NasaDisComfCalc resistance(man_, Param(NDA_RESISTANCE, {region}));
      const NasaDisComfCalc discomfort(man_, Param(NDA_DISCOMFORT, {region}));
      const auto p = posture.calcResult().getAnalysisValues();
      const auto r = resistance.calcResult().getAnalysisValues();
      const auto d = discomfort.calcResult().getAnalysisValues();
      ASSERT_FALSE(p.empty());
      ASSERT_EQ(p.size(), r.size());
      ASSERT_EQ(p.size(), d.size());
      for (std::size_t i = 0; i < p.size(); ++i) {
        const double oracle = PostureOracle(p[i].getJoint());
        EXPECT_EQ(p[i].getValue(), oracle) << what << " joint " << p[i].getJoint();
        // The resistance is the fourth power of the rounded posture value, then rounded again: 0.5
        // gives 0.0625. Starting from the unrounded value could differ in the last decimal.
        const double p4 = oracle * oracle * oracle * oracle;
        EXPECT_EQ(r[i].getValue(), static_cast<long long>(p4 * 10000 + 0.5) / 10000.0) << what;
        // The shipped factors 2 0 0: discomfort is the posture value, at most 1.
        EXPECT_EQ(d[i].getValue(), std::min(1.0, oracle)) << what;
      }
    }
  }

  long man_ = -1;
  long hip_ = -1;
};

TEST_F(Nasa, PostureResistanceAndDiscomfortAgainstTheRules) {
  // Has to come before the first comparison, as the oracle recognizes the hip by this id.
  ASSERT_EQ(KVS_GetStartJoint(man_, "BEC", &hip_), KVSERR_OK);
  ExpectPostureValues("measuring posture");
  // A seeded random posture within the limits.
  std::mt19937 random(125);
  tListObject list{};
  ASSERT_EQ(KVS_GetJointAngleList(man_, &list.joints), KVSERR_OK);
  for (int i = 0; i < list.joints.count; ++i) {
    t3DDof l{};
    ASSERT_EQ(KVS_GetJointAngleLimits(man_, list.joints.ids[i], &l), KVSERR_OK);
    t3DAngle a{};
    for (int k = 0; k < 3; ++k) {
      if (l.dofMovable[k]) {
        a[k] = std::uniform_real_distribution<double>(l.dofLimits[k][0], l.dofLimits[k][1])(random);
      }
    }
    // The result is not checked. The oracle reads the angles back from the kernel, so the
    // comparison holds for whatever posture the manikin ended up in.
    KVS_MoveJoint(man_, list.joints.ids[i], &a, AM_ABSOLUTE);
  }
  DestroyListObjectCont(&list, LT_JOINTS);
  ExpectPostureValues("random posture");

  // NASA values against the shipped neutral posture, read here from a
  // second manikin that loads the file itself.
  const long neutral = Create("Neutral");
  ASSERT_GT(neutral, 0);
  const std::string file = korvel_test::SourceDir() + "/runtime/nasa/Man_NASA.posture";
  ASSERT_EQ(KVS_LoadDataSet(neutral, file.c_str(), DST_POSTURE), KVSERR_OK);
  // Makes the test manikin active again before the calculation, whichever one the steps above left
  // active.
  ASSERT_EQ(KVS_SetActiveManikin(man_), KVSERR_OK);
  const NasaDisComfCalc nasa(man_, Param(NDA_NASA, {NDB_WHOLE_BODY}));
  int moved = 0;
  const auto values = nasa.calcResult().getAnalysisValues();
  for (const auto& v : values) {
    // Joint ids belong to one manikin, so the way to the same joint of the other one leads through
    // its generic name. The kernel allocates that name, and it is freed on each pass.
    char* name = nullptr;
    ASSERT_EQ(KVS_MapId2Name(man_, MPM_JOINT, v.getJoint(), OF_GENERIC, &name), KVSERR_OK);
    long other = 0;
    ASSERT_EQ(KVS_MapName2Id(neutral, MPM_JOINT, name, &other), KVSERR_OK) << name;
    kvsFreeString(&name);
    t3DAngle a{}, n{};
    t3DDof l{};
    ASSERT_EQ(KVS_GetJointAngles(man_, v.getJoint(), &a), KVSERR_OK);
    ASSERT_EQ(KVS_GetJointAngleLimits(man_, v.getJoint(), &l), KVSERR_OK);
    ASSERT_EQ(KVS_GetJointAngles(neutral, other, &n), KVSERR_OK);
    double largest = 0;
    for (int k = 0; k < 3; ++k) {
      if (!l.dofExists[k] || !l.dofMovable[k]) continue;
      const double d = a[k] - n[k];
      // Here a deviation of exactly 0.05 counts, unlike in the posture value, where it is still
      // ignored.
      if (std::fabs(d) < 0.05) continue;
      // The deviation is divided by the way from the neutral angle to the limit on the same side.
      // With neutral 90, limit 170 and angle 130 that is 40 / 80 = 0.5.
      const double g = d > 0 ? l.dofLimits[k][1] : l.dofLimits[k][0];
      const double ratio = std::fabs(d / (g - n[k]));
      // A neutral angle that sits on the limit makes the divisor 0, and the infinite ratio is
      // dropped. The joint's value is the largest ratio of its angles, not a combination of them.
      if (std::isfinite(ratio) && ratio > largest) largest = ratio;
    }
    EXPECT_EQ(v.getValue(), static_cast<long long>(largest * 10000 + 0.5) / 10000.0)
        << v.getJoint();
    // Counts the joints with a value above 0, so the test can't pass on a posture where both sides
    // are 0 throughout.
    if (v.getValue() > 0) ++moved;
  }
  EXPECT_GT(moved, 10);
}

TEST_F(Nasa, OneAngleAndTheSpacePart) {
  // The angles and limits come from the table below. The manikin serves to tell the shoulder
  // joints from the others.
  const NasaDisComfCalc calc(man_, NasaDisComfParam());
  const long elbow = Joint("GELR"), right = Joint("GSR"), left = Joint("GSL");
  struct Case {
    long joint;
    int k;
    double lo, hi, angle, value;
  } cases[] = {
      {elbow, 1, 10, 60, 35, 0.5},   // the middle of [10, 60] is 10
      {elbow, 1, -40, 60, 30, 0.5},  // 0 lies inside: the middle is 0
      {elbow, 1, -40, 60, -20, 0.5},
      {elbow, 1, -60, -10, -35, 0.5},  // below 0: the middle is the maximum
      {elbow, 1, -40, 60, 0.05, 0.0},  // exactly 0.05 from the middle
      {right, 1, -40, 60, 10, 0.5},    // right shoulder: from the maximum
      {left, 1, -40, 60, 10, 0.5},     // left shoulder: from the minimum
      {right, 2, -40, 60, 30, 0.5},    // the rule holds for angle 1 only
      {right, 1, -40, 60, 61, 1.0},    // past the limit that is the middle
  };
  for (const Case& c : cases) {
    t3DDof l{};
    // Only the angle under test exists and is movable; all other fields stay 0.
    l.dofExists[c.k] = l.dofMovable[c.k] = 1;
    l.dofLimits[c.k][0] = c.lo;
    l.dofLimits[c.k][1] = c.hi;
    t3DAngle a = {0, 0, 0};
    a[c.k] = c.angle;
    // For limits -40 to 60 and angle 10, the right shoulder gives (60 - 10) / 100 and the left one
    // (10 + 40) / 100, both 0.5. At 61 the right shoulder is past its own middle, where no range
    // is left to divide by, and the value is 1.
    EXPECT_DOUBLE_EQ(NasaDisComfCalcTest::DoF(calc, c.joint, a, l, c.k), c.value)
        << c.joint << " " << c.lo << " " << c.hi << " " << c.angle;
    // The same angle on a joint that can't move there has no value, however far it is from the
    // middle.
    l.dofMovable[c.k] = 0;
    EXPECT_EQ(NasaDisComfCalcTest::DoF(calc, c.joint, a, l, c.k), 0.0);
  }
  // The three results fit w1 q1 + w2 q2 + (1 - w1 - w2) q1 q2. With both weights 1 the product is
  // subtracted, with 1 and 0 it cancels out, and with both 0 it alone remains: 0.5 * 0.4 = 0.2.
  EXPECT_DOUBLE_EQ(NasaDisComfCalcTest::Space(1, 1, 0.5, 0.4), 0.5 + 0.4 - 0.2);
  EXPECT_DOUBLE_EQ(NasaDisComfCalcTest::Space(1, 0, 0.5, 0.4), 0.5);
  EXPECT_DOUBLE_EQ(NasaDisComfCalcTest::Space(0, 0, 0.5, 0.4), 0.2);
}

TEST_F(Nasa, RegionsAreTheKernelChains) {
  const NasaDisComfCalc calc(man_, NasaDisComfParam());
  struct Case {
    tNasaDiscomfBodyRegion region;
    std::vector<std::vector<const char*>> chains;
    // The hand regions leave out the first joint of their chain, the wrist.
    bool dropFirst;
  } cases[] = {{NDB_SPINE, {{"BEC", "KO"}}, false},
               {NDB_ARMS, {{"SBR", "HAR"}, {"SBL", "HAL"}}, false},
               {NDB_LEGS, {{"OSR", nullptr}, {"OSL", nullptr}}, false},
               {NDB_LEFT_HAND, {{"HAL", nullptr}}, true},
               {NDB_RIGHT_HAND, {{"HAR", nullptr}}, true}};
  for (const Case& c : cases) {
    std::vector<long> expected;
    for (const auto& chain : c.chains) {
      std::vector<long> joints = StartJoints(chain[0], chain[1]);
      if (c.dropFirst) joints.erase(joints.begin());
      // Chains are appended in table order and compared as vectors, so the order of joints matters
      // too: the right arm comes before the left.
      expected.insert(expected.end(), joints.begin(), joints.end());
    }
    EXPECT_EQ(NasaDisComfCalcTest::Joints(calc, c.region), expected) << c.region;
  }
  long wrist = 0;
  ASSERT_EQ(KVS_GetStartJoint(man_, "HAL", &wrist), KVSERR_OK);
  for (long j : NasaDisComfCalcTest::Joints(calc, NDB_LEFT_HAND)) EXPECT_NE(j, wrist);
}

TEST_F(Nasa, LoadChainsAndTorque) {
  long hip = 0;
  ASSERT_EQ(KVS_GetStartJoint(man_, "BEC", &hip), KVSERR_OK);
  double mass = 0;
  ASSERT_EQ(KVS_CalcBodyMass(man_, &mass), KVSERR_OK);
  t3DPoint cog{};
  ASSERT_EQ(KVS_CalcCOG(man_, &cog), KVSERR_OK);
  const t3DPoint h = Point(hip);
  {
    const NasaDisComfCalc calc(man_, NasaDisComfParam());
    t3DVector r{};
    // With no support set, everything lies outside the hip joint, so the chain must weigh as much
    // as the whole body and its centre must be the kernel's centre of gravity.
    const double w = NasaDisComfCalcTest::Weight(calc, hip, &r);
    EXPECT_NEAR(w, 9.81 * mass, 9.81 * mass * 1e-9);
    EXPECT_NEAR(r.x, cog.x - h.x, 1e-6);
    EXPECT_NEAR(r.y, cog.y - h.y, 1e-6);
    EXPECT_NEAR(r.z, cog.z - h.z, 1e-6);
    std::vector<double> factors;
    const auto elements = NasaDisComfCalcTest::Outside(calc, hip, &factors);
    EXPECT_EQ(elements.front(), "BEC");
    for (double f : factors) EXPECT_EQ(f, 1.0);
    // Torque 0.001 r x (0, 0, -W).
    const NasaDisComfCalc torque(man_, Param(NDA_TORQUE, {NDB_SPINE}));
    const auto values = torque.calcResult().getAnalysisValues();
    ASSERT_EQ(values.front().getJoint(), hip);
    // The force points straight down, so the cross product has no z part and the length of x and y
    // is the whole torque. With r = (100, 0, 0) and W = 500 it is 0.001 * 100 * 500 = 50.
    const double tx = 0.001 * (r.y * -w), ty = 0.001 * (r.x * w);
    EXPECT_NEAR(values.front().getValue(), std::hypot(tx, ty), 1e-9);
  }
  // Standing on both legs: the right hip carries half the pelvis and upper body.
  {
    NasaDisComfParam p;
    p.setSuppPartFlag(NDS_LEFT_LEG, true);
    p.setSuppPartFlag(NDS_RIGHT_LEG, true);
    const NasaDisComfCalc calc(man_, p);
    // The first entry is the start joint of "BEC", so index 1 is the next joint down the right
    // leg, the right hip.
    const std::vector<long> right = StartJoints("BEC", "FUR");
    std::vector<double> factors;
    auto elements = NasaDisComfCalcTest::Outside(calc, right[1], &factors);
    ASSERT_FALSE(elements.empty());
    EXPECT_EQ(elements.front(), "BEC");
    for (double f : factors) EXPECT_EQ(f, 0.5);
    // Drops the halves of the right hip, which would otherwise be able to mix with the factors of
    // the next chain.
    factors.clear();
    elements = NasaDisComfCalcTest::Outside(calc, hip, &factors);
    EXPECT_EQ(elements.front(), "BEC");
    for (double f : factors) EXPECT_EQ(f, 1.0);
  }
  // Standing on the left leg: the knee carries the thigh, the pelvis, the
  // right leg and the upper body.
  {
    NasaDisComfParam p;
    p.setSuppPartFlag(NDS_LEFT_LEG, true);
    const NasaDisComfCalc calc(man_, p);
    const std::vector<long> left = StartJoints("BEC", "FUL");
    std::vector<double> factors;
    const auto elements = NasaDisComfCalcTest::Outside(calc, left[2], &factors);
    ASSERT_GE(elements.size(), 3u);
    EXPECT_EQ(elements[1], "OSL");
    EXPECT_EQ(elements[2], "BEC");
    EXPECT_EQ(elements[3], "OSR");
    EXPECT_EQ(NasaDisComfCalcTest::SuppFactor(calc, "OSL"), 1.0);
  }
  {
    NasaDisComfParam p;
    p.setSuppPartFlag(NDS_PELVIS, true);
    p.setSuppPartFlag(NDS_LEFT_LEG, true);
    const NasaDisComfCalc calc(man_, p);
    // With the pelvis supported as well, the factor of the supported left leg falls from 1.0 to
    // 0.01. The right leg has no support of its own and keeps 1.0.
    EXPECT_EQ(NasaDisComfCalcTest::SuppFactor(calc, "OSL"), 0.01);
    EXPECT_EQ(NasaDisComfCalcTest::SuppFactor(calc, "OSR"), 1.0);
  }
  // 10 kg in the right hand: 98.1 N more on every chain through "HAR".
  {
    const NasaDisComfCalc plain(man_, NasaDisComfParam());
    NasaDisComfParam p;
    p.addAddLoad(NDL_RIGHT_HAND, 10.0);
    const NasaDisComfCalc loaded(man_, p);
    t3DVector r0{}, r1{};
    const long elbow = Joint("GELR");
    // Both calculators see the same manikin in the same posture, so the body's weight cancels out
    // and only the added load remains: 10 * 9.81 = 98.1.
    EXPECT_NEAR(NasaDisComfCalcTest::Weight(loaded, elbow, &r1) -
                    NasaDisComfCalcTest::Weight(plain, elbow, &r0),
                98.1, 1e-9);
    // The cached external load pairs its value with the name of the joint it acts on.
    std::pair<double, std::string> load;
    ASSERT_TRUE(NasaDisComfCalcTest::Cache(loaded).getExtLoad("HAR", load));
    EXPECT_EQ(load.second, "GM1R");
  }
}

TEST_F(Nasa, NeutralPostureLeavesThePostureBitwise) {
  // Taken before the calculation, since an analysis against the neutral posture must hand the
  // manikin back exactly as it was.
  tListObject before{};
  ASSERT_EQ(KVS_GetJointAngleList(man_, &before.joints), KVSERR_OK);
  const NasaDisComfCalc calc(man_, Param(NDA_NASA, {NDB_WHOLE_BODY}));
  const auto values = calc.calcResult().getAnalysisValues();
  EXPECT_FALSE(values.empty());
  tListObject after{};
  ASSERT_EQ(KVS_GetJointAngleList(man_, &after.joints), KVSERR_OK);
  ASSERT_EQ(before.joints.count, after.joints.count);
  // The ids are compared first: only if both lists name the same joints in the same order do the
  // angle arrays match up entry by entry.
  EXPECT_EQ(std::memcmp(before.joints.ids, after.joints.ids, sizeof(long) * before.joints.count),
            0);
  for (const auto& v : values) {
    char* name = nullptr;
    EXPECT_EQ(KVS_MapId2Name(man_, MPM_JOINT, v.getJoint(), OF_GENERIC, &name), KVSERR_OK)
        << v.getJoint();
    kvsFreeString(&name);
  }
  // Compares bytes, not values within a tolerance, so even a rounding error from setting and
  // restoring an angle, or a 0 turned into -0, would show.
  EXPECT_EQ(std::memcmp(before.joints.angles, after.joints.angles,
                        sizeof(t3DAngle) * before.joints.count),
            0);
  DestroyListObjectCont(&before, LT_JOINTS);
  DestroyListObjectCont(&after, LT_JOINTS);
  // The shipped neutral posture is the measuring posture's anatomical
  // zero with shoulders and ankles at 90 degrees: an elbow at 0 has NASA 0.
  for (const auto& v : values) {
    EXPECT_GE(v.getValue(), 0.0);
    EXPECT_TRUE(std::isfinite(v.getValue()));
  }

  // A child: 105 before a woman's table was loaded, the women's after.
  long code = 0;
  const long child = Create("Child", GENDER_CHILD, 0, AGE_CHILD, 2012, &code, 72);
  ASSERT_GT(child, 0);
  try {
    const NasaDisComfCalc c(child, Param(NDA_NASA, {NDB_SPINE}));
    c.calcResult();
    FAIL();
  } catch (const NasaError& e) {
    EXPECT_EQ(e.getErrorCode(), NASAERR_GENDER);
  }
  const long woman = Create("Woman", GENDER_WOMAN);
  ASSERT_GT(woman, 0);
  // This run loads the woman's table, and the child's second attempt below depends on it. The
  // tables outlive the calculator that loaded them.
  const NasaDisComfCalc w(woman, Param(NDA_NASA, {NDB_SPINE}));
  EXPECT_FALSE(w.calcResult().getAnalysisValues().empty());
  const NasaDisComfCalc c(child, Param(NDA_NASA, {NDB_SPINE}));
  EXPECT_NO_THROW(c.calcResult());
}

TEST_F(Nasa, CachesAreSeparateAndFollowThePosture) {
  // On the heap so that it can be destroyed in mid-test while b lives on.
  auto a = std::make_unique<NasaDisComfCalc>(man_, NasaDisComfParam());
  const NasaDisComfCalc b(man_, NasaDisComfParam());
  EXPECT_NE(&NasaDisComfCalcTest::Cache(*a), &NasaDisComfCalcTest::Cache(b));
  // The counter is shared by all calculators and keeps running, so only its growth is checked, not
  // its value.
  const long calls = NasaDisComfCalc::getKernelMassCalls();
  NasaDisComfCalcTest::ElementWeight(b, "KO");
  // The second request must come from the cache, so two requests cost one kernel call. After
  // clearCache the same request costs another.
  NasaDisComfCalcTest::ElementWeight(b, "KO");
  EXPECT_EQ(NasaDisComfCalc::getKernelMassCalls(), calls + 1);
  b.clearCache(2);
  NasaDisComfCalcTest::ElementWeight(b, "KO");
  EXPECT_EQ(NasaDisComfCalc::getKernelMassCalls(), calls + 2);
  // Destroying one calculator must not take the other's cache with it.
  a.reset();
  EXPECT_GT(NasaDisComfCalcTest::ElementWeight(b, "KO"), 0.0);
  // A miss has to leave the outputs alone, so they start from a value that would show a write.
  double f1 = 7, f2 = 7, f3 = 7;
  EXPECT_FALSE(NasaDisComfCalcTest::Cache(b).discomfFact(-5, f1, f2, f3));
  EXPECT_EQ(f1, 7);
}

TEST_F(Nasa, FlatFunctions) {
  tNasaDiscomfParam p{};
  ASSERT_EQ(NASA_GetDiscomfParameter(&p), 0);
  EXPECT_EQ(p.analysis, 1);
  EXPECT_EQ(p.bodyRegions, nullptr);
  ASSERT_EQ(NASA_DestroyDiscomfParameterContent(&p), 0);
  tNasaDiscomfResult r{};
  ASSERT_EQ(NASA_CalculateDiscomfResult(man_, &r), 0);
  EXPECT_EQ(r.numValues, 0);
  EXPECT_EQ(r.values, nullptr);
  ASSERT_EQ(NASA_DestroyDiscomfResultContent(&r), 0);

  std::vector<int32_t> regions = {NDB_ARMS};
  tNasaDiscomfParam set = Record(nullptr, &regions);
  ASSERT_EQ(NASA_SetDiscomfParameter(&set), 0);
  // Two refused settings follow, one for a load that is too heavy and one for a count of 1 without
  // an array. The parameter set before them must remain in force, as the values read back show:
  // posture, one region, no loads.
  std::vector<tNasaDiscomfAddLoad> heavy = {{NDL_LEFT_FOOT, 120.0}};
  tNasaDiscomfParam bad = Record(&heavy, &regions);
  EXPECT_EQ(NASA_SetDiscomfParameter(&bad), 302);
  bad.addLoads = nullptr;  // count 1, null array
  EXPECT_EQ(NASA_SetDiscomfParameter(&bad), 1);
  ASSERT_EQ(NASA_GetDiscomfParameter(&p), 0);
  EXPECT_EQ(p.analysis, NDA_POSTURE);
  ASSERT_EQ(p.numBodyRegions, 1);
  EXPECT_EQ(p.numAddLoads, 0);
  NASA_DestroyDiscomfParameterContent(&p);
  ASSERT_EQ(NASA_CalculateDiscomfResult(man_, &r), 0);
  EXPECT_GT(r.numValues, 4);
  NASA_DestroyDiscomfResultContent(&r);
  double max = 0;
  ASSERT_EQ(NASA_CalculateDiscomfMaxValue(man_, &max), 0);
  EXPECT_EQ(max, 1.0);
  EXPECT_EQ(NASA_CalculateDiscomfResult(-77, &r), 102);
  // The calls all run while the list is built, before the first comparison. A null pointer gives 1
  // in each of them.
  for (int code :
       {NASA_GetDiscomfParameter(nullptr), NASA_SetDiscomfParameter(nullptr),
        NASA_DestroyDiscomfParameterContent(nullptr), NASA_CalculateDiscomfMaxValue(man_, nullptr),
        NASA_CalculateDiscomfResult(man_, nullptr), NASA_DestroyDiscomfResultContent(nullptr)}) {
    EXPECT_EQ(code, 1);
  }
  // Torque maximum (m + L) 9.81 0.00014 H.
  tNasaDiscomfParam torque = Record(nullptr, &regions);
  torque.analysis = NDA_TORQUE;
  ASSERT_EQ(NASA_SetDiscomfParameter(&torque), 0);
  double mass = 0;
  ASSERT_EQ(KVS_CalcBodyMass(man_, &mass), KVSERR_OK);
  tManState state{};
  ASSERT_EQ(KVS_GetManState(man_, &state), KVSERR_OK);
  // The state comes with an allocated string, which has to be freed although only the measures are
  // used.
  kvsFreeString(&state.shoeModel);
  ASSERT_EQ(NASA_CalculateDiscomfMaxValue(man_, &max), 0);
  // No load is set, so L is 0. A mass of 75 and an H of 1750 would give 75 * 9.81 * 0.00014 *
  // 1750, about 180.26.
  EXPECT_NEAR(max, mass * 9.81 * 0.00014 * state.leadMeasures[0], 1e-9);
  // The parameter is global to the process, so the test puts back analysis 1 without regions or
  // loads for whatever runs next.
  tNasaDiscomfParam reset{};
  reset.analysis = 1;
  NASA_SetDiscomfParameter(&reset);
}

TEST_F(Nasa, JointCapacityFunctionsAndReport) {
  // Null pointers give 304 in this family, where the NASA_ functions give 1 and the report
  // function gives 3.
  EXPECT_EQ(JC_SetParameter(nullptr), 304);
  tJointCapacityParam null_array{2, nullptr};
  EXPECT_EQ(JC_SetParameter(&null_array), 304);
  int32_t regions[] = {NDB_SPINE};
  tJointCapacityParam p{1, regions};
  ASSERT_EQ(JC_SetParameter(&p), 0);
  tJointCapacityParam got{};
  ASSERT_EQ(JC_GetParameter(&got), 0);
  ASSERT_EQ(got.numBodyRegions, 1);
  EXPECT_EQ(got.bodyRegions[0], NDB_SPINE);
  ASSERT_EQ(JC_DestroyParameterContent(&got), 0);
  EXPECT_EQ(got.bodyRegions, nullptr);
  tNasaDiscomfResult r{};
  ASSERT_EQ(JC_CalculateResult(man_, &r), 0);
  // The joint capacity is the posture analysis of the same regions, so a calculator of its own
  // supplies the expected values.
  const NasaDisComfCalc spine(man_, Param(NDA_POSTURE, {NDB_SPINE}));
  const auto expected = spine.calcResult().getAnalysisValues();
  ASSERT_EQ(r.numValues, static_cast<int>(expected.size()));
  for (int i = 0; i < r.numValues; ++i) EXPECT_EQ(r.values[i].value, expected[i].getValue());
  ASSERT_EQ(JC_DestroyResultContent(&r), 0);
  // Destroying a result that is already empty is allowed and returns 0, so cleaning up twice does
  // no harm.
  EXPECT_EQ(JC_DestroyResultContent(&r), 0);
  EXPECT_EQ(JC_DestroyResultContent(nullptr), 304);
  EXPECT_EQ(JC_CalculateResult(man_, nullptr), 304);
  // An empty list of regions is a valid parameter here and reads back as count 0 with a null
  // array.
  tJointCapacityParam empty{0, nullptr};
  ASSERT_EQ(JC_SetParameter(&empty), 0);
  ASSERT_EQ(JC_GetParameter(&got), 0);
  EXPECT_EQ(got.numBodyRegions, 0);
  EXPECT_EQ(got.bodyRegions, nullptr);

  tReport report{};
  ASSERT_EQ(KV_CreateJointCapacityReport(&report), 0);
  // The report has one row per joint of the whole body's posture analysis, in the same order,
  // although the parameter set above has no regions.
  const NasaDisComfCalc whole(man_, Param(NDA_POSTURE, {NDB_WHOLE_BODY}));
  const auto all = whole.calcResult().getAnalysisValues();
  ASSERT_EQ(report.table.rows, static_cast<int>(all.size()));
  ASSERT_EQ(report.table.columns, 3);
  for (int row = 0; row < report.table.rows; ++row) {
    // The cells lie row by row, three to a row: column 0 holds the joint's name and column 2 its
    // value in percent.
    const std::string text = report.table.cells[row * 3 + 2].text;
    char digits[16];
    std::snprintf(digits, sizeof digits, "%.0f", all[row].getValue() * 100.0);
    // Right-aligned to 14 characters: 0.4567 prints as "46" behind 12 blanks.
    std::string aligned = std::string(14 - std::strlen(digits), ' ') + digits;
    // A tiny negative value would print as "-0"; the report shows a plain 0 in its place.
    if (std::string(digits) == "-0") aligned = std::string(13, ' ') + "0";
    EXPECT_EQ(text, aligned) << row;
    char* name = nullptr;
    ASSERT_EQ(KVS_MapId2Name(man_, MPM_JOINT, all[row].getJoint(), OF_GENERIC, &name), KVSERR_OK);
    EXPECT_STREQ(report.table.cells[row * 3].text, name);
    kvsFreeString(&name);
  }
  FreeReport(&report);
  EXPECT_EQ(KV_CreateJointCapacityReport(nullptr), 3);
}

// Without KORVEL_RT the tables cannot be found: result 1.  A process of
// its own, since the run-time directory is kept once known.
TEST(NasaEnvironment, NoRuntimeDirectoryGivesOne) {
  korvel_test::TempDir dir;
  const std::string ini = dir.write("env.ini", "SOME_SETTING \"1\"\n");
  const std::string root = korvel_test::SourceDir();
  // The child gets its settings from this list, which leaves out KORVEL_RT, the one variable the
  // test is about.
  const korvel_test::ChildResult child = korvel_test::RunChild(
      {"nasa"}, {"KORVEL_INI_FILE=" + ini, "KORVEL_ROOT=" + root,
                 "KORVELNG_INI_FILE=" + root + "/runtime/korvelng.ini", "TEMP=" + dir.path(),
                 std::string("KORVEL_MODEL_KEY=") + korvel_test::TestModelKey(),
                 std::string("KORVEL_MODEL_IV=") + korvel_test::TestModelIv()});
  EXPECT_EQ(child.exit_code, 0) << child.err;
  // The manikin must be created and the parameter set without error, so the 1 that follows comes
  // from the calculation and not from a failed start.
  EXPECT_NE(child.out.find("create 0\n"), std::string::npos) << child.out << child.err;
  EXPECT_NE(child.out.find("set 0\nnasa 1\n"), std::string::npos) << child.out << child.err;
}

}  // namespace KORVEL_UNITY_ID
