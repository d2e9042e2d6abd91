// Turning the standard Man in the rotation window: the preview about turned
// axes, the start element's angles, confirming, returning to the opening
// state, the undo step of a run, the inverted preview and the macro command.
#include "app/posture/rotman.h"

#include <tcl.h>

#include <cmath>
#include <string>

#include "app/core/undoredo.h"
#include "app/posture/kvdelman.h"
#include "app/shell/macrocmd.h"
#include "app/shell/macrorec.h"
#include "app/tests/shell_fixture.h"

namespace KORVEL_UNITY_ID {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180;

struct Frame {
  t3DPoint origin{};
  t3DVector axis[3]{};
};

struct Placement {
  t3DPoint at{};
  t3DAngle angles{};
};

// 3 x 3 matrices, row by row.
struct M3 {
  double m[9];
};
M3 Mul(const M3& a, const M3& b) {
  M3 r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) r.m[3 * i + j] += a.m[3 * i + k] * b.m[3 * k + j];
  return r;
}
M3 RotX(double a) { return {{1, 0, 0, 0, std::cos(a), -std::sin(a), 0, std::sin(a), std::cos(a)}}; }
M3 RotY(double a) { return {{std::cos(a), 0, std::sin(a), 0, 1, 0, -std::sin(a), 0, std::cos(a)}}; }
M3 RotZ(double a) { return {{std::cos(a), -std::sin(a), 0, std::sin(a), std::cos(a), 0, 0, 0, 1}}; }
M3 OfFrame(const Frame& f) {
  M3 r{};
  for (int j = 0; j < 3; ++j) {
    r.m[j] = f.axis[j].x;
    r.m[3 + j] = f.axis[j].y;
    r.m[6 + j] = f.axis[j].z;
  }
  return r;
}

class RotateManikinTest : public WorkspaceSceneTest {
 protected:
  void SetUp() override {
    WorkspaceSceneTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(KV_InitUndoRedo(10, nullptr, nullptr), 0);
    PressBox(1);
  }
  void TearDown() override {
    KV_RotateManClose();
    KV_MacroRecordDiscard();
    KV_DeInitUndoRedo();
    WorkspaceSceneTest::TearDown();
  }
  DM_ID Part(const std::string& box, const char* part) {
    return Id(("W_KV_RotateManikin.GB_Box." + box + "." + part).c_str());
  }
  DM_ID Pelvis(const char* field) {
    return Id((std::string("W_KV_RotateManikin.GB_PelvisAngles.") + field).c_str());
  }
  static const char* BoxOf(int axis) {
    static const char* names[6] = {"L_Box", "F_Box", "Q_Box", "X_Box", "Y_Box", "Z_Box"};
    return names[axis - AOR_LOCAL_LONGITUDINAL];
  }
  std::string Text(DM_ID field) { return BdmGetStringEx(field, DMA_content, 0, 0); }
  int Slider(int axis) {
    return BdmGetInteger(Part(BoxOf(axis), "SB_InputValue"), KV_GetUserAttribute(".curvalue"), 0);
  }
  int Turn(int axis, const std::string& degrees) {
    BdmSetString(Part(BoxOf(axis), "ET_InputValue"), DMA_content, 0, degrees.c_str());
    return KV_TrackRotating(axis);
  }
  Frame Axes() {
    Frame f;
    EXPECT_EQ(KVS_GetRotationAxes(man_, &f.origin, &f.axis[0], &f.axis[2], &f.axis[1]), KVSERR_OK);
    return f;
  }
  Placement Start() {
    Placement p;
    EXPECT_EQ(KVS_GetStartElementCoordSys(man_, &p.at, &p.angles), KVSERR_OK);
    return p;
  }
  static void ExpectNear(const t3DPoint& a, const t3DPoint& b, double tolerance,
                         const std::string& what) {
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
  }
  static void ExpectFrame(const Frame& got, const t3DPoint& origin, const M3& axes) {
    ExpectNear(got.origin, origin, 1e-6, "origin");
    for (int j = 0; j < 3; ++j)
      ExpectNear(got.axis[j], t3DVector{axes.m[j], axes.m[3 + j], axes.m[6 + j]}, 1e-9,
                 "axis " + std::to_string(j));
  }
  static void ExpectSame(const Placement& a, const Placement& b) {
    ExpectNear(a.at, b.at, 1e-9, "position");
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(a.angles[k], b.angles[k], 1e-12) << k;
  }
  void Place(const Placement& p) {
    ASSERT_EQ(KVS_SetStartElementCoordSys(man_, &p.at, &p.angles), KVSERR_OK);
  }
};

