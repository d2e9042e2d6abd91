// The globe window and the user-defined views on headless workspaces: the
// steps and fixed directions read back from the workspace's display view,
// capturing, naming, applying, keys, the table and list of the window, the
// configuration section read back by the configuration scanner, and one
// view change seen on the rendered pixels of the standard Man.
#include "app/toolkit/globe.h"

#include <unistd.h>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/core/appcntxt.h"
#include "app/core/kvgraphadmin.h"
#include "app/core/kvworkspace.h"
#include "app/tests/shell_fixture.h"
#include "graphic/kdsinit.h"
#include "graphic/kdsview.h"
#include "misc/cfg_handler.h"
#include "misc/cfg_internal.h"
#include "misc/cfg_scanner.h"
#include "platform/gl/testing/kgl_testing.h"

namespace KORVEL_UNITY_ID {

using Dir6 = std::array<float, 6>;
using Win4 = std::array<float, 4>;

// The first three floats are the sight direction, the last three a vector perpendicular to it. A
// failed query is noted as a failure and the zeros go back; ASSERT_EQ can't be used in a function
// that returns a value.
Dir6 Direction(const tWspContext* w) {
  Dir6 d{};
  EXPECT_EQ(KDS_View_InqDirection(w->view, d.data()), 0);
  return d;
}
// The first pair is the horizontal extent, the second the vertical one: {-300, 500, -200, 400} is
// a window 800 wide and 600 high.
Win4 Zoom(const tWspContext* w) {
  Win4 z{};
  EXPECT_EQ(KDS_View_InqZoom(w->view, z.data()), 0);
  return z;
}
std::array<float, 3> Centre(const tWspContext* w) {
  std::array<float, 3> c{};
  EXPECT_EQ(KDS_View_InqCenter(w->view, c.data()), 0);
  return c;
}
std::array<float, 3> Planes(const tWspContext* w) {
  std::array<float, 3> p{};
  EXPECT_EQ(KDS_View_InqPlanes(w->view, p.data()), 0);
  return p;
}
// The call delivers the projection type along with the point. The type is dropped here, so
// comparing two results says nothing about a change of projection.
std::array<float, 3> ProjCentre(const tWspContext* w) {
  std::array<float, 3> p{};
  int32_t type = 0;
  EXPECT_EQ(KDS_View_InqProjCenter(w->view, &type, p.data()), 0);
  return p;
}

// Fixture with two workspaces and no globe connection; a test that needs one calls Connect. The
// globe's views, its connection and the scanner's state belong to the process and not to this
// object, so they are reset both before and after each test.
class GlobeTest : public ShellTest {
 protected:
  // The order matters: the canvas function is bound and the display system started before the
  // first workspace is created, because each workspace gets a display view at once.
  void SetUp() override {
    ShellTest::SetUp();
    // A fatal failure in the base SetUp leaves just that function. Without this check the rest
    // would run on a shell that was never built.
    if (HasFatalFailure()) return;
    korvel_test::UseSoftwareRendering();
    static const DM_FuncMap kCanvas[] = {{"KV_Workspace", nullptr, KV_Workspace}};
    DM_BindFunctions(kCanvas, 1, 0, 0, 0);
    ASSERT_EQ(KDS_Init(0), 0);
    KV_GraphAdminInit();
    KV_WspSetDisplayHooks(nullptr);
    // Clears what an earlier test in the same process may have left behind, so that the view
    // counter and the lists start empty.
    cfg_detail::reset();
    KV_GlobeEnd();
    ASSERT_EQ(KV_GlobeWspViewsInit(), 0);
    ASSERT_EQ(KV_WorkspaceCreate(korvel_, 10, 10, &w1_), 0);
    ASSERT_EQ(KV_WorkspaceCreate(korvel_, 10, 10, &w2_), 0);
    // The helpers above pass the view on unchecked, so a workspace without one has to stop the
    // test here.
    ASSERT_NE(w1_->view, nullptr);
    table_ = Id("W_KV_Globe.GB_UserDefinedViews.TF_Views");
    list_ = Id("W_KV_Globe.GB_UserDefinedViews.MT_Views");
    ASSERT_NE(table_, 0u);
    ASSERT_NE(list_, 0u);
  }
  // Goes backwards through SetUp: the globe lets go of its workspace while that still exists, then
  // the windows go, then the display system. The loop takes the head of the list anew each time,
  // so it holds no pointer to a destroyed context and copes with tests that closed a workspace
  // themselves.
  void TearDown() override {
    KV_GlobeEnd();
    KV_AppCntxtSetKeyAction(KV_KEYACTION_GLOBE, nullptr);
    while (tWspContext* w = KV_GetAllExistingWspCntxts()) DM_Destroy(w->window, 0);
    KV_GraphAdminFree();
    KDS_End();
    cfg_detail::reset();
    ShellTest::TearDown();
  }

  // The globe knows a workspace by its canvas. A failed assertion leaves this helper alone; the
  // calling test runs on.
  void Connect(tWspContext* w) { ASSERT_EQ(KV_GlobeInit(w->input.canvas), 0); }
  void SetDirection(tWspContext* w, const Dir6& d) {
    ASSERT_EQ(KDS_View_NewDirection(w->view, d.data()), 0);
  }
  void SetZoom(tWspContext* w, const Win4& z) { ASSERT_EQ(KDS_View_Zoom(w->view, z.data()), 0); }
  // Captures the connected workspace's view; the information box answered
  // by whatever answer_ does.
  int Add() { return KV_GlobeWspViewAdd(); }

