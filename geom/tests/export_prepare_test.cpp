// Export preparation of store entities for the IGES conversion tool: the
// bounded objects and their translator attributes, checked by their
// geometry, and a round trip through Open CASCADE's IGES writer and the
// IGES import.
#include "geom/export_prepare.h"

#include <gtest/gtest.h>
#include <BRep_Builder.hxx>
#include <IGESCAFControl_Writer.hxx>
#include <IGESControl_Controller.hxx>
#include <Interface_Static.hxx>
#include <TDataStd_Name.hxx>
#include <TDocStd_Document.hxx>
#include <TopoDS_Compound.hxx>
#include <XCAFApp_Application.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_LayerTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>

#include <cmath>
#include <string>
#include <vector>

#include "base/memory.h"
#include "geom/cad_import.h"
#include "geom/geom_manager.h"
#include "geom/kgs.h"
#include "geom/korvel_material_attrib.h"
#include "korvel_source_dir.h"
#include "platform/modeller/bodies.h"
#include "platform/modeller/bridge.h"
#include "platform/modeller/construct.h"
#include "platform/modeller/facet.h"
#include "platform/modeller/occt_geometry.h"
#include "platform/modeller/queries.h"
#include "platform/modeller/tests/modeller_fixture.h"
#include "platform/modeller/transform.h"
#include "testsupport/scoped_env.h"

