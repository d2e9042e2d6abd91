// Facetting of faces (trimmed, with holes, spheres) and of curves, checked
// against Open CASCADE's own evaluation of the geometry.
#include <gtest/gtest.h>

#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <Geom_BSplineCurve.hxx>

#include <cmath>

#include "modeller_fixture.h"
#include "platform/modeller/facet.h"
#include "platform/modeller/queries.h"
#include "platform/modeller/transform.h"

namespace KORVEL_UNITY_ID {

// A flat bilinear patch over [0, 10]² with parameters [0, 1]², or a wavy
// bicubic one.
Handle(Geom_BSplineSurface) Patch(bool wavy) {
  const int n = wavy ? 6 : 2, degree = wavy ? 3 : 1;
  TColgp_Array2OfPnt poles(1, n, 1, n);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j)
      poles(i, j) = gp_Pnt(10.0 * (i - 1) / (n - 1), 10.0 * (j - 1) / (n - 1),
                           wavy ? 3.0 * std::sin(i * 1.3) * std::cos(j * 0.7) : 0.0);
  const int inner = n - degree - 1;
  TColStd_Array1OfReal knots(1, inner + 2);
  TColStd_Array1OfInteger mults(1, inner + 2);
  for (int k = 1; k <= inner + 2; ++k) {
    knots(k) = static_cast<double>(k - 1) / (inner + 1);
    mults(k) = (k == 1 || k == inner + 2) ? degree + 1 : 1;
  }
  return new Geom_BSplineSurface(poles, knots, knots, mults, mults, degree, degree);
}

Handle(Geom2d_BSplineCurve) Segment(double u0, double v0, double u1, double v1) {
  TColgp_Array1OfPnt2d poles(1, 2);
  poles(1) = gp_Pnt2d(u0, v0);
  poles(2) = gp_Pnt2d(u1, v1);
  TColStd_Array1OfReal knots(1, 2);
  TColStd_Array1OfInteger mults(1, 2);
  knots(1) = 0.0;
  knots(2) = 1.0;
  mults(1) = mults(2) = 2;
  return new Geom2d_BSplineCurve(poles, knots, mults, 1);
}

// A loop through the parameter-space corners, in the given order; every
// second coedge runs its curve backwards (edge reversed), as the store
// builds rings.
LOOP* Ring(const std::vector<std::pair<double, double>>& corners, SPLINE* on) {
  const int n = static_cast<int>(corners.size());
  std::vector<COEDGE*> ring;
  std::vector<VERTEX*> v;
  for (int i = 0; i < n; ++i)
    v.push_back(new VERTEX(new APOINT(corners[i].first, corners[i].second, 0)));
  for (int i = 0; i < n; ++i) {
    const auto a = corners[i], b = corners[(i + 1) % n];
    const bool back = i % 2 == 1;
    auto* pc = new PCURVE(bs2_curve_of(back ? Segment(b.first, b.second, a.first, a.second)
                                            : Segment(a.first, a.second, b.first, b.second)),
                          bs3_surface_copy(on->def()));
    auto* e = new EDGE(v[i], v[(i + 1) % n], nullptr, back, 0.0, 1.0);
    auto* c = new COEDGE(e, false, nullptr, nullptr);
    e->set_coedge(c);
    c->set_geometry(pc);
    ring.push_back(c);
  }
  for (int i = 0; i < n; ++i) {
    ring[i]->set_next(ring[(i + 1) % n]);
    ring[i]->set_previous(ring[(i + n - 1) % n]);
  }
  return new LOOP(ring[0], nullptr);
}

struct Facets {
  INDEXED_MESH_MANAGER manager;
  Facets() { api_set_mesh_manager(&manager); }
  ~Facets() { api_set_mesh_manager(nullptr); }
};

double Area(const INDEXED_MESH& m) {
  double sum = 0.0;
  for (int p = 0; p < m.num_polygon(); ++p) {
    const auto& t = m.polygon(p);
    sum += 0.5 * std::sqrt((m.node_position(t[1]) - m.node_position(t[0])) *
                           (m.node_position(t[2]) - m.node_position(t[0])) %
                           ((m.node_position(t[1]) - m.node_position(t[0])) *
                            (m.node_position(t[2]) - m.node_position(t[0]))));
  }
  return sum;
}

