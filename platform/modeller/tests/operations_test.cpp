// Boxes, distances, spline conversion, copies and curve operations of the
// layer, checked against Open CASCADE run directly on shapes of the same
// geometry and against closed forms.
#include <gtest/gtest.h>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <Bnd_Box.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <GProp_GProps.hxx>
#include <GeomConvert.hxx>
#include <Geom_Plane.hxx>
#include <Geom_SphericalSurface.hxx>
#include <gp_Circ.hxx>

#include <functional>
#include <string>

#include "platform/modeller/bridge.h"
#include "platform/modeller/construct.h"
#include "platform/modeller/operations.h"
#include "platform/modeller/queries.h"
#include "platform/modeller/tests/modeller_fixture.h"
#include "platform/modeller/transform.h"

namespace KORVEL_UNITY_ID {

// Builds most shapes twice, as entities of the layer and directly in Open CASCADE, and compares
// what the two report. A Side holds both builders and a DistanceCase pairs two Sides, so
// registering the cases creates no entity and EntityDistance builds them after taking its live
// count. Unbounded shapes and the line helpers are checked against closed forms instead. Entities
// are freed with api_del_entity or lose(), and bs3_curve values separately with bs3_curve_delete.
gp_Pnt P(const SPAposition& p) { return gp_Pnt(p.x(), p.y(), p.z()); }

// Also serves as the test that a point lies on a shape: the distance from its vertex to the shape
// is then zero.
double OcctDistance(const TopoDS_Shape& a, const TopoDS_Shape& b) {
  BRepExtrema_DistShapeShape d(a, b);
  EXPECT_TRUE(d.IsDone());
  return d.Value();
}

// The caller owns the entity and must delete it. A failed conversion is recorded as a failure but
// does not stop the test here.
ENTITY* FromOcct(const TopoDS_Shape& s) {
  ENTITY* e = nullptr;
  EXPECT_TRUE(entity_of_occt(s, e).ok());
  return e;
}

// Two recipes for one geometry. A call to ours makes a new entity that the caller has to free,
// while the Open CASCADE shape frees itself.
struct Side {
  std::function<ENTITY*()> ours;
  std::function<TopoDS_Shape()> occt;
};

Side Point(double x, double y, double z) {
  return {[=] { return new APOINT(x, y, z); },
          [=] { return BRepBuilderAPI_MakeVertex(gp_Pnt(x, y, z)).Shape(); }};
}
Side Segment(gp_Pnt a, gp_Pnt b) {
  return {[=] {
            EDGE* e = nullptr;
            api_mk_ed_line(SPAposition(a.X(), a.Y(), a.Z()), SPAposition(b.X(), b.Y(), b.Z()), e);
            return static_cast<ENTITY*>(e);
          },
          [=] { return BRepBuilderAPI_MakeEdge(a, b).Shape(); }};
}
// The entity side comes through the bridge, so the box cases depend on entity_of_occt as well as
// on the distance code.
Side Box(gp_Pnt corner, double dx, double dy, double dz) {
  return {[=] { return FromOcct(BRepPrimAPI_MakeBox(corner, dx, dy, dz).Shape()); },
          [=] { return BRepPrimAPI_MakeBox(corner, dx, dy, dz).Shape(); }};
}
// The entity is a bare spherical surface but the Open CASCADE shape is a solid ball. The two
// distances agree only while the other shape stays outside the ball, because a point inside is at
// distance zero from a solid. New cases must keep to that.
Side Sphere(gp_Pnt c, double r) {
  return {[=] { return new SPHERE(SPAposition(c.X(), c.Y(), c.Z()), r); },
          [=] { return BRepPrimAPI_MakeSphere(c, r).Shape(); }};
}
Side Circle(gp_Pnt c, gp_Dir n, double r) {
  return {[=] {
            // An ellipse with axis ratio 1.0 is a circle. Its major axis takes the X direction
            // that gp_Ax2 picks for the normal, so both circles start at the same point.
            return new ELLIPSE(
                SPAposition(c.X(), c.Y(), c.Z()), SPAunit_vector(n.X(), n.Y(), n.Z()),
                r * SPAvector(gp_Ax2(c, n).XDirection().X(), gp_Ax2(c, n).XDirection().Y(),
                              gp_Ax2(c, n).XDirection().Z()),
                1.0);
          },
          [=] { return BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(c, n), r)).Shape(); }};
}
// Curve3() builds a new curve for each call, so the entity and the edge share no geometry.
Side BSplineCurve() {
  return {[] { return new INTCURVE(bs3_curve_of(modeller_test::Curve3())); },
          [] { return BRepBuilderAPI_MakeEdge(modeller_test::Curve3()).Shape(); }};
}
Side BSplineSurface() {
  return {[] { return new SPLINE(bs3_surface_of(modeller_test::Surface3())); },
          [] { return BRepBuilderAPI_MakeFace(modeller_test::Surface3(), 1e-7).Shape(); }};
}

