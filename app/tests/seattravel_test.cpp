// The seat travel field in the geometry store: the design H-point, the
// current H-point, three height polylines of ten points and three
// longitudinal polylines of three; a numbered copy is one undo step.
#include <cstring>
#include <filesystem>
#include <string>

#include "app/tests/geoenv_fixture.h"
#include "app/vehicle/seatdefinition.h"
#include "app/vehicle/seatdefwindow.h"
#include "testsupport/scoped_env.h"

namespace KORVEL_UNITY_ID {

class SeatTravelFieldTest : public GeoEnvTest {
 protected:
  static SeatDefRecords Seat() {
    SeatDefRecords r;
    SeatDefKinematics& k = r.kinematics;
    k.s1 = {0, 0, 0};
    k.s2 = {400, 0, 0};
    k.w1 = {0, 0, 300};
    k.w2 = {400, 0, 300};
    k.k = {100, 0, 320};
    k.l = {-20, 0, 320};
    k.s1Defined = k.s2Defined = k.w1Defined = k.w2Defined = k.kDefined = k.lDefined = 1;
    k.heightAdjustmentKind = 1;
    SeatDefAdjustmentParameters& a = r.parameters;
    a.longitudinalMode = 1;
    a.frontTrackLength = 100;
    a.backTrackLength = 50;
    a.frontTrackLengthValid = a.backTrackLengthValid = 1;
    a.heightDegree = {90, 60, 120, 1, 1, 1, 1};
    a.heightUnit = 1;
    r.current = {10, 80, 0, 0, 1, 1, 1, 1, ""};
    r.travelField = {1, {150, 0, 400}, 1};
    return r;
  }
  // The seat's default cushion group holding one point, CUSHION_PT.
  void AddCushionPoint(ScopedGeoObject* o) {
    long group = 0;
    ASSERT_EQ(0, KV_CreateGeoGroup("SEAT_CUSHION_DEFAULT_PROTECTED", nullptr, &group));
    o->r.type = GT_POINT;
    o->r.data.point = t3DPoint{1, 2, 3};
    long global = 0, local = 0;
    ASSERT_EQ(0,
              KV_UtilCreateGeoObjectWithNameOnAnyLayer(&o->r, 0, &global, &local, "CUSHION_PT", 0));
    ASSERT_EQ(0, KV_AddElementToGeoGroup(o->r.name, group));
  }
  // The points of a named polyline (empty when there is none).
  std::vector<t3DPoint> Polyline(const char* name) {
    unsigned long local = 0, id = 0;
    long type = 0, notFound = 1;
    KGS_GetTypeAndIdsByName(name, &local, &type, &id, &notFound);
    if (notFound || type != GT_POLYLINE) return {};
    ScopedGeoObject d;
    if (KGS_GetData(type, id, &d.r) != 0) return {};
    return std::vector<t3DPoint>(d.r.data.polyline.points,
                                 d.r.data.polyline.points + d.r.data.polyline.numOfPoints);
  }
};

TEST_F(SeatTravelFieldTest, PolylinesPointsAndNumberedCopies) {
  const SeatDefRecords r = Seat();
  ASSERT_EQ(0, KV_SeatDefBuildTravelField(r, 0, 0, false));
  for (int i = 0; i < 3; ++i) {
    const std::string h = "SEAT_TRAVEL_FIELD_PROTECTED_" + std::to_string(i) + "_H";
    const std::string l = "SEAT_TRAVEL_FIELD_PROTECTED_" + std::to_string(i) + "_L";
    EXPECT_EQ(10u, Polyline(h.c_str()).size()) << h;
    EXPECT_EQ(3u, Polyline(l.c_str()).size()) << l;
  }
  // The front height line at the lowest height: the parallel pan moved the
  // point by w1(60°) − w1 and the track 100 forwards.
  const std::vector<t3DPoint> front = Polyline("SEAT_TRAVEL_FIELD_PROTECTED_0_H");
  ASSERT_EQ(10u, front.size());
  const double d = 30 * 3.14159265358979323846 / 180;
  EXPECT_NEAR(150 + 300 * std::sin(d) + 100, front[0].x, 1e-6);
  EXPECT_NEAR(400 + 300 * std::cos(d) - 300, front[0].z, 1e-6);
  std::map<std::string, std::string> once = Snapshot();
  EXPECT_TRUE(once.count("DESIGN_H_POINT"));
  EXPECT_TRUE(once.count("H_POINT"));
  // Built again: the same objects replaced, no second set.
  ASSERT_EQ(0, KV_SeatDefBuildTravelField(r, 0, 0, false));
  EXPECT_EQ(once.size(), Snapshot().size());

  // A numbered copy: a new group with its own names, undone in one step.
  const int undoBefore = KV_UndoCount();
  ASSERT_EQ(0, KV_SeatDefBuildTravelField(r, 1, 0, false));
  EXPECT_EQ(10u, Polyline("SEAT_TRAVEL_FIELD_01_2_H").size());
  EXPECT_EQ(3u, Polyline("SEAT_TRAVEL_FIELD_01_1_L").size());
  EXPECT_TRUE(Snapshot().count("DESIGN_H_POINT_01"));
  EXPECT_EQ(undoBefore + 1, KV_UndoCount());
  ASSERT_EQ(0, KV_Undo(1));
  EXPECT_EQ(once, Snapshot());

  SeatDefRecords none = r;
  none.travelField.designHPointDefined = 0;
  EXPECT_EQ(1055, KV_SeatDefBuildTravelField(none, 0, 0, false));
}

}  // namespace KORVEL_UNITY_ID

