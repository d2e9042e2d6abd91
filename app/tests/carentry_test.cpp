// The car entry analysis: the entry path reader's refusals (one table), the
// fit against numpy's least squares, the clearance step's move just inside
// the region, and the whole start on the standard Man with the installed
// synthetic path: one trajectory and restriction per body point, the first
// and last samples on the manikin's postures; a broken file makes nothing.
#include "app/motion/carentry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "app/core/kvworkspace.h"
#include "app/core/manstate.h"
#include "app/motion/animsim.h"
#include "app/motion/motionlib.h"
#include "app/motion/simulator.h"
#include "app/motion/traject.h"
#include "app/tests/geoenv_fixture.h"
#include "base/memory.h"
#include "graphic/kdsview.h"
#include "ngkernel/flat_interface/kvs.h"
#include "testsupport/external_tools.h"
#include "testsupport/scoped_env.h"

namespace carentry_test {

std::string Path(int n, int m, const std::string& name = "PHPT") {
  std::ostringstream s;
  s << n << " " << m << "\n";
  for (int k = 0; k < m; ++k) s << k << "\n";
  for (int i = 0; i < n; ++i) {
    s << (i ? "GKH" : name) << "\n";
    for (int k = 0; k < m; ++k) s << k << ".5," << i << ",-" << k << "e1\n";
  }
  return s.str();
}

bool OnlyKnown(const char* name, void*) {
  return std::string(name) == "PHPT" || std::string(name) == "GKH";
}

TEST(CarEntryReadPath, AcceptsTheFormatAndRefusesEverythingElse) {
  const struct {
    std::string text;
    bool ok;
  } cases[] = {
      {Path(2, 3), true},
      {"2 "
       "3\r\n0\r\n1\r\n2\r\nPHPT\r\n1,2,3\r\n1,2,3\r\n1,2,3\r\nGKH\r\n1,2,3\r\n1,2,3\r\n1,2,3\r\n",
       true},
      {Path(2, 3) + "\n\n", true},
      {Path(1, 2, std::string(31, 'A')), false},  // unknown to the manikin
      {Path(1, 2, std::string(32, 'P')), false},  // longer than 31
      {"0 3\n0\n1\n2\n", false},
      {"1 0\nPHPT\n", false},
      {"1000000 1000000\n0\n", false},  // more than the file holds
      {"2147483647 2147483647\n", false},
      {"-1 5\n", false},
      {"2\n", false},
      {"", false},
      {"1 2\n0\n1\nPHPT\n1,2,3\n", false},  // a sample short
      {"1 2\n0\nx\nPHPT\n1,2,3\n1,2,3\n", false},
      {"1 2\n0\n1\nPHPT\n1,2,3\n1;2;3\n", false},
      {"1 2\n0\n1\nPHPT\n1,2,3\n1,2,nan\n", false},
      {"1 2\n0\n1\nPH PT\n1,2,3\n1,2,3\n", false},
      {Path(2, 3) + "junk\n", false},
  };
  for (const auto& c : cases) {
    tCarEntryPath path;
    EXPECT_EQ(KV_CarEntryReadPath(c.text, OnlyKnown, nullptr, &path), c.ok) << c.text;
    if (!c.ok) {
      EXPECT_TRUE(path.names.empty());
      EXPECT_TRUE(path.times.empty());
    }
  }
  tCarEntryPath path;
  ASSERT_TRUE(KV_CarEntryReadPath(Path(2, 3), OnlyKnown, nullptr, &path));
  EXPECT_EQ(path.times, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(path.names, (std::vector<std::string>{"PHPT", "GKH"}));
  EXPECT_DOUBLE_EQ(path.positions[1][2].x, 2.5);
  EXPECT_DOUBLE_EQ(path.positions[1][2].z, -20);
}

TEST(CarEntryFit, EqualsNumpysLeastSquares) {
  // Four body points whose postures are a noisy affine image of the path.
  const std::vector<t3DPoint> first = {{0, 0, 0}, {100, 0, 10}, {0, 200, 30}, {50, 40, 300}},
                              last = {{10, 5, 0}, {120, 10, 5}, {5, 190, 60}, {70, 30, 250}};
  std::vector<t3DPoint> start, end;
  auto image = [](const t3DPoint& p, double noise) {
    return t3DPoint{0.9 * p.x - 0.2 * p.y + 30 + noise, 0.1 * p.x + 1.1 * p.y - 5 - noise,
                    0.05 * p.y + 0.98 * p.z + 400 + 2 * noise};
  };
  for (std::size_t i = 0; i < first.size(); ++i) {
    start.push_back(image(first[i], 0.7 * static_cast<double>(i)));
    end.push_back(image(last[i], -1.3 + 0.4 * static_cast<double>(i)));
  }
  double x[16];
  ASSERT_TRUE(KV_CarEntryFit(first, last, start, end, x));
  std::ostringstream rows;
  rows.precision(17);
  for (std::size_t i = 0; i < first.size(); ++i)
    for (const auto& pair : {std::make_pair(first[i], start[i]), std::make_pair(last[i], end[i])})
      rows << pair.first.x << " " << pair.first.y << " " << pair.first.z << " " << pair.second.x
           << " " << pair.second.y << " " << pair.second.z << ";";
  const std::string script =
      "import sys, numpy\n"
      "r=[list(map(float,s.split())) for s in sys.argv[1].split(';') if s]\n"
      "A=numpy.array([q[:3]+[1.0] for q in r]); B=numpy.array([q[3:]+[1.0] for q in r])\n"
      "X=numpy.linalg.lstsq(A,B,rcond=None)[0].T\n"
      "print(' '.join(repr(v) for v in X.flatten()))\n";
  std::string out;
  if (korvel_test::RunToolWithOutput({"/usr/bin/python3", "-c", script, rows.str()}, &out) != 0)
    GTEST_SKIP() << "no numpy";
  std::istringstream in(out);
  for (int k = 0; k < 16; ++k) {
    double v = 0;
    in >> v;
    EXPECT_NEAR(x[k], v, 1e-9 * (1 + std::fabs(v))) << k;
  }
  // One body point: two rows for four unknowns.
  EXPECT_FALSE(KV_CarEntryFit({first[0]}, {last[0]}, {start[0]}, {end[0]}, x));
}

TEST(CarEntryClearance, JustInsideMovesFiveOutward) {
  const t3DPoint q{10, 0, 0}, d{1, 0, 0};
  // h slightly above -50, on the line: l = 500 (h + 50) just above 0.
  t3DPoint p{10 - 50 + 1e-10, 0, 0};
  ASSERT_TRUE(KV_CarEntryClearanceMove(&p, q, d));
  EXPECT_NEAR(p.x, 10 - 50 + 5, 1e-3);
  EXPECT_DOUBLE_EQ(p.y, 0);
  t3DPoint outside{10 - 51, 0, 0};
  EXPECT_FALSE(KV_CarEntryClearanceMove(&outside, q, d));
  t3DPoint far{10, 200, 0};  // r² beyond 500 (h + 50)
  EXPECT_FALSE(KV_CarEntryClearanceMove(&far, q, d));
}

class CarEntryTest : public GeoEnvTest {
 protected:
  void SetUp() override {
    GeoEnvTest::SetUp();
    if (HasFatalFailure()) return;
    TrajAdmin_ResetStore();
    KV_TrajResetModule();
    KV_AnimSimResetModule();
    ASSERT_EQ(KV_TrajectoriesInit(), 0);
    ASSERT_EQ(KV_AnimSimInit(), 0);
    ASSERT_EQ(KV_CarEntryInitAnalysis(), 0);
  }
  void TearDown() override {
    KV_CarEntryEnd();
    KV_AnimSimClearAll();
    KV_AnimSimResetModule();
    KV_DeleteAllTrajectories(nullptr);
    TrajAdmin_ResetStore();
    KV_TrajResetModule();
    GeoEnvTest::TearDown();
  }
  // The start posture as the manikin stands, the end posture moved by 300
  // along x and the right shoulder raised.
  void Postures() {
    ASSERT_EQ(KV_CarEntrySetStartPosture(), 0);
    tListObject list{};
    ASSERT_EQ(KVS_GetJointAngleList(man_, &list.joints), 0);
    t3DAngle raise = {30, 0, 0};
    KVS_MoveJoint(man_, list.joints.ids[5], &raise, AM_INCREMENTAL);
    DestroyListObjectCont(&list, LT_JOINTS);
    t3DPoint v{300, 0, 0};
    ASSERT_EQ(KVS_TranslateManikin(man_, AM_INCREMENTAL, &v, 0), 0);
    ASSERT_EQ(KV_CarEntrySetEndPosture(), 0);
  }
  int Trajectories() {
    int count = 0;
    tTrajectory** all = nullptr;
    KV_TrajAdminGetAllTrajectories(&count, &all, 0);
    MemFreeF2(reinterpret_cast<void**>(&all), __FILE__, __LINE__);
    return count;
  }
  t3DPoint PointOf(const char* name) {
    double x = 0, y = 0, z = 0;
    EXPECT_EQ(TrajAdmin_GetPointCoords(name, &x, &y, &z), 0) << name;
    return {x, y, z};
  }
};

TEST_F(CarEntryTest, TheInstalledPathBecomesTrajectoriesOnTheManikin) {
  Postures();
  if (HasFatalFailure()) return;
  ASSERT_EQ(KV_CarEntryStart(), 0);
  EXPECT_EQ(Trajectories(), 4);
  const char* points[] = {"PHPT", "GKH", "FUR_3_6", "FUL_3_6"};
  tKvManState end{};
  ASSERT_EQ(KV_SaveManState(&end, KV_MS_POSTURE | KV_MS_POSITION), 0);
  for (const char* name : points) {
    tTrajectory* t = nullptr;
    ASSERT_EQ(KV_TrajAdminSearchTrajectName(name, &t), 0) << name;
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->numSupportPoints, 20);
    EXPECT_EQ(t->suppPtList[19].time, 19);
    // The last sample lies near the body point in the end posture (the fit
    // is a least-squares one, over eight rows).
    double e[3];
    ASSERT_EQ(KV_MotionLibGetBodyPointCoords(name, man_, e), 0);
    const t3DPoint last = PointOf(t->suppPtList[19].name);
    EXPECT_LT(std::hypot(last.x - e[0], last.y - e[1], last.z - e[2]), 150) << name;
  }
  KV_FreeManState(&end);
  EXPECT_EQ(KV_AnimSimTrajectoriesExists(), 1);
}

TEST_F(CarEntryTest, ABrokenFileOrNoPostureMakesNothing) {
  EXPECT_EQ(KV_CarEntryStart(), 1) << "no postures";
  Postures();
  if (HasFatalFailure()) return;
  korvel_test::TempDir dir;
  dir.write("MotionInfo", "2 2\n0\n1\nPHPT\n1,2,3\n1,2,3\nNOSUCHPOINT\n1,2,3\n1,2,3\n");
  korvel_test::ScopedEnv rt("KORVEL_RT", dir.path());
  EXPECT_EQ(KV_CarEntryStart(), 1);
  EXPECT_EQ(Trajectories(), 0);
  // One body point: read, but no fit, so no trajectories.
  dir.write("MotionInfo", "1 2\n0\n1\nPHPT\n1,2,3\n4,5,6\n");
  EXPECT_EQ(KV_CarEntryStart(), 0);
  EXPECT_EQ(Trajectories(), 0);
}

}  // namespace carentry_test

