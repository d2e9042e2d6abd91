// Geometry status, highlighting of objects and groups, and the choice of the
// group level of a picked object, over the scene fixture.
#include "app/toolkit/geostat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/tests/shell_fixture.h"
#include "base/str.h"
#include "graphic/kdsenviron.h"

namespace KORVEL_UNITY_ID {

TEST(GeoStat, StatusAndDataSetName) {
  int status = 0;
  ASSERT_EQ(KV_SetGeoStat(KV_GEOSTAT_SAVED, "seat_a"), 0);
  ASSERT_EQ(KV_GetGeoStat(&status), 0);
  EXPECT_EQ(status, KV_GEOSTAT_SAVED);
  char* name = nullptr;
  ASSERT_EQ(KV_GetGeoDataSetName(&name), 0);
  ASSERT_NE(name, nullptr);
  EXPECT_STREQ(name, "seat_a");
  StrFreeF2(&name, __FILE__, __LINE__);
  // Other states keep the name; a saved state without one drops it.
  KV_SetGeoStat(KV_GEOSTAT_MODIFIED, "other");
  ASSERT_EQ(KV_GetGeoDataSetName(&name), 0);
  EXPECT_STREQ(name, "seat_a");
  StrFreeF2(&name, __FILE__, __LINE__);
  KV_SetGeoStat(KV_GEOSTAT_SAVED, nullptr);
  ASSERT_EQ(KV_GetGeoDataSetName(&name), 0);
  EXPECT_EQ(name, nullptr);
  EXPECT_EQ(KV_GetGeoStat(nullptr), 3);
  EXPECT_EQ(KV_GetGeoDataSetName(nullptr), 3);
  KV_SetGeoStat(KV_GEOSTAT_EMPTY, nullptr);
}

class GeoScene : public WorkspaceSceneTest {
 protected:
  int Mode(unsigned long id) {
    int mode = -1;
    EXPECT_EQ(KV_GetHighlight_Element(id, &mode), 0);
    return mode;
  }
  static std::vector<std::string> chosen_;
  static int Chosen(const char* name) {
    chosen_.push_back(name);
    return 7;
  }
};
std::vector<std::string> GeoScene::chosen_;

TEST_F(GeoScene, HighlightObjectsAndGroups) {
  EXPECT_EQ(Mode(point_), 1);
  ASSERT_EQ(KV_SetHighlight_Element(point_, 0), 0);
  EXPECT_EQ(Mode(point_), 0);
  // The display object itself says so.
  int32_t shown = -1;
  ASSERT_EQ(
      KDS_EnvironObj_GetHighLightMode(KV_DisplayEnvObjectRecord(GraphOf(GT_POINT, point_)), &shown),
      0);
  EXPECT_EQ(shown, 0);
  ASSERT_EQ(KV_SetHighlight_Element(point_, 1), 0);
  EXPECT_EQ(Mode(point_), 1);
  // A group passes the mode to its members; it has no mode of its own.
  ASSERT_EQ(KV_SetHighlight_Element(group_, 0), 0);
  EXPECT_EQ(Mode(groupPoint_), 0);
  EXPECT_EQ(Mode(segment_), 1);
  int mode = 0;
  EXPECT_EQ(KV_GetHighlight_Element(group_, &mode), 1);
  EXPECT_EQ(KV_GetHighlight_Element(987654321, &mode), 1);
  EXPECT_EQ(KV_SetHighlight_Element(987654321, 0), 1);
  // A store object that is not shown has no display object.
  unsigned long local = 0, hidden = 0;
  long changed = 0;
  char* unique = nullptr;
  ASSERT_EQ(KGS_Create(GT_POINT, 0, "P_NotShown", &changed, &local, &hidden, &unique), 0);
  StrFreeF2(&unique, __FILE__, __LINE__);
  ASSERT_EQ(set_point(hidden, 1, 2, 3), 0);
  EXPECT_EQ(KV_SetHighlight_Element(hidden, 0), 23);
}

TEST_F(GeoScene, ParentChoice) {
  chosen_.clear();
  // Outside every group the name goes to the callback at once.
  EXPECT_EQ(KV_SelectGeoParent("P_Scene", Chosen), 7);
  EXPECT_EQ(chosen_, std::vector<std::string>{"P_Scene"});
  EXPECT_EQ(KV_SelectGeoParent("NO_SUCH_OBJECT", Chosen), 1);
  // In a group the window offers the object and its group.
  chosen_.clear();
  ASSERT_EQ(KV_SelectGeoParent("P_SceneGroup", Chosen), 0);
  EXPECT_TRUE(chosen_.empty());
  const DM_ID window = Id("W_KV_GeoParentSel");
  const DM_ID list = Id("W_KV_GeoParentSel.LB_Parents");
  EXPECT_TRUE(BdmGetBoolean(window, DMA_visible, 0));
  ASSERT_EQ(BdmGetInteger(list, DMA_itemcount, 0), 2);
  EXPECT_STREQ(BdmGetStringEx(list, DMA_content, 1, 0), "P_SceneGroup");
  EXPECT_STREQ(BdmGetStringEx(list, DMA_content, 2, 0), "G_Scene");
  // The user chooses the group.
  EXPECT_EQ(KV_GeoParentSelected(2), 0);
  EXPECT_EQ(chosen_, std::vector<std::string>{"G_Scene"});
  EXPECT_FALSE(BdmGetBoolean(window, DMA_visible, 0));
  // A second choice without a new start calls nothing.
  EXPECT_EQ(KV_GeoParentSelected(1), 0);
  EXPECT_EQ(chosen_.size(), 1u);
}

}  // namespace KORVEL_UNITY_ID
