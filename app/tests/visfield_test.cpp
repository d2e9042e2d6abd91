// The visual field on the standard Man: the row and acuity checks with
// their bounds, the flare angle from the acuities, the kernel's circles
// (centre, radius, plane axes), the cone surface against an independent
// construction (numpy), the outlines against the sight geometry's points,
// names, groups and counters, and one undo entry per creation.
#include "app/analysis/visfield.h"

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/tests/geoenv_fixture.h"
#include "base/refroutines.h"
#include "geom/groupobjects.h"
#include "misc/palomir/palomir_functions.h"
#include "misc/sight/sight_geometry.h"
#include "ngkernel/flat_interface/kvs_func_points.h"
#include "ngkernel/flat_interface/kvs_func_sight.h"
#include "testsupport/external_tools.h"

namespace visfield_test {

constexpr double kPi = 3.14159265358979323846;

// Each case starts with the form at its defaults and message boxes answered with button 1. Cases
// that change the answer have to set it back themselves.
class VisFieldTest : public GeoEnvTest {
 protected:
  void SetUp() override {
    GeoEnvTest::SetUp();
    // A failed ASSERT in the base SetUp only leaves that function, so it has to be asked for here
    // before the form is used.
    if (HasFatalFailure()) return;
    ASSERT_EQ(KV_VisualFieldInit(), 0);
    KV_VisualFieldResetToDefault();
    PressBox(1);
  }
  DM_ID F(const char* name) { return Id((std::string("W_KV_VisualField.") + name).c_str()); }
  std::string Text(const char* name) { return BdmGetStringEx(F(name), DMA_content, 0, 0); }
  // Plays a user's entry: the text goes into the field first, then the change handler runs. After
  // a refused entry Text() gives the old value only if the handler itself put it back.
  int Edit(const char* name, const char* text) {
    BdmSetString(F(name), DMA_content, 0, text);
    return KV_VisualFieldETChanged(F(name), text);
  }
  // Gives the first line shown since the list was last cleared, so a case must clear shown_.lines
  // before it looks for a new message.
  std::string Shown() { return shown_.lines.empty() ? "" : shown_.lines[0]; }
  // Builds the expected bounds message from the program's own text, so the cases don't depend on
  // its wording. Both markers must be in the text: if one is missing, replace throws
  // std::out_of_range.
  static std::string Range(const char* a, const char* b) {
    std::string t = KV_GetStringFromISA("TX_KV_ERR_10072");
    t.replace(t.find("%1%"), 3, a);
    t.replace(t.find("%2%"), 3, b);
    return t;
  }
  // An unknown group gives an empty vector, just like an empty one. The ids are copied out before
  // the kernel's list is released.
  static std::vector<unsigned long> Members(const char* group) {
    std::vector<unsigned long> out;
    tIDList ids{};
    const unsigned long id = IdOf(group);
    if (id && KGSU_GetObjectsOfGroup(id, -1L, &ids) == 0)
      for (int k = 0; k < ids.count; ++k) out.push_back(static_cast<unsigned long>(ids.ids[k]));
    DestroyListObjectCont(reinterpret_cast<tListObject*>(&ids), 30009);
    return out;
  }
  // The first free-standing group of the base with two digits, in number order.
  static std::vector<std::string> Groups(const char* base) {
    // Tries the numbers 01 to 99 and keeps each name that exists, so gaps do no harm and the order
    // is that of the numbers. With VISION01 and VISION02 present, element 1 is VISION02.
    std::vector<std::string> out;
    for (int k = 1; k < 100; ++k) {
      char name[32];
      std::snprintf(name, sizeof name, "%s%02d", base, k);
      if (IdOf(name)) out.push_back(name);
    }
    return out;
  }
};

TEST_F(VisFieldTest, RowsKeepTheirBoundsAndDecimals) {
  // The rows build on each other and must stay in this order. Each limit stops 0.1 short of its
  // partner: with the minimum at -15.0 the maximum starts at -14.9, and with the maximum at 15.0
  // the minimum ends at 14.9. A refused entry leaves the earlier value, and text that is no number
  // gives 1 without a message.
  struct Case {
    const char* field;
    const char* text;
    int result;
    const char* shown;  // the field afterwards
    const char* low;    // the bounds of the message
    const char* high;
  } cases[] = {
      {"GB_OptBinoVisField.GB_Horizontal.ET_Max", "91", 10072, "15.0", "-14.9", "89.9"},
      {"GB_OptBinoVisField.GB_Horizontal.ET_Min", "-15.04", 0, "-15.0", nullptr, nullptr},
      {"GB_OptBinoVisField.GB_Horizontal.ET_Min", "20", 10072, "-15.0", "-89.9", "14.9"},
      {"GB_AcuteVisField.ET_FlareAngle", "3.456", 0, "3.46", nullptr, nullptr},
      {"GB_AcuteVisField.ET_FlareAngle", "wide", 1, "3.46", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + c.text);
    shown_.lines.clear();
    EXPECT_EQ(Edit(c.field, c.text), c.result);
    EXPECT_EQ(Text(c.field), c.shown);
    EXPECT_EQ(Shown(), c.low ? Range(c.low, c.high) : "");
  }
  // The row values are the rounded ones, not those typed: -15.04 has become -15.0 and 3.456 has
  // become 3.46.
  EXPECT_DOUBLE_EQ(KV_VisualFieldRowValue(1), -15.0);
  EXPECT_DOUBLE_EQ(KV_VisualFieldRowValue(0), 3.46);
}

TEST_F(VisFieldTest, AcuitiesSetTheFlareAngle) {
  const char* minEt = "GB_AcuteVisField.GB_MinVisus.ET_Visus";
  // The minimum may not reach the maximum (1.0).
  EXPECT_EQ(Edit(minEt, "1.5"), 10072);
  // The upper bound is the maximum acuity less one step of 0.1, so 1.0 allows at most 0.9.
  EXPECT_EQ(Shown(), Range("0.1", "0.9"));
  EXPECT_EQ(Text(minEt), "1.0");
  // Scroll bar 7: the text 0.7, the flare angle from the two acuities.
  shown_.lines.clear();
  ASSERT_EQ(KV_VisualFieldSBChanged(F("GB_AcuteVisField.GB_MinVisus.SB_Visus"), 7), 0);
  EXPECT_EQ(Text(minEt), "0.7");
  // Moving the bar is enough to have the switch on; the case never sets it.
  EXPECT_TRUE(BdmGetBoolean(F("GB_AcuteVisField.CB_ComputedByVisus"), DMA_active, 0));
  // The row keeps two decimals, so the computed angle has to be rounded the same way before an
  // exact comparison.
  const double expected = std::round(calcFlareAngle(0.7, 1.0) * 100) / 100;
  EXPECT_DOUBLE_EQ(KV_VisualFieldRowValue(0), expected);
  // This replaces the maximum acuity only: the expected angle still uses 0.7 as the minimum, now
  // with 1.8 in place of 1.0. The flare angle follows at once.
  ASSERT_EQ(KV_VisualFieldSetVisualAcuity(1.8), 0);
  EXPECT_DOUBLE_EQ(KV_VisualFieldRowValue(0), std::round(calcFlareAngle(0.7, 1.8) * 100) / 100);
  // Defaults: the rows and the acuities back, the switch off.
  ASSERT_EQ(KV_VisualFieldResetToDefault(), 0);
  EXPECT_DOUBLE_EQ(KV_VisualFieldRowValue(0), 2.5);
  EXPECT_EQ(Text(minEt), "1.0");
  EXPECT_FALSE(BdmGetBoolean(F("GB_AcuteVisField.CB_ComputedByVisus"), DMA_active, 0));
}

TEST_F(VisFieldTest, TheKernelsCirclesLieInTheSightPlane) {
  long eye = 0;
  tVisCircles c{};
  ASSERT_EQ(KVS_GetCurVisCircles(man_, &eye, &c), KVSERR_OK);
  const int undo = KV_UndoCount();
  ASSERT_EQ(KV_ComputeVisualField(), 0);
  EXPECT_EQ(KV_UndoCount(), undo + 1);
  ASSERT_EQ(Groups("VISION").size(), 1u);
  const std::vector<unsigned long> circles = Members(Groups("VISION")[0].c_str());
  ASSERT_EQ(circles.size(), 3u);
  // A normal alone leaves the circle's axes free to turn in the plane. The plane is therefore
  // given as normal and offset, the offset being normal times centre so that it passes through the
  // centre, and rbrenaC turns it into a form with two axes. Those are the axes expected of the
  // circles.
  kvs_geometry_object plane{}, axes{};
  plane.type = axes.type = GT_PLANE;
  plane.data.plane = {c.normal.x, c.normal.y, c.normal.z,
                      c.normal.x * c.centre.x + c.normal.y * c.centre.y + c.normal.z * c.centre.z};
  ASSERT_EQ(rbrenaC(&plane, &axes), 0);
  // Member i is compared with radius i, so the group must list its circles in the order of the
  // kernel's radii.
  for (int i = 0; i < 3; ++i) {
    ScopedGeoObject r;
    ASSERT_EQ(KGS_GetData(GT_CIRCLE, circles[i], &r.r), 0);
    const tCircle& k = r.r.data.circle;
    EXPECT_NEAR(k.radius, c.radius[i], 1e-9);
    EXPECT_NEAR(k.center.x, c.centre.x, 1e-9);
    EXPECT_NEAR(k.center.z, c.centre.z, 1e-9);
    EXPECT_NEAR(k.majorAxis.x, axes.data.planePV.u.x, 1e-9);
    EXPECT_NEAR(k.minorAxis.z, axes.data.planePV.v.z, 1e-9);
  }
  // The acute field as outline: one circle of radius tan(angle) × distance.
  ASSERT_EQ(KV_VisualFieldCreate(1, 0, 0, 0, 1), 0);
  ASSERT_EQ(Groups("VISION").size(), 2u);
  const std::vector<unsigned long> acute = Members(Groups("VISION")[1].c_str());
  ASSERT_EQ(acute.size(), 1u);
  ScopedGeoObject r;
  ASSERT_EQ(KGS_GetData(GT_CIRCLE, acute[0], &r.r), 0);
  // 2.5 degrees is the default flare angle that SetUp restored. Its tangent is about 0.04366, so a
  // distance of 1000 would give a radius of about 43.66.
  EXPECT_NEAR(r.r.data.circle.radius, std::tan(2.5 * kPi / 180) * c.distance, 1e-9);
  // Nothing chosen: nothing happens.
  EXPECT_EQ(KV_VisualFieldCreate(0, 0, 0, 1, 1), 0);
  // The first three flags choose the fields, the last two the cone or outline form. The call above
  // names forms but no field, this one fields but no form. Both give 0, and the unchanged group
  // count shows that nothing was made.
  EXPECT_EQ(KV_VisualFieldCreate(1, 1, 1, 0, 0), 0);
  EXPECT_EQ(Groups("VISION").size(), 2u);
}

TEST_F(VisFieldTest, TheConeSurfaceIsTheConstructionsOwn) {
  // The axis below is exactly centre minus apex: -600 - 10 = -610, 150 + 20 = 170 and 1300 - 1600
  // = -300.
  const t3DPoint apex{10, -20, 1600}, centre{-600, 150, 1300};
  const t3DVector axis{-610, 170, -300};
  const double r = 40;
  ScopedGeoObject s;
  ASSERT_EQ(KV_VisualFieldConeSurface(&apex, &axis, &centre, r, &s.r), 0);
  std::ostringstream args;
  std::vector<std::string> words = {"/usr/bin/python3",
                                    std::string(KORVEL_SOURCE_DIR) + "/app/tests/visfield_cone.py"};
  // The script gets its numbers by position: apex, axis, centre, radius. std::to_string writes six
  // decimals, which loses nothing here because the inputs are whole numbers.
  for (double v : {apex.x, apex.y, apex.z, axis.x, axis.y, axis.z, centre.x, centre.y, centre.z, r})
    words.push_back(std::to_string(v));
  std::string out;
  // Asked before the script runs, so that a machine without numpy skips the comparison instead of
  // failing it.
  if (korvel_test::RunToolWithOutput({"/usr/bin/python3", "-c", "import numpy"}) != 0)
    GTEST_SKIP() << "no numpy";
  ASSERT_EQ(korvel_test::RunToolWithOutput(words, &out), 0) << out;
  std::istringstream in(out);
  std::vector<double> want;
  for (double v; in >> v;) want.push_back(v);
  // The script prints 4 knots in U, 10 in V, 7 weights and 2 x 7 points of 3 coordinates, 63
  // numbers in all. Checking the total first keeps the indexing below inside the vector.
  ASSERT_EQ(want.size(), 4u + 10 + 7 + 42);
  const tBSplineSurface& b = s.r.data.bsplineSurface;
  // The sizes are asserted before the loops index the arrays. In each direction the knots number
  // control points plus order: 2 + 2 = 4 and 7 + 3 = 10.
  ASSERT_EQ(b.numOfKnotsU, 4);
  ASSERT_EQ(b.numOfKnotsV, 10);
  ASSERT_EQ(b.numOfControlPtsU, 2);
  ASSERT_EQ(b.numOfControlPtsV, 7);
  EXPECT_EQ(b.ordU, 2);
  EXPECT_EQ(b.ordV, 3);
  // One index walks through all the script's numbers, so the loops must keep its output order. The
  // coordinates start at 4 + 10 + 7 = 21.
  std::size_t k = 0;
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(b.knotsU[i], want[k++], 1e-12);
  for (int i = 0; i < 10; ++i) EXPECT_NEAR(b.knotsV[i], want[k++], 1e-9);
  // The script prints one row of weights, and both rows of control points must carry it.
  for (int j = 0; j < 7; ++j, ++k) {
    EXPECT_DOUBLE_EQ(b.weights[0][j], want[k]);
    EXPECT_DOUBLE_EQ(b.weights[1][j], want[k]);
  }
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 7; ++j, k += 3) {
      EXPECT_NEAR(b.controlPts[i][j].x, want[k], 1e-6) << i << " " << j;
      EXPECT_NEAR(b.controlPts[i][j].y, want[k + 1], 1e-6) << i << " " << j;
      EXPECT_NEAR(b.controlPts[i][j].z, want[k + 2], 1e-6) << i << " " << j;
    }
}

