// Fixed points and joint fixations of the task editor on the standard Man:
// making rows by picking and by typing names, and moving the restrictions
// to the current posture.  The picks are handed to the work functions as
// the selection framework hands them (a list of picked manikin elements).
#include "app/posture/restrfix.h"

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/core/kvupdate.h"
#include "app/core/macroplay.h"
#include "app/core/undoredo.h"
#include "app/posture/restrdef.h"
#include "app/posture/restriction.h"
#include "app/posture/restrrows.h"
#include "app/posture/restrutil.h"
#include "app/shell/macrocmd.h"
#include "app/shell/macrorec.h"
#include "app/tests/taskpick_fixture.h"
#include "graphic/kdsinput.h"
#include "ngkernel/flat_interface/kvs.h"

namespace KORVEL_UNITY_ID {

using korvel_test::Task;
using FixTableTest = korvel_test::TaskPickTest;

// The kernel's joint angles are given in degrees and kept in radians by a
// joint fixation.
constexpr double kRad = M_PI / 180.0;

void ExpectNear(const t3DPoint& a, const t3DPoint& b, const std::string& what) {
  EXPECT_NEAR(a.x, b.x, 1e-9) << what;
  EXPECT_NEAR(a.y, b.y, 1e-9) << what;
  EXPECT_NEAR(a.z, b.z, 1e-9) << what;
}

// The seated reach's fixed points made by picking equal those its job's
// commands make, and picking goes on after each pick.
TEST_F(FixTableTest, PickedFixedPointsEqualTheJobsCommands) {
  const char* points[] = {"PHPT", "FUR_3_6", "FUL_3_6", "FBR_0_9", "FBL_0_9"};
  ASSERT_EQ(KV_NewRestriction(1), 0);
  KV_MacroRecordDiscard();
  KV_MacroControlRecording(0);
  int rows = Rows(1);
  for (const char* p : points) {
    ASSERT_EQ(Pick(KV_FixPointSelected, p), 0) << p;
    EXPECT_EQ(Rows(1), ++rows) << p;
    const t3DPoint at = Current(p);
    char x[64];
    std::snprintf(x, sizeof x, "%.2f", at.x);
    EXPECT_EQ(Cell(Table(1), rows - 1, 3), x) << p;
    EXPECT_EQ(Cell(Table(1), rows, 1), "") << "a fresh input row";
  }
  EXPECT_TRUE(boxes_.empty()) << boxes_.front();
  // The recorded lines replay the job's command for each point.
  const std::string recorded = KV_MacroRecordPending() ? KV_MacroRecordPending() : "";
  for (const char* p : points)
    EXPECT_NE(recorded.find(std::string("set Name ") + p + "\nFixManPoint $Korvel $Name"),
              std::string::npos)
        << p << "\n"
        << recorded;
  const auto picked = Task(man_).Fixes();

  ASSERT_EQ(KVS_DelAllRestrictions(man_), KVSERR_OK);
  ASSERT_EQ(KV_CmdFixHPoint(man_), 0);
  for (const char* p : {"FUR_3_6", "FUL_3_6", "FBR_0_9", "FBL_0_9"})
    ASSERT_EQ(KV_CmdFixManPoint(man_, p), 0);
  const auto job = Task(man_).Fixes();
  ASSERT_EQ(picked.size(), job.size());
  for (const auto& [name, at] : job) {
    ASSERT_EQ(picked.count(name), 1u) << name;
    ExpectNear(picked.at(name), at, name);
  }
}

// A picked skin point (detail codes 0, 1, 4) is fixed under its body
// point's individual name; another pick under the name picked.
TEST_F(FixTableTest, PickedSkinPointsTakeTheIndividualName) {
  std::string generic = "RG1R_0_6", individual = "GripPoint";
  ASSERT_EQ(KVS_ChgSkinPointNames(man_, SPAM_SPECIFIED, SPO_SET, &generic[0], &individual[0]),
            KVSERR_OK);
  for (int detail : {0, 1, 4, 2}) {
    ASSERT_EQ(KVS_DelAllRestrictions(man_), KVSERR_OK);
    ASSERT_EQ(KV_InitRestrict(), 0);
    ASSERT_EQ(Pick(KV_FixPointSelected, generic.c_str(), detail), 0) << detail;
    const auto fixes = Task(man_).Fixes();
    ASSERT_EQ(fixes.size(), 1u) << detail;
    EXPECT_EQ(fixes.begin()->first, detail == 2 ? generic : individual) << detail;
  }
}

TEST_F(FixTableTest, PickEdges) {
  struct Case {
    const char* what;
    int (*work)(KDS_InputList*);
  };
  for (const Case& c :
       {Case{"fixed point", KV_FixPointSelected}, Case{"joint", KV_FixJointSelected}}) {
    EXPECT_EQ(c.work(nullptr), 3) << c.what;
    KDS_InputList empty{};
    KDS_Input_InitList(&empty);
    EXPECT_EQ(c.work(&empty), 0) << c.what;
    // A geometry object is no manikin element: 23 and no message.
    KDS_InputList list{};
    KDS_Input_InitList(&list);
    KDS_InputElem e{};
    e.kind = KDS_INPUT_ENVIRON;
    std::string name = "PLANE";
    e.payload.environ.name = &name[0];
    ASSERT_EQ(KDS_Input_AddToList(&list, &e), 0);
    EXPECT_EQ(c.work(&list), 23) << c.what;
    EXPECT_EQ(list.count, 0);
    // An unknown body point: 46.
    EXPECT_EQ(Pick(c.work, "NO_SUCH_POINT"), 46) << c.what;
  }
  EXPECT_EQ(boxes_, std::vector<std::string>(2, MessageText("TX_KV_ERR_46")));
  EXPECT_EQ(Rows(1), 2);
  EXPECT_EQ(Rows(3), 2);
  EXPECT_TRUE(Task(man_).Fixes().empty());
}

// A second pick of a fixed joint adds no row; a typed name of a fixed joint
// leaves the input row empty; an unknown name gives 261 and the old text.
TEST_F(FixTableTest, JointFixationsByPickingAndTyping) {
  ASSERT_EQ(KV_NewRestriction(3), 0);
  ASSERT_EQ(Pick(KV_FixJointSelected, "GSR"), 0);
  ASSERT_EQ(Rows(3), 3);
  const long id = Data(Table(3), 2, 1);
  EXPECT_NE(id, -1);
  t3DAngle now = {0, 0, 0};
  ASSERT_EQ(KVS_GetJointAngles(man_, Joint("GSR"), &now), KVSERR_OK);
  char a[64];
  std::snprintf(a, sizeof a, "%.2f", now[1]);  // the kernel gives degrees
  EXPECT_EQ(Cell(Table(3), 2, 4), a);
  EXPECT_EQ(Pick(KV_FixJointSelected, "GSR"), 0);
  EXPECT_EQ(Rows(3), 3);
  EXPECT_EQ(Task(man_).joints.list.count, 1);

  SetCell(Table(3), 3, 1, "GSR");
  EXPECT_EQ(KV_RestrTfModified(3, 3, 1, ""), 0);
  EXPECT_EQ(Rows(3), 3);
  EXPECT_EQ(Cell(Table(3), 3, 1), "");
  EXPECT_EQ(Cell(Table(3), 3, 2), "");

  // A new joint typed into the input row.
  SetCell(Table(3), 3, 1, "GELR");
  EXPECT_EQ(KV_RestrTfModified(3, 3, 1, ""), 0);
  EXPECT_EQ(Rows(3), 4);
  EXPECT_EQ(Task(man_).joints.list.count, 2);
  EXPECT_TRUE(boxes_.empty()) << boxes_.front();

  SetCell(Table(3), 3, 1, "NO_SUCH_JOINT");
  EXPECT_EQ(KV_RestrTfModified(3, 3, 1, "GELR"), 261);
  EXPECT_EQ(Cell(Table(3), 3, 1), "GELR");
  EXPECT_EQ(boxes_, std::vector<std::string>{MessageText("TX_KV_ERR_261")});
  EXPECT_EQ(Task(man_).joints.list.count, 2);
}

TEST_F(FixTableTest, TypedFixedPointNames) {
  SetCell(Table(1), 2, 1, "RG1R_0_6");
  ASSERT_EQ(KV_RestrTfModified(1, 2, 1, ""), 0);
  ASSERT_EQ(Rows(1), 3);
  auto fixes = Task(man_).Fixes();
  ASSERT_EQ(fixes.size(), 1u);
  ExpectNear(fixes.at("RG1R_0_6"), Current("RG1R_0_6"), "typed");
  // Renamed: the old restriction goes, the new one is made.
  SetCell(Table(1), 2, 1, "FUR_3_6");
  ASSERT_EQ(KV_RestrTfModified(1, 2, 1, "RG1R_0_6"), 0);
  fixes = Task(man_).Fixes();
  ASSERT_EQ(fixes.size(), 1u);
  EXPECT_EQ(fixes.count("FUR_3_6"), 1u);
  // Emptied: the row and its restriction go.
  SetCell(Table(1), 2, 1, "");
  ASSERT_EQ(KV_RestrTfModified(1, 2, 1, "FUR_3_6"), 0);
  EXPECT_EQ(Rows(1), 2);
  EXPECT_TRUE(Task(man_).Fixes().empty());
  // A typed position holds the point there from then on; a text that is no
  // number is refused and the cell shows its number again.
  ASSERT_EQ(Pick(KV_FixPointSelected, "PHPT"), 0);
  const t3DPoint was = Task(man_).Fixes().at("PHPT");
  const std::string x = Cell(Table(1), 2, 3);
  SetCell(Table(1), 2, 3, "1.00");
  EXPECT_EQ(KV_RestrTfModified(1, 2, 3, x.c_str()), 0);
  EXPECT_EQ(Cell(Table(1), 2, 3), "1.00");
  ExpectNear(Task(man_).Fixes().at("PHPT"), t3DPoint{1.0, was.y, was.z}, "x typed");
  boxes_.clear();
  const std::string y = Cell(Table(1), 2, 4);
  SetCell(Table(1), 2, 4, "abc");
  EXPECT_NE(KV_RestrTfModified(1, 2, 4, y.c_str()), 0);
  EXPECT_EQ(Cell(Table(1), 2, 4), y);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_NE(boxes_[0].find("\"abc\""), std::string::npos) << boxes_[0];
  ExpectNear(Task(man_).Fixes().at("PHPT"), t3DPoint{1.0, was.y, was.z}, "abc refused");
}

// Moving to the current posture: all, the selected rows, and with "selected
// only" but no row selected nothing (the kernel would take an empty list
// for all of them).
TEST_F(FixTableTest, UpdatingToTheCurrentPosture) {
  const char* hand[] = {"RG1R_0_6", "RG3R_0_6"};
  for (const char* p : hand) ASSERT_EQ(Pick(KV_FixPointSelected, p), 0) << p;
  ASSERT_EQ(Pick(KV_FixJointSelected, "GSR"), 0);
  ASSERT_EQ(Pick(KV_FixJointSelected, "GELR"), 0);
  struct Case {
    const char* what;
    int selectedOnly;
    std::vector<int> selectRows;  // data rows selected before the call
    std::vector<bool> moved;      // per row: moved to the current posture
  };
  for (const Case& c : {Case{"selected only, none selected", 1, {}, {false, false}},
                        Case{"selected only, second row", 1, {3}, {false, true}},
                        Case{"all", 0, {}, {true, true}}}) {
    ASSERT_EQ(KV_InitRestrict(), 0);
    const auto fixBefore = Task(man_).Fixes();
    const auto anglesBefore = Task(man_).JointAngles();
    std::vector<long> jointIds = {Data(Table(3), 2, 1), Data(Table(3), 3, 1)};
    MoveArm();
    for (int row : c.selectRows) {
      Select(1, row);
      Select(3, row);
    }
    EXPECT_EQ(KV_UpdFixResToCurPosition(c.selectedOnly), 0) << c.what;
    EXPECT_EQ(KV_UpdJointResToCurAngles(c.selectedOnly), 0) << c.what;
    const auto fixAfter = Task(man_).Fixes();
    const auto anglesAfter = Task(man_).JointAngles();
    const long joints[] = {Joint("GSR"), Joint("GELR")};
    for (int i = 0; i < 2; ++i) {
      const t3DPoint want = c.moved[i] ? Current(hand[i]) : fixBefore.at(hand[i]);
      ExpectNear(fixAfter.at(hand[i]), want, std::string(c.what) + " " + hand[i]);
      t3DAngle now = {0, 0, 0};
      ASSERT_EQ(KVS_GetJointAngles(man_, joints[i], &now), KVSERR_OK);
      const std::vector<double> wantAngles =
          c.moved[i] ? std::vector<double>{now[0] * kRad, now[1] * kRad, now[2] * kRad}
                     : anglesBefore.at(jointIds[i]);
      for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(anglesAfter.at(jointIds[i])[k], wantAngles[k], 1e-12) << c.what << i << k;
    }
  }
  EXPECT_TRUE(boxes_.empty()) << boxes_.front();
}

TEST_F(FixTableTest, TheMacroCommandMovesEveryFixedPoint) {
  ASSERT_EQ(Pick(KV_FixPointSelected, "RG1R_0_6"), 0);
  const t3DPoint before = Task(man_).Fixes().at("RG1R_0_6");
  MoveArm();
  ASSERT_GT(
      std::fabs(Current("RG1R_0_6").x - before.x) + std::fabs(Current("RG1R_0_6").z - before.z),
      1.0);
  ASSERT_EQ(KV_MacroInitMacro(), 0);
  ASSERT_EQ(KV_MacroEvalCmds("if {[FixationOnCurrentManikin 0] != 0} { error refused }"), 0);
  ExpectNear(Task(man_).Fixes().at("RG1R_0_6"), before, "flag 0");
  ASSERT_EQ(KV_MacroEvalCmds("if {[FixationOnCurrentManikin 1] != 0} { error refused }"), 0);
  ExpectNear(Task(man_).Fixes().at("RG1R_0_6"), Current("RG1R_0_6"), "flag 1");
}

}  // namespace KORVEL_UNITY_ID
