// Coordinate mapping against closed forms of a parallel front view, and the
// tiled picture read-back against a single render of the same scene.
#include "graphic/kdsworkstmap.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "graphic/kdserror.h"
#include "graphic/tests/workst_fixture.h"

namespace KORVEL_UNITY_ID {

using korvel_test::kRed;

// Checks the mapping between world, view and pixel coordinates, the depth values, and the
// read-back of pictures, on workstations opened by the fixture. Expected numbers can be worked out
// by hand from a front view whose depth planes lie at 50 and -50. For the tiled read-back, a
// drawing callback counts how often the scene is drawn, and the assembled picture is compared with
// one rendered in a larger window.
class KdsWorkstMap : public korvel_test::WorkstTest {};

// Incremented by countTile; the tiled test sets it to zero right before a read-back, so earlier
// draws do not count.
int g_tiles = 0;
int32_t countTile(KDS_Workst, const KDS_Group*, int32_t) {
  ++g_tiles;
  return KDS_OK;
}

TEST_F(KdsWorkstMap, WindowCoordinatesOfAParallelView) {
  // 400 × 300 pixels show [-2, 2] × [-1.5, 1.5]: 0.01 per pixel.
  KDS_Workst ws = open3D(400, 300, 2);
  const float centre[3] = {0, 0, 0};
  uint32_t x = 0, y = 0, z = 0;
  ASSERT_EQ(KDS_Workst_Map_World_to_X(ws, centre, &x, &y, &z), 0);
  // (0 + 2) / 0.01 = 200 from the left edge, (1.5 - 0) / 0.01 = 150 from the top.
  EXPECT_EQ(x, 200u);
  EXPECT_EQ(y, 150u);
  // Halfway between front (z 50) and back (-50), within float precision.
  EXPECT_NEAR(z, 2147483648.0, 4294967295.0 * 1e-6);
  // y grows downwards; depth runs from the front plane to the back plane.
  const float points[] = {0.25f, -0.5f, 30, -1.99f, 1.49f, -49, 1.5f, 1.0f, 0};
  uint32_t xs[3], ys[3], zs[3];
  ASSERT_EQ(KDS_Workst_MapList_World_to_X(ws, 3, points, xs, ys, zs), 0);
  EXPECT_EQ(xs[0], 225u);
  EXPECT_EQ(ys[0], 200u);
  // Depth is the fraction of the way from front to back: (50 - 30) / 100 = 0.2 of the 32-bit
  // range.
  EXPECT_NEAR(zs[0], 0.2 * 4294967295.0, 4294967295.0 * 1e-6);
  EXPECT_EQ(xs[1], 1u);
  EXPECT_EQ(ys[1], 1u);
  // Back again with the depth of the forward mapping.
  float back[9];
  // The points fall on whole pixels, such as (-1.99 + 2) / 0.01 = 1, so integer coordinates lose
  // nothing beyond float error; a point half a pixel off would miss the tolerance.
  ASSERT_EQ(KDS_Workst_MapList_X_to_World(ws, 3, xs, ys, zs, back), 0);
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(back[i], points[i], 1e-4f * (1 + std::fabs(points[i])));
  // World and view coordinates of the front view: the identity.
  float vx, vy, vz, world[3];
  ASSERT_EQ(KDS_Workst_Map_World_to_View(ws, &points[0], &vx, &vy, &vz), 0);
  EXPECT_FLOAT_EQ(vx, 0.25f);
  EXPECT_FLOAT_EQ(vy, -0.5f);
  EXPECT_FLOAT_EQ(vz, 30);
  ASSERT_EQ(KDS_Workst_Map_View_to_World(ws, vx, vy, vz, world), 0);
  EXPECT_FLOAT_EQ(world[2], 30);
  float pw = 0, ph = 0;
  ASSERT_EQ(KDS_IntUtil_Workst_Inq_PixWinX_PixWinY(ws, &pw, &ph), 0);
  EXPECT_FLOAT_EQ(pw, 0.01f);
  EXPECT_FLOAT_EQ(ph, 0.01f);
}

TEST_F(KdsWorkstMap, DepthValues) {
  KglWindow* win = nullptr;
  KDS_Workst ws = open(KDS_WORKST_3D, 100, 100, &win);
  // Parallel depth is linear: distance 25 gives (50 - 25) / 100 = 0.25. Perspective depth follows
  // ln(1 + (e - 1) * f): at distance 0, f is 0.5 and the result about 0.62 of the range.
  struct Case {
    int32_t projType;
    float viewPlane;
    double expected;
  } cases[] = {
      {KDS_PROJ_PARALLEL, 50, 0},              // on the front plane
      {KDS_PROJ_PARALLEL, -50, 4294967295.0},  // on the back plane
      {KDS_PROJ_PARALLEL, 25, 0.25 * 4294967295.0},
      {KDS_PROJ_PARALLEL, 80, 0},  // clamped
      {KDS_PROJ_PERSPECTIVE, 0, std::log(1 + 1.718281828459045 * 0.5) * 4294967295.0},
  };
  for (const Case& c : cases) {
    KDS_ViewData3D d = korvel_test::FrontView(1, 100, 100);
    d.projType = c.projType;
    d.viewPlaneDist = c.viewPlane;
    KDS_View v = nullptr;
    ASSERT_EQ(KDS_View_Create(KDS_VIEW_3D, &d, &v), 0);
    ASSERT_EQ(KDS_Workst_View(ws, v), 0);
    // Starts at 1 so that an expected 0 has to be written by the call.
    uint32_t z = 1;
    ASSERT_EQ(KDS_Workst_Get_Z_Value(ws, KDS_Z_VIEWPLANE, &z), 0);
    EXPECT_NEAR(z, c.expected, 1.0) << c.projType << " " << c.viewPlane;
  }
  uint32_t z = 1;
  ASSERT_EQ(KDS_Workst_Get_Z_Value(ws, KDS_Z_NEAR, &z), 0);
  EXPECT_EQ(z, 0u);
  ASSERT_EQ(KDS_Workst_Get_Z_Value(ws, KDS_Z_FAR, &z), 0);
  EXPECT_EQ(z, 4294967295u);
  EXPECT_EQ(KDS_Workst_Get_Z_Value(ws, 3, &z), KDS_ERR_INVALID_ENUM);
  double size = 0;
  ASSERT_EQ(KDS_Workst_Get_Z_Size(ws, 0.5, &size), 0);
  EXPECT_EQ(size, 0.5 * 16777216.0);  // 24 depth bits
  KDS_Workst ws2 = open(KDS_WORKST_2D, 10, 10);
  EXPECT_EQ(KDS_Workst_Get_Z_Size(ws2, 0.5, &size), KDS_ERR_INVALID_ENUM);
  float pw, ph;
  EXPECT_EQ(KDS_IntUtil_Workst_Inq_PixWinX_PixWinY(ws2, &pw, &ph), KDS_ERR_INVALID_VIEWTYPE);
}

TEST_F(KdsWorkstMap, TiledReadBackEqualsASingleRender) {
  const KDS_KindEntry counter{countTile, nullptr};
  ASSERT_EQ(KDS_IntUtil_Workst_SetKind(KDS_GROUP_DIAGR2D, &counter), 0);
  KDS_Workst small = open3D(200, 200, 1);
  showCube(small);
  int object = 0;
  const KDS_Group tiles{KDS_GROUP_DIAGR2D, &object, -1};
  ASSERT_EQ(KDS_IntUtil_Workst_VisGroup(small, &tiles), 0);
  std::vector<unsigned char> own(200 * 200 * 3), big(400 * 400 * 3);
  g_tiles = 0;
  ASSERT_EQ(KDS_Workst_GetPixelData(small, 200, 200, 1, 0, own.data()), 0);
  EXPECT_EQ(g_tiles, 1);
  g_tiles = 0;
  // Twice the window's size each way takes 2 × 2 tiles, with the scene drawn once for each.
  ASSERT_EQ(KDS_Workst_GetPixelData(small, 400, 400, 1, 0, big.data()), 0);
  EXPECT_EQ(g_tiles, 4);
  KDS_IntUtil_Workst_SetKind(KDS_GROUP_DIAGR2D, nullptr);

  KglWindow* win = nullptr;
  KDS_Workst large = open3D(400, 400, 1, &win);
  showCube(large);
  ASSERT_EQ(KDS_Workst_Update(large), 0);
  const korvel_test::Picture single = front(win);
  int differ = 0, red = 0;
  for (int y = 0; y < 400; ++y) {
    for (int x = 0; x < 400; ++x) {
      const unsigned char* p = &big[(y * 400 + x) * 3];
      const korvel_test::Rgba s = single.at(x, y);
      differ += p[0] != s[0] || p[1] != s[1] || p[2] != s[2];
      // The cube spans -0.5 to 0.5 in a window from -1 to 1, so at 200 pixels per unit its edges
      // fall at (-0.5 + 1) * 200 = 100 and at 300.
      const bool inside = x >= 100 && x < 300 && y >= 100 && y < 300;
      red += inside && p[0] == 255 && p[1] == 0 && p[2] == 0;
    }
  }
  EXPECT_EQ(differ, 0);
  // Equality alone would also hold for two blank pictures; the red count shows that the cube is
  // there.
  EXPECT_EQ(red, 200 * 200);
  // The single-tile picture is the window's own, with the white background
  // when asked for.
  EXPECT_EQ(own[0], 0);
  EXPECT_EQ(own[2], 51);
  EXPECT_EQ(own[(100 * 200 + 100) * 3], 255);
  ASSERT_EQ(KDS_Workst_GetPixelData(small, 200, 200, 1, 1, own.data()), 0);
  EXPECT_EQ(own[0], 255);
  EXPECT_EQ(own[2], 255);
}

TEST_F(KdsWorkstMap, ReadBackSizes) {
  KDS_Workst ws = open3D(200, 100, 1);
  std::vector<unsigned char> buffer(1000 * 510 * 3);
  // The window is 2 : 1, so 400 columns match 200 rows exactly. Three rows too many (1.5 %) pass;
  // four too many or too few (2 %) are refused.
  EXPECT_EQ(KDS_Workst_GetPixelData(ws, 400, 204, 1, 0, buffer.data()), KDS_ERR_INVALID_DATA);
  EXPECT_EQ(KDS_Workst_GetPixelData(ws, 400, 196, 1, 0, buffer.data()), KDS_ERR_INVALID_DATA);
  EXPECT_EQ(KDS_Workst_GetPixelData(ws, 400, 203, 1, 0, buffer.data()), 0);
  EXPECT_EQ(KDS_Workst_GetPixelData(ws, 0, 0, 1, 0, buffer.data()), KDS_ERR_INVALID_NUMBER);
  EXPECT_EQ(KDS_Workst_GetPixelData(ws, 1000, 500, 1, 0, buffer.data()), 0);
  EXPECT_EQ(KDS_Workst_GetPixelData(nullptr, 200, 100, 1, 0, buffer.data()), KDS_ERR_INVALID_ID);
}

}  // namespace KORVEL_UNITY_ID
