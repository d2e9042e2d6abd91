// The motion assessment configuration and display: ".map" text read line by
// line (a malformed line skipped, the rest loaded); the window's threshold,
// Set and file round trip; the analysis of real motion pairs through the
// motion simulation's assessment against Python's statistics over the
// per-pair ratings, with its skip, stop and abort paths; the assessment
// window's values and its CSV export read by Python's csv.
#include "app/autonomy/dbbmotionassessment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/autonomy/dbbmotionassessmentconfig.h"
#include "app/motion/dbbmotionsimulation.h"
#include "app/tests/shell_fixture.h"
#include "app/toolkit/kvprogress.h"
#include "base/memory.h"
#include "misc/motion/inbetween.h"
#include "misc/motion/keyframe_files.h"
#include "misc/process/mirth/KvsUtilFct.h"
#include "ngkernel/flat_interface/kvs.h"
#include "testsupport/external_tools.h"
#include "testsupport/motion_fixtures.h"
#include "testsupport/scoped_env.h"
#include "testsupport/standard_body_installation.h"

namespace dbbmotionassessment_test {

// The gtest ASSERT macros expand to a plain return, which compiles only in a void function. This
// one records the failure and returns a default-constructed value, so PairRatings yields an empty
// string that its caller has to test for.
#define ASSERT_RESULT_HELPER(c) \
  if (!(c)) {                   \
    ADD_FAILURE() << #c;        \
    return {};                  \
  }

const char* const kPython = "/usr/bin/python3";

// Five header lines come first: the two list files, the two column titles and the threshold. Each
// line after them holds a key, mean, variance and a 0 or 1 flag. Of the nine data lines here only
// three are well formed, and two of those share the key GELL-x, so two parameters remain.
TEST(AssessConfigText, EachDataLineIsReadOnItsOwn) {
  DBBMSAssessConfig c;
  ASSERT_TRUE(
      ReadAssessConfigText("reg.csv\r\nneu.csv\nmotion file\nkey frames\n0.25\n"
                           "GELL-x 0.5 0.01 1\n"
                           "GELL-y abc 0.2 1\n"       // a field that is not a number
                           "GKNL-x 0.1 0.2 2\n"       // a flag that is not 0 or 1
                           "ab\n"                     // too short
                           "GHZ-z 0.3\n"              // fields missing
                           "GHZ-x 0.1 0.2 0 extra\n"  // a field too many
                           "GSBL-z nan 0.1 1\n"       // not finite
                           "GHUL-y 0.7 0.05 0\n"
                           "GELL-x 0.125 0.5 0\n",  // replaces the first line of the key
                           &c));
  // The first line ends in CR LF and the others in LF; the carriage return must not become part of
  // the file name.
  EXPECT_EQ(c.regularFile, "reg.csv");
  EXPECT_EQ(c.motionColumn, "motion file");
  EXPECT_EQ(c.keyFrameColumn, "key frames");
  EXPECT_DOUBLE_EQ(c.threshold, 0.25);
  // The size is checked before the lookups because operator[] on the map would insert a missing
  // key and hide its absence.
  ASSERT_EQ(c.parameters.size(), 2u);
  EXPECT_DOUBLE_EQ(c.parameters["GELL-x"].mean, 0.125);
  EXPECT_FALSE(c.parameters["GELL-x"].considered);
  EXPECT_DOUBLE_EQ(c.parameters["GHUL-y"].variance, 0.05);

  // The writer's text reads back as it was; a short text is refused.
  c.parameters["GHUL-y"].considered = true;
  DBBMSAssessConfig back;
  ASSERT_TRUE(ReadAssessConfigText(AssessConfigText(c), &back));
  EXPECT_EQ(AssessConfigText(back), AssessConfigText(c));
  EXPECT_TRUE(back.parameters["GHUL-y"].considered);
  // Four lines end before the threshold, so the header is incomplete and the whole text is
  // refused, unlike a bad data line.
  EXPECT_FALSE(ReadAssessConfigText("a\nb\nc\nd\n", &back));
  // A threshold that is not a number in [0, 1].
  for (const auto& [line, value] :
       std::vector<std::pair<std::string, double>>{{"x", 0}, {"1.5", 1}, {"-2", 0}, {"0.5", 0.5}}) {
    // A bad threshold does not fail the read. A number outside the range moves to the nearer end
    // (1.5 to 1, -2 to 0), and text that is no number gives 0.
    ASSERT_TRUE(ReadAssessConfigText("a\nb\nc\nd\n" + line + "\n", &back));
    EXPECT_DOUBLE_EQ(back.threshold, value) << line;
  }
}

// The arguments act as total, done, start and now; the result is the elapsed time per finished
// item times the items left. With 1 of 10 done after 100 seconds, 9 * 100 = 900 seconds gives
// "15m, 0s"; with 1 of 3 done after 1900, 3800 seconds gives "1h, 3m, 20s". With none done there
// is no rate, hence "---", and a clock that ran backwards counts as 0s.
TEST(AssessmentTexts, RemainingTimeAndErrorQueries) {
  EXPECT_EQ(remainingTimeText(10, 0, 0, 100), "---");
  EXPECT_EQ(remainingTimeText(10, 5, 0, 50), "50s");
  EXPECT_EQ(remainingTimeText(10, 1, 0, 100), "15m, 0s");
  EXPECT_EQ(remainingTimeText(3, 1, 100, 2000), "1h, 3m, 20s");
  EXPECT_EQ(remainingTimeText(3, 1, 100, 50), "0s");
  // Four status codes have a message of their own; the other two tried here, 1 and 0, share
  // message 5.
  const std::pair<int, int> codes[] = {{3, 342}, {4, 343}, {6, 344}, {7, 345}, {1, 5}, {0, 5}};
  for (const auto& [code, message] : codes) EXPECT_EQ(assessmentErrorMessage(code), message);
}

// Fixture for the window tests: a body installation, one active manikin and freshly reset modules.
// Message boxes are answered by the hook set in SetUp, which logs each text in boxes_ and asks
// reply_ for the button, so a test steers a dialog by setting reply_ before the call that opens
// it.
class AssessWindow : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // A fatal failure in the base SetUp only leaves that function, so it has to be tested here
    // before the kernel is started.
    if (HasFatalFailure()) return;
    ASSERT_EQ(KVS_Init(), KVSERR_OK);
    man_ = createTemporaryManikin();
    ASSERT_GT(man_, 0);
    ASSERT_EQ(KVS_SetActiveManikin(man_), KVSERR_OK);
    KV_DBBMSAssessConfigReset();
    KV_DBBMSResetModule();
    // Every box: its text remembered, then the answer of `reply_`.
    answer_ = [this](DM_ID box) {
      // The static texts of the box are joined in child order, with children counted from 1. A
      // reply must equal the label of a visible button among PB_Button1 to PB_Button5; an empty
      // reply selects PB_Button1. A label that matches none queues no event at all, so the box
      // stays unanswered.
      std::string text;
      const int count = BdmGetInteger(box, DMA_childcount, 0);
      for (int k = 1; k <= count; ++k) {
        DM_ID c = BdmGetObject(box, DMA_child, static_cast<DM_UInt>(k));
        if (BdmGetClass(c) == DMC_statictext) text += BdmGetStringEx(c, DMA_text, 0, 0);
      }
      boxes_.push_back(text);
      const std::string button = reply_ ? reply_(text) : "";
      for (int k = 1; k <= 5 && !button.empty(); ++k) {
        DM_ID b = DM_PathToID(box, ("PB_Button" + std::to_string(k)).c_str());
        if (b && BdmGetBoolean(b, DMA_visible, 0) && BdmGetStringEx(b, DMA_text, 0, 0) == button)
          DM_QueueEvent(b, DM_EV_select, 0);
      }
      if (const DM_ID ok = DM_PathToID(box, "PB_Button1"); ok && button.empty())
        DM_QueueEvent(ok, DM_EV_select, 0);
    };
  }
  void TearDown() override {
    // The steps undo SetUp in reverse: the module lets go first, then the kernel ends, then the
    // shell. KVS_End is checked with EXPECT so that the base TearDown still runs after a failure.
    KV_DBBMSResetModule();
    EXPECT_EQ(KVS_End(), KVSERR_OK);
    ShellTest::TearDown();
  }
  DM_ID W(const std::string& path) { return KV_DBBMSAssessConfigObject(path.c_str()); }
  DM_ID D(const std::string& path) { return W("GB_Definition." + path); }
  // Rows and columns count from 1, and row 1 holds the titles, so data starts at row 2. In the
  // parameter table the content of column 1 is the display name, while DMA_userdata holds the key,
  // such as "GKNL-y". A null string reads as empty.
  std::string Cell(DM_ID t, int r, int c, DM_Attribute a = DMA_content) {
    const char* s = BdmGetStringIdx(t, a, static_cast<DM_UInt>(r), static_cast<DM_UInt>(c));
    return s ? s : "";
  }
  int Rows(DM_ID t) { return BdmGetInteger(t, DMA_rowcount, 0); }
  // The scroll bar holds the threshold in hundredths: 50 stands for 0.50.
  int Scroll() {
    return BdmGetInteger(D("SB_ThresholdRating"), KV_GetUserAttribute(".curvalue"), 0);
  }
  // Searches every box logged since boxes_ was last cleared, so a test clears the log first when
  // an earlier box could match.
  bool Shown(const std::string& part) const {
    for (const std::string& b : boxes_)
      if (b.find(part) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> Dofs() {
    // The names are copied into strings before the list is destroyed, because the list owns them.
    tNameList list{};
    EXPECT_EQ(KV_DBBMSAssessGetDofsToConsider(&list), 0);
    std::vector<std::string> out(list.names, list.names + list.count);
    DestroyListObjectCont(reinterpret_cast<tListObject*>(&list), LT_NAMES);
    return out;
  }
  // Analysed rows: (key, mean); the threshold applied.
  void Analysed(const std::vector<std::pair<std::string, double>>& rows) {
    // The data is a single pair, so each mean is that pair's one rating and each variance is 0.
    // This fills the parameter table without running a simulation.
    std::vector<std::map<std::string, std::pair<std::string, double>>> pairs(1);
    for (const auto& [key, mean] : rows) pairs[0][key] = {dofDisplayName(key), mean};
    computeRatingStatistics(pairs);
  }

  // Writes a motion of three key frames START, GRASP, END turning joint
  // `joint` of the manikin and its key-frame list.
  void WriteMotion(const std::string& name, int joint) {
    // All callers share the key-frame count of 3, since two motions can be compared only when
    // their key frames agree; the abort test breaks this on purpose with a file of 2.
    korvel_test::WriteFixtureMotion(man_, temp_.file(name), 3, true, joint);
  }
  // Two lists of n pairs: regular i turns joint 3 + i, neutral turns joint
  // 5, with "access_path" "sub" in the regular list.
  void WriteLists(int n, bool missingSecond = false) {
    // The two lists name the same columns in a different order, so a reader that goes by position
    // instead of by title would mix up motion and key-frame files.
    std::string regular = "motion;keys;access_path\n", neutral = "keys;motion\n";
    temp_.write("kf.csv", "name;pos\nSTART;1\nGRASP;2\nEND;3\n");
    temp_.write("sub/kf.csv", "name;pos\nSTART;1\nGRASP;2\nEND;3\n");
    // The regular motions are written directly to paths below "sub", so the directory has to exist
    // before the loop. An existing one is no error.
    std::filesystem::create_directories(temp_.file("sub"));
    for (int i = 0; i < n; ++i) {
      const std::string r = "r" + std::to_string(i) + ".kfr", m = "n" + std::to_string(i) + ".kfr";
      // The list still names r1.kfr when its file is left out, which makes the load fail for the
      // second pair only.
      if (!(missingSecond && i == 1)) WriteMotion("sub/" + r, 3 + i);
      WriteMotion(m, 5);
      regular += r + ";kf.csv;sub\n";
      neutral += "kf.csv;" + m + "\n";
    }
    temp_.write("regular.csv", regular);
    temp_.write("neutral.csv", neutral);
    BdmSetString(D("GB_RegularMotions.ET_Filename"), DMA_content, 0,
                 temp_.file("regular.csv").c_str());
    BdmSetString(D("GB_NeutralMotions.ET_Filename"), DMA_content, 0,
                 temp_.file("neutral.csv").c_str());
    // The column menus as a pick of the neutral list fills them.
    const char* items[] = {"keys", "motion"};
    for (const char* menu : {"MT_MotionFileColumn", "MT_KeyFrameFileColumn"}) {
      // The item count is set before the contents, which are indexed from 1.
      BdmSetInteger(D(menu), DMA_itemcount, 0, 2);
      for (int k = 0; k < 2; ++k)
        BdmSetString(D(menu), DMA_content, static_cast<DM_UInt>(k + 1), items[k]);
    }
    // Item 2 is "motion" and item 1 is "keys", matching the order in the neutral list.
    BdmSetInteger(D("MT_MotionFileColumn"), DMA_activeitem, 0, 2);
    BdmSetInteger(D("MT_KeyFrameFileColumn"), DMA_activeitem, 0, 1);
  }
  // The ratings of each pair straight from the assessment, as Python reads
  // them: one line per pair, "key=value" separated by blanks.
  std::string PairRatings(int n) {
    // Loads, stores and rates each pair by hand, without KV_DBBMSAssessConfigAnalyse, to give that
    // function an independent reference. Slot 0 takes the regular motion and slot 1 the neutral
    // one. KV_DBBMSAssessConfigInit must have run, since only the degrees of freedom it lists are
    // rated.
    std::string out;
    ASSERT_RESULT_HELPER(TW_InitInBetweening(man_) == 0);
    for (int i = 0; i < n; ++i) {
      const std::string files[2] = {"sub/r" + std::to_string(i) + ".kfr",
                                    "n" + std::to_string(i) + ".kfr"};
      for (int slot = 0; slot < 2; ++slot) {
        EXPECT_EQ(TW_LoadKeyFrames(man_, temp_.file(files[slot]).c_str(), -2), 0);
        EXPECT_EQ(MSC_StoreMotionForAssessement(man_, slot), 1);
      }
      tNameList dofs{};
      KV_DBBMSAssessGetDofsToConsider(&dofs);
      // This borrows the names of `dofs` without copying them, so `dofs` may be destroyed only
      // after the result has been computed.
      const tMSC_NameList considered{dofs.count, dofs.names};
      tMSC_AssessmentResult r = MSC_GetAssessmentResult(&considered);
      DestroyListObjectCont(reinterpret_cast<tListObject*>(&dofs), LT_NAMES);
      EXPECT_EQ(r.status, 0);
      for (const auto& [key, entry] : collectDofRatings(r)) {
        char value[64];
        // 17 significant digits bring a double back unchanged, so Python works on the same values.
        std::snprintf(value, sizeof value, "%.17g", entry.second);
        out += key + "=" + value + " ";
      }
      out += "\n";
      MSC_FreeAssessmentResult(&r);
    }
    // The loads above leave the last motion on the manikin; it is removed before the caller starts
    // the analysis under test.
    TW_DeleteAllKeyFrames(man_);
    return out;
  }

  // Members are built before SetUp and destroyed after TearDown, so the installation exists from
  // KVS_Init until after KVS_End.
  korvel_test::StandardBodyInstallation installation_;
  korvel_test::TempDir temp_;
  long man_ = 0;
  // Texts in the order the boxes appeared.
  std::vector<std::string> boxes_;
  std::function<std::string(const std::string&)> reply_;
};

TEST_F(AssessWindow, SetUpListsTheManikinsDofsWithoutTheHands) {
  ASSERT_EQ(KV_DBBMSAssessConfigInit(), 0);
  const std::vector<std::string> dofs = Dofs();
  // This also guards dofs[0] further down against an empty list.
  ASSERT_GT(dofs.size(), 20u);
  EXPECT_TRUE(std::is_sorted(dofs.begin(), dofs.end()));
  // In a sorted list equal keys stand side by side, so this finds any duplicate.
  EXPECT_EQ(std::adjacent_find(dofs.begin(), dofs.end()), dofs.end());
  for (const std::string& key : dofs) {
    // The last two characters are the axis suffix: "GELL-x" gives the joint "GELL".
    const std::string joint = key.substr(0, key.size() - 2);
    EXPECT_FALSE(JointBelongsToElement(man_, joint.c_str(), "HAL")) << key;
    EXPECT_FALSE(JointBelongsToElement(man_, joint.c_str(), "HAR")) << key;
  }
  EXPECT_NE(std::find(dofs.begin(), dofs.end(), "GELL-x"), dofs.end());
  EXPECT_EQ(dofDisplayName("GELL-x"), std::string(GetIndividualJointName("GELL")) + "-x");
  EXPECT_NE(dofDisplayName("GELL-x"), "GELL-x");
  const DM_ID considered = W("GB_Parameter.TF_ConsideredParameter");
  EXPECT_EQ(Cell(considered, 2, 1), dofDisplayName(dofs[0]));
  // Without a manikin: the temporary one's, which is deleted again.
  ASSERT_EQ(KVS_DeleteManikin(man_), KVSERR_OK);
  man_ = 0;
  KV_DBBMSAssessConfigReset();
  ASSERT_EQ(KV_DBBMSAssessConfigInit(), 0);
  EXPECT_EQ(Dofs(), dofs);
  tManikinList all{};
  ASSERT_EQ(KVS_GetAllManikins(&all), KVSERR_OK);
  // Init had to create a manikin to read the degrees of freedom from; a count of 0 shows that it
  // did not leave it behind.
  EXPECT_EQ(all.count, 0);
  DestroyListObjectCont(reinterpret_cast<tListObject*>(&all), LT_MANIKINS);
}

// Set has two refusals: 1548 when no analysis has filled the table and 1549 when rows exist but
// none is selected.
TEST_F(AssessWindow, ThresholdSelectsAndSetCopies) {
  const DM_ID table = D("TF_Parameter");
  EXPECT_EQ(KV_DBBMSAssessConfigSet(), 1548);
  Analysed({{"GELL-x", 0.5}, {"GKNL-y", 0.2}, {"GHZ-z", 0.8}});
  ASSERT_EQ(Rows(table), 4);
  // Sorted by mean, lowest first.
  EXPECT_EQ(Cell(table, 2, 1, DMA_userdata), "GKNL-y");
  EXPECT_EQ(Cell(table, 4, 2), "0.80");
  auto selected = [&] {
    // Keys come in row order, thus by rising mean, not alphabetically.
    std::vector<std::string> keys;
    for (int r = 2; r <= Rows(table); ++r)
      if (BdmGetBooleanIdx(table, DMA_active, static_cast<DM_UInt>(r), 1))
        keys.push_back(Cell(table, r, 1, DMA_userdata));
    return keys;
  };
  const DM_ID text = D("ET_ThresholdRating");
  // The cases build on each other: a refused entry keeps the last accepted scroll position and
  // rewrites the text from it. 0.256 moves the bar to 25 but shows as "0.26"; the refused "abc"
  // after it then restores "0.25" from the bar. A mean equal to the threshold is selected, as
  // GELL-x is at 0.5.
  struct Case {
    const char* typed;
    int scroll;
    const char* shown;
    std::vector<std::string> keys;
    bool message;
  } cases[] = {{"0.5", 50, "0.50", {"GKNL-y", "GELL-x"}, false},
               {"1.5", 50, "0.50", {"GKNL-y", "GELL-x"}, true},
               {"0.256", 25, "0.26", {"GKNL-y"}, false},
               {"abc", 25, "0.25", {"GKNL-y"}, true}};
  for (const Case& c : cases) {
    boxes_.clear();
    BdmSetString(text, DMA_content, 0, c.typed);
    EXPECT_EQ(KV_DBBMSAssessConfigThrldChd(text), 0);
    EXPECT_EQ(Scroll(), c.scroll) << c.typed;
    EXPECT_EQ(BdmGetStringEx(text, DMA_content, 0, 0), std::string(c.shown)) << c.typed;
    EXPECT_EQ(selected(), c.keys) << c.typed;
    EXPECT_EQ(Shown("from 0 to 1"), c.message) << c.typed;
  }
  // The scroll bar moved to 80.
  BdmSetInteger(D("SB_ThresholdRating"), KV_GetUserAttribute(".curvalue"), 0, 80);
  // The same handler serves both controls and goes by the object passed: from the scroll bar it
  // rewrites the text. At 0.80 the row with mean 0.8 is included, making three.
  EXPECT_EQ(KV_DBBMSAssessConfigThrldChd(D("SB_ThresholdRating")), 0);
  EXPECT_EQ(BdmGetStringEx(text, DMA_content, 0, 0), std::string("0.80"));
  EXPECT_EQ(selected().size(), 3u);

  ASSERT_EQ(KV_DBBMSAssessConfigInit(), 0);
  const std::vector<std::string> all = Dofs();
  for (int r = 2; r <= 4; ++r) BdmSetBooleanIdx(table, DMA_active, static_cast<DM_UInt>(r), 1, 0);
  boxes_.clear();
  EXPECT_EQ(KV_DBBMSAssessConfigSet(), 1549);
  EXPECT_TRUE(Shown("No degree of freedom is selected"));
  // The refused Set must leave the list of considered parameters as Init made it.
  EXPECT_EQ(Dofs(), all);
  BdmSetBooleanIdx(table, DMA_active, 4, 1, 1);
  BdmSetBooleanIdx(table, DMA_active, 2, 1, 1);
  EXPECT_EQ(KV_DBBMSAssessConfigSet(), 0);
  // Rows 4 and 2 were selected; the result is sorted by key, whatever the row or mean.
  EXPECT_EQ(Dofs(), (std::vector<std::string>{"GHZ-z", "GKNL-y"}));
  EXPECT_EQ(Rows(W("GB_Parameter.TF_ConsideredParameter")), 3);
}

TEST_F(AssessWindow, MapFileRoundTrip) {
  temp_.write("list.csv", "a;b;last\nx;y;z\n");
  BdmSetString(D("GB_RegularMotions.ET_Filename"), DMA_content, 0, temp_.file("list.csv").c_str());
  BdmSetString(D("GB_NeutralMotions.ET_Filename"), DMA_content, 0, temp_.file("list.csv").c_str());
  for (const char* menu : {"MT_MotionFileColumn", "MT_KeyFrameFileColumn"}) {
    BdmSetInteger(D(menu), DMA_itemcount, 0, 3);
    int k = 1;
    for (const char* item : {"a", "b", "last"})
      BdmSetString(D(menu), DMA_content, static_cast<DM_UInt>(k++), item);
  }
  BdmSetInteger(D("MT_MotionFileColumn"), DMA_activeitem, 0, 3);
  BdmSetInteger(D("MT_KeyFrameFileColumn"), DMA_activeitem, 0, 2);
  // With the threshold 0.3 set below, GKNL-y (0.2) is selected and GELL-x (0.5) is not, so the
  // file holds both values of the flag.
  Analysed({{"GELL-x", 0.5}, {"GKNL-y", 0.2}});
  BdmSetString(D("ET_ThresholdRating"), DMA_content, 0, "0.3");
  KV_DBBMSAssessConfigThrldChd(D("ET_ThresholdRating"));
  ASSERT_EQ(KV_DBBMSAssessConfigSet(), 0);

  // ".map" appended, also to a name ending in ".MAP".
  ASSERT_EQ(saveAssessConfig(temp_.file("cfg").c_str()), 0);
  ASSERT_EQ(saveAssessConfig(temp_.file("cfg.MAP").c_str()), 0);
  // The test for the extension is case-sensitive, so ".MAP" does not count and the file becomes
  // "cfg.MAP.map".
  EXPECT_FALSE(korvel_test::TempDir::read(temp_.file("cfg.MAP.map")).empty());
  const std::string saved = korvel_test::TempDir::read(temp_.file("cfg.map"));
  // Both parameters are written, ordered by key and not by mean as in the table. The last field is
  // 1 for a considered one, and the variance is 0 because one pair was analysed.
  EXPECT_EQ(saved, temp_.file("list.csv") + "\n" + temp_.file("list.csv") +
                       "\nlast\nb\n0.3\nGELL-x 0.5 0 0\nGKNL-y 0.2 0 1\n");
  // No to the overwrite question writes nothing.
  reply_ = [](const std::string&) { return std::string("No"); };
  // Different data is put in place first, so that a save which ignored the answer would change the
  // file. Declining still returns 0.
  Analysed({{"GHZ-x", 0.1}});
  ASSERT_EQ(saveAssessConfig(temp_.file("cfg.map").c_str()), 0);
  EXPECT_TRUE(Shown("exists already"));
  EXPECT_EQ(korvel_test::TempDir::read(temp_.file("cfg.map")), saved);
  reply_ = nullptr;

  // Loading gives it all back; the last column's title selects the last item.
  BdmSetInteger(D("SB_ThresholdRating"), KV_GetUserAttribute(".curvalue"), 0, 0);
  ASSERT_EQ(loadAssessConfig(temp_.file("cfg.map").c_str()), 0);
  EXPECT_EQ(BdmGetInteger(D("MT_MotionFileColumn"), DMA_activeitem, 0), 3);
  EXPECT_EQ(BdmGetInteger(D("MT_KeyFrameFileColumn"), DMA_activeitem, 0), 2);
  EXPECT_EQ(Scroll(), 30);
  EXPECT_EQ(BdmGetStringEx(D("ET_ThresholdRating"), DMA_content, 0, 0), std::string("0.30"));
  const DM_ID table = D("TF_Parameter");
  ASSERT_EQ(Rows(table), 3);
  EXPECT_EQ(Cell(table, 2, 1, DMA_userdata), "GKNL-y");
  EXPECT_TRUE(BdmGetBooleanIdx(table, DMA_active, 2, 1));
  EXPECT_FALSE(BdmGetBooleanIdx(table, DMA_active, 3, 1));
  // Loading also applies the flags to the list of considered parameters, without a call to Set.
  EXPECT_EQ(Dofs(), std::vector<std::string>{"GKNL-y"});
  boxes_.clear();
  EXPECT_EQ(loadAssessConfig(temp_.file("none.map").c_str()), 1040);
  EXPECT_TRUE(Shown("cannot be read"));
}

TEST_F(AssessWindow, AnalysisOfTenPairsIsThePythonStatistics) {
  WriteLists(10);
  // Must come before PairRatings, which rates only the degrees of freedom listed here.
  KV_DBBMSAssessConfigInit();
  const std::string ratings = PairRatings(10);
  ASSERT_FALSE(ratings.empty());
  ASSERT_EQ(KV_DBBMSAssessConfigAnalyse(), 0);
  // The streamed message is evaluated only when the check fails, and then there is at least one
  // box for front().
  EXPECT_TRUE(boxes_.empty()) << boxes_.front();
  long active = 0;
  EXPECT_EQ(KVS_GetActiveManikin(&active), KVSERR_OK);
  // The analysis has to leave the active manikin as it found it.
  EXPECT_EQ(active, man_);

  // pvariance divides by the number of values, not by one less: 0.2 and 0.4 give 0.01, where the
  // sample variance would be 0.02. A key that some pairs lack is averaged over the pairs that have
  // it.
  const char script[] = R"(
import statistics, sys
pairs = [dict((k, float(v)) for k, v in (w.split('=') for w in l.split())) for l in open(sys.argv[1]) if l.strip()]
for key in sorted(set().union(*pairs)):
    values = [p[key] for p in pairs if key in p]
    print(key, repr(statistics.mean(values)), repr(statistics.pvariance(values)))
)";
  const std::string input = temp_.write("ratings.txt", ratings);
  std::string out;
  ASSERT_EQ(korvel_test::RunToolWithOutput({kPython, "-c", script, input}, &out), 0);
  const auto& stats = KV_DBBMSAssessConfigLastStatistics();
  std::istringstream lines(out);
  std::size_t n = 0;
  for (std::string key; lines >> key; ++n) {
    double mean = 0, variance = 0;
    lines >> mean >> variance;
    ASSERT_EQ(stats.count(key), 1u) << key;
    EXPECT_NEAR(stats.at(key).mean, mean, 1e-9) << key;
    EXPECT_NEAR(stats.at(key).variance, variance, 1e-9) << key;
  }
  // Each key from Python was found in the statistics, so equal counts mean the statistics hold no
  // further key.
  EXPECT_EQ(n, stats.size());
  EXPECT_GT(n, 20u);
  // The table sorted by mean.
  const DM_ID table = D("TF_Parameter");
  // One row per key plus the title row. The loop below starts at row 3 to compare each data row
  // with the one above; the cells are rounded, so equal neighbours are allowed.
  ASSERT_EQ(Rows(table), static_cast<int>(n + 1));
  for (int r = 3; r <= Rows(table); ++r)
    EXPECT_LE(std::stod(Cell(table, r - 1, 2)), std::stod(Cell(table, r, 2)));
}

