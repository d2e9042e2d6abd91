// Track chains on the standard Man, dragged with the mouse in the headless
// workspace: the right wrist "GHAR" on the chain from the shoulder "GSR"
// reaches the mapped world position of the mouse within the kernel's
// position tolerance; the mouse is clamped to the workspace; Cancel
// returns the opening posture exactly; OK makes one undo step after drags
// and none without; a foreign posture update closes the window, the drag's
// own redraws do not; the recorded macro replays to the same posture.  The
// multi track chain keeps its fixed points, ignores a 21st and gives the
// kernel no chain joint without "CB_FixGHZ".
#include <tcl.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/analysis/multitrackchain.h"
#include "app/analysis/trackchain.h"
#include "app/core/kvupdate.h"
#include "app/core/undoredo.h"
#include "app/shell/macrocmd.h"
#include "app/shell/macrorec.h"
#include "app/tests/shell_fixture.h"
#include "app/toolkit/pickpred.h"
#include "app/toolkit/select.h"
#include "base/baseutils.h"
#include "graphic/kdsinput.h"
#include "ngkernel/flat_interface/kvs.h"

namespace trackchain_test {

class TrackChainTest : public WorkspaceSceneTest {
 protected:
  void SetUp() override {
    WorkspaceSceneTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(KV_InitUndoRedo(10, nullptr, nullptr), 0);
    KV_TrackChainReset();
    KV_MultiTrackChainReset();
  }
  void TearDown() override {
    KV_TrackChainReset();
    KV_MultiTrackChainReset();
    KV_ClearUpdateRegistry();
    KV_DeInitUndoRedo();
    KV_MacroSetState(MACRO_STATE_IDLE);
    KV_MacroRecordDiscard();
    WorkspaceSceneTest::TearDown();
  }
  int PickName(int (*work)(KDS_InputList*), int type, const char* name) {
    KDS_InputElem elem{};
    std::string copy = name;
    elem.kind = KV_SELECT_MANIKIN;
    elem.payload.manikin.manId = static_cast<int32_t>(man_);
    elem.payload.manikin.selType = type;
    elem.payload.manikin.name = &copy[0];
    KDS_InputList list{1, &elem};
    return work(&list);
  }
  t3DPoint Point(const char* name) {
    long id = -1;
    t3DPoint p{};
    EXPECT_EQ(KVS_MapName2Id(man_, MPM_BODYPOINT, name, &id), KVSERR_OK);
    EXPECT_EQ(KVS_GetBodyPointCoords(man_, id, &p), KVSERR_OK);
    return p;
  }
  std::vector<double> Angles() {
    tJointAngleList list{};
    EXPECT_EQ(KVS_GetJointAngleList(man_, &list), KVSERR_OK);
    std::vector<double> v;
    for (int i = 0; i < list.count; ++i) v.insert(v.end(), list.angles[i], list.angles[i] + 3);
    DestroyListObjectCont(reinterpret_cast<tListObject*>(&list), LT_JOINTS);
    return v;
  }
  // The world point under a pixel at the depth of a world point.
  t3DPoint Under(int x, int y, const t3DPoint& at) {
    const float w[3] = {static_cast<float>(at.x), static_cast<float>(at.y),
                        static_cast<float>(at.z)};
    uint32_t px = 0, py = 0, pz = 0;
    EXPECT_EQ(KDS_Workst_Map_World_to_X(workspace_->workstation, w, &px, &py, &pz), 0);
    float out[3];
    EXPECT_EQ(KDS_Workst_Map_X_to_World(workspace_->workstation, static_cast<uint32_t>(x),
                                        static_cast<uint32_t>(y), pz, out),
              0);
    return t3DPoint{out[0], out[1], out[2]};
  }
  static double Distance(const t3DPoint& a, const t3DPoint& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                     (a.z - b.z) * (a.z - b.z));
  }
  // Opens the track chain and defines the chain GSR - GHAR by picks.
  void Define() {
    BdmSetBoolean(Id("W_KV_TrackChain"), DMA_visible, 0, 1);
    ASSERT_EQ(KV_TrackChainInit(), 0);
    ASSERT_EQ(KV_TrackChainState(), 0);
    ASSERT_EQ(PickName(KV_TrackChainPicked, KV_PICK_JOINT, "GSR"), 0);
    ASSERT_EQ(KV_TrackChainState(), 1);
    ASSERT_EQ(PickName(KV_TrackChainPicked, KV_PICK_BODYPOINT, "GHAR"), 0);
    ASSERT_EQ(KV_TrackChainState(), 2);
  }
  DM_ID Canvas() { return workspace_->input.canvas; }
  // What recording wrote: the blocks handed to the macro editor and those
  // still pending.
  std::string Recorded() {
    const char* editor = BdmGetString(Id("W_KV_Macro.ET_Macro"), DMA_content, 0);
    const char* pending = KV_MacroRecordPending();
    return std::string(editor ? editor : "") + (pending ? pending : "");
  }
  bool Visible() { return BdmGetBoolean(Id("W_KV_TrackChain"), DMA_visible, 0) != 0; }
};

