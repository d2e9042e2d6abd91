// The seated manikin's contact contour: its data files and directories,
// the posture check, the scale factors and the nine coordinate systems on
// the standard Man in the contour's seated posture.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/core/kvupdate.h"
#include "app/tests/shell_fixture.h"
#include "app/toolkit/kvprogress.h"
#include "app/vehicle/korvel_sitzt.h"
#include "app/vehicle/korvel_sitzt_geom_process.h"
#include "app/vehicle/korvel_sitzt_init_process.h"
#include "base/memory.h"
#include "testsupport/scoped_env.h"

namespace KORVEL_UNITY_ID {

using korvel_test::ScopedEnv;
using korvel_test::TempDir;

const std::string kContour = std::string(KORVEL_SOURCE_DIR) + "/runtime/korvel_sitzt";

// The five element frames' world transformation (columns: axes, origin).
struct Frame {
  t3DPoint o, x, y, z;
};

class ContourTest : public WorkspaceSceneTest {
 protected:
  void SetUp() override {
    WorkspaceSceneTest::SetUp();
    if (HasFatalFailure()) return;
    // The variable has to be set before KTCont_process_TamberContourInitDirs, which derives the
    // contour's directories from it. The posture loaded afterwards is the one that the posture
    // check accepts without changes.
    env_ = std::make_unique<ScopedEnv>("KORVEL_SITZT", kContour);
    ASSERT_EQ(KTCont_process_TamberContourInitDirs(), 0);
    ASSERT_EQ(
        KVS_LoadDataSet(man_, (kContour + "/tambercontour/model/KTCont.pos").c_str(), DST_POSTURE),
        KVSERR_OK);
  }
  void TearDown() override {
    // Restores the old environment first and then derives the directories again, so the next test
    // does not inherit this test's folder.
    env_.reset();
    KTCont_process_TamberContourInitDirs();
    WorkspaceSceneTest::TearDown();
  }
  // Maps a kernel name of the given kind to its id on man_. Declaring it hides the base class's
  // Id, so the using-declaration below brings that one back; the one-argument form finds dialog
  // objects by path.
  long Id(long kind, const char* name) {
    long id = -1;
    EXPECT_EQ(KVS_MapName2Id(man_, kind, name, &id), KVSERR_OK) << name;
    return id;
  }
  using ShellTest::Id;
  // Sets one joint through a list of length one that points at local variables. The values replace
  // the joint's angles and are not added to them, so calls in a loop do not accumulate.
  void SetAngles(const char* joint, double a, double b, double c) {
    long id = Id(MPM_JOINT, joint);
    t3DAngle angles = {a, b, c};
    tJointAngleList list{1, &angles, &id};
    ASSERT_EQ(KVS_SetJointAngles(man_, &list, 0, nullptr), KVSERR_OK);
  }
  Frame ElementFrame(const char* element) {
    Frame f{};
    EXPECT_EQ(KVS_GetElementCoordSys(man_, Id(MPM_ELEMENT, element), &f.o, &f.x, &f.y, &f.z),
              KVSERR_OK);
    return f;
  }
  // Looks up one reference point by name. The result starts as NaN, so a missing name makes every
  // later near-comparison fail instead of passing with a plausible zero.
  t3DPoint Tamber(const char* name) {
    tListObject list{};
    EXPECT_EQ(KVS_CalcTamberReferencePoints(man_, &list.tamberRefPoints), KVSERR_OK);
    t3DPoint p{NAN, NAN, NAN};
    for (int i = 0; i < list.tamberRefPoints.count; ++i)
      if (std::strcmp(list.tamberRefPoints.points[i].name, name) == 0)
        p = list.tamberRefPoints.points[i].coords;
    DestroyListObjectCont(&list, LT_TAMBER_REFPOINTS);
    return p;
  }
  void Translate(t3DPoint v) {
    // The shift is incremental, so successive calls add up.
    long root = Id(MPM_BODYPOINT, "GHZ");
    ASSERT_EQ(KVS_TranslateManikin(man_, AM_INCREMENTAL, &v, root), KVSERR_OK);
  }
  // A private contour folder holding these data files (name, text).
  void UseData(const std::vector<std::pair<std::string, std::string>>& files) {
    // The folder holds only the files that a test writes, and they are written before the
    // directories are switched to it. Anything else the contour code looks for there is missing,
    // and a second call overwrites a file of the same name.
    std::filesystem::create_directories(dir_.path() + "/tambercontour/data");
    for (const auto& f : files) dir_.write("tambercontour/data/" + f.first, f.second);
    Point(dir_.path());
  }
  // KORVEL_SITZT (the old value back first, then the new one).
  void Point(const std::string& folder) {
    // Without this reset, make_unique would set the new value while the old guard still lives. The
    // assignment would then destroy the old guard, whose restore would overwrite the new value.
    env_.reset();
    env_ = std::make_unique<ScopedEnv>("KORVEL_SITZT", folder);
    ASSERT_EQ(KTCont_process_TamberContourInitDirs(), 0);
  }
  std::unique_ptr<ScopedEnv> env_;
  TempDir dir_;
};

// Compares per coordinate, so a failure names the one that is off. A tolerance of 0 demands exact
// equality and is used where values should be plain copies.
void ExpectNear(const t3DPoint& a, const t3DPoint& b, double tol, const std::string& what) {
  EXPECT_NEAR(a.x, b.x, tol) << what;
  EXPECT_NEAR(a.y, b.y, tol) << what;
  EXPECT_NEAR(a.z, b.z, tol) << what;
}

TEST(ContourFilesTest, SignificantLinesSkipCommentsAndIndentedLines) {
  TempDir dir;
  // One line of each kind that is skipped: a comment, an empty line, one indented by spaces and
  // one by a tab with a CR LF ending. A returned line keeps its newline, so "first line" comes
  // back with it.
  const std::string path =
      dir.write("f.txt", "* comment\n\n  indented\n\tTab\r\nfirst line\n*x\nsecond\n");
  std::FILE* f = std::fopen(path.c_str(), "r");
  ASSERT_NE(f, nullptr);
  char buffer[64];
  ASSERT_EQ(KTCont_GetFileString(f, sizeof buffer, buffer), 0);
  EXPECT_STREQ(buffer, "first line\n");
  ASSERT_EQ(KTCont_GetFileString(f, sizeof buffer, buffer), 0);
  EXPECT_STREQ(buffer, "second\n");
  // The end of the file: an empty line, and success.
  ASSERT_EQ(KTCont_GetFileString(f, sizeof buffer, buffer), 0);
  EXPECT_STREQ(buffer, "\n");
  // The argument errors differ: 102 for a buffer length of zero, 101 for a null buffer or a null
  // file.
  EXPECT_EQ(KTCont_GetFileString(f, 0, buffer), 102);
  EXPECT_EQ(KTCont_GetFileString(f, sizeof buffer, nullptr), 101);
  EXPECT_EQ(KTCont_GetFileString(nullptr, sizeof buffer, buffer), 101);
  std::fclose(f);
}

TEST(ContourFilesTest, DirectoriesFollowTheEnvironment) {
  {
    // The inner block ends the unset state before the variable gets its new value. Without the
    // variable both calls answer 1, but a null output pointer is reported first, as 101.
    ScopedEnv unset("KORVEL_SITZT", std::nullopt);
    EXPECT_EQ(KTCont_process_TamberContourInitDirs(), 1);
    char *r = nullptr, *d = nullptr, *g = nullptr, *m = nullptr;
    EXPECT_EQ(KTCont_process_TamberContourInqSubModuleDirs(&r, &d, &g, &m), 1);
    EXPECT_EQ(KTCont_process_TamberContourInqSubModuleDirs(&r, &d, &g, nullptr), 101);
  }
  ScopedEnv set("KORVEL_SITZT", "/opt/seat");
  ASSERT_EQ(KTCont_process_TamberContourInitDirs(), 0);
  char *r = nullptr, *d = nullptr, *g = nullptr, *m = nullptr;
  ASSERT_EQ(KTCont_process_TamberContourInqSubModuleDirs(&r, &d, &g, &m), 0);
  EXPECT_STREQ(r, "/opt/seat/tambercontour");
  EXPECT_STREQ(d, "/opt/seat/tambercontour/data");
  EXPECT_STREQ(g, "/opt/seat/tambercontour/geometry");
  EXPECT_STREQ(m, "/opt/seat/tambercontour/model");
  // The four strings belong to the caller, who frees each one.
  for (char** p : {&r, &d, &g, &m}) MemFreeF2(p, nullptr, 0);
  char full[286];
  ASSERT_EQ(KTCont_FullFileName(KTCONT_DIR_MODEL, "KTCont.pos", full), 0);
  EXPECT_STREQ(full, "/opt/seat/tambercontour/model/KTCont.pos");
  KTCont_process_TamberContourInitDirs();  // leave no directory behind
}

TEST(ContourFilesTest, MatrixColumnsAndAxisNumbers) {
  double m[16];
  EXPECT_EQ(KTCont_VectorsTo3Dmatrix(1, 2, 3, 4, 5, 6, 7, 8, 9, nullptr), 101);
  ASSERT_EQ(KTCont_VectorsTo3Dmatrix(1, 2, 3, 4, 5, 6, 7, 8, 9, m), 0);
  // Read four at a time, the array shows the vectors as columns: 1 4 7 0 takes the first component
  // of (1,2,3), (4,5,6) and (7,8,9). The last row and column are those of the unit matrix, so
  // there is no translation.
  const double want[16] = {1, 4, 7, 0, 2, 5, 8, 0, 3, 6, 9, 0, 0, 0, 0, 1};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(m[i], want[i]) << i;
  // Only 1, 2 and 3 name an axis. Zero, negative and larger numbers fall back to COORD_X without
  // an error.
  const struct {
    int n, axis;
  } cases[] = {{1, COORD_X}, {2, COORD_Y}, {3, COORD_Z}, {0, COORD_X}, {4, COORD_X}, {-2, COORD_X}};
  for (const auto& c : cases) EXPECT_EQ(KTCont_CoordNumberToAxis(c.n), c.axis) << c.n;
}

// The spine joints' first angles may add up to 2 degrees, the second to 5.
TEST_F(ContourTest, PostureCheckAtTheLimits) {
  EXPECT_EQ(KTCont_process_CheckPosture(), 0);  // the seated posture itself
  // Both limits are inclusive and apply to either sign: 2.0 and 5.0 pass, 2.0001 and -2.0001 give
  // 6, and -5.5 in the second angle gives 7. When both are exceeded, as with 2.5 and -5.5, the
  // first angle's code 6 wins.
  const struct {
    double first, second;
    int code;
  } cases[] = {{2.0, 0, 0},  {2.0001, 0, 6}, {-2.0001, 0, 6},
               {0, -5.5, 7}, {2.5, -5.5, 6}, {-2.0, 5.0, 0}};
  for (const auto& c : cases) {
    // Spread over two of the listed joints so that the sum counts.
    SetAngles("GLK", c.first / 2, c.second / 2, 0);
    SetAngles("GBL", c.first / 2, c.second / 2, 0);
    EXPECT_EQ(KTCont_process_CheckPosture(), c.code) << c.first << " " << c.second;
  }
}

TEST_F(ContourTest, JointsFileCounts) {
  // One hundred entries is the largest count accepted, and the same joint may be repeated. A count
  // of 0 or 101, an unknown joint, fewer names than announced and a missing count line all give 3.
  std::string hundred = "100\n";
  for (int i = 0; i < 100; ++i) hundred += "GLK\n";
  const struct {
    std::string text;
    int code;
  } cases[] = {{"0\n", 3},      {"101\nGLK\n", 3},        {hundred, 0}, {"2\nGLK\nNOPE\n", 3},
               {"2\nGLK\n", 3}, {"* only a comment\n", 3}};
  for (const auto& c : cases) {
    UseData({{"ktcont_joints.txt", c.text}});
    EXPECT_EQ(KTCont_process_CheckPosture(), c.code) << c.text.substr(0, 12);
  }
  // A file that cannot be found is told apart from one with bad content: 2 against 3.
  Point(dir_.path() + "/none");
  EXPECT_EQ(KTCont_process_CheckPosture(), 2);
}

// An entry measures two skin point pairs along each flagged axis in its
// element's frame; the request matches on seven characters.
TEST_F(ContourTest, ScaleFactorEntries) {
  // An entry starts with its name and three flags for x, y and z, and ends with four points and an
  // axis number. The second entry has one more line after its flags, "BEC", naming the element to
  // measure in. Each entry here flags a different axis, so mixing up the outputs would show.
  const std::string file =
      "3\n"
      "OBW\n0 1 0\nGHUR\nGHUL\nGKNR\nGKNL\n3\n"
      "VL1_LONGNAME\n1 0 0\nBEC\nGBL\nGLK\nGLK\nGBL\n2\n"
      "BEC\n0 0 1\nGHUR\nGKNR\nGHUL\nGKNL\n1\n";
  UseData({{"ktcont_scalef_man.txt", file}});
  TamberContourAxisScale x{}, y{}, z{};
  ASSERT_EQ(KTCont_ReadScaleFactors("OBW", &x, &y, &z), 0);
  // An axis that is not flagged is still filled in: not defined, both lengths 1 and its own axis.
  // The structures started as zeros, so the ones were written by the call.
  EXPECT_EQ(x.defined, 0);
  EXPECT_EQ(x.lengthA, 1.0);
  EXPECT_EQ(x.lengthB, 1.0);
  EXPECT_EQ(x.axis, COORD_X);
  EXPECT_EQ(z.defined, 0);
  EXPECT_EQ(z.axis, COORD_Z);
  ASSERT_EQ(y.defined, 1);
  // The entry's last line is 3, which KTCont_CoordNumberToAxis turns into COORD_Z. It is the axis
  // along which the scale varies, not the flagged axis that the lengths are measured on.
  EXPECT_EQ(y.axis, COORD_Z);
  // The independent measure: the joints in OBW's frame from its world frame.
  const Frame f = ElementFrame("OBW");
  // Projects the offset from the frame's origin onto each of the three axes, which gives local
  // coordinates without using the contour's own conversion.
  auto local = [&](const char* joint) {
    t3DPoint w{};
    EXPECT_EQ(KVS_GetBodyPointCoords(man_, Id(MPM_BODYPOINT, joint), &w), KVSERR_OK);
    const t3DPoint d{w.x - f.o.x, w.y - f.o.y, w.z - f.o.z};
    return t3DPoint{d.x * f.x.x + d.y * f.x.y + d.z * f.x.z,
                    d.x * f.y.x + d.y * f.y.y + d.z * f.y.z,
                    d.x * f.z.x + d.y * f.z.y + d.z * f.z.z};
  };
  const t3DPoint r = local("GHUR"), l = local("GHUL"), kr = local("GKNR"), kl = local("GKNL");
  // The first point pair gives lengthA and the second lengthB, each as the absolute distance along
  // the flagged axis alone. midA is the midpoint of the first pair in all three coordinates.
  EXPECT_NEAR(y.lengthA, std::fabs(r.y - l.y), 1e-9);
  EXPECT_NEAR(y.lengthB, std::fabs(kr.y - kl.y), 1e-9);
  ExpectNear(y.midA, {(r.x + l.x) / 2, (r.y + l.y) / 2, (r.z + l.z) / 2}, 1e-9, "midA");
  // Seven characters: "VL1" matches "VL1_LONGNAME" only by its first three
  // and the rest of both names, so "VL1_LON" does and "VL1" does not.
  EXPECT_EQ(KTCont_ReadScaleFactors("VL1_LONX", &x, &y, &z), 0);
  EXPECT_EQ(x.defined, 1);
  EXPECT_EQ(x.axis, COORD_Y);
  EXPECT_EQ(KTCont_ReadScaleFactors("VL1", &x, &y, &z), 5);
  EXPECT_EQ(KTCont_ReadScaleFactors("OSR", &x, &y, &z), 5);  // no entry
  ASSERT_EQ(KTCont_ReadScaleFactors("BEC", &x, &y, &z), 0);  // after two skipped entries
  EXPECT_EQ(z.defined, 1);
  EXPECT_EQ(z.axis, COORD_X);
  // In order: a flag other than 0 or 1, a missing flag, an unknown point, an unknown element, and
  // a file that ends before the last point. All are refused with 5, the same code as an entry that
  // is not there.
  const struct {
    std::string text;
    int code;
  } refused[] = {{"1\nBEC\n0 2 0\n", 5},
                 {"1\nBEC\n0 1\n", 5},
                 {"1\nBEC\n1 0 0\nGHUR\nNOPOINT\nGKNR\nGKNL\n1\n", 5},
                 {"1\nXYZ\n1 0 0\nNOELEMENT\nGHUR\nGHUL\nGKNR\nGKNL\n1\n", 5},
                 {"1\nBEC\n1 0 0\nGHUR\nGHUL\nGKNR\n", 5}};
  for (const auto& c : refused) {
    UseData({{"ktcont_scalef_man.txt", c.text}});
    // The request name is cut from the text itself: the three characters after "1\n", such as
    // "BEC". The entry is therefore found, and the refusal comes from its content.
    EXPECT_EQ(KTCont_ReadScaleFactors(c.text.substr(2, 3).c_str(), &x, &y, &z), c.code) << c.text;
  }
  Point(dir_.path() + "/none");
  // A missing file gives 4, not the 5 of a bad or absent entry.
  EXPECT_EQ(KTCont_ReadScaleFactors("BEC", &x, &y, &z), 4);
}

TEST_F(ContourTest, ChildHasNoScaleFactorFile) {
  tManDefinition definition{GENDER_CHILD, MODEL_M0597};
  tManCreationParams typology{};
  typology.mode = MDT_TYPOLOGY;
  typology.height.typologyHeight = TH_MEDIUM_BODY_HEIGHT;
  typology.typologyCorpulence = TC_MEDIUM_WAIST;
  typology.typologyProportion = TP_MEDIUM_TORSO;
  typology.ageGroup = AGE_CHILD;
  typology.nation = NATION_USA;
  typology.childAge = 72;
  typology.accelerationYear = 2012;
  long child = 0;
  ASSERT_EQ(KV_CreateManikin("Child", &definition, &typology, "", &child), 0);
  // The contour functions take no manikin argument and work on the active one, so the child has to
  // be made active before they are called.
  ASSERT_EQ(KVS_SetActiveManikin(child), KVSERR_OK);
  TamberContourAxisScale x{}, y{}, z{};
  // The contour folder is the complete one from the fixture, and "BEC" is a plain request here, so
  // the refusal is due to the child. The coordinate systems fail with the same code and leave the
  // list empty.
  EXPECT_EQ(KTCont_ReadScaleFactors("BEC", &x, &y, &z), 102);
  TamberContourCoordSystemsList list{};
  EXPECT_EQ(KTCont_process_InqCoordSystems(&list), 102);
  EXPECT_EQ(list.count, 0);
}

// The five element systems are the kernel's element frames; the lumbar ones
// follow the spine from "KT_S1" to "KT_T12".
TEST_F(ContourTest, TheNineCoordinateSystems) {
  TamberContourCoordSystemsList list{};
  EXPECT_EQ(KTCont_process_InqCoordSystems(nullptr), 101);
  ASSERT_EQ(KTCont_process_InqCoordSystems(&list), 0);
  ASSERT_EQ(list.count, 9);
  // The order of the records is fixed: five body elements, then the four lumbar parts from top to
  // bottom. elements and parts are parallel, so an entry added to one needs its partner in the
  // other.
  const char* elements[9] = {"UHW", "OBW", "BEC", "OSR", "OSL", "VL1", "VL2", "VL3", "VL4"};
  const char* parts[9] = {"KTC_THORAX1", "KTC_THORAX2", "KTC_PELVIS",  "KTC_RTHIGH", "KTC_LTHIGH",
                          "KTC_LUMBAR1", "KTC_LUMBAR2", "KTC_LUMBAR3", "KTC_LUMBAR4"};
  for (int i = 0; i < 9; ++i) {
    const TamberContourCoordSys& c = list.records[i];
    EXPECT_STREQ(c.elementName, elements[i]);
    EXPECT_STREQ(c.partName, parts[i]);
    EXPECT_EQ(c.defined, 1) << elements[i];
    // Only the first five are elements whose frames the kernel can supply, and they must match it
    // exactly. The lumbar systems are computed; here they are checked just for being defined and
    // for lengths that are not negative.
    if (i < 5) {
      const Frame f = ElementFrame(elements[i]);
      ExpectNear(c.origin, f.o, 0, elements[i]);
      ExpectNear(c.xAxis, f.x, 0, elements[i]);
      ExpectNear(c.yAxis, f.y, 0, elements[i]);
      ExpectNear(c.zAxis, f.z, 0, elements[i]);
    }
    for (const TamberContourAxisScale* s : {&c.scaleX, &c.scaleY, &c.scaleZ}) {
      EXPECT_GE(s->lengthA, 0) << elements[i];
      EXPECT_GE(s->lengthB, 0) << elements[i];
    }
  }
  DestroyTamberContourCoordSystemsListCont(&list);
  EXPECT_EQ(list.count, 0);
  EXPECT_EQ(list.records, nullptr);
}

// With no lumbar curvature the five origins divide S1–T12 into fifths (in
// closed form: S1 + (k + 1)/5 · (T12 − S1) counted from "VL4" upwards), the
// x axes run along it and the z axes are the pelvis's.
TEST_F(ContourTest, StraightSpineGivesEqualFifths) {
  double lo = 0, hi = 0, value = 0;
  long state = 0;
  ASSERT_EQ(KVS_GetTLCData(man_, &lo, &hi, &value, &state), KVSERR_OK);
  // The closed form below holds only for a straight spine, so a posture file with curvature stops
  // the test here with a clear message.
  ASSERT_EQ(value, 0.0) << "the seated posture has a curved spine";
  TamberContourCoordSys* sys = nullptr;
  int count = -1;
  ASSERT_EQ(KTCont_ComputeLumbarCoordSystems(&sys, &count), 0);
  ASSERT_EQ(count, 5);
  const t3DPoint s = Tamber("KT_S1"), t = Tamber("KT_T12");
  const t3DPoint d{t.x - s.x, t.y - s.y, t.z - s.z};
  const double len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  const Frame bec = ElementFrame("BEC");
  // The lumbar computation returns five systems, one more than the four lumbar entries in the full
  // list: "T12" comes first, at the upper end.
  const char* names[5] = {"T12", "VL1", "VL2", "VL3", "VL4"};
  for (int k = 0; k < 5; ++k) {
    EXPECT_STREQ(sys[k].elementName, names[k]);
    // The share of the way from S1 to T12. For k = 0 it is 5/5, which is T12 itself, and for k = 4
    // it is 1/5. With a distance of 200, "VL4" would lie 40 above S1 and "VL3" 80.
    const double f = (5 - k) / 5.0;
    ExpectNear(sys[k].origin, {s.x + f * d.x, s.y + f * d.y, s.z + f * d.z}, 1e-9, names[k]);
    ExpectNear(sys[k].xAxis, {d.x / len, d.y / len, d.z / len}, 1e-9, names[k]);
    ExpectNear(sys[k].zAxis, bec.z, 0, names[k]);
    // Neighbouring origins are one fifth of the distance apart, and that spacing is the length
    // expected in the scales.
    EXPECT_NEAR(sys[k].scaleX.lengthA, len / 5, 1e-9);
    EXPECT_NEAR(sys[k].scaleY.lengthB, len / 5, 1e-9);
  }
  ExpectNear(sys[0].origin, t, 1e-9, "T12 at KT_T12");
  // The computation hands out a bare array. Wrapping it in a list with its count lets the list's
  // release function free the records and what they hold.
  TamberContourCoordSystemsList list{count, sys};
  DestroyTamberContourCoordSystemsListCont(&list);
}

TEST_F(ContourTest, ReferencePointsInAnElementFrame) {
  TamberRefPointsList world{}, local{};
  EXPECT_EQ(KTCont_process_TamberRefPointsInOneCoordSys(0, nullptr), 101);
  // Element id 0 asks for world coordinates. Both lists hold the same points in the same order, so
  // they can be compared index by index.
  ASSERT_EQ(KTCont_process_TamberRefPointsInOneCoordSys(0, &world), 0);
  const long bec = Id(MPM_ELEMENT, "BEC");
  ASSERT_EQ(KTCont_process_TamberRefPointsInOneCoordSys(bec, &local), 0);
  ASSERT_EQ(world.count, local.count);
  ASSERT_GT(world.count, 0);
  for (int i = 0; i < world.count; ++i) {
    EXPECT_STREQ(world.records[i].name, local.records[i].name);
    EXPECT_EQ(local.records[i].element, bec);
    t3DPoint back{};
    // Takes the local point back to world coordinates and expects the world list's value, so the
    // two conversions have to be inverse to each other.
    ASSERT_EQ(KTCont_LocalToWorld(
                  man_, bec, {local.records[i].x, local.records[i].y, local.records[i].z}, &back),
              0);
    ExpectNear(back, {world.records[i].x, world.records[i].y, world.records[i].z}, 1e-9,
               world.records[i].name);
  }
  DestroyTamberRefPointsListCont(&world);
  DestroyTamberRefPointsListCont(&local);
  t3DPoint out{};
  // An element id that does not exist gives 102, and a missing output pointer gives 101.
  EXPECT_EQ(KTCont_LocalToWorld(man_, -5, {0, 0, 0}, &out), 102);
  EXPECT_EQ(KTCont_WorldToLocal(man_, bec, {0, 0, 0}, nullptr), 101);
}

// ---------------------------------------------------------------- geometry

TEST(ContourGeometryTest, AxisScaleInterpolation) {
  TamberContourAxisScale r{};
  r.lengthA = 10;
  r.lengthB = 20;
  r.axis = COORD_Y;
  r.midA = {0, 100, 0};
  r.midB = {0, 0, 0};
  r.defined = 1;
  // Between the midpoints the length runs linearly: y = 25 is a quarter of the way from B to A, so
  // 20 + 0.25 * (10 - 20) = 17.5. Beyond either midpoint the value stays at that end's length, 10
  // for 150 and 20 for -5. The 7 and 9 for x and z must have no effect, since the axis is COORD_Y.
  const struct {
    double y;
    double want;
  } cases[] = {{100, 10}, {150, 10}, {0, 20}, {-5, 20}, {25, 17.5}, {50, 15}};
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(KTCont_InterpolateAxisScale(&r, {7, c.y, 9}), c.want);
  // A is at 100 and B at 100.00005, too close to interpolate between. At y = -300 holding the
  // nearer end would give 10, so 15 shows that the mean (10 + 20) / 2 was taken.
  r.midB = {0, 100.00005, 0};  // the midpoints coincide: the mean
  EXPECT_DOUBLE_EQ(KTCont_InterpolateAxisScale(&r, {0, -300, 0}), 15);
  // With no valid axis, or with the scale not defined, the result is the neutral length 1.
  r.axis = 0;
  EXPECT_EQ(KTCont_InterpolateAxisScale(&r, {0, 0, 0}), 1.0);
  r.axis = COORD_Y;
  r.defined = 0;
  EXPECT_EQ(KTCont_InterpolateAxisScale(&r, {0, 0, 0}), 1.0);
}

TEST(ContourGeometryTest, TrimCurvesAndTheirKnots) {
  std::vector<tParamPoint> four = {{0, 0}, {0.5, 0}, {1, 0.5}, {1, 1}};
  std::vector<tParamPoint> six = {{0, 0}, {0.2, 0}, {0.4, 0}, {0.6, 0}, {0.8, 0}, {1, 0}};
  kvs_geometry_object r{};
  // Two points give a straight line of order 2. The unit coordinates are stretched to the
  // surface's parameter range, here u from 2 to 4 and v from 10 to 20, so the point (1, 1) lands
  // on (4, 20).
  KTCont_MakeTrimCurve({{0, 0}, {1, 1}}, 2, 4, 10, 20, &r);
  ASSERT_EQ(r.data.cons.order, 2);
  ASSERT_EQ(r.data.cons.numKnots, 4);
  EXPECT_EQ(std::vector<double>(r.data.cons.knots, r.data.cons.knots + 4),
            (std::vector<double>{0, 0, 1, 1}));
  EXPECT_EQ(r.data.cons.ctrlPoints[1].u, 4);
  EXPECT_EQ(r.data.cons.ctrlPoints[1].v, 20);
  DestroyGeoObjCont(&r);
  KTCont_MakeTrimCurve(four, 0, 1, 0, 1, &r);
  ASSERT_EQ(r.data.cons.order, 4);
  EXPECT_EQ(std::vector<double>(r.data.cons.knots, r.data.cons.knots + 8),
            (std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1}));
  DestroyGeoObjCont(&r);
  // From four points on, the order is 4 and there are as many knots as points plus order: 6 + 4 =
  // 10. The end knots are repeated four times, and the two left over become the inner knots 1 and
  // 2.
  KTCont_MakeTrimCurve(six, 0, 2, 0, 1, &r);
  ASSERT_EQ(r.data.cons.numKnots, 10);
  EXPECT_EQ(std::vector<double>(r.data.cons.knots, r.data.cons.knots + 10),
            (std::vector<double>{0, 0, 0, 0, 1, 2, 3, 3, 3, 3}));
  EXPECT_EQ(r.data.cons.ctrlPoints[5].u, 2);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(r.data.cons.weights[i], 1.0);
  DestroyGeoObjCont(&r);
  // Neither 0, 1 nor 3 points make a curve. The result keeps its type but has no points and no
  // knots, so callers must look at the point count.
  for (std::size_t n : {0, 1, 3}) {
    KTCont_MakeTrimCurve(std::vector<tParamPoint>(n, tParamPoint{0.5, 0.5}), 0, 1, 0, 1, &r);
    EXPECT_EQ(r.type, GT_CONS);
    EXPECT_EQ(r.data.cons.numCtrlPoints, 0) << n;
    EXPECT_EQ(r.data.cons.knots, nullptr) << n;
  }
}

