// Optimal angle files on the standard Man: written, changed in the kernel,
// read back; the feet's older form, skipped letters and the refusals.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/korvelpartnames.h"
#include "base/str.h"
#include "misc/cfg_handler.h"
#include "misc/tools/optimal_angles_io.h"
#include "ngkernel/flat_interface/tests/kvs_session.h"

namespace KORVEL_UNITY_ID {

// Binary mode keeps the line ends as written. A file that cannot be opened gives an empty string,
// which the text checks then reject.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Gives each test one manikin, made active because the load and save calls take no manikin id.
class OptimalAngles : public kvs_test::KvsSession {
 protected:
  OptimalAngles() : id_(Create("Comfort")) {
    EXPECT_GT(id_, 0);
    EXPECT_EQ(KVS_SetActiveManikin(id_), KVSERR_OK);
    // Optimal angles belong to a probability-based posture model.
    EXPECT_EQ(KVS_SetPostureModel(id_, PM_STANDING), KVSERR_OK);
  }
  // A failed lookup is reported but does not stop the test; the id stays at -1 unless the call
  // changes it.
  long Joint(const char* name) {
    long id = -1;
    EXPECT_EQ(KVS_MapName2Id(id_, MPM_JOINT, name, &id), KVSERR_OK);
    return id;
  }
  // The kernel fills two angle sets; the first one, in the order x, y, z, is what the tests
  // compare.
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
      // The name is copied into the string before the kernel's buffer is released.
      found.first = name;
      kvsFreeString(&name);
      for (int d = 0; d < 3; ++d)
        if (dof.dofExists[d]) found.second += "xyz"[d];
    }
    // The joint list is freed through a wrapping list object, so it must not be read after this.
    tListObject object{};
    object.joints = list;
    DestroyListObjectCont(&object, LT_JOINTS);
    return found;
  }
  // The temporary stream closes at the end of the statement, so the text is in the file before a
  // load opens it.
  void Write(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }

  std::string path_ = temp_.file("angles.opt");
  long id_;
};

TEST_F(OptimalAngles, WrittenAnglesReadBack) {
  const long knee = Joint("GKNR");
  const auto before = Optimal(knee);
  ASSERT_EQ(OAIO_SaveAngles(path_.c_str()), 0);
  const std::string text = ReadAll(path_);
  // Searching backwards from position 0 can match at the start only, so this tests for a prefix
  // without scanning the file.
  EXPECT_EQ(
      text.rfind("OPTIMAL_ANGLES\nVERSION = 3\nREVISION = 9\nHAND_MODEL = 20582\nNUM_JOINTS = ", 0),
      0u);
  const auto [two, letters] = TwoDofJoint();
  ASSERT_FALSE(two.empty());
  // The leading line break ties the match to the beginning of a line, so a longer name ending in
  // the same letters does not count.
  EXPECT_NE(text.find("\n" + two + " = \"" + letters + "\", "), std::string::npos) << two;

  t3DDof dof{};
  ASSERT_EQ(KVS_GetJointAngleLimits(id_, knee, &dof), KVSERR_OK);
  // Takes the knee's first existing axis; setting an angle on a missing one would prove nothing.
  int d = 0;
  while (!dof.dofExists[d]) ++d;
  // Moving the angle by 7 after saving makes the load do visible work; without it a load that
  // changes nothing would pass.
  ASSERT_EQ(KVS_SetOptimalAngle(id_, knee,
                                d == 0   ? DOF_X
                                : d == 1 ? DOF_Y
                                         : DOF_Z,
                                before[d] + 7),
            KVSERR_OK);
  ASSERT_NEAR(Optimal(knee)[d], before[d] + 7, 1e-9);
  ASSERT_EQ(OAIO_LoadAngles(path_.c_str()), 0);
  // Looser than the check before the load, because the value has been through decimal text.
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
    // The expected z angle of the foot, where -1 stands for unchanged.
    double third;
  };
  // Before version 3 revision 9 the foot's z value is stored 90 higher: 95 loads as 5 and 55 as
  // -35, while revision 9 keeps 25. A file without a version is read in the new form, so 45 stays
  // 45. In "zq" the unknown letter is skipped together with its 99. An error stops the reading but
  // keeps what came before, so the 10 after NOSUCH is never set. A missing comma, a missing equals
  // sign and a number in place of a name all give 2.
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
    // The angle is read back rather than assumed, so the unchanged cases hold whatever the kernel
    // made of the -1.
    const double start = Optimal(foot)[2];
    EXPECT_EQ(OAIO_LoadAngles(path_.c_str()), c.code) << c.text;
    EXPECT_NEAR(Optimal(foot)[2], c.third == -1 ? start : c.third, 1e-9) << c.text;
  }
  // "xyz" for a joint without y: the y value is skipped.
  const auto [two, letters] = TwoDofJoint();
  ASSERT_FALSE(two.empty());
  const long joint = Joint(two.c_str());
  // Values belong to letters, not to the axes present. For a joint with x and z, the 2 is dropped
  // and z gets 3; filling the axes in sequence would give z the 2.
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
  // Code 3 is for a file that cannot be opened for reading, 5 for one that cannot be created.
  EXPECT_EQ(OAIO_LoadAngles(temp_.file("none.opt").c_str()), 3);
  EXPECT_EQ(OAIO_SaveAngles(temp_.file("no/such/angles.opt").c_str()), 5);
}

