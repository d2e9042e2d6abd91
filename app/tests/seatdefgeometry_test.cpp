// The seat geometry of the seat definition window: picked cushion and back
// geometry copied into the default groups, the middle line of a picked
// surface as its section with the mechanism plane (checked against Open
// CASCADE's own section of the same surface), trimmed to its points of least
// and greatest x; a single curve's copy trimmed, the picked geometry never
// changed; the seat groups protected, deleted, and handed to other modules.
#include <GeomAPI_IntSS.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Plane.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/core/kvupdate.h"
#include "app/tests/geoenv_fixture.h"
#include "app/toolkit/kvcolmat.h"
#include "app/vehicle/autmov_seatstages.h"
#include "app/vehicle/seatdefwindow.h"
#include "geom/evalbyid.h"
#include "geom/geolabel.h"
#include "miscgeom/proptools.h"

namespace KORVEL_UNITY_ID {

// The cushion: cubic along x (its front rolls under, so the section reaches
// its greatest x before its end), quadratic across y.
constexpr int kNu = 4, kNv = 3;
const double kX[kNu] = {0, 200, 470, 380};
const double kZ[kNu] = {300, 330, 340, 240};
t3DPoint Pole(int i, int j) { return {kX[i], -200.0 + 200.0 * j, kZ[i] + (j == 1 ? 20.0 : 0.0)}; }

class SeatDefGeometryTest : public GeoEnvTest {
 protected:
  void SetUp() override {
    GeoEnvTest::SetUp();
    if (HasFatalFailure()) return;
    KV_SeatStiffnessNew();
    ASSERT_EQ(0, KV_SeatDefInit());
  }
  void TearDown() override {
    KV_SeatStiffnessNew();
    GeoEnvTest::TearDown();
  }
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
    a.backAngle = {20, 0, 40, 1, 1, 1, 1};
    a.cushionAngle = {10, 0, 20, 1, 1, 1, 1};
    a.heightUnit = 1;
    std::strcpy(r.stiffness.backKey, "undefined");
    std::strcpy(r.stiffness.cushionKey, "undefined");
    r.stiffness.backKeyKind = r.stiffness.cushionKeyKind = 1;
    r.current = {20, 90, 20, 10, 1, 1, 1, 1, "driver"};
    for (int i = 0; i < 4; ++i) r.preferences.layer[i] = i;
    return r;
  }
  static unsigned long Surface(const char* name) {
    ScopedGeoObject o;
    o.r.type = GT_BSPLINE_SURFACE;
    tBSplineSurface& s = o.r.data.bsplineSurface;
    s.bspType = BT_POLYNOMIAL;
    s.ordU = kNu;
    s.ordV = kNv;
    s.numOfKnotsU = 2 * kNu;
    s.numOfKnotsV = 2 * kNv;
    s.knotsU = static_cast<double*>(MemAlloc0F2(2 * kNu * sizeof(double), __FILE__, __LINE__));
    s.knotsV = static_cast<double*>(MemAlloc0F2(2 * kNv * sizeof(double), __FILE__, __LINE__));
    for (int i = kNu; i < 2 * kNu; ++i) s.knotsU[i] = 1;
    for (int i = kNv; i < 2 * kNv; ++i) s.knotsV[i] = 1;
    s.numOfControlPtsU = kNu;
    s.numOfControlPtsV = kNv;
    s.controlPts =
        static_cast<t3DPoint**>(MemAlloc0F2(kNu * sizeof(t3DPoint*), __FILE__, __LINE__));
    for (int i = 0; i < kNu; ++i) {
      s.controlPts[i] =
          static_cast<t3DPoint*>(MemAlloc0F2(kNv * sizeof(t3DPoint), __FILE__, __LINE__));
      for (int j = 0; j < kNv; ++j) s.controlPts[i][j] = Pole(i, j);
    }
    s.umax = s.vmax = 1;
    long global = 0, local = 0;
    EXPECT_EQ(0, KV_UtilCreateGeoObjectWithNameOnAnyLayer(&o.r, 0, &global, &local, name, 0));
    return static_cast<unsigned long>(global);
  }
  // A straight B-spline curve from a to b.
  static unsigned long Curve(const char* name, t3DPoint a, t3DPoint b) {
    ScopedGeoObject o;
    o.r.type = GT_BSPLINE_CURVE;
    tBSplineCurve& c = o.r.data.bsplineCurve;
    c.bspType = BT_POLYNOMIAL;
    c.order = 2;
    c.numOfKnots = 4;
    c.knots = static_cast<double*>(MemAlloc0F2(4 * sizeof(double), __FILE__, __LINE__));
    c.knots[2] = c.knots[3] = 1;
    c.numOfControlPts = 2;
    c.controlPts = static_cast<t3DPoint*>(MemAlloc0F2(2 * sizeof(t3DPoint), __FILE__, __LINE__));
    c.controlPts[0] = a;
    c.controlPts[1] = b;
    c.weights = static_cast<double*>(MemAlloc0F2(2 * sizeof(double), __FILE__, __LINE__));
    c.weights[0] = c.weights[1] = 1;
    c.tmax = 1;
    long global = 0, local = 0;
    EXPECT_EQ(0, KV_UtilCreateGeoObjectWithNameOnAnyLayer(&o.r, 0, &global, &local, name, 0));
    return static_cast<unsigned long>(global);
  }
  static void Range(unsigned long curve, double* t0, double* t1) {
    ScopedGeoObject d;
    ASSERT_EQ(0, KGS_GetData(GT_BSPLINE_CURVE, curve, &d.r));
    *t0 = d.r.data.bsplineCurve.tmin;
    *t1 = d.r.data.bsplineCurve.tmax;
  }
  static t3DPoint At(unsigned long curve, double t) {
    t3DPoint p{};
    EXPECT_EQ(0, EvalBSplineCurveById(curve, t, &p));
    return p;
  }
  static std::vector<unsigned long> Members(const char* group) {
    std::vector<unsigned long> out;
    tIDList children{0, nullptr};
    KGS_GetChildren(IdOf(group), &children);
    for (long i = 0; i < children.count; ++i)
      out.push_back(static_cast<unsigned long>(children.ids[i]));
    MemFreeF2(&children.ids, __FILE__, __LINE__);
    return out;
  }
  std::string State(const char* part) {
    const char* t = BdmGetString(
        Id((std::string("W_KV_SeatDefinition.GB_Definition.GB_Geometry.") + part + ".ET_State")
               .c_str()),
        DMA_content, 0);
    return t ? t : "";
  }
  // The same surface in Open CASCADE.
  static Handle(Geom_BSplineSurface) OcctSurface() {
    TColgp_Array2OfPnt poles(1, kNu, 1, kNv);
    for (int i = 0; i < kNu; ++i)
      for (int j = 0; j < kNv; ++j) {
        const t3DPoint p = Pole(i, j);
        poles(i + 1, j + 1) = gp_Pnt(p.x, p.y, p.z);
      }
    TColStd_Array1OfReal knots(1, 2);
    knots(1) = 0;
    knots(2) = 1;
    TColStd_Array1OfInteger mu(1, 2), mv(1, 2);
    mu.Init(kNu);
    mv.Init(kNv);
    return new Geom_BSplineSurface(poles, knots, knots, mu, mv, kNu - 1, kNv - 1);
  }
};

