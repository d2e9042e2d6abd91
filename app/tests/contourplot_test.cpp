// The contour plot's face builder: the longest line bounds the face, the
// others are its holes whatever their order; no lines, no face.
#include "app/analysis/contourplot.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "app/tests/geoenv_fixture.h"
#include "geom/geofacet.h"

namespace contourplot_test {

class ContourFaceTest : public GeoEnvTest {};

// A closed square ring of side s around (cx, cy) in the plane z = 0.
std::vector<t3DPoint> Ring(double cx, double cy, double s) {
  return {{cx - s, cy - s, 0},
          {cx + s, cy - s, 0},
          {cx + s, cy + s, 0},
          {cx - s, cy + s, 0},
          {cx - s, cy - s, 0}};
}

TEST_F(ContourFaceTest, TheLongestLineIsTheOuterBoundary) {
  std::vector<t3DPoint> hole1 = Ring(-100, 0, 20), outer = Ring(0, 0, 300),
                        hole2 = Ring(100, 0, 30);
  const t3DPolygon lines[3] = {{5, hole1.data()}, {5, outer.data()}, {5, hole2.data()}};
  const CPlanePV plane{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  long face = 0;
  ASSERT_EQ(KV_ContourPlotCreateFace(3, lines, &plane, 7, &face), 0);
  ASSERT_NE(face, 0);
  EXPECT_EQ(NameOf(static_cast<unsigned long>(face)), "CONTOUR_FACE_07");
  ScopedGeoObject rec;
  ASSERT_EQ(KGS_GetData(GT_FACE, static_cast<unsigned long>(face), &rec.r), 0);
  EXPECT_EQ(rec.r.data.face.numOfBoundaries, 3);
  // The face's facets cover the ring minus the holes: 600² - 40² - 60².
  auto* facets =
      static_cast<tGeoTriangleList*>(MemAlloc0F2(sizeof(tGeoTriangleList), __FILE__, __LINE__));
  ASSERT_EQ(ExtGeoFacet_GetTriangles(static_cast<unsigned long>(face), -1, facets), 0);
  double area = 0;
  for (int t = 0; t < facets->numOfTriangles; ++t) {
    const tShadingPointWithNormale* const* v = facets->triangles[t].vertices;
    area += 0.5 * std::abs((v[1]->x - v[0]->x) * (v[2]->y - v[0]->y) -
                           (v[2]->x - v[0]->x) * (v[1]->y - v[0]->y));
  }
  GeoFacet_DeleteTriangleList(&facets);
  EXPECT_NEAR(area, 600.0 * 600 - 40 * 40 - 60 * 60, 10.0);
  // The temporary plane, curve and support surface are gone.
  for (const char* tmp : {"CTRPLT_TMP_PLANE", "CTRPLT_TMP_BSP_CRV", "CTRPLT_TMP_SUPPORT_SURFACE"})
    EXPECT_EQ(IdOf(tmp), 0u) << tmp;
  EXPECT_EQ(KV_ContourPlotCreateFace(0, lines, &plane, 8, &face), 1);
  EXPECT_EQ(face, 0);
}

}  // namespace contourplot_test
