// Trajectories in the scene and the trajectory editor: the support point
// table's cell rules, the direction frames, invert and picking, the record
// built from the table, drawing with groups, protection, labels, copies and
// coordinate systems, the refresh that discards broken trajectories, the
// list commands and the reading of trajectory files with every answer.
#include "app/motion/traject.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/core/macroplay.h"
#include "app/geometry/deletegeo.h"
#include "app/motion/simulator.h"
#include "app/shell/datasetcmd.h"
#include "app/shell/filemenu.h"
#include "app/shell/macrorec.h"
#include "app/tests/geoenv_fixture.h"
#include "app/toolkit/geostat.h"
#include "app/toolkit/kvmancheck.h"
#include "base/memory.h"
#include "base/str.h"
#include "geom/geolabel.h"
#include "geom/kgs.h"
#include "misc/tools/kv_utils.h"
#include "miscgeom/proptools.h"
#include "ngkernel/flat_interface/kvs.h"

namespace KORVEL_UNITY_ID {

template <int (*F)(void)>
DM_Boolean NoArgCall(DM_UInt, const DM_Value*, DM_Value* retval) {
  const int r = F();
  if (retval) {
    retval->type = DT_integer;
    retval->value.integer = r;
  }
  return DM_TRUE;
}

class TrajectTest : public GeoEnvTest {
 protected:
  void SetUp() override {
    GeoEnvTest::SetUp();
    if (HasFatalFailure()) return;
    static const DM_FuncMap kCalls[] = {
        {"KV_CheckTrajCreateConsistency", NoArgCall<KV_CheckTrajCreateConsistency>, nullptr},
        {"KV_TrajETActiveColumn", NoArgCall<KV_TrajETActiveColumn>, nullptr},
    };
    DM_BindFunctions(kCalls, 2, 0, 0, 0);
    PM_ManagerClear();
    TrajAdmin_ResetStore();
    KV_TrajResetModule();
    ASSERT_EQ(KV_TrajectoriesInit(), 0);
    table_ = Id("W_KV_TrajectoryEditor.GB_GroupSuppPts.TF_PointsOfSupport");
    list_ = Id("W_KV_TrajectoryEditor.GB_Trajectories.TF_Trajectories");
    name_ = Id("W_KV_TrajectoryEditor.ET_TrajectoryName");
    ASSERT_NE(table_, 0u);
    ASSERT_NE(list_, 0u);
    answer_ = [this](DM_ID box) { Answer(box); };
    dir_ = ::testing::TempDir() + "traject_" + std::to_string(::getpid()) + "_";
  }
  void TearDown() override {
    answer_ = nullptr;
    KV_DeleteAllTrajectories(nullptr);
    TrajAdmin_ResetStore();
    KV_TrajResetModule();
    PM_ManagerClear();
    KV_MacroSetState(MACRO_STATE_IDLE);
    for (const std::string& f : files_) std::remove(f.c_str());
    GeoEnvTest::TearDown();
  }

  // ---- message boxes: each is logged (its text lines) and answered by the
  // next scripted press (button number from 1, and the check box ticked or
  // not); without a script the box runs dry.
  struct Press {
    int button;
    bool tick;
  };
  void Answer(DM_ID box) {
    std::string text;
    const int count = BdmGetInteger(box, DMA_childcount, 0);
    for (int k = 1; k <= count; ++k) {
      DM_ID c = BdmGetObject(box, DMA_child, static_cast<DM_UInt>(k));
      if (BdmGetClass(c) == DMC_statictext) text += BdmGetStringEx(c, DMA_text, 0, 0);
    }
    boxes_.push_back(text);
    if (presses_.empty()) return;
    const Press p = presses_.front();
    presses_.pop_front();
    if (p.tick) BdmSetBoolean(DM_PathToID(box, "CB_InfoText"), DMA_active, 0, 1);
    DM_QueueEvent(DM_PathToID(box, ("PB_Button" + std::to_string(p.button)).c_str()), DM_EV_select,
                  0);
  }
  void Script(std::initializer_list<Press> presses) { presses_.assign(presses); }
  bool Shown(const std::string& part) const {
    for (const std::string& b : boxes_)
      if (b.find(part) != std::string::npos) return true;
    return false;
  }
  int ShownCount(const std::string& part) const {
    int n = 0;
    for (const std::string& b : boxes_)
      if (b.find(part) != std::string::npos) ++n;
    return n;
  }

  // ---- the support point table
  std::string Cell(int r, int c) {
    const char* s =
        BdmGetStringIdx(table_, DMA_content, static_cast<DM_UInt>(r), static_cast<DM_UInt>(c));
    return s ? s : "";
  }
  void Put(int r, int c, const std::string& text) {
    BdmSetStringIdx(table_, DMA_content, static_cast<DM_UInt>(r), static_cast<DM_UInt>(c),
                    text.c_str());
  }
  // Typed as a person types: the text into the cell, then the edit's callback
  // with the previous text.
  int Type(int r, int c, const std::string& text) {
    const std::string previous = Cell(r, c);
    Put(r, c, text);
    return KV_SupportPointsModified(r, c, previous.c_str());
  }
  int Rows() { return BdmGetInteger(table_, DMA_rowcount, 0); }
  void Select(DM_ID table, int row, bool on = true) {
    const int columns = BdmGetInteger(table, DMA_colcount, 0);
    for (int c = 1; c <= columns; ++c)
      BdmSetBooleanIdx(table, DMA_active, static_cast<DM_UInt>(row), static_cast<DM_UInt>(c), on);
  }
  // The table holding the rows {time, point, tangent, T, N, B}.
  void Fill(const std::vector<std::vector<std::string>>& rows, const std::string& name = "") {
    KV_DeleteAllTFRows(table_);
    BdmSetInteger(table_, DMA_rowcount, 0, static_cast<int>(rows.size()) + 2);
    for (size_t r = 0; r < rows.size(); ++r)
      for (size_t c = 0; c < rows[r].size(); ++c)
        Put(static_cast<int>(r) + 2, static_cast<int>(c) + 1, rows[r][c]);
    KV_ClearTFRow(table_, static_cast<int>(rows.size()) + 2);
    BdmSetString(name_, DMA_content, 0, name.c_str());
  }
  static std::string Make(const char* name, double x, double y, double z) {
    ScopedGeoObject p;
    p.r.type = GT_POINT;
    p.r.data.point = t3DPoint{x, y, z};
    long global = 0, local = 0;
    EXPECT_EQ(KV_UtilCreateGeoObjectWithNameOnAnyLayer(&p.r, 0, &global, &local, name, 0), 0);
    return name;
  }
  static tTrajectory* Find(const char* name) {
    tTrajectory* t = nullptr;
    return KV_TrajAdminSearchTrajectName(name, &t) == 0 ? t : nullptr;
  }
  // The names of every trajectory's support points.
  static std::vector<std::string> SupportPoints() {
    std::vector<std::string> points;
    int n = 0;
    tTrajectory** all = nullptr;
    EXPECT_EQ(KV_TrajAdminGetAllTrajectories(&n, &all, 0), 0);
    for (int i = 0; i < n; ++i)
      for (int k = 0; k < all[i]->numSupportPoints; ++k)
        points.push_back(all[i]->suppPtList[k].name);
    MemFreeF2(&all, __FILE__, __LINE__);
    return points;
  }
  static int Count() {
    int n = 0;
    tTrajectory** all = nullptr;
    KV_TrajAdminGetAllTrajectories(&n, &all, 0);
    MemFreeF2(&all, __FILE__, __LINE__);
    return n;
  }
  static bool Registered(const std::string& name) {
    int r = 0;
    PM_ManagerIsNameRegistered(name.c_str(), &r);
    return r != 0;
  }
  static std::string Parent(const std::string& name) {
    int has = 0;
    char* parent = nullptr;
    unsigned long id = 0;
    KV_TrajGeoObjectHasParent(name.c_str(), &has, &parent, &id);
    std::string out = parent ? parent : "";
    StrFreeF2(&parent, __FILE__, __LINE__);
    return out;
  }
  std::string ListCell(int r, int c) {
    const char* s =
        BdmGetStringIdx(list_, DMA_content, static_cast<DM_UInt>(r), static_cast<DM_UInt>(c));
    return s ? s : "";
  }
  // Two free points and a trajectory over them made in the editor.
  tTrajectory* Created(const char* name, const char* a = "PA", const char* b = "PB") {
    if (!IdOf(a)) Make(a, 0, -500, 300);
    if (!IdOf(b)) Make(b, 0, -200, 600);
    Fill({{"0.000", a}, {"1.000", b}}, name);
    EXPECT_EQ(KV_CreateTrajectory(), 0);
    return Find(name);
  }
  std::string File(const std::string& tail) {
    files_.push_back(dir_ + tail);
    return files_.back();
  }