  // Row 1 is the heading, so the view at position i stands in row i + 2. Column 1 shows the key, 2
  // the name, 3 the ignore-zoom flag as Yes or No. A cell without text reads as "".
  std::string Cell(int row, int col) {
    const char* t =
        BdmGetStringIdx(table_, DMA_content, static_cast<DM_UInt>(row), static_cast<DM_UInt>(col));
    return t ? t : "";
  }
  // The value behind the shown text: the key's character code or 0 in column 1, the view's id in
  // column 2, the flag as 0 or 1 in column 3.
  int CellData(int row, int col) {
    return static_cast<int>(BdmGetIntegerIdx(table_, DMA_userdata, static_cast<DM_UInt>(row),
                                             static_cast<DM_UInt>(col)));
  }
  // Counts the heading too: an empty table has 1 row, three views make 4.
  int Rows() { return static_cast<int>(BdmGetInteger(table_, DMA_rowcount, 0)); }
  // List items count from 1 and have no heading, so the view at position i is item i + 1, one less
  // than its table row.
  std::vector<std::string> Items() {
    std::vector<std::string> items;
    for (int i = 1, n = static_cast<int>(BdmGetInteger(list_, DMA_itemcount, 0)); i <= n; ++i) {
      const char* t = BdmGetStringEx(list_, DMA_text, static_cast<DM_UInt>(i), 0);
      items.emplace_back(t ? t : "");
    }
    return items;
  }
  // Reads the names from the store and not from the window, so that comparing them with Items()
  // shows whether the two agree. KV_GlobeViewAt turns a position into the id that
  // KV_GlobeGetViewDef expects.
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (int i = 0; i < KV_GlobeViewCount(); ++i) {
      tKvGlobeViewDef v{};
      EXPECT_EQ(KV_GlobeGetViewDef(KV_GlobeViewAt(i), &v), 0);
      names.emplace_back(v.name);
    }
    return names;
  }
  tKvGlobeViewDef View(int index) {
    tKvGlobeViewDef v{};
    EXPECT_EQ(KV_GlobeGetViewDef(KV_GlobeViewAt(index), &v), 0);
    return v;
  }
  // The selection is read from the name cell in column 2.
  bool RowActive(int row) {
    return BdmGetBooleanIdx(table_, DMA_active, static_cast<DM_UInt>(row), 2) != 0;
  }

  // The section through the configuration scanner, as a file holds it.
  int Read(const std::string& body) {
    // The process id keeps test programs that run at the same time from overwriting each other's
    // file.
    const std::string path =
        ::testing::TempDir() + "globe_section_" + std::to_string(getpid()) + ".cfg";
    std::FILE* f = std::fopen(path.c_str(), "w");
    std::fputs(body.c_str(), f);
    std::fclose(f);
    EXPECT_EQ(CFG_OpenFile(path.c_str()), 0);
    // The reader takes no path: it goes on from where the opened file stands, so the file must
    // stay open until it returns. The body starts inside the section, with no heading line, and
    // brings its own ENDSECTION.
    const int r = KV_GlobeReadViewDefs(0);
    CFG_CloseFile();
    std::remove(path.c_str());
    return r;
  }
  // Writes into an unnamed temporary file, which vanishes when closed, and reads it back from the
  // start. A caller that feeds the text to Read appends ENDSECTION itself.
  static std::string Written() {
    std::FILE* f = std::tmpfile();
    EXPECT_EQ(KV_GlobeWriteViewDefs(f), 0);
    std::rewind(f);
    std::string text;
    char buffer[512];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
    std::fclose(f);
    return text;
  }

  // A test that destroys one of these windows sets the pointer to null, since the context goes
  // with the window.
  tWspContext* w1_ = nullptr;
  tWspContext* w2_ = nullptr;
  DM_ID table_ = 0, list_ = 0;
};

// Changes the first occurrence alone. A pattern that isn't found fails the test, as the case would
// otherwise run on undamaged text and prove nothing.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// Rodrigues' rotation of v about the unit axis k by deg degrees.
std::array<double, 3> Rotate(const std::array<double, 3>& v, const std::array<double, 3>& k,
                             double deg) {
  // The result is v cos t + (k x v) sin t + k (k . v)(1 - cos t), with x holding k x v. Turning
  // (1, 0, 0) about (0, 0, 1) by 90 degrees gives (0, 1, 0). The axis must have length 1, or the
  // result is scaled.
  const double t = deg * M_PI / 180, c = std::cos(t), s = std::sin(t);
  const double dot = k[0] * v[0] + k[1] * v[1] + k[2] * v[2];
  const std::array<double, 3> x = {k[1] * v[2] - k[2] * v[1], k[2] * v[0] - k[0] * v[2],
                                   k[0] * v[1] - k[1] * v[0]};
  std::array<double, 3> r{};
  for (int i = 0; i < 3; ++i) r[i] = v[i] * c + x[i] * s + k[i] * dot * (1 - c);
  return r;
}

// Compares each step with a rotation worked out independently in double precision.
TEST_F(GlobeTest, StepsTurnByTheSensitivityRangeAboutTheirAxes) {
  Connect(w1_);
  const DM_ID bar = Id("W_KV_Globe.SB_Sensitivity");
  // The range is set here because the turn depends on its maximum. With 10, step 3 turns by 10 + 1
  // - 3 = 8 degrees and step 10 by 1: the larger the step, the smaller the turn.
  BdmSetInteger(bar, KV_GetUserAttribute(".minvalue"), 0, 1);
  BdmSetInteger(bar, KV_GetUserAttribute(".maxvalue"), 0, 10);
  // An orthonormal start: d along (1, 2, 2) / 3, u perpendicular.
  const std::array<double, 3> d = {1.0 / 3, 2.0 / 3, 2.0 / 3}, u = {2.0 / 3, 1.0 / 3, -2.0 / 3};
  // The cross product of d and u is (-2, 2, -1) / 3. It has length 1 because d and u are
  // perpendicular unit vectors, so it can serve as an axis as it is.
  const std::array<double, 3> dxu = {d[1] * u[2] - d[2] * u[1], d[2] * u[0] - d[0] * u[2],
                                     d[0] * u[1] - d[1] * u[0]};
  // Type 2 turns about the negative of u, so a positive step runs against the usual sense about u
  // itself.
  const std::array<double, 3> minusU = {-u[0], -u[1], -u[2]};
  struct Case {
    int type, step;
    double degrees;  // max + 1 - |step|, with the step's sign
    const std::array<double, 3>* axis;
  } cases[] = {
      {0, 3, 8, &d},      {0, -3, -8, &d},      {1, 3, 8, &dxu},     {1, -3, -8, &dxu},
      {2, 3, 8, &minusU}, {2, -3, -8, &minusU}, {2, 10, 1, &minusU},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " step " << c.step);
    // Every case starts from the same view; otherwise each would inherit the turn and the rounding
    // of the one before.
    SetDirection(w1_,
                 {static_cast<float>(d[0]), static_cast<float>(d[1]), static_cast<float>(d[2]),
                  static_cast<float>(u[0]), static_cast<float>(u[1]), static_cast<float>(u[2])});
    ASSERT_EQ(KV_GlobeRotSight(c.type, c.step), 0);
    // Both vectors are turned, though one may lie on the axis and stay: d for type 0, u for type
    // 2. Type 1 moves both, which shows that they stay perpendicular.
    const auto nd = Rotate(d, *c.axis, c.degrees), nu = Rotate(u, *c.axis, c.degrees);
    const Dir6 got = Direction(w1_);
    for (int k = 0; k < 3; ++k) {
      // The display view holds floats, so the double result is matched within a few float
      // roundings.
      EXPECT_NEAR(got[k], nd[k], 2e-6) << k;
      EXPECT_NEAR(got[3 + k], nu[k], 2e-6) << k;
    }
  }
  // Another type keeps both; without a connection nothing turns.
  const Dir6 before = Direction(w1_);
  // An unknown type still reports 0, unlike the missing connection below, which reports 1. The
  // exact comparison shows that nothing was written back.
  EXPECT_EQ(KV_GlobeRotSight(5, 3), 0);
  EXPECT_EQ(Direction(w1_), before);
  KV_GlobeDeInit();
  EXPECT_EQ(KV_GlobeRotSight(0, 3), 1);
  EXPECT_EQ(Direction(w1_), before);
}

