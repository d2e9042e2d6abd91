#include "misc/sight/hull_polygons.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <polyclipping/clipper.hpp>

#include <cmath>
#include <random>
#include <sstream>

#include "base/memory.h"
#include "testsupport/scoped_env.h"

namespace KORVEL_UNITY_ID {

using korvel_test::ScopedEnv;
using korvel_test::TempDir;
using Ring = std::vector<t3DPoint>;

const t3DVector kZ{0, 0, 1};

Ring Tri(t3DPoint a, t3DPoint b, t3DPoint c) { return {a, b, c, a}; }
Ring Rect(double x0, double y0, double x1, double y1) {
  return {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}, {x0, y0, 0}};
}

// A hull object that reads only the given parameter text.
struct Hull {
  explicit Hull(const std::string& parameters) {
    std::istringstream in(parameters);
    hull.readParameter(in);
  }
  HullPolygons hull;
};

// Area enclosed by the outline rings under the even-odd rule (outer rings
// minus the holes inside them), by Clipper.
double EnclosedArea(const std::list<std::list<t3DPoint>>& polygons) {
  ClipperLib::Paths paths;
  for (const auto& p : polygons) {
    ClipperLib::Path path;
    for (const t3DPoint& q : p) path.emplace_back(std::llround(q.x * 1e6), std::llround(q.y * 1e6));
    paths.push_back(path);
  }
  ClipperLib::Clipper c;
  c.AddPaths(paths, ClipperLib::ptSubject, true);
  ClipperLib::Paths out;
  c.Execute(ClipperLib::ctUnion, out, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
  double area = 0;
  for (const auto& p : out) area += ClipperLib::Area(p);
  return area / 1e12;
}

double UnionArea(const std::vector<Ring>& rings) {
  ClipperLib::Paths paths;
  for (const Ring& r : rings) {
    ClipperLib::Path path;
    for (std::size_t i = 0; i + 1 < r.size(); ++i)
      path.emplace_back(std::llround(r[i].x * 1e6), std::llround(r[i].y * 1e6));
    // One orientation for all, so that overlaps add up under non-zero.
    if (!ClipperLib::Orientation(path)) ClipperLib::ReversePath(path);
    paths.push_back(path);
  }
  ClipperLib::Clipper c;
  c.AddPaths(paths, ClipperLib::ptSubject, true);
  ClipperLib::Paths out;
  c.Execute(ClipperLib::ctUnion, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  double area = 0;
  for (const auto& p : out) area += ClipperLib::Area(p);
  return area / 1e12;
}

TEST(HullPolygons, TwoTrianglesShareAnEdge) {
  for (int algorithm : {0, 1}) {
    Hull h("algorithm = " + std::to_string(algorithm) + "\nepsIdenticalPoints = 0.001");
    h.hull.addPolygons(
        {Tri({0, 0, 0}, {3, 0, 0}, {2.5, 2, 0}), Tri({0, 0, 0}, {2.5, 2, 0}, {0, 1.5, 0})}, &kZ);
    ASSERT_EQ(h.hull.polygons().size(), 1u) << algorithm;
    const auto& ring = h.hull.polygons().front();
    EXPECT_EQ(ring.size(), 5u) << algorithm;  // four corners, closed
    EXPECT_NEAR(ring.front().x, ring.back().x, 1e-9);
    EXPECT_NEAR(ring.front().y, ring.back().y, 1e-9);
    EXPECT_NEAR(std::fabs(EnclosedArea(h.hull.polygons())), 3 + 1.875, 1e-9) << algorithm;
  }
}

TEST(HullPolygons, ParametersAndSwitches) {
  Hull defaults("");
  EXPECT_EQ(defaults.hull.algorithm(), 0);
  EXPECT_EQ(defaults.hull.epsIdenticalPoints(), 0);
  EXPECT_TRUE(defaults.hull.collectEdgesOn());
  // Unreadable entries are skipped; the word needs a blank before "=".
  Hull odd("junk\nalgorithm=1\nepsIdenticalPoints = x\ncollectEdges =0\nalgorithm = 7.9\n");
  EXPECT_EQ(odd.hull.algorithm(), 7);
  EXPECT_EQ(odd.hull.epsIdenticalPoints(), 0);
  EXPECT_FALSE(odd.hull.collectEdgesOn());
  // Method 7 leaves the outline as it is.
  odd.hull.addPolygons({Rect(0, 0, 1, 1)}, &kZ);
  EXPECT_TRUE(odd.hull.polygons().empty());
  // Without chaining every edge is a two-point polygon.
  Hull segments("collectEdges = 0");
  segments.hull.addPolygons(
      {Tri({0, 0, 0}, {3, 0, 0}, {2.5, 2, 0}), Tri({0, 0, 0}, {2.5, 2, 0}, {0, 1.5, 0})}, &kZ);
  ASSERT_FALSE(segments.hull.polygons().empty());
  double length = 0;
  for (const auto& p : segments.hull.polygons()) {
    ASSERT_EQ(p.size(), 2u);
    length += std::hypot(p.back().x - p.front().x, p.back().y - p.front().y);
  }
  // The quadrangle's perimeter: the shared diagonal is gone.
  EXPECT_NEAR(length, 3 + std::hypot(0.5, 2) + std::hypot(2.5, 0.5) + 1.5, 1e-9);
}

TEST(HullPolygons, ClipperGivesTheHoleContour) {
  Hull h("algorithm = 1\nepsIdenticalPoints = 0.001");
  // A frame of four bars around the hole 1..2 × 1..2.
  h.hull.addPolygons({Rect(0, 0, 3, 1), Rect(0, 2, 3, 3), Rect(0, 0, 1, 3), Rect(2, 0, 3, 3)}, &kZ);
  ASSERT_EQ(h.hull.polygons().size(), 2u);
  EXPECT_NEAR(std::fabs(EnclosedArea(h.hull.polygons())), 8, 1e-9);
  // Later rings merge into the kept outline: filling the hole leaves one.
  h.hull.addPolygons({Rect(0.5, 0.5, 2.5, 2.5)}, &kZ);
  ASSERT_EQ(h.hull.polygons().size(), 1u);
  EXPECT_NEAR(std::fabs(EnclosedArea(h.hull.polygons())), 9, 1e-9);
  // A bounding box limits every ring before the union.
  Hull boxed("algorithm = 1");
  boxed.hull.setBoundingBoxPolygon(Rect(-1, -1, 1.5, 1.5));
  boxed.hull.addPolygons({Rect(0, 0, 3, 3)}, &kZ);
  EXPECT_NEAR(std::fabs(EnclosedArea(boxed.hull.polygons())), 2.25, 1e-9);
}

TEST(HullPolygons, TiltedPlaneAndNormals) {
  // A square in the plane x + z = 1, normal estimated from the rings.
  const double s = std::sqrt(0.5);
  Ring tilted{{0, 0, 1}, {1, 0, 0}, {1, 2, 0}, {0, 2, 1}, {0, 0, 1}};
  Hull h("algorithm = 1\nepsIdenticalPoints = 0.001");
  h.hull.addPolygons({tilted}, nullptr);
  EXPECT_NEAR(std::fabs(h.hull.normal().x), s, 1e-12);
  EXPECT_NEAR(std::fabs(h.hull.normal().z), s, 1e-12);
  ASSERT_EQ(h.hull.polygons().size(), 1u);
  for (const t3DPoint& p : h.hull.polygons().front()) EXPECT_NEAR(p.x + p.z, 1, 1e-6);
  // An empty ring set with a normal stores the normal only.
  const t3DVector y{0, 1, 0};
  h.hull.addPolygons({}, &y);
  EXPECT_EQ(h.hull.normal().y, 1);
  EXPECT_EQ(h.hull.polygons().size(), 1u);
  // Refusals leave the outline alone.
  try {
    h.hull.addPolygons({}, nullptr);
    ADD_FAILURE();
  } catch (const char* text) {
    EXPECT_STREQ(text, "HullPolygons: neither a normal nor polygons are given!");
  }
  try {
    h.hull.addPolygons({{{0, 0, 0}, {1, 0, 0}}, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}}, nullptr);
    ADD_FAILURE();
  } catch (const char* text) {
    EXPECT_STREQ(text, "Invalid Polygon Points, can not calculating Plane Normal!");
  }
  EXPECT_EQ(h.hull.polygons().size(), 1u);
  // Tracked arrays, freed by the caller.
  auto records = h.hull.getHullPolygons();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].numOfPoints, static_cast<int>(h.hull.polygons().front().size()));
  for (auto& r : records) MemFreeF2(reinterpret_cast<void**>(&r.points), __FILE__, __LINE__);
}