namespace KORVEL_UNITY_ID {

// The mechanism: a four-joint polyline, replaced by three segments when the
// seat has no height mechanism.
TEST_F(SeatTravelFieldTest, MechanismByHeightKind) {
  SeatDefKinematics k = Seat().kinematics;
  ASSERT_EQ(0, KV_SeatDefDrawMechanism(k, 0, false));
  const std::vector<t3DPoint> four = Polyline("HEIGHT_ADJUSTMENT");
  ASSERT_EQ(5u, four.size());
  EXPECT_EQ(400.0, four[2].x);
  std::map<std::string, std::string> s = Snapshot();
  for (const char* n : {"SEATTRACK_REAR", "SEATTRACK_FRONT", "SEATCUSHION_REAR",
                        "SEATCUSHION_FRONT", "SEATCUSHION_ROTATION", "SEATBACK_ROTATION",
                        "SEATCUSHION_COUPLING", "SEATBACK_COUPLING", "SEAT_KINEMATIC_PROTECTED"})
    EXPECT_TRUE(s.count(n)) << n;
  k.heightAdjustmentKind = 0;
  ASSERT_EQ(0, KV_SeatDefDrawMechanism(k, 0, false));
  s = Snapshot();
  EXPECT_FALSE(s.count("HEIGHT_ADJUSTMENT"));
  EXPECT_TRUE(s.count("HEIGHT_ADJUSTMENT_0") && s.count("HEIGHT_ADJUSTMENT_2"));
  k.heightAdjustmentKind = 3;
  ASSERT_EQ(0, KV_SeatDefDrawMechanism(k, 0, false));
  s = Snapshot();
  EXPECT_FALSE(s.count("HEIGHT_ADJUSTMENT_1"));
  EXPECT_EQ(5u, Polyline("HEIGHT_ADJUSTMENT").size());
}

}  // namespace KORVEL_UNITY_ID

namespace KORVEL_UNITY_ID {

// The positioned copies: the cushion moves with the pan, the back with the
// track (track coupling) and turns about the back joint by the angle delta.
TEST_F(SeatTravelFieldTest, PositionedCopiesFollowTheTransform) {
  SeatDefRecords r = Seat();
  r.parameters.backAngle = {20, 0, 40, 1, 1, 1, 1};
  r.parameters.cushionAngle = {0, -10, 10, 1, 1, 1, 1};
  r.current = {0, 80, 25, 0, 1, 1, 1, 1, ""};
  const t3DPoint cushionPoint{200, 0, 350}, backPoint{-50, 0, 700};
  const char* defaults[2] = {"SEAT_CUSHION_DEFAULT_PROTECTED", "SEAT_BACK_DEFAULT_PROTECTED"};
  const t3DPoint pts[2] = {cushionPoint, backPoint};
  for (int i = 0; i < 2; ++i) {
    long group = 0;
    ASSERT_EQ(0, KV_CreateGeoGroup(defaults[i], nullptr, &group));
    ScopedGeoObject o;
    o.r.type = GT_POINT;
    o.r.data.point = pts[i];
    long global = 0, local = 0;
    const std::string name = std::string("PT_") + std::to_string(i);
    ASSERT_EQ(0,
              KV_UtilCreateGeoObjectWithNameOnAnyLayer(&o.r, 0, &global, &local, name.c_str(), 0));
    ASSERT_EQ(0, KV_AddElementToGeoGroup(o.r.name, group));
  }
  SeatDefTransform t;
  KV_SeatDefComputeTransform(&r.kinematics, &r.parameters, &r.current, &t, nullptr);
  ASSERT_EQ(0, KV_SeatDefPositionGeometry(r, t));
  auto member = [&](const char* group) {
    unsigned long local = 0, id = 0;
    long type = 0, notFound = 1;
    KGS_GetTypeAndIdsByName(group, &local, &type, &id, &notFound);
    EXPECT_FALSE(notFound) << group;
    tIDList children{0, nullptr};
    KGS_GetChildren(id, &children);
    EXPECT_EQ(1, children.count) << group;
    t3DPoint p{0, 0, 0};
    if (children.count == 1) {
      ScopedGeoObject d;
      KGS_GetData(GT_POINT, static_cast<unsigned long>(children.ids[0]), &d.r);
      p = d.r.data.point;
    }
    MemFreeF2(&children.ids, __FILE__, __LINE__);
    return p;
  };
  const t3DPoint c = member("SEAT_CUSHION_PROTECTED");
  const t3DPoint expected = KV_SeatDefTransformPoint(&t, cushionPoint);
  EXPECT_NEAR(expected.x, c.x, 1e-6);
  EXPECT_NEAR(expected.z, c.z, 1e-6);
  // The back: not moved by the pan (track coupling), turned by 5° about l.
  const t3DPoint b = member("SEAT_BACK_PROTECTED");
  const double a = 5 * 3.14159265358979323846 / 180, x = backPoint.x + 20, z = backPoint.z - 320;
  EXPECT_NEAR(-20 + x * std::cos(a) + z * std::sin(a), b.x, 1e-6);
  EXPECT_NEAR(320 - x * std::sin(a) + z * std::cos(a), b.z, 1e-6);
  // The defaults stay where they were.
  EXPECT_NEAR(cushionPoint.x, member("SEAT_CUSHION_DEFAULT_PROTECTED").x, 1e-12);
}

}  // namespace KORVEL_UNITY_ID

