// The MSC_ function interface: database load results with their protocol
// texts; the describing records in their stated orders and released to
// zero; task records through documents (an independent reader, Python's
// xml.etree, sees the entries; loading sorts them and leaves the rule-type
// array alone); malformed records refused before anything is written; null
// report and result pointers; the assessment before anything was stored;
// and the export read back by Python's csv.
#include "dbbmotsim/c_wrapper.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/memory.h"
#include "base/str.h"
#include "misc/process/mirth/KvsUtilFct.h"
#include "ngkernel/flat_interface/tests/kvs_session.h"
#include "testsupport/external_tools.h"
#include "testsupport/scoped_env.h"

namespace c_wrapper_test {

const char* const kPython = "/usr/bin/python3";

// Tests that load this database rely on its content: one action, REACH, with one model and two
// restriction rules.
std::string Shipped() {
  return korvel_test::SourceDir() + "/runtime/dbbmotsim/database/MotionDatabase.xml";
}

// Builds an array the interface's own release functions can take over, so the array and each
// string are separate blocks from the base allocator. No terminating null is added; the caller
// must set the matching count in the record.
char** Strings(const std::vector<std::string>& values) {
  char** out = static_cast<char**>(MemAlloc0F2(sizeof(char*) * values.size(), __FILE__, __LINE__));
  for (std::size_t i = 0; i < values.size(); ++i)
    out[i] = StrNewF2(values[i].c_str(), __FILE__, __LINE__);
  return out;
}

// The integer counterpart of Strings, with the same allocator and the same need for a separately
// set count.
int* Ints(const std::vector<int>& values) {
  int* out = static_cast<int*>(MemAlloc0F2(sizeof(int) * values.size(), __FILE__, __LINE__));
  for (std::size_t i = 0; i < values.size(); ++i) out[i] = values[i];
  return out;
}

// Sub-strategy types out of order and repeated, environment and
// restrictions out of order.
void FillSample(tMSC_Task& t) {
  // Callers pass an uninitialised record, so this has to come before any field is set.
  MSC_InitTask(&t);
  t.action = StrNewF2("REACH", __FILE__, __LINE__);
  t.strategy = StrNewF2("RIGHT_HAND", __FILE__, __LINE__);
  // The count covers both parallel arrays below. SPEED occurs twice with different names, SLOW
  // before FAST, so a sort that does not keep equal keys in order becomes visible.
  t.numSubStrategies = 3;
  t.subStrategyTypes = Strings({"SPEED", "GRIP", "SPEED"});
  t.subStrategyNames = Strings({"SLOW", "POWER", "FAST"});
  t.numEnvironment = 2;
  t.environmentObjects = Strings({"TARGET", "SEAT"});
  // The ampersand and angle brackets must be escaped in the XML document and come back unchanged
  // through a parser.
  t.environmentGeometry = Strings({"T", "S & <seat>"});
  t.numRestrictions = 2;
  t.restrictionNames = Strings({"Z_HOLD", "TARGET"});
  t.restrictionObjects = Strings({"PHPT", "T"});
  t.restrictionTypes = Ints({2, 0});
  t.restrictionActive = Ints({0, 1});
}

// Copies n entries so that a whole column can be compared at once. With n = 0 the array is not
// touched and may be null; with a larger n each entry must be a real string.
std::vector<std::string> Column(char** values, int n) {
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) out.push_back(values[i]);
  return out;
}

class Interface : public kvs_test::KvsSession {};