// Frontal by 90, then longitudinal by 10: the second turn is about the
// longitudinal axis as the first turned it, and the frontal box is back at
// 0.  Confirming places the start element where the preview had it, with the
// angles the window showed.
TEST_F(RotateManikinTest, ASecondAxisTurnsAboutTheAxesTheFirstTurned) {
  const Frame before = Axes();
  ASSERT_EQ(KV_RotateManikin(), 0);
  ASSERT_GT(KV_RotatePreviewLineCount(), 0);
  ASSERT_EQ(Turn(AOR_LOCAL_FRONTAL, "90"), 0);
  EXPECT_EQ(Slider(AOR_LOCAL_FRONTAL), 90);
  ASSERT_EQ(Turn(AOR_LOCAL_LONGITUDINAL, "10"), 0);
  EXPECT_EQ(Text(Part("F_Box", "ET_InputValue")), "0");
  EXPECT_EQ(Slider(AOR_LOCAL_FRONTAL), 0);
  EXPECT_EQ(Text(Part("L_Box", "ET_InputValue")), "10");
  const std::string shown[3] = {Text(Pelvis("ET_Longitudinal")), Text(Pelvis("ET_Frontal")),
                                Text(Pelvis("ET_Cross"))};
  ASSERT_EQ(KV_RotateManOK(), 0);

  ExpectFrame(Axes(), before.origin, Mul(Mul(OfFrame(before), RotY(90 * kDeg)), RotX(10 * kDeg)));
  const Placement now = Start();
  ExpectNear(now.at, before.origin, 1e-6, "start element");
  for (int k = 0; k < 3; ++k) {
    double degrees = 0;
    ASSERT_EQ(StrToDouble(shown[k].c_str(), &degrees), 0) << shown[k];
    EXPECT_NEAR(now.angles[k] / kDeg, degrees, 0.005 + 1e-9) << k;
  }
  // The reset preview shows the manikin as it now stands.
  EXPECT_EQ(Text(Pelvis("ET_Frontal")), shown[1]);
  EXPECT_EQ(KV_RotatePreviewDrawn(), 0);
}

// A turn that points the start element's axis straight up (beta 90) keeps
// the current alpha and takes gamma from the frontal axis; confirmed, the
// manikin stands as the preview showed him.
TEST_F(RotateManikinTest, BetaOfNinetyKeepsTheCurrentAlpha) {
  Placement start = Start();
  start.angles[0] = 20 * kDeg;
  for (const auto& [turn, frontal] :
       {std::pair<double, const char*>{90, "-90.00"}, {-90, "90.00"}}) {
    Place(start);
    const Frame before = Axes();
    ASSERT_EQ(KV_RotateManikin(), 0);
    EXPECT_EQ(Text(Pelvis("ET_Longitudinal")), "20.00");
    ASSERT_EQ(Turn(AOR_LOCAL_FRONTAL, std::to_string(static_cast<int>(turn))), 0);
    EXPECT_EQ(Text(Pelvis("ET_Longitudinal")), "20.00") << turn;
    EXPECT_EQ(Text(Pelvis("ET_Frontal")), frontal) << turn;
    EXPECT_EQ(Text(Pelvis("ET_Cross")), "0.00") << turn;
    ASSERT_EQ(KV_RotateManOK(), 0);
    ExpectFrame(Axes(), before.origin, Mul(OfFrame(before), RotY(turn * kDeg)));
    ASSERT_EQ(KV_RotateManClose(), 0);
  }
}

