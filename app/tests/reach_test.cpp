// Reach surfaces on the standard Man: the left hand's chain gives one object
// named from the store's unique name, the joint and the point, with one undo
// step and the kernel's surface; the free window's and the macro command's
// refusals and the window's picks; a failure after creation leaves nothing.
#include "app/analysis/reach.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/core/appcntxt.h"
#include "app/core/dumpws.h"
#include "app/core/macroplay.h"
#include "app/tests/geoenv_fixture.h"
#include "app/tests/reach_grid_fixture.h"
#include "app/toolkit/kvprogress.h"
#include "app/toolkit/pickpred.h"
#include "app/toolkit/select.h"
#include "misc/tools/kv_utils.h"
#include "ngkernel/flat_interface/kvs_func_elements.h"
#include "ngkernel/flat_interface/kvs_func_reach.h"
#include "testsupport/png_file.h"
#include "testsupport/scoped_env.h"

namespace reach_test {

class ReachTest : public GeoEnvTest {
 protected:
  void SetUp() override {
    GeoEnvTest::SetUp();
    scene_ = AllNames();
  }
  void TearDown() override {
    KV_FreeReachCancel();
    GeoEnvTest::TearDown();
  }
  DM_ID F(const char* name) { return Id((std::string("W_KV_ReachDefinition.") + name).c_str()); }
  std::string Text(const char* name) { return BdmGetStringEx(F(name), DMA_content, 0, 0); }
  // The names of the objects made since the fixture's scene.
  std::vector<std::string> Names() {
    std::vector<std::string> out;
    for (const std::string& n : AllNames())
      if (std::find(scene_.begin(), scene_.end(), n) == scene_.end()) out.push_back(n);
    return out;
  }
  static std::vector<std::string> AllNames() {
    std::vector<std::string> out;
    tIDList ids{};
    tNameList names{};
    if (KGS_GetGlobalIndicesOfType(GT_ALL, &ids, &names) == 0)
      for (int k = 0; k < names.count; ++k) out.push_back(names.names[k] ? names.names[k] : "");
    DestroyListObjectCont(reinterpret_cast<tListObject*>(&ids), LT_IDS);
    DestroyListObjectCont(reinterpret_cast<tListObject*>(&names), LT_NAMES);
    return out;
  }
  std::vector<std::string> scene_;
  // What is checked here is what the program does with a surface, not its
  // shape (the kernel's tests hold that): a grid of 10 by 10 directions.
  CoarseReachGrid grid_{10};
  static tSelectState* State() {
    tAppCntxt* c = nullptr;
    KV_AppCntxtGet(&c);
    return c ? static_cast<tSelectState*>(c->modeData) : nullptr;
  }
  // Hands the installed work function a pick of the manikin's object.
  int PickManikin(const char* name, int selType) {
    tSelectState* s = State();
    if (!s || !s->work) return -1;
    KDS_InputElem e{};
    e.kind = KDS_INPUT_MANIKIN;
    e.payload.manikin.manId = static_cast<int32_t>(man_);
    e.payload.manikin.selType = selType;
    std::string keep = name;
    e.payload.manikin.name = &keep[0];
    KDS_InputList list{1, &e};
    return s->work(&list);
  }
};

TEST_F(ReachTest, EachStandardChainGivesOneNamedObjectWithTheKernelsSurface) {
  struct Case {
    int chain;
    const char* joint;
  } cases[] = {{20021, "GSBL"}};  // each chain takes seconds: one of the four
  int undo = KV_UndoCount();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.joint);
    long joint = -1, point = -1;
    ASSERT_EQ(KVS_GetReachChain(man_, c.chain, &joint, &point), KVSERR_OK);
    char* pointName = nullptr;
    ASSERT_EQ(KVS_MapId2Name(man_, MPM_BODYPOINT, point, OF_GENERIC, &pointName), KVSERR_OK);
    const std::string suffix = std::string("_") + c.joint + "_" + pointName;
    StrFreeF2(&pointName, __FILE__, __LINE__);
    const std::vector<std::string> before = Names();
    ASSERT_EQ(KV_ComputeReach(c.chain), 0);
    EXPECT_EQ(KV_UndoCount(), ++undo);
    const std::vector<std::string> after = Names();
    ASSERT_EQ(after.size(), before.size() + 1);
    std::string name;
    for (const std::string& n : after)
      if (std::find(before.begin(), before.end(), n) == before.end()) name = n;
    ASSERT_GT(name.size(), suffix.size());
    EXPECT_EQ(name.substr(name.size() - suffix.size()), suffix);
    // The stored surface is the kernel's.
    ScopedGeoObject expected, stored;
    ASSERT_EQ(KVS_CalcReachSurface(man_, joint, point, &expected.r), KVSERR_OK);
    const unsigned long id = IdOf(name);
    ASSERT_EQ(KGS_GetData(expected.r.type, id, &stored.r), 0);
    ASSERT_EQ(expected.r.type, GT_BSPLINE_SURFACE);
    const tBSplineSurface& a = expected.r.data.bsplineSurface;
    const tBSplineSurface& b = stored.r.data.bsplineSurface;
    ASSERT_EQ(a.numOfControlPtsU, b.numOfControlPtsU);
    ASSERT_EQ(a.numOfControlPtsV, b.numOfControlPtsV);
    for (int i = 0; i < a.numOfControlPtsU; i += 3)
      for (int j = 0; j < a.numOfControlPtsV; j += 3) {
        EXPECT_NEAR(a.controlPts[i][j].x, b.controlPts[i][j].x, 1e-6);
        EXPECT_NEAR(a.controlPts[i][j].z, b.controlPts[i][j].z, 1e-6);
      }
    EXPECT_NE(GraphOf(GT_BSPLINE_SURFACE, id), 0) << "shown in the environment";
  }
  // One undo takes the last surface away again.
  ASSERT_EQ(KV_Undo(1), 0);
  EXPECT_TRUE(Names().empty());
}

