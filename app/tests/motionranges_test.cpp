// Ranges of motion on the standard Man: the file read and written (both
// versions, CR LF, replaced only when whole), the configuration section
// (old versions, expert users), limit editing with its refusals, narrowing
// below the current angle, the mirrored joint, and the widening to a
// posture data set.
#include "app/posture/motionranges.h"

#include <signal.h>
#include <sys/resource.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/core/options.h"
#include "app/core/optsections.h"
#include "app/tests/manikinops_fixture.h"
#include "base/host.h"
#include "base/str.h"
#include "geom/kgs.h"
#include "misc/cfg_handler.h"
#include "misc/cfg_internal.h"
#include "misc/tools/lumbar_symmetry.h"
#include "ngkernel/flat_interface/kvs_error.h"
#include "testsupport/kernel_installation.h"
#include "testsupport/kvs_typology_manikin.h"
#include "testsupport/scoped_env.h"

namespace KORVEL_UNITY_ID {

using korvel_test::ScopedEnv;
using korvel_test::TempDir;

class MotionRangesTest : public ManikinOpsTest {
 protected:
  void SetUp() override {
    ManikinOpsTest::SetUp();
    if (HasFatalFailure()) return;
    KV_MotionRangesReset();
    BeExpert(true);
  }
  void TearDown() override {
    KV_MotionRangesReset();
    cfg_detail::reset();
    KV_OptionsResetState();
    ManikinOpsTest::TearDown();
  }
  // This process's user made the installation user (an expert), or not.
  // Both answers are kept for the process, so the profile is the test's only
  // while they are computed (the kernel reads its own files from the real
  // one).
  void BeExpert(bool expert) {
    char login[80] = "";
    BaseGetUserName(login, sizeof login);
    profile_.write("runtime/instuser.log", expert ? std::string(login) + "\n" : "nobody-x\n");
    cfg_detail::reset();
    KV_OptionsResetState();
    {
      ScopedEnv env("KORVEL_RT_PROFILE", profile_.path());
      ASSERT_EQ(KV_OptionsAmIExpertUser(), expert ? 1 : 0);
    }
    ASSERT_EQ(KV_MotionRangesSetupInit(), 0);
  }
  long Joint(const char* name) {
    long id = 0;
    EXPECT_EQ(KVS_MapName2Id(man_, MPM_JOINT, name, &id), KVSERR_OK) << name;
    return id;
  }
  t3DDof Limits(const char* name) {
    t3DDof d{};
    EXPECT_EQ(KVS_GetJointAngleLimits(man_, Joint(name), &d), KVSERR_OK);
    return d;
  }
  void SetLimits(const char* name, int k, double lower, double upper) {
    long outside = 0;
    ASSERT_EQ(KVS_SetJointAngleLimits(man_, Joint(name), DOF_X + k, lower, upper, &outside),
              KVSERR_OK);
  }
  const JointRange* InList(const char* name) {
    for (const JointRange& r : KV_MotionRangesList())
      if (r.generic == name) return &r;
    return nullptr;
  }
  std::vector<std::string> Texts() {
    std::vector<std::string> out;
    for (const Box& b : boxes_) out.push_back(b.text);
    return out;
  }

