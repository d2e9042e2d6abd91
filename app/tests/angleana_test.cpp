// The angle analysis on the standard Man and geometry of the store: the
// status of every kind of data set with its cell texts and colours, the four
// display modes, lines against planes, the arc record against the closed
// form, typed cells and their refusals, the file byte for byte with its
// refusals, replace and merge, and the result list with the window hidden.
#include "app/analysis/angleana.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "app/core/kvdisplay.h"
#include "app/core/kvupdate.h"
#include "app/core/kvworkspace.h"
#include "app/tests/shell_fixture.h"
#include "app/toolkit/select.h"
#include "base/baseutils.h"
#include "geom/kgs.h"
#include "graphic/kdsarc.h"
#include "ngkernel/flat_interface/kvs.h"

namespace KORVEL_UNITY_ID {

constexpr double kDeg = 3.141592653589793 / 180;

class AngleAnaTest : public WorkspaceSceneTest {
 protected:
  void SetUp() override {
    WorkspaceSceneTest::SetUp();
    if (HasFatalFailure()) return;
    KV_AngleAnaReset();
    dir_ = ::testing::TempDir() + "angleana_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::remove(dir_.c_str());
  }
  void TearDown() override {
    KV_AngleAnaReset();
    KV_ClearUpdateRegistry();
    std::remove(dir_.c_str());
    WorkspaceSceneTest::TearDown();
  }
  DM_ID Table() { return Id("W_KV_AngleAna.TF_AngleAna"); }
  std::string Cell(int row, int col) {
    const char* t = BdmGetStringIdx(Table(), DMA_content, row, col);
    return t ? t : "";
  }
  bool ErrorColoured(int row, int col) {
    return BdmGetColorIdx(Table(), DMA_bgc, row, col) == Id("KV_Error_Color");
  }
  static unsigned long Make(long type, const char* name) {
    unsigned long local = 0, global = 0;
    long changed = 0;
    char* unique = nullptr;
    EXPECT_EQ(KGS_Create(type, 0, name, &changed, &local, &global, &unique), 0);
    StrFreeF2(&unique, __FILE__, __LINE__);
    return global;
  }
  unsigned long Line(const char* name, t3DPoint p, t3DVector d) {
    const unsigned long id = Make(GT_LINE, name);
    EXPECT_EQ(set_Line(id, &p, &d), 0);
    return id;
  }
  unsigned long Plane(const char* name, t3DPoint p, t3DVector n) {
    const unsigned long id = Make(GT_PLANE, name);
    EXPECT_EQ(set_Plane(id, n.x, n.y, n.z, p.x, p.y, p.z), 0);
    return id;
  }
  unsigned long Point(const char* name, t3DPoint p) {
    const unsigned long id = Make(GT_POINT, name);
    EXPECT_EQ(set_point(id, p.x, p.y, p.z), 0);
    return id;
  }
  t3DPoint BodyPoint(const char* name) {
    long id = 0;
    t3DPoint p{};
    EXPECT_EQ(KVS_MapName2Id(man_, MPM_BODYPOINT, name, &id), KVSERR_OK);
    EXPECT_EQ(KVS_GetBodyPointCoords(man_, id, &p), KVSERR_OK);
    return p;
  }
  std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void Write(const std::string& text) { std::ofstream(dir_, std::ios::binary) << text; }
  std::string dir_;
};

// Every status with its angle cell text and its cells in the error colour.
TEST_F(AngleAnaTest, StatusTable) {
  Line("LA", {1000, 0, 0}, {1, 0, 0});
  Line("LB", {1000, 0, 0}, {std::cos(30 * kDeg), std::sin(30 * kDeg), 0});
  Line("LA_PAR", {1000, 50, 0}, {1, 0, 0});
  Line("LA_SAME", {1200, 0, 0}, {-1, 0, 0});
  Line("LSKEW", {1000, 0, 100}, {0, 1, 0});
  Plane("EZ", {0, 0, 0}, {0, 0, 1});
  Plane("EZ_SAME", {500, 500, 0}, {0, 0, -1});
  Plane("EZ_UP", {0, 0, 7}, {0, 0, 1});
  Line("LIN_EZ", {100, 100, 0}, {1, 0, 0});
  Line("LOFF_EZ", {100, 100, 5}, {1, 0, 0});
  Point("PA", {0, 0, 0});
  Point("PB", {0, 0, 10});
  struct Case {
    const char* e1;
    const char* e2;
    int status;
    const char* text;
    int errorMask;  // bit c-1: column c in the error colour
  } cases[] = {
      {"LA", "LB", 1, "30.00  (150.00)", 0},
      {"PHPT ; LA", "LB", 4, "! E1 !", 0xA},
      {"LA", "PHPT ; LB", 5, "! E2 !", 0xC},
      {"PHPT", "LB", 7, "E1 = [0,0,0]", 0xA},
      {"LA", "PA", 8, "E2 = [0,0,0]", 0xC},
      {"[0; 0; 0]", "LB", 7, "E1 = [0,0,0]", 0xA},
      {"NO_SUCH", "LB", 9, "? E1 ?", 0xA},
      {"LA", "PA ; NO_SUCH", 10, "? E2 ?", 0xC},
      {nullptr, "LB", 11, "----", 0xF},
      {"LA", "LA_SAME", 12, "0 (E1 = E2)", 0},
      {"LA", "LA_PAR", 13, "(E1 || E2)", 0x8},
      {"EZ", "EZ_SAME", 12, "0 (E1 = E2)", 0},
      {"EZ", "EZ_UP", 13, "(E1 || E2)", 0x8},
      {"EZ", "LIN_EZ", 14, "0 (E1 = E2)", 0},
      {"LIN_EZ", "EZ", 14, "0 (E1 = E2)", 0},
      {"EZ", "LOFF_EZ", 13, "(E1 || E2)", 0x8},
      {"LA", "LSKEW", 15, "{ }", 0x8},
      {"PA ; PB", "LA", 1, "90.00  (90.00)", 0},
      {"[1; 0; 0]", "LB", 1, "30.00  (150.00)", 0},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.e1 ? c.e1 : "-") + " / " + c.e2);
    ASSERT_EQ(KV_AngleAnaAppend("", c.e1, c.e2), 0);
    ++n;
    EXPECT_EQ(KV_AngleAnaStatus(n), c.status);
    EXPECT_EQ(Cell(n + 1, 4), c.text);
    for (int col = 1; col <= 4; ++col)
      EXPECT_EQ(ErrorColoured(n + 1, col), ((c.errorMask >> (col - 1)) & 1) != 0) << col;
  }
  EXPECT_EQ(BdmGetInteger(Table(), DMA_rowcount, 0), n + 2) << "one empty row ends the table";
}