TEST_F(GlobeTest, FixedDirections) {
  const float h = 0.70710677f;
  // Indexed by type, 0 to 6. In the slanted last one h is the root of 1/2: its direction has the
  // squared length 0.25 + 0.25 + 0.5 = 1, and the product with its second vector is -0.25 - 0.25 +
  // 0.5 = 0.
  const Dir6 expected[7] = {
      {0, -1, 0, 0, 0, 1},
      {0, 1, 0, 0, 0, 1},
      {-1, 0, 0, 0, 0, 1},
      {1, 0, 0, 0, 0, 1},
      {0, 0, 1, 0, 1, 0},
      {0, 0, -1, 0, -1, 0},
      {-0.5f, -0.5f, h, 0.5f, 0.5f, h},
  };
  EXPECT_EQ(KV_GlobeFixSight(0), 1) << "nothing connected";
  // Gives the second workspace a direction that is not in the table, so that a turn applied to the
  // wrong workspace shows at the end.
  SetDirection(w2_, {0.6f, 0.8f, 0, 0, 0, 1});
  Connect(w1_);
  for (int type = 0; type < 7; ++type) {
    // This start matches no expected row, so a call that did nothing couldn't pass.
    SetDirection(w1_, {0.6f, 0, 0.8f, 0, 1, 0});
    ASSERT_EQ(KV_GlobeFixSight(type), 0);
    const Dir6 got = Direction(w1_);
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(got[k], expected[type][k], 1e-6) << type << " " << k;
  }
  const Dir6 before = Direction(w1_);
  // One past either end of the types: refused with 1, and the view stays.
  EXPECT_EQ(KV_GlobeFixSight(7), 1);
  EXPECT_EQ(KV_GlobeFixSight(-1), 1);
  EXPECT_EQ(Direction(w1_), before);
  EXPECT_EQ(Direction(w2_), Dir6({0.6f, 0.8f, 0, 0, 0, 1})) << "only the connected one turns";
}

TEST_F(GlobeTest, ConnectionFollowsTheWorkspaces) {
  const DM_ID group = Id("W_KV_Globe.GB_Globe");
  // Canvas 0 belongs to no workspace and is refused with 3.
  EXPECT_EQ(KV_GlobeInit(0), 3);
  ASSERT_EQ(KV_GlobeInitToFirstWsp(), 0);
  EXPECT_EQ(KV_GlobeIsConnToWsp(w1_->input.canvas), 1);
  EXPECT_EQ(KV_GlobeIsConnToWsp(w2_->input.canvas), 0);
  EXPECT_TRUE(BdmGetBoolean(group, DMA_sensitive, 0));
  EXPECT_TRUE(BdmGetBoolean(Id("W_KV_Globe"), DMA_visible, 0));
  // One side has to be a std::string for the characters to be compared; two char pointers would be
  // compared as addresses.
  EXPECT_EQ(
      std::string(BdmGetStringEx(Id("W_KV_Globe.GB_Globe.ST_CurrentContext"), DMA_text, 0, 0)),
      BdmGetStringEx(w1_->window, DMA_title, 0, 0));
  Connect(w2_);  // a later call replaces the connection
  EXPECT_EQ(KV_GlobeIsConnToWsp(w1_->input.canvas), 0);
  EXPECT_EQ(KV_GlobeIsConnToWsp(w2_->input.canvas), 1);
  // A workspace closed while connected is no longer turned.
  DM_Destroy(w2_->window, 0);
  w2_ = nullptr;
  // The context the globe was connected to is gone, so both calls must find no connection instead
  // of following the old pointer. They report it differently, 1 here and 3 for the capture.
  EXPECT_EQ(KV_GlobeFixSight(0), 1);
  EXPECT_EQ(KV_GlobeWspViewAdd(), 3);
  Connect(w1_);
  EXPECT_EQ(KV_GlobeDeInit(), 0);
  EXPECT_FALSE(BdmGetBoolean(group, DMA_sensitive, 0));
  EXPECT_EQ(KV_GlobeIsConnToWsp(w1_->input.canvas), 0);
  DM_Destroy(w1_->window, 0);
  w1_ = nullptr;
  // With both workspaces closed there is no first one to connect to, which gives 507.
  EXPECT_EQ(KV_GlobeInitToFirstWsp(), 507);
}

