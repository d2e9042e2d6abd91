// Symmetric joints: the partner of the partner is the joint itself, the
// inversion flags sit only on the joint's own angles, and the refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ngkernel/flat_interface/kvs_id.h"
#include "ngkernel/flat_interface/kvs_joint_angle.h"
#include "ngkernel/flat_interface/tests/kvs_session.h"

namespace KORVEL_UNITY_ID {

using NSKorvel::NSInterface::IJoint;
using NSKorvel::NSInterface::Manikin;

// Runs over the joints of a fresh manikin and asks KVS_GetSymmetricalJoint for the partner of
// each. A joint with a partner must be found again from that partner, and KVS_GetSymmetrical must
// name the same one. The inversion flags are then held against the angles that the joint's degrees
// of freedom map to. A second manikin supplies a joint id that is foreign to the first.
class KvsSymTest : public kvs_test::KvsSession {};

TEST_F(KvsSymTest, ThePartnersPartnerIsTheJoint) {
  const long id = Create("a");
  const long other = Create("b");
  ASSERT_GT(other, 0);
  Manikin manikin = KvsInterf::getInstance().getKvsManikin(id).getManikin();
  std::vector<IJoint> joints;
  manikin.getListOfJoints({}, joints);
  int paired = 0, unpaired = 0, inverted = 0;
  for (const IJoint& joint : joints) {
    const long jid = KvsId::getId(joint);
    // The flags start at 7, so a sum of 0 in the unpaired branch shows that the call wrote zeros
    // even though it found no partner; untouched flags would add up to 21.
    long partner = 0, i1 = 7, i2 = 7, i3 = 7;
    const long result = KVS_GetSymmetricalJoint(id, jid, &partner, &i1, &i2, &i3);
    if (result == KVSERR_NO_SYMMETRICAL_OBJECT) {
      ++unpaired;
      EXPECT_EQ(i1 + i2 + i3, 0) << joint.getName();
      continue;
    }
    ASSERT_EQ(result, KVSERR_OK) << joint.getName();
    ++paired;
    EXPECT_NE(partner, jid) << joint.getName();
    long back = 0, j1 = 0, j2 = 0, j3 = 0;
    ASSERT_EQ(KVS_GetSymmetricalJoint(id, partner, &back, &j1, &j2, &j3), KVSERR_OK);
    EXPECT_EQ(back, jid) << joint.getName();
    long symmetric = 0;
    ASSERT_EQ(KVS_GetSymmetrical(id, MPM_JOINT, jid, &symmetric), KVSERR_OK);
    EXPECT_EQ(symmetric, partner);
    // Flags only on the angles the joint has.
    bool has[4] = {false, false, false, false};
    for (int dof = 0; dof < joint.getNumDOFs(); ++dof) {
      const int index = KvsJointAngle::getAngleIndex(joint, dof);
      // Index 0 stays unused so that angles 1 to 3 line up with flags[1] to flags[3]; a result
      // outside that range is ignored.
      if (index >= 1 && index <= 3) has[index] = true;
    }
    const long flags[4] = {0, i1, i2, i3};
    for (int k = 1; k <= 3; ++k) {
      EXPECT_TRUE(flags[k] == 0 || flags[k] == 1);
      if (!has[k]) {
        EXPECT_EQ(flags[k], 0) << joint.getName() << " " << k;
      }
      inverted += static_cast<int>(flags[k]);
    }
  }
  // Lower bounds keep the loop from passing on an empty joint list or on flags that are constantly
  // 0.
  EXPECT_GE(paired, 10);
  EXPECT_GE(unpaired, 1);
  EXPECT_GE(inverted, 1);

  const long some = KvsId::getId(manikin.findJoint("GSBL"));
  long out = 0, a = 0, b = 0, c = 0;
  EXPECT_EQ(KVS_GetSymmetrical(id, MPM_BODYPOINT, some, &out), KVSERR_UNKNOWN_OBJECT_TYPE);
  EXPECT_EQ(KVS_GetSymmetrical(id, MPM_JOINT, 0, &out), KVSERR_INVALID_JOINT_ID);
  EXPECT_EQ(KVS_GetSymmetrical(id, MPM_JOINT, some, nullptr), KVSERR_NULL_POINTER);
  EXPECT_EQ(KVS_GetSymmetricalJoint(id, some, &out, &a, nullptr, &c), KVSERR_NULL_POINTER);
  const long foreign =
      KvsId::getId(KvsInterf::getInstance().getKvsManikin(other).getManikin().findJoint("GSBL"));
  EXPECT_EQ(KVS_GetSymmetricalJoint(id, foreign, &out, &a, &b, &c), KVSERR_NOT_THAT_MANIKIN);
}

}  // namespace KORVEL_UNITY_ID
