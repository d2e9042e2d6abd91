// Helpers of the sight geometry tests: triangle lists built from explicit
// triangles or from a raster whose cells each carry their own corner records
// (so that merging happens by coordinates only), and Clipper conversions.
#ifndef KORVEL_MISC_TESTS_SIGHT_TEST_UTIL_H
#define KORVEL_MISC_TESTS_SIGHT_TEST_UTIL_H

#include <polyclipping/clipper.hpp>

#include <array>
#include <cmath>
#include <deque>
#include <functional>
#include <vector>

#include "base/baseutils.h"
#include "base/geomtypes.h"

namespace sight_test {

// A triangle list that owns its records.
class TriangleSoup {
 public:
  void add(const t3DPoint& a, const t3DPoint& b, const t3DPoint& c) {
    tGeoTriangle t;
    const t3DPoint* corners[3] = {&a, &b, &c};
    for (int i = 0; i < 3; ++i) {
      records_.push_back(
          tShadingPointWithNormale{corners[i]->x, corners[i]->y, corners[i]->z, 0, 0, 2});
      t.vertices[i] = &records_.back();
    }
    triangles_.push_back(t);
  }
  tGeoTriangleList list() {
    return tGeoTriangleList{static_cast<int>(triangles_.size()),
                            triangles_.empty() ? nullptr : triangles_.data()};
  }
  std::size_t size() const { return triangles_.size(); }

 private:
  std::deque<tShadingPointWithNormale> records_;  // stable addresses
  std::vector<tGeoTriangle> triangles_;
};

// The raster point (u, v): in the plane z = 0, or upright in the plane y = 0
// (u along x, v up along z).
inline t3DPoint RasterPoint(double u, double v, bool upright) {
  return upright ? t3DPoint{u, 0, v} : t3DPoint{u, v, 0};
}

// nx x ny square cells of side h from the origin; each cell is split along
// its diagonal into two triangles.
inline TriangleSoup Raster(int nx, int ny, double h, bool upright = false) {
  TriangleSoup soup;
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      const t3DPoint p00 = RasterPoint(i * h, j * h, upright);
      const t3DPoint p10 = RasterPoint((i + 1) * h, j * h, upright);
      const t3DPoint p01 = RasterPoint(i * h, (j + 1) * h, upright);
      const t3DPoint p11 = RasterPoint((i + 1) * h, (j + 1) * h, upright);
      soup.add(p00, p10, p11);
      soup.add(p00, p11, p01);
    }
  return soup;
}

// Clipper works on integers: the tests' points lie on a 0.0001 grid, so a
// scale of 1e4 keeps them exact.
constexpr double kScale = 1e4;

inline ClipperLib::Path ToPath(const std::vector<t3DPoint>& ring) {
  ClipperLib::Path path;
  for (const t3DPoint& p : ring)
    path.emplace_back(static_cast<ClipperLib::cInt>(std::llround(p.x * kScale)),
                      static_cast<ClipperLib::cInt>(std::llround(p.y * kScale)));
  if (path.size() > 1 && path.front() == path.back()) path.pop_back();
  return path;
}

inline double Area(const ClipperLib::Path& path) {
  return std::fabs(ClipperLib::Area(path)) / (kScale * kScale);
}

inline t3DPoint P(double x, double y, double z = 0) { return t3DPoint{x, y, z}; }

// A closed axis-aligned rectangle ring, counter-clockwise.
inline std::vector<t3DPoint> Rect(double x0, double y0, double x1, double y1) {
  return {P(x0, y0), P(x1, y0), P(x1, y1), P(x0, y1), P(x0, y0)};
}

}  // namespace sight_test

#endif  // KORVEL_MISC_TESTS_SIGHT_TEST_UTIL_H
