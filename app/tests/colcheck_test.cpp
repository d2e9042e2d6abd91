// The collision check of the animation with the standard Man: a segment
// through his right hand collides at frame 3 of twenty (the Man translated
// per frame); the table rows against the check called directly, duplicate
// frames, stopping, group picks, large picks, the highlight and the error
// box with its list text.
#include "app/geometry/colcheck.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/core/kvdisplay.h"
#include "app/core/kvdlgutil.h"
#include "app/geometry/kvgeoobj.h"
#include "app/tests/geoenv_fixture.h"
#include "base/korvelpartnames.h"
#include "graphic/bdm.h"
#include "graphic/kdsinput.h"
#include "graphic/kdsmansel.h"
#include "miscgeom/collisionsutil.h"
#include "ngkernel/flat_interface/kvs_func_mapping.h"
#include "ngkernel/flat_interface/kvs_func_state.h"
#include "ngkernel/flat_interface/kvs_func_triskin.h"

namespace colcheck_test {

class ColCheckTest : public GeoEnvTest {
 protected:
  void SetUp() override {
    GeoEnvTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(KV_CheckCollisionsInit(), 0);
    BdmSetBoolean(KV_FindObject("W_KV_AnimationInBetween.CB_CheckCollisions"), DMA_active, 0, 1);
    HandSegment();
  }
  void TearDown() override {
    // The module's list outlives a test as it outlives a window: empty it.
    ClearList();
    if (DM_ID t = Table()) BdmSetInteger(t, DMA_rowcount, 0, 1);
    GeoEnvTest::TearDown();
  }
  static DM_ID Box() { return KV_FindObject("W_KV_CheckCollisions.GB_Geometry.LB_UsedGeometry"); }
  static DM_ID Table() { return KV_FindObject("W_KV_CheckCollisions.GB_Collisions.TF_Collisions"); }
  static std::string Cell(int row, int col) {
    const char* t =
        BdmGetStringIdx(Table(), DMA_content, static_cast<DM_UInt>(row), static_cast<DM_UInt>(col));
    return t ? t : "";
  }
  static int Rows() { return static_cast<int>(BdmGetInteger(Table(), DMA_rowcount, 0)); }
  static int Items() { return static_cast<int>(BdmGetInteger(Box(), DMA_itemcount, 0)); }
  void ClearList() {
    for (int i = Items(); i >= 1; --i) {
      const char* t = BdmGetStringIdx(Box(), DMA_content, static_cast<DM_UInt>(i), 0);
      KV_CheckCollisionsDelGeomFromLB(t ? std::string(t).c_str() : "");
    }
  }
  // The segment "HAND_SEG" across the right hand along the horizontal axis
  // that points away from neither side of the body; the lateral axis is
  // remembered for the frames.
  void HandSegment() {
    tTriangleList* list = nullptr;
    ASSERT_EQ(KVS_InitTriangleList(man_, &list), 0);
    const long har = getIDByGenericPartName("HAR");
    double lo[3] = {1e9, 1e9, 1e9}, hi[3] = {-1e9, -1e9, -1e9}, body[3] = {0, 0, 0};
    for (long p = 0; p < list->numOfPoints; ++p) {
      body[0] += list->points[p].x / list->numOfPoints;
      body[1] += list->points[p].y / list->numOfPoints;
      body[2] += list->points[p].z / list->numOfPoints;
    }
    for (long t = 0; t < list->numOfTriangles; ++t) {
      if (list->triangles[t].partId != har) continue;
      for (const tShadingPointWithNormale* v : list->triangles[t].vertices) {
        const double c[3] = {v->x, v->y, v->z};
        for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], c[k]), hi[k] = std::max(hi[k], c[k]);
      }
    }
    KVS_DeleteTriangleList(&list);
    ASSERT_LT(lo[0], hi[0]);
    for (int k = 0; k < 3; ++k) centre_[k] = (lo[k] + hi[k]) / 2;
    lateral_ = std::abs(centre_[0] - body[0]) > std::abs(centre_[1] - body[1]) ? 0 : 1;
    const int along = 1 - lateral_;
    t3DPoint a{centre_[0], centre_[1], centre_[2]}, b = a;
    (&a.x)[along] -= 200;
    (&b.x)[along] += 200;
    ScopedGeoObject s;
    s.r.type = GT_LINE_SEGMENT;
    s.r.data.line = CLine{a, b};
    long g = 0, l = 0;
    ASSERT_EQ(KV_UtilCreateGeoObjectWithNameOnAnyLayer(&s.r, 0, &g, &l, "HAND_SEG", 0), 0);
    segment_ = static_cast<unsigned long>(g);
  }
  // The Man at frame i: lifted by 150 mm per frame away from frame 3.
  void Frame(int i) {
    const double z = 150.0 * std::abs(i - 3);
    t3DPoint v{0, 0, z - lift_};
    ASSERT_EQ(KVS_TranslateManikin(man_, AM_INCREMENTAL, &v, 0), 0);
    lift_ = z;
  }
  // The rows the check called directly gives now (individual part name,
  // object, distances).
  std::vector<std::vector<std::string>> Direct(int frame) {
    tCollisionRecordList found{0, nullptr};
    tCollisionFailedList failed{0, nullptr};
    std::vector<unsigned long> ids = {segment_};
    EXPECT_EQ(CD_CheckCollision(ids.data(), 1, 3, &found, &failed), 0);
    std::vector<std::vector<std::string>> rows;
    for (int r = 0; r < found.count; ++r) {
      const tCollisionRecord& c = found.records[r];
      long element = -1;
      char* name = nullptr;
      if (KVS_MapName2Id(man_, MPM_ELEMENT, getGenericPartNameByID(c.partId), &element) != 0 ||
          KVS_MapId2Name(man_, MPM_ELEMENT, element, OF_INDIVIDUAL, &name) != 0)
        continue;
      char d[4][50];
      std::snprintf(d[0], 50, "%d", frame);
      std::snprintf(d[1], 50, "%.1f", c.distance);
      std::snprintf(d[2], 50, "%.1f", c.tolerance);
      std::snprintf(d[3], 50, "%.1f", c.tolerance - c.distance);
      rows.push_back({d[0], name, "HAND_SEG", d[1], d[2], d[3]});
      StrFreeF2(&name, __FILE__, __LINE__);
    }
    MemFreeF2(&found.records, __FILE__, __LINE__);
    MemFreeF2(&failed.ids, __FILE__, __LINE__);
    return rows;
  }
  double centre_[3] = {0, 0, 0};
  int lateral_ = 0;
  double lift_ = 0;
  unsigned long segment_ = 0;
};

