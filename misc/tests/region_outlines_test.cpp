#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "misc/sight/mirror_triangle_mesh.h"
#include "misc/sight/polygon_measures.h"
#include "misc/tests/sight_test_util.h"

namespace KORVEL_UNITY_ID {

using sight_test::P;
using sight_test::Raster;
using sight_test::TriangleSoup;
using Mesh = MirrorTriangleMesh;

// The raster coordinates (u, v) of a point of an upright or flat raster.
double U(const t3DPoint& p) { return p.x; }
double V(const t3DPoint& p, bool upright) { return upright ? p.z : p.y; }

ClipperLib::Path Path2(const Mesh::tRing& ring, bool upright) {
  ClipperLib::Path path;
  for (const t3DPoint& p : ring)
    path.emplace_back(std::llround(U(p) * sight_test::kScale),
                      std::llround(V(p, upright) * sight_test::kScale));
  if (path.size() > 1 && path.front() == path.back()) path.pop_back();
  return path;
}

// A raster whose vertices get the object index that `mark` names (0: none).
struct MarkedMesh {
  MarkedMesh(int n, double h, bool upright, const std::function<long(double, double)>& mark)
      : soup(Raster(n, n, h, upright)), list(soup.list()), mesh(list), upright(upright) {
    for (const auto& v : mesh.vertices()) {
      const t3DPoint& p = v.second.point;
      const long k = mark(U(p), V(p, upright));
      if (k) mesh.setMirrorVertexInformation(v.first, k, P(p.x, p.y + 3, p.z));
    }
  }
  // Clipper's area of the union of the triangles whose three vertices carry
  // the object.
  double UnionArea(long object) const {
    ClipperLib::Clipper clipper;
    for (const tMirrorTriangle& t : mesh.triangles()) {
      bool all = true;
      Mesh::tRing ring;
      for (long v : t.vertex) {
        all = all && mesh.vertices()[v].objectIndex == object;
        ring.push_back(mesh.vertices()[v].point);
      }
      if (all) clipper.AddPath(Path2(ring, upright), ClipperLib::ptSubject, true);
    }
    ClipperLib::Paths result;
    clipper.Execute(ClipperLib::ctUnion, result, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    double area = 0;
    for (const ClipperLib::Path& path : result) area += ClipperLib::Area(path);
    return std::fabs(area) / (sight_test::kScale * sight_test::kScale);
  }
  TriangleSoup soup;
  tGeoTriangleList list;
  Mesh mesh;
  bool upright;
};

long Disc(double u, double v) { return std::hypot(u - 50, v - 50) <= 30 ? 1 : 0; }

// Upright and level rasters: a disc gives one closed outline and one face
// whose area is Clipper's union of the region's triangles; on the level
// raster a ring with a hole and two separate discs come out as well.
TEST(RegionOutlines, DiscOnARaster) {
  auto ring = [](double u, double v) {
    return std::hypot(u - 50, v - 50) <= 30 && std::hypot(u - 55, v - 45) > 10 ? 1L : 0L;
  };
  auto twoDiscs = [](double u, double v) {
    return std::hypot(u - 25, v - 50) <= 15 || std::hypot(u - 75, v - 40) <= 15 ? 1L : 0L;
  };
  struct Case {
    bool upright;
    std::function<long(double, double)> mark;
    std::size_t faces, rings;
  } cases[] = {{true, Disc, 1, 1},
               {false, Disc, 1, 1},
               {true, ring, 1, 2},
               {false, ring, 1, 2},
               {false, twoDiscs, 2, 2}};
  double uprightDisc = 0;
  for (const Case& c : cases) {
    MarkedMesh m(100, 1, c.upright, c.mark);
    const auto outlines = m.mesh.computePolygons({}, BoundingBoxTest(), false, false);
    ASSERT_EQ(outlines.first.size(), c.rings) << c.upright;
    ASSERT_EQ(outlines.second.size(), c.rings);
    for (const Mesh::tPolygon& outline : outlines.first) {
      EXPECT_EQ(outline.front().x, outline.back().x);
      EXPECT_EQ(outline.front().y, outline.back().y);
      EXPECT_EQ(outline.front().z, outline.back().z);
    }
    const auto faces = m.mesh.computeFacesBoundaries({}, BoundingBoxTest(), false, true, false);
    ASSERT_EQ(faces.size(), c.faces) << c.upright;
    double area = 0;
    for (const auto& face : faces) area += calculateArea(face);
    const double peer = m.UnionArea(1);
    EXPECT_NEAR(area, peer, 1e-9 * peer) << c.upright;
    if (c.upright && c.rings == 1) uprightDisc = area;
    if (!c.upright && c.rings == 1) {
      EXPECT_EQ(area, uprightDisc);
      // The turns were told apart by a normal of the surface.
      EXPECT_NEAR(std::fabs(Mesh::referenceNormal().z), 1, 1e-12);
    }
  }
}

bool SamePoints(const Mesh::tPolygonList& a, const Mesh::tPolygonList& b) {
  if (a.size() != b.size()) return false;
  for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
    if (i->size() != j->size()) return false;
    for (auto p = i->begin(), q = j->begin(); p != i->end(); ++p, ++q)
      if (std::memcmp(&*p, &*q, sizeof(t3DPoint)) != 0) return false;
  }
  return true;
}

TEST(RegionOutlines, SameMeshSameOutlines) {
  MarkedMesh m(60, 1, true, [](double u, double v) {
    return std::hypot(u - 30, v - 30) <= 20 && std::hypot(u - 33, v - 28) > 6 ? 1L : 0L;
  });
  const auto first = m.mesh.computePolygons({}, BoundingBoxTest(), true, false);
  const auto second = m.mesh.computePolygons({}, BoundingBoxTest(), true, false);
  EXPECT_EQ(first.first.size(), 2u);  // the ring's outer border and its hole
  EXPECT_TRUE(SamePoints(first.first, second.first));
  EXPECT_TRUE(SamePoints(first.second, second.second));
  // The second list runs through the intersection points of the same vertices.
  const t3DPoint& a = first.first.front().front();
  const t3DPoint& b = first.second.front().front();
  EXPECT_NEAR(b.y - a.y, 3, 1e-12);
}

TEST(RegionOutlines, RegionsOfTwoObjects) {
  MarkedMesh m(40, 1, true, [](double u, double v) {
    if (u >= 5 && u <= 15 && v >= 5 && v <= 15) return 1L;
    if (u >= 22 && u <= 35 && v >= 20 && v <= 30) return 2L;
    return 0L;
  });
  EXPECT_EQ(m.mesh.computePolygons({}, BoundingBoxTest(), false, false).first.size(), 2u);
  const auto only2 = m.mesh.computePolygons({2}, BoundingBoxTest(), false, false).first;
  ASSERT_EQ(only2.size(), 1u);
  for (const t3DPoint& p : only2.front()) EXPECT_GE(p.x, 22);
  const auto faces = m.mesh.computeFacesBoundaries({2}, BoundingBoxTest(), false, true, false);
  ASSERT_EQ(faces.size(), 1u);
  EXPECT_NEAR(calculateArea(faces[0]), 13 * 10, 1e-9);
  // The border points: the rims of both squares.
  const auto border =
      m.mesh.getBoundaryIntersectionPoints(Mesh::VERTEX_POINT, BoundingBoxTest(), {});
  EXPECT_EQ(border.size(), 40u + 46u);
  const auto border2 =
      m.mesh.getBoundaryIntersectionPoints(Mesh::INTERSECTION_POINT, BoundingBoxTest(), {2});
  ASSERT_EQ(border2.size(), 46u);
  EXPECT_EQ(border2.front().second, 2);
  EXPECT_EQ(border2.front().first.y, 3);
}

TEST(RegionOutlines, WholeMeshIsolatedVertexAndBox) {
  // A region covering the whole mesh runs along the mesh boundary.
  MarkedMesh all(10, 1, true, [](double, double) { return 4L; });
  const auto outline = all.mesh.computePolygons({}, BoundingBoxTest(), false, false).first;
  ASSERT_EQ(outline.size(), 1u);
  EXPECT_EQ(outline.front().size(), 41u);
  const auto faces = all.mesh.computeFacesBoundaries({}, BoundingBoxTest(), false, true, false);
  ASSERT_EQ(faces.size(), 1u);
  EXPECT_NEAR(calculateArea(faces[0]), 100, 1e-9);
  // Within a box over the left half the box's edge is border too.
  const BoundingBoxTest left(P(0, 0, 0), P(1, 0, 0), P(0, 0, 1), 5, 10, 0);
  const auto half = all.mesh.computeFacesBoundaries({}, left, false, true, false);
  ASSERT_EQ(half.size(), 1u);
  EXPECT_NEAR(calculateArea(half[0]), 50, 1e-9);

  MarkedMesh lone(10, 1, true, [](double u, double v) { return u == 5 && v == 5 ? 1L : 0L; });
  EXPECT_TRUE(lone.mesh.computePolygons({}, BoundingBoxTest(), false, false).first.empty());
  EXPECT_TRUE(lone.mesh.computeFacesBoundaries({}, BoundingBoxTest(), false, true, true).empty());
  EXPECT_EQ(lone.mesh.findStartIndex({}), -1);
}

TEST(RegionOutlines, OutlineThroughAVertexTwiceIsSplit) {
  // Two squares that meet in the vertex (20, 20) only: the outline passes it
  // twice and is split there into closed loops.
  for (const bool upright : {true, false}) {
    MarkedMesh m(40, 1, upright, [](double u, double v) {
      if (u >= 10 && u <= 20 && v >= 20 && v <= 30) return 1L;
      if (u >= 20 && u <= 30 && v >= 10 && v <= 20) return 1L;
      return 0L;
    });
    const auto outlines = m.mesh.computePolygons({}, BoundingBoxTest(), false, false).first;
    ASSERT_GE(outlines.size(), 2u);
    int through_corner = 0;
    for (const Mesh::tPolygon& piece : outlines) {
      EXPECT_GT(piece.size(), 1u);
      for (const t3DPoint& p : piece) through_corner += p.x == 20 && V(p, upright) == 20;
    }
    EXPECT_GE(through_corner, 2);
    const auto faces = m.mesh.computeFacesBoundaries({}, BoundingBoxTest(), false, true, false);
    double area = 0;
    for (const auto& face : faces) area += calculateArea(face);
    EXPECT_NEAR(area, m.UnionArea(1), 1e-9) << upright;
  }
}

TEST(RegionOutlines, SimplifyRemovesStraightRuns) {
  MarkedMesh m(30, 1, true,
               [](double u, double v) { return u >= 5 && u <= 20 && v >= 5 && v <= 12 ? 1L : 0L; });
  const auto plain = m.mesh.computePolygons({}, BoundingBoxTest(), false, false).first;
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_EQ(plain.front().size(), 2u * (15 + 7) + 1);
  m.mesh.simplifyPolygons(true);
  const auto thin = m.mesh.computePolygons({}, BoundingBoxTest(), false, false).first;
  ASSERT_EQ(thin.size(), 1u);
  // The four corners, the closing point, and the start when it lies on a side.
  EXPECT_LE(thin.front().size(), 6u);
  EXPECT_GE(thin.front().size(), 5u);
  const std::vector<t3DPoint> ring(thin.front().begin(), thin.front().end());
  EXPECT_NEAR(calculateArea(ring), 15 * 7, 1e-9);
}

TEST(SmoothPolygon, WeightedNeighbours) {
  struct Case {
    std::list<t3DPoint> in, out;
  } cases[] = {
      {{P(0, 0), P(1, 0), P(1, 1)}, {P(0, 0), P(0.8, 0.2), P(1, 1)}},
      {{P(0, 0), P(2, 0), P(2, 1)}, {P(0, 0), P(1.2 + 0.4 * 4 / 3, 0.4 * 2 / 3), P(2, 1)}},
      {{P(0, 0), P(2, 0), P(4, 0), P(6, 0)}, {P(0, 0), P(2, 0), P(4, 0), P(6, 0)}},
      {{P(1, 1), P(1, 1), P(1, 1)}, {P(1, 1), P(1, 1), P(1, 1)}},  // stays where it is
      {{P(0, 0), P(5, 5)}, {P(0, 0), P(5, 5)}},
  };
  for (Case& c : cases) {
    smoothPolygon(c.in);
    ASSERT_EQ(c.in.size(), c.out.size());
    for (auto p = c.in.begin(), q = c.out.begin(); p != c.in.end(); ++p, ++q) {
      EXPECT_NEAR(p->x, q->x, 1e-15);
      EXPECT_NEAR(p->y, q->y, 1e-15);
    }
  }
}

TEST(RemoveUnnecessaryPoints, StraightRuns) {
  TriangleSoup soup = Raster(1, 1, 1);
  const tGeoTriangleList list = soup.list();
  const Mesh mesh(list);
  struct Case {
    Mesh::tPolygon in;
    std::size_t left;
  } cases[] = {
      {{P(0, 0), P(1, 0), P(2, 0), P(3, 0), P(3, 1)}, 3},
      {{P(0, 0), P(1, 1e-5), P(2, 0), P(2, 2)}, 3},  // a turn of about 0.001 degrees
      {{P(0, 0), P(1, 1e-3), P(2, 0), P(2, 2)}, 4},  // about 0.11 degrees stays
      {{P(0, 0), P(1, 0), P(2, 0)}, 2},              // the ends stay
      {{P(0, 0), P(1, 0)}, 2},
  };
  for (Case& c : cases) {
    mesh.removeUnnecessaryPoints(c.in);
    EXPECT_EQ(c.in.size(), c.left);
  }
}

// After a shadow analysis: a vertex with a hit is lit.  The shadowed
// vertices struck object 7.
struct ShadowedMesh : MarkedMesh {
  explicit ShadowedMesh(const std::function<bool(double, double)>& lit)
      : MarkedMesh(40, 1, true, [](double, double) { return 0L; }) {
    for (const auto& v : mesh.vertices()) {
      const t3DPoint& p = v.second.point;
      if (lit(U(p), V(p, true)))
        mesh.setMirrorVertexInformation(v.first, 0, P(0, 0));
      else
        mesh.setMirrorVertexInformation(v.first, 7, P(p.x, 5, p.z));
    }
  }
  const tMirrorVertex& At(double u, double v) const {
    for (const auto& entry : mesh.vertices())
      if (entry.second.point.x == u && entry.second.point.z == v) return entry.second;
    throw "no such vertex";
  }
};

TEST(ApplyISO13564Norm, BothMinimaZeroChangesNothing) {
  ShadowedMesh m([](double u, double) { return u < 20; });
  std::list<t3DLineSection> sections;
  m.mesh.applyISO13564Norm(0, 0, &sections, true, true);
  EXPECT_EQ(m.At(10, 10).nrHits, 1);
  EXPECT_EQ(m.At(30, 10).objectIndex, 7);
  EXPECT_TRUE(sections.empty());
}

TEST(ApplyISO13564Norm, SmallShadowIslandBecomesLit) {
  auto lit = [](double u, double v) { return !(u >= 10 && u <= 12 && v >= 10 && v <= 12); };
  for (double min_area : {5.0, 40.0}) {
    ShadowedMesh m(lit);
    m.mesh.applyISO13564Norm(min_area, 0, nullptr, true, false);
    // The island's outline runs through the lit vertices around it (area 16
    // less the cut corners of the diagonal cells).
    const bool removed = min_area > 16;
    EXPECT_EQ(m.At(11, 11).objectIndex, removed ? 0 : 1) << min_area;
    EXPECT_EQ(m.At(11, 11).nrHits, removed ? 1 : 0) << min_area;
    EXPECT_EQ(m.At(30, 30).nrHits, 1);
    EXPECT_EQ(m.At(30, 30).objectIndex, 0);
  }
}

TEST(ApplyISO13564Norm, NarrowLitStripBecomesShadow) {
  // Two lit blocks joined by a lit strip one cell wide.
  ShadowedMesh m([](double u, double v) {
    const bool blocks = u >= 5 && u <= 35 && ((v >= 5 && v <= 15) || (v >= 25 && v <= 35));
    return blocks || (u >= 19 && u <= 20 && v >= 15 && v <= 25);
  });
  std::list<t3DLineSection> sections;
  m.mesh.applyISO13564Norm(0, 3, &sections, true, false);
  ASSERT_FALSE(sections.empty());
  for (const t3DLineSection& s : sections) {
    EXPECT_LT(std::hypot(s.p2.x - s.p1.x, s.p2.z - s.p1.z), 3);
    EXPECT_GE(s.p1.z, 14);
    EXPECT_LE(s.p1.z, 26);
  }
  for (double v = 17; v <= 23; ++v) {
    EXPECT_EQ(m.At(19, v).objectIndex, 1) << v;
    EXPECT_EQ(m.At(20, v).nrHits, 0) << v;
  }
  EXPECT_EQ(m.At(10, 10).nrHits, 1);
  EXPECT_EQ(m.At(30, 30).objectIndex, 0);
  EXPECT_EQ(m.At(1, 1).objectIndex, 1);  // shadow stays shadow, now object 1
}

}  // namespace KORVEL_UNITY_ID
