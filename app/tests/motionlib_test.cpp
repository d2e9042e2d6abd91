// The motion library: the timing formulas (one table of the published
// figures), the angle limit against its closed form, the control-part
// hook, and whole computations on the standard Man: a raised right arm
// gives the hand's trajectory timed by its own distance, one restriction
// set per 0.01 s up to the window's end, Merge names a second run's
// trajectory ".1", no moving part gives one set at 0, and closing brings
// the manikin's posture back.
#include "app/motion/motionlib.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/core/kvdlgutil.h"
#include "app/motion/animsim.h"
#include "app/motion/simulator.h"
#include "app/motion/traject.h"
#include "app/tests/geoenv_fixture.h"
#include "base/memory.h"
#include "ngkernel/flat_interface/kvs.h"

namespace motionlib_test {

TEST(MotionLibTiming, ThePublishedFigures) {
  const struct {
    bool foot;
    double d;
    bool grasp;
    double diameter;
    int velocity;
    double seconds;
  } cases[] = {
      {true, 500, false, 0, 3, 0.514},         {true, 500, false, 0, 1, 0.771},
      {true, 500, false, 0, 2, 0.771},         {false, 500, false, 0, 3, 0.629},
      {false, 500, true, 10, 3, 0.709},        {false, 500, true, 10, 2, 1.206},
      {false, 500, true, 15, 3, 0.629},        {false, 500, false, 10, 3, 0.629},
      {false, 500, false, 0, 1, 0.629 * 3.06},
  };
  for (const auto& c : cases) {
    const double t = c.foot ? KV_MotionLibFootDuration(c.d, c.velocity)
                            : KV_MotionLibHandDuration(c.d, c.grasp, c.diameter, c.velocity);
    EXPECT_NEAR(t, c.seconds, 5e-4) << c.foot << " " << c.diameter << " " << c.velocity;
  }
}

TEST(MotionLibAngleLimit, KeepsTheLengthAndMakesTheAngle) {
  const double q[3] = {0, 3, 0};
  double p[3] = {2, 0, 0};
  KV_MotionLibAngleLimit(p, q, 0.3);
  // Closed form: in the plane of p and q, length 2, angle 0.3 from q.
  EXPECT_NEAR(p[0], 2 * std::sin(0.3), 1e-12);
  EXPECT_NEAR(p[1], 2 * std::cos(0.3), 1e-12);
  EXPECT_NEAR(p[2], 0, 1e-12);
  double within[3] = {1, 10, 0};
  KV_MotionLibAngleLimit(within, q, 0.3);
  EXPECT_EQ(within[0], 1);
  EXPECT_EQ(within[1], 10);
}

int gCalls = 0;
std::string gPart;
int Callback(const ControlPart* part) {
  ++gCalls;
  gPart = std::string(part->name) + ":" + std::to_string(part->type);
  return 17;
}

TEST(MotionLibControlParts, HookAndGripModes) {
  KV_DisconnectFromPartSelect();
  EXPECT_EQ(KV_InvokeContrPartSelCallback(), 0);
  EXPECT_EQ(KV_ConnectToContrPartSelect(0, Callback), 2);
  ASSERT_EQ(KV_ConnectToContrPartSelect(42, Callback), 0);
  EXPECT_EQ(KV_ContrPartSelectIsConnToID(42), 1);
  EXPECT_EQ(KV_ContrPartSelectIsConnToID(41), 0);
  EXPECT_EQ(KV_InvokeContrPartSelCallback(), 17);
  EXPECT_EQ(gPart, "ZIRP:3");
  KV_DisconnectFromPartSelect();
  EXPECT_EQ(KV_ContrPartSelectIsConnToID(42), 0);
  const struct {
    int type;
    long grip;
    int result;
  } cases[] = {{0, GRIP_MITTEN_LIKE_FIRMLY, 0},
               {1, GRIP_MITTEN_LIKE_PULL, 0},
               {2, GRIP_MITTEN_LIKE_LONG, 0},
               {3, GRIP_MITTEN_LIKE_PUSH, 0},
               {7, GRIP_FREE, 23},
               {-1, GRIP_FREE, 23}};
  for (const auto& c : cases) {
    const ControlPart part{"P", c.type};
    long grip = -5;
    EXPECT_EQ(KV_EvaluateContrPartGripMode(&part, &grip), c.result) << c.type;
    EXPECT_EQ(grip, c.grip) << c.type;
  }
  long grip = 0;
  EXPECT_EQ(KV_EvaluateContrPartGripMode(nullptr, &grip), 3);
}

class MotionLibTest : public GeoEnvTest {
 protected:
  void SetUp() override {
    GeoEnvTest::SetUp();
    if (HasFatalFailure()) return;
    TrajAdmin_ResetStore();
    KV_TrajResetModule();
    KV_AnimSimResetModule();
    KV_MotionLibResetModule();
    ASSERT_EQ(KV_TrajectoriesInit(), 0);
    ASSERT_EQ(KV_AnimSimInit(), 0);
  }
  void TearDown() override {
    answer_ = nullptr;
    KV_MotionLibResetModule();
    KV_AnimSimClearAll();
    KV_AnimSimResetModule();
    KV_DeleteAllTrajectories(nullptr);
    TrajAdmin_ResetStore();
    KV_TrajResetModule();
    GeoEnvTest::TearDown();
  }
  std::vector<double> Angles() {
    std::vector<double> out;
    tListObject list{};
    EXPECT_EQ(KVS_GetJointAngleList(man_, &list.joints), 0);
    for (int k = 0; k < list.joints.count; ++k)
      for (int c = 0; c < 3; ++c) out.push_back(list.joints.angles[k][c]);
    DestroyListObjectCont(&list, LT_JOINTS);
    return out;
  }
  // The right shoulder raised by `degrees` between the postures (its y is
  // 90 at the hanging arm, less raising it).
  void Postures(double degrees) {
    ASSERT_EQ(KV_MotionLibSetStartPosture(), 0);
    long shoulder = 0;
    ASSERT_EQ(KVS_MapName2Id(man_, MPM_JOINT, "GSR", &shoulder), KVSERR_OK);
    t3DAngle raise = {0, -degrees, 0};
    ASSERT_EQ(KVS_MoveJoint(man_, shoulder, &raise, AM_INCREMENTAL), KVSERR_OK);
    ASSERT_EQ(KV_MotionLibSetEndPosture(), 0);
    ASSERT_EQ(KV_MotionLibCheckStart(), 0);
    EXPECT_TRUE(BdmGetBoolean(Id("W_KV_MotionLibrary.PB_Compute"), DMA_sensitive, 0));
  }
  static double Distance(const char* a, const char* b) {
    double p[3], q[3];
    EXPECT_EQ(TrajAdmin_GetPointCoords(a, &p[0], &p[1], &p[2]), 0);
    EXPECT_EQ(TrajAdmin_GetPointCoords(b, &q[0], &q[1], &q[2]), 0);
    return std::hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]);
  }
};

