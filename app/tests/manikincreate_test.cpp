// The manikin creation window and the clipping slider of a workspace: the
// window's values become the manikin and the recorded macro line that
// replays to the same manikin; the slider's clip positions against the
// formulas of both modes.
#include "app/shell/manikincreate.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <tcl.h>

#include "app/core/clipplane.h"
#include "app/core/kvdlgutil.h"
#include "app/shell/macrocmd.h"
#include "app/shell/macrorec.h"
#include "app/tests/shell_fixture.h"
#include "graphic/bdm.h"
#include "graphic/kdsview.h"
#include "ngkernel/flat_interface/kvs.h"
#include "testsupport/standard_body_installation.h"

namespace KORVEL_UNITY_ID {

// Checks the manikin creation window by filling in its fields, confirming it and reading the new
// manikin back from the kernel, then by replaying the recorded macro text in a fresh Tcl
// interpreter. The second fixture works on the clip plane of a workspace: it sets sliders and
// reads the plane position from the view, or sets the position and reads the sliders. Both
// fixtures compare against values worked out in the tests, and the clipping cases are scaled by
// the range a_ to b_ read in SetUp.
class CreateManikinWindowTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    ASSERT_EQ(KVS_Init(), KVSERR_OK);
  }
  void TearDown() override {
    // A test that stops early can leave recorded text or a running recording behind, which would
    // reach the next test.
    KV_MacroRecordDiscard();
    KV_MacroControlRecording(3);
    EXPECT_EQ(KVS_End(), KVSERR_OK);
    ShellTest::TearDown();
  }
  long Active() {
    long id = 0;
    // 0 stands for no active manikin, which is why the tests ask for an id above 0.
    return KVS_GetActiveManikin(&id) == KVSERR_OK ? id : 0;
  }
  // Where the manikin's H-point and a second body point stand.
  std::vector<double> Points(long id) {
    std::vector<double> out;
    for (const char* name : {"PHPT", "GHAR"}) {
      long point = 0;
      t3DPoint p{};
      // A point that cannot be found or read adds nothing, so the caller's check for 6 values (two
      // points of three coordinates) also proves that both were read.
      if (KVS_MapName2Id(id, MPM_BODYPOINT, name, &point) == KVSERR_OK &&
          KVS_GetBodyPointCoords(id, point, &p) == KVSERR_OK)
        out.insert(out.end(), {p.x, p.y, p.z});
    }
    return out;
  }
  korvel_test::StandardBodyInstallation installation_;
};

TEST_F(CreateManikinWindowTest, TheWindowsValuesMakeTheManikinAndItsLineReplaysToIt) {
  const DM_ID window = Id("W_KV_CreateManikin");
  ASSERT_NE(window, 0u);
  // The window is shown first so that its closing after the confirmation can be seen.
  BdmSetBoolean(window, DMA_visible, 0, 1);
  BdmSetInteger(Id("W_KV_CreateManikin.GB_Sex"), DMA_userdata, 0, GENDER_WOMAN);
  BdmSetInteger(Id("W_KV_CreateManikin.GB_Height"), DMA_userdata, 0, TH_TALL_BODY_HEIGHT);
  BdmSetInteger(Id("W_KV_CreateManikin.GB_Corpulence"), DMA_userdata, 0, TC_SLIM_WAIST);
  BdmSetInteger(Id("W_KV_CreateManikin.GB_AgeGroup.MT_AgeGroup"), DMA_activeitem, 0, 1);
  // Text left from earlier recording is dropped, so the pending text read below belongs to this
  // one creation.
  KV_MacroRecordDiscard();
  KV_MacroControlRecording(0);
  ASSERT_EQ(KV_CreateManikinOk(), 0);
  EXPECT_FALSE(BdmGetBoolean(window, DMA_visible, 0)) << "the window closes";
  const long made = Active();
  ASSERT_GT(made, 0);
  tManState state{};
  ASSERT_EQ(KVS_GetManState(made, &state), KVSERR_OK);
  EXPECT_EQ(state.gender, GENDER_WOMAN);
  EXPECT_EQ(state.typologyHeight, TH_TALL_BODY_HEIGHT);
  EXPECT_EQ(state.typologyCorpulence, TC_SLIM_WAIST);
  EXPECT_EQ(state.typologyProportion, TP_MEDIUM_TORSO) << "no torso chosen: medium";
  EXPECT_EQ(state.ageGroup, AGE_ALL);
  EXPECT_EQ(state.nation, NATION_USA);
  kvsFreeString(&state.shoeModel);
  const std::vector<double> before = Points(made);
  ASSERT_EQ(before.size(), 6u);

  const char* pending = KV_MacroRecordPending();
  ASSERT_NE(pending, nullptr);
  // Copied at once, so the replay does not depend on the recorder's own text after recording is
  // ended.
  const std::string line = pending;
  EXPECT_NE(line.find("CreateManikinFromTypology"), std::string::npos) << line;
  EXPECT_NE(line.find("set Name Manni\nset Hand 20582\nset Foot {}\nset Sex 20562\n"
                      "set Posture DEFAULT\nset DirType 20323\nset ApplMode 20164\n"),
            std::string::npos)
      << line;
  KV_MacroControlRecording(3);

  // The recorded block, played after the manikin is gone, makes him again.
  ASSERT_EQ(KVS_DeleteManikin(made), KVSERR_OK);
  Tcl_Interp* interp = Tcl_CreateInterp();
  ASSERT_EQ(KV_MacroInstallBuiltins(interp), 0);
  ASSERT_EQ(Tcl_Eval(interp, line.c_str()), TCL_OK) << Tcl_GetStringResult(interp);
  EXPECT_STREQ(Tcl_GetStringResult(interp), "0");
  Tcl_DeleteInterp(interp);
  const long again = Active();
  ASSERT_GT(again, 0);
  EXPECT_EQ(Points(again), before) << "the same manikin, bit for bit";
}