TEST_F(AssessWindow, MissingMotionSkipOrStopAndAbort) {
  WriteLists(3, true);
  KV_DBBMSAssessConfigInit();
  // Yes skips the pair: two of three rated.
  reply_ = [](const std::string& text) {
    // Any other box, such as the closing summary, gets the empty answer and thus its first button.
    return text.find("cannot be loaded") != std::string::npos ? std::string("Yes") : std::string();
  };
  ASSERT_EQ(KV_DBBMSAssessConfigAnalyse(), 0);
  EXPECT_TRUE(Shown("r1.kfr cannot be loaded"));
  EXPECT_TRUE(Shown("2 of 3 motion pairs were rated")) << ::testing::PrintToString(boxes_);
  const DM_ID table = D("TF_Parameter");
  const int rows = Rows(table);
  ASSERT_GT(rows, 20);
  const std::string first = Cell(table, 2, 2);
  // No stops: no table change, no 830.
  Analysed({{"GELL-x", 0.5}});
  boxes_.clear();
  reply_ = [](const std::string& text) {
    return text.find("cannot be loaded") != std::string::npos ? std::string("No") : std::string();
  };
  // Stopping returns 0 like a full run, so the code alone does not tell them apart; the one-row
  // table put in place above must still be there, title included.
  ASSERT_EQ(KV_DBBMSAssessConfigAnalyse(), 0);
  EXPECT_FALSE(Shown("were rated"));
  EXPECT_EQ(Rows(table), 2);

  // An assessment error of the second pair, where the user also aborts:
  // 118, then 1 of 3 with the first pair's ratings and variances 0.
  WriteLists(3);
  // Written after WriteLists, which would otherwise replace it. Two key frames against the regular
  // motion's three make the assessment of pair 1 fail, though both files load.
  korvel_test::WriteFixtureMotion(man_, temp_.file("n1.kfr"), 2, true, 5);  // other key frames
  boxes_.clear();
  reply_ = [](const std::string& text) {
    if (text.find("differ") == std::string::npos) return std::string();
    // The abort is raised while the question is open and the answer is Yes, so the pair is skipped
    // first and the abort ends the run before the third.
    KV_UpdateProgressAbort(1);
    return std::string("Yes");
  };
  ASSERT_EQ(KV_DBBMSAssessConfigAnalyse(), 0);
  // In order: the question about the differing key frames, the notice that the run stopped and the
  // summary.
  ASSERT_EQ(boxes_.size(), 3u);
  EXPECT_NE(boxes_[1].find("stopped"), std::string::npos) << boxes_[1];
  EXPECT_NE(boxes_[2].find("1 of 3"), std::string::npos) << boxes_[2];
  // Only one pair was rated, and a single value has no spread.
  for (const auto& [key, p] : KV_DBBMSAssessConfigLastStatistics()) EXPECT_EQ(p.variance, 0) << key;
  EXPECT_GT(Rows(table), 20);
}