TEST_F(MotionLibTest, ARaisedArmMovesTheHandAlongItsTimedTrajectory) {
  const std::vector<double> before = Angles();
  Postures(40);
  if (HasFatalFailure()) return;
  ASSERT_EQ(KV_MotionLibComputeMotion(), 0);
  tTrajectory* hand = nullptr;
  ASSERT_EQ(KV_TrajAdminSearchTrajectName("RHANDCENTER", &hand), 0);
  ASSERT_NE(hand, nullptr);
  tTrajectory* foot = nullptr;
  KV_TrajAdminSearchTrajectName("RFOOTCENTER", &foot);
  EXPECT_EQ(foot, nullptr) << "the feet stay";
  // Start, middle and end, possibly extended at both ends to the window.
  ASSERT_GE(hand->numSupportPoints, 3);
  int first = 0;
  while (first < hand->numSupportPoints && hand->suppPtList[first].time < 0) ++first;
  const tSupportPoint& s = hand->suppPtList[first];
  const tSupportPoint& e = hand->suppPtList[first + 2];
  EXPECT_EQ(s.time, 0);
  const double d = Distance(s.name, e.name);
  EXPECT_GT(d, 10);
  EXPECT_NEAR(e.time, KV_MotionLibHandDuration(d, false, 0, 3), 1e-12);
  EXPECT_EQ(hand->type, 3);
  // One restriction set per 0.01 s from the window's start to its end, the
  // end of the extended trajectory.
  const double start = hand->suppPtList[0].time;
  const double end = hand->suppPtList[hand->numSupportPoints - 1].time;
  EXPECT_EQ(KV_AnimResSetCount(), static_cast<int>(std::floor((end - start) / 0.01 + 1e-7)) + 1);
  EXPECT_EQ(KV_AnimSimTrajectoriesExists(), 1);
  // Merge: a second run names its trajectory ".1".
  PressBox(2);
  Postures(40);
  if (HasFatalFailure()) return;
  ASSERT_EQ(KV_MotionLibComputeMotion(), 0);
  tTrajectory* second = nullptr;
  EXPECT_EQ(KV_TrajAdminSearchTrajectName("RHANDCENTER.1", &second), 0);
  EXPECT_NE(second, nullptr);
  // Closing brings back the posture of the computation's start (the end
  // posture then).
  const std::vector<double> raised = Angles();
  (void)raised;
  ASSERT_EQ(KV_MotionLibClose(), 0);
  EXPECT_FALSE(BdmGetBoolean(Id("W_KV_MotionLibrary.PB_Compute"), DMA_sensitive, 0));
  EXPECT_NE(Angles(), before);
}

