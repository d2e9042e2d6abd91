// The distance analysis on the standard Man and geometry of the store: the
// distance and its components, typed names and their forms, rows removed
// by emptying them, pairs added by other modules, distance lines with the
// show switch, the description file with its refusals, and the values list.
#include "app/analysis/distana.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "app/core/kvdisplay.h"
#include "app/core/kvupdate.h"
#include "app/geometry/vishaut.h"
#include "app/tests/shell_fixture.h"
#include "app/toolkit/select.h"
#include "base/str.h"
#include "geom/kgs.h"
#include "misc/tools/kv_utils.h"
#include "ngkernel/flat_interface/kvs.h"

namespace KORVEL_UNITY_ID {

class DistAnaTest : public WorkspaceSceneTest {
 protected:
  void SetUp() override {
    WorkspaceSceneTest::SetUp();
    if (HasFatalFailure()) return;
    path_ = ::testing::TempDir() + "distana_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::remove(path_.c_str());
  }
  void TearDown() override {
    KV_DistAnaShowDistanceLines(0);
    KV_DistAnaClearTable();
    KV_ClearUpdateRegistry();
    std::remove(path_.c_str());
    WorkspaceSceneTest::TearDown();
  }
  DM_ID Table() { return Id("W_KV_Distance.TF_Distance"); }
  int Rows() { return static_cast<int>(BdmGetInteger(Table(), DMA_rowcount, 0)); }
  std::string Cell(int row, int col) {
    const char* t = BdmGetStringIdx(Table(), DMA_content, row, col);
    return t ? t : "";
  }
  std::vector<std::string> Values(int row) {
    return {Cell(row, 4), Cell(row, 5), Cell(row, 6), Cell(row, 7)};
  }
  void Type(int row, int col, const std::string& text) {
    BdmSetStringIdx(Table(), DMA_content, row, col, text.c_str());
    ASSERT_EQ(KV_DistAnaModifiedEntry(row, col), 0);
  }
  static unsigned long Make(long type, const char* name) {
    unsigned long local = 0, global = 0;
    long changed = 0;
    char* unique = nullptr;
    EXPECT_EQ(KGS_Create(type, 0, name, &changed, &local, &global, &unique), 0);
    StrFreeF2(&unique, __FILE__, __LINE__);
    return global;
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
  std::string Read() {
    std::ifstream in(path_, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void Write(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }
  // A body point with both name forms: its generic and individual names.
  bool NameForms(std::string* generic, std::string* individual) {
    for (const char* name : {"PHPT", "GHZ", "PSL", "PSR"}) {
      long kind = 0;
      char* other = nullptr;
      if (GenOrIndName(man_, name, MPM_BODYPOINT, &kind, &other) == 0 && other && *other) {
        *generic = kind == OF_GENERIC ? name : other;
        *individual = kind == OF_GENERIC ? other : name;
        StrFreeF2(&other, __FILE__, __LINE__);
        return true;
      }
      if (other) StrFreeF2(&other, __FILE__, __LINE__);
    }
    return false;
  }
  std::string path_;
};

// A body point and a geometry point 100 apart along x: 100.0, 100.0, 0.0,
// 0.0, in the background colour; the components point from the from-object
// to the to-object.
TEST_F(DistAnaTest, BodyPointToGeometryPoint) {
  const t3DPoint hip = BodyPoint("PHPT");
  Point("DX", {hip.x + 100, hip.y, hip.z});
  ASSERT_EQ(KV_InitDistAnalysis(), 0);
  ASSERT_EQ(KV_DistAnaInsert("P1", "PHPT", "DX"), 0);
  EXPECT_EQ(Values(2), (std::vector<std::string>{"100.0", "100.0", "0.0", "0.0"}));
  EXPECT_EQ(BdmGetColorIdx(Table(), DMA_bgc, 2, 4), Id("KV_TF_Background"));
  ASSERT_EQ(KV_DistAnaInsert("P2", "DX", "PHPT"), 0);
  EXPECT_EQ(Values(3), (std::vector<std::string>{"100.0", "-100.0", "0.0", "0.0"}));
  // The geometry against the scene plane equals the archive's own distance.
  ASSERT_EQ(KV_DistAnaInsert("P3", "DX", "E_Scene"), 0);
  unsigned long local = 0, a = 0, b = 0;
  long type = 0, nf = 1;
  KGS_GetTypeAndIdsByName("DX", &local, &type, &a, &nf);
  KGS_GetTypeAndIdsByName("E_Scene", &local, &type, &b, &nf);
  const long ia = KGS_GtmpArchAddGeomObject(GT_POINT, a),
             ib = KGS_GtmpArchAddGeomObject(GT_PLANE, b);
  double dx, dy, dz, d, p[6];
  unsigned long pa = 0, pb = 0;
  ASSERT_EQ(KGS_GtmpArchCompDistance(ia, ib, 1, &dx, &dy, &dz, &d, &pa, &pb, &p[0], &p[1], &p[2],
                                     &p[3], &p[4], &p[5]),
            0);
  char text[25];
  StrFromDoubleDP(text, sizeof text, d, 1);
  EXPECT_EQ(Cell(4, 4), text);
  EXPECT_EQ(Rows(), 5);
}

// Undefined pairs: unknown names, no active manikin; the values list gives
// -1.0 for them and "----" for an unnamed pair.
TEST_F(DistAnaTest, UndefinedPairsAndValues) {
  const t3DPoint hip = BodyPoint("PHPT");
  Point("DX", {hip.x + 100, hip.y, hip.z});
  ASSERT_EQ(KV_DistAnaInsert("", "PHPT", "NOWHERE"), 0);
  ASSERT_EQ(KV_DistAnaInsert("G", "DX", "P_Scene"), 0);
  const char* undef = "undefined";
  EXPECT_EQ(Values(2), (std::vector<std::string>{undef, undef, undef, undef}));
  EXPECT_EQ(BdmGetColorIdx(Table(), DMA_bgc, 2, 1), Id("KV_Error_Color"));
  tDistanceList* list = nullptr;
  EXPECT_EQ(KV_DistanceGetValues(nullptr), 3);
  ASSERT_EQ(KV_DistanceGetValues(&list), 0);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->count, 2);
  EXPECT_STREQ(list->entries[0].name, "----");
  EXPECT_STRNE(list->entries[0].element1, "");
  EXPECT_EQ(list->entries[0].distance, -1.0);
  EXPECT_EQ(list->entries[0].distanceZ, -1.0);
  EXPECT_STREQ(list->entries[1].name, "G");
  EXPECT_GT(list->entries[1].distance, 0);
  EXPECT_EQ(KV_DistanceGetValues(&list), 1) << "the slot holds a list";
  KV_ClearDistanceList(&list);
  EXPECT_EQ(list, nullptr);

  // Without an active manikin a pair of geometry is computed, one with a
  // body point is undefined.
  ASSERT_EQ(KVS_DeleteManikin(man_), KVSERR_OK);
  ASSERT_EQ(KV_InitDistAnalysis(), 0);
  EXPECT_EQ(Cell(2, 4), undef);
  EXPECT_NE(Cell(3, 4), undef);
}

// Typed names: the individual form is shown and the generic one stored;
// unknown names in upper case; emptying a row's names removes it.
TEST_F(DistAnaTest, TypedNames) {
  std::string generic, individual;
  ASSERT_TRUE(NameForms(&generic, &individual));
  Point("GP", {0, 0, 0});
  ASSERT_EQ(Rows(), 2);
  Type(2, 2, generic);
  EXPECT_EQ(Cell(2, 2), individual);
  EXPECT_EQ(Rows(), 3) << "the input row was used";
  Type(2, 3, "GP");
  EXPECT_NE(Cell(2, 4), "undefined");
  Type(3, 2, "no such thing");
  EXPECT_EQ(Cell(3, 2), "NOSUCHTHING");
  std::string lower = generic;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower != generic) {
    Type(3, 2, lower);
    EXPECT_EQ(Cell(3, 2), individual) << "found in upper case";
  }
  Type(3, 2, "");
  EXPECT_EQ(Rows(), 3) << "the emptied row went";
  // The description file keeps the generic name.
  ASSERT_EQ(KV_DistAnaWriteFile(path_.c_str()), 0);
  EXPECT_NE(Read().find("NAMEFROM= \"" + generic + "\"\nTYPEFROM= MANIKIN\n"), std::string::npos)
      << Read();
  Type(2, 2, "");
  Type(2, 3, "");
  EXPECT_EQ(Rows(), 2);
  Type(2, 1, "");
  Type(2, 2, "");
  EXPECT_EQ(Rows(), 2) << "the empty input row stays";
}

// Pairs from other modules: refusals, a listed pair left alone.
TEST_F(DistAnaTest, InsertAnalysis) {
  EXPECT_EQ(KV_DistAnaInsertAnalysis(nullptr, "P_Scene"), 3);
  EXPECT_EQ(KV_DistAnaInsertAnalysis("NOPOINT", "P_Scene"), 603);
  EXPECT_EQ(KV_DistAnaInsertAnalysis("PHPT", "NOGEO"), 132);
  EXPECT_EQ(KV_DistAnaInsert("x", nullptr, "P_Scene"), 3);
  ASSERT_EQ(KV_DistAnaInsertAnalysis("PHPT", "P_Scene"), 0);
  ASSERT_EQ(KV_DistAnaInsertAnalysis("PHPT", "P_Scene"), 0);
  EXPECT_EQ(Rows(), 3);
  EXPECT_NE(Cell(2, 4), "undefined");
}

// The lines follow the show switch; deleting selected pairs.
TEST_F(DistAnaTest, LinesAndDeletion) {
  ASSERT_EQ(KV_DistAnaInsert("A", "PHPT", "P_Scene"), 0);
  ASSERT_EQ(KV_DistAnaInsert("B", "P_Scene", "S_Scene"), 0);
  EXPECT_EQ(BdmGetIntegerIdx(Table(), DMA_userdata, 2, 4), 0);
  ASSERT_EQ(KV_DistAnaShowDistanceLines(1), 0);
  const int a = static_cast<int>(BdmGetIntegerIdx(Table(), DMA_userdata, 2, 4));
  const int b = static_cast<int>(BdmGetIntegerIdx(Table(), DMA_userdata, 3, 4));
  EXPECT_NE(a, 0);
  EXPECT_NE(b, 0);
  EXPECT_NE(a, b);
  ASSERT_EQ(KV_DistAnaShowDistanceLines(0), 0);
  EXPECT_EQ(BdmGetIntegerIdx(Table(), DMA_userdata, 2, 4), 0);
  ASSERT_EQ(KV_DistAnaShowDistanceLines(1), 0);
  EXPECT_NE(BdmGetIntegerIdx(Table(), DMA_userdata, 2, 4), 0) << "recreated";
  BdmSetBooleanIdx(Table(), DMA_active, 2, 4, 1);
  ASSERT_EQ(KV_DeleteDistPair(), 0);
  EXPECT_EQ(Rows(), 3);
  EXPECT_EQ(Cell(2, 1), "B");
}

// The description file byte for byte and read back; a quote in a name is
// written as an apostrophe.
TEST_F(DistAnaTest, FileRoundTrip) {
  ASSERT_EQ(KV_DistAnaInsert("A\"1", "P_Scene", "S_Scene"), 0);
  ASSERT_EQ(KV_DistAnaInsert("", "P_Scene", "NOWHERE"), 0);
  ASSERT_EQ(KV_DistAnaWriteFile(path_.c_str()), 0);
  const std::string expected =
      "DISTANCEANALYSISDESCRIPTION\n\nVERSION= \"3\"\nREVISION= \"9\"\nNUMBER= 2\n\n"
      "BEGIN\nNAME= \"A'1\"\nNAMEFROM= \"P_Scene\"\nTYPEFROM= GEOMETRY\n"
      "NAMETO= \"S_Scene\"\nTYPETO= GEOMETRY\nEND\n\n"
      "BEGIN\nNAMEFROM= \"P_Scene\"\nTYPEFROM= GEOMETRY\n"
      "NAMETO= \"NOWHERE\"\nTYPETO= NONE\nEND\n\n";
  EXPECT_EQ(Read(), expected);
  PressBox(1);  // replace
  ASSERT_EQ(KV_DistAnaReadFile(path_.c_str()), 0);
  ASSERT_EQ(Rows(), 4);
  EXPECT_EQ(Cell(2, 1), "A'1");
  EXPECT_EQ(Cell(3, 3), "NOWHERE");
  std::remove(path_.c_str());
  ASSERT_EQ(KV_DistAnaWriteFile(path_.c_str()), 0);
  EXPECT_EQ(Read(), expected);
  PressBox(2);  // merge
  ASSERT_EQ(KV_DistAnaReadFile(path_.c_str()), 0);
  EXPECT_EQ(Rows(), 6);
  EXPECT_EQ(KV_DistAnaWriteFile(""), 38);
}

// The reader: NUMBER 0 loads nothing, a large NUMBER only limits, a
// fractional one and incomplete records are syntax errors (10500, the table
// unchanged).
TEST_F(DistAnaTest, ReaderCases) {
  ASSERT_EQ(KV_DistAnaInsert("KEEP", "P_Scene", "S_Scene"), 0);
  const std::string head = "DISTANCEANALYSISDESCRIPTION VERSION= \"3\" REVISION= \"9\" ";
  const std::string pair =
      "BEGIN NAMEFROM= \"P_Scene\" TYPEFROM= GEOMETRY NAMETO= \"S_Scene\" "
      "TYPETO= GEOMETRY END ";
  struct Case {
    std::string text;
    int result;
    int rows;
  } cases[] = {
      {head + "NUMBER= 0 " + pair, 0, 3},
      {head + "NUMBER= 2000000000 " + pair, 0, 4},
      {head + "NUMBER= 1 " + pair + pair, 0, 5},
      {head + "NUMBER= 1.5 " + pair, 83, 5},
      {head + "NUMBER= 1 BEGIN NAMEFROM= \"P_Scene\" END", 83, 5},
      {head + "NUMBER= 1 BEGIN NAMEFROM= \"\" NAMETO= \"S_Scene\" END", 83, 5},
      {head + "NUMBER= 1 BEGIN NAMEFROM= P_Scene NAMETO= \"S_Scene\" END", 83, 5},
      {head + "NUMBER= 1 BEGIN NAMEFROM \"P_Scene\" NAMETO= \"S_Scene\" END", 83, 5},
      {head + "NUMBER= 1 NUMBER= 1 " + pair, 83, 5},
      {"DISTANCEANALYSISDESCRIPTION NUMBER= 1 " + pair, 83, 5},
      {"", 83, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Write(c.text);
    modals_ = 0;
    PressBox(2);
    EXPECT_EQ(KV_DistAnaReadFile(path_.c_str()), c.result);
    EXPECT_EQ(Rows(), c.rows);
    EXPECT_EQ(Cell(2, 1), "KEEP");
    if (c.result) {
      EXPECT_GE(modals_, 1) << "message 10500";
    }
  }
  EXPECT_EQ(KV_DistAnaReadFile((path_ + "_none").c_str()), 13);
}

}  // namespace KORVEL_UNITY_ID

namespace KORVEL_UNITY_ID {

void* DisplayRecords(int kind, int graph) {
  if (kind == KV_SELECT_MANIKIN) return KV_DisplayManikinRecord(graph);
  if (kind == KV_SELECT_ENVIRONMENT) return KV_DisplayEnvironmentRecord(graph);
  return nullptr;
}

// Collecting pairs by picking: the from-object makes an undefined row, the
// to-object computes it; the buttons follow the rule; stopping leaves a
// half-picked pair undefined.
TEST_F(DistAnaTest, Picking) {
  KV_SelectSetGraphLookup(DisplayRecords);
  ASSERT_EQ(KV_SelectInit(), 0);
  ASSERT_EQ(KV_CollectDistPair(), 0);
  EXPECT_FALSE(BdmGetBoolean(Id("W_KV_Distance.PB_New"), DMA_sensitive, 0));
  EXPECT_TRUE(BdmGetBoolean(Id("W_KV_Distance.PB_Stop"), DMA_sensitive, 0));
  const float point[3] = {static_cast<float>(kPoint.x), static_cast<float>(kPoint.y),
                          static_cast<float>(kPoint.z)};
  const float mid[3] = {0, 550, 250};
  ClickAt(workspace_, point);
  ASSERT_EQ(Rows(), 3);
  EXPECT_EQ(Cell(2, 2), "P_Scene");
  EXPECT_EQ(Cell(2, 4), "undefined");
  ClickAt(workspace_, mid);
  EXPECT_EQ(Cell(2, 3), "S_Scene");
  double d = 0;
  EXPECT_EQ(StrToDouble(Cell(2, 4).c_str(), &d), 0) << Cell(2, 4);
  EXPECT_GT(d, 0);
  ClickAt(workspace_, mid);
  ASSERT_EQ(Rows(), 4);
  ASSERT_EQ(KV_CancelCollectDistPair(0), 0);
  EXPECT_TRUE(BdmGetBoolean(Id("W_KV_Distance.PB_New"), DMA_sensitive, 0));
  EXPECT_EQ(Cell(3, 2), "S_Scene");
  EXPECT_EQ(Cell(3, 4), "undefined");
  ClickAt(workspace_, point);
  EXPECT_EQ(Rows(), 4) << "collecting stopped";
  KV_SelectInit();
  KV_SelectClear();
  KV_SelectSetGraphLookup(nullptr);
}

}  // namespace KORVEL_UNITY_ID

namespace KORVEL_UNITY_ID {

// A skin surface against a plane: the pair's distance equals the archive's
// own distance between the same surface and the plane.
TEST_F(DistAnaTest, SkinSurfaceAgainstAPlane) {
  tListObject list{};
  ASSERT_EQ(KVS_GetSkinSurfaces(man_, "BEC", &list.names), KVSERR_OK);
  ASSERT_GT(list.names.count, 0);
  const std::string surface = list.names.names[0];
  DestroyListObjectCont(&list, LT_NAMES);
  ASSERT_EQ(KV_DistAnaInsert("S", surface.c_str(), "E_Scene"), 0);
  double shown = 0;
  ASSERT_EQ(StrToDouble(Cell(2, 4).c_str(), &shown), 0) << Cell(2, 4);
  // The oracle: the kernel's surface entered into the archive directly.
  ScopedGeoObject rec;
  ASSERT_EQ(VisHaut_Init(0), 0);
  ASSERT_EQ(VisHaut_Create(0, surface.c_str()), 0);
  unsigned long geo = 0;
  ASSERT_EQ(VisHaut_GetGeoId(0, surface.c_str(), &geo), 0);
  ASSERT_EQ(KGS_GetData(GT_BSPLINE_SURFACE, geo, &rec.r), 0);
  const long a = KGS_GtmpArchAddManikinSurface(&rec.r, man_, surface.c_str());
  unsigned long local = 0, plane = 0;
  long type = 0, nf = 1;
  KGS_GetTypeAndIdsByName("E_Scene", &local, &type, &plane, &nf);
  const long b = KGS_GtmpArchAddGeomObject(GT_PLANE, plane);
  double dx, dy, dz, d, p[6];
  unsigned long pa = 0, pb = 0;
  ASSERT_EQ(KGS_GtmpArchCompDistance(a, b, 1, &dx, &dy, &dz, &d, &pa, &pb, &p[0], &p[1], &p[2],
                                     &p[3], &p[4], &p[5]),
            0);
  VisHaut_End(0);
  EXPECT_NEAR(shown, d, 0.05 + 1e-9);
  EXPECT_GT(d, 0);
}

}  // namespace KORVEL_UNITY_ID
