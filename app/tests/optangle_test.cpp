// The optimal joint angles window on the standard Man: the table against
// the kernel, apply with undo and redo, the configuration section (old
// versions, order, refusals), the user-defined angles for the manikin, and
// the jump from a row to the rotation or the move-joint window.
#include "app/posture/optangle.h"

#include <cstdio>
#include <string>
#include <vector>

#include "app/core/options.h"
#include "app/core/optsections.h"
#include "app/tests/manikinops_fixture.h"
#include "base/host.h"
#include "base/str.h"
#include "misc/cfg_handler.h"
#include "misc/cfg_internal.h"
#include "testsupport/scoped_env.h"

namespace KORVEL_UNITY_ID {

using korvel_test::TempDir;

constexpr long kPmUserDef = 20937, kPmUnknown = 20938;

class OptimalAnglesTest : public ManikinOpsTest {
 protected:
  void SetUp() override {
    ManikinOpsTest::SetUp();
    if (HasFatalFailure()) return;
    KV_OptimalAnglesResetState();
    cfg_detail::reset();
    ASSERT_EQ(KV_OptimalAnglesInit(), 0);
  }
  void TearDown() override {
    KV_OptimalAnglesResetState();
    KV_OptimalAnglesSetTools({nullptr, nullptr, nullptr});
    cfg_detail::reset();
    KV_OptionsResetState();
    ManikinOpsTest::TearDown();
  }
  long Joint(const char* name) {
    long id = 0;
    EXPECT_EQ(KVS_MapName2Id(man_, MPM_JOINT, name, &id), KVSERR_OK) << name;
    return id;
  }
  std::vector<double> Optimal(long joint) {
    t3DAngle o{}, b{};
    EXPECT_EQ(KVS_GetOptimalAngles(man_, joint, &o, &b), KVSERR_OK);
    return {o[0], o[1], o[2]};
  }
  std::vector<long> Joints() {
    tListObject list{};
    EXPECT_EQ(KVS_GetJointAngleList(man_, &list.joints), KVSERR_OK);
    std::vector<long> ids(list.joints.ids, list.joints.ids + list.joints.count);
    DestroyListObjectCont(&list, LT_JOINTS);
    return ids;
  }
  std::vector<std::vector<double>> AllOptimal() {
    std::vector<std::vector<double>> out;
    for (long id : Joints()) out.push_back(Optimal(id));
    return out;
  }
  std::string Cell(int row, int col) {
    return BdmGetStringIdxEx(Id("W_KV_OptimalAngles.TF_OptimalAngles"), DMA_content,
                             static_cast<DM_UInt>(row), static_cast<DM_UInt>(col), 0);
  }
  int LoadSection(int revision, const std::string& body) {
    const std::string file = files_.write(
        "o.cfg", "KORVEL_CONFIGURATION_FILE\nVERSION = 3 REVISION = " + std::to_string(revision) +
                     " PUBLIC = 0\nSECTION \"OPTIMAL_ANGLES\"\n" + body + "ENDSECTION\n");
    return CFG_LoadConfiguration(file.c_str(), 0);
  }
  // This process's user made the installation user (an expert), or not
  // (kept for the process; the test's profile only while computed).
  void BeExpert(bool expert) {
    char login[80] = "";
    BaseGetUserName(login, sizeof login);
    profile_.write("runtime/instuser.log", expert ? std::string(login) + "\n" : "nobody-x\n");
    cfg_detail::reset();
    KV_OptionsResetState();
    korvel_test::ScopedEnv env("KORVEL_RT_PROFILE", profile_.path());
    ASSERT_EQ(KV_OptionsAmIExpertUser(), expert ? 1 : 0);
    ASSERT_EQ(KV_OptimalAnglesInit(), 0);
  }
  TempDir files_, profile_;
};

std::string OneDecimal(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", v);
  return text;
}

// The table: one row per joint below the titles, the generic name with the
// joint id, the kernel's optimal angles with one decimal, the blank text
// where a joint lacks the degree of freedom.
TEST_F(OptimalAnglesTest, TableShowsTheKernelsOptimalAngles) {
  ASSERT_EQ(KV_OptimalAnglesInitMask(), 0);
  EXPECT_TRUE(BdmGetBoolean(Id("W_KV_OptimalAngles"), DMA_visible, 0));
  const std::vector<long> ids = Joints();
  DM_ID table = Id("W_KV_OptimalAngles.TF_OptimalAngles");
  ASSERT_EQ(BdmGetInteger(table, DMA_rowcount, 0), static_cast<int>(ids.size()) + 1);
  const std::string blank = Text("TX_KV_Blank");
  bool single = false;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    const int row = static_cast<int>(i) + 2;
    char* name = nullptr;
    ASSERT_EQ(KVS_MapId2Name(man_, MPM_JOINT, ids[i], OF_GENERIC, &name), KVSERR_OK);
    EXPECT_EQ(Cell(row, 1), name);
    StrFreeF2(&name, __FILE__, __LINE__);
    EXPECT_EQ(BdmGetStringIdxEx(table, DMA_userdata, static_cast<DM_UInt>(row), 1, 0),
              std::to_string(ids[i]));
    t3DDof d{};
    ASSERT_EQ(KVS_GetJointAngleLimits(man_, ids[i], &d), KVSERR_OK);
    const std::vector<double> o = Optimal(ids[i]);
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ(Cell(row, 3 + k), d.dofExists[k] ? OneDecimal(o[k]) : blank) << row << " " << k;
    single = single || (d.dofExists[0] + d.dofExists[1] + d.dofExists[2] == 1);
  }
  EXPECT_TRUE(single) << "the Man has a joint of one degree of freedom";
  EXPECT_NE(BdmGetStringEx(Id("W_KV_OptimalAngles.ST_BasePostureModel"), DMA_text, 0, 0),
            std::string());
  EXPECT_NE(KV_OptimalAnglesBaseModel(), kPmUnknown);
}

