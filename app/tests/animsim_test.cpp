// The animation simulator on the standard Man: the frame computation (times,
// restrictions per frame, the restored task, deviations), the restriction
// table's rows, states, cell menu and graphics, the restriction sets and
// postures, the computation along a straight trajectory of the right hand
// with its refusals, the blend of the boundary postures, and the ".sim"
// files and the protocol.
#include "app/motion/animsim.h"

#include <gtest/gtest.h>
#include <tcl.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/core/kvdisplay.h"
#include "app/core/macroplay.h"
#include "app/core/manstate.h"
#include "app/exchange/tripodadmin.h"
#include "app/motion/simulator.h"
#include "app/motion/traject.h"
#include "app/shell/macrocmd.h"
#include "app/shell/macrorec.h"
#include "app/tests/geoenv_fixture.h"
#include "app/toolkit/kvprogress.h"
#include "base/memory.h"
#include "base/str.h"
#include "miscgeom/proptools.h"
#include "ngkernel/flat_interface/kvs.h"

namespace animsim_test {

constexpr const char* kHand = "RG1R_0_6";

// Fixture for tests that drive the simulator the way the program does: through its dialog widgets,
// its table callbacks and scripted answers to message boxes. The manikin man_, the hook answer_
// and the lookup Id come from GeoEnvTest. The trajectory store, the simulator's table and the
// process memory are shared state outside the object, so both SetUp and TearDown reset them. A
// test that skips its own cleanup therefore does not leak rows or trajectories into the next one.
class AnimSimTest : public GeoEnvTest {
 protected:
  void SetUp() override {
    GeoEnvTest::SetUp();
    // A fatal assertion in the base SetUp returns from that function alone, so without this check
    // the set-up would carry on with no environment.
    if (HasFatalFailure()) return;
    PM_ManagerClear();
    TrajAdmin_ResetStore();
    KV_TrajResetModule();
    KV_AnimSimResetModule();
    ASSERT_EQ(KV_TrajectoriesInit(), 0);
    // Installed before KV_AnimSimInit so that a message box raised from here on is logged and
    // answered instead of waiting for a user.
    answer_ = [this](DM_ID box) { Answer(box); };
    ASSERT_EQ(KV_AnimSimInit(), 0);
    table_ = Id("W_KV_AnimationSimulator.GB_Restrictions.TF_Animation");
    // Later cell reads and writes go through this ID, so a renamed widget must stop the test here
    // and not show up as empty cells.
    ASSERT_NE(table_, 0u);
    // The process ID keeps test processes that run side by side apart. The string ends in an
    // underscore, not a slash, so it is a file name prefix: the leaf "hand.csv" becomes
    // ".../animsim_<pid>_hand.csv".
    dir_ = ::testing::TempDir() + "animsim_" + std::to_string(::getpid()) + "_";
  }
  void TearDown() override {
    // Dropped first because the lambda captures this fixture; the clearing calls below then run
    // without a handler.
    answer_ = nullptr;
    KV_AnimSimClearAll();
    KV_AnimSimResetModule();
    KV_DeleteAllTrajectories(nullptr);
    TrajAdmin_ResetStore();
    KV_TrajResetModule();
    PM_ManagerClear();
    // Covers the paths registered through File or pushed into files_ directly. A path that was
    // never written makes remove fail, which is ignored.
    for (const std::string& f : files_) std::remove(f.c_str());
    GeoEnvTest::TearDown();
  }

  // Message boxes: the text logged, the next scripted button pressed.
  void Answer(DM_ID box) {
    // A box may spread its message over several static texts, so the children's texts are joined
    // in child order. Child indices in the toolkit start at 1.
    std::string text;
    const int count = BdmGetInteger(box, DMA_childcount, 0);
    for (int k = 1; k <= count; ++k) {
      DM_ID c = BdmGetObject(box, DMA_child, static_cast<DM_UInt>(k));
      if (BdmGetClass(c) == DMC_statictext) text += BdmGetStringEx(c, DMA_text, 0, 0);
    }
    boxes_.push_back(text);
    // With no scripted press the box is only logged. Tests that expect a question must fill
    // presses_ beforehand, one entry for each box in the order in which the boxes appear.
    if (presses_.empty()) return;
    const int button = presses_.front();
    presses_.erase(presses_.begin());
    // The press is queued as a select event on PB_Button1, PB_Button2 and so on, not called
    // directly, so the box handles it through its own event processing as it would a real click.
    DM_QueueEvent(DM_PathToID(box, ("PB_Button" + std::to_string(button)).c_str()), DM_EV_select,
                  0);
  }
  // Searches the whole log, not just the last box. A test that needs to know which step raised a
  // message has to clear boxes_ in between, as the refusal test does.
  bool Shown(const std::string& part) const {
    for (const std::string& b : boxes_)
      if (b.find(part) != std::string::npos) return true;
    return false;
  }

  // Current world position of a named body point. An unknown name is reported as a failure but
  // does not stop the test; the later distance checks then work on meaningless coordinates.
  t3DPoint At(const char* name) {
    long id = 0;
    EXPECT_EQ(KVS_MapName2Id(man_, MPM_BODYPOINT, name, &id), KVSERR_OK) << name;
    t3DPoint p{};
    KVS_GetBodyPointCoords(man_, id, &p);
    return p;
  }
  // Takes one operand of each kind because body points come as t3DPoint while
  // KV_TrajAdminEvalAtTime fills a plain array of three doubles.
  static double Distance(const t3DPoint& a, const double b[3]) {
    return std::sqrt((a.x - b[0]) * (a.x - b[0]) + (a.y - b[1]) * (a.y - b[1]) +
                     (a.z - b[2]) * (a.z - b[2]));
  }

  // A drawn trajectory through new points at the times; `axes` gives every
  // support point that tangent (and the normal (0, 0, 1)).
  tTrajectory* Drawn(const std::string& name, const std::vector<double>& times,
                     const std::vector<t3DPoint>& points, const double* tangent = nullptr) {
    // The block must be zeroed: the counters and type bits are built up below with ++ and |=, and
    // fields that are not mentioned have to stay 0.
    auto* t = static_cast<tTrajectory*>(MemAlloc0F2(sizeof(tTrajectory), __FILE__, __LINE__));
    t->name = StrNewF2(name.c_str(), __FILE__, __LINE__);
    // The curve's geometry name is "BRC" plus the trajectory name. The picking test relies on
    // this: it picks "BRCRG1R_0_6" and expects "RG1R_0_6" in the table.
    t->geomName = StrNewF2(("BRC" + name).c_str(), __FILE__, __LINE__);
    t->numSupportPoints = static_cast<int>(times.size());
    t->suppPtList = static_cast<tSupportPoint*>(
        MemAlloc0F2(sizeof(tSupportPoint) * times.size(), __FILE__, __LINE__));
    for (size_t i = 0; i < times.size(); ++i) {
      tSupportPoint& s = t->suppPtList[i];
      s.time = times[i];
      if (tangent) {
        // One tangent serves all support points. The binormal is tangent x normal with the normal
        // (0, 0, 1), which gives (ty, -tx, 0): a tangent (0, 1, 0) yields the binormal (1, 0, 0).
        // The three axes are perpendicular only while the tangent has no z part, as in the calls
        // here.
        for (int k = 0; k < 3; ++k) s.tangent[k] = tangent[k];
        s.normal[2] = 1;
        s.binormal[0] = tangent[1];
        s.binormal[1] = -tangent[0];
        s.specifiedDirections = 7;
        ++t->numSupportPoints6D;
        // Bit 2 of the type marks directions and bit 1 positions. A path may carry either or both:
        // "AXES" ends as type 2, "FRAMED" as type 3 and a hand path as type 1.
        t->type |= 2;
      }
      // An empty or short point list is allowed; support points past its end get a time but no
      // position. That is how the tests build direction-only trajectories.
      if (i < points.size()) {
        // A position is a real point object in the geometry, tied to the support point by name,
        // for example "A_P0". This adds to the object count, so tests that compare Objects() take
        // their base value after building their paths.
        const std::string point = name + "_P" + std::to_string(i);
        ScopedGeoObject o;
        o.r.type = GT_POINT;
        o.r.data.point = points[i];
        long global = 0, local = 0;
        EXPECT_EQ(
            KV_UtilCreateGeoObjectWithNameOnAnyLayer(&o.r, 0, &global, &local, point.c_str(), 0),
            0);
        s.pointUsed = 1;
        s.name = StrNewF2(point.c_str(), __FILE__, __LINE__);
        ++t->numSupportPoints3DPos;
        t->type |= 1;
      }
    }
    KV_TrajAdminGenerateTrajectoryID(t);
    // After the insertion the tests neither free the trajectory nor take it apart. The returned
    // pointer is good for evaluation until KV_DeleteAllTrajectories runs, in a test or in
    // TearDown.
    EXPECT_EQ(KV_TrajAdminInsertTrajectory(t), 0);
    // Holds for trajectories with positions and no directions. One with axes is stored but not
    // drawn, so tests enter it by name and do not pick it.
    if (t->type == 1) {
      EXPECT_EQ(KV_DrawTrajectory(t), 0);
    }
    return t;
  }
  // The right hand's straight path: from where it is, 150 mm forward and
  // 100 mm up, over the times 1 to `end`.
  tTrajectory* HandPath(const std::string& name = kHand, double end = 10) {
    // The start is read from the manikin at the moment of the call, so the path begins exactly at
    // the hand if it is built before anything moves the arm. It is about 180 mm long.
    const t3DPoint h = At(kHand);
    return Drawn(name, {1, end}, {h, {h.x + 150, h.y, h.z + 100}});
  }