// Typed start-element angles: the preview turns to them and confirming sets
// them; a field that is no number gets the current angle back.
TEST_F(RotateManikinTest, TypedStartElementAnglesAreSet) {
  ASSERT_EQ(KV_RotateManikin(), 0);
  const Frame before = Axes();
  BdmSetString(Pelvis("ET_Longitudinal"), DMA_content, 0, "10");
  BdmSetString(Pelvis("ET_Frontal"), DMA_content, 0, "x");
  BdmSetString(Pelvis("ET_Cross"), DMA_content, 0, "30");
  const int boxes = modals_;
  EXPECT_EQ(KV_RotatePelvisAngleChanged(), 43);
  EXPECT_EQ(modals_, boxes + 1);
  EXPECT_EQ(Text(Pelvis("ET_Frontal")), "0.00");
  EXPECT_EQ(KV_RotatePreviewDrawn(), 0);
  BdmSetString(Pelvis("ET_Frontal"), DMA_content, 0, "-20");
  ASSERT_EQ(KV_RotatePelvisAngleChanged(), 0);
  EXPECT_EQ(KV_RotatePreviewDrawn(), 1);
  ASSERT_EQ(KV_RotateManOK(), 0);
  const Placement now = Start();
  EXPECT_NEAR(now.angles[0], 10 * kDeg, 1e-9);
  EXPECT_NEAR(now.angles[1], -20 * kDeg, 1e-9);
  EXPECT_NEAR(now.angles[2], 30 * kDeg, 1e-9);
  ExpectNear(now.at, before.origin, 1e-6, "start element");
  // The body frame is the start frame turned by the three angles in turn,
  // the kernel turning by -beta and -gamma.
  t3DVector e[3];
  ASSERT_EQ(KVS_GetStartCoordSys(man_, &e[0], &e[1], &e[2]), KVSERR_OK);
  const M3 s{{e[0].x, e[1].x, e[2].x, e[0].y, e[1].y, e[2].y, e[0].z, e[1].z, e[2].z}};
  const M3 zero = OfFrame(before);  // the frame at angles 0 is the start frame
  ExpectFrame(before, before.origin, s);
  ExpectFrame(Axes(), before.origin,
              Mul(Mul(Mul(zero, RotX(10 * kDeg)), RotY(20 * kDeg)), RotZ(-30 * kDeg)));
}

// Box values: the limits are accepted, anything else shows message 43, puts
// the slider's value back and leaves the preview; without the world boxes
// the world axes are refused while local turns work as before.
TEST_F(RotateManikinTest, BoxValuesAndTheThreeBoxWindow) {
  ASSERT_EQ(KV_RotateManikin(), 0);
  ASSERT_EQ(Turn(AOR_LOCAL_TRANSVERSAL, "15"), 0);
  struct Case {
    const char* text;
    int result;
    const char* shownAfter;
  };
  for (const Case& c : {Case{"180", 0, "180"}, Case{"-180", 0, "-180"}, Case{"180.5", 43, "-180"},
                        Case{"-181", 43, "-180"}, Case{"abc", 43, "-180"}, Case{"", 43, "-180"}}) {
    const int boxes = modals_;
    EXPECT_EQ(Turn(AOR_LOCAL_TRANSVERSAL, c.text), c.result) << c.text;
    EXPECT_EQ(modals_, boxes + (c.result ? 1 : 0)) << c.text;
    EXPECT_EQ(Text(Part("Q_Box", "ET_InputValue")), c.shownAfter) << c.text;
    EXPECT_EQ(KV_RotatePreviewDrawn(), 1) << c.text;
  }
  ASSERT_EQ(KV_RotateManCancel(), 0);

  const DM_ID world = Id("W_KV_RotateManikin.GB_Box.Y_Box");
  ASSERT_NE(world, 0u);
  ASSERT_TRUE(DM_Destroy(world, 0));
  const Frame before = Axes();
  EXPECT_EQ(KV_TrackRotating(AOR_GLOBAL_X), 1);
  EXPECT_EQ(KV_RotatePreviewDrawn(), 0);
  ASSERT_EQ(Turn(AOR_LOCAL_TRANSVERSAL, "30"), 0);
  ASSERT_EQ(KV_RotateManOK(), 0);
  ExpectFrame(Axes(), before.origin, Mul(OfFrame(before), RotZ(30 * kDeg)));
}