TEST_F(SeatDefGeometryTest, PickedSurfaceGetsTheTrimmedPlaneSectionAsMiddleLine) {
  KV_SeatDefWriteWindow(Seat());
  Surface("CUSHION");
  const std::map<std::string, std::string> before = Snapshot();
  long planes[2] = {0, 0};
  KGS_GetNumObjectsOfType(GT_PLANE, planes);
  ASSERT_EQ(0, KV_SeatDefGeometryPicked(1, "CUSHION"));
  EXPECT_EQ("specified", State("GB_SeatCushionGeometry"));
  const unsigned long line = IdOf("SEAT_CUSHION_MIDDLELINE_DEFAULT_PROTECTED");
  ASSERT_NE(0u, line);
  EXPECT_EQ(GT_BSPLINE_CURVE, TypeOf(line));
  EXPECT_EQ(KV_LAYER_CONSTRUCTION, LayerOf(line));
  // The line and the copy of the surface lie in the default group; the
  // section's plane is gone and the picked surface is as it was.
  const std::vector<unsigned long> members = Members("SEAT_CUSHION_DEFAULT_PROTECTED");
  EXPECT_EQ(2u, members.size());
  EXPECT_NE(0u, IdOf("SD_CUSHION"));
  std::map<std::string, std::string> after = Snapshot();
  EXPECT_EQ(before.at("CUSHION"), after.at("CUSHION"));
  long pair[2] = {0, 0};
  KGS_GetNumObjectsOfType(GT_PLANE, pair);
  EXPECT_EQ(planes[1], pair[1]);

  // Open CASCADE's section of the surface with the mechanism plane moved
  // 0.1 along its normal (0, -1, 0), i.e. y = -0.1, shifted back to y = 0.
  const Handle(Geom_BSplineSurface) surface = OcctSurface();
  GeomAPI_IntSS section(surface, new Geom_Plane(gp_Pnt(0, -0.1, 0), gp_Dir(0, -1, 0)), 1e-7);
  ASSERT_TRUE(section.IsDone());
  ASSERT_EQ(1, section.NbLines());
  const Handle(Geom_Curve) oc = section.Line(1);
  gp_Pnt lo, hi;
  bool first = true;
  for (int i = 0; i <= 20000; ++i) {
    const gp_Pnt p = oc->Value(oc->FirstParameter() +
                               (oc->LastParameter() - oc->FirstParameter()) * i / 20000.0);
    if (first || p.X() < lo.X()) lo = p;
    if (first || p.X() > hi.X()) hi = p;
    first = false;
  }
  ASSERT_GT(hi.X(), 390.0);  // the section runs past its front end (380) and back
  double t0 = 0, t1 = 0;
  Range(line, &t0, &t1);
  const t3DPoint a = At(line, t0), b = At(line, t1);
  const t3DPoint& front = a.x > b.x ? a : b;
  const t3DPoint& rear = a.x > b.x ? b : a;
  EXPECT_NEAR(hi.X(), front.x, 0.05);
  EXPECT_NEAR(hi.Z(), front.z, 0.5);
  EXPECT_NEAR(lo.X(), rear.x, 0.05);
  EXPECT_NEAR(lo.Z(), rear.z, 0.5);
  // Every point of the middle line: on the plane y = 0 and on the surface
  // after the shift back.
  for (int i = 0; i <= 10; ++i) {
    const t3DPoint p = At(line, t0 + (t1 - t0) * i / 10.0);
    EXPECT_NEAR(0.0, p.y, 1e-6);
    GeomAPI_ProjectPointOnSurf onSurface(gp_Pnt(p.x, p.y - 0.1, p.z), surface);
    ASSERT_GT(onSurface.NbPoints(), 0);
    EXPECT_LT(onSurface.LowerDistance(), 1e-3);
    EXPECT_LE(p.x, hi.X() + 1e-6);
  }
  // The default group carries the seat's protection.
  int set = 0;
  EXPECT_EQ(0, PM_ManagerIsPropertySetByName("SEAT_CUSHION_DEFAULT_PROTECTED", 12, &set));
  EXPECT_EQ(1, set);
}