TEST_F(Interface, LoadResultsAndProtocols) {
  // Not XML (no engine text), and a model the engine refuses (its text).
  const std::string bad = temp_.write("bad.xml", "<KORVELMotionDatabase><MOTION_DATABASE>");
  const std::string model = temp_.write(
      "model.xml",
      "<KORVELMotionDatabase><VersionInfoNode VERSION=\"1\" REVISION=\"0\" PATCHLVL=\"0\" />"
      "<MOTION_DATABASE><ACTION Name=\"X\"><MOTION_MODEL /></ACTION></MOTION_DATABASE>"
      "</KORVELMotionDatabase>");
  // Each row pairs a path with the return code and the protocol text expected for it. The missing
  // file must give the system's own text for ENOENT, while the two code 27 rows differ in whether
  // there is a text at all.
  struct Case {
    std::string path;
    int result;
    std::string protocol;  // "*": any non-empty text
  } cases[] = {{"", 25, ""},
               {temp_.path() + "/missing.xml", 26, std::strerror(ENOENT)},
               {bad, 27, ""},
               {model, 27, "*"},
               {Shipped(), 0, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // A non-null pointer that is no database, so a failed load that leaves db alone is caught by
    // the check after the call. It must not be dereferenced.
    MSC_MotionDatabase* db = reinterpret_cast<MSC_MotionDatabase*>(&cases);
    char* protocol = nullptr;
    EXPECT_EQ(MSC_LoadMotionDatabase(c.path.c_str(), &db, &protocol), c.result);
    // The protocol is set even when there is nothing to say, as an empty string that the caller
    // still has to free.
    ASSERT_NE(protocol, nullptr);
    if (c.protocol == "*")
      EXPECT_STRNE(protocol, "");
    else
      EXPECT_EQ(std::string(protocol), c.protocol);
    StrFreeF2(&protocol, __FILE__, __LINE__);
    EXPECT_EQ(db != nullptr, c.result == 0);
    // Runs for failed loads too, where db is already null, so deleting must accept a null handle
    // as well as clear a real one.
    MSC_DeleteMotionDatabase(&db);
    EXPECT_EQ(db, nullptr);
  }
  MSC_DeleteMotionDatabase(nullptr);
}

TEST_F(Interface, DescribingRecordsInTheirOrders) {
  MSC_MotionDatabase* db = nullptr;
  char* protocol = nullptr;
  ASSERT_EQ(MSC_LoadMotionDatabase(Shipped().c_str(), &db, &protocol), 0);
  StrFreeF2(&protocol, __FILE__, __LINE__);
  tMSC_Actions actions = MSC_GetActions(db);
  ASSERT_EQ(actions.numActions, 1);
  EXPECT_STREQ(actions.names[0], "REACH");
  ASSERT_EQ(actions.entries[0].numModels, 1);
  // The model is taken out of the actions record, so all the queries on it come before that record
  // and the database are released.
  const MSC_MotionModel* model = actions.entries[0].models[0];
  EXPECT_EQ(MSC_NeutralMotionExists(model), 1);

  tMSC_StrategyRange strategies = MSC_GetStrategyRange(model);
  EXPECT_EQ(Column(strategies.names, strategies.numStrategies),
            std::vector<std::string>{"RIGHT_HAND"});
  tMSC_SubStrategies subs = MSC_GetSubStrategyRanges(model);
  EXPECT_EQ(Column(subs.types, subs.numEntries), std::vector<std::string>{"SPEED"});
  EXPECT_EQ(Column(subs.names, subs.numEntries), std::vector<std::string>{"NORMAL"});
  tMSC_EnvironmentDefinition env = MSC_GetEnvironmentalDefinition(model);
  // TARGET comes before SEAT here, so this list is not sorted by name, unlike the environment
  // entries of a saved task.
  EXPECT_EQ(Column(env.names, env.numEntries), (std::vector<std::string>{"TARGET", "SEAT"}));
  EXPECT_EQ(Column(env.descriptions, env.numEntries),
            (std::vector<std::string>{"Reach target", "Seat reference point"}));
  // The arrays of this record are parallel: index 0 in each describes the target rule, index 1 the
  // control rule.
  tMSC_RestrictionRules rules = MSC_GetRestrictionRules(model);
  ASSERT_EQ(rules.numRules, 2);
  EXPECT_EQ(rules.ruleTypes[0], 0);
  EXPECT_STREQ(rules.objectDescriptions[0], "Reach target");
  EXPECT_STREQ(rules.taskDescriptions[0], "Right hand to the target");
  EXPECT_STREQ(rules.restrictionNames[0], "TARGET");
  EXPECT_STREQ(rules.bodyPointNames[0], "PMSR");
  // The control restriction rule is none of the three kinds.
  EXPECT_EQ(rules.ruleTypes[1], 3);
  // An empty string is expected, not a null pointer; EXPECT_STREQ tells the two apart.
  EXPECT_STREQ(rules.objectDescriptions[1], "");

  // The release functions take the record's address so that they can also reset its counts and
  // pointers, which the checks below look at.
  MSC_FreeRestrictionRules(&rules);
  MSC_FreeEnvironmentDefinition(&env);
  MSC_FreeSubStrategies(&subs);
  MSC_FreeStrategyRange(&strategies);
  MSC_FreeActions(&actions);
  EXPECT_TRUE(rules.numRules == 0 && !rules.objectDescriptions && !rules.taskDescriptions &&
              !rules.restrictionNames && !rules.bodyPointNames && !rules.ruleTypes);
  EXPECT_TRUE(env.numEntries == 0 && !env.names && !env.descriptions);
  EXPECT_TRUE(subs.numEntries == 0 && !subs.types && !subs.names);
  EXPECT_TRUE(strategies.numStrategies == 0 && !strategies.names);
  EXPECT_TRUE(actions.numActions == 0 && !actions.names && !actions.entries);
  MSC_DeleteMotionDatabase(&db);

  // Null handles describe nothing.
  EXPECT_EQ(MSC_GetActions(nullptr).numActions, 0);
  EXPECT_EQ(MSC_GetStrategyRange(nullptr).names, nullptr);
  EXPECT_EQ(MSC_GetSubStrategyRanges(nullptr).numEntries, 0);
  EXPECT_EQ(MSC_GetEnvironmentalDefinition(nullptr).numEntries, 0);
  EXPECT_EQ(MSC_GetRestrictionRules(nullptr).numRules, 0);
  EXPECT_EQ(MSC_NeutralMotionExists(nullptr), 0);
}

TEST_F(Interface, TaskRecordThroughADocument) {
  tMSC_Task empty;
  // Fills the record with non-zero garbage. Any pointer MSC_InitTask failed to clear would then
  // reach MSC_FreeTask as a wild address.
  std::memset(&empty, 0x5a, sizeof empty);
  MSC_InitTask(&empty);
  EXPECT_EQ(MSC_FreeTask(&empty), 0);
  EXPECT_TRUE(!empty.action && !empty.subStrategyTypes && empty.numRestrictions == 0);

  tMSC_Task task;
  FillSample(task);
  const std::string path = temp_.file("task.xml");
  ASSERT_EQ(MSC_SaveMotionSimulationTask(path.c_str(), &task), 0);
  MSC_FreeTask(&task);

  // Prints the entries in document order with a prefix for each group, so the output shows the
  // order in which saving wrote them.
  const char script[] = R"(
import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
for e in root.iter('SubStrategy'): print('sub', e.get('Type'), e.get('SelectedName'))
for e in root.iter('Geometry'): print('env', e.get('ObjectName'), e.get('SelectedObject'))
for e in root.iter('Restriction'): print('res', e.get('Name'), e.get('SelectedObject'), e.get('Active'))
)";
  std::string out;
  ASSERT_EQ(korvel_test::RunToolWithOutput({kPython, "-c", script, path}, &out), 0);
  // Saving sorts each group by its key and moves the other columns along: Z_HOLD was first in the
  // record and comes last here, still with PHPT and 0. The two SPEED entries keep their order.
  EXPECT_EQ(out,
            "sub GRIP POWER\nsub SPEED SLOW\nsub SPEED FAST\n"
            "env SEAT S & <seat>\nenv TARGET T\n"
            "res TARGET T 1\nres Z_HOLD PHPT 0\n");

  // Loaded back: sorted by key, equal keys in document order; the caller's
  // rule-type array stays as it was.
  tMSC_Task loaded;
  MSC_InitTask(&loaded);
  // Marker values that the document cannot supply. The array comes from the base allocator and is
  // handed to the record; the test does not free it separately.
  int* types = Ints({7, 8});
  loaded.restrictionTypes = types;
  ASSERT_EQ(MSC_LoadMotionSimulationTask(path.c_str(), &loaded), 0);
  EXPECT_STREQ(loaded.action, "REACH");
  EXPECT_STREQ(loaded.strategy, "RIGHT_HAND");
  EXPECT_EQ(Column(loaded.subStrategyTypes, loaded.numSubStrategies),
            (std::vector<std::string>{"GRIP", "SPEED", "SPEED"}));
  EXPECT_EQ(Column(loaded.subStrategyNames, loaded.numSubStrategies),
            (std::vector<std::string>{"POWER", "SLOW", "FAST"}));
  EXPECT_EQ(Column(loaded.environmentObjects, loaded.numEnvironment),
            (std::vector<std::string>{"SEAT", "TARGET"}));
  EXPECT_EQ(Column(loaded.restrictionNames, loaded.numRestrictions),
            (std::vector<std::string>{"TARGET", "Z_HOLD"}));
  ASSERT_EQ(loaded.numRestrictions, 2);
  EXPECT_EQ(loaded.restrictionActive[0], 1);
  EXPECT_EQ(loaded.restrictionActive[1], 0);
  // Checks the pointer and then the content, so neither a replaced nor an overwritten array
  // passes. Both must be read before MSC_FreeTask below.
  EXPECT_EQ(loaded.restrictionTypes, types);
  EXPECT_EQ(types[0], 7);
  MSC_FreeTask(&loaded);

  // A document that cannot be read leaves the record untouched.
  tMSC_Task untouched;
  MSC_InitTask(&untouched);
  // The text is well-formed XML, so the refusal comes from its content and not from the parser.
  EXPECT_EQ(MSC_LoadMotionSimulationTask(temp_.write("no.xml", "<x/>").c_str(), &untouched), 1);
  EXPECT_EQ(untouched.action, nullptr);
}