namespace KORVEL_UNITY_ID {

// The store attributes "Name" and "Layer" set here are expected to come back from the preparation
// as the translator attributes that XacisName and XacisLayer read. A null name gives an entity
// with a layer but no name.
void Tag(ENTITY* e, const char* name, long layer) {
  if (name != nullptr) api_add_generic_named_attribute(e, "Name", name);
  api_add_generic_named_attribute(e, "Layer", layer);
}

std::string XacisName(const ENTITY* e) {
  ATTRIB_GEN_NAME* a = nullptr;
  api_find_named_attribute(e, "ATTRIB_XACIS_NAME", a);
  auto* s = dynamic_cast<ATTRIB_GEN_STRING*>(a);
  return s != nullptr ? s->string_value() : "<none>";
}

// -4711 stands for a missing or non-integer layer. It differs from the layers tagged in these
// tests, the negative -99 included, so it cannot be mistaken for one of them.
long XacisLayer(const ENTITY* e) {
  ATTRIB_GEN_NAME* a = nullptr;
  api_find_named_attribute(e, "ATTRIB_XACIS_LAYER", a);
  auto* i = dynamic_cast<ATTRIB_GEN_INTEGER*>(a);
  return i != nullptr ? i->value() : -4711;
}

SPAposition At(const VERTEX* v) { return v->geometry()->coords(); }

class ExportPrepare : public ::testing::Test {
 protected:
  // gtest runs this after a failed ASSERT as well, so a test leaves its listed entities to these
  // two calls.
  void TearDown() override {
    api_del_entity_list(out);
    api_del_entity_list(in);
  }
  ENTITY_LIST in, out;
};

TEST_F(ExportPrepare, APlaneBecomesASquareAboutItsRoot) {
  auto* plane = new PLANE(SPAposition(1, 2, 3), SPAunit_vector(0, 0, 1));
  Tag(plane, "FLOOR", 4);
  in.add(plane);
  ASSERT_EQ(exportPrepareEntityList(in, out), 0);
  ASSERT_EQ(out.iteration_count(), 1);
  auto* face = dynamic_cast<FACE*>(out[0]);
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(XacisName(face), "FLOOR");
  EXPECT_EQ(XacisLayer(face), 4);
  ENTITY_LIST edges, vertices;
  api_get_edges(face, edges);
  api_get_vertices(face, vertices);
  ASSERT_EQ(edges.iteration_count(), 4);
  ASSERT_EQ(vertices.iteration_count(), 4);
  // Four equal edges alone would also fit a rhombus. The corner distance checked below, side / √2
  // or about 1478.75, makes the shape a square, and the corner offsets adding up to zero put its
  // centre on the root.
  for (ENTITY* e = edges.first(); e != nullptr; e = edges.next()) {
    auto* edge = static_cast<EDGE*>(e);
    EXPECT_NEAR(distance_to_point(At(edge->start()), At(edge->end())), 2091.2743, 1e-9);
  }
  SPAvector sum(0, 0, 0);
  for (ENTITY* v = vertices.first(); v != nullptr; v = vertices.next()) {
    const SPAposition p = At(static_cast<VERTEX*>(v));
    EXPECT_NEAR(p.z(), 3.0, 1e-12);
    EXPECT_NEAR(distance_to_point(p, SPAposition(1, 2, 3)), 2091.2743 / std::sqrt(2.0), 1e-6);
    sum = sum + (p - SPAposition(1, 2, 3));
  }
  EXPECT_LT(sum.len(), 1e-6);  // centred on the root
}

TEST_F(ExportPrepare, LinesAreCutToTheirBoundsOrAThousandBeyond) {
  struct Case {
    // An infinite value is an open end, and the edge is then cut 1000 beyond the bounded end: from
    // 3 to 1003, or from -1002 to -2. With both ends open the cut is 1000 to either side of the
    // root.
    double lo, hi;  // the line's subset range
    double x0, x1;  // the ends of the edge along x
  } cases[] = {
      {-HUGE_VAL, HUGE_VAL, -1000, 1000},
      {2, 5, 2, 5},
      {3, HUGE_VAL, 3, 1003},
      {-HUGE_VAL, -2, -1002, -2},
  };
  for (const Case& c : cases) {
    // The root has x = 0 and the direction is the unit x axis, so a parameter on the line equals
    // its x coordinate and the ranges compare directly with the edge ends.
    auto* line = new STRAIGHT(SPAposition(0, 1, 0), SPAunit_vector(1, 0, 0));
    line->limit(SPAinterval(c.lo, c.hi));
    Tag(line, "AXIS", 2);
    in.add(line);
  }
  exportPrepareEntityList(in, out);
  // This has to be an ASSERT, because the loop below indexes out by case number. It also relies on
  // the results coming in the order of the input.
  ASSERT_EQ(out.iteration_count(), 4);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    auto* edge = dynamic_cast<EDGE*>(out[i]);
    ASSERT_NE(edge, nullptr);
    EXPECT_NEAR(At(edge->start()).x(), cases[i].x0, 1e-9);
    EXPECT_NEAR(At(edge->end()).x(), cases[i].x1, 1e-9);
    EXPECT_NEAR(At(edge->end()).y(), 1.0, 1e-12);
    EXPECT_EQ(XacisName(edge), "AXIS");
    EXPECT_EQ(XacisLayer(edge), 2);
  }
}

// A store polygon: a loop of straight coedges through the points.
LOOP* Polygon(const std::vector<SPAposition>& points) {
  COEDGE* first = nullptr;
  COEDGE* last = nullptr;
  std::vector<VERTEX*> v;
  // Each point gets its own vertex, repeated points included, so a doubled corner becomes an edge
  // between two distinct vertices at the same place.
  for (const SPAposition& p : points) v.push_back(new VERTEX(new APOINT(p)));
  for (std::size_t i = 0; i < points.size(); ++i) {
    VERTEX* a = v[i];
    // The modulo joins the last point to the first: with five points, i = 4 ends at v[0].
    VERTEX* b = v[(i + 1) % v.size()];
    // The vertices alone carry the shape. The line of every edge runs along x with the range 0 to
    // 1, wherever the next corner lies.
    auto* e = new EDGE(a, b, new STRAIGHT(points[i], SPAunit_vector(1, 0, 0)), false, 0, 1);
    last = new COEDGE(e, false, last, nullptr);
    if (first == nullptr) first = last;
  }
  // Closes the ring, which the loop could not do because the first coedge was made before the last
  // one existed. At least one point is needed: with none, first and last are still null here.
  last->set_next(first);
  first->set_previous(last);
  return new LOOP(first, nullptr);
}