  DM_ID table_ = 0, list_ = 0, name_ = 0;
  std::deque<Press> presses_;
  std::vector<std::string> boxes_;
  std::string dir_;
  std::vector<std::string> files_;
};

// ---- the cell rules

TEST_F(TrajectTest, TimeCellsKeepOneEmptyRowParseWithoutBlanksAndRefuseNegatives) {
  Fill({});
  ASSERT_EQ(Rows(), 2);
  // Typed into the empty last row: a new support point, one empty row again.
  EXPECT_EQ(Type(2, 1, "1 .5"), 0);
  EXPECT_EQ(Rows(), 3);
  EXPECT_EQ(Cell(2, 1), "1.5");
  EXPECT_EQ(Cell(3, 1), "");
  // A negative time: error 87 and the previous text back.
  EXPECT_EQ(Type(2, 1, "-1"), 87);
  EXPECT_EQ(Cell(2, 1), "1.5");
  EXPECT_TRUE(Shown("not negative"));
  EXPECT_EQ(Type(2, 1, "abc"), 87);
  EXPECT_EQ(Cell(2, 1), "1.5");
  // Rows sort by time: an earlier time typed below moves up.
  EXPECT_EQ(Type(3, 1, "0.5"), 0);
  EXPECT_EQ(Rows(), 4);
  EXPECT_EQ(Cell(2, 1), "0.5");
  EXPECT_EQ(Cell(3, 1), "1.5");
  // The point name is upper-cased; a tangent without a point is cleared.
  EXPECT_EQ(Type(2, 2, " p 1"), 0);
  EXPECT_EQ(Cell(2, 2), "P1");
  EXPECT_EQ(Type(3, 3, "1, 0, 0"), 0);
  EXPECT_EQ(Cell(3, 3), "");
}

TEST_F(TrajectTest, ATimeWithinAMillisecondAsksAndOkPushesTheLaterPoints) {
  struct Case {
    int button;  // 1 OK, 2 Cancel
    std::vector<std::string> times;
    int rows;
  } cases[] = {
      {1, {"1.000", "2.000", "3.000"}, 5},  // the new row after 1.000, then +1 s
      {2, {"1.000", "2.000"}, 4},           // cancelled: the appended row is gone
  };
  for (const Case& c : cases) {
    Fill({{"1.000", "P1"}, {"2.000", "P2"}});
    boxes_.clear();
    Script({{c.button, false}});
    const int rc = Type(4, 1, "1.0005");
    EXPECT_EQ(rc, c.button == 1 ? 0 : 1);
    EXPECT_TRUE(Shown("within 1 ms"));
    ASSERT_EQ(Rows(), c.rows);
    std::vector<std::string> times;
    for (int r = 2; r < Rows(); ++r) times.push_back(Cell(r, 1));
    if (c.button == 1) {
      // 1.000 stays; the new one (1.0005 + 1) and the later 2.000 (+1) move.
      char moved[16];
      std::snprintf(moved, sizeof moved, "%.3f", 1.0005 + 1.0);
      EXPECT_EQ(times, (std::vector<std::string>{"1.000", moved, "3.000"}));
      EXPECT_EQ(Cell(3, 2), "");
      EXPECT_EQ(Cell(4, 2), "P2");
    } else {
      EXPECT_EQ(times, c.times);
    }
  }
}

TEST_F(TrajectTest, AxisCellsAreNormalisedAndMadeAFrame) {
  struct Case {
    std::vector<std::string> before;  // T, N, B
    int column;
    std::string typed;
    int rc;
    std::vector<std::string> after;
  } cases[] = {
      {{"", "", ""}, 6, "0, 0, 2", 0, {"", "", "0.00, 0.00, 1.00"}},
      {{"", "", ""}, 6, "0, 0, 0", 0, {"", "", ""}},
      {{"", "", ""}, 4, "1 2", 0, {"", "", ""}},
      {{"1, 0, 0", "", ""}, 5, "1, 1, 0", 0, {"1, 0, 0", "0.00, 1.00, 0.00", "0.00, 0.00, 1.00"}},
      {{"1, 0, 0", "", ""}, 5, "2, 0, 0", 303, {"1, 0, 0", "", ""}},
      {{"1, 0, 0", "0, 1, 0", "0, 0, 1"},
       4,
       "0, 1, 0",
       0,
       {"0.00, 1.00, 0.00", "-1.00, 0.00, 0.00", "0.00, 0.00, 1.00"}},
  };
  for (const Case& c : cases) {
    Fill({{"0.000", "", "", c.before[0], c.before[1], c.before[2]}, {"1.000", "P2"}});
    EXPECT_EQ(Type(2, c.column, c.typed), c.rc) << c.typed;
    for (int k = 0; k < 3; ++k) EXPECT_EQ(Cell(2, 4 + k), c.after[k]) << c.typed << " axis " << k;
  }
  EXPECT_EQ(KV_CheckDirectionConsistency(2, 3), 1);
}

TEST_F(TrajectTest, InvertReversesTheRowsRebuildsTheTimesAndNegatesTangents) {
  Fill({{"0.000", "P1", "1, 0, 0"}, {"1.000", "P2"}, {"3.000", "P3", "0, 2, 0", "1, 0, 0"}});
  EXPECT_EQ(KV_InvertSupportPoints(), 0);
  EXPECT_EQ(Rows(), 5);
  EXPECT_EQ(Cell(2, 2), "P3");
  EXPECT_EQ(Cell(3, 2), "P2");
  EXPECT_EQ(Cell(4, 2), "P1");
  EXPECT_EQ(Cell(2, 1), "0.000");
  EXPECT_EQ(Cell(3, 1), "2.000");
  EXPECT_EQ(Cell(4, 1), "3.000");
  EXPECT_EQ(Cell(2, 3), "0.00, -2.00, 0.00");
  EXPECT_EQ(Cell(4, 3), "-1.00, 0.00, 0.00");
  EXPECT_EQ(Cell(2, 4), "1, 0, 0") << "axes stay";
  EXPECT_EQ(Cell(5, 1), "");
}

TEST_F(TrajectTest, PickedPointsAppendAtOneSecondStepsAndEnableCreation) {
  Fill({});
  EXPECT_EQ(KV_CheckTrajCreateConsistency(), 0);
  EXPECT_EQ(KV_TrajAppendSupportPoint("pa"), 0);
  EXPECT_EQ(KV_TrajAppendSupportPoint("PB"), 0);
  EXPECT_EQ(Cell(2, 1), "1.000");
  EXPECT_EQ(Cell(2, 2), "PA");
  EXPECT_EQ(Cell(3, 1), "2.000");
  EXPECT_EQ(Rows(), 4);
  EXPECT_EQ(KV_CheckTrajCreateConsistency(), 1);
  struct Case {
    std::vector<std::vector<std::string>> rows;
    int enabled;
  } cases[] = {
      {{{"0", "P1"}, {"1", "P2"}}, 1},
      {{{"0", "", "", "1, 0, 0", "0, 1, 0", "0, 0, 1"},
        {"1", "", "", "1, 0, 0", "0, 1, 0", "0, 0, 1"}},
       1},
      {{{"0", "P1"}, {"1", "", "", "1, 0, 0", "0, 1, 0", "0, 0, 1"}}, 0},
      {{{"0", "P1"}}, 0},
  };
  for (const Case& c : cases) {
    Fill(c.rows);
    EXPECT_EQ(KV_CheckTrajCreateConsistency(), c.enabled);
  }
}

TEST_F(TrajectTest, TheRecordFromTheTableCountsItsKindsAndRefusesIncompleteTables) {
  struct Case {
    std::vector<std::vector<std::string>> rows;
    int rc, type, pos, ori, six;
  } cases[] = {
      {{{"0", "p1"}, {"1", "P2"}}, 0, 1, 2, 0, 0},
      {{{"0", "", "", "1, 0, 0", "0, 1, 0", "0, 0, 1"},
        {"1", "", "", "0, 1, 0", "-1, 0, 0", "0, 0, 1"}},
       0,
       2,
       0,
       2,
       0},
      {{{"0", "P1", "", "0, 0, 3"}, {"1", "", "", "1, 0, 0", "0, 1, 0", "0, 0, 1"}}, 0, 3, 0, 1, 1},
      {{{"0", "P1"}}, 194, 0, 0, 0, 0},
      {{{"0", "P1"}, {"1", "", "", "1, 0, 0"}}, 534, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    Fill(c.rows, "");
    tTrajectory* t = nullptr;
    EXPECT_EQ(KV_TrajRecordFromTable(&t), c.rc);
    if (c.rc != 0) {
      EXPECT_EQ(t, nullptr);
      continue;
    }
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->type, c.type);
    EXPECT_EQ(t->numSupportPoints3DPos, c.pos);
    EXPECT_EQ(t->numSupportPoints3DOri, c.ori);
    EXPECT_EQ(t->numSupportPoints6D, c.six);
    // An empty name: "TRJ<id>", the curve "BRC" and that name.
    EXPECT_EQ(std::string(t->name), "TRJ" + std::to_string(t->trajectID));
    EXPECT_EQ(std::string(t->geomName), "BRC" + std::string(t->name));
    EXPECT_EQ(std::string(BdmGetStringEx(name_, DMA_content, 0, 0)), t->name);
    if (c.type != 2) {
      EXPECT_EQ(std::string(t->suppPtList[0].name), "P1");
    }
    if (c.six) {
      EXPECT_EQ(t->suppPtList[0].specifiedDirections, 1);
      EXPECT_DOUBLE_EQ(t->suppPtList[0].tangent[2], 1.0) << "normalised";
    }
    KV_TrajAdminFreeTrajectory(&t);
  }
}

// ---- directions from the manikin and the trackball

TEST_F(TrajectTest, ThePickedElementsFrameFillsTheSelectedRows) {
  Fill({{"0", "P1"}, {"1", "P2"}, {"2", "P3"}});
  Select(table_, 2);
  Select(table_, 4);
  EXPECT_EQ(KV_TrajDirectionFromElement(man_, "NO_SUCH_ELEMENT"), 1);
  ASSERT_EQ(KV_TrajDirectionFromElement(man_, "HAR"), 0);
  long id = -1;
  ASSERT_EQ(KVS_MapName2Id(man_, MPM_ELEMENT, "HAR", &id), KVSERR_OK);
  t3DPoint o{};
  t3DVector x{}, y{}, z{};
  ASSERT_EQ(KVS_GetElementCoordSys(man_, id, &o, &x, &y, &z), KVSERR_OK);
  const t3DVector axes[3] = {x, y, z};
  for (int row : {2, 4})
    for (int k = 0; k < 3; ++k) {
      t3DVector v{};
      ASSERT_EQ(StringToVector(Cell(row, 4 + k).c_str(), &v), 0) << Cell(row, 4 + k);
      EXPECT_NEAR(v.x, axes[k].x, 0.005);
      EXPECT_NEAR(v.y, axes[k].y, 0.005);
      EXPECT_NEAR(v.z, axes[k].z, 0.005);
    }
  EXPECT_EQ(Cell(3, 4), "") << "a row not selected";
}

TEST_F(TrajectTest, TheTrackballTurnsTheRowAndStoppingShowsTheStoredAxes) {
  tTrajectory* t = Created("TB");
  ASSERT_NE(t, nullptr);
  // Without a current trajectory the trackball refuses.
  EXPECT_EQ(KV_DirectionTrackball(2), 135);
  ASSERT_EQ(KV_ShowSelTrajectInfo(2), 0);
  ASSERT_EQ(KV_TrajCurrentTrajectory(), t->trajectID);
  ASSERT_EQ(KV_DirectionTrackball(2), 0);
  EXPECT_EQ(Cell(2, 4), "1, 0, 0") << "a row without axes starts from the unit frame";
  EXPECT_EQ(Cell(2, 6), "0, 0, 1");
  // The trackball's turn of 90 degrees about z.
  const double x[3] = {0, 1, 0}, y[3] = {-1, 0, 0}, z[3] = {0, 0, 1};
  EXPECT_EQ(KV_TrajTrackballAxes(x, y, z), 0);
  EXPECT_EQ(Cell(2, 4), "0.00, 1.00, 0.00");
  EXPECT_EQ(Cell(2, 5), "-1.00, 0.00, 0.00");
  // Stopping writes the stored support point's axes (none) again.
  EXPECT_EQ(KV_StopSelectingDirectionT(), 0);
  EXPECT_EQ(Cell(2, 4), "");
  EXPECT_EQ(Cell(2, 5), "");
  EXPECT_EQ(KV_TrajTrackballAxes(x, y, z), 1) << "the mode has ended";
}

// A real drag in the workspace turns the frame: the cells then hold an
// orthonormal right-handed frame other than the unit one.
TEST_F(TrajectTest, ADragOfTheTrackballWritesTheTurnedFrame) {
  tTrajectory* t = Created("DRAGGED");
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(KV_ShowSelTrajectInfo(2), 0);
  ASSERT_EQ(KV_DirectionTrackball(2), 0);
  const float from[3] = {0, -500, 300}, to[3] = {0, -500, 450};
  DragAt(workspace_, from, to);
  t3DVector axes[3];
  for (int k = 0; k < 3; ++k) ASSERT_EQ(StringToVector(Cell(2, 4 + k).c_str(), &axes[k]), 0);
  auto dot = [](const t3DVector& a, const t3DVector& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
  };
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < 3; ++b) EXPECT_NEAR(dot(axes[a], axes[b]), a == b ? 1 : 0, 0.02);
  const t3DVector n{axes[0].y * axes[1].z - axes[0].z * axes[1].y,
                    axes[0].z * axes[1].x - axes[0].x * axes[1].z,
                    axes[0].x * axes[1].y - axes[0].y * axes[1].x};
  EXPECT_GT(dot(n, axes[2]), 0.97) << "right-handed";
  EXPECT_LT(axes[0].x, 0.999) << "it turned";
  EXPECT_EQ(KV_StopSelectingDirectionT(), 0);
}

