/* A C program on the sight geometry's plain functions: a triangle moving
 * through a plane cut as surfaces and as rings, the rings made faces, and
 * everything released.  Exit status 0 when all checks hold. */
#include <math.h>
#include <stdio.h>

#include "misc/sight/sight_geometry.h"

static int failures = 0;

static void expect(const char* what, int holds) {
  if (!holds) {
    printf("FAILED %s\n", what);
    ++failures;
  }
}

int main(void) {
  tShadingPointWithNormale below[3] = {
      {0, 0, -1, 0, 0, 1}, {2, 0, -1, 0, 0, 1}, {0, 2, -1, 0, 0, 1}};
  tShadingPointWithNormale above[3] = {{0, 0, 1, 0, 0, 1}, {2, 0, 1, 0, 0, 1}, {0, 2, 1, 0, 0, 1}};
  tSkinTriangle ta = {{&below[0], &below[1], &below[2]}, {NULL, NULL, NULL}, -1, 0};
  tSkinTriangle tb = {{&above[0], &above[1], &above[2]}, {NULL, NULL, NULL}, -1, 0};
  tTriangleList a = {1, &ta, 3, below, 0, NULL, {0, NULL}, {0, NULL}};
  tTriangleList b = {1, &tb, 3, above, 0, NULL, {0, NULL}, {0, NULL}};
  tPlane plane = {0, 0, 1, 0};
  int count = -1, numFaces = -1, i;
  t3DPolygon* polygons = NULL;
  int* boundaries = NULL;
  t3DPolygon*** faces = NULL;

  expect("rings", CalcIntersectionPolygons(&a, &b, &plane, 1, 0, &count, &polygons) == 0);
  expect("one ring of four points", count == 1 && polygons && polygons[0].numOfPoints == 4);
  for (i = 0; count == 1 && i < 4; ++i) expect("ring in the plane", polygons[0].points[i].z == 0);
  expect("faces", CalcFaceBoundaries(count, polygons, &numFaces, &boundaries, &faces) == 0);
  expect("one face of one boundary", numFaces == 1 && boundaries[0] == 1 &&
                                         faces[0][0]->numOfPoints == 4 &&
                                         fabs(faces[0][0]->points[0].z) < 1e-12);
  expect("faces released", DeleteFaceBoundaries(numFaces, boundaries, faces) == 0);
  expect("rings released", DeletePolygons(count, polygons) == 0);

  b.numOfPoints = 4;
  count = 5;
  expect("lists that do not match",
         CalcIntersectionPolygons(&a, &b, &plane, 0, 1, &count, &polygons) == 1);
  expect("left empty", count == 0 && polygons == NULL);
  expect("null plane", CalcIntersectionPolygonsForSingleTL(&a, NULL, 0, 0, &count, &polygons) == 3);

  if (failures == 0) printf("all checks hold\n");
  return failures == 0 ? 0 : 1;
}
