// Deleting manikins on the standard Man in the headless workspace: the
// questions and their answers, what goes with a deleted manikin, the last
// one resetting the workspaces, the macro commands, the clear-all function.
#include "app/posture/kvdelman.h"

#include <string>

#include <tcl.h>

#include "app/analysis/reach.h"
#include "app/analysis/visfield.h"
#include "app/core/manstate.h"
#include "app/posture/restriction.h"
#include "app/core/kvdlgutil.h"
#include "app/shell/macrocmd.h"
#include "app/shell/macrorec.h"
#include "app/tests/manikinops_fixture.h"
#include "app/tests/reach_grid_fixture.h"
#include "geom/kgs.h"

namespace KORVEL_UNITY_ID {

class DeleteManikinTest : public ManikinOpsTest {
 protected:
  // The reach envelopes deleted with their manikin: a grid of 10 by 10
  // directions is envelope enough.
  CoarseReachGrid grid_{10};
  int ShadowMode() {
    int32_t mode = 0;
    EXPECT_EQ(KDS_Workst_Get_Shadow_Mode(workspace_->workstation, &mode), 0);
    return mode;
  }
  bool InGraphAdmin(long manikin) {
    int graph = 0;
    return KV_GraphAdminGetManikinGraphID(static_cast<int>(manikin), &graph) == 0;
  }
};

// Question 11: No keeps the manikin; Yes deletes it with its display
// record, graphic-administration entry and the undo entries, and the one
// left becomes active (information 101).  The last one resets the
// workspaces' visibility modes.
TEST_F(DeleteManikinTest, DeletingTheActiveManikin) {
  const long other = AddManikin("Other", 900);
  int otherGraph = 0;
  ASSERT_EQ(KV_GraphAdminGetManikinGraphID(static_cast<int>(other), &otherGraph), 0);
  ASSERT_NE(KV_DisplayManikinRecord(otherGraph), nullptr);
  ASSERT_EQ(KDS_Workst_Set_Shadow_Mode(workspace_->workstation, 0), 0);
  FillUndoRedo();

  answers_ = {"No"};
  EXPECT_EQ(KV_DeleteActiveManikin(), 1);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, Text("TX_KV_QUE_11"));
  EXPECT_EQ(Manikins().size(), 2u);
  EXPECT_EQ(KV_UndoCount(), 1);

  boxes_.clear();
  answers_ = {"Yes"};
  EXPECT_EQ(KV_DeleteActiveManikin(), 0);
  ASSERT_EQ(boxes_.size(), 2u);
  EXPECT_EQ(boxes_[1].text, Text("TX_KV_INFO_101"));
  EXPECT_EQ(Manikins(), std::vector<long>{man_});
  EXPECT_EQ(Active(), man_);
  EXPECT_FALSE(InGraphAdmin(other));
  EXPECT_EQ(KV_DisplayManikinRecord(otherGraph), nullptr);
  EXPECT_EQ(KV_UndoCount(), 0);
  EXPECT_EQ(KV_RedoCount(), 0);
  EXPECT_EQ(ShadowMode(), 0) << "a manikin is left";

  // The last one: the visibility mode of every workspace is reset.
  DM_ID hide = DM_DialogPathToID(test_, workspace_->window, "GB_Tools.I_ManikinInvisible");
  BdmSetBoolean(hide, DMA_visible, 0, 0);
  boxes_.clear();
  answers_ = {"Yes"};
  EXPECT_EQ(KV_DeleteActiveManikin(), 0);
  EXPECT_TRUE(Manikins().empty());
  EXPECT_FALSE(InGraphAdmin(man_));
  EXPECT_EQ(ShadowMode(), -1);
  EXPECT_TRUE(BdmGetBoolean(hide, DMA_visible, 0));
  EXPECT_EQ(boxes_.size(), 1u) << "the question only: no manikin is left to choose";

  // Nothing active now: error 10.
  boxes_.clear();
  EXPECT_EQ(KV_DeleteActiveManikin(), 10);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, Text("TX_KV_ERR_10"));
}

