/*
 * Checks how the road raster classes apparent angular velocities, against values the tests work
 * out themselves. Road builds the geometry, and kCurve supplies speed, curve radius and the two
 * thresholds. A computeORInformation call has to come before the face boundaries and the OBJ
 * export, because it gives the mesh vertices the class by which those select. The geometry checks
 * rebuild the road plane and the areas by hand, and the picture's size is read by a separate
 * program started through RunInto.
 */
#include "misc/sight/optical_resolution.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>

#include "misc/sight/polygon_measures.h"

// POSIX leaves this declaration to the program; RunInto passes it on so that the child gets this
// process's environment.
extern char** environ;

namespace KORVEL_UNITY_ID {

using ORM = OpticalResolutionRasterMesh;

// The eye is 1200 mm above a road at height 0. The raster reaches 3000 ahead and 1500 + 2000 =
// 3500 across.
tRoadPlane Road(double inclination = 0, double raster = 100) {
  return tRoadPlane{{0, 0, 1200}, 0, inclination, 3000, 1500, 2000, raster};
}

// Over the 3 m x 3.5 m raster the velocities run from about 2.6 to 17 rad/s.
const tOpticalResolutionDefinitionData kCurve{20, 30000, 4, 8};

// An eye too close to the plane is refused on either side of it: 0.00005 throws, 0.001 does not.
// An eye 300 below the road is accepted and its height comes out positive. In the last case the
// road tilts by 30 degrees but still passes through the eye at the origin, so the distance remains
// zero.
TEST(OpticalResolutionRasterMesh, EyeOnTheRoadIsRefused) {
  struct Case {
    double eyeZ, inclination;
    bool refused;
  } cases[] = {{0, 0, true},      {0.00005, 0, true}, {-0.00005, 0, true},
               {0.001, 0, false}, {-300, 0, false},   {0, 30, true}};
  for (const Case& c : cases) {
    tRoadPlane road = Road(c.inclination, 500);
    road.eyePoint = t3DPoint{0, 0, c.eyeZ};
    try {
      ORM orm(road);
      EXPECT_FALSE(c.refused) << c.eyeZ;
      EXPECT_NEAR(orm.eyeHeight(), std::fabs(c.eyeZ), 1e-12);
    } catch (const char* text) {
      // The refusal is thrown as a C string, so a handler for std::exception would miss it.
      EXPECT_TRUE(c.refused) << c.eyeZ;
      EXPECT_STREQ(text, "Distance eyepoint to road plane is zero!");
    }
  }
}

TEST(OpticalResolutionRasterMesh, NoticeableVelocity) {
  const ORM orm(Road(0, 500));
  // The eye's foot moves at the vehicle's speed at the eye height's distance.
  EXPECT_NEAR(orm.computeNoticeableVelocity(0, 0, kCurve), 20000.0 / 1200, 1e-9);
  // The negative radius bends the curve the other way. At the eye's foot that makes no difference:
  // 20 m/s is 20000 mm/s, and 20000 / 1200 gives 16.67 rad/s for both.
  const tOpticalResolutionDefinitionData left{20, -30000, 0, 1};
  EXPECT_NEAR(orm.computeNoticeableVelocity(0, 0, left), 20000.0 / 1200, 1e-9);
  // Finite where the angles are set by hand, and next to those places.
  const double R = kCurve.curveRadius;
  // The lines y = 0 and y = R are hit exactly and then approached to within 0.00005 and 0.001,
  // where a division by a vanishing distance would show up as infinity or NaN. The last point is
  // an ordinary one.
  const double points[][2] = {{-1000, 0},     {-1000, 0.00005},   {-1000, -0.00005},
                              {-1000, 0.001}, {-1000, R},         {-1000, R + 0.00005},
                              {0, R},         {-1000, R - 0.001}, {-5000, 2000}};
  for (const auto& p : points) {
    const double w = orm.computeNoticeableVelocity(p[0], p[1], kCurve);
    EXPECT_TRUE(std::isfinite(w)) << p[0] << " " << p[1];
    EXPECT_GE(w, 0);
  }
  // Farther ahead the road moves more slowly through the view.
  EXPECT_GT(orm.computeNoticeableVelocity(-1000, 0, kCurve),
            orm.computeNoticeableVelocity(-10000, 0, kCurve));
}

// Thresholds at 0 and DBL_MAX switch a class off, since no velocity lies below 0 or above DBL_MAX.
// With 4 and 8 both classes must occur, because the raster's velocities reach from below 4 to
// above 8.
TEST(OpticalResolutionRasterMesh, ClassesAndThresholds) {
  ORM orm(Road());
  struct Case {
    double lower, upper;
    bool motionless, hazy;
  } cases[] = {{0, DBL_MAX, false, false},
               {0, 8, false, true},
               {4, DBL_MAX, true, false},
               {4, 8, true, true}};
  for (const Case& c : cases) {
    const tOpticalResolutionDefinitionData data{20, 30000, c.lower, c.upper};
    ASSERT_EQ(orm.computeORInformation(data, nullptr, nullptr), MVA_OK);
    bool motionless = false, hazy = false;
    for (const auto& v : orm.mesh()->vertices()) {
      const double w = orm.computeNoticeableVelocity(v.second.point.x, v.second.point.y, data);
      // Class 2 is above the upper threshold and class 1 below the lower one. Both comparisons are
      // strict, so a velocity equal to a threshold gets 0.
      const long expected = w > c.upper ? 2 : w < c.lower ? 1 : 0;
      ASSERT_EQ(v.second.objectIndex, expected);
      motionless = motionless || expected == 1;
      hazy = hazy || expected == 2;
    }
    EXPECT_EQ(motionless, c.motionless) << c.lower << " " << c.upper;
    EXPECT_EQ(hazy, c.hazy);
  }
}

// The corners and the faces lie on the (inclined) road plane, at the raster's
// own distances.
TEST(OpticalResolutionRasterMesh, ViewVerticesAndFacesOnTheRoad) {
  for (const double inclination : {0.0, 5.0, -8.0}) {
    tRoadPlane road = Road(inclination);
    road.roadHeight = 150;
    ORM orm(road);
    const double t = inclination * M_PI / 180;
    // Normal of the plane through (0, 0, roadHeight), tilted about the y axis. At 5 degrees the
    // road falls by 3000 * sin(5°), about 261.5, from the near edge to the far one.
    const t3DVector n{std::sin(t), 0, -std::cos(t)};
    const double d = n.z * road.roadHeight;
    auto onPlane = [&](const t3DPoint& p) { return n.x * p.x + n.y * p.y + n.z * p.z - d; };
    t3DPoint v[4];
    ASSERT_EQ(orm.getViewVertices(v[0], v[1], v[2], v[3]), MVA_OK);
    for (const t3DPoint& p : v) EXPECT_NEAR(onPlane(p), 0, 1e-9) << inclination;
    // The length is measured along the slope, so it stays 3000 at each inclination; the horizontal
    // part alone would shrink with the cosine.
    EXPECT_NEAR(std::hypot(v[1].x - v[0].x, v[1].z - v[0].z), 3000, 1e-9);
    EXPECT_NEAR(v[3].y - v[0].y, 3500, 1e-9);
    EXPECT_LT(v[1].x, v[0].x);  // ahead is -x

    // Everything hazy: one face, the whole raster.
    ASSERT_EQ(orm.computeORInformation({20, 30000, 0, 0}, nullptr, nullptr), MVA_OK);
    std::vector<MirrorTriangleMesh::tFace> all;
    ASSERT_EQ(orm.computeFaceBoundaries(OR_AREA_HAZINESS, all, false, true, true), MVA_OK);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_NEAR(calculateArea(all[0]), 3000.0 * 3500.0, 1e-6);

    ASSERT_EQ(orm.computeORInformation(kCurve, nullptr, nullptr), MVA_OK);
    // The list starts with one empty face, so the check tells an untouched list from a cleared one
    // as well as from one that grew.
    std::vector<MirrorTriangleMesh::tFace> none{{}};
    EXPECT_EQ(orm.computeFaceBoundaries(OR_AREA_NONE, none, false, true, false), MVA_OK);
    EXPECT_TRUE(none.size() == 1 && none[0].empty());  // nothing added
    // Haziness near the eye: the faces' area is that of the region's
    // triangles (a rigid map onto the road).
    std::vector<MirrorTriangleMesh::tFace> faces;
    ASSERT_EQ(orm.computeFaceBoundaries(OR_AREA_HAZINESS, faces, false, true, false), MVA_OK);
    ASSERT_FALSE(faces.empty());
    double area = 0;
    for (const auto& face : faces) {
      area += calculateArea(face);
      for (const auto& ring : face)
        for (const t3DPoint& p : ring) ASSERT_NEAR(onPlane(p), 0, 1e-6);
    }
    double expected = 0;
    const MirrorTriangleMesh& mesh = *orm.mesh();
    for (const tMirrorTriangle& tri : mesh.triangles()) {
      bool all = true;
      // A triangle belongs to the region when its three corners are hazy; one with mixed corners
      // adds nothing to the expected area.
      for (long k : tri.vertex) all = all && mesh.vertices()[k].objectIndex == OR_AREA_HAZINESS;
      if (!all) continue;
      const t3DPoint& a = mesh.vertices()[tri.vertex[0]].point;
      const t3DPoint& b = mesh.vertices()[tri.vertex[1]].point;
      const t3DPoint& c = mesh.vertices()[tri.vertex[2]].point;
      // Half the cross product in the raster's own x and y. The mesh is flat there, so the
      // inclination does not enter.
      expected += std::fabs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) / 2;
    }
    // The tolerance is relative because the areas are in square millimetres: a region of 2000000
    // may differ by 2.
    EXPECT_NEAR(area, expected, 1e-6 * expected) << inclination;
  }
}