TEST_F(SeatDefGeometryTest, CurvesOfThePickedGeometry) {
  KV_SeatDefWriteWindow(Seat());
  // One curve: its copy is trimmed to the points of least and greatest z
  // (a straight back line, trimmed to itself), the picked curve untouched.
  Curve("BACKLINE", {-20, 0, 320}, {-80, 0, 900});
  const std::map<std::string, std::string> before = Snapshot();
  ASSERT_EQ(0, KV_SeatDefGeometryPicked(0, "BACKLINE"));
  EXPECT_EQ(before.at("BACKLINE"), Snapshot().at("BACKLINE"));
  const unsigned long copy = IdOf("SD_BACKLINE");
  ASSERT_NE(0u, copy);
  double t0 = 0, t1 = 0;
  Range(copy, &t0, &t1);
  EXPECT_NEAR(320.0, std::min(At(copy, t0).z, At(copy, t1).z), 1e-6);
  EXPECT_NEAR(900.0, std::max(At(copy, t0).z, At(copy, t1).z), 1e-6);
  EXPECT_EQ("specified", State("GB_BackGeometry"));
  EXPECT_TRUE(BdmGetBoolean(Id("W_KV_SeatDefinition.GB_Definition.GB_Geometry.PB_Delete"),
                            DMA_sensitive, 0));

  // A curved line whose greatest z lies inside: trimmed there.
  {
    ScopedGeoObject o;
    o.r.type = GT_BSPLINE_CURVE;
    tBSplineCurve& c = o.r.data.bsplineCurve;
    c.bspType = BT_POLYNOMIAL;
    c.order = 3;
    c.numOfKnots = 6;
    c.knots = static_cast<double*>(MemAlloc0F2(6 * sizeof(double), __FILE__, __LINE__));
    c.knots[3] = c.knots[4] = c.knots[5] = 1;
    c.numOfControlPts = 3;
    c.controlPts = static_cast<t3DPoint*>(MemAlloc0F2(3 * sizeof(t3DPoint), __FILE__, __LINE__));
    c.controlPts[0] = {0, 0, 300};
    c.controlPts[1] = {-50, 0, 900};
    c.controlPts[2] = {-100, 0, 300};  // z(t) = 300 + 1200 t (1 - t): greatest at t = 0.5
    c.weights = static_cast<double*>(MemAlloc0F2(3 * sizeof(double), __FILE__, __LINE__));
    c.weights[0] = c.weights[1] = c.weights[2] = 1;
    c.tmax = 1;
    long global = 0, local = 0;
    ASSERT_EQ(0, KV_UtilCreateGeoObjectWithNameOnAnyLayer(&o.r, 0, &global, &local, "ARC", 0));
    ASSERT_EQ(0, KV_SeatDefTrimMiddleLine(0, static_cast<unsigned long>(global), 0));
    Range(static_cast<unsigned long>(global), &t0, &t1);
    EXPECT_NEAR(0.0, t0, 1e-12);  // the first of the tied least z
    EXPECT_NEAR(0.5, t1, 0.5 / 999 + 1e-12);
    EXPECT_NEAR(600.0, At(static_cast<unsigned long>(global), t1).z, 0.01);
  }
  EXPECT_EQ(1, KV_SeatDefTrimMiddleLine(0, IdOf("SEAT_BACK_DEFAULT_PROTECTED"), 0));  // no curve

  // A group with two curves: 1037, nothing copied, the selection emptied.
  const unsigned long group = MakeGroup("TWO");
  KGS_AddToGroup(Curve("C1", {0, 0, 300}, {400, 0, 300}), group);
  KGS_AddToGroup(Curve("C2", {0, 0, 310}, {400, 0, 310}), group);
  const std::map<std::string, std::string> two = Snapshot();
  EXPECT_EQ(1037, KV_SeatDefGeometryPicked(1, "TWO"));
  EXPECT_EQ(two, Snapshot());
  EXPECT_EQ("not specified", State("GB_SeatCushionGeometry"));
  EXPECT_EQ(132, KV_SeatDefCopyGeometry("NO_SUCH", "X", 0, nullptr, false, nullptr));

  // Without the complete kinematics a surface gets no middle line: 1047,
  // and its default group goes again.
  SeatDefRecords r = Seat();
  r.kinematics.w1Defined = 0;
  KV_SeatDefWriteWindow(r);
  Surface("CUSHION");
  EXPECT_EQ(1047, KV_SeatDefGeometryPicked(1, "CUSHION"));
  EXPECT_EQ(0u, IdOf("SEAT_CUSHION_DEFAULT_PROTECTED"));
  EXPECT_EQ(0u, IdOf("SD_CUSHION"));
  // A plane cut that misses the surface: 1037 from the section, 1046 shown.
  SeatDefKinematics away = Seat().kinematics;
  for (t3DPoint* p : {&away.s1, &away.s2, &away.w1, &away.w2, &away.k, &away.l}) p->y += 500;
  EXPECT_EQ(1037, KV_SeatDefMiddleLine(1, away, "CUSHION"));
}