// ---- display and grouping

TEST_F(TrajectTest, DrawingGroupsPointsAndCurveProtectsThemAndLabelsTheFirstPoint) {
  DM_OpenWindow(Id("W_KV_TrajectoryEditor"));
  Make("PA", 0, -500, 300);
  Make("PB", 0, -200, 600);
  Fill({{"0.000", "PA", "", "1, 0, 0", "0, 1, 0", "0, 0, 1"}, {"1.000", "PB"}}, "Reach");
  ASSERT_EQ(KV_CreateTrajectory(), 0);
  tTrajectory* t = Find("REACH");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(std::string(t->geomName).empty(), false);
  for (const std::string& member :
       {std::string("PA"), std::string("PB"), std::string(t->geomName)}) {
    EXPECT_EQ(Parent(member), "REACH_GROUP") << member;
    EXPECT_TRUE(Registered(member)) << member;
  }
  EXPECT_TRUE(Registered("REACH_GROUP"));
  int isSet = 0;
  PM_ManagerIsPropertySetByName("PA", 4, &isSet);
  EXPECT_EQ(isSet, 1) << "deleting a support point is refused";
  PM_ManagerIsPropertySetByName("PA", 1, &isSet);
  EXPECT_EQ(isSet, 0) << "a support point may be translated";
  tGeoLabel label = GetLabel(IdOf("PA"));
  EXPECT_STREQ(label.text, "REACH");
  StrFreeF2(&label.text, __FILE__, __LINE__);
  // One coordinate system, for the support point with axes.
  EXPECT_NE(t->suppPtList[0].KorSysID, 0);
  EXPECT_EQ(t->suppPtList[1].KorSysID, 0);
  // The list row: name, kind, identifier.
  EXPECT_EQ(ListCell(2, 1), "REACH");
  EXPECT_EQ(ListCell(2, 2), "6D");
  EXPECT_EQ(BdmGetIntegerIdx(list_, DMA_userdata, 2, 1), t->trajectID);
  // Undrawing leaves the points and the record.
  const std::string curve = t->geomName;
  ASSERT_EQ(KV_UndrawTrajectory(t), 0);
  EXPECT_EQ(IdOf(curve), 0u);
  EXPECT_NE(IdOf("PA"), 0u);
  EXPECT_EQ(Parent("PA"), "");
  EXPECT_EQ(t->suppPtList[0].KorSysID, 0);
  EXPECT_EQ(Find("REACH"), t);
  label = GetLabel(IdOf("PA"));
  EXPECT_TRUE(!label.text || !*label.text);
  StrFreeF2(&label.text, __FILE__, __LINE__);
  // Drawn again, and once more while drawn: both frame kinds, success.
  EXPECT_EQ(KV_DrawTrajectory(t), 0);
  EXPECT_EQ(Parent(t->geomName), "REACH_GROUP");
  EXPECT_NE(t->suppPtList[0].KorSysID, 0);
  EXPECT_EQ(KV_UpdateTrajectory(t), 0);
}

