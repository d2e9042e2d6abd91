// SelectObject and the point commands in an interpreter: the pick's masks
// and mode, its answers into the named variables (as values, in the
// caller's scope), the filter that selects nothing; points created on their
// layers with the names and indices they got and shown in environment 1,
// deleted again, recorded and replayed.
#include "app/shell/selectcmd.h"

#include <string>

#include <gmock/gmock.h>
#include <tcl.h>

#include "app/core/macroplay.h"
#include "app/geometry/kvgeoobj.h"
#include "app/shell/macrocmd.h"
#include "app/shell/macrorec.h"
#include "app/tests/shell_fixture.h"
#include "base/str.h"
#include "geom/kgs.h"
#include "ngkernel/flat_interface/kvs.h"

namespace KORVEL_UNITY_ID {

class SelectCmdTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    ASSERT_EQ(KGS_Init(), 0);
    // Created points get their display objects in environment 1.
    ASSERT_EQ(KDS_Init(0), 0);
    ASSERT_EQ(KV_GraphAdminInit(), 0);
    ASSERT_EQ(KV_DisplayInstall(), 0);
    interp_ = Tcl_CreateInterp();
    ASSERT_EQ(KV_MacroInstallBuiltins(interp_), 0);
  }
  void TearDown() override {
    Tcl_DeleteInterp(interp_);
    KV_CmdSelectObjectSetStarter(nullptr);
    KV_MacroRecordDiscard();
    KV_MacroSetState(MACRO_STATE_IDLE);
    KV_DisplayEnd();
    KV_GraphAdminFree();
    EXPECT_EQ(KDS_End(), 0);
    EXPECT_EQ(KGS_End(), 0);
    ShellTest::TearDown();
  }
  std::string Eval(const std::string& script) {
    const int rc = Tcl_Eval(interp_, script.c_str());
    const std::string result = Tcl_GetStringResult(interp_);
    return rc == TCL_OK ? result : "error: " + result;
  }
  std::string Var(const char* name) {
    const char* v = Tcl_GetVar(interp_, name, 0);
    return v ? v : "<unset>";
  }

  Tcl_Interp* interp_ = nullptr;
};

// What the fake selection was asked and how it answers.
struct Fake {
  tMacroSelection asked{};
  int calls = 0;
  int answer = 0;  // 0 geometry, 1 manikin, 2 cancel, 3 refuse
  long kind = 0;   // selection kind or geometry type of the answer
} g_fake;

int FakeStart(const tMacroSelection* s) {
  ++g_fake.calls;
  g_fake.asked = *s;
  switch (g_fake.answer) {
    case 0:
      s->pickedGeometry(g_fake.kind, "Plane 1");
      return 0;
    case 1:
      s->pickedManikin(g_fake.kind, "UARMR");
      return 0;
    case 2:
      s->cancelled();
      return 0;
    default:
      return 104;
  }
}

TEST_F(SelectCmdTest, SelectObjectAsksTheMasksAndSetsTheNamedVariables) {
  // Nothing selectable: 1 at once, the variables empty and "0".
  Tcl_SetVar(interp_, "n", "old", 0);
  EXPECT_EQ(Eval("SelectObject 0 n t"), "1");
  EXPECT_EQ(Var("n"), "");
  EXPECT_EQ(Var("t"), "0");
  // No selection registered (the event handling registers the workspaces').
  KV_CmdSelectObjectSetStarter(nullptr);
  EXPECT_EQ(Eval("SelectObject 1 n t"), "23");

  KV_CmdSelectObjectSetStarter(FakeStart);
  KV_MacroSetState(MACRO_STATE_RUNNING);
  const struct {
    const char* filter;
    int answer;
    long kind;
    int mode;
    long geometryMask, manikinMask;
    const char* name;
    const char* type;
    const char* result;
  } cases[] = {
      {"64", 0, GT_PLANE, 2, 0x4000, 0, "Plane 1", "64", "0"},
      {"65600", 1, 2, 3, 0x4000, 0x1, "UARMR", "65536", "0"},  // 0x10040
      {"1048576", 1, 0, 0, 0, 0x80, "UARMR", "1048576", "0"},  // 0x100000
      {"1", 2, 0, 2, 0x100, 0, "", "0", "0"},
      {"1", 3, 0, 2, 0x100, 0, "", "0", "104"},
  };
  for (const auto& c : cases) {
    g_fake = Fake{};
    g_fake.answer = c.answer;
    g_fake.kind = c.kind;
    EXPECT_EQ(Eval(std::string("SelectObject ") + c.filter + " n t"), c.result) << c.filter;
    EXPECT_EQ(g_fake.calls, 1);
    EXPECT_EQ(g_fake.asked.mode, c.mode) << c.filter;
    EXPECT_EQ(g_fake.asked.geometryMask, c.geometryMask) << c.filter;
    EXPECT_EQ(g_fake.asked.manikinMask, c.manikinMask) << c.filter;
    EXPECT_EQ(g_fake.asked.prompt, 9);
    EXPECT_EQ(Var("n"), c.name) << c.filter;
    EXPECT_EQ(Var("t"), c.type) << c.filter;
  }
  // A picked name is a value, never code; the variables are the caller's.
  g_fake = Fake{};
  g_fake.answer = 1;
  g_fake.kind = 2;
  ASSERT_EQ(Eval("proc pick {} { SelectObject 65536 name type; list $name $type }"), "");
  EXPECT_EQ(Eval("pick"), "UARMR 65536");
  EXPECT_EQ(Var("name"), "<unset>");
  EXPECT_EQ(Eval("SelectObject x n t"), "1");
  EXPECT_EQ(Eval("SelectObject 1 n"), "1006");
}

