// The trunk measures through the flat interface: lumbar curvature set
// through the computed joint angles, checked with the kernel's own value.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ngkernel/flat_interface/kvs_id.h"
#include "ngkernel/flat_interface/tests/kvs_session.h"
#include "ngkernel/interface/kernel_misc.h"

namespace KORVEL_UNITY_ID {

using NSKorvel::NSInterface::IJoint;
using NSKorvel::NSInterface::Manikin;

constexpr double kPi = 3.141592653589793;

class KvsTrunkTest : public kvs_test::KvsSession {
 protected:
  void SetUp() override {
    id_ = Create("a");
    ASSERT_GT(id_, 0);
    man_ = KvsInterf::getInstance().getKvsManikin(id_).getManikin();
  }

  // Puts the curvature on the lumbar joints; false when an angle lies
  // beyond its joint's limits.
  bool bend(double curvature) {
    long ids[4];
    double z[4];
    EXPECT_EQ(KVS_CalcTLCJointZAngles(id_, curvature, ids, z), KVSERR_OK);
    bool inside = true;
    for (int i = 0; i < 4 && ids[i] != -1; ++i) {
      t3DAngle angles;
      EXPECT_EQ(KVS_GetJointAngles(id_, ids[i], &angles), KVSERR_OK);
      angles[2] = z[i];
      EXPECT_EQ(KVS_MoveJoint(id_, ids[i], &angles, AM_ABSOLUTE), KVSERR_OK);
      EXPECT_EQ(KVS_GetJointAngles(id_, ids[i], &angles), KVSERR_OK);
      if (std::abs(angles[2] - z[i]) > 1e-9) inside = false;
    }
    return inside;
  }

  double kernelCurvature() {
    double value = 0;
    NSKorvel::NSInterface::TotalLumbarCurvatureGetValue(man_, value);
    return value * 180 / kPi;
  }