TEST(Facet, TrimmedFaceWithAHoleKeepsItsFacetsInside) {
  Facets facets;
  auto* spline = new SPLINE(bs3_surface_of(Patch(false)));
  // The outer ring clockwise and the hole counter-clockwise: both the wrong
  // way round, which the facetter mends.
  LOOP* outer = Ring({{0.2, 0.2}, {0.2, 0.8}, {0.8, 0.8}, {0.8, 0.2}}, spline);
  LOOP* hole = Ring({{0.4, 0.4}, {0.6, 0.4}, {0.6, 0.6}, {0.4, 0.6}}, spline);
  outer->set_next(hole);
  auto* face = new FACE(outer, nullptr, spline);
  EXPECT_EQ(GetSequentialMesh(face), nullptr);
  ASSERT_TRUE(api_facet_entity(face).ok());
  const INDEXED_MESH* m = GetSequentialMesh(face);
  ASSERT_NE(m, nullptr);
  ASSERT_GT(m->num_polygon(), 0);
  // 100 × (0.36 − 0.04): only the ring between the boundaries is covered.
  EXPECT_NEAR(Area(*m), 32.0, 1e-6);
  for (int i = 0; i < m->num_node(); ++i) {
    const SPApar_pos uv = m->node_uv(i);
    EXPECT_TRUE(uv.u > 0.2 - 1e-9 && uv.u < 0.8 + 1e-9 && uv.v > 0.2 - 1e-9 && uv.v < 0.8 + 1e-9);
    EXPECT_FALSE(uv.u > 0.4 + 1e-9 && uv.u < 0.6 - 1e-9 && uv.v > 0.4 + 1e-9 && uv.v < 0.6 - 1e-9);
    EXPECT_NEAR(m->node_normal(i).z(), 1.0, 1e-12);
  }
  // Triangles wind counter-clockwise seen against the normal (+z).
  for (int p = 0; p < m->num_polygon(); ++p) {
    const auto& t = m->polygon(p);
    ASSERT_EQ(t.size(), 3u);
    const SPAvector n = (m->node_position(t[1]) - m->node_position(t[0])) *
                        (m->node_position(t[2]) - m->node_position(t[0]));
    EXPECT_GT(n.z(), 0.0);
  }
  // A reversed face turns normals and winding.
  face->set_sense(true);
  ASSERT_TRUE(api_facet_entity(face).ok());
  m = GetSequentialMesh(face);
  EXPECT_NEAR(m->node_normal(0).z(), -1.0, 1e-12);
  const auto& t = m->polygon(0);
  EXPECT_LT(((m->node_position(t[1]) - m->node_position(t[0])) *
             (m->node_position(t[2]) - m->node_position(t[0])))
                .z(),
            0.0);
  ASSERT_TRUE(api_delete_entity_facets(face).ok());
  EXPECT_EQ(GetSequentialMesh(face), nullptr);
  EXPECT_EQ(facets.manager.count(), 0);
  api_del_entity(face);
}

TEST(Facet, RefinementDecidesTheDeviation) {
  Facets facets;
  const Handle(Geom_BSplineSurface) wavy = Patch(true);
  auto* spline = new SPLINE(bs3_surface_of(wavy));
  BODY* body = nullptr;
  ASSERT_TRUE(api_make_spline(spline, body).ok());
  ENTITY_LIST faces;
  api_get_faces(body, faces);
  ASSERT_EQ(faces.count(), 1);
  GeomAPI_ProjectPointOnSurf project(gp_Pnt(0, 0, 0), wavy, Extrema_ExtAlgo_Tree);
  int previous = 0;
  for (double tol : {1.0, 0.1, 0.03}) {
    auto* r = new REFINEMENT();
    r->set_surface_tol(tol);
    r->set_normal_tol(90.0);  // the surface tolerance alone decides
    api_set_default_refinement(r);
    ASSERT_TRUE(api_facet_entity(body).ok());
    const INDEXED_MESH* m = GetSequentialMesh(faces[0]);
    ASSERT_NE(m, nullptr);
    EXPECT_GT(m->num_polygon(), previous) << tol;
    previous = m->num_polygon();
    double worst = 0.0;
    for (int p = 0; p < m->num_polygon(); ++p) {
      const auto& t = m->polygon(p);
      const SPAposition& a = m->node_position(t[0]);
      const SPAposition& b = m->node_position(t[1]);
      const SPAposition& c = m->node_position(t[2]);
      project.Perform(gp_Pnt((a.x() + b.x() + c.x()) / 3, (a.y() + b.y() + c.y()) / 3,
                             (a.z() + b.z() + c.z()) / 3));
      ASSERT_GT(project.NbPoints(), 0);
      worst = std::max(worst, project.LowerDistance());
    }
    EXPECT_LE(worst, 1.5 * tol) << tol;
    for (int i = 0; i < m->num_node(); ++i) {
      project.Perform(
          gp_Pnt(m->node_position(i).x(), m->node_position(i).y(), m->node_position(i).z()));
      ASSERT_GT(project.NbPoints(), 0);
      EXPECT_LT(project.LowerDistance(), 1e-7);
    }
    api_set_default_refinement(nullptr);
    api_del_entity(r);
  }
  api_delete_entity_facets(body);
  api_del_entity(body);
  api_del_entity(spline);
}