TEST_F(SeatDefGeometryTest, AppliedSeatIsProtectedHandedOutAndDeleted) {
  KV_SeatDefWriteWindow(Seat());
  Surface("CUSHION");
  Curve("BACKLINE", {-20, 0, 320}, {-80, 0, 900});
  ASSERT_EQ(0, KV_SeatDefGeometryPicked(0, "BACKLINE"));
  ASSERT_EQ(0, KV_SeatDefGeometryPicked(1, "CUSHION"));
  SeatDefData d{};
  EXPECT_EQ(1036, KV_SeatDefGetDefinition(&d));  // not applied yet
  ASSERT_EQ(0, KV_SeatDefApply(1));
  for (const char* g : {"SEAT_KINEMATIC_PROTECTED", "SEAT_CUSHION_PROTECTED", "SEAT_BACK_PROTECTED",
                        "SEAT_BACK_DEFAULT_PROTECTED"}) {
    int set = 0;
    EXPECT_EQ(0, PM_ManagerIsPropertySetByIndex(IdOf(g), 11, &set)) << g;
    EXPECT_EQ(1, set) << g;
  }
  ASSERT_EQ(0, KV_SeatDefGetDefinition(&d));
  EXPECT_EQ(static_cast<int>(IdOf("SEAT_CUSHION_MIDDLE_LINE_PROTECTED")), d.cushionMiddleLine);
  EXPECT_EQ(static_cast<int>(IdOf("SEAT_BACK_MIDDLE_LINE_PROTECTED")), d.backMiddleLine);
  EXPECT_EQ(static_cast<int>(IdOf("SEAT_CUSHION_PROTECTED")), d.cushionGroup);
  // Relative travel: the rearmost s1 50 behind, the frontmost 100 ahead;
  // the current value 20 (rearwards) is 30 forwards of the rearmost.
  EXPECT_NEAR(-50.0, d.trackRear.x, 1e-9);
  EXPECT_NEAR(100.0, d.trackFront.x, 1e-9);
  EXPECT_NEAR(30.0, d.longitudinal, 1e-9);
  EXPECT_NEAR(-20.0, d.points[0].x, 1e-9);  // s1 moved rearwards by 20
  EXPECT_NEAR(-1.0, d.plane[1], 1e-12);
  EXPECT_EQ(60.0, d.heightMin);
  EXPECT_EQ(120.0, d.heightMax);
  EXPECT_EQ(1, d.heightAdjustmentKind);

  // The calibration position: read, changed and written back, the height
  // limited to its range, nothing applied.
  SeatDefCalibrationPosition p{};
  ASSERT_EQ(0, KV_SeatDefGetPosForCalib(&p));
  EXPECT_EQ(1, p.longitudinalMode);
  EXPECT_EQ(50.0, p.backTrackLength);
  EXPECT_EQ(90.0, p.height);
  p.longitudinalMode = 0;
  p.frontPoint = {300, 0, 0};
  p.backPoint = {0, 0, 0};
  p.frontPointDefined = p.backPointDefined = 1;
  p.height = 150;
  p.longitudinal = 120;
  const std::map<std::string, std::string> placed = Snapshot();
  ASSERT_EQ(0, KV_SeatDefSetPosForCalib(&p));
  EXPECT_EQ(placed, Snapshot());
  SeatDefCalibrationPosition q{};
  ASSERT_EQ(0, KV_SeatDefGetPosForCalib(&q));
  EXPECT_EQ(0, q.longitudinalMode);
  EXPECT_EQ(300.0, q.frontPoint.x);
  EXPECT_EQ(120.0, q.height);
  EXPECT_EQ(120.0, q.longitudinal);
  SeatDefRecords open = Seat();
  open.parameters.backAngle.maximumSet = 0;
  KV_SeatDefWriteWindow(open);
  EXPECT_EQ(1033, KV_SeatDefGetPosForCalib(&q));  // a range without its maximum
  KV_SeatDefWriteWindow(Seat());

  // A numbered travel field: a new group of the user's, kept by the deletion.
  SeatDefRecords field = Seat();
  field.travelField = {1, {150, 0, 400}, 1};
  KV_SeatDefWriteWindow(field);
  ASSERT_EQ(0, KV_SeatDefCreateTravelField());
  const unsigned long numbered = IdOf("SEAT_TRAVEL_FIELD_01");
  ASSERT_NE(0u, numbered);
  EXPECT_EQ(7u, Members("SEAT_TRAVEL_FIELD_01").size());  // design point, 3 + 3 polylines
  KV_SeatDefWriteWindow(Seat());

  // Free layers and deletion of the seat geometry.
  EXPECT_EQ(0, KV_SeatDefSetDefaultLayer());
  SeatDefRecords r;
  KV_SeatDefReadWindow(&r, nullptr);
  EXPECT_EQ(r.preferences.layer[0] + 3, r.preferences.layer[3]);
  EXPECT_EQ(0, KV_SeatDefDeleteGeo(0));
  const std::map<std::string, std::string> s = Snapshot();
  for (const char* g : {"SEAT_BACK_DEFAULT_PROTECTED", "SEAT_CUSHION_DEFAULT_PROTECTED",
                        "SEAT_KINEMATIC_PROTECTED", "SEAT_BACK_PROTECTED", "SEAT_CUSHION_PROTECTED",
                        "SEAT_CUSHION_MIDDLELINE_DEFAULT_PROTECTED"})
    EXPECT_FALSE(s.count(g)) << g;
  EXPECT_TRUE(s.count("CUSHION") && s.count("BACKLINE") && s.count("SEAT_TRAVEL_FIELD_01"));
  int registered = 1;
  PM_ManagerIsNameRegistered("SEAT_CUSHION_DEFAULT_PROTECTED", &registered);
  EXPECT_EQ(0, registered);
  EXPECT_EQ("not specified", State("GB_BackGeometry"));
  EXPECT_EQ(888, KV_SeatDefGetDefinition(&d));

  // Everything cleared: the seat windows hidden, the seat geometry gone.
  ASSERT_EQ(0, KV_SeatDefGeometryPicked(0, "BACKLINE"));
  BdmSetBoolean(Id("W_KV_SeatDefinition"), DMA_visible, 0, true);
  PressBoxButton("Yes");
  EXPECT_EQ(0, KV_New());
  EXPECT_FALSE(BdmGetBoolean(Id("W_KV_SeatDefinition"), DMA_visible, 0));
  EXPECT_EQ(0u, IdOf("SEAT_BACK_DEFAULT_PROTECTED"));
}

}  // namespace KORVEL_UNITY_ID