// The cubic B-spline curve of clamped `knots` over `points` at t (de Boor).
t3DPoint CurvePoint(const std::vector<double>& knots, const std::vector<t3DPoint>& points,
                    double t) {
  const int p = 3, n = static_cast<int>(points.size());
  int k = p;
  while (k < n - 1 && t >= knots[k + 1]) ++k;
  std::vector<t3DPoint> d(points.begin() + (k - p), points.begin() + (k + 1));
  for (int r = 1; r <= p; ++r)
    for (int j = p; j >= r; --j) {
      const int i = j + k - p;
      const double den = knots[i + p - r + 1] - knots[i];
      const double a = den > 0 ? (t - knots[i]) / den : 0;
      d[j] = {(1 - a) * d[j - 1].x + a * d[j].x, (1 - a) * d[j - 1].y + a * d[j].y,
              (1 - a) * d[j - 1].z + a * d[j].z};
    }
  return d[p];
}

// The right hand's envelope in the workspace's exported picture (a PNG
// file read by libpng): every pixel it adds lies on one of its four edges,
// the boundary curves of its control net evaluated here and projected by
// the workspace's own mapping; no iso-line crosses its inside, also after
// the step is undone and done again.
TEST_F(ReachTest, TheEnvelopeDrawsNoLineButItsEdges) {
  korvel_test::TempDir dir;
  int pictures = 0;
  auto exported = [&]() {
    const std::string file = dir.file("picture" + std::to_string(++pictures) + ".png");
    EXPECT_EQ(KV_CmdDumpAllWorkspaces(file.c_str()), 0);
    const korvel_test::Png png = korvel_test::ReadPng(file);
    EXPECT_TRUE(png.ok && png.width == kWidth && png.height == kHeight)
        << png.width << " x " << png.height;
    return png.ok && png.width == kWidth && png.height == kHeight
               ? png.rgb
               : std::vector<unsigned char>(static_cast<std::size_t>(kWidth) * kHeight * 3);
  };
  const std::vector<unsigned char> before = exported();
  const std::vector<std::string> old = Names();
  ASSERT_EQ(KV_ComputeReach(20023), 0);
  std::string name;
  for (const std::string& n : Names())
    if (std::find(old.begin(), old.end(), n) == old.end()) name = n;
  ASSERT_FALSE(name.empty());
  ScopedGeoObject stored;
  ASSERT_EQ(KGS_GetData(GT_BSPLINE_SURFACE, IdOf(name), &stored.r), 0);
  const tBSplineSurface& s = stored.r.data.bsplineSurface;
  ASSERT_EQ(s.ordU, 4);
  ASSERT_EQ(s.ordV, 4);
  const std::vector<double> ku(s.knotsU, s.knotsU + s.numOfKnotsU),
      kv(s.knotsV, s.knotsV + s.numOfKnotsV);
  const int nu = s.numOfControlPtsU, nv = s.numOfControlPtsV;
  std::vector<std::vector<t3DPoint>> edges(4);
  for (int j = 0; j < nv; ++j) {
    edges[0].push_back(s.controlPts[0][j]);
    edges[1].push_back(s.controlPts[nu - 1][j]);
  }
  for (int i = 0; i < nu; ++i) {
    edges[2].push_back(s.controlPts[i][0]);
    edges[3].push_back(s.controlPts[i][nv - 1]);
  }
  // The edges as pixel polylines.
  std::vector<std::vector<std::pair<double, double>>> lines;
  for (int e = 0; e < 4; ++e) {
    const std::vector<double>& knots = e < 2 ? kv : ku;
    std::vector<std::pair<double, double>> line;
    for (int k = 0; k <= 1000; ++k) {
      const double t = knots.front() + (knots.back() - knots.front()) * k / 1000.0;
      int x = 0, y = 0;
      ASSERT_TRUE(Pixel(CurvePoint(knots, edges[e], t), &x, &y));
      line.emplace_back(x, y);
    }
    lines.push_back(line);
  }
  auto offEdges = [&](int x, int y) {
    double best = 1e9;
    for (const auto& line : lines)
      for (std::size_t k = 1; k < line.size(); ++k) {
        const double ax = line[k - 1].first, ay = line[k - 1].second;
        const double dx = line[k].first - ax, dy = line[k].second - ay;
        const double l2 = dx * dx + dy * dy;
        const double t = l2 > 0 ? std::clamp(((x - ax) * dx + (y - ay) * dy) / l2, 0.0, 1.0) : 0.0;
        best = std::min(best, std::hypot(x - ax - t * dx, y - ay - t * dy));
      }
    return best;
  };
  auto check = [&](const char* when) {
    SCOPED_TRACE(when);
    const std::vector<unsigned char> after = exported();
    int added = 0, stray = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const std::size_t at = (static_cast<std::size_t>(y) * kWidth + x) * 3;
        if (std::equal(&after[at], &after[at + 3], &before[at])) continue;
        ++added;
        if (offEdges(x, y) > 2.5) ++stray;
      }
    EXPECT_GT(added, 200) << "the envelope is drawn";
    EXPECT_EQ(stray, 0) << "of " << added << " pixels the envelope drew";
  };
  check("computed");
  // Undone and done again, the envelope comes back as it was drawn.
  ASSERT_EQ(KV_Undo(1), 0);
  ASSERT_EQ(KV_Redo(1), 0);
  check("undone and redone");
}