struct DistanceCase {
  const char* name;
  Side a, b;
};

class EntityDistance : public ::testing::TestWithParam<DistanceCase> {};

// The distance agrees with Open CASCADE's on its own shapes, and the two
// points lie that far apart on their entities.
TEST_P(EntityDistance, AgreesWithOcct) {
  const std::size_t alive = mmgr_live_entities();
  ENTITY* a = GetParam().a.ours();
  ENTITY* b = GetParam().b.ours();
  const double expected = OcctDistance(GetParam().a.occt(), GetParam().b.occt());
  SPAposition pa, pb;
  // No distance is negative, so a call that reports success without setting d fails the next
  // check.
  double d = -1.0;
  ASSERT_TRUE(api_entity_entity_distance(a, b, pa, pb, d).ok());
  EXPECT_NEAR(d, expected, 1e-6);
  // Tighter than the check above, because this compares the call's own outputs with each other and
  // not two separate solvers.
  EXPECT_NEAR(distance_to_point(pa, pb), d, 1e-9);
  // Each point lies on its own shape.
  EXPECT_NEAR(OcctDistance(GetParam().a.occt(), BRepBuilderAPI_MakeVertex(P(pa)).Shape()), 0.0,
              1e-6);
  EXPECT_NEAR(OcctDistance(GetParam().b.occt(), BRepBuilderAPI_MakeVertex(P(pb)).Shape()), 0.0,
              1e-6);
  // The point form agrees with the pair form for the first closest point.
  SPAposition foot;
  double dp = -1.0;
  // pa is the point of a closest to b, so its distance to b is again d. A smaller value would mean
  // that d was not the minimum.
  ASSERT_TRUE(api_entity_point_distance(b, pa, foot, dp).ok());
  EXPECT_NEAR(dp, d, 1e-6);
  api_del_entity(a);
  api_del_entity(b);
  EXPECT_EQ(mmgr_live_entities(), alive);
}

// Some cases can be checked by hand: point_box measures from (5, 6, 7) to the corner (1, 2, 3),
// √48, and box_box has gaps of 2, 1.5 and 3, √15.25. The names become part of the test names, so
// they must be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Pairs, EntityDistance,
    ::testing::Values(
        DistanceCase{"point_box", Point(5, 6, 7), Box(gp_Pnt(0, 0, 0), 1, 2, 3)},
        DistanceCase{"segment_sphere", Segment(gp_Pnt(-5, 4, 0), gp_Pnt(5, 4, 1)),
                     Sphere(gp_Pnt(0, 0, 0), 2)},
        DistanceCase{"circle_segment", Circle(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1), 3),
                     Segment(gp_Pnt(0, 0, 2), gp_Pnt(1, 1, 5))},
        DistanceCase{"bspline_curve_sphere", BSplineCurve(), Sphere(gp_Pnt(3, 0, 4), 1)},
        DistanceCase{"surface_point", BSplineSurface(), Point(2.5, 1.5, 3)},
        DistanceCase{"box_box", Box(gp_Pnt(0, 0, 0), 1, 1, 1), Box(gp_Pnt(3, 2.5, -4), 1, 2, 1)},
        DistanceCase{"surface_curve", BSplineSurface(), BSplineCurve()}),
    [](const ::testing::TestParamInfo<DistanceCase>& i) { return std::string(i.param.name); });