TEST(ContourGeometryTest, TrimFileBounds) {
  TempDir dir;
  std::vector<std::vector<tParamPoint>> curves;
  // Line breaks do not matter, as the second curve of the first text shows. 101 curves, 1001
  // parameters or a negative number are refused, and so is a text that ends early. The same vector
  // is used for each case, so the second one also shows that old curves are dropped.
  const struct {
    std::string text;
    bool ok;
    std::size_t curves;
  } cases[] = {
      {"nrConses = 2\nnrParams = 2\n0 0\n1 1\nnrParams = 3 0 0 0.5 0.5 1 1\n", true, 2},
      {"nrConses = 0\n", true, 0},
      {"nrConses = 101\n", false, 0},
      {"nrConses = 1\nnrParams = 1001\n", false, 0},
      {"nrConses = 1\nnrParams = -1\n", false, 0},
      {"nrConses = 1\nnrParams = 2\n0 0\n", false, 0},
      {"nrCurves = 1\n", false, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(KTCont_ReadTrimParams(dir.write("t.txt", c.text).c_str(), &curves), c.ok) << c.text;
    EXPECT_EQ(curves.size(), c.curves) << c.text;
  }
  EXPECT_FALSE(KTCont_ReadTrimParams((dir.path() + "/none.txt").c_str(), &curves));
}

// Side grids keep to the main grid's edge: the closed form of a fixture.
TEST(ContourGeometryTest, StitchingAFixtureGrid) {
  // Main grid of three rows along x, five points each, the last two bent
  // down; a side grid of kind 3 whose second row has three points.
  std::vector<std::vector<t3DPoint>> mainRows(3), sideRows(2);
  for (int r = 0; r < 3; ++r) {
    for (int k = 0; k < 5; ++k)
      mainRows[r].push_back({k * 10.0, r * 10.0, k >= 3 ? -(k - 2) * 10.0 : 0.0});
    sideRows[0].push_back({0, 0, 0});
    sideRows[1].push_back({60, 20.0 - r * 10.0, 0});
  }
  // The grid's row pointers refer straight into the vectors, so stitching changes mainRows and
  // sideRows themselves. The vectors must not grow after this, and only the two outer arrays
  // belong to the grid.
  auto make = [](std::vector<std::vector<t3DPoint>>& rows, int kind, TamberContourGrid* grid) {
    grid->kind = kind;
    grid->rowCount = static_cast<int>(rows.size());
    grid->pointsPerRow = new int[rows.size()];
    grid->rowPoints = new t3DPoint*[rows.size()];
    for (std::size_t r = 0; r < rows.size(); ++r) {
      grid->pointsPerRow[r] = static_cast<int>(rows[r].size());
      grid->rowPoints[r] = rows[r].data();
    }
  };
  TamberContourGrid grids[2]{};
  make(mainRows, 1, &grids[0]);
  make(sideRows, 3, &grids[1]);
  TamberContourGridList list{2, grids};
  ASSERT_EQ(KTCont_StitchGrids(&list), 0);
  for (int j = 0; j < 3; ++j) {
    const int row = 2 - j;  // kind 3: main rows 3, 2, 1
    const t3DPoint p = sideRows[1][static_cast<std::size_t>(j)];
    // The angle at (p − point[k], point[k−1] − point[k]) is largest at k = 2
    // (the bend), so points 3 and 4 go onto the segment from P to point 2.
    const t3DPoint q{20, row * 10.0, 0};
    // For i = 1, which is point 4, x is 60 + (20 - 60) / 3 = 46.67; for i = 2, point 3, it is
    // 33.33. Both end up at z = 0, although they started at -20 and -10.
    for (int i = 1; i <= 2; ++i) {
      const double t = i / 3.0;
      ExpectNear(mainRows[static_cast<std::size_t>(row)][static_cast<std::size_t>(4 - i + 1)],
                 {p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t, 0}, 1e-12, "stitched");
    }
    // The side grid's first row takes over the moved edge points of the main grid exactly, so no
    // gap stays between the two surfaces.
    ExpectNear(sideRows[0][static_cast<std::size_t>(j)], mainRows[static_cast<std::size_t>(row)][4],
               0, "first row");
  }
  TamberContourGridList noMain{1, &grids[1]};
  // Without a grid of kind 1 there is no edge to stitch to, and the call gives 82.
  EXPECT_EQ(KTCont_StitchGrids(&noMain), 82);
  // Frees just the arrays that make allocated. The points belong to the vectors, so the grid
  // list's own release function must not be used here.
  for (TamberContourGrid& g : grids) {
    delete[] g.pointsPerRow;
    delete[] g.rowPoints;
  }
}

class ContourGeometryStoreTest : public ContourTest {
 protected:
  void SetUp() override {
    ContourTest::SetUp();
    if (HasFatalFailure()) return;
    // The default geometry comes first, since the initial coordinates are recorded for its contour
    // points.
    ASSERT_EQ(KTCont_process_LoadDefaultGeometry(), 0);
    ASSERT_EQ(KTCont_process_CreateInitCoordsListForContourPoints(), 0);
  }
  void TearDown() override {
    // These two settings and the lists live outside the fixture, so they are put back by hand;
    // otherwise the next test would start in this one's mode.
    KTCont_process_CreateOnlyContourGeometry(0);
    KTCont_process_SetPointsVisible(0);
    KTCont_process_DeleteDefaultGeometry();
    KTCont_process_DestroyAllGlobalLists();
    ContourTest::TearDown();
  }
  // Reads the points from the geometry store through their ids, so it shows what the store really
  // holds. The order follows the groups, which lets two snapshots be compared by index.
  std::vector<t3DPoint> ContourPoints() {
    std::vector<t3DPoint> out;
    const TamberContourPointList* l = KTCont_process_PointList();
    for (int k = 0; k < l->count; ++k)
      for (int i = 0; i < l->records[k].count; ++i) {
        kvs_geometry_object r{};
        EXPECT_EQ(KGS_GetData(GT_POINT, static_cast<unsigned long>(l->records[k].pointIds[i]), &r),
                  0);
        out.push_back(r.data.point);
        DestroyGeoObjCont(&r);
      }
    return out;
  }
  // Unlike the contour points, these come from the grid list in memory and not from the geometry
  // store.
  std::vector<t3DPoint> GridPoints() {
    std::vector<t3DPoint> out;
    const TamberContourGridList* l = KTCont_process_GridList();
    for (int k = 0; k < l->count; ++k)
      for (int r = 0; r < l->records[k].rowCount; ++r)
        for (int j = 0; j < l->records[k].pointsPerRow[r]; ++j)
          out.push_back(l->records[k].rowPoints[r][j]);
    return out;
  }
};

TEST_F(ContourGeometryStoreTest, PointsAndGridsFollowTheManikin) {
  // 165 points in nine groups (one empty), four grids.
  const TamberContourPointList* points = KTCont_process_PointList();
  ASSERT_EQ(points->count, 9);
  int total = 0;
  for (int k = 0; k < 9; ++k) total += points->records[k].count;
  EXPECT_EQ(total, 165);
  ASSERT_EQ(KTCont_process_GridList()->count, 4);
  // In the default state every ratio is 1: the points stay.
  const std::vector<t3DPoint> before = ContourPoints();
  // With 1 the adjustment is judged by the points in the store, with 0 by the grids in memory.
  // Each mode is therefore run before its own snapshot is taken.
  ASSERT_EQ(KTCont_process_AdjustContourGeometryToPosture(1), 0);
  std::vector<t3DPoint> after = ContourPoints();
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < after.size(); ++i) ExpectNear(after[i], before[i], 1e-6, "default");
  // Moved by (100, 0, 0): every point by exactly that, in both modes.
  ASSERT_EQ(KTCont_process_AdjustContourGeometryToPosture(0), 0);
  const std::vector<t3DPoint> grid0 = GridPoints();
  Translate({100, 0, 0});
  ASSERT_EQ(KTCont_process_AdjustContourGeometryToPosture(1), 0);
  after = ContourPoints();
  for (std::size_t i = 0; i < after.size(); ++i)
    ExpectNear(after[i], {before[i].x + 100, before[i].y, before[i].z}, 1e-6, "moved");
  ASSERT_EQ(KTCont_process_AdjustContourGeometryToPosture(0), 0);
  const std::vector<t3DPoint> grid1 = GridPoints();
  ASSERT_EQ(grid1.size(), grid0.size());
  // Grid points lying exactly at the origin are left out of the comparison; all others must have
  // moved by 100 in x.
  for (std::size_t i = 0; i < grid1.size(); ++i)
    if (grid0[i].x != 0 || grid0[i].y != 0 || grid0[i].z != 0)
      ExpectNear(grid1[i], {grid0[i].x + 100, grid0[i].y, grid0[i].z}, 1e-6, "grid");
  // A bent spine moves the back but not the thighs' first points.
  SetAngles("GBL", 0, 20, 0);
  ASSERT_EQ(KTCont_process_AdjustContourGeometryToPosture(1), 0);
  after = ContourPoints();
  // The earlier shift was along x only, so a difference in z comes from the bent spine alone and
  // the snapshot from before the shift can still be used.
  double moved = 0;
  for (std::size_t i = 0; i < after.size(); ++i)
    moved = std::max(moved, std::fabs(after[i].z - before[i].z));
  EXPECT_GT(moved, 10);
}