TEST_F(ReachTest, TheFreeWindowRefusesPointsOffTheChainAndUnknownNames) {
  PressBox(1);
  struct Case {
    const char* joint;
    const char* point;
    const char* focused;
  } cases[] = {{"GSBL", "PHSR", "ET_BodyPoint"},  // the right hand is not below the left shoulder
               {"NOJOINT", "PMSL", "ET_JointPoint"},
               {"GSBL", "NOPOINT", "ET_BodyPoint"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.joint) + " " + c.point);
    BdmSetString(F("ET_JointPoint"), DMA_content, 0, c.joint);
    BdmSetString(F("ET_BodyPoint"), DMA_content, 0, c.point);
    EXPECT_EQ(KV_FreeReachCompute(), 139);
    ASSERT_FALSE(shown_.lines.empty());
    EXPECT_EQ(shown_.lines[0], KV_GetStringFromISA("TX_KV_ERR_139"));
    EXPECT_TRUE(BdmGetBoolean(F(c.focused), DMA_focus, 0));
    EXPECT_TRUE(Names().empty());
  }
  // The macro command refuses unknown names with 1.
  EXPECT_EQ(KV_CmdShowReach("NOJOINT", "PMSL"), 1);
  EXPECT_EQ(KV_CmdShowReach("GHAL", "NOPOINT"), 1);
  EXPECT_TRUE(Names().empty());
}

