// The triangle-mesh contour: a triangle under a point light casts its
// enlarged shadow (closed-form area) as one hull polyline and one face in
// the numbered groups; fifty random triangles give faces whose area is
// that of shapely's union of the same shadows; a second run numbers its
// groups 02; one undo takes a run back; the input errors; the projection's
// far side and horizon cases.
#include "app/motion/trianglemeshcontour.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "app/core/kvdlgutil.h"
#include "app/core/undoredo.h"
#include "app/tests/geoenv_fixture.h"
#include "base/memory.h"
#include "geom/kgs.h"
#include "testsupport/external_tools.h"

namespace trianglemeshcontour_test {

// Gives each test the window, a plane FLOOR and an object NOPLANE of the wrong type. Tests fill
// the entries by text, run the computation and look its results up by name.
class TriangleMeshContourTest : public GeoEnvTest {
 protected:
  void SetUp() override {
    GeoEnvTest::SetUp();
    if (HasFatalFailure()) return;
    // The run number is kept between computations and ends up in the names of the results.
    // Resetting it here and in TearDown lets every test expect its first run to be 01.
    KV_TriangleMeshContourResetCounter();
    ASSERT_EQ(KV_TriangleMeshContourInit(), 0);
    unsigned long local = 0, global = 0;
    long changed = 0;
    char* unique = nullptr;
    ASSERT_EQ(KGS_Create(GT_PLANE, 0, "FLOOR", &changed, &local, &global, &unique), 0);
    // KGS_Create hands back an allocated name, which the caller has to free even when it is not
    // used.
    StrFreeF2(&unique, __FILE__, __LINE__);
    // This is the plane z = 0, so stored shadow points must have z = 0.
    ASSERT_EQ(set_Plane(global, 0, 0, 1, 0, 0, 0), 0);
    // Despite the member's name this is a point; the error cases use it by name where a plane or a
    // mesh is expected.
    line_ = MakePoint("NOPLANE", 5);
  }
  void TearDown() override {
    KV_TriangleMeshContourResetCounter();
    GeoEnvTest::TearDown();
  }
  void Set(const char* path, const std::string& text) {
    KV_SetStringNoRule(Id((std::string("W_KV_TriangleMeshContour.") + path).c_str()), DMA_content,
                       0, text.c_str());
  }
  void Centre(double x, double y, double z) {
    // std::to_string writes six decimals, which is exact for the whole numbers used here.
    Set("GB_Center.ET_x", std::to_string(x));
    Set("GB_Center.ET_y", std::to_string(y));
    Set("GB_Center.ET_z", std::to_string(z));
  }
  // A triangle list object of the triangles (three corners each).
  unsigned long Mesh(const char* name, const std::vector<t3DPoint>& corners) {
    ScopedGeoObject m;
    m.r.type = GT_TRIANGLE_LIST;
    tTriangleListData& t = m.r.data.triangleList;
    // Triangles share no corners: the list holds three points for each, so its length must be a
    // multiple of three.
    t.numOfPoints = static_cast<int>(corners.size());
    t.listOfPoints =
        static_cast<t3DPoint*>(MemAlloc0F2(corners.size() * sizeof(t3DPoint), __FILE__, __LINE__));
    t.numOfTriangles = t.numOfPoints / 3;
    t.listOfTriangles = static_cast<t3DTriangle*>(MemAlloc0F2(
        static_cast<std::size_t>(t.numOfTriangles) * sizeof(t3DTriangle), __FILE__, __LINE__));
    for (int k = 0; k < t.numOfPoints; ++k)
      t.listOfPoints[k] = corners[static_cast<std::size_t>(k)];
    // The vertices are pointers into the record's own point array, which must therefore be
    // allocated and stay in place. Triangle 1 takes points 3, 4 and 5.
    for (int i = 0; i < t.numOfTriangles; ++i)
      for (int j = 0; j < 3; ++j) t.listOfTriangles[i].vertices[j] = &t.listOfPoints[3 * i + j];
    long global = 0, local = 0;
    EXPECT_EQ(KV_UtilCreateGeoObjectWithNameOnAnyLayer(&m.r, 0, &global, &local, name, 0), 0);
    return static_cast<unsigned long>(global);
  }
  // The points of a polyline object.
  std::vector<t3DPoint> Polyline(const std::string& name) {
    ScopedGeoObject r;
    std::vector<t3DPoint> out;
    // A name that cannot be read as a polyline gives an empty vector.
    if (KGS_GetData(GT_POLYLINE, IdOf(name), &r.r) != 0) return out;
    for (int k = 0; k < r.r.data.polyline.numOfPoints; ++k)
      out.push_back(r.r.data.polyline.points[k]);
    return out;
  }
  std::string Father(const std::string& name) {
    unsigned long fl = 0, fg = 0;
    char* father = nullptr;
    KGS_GetFather(IdOf(name), &fl, &fg, &father);
    // The name is copied before it is freed; no father gives an empty text.
    std::string out = father ? father : "";
    StrFreeF2(&father, __FILE__, __LINE__);
    return out;
  }
  unsigned long line_ = 0;
};

// The sum does not close the ring itself, so the last point must repeat the first. The sign
// follows the direction of travel, hence fabs at the callers. For (0,0), (300,0), (0,300), (0,0)
// only the middle term counts: 0.5 * 90000 = 45000.
double Shoelace(const std::vector<t3DPoint>& p) {
  double a = 0;
  for (std::size_t k = 0; k + 1 < p.size(); ++k) a += p[k].x * p[k + 1].y - p[k + 1].x * p[k].y;
  return 0.5 * a;
}
// Counts the edges crossed by a ray from q towards larger x; an odd number means inside. An edge
// counts only if its ends lie on different sides of q.y, which also keeps horizontal edges and the
// repeated closing point out of the division.
bool Inside(const t3DPoint& q, const std::vector<t3DPoint>& ring) {
  bool in = false;
  for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++)
    if ((ring[i].y > q.y) != (ring[j].y > q.y) &&
        q.x < (ring[j].x - ring[i].x) * (q.y - ring[i].y) / (ring[j].y - ring[i].y) + ring[i].x)
      in = !in;
  return in;
}