TEST_F(SelectCmdTest, PointsAreCreatedOnTheirLayersWithTheNamesTheyGot) {
  EXPECT_EQ(Eval("CreatePoint 1.5 -2 3 P1 0 0"), "0");
  EXPECT_EQ(Var("Name"), "P1");
  const unsigned long first = std::stoul(Var("GlobalIndex"));
  EXPECT_EQ(Var("LocalIndex"), Var("GlobalIndex"));
  double x = 0, y = 0, z = 0;
  ASSERT_EQ(get_point(first, &x, &y, &z), 0);
  EXPECT_EQ(x, 1.5);
  EXPECT_EQ(y, -2.0);
  EXPECT_EQ(z, 3.0);
  long type = 0, layer = 99;
  ASSERT_EQ(KGS_GetTypeAndLayer(first, &type, &layer), 0);
  EXPECT_EQ(type, GT_POINT);
  EXPECT_EQ(layer, 0);
  // The macro's point is shown like one made in a window: it has its
  // display object in environment 1.
  int env = 0, graph = 0;
  ASSERT_EQ(KV_GraphAdminGetEnvironmentGraphID(1, &env), 0);
  EXPECT_EQ(KV_GraphAdminGetEnvObjGraphID(env, GT_POINT, static_cast<int>(first), &graph), 0);
  EXPECT_NE(KV_DisplayEnvObjectRecord(graph), nullptr);
  // DeletePoint takes it and its display object away again.
  EXPECT_EQ(Eval("CreatePoint 4 4 4 P_GONE 0 0"), "0");
  const int gone = static_cast<int>(std::stoul(Var("GlobalIndex")));
  ASSERT_EQ(KV_GraphAdminGetEnvObjGraphID(env, GT_POINT, gone, &graph), 0);
  EXPECT_EQ(Eval("DeletePoint P_GONE"), "0");
  EXPECT_NE(KV_GraphAdminGetEnvObjGraphID(env, GT_POINT, gone, &graph), 0);
  unsigned long goneLocal = 0, goneGlobal = 0;
  long goneType = 0, notFound = 0;
  ASSERT_EQ(KGS_GetTypeAndIdsByName("P_GONE", &goneLocal, &goneType, &goneGlobal, &notFound), 0);
  EXPECT_EQ(notFound, 1);
  EXPECT_EQ(Eval("DeletePoint P_GONE"), "132");

  // A taken name is made unique, and the variable says which; the
  // temporary point goes to layer -2.
  EXPECT_EQ(Eval("CreateTempPoint 0 0 0 P1 0 0"), "0");
  const std::string second = Var("Name");
  EXPECT_NE(second, "P1");
  ASSERT_EQ(KGS_GetTypeAndLayer(std::stoul(Var("GlobalIndex")), &type, &layer), 0);
  EXPECT_EQ(layer, -2);
  EXPECT_EQ(Eval("GetGeoObjectID {" + second + "} 0"), "0");
  EXPECT_EQ(Var("Korvel"), Var("GlobalIndex"));
  // A name that would be code is a plain name; a blank name is generated.
  EXPECT_EQ(Eval("CreatePoint 0 0 0 {[exit 3] $x} 0 0"), "0");
  EXPECT_EQ(Var("Name"), "[exit 3] $x");
  EXPECT_EQ(Eval("CreatePoint 0 0 0 { } 0 0"), "0");
  EXPECT_FALSE(Var("Name").empty());

  // Malformed coordinates make nothing, and the variables say so.
  long before[2] = {0, 0};
  ASSERT_EQ(KGS_GetNumObjectsOfType(GT_POINT, before), 0);
  EXPECT_EQ(Eval("CreatePoint 0 y 0 P9 0 0"), "1");
  EXPECT_EQ(Var("Name"), "");
  EXPECT_EQ(Var("GlobalIndex"), "0");
  long after[2] = {0, 0};
  ASSERT_EQ(KGS_GetNumObjectsOfType(GT_POINT, after), 0);
  EXPECT_EQ(after[1], before[1]);
}

TEST_F(SelectCmdTest, RecordedPointsReplay) {
  KV_MacroControlRecording(0);
  std::string made;
  long global = 0, local = 0;
  ASSERT_EQ(KV_CmdCreatePoint(1.25, 2, -3, "Rec \"pt\"", 0, &made, &global, &local), 0);
  const std::string pending = KV_MacroRecordPending() ? KV_MacroRecordPending() : "";
  KV_MacroControlRecording(3);
  KV_MacroRecordDiscard();
  EXPECT_THAT(pending, ::testing::HasSubstr("set CoordX 1.2500\n"));
  EXPECT_THAT(pending,
              ::testing::HasSubstr(
                  "CreatePoint $CoordX $CoordY $CoordZ $Name $GlobalIndex $LocalIndex \n"));
  EXPECT_EQ(KV_UtilDeleteGeoObject(made.c_str()), 0);
  EXPECT_EQ(Eval(pending), "0");
  EXPECT_EQ(Var("Name"), "Rec \"pt\"");
  double x = 0, y = 0, z = 0;
  ASSERT_EQ(get_point(std::stoul(Var("GlobalIndex")), &x, &y, &z), 0);
  EXPECT_EQ(x, 1.25);
  EXPECT_EQ(z, -3.0);
}

}  // namespace KORVEL_UNITY_ID
