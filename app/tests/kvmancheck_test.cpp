// Manikin checks on the standard Man: the unsaved-data message (situations,
// the listed kinds with their indent, nothing shown when all is saved), the
// adult check, picked parts turned into selection data (a reference point
// on the skin is type 0), and the selection types of the part kinds.
#include "app/toolkit/kvmancheck.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "app/shell/automove.h"
#include "app/tests/manikinops_fixture.h"
#include "base/str.h"
#include "misc/anthro/natinfo.h"
#include "testsupport/kvs_typology_manikin.h"

namespace KORVEL_UNITY_ID {

class ManikinCheckTest : public ManikinOpsTest {
 protected:
  std::string T2(const char* name) { return Text(name); }
};

TEST_F(ManikinCheckTest, UnsavedDataSetsInOneMessage) {
  // A new manikin's posture and task need no saving: nothing shown.
  const long fresh[] = {DST_POSTURE, DST_TASK};
  int nothing = -1;
  ASSERT_EQ(KV_CheckForUnsavedDatasets(2, 2, fresh, &nothing), 0);
  EXPECT_EQ(nothing, 0);
  EXPECT_TRUE(boxes_.empty());
  // A changed posture and a task.
  KV_SetNeutralPosture(man_);
  long restriction = -1;
  ASSERT_EQ(KVS_DefineTorsoAngleRestri(man_, 10.0, "", &restriction), KVSERR_OK);
  const long kinds[] = {DST_POSTURE, DST_TASK, 20006};
  answers_ = {"Yes"};
  int answer = -1;
  ASSERT_EQ(KV_CheckForUnsavedDatasets(2, 3, kinds, &answer), 0);
  EXPECT_EQ(answer, 1);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].title, T2("TX_KV_QueryMessage"));
  const std::string expected = T2("TX_KV_UnsavedDataExists1") + "\n   " + T2("TX_KV_Posture") +
                               "\n   " + T2("TX_KV_Tasks") + "\n" + T2("TX_KV_SaveItFirst");
  std::string shown = boxes_[0].text, want = expected;
  for (std::string* s : {&shown, &want})
    s->erase(std::remove(s->begin(), s->end(), '\n'), s->end());
  EXPECT_EQ(shown, want);
  // Situation 1: an error box with OK only, answered OK.
  boxes_.clear();
  answers_ = {"OK"};
  ASSERT_EQ(KV_CheckForUnsavedDatasets(1, 1, kinds, &answer), 0);
  EXPECT_EQ(answer, 1);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].title, T2("TX_KV_ErrorMessage"));
  // Kinds without text are skipped: nothing to list.
  boxes_.clear();
  const long none[] = {20006, 20008, 20009};
  ASSERT_EQ(KV_CheckForUnsavedDatasets(2, 3, none, &answer), 0);
  EXPECT_EQ(answer, 0);
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(ManikinCheckTest, AdultsAndActiveManikin) {
  EXPECT_EQ(KV_CheckActiveManikin(), 0);
  EXPECT_EQ(KV_CheckAdultActiveManikin("TX_KV_ParametricalPosture"), 0);
  long child = 0;
  ASSERT_EQ(korvel_test::CreateTypologyManikin("Child", &child, GENDER_CHILD, TH_MEDIUM_BODY_HEIGHT,
                                               AGE_CHILD, 2012, 72),
            KVSERR_OK);
  ASSERT_EQ(KVS_SetActiveManikin(child), KVSERR_OK);
  boxes_.clear();
  EXPECT_EQ(KV_CheckAdultActiveManikin("TX_KV_ParametricalPosture"), 908);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_NE(boxes_[0].text.find(T2("TX_KV_ParametricalPosture")), std::string::npos)
      << boxes_[0].text;
  boxes_.clear();
  EXPECT_EQ(KV_CheckAdultActiveManikin(nullptr), 908);
  EXPECT_NE(boxes_[0].text.find(T2("TX_KV_ThisFunction")), std::string::npos);
  ASSERT_EQ(KVS_DeleteManikin(child), KVSERR_OK);
  ASSERT_EQ(KVS_DeleteManikin(man_), KVSERR_OK);
  EXPECT_EQ(KV_CheckActiveManikin(), 10);
  EXPECT_EQ(KV_CheckAdultActiveManikin(nullptr), 10);
}

