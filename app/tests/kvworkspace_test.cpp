// Workspaces: the update mask by type, the context list and its numbers,
// closing while the list is walked, the default view, and the tool-bar
// switches with their codes.
#include "app/core/kvworkspace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "app/core/clipplane.h"
#include "app/core/kvgraphadmin.h"
#include "app/tests/shell_fixture.h"
#include "graphic/kdsinit.h"
#include "platform/gl/testing/kgl_testing.h"

namespace KORVEL_UNITY_ID {

class WorkspaceTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    static const DM_FuncMap kCanvas[] = {{"KV_Workspace", nullptr, KV_Workspace}};
    DM_BindFunctions(kCanvas, 1, 0, 0, 0);
    KV_GraphAdminInit();
    KV_WspSetDisplayHooks(nullptr);
  }
  void TearDown() override {
    // Every workspace window goes (its canvas closes its context), then any
    // context made by hand.
    while (tWspContext* w = KV_GetAllExistingWspCntxts()) {
      if (w->window && BdmGetClass(w->window) == DMC_window) {
        DM_Destroy(w->window, 0);
      } else {
        RemoveWspCntxt(w);
        DestroyWspCntxt(&w);
      }
    }
    KV_GraphAdminFree();
    KV_WspSetDisplayHooks(nullptr);
    ShellTest::TearDown();
  }
  tWspContext* Create() {
    tWspContext* w = nullptr;
    EXPECT_EQ(KV_WorkspaceCreate(korvel_, 10, 10, &w), 0);
    return w;
  }
  static std::string Title(const tWspContext* w) {
    return BdmGetStringEx(w->window, DMA_title, 0, 0);
  }
};

TEST(WorkspaceMask, ReducedByType) {
  const int all = 0xffff, high = 0x3000;
  struct Case {
    int type, mask, expected;
  };
  const Case cases[] = {
      {0, all, all},
      {1, all, all},
      {4, 0x2, 0x2},
      {5, all, 0x1 | 0x200 | 0xf000},
      {5, 0x2 | high, high},
      {7, all, 0x1 | 0x4 | 0x200 | 0xf000},
      {8, all, 0x1 | 0x8 | 0x200 | 0xf000},
      {8, 0x4, 0},
      {9, all, all & ~(0x2 | 0x4 | 0x20 | 0x200 | 0x400 | 0x800)},
      {9, 0x8 | 0x10 | 0x40, 0x8 | 0x10 | 0x40},
  };
  for (const Case& c : cases)
    EXPECT_EQ(KV_WspReduceMask(c.type, c.mask), c.expected) << c.type << " " << c.mask;
}

TEST_F(WorkspaceTest, CreationCountsAndCloseButtons) {
  tWspContext* a = Create();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(KV_GetNumberOfWorkspaces(), 1);
  EXPECT_EQ(KV_GetNumberOfPrintableWorkspaces(), 1);
  EXPECT_TRUE(BdmGetBoolean(a->window, DMA_visible, 0));
  EXPECT_EQ(a->cursorState, 1);
  // The model's minimum size wins over a smaller request.
  EXPECT_EQ(BdmGetInteger(a->window, DMA_width, 0),
            BdmGetInteger(Id("M_W_Workspace"), DMA_minwidth, 0));
  DM_ID closeA = DM_PathToID(a->window, "PB_Close");
  EXPECT_FALSE(BdmGetBoolean(closeA, DMA_sensitive, 0));  // the only one cannot close
  tWspContext* b = Create();
  EXPECT_TRUE(BdmGetBoolean(closeA, DMA_sensitive, 0));
  EXPECT_TRUE(BdmGetBoolean(DM_PathToID(b->window, "PB_Close"), DMA_sensitive, 0));
  // Before one of two closes, both close buttons go insensitive.
  KV_WorkspaceDisableClose();
  EXPECT_FALSE(BdmGetBoolean(closeA, DMA_sensitive, 0));
  // The canvas knows its context; the list keeps creation order.
  EXPECT_EQ(KV_GetAllExistingWspCntxts(), a);
  EXPECT_EQ(a->next, b);
  EXPECT_EQ(b->next, a);
  DM_Destroy(a->window, 0);
  EXPECT_EQ(KV_GetNumberOfWorkspaces(), 1);
  EXPECT_EQ(KV_GetAllExistingWspCntxts(), b);
}