// Runs the program with its standard output into `out`; its exit code.
int RunInto(const std::vector<std::string>& args, const std::string& out) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char*> argv;
  // The pointers borrow the strings in args, which outlive the spawn call. The list must end in a
  // null pointer.
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(OpticalResolutionRasterMesh, PgmReadByAnIndependentReader) {
  const ORM orm(Road(0, 500));
  const std::string path = ::testing::TempDir() + "optical_resolution.pgm";
  const std::string info = ::testing::TempDir() + "optical_resolution.txt";
  struct Case {
    double minimum, maximum;
  } cases[] = {{0, 1e9}, {0, 50}, {1e9, 2e9}};
  for (const Case& c : cases) {
    ::testing::internal::CaptureStdout();
    // The picture's step of 250 is an argument of its own: the mesh's raster of 500 would give 7 x
    // 8 samples, not 13 x 15.
    orm.writePGM(path, 3000, 1500, 2000, 250, kCurve, c.minimum, c.maximum);
    const std::string said = ::testing::internal::GetCapturedStdout();
    // 12 steps ahead, 6 + 8 across.
    ASSERT_EQ(RunInto({"identify", "-format", "%w %h", path}, info), 0);
    std::ifstream in(info);
    int w = 0, h = 0;
    in >> w >> h;
    // Samples lie on both edges, so 12 steps make 13 columns and 14 steps make 15 rows.
    EXPECT_EQ(w, 13);
    EXPECT_EQ(h, 15);
    // The maximum value line holds every sample.
    std::ifstream pgm(path);
    std::string magic, comment;
    std::getline(pgm, magic);
    EXPECT_EQ(magic, "P2");
    // Three comment lines follow the magic number; the variable ends up holding the third.
    for (int k = 0; k < 3; ++k) std::getline(pgm, comment);
    EXPECT_EQ(comment, "# Please adjust maximum value (100)");
    int cols = 0, rows = 0, maxval = 0;
    pgm >> cols >> rows >> maxval;
    int largest = 0, count = 0, value = 0;
    while (pgm >> value) {
      largest = std::max(largest, value);
      ++count;
    }
    EXPECT_EQ(count, cols * rows);
    EXPECT_LE(largest, maxval);
    // The maximum line starts at 100 and rises with the largest sample, since a PGM sample must
    // not exceed it.
    EXPECT_EQ(maxval, std::max(100, largest));
    if (c.maximum > 1e8 && c.minimum == 0) {
      EXPECT_GT(largest, 100);  // the case the maximum line must follow
    }
    // Velocities below the minimum are written as 0, and none comes near 1e9.
    if (c.minimum > 1e8) {
      EXPECT_EQ(largest, 0);
    }
    EXPECT_NE(said.find("(max. value = " + std::to_string(largest) + ")"), std::string::npos)
        << said;
  }
  // A file that cannot be created: the error line, and nothing else.
  ::testing::internal::CaptureStdout();
  orm.writePGM(::testing::TempDir() + "no/such/dir/x.pgm", 3000, 1500, 2000, 250, kCurve, 0, 1);
  const std::string said = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(said, "*** ERROR opening " + ::testing::TempDir() + "no/such/dir/x.pgm for writing!\n");
}

