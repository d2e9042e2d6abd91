// Vehicle packages: the definition file (counts, kinds, the shipped file),
// the distance rules and the axes text, value files (round trip, a short
// file restored with 417), the body-point look-up, the package geometry
// (load, placement, rotation by differences, insensitive sliders, name
// conflicts, protections) and the seat track line through the geometry
// module's provider table.
#include "app/vehicle/packagedef.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>

#include "app/geometry/ppdsta.h"
#include "app/tests/geoenv_fixture.h"
#include "app/vehicle/packagegeo.h"
#include "miscgeom/proptools.h"
#include "testsupport/external_tools.h"

namespace KORVEL_UNITY_ID {

class PackageTest : public GeoEnvTest {
 protected:
  void SetUp() override {
    GeoEnvTest::SetUp();
    if (HasFatalFailure()) return;
    KV_PackageClear();
    KV_PackageGeoClear();
    char tmpl[] = "/tmp/korvel-pkg-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    KV_PackageAdjCallback(2);
    KV_PackageGeoCallback(21);
    KV_PackageGeoCallback(2);
    KV_PackageGeoClear();
    KV_PackageClear();
    PM_ManagerClear();
    korvel_test::RunTool({"/bin/rm", "-rf", dir_});
    GeoEnvTest::TearDown();
  }
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = dir_ + "/" + name;
    std::ofstream(path) << text;
    return path;
  }
  static std::string Shipped(const char* name) {
    return std::string(KORVEL_SOURCE_DIR) + "/runtime/packages/" + name;
  }
  static double Length(const char* code) {
    double v = -1;
    EXPECT_EQ(KV_PackageGetLength(code, &v), 0) << code;
    return v;
  }
  static t3DPoint Point(const std::string& name) {
    ScopedGeoObject r;
    EXPECT_EQ(KGS_GetData(GT_POINT, IdOf(name), &r.r), 0) << name;
    return r.r.data.point;
  }
  std::string dir_;
};

const char kDefinition[] =
    "2\n\"Seat\" \"SGRP\" 1 10 20 30\n\"Heel\" \"AHP\" 2 -800 20 -240\n"
    "1\n\"Track\" \"STL\" 0 200\n"
    "2\n\"Back\" \"SRA\" 1 25\n\"Back again\" \"SRA\" 1 99\n"
    "1\n\"H30\" \"H30\" \"AHP\" \"SGRP\" 0 0 1 0 0 0 0\n";

TEST_F(PackageTest, DefinitionFilesAndTheirCounts) {
  const std::string good = Write("p.def", kDefinition);
  ASSERT_EQ(KV_PackageReadDefinition(good.c_str()), 0);
  EXPECT_DOUBLE_EQ(Length("STL"), 200);
  double angle = 0;
  ASSERT_EQ(KV_PackageGetAngle("SRA", &angle), 0);
  EXPECT_DOUBLE_EQ(angle, 25) << "the first record of a code wins";
  // Malformed files and counts outside 0 to 10000: 83, nothing changed.
  const char* bad[] = {
      "-1\n",
      "20000000\n",
      "1e12\n",
      "1\n\"Seat\" SGRP 1 0 0 0\n0\n0\n0\n",
      "1\n\"Seat\" \"SGRP\" 1 0 0\n",
      "0\n0\n0\n1\n\"d\" \"c\" \"A\" \"B\" 1 2 3 4 5 6\n",
  };
  for (const char* text : bad) {
    const std::string path = Write("bad.def", text);
    EXPECT_EQ(KV_PackageReadDefinition(path.c_str()), 83) << text;
    EXPECT_DOUBLE_EQ(Length("STL"), 200) << text;
  }
  const std::string longText = "1\n\"" + std::string(255, 'a') + "\" \"SGRP\" 1 0 0 0\n0\n0\n0\n";
  EXPECT_EQ(KV_PackageReadDefinition(Write("long.def", longText).c_str()), 83);
  PressBox(1);
  EXPECT_EQ(KV_PackageReadDefinition((dir_ + "/missing.def").c_str()), 221);
  // The shipped definition: the design defaults by J1517.
  ASSERT_EQ(KV_PackageReadDefinition(Shipped("package.def").c_str()), 0);
  double h30 = 0, l53 = 0;
  ASSERT_EQ(KV_PackageGetDistance("H30", &h30), 0);
  ASSERT_EQ(KV_PackageGetDistance("L53", &l53), 0);
  EXPECT_NEAR(h30, 266, 1e-9);
  EXPECT_NEAR(l53, 861.17, 1e-9);
}