TEST_F(AssessWindow, DefinitionErrors) {
  // Each case passes the checks that come before its own: both file fields filled, then the lists
  // not empty, then equal counts, then the columns present.
  struct Case {
    std::string regular, neutral;
    int result;
    const char* text;
  } cases[] = {{"", "n", 1546, "regular motions"},
               {"r", "", 1547, "neutral motions"},
               {"empty.csv", "two.csv", 1543, "holds no motion"},
               {"two.csv", "three.csv", 1, "different numbers"},
               {"two.csv", "other.csv", 1545, "column keys is missing"}};
  temp_.write("empty.csv", "");
  temp_.write("two.csv", "motion;keys\na;b\n");
  temp_.write("three.csv", "motion;keys\na;b\nc;d\n");
  temp_.write("other.csv", "motion;kf\na;b\n");
  BdmSetInteger(D("MT_MotionFileColumn"), DMA_itemcount, 0, 1);
  BdmSetString(D("MT_MotionFileColumn"), DMA_content, 1, "motion");
  BdmSetInteger(D("MT_KeyFrameFileColumn"), DMA_itemcount, 0, 1);
  BdmSetString(D("MT_KeyFrameFileColumn"), DMA_content, 1, "keys");
  for (const Case& c : cases) {
    boxes_.clear();
    // Names of one letter or none go in as they are. They only make a field filled or empty, since
    // those cases end before any file is needed.
    auto path = [&](const std::string& f) { return f.size() > 1 ? temp_.file(f) : f; };
    BdmSetString(D("GB_RegularMotions.ET_Filename"), DMA_content, 0, path(c.regular).c_str());
    BdmSetString(D("GB_NeutralMotions.ET_Filename"), DMA_content, 0, path(c.neutral).c_str());
    EXPECT_EQ(KV_DBBMSAssessConfigAnalyse(), c.result) << c.text;
    EXPECT_TRUE(Shown(c.text)) << c.text;
  }
}

