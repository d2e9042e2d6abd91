// LFE posture files on the standard Man: the pelvis wrap, the clamp to a
// joint's range, the feet's kept values over two loads, the line of sight,
// and the format errors (which change nothing).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <string>

#include "misc/tools/lfe_posture.h"
#include "ngkernel/flat_interface/tests/kvs_session.h"

namespace KORVEL_UNITY_ID {

constexpr double kRad = M_PI / 180.0;

class LfePosture : public kvs_test::KvsSession {
 protected:
  LfePosture() : id_(Create("Vordax")) { EXPECT_GT(id_, 0); }

  long Load(const std::string& text, long* clamped = nullptr, const double* offsets = nullptr,
            long convert = 0) {
    std::ofstream(path_, std::ios::binary | std::ios::trunc) << text;
    static const double zero[3] = {0, 0, 0};
    long flag = -1;
    const long rc =
        ngposLoadLFEPostureFile(id_, path_.c_str(), offsets ? offsets : zero, convert, &flag);
    if (clamped) *clamped = flag;
    return rc;
  }
  long StartJoint(const char* part) {
    long joint = -1;
    EXPECT_EQ(KVS_GetStartJoint(id_, part, &joint), KVSERR_OK) << part;
    return joint;
  }
  std::array<double, 3> Angles(long joint) {
    t3DAngle a{};
    EXPECT_EQ(KVS_GetJointAngles(id_, joint, &a), KVSERR_OK);
    return {a[0], a[1], a[2]};
  }
  std::array<double, 3> Pelvis() {
    t3DPoint o{};
    t3DAngle a{};
    EXPECT_EQ(KVS_GetStartElementCoordSys(id_, &o, &a), KVSERR_OK);
    return {a[0] / kRad, a[1] / kRad, a[2] / kRad};
  }

  long id_;
  std::string path_ = temp_.file("posture.lfe");
};

// "BEC" with its position and three angles.
std::string Bec(double x, double y, double z) {
  return "BEC\n100\n200\n900\n" + std::to_string(x) + "\n" + std::to_string(y) + "\n" +
         std::to_string(z) + "\n";
}

TEST_F(LfePosture, PelvisAnglesWrapIntoOneTurn) {
  // File angle plus offset: the first angle takes offset 3, the second
  // offset 1, the third offset 2.
  const double offsets[3] = {10.0, -20.0, 40.0};
  ASSERT_EQ(Load("* pelvis only\n" + Bec(500, -200, 5) + "END\n", nullptr, offsets), 0);
  auto p = Pelvis();
  EXPECT_NEAR(std::fabs(p[0]), 180.0, 1e-9);  // 540 -> 180
  EXPECT_NEAR(p[1], 170.0, 1e-9);             // -190 -> 170
  EXPECT_NEAR(p[2], -15.0, 1e-9);
  t3DPoint o{};
  t3DAngle a{};
  ASSERT_EQ(KVS_GetStartElementCoordSys(id_, &o, &a), KVSERR_OK);
  EXPECT_NEAR(o.x, 100, 1e-6);
  EXPECT_NEAR(o.y, 200, 1e-6);
  EXPECT_NEAR(o.z, 900, 1e-6);

  // Whole turns come off at once, however many: a huge angle (whose steps of
  // 360 fall below its precision) is wrapped too, and the load returns.
  ASSERT_EQ(Load("BEC\n0\n0\n0\n3600000030\n0\n-3599999970\nEND\n"), 0);
  p = Pelvis();
  EXPECT_NEAR(p[0], 30.0, 1e-6);
  EXPECT_NEAR(p[1], 0.0, 1e-6);
  EXPECT_NEAR(p[2], 30.0, 1e-6);
  ASSERT_EQ(Load("BEC\n0\n0\n0\n1e300\n-1e300\n1e18\nEND\n"), 0);
  for (double angle : Pelvis()) {
    EXPECT_GE(angle, -180.0);
    EXPECT_LE(angle, 180.0);
  }

  // Converted: a rotation about one file axis stays one about the same
  // system axis.
  for (int axis = 0; axis < 3; ++axis) {
    double in[3] = {0, 0, 0};
    in[axis] = 30.0;
    ASSERT_EQ(Load(Bec(in[0], in[1], in[2]), nullptr, nullptr, 1), 0) << axis;
    p = Pelvis();
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k], in[k], 1e-6) << axis << " " << k;
  }
}

TEST_F(LfePosture, AnglesClampedToTheJointsRange) {
  const long knee = StartJoint("USR");
  t3DDof dof{};
  ASSERT_EQ(KVS_GetJointAngleLimits(id_, knee, &dof), KVSERR_OK);
  ASSERT_TRUE(dof.dofExists[0] || dof.dofExists[1]);
  const int d = dof.dofExists[0] ? 0 : 1;
  std::string lines[2] = {"0\n", "0\n"};
  lines[d] = std::to_string(dof.dofLimits[d][1] + 25.0) + "\n";
  long clamped = -1;
  ASSERT_EQ(Load(Bec(0, 0, 0) + "USR\n" + lines[0] + lines[1] + "END\n", &clamped), 0);
  EXPECT_EQ(clamped, 1);
  EXPECT_NEAR(Angles(knee)[d], dof.dofLimits[d][1], 1e-9);

  // Within the range: set as read, no flag.
  lines[d] = std::to_string(dof.dofLimits[d][1] - 1.0) + "\n";
  ASSERT_EQ(Load("USR\n" + lines[0] + lines[1], &clamped), 0);
  EXPECT_EQ(clamped, 0);
  EXPECT_NEAR(Angles(knee)[d], dof.dofLimits[d][1] - 1.0, 1e-6);
}