TEST_F(PackageTest, DistanceRulesAndAxesText) {
  struct Case {
    double f[3], o[3], c;
    double want;
    const char* axes;
  } cases[] = {
      // P1 (1, 2, 3), P2 (11, 22, 33): differences 10, 20, 30.
      {{1, 0, 0}, {1, 2, 3}, 5, 16, "  X"},
      {{0, 0, 1}, {1, 2, 3}, 5, 38, "  Z"},
      {{0, 0, 0}, {1, 2, 3}, 5, 8, "   "},  // all factors 0: oz + c
      {{0, 2, 0}, {1, 2, 3}, 5, 47, "  Y"},
      {{1, 0, 1}, {0, 0, 0}, 0, std::sqrt(100.0 + 900.0), " XZ"},
      {{1, 1, 1}, {0, 0, 0}, 1, std::sqrt(1400.0) + 1, "XYZ"},
      {{0, 1, 1}, {0, 0, 0}, 0, std::sqrt(400.0 + 900.0), " YZ"},
  };
  for (const Case& c : cases) {
    char text[512];
    std::snprintf(text, sizeof text,
                  "2\n\"a\" \"P1\" 0 1 2 3\n\"b\" \"P2\" 0 11 22 33\n0\n0\n"
                  "1\n\"d\" \"D\" \"P1\" \"P2\" %g %g %g %g %g %g %g\n",
                  c.f[0], c.f[1], c.f[2], c.o[0], c.o[1], c.o[2], c.c);
    ASSERT_EQ(KV_PackageReadDefinition(Write("d.def", text).c_str()), 0);
    double v = 0;
    ASSERT_EQ(KV_PackageGetDistance("D", &v), 0);
    EXPECT_NEAR(v, c.want, 1e-9) << c.axes;
    char axes[4];
    KV_PackageAxesText(c.f[0], c.f[1], c.f[2], axes);
    EXPECT_STREQ(axes, c.axes);
  }
  double v = 0;
  EXPECT_EQ(KV_PackageGetDistance("NONE", &v), 1);
}

TEST_F(PackageTest, ValueFilesRoundTripAndShortFilesRestore) {
  ASSERT_EQ(KV_PackageReadDefinition(Write("p.def", kDefinition).c_str()), 0);
  const std::string path = dir_ + "/values.txt";
  ASSERT_EQ(KV_PackageWriteValues(path.c_str()), 0);
  // Change, then read back: every value to ten decimals.
  const std::string changed =
      Write("changed.txt", "1.0123456789 2 3\n4 5 6.5\n123.4567890123\n7\n8\n");
  ASSERT_EQ(KV_PackageReadValues(changed.c_str()), 0);
  double p[3];
  ASSERT_EQ(KV_PackageGetPoint("SGRP", p), 0);
  EXPECT_DOUBLE_EQ(p[0], 1.0123456789);
  EXPECT_NEAR(Length("STL"), 123.4567890123, 1e-10);
  const std::string saved = dir_ + "/saved.txt";
  ASSERT_EQ(KV_PackageWriteValues(saved.c_str()), 0);
  KV_PackageReadValues(path.c_str());
  ASSERT_EQ(KV_PackageReadValues(saved.c_str()), 0);
  EXPECT_NEAR(Length("STL"), 123.4567890123, 1e-10);
  // A short file: 417 and every value as before.
  PressBox(1);
  EXPECT_EQ(KV_PackageReadValues(Write("short.txt", "9 9 9\n9 9\n").c_str()), 417);
  ASSERT_EQ(KV_PackageGetPoint("SGRP", p), 0);
  EXPECT_DOUBLE_EQ(p[0], 1.0123456789);
  EXPECT_NEAR(Length("STL"), 123.4567890123, 1e-10);
  // Extra numbers are ignored.
  EXPECT_EQ(KV_PackageReadValues(Write("long.txt", "1 2 3 4 5 6 7 8 9 10 11 12\n").c_str()), 0);
  // A file that cannot be made: 24, nothing else changed.
  EXPECT_EQ(KV_PackageWriteValues((dir_ + "/no/such/folder/v.txt").c_str()), 24);
  // The shipped defaults fit the shipped definition.
  ASSERT_EQ(KV_PackageReadDefinition(Shipped("package.def").c_str()), 0);
  EXPECT_EQ(KV_PackageReadValues(Shipped("default.def").c_str()), 0);
}

