// Roles through the flat interface: the role table, the role a manikin
// carries, and all of it before the interface is opened.
#include <gtest/gtest.h>

#include <string>

#include "base/str.h"
#include "ngkernel/flat_interface/tests/kvs_session.h"
#include "ngkernel/interface/roles.h"

namespace KORVEL_UNITY_ID {

using NSKorvel::NSInterface::IRoleFactory;
using NSKorvel::NSInterface::IUserdefRangeOfMotionFactory;

// One role as KVS_GetRole gives it, texts copied and freed.
struct Role {
  // The tests expect no field to be -7, so a number that the call fails to write shows up as a
  // failed comparison.
  long model = -7, flexibility = -7, seat = -7;
  std::string userdef, flexibility_name, point, posture;
  // A null text and an empty one both leave the string empty in a new Role; only these flags tell
  // them apart. In a Role used twice, a null output sets the flag but leaves the earlier text in
  // the string, so check the flag first.
  bool userdef_null = false, flexibility_null = false, point_null = false, posture_null = false;
};

long getRole(const char* name, Role& role) {
  // The outputs start as a non-null dummy pointer, so a null found afterwards was written by the
  // call. Starting from nullptr, an output that was never written would pass for a null one.
  char* texts[4] = {reinterpret_cast<char*>(1), reinterpret_cast<char*>(1),
                    reinterpret_cast<char*>(1), reinterpret_cast<char*>(1)};
  const long result = KVS_GetRole(name, &role.model, &texts[0], &role.flexibility, &texts[1],
                                  &role.seat, &texts[2], &texts[3]);
  // After a failure the texts may still hold the dummy pointer, so they must be neither copied nor
  // freed.
  if (result != KVSERR_OK) return result;
  // Both arrays follow the order of the text outputs in the call above: user model, flexibility
  // name, point, posture. A change to one order needs the same change in the others.
  std::string* out[4] = {&role.userdef, &role.flexibility_name, &role.point, &role.posture};
  bool* null[4] = {&role.userdef_null, &role.flexibility_null, &role.point_null,
                   &role.posture_null};
  for (int i = 0; i < 4; ++i) {
    *null[i] = texts[i] == nullptr;
    if (texts[i]) {
      *out[i] = texts[i];
      // The text belongs to the caller once the call succeeds, and is released as soon as it is
      // copied.
      StrFreeF2(&texts[i], __FILE__, __LINE__);
    }
  }
  return result;
}

// Gives "<null>" both for a failed call and for a manikin without a role name; the caller tells
// them apart by the result code.
std::string roleName(long manikin, long* result) {
  char* name = reinterpret_cast<char*>(1);
  *result = KVS_GetRoleName(manikin, &name);
  // The code is tested before the pointer, because after a failure the name may still be the dummy
  // value.
  if (*result != KVSERR_OK || !name) return "<null>";
  std::string copy = name;
  StrFreeF2(&name, __FILE__, __LINE__);
  return copy;
}

class KvsRolesTest : public kvs_test::KvsSession {
 protected:
  // Roles outlive KVS_End, so closing the interface would leave them for the next test. Deleting a
  // role that does not exist succeeds, so the whole list can run after each test, whichever roles
  // it made. A new role name used in a test belongs in this list.
  ~KvsRolesTest() override {
    for (const char* name : {"r1", "r2", "userdef"}) KVS_DelRole(name);
    IUserdefRangeOfMotionFactory::instance().deleteRange("MyRange");
  }
};

TEST_F(KvsRolesTest, RoleTable) {
  // Only a name: every name empty, every text output null.
  ASSERT_EQ(KVS_CreateRole("r1", PM_UNKNOWN, nullptr, FLEX_NONE, nullptr, ST_UNKNOWN_SEATTYPE,
                           nullptr, nullptr),
            KVSERR_OK);
  Role role;
  ASSERT_EQ(getRole("r1", role), KVSERR_OK);
  EXPECT_EQ(role.model, PM_UNKNOWN);
  EXPECT_EQ(role.seat, ST_UNKNOWN_SEATTYPE);
  EXPECT_EQ(role.flexibility, FLEX_NONE);
  EXPECT_TRUE(role.userdef_null && role.flexibility_null && role.point_null && role.posture_null);
  // The table itself holds an empty posture name; the flat interface turns it into a null output.
  EXPECT_EQ(IRoleFactory::instance().findRole("r1").getPostureModel(), "");

  // Everything given; a flexibility name replaces the constant.
  ASSERT_EQ(KVS_CreateRole("r2", PM_CAR, "MyModel", FLEX_KAPANDJI, "Damon50thPercentile", ST_VESTRA,
                           "PHPT", "Sitting"),
            KVSERR_OK);
  ASSERT_EQ(getRole("r2", role), KVSERR_OK);
  EXPECT_EQ(role.model, PM_CAR);
  EXPECT_EQ(role.userdef, "MyModel");
  // FLEX_KAPANDJI was passed along with a name, and the constant belonging to the name comes back.
  EXPECT_EQ(role.flexibility, FLEX_DAMON_50TH_PERCENTILE);
  EXPECT_TRUE(role.flexibility_null);  // no user-defined range
  EXPECT_EQ(role.seat, ST_VESTRA);
  EXPECT_EQ(role.point, "PHPT");
  EXPECT_EQ(role.posture, "Sitting");

  // Made again: the values left out are the defaults, not the first call's.
  ASSERT_EQ(KVS_CreateRole("r2", PM_STANDING_RIGHT, nullptr, FLEX_KAPANDJI, nullptr, ST_AVERAGE,
                           nullptr, "Standing"),
            KVSERR_OK);
  // A new Role, so that nothing read for the first "r2" can be taken for a result of the second
  // call.
  Role again;
  ASSERT_EQ(getRole("r2", again), KVSERR_OK);
  EXPECT_EQ(again.model, PM_STANDING_RIGHT);
  EXPECT_TRUE(again.userdef_null);
  EXPECT_EQ(again.flexibility, FLEX_KAPANDJI);
  EXPECT_EQ(again.seat, ST_AVERAGE);
  EXPECT_TRUE(again.point_null);
  EXPECT_EQ(again.posture, "Standing");
  int count = 0;
  // A lookup by name could not show a second entry, so the whole list is searched; each match adds
  // 1.
  for (const auto& r : IRoleFactory::instance().listRoles()) count += r.getName() == "r2";
  EXPECT_EQ(count, 1);

  // A user-defined range of motion comes back as FLEX_USERDEFINED and its name.
  ASSERT_TRUE(IUserdefRangeOfMotionFactory::instance().createNew("MyRange").isValid());
  ASSERT_EQ(KVS_CreateRole("userdef", PM_CAR, nullptr, FLEX_NONE, "MyRange", ST_AVERAGE, nullptr,
                           nullptr),
            KVSERR_OK);
  ASSERT_EQ(getRole("userdef", role), KVSERR_OK);
  // As with "r2", the name decides: FLEX_NONE was passed, yet the role reads back as user-defined.
  EXPECT_EQ(role.flexibility, FLEX_USERDEFINED);
  EXPECT_EQ(role.flexibility_name, "MyRange");

  // Null outputs are values not wanted; an unknown constant has no name.
  EXPECT_EQ(KVS_GetRole("r2", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
            KVSERR_OK);
  // "r1" still exists here and is overwritten. Model 12345 and seat -4 are accepted and read back
  // as the unknown constants; for flexibility 99 only the success of the calls is checked.
  ASSERT_EQ(KVS_CreateRole("r1", 12345, nullptr, 99, nullptr, -4, nullptr, nullptr), KVSERR_OK);
  ASSERT_EQ(getRole("r1", role), KVSERR_OK);
  EXPECT_EQ(role.model, PM_UNKNOWN);
  EXPECT_EQ(role.seat, ST_UNKNOWN_SEATTYPE);

  // Deleted: gone, and deleting again is no failure.
  ASSERT_EQ(KVS_DelRole("r2"), KVSERR_OK);
  EXPECT_EQ(getRole("r2", role), KVSERR_INVALID_PARAMETER);
  EXPECT_EQ(KVS_DelRole("r2"), KVSERR_OK);
  EXPECT_EQ(KVS_CreateRole(nullptr, PM_CAR, nullptr, 0, nullptr, ST_AVERAGE, nullptr, nullptr),
            KVSERR_NULL_POINTER);
  // The same nulls succeed with the name "r2" above, so the name is the one argument that must be
  // given.
  EXPECT_EQ(KVS_GetRole(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
            KVSERR_NULL_POINTER);
  EXPECT_EQ(KVS_DelRole(nullptr), KVSERR_NULL_POINTER);
}

TEST_F(KvsRolesTest, RoleOfAManikin) {
  const long id = Create("a");
  ASSERT_GT(id, 0);
  long result = -1;
  // A new manikin has no role name, which counts as success with a null output and not as an
  // error.
  EXPECT_EQ(roleName(id, &result), "<null>");
  EXPECT_EQ(result, KVSERR_OK);
  // No test here creates a role "Driver"; the name is stored on the manikin without one being made
  // first.
  ASSERT_EQ(KVS_SetRoleName(id, "Driver"), KVSERR_OK);
  EXPECT_EQ(roleName(id, &result), "Driver");
  ASSERT_EQ(KVS_SetRoleName(id, nullptr), KVSERR_OK);
  EXPECT_EQ(roleName(id, &result), "<null>");

  // Applying: an unknown role changes nothing; a known one names the manikin.
  ASSERT_EQ(KVS_SetRoleName(id, "before"), KVSERR_OK);
  // Applying a missing role gives a different code from reading one, which returns
  // KVSERR_INVALID_PARAMETER.
  EXPECT_EQ(KVS_ApplyRole(id, "NoSuchRole"), KVSERR_UNSPECIFIED_ERROR);
  EXPECT_EQ(roleName(id, &result), "before");
  ASSERT_EQ(
      KVS_CreateRole("r1", PM_CAR, nullptr, FLEX_KAPANDJI, nullptr, ST_AVERAGE, nullptr, nullptr),
      KVSERR_OK);
  EXPECT_EQ(KVS_ApplyRole(id, "r1"), KVSERR_OK);
  EXPECT_EQ(roleName(id, &result), "r1");

  EXPECT_EQ(KVS_ApplyRole(id, nullptr), KVSERR_NULL_POINTER);
  EXPECT_EQ(KVS_GetRoleName(id, nullptr), KVSERR_NULL_POINTER);
  // This test creates a single manikin, so id + 100 stands for none.
  EXPECT_EQ(KVS_SetRoleName(id + 100, "x"), KVSERR_NO_ACTIVE_MANIKIN);
  EXPECT_EQ(KVS_ApplyRole(id + 100, "r1"), KVSERR_NO_ACTIVE_MANIKIN);
}

TEST_F(KvsRolesTest, RolesWorkOutsideTheSession) {
  ASSERT_EQ(
      KVS_CreateRole("r1", PM_CAR, nullptr, FLEX_KAPANDJI, nullptr, ST_AVERAGE, nullptr, nullptr),
      KVSERR_OK);
  ASSERT_EQ(KVS_End(), KVSERR_OK);
  Role role;
  EXPECT_EQ(getRole("r1", role), KVSERR_OK);  // outlives KVS_End
  EXPECT_EQ(role.model, PM_CAR);
  EXPECT_EQ(
      KVS_CreateRole("r2", PM_CAR, nullptr, FLEX_KAPANDJI, nullptr, ST_AVERAGE, nullptr, nullptr),
      KVSERR_OK);
  EXPECT_EQ(KVS_DelRole("r2"), KVSERR_OK);
  long result = 0;
  // Only the code matters here, so the returned text is dropped. Unlike the role table, manikins
  // are not available once the interface is closed.
  roleName(1, &result);
  EXPECT_EQ(result, KVSERR_NO_ACTIVE_MANIKIN);
  // Opened again so that the test leaves the interface as it found it.
  ASSERT_EQ(KVS_Init(), KVSERR_OK);
}

}  // namespace KORVEL_UNITY_ID