// The drag's steps against the kernel's own chain on the same targets:
// the press step (the point under the mouse) and the motion step (the
// mouse's world point at the point's depth).
TEST_F(TrackChainTest, DragFollowsTheMouseAndCancelRestores) {
  const std::vector<double> opening = Angles();
  ASSERT_NO_FATAL_FAILURE(Define());
  const t3DPoint hand = Point("GHAR");
  int x = 0, y = 0;
  ASSERT_TRUE(Pixel(hand, &x, &y));
  // About 50 mm in the screen plane.
  const t3DPoint step = Under(x + 10, y, hand);
  const int dx = static_cast<int>(std::lround(10 * 50.0 / Distance(step, Under(x, y, hand))));
  const t3DPoint pressed = Under(x, y, hand), target = Under(x + dx, y, hand);
  Drag(Canvas(), x, y, x + dx, y, 0, 1);
  EXPECT_EQ(KV_TrackChainState(), 2) << "the drag ended with the release";
  const t3DPoint dragged = Point("GHAR");
  EXPECT_LE(Distance(dragged, target), 5.0);
  EXPECT_GT(Distance(dragged, hand), 40.0);
  EXPECT_TRUE(Visible()) << "the drag's own redraws keep the window";
  const std::vector<double> draggedAngles = Angles();
  EXPECT_NE(draggedAngles, opening);
  ASSERT_EQ(KV_TrackChainCancel(), 0);
  EXPECT_EQ(Angles(), opening) << "bit for bit";
  EXPECT_EQ(KV_TrackChainState(), 4);

  // The kernel alone, from the opening posture.
  long gsr = -1, ghar = -1;
  ASSERT_EQ(KVS_MapName2Id(man_, MPM_JOINT, "GSR", &gsr), KVSERR_OK);
  ASSERT_EQ(KVS_MapName2Id(man_, MPM_BODYPOINT, "GHAR", &ghar), KVSERR_OK);
  ASSERT_EQ(KVS_InitDragLinkChain(man_, gsr, ghar, 0), KVSERR_OK);
  ASSERT_EQ(KVS_CalcDragLinkChain(man_, &pressed, nullptr, nullptr), KVSERR_OK);
  ASSERT_EQ(KVS_CalcDragLinkChain(man_, &target, nullptr, nullptr), KVSERR_OK);
  ASSERT_EQ(KVS_EndDragLinkChain(man_, AS_END), KVSERR_OK);
  EXPECT_LE(Distance(Point("GHAR"), dragged), 1e-6);
}

