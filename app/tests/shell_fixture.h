// The shell-core tests' fixture: the dialog manager with the program's
// dialog (runtime/dialog/korvel.dlg) and the tests' own objects
// (shell_fixture.dlg), a scripted answerer for modal windows, and the
// user's hands: mouse clicks, drags, holds and keys at window pixels or at
// the pixels of world points projected by a workspace, typing into entries
// and table cells, and a test clock for the dialog's timers.
#ifndef KORVEL_APP_TESTS_SHELL_FIXTURE_H
#define KORVEL_APP_TESTS_SHELL_FIXTURE_H

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>
#include "korvel_source_dir.h"

#include <gtest/gtest.h>

#include "app/core/appcntxt.h"
#include "app/core/kvdisplay.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvgraphadmin.h"
#include "app/core/kvworkspace.h"
#include "app/core/macroplay.h"
#include "app/core/zoomlights.h"
#include "app/shell/manikincreate.h"
#include "app/toolkit/kvgeoutil.h"
#include "base/str.h"
#include "geom/kgs.h"
#include "graphic/bdm.h"
#include "graphic/kdsinit.h"
#include "graphic/kdsworkstmap.h"
#include "ngkernel/flat_interface/kvs.h"
#include "platform/gl/testing/kgl_testing.h"

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(DM_Initialize(nullptr, nullptr, 0));
    const std::string root = KORVEL_SOURCE_DIR;
    korvel_ = DM_LoadDialog((root + "/runtime/dialog/korvel.dlg").c_str(), 0);
    ASSERT_NE(korvel_, 0u) << DM_ErrMsgText(DM_E_LOAD, 0);
    test_ = DM_LoadDialog((root + "/app/tests/shell_fixture.dlg").c_str(), 0);
    ASSERT_NE(test_, 0u) << DM_ErrMsgText(DM_E_LOAD, 0);
    ASSERT_EQ(KV_InitEventHandling(), 0);
    ASSERT_EQ(KV_GetDialogID(), korvel_);
    DM_SetAnswerer(&ShellTest::Answer, this);
    KV_MacroSetState(MACRO_STATE_IDLE);
  }
  void TearDown() override {
    DM_SetAnswerer(nullptr, nullptr);
    DM_SetClock(nullptr, nullptr);
    DM_ShutDown();
  }
  DM_ID Id(const char* path) { return DM_DialogPathToID(korvel_, 0, path); }
  DM_ID T(const char* path) { return DM_DialogPathToID(test_, 0, path); }

  // Every modal window calls `answer_` (when set) with the window; the
  // default presses nothing, so the window runs dry and closes.
  static void Answer(DM_ID window, void* self) {
    auto* t = static_cast<ShellTest*>(self);
    ++t->modals_;
    if (t->answer_) t->answer_(window);
  }
  // Presses button n of the message box and records what the box showed.
  void PressBox(int n) {
    answer_ = [this, n](DM_ID box) {
      shown_.title = BdmGetStringEx(box, DMA_title, 0, 0);
      shown_.defaultButton = BdmGetInteger(box, DMA_userdata, 0);
      shown_.height = BdmGetInteger(box, DMA_height, 0);
      shown_.buttons.clear();
      for (int k = 1; k <= 5; ++k) {
        DM_ID b = DM_PathToID(box, ("PB_Button" + std::to_string(k)).c_str());
        if (BdmGetBoolean(b, DMA_visible, 0))
          shown_.buttons.push_back(BdmGetStringEx(b, DMA_text, 0, 0));
      }
      shown_.lines.clear();
      const int count = BdmGetInteger(box, DMA_childcount, 0);
      for (int k = 1; k <= count; ++k) {
        DM_ID c = BdmGetObject(box, DMA_child, static_cast<DM_UInt>(k));
        if (BdmGetClass(c) == DMC_statictext)
          shown_.lines.push_back(BdmGetStringEx(c, DMA_text, 0, 0));
      }
      DM_QueueEvent(DM_PathToID(box, ("PB_Button" + std::to_string(n)).c_str()), DM_EV_select, 0);
    };
  }
  struct Shown {
    std::string title;
    int defaultButton = 0;
    int height = 0;
    std::vector<std::string> buttons;
    std::vector<std::string> lines;
  };

  // Presses the button of the message box whose text is `text` (a test
  // failure, and the box left to run dry, when it has none).
  void PressBoxButton(const std::string& text) {
    answer_ = [text](DM_ID box) {
      for (int k = 1; k <= 5; ++k) {
        DM_ID b = DM_PathToID(box, ("PB_Button" + std::to_string(k)).c_str());
        if (b && BdmGetBoolean(b, DMA_visible, 0) && BdmGetStringEx(b, DMA_text, 0, 0) == text) {
          DM_QueueEvent(b, DM_EV_select, 0);
          return;
        }
      }
      ADD_FAILURE() << "no button \"" << text << "\" in the box";
    };
  }

  // ---- The test clock of the dialog's timers (milliseconds).
  void UseTestClock(std::uint64_t start = 1000) {
    clock_ = start;
    DM_SetClock(&ShellTest::TestClock, this);
  }
  // Moves the test clock on and runs what became due.
  void Advance(std::uint64_t ms) {
    clock_ += ms;
    Pump();
  }
  static std::uint64_t TestClock(void* self) { return static_cast<ShellTest*>(self)->clock_; }

  // Runs passes of the event loop until nothing is queued (the events that
  // handling queues, such as the workspaces' input event, included) and the
  // timers due have fired; at most `passes` passes.
  void Pump(int passes = 100) {
    for (int k = 0; k < passes; ++k) {
      DM_EventLoop(1);
      if (DM_PendingEvents() == 0) break;
    }
  }

  // ---- Mouse and keys at window pixels of a canvas (y from the top).
  // `flags` are the mouse-key flags held (DM_MK_SHIFT, DM_MK_CONTROL).
  static DM_Int Position(int x, int y) {
    return static_cast<DM_Int>((static_cast<std::uint32_t>(y) << 16) |
                               (static_cast<std::uint32_t>(x) & 0xFFFFu));
  }
  void Mouse(DM_ID canvas, DM_UInt message, int x, int y, DM_UInt flags = 0) {
    ASSERT_TRUE(DM_QueueCanvasMessage(canvas, message, flags, Position(x, y), 0));
    Pump();
  }
  void Press(DM_ID canvas, int x, int y, DM_UInt flags = 0) {
    Mouse(canvas, DM_MSG_LBUTTONDOWN, x, y, flags);
  }
  void Release(DM_ID canvas, int x, int y, DM_UInt flags = 0) {
    Mouse(canvas, DM_MSG_LBUTTONUP, x, y, flags);
  }
  void MoveTo(DM_ID canvas, int x, int y, DM_UInt flags = DM_MK_LBUTTON) {
    Mouse(canvas, DM_MSG_MOUSEMOVE, x, y, flags);
  }
  void Click(DM_ID canvas, int x, int y, DM_UInt flags = 0) {
    Press(canvas, x, y, flags);
    Release(canvas, x, y, flags);
  }
  // Press at the start, `steps` motions along the straight line, release at
  // the end.
  void Drag(DM_ID canvas, int x0, int y0, int x1, int y1, DM_UInt flags = 0, int steps = 4) {
    Press(canvas, x0, y0, flags);
    for (int k = 1; k <= steps; ++k)
      MoveTo(canvas, x0 + (x1 - x0) * k / steps, y0 + (y1 - y0) * k / steps, flags | DM_MK_LBUTTON);
    Release(canvas, x1, y1, flags);
  }
  // Press and keep the button down for `ms` of the test clock (UseTestClock
  // first); the release is the caller's.
  void Hold(DM_ID canvas, int x, int y, std::uint64_t ms, DM_UInt flags = 0) {
    Press(canvas, x, y, flags);
    Advance(ms);
  }
  // A key: a character ('+', 'm', 27 for Escape) or, with `virtualKey`, a
  // key-down of that virtual-key code (114 F3, 38 up, 40 down).
  void Key(DM_ID canvas, DM_UInt key, bool virtualKey = false) {
    ASSERT_TRUE(
        DM_QueueCanvasMessage(canvas, virtualKey ? DM_MSG_KEYDOWN : DM_MSG_CHAR, key, 0, 0));
    Pump();
  }

  // ---- The same at world points as the workspace's workstation projects them.
  static bool Pixel(const tWspContext* w, const float world[3], int* x, int* y) {
    std::uint32_t px = 0, py = 0, pz = 0;
    if (!w || !w->workstation ||
        KDS_Workst_Map_World_to_X(w->workstation, world, &px, &py, &pz) != 0)
      return false;
    *x = static_cast<int>(px);
    *y = static_cast<int>(py);
    return true;
  }
  void ClickAt(const tWspContext* w, const float world[3], DM_UInt flags = 0) {
    int x = 0, y = 0;
    ASSERT_TRUE(Pixel(w, world, &x, &y));
    Click(w->input.canvas, x, y, flags);
  }
  void DragAt(const tWspContext* w, const float from[3], const float to[3], DM_UInt flags = 0) {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    ASSERT_TRUE(Pixel(w, from, &x0, &y0));
    ASSERT_TRUE(Pixel(w, to, &x1, &y1));
    Drag(w->input.canvas, x0, y0, x1, y1, flags);
  }
  void HoldAt(const tWspContext* w, const float world[3], std::uint64_t ms, DM_UInt flags = 0) {
    int x = 0, y = 0;
    ASSERT_TRUE(Pixel(w, world, &x, &y));
    Hold(w->input.canvas, x, y, ms, flags);
  }
  void KeyIn(const tWspContext* w, DM_UInt key, bool virtualKey = false) {
    Key(w->input.canvas, key, virtualKey);
  }

  // ---- Typing.
  // Replaces the entry's text by typing `text` into it, then leaves it (the
  // edit text's "modified" event), as the user does.
  void Type(DM_ID entry, const std::string& text, bool leave = true) {
    BdmSetString(entry, DMA_content, 0, "");
    for (unsigned char c : text) ASSERT_TRUE(DM_QueueCharInput(entry, c));
    if (leave) {
      ASSERT_TRUE(DM_QueueEvent(entry, DM_EV_modified, 0));
    }
    Pump();
  }
  // Edits a table cell: the cell becomes the active item, takes the text
  // and the table reports it modified.
  void TypeCell(DM_ID table, int row, int col, const std::string& text) {
    BdmSetTFActiveitem(table, static_cast<DM_UInt>(row), static_cast<DM_UInt>(col));
    BdmSetStringIdx(table, DMA_content, static_cast<DM_UInt>(row), static_cast<DM_UInt>(col),
                    text.c_str());
    ASSERT_TRUE(DM_QueueEvent(table, DM_EV_modified, 0));
    Pump();
  }
  // A click on a table cell as the Tk view queues it: `select` with the
  // cell, which selects its row (DM_MK_CONTROL in `flags` adds the row to
  // the selection or takes it out).
  void ClickCell(DM_ID table, int row, int col, DM_UInt flags = 0) {
    ASSERT_TRUE(DM_QueueCellEvent(table, DM_EV_select, static_cast<DM_UInt>(row),
                                  static_cast<DM_UInt>(col), flags, nullptr));
    Pump();
  }
  // An edit of a table cell as the Tk view makes it: the cell takes the
  // text, then `modified` goes with the cell and the text it held before.
  void EditCell(DM_ID table, int row, int col, const std::string& text) {
    const char* held =
        BdmGetStringIdx(table, DMA_content, static_cast<DM_UInt>(row), static_cast<DM_UInt>(col));
    const std::string previous = held ? held : "";
    BdmSetStringIdx(table, DMA_content, static_cast<DM_UInt>(row), static_cast<DM_UInt>(col),
                    text.c_str());
    ASSERT_TRUE(DM_QueueCellEvent(table, DM_EV_modified, static_cast<DM_UInt>(row),
                                  static_cast<DM_UInt>(col), 0, previous.c_str()));
    Pump();
  }

  DM_ID korvel_ = 0, test_ = 0;
  std::uint64_t clock_ = 0;
  int modals_ = 0;
  Shown shown_;
  std::function<void(DM_ID)> answer_;
};

