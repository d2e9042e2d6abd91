// Mesh distances against brute-force scans over the base library's triangle
// routines, FCL for mesh pairs and Open CASCADE for curves and surfaces.
#include "geom/meshdist.h"

#include <fcl/geometry/bvh/BVH_model.h>
#include <fcl/math/bv/OBBRSS.h>
#include <fcl/narrowphase/distance.h>
#include <gtest/gtest.h>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRep_Builder.hxx>
#include <TopoDS_Compound.hxx>

#include <cmath>
#include <limits>
#include <vector>

#include "base/distance.h"
#include "geom/trianglemesh.h"
#include "platform/modeller/bodies.h"
#include "platform/modeller/construct.h"
#include "platform/modeller/tests/modeller_fixture.h"

namespace KORVEL_UNITY_ID {

t3DPoint T(const SPAposition& p) { return t3DPoint{p.x(), p.y(), p.z()}; }

// A wavy grid of n × n quads, two triangles each, shifted by `offset`; with
// `degenerate` a triangle with two equal corners is added first.
TRIANGLEMESH* Grid(int n, const SPAvector& offset, bool degenerate = false) {
  auto* m = new TRIANGLEMESH();
  m->set_num_of_vertices((n + 1) * (n + 1));
  for (int i = 0; i <= n; ++i)
    for (int j = 0; j <= n; ++j)
      m->set_vertex(i * (n + 1) + j,
                    SPAposition(i, j, 0.3 * std::sin(1.3 * i) * std::cos(0.9 * j)) + offset);
  std::vector<TRIANGLE*> tris;
  auto add = [&](long a, long b, long c) {
    auto* t = new TRIANGLE();
    t->set_vertex_indices(a, b, c);
    tris.push_back(t);
  };
  if (degenerate) add(0, 0, 1);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      const long a = i * (n + 1) + j, b = a + 1, c = a + n + 1, d = c + 1;
      add(a, c, b);
      add(b, c, d);
    }
  m->set_triangles(tris);
  return m;
}

struct Tri {
  t3DPoint v[3];
};
std::vector<Tri> Triangles(const TRIANGLEMESH* m) {
  std::vector<Tri> out;
  for (long i = 0; i < m->get_num_of_triangles(); ++i) {
    SPAposition a, b, c;
    m->get_triangle_vertices(i, a, b, c);
    if (distance_to_point(a, b) < 1e-9 || distance_to_point(b, c) < 1e-9 ||
        distance_to_point(a, c) < 1e-9)
      continue;
    out.push_back({{T(a), T(b), T(c)}});
  }
  return out;
}
tTriangleRef Ref(const Tri& t) { return tTriangleRef{&t.v[0], &t.v[1], &t.v[2], {0, 0, 0}}; }

// The mesh as Open CASCADE triangles.
TopoDS_Shape OcctMesh(const TRIANGLEMESH* m) {
  TopoDS_Compound c;
  BRep_Builder b;
  b.MakeCompound(c);
  for (const Tri& t : Triangles(m)) {
    BRepBuilderAPI_MakePolygon p(gp_Pnt(t.v[0].x, t.v[0].y, t.v[0].z),
                                 gp_Pnt(t.v[1].x, t.v[1].y, t.v[1].z),
                                 gp_Pnt(t.v[2].x, t.v[2].y, t.v[2].z), true);
    b.Add(c, BRepBuilderAPI_MakeFace(p.Wire(), true).Face());
  }
  return c;
}

double Measure(const ENTITY* a, const ENTITY* b, int stop, SPAposition& pa, SPAposition& pb) {
  int status = 1;
  EXPECT_TRUE(meshDistance(a, b, pa, pb, stop, status));
  EXPECT_EQ(status, 0);
  return distance_to_point(pa, pb);
}

class MeshDistance : public ::testing::Test {
 protected:
  void SetUp() override { mesh_ = Grid(6, SPAvector(0, 0, 0), true); }
  void TearDown() override { mesh_->lose(); }
  TRIANGLEMESH* mesh_;
};