TEST_F(VisFieldTest, ConesAndOutlinesAreNamedAndCountedAndUndoneAsOne) {
  const int undo = KV_UndoCount();
  ASSERT_EQ(KV_VisualFieldCreate(1, 0, 0, 1, 0), 0);
  ASSERT_EQ(KV_VisualFieldCreate(1, 0, 0, 1, 0), 0);
  EXPECT_EQ(Groups("VIS_CONE"), (std::vector<std::string>{"VIS_CONE01", "VIS_CONE02"}));
  ASSERT_EQ(Members("VIS_CONE01").size(), 1u);
  ASSERT_EQ(Members("VIS_CONE02").size(), 1u);
  const std::string first = NameOf(Members("VIS_CONE01")[0]);
  const std::string second = NameOf(Members("VIS_CONE02")[0]);
  ASSERT_EQ(first.substr(0, 4), "CONE");
  // Only the step between the two numbers is checked, so the case does not depend on where the
  // numbering of the cones starts.
  EXPECT_EQ(std::stoi(second.substr(4)), std::stoi(first.substr(4)) + 1);
  EXPECT_EQ(KV_UndoCount(), undo + 2);
  // The optimal field's outline: the sight geometry's points; a name in
  // use is passed over.
  MakePoint("VISFIELD_CIR001", 1);
  ASSERT_EQ(KV_VisualFieldCreate(0, 1, 1, 0, 1), 0);
  // Two cones and this call make three entries, so the point made above adds none.
  EXPECT_EQ(KV_UndoCount(), undo + 3) << "the two outlines are one undo entry";
  EXPECT_EQ(TypeOf(IdOf("VISFIELD_CIR002")), GT_POLYLINE);
  EXPECT_EQ(TypeOf(IdOf("VISFIELD_CIR003")), GT_POLYLINE);
  ScopedGeoObject line;
  ASSERT_EQ(KGS_GetData(GT_POLYLINE, IdOf("VISFIELD_CIR002"), &line.r), 0);
  tEyeCoordInfo eye{};
  ASSERT_EQ(KVS_GetCurEyeCoordInfo(man_, &eye), KVSERR_OK);
  const t3DVector a = eye.direction;
  const double n = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
  const t3DVector unit{a.x / n, a.y / n, a.z / n};
  // The vertical with its part along the sight line taken away, which leaves an up vector at right
  // angles to it. For a unit of (0.6, 0, -0.8) this gives (0.48, 0, 0.36), of length 0.6, and
  // after scaling (0.8, 0, 0.6). A vertical sight line would leave length 0 to divide by.
  t3DVector up{-unit.z * unit.x, -unit.z * unit.y, 1 - unit.z * unit.z};
  const double un = std::sqrt(up.x * up.x + up.y * up.y + up.z * up.z);
  up = {up.x / un, up.y / un, up.z / un};
  t3DVector dir{eye.fixation.x - eye.eye.x, eye.fixation.y - eye.eye.y, eye.fixation.z - eye.eye.z};
  const double dn = std::sqrt(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
  dir = {dir.x / dn, dir.y / dn, dir.z / dn};
  int count = 0;
  t3DPoint* points = nullptr;
  ASSERT_EQ(
      DOVA_ComputeOptVisualField(&eye.eye, &eye.fixation, &up, &eye.fixation, &dir, -15 * kPi / 180,
                                 15 * kPi / 180, -30 * kPi / 180, 0, &count, &points),
      0);
  // Points are compared index by index below, so the counts must match first.
  ASSERT_EQ(line.r.data.polyline.numOfPoints, count);
  for (int k = 0; k < count; k += 20) {
    EXPECT_NEAR(line.r.data.polyline.points[k].x, points[k].x, 1e-9) << k;
    EXPECT_NEAR(line.r.data.polyline.points[k].z, points[k].z, 1e-9) << k;
  }
  DOVA_DestroyPoints(&points);
  // A single undo step has to remove both outlines; an id of 0 means that the name no longer
  // exists.
  ASSERT_EQ(KV_Undo(1), 0);
  EXPECT_EQ(IdOf("VISFIELD_CIR002"), 0u);
  EXPECT_EQ(IdOf("VISFIELD_CIR003"), 0u);
}

// A fixation plane 12 away from the fixation point asks question 410 (no:
// nothing is made); 5 away, the acute circle lies in a plane normal to it.
TEST_F(VisFieldTest, AFixationSurfaceAimsTheCircleAndAsksWhenFar) {
  long id = -1;
  t3DPoint fix{};
  ASSERT_EQ(KVS_MapName2Id(man_, MPM_BODYPOINT, "PFIX", &id), KVSERR_OK);
  ASSERT_EQ(KVS_GetBodyPointCoords(man_, id, &fix), KVSERR_OK);
  // Has length 1, since 0.36 + 0.64 = 1, so a shift by n times distance puts the plane exactly
  // that far from the fixation point. For 12 the shift is (7.2, 0, 9.6).
  const t3DVector n{0.6, 0, 0.8};
  auto plane = [&](const char* name, double distance) {
    ScopedGeoObject p;
    p.r.type = GT_PLANE;
    p.r.data.planePV = {
        {fix.x + n.x * distance, fix.y, fix.z + n.z * distance}, {0, 1, 0}, {-0.8, 0, 0.6}, n};
    long global = 0, local = 0;
    EXPECT_EQ(KV_UtilCreateGeoObjectWithNameOnAnyLayer(&p.r, 0, &global, &local, name, 0), 0);
  };
  plane("FARPLANE", 12);
  plane("NEARPLANE", 5);
  BdmSetBoolean(F("GB_VisFieldRepr.CB_FixationSurface"), DMA_active, 0, 1);
  DM_ID name = F("GB_VisFieldRepr.GB_FixationSurface.ET_Name");
  // With the surface switched on but no name given, creation stops with 1654.
  BdmSetString(name, DMA_content, 0, "");
  EXPECT_EQ(KV_VisualFieldCreate(1, 0, 0, 0, 1), 1654);
  BdmSetString(name, DMA_content, 0, "FARPLANE");
  PressBoxButton("No");
  EXPECT_EQ(KV_VisualFieldCreate(1, 0, 0, 0, 1), 118);
  // Covers both refused calls, and makes the single group found after the near plane certain to be
  // that call's own.
  EXPECT_TRUE(Groups("VISION").empty());
  // Sets the fixture's usual answer again, so that the "No" does not carry over to the next
  // creation.
  PressBox(1);
  BdmSetString(name, DMA_content, 0, "NEARPLANE");
  ASSERT_EQ(KV_VisualFieldCreate(1, 0, 0, 0, 1), 0);
  ASSERT_EQ(Groups("VISION").size(), 1u);
  const std::vector<unsigned long> circle = Members(Groups("VISION")[0].c_str());
  ASSERT_EQ(circle.size(), 1u);
  ScopedGeoObject r;
  ASSERT_EQ(KGS_GetData(GT_CIRCLE, circle[0], &r.r), 0);
  const tCircle& c = r.r.data.circle;
  // Both axes of the circle are perpendicular to the plane's normal.
  EXPECT_NEAR(c.majorAxis.x * n.x + c.majorAxis.y * n.y + c.majorAxis.z * n.z, 0, 1e-9);
  EXPECT_NEAR(c.minorAxis.x * n.x + c.minorAxis.y * n.y + c.minorAxis.z * n.z, 0, 1e-9);
}

}  // namespace visfield_test
