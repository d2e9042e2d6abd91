// Offsets, sections and B-spline curve pieces and shape tests of the layer,
// against the source geometry evaluated with Open CASCADE.
#include "platform/modeller/intersect.h"

#include <gtest/gtest.h>
#include <BRepPrimAPI_MakeBox.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <GeomConvert.hxx>
#include <Geom_Circle.hxx>
#include <gp_Circ.hxx>

#include <cmath>

#include "platform/modeller/bodies.h"
#include "platform/modeller/bridge.h"
#include "platform/modeller/construct.h"
#include "platform/modeller/facet.h"
#include "platform/modeller/occt_geometry.h"
#include "platform/modeller/operations.h"
#include "platform/modeller/queries.h"
#include "platform/modeller/tests/modeller_fixture.h"
#include "platform/modeller/transform.h"

namespace KORVEL_UNITY_ID {

// A gentle bicubic sheet over [0, 10]², heights within ±1.
Handle(Geom_BSplineSurface) Wavy() {
  const int n = 5;
  TColgp_Array2OfPnt poles(1, n, 1, n);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j)
      poles(i, j) = gp_Pnt(2.5 * (i - 1), 2.5 * (j - 1), std::sin(i * 1.1) * std::cos(j * 0.6));
  TColStd_Array1OfReal knots(1, 3);
  TColStd_Array1OfInteger mults(1, 3);
  knots(1) = 0;
  knots(2) = 0.5;
  knots(3) = 1;
  mults(1) = mults(3) = 4;
  mults(2) = 1;
  return new Geom_BSplineSurface(poles, knots, knots, mults, mults, 3, 3);
}

// The plane x = at as a flat sheet over y in [-1, 11], z in [-5, 5], of
// degree 1 on a 3 × 3 net.
Handle(Geom_BSplineSurface) Upright(double at) {
  TColgp_Array2OfPnt poles(1, 3, 1, 3);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) poles(i, j) = gp_Pnt(at, -1 + 6.0 * (i - 1), -5 + 5.0 * (j - 1));
  TColStd_Array1OfReal knots(1, 3);
  TColStd_Array1OfInteger mults(1, 3);
  knots(1) = 0;
  knots(2) = 0.5;
  knots(3) = 1;
  mults(1) = mults(3) = 2;
  mults(2) = 1;
  return new Geom_BSplineSurface(poles, knots, knots, mults, mults, 1, 1);
}

// A face over the whole of a B-spline surface, in a sheet body.
FACE* SplineFace(const Handle(Geom_BSplineSurface) & g, BODY*& body) {
  auto* spline = new SPLINE(bs3_surface_of(Handle(Geom_BSplineSurface)::DownCast(g->Copy())));
  EXPECT_TRUE(api_make_spline(spline, body).ok());
  spline->lose();
  return body->lump()->shell()->face();
}

// The surface of a face as Open CASCADE sees it.
Handle(Geom_BSplineSurface) SurfaceOf(const FACE* f) {
  const auto* s = dynamic_cast<const SPLINE*>(f->geometry());
  EXPECT_NE(s, nullptr);
  return s == nullptr ? Handle(Geom_BSplineSurface)() : s->def()->surface;
}

// Every point of the offset lies at the distance from the source surface,
// the offset's sign decides the side, and 0 gives the surface itself.
TEST(OffsetFace, PointsAtTheDistance) {
  const Handle(Geom_BSplineSurface) g = modeller_test::Surface3();
  for (double d : {0.5, -0.25, 0.0}) {
    SCOPED_TRACE(d);
    BODY* body = nullptr;
    FACE* face = SplineFace(g, body);
    FACE* offset = nullptr;
    ASSERT_TRUE(api_offset_face(face, d, offset).ok());
    ASSERT_NE(offset, nullptr);
    const Handle(Geom_BSplineSurface) o = SurfaceOf(offset);
    ASSERT_FALSE(o.IsNull());
    double u0, u1, v0, v1;
    o->Bounds(u0, u1, v0, v1);
    for (int i = 1; i < 5; ++i)
      for (int j = 1; j < 5; ++j) {
        const gp_Pnt p = o->Value(u0 + (u1 - u0) * i / 5, v0 + (v1 - v0) * j / 5);
        GeomAPI_ProjectPointOnSurf proj(p, g);
        ASSERT_GT(proj.NbPoints(), 0);
        EXPECT_NEAR(proj.LowerDistance(), std::fabs(d), 1e-4);
        if (d != 0.0) {
          double u, v;
          proj.LowerDistanceParameters(u, v);
          gp_Pnt q;
          gp_Vec du, dv;
          g->D1(u, v, q, du, dv);
          const double side = gp_Vec(q, p).Dot(du.Crossed(dv));
          EXPECT_EQ(side > 0, d > 0);
        }
      }
    api_del_entity(offset);
    api_del_entity(body);
  }
  FACE* none = nullptr;
  EXPECT_EQ(api_offset_face(nullptr, 1.0, none).error_number(), NULL_ENTITY);
}