// The section of a configuration file: written by the configuration writer
// through the section handler, read back up to "ENDSECTION" with the
// file's version (which decides the feet's older form).
TEST_F(OptimalAngles, ConfigurationSection) {
  // The registered name has to equal the section's name in the file, as it connects the section
  // with these two functions.
  ASSERT_EQ(CFG_RegisterCfgHandler(
                "OPTIMAL_ANGLES", CFG_KIND_BOTH, [](std::FILE* f) { return OAIO_SaveToCfg(f); },
                [](int) { return OAIO_LoadFromCfg(); }),
            0);
  const long knee = Joint("GKNR");
  const auto before = Optimal(knee);
  const std::string cfg = temp_.file("korvel.cfg");
  ASSERT_EQ(CFG_SaveConfiguration(cfg.c_str(), 0), 0);
  const std::string text = ReadAll(cfg);
  // The later searches start from this position, so a match in an earlier section cannot satisfy
  // them.
  const std::size_t at = text.find("SECTION \"OPTIMAL_ANGLES\"");
  ASSERT_NE(at, std::string::npos) << text;
  EXPECT_NE(text.find("HAND_MODEL = 20582\nNUM_JOINTS = ", at), std::string::npos);
  EXPECT_EQ(text.find("REVISION = 9", at), std::string::npos);  // the file's own header holds it
  EXPECT_NE(text.find("ENDSECTION", at), std::string::npos);

  t3DDof dof{};
  ASSERT_EQ(KVS_GetJointAngleLimits(id_, knee, &dof), KVSERR_OK);
  int d = 0;
  while (!dof.dofExists[d]) ++d;
  // Maps the axis index 0 to 2 to the kernel's own constants.
  const long dofs[3] = {DOF_X, DOF_Y, DOF_Z};
  ASSERT_EQ(KVS_SetOptimalAngle(id_, knee, dofs[d], before[d] + 7), KVSERR_OK);
  ASSERT_EQ(CFG_LoadConfiguration(cfg.c_str(), 0), 0);
  EXPECT_NEAR(Optimal(knee)[d], before[d], 1e-6);

  // Version 3 revision 8 from the file's header: the feet's older form.
  // Tokens after "ENDSECTION" belong to the configuration file again.
  const long foot = Joint("GSPR");
  const std::string head = "KORVEL_CONFIGURATION_FILE\nVERSION = 3\nREVISION = 8\nPUBLIC = 1\n";
  std::ofstream(cfg, std::ios::binary | std::ios::trunc)
      << head << "SECTION \"OPTIMAL_ANGLES\"\nGSPR = \"z\", 95\nENDSECTION\n"
      << "SECTION \"OTHER\" a = 1 ENDSECTION\n";
  // The load succeeds although this test registers no handler for "OTHER". The 95 becomes 95 - 90
  // = 5 because the header says revision 8.
  ASSERT_EQ(CFG_LoadConfiguration(cfg.c_str(), 0), 0);
  EXPECT_NEAR(Optimal(foot)[2], 5.0, 1e-9);
  // The end of the file before "ENDSECTION", an unknown joint.
  for (const char* body : {"GSPR = \"z\", 30\n", "NOSUCH = \"z\", 30\nENDSECTION\n"}) {
    std::ofstream(cfg, std::ios::binary | std::ios::trunc) << head << "SECTION \"OPTIMAL_ANGLES\"\n"
                                                           << body;
    // Both bodies give 2, but the first has already set the foot to 30 - 90 = -60 when its missing
    // end is noticed.
    EXPECT_EQ(CFG_LoadConfiguration(cfg.c_str(), 0), 2) << body;
  }
  EXPECT_NEAR(Optimal(foot)[2], -60.0, 1e-9);  // the first one was set before the end
}

