// The geometry groups window: creating (taken and invalid names, the
// query), the list without layer -99, the element table, adding by picks
// (the target itself refused and counted, duplicates once, protected
// objects skipped), removing and ungrouping as one undo action each.
#include "app/geometry/geogroups.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/geometry/kvlayer.h"
#include "app/tests/geoenv_fixture.h"
#include "app/toolkit/geostat.h"
#include "miscgeom/proptools.h"

namespace KORVEL_UNITY_ID {

class GeoGroupsTest : public GeoEnvTest {
 protected:
  void TearDown() override {
    KV_GeomGroupsClose();
    KV_GeomGroupSwitchBypassFlag(0);
    PM_ManagerClear();
    GeoEnvTest::TearDown();
  }
  void Name(const char* text) {
    BdmSetString(Id("W_KV_GeometryGroups.M_ET_GroupName"), DMA_content, 0, text);
  }
  std::vector<std::string> Listed() {
    DM_ID list = Id("W_KV_GeometryGroups.M_LB_ListOfGroups");
    std::vector<std::string> out;
    for (int k = 1; k <= BdmGetInteger(list, DMA_itemcount, 0); ++k)
      out.push_back(BdmGetStringIdx(list, DMA_content, k, 0));
    return out;
  }
  DM_ID Table() { return Id("W_KV_GeometryGroups.M_GB_GroupElem.M_TF_GroupElements"); }
  std::vector<std::string> Elements() {
    std::vector<std::string> out;
    for (int r = 2; r <= BdmGetInteger(Table(), DMA_rowcount, 0); ++r) {
      const char* t = BdmGetStringIdx(Table(), DMA_content, r, 1);
      if (t && *t) out.push_back(t);
    }
    return out;
  }
  static unsigned long FatherOf(unsigned long id) {
    unsigned long fl = 0, fg = 0;
    char* n = nullptr;
    KGS_GetFather(id, &fl, &fg, &n);
    StrFreeF2(&n, __FILE__, __LINE__);
    return fg;
  }
  static void Protect(unsigned long id, int key) {
    PM_Property* set = nullptr;
    ASSERT_EQ(PM_PropertyNew(&set), 0);
    ASSERT_EQ(PM_PropertyAdd(set, key), 0);
    ASSERT_EQ(PM_ManagerRegisterPropByIndex(id, set), 0);
    PM_PropertyFree(&set);
  }
  int PickAll(const std::vector<unsigned long>& ids) {
    KDS_InputList pick{0, nullptr};
    for (unsigned long id : ids)
      EXPECT_EQ(KV_EnterKDSObjectData(env_, TypeOf(id), static_cast<long>(id), &pick, 0), 0);
    const int rc = KV_GeomGroupElemAdd_Picked(&pick);
    KDS_Input_DeleteList(&pick);
    return rc;
  }
};

TEST_F(GeoGroupsTest, CreateAndList) {
  MakeGroup("GG_HIDDEN");
  ASSERT_EQ(KGS_SetLayer(IdOf("GG_HIDDEN"), KV_GetDefaultLayer(3)), 0);
  PressBoxButton("Yes");
  Name("gg_new");
  ASSERT_EQ(KV_GeomGroup_CreateRequest(), 0);
  const unsigned long g = IdOf("GG_NEW");
  ASSERT_NE(g, 0u);
  EXPECT_EQ(TypeOf(g), GT_GROUP);
  EXPECT_EQ(KV_UndoCount(), 1);
  const std::vector<std::string> listed = Listed();
  EXPECT_NE(std::find(listed.begin(), listed.end(), "GG_NEW"), listed.end());
  EXPECT_EQ(std::find(listed.begin(), listed.end(), "GG_HIDDEN"), listed.end());
  for (const std::string& n : listed) EXPECT_FALSE(n.empty());
  PressBox(1);
  struct Case {
    const char* name;
    int rc;
  } cases[] = {{"GG_NEW", 48}, {"A\xC3\xA4", 157}, {"", 143}};
  for (const Case& c : cases) {
    Name(c.name);
    EXPECT_EQ(KV_GeomGroup_Create(), c.rc) << c.name;
  }
  MakePoint("GG_PT", 1);
  Name("gg_pt");
  EXPECT_EQ(KV_GeomGroup_CreateRequest(), 172);
  PressBoxButton("No");
  Name("GG_NOT_MADE");
  EXPECT_EQ(KV_GeomGroup_CreateRequest(), 1);
  EXPECT_EQ(IdOf("GG_NOT_MADE"), 0u);
}

// Picks: the target itself is refused (161 with the count), an object
// picked twice enters once, protected objects stay out; the additions are
// one undo step.
TEST_F(GeoGroupsTest, AddRemoveUngroup) {
  const unsigned long g = MakeGroup("GG_T");
  const unsigned long a = MakePoint("GG_A", 1);
  const unsigned long b = MakePoint("GG_B", 2);
  const unsigned long c = MakePoint("GG_C", 3);
  ASSERT_EQ(KGS_AddToGroup(a, g), 0);
  Protect(c, 11);
  Name("gg_t");
  ASSERT_EQ(KV_TF_GeomGroupElemsInit(), 0);
  EXPECT_EQ(Elements(), std::vector<std::string>{"GG_A"});
  const int before = KV_UndoCount();
  ASSERT_EQ(KV_GeomGroupElemAdd_Init(), 0);
  PressBox(1);
  const int boxes = modals_;
  ASSERT_EQ(PickAll({b, b, c}), 0);
  EXPECT_EQ(FatherOf(b), g);
  EXPECT_EQ(FatherOf(c), 0u);
  EXPECT_EQ(modals_ - boxes, 1) << "one information for the protected object";
  ASSERT_EQ(KV_GeomGroupElemAdd_Cancel(), 0);
  EXPECT_EQ(KV_UndoCount() - before, 1);
  ASSERT_EQ(KV_TF_GeomGroupElemsInit(), 0);
  EXPECT_EQ(Elements(), (std::vector<std::string>{"GG_A", "GG_B"}));
  // Removing with nothing selected: 153.
  EXPECT_EQ(KV_GeomGroupElem_Remove(), 153);
  // The selected row's element leaves the group.
  BdmSetBooleanIdx(Table(), DMA_active, 3, 1, 1);
  ASSERT_EQ(KV_GeomGroupElem_Remove(), 0);
  EXPECT_EQ(FatherOf(b), 0u);
  ASSERT_EQ(KV_Undo(1), 0);
  EXPECT_EQ(FatherOf(b), g);
  // Ungrouping: one undo action; undo brings the group back with its
  // members.
  PressBoxButton("Yes");
  const int count = KV_UndoCount();
  ASSERT_EQ(KV_GeomGroup_Ungroup(), 0);
  EXPECT_EQ(TypeOf(g), 0);
  EXPECT_EQ(FatherOf(a), 0u);
  EXPECT_EQ(KV_UndoCount(), count + 1);
  ASSERT_EQ(KV_Undo(1), 0);
  const unsigned long back = IdOf("GG_T");
  ASSERT_NE(back, 0u);
  EXPECT_EQ(FatherOf(IdOf("GG_A")), back);
}

// The target group picked into itself is counted and refused.
TEST_F(GeoGroupsTest, TargetItselfRefused) {
  const unsigned long g = MakeGroup("GG_SELF");
  const unsigned long a = MakePoint("GG_IN", 1);
  ASSERT_EQ(KGS_AddToGroup(a, g), 0);
  Name("GG_SELF");
  ASSERT_EQ(KV_GeomGroupElemAdd_Init(), 0);
  PressBox(1);
  // One hit inside the group: the parent choice offers the group itself.
  KDS_InputList pick{0, nullptr};
  ASSERT_EQ(KV_EnterKDSObjectData(env_, GT_POINT, static_cast<long>(a), &pick, 0), 0);
  ASSERT_EQ(KV_GeomGroupElemAdd_Picked(&pick), 0);
  KDS_Input_DeleteList(&pick);
  const int boxes = modals_;
  ASSERT_EQ(KV_GeoParentSelected(2), 0);
  EXPECT_EQ(modals_ - boxes, 1) << "message 161";
  EXPECT_EQ(FatherOf(g), 0u);
  ASSERT_EQ(KV_GeomGroupElemAdd_Cancel(), 0);
}

}  // namespace KORVEL_UNITY_ID
