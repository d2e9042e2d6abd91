#include "misc/sight/shadow_raster_mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "misc/sight/polygon_measures.h"
#include "misc/tests/view_object_doubles.h"

namespace KORVEL_UNITY_ID {

using sight_test::FunctionRay;
using sight_test::Rectangle;
using sight_test::RectangleRay;
using SRM = ShadowRasterMesh;

constexpr t3DPoint kOrigin{0, 0, 0};

tTestLineDefinitionData Level(double length, double width, double rectLength, double rectWidth,
                              double raster, double percentage = 90) {
  return tTestLineDefinitionData{width,           length,    rectWidth, rectLength, raster,
                                 {-500, -500, 0}, {1, 0, 0}, {0, 1, 0}, percentage};
}

// A board upright in the plane x = 3000.
tTestLineDefinitionData Board() {
  return tTestLineDefinitionData{1000,      2000,      500, 1000, 50, {3000, -1000, 0},
                                 {0, 1, 0}, {0, 0, 1}, 50};
}

TEST(ShadowRasterMesh, RasterFigures) {
  struct Case {
    tTestLineDefinitionData definition;
    double s1, s2;
    int positions1, positions2, block1, block2;
    double lastStart, lastEnd;  // along the first direction
  } cases[] = {
      {Level(2000, 1200, 2000, 1200, 30), 2000.0 / 67, 30, 1, 1, 68, 41, 0, 2000},
      {Level(2100, 1000, 1000, 500, 100), 100, 100, 12, 6, 11, 6, 1100, 2100},
      {Level(1000, 1000, 300, 300, 70), 300.0 / 5, 60, 13, 13, 6, 6, 720, 1000},
  };
  for (const Case& c : cases) {
    SRM srm(&c.definition, nullptr, SRM::ACCUMULATE);
    double s1 = 0, s2 = 0;
    srm.getEpsilons(SRM::HORIZONTAL, s1, s2);
    EXPECT_DOUBLE_EQ(s1, c.s1);
    EXPECT_DOUBLE_EQ(s2, c.s2);
    int p1 = 0, p2 = 0;
    EXPECT_EQ(srm.getNumberOfRasterPositions(SRM::HORIZONTAL, p1, p2), MVA_OK);
    EXPECT_EQ(p1, c.positions1) << c.definition.length;
    EXPECT_EQ(p2, c.positions2);
    int b1 = 0, b2 = 0;
    EXPECT_EQ(srm.getNrRasterPosBlock(SRM::HORIZONTAL, b1, b2), MVA_OK);
    EXPECT_EQ(b1, c.block1);
    EXPECT_EQ(b2, c.block2);
    // The raster's corners: the last row ends exactly at the surface's end.
    const MirrorTriangleMesh* mesh = srm.getMirrorTriangleMesh(SRM::HORIZONTAL);
    ASSERT_NE(mesh, nullptr);
    const long c1 = std::lround(std::ceil(c.definition.length / s1));
    const long c2 = std::lround(std::ceil(c.definition.width / s2));
    EXPECT_EQ(mesh->vertices().size(), static_cast<std::size_t>((c1 + 1) * (c2 + 1)));
    double maxX = -1e9;
    for (const auto& v : mesh->vertices()) maxX = std::max(maxX, v.second.point.x);
    EXPECT_NEAR(maxX, -500 + c.definition.length, 1e-4);
    EXPECT_EQ(mesh->vertices()[0].normal.z, 1);
    std::vector<t3DPoint> corners;
    ASSERT_EQ(srm.getTestRectangles(p1 - 1, 0, SRM::HORIZONTAL, corners), MVA_OK);
    ASSERT_EQ(corners.size(), 4u);
    EXPECT_NEAR(corners[0].x, -500 + c.lastStart, 1e-9);
    EXPECT_NEAR(corners[1].x, -500 + c.lastEnd, 1e-9);
    EXPECT_NEAR(corners[2].y, -500 + (p2 == 1 ? c.definition.width : c.definition.rectangleWidth),
                1e-9);
    EXPECT_EQ(corners[3].x, corners[0].x);
    // The box is the full rectangle, even for the last one.
    const BoundingBoxTest box = srm.calcBoundingBox(p1 - 1, 0, SRM::HORIZONTAL);
    EXPECT_TRUE(box.pointInBoundingBox(
        t3DPoint{-500 + c.lastStart + c.definition.rectangleLength, -500, 0}));
    EXPECT_FALSE(box.pointInBoundingBox(t3DPoint{-500 + c.lastStart - 0.01, -500, 0}));
  }
}

TEST(ShadowRasterMesh, IndicesAndMissingSurfaces) {
  const tTestLineDefinitionData h = Level(2100, 1000, 1000, 500, 100);
  SRM srm(&h, nullptr, SRM::ACCUMULATE);
  const auto other = static_cast<SRM::tPosition>(5);
  struct Case {
    int i1, i2;
    SRM::tPosition position;
    MVA_Errorcode expected;
  } cases[] = {
      {0, 0, SRM::HORIZONTAL, MVA_OK},
      {11, 5, SRM::HORIZONTAL, MVA_OK},
      {-1, 0, SRM::HORIZONTAL, MVA_INVALID_INPUT},
      {0, -1, other, MVA_INVALID_INPUT},
      {0, 0, other, MVA_INVALID_POSITION},
      {12, 0, SRM::HORIZONTAL, MVA_INVALID_INPUT},
      {0, 6, SRM::HORIZONTAL, MVA_INVALID_INPUT},
      {0, 0, SRM::VERTICAL, MVA_INVALID_INPUT},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(srm.checkIndices(c.i1, c.i2, c.position), c.expected) << c.i1 << " " << c.i2;
    std::vector<t3DPoint> corners{kOrigin};
    EXPECT_EQ(srm.getTestRectangles(c.i1, c.i2, c.position, corners), c.expected);
    EXPECT_EQ(corners.size(), c.expected == MVA_OK ? 4u : 0u);
    double proportion = 5;
    EXPECT_EQ(srm.getShadowProportion(c.i1, c.i2, c.position, proportion), c.expected);
    if (c.expected != MVA_OK) {
      EXPECT_EQ(proportion, -1);
    }
    std::vector<std::vector<t3DPoint>> polygons;
    EXPECT_EQ(srm.computePolygons(c.i1, c.i2, c.position, polygons, false), c.expected);
    std::vector<SRM::tFace> faces;
    EXPECT_EQ(srm.computeFaceBoundaries(c.i1, c.i2, c.position, faces, false, true, false),
              c.expected);
  }
  for (const SRM::tPosition p : {SRM::VERTICAL, other}) {
    try {
      srm.calcBoundingBox(0, 0, p);
      ADD_FAILURE() << "no throw";
    } catch (const char* text) {
      EXPECT_STREQ(text, "No testline definition data");
    }
    int a = 1, b = 1;
    EXPECT_EQ(srm.getNrRasterPosBlock(p, a, b), MVA_INVALID_INPUT);
    EXPECT_EQ(srm.getMirrorTriangleMesh(p), nullptr);
    EXPECT_EQ(srm.getTestLineDefinition(p), nullptr);
    // A surface without definition fulfils its criteria.
    EXPECT_TRUE(srm.illuminationCriteriaFulfilled(p));
  }
  int a = 1, b = 1;
  EXPECT_EQ(srm.getNumberOfRasterPositions(other, a, b), MVA_OK);
  EXPECT_EQ(a + b, 0);
  double e1 = 1, e2 = 1;
  srm.getEpsilons(other, e1, e2);
  EXPECT_EQ(e1 + e2, 0);
  EXPECT_NE(srm.getTestLineDefinition(SRM::HORIZONTAL), &h);  // a copy
  EXPECT_EQ(srm.getTestLineDefinition(SRM::HORIZONTAL)->length, 2100);

  // Lamps whose surface is missing are refused before anything is asked.
  FunctionRay ray([](const t3DPoint&, const t3DVector&) { return tHitRecord{0, kOrigin}; });
  int tested = 0;
  EXPECT_EQ(srm.computeShadowInformation({{1, {0, 0, 100}, 1}}, {&ray}, 1, tested, nullptr, nullptr,
                                         nullptr, nullptr, false, 0, false, false),
            MVA_NO_VERTICAL_SURFACE);
  const tTestLineDefinitionData v = Board();
  SRM board(nullptr, &v, SRM::ACCUMULATE);
  EXPECT_EQ(
      board.computeShadowInformation({{1, {0, 0, 100}, 1}, {1, {0, 0, 100}, 0}}, {&ray}, 1, tested,
                                     nullptr, nullptr, nullptr, nullptr, false, 0, false, false),
      MVA_NO_HORIZONTAL_SURFACE);
  EXPECT_EQ(ray.calls, 0);
}

// One test rectangle over a 100 x 100 surface of 200 triangles: the column
// of cells at the start in shadow is 10 %.
TEST(ShadowRasterMesh, CriteriaPerRectangle) {
  for (const double required : {0.0, 89.0, 90.0, 91.0}) {
    tTestLineDefinitionData d = Level(100, 100, 100, 100, 10, required);
    SRM srm(&d, nullptr, SRM::ACCUMULATE);
    MirrorTriangleMesh* mesh = srm.getMirrorTriangleMesh(SRM::HORIZONTAL);
    for (const auto& v : mesh->vertices())
      if (v.second.point.x <= -490) mesh->setMirrorVertexInformation(v.first, 3, kOrigin);
    double p = 0;
    ASSERT_EQ(srm.getShadowProportion(0, 0, SRM::HORIZONTAL, p), MVA_OK);
    EXPECT_NEAR(p, 10, 1e-9);
    EXPECT_EQ(srm.illuminationCriteriaFulfilled(SRM::HORIZONTAL), required <= 90) << required;
    EXPECT_EQ(srm.illuminationCriteriaFulfilled(), required <= 90);
  }
}

// A lamp at (0, 0, 2000) and a plate of side 200 at height 1000 over a 1000 x
// 1000 ground: a 400 x 400 shadow in the middle of the surface.
const Rectangle kPlate{{-100, -100, 1000}, {200, 0, 0}, {0, 200, 0}};

TEST(ShadowRasterMesh, LampsUntilTheRectanglesAreLit) {
  // Test rectangles of 400 at a step of 50; the plate [0, 100]^2 throws the
  // shadow [0, 200]^2, which the rectangle (9, 9) holds whole.
  const tTestLineDefinitionData ground = Level(1000, 1000, 400, 400, 50, 90);
  RectangleRay plate(Rectangle{{0, 0, 1000}, {100, 0, 0}, {0, 100, 0}}, 1);
  // The first group leaves the shadow; the second lamp, far to the side,
  // lights it (its shadow of the plate falls beyond the surface).
  const std::vector<tLampDefinition> lamps = {
      {1, {0, 0, 2000}, 0}, {2, {20000, 0, 1100}, 0}, {3, {0, 0, 2000}, 0}};
  {
    SRM srm(&ground, nullptr, SRM::ACCUMULATE);
    int tested = 0;
    ASSERT_EQ(srm.computeShadowInformation(lamps, {&plate}, 1, tested, nullptr, nullptr, nullptr,
                                           nullptr, false, 0, false, false),
              MVA_OK);
    EXPECT_EQ(tested, 2);
    EXPECT_TRUE(srm.illuminationCriteriaFulfilled());
  }
  SRM srm(&ground, nullptr, SRM::RESET_PER_ORDER);
  int tested = 0;
  ASSERT_EQ(srm.computeShadowInformation({lamps[0]}, {&plate}, 1, tested, nullptr, nullptr, nullptr,
                                         nullptr, false, 0, false, false),
            MVA_OK);
  EXPECT_EQ(tested, 1);
  EXPECT_FALSE(srm.illuminationCriteriaFulfilled());
  int p1 = 0, p2 = 0;
  srm.getNumberOfRasterPositions(SRM::HORIZONTAL, p1, p2);
  ASSERT_EQ(p1, 13);
  const double ring = 4 * 200 * 50 * 1.5;
  double proportion = 0;
  ASSERT_EQ(srm.getShadowProportion(9, 9, SRM::HORIZONTAL, proportion), MVA_OK);
  EXPECT_NEAR(proportion, 40000.0 / 160000 * 100, ring / 1600);
  // Its outline on the level surface: one ring around the shadow.
  std::vector<std::vector<t3DPoint>> polygons;
  ASSERT_EQ(srm.computePolygons(9, 9, SRM::HORIZONTAL, polygons, false), MVA_OK);
  ASSERT_EQ(polygons.size(), 1u);
  std::vector<SRM::tFace> faces;
  ASSERT_EQ(srm.computeFaceBoundaries(9, 9, SRM::HORIZONTAL, faces, false, true, false), MVA_OK);
  ASSERT_EQ(faces.size(), 1u);
  EXPECT_NEAR(calculateArea(faces[0]), 40000, ring);
  // A rectangle away from the shadow.
  ASSERT_EQ(srm.getShadowProportion(0, 0, SRM::HORIZONTAL, proportion), MVA_OK);
  EXPECT_EQ(proportion, 0);
  ASSERT_EQ(srm.computePolygons(0, 0, SRM::HORIZONTAL, polygons, false), MVA_OK);
  EXPECT_TRUE(polygons.empty());
}

// The island step after the lamps: shadow islands below the minimum area
// become lit, on the ground (400 x 400 shadow) and on the board (a plate of
// side 100 half-way between a lamp and the board: 200 x 200).
TEST(ShadowRasterMesh, IslandStepAfterTheLamps) {
  const tTestLineDefinitionData ground = Level(1000, 1000, 1000, 1000, 10, 90);
  const tTestLineDefinitionData board = Board();
  RectangleRay plate(kPlate, 1);
  RectangleRay upright(Rectangle{{2000, -50, 450}, {0, 100, 0}, {0, 0, 100}}, 2);
  const std::vector<tLampDefinition> lamps = {{1, {0, 0, 2000}, 0}, {1, {1000, 0, 500}, 1}};
  struct Case {
    double minArea;
    bool groundShadow, boardShadow;
  } cases[] = {{0, true, true}, {30000, true, true}, {100000, true, false}, {200000, false, false}};
  for (const Case& c : cases) {
    SRM onGround(&ground, nullptr, SRM::ACCUMULATE), onBoard(nullptr, &board, SRM::ACCUMULATE);
    onGround.setISO13564Parameter(c.minArea, 0);
    onBoard.setISO13564Parameter(c.minArea, 0);
    std::list<t3DLineSection> hs, vs;
    int tested = 0;
    ASSERT_EQ(onGround.computeShadowInformation({lamps[0]}, {&plate, &upright}, 1, tested, nullptr,
                                                nullptr, &hs, &vs, false, 0, true, false),
              MVA_OK);
    ASSERT_EQ(onBoard.computeShadowInformation({lamps[1]}, {&plate, &upright}, 1, tested, nullptr,
                                               nullptr, &hs, &vs, false, 0, true, false),
              MVA_OK);
    const double g = onGround.getMirrorTriangleMesh(SRM::HORIZONTAL)
                         ->calculateShadowProportion(BoundingBoxTest(), {});
    const double v = onBoard.getMirrorTriangleMesh(SRM::VERTICAL)
                         ->calculateShadowProportion(BoundingBoxTest(), {});
    EXPECT_EQ(g > 10, c.groundShadow) << c.minArea << " " << g;
    EXPECT_EQ(v > 1, c.boardShadow) << c.minArea << " " << v;
    EXPECT_EQ(g == 0, !c.groundShadow);
    EXPECT_EQ(v == 0, !c.boardShadow);
  }
}

}  // namespace KORVEL_UNITY_ID