TEST_F(TrajectTest, ASecondTrajectoryOverUsedPointsCopiesThemAndTellsOnceUntilTicked) {
  ASSERT_NE(Created("FIRST"), nullptr);
  const long before = [] {
    long n = 0;
    KGS_GetNumObjectsOfTypeAndLayer(GT_POINT, -1, &n);
    return n;
  }();
  Script({{1, true}});
  tTrajectory* second = Created("SECOND");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(ShownCount("were copied"), 1) << "ticked at the first copy";
  long after = 0;
  KGS_GetNumObjectsOfTypeAndLayer(GT_POINT, -1, &after);
  EXPECT_EQ(after, before + 2);
  EXPECT_STRNE(second->suppPtList[0].name, "PA");
  EXPECT_EQ(Parent(second->suppPtList[0].name), "SECOND_GROUP");
  EXPECT_EQ(Parent("PA"), "FIRST_GROUP");
  EXPECT_EQ(KV_TrajShowCopyMessage(0), 0);
}

TEST_F(TrajectTest, PointsOfAForeignGroupAskAndRegroupAllAsksOnce) {
  Make("PA", 0, -500, 300);
  Make("PB", 0, -200, 600);
  const unsigned long foreign = MakeGroup("FOREIGN");
  ASSERT_EQ(KV_AddElementToGeoGroup("PA", static_cast<long>(foreign)), 0);
  ASSERT_EQ(KV_AddElementToGeoGroup("PB", static_cast<long>(foreign)), 0);
  Script({{4, false}});
  Fill({{"0.000", "PA"}, {"1.000", "PB"}}, "MOVED");
  ASSERT_EQ(KV_CreateTrajectory(), 0);
  EXPECT_EQ(ShownCount("belongs to another group"), 1);
  EXPECT_EQ(Parent("PA"), "MOVED_GROUP");
  EXPECT_EQ(Parent("PB"), "MOVED_GROUP");
  // Cancel stops the drawing: nothing is created.
  Make("PC", 0, 0, 0);
  Make("PD", 0, 10, 0);
  const unsigned long other = MakeGroup("OTHER");
  ASSERT_EQ(KV_AddElementToGeoGroup("PC", static_cast<long>(other)), 0);
  Script({{5, false}});
  Fill({{"0.000", "PC"}, {"1.000", "PD"}}, "STOPPED");
  EXPECT_EQ(KV_CreateTrajectory(), 136);
  EXPECT_EQ(Find("STOPPED"), nullptr) << "a failed create leaves the store as it was";
  EXPECT_EQ(Count(), 1);
}

TEST_F(TrajectTest, TheRefreshDiscardsTrajectoriesWhosePointOrCurveHasGone) {
  tTrajectory* a = Created("LOSESPOINT", "PA", "PB");
  tTrajectory* b = Created("LOSESCURVE", "PC", "PD");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  const std::string curve = b->geomName;
  // Around the protection, as another module might.
  PM_ManagerDeregisterPropByName("PB");
  KGS_DeleteByName("PB");
  PM_ManagerDeregisterPropByName(curve.c_str());
  ASSERT_EQ(KV_UtilDeleteGeoObject(curve.c_str()), 0);
  EXPECT_EQ(KV_UpdateTrajectories(), 0);
  EXPECT_TRUE(Shown("is no longer a point"));
  EXPECT_TRUE(Shown("has been deleted"));
  EXPECT_EQ(Count(), 0);
  EXPECT_EQ(BdmGetInteger(list_, DMA_rowcount, 0), 1);
}

