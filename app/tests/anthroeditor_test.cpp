// The anthropometry editor launch on the standard Man of the headless
// workspace, with the body-builder stand-in of the build's bin/ or a
// small program of the test's own that leaves a given result code.
#include "app/anthroeditor/kvanthroeditor.h"

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>

#include "app/geometry/skintrilist.h"
#include "app/posture/kvdelman.h"
#include "app/tests/manikinops_fixture.h"
#include "misc/anthro/adf_file.h"
#include "misc/anthro/start_bb.h"
#include "testsupport/kernel_installation.h"
#include "testsupport/scoped_env.h"

namespace KORVEL_UNITY_ID {

using korvel_test::ScopedEnv;
using korvel_test::TempDir;

// The poll hook lambda captures nothing, so it can reach these counters only because they stand
// outside the fixture.
int g_polls = 0, g_blocked = 0;

// Members are built before SetUp and destroyed after TearDown, so the directories and environment
// values cover both.
class AnthroEditorTest : public ManikinOpsTest {
 protected:
  void SetUp() override {
    ManikinOpsTest::SetUp();
    // A fatal assertion in the base SetUp only returns from that function, so without this check
    // the set-up would go on with a half-built workspace.
    if (HasFatalFailure()) return;
    // A short interval keeps the waiting loop from slowing the tests; TearDown sets 3 seconds
    // again, because the setting outlives the fixture.
    startbb::setPollSeconds(0.02f);
    g_polls = g_blocked = 0;
    KV_AnthroEditorSetPollHook([] {
      // Every poll is counted, but g_blocked rises only when the main window exists and is
      // insensitive, so equal counters mean that no poll found it usable.
      ++g_polls;
      if (const DM_ID main = KV_FindObject("W_KV_Main"))
        if (!BdmGetBoolean(main, DMA_sensitive, 0)) ++g_blocked;
    });
  }
  void TearDown() override {
    KV_DeleteAllAnthroTmpFiles();
    KV_AnthroEditorSetPollHook(nullptr);
    startbb::setPollSeconds(3.0f);
    // The refusal test sets this flag and could stop at a failed assertion before clearing it, so
    // it is cleared here for the tests that follow.
    KV_SetKDFManikinCurrentlyLoaded(0);
    ManikinOpsTest::TearDown();
  }
  // Files below the temporary directory.
  int Files() {
    // Directories are not counted, and neither is anything in bin_, where the tests put their own
    // scripts and edit lists.
    int n = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(tmp_.path()))
      if (e.is_regular_file()) ++n;
    return n;
  }
  // A program that leaves `code` in the log beside its exchange path.
  void FakeEditor(int code) {
    const std::string path =
        bin_.write("morphackng", "#!/bin/sh\nprintf '%s\\n' " + std::to_string(code) +
                                     " > \"${2%.bodydims}.LOG\"\n");
    chmod(path.c_str(), 0755);
    // On a repeated call, emplace destroys the earlier ScopedEnv before it constructs the new one,
    // so two overrides from this member never overlap.
    fakeBin_.emplace("KORVEL_BIN", bin_.path());
  }
  // Looks up the id for the name STL, computes all measures and searches them for that id. The
  // result is -1 if no entry matches.
  double Stl(long man) {
    long id = -1;
    EXPECT_EQ(KVS_MapName2Id(man, MPM_BODYMEAS, "STL", &id), KVSERR_OK);
    tAnthroIDList all{};
    EXPECT_EQ(KVS_CalcBodyMeasures(man, BMD_ALL_MEASURES, &all), KVSERR_OK);
    double v = -1;
    for (int i = 0; i < all.count; ++i)
      if (all.ids[i] == id) v = all.values[i];
    // The wrapper takes over the list's pointers so that the generic destroy call can release
    // them; v has to be read before that.
    tListObject o{};
    o.bodyMeasIds = all;
    DestroyListObjectCont(&o, LT_BODYMEAS_W_IDS);
    return v;
  }

  // Both directories are declared ahead of the environment members, because tmpDir_ reads
  // tmp_.path() in its initialiser.
  TempDir tmp_, bin_;
  // The data sets are written enciphered.
  ScopedEnv key_{"KORVEL_MODEL_KEY", std::string(korvel_test::TestModelKey())};
  ScopedEnv iv_{"KORVEL_MODEL_IV", std::string(korvel_test::TestModelIv())};
  ScopedEnv tmpDir_{"TMP_DIR", tmp_.path()};
  ScopedEnv standIn_{"KORVEL_BIN", KORVEL_BIN_DIR};
  // Declared last and so destroyed first: the script's KORVEL_BIN override ends before standIn_,
  // which it covers.
  std::optional<ScopedEnv> fakeBin_;
};

TEST_F(AnthroEditorTest, RefusalsComeBeforeAnythingIsWritten) {
  // A manikin data file's manikin, then a child.
  KV_SetKDFManikinCurrentlyLoaded(1);
  EXPECT_EQ(KV_LaunchAnthroEditor(), 286);
  KV_SetKDFManikinCurrentlyLoaded(0);
  // The adult has to go, so that the child created below is the only manikin when the editor is
  // launched.
  ASSERT_EQ(KV_DeleteManikin(man_), 0);
  tManDefinition child{GENDER_CHILD, MODEL_M0597};
  tManCreationParams typology{};
  typology.mode = MDT_TYPOLOGY;
  typology.height.typologyHeight = TH_MEDIUM_BODY_HEIGHT;
  typology.typologyCorpulence = TC_MEDIUM_WAIST;
  typology.typologyProportion = TP_MEDIUM_TORSO;
  typology.ageGroup = AGE_CHILD;
  typology.nation = NATION_USA;
  typology.childAge = 72;
  typology.accelerationYear = 2012;
  long id = 0;
  ASSERT_EQ(KV_CreateManikin("Child", &child, &typology, "", &id), 0);
  EXPECT_EQ(KV_LaunchAnthroEditor(), 171);
  // Each refusal shows exactly one box, and the assertion guards the two index accesses that
  // follow.
  ASSERT_EQ(boxes_.size(), 2u);
  EXPECT_NE(boxes_[0].text.find("manikin data file"), std::string::npos) << boxes_[0].text;
  EXPECT_NE(boxes_[1].text.find("child"), std::string::npos) << boxes_[1].text;
  EXPECT_EQ(Files(), 0);
}