namespace carentry_test {

// The background of the workspace's view: loaded from a chosen GIF file,
// placed by the console answers (a short answer changes nothing), removed.
TEST_F(CarEntryTest, TheWorkspaceBackgroundLoadsMovesAndGoes) {
  korvel_test::TempDir dir;
  const std::string gif = dir.file("back.gif");
  if (korvel_test::RunToolWithOutput({"convert", "-size", "8x6", "xc:red", gif}) != 0)
    GTEST_SKIP() << "no ImageMagick";
  answer_ = [&](DM_ID window) {
    if (window != Id("W_KV_FileSelect")) return;
    BdmSetString(Id("W_KV_FileSelect.ET_Path"), DMA_content, 0, gif.c_str());
    DM_QueueEvent(Id("W_KV_FileSelect.PB_Ok"), DM_EV_select, 0);
  };
  ASSERT_NE(workspace_, nullptr);
  const DM_ID window = workspace_->window;
  ASSERT_EQ(KV_LoadBackground(window), 0);
  answer_ = nullptr;
  int32_t w = 0, h = 0;
  float corners[12];
  ASSERT_EQ(KDS_IntUtil_View_InqBgnd(workspace_->view, &w, &h, corners), 0);
  EXPECT_EQ(w, 8);
  EXPECT_EQ(h, 6);
  // Width 100 at (10, 20), then an answer that does not read.
  const std::string answers = dir.write("answers", "100\n10\n20\n");
  ASSERT_NE(std::freopen(answers.c_str(), "r", stdin), nullptr);
  EXPECT_EQ(KV_ModifyBackground(window), 0);
  float moved[12];
  ASSERT_EQ(KDS_IntUtil_View_InqBgnd(workspace_->view, &w, &h, moved), 0);
  bool changed = false;
  for (int k = 0; k < 12; ++k) changed = changed || moved[k] != corners[k];
  EXPECT_TRUE(changed) << "the picture was placed anew";
  const std::string shortAnswers = dir.write("short", "50\nx\n");
  ASSERT_NE(std::freopen(shortAnswers.c_str(), "r", stdin), nullptr);
  EXPECT_EQ(KV_ModifyBackground(window), 1);
  float kept[12];
  ASSERT_EQ(KDS_IntUtil_View_InqBgnd(workspace_->view, &w, &h, kept), 0);
  for (int k = 0; k < 12; ++k) EXPECT_EQ(kept[k], moved[k]) << k;
  std::freopen("/dev/null", "r", stdin);
  EXPECT_EQ(KV_RemBackground(), 0);
  EXPECT_NE(KDS_IntUtil_View_InqBgnd(workspace_->view, &w, &h, corners), 0);
}

}  // namespace carentry_test

