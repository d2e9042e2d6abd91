// Choosing the active manikin and showing every manikin, on the standard
// Man in the headless workspace: one manikin is made active at once, of
// several the user picks one in the workspace, and showing all draws them
// in every workspace but the previews.
#include <string>

#include "app/core/manstate.h"
#include "app/motion/carentry.h"
#include "app/tests/manikinops_fixture.h"

namespace KORVEL_UNITY_ID {

using ActiveManikinTest = ManikinOpsTest;

// No manikin, one manikin, with and without the hint and the report.
TEST_F(ActiveManikinTest, OneOrNoManikin) {
  const std::string hint = Text("TX_KV_INFO_101"), none = Text("TX_KV_ERR_1000");
  ASSERT_FALSE(hint.empty());
  ASSERT_FALSE(none.empty());
  struct Case {
    int hint, reportNone;
    int result;
    std::string message;  // "" for none
  };
  // One manikin: made active (the manikin-change update runs), the hint
  // only when asked for.
  for (const Case& c : {Case{1, 0, 0, hint}, Case{0, 1, 0, ""}}) {
    boxes_.clear();
    const int updates = g_updates;
    EXPECT_EQ(KV_SelectActiveManikin(c.hint, c.reportNone), c.result);
    EXPECT_EQ(g_updates, updates + 1) << "activated with its update";
    EXPECT_EQ(Active(), man_);
    ASSERT_EQ(boxes_.size(), c.message.empty() ? 0u : 1u);
    if (!c.message.empty()) {
      EXPECT_EQ(boxes_[0].text, c.message);
    }
  }
  ASSERT_EQ(KVS_DeleteManikin(man_), KVSERR_OK);
  for (const Case& c : {Case{1, 0, 0, ""}, Case{1, 1, 1000, none}}) {
    boxes_.clear();
    EXPECT_EQ(KV_SelectActiveManikin(c.hint, c.reportNone), c.result);
    ASSERT_EQ(boxes_.size(), c.message.empty() ? 0u : 1u);
    if (!c.message.empty()) {
      EXPECT_EQ(boxes_[0].text, c.message);
    }
  }
}

// Of two manikins the picked one becomes active; the pick admits manikins
// only, ends with the choice and takes the undo and redo entries with it.
TEST_F(ActiveManikinTest, APickInTheWorkspaceChoosesOfSeveral) {
  const long other = AddManikin("Other", 900);
  ASSERT_EQ(Active(), other);
  ASSERT_TRUE(Shown(workspace_, man_));
  ASSERT_TRUE(Shown(workspace_, other));
  FillUndoRedo();
  ASSERT_EQ(KV_SelectActiveManikin(1, 1), 0);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, Text("TX_KV_INFO_100"));
  EXPECT_EQ(Status(), Text("TX_KV_STAT_250"));
  // The scene's point is no manikin: the pick goes on.
  const float point[3] = {static_cast<float>(kPoint.x), static_cast<float>(kPoint.y),
                          static_cast<float>(kPoint.z)};
  ClickAt(workspace_, point);
  EXPECT_EQ(Active(), other);
  EXPECT_EQ(KV_UndoCount(), 1);
  const float chest[3] = {0, 0, 900};
  ClickAt(workspace_, chest);
  EXPECT_EQ(Active(), man_);
  EXPECT_EQ(KV_UndoCount(), 0);
  EXPECT_EQ(KV_RedoCount(), 0);
  EXPECT_EQ(Status(), Text("TX_KV_STAT_1"));
  // The pick has ended: a click on the other manikin chooses nothing.
  const float otherChest[3] = {0, 900, 900};
  ClickAt(workspace_, otherChest);
  EXPECT_EQ(Active(), man_);
}

// Cancelled (the next interaction replaces the pick): nothing changes but
// the status line.
TEST_F(ActiveManikinTest, ACancelledPickChangesNothing) {
  const long other = AddManikin("Other", 900);
  FillUndoRedo();
  ASSERT_EQ(KV_SelectActiveManikin(0, 1), 0);
  EXPECT_TRUE(boxes_.empty());
  EXPECT_EQ(Status(), Text("TX_KV_STAT_250"));
  ASSERT_EQ(KV_SelectInit(), 0);
  EXPECT_EQ(Status(), Text("TX_KV_STAT_1"));
  EXPECT_EQ(Active(), other);
  EXPECT_EQ(KV_UndoCount(), 1);
  const float chest[3] = {0, 0, 900};
  ClickAt(workspace_, chest);
  EXPECT_EQ(Active(), other);
}