TEST_F(GlobeTest, CapturedViewsAreNamedListedAndHoldTheView) {
  Connect(w1_);
  // The first capture shows message 42; ticking its box stops it.
  answer_ = [](DM_ID box) {
    BdmSetBoolean(DM_PathToID(box, "CB_InfoText"), DMA_active, 0, 1);
    DM_QueueEvent(DM_PathToID(box, "PB_Button1"), DM_EV_select, 0);
  };
  SetDirection(w1_, {0, -1, 0, 0, 0, 1});
  // A window that is not centred on zero, so that a capture which kept just the size or swapped
  // the ends would be noticed.
  SetZoom(w1_, {-300, 500, -200, 400});
  ASSERT_EQ(Add(), 0);
  EXPECT_EQ(modals_, 1);
  ASSERT_EQ(Add(), 0);
  ASSERT_EQ(Add(), 0);
  EXPECT_EQ(modals_, 1) << "the panel stays hidden";
  EXPECT_EQ(Names(), (std::vector<std::string>{"View_0", "View_1", "View_2"}));
  EXPECT_EQ(Items(), Names());
  ASSERT_EQ(Rows(), 4);
  // Rows 2 to 4 hold positions 0 to 2. A new view has no key and the flag No, and the latest
  // capture takes over the selection.
  for (int row = 2; row <= 4; ++row) {
    EXPECT_EQ(Cell(row, 1), "");
    EXPECT_EQ(CellData(row, 1), 0);
    EXPECT_EQ(Cell(row, 2), Names()[row - 2]);
    EXPECT_EQ(CellData(row, 2), KV_GlobeViewAt(row - 2));
    EXPECT_EQ(Cell(row, 3), "No");
    EXPECT_EQ(RowActive(row), row == 4);
  }
  // Item 3 is the same view as table row 4; the list and the table must select alike.
  EXPECT_EQ(BdmGetInteger(list_, DMA_activeitem, 0), 3);
  // Nothing has moved the workspace since the captures, so its present values are the ones stored.
  // They are copied and not computed, so exact comparison is right.
  const tKvGlobeViewDef v = View(0);
  EXPECT_EQ(Win4({v.zoom[0], v.zoom[1], v.zoom[2], v.zoom[3]}), Win4({-300, 500, -200, 400}));
  EXPECT_EQ(Dir6({v.direction[0], v.direction[1], v.direction[2], v.direction[3], v.direction[4],
                  v.direction[5]}),
            Direction(w1_));
  using Vec3 = std::array<float, 3>;
  EXPECT_EQ((Vec3{v.centre[0], v.centre[1], v.centre[2]}), Centre(w1_));
  EXPECT_EQ((Vec3{v.planes[0], v.planes[1], v.planes[2]}), Planes(w1_));
  EXPECT_EQ(v.key, 0);
  EXPECT_EQ(v.ignoreZoom, 0);

  // A removed view's name is free again; the counter goes on.
  ASSERT_EQ(KV_GlobeWspViewRemove(3), 0);
  // Row 3 was View_1. The counter stands at 3, so the new view becomes View_3 and doesn't fill the
  // gap.
  ASSERT_EQ(Add(), 0);
  EXPECT_EQ(Names(), (std::vector<std::string>{"View_0", "View_2", "View_3"}));

  // The end of the module empties the window too: a new start lists only
  // its own views.
  KV_GlobeEnd();
  EXPECT_EQ(Rows(), 1);
  EXPECT_TRUE(Items().empty());
  Connect(w1_);
  ASSERT_EQ(Add(), 0);
  EXPECT_EQ(Names(), (std::vector<std::string>{"View_0"}));
  EXPECT_EQ(Items(), Names());
  ASSERT_EQ(Rows(), 2);
  // The id is compared with the store and not with a number, as nothing here says that ids start
  // again.
  EXPECT_EQ(CellData(2, 2), KV_GlobeViewAt(0));
}

// The workspace keeps the proportions of its own window: the stored height
// fits exactly, the window widens when the stored width would not fit.
TEST_F(GlobeTest, ApplyingFitsTheStoredWindowIntoTheWorkspace) {
  Connect(w1_);
  // With f = stored height / workspace height and k = stored width / (workspace width * f), the
  // workspace window is scaled by f, and by k too if k exceeds 1. Second case: 1 by 1 stays 1 by 1
  // with f = 1, but the stored width 2 gives k = 2, hence 2 by 2. In the first, k = 0.5 changes
  // nothing.
  struct Case {
    Win4 workspace, stored, expected;
  } cases[] = {
      {{-1, 1, -0.5f, 0.5f}, {-0.5f, 0.5f, -0.5f, 0.5f}, {-1, 1, -0.5f, 0.5f}},  // f 1, k 0.5
      {{-0.5f, 0.5f, -0.5f, 0.5f}, {-1, 1, -0.5f, 0.5f}, {-1, 1, -1, 1}},        // f 1, k 2
      {{-2, 2, -1, 1}, {-100, 100, -50, 50}, {-100, 100, -50, 50}},              // f 50
  };
  for (const Case& c : cases) {
    // The stored window is captured first, then window, direction and centre are all changed, so
    // each value checked after the application must come from the stored view.
    SetZoom(w1_, c.stored);
    SetDirection(w1_, {0, -1, 0, 0, 0, 1});
    ASSERT_EQ(KDS_View_NewCenter(w1_->view, std::array<float, 3>{10, 20, 30}.data()), 0);
    ASSERT_EQ(Add(), 0);
    SetZoom(w1_, c.workspace);
    SetDirection(w1_, {1, 0, 0, 0, 0, 1});
    ASSERT_EQ(KDS_View_NewCenter(w1_->view, std::array<float, 3>{0, 0, 0}.data()), 0);
    // The views of earlier cases remain in the store; the one just captured is the last.
    ASSERT_EQ(KV_GlobeWspViewChange(KV_GlobeViewAt(KV_GlobeViewCount() - 1)), 0);
    EXPECT_EQ(Zoom(w1_), c.expected);
    EXPECT_EQ(Direction(w1_), Dir6({0, -1, 0, 0, 0, 1}));
    EXPECT_EQ(Centre(w1_), (std::array<float, 3>{10, 20, 30}));
  }
  // Neither 0 nor 9999 is the id of a view. The same result 3 comes below for a valid id when no
  // workspace is connected.
  EXPECT_EQ(KV_GlobeWspViewChange(0), 3);
  EXPECT_EQ(KV_GlobeWspViewChange(9999), 3);
  KV_GlobeDeInit();
  EXPECT_EQ(KV_GlobeWspViewChange(KV_GlobeViewAt(0)), 3);
}