// Confirming without a preview changes nothing; Cancel returns to the
// opening state however often it is pressed, also after two confirmations,
// and the run goes on (its saved state kept); Close makes one undo step
// only when the manikin stands changed, and undoing it returns to the
// opening state.
TEST_F(RotateManikinTest, CancelAndCloseKeepTheOpeningState) {
  const Placement opening = Start();
  ASSERT_EQ(KV_RotateManikin(), 0);
  ASSERT_EQ(KV_RotateManOK(), 0);
  ExpectSame(Start(), opening);
  ASSERT_EQ(KV_RotateManClose(), 0);
  EXPECT_EQ(KV_UndoCount(), 0);

  ASSERT_EQ(KV_RotateManikin(), 0);
  ASSERT_EQ(Turn(AOR_LOCAL_TRANSVERSAL, "40"), 0);
  ASSERT_EQ(KV_RotateManOK(), 0);
  ASSERT_EQ(Turn(AOR_GLOBAL_Z, "-25"), 0);
  ASSERT_EQ(KV_RotateManOK(), 0);
  EXPECT_GT(std::fabs(Start().angles[2] - opening.angles[2]), 0.1);
  ASSERT_EQ(KV_RotateManCancel(), 0);
  ExpectSame(Start(), opening);
  EXPECT_EQ(KV_RotateRunning(), 1);
  ASSERT_EQ(Turn(AOR_LOCAL_FRONTAL, "30"), 0);
  ASSERT_EQ(KV_RotateManOK(), 0);
  const Placement turned = Start();
  EXPECT_GT(std::fabs(turned.angles[1] - opening.angles[1]), 0.1);
  ASSERT_EQ(KV_RotateManCancel(), 0);
  ExpectSame(Start(), opening);
  ASSERT_EQ(Turn(AOR_LOCAL_FRONTAL, "30"), 0);
  ASSERT_EQ(KV_RotateManOK(), 0);
  ASSERT_EQ(KV_RotateManClose(), 0);
  EXPECT_EQ(KV_RotateRunning(), 0);
  EXPECT_EQ(KV_RotateManCancel(), 1);
  // Outside a run nothing turns and nothing is placed.
  EXPECT_EQ(Turn(AOR_LOCAL_FRONTAL, "30"), 1);
  EXPECT_EQ(KV_RotateManOK(), 0);
  ExpectSame(Start(), turned);
  ASSERT_EQ(KV_UndoCount(), 1);
  ASSERT_EQ(KV_Undo(1), 0);
  ExpectSame(Start(), opening);
  ASSERT_EQ(KV_Redo(1), 0);
  ExpectSame(Start(), turned);
}