TEST_F(ContourGeometryStoreTest, TwoVisualisationsMakeTwoGroups) {
  KTCont_process_CreateOnlyContourGeometry(1);
  // The counter runs on across calls, so the names are derived from its present value. If it
  // stands at 4, the two runs make the groups 5 and 6.
  const long first = KTCont_process_SurfaceCounter();
  ASSERT_EQ(KTCont_process_AdjustContourGeometryToPosture(0), 0);
  ASSERT_EQ(KTCont_process_VisualizeContactContour(), 0);
  ASSERT_EQ(KTCont_process_VisualizeContactContour(), 0);
  for (long n : {first + 1, first + 2}) {
    const std::string group = "CONTACT_CONTOUR_" + std::to_string(n);
    unsigned long local = 0, global = 0;
    long type = 0, notFound = 1;
    KGS_GetTypeAndIdsByName(group.c_str(), &local, &type, &global, &notFound);
    EXPECT_FALSE(notFound) << group;
    EXPECT_EQ(type, GT_GROUP);
    const std::string surface = "CC_SURFACE_" + std::to_string(n) + "_1";
    KGS_GetTypeAndIdsByName(surface.c_str(), &local, &type, &global, &notFound);
    EXPECT_FALSE(notFound) << surface;
    EXPECT_EQ(type, GT_FACE) << "the first surface is trimmed";
    // The second grid's surface carries no trim curves, so it is a plain B-spline surface where
    // the first one is a face.
    const std::string side = "CC_SURFACE_" + std::to_string(n) + "_2";
    KGS_GetTypeAndIdsByName(side.c_str(), &local, &type, &global, &notFound);
    EXPECT_FALSE(notFound) << side;
    EXPECT_EQ(type, GT_BSPLINE_SURFACE);
    long layer = 0;
    KGS_GetTypeAndLayer(global, &type, &layer);
    EXPECT_EQ(layer, 0) << "the defined layer";
  }
}

