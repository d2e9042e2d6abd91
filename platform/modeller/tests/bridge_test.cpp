// The two-way bridge to Open CASCADE, checked with Open CASCADE's own
// measurements on shapes built there.
#include <gtest/gtest.h>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <BRep_Builder.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Circ.hxx>

#include <functional>
#include <string>

#include "platform/modeller/bridge.h"
#include "platform/modeller/occt_geometry.h"
#include "platform/modeller/savres.h"
#include "platform/modeller/transform.h"

namespace KORVEL_UNITY_ID {

// Adaptive integration: the fixed Gauss rule is 0.1 % off on rational faces.
double Area(const TopoDS_Shape& s) {
  GProp_GProps p;
  BRepGProp::SurfaceProperties(s, p, 1e-9);
  return p.Mass();
}
double Volume(const TopoDS_Shape& s) {
  GProp_GProps p;
  BRepGProp::VolumeProperties(s, p, 1e-9);
  return p.Mass();
}
double Length(const TopoDS_Shape& s) {
  GProp_GProps p;
  // An edge shared by two faces is counted once for each of them. The test measures both shapes
  // the same way, so the comparison still holds.
  BRepGProp::LinearProperties(s, p);
  return p.Mass();
}
int Count(const TopoDS_Shape& s, TopAbs_ShapeEnum kind) {
  // The map keeps a shared sub-shape once, whatever its orientation, so a box counts 12 edges and
  // not the 24 uses by its faces.
  TopTools_IndexedMapOfShape m;
  TopExp::MapShapes(s, kind, m);
  return m.Extent();
}

// A sheet of three faces of a box, sewn.
TopoDS_Shape ThreeFaceSheet() {
  TopoDS_Shape box = BRepPrimAPI_MakeBox(2.0, 3.0, 4.0).Shape();
  TopTools_IndexedMapOfShape faces;
  TopExp::MapShapes(box, TopAbs_FACE, faces);
  BRepBuilderAPI_Sewing sew;
  // The map's indices start at 1. Three of the six faces cannot close the box, so the sewn result
  // keeps free edges and its case is marked as not solid.
  sew.Add(faces(1));
  sew.Add(faces(3));
  sew.Add(faces(5));
  sew.Perform();
  return sew.SewedShape();
}

TopoDS_Shape Wires() {
  BRepBuilderAPI_MakeWire w;
  w.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0)).Edge());
  w.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(1, 0, 0), gp_Pnt(1, 2, 0)).Edge());
  TopoDS_Compound c;
  BRep_Builder b;
  b.MakeCompound(c);
  b.Add(c, w.Wire());
  // A full circle is one edge whose two ends are the same vertex; it is added without a wire so
  // that a loose edge is covered as well. The compound then has 3 edges, 4 vertices and no face.
  b.Add(c, BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(gp_Pnt(5, 0, 0), gp_Dir(0, 0, 1)), 1.5)).Edge());
  return c;
}

// One input of the round trip. `solid` switches on the partner and volume checks and decides
// whether faces are expected to be single-sided; `make` is a function so that each pass builds its
// own fresh shape.
struct ShapeCase {
  const char* name;
  std::function<TopoDS_Shape()> make;
  bool solid;
};

class BridgeTest : public ::testing::TestWithParam<ShapeCase> {};