// The work function on its own: no list, an empty list, an element that is
// no manikin.
TEST_F(ActiveManikinTest, PickedElementsThatChooseNothing) {
  const long other = AddManikin("Other", 900);
  FillUndoRedo();
  EXPECT_EQ(KV_SelectActiveManikinPicked(nullptr), 3);
  KDS_InputList list{0, nullptr};
  EXPECT_EQ(KV_SelectActiveManikinPicked(&list), 0);
  KDS_InputElem environment{};
  environment.kind = KDS_INPUT_ENVIRON;
  list = KDS_InputList{1, &environment};
  EXPECT_EQ(KV_SelectActiveManikinPicked(&list), 0);
  EXPECT_EQ(Active(), other);
  EXPECT_EQ(KV_UndoCount(), 1);
  // A manikin element unknown to the kernel: its error, nothing emptied.
  KDS_InputElem unknown{};
  unknown.kind = KDS_INPUT_MANIKIN;
  unknown.payload.manikin.manId = static_cast<int32_t>(man_ + other + 999);
  list = KDS_InputList{1, &unknown};
  EXPECT_EQ(KV_SelectActiveManikinPicked(&list), 1001);
  EXPECT_EQ(KV_UndoCount(), 1);
}

// Every manikin is displayed again in the 3D workspaces, the tool bar's
// "hide" icon live; a preview workspace (kind 7) keeps what it shows.
TEST_F(ActiveManikinTest, ShowAllManikinsSkipsThePreviews) {
  const long other = AddManikin("Other", 900);
  tWspContext* preview = nullptr;
  ASSERT_EQ(KV_WorkspaceCreate(test_, 0, 0, &preview), 0);
  ASSERT_NE(preview->workstation, nullptr);
  preview->input.type = KV_WSP_PREVIEW_POSTURE;
  const tWspDisplayHooks* hooks = KV_WspGetDisplayHooks();
  for (long id : {man_, other}) {
    int graph = 0;
    ASSERT_EQ(KV_GraphAdminGetManikinGraphID(static_cast<int>(id), &graph), 0);
    for (tWspContext* w : {workspace_, preview})
      ASSERT_EQ(hooks->displayManikin(w->workstation, graph, 0), 0);
  }
  DM_ID hide = DM_DialogPathToID(test_, workspace_->window, "GB_Tools.I_ManikinInvisible");
  DM_ID show = DM_DialogPathToID(test_, workspace_->window, "GB_Tools.I_ManikinVisible");
  BdmSetBoolean(hide, DMA_visible, 0, 0);
  BdmSetBoolean(show, DMA_visible, 0, 1);
  ASSERT_FALSE(Shown(workspace_, man_));
  int x = 0, y = 0;
  ASSERT_TRUE(Pixel(t3DPoint{0, 900, 900}, &x, &y));
  ASSERT_EQ(DrawnNear(Picture(), x, y, 2), 0);

  EXPECT_EQ(KV_ShowAllManikins(), 0);
  for (long id : {man_, other}) {
    EXPECT_TRUE(Shown(workspace_, id)) << id;
    EXPECT_FALSE(Shown(preview, id)) << id;
  }
  EXPECT_GT(DrawnNear(Picture(), x, y, 2), 0) << "the other manikin is drawn";
  EXPECT_TRUE(BdmGetBoolean(hide, DMA_visible, 0));
  EXPECT_TRUE(BdmGetBoolean(hide, DMA_sensitive, 0));
  EXPECT_FALSE(BdmGetBoolean(show, DMA_visible, 0));
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(ActiveManikinTest, ShowAllWithoutManikins) {
  ASSERT_EQ(KVS_DeleteManikin(man_), KVSERR_OK);
  EXPECT_EQ(KV_ShowAllManikins(), 1000);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, Text("TX_KV_ERR_1000"));
}

}  // namespace KORVEL_UNITY_ID
