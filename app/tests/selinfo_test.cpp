// The selection and geometry information windows: a group's pieces listed
// with protected ones left out, the ten columns of environment and manikin
// rows, typed names, rows following deleted objects, and the point list
// handed to the reports.
#include "app/geometry/selinfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/geometry/kvgeoobj.h"
#include "app/tests/geoenv_fixture.h"
#include "app/toolkit/geostat.h"
#include "app/toolkit/kvmancheck.h"
#include "app/toolkit/pickpred.h"
#include "base/memory.h"
#include "geom/individual_name.h"
#include "miscgeom/proptools.h"

namespace KORVEL_UNITY_ID {

class SelInfoTest : public GeoEnvTest {
 protected:
  void TearDown() override {
    KV_SelectInfoCancel();
    KV_InfoSwitchBypassFlag(0);
    PM_ManagerClear();
    GeoEnvTest::TearDown();
  }
  DM_ID Info() { return Id("W_KV_SelectInfo.TF_SelectInfoList"); }
  DM_ID Geom() { return Id("W_KV_SelectGeomInfo.TF_SelectInfoList"); }
  static std::string Cell(DM_ID t, int r, int c) {
    const char* s = BdmGetStringIdx(t, DMA_content, r, c);
    return s ? s : "";
  }
  std::vector<std::string> Row(DM_ID t, int r, int columns = 10) {
    std::vector<std::string> out;
    for (int c = 1; c <= columns; ++c) out.push_back(Cell(t, r, c));
    return out;
  }
  static int Rows(DM_ID t) { return static_cast<int>(BdmGetInteger(t, DMA_rowcount, 0)); }
  bool InError(DM_ID t, int r) { return BdmGetColorIdx(t, DMA_bgc, r, 1) == Id("KV_Error_Color"); }
  int Pick(unsigned long id, long type, int (*enter)(KDS_InputList*)) {
    KDS_InputList pick{0, nullptr};
    EXPECT_EQ(KV_EnterKDSObjectData(env_, type, static_cast<long>(id), &pick, 0), 0);
    const int rc = enter(&pick);
    KDS_Input_DeleteList(&pick);
    return rc;
  }
  static void Protect(unsigned long id) {
    PM_Property* set = nullptr;
    ASSERT_EQ(PM_PropertyNew(&set), 0);
    ASSERT_EQ(PM_PropertyAdd(set, 9), 0);
    ASSERT_EQ(PM_ManagerRegisterPropByIndex(id, set), 0);
    PM_PropertyFree(&set);
  }
};

// A member picked and its group chosen: one row per piece of the group,
// the protected piece left out with one information message; the rows keep
// one empty row to type into.
TEST_F(SelInfoTest, GroupPiecesAndColumns) {
  const unsigned long g = MakeGroup("SI_G");
  const unsigned long a = MakePoint("SI_A", 1);
  const unsigned long b = MakePoint("SI_B", 2);
  const unsigned long c = MakePoint("SI_C", 3);
  for (unsigned long id : {a, b, c}) ASSERT_EQ(KGS_AddToGroup(id, g), 0);
  ASSERT_EQ(KGS_SetIndividualName(a, "FRONT"), 0);
  Protect(b);
  Protect(c);
  PressBox(1);
  const int boxes = modals_;
  ASSERT_EQ(Pick(a, GT_POINT, KV_SelectInfoEnterList), 0);
  ASSERT_EQ(KV_GeoParentSelected(2), 0);
  EXPECT_EQ(modals_ - boxes, 1) << "one information for two protected pieces";
  ASSERT_EQ(Rows(Info()), 3);
  const std::vector<std::string> row = Row(Info(), 2);
  EXPECT_EQ(row[0], "Environment");
  EXPECT_EQ(row[1], "---");
  EXPECT_EQ(row[2], "SI_A");
  EXPECT_EQ(row[3], "1.0");
  EXPECT_EQ(row[4], "100.0");
  EXPECT_EQ(row[5], "200.0");
  EXPECT_FALSE(row[6].empty());
  EXPECT_NE(row[6], "---");
  EXPECT_EQ(row[7], "SI_G");
  EXPECT_EQ(row[9], "FRONT");
  EXPECT_EQ(Cell(Info(), 3, 3), "");
  // With the bypass every piece is listed.
  KV_InfoSwitchBypassFlag(1);
  ASSERT_EQ(Pick(a, GT_POINT, KV_SelectInfoEnterList), 0);
  ASSERT_EQ(KV_GeoParentSelected(2), 0);
  EXPECT_EQ(Rows(Info()), 6);
  // The object renamed and then deleted: the row follows, then shows the
  // error colour.
  ASSERT_EQ(KGS_SetName(a, "SI_A2"), 0);
  BdmSetStringIdx(Info(), DMA_content, 2, 3, "SI_A2");
  ASSERT_EQ(KV_SelectInfoUpdateEnv(), 0);
  EXPECT_FALSE(InError(Info(), 2));
  ASSERT_EQ(KV_UtilDeleteGeoObject("SI_A2"), 0);
  ASSERT_EQ(KV_SelectInfoUpdateEnv(), 0);
  EXPECT_TRUE(InError(Info(), 2));
  EXPECT_EQ(Cell(Info(), 2, 4), "---");
  EXPECT_EQ(KV_SelectInfoEnterList(nullptr), 3);
}

// Names typed into the last row: an object in lower case is upper-cased
// and filled (a new last row appears), a manikin joint gives a manikin row
// with its coordinates, an unknown name is refused and the old text comes
// back.
TEST_F(SelInfoTest, TypedNames) {
  MakePoint("SI_TYPED", 7);
  BdmSetStringIdx(Info(), DMA_content, 2, 3, "si_typed");
  ASSERT_EQ(KV_SelectInfoModified(2, 3, ""), 0);
  EXPECT_EQ(Cell(Info(), 2, 3), "SI_TYPED");
  EXPECT_EQ(Cell(Info(), 2, 4), "7.0");
  ASSERT_EQ(Rows(Info()), 3);
  BdmSetStringIdx(Info(), DMA_content, 3, 2, "gaum");
  ASSERT_EQ(KV_SelectInfoModified(3, 2, ""), 0);
  const std::vector<std::string> man = Row(Info(), 3);
  EXPECT_EQ(man[0], "Manikin");
  EXPECT_EQ(man[1], "GAUM");
  EXPECT_NE(man[3], "---");
  EXPECT_EQ(man[7], "---");
  EXPECT_EQ(Rows(Info()), 4);
  PressBox(1);
  const int boxes = modals_;
  BdmSetStringIdx(Info(), DMA_content, 4, 3, "nothing_here");
  EXPECT_NE(KV_SelectInfoModified(4, 3, "before"), 0);
  EXPECT_EQ(modals_ - boxes, 1);
  EXPECT_EQ(Cell(Info(), 4, 3), "before");
  EXPECT_EQ(Rows(Info()), 4);
}

// The geometry information list: only points of a group, a deleted point
// in error colour still handed out with its numbers, the header alone
// giving count 0, the list sent to the reports.
TEST_F(SelInfoTest, GeometryPointList) {
  tSelGeomInfo info{5, nullptr, nullptr};
  ASSERT_EQ(KV_GetSelGeomInfo(&info), 0);
  EXPECT_EQ(info.count, 0);
  EXPECT_EQ(info.points, nullptr);
  EXPECT_EQ(KV_GetSelGeomInfo(nullptr), 3);
  const unsigned long g = MakeGroup("GI_G");
  const unsigned long a = MakePoint("GI_A", 11);
  const unsigned long b = MakePoint("GI_B", 12);
  ASSERT_EQ(KGS_AddToGroup(a, g), 0);
  ASSERT_EQ(KGS_AddToGroup(static_cast<unsigned long>(segment_), g), 0);
  ASSERT_EQ(Pick(a, GT_POINT, KV_SelectGeomInfoEnterList), 0);
  ASSERT_EQ(KV_GeoParentSelected(2), 0);
  ASSERT_EQ(Pick(b, GT_POINT, KV_SelectGeomInfoEnterList), 0);
  ASSERT_EQ(Rows(Geom()), 3) << "the group's segment is left out";
  EXPECT_EQ(Row(Geom(), 2, 4), (std::vector<std::string>{"GI_A", "11.0", "100.0", "200.0"}));
  ASSERT_EQ(KV_UtilDeleteGeoObject("GI_B"), 0);
  ASSERT_EQ(KV_SelectGeomInfoUpdateEnv(), 0);
  EXPECT_TRUE(InError(Geom(), 3));
  EXPECT_FALSE(InError(Geom(), 2));
  BdmSetStringIdx(Geom(), DMA_content, 2, 3, "n/a");
  ASSERT_EQ(KV_GetSelGeomInfo(&info), 0);
  ASSERT_EQ(info.count, 2);
  EXPECT_STREQ(info.names[1], "GI_B");
  EXPECT_DOUBLE_EQ(info.points[1].x, 12.0);
  EXPECT_DOUBLE_EQ(info.points[0].y, 0.0) << "a cell that is no number";
  KV_SelGeomInfoFree(&info);
  EXPECT_EQ(info.points, nullptr);
  ASSERT_EQ(KV_SendGeomInfo(), 0);
  EXPECT_EQ(KV_GetGeomCounter(), 2);
}

// A skin point's row follows its state: typed while inactive it shows the
// inactive type, activated and refreshed the active one, and back again.
TEST_F(SelInfoTest, SkinPointRowsSwitchBetweenActiveAndInactive) {
  long man = 0;
  ASSERT_EQ(KVS_GetActiveManikin(&man), KVSERR_OK);
  tListObject skin{};
  ASSERT_EQ(KVS_GetSkinPoints(man, &skin.idPoints), KVSERR_OK);
  ASSERT_GT(skin.idPoints.count, 1);
  char* text = nullptr;
  ASSERT_EQ(KVS_MapId2Name(man, MPM_SKINPOINT, skin.idPoints.ids[1], OF_GENERIC, &text), KVSERR_OK);
  const std::string point = text ? text : "";
  kvsFreeString(&text);
  DestroyListObjectCont(&skin, LT_POINTS_AND_IDS);
  const std::string active = KV_MapSelectionType2Name(KV_PICK_ACTIVE_SKINPOINT);
  const std::string inactive = KV_MapSelectionType2Name(KV_PICK_INACTIVE_SKINPOINT);
  ASSERT_NE(active, inactive);

  BdmSetStringIdx(Info(), DMA_content, 2, 2, point.c_str());
  ASSERT_EQ(KV_SelectInfoModified(2, 2, ""), 0);
  EXPECT_EQ(Cell(Info(), 2, 7), inactive);
  for (const long state : {SPS_ACTIVE, SPS_INACTIVE}) {
    ASSERT_EQ(KVS_SetSkinPointState(man, SPAM_SPECIFIED, point.c_str(), state), KVSERR_OK);
    ASSERT_EQ(KV_SelectInfoUpdateMan(), 0);
    EXPECT_EQ(Cell(Info(), 2, 7), state == SPS_ACTIVE ? active : inactive) << state;
    EXPECT_EQ(Cell(Info(), 2, 2), point);
    EXPECT_NE(Cell(Info(), 2, 4), "---");
  }
}

}  // namespace KORVEL_UNITY_ID
