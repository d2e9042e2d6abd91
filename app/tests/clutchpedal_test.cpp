// The clutch pedal discomfort on the standard Man with two key frames made
// through the in-betweening: the comfort curve and the heel rating, the
// ratings and the index of a run, the refusals before anything changes,
// and the manikin restored bit for bit after a run and after a key frame
// that cannot be computed.
#include "app/analysis/clutchpedal.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/tests/shell_fixture.h"
#include "app/toolkit/kvpointselect.h"
#include "misc/motion/inbetween.h"
#include "ngkernel/flat_interface/kvs.h"

namespace KORVEL_UNITY_ID {

// The ankle curve is 1 up to 60, falls to 0 at 80, stays there to 100 and climbs to 1 at 110, so
// 70 gives (80 - 70) / 20 = 0.5 and 105 gives (105 - 100) / 10 = 0.5. The heel rating is 0 at a
// distance of 87.5 and reaches 1 at 0 and at 175.
TEST(ClutchPedalRules, CurveHeelAndIndex) {
  struct Case {
    double x, want;
  } curve[] = {{50, 1},  {60, 1},    {70, 0.5}, {80, 0}, {90, 0},
               {100, 0}, {105, 0.5}, {110, 1},  {120, 1}};
  for (const Case& c : curve) EXPECT_DOUBLE_EQ(KV_CPDAAnkleRating(c.x), c.want) << c.x;
  EXPECT_DOUBLE_EQ(KV_CPDAHeelRating(100 - 87.5, 100), 0);
  EXPECT_DOUBLE_EQ(KV_CPDAHeelRating(100 - 175, 100), 1);
  EXPECT_DOUBLE_EQ(KV_CPDAHeelRating(100, 100), 1);
  EXPECT_DOUBLE_EQ(KV_CPDAIndex(0.2, 0.4, 0.6, 0.8, 1, 1, 1, 1, 1), 0.5);
  // Four ratings, their four weights, then the scale: (0.2 * 2 + 0.4 * 1 + 0.6 * 0 + 0.8 * 1) * 3
  // / 4 = 1.2, where 4 is the sum of the weights.
  EXPECT_DOUBLE_EQ(KV_CPDAIndex(0.2, 0.4, 0.6, 0.8, 2, 1, 0, 1, 3), (0.4 + 0.4 + 0.8) * 3 / 4);
  // With no weight at all the result is 0 instead of a division by zero.
  EXPECT_EQ(KV_CPDAIndex(0.2, 0.4, 0.6, 0.8, 0, 0, 0, 0, 1), 0.0);
}

class ClutchPedalTest : public WorkspaceSceneTest {
 protected:
  void SetUp() override {
    WorkspaceSceneTest::SetUp();
    // A failed assertion in the base SetUp only leaves that function, so the rest must be skipped
    // here.
    if (HasFatalFailure()) return;
    // Answers a message box: its static texts are joined and kept for the test, then the first
    // button is pressed through the event queue so that the box closes. Children are numbered from
    // 1.
    answer_ = [this](DM_ID box) {
      std::string text;
      const int count = BdmGetInteger(box, DMA_childcount, 0);
      for (int k = 1; k <= count; ++k) {
        DM_ID c = BdmGetObject(box, DMA_child, static_cast<DM_UInt>(k));
        if (BdmGetClass(c) == DMC_statictext) text += BdmGetStringEx(c, DMA_text, 0, 0);
      }
      messages_.push_back(text);
      DM_QueueEvent(DM_PathToID(box, "PB_Button1"), DM_EV_select, 0);
    };
    ASSERT_EQ(KV_CPDAInit(), 0);
    ASSERT_EQ(TW_InitInBetweening(man_), 0);
    ASSERT_EQ(KVS_MapName2Id(man_, MPM_JOINT, "GSPL", &ankle_), KVSERR_OK);
    t3DDof dof{};
    ASSERT_EQ(KVS_GetJointAngleLimits(man_, ankle_, &dof), KVSERR_OK);
    // Index 2 is the z angle, the one SetAnkle changes and Ankle reads. Taking fractions of the
    // joint's own range keeps the key frame angles within its limits.
    lower_ = dof.dofLimits[2][0];
    upper_ = dof.dofLimits[2][1];
    // Start: the ankle a quarter into its range; end: three quarters.
    SetAnkle(lower_ + 0.25 * (upper_ - lower_));
    // A key frame takes the posture the manikin has at the call, so the ankle is set before each
    // one.
    ASSERT_EQ(TW_DefineKeyFrame(man_, -1, 10), 0);
    SetAnkle(lower_ + 0.75 * (upper_ - lower_));
    ASSERT_EQ(TW_DefineKeyFrame(man_, -1, 10), 0);
    ASSERT_EQ(TW_GetNumOfKeyFrames(man_), 2);
    // The posture before the run differs from both key frames.
    SetAnkle(lower_ + 0.5 * (upper_ - lower_));
  }
  void TearDown() override {
    // Comes before the base TearDown because it still needs the manikin.
    TW_DeInitInBetweening(man_);
    WorkspaceSceneTest::TearDown();
  }
  // Reads the three angles first and replaces only z, since an absolute move sets them together.
  void SetAnkle(double z) {
    t3DAngle a{};
    ASSERT_EQ(KVS_GetJointAngles(man_, ankle_, &a), KVSERR_OK);
    a[2] = z;
    ASSERT_EQ(KVS_MoveJoint(man_, ankle_, &a, AM_ABSOLUTE), KVSERR_OK);
  }
  double Ankle() {
    t3DAngle a{};
    EXPECT_EQ(KVS_GetJointAngles(man_, ankle_, &a), KVSERR_OK);
    return a[2];
  }
  // The joint angles and "GHZ", byte for byte.
  std::vector<unsigned char> Posture() {
    tJointAngleList l{};
    EXPECT_EQ(KVS_GetJointAngleList(man_, &l), KVSERR_OK);
    // The angles are copied out before the list is destroyed. The body point is added because
    // joint angles alone would not show a manikin that was moved as a whole.
    std::vector<unsigned char> bytes(reinterpret_cast<unsigned char*>(l.angles),
                                     reinterpret_cast<unsigned char*>(l.angles + l.count));
    DestroyListObjectCont(reinterpret_cast<tListObject*>(&l), LT_JOINTS);
    long id = 0;
    t3DPoint p{};
    EXPECT_EQ(KVS_MapName2Id(man_, MPM_BODYPOINT, "GHZ", &id), KVSERR_OK);
    EXPECT_EQ(KVS_GetBodyPointCoords(man_, id, &p), KVSERR_OK);
    const auto* b = reinterpret_cast<const unsigned char*>(&p);
    bytes.insert(bytes.end(), b, b + sizeof p);
    return bytes;
  }
  t3DPoint Foot() {
    long id = 0;
    t3DPoint p{};
    EXPECT_EQ(KVS_MapName2Id(man_, MPM_BODYPOINT, "FUL_3_6", &id), KVSERR_OK);
    EXPECT_EQ(KVS_GetBodyPointCoords(man_, id, &p), KVSERR_OK);
    return p;
  }
  DM_ID Group(const char* name) {
    return Id((std::string("W_KV_ClutchPedalDiscomfort.GB_Parameter.GB_") + name).c_str());
  }
  void Set(const char* name, const char* text) {
    BdmSetString(DM_PathToID(Group(name), "ET_Value"), DMA_content, 0, text);
  }
  // An empty or missing content reads as "", which lets Refusals check that no rating was written.
  // The group ScaleFactor holds the index itself in this field.
  std::string Result(const char* name) {
    const char* t = BdmGetString(DM_PathToID(Group(name), "ET_Index"), DMA_content, 0);
    return t ? t : "";
  }
  double Number(const char* name) {
    double v = 0;
    EXPECT_EQ(StrToDouble(Result(name).c_str(), &v), 0) << Result(name);
    return v;
  }
  // Only y is varied, as the heel rating depends on the distance along y.
  void Seat(double y) {
    const double p[3] = {0, y, 0};
    ASSERT_EQ(KV_PointSelectSetPoint(Group("SeatReferencePoint"), p), 0);
  }
  std::vector<std::string> messages_;
  long ankle_ = 0;
  double lower_ = 0, upper_ = 0;
};

TEST_F(ClutchPedalTest, RatingsAndIndex) {
  // The foot at the end key frame, 43.75 mm short of the heel's position.
  const std::vector<unsigned char> before = Posture();
  // The expected values are taken from the key frames themselves, the second and then the first.
  // This changes the manikin, so the ankle is put back and the bytes compared before the run;
  // otherwise the later check for restoring would prove nothing.
  ASSERT_EQ(TW_CalcPosture(man_, TW_MapKeyFrameNumToFrameNum(man_, 2)), 0);
  const double footY = Foot().y;
  const double endZ = Ankle();
  ASSERT_EQ(TW_CalcPosture(man_, TW_MapKeyFrameNumToFrameNum(man_, 1)), 0);
  const double startZ = Ankle();
  SetAnkle(lower_ + 0.5 * (upper_ - lower_));
  ASSERT_EQ(Posture(), before);
  // The distance is 131.25, so the heel rating is (131.25 - 87.5) / 87.5 = 0.5.
  Seat(footY + 87.5 + 43.75);

  ASSERT_EQ(KV_CPDAStart(), 0) << (messages_.empty() ? "" : messages_[0]);
  EXPECT_TRUE(messages_.empty());
  char t[40];
  // The curve takes 90 minus the joint's z angle: a z of 20 is looked up at 70 and rated 0.5.
  StrFromDoubleDP(t, sizeof t, KV_CPDAAnkleRating(90 - startZ), 2);
  EXPECT_EQ(Result("StartAnkle"), t);
  StrFromDoubleDP(t, sizeof t, KV_CPDAAnkleRating(90 - endZ), 2);
  EXPECT_EQ(Result("EndAnkle"), t);
  EXPECT_EQ(Result("Heel"), "0.50");
  EXPECT_EQ(Result("JointTorque"), "0.00") << "the key frame loads no joint";
  // The torque rating is 0 but its weight of 1 still counts, hence the division by 4.
  const double mean = (KV_CPDAAnkleRating(90 - startZ) + KV_CPDAAnkleRating(90 - endZ) + 0.5) / 4;
  // Rounding to two decimals is off by at most 0.005; the rest is room for floating point.
  EXPECT_NEAR(Number("ScaleFactor"), mean, 0.0051) << "two decimals";
  EXPECT_EQ(Posture(), before) << "restored after the run";

  // Unequal weights: only the heel counts, scaled by 2.
  Set("StartAnkle", "0");
  Set("EndAnkle", "0");
  Set("JointTorque", "0");
  Set("Heel", "3");
  Set("ScaleFactor", "2");
  ASSERT_EQ(KV_CPDAStart(), 0);
  // 0.5 * 3 * 2 / 3 = 1.00: the heel's weight cancels out, which shows the division by the sum of
  // the weights and not by four.
  EXPECT_EQ(Result("ScaleFactor"), "1.00");
  // Every rating weight 0: the index is 0.
  Set("Heel", "0");
  ASSERT_EQ(KV_CPDAStart(), 0);
  EXPECT_EQ(Result("ScaleFactor"), "0.00");
}

// Refusals come before anything changes; a key frame that cannot be
// computed ends with the manikin restored.
TEST_F(ClutchPedalTest, Refusals) {
  const std::vector<unsigned char> before = Posture();
  // The order matters: the first row needs a seat reference point that was never set, and the
  // later rows set one.
  struct Case {
    const char* field;
    const char* text;
    int code;
    const char* label;
  } cases[] = {
      {nullptr, nullptr, 10140, nullptr},
      {"EndKeyFrameNumber", "2.5", 10142, "TX_KV_EndKeyFrameNumber"},
      {"Heel", "abc", 10142, "TX_KV_Heel"},
      {"ScaleFactor", "-1", 10143, "TX_KV_ScaleFactor"},
      {"StartAnkle", "-0.5", 10143, "TX_KV_StartAnkle"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    messages_.clear();
    if (c.field) {
      Seat(0);
      Set(c.field, c.text);
    }
    EXPECT_EQ(KV_CPDAStart(), c.code);
    ASSERT_EQ(messages_.size(), 1u);
    if (c.label) {
      EXPECT_NE(messages_[0].find(KV_GetStringFromISA(c.label)), std::string::npos);
    }
    EXPECT_EQ(Posture(), before);
    // No rating may appear, not even for the fields that were valid.
    EXPECT_EQ(Result("Heel"), "");
    // Puts a valid value back, 2 for the key frame number and 1 for a weight or the scale, so that
    // the next row fails by its own field alone.
    if (c.field) Set(c.field, c.field[0] == 'E' ? "2" : "1");
  }
  Seat(0);
  // 9 is a whole number and passes the field checks, but only two key frames exist, so the run
  // fails later, when the posture is computed. The message must name the number.
  Set("EndKeyFrameNumber", "9");
  messages_.clear();
  EXPECT_EQ(KV_CPDAStart(), 10141);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_NE(messages_[0].find("9"), std::string::npos);
  EXPECT_EQ(Posture(), before) << "restored after the failing key frame";
}

}  // namespace KORVEL_UNITY_ID