// Unbounded lines and planes against bounded shapes: closed forms.
TEST(EntityDistanceUnbounded, LinesAndPlanes) {
  auto* plane = new PLANE(SPAposition(0, 0, 10), SPAunit_vector(0, 0, 1));
  auto* sphere = new SPHERE(SPAposition(100, -50, 0), 2.0);
  SPAposition pa, pb;
  double d = 0.0;
  ASSERT_TRUE(api_entity_entity_distance(plane, sphere, pa, pb, d).ok());
  // The plane is 10 above the centre and the radius is 2, which leaves 8.
  EXPECT_NEAR(d, 8.0, 1e-7);
  EXPECT_NEAR(pa.z(), 10.0, 1e-9);
  EXPECT_NEAR(pa.x(), 100.0, 1e-6);
  auto* line = new STRAIGHT(SPAposition(0, 5, 0), SPAunit_vector(1, 0, 0));
  ASSERT_TRUE(api_entity_entity_distance(sphere, line, pa, pb, d).ok());
  // The line runs at y = 5 and the centre is at y = -50, so they are 55 apart, less the radius:
  // 53.
  EXPECT_NEAR(d, std::hypot(55.0, 0.0) - 2.0, 1e-7);
  EXPECT_NEAR(pb.x(), 100.0, 1e-6);
  // A line bounded below, with the sphere behind its start.
  line->limit(SPAinterval(200.0, HUGE_VAL));
  ASSERT_TRUE(api_entity_entity_distance(sphere, line, pa, pb, d).ok());
  EXPECT_NEAR(pb.x(), 200.0, 1e-9);
  // The direction is a unit vector from x = 0, so the parameter equals x and the line now starts
  // at x = 200. The old foot at x = 100 is cut off and the start point becomes the closest, √(100²
  // + 55²) - 2, about 112.13.
  EXPECT_NEAR(d, std::hypot(100.0, 55.0) - 2.0, 1e-6);
  // The line still runs to infinity, so neither entity is bounded. The pair is refused even though
  // the two are parallel and 10 apart.
  EXPECT_EQ(api_entity_entity_distance(plane, line, pa, pb, d).error_number(), BAD_GEOMETRY);
  EXPECT_EQ(api_entity_entity_distance(nullptr, line, pa, pb, d).error_number(), NULL_ENTITY);
  for (ENTITY* e :
       {static_cast<ENTITY*>(plane), static_cast<ENTITY*>(sphere), static_cast<ENTITY*>(line)})
    e->lose();
}

TEST(EntityBox, HoldsTheShapeAndGrows) {
  const TopoDS_Shape s = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(1, 2, 3), gp_Dir(0, 1, 1)), 2, 5);
  ENTITY* body = FromOcct(s);
  SPAbox box;
  ASSERT_TRUE(api_get_entity_box(body, box).ok());
  Bnd_Box tight;
  // The last argument keeps any triangulation out, so the reference box comes from the exact
  // geometry.
  BRepBndLib::AddOptimal(s, tight, false);
  double x0, y0, z0, x1, y1, z1;
  tight.Get(x0, y0, z0, x1, y1, z1);
  // Not tight, but it holds the shape and is not far off.
  EXPECT_LE(box.x_range().start_pt(), x0 + 1e-9);
  EXPECT_GE(box.z_range().end_pt(), z1 - 1e-9);
  EXPECT_LT(box.x_range().length(), (x1 - x0) * 1.5);
  const SPAbox big = enlarge_box(box, 10.0);
  EXPECT_DOUBLE_EQ(big.y_range().start_pt(), box.y_range().start_pt() - 10.0);
  EXPECT_DOUBLE_EQ(big.y_range().end_pt(), box.y_range().end_pt() + 10.0);
  // An empty box has to stay empty, or growing it would produce a box around nothing.
  EXPECT_TRUE(enlarge_box(SPAbox(), 10.0).empty());
  auto* plane = new PLANE(SPAposition(0, 0, 0), SPAunit_vector(0, 0, 1));
  ASSERT_TRUE(api_get_entity_box(plane, box).ok());
  // An unbounded plane gets a box that is itself unbounded along x.
  EXPECT_FALSE(box.x_range().finite_below());
  plane->lose();
  api_del_entity(body);
}

