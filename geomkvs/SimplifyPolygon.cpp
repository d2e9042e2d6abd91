/*
 * Reduces the points of a polygon, either by path length into a second polygon or by distance from
 * the simplified line in place. Both functions collect the surviving points in a vector, and
 * StorePoints copies them into a new array of exactly that size.
 */
#include "geomkvs/SimplifyPolygon.h"

#include <cstring>
#include <vector>

#include "base/matfunc.h"
#include "geomkvs/gk_alloc.h"

namespace {

void StorePoints(t3DPolygon* out, const std::vector<t3DPoint>& kept) {
  out->numOfPoints = static_cast<int>(kept.size());
  out->points = GK_NEW(t3DPoint, static_cast<long long>(kept.size()));
  if (out->points) std::memcpy(out->points, kept.data(), sizeof(t3DPoint) * kept.size());
}

}  // namespace

extern "C" {

int KVSU_SimplifyPolygon(const t3DPolygon* input, t3DPolygon* output, double minDistance) {
  if (!input || !output) return -1;
  // Cleared before the input is read, so input and output must be different structs.
  output->numOfPoints = 0;
  output->points = nullptr;
  if (minDistance < 0.0) return -2;
  const int n = input->numOfPoints;
  const t3DPoint* p = input->points;
  std::vector<t3DPoint> kept;
  if (n <= 2) {
    kept.assign(p, p + (n > 0 ? n : 0));
  } else {
    kept.push_back(p[0]);
    double along = 0.0;
    for (int i = 1; i <= n - 2; ++i) {
      along += MAT_DistancePointPoint(&p[i - 1].x, &p[i].x);
      // For points 1 apart and minDistance 2.5, points 0 to 5 reduce to 0, 3 and 5. The last gap
      // may be shorter than minDistance.
      if (along >= minDistance) {
        kept.push_back(p[i]);
        along = 0.0;
      }
    }
    kept.push_back(p[n - 1]);
  }
  StorePoints(output, kept);
  return 0;
}

int KVSU_SimplifyPolygonRamerDouglasPeucker(t3DPolygon* polygon, double epsilon) {
  if (!(epsilon > 0.0) || !polygon || polygon->numOfPoints <= 2) return 0;
  const int n = polygon->numOfPoints;
  const t3DPoint* p = polygon->points;
  std::vector<char> keep(n, 0);
  keep[0] = keep[n - 1] = 1;
  bool marked = true;
  while (marked) {
    marked = false;
    // Runs are those at the start of the pass: a point marked now splits its
    // run only in the next pass.
    const std::vector<char> before = keep;
    int a = 0;
    while (a < n - 1) {
      int b = a + 1;
      while (!before[b]) ++b;
      if (b > a + 1) {
        double section[6] = {p[a].x, p[a].y, p[a].z, p[b].x, p[b].y, p[b].z};
        int far = -1;
        double farDist = 0.0;
        for (int i = a + 1; i < b; ++i) {
          const double d = MAT_DistancePointLineSection(&p[i].x, section);
          if (far < 0 || d > farDist) {
            far = i;
            farDist = d;
          }
        }
        // For (0,0), (1,0), (2,1), (3,0) and epsilon 0.5 the first pass keeps (2,1) at distance 1.
        // In the second, (1,0) is about 0.45 from its new section and is dropped.
        if (farDist > 0.0 && farDist > epsilon) {
          keep[far] = 1;
          marked = true;
        }
      }
      a = b;
    }
  }
  std::vector<t3DPoint> kept;
  for (int i = 0; i < n; ++i)
    if (keep[i]) kept.push_back(p[i]);
  // p points into the old array, so it can be freed only after the kept points are copied.
  MemFreeF2(&polygon->points, __FILE__, __LINE__);
  StorePoints(polygon, kept);
  return 0;
}

}  // extern "C"
