// The point selection model over the scene: a picked geometry point exactly,
// flag 16 on a segment (its point closest to the cursor's line of sight),
// refused flags, typed points, and the ends of a pick.
#include "app/toolkit/kvpointselect.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/tests/selmodel_fixture.h"
#include "app/toolkit/coordentry.h"
#include "app/toolkit/selectutil.h"
#include "graphic/kdsview.h"

namespace KORVEL_UNITY_ID {

class PointSelect : public SelModelScene {
 protected:
  static void Pre(const double* p, void*) { Values("pre", p); }
  static void Point(const double* p, void*) { Values("point", p); }
  int Init(DM_ID e, int flags) {
    return KV_PointSelectInit(e, Point, Pre, Error, Cancelled, nullptr, flags);
  }
};

TEST_F(PointSelect, FlagsRefusedAndReduced) {
  const DM_ID e = Entry("M_PointSelect");
  ASSERT_EQ(Init(e, 0), 0);
  auto* r = static_cast<tPointSelectRecord*>(KV_SelectUtilGetRecord(e));
  ASSERT_NE(r, nullptr);
  for (int refused : {1 | 2, 1 | 8, 2 | 16, 32 | 1 | 2}) {
    EXPECT_EQ(Init(e, refused), 1) << refused;
    EXPECT_EQ(r->flags, 0) << refused;
  }
  ASSERT_EQ(Init(e, 32 | 16 | 4), 0);
  EXPECT_EQ(KV_SelectUtilGetRecord(e), r);  // reused
  EXPECT_EQ(r->flags, 20);
  EXPECT_EQ(r->useCanvasPoint, 1);
  EXPECT_NE(r->environmentRule, nullptr);
  ASSERT_EQ(Init(e, 16 | 1), 0);
  EXPECT_EQ(r->environmentRule, nullptr);
  EXPECT_EQ(r->style, 1);
  const DM_ID single = Entry("M_PointSelectCoords");
  ASSERT_EQ(Init(single, 0), 0);
  EXPECT_EQ(static_cast<tPointSelectRecord*>(KV_SelectUtilGetRecord(single))->style, 2);
  EXPECT_EQ(KV_PointSelectInitSel(Entry("M_PointSelect")), 1);  // no record
}

// A click on the scene's point hands it over exactly: the pre-point
// callback first, the texts, then the point callback; the pick stays on
// until it is cancelled.
TEST_F(PointSelect, APickedPointExactly) {
  const DM_ID e = Entry("M_PointSelect");
  ASSERT_EQ(Init(e, 1), 0);
  ASSERT_EQ(KV_PointSelectInitSel(e), 0);
  EXPECT_EQ(KV_PointSelectIsInit(e), 1);
  EXPECT_TRUE(Visible(e, "PB_Stop"));
  EXPECT_FALSE(Visible(e, "PB_Select"));
  ClickOn(kPoint);
  ASSERT_EQ(calls_.order, (std::vector<std::string>{"pre", "point"}));
  for (const auto& v : calls_.values)
    EXPECT_EQ(v, (std::vector<double>{kPoint.x, kPoint.y, kPoint.z}));
  EXPECT_EQ(Text(e, "ET_y"), "-500.0");
  EXPECT_EQ(Text(e, "ET_z"), "300.0");
  // A second click is handled too.
  ClickOn(kGroupPoint);
  EXPECT_EQ(calls_.values.back(),
            (std::vector<double>{kGroupPoint.x, kGroupPoint.y, kGroupPoint.z}));
  EXPECT_EQ(KV_PointSelectCancel(e), 0);
  EXPECT_EQ(calls_.cancels, std::vector<int>{1});
  EXPECT_EQ(KV_PointSelectIsInit(e), 0);
  EXPECT_TRUE(Visible(e, "PB_Select"));
  EXPECT_FALSE(Visible(e, "PB_Stop"));
  // Back in plain selection: a click reaches the entry no more.
  const auto seen = calls_.order.size();
  ClickOn(kPoint);
  EXPECT_EQ(calls_.order.size(), seen);
  // Another interaction replacing a pick ends it with the flag 0.
  ASSERT_EQ(KV_PointSelectInitSel(e), 0);
  ASSERT_EQ(KV_SelectInit(), 0);
  EXPECT_EQ(calls_.cancels, (std::vector<int>{1, 0}));
  EXPECT_EQ(KV_PointSelectIsInit(e), 0);
}

// Flag 16: a click on the segment gives the segment's point closest to the
// line of sight through the cursor, in closed form.
TEST_F(PointSelect, Flag16OnASegmentGivesItsClosestPoint) {
  const DM_ID e = Entry("M_PointSelect");
  ASSERT_EQ(Init(e, 16), 0);
  ASSERT_EQ(KV_PointSelectInitSel(e), 0);
  int ax = 0, ay = 0, bx = 0, by = 0;
  ASSERT_TRUE(Pixel(kSegment[0], &ax, &ay));
  ASSERT_TRUE(Pixel(kSegment[1], &bx, &by));
  const int x = ax + (bx - ax) * 3 / 10, y = ay + (by - ay) * 3 / 10;
  Click(workspace_->input.canvas, x, y);
  ASSERT_EQ(calls_.order, (std::vector<std::string>{"pre", "point"}));
  float P[3], dir[6];
  ASSERT_EQ(KV_GetWorldCoordinatesOnViewPlane(workspace_, x, y, P), 0);
  ASSERT_EQ(KDS_View_InqDirection(workspace_->view, dir), 0);
  const double A[3] = {kSegment[0].x, kSegment[0].y, kSegment[0].z};
  const double u[3] = {kSegment[1].x - A[0], kSegment[1].y - A[1], kSegment[1].z - A[2]};
  const double D[3] = {dir[0], dir[1], dir[2]}, w[3] = {A[0] - P[0], A[1] - P[1], A[2] - P[2]};
  auto dot = [](const double* a, const double* b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
  };
  const double a = dot(u, u), b = dot(u, D), c = dot(D, D), d = dot(u, w), f = dot(D, w);
  const double s = std::clamp((b * f - c * d) / (a * c - b * b), 0.0, 1.0);
  EXPECT_GT(s, 0.1);
  EXPECT_LT(s, 0.5);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(calls_.values[1][k], A[k] + s * u[k], 0.5) << k;
  // Without flag 16 a segment gives no point and no callback.
  KV_PointSelectCancel(e);
  calls_ = ModelCalls{};
  ASSERT_EQ(Init(e, 0), 0);
  ASSERT_EQ(KV_PointSelectInitSel(e), 0);
  Click(workspace_->input.canvas, x, y);
  EXPECT_TRUE(calls_.values.empty());
  KV_PointSelectCancel(e);
}

TEST_F(PointSelect, TypedPoints) {
  const DM_ID e = Entry("M_PointSelect");
  ASSERT_EQ(Init(e, 0), 0);
  EXPECT_EQ(KV_PointSelectIsEmpty(e), 1);
  SetText(e, "ET_x", "1.25");
  SetText(e, "ET_y", " 2 ");
  SetText(e, "ET_z", "-3");
  EXPECT_EQ(KV_PointSelectIsEmpty(e), 0);
  ASSERT_EQ(KV_PointSelectETModified(e), 0);
  EXPECT_EQ(calls_.order, (std::vector<std::string>{"pre", "point"}));
  EXPECT_EQ(calls_.values[0], (std::vector<double>{1.25, 2, -3}));
  EXPECT_EQ(Text(e, "ET_y"), "2.0");
  SetText(e, "ET_y", "abc");
  ASSERT_EQ(KV_PointSelectETModified(e), 0);
  EXPECT_EQ(calls_.errors, std::vector<int>{43});
  double p[3];
  EXPECT_EQ(KV_PointSelectGetPoint(e, p), 1);
  const double q[3] = {4, 5, 6};
  ASSERT_EQ(KV_PointSelectSetPoint(e, q), 0);
  ASSERT_EQ(KV_PointSelectGetPoint(e, p), 0);
  EXPECT_EQ(p[2], 6);
  ASSERT_EQ(KV_PointSelectClearPoint(e), 0);
  EXPECT_EQ(KV_PointSelectIsEmpty(e), 1);
  // Style 2: one text.
  const DM_ID single = Entry("M_PointSelectCoords");
  ASSERT_EQ(Init(single, 0), 0);
  SetText(single, "ET_Coords", "7 8 9");
  ASSERT_EQ(KV_PointSelectETModified(single), 0);
  EXPECT_EQ(calls_.values.back(), (std::vector<double>{7, 8, 9}));
  EXPECT_EQ(Text(single, "ET_Coords"), "7.0, 8.0, 9.0");
  EXPECT_EQ(KV_PointSelectETModified(Entry("M_PointSelect")), 1);
}

}  // namespace KORVEL_UNITY_ID

