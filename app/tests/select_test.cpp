// The selection framework in a headless workspace (a window of 800 x 600
// pixels) that shows the standard Man from his right side: clicks, Shift toggles, rubber
// bands, press and hold on the dialog's test clock, the exit handler, the
// selection kinds of KV_InitSelection, and a macro's SelectObject answered
// by a queued click or cancelled when nothing can answer it.
#include "app/toolkit/select.h"

#include <tcl.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "app/core/kvgraphadmin.h"
#include "app/core/kvutil.h"
#include "app/core/kvworkspace.h"
#include "app/core/macroplay.h"
#include "app/core/undoredo.h"
#include "app/core/zoomlights.h"
#include "app/shell/macrocmd.h"
#include "app/shell/selectcmd.h"
#include "app/tests/shell_fixture.h"
#include "graphic/kdsinit.h"
#include "graphic/kdsmanikin_detail.h"
#include "graphic/kdsmansel.h"
#include "graphic/kdsview.h"
#include "ngkernel/flat_interface/kvs.h"
#include "platform/gl/testing/kgl_testing.h"
#include "testsupport/kvs_typology_manikin.h"

namespace KORVEL_UNITY_ID {

constexpr int kManikinGraph = 7;
constexpr int kEnvironmentGraph = 50;

// What the work, cancel and move functions saw.
struct Seen {
  int work = 0, cancel = 0, move = 0;
  int cancelReason = -1;
  int moveCount = -1;  // elements handed to the move function
  std::function<void()> onCancel;
} g_seen;

int Work(KDS_InputList*) { return ++g_seen.work, 0; }
int Cancel(int reason) {
  ++g_seen.cancel;
  g_seen.cancelReason = reason;
  if (g_seen.onCancel) g_seen.onCancel();
  return 0;
}
int Move(KDS_InputList* list) {
  ++g_seen.move;
  g_seen.moveCount = list ? list->count : -1;
  return 0;
}

// The display records the graph identifiers stand for.
void* g_manikinRecord = nullptr;
void* g_environmentRecord = nullptr;
void* Lookup(int kind, int graph) {
  if (kind == KV_SELECT_MANIKIN && graph == kManikinGraph) return g_manikinRecord;
  if (kind == KV_SELECT_ENVIRONMENT && graph == kEnvironmentGraph) return g_environmentRecord;
  return nullptr;
}

// The names in the selected list, sorted.
std::vector<std::string> Selected() {
  KDS_InputList* list = nullptr;
  KV_GetListOfSelectedObjects(&list);
  std::vector<std::string> names;
  for (const KDS_InputElem* e = list->first; e; e = e->next)
    names.push_back(
        e->kind == KDS_INPUT_MANIKIN && e->payload.manikin.name ? e->payload.manikin.name : "?");
  std::sort(names.begin(), names.end());
  return names;
}
using Names = std::vector<std::string>;

tSelectState* State() {
  tAppCntxt* c = nullptr;
  KV_AppCntxtGet(&c);
  return c ? static_cast<tSelectState*>(c->modeData) : nullptr;
}

class SelectTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    korvel_test::UseSoftwareRendering();
    static const DM_FuncMap kCanvas[] = {{"KV_Workspace", nullptr, KV_Workspace}};
    DM_BindFunctions(kCanvas, 1, 0, 0, 0);
    g_seen = Seen{};
    ASSERT_EQ(KVS_Init(), KVSERR_OK);
    ASSERT_EQ(KDS_Init(0), 0);
    ASSERT_EQ(KV_GraphAdminInit(), 0);
    ASSERT_EQ(korvel_test::CreateTypologyManikin("Man", &man_), KVSERR_OK);
    ASSERT_EQ(KVS_SetActiveManikin(man_), KVSERR_OK);
    ASSERT_EQ(KV_WorkspaceCreate(korvel_, 600, 800, &w_), 0);
    ASSERT_NE(w_, nullptr);
    ASSERT_NE(w_->workstation, nullptr);
    const int width = w_->clientWidth, height = w_->clientHeight;
    ASSERT_GT(width, 400);
    ASSERT_GT(height, 300);
    // From the manikin's right (-y), z up, the window 2400 mm high.
    KDS_ViewData3D d{};
    d.viewRefPoint[2] = 1000;
    d.viewPlaneNormal[1] = -1;
    d.viewUp[2] = 1;
    d.vmin = -1200;
    d.vmax = 1200;
    d.umin = d.vmin * width / height;
    d.umax = d.vmax * width / height;
    d.viewport[1] = d.viewport[3] = d.viewport[5] = 1;
    d.projType = KDS_PROJ_PARALLEL;
    d.projRefPoint[2] = 3000;
    d.frontPlaneDist = 1500;
    d.backPlaneDist = -1500;
    d.width = width;
    d.height = height;
    ASSERT_NE(w_->view, nullptr);
    ASSERT_EQ(KDS_View_Change(w_->view, KDS_VIEW_3D, &d), 0);
    ASSERT_EQ(KDS_Workst_View(w_->workstation, w_->view), 0);
    ASSERT_EQ(KDS_Manikin_Create(man_, &record_), 0);
    ASSERT_EQ(KDS_Manikin_Display(record_, w_->workstation), 0);
    ASSERT_EQ(KDS_Workst_Update(w_->workstation), 0);
    const tGAManikin m{static_cast<int>(man_), kManikinGraph};
    ASSERT_EQ(KV_GraphAdminInsertManikin(&m), 0);
    g_manikinRecord = record_;
    g_environmentRecord = nullptr;
    KV_SelectSetGraphLookup(Lookup);
    ASSERT_EQ(KV_SelectInit(), 0);
    KV_SelectClear();
    hand_ = PartPoint(12);
    head_ = PartPoint(29);
  }
  void TearDown() override {
    KV_SelectInit();
    KV_SelectClear();
    KV_SelectSetGraphLookup(nullptr);
    KV_CmdSelectObjectSetStarter(nullptr);
    KV_MacroSetState(MACRO_STATE_IDLE);
    while (tWspContext* w = KV_GetAllExistingWspCntxts()) DM_Destroy(w->window, 0);
    if (record_) KDS_Manikin_Delete(&record_);
    KV_EndStartScene();
    KV_GraphAdminFree();
    EXPECT_EQ(KDS_End(), 0);
    EXPECT_EQ(KVS_End(), KVSERR_OK);
    ShellTest::TearDown();
  }
  // The middle of a body element's skin triangles (12 the right hand, 29
  // the head).
  std::array<float, 3> PartPoint(int part) {
    const tTriangleList* t = record_->currentSkin->triangles;
    double sum[3] = {0, 0, 0};
    int n = 0;
    for (long i = 0; t && i < t->numOfTriangles; ++i) {
      if (t->triangles[i].partId != part) continue;
      for (const tShadingPointWithNormale* v : t->triangles[i].vertices) {
        sum[0] += v->x;
        sum[1] += v->y;
        sum[2] += v->z;
        ++n;
      }
    }
    EXPECT_GT(n, 0) << part;
    n = std::max(n, 1);
    return {static_cast<float>(sum[0] / n), static_cast<float>(sum[1] / n),
            static_cast<float>(sum[2] / n)};
  }
  // Whole body elements of the active manikin.
  void SelectElements() {
    ASSERT_EQ(KV_InitSelection(0, 0, KDS_PICK_MANIKIN_EXPAND, 0, Work, Cancel, 1), 0);
  }
  DM_ID Canvas() const { return w_->input.canvas; }

  long man_ = 0;
  tWspContext* w_ = nullptr;
  KDS_Manikin record_ = nullptr;
  std::array<float, 3> hand_{}, head_{};
};

