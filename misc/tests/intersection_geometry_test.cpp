// Triangle meshes cut by a plane: the cuts of swept triangles, the projection
// of one mesh, the surfaces and rings made of them, the outlines merged
// across calls, the faces of rings and the release of everything handed out.
#include "misc/sight/intersection_geometry.h"

#include <gtest/gtest.h>
#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "base/memory.h"
#include "misc/sight/sight_geometry.h"

namespace KORVEL_UNITY_ID {

using Tri = IntersectionGeometry::tTriangle;
using Quad = IntersectionGeometry::tQuadrangle;

// A triangle list over its own arrays (not copyable: the triangles point
// into the points).
class Mesh {
 public:
  // Both vectors get their final size here and are not resized afterwards, because every triangle
  // keeps raw pointers into points_. Growing points_ later would move its elements and leave those
  // pointers dangling. The indices in `triangles` are used unchecked, so each must be below
  // points.size().
  Mesh(const std::vector<t3DPoint>& points, const std::vector<std::array<int, 3>>& triangles)
      : points_(points.size()), triangles_(triangles.size()) {
    for (std::size_t i = 0; i < points.size(); ++i)
      points_[i] = {points[i].x, points[i].y, points[i].z, 0, 0, 1};
    for (std::size_t i = 0; i < triangles.size(); ++i) {
      tSkinTriangle& t = triangles_[i];
      t = tSkinTriangle{};
      for (int k = 0; k < 3; ++k) t.vertices[k] = &points_[triangles[i][k]];
      t.partId = -1;
    }
    // The list only borrows the two arrays, so it is valid exactly as long as this Mesh. An empty
    // vector is passed on as a count of 0 with a null pointer.
    list_.numOfTriangles = static_cast<long>(triangles_.size());
    list_.triangles = triangles_.empty() ? nullptr : triangles_.data();
    list_.numOfPoints = static_cast<long>(points_.size());
    list_.points = points_.empty() ? nullptr : points_.data();
  }
  // A copied list_ and copied vertex pointers would still point into the source object. Deleting
  // the copy also means that there is no implicit move, so tests build each Mesh in place and pass
  // it by reference.
  Mesh(const Mesh&) = delete;
  Mesh& operator=(const Mesh&) = delete;

  // Returns a reference to the member, so its address stays the same for the life of the Mesh. The
  // refusal test relies on that when it compares list addresses.
  const tTriangleList& list() const { return list_; }

 private:
  std::vector<tShadingPointWithNormale> points_;
  std::vector<tSkinTriangle> triangles_;
  tTriangleList list_{};
};

std::vector<t3DPoint> Moved(std::vector<t3DPoint> points, const t3DVector& d) {
  for (t3DPoint& p : points) p = {p.x + d.x, p.y + d.y, p.z + d.z};
  return points;
}

// The unit prism's bottom triangle at height z.
std::vector<t3DPoint> Corners(double z, double dx = 0) {
  // dx shifts the whole triangle along x, which gives sweeps an oblique direction. From
  // Corners(-1) to Corners(3, 4) the height is -1 + 4t, so z = 0 is met at t = 1/4, where the
  // shift is 4 / 4 = 1: the cut is Corners(0, 1).
  return {{dx, 0, z}, {dx + 1, 0, z}, {dx, 1, z}};
}

// Builds the plane of all points with n * p = d. The offset is divided by the same length as the
// normal, otherwise the plane would move: (1, 1, 0, 0.5) stays x + y = 0.5 after scaling. The
// normal must not be zero.
tPlane UnitPlane(double nx, double ny, double nz, double d) {
  const double l = std::sqrt(nx * nx + ny * ny + nz * nz);
  return {nx / l, ny / l, nz / l, d / l};
}

double Dist(const t3DPoint& a, const t3DPoint& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                   (a.z - b.z) * (a.z - b.z));
}

// True when every point of `got` is one of `want` and back (within 1e-9).
bool SamePointSet(const std::vector<t3DPoint>& got, const std::vector<t3DPoint>& want) {
  // Tests one direction only: each point of `a` has a near point in `b`. An empty `a` is covered
  // by anything, so the caller needs both directions and the size.
  auto covered = [](const std::vector<t3DPoint>& a, const std::vector<t3DPoint>& b) {
    return std::all_of(a.begin(), a.end(), [&](const t3DPoint& p) {
      return std::any_of(b.begin(), b.end(), [&](const t3DPoint& q) { return Dist(p, q) < 1e-9; });
    });
  };
  // The size comparison is needed besides the two coverings: without it, a list that repeats a
  // corner would equal one that has it once.
  return got.size() == want.size() && covered(got, want) && covered(want, got);
}

