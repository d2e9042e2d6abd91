// The deletion window and the clearing of the environment: groups entered
// as their members, a listed object picked again, protected objects, the
// deletion as one undo step, and everything cleared for New.
#include "app/geometry/deletegeo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/kvupdate.h"
#include "app/posture/kvdelman.h"
#include "app/tests/geoenv_fixture.h"
#include "app/toolkit/geostat.h"
#include "miscgeom/proptools.h"

namespace KORVEL_UNITY_ID {

class DeleteGeoTest : public GeoEnvTest {
 protected:
  void TearDown() override {
    KV_DeleteSwitchBypassFlag(0);
    KV_ClearLayerNames();
    PM_ManagerClear();
    GeoEnvTest::TearDown();
  }
  DM_ID Table() { return Id("W_KV_DelEnvElement.TF_DeletedElements"); }
  std::vector<std::string> Listed() {
    std::vector<std::string> out;
    for (int r = 2; r <= BdmGetInteger(Table(), DMA_rowcount, 0); ++r)
      out.push_back(BdmGetStringIdx(Table(), DMA_content, r, 1));
    return out;
  }
  int Mode(unsigned long id) {
    int mode = -1;
    KV_GetHighlight_Element(id, &mode);
    return mode;
  }
  void Protect(unsigned long id) {
    PM_Property* set = nullptr;
    ASSERT_EQ(PM_PropertyNew(&set), 0);
    ASSERT_EQ(PM_PropertyAdd(set, 4), 0);
    ASSERT_EQ(PM_ManagerRegisterPropByIndex(id, set), 0);
    PM_PropertyFree(&set);
  }
  static long StoreCount() {
    long count = 0;
    KGS_GetNumObjectsOfTypeAndLayer(GT_ALL, -1, &count);
    return count;
  }
};

// A group is entered as its members at every level, without the groups and
// without construction geometry; typed names are taken in upper case.
TEST_F(DeleteGeoTest, GroupsEnterAsTheirMembers) {
  const unsigned long g = MakeGroup("G_DEL");
  const unsigned long h = MakeGroup("H_DEL", g);
  const unsigned long a = MakePoint("A_DEL", 1);
  const unsigned long b = MakePoint("B_DEL", 2);
  const unsigned long c = MakePoint("C_DEL", 3, KV_LAYER_CONSTRUCTION);
  ASSERT_EQ(KGS_AddToGroup(a, g), 0);
  ASSERT_EQ(KGS_AddToGroup(b, h), 0);
  ASSERT_EQ(KGS_AddToGroup(c, g), 0);
  ASSERT_EQ(KV_DeleteEnvElementEnterName("G_DEL"), 0);
  EXPECT_EQ(Listed(), (std::vector<std::string>{"A_DEL", "B_DEL"}));
  EXPECT_EQ(Mode(a), 0);
  EXPECT_EQ(Mode(b), 0);
  EXPECT_STREQ(BdmGetStringIdx(Table(), DMA_content, 3, 3), "H_DEL");
  EXPECT_EQ(BdmGetIntegerIdx(Table(), DMA_userdata, 2, 1), static_cast<DM_Int>(a));
  EXPECT_STREQ(BdmGetString(Id("W_KV_DelEnvElement.ET_AddDelElement"), DMA_content, 0), "G_DEL");
  EXPECT_TRUE(BdmGetBoolean(Id("W_KV_DelEnvElement.PB_Delete"), DMA_sensitive, 0));
  // Unknown names and construction geometry: message 132, the remembered
  // name shown again.
  PressBox(1);
  for (const char* name : {"NO_SUCH", "C_DEL"}) {
    const int boxes = modals_;
    EXPECT_EQ(KV_DeleteEnvElementEnterName(name), 132) << name;
    EXPECT_EQ(modals_ - boxes, 1) << name;
    EXPECT_STREQ(BdmGetString(Id("W_KV_DelEnvElement.ET_AddDelElement"), DMA_content, 0), "G_DEL");
  }
  // Typed in lower case.
  const unsigned long d = MakePoint("D_DEL", 4);
  Type(Id("W_KV_DelEnvElement.ET_AddDelElement"), "d_del", false);
  ASSERT_EQ(KV_DeleteEnvElementETModified(), 0);
  EXPECT_EQ(Listed().back(), "D_DEL");
  EXPECT_EQ(Mode(d), 0);
  // Deleting the members leaves no empty group behind (the store takes
  // emptied groups along) and is one undo step.
  ASSERT_EQ(KV_DeleteEnvElementOk(), 0);
  EXPECT_TRUE(Listed().empty());
  for (unsigned long id : {a, b, d}) EXPECT_EQ(TypeOf(id), 0) << id;
  EXPECT_EQ(TypeOf(h), 0);
  EXPECT_EQ(TypeOf(g), GT_GROUP) << "it keeps its construction point";
  EXPECT_EQ(KV_UndoCount(), 1);
  EXPECT_FALSE(BdmGetBoolean(Id("W_KV_DelEnvElement.PB_Delete"), DMA_sensitive, 0));
  ASSERT_EQ(KV_Undo(1), 0);
  for (const char* name : {"A_DEL", "B_DEL", "D_DEL", "H_DEL"}) EXPECT_NE(IdOf(name), 0u) << name;
}

// A listed object picked again is un-highlighted and its row selected; the
// removal drops it from the list.
TEST_F(DeleteGeoTest, PickingAListedObjectAgainMarksIt) {
  KDS_InputList pick{0, nullptr};
  ASSERT_EQ(KV_EnterKDSObjectData(env_, GT_POINT, static_cast<long>(point_), &pick, 0), 0);
  ASSERT_EQ(KV_EnterKDSObjectData(env_, GT_LINE_SEGMENT, static_cast<long>(segment_), &pick, 0), 0);
  ASSERT_EQ(KV_DeleteEnvElementEnterList(&pick), 0);
  KDS_Input_DeleteList(&pick);
  // The selection list holds the last entry first.
  EXPECT_EQ(Listed(), (std::vector<std::string>{"S_Scene", "P_Scene"}));
  ASSERT_EQ(KV_EnterKDSObjectData(env_, GT_POINT, static_cast<long>(point_), &pick, 0), 0);
  ASSERT_EQ(KV_DeleteEnvElementEnterList(&pick), 0);
  KDS_Input_DeleteList(&pick);
  EXPECT_EQ(Listed().size(), 2u);
  EXPECT_EQ(Mode(point_), 1);
  EXPECT_EQ(Mode(segment_), 0);
  EXPECT_FALSE(BdmGetBooleanIdx(Table(), DMA_active, 2, 1));
  EXPECT_TRUE(BdmGetBooleanIdx(Table(), DMA_active, 3, 1));
  ASSERT_EQ(KV_DeleteEnvElementRemEntries(), 0);
  EXPECT_EQ(Listed(), (std::vector<std::string>{"S_Scene"}));
  ASSERT_EQ(KV_DeleteEnvElementCancel(), 0);
  EXPECT_EQ(Mode(segment_), 1);
  EXPECT_EQ(TypeOf(point_), GT_POINT);
}

// Protected objects stay, un-highlighted, with one message 41 for all of
// them; the bypass flag lets them go.
TEST_F(DeleteGeoTest, ProtectedObjectsStay) {
  Protect(point_);
  Protect(segment_);
  for (const char* name : {"P_Scene", "S_Scene", "C_Scene"})
    ASSERT_EQ(KV_DeleteEnvElementEnterName(name), 0) << name;
  PressBox(1);
  const int boxes = modals_;
  ASSERT_EQ(KV_DeleteEnvElementOk(), 0);
  EXPECT_EQ(modals_ - boxes, 1);
  EXPECT_EQ(TypeOf(point_), GT_POINT);
  EXPECT_EQ(TypeOf(segment_), GT_LINE_SEGMENT);
  EXPECT_EQ(Mode(point_), 1);
  EXPECT_EQ(TypeOf(curve_), 0);
  EXPECT_EQ(GraphOf(GT_BSPLINE_CURVE, curve_), 0);
  KV_DeleteSwitchBypassFlag(1);
  ASSERT_EQ(KV_DeleteEnvElementEnterName("P_Scene"), 0);
  ASSERT_EQ(KV_DeleteEnvElementOk(), 0);
  EXPECT_EQ(TypeOf(point_), 0);
  int status = 0;
  KV_GetGeoStat(&status);
  EXPECT_EQ(status, KV_GEOSTAT_MODIFIED);
}

// Deleting everything as New does: store, graph, property manager and both
// undo stacks empty, default layer names back; a No keeps everything.
TEST_F(DeleteGeoTest, DeletingEverything) {
  const char* held = nullptr;
  KV_GetLayerName(1, &held);
  const std::string original = held;
  ASSERT_EQ(KV_SetLayerString(1, "GARAGE"), 0);
  Protect(point_);
  ASSERT_EQ(KV_UtilDeleteGeoObjectWithUndo("C_Scene"), 0);
  ASSERT_EQ(KV_Undo(1), 0);
  ASSERT_EQ(KV_UtilDeleteGeoObjectWithUndo("E_Scene"), 0);
  ASSERT_EQ(KV_UndoCount(), 1);
  ASSERT_EQ(KV_RedoCount(), 0);
  ASSERT_EQ(KV_Undo(1), 0);
  ASSERT_EQ(KV_RedoCount(), 1);
  const long before = StoreCount();
  PressBoxButton("No");
  EXPECT_EQ(KV_DeleteWholeEnvironmentFunc(1), 0);
  EXPECT_EQ(StoreCount(), before);
  PressBoxButton("Yes");
  EXPECT_EQ(KV_DeleteWholeEnvironmentFunc(1), 0);
  EXPECT_EQ(StoreCount(), 0);
  int empty = 0;
  ASSERT_EQ(KV_GraphAdminEnvIsEmpty(env_, &empty), 0);
  EXPECT_EQ(empty, 1);
  int registered = 1;
  PM_ManagerIsNameRegistered("P_Scene", &registered);
  EXPECT_EQ(registered, 0);
  EXPECT_EQ(KV_UndoCount(), 0);
  EXPECT_EQ(KV_RedoCount(), 0);
  KV_GetLayerName(1, &held);
  EXPECT_EQ(held, original);
  int status = 0;
  KV_GetGeoStat(&status);
  EXPECT_EQ(status, KV_GEOSTAT_EMPTY);
  // An empty environment without trajectories: nothing is asked.
  const int boxes = modals_;
  EXPECT_EQ(KV_DeleteWholeEnvironmentFunc(1), 0);
  EXPECT_EQ(modals_, boxes);
}

// The clearing for New is registered at start-up and runs with New.
TEST_F(DeleteGeoTest, ClearedForNew) {
  ASSERT_EQ(KV_DeleteGeoInit(), 0);
  PressBoxButton("Yes");
  KV_MacroSetState(MACRO_STATE_RUNNING);
  ASSERT_EQ(KV_New(), 0);
  KV_MacroSetState(MACRO_STATE_IDLE);
  EXPECT_EQ(StoreCount(), 0);
  EXPECT_EQ(GraphOf(GT_POINT, point_), 0);
}

// Picking in the workspace enters the picked object (outside every group
// at once); in an empty environment there is nothing to pick (104).
TEST_F(DeleteGeoTest, PickedObjectsAreEntered) {
  ASSERT_EQ(KV_DeleteEnvElementInit(), 0);
  int x = 0, y = 0;
  ASSERT_TRUE(Pixel(kPoint, &x, &y));
  Click(workspace_->input.canvas, x, y);
  EXPECT_EQ(Listed(), (std::vector<std::string>{"P_Scene"}));
  EXPECT_EQ(Mode(point_), 0);
  ASSERT_EQ(KV_DeleteEnvElementCancel(), 0);
  EXPECT_EQ(Mode(point_), 1);
  ASSERT_EQ(KV_ClearEnvironment(env_), 0);
  PressBox(1);
  const int boxes = modals_;
  EXPECT_EQ(KV_DeleteEnvElementInit(), 104);
  EXPECT_EQ(modals_ - boxes, 1);
}

TEST(MoveJointAngle, Range) {
  const struct {
    double angle;
    int in;
  } cases[] = {{180, 1}, {-180, 1}, {0, 1}, {180.5, 0}, {-180.001, 0}};
  for (const auto& c : cases) EXPECT_EQ(KV_MoveJointAngleInRange(c.angle), c.in) << c.angle;
}

}  // namespace KORVEL_UNITY_ID
