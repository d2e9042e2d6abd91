#include "app/options.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "app/optsections.h"
#include "app/tests/options_fixture.h"
#include "app/undoredo.h"
#include "graphic/kdsinit.h"
#include "misc/cfg_internal.h"
#include "ngkernel/flat_interface/kvs.h"
#include "testsupport/scoped_env.h"
#include "testsupport/standard_body_installation.h"

namespace {

constexpr const char* kYear = "W_KV_Options.GB_OptManAntro.GB_DefYear.MT_Year";
constexpr const char* kNation = "W_KV_Options.GB_OptManAntro.GB_DefNation.MT_Nation";

class OptionsWindowTest : public OptionsTest {
 protected:
  void SetUp() override {
    OptionsTest::SetUp();
    ASSERT_EQ(KVS_Init(), KVSERR_OK);
    KV_OptionsResetState();
  }
  void TearDown() override {
    KV_OptionsSetCurrentSkinHook(nullptr);
    EXPECT_EQ(KVS_End(), KVSERR_OK);
    cfg_detail::reset();
    OptionsTest::TearDown();
  }
  // A medium man of the shipped data, made the active manikin.
  long CreateMan() {
    tManDefinition definition{GENDER_MAN, MODEL_M0597};
    tManCreationParams params{};
    params.mode = MDT_TYPOLOGY;
    params.height.typologyHeight = TH_MEDIUM_BODY_HEIGHT;
    params.typologyCorpulence = TC_MEDIUM_WAIST;
    params.typologyProportion = TP_MEDIUM_TORSO;
    params.ageGroup = AGE_ALL;
    params.nation = NATION_USA;
    params.accelerationYear = 2012;
    long id = -1;
    EXPECT_EQ(KVS_CreateManikin("options", &definition, &params, &id), KVSERR_OK);
    EXPECT_EQ(KVS_SetActiveManikin(id), KVSERR_OK);
    return id;
  }
  void Select(const char* list, const char* shown) {
    DM_ID id = Id(list);
    const int n = BdmGetInteger(id, DMA_itemcount, 0);
    for (int k = 1; k <= n; ++k)
      if (std::string(BdmGetStringEx(id, DMA_text, static_cast<DM_UInt>(k), 0)) == shown) {
        BdmSetInteger(id, DMA_activeitem, 0, k);
        return;
      }
    ADD_FAILURE() << shown << " not in " << list;
  }