// A picked manikin leaves the selection with its display record.
TEST_F(DeleteManikinTest, TheSelectionForgetsADeletedManikin) {
  ASSERT_EQ(KV_InitSelection(1, 0, 0x2DFF, 0, nullptr, nullptr, 1), 0);
  const float chest[3] = {0, 0, 900};
  ClickAt(workspace_, chest);
  KDS_InputList* selected = nullptr;
  ASSERT_EQ(KV_GetListOfSelectedObjects(&selected), 0);
  ASSERT_GT(selected->count, 0);
  ASSERT_EQ(KV_DeleteManikin(man_), 0);
  for (const KDS_InputElem* e = selected->first; e; e = e->next)
    EXPECT_NE(e->kind, KDS_INPUT_MANIKIN);
}

// One manikin by identifier: unknown ones give 52 and change nothing.
TEST_F(DeleteManikinTest, DeletingByIdentifier) {
  EXPECT_EQ(KV_DeleteManikin(man_ + 4711), 52);
  EXPECT_EQ(KV_DeleteManikin(0), 52);
  EXPECT_EQ(Manikins(), std::vector<long>{man_});
  EXPECT_EQ(KV_DeleteManRestrictions(man_), 0);
  EXPECT_EQ(KV_DeleteManRestrictions(man_ + 4711), 45);
  EXPECT_TRUE(boxes_.empty());
}

// Question 100 is asked also when no manikin is left; No keeps them all.
TEST_F(DeleteManikinTest, DeletingAllManikins) {
  AddManikin("Other", 900);
  answers_ = {"No"};
  EXPECT_EQ(KV_DeleteAllManikins(), 1);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, Text("TX_KV_QUE_100"));
  EXPECT_EQ(Manikins().size(), 2u);
  answers_ = {"Yes"};
  EXPECT_EQ(KV_DeleteAllManikins(), 0);
  EXPECT_TRUE(Manikins().empty());
  EXPECT_EQ(ShadowMode(), -1);
  boxes_.clear();
  answers_ = {"No"};
  EXPECT_EQ(KV_DeleteAllManikins(), 1);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, Text("TX_KV_QUE_100"));
}

// The open task editor, automatic movement and analysis windows follow the deletion of the
// last manikin quietly (the question is the only box), and so they do the
// updates of File > New after it.
TEST_F(DeleteManikinTest, OpenPostureWindowsFollowTheLastDeletionWithoutAMessage) {
  KV_RestrForgetRegistrations();
  std::vector<DM_ID> windows;
  for (const char* name : {"W_KV_Restriction", "W_KV_AutomaticMovement", "W_KV_AutoAnalysis",
                           "W_KV_AutoAnalysisResult"}) {
    windows.push_back(KV_FindObject(name));
    ASSERT_NE(windows.back(), 0u) << name;
    BdmSetBoolean(windows.back(), DMA_visible, 0, 1);
  }
  ASSERT_EQ(KV_InitRestrict(), 0);
  answers_ = {"Yes"};
  EXPECT_EQ(KV_DeleteAllManikins(), 0);
  ASSERT_EQ(boxes_.size(), 1u) << boxes_.back().text;
  EXPECT_EQ(boxes_[0].text, Text("TX_KV_QUE_100"));
  answers_ = {"Yes"};
  EXPECT_EQ(KV_New(), 0);
  EXPECT_EQ(boxes_.size(), 2u) << boxes_.back().text;
  for (DM_ID w : windows) BdmSetBoolean(w, DMA_visible, 0, 0);
  KV_RestrForgetRegistrations();
}