TEST_F(PackageTest, BodyPointsOfTheActiveManikin) {
  ASSERT_EQ(KV_PackageReadDefinition(Write("p.def", kDefinition).c_str()), 0);
  double p[3] = {1, 1, 1};
  EXPECT_EQ(KV_PackageGetPoint("NOSUCHPOINT", p), 1);
  EXPECT_EQ(p[0], 0) << "set to the origin first";
  ASSERT_EQ(KVS_SetActiveManikin(man_), KVSERR_OK);
  ASSERT_EQ(KV_PackageGetPoint("PHPT", p), 0);
  long id = 0;
  ASSERT_EQ(KVS_MapName2Id(man_, MPM_BODYPOINT, "PHPT", &id), KVSERR_OK);
  t3DPoint c{};
  ASSERT_EQ(KVS_GetBodyPointCoords(man_, id, &c), KVSERR_OK);
  EXPECT_DOUBLE_EQ(p[2], c.z);
  EXPECT_EQ(KV_PackageGetPoint("NOSUCHPOINT", p), 1);
}

// The five package parts (run by scripts/data/make_package_parts with
// KORVEL_WRITE_PACKAGE_PARTS naming the folder).
TEST_F(PackageTest, WriteShippedPackageParts) {
  const char* target = std::getenv("KORVEL_WRITE_PACKAGE_PARTS");
  if (!target) GTEST_SKIP() << "KORVEL_WRITE_PACKAGE_PARTS not set";
  struct PartShape {
    const char* file;
    const char* group;
    const char* ref;
    std::vector<t3DPoint> outline;
  } parts[] = {
      {"PPDCUSUR",
       "PPDCUGRP",
       "PPDCURP",
       {{-250, -250, 0}, {250, -250, 0}, {250, 250, 0}, {-250, 250, 0}, {-250, -250, 0}}},
      {"PPDBRSUR",
       "PPDBRGRP",
       "PPDBRRP",
       {{0, -250, 0}, {250, -250, 550}, {250, 250, 550}, {0, 250, 0}, {0, -250, 0}}},
      {"PPDFLSUR",
       "PPDFLGRP",
       "PPDFLRP",
       {{-300, -300, 0}, {300, -300, 0}, {300, 300, 0}, {-300, 300, 0}, {-300, -300, 0}}},
      {"PPDRFSUR",
       "PPDRFGRP",
       "PPDRFRP",
       {{-600, -500, 1000},
        {400, -500, 1000},
        {400, 500, 1000},
        {-600, 500, 1000},
        {-600, -500, 1000}}},
      {"PPDSWSUR", "PPDSWGRP", "PPDSWRP", {}},
  };
  for (int k = 0; k <= 24; ++k) {
    const double a = k * 2 * M_PI / 24;
    parts[4].outline.push_back({0, 190 * std::cos(a), 190 * std::sin(a)});
  }
  for (const PartShape& part : parts) {
    const unsigned long group = MakeGroup(part.group);
    long changed = 0;
    unsigned long local = 0, ref = 0, line = 0;
    char* unique = nullptr;
    ASSERT_EQ(
        KGS_CreateGeoObjectEntry(GT_POINT, part.ref, 0, group, 0, &changed, &local, &ref, &unique),
        0);
    StrFreeF2(&unique, nullptr, 0);
    kvs_geometry_object p{};
    p.type = GT_POINT;
    ASSERT_EQ(KGS_SetData(ref, &p), 0);
    const std::string lineName = std::string(part.file) + "_OUTLINE";
    ASSERT_EQ(KGS_CreateGeoObjectEntry(GT_POLYLINE, lineName.c_str(), 0, group, 0, &changed, &local,
                                       &line, &unique),
              0);
    StrFreeF2(&unique, nullptr, 0);
    std::vector<t3DPoint> outline = part.outline;
    kvs_geometry_object l{};
    l.type = GT_POLYLINE;
    l.data.polyline.numOfPoints = static_cast<int>(outline.size());
    l.data.polyline.points = outline.data();
    ASSERT_EQ(KGS_SetData(line, &l), 0);
    long ids[1] = {static_cast<long>(group)};
    tIDList list{1, ids};
    const std::string path = std::string(target) + "/" + part.file + ".SAT";
    ASSERT_EQ(KGS_SaveObjectsToFile(path.c_str(), &list, -1, -1), 0);
    KV_UtilDeleteGeoObject(part.group);
  }
}