// Overlapping triangles in general position: both methods enclose the
// area of Clipper's union.
TEST(HullPolygons, EdgeMethodAndClipperAgreeOnSoups) {
  std::mt19937 random(83);
  std::uniform_real_distribution<double> coord(0, 10);
  for (int soup = 0; soup < 50; ++soup) {
    std::vector<Ring> rings;
    const int n = 2 + soup % 5;
    for (int i = 0; i < n; ++i) {
      const t3DPoint a{coord(random), coord(random), 0}, b{coord(random), coord(random), 0},
          c{coord(random), coord(random), 0};
      rings.push_back(Tri(a, b, c));
    }
    const double peer = std::fabs(UnionArea(rings));
    // Tolerances far below the soups' feature sizes: the shipped ones join
    // end points up to 0.3 apart.
    Hull edge("epsCollectEdges = 1e-12 epsIdenticalEdges = 1e-9 epsSmallEdges = 1e-12"),
        clip("algorithm = 1\nepsIdenticalPoints = 0.001");
    edge.hull.addPolygons(rings, &kZ);
    clip.hull.addPolygons(rings, &kZ);
    EXPECT_NEAR(std::fabs(EnclosedArea(clip.hull.polygons())), peer, 1e-6 * peer) << soup;
    EXPECT_NEAR(std::fabs(EnclosedArea(edge.hull.polygons())), peer, 1e-6 * peer) << soup;
  }
}