// A cylinder with attributes becomes B-spline faces with the same area,
// its attributes carried over; the source stays as it was.
TEST(ConvertToSpline, KeepsShapeAndAttributes) {
  const std::size_t alive = mmgr_live_entities();
  const TopoDS_Shape s = BRepPrimAPI_MakeCylinder(2.0, 5.0).Shape();
  ENTITY* body = FromOcct(s);
  api_add_generic_named_attribute(body, "ATTRIB_XACIS_NAME", "tube");
  ENTITY_LIST faces;
  api_get_faces(body, faces);
  // The wall and two caps. faces[0] is the wall, as the CONE check near the end shows, so the
  // attributes below go on a cap.
  ASSERT_EQ(faces.count(), 3);
  api_add_generic_named_attribute(faces[1], "ATTRIB_XACIS_LAYER", 7L);
  // A second attribute goes on the face's surface, which the conversion replaces with a SPLINE, so
  // it has to be carried to the new geometry.
  api_add_generic_named_attribute(static_cast<FACE*>(faces[1])->geometry(), "Layer", 9L);
  ENTITY* converted = nullptr;
  ASSERT_TRUE(api_convert_to_spline(body, converted).ok());
  ASSERT_NE(dynamic_cast<BODY*>(converted), nullptr);
  ENTITY_LIST after;
  api_get_faces(converted, after);
  ASSERT_EQ(after.count(), 3);
  // The faces are searched instead of relying on their order after the conversion. A count of
  // exactly one shows that the attribute was neither dropped nor spread to other faces.
  int layered = 0;
  for (ENTITY* f : {after[0], after[1], after[2]}) {
    EXPECT_NE(dynamic_cast<SPLINE*>(static_cast<FACE*>(f)->geometry()), nullptr);
    ATTRIB_GEN_NAME* a = nullptr;
    api_find_named_attribute(f, "ATTRIB_XACIS_LAYER", a);
    if (a != nullptr) {
      ++layered;
      EXPECT_EQ(static_cast<ATTRIB_GEN_INTEGER*>(a)->value(), 7);
      api_find_named_attribute(static_cast<FACE*>(f)->geometry(), "Layer", a);
      EXPECT_NE(a, nullptr);
    }
  }
  EXPECT_EQ(layered, 1);
  ATTRIB_GEN_NAME* name = nullptr;
  api_find_named_attribute(converted, "ATTRIB_XACIS_NAME", name);
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(static_cast<ATTRIB_GEN_STRING*>(name)->string_value(), "tube");
  TopoDS_Shape back;
  ASSERT_TRUE(occt_shape_of(converted, back).ok());
  GProp_GProps p0, p1;
  // Adaptive integration: the fixed Gauss rule is off by 0.1 % on rational faces.
  BRepGProp::SurfaceProperties(s, p0, 1e-9);
  BRepGProp::SurfaceProperties(back, p1, 1e-9);
  // By hand the area is 2π·2·5 for the wall plus 2·π·2² for the caps, 28π or about 87.96.
  EXPECT_NEAR(p1.Mass(), p0.Mass(), 1e-6 * p0.Mass());
  // The source still has its analytic wall, so the conversion worked on a body of its own.
  EXPECT_NE(dynamic_cast<CONE*>(static_cast<FACE*>(faces[0])->geometry()), nullptr);
  api_del_entity(converted);
  api_del_entity(body);
  EXPECT_EQ(mmgr_live_entities(), alive);
}

TEST(CopyContents, LeavesNeighboursBehind) {
  const std::size_t alive = mmgr_live_entities();
  ENTITY* body = FromOcct(BRepPrimAPI_MakeBox(1, 2, 3).Shape());
  ENTITY_LIST faces;
  api_get_faces(body, faces);
  auto* face = static_cast<FACE*>(faces[0]);
  // Kept from before the copy, to show below that cutting the links of the copy leaves those of
  // the source alone.
  FACE* next = face->next();
  ENTITY* copy = nullptr;
  ASSERT_TRUE(api_copy_entity_contents(face, copy).ok());
  auto* fc = static_cast<FACE*>(copy);
  EXPECT_EQ(fc->next(), nullptr);
  EXPECT_EQ(fc->shell(), nullptr);
  ENTITY_LIST ce;
  api_get_edges(fc, ce);
  // The four edges around a box face come along with the copy, although the neighbouring faces and
  // the shell do not.
  EXPECT_EQ(ce.count(), 4);
  EXPECT_EQ(face->next(), next);
  EXPECT_NE(face->shell(), nullptr);
  EDGE* edge = nullptr;
  ASSERT_TRUE(api_edge(static_cast<EDGE*>(ce[0]), edge).ok());
  EXPECT_EQ(edge->coedge(), nullptr);
  EXPECT_NE(edge->geometry(), ce[0]->attrib() == nullptr ? nullptr : edge->geometry());
  // The copied edge has a curve entity of its own, so either edge can be deleted without taking
  // the other's geometry.
  EXPECT_NE(edge->geometry(), static_cast<EDGE*>(ce[0])->geometry());
  api_del_entity(edge);
  // The pointers in ce lead into this copy and must not be used after it is deleted.
  api_del_entity(copy);
  api_del_entity(body);
  EXPECT_EQ(mmgr_live_entities(), alive);
}