TEST_F(WorkspaceTest, TitlesKeepCountingAndNumberLookups) {
  const int n = KV_WspNextNumber();
  tWspContext* a = Create();
  tWspContext* b = Create();
  tWspContext* c = Create();
  EXPECT_EQ(Title(a), "Workspace " + std::to_string(n));
  EXPECT_EQ(Title(c), "Workspace " + std::to_string(n + 2));
  EXPECT_EQ(KV_GetWspContextPointer(n + 1), b);
  DM_Destroy(b->window, 0);
  tWspContext* d = Create();
  EXPECT_EQ(Title(d), "Workspace " + std::to_string(n + 3));  // numbers are never reused
  EXPECT_EQ(KV_GetWspContextPointer(n + 3), d);
  EXPECT_EQ(KV_GetWspContextPointer(n + 2), c);
  // A number no workspace has: the lowest remaining one.
  EXPECT_EQ(KV_GetWspContextPointer(n + 1), a);
  // A title that does not convert: none.
  BdmSetString(c->window, DMA_title, 0, "Workspace x");
  EXPECT_EQ(KV_GetWspContextPointer(n), nullptr);
}

TEST_F(WorkspaceTest, OnePrintableViewAnswersEveryNumber) {
  tWspContext* mirror = nullptr;
  ASSERT_EQ(CreateWspCntxt(&mirror), 0);
  mirror->input.type = KV_WSP_CAMERA;
  ASSERT_EQ(InsertWspCntxt(mirror), 0);
  EXPECT_EQ(KV_GetNumberOfWorkspaces(), 0);
  EXPECT_EQ(KV_GetNumberOfPrintableWorkspaces(), 1);
  for (int n : {-1, 0, 1, 99}) EXPECT_EQ(KV_GetWspContextPointer(n), mirror) << n;
  // A diagram view is not printable: with it alone nothing is found.
  tWspContext* diagram = nullptr;
  ASSERT_EQ(CreateWspCntxt(&diagram), 0);
  diagram->input.type = KV_WSP_DIAGRAM;
  InsertWspCntxt(diagram);
  EXPECT_EQ(RemoveWspCntxt(mirror), 0);
  DestroyWspCntxt(&mirror);
  EXPECT_EQ(KV_GetWspContextPointer(1), nullptr);
  EXPECT_EQ(RemoveWspCntxt(nullptr), 3);
  EXPECT_EQ(CreateWspCntxt(nullptr), 3);
}

int g_visits = 0;
int CloseIt(tWspContext* w, void* stopAt) {
  ++g_visits;
  DM_Destroy(w->window, 0);
  return g_visits == *static_cast<int*>(stopAt) ? 7 : 0;
}

TEST_F(WorkspaceTest, AFunctionMayCloseItsWorkspace) {
  for (int k = 0; k < 4; ++k) Create();
  g_visits = 0;
  int stopAt = 3;
  EXPECT_EQ(KV_CallFuncForAllWorkspaces(CloseIt, &stopAt), 7);  // the first non-zero result
  EXPECT_EQ(g_visits, 3);
  EXPECT_EQ(KV_GetNumberOfWorkspaces(), 1);
  g_visits = 0;
  stopAt = -1;
  EXPECT_EQ(KV_CallFuncForAllWorkspaces(CloseIt, &stopAt), 0);
  EXPECT_EQ(g_visits, 1);
  EXPECT_EQ(KV_GetAllExistingWspCntxts(), nullptr);
  EXPECT_EQ(KV_CallFuncForAllWorkspaces(CloseIt, &stopAt), 0);
}