// Apply takes the current angles over as optimal angles; undo restores the
// earlier ones and redo the applied ones again.
TEST_F(OptimalAnglesTest, ApplyUndoRedo) {
  const long shoulder = Joint("GSL");
  t3DAngle now{};
  ASSERT_EQ(KVS_GetJointAngles(man_, shoulder, &now), KVSERR_OK);
  const t3DAngle bent{now[0] + 7, now[1], now[2]};
  ASSERT_EQ(KVS_MoveJoint(man_, shoulder, &bent, AM_ABSOLUTE), KVSERR_OK);
  const auto before = AllOptimal();
  ASSERT_EQ(KV_OptimalAnglesApply(), 0);
  const auto applied = AllOptimal();
  EXPECT_NEAR(Optimal(shoulder)[0], bent[0], 1e-9);
  EXPECT_NE(applied, before);
  EXPECT_EQ(KV_OptimalAnglesList().size(), Joints().size());
  EXPECT_EQ(KV_UndoCount(), 1);

  ASSERT_EQ(KV_Undo(1), 0);
  const auto undone = AllOptimal();
  for (std::size_t i = 0; i < before.size(); ++i)
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(undone[i][k], before[i][k], 1e-9) << i << " " << k;
  EXPECT_EQ(KV_RedoCount(), 1);
  ASSERT_EQ(KV_Redo(1), 0);
  const auto redone = AllOptimal();
  for (std::size_t i = 0; i < applied.size(); ++i)
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(redone[i][k], applied[i][k], 1e-9) << i << " " << k;
  EXPECT_EQ(KV_UndoCount(), 1);
}