// A click on the right hand selects "HAR"; Shift (or Control) toggles
// elements in and out; a plain click replaces the selection.  Each release
// calls the work function once.
TEST_F(SelectTest, ClickSelectsShiftTogglesPlainClickReplaces) {
  SelectElements();
  ClickAt(w_, hand_.data());
  EXPECT_EQ(Selected(), (Names{"HAR"}));
  EXPECT_EQ(g_seen.work, 1);
  ClickAt(w_, head_.data(), DM_MK_SHIFT);
  EXPECT_EQ(Selected(), (Names{"HAR", "KO"}));
  ClickAt(w_, hand_.data(), DM_MK_CONTROL);
  EXPECT_EQ(Selected(), (Names{"KO"}));
  ClickAt(w_, hand_.data(), DM_MK_SHIFT);
  EXPECT_EQ(Selected(), (Names{"HAR", "KO"}));
  ClickAt(w_, hand_.data());
  EXPECT_EQ(Selected(), (Names{"HAR"}));
  EXPECT_EQ(g_seen.work, 5);
  EXPECT_EQ(g_seen.cancel, 0);
  // The selection outlives the interaction.
  ASSERT_EQ(KV_SelectInit(), 0);
  EXPECT_EQ(Selected(), (Names{"HAR"}));
}

// The point under the cursor of a click on the right hand lies on the skin
// that faces the viewer: on the clicked pixel's ray (the view looks along
// +y; a pixel is 4 mm) and in front of the middle of the hand's skin by less
// than the hand's thickness.  A band's elements lie under no one pixel.
TEST_F(SelectTest, AClickGivesThePointUnderTheCursorOnTheElement) {
  SelectElements();
  ClickAt(w_, hand_.data());
  ASSERT_EQ(Selected(), (Names{"HAR"}));
  KDS_InputList* list = nullptr;
  ASSERT_EQ(KV_GetListOfSelectedObjects(&list), 0);
  double at[3] = {0, 0, 0};
  ASSERT_EQ(KV_SelectPickedPoint(list->first, at), 0);
  EXPECT_NEAR(at[0], hand_[0], 4.0);
  EXPECT_NEAR(at[2], hand_[2], 4.0);
  EXPECT_LT(at[1], hand_[1]) << "the skin in front of the hand's middle";
  EXPECT_GT(at[1], hand_[1] - 40.0);
  EXPECT_EQ(KV_SelectPickedPoint(nullptr, at), 3);

  int hx = 0, hy = 0;
  ASSERT_TRUE(Pixel(w_, hand_.data(), &hx, &hy));
  Drag(Canvas(), hx - 80, hy - 80, hx + 80, hy + 80);
  ASSERT_EQ(KV_GetListOfSelectedObjects(&list), 0);
  ASSERT_NE(list->first, nullptr);
  EXPECT_EQ(KV_SelectPickedPoint(list->first, at), 3);
}