// ---------------------------------------------------------------- scene fixture
// The program's scene as the display shows it: the kernel, the display, the
// geometry store and the graphic administration started, the display's
// records behind the workspaces (KV_DisplayInstall, which makes environment
// 1), one headless 3D workspace of 800 x 600 pixels, then the standard Man
// made by KV_CreateManikin (so the workspace shows him as every workspace
// does), and a point, a segment, a plane, a B-spline curve and a group
// (holding a second point) made through the store's interface and shown by
// KV_AddObjectsToEnvironment.  Everything stands where the default view
// sees it: the view is kept as the user's, so no fitting moves it.
class WorkspaceSceneTest : public ShellTest {
 protected:
  static constexpr int kWidth = 800, kHeight = 600;
  void SetUp() override {
    ShellTest::SetUp();
    if (HasFatalFailure()) return;
    korvel_test::UseSoftwareRendering();
    static const DM_FuncMap kCanvas[] = {{"KV_Workspace", nullptr, KV_Workspace}};
    DM_BindFunctions(kCanvas, 1, 0, 0, 0);
    static const DM_FuncMap kVisibility[] = {{"KV_WspSetVisibility", SetVisibility, nullptr}};
    DM_BindFunctions(kVisibility, 1, 0, 0, 0);
    ASSERT_EQ(KVS_Init(), KVSERR_OK);
    ASSERT_EQ(KDS_Init(0), 0);
    ASSERT_EQ(KV_GraphAdminInit(), 0);
    ASSERT_EQ(KGS_Init(), 0);
    ASSERT_EQ(KV_DisplayInstall(), 0);
    ASSERT_EQ(KV_GraphAdminGetEnvironmentGraphID(1, &env_), 0);
    ASSERT_EQ(KV_WorkspaceCreate(test_, 0, 0, &workspace_), 0);
    ASSERT_NE(workspace_->workstation, nullptr);
    tManDefinition definition{GENDER_MAN, MODEL_M0597};
    tManCreationParams typology{};
    typology.mode = MDT_TYPOLOGY;
    typology.height.typologyHeight = TH_MEDIUM_BODY_HEIGHT;
    typology.typologyCorpulence = TC_MEDIUM_WAIST;
    typology.typologyProportion = TP_MEDIUM_TORSO;
    typology.ageGroup = AGE_ALL;
    typology.nation = NATION_USA;
    typology.accelerationYear = 2012;
    workspace_->programViewSet = 0;
    ASSERT_EQ(KV_CreateManikin("Man", &definition, &typology, "", &man_), 0);
    ASSERT_EQ(KV_GraphAdminGetManikinGraphID(static_cast<int>(man_), &manGraph_), 0);
    MakeGeometry();
  }
  void TearDown() override {
    while (tWspContext* w = KV_GetAllExistingWspCntxts()) {
      if (w->window && BdmGetClass(w->window) == DMC_window) {
        DM_Destroy(w->window, 0);
      } else {
        RemoveWspCntxt(w);
        DestroyWspCntxt(&w);
      }
    }
    KV_DisplayEnd();
    KV_EndStartScene();
    KV_GraphAdminFree();
    EXPECT_EQ(KDS_End(), 0);
    KGS_End();
    EXPECT_EQ(KVS_End(), KVSERR_OK);
    ShellTest::TearDown();
  }