TEST_F(GlobeTest, TheIgnoreZoomFlagChangesOnlyTheDirection) {
  Connect(w1_);
  SetDirection(w1_, {0, 0, 1, 0, 1, 0});
  SetZoom(w1_, {-10, 10, -5, 5});
  ASSERT_EQ(Add(), 0);
  SetDirection(w1_, {1, 0, 0, 0, 0, 1});
  SetZoom(w1_, {-300, 300, -200, 200});
  ASSERT_EQ(KDS_View_NewCenter(w1_->view, std::array<float, 3>{5, 6, 7}.data()), 0);
  // Taken after the workspace was moved away from the captured view, so a value restored by
  // mistake would differ from these.
  const auto centre = Centre(w1_), planes = Planes(w1_), proj = ProjCentre(w1_);
  // Row 1 is the heading and row 3 lies past the single view; both are refused with 2.
  EXPECT_EQ(KV_GlobeWspViewSetIgnoreFlag(1, 1), 2);
  EXPECT_EQ(KV_GlobeWspViewSetIgnoreFlag(3, 1), 2);
  // Setting the flag also applies the view at once, with the flag already in force: the direction
  // returns to the stored one while window, centre, planes and projection centre stay.
  ASSERT_EQ(KV_GlobeWspViewSetIgnoreFlag(2, 1), 0);
  EXPECT_EQ(Cell(2, 3), "Yes");
  EXPECT_EQ(CellData(2, 3), 1);
  EXPECT_EQ(View(0).ignoreZoom, 1);
  EXPECT_EQ(Direction(w1_), Dir6({0, 0, 1, 0, 1, 0}));
  EXPECT_EQ(Zoom(w1_), Win4({-300, 300, -200, 200}));
  EXPECT_EQ(Centre(w1_), centre);
  EXPECT_EQ(Planes(w1_), planes);
  EXPECT_EQ(ProjCentre(w1_), proj);
  // The same flag again does nothing; back to 0 applies the whole view.
  SetDirection(w1_, {1, 0, 0, 0, 0, 1});
  // A value other than 0 counts as set, so 7 equals the stored 1 and nothing is applied. The
  // direction changed just before would otherwise jump back.
  EXPECT_EQ(KV_GlobeWspViewSetIgnoreFlag(2, 7), 0);
  EXPECT_EQ(Direction(w1_), Dir6({1, 0, 0, 0, 0, 1}));
  ASSERT_EQ(KV_GlobeWspViewSetIgnoreFlag(2, 0), 0);
  EXPECT_EQ(Cell(2, 3), "No");
  // f = 10 / 400 gives a window 15 wide; the stored 20 widen it by 4 / 3.
  const Win4 z = Zoom(w1_);
  // The workspace is 600 by 400, so f = 0.025 gives 15 by 10, and 4 / 3 makes it 20 by 13.33, half
  // of which is 20 / 3. That has no exact float, hence the tolerance.
  const Win4 fitted = {-10, 10, -20.0f / 3, 20.0f / 3};
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(z[k], fitted[k], 1e-5) << k;
}

TEST_F(GlobeTest, BindingKeys) {
  Connect(w1_);
  for (int k = 0; k < 3; ++k) ASSERT_EQ(Add(), 0);
  // Ids, since KV_GlobeKeyView answers with an id, and with 0 for a key that is not bound.
  const int first = KV_GlobeViewAt(0), second = KV_GlobeViewAt(1);
  ASSERT_EQ(KV_GlobeWspViewSetKey(2, "k"), 0);
  EXPECT_EQ(KV_GlobeKeyView('k'), first);
  EXPECT_EQ(CellData(2, 1), 'k');
  // Refused keys show the previous key again.
  struct Refused {
    const char* text;
    int result;
  } refused[] = {{"w", 397}, {"+", 397}, {"M", 397}, {"\"", 397}, {"\x7f", 398}, {"\xc3\xa4", 398}};
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.text);
    // Puts the refused text into the cell first, as typing would. Without this the check for "k"
    // would pass even if the cell were never restored.
    BdmSetStringIdx(table_, DMA_content, 2, 1, r.text);
    EXPECT_EQ(KV_GlobeWspViewSetKey(2, r.text), r.result);
    EXPECT_EQ(Cell(2, 1), "k");
    EXPECT_EQ(View(0).key, 'k');
  }
  EXPECT_EQ(KV_GlobeWspViewSetKey(2, nullptr), 2);
  EXPECT_EQ(KV_GlobeWspViewSetKey(1, "a"), 2);
  EXPECT_EQ(KV_GlobeWspViewSetKey(5, "a"), 2);
  EXPECT_EQ(KV_GlobeKeyView('k'), first);

  // Another view asks for "k": No keeps both as they were, Yes moves it.
  ASSERT_EQ(KV_GlobeWspViewSetKey(3, "j"), 0);
  // The answer has to be arranged before the call, because the question is modal and is answered
  // while KV_GlobeWspViewSetKey is still running.
  PressBoxButton("No");
  BdmSetStringIdx(table_, DMA_content, 3, 1, "k");
  EXPECT_EQ(KV_GlobeWspViewSetKey(3, "k"), 0);
  EXPECT_EQ(Cell(3, 1), "j");
  EXPECT_EQ(KV_GlobeKeyView('k'), first);
  EXPECT_EQ(KV_GlobeKeyView('j'), second);
  PressBoxButton("Yes");
  BdmSetStringIdx(table_, DMA_content, 3, 1, "k");
  EXPECT_EQ(KV_GlobeWspViewSetKey(3, "k"), 0);
  // A view has one key and a key one view: the second view gives up "j" when it takes "k", and the
  // first is left without a key, in the store and in its cell.
  EXPECT_EQ(KV_GlobeKeyView('k'), second);
  EXPECT_EQ(KV_GlobeKeyView('j'), 0);
  EXPECT_EQ(Cell(2, 1), "");
  EXPECT_EQ(View(0).key, 0);
  EXPECT_EQ(View(1).key, 'k');
  // A blank text removes the key.
  EXPECT_EQ(KV_GlobeWspViewSetKey(3, "  \t"), 0);
  EXPECT_EQ(KV_GlobeKeyView('k'), 0);
  EXPECT_EQ(View(1).key, 0);
  EXPECT_EQ(Cell(3, 1), "");
  // Without a key, an empty text is character 0 and a blank is the blank.
  answer_ = nullptr;
  // The same blank text that removed a key above is taken as a key now that the view has none.
  // Character 0 is not printable and gives 398; the blank is printable and gets bound.
  EXPECT_EQ(KV_GlobeWspViewSetKey(3, ""), 398);
  EXPECT_EQ(KV_GlobeWspViewSetKey(3, " "), 0);
  EXPECT_EQ(KV_GlobeKeyView(' '), second);
  // Removing a view frees its key.
  ASSERT_EQ(KV_GlobeWspViewSetKey(4, "5"), 0);
  // Row 4 is the third view, the one holding "5". A key left behind would lead to a view that no
  // longer exists.
  ASSERT_EQ(KV_GlobeWspViewRemove(4), 0);
  EXPECT_EQ(KV_GlobeKeyView('5'), 0);
}