// A press and a release queued before either is handled stay a press and a
// release (each input event carries its own fields).
TEST_F(SelectTest, PressAndReleaseQueuedTogetherStayTwoEvents) {
  SelectElements();
  int x = 0, y = 0;
  ASSERT_TRUE(Pixel(w_, hand_.data(), &x, &y));
  ASSERT_TRUE(DM_QueueCanvasMessage(Canvas(), DM_MSG_LBUTTONDOWN, 0, Position(x, y), 0));
  ASSERT_TRUE(DM_QueueCanvasMessage(Canvas(), DM_MSG_LBUTTONUP, 0, Position(x, y), 0));
  Pump();
  EXPECT_EQ(Selected(), (Names{"HAR"}));
  EXPECT_EQ(g_seen.work, 1);
}

// A band dragged over the whole manikin from empty space picks his
// elements inside it; a band over empty space alone picks nothing.
TEST_F(SelectTest, RubberBandPicksWhatLiesInside) {
  SelectElements();
  int hx = 0, hy = 0, fx = 0, fy = 0;
  ASSERT_TRUE(Pixel(w_, head_.data(), &hx, &hy));
  const float feet[3] = {0, 0, 0};
  ASSERT_TRUE(Pixel(w_, feet, &fx, &fy));
  Drag(Canvas(), hx - 150, hy - 60, fx + 150, fy + 20);
  const Names all = Selected();
  EXPECT_GT(all.size(), 10u);
  EXPECT_TRUE(std::count(all.begin(), all.end(), "HAR"));
  EXPECT_TRUE(std::count(all.begin(), all.end(), "KO"));
  EXPECT_EQ(State()->state, KV_SELECT_STATE_BAND_REPLACE);
  // The motion handler belongs to the band only.
  tAppCntxt* c = nullptr;
  ASSERT_EQ(KV_AppCntxtGet(&c), 0);
  EXPECT_EQ(c->motion, nullptr);
  // Over empty space with Shift: nothing picked, the selection unchanged.
  Drag(Canvas(), 10, 10, 60, 60, DM_MK_SHIFT);
  EXPECT_EQ(Selected(), all);
  EXPECT_EQ(g_seen.work, 2);
}

// Escape in the middle of a band's drag: the band is erased from the
// screen (the front buffer is as before the press) and nothing is picked.
TEST_F(SelectTest, EscapeDuringABandErasesIt) {
  SelectElements();
  auto* window = static_cast<KglWindow*>(w_->nativeWindow);
  ASSERT_NE(window, nullptr);
  const korvel_test::Picture before = korvel_test::ReadPicture(window, KGL_FRONT);
  Press(Canvas(), 20, 20);
  MoveTo(Canvas(), 120, 90);
  const korvel_test::Picture during = korvel_test::ReadPicture(window, KGL_FRONT);
  EXPECT_NE(during.data, before.data) << "the band is drawn";
  KeyIn(w_, 27);
  EXPECT_EQ(korvel_test::ReadPicture(window, KGL_FRONT).data, before.data);
  Release(Canvas(), 120, 90);
  EXPECT_EQ(g_seen.work, 0);
  EXPECT_EQ(g_seen.cancel, 1);
}