// Rings overlapping along coincident collinear sides: the crossing and
// touching sides split them, and the overlapping pieces go as identical
// edges, so the outline is the union's.
TEST(HullPolygons, EdgeMethodCoincidentCollinearEdges) {
  const std::vector<Ring> rings{Rect(0, 0, 2, 1), Rect(1, 0, 3, 1)};
  Hull edge("collectEdges = 0"), clip("algorithm = 1\nepsIdenticalPoints = 0.001");
  edge.hull.addPolygons(rings, &kZ);
  clip.hull.addPolygons(rings, &kZ);
  ASSERT_EQ(clip.hull.polygons().size(), 1u);
  EXPECT_NEAR(std::fabs(EnclosedArea(clip.hull.polygons())), 3, 1e-9);
  double length = 0;
  for (const auto& p : edge.hull.polygons())
    length += std::hypot(p.back().x - p.front().x, p.back().y - p.front().y);
  EXPECT_NEAR(length, 8, 1e-9);
}

// What the edge method cannot do by design: chaining joins end points whose
// squared distance is below epsCollectEdges (0.1 shipped), so two separate
// triangles 0.2 apart are chained into one outline across the gap.
TEST(HullPolygons, EdgeMethodLimitNearbyEndPoints) {
  const std::vector<Ring> rings{Tri({1, 0, 0}, {0, 1, 0}, {0, 0, 0}),
                                Tri({1.2, 0, 0}, {2.2, 0, 0}, {1.2, 1, 0})};
  Hull edge(""), clip("algorithm = 1\nepsIdenticalPoints = 0.001");
  edge.hull.addPolygons(rings, &kZ);
  clip.hull.addPolygons(rings, &kZ);
  EXPECT_EQ(clip.hull.polygons().size(), 2u);
  EXPECT_NEAR(std::fabs(EnclosedArea(clip.hull.polygons())), 1, 1e-9);
  EXPECT_LT(edge.hull.polygons().size(), 2u);
}

TEST(HullPolygons, ClearRereadsTheFileAndDebugFilesAreSafe) {
  TempDir local, temp;
  local.write("HullPolygonsParameter.txt", "algorithm = 1\n");
  ScopedEnv localDir("LOCAL_DIR", local.path());
  ScopedEnv tempDir("TEMP", temp.path());
  testing::internal::CaptureStdout();
  HullPolygons hull;
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(printed, "using local HullPolygons-Parameter file\n\n" + local.path() +
                         "/HullPolygonsParameter.txt\n\n");
  EXPECT_EQ(hull.algorithm(), 1);
  local.write("HullPolygonsParameter.txt", "algorithm = 0\nepsIdenticalPoints = 0.5\n");
  EXPECT_EQ(hull.algorithm(), 1);
  testing::internal::CaptureStdout();
  hull.clearPolygons();
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(hull.algorithm(), 0);
  EXPECT_EQ(hull.epsIdenticalPoints(), 0.5);

  // Debug output: a symbolic link at the fixed name is not followed.
  const std::string victim = temp.write("victim", "keep");
  ASSERT_EQ(symlink(victim.c_str(), temp.file("res_gpc_polygon").c_str()), 0);
  Hull clip("algorithm = 1");
  ScopedEnv input("KORVEL_WRITE_INPUT_POLYGONS", "1");
  ScopedEnv result("KORVEL_WRITE_HULLPOLYGONS", "res");
  testing::internal::CaptureStdout();
  clip.hull.addPolygons({Rect(0, 0, 1, 1)}, &kZ);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Hullpolygons 'cur_gpc_polygon' written.\nHullpolygons 'new_gpc_polygon' "
            "written.\nHullpolygons 'res' written.\n");
  EXPECT_EQ(TempDir::read(victim), "keep");
  EXPECT_EQ(TempDir::read(temp.file("new_gpc_polygon")), "1\n4\n0 0\n1 0\n1 1\n0 1\n");
  EXPECT_EQ(TempDir::read(temp.file("cur_gpc_polygon")), "0\n");
}

}  // namespace KORVEL_UNITY_ID
