// The globe window as a person uses it, on the headless dialog with the
// program's bindings: opened from the Tools menu (connected to workspace
// 1), its buttons, the table's cells typed into and clicked, the list, and
// the key in the workspace; each change read back from the workspace's
// display view.
#include <array>
#include <string>

#include <gtest/gtest.h>

#include "app/core/kvgraphadmin.h"
#include "app/core/kvworkspace.h"
#include "app/shell/kvbinding.h"
#include "app/tests/shell_fixture.h"
#include "app/toolkit/globe.h"
#include "graphic/kdsinit.h"
#include "graphic/kdsview.h"
#include "misc/cfg_internal.h"
#include "platform/gl/testing/kgl_testing.h"

namespace KORVEL_UNITY_ID {

using Dir6 = std::array<float, 6>;

class GlobeDialogTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    if (HasFatalFailure()) return;
    korvel_test::UseSoftwareRendering();
    ASSERT_TRUE(BindFunctions_KORVEL(korvel_, nullptr, 0));
    ASSERT_TRUE(BindFunctions_Models(korvel_, nullptr, 0));
    ASSERT_EQ(KDS_Init(0), 0);
    KV_GraphAdminInit();
    KV_WspSetDisplayHooks(nullptr);
    cfg_detail::reset();
    KV_GlobeEnd();
    ASSERT_EQ(KV_GlobeWspViewsInit(), 0);
    ASSERT_EQ(KV_WorkspaceCreate(korvel_, 10, 10, &w_), 0);
    table_ = Id("W_KV_Globe.GB_UserDefinedViews.TF_Views");
  }
  void TearDown() override {
    KV_GlobeEnd();
    KV_AppCntxtSetKeyAction(KV_KEYACTION_GLOBE, nullptr);
    while (tWspContext* w = KV_GetAllExistingWspCntxts()) DM_Destroy(w->window, 0);
    KV_GraphAdminFree();
    KDS_End();
    cfg_detail::reset();
    ShellTest::TearDown();
  }
  void Select(const char* path) {
    ASSERT_NE(Id(path), 0u) << path;
    ASSERT_TRUE(DM_QueueEvent(Id(path), DM_EV_select, 0));
    Pump();
  }
  Dir6 Direction() {
    Dir6 d{};
    EXPECT_EQ(KDS_View_InqDirection(w_->view, d.data()), 0);
    return d;
  }
  void SetDirection(const Dir6& d) { ASSERT_EQ(KDS_View_NewDirection(w_->view, d.data()), 0); }
  std::string Cell(int row, int col) {
    const char* t =
        BdmGetStringIdx(table_, DMA_content, static_cast<DM_UInt>(row), static_cast<DM_UInt>(col));
    return t ? t : "";
  }
  tWspContext* w_ = nullptr;
  DM_ID table_ = 0;
};

TEST_F(GlobeDialogTest, TheWindowDrivesTheWorkspacesView) {
  const DM_ID window = Id("W_KV_Globe");
  ASSERT_FALSE(BdmGetBoolean(window, DMA_visible, 0));
  Select("W_KV_Main.ME_Toolkit.MI_Globe");
  ASSERT_TRUE(BdmGetBoolean(window, DMA_visible, 0));
  EXPECT_EQ(KV_GlobeIsConnToWsp(w_->input.canvas), 1);

  // A fixed direction, then a turn: the step is the slider's distance from
  // its top, so a value of 8 in 1 .. 10 turns by 8 degrees.
  Select("W_KV_Globe.GB_Globe.GB_Fixed.PB_FromMinusY");
  EXPECT_EQ(Direction(), Dir6({0, -1, 0, 0, 0, 1}));
  BdmSetInteger(Id("W_KV_Globe.SB_Sensitivity"), KV_GetUserAttribute(".curvalue"), 0, 8);
  Select("W_KV_Globe.GB_Globe.GB_Turn.PB_TurnLeft");
  const Dir6 turned = Direction();
  const double t = 8 * M_PI / 180;
  EXPECT_NEAR(turned[0], -std::sin(t), 1e-6);
  EXPECT_NEAR(turned[1], -std::cos(t), 1e-6);
  EXPECT_NEAR(turned[5], 1, 1e-6);

  // Captured by the button; typed key and name reach the view even when
  // they read as numbers; a click on the third column sets the flag.
  answer_ = [](DM_ID box) { DM_QueueEvent(DM_PathToID(box, "PB_Button1"), DM_EV_select, 0); };
  Select("W_KV_Globe.GB_UserDefinedViews.PB_Add");
  ASSERT_EQ(KV_GlobeViewCount(), 1);
  EditCell(table_, 2, 1, "7");
  EXPECT_EQ(KV_GlobeKeyView('7'), KV_GlobeViewAt(0));
  EditCell(table_, 2, 2, "42");
  tKvGlobeViewDef v{};
  ASSERT_EQ(KV_GlobeGetViewDef(KV_GlobeViewAt(0), &v), 0);
  EXPECT_STREQ(v.name, "42");
  EditCell(table_, 2, 1, "w");
  EXPECT_EQ(Cell(2, 1), "7") << "refused with 397, the key shown again";
  ClickCell(table_, 2, 3);
  EXPECT_EQ(Cell(2, 3), "Yes");

  // The key in the workspace, the list and a double click apply the view.
  SetDirection({1, 0, 0, 0, 0, 1});
  KeyIn(w_, '7');
  EXPECT_EQ(Direction(), turned);
  SetDirection({1, 0, 0, 0, 0, 1});
  const DM_ID list = Id("W_KV_Globe.GB_UserDefinedViews.MT_Views");
  ASSERT_TRUE(DM_QueueEvent(list, DM_EV_select, 1));
  Pump();
  EXPECT_EQ(Direction(), turned);
  SetDirection({1, 0, 0, 0, 0, 1});
  ASSERT_TRUE(DM_QueueCellEvent(table_, DM_EV_dbselect, 2, 2, 0, nullptr));
  Pump();
  EXPECT_EQ(Direction(), turned);

  // Remove takes the selected row; closing the window disconnects.
  ClickCell(table_, 2, 2);
  Select("W_KV_Globe.GB_UserDefinedViews.PB_Remove");
  EXPECT_EQ(KV_GlobeViewCount(), 0);
  EXPECT_EQ(KV_GlobeKeyView('7'), 0);
  Select("W_KV_Globe.PB_Close");
  EXPECT_FALSE(BdmGetBoolean(window, DMA_visible, 0));
  EXPECT_EQ(KV_GlobeIsConnToWsp(w_->input.canvas), 0);
}

}  // namespace KORVEL_UNITY_ID