TEST_F(PackageTest, GeometryPlacedRotatedAndProtected) {
  const std::string def = Write(
      "p.def",
      "4\n\"s\" \"SGRP\" 1 100 0 200\n\"a\" \"AHP\" 1 -800 0 -100\n\"b\" \"BOF\" 1 -900 0 50\n"
      "\"w\" \"SW\" 1 -400 0 500\n"
      "6\n\"\" \"STL\" 0 200\n\"\" \"TEAS\" 0 100\n\"\" \"SHT\" 0 0\n\"\" \"SHBS\" 0 0\n"
      "\"\" \"WWAT\" 0 0\n\"\" \"WHAT\" 0 60\n"
      "5\n\"\" \"STR\" 0 0\n\"\" \"SRA\" 0 20\n\"\" \"SRAMIN\" 0 10\n\"\" \"SRAMAX\" 0 40\n"
      "\"\" \"SHSA\" 0 0\n0\n");
  ASSERT_EQ(KV_PackageReadDefinition(def.c_str()), 0);
  ASSERT_EQ(KV_PackageGeoCallback(3), 0);
  // Each part's reference point on its package point.
  struct Where {
    const char* ref;
    t3DPoint at;
  } where[] = {{"PPDCURP", {100, 0, 200}},
               {"PPDBRRP", {100, 0, 200}},
               {"PPDFLRP", {-800, 0, -100}},
               {"PPDRFRP", {100, 0, 200}},
               {"PPDSWRP", {-400, 0, 500}}};
  for (const Where& w : where) {
    const t3DPoint p = Point(w.ref);
    EXPECT_NEAR(p.x, w.at.x, 1e-9) << w.ref;
    EXPECT_NEAR(p.z, w.at.z, 1e-9) << w.ref;
  }
  // Protections 1, 2, 3, 4, 12, 10, 11 on every object made.
  for (const char* name : {"PPDCUGRP", "PPDCURP", "PPDSWSUR_OUTLINE"})
    for (int key : {1, 2, 3, 4, 12, 10, 11}) {
      int set = 0;
      PM_ManagerIsPropertySetByIndex(IdOf(name), key, &set);
      EXPECT_EQ(set, 1) << name << " " << key;
    }
  // Sliders with max 0 (SHT, WWAT) insensitive; the track term only with STL.
  EXPECT_FALSE(BdmGetBoolean(Id("W_KV_PackageGeoAdjust.GB_Box.GB_SeatHeight.SB_SeatHeight"),
                             DMA_sensitive, 0));
  EXPECT_TRUE(BdmGetBoolean(Id("W_KV_PackageGeoAdjust.GB_Box.GB_SeatTrack.SB_SeatTrack"),
                            DMA_sensitive, 0));
  ASSERT_EQ(KV_PackageGeoSetCurrent(0, 150), 0);  // 50 behind the default
  EXPECT_NEAR(Point("PPDCURP").x, 100 - 50, 1e-9);
  // The backrest turned +5 and −5 comes back to its first orientation.
  const std::vector<t3DPoint> first = [&] {
    ScopedGeoObject r;
    KGS_GetData(GT_POLYLINE, IdOf("PPDBRSUR_OUTLINE"), &r.r);
    return std::vector<t3DPoint>(r.r.data.polyline.points,
                                 r.r.data.polyline.points + r.r.data.polyline.numOfPoints);
  }();
  ASSERT_EQ(KV_PackageGeoSetCurrent(3, 25), 0);
  int applied = 0;
  KV_PackageGeoGetPart(1, nullptr, &applied);
  EXPECT_EQ(applied, 25);
  ASSERT_EQ(KV_PackageGeoSetCurrent(3, 20), 0);
  ScopedGeoObject back;
  ASSERT_EQ(KGS_GetData(GT_POLYLINE, IdOf("PPDBRSUR_OUTLINE"), &back.r), 0);
  for (std::size_t i = 0; i < first.size(); ++i) {
    EXPECT_NEAR(back.r.data.polyline.points[i].x, first[i].x, 1e-6);
    EXPECT_NEAR(back.r.data.polyline.points[i].z, first[i].z, 1e-6);
  }
  // The wheel height moves the wheel up by the slider change.
  ASSERT_EQ(KV_PackageGeoSetCurrent(5, 60), 0);
  EXPECT_NEAR(Point("PPDSWRP").z, 500 + 30, 1e-9);
  // Point markers; a second show meets its own names: 1300.
  ASSERT_EQ(KV_PackageGeoCallback(20), 0);
  EXPECT_NEAR(Point("PPDAHP").x, -800, 1e-9);
  PressBox(1);
  EXPECT_EQ(KV_PackageGeoCallback(20), 1300);
  // Hiding deletes the groups and the reference points.
  ASSERT_EQ(KV_PackageGeoCallback(2), 0);
  for (const char* name : {"PPDCUGRP", "PPDBRRP", "PPDSWRP", "PPDSWGRP"})
    EXPECT_EQ(IdOf(name), 0u) << name;
}