TEST_F(ContourGeometryStoreTest, GridsFileContent) {
  // An object outside the contour group.
  long changed = 0;
  unsigned long local = 0, global = 0;
  char* unique = nullptr;
  // This point does exist in the store but does not belong to the contour. A grid that names it
  // must be refused just like one that names a point nobody created.
  ASSERT_EQ(KGS_CreateGeoObjectEntry(GT_POINT, "OUTSIDE_POINT", 0, 0, 0, &changed, &local, &global,
                                     &unique),
            0);
  StrFreeF2(&unique, nullptr, 0);
  kvs_geometry_object p{};
  p.type = GT_POINT;
  ASSERT_EQ(KGS_SetData(global, &p), 0);
  std::string bigRow = "1001";
  std::string manyGrids = "101\n";
  std::string manyRows = "1\nG\n1\n1001\n";
  // A text gives the number of grids, then for each grid a name, its kind and its number of rows,
  // and for each row a point count and the names. UNDEF may stand in for a point. 101 grids, 1001
  // rows or 1001 points in a row are too many.
  const struct {
    std::string text;
    int code;
  } cases[] = {
      {"1\nG\n1\n2\n2 KT_CONT_POINT1 UNDEF\n1 KT_CONT_POINT2\n", 0},
      {"1\nG\n4\n1\n3 KT_CONT_POINT1\nKT_CONT_POINT2 KT_CONT_POINT3\n", 0},  // names run on
      {"0\n", 11},
      {manyGrids, 11},
      {manyRows, 11},
      {"1\nG\n1\n1\n" + bigRow + " UNDEF\n", 11},
      {"1\nG\n1\n1\n1 OUTSIDE_POINT\n", 11},
      {"1\nG\n1\n1\n1 NO_SUCH_POINT\n", 11},
      {"1\n", 11},  // no name line
      {"1\nG\n1\n0\n", 11},
      {"1\nG\n1\n1\n2 KT_CONT_POINT1\n", 11},
  };
  for (const auto& c : cases) {
    TamberContourGridList list{};
    EXPECT_EQ(KTCont_ReadGridsFile(dir_.write("g.txt", c.text).c_str(), &list), c.code)
        << c.text.substr(0, 40);
    // A refused file must not leave a half-filled list behind.
    EXPECT_EQ(list.count > 0, c.code == 0);
    DestroyTamberContourGridListCont(&list);
  }
  TamberContourGridList list{};
  EXPECT_EQ(KTCont_ReadGridsFile((dir_.path() + "/none").c_str(), &list), 10);
  // A list that already has a count is not read into. The answer is 102 and not 11, although g.txt
  // still holds the last refused text, so the list is checked before the content.
  TamberContourGridList full{1, nullptr};
  EXPECT_EQ(KTCont_ReadGridsFile((dir_.path() + "/g.txt").c_str(), &full), 102);
  // With the contour's geometry deleted, the names have nothing to refer to. This gives 70, again
  // ahead of the content's own error.
  KTCont_process_DeleteDefaultGeometry();
  EXPECT_EQ(KTCont_ReadGridsFile((dir_.path() + "/g.txt").c_str(), &list), 70);
}

