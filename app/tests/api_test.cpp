// The plug-in interface over the scene: result codes (no manikin, other
// failures, a name of another type, an unknown axis before any look-up),
// the analysis flag table, planes and circles through their store records,
// the shared name buffer of a create function, a pick that leaves the
// macro state as it found it, and B-spline surfaces through their records.
#include "app/api.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/core/kvupdate.h"
#include "app/core/macroplay.h"
#include "app/shell/selectcmd.h"
#include "app/tests/geoenv_fixture.h"

namespace KORVEL_UNITY_ID {

class ApiTest : public GeoEnvTest {
 protected:
  // The update functions, the starter and the macro state are global, so they are reset here
  // before the base fixture is taken down; otherwise a later test could run this test's lambdas.
  void TearDown() override {
    KV_ClearUpdateRegistry();
    KV_CmdSelectObjectSetStarter(nullptr);
    KV_MacroSetState(MACRO_STATE_IDLE);
    GeoEnvTest::TearDown();
  }
  // Static, so that the starter lambda can write to it without capturing the fixture.
  static inline int g_seen = 0;
};

TEST_F(ApiTest, ResultCodes) {
  const double p[3] = {1, 2, 3};
  double q[3], d[3];
  // The name is copied at once, because the returned pointer leads to a buffer that the next
  // API_CreatePoint call overwrites.
  const std::string point = API_CreatePoint(p);
  // Code 8 covers both a name of the wrong type and a name that does not exist, while a null name
  // gives 5.
  EXPECT_EQ(API_GetLine(point.c_str(), q, d), 8) << "a point is no line";
  EXPECT_EQ(API_GetLine("NO_SUCH", q, d), 8);
  EXPECT_EQ(API_GetLine(nullptr, q, d), 5);
  // Both the name and the axis are bad here. Getting 5 and not 8 shows which check runs first; the
  // next call has a valid axis and reaches the look-up.
  EXPECT_EQ(API_RotateGeoObject("NO_SUCH", 21424, 10), 5) << "the axis before the look-up";
  EXPECT_EQ(API_RotateGeoObject("NO_SUCH", API_AXIS_Z, 10), 8);
  EXPECT_EQ(API_GetPoint(point.c_str(), q), 0);
  EXPECT_EQ(q[0], 1);
  EXPECT_EQ(q[2], 3);
  const double by[3] = {10, 0, 0};
  EXPECT_EQ(API_TranslateGeoObject(point.c_str(), by), 0);
  ASSERT_EQ(API_GetPoint(point.c_str(), q), 0);
  // The move is relative: x goes from 1 to 1 + 10 = 11.
  EXPECT_NEAR(q[0], 11, 1e-9);
  EXPECT_EQ(API_RunTclCmds("error failed"), 7) << "another failure";
  EXPECT_EQ(API_RunTclCmds("set x 1"), 0);
  EXPECT_EQ(API_RemCallback("NeverRegistered"), 7);
  EXPECT_EQ(API_DeleteGeoObject(point.c_str()), 0);
  EXPECT_EQ(API_GetPoint(point.c_str(), q), 8);
  // The manikin is deleted last, so that the calls above run with one present and only the final
  // call meets its absence.
  ASSERT_EQ(KVS_DeleteManikin(man_), KVSERR_OK);
  EXPECT_EQ(API_TransferRestriObject("P_Scene"), 1) << "no active manikin";
}

TEST_F(ApiTest, AnalysisFlags) {
  // Static storage lets the captureless lambdas count here, and the explicit reset keeps a
  // repeated run of the test from starting with old counts.
  static int g_calls[3];
  g_calls[0] = g_calls[1] = g_calls[2] = 0;
  KV_AddUpdateFunction("", 0x20, [](int) { ++g_calls[0]; });
  KV_AddUpdateFunction("", 0x10, [](int) { ++g_calls[1]; });
  KV_AddUpdateFunction("", 0x40000000, [](int) { ++g_calls[2]; });
  // The caller's flags are translated before they are matched with the registered masks. 0x10
  // turns into 0x20, so the first function runs and the second, registered under 0x10 itself, does
  // not.
  ASSERT_EQ(API_UpdateAnalysis(0x10), 0);
  EXPECT_EQ(g_calls[0], 1);
  EXPECT_EQ(g_calls[1], 0) << "0x10 becomes 0x20";
  // 0x200010 contains 0x10 but not 0x20, so only the second function runs and the first stays at
  // one call.
  ASSERT_EQ(API_UpdateAnalysis(0x400), 0);
  EXPECT_EQ(g_calls[1], 1) << "0x400 becomes 0x200010";
  ASSERT_EQ(API_UpdateAnalysis(0xffff), 0);
  EXPECT_EQ(g_calls[0], 2);
  EXPECT_EQ(g_calls[1], 2);
  // The mask 0x40000000 shares no bit with 0xffff, so this call can only come from treating 0xffff
  // as a request for everything.
  EXPECT_EQ(g_calls[2], 1) << "all flags";
}

TEST_F(ApiTest, PlanesAndCircles) {
  const double normal[3] = {0, 0, 2};
  const char* made = API_CreatePlane(normal, 5);
  ASSERT_NE(made, nullptr);
  const std::string plane = made;
  double n[3], d = 0;
  ASSERT_EQ(API_GetPlane(plane.c_str(), n, &d), 0);
  // The normal (0, 0, 2) comes back with unit length, while the distance stays 5 and is not
  // rescaled by the factor 2.
  EXPECT_NEAR(n[2], 1, 1e-12);
  EXPECT_NEAR(d, 5, 1e-9);
  const double tilted[3] = {1, 1, 0};
  ASSERT_EQ(API_SetPlane(plane.c_str(), tilted, -3), 0);
  ASSERT_EQ(API_GetPlane(plane.c_str(), n, &d), 0);
  // (1, 1, 0) has length √2, so each component becomes 1/√2, about 0.7071. The negative distance
  // keeps its sign.
  EXPECT_NEAR(n[0], std::sqrt(0.5), 1e-12);
  EXPECT_NEAR(n[1], std::sqrt(0.5), 1e-12);
  EXPECT_NEAR(d, -3, 1e-9);
  const double zero[3] = {0, 0, 0};
  // A zero vector has no direction to normalise, so the call returns null and creates no plane.
  EXPECT_EQ(API_CreatePlane(zero, 1), nullptr);

  // A normal along x takes its first axis from the y axis.
  const double centre[3] = {10, 20, 30}, x[3] = {1, 0, 0};
  made = API_CreateCircle(centre, x, 7);
  ASSERT_NE(made, nullptr);
  const std::string circle = made;
  ScopedGeoObject r;
  ASSERT_EQ(KGS_GetData(GT_CIRCLE, IdOf(circle), &r.r), 0);
  // x cross y is z, which is the major axis expected here. With the minor axis along +y, minor
  // cross major gives +x, the circle's normal.
  EXPECT_NEAR(r.r.data.circle.majorAxis.z, 1, 1e-12);
  EXPECT_NEAR(r.r.data.circle.minorAxis.y, 1, 1e-12);
  double c[3], cn[3], radius = 0;
  ASSERT_EQ(API_GetCircle(circle.c_str(), c, cn, &radius), 0);
  EXPECT_EQ(c[1], 20);
  EXPECT_NEAR(cn[0], 1, 1e-12);
  EXPECT_NEAR(radius, 7, 1e-12);
  // A circle also has a normal, yet its name is refused as a plane: the type must match exactly.
  EXPECT_EQ(API_GetPlane(circle.c_str(), n, &d), 8);
}

TEST_F(ApiTest, CreateFunctionsShareTheirNameBuffer) {
  const double a[3] = {1, 0, 0}, b[3] = {2, 0, 0};
  const char* first = API_CreatePoint(a);
  ASSERT_NE(first, nullptr);
  const std::string firstName = first;
  const char* second = API_CreatePoint(b);
  // Both pointers are the same address, so after the second call `first` reads as the second name.
  // A caller that needs both names must copy the first one before creating the next point.
  EXPECT_EQ(first, second);
  EXPECT_NE(std::string(first), firstName) << "the first name is overwritten";
  // A name under 30 characters fits a 30-byte buffer together with its terminator.
  EXPECT_LT(std::string(second).size(), 30u);
  const char* segment = API_CreateLineSegment(a, b);
  ASSERT_NE(segment, nullptr);
  EXPECT_NE(segment, second) << "each function has a buffer of its own";
  EXPECT_EQ(API_CreatePoint(nullptr), nullptr);
}

TEST_F(ApiTest, SelectObjectRestoresTheMacroState) {
  KV_CmdSelectObjectSetStarter([](const tMacroSelection* s) {
    g_seen = KV_MacroGetState();
    // The pick is reported from inside the starter, so the selection is already complete when the
    // starter returns and API_SelectObject can hand back the name.
    s->pickedGeometry(GT_POINT, "P_Scene");
    return 0;
  });
  // Starting from PAUSED, not IDLE, shows that the previous state is put back and not merely reset
  // to a default.
  KV_MacroSetState(MACRO_STATE_PAUSED);
  char name[256] = {};
  long type = 0;
  EXPECT_EQ(API_SelectObject(0x1, name, &type), 0);
  EXPECT_EQ(g_seen, MACRO_STATE_EVAL);
  EXPECT_EQ(KV_MacroGetState(), MACRO_STATE_PAUSED);
  EXPECT_STREQ(name, "P_Scene");
  EXPECT_EQ(API_SelectObject(0x1, nullptr, &type), 5);
}

// A 3 x 4 net of order 2 x 3 over knots of the caller's arrays.
struct ApiSurface {
  // The number of control points is the number of knots less the order: 5 - 2 = 3 in u and 7 - 3 =
  // 4 in v.
  std::vector<double> ku{0, 0, 0.4, 1, 1}, kv{0, 0, 0, 0.5, 1, 1, 1};
  std::vector<std::vector<tApiPoint>> net;
  std::vector<std::vector<double>> w;
  std::vector<tApiPoint*> rows;
  std::vector<double*> wrows;
  tApiBSplineSurface s{};
  explicit ApiSurface(bool rational) {
    for (int i = 0; i < 3; ++i) {
      net.emplace_back();
      w.emplace_back();
      for (int j = 0; j < 4; ++j) {
        // Each point differs in x and y, and z is nonzero for odd j only. Point [2][3] is (20, 30,
        // 3 * 1 * 2 = 6), the value checked in the store.
        net.back().push_back(tApiPoint{10.0 * i, 10.0 * j, (i + 1) * (j % 2) * 2.0});
        // Rational weights run through 1, 1.25 and 1.5; at [1][1] the remainder is 2, which gives
        // 1.5.
        w.back().push_back(rational ? 1.0 + 0.25 * ((i + j) % 3) : 1.0);
      }
    }
    // Row pointers are taken only once the nets are complete, because a push_back could move a
    // row's storage. The record points into this object's own vectors, so a copy of the object
    // would still refer to the original's arrays.
    for (auto& r : net) rows.push_back(r.data());
    for (auto& r : w) wrows.push_back(r.data());
    s.bspType = rational ? 0 : 1;
    s.ordU = 2;
    s.ordV = 3;
    s.numOfKnotsU = 5;
    s.knotsU = ku.data();
    s.numOfKnotsV = 7;
    s.knotsV = kv.data();
    s.numOfControlPtsU = 3;
    s.numOfControlPtsV = 4;
    s.controlPts = rows.data();
    s.weights = wrows.data();
    s.umin = s.vmin = 0;
    s.umax = s.vmax = 1;
  }
};

TEST_F(ApiTest, SurfacesThroughTheirRecords) {
  ApiSurface given(true);
  const char* made = API_CreateSurface(&given.s);
  ASSERT_NE(made, nullptr);
  const std::string name = made;
  // What the store holds, read past the interface.
  {
    ScopedGeoObject r;
    ASSERT_EQ(KGS_GetData(GT_BSPLINE_SURFACE, IdOf(name), &r.r), 0);
    const tBSplineSurface& b = r.r.data.bsplineSurface;
    EXPECT_EQ(b.bspType, BT_RATIONAL);
    ASSERT_EQ(b.numOfControlPtsU, 3);
    ASSERT_EQ(b.numOfControlPtsV, 4);
    EXPECT_NEAR(b.controlPts[2][3].x, 20, 1e-9);
    EXPECT_NEAR(b.controlPts[2][3].y, 30, 1e-9);
    EXPECT_NEAR(b.controlPts[2][3].z, 6, 1e-9);
    EXPECT_NEAR(b.weights[1][1], 1.5, 1e-12);
    EXPECT_NEAR(b.knotsU[2], 0.4, 1e-12);
  }
  // API_GetSurface fills the record with arrays that the caller gives back through
  // API_FreeSurface, which also nulls the pointers; the record can then be reused.
  tApiBSplineSurface got{};
  ASSERT_EQ(API_GetSurface(name.c_str(), &got), 0);
  EXPECT_EQ(got.ordU, 2);
  EXPECT_EQ(got.ordV, 3);
  ASSERT_EQ(got.numOfKnotsV, 7);
  EXPECT_NEAR(got.knotsV[3], 0.5, 1e-12);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 4; ++j) {
      EXPECT_NEAR(got.controlPts[i][j].x, given.net[i][j].x, 1e-9) << i << "," << j;
      EXPECT_NEAR(got.controlPts[i][j].z, given.net[i][j].z, 1e-9) << i << "," << j;
      EXPECT_NEAR(got.weights[i][j], given.w[i][j], 1e-12) << i << "," << j;
    }
  EXPECT_NEAR(got.umax, 1, 1e-12);
  API_FreeSurface(&got);
  EXPECT_EQ(got.knotsU, nullptr);