TEST_F(PackageTest, RangesAndTheSeatTrackLine) {
  for (int angle : {0, 90}) {
    KV_PackageClear();
    char text[512];
    std::snprintf(text, sizeof text,
                  "2\n\"s\" \"SGRP\" 1 100 20 300\n\"w\" \"SW\" 1 0 0 0\n"
                  "6\n\"\" \"STL\" 0 500\n\"\" \"TEAS\" 0 120\n\"\" \"SHT\" 0 40\n"
                  "\"\" \"SHBS\" 0 10\n\"\" \"WWAT\" 0 60\n\"\" \"WHAT\" 0 80\n"
                  "2\n\"\" \"STR\" 0 %d\n\"\" \"SHSA\" 0 0\n0\n",
                  angle);
    ASSERT_EQ(KV_PackageReadDefinition(Write("p.def", text).c_str()), 0);
    ASSERT_EQ(KV_PackageAdjCallback(1), 0) << angle;
    ScopedGeoObject line;
    ASSERT_EQ(KGS_GetData(GT_POLYLINE, IdOf("PPDSTA"), &line.r), 0);
    const t3DPoint* v = line.r.data.polyline.points;
    if (angle == 0) {
      EXPECT_NEAR(v[0].x, 100 - 380, 1e-9);
      EXPECT_NEAR(v[1].x, 100 + 120, 1e-9);
    } else {
      EXPECT_NEAR(v[0].z, 300 + 380, 1e-9);
      EXPECT_NEAR(v[1].z, 300 - 120, 1e-9);
    }
    EXPECT_NE(IdOf("PPDSAR"), 0u);
    EXPECT_NE(IdOf("PPDSWAR"), 0u);
    int set = 0;
    PM_ManagerIsPropertySetByIndex(IdOf("PPDSAR"), 4, &set);
    EXPECT_EQ(set, 1);
    ASSERT_EQ(KV_PackageAdjCallback(2), 0);
    EXPECT_EQ(IdOf("PPDSTA"), 0u);
  }
}

}  // namespace KORVEL_UNITY_ID
