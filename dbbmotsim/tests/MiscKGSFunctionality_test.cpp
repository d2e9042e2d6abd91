// Geometry and manikin access on a store with one object of each kind and
// the standard Man: positions, reference points, angles and distances
// against closed forms, the temporary archive left empty, body measures and
// the start element against the kernel, rotations against scipy.
#include "dbbmotsim/MiscKGSFunctionality.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "geom/evalbyid.h"
#include "geom/gtmp_arch.h"
#include "ngkernel/flat_interface/tests/kvs_session.h"
#include "testsupport/external_tools.h"
#include "testsupport/motion_fixtures.h"

namespace KORVEL_UNITY_ID {

// Calls the AC_ functions by object name and checks their return codes, their outputs and what
// they leave behind. GeometryAccess gives each test a filled store of named objects and an active
// manikin. Expected values come from geometry worked out by hand, from direct kernel calls on the
// same manikin, or from a Python run. Outputs are often preset to values that differ from the
// expected ones, so that a call that writes nothing is told apart from one that writes zeros.
void ExpectPoint(const t3DPoint& p, double x, double y, double z, double tol = 1e-9) {
  EXPECT_NEAR(p.x, x, tol);
  EXPECT_NEAR(p.y, y, tol);
  EXPECT_NEAR(p.z, z, tol);
}

// Tests compare this count before and after a call, so entries already in the archive do not
// disturb the result.
size_t ArchiveSize() { return getGeometryTmpArchiv()->get_IDlist().size(); }

class GeometryAccess : public kvs_test::KvsSession {
 protected:
  void SetUp() override {
    // The geometry system has to be running before the store creates objects in it.
    ASSERT_EQ(KGS_Init(), 0);
    store_.Fill();
    man_ = Create("Motion");
    ASSERT_GT(man_, 0);
    ASSERT_EQ(KVS_SetActiveManikin(man_), KVSERR_OK);
  }
  // The shutdown code is checked after each test. store_ is a member, so it still exists at this
  // point and is destroyed later with the fixture.
  void TearDown() override { EXPECT_EQ(KGS_End(), 0); }

  t3DPoint BodyPoint(const char* name) {
    long id = 0;
    t3DPoint p{};
    EXPECT_EQ(KVS_MapName2Id(man_, MPM_BODYPOINT, name, &id), KVSERR_OK);
    EXPECT_EQ(KVS_GetBodyPointCoords(man_, id, &p), KVSERR_OK);
    return p;
  }