// The arc runs from a through m to b, and the three points must not lie on one line. The caller
// frees the result with bs3_curve_delete.
bs3_curve Arc(gp_Pnt a, gp_Pnt m, gp_Pnt b) {
  return bs3_curve_of(GeomConvert::CurveToBSplineCurve(GC_MakeArcOfCircle(a, m, b).Value()));
}

TEST(CurveOperations, ConnectModifyLength) {
  // Two quarter circles of radius 2 meeting at (0, 2, 0).
  bs3_curve q1 = Arc(gp_Pnt(2, 0, 0), gp_Pnt(std::sqrt(2.0), std::sqrt(2.0), 0), gp_Pnt(0, 2, 0));
  bs3_curve q2 = Arc(gp_Pnt(0, 2, 0), gp_Pnt(-std::sqrt(2.0), std::sqrt(2.0), 0), gp_Pnt(-2, 0, 0));
  // A quarter of the circumference: 2π·2/4 = π.
  EXPECT_NEAR(bs3_curve_length(q1, bs3_curve_range(q1)), M_PI, 1e-9);
  const SPAinterval r1 = bs3_curve_range(q1);
  // The length is signed, so a range given from end to start returns the same size with a minus.
  EXPECT_NEAR(bs3_curve_length(q1, SPAinterval(r1.end_pt(), r1.start_pt())), -M_PI, 1e-9);
  // Joined from either end and in either order: a half circle.
  for (int order = 0; order < 2; ++order) {
    // q1 ends where q2 starts, so the first pass joins end to start and the second start to end.
    // The result is a new curve, and q1 and q2 stay in use and are deleted on their own.
    bs3_curve joined = order == 0 ? bs3_curve_connect(q1, q2) : bs3_curve_connect(q2, q1);
    ASSERT_NE(joined, nullptr);
    EXPECT_NEAR(bs3_curve_length(joined, bs3_curve_range(joined)), 2.0 * M_PI, 1e-8);
    const SPAposition s = bs3_curve_eval(joined, bs3_curve_range(joined).start_pt());
    // The joined curve may run either way, so its start is (2, 0, 0) or (-2, 0, 0) and only the
    // size of x is fixed.
    EXPECT_NEAR(std::fabs(s.x()), 2.0, 1e-9);
    bs3_curve_delete(joined);
  }
  // A gap of 0.05 is refused; moving the end over it makes the join work.
  bs3_curve far = Arc(gp_Pnt(0, 2.05, 0), gp_Pnt(-1.5, 1.5, 0), gp_Pnt(-2, 0.05, 0));
  EXPECT_EQ(bs3_curve_connect(q1, far), nullptr);
  // The end parameter is read before the change and used again after it, so the modification must
  // leave the parameter range as it was. Passing the curve's own derivative asks for an end that
  // moves but keeps its tangent.
  const SPAinterval r = bs3_curve_range(q1);
  ASSERT_TRUE(
      bs3_curve_modify(q1, SPAposition(0, 2.05, 0), bs3_curve_deriv(q1, r.end_pt()), r.end_pt()));
  EXPECT_LT(distance_to_point(bs3_curve_eval(q1, r.end_pt()), SPAposition(0, 2.05, 0)), 1e-6);
  bs3_curve joined = bs3_curve_connect(q1, far);
  EXPECT_NE(joined, nullptr);
  bs3_curve_delete(joined);
  EDGE* edge = nullptr;
  // The edge does not take over q2, which is still deleted separately below.
  ASSERT_TRUE(api_mk_ed_bs3_curve(q2, edge).ok());
  EXPECT_LT(distance_to_point(edge->start()->geometry()->coords(), SPAposition(0, 2, 0)), 1e-9);
  api_del_entity(edge);
  for (bs3_curve* c : {&q1, &q2, &far}) bs3_curve_delete(*c);
}