namespace KORVEL_UNITY_ID {

// The archive's geometry member: the default groups saved into SAT and
// loaded back in place of the seat groups.
TEST_F(SeatTravelFieldTest, GeometrySavedAndLoadedBack) {
  const std::string sat = ::testing::TempDir() + "seattravel_geometry.sat";
  EXPECT_EQ(1, KV_SeatDefSaveGeometry(sat.c_str()));  // no default group yet
  ScopedGeoObject o;
  AddCushionPoint(&o);
  ASSERT_EQ(0, KV_SeatDefBuildTravelField(Seat(), 0, 0, false));
  ASSERT_EQ(0, KV_SeatDefSaveGeometry(sat.c_str()));
  ASSERT_EQ(0, KV_SeatDefLoadGeometry(sat.c_str()));
  const std::map<std::string, std::string> s = Snapshot();
  EXPECT_TRUE(s.count("SEAT_CUSHION_DEFAULT_PROTECTED"));
  EXPECT_TRUE(s.count("CUSHION_PT"));
  EXPECT_FALSE(s.count("SEAT_TRAVEL_FIELD_PROTECTED"));  // the seat groups went
  EXPECT_EQ(1035, KV_SeatDefLoadGeometry((sat + ".missing").c_str()));
}

}  // namespace KORVEL_UNITY_ID

namespace KORVEL_UNITY_ID {

// Saving a definition takes its geometry through the process's temporary
// directory (TEMP), leaves nothing there, and refuses with its message when
// no temporary file can be made instead of writing the seat without its
// geometry.
TEST_F(SeatTravelFieldTest, SavedDefinitionKeepsItsGeometryThroughTheTemporaryDirectory) {
  ASSERT_EQ(0, KV_SeatDefInit());
  KV_SeatDefWriteWindow(Seat());
  ScopedGeoObject o;
  AddCushionPoint(&o);

  korvel_test::TempDir temp, out;
  {
    korvel_test::ScopedEnv env("TEMP", temp.path());
    const std::string path = out.file("seat.ksd");
    ASSERT_EQ(0, KV_SeatDefSaveKSD(path.c_str()));
    // Nothing but the list of folders this process writes in (it goes at
    // the process's end).
    for (const auto& e : std::filesystem::directory_iterator(temp.path()))
      EXPECT_EQ(e.path().filename().string().rfind("korvel_writes_", 0), 0u) << e.path();
    SeatDefRecords r;
    int members = 0;
    ASSERT_EQ(0, KV_SeatDefReadArchive(path.c_str(), &r, &members, nullptr));
    EXPECT_EQ(2, members);
  }
  // TEMP names a plain file: no temporary directory, no seat file.
  korvel_test::ScopedEnv env("TEMP", temp.write("plain", "x"));
  PressBox(1);
  const int boxes = modals_;
  const std::string refused = out.file("refused.ksd");
  EXPECT_EQ(23, KV_SeatDefSaveKSD(refused.c_str()));
  EXPECT_FALSE(std::filesystem::exists(refused));
  EXPECT_EQ(boxes + 1, modals_);
}

}  // namespace KORVEL_UNITY_ID