TEST(WorkspaceView, DefaultView) {
  struct Case {
    int width, height;
    float r;
  };
  for (const Case& c : {Case{200, 100, 0.5f}, Case{100, 300, 3.0f}, Case{0, 50, 0.0f}}) {
    tWspContext w{};
    w.clientWidth = c.width;
    w.clientHeight = c.height;
    KDS_ViewData3D v;
    ASSERT_EQ(KV_InitDefaultView(&w, &v), 0);
    const float s = std::sqrt(0.5f);
    EXPECT_EQ(s, 0.70710677f);
    EXPECT_EQ(v.viewRefPoint[0], 0);
    EXPECT_EQ(v.viewPlaneNormal[0], -0.5f);
    EXPECT_EQ(v.viewPlaneNormal[1], -0.5f);
    EXPECT_EQ(v.viewPlaneNormal[2], s);
    EXPECT_EQ(v.viewUp[0], 0.5f);
    EXPECT_EQ(v.viewUp[2], s);
    EXPECT_EQ(v.umin, -1000);
    EXPECT_EQ(v.umax, 1000);
    EXPECT_FLOAT_EQ(v.vmin, -1000 * c.r);
    EXPECT_FLOAT_EQ(v.vmax, 1000 * c.r);
    const float xmax = c.r < 1 ? 1 : 1 / c.r, ymax = c.r < 1 ? c.r : 1;
    EXPECT_FLOAT_EQ(v.viewport[1], xmax);
    EXPECT_FLOAT_EQ(v.viewport[3], ymax);
    EXPECT_EQ(v.viewport[5], 1);
    for (int k = 0; k < 6; ++k) EXPECT_EQ(v.clip[k], v.viewport[k]);
    EXPECT_EQ(v.projType, KDS_PROJ_PARALLEL);
    // Clip-plane set 1: projection distance 7500, front 10, back 15000.
    EXPECT_EQ(v.projRefPoint[2], 7500);
    EXPECT_EQ(v.viewPlaneDist, 0);
    EXPECT_EQ(v.frontPlaneDist, 7490);
    EXPECT_EQ(v.backPlaneDist, -7500);
    EXPECT_EQ(v.clipIndicators[0], 1);
    EXPECT_EQ(v.clipIndicators[1], 0);
    EXPECT_EQ(v.clipIndicators[2], 1);
    EXPECT_EQ(v.width, c.width);
    EXPECT_EQ(v.height, c.height);
    EXPECT_EQ(v.mirror, 0);
  }
  EXPECT_EQ(KV_InitDefaultView(nullptr, nullptr), 3);
}

// A display stand-in that records what the switches ask of it.
struct FakeDisplay {
  int envShade = 1;
  int setCalls = 0;
  bool readable = true;
} g_display;
int GetEnvShade(int, int* on) {
  if (!g_display.readable) return 1;
  *on = g_display.envShade;
  return 0;
}
int SetEnvShade(int, int on) {
  ++g_display.setCalls;
  g_display.envShade = on;
  return 0;
}

TEST_F(WorkspaceTest, SwitchesAndTheirCodes) {
  tWspContext* w = Create();
  const DM_ID canvas = w->input.canvas;
  answer_ = [](DM_ID box) { DM_QueueEvent(DM_PathToID(box, "PB_Button1"), DM_EV_select, 0); };
  // Without an active manikin.
  EXPECT_EQ(KV_WspSetManikinShadeMode(canvas, 0), 10);
  // Without environment 1.
  EXPECT_EQ(KV_WspSetGeometryShadeMode(canvas, 0), 104);
  tGAEnvElement e;
  KV_GraphAdminInitEnvElement(&e);
  e.envID = 1;
  e.graphID = 77;
  KV_GraphAdminInsertEnvironment(&e);
  // The display's mode cannot be read.
  EXPECT_EQ(KV_WspSetGeometryShadeMode(canvas, 0), 71);
  tWspDisplayHooks hooks{};
  hooks.getEnvironmentShade = GetEnvShade;
  hooks.setEnvironmentShade = SetEnvShade;
  KV_WspSetDisplayHooks(&hooks);
  g_display = FakeDisplay{};
  // Argument 0 turns shading on (already on: nothing), 1 off, others only refresh.
  EXPECT_EQ(KV_WspSetGeometryShadeMode(canvas, 0), 0);
  EXPECT_EQ(g_display.setCalls, 0);
  EXPECT_EQ(KV_WspSetGeometryShadeMode(canvas, 1), 0);
  EXPECT_EQ(g_display.envShade, 0);
  EXPECT_EQ(KV_WspSetGeometryShadeMode(canvas, 5), 0);
  EXPECT_EQ(g_display.setCalls, 1);
  // Shadows: the modes 0 to 8 need an active manikin.
  EXPECT_EQ(KV_WspSetShadowVisMode(canvas, 1, 45), w->workstation ? 10 : 361);
  // Visibility without an active manikin changes nothing and succeeds.
  EXPECT_EQ(KV_WspSetVisibility(canvas, 1), 0);
  // A canvas that is no workspace's.
  EXPECT_EQ(KV_WspSetShadowVisMode(T("W_Test.CV_Work"), 9, 0), 361);
  EXPECT_EQ(KV_WspGetShadowAvailableFlag(T("W_Test.CV_Work")), 364);
  // The tool-bar rule of 3D workspaces.
  EXPECT_EQ(KV_WspSetMaskState(w, 0), 0);
  EXPECT_FALSE(BdmGetBoolean(DM_PathToID(w->window, "GB_Tools.I_ShadedManikin"), DMA_sensitive, 0));
  EXPECT_EQ(KV_WspSetMaskState(w, 1), 0);
  EXPECT_TRUE(BdmGetBoolean(DM_PathToID(w->window, "GB_Tools.I_ShadedManikin"), DMA_sensitive, 0));
}

