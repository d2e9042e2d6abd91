// The geometry-name selection model over the scene: typed names upper-cased
// and looked up, picks that write and highlight the name, and the parent
// group offered with bit 0x400000.
#include "app/toolkit/kvgeonameselect.h"

#include <gtest/gtest.h>

#include "app/tests/selmodel_fixture.h"
#include "app/toolkit/geostat.h"
#include "app/toolkit/kvgeoutil.h"
#include "base/str.h"

namespace KORVEL_UNITY_ID {

class GeoNameSelect : public SelModelScene {
 protected:
  static void Name(const char* name, void*) {
    calls_.order.push_back("name");
    calls_.names.push_back(name);
  }
  int Mode(unsigned long id) {
    int mode = -1;
    EXPECT_EQ(KV_GetHighlight_Element(id, &mode), 0);
    return mode;
  }
  // An upper-case point shown in the environment.
  unsigned long UpperPoint() {
    unsigned long local = 0, id = 0;
    long changed = 0;
    char* unique = nullptr;
    EXPECT_EQ(KGS_Create(GT_POINT, 0, "PT_NAMED", &changed, &local, &id, &unique), 0);
    StrFreeF2(&unique, __FILE__, __LINE__);
    EXPECT_EQ(set_point(id, 100, 900, 500), 0);
    long globals[1] = {static_cast<long>(id)};
    const tIDList list{1, globals};
    const tGeoIDList none{0, nullptr, nullptr, nullptr};
    EXPECT_EQ(KV_AddObjectsToEnvironment(&none, &list), 0);
    return id;
  }
};

TEST_F(GeoNameSelect, TypedNamesAreUpperCased) {
  const unsigned long id = UpperPoint();
  const DM_ID e = Entry("M_GeoNameSelect");
  ASSERT_EQ(KV_GeometryNameSelectInit(e, Name, Error, nullptr, 0x100 | 0x400), 0);
  struct Case {
    const char* typed;
    const char* shown;
    int rc;
  };
  const Case cases[] = {
      {"pt_named", "PT_NAMED", 0},
      {"  Pt_Named ", "PT_NAMED", 0},
      {"no_such", "NO_SUCH", 132},
      {"", "", 132},
  };
  for (const Case& c : cases) {
    calls_ = ModelCalls{};
    SetText(e, "ET_Name", c.typed);
    EXPECT_EQ(KV_GeometryNameSelectETModified(e), c.rc) << c.typed;
    EXPECT_EQ(Text(e, "ET_Name"), c.shown) << c.typed;
    if (c.rc == 0) {
      EXPECT_EQ(calls_.names, std::vector<std::string>{c.shown});
    } else {
      EXPECT_EQ(calls_.errors, std::vector<int>{c.rc});
    }
  }
  // A type outside the mask.
  ASSERT_EQ(KV_GeometryNameSelectInit(e, Name, Error, nullptr, 0x400), 0);
  SetText(e, "ET_Name", "pt_named");
  EXPECT_EQ(KV_GeometryNameSelectETModified(e), 47);
  const char* name = nullptr;
  ASSERT_EQ(KV_GeometryNameSelectGetGeoName(e, &name), 0);
  EXPECT_STREQ(name, "PT_NAMED");
  EXPECT_EQ(KV_GeometryNameSelectGetGeoName(e, nullptr), 3);
  // Not picking: no highlight.
  EXPECT_EQ(Mode(id), 1);
}

// A pick writes the picked name and moves the highlight; a typed name
// moves it while the pick runs; the end of the pick removes it.
TEST_F(GeoNameSelect, PicksWriteAndHighlightTheName) {
  const DM_ID e = Entry("M_GeoNameSelect");
  ASSERT_EQ(KV_GeometryNameSelectInit(e, Name, Error, nullptr, 0x100), 0);
  SetText(e, "ET_Name", "P_Scene");
  ASSERT_EQ(KV_GeometryNameSelectInitSel(e), 0);
  EXPECT_EQ(KV_GeometryNameSelectIsInit(e), 1);
  EXPECT_EQ(Mode(point_), 0);  // the typed name is highlighted
  ClickOn(kGroupPoint);
  EXPECT_EQ(calls_.names, std::vector<std::string>{"P_SceneGroup"});
  EXPECT_EQ(Text(e, "ET_Name"), "P_SceneGroup");
  EXPECT_EQ(Mode(point_), 1);
  EXPECT_EQ(Mode(groupPoint_), 0);
  ASSERT_EQ(KV_GeometryNameSelectSetGeoName(e, "P_Scene"), 0);
  EXPECT_EQ(Mode(point_), 0);
  EXPECT_EQ(Mode(groupPoint_), 1);
  ASSERT_EQ(KV_GeometryNameSelectClearGeoName(e), 0);
  EXPECT_EQ(Mode(point_), 1);
  ClickOn(kPoint);
  EXPECT_EQ(Mode(point_), 0);
  ASSERT_EQ(KV_GeometryNameSelectCancel(), 0);
  EXPECT_EQ(KV_GeometryNameSelectIsInit(e), 0);
  EXPECT_EQ(Mode(point_), 1);
  EXPECT_TRUE(Visible(e, "PB_Select"));
}

// With bit 0x400000 the user chooses the level: the group's name is
// written, its members highlighted, and handed to the name callback.
TEST_F(GeoNameSelect, ParentGroupOffered) {
  const DM_ID e = Entry("M_GeoNameSelect");
  ASSERT_EQ(KV_GeometryNameSelectInit(e, Name, Error, nullptr, 0x100 | 0x400000), 0);
  ASSERT_EQ(KV_GeometryNameSelectInitSel(e), 0);
  ClickOn(kGroupPoint);
  // The picked point lies in the group: the level is asked for.
  EXPECT_TRUE(calls_.names.empty());
  const DM_ID list = Id("W_KV_GeoParentSel.LB_Parents");
  EXPECT_TRUE(BdmGetBoolean(Id("W_KV_GeoParentSel"), DMA_visible, 0));
  ASSERT_EQ(BdmGetInteger(list, DMA_itemcount, 0), 2);
  EXPECT_STREQ(BdmGetStringEx(list, DMA_content, 1, 0), "P_SceneGroup");
  EXPECT_STREQ(BdmGetStringEx(list, DMA_content, 2, 0), "G_Scene");
  ASSERT_EQ(KV_GeoParentSelected(2), 0);
  EXPECT_EQ(calls_.names, std::vector<std::string>{"G_Scene"});
  EXPECT_EQ(Text(e, "ET_Name"), "G_Scene");
  EXPECT_EQ(Mode(groupPoint_), 0);
  KV_GeometryNameSelectCancel();
  EXPECT_EQ(Mode(groupPoint_), 1);
}

}  // namespace KORVEL_UNITY_ID