  korvel_test::StandardBodyInstallation installation_;
};

const char* g_skin = nullptr;
const char* CurrentSkin(long gender) { return gender == GENDER_MAN ? g_skin : nullptr; }

TEST_F(OptionsWindowTest, NewManikinGetsTheOptions) {
  // Nothing to do without an active manikin.
  EXPECT_EQ(KV_OptionsSetForNewManikin(1, 0xffff), 0);
  const long id = CreateMan();
  // The installation has the average seat and the user-defined one.
  Select("W_KV_Options.GB_OptManModel.GB_Seat.MT_Seat", "Average seat");
  Select("W_KV_Options.GB_OptManModel.GB_Flexibility.MT_Flexibility", "95th percentile");
  Select("W_KV_Options.GB_OptManModel.GB_PostureModel.MT_PostureModel", "Standing");
  Enter("W_KV_Options.GB_OptManModel.GB_PreadjustementPoint.ET_SkeletonPoint", "PHPT");
  tNameList skins{};
  ASSERT_EQ(KVS_GetSupportedPresentationSkins(GENDER_MAN, &skins), KVSERR_OK);
  ASSERT_GT(skins.count, 0);
  const std::string skin = skins.names[0];
  tListObject object{};
  object.names = skins;
  DestroyListObjectCont(&object, LT_NAMES);
  g_skin = skin.c_str();
  KV_OptionsSetCurrentSkinHook(CurrentSkin);

  boxes_.clear();
  EXPECT_EQ(KV_OptionsSetForNewManikin(1, 0xffff), 0);
  EXPECT_TRUE(boxes_.empty()) << boxes_.front();
  long seat = 0, flexibility = 0, model = 0;
  EXPECT_EQ(KVS_GetSeat(id, &seat), KVSERR_OK);
  EXPECT_EQ(seat, 20927);
  EXPECT_EQ(KVS_GetFlexibilityPercentile(id, &flexibility), KVSERR_OK);
  EXPECT_EQ(flexibility, FLEX_DAMON_95TH_PERCENTILE);
  EXPECT_EQ(KVS_GetPostureModel(id, &model), KVSERR_OK);
  EXPECT_EQ(model, 20943);
  char* text = nullptr;
  EXPECT_EQ(KVS_GetPreAdjustmentPoint(id, &text), KVSERR_OK);
  EXPECT_STREQ(text, "PHPT");
  kvsFreeString(&text);
  EXPECT_EQ(KVS_GetPresentationSkin(id, &text), KVSERR_OK);
  EXPECT_EQ(std::string(text ? text : ""), skin);
  kvsFreeString(&text);

  // Only the parts of the mask: the posture model alone.
  Select("W_KV_Options.GB_OptManModel.GB_Seat.MT_Seat", "User defined seat");
  Select("W_KV_Options.GB_OptManModel.GB_PostureModel.MT_PostureModel", "Car driver");
  EXPECT_EQ(KV_OptionsSetForNewManikin(0, KV_OPT_POSTURE_MODEL), 0);
  EXPECT_EQ(KVS_GetPostureModel(id, &model), KVSERR_OK);
  EXPECT_EQ(model, 20930);
  EXPECT_EQ(KVS_GetSeat(id, &seat), KVSERR_OK);
  EXPECT_EQ(seat, 20927);

  // An unknown skin is refused with message 8050, naming it.
  g_skin = "no-such-skin";
  boxes_.clear();
  EXPECT_EQ(KV_OptionsSetForNewManikin(0, KV_OPT_PRESENTATION_SKIN), 0);
  ASSERT_EQ(boxes_.size(), 1u);
}

TEST_F(OptionsWindowTest, ReferenceYearMovesIntoTheNationsRange) {
  // A normal user: the installation user is someone else.
  korvel_test::TempDir profile;
  korvel_test::ScopedEnv env("KORVEL_RT_PROFILE", profile.path());
  profile.write("runtime/instuser.log", "someone-else\n");
  cfg_detail::reset();
  long start = 0, end = 0, reference = 0;
  ASSERT_EQ(KVS_GetAccelerationRangeForNation(NATION_USA, &start, &end, &reference), KVSERR_OK);
  const struct {
    long year;
    long expected;
  } cases[] = {{start - 5, start}, {end + 5, end}, {reference, reference}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.year);
    KV_OptionsFillYears(NATION_USA);
    DM_ID years = Id(kYear);
    // The remembered year, as an entry of its own.
    KV_OptionsAppendDefaultItem(years, "x", c.year);
    BdmSetInteger(years, DMA_activeitem, 0, BdmGetInteger(years, DMA_itemcount, 0));
    ASSERT_EQ(KV_OptionsSetRefYearByNation(), 0);
    const int active = BdmGetInteger(years, DMA_activeitem, 0);
    EXPECT_EQ(std::string(BdmGetStringEx(years, DMA_text, static_cast<DM_UInt>(active), 0)),
              std::to_string(c.expected));
  }
  (void)kNation;
}

// Presses the second button (No) of every box, recording its text.
void AnswerNo(DM_ID box, void* texts) {
  std::string lines;
  const int count = BdmGetInteger(box, DMA_childcount, 0);
  for (int k = 1; k <= count; ++k) {
    DM_ID c = BdmGetObject(box, DMA_child, static_cast<DM_UInt>(k));
    if (BdmGetClass(c) == DMC_statictext)
      lines += (lines.empty() ? "" : "\n") + std::string(BdmGetStringEx(c, DMA_text, 0, 0));
  }
  static_cast<std::vector<std::string>*>(texts)->push_back(lines);
  DM_ID no = DM_PathToID(box, "PB_Button2");
  DM_QueueEvent(no ? no : DM_PathToID(box, "PB_Button1"), DM_EV_select, 0);
}

