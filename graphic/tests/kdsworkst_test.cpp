// Workstations: the first pictures by their pixels, draw lists, sizes, the
// buffer parity, shadow-mode switching, list sharing and layer switches.
#include "graphic/kdsworkst.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <string>

#include "graphic/kdsenviron.h"
#include "graphic/kdserror.h"
#include "graphic/kdslayer.h"
#include "graphic/tests/workst_fixture.h"
#include "testsupport/scoped_env.h"

namespace KORVEL_UNITY_ID {

using korvel_test::ExactSquare;
using korvel_test::kDarkBlue;
using korvel_test::kRed;
using korvel_test::kWhite;
using korvel_test::Picture;
using korvel_test::Rgba;

class KdsWorkst : public korvel_test::WorkstTest {};

// Counts the draws of group type 4 (a kind whose display is not built here).
int g_draws = 0;
// Ignores the pass it is called for, so a draw in any pass counts. The counter is global because
// the kind table takes plain functions; a test resets it before counting.
int32_t countDraw(KDS_Workst, const KDS_Group*, int32_t) {
  ++g_draws;
  return KDS_OK;
}

TEST_F(KdsWorkst, RedCubeInAParallelView) {
  KglWindow* win = nullptr;
  KDS_Workst ws = open3D(200, 200, 1, &win);
  showCube(ws);
  ASSERT_EQ(KDS_Workst_Update(ws), 0);
  // The cube fills the middle half of the window in both directions, so in a window of 100 pixels
  // the same list covers 25 to 75.
  EXPECT_TRUE(ExactSquare(front(win), kRed, 50, 150, 50, 150, kDarkBlue));
}

TEST_F(KdsWorkst, OpeningClosingAndBackgrounds) {
  KDS_WorkstOpenAttr attr{KDS_WORKST_3D, nullptr};
  // Starts with a wrong but non-null value, so that the null below proves that the failed opening
  // cleared it.
  KDS_Workst ws = reinterpret_cast<KDS_Workst>(&attr);
  EXPECT_EQ(KDS_Workst_Open(nullptr, &attr, &ws), KDS_ERR_WINDOW_CONNECT);
  EXPECT_EQ(ws, nullptr);
  int32_t count = -1;
  KDS_Workst* all = nullptr;
  // With no workstation open the array is null, so there is nothing to free.
  ASSERT_EQ(KDS_Workst_Get_AllWorkstIds(&count, &all), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(all, nullptr);

  // A redraw right after opening clears to the kind's default background.
  KglWindow *w3 = nullptr, *w2 = nullptr;
  KDS_Workst ws3 = open(KDS_WORKST_3D, 40, 30, &w3);
  KDS_Workst ws2 = open(KDS_WORKST_2D, 40, 30, &w2);
  ASSERT_EQ(KDS_Workst_Update(ws3), 0);
  ASSERT_EQ(KDS_Workst_Update(ws2), 0);
  // No view was set; the background must still cover all 1200 pixels.
  EXPECT_EQ(front(w3).count(kDarkBlue), 40 * 30);
  EXPECT_EQ(front(w2).count(kWhite), 40 * 30);
  EXPECT_EQ(KDS_IntUtil_Workst_Exist_2D(), 1);
  EXPECT_EQ(KDS_IntUtil_Workst_Exist_3D(), 1);
  ASSERT_EQ(KDS_Workst_Get_AllWorkstIds(&count, &all), 0);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(all[0], ws2);  // newest first
  // The array belongs to the caller until it is given back here, and the pointer is set to null.
  EXPECT_EQ(KDS_Workst_Free_AllWorkstIds(&all), 0);
  EXPECT_EQ(all, nullptr);
  // A background of its own; the default changes later openings only.
  ASSERT_EQ(KDS_Workst_BackgroundColour(ws3, CM_GetConstColor(CE_GREEN)), 0);
  ASSERT_EQ(KDS_Workst_DefaultBackground(0, CM_GetConstColor(CE_BLUE)), 0);
  EXPECT_EQ(KDS_Workst_DefaultBackground(2, CM_GetConstColor(CE_BLUE)), KDS_ERR_INVALID_ENUM);
  ASSERT_EQ(KDS_Workst_Update(ws3), 0);
  ASSERT_EQ(KDS_Workst_Update(ws2), 0);
  // The colour is compared with alpha 0, as the background is cleared with it.
  EXPECT_EQ(front(w3).count({0, 255, 0, 0}), 40 * 30);
  EXPECT_EQ(front(w2).count(kWhite), 40 * 30);
  EXPECT_EQ(KDS_Workst_Close(&ws2), 0);
  EXPECT_EQ(ws2, nullptr);
  EXPECT_EQ(KDS_Workst_Exist(ws2), 0);
  EXPECT_EQ(KDS_IntUtil_Workst_Exist_2D(), 0);
  const ColorMaterial* bg = nullptr;
  // The address of some other object is answered with an error, and the output is set to null.
  EXPECT_EQ(KDS_Workst_Get_BackgroundColour(reinterpret_cast<KDS_Workst>(&attr), &bg),
            KDS_ERR_INVALID_ID);
  EXPECT_EQ(bg, nullptr);
}

TEST_F(KdsWorkst, ListsAreSharedAndSurviveAClose) {
  KglWindow *win1 = nullptr, *win2 = nullptr;
  KDS_Workst ws1 = open3D(200, 200, 1, &win1);
  const GLuint cube = showCube(ws1);  // compiled while the first is current
  KDS_Workst ws2 = open3D(100, 100, 1, &win2);
  const KDS_Group g{KDS_GROUP_TARGETLINE, nullptr, static_cast<int32_t>(cube)};
  // The list was compiled for the first workstation and works here because the windows share their
  // display lists.
  ASSERT_EQ(KDS_IntUtil_Workst_VisGroup(ws2, &g), 0);
  ASSERT_EQ(KDS_Workst_Update(ws2), 0);
  EXPECT_TRUE(ExactSquare(front(win2), kRed, 25, 75, 25, 75, kDarkBlue));
  // Closing one leaves the other drawing.
  ASSERT_EQ(KDS_Workst_Close(&ws1), 0);
  // Shared lists live as long as a context of the group does, so closing the workstation that
  // compiled the cube must not take it away.
  ASSERT_EQ(KDS_Workst_Update(ws2), 0);
  EXPECT_TRUE(ExactSquare(front(win2), kRed, 25, 75, 25, 75, kDarkBlue));
}

TEST_F(KdsWorkst, DrawListEntries) {
  KDS_Workst ws = open3D(50, 50, 1);
  const GLuint cube = showCube(ws);
  const KDS_Group same{KDS_GROUP_TARGETLINE, nullptr, static_cast<int32_t>(cube)};
  // This entry equals the one showCube made, in type, object and list, so the count stays at 1.
  ASSERT_EQ(KDS_IntUtil_Workst_VisGroup(ws, &same), 0);
  EXPECT_EQ(KDS_IntUtil_Workst_NumGroups(ws), 1);
  int object = 0;
  // The list -1 says that the entry has none; it is found again by its type and object.
  const KDS_Group manikin{KDS_GROUP_MANIKIN, &object, -1};
  ASSERT_EQ(KDS_IntUtil_Workst_VisGroup(ws, &manikin), 0);
  ASSERT_EQ(KDS_IntUtil_Workst_VisGroup(ws, &manikin), 0);
  EXPECT_EQ(KDS_IntUtil_Workst_NumGroups(ws), 2);
  const KDS_Group noList{KDS_GROUP_KORSYS, nullptr, 987654};
  // An entry that names a list must name an existing one, otherwise the draw list stays as it was.
  EXPECT_EQ(KDS_IntUtil_Workst_VisGroup(ws, &noList), KDS_ERR_INVALID_ID);
  EXPECT_EQ(KDS_IntUtil_Workst_NumGroups(ws), 2);
  ASSERT_EQ(KDS_IntUtil_Workst_InvisGroup(ws, &manikin), 0);
  // Removing an entry that is no longer there is not an error, so callers need not check first.
  ASSERT_EQ(KDS_IntUtil_Workst_InvisGroup(ws, &manikin), 0);
  EXPECT_EQ(KDS_IntUtil_Workst_NumGroups(ws), 1);
  // Takes no workstation, since it removes the entry wherever it is shown.
  ASSERT_EQ(KDS_IntUtil_Workst_InvisTotal(&same), 0);
  EXPECT_EQ(KDS_IntUtil_Workst_NumGroups(ws), 0);
}

TEST_F(KdsWorkst, ResizesOfOneAndTwoPixels) {
  KglWindow* win = nullptr;
  KDS_Workst ws = open3D(100, 80, 1, &win);
  int32_t w = 0, h = 0;
  // The cases build on each other, as each starts from the size the last one left. A change of one
  // pixel is ignored and one of two is taken: from 102 × 78, a window of 103 × 79 changes nothing.
  struct Case {
    int width, height, expectW, expectH;
  } cases[] = {{101, 80, 100, 80},
               {100, 81, 100, 80},
               {102, 80, 102, 80},
               {102, 78, 102, 78},
               {103, 79, 102, 78}};
  for (const Case& c : cases) {
    ASSERT_EQ(kglResizeWindow(win, c.width, c.height), 0);
    ASSERT_EQ(KDS_Workst_Update(ws), 0);
    ASSERT_EQ(KDS_IntUtil_Workst_Inq_Window_Size(ws, &w, &h), 0);
    EXPECT_EQ(w, c.expectW) << c.width << "x" << c.height;
    EXPECT_EQ(h, c.expectH) << c.width << "x" << c.height;
  }
  ASSERT_EQ(kglResizeWindow(win, 150, 100), 0);
  // Asked without an update in between, and must already give the window's new size.
  ASSERT_EQ(KDS_Workst_Get_DisplaySize(ws, &w, &h), 0);
  EXPECT_EQ(w, 150);
  EXPECT_EQ(h, 100);
}

TEST_F(KdsWorkst, SyncDoubleBufferRedrawsOnOddParity) {
  // Puts the counting function in as the display of this kind; the last line of the test takes it
  // out again.
  const KDS_KindEntry counter{countDraw, nullptr};
  ASSERT_EQ(KDS_IntUtil_Workst_SetKind(KDS_GROUP_DIAGR2D, &counter), 0);
  KDS_Workst ws = open(KDS_WORKST_2D, 30, 30);
  int object = 0;
  const KDS_Group g{KDS_GROUP_DIAGR2D, &object, -1};
  ASSERT_EQ(KDS_IntUtil_Workst_VisGroup(ws, &g), 0);
  g_draws = 0;
  // The count tells when a redraw happens: none on a fresh workstation, one more in the first sync
  // after an update, and none in the sync after that.
  EXPECT_EQ(KDS_SyncDoubleBuffer(ws), 0);  // parity 1 after opening
  EXPECT_EQ(g_draws, 0);
  ASSERT_EQ(KDS_Workst_Update(ws), 0);
  EXPECT_EQ(g_draws, 1);  // the opaque pass only
  EXPECT_EQ(KDS_SyncDoubleBuffer(ws), 0);
  EXPECT_EQ(g_draws, 2);
  EXPECT_EQ(KDS_SyncDoubleBuffer(ws), 0);  // parity back to 1
  EXPECT_EQ(g_draws, 2);
  EXPECT_EQ(KDS_SyncDoubleBuffer(nullptr), KDS_ERR_INVALID_ID);
  KDS_IntUtil_Workst_SetKind(KDS_GROUP_DIAGR2D, nullptr);
}

TEST_F(KdsWorkst, ShadowModeChangesSetTheUpdateFlag) {
  KDS_Workst ws = open3D(20, 20, 1);
  // Mode -1 is off. Turning shadows on with 0, 2 or 7 asks for an update, but 8 leaves the flag
  // alone. Turning them off clears the flag from 1 or 2 and sets it from 8. Mode 9 is stored as
  // well and never touches the flag here.
  struct Case {
    int32_t from, to, flag;  // flag -1: left as it was
  } cases[] = {
      {-1, 0, 1}, {-1, 2, 1}, {-1, 7, 1}, {-1, 8, -1}, {8, -1, 1}, {8, 3, 1},
      {1, 0, 1},  {1, 8, 1},  {1, -1, 0}, {0, 1, 1},   {2, 8, 1},  {2, -1, 0},
      {2, 0, 0},  {3, 7, 0},  {0, 9, -1}, {9, 0, -1},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(KDS_Workst_Set_Shadow_Mode(ws, c.from), 0);
    // Both start values are needed to tell a flag that was left alone from one that was set or
    // cleared.
    for (int32_t start : {0, 1}) {
      // Must follow the change to the from mode, which may itself have written the flag.
      ASSERT_EQ(KDS_Workst_Set_Shadow_Update_Flag(ws, start), 0);
      ASSERT_EQ(KDS_Workst_Set_Shadow_Mode(ws, c.to), 0);
      int32_t flag = -5, mode = -5;
      ASSERT_EQ(KDS_Workst_Get_Shadow_Update_Flag(ws, &flag), 0);
      ASSERT_EQ(KDS_Workst_Get_Shadow_Mode(ws, &mode), 0);
      EXPECT_EQ(mode, c.to);
      EXPECT_EQ(flag, c.flag == -1 ? start : c.flag) << c.from << " -> " << c.to;
      // Back to the first mode, so that the second start value tests the same change.
      ASSERT_EQ(KDS_Workst_Set_Shadow_Mode(ws, c.from), 0);
    }
  }
  // 2D workstations keep shadows off.
  KDS_Workst ws2 = open(KDS_WORKST_2D, 20, 20);
  // The call reports success, but the mode stays -1.
  EXPECT_EQ(KDS_Workst_Set_Shadow_Mode(ws2, 3), 0);
  int32_t mode = 0;
  ASSERT_EQ(KDS_Workst_Get_Shadow_Mode(ws2, &mode), 0);
  EXPECT_EQ(mode, -1);
  // Cut-off angles: a same value leaves the flag, a new one sets it.
  float angle = 0;
  ASSERT_EQ(KDS_Workst_Get_Shadow_CutOff_Angle(ws, &angle), 0);
  EXPECT_EQ(angle, 15.0f);
  KDS_Workst_Set_Shadow_Update_Flag(ws, 0);
  ASSERT_EQ(KDS_Workst_Set_Shadow_CutOff_Angle(ws, 15.0f), 0);
  int32_t flag = -1;
  KDS_Workst_Get_Shadow_Update_Flag(ws, &flag);
  EXPECT_EQ(flag, 0);
  // Only a real change asks for new shadows; the same 15 degrees above left the flag at 0.
  ASSERT_EQ(KDS_Workst_Set_Shadow_CutOff_Angle(ws, 30.0f), 0);
  KDS_Workst_Get_Shadow_Update_Flag(ws, &flag);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(KDS_Workst_Set_Shadow_CutOff_Angle(ws, 90.5f), KDS_ERR_INVALID_DATA);
  int32_t available = 0;
  ASSERT_EQ(KDS_Workst_Get_Shadow_Available_Flag(ws, &available), 0);
  EXPECT_EQ(available, 1);  // 8 stencil bits
}

// Runs without the fixture, so KDS is not started. The null workstation never matters: 91 degrees
// is refused by its range, and 45 gets as far as the check for a started KDS.
TEST(KdsWorkstNoDisplay, CutOffAngleIsCheckedFirst) {
  EXPECT_EQ(KDS_Workst_Set_Shadow_CutOff_Angle(nullptr, 91), KDS_ERR_INVALID_DATA);
  EXPECT_EQ(KDS_Workst_Set_Shadow_CutOff_Angle(nullptr, 45), KDS_ERR_NOT_INITIALIZED);
  EXPECT_EQ(KDS_Workst_Exist(nullptr), 0);
  KDS_WorkstOpenAttr attr{1, nullptr};
  KDS_Workst ws = nullptr;
  EXPECT_EQ(KDS_Workst_Open(nullptr, &attr, &ws), KDS_ERR_NOT_INITIALIZED);
}

TEST_F(KdsWorkst, RenderTimeLinePerPass) {
  // KDS is ended and started again so that its start sees the variable, which is set in between.
  EXPECT_EQ(KDS_End(), 0);
  korvel_test::ScopedEnv env("KORVEL_KDSGL_RENDER_PRINT_TIME", "1");
  ASSERT_EQ(KDS_Init(0), 0);
  KDS_Workst ws = open3D(20, 20, 1);
  showCube(ws);
  testing::internal::CaptureStdout();
  ASSERT_EQ(KDS_Workst_Update(ws), 0);
  const std::string out = testing::internal::GetCapturedStdout();
  // Only the length of this line is used, because the measured seconds may differ. One update must
  // print two such lines, one for each pass.
  const std::string line = "kdsgl_workst_render_loop():   0.00 sec.\n";
  EXPECT_EQ(out.size(), 2 * line.size()) << out;
  // Searching backwards from position 0 can only match at the start, so this tests the beginning
  // of the output.
  EXPECT_EQ(out.rfind("kdsgl_workst_render_loop():", 0), 0u) << out;
  EXPECT_NE(out.find(" sec.\nkdsgl_workst_render_loop():"), std::string::npos) << out;
}

TEST_F(KdsWorkst, ContourPlane) {
  KDS_Workst ws = open3D(20, 20, 1);
  float n[3], d;
  EXPECT_EQ(KDS_Workst_Get_ContourPlane(ws, n, &d), KDS_ERR_NOT_AVAILABLE);
  const float zero[3] = {0, 0, 0}, up[3] = {0, 0, 1};
  // A zero normal is accepted and means that there is no plane, so the query still answers that
  // none is available.
  ASSERT_EQ(KDS_Workst_Set_ContourPlane(ws, zero, 5), 0);
  EXPECT_EQ(KDS_Workst_Get_ContourPlane(ws, n, &d), KDS_ERR_NOT_AVAILABLE);
  ASSERT_EQ(KDS_Workst_Set_ContourPlane(ws, up, 5), 0);
  ASSERT_EQ(KDS_Workst_Get_ContourPlane(ws, n, &d), 0);
  EXPECT_EQ(n[2], 1);
  EXPECT_EQ(d, 5);
  // With the plane set the manikin display's contour line is asked: no
  // manikin, 25.
  EXPECT_EQ(KDS_Workst_Get_ContourLine(ws, nullptr, nullptr, nullptr), KDS_ERR_INVALID_ID);
}

TEST_F(KdsWorkst, LayerSwitchesFollowTheLayerTable) {
  KDS_Workst ws = open3D(20, 20, 1);
  int32_t layers = 0, visible = -1;
  ASSERT_EQ(KDS_Environ_GetNumOfLayers(&layers), 0);
  EXPECT_EQ(layers, 512);
  EXPECT_EQ(KDS_Environ_GetNumOfLayers(nullptr), KDS_NULL_POINTER_ASSIGNED);
  // 511 is the last of the 512 layers, and layers start out visible.
  ASSERT_EQ(KDS_Layer_GetVisibility(ws, 511, &visible), 0);
  EXPECT_EQ(visible, 1);
  ASSERT_EQ(KDS_Layer_SetVisibility(ws, 7, 0), 0);
  ASSERT_EQ(KDS_Layer_GetVisibility(ws, 7, &visible), 0);
  EXPECT_EQ(visible, 0);
  // Beyond the switches: stored nowhere, read as 46 until the table grows.
  EXPECT_EQ(KDS_Layer_SetVisibility(ws, 600, 0), 0);
  // A failed query leaves the output alone, so the 0 below is still the answer for layer 7.
  EXPECT_EQ(KDS_Layer_GetVisibility(ws, 600, &visible), KDS_ERR_INVALID_DATA);
  EXPECT_EQ(visible, 0);
  EXPECT_EQ(KDS_Layer_GetVisibility(nullptr, 0, &visible), KDS_ERR_INVALID_DATA);
  ASSERT_EQ(KDS_IntUtil_Environ_GrowLayers(600), 0);
  ASSERT_EQ(KDS_Environ_GetNumOfLayers(&layers), 0);
  EXPECT_EQ(layers, 729);  // 601 + 128
  // The new switches start visible. The earlier attempt to hide layer 600 had no switch to store
  // it in and leaves no trace.
  ASSERT_EQ(KDS_Layer_GetVisibility(ws, 600, &visible), 0);
  EXPECT_EQ(visible, 1);
  ASSERT_EQ(KDS_Layer_GetVisibility(ws, 7, &visible), 0);
  EXPECT_EQ(visible, 0);  // kept while growing
}

}  // namespace KORVEL_UNITY_ID