TEST_F(ExportPrepare, PolygonsKeepEachCornerOnce) {
  // Five points with (1, 0, 0) given twice, so four distinct corners remain.
  LOOP* square = Polygon({SPAposition(0, 0, 0), SPAposition(1, 0, 0), SPAposition(1, 0, 0),
                          SPAposition(1, 1, 0), SPAposition(0, 1, 0)});
  Tag(square, "FRAME", 3);
  new ATTRIB_RGB(square, rgb_color{0.25, 0.5, 0.75});
  in.add(square);
  in.add(Polygon({SPAposition(2, 2, 2), SPAposition(2, 2, 2), SPAposition(2, 2, 2)}));
  // Keeps whatever the preparation prints out of the test log. gtest allows one stdout capture at
  // a time, so the matching GetCapturedStdout has to follow, even though its text is dropped.
  testing::internal::CaptureStdout();
  exportPrepareEntityList(in, out);
  testing::internal::GetCapturedStdout();
  ASSERT_EQ(out.iteration_count(), 1);  // the collapsed one gives nothing
  auto* body = dynamic_cast<BODY*>(out[0]);
  ASSERT_NE(body, nullptr);
  ENTITY_LIST edges, vertices;
  api_get_edges(body, edges);
  api_get_vertices(body, vertices);
  EXPECT_EQ(edges.iteration_count(), 4);
  // An open chain of four edges would have five vertices. Four show that the last edge ends on the
  // vertex the first one starts from.
  EXPECT_EQ(vertices.iteration_count(), 4);  // closed on the first corner
  // The attributes must reach the single edges and not just the body, whose name is checked at the
  // end.
  for (ENTITY* e = edges.first(); e != nullptr; e = edges.next()) {
    EXPECT_EQ(XacisName(e), "FRAME");
    EXPECT_EQ(XacisLayer(e), 3);
    auto* rgb = dynamic_cast<ATTRIB_RGB*>(find_leaf_attrib(e, ATTRIB_RGB::type_number()));
    ASSERT_NE(rgb, nullptr);
    // 0.75 has an exact binary form, so comparing for equality is sound.
    EXPECT_EQ(rgb->color().blue, 0.75);
  }
  EXPECT_EQ(XacisName(body), "FRAME");
}