// ---------------------------------------------------------------- window

TEST(ContourWindowCodes, CodesToMessages) {
  // A known code mostly becomes 800 plus the code, as 6 becomes 806 and 104 becomes 904. 100 and
  // 101 have messages of their own, and codes in the gaps, such as 12, 83, 118 or -1, fall back to
  // message 1.
  const struct {
    int code;
    long message;
  } cases[] = {{0, 0},   {1, 801},  {6, 806},   {11, 811},  {12, 1},   {30, 830}, {32, 832},
               {33, 1},  {50, 850}, {51, 851},  {70, 870},  {82, 882}, {83, 1},   {100, 8},
               {101, 3}, {102, 1},  {103, 903}, {104, 904}, {118, 1},  {-1, 1}};
  for (const auto& c : cases) EXPECT_EQ(KV_KTC_MessageNumber(c.code), c.message) << c.code;
}

class ContourWindowTest : public ContourTest {
 protected:
  void SetUp() override {
    ContourTest::SetUp();
    if (HasFatalFailure()) return;
    PressBox(1);
    ASSERT_EQ(KV_KTC_TamberContourOpen(), 0);
  }
  void TearDown() override {
    // The contour keeps its state outside the fixture, so it is reset while the scene it refers to
    // still exists.
    KV_KTC_TamberContourReset(1);
    // The copies' layer, which a reset keeps, back to the first.
    KTCont_process_DefineLayerForContactContour(0);
    KV_ClearUpdateRegistry();
    ContourTest::TearDown();
  }
  bool Exists(const std::string& name) {
    unsigned long local = 0, global = 0;
    long type = 0, notFound = 1;
    KGS_GetTypeAndIdsByName(name.c_str(), &local, &type, &global, &notFound);
    return !notFound;
  }
  std::string Surface(long n, int grid) {
    return "CC_SURFACE_" + std::to_string(n) + "_" + std::to_string(grid);
  }
  // What the user's manikin is: joint angles, position, body dimensions.
  struct Snapshot {
    // Compared with ==, without a tolerance: restoring the manikin has to bring back the very same
    // numbers, not nearly the same ones.
    std::vector<double> angles;
    t3DPoint root{};
    std::vector<double> measures;
    bool operator==(const Snapshot& o) const {
      return angles == o.angles && root.x == o.root.x && root.y == o.root.y && root.z == o.root.z &&
             measures == o.measures;
    }
  };
  Snapshot Take() {
    Snapshot s;
    tListObject list{};
    EXPECT_EQ(KVS_GetJointAngleList(man_, &list.joints), KVSERR_OK);
    for (int i = 0; i < list.joints.count; ++i)
      for (int k = 0; k < 3; ++k) s.angles.push_back(list.joints.angles[i][k]);
    DestroyListObjectCont(&list, LT_JOINTS);
    EXPECT_EQ(KVS_GetBodyPointCoords(man_, Id(MPM_BODYPOINT, "GHZ"), &s.root), KVSERR_OK);
    t3DPoint p{};
    // These points depend on the body's dimensions as well as on its posture. With equal angles
    // and an equal root, a difference here points to changed dimensions.
    for (const char* point : {"PKSP", "GSPR", "GHAR", "GSL"}) {
      EXPECT_EQ(KVS_GetBodyPointCoords(man_, Id(MPM_BODYPOINT, point), &p), KVSERR_OK);
      s.measures.insert(s.measures.end(), {p.x, p.y, p.z});
    }
    return s;
  }
  bool Box(const char* path) {
    return BdmGetBoolean(Id((std::string("W_KV_KorvelSitztMain.") + path).c_str()), DMA_active, 0);
  }
};