TEST_F(ColCheckTest, TheHandCollidesAtFrameThreeOnlyWithTheRowsOfTheDirectCheck) {
  ASSERT_EQ(KV_CheckCollisionsToggleName("HAND_SEG"), 0);
  ASSERT_EQ(Items(), 1);
  BdmSetBoolean(KV_FindObject("W_KV_CheckCollisions.GB_Options.CB_StopOnCollision"), DMA_active, 0,
                1);
  std::vector<std::vector<std::string>> expected;
  for (int i = 1; i <= 20; ++i) {
    Frame(i);
    if (HasFatalFailure()) return;
    if (i == 3) expected = Direct(3);
    int stop = -1;
    ASSERT_EQ(KV_CheckCollisionsAtMove(i, &stop), 0);
    EXPECT_EQ(stop, i == 3 ? 1 : 0) << "frame " << i;
  }
  ASSERT_FALSE(expected.empty()) << "the segment crosses the hand at frame 3";
  bool hand = false;
  for (const auto& r : expected)
    hand = hand || r[1] == [&] {
      long e = -1;
      char* n = nullptr;
      KVS_MapName2Id(man_, MPM_ELEMENT, "HAR", &e);
      KVS_MapId2Name(man_, MPM_ELEMENT, e, OF_INDIVIDUAL, &n);
      std::string s = n ? n : "";
      StrFreeF2(&n, __FILE__, __LINE__);
      return s;
    }();
  EXPECT_TRUE(hand) << "the right hand is among the colliding parts";
  ASSERT_EQ(Rows(), 1 + static_cast<int>(expected.size()));
  for (std::size_t r = 0; r < expected.size(); ++r)
    for (int c = 0; c < 6; ++c)
      EXPECT_EQ(Cell(static_cast<int>(r) + 2, c + 1), expected[r][static_cast<std::size_t>(c)])
          << "row " << r + 2 << " column " << c + 1;
  // Frame 3 shown again adds no row; without the stop option no stop.
  BdmSetBoolean(KV_FindObject("W_KV_CheckCollisions.GB_Options.CB_StopOnCollision"), DMA_active, 0,
                0);
  Frame(3);
  int stop = -1;
  ASSERT_EQ(KV_CheckCollisionsAtMove(3, &stop), 0);
  EXPECT_EQ(stop, 0);
  EXPECT_EQ(Rows(), 1 + static_cast<int>(expected.size()));
  // The same collision at another frame number is a new row.
  ASSERT_EQ(KV_CheckCollisionsAtMove(21, &stop), 0);
  EXPECT_EQ(Rows(), 1 + 2 * static_cast<int>(expected.size()));
  // With the animation's switch off nothing is checked.
  BdmSetBoolean(KV_FindObject("W_KV_AnimationInBetween.CB_CheckCollisions"), DMA_active, 0, 0);
  ASSERT_EQ(KV_CheckCollisionsAtMove(22, &stop), 0);
  EXPECT_EQ(Rows(), 1 + 2 * static_cast<int>(expected.size()));
}

