// Test-sample description files (the grammar, counts that size the lists,
// files of another kind) and the registration of a new kernel manikin.
#include "app/geometry/testsample.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "app/geometry/landmbasedman.h"
#include "app/tests/geoenv_fixture.h"
#include "korvel_source_dir.h"
#include "ngkernel/flat_interface/kvs.h"

namespace KORVEL_UNITY_ID {

// The text goes into a fresh file whose path is returned; mkstemp replaces the six X in place, so
// name has to be a writable array and not a pointer to a literal. The file is left for the caller
// to remove.
std::string Write(const std::string& text) {
  char name[] = "/tmp/korvel_testsample_XXXXXX";
  const int fd = mkstemp(name);
  EXPECT_GE(fd, 0);
  std::FILE* f = fdopen(fd, "w");
  // fputs takes the text as it stands, so a percent sign is not read as a format. An empty text
  // leaves a file of zero bytes, which the "empty file" case needs.
  std::fputs(text.c_str(), f);
  // Closing the stream flushes it and closes the descriptor under it as well; the content has to
  // be written out before the loader opens the file by its path.
  std::fclose(f);
  return name;
}

// Owns one info record from construction to destruction, so a test that leaves early on a failed
// ASSERT still releases the lists.
struct Sample {
  tTestSampleInfo info;
  Sample() { KV_TestSampleInfoInit(&info); }
  ~Sample() { KV_TestSampleInfoFree(&info); }
  int Load(const std::string& text) {
    // Releasing the previous content first lets one Sample load file after file. On the first call
    // the record has only been initialised, and the destructor frees it once more at the end, so
    // the free function must accept a record without content.
    KV_TestSampleInfoFree(&info);
    const std::string path = Write(text);
    const int rc = KV_LoadTestSample(path.c_str(), &info);
    std::remove(path.c_str());
    return rc;
  }
};

// The shortest valid header, to which a test appends its body. Cases that are about the header
// itself spell it out instead.
const char* const kHead = "TESTSAMPLEDESCRIPTION\nVERSION = \"1.0\"\nREVISION = \"2\"\n";

TEST(TestSample, ReadsTheWholeGrammar) {
  Sample s;
  // Numbers are accepted with and without quotes (SEX and NUMBER against NATION), several
  // assignments may share a line, and the file keyword may come again in the middle. With two
  // measures, a BODYDIM row holds the name, two values, two second values and one data set value:
  // "S2" 1600 700 3 4 60 gives values 1600 and 700, second values 3 and 4, data set value 60.
  ASSERT_EQ(
      s.Load(std::string(kHead) + "HANDMODEL = \"h\" FOOTMODEL = \"f\" BASE = \"b\"\n"
                                  "SEX = \"20562\" NATION = 21401 AGE_GROUP = 21040 YEAR = 2010\n"
                                  "NUMBER_BODY_MEASURES = 2\n"
                                  "BODY_MEASURE_NAMES = \"STATURE\" \"WAIST\"\n"
                                  "NUMBER = \"2\"\n"
                                  "BODYDIM = \"S1\" 1750 800 1 2 50\n"
                                  "BODYDIM = \"S2\" 1600 700 3 4 60\n"
                                  "TESTSAMPLEDESCRIPTION\n"
                                  "BODY_MEASURES_INTERVALS = 4 1500 1600 1700 1800\n"
                                  "BODY_MEASURES_INTERVALS = 3 600 700 800\n"
                                  "MULTI_DIM_PERCENTILE = 10 20 30 15 15 10\n"),
      0);
  const tTestSampleInfo& i = s.info;
  EXPECT_EQ(i.sex, 20562);
  EXPECT_EQ(i.extended.nation, 21401);
  EXPECT_EQ(i.extended.ageGroup, 21040);
  EXPECT_EQ(i.extended.year, 2010);
  // The counts are asserted, not just expected, because the lines after them index the lists and a
  // short list would be read past its end.
  ASSERT_EQ(i.extended.measureCount, 2);
  EXPECT_STREQ(i.extended.measureNames[1], "WAIST");
  ASSERT_EQ(i.subjectCount, 2);
  EXPECT_STREQ(i.subjectNames[1], "S2");
  EXPECT_EQ(i.extended.dataSetCount, 2);
  EXPECT_DOUBLE_EQ(i.extended.values[1][0], 1600);
  EXPECT_DOUBLE_EQ(i.extended.secondValues[0][1], 2);
  EXPECT_DOUBLE_EQ(i.extended.dataSetValues[1], 60);
  // Four bounds enclose 3 intervals and three bounds enclose 2, and 3 times 2 gives the 6
  // clusters; the file lists as many percentages, which add up to 100.
  EXPECT_EQ(i.extended.clusterCount, 6);
  EXPECT_EQ(i.extended.intervals[0].boundCount, 4);
  EXPECT_DOUBLE_EQ(i.extended.clusterPercentages[5], 10);
  ASSERT_NE(i.fileName, nullptr);
}

// Invalid files: 83, reading stops, nothing written past the lists.
TEST(TestSample, InvalidFiles) {
  // Announces one measure and one subject, so a second BODYDIM row or a second interval list is
  // already one too many.
  const std::string body = "NUMBER_BODY_MEASURES = 1\nNUMBER = \"1\"\n";
  struct Case {
    const char* what;
    std::string text;
  } cases[] = {
      {"empty file", ""},
      {"another kind of file", "SOMETHINGELSE\nVERSION = \"1\"\n"},
      {"version as a number", "TESTSAMPLEDESCRIPTION\nVERSION = 1\nREVISION = \"1\"\n"},
      {"revision missing", "TESTSAMPLEDESCRIPTION\nVERSION = \"1\"\nNATION = 3\n"},
      {"unknown keyword", std::string(kHead) + "COLOUR = 3\n"},
      {"missing equals", std::string(kHead) + "NATION 3\n"},
      {"version in the body", std::string(kHead) + "VERSION = \"1\"\n"},
      {"more subjects than announced",
       std::string(kHead) + body + "BODYDIM = \"A\" 1 2 3\nBODYDIM = \"B\" 1 2 3\n"},
      {"subjects before their count", std::string(kHead) + "BODYDIM = \"A\"\n"},
      {"more interval lists than measures",
       std::string(kHead) + body +
           "BODY_MEASURES_INTERVALS = 2 1 2\nBODY_MEASURES_INTERVALS = 2 1 2\n"},
      {"intervals before the measure count",
       std::string(kHead) + "BODY_MEASURES_INTERVALS = 2 1 2\n"},
      {"measures after the subjects",
       std::string(kHead) + "NUMBER = \"1\"\nNUMBER_BODY_MEASURES = 1\nBODYDIM = \"A\" 1 2 3\n"},
      {"a string for a number", std::string(kHead) + "YEAR = \"2010\"\n"},
      {"a sex beyond any integer", std::string(kHead) + "SEX = \"1e999\"\n"},
  };
  // One record serves all the cases on purpose: whatever a rejected file left behind goes through
  // the free at the start of the next Load.
  Sample s;
  for (const Case& c : cases) EXPECT_EQ(s.Load(c.text), 83) << c.what;
  // Called directly, since Load would create the file first. A file that cannot be opened has its
  // own code, 13, apart from the 83 for bad content.
  EXPECT_EQ(KV_LoadTestSample("/nonexistent/dir/sample.txt", &s.info), 13);
}

class ManikinRegistrationTest : public GeoEnvTest {};

// A new kernel manikin registered: in the graphic administration, active.
TEST_F(ManikinRegistrationTest, RegistersAndActivates) {
  tManDefinition definition{GENDER_WOMAN, MODEL_M0597};
  tManCreationParams typology{};
  typology.mode = MDT_TYPOLOGY;
  typology.height.typologyHeight = TH_MEDIUM_BODY_HEIGHT;
  typology.typologyCorpulence = TC_MEDIUM_WAIST;
  typology.typologyProportion = TP_MEDIUM_TORSO;
  typology.ageGroup = AGE_ALL;
  typology.nation = NATION_USA;
  typology.accelerationYear = 2012;
  long woman = 0;
  // The kernel has to create the manikin first, because the graphic administration registers it
  // under the id returned here.
  ASSERT_EQ(KVS_CreateManikin("Woman", &definition, &typology, &woman), KVSERR_OK);
  ASSERT_EQ(KV_CreateManikinInKDSAndGraphAdmin(woman, 255), 0);
  long active = 0;
  // The test makes no activation call of its own, so the new id can only be active through the
  // registration.
  ASSERT_EQ(KVS_GetActiveManikin(&active), KVSERR_OK);
  EXPECT_EQ(active, woman);
  int graph = 0;
  EXPECT_EQ(KV_GraphAdminGetManikinGraphID(static_cast<int>(woman), &graph), 0);
  EXPECT_GT(graph, 0);
}

// The macro's failures: a missing measurement file and a missing name.
TEST_F(ManikinRegistrationTest, LandmarkMacroFailures) {
  // Both calls get the same options, so the different codes come from the path alone: 1 for a file
  // that does not exist, 23 for a null pointer.
  const int values[9] = {0, 0, 0, 0, 0, 3, 0, 0, 0};
  EXPECT_EQ(KV_StartLandmBasedManCreationMacro("/nonexistent/subject.txt", "", values), 1);
  EXPECT_EQ(KV_StartLandmBasedManCreationMacro(nullptr, "", values), 23);
}

// The macro's success: the example job's measurement (a synthetic woman)
// becomes a new kernel manikin of her sex, registered with the graphic
// administration and active; the protocol is written.
TEST_F(ManikinRegistrationTest, LandmarkMacroCreatesAndRegistersTheSubject) {
  const std::string subject =
      std::string(KORVEL_SOURCE_DIR) + "/examples/data/landmark_subject.csv";
  char protocol[] = "/tmp/korvel_lbmc_protocol_XXXXXX";
  // mkstemp only reserves a unique name here; the macro gets the path and not the descriptor. The
  // file starts empty, so the heading checked at the end must come from the macro.
  const int fd = mkstemp(protocol);
  ASSERT_GE(fd, 0);
  close(fd);
  // Remembered so that the later comparison shows a new manikin, not the old one still active.
  long before = 0;
  ASSERT_EQ(KVS_GetActiveManikin(&before), KVSERR_OK);
  // Posture on the joint centres, no reference points, pelvis and feet from
  // the landmarks, no thorax correction; the display flags are not read.
  const int values[9] = {0, 1, 0, 0, 0, 3, 7, 7, 7};
  ASSERT_EQ(KV_StartLandmBasedManCreationMacro(subject.c_str(), protocol, values), 0);
  long active = 0;
  ASSERT_EQ(KVS_GetActiveManikin(&active), KVSERR_OK);
  EXPECT_NE(active, before);
  tManState state{};
  ASSERT_EQ(KVS_GetManState(active, &state), KVSERR_OK);
  // The state query hands over a string that the test has to release; the gender is a plain value
  // and stays readable afterwards.
  kvsFreeString(&state.shoeModel);
  EXPECT_EQ(state.gender, GENDER_WOMAN);
  int graph = 0;
  EXPECT_EQ(KV_GraphAdminGetManikinGraphID(static_cast<int>(active), &graph), 0);
  EXPECT_GT(graph, 0);
  std::ifstream in(protocol);
  std::string first;
  std::getline(in, first);
  EXPECT_EQ(first, "Protocol of Landmark Based Manikin Creation");
  std::remove(protocol);
}

}  // namespace KORVEL_UNITY_ID