// The edge cases of clicks and bands as one table: each row starts from a
// selection made by plain or Shift clicks, then acts, and gives the
// selection after it and the size of the display's last pick (5 x 5 for a
// point pick, the band's extent plus one for a region).
TEST_F(SelectTest, EdgeCases) {
  int hx = 0, hy = 0;
  ASSERT_TRUE(Pixel(w_, hand_.data(), &hx, &hy));
  auto band = [this](int dx, int dy, DM_UInt flags) {
    return [this, dx, dy, flags] { Drag(Canvas(), 20, 20, 20 + dx, 20 + dy, flags); };
  };
  struct Row {
    const char* what;
    bool filter;  // the manikin's elements may be picked
    std::vector<std::array<float, 3>*> before;
    std::function<void()> act;
    Names after;
    int pickWidth, pickHeight;  // 0: not checked
  };
  const Row rows[] = {
      {"empty filter, plain click: band, nothing picked, selection emptied",
       false,
       {&hand_},
       [&] { Click(Canvas(), hx, hy); },
       {},
       0,
       0},
      {"empty filter, Shift click: selection kept",
       false,
       {&hand_},
       [&] { Click(Canvas(), hx, hy, DM_MK_SHIFT); },
       {"HAR"},
       0,
       0},
      {"band of 5 x 5 pixels: a point pick at its centre", true, {}, band(5, 5, 0), {}, 5, 5},
      {"band 6 wide: a region", true, {}, band(6, 2, 0), {}, 7, 3},
      {"band 6 high, dragged upwards: a region", true, {}, band(2, -6, 0), {}, 3, 7},
      {"Shift click on a selected element removes it",
       true,
       {&hand_, &head_},
       [&] { ClickAt(w_, hand_.data(), DM_MK_SHIFT); },
       {"KO"},
       0,
       0},
      {"Shift click on an unselected element adds it",
       true,
       {&head_},
       [&] { ClickAt(w_, hand_.data(), DM_MK_SHIFT); },
       {"HAR", "KO"},
       0,
       0},
      {"plain click replaces",
       true,
       {&hand_, &head_},
       [&] { ClickAt(w_, head_.data()); },
       {"KO"},
       0,
       0},
      {"plain band over nothing empties", true, {&hand_}, band(40, 40, 0), {}, 41, 41},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    SelectElements();
    KV_SelectClear();
    for (std::size_t k = 0; k < r.before.size(); ++k)
      ClickAt(w_, r.before[k]->data(), k ? DM_UInt{DM_MK_SHIFT} : DM_UInt{0});
    if (!r.filter) {
      ASSERT_EQ(KV_SelectSetSelectFilter(nullptr), 0);
    }
    const int work = g_seen.work;
    r.act();
    EXPECT_EQ(Selected(), r.after);
    EXPECT_EQ(g_seen.work, work + 1);
    if (r.pickWidth) {
      double width = 0, height = 0;
      int32_t invalid = 1;
      KDS_IntUtil_Input_PickSize(&width, &height, &invalid);
      EXPECT_EQ(width, r.pickWidth);
      EXPECT_EQ(height, r.pickHeight);
    }
  }
}

// Press and hold on an element already selected: the timer queues 7001
// once after 200 ms of the dialog's clock, the move function receives the
// multi-selection, and neither later ticks nor the release change it.
TEST_F(SelectTest, PressAndHoldHandsTheSelectionToTheMoveFunction) {
  UseTestClock();
  SelectElements();
  ASSERT_EQ(KV_SelectSetMoveFunc(Move), 0);
  ClickAt(w_, head_.data());
  ClickAt(w_, hand_.data(), DM_MK_SHIFT);
  ASSERT_EQ(Selected(), (Names{"HAR", "KO"}));
  EXPECT_EQ(KV_SelectTimerRunning(), 0);  // the releases stopped it
  const int work = g_seen.work;
  HoldAt(w_, hand_.data(), 199);
  EXPECT_EQ(KV_SelectTimerRunning(), 1);
  EXPECT_EQ(g_seen.move, 0);
  Advance(1);
  EXPECT_EQ(g_seen.move, 1);
  EXPECT_EQ(g_seen.moveCount, 2);
  EXPECT_EQ(KV_SelectTimerRunning(), 0);
  Advance(1000);
  EXPECT_EQ(g_seen.move, 1);
  int hx = 0, hy = 0;
  ASSERT_TRUE(Pixel(w_, hand_.data(), &hx, &hy));
  Release(Canvas(), hx, hy);
  EXPECT_EQ(Selected(), (Names{"HAR", "KO"}));
  EXPECT_EQ(g_seen.work, work + 1);
  // Held on an element not yet selected, a plain press replaces the
  // selection by it before the move function sees it.
  ClickAt(w_, hand_.data());
  HoldAt(w_, head_.data(), 200);
  EXPECT_EQ(g_seen.move, 2);
  EXPECT_EQ(g_seen.moveCount, 1);
  EXPECT_EQ(Selected(), (Names{"KO"}));
  Release(Canvas(), hx, hy);
  EXPECT_EQ(Selected(), (Names{"KO"}));
  // Released before the period: no move, and the click replaces.
  HoldAt(w_, hand_.data(), 150);
  Release(Canvas(), hx, hy);
  Advance(500);
  EXPECT_EQ(g_seen.move, 2);
  EXPECT_EQ(Selected(), (Names{"HAR"}));
}