namespace KORVEL_UNITY_ID {

// The seat frame of origin o and points p, q, against its closed form.
TEST(SeatFrameMatrix, RowsAndInverse) {
  double m[16];
  KV_SeatFrameMatrix({10, 20, 30}, {3, 0, 4}, {0, 0, 0}, m);
  const double expected[16] = {0.6, 0, 0.8, 10, 0, 1, 0, 20, -0.8, 0, 0.6, 30, 0, 0, 0, 1};
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(expected[i], m[i], 1e-12) << i;
}

// A back measurement imported with the seat in place: shown in its window,
// its grid projected onto the back geometry in the seat frame, its markers
// made and removed; "new" empties the window and removes the markers.
TEST_F(SeatDefGeometryTest, BackMeasurementShownProjectedAndMarked) {
  SeatDefRecords seat = Seat();
  seat.current = {0, 90, 20, 10, 1, 1, 1, 1, ""};  // the defined position
  KV_SeatDefWriteWindow(seat);
  Surface("CUSHION");
  Curve("BACKLINE", {-20, 0, 320}, {-80, 0, 900});
  ASSERT_EQ(0, KV_SeatDefGeometryPicked(0, "BACKLINE"));
  ASSERT_EQ(0, KV_SeatDefGeometryPicked(1, "CUSHION"));
  ASSERT_EQ(0, KV_SeatDefApply(0));
  std::ostringstream t;
  t << "KORVEL;seat back stiffness measurement;V1.0\nx\nSeat Identifier;;BACK-7\n";
  for (int i = 3; i <= 11; ++i) {
    if (i == 7)
      t << "x;;;0;;;;;-10;0;5\n";  // indenter area 0 (taken as 100), S1
    else if (i == 8)
      t << "x;;;;;;;;10;0;305\n";  // W1
    else
      t << "x\n";
  }
  t << ";;;;;;;100;-;-;200;-;-;300;-;-\nx\n";
  t << "row;;-100;0;600;-99;0;600;-97;0;600;-94;0;600\n";
  const std::string path = ::testing::TempDir() + "seatdefgeometry_back.csv";
  std::ofstream(path) << t.str();
  BdmSetBoolean(Id("W_KV_SeatBackStiffness"), DMA_visible, 0, true);
  ASSERT_EQ(0, KV_SeatDefImportTable(1, path.c_str()));

  DM_ID table = Id("W_KV_SeatBackStiffness.TF_Measurement");
  EXPECT_EQ(5, BdmGetInteger(table, DMA_colcount, 0));
  EXPECT_EQ(3, BdmGetInteger(table, DMA_rowcount, 0));
  EXPECT_STREQ("F = 200.0 N", BdmGetStringIdx(table, DMA_content, 2, 4));
  EXPECT_STREQ("01_01", BdmGetStringIdx(table, DMA_content, 3, 1));
  EXPECT_STREQ("(-100.0, 0.0, 600.0)", BdmGetStringIdx(table, DMA_content, 3, 2));
  EXPECT_STREQ("(-94.0, 0.0, 600.0)", BdmGetStringIdx(table, DMA_content, 3, 5));
  EXPECT_STREQ("BACK-7",
               BdmGetString(Id("W_KV_SeatBackStiffness.ET_SeatIdentifier"), DMA_content, 0));
  EXPECT_STREQ("100.0",
               BdmGetString(Id("W_KV_SeatBackStiffness.ET_ReferencePressureArea"), DMA_content, 0));
  EXPECT_STREQ("305.0", BdmGetString(Id("W_KV_SeatBackStiffness.GB_PanBackW1.GB_Position.ET_z"),
                                     DMA_content, 0));
  // The nearest point of the back line, c, in the frame of l, w1 and w2:
  // x = unit(w1 − w2) = −x, z = x × y = −z, so F⁻¹c = (−(c.x + 20), c.y, 320 − c.z).
  const double ax = -20, az = 320, dx = -60, dz = 580;
  const double u = ((-100 - ax) * dx + (600 - az) * dz) / (dx * dx + dz * dz);
  const double cx = ax + u * dx, cz = az + u * dz;
  const t3DPoint got = KV_SeatStiffnessState().back.points[0][0].unloadPosition;
  EXPECT_NEAR(-(cx + 20), got.x, 1e-3);
  EXPECT_NEAR(0.0, got.y, 1e-6);
  EXPECT_NEAR(320 - cz, got.z, 1e-3);
  // The markers: S1 and W1 labelled, the grid point not.
  const unsigned long s1 = IdOf("S1_SB_MEASURED_PROTECTED");
  ASSERT_NE(0u, s1);
  tGeoLabel label = GetLabel(s1);
  EXPECT_STREQ("S1_SB_MEASURED", label.text);
  StrFreeF2(&label.text, __FILE__, __LINE__);
  EXPECT_NE(0u, IdOf("W1_SB_MEASURED_PROTECTED"));
  const unsigned long grid = IdOf("MEASUREMENT_01_01_PROTECTED");
  ASSERT_NE(0u, grid);
  ScopedGeoObject g;
  ASSERT_EQ(0, KGS_GetData(GT_POINT, grid, &g.r));
  EXPECT_EQ(-100.0, g.r.data.point.x);
  int set = 0;
  PM_ManagerIsPropertySetByIndex(grid, 2, &set);
  EXPECT_EQ(1, set);
  EXPECT_EQ(0, KV_SeatStiffnessCreateRefPoints(1, 1));
  EXPECT_EQ(0u, IdOf("MEASUREMENT_01_01_PROTECTED"));
  EXPECT_EQ(0u, IdOf("S1_SB_MEASURED_PROTECTED"));
  EXPECT_EQ(0, KV_SeatStiffnessCreateRefPoints(1, 0));
  EXPECT_NE(0u, IdOf("MEASUREMENT_01_01_PROTECTED"));
  EXPECT_EQ(903, KV_SeatStiffnessCreateRefPoints(3, 0));

  KV_SeatStiffnessNew();
  EXPECT_EQ(0u, IdOf("MEASUREMENT_01_01_PROTECTED"));
  EXPECT_STREQ("", BdmGetString(Id("W_KV_SeatBackStiffness.ET_SeatIdentifier"), DMA_content, 0));
  EXPECT_EQ(2, BdmGetInteger(table, DMA_rowcount, 0));
}

// The cushion origin table: shown, its three points marked from the
// window, the regression model fitted; too few load cases keep the model.
TEST_F(SeatDefGeometryTest, OriginTableImported) {
  auto table = [](int cases) {
    std::ostringstream t;
    t << "KORVEL;seat cushion stiffness measurement;V1.0\nx\nSeat Identifier;;ORIGIN-1\n";
    t << "x;;;12.5\n";  // the angle
    for (int i = 4; i <= 7; ++i) t << "x\n";
    t << "x;;0;0;250;;;;5;0;10\n";  // reference position, S1
    t << "x;;;;;;;;20;0;300\n";     // W1
    for (int i = 10; i <= 12; ++i) t << "x\n";
    const double loads[8][2] = {{100, 50}, {200, 80},  {300, 120}, {150, 200},
                                {250, 30}, {350, 160}, {400, 220}, {120, 90}};
    for (int i = 0; i < cases; ++i) {
      const double z = 250 - 0.05 * loads[i][0] - 0.02 * loads[i][1];
      t << "case" << i + 1 << ";;100;0;" << z << ";110;0;" << z << ";400;0;" << z + 10 << ";410;0;"
        << z + 10 << ";;" << loads[i][0] << ";" << loads[i][1] << "\n";
    }
    return t.str();
  };
  const std::string good = ::testing::TempDir() + "seatdefgeometry_origin.csv";
  std::ofstream(good) << table(8);
  BdmSetBoolean(Id("W_KV_SeatCushionStiffnessOrigin"), DMA_visible, 0, true);
  ASSERT_EQ(0, KV_SeatDefImportTable(0, good.c_str()));
  DM_ID t = Id("W_KV_SeatCushionStiffnessOrigin.TF_MeasurementsSerie");
  EXPECT_EQ(10, BdmGetInteger(t, DMA_rowcount, 0));
  EXPECT_STREQ("case1", BdmGetStringIdx(t, DMA_content, 3, 1));
  EXPECT_STREQ("200.0", BdmGetStringIdx(t, DMA_content, 4, 6));
  EXPECT_STREQ("12.5", BdmGetString(Id("W_KV_SeatCushionStiffnessOrigin.ET_SeatCushionAngle"),
                                    DMA_content, 0));
  EXPECT_STREQ("ORIGIN-1", BdmGetString(Id("W_KV_SeatDefinition.GB_Definition.GB_SeatStiffness."
                                           "ET_SeatCushionIdentifier"),
                                        DMA_content, 0));
  for (const char* m :
       {"REFERENCE_SP_MEASURED_PROTECTED", "S1_SP_MEASURED_PROTECTED", "W1_SP_MEASURED_PROTECTED"})
    EXPECT_NE(0u, IdOf(m)) << m;
  const SeatCushionOriginStiffness model = KV_SeatStiffnessState().cushionOrigin;
  EXPECT_EQ(1, model.defined);
  EXPECT_EQ(0, model.calibrated);
  // The sinking is linear in the loads here and the pan angle constant: the
  // fit recovers both (x = load 1 / hip width, y = load 2 · L / thigh width
  // with L the mean distance of the case points' midpoints and the widths of
  // the installed parameter file).
  const double L = std::sqrt(300.0 * 300.0 + 10.0 * 10.0);
  const double hip = 378.0, thigh = 198.6;
  EXPECT_NEAR(-0.05 * 300 - 0.02 * 120, KV_CushionOriginValue(model, 0, 300 / hip, 120 * L / thigh),
              0.05);
  EXPECT_NEAR(std::sin(10 / L) * 180 / 3.14159265358979323846,
              KV_CushionOriginValue(model, 1, 170 / hip, 70 * L / thigh), 1e-3);
  EXPECT_TRUE(BdmGetBoolean(Id("W_KV_SeatCushionStiffnessOrigin.PB_Calibrate"), DMA_sensitive, 0));
  const std::string few = ::testing::TempDir() + "seatdefgeometry_origin_few.csv";
  std::ofstream(few) << table(6);
  EXPECT_EQ(1045, KV_SeatDefImportTable(0, few.c_str()));
  EXPECT_EQ(1, KV_SeatStiffnessState().cushionOrigin.defined);
}

// A plain definition file brings the ".sat" beside it and is applied at
// once; without that file the seat geometry in place stays.
TEST_F(SeatDefGeometryTest, PlainFileLoadsItsGeometryAndIsApplied) {
  KV_SeatDefWriteWindow(Seat());
  Surface("CUSHION");
  Curve("BACKLINE", {-20, 0, 320}, {-80, 0, 900});
  ASSERT_EQ(0, KV_SeatDefGeometryPicked(0, "BACKLINE"));
  ASSERT_EQ(0, KV_SeatDefGeometryPicked(1, "CUSHION"));
  SeatDefRecords r;
  KV_SeatDefReadWindow(&r, nullptr);
  const std::string base = ::testing::TempDir() + "seatdefgeometry_plain";
  ASSERT_EQ(0, KV_SeatDefWriteFile((base + ".txt").c_str(), &r));
  ASSERT_EQ(0, KV_SeatDefSaveGeometry((base + ".sat").c_str()));
  ASSERT_EQ(0, KV_SeatDefDeleteGeo(0));
  ASSERT_EQ(0u, IdOf("SEAT_CUSHION_DEFAULT_PROTECTED"));
  ASSERT_EQ(0, KV_SeatDefLoadKSD((base + ".txt").c_str()));
  EXPECT_NE(0u, IdOf("SEAT_CUSHION_DEFAULT_PROTECTED"));
  EXPECT_NE(0u, IdOf("SEAT_BACK_DEFAULT_PROTECTED"));
  // Applied: the positioned copies on the preference layers, protected.
  const unsigned long cushion = IdOf("SEAT_CUSHION_PROTECTED");
  ASSERT_NE(0u, cushion);
  EXPECT_NE(0u, IdOf("SEAT_KINEMATIC_PROTECTED"));
  const std::vector<unsigned long> members = Members("SEAT_CUSHION_PROTECTED");
  ASSERT_FALSE(members.empty());
  EXPECT_EQ(2, LayerOf(members[0]));
  int set = 0;
  PM_ManagerIsPropertySetByIndex(IdOf("SEAT_CUSHION_DEFAULT_PROTECTED"), 10, &set);
  EXPECT_EQ(1, set);
  // A definition without its ".sat": read, the geometry in place kept.
  const std::string lone = ::testing::TempDir() + "seatdefgeometry_lone.txt";
  ASSERT_EQ(0, KV_SeatDefWriteFile(lone.c_str(), &r));
  const int boxes = modals_;
  EXPECT_EQ(0, KV_SeatDefLoadKSD(lone.c_str()));
  EXPECT_GT(modals_, boxes);  // 1035 names the missing file
  EXPECT_NE(0u, IdOf("SEAT_CUSHION_DEFAULT_PROTECTED"));
  EXPECT_EQ(1035, KV_SeatDefLoadGeometry((base + ".missing.sat").c_str()));
  EXPECT_NE(0u, IdOf("SEAT_CUSHION_PROTECTED"));
}

// A preference colour button opens the colour window on its colour.
TEST_F(SeatDefGeometryTest, ColourButtonsOpenTheColourWindow) {
  DM_ID button = Id("W_KV_SeatDefinition.GB_Preferences.GB_SeatCushion.BI_Color");
  ASSERT_NE(0u, button);
  const tFullMaterial before = *KV_SeatDefColor(2);
  EXPECT_EQ(0, KV_SeatDefCMCallback(button));
  EXPECT_EQ(1, KV_ColMat_IsVisible(button));
  EXPECT_NE(nullptr, KV_ColMat_GetCallback());
  ASSERT_EQ(0, KV_ColMat_Apply());
  EXPECT_EQ(0, std::memcmp(&before, KV_SeatDefColor(2), sizeof before));
  KV_ColMat_Close();
  EXPECT_EQ(0, KV_SeatDefCMCallback(Id("W_KV_SeatDefinition.PB_Apply")));  // no colour button
  EXPECT_EQ(0, KV_ColMat_IsVisible(Id("W_KV_SeatDefinition.PB_Apply")));
}

}  // namespace KORVEL_UNITY_ID

