// Anthropometric reference export: control files to body-dimension data sets
// and text files, with manikins of the kernel and the shipped statistics.
#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "misc/anthro/anthro_ref_generation.h"
#include "misc/anthro/mass_info.h"
#include "misc/anthro/nation_info.h"
#include "misc/tests/anthro_test_support.h"
#include "ngkernel/flat_interface/tests/kvs_session.h"

namespace KORVEL_UNITY_ID {

namespace fs = std::filesystem;

// The question of the tests answers from a script and records the paths.
std::deque<tOverWriteQuery> g_answers;
std::vector<std::string> g_asked;
tOverWriteQuery Scripted(const std::string& path) {
  g_asked.push_back(path);
  if (g_answers.empty()) return OWQ_OVERWRITE;
  const tOverWriteQuery a = g_answers.front();
  g_answers.pop_front();
  return a;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class AnthroRef : public kvs_test::KvsSession {
 protected:
  AnthroRef()
      : kfg_("ANTHROKFG", korvel_test::SourceDir() + "/runtime/anthrostat"),
        root_(temp_.path() + "/out/") {
    fs::create_directories(root_);
    g_answers.clear();
    g_asked.clear();
  }
  ~AnthroRef() override { Free_Full_Mass_Info(); }

  std::string Control(const std::string& text, const std::string& name = "refs.ctl") {
    const std::string path = root_ + name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fputs(text.c_str(), f);
    std::fclose(f);
    return path;
  }
  std::string Read(const std::string& relative) {
    return korvel_test::TempDir::read(root_ + relative);
  }

  // The system measures of a manikin loaded from the data set, as the text
  // file writes them.
  std::vector<std::string> MeasureLines(const std::string& bd) {
    tManState state{};
    EXPECT_EQ(KVS_GetManStateFromBodyDimDataSet(bd.c_str(), &state), KVSERR_OK);
    kvsFreeString(&state.shoeModel);
    tManDefinition definition{state.gender, MODEL_M0597};
    tManCreationParams params{};
    params.mode = MDT_FILE;
    params.height.bodyMeasFile = bd.c_str();
    long id = 0;
    EXPECT_EQ(KVS_CreateManikin("probe", &definition, &params, &id), KVSERR_OK);
    tListObject list{};
    EXPECT_EQ(KVS_CalcBodyMeasures(id, BMD_SYSTEM, &list.bodyMeasIds), KVSERR_OK);
    std::vector<std::string> lines;
    for (int i = 0; i < list.bodyMeasIds.count; ++i) {
      char* name = nullptr;
      if (KVS_MapId2Name(id, MPM_BODYMEAS, list.bodyMeasIds.ids[i], OF_INDIVIDUAL_PREFERED,
                         &name) == KVSERR_OK) {
        char line[128];
        std::snprintf(line, sizeof line, "%-48.48s  %8.2f", name, list.bodyMeasIds.values[i]);
        lines.push_back(line);
      }
      kvsFreeString(&name);
    }
    DestroyListObjectCont(&list, LT_BODYMEAS_W_IDS);
    KVS_DeleteManikin(id);
    return lines;
  }
  double LeadValue(const std::string& bd, int index) {
    tManState state{};
    EXPECT_EQ(KVS_GetManStateFromBodyDimDataSet(bd.c_str(), &state), KVSERR_OK);
    kvsFreeString(&state.shoeModel);
    return state.leadMeasures[index];
  }
  // The value of the shipped distribution at the percentile.
  double Percentile(int nation, int number, int sex, double p) {
    EXPECT_EQ(Read_Mass_Nr_Name(), 0);
    tNationInfo info{};
    EXPECT_EQ(KAE_NationInfo_Read(nation, &info), 0);
    EXPECT_EQ(
        Read_Mass_Info(1, info.baseYear, info.menDistributionFile, info.womenDistributionFile), 0);
    KAE_NationInfo_Free(&info);
    tMeasureInfo m{};
    m.number = number;
    m.sex = sex;
    m.ageKey = AGE_ALL;
    m.year = 2012;
    EXPECT_EQ(Get_Mass_Info(&m, 0.1, 99.9), 0);
    const double v = Perzentil_to_Wert(p, &m);
    Free_Mass_Info(&m);
    return v;
  }

  korvel_test::ScopedEnv kfg_;
  std::string root_;
};

const char kControl[] =
    "# reference manikins\n"
    "\n"
    "  Ref Germany 2012 Male-50Percentile 20561 21041 21401 2012 P50 T0 T0  \n"
    "Ref Germany 2012 Female-95PercentileTall 20562 21041 21401 2012 P95 P-5 T-1\n"
    "Ref USA 2012 Male-Tall 20561 21041 21404 2012 T20384 P50 P50\n";

TEST_F(AnthroRef, ControlLinesBecomeDataSetsAndTextFiles) {
  generateAnthroRefFiles(Control(kControl), Scripted);
  EXPECT_TRUE(g_asked.empty());
  const std::string log = Read("refs.log");
  EXPECT_EQ(log.rfind("Log for control-file '" + root_ +
                          "refs.ctl'\n\n\n\n"
                          "-------------------- PART I: creating body dimension files "
                          "--------------------\n\n",
                      0),
            0u)
      << log;
  EXPECT_NE(log.find("SUMMARY: 3 of 3 data-sets (BodyDimension) written.\n\n\n"), std::string::npos)
      << log;
  EXPECT_NE(log.find("SUMMARY: 3 of 3 data-sets (ASCII) written.\n"), std::string::npos) << log;
  const std::string man = root_ + "Ref/Germany/2012/Male-50Percentile.bd";
  const std::string woman = root_ + "Ref/Germany/2012/Female-95PercentileTall.bd";
  ASSERT_TRUE(fs::exists(man));
  ASSERT_TRUE(fs::exists(woman));
  ASSERT_TRUE(fs::exists(root_ + "Ref/USA/2012/Male-Tall.bd"));
  // The percentiles of the shipped distributions lead.
  EXPECT_NEAR(LeadValue(man, 0), Percentile(21401, 0, 0, 50.0), 0.01);
  EXPECT_NEAR(LeadValue(woman, 0), Percentile(21401, 0, 1, 95.0), 0.01);
  EXPECT_NEAR(LeadValue(root_ + "Ref/USA/2012/Male-Tall.bd", 2), Percentile(21404, 2, 0, 50.0),
              0.01);

  const std::vector<std::string> text = Lines(Read("Ref/Germany/2012/Female-95PercentileTall.txt"));
  const std::string dashes(60, '-');
  const std::vector<std::string> head = {
      "ANTHROPOMETRIC_REFERENCE_FILE_VERSION_1",
      "",
      "Parameter",
      dashes,
      "Gender             Female",
      "Family             Ref",
      "Region             Germany",
      "Reference Year     2012",
      "Type               Female - 95 Percentile Tall",
      "",
      "Body Dimensions                                  Value [mm] ",
      dashes};
  ASSERT_GT(text.size(), head.size());
  for (size_t i = 0; i < head.size(); ++i) EXPECT_EQ(text[i], head[i]) << i;
  const std::vector<std::string> measures = MeasureLines(woman);
  ASSERT_EQ(text.size(), head.size() + measures.size());
  for (size_t i = 0; i < measures.size(); ++i) EXPECT_EQ(text[head.size() + i], measures[i]);
  EXPECT_EQ(Lines(Read("Ref/Germany/2012/Male-50Percentile.txt"))[8],
            "Type               Male - 50 Percentile");
  // Its log line: name, body height, sitting height and waist, path.
  std::ostringstream expected;
  expected << "Male-50Percentile\t" << LeadValue(man, 0) << "\t" << LeadValue(man, 2) << "\t"
           << LeadValue(man, 1) << "\t'" << root_ << "Ref/Germany/2012/Male-50Percentile.txt' "
           << "successfully written.\n";
  EXPECT_NE(log.find(expected.str()), std::string::npos) << log;
}

TEST_F(AnthroRef, ExistingFilesAreAskedFor) {
  const std::string control = Control(kControl);
  generateAnthroRefFiles(control, Scripted);
  ASSERT_TRUE(g_asked.empty());
  // Part I: skip the first, overwrite all after; part II asks again: skip
  // the first, abort at the second.
  g_answers = {OWQ_SKIP, OWQ_OVERWRITE_ALL, OWQ_SKIP, OWQ_ABORT};
  generateAnthroRefFiles(control, Scripted);
  ASSERT_EQ(g_asked.size(), 4u);
  EXPECT_EQ(g_asked[0], root_ + "Ref/Germany/2012/Male-50Percentile.bd");
  EXPECT_EQ(g_asked[1], root_ + "Ref/Germany/2012/Female-95PercentileTall.bd");
  // Text files come in text order.
  EXPECT_EQ(g_asked[2], root_ + "Ref/Germany/2012/Female-95PercentileTall.txt");
  EXPECT_EQ(g_asked[3], root_ + "Ref/Germany/2012/Male-50Percentile.txt");
  const std::string log = Read("refs.log");
  EXPECT_NE(log.find("SUMMARY: 2 of 3 data-sets (BodyDimension) written."), std::string::npos);
  EXPECT_EQ(log.find("(ASCII) written"), std::string::npos) << "an abort has no summary";
  // Abort in part I: part II does not run.
  g_asked.clear();
  g_answers = {OWQ_ABORT};
  generateAnthroRefFiles(control, Scripted);
  EXPECT_EQ(g_asked.size(), 1u);
  const std::string aborted = Read("refs.log");
  EXPECT_NE(aborted.find("\nSUMMARY: 0 of 1 data-sets (BodyDimension) written.\n"),
            std::string::npos)
      << aborted;
  EXPECT_EQ(aborted.find("PART II"), std::string::npos);
}

TEST_F(AnthroRef, FaultyLinesAreLoggedAndSkipped) {
  generateAnthroRefFiles(Control("A B 2012 T 20561 21041 21401 2012 X50 T0 T0\n"
                                 "A B 2012 T 20561 21041 21401 2012 P T0 T0\n"
                                 "A B 2012 T 20561 21041 21401 2012 P50 T0\n"
                                 "A B 2012 T man 21041 21401 2012 P50 T0 T0\n"
                                 "../escape B 2012 T 20561 21041 21401 2012 P50 T0 T0\n"
                                 "A ../.. 2012 T 20561 21041 21401 2012 P50 T0 T0\n"
                                 "A B 2012 /tmp/x 20561 21041 21401 2012 P50 T0 T0\n"
                                 "A B 20\\12 T 20561 21041 21401 2012 P50 T0 T0\n"
                                 "A B 2012 T 20561 21041 21499 2012 P50 T0 T0\n" +
                                     std::string(1100, 'x') + "\n",
                                 "faults.log"),
                         nullptr);
  // The ".log" control file gets a log of its own.
  const std::string log = Read("faults~.log");
  EXPECT_NE(log.find("*** ERROR parsing line 'A B 2012 T 20561 21041 21401 2012 X50 T0 T0' "
                     "(lead measures)"),
            std::string::npos);
  EXPECT_NE(log.find("'A B 2012 T 20561 21041 21401 2012 P T0 T0' (lead measures)"),
            std::string::npos);
  EXPECT_NE(log.find("*** ERROR parsing line 'A B 2012 T 20561 21041 21401 2012 P50 T0'\n"),
            std::string::npos);
  EXPECT_NE(log.find("*** ERROR parsing line 'A B 2012 T man"), std::string::npos);
  EXPECT_NE(log.find("*** ERROR parsing line '../escape"), std::string::npos);
  EXPECT_NE(log.find("*** ERROR parsing line 'A ../.."), std::string::npos);
  EXPECT_NE(log.find("*** ERROR parsing line 'A B 2012 /tmp/x"), std::string::npos);
  EXPECT_NE(log.find("*** ERROR parsing line 'A B 20\\12"), std::string::npos);
  EXPECT_NE(log.find("*** ERROR creating Manikin for 'A B 2012 T 20561 21041 21499"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("SUMMARY: 0 of 10 data-sets (BodyDimension) written."), std::string::npos)
      << log;
  // Nothing but the two files was written, and nothing outside.
  std::vector<std::string> entries;
  for (const auto& e : fs::recursive_directory_iterator(temp_.path()))
    entries.push_back(fs::relative(e.path(), temp_.path()).string());
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(entries, (std::vector<std::string>{"out", "out/faults.log", "out/faults~.log"}));
}

TEST_F(AnthroRef, CommentsOnlyStillConvertExistingDataSets) {
  generateAnthroRefFiles(Control(kControl), nullptr);
  fs::remove(root_ + "Ref/USA/2012/Male-Tall.txt");
  generateAnthroRefFiles(Control("# nothing\n\n", "empty.ctl"), Scripted);
  const std::string log = Read("empty.log");
  EXPECT_NE(log.find("SUMMARY: 0 of 0 data-sets (BodyDimension) written."), std::string::npos);
  EXPECT_NE(log.find("SUMMARY: 3 of 3 data-sets (ASCII) written."), std::string::npos);
  EXPECT_EQ(g_asked.size(), 2u) << "two text files existed";
  EXPECT_TRUE(fs::exists(root_ + "Ref/USA/2012/Male-Tall.txt"));
  // A control file that does not open: PART I only.
  generateAnthroRefFiles(root_ + "none.ctl", nullptr);
  const std::string none = Read("none.log");
  EXPECT_NE(none.find("*** Error opening control file '" + root_ + "none.ctl' for reading!"),
            std::string::npos);
  EXPECT_EQ(none.find("PART II"), std::string::npos);
}

TEST(AnthroRefParts, LeadWordsNamesAndTypes) {
  struct Case {
    const char* word;
    int code;
    bool isClass;
    double value;
  };
  const Case cases[] = {{"T0", 0, true, 0},    {"T-1", 0, true, -1},  {"T20384", 0, true, 20384},
                        {"P50", 0, false, 50}, {"P-5", 0, false, -5}, {"P2.5", 0, false, 2.5},
                        {"X50", 1, false, 0},  {"P", 1, false, 0},    {"T", 1, false, 0},
                        {"T1.5", 1, false, 0}, {"P5x", 1, false, 0},  {"", 1, false, 0}};
  for (const Case& c : cases) {
    bool isClass = !c.isClass;
    long typologyClass = 0;
    double percentile = 0;
    EXPECT_EQ(anthro_ref::parseLeadMeasure(c.word, &isClass, &typologyClass, &percentile), c.code)
        << c.word;
    if (c.code == 0) {
      EXPECT_EQ(isClass, c.isClass) << c.word;
      EXPECT_EQ(isClass ? static_cast<double>(typologyClass) : percentile, c.value) << c.word;
    }
  }
  const tManikinParameter p =
      anthro_ref::parseManikinParameter("F/R/2012/Female-95PercentileTall.bd");
  EXPECT_EQ(p.family, "F");
  EXPECT_EQ(p.region, "R");
  EXPECT_EQ(p.referenceYear, "2012");
  EXPECT_EQ(p.type, "Female - 95 Percentile Tall");
  EXPECT_EQ(anthro_ref::parseManikinParameter("a\\b\\c\\Male-50Percentile.bd").type,
            "Male - 50 Percentile");
  EXPECT_EQ(anthro_ref::genderName(GENDER_MAN), "Male");
  EXPECT_EQ(anthro_ref::genderName(GENDER_WOMAN), "Female");
  EXPECT_EQ(anthro_ref::genderName(GENDER_CHILD), "Child");
  EXPECT_EQ(anthro_ref::genderName(GENDER_UNISEX), "Unisex");
  EXPECT_EQ(anthro_ref::genderName(GENDER_UNKNOWN), "[unknown]");
  EXPECT_EQ(anthro_ref::lastPathComponent("/a/b/c.bd"), "c.bd");
  EXPECT_EQ(anthro_ref::lastPathComponent("/a/b/"), "b");
  // Files of other extensions are not listed; subdirectories merge in text
  // order.
  korvel_test::TempDir dir;
  fs::create_directories(dir.path() + "/b/c");
  for (const char* f : {"a.bd", "b/x.bd", "b/c/y.bd", "b/z.txt", "c.bd", "d.bdx"}) dir.write(f, "");
  const std::list<std::string> files = anthro_ref::listFilesRecursive(dir.path(), ".bd");
  EXPECT_EQ(std::vector<std::string>(files.begin(), files.end()),
            (std::vector<std::string>{"a.bd", "b/c/y.bd", "b/x.bd", "c.bd"}));
}

}  // namespace KORVEL_UNITY_ID