TEST_F(TriangleMeshContourTest, ATriangleUnderTheLightCastsItsEnlargedShadow) {
  // The light 300 above the floor, the triangle 200 above it: the shadow is
  // the triangle scaled by 3 about the light's foot.
  Mesh("TRI", {{0, 0, 200}, {100, 0, 200}, {0, 100, 200}});
  Centre(0, 0, 300);
  Set("GB_ProjectionPlane.ET_Name", "FLOOR");
  Set("GB_ProjectionGeometry.ET_Name", "TRI");
  ASSERT_EQ(KV_TriangleMeshContourCompute(), 0);
  const std::vector<t3DPoint> hull = Polyline("HULL_POLY_01_01");
  // A closed triangle has four points, the first being repeated; additional points on its edges
  // would be accepted.
  ASSERT_GE(hull.size(), 4u);
  EXPECT_EQ(IdOf("HULL_POLY_01_02"), 0u) << "one hull polygon";
  // The factor is 300 / (300 - 200) = 3, so the area grows by 9, from 5000 to 45000.
  EXPECT_NEAR(std::fabs(Shoelace(hull)), 9 * 0.5 * 100 * 100, 1e-3);
  for (const t3DPoint& p : hull) EXPECT_NEAR(p.z, 0, 1e-9);
  // The run's top group HP01 holds one group for the polylines and one for the faces, and the
  // results lie in those.
  EXPECT_EQ(Father("HULL_POLY_01_01"), "HP_POLY_01_01");
  EXPECT_EQ(TypeOf(IdOf("HP_FACE_01_01_01")), GT_FACE);
  EXPECT_EQ(Father("HP_FACE_01_01_01"), "HP_FACE_01_01");
  EXPECT_EQ(Father("HP_POLY_01_01"), "HP01");
  EXPECT_EQ(Father("HP_FACE_01_01"), "HP01");
  // The next run numbers its groups 02; one undo takes it all back.
  ASSERT_EQ(KV_TriangleMeshContourCompute(), 0);
  EXPECT_NE(IdOf("HP02"), 0u);
  EXPECT_NE(IdOf("HULL_POLY_02_01"), 0u);
  // A run creates groups, polylines and faces, but all of them form a single undo step.
  ASSERT_EQ(KV_Undo(1), 0);
  for (const char* gone : {"HP02", "HP_POLY_02_02", "HULL_POLY_02_01", "HP_FACE_02_02"})
    EXPECT_EQ(IdOf(gone), 0u) << gone;
  EXPECT_NE(IdOf("HULL_POLY_01_01"), 0u) << "the first run stays";
}

