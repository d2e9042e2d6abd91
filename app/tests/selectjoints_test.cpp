// Joint selection and load distribution on the standard Man: typed names
// (capitals found), the "---" of missing degrees of freedom, the joint list
// handed to the reports (rows that no longer name a joint skipped, 0.0 for
// a missing angle), deleting the rows, and the load values against the
// coefficient table with the kernel's own torso data.
#include "app/toolkit/selectjoints.h"

#include <cstdio>
#include <string>

#include "app/tests/manikinops_fixture.h"
#include "base/memory.h"
#include "testsupport/scoped_env.h"

namespace KORVEL_UNITY_ID {

class SelectJointsTest : public ManikinOpsTest {
 protected:
  void SetUp() override {
    ManikinOpsTest::SetUp();
    if (HasFatalFailure()) return;
    KV_SelectJointsResetState();
    table_ = Id("W_KV_SelectJoints.TF_SelectInfoList");
    ASSERT_NE(table_, 0u);
  }
  void TearDown() override {
    KV_SelectJointsResetState();
    ManikinOpsTest::TearDown();
  }
  std::string Cell(int r, int c) {
    const char* s =
        BdmGetStringIdx(table_, DMA_content, static_cast<DM_UInt>(r), static_cast<DM_UInt>(c));
    return s ? s : "";
  }
  int Rows() { return BdmGetInteger(table_, DMA_rowcount, 0); }
  // Types a name into the empty last row.
  int Type(const std::string& name) {
    const int row = Rows();
    BdmSetStringIdx(table_, DMA_content, static_cast<DM_UInt>(row), 1, name.c_str());
    return KV_SelectJointsModified(row, 1, "");
  }
  // A joint with exactly `dofs` degrees of freedom, "" when none.
  std::string JointWith(int dofs) {
    tListObject list{};
    EXPECT_EQ(KVS_GetJointAngleList(man_, &list.joints), KVSERR_OK);
    std::string found;
    for (long i = 0; i < list.joints.count && found.empty(); ++i) {
      t3DDof limits{};
      if (KVS_GetJointAngleLimits(man_, list.joints.ids[i], &limits) != KVSERR_OK) continue;
      const int n =
          static_cast<int>(limits.dofExists[0] + limits.dofExists[1] + limits.dofExists[2]);
      char* name = nullptr;
      if (n == dofs &&
          KVS_MapId2Name(man_, MPM_JOINT, list.joints.ids[i], OF_GENERIC, &name) == KVSERR_OK) {
        found = name;
        kvsFreeString(&name);
      }
    }
    DestroyListObjectCont(&list, LT_JOINTS);
    return found;
  }
  DM_ID table_ = 0;
};

TEST_F(SelectJointsTest, TypedNamesAndTheJointList) {
  const std::string one = JointWith(1), three = JointWith(3);
  ASSERT_FALSE(one.empty());
  ASSERT_FALSE(three.empty());
  std::string lower = three;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  ASSERT_EQ(Rows(), 2);
  EXPECT_EQ(Type(lower), 0);  // found in capitals
  EXPECT_EQ(Cell(2, 1), three);
  EXPECT_EQ(Type(one), 0);
  EXPECT_EQ(Rows(), 4);
  int dashes = 0;
  for (int c = 3; c <= 5; ++c) dashes += Cell(3, c) == "---";
  EXPECT_EQ(dashes, 2);
  // A name that is no joint: 261, the previous text back.
  const int last = Rows();
  BdmSetStringIdx(table_, DMA_content, static_cast<DM_UInt>(last), 1, "NOJOINT");
  EXPECT_EQ(KV_SelectJointsModified(last, 1, "before"), 261);
  EXPECT_EQ(Cell(last, 1), "before");
  ASSERT_FALSE(boxes_.empty());
  EXPECT_EQ(boxes_.back().text, Text("TX_KV_ERR_261"));
  BdmSetStringIdx(table_, DMA_content, static_cast<DM_UInt>(last), 1, "");
  // The list: both joints, the missing angles 0.0; a row whose name no
  // longer maps is skipped.
  tListObject* list = nullptr;
  ASSERT_EQ(KV_SelectJointsGetValues(&list), 0);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->joints.count, 2);
  long id = 0;
  ASSERT_EQ(KVS_MapName2Id(man_, MPM_JOINT, one.c_str(), &id), KVSERR_OK);
  EXPECT_EQ(list->joints.ids[1], id);
  t3DAngle angles{};
  ASSERT_EQ(KVS_GetJointAngles(man_, id, &angles), KVSERR_OK);
  int zeros = 0;
  for (int k = 0; k < 3; ++k) {
    if (Cell(3, 3 + k) == "---") {
      EXPECT_EQ(list->joints.angles[1][k], 0.0);
      ++zeros;
    } else {
      EXPECT_NEAR(list->joints.angles[1][k], angles[k], 0.05);
    }
  }
  EXPECT_EQ(zeros, 2);
  BdmSetStringIdx(table_, DMA_content, 2, 1, "GONE");
  ASSERT_EQ(KV_SelectJointsGetValues(&list), 0);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->joints.count, 1);
  EXPECT_EQ(list->joints.ids[0], id);
  DestroyListObjectCont(list, LT_JOINTS);
  MemFreeF2(reinterpret_cast<void**>(&list), __FILE__, __LINE__);
  // Deleting keeps the heading and the empty row.
  EXPECT_EQ(KV_SelectJointsDelete(), 0);
  EXPECT_EQ(Rows(), 2);
}