// The reach envelope and the vision cones computed for a manikin go with
// him; those of the manikin left stay.
TEST_F(DeleteManikinTest, AnalysisGeometryGoesWithItsManikin) {
  auto objects = [] {
    long count = 0;
    EXPECT_EQ(KGS_GetNumObjectsOfTypeAndLayer(GT_ALL, -1, &count), 0);
    return count;
  };
  const long before = objects();
  ASSERT_EQ(KV_ComputeReach(20023), 0);
  const long withMan = objects();
  ASSERT_GT(withMan, before);
  const long other = AddManikin("Other", 900);
  ASSERT_EQ(KV_SetActiveManikin(other, 0), 0);
  ASSERT_EQ(KV_ComputeReach(20023), 0);
  ASSERT_EQ(KV_CreateVisualFieldGeometry(), 0);
  const long withOther = objects();
  ASSERT_GT(withOther, withMan + 1) << "an envelope and the cones";
  ASSERT_EQ(KV_DeleteManikin(other), 0);
  KV_UpdateAnalysis(KV_UPD_MANIKINS);
  EXPECT_EQ(objects(), withMan) << "the other's envelope and cones deleted, the Man's kept";
  answers_ = {"Yes"};
  ASSERT_EQ(KV_DeleteAllManikins(), 0);
  EXPECT_EQ(objects(), before);
}

// While a macro plays, the commands DeleteManikin and DeleteAllManikins
// ask nothing; recorded, they write their macro lines.
TEST_F(DeleteManikinTest, MacroCommandsAskNothing) {
  const long other = AddManikin("Other", 900);
  AddManikin("Third", -900);
  Tcl_Interp* interp = Tcl_CreateInterp();
  ASSERT_EQ(KV_MacroInstallBuiltins(interp), 0);
  KV_MacroSetState(MACRO_STATE_RUNNING);
  ASSERT_EQ(Tcl_Eval(interp, "DeleteManikin"), TCL_OK);
  EXPECT_STREQ(Tcl_GetStringResult(interp), "0");
  EXPECT_EQ(Manikins().size(), 2u);
  for (const Box& b : boxes_) EXPECT_NE(b.text, Text("TX_KV_QUE_11"));
  // Two left: the choice waits for a pick (information 100).
  ASSERT_EQ(KV_SetActiveManikin(other, 0), 0);
  boxes_.clear();
  ASSERT_EQ(Tcl_Eval(interp, "DeleteAllManikins"), TCL_OK);
  EXPECT_STREQ(Tcl_GetStringResult(interp), "0");
  EXPECT_TRUE(Manikins().empty());
  EXPECT_TRUE(boxes_.empty());
  Tcl_DeleteInterp(interp);

  // Recorded: the command lines.
  KV_MacroSetState(MACRO_STATE_RECORDING);
  AddManikin("Fourth", 0);
  answers_ = {"Yes"};
  EXPECT_EQ(KV_DeleteAllManikins(), 0);
  const char* pending = KV_MacroRecordPending();
  ASSERT_NE(pending, nullptr);
  EXPECT_NE(std::string(pending).find("DeleteAllManikins"), std::string::npos) << pending;
  KV_MacroRecordDiscard();
}

// The clear-all function (registered at start-up) deletes the
// restrictions, then the manikin: a manikin the kernel does not know stops
// it with 45.
TEST_F(DeleteManikinTest, ClearAllDeletesRestrictionsAndManikins) {
  ASSERT_EQ(KV_DeleteManInit(), 0);
  AddManikin("Other", 900);
  KV_MacroSetState(MACRO_STATE_RUNNING);  // New asks nothing either
  EXPECT_EQ(KV_New(), 0);
  EXPECT_TRUE(Manikins().empty());
  int count = -1;
  int* ids = nullptr;
  ASSERT_EQ(KV_GraphAdminGetManikinIDs(&count, &ids), 0);
  EXPECT_EQ(count, 0);
  // A graphic-administration entry of no kernel manikin.
  const tGAManikin ghost{4711, 999};
  ASSERT_EQ(KV_GraphAdminInsertManikin(&ghost), 0);
  KV_MacroSetState(MACRO_STATE_IDLE);
  answers_ = {"Yes"};
  EXPECT_EQ(KV_DeleteAllManikins(), 45);
  EXPECT_TRUE(InGraphAdmin(4711));
  ASSERT_EQ(KV_GraphAdminDeleteManikin(999), 0);
}

}  // namespace KORVEL_UNITY_ID