TEST(Facet, SphereBecomesItsExactRationalSurface) {
  auto* sphere = new SPHERE(SPAposition(1, 2, 3), 2.5);
  double fit = -1.0;
  bs3_surface b =
      bs3_surface_make_sur(sphere, SPAinterval(1.0, 0.0), SPAinterval(1.0, 0.0), 0.0, &fit);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(fit, 0.0);
  double u0, u1, v0, v1;
  b->surface->Bounds(u0, u1, v0, v1);
  for (int i = 0; i <= 8; ++i)
    for (int j = 0; j <= 8; ++j) {
      const gp_Pnt p = b->surface->Value(u0 + (u1 - u0) * i / 8, v0 + (v1 - v0) * j / 8);
      EXPECT_NEAR(p.Distance(gp_Pnt(1, 2, 3)), 2.5, 1e-9);
    }
  // Faceted through a body of its B-spline: nodes on the sphere, normals out.
  Facets facets;
  auto* spline = new SPLINE(b);
  BODY* body = nullptr;
  ASSERT_TRUE(api_make_spline(spline, body).ok());
  ASSERT_TRUE(api_facet_entity(body).ok());
  ENTITY_LIST faces;
  api_get_faces(body, faces);
  const INDEXED_MESH* m = GetSequentialMesh(faces[0]);
  ASSERT_NE(m, nullptr);
  ASSERT_GT(m->num_polygon(), 8);
  for (int i = 0; i < m->num_node(); ++i) {
    const SPAvector radial = m->node_position(i) - SPAposition(1, 2, 3);
    EXPECT_NEAR(std::sqrt(radial % radial), 2.5, 1e-7);
    EXPECT_NEAR(normalise(radial) % m->node_normal(i), 1.0, 1e-6) << i;
  }
  EXPECT_EQ(bs3_surface_make_sur(nullptr, SPAinterval(1, 0), SPAinterval(1, 0), 0.0), nullptr);
  api_delete_entity_facets(body);
  api_del_entity(body);
  api_del_entity(spline);
  api_del_entity(sphere);
}

TEST(Facet, RefusalsKeepNothing) {
  auto* spline = new SPLINE(bs3_surface_of(Patch(false)));
  auto* face = new FACE(nullptr, nullptr, spline);
  EXPECT_EQ(api_facet_entity(face).error_number(), NOT_STARTED);
  Facets facets;
  EXPECT_EQ(api_facet_entity(nullptr).error_number(), NULL_ENTITY);
  auto* point = new APOINT(0, 0, 0);
  EXPECT_EQ(api_facet_entity(point).error_number(), WRONG_TYPE);
  // An open ring: nothing is kept.
  LOOP* open = Ring({{0.2, 0.2}, {0.8, 0.2}, {0.8, 0.8}}, spline);
  open->start()->previous()->set_next(nullptr);
  FACE* broken = new FACE(open, nullptr, spline);
  EXPECT_EQ(api_facet_entity(broken).error_number(), BAD_GEOMETRY);
  EXPECT_EQ(facets.manager.count(), 0);
  open->start()->previous()->set_next(open->start());
  api_del_entity(point);
  api_del_entity(broken);
  api_del_entity(face);
}