  TempDir profile_, files_;
};

// The file's edge cases: what loads, with what, and what is refused (the
// list then unchanged).
TEST_F(MotionRangesTest, FileReadingCases) {
  struct Case {
    const char* name;
    const char* content;
    int result;
    int records;
    // GSPL's expected X, Y, Z presence and Z limits (when records > 0).
    int present[3];
    double z[2];
  };
  const Case cases[] = {
      {"only the version line", "RANGE_OF_MOTION_1_1\r\nEOF", 0, 0, {}, {}},
      {"Y missing",
       "RANGE_OF_MOTION_1_1\r\nGSPL = -10.5, 20, , , 30, 40\r\nEOF",
       0,
       1,
       {1, 0, 1},
       {30, 40}},
      {"version 1.0 lowers Z",
       "RANGE_OF_MOTION_1_0\r\nGSPL = , , , , 60, 120\r\nEOF",
       0,
       1,
       {0, 0, 1},
       {-30, 30}},
      {"version 1.1 keeps Z",
       "RANGE_OF_MOTION_1_1\r\nGSPL = , , , , 60, 120\r\nEOF",
       0,
       1,
       {0, 0, 1},
       {60, 120}},
      {"version word in lower case, with a name",
       "range_of_motion_1_1\nMotionRangesName = \"x\"\n"
       "GSPL = 1, 2, 3, 4, 5, 6\neof",
       0,
       1,
       {1, 1, 1},
       {5, 6}},
      {"not a range file", "SOMETHING_ELSE\r\nEOF", 83, -1, {}, {}},
      {"limit above 180", "RANGE_OF_MOTION_1_1\r\nGSPL = 0, 181, , , ,\r\nEOF", 83, -1, {}, {}},
      {"missing comma after Y", "RANGE_OF_MOTION_1_1\r\nGSPL = , , , 5, 6\r\nEOF", 83, -1, {}, {}},
      {"no end word", "RANGE_OF_MOTION_1_1\r\nGSPL = , , , , 5, 6\r\n", 83, -1, {}, {}},
      {"empty", "", 83, -1, {}, {}},
  };
  // A list to keep: the one a refused file must leave.
  ASSERT_EQ(
      KV_MotionRangesLoadFile(
          files_.write("keep.rom", "RANGE_OF_MOTION_1_1\r\nGSL = -20, 20, , , ,\r\nEOF").c_str()),
      0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<JointRange> before = KV_MotionRangesList();
    EXPECT_EQ(KV_MotionRangesLoadFile(files_.write("case.rom", c.content).c_str()), c.result);
    if (c.records < 0) {
      ASSERT_EQ(KV_MotionRangesList().size(), before.size());
      for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(KV_MotionRangesList()[i].generic, before[i].generic);
      ASSERT_FALSE(boxes_.empty());
      EXPECT_NE(boxes_.back().text.find("no range-of-motion file"), std::string::npos);
      continue;
    }
    ASSERT_EQ(static_cast<int>(KV_MotionRangesList().size()), c.records);
    EXPECT_EQ(KV_MotionRangesGetStatus(), 2);
    if (c.records == 0) continue;
    const JointRange& r = KV_MotionRangesList()[0];
    EXPECT_EQ(r.generic, "GSPL");
    for (int k = 0; k < 3; ++k) EXPECT_EQ(r.limits.dofExists[k], c.present[k]) << k;
    EXPECT_DOUBLE_EQ(r.limits.dofLimits[2][0], c.z[0]);
    EXPECT_DOUBLE_EQ(r.limits.dofLimits[2][1], c.z[1]);
  }
  EXPECT_EQ(KV_MotionRangesLoadFile(files_.file("absent.rom").c_str()), 13);
}

// The options' user-defined flexibility (-2) applies the list to the
// manikin.
TEST_F(MotionRangesTest, UserDefinedFlexibilityOptionAppliesTheList) {
  ASSERT_EQ(
      KV_MotionRangesLoadFile(
          files_.write("u.rom", "RANGE_OF_MOTION_1_1\r\nGSL = -14, 24, , , ,\r\nEOF").c_str()),
      0);
  SetLimits("GSL", 0, -50, 50);
  DM_ID menu = Id("W_KV_Options.GB_OptManModel.GB_Flexibility.MT_Flexibility");
  ASSERT_NE(menu, 0u);
  const int items = BdmGetInteger(menu, DMA_itemcount, 0);
  ASSERT_EQ(BdmGetIntegerIdx(menu, DMA_userdata, static_cast<DM_UInt>(items), 0), -2);
  BdmSetInteger(menu, DMA_activeitem, 0, items);
  KV_OptionsSetForNewManikin(0, KV_OPT_FLEXIBILITY);
  EXPECT_DOUBLE_EQ(Limits("GSL").dofLimits[0][0], -14);
  EXPECT_DOUBLE_EQ(Limits("GSL").dofLimits[0][1], 24);
}

// A file loaded sets the kernel's limits of the joints it names.
TEST_F(MotionRangesTest, LoadingAppliesTheRanges) {
  ASSERT_EQ(
      KV_MotionRangesLoadFile(
          files_.write("a.rom", "RANGE_OF_MOTION_1_1\r\nGSL = -12.5, 33, , , ,\r\nEOF").c_str()),
      0);
  const t3DDof d = Limits("GSL");
  EXPECT_DOUBLE_EQ(d.dofLimits[0][0], -12.5);
  EXPECT_DOUBLE_EQ(d.dofLimits[0][1], 33);
}

// The written file, byte for byte: the version line, one line per joint of
// the kernel's list in the format "%f, %f, " / ", , " / "%f, %f" / ",", CR LF
// ends, "EOF" without one.  It reads back to the same ranges.
TEST_F(MotionRangesTest, WrittenFileHasTheFormatAndReadsBack) {
  SetLimits("GSL", 0, -10, 30);
  const std::string path = files_.file("out.rom");
  ASSERT_EQ(KV_MotionRangesSaveFile(path.c_str()), 0);
  EXPECT_EQ(KV_MotionRangesGetStatus(), 3);

  std::string expected = "RANGE_OF_MOTION_1_1\r\n";
  tListObject joints{};
  ASSERT_EQ(KVS_GetJointAngleList(man_, &joints.joints), KVSERR_OK);
  for (long i = 0; i < joints.joints.count; ++i) {
    char* name = nullptr;
    ASSERT_EQ(KVS_MapId2Name(man_, MPM_JOINT, joints.joints.ids[i], OF_GENERIC, &name), KVSERR_OK);
    expected += name;
    StrFreeF2(&name, __FILE__, __LINE__);
    expected += " = ";
    t3DDof d{};
    ASSERT_EQ(KVS_GetJointAngleLimits(man_, joints.joints.ids[i], &d), KVSERR_OK);
    char field[100];
    for (int k = 0; k < 3; ++k) {
      if (d.dofExists[k])
        std::snprintf(field, sizeof field, k < 2 ? "%f, %f, " : "%f, %f", d.dofLimits[k][0],
                      d.dofLimits[k][1]);
      else
        std::snprintf(field, sizeof field, "%s", k < 2 ? ", , " : ",");
      expected += field;
    }
    expected += "\r\n";
  }
  DestroyListObjectCont(&joints, LT_JOINTS);
  expected += "EOF";
  const std::string written = TempDir::read(path);
  EXPECT_EQ(written, expected);
  EXPECT_NE(written.find("\r\nGSL = -10.000000, 30.000000, "), std::string::npos);

  // Overwriting asks question 2: No keeps the file (292).
  SetLimits("GSL", 0, -5, 5);
  answers_ = {"No"};
  EXPECT_EQ(KV_MotionRangesSaveFile(path.c_str()), 292);
  EXPECT_EQ(TempDir::read(path), expected);
  SetLimits("GSL", 0, -40, 40);
  ASSERT_EQ(KV_MotionRangesLoadFile(path.c_str()), 0);
  EXPECT_DOUBLE_EQ(Limits("GSL").dofLimits[0][0], -10);
  EXPECT_DOUBLE_EQ(Limits("GSL").dofLimits[0][1], 30);
}

// A write that fails part-way (the file size limit here) leaves the
// previous file whole and reports 347.
TEST_F(MotionRangesTest, FailedWriteKeepsThePreviousFile) {
  const std::string previous = "RANGE_OF_MOTION_1_1\r\nGSL = -1, 1, , , ,\r\nEOF";
  const std::string path = files_.write("kept.rom", previous);
  answers_ = {"Yes"};
  signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  rlimit small = old;
  small.rlim_cur = 64;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const int rc = KV_MotionRangesSaveFile(path.c_str());
  setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_EQ(rc, 347);
  EXPECT_EQ(TempDir::read(path), previous);
  ASSERT_FALSE(boxes_.empty());
  EXPECT_NE(boxes_.back().text.find("kept.rom"), std::string::npos);
  EXPECT_NE(KV_MotionRangesGetStatus(), 3);
}

// The section: files older than 3.9 lower GSPL's and GSPR's Z by 90, 3.9
// keeps them; an empty section keeps the list, a malformed one too (2).
TEST_F(MotionRangesTest, ConfigurationSectionVersions) {
  struct Case {
    const char* name;
    int revision;
    const char* body;
    int result;
    double gsprZ[2];  // NaN: the earlier list kept
  };
  const Case cases[] = {
      {"3.8 lowers", 8, "GSPR = , , , , 100, 150\nGSPL = , , , , 90, 100\n", 0, {10, 60}},
      {"3.9 keeps", 9, "GSPR = , , , , 100, 150\nGSPL = , , , , 90, 100\n", 0, {100, 150}},
      {"empty", 9, "", 0, {100, 150}},
      {"malformed", 9, "GSPR = , , , , 100\n", 2, {100, 150}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = files_.write(
        "c.cfg", std::string("KORVEL_CONFIGURATION_FILE\nVERSION = 3 REVISION = ") +
                     std::to_string(c.revision) +
                     " PUBLIC = 0\nSECTION \"USER_RANGE_OF_MOTION\"\n" + c.body + "ENDSECTION\n");
    EXPECT_EQ(CFG_LoadConfiguration(file.c_str(), 0), c.result);
    const JointRange* r = InList("GSPR");
    ASSERT_NE(r, nullptr);
    EXPECT_DOUBLE_EQ(r->limits.dofLimits[2][0], c.gsprZ[0]);
    EXPECT_DOUBLE_EQ(r->limits.dofLimits[2][1], c.gsprZ[1]);
    if (c.revision == 8) {
      ASSERT_NE(InList("GSPL"), nullptr);
      EXPECT_DOUBLE_EQ(InList("GSPL")->limits.dofLimits[2][0], 0);
    }
  }
  // Read but not applied to the manikin.
  EXPECT_NE(Limits("GSPR").dofLimits[2][0], 100);
  EXPECT_EQ(KV_MotionRangesGetStatus(), 2);
  // Applying is the options' call.
  EXPECT_EQ(KV_MotionRangeSetUserDefined(), 0);
  EXPECT_DOUBLE_EQ(Limits("GSPR").dofLimits[2][0], 100);
}

// Only expert users write the section's content; it reads back.
TEST_F(MotionRangesTest, OnlyExpertUsersWriteTheSection) {
  const std::string path = files_.file("w.cfg");
  BeExpert(false);
  ASSERT_EQ(CFG_SaveConfiguration(path.c_str(), 1), 0);
  std::string text = TempDir::read(path);
  std::size_t at = text.find("SECTION \"USER_RANGE_OF_MOTION\"");
  ASSERT_NE(at, std::string::npos) << text;
  EXPECT_EQ(text.find(" = ", at), std::string::npos) << text;

  BeExpert(true);
  SetLimits("GSL", 0, -11, 22);
  ASSERT_EQ(CFG_SaveConfiguration(path.c_str(), 1), 0);
  text = TempDir::read(path);
  EXPECT_NE(text.find("GSL = -11.000000, 22.000000, "), std::string::npos) << text;
  EXPECT_EQ(text.find("EOF"), std::string::npos);
  EXPECT_EQ(KV_MotionRangesGetStatus(), 3);
  KV_MotionRangesReset();
  ASSERT_EQ(CFG_LoadConfiguration(path.c_str(), 0), 0);
  ASSERT_NE(InList("GSL"), nullptr);
  EXPECT_DOUBLE_EQ(InList("GSL")->limits.dofLimits[0][0], -11);
}

// Limit entries: outside +-180 gives 348, lower above upper 349, both
// leaving record and kernel as they were; a valid limit reaches the kernel
// and the list and marks the ranges modified.
TEST_F(MotionRangesTest, LimitEntryRefusalsAndChanges) {
  SetLimits("GSL", 0, -40, 40);
  ASSERT_EQ(KV_MotionRangesSetCurrent("GSL", 0), 0);
  struct Case {
    int code;
    const char* text;
    int result;
    double x[2];  // kernel's X limits afterwards
  };
  const Case cases[] = {
      {21, "181", 348, {-40, 40}},    {11, "-180.5", 348, {-40, 40}},
      {11, "abc", 43, {-40, 40}},     {11, "50", 1, {-40, 40}},
      {21, "-45", 1, {-40, 40}},      {21, "35.25", 0, {-40, 35.25}},
      {11, "-180", 0, {-180, 35.25}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.code) + " " + c.text);
    boxes_.clear();
    EXPECT_EQ(KV_MotionRangesSetLimitText(c.code, c.text), c.result);
    const t3DDof d = Limits("GSL");
    EXPECT_DOUBLE_EQ(d.dofLimits[0][0], c.x[0]);
    EXPECT_DOUBLE_EQ(d.dofLimits[0][1], c.x[1]);
    ASSERT_NE(KV_MotionRangesCurrent(), nullptr);
    EXPECT_DOUBLE_EQ(KV_MotionRangesCurrent()->limits.dofLimits[0][0], c.x[0]);
    EXPECT_DOUBLE_EQ(KV_MotionRangesCurrent()->limits.dofLimits[0][1], c.x[1]);
    if (c.result == 348 || c.result == 43 || c.result == 1) {
      ASSERT_EQ(boxes_.size(), 1u);
      const int shown = c.result == 1 ? 349 : c.result;
      EXPECT_EQ(boxes_[0].text, Text(("TX_KV_ERR_" + std::to_string(shown)).c_str()));
    } else {
      EXPECT_EQ(KV_MotionRangesGetStatus(), 1);
      ASSERT_NE(InList("GSL"), nullptr);
      EXPECT_DOUBLE_EQ(InList("GSL")->limits.dofLimits[0][1], c.x[1]);
    }
  }
  KV_MotionRangesSetCurrent("", 0);
  EXPECT_EQ(KV_MotionRangesSetLimitText(11, "0"), 3);
}

// Narrowing below the current angle: the kernel moves the joint inside and
// information 36 tells the user.
TEST_F(MotionRangesTest, NarrowingMovesTheJoint) {
  SetLimits("GSL", 0, -60, 60);
  t3DAngle now{};
  ASSERT_EQ(KVS_GetJointAngles(man_, Joint("GSL"), &now), KVSERR_OK);
  const t3DAngle target{40, now[1], now[2]};
  ASSERT_EQ(KVS_MoveJoint(man_, Joint("GSL"), &target, AM_ABSOLUTE), KVSERR_OK);
  ASSERT_EQ(KV_MotionRangesSetCurrent("GSL", 0), 0);
  EXPECT_EQ(KV_MotionRangesSetLimitText(21, "10"), 0);
  ASSERT_EQ(KVS_GetJointAngles(man_, Joint("GSL"), &now), KVSERR_OK);
  EXPECT_LE(now[0], 10 + 1e-9);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, Text("TX_KV_INFO_36"));
  // Widening again moves nothing and tells nothing.
  boxes_.clear();
  EXPECT_EQ(KV_MotionRangesSetLimitText(21, "50"), 0);
  EXPECT_TRUE(boxes_.empty());
}