namespace KORVEL_UNITY_ID {

// The measuring angle of a back measurement whose grid lies on the back at
// 27.3°: the search finds it, the typed angle is taken as typed, the seat is
// put back each time, the texts of a modified angle are checked, and the
// distances are shown.
TEST_F(SeatDefGeometryTest, BackMeasurementCalibrated) {
  SeatDefRecords seat = Seat();
  seat.current = {0, 90, 20, 10, 1, 1, 1, 1, ""};
  KV_SeatDefWriteWindow(seat);
  Surface("CUSHION");
  Curve("BACKLINE", {-20, 0, 320}, {-80, 0, 900});
  ASSERT_EQ(0, KV_SeatDefGeometryPicked(0, "BACKLINE"));
  ASSERT_EQ(0, KV_SeatDefGeometryPicked(1, "CUSHION"));
  ASSERT_EQ(0, KV_SeatDefApply(0));
  SeatDefData before{};
  ASSERT_EQ(0, KV_SeatDefGetDefinition(&before));
  // Points of the back middle line with the back at 27°.
  SeatDefCalibrationPosition p{};
  ASSERT_EQ(0, KV_SeatDefGetPosForCalib(&p));
  const SeatDefCalibrationPosition kept = p;
  p.backAngle = 27.3;
  ASSERT_EQ(0, KV_SeatDefSetPosForCalib(&p));
  ASSERT_EQ(0, KV_SeatDefApply(0));
  SeatDefData at27{};
  ASSERT_EQ(0, KV_SeatDefGetDefinition(&at27));
  double t0 = 0, t1 = 0;
  Range(static_cast<unsigned long>(at27.backMiddleLine), &t0, &t1);
  std::vector<t3DPoint> grid;
  for (double f : {0.3, 0.45, 0.6, 0.75})
    grid.push_back(At(at27.backMiddleLine, t0 + f * (t1 - t0)));
  ASSERT_EQ(0, KV_SeatDefSetPosForCalib(&kept));
  ASSERT_EQ(0, KV_SeatDefApply(0));

  std::ostringstream t;
  t << "KORVEL;seat back stiffness measurement;V1.0\nx\nSeat Identifier;;BACK-CAL\n";
  const t3DPoint s1 = before.points[0], w1 = before.points[2];
  for (int i = 3; i <= 11; ++i) {
    if (i == 7)
      t << "x;;;0;;;;;" << s1.x << ";" << s1.y << ";" << s1.z << "\n";
    else if (i == 8)
      t << "x;;;;;;;;" << w1.x << ";" << w1.y << ";" << w1.z << "\n";
    else
      t << "x\n";
  }
  t << ";;;;;;;100;-;-;200;-;-;300;-;-\nx\n";
  for (size_t k = 0; k < grid.size(); ++k) {
    const t3DPoint& g = grid[k];
    t << (k % 2 == 0 ? "row" : "");
    t << ";;" << g.x << ";" << g.y << ";" << g.z;
    for (int l = 1; l <= 3; ++l) t << ";" << g.x - l << ";" << g.y << ";" << g.z;
    t << "\n";
  }
  const std::string path = ::testing::TempDir() + "seatdefgeometry_calibration.csv";
  std::ofstream(path) << t.str();
  ASSERT_EQ(0, KV_SeatDefImportTable(1, path.c_str()));
  ASSERT_EQ(2, KV_SeatStiffnessState().back.rows);
  EXPECT_TRUE(BdmGetBoolean(Id("W_KV_SeatBackStiffness.PB_Calibrate"), DMA_sensitive, 0));

  DM_ID angle = Id("W_KV_SeatBackStiffness.ET_SeatAngle");
  BdmSetString(angle, DMA_content, 0, "");
  // No angle typed: the search, no question asked.
  ASSERT_EQ(0, KV_SeatDefCalibrate(1));
  EXPECT_NEAR(27.3, KV_SeatStiffnessState().back.angle, 0.3);
  EXPECT_EQ(1, KV_SeatStiffnessState().back.calibrated);
  EXPECT_STREQ("yes", BdmGetString(Id("W_KV_SeatDefinition.GB_Definition.GB_SeatStiffness."
                                      "ET_SeatBackCalibrated"),
                                   DMA_content, 0));
  SeatDefData after{};
  ASSERT_EQ(0, KV_SeatDefGetDefinition(&after));
  EXPECT_NEAR(before.backAngle, after.backAngle, 1e-9);  // the seat put back
  EXPECT_NEAR(before.points[0].x, after.points[0].x, 1e-9);
  // With the back at the found angle the grid lies on it.
  KV_SeatDefPositionSeat(1, 0);
  SeatDefCalibrationPosition q{};
  ASSERT_EQ(0, KV_SeatDefGetPosForCalib(&q));
  q.backAngle = KV_SeatStiffnessState().back.angle;
  KV_SeatDefSetPosForCalib(&q);
  KV_SeatDefApply(0);
  ASSERT_EQ(0, KV_SeatStiffnessUpdateDistances(1));
  const std::string mean =
      BdmGetString(Id("W_KV_SeatBackStiffness.ET_DistanceToSeat"), DMA_content, 0);
  EXPECT_LT(std::stod(mean), 0.5 + 1e-9) << mean;
  EXPECT_STREQ(
      "0.0", BdmGetString(Id("W_KV_SeatBackStiffness.GB_TrackBackS1.ET_Distance"), DMA_content, 0));
  ASSERT_EQ(0, KV_SeatDefRestoreSeat(0));

  // Calibrated already: "No" to calibrating again changes nothing; "Yes"
  // to both questions takes the typed angle.
  BdmSetString(angle, DMA_content, 0, "12.5");
  PressBoxButton("No");
  EXPECT_EQ(0, KV_SeatDefCalibrate(1));
  EXPECT_NEAR(27.3, KV_SeatStiffnessState().back.angle, 0.3);
  PressBoxButton("Yes");
  EXPECT_EQ(0, KV_SeatDefCalibrate(1));
  EXPECT_DOUBLE_EQ(12.5, KV_SeatStiffnessState().back.angle);
  ASSERT_EQ(0, KV_SeatDefGetDefinition(&after));
  EXPECT_NEAR(before.backAngle, after.backAngle, 1e-9);

  // A modified angle: 90 is taken, 90.1 is refused and the stored one shown.
  struct Case {
    const char* text;
    double stored;
    const char* shown;
  } cases[] = {{"90", 90, "90"}, {"90.1", 90, "90.0"}, {"-90", -90, "-90"}, {"abc", -90, "-90.0"}};
  PressBoxButton("OK");
  for (const Case& c : cases) {
    BdmSetString(angle, DMA_content, 0, c.text);
    EXPECT_EQ(0, KV_SeatDefSeatAngleModified(1));
    EXPECT_DOUBLE_EQ(c.stored, KV_SeatStiffnessState().back.angle) << c.text;
    EXPECT_STREQ(c.shown, BdmGetString(angle, DMA_content, 0)) << c.text;
  }
  EXPECT_EQ(903, KV_SeatDefCalibrate(3));
}

}  // namespace KORVEL_UNITY_ID