// Area of a planar polygon (corners in order, not closed), from the cross
// products' length.
double Area(const std::vector<t3DPoint>& p) {
  double x = 0, y = 0, z = 0;
  // The modulo pairs the last corner with the first, so a ring that repeats its first point is not
  // needed. The summed vector is twice the area along the normal, and its length works for a plane
  // in any orientation. A quadrangle whose corners cross over would give too small an area.
  for (std::size_t i = 0; i < p.size(); ++i) {
    const t3DPoint& a = p[i];
    const t3DPoint& b = p[(i + 1) % p.size()];
    x += a.y * b.z - a.z * b.y;
    y += a.z * b.x - a.x * b.z;
    z += a.x * b.y - a.y * b.x;
  }
  return 0.5 * std::sqrt(x * x + y * y + z * z);
}

// Area enclosed by polygons in the plane z = 0 under the even-odd rule, by
// Clipper (the outline's holes count against it).
double EnclosedArea(int count, const t3DPolygon* polygons) {
  // Clipper works on integers, so coordinates are scaled by 1e6 and the area is scaled back by
  // 1e-12, the square of that. The z coordinate is ignored. With a count of 0 the pointer is never
  // read and the area is 0.
  ClipperLib::Paths paths;
  for (int i = 0; i < count; ++i) {
    ClipperLib::Path path;
    for (int k = 0; k < polygons[i].numOfPoints; ++k)
      path.emplace_back(std::llround(polygons[i].points[k].x * 1e6),
                        std::llround(polygons[i].points[k].y * 1e6));
    paths.push_back(path);
  }
  ClipperLib::Clipper clipper;
  clipper.AddPaths(paths, ClipperLib::ptSubject, true);
  ClipperLib::Paths out;
  clipper.Execute(ClipperLib::ctUnion, out, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
  double area = 0;
  // Clipper gives outer contours and holes opposite orientations, so their signed areas have
  // opposite signs and the plain sum already subtracts the holes.
  for (const auto& p : out) area += ClipperLib::Area(p);
  return area * 1e-12;
}

std::vector<t3DPoint> CornersOf(const Tri& t) { return {t.corners, t.corners + 3}; }
std::vector<t3DPoint> CornersOf(const Quad& q) { return {q.corners, q.corners + 4}; }

// One triangle swept from `from` to `to` and cut by the plane.
struct Sweep {
  const char* what;
  std::vector<t3DPoint> from, to;
  tPlane plane;
  std::vector<t3DPoint> cut;  // the corners of the whole cut, any order
  // Expected numbers of elements: a three-cornered cut gives one triangle, a four-cornered one a
  // quadrangle, a five-cornered one both. A cut without area gives neither.
  int triangles, quadrangles;
};

TEST(IntersectionGeometry, SweptTriangleCutsByTheirNumberOfCorners) {
  const tPlane z0{0, 0, 1, 0};
  // Expected corners follow from where the swept prism's edges meet the plane. In the last case
  // the shift by 1 makes the edge from (1, 0, 0) to (2, 0, 1) lie wholly in x - z = 1, while the
  // other four corners have x - z = 0. The plane only grazes the prism there, and nothing is
  // added.
  const std::vector<Sweep> cases = {
      {"moving along the plane's normal through it", Corners(-1), Corners(1), z0, Corners(0), 1, 0},
      {"moving obliquely: the cut at a quarter of the way", Corners(-1), Corners(3, 4), z0,
       Corners(0, 1), 1, 0},
      {"starting in the plane: the ends of the range count", Corners(0), Corners(1), z0, Corners(0),
       1, 0},
      {"cut through four faces",
       Corners(0),
       Corners(1),
       UnitPlane(1, 1, 0, 0.5),
       {{0.5, 0, 0}, {0, 0.5, 0}, {0.5, 0, 1}, {0, 0.5, 1}},
       0,
       1},
      // x + 2y + z = 1.5 separates a0, a1, b0 from a2, b1, b2: five edges cut.
      {"cut through all five faces",
       Corners(0),
       Corners(1),
       UnitPlane(1, 2, 1, 1.5),
       {{0.5, 0.5, 0}, {0, 0.75, 0}, {0.5, 0, 1}, {0, 0.25, 1}, {1, 0, 0.5}},
       1,
       1},
      {"plane beside the sweep", Corners(0), Corners(1), {0, 0, 1, 5}, {}, 0, 0},
      {"plane touching one corner only", Corners(0), Corners(1), UnitPlane(1, 1, 1, 0), {}, 0, 0},
      {"plane through an edge of the sweep only",
       Corners(0),
       Corners(1, 1),
       UnitPlane(1, 0, -1, 1),
       {},
       0,
       0},
  };
  for (const Sweep& c : cases) {
    SCOPED_TRACE(c.what);
    const Mesh a(c.from, {{0, 1, 2}}), b(c.to, {{0, 1, 2}});
    IntersectionGeometry geometry;
    ASSERT_EQ(CalcIntersectionGeometry(a.list(), b.list(), c.plane, geometry), 0);
    // These checks must be fatal, because the pentagon branch below reads element 0 of both lists.
    ASSERT_EQ(geometry.countTriangles(), c.triangles);
    ASSERT_EQ(geometry.countQuadrangles(), c.quadrangles);
    EXPECT_EQ(geometry.count(), c.triangles + c.quadrangles);
    std::vector<t3DPoint> cut;
    double area = 0;
    for (const Tri& t : geometry.getTriangles()) {
      for (const t3DPoint& p : t.corners) {
        // This is a distance to the plane only because every plane in the table has a normal of
        // length 1.
        EXPECT_NEAR(c.plane.nx * p.x + c.plane.ny * p.y + c.plane.nz * p.z, c.plane.d, 1e-12);
        // Corners shared by two elements are collected once. The pentagon arrives as a triangle
        // and a quadrangle, 3 + 4 = 7 corners with two of them shared, and only the 5 distinct
        // ones match the size of the expected cut.
        if (std::none_of(cut.begin(), cut.end(),
                         [&](const t3DPoint& q) { return Dist(p, q) < 1e-9; }))
          cut.push_back(p);
      }
      area += Area(CornersOf(t));
    }
    for (const Quad& q : geometry.getQuadrangles()) {
      for (const t3DPoint& p : q.corners)
        if (std::none_of(cut.begin(), cut.end(),
                         [&](const t3DPoint& r) { return Dist(p, r) < 1e-9; }))
          cut.push_back(p);
      area += Area(CornersOf(q));
    }
    EXPECT_TRUE(SamePointSet(cut, c.cut));
    // Only the five-cornered case has two elements. A correct set of corners does not show that
    // the pieces fit together without overlap or gap, so this branch also checks the shared
    // diagonal and the total area.
    if (c.triangles + c.quadrangles == 2) {
      // The quadrangle (c0, c1, c2, c3) and the triangle (c0, c3, c4) share
      // the diagonal and together cover the pentagon.
      const Quad q = geometry.getQuadrangles()[0];
      const Tri t = geometry.getTriangles()[0];
      EXPECT_LT(Dist(q.corners[0], t.corners[0]), 1e-12);
      EXPECT_LT(Dist(q.corners[3], t.corners[1]), 1e-12);
      // Pentagon of the five cut points, ordered about its centre in the
      // plane: its area by the shoelace formula, as the oracle.
      const t3DVector n{c.plane.nx, c.plane.ny, c.plane.nz};
      // u is perpendicular to the normal direction (1, 2, 1) of this one case, since 1 - 1 = 0.
      // With v = n x u it forms an orthonormal pair in the plane, so areas measured in (u, v) are
      // true areas. A five-cornered case with another normal would need another u.
      const t3DVector u{1 / std::sqrt(2.0), 0, -1 / std::sqrt(2.0)};
      const t3DVector v{n.y * u.z - n.z * u.y, n.z * u.x - n.x * u.z, n.x * u.y - n.y * u.x};
      std::vector<std::pair<double, double>> uv;
      double cu = 0, cv = 0;
      for (const t3DPoint& p : c.cut) {
        uv.emplace_back(p.x * u.x + p.y * u.y + p.z * u.z, p.x * v.x + p.y * v.y + p.z * v.z);
        cu += uv.back().first / 5;
        cv += uv.back().second / 5;
      }
      // Sorting by angle about the mean gives the boundary order because the cut of a prism is
      // convex and the mean of its corners lies inside it. The shoelace formula needs that order.
      std::sort(uv.begin(), uv.end(), [&](const auto& l, const auto& r) {
        return std::atan2(l.second - cv, l.first - cu) < std::atan2(r.second - cv, r.first - cu);
      });
      double shoelace = 0;
      for (std::size_t i = 0; i < 5; ++i)
        shoelace += uv[i].first * uv[(i + 1) % 5].second - uv[(i + 1) % 5].first * uv[i].second;
      // The sort may run either way round as seen from the normal, hence the absolute value. The
      // area is sqrt(6) * 0.375, about 0.919: the pentagon's shadow on z = 0 has area 0.375 and
      // the normal's z component is 1 / sqrt(6).
      EXPECT_NEAR(area, std::fabs(shoelace) / 2, 1e-12);
    }
  }
}

TEST(IntersectionGeometry, SweepAddsToTheListsAndRefusesListsThatDoNotMatch) {
  const Mesh a(Corners(-1), {{0, 1, 2}}), b(Corners(1), {{0, 1, 2}});
  // Moving by zero keeps the corners of `b`, so this list differs from `a` in its number of
  // triangles but not in its number of points.
  const Mesh two(Moved(Corners(1), {0, 0, 0}), {{0, 1, 2}, {2, 1, 0}});
  // The fourth point belongs to no triangle. Only the point count differs from `a`, and that alone
  // must be refused.
  const Mesh morePoints({{0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {5, 5, 5}}, {{0, 1, 2}});
  const tPlane z0{0, 0, 1, 0};
  IntersectionGeometry geometry;
  ASSERT_EQ(CalcIntersectionGeometry(a.list(), b.list(), z0, geometry), 0);
  ASSERT_EQ(CalcIntersectionGeometry(b.list(), a.list(), z0, geometry), 0);
  EXPECT_EQ(geometry.countTriangles(), 2);  // added, never cleared
  EXPECT_EQ(CalcIntersectionGeometry(a.list(), two.list(), z0, geometry), 1);
  EXPECT_EQ(CalcIntersectionGeometry(a.list(), morePoints.list(), z0, geometry), 1);
  // A refused call must leave the earlier elements alone and add none of its own.
  EXPECT_EQ(geometry.count(), 2);
  geometry.clearGeometries();
  EXPECT_EQ(geometry.count(), 0);
}

TEST(IntersectionGeometry, ProjectionOfOneMeshLiesInThePlane) {
  const std::vector<t3DPoint> points = {{0, 0, 0}, {3, 1, 2}, {-1, 4, 7}, {2, 2, -5}};
  const Mesh mesh(points, {{0, 1, 2}, {1, 3, 2}});
  const tPlane plane = UnitPlane(1, 2, 2, 3);
  IntersectionGeometry geometry;
  ASSERT_EQ(CalcIntersectionGeometry(mesh.list(), plane, geometry), 0);
  ASSERT_EQ(geometry.countTriangles(), 2);
  // Repeats the index triples of the mesh: the projected triangles are expected in list order,
  // with their corners in vertex order.
  const int order[2][3] = {{0, 1, 2}, {1, 3, 2}};
  for (int t = 0; t < 2; ++t)
    for (int k = 0; k < 3; ++k) {
      const t3DPoint p = geometry.getTriangles()[t].corners[k];
      const t3DPoint& o = points[order[t][k]];
      // The foot of the perpendicular: in the plane, and o - p along n.
      EXPECT_NEAR(plane.nx * p.x + plane.ny * p.y + plane.nz * p.z, plane.d, 1e-12);
      // The signed distance of o from the plane, which holds because the normal has length 1. For
      // o = (0, 0, 0) the plane is (1, 2, 2) / 3 with d = 1, so s = -1 and the foot is (1/3, 2/3,
      // 2/3).
      const double s = plane.nx * o.x + plane.ny * o.y + plane.nz * o.z - plane.d;
      EXPECT_NEAR(o.x - p.x, s * plane.nx, 1e-12);
      EXPECT_NEAR(o.y - p.y, s * plane.ny, 1e-12);
      EXPECT_NEAR(o.z - p.z, s * plane.nz, 1e-12);
    }
}

// The control point (i, j) of a surface record.
t3DPoint Control(const kvs_geometry_object& s, int i, int j) {
  return s.data.bsplineSurface.controlPts[i][j];
}

TEST(IntersectionGeometry, SurfacesOfTrianglesThenQuadranglesInListOrder) {
  IntersectionGeometry geometry;
  const Quad q{{{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}}};
  const Tri t1{{{5, 0, 0}, {6, 0, 0}, {5, 1, 0}}}, t2{{{7, 0, 0}, {8, 0, 0}, {7, 1, 0}}};
  // The quadrangle goes in first on purpose: the surfaces must still come out with both triangles
  // ahead of it.
  geometry.addQuadrangle(q);
  geometry.addTriangle(t1);
  geometry.addTriangle(t2);
  std::vector<kvs_geometry_object> surfaces = geometry.createKGSGeometry();
  ASSERT_EQ(surfaces.size(), 3u);
  for (const kvs_geometry_object& s : surfaces) {
    EXPECT_EQ(s.type, GT_BSPLINE_SURFACE);
    EXPECT_EQ(s.data.bsplineSurface.ordU, 2);
    EXPECT_EQ(s.data.bsplineSurface.umax, 1);
  }
  // A triangle's patch has one edge collapsed onto t0; its corners are the
  // triangle's.
  for (int i = 0; i < 2; ++i) {
    const Tri& t = i == 0 ? t1 : t2;
    const kvs_geometry_object& s = surfaces[i];
    EXPECT_LT(Dist(Control(s, 0, 0), t.corners[0]), 1e-15);
    EXPECT_LT(Dist(Control(s, 0, 1), t.corners[0]), 1e-15);
    // Compared as a set, so the patch may run round the triangle in either direction.
    EXPECT_TRUE(SamePointSet({Control(s, 1, 0), Control(s, 1, 1)}, {t.corners[1], t.corners[2]}));
  }
  // The quadrangle's patch runs round its corners (not twisted): the
  // diagonal control points are opposite corners.
  const kvs_geometry_object& s = surfaces[2];
  EXPECT_LT(Dist(Control(s, 0, 0), q.corners[0]), 1e-15);
  EXPECT_LT(Dist(Control(s, 1, 1), q.corners[2]), 1e-15);
  EXPECT_TRUE(SamePointSet({Control(s, 0, 1), Control(s, 1, 0)}, {q.corners[1], q.corners[3]}));
  // The records themselves belong to the vector, so only their contents are released here. The C
  // functions hand out an allocated array, which FreeSurfaces has to free as well.
  for (kvs_geometry_object& surface : surfaces) DestroyGeoObjCont(&surface);
}

TEST(IntersectionGeometry, RingsOrMergedOutlineOfTheElements) {
  IntersectionGeometry geometry;
  geometry.addQuadrangle({{{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}});
  geometry.addTriangle({{{1, 1, 0}, {4, 1, 0}, {1, 3, 0}}});
  const t3DVector z{0, 0, 1};
  std::vector<t3DPolygon> rings = geometry.createPolygons(false, z);
  ASSERT_EQ(rings.size(), 2u);
  EXPECT_EQ(rings[0].numOfPoints, 4);  // triangles first
  EXPECT_EQ(rings[1].numOfPoints, 5);
  // Rings are closed by repeating the first point, which is why the triangle has 4 points and the
  // quadrangle 5. The distance must be exactly 0, so the closing point has to be an equal copy.
  for (const t3DPolygon& r : rings) EXPECT_EQ(Dist(r.points[0], r.points[r.numOfPoints - 1]), 0);
  EXPECT_TRUE(geometry.hullPolygons().polygons().empty());  // not merged
  std::vector<t3DPolygon> merged = geometry.createPolygons(true, z);
  // Square 4 plus triangle 3 less their overlap 1; the peer is Clipper's
  // union of the two rings.
  const double union_area = EnclosedArea(static_cast<int>(merged.size()), merged.data());
  ClipperLib::Clipper clipper;
  auto path = [](const t3DPolygon& r) {
    ClipperLib::Path p;
    // Stops before the last point, which only repeats the first.
    for (int k = 0; k + 1 < r.numOfPoints; ++k)
      p.emplace_back(std::llround(r.points[k].x * 1e6), std::llround(r.points[k].y * 1e6));
    return p;
  };
  clipper.AddPath(path(rings[0]), ClipperLib::ptSubject, true);
  clipper.AddPath(path(rings[1]), ClipperLib::ptSubject, true);
  ClipperLib::Paths peer;
  // Non-zero filling is needed here, because the two input rings overlap. Even-odd would drop the
  // shared unit square and give 4 + 3 - 2 = 5 instead of 6. Both elements wind the same way, so
  // their winding numbers add up in the overlap.
  clipper.Execute(ClipperLib::ctUnion, peer, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  ASSERT_EQ(peer.size(), 1u);
  EXPECT_NEAR(union_area, std::fabs(ClipperLib::Area(peer[0])) * 1e-12, 1e-6);
  EXPECT_NEAR(union_area, 6, 1e-6);
  // Each ring owns a separately allocated array of points, while the polygon records live in the
  // vectors. DeletePolygons is kept for the arrays that the C functions return.
  for (t3DPolygon& r : rings) MemFreeF2(&r.points, __FILE__, __LINE__);
  for (t3DPolygon& r : merged) MemFreeF2(&r.points, __FILE__, __LINE__);
}

// ---- The plain C functions

// Releases what the surface functions hand out.
void FreeSurfaces(int count, kvs_geometry_object*& objects) {
  // The contents go first, since the records that refer to them lie in the array freed next. The
  // pointer is taken by reference so that MemFreeF2 receives the address of the caller's own
  // variable.
  for (int i = 0; i < count; ++i) DestroyGeoObjCont(&objects[i]);
  MemFreeF2(&objects, __FILE__, __LINE__);
}

TEST(SightGeometryFunctions, SurfacesOfTheSweptCutsAndOfTheProjection) {
  const Mesh a({{0, 0, -1}, {1, 0, -1}, {0, 1, -1}, {3, 0, -1}}, {{0, 1, 2}, {1, 3, 2}});
  const Mesh b({{0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {3, 0, 1}}, {{0, 1, 2}, {1, 3, 2}});
  const tPlane z0{0, 0, 1, 0};
  int count = -1;
  kvs_geometry_object* objects = nullptr;
  ASSERT_EQ(CalcIntersectionGeometry(&a.list(), &b.list(), &z0, &count, &objects), 0);
  ASSERT_EQ(count, 2);
  for (int i = 0; i < count; ++i) {
    EXPECT_EQ(objects[i].type, GT_BSPLINE_SURFACE);
    // Exact comparison is possible: the sweep from z = -1 to z = 1 meets the plane at one half,
    // and these numbers have no rounding error.
    for (int u = 0; u < 2; ++u)
      for (int v = 0; v < 2; ++v) EXPECT_EQ(Control(objects[i], u, v).z, 0);
  }
  // The control point (0, 1) is left out because a triangle's patch puts it on the same corner as
  // (0, 0), and the repeat would break the size comparison.
  EXPECT_TRUE(SamePointSet(
      {Control(objects[1], 0, 0), Control(objects[1], 1, 0), Control(objects[1], 1, 1)},
      {{1, 0, 0}, {3, 0, 0}, {0, 1, 0}}));
  FreeSurfaces(count, objects);

  // One surface per triangle, all in the plane; a plane given with a normal
  // of length 2 is the same plane.
  const std::vector<t3DPoint> points = {{0, 0, 0}, {3, 1, 2}, {-1, 4, 7}, {2, 2, -5}};
  const Mesh mesh(points, {{0, 1, 2}, {1, 3, 2}, {0, 3, 1}});
  const tPlane unit = UnitPlane(2, 1, 2, 3),
               twice{2 * unit.nx, 2 * unit.ny, 2 * unit.nz, 2 * unit.d};
  // Both runs are measured against the unit plane. An implementation that took the length-2 normal
  // as it stands would misjudge the distances and put the points off the plane.
  for (const tPlane& plane : {unit, twice}) {
    ASSERT_EQ(CalcIntersectionGeometryForSingleTL(&mesh.list(), &plane, &count, &objects), 0);
    ASSERT_EQ(count, 3);
    for (int i = 0; i < count; ++i)
      for (int u = 0; u < 2; ++u)
        for (int v = 0; v < 2; ++v) {
          const t3DPoint p = Control(objects[i], u, v);
          EXPECT_NEAR(unit.nx * p.x + unit.ny * p.y + unit.nz * p.z, unit.d, 1e-12);
        }
    FreeSurfaces(count, objects);
  }
}

TEST(SightGeometryFunctions, RefusalsLeaveTheOutputsEmpty) {
  const Mesh one(Corners(-1), {{0, 1, 2}}), other(Corners(1), {{0, 1, 2}});
  const Mesh two(Corners(1), {{0, 1, 2}, {0, 2, 1}});
  // A copy of the list record that still announces one triangle but has no array for it.
  tTriangleList broken = one.list();
  broken.triangles = nullptr;
  const tPlane z0{0, 0, 1, 0}, none{0, 0, 0, 0}, nan{NAN, 0, 1, 0};
  struct Case {
    const char* what;
    const tTriangleList *a, *b;
    const tPlane* plane;
    int result;
  };
  // The results fall into two groups: 3 for a missing pointer, 1 for arguments that are present
  // but unusable, such as lists that do not match or a normal without a direction.
  const std::vector<Case> cases = {
      {"lists of different triangle counts", &one.list(), &two.list(), &z0, 1},
      {"null list", nullptr, &other.list(), &z0, 3},
      {"triangles missing", &broken, &other.list(), &z0, 3},
      {"null plane", &one.list(), &other.list(), nullptr, 3},
      {"zero normal", &one.list(), &other.list(), &none, 1},
      {"normal not a number", &one.list(), &other.list(), &nan, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int count = 7;
    // The outputs start with values that are neither zero nor null, so the checks prove that the
    // function itself cleared them. The made-up pointers are only compared, never followed.
    kvs_geometry_object* objects = reinterpret_cast<kvs_geometry_object*>(&count);
    t3DPolygon* polygons = reinterpret_cast<t3DPolygon*>(&count);
    EXPECT_EQ(CalcIntersectionGeometry(c.a, c.b, c.plane, &count, &objects), c.result);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(objects, nullptr);
    count = 7;
    EXPECT_EQ(CalcIntersectionPolygons(c.a, c.b, c.plane, 1, 1, &count, &polygons), c.result);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(polygons, nullptr);
    // This case is wrong only as a pair. The single-list functions would get `one` and a valid
    // plane and have nothing to refuse.
    if (c.result == 1 && c.b == &two.list()) continue;  // the single-list forms have no pair
    count = 7;
    objects = reinterpret_cast<kvs_geometry_object*>(&count);
    EXPECT_EQ(CalcIntersectionGeometryForSingleTL(c.a, c.plane, &count, &objects), c.result);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(objects, nullptr);
    count = 7;
    polygons = reinterpret_cast<t3DPolygon*>(&count);
    EXPECT_EQ(CalcIntersectionPolygonsForSingleTL(c.a, c.plane, 0, 1, &count, &polygons), c.result);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(polygons, nullptr);
  }
  int count = 0;
  // Without a place for the results the call is refused too, even though the lists and the plane
  // are valid.
  EXPECT_EQ(CalcIntersectionGeometry(&one.list(), &other.list(), &z0, &count, nullptr), 3);
  EXPECT_EQ(CalcIntersectionPolygonsForSingleTL(&one.list(), &z0, 0, 0, nullptr, nullptr), 3);
}

// The outline after one call of the polygon functions: its polygons' count
// and enclosed area in the plane z = 0; the polygons are released.
struct Outline {
  int result, count;
  double area;
};
// Runs one sweep against z = 0. A refused call yields a count of 0 and a null pointer, which both
// EnclosedArea and DeletePolygons accept, so the helper also serves the refusal check. The area
// has to be taken before the polygons are deleted.
Outline Swept(const Mesh& a, const Mesh& b, int reset, int merge) {
  const tPlane z0{0, 0, 1, 0};
  int count = 0;
  t3DPolygon* polygons = nullptr;
  const int result =
      CalcIntersectionPolygons(&a.list(), &b.list(), &z0, reset, merge, &count, &polygons);
  const Outline out{result, count, EnclosedArea(count, polygons)};
  // Must be an EXPECT: the fatal ASSERT macros return without a value and cannot be used in a
  // function that returns an Outline.
  EXPECT_EQ(DeletePolygons(count, polygons), 0);
  return out;
}
Outline Projected(const Mesh& mesh, int reset, int merge) {
  const tPlane z0{0, 0, 1, 0};
  int count = 0;
  t3DPolygon* polygons = nullptr;
  const int result =
      CalcIntersectionPolygonsForSingleTL(&mesh.list(), &z0, reset, merge, &count, &polygons);
  const Outline out{result, count, EnclosedArea(count, polygons)};
  EXPECT_EQ(DeletePolygons(count, polygons), 0);
  return out;
}

TEST(SightGeometryFunctions, MergedOutlineGrowsFrameByFrameUntilReset) {
  // A triangle of area 0.5 that passes the plane z = 0 three times, each
  // time 2 further along x.
  const Mesh below0(Corners(-1), {{0, 1, 2}}), above(Corners(1, 2), {{0, 1, 2}});
  const Mesh below4(Corners(-1, 4), {{0, 1, 2}}), far(Corners(1, 20), {{0, 1, 2}});
  // The merged outline outlives the calls, so the first one resets it; otherwise polygons left by
  // an earlier test could be counted. The sweep from shift 0 to shift 2 crosses the plane
  // half-way, at shift 1.
  const Outline first = Swept(below0, above, 1, 1);
  EXPECT_EQ(first.count, 1);
  EXPECT_NEAR(first.area, 0.5, 1e-9);

  // Each frame asks for its plain rings, then for the merged outline.
  const Outline rings = Swept(above, below4, 0, 0);
  EXPECT_EQ(rings.count, 1);
  EXPECT_NEAR(rings.area, 0.5, 1e-9);
  const Outline second = Swept(above, below4, 0, 1);
  EXPECT_EQ(second.count, 2);
  EXPECT_NEAR(second.area, 1.0, 1e-9);

  // A frame whose cut overlaps the first one half-way along x.
  const Mesh belowHalf(Corners(-1, -1.5), {{0, 1, 2}}), aboveHalf(Corners(1, 2.5), {{0, 1, 2}});
  const Outline third = Swept(belowHalf, aboveHalf, 0, 1);
  EXPECT_EQ(third.count, 2);
  // The cut lies at shift 0.5 and the first one at shift 1. They share a right triangle with legs
  // of 0.5, area 0.125, and join into one polygon. The cut at shift 3 stays apart, so the count
  // remains 2.
  EXPECT_NEAR(third.area, 1.0 + 0.5 - 0.125, 1e-9);

  // The projection's outline is its own.
  const Outline projected = Projected(far, 1, 1);
  EXPECT_EQ(projected.count, 1);
  EXPECT_NEAR(projected.area, 0.5, 1e-9);
  // A mesh that rests at z = 1 adds nothing, so this call simply reads back the outline. If the
  // projection's reset had touched the same outline, one polygon would be left here, not two.
  const Outline unchanged = Swept(above, above, 0, 1);  // nothing cut
  EXPECT_EQ(unchanged.count, 2);
  EXPECT_NEAR(unchanged.area, third.area, 1e-9);

  // Lists that do not match leave the outline as it was.
  const Mesh two(Corners(1), {{0, 1, 2}, {0, 2, 1}});
  EXPECT_EQ(Swept(above, two, 0, 1).result, 1);
  EXPECT_EQ(Swept(above, above, 0, 1).count, 2);

  // The cut lies at shift 12, far from the earlier ones. Without the reset they would still be
  // counted and the result would be three polygons.
  const Outline reset = Swept(below4, far, 1, 1);
  EXPECT_EQ(reset.count, 1);
  EXPECT_NEAR(reset.area, 0.5, 1e-9);
}

TEST(SightGeometryFunctions, FaceBoundariesOfRings) {
  // A square, a smaller square inside it wound the other way, and a separate triangle. All are
  // closed by repeating the first point, and the expected result is two faces, one of them with a
  // hole.
  const std::vector<std::vector<t3DPoint>> rings = {
      {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {0, 0, 0}},
      {{1, 1, 0}, {1, 2, 0}, {2, 2, 0}, {2, 1, 0}, {1, 1, 0}},
      {{10, 0, 0}, {12, 0, 0}, {12, 1, 0}, {10, 0, 0}}};
  std::vector<t3DPolygon> input;
  // The polygons borrow the points of `rings`, which must therefore outlive `input`. The cast only
  // satisfies the non-const pointer in the polygon record.
  for (const auto& r : rings)
    input.push_back({static_cast<int>(r.size()), const_cast<t3DPoint*>(r.data())});
  int numFaces = -1;
  int* counts = nullptr;
  t3DPolygon*** faces = nullptr;
  ASSERT_EQ(CalcFaceBoundaries(3, input.data(), &numFaces, &counts, &faces), 0);
  // counts[f] is the number of boundaries of face f and faces[f][b] points to one of them, with
  // the outer boundary at b = 0 and the hole after it. The checks on the counts are fatal because
  // the code below indexes with them.
  ASSERT_EQ(numFaces, 2);
  // The far triangle reaches farthest along x: it is the first face.
  ASSERT_EQ(counts[0], 1);
  ASSERT_EQ(counts[1], 2);
  EXPECT_EQ(faces[0][0]->numOfPoints, 4);
  EXPECT_EQ(faces[0][0]->points[1].x, 12);
  std::vector<t3DPoint> outer(faces[1][0]->points, faces[1][0]->points + faces[1][0]->numOfPoints);
  EXPECT_EQ(outer.size(), 5u);
  // Compared as sets without the closing point, so the boundary may start at another corner or run
  // the other way round.
  EXPECT_TRUE(
      SamePointSet({outer.begin(), outer.end() - 1}, {rings[0].begin(), rings[0].end() - 1}));
  std::vector<t3DPoint> hole(faces[1][1]->points, faces[1][1]->points + faces[1][1]->numOfPoints);
  EXPECT_TRUE(SamePointSet({hole.begin(), hole.end() - 1}, {rings[1].begin(), rings[1].end() - 1}));
  // Releases the counts together with the faces. The points used above were copied into vectors
  // and do not depend on it.
  EXPECT_EQ(DeleteFaceBoundaries(numFaces, counts, faces), 0);

  // Failures of the face computation come back unchanged, with empty outputs.
  const t3DPolygon line{2, const_cast<t3DPoint*>(rings[0].data())};
  const t3DPolygon missing{3, nullptr};
  struct Case {
    const char* what;
    int n;
    const t3DPolygon* polygons;
    int result;
  };
  // Each case is wrong in one respect: a valid array with a count of 0, a polygon with too few
  // points for a face, a polygon without points, and no array at all.
  for (const Case& c :
       {Case{"no polygon", 0, input.data(), 1}, Case{"two points only", 1, &line, 2},
        Case{"points missing", 1, &missing, 3}, Case{"array missing", 2, nullptr, 3}}) {
    SCOPED_TRACE(c.what);
    numFaces = 7;
    // Any non-null address will do as a start value. Both pointers must be null after the call,
    // and neither is followed.
    counts = &numFaces;
    faces = reinterpret_cast<t3DPolygon***>(&numFaces);
    EXPECT_EQ(CalcFaceBoundaries(c.n, c.polygons, &numFaces, &counts, &faces), c.result);
    EXPECT_EQ(numFaces, 0);
    EXPECT_EQ(counts, nullptr);
    EXPECT_EQ(faces, nullptr);
  }
  EXPECT_EQ(CalcFaceBoundaries(3, input.data(), nullptr, &counts, &faces), 3);
  // Deleting nothing succeeds, so callers can pass on the empty outputs of a failed call without a
  // check of their own, as Swept and Projected do with DeletePolygons.
  EXPECT_EQ(DeleteFaceBoundaries(0, nullptr, nullptr), 0);
  EXPECT_EQ(DeletePolygons(0, nullptr), 0);
}

}  // namespace KORVEL_UNITY_ID