namespace KORVEL_UNITY_ID {

// The entries' rules reach the model: typing into a field and pressing the
// buttons, as the user does.
DM_Boolean ObjectCall(int (*f)(DM_ID), DM_UInt argc, const DM_Value* argv, DM_Value* retval) {
  DM_ID object = 0;
  if (argc > 0 && argv[0].type == DT_object) object = argv[0].value.object;
  if (argc > 0 && argv[0].type == DT_integer) object = static_cast<DM_ID>(argv[0].value.integer);
  const int rc = f(object);
  if (retval) {
    retval->type = DT_integer;
    retval->value.integer = rc;
  }
  return DM_TRUE;
}
template <int (*F)(DM_ID)>
DM_Boolean Call(DM_UInt argc, const DM_Value* argv, DM_Value* retval) {
  return ObjectCall(F, argc, argv, retval);
}

TEST_F(PointSelect, TheEntrysRulesReachTheModel) {
  static const DM_FuncMap kCalls[] = {
      {"KV_PointSelectETModified", Call<KV_PointSelectETModified>, nullptr},
      {"KV_PointSelectInitSel", Call<KV_PointSelectInitSel>, nullptr},
      {"KV_PointSelectCancel", Call<KV_PointSelectCancel>, nullptr},
  };
  DM_BindFunctions(kCalls, 3, 0, 0, 0);
  const DM_ID e = Entry("M_PointSelect");
  ASSERT_EQ(Init(e, 1), 0);
  SetText(e, "ET_y", "2");
  SetText(e, "ET_z", "3");
  Type(DM_PathToID(e, "ET_x"), "1,25");
  ASSERT_EQ(calls_.values.size(), 2u);
  EXPECT_EQ(calls_.values[1], (std::vector<double>{1.25, 2, 3}));
  EXPECT_EQ(Text(e, "ET_z"), "3.0");
  // Three numbers in one field are no coordinate.
  Type(DM_PathToID(e, "ET_x"), "1 2 3");
  EXPECT_EQ(calls_.errors, std::vector<int>{43});
  ASSERT_TRUE(DM_QueueEvent(DM_PathToID(e, "PB_Select"), DM_EV_select, 0));
  Pump();
  EXPECT_EQ(KV_PointSelectIsInit(e), 1);
  ASSERT_TRUE(DM_QueueEvent(DM_PathToID(e, "PB_Stop"), DM_EV_select, 0));
  Pump();
  EXPECT_EQ(KV_PointSelectIsInit(e), 0);
  EXPECT_EQ(calls_.cancels, std::vector<int>{1});
}

}  // namespace KORVEL_UNITY_ID