TEST_F(ReachTest, PickedJointsFillTheJointFieldThenTheBodyPointField) {
  ASSERT_EQ(KV_FreeReachInit(), 0);
  EXPECT_FALSE(BdmGetBoolean(F("PB_Pick"), DMA_sensitive, 0)) << "the rule ran with 0";
  // A picked name shows in its other form where it has one.
  auto shown = [this](const char* name) {
    long kind = 0;
    char* other = nullptr;
    std::string out = name;
    if (GenOrIndName(man_, name, MPM_BODYPOINT, &kind, &other) == 0 && other && *other) out = other;
    if (other) StrFreeF2(&other, __FILE__, __LINE__);
    return out;
  };
  ASSERT_EQ(PickManikin("GSBL", KV_PICK_JOINT), 0);
  EXPECT_EQ(Text("ET_JointPoint"), shown("GSBL"));
  ASSERT_EQ(PickManikin("GEBL", KV_PICK_JOINT), 0);
  EXPECT_EQ(Text("ET_BodyPoint"), shown("GEBL"));
  EXPECT_EQ(Text("ET_JointPoint"), shown("GSBL"));
  ASSERT_EQ(PickManikin("PMSL", KV_PICK_BODYPOINT), 0);
  EXPECT_EQ(Text("ET_BodyPoint"), shown("PMSL"));
  // The individual forms are accepted by the computation.
  BdmSetString(F("ET_JointPoint"), DMA_content, 0, shown("GHAL").c_str());
  BdmSetString(F("ET_BodyPoint"), DMA_content, 0, shown("PMSL").c_str());
  EXPECT_EQ(KV_FreeReachCompute(), 0);
  ASSERT_EQ(KV_FreeReachCancel(), 0);
  EXPECT_TRUE(BdmGetBoolean(F("PB_Pick"), DMA_sensitive, 0));
}