// The exit handler calls the cancel function once, with 0, whether the
// next interaction comes from a call, from Escape in the workspace, or
// from the cancel function itself.
TEST_F(SelectTest, ExitHandlerCancelsOnce) {
  SelectElements();
  ASSERT_EQ(KV_SelectInit(), 0);
  EXPECT_EQ(g_seen.cancel, 1);
  EXPECT_EQ(g_seen.cancelReason, 0);
  ASSERT_EQ(KV_SelectInit(), 0);
  EXPECT_EQ(g_seen.cancel, 1);
  SelectElements();
  KeyIn(w_, 27);
  EXPECT_EQ(g_seen.cancel, 2);
  ASSERT_NE(State(), nullptr);
  EXPECT_EQ(State()->work, nullptr);
  // A cancel function that installs plain selection itself.
  SelectElements();
  g_seen.onCancel = [] { KV_SelectInit(); };
  ASSERT_EQ(KV_SelectInit(), 0);
  g_seen.onCancel = nullptr;
  EXPECT_EQ(g_seen.cancel, 3);
  ASSERT_NE(State(), nullptr);
  EXPECT_EQ(State()->cancel, nullptr);
  // Undo and redo end the interaction too, and so does a macro's stop.
  SelectElements();
  KV_Undo(0);
  EXPECT_EQ(g_seen.cancel, 4);
  SelectElements();
  KV_Redo(0);
  EXPECT_EQ(g_seen.cancel, 5);
  SelectElements();
  KV_MacroControlPlaying(MACRO_CTRL_STOP);
  EXPECT_EQ(g_seen.cancel, 6);
  KV_MacroSetState(MACRO_STATE_IDLE);
  // The handlers without selection state change nothing.
  tAppCntxt* c = nullptr;
  ASSERT_EQ(KV_AppCntxtGet(&c), 0);
  tAppCntxtFunc press = c->pressLeft;
  c->exitMode(c);
  EXPECT_EQ(c->modeData, nullptr);
  EXPECT_EQ(press(c), 3);
  EXPECT_EQ(KV_SelectSetWorkFunc(Work), 3);
  EXPECT_EQ(KV_SelectTimerExpired(), 3);
  ASSERT_EQ(KV_SelectInit(), 0);
}

// ---------------------------------------------------------------------------
// SelectObject through the workspaces' selection.

class SelectObjectTest : public SelectTest {
 protected:
  void SetUp() override {
    SelectTest::SetUp();
    interp_ = Tcl_CreateInterp();
    ASSERT_EQ(KV_MacroInstallBuiltins(interp_), 0);
    KV_MacroSetState(MACRO_STATE_RUNNING);
  }
  void TearDown() override {
    Tcl_DeleteInterp(interp_);
    SelectTest::TearDown();
  }
  std::string Eval(const std::string& script) {
    const int rc = Tcl_Eval(interp_, script.c_str());
    const std::string result = Tcl_GetStringResult(interp_);
    return rc == TCL_OK ? result : "error: " + result;
  }
  std::string Var(const char* name) {
    const char* v = Tcl_GetVar(interp_, name, 0);
    return v ? v : "<unset>";
  }
  Tcl_Interp* interp_ = nullptr;
};

// Every manikin bit of the macros' filter, and the display's mask it maps to.
constexpr long kManikinFilter = 0x10000 | 0x20000 | 0x40000 | 0x80000 | 0x100000;

// A click queued before the command answers it: the name variable gets the
// element's name, the type variable the filter bit of its kind; the pick's
// interaction has ended.
TEST_F(SelectObjectTest, AQueuedClickAnswersThePick) {
  long geometryMask = 0, manikinMask = 0;
  KV_MapTclFilter2KDSBitmask(kManikinFilter, &geometryMask, &manikinMask);
  // Where the display picks an element under that mask (the peer).
  const KDS_InputObject candidate{KDS_INPUT_MANIKIN, record_, static_cast<int32_t>(manikinMask)};
  const KDS_InputObjectList list{1, const_cast<KDS_InputObject*>(&candidate)};
  std::string name;
  long type = -1;
  int px = -1, py = -1;
  // The joints and skeleton points shown, so that they can be picked.
  ASSERT_EQ(KDS_Manikin_ShowPart(record_, 3, 0), 0);
  ASSERT_EQ(KDS_Manikin_ShowPart(record_, 2, 0), 0);
  ASSERT_EQ(KDS_Manikin_Update(record_), 0);
  ASSERT_EQ(KDS_Workst_Update(w_->workstation), 0);
  // The points a band over the whole manikin finds; the first whose own
  // pixel picks it with a click is the target.
  KDS_InputList inBand{0, nullptr};
  {
    const KDS_PickArea area{KDS_PICK_RECT, 1, 1, static_cast<uint32_t>(w_->clientWidth - 2),
                            static_cast<uint32_t>(w_->clientHeight - 2)};
    const KDS_PickPoint at{static_cast<uint32_t>(w_->clientWidth / 2),
                           static_cast<uint32_t>(w_->clientHeight / 2)};
    ASSERT_EQ(KDS_Input_Pick(w_->workstation, &area, &list, &at, &inBand), 0);
  }
  for (const KDS_InputElem* e = inBand.first; e && px < 0; e = e->next) {
    const KDS_ManikinSelection& m = e->payload.manikin;
    long id = 0;
    t3DPoint c{};
    if (!m.name || KVS_MapName2Id(man_, MPM_BODYPOINT, m.name, &id) != KVSERR_OK ||
        KVS_GetBodyPointCoords(man_, id, &c) != KVSERR_OK)
      continue;
    const float world[3] = {static_cast<float>(c.x), static_cast<float>(c.y),
                            static_cast<float>(c.z)};
    int x = 0, y = 0;
    if (!Pixel(w_, world, &x, &y)) continue;
    KDS_InputList found{0, nullptr};
    const KDS_PickArea area{KDS_PICK_POINT, static_cast<uint32_t>(x), static_cast<uint32_t>(y),
                            static_cast<uint32_t>(x), static_cast<uint32_t>(y)};
    const KDS_PickPoint at{static_cast<uint32_t>(x), static_cast<uint32_t>(y)};
    ASSERT_EQ(KDS_Input_Pick(w_->workstation, &area, &list, &at, &found), 0);
    if (found.first && found.first->payload.manikin.name &&
        KV_MapKDSManSelection2TclFilter(found.first->payload.manikin.selType, &type) == 0) {
      name = found.first->payload.manikin.name;
      px = x, py = y;
    }
    KDS_Input_DeleteList(&found);
  }
  EXPECT_GT(inBand.count, 0);
  KDS_Input_DeleteList(&inBand);
  ASSERT_GE(px, 0) << "the display picks a point element somewhere on the manikin";
  ASSERT_TRUE(DM_QueueCanvasMessage(Canvas(), DM_MSG_LBUTTONDOWN, 0, Position(px, py), 0));
  ASSERT_TRUE(DM_QueueCanvasMessage(Canvas(), DM_MSG_LBUTTONUP, 0, Position(px, py), 0));
  EXPECT_EQ(Eval("SelectObject " + std::to_string(kManikinFilter) + " n t"), "0");
  EXPECT_EQ(Var("n"), name);
  EXPECT_EQ(Var("t"), std::to_string(type));
  ASSERT_NE(State(), nullptr);
  EXPECT_EQ(State()->work, nullptr);
  EXPECT_EQ(State()->filterCount, 0);
  EXPECT_TRUE(BdmGetBoolean(Id("W_KV_Main"), DMA_sensitive, 0));
}