// Shapes go in and come back out: the same faces, edges and vertices, the
// same area, volume, length and box, a valid shape, and every entity
// reached from the shape's map.
TEST_P(BridgeTest, RoundTripKeepsMeasurements) {
  // Taken before anything is built, so that the comparison at the end shows any entity left behind
  // by either pass.
  const std::size_t alive = mmgr_live_entities();
  for (bool nurbs : {false, true}) {
    SCOPED_TRACE(nurbs ? "after conversion to B-splines" : "as built");
    TopoDS_Shape source = GetParam().make();
    if (nurbs) source = BRepBuilderAPI_NurbsConvert(source, true).Shape();
    occt_entity_map in;
    ENTITY* e = nullptr;
    // Assertions, not expectations, guard the results that later lines dereference: a failed one
    // leaves the test body at once.
    ASSERT_TRUE(entity_of_occt(source, e, &in).ok());
    ASSERT_NE(e, nullptr);
    ENTITY_LIST faces, edges, vertices;
    api_get_faces(e, faces);
    api_get_edges(e, edges);
    api_get_vertices(e, vertices);
    EXPECT_EQ(faces.count(), Count(source, TopAbs_FACE));
    EXPECT_EQ(edges.count(), Count(source, TopAbs_EDGE));
    EXPECT_EQ(vertices.count(), Count(source, TopAbs_VERTEX));
    // The map sends each sub-shape to the entity made for it.
    TopTools_IndexedMapOfShape sf;
    TopExp::MapShapes(source, TopAbs_FACE, sf);
    for (int i = 1; i <= sf.Extent(); ++i) {
      ENTITY* f = in.find(sf(i));
      ASSERT_NE(f, nullptr);
      EXPECT_GE(faces.lookup(f), 0);
      // Faces of a solid have material on one side only, while those of the open sheet are
      // expected to be double-sided.
      EXPECT_EQ(static_cast<FACE*>(f)->double_sided(), !GetParam().solid);
    }
    // Shared edges are partners.
    for (ENTITY* f = faces.first(); f != nullptr; f = faces.next()) {
      ENTITY_LIST ces;
      for (LOOP* l = static_cast<FACE*>(f)->loop(); l != nullptr; l = l->next()) {
        const COEDGE* c = l->start();
        // The ring ends where it started, so the test must come after the first step; the null
        // check also ends a chain that stays open.
        do {
          // Edges without a curve, such as those at the poles of a sphere, have no second use to
          // pair with and are left out. The seam of a cylinder is used twice by the same face, so
          // its coedges need partners too.
          if (GetParam().solid && c->edge()->geometry() != nullptr) {
            EXPECT_NE(c->partner(), nullptr);
          }
          // After conversion each coedge must carry its curve in the surface's parameter space;
          // for the shapes as built this is not demanded.
          if (nurbs) {
            EXPECT_NE(c->geometry(), nullptr);
          }
          c = c->next();
        } while (c != nullptr && c != l->start());
      }
    }

    occt_entity_map out;
    TopoDS_Shape back;
    ASSERT_TRUE(occt_shape_of(e, back, &out).ok());
    EXPECT_TRUE(BRepCheck_Analyzer(back).IsValid());
    EXPECT_EQ(Count(back, TopAbs_FACE), Count(source, TopAbs_FACE));
    EXPECT_EQ(Count(back, TopAbs_EDGE), Count(source, TopAbs_EDGE));
    EXPECT_EQ(Count(back, TopAbs_VERTEX), Count(source, TopAbs_VERTEX));
    // The 1 in the tolerance keeps it above zero for the wires, whose area is 0; for the box, with
    // area 52, it comes to 5.3e-5. The volume needs no such term because only solids are compared.
    EXPECT_NEAR(Area(back), Area(source), 1e-6 * (1.0 + Area(source)));
    EXPECT_NEAR(Length(back), Length(source), 1e-6 * (1.0 + Length(source)));
    if (GetParam().solid) {
      EXPECT_NEAR(Volume(back), Volume(source), 1e-6 * Volume(source));
    }
    Bnd_Box b0, b1;
    // Passing false keeps any triangulation out of the box, so the exact geometry of the two
    // shapes is compared.
    BRepBndLib::AddOptimal(source, b0, false);
    BRepBndLib::AddOptimal(back, b1, false);
    double a[6], c[6];
    b0.Get(a[0], a[1], a[2], a[3], a[4], a[5]);
    b1.Get(c[0], c[1], c[2], c[3], c[4], c[5]);
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(a[i], c[i], 1e-6);
    TopTools_IndexedMapOfShape bf;
    TopExp::MapShapes(back, TopAbs_FACE, bf);
    // Looking the results up in the lists collected earlier shows that the way back reports the
    // entities it was given and not new ones.
    for (int i = 1; i <= bf.Extent(); ++i) EXPECT_GE(faces.lookup(out.find(bf(i))), 0);
    TopTools_IndexedMapOfShape be;
    TopExp::MapShapes(back, TopAbs_EDGE, be);
    for (int i = 1; i <= be.Extent(); ++i) EXPECT_GE(edges.lookup(out.find(be(i))), 0);
    // SAT text holds whatever the bridge made.
    ENTITY_LIST list;
    list.add(e);
    std::string text;
    EXPECT_TRUE(api_save_entity_list_text(text, list).ok());
    // The entity list does not stand in for deletion: without this call the count of live entities
    // at the end would be too high.
    EXPECT_TRUE(api_del_entity(e).ok());
  }
  EXPECT_EQ(mmgr_live_entities(), alive);
}

TopoDS_Shape MakeTorus() {
  return BRepPrimAPI_MakeTorus(gp_Ax2(gp_Pnt(1, 2, 3), gp_Dir(0, 1, 0)), 5.0, 1.5).Shape();
}