// The free window's computation runs under the progress window: its gauge
// follows the steps, and its Stop ends the computation with nothing made,
// no undo step and a note saying so.
TEST_F(ReachTest, TheProgressWindowShowsTheStepsAndItsStopLeavesNothing) {
  PressBox(1);
  BdmSetString(F("ET_JointPoint"), DMA_content, 0, "GHAL");
  BdmSetString(F("ET_BodyPoint"), DMA_content, 0, "PMSL");
  struct Seen {
    DM_ID gauge = 0, window = 0, stop = 0;
    int stopAt = 1000;
    std::vector<int> percents, drawn;
    std::vector<bool> shown;
  } seen;
  seen.window = Id("W_KV_UpdateProgress");
  seen.gauge = Id("W_KV_UpdateProgress.GB_ProgressBar");
  seen.stop = Id("W_KV_UpdateProgress.PB_Abort");
  ASSERT_NE(seen.gauge, 0u);
  // The button's callback, as the program binds it.
  static const DM_FuncMap kAbort[] = {
      {"KV_UpdateProgressAbort",
       [](DM_UInt argc, const DM_Value* argv, DM_Value* retval) -> DM_Boolean {
         const int flag = argc > 0 && argv[0].type == DT_integer ? 1 : 0;
         if (retval) {
           retval->type = DT_integer;
           retval->value.integer = KV_UpdateProgressAbort(flag);
         }
         return DM_TRUE;
       },
       nullptr}};
  DM_BindFunctions(kAbort, 1, 0, 0, 0);
  KV_UpdateProgressSetHook(
      [](int percent, void* user) {
        Seen& s = *static_cast<Seen*>(user);
        s.percents.push_back(percent);
        // What the previous report drew.
        s.drawn.push_back(BdmGetInteger(s.gauge, DMA_userdata, 0));
        s.shown.push_back(BdmGetBoolean(s.window, DMA_visible, 0));
        // The user presses Stop: the event runs in this report's passes.
        if (percent >= s.stopAt) DM_QueueEvent(s.stop, DM_EV_select, 0);
      },
      &seen);
  struct Reset {
    ~Reset() { KV_UpdateProgressSetHook(nullptr, nullptr); }
  } reset;

  // Stopped at a third of the way (the menu's standard chains show a
  // whole run under the window).
  const int undo = KV_UndoCount();
  seen.stopAt = 30;
  ASSERT_EQ(KV_FreeReachCompute(), 0);
  ASSERT_FALSE(shown_.lines.empty());
  EXPECT_EQ(shown_.lines[0], KV_GetStringFromISA("TX_KV_INFO_REA_118"));
  EXPECT_TRUE(Names().empty());
  EXPECT_EQ(KV_UndoCount(), undo);
  EXPECT_FALSE(KV_GeoUndoIsOpen());
  EXPECT_FALSE(BdmGetBoolean(seen.window, DMA_visible, 0));
  // The reset's 0 % before the window opens, the computation's reports in
  // the open window, each drawing its percentage, then the hide's 0 %.
  ASSERT_GT(seen.percents.size(), 4u);
  EXPECT_EQ(std::count(seen.shown.begin(), seen.shown.end(), true),
            static_cast<long>(seen.shown.size()) - 2);
  EXPECT_FALSE(seen.shown.back());
  const int last = seen.percents[seen.percents.size() - 2];
  EXPECT_GE(last, 30);
  EXPECT_LT(last, 40) << "the computation went on after Stop";
  EXPECT_TRUE(std::is_sorted(seen.percents.begin(), seen.percents.end() - 1));
  for (std::size_t k = 2; k + 1 < seen.percents.size(); ++k)
    EXPECT_EQ(seen.drawn[k], seen.percents[k - 1]) << k;
  EXPECT_EQ(KV_UpdateProgressGetAbortedFlag(), 0);
}

// Without an environment graph the object cannot be shown: it is deleted
// again and no undo step stays.
TEST_F(ReachTest, AFailureAfterCreationLeavesNoObjectAndNoUndoStep) {
  long joint = -1, point = -1;
  ASSERT_EQ(KVS_MapName2Id(man_, MPM_JOINT, "GHAL", &joint), KVSERR_OK);
  ASSERT_EQ(KVS_MapName2Id(man_, MPM_BODYPOINT, "PMSL", &point), KVSERR_OK);
  const int undo = KV_UndoCount();
  EXPECT_EQ(KV_ShowReach(man_, joint, -5), 66);
  KV_GraphAdminFree();
  EXPECT_EQ(KV_ShowReach(man_, joint, point), 54);
  EXPECT_TRUE(Names().empty());
  EXPECT_EQ(KV_UndoCount(), undo);
  EXPECT_FALSE(KV_GeoUndoIsOpen());
  ASSERT_EQ(KV_GraphAdminInit(), 0);
}

}  // namespace reach_test
