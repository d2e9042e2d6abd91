// The phase editor: the speed curve against numpy's derivative of the cubic
// Hermite segments, the limits on opening (too many support points, no
// trajectory, the scroll from five diagrams), and the timing edits: adding
// (refused near a positioned point, a direction-only point gets a position),
// moving with the push of neighbours by one pixel's time, and deleting.
#include "app/motion/phaseedit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "app/motion/traject.h"
#include "app/tests/geoenv_fixture.h"
#include "base/memory.h"
#include "base/str.h"
#include "geom/kgs.h"
#include "graphic/kdsworkst.h"
#include "graphic/kdsworkstmap.h"
#include "miscgeom/proptools.h"
#include "testsupport/external_tools.h"

namespace KORVEL_UNITY_ID {

// The trajectory store and the modules' state outlast a single test, so both are emptied before
// and after it. Message texts gather in boxes_, and Drawn() supplies the trajectories the editor
// opens on.
class PhaseEditTest : public GeoEnvTest {
 protected:
  void SetUp() override {
    GeoEnvTest::SetUp();
    if (HasFatalFailure()) return;
    PM_ManagerClear();
    TrajAdmin_ResetStore();
    KV_TrajResetModule();
    ASSERT_EQ(KV_TrajectoriesInit(), 0);
    answer_ = [this](DM_ID box) {
      std::string text;
      const int count = BdmGetInteger(box, DMA_childcount, 0);
      for (int k = 1; k <= count; ++k) {
        DM_ID c = BdmGetObject(box, DMA_child, static_cast<DM_UInt>(k));
        if (BdmGetClass(c) == DMC_statictext) text += BdmGetStringEx(c, DMA_text, 0, 0);
      }
      boxes_.push_back(text);
    };
  }
  void TearDown() override {
    // The handler goes first, so boxes raised during the clean-up are not recorded. The editor is
    // closed before the trajectories are deleted because its diagrams refer to them.
    answer_ = nullptr;
    KV_PhaseEditClose();
    KV_DeleteAllTrajectories(nullptr);
    TrajAdmin_ResetStore();
    KV_TrajResetModule();
    PM_ManagerClear();
    GeoEnvTest::TearDown();
  }
  // A drawn trajectory through new points at the times; `directions` marks
  // support points with axes only (no point).
  tTrajectory* Drawn(const std::string& name, const std::vector<double>& times,
                     const std::vector<t3DPoint>& points,
                     const std::vector<bool>& directions = {}) {
    // The structure is built with the program's own allocators because the program frees it later.
    // Once inserted it belongs to the store, and the returned pointer is borrowed, valid until the
    // trajectory is deleted. Zeroed memory matters: the counters and type bits below are built up
    // from 0.
    auto* t = static_cast<tTrajectory*>(MemAlloc0F2(sizeof(tTrajectory), __FILE__, __LINE__));
    t->name = StrNewF2(name.c_str(), __FILE__, __LINE__);
    t->geomName = StrNewF2(("BRC" + name).c_str(), __FILE__, __LINE__);
    t->numSupportPoints = static_cast<int>(times.size());
    t->suppPtList = static_cast<tSupportPoint*>(
        MemAlloc0F2(sizeof(tSupportPoint) * times.size(), __FILE__, __LINE__));
    // p advances for positioned points alone, so `points` is shorter than `times` when directions
    // are marked. With times 0, 1, 2, 3 and the third marked, points[2] belongs to 3 s.
    size_t p = 0;
    for (size_t i = 0; i < times.size(); ++i) {
      tSupportPoint& s = t->suppPtList[i];
      s.time = times[i];
      if (i < directions.size() && directions[i]) {
        // The three axes are the unit vectors, and 7 sets a bit for each of them. The type
        // collects bit 1 for positions and bit 2 for directions, so a mixed trajectory ends with
        // 3.
        s.tangent[0] = s.normal[1] = s.binormal[2] = 1;
        s.specifiedDirections = 7;
        ++t->numSupportPoints3DOri;
        t->type |= 2;
        continue;
      }
      // The number in the name is the support point's index, not the running index in `points`, so
      // marked entries leave gaps: ADD_P0, ADD_P1, ADD_P3.
      const std::string point = name + "_P" + std::to_string(i);
      ScopedGeoObject o;
      o.r.type = GT_POINT;
      o.r.data.point = points[p++];
      long global = 0, local = 0;
      EXPECT_EQ(
          KV_UtilCreateGeoObjectWithNameOnAnyLayer(&o.r, 0, &global, &local, point.c_str(), 0), 0);
      s.pointUsed = 1;
      s.name = StrNewF2(point.c_str(), __FILE__, __LINE__);
      ++t->numSupportPoints3DPos;
      t->type |= 1;
    }
    // The ID is generated before the insertion, since a trajectory is later removed from the store
    // by it; drawing follows once the store knows the trajectory.
    KV_TrajAdminGenerateTrajectoryID(t);
    EXPECT_EQ(KV_TrajAdminInsertTrajectory(t), 0);
    EXPECT_EQ(KV_DrawTrajectory(t), 0);
    return t;
  }
  // Looks through the boxes of the whole test so far, so a text shown by an earlier step also
  // counts.
  bool Shown(const std::string& part) const {
    for (const std::string& b : boxes_)
      if (b.find(part) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> boxes_;
};

TEST_F(PhaseEditTest, TheSpeedCurveIsTheDerivativeOfTheHermiteSegments) {
  // The uneven times make the weighting of the tangents visible. At 0.7 s the x chords are 171.43
  // and 37.5, and the tangent is (0.7 * 37.5 + 0.8 * 171.43) / 1.5 = 108.93, where a plain mean
  // would give 104.46.
  const std::vector<double> times = {0.0, 0.7, 1.5, 3.0};
  const std::vector<t3DPoint> points = {{0, 0, 0}, {120, 40, -10}, {150, 200, 30}, {40, 260, 90}};
  tTrajectory* t = Drawn("SPEED", times, points);
  constexpr int n = 57;
  std::vector<double> at(n), speed(n);
  double vmax = 0;
  ASSERT_EQ(PhaseEdit_SampleSpeed(t, n, at.data(), speed.data(), &vmax), 0);
  // The peer: the same Hermite data (chord tangents weighted by time at the
  // inner points, one-sided at the ends) differentiated by numpy.
  std::ostringstream data;
  // Seventeen digits carry a double through text unchanged, so the comparison at 1e-9 is not
  // spoiled by the transfer.
  data.precision(17);
  for (size_t i = 0; i < times.size(); ++i)
    data << times[i] << ' ' << points[i].x << ' ' << points[i].y << ' ' << points[i].z << ';';
  // Each segment runs over s from 0 to 1, so tangents are multiplied by the segment's duration h
  // going in and the derivative is divided by h coming out. The coefficients come out in ascending
  // order and are reversed for numpy. A time on a support point is taken from the segment ending
  // there, except at the very start.
  const std::string script =
      "import sys\n"
      "import numpy as np\n"
      "rows=[list(map(float,r.split())) for r in sys.argv[1].split(';') if r]\n"
      "T=np.array([r[0] for r in rows]); P=np.array([r[1:] for r in rows]); n=int(sys.argv[2])\n"
      "ch=lambda a,b:(P[b]-P[a])/(T[b]-T[a])\n"
      "D=[ch(0,1)]+[((T[i]-T[i-1])*ch(i,i+1)+(T[i+1]-T[i])*ch(i-1,i))/(T[i+1]-T[i-1]) "
      "for i in range(1,len(T)-1)]+[ch(len(T)-2,len(T)-1)]\n"
      "H=np.array([[1,0,-3,2],[0,1,-2,1],[0,0,3,-2],[0,0,-1,1]])\n"
      "out=[]\n"
      "for t in np.linspace(T[0],T[-1],n):\n"
      "  k=min(np.searchsorted(T,t,side='left'),len(T)-1); k=max(k,1)\n"
      "  h=T[k]-T[k-1]; s=(t-T[k-1])/h\n"
      "  v=[]\n"
      "  for c in range(3):\n"
      "    g=np.array([P[k-1][c],h*D[k-1][c],P[k][c],h*D[k][c]])\n"
      "    coef=H.T.dot(g)\n"
      "    v.append(np.polyval(np.polyder(coef[::-1]),s)/h)\n"
      "  out.append(repr(float(np.linalg.norm(v))))\n"
      "print(' '.join(out))\n";
  std::string out;
  ASSERT_EQ(korvel_test::RunToolWithOutput(
                {"/usr/bin/python3", "-c", script, data.str(), std::to_string(n)}, &out),
            0)
      << out;
  std::istringstream in(out);
  double peak = 0;
  for (int k = 0; k < n; ++k) {
    double expected = 0;
    ASSERT_TRUE(in >> expected) << out;
    EXPECT_NEAR(at[k], times.front() + (times.back() - times.front()) * k / (n - 1), 1e-12);
    // The tolerance is relative for speeds above 1 and absolute below, so a speed near zero does
    // not demand an impossible match.
    EXPECT_NEAR(speed[k], expected, 1e-9 * std::max(1.0, expected)) << "sample " << k;
    peak = std::max(peak, expected);
  }
  // The maximum is that of the 57 samples, not of the continuous curve, so it is compared with the
  // largest sampled value.
  EXPECT_NEAR(vmax, peak, 1e-9 * peak);
}

TEST_F(PhaseEditTest, OpeningNeedsPositionTrajectoriesOfAtMostFiftyPointsAndScrollsFromFive) {
  // The store is still empty here, so this must run before the first Drawn().
  EXPECT_EQ(KV_PhaseEditInit(), 533);
  EXPECT_TRUE(Shown("no trajectory with positions"));
  std::vector<double> times;
  std::vector<t3DPoint> points;
  // Fifty-one points are one over the limit of fifty.
  for (int i = 0; i < 51; ++i) {
    times.push_back(i);
    points.push_back({10.0 * i, 0, 0});
  }
  tTrajectory* many = Drawn("MANY", times, points);
  EXPECT_EQ(KV_PhaseEditInit(), 527);
  EXPECT_TRUE(Shown("at most 50"));
  // The long trajectory has to go, or the next opening would be refused for it again.
  KV_DeleteAllTrajectories(nullptr);
  (void)many;
  // Each trajectory lasts 2 s and starts 1 s after the one before: the first covers 0 to 2, the
  // last 5 to 7. The common time range checked below is therefore 0 to 7.
  for (int k = 0; k < 6; ++k)
    Drawn("T" + std::to_string(k), {0.0 + k, 2.0 + k}, {{0, 0, 0}, {100.0 * (k + 1), 0, 0}});
  ASSERT_EQ(KV_PhaseEditInit(), 0);
  int scrolls = 0;
  EXPECT_EQ(PhaseEdit_DiagramCount(&scrolls), 6);
  EXPECT_EQ(scrolls, 1);
  const DM_ID group = Id("W_KV_PhaseEdit.GB_PhaseEdit");
  EXPECT_EQ(BdmGetInteger(group, KV_GetUserAttribute(".vheight"), 0), 19);
  EXPECT_TRUE(BdmGetBoolean(group, KV_GetUserAttribute(".vsb_visible"), 0));
  double s = 0, e = 0, dt = 0;
  PhaseEdit_Range(&s, &e, &dt);
  EXPECT_DOUBLE_EQ(s, 0.0);
  EXPECT_DOUBLE_EQ(e, 7.0);
  EXPECT_GT(dt, 0.0);
  DM_ID window = Id("W_KV_PhaseEdit");
  EXPECT_TRUE(BdmGetBoolean(window, DMA_visible, 0));
  // While the phase editor is open the trajectory editor is locked, and closing must release it
  // again.
  EXPECT_FALSE(BdmGetBoolean(Id("W_KV_TrajectoryEditor"), DMA_sensitive, 0));
  EXPECT_EQ(KV_PhaseEditClose(), 0);
  EXPECT_FALSE(BdmGetBoolean(window, DMA_visible, 0));
  EXPECT_TRUE(BdmGetBoolean(Id("W_KV_TrajectoryEditor"), DMA_sensitive, 0));
}

TEST_F(PhaseEditTest, AddingRefusesANearbyPositionAndGivesADirectionPointAPosition) {
  tTrajectory* t = Drawn("ADD", {0, 1, 2, 3}, {{0, 0, 0}, {100, 0, 0}, {300, 0, 0}},
                         {false, false, true, false});
  ASSERT_EQ(KV_PhaseEditInit(), 0);
  // 1.0005 s is half a millisecond from the positioned point at 1 s and is refused with a message;
  // 3.5 s lies behind the last support point at 3 s and gives 193.
  EXPECT_EQ(PhaseEdit_AddAt(0, 1.0005), 1);
  EXPECT_TRUE(Shown("lies at that time already"));
  EXPECT_EQ(PhaseEdit_AddAt(0, 3.5), 193);
  // The direction-only support point at 2 s gets a point on the curve.
  double p[3];
  // The curve is evaluated before the edit, because the added position becomes part of the data
  // the curve is computed from.
  ASSERT_EQ(KV_TrajAdminEvalAtTime(t, 2.0002, p), 0);
  ASSERT_EQ(PhaseEdit_AddAt(0, 2.0002), 0);
  // The existing entry is upgraded: the total stays at 4 while one point moves from the
  // orientation count to the 6D count.
  EXPECT_EQ(t->numSupportPoints, 4);
  EXPECT_EQ(t->numSupportPoints6D, 1);
  EXPECT_EQ(t->numSupportPoints3DOri, 0);
  ASSERT_EQ(t->suppPtList[2].pointUsed, 1);
  double x = 0, y = 0, z = 0;
  ASSERT_EQ(TrajAdmin_GetPointCoords(t->suppPtList[2].name, &x, &y, &z), 0);
  EXPECT_NEAR(x, p[0], 1e-6);
  // A new support point between two: inserted in time order.
  ASSERT_EQ(PhaseEdit_AddAt(0, 0.5), 0);
  EXPECT_EQ(t->numSupportPoints, 5);
  // The entries behind the new one move up by an index. Four points now have a position alone and
  // one has both, which makes the five.
  EXPECT_DOUBLE_EQ(t->suppPtList[1].time, 0.5);
  EXPECT_EQ(t->numSupportPoints3DPos, 4);
  int has = 0;
  char* parent = nullptr;
  unsigned long id = 0;
  // The created point must join the trajectory's group. The parent's name is handed to the caller,
  // who frees it.
  ASSERT_EQ(KV_TrajGeoObjectHasParent(t->suppPtList[1].name, &has, &parent, &id), 0);
  EXPECT_STREQ(parent, "ADD_GROUP");
  StrFreeF2(&parent, __FILE__, __LINE__);
}

TEST_F(PhaseEditTest, MovingPushesNeighboursByOnePixelsTime) {
  tTrajectory* t =
      Drawn("MOVE", {0, 1, 2, 3, 4}, {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}, {40, 0, 0}});
  ASSERT_EQ(KV_PhaseEditInit(), 0);
  double s = 0, e = 0, dt = 0;
  // dt is the time one pixel stands for and depends on the diagram, so the expected times below
  // are built from it and not from fixed numbers.
  PhaseEdit_Range(&s, &e, &dt);
  ASSERT_GT(dt, 0.0);
  // The third (index 2) to just before the second: the second goes back by
  // one pixel's time, the first stays.
  ASSERT_EQ(PhaseEdit_MoveTo(0, 2, 0.999), 0);
  EXPECT_DOUBLE_EQ(t->suppPtList[2].time, 0.999);
  EXPECT_DOUBLE_EQ(t->suppPtList[1].time, 0.999 - dt);
  EXPECT_DOUBLE_EQ(t->suppPtList[0].time, 0.0);
  // Far to the left: limited to two pixels after the start, pushing all.
  ASSERT_EQ(PhaseEdit_MoveTo(0, 2, -5), 0);
  // Two points lie before index 2 and each needs its own pixel, so the earliest possible time is s
  // + 2 * dt; the first point ends exactly on the start.
  EXPECT_DOUBLE_EQ(t->suppPtList[2].time, s + 2 * dt);
  EXPECT_DOUBLE_EQ(t->suppPtList[1].time, s + dt);
  EXPECT_DOUBLE_EQ(t->suppPtList[0].time, s);
  // To the right, up to the later points.
  ASSERT_EQ(PhaseEdit_MoveTo(0, 2, 3.5), 0);
  EXPECT_DOUBLE_EQ(t->suppPtList[2].time, 3.5);
  // The point at 3 s would now lie before the moved one and is pushed to one pixel behind it. The
  // last at 4 s is still far enough away and keeps its time.
  EXPECT_DOUBLE_EQ(t->suppPtList[3].time, 3.5 + dt);
  EXPECT_DOUBLE_EQ(t->suppPtList[4].time, 4.0);
}

TEST_F(PhaseEditTest, DeletingRefusesTheEndsAndUngroupsThePoint) {
  tTrajectory* t = Drawn("DEL", {0, 1, 2}, {{0, 0, 0}, {10, 5, 0}, {20, 0, 0}});
  // The middle point is given a tangent by hand, and the counters are changed with it, so that the
  // deletion has a 6D point to count down.
  t->suppPtList[1].specifiedDirections = 1;
  t->suppPtList[1].tangent[0] = 1;
  --t->numSupportPoints3DPos;
  ++t->numSupportPoints6D;
  ASSERT_EQ(KV_PhaseEditInit(), 0);
  // Support points are numbered from 1 here, unlike in PhaseEdit_MoveTo: 1 and 3 are the ends, and
  // 2 deletes suppPtList[1].
  EXPECT_EQ(PhaseEdit_DeleteAt(0, 1), 523);
  EXPECT_EQ(PhaseEdit_DeleteAt(0, 3), 523);
  // The name is copied first because the deletion removes the entry that holds it.
  const std::string gone = t->suppPtList[1].name;
  ASSERT_EQ(PhaseEdit_DeleteAt(0, 2), 0);
  EXPECT_EQ(t->numSupportPoints, 2);
  EXPECT_EQ(t->numSupportPoints6D, 0);
  EXPECT_EQ(t->numSupportPoints3DPos, 2);
  EXPECT_NE(IdOf(gone), 0u) << "the point stays in the scene";
  int has = 1;
  char* parent = nullptr;
  unsigned long id = 0;
  // has starts at 1, so the 0 must come from the call: the point still exists but is no longer in
  // the group.
  ASSERT_EQ(KV_TrajGeoObjectHasParent(gone.c_str(), &has, &parent, &id), 0);
  EXPECT_EQ(has, 0);
  StrFreeF2(&parent, __FILE__, __LINE__);
  // A trajectory removed while the editor is open: its diagram forgets it.
  ASSERT_EQ(KV_UndrawTrajectory(t), 0);
  // Removal takes the trajectory out of the store without freeing it, so t stays usable and the
  // test frees it at the end.
  ASSERT_EQ(KV_TrajAdminRemoveTrajectory(t->trajectID), 0);
  KV_PhaseEditUpdate(0);
  EXPECT_EQ(PhaseEdit_Trajectory(0), nullptr);
  EXPECT_EQ(PhaseEdit_AddAt(0, 0.5), 1);
  KV_TrajAdminFreeTrajectory(&t);
}

// Each diagram's canvas shows the speed curve and the support point lines
// over the background: drawn pixels in most columns (the curve runs across
// the common time range) and full-height runs at the support points.
TEST_F(PhaseEditTest, TheDiagramShowsTheSpeedAndTheSupportPointLines) {
  Drawn("SHOWN", {0, 1, 2}, {{0, 0, 0}, {300, 0, 0}, {400, 200, 0}});
  ASSERT_EQ(KV_PhaseEditInit(), 0);
  tWspContext* w = PhaseEdit_Workspace(0);
  ASSERT_NE(w, nullptr);
  // The workstation comes into being while events are processed, so the loop pumps them until it
  // is there, for at most 50 rounds.
  for (int k = 0; k < 50 && !w->workstation; ++k) Pump();
  ASSERT_NE(w->workstation, nullptr) << "the canvas has no workstation";
  KV_PhaseEditUpdate(0);
  const int width = w->clientWidth, height = w->clientHeight;
  ASSERT_GT(width, 20);
  ASSERT_GT(height, 5);
  std::vector<unsigned char> rgb(static_cast<size_t>(width) * height * 3);
  ASSERT_EQ(KDS_Workst_GetPixelData(w->workstation, width, height, 1.0, 0, rgb.data()), 0);
  // The first pixel serves as the background colour; a pixel that differs from it in some channel
  // counts as drawn.
  const unsigned char* corner = rgb.data();
  int columns = 0, tallColumns = 0;
  for (int x = 0; x < width; ++x) {
    int drawn = 0;
    for (int y = 0; y < height; ++y) {
      const unsigned char* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
      if (p[0] != corner[0] || p[1] != corner[1] || p[2] != corner[2]) ++drawn;
    }
    if (drawn > 0) ++columns;
    // A column filled over more than half its height is taken as a support point line; the curve
    // alone normally covers just a few pixels of a column.
    if (drawn > height / 2) ++tallColumns;
  }
  EXPECT_GT(columns, width * 3 / 4) << "the speed curve across the diagram";
  EXPECT_GE(tallColumns, 3) << "a line at each support point";
}

// A pick in a diagram adds the support point at the time under the pointer
// (the pixel of 1.5 s in the diagram's workstation).
TEST_F(PhaseEditTest, APickInTheDiagramAddsASupportPointAtItsTime) {
  tTrajectory* t = Drawn("PICKED", {0, 1, 2}, {{0, 0, 0}, {300, 0, 0}, {400, 200, 0}});
  ASSERT_EQ(KV_PhaseEditInit(), 0);
  tWspContext* w = PhaseEdit_Workspace(0);
  ASSERT_NE(w, nullptr);
  for (int k = 0; k < 50 && !w->workstation; ++k) Pump();
  ASSERT_NE(w->workstation, nullptr);
  ASSERT_EQ(KV_PhaseEditNewSupportPoint(), 0);
  // The diagram's world x axis is time, so 1.5 is mapped to the pixel at which the pick is
  // simulated.
  const float world[3] = {1.5f, 0.0f, 0.0f};
  uint32_t x = 0, y = 0, z = 0;
  ASSERT_EQ(KDS_Workst_Map_World_to_X(w->workstation, world, &x, &y, &z), 0);
  tAppCntxt* c = nullptr;
  ASSERT_EQ(KV_AppCntxtGet(&c), 0);
  tWspCntxt* before = c->workspace;
  // The pick takes its position from the current workspace's input event, so the diagram's input
  // is put in place for the call and the previous one restored right after, before a check can end
  // the test.
  c->workspace = &w->input;
  w->input.event.x = static_cast<int>(x);
  w->input.event.y = static_cast<int>(y);
  KDS_InputList none{0, nullptr};
  EXPECT_EQ(PhaseEdit_Picked(1, &none), 0);
  c->workspace = before;
  // The new point falls between those at 1 s and 2 s, so three become four and it takes index 2.
  // Its time carries the rounding to whole pixels, hence the tolerance in dt.
  ASSERT_EQ(t->numSupportPoints, 4);
  double s = 0, e = 0, dt = 0;
  PhaseEdit_Range(&s, &e, &dt);
  EXPECT_NEAR(t->suppPtList[2].time, 1.5, 2 * dt) << "within a pixel or two";
  EXPECT_EQ(KV_PhaseEditSelectStop(), 0);
}

}  // namespace KORVEL_UNITY_ID