// The last argument turns the case name into the test's name, so names must be unique and made of
// letters, digits or underscores. The solids include closed surfaces with seams and poles, and the
// last two cases cover open and faceless shapes.
INSTANTIATE_TEST_SUITE_P(
    Shapes, BridgeTest,
    ::testing::Values(
        ShapeCase{"box",
                  [] { return BRepPrimAPI_MakeBox(gp_Pnt(-1, 0, 2), 2.0, 3.0, 4.0).Shape(); },
                  true},
        ShapeCase{"cylinder",
                  [] {
                    return BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, 1), gp_Dir(1, 1, 0)), 2.0,
                                                    5.0)
                        .Shape();
                  },
                  true},
        ShapeCase{"torus", MakeTorus, true},
        ShapeCase{"cone", [] { return BRepPrimAPI_MakeCone(3.0, 1.0, 4.0).Shape(); }, true},
        ShapeCase{"sphere", [] { return BRepPrimAPI_MakeSphere(gp_Pnt(1, 1, 1), 2.5).Shape(); },
                  true},
        ShapeCase{"sheet", ThreeFaceSheet, false}, ShapeCase{"wires", Wires, false}),
    [](const ::testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

// Cones and tori are saved and restored in their own records.
TEST(BridgeSurfaces, ConeAndTorusRecords) {
  ENTITY_LIST list;
  // The last two arguments are the sine and cosine of the half angle and must belong together:
  // 0.36 + 0.64 = 1. The major axis has length 2, the value expected of u_param_scale below.
  auto* cone =
      new CONE(SPAposition(1, 2, 3), SPAunit_vector(0, 0, 1), SPAvector(2, 0, 0), 1.0, 0.6, 0.8);
  auto* torus =
      new TORUS(SPAposition(0, 0, 0), SPAunit_vector(0, 1, 0), 5.0, 1.5, SPAvector(1, 0, 0));
  list.add(cone);
  list.add(torus);
  std::string text;
  ASSERT_TRUE(api_save_entity_list_text(text, list).ok());
  EXPECT_NE(text.find("cone-surface"), std::string::npos);
  EXPECT_NE(text.find("torus-surface"), std::string::npos);
  ENTITY_LIST back;
  ASSERT_TRUE(api_restore_entity_list_text(text, back).ok());
  ASSERT_EQ(back.count(), 2);
  // Listed entities come back in list order, so the cone is first. The casts matter because a
  // surface record of unknown kind would also be restored, as an opaque entity, and the count
  // alone would not show it.
  const auto* c = dynamic_cast<CONE*>(back[0]);
  const auto* t = dynamic_cast<TORUS*>(back[1]);
  ASSERT_NE(c, nullptr);
  ASSERT_NE(t, nullptr);
  EXPECT_DOUBLE_EQ(c->sine_angle(), 0.6);
  EXPECT_DOUBLE_EQ(c->u_param_scale(), 2.0);
  EXPECT_DOUBLE_EQ(c->centre().y(), 2.0);
  EXPECT_DOUBLE_EQ(t->major_radius(), 5.0);
  EXPECT_DOUBLE_EQ(t->minor_radius(), 1.5);
  // The same surfaces in Open CASCADE: points agree.
  Handle(Geom_Surface) oc = occt_surface_of(c);
  // The parameters' origin lies at the centre plus the major axis: (1, 2, 3) + (2, 0, 0) = (3, 2,
  // 3).
  EXPECT_NEAR(oc->Value(0.0, 0.0).Distance(gp_Pnt(3, 2, 3)), 0.0, 1e-12);
  Handle(Geom_Surface) ot = occt_surface_of(t);
  // On the outer equator along the start direction the two radii add up: 5 + 1.5 = 6.5.
  EXPECT_NEAR(ot->Value(0.0, 0.0).Distance(gp_Pnt(6.5, 0, 0)), 0.0, 1e-12);
  // The restored surfaces are separate entities from the saved ones, so all four are given up. The
  // casts give the braced list a single element type.
  for (ENTITY* e : {static_cast<ENTITY*>(cone), static_cast<ENTITY*>(torus), back[0], back[1]})
    e->lose();
}

TEST(BridgeErrors, RefusalsLeaveNothing) {
  const std::size_t alive = mmgr_live_entities();
  TopoDS_Shape s;
  EXPECT_EQ(occt_shape_of(nullptr, s).error_number(), NULL_ENTITY);
  auto* group = new SPAGROUP();
  EXPECT_EQ(occt_shape_of(group, s).error_number(), WRONG_TYPE);
  // Checked after two refusals, so neither may have left a partial shape in the output.
  EXPECT_TRUE(s.IsNull());
  group->lose();
  // An unbounded straight edge cannot be carried.
  auto* v = new VERTEX(new APOINT(0, 0, 0));
  // The infinite parameter range is what makes this edge unusable; the vertex at both ends is only
  // there to complete it.
  auto* edge = new EDGE(v, v, new STRAIGHT(SPAposition(0, 0, 0), SPAunit_vector(1, 0, 0)), false,
                        -HUGE_VAL, HUGE_VAL);
  EXPECT_EQ(occt_shape_of(edge, s).error_number(), BAD_GEOMETRY);
  // Deleting the edge must also take its vertex, point and line along, or the final count would
  // not match.
  api_del_entity(edge);
  ENTITY* e = nullptr;
  EXPECT_EQ(entity_of_occt(TopoDS_Shape(), e).error_number(), NULL_ENTITY);
  EXPECT_EQ(e, nullptr);
  EXPECT_EQ(mmgr_live_entities(), alive);
}

}  // namespace KORVEL_UNITY_ID