TEST_F(OptionsWindowTest, ClosingNotices) {
  KV_OptionsSetSaveFlags();
  KV_OptionsSetDisplayMode(1);
  // Nothing changed: the window closes without a word.
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
  ASSERT_EQ(KDS_Init(0), 0);
  // The display has what the window shows: the environment's settings are
  // not kept by the display yet (0), the manikin's are.
  DM_Value index{}, attr{};
  std::string label = ".curvalue";
  index.type = DT_string;
  index.value.string = label.data();
  ASSERT_TRUE(DM_GetValueIndex(dialog_, DMA_label, &index, &attr, 0));
  BdmSetInteger(Id("W_KV_Options.GB_OptMiscAdvanced.GB_Shininess.SB_DisplayShininess"),
                attr.value.attribute, 0, 0);
  const int32_t mode = 0;
  const float shine = 32;
  ASSERT_EQ(KDS_SetAdvancedOption(1, &mode), 0);
  ASSERT_EQ(KDS_SetAdvancedOption(3, &shine), 0);
  EXPECT_EQ(KV_OptionsClose(0), 0);
  EXPECT_TRUE(boxes_.empty()) << boxes_.front();

  // Six pages changed: U lists each page once, a line break after the fifth.
  const char* changed[] = {"GB_OptPublicPath.GB_EditPubManData",
                           "GB_OptPublicPath.GB_EditPubGeometry",
                           "GB_OptPrivatePath.GB_EditPrivManData",
                           "GB_OptMiscPath.GB_PDFReaderPath",
                           "GB_OptManAntro.GB_DefNation",
                           "GB_OptJournal.GB_LogFilePath",
                           "GB_OptSave.GB_AutoSaveTime"};
  for (const char* path : changed)
    KV_OptionsEntryChanged(Id((std::string("W_KV_Options.") + path).c_str()));
  std::vector<std::string> texts;
  DM_SetAnswerer(AnswerNo, &texts);
  EXPECT_EQ(KV_OptionsClose(1), 1);  // "No" keeps the window open
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_NE(texts[0].find(": Public directories, Private directories, Other paths, Anthropometry,"
                          " Protocol,\n Autosave\n"),
            std::string::npos)
      << texts[0];
  EXPECT_NE(texts[0].find("Close the options without saving?"), std::string::npos);

  // After a save only notice B: an OK box, and it is shown once.
  KV_OptionsSetSaveFlags();
  DM_ID language = Id("W_KV_Options.GB_OptLanguage.GB_Language");
  BdmSetInteger(language, DMA_userdata, 0, 16);
  KV_OptionsEntryChanged(language);
  KV_OptionsSetSaveFlags();
  texts.clear();
  EXPECT_EQ(KV_OptionsClose(1), 0);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0], "These options take effect for new manikins: Language");
  texts.clear();
  EXPECT_EQ(KV_OptionsClose(1), 0);
  EXPECT_TRUE(texts.empty());
  EXPECT_EQ(KDS_End(), 0);
}

TEST_F(OptionsWindowTest, ChangedOptionsAreApplied) {
  korvel_test::ScopedEnv home("USERPROFILE", "/home/someone");
  Enter("W_KV_Options.GB_OptPrivatePath.GB_EditPrivGeometry.ET_Path", "%USERPROFILE%/geo");
  Enter("W_KV_Options.GB_OptPrivatePath.GB_EditPrivRestr.ET_Path", "");
  EXPECT_EQ(KV_OptionsChanged(0), 0);
  EXPECT_STREQ(std::getenv("ARCHIVP"), "/home/someone/geo");
  EXPECT_STREQ(std::getenv("RESTRIP"), "");
  EXPECT_EQ(KV_OptionsWereChanged(), 1);

  // The active manikin follows the window.
  const long id = CreateMan();
  Select("W_KV_Options.GB_OptManModel.GB_Flexibility.MT_Flexibility", "5th percentile");
  DM_ID box = Id("W_KV_Options.GB_OptManModel.GB_Flexibility");
  EXPECT_EQ(KV_OptionsChanged(box), 0);
  long flexibility = 0;
  EXPECT_EQ(KVS_GetFlexibilityPercentile(id, &flexibility), KVSERR_OK);
  EXPECT_EQ(flexibility, FLEX_DAMON_5TH_PERCENTILE);
  // A box marked -1 is only booked.
  BdmSetInteger(box, DMA_userdata, 0, -1);
  Select("W_KV_Options.GB_OptManModel.GB_Flexibility.MT_Flexibility", "Kapandji");
  EXPECT_EQ(KV_OptionsChanged(box), 0);
  EXPECT_EQ(KVS_GetFlexibilityPercentile(id, &flexibility), KVSERR_OK);
  EXPECT_EQ(flexibility, FLEX_DAMON_5TH_PERCENTILE);

  // The posture box stores its posture for the selected model.
  DM_ID postures = Id("W_KV_Options.GB_OptManModel.GB_PreadjustmentPosture.MT_Postures");
  BdmSetString(postures, DMA_content, 2, "kneeling");
  DM_Value v{};
  v.type = DT_string;
  char kneeling[] = "kneeling";
  v.value.string = kneeling;
  ASSERT_TRUE(DM_SetValue(postures, DMA_userdata, 2, &v, 0));
  BdmSetInteger(postures, DMA_activeitem, 0, 2);
  KV_OptionsChanged(Id("W_KV_Options.GB_OptManModel.GB_PreadjustmentPosture"));
  char* name = nullptr;
  EXPECT_EQ(KV_OptionsGetPreAdjustmentPosture(20930, &name), 0);
  EXPECT_STREQ(name, "kneeling");
  std::free(name);
}