TEST_F(CreateManikinWindowTest, AShoeModelTheKernelDoesNotKnowLeavesNoManikin) {
  const DM_ID shoes = Id("W_KV_CreateManikin.GB_ShoeModel.MT_ShoeModel");
  ASSERT_NE(shoes, 0u);
  BdmSetString(shoes, DMA_userdata, 2, "NoSuchShoe");
  // The active item must be the index the name was stored under, here 2, for the window to pick up
  // the unknown model.
  BdmSetInteger(shoes, DMA_activeitem, 0, 2);
  ASSERT_STREQ(BdmGetStringEx(shoes, DMA_userdata, 2, 0), "NoSuchShoe");
  EXPECT_EQ(KV_CreateManikinOk(), 16);
  EXPECT_EQ(Active(), 0);
}

class ClippingSliderTest : public WorkspaceSceneTest {
 protected:
  void SetUp() override {
    WorkspaceSceneTest::SetUp();
    ASSERT_EQ(KV_ClipPlaneGetKDSPlanes(1, &a_, &b_), 0);
    // With equal ends the range would be zero and several cases below would expect the same
    // position.
    ASSERT_NE(a_, b_);
  }
  DM_ID Part(const char* name) { return DM_PathToID(workspace_->window, name); }
  float Position() {
    float planes[3] = {0, 0, 0};
    EXPECT_EQ(KDS_View_InqPlanes(workspace_->view, planes), 0);
    return planes[2];
  }
  void SetPosition(float value) {
    // The present planes are read first so that only the third value, the clip position, changes.
    float planes[3] = {0, 0, 0};
    ASSERT_EQ(KDS_View_InqPlanes(workspace_->view, planes), 0);
    planes[2] = value;
    ASSERT_EQ(KDS_View_NewPlanes(workspace_->view, planes), 0);
  }
  DM_Int Slider(const char* name) {
    return BdmGetInteger(Part(name), KV_GetUserAttribute(".curvalue"), 0);
  }
  void SetSlider(const char* name, DM_Int value) {
    KV_SetIntegerNoRule(Part(name), KV_GetUserAttribute(".curvalue"), 0, value);
  }
  float a_ = 0, b_ = 0;
};

TEST_F(ClippingSliderTest, TheSliderPlacesThePlaneByTheFormulaOfItsMode) {
  const double a = a_, r = static_cast<double>(b_) - a_;
  // With I_ClipFine visible the passed value spans the range and the coarse slider is ignored:
  // 2500 of 5000 gives a + 0.5 r, and 5000 stops just short at 0.99999 r. With it hidden the
  // coarse slider gives the share, 1000 / 5000 = 0.2, and the passed value shifts the plane: none
  // at 2500, -100 at 5000, +100 at 0.
  struct Case {
    bool fine;
    int coarse, value;
    double expected;
  } cases[] = {
      {true, 0, 5000, a + 0.99999 * r}, {true, 0, 2500, a + 0.5 * r}, {true, 4000, 0, a},
      {false, 1000, 2500, a + r * 0.2}, {false, 0, 5000, a - 100},    {false, 5000, 0, a + r + 100},
  };
  for (const Case& c : cases) {
    BdmSetBoolean(Part("I_ClipFine"), DMA_visible, 0, c.fine);
    SetSlider("SB_ClipCoarse", c.coarse);
    EXPECT_EQ(KV_ClippingPlaneModified(workspace_->window, c.value), 0);
    // The plane is held as a float, so the tolerance grows with the size of the position: about 1
    // at 1000.
    EXPECT_NEAR(Position(), c.expected, 1e-3 * (1 + std::fabs(c.expected)))
        << c.fine << " " << c.coarse << " " << c.value;
  }
  EXPECT_EQ(KV_ClippingPlaneModified(T("W_Test"), 10), 1) << "no workspace in that window";
}

TEST_F(ClippingSliderTest, SwitchingOnTakesThePositionIntoTheCoarseSlider) {
  const double r = static_cast<double>(b_) - a_;
  // The share of the range is scaled to 5000 steps, 0.25 giving 1250, and positions outside the
  // range stop at the ends: -0.1 gives 0 and 1.5 gives 5000.
  struct Case {
    double share;
    DM_Int coarse;
  } cases[] = {{0.25, 1250}, {-0.1, 0}, {1.5, 5000}, {0.0, 0}};
  for (const Case& c : cases) {
    SetPosition(static_cast<float>(a_ + c.share * r));
    EXPECT_EQ(KV_ClippingSwitched(workspace_->window, 1), 0);
    EXPECT_NEAR(Slider("SB_ClipCoarse"), c.coarse, 1) << c.share;
  }
  // 17 is an arbitrary place off the middle, so finding 2500 afterwards shows that switching off
  // recentred the slider.
  SetSlider("SB_ClipFine", 17);
  EXPECT_EQ(KV_ClippingSwitched(workspace_->window, 0), 0);
  EXPECT_EQ(Slider("SB_ClipFine"), 2500);
}

}  // namespace KORVEL_UNITY_ID