// Keep symmetrical: the mirrored joint gets the range, negated and put in
// order where the symmetry says the angle changes sign.
TEST_F(MotionRangesTest, KeepSymmetricalSetsTheMirroredJoint) {
  int flags[3] = {0, 0, 0};
  ASSERT_EQ(SYM_GetSymmetricalInfo(man_, "GSL", flags), 0);
  ASSERT_EQ(KV_MotionRangesSetCurrent("GSL", 0), 0);
  KV_MotionRangesSetKeepSymmetrical(1);
  ASSERT_EQ(KV_MotionRangesSetLimitText(11, "-10"), 0);
  ASSERT_EQ(KV_MotionRangesSetLimitText(21, "30"), 0);
  const t3DDof left = Limits("GSL"), right = Limits("GSR");
  for (int k = 0; k < 3; ++k) {
    if (!left.dofExists[k]) continue;
    const double lo = flags[k] ? -left.dofLimits[k][1] : left.dofLimits[k][0];
    const double hi = flags[k] ? -left.dofLimits[k][0] : left.dofLimits[k][1];
    EXPECT_DOUBLE_EQ(right.dofLimits[k][0], lo) << k;
    EXPECT_DOUBLE_EQ(right.dofLimits[k][1], hi) << k;
  }
  if (flags[0]) {
    EXPECT_DOUBLE_EQ(right.dofLimits[0][0], -30);
    EXPECT_DOUBLE_EQ(right.dofLimits[0][1], 10);
  }
  ASSERT_NE(InList("GSR"), nullptr);
  EXPECT_DOUBLE_EQ(InList("GSR")->limits.dofLimits[0][0], right.dofLimits[0][0]);
  // Without the flag the other side stays.
  KV_MotionRangesSetKeepSymmetrical(0);
  ASSERT_EQ(KV_MotionRangesSetLimitText(21, "31"), 0);
  EXPECT_DOUBLE_EQ(Limits("GSR").dofLimits[0][1], right.dofLimits[0][1]);
}