TEST_F(ContourWindowTest, ActivateFollowDeactivateReactivate) {
  EXPECT_TRUE(BdmGetBoolean(Id("W_KV_KorvelSitztMain"), DMA_visible, 0));
  const Snapshot user = Take();
  ASSERT_EQ(KV_KTC_TamberContourActivate(0), 0);
  EXPECT_TRUE(Box("GB_Contour.CB_ContactContourVisible"));
  EXPECT_EQ(KV_KTC_TamberContourIsActivated(), 1);
  EXPECT_TRUE(Take() == user) << "the manikin is back in the user's state";
  // Every drawing raises the counter by one, so it tells how often the contour was built: n after
  // activation, n + 1 after the posture change, still n + 1 after an update while deactivated, and
  // n + 2 after the new initialisation.
  long n = KTCont_process_SurfaceCounter();
  EXPECT_TRUE(Exists("KTC_MAIN_BACK_PELVIS")) << "the main surface carries its grid's name";
  EXPECT_FALSE(Exists("KT_CONT_POINT1")) << "the surface mode drops the points";
  // A posture change redraws the contour through the registered update.
  SetAngles("GKNR", 0, 30, 0);
  KV_UpdateAnalysis(KV_UPD_POSTURE);
  EXPECT_EQ(KTCont_process_SurfaceCounter(), n + 1);
  EXPECT_TRUE(Exists("CONTACT_CONTOUR_" + std::to_string(n + 1)));
  // Deactivated: the surfaces go, the update no longer runs.
  ASSERT_EQ(KV_KTC_TamberContourDeActivate(), 0);
  EXPECT_FALSE(Exists("KTC_MAIN_BACK_PELVIS"));
  KV_UpdateAnalysis(KV_UPD_POSTURE);
  EXPECT_EQ(KTCont_process_SurfaceCounter(), n + 1);
  // Initialising again with the points box unchanged only re-activates.
  ASSERT_EQ(KV_KTC_TamberContourInit(0), 0);
  EXPECT_EQ(KTCont_process_SurfaceCounter(), n + 2);
  EXPECT_EQ(KV_KTC_TamberContourIsActivated(), 1);
  EXPECT_TRUE(Exists("KTC_MAIN_BACK_PELVIS"));
  // Clear-all resets the contour and closes the window.
  KV_KTC_TamberContourNew(nullptr);
  EXPECT_EQ(KV_KTC_TamberContourIsInitialised(), 0);
  EXPECT_FALSE(Exists("KTC_MAIN_BACK_PELVIS"));
  EXPECT_FALSE(BdmGetBoolean(Id("W_KV_KorvelSitztMain"), DMA_visible, 0));
  EXPECT_FALSE(Box("GB_Contour.CB_ContactContourVisible"));
}

