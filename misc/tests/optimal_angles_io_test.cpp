// Optimal angle files on the standard Man: written, changed in the kernel,
// read back; the feet's older form, skipped letters and the refusals.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <sstream>
#include <string>

#include "misc/tools/optimal_angles_io.h"
#include "ngkernel/flat_interface/tests/kvs_session.h"

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class OptimalAngles : public kvs_test::KvsSession {
 protected:
  OptimalAngles() : id_(Create("Comfort")) {
    EXPECT_GT(id_, 0);
    EXPECT_EQ(KVS_SetActiveManikin(id_), KVSERR_OK);
    // Optimal angles belong to a probability-based posture model.
    EXPECT_EQ(KVS_SetPostureModel(id_, PM_STANDING), KVSERR_OK);
  }
  long Joint(const char* name) {
    long id = -1;
    EXPECT_EQ(KVS_MapName2Id(id_, MPM_JOINT, name, &id), KVSERR_OK);
    return id;
  }
  std::array<double, 3> Optimal(long joint) {
    t3DAngle a{}, b{};
    EXPECT_EQ(KVS_GetOptimalAngles(id_, joint, &a, &b), KVSERR_OK);
    return {a[0], a[1], a[2]};
  }
  // The generic name and letters of the first joint with exactly two of
  // its three degrees of freedom.
  std::pair<std::string, std::string> TwoDofJoint() {
    tJointAngleList list{};
    EXPECT_EQ(KVS_GetJointAngleList(id_, &list), KVSERR_OK);
    std::pair<std::string, std::string> found;
    for (int i = 0; i < list.count && found.first.empty(); ++i) {
      t3DDof dof{};
      KVS_GetJointAngleLimits(id_, list.ids[i], &dof);
      if (dof.dofExists[0] + dof.dofExists[1] + dof.dofExists[2] != 2) continue;
      char* name = nullptr;
      KVS_MapId2Name(id_, MPM_JOINT, list.ids[i], OF_GENERIC, &name);
      found.first = name;
      kvsFreeString(&name);
      for (int d = 0; d < 3; ++d)
        if (dof.dofExists[d]) found.second += "xyz"[d];
    }
    tListObject object{};
    object.joints = list;
    DestroyListObjectCont(&object, LT_JOINTS);
    return found;
  }
  void Write(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }

  std::string path_ = temp_.file("angles.opt");
  long id_;
};

TEST_F(OptimalAngles, WrittenAnglesReadBack) {
  const long knee = Joint("GKNR");
  const auto before = Optimal(knee);
  ASSERT_EQ(OAIO_SaveAngles(path_.c_str()), 0);
  const std::string text = ReadAll(path_);
  EXPECT_EQ(
      text.rfind("OPTIMAL_ANGLES\nVERSION = 3\nREVISION = 9\nHAND_MODEL = 20582\nNUM_JOINTS = ", 0),
      0u);
  const auto [two, letters] = TwoDofJoint();
  ASSERT_FALSE(two.empty());
  EXPECT_NE(text.find("\n" + two + " = \"" + letters + "\", "), std::string::npos) << two;

  t3DDof dof{};
  ASSERT_EQ(KVS_GetJointAngleLimits(id_, knee, &dof), KVSERR_OK);
  int d = 0;
  while (!dof.dofExists[d]) ++d;
  ASSERT_EQ(KVS_SetOptimalAngle(id_, knee,
                                d == 0   ? DOF_X
                                : d == 1 ? DOF_Y
                                         : DOF_Z,
                                before[d] + 7),
            KVSERR_OK);
  ASSERT_NEAR(Optimal(knee)[d], before[d] + 7, 1e-9);
  ASSERT_EQ(OAIO_LoadAngles(path_.c_str()), 0);
  EXPECT_NEAR(Optimal(knee)[d], before[d], 1e-6);
}

TEST_F(OptimalAngles, FeetLettersAndRefusals) {
  const long foot = Joint("GSPR");
  t3DDof dof{};
  ASSERT_EQ(KVS_GetJointAngleLimits(id_, foot, &dof), KVSERR_OK);
  ASSERT_TRUE(dof.dofExists[2]);
  // Limits permitting, 5 and 95 are distinct settable optimal angles.
  struct Case {
    const char* text;
    long code;
    double third;
  };
  const Case cases[] = {
      {"OPTIMAL_ANGLES VERSION = 3 REVISION = 8 GSPR = \"xyz\", 0, 0, 95", 0, 5},
      {"OPTIMAL_ANGLES VERSION = 3 REVISION = 9 GSPR = \"xyz\", 0, 0, 25", 0, 25},
      {"VERSION = 2 REVISION = 8 gspr = \"z\", 35", 2, -1},  // unknown (case counts)
      {"VERSION = 3.4 REVISION = 7.6 GSPR = \"zq\", 55, 99", 0, -35},
      {"GSPR = \"z\", 45 NOSUCH = \"x\", 1 GSPR = \"z\", 10", 2, 45},
      {"GSPR = \"z\" 45", 2, -1},
      {"GSPR \"z\", 45", 2, -1},
      {"12 = \"z\", 45", 2, -1},
  };
  for (const Case& c : cases) {
    Write(c.text);
    KVS_SetOptimalAngle(id_, foot, DOF_Z, -1);
    const double start = Optimal(foot)[2];
    EXPECT_EQ(OAIO_LoadAngles(path_.c_str()), c.code) << c.text;
    EXPECT_NEAR(Optimal(foot)[2], c.third == -1 ? start : c.third, 1e-9) << c.text;
  }
  // "xyz" for a joint without y: the y value is skipped.
  const auto [two, letters] = TwoDofJoint();
  ASSERT_FALSE(two.empty());
  const long joint = Joint(two.c_str());
  Write(two + " = \"xyz\", 1, 2, 3");
  ASSERT_EQ(OAIO_LoadAngles(path_.c_str()), 0);
  const auto got = Optimal(joint);
  const double values[] = {1, 2, 3};
  ASSERT_EQ(KVS_GetJointAngleLimits(id_, joint, &dof), KVSERR_OK);
  for (int d = 0; d < 3; ++d) {
    if (dof.dofExists[d]) {
      EXPECT_NEAR(got[d], values[d], 1e-9) << d;
    } else {
      EXPECT_EQ(got[d], 0.0) << d;
    }
  }
  EXPECT_EQ(OAIO_LoadAngles(temp_.file("none.opt").c_str()), 3);
  EXPECT_EQ(OAIO_SaveAngles(temp_.file("no/such/angles.opt").c_str()), 5);
}

}  // namespace
