// The joint capacity window against the NASA calculation run directly on
// the Man, its colours at the bounds, and the window without a manikin;
// the anthropometric reference window creating "AnthroRefManikin" from the
// shipped Crew / NorthAmerica / 2010 reference, its refusals and its
// overwrite question.
#include "app/autonomy/jointcapacityassessment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "app/autonomy/anthroreference.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvgraphadmin.h"
#include "app/tests/geoenv_fixture.h"
#include "graphic/bdm.h"
#include "misc/process/NasaDisComfCalc.h"
#include "ngkernel/flat_interface/kvs.h"

namespace jointcapacityassessment_test {

// 0.75 is still green and 0.7501 yellow; 0.9 is still yellow and 0.95 red. Values above 1 stay
// red.
TEST(JointCapacityColour, TheBoundsBelongToTheLowerColour) {
  const std::pair<double, const char*> cases[] = {
      {0, "BaseGui_Color_Green"},       {0.75, "BaseGui_Color_Green"},
      {0.7501, "BaseGui_Color_Yellow"}, {0.9, "BaseGui_Color_Yellow"},
      {0.95, "BaseGui_Color_Red"},      {1.5, "BaseGui_Color_Red"}};
  for (const auto& c : cases) EXPECT_STREQ(KV_JointCapacityColour(c.first), c.second) << c.first;
}

class JointCapacityWindow : public GeoEnvTest {
 protected:
  DM_ID W(const std::string& path) { return Id(("W_KV_JointCapacityAssessment." + path).c_str()); }
  void Tick(const char* box, bool on) {
    BdmSetBoolean(W(std::string("GB_BodyRegion.") + box), DMA_active, 0, on ? 1 : 0);
  }
  // The table against the calculation of the regions.
  void ExpectTable(std::initializer_list<tNasaDiscomfBodyRegion> regions) {
    // The expected values come from a calculation of its own on the same manikin, so the table is
    // compared with the kernel's numbers and not with the window's.
    NasaDisComfParam param;
    for (tNasaDiscomfBodyRegion r : regions) param.addBodyRegion(r);
    const NasaDisComfCalc calc(man_, param);
    const NasaDisComfResult result = calc.calcResult();
    const auto& values = result.getAnalysisValues();
    const DM_ID table = W("GB_Result.TF_Result");
    // Without this check, an empty result would let the loop below pass without comparing
    // anything.
    ASSERT_GT(values.size(), 3u);
    // Row 1 is the heading, so value k stands in row k + 2 and the table has one row more than
    // there are values.
    ASSERT_EQ(BdmGetInteger(table, DMA_rowcount, 0), static_cast<DM_Int>(values.size() + 1));
    for (std::size_t k = 0; k < values.size(); ++k) {
      const DM_UInt row = static_cast<DM_UInt>(k + 2);
      char* generic = nullptr;
      ASSERT_EQ(KVS_MapId2Name(man_, MPM_JOINT, values[k].getJoint(), OF_GENERIC, &generic), 0);
      EXPECT_STREQ(BdmGetStringIdx(table, DMA_content, row, 1), generic);
      // The name was handed out by KVS_MapId2Name and has to be freed in each round, after the
      // comparison.
      kvsFreeString(&generic);
      // Column 3 shows a rounded percentage: 0.7501 appears as 75. std::stol stops at the first
      // character that isn't a digit, so text after the number doesn't matter.
      EXPECT_EQ(std::stol(BdmGetStringIdx(table, DMA_content, row, 3)),
                std::lround(values[k].getValue() * 100));
      // The colour follows the unrounded value and covers all three cells: 0.7501 reads 75 but is
      // yellow.
      for (DM_UInt c = 1; c <= 3; ++c)
        EXPECT_EQ(BdmGetColorIdx(table, DMA_bgc, row, c),
                  Id(KV_JointCapacityColour(values[k].getValue())));
    }
  }
};

TEST_F(JointCapacityWindow, TheTableIsTheCalculationOfTheTickedRegions) {
  // The whole body overrides the other boxes.
  Tick("CB_WholeBody", true);
  // The spine box stays ticked through the whole test. It has no effect while the whole body is
  // ticked, and counts again together with the arms once that box is cleared.
  Tick("CB_Spine", true);
  ASSERT_EQ(KV_UpdateJointCapacityAssessm(), 0);
  ExpectTable({NDB_WHOLE_BODY});
  Tick("CB_WholeBody", false);
  Tick("CB_Arms", true);
  ASSERT_EQ(KV_JointCapacityAssessment(), 0);
  ExpectTable({NDB_SPINE, NDB_ARMS});
}

TEST_F(JointCapacityWindow, WithoutAManikinTheTableIsEmptied) {
  // The table is filled first, so that the later row count of 1 shows that it was really emptied
  // down to its heading.
  ASSERT_EQ(KV_JointCapacityAssessment(), 0);
  ASSERT_EQ(KVS_DeleteManikin(man_), KVSERR_OK);
  EXPECT_EQ(KV_JointCapacityAssessment(), 10);
  EXPECT_EQ(BdmGetInteger(W("GB_Result.TF_Result"), DMA_rowcount, 0), 1);
  // The manikin is already deleted, so the fixture must not keep its id.
  man_ = 0;
}

class AnthroReferenceWindow : public GeoEnvTest {
 protected:
  void SetUp() override {
    GeoEnvTest::SetUp();
    if (HasFatalFailure()) return;
    DM_Value result{};
    // The choices are read from the menus' user data, so this rule runs before the window is
    // opened and any test reads them.
    ASSERT_TRUE(DM_CallRule(korvel_, "KV_AnthroReferenceUserData", 0, nullptr, &result));
    DM_OpenWindow(W(""));
  }
  // An empty path means the window itself; adding the dot in that case would give a wrong name.
  DM_ID W(const std::string& path) {
    return Id(path.empty() ? "W_KV_AnthroReference" : ("W_KV_AnthroReference." + path).c_str());
  }
  // Makes item `item` (from 1) of the option menu active.
  void Choose(const char* menu, int item) { BdmSetInteger(W(menu), DMA_activeitem, 0, item); }
};

TEST_F(AnthroReferenceWindow, TheCrewReferenceBecomesTheActiveShownManikin) {
  ASSERT_EQ(KV_AnthroReferenceOk(), 0);
  long active = 0;
  ASSERT_EQ(KVS_GetActiveManikin(&active), KVSERR_OK);
  // The active manikin has to be a new one, not the fixture's Man.
  EXPECT_NE(active, man_);
  tListObject list{};
  ASSERT_EQ(KVS_GetAllManikins(&list.manikins), KVSERR_OK);
  std::string name;
  // The name is copied into a string because the list and its names are released right after the
  // loop.
  for (int k = 0; k < list.manikins.count; ++k)
    if (list.manikins.ids[k] == active) name = list.manikins.names[k];
  DestroyListObjectCont(&list, LT_MANIKINS);
  EXPECT_EQ(name, "AnthroRefManikin");
  int graph = 0;
  EXPECT_EQ(KV_GraphAdminGetManikinGraphID(static_cast<int>(active), &graph), 0);
  EXPECT_GT(graph, 0);
  EXPECT_FALSE(BdmGetBoolean(W(""), DMA_visible, 0)) << "the window closes after success";
}

TEST_F(AnthroReferenceWindow, TheChoicesAsTheKernelGetsThem) {
  tAnthroRefSource source{};
  tAnthroRefSelection selection{};
  std::string shoe;
  KV_AnthroReferenceChoices(&source, &selection, &shoe);
  // These are the choices of the freshly opened window, before any menu is touched.
  EXPECT_EQ(source.family, 2);
  EXPECT_EQ(source.region, 1);
  EXPECT_EQ(source.year, 2);
  EXPECT_EQ(selection.typeSelection, 1);
  EXPECT_EQ(selection.value1, GENDER_MAN);
  EXPECT_EQ(shoe, "");
  // Neither radio button: the sex is unknown.
  BdmSetBoolean(W("GB_Type.GB_Medium.RB_Man"), DMA_active, 0, 0);
  // The same variables are passed again each time, so each check sees what the latest call wrote.
  KV_AnthroReferenceChoices(&source, &selection, &shoe);
  EXPECT_EQ(selection.value1, GENDER_UNKNOWN);
  // The maximum-corpulence menu's own user data 2 adds 4 to its item's.
  Choose("GB_Type.MT_Type", 3);
  Choose("GB_Type.GB_MaxCorpulence.MT_Measure", 2);
  KV_AnthroReferenceChoices(&source, &selection, &shoe);
  // Item 2 contributes 2 and the menu adds 4, which makes 6.
  EXPECT_EQ(selection.value1, 6);
  Choose("GB_Type.MT_Type", 4);
  Choose("GB_Type.GB_Length.MT_BodyHeight", 2);
  KV_AnthroReferenceChoices(&source, &selection, &shoe);
  EXPECT_EQ(selection.value1, 5);
  // This type fills the second value too, here from the body-height menu.
  EXPECT_EQ(selection.value2, 2);
  Choose("GB_ShoeModel.MT_ShoeModel", 2);
  KV_AnthroReferenceChoices(&source, &selection, &shoe);
  EXPECT_EQ(shoe, "Pelko");
}

TEST_F(AnthroReferenceWindow, AFamilyWithoutDataIsError16WithTheKernelsCode) {
  Choose("GB_Parameter.MT_Family", 1);
  // The refusal shows a message box, so its answer has to be set before the call.
  PressBox(1);
  EXPECT_EQ(KV_AnthroReferenceOk(), 16);
  // The check has to be fatal, since the next line reads the first entry.
  ASSERT_FALSE(shown_.lines.empty());
  // The window returns its own code 16, while the kernel's 3015 appears only in the message text.
  EXPECT_NE(shown_.lines[0].find("3015"), std::string::npos) << shown_.lines[0];
  long active = 0;
  ASSERT_EQ(KVS_GetActiveManikin(&active), KVSERR_OK);
  // A refused creation leaves the Man active.
  EXPECT_EQ(active, man_);
  EXPECT_TRUE(BdmGetBoolean(W(""), DMA_visible, 0)) << "the window stays open";
}

TEST_F(AnthroReferenceWindow, TheOverwriteQuestionsFourAnswers) {
  for (int button = 1; button <= 4; ++button) {
    PressBox(button);
    // The result is the button's number less one: button 1 gives 0 and button 4 gives 3. The
    // answer is set anew in each round.
    EXPECT_EQ(KV_AnthroReferenceOverwrite("/tmp/a.bd"), button - 1) << button;
    EXPECT_EQ(shown_.buttons.size(), 4u);
  }
}

}  // namespace jointcapacityassessment_test
