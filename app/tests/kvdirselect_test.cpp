// The direction selection model over the scene: two picked points, a picked
// segment, the arrow removed at a length of 0.001 or less, a cancelled pick
// that restores the typed vector, and freeing a record (its arrow and its
// registration go with it).
#include "app/toolkit/kvdirselect.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app/core/kvgraphadmin.h"
#include "app/tests/selmodel_fixture.h"
#include "app/toolkit/selectutil.h"

namespace KORVEL_UNITY_ID {

class DirSelect : public SelModelScene {
 protected:
  static void Direction(const double* v, void*) { Values("direction", v); }
  tDirSelectRecord* Rec(DM_ID e) {
    return static_cast<tDirSelectRecord*>(KV_SelectUtilGetRecord(e));
  }
  // The arrow's graph identifier is registered.
  static bool Registered(KDS_Vect3D v) {
    int count = 0;
    int* ids = nullptr;
    if (KV_GraphAdminGetAllGraphIDs(KV_GA_VECTOR, &count, &ids) != 0) return false;
    bool found = false;
    for (int k = 0; k < count; ++k) found = found || (v && ids[k] == v->number);
    MemFreeF2(&ids, __FILE__, __LINE__);
    return found;
  }
  void Type(DM_ID e, const char* u, const char* v, const char* w) {
    SetText(e, "GB_SepCoords.ET_u", u);
    SetText(e, "GB_SepCoords.ET_v", v);
    SetText(e, "GB_SepCoords.ET_w", w);
  }
};

// Two clicks: the first changes nothing visible, the second gives the
// difference, shown with one decimal (no normalise flag), drawn from the
// first point.
TEST_F(DirSelect, FromTwoPickedPoints) {
  const DM_ID e = Entry("M_DirSelect");
  ASSERT_EQ(KV_DirSelectInit(e, 0, Direction, Error, Cancelled, nullptr), 0);
  EXPECT_EQ(KV_DirSelectIsRegistered(e), 0);
  ASSERT_EQ(KV_DirSelectInitSel(e), 0);
  EXPECT_FALSE(Visible(e, "BI_Direction"));
  EXPECT_FALSE(Visible(e, "PB_Invert"));
  EXPECT_TRUE(Visible(e, "PB_Stop"));
  ClickOn(kPoint);
  EXPECT_TRUE(calls_.order.empty());
  EXPECT_EQ(Text(e, "GB_SepCoords.ET_v"), "");
  EXPECT_EQ(Rec(e)->vector, nullptr);
  ClickOn(kGroupPoint);
  ASSERT_EQ(calls_.order, std::vector<std::string>{"direction"});
  const std::vector<double> d{kGroupPoint.x - kPoint.x, kGroupPoint.y - kPoint.y,
                              kGroupPoint.z - kPoint.z};
  EXPECT_EQ(calls_.values[0], d);
  EXPECT_EQ(Text(e, "GB_SepCoords.ET_v"), "1000.0");
  tDirSelectRecord* r = Rec(e);
  ASSERT_NE(r->vector, nullptr);
  EXPECT_TRUE(Registered(r->vector));
  EXPECT_EQ(r->start[1], kPoint.y);
  EXPECT_EQ(r->vector->start[1], static_cast<float>(kPoint.y));
  KV_DirSelectCancel(e);
  EXPECT_EQ(calls_.cancels, std::vector<int>{1});
  EXPECT_TRUE(Visible(e, "BI_Direction"));
  // The picked vector stays.
  EXPECT_EQ(Text(e, "GB_SepCoords.ET_v"), "1000.0");
  KV_DirSelectClearData(e);
}

// With the normalise flag a segment gives its unit direction from its start
// point, three decimals; a forced start point wins.
TEST_F(DirSelect, FromAPickedSegment) {
  const DM_ID e = Entry("M_DirSelect");
  ASSERT_EQ(KV_DirSelectInit(e, 1, Direction, Error, Cancelled, nullptr), 0);
  ASSERT_EQ(KV_DirSelectInitSel(e), 0);
  int ax = 0, ay = 0, bx = 0, by = 0;
  ASSERT_TRUE(Pixel(kSegment[0], &ax, &ay));
  ASSERT_TRUE(Pixel(kSegment[1], &bx, &by));
  Click(workspace_->input.canvas, (ax + bx) / 2, (ay + by) / 2);
  ASSERT_EQ(calls_.order, std::vector<std::string>{"direction"});
  const double s = std::sqrt(0.5);
  EXPECT_NEAR(calls_.values[0][0], 0, 1e-12);
  EXPECT_NEAR(calls_.values[0][1], s, 1e-12);
  EXPECT_NEAR(calls_.values[0][2], s, 1e-12);
  EXPECT_EQ(Text(e, "GB_SepCoords.ET_w"), "0.707");
  EXPECT_EQ(Rec(e)->start[2], kSegment[0].z);
  const double forced[3] = {1, 2, 3};
  ASSERT_EQ(KV_DirSelectSetForcedStartPoint(e, forced), 0);
  Click(workspace_->input.canvas, (ax + bx) / 2, (ay + by) / 2);
  EXPECT_EQ(Rec(e)->start[2], 3);
  KV_DirSelectCancel(e);
  KV_DirSelectClearData(e);
}

// The arrow follows the typed vector and goes at a length of 0.001 or less.
TEST_F(DirSelect, ArrowRemovedAtLengthOf0001) {
  const DM_ID e = Entry("M_DirSelect");
  ASSERT_EQ(KV_DirSelectInit(e, 1, Direction, Error, Cancelled, nullptr), 0);
  struct Case {
    const char* u;
    bool arrow;
  };
  const Case cases[] = {{"1", true},       {"0.001", false}, {"0.0011", true},
                        {"0.0005", false}, {"-2", true},     {"0", false}};
  for (const Case& c : cases) {
    Type(e, c.u, "0", "0");
    EXPECT_EQ(KV_DirSelectETModified(e), 0) << c.u;
    tDirSelectRecord* r = Rec(e);
    EXPECT_EQ(r->vector != nullptr, c.arrow) << c.u;
    if (c.arrow) {
      EXPECT_TRUE(Registered(r->vector)) << c.u;
      EXPECT_FLOAT_EQ(r->vector->vector[0], c.u[0] == '-' ? -250.f : 250.f) << c.u;
    }
  }
  int count = -1;
  int* ids = nullptr;
  ASSERT_EQ(KV_GraphAdminGetAllGraphIDs(KV_GA_VECTOR, &count, &ids), 0);
  EXPECT_EQ(count, 0);
  MemFreeF2(&ids, __FILE__, __LINE__);
  // An unreadable vector reports 43 and keeps the direction.
  Type(e, "x", "0", "0");
  EXPECT_EQ(KV_DirSelectETModified(e), 0);
  EXPECT_EQ(calls_.errors, std::vector<int>{43});
  // Hidden: nothing is drawn.
  KV_DirSelectHideVector(e);
  Type(e, "5", "0", "0");
  EXPECT_EQ(KV_DirSelectETModified(e), 0);
  EXPECT_EQ(Rec(e)->vector, nullptr);
  KV_DirSelectClearData(e);
}

// Starting a pick empties the typed vector; cancelling without a pick
// brings it back (three decimals); an unreadable one stays empty.
TEST_F(DirSelect, CancelledPickRestoresTheTypedVector) {
  const DM_ID e = Entry("M_DirSelect");
  ASSERT_EQ(KV_DirSelectInit(e, 1, Direction, Error, Cancelled, nullptr), 0);
  Type(e, "1", "2", "3.5");
  ASSERT_EQ(KV_DirSelectInitSel(e), 0);
  EXPECT_EQ(Text(e, "GB_SepCoords.ET_u"), "");
  EXPECT_EQ(KV_DirSelectIsInit(e), 1);
  ASSERT_EQ(KV_DirSelectCancel(e), 0);
  EXPECT_EQ(Text(e, "GB_SepCoords.ET_u"), "1.000");
  EXPECT_EQ(Text(e, "GB_SepCoords.ET_w"), "3.500");
  EXPECT_EQ(calls_.cancels, std::vector<int>{1});
  // Replaced by another interaction: the same, with the flag 0.
  Type(e, "1", "", "3");
  ASSERT_EQ(KV_DirSelectInitSel(e), 0);
  ASSERT_EQ(KV_SelectInit(), 0);
  EXPECT_EQ(calls_.cancels, (std::vector<int>{1, 0}));
  EXPECT_EQ(Text(e, "GB_SepCoords.ET_u"), "");
  // Style 2 and inversion.
  const DM_ID single = Entry("M_DirSelectCoords");
  ASSERT_EQ(KV_DirSelectInit(single, 1, Direction, Error, Cancelled, nullptr), 0);
  SetText(single, "ET_Direction", "0, 0, 2");
  ASSERT_EQ(KV_DirSelectInvert(single), 0);
  EXPECT_EQ(Text(single, "ET_Direction"), "0.000, 0.000, -2.000");
  EXPECT_EQ(calls_.values.back(), (std::vector<double>{0, 0, -2}));
  KV_DirSelectClearData(e);
  KV_DirSelectClearData(single);
}

// Freeing a record removes its arrow and its registration: the window's
// check and the arrow switch then skip the entry, and the other entry of
// the window keeps working.
TEST_F(DirSelect, ClearedDataLeavesNoRegistration) {
  const DM_ID a = Entry("M_DirSelect");
  const DM_ID b = Entry("M_DirSelect");
  ASSERT_EQ(KV_DirSelectInit(a, 1, Direction, Error, Cancelled, nullptr), 0);
  ASSERT_EQ(KV_DirSelectInit(b, 1, Direction, Error, Cancelled, nullptr), 0);
  Type(a, "1", "0", "0");
  Type(b, "0", "1", "0");
  ASSERT_EQ(KV_DirSelectETModified(a), 0);
  ASSERT_EQ(KV_DirSelectETModified(b), 0);
  KDS_Vect3D arrow = Rec(a)->vector;
  ASSERT_NE(arrow, nullptr);
  const int graph = arrow->number;
  ASSERT_EQ(KV_DirSelectClearData(a), 0);
  EXPECT_EQ(KV_SelectUtilGetRecord(a), nullptr);
  EXPECT_EQ(KV_DirSelectIsRegistered(a), 1);
  EXPECT_EQ(KDS_Vect3D_Exist(arrow), 0);
  int count = 0;
  int* ids = nullptr;
  ASSERT_EQ(KV_GraphAdminGetAllGraphIDs(KV_GA_VECTOR, &count, &ids), 0);
  for (int k = 0; k < count; ++k) EXPECT_NE(ids[k], graph);
  MemFreeF2(&ids, __FILE__, __LINE__);
  EXPECT_EQ(KV_DirSelectShowVector(a, 1), 1);
  EXPECT_EQ(KV_DirSelectCheckWindow(window_, 1), 0);
  EXPECT_EQ(KV_SelectUtilGetRecord(a), nullptr);
  ASSERT_NE(Rec(b)->vector, nullptr);
  EXPECT_EQ(KV_DirSelectCheckWindow(window_, 0), 0);
  EXPECT_EQ(Rec(b)->vector, nullptr);
  EXPECT_EQ(KV_DirSelectIsRegistered(b), 1);
  EXPECT_EQ(KV_DirSelectClearData(b), 0);
  EXPECT_EQ(KV_DirSelectClearData(b), 0);  // twice is harmless
}

}  // namespace KORVEL_UNITY_ID

