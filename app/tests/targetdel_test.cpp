// The reference point window on the standard Man with three reference
// points: the list, highlights switched on and off, deleting the selected,
// a named and all points (the question answered No deletes nothing, during
// playback nothing is asked); without points the header row alone.
#include <tcl.h>

#include <gtest/gtest.h>

#include <string>

#include "app/analysis/handposture.h"
#include "app/analysis/targetdel.h"
#include "app/core/kvupdate.h"
#include "app/core/macroplay.h"
#include "app/shell/macrocmd.h"
#include "app/tests/shell_fixture.h"
#include "base/baseutils.h"
#include "base/str.h"
#include "ngkernel/flat_interface/kvs.h"

namespace targetdel_test {

class TargetDelTest : public WorkspaceSceneTest {
 protected:
  void SetUp() override {
    WorkspaceSceneTest::SetUp();
    if (HasFatalFailure()) return;
    KV_DeleteTargetReset();
    t_ = Id("W_KV_DeleteTarget.TF_RefPoints");
  }
  void TearDown() override {
    KV_DeleteTargetReset();
    KV_ClearUpdateRegistry();
    KV_MacroSetState(MACRO_STATE_IDLE);
    WorkspaceSceneTest::TearDown();
  }
  void Make(const char* bodyPoint, const char* name) {
    std::string n = name;
    long id = 0, state = 0;
    ASSERT_EQ(KVS_CreateBPRefPoint(man_, bodyPoint, &n[0], &id, &state), KVSERR_OK) << name;
  }
  long Count() {
    long n = -1;
    EXPECT_EQ(KVS_GetNumRefPoints(man_, &n), KVSERR_OK);
    return n;
  }
  int Rows() { return static_cast<int>(BdmGetInteger(t_, DMA_rowcount, 0)); }
  std::string Cell(int r, int c) {
    const char* s = BdmGetStringIdx(t_, DMA_content, r, c);
    return s ? s : "";
  }
  void Select(int row, bool on) { BdmSetBooleanIdx(t_, DMA_active, row, 1, on ? 1 : 0); }
  DM_ID t_ = 0;
};

TEST_F(TargetDelTest, ListHighlightAndDelete) {
  ASSERT_EQ(KV_DeleteTargetInit(), 0);
  EXPECT_EQ(Rows(), 1) << "no reference points: the header alone";
  Make("GHAR", "RP_HAND");
  Make("GELR", "RP_ELBOW");
  Make("GSR", "RP_SHOULDER");
  ASSERT_EQ(KV_DeleteTargetInit(), 0);
  EXPECT_TRUE(BdmGetBoolean(Id("W_KV_DeleteTarget"), DMA_visible, 0));
  ASSERT_EQ(Rows(), 4);
  EXPECT_EQ(Cell(2, 1), "1");
  EXPECT_EQ(Cell(3, 1), "2");
  for (int r = 2; r <= 4; ++r) EXPECT_FALSE(Cell(r, 2).empty()) << r;
  Select(3, true);
  EXPECT_EQ(KV_TargetHighLightSwitch(3), 0);
  EXPECT_EQ(KV_TargetHighLightAll(), 0);
  EXPECT_EQ(KV_TargetHighLightOff(), 0);
  EXPECT_EQ(KV_TargetHighLightSwitch(9), 23) << "no such row";

  const std::string second = Cell(3, 2);
  ASSERT_EQ(KV_DeleteTarget(), 0);
  EXPECT_EQ(Count(), 2);
  EXPECT_EQ(Rows(), 3) << "the window refreshed itself";
  for (int r = 2; r <= Rows(); ++r) EXPECT_NE(Cell(r, 2), second);

  EXPECT_EQ(KV_DeleteNamedTarget("NO_SUCH_POINT"), 0);
  EXPECT_EQ(Count(), 2);
  EXPECT_EQ(KV_DeleteNamedTarget(nullptr), 3);
  const std::string first = Cell(2, 2);
  EXPECT_EQ(KV_DeleteNamedTarget(first.c_str()), 0);
  EXPECT_EQ(Count(), 1);

  // All: No keeps them, during playback nothing is asked.
  PressBox(2);
  EXPECT_EQ(KV_DeleteTargetsAll(), 0);
  EXPECT_EQ(Count(), 1);
  const int boxes = modals_;
  KV_MacroSetState(MACRO_STATE_RUNNING);
  EXPECT_EQ(KV_DeleteTargetsAll(), 0);
  KV_MacroSetState(MACRO_STATE_IDLE);
  EXPECT_EQ(modals_, boxes);
  EXPECT_EQ(Count(), 0);
  EXPECT_EQ(Rows(), 1);
}

// The macro commands: a recorded deletion and grip replay; malformed
// arguments give 1.
TEST_F(TargetDelTest, MacroCommandsReplay) {
  Make("GHAR", "RP_HAND");
  Make("GELR", "RP_ELBOW");
  KV_HandPostureReset();
  ASSERT_EQ(KV_InitHandPosture(), 0);
  Tcl_Interp* interp = Tcl_CreateInterp();
  ASSERT_EQ(KV_MacroInstallBuiltins(interp), 0);
  KV_MacroSetState(MACRO_STATE_RUNNING);
  std::string name;
  {
    tIDList refs{};
    ASSERT_EQ(KVS_GetRefPoints(man_, &refs), KVSERR_OK);
    char* text = nullptr;
    ASSERT_EQ(KVS_MapId2Name(man_, MPM_SKINPOINT, refs.ids[0], OF_GENERIC, &text), KVSERR_OK);
    name = text;
    StrFreeF2(&text, __FILE__, __LINE__);
    DestroyListObjectCont(reinterpret_cast<tListObject*>(&refs), LT_IDS);
  }
  EXPECT_EQ(Tcl_Eval(interp, ("DeleteReferencePoint {" + name + "}").c_str()), TCL_OK);
  EXPECT_STREQ(Tcl_GetStringResult(interp), "0");
  EXPECT_EQ(Count(), 1);
  EXPECT_EQ(Tcl_Eval(interp, "SetHandPosture 0 2"), TCL_OK);
  EXPECT_STREQ(Tcl_GetStringResult(interp), "0");
  EXPECT_EQ(Tcl_Eval(interp, "SetHandPosture x 2"), TCL_OK);
  EXPECT_STREQ(Tcl_GetStringResult(interp), "1");
  EXPECT_EQ(Tcl_Eval(interp, "DeleteAllReferencePoints"), TCL_OK);
  EXPECT_STREQ(Tcl_GetStringResult(interp), "0");
  EXPECT_EQ(Count(), 0);
  KV_MacroSetState(MACRO_STATE_IDLE);
  Tcl_DeleteInterp(interp);
  KV_HandPostureReset();
}

}  // namespace targetdel_test