// Reset to a flexibility: the list holds that percentile's ranges, the
// manikin keeps them under the free setting.
TEST_F(MotionRangesTest, ResetToFlexibility) {
  long flexibility = 0;
  ASSERT_EQ(KVS_GetFlexibilityPercentile(man_, &flexibility), KVSERR_OK);
  const t3DDof standard = Limits("GSL");
  SetLimits("GSL", 0, -1, 1);
  EXPECT_EQ(KV_MotionRangesResetToFlexibility(0), 23);
  ASSERT_EQ(KV_MotionRangesResetToFlexibility(flexibility), 0);
  EXPECT_DOUBLE_EQ(Limits("GSL").dofLimits[0][0], standard.dofLimits[0][0]);
  ASSERT_NE(InList("GSL"), nullptr);
  EXPECT_DOUBLE_EQ(InList("GSL")->limits.dofLimits[0][1], standard.dofLimits[0][1]);
  long now = 0;
  ASSERT_EQ(KVS_GetFlexibilityPercentile(man_, &now), KVSERR_OK);
  EXPECT_EQ(now, -2);
  EXPECT_EQ(KV_MotionRangesGetStatus(), 0);
}

// The widening loads a posture data set, which this lighter scene saves
// and reads (the kernel and the geometry store with a typology Man).
class AdjustRangesTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(KVS_Init(), KVSERR_OK);
    ASSERT_EQ(KGS_Init(), 0);
    ASSERT_EQ(korvel_test::CreateTypologyManikin("Man", &man_), KVSERR_OK);
    KV_MotionRangesReset();
  }
  void TearDown() override {
    KV_MotionRangesReset();
    cfg_detail::reset();
    KV_OptionsResetState();
    KGS_End();
    EXPECT_EQ(KVS_End(), KVSERR_OK);
    ShellTest::TearDown();
  }
  void BeExpert(bool expert) {
    char login[80] = "";
    BaseGetUserName(login, sizeof login);
    profile_.write("runtime/instuser.log", expert ? std::string(login) + "\n" : "nobody-x\n");
    cfg_detail::reset();
    KV_OptionsResetState();
    ScopedEnv env("KORVEL_RT_PROFILE", profile_.path());
    ASSERT_EQ(KV_OptionsAmIExpertUser(), expert ? 1 : 0);
  }
  long Joint(const char* name) {
    long id = 0;
    EXPECT_EQ(KVS_MapName2Id(man_, MPM_JOINT, name, &id), KVSERR_OK) << name;
    return id;
  }
  t3DDof Limits(const char* name) {
    t3DDof d{};
    EXPECT_EQ(KVS_GetJointAngleLimits(man_, Joint(name), &d), KVSERR_OK);
    return d;
  }
  void SetLimits(const char* name, int k, double lower, double upper) {
    long outside = 0;
    ASSERT_EQ(KVS_SetJointAngleLimits(man_, Joint(name), DOF_X + k, lower, upper, &outside),
              KVSERR_OK);
  }
  const JointRange* InList(const char* name) {
    for (const JointRange& r : KV_MotionRangesList())
      if (r.generic == name) return &r;
    return nullptr;
  }
  std::string Text(const char* name) {
    const DM_ID t = Id(name);
    return t ? BdmGetStringEx(t, DMA_text, 0, 0) : "";
  }
  long man_ = 0;
  TempDir profile_, files_;
  // The private posture directory and the model files' cipher settings.
  ScopedEnv env_[3] = {{"MSSPDATP", files_.path()},
                       {"KORVEL_MODEL_KEY", korvel_test::TestModelKey()},
                       {"KORVEL_MODEL_IV", korvel_test::TestModelIv()}};
};