// Points, segments and lines (bounded below, above, unbounded) against the
// mesh agree with a scan over the base routines; the points are on the
// objects' own sides.
TEST_F(MeshDistance, PointsSegmentsLinesAgreeWithTheScan) {
  const std::vector<Tri> tris = Triangles(mesh_);
  const SPAposition probes[] = {{2.5, 3.1, 2.0}, {-1.5, -2.0, 0.4}, {3.3, 2.2, 0.01}};
  for (const SPAposition& p : probes) {
    double want = std::numeric_limits<double>::max();
    const t3DPoint q = T(p);
    for (const Tri& t : tris)
      want = std::min(
          want, distancePointTriangle(&q, &t.v[0], &t.v[1], &t.v[2], nullptr, nullptr, nullptr));
    auto* v = new VERTEX(new APOINT(p));
    SPAposition pa, pb;
    EXPECT_NEAR(Measure(v, mesh_, 0, pa, pb), want, 1e-9);
    EXPECT_EQ(distance_to_point(pa, p), 0.0);  // the point is the first object
    api_del_entity(v);
  }
  // A segment whose carrier passes through the mesh beyond its end.
  const SPAposition a(2.2, 2.7, 3.0), b(2.4, 2.9, 1.0);
  double want = std::numeric_limits<double>::max();
  const SPAvector d = b - a;
  for (const Tri& t : tris)
    want = std::min(want, DistanceSegmentTriangle(T(a), t3DVector{d.x(), d.y(), d.z()}, Ref(t),
                                                  nullptr, nullptr, nullptr));
  EDGE* seg = nullptr;
  api_mk_ed_line(a, b, seg);
  SPAposition pa, pb;
  EXPECT_NEAR(Measure(mesh_, seg, 0, pa, pb), want, 1e-9);
  EXPECT_NEAR(distance_to_point(pb, b), 0.0, 1e-9);  // measured from the clamped end
  api_del_entity(seg);
  // Lines: through the mesh (0), bounded below beyond it, bounded above.
  struct LineCase {
    SPAinterval range;
    double seg_lo, seg_hi;  // the oracle's segment along the line
  };
  const LineCase lines[] = {{SPAinterval(-HUGE_VAL, HUGE_VAL), -100, 100},
                            {SPAinterval(3.5, HUGE_VAL), 3.5, 100},
                            {SPAinterval(-HUGE_VAL, -2.0), -100, -2.0}};
  for (const LineCase& c : lines) {
    auto* line = new STRAIGHT(SPAposition(2.5, 2.5, 1.0), SPAunit_vector(0.3, 0.1, -1.0));
    line->limit(c.range);
    const SPAposition s0 = line->eval_position(c.seg_lo), s1 = line->eval_position(c.seg_hi);
    const SPAvector sd = s1 - s0;
    double w = std::numeric_limits<double>::max();
    for (const Tri& t : tris)
      w = std::min(w, DistanceSegmentTriangle(T(s0), t3DVector{sd.x(), sd.y(), sd.z()}, Ref(t),
                                              nullptr, nullptr, nullptr));
    for (int stop : {0, 1}) {
      EXPECT_NEAR(Measure(line, mesh_, stop, pa, pb), w, 1e-9);
    }
    line->lose();
  }
}

