// Coordinate entry fields: tolerant reading, writing with decimals, lines and
// planes; the world point on the view plane against the ray through the
// pixel for a parallel and a central view.
#include "app/toolkit/coordentry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/tests/shell_fixture.h"
#include "graphic/kdsview.h"
#include "graphic/kdsworkstmap.h"

namespace KORVEL_UNITY_ID {

// Fields are addressed by name below a group id, so the same helpers work on a point group of its
// own and on one nested in a line group.
class CoordEntry : public ShellTest {
 protected:
  DM_ID Group(const char* path) { return T((std::string("W_TestCoords.") + path).c_str()); }
  std::string Text(DM_ID group, const char* field) {
    return BdmGetStringEx(DM_PathToID(group, field), DMA_content, 0, 0);
  }
  // All three fields are written, empty strings included, so nothing from the previous case stays
  // in the group.
  void Fill(DM_ID group, const char* x, const char* y, const char* z) {
    BdmSetString(DM_PathToID(group, "ET_x"), DMA_content, 0, x);
    BdmSetString(DM_PathToID(group, "ET_y"), DMA_content, 0, y);
    BdmSetString(DM_PathToID(group, "ET_z"), DMA_content, 0, z);
  }
};

TEST_F(CoordEntry, ReadingPoints) {
  struct Case {
    const char *x, *y, *z;
    int rc;
    t3DPoint point;
    const char* yAfter;  // "ET_y" after the read
  };
  // Three numbers in ET_x fill the whole point and leave ET_y unread, so "junk" survives. Two
  // numbers joined by a comma are a decimal comma: "2,5" gives 2.5. A lone "5" leaves y and z at
  // 0. Three blank fields give 43, as does unreadable or non-finite text; the unreadable "abc" is
  // also emptied, while a blank " " stays.
  const Case cases[] = {
      {"1,2,3", "junk", "", 0, {1, 2, 3}, "junk"},
      {"1 2 3", "", "", 0, {1, 2, 3}, ""},
      {"-1.5, 2e2, 3", "", "", 0, {-1.5, 200, 3}, ""},
      {"5", "", "", 0, {5, 0, 0}, ""},
      {"", "", "", 43, {0, 0, 0}, ""},
      {"  ", " ", "", 43, {0, 0, 0}, " "},
      {"1", "abc", "2", 43, {1, 0, 2}, ""},
      {"2,5", "1", "0", 0, {2.5, 1, 0}, "1"},
      {"nan nan nan", "", "", 43, {0, 0, 0}, ""},
      {"inf", "1", "1", 43, {0, 1, 1}, "1"},
      {"1e999", "", "", 43, {0, 0, 0}, ""},
  };
  const DM_ID group = Group("GB_Point");
  for (const Case& c : cases) {
    Fill(group, c.x, c.y, c.z);
    // Starting from 9 shows that a failed read still writes the point: the component that could
    // not be read becomes 0 and the readable ones keep their values, as in 1, 0, 2 for "1", "abc",
    // "2".
    t3DPoint p{9, 9, 9};
    EXPECT_EQ(KV_GetPointFromETs(group, &p), c.rc) << c.x << "|" << c.y << "|" << c.z;
    EXPECT_EQ(p.x, c.point.x) << c.x;
    EXPECT_EQ(p.y, c.point.y) << c.x;
    EXPECT_EQ(p.z, c.point.z) << c.x;
    EXPECT_EQ(Text(group, "ET_y"), c.yAfter) << c.x;
  }
  EXPECT_EQ(KV_GetPointFromETs(group, nullptr), 3);
}

TEST_F(CoordEntry, WritingPointsLinesAndPlanes) {
  const DM_ID point = Group("GB_Point");
  // The default is one decimal, so 1.26 becomes "1.3"; the variant with a count of 3 turns
  // 1234.5678 into "1234.568".
  const t3DPoint p{1.26, -2, 1234.5678};
  ASSERT_EQ(KV_InsertPointIntoETs(point, &p), 0);
  EXPECT_EQ(Text(point, "ET_x"), "1.3");
  EXPECT_EQ(Text(point, "ET_y"), "-2.0");
  EXPECT_EQ(Text(point, "ET_z"), "1234.6");
  ASSERT_EQ(KV_InsertPointIntoETsP(point, &p, 3), 0);
  EXPECT_EQ(Text(point, "ET_z"), "1234.568");
  ASSERT_EQ(KV_ClearPointETs(point), 0);
  EXPECT_EQ(Text(point, "ET_x") + Text(point, "ET_y") + Text(point, "ET_z"), "");

  const DM_ID line = Group("GB_Line");
  // The first three values are the point, written with one decimal, and the last three the
  // direction, written with two.
  const double l[6] = {1, 2, 3, 0.126, 0.5, -0.75};
  ASSERT_EQ(KV_InsertLineIntoETs(line, l), 0);
  EXPECT_EQ(Text(DM_PathToID(line, "GB_Point"), "ET_z"), "3.0");
  EXPECT_EQ(Text(DM_PathToID(line, "GB_Direction"), "ET_x"), "0.13");
  double back[6] = {};
  ASSERT_EQ(KV_GetLineFromETs(line, back), 0);
  // Reading back yields what the field shows, so 0.126 returns as 0.13.
  EXPECT_EQ(back[3], 0.13);
  EXPECT_EQ(back[5], -0.75);
  // One unreadable direction component is enough to fail the whole line with 43.
  BdmSetString(DM_PathToID(DM_PathToID(line, "GB_Direction"), "ET_y"), DMA_content, 0, "x");
  EXPECT_EQ(KV_GetLineFromETs(line, back), 43);

  // A plane given by point and vectors shows its coefficients, d with one
  // decimal.
  const DM_ID plane = Group("GB_Plane");
  kvs_geometry_object record{};
  record.type = GT_PLANE;
  record.data.planePV.point = {0, 0, 12.34};
  record.data.planePV.u = {1, 0, 0};
  record.data.planePV.v = {0, 1, 0};
  record.data.planePV.normal = {0, 0, 1};
  // The last argument tells which form the record holds: 1 for point and vectors, 0 for
  // coefficients. Here d is the normal times the point, 1 * 12.34, shown as "12.3".
  ASSERT_EQ(KV_InsertPlaneIntoETs(plane, &record, 1), 0);
  EXPECT_EQ(Text(plane, "ET_a"), "0.00");
  EXPECT_EQ(Text(plane, "ET_c"), "1.00");
  EXPECT_EQ(Text(plane, "ET_d"), "12.3");
  record.data.plane = {0.5, 0.25, 2, -7};
  ASSERT_EQ(KV_InsertPlaneIntoETs(plane, &record, 0), 0);
  EXPECT_EQ(Text(plane, "ET_b"), "0.25");
  EXPECT_EQ(Text(plane, "ET_d"), "-7.0");
}

// ---- The view plane.
class ViewPlane : public WorkspaceSceneTest {
 protected:
  // Each call starts again from the default view, so no distance set for an earlier case carries
  // over.
  void SetView(int projection, float viewPlane) {
    KDS_ViewData3D data{};
    ASSERT_EQ(KV_InitDefaultView(workspace_, &data), 0);
    data.projType = projection;
    data.viewPlaneDist = viewPlane;
    if (projection == KDS_PROJ_PERSPECTIVE) {
      // The eye on the axis, 9000 in front of the centre.
      data.projRefPoint[2] = 9000;
      data.frontPlaneDist = 5000;
    }
    ASSERT_EQ(KDS_View_Change(workspace_->view, KDS_VIEW_3D, &data), 0);
    // The workstation maps with the view it drew last.
    ASSERT_EQ(UpdateWorkspace(workspace_, KV_UPD_VIEW), 0);
  }
  // The point where the ray through the pixel (its near and far points)
  // meets the plane through C + p0 D normal to D.
  void Expected(int x, int y, double out[3]) {
    // The depth values are asked of the workstation, since the mapping takes a pixel together with
    // a depth in its range.
    uint32_t near = 0, far = 0;
    ASSERT_EQ(KDS_Workst_Get_Z_Value(workspace_->workstation, KDS_Z_NEAR, &near), 0);
    ASSERT_EQ(KDS_Workst_Get_Z_Value(workspace_->workstation, KDS_Z_FAR, &far), 0);
    float a[3], b[3], c[3], dir[6], planes[3];
    ASSERT_EQ(KDS_Workst_Map_X_to_World(workspace_->workstation, x, y, near, a), 0);
    ASSERT_EQ(KDS_Workst_Map_X_to_World(workspace_->workstation, x, y, far, b), 0);
    ASSERT_EQ(KDS_View_InqCenter(workspace_->view, c), 0);
    ASSERT_EQ(KDS_View_InqDirection(workspace_->view, dir), 0);
    ASSERT_EQ(KDS_View_InqPlanes(workspace_->view, planes), 0);
    double q[3], num = 0, den = 0;
    for (int k = 0; k < 3; ++k) q[k] = c[k] + double(planes[0]) * dir[k];
    // The ray is a + t (b - a) with t = num / den. With D = (0, 0, 1), the plane at z = 400, a at
    // z = 1000 and b at z = -1000, num is -600 and den -2000, so t = 0.3 and z = 400.
    for (int k = 0; k < 3; ++k) {
      num += dir[k] * (q[k] - a[k]);
      den += dir[k] * (double(b[k]) - a[k]);
    }
    // A zero here means the ray runs parallel to the plane and has no single meeting point.
    ASSERT_NE(den, 0);
    for (int k = 0; k < 3; ++k) out[k] = a[k] + num / den * (double(b[k]) - a[k]);
  }
};

TEST_F(ViewPlane, ParallelAndCentralViewsMeetTheRayOnThePlane) {
  struct Case {
    int projection;
    float viewPlane;
  };
  const Case cases[] = {{KDS_PROJ_PARALLEL, 0},
                        {KDS_PROJ_PARALLEL, 400},
                        {KDS_PROJ_PERSPECTIVE, 0},
                        {KDS_PROJ_PERSPECTIVE, -300}};
  // x and y differ in every pair, so exchanged axes would give another ray.
  const int pixels[][2] = {{400, 300}, {10, 20}, {790, 590}, {123, 456}};
  for (const Case& c : cases) {
    SetView(c.projection, c.viewPlane);
    for (const auto& px : pixels) {
      float got[3];
      double want[3];
      ASSERT_EQ(KV_GetWorldCoordinatesOnViewPlane(workspace_, px[0], px[1], got), 0);
      Expected(px[0], px[1], want);
      // Both results start from float coordinates and take different routes, hence the tolerance
      // of half a world unit.
      for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(got[k], want[k], 0.5)
            << c.projection << " " << c.viewPlane << " " << px[0] << "," << px[1] << " axis " << k;
    }
  }
}

TEST_F(ViewPlane, EqualPlanesKeepTheFarPointAndErrors) {
  KDS_ViewData3D data{};
  ASSERT_EQ(KV_InitDefaultView(workspace_, &data), 0);
  // With the view plane on the back plane, the far point is already the answer.
  data.viewPlaneDist = data.backPlaneDist;
  ASSERT_EQ(KDS_View_Change(workspace_->view, KDS_VIEW_3D, &data), 0);
  ASSERT_EQ(UpdateWorkspace(workspace_, KV_UPD_VIEW), 0);
  uint32_t far = 0;
  ASSERT_EQ(KDS_Workst_Get_Z_Value(workspace_->workstation, KDS_Z_FAR, &far), 0);
  float mapped[3], got[3];
  ASSERT_EQ(KDS_Workst_Map_X_to_World(workspace_->workstation, 200, 100, far, mapped), 0);
  ASSERT_EQ(KV_GetWorldCoordinatesOnViewPlane(workspace_, 200, 100, got), 0);
  // Exact comparison fits here because the mapped far point is expected back unchanged, with no
  // interpolation to round it.
  for (int k = 0; k < 3; ++k) EXPECT_EQ(got[k], mapped[k]);
  EXPECT_EQ(KV_GetWorldCoordinatesOnViewPlane(nullptr, 1, 1, got), 3);
  EXPECT_EQ(KV_GetWorldCoordinatesOnViewPlane(workspace_, 1, 1, nullptr), 3);
  double x = 0, y = 0, z = 0;
  EXPECT_EQ(KV_GetWorldCoordinates(nullptr, &x, &y, &z), 3);
}

}  // namespace KORVEL_UNITY_ID