TEST_F(TriangleMeshContourTest, RandomTrianglesCoverTheAreaOfShapelysUnion) {
  std::vector<t3DPoint> corners;
  // A fixed seed gives the same fifty triangles in every run, so a failure can be repeated.
  unsigned long long seed = 154;
  // A linear congruential generator that relies on unsigned arithmetic wrapping at 2^64. The upper
  // 53 bits divided by 2^53 give a double from 0 up to but not including 1.
  auto next = [&seed] {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(seed >> 11) / 9007199254740992.0;
  };
  for (int t = 0; t < 50; ++t) {
    // All heights lie from 100 to below 200, well under the light at 600, so every corner has a
    // finite shadow, enlarged by 1.2 to 1.5.
    const double x = 400 * next(), y = 400 * next(), z = 100 + 100 * next();
    for (int k = 0; k < 3; ++k) corners.push_back({x + 80 * next(), y + 80 * next(), z});
  }
  Mesh("MESH", corners);
  Centre(200, 200, 600);
  Set("GB_ProjectionPlane.ET_Name", "FLOOR");
  Set("GB_ProjectionGeometry.ET_Name", "MESH");
  ASSERT_EQ(KV_TriangleMeshContourCompute(), 0);
  // The stored outlines: outer rings less the holes inside them.
  std::vector<std::vector<t3DPoint>> rings;
  // Outlines are numbered without gaps from 01, so the first name that is not found ends the loop.
  for (int j = 1; IdOf("HULL_POLY_01_" + std::string(j < 10 ? "0" : "") + std::to_string(j)); ++j)
    rings.push_back(Polyline("HULL_POLY_01_" + std::string(j < 10 ? "0" : "") + std::to_string(j)));
  ASSERT_FALSE(rings.empty());
  double area = 0;
  int outer = 0;
  // Outlines of a union do not cross, so one vertex decides whether a whole ring lies inside
  // another. Even depth is an outer ring and adds its area, odd depth is a hole and subtracts it;
  // an island within a hole has depth 2 and adds again.
  for (std::size_t i = 0; i < rings.size(); ++i) {
    int depth = 0;
    for (std::size_t j = 0; j < rings.size(); ++j)
      if (j != i && Inside(rings[i][0], rings[j])) ++depth;
    area += (depth % 2 ? -1 : 1) * std::fabs(Shoelace(rings[i]));
    outer += depth % 2 ? 0 : 1;
  }
  EXPECT_NE(IdOf("HP_FACE_01_01_" + std::string(outer < 10 ? "0" : "") + std::to_string(outer)), 0u)
      << "a face per outer outline";
  // The peer: shapely's union of the same shadows.
  const std::string file = ::testing::TempDir() + "tmc_" + std::to_string(::getpid()) + ".txt";
  {
    // The enclosing block closes the stream, so the file is fully written before the script reads
    // it.
    std::ofstream out(file);
    // Seventeen significant digits bring each double back unchanged, so both sides work on the
    // same triangles.
    out.precision(17);
    for (const t3DPoint& p : corners) out << p.x << " " << p.y << " " << p.z << "\n";
  }
  const std::string script =
      "import sys\n"
      "from shapely.geometry import Polygon\n"
      "from shapely.ops import unary_union\n"
      "v=[list(map(float,l.split())) for l in open(sys.argv[1])]\n"
      "c=(200.0,200.0,600.0)\n"
      "def s(p):\n"
      "  k=c[2]/(c[2]-p[2])\n"
      "  return (c[0]+k*(p[0]-c[0]),c[1]+k*(p[1]-c[1]))\n"
      "print(repr(unary_union([Polygon([s(v[i]),s(v[i+1]),s(v[i+2])]) "
      "for i in range(0,len(v),3)]).area))\n";
  std::string output;
  const int rc = korvel_test::RunToolWithOutput({"/usr/bin/python3", "-c", script, file}, &output);
  // Removed before the result is looked at, so neither a skip nor a failed check leaves the file
  // behind.
  std::remove(file.c_str());
  if (rc != 0) GTEST_SKIP() << "no shapely: " << output;
  const double peer = std::stod(output);
  // The tolerance is relative, one millionth of the area.
  EXPECT_NEAR(area, peer, 1e-6 * peer);
}