TEST_F(SelectJointsTest, LoadDistributionFollowsTheTable) {
  const double coefficients[6][3] = {{-0.053, -0.268, 23.749}, {-0.133, -0.387, 64.53},
                                     {-0.027, 0.149, 0.532},   {-0.02, 0.685, 11.035},
                                     {0.09, -0.089, 14.961},   {0, 0, 4}};
  double mn = 0, mx = 0, t = 0, w = 0;
  long state = 0;
  ASSERT_EQ(KVS_GetTLCData(man_, &mn, &mx, &t, &state), KVSERR_OK);
  ASSERT_EQ(KVS_GetTorsoAngleData(man_, &mn, &mx, &w, &state), KVSERR_OK);
  for (const auto& [text, mass] : {std::pair<const char*, double>{"75", 75.0}, {"abc", 80.0}}) {
    korvel_test::ScopedEnv env("KORVEL_LOAD_DISTRIBUTION_MASS", text);
    double values[6] = {};
    ASSERT_EQ(KV_LoadDistributionCalculate(man_, values), 0);
    for (int i = 0; i < 6; ++i) {
      const double* k = coefficients[i];
      EXPECT_NEAR(values[i], (k[0] * t + k[1] * (w - 2.2) + k[2]) * 9.81 * mass / 100.0, 1e-9)
          << text << " " << i;
    }
  }
  // The window shows one decimal; without an active manikin error 10.
  korvel_test::ScopedEnv env("KORVEL_LOAD_DISTRIBUTION_MASS", "75");
  EXPECT_EQ(KV_LoadDistributionUpdate(), 0);
  char sixth[32];
  std::snprintf(sixth, sizeof sixth, "%.1f", 4 * 9.81 * 75 / 100.0);
  EXPECT_STREQ(BdmGetStringIdx(Id("W_KV_LoadDistribution.TF_Data"), DMA_content, 7, 2), sixth);
  EXPECT_EQ(KV_LoadDistributionCalculate(man_, nullptr), 3);
  ASSERT_EQ(KVS_DeleteManikin(man_), KVSERR_OK);
  EXPECT_EQ(KV_LoadDistributionUpdate(), 10);
  EXPECT_EQ(KV_LoadDistributionClose(), 0);
}

}  // namespace KORVEL_UNITY_ID