// A curve name another object holds: drawing fails with 1102 and leaves no
// curve behind.
TEST_F(TrajectTest, DrawingOverATakenCurveNameFailsAndLeavesNothing) {
  Make("PA", 0, 0, 0);
  Make("PB", 100, 0, 0);
  Make("TAKEN", 50, 50, 0);
  auto* t = static_cast<tTrajectory*>(MemAlloc0F2(sizeof(tTrajectory), __FILE__, __LINE__));
  t->name = StrNewF2("CLASH", __FILE__, __LINE__);
  t->geomName = StrNewF2("TAKEN", __FILE__, __LINE__);
  t->numSupportPoints = 2;
  t->numSupportPoints3DPos = 2;
  t->type = 1;
  t->format = 4;
  t->suppPtList =
      static_cast<tSupportPoint*>(MemAlloc0F2(2 * sizeof(tSupportPoint), __FILE__, __LINE__));
  for (int i = 0; i < 2; ++i) {
    t->suppPtList[i].time = i;
    t->suppPtList[i].pointUsed = 1;
    t->suppPtList[i].name = StrNewF2(i ? "PB" : "PA", __FILE__, __LINE__);
  }
  long before = 0, after = 0;
  KGS_GetNumObjectsOfTypeAndLayer(GT_BSPLINE_CURVE, -1, &before);
  EXPECT_EQ(KV_DrawTrajectory(t), 1102);
  KGS_GetNumObjectsOfTypeAndLayer(GT_BSPLINE_CURVE, -1, &after);
  EXPECT_EQ(after, before);
  EXPECT_EQ(TypeOf(IdOf("TAKEN")), GT_POINT);
  KV_UndrawTrajectory(t);
  KV_TrajAdminFreeTrajectory(&t);
}

// ---- list commands

TEST_F(TrajectTest, CreateRefusesATakenNameAndReplaceKeepsIdentifierLayersAndGroup) {
  tTrajectory* t = Created("PATH");
  ASSERT_NE(t, nullptr);
  const int id = t->trajectID, layerA = t->suppPtLayerIndex, layerB = t->trajectLayerIndex,
            group = t->globalIndexOfGroup;
  Fill({{"0.000", "PA"}, {"1.000", "PB"}}, "path");
  EXPECT_EQ(KV_CreateTrajectory(), 120);
  EXPECT_EQ(Count(), 1);
  // Replace with a third point.
  Make("PE", 300, 0, 0);
  Fill({{"0.000", "PA"}, {"0.500", "PE"}, {"1.000", "PB"}}, "PATH");
  EXPECT_EQ(KV_ReplaceSelTrajectory(5), 129);
  ASSERT_EQ(KV_ReplaceSelTrajectory(2), 0);
  tTrajectory* r = Find("PATH");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->trajectID, id);
  EXPECT_EQ(r->suppPtLayerIndex, layerA);
  EXPECT_EQ(r->trajectLayerIndex, layerB);
  EXPECT_EQ(r->numSupportPoints, 3);
  EXPECT_EQ(Parent("PE"), "PATH_GROUP");
  EXPECT_NE(r->globalIndexOfGroup, 0);
  (void)group;
  // The curve follows the new point.
  double p[3];
  ASSERT_EQ(KV_TrajAdminEvalAtTime(r, 0.5, p), 0);
  EXPECT_NEAR(p[0], 300, 1e-6);
  // A replacement named like another listed trajectory is refused.
  ASSERT_NE(Created("OTHER", "PC", "PD"), nullptr);
  Fill({{"0.000", "PA"}, {"1.000", "PB"}}, "OTHER");
  EXPECT_EQ(KV_ReplaceSelTrajectory(2), 120);
}

TEST_F(TrajectTest, DeletingAsksForThePointsOnceAndNotForOrientations) {
  Created("ONE", "PA", "PB");
  Created("TWO", "PC", "PD");
  // One: No keeps the points, without their protection.
  Script({{2, false}});
  ASSERT_EQ(KV_DeleteSelTrajectory(2), 0);
  EXPECT_EQ(ShownCount("support points of the trajectory"), 1);
  EXPECT_NE(IdOf("PA"), 0u);
  EXPECT_FALSE(Registered("PA"));
  EXPECT_EQ(ListCell(2, 1), "TWO");
  // Yes deletes them.
  Script({{1, false}});
  ASSERT_EQ(KV_DeleteSelTrajectory(2), 0);
  EXPECT_EQ(IdOf("PC"), 0u);
  EXPECT_EQ(KV_DeleteSelTrajectory(2), 129);
  // An orientation trajectory asks nothing; delete all asks once for two.
  boxes_.clear();
  Fill({{"0", "", "", "1, 0, 0", "0, 1, 0", "0, 0, 1"},
        {"1", "", "", "0, 1, 0", "-1, 0, 0", "0, 0, 1"}},
       "TURN");
  ASSERT_EQ(KV_CreateTrajectory(), 0);
  ASSERT_EQ(KV_DeleteSelTrajectory(2), 0);
  EXPECT_TRUE(boxes_.empty());
  Created("THREE", "PA", "PF");
  Created("FOUR", "PG", "PH");
  Script({{1, false}});
  ASSERT_EQ(KV_TrajDeleteAllFromList(), 0);
  EXPECT_EQ(ShownCount("support points of the trajectory"), 1);
  EXPECT_EQ(Count(), 0);
  EXPECT_EQ(IdOf("PG"), 0u);
  EXPECT_EQ(BdmGetInteger(list_, DMA_rowcount, 0), 1);
}

TEST_F(TrajectTest, ShowWritesTheTableFromTheRecord) {
  Make("PA", 0, 0, 0);
  Make("PB", 100, 0, 0);
  Fill({{"0.25", "PA", "0, 0, 5", "0, 0, 1", "", ""}, {"1.5", "PB"}}, "SHOWN");
  ASSERT_EQ(KV_CreateTrajectory(), 0);
  Fill({});
  EXPECT_EQ(KV_ShowSelTrajectInfo(7), 129);
  ASSERT_EQ(KV_ShowSelTrajectInfo(2), 0);
  EXPECT_EQ(Rows(), 4);
  EXPECT_EQ(Cell(2, 1), "0.250");
  EXPECT_EQ(Cell(2, 3), "0.00, 0.00, 5.00");
  EXPECT_EQ(Cell(2, 4), "0.00, 0.00, 1.00");
  EXPECT_EQ(Cell(2, 5), "");
  EXPECT_EQ(Cell(3, 1), "1.500");
  EXPECT_EQ(Cell(3, 2), "PB");
  EXPECT_EQ(Cell(4, 1), "");
  EXPECT_EQ(std::string(BdmGetStringEx(name_, DMA_content, 0, 0)), "SHOWN");
}

// ---- reading and writing files

TEST_F(TrajectTest, ReadingAsksHowToMeetTheExistingTrajectories) {
  Created("SAVED", "PA", "PB");
  const std::string file = File("saved.trj");
  ASSERT_EQ(KV_TrajSaveToFile(file.c_str()), 0);
  struct Case {
    int button;  // 1 Replace, 2 Replace and delete, 3 Merge, 4 Cancel
    int rc, count;
    bool pointsKept;
  } cases[] = {{4, 118, 1, true}, {3, 0, 2, true}, {1, 0, 1, true}, {2, 0, 1, false}};
  for (const Case& c : cases) {
    boxes_.clear();
    const std::vector<std::string> points = SupportPoints();
    Script({{c.button, false}});
    EXPECT_EQ(KV_ReadTrajectories(file.c_str(), 0), c.rc) << c.button;
    EXPECT_TRUE(Shown("Trajectories exist already"));
    EXPECT_EQ(Count(), c.count) << c.button;
    if (c.button == 3) {
      // The merged one is renamed "TRJ<id>" and drawn beside the first.
      int n = 0;
      tTrajectory** all = nullptr;
      ASSERT_EQ(KV_TrajAdminGetAllTrajectories(&n, &all, 0), 0);
      ASSERT_EQ(n, 2);
      EXPECT_STREQ(all[0]->name, "SAVED");
      EXPECT_EQ(std::string(all[1]->name), "TRJ" + std::to_string(all[1]->trajectID));
      EXPECT_EQ(std::string(all[1]->geomName), "BRC" + std::string(all[1]->name));
      EXPECT_NE(IdOf(all[1]->geomName), 0u);
      MemFreeF2(&all, __FILE__, __LINE__);
      EXPECT_EQ(BdmGetInteger(list_, DMA_rowcount, 0), 3);
    }
    if (c.button == 1 || c.button == 2) {
      for (const std::string& p : points) EXPECT_EQ(IdOf(p) != 0, c.pointsKept) << c.button << p;
      EXPECT_EQ(BdmGetInteger(list_, DMA_rowcount, 0), 2);
    }
  }
  // Errors of the reader, answered Replace and delete: the trajectories
  // there and their points stay.
  const std::string broken = File("broken.trj");
  std::ofstream(broken) << "no trajectory file\n";
  const std::vector<std::string> points = SupportPoints();
  ASSERT_FALSE(points.empty());
  Script({{2, false}});
  EXPECT_EQ(KV_ReadTrajectories(broken.c_str(), 0), 13);
  EXPECT_EQ(Count(), 1) << "the refused file took the trajectory there";
  for (const std::string& p : points) EXPECT_NE(IdOf(p), 0u) << p;
  Script({{2, false}});
  EXPECT_EQ(KV_ReadTrajectories(file.c_str(), 7), 13);
  EXPECT_EQ(Count(), 1);
}