TEST(Facet, CurvePolylinesKeepTheirLimits) {
  const Handle(Geom_BSplineCurve) curve = modeller_test::Curve3();
  auto* ic = new INTCURVE(bs3_curve_of(curve));
  std::vector<SPAposition> pts;
  std::vector<double> ts;
  struct Case {
    double lo, hi, tol, len, angle;
    int max;
  };
  const Case cases[] = {{0.0, 0.0, 0.01, 0.0, 0.0, 0},   // equal bounds: the whole range, chord sag
                        {0.2, 0.9, 0.0, 0.3, 0.0, 0},    // chord length only
                        {0.0, 1.0, 0.0, 0.0, 0.1, 0},    // tangent turn only
                        {0.0, 1.0, 1e-4, 0.0, 0.0, 7},   // at most 7 points
                        {0.9, 0.1, 0.01, 0.0, 0.0, 0}};  // backwards
  for (const Case& c : cases) {
    ASSERT_TRUE(api_facet_curve(ic, c.lo, c.hi, c.tol, c.len, c.angle, c.max, pts, ts).ok());
    ASSERT_EQ(pts.size(), ts.size());
    ASSERT_GE(pts.size(), 2u);
    const double first = c.lo == c.hi ? 0.0 : c.lo, last = c.lo == c.hi ? 1.0 : c.hi;
    EXPECT_DOUBLE_EQ(ts.front(), first);
    EXPECT_DOUBLE_EQ(ts.back(), last);
    if (c.max > 0) {
      EXPECT_EQ(static_cast<int>(pts.size()), c.max);
    }
    for (std::size_t i = 0; i < pts.size(); ++i) {
      const gp_Pnt p = curve->Value(ts[i]);
      EXPECT_LT(p.Distance(gp_Pnt(pts[i].x(), pts[i].y(), pts[i].z())), 1e-12);
      if (i == 0) continue;
      EXPECT_TRUE(first < last ? ts[i] > ts[i - 1] : ts[i] < ts[i - 1]);
      const gp_Pnt a = curve->Value(ts[i - 1]);
      if (c.len > 0) {
        EXPECT_LE(a.Distance(p), c.len + 1e-12);
      }
      if (c.tol > 0 && c.max == 0) {
        const gp_Pnt mid((a.XYZ() + p.XYZ()) / 2);
        GeomAPI_ProjectPointOnCurve near(mid, curve);
        EXPECT_LE(near.LowerDistance(), 1.2 * c.tol);
      }
      if (c.angle > 0) {
        gp_Pnt q;
        gp_Vec d0, d1;
        curve->D1(ts[i - 1], q, d0);
        curve->D1(ts[i], q, d1);
        EXPECT_LE(d0.Angle(d1), c.angle + 1e-3);
      }
    }
  }
  EXPECT_EQ(api_facet_curve(nullptr, 0, 1, 0.1, 0, 0, 0, pts, ts).error_number(), NULL_ENTITY);
  EXPECT_TRUE(pts.empty());
  auto* line = new STRAIGHT(SPAposition(0, 0, 0), SPAunit_vector(1, 0, 0));
  EXPECT_EQ(api_facet_curve(line, 0, 0, 0.1, 0, 0, 0, pts, ts).error_number(), BAD_GEOMETRY);
  ASSERT_TRUE(api_facet_curve(line, 0, 4, 0.1, 1.0, 0, 0, pts, ts).ok());
  EXPECT_EQ(pts.size(), 5u);
  api_del_entity(line);
  api_del_entity(ic);
}

TEST(Facet, IsolinesFollowTheSurface) {
  const Handle(Geom_BSplineSurface) s = Patch(true);
  bs3_surface def = bs3_surface_of(s);
  EXPECT_EQ(bs3_surface_range_u(def).end_pt(), 1.0);
  for (int dir : {0, 1}) {
    bs3_curve iso = bs3_surface_param_line(def, dir, 0.3);
    ASSERT_NE(iso, nullptr);
    for (double t : {0.0, 0.25, 0.8, 1.0}) {
      const gp_Pnt want = dir == 1 ? s->Value(0.3, t) : s->Value(t, 0.3);
      EXPECT_LT(want.Distance(iso->curve->Value(t)), 1e-12);
    }
    bs3_curve_delete(iso);
  }
  bs3_surface_delete(def);
}

}  // namespace KORVEL_UNITY_ID