  // Text shown in a table cell. Rows and columns count from 1 and row 1 is the heading. Columns 1
  // and 2 hold the point's names, 3 the trajectory, 4 the position mode, 5 the tolerance, 6 the
  // orientation mode and 7 the state.
  std::string Cell(int r, int c) {
    const char* s =
        BdmGetStringIdxEx(table_, DMA_content, static_cast<DM_UInt>(r), static_cast<DM_UInt>(c), 0);
    return s ? s : "";
  }
  // The numeric code behind a cell, kept as user data beside the visible text. Columns 4, 6 and 7
  // have to be checked through it, as -1 (not available) and 0 (not considered) differ only in
  // wording on the screen.
  int Code(int r, int c) {
    return static_cast<int>(
        BdmGetIntegerIdx(table_, DMA_userdata, static_cast<DM_UInt>(r), static_cast<DM_UInt>(c)));
  }
  // Imitates a user's edit: the toolkit has already stored the new text when the callback runs, so
  // the callback is given the old text as well and can put it back on refusal. The order of the
  // two writes matters for that reason.
  int Type(int r, int c, const std::string& text) {
    const std::string old = Cell(r, c);
    BdmSetStringIdx(table_, DMA_content, static_cast<DM_UInt>(r), static_cast<DM_UInt>(c),
                    text.c_str());
    return KV_AnimResTfModified(r, c, old.c_str());
  }
  // Includes the heading and the empty entry row at the end. A table without restrictions
  // therefore has 2 rows, the first restriction is row 2, and the last one is Rows() - 1.
  int Rows() { return BdmGetInteger(table_, DMA_rowcount, 0); }
  void Option(const std::string& path, bool on) {
    BdmSetBoolean(Id(("W_KV_AnimationSimulator." + path).c_str()), DMA_active, 0, on);
  }
  void Field(const std::string& path, const std::string& text) {
    BdmSetString(Id(("W_KV_AnimationSimulator." + path).c_str()), DMA_content, 0, text.c_str());
  }
  // The manikin's kernel restrictions as saved bytes.
  std::vector<double> Task() {
    tDataRecord r{};
    EXPECT_EQ(KVS_SaveState2Memory(man_, 1, TAC_RESTRICTIONS, &r), KVSERR_OK);
    // Words and integers go into one vector so that a single == compares the complete task
    // exactly, without any tolerance. The record's contents are released afterwards; the record
    // itself lies on the stack.
    std::vector<double> words(r.words, r.words + r.wordCount);
    for (int i = 0; i < r.intCount; ++i) words.push_back(r.ints[i]);
    DestroyDataRecordCont(&r);
    return words;
  }
  static long Objects() {
    long n = 0;
    // Counts objects of all types. Comparing the count before and after a call shows whether
    // temporary geometry, such as a frame's goal point, was left behind.
    KGS_GetNumObjectsOfTypeAndLayer(GT_ALL, -1, &n);
    return n;
  }
  std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string File(const std::string& leaf) {
    files_.push_back(dir_ + leaf);
    return dir_ + leaf;
  }