TEST_F(TrackChainTest, OkMakesOneUndoStepAfterDragsAndNoneWithout) {
  const std::vector<double> opening = Angles();
  ASSERT_NO_FATAL_FAILURE(Define());
  const int steps = KV_UndoCount();
  ASSERT_EQ(KV_TrackChainOk(), 0);
  EXPECT_EQ(KV_UndoCount(), steps) << "no drag, no step";

  ASSERT_NO_FATAL_FAILURE(Define());
  int x = 0, y = 0;
  ASSERT_TRUE(Pixel(Point("GHAR"), &x, &y));
  Drag(Canvas(), x, y, x + 15, y + 5);
  Drag(Canvas(), x + 15, y + 5, x + 25, y - 5);
  ASSERT_EQ(KV_TrackChainClose(), 0);
  EXPECT_FALSE(Visible());
  ASSERT_EQ(KV_UndoCount(), steps + 1);
  ASSERT_EQ(KV_Undo(1), 0);
  const std::vector<double> undone = Angles();
  ASSERT_EQ(undone.size(), opening.size());
  for (std::size_t i = 0; i < undone.size(); ++i) EXPECT_NEAR(undone[i], opening[i], 1e-9) << i;
}

// A foreign posture change closes the window; the mouse outside the
// workspace is clamped to its border (the recorded target is the border's
// world point).
TEST_F(TrackChainTest, ForeignUpdateClosesAndTheMouseIsClamped) {
  ASSERT_NO_FATAL_FAILURE(Define());
  const t3DPoint hand = Point("GHAR");
  int x = 0, y = 0;
  ASSERT_TRUE(Pixel(hand, &x, &y));
  KV_MacroSetState(MACRO_STATE_RECORDING);
  Press(Canvas(), x, y);
  MoveTo(Canvas(), kWidth + 300, kHeight + 200);
  Release(Canvas(), kWidth + 300, kHeight + 200);
  KV_MacroSetState(MACRO_STATE_IDLE);
  const std::string script = Recorded();
  const std::size_t last = script.rfind("set X ");
  ASSERT_NE(last, std::string::npos) << script;
  double rx = 0, ry = 0, rz = 0;
  ASSERT_EQ(std::sscanf(script.c_str() + last, "set X %lf\nset Y %lf\nset Z %lf", &rx, &ry, &rz),
            3);
  const t3DPoint corner = Under(kWidth - 1, kHeight - 1, hand);
  EXPECT_NEAR(rx, corner.x, 1e-3);
  EXPECT_NEAR(ry, corner.y, 1e-3);
  EXPECT_NEAR(rz, corner.z, 1e-3);
  EXPECT_TRUE(Visible());
  KV_UpdateAnalysis(1);
  EXPECT_FALSE(Visible()) << "another window's posture change";
  EXPECT_EQ(KV_TrackChainState(), 4);
}

// The recorded lines replay the drag on the opening posture.
TEST_F(TrackChainTest, RecordedDragReplays) {
  const std::vector<double> opening = Angles();
  KV_MacroSetState(MACRO_STATE_RECORDING);
  ASSERT_NO_FATAL_FAILURE(Define());
  int x = 0, y = 0;
  ASSERT_TRUE(Pixel(Point("GHAR"), &x, &y));
  Drag(Canvas(), x, y, x + 20, y + 10);
  KV_MacroSetState(MACRO_STATE_IDLE);
  ASSERT_EQ(KV_TrackChainOk(), 0);
  const std::vector<double> dragged = Angles();
  const std::string script = Recorded();
  KV_MacroRecordDiscard();
  for (const char* word :
       {"GetKorvelID", "GetJointID", "GetBodyPointID", "DefineDragChain", "DragChain"})
    EXPECT_NE(script.find(word), std::string::npos) << word << "\n" << script;

  ASSERT_EQ(KV_Undo(1), 0);
  ASSERT_EQ(Angles(), opening);
  const int steps = KV_UndoCount();
  Tcl_Interp* interp = Tcl_CreateInterp();
  ASSERT_EQ(KV_MacroInstallBuiltins(interp), 0);
  KV_MacroSetState(MACRO_STATE_RUNNING);
  EXPECT_EQ(Tcl_Eval(interp, script.c_str()), TCL_OK) << Tcl_GetStringResult(interp);
  EXPECT_EQ(Tcl_Eval(interp, "DragChain 1 x 0 0"), TCL_OK);
  EXPECT_STREQ(Tcl_GetStringResult(interp), "1");
  KV_MacroSetState(MACRO_STATE_IDLE);
  Tcl_DeleteInterp(interp);
  KVS_EndDragLinkChain(man_, AS_END);
  const std::vector<double> replayed = Angles();
  ASSERT_EQ(replayed.size(), dragged.size());
  for (std::size_t i = 0; i < replayed.size(); ++i) EXPECT_NEAR(replayed[i], dragged[i], 0.01) << i;
  EXPECT_GT(KV_UndoCount(), steps) << "each replayed drag step is undoable";
}