TEST_F(ContourWindowTest, StaticCopyOnTheDefinedLayer) {
  BdmSetString(Id("W_KV_KorvelSitztMain.GB_ContourGeometry.ET_LayerNum"), DMA_content, 0, "1");
  // The layer has to be taken over from the text field before the copy is made, because the copy
  // goes onto the layer defined at that moment.
  ASSERT_EQ(KV_KTC_TamberContourSetLayer(), 0);
  ASSERT_EQ(KV_KTC_TamberContourGeomCreate(), 0);
  const long n = KTCont_process_SurfaceCounter();
  // Making a copy does not switch on the contour that follows the manikin.
  EXPECT_EQ(KV_KTC_TamberContourIsActivated(), 0);
  unsigned long local = 0, global = 0;
  // layer starts at -1, so the comparison with 1 can only hold if the store filled it in.
  long type = 0, notFound = 1, layer = -1;
  KGS_GetTypeAndIdsByName(Surface(n, 2).c_str(), &local, &type, &global, &notFound);
  ASSERT_FALSE(notFound);
  KGS_GetTypeAndLayer(global, &type, &layer);
  EXPECT_EQ(layer, 1);
  // The copy stays behind a reset and no longer follows the manikin.
  KV_KTC_TamberContourReset(0);
  SetAngles("GKNR", 0, 30, 0);
  KV_UpdateAnalysis(KV_UPD_POSTURE);
  EXPECT_TRUE(Exists(Surface(n, 1)));
  EXPECT_EQ(KTCont_process_SurfaceCounter(), n);
}

TEST_F(ContourWindowTest, LayerTextsAndHelpTopics) {
  const DM_ID text = Id("W_KV_KorvelSitztMain.GB_ContourGeometry.ET_LayerNum");
  // Letters, an empty text and a fraction are not layer numbers. Each is refused with message 904,
  // and the field goes back to "0".
  for (const char* bad : {"12a", "", "1.5"}) {
    BdmSetString(text, DMA_content, 0, bad);
    EXPECT_EQ(KV_KTC_TamberContourSetLayer(), 1) << bad;
    EXPECT_EQ(std::string(BdmGetStringEx(text, DMA_content, 0, 0)), "0") << bad;
    ASSERT_FALSE(shown_.lines.empty());
    EXPECT_EQ(shown_.lines[0], BdmGetStringEx(Id("TX_KV_INFO_KS_904"), DMA_text, 0, 0)) << bad;
  }
  // A proper whole number can be refused as well. Here the message must contain the number itself,
  // and the field again returns to "0".
  BdmSetString(text, DMA_content, 0, "4711");
  EXPECT_EQ(KV_KTC_TamberContourSetLayer(), 1);
  EXPECT_NE(shown_.lines.at(0).find("4711"), std::string::npos) << shown_.lines.at(0);
  EXPECT_EQ(std::string(BdmGetStringEx(text, DMA_content, 0, 0)), "0");
  for (int topic = 1; topic <= 14; ++topic) {
    ASSERT_EQ(KV_KorvelSitztSetHelpTopic(topic), 0) << topic;
    char name[40];
    std::snprintf(name, sizeof name, "TX_KV_KSitzt_HelpTitle%03d", topic);
    EXPECT_EQ(std::string(BdmGetStringEx(Id("W_KV_KorvelSitztHelp.ST_HelpTitle"), DMA_text, 0, 0)),
              BdmGetStringEx(Id(name), DMA_text, 0, 0));
    const DM_ID list = Id("W_KV_KorvelSitztHelp.LB_Help");
    std::snprintf(name, sizeof name, "TX_KV_KSitzt_HelpText%03d", topic);
    const std::string text = BdmGetStringEx(Id(name), DMA_text, 0, 0);
    // A text with two line breaks has three lines, hence the 1 added. The list's contents are
    // counted from 1, so entry 1 is the first line, while the topic number is kept at user data
    // index 0.
    const auto lines = std::count(text.begin(), text.end(), '\n') + 1;
    ASSERT_EQ(BdmGetInteger(list, DMA_itemcount, 0), lines) << topic;  // one entry per line
    EXPECT_EQ(text.substr(0, text.find('\n')), BdmGetStringEx(list, DMA_content, 1, 0));
    EXPECT_EQ(BdmGetInteger(list, DMA_userdata, 0), topic);
  }
  // Topics run from 1 to 14; the numbers just outside are refused with 23.
  EXPECT_EQ(KV_KorvelSitztSetHelpTopic(0), 23);
  EXPECT_EQ(KV_KorvelSitztSetHelpTopic(15), 23);
}

TEST_F(ContourWindowTest, ModelStructureTexts) {
  // Starts as null and is then passed in again with the earlier text, which the second call frees.
  // It must therefore always be null or a text from this function, and the caller frees the last
  // one.
  char* text = nullptr;
  EXPECT_EQ(KV_InqModelStructureStr(nullptr), 3);
  ASSERT_EQ(KV_InqModelStructureStr(&text), 0);
  EXPECT_STREQ(text, "m0597m5u");
  tManDefinition definition{GENDER_WOMAN, MODEL_M0597};
  tManCreationParams typology{};
  typology.mode = MDT_TYPOLOGY;
  typology.height.typologyHeight = TH_MEDIUM_BODY_HEIGHT;
  typology.typologyCorpulence = TC_MEDIUM_WAIST;
  typology.typologyProportion = TP_MEDIUM_TORSO;
  typology.ageGroup = AGE_ALL;
  typology.nation = NATION_USA;
  typology.accelerationYear = 2012;
  long woman = 0;
  ASSERT_EQ(KV_CreateManikin("Woman", &definition, &typology, "", &woman), 0);
  ASSERT_EQ(KVS_SetActiveManikin(woman), KVSERR_OK);
  ASSERT_EQ(KV_InqModelStructureStr(&text), 0);  // the old text is freed
  // Only the letter after the digits differs from the man's text: f in place of m.
  EXPECT_STREQ(text, "m0597f5u");
  StrFreeF2(&text, nullptr, 0);
}