// Records whose counts promise entries their arrays lack are refused by
// every reader of the record; nothing is written or run.
TEST_F(Interface, MalformedTaskRecords) {
  // Each case damages one thing in a freshly filled record. The lambdas capture nothing, which is
  // what lets them convert to plain function pointers.
  const struct {
    const char* what;
    void (*spoil)(tMSC_Task&);
  } cases[] = {
      {"negative count", [](tMSC_Task& t) { t.numEnvironment = -1; }},
      {"count beyond a null array",
       [](tMSC_Task& t) { MemFreeF2(&t.restrictionActive, __FILE__, __LINE__); }},
      {"null string", [](tMSC_Task& t) { StrFreeF2(&t.subStrategyNames[1], __FILE__, __LINE__); }},
      {"null names array", [](tMSC_Task& t) {
         // The strings go first, because once the array is gone nothing can reach them any more.
         for (int i = 0; i < t.numEnvironment; ++i)
           StrFreeF2(&t.environmentObjects[i], __FILE__, __LINE__);
         MemFreeF2(&t.environmentObjects, __FILE__, __LINE__);
       }}};
  MSC_MotionDatabase* db = nullptr;
  char* protocol = nullptr;
  ASSERT_EQ(MSC_LoadMotionDatabase(Shipped().c_str(), &db, &protocol), 0);
  StrFreeF2(&protocol, __FILE__, __LINE__);
  // One valid model serves all cases, so a refused run can only be due to the task record.
  tMSC_Actions actions = MSC_GetActions(db);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tMSC_Task task;
    FillSample(task);
    c.spoil(task);
    const std::string path = temp_.file("bad.xml");
    EXPECT_EQ(MSC_SaveMotionSimulationTask(path.c_str(), &task), 1);
    // All cases share this path, so the refusal must come before the file is created; a file left
    // by one case would also fail the next.
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(MSC_PrintMotionSimulationTask(&task), 1);
    char* report = nullptr;
    // Code 2 alone does not show that nothing ran, since an unknown calculation type returns it
    // too. The empty report below makes the difference.
    EXPECT_EQ(MSC_StartMotionSimulation(1, &task, actions.entries[0].models[0], 0, &report, nullptr,
                                        nullptr),
              2);
    EXPECT_STREQ(report, "");
    StrFreeF2(&report, __FILE__, __LINE__);
    // The first case set the count to -1 although two entries are still allocated. Putting back 2
    // lets MSC_FreeTask release them; the other cases keep their count.
    const int n = task.numEnvironment;
    task.numEnvironment = n < 0 ? 2 : n;
    MSC_FreeTask(&task);
  }
  EXPECT_EQ(MSC_PrintMotionSimulationTask(nullptr), 1);
  MSC_FreeActions(&actions);
  MSC_DeleteMotionDatabase(&db);
}