TEST_F(ColCheckTest, GroupsToggleTheirMembersAndAnEmptyListSwitchesTheCheckOff) {
  ASSERT_EQ(KV_CheckCollisionsToggleName("G_Scene"), 0);
  ASSERT_EQ(Items(), 1) << "the group's point";
  EXPECT_EQ(std::string(BdmGetStringIdx(Box(), DMA_content, 1, 0)), "P_SceneGroup");
  ASSERT_EQ(KV_CheckCollisionsToggleName("P_Scene"), 0);
  EXPECT_EQ(Items(), 2);
  ASSERT_EQ(KV_CheckCollisionsToggleName("G_Scene"), 0);
  ASSERT_EQ(Items(), 1);
  EXPECT_EQ(std::string(BdmGetStringIdx(Box(), DMA_content, 1, 0)), "P_Scene");
  EXPECT_EQ(KV_CheckCollisionsToggleName("NO_SUCH"), 23);
  // A name that is not listed: 155 shown, 23 returned.
  PressBox(1);
  EXPECT_EQ(KV_CheckCollisionsDelGeomFromLB("E_Scene"), 23);
  ASSERT_EQ(KV_CheckCollisionsDelGeomFromLB("P_Scene"), 0);
  EXPECT_EQ(Items(), 0);
  EXPECT_FALSE(
      BdmGetBoolean(KV_FindObject("W_KV_AnimationInBetween.CB_CheckCollisions"), DMA_active, 0));
  // The switch on with an empty list: the frame only clears the highlight.
  BdmSetBoolean(KV_FindObject("W_KV_AnimationInBetween.CB_CheckCollisions"), DMA_active, 0, 1);
  int graph = 0;
  ASSERT_EQ(KV_GraphAdminGetManikinGraphID(static_cast<int>(man_), &graph), 0);
  KDS_Manikin m = KV_DisplayManikinRecord(graph);
  ASSERT_EQ(KDS_Manikin_HighLightTotal(m, 0), 0);
  int before = -1, after = -1;
  KDS_Manikin_GetHighLightMode(m, 0, 0, &before);
  int stop = -1;
  ASSERT_EQ(KV_CheckCollisionsAtMove(1, &stop), 0);
  KDS_Manikin_GetHighLightMode(m, 0, 0, &after);
  EXPECT_EQ(before, 0);
  EXPECT_EQ(after, 1);
  EXPECT_EQ(Rows(), 1);
  // A deleted object leaves the list at the next update.
  ASSERT_EQ(KV_CheckCollisionsToggleName("HAND_SEG"), 0);
  ASSERT_EQ(KV_CheckCollisionsToggleName("P_Scene"), 0);
  ASSERT_EQ(KGS_DeleteByName("P_Scene"), 0);
  ASSERT_EQ(KV_CheckCollisionsUpdate(), 0);
  ASSERT_EQ(Items(), 1);
  EXPECT_EQ(std::string(BdmGetStringIdx(Box(), DMA_content, 1, 0)), "HAND_SEG");
}

TEST_F(ColCheckTest, ManyPickedObjectsAreListedWithTheMainWindowShownAndTheBoxBack) {
  KDS_InputList list{0, nullptr};
  KDS_Input_InitList(&list);
  for (int k = 0; k < 151; ++k) {
    const std::string name = "MANY_" + std::to_string(k);
    const unsigned long id = MakePoint(name.c_str(), 3000 + k);
    long type = 0;
    unsigned long local = 0;
    ASSERT_EQ(KGS_GetLocalIndex(id, &type, &local), 0);
    ASSERT_EQ(KV_EnterKDSObjectData(env_, type, static_cast<long>(local), &list, 1), 0);
  }
  BdmSetBoolean(KV_FindObject("W_KV_Main"), DMA_visible, 0, 0);
  ASSERT_EQ(KV_CheckCollisionsToggleList(&list), 0);
  EXPECT_EQ(Items(), 151);
  EXPECT_TRUE(BdmGetBoolean(KV_FindObject("W_KV_Main"), DMA_visible, 0)) << "shown for > 150";
  EXPECT_TRUE(BdmGetBoolean(Box(), DMA_visible, 0));
  // The same pick again takes them all out.
  ASSERT_EQ(KV_CheckCollisionsToggleList(&list), 0);
  EXPECT_EQ(Items(), 0);
  KDS_Input_DeleteList(&list);
}

