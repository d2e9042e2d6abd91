// Points from a selection or the cursor, and the point of an object closest
// to the line of sight through the cursor, over the scene fixture.
#include "app/toolkit/pointpick.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "app/tests/shell_fixture.h"
#include "app/toolkit/coordentry.h"
#include "app/toolkit/pickpred.h"
#include "graphic/kdsview.h"

namespace KORVEL_UNITY_ID {

class PointPick : public WorkspaceSceneTest {
 protected:
  // The cursor of the application context at a pixel of the workspace.
  void CursorAt(int x, int y) {
    tAppCntxt* c = nullptr;
    ASSERT_EQ(KV_AppCntxtGet(&c), 0);
    c->workspace = &workspace_->input;
    workspace_->input.event.x = x;
    workspace_->input.event.y = y;
  }
  static KDS_InputList One(KDS_InputElem* e) {
    e->next = e->prev = nullptr;
    return KDS_InputList{1, e};
  }
  static KDS_InputElem Env(int type, unsigned long id) {
    KDS_InputElem e{};
    e.kind = KDS_INPUT_ENVIRON;
    e.payload.environ.payloadKind = 0;
    e.payload.environ.storeType = type;
    e.payload.environ.storeId = static_cast<int32_t>(id);
    return e;
  }
  KDS_InputElem Man(int type, const char* name) {
    KDS_InputElem e{};
    e.kind = KDS_INPUT_MANIKIN;
    e.payload.manikin.manId = static_cast<int32_t>(man_);
    e.payload.manikin.selType = type;
    e.payload.manikin.name = const_cast<char*>(name);
    return e;
  }
};

TEST_F(PointPick, PointsFromSelections) {
  double p[3] = {};
  int found = -1;
  KDS_InputList empty{0, nullptr};
  // Nothing picked: no point, or the cursor's world point on the view plane.
  EXPECT_EQ(KV_GetPointFromSelection(0, &empty, p, &found), 0);
  EXPECT_EQ(found, 0);
  CursorAt(400, 300);
  ASSERT_EQ(KV_GetPointFromSelection(1, &empty, p, &found), 0);
  EXPECT_EQ(found, 1);
  float plane[3];
  ASSERT_EQ(KV_GetWorldCoordinatesOnViewPlane(workspace_, 400, 300, plane), 0);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(p[k], plane[k]);
  // A geometry point exactly; a segment gives none.
  KDS_InputElem point = Env(GT_POINT, point_);
  KDS_InputList list = One(&point);
  ASSERT_EQ(KV_GetPointFromSelection(0, &list, p, &found), 0);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(p[0], kPoint.x);
  EXPECT_EQ(p[1], kPoint.y);
  EXPECT_EQ(p[2], kPoint.z);
  KDS_InputElem segment = Env(GT_LINE_SEGMENT, segment_);
  list = One(&segment);
  ASSERT_EQ(KV_GetPointFromSelection(1, &list, p, &found), 0);
  EXPECT_EQ(found, 0);
  // A body point of the Man; an unknown one is 55; a joint pick of a point
  // kind is read as a body point too, an element pick is none.
  KDS_InputElem body = Man(KV_PICK_BODYPOINT, "PHPT");
  list = One(&body);
  ASSERT_EQ(KV_GetPointFromSelection(0, &list, p, &found), 0);
  EXPECT_EQ(found, 1);
  long id = 0;
  t3DPoint at{};
  ASSERT_EQ(KVS_MapName2Id(man_, MPM_BODYPOINT, "PHPT", &id), 0);
  ASSERT_EQ(KVS_GetBodyPointCoords(man_, id, &at), 0);
  EXPECT_EQ(p[0], at.x);
  EXPECT_EQ(p[2], at.z);
  KDS_InputElem unknown = Man(KV_PICK_BODYPOINT, "NO_SUCH_POINT");
  list = One(&unknown);
  EXPECT_EQ(KV_GetPointFromSelection(0, &list, p, &found), 55);
  EXPECT_EQ(found, 0);
  KDS_InputElem element = Man(10, "PHPT");
  list = One(&element);
  EXPECT_EQ(KV_GetPointFromSelection(0, &list, p, &found), 0);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(KV_GetPointFromSelection(0, nullptr, p, &found), 3);
  EXPECT_EQ(KV_GetPointFromSelection(0, &empty, nullptr, &found), 3);
}

// The segment's point closest to the cursor's line of sight, in closed
// form, for cursors beside, on and beyond the segment's ends.
TEST_F(PointPick, ClosestPointOnASegment) {
  float dir[6];
  ASSERT_EQ(KDS_View_InqDirection(workspace_->view, dir), 0);
  const double D[3] = {dir[0], dir[1], dir[2]};
  const double A[3] = {kSegment[0].x, kSegment[0].y, kSegment[0].z};
  const double B[3] = {kSegment[1].x, kSegment[1].y, kSegment[1].z};
  int ax = 0, ay = 0, bx = 0, by = 0;
  ASSERT_TRUE(Pixel(kSegment[0], &ax, &ay));
  ASSERT_TRUE(Pixel(kSegment[1], &bx, &by));
  const int cursors[][2] = {{(ax + bx) / 2 + 15, (ay + by) / 2 - 10},
                            {ax, ay},
                            {bx + (bx - ax) / 4, by + (by - ay) / 4},
                            {ax - 10, ay + 12}};
  for (const auto& c : cursors) {
    ASSERT_TRUE(c[0] >= 0 && c[0] < kWidth && c[1] >= 0 && c[1] < kHeight) << c[0] << "," << c[1];
    CursorAt(c[0], c[1]);
    float P[3];
    ASSERT_EQ(KV_GetWorldCoordinatesOnViewPlane(workspace_, c[0], c[1], P), 0);
    // Closest point of A + s (B - A), s in [0, 1], to the line P + t D.
    double u[3], w[3];
    for (int k = 0; k < 3; ++k) {
      u[k] = B[k] - A[k];
      w[k] = A[k] - P[k];
    }
    auto dot = [](const double* a, const double* b) {
      return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    };
    const double a = dot(u, u), b = dot(u, D), cc = dot(D, D), d = dot(u, w), e = dot(D, w);
    const double s = std::clamp((b * e - cc * d) / (a * cc - b * b), 0.0, 1.0);
    double out[3] = {};
    ASSERT_EQ(KV_GetPointClosestOnObject(GT_LINE_SEGMENT, segment_, out), 0);
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(out[k], A[k] + s * u[k], 0.5) << c[0] << "," << c[1] << " axis " << k;
    double again[3] = {};
    const double at[3] = {P[0], P[1], P[2]};
    ASSERT_EQ(KV_GetPointClosestPointOnObject(at, segment_, again), 0);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(again[k], out[k], 1e-6);
  }
  EXPECT_EQ(KV_GetPointClosestOnObject(GT_LINE_SEGMENT, segment_, nullptr), 3);
  EXPECT_EQ(KV_GetPointClosestPointOnObject(nullptr, segment_, nullptr), 3);
}

}  // namespace KORVEL_UNITY_ID

namespace KORVEL_UNITY_ID {

// The active manikin's target objects and skin surfaces are cleared, and its
// points give joints and body points to a pick mask.
TEST_F(PointPick, ClearsOfTheActiveManikin) {
  EXPECT_EQ(KV_ClearGeoAutoMove(), 0);
  EXPECT_EQ(KV_ClearElementSurfs(), 0);
  EXPECT_EQ(KV_Pick_GetActiveManAllPts(1) & 3, 3);
}

}  // namespace KORVEL_UNITY_ID