TEST_F(ExportPrepare, ConstructionLayerGroupsAndTheOtherKinds) {
  // A face on its base surface with its boundary, as the store holds them.
  BODY* sheet = nullptr;
  // This surface belongs to the face of a sheet body and is tagged with layer -99. It must give no
  // output, while the untied surface made below from the same geometry must.
  auto* base = new SPLINE(bs3_surface_of(modeller_test::Surface3()));
  ASSERT_TRUE(api_make_spline(base, sheet).ok());
  Tag(base, "BASESUR", -99);
  auto* group = new SPAGROUP();
  auto* free = new SPLINE(bs3_surface_of(modeller_test::Surface3()));
  Tag(free, "SKIN", 1);
  auto* point = new APOINT(4, 5, 6);
  Tag(point, "TIP", 7);
  // Two colours that disagree: white from the plain colour attribute, and 0.5, 0.25, 0.125 from
  // the material. The green value checked later tells which one was used.
  auto* material = new APOINT(0, 0, 0);
  new ATTRIB_RGB(material, rgb_color{1, 1, 1});
  new ATTRIB_KORVEL_MATERIAL(material, tKorvelMaterial{0.5f, 0.25f, 0.125f, 0, 0, 0, 1});
  auto* curve = new INTCURVE(bs3_curve_of(modeller_test::Curve3()));
  Tag(curve, "WIRE", 2);
  // A coedge without edge whose parameter-space curve is a single point:
  // no curve can be made for it, and the entities after it are prepared
  // all the same.
  const SPAposition same[4] = {SPAposition(0.5, 0.5, 0), SPAposition(0.5, 0.5, 0),
                               SPAposition(0.5, 0.5, 0), SPAposition(0.5, 0.5, 0)};
  // Eight knots are four control points plus degree 3 plus 1. The fourfold end knots make this a
  // single span over 0 to 1.
  const double knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
  bs2_curve dot =
      bs2_curve_from_ctrlpts(3, false, false, false, 4, same, nullptr, 1e-6, 8, knots, 1e-10);
  ASSERT_NE(dot, nullptr);
  auto* broken = new COEDGE(nullptr, false, nullptr, nullptr);
  broken->set_geometry(new PCURVE(dot, bs3_surface_copy(base->def())));
  Tag(broken, "BROKEN", 1);
  // The order matters twice. The curve comes after the broken coedge, to show that the failure
  // does not stop the run, and the checks below find the results by position: free, point,
  // material, curve. The other three inputs give nothing.
  for (ENTITY* e : std::vector<ENTITY*>{base, group, free, point, material, broken, curve})
    in.add(e);
  // The result is 0 although one entity could not be converted.
  ASSERT_EQ(exportPrepareEntityList(in, out), 0);
  ASSERT_EQ(out.iteration_count(), 4);
  EXPECT_TRUE(is_kind<BODY>(out[0]));  // the free surface as a sheet
  EXPECT_EQ(XacisName(out[0]), "SKIN");
  auto* vertex = dynamic_cast<VERTEX*>(out[1]);
  ASSERT_NE(vertex, nullptr);
  EXPECT_EQ(At(vertex).z(), 6.0);
  EXPECT_EQ(XacisLayer(vertex), 7);
  auto* rgb = dynamic_cast<ATTRIB_RGB*>(find_leaf_attrib(out[2], ATTRIB_RGB::type_number()));
  ASSERT_NE(rgb, nullptr);
  EXPECT_EQ(rgb->color().green, 0.25);  // the material's colour wins
  auto* edge = dynamic_cast<EDGE*>(out[3]);
  ASSERT_NE(edge, nullptr);
  const gp_Pnt end = modeller_test::Curve3()->Value(1.0);
  EXPECT_NEAR(At(edge->end()).y(), end.Y(), 1e-12);
  EXPECT_EQ(XacisName(edge), "WIRE");
  // The sheet body is in neither list, so TearDown does not reach it.
  api_del_entity(sheet);
}