// The four display modes cycle by editing the angle cell; a line at 30
// degrees to a plane's normal is at 120 degrees to the plane.
TEST_F(AngleAnaTest, DisplayModesAndPlanes) {
  Line("LA", {1000, 0, 0}, {1, 0, 0});
  Line("LB", {1000, 0, 0}, {std::cos(30 * kDeg), std::sin(30 * kDeg), 0});
  ASSERT_EQ(KV_AngleAnaAppend("X", "LA", "LB"), 0);
  const char* texts[] = {"150.00  (30.00)", "30.00  (150.00)", "150.00  (30.00)",
                         "30.00  (150.00)"};
  EXPECT_EQ(Cell(2, 4), "30.00  (150.00)");
  for (const char* t : texts) {
    ASSERT_EQ(KV_AngleAnaTFChanged(2, 4), 0);
    EXPECT_EQ(Cell(2, 4), t);
  }
  Plane("EZ", {0, 0, -1000}, {0, 0, 1});
  Line("L30", {0, 0, 0}, {std::sin(30 * kDeg), 0, std::cos(30 * kDeg)});
  ASSERT_EQ(KV_AngleAnaAppend("P", "L30", "EZ"), 0);
  EXPECT_EQ(Cell(3, 4), "120.00  (60.00)");
  EXPECT_NEAR(KV_AngleAnaAngle(2), 120.0, 1e-9);
}