// A file the loader refuses is named with the cause: no trajectory format
// on its first line, a motion-capture file (read by the import), or the
// line where a damaged or cut-short file stopped being readable.
TEST_F(TrajectTest, ARefusedFileIsNamedWithItsCause) {
  const struct {
    const char* leaf;
    const char* text;
    const char* cause;
  } kCases[] = {
      {"other.txt", "hello\n", "it is no trajectory file: its first line names none"},
      {"blank.trj", "  \n\n", "it holds no trajectory"},
      {"track.txt", "Version 1\na\nb\nc\n0.5, 1.0E+2, -3\n", "motion-capture file"},
      {"short.trj", "TRAJECTORY_V1.2\n2\nD; D_C\n1\n0; 1, 2, 3\n", "(line 5)"},
      {"badmark.trj", "TRAJECTORY_V1.2\n1\nD; D_C\n2\n0; 1, 2, 3\n1; x;\n", "(line 6)"},
      {"count.trj", "\nTRAJECTORY_V1.2\nmany\n", "(line 3)"},
  };
  for (const auto& c : kCases) {
    boxes_.clear();
    const std::string file = File(c.leaf);
    std::ofstream(file) << c.text;
    EXPECT_EQ(KV_ReadTrajectories(file.c_str(), 0), 13) << c.leaf;
    ASSERT_EQ(boxes_.size(), 1u) << c.leaf;
    EXPECT_NE(boxes_[0].find(file + " cannot be opened: "), std::string::npos) << boxes_[0];
    EXPECT_NE(boxes_[0].find(c.cause), std::string::npos) << boxes_[0];
    EXPECT_EQ(Count(), 0) << c.leaf;
  }
}

// A trajectory saved to its file while its drawing goes into the
// environment's: opened again over that environment (the store's
// trajectories gone, their curve, group and points left, as after a new
// session opened the environment file), it is drawn once, on the points it
// was drawn on, and no second curve, group or points come.  The
// environment, saved before, stays saved; a file whose point stands
// elsewhere leaves a new point in it, and the environment is unsaved.
TEST_F(TrajectTest, ReadingOverItsOwnDrawingFromTheEnvironmentTakesItBack) {
  tTrajectory* t = Created("REACH", "PA", "PB");
  ASSERT_NE(t, nullptr);
  const std::string curve = t->geomName;
  const std::string file = File("reach.trj");
  ASSERT_EQ(KV_TrajSaveToFile(file.c_str()), 0);
  ASSERT_EQ(Parent("PA"), "REACH_GROUP");
  // What the environment file holds: the store's trajectories gone, their
  // drawing left.
  const auto emptyStore = [&] {
    int n = 0;
    tTrajectory** all = nullptr;
    ASSERT_EQ(KV_TrajAdminGetAllTrajectories(&n, &all, 0), 0);
    TrajAdmin_ResetStore();
    for (int i = 0; i < n; ++i) KV_TrajAdminFreeTrajectory(&all[i]);
    MemFreeF2(&all, __FILE__, __LINE__);
    KV_TrajResetModule();
    BdmSetInteger(list_, DMA_rowcount, 0, 1);
  };
  emptyStore();
  auto count = [](long type) {
    long n = 0;
    KGS_GetNumObjectsOfTypeAndLayer(type, -1, &n);
    return n;
  };
  const long points = count(GT_POINT), curves = count(GT_BSPLINE_CURVE);
  // The environment as a new session opened it from its file.
  KV_SetGeoStat(KV_GEOSTAT_SAVED, "study.env");

  ASSERT_EQ(KV_ReadTrajectories(file.c_str(), 0), 0);
  ASSERT_EQ(Count(), 1);
  tTrajectory* read = Find("REACH");
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(SupportPoints(), (std::vector<std::string>{"PA", "PB"}));
  EXPECT_EQ(count(GT_POINT), points) << "points made beside the ones there";
  EXPECT_EQ(count(GT_BSPLINE_CURVE), curves) << "a second curve";
  EXPECT_EQ(std::string(read->geomName), curve);
  EXPECT_EQ(Parent("PA"), "REACH_GROUP");
  EXPECT_EQ(Parent(curve), "REACH_GROUP");
  EXPECT_EQ(IdOf("REACH_GROUP_1"), 0u) << "a second group";
  EXPECT_EQ(boxes_.size(), 0u) << (boxes_.empty() ? "" : boxes_[0]);
  int status = 0;
  EXPECT_EQ(KV_GetGeoStat(&status), 0);
  EXPECT_EQ(status, KV_GEOSTAT_SAVED) << "nothing changed in the environment";
  char* name = nullptr;
  ASSERT_EQ(KV_GetGeoDataSetName(&name), 0);
  EXPECT_STREQ(name, "study.env");
  StrFreeF2(&name, __FILE__, __LINE__);
  const long geometry[] = {DST_GEOMETRY};
  long unsaved[1] = {0};
  int unsavedCount = -1;
  ASSERT_EQ(KV_ListUnsavedDatasets(1, geometry, unsaved, &unsavedCount), 0);
  EXPECT_EQ(unsavedCount, 0) << "Quit would list the environment";

  // The same file with its first point moved: the drawing goes as before,
  // but the point read stays beside the group's, a real change.
  std::stringstream text;
  text << std::ifstream(file).rdbuf();
  std::string moved = text.str();
  const std::size_t at = moved.find("-500.000000");
  ASSERT_NE(at, std::string::npos) << moved;
  moved.replace(at, 11, "-450.000000");
  const std::string elsewhere = File("moved.trj");
  std::ofstream(elsewhere) << moved;
  emptyStore();
  KV_SetGeoStat(KV_GEOSTAT_SAVED, "study.env");
  ASSERT_EQ(KV_ReadTrajectories(elsewhere.c_str(), 0), 0);
  EXPECT_EQ(count(GT_POINT), points + 1);
  ASSERT_EQ(KV_ListUnsavedDatasets(1, geometry, unsaved, &unsavedCount), 0);
  EXPECT_EQ(unsavedCount, 1);
  EXPECT_EQ(unsaved[0], DST_GEOMETRY);
}