  // The scene's geometry, in millimetres, beside the Man (who stands at the
  // origin): a point, a segment and a curve in front of him, a plane behind.
  static constexpr t3DPoint kPoint{0, -500, 300};
  static constexpr t3DPoint kSegment[2] = {{0, 400, 100}, {0, 700, 400}};
  static constexpr t3DPoint kPlanePoint{-600, 0, 0};
  static constexpr t3DVector kPlaneNormal{1, 0, 0};
  static constexpr t3DPoint kCurve[4] = {
      {0, -700, 0}, {0, -600, 200}, {0, -400, 200}, {0, -300, 0}};
  static constexpr t3DPoint kGroupPoint{0, 500, 300};

  // The store object's display object in environment 1 (0 when it has none).
  int GraphOf(long type, unsigned long id) {
    int graph = 0;
    return KV_GraphAdminGetEnvObjGraphID(env_, static_cast<int>(type), static_cast<int>(id),
                                         &graph) == 0
               ? graph
               : 0;
  }
  using ShellTest::Pixel;
  // A world point's pixel in the workspace (top left origin).
  bool Pixel(const t3DPoint& p, int* x, int* y) {
    const float world[3] = {static_cast<float>(p.x), static_cast<float>(p.y),
                            static_cast<float>(p.z)};
    uint32_t px = 0, py = 0, pz = 0;
    if (KDS_Workst_Map_World_to_X(workspace_->workstation, world, &px, &py, &pz) != 0) return false;
    *x = static_cast<int>(px);
    *y = static_cast<int>(py);
    return true;
  }
  // The workspace's picture (R, G, B, top row first).
  std::vector<unsigned char> Picture() {
    std::vector<unsigned char> bottomUp(static_cast<std::size_t>(kWidth) * kHeight * 3);
    EXPECT_EQ(
        KDS_Workst_GetPixelData(workspace_->workstation, kWidth, kHeight, 1.0, 0, bottomUp.data()),
        0);
    std::vector<unsigned char> rgb(bottomUp.size());
    const std::size_t row = static_cast<std::size_t>(kWidth) * 3;
    for (int y = 0; y < kHeight; ++y)
      std::copy_n(&bottomUp[(kHeight - 1 - y) * row], row, &rgb[y * row]);
    return rgb;
  }
  // Pixels within `radius` of (x, y) that differ from the picture's top left
  // pixel (the background).
  static int DrawnNear(const std::vector<unsigned char>& rgb, int x, int y, int radius) {
    int count = 0;
    for (int j = std::max(0, y - radius); j <= std::min(kHeight - 1, y + radius); ++j)
      for (int i = std::max(0, x - radius); i <= std::min(kWidth - 1, x + radius); ++i)
        if (!std::equal(&rgb[(j * kWidth + i) * 3], &rgb[(j * kWidth + i) * 3 + 3], rgb.data()))
          ++count;
    return count;
  }