// The arc: radius 250, centre where the lines meet, the first axis along
// line 1 and the second the part of line 2 perpendicular to it; modes
// reverse the axes; group 0 with a body point, else 1.
TEST_F(AngleAnaTest, ArcRecord) {
  const t3DPoint c{300, -200, 150};
  const double a = 40 * kDeg;
  Line("LA", {c.x - 100, c.y, c.z}, {1, 0, 0});
  Line("LB", {c.x, c.y + 100 * std::sin(a), c.z + 100 * std::cos(a)},
       {0, std::sin(a), std::cos(a)});
  ASSERT_EQ(KV_AngleAnaAppend("X", "LA", "LB"), 0);
  ASSERT_EQ(KV_AngleAnaStatus(1), 1);
  KDS_CircleDef circle{};
  int group = -1;
  ASSERT_TRUE(KV_AngleAnaArc(1, &circle, &group));
  EXPECT_EQ(group, 1);
  EXPECT_DOUBLE_EQ(circle.radius, 250.0);
  EXPECT_NEAR(circle.end, 90 * kDeg, 1e-9);
  EXPECT_NEAR(circle.centre[0], c.x, 1e-6);
  EXPECT_NEAR(circle.centre[1], c.y, 1e-6);
  EXPECT_NEAR(circle.centre[2], c.z, 1e-6);
  EXPECT_NEAR(circle.axis1[0], 1, 1e-9);
  EXPECT_NEAR(circle.axis2[1], std::sin(a), 1e-9);
  EXPECT_NEAR(circle.axis2[2], std::cos(a), 1e-9);
  ASSERT_EQ(KV_AngleAnaTFChanged(2, 4), 0);  // mode 1: 180 - angle, first axis reversed
  ASSERT_TRUE(KV_AngleAnaArc(1, &circle, &group));
  EXPECT_NEAR(circle.end, 90 * kDeg, 1e-9);
  EXPECT_NEAR(circle.axis1[0], -1, 1e-9);
  ASSERT_EQ(KV_AngleAnaTFChanged(2, 4), 0);  // mode 2: both reversed
  ASSERT_TRUE(KV_AngleAnaArc(1, &circle, &group));
  EXPECT_NEAR(circle.axis1[0], -1, 1e-9);
  EXPECT_NEAR(circle.axis2[2], -std::cos(a), 1e-9);

  // A body point makes the arc one of the manikin's (group 0).
  const t3DPoint hip = BodyPoint("PHPT");
  Point("Q", {hip.x, hip.y, hip.z + 100});
  Line("LH", hip, {1, 0, 0});
  ASSERT_EQ(KV_AngleAnaAppend("Y", "PHPT ; Q", "LH"), 0);
  ASSERT_EQ(KV_AngleAnaStatus(2), 1);
  ASSERT_TRUE(KV_AngleAnaArc(2, &circle, &group));
  EXPECT_EQ(group, 0);
  EXPECT_NEAR(KV_AngleAnaAngle(2), 90, 1e-6);
}