TEST_F(Interface, RunWithNullOutputsAndWithoutModel) {
  MSC_MotionDatabase* db = nullptr;
  // The protocol pointer may be null when the caller does not want the text.
  ASSERT_EQ(MSC_LoadMotionDatabase(Shipped().c_str(), &db, nullptr), 0);
  tMSC_Actions actions = MSC_GetActions(db);
  tMSC_Task task;
  FillSample(task);
  // An unknown calculation type runs nothing but is a run all the same.
  EXPECT_EQ(MSC_StartMotionSimulation(1, &task, actions.entries[0].models[0], 9, nullptr, nullptr,
                                      nullptr),
            2);
  tMSC_MotionSimulationResult result{};
  char* report = nullptr;
  EXPECT_EQ(MSC_StartMotionSimulation(1, &task, actions.entries[0].models[0], 9, &report, &result,
                                      nullptr),
            2);
  // The closing line shows that the run got as far as finishing its report, whereas a malformed
  // record leaves the report empty.
  EXPECT_NE(std::string(report).find("--------------------  End of Report"), std::string::npos);
  EXPECT_TRUE(!result.path && !result.motionFile && !result.commandFile);
  StrFreeF2(&report, __FILE__, __LINE__);
  // A missing model, and below it a missing task, must give the same code 2 without a crash, with
  // a null report pointer in both calls.
  EXPECT_EQ(MSC_StartMotionSimulation(1, &task, nullptr, 0, nullptr, &result, nullptr), 2);
  EXPECT_EQ(MSC_StartMotionSimulation(1, nullptr, actions.entries[0].models[0], 0, nullptr, nullptr,
                                      nullptr),
            2);
  MSC_FreeTask(&task);
  MSC_FreeActions(&actions);
  MSC_DeleteMotionDatabase(&db);
}

