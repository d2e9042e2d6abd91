// Shoes of the standard Man: the shoe model list of the shoes window per
// sex against the kernel's models, the selection of the worn shoes, and
// putting shoes on and off.
#include "app/posture/shoes.h"

#include <string>
#include <vector>

#include "app/posture/kvdelman.h"
#include "app/tests/manikinops_fixture.h"

namespace KORVEL_UNITY_ID {

class ShoesTest : public ManikinOpsTest {
 protected:
  DM_ID List() { return Id("W_KV_Shoes.MT_ShoeModel"); }
  std::vector<std::string> Items() {
    std::vector<std::string> items;
    const int count = BdmGetInteger(List(), DMA_itemcount, 0);
    for (int k = 1; k <= count; ++k)
      items.push_back(BdmGetStringEx(List(), DMA_text, static_cast<DM_UInt>(k), 0));
    return items;
  }
  std::string Worn() {
    tManState state{};
    state.shoeModel = nullptr;
    EXPECT_EQ(KVS_GetManState(man_, &state), KVSERR_OK);
    std::string name = state.shoeModel ? state.shoeModel : "";
    if (state.shoeModel) kvsFreeString(&state.shoeModel);
    return name;
  }
};

// The list per sex: item 1 stays the window's own, the kernel's models
// follow with their names as text and user data.
TEST_F(ShoesTest, TheListOfEachSexIsTheKernels) {
  const std::string first = BdmGetStringEx(List(), DMA_text, 1, 0);
  for (long sex : {GENDER_MAN, GENDER_WOMAN, GENDER_CHILD}) {
    tListObject models{};
    ASSERT_EQ(KVS_GetShoeModels(sex, &models.names), KVSERR_OK);
    std::vector<std::string> expected{first};
    for (int k = 0; k < models.names.count; ++k) expected.push_back(models.names.names[k]);
    if (models.names.count > 0) DestroyListObjectCont(&models, LT_NAMES);
    ASSERT_GT(expected.size(), 1u) << sex;
    // A longer list first, so that a refill that keeps stale items shows.
    BdmSetInteger(List(), DMA_itemcount, 0, 5);
    EXPECT_EQ(KV_UpdateShoeModelsByGender(sex), 0);
    EXPECT_EQ(Items(), expected) << sex;
    for (std::size_t k = 1; k < expected.size(); ++k)
      EXPECT_EQ(BdmGetStringEx(List(), DMA_userdata, static_cast<DM_UInt>(k + 1), 0), expected[k]);
  }
  // A value that is no sex: error 23, the list as it was.
  const std::vector<std::string> before = Items();
  EXPECT_EQ(KV_UpdateShoeModelsByGender(12345), 23);
  EXPECT_EQ(Items(), before);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, "Internal error in KVS_GetShoeModels.");
}

// The worn shoes are selected; shoes the list lacks select nothing.
TEST_F(ShoesTest, TheWornShoesAreSelected) {
  ASSERT_EQ(KV_UpdateShoeModelsByCurrentManikin(), 0);
  ASSERT_GE(BdmGetInteger(List(), DMA_itemcount, 0), 2);
  const std::string model = BdmGetStringEx(List(), DMA_userdata, 2, 0);
  BdmSetInteger(List(), DMA_activeitem, 0, 2);
  // Barefoot: item 1 (user data "").
  EXPECT_EQ(KV_InitShoeModelMask(), 0);
  EXPECT_EQ(BdmGetInteger(List(), DMA_activeitem, 0), 1);
  ASSERT_EQ(KV_ChangeShoes(model.c_str()), 0);
  EXPECT_EQ(KV_InitShoeModelMask(), 0);
  EXPECT_EQ(BdmGetInteger(List(), DMA_activeitem, 0), 2);
  // A list without the worn model.
  BdmSetString(List(), DMA_userdata, 2, "Elsewhere");
  EXPECT_EQ(KV_InitShoeModelMask(), 1);
  EXPECT_EQ(BdmGetInteger(List(), DMA_activeitem, 0), 2);
  EXPECT_TRUE(boxes_.empty());
}

// Putting shoes on, the same again, a refused model and taking them off:
// the worn model, the refresh (the manikin-change update) and the message.
TEST_F(ShoesTest, ChangingShoes) {
  ASSERT_EQ(Worn(), "");
  const std::string refused = Text("TX_KV_ERR_418");
  ASSERT_NE(refused.find("%1%"), std::string::npos);
  struct Case {
    const char* name;
    int result;
    const char* worn;
    bool refreshed;
    bool message;
  };
  const Case cases[] = {
      {"Standard", 0, "Standard", true, false},
      {"Standard", 0, "Standard", false, false},  // the same: nothing happens
      {"NoSuchShoe", 418, "", true, true},        // refused: barefoot, shown so
      {"Standard", 0, "Standard", true, false},
      {"", 0, "", true, false},  // taken off
      {nullptr, 0, "", false, false},
  };
  for (const Case& c : cases) {
    boxes_.clear();
    const int updates = g_updates;
    EXPECT_EQ(KV_ChangeShoes(c.name), c.result) << (c.name ? c.name : "null");
    EXPECT_EQ(Worn(), c.worn) << (c.name ? c.name : "null");
    EXPECT_EQ(g_updates != updates, c.refreshed) << (c.name ? c.name : "null");
    ASSERT_EQ(boxes_.size(), c.message ? 1u : 0u);
    if (c.message) {
      // The kernel's own code in the text.
      const long code = KVS_AttachShoes(man_, "NoSuchShoe");
      std::string text = refused;
      text.replace(text.find("%1%"), 3, std::to_string(code));
      EXPECT_EQ(boxes_[0].text, text);
    }
  }
}

TEST_F(ShoesTest, NoActiveManikin) {
  ASSERT_EQ(KV_DeleteManikin(man_), 0);
  const std::string none = Text("TX_KV_ERR_10");
  EXPECT_EQ(KV_ChangeShoes("Standard"), 10);
  EXPECT_EQ(KV_InitShoeModelMask(), 10);
  ASSERT_EQ(boxes_.size(), 2u);
  EXPECT_EQ(boxes_[0].text, none);
  // Without a manikin the list is the men's, without a message.
  boxes_.clear();
  EXPECT_EQ(KV_UpdateShoeModelsByCurrentManikin(), 0);
  EXPECT_TRUE(boxes_.empty());
  EXPECT_GE(BdmGetInteger(List(), DMA_itemcount, 0), 2);
}

}  // namespace KORVEL_UNITY_ID