// A trajectory with a direction frame and a position-only frame, saved and
// read back into an empty store: drawn, with success.
TEST_F(TrajectTest, ReadingBothFrameKindsDrawsTheTrajectory) {
  DM_OpenWindow(Id("W_KV_TrajectoryEditor"));
  Make("PA", 0, -500, 300);
  Make("PB", 0, -200, 600);
  Fill({{"0.000", "PA", "", "1, 0, 0", "0, 1, 0", "0, 0, 1"}, {"1.000", "PB"}}, "Both");
  ASSERT_EQ(KV_CreateTrajectory(), 0);
  const std::string file = File("both.trj");
  ASSERT_EQ(KV_TrajSaveToFile(file.c_str()), 0);
  KV_DeleteAllTrajectories(nullptr);
  ASSERT_EQ(Count(), 0);
  EXPECT_EQ(KV_ReadTrajectories(file.c_str(), 0), 0);
  ASSERT_EQ(Count(), 1);
  tTrajectory* t = Find("BOTH");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->numSupportPoints6D, 1);
  EXPECT_EQ(t->numSupportPoints3DPos, 1);
  EXPECT_NE(IdOf(t->geomName), 0u);
}

TEST_F(TrajectTest, SaveAndExportAskBeforeOverwritingAndWriteNothingWithoutTrajectories) {
  const std::string file = File("out.trj"), table = File("out.csv");
  EXPECT_EQ(KV_TrajSaveToFile(file.c_str()), 0);
  EXPECT_FALSE(std::ifstream(file).good()) << "no trajectory, no file";
  EXPECT_TRUE(boxes_.empty());
  Created("WRITTEN", "PA", "PB");
  ASSERT_EQ(KV_TrajSaveToFile(file.c_str()), 0);
  ASSERT_TRUE(std::ifstream(file).good());
  std::ofstream(table) << "old\n";
  Script({{2, false}});
  EXPECT_EQ(KV_TrajExportToFile(table.c_str(), 0), 0);
  EXPECT_TRUE(Shown("Overwrite"));
  std::string first;
  std::getline(std::ifstream(table) >> std::ws, first);
  EXPECT_EQ(first, "old") << "No writes nothing";
  Script({{1, false}});
  EXPECT_EQ(KV_TrajExportToFile(table.c_str(), 0), 0);
  std::getline(std::ifstream(table) >> std::ws, first);
  EXPECT_NE(first, "old");
  EXPECT_EQ(KV_ExportTrajectories(3), 2);
  EXPECT_EQ(KV_TrajExportToFile(table.c_str(), 3), 522);
}

// Trajectories are unsaved from a change in the store (created, replaced,
// deleted, merged in) until they are saved to or opened from a trajectory
// file; the unsaved-data question lists them, and saving the unsaved data
// saves them through the file selection (cancelled: still unsaved).  An empty store has nothing to
// save.
TEST_F(TrajectTest, QuitAsksAboutTrajectoriesChangedSinceTheyWereSavedOrOpened) {
  EXPECT_EQ(KV_TrajAdminUnsaved(), 0);
  Created("FIRST", "PA", "PB");
  EXPECT_EQ(KV_TrajAdminUnsaved(), 1) << "created";
  const std::string file = File("study.trj");
  ASSERT_EQ(KV_TrajSaveToFile(file.c_str()), 0);
  EXPECT_EQ(KV_TrajAdminUnsaved(), 0) << "saved";

  // The unsaved-data question (Quit's) lists them; Cancel keeps them.
  const long asked[] = {DST_GEOMETRY, KV_DS_TRAJECTORIES};
  auto question = [&] {
    boxes_.clear();
    Script({{3, false}});
    int answer = 0;
    EXPECT_EQ(KV_CheckForUnsavedDatasets(4, 2, asked, &answer), 0);
    EXPECT_EQ(answer, -1);
    EXPECT_EQ(boxes_.size(), 1u);
    return boxes_.empty() ? std::string() : boxes_[0];
  };
  Make("PE", 300, 0, 0);
  Fill({{"0.000", "PA"}, {"0.500", "PE"}, {"1.000", "PB"}}, "FIRST");
  ASSERT_EQ(KV_ReplaceSelTrajectory(2), 0);
  EXPECT_EQ(KV_TrajAdminUnsaved(), 1) << "replaced";
  EXPECT_NE(question().find("Trajectories"), std::string::npos) << boxes_[0];
  EXPECT_EQ(Count(), 1);

  // Their save: the file selection cancelled leaves them unsaved; a name
  // writes them there.
  const long kinds[] = {KV_DS_TRAJECTORIES};
  std::string chosen;
  answer_ = [&](DM_ID window) {
    if (window != Id("W_KV_FileSelect")) return Answer(window);
    if (chosen.empty()) return;
    BdmSetString(Id("W_KV_FileSelect.ET_Path"), DMA_content, 0, chosen.c_str());
    DM_QueueEvent(Id("W_KV_FileSelect.PB_Ok"), DM_EV_select, 0);
  };
  EXPECT_EQ(KV_FileMenuSaveUnsaved(1, kinds), 1);
  EXPECT_EQ(KV_TrajAdminUnsaved(), 1);
  chosen = File("again.trj");
  EXPECT_EQ(KV_FileMenuSaveUnsaved(1, kinds), 0);
  EXPECT_EQ(KV_TrajAdminUnsaved(), 0);
  ASSERT_TRUE(std::ifstream(chosen).good());
  // Now only the environment (its points) is asked about.
  const std::string environment = question();
  EXPECT_NE(environment.find("Environment"), std::string::npos) << environment;
  EXPECT_EQ(environment.find("Trajectories"), std::string::npos) << "asked about saved ones";

  // Opened in place of those there: saved; merged in: unsaved.
  Script({{1, false}});
  ASSERT_EQ(KV_ReadTrajectories(file.c_str(), 0), 0);
  EXPECT_EQ(KV_TrajAdminUnsaved(), 0) << "opened over them";
  Script({{3, false}});
  ASSERT_EQ(KV_ReadTrajectories(file.c_str(), 0), 0);
  EXPECT_EQ(KV_TrajAdminUnsaved(), 1) << "merged";
  Script({{1, false}});  // overwrite
  ASSERT_EQ(KV_TrajSaveToFile(chosen.c_str()), 0);
  EXPECT_EQ(KV_TrajAdminUnsaved(), 0);
  Script({{1, false}});
  ASSERT_EQ(KV_DeleteSelTrajectory(2), 0);
  EXPECT_EQ(KV_TrajAdminUnsaved(), 1) << "one deleted";
  KV_DeleteAllTrajectories(nullptr);
  EXPECT_EQ(KV_TrajAdminUnsaved(), 0) << "none left to save";
}

// Trajectories are saved as a trajectory file: a name typed without an
// extension gets ".trj", the file selection says what it saves, and the
// next opening starts in the folder they were saved to, whatever folder an
// export went to meanwhile (each kind of file keeps its own).
TEST_F(TrajectTest, TrajectoriesAreSavedAsTrajectoryFilesAndOpenedWhereSaved) {
  Created("KEPT", "PA", "PB");
  const std::string study = dir_ + "study", exports = dir_ + "exports";
  ASSERT_EQ(::mkdir(study.c_str(), 0700), 0);
  ASSERT_EQ(::mkdir(exports.c_str(), 0700), 0);
  struct Shown {
    std::string title, start;
  };
  std::vector<Shown> shown;
  std::string chosen;
  answer_ = [&](DM_ID window) {
    if (window != Id("W_KV_FileSelect")) return Answer(window);
    const char* start = BdmGetStringEx(Id("W_KV_FileSelect.ET_Path"), DMA_content, 0, 0);
    Shown now;
    now.start = start ? start : "";
    now.title = BdmGetStringEx(window, DMA_title, 0, 0);
    shown.push_back(now);
    if (chosen.empty()) {
      DM_QueueEvent(Id("W_KV_FileSelect.PB_Cancel"), DM_EV_select, 0);
      return;
    }
    BdmSetString(Id("W_KV_FileSelect.ET_Path"), DMA_content, 0, chosen.c_str());
    DM_QueueEvent(Id("W_KV_FileSelect.PB_Ok"), DM_EV_select, 0);
  };
  chosen = study + "/paths";
  ASSERT_EQ(KV_SaveTrajectories(), 0);
  files_.push_back(study + "/paths.trj");
  EXPECT_TRUE(std::ifstream(study + "/paths.trj").good())
      << "no trajectory file with its extension";
  EXPECT_FALSE(std::ifstream(study + "/paths").good()) << "saved without the extension";
  EXPECT_EQ(std::string(KV_TrajLastSavedFile()), study + "/paths.trj");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].title.find("trajectories"), std::string::npos) << shown[0].title;
  chosen = exports + "/paths.csv";
  ASSERT_EQ(KV_ExportTrajectories(0), 0);
  files_.push_back(chosen);
  chosen.clear();
  KV_LoadTrajectories(0);
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[2].start.rfind(study, 0), 0u) << "the opening starts in " << shown[2].start;
}