// The key goes through the workspace's key handling: in a workspace not
// connected to the globe the view is applied there and the globe's
// selection stays; in the connected one the view's row is selected.
TEST_F(GlobeTest, KeysApplyTheirViewInAnyWorkspace) {
  Connect(w1_);
  SetDirection(w1_, {0, 0, 1, 0, 1, 0});
  ASSERT_EQ(Add(), 0);
  SetDirection(w1_, {0, 1, 0, 0, 0, 1});
  ASSERT_EQ(Add(), 0);
  ASSERT_EQ(KV_GlobeWspViewSetKey(2, "k"), 0);
  ASSERT_TRUE(RowActive(3));
  // Differs from both stored views, so the change seen afterwards can only come from the key.
  SetDirection(w2_, {1, 0, 0, 0, 0, 1});
  Key(w2_->input.canvas, 'k');
  EXPECT_EQ(Direction(w2_), Dir6({0, 0, 1, 0, 1, 0}));
  EXPECT_EQ(Direction(w1_), Dir6({0, 1, 0, 0, 0, 1}));
  EXPECT_TRUE(RowActive(3));
  EXPECT_FALSE(RowActive(2));
  // Item 2 belongs to row 3: the key pressed in the other workspace left the list's selection
  // alone as well.
  EXPECT_EQ(BdmGetInteger(list_, DMA_activeitem, 0), 2);
  Key(w1_->input.canvas, 'k');
  EXPECT_EQ(Direction(w1_), Dir6({0, 0, 1, 0, 1, 0}));
  EXPECT_TRUE(RowActive(2));
  EXPECT_FALSE(RowActive(3));
  EXPECT_EQ(BdmGetInteger(list_, DMA_activeitem, 0), 1);
  // Unbound and unprintable keys do nothing.
  SetDirection(w1_, {1, 0, 0, 0, 0, 1});
  Key(w1_->input.canvas, 'q');
  // 300 is beyond the range of a single byte and can't be a bound character. It and the null input
  // must return 0 before anything is looked up or applied.
  EXPECT_EQ(KV_GlobeWspViewKeyEvent(&w1_->input, 300), 0);
  EXPECT_EQ(KV_GlobeWspViewKeyEvent(nullptr, 'k'), 0);
  EXPECT_EQ(Direction(w1_), Dir6({1, 0, 0, 0, 0, 1}));
}

TEST_F(GlobeTest, RenamingAndRemoving) {
  Connect(w1_);
  for (int k = 0; k < 3; ++k) ASSERT_EQ(Add(), 0);
  ASSERT_EQ(KV_GlobeWspViewRename(2, "Front"), 0);
  EXPECT_EQ(Items()[0], "Front");
  EXPECT_EQ(Cell(2, 2), "Front");
  // The name already in use stands in the cell as if typed; the refusal with 39 has to put View_1
  // back.
  BdmSetStringIdx(table_, DMA_content, 3, 2, "Front");
  EXPECT_EQ(KV_GlobeWspViewRename(3, "Front"), 39);
  EXPECT_EQ(Cell(3, 2), "View_1");
  // An empty name, a blank one and one with a quotation mark are refused with 2; names stand
  // between quotation marks in the configuration section.
  for (const char* bad : {"", " \n", "a\"b"}) EXPECT_EQ(KV_GlobeWspViewRename(3, bad), 2) << bad;
  EXPECT_EQ(KV_GlobeWspViewRename(3, nullptr), 2);
  EXPECT_EQ(KV_GlobeWspViewRename(9, "x"), 2);
  // The view of the row goes with its own list item, whichever item is
  // active.
  BdmSetInteger(list_, DMA_activeitem, 0, 3);
  // Row 1 is the heading and row 5 lies past the last view in row 4. Neither may remove anything,
  // or the names below would not match.
  EXPECT_EQ(KV_GlobeWspViewRemove(1), 2);
  EXPECT_EQ(KV_GlobeWspViewRemove(5), 2);
  ASSERT_EQ(KV_GlobeWspViewRemove(2), 0);
  // Item 1 went with row 2 although item 3 was active: the item follows from the row and not from
  // the selection.
  EXPECT_EQ(Items(), (std::vector<std::string>{"View_1", "View_2"}));
  EXPECT_EQ(Names(), Items());
  EXPECT_EQ(Rows(), 3);
  EXPECT_EQ(Cell(2, 2), "View_1");
}