namespace carentry_test {

// A door curve picked twice is one row; with it in the table the start
// pushes samples near it, never the first and last of a path.
TEST_F(CarEntryTest, DoorElementsPushTheInnerSamplesOnly) {
  Postures();
  if (HasFatalFailure()) return;
  ASSERT_EQ(KV_CarEntryStart(), 0);
  tTrajectory* hip = nullptr;
  ASSERT_EQ(KV_TrajAdminSearchTrajectName("PHPT", &hip), 0);
  std::vector<t3DPoint> before;
  for (int k = 0; k < hip->numSupportPoints; ++k)
    before.push_back(PointOf(hip->suppPtList[k].name));
  // A short straight curve across the path's middle sample.
  const t3DPoint m = before[10];
  const t3DPoint points[4] = {
      {m.x - 30, m.y, m.z}, {m.x - 10, m.y, m.z}, {m.x + 10, m.y, m.z}, {m.x + 30, m.y, m.z}};
  unsigned long local = 0, id = 0;
  long changed = 0;
  char* unique = nullptr;
  ASSERT_EQ(KGS_Create(GT_BSPLINE_CURVE, 0, "DOOR", &changed, &local, &id, &unique), 0);
  StrFreeF2(&unique, __FILE__, __LINE__);
  const double knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
  ASSERT_EQ(set_BSplineCurve(id, 4, 0, 8, knots, points, nullptr), 0);
  KDS_InputElem e{};
  e.kind = KDS_INPUT_ENVIRON;
  e.payload.environ.storeType = GT_BSPLINE_CURVE;
  e.payload.environ.storeId = static_cast<int32_t>(local);
  KDS_InputList picked{1, &e};
  ASSERT_EQ(KV_CarEntryPickDoorElements(&picked), 0);
  ASSERT_EQ(KV_CarEntryPickDoorElements(&picked), 0);
  const DM_ID table = Id("W_KV_CarEntry.GB_DoorElements.TF_DoorElements");
  ASSERT_EQ(BdmGetInteger(table, DMA_rowcount, 0), 2) << "one row under the header";
  EXPECT_EQ(std::string(BdmGetStringIdxEx(table, DMA_content, 2, 1, 0)), "DOOR");
  EXPECT_TRUE(BdmGetBoolean(Id("W_KV_CarEntry.PB_Ok"), DMA_sensitive, 0));
  ASSERT_EQ(KV_CarEntryStart(), 0);
  tTrajectory* again = nullptr;
  ASSERT_EQ(KV_TrajAdminSearchTrajectName("PHPT.1", &again), 0);
  ASSERT_NE(again, nullptr);
  int moved = 0;
  for (int k = 0; k < again->numSupportPoints; ++k) {
    const t3DPoint p = PointOf(again->suppPtList[k].name);
    const double d = std::hypot(p.x - before[k].x, p.y - before[k].y, p.z - before[k].z);
    if (k == 0 || k == again->numSupportPoints - 1)
      EXPECT_LT(d, 1e-9) << "sample " << k;
    else if (d > 1e-9)
      ++moved;
  }
  EXPECT_GT(moved, 0);
  // Removing every element leaves the start button as it was.
  BdmSetBooleanIdx(table, DMA_active, 2, 1, 1);
  ASSERT_EQ(KV_CarEntryRemoveElements(), 0);
  EXPECT_EQ(BdmGetInteger(table, DMA_rowcount, 0), 1);
  EXPECT_TRUE(BdmGetBoolean(Id("W_KV_CarEntry.PB_Ok"), DMA_sensitive, 0));
}

}  // namespace carentry_test