namespace KORVEL_UNITY_ID {

// The back contact angle: the circle about a centre through a skin point
// against a back line (closed form 30°), and no contact for a line beyond.
TEST_F(SeatDefGeometryTest, BackContactAngleOfTheSkinPointsCircle) {
  const unsigned long crossing = Curve("CONTACT_BACK", {100, 0, 0}, {100, 0, 1000});
  double angle = 0;
  ASSERT_EQ(0, KV_SeatContactAngle({0, 5, 200}, {0, -3, 0}, 0, crossing, &angle));
  EXPECT_NEAR(-30, angle, 1e-3);
  ASSERT_EQ(0, KV_SeatContactAngle({150, 0, 50}, {0, 0, 0}, 0, crossing, &angle));
  const double expected = (std::atan2(50, 150) - std::acos(100 / std::hypot(150.0, 50.0))) * 180 /
                          3.14159265358979323846;
  EXPECT_NEAR(std::fabs(expected), angle, 1e-3);  // the skin point beyond the contact
  const unsigned long far = Curve("FAR_BACK", {250, 0, 0}, {250, 0, 1000});
  EXPECT_EQ(1, KV_SeatContactAngle({0, 0, 200}, {0, 0, 0}, 0, far, &angle));
  EXPECT_EQ(23, KV_SeatContactAngle({0, 0, 0}, {0, 0, 0}, 0, far, &angle));
}

}  // namespace KORVEL_UNITY_ID