TEST_F(WorkspaceTest, CursorStates) {
  tWspContext* w = Create();
  DM_ID cursor = DM_PathToID(korvel_, "KVCursorTracking");
  ASSERT_NE(cursor, 0u);
  EXPECT_EQ(KV_SetWspCursor(w, cursor), 0);  // stored; the application cursor shows
  EXPECT_NE(KV_GetCanvasCursor(w->input.canvas), cursor);
  EXPECT_EQ(KV_SetWspCursorState(w, 0), 0);
  EXPECT_EQ(KV_GetCanvasCursor(w->input.canvas), cursor);
  EXPECT_EQ(KV_SetWspCursorState(w, 2), 1);
  EXPECT_EQ(w->cursorState, 2);  // stored nevertheless
  EXPECT_EQ(KV_SetWspCursorState(nullptr, 0), 3);
  EXPECT_EQ(KV_SetWspCursor(nullptr, cursor), 3);
}

std::map<int, int> g_shown;  // environment graph identifier: shown
int ShowEnvironment(KDS_Workst, int graphID, int show) {
  g_shown[graphID] = show;
  return 0;
}
int g_viewUpdates = 0;
int CountViewUpdate(tWspContext*) {
  ++g_viewUpdates;
  return 0;
}

// With the display started the canvas opens a workstation with the default
// view; shadows switch off for modes outside 0 to 8.
TEST_F(WorkspaceTest, GraphicsOnTheDisplay) {
  korvel_test::UseSoftwareRendering();
  ASSERT_EQ(KDS_Init(0), 0);
  tWspContext* w = Create();
  ASSERT_NE(w->workstation, nullptr);
  ASSERT_NE(w->view, nullptr);
  EXPECT_GT(w->clientWidth, 0);
  EXPECT_EQ(KV_WspSetShadowVisMode(w->input.canvas, 9, 0), 0);
  int32_t mode = 0;
  ASSERT_EQ(KDS_Workst_Get_Shadow_Mode(w->workstation, &mode), 0);
  EXPECT_EQ(mode, -1);
  EXPECT_EQ(UpdateWorkspace(w, KV_UPD_EVERYTHING), 0);
  // The view starts with the planes of clip-plane set 1 and follows it.
  float planes[3] = {};
  ASSERT_EQ(KDS_View_InqPlanes(w->view, planes), 0);
  EXPECT_EQ(planes[1], -7500);
  EXPECT_EQ(planes[2], 7490);
  KV_ClipPlaneSetWsp3DPlanes(100, 5000);
  ASSERT_EQ(KDS_View_InqPlanes(w->view, planes), 0);
  EXPECT_EQ(planes[1], 2500);
  EXPECT_EQ(planes[2], 7400);
  KV_ClipPlaneSetWsp3DPlanes(10, 15000);

  // Environments: with environment 3 present, type 9 shows only it and the
  // other types everything but it; environment 2 follows the active manikin
  // (none here: shown).
  for (int env : {1, 2, 3}) {
    tGAEnvElement e;
    KV_GraphAdminInitEnvElement(&e);
    e.envID = env;
    e.graphID = 100 + env;
    KV_GraphAdminInsertEnvironment(&e);
  }
  tWspDisplayHooks hooks{};
  hooks.displayEnvironment = ShowEnvironment;
  KV_WspSetDisplayHooks(&hooks);
  g_shown.clear();
  EXPECT_EQ(UpdateWorkspace(w, KV_UPD_ENVIRONMENTS), 0);
  EXPECT_EQ(g_shown, (std::map<int, int>{{101, 1}, {102, 1}, {103, 0}}));
  w->input.type = KV_WSP_3D_ENV3;
  g_shown.clear();
  EXPECT_EQ(UpdateWorkspace(w, KV_UPD_ENVIRONMENTS | KV_UPD_ALL_MANIKINS), 0);
  EXPECT_EQ(g_shown, (std::map<int, int>{{101, 0}, {102, 0}, {103, 1}}));
  // A diagram view keeps no environment bit; a camera view recomputes its
  // view when its manikins change.
  w->input.type = KV_WSP_DIAGRAM;
  g_shown.clear();
  g_viewUpdates = 0;
  KV_WspSetViewHook(KV_WSP_CAMERA, CountViewUpdate);
  EXPECT_EQ(UpdateWorkspace(w, KV_UPD_ENVIRONMENTS | KV_UPD_ALL_MANIKINS), 0);
  EXPECT_TRUE(g_shown.empty());
  EXPECT_EQ(g_viewUpdates, 0);
  w->input.type = KV_WSP_CAMERA;
  EXPECT_EQ(UpdateWorkspace(w, KV_UPD_ALL_MANIKINS), 0);
  EXPECT_EQ(g_viewUpdates, 1);
  KV_WspSetViewHook(KV_WSP_CAMERA, nullptr);
  w->input.type = KV_WSP_3D;
  DM_Destroy(w->window, 0);  // the workstation closes with the canvas
  EXPECT_EQ(KV_GetAllExistingWspCntxts(), nullptr);
  EXPECT_EQ(KDS_End(), 0);
}