TEST_F(GlobeTest, TheSectionReadsBackWhatItWrote) {
  Connect(w1_);
  SetDirection(w1_, {0, -1, 0, 0, 0, 1});
  // Quarters and halves are exact both as floats and with six decimals, so the text can be
  // predicted to the last digit.
  SetZoom(w1_, {-400.25f, 400.25f, -300.5f, 300.5f});
  ASSERT_EQ(KDS_View_NewCenter(w1_->view, std::array<float, 3>{12.5f, -3, 1000}.data()), 0);
  ASSERT_EQ(Add(), 0);
  ASSERT_EQ(KV_GlobeWspViewRename(2, "Seat"), 0);
  ASSERT_EQ(KV_GlobeWspViewSetKey(2, "k"), 0);
  SetDirection(w1_, {0.6f, 0, 0.8f, 0, 1, 0});
  ASSERT_EQ(Add(), 0);
  ASSERT_EQ(KV_GlobeWspViewSetIgnoreFlag(3, 1), 0);
  const std::string text = Written();
  // Planes and projection come from the display's defaults, so the expected text takes them from
  // the store instead of fixing numbers.
  const tKvGlobeViewDef seat = View(0);
  char expected[1024];
  std::snprintf(expected, sizeof expected,
                "SHOW_PANEL_FLAG = TRUE\nNUMBER_OF_VIEW_DEFS = 2\nBEGIN_VIEW_DEF\n"
                "NAME = \"Seat\"\nCENTER = 12.500000, -3.000000, 1000.000000\n"
                "ZOOM = -400.250000, 400.250000, -300.500000, 300.500000\n"
                "DIRECTION = 0.000000, -1.000000, 0.000000, 0.000000, 0.000000, 1.000000\n"
                "PLANES = %f, %f, %f\nPROJECTION = %s, %f, %f, %f\nKEY = \"k\"\n"
                "IGNORE_ZOOM_FLAG = FALSE\nEND_VIEW_DEF\nBEGIN_VIEW_DEF\nNAME = \"View_1\"\n",
                seat.planes[0], seat.planes[1], seat.planes[2],
                seat.projection ? "CENTRAL" : "ORTHOGRAPHIC", seat.projCentre[0],
                seat.projCentre[1], seat.projCentre[2]);
  EXPECT_EQ(text.substr(0, std::strlen(expected)), expected);
  // A view without a key is written with the word NoKeyIsSet in place of the character. Being
  // longer than one character, it can't be confused with a real key.
  EXPECT_NE(text.find("KEY = \"NoKeyIsSet\"\nIGNORE_ZOOM_FLAG = TRUE\nEND_VIEW_DEF\n"),
            std::string::npos)
      << text;

  // Empties the store, so everything checked from here on comes from the text.
  KV_GlobeEnd();
  ASSERT_EQ(Read(text + "ENDSECTION\n"), 0);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Seat", "View_1"}));
  EXPECT_EQ(Items(), Names());
  ASSERT_EQ(Rows(), 3);
  EXPECT_EQ(Cell(2, 1), "k");
  EXPECT_EQ(CellData(2, 1), 'k');
  EXPECT_EQ(Cell(3, 1), "");
  EXPECT_EQ(Cell(3, 3), "Yes");
  EXPECT_EQ(KV_GlobeKeyView('k'), KV_GlobeViewAt(0));
  // Reading selects no row, unlike a capture, which selects the new view.
  EXPECT_FALSE(RowActive(2));
  EXPECT_EQ(Written(), text) << "written again byte for byte";
  // The counter starts again with the reading.
  Connect(w1_);
  ASSERT_EQ(Add(), 0);
  // The views read are Seat and View_1, so View_0 is free when the counter restarts at 0. At the
  // next capture it stands at 1, which is taken, and moves on to 2.
  EXPECT_EQ(Names().back(), "View_0");
  ASSERT_EQ(Add(), 0);
  EXPECT_EQ(Names().back(), "View_2") << "View_1 was read: the first free number follows";
}