  tWspContext* workspace_ = nullptr;
  long man_ = 0;
  int manGraph_ = 0, env_ = 0;
  unsigned long point_ = 0, segment_ = 0, plane_ = 0, curve_ = 0, group_ = 0, groupPoint_ = 0;

 private:
  static DM_Boolean SetVisibility(DM_UInt argc, const DM_Value* argv, DM_Value* retval) {
    auto integer = [&](DM_UInt i) -> long {
      if (i >= argc) return 0;
      if (argv[i].type == DT_integer || argv[i].type == DT_enum) return argv[i].value.integer;
      if (argv[i].type == DT_boolean) return argv[i].value.boolean;
      return static_cast<long>(argv[i].value.object);
    };
    const int rc =
        KV_WspSetVisibility(static_cast<DM_ID>(integer(0)), static_cast<int>(integer(1)));
    if (retval) {
      retval->type = DT_integer;
      retval->value.integer = rc;
    }
    return DM_TRUE;
  }
  unsigned long Create(long type, const char* name) {
    unsigned long local = 0, global = 0;
    long changed = 0;
    char* unique = nullptr;
    EXPECT_EQ(KGS_Create(type, 0, name, &changed, &local, &global, &unique), 0);
    StrFreeF2(&unique, __FILE__, __LINE__);
    return global;
  }
  void MakeGeometry() {
    point_ = Create(GT_POINT, "P_Scene");
    ASSERT_EQ(set_point(point_, kPoint.x, kPoint.y, kPoint.z), 0);
    segment_ = Create(GT_LINE_SEGMENT, "S_Scene");
    ASSERT_EQ(set_LineSection(segment_, &kSegment[0], &kSegment[1]), 0);
    plane_ = Create(GT_PLANE, "E_Scene");
    ASSERT_EQ(set_Plane(plane_, kPlaneNormal.x, kPlaneNormal.y, kPlaneNormal.z, kPlanePoint.x,
                        kPlanePoint.y, kPlanePoint.z),
              0);
    curve_ = Create(GT_BSPLINE_CURVE, "C_Scene");
    const double knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    ASSERT_EQ(set_BSplineCurve(curve_, 4, 0, 8, knots, kCurve, nullptr), 0);
    groupPoint_ = Create(GT_POINT, "P_SceneGroup");
    ASSERT_EQ(set_point(groupPoint_, kGroupPoint.x, kGroupPoint.y, kGroupPoint.z), 0);
    unsigned long local = 0;
    long changed = 0;
    char* unique = nullptr;
    ASSERT_EQ(
        KGS_CreateGeoObjectEntry(GT_GROUP, "G_Scene", 0, 0, 1, &changed, &local, &group_, &unique),
        0);
    StrFreeF2(&unique, __FILE__, __LINE__);
    ASSERT_EQ(KGS_AddToGroup(groupPoint_, group_), 0);
    // The typed list names the objects by type and local index, the global
    // list the group and its point.
    long types[4] = {GT_POINT, GT_LINE_SEGMENT, GT_PLANE, GT_BSPLINE_CURVE};
    long locals[4] = {static_cast<long>(point_), static_cast<long>(segment_),
                      static_cast<long>(plane_), static_cast<long>(curve_)};
    const tGeoIDList typed{4, types, locals, nullptr};
    long globals[2] = {static_cast<long>(group_), static_cast<long>(groupPoint_)};
    const tIDList global{2, globals};
    ASSERT_EQ(KV_AddObjectsToEnvironment(&typed, &global), 0);
    UpdateExistingWorkspaces(KV_UPD_EVERYTHING);
  }
};

#endif  // KORVEL_APP_TESTS_SHELL_FIXTURE_H