// The section: an old file (3.8) lowers GSPL's third angle by 90, 3.9 keeps
// it; entries come out in reverse order; a refused or empty section keeps
// the list and the base model.
TEST_F(OptimalAnglesTest, SectionReading) {
  struct Case {
    const char* name;
    int revision;
    const char* body;
    int result;
    long model;
    std::vector<std::pair<std::string, double>> entries;  // name, z
  };
  const Case cases[] = {
      {"3.8 lowers GSPL",
       8,
       "BASE_POSTURE_MODEL = 20930\nGSPL = 10, 20, 100\nGKH = 1, 2, 3\n",
       0,
       20930,
       {{"GKH", 3}, {"GSPL", 10}}},
      {"3.9 keeps",
       9,
       "BASE_POSTURE_MODEL = 20931.4\ngspl = 10, 20, 100\n",
       0,
       20931,
       {{"gspl", 100}}},
      {"empty keeps", 9, "", 0, 20931, {{"gspl", 100}}},
      {"missing angle", 9, "BASE_POSTURE_MODEL = 5\nGSL = 1, 2\n", 2, 20931, {{"gspl", 100}}},
      {"no equals", 9, "GSL 1, 2, 3\n", 2, 20931, {{"gspl", 100}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LoadSection(c.revision, c.body), c.result);
    EXPECT_EQ(KV_OptimalAnglesBaseModel(), c.model);
    const auto& list = KV_OptimalAnglesList();
    ASSERT_EQ(list.size(), c.entries.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
      EXPECT_EQ(list[i].name, c.entries[i].first);
      EXPECT_DOUBLE_EQ(list[i].angle[2], c.entries[i].second);
    }
  }
  EXPECT_DOUBLE_EQ(KV_OptimalAnglesList()[0].angle[0], 10);
  EXPECT_DOUBLE_EQ(KV_OptimalAnglesList()[0].angle[1], 20);
}

// The writer writes the base model and the list, and reads back reversed.
TEST_F(OptimalAnglesTest, SectionRoundTrip) {
  ASSERT_EQ(LoadSection(9, "BASE_POSTURE_MODEL = 20930\nGSL = 1.5, 2, 3\nGSR = 4, 5, 6\n"), 0);
  auto written = [] {
    std::FILE* f = std::tmpfile();
    EXPECT_NE(f, nullptr);
    if (!f) return std::string();
    EXPECT_EQ(KV_OptimalAnglesWriteSection(f), 0);
    std::rewind(f);
    std::string text;
    for (int c; (c = std::fgetc(f)) != EOF;) text += static_cast<char>(c);
    std::fclose(f);
    return text;
  };
  BeExpert(false);
  EXPECT_EQ(written(), "");
  BeExpert(true);
  const std::string text = written();
  EXPECT_EQ(text,
            "BASE_POSTURE_MODEL = 20930\nGSR = 4.000000, 5.000000, 6.000000\n"
            "GSL = 1.500000, 2.000000, 3.000000\n");
  const std::string path = files_.write("r.cfg",
                                        "KORVEL_CONFIGURATION_FILE\nVERSION = 3 REVISION = 9 "
                                        "PUBLIC = 0\nSECTION \"OPTIMAL_ANGLES\"\n" +
                                            text + "ENDSECTION\n");
  ASSERT_EQ(CFG_LoadConfiguration(path.c_str(), 0), 0);
  ASSERT_EQ(KV_OptimalAnglesList().size(), 2u);
  EXPECT_EQ(KV_OptimalAnglesList()[0].name, "GSL");
  EXPECT_DOUBLE_EQ(KV_OptimalAnglesList()[0].angle[0], 1.5);
}

// One user-defined angle: a joint without entry gives 261, an unknown
// degree of freedom 1, both changing nothing.
TEST_F(OptimalAnglesTest, SetAngle) {
  ASSERT_EQ(LoadSection(9, "GSL = 1, 2, 3\n"), 0);
  EXPECT_EQ(KV_OptimalAnglesSetAngle("GSR", DOF_X, 9), 261);
  EXPECT_EQ(KV_OptimalAnglesSetAngle(nullptr, DOF_X, 9), 261);
  EXPECT_EQ(KV_OptimalAnglesSetAngle("GSL", 4711, 9), 1);
  EXPECT_EQ(KV_OptimalAnglesSetAngle("gsl", DOF_Y, 9), 261);
  EXPECT_DOUBLE_EQ(KV_OptimalAnglesList()[0].angle[1], 2);
  EXPECT_EQ(KV_OptimalAnglesSetAngle("GSL", DOF_Y, 9), 0);
  EXPECT_DOUBLE_EQ(KV_OptimalAnglesList()[0].angle[1], 9);
}

// The user-defined angles for the manikin: its posture model becomes the
// base model, the entries' angles its optimal angles.
TEST_F(OptimalAnglesTest, SetUserdefinedGivesTheBaseModelAndAngles) {
  EXPECT_EQ(KV_OptimalAnglesSetUserdefined(), 23);  // no base model yet
  long model = 0;
  ASSERT_EQ(KVS_GetPostureModel(man_, &model), KVSERR_OK);
  ASSERT_NE(model, kPmUserDef);
  char body[200];
  std::snprintf(body, sizeof body, "BASE_POSTURE_MODEL = %ld\nNOSUCH = 1, 2, 3\nGSL = 11, 12, 13\n",
                model);
  ASSERT_EQ(LoadSection(9, body), 0);
  boxes_.clear();
  ASSERT_EQ(KV_OptimalAnglesSetUserdefined(), 0);
  t3DDof d{};
  ASSERT_EQ(KVS_GetJointAngleLimits(man_, Joint("GSL"), &d), KVSERR_OK);
  const std::vector<double> o = Optimal(Joint("GSL"));
  const double expected[3] = {11, 12, 13};
  for (int k = 0; k < 3; ++k)
    if (d.dofExists[k]) {
      EXPECT_NEAR(o[k], expected[k], 1e-9) << k;
    }
  long now = 0;
  ASSERT_EQ(KVS_GetPostureModel(man_, &now), KVSERR_OK);
  EXPECT_TRUE(now == model || now == kPmUserDef) << now;

  // The options' posture model "user" does the same.
  ASSERT_EQ(KV_OptimalAnglesSetAngle("GSL", DOF_X, 21), 0);
  ASSERT_EQ(KV_OptimalAnglesSetAngle("GSL", DOF_Y, 22), 0);
  ASSERT_EQ(KV_OptimalAnglesSetAngle("GSL", DOF_Z, 23), 0);
  EXPECT_EQ(KV_OptionsSetPostureModel("user"), 0);
  const std::vector<double> fromOptions = Optimal(Joint("GSL"));
  for (int k = 0; k < 3; ++k) {
    if (d.dofExists[k]) {
      EXPECT_NEAR(fromOptions[k], 21 + k, 1e-9) << k;
    }
  }

  // An empty list after a section of only the model: message 545.
  ASSERT_EQ(LoadSection(9, body), 0);
  KV_OptimalAnglesResetState();
  std::snprintf(body, sizeof body, "BASE_POSTURE_MODEL = %ld\n", model);
  ASSERT_EQ(LoadSection(9, body), 0);
  boxes_.clear();
  EXPECT_EQ(KV_OptimalAnglesSetUserdefined(), 545);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, Text("TX_KV_ERR_545"));
}