double TotalLength(BODY* wires) {
  ENTITY_LIST coedges;
  EXPECT_TRUE(api_get_coedges(wires, coedges).ok());
  double length = 0;
  for (ENTITY* e = coedges.first(); e != nullptr; e = coedges.next()) {
    const EDGE* edge = static_cast<COEDGE*>(e)->edge();
    bs3_curve c = bs3_curve_make_cur(edge->geometry(), edge->param_range(), SPAresabs);
    EXPECT_NE(c, nullptr);
    length += std::fabs(bs3_curve_length(c, edge->param_range()));
    bs3_curve_delete(c);
  }
  return length;
}

// A unit box's shell cut at z = 0.25 gives its square outline; a plane
// beside it gives nothing.
TEST(PlanarSlice, BoxOutline) {
  ENTITY* e = nullptr;
  ASSERT_TRUE(entity_of_occt(BRepPrimAPI_MakeBox(1.0, 1.0, 1.0).Shell(), e).ok());
  BODY* box = dynamic_cast<BODY*>(e);
  ASSERT_NE(box, nullptr);
  BODY* slice = nullptr;
  ASSERT_TRUE(api_planar_slice(box, SPAposition(0, 0, 0.25), SPAunit_vector(0, 0, 1), slice).ok());
  ASSERT_NE(slice, nullptr);
  EXPECT_NEAR(TotalLength(slice), 4.0, 1e-6);
  ENTITY_LIST vertices;
  api_get_vertices(slice, vertices);
  for (ENTITY* v = vertices.first(); v != nullptr; v = vertices.next())
    EXPECT_NEAR(static_cast<VERTEX*>(v)->geometry()->coords().z(), 0.25, 1e-7);
  api_del_entity(slice);
  ASSERT_TRUE(api_planar_slice(box, SPAposition(0, 0, 2), SPAunit_vector(0, 0, 1), slice).ok());
  EXPECT_EQ(slice, nullptr);
  api_del_entity(box);
}

// Two crossing sheets meet along curves whose points lie on both surfaces.
TEST(FaceFaceIntersection, CurvesOnBothSurfaces) {
  const Handle(Geom_BSplineSurface) ga = Wavy();
  // The second sheet stands upright across the first.
  Handle(Geom_BSplineSurface) gb = Upright(2.5);
  BODY *ba = nullptr, *bb = nullptr;
  FACE* fa = SplineFace(ga, ba);
  FACE* fb = SplineFace(gb, bb);
  BODY* cut = nullptr;
  ASSERT_TRUE(api_initialize_booleans().ok());
  ASSERT_TRUE(api_fafa_int(fa, fb, cut).ok());
  ASSERT_TRUE(api_terminate_booleans().ok());
  ASSERT_NE(cut, nullptr);
  ENTITY_LIST coedges;
  ASSERT_TRUE(api_get_coedges(cut, coedges).ok());
  ASSERT_GT(coedges.iteration_count(), 0);
  for (ENTITY* e = coedges.first(); e != nullptr; e = coedges.next()) {
    const EDGE* edge = static_cast<COEDGE*>(e)->edge();
    bs3_curve c = bs3_curve_make_cur(edge->geometry(), edge->param_range(), SPAresabs);
    for (int k = 0; k <= 4; ++k) {
      const double t = edge->start_param() + (edge->end_param() - edge->start_param()) * k / 4;
      const SPAposition p = bs3_curve_eval(c, t);
      const gp_Pnt q(p.x(), p.y(), p.z());
      EXPECT_LT(GeomAPI_ProjectPointOnSurf(q, ga).LowerDistance(), 1e-4);
      EXPECT_LT(GeomAPI_ProjectPointOnSurf(q, gb).LowerDistance(), 1e-4);
    }
    bs3_curve_delete(c);
  }
  api_del_entity(cut);
  // Apart: nothing.
  BODY* bc = nullptr;
  FACE* fc = SplineFace(Upright(50.0), bc);
  ASSERT_TRUE(api_fafa_int(fa, fc, cut).ok());
  EXPECT_EQ(cut, nullptr);
  api_del_entity(ba);
  api_del_entity(bb);
  api_del_entity(bc);
}

