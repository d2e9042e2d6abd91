// Motion silhouettes of the standard Man: a two-frame motion (translated,
// right arm raised) through a plane at his knees gives faces whose outlines
// are those of the intersection computed directly; polylines per step and
// of the outline on demand; slices of the whole motion with an abort; the
// posture the user had comes back bitwise after every run.
#include "app/geometry/motionsil.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/analysis/contourplot.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvupdate.h"
#include "app/core/undoredo.h"
#include "app/shell/autosave.h"
#include "app/tests/geoenv_fixture.h"
#include "app/toolkit/kvprogress.h"
#include "geom/geofacet.h"
#include "graphic/bdm.h"
#include "misc/motion/inbetween.h"
#include "misc/sight/sight_geometry.h"
#include "ngkernel/flat_interface/kvs_func_joints.h"
#include "ngkernel/flat_interface/kvs_func_mapping.h"
#include "ngkernel/flat_interface/kvs_func_points.h"
#include "ngkernel/flat_interface/kvs_func_state.h"
#include "ngkernel/flat_interface/kvs_func_triskin.h"
#include "testsupport/scoped_env.h"

namespace motionsil_test {

// The boundaries handed to the face builder, then the real builder.
std::vector<std::vector<t3DPolygon>> gBuilt;
// A drop-in for the face builder that the first test installs as a hook. It copies the points
// themselves, not just the polygon structs, so the comparison can run after the computation has
// ended without touching its memory. The call is then passed on unchanged, so real faces still
// reach the geometry store. The copies belong to gBuilt and are freed by the test that filled it.
int Capture(int count, const t3DPolygon* lines, const CPlanePV* plane, int counter, long* face) {
  std::vector<t3DPolygon> copy;
  for (int k = 0; k < count; ++k) {
    t3DPolygon p{lines[k].numOfPoints, nullptr};
    p.points = new t3DPoint[static_cast<std::size_t>(p.numOfPoints)];
    std::copy(lines[k].points, lines[k].points + p.numOfPoints, p.points);
    copy.push_back(p);
  }
  gBuilt.push_back(copy);
  return KV_ContourPlotCreateFace(count, lines, plane, counter, face);
}

// The posture parts a computation must restore: every joint angle and the
// position of "GHZ".
struct Posture {
  // Three values per joint, flattened in the order of the kernel's joint list. Two postures
  // compare equal only if that order and the joint count agree too; there is no tolerance, so even
  // a rounding difference from a recomputed posture counts as a change.
  std::vector<double> angles;
  t3DPoint ghz{};
  bool operator==(const Posture& o) const {
    return angles == o.angles && ghz.x == o.ghz.x && ghz.y == o.ghz.y && ghz.z == o.ghz.z;
  }
};

// Distance from q to the segment a-b: q is projected onto the line and the parameter t is clamped
// to the segment's ends. For a = (0,0,0), b = (10,0,0) and q = (13,4,0), t is 130 / 100 = 1.3,
// clamped to 1, and the distance is sqrt(9 + 16) = 5.
double SegmentDistance(const t3DPoint& q, const t3DPoint& a, const t3DPoint& b) {
  const double d[3] = {b.x - a.x, b.y - a.y, b.z - a.z}, w[3] = {q.x - a.x, q.y - a.y, q.z - a.z};
  const double dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
  // A segment of zero length would divide by zero; with t = 0 the result is the distance to a.
  double t = dd > 0 ? (w[0] * d[0] + w[1] * d[1] + w[2] * d[2]) / dd : 0;
  t = std::max(0.0, std::min(1.0, t));
  return std::sqrt((w[0] - t * d[0]) * (w[0] - t * d[0]) + (w[1] - t * d[1]) * (w[1] - t * d[1]) +
                   (w[2] - t * d[2]) * (w[2] - t * d[2]));
}

// Scene for the silhouette tests: the fixture's manikin, a horizontal plane "KNEES" stored in the
// geometry store, and the plane's name entered in the silhouette window, which is where a run
// takes its plane from. Tests add a motion with Motion() or move the manikin themselves.
class MotionSilTest : public GeoEnvTest {
 protected:
  void SetUp() override {
    GeoEnvTest::SetUp();
    if (HasFatalFailure()) return;
    // The tests expect fixed names such as INT01 and MOT_SPACE01, so the numbering has to start
    // afresh and not carry on from an earlier test.
    KV_MotionSilhouetteResetCounters();
    ASSERT_EQ(KV_MotionSilhouetteInit(), 0);
    // The plane through the knees: a quarter of the skin's height.
    tTriangleList* list = nullptr;
    ASSERT_EQ(KVS_InitTriangleList(man_, &list), 0);
    double lo = 1e9, hi = -1e9;
    for (long p = 0; p < list->numOfPoints; ++p)
      lo = std::min(lo, list->points[p].z), hi = std::max(hi, list->points[p].z);
    KVS_DeleteTriangleList(&list);
    // The height is measured from the lowest skin point, not from z = 0: a skin reaching from 0 to
    // 1800 puts the plane at 486. Both legs must cross it, which the first test checks through the
    // number of outlines.
    knee_ = lo + 0.27 * (hi - lo);
    unsigned long local = 0, global = 0;
    long changed = 0;
    char* unique = nullptr;
    ASSERT_EQ(KGS_Create(GT_PLANE, 0, "KNEES", &changed, &local, &global, &unique), 0);
    StrFreeF2(&unique, __FILE__, __LINE__);
    // The normal (0, 0, 1) and the height knee_ must stay in step with the CPlane of the first
    // test, which computes its reference outline from them.
    ASSERT_EQ(set_Plane(global, 0, 0, 1, 0, 0, knee_), 0);
    KV_SetStringNoRule(KV_FindObject("W_KV_MotionSilhouette.GB_IntersectionPlane.ET_Name"),
                       DMA_content, 0, "KNEES");
  }
  void TearDown() override {
    KV_MotionSilhouetteResetCounters();
    // The key frames and the in-betweening are tied to man_, so they go before the base fixture
    // takes its scene down.
    TW_DeleteAllKeyFrames(man_);
    TW_DeInitInBetweening(man_);
    GeoEnvTest::TearDown();
  }
  // Key frames at 1 and `frames`: the Man moved 150 mm along x and his
  // right shoulder raised; the posture is the start posture again.
  void Motion(int frames) {
    ASSERT_EQ(TW_InitInBetweening(man_), 0);
    // The last argument is the number of frames in between: 0 for a motion of 2 frames, 18 for one
    // of 20, which with the two key frames gives the total checked below.
    ASSERT_EQ(TW_DefineKeyFrame(man_, -1, frames - 2), 0);
    const Posture start = Now();
    t3DAngle raise = {40, 0, 0};
    KVS_MoveJoint(man_, Joint(5), &raise, AM_INCREMENTAL);
    t3DPoint v{150, 0, 0};
    ASSERT_EQ(KVS_TranslateManikin(man_, AM_INCREMENTAL, &v, 0), 0);
    ASSERT_EQ(TW_DefineKeyFrame(man_, -1, 0), 0);
    ASSERT_EQ(TW_GetNumOfFrames(man_), frames);
    // Defining the second key frame left the manikin moved and raised; computing frame 1 brings
    // him back to the start.
    ASSERT_EQ(TW_CalcPosture(man_, 1), 0);
    (void)start;
  }
  // The joint at index k of the manikin's joint list.
  long Joint(int k) {
    tListObject list{};
    EXPECT_EQ(KVS_GetJointAngleList(man_, &list.joints), 0);
    // The id is copied out before the list is destroyed. An index past the end gives 0.
    const long id = k < list.joints.count ? list.joints.ids[k] : 0;
    DestroyListObjectCont(&list, LT_JOINTS);
    return id;
  }
  Posture Now() {
    Posture p;
    tListObject list{};
    EXPECT_EQ(KVS_GetJointAngleList(man_, &list.joints), 0);
    for (int k = 0; k < list.joints.count; ++k)
      for (int c = 0; c < 3; ++c) p.angles.push_back(list.joints.angles[k][c]);
    DestroyListObjectCont(&list, LT_JOINTS);
    long ghz = 0;
    KVS_MapName2Id(man_, MPM_BODYPOINT, "GHZ", &ghz);
    KVS_GetBodyPointCoords(man_, ghz, &p.ghz);
    return p;
  }
  // A group's direct members by name.
  std::vector<std::string> Members(const std::string& group) {
    // The inquiry returns the objects of all levels below the group together with their fathers,
    // and the loop keeps those whose father is the group itself. So INT01 yields INT01_FACE01 but
    // not the face INT01_FACE01_01 inside it. The names keep the inquiry's order, which some tests
    // compare.
    std::vector<std::string> out;
    tGeoIDList objects{0, nullptr, nullptr, nullptr};
    tIDList fathers{0, nullptr}, layers{0, nullptr};
    KGS_InquireGeomObjects(IdOf(group), KGS_SELECT_TYPE, KGS_MATCH_NOT_EQUAL, 0, KGS_MATCH_EQUAL, 0,
                           KGS_MEMBERS_ALL_LEVELS, &objects, &fathers, &layers);
    for (long k = 0; k < objects.count; ++k)
      if (static_cast<unsigned long>(fathers.ids[k]) == IdOf(group))
        out.push_back(NameOf(static_cast<unsigned long>(objects.globalIDs[k])));
    // The inquiry allocates these arrays separately, and the caller frees them one by one.
    MemFreeF2(&objects.types, __FILE__, __LINE__);
    MemFreeF2(&objects.localIDs, __FILE__, __LINE__);
    MemFreeF2(&objects.globalIDs, __FILE__, __LINE__);
    MemFreeF2(&fathers.ids, __FILE__, __LINE__);
    MemFreeF2(&layers.ids, __FILE__, __LINE__);
    return out;
  }
  static void Check(const char* cb, bool on) {
    BdmSetBoolean(KV_FindObject((std::string("W_KV_MotionSilhouette.") + cb).c_str()), DMA_active,
                  0, on ? 1 : 0);
  }
  double knee_ = 0;
};

TEST_F(MotionSilTest, TwoFramesGiveTheFacesOfTheDirectIntersection) {
  Motion(2);
  if (HasFatalFailure()) return;
  const Posture before = Now();
  // The outline computed directly from the two frames.
  tTriangleList *a = nullptr, *b = nullptr;
  ASSERT_EQ(KVS_InitTriangleList(man_, &a), 0);
  // The second list is also created at frame 1 and gets just its points replaced at frame 2, so
  // both lists describe the same triangles and can be swept pairwise.
  ASSERT_EQ(KVS_InitTriangleList(man_, &b), 0);
  ASSERT_EQ(TW_CalcPosture(man_, 2), 0);
  ASSERT_EQ(KVS_UpdateTrianglePoints(man_, b), 0);
  // Back to frame 1, so that the run below starts from the posture kept in "before".
  ASSERT_EQ(TW_CalcPosture(man_, 1), 0);
  const CPlane plane{0, 0, 1, knee_};
  int n = 0;
  t3DPolygon* outline = nullptr;
  ASSERT_EQ(CalcIntersectionPolygons(a, b, &plane, 1, 1, &n, &outline), 0);
  // With no outline the comparisons further down would loop over nothing and pass.
  ASSERT_GT(n, 0) << "both legs cross the plane";
  int numFaces = 0;
  int* numBoundaries = nullptr;
  t3DPolygon*** faces = nullptr;
  ASSERT_EQ(CalcFaceBoundaries(n, outline, &numFaces, &numBoundaries, &faces), 0);
  KVS_DeleteTriangleList(&a);
  KVS_DeleteTriangleList(&b);

  // Taken before the run, so that the whole result, groups and faces together, can be shown to be
  // a single undo step.
  const int undos = KV_UndoCount();
  gBuilt.clear();
  KV_MotionSilhouetteSetTestHooks(Capture, nullptr);
  ASSERT_EQ(KV_MotionSilhouetteSingle(), 0);
  KV_MotionSilhouetteSetTestHooks(nullptr, nullptr);
  EXPECT_TRUE(Now() == before) << "the posture comes back bitwise";
  // The builder got exactly the direct face boundaries.
  ASSERT_EQ(static_cast<int>(gBuilt.size()), numFaces);
  for (int f = 0; f < numFaces; ++f) {
    ASSERT_EQ(static_cast<int>(gBuilt[static_cast<std::size_t>(f)].size()), numBoundaries[f]);
    for (int bd = 0; bd < numBoundaries[f]; ++bd) {
      const t3DPolygon& got = gBuilt[static_cast<std::size_t>(f)][static_cast<std::size_t>(bd)];
      const t3DPolygon& want = *faces[f][bd];
      ASSERT_EQ(got.numOfPoints, want.numOfPoints);
      for (int k = 0; k < want.numOfPoints; ++k) {
        EXPECT_NEAR(got.points[k].x, want.points[k].x, 1e-6);
        EXPECT_NEAR(got.points[k].y, want.points[k].y, 1e-6);
        EXPECT_NEAR(got.points[k].z, want.points[k].z, 1e-6);
      }
    }
  }
  for (auto& face : gBuilt)
    for (t3DPolygon& p : face) delete[] p.points;
  gBuilt.clear();
  EXPECT_EQ(KV_MotionSilhouetteRunning(), 0);
  EXPECT_EQ(KV_UndoCount(), undos + 1);
  ASSERT_EQ(TypeOf(IdOf("INT01")), GT_GROUP);
  EXPECT_EQ(Members("INT01"), std::vector<std::string>{"INT01_FACE01"});
  EXPECT_EQ(IdOf("INT01_HULLPOLY"), 0u) << "only with the environment switch";
  const std::vector<std::string> made = Members("INT01_FACE01");
  ASSERT_EQ(static_cast<int>(made.size()), numFaces);
  for (int f = 0; f < numFaces; ++f) {
    SCOPED_TRACE(made[static_cast<std::size_t>(f)]);
    // Numbers have two digits and start at 1: f = 0 gives INT01_FACE01_01, f = 9 gives
    // INT01_FACE01_10.
    EXPECT_EQ(made[static_cast<std::size_t>(f)],
              "INT01_FACE01_" + std::string(f < 9 ? "0" : "") + std::to_string(f + 1));
    const unsigned long face = IdOf(made[static_cast<std::size_t>(f)]);
    ScopedGeoObject rec;
    ASSERT_EQ(KGS_GetData(GT_FACE, face, &rec.r), 0);
    ASSERT_EQ(rec.r.data.face.numOfBoundaries, numBoundaries[f]);
    // The stored face's boundary curves, sampled.
    std::vector<t3DPoint> onCurves;
    for (int bd = 0; bd < rec.r.data.face.numOfBoundaries; ++bd) {
      const tFaceBoundary& fb = rec.r.data.face.boundaries[bd];
      for (int c = 0; c < fb.numOfCurveOnSurface; ++c) {
        long count = 0;
        t3DPoint* pts = nullptr;
        ASSERT_EQ(
            GeoFacet_GetDiscretizedCurve(
                static_cast<unsigned long>(fb.curveOnSurfaceParts[c].curveOnSurfaceId.objGlobalID),
                nullptr, &count, &pts, nullptr),
            0);
        // The sampled points are handed over to the caller, so they are copied before the array is
        // freed.
        onCurves.insert(onCurves.end(), pts, pts + count);
        MemFreeF2(&pts, __FILE__, __LINE__);
      }
    }
    // ... and every point of the stored curves lies on the direct
    // boundaries' edges, within the modeller's projection of the curves
    // into the support surface.
    ASSERT_FALSE(onCurves.empty());
    for (const t3DPoint& q : onCurves) {
      double best = 1e9;
      for (int bd = 0; bd < numBoundaries[f]; ++bd) {
        const t3DPolygon& p = *faces[f][bd];
        // Edges join consecutive points; no edge from the last point back to the first is added.
        for (int k = 0; k + 1 < p.numOfPoints; ++k)
          best = std::min(best, SegmentDistance(q, p.points[k], p.points[k + 1]));
      }
      // Far looser than the 1e-6 above: there the polygons were compared as handed to the builder,
      // here it is the curves the modeller made of them.
      ASSERT_LT(best, 5.0) << q.x << " " << q.y << " " << q.z;
    }
  }
  DeleteFaceBoundaries(numFaces, numBoundaries, faces);
  DeletePolygons(n, outline);
  // One undo takes the faces away.
  ASSERT_EQ(KV_Undo(1), 0);
  EXPECT_EQ(IdOf("INT01_FACE01"), 0u);
}

TEST_F(MotionSilTest, PolylinesOnDemandAndTheNextSingleCounts) {
  Motion(2);
  if (HasFatalFailure()) return;
  Check("CB_CreateAllPolygons", true);
  korvel_test::ScopedEnv hull("KORVEL_MOTION_SILHOUETTE_CREATE_POLYGONS", "1");
  // The switch and the check box are set before Init runs again, and the counters are reset so
  // that this run's result is INT01.
  KV_MotionSilhouetteResetCounters();
  ASSERT_EQ(KV_MotionSilhouetteInit(), 0);
  ASSERT_EQ(KV_MotionSilhouetteSingle(), 0);
  const std::vector<std::string> members = Members("INT01");
  EXPECT_NE(std::find(members.begin(), members.end(), "INT01_POLY"), members.end());
  EXPECT_NE(std::find(members.begin(), members.end(), "INT01_HULLPOLY"), members.end());
  EXPECT_FALSE(Members("INT01_POLY").empty());
  EXPECT_EQ(Members("INT01_POLY")[0], "INT01_POLY_01");
  // Without a reset in between, the next run gets a group of its own instead of adding to INT01.
  ASSERT_EQ(KV_MotionSilhouetteSingle(), 0);
  EXPECT_EQ(TypeOf(IdOf("INT02")), GT_GROUP);
  // Without a motion, or without a plane, nothing runs.
  KV_SetStringNoRule(KV_FindObject("W_KV_MotionSilhouette.GB_IntersectionPlane.ET_Name"),
                     DMA_content, 0, "P_Scene");
  PressBox(1);
  EXPECT_EQ(KV_MotionSilhouetteSingle(), 10060);
  KV_SetStringNoRule(KV_FindObject("W_KV_MotionSilhouette.GB_IntersectionPlane.ET_Name"),
                     DMA_content, 0, "KNEES");
  // The valid plane was put back first, so the missing motion is the one reason left for the
  // refusal.
  TW_DeleteAllKeyFrames(man_);
  EXPECT_EQ(KV_MotionSilhouetteSingle(), 10052);
}

// No key frames are needed here: switching on starts from the current posture, and an analysis
// update after a move stores the step swept since the previous one. Further steps join the same
// INT01 group as FACE02 and so on, where single runs would open a new group.
TEST_F(MotionSilTest, LiveModeFollowsPostureChanges) {
  ASSERT_EQ(KV_MotionSilhouetteActivate(1), 0);
  EXPECT_EQ(KV_MotionSilhouetteRunning(), 1);
  t3DPoint v{150, 0, 0};
  ASSERT_EQ(KVS_TranslateManikin(man_, AM_INCREMENTAL, &v, 0), 0);
  KV_UpdateAnalysis(1);
  EXPECT_EQ(TypeOf(IdOf("INT01")), GT_GROUP);
  EXPECT_FALSE(Members("INT01_FACE01").empty()) << "the swept step is stored";
  ASSERT_EQ(KVS_TranslateManikin(man_, AM_INCREMENTAL, &v, 0), 0);
  KV_UpdateAnalysis(1);
  EXPECT_EQ(TypeOf(IdOf("INT01_FACE02")), GT_GROUP) << "the outline grows";
  ASSERT_EQ(KV_MotionSilhouetteActivate(0), 0);
  EXPECT_EQ(KV_MotionSilhouetteRunning(), 0);
  KV_UpdateAnalysis(1);
  EXPECT_EQ(IdOf("INT01_FACE03"), 0u) << "no update after switching off";
}

TEST_F(MotionSilTest, SliceCountsAndOffsets) {
  struct Case {
    double extent, distance;
    int count;
  };
  // The expected counts follow the whole part of |extent| / distance, plus one: 1000 / 300 gives 3
  // + 1 = 4, an exact multiple such as 600 / 300 gives 2 + 1 = 3, and an empty extent still gets
  // one slice. The sign of the extent does not matter.
  for (const Case c : {Case{500, 1000, 1}, Case{0, 10, 1}, Case{1000, 300, 4}, Case{-600, 300, 3}})
    EXPECT_EQ(KV_MotionSilhouetteSliceCount(c.extent, c.distance), c.count) << c.extent;
  // Slices sit in the middle of their interval, start + (index + 0.5) * distance: -250 + 500 =
  // 250, and 10 + 2.5 * 100 = 260.
  EXPECT_DOUBLE_EQ(KV_MotionSilhouetteSliceOffset(-250, 0, 1000), 250);
  EXPECT_DOUBLE_EQ(KV_MotionSilhouetteSliceOffset(10, 2, 100), 260);
}

TEST_F(MotionSilTest, SlicesOfTheMotionAndAnAbortKeepTheFinishedOnesUnderOneUndo) {
  Motion(20);
  if (HasFatalFailure()) return;
  // The user's own posture differs from the motion's first frame.
  t3DAngle bend = {15, 0, 0};
  // Without this bend, a run that merely went back to frame 1 would pass the posture checks below.
  KVS_MoveJoint(man_, Joint(7), &bend, AM_INCREMENTAL);
  const Posture before = Now();
  DM_ID distance = KV_FindObject("W_KV_MotionSilhouette.GB_Multiple.ET_Distance");
  // Not a number, too small, empty, and a number with trailing text: each is refused with a
  // message box, whose answer has to be queued before the call.
  for (const char* bad : {"abc", "0.5", "", "12x"}) {
    KV_SetStringNoRule(distance, DMA_content, 0, bad);
    PressBox(1);
    EXPECT_EQ(KV_MotionSilhouetteMultiple(), 1) << bad;
  }
  // A distance larger than the box: one slice per orientation, autosave
  // paused while the slices run and resumed after.
  korvel_test::TempDir autosave;
  KV_AutosaveReset();
  BdmSetString(KV_FindObject("W_KV_Options.GB_OptSave.GB_EditAutoSaveDir.ET_Path"), DMA_content, 0,
               autosave.path().c_str());
  BdmSetInteger(KV_FindObject("W_KV_Options.GB_OptSave.GB_AutoSaveTime.SB_Interval"),
                KV_GetUserAttribute(".curvalue"), 0, 5);
  ASSERT_EQ(KV_AutosaveInit(), 0);
  // Autosave has to be running beforehand, or the pause seen during the slices would prove
  // nothing.
  ASSERT_EQ(KV_AutosaveIsActive(), 1);
  // Static, so that a lambda without captures can write to it. It is set to -1 before the run: a 0
  // afterwards shows both that the hook ran and that autosave was paused, while -1 would mean that
  // no slice was reached.
  static int activeDuringSlices;
  activeDuringSlices = -1;
  KV_MotionSilhouetteSetTestHooks(nullptr, [](int) { activeDuringSlices = KV_AutosaveIsActive(); });
  KV_SetStringNoRule(distance, DMA_content, 0, "5000");
  const int undos = KV_UndoCount();
  ASSERT_EQ(KV_MotionSilhouetteMultiple(), 0);
  KV_MotionSilhouetteSetTestHooks(nullptr, nullptr);
  EXPECT_EQ(activeDuringSlices, 0);
  EXPECT_EQ(KV_AutosaveIsActive(), 1);
  // Autosave is stopped while its temporary directory still exists.
  KV_AutosaveCleanup();
  KV_AutosaveReset();
  EXPECT_TRUE(Now() == before) << "the user's posture, not the last frame's";
  EXPECT_EQ(KV_UndoCount(), undos + 1);
  // Twelve members, as many as a box has edges.
  EXPECT_EQ(Members("MOT_SPACE01_BB").size(), 12u);
  const std::vector<std::string> fac = Members("MOT_SPACE01_FAC");
  EXPECT_EQ(fac, (std::vector<std::string>{"MOT_SPACE01_FAC_XY", "MOT_SPACE01_FAC_XZ",
                                           "MOT_SPACE01_FAC_YZ"}));
  // Aborted after the first slice: it stays, one undo step, the posture
  // back.
  KV_SetStringNoRule(distance, DMA_content, 0, "300");
  // The hook requests the abort from inside the run, as a user pressing the progress window's
  // button would. The XY group made by then is kept, and the YZ group is not reached.
  KV_MotionSilhouetteSetTestHooks(nullptr, [](int) { KV_UpdateProgressAbort(1); });
  PressBox(1);
  EXPECT_EQ(KV_MotionSilhouetteMultiple(), 118);
  KV_MotionSilhouetteSetTestHooks(nullptr, nullptr);
  EXPECT_TRUE(Now() == before) << "also after an abort";
  // One step for the complete run and one for the aborted run; the refused distances above added
  // none.
  EXPECT_EQ(KV_UndoCount(), undos + 2);
  EXPECT_NE(IdOf("MOT_SPACE02_FAC_XY"), 0u);
  EXPECT_EQ(IdOf("MOT_SPACE02_FAC_YZ"), 0u);
  ASSERT_EQ(KV_Undo(1), 0);
  EXPECT_EQ(IdOf("MOT_SPACE02"), 0u);
  EXPECT_EQ(IdOf("MOT_SPACE02_FAC_XY"), 0u);
}

}  // namespace motionsil_test
