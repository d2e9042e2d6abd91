// The plug-in interface over the scene: result codes (no manikin, other
// failures, a name of another type, an unknown axis before any look-up),
// the analysis flag table, planes and circles through their store records,
// the shared name buffer of a create function, and a pick that leaves the
// macro state as it found it.
#include "app/api.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/shell/kvupdate.h"
#include "app/shell/macroplay.h"
#include "app/shell/selectcmd.h"
#include "app/tests/geoenv_fixture.h"

namespace KORVEL_UNITY_ID {

class ApiTest : public GeoEnvTest {
 protected:
  void TearDown() override {
    KV_ClearUpdateRegistry();
    KV_CmdSelectObjectSetStarter(nullptr);
    KV_MacroSetState(MACRO_STATE_IDLE);
    GeoEnvTest::TearDown();
  }
  static inline int g_seen = 0;
};

TEST_F(ApiTest, ResultCodes) {
  const double p[3] = {1, 2, 3};
  double q[3], d[3];
  const std::string point = API_CreatePoint(p);
  EXPECT_EQ(API_GetLine(point.c_str(), q, d), 8) << "a point is no line";
  EXPECT_EQ(API_GetLine("NO_SUCH", q, d), 8);
  EXPECT_EQ(API_GetLine(nullptr, q, d), 5);
  EXPECT_EQ(API_RotateGeoObject("NO_SUCH", 21424, 10), 5) << "the axis before the look-up";
  EXPECT_EQ(API_RotateGeoObject("NO_SUCH", API_AXIS_Z, 10), 8);
  EXPECT_EQ(API_GetPoint(point.c_str(), q), 0);
  EXPECT_EQ(q[0], 1);
  EXPECT_EQ(q[2], 3);
  const double by[3] = {10, 0, 0};
  EXPECT_EQ(API_TranslateGeoObject(point.c_str(), by), 0);
  ASSERT_EQ(API_GetPoint(point.c_str(), q), 0);
  EXPECT_NEAR(q[0], 11, 1e-9);
  EXPECT_EQ(API_RunTclCmds("error failed"), 7) << "another failure";
  EXPECT_EQ(API_RunTclCmds("set x 1"), 0);
  EXPECT_EQ(API_RemCallback("NeverRegistered"), 7);
  EXPECT_EQ(API_DeleteGeoObject(point.c_str()), 0);
  EXPECT_EQ(API_GetPoint(point.c_str(), q), 8);
  ASSERT_EQ(KVS_DeleteManikin(man_), KVSERR_OK);
  EXPECT_EQ(API_TransferRestriObject("P_Scene"), 1) << "no active manikin";
}

TEST_F(ApiTest, AnalysisFlags) {
  static int g_calls[3];
  g_calls[0] = g_calls[1] = g_calls[2] = 0;
  KV_AddUpdateFunction("", 0x20, [](int) { ++g_calls[0]; });
  KV_AddUpdateFunction("", 0x10, [](int) { ++g_calls[1]; });
  KV_AddUpdateFunction("", 0x40000000, [](int) { ++g_calls[2]; });
  ASSERT_EQ(API_UpdateAnalysis(0x10), 0);
  EXPECT_EQ(g_calls[0], 1);
  EXPECT_EQ(g_calls[1], 0) << "0x10 becomes 0x20";
  ASSERT_EQ(API_UpdateAnalysis(0x400), 0);
  EXPECT_EQ(g_calls[1], 1) << "0x400 becomes 0x200010";
  ASSERT_EQ(API_UpdateAnalysis(0xffff), 0);
  EXPECT_EQ(g_calls[0], 2);
  EXPECT_EQ(g_calls[1], 2);
  EXPECT_EQ(g_calls[2], 1) << "all flags";
}

TEST_F(ApiTest, PlanesAndCircles) {
  const double normal[3] = {0, 0, 2};
  const char* made = API_CreatePlane(normal, 5);
  ASSERT_NE(made, nullptr);
  const std::string plane = made;
  double n[3], d = 0;
  ASSERT_EQ(API_GetPlane(plane.c_str(), n, &d), 0);
  EXPECT_NEAR(n[2], 1, 1e-12);
  EXPECT_NEAR(d, 5, 1e-9);
  const double tilted[3] = {1, 1, 0};
  ASSERT_EQ(API_SetPlane(plane.c_str(), tilted, -3), 0);
  ASSERT_EQ(API_GetPlane(plane.c_str(), n, &d), 0);
  EXPECT_NEAR(n[0], std::sqrt(0.5), 1e-12);
  EXPECT_NEAR(n[1], std::sqrt(0.5), 1e-12);
  EXPECT_NEAR(d, -3, 1e-9);
  const double zero[3] = {0, 0, 0};
  EXPECT_EQ(API_CreatePlane(zero, 1), nullptr);

  // A normal along x takes its first axis from the y axis.
  const double centre[3] = {10, 20, 30}, x[3] = {1, 0, 0};
  made = API_CreateCircle(centre, x, 7);
  ASSERT_NE(made, nullptr);
  const std::string circle = made;
  ScopedGeoObject r;
  ASSERT_EQ(KGS_GetData(GT_CIRCLE, IdOf(circle), &r.r), 0);
  EXPECT_NEAR(r.r.data.circle.majorAxis.z, 1, 1e-12);
  EXPECT_NEAR(r.r.data.circle.minorAxis.y, 1, 1e-12);
  double c[3], cn[3], radius = 0;
  ASSERT_EQ(API_GetCircle(circle.c_str(), c, cn, &radius), 0);
  EXPECT_EQ(c[1], 20);
  EXPECT_NEAR(cn[0], 1, 1e-12);
  EXPECT_NEAR(radius, 7, 1e-12);
  EXPECT_EQ(API_GetPlane(circle.c_str(), n, &d), 8);
}

TEST_F(ApiTest, CreateFunctionsShareTheirNameBuffer) {
  const double a[3] = {1, 0, 0}, b[3] = {2, 0, 0};
  const char* first = API_CreatePoint(a);
  ASSERT_NE(first, nullptr);
  const std::string firstName = first;
  const char* second = API_CreatePoint(b);
  EXPECT_EQ(first, second);
  EXPECT_NE(std::string(first), firstName) << "the first name is overwritten";
  EXPECT_LT(std::string(second).size(), 30u);
  const char* segment = API_CreateLineSegment(a, b);
  ASSERT_NE(segment, nullptr);
  EXPECT_NE(segment, second) << "each function has a buffer of its own";
  EXPECT_EQ(API_CreatePoint(nullptr), nullptr);
}

TEST_F(ApiTest, SelectObjectRestoresTheMacroState) {
  KV_CmdSelectObjectSetStarter([](const tMacroSelection* s) {
    g_seen = KV_MacroGetState();
    s->pickedGeometry(GT_POINT, "P_Scene");
    return 0;
  });
  KV_MacroSetState(MACRO_STATE_PAUSED);
  char name[256] = {};
  long type = 0;
  EXPECT_EQ(API_SelectObject(0x1, name, &type), 0);
  EXPECT_EQ(g_seen, MACRO_STATE_EVAL);
  EXPECT_EQ(KV_MacroGetState(), MACRO_STATE_PAUSED);
  EXPECT_STREQ(name, "P_Scene");
  EXPECT_EQ(API_SelectObject(0x1, nullptr, &type), 5);
}

}  // namespace KORVEL_UNITY_ID