// Headless, with nothing queued and no timer due, nothing can answer: the
// pick ends as cancelled (empty name, type 0) instead of waiting forever;
// a click that picks nothing leaves it waiting until then.
TEST_F(SelectObjectTest, HeadlessWithNothingToComeCancels) {
  Tcl_SetVar(interp_, "n", "old", 0);
  EXPECT_EQ(Eval("SelectObject " + std::to_string(kManikinFilter) + " n t"), "0");
  EXPECT_EQ(Var("n"), "");
  EXPECT_EQ(Var("t"), "0");
  ASSERT_NE(State(), nullptr);
  EXPECT_EQ(State()->work, nullptr);
  // A click on empty space first.
  ASSERT_TRUE(DM_QueueCanvasMessage(Canvas(), DM_MSG_LBUTTONDOWN, 0, Position(5, 5), 0));
  ASSERT_TRUE(DM_QueueCanvasMessage(Canvas(), DM_MSG_LBUTTONUP, 0, Position(5, 5), 0));
  Tcl_SetVar(interp_, "n", "old", 0);
  EXPECT_EQ(Eval("SelectObject " + std::to_string(kManikinFilter) + " n t"), "0");
  EXPECT_EQ(Var("n"), "");
  EXPECT_EQ(Var("t"), "0");
  EXPECT_EQ(DM_PendingEvents(), 0u);
}

// ---------------------------------------------------------------------------
// KV_InitSelection: what each kind needs, one row per case.

int g_manikinShown = 0, g_environmentShown = 0;  // stand-ins for display records
void* FakeLookup(int kind, int graph) {
  if (kind == KV_SELECT_MANIKIN && graph == kManikinGraph) return &g_manikinShown;
  if (kind == KV_SELECT_ENVIRONMENT && graph == kEnvironmentGraph) return &g_environmentShown;
  return nullptr;
}

class InitSelectionTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    g_seen = Seen{};
    ASSERT_EQ(KVS_Init(), KVSERR_OK);
    ASSERT_EQ(KV_GraphAdminInit(), 0);
    ASSERT_EQ(korvel_test::CreateTypologyManikin("Man", &man_), KVSERR_OK);
    ASSERT_EQ(KVS_SetActiveManikin(man_), KVSERR_OK);
    KV_SelectSetGraphLookup(FakeLookup);
  }
  void TearDown() override {
    KV_SelectInit();
    KV_SelectSetGraphLookup(nullptr);
    KV_GraphAdminFree();
    EXPECT_EQ(KVS_End(), KVSERR_OK);
    ShellTest::TearDown();
  }
  long man_ = 0;
};