// The preview is inverted into the front buffer: drawing it again at the
// same angle shows the same picture, and closing leaves the picture as it
// was.
TEST_F(RotateManikinTest, ThePreviewDrawnTwiceLeavesTheFrontBuffer) {
  auto* window = static_cast<KglWindow*>(workspace_->nativeWindow);
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(UpdateWorkspace(workspace_, KV_UPD_EVERYTHING), 0);
  ASSERT_EQ(KDS_SyncDoubleBuffer(workspace_->workstation), 0);
  const korvel_test::Picture opening = korvel_test::ReadPicture(window, KGL_FRONT);
  ASSERT_EQ(KV_RotateManikin(), 0);
  EXPECT_EQ(korvel_test::ReadPicture(window, KGL_FRONT).data, opening.data);
  ASSERT_EQ(Turn(AOR_GLOBAL_Z, "30"), 0);
  const korvel_test::Picture shown = korvel_test::ReadPicture(window, KGL_FRONT);
  EXPECT_NE(shown.data, opening.data);
  ASSERT_EQ(Turn(AOR_GLOBAL_Z, "30"), 0);
  EXPECT_EQ(korvel_test::ReadPicture(window, KGL_FRONT).data, shown.data);
  ASSERT_EQ(Turn(AOR_GLOBAL_Z, "60"), 0);
  EXPECT_NE(korvel_test::ReadPicture(window, KGL_FRONT).data, shown.data);
  ASSERT_EQ(KV_RotateManClose(), 0);
  EXPECT_EQ(korvel_test::ReadPicture(window, KGL_FRONT).data, opening.data);
}

// A confirmation while recording writes the lines of RotateManikin; played
// back on the manikin at its opening place, they put him where the window
// did, as one undo step.
TEST_F(RotateManikinTest, RotateManikinRecordsAndReplays) {
  const Placement opening = Start();
  KV_MacroSetState(MACRO_STATE_RECORDING);
  ASSERT_EQ(KV_RotateManikin(), 0);
  ASSERT_EQ(Turn(AOR_LOCAL_FRONTAL, "35"), 0);
  ASSERT_EQ(Turn(AOR_GLOBAL_Y, "-15"), 0);
  ASSERT_EQ(KV_RotateManOK(), 0);
  ASSERT_EQ(KV_RotateManClose(), 0);
  KV_MacroSetState(MACRO_STATE_IDLE);
  const Placement turned = Start();
  const char* pending = KV_MacroRecordPending();
  ASSERT_NE(pending, nullptr);
  const std::string script = pending;
  KV_MacroRecordDiscard();
  ASSERT_NE(script.find("GetKorvelID"), std::string::npos) << script;
  ASSERT_NE(script.find("RotateManikin"), std::string::npos) << script;

  Place(opening);
  const int steps = KV_UndoCount();
  Tcl_Interp* interp = Tcl_CreateInterp();
  ASSERT_EQ(KV_MacroInstallBuiltins(interp), 0);
  KV_MacroSetState(MACRO_STATE_RUNNING);
  EXPECT_EQ(Tcl_Eval(interp, script.c_str()), TCL_OK) << Tcl_GetStringResult(interp);
  EXPECT_STREQ(Tcl_GetStringResult(interp), "0");
  EXPECT_EQ(Tcl_Eval(interp, "RotateManikin 1 0 0 x 0 0 0"), TCL_OK);
  EXPECT_STREQ(Tcl_GetStringResult(interp), "1");
  KV_MacroSetState(MACRO_STATE_IDLE);
  Tcl_DeleteInterp(interp);
  // The recorded reals carry four decimals.
  ExpectNear(Start().at, turned.at, 5e-5 + 1e-9, "replayed position");
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(Start().angles[k], turned.angles[k], 5e-5 + 1e-9) << k;
  ASSERT_EQ(KV_UndoCount(), steps + 1);
  ASSERT_EQ(KV_Undo(1), 0);
  ExpectSame(Start(), opening);
}

TEST_F(RotateManikinTest, WithoutAnActiveManikinNothingOpens) {
  ASSERT_EQ(KV_DeleteManikin(man_), 0);
  const int boxes = modals_;
  EXPECT_EQ(KV_RotateManikin(), 10);
  EXPECT_EQ(modals_, boxes + 1);
  EXPECT_EQ(KV_RotateRunning(), 0);
}

}  // namespace KORVEL_UNITY_ID
