// Target objects through the flat interface: the frame around the
// archive (presets, null pointers, initialisation), finding and deleting
// by name, and the types without target object.
#include <gtest/gtest.h>

#include "ngkernel/flat_interface/kvs.h"
#include "ngkernel/flat_interface/kvs_geo_objects.h"
#include "ngkernel/flat_interface/kvs_id.h"
#include "ngkernel/flat_interface/tests/kvs_session.h"

namespace KORVEL_UNITY_ID {

class KvsGeoObjTest : public kvs_test::KvsSession {
 protected:
  static kvs_geometry_object Point(const char* name, double x) {
    kvs_geometry_object o{};
    o.name = const_cast<char*>(name);
    o.type = GT_POINT;
    o.data.point = {x, 2, 3};
    return o;
  }
};

TEST_F(KvsGeoObjTest, DefineFindAndDelete) {
  kvs_geometry_object a = Point("A", 1);
  kvs_geometry_object b = Point("B", 2);
  long id_a = 0, id_b = 0, found = 0;
  ASSERT_EQ(KVS_DefineTargetRestriObject(0, &a, &id_a), KVSERR_OK);
  ASSERT_EQ(KVS_DefineTargetRestriObject(0, &b, &id_b), KVSERR_OK);
  EXPECT_NE(id_a, id_b);
  EXPECT_TRUE(KvsId::getGeometryObject(id_a).isValid());
  ASSERT_EQ(KVS_GetTargetRestriObjectId(0, "B", &found), KVSERR_OK);
  EXPECT_EQ(found, id_b);
  EXPECT_EQ(KVS_GetTargetRestriObjectId(0, "C", &found), KVSERR_UNKNOWN_TARGET_OBJECT);

  ASSERT_EQ(KVS_DelTargetRestriObject(0, "A"), KVSERR_OK);
  EXPECT_EQ(KVS_DelTargetRestriObject(0, "A"), KVSERR_UNKNOWN_TARGET_OBJECT);
  EXPECT_FALSE(KvsId::getGeometryObject(id_a).isValid());
  ASSERT_EQ(KVS_DelAllTargetRestriObject(), KVSERR_OK);
  EXPECT_EQ(KVS_GetTargetRestriObjectId(0, "B", &found), KVSERR_UNKNOWN_TARGET_OBJECT);
  EXPECT_EQ(KVS_DelAllTargetRestriObject(), KVSERR_OK);  // empty archive
}

TEST_F(KvsGeoObjTest, RefusedRecordsLeaveMinusOne) {
  const struct {
    int type;
    const char* name;
    long code;
  } cases[] = {
      {GT_POLYNOMIAL_CURVE, "P", KVSERR_UNKNOWN_OBJECT_TYPE},
      {GT_POLYNOMIAL_SURFACE, "P", KVSERR_UNKNOWN_OBJECT_TYPE},
      {GT_TRIANGLE_LIST, "P", KVSERR_UNKNOWN_OBJECT_TYPE},
      {GT_POINT, "", KVSERR_DEFINE_TARGET_OBJECT},
      {GT_POINT, nullptr, KVSERR_DEFINE_TARGET_OBJECT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    kvs_geometry_object o{};
    o.name = const_cast<char*>(c.name);
    o.type = c.type;
    long id = 0;
    EXPECT_EQ(KVS_DefineTargetRestriObject(0, &o, &id), c.code);
    EXPECT_EQ(id, -1);
  }
  long id = 0;
  kvs_geometry_object o = Point("A", 1);
  EXPECT_EQ(KVS_DefineTargetRestriObject(0, nullptr, &id), KVSERR_NULL_POINTER);
  EXPECT_EQ(KVS_DefineTargetRestriObject(0, &o, nullptr), KVSERR_NULL_POINTER);
  EXPECT_EQ(KVS_GetTargetRestriObjectId(0, nullptr, &id), KVSERR_NULL_POINTER);
  EXPECT_EQ(KVS_DelTargetRestriObject(0, nullptr), KVSERR_NULL_POINTER);
}

TEST(KvsGeoObjFrame, NeedsTheInterfaceOpen) {
  kvs_geometry_object o{};
  o.name = const_cast<char*>("A");
  o.type = GT_POINT;
  long id = 0;
  EXPECT_EQ(KVS_DefineTargetRestriObject(0, &o, &id), KVSERR_NOT_INITIALIZED);
  EXPECT_EQ(id, -1);
  EXPECT_EQ(KVS_DelAllTargetRestriObject(), KVSERR_NOT_INITIALIZED);
  EXPECT_EQ(KVS_GetTargetRestriObjectId(0, "A", &id), KVSERR_NOT_INITIALIZED);
}

}  // namespace KORVEL_UNITY_ID
