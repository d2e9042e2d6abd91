// Joint names for the assessments: joints of a hand's link chain, and the
// individual names of generic joint names, from the active manikin or a
// temporary one.
#include "misc/process/mirth/KvsUtilFct.h"

#include <gtest/gtest.h>

#include <string>

#include "base/str.h"
#include "ngkernel/flat_interface/tests/kvs_session.h"

namespace KORVEL_UNITY_ID {

class KvsUtilFct : public kvs_test::KvsSession {};

TEST_F(KvsUtilFct, JointsOfAHandsLinkChain) {
  const long man = Create("Hands");
  ASSERT_GT(man, 0);
  const struct {
    const char* joint;
    const char* element;
    int belongs;
  } cases[] = {
      {"GD1R", "HAR", 1}, {"GK3R", "HAR", 1}, {"GD1L", "HAL", 1},    {"GD1L", "HAR", 0},
      {"GELR", "HAR", 0}, {"GKNR", "HAR", 0}, {"NoJoint", "HAR", 0}, {"GD1R", "NoElement", 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(JointBelongsToElement(man, c.joint, c.element) != 0, c.belongs != 0)
        << c.joint << " " << c.element;
  EXPECT_EQ(JointBelongsToElement(man, nullptr, "HAR"), 0);
}

TEST_F(KvsUtilFct, IndividualNamesFromTheActiveManikin) {
  const long man = Create("Named");
  ASSERT_GT(man, 0);
  ASSERT_EQ(KVS_SetActiveManikin(man), KVSERR_OK);
  long id = 0;
  ASSERT_EQ(KVS_MapName2Id(man, MPM_JOINT, "GELR", &id), KVSERR_OK);
  char* individual = nullptr;
  const std::string expected =
      KVS_MapId2Name(man, MPM_JOINT, id, OF_INDIVIDUAL, &individual) == KVSERR_OK && individual
          ? individual
          : "GELR";
  StrFreeF2(&individual, __FILE__, __LINE__);
  EXPECT_EQ(std::string(GetIndividualJointName("GELR")), expected);
  EXPECT_STREQ(GetIndividualJointName("NotAJoint"), "NotAJoint");
}

TEST_F(KvsUtilFct, WithoutAManikinATemporaryOneIsMadeAndDeleted) {
  long active = 0;
  ASSERT_NE(KVS_GetActiveManikin(&active), KVSERR_OK);
  EXPECT_STREQ(GetIndividualJointName("NotAJoint"), "NotAJoint");
  EXPECT_NE(KVS_GetActiveManikin(&active), KVSERR_OK);  // deleted again
  tManikinList all{};
  ASSERT_EQ(KVS_GetAllManikins(&all), KVSERR_OK);
  EXPECT_EQ(all.count, 0);
  DestroyListObjectCont(reinterpret_cast<tListObject*>(&all), LT_MANIKINS);
  // The map came from a typology man: a manikin of the same kind names the
  // knee alike.
  const std::string name = GetIndividualJointName("GKNL");
  const long man = Create("Later");
  ASSERT_GT(man, 0);
  long id = 0;
  ASSERT_EQ(KVS_MapName2Id(man, MPM_JOINT, "GKNL", &id), KVSERR_OK);
  char* individual = nullptr;
  const std::string expected =
      KVS_MapId2Name(man, MPM_JOINT, id, OF_INDIVIDUAL, &individual) == KVSERR_OK && individual
          ? individual
          : "GKNL";
  StrFreeF2(&individual, __FILE__, __LINE__);
  EXPECT_EQ(name, expected);
}

}  // namespace KORVEL_UNITY_ID