TEST_F(GlobeTest, TheSectionReaderOnDamagedInput) {
  // A format with three places: the name, the key and an optional flag entry. Line ends don't
  // matter to the scanner, so a whole view fits on one line.
  const std::string view =
      "BEGIN_VIEW_DEF NAME = \"%s\" CENTER = 1, 2, 3 ZOOM = -4, 4, -3, 3 "
      "DIRECTION = 0, -1, 0, 0, 0, 1 PLANES = 0, -7500, 7490 "
      "PROJECTION = ORTHOGRAPHIC, 0, 0, 7500 KEY = \"%s\" %s END_VIEW_DEF\n";
  // Without the third argument the view has no IGNORE_ZOOM_FLAG entry, which reads as 0.
  auto block = [&](const char* name, const char* key, const char* flag = "") {
    char text[512];
    std::snprintf(text, sizeof text, view.c_str(), name, key, flag);
    return std::string(text);
  };
  // The declared number n is independent of the blocks that follow, so a case can promise more
  // views than it holds.
  auto section = [](int n, const std::string& views) {
    return "SHOW_PANEL_FLAG = FALSE NUMBER_OF_VIEW_DEFS = " + std::to_string(n) + "\n" + views +
           "ENDSECTION\n";
  };
  // Flaws in a single value are repaired and the reading goes on: a second "Front" becomes
  // "Front0", a blank name gets a generated one, "ab" and the refused "w" leave the view without a
  // key, the long name is cut to 16 characters, and the flag YES counts as 0. A count of -4 reads
  // no views.
  struct Case {
    std::string body;
    int result;
    // A view enters the store once its END_VIEW_DEF has been read. Two blocks promised and one
    // given leaves A, but without the END_VIEW_DEF between A and B not even A is kept. A centre of
    // 1e99 exceeds the float range and ends the reading too.
    std::vector<std::string> names;
    std::string keys;  // each view's key, '.' for none
    std::string flags;
  } cases[] = {
      {section(2, block("Front", "f") + block("Front", "g", "IGNORE_ZOOM_FLAG = TRUE")),
       0,
       {"Front", "Front0"},
       "fg",
       "01"},
      {section(3, block("A", "NoKeyIsSet") + block("B", "ab") + block("C", "w")),
       0,
       {"A", "B", "C"},
       "...",
       "000"},
      {section(1, block("A very long view name", "x", "IGNORE_ZOOM_FLAG = YES")),
       0,
       {"A very long view"},
       "x",
       "0"},
      {section(1, block(" ", "x")), 0, {"View_0"}, "x", "0"},
      {section(0, ""), 0, {}, "", ""},
      {section(-4, ""), 0, {}, "", ""},
      // Damage ends the reading with 2; the views read before it stay.
      {section(2, block("A", "x")), 2, {"A"}, "x", "0"},
      {Replaced(section(1, block("A", "x")), "SHOW_PANEL_FLAG", "SHOW_PANEL"), 2, {}, "", ""},
      {Replaced(section(1, block("A", "x")), "DEFS = 1", "DEFS = one"), 2, {}, "", ""},
      {section(1, "BEGIN_VIEW_DEF NAME = \"A\" CENTER = 1, 2 ZOOM = -4, 4, -3, 3\n"),
       2,
       {},
       "",
       ""},
      {Replaced(section(1, block("A", "x")), "CENTER = 1,", "CENTER = 1e99,"), 2, {}, "", ""},
      {Replaced(section(1, block("A", "x")), "ORTHOGRAPHIC", "FISHEYE"), 2, {}, "", ""},
      {Replaced(section(1, block("A", "x")), "KEY = \"x\"", "KEY = x"), 2, {}, "", ""},
      {Replaced(section(2, block("A", "x") + block("B", "y")), "END_VIEW_DEF\nBEGIN", "BEGIN"),
       2,
       {},
       "",
       ""},
      {section(1, block("A", "x")).substr(0, 120), 2, {}, "", ""},
      {"", 2, {}, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    // Drops the views of the previous case, which a failed reading would otherwise leave among the
    // names.
    KV_GlobeEnd();
    EXPECT_EQ(Read(c.body), c.result);
    EXPECT_EQ(Names(), c.names);
    // The list and the table must match the store after a broken reading too, not just after a
    // complete one.
    EXPECT_EQ(Items(), c.names);
    EXPECT_EQ(Rows(), static_cast<int>(c.names.size()) + 1);
    std::string keys, flags;
    for (int i = 0; i < KV_GlobeViewCount(); ++i) {
      const tKvGlobeViewDef v = View(i);
      keys += v.key ? static_cast<char>(v.key) : '.';
      flags += static_cast<char>('0' + v.ignoreZoom);
      // Each key read must also lead to its own view, so a key stored in the definition but not
      // bound would show here.
      if (v.key) {
        EXPECT_EQ(KV_GlobeKeyView(v.key), KV_GlobeViewAt(i));
      }
      for (float x : v.zoom) EXPECT_TRUE(std::isfinite(x));
    }
    EXPECT_EQ(keys, c.keys);
    EXPECT_EQ(flags, c.flags);
  }
  // The panel flag comes from the section.
  KV_GlobeEnd();
  // The section has no views, so what is written back shows the flag alone: FALSE was read and
  // replaces the initial TRUE.
  ASSERT_EQ(Read(section(0, "")), 0);
  EXPECT_NE(Written().find("SHOW_PANEL_FLAG = FALSE\n"), std::string::npos);
}

// A stored window without extent (a damaged file) is refused like a value
// the display refuses: the workspace keeps its view.
TEST_F(GlobeTest, AViewWithoutExtentIsNotApplied) {
  Connect(w1_);
  // The window runs from 0 to 0 vertically. The reader accepts it, as each number is valid by
  // itself, so the refusal has to come when the view is applied.
  ASSERT_EQ(Read("SHOW_PANEL_FLAG = TRUE NUMBER_OF_VIEW_DEFS = 1 BEGIN_VIEW_DEF NAME = \"Flat\" "
                 "CENTER = 1, 2, 3 ZOOM = -4, 4, 0, 0 DIRECTION = 0, -1, 0, 0, 0, 1 "
                 "PLANES = 0, -7500, 7490 PROJECTION = CENTRAL, 0, 0, 7500 KEY = \"f\" "
                 "END_VIEW_DEF ENDSECTION"),
            0);
  SetZoom(w1_, {-2, 2, -1, 1});
  SetDirection(w1_, {1, 0, 0, 0, 0, 1});
  // The stored height 0 would give f = 0 / 2 = 0 and shrink the workspace's window to nothing. The
  // call returns 23 before it changes the window or the direction.
  EXPECT_EQ(KV_GlobeWspViewChange(KV_GlobeViewAt(0)), 23);
  EXPECT_EQ(Zoom(w1_), Win4({-2, 2, -1, 1}));
  EXPECT_EQ(Direction(w1_), Dir6({1, 0, 0, 0, 0, 1}));
}

// The view from above seen on the rendered picture of the standard Man:
// his feet and the top of his head fall on one pixel, which shows him.
class GlobeSceneTest : public WorkspaceSceneTest {
 protected:
  // The globe lets go of the workspace before the base class takes it down.
  void TearDown() override {
    KV_GlobeEnd();
    WorkspaceSceneTest::TearDown();
  }
};

TEST_F(GlobeSceneTest, FromAboveTheManIsSeenAlongHisHeight) {
  ASSERT_EQ(KV_GlobeInit(workspace_->input.canvas), 0);
  int fx = 0, fy = 0, hx = 0, hy = 0;
  ASSERT_TRUE(Pixel(t3DPoint{0, 0, 0}, &fx, &fy));
  // A point 1600 above the feet on the vertical axis, near the top of the head. The two points
  // differ in z alone.
  ASSERT_TRUE(Pixel(t3DPoint{0, 0, 1600}, &hx, &hy));
  EXPECT_GT(std::abs(fy - hy), 100) << "the default view sees him standing";
  const std::vector<unsigned char> before = Picture();
  // Type 4 looks along the z axis, the very line that joins the two points.
  ASSERT_EQ(KV_GlobeFixSight(4), 0);
  ASSERT_TRUE(Pixel(t3DPoint{0, 0, 0}, &fx, &fy));
  ASSERT_TRUE(Pixel(t3DPoint{0, 0, 1600}, &hx, &hy));
  // Along the line of sight both points fall together; one pixel in total is left for rounding.
  EXPECT_LE(std::abs(fx - hx) + std::abs(fy - hy), 1);
  const std::vector<unsigned char> after = Picture();
  EXPECT_GT(DrawnNear(after, hx, hy, 10), 200) << "his head and shoulders under the point";
  // The picture is another one: the workspace was drawn again.
  long changed = 0;
  // Three bytes make one pixel, so k moves by 3 and a pixel counts once, however many of its
  // colour values differ.
  for (std::size_t k = 0; k < after.size(); k += 3)
    if (!std::equal(&after[k], &after[k] + 3, &before[k])) ++changed;
  EXPECT_GT(changed, 5000);
}

}  // namespace KORVEL_UNITY_ID