// Input that arrives faster than the loop handles it: a press with Shift
// held, a drag and a release, all queued before the first is handled, each
// reach their handler as they were.
struct SeenInput {
  int kind, x, y, button, shift;
};
std::vector<SeenInput> g_input;
int RecordInput(tAppCntxt* c) {
  const tWspInputEvent& e = c->workspace->event;
  g_input.push_back({e.kind, e.x, e.y, e.button, e.shift});
  return 0;
}

TEST_F(WorkspaceTest, InputQueuedTogetherKeepsEachEvent) {
  tWspContext* w = Create();
  tAppCntxt* app = nullptr;
  ASSERT_EQ(KV_AppCntxtGet(&app), 0);
  const tAppCntxt saved = *app;
  app->pressLeft = RecordInput;
  app->releaseLeft = RecordInput;
  app->motion = RecordInput;
  app->exitMode = nullptr;
  g_input.clear();
  const DM_ID canvas = w->input.canvas;
  ASSERT_TRUE(DM_QueueCanvasMessage(canvas, DM_MSG_LBUTTONDOWN, DM_MK_SHIFT, Position(3, 4), 0));
  ASSERT_TRUE(DM_QueueCanvasMessage(canvas, DM_MSG_MOUSEMOVE, DM_MK_LBUTTON, Position(7, 8), 0));
  ASSERT_TRUE(DM_QueueCanvasMessage(canvas, DM_MSG_LBUTTONUP, 0, Position(9, 6), 0));
  Pump();
  *app = saved;
  ASSERT_EQ(g_input.size(), 3u);
  const SeenInput expected[] = {{KV_INPUT_PRESS, 3, 4, KV_BUTTON_LEFT, 1},
                                {KV_INPUT_MOTION, 7, 8, g_input[1].button, 0},
                                {KV_INPUT_RELEASE, 9, 6, KV_BUTTON_LEFT, 0}};
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(g_input[k].kind, expected[k].kind) << k;
    EXPECT_EQ(g_input[k].x, expected[k].x) << k;
    EXPECT_EQ(g_input[k].y, expected[k].y) << k;
    EXPECT_EQ(g_input[k].button, expected[k].button) << k;
    EXPECT_EQ(g_input[k].shift, expected[k].shift) << k;
  }
}

}  // namespace KORVEL_UNITY_ID