namespace KORVEL_UNITY_ID {

// The start point moves the arrow; a new start empties the entry and drops
// the arrow; deregistering drops arrow and registration but keeps the
// record.
TEST_F(DirSelect, StartPointReinitAndDeregistration) {
  const DM_ID e = Entry("M_DirSelect");
  ASSERT_EQ(KV_DirSelectInit(e, 1, Direction, Error, Cancelled, nullptr), 0);
  Type(e, "0", "0", "1");
  ASSERT_EQ(KV_DirSelectETModified(e), 0);
  const double at[3] = {10, 20, 30};
  ASSERT_EQ(KV_DirSelectSetStartPoint(e, at), 0);
  ASSERT_NE(Rec(e)->vector, nullptr);
  EXPECT_EQ(Rec(e)->vector->start[2], 30.f);
  ASSERT_EQ(KV_DirSelectReinit(e), 0);
  EXPECT_EQ(Rec(e)->vector, nullptr);
  EXPECT_EQ(Rec(e)->start[2], 0);
  EXPECT_EQ(Rec(e)->dir[0], 1);
  EXPECT_EQ(Text(e, "GB_SepCoords.ET_w"), "");
  Type(e, "0", "2", "0");
  ASSERT_EQ(KV_DirSelectShowVector(e, 1), 0);
  KDS_Vect3D arrow = Rec(e)->vector;
  ASSERT_NE(arrow, nullptr);
  EXPECT_TRUE(Registered(arrow));
  ASSERT_EQ(KV_DirSelectShowVector(e, 0), 0);
  EXPECT_EQ(Rec(e)->vector, nullptr);
  ASSERT_EQ(KV_DirSelectShowVector(e, 1), 0);
  ASSERT_EQ(KV_DirSelectDeregisterObject(e), 0);
  EXPECT_EQ(Rec(e)->vector, nullptr);
  EXPECT_EQ(KV_DirSelectIsRegistered(e), 1);
  EXPECT_EQ(KV_DirSelectDeregisterObject(e), 1);
  EXPECT_EQ(KV_DirSelectShowVector(e, 1), 1);
  EXPECT_NE(KV_SelectUtilGetRecord(e), nullptr);
  KV_DirSelectClearData(e);
}

}  // namespace KORVEL_UNITY_ID
