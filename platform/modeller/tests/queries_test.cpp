// Topology walks (faces, owners) and the projection onto a plane.
#include <gtest/gtest.h>

#include <vector>

#include "platform/modeller/fitting.h"
#include "platform/modeller/operations.h"
#include "platform/modeller/queries.h"
#include "platform/modeller/tests/modeller_fixture.h"
#include "platform/modeller/transform.h"

namespace KORVEL_UNITY_ID {

std::vector<ENTITY*> Items(ENTITY_LIST& list) {
  std::vector<ENTITY*> out;
  for (ENTITY* e = list.first(); e != nullptr; e = list.next()) out.push_back(e);
  return out;
}

// A face on its own loop of one straight edge.
FACE* NewFace(SURFACE* surface, FACE* next = nullptr) {
  auto* v0 = new VERTEX(new APOINT(0, 0, 0));
  auto* v1 = new VERTEX(new APOINT(1, 0, 0));
  auto* edge = new EDGE(v0, v1, new STRAIGHT(SPAposition(0, 0, 0), SPAunit_vector(1, 0, 0)), false,
                        0.0, 1.0);
  auto* c = new COEDGE(edge, false, nullptr, nullptr);
  c->set_next(c);
  c->set_previous(c);
  return new FACE(new LOOP(c, nullptr), next, surface);
}

// body - lump A (shell 1: faces f1, f2; subshell s: face f3, child subshell t:
// face f4; shell 2: face f5) - lump B (shell 3: face f6).  f1 and f6 share a plane.
struct Solid {
  PLANE* plane = new PLANE(SPAposition(0, 0, 0), SPAunit_vector(0, 0, 1));
  FACE* f[7] = {};
  BODY* body = new BODY();
  LUMP* a = new LUMP();
  LUMP* b = new LUMP();
  SHELL* s1 = new SHELL();
  SHELL* s2 = new SHELL();
  SHELL* s3 = new SHELL();
  SUBSHELL* sub = new SUBSHELL();
  SUBSHELL* child = new SUBSHELL();