// The assessment window on the assessment of two stored motions.
TEST_F(AssessWindow, AssessmentWindowValuesAndExport) {
  const DM_ID frames =
      KV_FindObject("W_KV_DBBMotionAssessment.GB_Parameter.GB_Evaluation.TF_KeyFrameEvalutation");
  const DM_ID rating = KV_FindObject(
      "W_KV_DBBMotionAssessment.GB_Parameter.GB_Evaluation.GB_PrefRating.ET_RO_Value");
  const DM_ID total = KV_FindObject(
      "W_KV_DBBMotionAssessment.GB_Parameter.GB_Evaluation.GB_TotalPrefRating.ET_RO_Value");
  const DM_ID joints = KV_FindObject("W_KV_DBBMotionAssessment.GB_Parameter.MT_Parameter");
  const DM_ID dof = KV_FindObject("W_KV_DBBMotionAssessment.GB_Parameter.MT_DOF");
  // Nothing simulated: 1536.
  EXPECT_EQ(KV_DBBMSShowAssessment(), 1536);
  // Before any fetch there is no result at all, so filling fails. After a fetch without stored
  // motions a result exists that carries an error status; the window is then filled with dashes
  // and the error is reported.
  EXPECT_EQ(KV_DBBMSFillAssessmentWindow(), 1);

  // Nothing stored: a result with an error code.
  KV_DBBMSFetchAssessment();
  boxes_.clear();
  ASSERT_EQ(KV_DBBMSFillAssessmentWindow(), 0);
  EXPECT_EQ(BdmGetInteger(joints, DMA_itemcount, 0), 1);
  EXPECT_EQ(BdmGetStringEx(joints, DMA_content, 1, 0), std::string("-"));
  EXPECT_FALSE(BdmGetBoolean(dof, DMA_sensitive, 0));
  EXPECT_EQ(BdmGetStringEx(rating, DMA_content, 0, 0), std::string("-"));
  EXPECT_EQ(BdmGetStringEx(total, DMA_content, 0, 0), std::string("-"));
  EXPECT_TRUE(Shown("Internal error"));

  WriteLists(1);
  ASSERT_EQ(TW_InitInBetweening(man_), 0);
  for (int slot = 0; slot < 2; ++slot) {
    ASSERT_EQ(TW_LoadKeyFrames(man_, temp_.file(slot ? "n0.kfr" : "sub/r0.kfr").c_str(), -2), 0);
    ASSERT_EQ(MSC_StoreMotionForAssessement(man_, slot), 1);
  }
  KV_DBBMSFetchAssessment();
  // The module owns this result and the pointer is used to the end of the test, so nothing in
  // between may fetch again.
  const tMSC_AssessmentResult* r = KV_DBBMSGetAssessmentResult();
  ASSERT_TRUE(r);
  ASSERT_EQ(r->status, 0);
  ASSERT_EQ(KV_DBBMSFillAssessmentWindow(), 0);
  ASSERT_EQ(BdmGetInteger(joints, DMA_itemcount, 0), r->numJoints);
  EXPECT_TRUE(BdmGetBoolean(dof, DMA_sensitive, 0));
  // One row per key frame below the titles: column 2 holds the name and column 3 the rating of the
  // chosen joint and entry.
  ASSERT_EQ(Rows(frames), r->numKeyFrames + 1);
  EXPECT_EQ(Cell(frames, 2, 2), "START");
  auto two = [](double v) {
    char s[32];
    std::snprintf(s, sizeof s, "%.2f", v);
    return std::string(s);
  };
  EXPECT_EQ(BdmGetStringEx(total, DMA_content, 0, 0), two(r->totalRating));
  // Every joint and entry, the minimum included: the value, or "-" where the
  // joint lacks the entry.
  int shownDash = 0, shownValue = 0;
  for (int j = 0; j < r->numJoints; ++j)
    for (int d = 0; d < 4; ++d) {
      // Menu items count from 1 and the result arrays from 0. Setting both menus does not refresh
      // the values by itself; KV_DBBMSParameterChanged does.
      BdmSetInteger(joints, DMA_activeitem, 0, j + 1);
      BdmSetInteger(dof, DMA_activeitem, 0, d + 1);
      ASSERT_EQ(KV_DBBMSParameterChanged(), 0);
      const bool has = r->jointFlags[j][d] != 0;
      (has ? shownValue : shownDash)++;
      EXPECT_EQ(BdmGetStringEx(rating, DMA_content, 0, 0),
                has ? two(r->jointRatings[j][d]) : std::string("-"));
      for (int k = 0; k < r->numKeyFrames; ++k)
        EXPECT_EQ(Cell(frames, k + 2, 3), has ? two(r->keyFrameRatings[j][k][d]) : "-");
    }
  // Both counters must be positive, or the loop would have tested only one of the two outcomes.
  EXPECT_GT(shownDash, 0);
  EXPECT_GT(shownValue, 0);

  // Export: ".csv" appended, read by Python's csv in the engine's layout.
  ASSERT_EQ(KV_DBBMSExportAssessmentTo(temp_.file("out").c_str()), 0);
  std::string out;
  // The third row is the header of the table and has two fields more than there are key frames, so
  // 3 key frames give 5 fields.
  ASSERT_EQ(korvel_test::RunToolWithOutput(
                {kPython, "-c",
                 "import csv,sys\nrows=list(csv.reader(open(sys.argv[1],newline='')))\n"
                 "print(rows[0][0]);print(rows[2][0]);print(rows[-1][0]);print(len(rows[2]))",
                 temp_.file("out.csv")},
                &out),
            0);
  EXPECT_EQ(out, "KORVEL Motion Assessment\nParameter\nTotal preference Rating\n" +
                     std::to_string(r->numKeyFrames + 2) + "\n");
  const std::string written = korvel_test::TempDir::read(temp_.file("out.csv"));
  reply_ = [](const std::string&) { return std::string("No"); };
  // A declined overwrite returns 118 here, whereas saveAssessConfig returns 0 for the same answer.
  EXPECT_EQ(KV_DBBMSExportAssessmentTo(temp_.file("out.csv").c_str()), 118);
  EXPECT_EQ(korvel_test::TempDir::read(temp_.file("out.csv")), written);
}

}  // namespace dbbmotionassessment_test