TEST_F(TriangleMeshContourTest, InputErrors) {
  Mesh("TRI", {{0, 0, 200}, {100, 0, 200}, {0, 100, 200}});
  Centre(0, 0, 300);
  Set("GB_ProjectionGeometry.ET_Name", "TRI");
  // Each row spoils one input and keeps the others valid, so the result belongs to that input. An
  // unknown name gives 132 for plane and geometry alike, while an object of the wrong type gives
  // 47 as plane and 10061 as geometry.
  const struct {
    const char* centre;
    const char* plane;
    const char* geometry;
    int result;
  } cases[] = {
      {"x", "FLOOR", "TRI", 1007}, {"0", "", "TRI", 10060},     {"0", "NOPLANE", "TRI", 47},
      {"0", "NONE", "TRI", 132},   {"0", "FLOOR", "NONE", 132}, {"0", "FLOOR", "NOPLANE", 10061},
  };
  for (const auto& c : cases) {
    // Only x is replaced; y and z keep the values set by Centre above.
    Set("GB_Center.ET_x", c.centre);
    Set("GB_ProjectionPlane.ET_Name", c.plane);
    Set("GB_ProjectionGeometry.ET_Name", c.geometry);
    EXPECT_EQ(KV_TriangleMeshContourCompute(), c.result) << c.centre << " " << c.plane;
  }
  // The failed runs must not leave even their top group behind.
  EXPECT_EQ(IdOf("HP01"), 0u) << "nothing stored";
}

TEST(TriangleMeshContourProjection, FarSideAndHorizon) {
  const CPlane floor{0, 0, 1, 0};
  // All corners above the light: no shadow, the polygon is dropped.
  std::vector<std::vector<t3DPoint>> polygons = {
      {{0, 0, 400}, {10, 0, 400}, {0, 10, 400}, {0, 0, 400}}};
  // The light is at 300 and the corners are at 400, so no ray from the light through them goes
  // down to the floor.
  KV_TriangleMeshContourProject({0, 0, 300}, floor, &polygons);
  EXPECT_TRUE(polygons.empty());
  // One corner above the light: pushed 1e4 out along its direction on the
  // floor; the others are shadows.
  polygons = {{{100, 0, 200}, {0, 100, 200}, {0, 50, 400}, {100, 0, 200}}};
  KV_TriangleMeshContourProject({0, 0, 300}, floor, &polygons);
  ASSERT_EQ(polygons.size(), 1u);
  // The corner at height 200 is scaled by 300 / (300 - 200) = 3, from 100 to 300.
  EXPECT_NEAR(polygons[0][0].x, 300, 1e-9);
  EXPECT_NEAR(polygons[0][1].y, 300, 1e-9);
  EXPECT_NEAR(polygons[0][2].x, 0, 1e-9);
  // Seen from the light, the corner (0, 50, 400) lies in the y direction, so its replacement is at
  // y = 10000 with x and z zero.
  EXPECT_NEAR(polygons[0][2].y, 1e4, 1e-9);
  EXPECT_NEAR(polygons[0][2].z, 0, 1e-9);
}

}  // namespace trianglemeshcontour_test