// Two meshes: the scan agrees with FCL's distance on the same triangles;
// touching meshes stop at the first touching triangle with stopAtContact.
TEST_F(MeshDistance, MeshPairsAgreeWithFcl) {
  TRIANGLEMESH* other = Grid(4, SPAvector(1.3, 0.7, 1.1));
  auto fcl_of = [](const TRIANGLEMESH* m) {
    auto model = std::make_shared<fcl::BVHModel<fcl::OBBRSSd>>();
    std::vector<Eigen::Vector3d> pts;
    std::vector<fcl::Triangle> tris;
    for (const Tri& t : Triangles(m)) {
      const int base = static_cast<int>(pts.size());
      for (const t3DPoint& v : t.v) pts.emplace_back(v.x, v.y, v.z);
      tris.emplace_back(base, base + 1, base + 2);
    }
    model->beginModel();
    model->addSubModel(pts, tris);
    model->endModel();
    return fcl::CollisionObjectd(model, fcl::Transform3d::Identity());
  };
  const fcl::CollisionObjectd fa = fcl_of(mesh_), fb = fcl_of(other);
  fcl::DistanceRequestd request(true);
  fcl::DistanceResultd result;
  fcl::distance(&fa, &fb, request, result);
  SPAposition pa, pb;
  EXPECT_NEAR(Measure(mesh_, other, 0, pa, pb), result.min_distance, 1e-9);
  // The full scan, every pair measured: the same points.
  {
    double best = HUGE_VAL;
    SPAposition fa, fb;
    for (const Tri& t : Triangles(mesh_)) {
      double inner = HUGE_VAL;
      SPAposition ia, ib;
      for (const Tri& u : Triangles(other)) {
        double s0, t0, s1, t1;
        const double d = DistanceTriangleTriangle(Ref(t), Ref(u), &s0, &t0, &s1, &t1);
        if (d <= inner) {
          inner = d;
          auto at = [](const Tri& x, double s, double tt) {
            const double a = 1 - s - tt;
            return SPAposition(a * x.v[0].x + s * x.v[1].x + tt * x.v[2].x,
                               a * x.v[0].y + s * x.v[1].y + tt * x.v[2].y,
                               a * x.v[0].z + s * x.v[1].z + tt * x.v[2].z);
          };
          ia = at(t, s0, t0);
          ib = at(u, s1, t1);
        }
      }
      if (inner <= best) {
        best = inner;
        fa = ia;
        fb = ib;
      }
    }
    EXPECT_EQ(distance_to_point(fa, pa), 0.0);
    EXPECT_EQ(distance_to_point(fb, pb), 0.0);
  }
  // Each point lies on its own mesh.
  for (auto [p, m] : {std::pair{pa, mesh_}, std::pair{pb, other}}) {
    double on = std::numeric_limits<double>::max();
    const t3DPoint q = T(p);
    for (const Tri& t : Triangles(m))
      on = std::min(
          on, distancePointTriangle(&q, &t.v[0], &t.v[1], &t.v[2], nullptr, nullptr, nullptr));
    EXPECT_LT(on, 1e-7);  // a root of a squared distance
  }
  other->lose();
  // A mesh measured against itself touches at its first triangle.
  EXPECT_EQ(Measure(mesh_, mesh_, 1, pa, pb), 0.0);
}

// Plane, curve and surface: against Open CASCADE on the same triangles.
TEST_F(MeshDistance, PlanesCurvesSurfacesAgreeWithOcct) {
  const TopoDS_Shape occt_mesh = OcctMesh(mesh_);
  auto* plane = new PLANE(SPAposition(0, 0, 2.0), SPAunit_vector(0.1, 0.2, 1.0));
  auto* curve = new INTCURVE(bs3_curve_of(modeller_test::Curve3()));
  EDGE* edge = nullptr;
  api_make_edge_from_curve(curve, edge);
  curve->lose();
  auto* surface = new SPLINE(bs3_surface_of(modeller_test::Surface3()));
  BRepExtrema_DistShapeShape to_edge(occt_mesh,
                                     BRepBuilderAPI_MakeEdge(modeller_test::Curve3()).Edge());
  BRepExtrema_DistShapeShape to_surface(
      occt_mesh, BRepBuilderAPI_MakeFace(modeller_test::Surface3(), 1e-7).Face());
  // The plane: the lowest corner's height above it (it lies above them all).
  double to_plane = std::numeric_limits<double>::max();
  const SPAunit_vector n(0.1, 0.2, 1.0);
  for (const Tri& t : Triangles(mesh_))
    for (const t3DPoint& v : t.v)
      to_plane = std::min(to_plane, -((SPAposition(v.x, v.y, v.z) - plane->root_point()) % n));
  SPAposition pa, pb;
  EXPECT_NEAR(Measure(mesh_, plane, 0, pa, pb), to_plane, 1e-9);
  EXPECT_NEAR(Measure(edge, mesh_, 0, pa, pb), to_edge.Value(), 1e-6);
  EXPECT_NEAR(Measure(mesh_, surface, 0, pa, pb), to_surface.Value(), 1e-6);
  plane->lose();
  surface->lose();
  api_del_entity(edge);
}