// The two lookups, by name and by id, return strings that the caller owns and frees with
// StrFreeF2, while the kernel's own string goes back through kvsFreeString. An unknown name and a
// null name both give null.
TEST_F(OptimalAngles, IndividualPartNames) {
  char* pelvis = getIndividualPartNameByGenericPartName("BEC");
  ASSERT_NE(pelvis, nullptr);
  char* expected = nullptr;
  long element = -1;
  ASSERT_EQ(KVS_MapName2Id(id_, MPM_ELEMENT, "BEC", &element), KVSERR_OK);
  ASSERT_EQ(KVS_MapId2Name(id_, MPM_ELEMENT, element, OF_INDIVIDUAL, &expected), KVSERR_OK);
  EXPECT_STREQ(pelvis, expected);
  char* by_id = getIndividualPartNameByGenericPartID(element);
  EXPECT_STREQ(by_id, expected);
  kvsFreeString(&expected);
  EXPECT_EQ(getIndividualPartNameByGenericPartName("NOSUCH"), nullptr);
  EXPECT_EQ(getIndividualPartNameByGenericPartName(nullptr), nullptr);

  testing::internal::CaptureStdout();
  printBodyPartNameList();
  const std::string out = testing::internal::GetCapturedStdout();
  std::istringstream lines(out);
  std::vector<std::string> l;
  for (std::string line; std::getline(lines, line);) l.push_back(line);
  // The four extra lines are the blank one, the title and the rules above and below the rows.
  ASSERT_EQ(l.size(), static_cast<std::size_t>(getNumPartNames()) + 4);
  EXPECT_EQ(l[0], "");
  EXPECT_EQ(l[1], "List of generic part names and part IDs : Size =  63");
  EXPECT_EQ(l[2].find_first_not_of('='), std::string::npos);
  EXPECT_EQ(l.back(), l[2]);
  // The pelvis' line carries its individual name.
  const int id = getIDByGenericPartName("BEC");
  ASSERT_GE(id, 0);
  // The row takes 56 characters for an id of up to two digits, which fits with the terminator.
  char row[64];
  std::snprintf(row, sizeof row, "Nr:%3d - Generic Name   BEC - Generic ID %2d - Ind. Name ", id,
                id);
  // Rows begin at line index 3 and are ordered by id, so id 0 is at index 3.
  EXPECT_EQ(l[3 + id], std::string(row) + pelvis) << out;
  StrFreeF2(&pelvis, __FILE__, __LINE__);
  StrFreeF2(&by_id, __FILE__, __LINE__);
}

}  // namespace KORVEL_UNITY_ID