TEST_F(ColCheckTest, PrecisionAndTheErrorListText) {
  struct Case {
    int in, out;
  };
  for (const Case c : {Case{0, 3}, Case{1, 1}, Case{2, 2}, Case{3, 3}, Case{4, 3}, Case{-7, 3}}) {
    ASSERT_EQ(KV_CheckCollisionsSetPrecision(c.in), 0);
    EXPECT_EQ(KV_CheckCollisionsPrecision(), c.out) << c.in;
  }
  // Names each followed by ",\n", the last by "\n"; "..." when the next
  // would pass 64 characters.
  std::vector<unsigned long> ids;
  for (const char* n : {"AAAAAAAAAAAAAAAAAAAA", "BBBBBBBBBBBBBBBBBBBB", "CCCCCCCCCCCCCCCCCCCC"})
    ids.push_back(MakePoint(n, 10));
  char text[64];
  ASSERT_EQ(KV_CheckCollisionsErrorText(ids.data(), 2, text), 0);
  EXPECT_EQ(std::string(text), "AAAAAAAAAAAAAAAAAAAA,\nBBBBBBBBBBBBBBBBBBBB\n");
  ASSERT_EQ(KV_CheckCollisionsErrorText(ids.data(), 3, text), 0);
  EXPECT_EQ(std::string(text), "AAAAAAAAAAAAAAAAAAAA,\nBBBBBBBBBBBBBBBBBBBB,\n...");
}

// A polynomial surface cannot be checked: the box lists it; "Abort"
// switches the check off and returns the code; with "do not show" ticked the
// option stays off and no further box comes.
TEST_F(ColCheckTest, ACheckErrorAsksAndAnUncheckedOptionStaysUnchecked) {
  const unsigned long bad = [] {
    unsigned long local = 0, global = 0;
    long changed = 0;
    char* unique = nullptr;
    KGS_Create(GT_POLYNOMIAL_SURFACE, 0, "BAD_SURFACE", &changed, &local, &global, &unique);
    StrFreeF2(&unique, __FILE__, __LINE__);
    return global;
  }();
  ASSERT_NE(bad, 0u);
  ASSERT_EQ(KV_CheckCollisionsToggleName("HAND_SEG"), 0);
  ASSERT_EQ(KV_CheckCollisionsToggleName("BAD_SURFACE"), 0);
  DM_ID display = KV_FindObject("W_KV_CheckCollisions.CB_DisplayError");
  DM_ID anim = KV_FindObject("W_KV_AnimationInBetween.CB_CheckCollisions");
  PressBox(2);
  int stop = -1;
  const int rc = KV_CheckCollisionsAtMove(1, &stop);
  EXPECT_EQ(rc, 393);
  EXPECT_FALSE(BdmGetBoolean(anim, DMA_active, 0));
  bool listed = false;
  for (const std::string& l : shown_.lines)
    listed = listed || l.find("BAD_SURFACE") != std::string::npos;
  EXPECT_TRUE(listed) << "the box names the object";
  // Continue with "do not show" ticked.
  BdmSetBoolean(anim, DMA_active, 0, 1);
  answer_ = [](DM_ID box) {
    BdmSetBoolean(DM_PathToID(box, "CB_InfoText"), DMA_active, 0, 1);
    DM_QueueEvent(DM_PathToID(box, "PB_Button1"), DM_EV_select, 0);
  };
  EXPECT_EQ(KV_CheckCollisionsAtMove(2, &stop), 0);
  EXPECT_FALSE(BdmGetBoolean(display, DMA_active, 0));
  EXPECT_TRUE(BdmGetBoolean(anim, DMA_active, 0));
  const int boxes = modals_;
  EXPECT_EQ(KV_CheckCollisionsAtMove(3, &stop), 0);
  EXPECT_EQ(modals_, boxes) << "no box while the option is off";
  EXPECT_FALSE(BdmGetBoolean(display, DMA_active, 0)) << "stays off";
}

}  // namespace colcheck_test