TEST_F(ManikinCheckTest, PickedPartsBecomeSelectionData) {
  const struct {
    long part;
    int type;
  } table[] = {{MPM_ACTIVE_SKINPOINT, 1}, {MPM_JOINT, 2},         {MPM_BODYPOINT, 3},
               {MPM_SKINPOINT, 4},        {MPM_SKELETON, 5},      {MPM_ELEMENT_NORMAL, 6},
               {MPM_SURFACE, 7},          {MPM_SKIN_SURFACE, 11}, {MPM_ELEMENT, 12},
               {MPM_LENGTH, 15}};
  for (const auto& c : table) {
    int type = -1;
    EXPECT_EQ(KV_MapManPartToSelectionType(c.part, &type), 0);
    EXPECT_EQ(type, c.type) << c.part;
  }
  EXPECT_EQ(KV_MapManPartToSelectionType(MPM_JOINT, nullptr), 3);
  EXPECT_STREQ(KV_MapSelectionType2Name(2), "Joint");
  // A reference point of the skin: type 0.
  long refId = 0, refState = 0;
  ASSERT_EQ(KVS_CreateBPRefPoint(man_, "PHPT", const_cast<char*>("MarkH"), &refId, &refState),
            KVSERR_OK);
  const std::string ref = "MarkH";
  int flag = 0;
  EXPECT_EQ(KV_BodyPointIsReferencePoint(man_, ref.c_str(), &flag), 0);
  EXPECT_EQ(flag, 1);
  KDS_ManikinSelection data{};
  ASSERT_EQ(KV_MapManikinPartToSelectData(man_, ref.c_str(), &data), 0);
  EXPECT_EQ(data.selType, 0);
  EXPECT_EQ(data.manId, man_);
  ASSERT_NE(data.name, nullptr);
  ASSERT_EQ(KV_MapManikinPartToSelectData(man_, "GKNR", &data), 0);
  EXPECT_EQ(data.selType, 2);
  EXPECT_EQ(KV_MapManikinPartToSelectData(man_, "NOTHING", &data), 38);
  EXPECT_EQ(KV_MapManikinPartToSelectData(man_, "", &data), 2);
  EXPECT_EQ(KV_MapManikinPartToSelectData(0, "GKNR", &data), 10);
  StrFreeF2(&data.name, nullptr, 0);
  EXPECT_EQ(KV_BodyPointIsReferencePoint(man_, "GKNR", &flag), 0);
  EXPECT_EQ(flag, 0);
}

}  // namespace KORVEL_UNITY_ID

namespace KORVEL_UNITY_ID {

// The options' nation, year and age-group lists refilled for a nation.
TEST_F(ManikinCheckTest, NationDependentLists) {
  const DM_ID nations = Id("W_KV_Options.GB_OptManAntro.GB_DefNation.MT_Nation");
  const DM_ID years = Id("W_KV_Options.GB_OptManAntro.GB_DefYear.MT_Year");
  const DM_ID ages = Id("W_KV_Options.GB_OptManAntro.GB_DefAgeGroup.MT_AgeGroup");
  ASSERT_NE(nations, 0u);
  ASSERT_NE(years, 0u);
  int usa = 0;
  for (int i = 1; i <= BdmGetInteger(nations, DMA_itemcount, 0) && !usa; ++i) {
    const char* t = BdmGetString(nations, DMA_content, static_cast<DM_UInt>(i));
    if (t && std::string(t) == "USA") usa = i;
  }
  ASSERT_GT(usa, 0);
  BdmSetInteger(nations, DMA_activeitem, 0, usa);
  // A longer list of other years first: they go, the first year is chosen.
  BdmSetInteger(years, DMA_itemcount, 0, 0);
  for (int k = 1; k <= 3; ++k)
    BdmSetString(years, DMA_content, static_cast<DM_UInt>(k), std::to_string(1900 + k).c_str());
  BdmSetInteger(years, DMA_activeitem, 0, 3);
  ASSERT_EQ(KV_UpdateAccelerationRange(nations, years), 0);
  long first = 0, last = 0, reference = 0;
  ASSERT_EQ(KVS_GetAccelerationRangeForNation(NATION_USA, &first, &last, &reference), KVSERR_OK);
  ASSERT_EQ(BdmGetInteger(years, DMA_itemcount, 0), last - first + 1);
  char text[16];
  std::snprintf(text, sizeof text, "%4ld", first);
  EXPECT_STREQ(BdmGetString(years, DMA_content, 1), text);
  DM_Value v{};
  ASSERT_TRUE(DM_GetValue(years, DMA_userdata, 1, &v, 0));
  EXPECT_EQ(v.value.integer, first);
  EXPECT_EQ(BdmGetInteger(years, DMA_activeitem, 0), 1);
  // Age groups: the kernel's list for the nation.
  ASSERT_EQ(KV_UpdateAgeGroups(NATION_USA, GENDER_MAN, ages), 0);
  int count = 0;
  const tNatInfoAgeGroup* groups = nullptr;
  ASSERT_EQ(NATINFO_GetAgeGroups(NATION_USA, GENDER_MAN, &count, &groups), 0);
  EXPECT_EQ(BdmGetInteger(ages, DMA_itemcount, 0), count);
  EXPECT_EQ(BdmGetBoolean(ages, DMA_sensitive, 0) != 0, count >= 2);
  EXPECT_EQ(KV_UpdateAgeGroups(NATION_USA, 12345, ages), 1);
}

}  // namespace KORVEL_UNITY_ID