TEST_F(InitSelectionTest, KindTable) {
  enum Man { kNoManikin, kNotShown, kShown };
  enum Env { kAbsent, kEmpty, kFilled };
  struct Row {
    int kind, mode, environmentMask;
    Man man;
    Env env;
    int result;
    std::vector<int> entries;  // kinds of the filter entries, in order
  };
  const Row withManikin[] = {
      {0, 0, 0x100, kShown, kAbsent, 0, {0}},     {0, 0, 0x100, kNotShown, kFilled, 23, {}},
      {0, 1, 0x100, kNotShown, kAbsent, 0, {}},   {1, 0, 0x100, kShown, kAbsent, 0, {0}},
      {1, 0, 0x100, kNotShown, kAbsent, 23, {}},  {2, 0, 0x100, kShown, kAbsent, 104, {}},
      {2, 0, 0x100, kShown, kEmpty, 104, {}},     {2, 0, 0x100, kShown, kFilled, 0, {1}},
      {2, 1, 0x100, kShown, kEmpty, 0, {}},       {3, 0, 0x4000, kShown, kFilled, 0, {0, 1}},
      {3, 0, 0x4000, kShown, kEmpty, 104, {}},    {3, 0, 0x4000, kNotShown, kFilled, 23, {}},
      {4, 0, 0x4000, kNotShown, kEmpty, 535, {}}, {4, 0, 0x100, kNotShown, kEmpty, 0, {}},
      {4, 1, 0x4000, kNotShown, kEmpty, 0, {}},   {4, 0, 0x4000, kShown, kEmpty, 0, {0}},
      {4, 0, 0x4000, kNotShown, kFilled, 0, {1}}, {5, 0, 0x4000, kShown, kFilled, 0, {0, 1}},
      {5, 0, 0x4000, kShown, kAbsent, 104, {}},   {6, 0, 0x4000, kNotShown, kEmpty, 535, {}},
      {6, 0, 0x4000, kShown, kEmpty, 0, {0}},     {7, 2, 0x100, kShown, kEmpty, 104, {}},
      {7, 1, 0x100, kShown, kEmpty, 0, {}},       {7, 0, 0x100, kShown, kAbsent, 0, {}},
      {9, 2, 0x100, kShown, kFilled, 0, {1}},
  };
  const Row withoutManikin[] = {
      {0, 0, 0x100, kNoManikin, kFilled, 10, {}},  {0, 1, 0x100, kNoManikin, kFilled, 0, {}},
      {1, 0, 0x100, kNoManikin, kFilled, 10, {}},  {3, 0, 0x100, kNoManikin, kFilled, 10, {}},
      {4, 0, 0x4000, kNoManikin, kEmpty, 535, {}}, {4, 0, 0x4000, kNoManikin, kAbsent, 535, {}},
      {4, 0, 0x100, kNoManikin, kEmpty, 0, {}},    {4, 0, 0x4000, kNoManikin, kFilled, 0, {1}},
      {6, 0, 0x4000, kNoManikin, kEmpty, 535, {}}, {6, 1, 0x4000, kNoManikin, kFilled, 0, {1}},
  };
  auto run = [&](const Row& r) {
    SCOPED_TRACE(::testing::Message()
                 << "kind " << r.kind << " mode " << r.mode << " mask " << r.environmentMask
                 << " manikin " << r.man << " environment " << r.env);
    KV_GraphAdminFree();
    ASSERT_EQ(KV_GraphAdminInit(), 0);
    if (r.man == kShown) {
      const tGAManikin m{static_cast<int>(man_), kManikinGraph};
      ASSERT_EQ(KV_GraphAdminInsertManikin(&m), 0);
    }
    if (r.env != kAbsent) {
      tGAEnvElement e{};
      ASSERT_EQ(KV_GraphAdminInitEnvElement(&e), 0);
      e.envID = 1;
      e.graphID = kEnvironmentGraph;
      ASSERT_EQ(KV_GraphAdminInsertEnvironment(&e), 0);
      if (r.env == kFilled) {
        const tGAEnvObject o{1, 20301, kEnvironmentGraph + 1};
        ASSERT_EQ(KV_GraphAdminInsertEnvObject(kEnvironmentGraph, &o), 0);
      }
    }
    // A running pick that the new one replaces, or that a refusal keeps.
    ASSERT_EQ(KV_InitSelection(7, 0, 0, 0, Work, Cancel, 1), 0);
    const int cancels = g_seen.cancel;
    EXPECT_EQ(KV_InitSelection(r.kind, r.mode, 0xd3, r.environmentMask, Work, Cancel, 44),
              r.result);
    ASSERT_NE(State(), nullptr);
    EXPECT_EQ(g_seen.cancel, cancels + (r.result == 0 ? 1 : 0));
    EXPECT_EQ(State()->cancel, Cancel);
    std::vector<int> kinds;
    for (int k = 0; k < State()->filterCount; ++k) {
      kinds.push_back(State()->filter[k].kind);
      EXPECT_EQ(State()->filter[k].flags, State()->filter[k].kind == 0 ? 0xd3 : r.environmentMask);
      EXPECT_EQ(State()->filter[k].object, State()->filter[k].kind == 0
                                               ? static_cast<void*>(&g_manikinShown)
                                               : static_cast<void*>(&g_environmentShown));
    }
    EXPECT_EQ(kinds, r.entries);
    if (r.result == 0) {
      DM_ID cursor = 0, type2 = 0;
      KV_AppCntxtGetCursorID(&cursor);
      KV_GetCursorIDForType(2, &type2);
      EXPECT_EQ(cursor, type2);
    }
  };
  for (const Row& r : withManikin) run(r);
  ASSERT_EQ(KVS_DeleteManikin(man_), KVSERR_OK);
  long active = 0;
  ASSERT_NE(KVS_GetActiveManikin(&active), KVSERR_OK);
  for (const Row& r : withoutManikin) run(r);
}

// ---------------------------------------------------------------------------
// The program's scene: the display's own records behind the graph
// identifiers, the Man made by KV_CreateManikin and store geometry.

