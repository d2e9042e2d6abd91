/*
 * Checks two ways of thinning a polygon. KVSU_SimplifyPolygon writes a new polygon and keeps a
 * point once the path since the last kept one is long enough, while the Ramer-Douglas-Peucker
 * function works in place and keeps points that lie too far from a section. Small cases with known
 * results fix the edge behaviour of both. Random polygons then compare the second with
 * Boost.Geometry point by point.
 */
#include "geomkvs/SimplifyPolygon.h"

#include <gtest/gtest.h>
#include <boost/geometry.hpp>
#include <boost/geometry/geometries/linestring.hpp>
#include <boost/geometry/geometries/point_xy.hpp>

#include <cmath>
#include <random>
#include <vector>

#include "base/memory.h"
#include "geomkvs/tests/geomkvs_test_util.h"

namespace KORVEL_UNITY_ID {

using geomkvs_test::Polygon;

std::vector<t3DPoint> Line(int n, double step) {
  std::vector<t3DPoint> p(n);
  for (int i = 0; i < n; ++i) p[i] = {i * step, 0, 0};
  return p;
}

struct Output {
  // The count 5 with a null array is a marker: a call that leaves the output alone leaves the 5
  // behind.
  t3DPolygon p{5, nullptr};
  ~Output() {
    if (p.points) MemFreeF2(&p.points, __FILE__, __LINE__);
  }
  std::vector<double> xs() const {
    std::vector<double> x;
    for (int i = 0; i < p.numOfPoints; ++i) x.push_back(p.points[i].x);
    return x;
  }
};

TEST(Simplify, PathLengthTable) {
  const struct {
    const char* what;
    int n;
    double minDistance;
    int rc;
    std::vector<double> kept;
  } cases[] = {
      {"2.5 along unit steps", 9, 2.5, 0, {0, 3, 6, 8}},
      {"0 keeps every point", 5, 0.0, 0, {0, 1, 2, 3, 4}},
      {"negative is refused", 5, -1.0, -2, {}},
      {"two points copied", 2, 100.0, 0, {0, 1}},
      {"two points, negative", 2, -0.5, -2, {}},
      {"one point", 1, 1.0, 0, {0}},
      {"last point whatever its distance", 4, 1.5, 0, {0, 2, 3}},
  };
  for (const auto& cs : cases) {
    SCOPED_TRACE(cs.what);
    Polygon in(Line(cs.n, 1.0));
    Output out;
    // With 2.5 along unit steps the path from point 0 is 1, 2, then 3, so point 3 is kept, then 6.
    // Point 8 is kept as the last one although only 2 has been covered.
    EXPECT_EQ(KVSU_SimplifyPolygon(&in.p, &out.p, cs.minDistance), cs.rc);
    // For the refused rows this also needs the count to be set to 0, since xs() would otherwise
    // read five points through a null array.
    EXPECT_EQ(out.xs(), cs.kept);
    EXPECT_EQ(in.p.numOfPoints, cs.n);  // input unchanged
  }
  // The length is measured along the polygon: a zigzag of unit edges.
  Polygon zig({{0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {1, 0, 0}});
  Output out;
  // P0 and P2 coincide, yet P2 is kept because the path between them is 2. Reaching the limit
  // exactly is enough.
  ASSERT_EQ(KVSU_SimplifyPolygon(&zig.p, &out.p, 2.0), 0);
  EXPECT_EQ(out.p.numOfPoints, 4);  // P0, P2, P4, P5
  Output untouched;
  EXPECT_EQ(KVSU_SimplifyPolygon(nullptr, &untouched.p, 1.0), -1);
  // A null argument gives -1 and leaves the count alone, unlike a negative distance, which gives
  // -2 and a count of 0.
  EXPECT_EQ(untouched.p.numOfPoints, 5);
  EXPECT_EQ(KVSU_SimplifyPolygon(&zig.p, nullptr, 1.0), -1);
}

TEST(Simplify, RamerDouglasPeuckerEdgeCases) {
  // All points on the section between the ends: only the ends stay.
  Polygon straight(Line(7, 0.5));
  EXPECT_EQ(KVSU_SimplifyPolygonRamerDouglasPeucker(&straight.p, 1e-9), 0);
  ASSERT_EQ(straight.p.numOfPoints, 2);
  EXPECT_EQ(straight.p.points[1].x, 3.0);
  // A non-positive epsilon leaves polygon and array alone.
  for (double eps : {0.0, -1.0}) {
    Polygon zig({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}});
    // Comparing the array's address below shows that the points were not moved to a new array.
    t3DPoint* array = zig.p.points;
    EXPECT_EQ(KVSU_SimplifyPolygonRamerDouglasPeucker(&zig.p, eps), 0);
    EXPECT_EQ(zig.p.points, array);
    EXPECT_EQ(zig.p.numOfPoints, 4);
  }
  // Null counts as nothing to do here and returns 0, where KVSU_SimplifyPolygon returns -1.
  EXPECT_EQ(KVSU_SimplifyPolygonRamerDouglasPeucker(nullptr, 1.0), 0);
  // A closed polygon: the first split at the point farthest from the start.
  Polygon closed({{0, 0, 0}, {1, 0, 0}, {3, 0.2, 0}, {2, 2, 0}, {0, 1, 0}, {0, 0, 0}});
  // The ends coincide, so there is no chord to measure from. (3, 0.2) is about 3.01 from the start
  // and (2, 2) about 2.83, so the former is kept; the rest lie within 2.5 of the two sections.
  ASSERT_EQ(KVSU_SimplifyPolygonRamerDouglasPeucker(&closed.p, 2.5), 0);
  ASSERT_EQ(closed.p.numOfPoints, 3);
  EXPECT_EQ(closed.p.points[1].x, 3.0);
  // Two points at the same greatest distance: the earlier is taken, and the
  // later then lies on a section and is dropped.
  Polygon tie({{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 0, 0}});
  ASSERT_EQ(KVSU_SimplifyPolygonRamerDouglasPeucker(&tie.p, 0.4), 0);
  ASSERT_EQ(tie.p.numOfPoints, 4);  // (2, 1) is 1/√5 from (1, 1)-(3, 0)
  Polygon tie2({{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 0, 0}});
  // 1/√5 is about 0.45, above the 0.4 used before but below 0.8, so (2, 1) now goes. Had the later
  // point been taken first, x would be 2.
  ASSERT_EQ(KVSU_SimplifyPolygonRamerDouglasPeucker(&tie2.p, 0.8), 0);
  ASSERT_EQ(tie2.p.numOfPoints, 3);
  EXPECT_EQ(tie2.p.points[1].x, 1.0);
}

TEST(Simplify, RamerDouglasPeuckerKeepsWhatBoostGeometryKeeps) {
  namespace bg = boost::geometry;
  using Pt = bg::model::d2::point_xy<double>;
  std::mt19937 rng(99);
  std::normal_distribution<double> step(0.0, 1.0);
  for (int trial = 0; trial < 30; ++trial) {
    const int n = 5 + trial * 7;
    std::vector<t3DPoint> pts(n);
    bg::model::linestring<Pt> line;
    double x = 0, y = 0;
    for (int i = 0; i < n; ++i) {
      // x grows by at least 1 per step, so the line never turns back and no two points coincide.
      x += 1.0 + std::fabs(step(rng));
      y += step(rng) * 2.0;
      pts[i] = {x, y, 0.0};
      line.push_back(Pt(x, y));
    }
    const double eps = 0.3 + 0.1 * (trial % 10);
    bg::model::linestring<Pt> simple;
    bg::simplify(line, simple, eps);
    Polygon poly(pts);
    ASSERT_EQ(KVSU_SimplifyPolygonRamerDouglasPeucker(&poly.p, eps), 0);
    ASSERT_EQ(poly.p.numOfPoints, static_cast<int>(simple.size())) << trial;
    for (int i = 0; i < poly.p.numOfPoints; ++i) {
      // Both sides pick from the input points without computing new ones, so the coordinates must
      // be equal to the last bit.
      EXPECT_EQ(poly.p.points[i].x, bg::get<0>(simple[i]));
      EXPECT_EQ(poly.p.points[i].y, bg::get<1>(simple[i]));
    }
  }
}

}  // namespace KORVEL_UNITY_ID