// Among equal distances a line keeps the smallest parameter; with
// stopAtContact the first triangle in contact ends the scan.
TEST(MeshDistanceTies, LineParameterAndContact) {
  auto* m = new TRIANGLEMESH();
  m->set_num_of_vertices(6);
  for (int layer = 0; layer < 2; ++layer) {
    const double z = layer == 0 ? 1.0 : 0.0;  // the upper triangle first
    m->set_vertex(3 * layer, SPAposition(0, 0, z));
    m->set_vertex(3 * layer + 1, SPAposition(1, 0, z));
    m->set_vertex(3 * layer + 2, SPAposition(0, 1, z));
  }
  auto* t0 = new TRIANGLE();
  t0->set_vertex_indices(0, 1, 2);
  auto* t1 = new TRIANGLE();
  t1->set_vertex_indices(3, 4, 5);
  m->set_triangles({t0, t1});
  auto* line = new STRAIGHT(SPAposition(0.2, 0.2, -5.0), SPAunit_vector(0, 0, 1));
  SPAposition pa, pb;
  EXPECT_EQ(Measure(line, m, 0, pa, pb), 0.0);
  EXPECT_DOUBLE_EQ(pa.z(), 0.0);  // parameter 5 beats 6
  EXPECT_EQ(Measure(line, m, 1, pa, pb), 0.0);
  EXPECT_DOUBLE_EQ(pa.z(), 1.0);  // the first triangle in contact
  // Equal distances without contact: the later triangle.
  auto* v = new VERTEX(new APOINT(0.2, 0.2, 0.5));
  Measure(v, m, 1, pa, pb);
  EXPECT_DOUBLE_EQ(pb.z(), 0.0);
  api_del_entity(v);
  line->lose();
  m->lose();
}

// An empty mesh, or one whose every triangle is degenerate, measures nothing:
// the pair fails and the caller's points stay.
TEST(MeshDistanceFailures, NothingMeasuredFails) {
  auto* empty = new TRIANGLEMESH();
  auto* flat = new TRIANGLEMESH();
  flat->set_num_of_vertices(2);
  flat->set_vertex(0, SPAposition(0, 0, 0));
  flat->set_vertex(1, SPAposition(1, 0, 0));
  auto* t = new TRIANGLE();
  t->set_vertex_indices(0, 0, 1);
  flat->set_triangles({t});
  auto* surface = new SPLINE(bs3_surface_of(modeller_test::Surface3()));
  auto* v = new VERTEX(new APOINT(1, 2, 3));
  for (TRIANGLEMESH* m : {empty, flat})
    for (const ENTITY* o : {static_cast<const ENTITY*>(surface), static_cast<const ENTITY*>(v)}) {
      SPAposition pa(7, 8, 9), pb(-1, -2, -3);
      int status = 0;
      EXPECT_TRUE(meshDistance(m, o, pa, pb, 0, status));
      EXPECT_EQ(status, kMeshDistanceFailed);
      EXPECT_EQ(pa.x(), 7.0);
      EXPECT_EQ(pb.z(), -3.0);
    }
  int status = 5;
  SPAposition pa, pb;
  EXPECT_FALSE(meshDistance(surface, v, pa, pb, 0, status));
  EXPECT_EQ(status, 5);
  const SPAposition corners[3] = {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}};
  double d = 0.0;
  EXPECT_FALSE(triangleEntityDistance(surface, corners, pa, pb, d));
  api_del_entity(v);
  surface->lose();
  empty->lose();
  flat->lose();
}

}  // namespace KORVEL_UNITY_ID