// A child greys the contour out and hides its window; an adult makes the
// items sensitive again and leaves the window closed.
TEST_F(ContourWindowTest, ChildManikinSwitchesTheItems) {
  // The contour is switched on first, so that the change to the child has surfaces and a ticked
  // box to take away.
  ASSERT_EQ(KV_KTC_TamberContourActivate(0), 0);
  tManDefinition definition{GENDER_CHILD, MODEL_M0597};
  tManCreationParams typology{};
  typology.mode = MDT_TYPOLOGY;
  typology.height.typologyHeight = TH_MEDIUM_BODY_HEIGHT;
  typology.typologyCorpulence = TC_MEDIUM_WAIST;
  typology.typologyProportion = TP_MEDIUM_TORSO;
  typology.ageGroup = AGE_CHILD;
  typology.nation = NATION_USA;
  typology.childAge = 72;
  typology.accelerationYear = 2012;
  long child = 0;
  ASSERT_EQ(KV_CreateManikin("Child", &definition, &typology, "", &child), 0);
  ASSERT_EQ(KVS_SetActiveManikin(child), KVSERR_OK);
  // Making another manikin active is not enough for the test; this call is what updates the menu
  // items and the window.
  KV_KorvelSitztManikinChanged(0);
  const DM_ID item = Id("W_KV_Main.ME_Toolkit.MI_KSitztContactContItem");
  ASSERT_NE(item, 0u);
  EXPECT_FALSE(BdmGetBoolean(item, DMA_sensitive, 0));
  EXPECT_FALSE(BdmGetBoolean(Id("W_KV_Main.ME_Toolkit.MI_LoadDistribution"), DMA_sensitive, 0));
  EXPECT_FALSE(BdmGetBoolean(Id("W_KV_KorvelSitztMain"), DMA_visible, 0));
  EXPECT_EQ(KV_KTC_TamberContourIsActivated(), 0);
  EXPECT_FALSE(Exists("KTC_MAIN_BACK_PELVIS"));
  EXPECT_FALSE(Box("GB_Contour.CB_ContactContourVisible"));
  ASSERT_EQ(KVS_SetActiveManikin(man_), KVSERR_OK);
  KV_KorvelSitztManikinChanged(0);
  EXPECT_TRUE(BdmGetBoolean(item, DMA_sensitive, 0));
  EXPECT_FALSE(BdmGetBoolean(Id("W_KV_KorvelSitztMain"), DMA_visible, 0));
}

// Every failure puts the user's manikin back as it was and leaves nothing
// following it.
TEST_F(ContourWindowTest, FailuresRestoreTheManikin) {
  SetAngles("GBL", 3, 0, 0);  // the posture check refuses it (6)
  const Snapshot bent = Take();
  // The window's function answers 1 for this failure as for the next one. The cause shows only in
  // the message: the posture check's 6 becomes text 806.
  EXPECT_EQ(KV_KTC_TamberContourActivate(0), 1);
  EXPECT_TRUE(Take() == bent);
  EXPECT_EQ(KV_KTC_TamberContourIsActivated(), 0);
  EXPECT_FALSE(Box("GB_Contour.CB_ContactContourVisible"));
  EXPECT_EQ(shown_.lines.at(0), BdmGetStringEx(Id("TX_KV_INFO_KS_806"), DMA_text, 0, 0));
  SetAngles("GBL", 0, 0, 0);
  // A contour folder without its geometry fails after the default state.
  std::filesystem::create_directories(dir_.path() + "/tambercontour");
  for (const char* sub : {"data", "model"})
    std::filesystem::copy(kContour + "/tambercontour/" + sub,
                          dir_.path() + "/tambercontour/" + sub);
  Point(dir_.path());
  // The manikin is moved and its knee bent, so a restore that forgot either the position or the
  // angles would be noticed.
  Translate({100, 50, 0});
  SetAngles("GKNR", 0, 40, 0);
  const Snapshot user = Take();
  EXPECT_EQ(KV_KTC_TamberContourActivate(0), 1);
  EXPECT_TRUE(Take() == user);
  EXPECT_EQ(shown_.lines.at(0), BdmGetStringEx(Id("TX_KV_INFO_KS_872"), DMA_text, 0, 0));
  EXPECT_EQ(KV_KTC_TamberContourIsActivated(), 0);
  // After a failure nothing may be left registered: the posture update must not draw a contour, so
  // the counter has to stay where it is.
  const long n = KTCont_process_SurfaceCounter();
  KV_UpdateAnalysis(KV_UPD_POSTURE);
  EXPECT_EQ(KTCont_process_SurfaceCounter(), n);
  EXPECT_FALSE(Exists("KTC_CONTACT_CONTOUR"));
}

// The user stops the computation in the progress window and confirms: 118,
// the manikin as it was, nothing left.
DM_Boolean ContourAbortPressed(DM_UInt, const DM_Value*, DM_Value* retval) {
  // Stands in for the dialog's abort function and passes the press on. The caller may want no
  // result, so retval is filled only when it is given.
  if (retval) {
    retval->type = DT_integer;
    retval->value.integer = KV_UpdateProgressAbort(1);
  }
  return DM_TRUE;
}

TEST_F(ContourWindowTest, StoppedInitialisation) {
  static const DM_FuncMap kAbort[] = {{"KV_UpdateProgressAbort", ContourAbortPressed, nullptr}};
  DM_BindFunctions(kAbort, 1, 0, 0, 0);
  SetAngles("GKNR", 0, 40, 0);
  const Snapshot user = Take();
  // The abort button pressed while the computation runs.
  int calls = 0;
  // Answers the confirmation box with its first button and counts how often it is asked; exactly
  // one question is expected.
  answer_ = [&calls](DM_ID box) {
    ++calls;
    DM_QueueEvent(DM_PathToID(box, "PB_Button1"), DM_EV_select, 0);  // Yes
  };
  // Queued before the call, because the initialisation does not return until it has finished or
  // been stopped. The press is then waiting when the computation handles events.
  DM_QueueEvent(Id("W_KV_UpdateProgress.PB_Abort"), DM_EV_select, 0);
  EXPECT_EQ(KV_KTC_TamberContourInit(1), 118);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(Take() == user);
  EXPECT_EQ(KV_KTC_TamberContourIsActivated(), 0);
  EXPECT_FALSE(Exists("KTC_CONTACT_CONTOUR"));
  // Withdraws the abort request, which would otherwise carry over to the next computation.
  KV_UpdateProgressAbort(0);
}

// The seat interaction's reference points: the contour's points on the
// manikin, following it.
TEST_F(ContourWindowTest, ReferencePointsForTheSeatInteraction) {
  const Snapshot user = Take();
  ASSERT_EQ(KV_KTC_CreateRefPoints(1, 0), 0);
  EXPECT_TRUE(Take() == user);
  unsigned long local = 0, global = 0;
  long type = 0, notFound = 1;
  KGS_GetTypeAndIdsByName("KT_CONT_POINT1", &local, &type, &global, &notFound);
  ASSERT_FALSE(notFound);
  kvs_geometry_object r{};
  // The id is kept for the second reading below. The point is moved in place and not made anew, so
  // the same id must show the shifted position.
  ASSERT_EQ(KGS_GetData(GT_POINT, local, &r), 0);
  const t3DPoint before = r.data.point;
  DestroyGeoObjCont(&r);
  Translate({0, 200, 0});
  ASSERT_EQ(KV_KTC_CreateRefPoints(1, 0), 0);
  ASSERT_EQ(KGS_GetData(GT_POINT, local, &r), 0);
  // Only y changes, by the 200 that the manikin was moved; the point keeps its place on the body.
  ExpectNear(r.data.point, {before.x, before.y + 200, before.z}, 1e-6, "moved");
  DestroyGeoObjCont(&r);
  EXPECT_EQ(KV_KTC_DeleteRefPoints(), 0);
  EXPECT_FALSE(Exists("KT_CONT_POINT1"));
}

}  // namespace KORVEL_UNITY_ID
