// The posture calculation with the seat on the standard Man in the contact
// contour's seated posture and a seat of a cushion surface and a back line
// around him: the run ends with the hip joint point over the sunk cushion,
// as one undo step that restores the posture; a parameter file that does
// not read stops it with message 23 and changes nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/motion/motionlib.h"
#include "app/shell/automove.h"
#include "app/tests/geoenv_fixture.h"
#include "app/toolkit/kvprogress.h"
#include "app/vehicle/autmov_seatinteraction.h"
#include "app/vehicle/korvel_sitzt_init_process.h"
#include "app/vehicle/seatdefwindow.h"
#include "base/baseutils.h"
#include "base/str.h"
#include "geom/kgs.h"
#include "ngkernel/flat_interface/kvs.h"
#include "testsupport/scoped_env.h"

namespace seatinteraction_test {

const std::string kSitzt = std::string(KORVEL_SOURCE_DIR) + "/runtime/korvel_sitzt";

class SeatInteractionTest : public GeoEnvTest {
 protected:
  void SetUp() override {
    GeoEnvTest::SetUp();
    if (HasFatalFailure()) return;
    sitzt_ = std::make_unique<korvel_test::ScopedEnv>("KORVEL_SITZT", kSitzt);
    // Per test: the tests run side by side.
    dir_ = std::string(::testing::TempDir()) + "/seatinteraction_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::create_directories(dir_);
    local_ = std::make_unique<korvel_test::ScopedEnv>("LOCAL_DIR", dir_);
    ASSERT_EQ(KTCont_process_TamberContourInitDirs(), 0);
    ASSERT_EQ(
        KVS_LoadDataSet(man_, (kSitzt + "/tambercontour/model/KTCont.pos").c_str(), DST_POSTURE),
        KVSERR_OK);
    // Facing −x, as in a vehicle: the back lies at the greater x.
    ASSERT_EQ(KVS_RotateManikin(man_, 180, AOR_GLOBAL_Z), KVSERR_OK);
    KV_SeatStiffnessNew();
    ASSERT_EQ(0, KV_SeatDefInit());
    Parameters("");
  }
  void TearDown() override {
    KV_SeatStiffnessNew();
    std::filesystem::remove(dir_ + "/KSParameter.txt");
    local_.reset();
    sitzt_.reset();
    KTCont_process_TamberContourInitDirs();
    GeoEnvTest::TearDown();
  }
  // The installed file with the stages of this test, and `extra` replaced.
  void Parameters(const std::string& broken,
                  const std::vector<std::pair<std::string, std::string>>& edits = {}) {
    std::ifstream in(kSitzt + "/WP3/KinematicSimulation/KSParameter.txt");
    std::stringstream s;
    s << in.rdbuf();
    std::string t = s.str();
    for (const char* key :
         {"calculate_thigh_inclination", "calculate_torso_posture", "calculate_total_posture"}) {
      const size_t at = t.find(std::string(key) + " = 1");
      if (at != std::string::npos) t.replace(at, std::strlen(key) + 4, std::string(key) + " = 0");
    }
    if (!broken.empty()) t.replace(t.find("eps_grid = 5"), 12, broken);
    for (const auto& [from, to] : edits) t.replace(t.find(from), from.size(), to);
    std::ofstream(dir_ + "/KSParameter.txt") << t;
  }
  t3DPoint Point(const char* name) {
    double v[3] = {0, 0, 0};
    EXPECT_EQ(0, KV_MotionLibGetBodyPointCoords(name, man_, v)) << name;
    return {v[0], v[1], v[2]};
  }
  std::vector<double> Angles() {
    std::vector<double> out;
    tListObject list{};
    EXPECT_EQ(KVS_GetJointAngleList(man_, &list.joints), KVSERR_OK);
    for (int i = 0; i < list.joints.count; ++i)
      for (int k = 0; k < 3; ++k) out.push_back(list.joints.angles[i][k]);
    DestroyListObjectCont(&list, LT_JOINTS);
    return out;
  }
  static unsigned long Line(const char* name, t3DPoint a, t3DPoint b) {
    ScopedGeoObject o;
    o.r.type = GT_BSPLINE_CURVE;
    tBSplineCurve& c = o.r.data.bsplineCurve;
    c.bspType = BT_POLYNOMIAL;
    c.order = 2;
    c.numOfKnots = 4;
    c.knots = static_cast<double*>(MemAlloc0F2(4 * sizeof(double), __FILE__, __LINE__));
    c.knots[2] = c.knots[3] = 1;
    c.numOfControlPts = 2;
    c.controlPts = static_cast<t3DPoint*>(MemAlloc0F2(2 * sizeof(t3DPoint), __FILE__, __LINE__));
    c.controlPts[0] = a;
    c.controlPts[1] = b;
    c.weights = static_cast<double*>(MemAlloc0F2(2 * sizeof(double), __FILE__, __LINE__));
    c.weights[0] = c.weights[1] = 1;
    c.tmax = 1;
    long global = 0, local = 0;
    EXPECT_EQ(0, KV_UtilCreateGeoObjectWithNameOnAnyLayer(&o.r, 0, &global, &local, name, 0));
    return static_cast<unsigned long>(global);
  }
  // The seat under and behind the hip joint point G, the manikin facing
  // `forward` (±1 along x): the cushion a straight middle line at G.z − 120,
  // the back a line 150 behind G; the stiffness models in place.
  void Seat() {
    const t3DPoint g = Point("GHZ"), knee = Point("GKNR");
    const double f = knee.x > g.x ? 1 : -1;
    const double y = g.y, z0 = g.z - 120;
    SeatDefRecords r;
    SeatDefKinematics& k = r.kinematics;
    auto at = [&](double dx, double dz) { return t3DPoint{g.x + f * dx, y, z0 + dz}; };
    k.s1 = at(-150, -300);
    k.s2 = at(250, -300);
    k.w1 = at(-150, 0);
    k.w2 = at(250, 0);
    k.k = at(-100, 20);
    k.l = at(-170, 20);
    k.s1Defined = k.s2Defined = k.w1Defined = k.w2Defined = k.kDefined = k.lDefined = 1;
    k.heightAdjustmentKind = 1;
    SeatDefAdjustmentParameters& a = r.parameters;
    a.longitudinalMode = 1;
    a.frontTrackLength = 100;
    a.backTrackLength = 50;
    a.frontTrackLengthValid = a.backTrackLengthValid = 1;
    a.heightDegree = {90, 60, 120, 1, 1, 1, 1};
    a.backAngle = {20, 0, 40, 1, 1, 1, 1};
    a.cushionAngle = {10, 0, 20, 1, 1, 1, 1};
    a.heightUnit = 1;
    std::strcpy(r.stiffness.backKey, "undefined");
    std::strcpy(r.stiffness.cushionKey, "undefined");
    r.stiffness.backKeyKind = r.stiffness.cushionKeyKind = 1;
    r.current = {0, 90, 20, 10, 1, 1, 1, 1, ""};
    for (int i = 0; i < 4; ++i) r.preferences.layer[i] = i;
    KV_SeatDefWriteWindow(r);
    Line("CUSHION_LINE", at(-160, 0), at(260, 0));
    Line("BACK_LINE", at(-170, 20), at(-300, 1000));
    ASSERT_EQ(0, KV_SeatDefGeometryPicked(0, "BACK_LINE"));
    ASSERT_EQ(0, KV_SeatDefGeometryPicked(1, "CUSHION_LINE"));
    ASSERT_EQ(0, KV_SeatDefApply(0));
    Stiffness();
  }
  // The stiffness models of the seats: a linear back and the cushion's
  // origin model, both calibrated.
  static void Stiffness() {
    SeatStiffnessState& s = KV_SeatStiffnessState();
    s.back.defined = s.back.calibrated = 1;
    s.back.rows = s.back.cols = 1;
    s.back.degree = 1;
    s.back.angle = 20;
    s.back.points.assign(1, std::vector<SeatStiffnessPoint>(1));
    s.back.points[0][0].coefficients = {0.01};
    SeatCushionOriginStiffness& o = s.cushionOrigin;
    o.defined = o.calibrated = 1;
    o.maxPressure[0] = o.maxPressure[1] = 1e9;
    o.seatCushionAngle = 10;
  }
  std::unique_ptr<korvel_test::ScopedEnv> sitzt_, local_;
  t3DPoint hip_{0, 0, 0};
  std::string dir_;
};

TEST_F(SeatInteractionTest, HipOnTheSunkCushionAsOneUndoStep) {
  Seat();
  if (HasFatalFailure()) return;
  SeatDefData seat{};
  ASSERT_EQ(0, KV_SeatDefGetDefinition(&seat));
  const std::vector<double> before = Angles();
  tAnimParam options{};
  options.forceMode = FB_ENABLED;
  options.selfPenetration = RESTR_INACTIVE;
  options.comfortOpt = COMFORT_OPT_OFF;
  options.prepositionMode = PS_PREPOSITION_OFF;
  t3DPoint hip[2];
  const double sinking[2] = {-15, -35};  // the cushion's compression
  for (int run = 0; run < 2; ++run) {
    KV_SeatStiffnessState().cushionOrigin.c[0] = sinking[run];
    const int undo = KV_UndoCount();
    long diag = 0;
    ASSERT_EQ(0, KV_AutoMove(man_, &options, &diag, 1, 1, 1)) << run;
    hip[run] = Point("GHZ");
    EXPECT_EQ(undo + 1, KV_UndoCount());
    EXPECT_FALSE(Angles() == before);
    // One undo step puts the posture back.
    ASSERT_EQ(0, KV_Undo(1));
    const std::vector<double> back = Angles();
    ASSERT_EQ(before.size(), back.size());
    for (size_t i = 0; i < back.size(); ++i) EXPECT_NEAR(before[i], back[i], 1e-9) << i;
  }
  // "GHZ" follows the cushion's compression down, over the cushion line's
  // rear end (the back lies behind it) and in the seat's plane.
  EXPECT_NEAR(sinking[1] - sinking[0], hip[1].z - hip[0].z, 1e-3);
  EXPECT_NEAR(hip[0].x, hip[1].x, 1e-3);
  // In front of the back, over the cushion.
  EXPECT_LT(hip[0].x, seat.points[5].x);
  EXPECT_GT(hip[0].x, seat.points[3].x);
  hip_ = hip[0];
  EXPECT_NEAR(seat.points[2].y, hip[0].y, 1e-3);
  EXPECT_GT(hip[0].z, seat.points[2].z + sinking[0]);
}

// Moving the buttocks against the back: the pelvis depth scanned in steps
// of 30 around the contour's, "GHZ" ending at one of the three candidates;
// the bisection ends inside the interval.
TEST_F(SeatInteractionTest, ButtocksMovedAgainstTheBack) {
  Seat();
  if (HasFatalFailure()) return;
  tAnimParam options{};
  long diag = 0;
  ASSERT_EQ(0, KV_AutoMove(man_, &options, &diag, 1, 1, 1));
  const t3DPoint plain = Point("GHZ");
  ASSERT_EQ(0, KV_Undo(1));
  BdmSetBoolean(Id("W_KV_DefSeatInteraction.CB_MoveButtockToBack"), DMA_active, 0, true);
  Parameters("", {{"increment = 5", "increment = 30"}});
  ASSERT_EQ(0, KV_AutoMove(man_, &options, &diag, 1, 1, 1));
  const double moved = Point("GHZ").x - plain.x;
  EXPECT_TRUE(std::fabs(moved) < 1e-3 || std::fabs(std::fabs(moved) - 30) < 1e-3) << moved;
  ASSERT_EQ(0, KV_Undo(1));
  Parameters("", {{"use_interval_nesting = 0", "use_interval_nesting = 1"}});
  ASSERT_EQ(0, KV_AutoMove(man_, &options, &diag, 1, 1, 1));
  EXPECT_LE(std::fabs(Point("GHZ").x - plain.x), 30 + 1e-3);
  BdmSetBoolean(Id("W_KV_DefSeatInteraction.CB_MoveButtockToBack"), DMA_active, 0, false);
}

TEST_F(SeatInteractionTest, CancelRestoresThePostureBitwise) {
  Seat();
  if (HasFatalFailure()) return;
  const std::vector<double> before = Angles();
  const t3DPoint g = Point("GHZ");
  const int undo = KV_UndoCount();
  // The abort button pressed as soon as the progress runs its events.
  static const DM_FuncMap kAbort[] = {
      {"KV_UpdateProgressAbort", OneInt<KV_UpdateProgressAbort>, nullptr}};
  DM_BindFunctions(kAbort, 1, 0, 0, 0);
  DM_QueueEvent(Id("W_KV_UpdateProgress.PB_Abort"), DM_EV_select, 0);
  tAnimParam options{};
  long diag = 0;
  EXPECT_EQ(118, KV_AutoMove(man_, &options, &diag, 1, 1, 1));
  EXPECT_TRUE(Angles() == before);
  const t3DPoint after = Point("GHZ");
  EXPECT_TRUE(after.x == g.x && after.y == g.y && after.z == g.z);
  EXPECT_EQ(undo, KV_UndoCount());
  EXPECT_EQ(0, KV_GetAutoMoveState());
  KV_UpdateProgressAbort(0);
}

// The torso stage against the back and the kinematic points file: the
// header once, one line per run with the seat's four points.
TEST_F(SeatInteractionTest, TorsoAgainstTheBackAndKinematicPoints) {
  Seat();
  if (HasFatalFailure()) return;
  Parameters("", {{"delta_torso_angle = -5 5 1", "delta_torso_angle = -2 2 2"},
                  {"lumbar_curvature = 0 1 0.1", "lumbar_curvature = 0 1 0.3"}});
  {
    std::ifstream in(dir_ + "/KSParameter.txt");
    std::stringstream t;
    t << in.rdbuf();
    std::string text = t.str();
    text.replace(text.find("calculate_torso_posture = 0"), 27, "calculate_torso_posture = 1");
    std::ofstream(dir_ + "/KSParameter.txt") << text;
  }
  const std::string points = dir_ + "/kinematic_points.csv";
  std::filesystem::remove(points);
  korvel_test::ScopedEnv print("KORVEL_SITZT_PRINT_KINEMATIC_POINTS", points);
  tAnimParam options{};
  long diag = 0;
  double before = 0, tmin = 0, tmax = 0;
  long state = 0;
  ASSERT_EQ(KVS_GetTorsoAngleData(man_, &tmin, &tmax, &before, &state), KVSERR_OK);
  ASSERT_EQ(0, KV_AutoMove(man_, &options, &diag, 1, 1, 1));
  double after = 0;
  ASSERT_EQ(KVS_GetTorsoAngleData(man_, &tmin, &tmax, &after, &state), KVSERR_OK);
  EXPECT_NE(before, after);  // the torso was placed against the back
  {
    ASSERT_EQ(0, KV_AutoMove(man_, &options, &diag, 1, 1, 1));
    std::ifstream in(points);
    std::string header, line1, line2, extra;
    std::getline(in, header);
    std::getline(in, line1);
    std::getline(in, line2);
    EXPECT_FALSE(std::getline(in, extra));
    EXPECT_EQ("SEATTRACK_REAR;;;SEATCUSHION_REAR;;;SEATTRACK_FRONT;;;SEATCUSHION_FRONT;;;", header);
    SeatDefData seat{};
    ASSERT_EQ(0, KV_SeatDefGetDefinition(&seat));
    char want[256];
    std::snprintf(want, sizeof want, "%.1f; %.1f; %.1f; ", seat.points[0].x, seat.points[0].y,
                  seat.points[0].z);
    EXPECT_EQ(0u, line1.find(want)) << line1;
    EXPECT_EQ(line1, line2);
  }
}

TEST_F(SeatInteractionTest, BadParameterFileChangesNothing) {
  Seat();
  if (HasFatalFailure()) return;
  Parameters("eps_grid = 0");
  const std::vector<double> before = Angles();
  tAnimParam options{};
  long diag = 0;
  EXPECT_EQ(23, KV_AutoMove(man_, &options, &diag, 1, 1, 1));
  EXPECT_TRUE(Angles() == before);
  EXPECT_EQ(0, KV_GetAutoMoveState());
  double v[3] = {0, 0, 0};
  EXPECT_EQ(23, KV_MotionLibGetBodyPointCoords("NO_SUCH_POINT", man_, v));
}

// The whole posture after the stages: pelvis and legs held, so "GHZ" and
// every leg joint keep the angles of the run without it; one undo step and
// the pelvis restriction of the task come back.  With favour seat back the
// lumbar joints are held as well.
TEST_F(SeatInteractionTest, WholePostureHoldsPelvisAndLegs) {
  Seat();
  if (HasFatalFailure()) return;
  auto legs = [&] {
    std::vector<double> out;
    const t3DPoint g = Point("GHZ");
    out.insert(out.end(), {g.x, g.y, g.z});
    for (const char* name : {"GHUL", "GHUR", "GKNL", "GKNR", "GLK", "GLL", "GBL", "GBB"}) {
      long joint = 0;
      t3DAngle a{};
      EXPECT_EQ(KVS_MapName2Id(man_, MPM_JOINT, name, &joint), KVSERR_OK) << name;
      EXPECT_EQ(KVS_GetJointAngles(man_, joint, &a), KVSERR_OK) << name;
      out.insert(out.end(), {a[0], a[1], a[2]});
    }
    return out;
  };
  auto pelvis = [&] {
    tPelvisRestrictions p{};
    tGripRestrictions grips{};
    tRestrictionList joints{}, fixes{}, targets{}, limits{};
    EXPECT_EQ(KVS_GetRestrictions(man_, &p, &joints, &grips, &fixes, &targets, &limits), KVSERR_OK);
    std::vector<long> out(p.rotation.fixed, p.rotation.fixed + 3);
    out.insert(out.end(), p.translation.fixed, p.translation.fixed + 3);
    out.push_back(p.rotation.state);
    out.push_back(joints.count);
    return out;
  };
  tAnimParam options{};
  long diag = 0;
  BdmSetBoolean(Id("W_KV_DefSeatInteraction.CB_FavorSeatBack"), DMA_active, 0, true);
  ASSERT_EQ(0, KV_AutoMove(man_, &options, &diag, 1, 1, 1));
  const std::vector<double> without = legs();
  ASSERT_EQ(0, KV_Undo(1));
  const std::vector<double> before = Angles();
  const std::vector<long> task = pelvis();
  Parameters("", {{"calculate_total_posture = 0", "calculate_total_posture = 1"}});
  const int undo = KV_UndoCount();
  ASSERT_EQ(0, KV_AutoMove(man_, &options, &diag, 1, 1, 1));
  const std::vector<double> with = legs();
  ASSERT_EQ(without.size(), with.size());
  for (size_t i = 0; i < with.size(); ++i) EXPECT_NEAR(without[i], with[i], 1e-6) << i;
  EXPECT_EQ(task, pelvis());
  EXPECT_EQ(0, KV_SeatPelvisDepth());
  EXPECT_EQ(undo + 1, KV_UndoCount());
  ASSERT_EQ(0, KV_Undo(1));
  EXPECT_TRUE(Angles() == before);
  // Without favour seat back both variants run; the legs are held in each
  // and variant 0's optimal angles leave the posture model as it was.
  BdmSetBoolean(Id("W_KV_DefSeatInteraction.CB_FavorSeatBack"), DMA_active, 0, false);
  long model = 0, after = 0;
  ASSERT_EQ(KVS_GetPostureModel(man_, &model), KVSERR_OK);
  ASSERT_EQ(0, KV_AutoMove(man_, &options, &diag, 1, 1, 1));
  ASSERT_EQ(KVS_GetPostureModel(man_, &after), KVSERR_OK);
  EXPECT_EQ(model, after);
  const std::vector<double> both = legs();
  for (size_t i = 0; i < 3 * 5; ++i) EXPECT_NEAR(without[i], both[i], 1e-6) << i;
  EXPECT_EQ(task, pelvis());
  ASSERT_EQ(0, KV_Undo(1));
  EXPECT_TRUE(Angles() == before);
}

// The pelvis backup keeps three restrictions: a fourth push is ignored and
// each pop sets the saved degrees of freedom back.
TEST_F(SeatInteractionTest, PelvisBackupStack) {
  auto fixed = [&] {
    tPelvisRestrictions p{};
    tGripRestrictions grips{};
    tRestrictionList joints{}, fixes{}, targets{}, limits{};
    EXPECT_EQ(KVS_GetRestrictions(man_, &p, &joints, &grips, &fixes, &targets, &limits), KVSERR_OK);
    const std::vector<long> flags{p.rotation.fixed[0],    p.rotation.fixed[1],
                                  p.rotation.fixed[2],    p.translation.fixed[0],
                                  p.translation.fixed[1], p.translation.fixed[2]};
    for (char** text : {&p.rotation.condition, &p.translation.condition, &grips.right.condition,
                        &grips.left.condition})
      if (*text) StrFreeF2(text, __FILE__, __LINE__);
    for (tRestrictionList* list : {&joints, &fixes, &targets, &limits}) {
      tListObject object{};
      object.restrictions = *list;
      DestroyListObjectCont(&object, LT_RESTRICTIONS);
    }
    return flags;
  };
  const std::vector<long> start = fixed();
  KV_SeatPelvisPush(man_);
  tPelvisDOFs one{};
  for (int k = 0; k < 3; ++k) one.rotation[k] = one.translation[k] = JF_FREE;
  one.translation[2] = JF_FIXED;
  long ids[2] = {-1, -1};
  ASSERT_EQ(KVS_SetPelvisDOFs(man_, &one, "", ids), KVSERR_OK);
  const std::vector<long> z = fixed();
  ASSERT_NE(start, z);
  KV_SeatPelvisHold(man_);  // the rotation held, the position free
  const std::vector<long> rotation = fixed();
  EXPECT_EQ((std::vector<long>{1, 1, 1, 0, 0, 0}), rotation);
  KV_SeatPelvisPush(man_);
  for (int k = 0; k < 3; ++k) one.rotation[k] = one.translation[k] = JF_FIXED;
  ASSERT_EQ(KVS_SetPelvisDOFs(man_, &one, "", ids), KVSERR_OK);
  KV_SeatPelvisPush(man_);  // the fourth: ignored
  EXPECT_EQ(3, KV_SeatPelvisDepth());
  for (const std::vector<long>* want : {&rotation, &z, &start}) {
    KV_SeatPelvisPop(man_);
    EXPECT_EQ(*want, fixed());
  }
  KV_SeatPelvisPop(man_);  // empty: nothing
  EXPECT_EQ(start, fixed());
  EXPECT_EQ(0, KV_SeatPelvisDepth());
}

// The automatic-movement window's button opens the seat interaction's
// options.
TEST_F(SeatInteractionTest, AutomaticMovementButtonOpensTheOptions) {
  const DM_ID options = Id("W_KV_DefSeatInteraction");
  BdmSetBoolean(options, DMA_visible, 0, false);
  ASSERT_TRUE(DM_QueueEvent(Id("W_KV_AutomaticMovement.PB_SeatInteractionDef"), DM_EV_select, 0));
  DM_EventLoop(1);
  EXPECT_TRUE(BdmGetBoolean(options, DMA_visible, 0));
  BdmSetBoolean(options, DMA_visible, 0, false);
}

// The thigh inclination without stiffness data: the pelvis and every joint
// off the legs keep the angles of the run without it, both hips turn alike
// (the standard Man is symmetric) to a new angle within their limits, and
// the run stays one undo step.
TEST_F(SeatInteractionTest, ThighInclinationTurnsOnlyTheLegs) {
  Seat();
  if (HasFatalFailure()) return;
  auto joint = [&](const char* name) {
    long id = 0;
    t3DAngle a{};
    EXPECT_EQ(KVS_MapName2Id(man_, MPM_JOINT, name, &id), KVSERR_OK) << name;
    EXPECT_EQ(KVS_GetJointAngles(man_, id, &a), KVSERR_OK) << name;
    return std::vector<double>{a[0], a[1], a[2]};
  };
  auto body = [&] {
    std::vector<double> out;
    const t3DPoint g = Point("GHZ");
    out.insert(out.end(), {g.x, g.y, g.z});
    for (const char* name : {"GLK", "GLL", "GBL", "GBB", "GHZ"}) {
      const std::vector<double> a = joint(name);
      out.insert(out.end(), a.begin(), a.end());
    }
    return out;
  };
  tAnimParam options{};
  long diag = 0;
  ASSERT_EQ(0, KV_AutoMove(man_, &options, &diag, 1, 1, 1));
  const std::vector<double> without = body();
  const std::vector<double> hipWithout = joint("GHUL");
  ASSERT_EQ(0, KV_Undo(1));
  const std::vector<double> before = Angles();
  Parameters("", {{"calculate_thigh_inclination = 0", "calculate_thigh_inclination = 1"}});
  const int undo = KV_UndoCount();
  ASSERT_EQ(0, KV_AutoMove(man_, &options, &diag, 1, 1, 1));
  const std::vector<double> with = body();
  ASSERT_EQ(without.size(), with.size());
  for (size_t i = 0; i < with.size(); ++i) EXPECT_NEAR(without[i], with[i], 1e-6) << i;
  const std::vector<double> left = joint("GHUL"), right = joint("GHUR");
  EXPECT_NEAR(left[2], right[2], 1e-6);
  EXPECT_GT(std::fabs(left[2] - hipWithout[2]), 1e-3);
  long hip = 0;
  t3DDof dof{};
  ASSERT_EQ(KVS_MapName2Id(man_, MPM_JOINT, "GHUL", &hip), KVSERR_OK);
  ASSERT_EQ(KVS_GetJointAngleLimits(man_, hip, &dof), KVSERR_OK);
  EXPECT_GE(left[2], dof.dofLimits[2][0] - 1e-6);
  EXPECT_LE(left[2], dof.dofLimits[2][1] + 1e-6);
  EXPECT_EQ(0, KV_SeatPelvisDepth());
  EXPECT_EQ(undo + 1, KV_UndoCount());
  ASSERT_EQ(0, KV_Undo(1));
  EXPECT_TRUE(Angles() == before);
}

// The regression target of the longitudinal adjustment: c·M + b + x of the
// right foot point for the standard Man, moving with the manikin; with the
// regression on, the run sets another adjustment than without it.
TEST_F(SeatInteractionTest, SeatHorizontalRegression) {
  tManState state{};
  ASSERT_EQ(KVS_GetManState(man_, &state), KVSERR_OK);
  kvsFreeString(&state.shoeModel);
  ASSERT_EQ(state.gender, GENDER_MAN);
  double x = 0;
  ASSERT_EQ(0, KV_SeatRegressionTarget(man_, &x));
  EXPECT_NEAR(0.35170051 * state.leadMeasures[0] + 241.5718678 + Point("FBR_0_5").x, x, 1e-9);
  const t3DPoint by{100, 0, 0};
  ASSERT_EQ(KVS_TranslateManikin(man_, AM_INCREMENTAL, &by, 0), KVSERR_OK);
  double moved = 0;
  ASSERT_EQ(0, KV_SeatRegressionTarget(man_, &moved));
  EXPECT_NEAR(x + 100, moved, 1e-6);
  const t3DPoint back{-100, 0, 0};
  ASSERT_EQ(KVS_TranslateManikin(man_, AM_INCREMENTAL, &back, 0), KVSERR_OK);
  Seat();
  if (HasFatalFailure()) return;
  SeatDefData seat{};
  ASSERT_EQ(0, KV_SeatDefGetDefinition(&seat));
  const double start = seat.longitudinal;
  BdmSetBoolean(Id("W_KV_DefSeatInteraction.CB_DetSeatLongAdj"), DMA_active, 0, true);
  tAnimParam options{};
  long diag = 0;
  double adjustment[2] = {0, 0};
  for (int regression = 0; regression < 2; ++regression) {
    if (regression)
      Parameters("", {{"use_seat_horizontal_adjustment_regression = 0",
                       "use_seat_horizontal_adjustment_regression = 1"}});
    ASSERT_EQ(0, KV_AutoMove(man_, &options, &diag, 1, 1, 1)) << regression;
    ASSERT_EQ(0, KV_SeatDefGetDefinition(&seat));
    adjustment[regression] = seat.longitudinal;
    ASSERT_EQ(0, KV_Undo(1));
    KV_SeatDefSetLongAdj(start, 0);
  }
  EXPECT_GT(std::fabs(adjustment[1] - adjustment[0]), 0.05);
  BdmSetBoolean(Id("W_KV_DefSeatInteraction.CB_DetSeatLongAdj"), DMA_active, 0, false);
}

// A left knee held by a fixed point: its hip fixation breaks the fixation,
// so the left leg goes on to the thigh plane and the last step; afterwards
// the task holds exactly the restrictions it held before, the plane is
// gone, and the undo step restores the posture.
TEST_F(SeatInteractionTest, ThighInclinationOfAHeldKneeRunsEveryStep) {
  Seat();
  if (HasFatalFailure()) return;
  const t3DPoint k = Point("GKNL");
  long id = 0;
  ASSERT_EQ(KVS_DefineFixRestri(man_, "GKNL", k.x, k.y, k.z, 0, "", 0, &id), KVSERR_OK);
  // A steeper target thigh angle than the seated one: step 2 goes on; the
  // angle grows with the thigh load, so θ3 (three times the load) ≠ θ1.
  KV_SeatStiffnessState().cushionOrigin.c[1] = 15;
  KV_SeatStiffnessState().cushionOrigin.cy[1] = 0.002;
  Parameters("", {{"calculate_thigh_inclination = 0", "calculate_thigh_inclination = 1"}});
  auto restrictions = [&] {
    long count = 0, plus = 0;
    EXPECT_EQ(KVS_GetNumRestrictions(man_, RT_ALL, &count, &plus), KVSERR_OK);
    return count;
  };
  const long task = restrictions();
  const std::vector<double> before = Angles();
  tAnimParam options{};
  long diag = 0;
  ASSERT_EQ(0, KV_AutoMove(man_, &options, &diag, 1, 1, 1));
  EXPECT_EQ(task, restrictions());
  unsigned long local = 0, object = 0;
  long type = 0, notFound = 0;
  KGS_GetTypeAndIdsByName("PLANE_FOR_LEFT_THIGH_ANGLE", &local, &type, &object, &notFound);
  EXPECT_TRUE(notFound);
  // The free right leg ends after step 1 at θ1 + 90, the held left one at
  // step 4's θ3 + 90 (each within the hip's limits); the targets differ.
  double theta1 = 0, theta3 = 0;
  KV_SeatThighTargets(&theta1, &theta3);
  EXPECT_GT(std::fabs(theta1 - theta3), 1) << theta1 << " " << theta3;
  auto hipZ = [&](const char* name, double target) {
    long hip = 0;
    t3DDof dof{};
    t3DAngle a{};
    EXPECT_EQ(KVS_MapName2Id(man_, MPM_JOINT, name, &hip), KVSERR_OK);
    EXPECT_EQ(KVS_GetJointAngleLimits(man_, hip, &dof), KVSERR_OK);
    EXPECT_EQ(KVS_GetJointAngles(man_, hip, &a), KVSERR_OK);
    EXPECT_NEAR(std::max(dof.dofLimits[2][0], std::min(dof.dofLimits[2][1], target)), a[2], 1e-6)
        << name;
    return a[2];
  };
  const double left = hipZ("GHUL", theta3 + 90), right = hipZ("GHUR", theta1 + 90);
  EXPECT_GT(std::fabs(left - right), 1);
  ASSERT_EQ(0, KV_Undo(1));
  EXPECT_TRUE(Angles() == before);
}

// A cancel inside the thigh stage, pressed on the automatic-movement
// window's Cancel button after the stage's first step: 118, the posture
// restored bit for bit, the stage's restrictions and plane gone, the pelvis
// backup empty and no undo entry.
struct CancelAt {
  DM_ID button = 0;
  int fired = -1;
  bool sensitive = false;
};
void PressCancelInStage(int percent, void* user) {
  CancelAt& c = *static_cast<CancelAt*>(user);
  if (c.fired >= 0 || percent <= 12 || percent >= 52) return;
  c.fired = percent;
  c.sensitive = BdmGetBoolean(c.button, DMA_sensitive, 0);
  DM_QueueEvent(c.button, DM_EV_select, 0);
}

TEST_F(SeatInteractionTest, CancelInsideTheThighStage) {
  Seat();
  if (HasFatalFailure()) return;
  const t3DPoint k = Point("GKNL");
  long id = 0;
  ASSERT_EQ(KVS_DefineFixRestri(man_, "GKNL", k.x, k.y, k.z, 0, "", 0, &id), KVSERR_OK);
  KV_SeatStiffnessState().cushionOrigin.c[1] = 20;
  Parameters("", {{"calculate_thigh_inclination = 0", "calculate_thigh_inclination = 1"}});
  long count = 0, plus = 0, after = 0;
  ASSERT_EQ(KVS_GetNumRestrictions(man_, RT_ALL, &count, &plus), KVSERR_OK);
  const std::vector<double> before = Angles();
  const t3DPoint g = Point("GHZ");
  const int undo = KV_UndoCount();
  static const DM_FuncMap kAbort[] = {
      {"KV_UpdateProgressAbort", OneInt<KV_UpdateProgressAbort>, nullptr}};
  DM_BindFunctions(kAbort, 1, 0, 0, 0);
  CancelAt cancel;
  cancel.button = Id("W_KV_AutomaticMovement.PB_Cancel");
  ASSERT_FALSE(BdmGetBoolean(cancel.button, DMA_sensitive, 0));
  KV_UpdateProgressSetHook(PressCancelInStage, &cancel);
  tAnimParam options{};
  long diag = 0;
  const int rc = KV_AutoMove(man_, &options, &diag, 1, 1, 1);
  KV_UpdateProgressSetHook(nullptr, nullptr);
  KV_UpdateProgressAbort(0);
  EXPECT_EQ(118, rc);
  EXPECT_GT(cancel.fired, 32);  // inside the stage, after its first step
  EXPECT_TRUE(cancel.sensitive);
  EXPECT_FALSE(BdmGetBoolean(cancel.button, DMA_sensitive, 0));
  EXPECT_TRUE(Angles() == before);
  const t3DPoint now = Point("GHZ");
  EXPECT_TRUE(now.x == g.x && now.y == g.y && now.z == g.z);
  EXPECT_EQ(undo, KV_UndoCount());
  ASSERT_EQ(KVS_GetNumRestrictions(man_, RT_ALL, &after, &plus), KVSERR_OK);
  EXPECT_EQ(count, after);
  EXPECT_EQ(0, KV_SeatPelvisDepth());
  unsigned long local = 0, object = 0;
  long type = 0, notFound = 0;
  KGS_GetTypeAndIdsByName("PLANE_FOR_LEFT_THIGH_ANGLE", &local, &type, &object, &notFound);
  EXPECT_TRUE(notFound);
}

// The longitudinal adjustment's posture call frees the pelvis fore and aft:
// a task that holds the pelvis's x gets the same adjustment as a free one,
// and keeps its pelvis restriction afterwards.
TEST_F(SeatInteractionTest, LongitudinalAdjustmentFreesThePelvisForeAndAft) {
  Seat();
  if (HasFatalFailure()) return;
  auto pelvis = [&] {
    tPelvisRestrictions p{};
    tGripRestrictions grips{};
    tRestrictionList joints{}, fixes{}, targets{}, limits{};
    EXPECT_EQ(KVS_GetRestrictions(man_, &p, &joints, &grips, &fixes, &targets, &limits), KVSERR_OK);
    std::vector<long> out(p.rotation.fixed, p.rotation.fixed + 3);
    out.insert(out.end(), p.translation.fixed, p.translation.fixed + 3);
    for (char** text : {&p.rotation.condition, &p.translation.condition, &grips.right.condition,
                        &grips.left.condition})
      if (*text) StrFreeF2(text, __FILE__, __LINE__);
    for (tRestrictionList* list : {&joints, &fixes, &targets, &limits}) {
      tListObject object{};
      object.restrictions = *list;
      DestroyListObjectCont(&object, LT_RESTRICTIONS);
    }
    return out;
  };
  SeatDefData seat{};
  ASSERT_EQ(0, KV_SeatDefGetDefinition(&seat));
  const double start = seat.longitudinal;
  BdmSetBoolean(Id("W_KV_DefSeatInteraction.CB_DetSeatLongAdj"), DMA_active, 0, true);
  tAnimParam options{};
  long diag = 0;
  double adjustment[2] = {0, 0};
  for (int held = 0; held < 2; ++held) {
    tPelvisDOFs dofs{};
    for (int k = 0; k < 3; ++k) dofs.rotation[k] = dofs.translation[k] = JF_FREE;
    dofs.translation[0] = held ? JF_FIXED : JF_FREE;
    long ids[2] = {-1, -1};
    ASSERT_EQ(KVS_SetPelvisDOFs(man_, &dofs, "", ids), KVSERR_OK);
    const std::vector<long> task = pelvis();
    ASSERT_EQ(held, task[3]);
    ASSERT_EQ(0, KV_AutoMove(man_, &options, &diag, 1, 1, 1)) << held;
    EXPECT_EQ(task, pelvis()) << held;
    EXPECT_EQ(0, KV_SeatPelvisDepth());
    ASSERT_EQ(0, KV_SeatDefGetDefinition(&seat));
    adjustment[held] = seat.longitudinal;
    ASSERT_EQ(0, KV_Undo(1));
    KV_SeatDefSetLongAdj(start, 0);
  }
  EXPECT_DOUBLE_EQ(adjustment[0], adjustment[1]);
  BdmSetBoolean(Id("W_KV_DefSeatInteraction.CB_DetSeatLongAdj"), DMA_active, 0, false);
}

// The example seat of the examples and the benchmark, made through the seat
// definition: a bicubic B-spline cushion (side bolsters 30 up) and back
// (sides 30 forward) around the mechanism plane y = 0, the manikin facing
// −x; picked, so that the middle lines are the plane sections; four-joint
// height mechanism, track, back and cushion angle ranges.  Written as the
// seat definition's own archive.  examples/data/make_seat_interaction runs
// this test with KORVEL_WRITE_EXAMPLE_SEAT naming the file to write.
const std::string kExampleSeat =
    std::string(KORVEL_SOURCE_DIR) + "/examples/data/seat_interaction.ksd";

unsigned long ExampleSurface(const char* name, t3DPoint (*pole)(int i, int j)) {
  ScopedGeoObject o;
  o.r.type = GT_BSPLINE_SURFACE;
  tBSplineSurface& b = o.r.data.bsplineSurface;
  b.bspType = BT_POLYNOMIAL;
  b.ordU = b.ordV = 4;
  b.numOfKnotsU = b.numOfKnotsV = 8;
  b.knotsU = static_cast<double*>(MemAlloc0F2(8 * sizeof(double), __FILE__, __LINE__));
  b.knotsV = static_cast<double*>(MemAlloc0F2(8 * sizeof(double), __FILE__, __LINE__));
  for (int i = 4; i < 8; ++i) b.knotsU[i] = b.knotsV[i] = 1;
  b.numOfControlPtsU = b.numOfControlPtsV = 4;
  b.controlPts = static_cast<t3DPoint**>(MemAlloc0F2(4 * sizeof(t3DPoint*), __FILE__, __LINE__));
  for (int i = 0; i < 4; ++i) {
    b.controlPts[i] = static_cast<t3DPoint*>(MemAlloc0F2(4 * sizeof(t3DPoint), __FILE__, __LINE__));
    for (int j = 0; j < 4; ++j) b.controlPts[i][j] = pole(i, j);
  }
  b.umax = b.vmax = 1;
  long global = 0, local = 0;
  EXPECT_EQ(0, KV_UtilCreateGeoObjectWithNameOnAnyLayer(&o.r, 0, &global, &local, name, 0));
  return static_cast<unsigned long>(global);
}

// Builds the example seat in the store and the seat definition window.
void MakeExampleSeat() {
  SeatDefRecords r;
  SeatDefKinematics& k = r.kinematics;
  k.s1 = {150, 0, -300};
  k.s2 = {-250, 0, -300};
  k.w1 = {150, 0, 0};
  k.w2 = {-250, 0, 0};
  k.k = {100, 0, 20};
  k.l = {170, 0, 20};
  k.s1Defined = k.s2Defined = k.w1Defined = k.w2Defined = k.kDefined = k.lDefined = 1;
  k.heightAdjustmentKind = 1;
  SeatDefAdjustmentParameters& a = r.parameters;
  a.longitudinalMode = 1;
  a.frontTrackLength = 100;
  a.backTrackLength = 50;
  a.frontTrackLengthValid = a.backTrackLengthValid = 1;
  a.heightDegree = {90, 60, 120, 1, 1, 1, 1};
  a.backAngle = {20, 0, 40, 1, 1, 1, 1};
  a.cushionAngle = {10, 0, 20, 1, 1, 1, 1};
  a.heightUnit = 1;
  std::strcpy(r.stiffness.backKey, "undefined");
  std::strcpy(r.stiffness.cushionKey, "undefined");
  r.stiffness.backKeyKind = r.stiffness.cushionKeyKind = 1;
  r.current = {0, 90, 20, 10, 1, 1, 1, 1, "example"};
  for (int i = 0; i < 4; ++i) r.preferences.layer[i] = i;
  KV_SeatDefWriteWindow(r);
  // Inner poles −10 (cushion) and +10 (back) put the middle lines on the
  // mechanism's lines: 30 · 1/4 − 10 · 3/4 = 0.
  ExampleSurface("EXAMPLE_CUSHION", [](int i, int j) {
    return t3DPoint{-260 + 140.0 * i, -250 + 500.0 * j / 3, (j == 0 || j == 3) ? 30.0 : -10.0};
  });
  ExampleSurface("EXAMPLE_BACK", [](int i, int j) {
    const double u = i / 3.0, side = (j == 0 || j == 3) ? -30.0 : 10.0;
    return t3DPoint{170 + 130 * u + side, -250 + 500.0 * j / 3, 20 + 980 * u};
  });
  ASSERT_EQ(0, KV_SeatDefGeometryPicked(0, "EXAMPLE_BACK"));
  ASSERT_EQ(0, KV_SeatDefGeometryPicked(1, "EXAMPLE_CUSHION"));
  ASSERT_EQ(0, KV_SeatDefApply(0));
}

// The definition text of an archive (its geometry member aside).
std::string DefinitionText(const char* path) {
  SeatDefRecords r;
  int members = 0;
  EXPECT_EQ(0, KV_SeatDefReadArchive(path, &r, &members, nullptr)) << path;
  EXPECT_EQ(2, members) << path;
  char* text = nullptr;
  size_t size = 0;
  std::FILE* f = open_memstream(&text, &size);
  EXPECT_EQ(0, KV_SeatDefWriteText(f, r));
  std::fclose(f);
  std::string out(text, size);
  std::free(text);
  return out;
}

// The committed example is what the generator makes.
TEST_F(SeatInteractionTest, ExampleSeatIsTheGeneratorsOutput) {
  MakeExampleSeat();
  if (HasFatalFailure()) return;
  const char* target = std::getenv("KORVEL_WRITE_EXAMPLE_SEAT");
  const std::string path = target && *target ? target : dir_ + "/example.ksd";
  SeatDefRecords r;
  ASSERT_EQ(0, KV_SeatDefReadWindow(&r, nullptr));
  const std::string sat = dir_ + "/example_geometry.sat";
  ASSERT_EQ(0, KV_SeatDefSaveGeometry(sat.c_str()));
  std::string written;
  ASSERT_EQ(0, KV_SeatDefWriteArchive(path.c_str(), r, sat.c_str(), &written));
  EXPECT_EQ(DefinitionText(kExampleSeat.c_str()), DefinitionText(written.c_str()));
}

// The calculation on the example seat, loaded as a user would: the hip
// joint point ends over the cushion in front of the back, in the seat's
// plane, as one undo step.
TEST_F(SeatInteractionTest, RunsOnTheExampleSeat) {
  ASSERT_EQ(0, KV_SeatDefLoadKSD(kExampleSeat.c_str()));
  ASSERT_EQ(0, KV_SeatDefApply(0));
  Stiffness();
  SeatDefData seat{};
  ASSERT_EQ(0, KV_SeatDefGetDefinition(&seat));
  const int undo = KV_UndoCount();
  tAnimParam options{};
  long diag = 0;
  ASSERT_EQ(0, KV_AutoMove(man_, &options, &diag, 1, 1, 1));
  EXPECT_EQ(undo + 1, KV_UndoCount());
  const t3DPoint g = Point("GHZ");
  EXPECT_LT(g.x, seat.points[5].x);  // in front of the back's joint
  EXPECT_GT(g.x, seat.points[3].x);  // behind the cushion's front
  EXPECT_NEAR(0, g.y, 1e-3);
  EXPECT_GT(g.z, seat.points[2].z - 50);
  EXPECT_LT(g.z, seat.points[2].z + 200);
}

}  // namespace seatinteraction_test