// A row's joint: the model start opens the rotation, another joint the
// move-joint window set to it; an id that is no joint gives 261.
int g_rotations = 0, g_inits = 0;
std::string g_joint;
TEST_F(OptimalAnglesTest, MovingFromTheTable) {
  g_rotations = g_inits = 0;
  g_joint.clear();
  KV_OptimalAnglesSetTools({[] { return ++g_rotations, 0; },
                            [](int mode) { return g_inits += mode == 0 ? 1 : 100, 0; },
                            [](const char* name) { return g_joint = name, 0; }});
  long start = -1;
  for (long id : Joints()) {
    char* name = nullptr;
    ASSERT_EQ(KVS_MapId2Name(man_, MPM_JOINT, id, OF_GENERIC, &name), KVSERR_OK);
    long flag = 0;
    ASSERT_EQ(KVS_IsModelStart(man_, name, &flag), KVSERR_OK);
    StrFreeF2(&name, __FILE__, __LINE__);
    if (flag) start = id;
  }
  ASSERT_NE(start, -1);
  EXPECT_EQ(KV_OptimalAnglesMoveJoint(start), 0);
  EXPECT_EQ(g_rotations, 1);
  EXPECT_EQ(g_inits, 0);
  EXPECT_EQ(KV_OptimalAnglesMoveJoint(Joint("GSL")), 0);
  EXPECT_EQ(g_rotations, 1);
  EXPECT_EQ(g_inits, 1);
  EXPECT_EQ(g_joint, "GSL");
  EXPECT_EQ(KV_OptimalAnglesMoveJoint(-77), 261);
}

}  // namespace KORVEL_UNITY_ID