  // Changed through the interface: a polynomial net with one point raised.
  ApiSurface flat(false);
  // A polynomial surface may leave out its weights, and reading it back yields weights of 1.
  flat.s.weights = nullptr;
  // This point's z was 0 because j is even, so 40 can only come from the change.
  flat.net[1][2].z = 40;
  ASSERT_EQ(API_SetSurface(name.c_str(), &flat.s), 0);
  ASSERT_EQ(API_GetSurface(name.c_str(), &got), 0);
  EXPECT_EQ(got.bspType, 1);
  EXPECT_NEAR(got.controlPts[1][2].z, 40, 1e-9);
  EXPECT_NEAR(got.weights[0][0], 1, 1e-12);
  API_FreeSurface(&got);

  // Records that would have the store read past the caller's arrays are
  // refused before they reach it.
  ApiSurface bad(true);
  // Six knots of order 2 imply 6 - 2 = 4 rows, but the row array holds three. Creating returns
  // null, while setting reports 6.
  bad.s.numOfKnotsU = 6;  // a fourth row the caller does not have
  EXPECT_EQ(API_CreateSurface(&bad.s), nullptr);
  EXPECT_EQ(API_SetSurface(name.c_str(), &bad.s), 6);
  ApiSurface holed(true);
  holed.rows[2] = nullptr;
  EXPECT_EQ(API_SetSurface(name.c_str(), &holed.s), 5);
  // The row is put back so that the missing weights are the only fault left in the record.
  holed.rows[2] = holed.net[2].data();
  holed.s.weights = nullptr;  // a rational surface needs its weights
  EXPECT_EQ(API_CreateSurface(&holed.s), nullptr);
  EXPECT_EQ(API_SetSurface(name.c_str(), nullptr), 5);
  EXPECT_EQ(API_CreateSurface(nullptr), nullptr);
  // The 40 set earlier must survive the refusals, so a record has to be checked in full before any
  // of it is stored.
  ASSERT_EQ(API_GetSurface(name.c_str(), &got), 0);
  EXPECT_NEAR(got.controlPts[1][2].z, 40, 1e-9) << "the refused records changed nothing";
  API_FreeSurface(&got);

  const double p[3] = {1, 2, 3};
  const std::string point = API_CreatePoint(p);
  // Type checks work in both directions: a point is refused as a surface, and below a surface is
  // refused as a point.
  EXPECT_EQ(API_GetSurface(point.c_str(), &got), 8);
  EXPECT_EQ(API_SetSurface(point.c_str(), &flat.s), 8);
  double q[3];
  EXPECT_EQ(API_GetPoint(name.c_str(), q), 8);
  EXPECT_EQ(API_GetSurface(nullptr, &got), 5);
  // Freeing a null record must do nothing; the test passes this line simply by not crashing.
  API_FreeSurface(nullptr);
}

}  // namespace KORVEL_UNITY_ID