TEST_F(AnthroEditorTest, NoToTheQuestionStartsNothing) {
  answers_ = {"No"};
  EXPECT_EQ(KV_LaunchAnthroEditor(), 0);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_NE(boxes_[0].text.find("anthropometry editor"), std::string::npos);
  // Declining counts as success, so the zero result alone proves little; the zero poll count shows
  // that the wait for an editor never began.
  EXPECT_EQ(g_polls, 0);
  EXPECT_EQ(Files(), 0);
}

TEST_F(AnthroEditorTest, TheEditedManikinComesBackWhileTheMainWindowWaits) {
  const double stl = Stl(man_);
  // The edit raises the measure by 25, far beyond the 0.5 tolerance used later, so an unchanged
  // manikin cannot pass.
  const std::string edits = bin_.write("edits", "STL " + std::to_string(stl + 25.0) + "\n");
  ScopedEnv edit("KORVEL_MORPHACK_EDITS", edits);
  // Another window is open: the editor's run closes it, not the main one.
  BdmSetBoolean(Id("W_KV_PostureLibrary"), DMA_visible, 0, 1);
  BdmSetBoolean(Id("W_KV_Main"), DMA_visible, 0, 1);
  answers_ = {"Yes"};
  ASSERT_EQ(KV_LaunchAnthroEditor(), 0);
  EXPECT_FALSE(BdmGetBoolean(Id("W_KV_PostureLibrary"), DMA_visible, 0));
  EXPECT_TRUE(BdmGetBoolean(Id("W_KV_Main"), DMA_visible, 0));
  // At least one poll is required, since otherwise the next comparison would hold trivially as 0
  // == 0.
  EXPECT_GE(g_polls, 1);
  EXPECT_EQ(g_blocked, g_polls) << "the main window is insensitive while the editor runs";
  EXPECT_TRUE(BdmGetBoolean(Id("W_KV_Main"), DMA_sensitive, 0));
  EXPECT_NEAR(Stl(man_), stl + 25.0, 0.5);
  // Still one manikin: the edited one takes the old one's place and is not added beside it.
  EXPECT_EQ(Manikins().size(), 1u);
  // The returned data set and its body-dimension file stay, the log goes.
  EXPECT_EQ(Files(), 2);
  int context = 0;
  KV_AnthroFileContext(1, &context);
  EXPECT_EQ(context, 2);
  // Quitting's clean-up removes them.
  KV_DeleteAllAnthroTmpFiles();
  EXPECT_EQ(Files(), 0);
}

TEST_F(AnthroEditorTest, WithoutAManikinTheEditorsManikinIsCreated) {
  ASSERT_EQ(KV_DeleteManikin(man_), 0);
  ASSERT_TRUE(Manikins().empty());
  // No answer is prepared because no question is expected here; the empty box list at the end
  // confirms it.
  EXPECT_EQ(KV_LaunchAnthroEditor(), 0);
  ASSERT_EQ(Manikins().size(), 1u);
  tListObject all{};
  ASSERT_EQ(KVS_GetAllManikins(&all.manikins), KVSERR_OK);
  EXPECT_STREQ(all.manikins.names[0], "Manni");
  DestroyListObjectCont(&all, LT_MANIKINS);
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(AnthroEditorTest, ResultCodesOfTheEditor) {
  const double stl = Stl(man_);
  const struct {
    int code, result;
    size_t boxes;
    const char* text;
  } cases[] = {
      {10, 0, 1, ""},                              // ended without a result
      {5000, 0, 2, "without changing"},            // the information message
      {13, 13, 2, "of the anthropometry editor"},  // its result unreadable
  };
  for (const auto& c : cases) {
    // Boxes pile up across launches, so they are cleared for the counts to apply to one run. The
    // first box is the question, and back() is the message that follows it, if there is one.
    boxes_.clear();
    answers_ = {"Yes"};
    FakeEditor(c.code);
    EXPECT_EQ(KV_LaunchAnthroEditor(), c.result) << c.code;
    ASSERT_EQ(boxes_.size(), c.boxes) << c.code;
    EXPECT_NE(boxes_.back().text.find(c.text), std::string::npos) << boxes_.back().text;
    // Exact equality is intended: none of these codes may touch the manikin, so the same
    // computation must give the same value.
    EXPECT_EQ(Stl(man_), stl);
    EXPECT_TRUE(BdmGetBoolean(Id("W_KV_Main"), DMA_sensitive, 0));
  }
  // No program at all.
  boxes_.clear();
  answers_ = {"Yes"};
  TempDir empty;
  // This override is newer than the script's and hides it. It is declared after the directory it
  // names, so it ends first.
  ScopedEnv none("KORVEL_BIN", empty.path());
  EXPECT_EQ(KV_LaunchAnthroEditor(), 202);
  ASSERT_EQ(boxes_.size(), 2u);
  EXPECT_NE(boxes_[1].text.find("cannot be started"), std::string::npos);
  // Nothing is cleaned up between the launches, so this one count covers all four of them.
  EXPECT_EQ(Files(), 0);
}

}  // namespace KORVEL_UNITY_ID