TEST_F(OptionsWindowTest, UndoAndRedoOfOptions) {
  ASSERT_EQ(KV_InitUndoRedo(10, nullptr, nullptr), 0);
  const char* pdf = "W_KV_Options.GB_OptMiscPath.GB_PDFReaderPath.ET_Path";
  Enter(pdf, "/usr/bin/old");
  // Opened and closed without a change: no undo step.
  ASSERT_EQ(KV_OptionsTakeUndoSnapshot(), 0);
  ASSERT_EQ(KV_OptionsSetUndo(), 0);
  EXPECT_EQ(KV_UndoCount(), 0);

  ASSERT_EQ(KV_OptionsTakeUndoSnapshot(), 0);
  Enter(pdf, "/usr/bin/new");
  Select("W_KV_Options.GB_OptManAntro.GB_DefNation.MT_Nation", "Japan");
  KV_OptionsChanged(Id("W_KV_Options.GB_OptMiscPath.GB_PDFReaderPath"));
  ASSERT_EQ(KV_OptionsSetUndo(), 0);
  ASSERT_EQ(KV_UndoCount(), 1);
  ASSERT_EQ(KV_Undo(1), 0);
  EXPECT_EQ(Content(pdf), "/usr/bin/old");
  const char* nation = "W_KV_Options.GB_OptManAntro.GB_DefNation.MT_Nation";
  EXPECT_EQ(BdmGetStringEx(Id(nation), DMA_text, BdmGetInteger(Id(nation), DMA_activeitem, 0), 0),
            std::string("USA"));
  ASSERT_EQ(KV_RedoCount(), 1);
  ASSERT_EQ(KV_Redo(1), 0);
  EXPECT_EQ(Content(pdf), "/usr/bin/new");
  EXPECT_EQ(KV_UndoCount(), 1);
  KV_DeInitUndoRedo();
}

TEST(OptionsMessageNames, NegativeNumbersAndSizes) {
  char buffer[32];
  const struct {
    const char* module;
    long number;
    std::size_t size;
    int result;
    const char* name;
  } cases[] = {
      {nullptr, 12, sizeof buffer, 0, "TX_KV_ERR_12"},
      {nullptr, -12, sizeof buffer, 0, "TX_KV_ERR__12"},
      {nullptr, 12, 12, 2, nullptr},  // no room for the terminator
      {nullptr, 12, 13, 0, "TX_KV_ERR_12"},
      {nullptr, 1, 0, 2, nullptr},
      {"MOD", 7, sizeof buffer, 0, "TX_KV_ERR_MOD_7"},
      {"MOD", -7, sizeof buffer, 0, "TX_KV_ERR_MOD__7"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    std::snprintf(buffer, sizeof buffer, "unchanged");
    const int r =
        c.module ? KV_BuildModuleMessageTextName(c.module, buffer, "TX_KV_ERR_", c.size, c.number)
                 : KV_BuildMessageTextName(buffer, "TX_KV_ERR_", c.size, c.number);
    EXPECT_EQ(r, c.result);
    EXPECT_STREQ(buffer, c.name ? c.name : "unchanged");
  }
  EXPECT_EQ(KV_BuildMessageTextName(nullptr, "TX_", 10, 1), 2);
}

TEST_F(OptionsWindowTest, ChildWindowRegistry) {
  DM_ID options = Id("W_KV_Options"), expert = Id("W_KV_SetExpertUser");
  const DM_ID a = 1001, b = 1002;
  EXPECT_EQ(KV_OptionsRegisterChildWindow(a, nullptr), 0);
  EXPECT_EQ(KV_OptionsRegisterChildWindow(a, nullptr), 0);  // once only
  EXPECT_EQ(KV_OptionsRegisterChildWindow(b, nullptr), 0);
  EXPECT_EQ(KV_OptionsIsChildWndRegistered(a), 1);
  EXPECT_EQ(KV_OptionsIsWndParentOfChild(options, a), 1);
  EXPECT_EQ(KV_OptionsSetParentOfChild(expert, a), 0);
  EXPECT_EQ(KV_OptionsIsWndParentOfChild(options, a), 0);
  EXPECT_EQ(KV_OptionsIsWndParentOfChild(expert, a), 1);
  EXPECT_EQ(KV_OptionsSetParentOfChild(expert, 1003), 1);
  EXPECT_EQ(KV_OptionsDeRegisterChildWindow(1003), 0);
  EXPECT_EQ(KV_OptionsDeRegisterChildWindow(b), 0);
  EXPECT_EQ(KV_OptionsIsChildWndRegistered(b), 0);
  // Closing all empties the registry, also when a close rule leaves its window.
  EXPECT_EQ(KV_OptionsRegisterChildWindow(b, "GetManikinMTIDs"), 0);
  EXPECT_EQ(KV_OptionsCloseAllChildWindows(), 0);
  EXPECT_EQ(KV_OptionsIsChildWndRegistered(a) + KV_OptionsIsChildWndRegistered(b), 0);
}

}  // namespace