// Typed cells: names in upper case, companions, vectors; malformed texts
// are refused with 341 and change nothing.
TEST_F(AngleAnaTest, TypedCellsAndRefusals) {
  Line("LA", {1000, 0, 0}, {1, 0, 0});
  ASSERT_EQ(KV_AngleAnaAppend("first", "la", "[0; 1; 0]"), 0);
  EXPECT_EQ(Cell(2, 1), "FIRST");
  EXPECT_EQ(Cell(2, 2), "LA");
  EXPECT_EQ(Cell(2, 3), "[0; 1; 0]");
  EXPECT_EQ(Cell(2, 4), "90.00  (90.00)");
  const std::string longName(120, 'A');
  const char* bad[] = {"[1; 2]", "[1; 2; 3; 4]", "[1; x; 3]", "A ; B ; C",
                       "; A",    "A ]",          "A ;",       longName.c_str()};
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    modals_ = 0;
    KV_SetStringIdxNoRule(Table(), DMA_content, 2, 3, text);
    EXPECT_EQ(KV_AngleAnaTFChanged(2, 3), 1);
    EXPECT_EQ(modals_, 1) << "message 341";
    EXPECT_EQ(Cell(2, 3), "[0; 1; 0]");
    EXPECT_EQ(Cell(2, 4), "90.00  (90.00)");
  }
  // A refused text in the input row makes no data set.
  KV_SetStringIdxNoRule(Table(), DMA_content, 3, 2, "[1; 2]");
  EXPECT_EQ(KV_AngleAnaTFChanged(3, 2), 1);
  EXPECT_EQ(KV_AngleAnaCount(), 1);
}

// A name that is both a body point and a geometry object keeps resolving
// the way it last resolved; the angle follows the posture change.
TEST_F(AngleAnaTest, FollowsChangesAndResolvesAsBefore) {
  const t3DPoint hip = BodyPoint("PHPT");
  Point("Q", {hip.x + 100, hip.y, hip.z});
  ASSERT_EQ(KV_AngleAnaAppend("", "PHPT ; Q", "[0; 0; 1]"), 0);
  EXPECT_NEAR(KV_AngleAnaAngle(1), 90, 1e-6);
  ASSERT_EQ(KV_AngleAnaInit(), 0);  // shown: updates refill changed rows
  ASSERT_TRUE(BdmGetBoolean(Id("W_KV_AngleAna"), DMA_visible, 0));
  // The geometry point moves: the update function recomputes.
  unsigned long local = 0, global = 0;
  long type = 0, nf = 1;
  ASSERT_EQ(KGS_GetTypeAndIdsByName("Q", &local, &type, &global, &nf), 0);
  ASSERT_EQ(set_point(global, hip.x, hip.y, hip.z + 100), 0);
  ASSERT_EQ(KV_AngleAnaUpdate(), 0);
  EXPECT_NEAR(KV_AngleAnaAngle(1), 0, 1e-6);
  EXPECT_EQ(Cell(2, 4), "0.00  (180.00)");
  // A geometry point named like the body point: the body point stays.
  Point("PHPT", {hip.x + 500, hip.y, hip.z});
  ASSERT_EQ(KV_AngleAnaUpdate(), 0);
  EXPECT_NEAR(KV_AngleAnaAngle(1), 0, 1e-6);
}

// The file byte for byte, read back equal, a quote in a name written as an
// apostrophe.
TEST_F(AngleAnaTest, FileWrittenAndReadBack) {
  Line("LA", {1000, 0, 0}, {1, 0, 0});
  Line("LB", {1000, 0, 0}, {0, 1, 0});
  ASSERT_EQ(KV_AngleAnaAppend("A\"B", "LA", "LB"), 0);
  ASSERT_EQ(KV_AngleAnaAppend("", "PHPT ; LA", "[1; 2; 3]"), 0);
  ASSERT_EQ(KV_AngleAnaTFChanged(2, 4), 0);
  ASSERT_EQ(KV_AngleAnaWriteFile(dir_.c_str()), 0);
  const std::string expected =
      "AngleAna_V1_0\n"
      "NumOfDataSets = 2\n"
      "Begin \"A'B\"\n"
      "  Element1  = \"LA\"\n"
      "  Element2  = \"LB\"\n"
      "  DisplayInSegment = 1\n"
      "End\n"
      "Begin \"\"\n"
      "  Element1  = \"PHPT\"\n"
      "  Element1a = \"LA\"\n"
      "  Element2  = \"[1; 2; 3]\"\n"
      "  DisplayInSegment = 0\n"
      "End\n"
      "EOF\n";
  EXPECT_EQ(Read(dir_), expected);
  KV_AngleAnaReset();
  ASSERT_EQ(KV_AngleAnaReadFile(dir_.c_str()), 0);
  ASSERT_EQ(KV_AngleAnaCount(), 2);
  EXPECT_EQ(Cell(2, 1), "A'B");
  EXPECT_EQ(Cell(2, 4), "90.00  (90.00)");
  EXPECT_EQ(Cell(3, 2), "PHPT ; LA");
  EXPECT_EQ(KV_AngleAnaStatus(2), 4);
  const std::string again = dir_ + "2";
  ASSERT_EQ(KV_AngleAnaWriteFile(again.c_str()), 0);
  EXPECT_EQ(Read(again), expected);
  std::remove(again.c_str());
}