// The callback is a plain function and counts here, so the count has to be reset before a run.
int gReports = 0;
void CancelAtThird(float, int* cancel) {
  if (++gReports == 3) *cancel = 1;
}

TEST(OpticalResolutionRasterMesh, CancelKeepsTheRest) {
  ORM orm(Road(0, 25));
  // A raster of 25 gives 121 x 141 = 17061 vertices, enough to leave some unprocessed when the
  // third report cancels at vertex 1000.
  ASSERT_GT(orm.mesh()->vertices().size(), 1500u);
  for (const auto& v : orm.mesh()->vertices())
    orm.mesh()->setMirrorVertexInformation(v.first, 9, t3DPoint{0, 0, 0});
  gReports = 0;
  EXPECT_EQ(orm.computeORInformation(kCurve, CancelAtThird, nullptr), MVA_CANCELLED);
  // The 9 set beforehand is no class the computation assigns, so it marks the vertices from 1000
  // on as untouched.
  for (const auto& v : orm.mesh()->vertices())
    ASSERT_EQ(v.second.objectIndex == 9, v.first >= 1000) << v.first;
}

TEST(OpticalResolutionRasterMesh, RotationAndPointText) {
  // Relative to the centre, x becomes x cos + z sin and z becomes z cos - x sin, so a quarter turn
  // takes +x to -z and +z to +x. y is compared exactly because the rotation must not touch it.
  struct Case {
    t3DPoint point, centre;
    double angle;
    t3DPoint expected;
  } cases[] = {
      {{1, 0, 0}, {0, 0, 0}, M_PI / 2, {0, 0, -1}},
      {{0, 5, 1}, {0, 0, 0}, M_PI / 2, {1, 5, 0}},
      {{11, 2, 0}, {10, 0, 0}, M_PI, {9, 2, 0}},
      {{3, 1, 4}, {3, 0, 4}, 1.0, {3, 1, 4}},
  };
  std::vector<t3DPoint> polygon;
  for (const Case& c : cases) {
    t3DPoint p = c.point;
    ORM::rotateYPoint(p, c.centre, c.angle);
    EXPECT_NEAR(p.x, c.expected.x, 1e-12);
    EXPECT_EQ(p.y, c.expected.y);
    EXPECT_NEAR(p.z, c.expected.z, 1e-12);
  }
  polygon = {{1, 0, 0}, {0, 0, 1}};
  ORM::rotateYPolygon(polygon, t3DPoint{0, 0, 0}, M_PI / 2);
  EXPECT_NEAR(polygon[0].z, -1, 1e-12);
  EXPECT_NEAR(polygon[1].x, 1, 1e-12);
  std::ostringstream text;
  // The position is printed and the normal 7 8 9 is left out; the text ends in two spaces.
  text << tShadingPointWithNormale{1, 2.5, -3, 7, 8, 9};
  EXPECT_EQ(text.str(), "1 2.5 -3  ");
}

TEST(OpticalResolutionRasterMesh, VerticesOfOneAreaAsObj) {
  ORM orm(Road(0, 250));
  ASSERT_EQ(orm.computeORInformation(kCurve, nullptr, nullptr), MVA_OK);
  const std::string path = ::testing::TempDir() + "optical_hazy.obj";
  ::testing::internal::CaptureStdout();
  orm.writeVerticesAsOBJ(path, OR_AREA_HAZINESS);
  ::testing::internal::GetCapturedStdout();
  std::ifstream in(path);
  std::string line;
  long points = 0;
  while (std::getline(in, line)) points += line.rfind("v ", 0) == 0;
  long hazy = 0;
  for (const auto& v : orm.mesh()->vertices()) hazy += v.second.objectIndex == OR_AREA_HAZINESS;
  // Without a hazy vertex the comparison below would also hold for an empty file.
  EXPECT_GT(hazy, 0);
  EXPECT_EQ(points, hazy);
}

}  // namespace KORVEL_UNITY_ID