// Widening to a posture data set: exactly the ranges the stored posture
// exceeds grow to its angles, the others keep their limits.  Non-experts
// get 517, "No" to question 65 changes nothing.
TEST_F(AdjustRangesTest, WidensExactlyWhatThePostureExceeds) {
  // A posture beyond GSL's X range: widened for the save, narrowed again.
  SetLimits("GSL", 0, -60, 60);
  t3DAngle now{};
  ASSERT_EQ(KVS_GetJointAngles(man_, Joint("GSL"), &now), KVSERR_OK);
  const t3DAngle wide{50, now[1], now[2]};
  ASSERT_EQ(KVS_MoveJoint(man_, Joint("GSL"), &wide, AM_ABSOLUTE), KVSERR_OK);
  const std::string path = files_.file("WIDE.pos");
  ASSERT_EQ(KVS_SaveDataSet(man_, path.c_str(), DST_POSTURE), KVSERR_OK)
      << KvsError::lastFailureText();
  SetLimits("GSL", 0, -20, 20);

  // Every joint's limits before, to compare.
  tListObject joints{};
  ASSERT_EQ(KVS_GetJointAngleList(man_, &joints.joints), KVSERR_OK);
  std::vector<long> ids(joints.joints.ids, joints.joints.ids + joints.joints.count);
  DestroyListObjectCont(&joints, LT_JOINTS);
  auto all = [&] {
    std::vector<t3DDof> out;
    for (long id : ids) {
      t3DDof d{};
      KVS_GetJointAngleLimits(man_, id, &d);
      out.push_back(d);
    }
    return out;
  };
  const std::vector<t3DDof> before = all();

  int widened = -1;
  BeExpert(false);
  PressBox(1);
  EXPECT_EQ(KV_AdjustJointsRangesToPostureDataSet(man_, path.c_str(), &widened), 0);
  EXPECT_EQ(widened, 0);
  ASSERT_EQ(shown_.lines.size(), 1u);
  EXPECT_EQ(shown_.lines[0], Text("TX_KV_ERR_517"));
  EXPECT_DOUBLE_EQ(Limits("GSL").dofLimits[0][1], 20);

  BeExpert(true);
  PressBoxButton("No");
  EXPECT_EQ(KV_AdjustJointsRangesToPostureDataSet(man_, path.c_str(), &widened), 0);
  EXPECT_EQ(widened, 0);
  EXPECT_DOUBLE_EQ(Limits("GSL").dofLimits[0][1], 20);

  PressBoxButton("Yes");
  EXPECT_EQ(KV_AdjustJointsRangesToPostureDataSet(man_, path.c_str(), &widened), 0);
  EXPECT_EQ(widened, 1);
  const std::vector<t3DDof> after = all();
  for (std::size_t i = 0; i < ids.size(); ++i) {
    t3DAngle a{};
    ASSERT_EQ(KVS_GetJointAngles(man_, ids[i], &a), KVSERR_OK);
    for (int k = 0; k < 3; ++k) {
      if (!before[i].dofExists[k]) continue;
      const double lo = std::min(before[i].dofLimits[k][0], a[k]);
      const double hi = std::max(before[i].dofLimits[k][1], a[k]);
      EXPECT_NEAR(after[i].dofLimits[k][0], lo, 1e-9) << ids[i] << " " << k;
      EXPECT_NEAR(after[i].dofLimits[k][1], hi, 1e-9) << ids[i] << " " << k;
    }
  }
  EXPECT_NEAR(Limits("GSL").dofLimits[0][1], 50, 1e-6);
  EXPECT_DOUBLE_EQ(Limits("GSL").dofLimits[0][0], -20);
  ASSERT_NE(InList("GSL"), nullptr);
  EXPECT_NEAR(InList("GSL")->limits.dofLimits[0][1], 50, 1e-6);
}

}  // namespace KORVEL_UNITY_ID
