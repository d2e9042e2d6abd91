// Ray tests, mass properties, areas and boxes of entity lists, against
// closed forms and Open CASCADE run directly on the same shapes.
#include "platform/modeller/measure.h"

#include <gtest/gtest.h>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <GProp_GProps.hxx>
#include <TopoDS.hxx>

#include <cmath>

#include "platform/modeller/bridge.h"
#include "platform/modeller/tests/modeller_fixture.h"

namespace KORVEL_UNITY_ID {

BODY* BodyOf(const TopoDS_Shape& s) {
  ENTITY* e = nullptr;
  EXPECT_TRUE(entity_of_occt(s, e).ok());
  auto* b = dynamic_cast<BODY*>(e);
  EXPECT_NE(b, nullptr);
  return b;
}

// A unit cube as a solid: volume 1, centroid at its middle, every central
// principal moment m(a² + b²)/12 = 1/6.  As a sheet of six faces with
// thickness t: volume 6t and principal moments t·5/3 (two faces across the
// axis give 2·(1/12 + 1/12), four along it 4·(1/4 + 1/12)).  The selectors
// leave out what they do not ask for.
TEST(MassProperties, UnitCubeSolidAndSheet) {
  struct Case {
    const char* name;
    bool solid;
    double thickness, volume, moment;
  };
  for (const Case& c : {Case{"solid", true, 0.0, 1.0, 1.0 / 6.0},
                        Case{"sheet", false, 0.1, 0.6, 0.1 * 5.0 / 3.0}}) {
    SCOPED_TRACE(c.name);
    BRepPrimAPI_MakeBox box(1.0, 1.0, 1.0);
    BODY* body = BodyOf(c.solid ? TopoDS_Shape(box.Solid()) : TopoDS_Shape(box.Shell()));
    mass_props p;
    ASSERT_TRUE(api_body_mass_pr(body, MASS_PROPS_ALL, 1e-6, c.thickness, p).ok());
    EXPECT_NEAR(p.volume, c.volume, 1e-9);
    EXPECT_NEAR(p.centroid.x(), 0.5, 1e-9);
    EXPECT_NEAR(p.centroid.y(), 0.5, 1e-9);
    EXPECT_NEAR(p.centroid.z(), 0.5, 1e-9);
    for (double m : p.moments) EXPECT_NEAR(m, c.moment, 1e-9);
    for (const SPAunit_vector& a : p.axes) EXPECT_NEAR(std::sqrt(a % a), 1.0, 1e-12);
    EXPECT_LT(p.accuracy, 1e-6);

    ASSERT_TRUE(api_body_mass_pr(body, MASS_PROPS_CENTROID, 0.0, c.thickness, p).ok());
    EXPECT_NEAR(p.volume, c.volume, 1e-9);
    EXPECT_NEAR(p.centroid.z(), 0.5, 1e-9);
    EXPECT_EQ(p.moments[0], 0.0);
    ASSERT_TRUE(api_body_mass_pr(body, MASS_PROPS_VOLUME, 0.0, c.thickness, p).ok());
    EXPECT_NEAR(p.volume, c.volume, 1e-9);
    EXPECT_EQ(p.centroid.z(), 0.0);
    EXPECT_EQ(api_body_mass_pr(body, 3, 0.0, c.thickness, p).error_number(), WRONG_TYPE);
    api_del_entity(body);
  }
  mass_props p;
  EXPECT_EQ(api_body_mass_pr(nullptr, 0, 0.0, 1.0, p).error_number(), NULL_ENTITY);
}

// A ray through a sphere of radius 2 at height 0.5 meets it twice, at
// 5 ∓ √3.75 from its start; the way back and a ray past it meet nothing.
TEST(RayTest, SphereHitsNearestFirst) {
  SPHERE* sphere = new SPHERE(SPAposition(0, 0, 0), 2.0);
  std::vector<ray_hit> hits;
  ASSERT_TRUE(raytest(ray(SPAposition(-5, 0.5, 0), SPAunit_vector(1, 0, 0)), sphere, hits).ok());
  ASSERT_EQ(hits.size(), 2u);
  const double h = std::sqrt(3.75);
  EXPECT_NEAR(hits[0].param, 5.0 - h, 1e-7);
  EXPECT_NEAR(hits[1].param, 5.0 + h, 1e-7);
  EXPECT_NEAR(hits[0].point.x(), -h, 1e-7);
  EXPECT_NEAR(hits[0].point.y(), 0.5, 1e-7);
  ASSERT_TRUE(raytest(ray(SPAposition(-5, 0.5, 0), SPAunit_vector(-1, 0, 0)), sphere, hits).ok());
  EXPECT_TRUE(hits.empty());
  ASSERT_TRUE(raytest(ray(SPAposition(-5, 2.5, 0), SPAunit_vector(1, 0, 0)), sphere, hits).ok());
  EXPECT_TRUE(hits.empty());
  // Starting inside: only the exit ahead.
  ASSERT_TRUE(raytest(ray(SPAposition(0, 0, 0), SPAunit_vector(0, 0, 1)), sphere, hits).ok());
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_NEAR(hits[0].param, 2.0, 1e-7);
  EXPECT_EQ(
      raytest(ray(SPAposition(0, 0, 0), SPAunit_vector(0, 0, 1)), nullptr, hits).error_number(),
      NULL_ENTITY);
  sphere->lose();
}

// A curve is hit where the ray passes within its radius, not beside it.
TEST(RayTest, CurveWithinRadius) {
  Handle(Geom_BSplineCurve) g = modeller_test::Curve3();
  auto* curve = new INTCURVE(bs3_curve_of(Handle(Geom_BSplineCurve)::DownCast(g->Copy())));
  const gp_Pnt on = g->Value(0.5);
  std::vector<ray_hit> hits;
  ASSERT_TRUE(
      raytest(ray(SPAposition(on.X(), on.Y(), on.Z() - 10), SPAunit_vector(0, 0, 1)), curve, hits)
          .ok());
  ASSERT_FALSE(hits.empty());
  EXPECT_NEAR(hits[0].param, 10.0, 1e-5);
  EXPECT_NEAR(hits[0].point.x(), on.X(), 1e-5);
  ASSERT_TRUE(
      raytest(ray(SPAposition(on.X() + 0.01, on.Y() + 0.01, on.Z() - 10), SPAunit_vector(0, 0, 1)),
              curve, hits)
          .ok());
  // The curve may still cross the shifted ray elsewhere, never at the shift.
  for (const ray_hit& h : hits) EXPECT_GT(std::fabs(h.param - 10.0), 1e-3);
  curve->lose();
}

// Areas: a sphere's 4πr², a B-spline face as Open CASCADE measures it.
TEST(Area, SphereAndSplineFace) {
  SPHERE* sphere = new SPHERE(SPAposition(1, 2, 3), 1.5);
  double area = 0, accuracy = 0;
  ASSERT_TRUE(api_ent_area(sphere, 1e-6, area, accuracy).ok());
  EXPECT_NEAR(area, 4 * M_PI * 1.5 * 1.5, 1e-5);

  Handle(Geom_BSplineSurface) g = modeller_test::Surface3();
  auto* spline = new SPLINE(bs3_surface_of(Handle(Geom_BSplineSurface)::DownCast(g->Copy())));
  ASSERT_TRUE(api_ent_area(spline, 1e-8, area, accuracy).ok());
  GProp_GProps props;
  BRepGProp::SurfaceProperties(BRepBuilderAPI_MakeFace(g, 1e-7).Face(), props, 1e-8);
  EXPECT_NEAR(area, props.Mass(), 1e-6 * props.Mass());
  auto* point = new APOINT(0, 0, 0);
  EXPECT_FALSE(api_ent_area(point, 0, area, accuracy).ok());
  EXPECT_EQ(area, 0.0);
  point->lose();
  spline->lose();
  sphere->lose();
}

TEST(EntityBox, ListOfEntities) {
  ENTITY_LIST list;
  SPAbox box;
  ASSERT_TRUE(api_get_entity_box(list, box).ok());
  EXPECT_TRUE(box.empty());
  auto* a = new APOINT(1, -2, 3);
  auto* b = new APOINT(-1, 5, 0);
  auto* s = new SPHERE(SPAposition(10, 0, 0), 1.0);
  list.add(a);
  list.add(b);
  list.add(s);
  ASSERT_TRUE(api_get_entity_box(list, box).ok());
  EXPECT_NEAR(box.x_range().start_pt(), -1, 1e-6);
  EXPECT_NEAR(box.x_range().end_pt(), 11, 1e-6);
  EXPECT_NEAR(box.y_range().start_pt(), -2, 1e-6);
  EXPECT_NEAR(box.y_range().end_pt(), 5, 1e-6);
  EXPECT_NEAR(box.z_range().end_pt(), 3, 1e-6);
  api_del_entity_list(list);
}

}  // namespace KORVEL_UNITY_ID
