// The task editor as the shipped dialog drives it: the program's bindings,
// the buttons' and the tables' event rules reaching the editor's callbacks
// with their table kind, row and column, and an edited cell's previous text.
#include <string>

#include <gtest/gtest.h>

#include "app/core/kvupdate.h"
#include "app/core/undoredo.h"
#include "app/posture/restrdef.h"
#include "app/posture/restriction.h"
#include "app/shell/kvbinding.h"
#include "app/tests/restriction_fixture.h"
#include "ngkernel/flat_interface/kvs.h"

namespace KORVEL_UNITY_ID {

class TaskEditorDialogTest : public RestrictionSceneTest {
 protected:
  void SetUp() override {
    RestrictionSceneTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(BindFunctions_KORVEL(korvel_, nullptr, 0));
  }
  void TearDown() override {
    KV_DeInitRestrict();
    KV_ClearUpdateRegistry();
    KV_RestrForgetRegistrations();
    RestrictionSceneTest::TearDown();
  }
  long Target(const char* geometry) {
    long id = -1;
    EXPECT_EQ(
        ResUtil_DefineTargetRestr(Table(0), 2, man_, RT_TARGET_POINT, "RG1R_0_6", geometry, &id),
        0);
    return id;
  }
  void Press(const char* path) {
    ASSERT_TRUE(DM_QueueEvent(Id(path), DM_EV_select, 0)) << path;
    Pump();
  }
  int Rows(int kind) { return static_cast<int>(BdmGetInteger(Table(kind), DMA_rowcount, 0)); }
};

// The Posture menu's item loads the task and opens the window.
TEST_F(TaskEditorDialogTest, TheMenuItemLoadsTheTaskAndOpensTheWindow) {
  Target("POINT");
  Target("PLANE");
  ASSERT_EQ(KV_InitRestrict(), 0);
  ASSERT_EQ(KVS_DelAllRestrictions(man_), KVSERR_OK);
  Target("POINT");
  Press("W_KV_Main.ME_Posture.MI_TaskEditor");
  EXPECT_TRUE(BdmGetBoolean(Id("W_KV_Restriction"), DMA_visible, 0));
  EXPECT_EQ(Rows(0), 3);
}

// A click selects a row, the delete button removes it; the activity button
// switches the row the active cell is in.
TEST_F(TaskEditorDialogTest, ButtonsActOnTheClickedRow) {
  const long keep = Target("POINT");
  Target("PLANE");
  Press("W_KV_Main.ME_Posture.MI_TaskEditor");
  ASSERT_EQ(Rows(0), 4);
  ASSERT_TRUE(DM_QueueCellEvent(Table(0), DM_EV_select, 3, 1, 0, nullptr));
  Pump();
  ASSERT_EQ(KV_NoUndoReason(), nullptr);
  Press("W_KV_Restriction.GB_TargetButtons.PB_Delete");
  ASSERT_EQ(Rows(0), 3);
  EXPECT_EQ(Data(Table(0), 2, 1), keep);
  // No step of the undo stack: the Undo item is to say why.
  ASSERT_NE(KV_NoUndoReason(), nullptr);
  EXPECT_STREQ(KV_NoUndoReason(), "TX_KV_NoUndoTask");
  ASSERT_TRUE(DM_QueueCellEvent(Table(0), DM_EV_select, 2, 1, 0, nullptr));
  Pump();
  Press("W_KV_Restriction.GB_TargetButtons.PB_Activity");
  long state = 0;
  ASSERT_EQ(KVS_GetRestriState(man_, RT_TARGET_POINT, keep, &state), KVSERR_OK);
  EXPECT_EQ(state, RESTR_INACTIVE);
}

// An edited fixed cell gets its previous text back through the table's
// modified rule, also when that text reads as a number.
TEST_F(TaskEditorDialogTest, AnEditedFixedCellGetsItsPreviousTextBack) {
  Target("POINT");
  Press("W_KV_Main.ME_Posture.MI_TaskEditor");
  for (const std::string previous : {"------", "12"}) {
    SetCell(Table(0), 2, 4, "99.00");
    ASSERT_TRUE(DM_QueueCellEvent(Table(0), DM_EV_modified, 2, 4, 0, previous.c_str()));
    Pump();
    EXPECT_EQ(Cell(Table(0), 2, 4), previous);
  }
}

}  // namespace KORVEL_UNITY_ID
