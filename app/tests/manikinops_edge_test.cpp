// The edge cases of shoes, body-measure lists and deleting manikins as one
// table, run in order on one scene (the deletions last).
#include <functional>
#include <string>

#include "app/posture/bodymeas.h"
#include "app/posture/kvdelman.h"
#include "app/posture/shoes.h"
#include "app/tests/manikinops_fixture.h"

namespace KORVEL_UNITY_ID {

// Runs a table of named checks on shoes, the body-measure list and deletion against one shared
// scene. Rows build on what earlier ones left behind, such as the shoes worn, the shadow mode or
// the absence of manikins, so their order matters. Recorded boxes and queued answers are cleared
// before each row, while the update counter runs on and is compared with a value taken inside the
// row.
class ManikinOpsEdgeTest : public ManikinOpsTest {
 protected:
  std::string Worn() {
    tManState state{};
    state.shoeModel = nullptr;
    EXPECT_EQ(KVS_GetManState(Active(), &state), KVSERR_OK);
    // A null shoe model means barefoot and is returned as an empty name.
    std::string name = state.shoeModel ? state.shoeModel : "";
    if (state.shoeModel) kvsFreeString(&state.shoeModel);
    return name;
  }
};

TEST_F(ManikinOpsEdgeTest, EdgeCases) {
  const DM_ID list = Id("W_KV_Shoes.MT_ShoeModel");
  const DM_ID table = Id("W_KV_BodyMeasuresAnalysis.TF_BodyMeasuresList");
  // The first row needs these shoes on already, otherwise its call would be a real change.
  ASSERT_EQ(KV_ChangeShoes("Standard"), 0);
  struct Row {
    const char* edge;
    std::function<void()> check;
  };
  const Row rows[] = {
      {"the shoes worn already change nothing, not even the drawing",
       [&] {
         const int updates = g_updates;
         EXPECT_EQ(KV_ChangeShoes("Standard"), 0);
         EXPECT_EQ(g_updates, updates) << "no refresh";
         EXPECT_EQ(Worn(), "Standard");
         EXPECT_TRUE(boxes_.empty());
       }},
      {"a refused name: error 418 with the kernel's code, barefoot",
       [&] {
         EXPECT_EQ(KV_ChangeShoes("Clogs"), 418);
         EXPECT_EQ(Worn(), "");
         ASSERT_EQ(boxes_.size(), 1u);
         std::string text = Text("TX_KV_ERR_418");
         // Attaching the same name directly yields the kernel's code, which replaces the three
         // characters %1% in the expected text.
         text.replace(text.find("%1%"), 3, std::to_string(KVS_AttachShoes(Active(), "Clogs")));
         EXPECT_EQ(boxes_[0].text, text);
       }},
      {"an empty name takes the shoes off and refreshes",
       [&] {
         // The row before ends barefoot, so shoes are put on again to have something to take off.
         ASSERT_EQ(KV_ChangeShoes("Standard"), 0);
         const int updates = g_updates;
         EXPECT_EQ(KV_ChangeShoes(""), 0);
         EXPECT_EQ(Worn(), "");
         EXPECT_GT(g_updates, updates);
       }},
      {"worn shoes missing from the list: 1, the selection kept",
       [&] {
         ASSERT_EQ(KV_ChangeShoes("Standard"), 0);
         // The list is cut to one entry so that the worn model is no longer found in it.
         BdmSetInteger(list, DMA_itemcount, 0, 1);
         BdmSetInteger(list, DMA_activeitem, 0, 1);
         EXPECT_EQ(KV_InitShoeModelMask(), 1);
         EXPECT_EQ(BdmGetInteger(list, DMA_activeitem, 0), 1);
         EXPECT_TRUE(boxes_.empty());
       }},
      {"12345.6 shows as six asterisks",
       [&] {
         // Six characters and the terminator; 12345.6 would need seven characters.
         char text[7];
         KV_BodyMeasValueText(12345.6, text);
         EXPECT_STREQ(text, "******");
       }},
      {"while a macro plays, deleting asks nothing",
       [&] {
         AddManikin("Other", 900);
         AddManikin("Third", -900);
         // Set to 0 here so that the -1 expected in the next row must come from the deletions.
         ASSERT_EQ(KDS_Workst_Set_Shadow_Mode(workspace_->workstation, 0), 0);
         KV_MacroSetState(MACRO_STATE_RUNNING);
         EXPECT_EQ(KV_DeleteActiveManikin(), 0);
         EXPECT_EQ(Manikins().size(), 2u);
         EXPECT_EQ(KV_DeleteAllManikins(), 0);
         EXPECT_TRUE(Manikins().empty());
         // Back to idle, since the last row expects its question to be asked.
         KV_MacroSetState(MACRO_STATE_IDLE);
         for (const Box& b : boxes_) {
           EXPECT_NE(b.text, Text("TX_KV_QUE_11"));
           EXPECT_NE(b.text, Text("TX_KV_QUE_100"));
         }
       }},
      {"the last manikin deleted resets every workspace's visibility mode",
       [&] {
         int32_t mode = 0;
         ASSERT_EQ(KDS_Workst_Get_Shadow_Mode(workspace_->workstation, &mode), 0);
         EXPECT_EQ(mode, -1);
       }},
      {"no active manikin: the body-measure table keeps its titles and one cleared row",
       [&] {
         // Five rows and a stale cell make both the cut to two rows and the clearing visible.
         BdmSetInteger(table, DMA_rowcount, 0, 5);
         BdmSetStringIdx(table, DMA_content, 2, 1, "stale");
         EXPECT_EQ(KV_InitBodyMeasList2(0), 1);
         EXPECT_EQ(BdmGetInteger(table, DMA_rowcount, 0), 2);
         EXPECT_STREQ(BdmGetStringIdx(table, DMA_content, 2, 1), "");
         EXPECT_TRUE(boxes_.empty());
       }},
      {"deleting all manikins with none still asks question 100",
       [&] {
         answers_ = {"No"};
         EXPECT_EQ(KV_DeleteAllManikins(), 1);
         ASSERT_EQ(boxes_.size(), 1u);
         EXPECT_EQ(boxes_[0].text, Text("TX_KV_QUE_100"));
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.edge);
    boxes_.clear();
    answers_.clear();
    // A failed ASSERT leaves only this row's function, so the rows after it still run.
    row.check();
  }
}

}  // namespace KORVEL_UNITY_ID