  DM_ID table_ = 0;
  std::vector<std::string> boxes_;
  std::vector<int> presses_;
  std::vector<std::string> files_;
  std::string dir_;
};

tAnimRestriction Row(const char* point, const char* trajectory, double tolerance = 0,
                     long orientation = -1, long position = 1) {
  // The structure holds non-const char pointers, so string literals are cast. Rows built this way
  // are passed to the simulator in a setup and must never be freed with DestroyListObjectCont or
  // StrFreeF2. The defaults describe a position-only row: position 1 (considered), orientation -1
  // (not available), tolerance 0 (no value of its own).
  return tAnimRestriction{const_cast<char*>(point),
                          const_cast<char*>(trajectory),
                          RESTR_ACTIVE,
                          position,
                          tolerance,
                          orientation};
}

TEST_F(AnimSimTest, FrameTimesSpanTheActiveTrajectoriesAndTheSets) {
  Drawn("A", {1, 3}, {{0, 0, 0}, {1, 0, 0}});
  Drawn("B", {2, 5}, {{0, 0, 0}, {1, 0, 0}});
  tAnimRestriction rows[2] = {Row(kHand, "A"), Row(kHand, "B")};
  // The span runs from the earliest start to the latest end over the rows: A covers 1 to 3 and B 2
  // to 5, so 1 to 5. Five frames then step by (5 - 1) / 4 = 1.
  tAnimSimSetup setup{{2, rows}, nullptr, 5};
  ASSERT_EQ(KV_InitAnimSim(&setup), 0);
  // A second start while a simulation is running is refused with 3 and must not disturb the first,
  // whose times are checked next.
  EXPECT_EQ(KV_InitAnimSim(&setup), 3);
  // Frame 6 lies past the end and is held at the last time, 5, instead of being extrapolated to 6.
  for (int f = 1; f <= 6; ++f) EXPECT_DOUBLE_EQ(KV_GetSimulatorTime(f), std::fmin(f, 5.0)) << f;
  KV_EndAnimSim();
  // A set at 0.5 moves the start.
  tAnimResSet set{};
  set.time = 0.5;
  setup.sets = &set;
  ASSERT_EQ(KV_InitAnimSim(&setup), 0);
  EXPECT_DOUBLE_EQ(KV_GetSimulatorTime(1), 0.5);
  EXPECT_DOUBLE_EQ(KV_GetSimulatorTime(5), 5.0);
  KV_EndAnimSim();
  // The refusals, in their order; no time span initialises nothing.
  Drawn("C", {4, 4.5}, {{0, 0, 0}, {1, 0, 0}});
  // An inactive row and a row with an unknown trajectory contribute no times. Alone in a setup,
  // either one leaves no span, hence return code 1.
  tAnimRestriction inactive = Row(kHand, "A");
  inactive.state = RESTR_INACTIVE;
  tAnimRestriction missing = Row(kHand, "NONE");
  const struct {
    tAnimSimSetup setup;
    bool null;
    int rc;
  } kCases[] = {
      {{{2, rows}, nullptr, 1}, false, 12},    {{{0, nullptr}, nullptr, 5}, false, 1},
      {{{2, rows}, nullptr, 5}, true, 5},      {{{1, &inactive}, nullptr, 5}, false, 1},
      {{{1, &missing}, nullptr, 5}, false, 1},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(KV_InitAnimSim(c.null ? nullptr : &c.setup), c.rc);
    // A refused start has to leave the simulator idle; otherwise the next case would get 3
    // (already running) instead of its own code.
    EXPECT_EQ(KV_AnimSimIsBusy(), 0);
  }
  tAnimResSet same{};
  same.time = 4;
  tAnimRestriction none = Row(kHand, "NONE");
  // Here the time 4 of the set is the only one known, so start and end coincide and the span is
  // zero. That counts as no span.
  tAnimSimSetup onlySet{{1, &none}, &same, 5};
  EXPECT_EQ(KV_InitAnimSim(&onlySet), 1);
  EXPECT_EQ(KV_AnimSimIsBusy(), 0);
}

TEST_F(AnimSimTest, FrameRestrictionsTakeTheDefaultToleranceAndTheOrientationLengthTest) {
  // Both tangents point the same way and differ only in length, 0.005 against 1, so the
  // orientation count further down depends on the length test alone.
  const double slow[3] = {0.005, 0, 0}, fast[3] = {1, 0, 0};
  HandPath("H");
  Drawn("SLOW", {1, 10}, {}, slow);
  Drawn("FAST", {1, 10}, {}, fast);
  // The first row has no tolerance of its own and needs the default. The other two have directions
  // but no positions, so their position mode is -1.
  tAnimRestriction rows[3] = {Row(kHand, "H", 0), Row("RG1L_0_6", "SLOW", 2.0, 1, -1),
                              Row(kHand, "FAST", 0.5, 1, -1)};
  tAnimSimSetup setup{{3, rows}, nullptr, 10};
  ASSERT_EQ(KV_InitAnimSim(&setup), 0);
  const long before = Objects();
  ASSERT_EQ(AnimSim_DefineFrameRestrictions(3), 0);
  EXPECT_EQ(Objects(), before + 1);  // the hand's position point
  tPelvisRestrictions pelvis{};
  tGripRestrictions grips{};
  tRestrictionList joints{}, fixes{}, targets{}, limits{}, orient{};
  // These lists and the condition texts are filled for the caller, which is why the test releases
  // them below.
  ASSERT_EQ(KVS_GetRestrictions(man_, &pelvis, &joints, &grips, &fixes, &targets, &limits),
            KVSERR_OK);
  ASSERT_EQ(KVS_GetObjOrientRestri(man_, &orient), KVSERR_OK);
  ASSERT_EQ(fixes.count, 1);
  // The kernel does not list tolerances: the frame's choice read back.
  const tAnimRestrictList list{3, rows};
  // The default is derived from the rows that do have a tolerance: the smaller of 2.0 and 0.5 is
  // 0.5, and a tenth of it is 0.05. Row 1 keeps its own 2.0.
  EXPECT_DOUBLE_EQ(AnimSim_FrameTolerance(&list, 0), 0.05);  // 0.1 times the smallest, 0.5
  EXPECT_DOUBLE_EQ(AnimSim_FrameTolerance(&list, 1), 2.0);
  // With no tolerance left in the list there is nothing to derive a default from, and the result
  // is 0.
  rows[1].value = rows[2].value = 0;
  EXPECT_DOUBLE_EQ(AnimSim_FrameTolerance(&list, 0), 0.0);
  // Only the long tangent defines an orientation.
  EXPECT_EQ(orient.count, 1);
  for (tRestrictionList* l : {&joints, &fixes, &targets, &limits, &orient}) {
    tListObject o{};
    // DestroyListObjectCont works on a list object together with a type selector, so each bare
    // list is wrapped in a temporary one. The copy shares the pointers, and the originals must not
    // be used afterwards.
    o.restrictions = *l;
    DestroyListObjectCont(&o, LT_RESTRICTIONS);
  }
  for (char** text : {&pelvis.rotation.condition, &pelvis.translation.condition,
                      &grips.right.condition, &grips.left.condition})
    if (*text) StrFreeF2(text, __FILE__, __LINE__);
  // Clearing removes the goal point that the definition created. A frame that omitted this would
  // add one object to the scene each time.
  EXPECT_EQ(AnimSim_ClearFrameRestrictions(), 0);
  EXPECT_EQ(Objects(), before);
  KV_EndAnimSim();
}

TEST_F(AnimSimTest, FramesFollowTheHandPathAndLeaveTheTaskAsItWas) {
  tTrajectory* path = HandPath();
  // A task of the manikin's own that every frame must leave in place.
  long id = 0;
  const t3DPoint foot = At("FUR_3_6");
  ASSERT_EQ(KVS_DefineFixRestri(man_, "FUR_3_6", foot.x, foot.y, foot.z, 1, "", 0, &id), KVSERR_OK);
  // Taken after the foot is fixed, so the comparison covers a non-empty task. With an empty one, a
  // frame that simply deleted all restrictions would pass unnoticed.
  const std::vector<double> task = Task();
  const long objects = Objects();
  tAnimRestriction rows[1] = {Row(kHand, kHand, 2.0)};
  // Four frames over the times 1 to 10 fall on 1, 4, 7 and 10. At frame 2 the goal is a third of
  // the way along: 50 mm forward and 33.3 mm up.
  tAnimSimSetup setup{{1, rows}, nullptr, 4};
  ASSERT_EQ(KV_InitAnimSim(&setup), 0);
  tAnimSimOptions options{COMFORT_OPT_ON, RESTR_INACTIVE, FB_DISABLED, PS_PREPOSITION_OFF};
  for (int f = 1; f <= 4; ++f) {
    tFrameComputationState state{};
    state.frame = f;
    ASSERT_EQ(KV_ComputeFrame(f, &options, &state), 0) << f;
    double goal[3];
    ASSERT_EQ(KV_TrajAdminEvalAtTime(path, KV_GetSimulatorTime(f), goal), 0);
    // The tolerance 2.0 comes from the row; the extra 1e-3 absorbs numerical residue at its edge.
    EXPECT_LT(Distance(At(kHand), goal), 2.0 + 1e-3) << f;
    EXPECT_EQ(Task(), task) << f;
    EXPECT_EQ(Objects(), objects) << f;
    // Two target lines (the foot and the hand), named by their points.
    ASSERT_EQ(state.numDeviations, 2) << f;
    EXPECT_GE(state.maxDeviation, state.meanDeviation);
    // The state owns the deviations of its frame, so it is released before the next pass begins
    // with a zeroed one.
    KV_FreeFrameComputationState(&state);
  }
  // A frame whose restrictions cannot be set up (a restriction set the
  // kernel cannot load) restores the task too.
  KV_EndAnimSim();
  // The set has a time but empty data. Its time 1 equals the start of the path, so the time span
  // is unchanged, and frame 2 (time 4) comes after it and has to load it.
  tAnimResSet broken{};
  broken.time = 1;
  tAnimSimSetup failing{{1, rows}, &broken, 4};
  ASSERT_EQ(KV_InitAnimSim(&failing), 0);
  tFrameComputationState state{};
  EXPECT_EQ(KV_ComputeFrame(2, &options, &state), 1);
  EXPECT_EQ(Task(), task);
  EXPECT_EQ(Objects(), objects);
  // Null options are refused with 5, the same code that a null setup gets at the start.
  EXPECT_EQ(KV_ComputeFrame(2, nullptr, &state), 5);
  KV_EndAnimSim();
}

TEST_F(AnimSimTest, DeviationStatisticsAgreeWithNumpy) {
  // The sum is 7.5, so the mean is 1.5. The squared differences add up to 4.625; divided by 5 - 1
  // they give 1.15625, whose root is about 1.0753. The divisor n - 1 is why numpy is called with
  // ddof=1.
  const double d[5] = {1.5, 0.25, 3.0, 2.0, 0.75};
  tFrameComputationState state{};
  state.numDeviations = 5;
  tFrameDeviation devs[5];
  for (int i = 0; i < 5; ++i) devs[i] = tFrameDeviation{nullptr, d[i]};
  state.deviations = devs;
  AnimSim_DeviationStatistics(&state);
  FILE* p = ::popen(
      "/usr/bin/python3 -c \"import numpy as n; a=n.array([1.5,0.25,3.0,2.0,0.75]); "
      "print('%.12f %.12f %.12f' % (a.max(), a.mean(), a.std(ddof=1)))\"",
      "r");
  ASSERT_NE(p, nullptr);
  double mx = 0, mean = 0, sd = 0;
  // numpy prints twelve decimals, enough for the comparison at 1e-9. When python3 or numpy is
  // absent, fewer than three numbers are read and the test is skipped, not failed.
  const int read = std::fscanf(p, "%lf %lf %lf", &mx, &mean, &sd);
  ::pclose(p);
  if (read != 3) GTEST_SKIP() << "numpy is not available";
  EXPECT_NEAR(state.maxDeviation, mx, 1e-9);
  EXPECT_NEAR(state.meanDeviation, mean, 1e-9);
  EXPECT_NEAR(state.stdDeviation, sd, 1e-9);
  // With a single deviation the divisor n - 1 would be 0. The function has to return a spread of 0
  // here and not a NaN, which would end up in the protocol.
  state.numDeviations = 1;
  AnimSim_DeviationStatistics(&state);
  EXPECT_EQ(state.stdDeviation, 0.0);
}

TEST_F(AnimSimTest, TheDragLinkChainTakesZeroDirectionsForAPositionOnlyPath) {
  HandPath();
  long hand = 0;
  ASSERT_EQ(KVS_MapName2Id(man_, MPM_BODYPOINT, kHand, &hand), KVSERR_OK);
  tDragLinkChainElement element{hand, 1, 0, 1, 5.0, 0.3};
  // The chain must exist in the kernel before a frame is computed with it, and it is taken down at
  // the end of the test so that it does not stay with the manikin.
  ASSERT_EQ(KVS_DragLinkChainInit(man_, 0, &element, 1, 1, 0), KVSERR_OK);
  tAnimRestriction rows[1] = {Row(kHand, kHand)};
  tAnimSimSetup setup{{1, rows}, nullptr, 3};
  ASSERT_EQ(KV_InitAnimSim(&setup), 0);
  tFrameComputationState state{};
  EXPECT_EQ(KV_ComputeFrameWithMultiDragLinkChain(3, &state), 0);
  EXPECT_EQ(state.diagnostic, MD_OK);
  EXPECT_EQ(state.warning, 0);
  // Unlike the aborted frame further down, a null state is reported through the return value, as
  // there is no structure to put a diagnostic in.
  EXPECT_EQ(KV_ComputeFrameWithMultiDragLinkChain(3, nullptr), 5);
  KV_EndAnimSim();
  // A missing trajectory aborts the frame.
  tAnimRestriction gone[1] = {Row(kHand, "GONE")};
  tAnimRestriction both[2] = {rows[0], gone[0]};
  // The start succeeds because the hand's row still supplies the times 1 to 10; the missing
  // trajectory comes to light in the frame itself. That frame still returns 0, so a caller has to
  // look at the diagnostic and the warning to notice the abort.
  tAnimSimSetup partly{{2, both}, nullptr, 3};
  ASSERT_EQ(KV_InitAnimSim(&partly), 0);
  EXPECT_EQ(KV_ComputeFrameWithMultiDragLinkChain(2, &state), 0);
  EXPECT_EQ(state.diagnostic, MD_ABORTED);
  EXPECT_EQ(state.warning, 1);
  KV_EndAnimSim();
  KVS_DragLinkChainDeInit(man_, AS_END);
}

TEST_F(AnimSimTest, TheTripodListIsEmpty) {
  // Starts as a non-null marker. The later check for nullptr then proves that the search writes
  // its output even when it refuses the name.
  const tTripod* t = reinterpret_cast<const tTripod*>(1);
  EXPECT_EQ(TripodAdmin_ListIsInit(), 0);
  EXPECT_EQ(TripodAdmin_SearchTripodName("", &t), 2);
  EXPECT_EQ(t, nullptr);
  // Both arguments may be null: the missing name is refused with 2 like an empty one, and no
  // output is written. A usable name that is not in the list gives 7 instead.
  EXPECT_EQ(TripodAdmin_SearchTripodName(nullptr, nullptr), 2);
  EXPECT_EQ(TripodAdmin_SearchTripodName(kHand, &t), 7);
}

TEST_F(AnimSimTest, PicksInEitherOrderFillOneRowAndAThirdStartsTheNext) {
  HandPath();
  // Heading plus entry row. The first pick turns the entry row into row 2 and appends a new entry
  // row, making 3; the second pick completes row 2 and leaves the count alone.
  EXPECT_EQ(Rows(), 2);
  ASSERT_EQ(KV_AnimSimPickBodyPoint(kHand), 0);
  EXPECT_EQ(Rows(), 3);
  ASSERT_EQ(KV_AnimSimPickGeometry(("BRC" + std::string(kHand)).c_str()), 0);
  EXPECT_EQ(Rows(), 3);
  EXPECT_EQ(Cell(2, 3), kHand);
  EXPECT_EQ(Code(2, 4), 1);   // positions: considered
  EXPECT_EQ(Code(2, 6), -1);  // no directions: not available
  EXPECT_EQ(Cell(2, 6), "Not available");
  EXPECT_EQ(Cell(2, 5), "0.00");
  EXPECT_EQ(Code(2, 7), RESTR_ACTIVE);
  // The trajectory first, then the point.
  ASSERT_EQ(KV_AnimSimPickGeometry(("BRC" + std::string(kHand)).c_str()), 0);
  ASSERT_EQ(KV_AnimSimPickBodyPoint("RG1L_0_6"), 0);
  EXPECT_EQ(Rows(), 4);
  // The name may land in either of the two name columns, so the test takes whichever is filled.
  EXPECT_EQ(Cell(3, 2).empty() ? Cell(3, 1) : Cell(3, 2), "RG1L_0_6");
  EXPECT_EQ(Cell(3, 3), kHand);
  ASSERT_EQ(KV_AnimSimPickBodyPoint(kHand), 0);
  EXPECT_EQ(Rows(), 5);
  // This row has a body point but no trajectory yet, which is a geometry-side inconsistency and
  // not an inactive row.
  EXPECT_EQ(Code(4, 7), RESTR_GEOM_INCONSISTENT);
  EXPECT_EQ(KV_AnimSimPickGeometry("NOT_A_TRAJECTORY"), 135);
  // Picking in the workspaces: only the end of picking is live meanwhile.
  const DM_ID define = Id("W_KV_AnimationSimulator.GB_Restrictions.PB_Define"),
              cancel = Id("W_KV_AnimationSimulator.GB_Restrictions.PB_Cancel");
  ASSERT_EQ(KV_DefineAnimationRestrictions(), 0);
  EXPECT_FALSE(BdmGetBoolean(define, DMA_sensitive, 0));
  EXPECT_TRUE(BdmGetBoolean(cancel, DMA_sensitive, 0));
  ASSERT_EQ(KV_CancelNewAnimRestrictions(), 0);
  EXPECT_TRUE(BdmGetBoolean(define, DMA_sensitive, 0));
  EXPECT_FALSE(BdmGetBoolean(cancel, DMA_sensitive, 0));
  // Active rows show their target line and, without axes, no vectors.
  EXPECT_NE(KV_AnimSimRowTargetLine(2), 0);
  EXPECT_EQ(KV_AnimSimRowVector(2, 0), 0);
  // The line's number is kept because the row forgets it when it is switched off. With the old
  // number the test can check that the display record itself was removed, not just the row's
  // reference to it.
  const int line = KV_AnimSimRowTargetLine(2);
  EXPECT_NE(KV_DisplayTargetLineRecord(line), nullptr);
  ASSERT_EQ(KV_AnimResStateChanged(2), 0);
  EXPECT_EQ(Code(2, 7), RESTR_INACTIVE);
  EXPECT_EQ(KV_AnimSimRowTargetLine(2), 0);
  EXPECT_EQ(KV_DisplayTargetLineRecord(line), nullptr);
  ASSERT_EQ(KV_AnimResStateChanged(2), 0);
  EXPECT_EQ(Code(2, 7), RESTR_ACTIVE);
  EXPECT_NE(KV_AnimSimRowTargetLine(2), 0);
  // Inconsistent rows do not toggle.
  ASSERT_EQ(KV_AnimResStateChanged(4), 0);
  EXPECT_EQ(Code(4, 7), RESTR_GEOM_INCONSISTENT);
  // A trajectory with axes: a vector per axis from the body point.
  const double along[3] = {0, 1, 0};
  const t3DPoint h = At(kHand);
  Drawn("FRAMED", {1, 2}, {h, {h.x, h.y + 50, h.z}}, along);
  ASSERT_EQ(KV_InsertAnimRestriction(man_, kHand, "FRAMED", 1, 0, 4, RESTR_ACTIVE), 0);
  // The insertion puts the restriction in front of the entry row, so the newest one sits at Rows()
  // - 1.
  const int framed = Rows() - 1;
  ASSERT_EQ(Cell(framed, 3), "FRAMED");
  int vectors[3];
  for (int a = 0; a < 3; ++a) {
    // The index a runs over the three axes of the trajectory. The numbers are saved so that the
    // loop after the toggle can look up the records that should be gone.
    vectors[a] = KV_AnimSimRowVector(framed, a);
    EXPECT_NE(vectors[a], 0) << a;
    EXPECT_NE(KV_DisplayVectorRecord(vectors[a]), nullptr) << a;
  }
  ASSERT_EQ(KV_AnimResStateChanged(framed), 0);
  for (int a = 0; a < 3; ++a) {
    EXPECT_EQ(KV_AnimSimRowVector(framed, a), 0) << a;
    EXPECT_EQ(KV_DisplayVectorRecord(vectors[a]), nullptr) << a;
  }
}

TEST_F(AnimSimTest, CellEditsCheckTheStateAndRemoveEmptiedRows) {
  const double along[3] = {1, 0, 0};
  HandPath();
  Drawn("AXES", {1, 10}, {}, along);
  // A trajectory typed into the entry row makes a row and a new entry row.
  ASSERT_EQ(Type(2, 3, "  rg1r_0_6 "), 0);
  EXPECT_EQ(Rows(), 3);
  EXPECT_EQ(Cell(2, 3), kHand);
  EXPECT_EQ(Code(2, 7), RESTR_MAN_INCONSISTENT);
  ASSERT_EQ(Type(2, 1, kHand), 0);
  EXPECT_EQ(Code(2, 7), RESTR_ACTIVE);
  // The edits build on one another: a refused text brings back what the cell showed before. The 43
  // in the rc column is the refusal code and has nothing to do with the typed tolerance 43.
  // "0.125" shows as "0.12" because it lies exactly halfway and the formatting rounds to the even
  // digit.
  const struct {
    std::string text;
    int rc;
    std::string shown;
  } kTolerances[] = {{"43", 0, "43.00"},
                     {"-1", 43, "43.00"},
                     {"x", 43, "43.00"},
                     {"0.125", 0, "0.12"},
                     {"", 43, "0.12"}};
  for (const auto& t : kTolerances) {
    EXPECT_EQ(Type(2, 5, t.text), t.rc) << t.text;
    EXPECT_EQ(Cell(2, 5), t.shown) << t.text;
  }
  ASSERT_EQ(Type(2, 3, "NONE"), 135);  // an unknown trajectory resets the row's trajectory
  EXPECT_EQ(Cell(2, 3), "");
  EXPECT_EQ(Code(2, 7), RESTR_GEOM_INCONSISTENT);
  // The modes follow the trajectory. "AXES" has directions but no positions, so the position
  // becomes -1 (not available) and the orientation takes the default 4, the entire tripod.
  ASSERT_EQ(Type(2, 3, "AXES"), 0);
  EXPECT_EQ(Code(2, 4), -1);
  EXPECT_EQ(Code(2, 6), 4);
  EXPECT_EQ(Cell(2, 6), "Entire tripod");
  // Emptying one side keeps the row as long as the other side is filled. The row goes when the
  // second one is emptied as well, which brings the count back to 2.
  ASSERT_EQ(Type(2, 1, ""), 0);
  EXPECT_EQ(Code(2, 7), RESTR_MAN_INCONSISTENT);
  ASSERT_EQ(Type(2, 3, ""), 0);  // name and trajectory gone: the row goes
  EXPECT_EQ(Rows(), 2);
  // A name that resolves to nothing is refused with its row.
  EXPECT_EQ(Type(2, 1, "NOT_A_POINT"), 46);
  EXPECT_EQ(Rows(), 2);
  // In contrast to typing, inserting accepts names that resolve to nothing. The row is kept and
  // marked inconsistent on both sides, although the caller asked for an active one.
  ASSERT_EQ(KV_InsertAnimRestriction(man_, "NOT_A_POINT", "NONE", 1, 0, 1, RESTR_ACTIVE), 0);
  EXPECT_EQ(Code(2, 7), RESTR_BOTH_INCONSISTENT);
  EXPECT_TRUE(BdmGetBooleanIdx(table_, DMA_active, 2, 1));  // inconsistent rows are selected
  // In the entry row emptying only clears.
  ASSERT_EQ(Type(3, 1, kHand), 0);
  EXPECT_EQ(Rows(), 4);
  ASSERT_EQ(Type(3, 1, ""), 0);
  EXPECT_EQ(Rows(), 3);
  // The state column is not edited as text; a change there is refused with 1.
  EXPECT_EQ(Type(2, 7, "x"), 1);
}

// KV_AnimSimTFMenuFunction as the program binds it: the item as argument.
DM_Boolean MenuFunction(DM_UInt argc, const DM_Value* argv, DM_Value* retval) {
  // The toolkit may hand over the item as an object or as a plain integer, and both forms are
  // accepted. With any other argument the item stays 0. The function's own code travels in retval,
  // while DM_TRUE is returned in all cases.
  DM_ID item = 0;
  if (argc > 0 && argv[0].type == DT_object) item = argv[0].value.object;
  if (argc > 0 && argv[0].type == DT_integer) item = static_cast<DM_ID>(argv[0].value.integer);
  const int rc = KV_AnimSimTFMenuFunction(item);
  if (retval) {
    retval->type = DT_integer;
    retval->value.integer = rc;
  }
  return DM_TRUE;
}

TEST_F(AnimSimTest, TheCellMenuOffersTheTrajectoriesAndTheModesTheyHave) {
  HandPath();
  ASSERT_EQ(KV_InsertAnimRestriction(man_, kHand, kHand, 1, 0, -1, RESTR_ACTIVE), 0);
  const DM_ID menu = Id("W_KV_AnimationSimulator.ME_Info");
  ASSERT_NE(menu, 0u);
  // Reads the menu anew at every call, since KV_AnimSimTFMenuInit rebuilds its items for the cell
  // in question.
  auto items = [&] {
    std::vector<std::string> out;
    const int n = BdmGetInteger(menu, DMA_childcount, 0);
    for (int k = 1; k <= n; ++k)
      out.push_back(
          BdmGetStringEx(BdmGetObject(menu, DMA_child, static_cast<DM_UInt>(k)), DMA_text, 0, 0));
    return out;
  };
  EXPECT_EQ(KV_AnimSimTFMenuInit(menu, 2, 6, ""), 1);  // positions only: no orientation
  EXPECT_TRUE(items().empty());
  ASSERT_EQ(KV_AnimSimTFMenuInit(menu, 2, 4, ""), 0);
  EXPECT_EQ(items(), (std::vector<std::string>{"Not considered", "Considered"}));
  // The return value 1 accompanies a change that was carried out: the cell's code and text are
  // both updated. It must not be read as a refusal.
  ASSERT_EQ(KV_AnimSimTFMenuFunction(BdmGetObject(menu, DMA_child, 1)), 1);
  EXPECT_EQ(Code(2, 4), 0);
  EXPECT_EQ(Cell(2, 4), "Not considered");
  // Chosen in the menu: the item's select writes its code (the table's
  // click filled the menu of the window).
  static const DM_FuncMap kMenu[] = {{"KV_AnimSimTFMenuFunction", MenuFunction, nullptr}};
  DM_BindFunctions(kMenu, 1, 0, 0, 0);
  // Menu 0 stands for the menu of the window itself. The test can therefore take the item to press
  // from the menu it looked up earlier.
  ASSERT_EQ(KV_AnimSimTFMenuInit(0, 2, 4, ""), 0);
  DM_QueueEvent(BdmGetObject(menu, DMA_child, 2), DM_EV_select, 0);
  // Bounded to ten turns, so an event that keeps queuing others fails the checks below and does
  // not hang the test.
  for (int k = 0; k < 10 && DM_PendingEvents() > 0; ++k) DM_EventLoop(1);
  EXPECT_EQ(Code(2, 4), 1);
  EXPECT_EQ(Cell(2, 4), "Considered");
  ASSERT_EQ(KV_AnimSimTFMenuInit(menu, 2, 3, kHand), 0);
  EXPECT_EQ(items(), std::vector<std::string>{kHand});
  KV_DeleteAllTrajectories(nullptr);
  // Without any trajectory there is nothing to offer for column 3, and the caller gets 24 instead
  // of an empty menu.
  EXPECT_EQ(KV_AnimSimTFMenuInit(menu, 2, 3, ""), 24);
}

// Every trajectory named like a body point of the manikin ties that point:
// a reference point, and a skin point that is not active (as a trajectory
// made from a motion is named); the box names the trajectories that tie to
// none.
TEST_F(AnimSimTest, RestrictionsAreCreatedForTrajectoriesNamedLikeThePoints) {
  HandPath();
  HandPath("UNRELATED");
  long ref = 0, state = 0;
  const t3DPoint h = At(kHand);
  // A writable array, because the name is passed as a non-const char pointer and a literal could
  // not be handed over.
  char name[] = "MYREF";
  ASSERT_EQ(KVS_CreateBPRefPoint(man_, kHand, name, &ref, &state), KVSERR_OK);
  // Three trajectories exist now: the hand's, "UNRELATED" and "MYREF". Two of them carry the name
  // of a body point, which gives the count in the box and the 4 table rows.
  Drawn("MYREF", {1, 2}, {h, {h.x + 10, h.y, h.z}});
  ASSERT_EQ(KV_AnimSimCreateRestrictions(), 0);
  const std::string box = boxes_.empty() ? "" : boxes_.back();
  EXPECT_NE(box.find("2 restrictions"), std::string::npos) << box;
  EXPECT_NE(box.find("UNRELATED"), std::string::npos) << box;
  ASSERT_EQ(Rows(), 4);
  // Compared as a set, so the test does not depend on the order in which the trajectories are
  // visited.
  std::set<std::string> tied = {Cell(2, 3), Cell(3, 3)};
  EXPECT_EQ(tied, (std::set<std::string>{kHand, "MYREF"}));
  for (int r = 2; r <= 3; ++r) {
    EXPECT_EQ(Cell(r, 1), Cell(r, 3)) << "row " << r << ": the point named like its trajectory";
    EXPECT_EQ(Code(r, 7), RESTR_ACTIVE) << "row " << r;
  }
  // Once all of them tie, the box counts them alone.
  KV_DeleteAllTrajectories(nullptr);
  HandPath();
  // The table still has rows from the first call, so the second one asks what to do with them.
  presses_ = {1};  // Replace
  ASSERT_EQ(KV_AnimSimCreateRestrictions(), 0);
  const std::string again = boxes_.empty() ? "" : boxes_.back();
  EXPECT_NE(again.find("1 restrictions"), std::string::npos) << again;
  EXPECT_EQ(again.find("No body point"), std::string::npos) << again;
}

TEST_F(AnimSimTest, SetsAppendInTimeOrderAndLoadIntoTheKernel) {
  tAnimResSet* set = nullptr;
  // A set takes a copy of the task that the kernel holds at that moment. The first one is appended
  // before the hand is fixed and the second after it, so set 1 is empty and set 2 holds the hand.
  ASSERT_EQ(KV_AnimResSetAppend(), 0);
  long id = 0;
  const t3DPoint h = At(kHand);
  ASSERT_EQ(KVS_DefineFixRestri(man_, kHand, h.x, h.y, h.z, 1, "", 0, &id), KVSERR_OK);
  const std::vector<double> withHand = Task();
  ASSERT_EQ(KV_AnimResSetAppend(), 0);
  const DM_ID sets = Id("W_KV_AnimRestrictionSets.GB_ResSets.TF_AnimRestrSets");
  auto cell = [&](int r, int c) {
    return std::string(BdmGetStringIdxEx(sets, DMA_content, r, c, 0));
  };
  // This table has a heading but no entry row: two sets make 3 rows, and after clearing 1 is left.
  // The restriction table counts differently.
  ASSERT_EQ(BdmGetInteger(sets, DMA_rowcount, 0), 3);
  EXPECT_EQ(cell(2, 1), "Restriction set 1");
  EXPECT_EQ(cell(2, 2), "1.00");
  EXPECT_EQ(cell(3, 2), "2.00");
  // The time of a set must be unique. A duplicate is refused with 198, and the output pointer is
  // left null.
  EXPECT_EQ(KV_AnimResSetDefine(2.0, &set), 198);
  EXPECT_EQ(set, nullptr);
  // Another set's time is refused; no number moves the set to the end.
  BdmSetStringIdx(sets, DMA_content, 2, 2, "2");
  // The refusal shows in a message box and in the restored cell; the return value is still 0.
  EXPECT_EQ(KV_AnimResSetTFModified(2, "1.00"), 0);
  EXPECT_EQ(cell(2, 2), "1.00");
  EXPECT_TRUE(Shown("time 2 exists"));
  BdmSetStringIdx(sets, DMA_content, 2, 2, "later");
  // Text that is no number gives the set a time one past the latest, here 2 + 1 = 3.00. The table
  // is then sorted by time again, so the two sets change places.
  EXPECT_EQ(KV_AnimResSetTFModified(2, "1.00"), 0);
  EXPECT_EQ(cell(2, 1), "Restriction set 2");
  EXPECT_EQ(cell(3, 1), "Restriction set 1");
  EXPECT_EQ(cell(3, 2), "3.00");
  // Showing set 1 (now row 3: no restrictions) empties the kernel's task;
  // set 2 brings the hand back.
  ASSERT_EQ(KV_AnimResSetShowRestr(3), 0);
  EXPECT_NE(Task(), withHand);
  ASSERT_EQ(KV_AnimResSetShowRestr(2), 0);
  EXPECT_EQ(Task(), withHand);
  EXPECT_EQ(KV_AnimResSetShowRestr(9), 3);
  ASSERT_EQ(KV_AnimResSetClear(), 0);
  EXPECT_EQ(BdmGetInteger(sets, DMA_rowcount, 0), 1);
  ASSERT_EQ(KV_AnimResSetAppend(), 0);
  // Clearing also restarts the numbering; the next set is called 1 again, not 3.
  EXPECT_EQ(cell(2, 1), "Restriction set 1");
}

TEST_F(AnimSimTest, PosturesAskBeforeTheyAreTakenOrReplaced) {
  const DM_ID start = Id("W_KV_AnimationSimulator.GB_Postures.CB_StartPosture");
  // Checking the box without a posture: No leaves it unchecked.
  BdmSetBoolean(start, DMA_active, 0, 1);
  presses_ = {2};
  // The call takes the checkbox as already switched by the click and has to undo it when the user
  // declines, so the test sets it by hand first.
  EXPECT_EQ(KV_AnimSimUseStartPosture(), 1);
  EXPECT_FALSE(BdmGetBoolean(start, DMA_active, 0));
  BdmSetBoolean(start, DMA_active, 0, 1);
  presses_ = {1, 1};
  EXPECT_EQ(KV_AnimSimUseStartPosture(), 0);
  EXPECT_TRUE(BdmGetBoolean(start, DMA_active, 0));
  int defined = 0, used = 0;
  ASSERT_NE(KV_AnimSimPosture(0, &defined, &used), nullptr);
  EXPECT_TRUE(defined && used);
  // Replacing asks (No keeps it); the quiet form does not.
  const size_t asked = boxes_.size();
  presses_ = {2};
  // Declining counts as a normal outcome and returns 0 here, whereas the checkbox call above
  // returns 1 for a No.
  EXPECT_EQ(KV_AnimSimGetStartPostFromMan(0), 0);
  EXPECT_EQ(boxes_.size(), asked + 1);
  EXPECT_EQ(KV_AnimSimGetStartPostFromMan(1), 0);
  EXPECT_EQ(boxes_.size(), asked + 1);
  // Resetting: quiet gives 7501 without a box, not quiet shows 7501.
  EXPECT_EQ(KV_AnimSimResetEndPosture(1), 7501);
  EXPECT_EQ(boxes_.size(), asked + 1);
  EXPECT_EQ(KV_AnimSimResetEndPosture(0), 0);
  EXPECT_TRUE(Shown("No end posture"));
  // The start posture comes back after a move.
  const t3DPoint before = At(kHand);
  tListObject list{};
  ASSERT_EQ(KVS_GetJointAngleList(man_, &list.joints), 0);
  t3DAngle raise = {20, 0, 0};
  KVS_MoveJoint(man_, list.joints.ids[5], &raise, AM_INCREMENTAL);
  DestroyListObjectCont(&list, LT_JOINTS);
  // Makes sure the joint really moved the hand by more than 1 mm. Without this guard the reset
  // below would pass even if it did nothing.
  ASSERT_GT(std::fabs(At(kHand).z - before.z) + std::fabs(At(kHand).x - before.x), 1.0);
  EXPECT_EQ(KV_AnimSimResetStartPosture(1), 0);
  const double b[3] = {before.x, before.y, before.z};
  EXPECT_LT(Distance(At(kHand), b), 1e-6);
  // Clearing a posture unchecks its box too, so that the dialog does not promise a posture that no
  // longer exists.
  KV_AnimSimClearStartEndPostures(1, 1);
  EXPECT_FALSE(BdmGetBoolean(start, DMA_active, 0));
  EXPECT_EQ(KV_AnimSimPosture(0, nullptr, nullptr), nullptr);
}

TEST_F(AnimSimTest, TheHandFollowsAStraightPathThroughTenFrames) {
  tTrajectory* path = HandPath();
  // The arguments after the names are the position mode, the tolerance, the orientation mode and
  // the state: positions considered, 2.0 mm, no orientation, active.
  ASSERT_EQ(KV_InsertAnimRestriction(man_, kHand, kHand, 1, 2.0, -1, RESTR_ACTIVE), 0);
  Option("GB_Options.CB_OptComfort", true);
  Option("GB_Options.CB_PrePosition", false);
  Option("GB_Protocol.CB_WriteProtcol", true);
  const std::string protocol = File("hand.csv");
  Field("GB_Protocol.ET_ProtocolFile", protocol);
  // Ten frames over the times 1 to 10 put frame f exactly at time f, which keeps the expected
  // values in this and the later tests easy to follow.
  Field("GB_Frames.ET_Frames", "10");
  const std::vector<double> task = Task();
  ASSERT_EQ(KV_ComputeAnimation(), 0) << (boxes_.empty() ? "" : boxes_.back());
  double goal[3];
  ASSERT_EQ(KV_TrajAdminEvalAtTime(path, 10, goal), 0);
  EXPECT_LT(Distance(At(kHand), goal), 2.0 + 1e-3);
  // A complete run, like a single frame, must leave the manikin's own restrictions as they were.
  EXPECT_EQ(Task(), task);
  EXPECT_EQ(KV_AnimSimIsBusy(), 0);
  // Every frame's deviation (the hand's target line) within the tolerance.
  std::istringstream lines(Read(protocol));
  std::string line;
  std::vector<std::string> all;
  while (std::getline(lines, line)) all.push_back(line);
  // Four lines come before the frames (heading, title, blank line, column names), and ten frames
  // make 14. Frame f is therefore found at index 3 + f.
  ASSERT_EQ(all.size(), 14u);
  EXPECT_TRUE(std::regex_match(
      all[0], std::regex("KORVEL Animation Protocol, [0-9]+/[0-9]+/[0-9]{4}, [0-9]+:[0-9]{2}")));
  // The first 42 characters are the fixed columns; the names of the measured points follow them.
  EXPECT_EQ(all[3].substr(0, 42), "Frame, Max Error, Mean Error, Stddev Error");
  for (int f = 1; f <= 10; ++f) {
    int frame = 0;
    double mx = -1, mean = -1, sd = -1;
    ASSERT_EQ(std::sscanf(all[3 + f].c_str(), "%d, %lf, %lf, %lf", &frame, &mx, &mean, &sd), 4);
    EXPECT_EQ(frame, f);
    // The protocol prints one decimal, so a deviation at the tolerance reads 2.0. The next
    // printable value, 2.1, is already a failure.
    EXPECT_LE(mx, 2.05) << f;
  }
}

TEST_F(AnimSimTest, TheComputationRefusesWhatItCannotCompute) {
  HandPath();
  // The temporary vector lives until the end of this statement, which is long enough because Drawn
  // copies the three numbers into the support points.
  Drawn("AXES", {1, 10}, {}, std::vector<double>{1, 0, 0}.data());
  Option("GB_Options.CB_PrePosition", false);
  Field("GB_Frames.ET_Frames", "10");
  // For each refusal: a step that prepares the table and the fields, the expected return code, and
  // a piece of the message the user must see. The code 148 occurs twice, for a text that is no
  // number and for a count below two frames.
  const struct Case {
    const char* name;
    std::function<void()> prepare;
    int rc;
    const char* text;
  } kCases[] = {
      {"all rows inactive",
       [this] { KV_InsertAnimRestriction(man_, kHand, kHand, 1, 0, -1, RESTR_INACTIVE); }, 218,
       "No restriction is active"},
      {"frames no number",
       [this] {
         KV_InsertAnimRestriction(man_, kHand, kHand, 1, 0, -1, RESTR_ACTIVE);
         Field("GB_Frames.ET_Frames", "ten");
       },
       148, "whole number"},
      {"one frame",
       [this] {
         KV_InsertAnimRestriction(man_, kHand, kHand, 1, 0, -1, RESTR_ACTIVE);
         Field("GB_Frames.ET_Frames", "1");
       },
       148, "whole number"},
      {"blend without postures",
       [this] {
         KV_InsertAnimRestriction(man_, kHand, kHand, 1, 0, -1, RESTR_ACTIVE);
         // The blend is switched on while no posture has been taken, so the run has nothing to
         // blend from or to.
         Option("GB_Options.CB_ConsiderBoundaryPostures", true);
       },
       1661, "both the start and the end"},
      {"orientation without individual name",
       [this] {
         KV_InsertAnimRestriction(man_, kHand, "AXES", -1, 0, 4, RESTR_ACTIVE);
         // Written straight into the cell without the edit callback, so the row keeps its state
         // and the gap is left for the computation to find.
         BdmSetStringIdx(table_, DMA_content, 2, 2, "");
       },
       551, "individual name"},
      {"no trajectory",
       [this] { KV_InsertAnimRestriction(man_, kHand, "", -2, 0, -2, RESTR_ACTIVE); }, 554,
       "has no trajectory"},
      {"unknown trajectories",
       [this] {
         // Two unknown names show that the message gathers them all and does not stop at the
         // first.
         KV_InsertAnimRestriction(man_, kHand, "GONE", 1, 0, -1, RESTR_ACTIVE);
         KV_InsertAnimRestriction(man_, kHand, "LOST", 1, 0, -1, RESTR_ACTIVE);
       },
       555, "unknown: GONE, LOST"},
      {"sets without rows", [] { KV_AnimResSetAppend(); }, 1, "could not be computed"},
  };
  for (const auto& c : kCases) {
    // Every case starts from an empty table with the fields and options at valid values, because
    // the cases change them. Without this a case could fail for the reason of the one before it.
    // The log is emptied so that Shown looks at this case alone.
    KV_AnimSimClearAll();
    Field("GB_Frames.ET_Frames", "10");
    Option("GB_Options.CB_ConsiderBoundaryPostures", false);
    boxes_.clear();
    c.prepare();
    EXPECT_EQ(KV_ComputeAnimation(), c.rc) << c.name;
    EXPECT_TRUE(Shown(c.text)) << c.name << ": " << (boxes_.empty() ? "" : boxes_.back());
    EXPECT_EQ(KV_AnimSimIsBusy(), 0) << c.name;
  }
}

TEST_F(AnimSimTest, AFailingFrameEndsTheRunAndTheProtocolHoldsTheFramesBefore) {
  HandPath();
  ASSERT_EQ(KV_InsertAnimRestriction(man_, kHand, kHand, 1, 2.0, -1, RESTR_ACTIVE), 0);
  tAnimResSet* set = nullptr;
  ASSERT_EQ(KV_AnimResSetDefine(7.0, &set), 0);
  // The pointer refers to the stored set itself, so emptying it here affects the run. At ten
  // frames over the times 1 to 10, frame 7 is the first to load it, and the frames 1 to 6 succeed.
  DestroyDataRecordCont(&set->data);  // a set the kernel cannot load
  Option("GB_Options.CB_PrePosition", false);
  Option("GB_Protocol.CB_WriteProtcol", true);
  const std::string protocol = File("seven.csv");
  Field("GB_Protocol.ET_ProtocolFile", protocol);
  Field("GB_Frames.ET_Frames", "10");
  EXPECT_EQ(KV_ComputeAnimation(), 1);
  std::istringstream lines(Read(protocol));
  std::string line;
  int rows = 0, last = 0;
  while (std::getline(lines, line))
    if (std::sscanf(line.c_str(), "%d,", &last) == 1) ++rows;
  EXPECT_EQ(rows, 6);
  EXPECT_EQ(last, 6);
}

TEST_F(AnimSimTest, BoundaryPosturesBlendAtTheEndsOfTheRun) {
  // Independently: the first fifth eases from S into C, the last fifth
  // from C into E, quadratically.
  const double S = 10, C = 40, E = -20;
  // With 100 frames and shares of 0.2, the blends cover the frames 1 to 20 and 81 to 100; between
  // them the computed angle is kept. The start is divided by 19 so that frame 20 already reaches C
  // = 40. The end is divided by 20, so frame 81 has just left C: 0.9975 * 40 + 0.0025 * -20 =
  // 39.85.
  for (int f = 1; f <= 100; ++f) {
    double expected = C;
    if (f <= 20) {
      const double u = (f - 1) / 19.0;
      expected = (1 - u) * (1 - u) * S + (1 - (1 - u) * (1 - u)) * C;
    } else if (f > 80) {
      const double s = (100 - f) / 20.0;
      expected = (1 - (1 - s) * (1 - s)) * C + (1 - s) * (1 - s) * E;
    }
    EXPECT_NEAR(AnimSim_BlendAngle(f, 100, S, C, E, 0.2, 0.2), expected, 1e-12) << f;
  }
  // Exact at both outer frames: the run must begin and finish in the given postures without any
  // remainder of the computed one.
  EXPECT_DOUBLE_EQ(AnimSim_BlendAngle(1, 100, S, C, E, 0.2, 0.2), S);
  EXPECT_DOUBLE_EQ(AnimSim_BlendAngle(100, 100, S, C, E, 0.2, 0.2), E);
  // The hand timing of a key-frame computation (times 1 to 10 over 10
  // frames): the left hand linear, the right by its release and grasp.
  tAnimRestriction rows[1] = {Row(kHand, kHand)};
  HandPath();
  tAnimSimSetup setup{{1, rows}, nullptr, 10};
  ASSERT_EQ(KV_InitAnimSim(&setup), 0);
  // The right hand leaves S at time 2 and needs 2.0 to reach C at time 4. It waits until 6.0 and
  // needs 2.0 again to reach E at 8. Halfway through, at the frames 3 and 7, it is at 10 + 0.5 *
  // 30 = 25 and 40 + 0.5 * -60 = 10.
  const tAnimHandTiming timing{1, 0, 0, 2.0, 2.0, 0, 6.0, 2.0};
  // The left hand ignores C and goes directly from S to E. At frame 6 it is halfway, at 10 + 0.5 *
  // -30 = -5.
  EXPECT_DOUBLE_EQ(AnimSim_HandAngle(&timing, 1, 6, 10, S, C, E), S + 0.5 * (E - S));
  const struct {
    int frame;
    double expected;
  } kRight[] = {{1, S}, {2, S}, {3, S + 0.5 * (C - S)}, {4, C}, {6, C}, {7, C + 0.5 * (E - C)},
                {8, E}, {10, E}};
  for (const auto& r : kRight)
    EXPECT_DOUBLE_EQ(AnimSim_HandAngle(&timing, 2, r.frame, 10, S, C, E), r.expected) << r.frame;
  KV_EndAnimSim();
  // The warnings' list: ten frames and a mark for more.
  std::vector<int> frames;
  for (int f = 1; f <= 12; ++f) frames.push_back(f * 2);
  char text[64];
  ASSERT_EQ(AnimSim_WarningList(frames.data(), 12, text, sizeof text), 0);
  EXPECT_STREQ(text, "2,4,6,8,10,12,14,16,18,20,...");
  // The buffer is used again, so the exact comparison also shows that the shorter list is properly
  // terminated over the longer one.
  ASSERT_EQ(AnimSim_WarningList(frames.data(), 3, text, sizeof text), 0);
  EXPECT_STREQ(text, "2,4,6");
}

TEST_F(AnimSimTest, TheProtocolWritesEachFramesOwnDeviations) {
  // The mean of 1.25 and 0.5 is 0.875, printed as 0.9, and the spread is about 0.53, printed as
  // 0.5. The maximum 1.25 is exactly halfway and prints as 1.2, rounded to the even digit.
  tFrameDeviation first[2] = {{const_cast<char*>("RG1R_0_6"), 1.25},
                              {const_cast<char*>("FUR_3_6"), 0.5}};
  tFrameDeviation later[1] = {{const_cast<char*>("RG1R_0_6"), 12.0}};
  tFrameComputationState frames[3] = {};
  frames[0].numDeviations = 2;
  frames[0].deviations = first;
  frames[1].numDeviations = 2;
  frames[1].deviations = first;
  // The last frame measures one point fewer than the others. Its second point column stays blank
  // and does not repeat the value of the frame before, while the column names come from the frame
  // with both points.
  frames[2].numDeviations = 1;
  frames[2].deviations = later;
  // The statistics must be filled in before the protocol is written.
  for (auto& f : frames) AnimSim_DeviationStatistics(&f);
  const std::string path = File("three.csv");
  ASSERT_EQ(AnimSim_WriteProtocol(path.c_str(), frames, 3), 0);
  const std::string text = Read(path);
  const size_t eol = text.find('\n');
  ASSERT_NE(eol, std::string::npos);
  EXPECT_EQ(text.substr(eol + 1),
            "Positioning Deviations\n\n"
            "Frame, Max Error, Mean Error, Stddev Error, RG1R_0_6, FUR_3_6\n"
            " 1,     1.2,    0.9,    0.5,     1.2,    0.5\n"
            " 2,     1.2,    0.9,    0.5,     1.2,    0.5\n"
            " 3,    12.0,   12.0,    0.0,    12.0, \n");
  // A run whose first frame failed: the heading without a line end.
  ASSERT_EQ(AnimSim_WriteProtocol(path.c_str(), frames, 0), 0);
  const std::string empty = Read(path);
  EXPECT_EQ(empty.substr(empty.find('\n') + 1),
            "Positioning Deviations\n\nFrame, Max Error, Mean Error, Stddev Error");
  // The directory does not exist, so no file can be opened; the call returns 0 even then, and the
  // return value does not tell whether a protocol was written.
  EXPECT_EQ(AnimSim_WriteProtocol((dir_ + "no/such/dir.csv").c_str(), frames, 3), 0);
}

TEST_F(AnimSimTest, SimFilesSaveWithTheirExtensionAndLoadByReplaceMergeOrCancel) {
  HandPath();
  ASSERT_EQ(KV_InsertAnimRestriction(man_, kHand, kHand, 1, 3.0, -1, RESTR_ACTIVE), 0);
  ASSERT_EQ(KV_AnimResSetAppend(), 0);
  // The extension test is case sensitive: "table" becomes "table.sim", and "table.SIM" is not
  // taken as having the extension and becomes "table.SIM.sim". Both resulting names are registered
  // separately for removal.
  const std::string plain = File("table"), capital = File("table.SIM");
  files_.push_back(plain + ".sim");
  files_.push_back(capital + ".sim");
  ASSERT_EQ(KV_AnimSimSave(plain.c_str()), 0);
  ASSERT_EQ(KV_AnimSimSave(capital.c_str()), 0);
  EXPECT_FALSE(Read(plain + ".sim").empty());
  EXPECT_FALSE(Read(capital + ".sim").empty());
  // Overwriting asks; No keeps the file.
  const std::string before = Read(plain + ".sim");
  presses_ = {2};
  // Declining to overwrite is a normal outcome and returns 0, so the file's unchanged contents are
  // what proves that nothing was written.
  ASSERT_EQ(KV_AnimSimSave((plain + ".sim").c_str()), 0);
  EXPECT_TRUE(Shown("exists already"));
  EXPECT_EQ(Read(plain + ".sim"), before);
  // Cancel keeps the table, Replace takes the file's, Merge (after the sets'
  // question) adds them.
  presses_ = {3};
  ASSERT_EQ(KV_AnimSimLoad((plain + ".sim").c_str()), 0);
  EXPECT_EQ(Rows(), 3);
  EXPECT_EQ(KV_AnimResSetCount(), 1);
  presses_ = {1};
  ASSERT_EQ(KV_AnimSimLoad((plain + ".sim").c_str()), 0);
  EXPECT_EQ(Rows(), 3);
  EXPECT_EQ(Cell(2, 3), kHand);
  EXPECT_EQ(Cell(2, 5), "3.00");
  EXPECT_EQ(KV_AnimResSetCount(), 1);
  // Two questions follow one another: 2 chooses Merge for the table, then 1 answers the question
  // about the sets. The single row and the single set of the file are added to the existing ones,
  // giving 4 table rows and 2 sets.
  presses_ = {2, 1};
  ASSERT_EQ(KV_AnimSimLoad((plain + ".sim").c_str()), 0);
  EXPECT_EQ(Rows(), 4);
  EXPECT_EQ(KV_AnimResSetCount(), 2);
  EXPECT_TRUE(Shown("Restriction sets exist already"));
  // A file that is no table, answered Replace, and one that cannot be read:
  // the table and its sets stay as they were.
  const std::string garbage = File("garbage.sim");
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
  // before it is loaded.
  std::ofstream(garbage) << "no restriction table\n";
  presses_ = {1};
  // Replace has been confirmed, yet the old table may be given up only once the new file has
  // proved readable. Clearing it first would lose the user's rows.
  EXPECT_NE(KV_AnimSimLoad(garbage.c_str()), 0);
  EXPECT_EQ(Rows(), 4) << "the refused file emptied the table";
  EXPECT_EQ(KV_AnimResSetCount(), 2);
  KV_AnimSimClearAll();
  // A file that cannot be opened is reported with 13, and the empty table keeps its 2 rows.
  EXPECT_EQ(KV_AnimSimLoad((dir_ + "missing.sim").c_str()), 13);
  EXPECT_EQ(Rows(), 2);
  // A file of the oldest version: its rows take the trajectory's defaults.
  const std::string old = File("old.sim");
  // This version stores no modes and no tolerance for a row. They are filled in from the
  // trajectory: positions considered, orientation not available, tolerance 0.00.
  std::ofstream(old) << "ANIMRES_V1.0\n1\n0\n" << kHand << "\n" << kHand << " 20441\n";
  ASSERT_EQ(KV_AnimSimLoad(old.c_str()), 0);
  ASSERT_EQ(Rows(), 3);
  EXPECT_EQ(Code(2, 4), 1);
  EXPECT_EQ(Code(2, 6), -1);
  EXPECT_EQ(Cell(2, 5), "0.00");
  EXPECT_EQ(Code(2, 7), RESTR_ACTIVE);
  EXPECT_FALSE(BdmGetBooleanIdx(table_, DMA_active, 2, 1));  // rows of a file are not selected
}

TEST_F(AnimSimTest, AStopInTheProgressWindowEndsTheComputationWith118) {
  tTrajectory* path = HandPath();
  ASSERT_EQ(KV_InsertAnimRestriction(man_, kHand, kHand, 1, 2.0, -1, RESTR_ACTIVE), 0);
  Option("GB_Options.CB_PrePosition", false);
  Field("GB_Frames.ET_Frames", "10");
  // The abort button as the program binds it; the user's press waits in the
  // queue for the progress window's first report.
  static const DM_FuncMap kAbort[] = {
      {"KV_UpdateProgressAbort", OneInt<KV_UpdateProgressAbort>, nullptr}};
  DM_BindFunctions(kAbort, 1, 0, 0, 0);
  // Queued before the computation starts. Nothing handles it until the run's progress report
  // processes events, so the stop arrives early in the run in a repeatable way.
  DM_QueueEvent(Id("W_KV_UpdateProgress.PB_Abort"), DM_EV_select, 0);
  EXPECT_EQ(KV_ComputeAnimation(), 118);
  EXPECT_TRUE(Shown("cancelled"));
  EXPECT_EQ(KV_AnimSimIsBusy(), 0);
  double first[3];
  ASSERT_EQ(KV_TrajAdminEvalAtTime(path, 1, first), 0);
  // The end of the path worked out from its start, 180.3 mm away. A hand still more than 100 mm
  // short of it has covered less than about 80 mm, so the run cannot have reached its last frame.
  const double end[3] = {first[0] + 150, first[1], first[2] + 100};
  EXPECT_GT(Distance(At(kHand), end), 100.0) << "the run stopped before its end";
}

TEST_F(AnimSimTest, ABatchJobLoadsAndComputesAndTheRecordedMacroReplaysIt) {
  const t3DPoint h = At(kHand);
  const double end[3] = {h.x + 150, h.y, h.z + 100};
  const std::string trajectories = File("hand.trj"), restrictions = File("hand.sim");
  char text[512];
  // The trajectory file names the path and its geometry, then the number of support points and for
  // each of them its time and position. The six decimals of %f keep the goals far closer than the
  // 2 mm tolerance.
  std::snprintf(text, sizeof text,
                "TRAJECTORY_V1.2\n1\n%s; %s_C\n2\n1.000000; %f, %f, %f\n10.000000; %f, %f, %f\n",
                kHand, kHand, h.x, h.y, h.z, end[0], end[1], end[2]);
  std::ofstream(trajectories) << text;
  // Unlike the oldest version, this one gives the position mode, the tolerance and the orientation
  // mode after the trajectory name and puts the state on a line of its own.
  std::ofstream(restrictions) << "ANIMRES_V1.2\n1\n0\n"
                              << kHand << "\n"
                              << kHand << " 1 2.000000 -1\n20441\n";
  Option("GB_Options.CB_PrePosition", false);
  Field("GB_Frames.ET_Frames", "10");
  Tcl_Interp* interp = Tcl_CreateInterp();
  ASSERT_EQ(KV_MacroInstallBuiltins(interp), 0);
  // A Tcl error gets the prefix "error: ", so comparing with "0" fails and prints the Tcl message.
  // Otherwise a script error could not be told from a command's result.
  auto eval = [&](const std::string& script) {
    const int rc = Tcl_Eval(interp, script.c_str());
    return std::string(rc == TCL_OK ? "" : "error: ") + Tcl_GetStringResult(interp);
  };
  KV_MacroSetState(MACRO_STATE_RECORDING);
  // The braces keep Tcl from substituting anything inside the path, whatever characters the
  // temporary directory's name contains.
  EXPECT_EQ(eval("LoadTrajectories {" + trajectories + "}"), "0");
  EXPECT_EQ(eval("LoadAnimRestrictions {" + restrictions + "}"), "0");
  EXPECT_EQ(Rows(), 3);
  EXPECT_EQ(eval("StartAnimSim"), "0") << (boxes_.empty() ? "" : boxes_.back());
  KV_MacroSetState(MACRO_STATE_IDLE);
  EXPECT_LT(Distance(At(kHand), end), 2.0 + 1e-3);
  // The blocks reach the macro editor at its event (the computation's
  // progress reports run the event loop); the rest is still pending.
  KV_MacroPutExtEvent();
  // GNU's short ?: turns a null content into an empty string; constructing a std::string from a
  // null pointer is undefined.
  const std::string recorded = BdmGetStringEx(Id("W_KV_Macro.ET_Macro"), DMA_content, 0, 0) ?: "";
  const size_t a = recorded.find("LoadTrajectories"), b = recorded.find("LoadAnimRestrictions"),
               c = recorded.find("StartAnimSim");
  ASSERT_NE(a, std::string::npos) << recorded;
  ASSERT_NE(b, std::string::npos) << recorded;
  ASSERT_NE(c, std::string::npos) << recorded;
  // The order is part of what is recorded: the restrictions refer to the trajectories by name, and
  // the computation needs both.
  EXPECT_LT(a, b);
  EXPECT_LT(b, c);
  // The recording replays: the same three commands from an empty start.
  KV_MacroRecordDiscard();
  KV_AnimSimClearAll();
  KV_DeleteAllTrajectories(nullptr);
  ASSERT_EQ(KV_AnimSimPickBodyPoint(kHand), 0);  // a row the replay replaces
  // The replay loads into a table that already has a row, so it asks, and Replace is the scripted
  // answer. The count of 3 afterwards shows that the picked row has gone.
  presses_ = {1};
  EXPECT_EQ(eval(recorded), "0");
  EXPECT_EQ(Rows(), 3);
  EXPECT_EQ(Cell(2, 3), kHand);
  Tcl_DeleteInterp(interp);
}

TEST_F(AnimSimTest, AnUnreachablePathIsComputedWithWarnings) {
  // The feet and hip point held: the manikin cannot walk to the path.
  for (const char* point : {"FUR_3_6", "FUL_3_6", "PHPT"}) {
    const t3DPoint p = At(point);
    long id = 0;
    ASSERT_EQ(KVS_DefineFixRestri(man_, point, p.x, p.y, p.z, 1, "", 0, &id), KVSERR_OK);
  }
  const t3DPoint h = At(kHand);
  // The goals lie 3000 mm in front of the hand, well beyond an arm's reach while the feet are held
  // in place.
  Drawn("FAR", {1, 2}, {{h.x + 3000, h.y, h.z}, {h.x + 3000, h.y, h.z + 100}});
  ASSERT_EQ(KV_InsertAnimRestriction(man_, kHand, "FAR", 1, 0, -1, RESTR_ACTIVE), 0);
  Option("GB_Options.CB_PrePosition", false);
  Field("GB_Frames.ET_Frames", "2");
  // Both frames computed (each retried without pre-positioning), neither
  // fulfilled: message 52 lists them.
  EXPECT_EQ(KV_ComputeAnimation(), 0);
  // Frames that miss their goals do not make the computation fail. It returns 0, and the message
  // with the frame numbers is the sign for the user.
  EXPECT_TRUE(Shown("completely: 1,2")) << (boxes_.empty() ? "" : boxes_.back());
}

TEST_F(AnimSimTest, KeyFrameSegmentsShareOneProgressWindow) {
  tTrajectory* path = HandPath();
  ASSERT_EQ(KV_InsertAnimRestriction(man_, kHand, kHand, 1, 2.0, -1, RESTR_ACTIVE), 0);
  Option("GB_Options.CB_PrePosition", false);
  Field("GB_Frames.ET_Frames", "3");
  const DM_ID progress = Id("W_KV_UpdateProgress");
  // Segments count from 0, so with two of them the index 2 is out of range and is refused with 3
  // before anything is computed.
  EXPECT_EQ(KV_ComputeAnimationForKFMS(2, 2, nullptr, 0.2, 0.2), 3);
  ASSERT_EQ(KV_ComputeAnimationForKFMS(0, 2, nullptr, 0.2, 0.2), 0);
  // The first segment must leave the window open and the last one must close it, so the caller has
  // to run the segments in order and up to the last.
  EXPECT_TRUE(BdmGetBoolean(progress, DMA_visible, 0)) << "open for the next segment";
  EXPECT_EQ(std::string(BdmGetStringEx(progress, DMA_title, 0, 0)), "Key-frame motion simulation");
  ASSERT_EQ(KV_ComputeAnimationForKFMS(1, 2, nullptr, 0.2, 0.2), 0);
  EXPECT_FALSE(BdmGetBoolean(progress, DMA_visible, 0));
  double end[3];
  ASSERT_EQ(KV_TrajAdminEvalAtTime(path, 10, end), 0);
  EXPECT_LT(Distance(At(kHand), end), 2.0 + 1e-3);
}

}  // namespace animsim_test