class SceneSelectTest : public WorkspaceSceneTest {
 protected:
  void SetUp() override {
    WorkspaceSceneTest::SetUp();
    if (HasFatalFailure()) return;
    g_seen = Seen{};
    KV_SelectClear();
  }
  void TearDown() override {
    KV_SelectInit();
    KV_SelectClear();
    WorkspaceSceneTest::TearDown();
  }
};

// Active manikin and environment together: the right hand by its element,
// the scene's point by its store object, Shift joining both.
TEST_F(SceneSelectTest, HandAndPointThroughTheDisplaysRecords) {
  ASSERT_EQ(KV_InitSelection(4, 0, KDS_PICK_MANIKIN_EXPAND, 0x100, Work, Cancel, 3), 0);
  ASSERT_NE(State(), nullptr);
  ASSERT_EQ(State()->filterCount, 2);
  KDS_Manikin record = KV_DisplayManikinRecord(manGraph_);
  ASSERT_NE(record, nullptr);
  const tTriangleList* t = record->currentSkin->triangles;
  double sum[3] = {0, 0, 0};
  int n = 0;
  for (long i = 0; t && i < t->numOfTriangles; ++i)
    if (t->triangles[i].partId == 12)
      for (const tShadingPointWithNormale* v : t->triangles[i].vertices) {
        sum[0] += v->x, sum[1] += v->y, sum[2] += v->z;
        ++n;
      }
  ASSERT_GT(n, 0);
  const float hand[3] = {static_cast<float>(sum[0] / n), static_cast<float>(sum[1] / n),
                         static_cast<float>(sum[2] / n)};
  ClickAt(workspace_, hand);
  EXPECT_EQ(Selected(), (Names{"HAR"}));
  const float point[3] = {static_cast<float>(kPoint.x), static_cast<float>(kPoint.y),
                          static_cast<float>(kPoint.z)};
  ClickAt(workspace_, point, DM_MK_SHIFT);
  KDS_InputList* list = nullptr;
  KV_GetListOfSelectedObjects(&list);
  ASSERT_EQ(list->count, 2);
  const KDS_InputElem* geometry = nullptr;
  for (const KDS_InputElem* e = list->first; e; e = e->next)
    if (e->kind == KDS_INPUT_ENVIRON) geometry = e;
  ASSERT_NE(geometry, nullptr);
  EXPECT_EQ(geometry->payload.environ.storeType, GT_POINT);
  EXPECT_EQ(static_cast<unsigned long>(geometry->payload.environ.storeId), point_);
  EXPECT_EQ(g_seen.work, 2);
}

// Edit > Delete on the selection: the picked point leaves the
// administration, the display (its pixels) and the store; the picked
// manikin leaves the administration and the display; the selection is
// empty afterwards.
TEST_F(SceneSelectTest, EditDeleteRemovesWhatIsSelected) {
  ASSERT_EQ(KV_InitSelection(4, 0, KDS_PICK_MANIKIN_EXPAND, 0x100, Work, Cancel, 3), 0);
  const float point[3] = {static_cast<float>(kPoint.x), static_cast<float>(kPoint.y),
                          static_cast<float>(kPoint.z)};
  int px = 0, py = 0;
  ASSERT_TRUE(Pixel(workspace_, point, &px, &py));
  ASSERT_GT(DrawnNear(Picture(), px, py, 3), 0);
  ClickAt(workspace_, point);
  ASSERT_NE(GraphOf(GT_POINT, point_), 0);
  KDS_InputList* list = nullptr;
  KV_GetListOfSelectedObjects(&list);
  ASSERT_EQ(list->count, 1);
  EXPECT_EQ(KV_EditDelete(), 0);
  EXPECT_EQ(list->count, 0);
  EXPECT_EQ(GraphOf(GT_POINT, point_), 0);
  unsigned long local = 0, global = 0;
  long type = 0, notFound = 0;
  ASSERT_EQ(KGS_GetTypeAndIdsByName("P_Scene", &local, &type, &global, &notFound), 0);
  EXPECT_EQ(notFound, 1);
  EXPECT_EQ(DrawnNear(Picture(), px, py, 3), 0);
  // The manikin, picked by the element under a band over his middle.
  int cx = 0, cy = 0;
  const float middle[3] = {0, 0, 1000};
  ASSERT_TRUE(Pixel(workspace_, middle, &cx, &cy));
  ClickAt(workspace_, middle);
  ASSERT_GE(list->count, 1);
  ASSERT_EQ(list->first->kind, KDS_INPUT_MANIKIN);
  EXPECT_EQ(KV_EditDelete(), 0);
  EXPECT_EQ(list->count, 0);
  int graph = 0;
  EXPECT_NE(KV_GraphAdminGetManikinGraphID(static_cast<int>(man_), &graph), 0);
  EXPECT_EQ(KV_DisplayManikinRecord(manGraph_), nullptr);
  // Nothing selected: nothing to do.
  EXPECT_EQ(KV_EditDelete(), 0);
}

}  // namespace KORVEL_UNITY_ID