// With no stored motion the result has status 1 and zero counts, and it must still be accepted by
// the release function.
TEST_F(Interface, AssessmentBeforeAnyStoredMotion) {
  tMSC_AssessmentResult r = MSC_GetAssessmentResult(nullptr);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.numJoints, 0);
  EXPECT_EQ(r.numKeyFrames, 0);
  MSC_FreeAssessmentResult(&r);
  // The second name is null although the list's count of 2 includes it, so the query has to cope
  // with a null entry. The cast only satisfies the field type; the literal must not be written to.
  char* names[] = {const_cast<char*>("GELR-x"), nullptr};
  const tMSC_NameList list{2, names};
  r = MSC_GetAssessmentResult(&list);
  EXPECT_EQ(r.status, 1);
  MSC_FreeAssessmentResult(&r);
}

// An assessment record built by hand: two joints (the second with no flag
// set), two key frames.
TEST_F(Interface, ExportReadByCsv) {
  const long man = Create("Man");
  ASSERT_GT(man, 0);
  ASSERT_EQ(KVS_SetActiveManikin(man), KVSERR_OK);
  tMSC_AssessmentResult r{};
  r.numJoints = 2;
  r.jointNames = Strings({"GELR", "GKNL"});
  // One row of four flags for each joint. The memory is zeroed, so GKNL's whole row and GELR's
  // flag 1 stay off without being set.
  r.jointFlags = static_cast<int(*)[4]>(MemAlloc0F2(sizeof(int[4]) * 2, __FILE__, __LINE__));
  r.jointFlags[0][0] = r.jointFlags[0][2] = r.jointFlags[0][3] = 1;
  r.numKeyFrames = 2;
  r.keyFrameNames = Strings({"START", "END"});
  r.keyFrameNumbers = Ints({1, 21});
  // Indexed by joint, then key frame, then rating column. The outer array holds one pointer per
  // joint, and each joint's key frame rows are a block of their own, allocated in the loop.
  r.keyFrameRatings =
      static_cast<double(**)[4]>(MemAlloc0F2(sizeof(double(*)[4]) * 2, __FILE__, __LINE__));
  r.jointRatings =
      static_cast<double(*)[4]>(MemAlloc0F2(sizeof(double[4]) * 2, __FILE__, __LINE__));
  for (int j = 0; j < 2; ++j) {
    r.keyFrameRatings[j] =
        static_cast<double(*)[4]>(MemAlloc0F2(sizeof(double[4]) * 2, __FILE__, __LINE__));
    for (int c = 0; c < 4; ++c) {
      // Multiples of 0.125 are exact in binary: columns 0, 2 and 3 give 0.125, 0.375 and 0.5, the
      // START figures expected below.
      r.keyFrameRatings[j][0][c] = 0.125 * (c + 1);
      // These values test the number format: 1/3 must be cut to six significant digits, 0.333333,
      // and the joint ratings must appear with an exponent, such as 1e-07.
      r.keyFrameRatings[j][1][c] = 1.0 / 3.0;
      r.jointRatings[j][c] = 1e-7 * (c + 1);
    }
  }
  r.totalRating = 0.6666666666;
  const std::string path = temp_.file("assessment.csv");
  ASSERT_EQ(MSC_ExportAssessment(path.c_str(), &r), 0);
  // The rows are labelled with the name this call returns, not with the key GELR, so the expected
  // text is built from it.
  const std::string elbow = GetIndividualJointName("GELR");

  const char script[] = R"(
import csv, sys
for row in csv.reader(open(sys.argv[1], newline='')): print('|'.join(row))
)";
  std::string out;
  ASSERT_EQ(korvel_test::RunToolWithOutput({kPython, "-c", script, path}, &out), 0);
  // Flags 0, 2 and 3 of GELR give the rows -x, -z and -min. Its unset flag 1 gives no row, and
  // neither does GKNL, which has no flag set. The key frame numbers 1 and 21 do not appear; the
  // blank line after the title is an empty row to the csv reader.
  EXPECT_EQ(out, "KORVEL Motion Assessment\n\nParameter|START|END|Preference rating\n" + elbow +
                     "-x|0.125|0.333333|1e-07\n" + elbow + "-z|0.375|0.333333|3e-07\n" + elbow +
                     "-min|0.5|0.333333|4e-07\nTotal preference Rating|0.666667\n");
  // The hand-built record goes to the interface's own release function, which is why its arrays
  // had to come from the base allocator.
  MSC_FreeAssessmentResult(&r);
  EXPECT_TRUE(r.numJoints == 0 && !r.jointNames && !r.jointFlags && !r.keyFrameRatings &&
              !r.jointRatings && r.numKeyFrames == 0 && !r.keyFrameNames && !r.keyFrameNumbers);

  // A null result still counts as a successful export. It goes to the same path, and the exact
  // comparison below shows that nothing of the earlier table remains.
  ASSERT_EQ(MSC_ExportAssessment(path.c_str(), nullptr), 0);
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "KORVEL Motion Assessment\n\n*** Error: no assessment result!\n\n");
  // A name that cannot be written: 1, and what was there stays.
  EXPECT_EQ(MSC_ExportAssessment((temp_.path() + "/none/a.csv").c_str(), nullptr), 1);
  // An existing directory stands in the way of the output name. The export must fail with 1 and
  // must not remove or replace it.
  std::filesystem::create_directory(temp_.file("dir"));
  EXPECT_EQ(MSC_ExportAssessment(temp_.file("dir").c_str(), nullptr), 1);
  EXPECT_TRUE(std::filesystem::is_directory(temp_.file("dir")));
}

}  // namespace c_wrapper_test