// The reader's refusals leave the table; a display mode outside 0..3 shows
// as mode 0; an unreadable vector is status 2.
TEST_F(AngleAnaTest, FileRefusalsAndOddValues) {
  Line("LA", {1000, 0, 0}, {1, 0, 0});
  Line("LB", {1000, 0, 0}, {0, 1, 0});
  ASSERT_EQ(KV_AngleAnaAppend("KEEP", "LA", "LB"), 0);
  const char* bad[] = {
      "",
      "AngleAna_V1_1\nNumOfDataSets = 0\nEOF\n",
      "AngleAna_V1_0\nNumOfDataSets = x\nEOF\n",
      "AngleAna_V1_0\nNumOfDataSets 0\nEOF\n",
      "AngleAna_V1_0\nNumOfDataSets = 1\nBegin \"a\"\n  Element3 = \"LA\"\nEnd\nEOF\n",
      "AngleAna_V1_0\nNumOfDataSets = 1\nBegin a\nEnd\nEOF\n",
      "AngleAna_V1_0\nNumOfDataSets = 1\nBegin \"a\"\n  Element1 \"LA\"\nEnd\nEOF\n",
      "AngleAna_V1_0\nNumOfDataSets = 1\nBegin \"a\"\n  DisplayInSegment = x\nEnd\nEOF\n",
      "AngleAna_V1_0\nNumOfDataSets = 1\nBegin \"a\"\nEnd\n",
      "AngleAna_V1_0\nNumOfDataSets = 1\nBegin \"a\"\nEnd\nMore\n",
  };
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    Write(text);
    EXPECT_EQ(KV_AngleAnaReadFile(dir_.c_str()), 83);
    EXPECT_EQ(KV_AngleAnaCount(), 1);
    EXPECT_EQ(Cell(2, 1), "KEEP");
  }
  EXPECT_EQ(KV_AngleAnaReadFile((dir_ + "_missing").c_str()), 13);
  KV_AngleAnaReset();
  Write(
      "angleana_v1_0 numofdatasets = 9\n"
      "begin \"M\" element1 = \"LA\" element2 = \"LB\" displayinsegment = 7 end\n"
      "begin \"V\" element1 = \"[1; 2; x]\" element2 = \"LB\" end\n"
      "eof\n");
  ASSERT_EQ(KV_AngleAnaReadFile(dir_.c_str()), 0);
  EXPECT_EQ(Cell(2, 4), "90.00  (90.00)");
  KDS_CircleDef circle{};
  ASSERT_TRUE(KV_AngleAnaArc(1, &circle, nullptr));
  EXPECT_NEAR(circle.axis1[0], 1, 1e-9) << "drawn as mode 0";
  EXPECT_EQ(KV_AngleAnaStatus(2), 2);
  EXPECT_EQ(Cell(3, 4), "!!!");
}