  korvel_test::MotionStore store_;
  long man_ = 0;
};

TEST_F(GeometryAccess, NamesResolveToTheStoresIndices) {
  long g = 0, l = 0, k = 0;
  // An empty name and an unknown one have separate codes, 4 and 5; 0 means found.
  EXPECT_EQ(AC_GetGeoObjectIdsByName("", g, l, k), 4);
  EXPECT_EQ(AC_GetGeoObjectIdsByName("NoSuchObject", g, l, k), 5);
  ASSERT_EQ(AC_GetGeoObjectIdsByName("B", g, l, k), 0);
  EXPECT_EQ(static_cast<unsigned long>(g), store_.curve);
  EXPECT_EQ(k, GT_BSPLINE_CURVE);
  ScopedGeoObject data;
  ASSERT_EQ(AC_GetGeoObjectByName("E", data.r, g, l, k), 0);
  EXPECT_EQ(data.r.type, GT_PLANE);
  EXPECT_STREQ(data.r.name, "E");
}

TEST_F(GeometryAccess, PositionsPerKind) {
  // The starts are evaluated at the lower ends of the parameter ranges, which are not 0
  // everywhere: 2 for the curve, and 1 and 0 for the surface.
  t3DPoint curveStart{}, surfaceStart{};
  ASSERT_EQ(EvalBSplineCurveById(store_.curve, 2.0, &curveStart), 0);
  ASSERT_EQ(EvalBSplineSurfaceById(store_.surface, 1.0, 0.0, &surfaceStart), 0);
  const struct {
    const char* name;
    bool valid;
    t3DPoint at;
  } cases[] = {
      {"P", true, {1, 2, 3}},    {"L", true, {0, 0, 5}},  {"S", true, {1, 1, 1}},
      {"PL", true, {7, 8, 9}},   {"E", true, {0, 0, -2}}, {"B", true, curveStart},
      {"F", true, surfaceStart}, {"C", false, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    long g = 0, l = 0, k = 0;
    t3DPoint p{9, 9, 9};
    // Preset to the opposite of the expected flag, so a call that leaves it alone fails. C shows
    // that an object can be found and still have no valid position: the call returns true, the
    // flag is false and the point is zero.
    bool valid = !c.valid;
    ASSERT_TRUE(AC_GetGeoObjectPosition(c.name, g, l, k, p, valid)) << c.name;
    EXPECT_EQ(valid, c.valid) << c.name;
    ExpectPoint(p, c.at.x, c.at.y, c.at.z);
  }
  ExpectPoint(curveStart, 0, 0, 0);  // the curve's first control point
  // The presets separate two failures: an empty name returns before g is written, while an unknown
  // name sets g to -1 and clears the flag.
  long g = 7, l = 7, k = 7;
  t3DPoint p{9, 9, 9};
  bool valid = true;
  EXPECT_FALSE(AC_GetGeoObjectPosition("", g, l, k, p, valid));
  EXPECT_EQ(g, 7);  // untouched
  EXPECT_FALSE(AC_GetGeoObjectPosition("Nothing", g, l, k, p, valid));
  EXPECT_EQ(g, -1);
  EXPECT_FALSE(valid);
}

TEST_F(GeometryAccess, ReferencePointsAgainstClosedForms) {
  // The curve's point at the middle of its range [2, 4] is parameter 3,
  // the surface's at (2, 1): the bilinear patch gives (5, 5, 1) there.
  t3DPoint mid{};
  // With the weights used further down this is (16/8, 18/8, 5/8) = (2, 2.25, 0.625).
  ASSERT_EQ(EvalBSplineCurveById(store_.curve, 3.0, &mid), 0);
  // For a line or a plane the result is the foot of the perpendicular from the input: (3, 4, 7)
  // falls to (3, 0, 5) on L and to (3, 4, -2) on E. P, B and F give a point of their own whatever
  // the input, and C and S leave the input as it is.
  const struct {
    const char* name;
    t3DPoint in, out;
  } cases[] = {
      {"P", {5, 5, 5}, {1, 2, 3}}, {"L", {3, 4, 7}, {3, 0, 5}}, {"E", {3, 4, 7}, {3, 4, -2}},
      {"B", {8, 8, 8}, mid},       {"F", {8, 8, 8}, {5, 5, 1}}, {"C", {8, 7, 6}, {8, 7, 6}},
      {"S", {8, 7, 6}, {8, 7, 6}},
  };
  for (const auto& c : cases) {
    t3DPoint p = c.in;
    EXPECT_EQ(AC_GetGeoObjectReferencePoint(c.name, p), 0) << c.name;
    ExpectPoint(p, c.out.x, c.out.y, c.out.z);
  }
  // Curve at (0+... ): the cubic's middle by Bernstein weights 1/8, 3/8, 3/8, 1/8.
  ExpectPoint(mid, (0 + 3 * 1 + 3 * 3 + 4) / 8.0, (0 + 9 + 9 + 0) / 8.0, (0 + 0 + 3 + 2) / 8.0);
  // After a failure the caller's point is unchanged, whether the name is unknown or empty.
  t3DPoint p{1, 1, 1};
  EXPECT_EQ(AC_GetGeoObjectReferencePoint("Nothing", p), 5);
  EXPECT_EQ(AC_GetGeoObjectReferencePoint("", p), 4);
  ExpectPoint(p, 1, 1, 1);
}

TEST_F(GeometryAccess, AnglesFoldIntoZeroToNinety) {
  // Directions count without sign, so 120 degrees between two lines becomes 60 and two opposite
  // planes give 0. Between a line and a plane the angle is measured to the plane itself: LZ stands
  // on E with 90, L runs along it with 0. A point or a curve has no usable direction and gives 6.
  const struct {
    const char* a;
    const char* b;
    int rc;
    double angle;
  } cases[] = {
      {"L", "L120", 0, 60}, {"LZ", "E", 0, 90},   {"E", "LZ", 0, 90},
      {"L", "E", 0, 0},     {"E", "EDOWN", 0, 0}, {"S", "L", 0, std::atan2(4, 3) * 180 / M_PI},
      {"S", "E", 0, 0},     {"P", "L", 6, 0},     {"L", "Nothing", 5, 0},
      {"B", "E", 6, 0},
  };
  for (const auto& c : cases) {
    // Starts at -1 so that the failing rows also prove that the angle is set to 0.
    double angle = -1;
    EXPECT_EQ(AC_ComputeObjectAngle(c.a, c.b, angle), c.rc) << c.a << " " << c.b;
    EXPECT_NEAR(angle, c.angle, 1e-9) << c.a << " " << c.b;
  }
}

TEST_F(GeometryAccess, DistancesLeaveTheArchiveEmpty) {
  const size_t before = ArchiveSize();
  double d = -1, dx = 0, dy = 0, dz = 0;
  t3DPoint a{}, b{};
  // Point (1, 2, 3) to the plane z = -2: 5, closest points straight below.
  ASSERT_EQ(AC_ComputeObjectDistance("P", "E", d, dx, dy, dz, a, b), 0);
  EXPECT_NEAR(d, 5.0, 1e-6);
  // The sign of the offset is left open; its length along z has to equal the distance.
  EXPECT_NEAR(std::fabs(dz), 5.0, 1e-6);
  ExpectPoint(a, 1, 2, 3, 1e-6);
  ExpectPoint(b, 1, 2, -2, 1e-6);
  EXPECT_EQ(ArchiveSize(), before);
  // The hip centre to the plane: its height above z = -2.
  const t3DPoint ghz = BodyPoint("GHZ");
  // No store object is called GHZ yet, so the name is resolved as a body point of the active
  // manikin.
  ASSERT_EQ(AC_ComputeObjectDistance("GHZ", "E", d, dx, dy, dz, a, b), 0);
  EXPECT_NEAR(d, ghz.z + 2.0, 1e-6);
  ExpectPoint(a, ghz.x, ghz.y, ghz.z, 1e-6);
  EXPECT_EQ(ArchiveSize(), before);
  // A skin surface of the manikin takes part as well.
  ASSERT_EQ(AC_ComputeObjectDistance("P", "RUMPF", d, dx, dy, dz, a, b), 0) << "skin surface";
  EXPECT_GT(d, 0.0);
  EXPECT_EQ(ArchiveSize(), before);
  // Failures: the closest points stay as they were for an empty name.
  t3DPoint keep{4, 4, 4};
  EXPECT_EQ(AC_ComputeObjectDistance("P", "", d, dx, dy, dz, keep, b), 4);
  ExpectPoint(keep, 4, 4, 4);
  // An unknown name gives 6 here, not the 5 of the plain store lookup.
  EXPECT_EQ(AC_ComputeObjectDistance("P", "NoSuchThing", d, dx, dy, dz, a, b), 6);
  EXPECT_EQ(ArchiveSize(), before);
  // A store object shadows a body point of the same name.
  const unsigned long shadow = korvel_test::MotionStore::Make(GT_POINT, "GHZ");
  ASSERT_EQ(set_point(shadow, 0, 0, 10), 0);
  // The store point at z = 10 lies 12 above the plane z = -2, so a result of 12 shows that the
  // store was searched before the manikin.
  ASSERT_EQ(AC_ComputeObjectDistance("GHZ", "E", d, dx, dy, dz, a, b), 0);
  EXPECT_NEAR(d, 12.0, 1e-6);
  EXPECT_EQ(ArchiveSize(), before);
  // Without an active manikin a body point name is unknown.
  ASSERT_EQ(KVS_DeleteManikin(man_), KVSERR_OK);
  // PHPT is used because GHZ now exists in the store and would still be found without a manikin.
  EXPECT_EQ(AC_ComputeObjectDistance("PHPT", "E", d, dx, dy, dz, a, b), 6);
  EXPECT_EQ(ArchiveSize(), before);
}

TEST_F(GeometryAccess, RotateVectorMatchesScipysExtrinsicXyz) {
  // Each row is a vector followed by its angles in degrees about x, y and z. The second row fixes
  // the order: (0, 1, 0) turned about x and then z gives (0, 0, 1), while z first would give (-1,
  // 0, 0).
  const std::vector<std::array<double, 6>> cases = {{1, 0, 0, 0, 0, 90},
                                                    {0, 1, 0, 90, 0, 90},
                                                    {0.3, -2, 5, 17, -40, 123},
                                                    {1, 2, 3, 180, 45, -30}};
  // The stream writes six significant digits by default, enough for these inputs; a longer value
  // would reach Python rounded and differ from the one used below.
  std::ostringstream args;
  for (const auto& c : cases)
    for (double v : c) args << v << " ";
  // In scipy, lower-case axis letters mean rotations about the fixed axes, applied in the order
  // written.
  const std::string script = R"(
import sys
from scipy.spatial.transform import Rotation
v = [float(x) for x in sys.argv[1].split()]
for i in range(0, len(v), 6):
    r = Rotation.from_euler('xyz', v[i+3:i+6], degrees=True).apply(v[i:i+3])
    print('%.15g %.15g %.15g' % tuple(r))
)";
  std::string out;
  ASSERT_EQ(korvel_test::RunToolWithOutput({"/usr/bin/python3", "-c", script, args.str()}, &out),
            0);
  std::istringstream in(out);
  for (const auto& c : cases) {
    double x, y, z;
    ASSERT_TRUE(in >> x >> y >> z);
    t3DVector v{c[0], c[1], c[2]};
    // Rotates v in place, so it is rebuilt from the row for each case.
    AC_RotateVectorXYZ(v, t3DVector{c[3], c[4], c[5]});
    ExpectPoint(v, x, y, z, 1e-12);
  }
}

TEST_F(GeometryAccess, ManikinAccessAgainstTheKernel) {
  // Start element: degrees here, radians in the kernel; round trip.
  t3DPoint p{};
  t3DVector deg{};
  ASSERT_EQ(AC_GetStartElementCoordSys(man_, p, deg), 0);
  t3DPoint kp{};
  t3DAngle rad = {0, 0, 0};
  ASSERT_EQ(KVS_GetStartElementCoordSys(man_, &kp, &rad), KVSERR_OK);
  EXPECT_NEAR(deg.z, rad[2] * 57.29577951308232, 1e-9);
  const t3DVector set{10, -20, 35};
  const t3DPoint at{p.x + 50, p.y, p.z};
  ASSERT_EQ(AC_SetStartElementCoordSys(man_, at, set), 0);
  ASSERT_EQ(KVS_GetStartElementCoordSys(man_, &kp, &rad), KVSERR_OK);
  ASSERT_EQ(AC_GetStartElementCoordSys(man_, p, deg), 0);
  EXPECT_NEAR(rad[2], 35 * 0.017453292519943295, 1e-9);
  // The x and y angles are compared with what the kernel reports after the call, z with the 35
  // that was set.
  ExpectPoint(deg, rad[0] * 57.29577951308232, rad[1] * 57.29577951308232, 35, 1e-9);

  // Body measures: the lead measures of the manikin state.
  tManState state{};
  ASSERT_EQ(KVS_GetManState(man_, &state), KVSERR_OK);
  // The state carries a string the caller has to free; only the lead measures are read afterwards.
  StrFreeF2(&state.shoeModel, __FILE__, __LINE__);
  double value = -1;
  ASSERT_EQ(AC_GetBodyMeasure(man_, "BODY_HEIGHT", value), 0);
  EXPECT_DOUBLE_EQ(value, state.leadMeasures[0]);
  // Rules out that the equality above holds merely because both values are 0.
  EXPECT_GT(value, 1000.0);
  ASSERT_EQ(AC_GetBodyMeasure(man_, "SITTING_HEIGHT", value), 0);
  EXPECT_DOUBLE_EQ(value, state.leadMeasures[2]);
  // Any other measure by its generic name: the value the kernel lists.
  tListObject measures{};
  ASSERT_EQ(KVS_CalcBodyMeasures(man_, BMD_SYSTEM, &measures.bodyMeasIds), KVSERR_OK);
  // More than two entries make the first and last picked below different measures.
  ASSERT_GT(measures.bodyMeasIds.count, 2);
  for (int i : {0, measures.bodyMeasIds.count - 1}) {
    char* name = nullptr;
    ASSERT_EQ(KVS_MapId2Name(man_, MPM_BODYMEAS, measures.bodyMeasIds.ids[i], OF_GENERIC, &name),
              KVSERR_OK);
    ASSERT_EQ(AC_GetBodyMeasure(man_, name, value), 0) << name;
    EXPECT_DOUBLE_EQ(value, measures.bodyMeasIds.values[i]) << name;
    StrFreeF2(&name, __FILE__, __LINE__);
  }
  // Released after the loop, which still reads identifiers and values from the list.
  DestroyListObjectCont(&measures, LT_BODYMEAS_W_IDS);
  // A value other than 0 shows that the failing call resets its output.
  value = 5;
  EXPECT_EQ(AC_GetBodyMeasure(man_, "NO_SUCH_MEASURE", value), -1);
  EXPECT_EQ(value, 0.0);

  // Joint angles by name.
  long joint = 0;
  ASSERT_EQ(KVS_MapPointName2Id(man_, "GELL", &joint), KVSERR_OK);
  t3DAngle a = {0, 0, 0};
  ASSERT_EQ(KVS_GetJointAngles(man_, joint, &a), KVSERR_OK);
  const t3DVector j = AC_GetJointAngles(man_, "GELL");
  ExpectPoint(j, a[0], a[1], a[2]);
  // The function returns no code, so an unknown joint looks the same as one whose angles are all
  // zero.
  ExpectPoint(AC_GetJointAngles(man_, "NoJoint"), 0, 0, 0);

  // A skin surface by name; an empty name is 1.
  ScopedGeoObject surface;
  EXPECT_EQ(AC_CalcSkinSurface(man_, "", surface.r), 1);
  ASSERT_EQ(AC_CalcSkinSurface(man_, "RUMPF", surface.r), 0);
  EXPECT_EQ(surface.r.type, GT_BSPLINE_SURFACE);
}

TEST_F(GeometryAccess, RotationKeepsTheHipCentreAndTurnsTheBody) {
  const t3DPoint c = BodyPoint("GHZ");
  const t3DPoint knee = BodyPoint("GKNR");
  const t3DVector shift{10, 20, -5};
  ASSERT_EQ(AC_RotateAndTranslateManikin(man_, shift, t3DVector{0, 0, 90}), 0);
  const t3DPoint c2 = BodyPoint("GHZ");
  // The hip centre moves by the shift alone, which makes it the pivot of the rotation.
  ExpectPoint(c2, c.x + 10, c.y + 20, c.z - 5, 1e-6);
  // The knee's offset from the hip centre turned by 90 degrees about z.
  const t3DPoint knee2 = BodyPoint("GKNR");
  // Offsets are taken from the moved hip centre, so the shift cancels out. A quarter turn about z
  // maps (x, y) to (-y, x): an offset of (3, 4) would become (-4, 3).
  ExpectPoint(t3DPoint{knee2.x - c2.x, knee2.y - c2.y, knee2.z - c2.z}, -(knee.y - c.y),
              knee.x - c.x, knee.z - c.z, 1e-6);
}

TEST_F(GeometryAccess, HandlesNotPositiveGive1801) {
  // Zero and negative handles are refused alike. The point passed in stays as it was, whereas the
  // body measure is reset to 0.
  for (long handle : {0L, -3L}) {
    t3DPoint p{1, 1, 1};
    t3DVector v{1, 1, 1};
    double value = 4;
    EXPECT_EQ(AC_GetStartElementCoordSys(handle, p, v), 1801);
    ExpectPoint(p, 1, 1, 1);
    EXPECT_EQ(AC_SetStartElementCoordSys(handle, p, v), 1801);
    EXPECT_EQ(AC_GetBodyMeasure(handle, "BODY_HEIGHT", value), 1801);
    EXPECT_EQ(value, 0.0);
    EXPECT_EQ(AC_RotateAndTranslateManikin(handle, v, v), 1801);
    EXPECT_EQ(AC_PlaceKeyFrameMotion(handle, v, v), 1801);
    ExpectPoint(AC_GetJointAngles(handle, "GELL"), 0, 0, 0);
  }
}

TEST_F(GeometryAccess, TargetObjectsForRestrictions) {
  long g = 0, l = 0, k = 0;
  ASSERT_EQ(AC_GetGeoObjectIdsByName("E", g, l, k), 0);
  long kernelId = 0;
  // The object is identified by its kind k and its index l, not by g. The identifier returned has
  // to be the one the kernel finds under the given name.
  ASSERT_EQ(AC_DefineTargetRestrictionObject(man_, k, l, "TargetPlane", kernelId), 0);
  long found = 0;
  ASSERT_EQ(KVS_GetTargetRestriObjectId(man_, "TargetPlane", &found), KVSERR_OK);
  EXPECT_EQ(found, kernelId);
  ASSERT_EQ(AC_GetGeoObjectIdsByName("P", g, l, k), 0);
  EXPECT_EQ(AC_DefineTargetRestrictionObject(man_, k, l, "TargetPoint", kernelId), 0);
  EXPECT_NE(AC_DefineTargetRestrictionObject(man_, GT_POINT, 999999, "Nothing", kernelId), 0);
  // A curve on a surface cannot be a target object.
  ASSERT_EQ(AC_GetGeoObjectIdsByName("K", g, l, k), 0);
  ASSERT_EQ(k, GT_CONS);
  EXPECT_EQ(AC_DefineTargetRestrictionObject(man_, k, l, "TargetCurve", kernelId), -1);
  // The refused curve must not leave an entry under its name either.
  EXPECT_NE(KVS_GetTargetRestriObjectId(man_, "TargetCurve", &found), KVSERR_OK);
  // A face: its surface and boundary curves first, under their store names,
  // then the face under the name given; the identifier is the face's.
  ASSERT_EQ(AC_GetGeoObjectIdsByName("FACE", g, l, k), 0);
  const int rc = AC_DefineTargetRestrictionObject(man_, k, l, "TargetFace", kernelId);
  // The kernel may repair a face while defining it, and reports that with a code of its own, which
  // counts as success here.
  EXPECT_TRUE(rc == KVSERR_OK || rc == KVSERR_TARGET_OBJECT_HEALED) << rc;
  for (const char* part : {"F", "K0", "K3"})
    EXPECT_EQ(KVS_GetTargetRestriObjectId(man_, part, &found), KVSERR_OK) << part;
  ASSERT_EQ(KVS_GetTargetRestriObjectId(man_, "TargetFace", &found), KVSERR_OK);
  EXPECT_EQ(found, kernelId);
  // This call takes no handle, so it clears the target objects as a whole and not those of one
  // manikin.
  KVS_DelAllTargetRestriObject();
}

}  // namespace KORVEL_UNITY_ID