// A piece of a curve keeps the curve's points at its parameters.
TEST(CurveSubset, KeepsPointsAndRefusesEmpty) {
  const Handle(Geom_BSplineCurve) g = modeller_test::Curve3();
  bs3_curve c = bs3_curve_of(Handle(Geom_BSplineCurve)::DownCast(g->Copy()));
  double fit = -1;
  bs3_curve piece = bs3_curve_subset(c, SPAinterval(0.2, 0.6), &fit);
  ASSERT_NE(piece, nullptr);
  EXPECT_EQ(fit, 0.0);
  EXPECT_DOUBLE_EQ(piece->curve->FirstParameter(), 0.2);
  EXPECT_DOUBLE_EQ(piece->curve->LastParameter(), 0.6);
  for (double t : {0.2, 0.33, 0.6}) EXPECT_LT(piece->curve->Value(t).Distance(g->Value(t)), 1e-12);
  // Cut to the range; an interval outside it or of no length gives none.
  bs3_curve wide = bs3_curve_subset(c, SPAinterval(-1.0, 0.5));
  ASSERT_NE(wide, nullptr);
  EXPECT_DOUBLE_EQ(wide->curve->FirstParameter(), 0.0);
  EXPECT_EQ(bs3_curve_subset(c, SPAinterval(2.0, 3.0)), nullptr);
  EXPECT_EQ(bs3_curve_subset(c, SPAinterval(0.4, 0.4)), nullptr);
  bs3_curve_delete(piece);
  bs3_curve_delete(wide);
  bs3_curve_delete(c);
}

TEST(CurvePlanar, StraightPlanarAndTwisted) {
  TColgp_Array1OfPnt line(1, 4);
  for (int i = 1; i <= 4; ++i) line(i) = gp_Pnt(i, 2 * i, -i);
  TColStd_Array1OfReal knots(1, 2);
  TColStd_Array1OfInteger mults(1, 2);
  knots(1) = 0;
  knots(2) = 1;
  mults(1) = mults(2) = 4;
  bs3_curve straight = bs3_curve_of(new Geom_BSplineCurve(line, knots, mults, 3));
  bs3_curve circle = bs3_curve_of(GeomConvert::CurveToBSplineCurve(
      new Geom_Circle(gp_Circ(gp_Ax2(gp_Pnt(0, 0, 3), gp_Dir(0, 1, 1)), 5.0))));
  bs3_curve twisted = bs3_curve_of(modeller_test::Curve3());
  SPAunit_vector n(0, 0, 1);
  EXPECT_EQ(bs3_curve_planar(straight, n, 1e-6), -1);
  EXPECT_EQ(bs3_curve_planar(circle, n, 1e-6), 1);
  EXPECT_NEAR(std::fabs(n % SPAunit_vector(0, 1, 1)), 1.0, 1e-9);
  EXPECT_EQ(bs3_curve_planar(twisted, n, 1e-6), 0);
  // Within a loose tolerance the circle is straight no more than before.
  EXPECT_EQ(bs3_curve_planar(circle, n, 1e-3), 1);
  bs3_curve_delete(straight);
  bs3_curve_delete(circle);
  bs3_curve_delete(twisted);
}

}  // namespace KORVEL_UNITY_ID