  Solid() {
    f[2] = NewFace(nullptr);
    f[1] = NewFace(plane, f[2]);
    f[3] = NewFace(nullptr);
    f[4] = NewFace(nullptr);
    f[5] = NewFace(nullptr);
    f[6] = NewFace(plane);
    body->set_lump(a);
    a->set_body(body);
    a->set_next(b);
    b->set_body(body);
    a->set_shell(s1);
    s1->set_lump(a);
    s1->set_next(s2);
    s2->set_lump(a);
    b->set_shell(s3);
    s3->set_lump(b);
    s1->set_face(f[1]);
    f[1]->set_shell(s1);
    f[2]->set_shell(s1);
    s2->set_face(f[5]);
    f[5]->set_shell(s2);
    s3->set_face(f[6]);
    f[6]->set_shell(s3);
    s1->set_subshell(sub);
    sub->set_parent(s1);
    sub->set_face(f[3]);
    f[3]->set_subshell(sub);
    sub->set_child(child);
    child->set_parent(sub);
    child->set_face(f[4]);
    f[4]->set_subshell(child);
  }
};

TEST(Walks, FacesOfEveryLevelInWalkOrder) {
  const std::size_t before = mmgr_live_entities();
  {
    Solid s;
    auto faces = [](ENTITY* e) {
      ENTITY_LIST out;
      EXPECT_TRUE(api_get_faces(e, out).ok());
      return Items(out);
    };
    FACE** f = s.f;
    using V = std::vector<ENTITY*>;
    EXPECT_EQ(faces(s.body), (V{f[1], f[2], f[3], f[4], f[5], f[6]}));
    EXPECT_EQ(faces(s.a), (V{f[1], f[2], f[3], f[4], f[5]}));
    EXPECT_EQ(faces(s.s1), (V{f[1], f[2], f[3], f[4]}));
    EXPECT_EQ(faces(s.sub), (V{f[3], f[4]}));
    EXPECT_EQ(faces(f[2]), (V{f[2]}));
    EXPECT_EQ(faces(f[1]->loop()), V{});
    ENTITY_LIST none;
    EXPECT_EQ(api_get_faces(nullptr, none).error_number(), NULL_ENTITY);

    // Owners: the plane is used by f1 and f6; a loop is owned by its face; a
    // curve by its edge.  Found only where the scope reaches.
    auto owners = [](ENTITY* e, ENTITY* root, ENTITY* other = nullptr) {
      ENTITY_LIST scope, out;
      scope.add(root);
      if (other != nullptr) scope.add(other);
      EXPECT_TRUE(get_owners(e, scope, out).ok());
      return Items(out);
    };
    EXPECT_EQ(owners(s.plane, s.body), (V{f[1], f[6]}));
    FACE* apart = NewFace(s.plane);  // not in the body
    // The scope's own entities come first, then what they reach breadth first.
    EXPECT_EQ(owners(s.plane, s.body, apart), (V{apart, f[1], f[6]}));
    EXPECT_EQ(owners(s.plane, s.b), (V{f[6], f[1]}));  // scopes reach their owners too
    EXPECT_EQ(owners(f[5]->loop(), s.body), (V{f[5]}));
    EDGE* edge = f[3]->loop()->start()->edge();
    EXPECT_EQ(owners(edge->geometry(), s.body), (V{edge}));
    EXPECT_EQ(owners(edge->start()->geometry(), s.body), (V{edge->start()}));
    EXPECT_EQ(owners(s.a, s.body), (V{s.body}));

    ASSERT_TRUE(api_del_entity(s.body).ok());
    ASSERT_TRUE(api_del_entity(apart).ok());
  }
  EXPECT_EQ(mmgr_live_entities(), before);
}

TEST(Walks, CurvesOnASurfaceAreItsOwners) {
  auto* spline = new SPLINE();
  auto* free = new COEDGE();
  free->set_owner(spline);
  ENTITY_LIST scope, out;
  scope.add(free);
  ASSERT_TRUE(get_owners(spline, scope, out).ok());
  EXPECT_EQ(Items(out), std::vector<ENTITY*>{free});
  free->lose();
  spline->lose();
}

TEST(Projection, OntoAPlaneAlongItsNormal) {
  struct Case {
    SPAposition point, root;
    SPAunit_vector normal;
    SPAposition expected;
  } cases[] = {
      {{1, 2, 3}, {0, 0, 0}, {0, 0, 1}, {1, 2, 0}},
      {{1, 2, 3}, {5, 5, -4}, {0, 0, -1}, {1, 2, -4}},  // normal sense does not matter
      {{1, 2, 0}, {7, 8, 0}, {0, 0, 1}, {1, 2, 0}},     // already on the plane
      {{2, 0, 0}, {0, 0, 0}, {1, 1, 0}, {1, -1, 0}},    // oblique (normalised)
  };
  for (const Case& c : cases) {
    const SPAposition p = proj_pt_to_plane(c.point, c.root, c.normal);
    EXPECT_NEAR(p.x(), c.expected.x(), 1e-12);
    EXPECT_NEAR(p.y(), c.expected.y(), 1e-12);
    EXPECT_NEAR(p.z(), c.expected.z(), 1e-12);
    EXPECT_NEAR((p - c.root) % c.normal, 0.0, 1e-12);
  }
}

// A new parameter range keeps the shape: the point at the mapped
// parameter is the old one, for curves in space and in the parameter
// plane and for surfaces in each direction; an empty range is refused.
TEST(Reparametrisation, KeepsTheShapeOverTheNewRange) {
  bs3_curve c = bs3_curve_of(modeller_test::Curve3());
  bs3_curve was = bs3_curve_of(modeller_test::Curve3());
  EXPECT_EQ(bs3_curve_num_ctlpts(c), 5);
  EXPECT_FALSE(bs3_curve_reparam(c, 2.0, 2.0));
  ASSERT_TRUE(bs3_curve_reparam(c, -3.0, 5.0));
  EXPECT_DOUBLE_EQ(bs3_curve_range(c).start_pt(), -3.0);
  EXPECT_DOUBLE_EQ(bs3_curve_range(c).end_pt(), 5.0);
  for (double t : {0.0, 0.2, 0.37, 0.9, 1.0}) {
    const SPAposition a = bs3_curve_position(c, -3.0 + 8.0 * t), b = bs3_curve_eval(was, t);
    EXPECT_NEAR((a - b).len(), 0.0, 1e-12) << t;
  }
  bs2_curve p = bs2_curve_of(modeller_test::Curve2());
  bs2_curve q = bs2_curve_of(modeller_test::Curve2());
  const SPAinterval r = bs2_curve_range(q);
  ASSERT_TRUE(bs2_curve_reparam(p, 10.0, 11.0));
  const SPApar_pos a = bs2_curve_position(p, 10.5),
                   b = bs2_curve_eval(q, 0.5 * (r.start_pt() + r.end_pt()));
  EXPECT_NEAR(a.u, b.u, 1e-12);
  EXPECT_NEAR(a.v, b.v, 1e-12);
  // The derivative scales with the inverse of the stretch.
  const SPAvector dp = bs2_curve_deriv(p, 10.5),
                  dq = bs2_curve_deriv(q, 0.5 * (r.start_pt() + r.end_pt()));
  EXPECT_NEAR(dp.x(), dq.x() * r.length(), 1e-9);
  EXPECT_EQ(dp.z(), 0.0);

  bs3_surface s = bs3_surface_of(modeller_test::Surface3(4, 3));
  bs3_surface t = bs3_surface_of(modeller_test::Surface3(4, 3));
  EXPECT_EQ(bs3_surface_ncu(s), 4);
  EXPECT_EQ(bs3_surface_ncv(s), 3);
  SPAinterval u0, v0, u1, v1;
  bs3_surface_range(t, u0, v0);
  ASSERT_TRUE(bs3_surface_reparam_u(s, 0.0, 2.0));
  ASSERT_TRUE(bs3_surface_reparam_v(s, -1.0, 0.0));
  bs3_surface_range(s, u1, v1);
  EXPECT_DOUBLE_EQ(u1.end_pt(), 2.0);
  EXPECT_DOUBLE_EQ(v1.start_pt(), -1.0);
  const SPAposition sa = bs3_surface_position(s, SPApar_pos(0.5, -0.25));
  const SPAposition sb = bs3_surface_eval(
      t, SPApar_pos(u0.start_pt() + 0.25 * u0.length(), v0.start_pt() + 0.75 * v0.length()));
  EXPECT_NEAR((sa - sb).len(), 0.0, 1e-12);
  for (bs3_curve* x : {&c, &was}) bs3_curve_delete(*x);
  for (bs2_curve* x : {&p, &q}) bs2_curve_delete(*x);
  for (bs3_surface* x : {&s, &t}) bs3_surface_delete(*x);
  EXPECT_EQ(bs3_curve_num_ctlpts(nullptr), 0);
  EXPECT_FALSE(bs3_curve_reparam(nullptr, 0.0, 1.0));
}

// Interpolation in the parameter plane passes through every position and
// leaves and arrives along the given directions, at unit speed on the
// chord-length parameters: a quarter circle comes back within 1e-3.
TEST(ModellerInterpolation, ParameterCurveThroughPointsAlongTheEndDirections) {
  std::vector<SPApar_pos> pts;
  for (int i = 0; i <= 6; ++i) {
    const double a = i * 3.141592653589793 / 12.0;
    pts.emplace_back(2.0 + std::cos(a), 1.0 + std::sin(a));
  }
  const SPAvector d0(0.0, 3.0, 0.0), d1(-5.0, 0.0, 0.0);
  bs2_curve c = bs2_curve_interp(static_cast<int>(pts.size()), pts.data(), &d0, &d1, 0.0);
  ASSERT_NE(c, nullptr);
  const SPAinterval r = bs2_curve_range(c);
  const SPApar_pos s = bs2_curve_eval(c, r.start_pt()), e = bs2_curve_eval(c, r.end_pt());
  EXPECT_NEAR(s.u, 3.0, 1e-9);
  EXPECT_NEAR(e.v, 2.0, 1e-9);
  const SPAvector ds = bs2_curve_deriv(c, r.start_pt()), de = bs2_curve_deriv(c, r.end_pt());
  EXPECT_NEAR(ds.x(), 0.0, 1e-9);
  EXPECT_NEAR(ds.y(), 1.0, 1e-9);
  EXPECT_NEAR(de.x(), -1.0, 1e-9);
  double worst = 0.0;
  for (int i = 0; i <= 50; ++i) {
    const SPApar_pos q = bs2_curve_eval(c, r.start_pt() + i * r.length() / 50);
    worst = std::max(worst, std::fabs(std::hypot(q.u - 2.0, q.v - 1.0) - 1.0));
  }
  EXPECT_LT(worst, 1e-3);
  bs2_curve_delete(c);
  // Coincident neighbours make no curve.
  pts[1] = pts[0];
  EXPECT_EQ(bs2_curve_interp(static_cast<int>(pts.size()), pts.data(), &d0, &d1, 0.0), nullptr);
}

TEST(Angles, BetweenTwoVectorsAboutANormalRunOnceRound) {
  const SPAvector x(1, 0, 0), n(0, 0, 2);
  const struct {
    SPAvector b;
    double deg;
  } rows[] = {{SPAvector(1, 0, 0), 0.0},    {SPAvector(0, 1, 0), 90.0},
              {SPAvector(-1, 0, 0), 180.0}, {SPAvector(0, -1, 0), 270.0},
              {SPAvector(1, -1, 0), 315.0}, {SPAvector(2, 2, 0), 45.0}};
  for (const auto& row : rows)
    EXPECT_NEAR(angle_between(x, row.b, n) * 180.0 / 3.141592653589793, row.deg, 1e-9) << row.deg;
  // About the opposite normal the turn runs the other way.
  EXPECT_NEAR(angle_between(x, SPAvector(0, 1, 0), SPAvector(0, 0, -1)) * 180.0 / 3.141592653589793,
              270.0, 1e-9);
}

// The fitted replacement of a rational surface: rows of samples with their
// end u-directions give a surface through every sample, leaving each row
// along its direction, and close to the rational one between the samples.
TEST(ModellerInterpolation, SurfaceThroughRowsAlongTheirEndDirections) {
  bs3_surface rational = bs3_surface_of(modeller_test::Surface3(4, 3));
  SPAinterval ur, vr;
  bs3_surface_range(rational, ur, vr);
  const int gu = 9, gv = 7;
  auto at = [&](double fu, double fv) {
    return SPApar_pos(ur.start_pt() + fu * ur.length(), vr.start_pt() + fv * vr.length());
  };
  std::vector<SPAposition> rows;
  std::vector<SPAunit_vector> starts, ends;
  for (int j = 0; j < gv; ++j) {
    for (int i = 0; i < gu; ++i)
      rows.push_back(bs3_surface_position(rational, at(i / (gu - 1.0), j / (gv - 1.0))));
    starts.emplace_back(bs3_surface_deriv_u(rational, at(0.0, j / (gv - 1.0))));
    ends.emplace_back(bs3_surface_deriv_u(rational, at(1.0, j / (gv - 1.0))));
  }
  bs3_surface fit = bs3_surface_fit(0.001, gv, gu, rows.data(), starts.data(), ends.data());
  ASSERT_NE(fit, nullptr);
  EXPECT_FALSE(bs3_surface_rational_u(fit) || bs3_surface_rational_v(fit));
  SPAinterval fu, fv;
  bs3_surface_range(fit, fu, fv);
  // Through every sample at the fit's own parameters: find each by its
  // nearest surface point.
  double worstOn = 0.0;
  for (const SPAposition& p : rows) {
    SPAposition foot;
    SPAunit_vector n;
    SPApar_pos uv;
    ASSERT_TRUE(point_perp(fit, p, foot, n, uv).ok());
    worstOn = std::max(worstOn, (foot - p).len());
  }
  EXPECT_LT(worstOn, 1e-7);
  // Each row leaves along its direction.
  for (int j = 0; j < gv; ++j) {
    SPAposition foot;
    SPAunit_vector n;
    SPApar_pos uv;
    ASSERT_TRUE(point_perp(fit, rows[static_cast<std::size_t>(j) * gu], foot, n, uv).ok());
    const SPAunit_vector d(bs3_surface_deriv_u(fit, uv));
    EXPECT_NEAR(d % starts[static_cast<std::size_t>(j)], 1.0, 1e-6) << j;
  }
  // Between the samples within the approximation tolerance.
  double worst = 0.0;
  for (int i = 0; i <= 20; ++i)
    for (int j = 0; j <= 20; ++j) {
      const SPAposition q = bs3_surface_eval(fit, SPApar_pos(fu.start_pt() + i * fu.length() / 20,
                                                             fv.start_pt() + j * fv.length() / 20));
      SPAposition foot;
      SPAunit_vector n;
      SPApar_pos uv;
      ASSERT_TRUE(point_perp(rational, q, foot, n, uv).ok());
      worst = std::max(worst, (foot - q).len());
    }
  EXPECT_LT(worst, 1e-3);
  bs3_surface_delete(fit);
  bs3_surface_delete(rational);
  EXPECT_EQ(bs3_surface_fit(0.001, 1, gu, rows.data(), starts.data(), ends.data()), nullptr);
}

}  // namespace KORVEL_UNITY_ID