// The multi track chain: the fixed point stays within its tolerance while
// the first is dragged; the 21st point is ignored; "CB_FixGHZ" off gives
// the kernel chain joint 0.
TEST_F(TrackChainTest, MultiTrackChainKeepsItsFixedPoints) {
  ASSERT_EQ(KV_MultiTrackChainInit(), 0);
  ASSERT_EQ(PickName(KV_MultiTrackChainPicked, KV_PICK_JOINT, "GSR"), 0);
  ASSERT_EQ(PickName(KV_MultiTrackChainPicked, KV_PICK_BODYPOINT, "GHAR"), 0);
  ASSERT_EQ(KV_MultiTrackChainState(), 2);
  ASSERT_EQ(PickName(KV_MultiTrackChainPicked, KV_PICK_BODYPOINT, "GELR"), 0);
  for (int k = 0; k < 25; ++k) PickName(KV_MultiTrackChainPicked, KV_PICK_BODYPOINT, "GELR");
  EXPECT_EQ(KV_MultiTrackChainPointCount(), 20) << "the 21st pick is ignored";
  ASSERT_EQ(KV_MultiTrackChainReInit(), 0);
  ASSERT_EQ(PickName(KV_MultiTrackChainPicked, KV_PICK_JOINT, "GSR"), 0);
  ASSERT_EQ(PickName(KV_MultiTrackChainPicked, KV_PICK_BODYPOINT, "GHAR"), 0);
  ASSERT_EQ(PickName(KV_MultiTrackChainPicked, KV_PICK_BODYPOINT, "GELR"), 0);
  EXPECT_EQ(BdmGetInteger(Id("W_KV_MultiTrackChain.LB_FixedBodyPoints"), DMA_itemcount, 0), 1);
  const t3DPoint elbow = Point("GELR");
  ASSERT_EQ(KV_MultiTrackChainStopSelection(), 0);
  ASSERT_EQ(KV_MultiTrackChainState(), 3);
  long gsr = -1;
  ASSERT_EQ(KVS_MapName2Id(man_, MPM_JOINT, "GSR", &gsr), KVSERR_OK);
  EXPECT_EQ(KV_MultiTrackChainLastChainJoint(), gsr);
  const t3DPoint hand = Point("GHAR");
  int x = 0, y = 0;
  ASSERT_TRUE(Pixel(hand, &x, &y));
  Drag(Canvas(), x, y, x + 6, y + 3);
  EXPECT_GT(Distance(Point("GHAR"), hand), 1.0);
  EXPECT_LE(Distance(Point("GELR"), elbow), 1.0 + 1e-6) << "the fixed elbow";
  ASSERT_EQ(KV_MultiTrackChainCancel(), 0);

  BdmSetBoolean(Id("W_KV_MultiTrackChain.CB_FixGHZ"), DMA_active, 0, 0);
  ASSERT_EQ(KV_MultiTrackChainInit(), 0);
  ASSERT_EQ(PickName(KV_MultiTrackChainPicked, KV_PICK_JOINT, "GSR"), 0);
  ASSERT_EQ(PickName(KV_MultiTrackChainPicked, KV_PICK_BODYPOINT, "GHAR"), 0);
  ASSERT_EQ(KV_MultiTrackChainStopSelection(), 0);
  EXPECT_EQ(KV_MultiTrackChainLastChainJoint(), 0);
  ASSERT_EQ(KV_MultiTrackChainCancel(), 0);
}

}  // namespace trackchain_test