// Prepared objects written as IGES (name and level from the translator
// attributes) and imported again.
TEST(ExportRoundTrip, APlaneComesBackUnboundedWithItsNameAndLayer) {
  ASSERT_EQ(KGS_Init(), 0);
  {
    // The inner block makes the temporary directory, the environment settings and the entity lists
    // go out of scope before KGS_End runs.
    korvel_test::TempDir dir;
    korvel_test::ScopedEnv rt("KORVEL_RT", std::string(KORVEL_SOURCE_DIR) + "/runtime");
    korvel_test::ScopedEnv local("LOCAL_DIR", std::nullopt);
    ENTITY_LIST in, out;
    // The direction is normalised to (0, √0.5, √0.5), which is where the value compared after the
    // import comes from.
    auto* plane = new PLANE(SPAposition(0, 0, 5), SPAunit_vector(0, 1, 1));
    Tag(plane, "FLOOR", 4);
    auto* line = new STRAIGHT(SPAposition(0, 0, 0), SPAunit_vector(0, 0, 1));
    Tag(line, "POST", 6);
    in.add(plane);
    in.add(line);
    exportPrepareEntityList(in, out);
    ASSERT_EQ(out.iteration_count(), 2);

    Handle(TDocStd_Document) doc;
    XCAFApp_Application::GetApplication()->NewDocument("MDTV-XCAF", doc);
    Handle(XCAFDoc_ShapeTool) st = XCAFDoc_DocumentTool::ShapeTool(doc->Main());
    Handle(XCAFDoc_LayerTool) lt = XCAFDoc_DocumentTool::LayerTool(doc->Main());
    for (ENTITY* e = out.first(); e != nullptr; e = out.next()) {
      TopoDS_Shape shape;
      ASSERT_TRUE(occt_shape_of(e, shape).ok());
      // The false keeps a compound as one shape instead of splitting it into an assembly, so each
      // entity has one label to carry its name and layer.
      const TDF_Label l = st->AddShape(shape, false);
      TDataStd_Name::Set(l, XacisName(e).c_str());
      // XCAF layers are named by strings, so layer 4 is stored as "4" and becomes the level number
      // in the file.
      lt->SetLayer(l, TCollection_ExtendedString(std::to_string(XacisLayer(e)).c_str()));
    }
    // Planes go out as B-spline surfaces (IGES 128), which the import reads
    // back as spline faces.
    IGESControl_Controller::Init();
    // Must follow the controller's Init, which defines the IGES parameters; before that there is
    // nothing to set. The value is global to the process, hence the reset to 0 after writing.
    Interface_Static::SetIVal("write.iges.plane.mode", 1);
    IGESCAFControl_Writer writer;
    writer.SetNameMode(true);
    writer.SetLayerMode(true);
    const std::string path = dir.file("out.igs");
    ASSERT_TRUE(writer.Transfer(doc) && writer.Write(path.c_str()));
    // Forgotten one by one first, the layer graph's nodes (which hold each
    // other) go with the document.
    doc->Main().Root().ForgetAllAttributes(Standard_True);
    XCAFApp_Application::GetApplication()->Close(doc);
    Interface_Static::SetIVal("write.iges.plane.mode", 0);
    // This test has no fixture to delete the entities. They go before the import, so what is
    // looked up afterwards comes from the file.
    api_del_entity_list(out);
    api_del_entity_list(in);

    // Both lists start out empty, with null arrays. The import fills them, and the arrays are
    // released one by one at the end of the block.
    tGeoIDList geo{0, nullptr, nullptr, nullptr};
    tIDList groups{0, nullptr};
    ASSERT_EQ(KGS_ImportIGESFile(path.c_str(), dir.file("in.log").c_str(), nullptr, nullptr, &geo,
                                 &groups),
              0);
    GEOMETRY_MANAGER* gm = GEOMETRY_MANAGER::MainStore();
    ID* floor = gm->Id(std::string("FLOOR"));
    ASSERT_NE(floor, nullptr);
    EXPECT_EQ(floor->Type(), KORVEL_PLANE);
    EXPECT_EQ(gm->GetLayer(floor), 4);
    auto* back = dynamic_cast<PLANE*>(gm->GetEntity(floor));
    ASSERT_NE(back, nullptr);
    // The absolute value allows the normal to come back reversed.
    EXPECT_NEAR(std::fabs(back->normal().y()), std::sqrt(0.5), 1e-9);
    EXPECT_NEAR(back->root_point().z(), 5.0, 1e-6);
    ID* post = gm->Id(std::string("POST"));
    ASSERT_NE(post, nullptr);
    // A line has no such way back: the unbounded line was cut to an edge and returns as a segment.
    EXPECT_EQ(post->Type(), KORVEL_LINE_SEGMENT);
    EXPECT_EQ(gm->GetLayer(post), 6);
    MemFreeF2(&geo.types, nullptr, 0);
    MemFreeF2(&geo.localIDs, nullptr, 0);
    MemFreeF2(&geo.globalIDs, nullptr, 0);
    MemFreeF2(&groups.ids, nullptr, 0);
  }
  KGS_End();
}

}  // namespace KORVEL_UNITY_ID