TEST_F(TrajectTest, PlaybackReplacesWithoutAskingAndRecordingWritesTheCommand) {
  Created("PLAYED", "PA", "PB");
  const std::string file = File("played.trj");
  ASSERT_EQ(KV_TrajSaveToFile(file.c_str()), 0);
  KV_MacroSetState(MACRO_STATE_RUNNING);
  ASSERT_EQ(KV_ReadTrajectories(file.c_str(), 0), 0);
  KV_MacroSetState(MACRO_STATE_IDLE);
  EXPECT_FALSE(Shown("Trajectories exist already"));
  EXPECT_EQ(Count(), 1);
  EXPECT_EQ(IdOf("PA"), 0u) << "replace and delete";
  KV_MacroSetState(MACRO_STATE_RECORDING);
  Script({{1, false}});
  ASSERT_EQ(KV_ReadTrajectories(file.c_str(), 0), 0);
  const char* pending = KV_MacroRecordPending();
  ASSERT_NE(pending, nullptr);
  EXPECT_NE(std::string(pending).find("LoadTrajectories"), std::string::npos) << pending;
  EXPECT_NE(std::string(pending).find("played.trj"), std::string::npos) << pending;
  KV_MacroSetState(MACRO_STATE_IDLE);
}

// Clearing the environment (the geometry's "delete all") takes every
// trajectory with it: records, curves and support point geometry.
TEST_F(TrajectTest, ClearingTheEnvironmentDeletesEveryTrajectory) {
  tTrajectory* first = Created("FIRST", "PA", "PB");
  ASSERT_NE(first, nullptr);
  const std::string curve = first->geomName;
  Fill({{"0", "", "", "1, 0, 0", "0, 1, 0", "0, 0, 1"},
        {"1", "", "", "0, 1, 0", "-1, 0, 0", "0, 0, 1"}},
       "TURN");
  ASSERT_EQ(KV_CreateTrajectory(), 0);
  ASSERT_EQ(Count(), 2);
  EXPECT_EQ(KV_DeleteWholeEnvironmentFunc(0), 0);
  EXPECT_EQ(Count(), 0);
  EXPECT_EQ(IdOf("PA"), 0u);
  EXPECT_EQ(IdOf(curve), 0u);
  EXPECT_EQ(BdmGetInteger(list_, DMA_rowcount, 0), 1);
  EXPECT_TRUE(boxes_.empty()) << "no question without a person";
  // Only orientation trajectories in an empty scene are cleared as well.
  Fill({{"0", "", "", "1, 0, 0", "0, 1, 0", "0, 0, 1"},
        {"1", "", "", "0, 1, 0", "-1, 0, 0", "0, 0, 1"}},
       "ALONE");
  ASSERT_EQ(KV_CreateTrajectory(), 0);
  EXPECT_EQ(KV_DeleteWholeEnvironmentFunc(0), 0);
  EXPECT_EQ(Count(), 0);
}

// A study opened from its environment and its trajectory file holds the
// same in either order: the environment opened after the trajectory takes
// back the copy it brings of the trajectory's drawing (points, curve and
// group), as the trajectory read after the environment does.  The objects
// of the archive saved after each order are those of the study's archive,
// the trajectory's support points its points, and Quit lists neither the
// environment nor the trajectories.
TEST_F(TrajectTest, AStudyOpensTheSameWithTheEnvironmentBeforeOrAfterItsTrajectory) {
  ASSERT_NE(Created("REACH", "PA", "PB"), nullptr);
  const std::string trj = File("reach.trj"), sat = File("study.SAT");
  ASSERT_EQ(KV_TrajSaveToFile(trj.c_str()), 0);
  ASSERT_EQ(KGS_SaveToFile(sat.c_str(), -1, -1), 0);
  // An archive's objects, by type and name, read back from the file into
  // an emptied environment with no trajectory.
  const auto objects = [&](const std::string& archive) {
    EXPECT_EQ(KV_DeleteWholeEnvironmentFunc(0), 0);
    EXPECT_EQ(KV_NGLoadDataSet(DST_GEOMETRY, archive.c_str()), 0);
    std::vector<std::string> out;
    tIDList ids{0, nullptr};
    tNameList names{0, nullptr};
    EXPECT_EQ(KGS_GetGlobalIndicesOfType(GT_ALL, &ids, &names), 0);
    for (int k = 0; k < ids.count; ++k) {
      out.push_back(std::to_string(TypeOf(static_cast<unsigned long>(ids.ids[k]))) + " " +
                    (names.names[k] ? names.names[k] : ""));
      StrFreeF2(&names.names[k], __FILE__, __LINE__);
    }
    MemFreeF2(&names.names, __FILE__, __LINE__);
    MemFreeF2(&ids.ids, __FILE__, __LINE__);
    std::sort(out.begin(), out.end());
    return out;
  };
  const std::vector<std::string> study = objects(sat);
  ASSERT_FALSE(study.empty());
  const long kinds[] = {DST_GEOMETRY, KV_DS_TRAJECTORIES};
  for (const bool environmentFirst : {true, false}) {
    SCOPED_TRACE(environmentFirst ? "environment first" : "trajectory first");
    EXPECT_EQ(KV_DeleteWholeEnvironmentFunc(0), 0);
    if (environmentFirst) ASSERT_EQ(KV_NGLoadDataSet(DST_GEOMETRY, sat.c_str()), 0);
    ASSERT_EQ(KV_ReadTrajectories(trj.c_str(), 0), 0);
    if (!environmentFirst) ASSERT_EQ(KV_NGLoadDataSet(DST_GEOMETRY, sat.c_str()), 0);
    ASSERT_EQ(Count(), 1);
    EXPECT_EQ(SupportPoints(), (std::vector<std::string>{"PA", "PB"}));
    EXPECT_EQ(Parent("PA"), "REACH_GROUP");
    int unsavedCount = -1;
    long unsaved[2] = {0, 0};
    ASSERT_EQ(KV_ListUnsavedDatasets(2, kinds, unsaved, &unsavedCount), 0);
    EXPECT_EQ(unsavedCount, 0) << "Quit would list " << unsaved[0];
    const std::string again = File(environmentFirst ? "env_first.SAT" : "trj_first.SAT");
    ASSERT_EQ(KGS_SaveToFile(again.c_str(), -1, -1), 0);
    EXPECT_EQ(objects(again), study);
  }
}

}  // namespace KORVEL_UNITY_ID