TEST(LineHelpers, ClosedForms) {
  SPAposition p1, p2;
  double t1, t2;
  // Skew lines: x axis and the line through (0, 0, 3) along y.
  ASSERT_TRUE(closest_points(SPAposition(5, 0, 0), SPAvector(2, 0, 0), SPAposition(0, 1, 3),
                             SPAvector(0, 1, 0), p1, t1, p2, t2));
  // Parameters count in lengths of the given direction: 5 + 2t = 0 gives -2.5 here, and 1 + t = 0
  // gives -1 on the other line.
  EXPECT_NEAR(t1, -2.5, 1e-12);
  EXPECT_NEAR(t2, -1.0, 1e-12);
  EXPECT_NEAR(distance_to_point(p1, p2), 3.0, 1e-12);
  // Directions that are opposite and of different length still count as parallel, and there is no
  // single closest pair to return.
  EXPECT_FALSE(closest_points(SPAposition(0, 0, 0), SPAvector(1, 0, 0), SPAposition(0, 1, 0),
                              SPAvector(-3, 0, 0), p1, t1, p2, t2));
  // The point is three steps of the direction from the origin of the line: 1 + 3·2 = 7.
  EXPECT_TRUE(is_on_line(SPAposition(7, 7, 7), SPAposition(1, 1, 1), SPAvector(2, 2, 2)));
  EXPECT_FALSE(is_on_line(SPAposition(7, 7, 7.01), SPAposition(1, 1, 1), SPAvector(2, 2, 2)));
  double t;
  SPAposition x;
  ASSERT_TRUE(intersect_line_plane(SPAposition(0, 0, 0), SPAvector(0, 0, 2), SPAposition(5, 5, 4),
                                   SPAvector(0, 0, 1), t, x));
  // Again in lengths of the direction: 2t = 4 gives 2, where a distance would be 4.
  EXPECT_DOUBLE_EQ(t, 2.0);
  EXPECT_FALSE(intersect_line_plane(SPAposition(0, 0, 0), SPAvector(1, 0, 0), SPAposition(0, 0, 1),
                                    SPAvector(0, 0, 1), t, x));
  SPAvector dir;
  ASSERT_TRUE(intersect_plane_plane(SPAposition(0, 0, 2), SPAvector(0, 0, 1), SPAposition(3, 0, 0),
                                    SPAvector(1, 0, 0), x, dir));
  // The planes z = 2 and x = 3 meet in a line along y. The returned point may sit anywhere on it
  // and the direction may have either sign, so y is not checked and the sign is dropped.
  EXPECT_NEAR(x.x(), 3.0, 1e-12);
  EXPECT_NEAR(x.z(), 2.0, 1e-12);
  EXPECT_NEAR(std::fabs(dir.y()), 1.0, 1e-12);
  EXPECT_FALSE(intersect_plane_plane(SPAposition(0, 0, 2), SPAvector(0, 0, 1), SPAposition(3, 0, 0),
                                     SPAvector(0, 0, -4), x, dir));
  SPAunit_vector n;
  // Three points on one line do not fix a plane.
  EXPECT_FALSE(get_plane_from_points(SPAposition(0, 0, 0), SPAposition(1, 1, 1),
                                     SPAposition(2, 2, 2), x, n));
  ASSERT_TRUE(get_plane_from_points(SPAposition(0, 0, 1), SPAposition(1, 0, 1),
                                    SPAposition(0, 1, 1), x, n));
  // The sign follows the order of the points: (1, 0, 0) × (0, 1, 0) points to +z, and swapping the
  // last two would turn it round.
  EXPECT_NEAR(n.z(), 1.0, 1e-12);
  // Length and sense are ignored, but a tilt of one part in a thousand already makes the vectors
  // differ.
  EXPECT_TRUE(same_vector(SPAvector(0, 0, 2), SPAvector(0, 0, -5)));
  EXPECT_FALSE(same_vector(SPAvector(0, 0, 2), SPAvector(0, 1e-3, 1)));
  auto* line = new STRAIGHT(SPAposition(0, 0, 0), SPAunit_vector(1, 0, 0));
  EXPECT_EQ(curve_subsetted(line), subset_kind::unbounded);
  line->limit(SPAinterval(-HUGE_VAL, 2.0));
  // The kind names the end that is bounded, and an infinite value leaves that end open. A later
  // limit replaces the earlier one, so the range 0 to 2 below is finite.
  EXPECT_EQ(curve_subsetted(line), subset_kind::above);
  line->limit(SPAinterval(0.0, 2.0));
  EXPECT_EQ(curve_subsetted(line), subset_kind::finite);
  line->lose();
}

}  // namespace KORVEL_UNITY_ID
