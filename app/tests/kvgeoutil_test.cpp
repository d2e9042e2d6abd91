// Geometry put into the environment: every listed object registered in
// environment 1 with a display object that the environment shows, the
// entries that are skipped, and the refusals.
#include "app/toolkit/kvgeoutil.h"

#include <gtest/gtest.h>

#include "app/tests/shell_fixture.h"
#include "app/toolkit/geostat.h"

namespace KORVEL_UNITY_ID {

using GeoUtilTest = WorkspaceSceneTest;

TEST_F(GeoUtilTest, ListedObjectsAreRegisteredAndShown) {
  KDS_EnvironRec* environment = KV_DisplayEnvironmentRecord(env_);
  ASSERT_NE(environment, nullptr);
  const struct {
    long type;
    unsigned long id;
  } objects[] = {{GT_POINT, point_},         {GT_LINE_SEGMENT, segment_}, {GT_PLANE, plane_},
                 {GT_BSPLINE_CURVE, curve_}, {GT_GROUP, group_},          {GT_POINT, groupPoint_}};
  for (const auto& o : objects) {
    const int graph = GraphOf(o.type, o.id);
    ASSERT_NE(graph, 0) << o.type;
    KDS_EnvironObjRec* record = KV_DisplayEnvObjectRecord(graph);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->key[0], o.type);
    EXPECT_EQ(record->key[1], static_cast<int32_t>(o.id));
    int32_t displayed = 0;
    ASSERT_EQ(KDS_EnvironObj_IsDisplayed(record, &displayed), 0);
    EXPECT_EQ(displayed, 1);
  }
}

// Null lists and a missing environment are refused (a list is there: the
// geometry counts as modified); an entry already
// registered, an identifier the store does not know and a negative one are
// skipped without harm.
TEST_F(GeoUtilTest, RefusalsAndSkippedEntries) {
  const tGeoIDList none{0, nullptr, nullptr, nullptr};
  const tIDList noIds{0, nullptr};
  EXPECT_EQ(KV_AddObjectsToEnvironment(nullptr, &noIds), 3);
  EXPECT_EQ(KV_AddObjectsToEnvironment(&none, nullptr), 3);
  // Even an empty call marks the geometry as modified.
  KV_SetGeoStat(KV_GEOSTAT_SAVED, "cell");
  EXPECT_EQ(KV_AddObjectsToEnvironment(&none, &noIds), 0);
  int status = 0;
  ASSERT_EQ(KV_GetGeoStat(&status), 0);
  EXPECT_EQ(status, KV_GEOSTAT_MODIFIED);

  const int before = GraphOf(GT_POINT, point_);
  long types[1] = {GT_POINT};
  long locals[1] = {static_cast<long>(point_)};
  const tGeoIDList again{1, types, locals, nullptr};
  long globals[3] = {static_cast<long>(point_), 987654, -4};
  const tIDList mixed{3, globals};
  EXPECT_EQ(KV_AddObjectsToEnvironment(&again, &mixed), 0);
  EXPECT_EQ(GraphOf(GT_POINT, point_), before);
  int count = 0;
  int* ids = nullptr;
  ASSERT_EQ(KV_GraphAdminGetAllEnvObjGraphIDs(env_, GT_POINT, &count, &ids), 0);
  EXPECT_EQ(count, 2);  // the scene's two points
  MemFreeF2(&ids, __FILE__, __LINE__);

  ASSERT_EQ(KV_GraphAdminDeleteEnvironment(env_), 0);
  EXPECT_EQ(KV_AddObjectsToEnvironment(&again, &noIds), 23);
}

}  // namespace KORVEL_UNITY_ID
