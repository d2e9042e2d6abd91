// Lumbar curvature, torso angle and symmetry tools on the standard Man,
// against the kernel's values read through its C interface.
#include "misc/tools/lumbar_symmetry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "misc/tools/lumbar_symmetry_internal.h"
#include "ngkernel/flat_interface/kvs.h"
#include "ngkernel/flat_interface/tests/kvs_session.h"

namespace KORVEL_UNITY_ID {

// Checks the lumbar and symmetry tools by bringing a fresh manikin into a known posture, calling a
// tool and reading the outcome back from the kernel. The fixture owns the manikin id and wraps the
// kernel calls that set and read joints, pelvis, chains and restrictions. The TLC_ functions take
// no manikin id, so the tests depend on the new manikin being the active one, which SetUp
// establishes before each test. Pelvis angles are in radians, hence this constant, while joint
// angles use the unit of the joint limits.
const double kPi = 3.141592653589793;

// The three values fit half of the maximum less the absolute minimum: (30 - 10) / 2 = 10, (25 - 5)
// / 2 = 10 and (40 - 0) / 2 = 20. For 5 to 25 this differs from the middle of the range, which is
// 15.
TEST(LumbarCurvature, DefaultCurvature) {
  EXPECT_EQ(NSKorvelMisc::Lumbar::defaultCurvature(-10, 30), 10.0);
  EXPECT_EQ(NSKorvelMisc::Lumbar::defaultCurvature(5, 25), 10.0);
  EXPECT_EQ(NSKorvelMisc::Lumbar::defaultCurvature(0, 40), 20.0);
}

class LumbarSymmetry : public kvs_test::KvsSession {
 protected:
  LumbarSymmetry() : man_(Create("Probe")) {}
  // The checks stand here and not in the constructor because a fatal ASSERT returns from its
  // function, which a constructor does not allow.
  void SetUp() override {
    ASSERT_GT(man_, 0);
    long active = 0;
    ASSERT_EQ(KVS_GetActiveManikin(&active), KVSERR_OK);
    ASSERT_EQ(active, man_);
  }
  long Joint(const char* name) {
    long id = 0;
    // EXPECT, since ASSERT needs a function returning void. After a failed lookup the test goes on
    // with whatever id holds, 0 at the start.
    EXPECT_EQ(KVS_MapName2Id(man_, MPM_JOINT, name, &id), KVSERR_OK) << name;
    return id;
  }
  std::vector<double> Angles(long joint) {
    t3DAngle a = {};
    EXPECT_EQ(KVS_GetJointAngles(man_, joint, &a), KVSERR_OK);
    return {a[0], a[1], a[2]};
  }
  // Moves each existing degree of freedom to a point inside its limits.
  void Bend(long joint, double f0, double f1, double f2) {
    t3DDof dof{};
    // A failing ASSERT leaves only this helper; the calling test continues with the joint unmoved.
    ASSERT_EQ(KVS_GetJointAngleLimits(man_, joint, &dof), KVSERR_OK);
    t3DAngle a = {};
    const double f[3] = {f0, f1, f2};
    // Limits of -40 and 60 with a fraction of 0.3 give -40 + 0.3 * 100 = -10. An angle that is not
    // movable stays 0.
    for (int k = 0; k < 3; ++k)
      if (dof.dofMovable[k])
        a[k] = dof.dofLimits[k][0] + f[k] * (dof.dofLimits[k][1] - dof.dofLimits[k][0]);
    ASSERT_EQ(KVS_MoveJoint(man_, joint, &a, AM_ABSOLUTE), KVSERR_OK);
  }
  void SetPelvis(double a0, double a1) {
    t3DPoint o{};
    t3DAngle a = {};
    // Read first so that the position and the third angle are written back as they were.
    ASSERT_EQ(KVS_GetStartElementCoordSys(man_, &o, &a), KVSERR_OK);
    a[0] = a0;
    a[1] = a1;
    ASSERT_EQ(KVS_SetStartElementCoordSys(man_, &o, &a), KVSERR_OK);
  }
  std::vector<double> Pelvis() {
    t3DPoint o{};
    t3DAngle a = {};
    EXPECT_EQ(KVS_GetStartElementCoordSys(man_, &o, &a), KVSERR_OK);
    return {a[0], a[1], a[2]};
  }
  // The start joints of a chain's elements.
  std::vector<long> ChainJoints(long type, const char* first, const char* last) {
    tListObject list{};
    EXPECT_EQ(KVS_CalcChainElements(man_, type, first, last, &list.names), KVSERR_OK);
    std::vector<long> joints;
    for (int i = 0; i < list.names.count; ++i) {
      long j = -1;
      EXPECT_EQ(KVS_GetStartJoint(man_, list.names.names[i], &j), KVSERR_OK);
      // An element without a start joint leaves -1 and is skipped, so the result can be shorter
      // than the chain.
      if (j != -1) joints.push_back(j);
    }
    // Releases the names only after the loop has used them; the type given must match the member
    // that was filled.
    DestroyListObjectCont(&list, LT_NAMES);
    return joints;
  }
  int RestrictionCount(long (*get)(long, tRestrictionList*)) {
    tListObject list{};
    EXPECT_EQ(get(man_, &list.restrictions), KVSERR_OK);
    // Copied before the list is destroyed, as the count must not be read afterwards.
    const int n = list.restrictions.count;
    DestroyListObjectCont(&list, LT_RESTRICTIONS);
    return n;
  }
  long man_;
};

TEST_F(LumbarSymmetry, PelvisCheck) {
  // A first angle of 10 or 170 degrees is left alone, while others go to the nearer of 0 and 180:
  // 30 becomes 0, and 100 becomes 180, being 80 away from it. In the last row the second angle
  // alone causes the correction.
  struct {
    double a0, a1;
    int corrected;
    double want0;
  } cases[] = {
      {170 * kPi / 180, 0, 0, 170 * kPi / 180},
      {100 * kPi / 180, 0, 1, kPi},
      {-100 * kPi / 180, 0, 1, kPi},
      {30 * kPi / 180, 0, 1, 0},
      {10 * kPi / 180, 0, 0, 10 * kPi / 180},
      {0, 20 * kPi / 180, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a0 * 180 / kPi << " " << c.a1 * 180 / kPi);
    SetPelvis(c.a0, c.a1);
    const std::vector<double> before = Pelvis();
    // Confirms that the kernel stored the angle unwrapped, so that a later difference comes from
    // the tool.
    ASSERT_NEAR(before[0], c.a0, 1e-9);
    int corrected = -1;
    EXPECT_EQ(TLC_LumbarCurvatureCheckPelvis(&corrected), 0);
    EXPECT_EQ(corrected, c.corrected);
    const std::vector<double> after = Pelvis();
    // Compares magnitudes because 180 and -180 degrees are the same direction.
    EXPECT_NEAR(std::fabs(after[0]), std::fabs(c.want0), 1e-9);
    // Exact comparisons: a correction sets the second angle to zero, and without one none of the
    // three angles may change even by rounding.
    if (c.corrected)
      EXPECT_EQ(after[1], 0.0);
    else
      EXPECT_EQ(after, before);
  }
}

TEST_F(LumbarSymmetry, InitialisingClampsTheCurvature) {
  // Index 0 holds the curvature, index 1 the torso angle.
  double lo[2], hi[2], val[2];
  ASSERT_EQ(KV_LumbarCurvatureDatenInit(man_, lo, hi, val), 0);
  double def = 0;
  KV_LumbarCurvatureGetDefTL(&def);
  EXPECT_EQ(def, NSKorvelMisc::Lumbar::defaultCurvature(lo[0], hi[0]));

  // Bend the lumbar joints beyond the range's maximum.
  long joints[4];
  double z[4];
  // Yields up to four joints with the third angles that belong to the maximum curvature; -1 marks
  // a slot without a joint.
  ASSERT_EQ(KVS_CalcTLCJointZAngles(man_, hi[0], joints, z), KVSERR_OK);
  for (int i = 0; i < 4; ++i) {
    if (joints[i] == -1) continue;
    t3DAngle a = {};
    ASSERT_EQ(KVS_GetJointAngles(man_, joints[i], &a), KVSERR_OK);
    // Moves each angle further from zero on its own side: 10 becomes 19, and -5 becomes -11.
    a[2] = 1.6 * z[i] + (z[i] >= 0 ? 3 : -3);
    ASSERT_EQ(KVS_MoveJoint(man_, joints[i], &a, AM_ABSOLUTE), KVSERR_OK);
  }
  double mn = 0, mx = 0, v = 0;
  long s = 0;
  ASSERT_EQ(KVS_GetTLCData(man_, &mn, &mx, &v, &s), KVSERR_OK);
  ASSERT_EQ(s, -1) << v << " in " << mn << ".." << mx;
  // Makes sure the posture really exceeds the range; otherwise the clamp below would not be
  // exercised.
  ASSERT_GT(v, mx);
  EXPECT_EQ(KV_LumbarCurvatureDatenInit(man_, lo, hi, val), 381);
  EXPECT_EQ(val[0], hi[0]);
  // With a turned pelvis as well, the case changes sign.
  SetPelvis(100 * kPi / 180, 0);
  // 384 stands for both conditions together, 381 for the curvature alone and 387 for the pelvis
  // alone. That it is not 387 shows the curvature is still out of range: the earlier call clamped
  // the returned value, not the joints.
  EXPECT_EQ(KV_LumbarCurvatureDatenInit(man_, lo, hi, val), 384);
  EXPECT_EQ(val[0], hi[0]);
  // Within range again, the corrected pelvis alone.
  ASSERT_EQ(KV_LumbarCurvatureSet(man_, def, val[1]), 0);
  // Turned again because the calls before may have moved the pelvis.
  SetPelvis(100 * kPi / 180, 0);
  EXPECT_EQ(KV_LumbarCurvatureDatenInit(man_, lo, hi, val), 387);
}

TEST_F(LumbarSymmetry, SettingCurvatureAndTorsoAngle) {
  double lo[2], hi[2], val[2];
  ASSERT_EQ(KV_LumbarCurvatureDatenInit(man_, lo, hi, val), 0);
  const double curvature = lo[0] + 0.7 * (hi[0] - lo[0]);
  const double torso = val[1] + 6.0;
  // The thighs (hip to knee, both sides) in world coordinates.
  auto thighs = [&] {
    std::vector<double> t;
    for (auto [hip, knee] : {std::pair{"GHUR", "GKNR"}, {"GHUL", "GKNL"}}) {
      t3DPoint h{}, k{};
      EXPECT_EQ(KVS_GetBodyPointCoords(man_, Joint(hip), &h), KVSERR_OK);
      EXPECT_EQ(KVS_GetBodyPointCoords(man_, Joint(knee), &k), KVSERR_OK);
      // Knee minus hip removes any shift of the body, leaving direction and length; the right side
      // fills the first three numbers, the left the last three.
      t.insert(t.end(), {k.x - h.x, k.y - h.y, k.z - h.z});
    }
    return t;
  };
  // Has to be taken before the posture is set, as it is the reference for the comparison at the
  // end.
  const std::vector<double> thighs_before = thighs();
  ASSERT_EQ(KV_LumbarCurvatureSet(man_, curvature, torso), 0);
  double mn = 0, mx = 0, v = 0;
  long s = 0;
  ASSERT_EQ(KVS_GetTLCData(man_, &mn, &mx, &v, &s), KVSERR_OK);
  EXPECT_NEAR(v, curvature, 0.05);
  ASSERT_EQ(KVS_GetTorsoAngleData(man_, &mn, &mx, &v, &s), KVSERR_OK);
  EXPECT_NEAR(v, torso, 0.05);
  // The hips turn back by the pelvis's change on both sides: the thighs
  // keep their direction.
  const std::vector<double> thighs_after = thighs();
  for (size_t k = 0; k < 6; ++k) EXPECT_NEAR(thighs_after[k], thighs_before[k], 0.5) << k;
}

TEST_F(LumbarSymmetry, RestrictionSwitches) {
  // Switching on twice must leave exactly one restriction, and a single switch off must remove it.
  // The same holds for the joint fixing below.
  EXPECT_EQ(TLC_LumbarCurvatureOptimize(1), 0);
  EXPECT_EQ(TLC_LumbarCurvatureOptimize(1), 0);
  EXPECT_EQ(RestrictionCount(KVS_GetLumbCurvRestri), 1);
  EXPECT_EQ(TLC_LumbarCurvatureOptimize(0), 0);
  EXPECT_EQ(RestrictionCount(KVS_GetLumbCurvRestri), 0);

  EXPECT_EQ(KV_LumbarCurvatureFixJoints(man_, 1), 0);
  EXPECT_EQ(KV_LumbarCurvatureFixJoints(man_, 1), 0);
  EXPECT_EQ(RestrictionCount(KVS_GetLumbSpineFixRestri), 1);
  EXPECT_EQ(KV_LumbarCurvatureFixJoints(man_, 0), 0);
  EXPECT_EQ(RestrictionCount(KVS_GetLumbSpineFixRestri), 0);
}

TEST_F(LumbarSymmetry, CurvatureAsOptimalPosture) {
  double lo[2], hi[2], val[2];
  ASSERT_EQ(KV_LumbarCurvatureDatenInit(man_, lo, hi, val), 0);
  ASSERT_EQ(KV_LumbarCurvatureSet(man_, lo[0] + 0.3 * (hi[0] - lo[0]), val[1]), 0);
  // Kept rather than asserted at once, because the expected code depends on the probe of the
  // kernel further down.
  const int rc = TLC_LumbarCurvatureAsOptimalPosture();
  long model = 0;
  ASSERT_EQ(KVS_GetPostureModel(man_, &model), KVSERR_OK);
  double mn = 0, mx = 0, v = 0;
  long s = 0;
  ASSERT_EQ(KVS_GetTLCData(man_, &mn, &mx, &v, &s), KVSERR_OK);
  long joints[4];
  double z[4];
  // Splits the current curvature into joint angles; these are the values the optimal third angles
  // must equal.
  ASSERT_EQ(KVS_CalcTLCJointZAngles(man_, v, joints, z), KVSERR_OK);
  t3DAngle probe{}, base{};
  if (KVS_GetOptimalAngles(man_, joints[0], &probe, &base) != KVSERR_OK) {
    EXPECT_EQ(rc, 390);  // no probability-based model: the kernel refuses
    return;
  }
  ASSERT_EQ(rc, 0);
  for (int i = 0; i < 4; ++i) {
    if (joints[i] == -1) continue;
    t3DAngle opt{}, b{};
    ASSERT_EQ(KVS_GetOptimalAngles(man_, joints[i], &opt, &b), KVSERR_OK);
    EXPECT_NEAR(opt[2], z[i], 1e-9) << i;
  }
}

TEST_F(LumbarSymmetry, NamesAndSignFlags) {
  const char* partner = SYM_FindSymmetricalJoint(man_, "GSR");
  ASSERT_NE(partner, nullptr);
  EXPECT_STREQ(partner, "GSL");
  // A joint without a partner and an unknown name both give null here; SYM_GetSymmetricalInfo
  // tells them apart, with 6 and 1.
  EXPECT_EQ(SYM_FindSymmetricalJoint(man_, "GKH"), nullptr);
  EXPECT_EQ(SYM_FindSymmetricalJoint(man_, "NOSUCH"), nullptr);

  // Preset to a nonzero value so that flags left unwritten would show.
  int flags[3] = {7, 7, 7};
  EXPECT_EQ(SYM_GetSymmetricalInfo(man_, "NOSUCH", flags), 1);
  EXPECT_EQ(flags[0] + flags[1] + flags[2], 0);
  EXPECT_EQ(SYM_GetSymmetricalInfo(man_, "GKH", flags), 6);
  ASSERT_EQ(SYM_GetSymmetricalInfo(man_, "GSR", flags), 0);
  long p = 0, i1 = 0, i2 = 0, i3 = 0;
  ASSERT_EQ(KVS_GetSymmetricalJoint(man_, Joint("GSR"), &p, &i1, &i2, &i3), KVSERR_OK);
  EXPECT_EQ(flags[0], i1);
  EXPECT_EQ(flags[1], i2);
  EXPECT_EQ(flags[2], i3);

  // The neck on the body's middle keeps only its third angle.
  const long neck = Joint("GKH");
  // Bends the neck first, so that the zeros expected below come from the tool and not from the
  // starting posture.
  Bend(neck, 0.3, 0.7, 0.6);
  const std::vector<double> bent = Angles(neck);
  EXPECT_EQ(SYM_MakeSingleSymmetricalJoint(man_, "GKH"), 0);
  const std::vector<double> after = Angles(neck);
  EXPECT_EQ(after[0], 0.0);
  EXPECT_EQ(after[1], 0.0);
  EXPECT_EQ(after[2], bent[2]);
  EXPECT_EQ(SYM_MakeSingleSymmetricalJoint(man_, "NOSUCH"), 1);
}

TEST_F(LumbarSymmetry, WholePostureSymmetrical) {
  const std::vector<long> middle = ChainJoints(ECT_2_ELEM_CHAIN, "ULW", "SEH");
  std::vector<long> right = ChainJoints(ECT_LINKCHAIN, "SBR", nullptr);
  for (long j : ChainJoints(ECT_LINKCHAIN, "OSR", nullptr)) right.push_back(j);
  // Guards against short chains, with which the loops below would pass while checking little or
  // nothing.
  ASSERT_GT(middle.size(), 3u);
  ASSERT_GT(right.size(), 5u);
  // Both sides and the spine bent apart.
  int n = 0;
  // The two sides get different fractions, and the partner's first one grows by 0.01 per joint, so
  // values copied from the wrong joint are likely to be noticed.
  for (long j : right) {
    long partner = 0, a = 0, b = 0, c = 0;
    ASSERT_EQ(KVS_GetSymmetricalJoint(man_, j, &partner, &a, &b, &c), KVSERR_OK);
    Bend(partner, 0.3 + 0.01 * n, 0.6, 0.45);
    Bend(j, 0.55, 0.35, 0.7);
    ++n;
  }
  for (long j : middle) Bend(j, 0.35, 0.65, 0.55);
  std::vector<std::vector<double>> middle_before;
  for (long j : middle) middle_before.push_back(Angles(j));

  // Side 3: the spine is done, then 3.
  EXPECT_EQ(SYM_MakeAllSymmetricalJoints(man_, 3), 3);
  for (size_t i = 0; i < middle.size(); ++i) {
    const std::vector<double> a = Angles(middle[i]);
    EXPECT_EQ(a[0], 0.0);
    EXPECT_EQ(a[1], 0.0);
    EXPECT_EQ(a[2], middle_before[i][2]);
  }
  // Taken after the call with side 3, as the reference for whether side 1 moves this joint.
  const std::vector<double> untouched = Angles(right.front());

  EXPECT_EQ(SYM_MakeAllSymmetricalJoints(man_, 1), 0);
  // Shows that side 1 writes to the right side; the mirror check below holds equally if the left
  // had been changed.
  EXPECT_NE(Angles(right.front()), untouched);
  for (long j : right) {
    long partner = 0, inv[3];
    ASSERT_EQ(KVS_GetSymmetricalJoint(man_, j, &partner, &inv[0], &inv[1], &inv[2]), KVSERR_OK);
    const std::vector<double> mine = Angles(j), theirs = Angles(partner);
    // With the inversion flag set, a partner's angle of 12 must appear as -12, otherwise as 12.
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(mine[k], inv[k] ? -theirs[k] : theirs[k], 1e-9) << j << " angle " << k;
  }
  // The second call treats the spine again and must leave its third angles as they were before the
  // first.
  for (size_t i = 0; i < middle.size(); ++i) EXPECT_EQ(Angles(middle[i])[2], middle_before[i][2]);
}

}  // namespace KORVEL_UNITY_ID