// Reading into a table with data sets asks: the first button replaces,
// the second appends.
TEST_F(AngleAnaTest, ReplaceOrMerge) {
  Line("LA", {1000, 0, 0}, {1, 0, 0});
  Line("LB", {1000, 0, 0}, {0, 1, 0});
  Write(
      "AngleAna_V1_0\nNumOfDataSets = 1\nBegin \"F\"\n  Element1  = \"LA\"\n"
      "  Element2  = \"LB\"\n  DisplayInSegment = 0\nEnd\nEOF\n");
  ASSERT_EQ(KV_AngleAnaAppend("OLD", "LA", "LB"), 0);
  PressBox(2);
  ASSERT_EQ(KV_AngleAnaReadFile(dir_.c_str()), 0);
  EXPECT_EQ(shown_.buttons, (std::vector<std::string>{"Replace", "Merge"}));
  ASSERT_EQ(KV_AngleAnaCount(), 2);
  EXPECT_EQ(Cell(2, 1), "OLD");
  EXPECT_EQ(Cell(3, 1), "F");
  PressBox(1);
  ASSERT_EQ(KV_AngleAnaReadFile(dir_.c_str()), 0);
  ASSERT_EQ(KV_AngleAnaCount(), 1);
  EXPECT_EQ(Cell(2, 1), "F");
  EXPECT_EQ(Cell(3, 1), "");
}

// The result list and the silent update with the window hidden; deleting
// selected rows.
TEST_F(AngleAnaTest, ResultListSilentUpdateAndDelete) {
  Line("LA", {1000, 0, 0}, {1, 0, 0});
  const unsigned long lb = Line("LB", {1000, 0, 0}, {0, 1, 0});
  ASSERT_EQ(KV_AngleAnaAppend("ONE", "LA", "LB"), 0);
  ASSERT_EQ(KV_AngleAnaAppend("", "LA", nullptr), 0);
  EXPECT_EQ(KV_GetAngleAnaResultList(nullptr), 3);
  const t3DPoint p{1000, 0, 0};
  const t3DVector d{1, 1, 0};
  ASSERT_EQ(set_Line(lb, &p, &d), 0);
  ASSERT_EQ(KV_AngleAnaSilentUpdate(), 0);
  tAngleList list{};
  ASSERT_EQ(KV_GetAngleAnaResultList(&list), 0);
  ASSERT_EQ(list.count, 2);
  EXPECT_STREQ(list.entries[0].name, "ONE");
  EXPECT_STREQ(list.entries[0].elements1, "LA");
  EXPECT_STREQ(list.entries[0].elements2, "LB");
  EXPECT_STREQ(list.entries[0].angleText, "45.00  (135.00)");
  EXPECT_NEAR(list.entries[0].angle, 45, 1e-9);
  EXPECT_STREQ(list.entries[1].name, "");
  EXPECT_STREQ(list.entries[1].elements2, "---");
  EXPECT_STREQ(list.entries[1].angleText, "----");
  ASSERT_EQ(KV_GetAngleAnaResultList(&list), 0) << "entries present are replaced";
  EXPECT_EQ(list.count, 2);
  DestroyListObjectCont(reinterpret_cast<tListObject*>(&list), LT_ANGLES);

  // Delete the first row; mode cycling without selection informs.
  BdmSetBooleanIdx(Table(), DMA_active, 2, 1, 1);
  ASSERT_EQ(KV_AngleAnaButtonPressed(7), 0);
  ASSERT_EQ(KV_AngleAnaCount(), 1);
  EXPECT_EQ(Cell(2, 1), "");
  modals_ = 0;
  ASSERT_EQ(KV_AngleAnaButtonPressed(9), 0);
  EXPECT_EQ(modals_, 1) << "message 55";
  EXPECT_EQ(KV_AngleAnaButtonPressed(10), 1);
}

}  // namespace KORVEL_UNITY_ID