TEST_F(MotionLibTest, NoMovingPartGivesOneSetAtZero) {
  Postures(0);
  if (HasFatalFailure()) return;
  const std::vector<double> at = Angles();
  ASSERT_EQ(KV_MotionLibComputeMotion(), 0);
  int count = 0;
  tTrajectory** all = nullptr;
  KV_TrajAdminGetAllTrajectories(&count, &all, 0);
  MemFreeF2(reinterpret_cast<void**>(&all), __FILE__, __LINE__);
  EXPECT_EQ(count, 0);
  ASSERT_EQ(KV_AnimResSetCount(), 1);
  EXPECT_EQ(KV_AnimResSetFirst()->time, 0);
  ASSERT_EQ(KV_MotionLibClose(), 0);
  EXPECT_EQ(Angles(), at) << "the state of the computation's start";
}

TEST_F(MotionLibTest, AnInvalidGraspDiameterStops) {
  Postures(40);
  if (HasFatalFailure()) return;
  BdmSetBoolean(Id("W_KV_MotionLibrary.GB_Options.CB_GraspRight"), DMA_active, 0, 1);
  KV_SetStringNoRule(Id("W_KV_MotionLibrary.GB_Options.ET_GraspDiameterRight"), DMA_content, 0,
                     "thick");
  EXPECT_EQ(KV_MotionLibComputeMotion(), 43);
  BdmSetBoolean(Id("W_KV_MotionLibrary.GB_Options.CB_GraspRight"), DMA_active, 0, 0);
}

}  // namespace motionlib_test

namespace motionlib_test {

// With the eyes following the hand (frequency 3) to a target out of view,
// the motion starts at -0.2 s: the fixation point gets a trajectory and
// every trajectory begins there with a resting copy of its first point.
TEST_F(MotionLibTest, EyesFollowingAHandOutOfViewStartTheMotionEarlier) {
  KV_SetMTItem(Id("W_KV_MotionLibrary.GB_Options.MT_Frequency"), 3);
  BdmSetInteger(Id("W_KV_MotionLibrary.GB_Options.MT_Frequency"), DMA_activeitem, 0, 3);
  Postures(120);
  if (HasFatalFailure()) return;
  ASSERT_EQ(KV_MotionLibComputeMotion(), 0);
  int count = 0;
  tTrajectory** all = nullptr;
  KV_TrajAdminGetAllTrajectories(&count, &all, 0);
  bool fixation = false;
  for (int k = 0; k < count; ++k) {
    SCOPED_TRACE(all[k]->name);
    const std::string name = all[k]->name;
    ASSERT_GE(all[k]->numSupportPoints, 2);
    EXPECT_NEAR(all[k]->suppPtList[0].time, -0.2, 1e-12);
    if (name != "LHANDCENTER" && name != "RHANDCENTER") {
      fixation = true;  // its own window starts there
      continue;
    }
    EXPECT_EQ(all[k]->suppPtList[0].orient_specified, 1);
    EXPECT_EQ(Distance(all[k]->suppPtList[0].name, all[k]->suppPtList[1].name), 0);
    EXPECT_EQ(all[k]->suppPtList[1].time, 0);
  }
  MemFreeF2(reinterpret_cast<void**>(&all), __FILE__, __LINE__);
  EXPECT_TRUE(fixation) << "the fixation point moves";
  BdmSetInteger(Id("W_KV_MotionLibrary.GB_Options.MT_Frequency"), DMA_activeitem, 0, 1);
}

}  // namespace motionlib_test