TEST_F(LfePosture, FeetAndSightKeptOverLoads) {
  const long foot = StartJoint("FUR");
  t3DDof dof{};
  ASSERT_EQ(KVS_GetJointAngleLimits(id_, foot, &dof), KVSERR_OK);
  ASSERT_TRUE(dof.dofExists[2]);
  // The file's third foot angle is 90 more than the joint's.
  const double want = std::min(std::max(0.0, dof.dofLimits[2][0]), dof.dofLimits[2][1]);
  const std::string gnr = "GNR\n0\n" + std::to_string(want + 90.0) + "\n";
  ASSERT_EQ(Load(gnr + "SEH\n-10\n5\n400\nEND\n"), 0);
  EXPECT_NEAR(Angles(foot)[2], want, 1e-6);
  long eye = 0;
  t3DAngle sight{};
  double length = 0;
  ASSERT_EQ(KVS_GetSightInfo(id_, &eye, &sight, &length), KVSERR_OK);
  // The eye turns about x and z only: the second angle has nothing to move.
  EXPECT_NEAR(sight[2], 5.0, 1e-6);
  EXPECT_NEAR(length, 400.0, 1e-6);
  // Files without "GNR": the kept value is applied again, not reduced once
  // more.
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(KVS_MoveJoint(id_, foot, &sight, AM_ABSOLUTE), KVSERR_OK);
    ASSERT_EQ(Load("OTHER words are ignored\n" + Bec(0, 0, 0)), 0);
    EXPECT_NEAR(Angles(foot)[2], want, 1e-6) << i;
  }
  const auto& table = NGPosMap::getNGPosMapPrivate();
  ASSERT_EQ(table.second, 28);
  EXPECT_STREQ(table.first[20].elementName, "GNR");
  EXPECT_NEAR(table.first[20].angles[2], want + 90.0, 1e-6);
  EXPECT_EQ(NGPosMap::getNGPosMyMap().at("GBL"), 25);
}

TEST_F(LfePosture, RefusalsChangeNothing) {
  const long knee = StartJoint("USR");
  ASSERT_EQ(Load(Bec(0, 0, 0) + "USR\n10\n0\n"), 0);
  const auto knee_before = Angles(knee);
  const auto pelvis_before = Pelvis();
  const struct {
    const char* label;
    std::string text;
    long code;
  } cases[] = {
      {"number for a name", Bec(0, 0, 0) + "12 USR\n", 14},
      {"signed number for a name", "-USR\n", 14},
      {"empty line", "USR\n20\n0\n\n", 14},
      {"too few angles", "USR\n20\n", 14},
      {"too few position lines", "BEC\n1\n2\n", 14},
      {"not a number", "USR\n20\nabc\n", 14},
      {"comments do not count as lines", "USR\n20\n* no angle\n", 14},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Load(c.text), c.code) << c.label;
    EXPECT_EQ(Angles(knee), knee_before) << c.label;
    EXPECT_EQ(Pelvis(), pelvis_before) << c.label;
    EXPECT_NEAR(NGPosMap::getNGPosMapArray()[19].angles[0], 10.0, 1e-9) << c.label;
  }
  const double zero[3] = {};
  long flag = 0;
  EXPECT_EQ(ngposLoadLFEPostureFile(id_, (temp_.path() + "/none.lfe").c_str(), zero, 0, &flag), 5);
  EXPECT_EQ(ngposLoadLFEPostureFile(0, path_.c_str(), zero, 0, &flag), 2);
  EXPECT_EQ(ngposLoadLFEPostureFile(id_, nullptr, zero, 0, &flag), 3);
  EXPECT_EQ(ngposLoadLFEPostureFile(id_, path_.c_str(), nullptr, 0, &flag), 3);
  EXPECT_EQ(ngposLoadLFEPostureFile(id_, path_.c_str(), zero, 0, nullptr), 3);
  // A manikin that does not exist has no start joints.
  std::ofstream(path_, std::ios::binary | std::ios::trunc) << "USR\n1\n2\n";
  EXPECT_EQ(ngposLoadLFEPostureFile(id_ + 100, path_.c_str(), zero, 0, &flag), 8);
  std::ofstream(path_, std::ios::binary | std::ios::trunc) << Bec(0, 0, 0);
  EXPECT_EQ(ngposLoadLFEPostureFile(id_ + 100, path_.c_str(), zero, 0, &flag), 9);
}

}  // namespace KORVEL_UNITY_ID