namespace KORVEL_UNITY_ID {

void* DisplayRecords(int kind, int graph) {
  if (kind == KV_SELECT_MANIKIN) return KV_DisplayManikinRecord(graph);
  if (kind == KV_SELECT_ENVIRONMENT) return KV_DisplayEnvironmentRecord(graph);
  return nullptr;
}

// Picking: a segment as element 1 skips the companion, the same segment as
// element 2 completes the data set (one line: "0 (E1 = E2)"); a data set
// picked only up to element 1 and stopped stays with "----".
TEST_F(AngleAnaTest, Picking) {
  KV_SelectSetGraphLookup(DisplayRecords);
  ASSERT_EQ(KV_SelectInit(), 0);
  ASSERT_EQ(KV_AngleAnaButtonPressed(0), 0);
  EXPECT_FALSE(BdmGetBoolean(Id("W_KV_AngleAna.PB_New"), DMA_visible, 0));
  EXPECT_TRUE(BdmGetBoolean(Id("W_KV_AngleAna.PB_Stop"), DMA_visible, 0));
  const float mid[3] = {0, 550, 250};
  ClickAt(workspace_, mid);
  ASSERT_EQ(KV_AngleAnaCount(), 1);
  EXPECT_EQ(Cell(2, 2), "S_Scene");
  EXPECT_EQ(Cell(2, 4), "----");
  ClickAt(workspace_, mid);
  EXPECT_EQ(Cell(2, 3), "S_Scene");
  EXPECT_EQ(KV_AngleAnaStatus(1), 12);
  EXPECT_EQ(Cell(2, 4), "0 (E1 = E2)");
  ClickAt(workspace_, mid);
  ASSERT_EQ(KV_AngleAnaCount(), 2);
  ASSERT_EQ(KV_AngleAnaButtonPressed(1), 0);
  EXPECT_TRUE(BdmGetBoolean(Id("W_KV_AngleAna.PB_New"), DMA_visible, 0));
  ClickAt(workspace_, mid);
  EXPECT_EQ(KV_AngleAnaCount(), 2) << "picking stopped";
  EXPECT_EQ(Cell(3, 4), "----");
  KV_SelectInit();
  KV_SelectClear();
  KV_SelectSetGraphLookup(nullptr);
}

}  // namespace KORVEL_UNITY_ID

namespace KORVEL_UNITY_ID {

// The arcs in the workspace: shown with the switch, a manikin arc (group 0)
// only while the workspace shows the manikin, a geometry arc (group 1)
// always; switched off, both go.
TEST_F(AngleAnaTest, ArcsInTheWorkspace) {
  const t3DPoint hip = BodyPoint("PHPT");
  Point("Q", {hip.x, hip.y, hip.z + 100});
  Line("LH", hip, {1, 0, 0});
  Line("LB", {hip.x, hip.y, hip.z}, {0, 1, 0});
  ASSERT_EQ(KV_AngleAnaAppend("M", "PHPT ; Q", "LH"), 0);
  ASSERT_EQ(KV_AngleAnaAppend("G", "LH", "LB"), 0);
  const int manArc = KV_AngleAnaArcGraph(1), geoArc = KV_AngleAnaArcGraph(2);
  ASSERT_NE(manArc, 0);
  ASSERT_NE(geoArc, 0);
  ASSERT_EQ(KV_AngleAnaShowAngles(1), 0);
  KDS_Workst ws = workspace_->workstation;
  auto shown = [&](int graph) {
    return KDS_Arc3D_IsDisplayed(KV_DisplayArc3DRecord(graph), ws) == 1;
  };
  EXPECT_TRUE(shown(manArc));
  EXPECT_TRUE(shown(geoArc));
  const tWspDisplayHooks* hooks = KV_WspGetDisplayHooks();
  ASSERT_NE(hooks, nullptr);
  ASSERT_EQ(hooks->displayManikin(ws, manGraph_, 0), 0);
  ASSERT_EQ(KV_AngleAnaShowAngles(1), 0);
  EXPECT_FALSE(shown(manArc)) << "the workspace does not show the manikin";
  EXPECT_TRUE(shown(geoArc));
  ASSERT_EQ(KV_AngleAnaShowAngles(0), 0);
  EXPECT_EQ(KV_AngleAnaArcGraph(1), 0);
  EXPECT_EQ(KV_AngleAnaArcGraph(2), 0);
  ASSERT_EQ(hooks->displayManikin(ws, manGraph_, 1), 0);
}

}  // namespace KORVEL_UNITY_ID