  long id_ = -1;
  Manikin man_{nullptr, false};
};

TEST_F(KvsTrunkTest, ComputedJointAnglesGiveTheCurvature) {
  double min = 0, max = 0, value = 0;
  long state = 5;
  ASSERT_EQ(KVS_GetTLCData(id_, &min, &max, &value, &state), KVSERR_OK);
  ASSERT_LT(min, max);
  EXPECT_NEAR(value, kernelCurvature(), 1e-12);

  long ids[4];
  double z[4];
  const double before = kernelCurvature();
  const double wanted = min + 0.3 * (max - min);
  ASSERT_EQ(KVS_CalcTLCJointZAngles(id_, wanted, ids, z), KVSERR_OK);
  EXPECT_EQ(kernelCurvature(), before);  // the posture is left alone
  // The joints in the name order of their degrees of freedom.
  // The shipped models bend the lumbar spine at two joints; the other
  // entries are empty.
  EXPECT_EQ(ids[2], -1);
  EXPECT_EQ(ids[3], -1);
  EXPECT_EQ(z[3], 0);
  std::string last;
  for (long id : {ids[0], ids[1]}) {
    const IJoint joint = KvsId::getJoint(KvsInterf::getInstance().getKvsManikin(id_), id);
    ASSERT_TRUE(joint.isValid());
    EXPECT_LT(last, joint.getName());
    last = joint.getName();
  }
  ASSERT_TRUE(bend(wanted));
  EXPECT_NEAR(kernelCurvature(), wanted, 1e-6);
  ASSERT_EQ(KVS_GetTLCData(id_, &min, &max, &value, &state), KVSERR_OK);
  EXPECT_NEAR(value, wanted, 1e-6);
  EXPECT_EQ(state, 0);
}

TEST_F(KvsTrunkTest, StateAtTheLimitAndBeyond) {
  // The lumbar joints freed, so that the curvature can leave its range.
  long ids[4];
  double z[4];
  ASSERT_EQ(KVS_CalcTLCJointZAngles(id_, 0, ids, z), KVSERR_OK);
  for (int i = 0; i < 4 && ids[i] != -1; ++i) {
    IJoint joint = KvsId::getJoint(KvsInterf::getInstance().getKvsManikin(id_), ids[i]);
    for (int d = 0; d < joint.getNumDOFs(); ++d) joint.setLimits(d, -3, 3);
  }
  double min = 0, max = 0, value = 0;
  long state = 5;
  ASSERT_EQ(KVS_GetTLCData(id_, &min, &max, &value, &state), KVSERR_OK);
  int run = 0;
  struct Case {
    double curvature;
    long state;
  };
  for (const Case& c : {Case{min + 1, 0}, Case{max - 1, 0}, Case{min - 1, -1}, Case{max + 1, -1}}) {
    if (!bend(c.curvature)) continue;  // beyond the joints' own limits
    ASSERT_EQ(KVS_GetTLCData(id_, &min, &max, &value, &state), KVSERR_OK);
    EXPECT_NEAR(value, c.curvature, 1e-6);
    EXPECT_EQ(state, c.state) << c.curvature;
    ++run;
  }
  EXPECT_EQ(run, 4);
  // On the limit itself: state 0 as long as the value is not below it.
  if (bend(min)) {
    ASSERT_EQ(KVS_GetTLCData(id_, &min, &max, &value, &state), KVSERR_OK);
    EXPECT_NEAR(value, min, 1e-9);
    EXPECT_EQ(state, value < min ? -1 : 0);
  }
}

TEST_F(KvsTrunkTest, TorsoAngleStateIsAlwaysZero) {
  double min = 0, max = 0, value = 0;
  long state = 5;
  ASSERT_EQ(KVS_GetTorsoAngleData(id_, &min, &max, &value, &state), KVSERR_OK);
  EXPECT_LT(min, max);
  EXPECT_EQ(state, 0);
  double kernel = 0;
  NSKorvel::NSInterface::TorsoAngleGetValue(man_, kernel);
  EXPECT_NEAR(value, kernel * 180 / kPi, 1e-12);
  // Bend the trunk far forward: the angle leaves its range, the state stays.
  IJoint hip = man_.getInnerModel().findJoint("GHZ");
  for (int i = 0; i < hip.getNumDOFs(); ++i) {
    double lo = 0, hi = 0;
    hip.getLimits(i, lo, hi);
    hip.setCurrentValue(i, hi);
  }
  state = 5;
  ASSERT_EQ(KVS_GetTorsoAngleData(id_, &min, &max, &value, &state), KVSERR_OK);
  EXPECT_EQ(state, 0);
}

TEST_F(KvsTrunkTest, Failures) {
  double a = 0;
  long state = 0, ids[4] = {1, 1, 1, 1};
  double z[4];
  EXPECT_EQ(KVS_GetTLCData(id_, &a, &a, nullptr, &state), KVSERR_NULL_POINTER);
  EXPECT_EQ(KVS_GetTorsoAngleData(id_, &a, &a, &a, nullptr), KVSERR_NULL_POINTER);
  EXPECT_EQ(KVS_CalcTLCJointZAngles(id_, 10, nullptr, z), KVSERR_NULL_POINTER);
  EXPECT_EQ(KVS_CalcTLCJointZAngles(id_, 10, ids, nullptr), KVSERR_NULL_POINTER);
  EXPECT_EQ(KVS_CalcTLCJointZAngles(id_ + 100, 10, ids, z), KVSERR_NO_ACTIVE_MANIKIN);
  EXPECT_EQ(KVS_GetTLCData(id_ + 100, &a, &a, &a, &state), KVSERR_NO_ACTIVE_MANIKIN);
  ASSERT_EQ(KVS_End(), KVSERR_OK);
  EXPECT_EQ(KVS_GetTorsoAngleData(id_, &a, &a, &a, &state), KVSERR_NOT_INITIALIZED);
  ASSERT_EQ(KVS_Init(), KVSERR_OK);
}

}  // namespace KORVEL_UNITY_ID
