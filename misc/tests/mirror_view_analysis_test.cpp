/*
 * Runs the mirror, visible-area and shadow analyses on small flat grids and compares the results
 * with answers worked out by plain geometry. Test doubles play the scene's objects: an analysis
 * asks them about the mesh vertices, writes object index, hit count and hit point into the mesh,
 * and the tests read these back directly or as areas. The progress and message callbacks record
 * into globals shared by the tests, so the counters must be reset before a run whose reports are
 * counted or cancelled. Grid vertices exactly on an expected edge are skipped, since rounding
 * decides them.
 */
#include "misc/sight/mirror_view_analysis.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "misc/tests/view_object_doubles.h"

namespace KORVEL_UNITY_ID {

using sight_test::FunctionRay;
using sight_test::GridSoup;
using sight_test::Rectangle;
using sight_test::RectangleHidden;
using sight_test::RectangleProjection;
using sight_test::RectangleRay;
using sight_test::TriangleSetRay;

// Also serves as the hit point of doubles that report object 0, where the point has no meaning.
constexpr t3DPoint kOrigin{0, 0, 0};

// Counts reports and cancels at the k-th (0: never).
int gReports = 0;
int gCancelAt = 0;
std::vector<std::string> gMessages;
void Progress(float percent, int* cancel) {
  // A failed assertion returns from Progress before the counter moves, so a percentage out of
  // range also shows up as a wrong report count.
  ASSERT_GE(percent, 0.0f);
  ASSERT_LE(percent, 100.0f);
  // The counter is raised before the comparison, so the first report is number 1 and a gCancelAt
  // of 0 is not matched.
  if (++gReports == gCancelAt) *cancel = 1;
}
void Message(const char* text) { gMessages.push_back(text); }
void ResetReports(int cancelAt) {
  gReports = 0;
  gCancelAt = cancelAt;
  gMessages.clear();
}

// A mirror in the plane x = 1000, 200 x 200 from (1000, -100, -100), facing
// the eye at the origin.
struct FlatMirror {
  // Members are initialised in the order of declaration: list is taken from soup and mesh is built
  // from list, so this order must stay. The 200 x 200 cells of size 1 give 201 x 201 = 40401
  // vertices.
  GridSoup soup{t3DPoint{1000, -100, -100}, {0, 1, 0}, {0, 0, 1}, 200, 200, 1, {-1, 0, 0}};
  tGeoTriangleList list = soup.list();
  MirrorTriangleMesh mesh{list};
};

// The plane x = -500 as object 7 where -150 <= y <= 100, -200 <= z <= 250.
RectangleRay Wall() {
  // A corner and two edge vectors: y runs from -150 over 250 to 100, z from -200 over 450 to 250.
  return RectangleRay(Rectangle{{-500, -150, -200}, {0, 250, 0}, {0, 0, 450}}, 7);
}

TEST(ComputeMirrorInformation, FlatMirrorAgainstTheMirroredEye) {
  FlatMirror m;
  RectangleRay wall = Wall();
  const t3DPoint eye{0, 0, 0};
  ResetReports(0);
  ASSERT_EQ(computeMirrorInformation(&eye, nullptr, {&wall}, m.mesh, true, Progress, Message, false,
                                     0.001),
            MVA_OK);
  // 40401 vertices give a step of 80. Reports fall on vertices 0, 80, ... 40400, which is 506, and
  // the division rounded up in the next line yields the same number.
  const long n = static_cast<long>(m.mesh.vertices().size()), step = n / 500;
  EXPECT_EQ(gReports, (n + step - 1) / step);
  ASSERT_FALSE(gMessages.empty());
  EXPECT_EQ(gMessages.front(), "---");
  long seen = 0;
  for (const auto& entry : m.mesh.vertices()) {
    const tMirrorVertex& v = entry.second;
    // The mirrored eye (2000, 0, 0) through the vertex meets x = -500 at
    // 2.5 times the vertex's offsets.
    const t3DPoint expected{-500, 2.5 * v.point.y, 2.5 * v.point.z};
    // The factor 2.5 comes from similar triangles: the mirrored eye is 1000 away from the mirror
    // plane and 2500 away from the wall plane. A vertex at y = 20 therefore looks at y = 50 on the
    // wall.
    const bool inside =
        expected.y >= -150 && expected.y <= 100 && expected.z >= -200 && expected.z <= 250;
    // The grid does hit the rim: y = -60 and 40 map to -150 and 100, z = -80 and 100 map to -200
    // and 250.
    if (std::fabs(expected.y + 150) < 1e-6 || std::fabs(expected.y - 100) < 1e-6 ||
        std::fabs(expected.z + 200) < 1e-6 || std::fabs(expected.z - 250) < 1e-6)
      continue;  // on the rectangle's rim either answer is right
    if (inside) {
      ++seen;
      ASSERT_EQ(v.objectIndex, 7);
      // nrHits counts unobstructed rays, not objects met: a vertex whose ray found the wall has 0,
      // one whose ray found nothing has 1.
      EXPECT_EQ(v.nrHits, 0);
      EXPECT_NEAR(v.intersectionPoint.x, expected.x, 1e-9);
      EXPECT_NEAR(v.intersectionPoint.y, expected.y, 1e-9);
      EXPECT_NEAR(v.intersectionPoint.z, expected.z, 1e-9);
    } else {
      ASSERT_EQ(v.objectIndex, 0);
      EXPECT_EQ(v.nrHits, 1);
    }
  }
  // Without the rim, y takes the 99 whole values -59 to 39 and z the 179 values -79 to 99. The
  // exact count keeps the loop from passing when no vertex sees the wall.
  EXPECT_EQ(seen, 99L * 179L);  // the inner vertices: y in (-60, 40), z in (-80, 100)

  // Without the reflect flag the rays run from the eye to the mirror: behind
  // the wall, nothing.
  MirrorTriangleMesh direct(m.list);
  ASSERT_EQ(computeMirrorInformation(&eye, nullptr, {&wall}, direct, false, nullptr, nullptr, false,
                                     0.001),
            MVA_OK);
  for (const auto& entry : direct.vertices()) ASSERT_EQ(entry.second.objectIndex, 0);
}

TEST(ComputeMirrorInformation, NoEyeChangesNothing) {
  FlatMirror m;
  // Plants a recognisable result in vertex 5. The refused call must leave it alone and must not
  // count a hit on the untouched vertex 6 either.
  m.mesh.setMirrorVertexInformation(5, 9, t3DPoint{1, 2, 3});
  RectangleRay wall = Wall();
  EXPECT_EQ(computeMirrorInformation(nullptr, nullptr, {&wall}, m.mesh, true, Progress, Message,
                                     false, 0),
            MVA_INVALID_INPUT);
  EXPECT_EQ(m.mesh.vertices()[5].objectIndex, 9);
  EXPECT_EQ(m.mesh.vertices()[6].nrHits, 0);
}

// One vertex at (10, 0, 0); the double answers by the ray's origin.
TEST(ComputeMirrorInformation, Binocular) {
  GridSoup soup{t3DPoint{10, 0, 0}, {0, 1, 0}, {0, 0, 1}, 1, 1, 1, {-1, 0, 0}};
  const tGeoTriangleList list = soup.list();
  // The middle eye is the midpoint (0, 0, 0), so the sign of the ray origin's y tells the double
  // which of the three eyes is asking.
  const t3DPoint left{0, -1, 0}, right{0, 1, 0};
  // The first three numbers are what each eye's ray reports, the last two the expected result.
  // With 3, 3, 5 both eyes agree on an object, so the middle eye's 5 is stored with no free hit;
  // with 3, 4, 5 they disagree and the vertex counts as free.
  struct Case {
    long leftSees, rightSees, middleSees;
    long object;
    int hits;
  } cases[] = {
      {3, 4, 5, 0, 1},  // different objects
      {3, 0, 5, 0, 1},  // one eye sees nothing
      {0, 0, 5, 0, 1},  // neither
      {3, 3, 5, 5, 0},  // the same object: the middle eye decides
      {3, 3, 0, 0, 1},
  };
  for (const Case& c : cases) {
    MirrorTriangleMesh mesh(list);
    FunctionRay ray([&](const t3DPoint& o, const t3DVector& d) {
      const long k = o.y < 0 ? c.leftSees : o.y > 0 ? c.rightSees : c.middleSees;
      // Half-way to the vertex: between the eye and the vertex.
      return tHitRecord{k, k ? sight_test::Along(o, d, 5) : kOrigin};
    });
    ASSERT_EQ(computeMirrorInformation(&left, &right, {&ray}, mesh, false, nullptr, nullptr, false,
                                       0.001),
              MVA_OK);
    EXPECT_EQ(mesh.vertices()[0].objectIndex, c.object) << c.leftSees << c.rightSees;
    EXPECT_EQ(mesh.vertices()[0].nrHits, c.hits);
    // One eye alone: that eye's answer.
    MirrorTriangleMesh single(list);
    // With one eye there is no comparison and no middle eye. In the first case the pair stores 0,
    // but the right eye alone stores its own 4.
    ASSERT_EQ(computeMirrorInformation(nullptr, &right, {&ray}, single, false, nullptr, nullptr,
                                       false, 0.001),
              MVA_OK);
    EXPECT_EQ(single.vertices()[0].objectIndex, c.rightSees);
  }
}

TEST(TestVertexRay, DirectRayFilter) {
  const t3DPoint source{0, 0, 0}, vertex{10, 0, 0};
  // Rows pair a hit point with the surface flag and the tolerance. The hit at x = 9.9995 lies
  // 0.0005 before the vertex, inside the tolerance of 0.001, and is dropped as the surface itself;
  // the hit at 9.9 lies 0.1 before it and is kept.
  struct Case {
    t3DPoint hit;
    bool surfaceHit;
    double tolerance;
    long expected;
  } cases[] = {
      {{10, 0, 0}, false, 0, 0},      // at the vertex: on the surface itself
      {{10, 0, 0}, false, 0.001, 0},  //
      {{10, 0, 0}, true, 0.001, 4},   // kept with the flag (90 degrees)
      {{9.9995, 0, 0}, false, 0.001, 0},
      {{9.9, 0, 0}, false, 0.001, 4},  // between source and vertex
      {{12, 0, 0}, true, 0.001, 0},    // behind the vertex
      {{12, 0, 0}, false, 0.001, 0},   //
      {{10, 5, 0}, true, 0, 4},        // beside the vertex: 90 degrees
      {{10, 5, 0}, false, 0, 0},
  };
  for (const Case& c : cases) {
    FunctionRay ray([&](const t3DPoint&, const t3DVector&) { return tHitRecord{4, c.hit}; });
    FunctionRay none([](const t3DPoint&, const t3DVector&) { return tHitRecord{0, kOrigin}; });
    // The double that finds nothing comes first in the list, so a result of 4 also shows that the
    // search goes on to the next object after a miss.
    const tHitRecord r =
        testVertexRay(source, vertex, nullptr, {&none, &ray}, c.surfaceHit, c.tolerance);
    EXPECT_EQ(r.objectIndex, c.expected) << c.hit.x << " " << c.hit.y << " " << c.surfaceHit;
    EXPECT_EQ(none.calls, 1);
  }
  // A reflected ray keeps what it hit, wherever it lies.
  const t3DVector normal{-1, 0, 0};
  // Given a normal, the ray starts at the vertex and not at the source. The incoming direction +x,
  // mirrored at a normal of -x, leaves as -x.
  FunctionRay at([](const t3DPoint& o, const t3DVector& d) {
    EXPECT_EQ(o.x, 10);
    EXPECT_EQ(d.x, -1);  // mirrored back
    return tHitRecord{2, o};
  });
  // The hit is the vertex itself, at distance 0 and within the tolerance of 1. A direct ray would
  // lose it with the flag off; the reflected ray keeps it.
  EXPECT_EQ(testVertexRay(source, vertex, &normal, {&at}, false, 1).objectIndex, 2);
}

// An eye 1000 above a level 1000 x 1000 raster (cell 10); a disc of radius
// 100 half-way down hides a disc of radius 200.
TEST(ComputeVisibleAreaInformation, PlateHidesADisc) {
  GridSoup soup{t3DPoint{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 100, 100, 10, {0, 0, 1}};
  const tGeoTriangleList list = soup.list();
  MirrorTriangleMesh mesh(list);
  const t3DPoint eye{500, 500, 1000};
  // The plate lies midway between eye and ground, so its outline is doubled on the ground: radius
  // 100 hides radius 200.
  sight_test::DiscHidden plate(t3DPoint{500, 500, 500}, 100, eye);
  ResetReports(0);
  ASSERT_EQ(computeVisibleAreaInformation(eye, {&plate}, mesh, Progress, Message), MVA_OK);
  // This analysis reports at every tenth vertex whatever the mesh size: 10201 vertices give 1021
  // reports, the first at vertex 0.
  EXPECT_EQ(gReports, static_cast<int>((mesh.vertices().size() + 9) / 10));
  for (const auto& entry : mesh.vertices()) {
    const t3DPoint& p = entry.second.point;
    const double r = std::hypot(p.x - 500, p.y - 500);
    // Grid points such as (700, 500) and (620, 660) lie exactly 200 from the centre, where either
    // answer is acceptable.
    if (std::fabs(r - 200) < 1e-9) continue;
    // For this analysis index 1 marks a visible vertex and 0 a hidden one.
    ASSERT_EQ(entry.second.objectIndex, r > 200 ? 1 : 0) << p.x << " " << p.y;
  }
  double visible = 0, total = 0;
  mesh.calculateAreas(visible, total, BoundingBoxTest(), {});
  EXPECT_NEAR(total, 1e6, 1e-6);
  const double expected = 1e6 - M_PI * 200 * 200;
  // Tolerance for cells cut by the circle: a strip along its circumference as wide as a cell
  // diagonal, about 17772 against an expected visible area of about 874336.
  const double ring = 2 * M_PI * 200 * 10 * std::sqrt(2.0);
  EXPECT_NEAR(visible, expected, ring);
  // With no vertices there is nothing to do.
  MirrorTriangleMesh empty(tGeoTriangleList{0, nullptr});
  EXPECT_EQ(computeVisibleAreaInformation(eye, {&plate}, empty, Progress, Message), MVA_OK);
}

// A level ground raster from (-500, -500) with cell 10, a lamp at (0, 0,
// 2000) and a square plate of side 200 at height 1000 around the z axis.
struct Ground {
  GridSoup soup{t3DPoint{-500, -500, 0}, {1, 0, 0}, {0, 1, 0}, 100, 100, 10, {0, 0, 1}};
  tGeoTriangleList list = soup.list();
  MirrorTriangleMesh mesh{list};
};
// With the lamp at 2000 and the plate at 1000, the shadow on the ground is twice the plate's size:
// a square of side 400 from -200 to 200, area 160000.
const Rectangle kPlate{{-100, -100, 1000}, {200, 0, 0}, {0, 200, 0}};

TEST(ComputeShadowInformation, SquarePlateThrowsASquareShadow) {
  TriangleSetRay triangles({{{-100, -100, 1000}, {100, -100, 1000}, {100, 100, 1000}},
                            {{-100, -100, 1000}, {100, 100, 1000}, {-100, 100, 1000}}});
  RectangleRay rectangle(kPlate, 1);
  RectangleProjection projection(kPlate);
  // The same plate as two triangles, as a ray-tested rectangle and as a projected one. The
  // expectations in the loop hold for each of them, so the ways of testing must agree.
  ViewObjects* kinds[] = {&triangles, &rectangle, &projection};
  for (ViewObjects* object : kinds) {
    // A fresh ground for each kind, so that a shadow left by the previous one cannot satisfy the
    // checks.
    Ground g;
    MirrorTriangleMesh vertical(tGeoTriangleList{0, nullptr});
    int tested = -1;
    ResetReports(0);
    ASSERT_EQ(computeShadowInformation({{1, {0, 0, 2000}, 0}}, {object}, 1, 0, 0, false, g.mesh,
                                       vertical, nullptr, tested, Progress, Message, false, 0.001),
              MVA_OK);
    EXPECT_EQ(tested, 1);
    EXPECT_GT(gReports, 400);
    double shadow = 0, total = 0;
    g.mesh.calculateAreas(shadow, total, BoundingBoxTest(), {});
    // Cells along the edge may be counted either way: 1600 of perimeter times the cell size 10
    // times 1.5 allows 24000.
    EXPECT_NEAR(shadow, 160000, 4 * 400 * 10 * 1.5);
    for (const auto& entry : g.mesh.vertices()) {
      const t3DPoint& p = entry.second.point;
      const double m = std::max(std::fabs(p.x), std::fabs(p.y));
      if (std::fabs(m - 200) < 1e-9) continue;
      ASSERT_EQ(entry.second.objectIndex != 0, m < 200) << p.x << " " << p.y;
    }
    // Through the facade, this mesh alone.
    MirrorTriangleMeshCatia facade(g.list);
    ASSERT_EQ(facade.computeShadowInformation({{1, {0, 0, 2000}, 0}}, {object}, 1, 0, false, tested,
                                              nullptr, nullptr, false, 0.001),
              MVA_OK);
    double fs = 0, ft = 0;
    facade.calculateAreas(fs, ft, BoundingBoxTest());
    // Exact equality is intended here: the facade has to give the same area as the direct call,
    // down to the last bit.
    EXPECT_EQ(fs, shadow);
    EXPECT_EQ(facade.calculateShadowProportion(BoundingBoxTest()), shadow / total * 100);
  }
  // One preparation per analysis with its single lamp: the direct call and the facade call.
  EXPECT_EQ(projection.prepared, 2);
}

TEST(ComputeShadowInformation, VerboseReport) {
  Ground g;
  MirrorTriangleMesh vertical(tGeoTriangleList{0, nullptr});
  RectangleRay plate(kPlate, 1);
  int tested = 0;
  setenv("KORVEL_PERFORM_MEASURE_SHADOW_ANALYSIS", "1", 1);
  ::testing::internal::CaptureStdout();
  const MVA_Errorcode result =
      computeShadowInformation({{1, {0, 0, 2000}, 0}, {3, {0, 0, 2000}, 1}}, {&plate}, 1, 80, 0,
                               true, g.mesh, vertical, nullptr, tested, nullptr, nullptr, false, 0);
  const std::string out = ::testing::internal::GetCapturedStdout();
  // The variable is removed before the first assertion that can leave the test, so later tests do
  // not inherit the verbose mode.
  unsetenv("KORVEL_PERFORM_MEASURE_SHADOW_ANALYSIS");
  ASSERT_EQ(result, MVA_OK);
  EXPECT_EQ(tested, 1);
  // The plate shadows 15.75 % and leaves 84.25 % lit, above the required 80, so the second lamp,
  // of another order, is skipped. Half of the 2 x 10201 = 20402 possible tests are made.
  for (const char* line : {"10201 Horizontal Test Vertices\n0 Vertical Test Vertices\n",
                           "\n testing lamp 1 / 2, Order: 1, Type: 0 Position: 0 0 2000\n",
                           "   10201 Intersection Tests for Horizontal Surface made\n",
                           "   shadow area: 0.1575m\xC2\xB2 / 1m\xC2\xB2 (15.75 %  <->  84.25 %)\n",
                           "   Shadow Criteria for Horizontal Surface fulfilled\n",
                           "   * Total Shadow Criteria fulfilled, stopping test *\n",
                           "\nTotal Number of Intersection Tests made: 10201 / 20402 (50 %)\n"})
    EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
}

class CountingCriteria : public IlluminationCriteria {
 public:
  // Answering false keeps the analysis from stopping early. The counter is mutable because the
  // overridden method is const.
  bool illuminationCriteriaFulfilled() const override {
    ++calls;
    return false;
  }
  mutable int calls = 0;
};

TEST(ComputeShadowInformation, LampGroupsAndReset) {
  FunctionRay free([](const t3DPoint&, const t3DVector&) { return tHitRecord{0, kOrigin}; });
  // The first number is the order that groups lamps: the first two form one group, the third its
  // own. Criteria are asked after a group, not after each lamp.
  const std::vector<tLampDefinition> lamps = {
      {1, {0, 0, 2000}, 0}, {1, {10, 0, 2000}, 1}, {2, {0, 10, 2000}, 0}};
  for (const bool reset : {false, true}) {
    Ground g;
    MirrorTriangleMesh vertical(tGeoTriangleList{0, nullptr});
    CountingCriteria criteria;
    int tested = 0;
    ASSERT_EQ(computeShadowInformation(lamps, {&free}, 5, 100, 100, reset, g.mesh, vertical,
                                       &criteria, tested, nullptr, nullptr, false, 0),
              MVA_OK);
    EXPECT_EQ(tested, 3);
    EXPECT_EQ(criteria.calls, 2);  // after the second and the third lamp
    // Nothing blocks the light, so each lamp adds one hit and three add up. With reset the count
    // starts again for each lamp and only the last one's hit remains.
    EXPECT_EQ(g.mesh.getNrHitsOfVertex(17), reset ? 1 : 3);
  }
  // Fulfilled after the first group: the third lamp is not tested.
  FunctionRay counted([](const t3DPoint&, const t3DVector&) { return tHitRecord{0, kOrigin}; });
  Ground g;
  MirrorTriangleMesh vertical(tGeoTriangleList{0, nullptr});
  int tested = 0;
  ASSERT_EQ(computeShadowInformation(lamps, {&counted}, 5, 100, 100, false, g.mesh, vertical,
                                     nullptr, tested, nullptr, nullptr, false, 0),
            MVA_OK);
  // The whole first group is tested before the criteria end the run, which gives two lamps and one
  // ray per vertex for each.
  EXPECT_EQ(tested, 2);
  EXPECT_EQ(counted.calls, 2 * static_cast<long>(g.mesh.vertices().size()));
}

TEST(ComputeShadowInformation, MissingInputsAndPlanarity) {
  RectangleProjection projection(kPlate);
  FunctionRay free([](const t3DPoint&, const t3DVector&) { return tHitRecord{0, kOrigin}; });
  Ground g;
  MirrorTriangleMesh empty(tGeoTriangleList{0, nullptr});
  int tested = 7;
  EXPECT_EQ(computeShadowInformation({}, {&free}, 1, 0, 0, false, g.mesh, empty, nullptr, tested,
                                     nullptr, nullptr, false, 0),
            MVA_INVALID_INPUT);
  EXPECT_EQ(computeShadowInformation({{1, {0, 0, 10}, 0}}, {}, 1, 0, 0, false, g.mesh, empty,
                                     nullptr, tested, nullptr, nullptr, false, 0),
            MVA_INVALID_INPUT);
  // The plane of the first three vertices has normal +z: a vertex 0.0002
  // above it is refused, one as far below is not.
  struct Case {
    double lift;
    MVA_Errorcode expected;
  } cases[] = {{0, MVA_OK}, {-0.0002, MVA_OK}, {0.0002, MVA_NOT_PLANAR}};
  for (const Case& c : cases) {
    // Only the corner (3, 3) of the 4 x 4 vertices is moved. It is not among the first three, so
    // the reference plane stays z = 0.
    GridSoup soup(t3DPoint{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 3, 3, 1, {0, 0, 1},
                  [&](const t3DPoint& p) {
                    return p.x == 3 && p.y == 3 ? t3DPoint{3, 3, c.lift} : p;
                  });
    const tGeoTriangleList list = soup.list();
    MirrorTriangleMesh mesh(list);
    tPlane plane{};
    EXPECT_EQ(calcPlaneFromTriangleMesh(mesh, plane), c.expected) << c.lift;
    EXPECT_EQ(computeShadowInformation({{1, {0, 0, 10}, 0}}, {&projection}, 1, 0, 0, false, mesh,
                                       empty, nullptr, tested, nullptr, nullptr, false, 0),
              c.expected);
    // Ray objects alone need no plane.
    EXPECT_EQ(computeShadowInformation({{1, {0, 0, 10}, 0}}, {&free}, 1, 0, 0, false, mesh, empty,
                                       nullptr, tested, nullptr, nullptr, false, 0),
              MVA_OK);
  }
  tPlane plane{};
  // An empty mesh has its own error code, distinct from that of a mesh that is not flat.
  EXPECT_EQ(calcPlaneFromTriangleMesh(empty, plane), MVA_TOO_FEW_VERTICES);
}

TEST(SingleShadowCalculation, SurfaceWithoutVerticesIsFulfilled) {
  MirrorTriangleMesh empty(tGeoTriangleList{0, nullptr});
  std::vector<ViewObjectsProjection*> projections;
  std::vector<ViewObjectsRay*> rays;
  SingleShadowCalculation calculation(empty, 1, 100, 0, 0, projections, rays, nullptr, nullptr,
                                      false, "Vertical Surface", false, 0);
  int counter = 0, made = 5;
  // The counter made starts at 5 to show that it is written even when there is nothing to test.
  EXPECT_FALSE(calculation.calculateShadow(t3DPoint{0, 0, 1}, counter, made));
  EXPECT_EQ(made, 0);
  // Fulfilled although 100 is required: a surface without vertices must not hold up the overall
  // decision.
  EXPECT_TRUE(calculation.illuminationCriteriaFulfilled());
  // A wholly shadowed surface does not fulfil 1 %.
  Ground g;
  for (const auto& entry : g.mesh.vertices())
    g.mesh.setMirrorVertexInformation(entry.first, 1, kOrigin);
  SingleShadowCalculation dark(g.mesh, 1, 1, 0, 0, projections, rays, nullptr, nullptr, false,
                               "Horizontal Surface", false, 0);
  // No vertex is lit, so a requirement of 1 fails, while the requirement of 0 below is met by
  // equality.
  EXPECT_FALSE(dark.illuminationCriteriaFulfilled());
  SingleShadowCalculation none(g.mesh, 1, 0, 0, 0, projections, rays, nullptr, nullptr, false,
                               "Horizontal Surface", false, 0);
  EXPECT_TRUE(none.illuminationCriteriaFulfilled());
}

// Cancelling at the k-th report point: the vertices before it carry the new
// information, the others keep the old (object 9).
TEST(SightAnalyses, CancelKeepsTheRestUnchanged) {
  RectangleRay wall = Wall();
  FunctionRay free([](const t3DPoint&, const t3DVector&) { return tHitRecord{0, kOrigin}; });
  sight_test::DiscHidden plate(t3DPoint{0, 0, 500}, 1, t3DPoint{0, 0, 1000});
  struct Case {
    const char* name;
    // The mirror analysis reports every 40401 / 500 = 80 vertices, the visible-area analysis every
    // 10.
    long step;  // vertices between report points
    std::function<MVA_Errorcode(MirrorTriangleMesh&)> run;
  } cases[] = {
      {"mirror", 80,
       [&](MirrorTriangleMesh& mesh) {
         return computeMirrorInformation(&kOrigin, nullptr, {&wall}, mesh, true, Progress, nullptr,
                                         false, 0);
       }},
      {"visible", 10,
       [&](MirrorTriangleMesh& mesh) {
         return computeVisibleAreaInformation(kOrigin, {&plate}, mesh, Progress, Message);
       }},
  };
  for (const Case& c : cases)
    for (const int k : {1, 3}) {
      FlatMirror m;
      // Marks the vertices with 9, an index that neither analysis produces here, so a remaining 9
      // means the vertex was not reached.
      for (const auto& entry : m.mesh.vertices())
        m.mesh.setMirrorVertexInformation(entry.first, 9, t3DPoint{1, 1, 1});
      ResetReports(k);
      ASSERT_EQ(c.run(m.mesh), MVA_CANCELLED) << c.name;
      EXPECT_EQ(gReports, k);
      // A report comes before the vertices of its step. Cancelling at the first leaves everything
      // untouched; cancelling at the third leaves 160 vertices done for the mirror and 20 for the
      // visible area.
      const long done = (k - 1) * c.step;
      for (const auto& entry : m.mesh.vertices())
        ASSERT_EQ(entry.second.objectIndex == 9, entry.first >= done)
            << c.name << " " << entry.first;
    }
  // The shadow analysis resets first: the vertices not reached stay reset.
  Ground g;
  MirrorTriangleMesh empty(tGeoTriangleList{0, nullptr});
  int tested = 0;
  ResetReports(3);
  ASSERT_EQ(computeShadowInformation({{1, {0, 0, 2000}, 0}}, {&free}, 1, 0, 0, false, g.mesh, empty,
                                     nullptr, tested, Progress, nullptr, false, 0),
            MVA_CANCELLED);
  // 10201 / 500 gives a step of 20, so a cancel at the third report leaves vertices 0 to 39 with
  // one hit and the others at the reset value 0.
  const long step = static_cast<long>(g.mesh.vertices().size()) / 500;
  for (const auto& entry : g.mesh.vertices())
    ASSERT_EQ(entry.second.nrHits, entry.first < 2 * step ? 1 : 0) << entry.first;
}

TEST(MirrorTriangleMeshCatia, WithAndWithoutMesh) {
  FlatMirror m;
  MirrorTriangleMeshCatia facade(m.list);
  ASSERT_TRUE(facade.IsValid());
  RectangleRay wall = Wall();
  ASSERT_EQ(
      facade.computeMirrorInformation(&kOrigin, nullptr, {&wall}, true, nullptr, nullptr, false, 0),
      MVA_OK);
  // The area over every object present: what the mirror shows of the wall.
  const double area = facade.calculateArea(BoundingBoxTest());
  EXPECT_EQ(area, facade.mesh()->calculateArea(BoundingBoxTest(), {7}));
  // The mirror shows the whole wall, 112500. The tolerance of 5250 is the perimeter of 1400 times
  // a mirror cell magnified 2.5 times on the wall, times 1.5.
  EXPECT_NEAR(area, 250.0 * 450.0, 2 * (250 + 450) * 2.5 * 1.5);
  // The index is passed twice on purpose: a duplicate must not produce a second polygon.
  const auto polygons = facade.computePolygons({7, 7}, BoundingBoxTest(), false);
  ASSERT_EQ(polygons.first.size(), 1u);
  ASSERT_EQ(polygons.second.size(), 1u);
  EXPECT_EQ(polygons.first[0].size(), polygons.second[0].size());
  EXPECT_EQ(facade.computeFacesBoundaries({7}, BoundingBoxTest(), false, true, false).size(), 1u);
  EXPECT_EQ(
      facade.getAllIntersectionPoints(MirrorTriangleMesh::INTERSECTION_POINT, {7}).size(),
      facade.mesh()->getAllIntersectionPoints(MirrorTriangleMesh::INTERSECTION_POINT, {7}).size());
  EXPECT_TRUE(facade.getAllIntersectionPoints(MirrorTriangleMesh::VERTEX_POINT, {3}).empty());

  // From here on the facade has no mesh. Analyses return an error code, while queries return zero
  // or empty results.
  facade.CleanUp();
  EXPECT_FALSE(facade.IsValid());
  int tested = 0;
  EXPECT_EQ(
      facade.computeMirrorInformation(&kOrigin, nullptr, {&wall}, true, nullptr, nullptr, false, 0),
      MVA_INVALID_INPUT);
  EXPECT_EQ(facade.computeVisibleAreaInformation(kOrigin, {}, nullptr, nullptr), MVA_INVALID_INPUT);
  EXPECT_EQ(facade.computeShadowInformation({{1, kOrigin, 0}}, {&wall}, 1, 0, false, tested,
                                            nullptr, nullptr, false, 0),
            MVA_INVALID_INPUT);
  EXPECT_EQ(facade.calculateArea(BoundingBoxTest()), 0);
  EXPECT_EQ(facade.calculateShadowProportion(BoundingBoxTest()), 0);
  // Starting from 1 shows that the outputs are set to 0 and not merely left alone.
  double s = 1, t = 1;
  facade.calculateAreas(s, t, BoundingBoxTest());
  EXPECT_EQ(s, 0);
  EXPECT_EQ(t, 0);
  EXPECT_TRUE(facade.computePolygons({7}, BoundingBoxTest(), false).first.empty());
  EXPECT_TRUE(facade.computeFacesBoundaries({7}, BoundingBoxTest(), false, true, true).empty());
  EXPECT_TRUE(
      facade.getBoundaryIntersectionPoints(MirrorTriangleMesh::VERTEX_POINT, BoundingBoxTest(), {})
          .empty());
  const std::string path = ::testing::TempDir() + "facade_nothing.obj";
  // Removes a file left by an earlier run; otherwise the last check could fail although nothing
  // was written now.
  std::remove(path.c_str());
  facade.writeVerticesAsOBJ(path, {});
  facade.applyISO13564Norm(1, 1, nullptr, false, false);
  EXPECT_NE(access(path.c_str(), F_OK), 0);
}

}  // namespace KORVEL_UNITY_ID
