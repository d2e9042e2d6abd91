/*
 * Tests the conversion of modeller entities into flat lists of named, layered and coloured
 * entities, from a single vertex up to whole bodies. Input is built through Open CASCADE or the
 * modeller API, tagged with ATTRIB_XACIS_ attributes, converted, and then examined entity by
 * entity. Some results go on into the GEOMETRY_MANAGER store, are read back as records and rebuilt
 * as Open CASCADE geometry, so that two independent evaluations can be compared. Ownership moves
 * along that path: convert2korvel consumes its input list, and after insertion the store, not the
 * output list, disposes of the entities. Several tests therefore compare the count of live
 * entities before and after.
 */
#include "geom/conversions.h"

#include <gtest/gtest.h>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <GProp_GProps.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_Plane.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "geom/cad_services.h"
#include "geom/geom_manager.h"
#include "geom/kgs.h"
#include "platform/modeller/bridge.h"
#include "platform/modeller/operations.h"
#include "platform/modeller/transform.h"

#include "geom/modeller_util.h"
#include "platform/modeller/bodies.h"
#include "platform/modeller/construct.h"
#include "platform/modeller/queries.h"
#include "platform/modeller/tests/modeller_fixture.h"
#include "testsupport/scoped_env.h"

namespace KORVEL_UNITY_ID {

std::string NameOf(const ENTITY* e) {
  ATTRIB_GEN_NAME* a = nullptr;
  api_find_named_attribute(e, "Name", a);
  auto* s = dynamic_cast<ATTRIB_GEN_STRING*>(a);
  return s ? s->string_value() : "<none>";
}

TEST(ConversionAttributes, ReadCleanedAndRemoved) {
  EDGE* edge = nullptr;
  ASSERT_TRUE(api_mk_ed_line(SPAposition(0, 0, 0), SPAposition(1, 0, 0), edge).ok());
  EDGE* edges[1] = {edge};
  BODY* body = nullptr;
  ASSERT_TRUE(api_make_ewire(1, edges, body).ok());
  // The colour sits on the body while the coedge has none, so hasColor below can only come from a
  // search up through the owners.
  new ATTRIB_RGB(body, rgb_color{0.2, 0.4, 0.6});
  COEDGE* coedge = body->wire()->coedge();
  api_add_generic_named_attribute(coedge, "ATTRIB_XACIS_NAME", "  front panel \t");
  api_add_generic_named_attribute(coedge, "ATTRIB_XACIS_LAYER", 7L);
  api_add_generic_named_attribute(coedge, "ATTRIB_XACIS_PICK", 1L);
  // This name is not one of the translator's, so it must outlive the clean-up.
  api_add_generic_named_attribute(coedge, "Keep", 3L);

  XacisAttributes a;
  // The flag asks for upper case. "  front panel \t" loses its outer blanks and tab, the inner
  // space becomes an underscore, and the result is FRONT_PANEL.
  EXPECT_EQ(unhookAttributes(coedge, a, true), 0);
  EXPECT_TRUE(a.hasName && a.hasLayer && a.hasColor);
  EXPECT_EQ(a.name, "FRONT_PANEL");
  EXPECT_EQ(a.layer, 7);
  EXPECT_DOUBLE_EQ(a.color.green, 0.4);  // from the body that owns the wire
  // PICK fills no field checked here, yet it has to disappear along with the name and the layer.
  for (const char* gone : {"ATTRIB_XACIS_NAME", "ATTRIB_XACIS_LAYER", "ATTRIB_XACIS_PICK"}) {
    ATTRIB_GEN_NAME* x = nullptr;
    api_find_named_attribute(coedge, gone, x);
    EXPECT_EQ(x, nullptr) << gone;
  }
  ATTRIB_GEN_NAME* kept = nullptr;
  api_find_named_attribute(coedge, "Keep", kept);
  EXPECT_NE(kept, nullptr);
  // The owner's colour is only read, not removed.
  EXPECT_NE(find_leaf_attrib(body, ATTRIB_RGB::type_number()), nullptr);

  XacisAttributes lower;
  api_add_generic_named_attribute(body, "ATTRIB_XACIS_NAME", "Front panel");
  // Without the upper-case flag the letters stay as they are, but the inner space is still
  // replaced: "Front panel" gives "Front_panel".
  unhookAttributes(body, lower, false);
  EXPECT_EQ(lower.name, "Front_panel");
  // This time the colour belongs to the entity being unhooked, so it is removed, unlike the
  // owner's colour in the coedge call above.
  EXPECT_EQ(find_leaf_attrib(body, ATTRIB_RGB::type_number()), nullptr);

  XacisAttributes none;
  // A null entity is answered with 1 and leaves the structure at its defaults, with no flag set.
  EXPECT_EQ(unhookAttributes(nullptr, none, true), 1);
  EXPECT_FALSE(none.hasName || none.hasLayer || none.hasColor);
  EXPECT_DOUBLE_EQ(none.color.red, 1.0);  // white
  api_del_entity(body);
}

TEST(ConversionAttributes, VertexBecomesAPointWithItsAttributes) {
  auto* v = new VERTEX(new APOINT(1, 2, 3));
  api_add_generic_named_attribute(v, "ATTRIB_XACIS_NAME", "tip");
  api_add_generic_named_attribute(v, "ATTRIB_XACIS_LAYER", 4L);
  new ATTRIB_RGB(v, rgb_color{1.5, -0.5, 0.5});  // clamped on the point
  ENTITY_LIST out;
  // The vertex stays with the caller, which deletes it separately from the output list at the end
  // of the test.
  EXPECT_EQ(convertVertex(v, out, true), 0);
  ASSERT_EQ(out.count(), 1);
  auto* p = dynamic_cast<APOINT*>(out[0]);
  ASSERT_NE(p, nullptr);
  EXPECT_DOUBLE_EQ(p->coords().z(), 3.0);
  EXPECT_EQ(NameOf(p), "TIP");
  ATTRIB_GEN_NAME* layer = nullptr;
  api_find_named_attribute(p, "Layer", layer);
  // This assertion on the dynamic type is what makes the static_cast on the next line valid.
  ASSERT_NE(dynamic_cast<ATTRIB_GEN_INTEGER*>(layer), nullptr);
  EXPECT_EQ(static_cast<ATTRIB_GEN_INTEGER*>(layer)->value(), 4);
  auto* rgb = dynamic_cast<ATTRIB_RGB*>(find_leaf_attrib(p, ATTRIB_RGB::type_number()));
  ASSERT_NE(rgb, nullptr);
  // 1.5 is cut to 1.0, -0.5 is raised to 0.0 and 0.5 passes unchanged. These values are exact in
  // binary, so plain equality works.
  EXPECT_EQ(rgb->color().red, 1.0);
  EXPECT_EQ(rgb->color().green, 0.0);
  EXPECT_EQ(rgb->color().blue, 0.5);
  api_del_entity(v);
  api_del_entity_list(out);
}

TEST(BSplineCurveRecord, EvaluatesLikeTheCurve) {
  for (bool rational : {false, true}) {
    SCOPED_TRACE(rational);
    Handle(Geom_BSplineCurve) c = modeller_test::Curve3();
    // One weight that differs from the rest makes the curve rational. Open CASCADE counts poles
    // from 1, so pole 2 shows up as weights[1] in the record.
    if (rational) c->SetWeight(2, 1.7);
    bs3_curve curve = bs3_curve_of(c);
    kvs_geometry_object record{};
    // Success is 1 here and 0 means nothing was converted, the reverse of convertVertex and
    // convert2korvel, which return 0 on success.
    ASSERT_EQ(bs3CurveToKgsBSplineCurve(curve, &record), 1);
    const tBSplineCurve& b = record.data.bsplineCurve;
    EXPECT_EQ(record.type, GT_BSPLINE_CURVE);
    EXPECT_EQ(b.bspType, rational ? BT_RATIONAL : BT_POLYNOMIAL);
    EXPECT_EQ(b.order, 4);
    // The record keeps the flat knot vector with repeats, so its length is control points plus
    // order: 5 + 4 = 9. The range runs from knots[3] to knots[5], which leaves knots[4] = 0.37 as
    // the single inner knot.
    EXPECT_EQ(b.numOfKnots, 9);
    EXPECT_EQ(b.numOfControlPts, 5);
    EXPECT_EQ(b.tmin, 0.0);
    EXPECT_EQ(b.tmax, 1.0);
    EXPECT_EQ(b.knots[4], 0.37);
    EXPECT_EQ(b.weights[1], rational ? 1.7 : 1.0);
    EXPECT_EQ(b.weights[0], 1.0);
    EXPECT_EQ(b.controlPts[4].x, c->Pole(5).X());
    // The reference b points into record, so the checks on it have to come before the record's
    // contents are destroyed.
    EXPECT_EQ(DestroyGeoObjCont(&record), 0);
    bs3_curve_delete(curve);
  }
  kvs_geometry_object record{};
  // A null curve gives 0 and leaves the zeroed record alone, so its type is still 0.
  EXPECT_EQ(bs3CurveToKgsBSplineCurve(nullptr, &record), 0);
  EXPECT_EQ(record.type, 0);
}

// ---------------------------------------------------------------- whole conversions

double Area(const TopoDS_Shape& s) {
  GProp_GProps p;
  // The last argument is the relative accuracy of the integration, well below the 1e-6 that the
  // area comparison allows. For surface properties the mass is the area.
  BRepGProp::SurfaceProperties(s, p, 1e-9);
  return p.Mass();
}

// Flattens a record's knot vector into Open CASCADE's knots and counts.
void Knots(const double* flat, int n, TColStd_Array1OfReal*& k, TColStd_Array1OfInteger*& m) {
  // Run-length encodes the flat vector: {0, 0, 0, 0, 0.37, 1, 1, 1, 1} becomes knots {0, 0.37, 1}
  // with multiplicities {4, 1, 4}.
  std::vector<double> ks;
  std::vector<int> ms;
  for (int i = 0; i < n; ++i) {
    // Only exactly equal neighbours are merged. Two knots that differ by a rounding step stay
    // separate, so repeats in the record must be identical to the bit.
    if (!ks.empty() && flat[i] == ks.back())
      ++ms.back();
    else {
      ks.push_back(flat[i]);
      ms.push_back(1);
    }
  }
  // Both arrays are allocated here and handed over through the reference parameters; the caller
  // must delete them. Their indices start at 1, as Open CASCADE expects, hence the + 1 in the
  // loop.
  k = new TColStd_Array1OfReal(1, static_cast<int>(ks.size()));
  m = new TColStd_Array1OfInteger(1, static_cast<int>(ks.size()));
  for (std::size_t i = 0; i < ks.size(); ++i) {
    k->SetValue(static_cast<int>(i) + 1, ks[i]);
    m->SetValue(static_cast<int>(i) + 1, ms[i]);
  }
}

// The record's surface rebuilt in Open CASCADE.
Handle(Geom_BSplineSurface) SurfaceOfRecord(const tBSplineSurface& b) {
  TColgp_Array2OfPnt poles(1, b.numOfControlPtsU, 1, b.numOfControlPtsV);
  TColStd_Array2OfReal weights(1, b.numOfControlPtsU, 1, b.numOfControlPtsV);
  for (int i = 0; i < b.numOfControlPtsU; ++i)
    for (int j = 0; j < b.numOfControlPtsV; ++j) {
      // The first index of the record's net runs along U and the second along V, both from 0,
      // while the Open CASCADE arrays count from 1.
      const t3DPoint& p = b.controlPts[i][j];
      poles(i + 1, j + 1) = gp_Pnt(p.x, p.y, p.z);
      weights(i + 1, j + 1) = b.weights[i][j];
    }
  TColStd_Array1OfReal *uk, *vk;
  TColStd_Array1OfInteger *um, *vm;
  Knots(b.knotsU, b.numOfKnotsU, uk, um);
  Knots(b.knotsV, b.numOfKnotsV, vk, vm);
  // The record stores orders and Open CASCADE wants degrees, hence the - 1. Weights are passed in
  // either case; equal weights simply describe a polynomial surface.
  Handle(Geom_BSplineSurface) s =
      new Geom_BSplineSurface(poles, weights, *uk, *vk, *um, *vm, b.ordU - 1, b.ordV - 1);
  // The surface keeps its own copies of the knots and multiplicities, so the arrays can go before
  // it is returned.
  delete uk;
  delete vk;
  delete um;
  delete vm;
  return s;
}

// Sews three of the box's six faces into an open sheet, so the suite also covers a shape that is
// no closed solid. Indices into the shape map start at 1.
TopoDS_Shape Sheet() {
  TopoDS_Shape box = BRepPrimAPI_MakeBox(2.0, 3.0, 4.0).Shape();
  TopTools_IndexedMapOfShape faces;
  TopExp::MapShapes(box, TopAbs_FACE, faces);
  BRepBuilderAPI_Sewing sew;
  for (int i : {1, 3, 5}) sew.Add(faces(i));
  sew.Perform();
  return sew.SewedShape();
}

// One parameter of the suite. The shape is given as a function so that it is built inside the
// running test, not while the tests are registered; the name becomes the test's suffix.
struct BodyCase {
  const char* name;
  std::function<TopoDS_Shape()> make;
};

class ConvertBodies : public ::testing::TestWithParam<BodyCase> {};

// Bodies built in Open CASCADE come through the bridge with translator
// attributes, are converted and registered: a group of the body's name,
// faces NAME(0) ..., "BASESUR" surfaces, coedges with their ranges; the
// faces cover the body's area and the store's records evaluate like the
// converted surfaces.
TEST_P(ConvertBodies, NamedLayeredColouredStoreObjects) {
  // The Open CASCADE shape is kept because the expected face count and area are taken from it
  // after the body has been converted.
  const TopoDS_Shape shape = GetParam().make();
  ENTITY* body = nullptr;
  ASSERT_TRUE(entity_of_occt(shape, body).ok());
  api_add_generic_named_attribute(body, "ATTRIB_XACIS_NAME", " wing panel ");
  api_add_generic_named_attribute(body, "ATTRIB_XACIS_LAYER", 12L);
  // This attribute must not reach the converted faces, which the loop below checks.
  api_add_generic_named_attribute(body, "ATTRIB_XACIS_ID", 99L);
  new ATTRIB_RGB(body, rgb_color{0.25, 0.5, 0.75});
  TopTools_IndexedMapOfShape sf;
  TopExp::MapShapes(shape, TopAbs_FACE, sf);
  const int faces = sf.Extent();

  ENTITY_LIST in, out;
  in.add(body);
  EXPECT_EQ(convert2korvel(in, out, true), 0);
  // The input list is emptied by the conversion, and the test does not touch or delete the body
  // afterwards.
  EXPECT_EQ(in.count(), 0);
  // The flat list: group, then per face its surface, coedges and the face.
  // One face takes the body's name and needs no group.
  ASSERT_GT(out.count(), 0);
  auto* group = dynamic_cast<SPAGROUP*>(out[0]);
  // The box has six faces and the sheet, cylinder and truncated cone have three, so they get a
  // group. The torus is a single face and gets none.
  EXPECT_EQ(group != nullptr, faces >= 2);
  if (group != nullptr) {
    EXPECT_EQ(NameOf(group), "WING_PANEL");
    EXPECT_EQ(group->member_count(), faces);
  }
  int face_index = 0;
  double area = 0.0;
  // Skips the group when there is one. The entities that follow may only be SPLINE, COEDGE or
  // FACE; another kind ends in the failure branch.
  for (int i = group != nullptr ? 1 : 0; i < out.count(); ++i) {
    ENTITY* e = out[i];
    if (auto* s = dynamic_cast<SPLINE*>(e)) {
      EXPECT_EQ(NameOf(s), "BASESUR");
    } else if (auto* c = dynamic_cast<COEDGE*>(e)) {
      ATTRIB_GEN_NAME *lo = nullptr, *hi = nullptr;
      api_find_named_attribute(c, "curveOnSurfaceLower", lo);
      api_find_named_attribute(c, "curveOnSurfaceUpper", hi);
      ASSERT_NE(lo, nullptr);
      ASSERT_NE(hi, nullptr);
      EXPECT_NE(c->geometry(), nullptr);
    } else if (auto* f = dynamic_cast<FACE*>(e)) {
      // Faces are numbered from 0 in list order, so a box gives WING_PANEL(0) to WING_PANEL(5),
      // while the torus is plain WING_PANEL without an index.
      EXPECT_EQ(NameOf(f), faces >= 2 ? "WING_PANEL(" + std::to_string(face_index) + ")"
                                      : std::string("WING_PANEL"));
      ++face_index;
      EXPECT_TRUE(f->double_sided());
      // A converted face is detached from its body. What ties the faces together is membership in
      // the group, not ownership.
      EXPECT_EQ(f->owner(), nullptr);
      if (group != nullptr) {
        EXPECT_TRUE(group->is_member(f));
      }
      ATTRIB_GEN_NAME* layer = nullptr;
      api_find_named_attribute(f, "Layer", layer);
      ASSERT_NE(layer, nullptr);
      EXPECT_EQ(static_cast<ATTRIB_GEN_INTEGER*>(layer)->value(), 12);
      auto* rgb = dynamic_cast<ATTRIB_RGB*>(find_leaf_attrib(f, ATTRIB_RGB::type_number()));
      ASSERT_NE(rgb, nullptr);
      EXPECT_DOUBLE_EQ(rgb->color().blue, 0.75);
      // Planar and cylindrical faces have to arrive on a SPLINE too, which is why the store part
      // below can expect as many B-spline surfaces as faces.
      EXPECT_NE(dynamic_cast<SPLINE*>(f->geometry()), nullptr);
      ATTRIB_GEN_NAME* id = nullptr;
      api_find_named_attribute(f, "ATTRIB_XACIS_ID", id);
      EXPECT_EQ(id, nullptr);
      TopoDS_Shape fs;
      ASSERT_TRUE(occt_shape_of(f, fs).ok());
      area += Area(fs);
    } else {
      ADD_FAILURE() << "unexpected " << e->type_name();
    }
  }
  EXPECT_EQ(face_index, faces);
  // Comparing the sum catches lost, doubled or wrongly trimmed faces. The tolerance is relative:
  // the 1 by 2 by 3 box has area 22, so it may be off by 2.2e-5.
  EXPECT_NEAR(area, Area(shape), 1e-6 * Area(shape));

  // Registered in the store: the records evaluate like the entities.
  GEOMETRY_MANAGER* gm = GEOMETRY_MANAGER::Exemplar("korvel.jou");
  ID_ptr_list objects, groups;
  // The returned map is the caller's to delete. The entities in out are not deleted by the test
  // after this call; they go through the store.
  ID_rename_map* map = gm->InsertFromEntityList(&out, objects, groups, false, false);
  ASSERT_NE(map, nullptr);
  delete map;
  EXPECT_EQ(groups.size(), faces >= 2 ? 1u : 0u);
  int surfaces = 0, face_records = 0;
  for (const ID_ptr& p : objects) {
    if (p->Type() == KORVEL_FACE) ++face_records;
    if (p->Type() != KORVEL_BSPLINE_SURFACE) continue;
    ++surfaces;
    const auto* spline = dynamic_cast<const SPLINE*>(p->Entity());
    ASSERT_NE(spline, nullptr);
    kvs_geometry_object record{};
    ASSERT_EQ(KGSU_GetData(p->Identifier(), &record), 0);
    Handle(Geom_BSplineSurface) from_record = SurfaceOfRecord(record.data.bsplineSurface);
    double u0, u1, v0, v1;
    from_record->Bounds(u0, u1, v0, v1);
    for (int k = 0; k < 100; ++k) {
      // 37 and 100 share no factor, so the u steps visit 0 to 99 once each in scattered order: 0,
      // 37, 74, 11 and so on. A hundred samples thus cover the whole rectangle, edges included,
      // instead of only its diagonal.
      const double u = u0 + (u1 - u0) * ((k * 37) % 100) / 99.0, v = v0 + (v1 - v0) * k / 99.0;
      const SPAposition want = bs3_surface_eval(spline->def(), SPApar_pos(u, v));
      EXPECT_LT(from_record->Value(u, v).Distance(gp_Pnt(want.x(), want.y(), want.z())), 1e-9);
    }
    // The rebuilt surface is checked before this point and the record is finished with, so its
    // contents can be released before the next object is read.
    DestroyGeoObjCont(&record);
  }
  EXPECT_EQ(surfaces, faces);
  EXPECT_EQ(face_records, faces);
  // By identifier: deleting a face takes its curves along.
  std::vector<unsigned long> ids;
  for (const ID_ptr& p : groups) ids.push_back(p->Identifier());
  for (const ID_ptr& p : objects) ids.push_back(p->Identifier());
  // Both lists let go of their pointers before the deletions start; only the plain identifiers are
  // used from here on.
  objects.clear();
  groups.clear();
  // An identifier may already be gone because an earlier deletion took its object along, so each
  // one is looked up first.
  for (unsigned long id : ids)
    if (gm->Id(id) != nullptr) gm->DeleteObject(id);
  // Matches the Exemplar call that obtained the manager.
  gm->Lose();
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, ConvertBodies,
    ::testing::Values(BodyCase{"box", [] { return BRepPrimAPI_MakeBox(1, 2, 3).Shape(); }},
                      BodyCase{"sheet", Sheet},
                      BodyCase{"cylinder",
                               [] { return BRepPrimAPI_MakeCylinder(2.0, 5.0).Shape(); }},
                      BodyCase{"torus", [] { return BRepPrimAPI_MakeTorus(5.0, 1.5).Shape(); }},
                      BodyCase{"cone", [] { return BRepPrimAPI_MakeCone(3.0, 1.0, 4.0).Shape(); }}),
    [](const ::testing::TestParamInfo<BodyCase>& i) { return std::string(i.param.name); });

// ---------------------------------------------------------------- edge cases

SPAposition At(const ENTITY* curve, double t) {
  // Only an INTCURVE is evaluated. Other kinds give a default position, so callers establish the
  // type first.
  if (const auto* ic = dynamic_cast<const INTCURVE*>(curve)) return bs3_curve_eval(ic->def(), t);
  return SPAposition();
}

// Every sampled point of the converted curve lies on the source curve.
void ExpectOnCurve(const INTCURVE* made, const Handle(Geom_Curve) & source) {
  // The check runs one way: it shows that the made curve does not leave the source, not that it
  // covers all of it. A case that cares about the extent must compare the end points itself.
  const SPAinterval r = bs3_curve_range(made->def());
  for (int i = 0; i < 100; ++i) {
    const SPAposition p = At(made, r.start_pt() + r.length() * i / 99.0);
    GeomAPI_ProjectPointOnCurve proj(gp_Pnt(p.x(), p.y(), p.z()), source);
    // LowerDistance throws when the projection found no point, so this has to stop the helper
    // first.
    ASSERT_GT(proj.NbPoints(), 0);
    EXPECT_LT(proj.LowerDistance(), 1e-9);
  }
}

gp_Pnt P3(const SPAposition& p) { return gp_Pnt(p.x(), p.y(), p.z()); }

TEST(ConvertEdges, LinesCirclesAndSplines) {
  // Baseline for the leak checks: whatever a case creates must be gone again when it ends.
  const std::size_t alive = mmgr_live_entities();
  // make builds the source edge and check receives the single converted entity. check returns void
  // because the ASSERT macros require it; a fatal failure there leaves only the lambda, so the
  // loop still goes on.
  struct Case {
    const char* name;
    std::function<EDGE*()> make;
    std::function<void(ENTITY*)> check;
  };
  const Case cases[] = {
      {"straight",
       [] {
         EDGE* e = nullptr;
         api_mk_ed_line(SPAposition(0, 0, 0), SPAposition(3, 4, 0), e);
         return e;
       },
       [](ENTITY* r) {
         auto* e = dynamic_cast<EDGE*>(r);
         ASSERT_NE(e, nullptr);
         EXPECT_NE(dynamic_cast<STRAIGHT*>(e->geometry()), nullptr);
         EXPECT_DOUBLE_EQ(e->end()->geometry()->coords().y(), 4.0);
       }},
      {"nearly round ellipse",
       [] {
         EDGE* e = nullptr;
         auto* el =
             new ELLIPSE(SPAposition(1, 2, 3), SPAunit_vector(0, 0, 1), SPAvector(4, 0, 0), 0.995);
         api_make_edge_from_curve(el, e);
         // The test gives up its own hold on the curve once the edge has been built; from here it
         // is reached through the edge.
         el->lose();
         return e;
       },
       [](ENTITY* r) {
         auto* e = dynamic_cast<EDGE*>(r);
         ASSERT_NE(e, nullptr);
         auto* el = dynamic_cast<ELLIPSE*>(e->geometry());
         ASSERT_NE(el, nullptr);
         // A ratio of 0.995 is close enough to a circle for the edge to keep its ELLIPSE. The next
         // case uses 0.98 and must come out as a spline, so the switch lies between the two.
         EXPECT_DOUBLE_EQ(el->radius_ratio(), 0.995);
         EXPECT_EQ(e->coedge(), nullptr);
       }},
      {"ellipse",
       [] {
         EDGE* e = nullptr;
         auto* el =
             new ELLIPSE(SPAposition(1, 2, 3), SPAunit_vector(0, 0, 1), SPAvector(4, 0, 0), 0.98);
         api_make_edge_from_curve(el, e);
         el->lose();
         return e;
       },
       [](ENTITY* r) {
         auto* ic = dynamic_cast<INTCURVE*>(r);
         ASSERT_NE(ic, nullptr);
         // The minor radius follows from the ratio: 4 * 0.98 = 3.92.
         ExpectOnCurve(ic, new Geom_Ellipse(gp_Ax2(gp_Pnt(1, 2, 3), gp_Dir(0, 0, 1)), 4.0, 3.92));
       }},
      {"part of a spline",
       [] {
         auto* ic = new INTCURVE(bs3_curve_of(modeller_test::Curve3()));
         EDGE* e = nullptr;
         api_make_edge_from_curve(ic, e);
         ic->lose();
         // Trims the edge to part of its curve. The two vertices are then moved by hand to the
         // points at 0.2 and 0.7, so that they agree with the new range.
         e->set_param_range(0.2, 0.7);
         e->start()->geometry()->set_coords(
             bs3_curve_eval(static_cast<INTCURVE*>(e->geometry())->def(), 0.2));
         e->end()->geometry()->set_coords(
             bs3_curve_eval(static_cast<INTCURVE*>(e->geometry())->def(), 0.7));
         return e;
       },
       [](ENTITY* r) {
         auto* ic = dynamic_cast<INTCURVE*>(r);
         ASSERT_NE(ic, nullptr);
         const SPAinterval range = bs3_curve_range(ic->def());
         const Handle(Geom_BSplineCurve) src = modeller_test::Curve3();
         // The ends are taken at the result's own range limits and compared with the source at 0.2
         // and 0.7. This proves the trim, which ExpectOnCurve alone would not notice if the whole
         // spline came back.
         EXPECT_LT(P3(At(ic, range.start_pt())).Distance(src->Value(0.2)), 1e-9);
         EXPECT_LT(P3(At(ic, range.end_pt())).Distance(src->Value(0.7)), 1e-9);
         ExpectOnCurve(ic, src);
       }},
      {"whole spline",
       [] {
         auto* ic = new INTCURVE(bs3_curve_of(modeller_test::Curve3()));
         EDGE* e = nullptr;
         api_make_edge_from_curve(ic, e);
         ic->lose();
         return e;
       },
       [](ENTITY* r) {
         auto* ic = dynamic_cast<INTCURVE*>(r);
         ASSERT_NE(ic, nullptr);
         // The curve comes back on its own, with no edge counted as its user.
         EXPECT_EQ(ic->use_count(), 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EDGE* e = c.make();
    ASSERT_NE(e, nullptr);
    api_add_generic_named_attribute(e, "ATTRIB_XACIS_NAME", "front panel");
    ENTITY_LIST in, out;
    in.add(e);
    convert2korvel(in, out, true);
    ASSERT_EQ(out.count(), 1);
    EXPECT_EQ(NameOf(out[0]), "FRONT_PANEL");
    c.check(out[0]);
    // A B-spline curve's store record evaluates like the entity.
    if (auto* ic = dynamic_cast<INTCURVE*>(out[0])) {
      const SPAinterval r = bs3_curve_range(ic->def());
      std::vector<SPAposition> want;
      // The expected points are sampled before insertion, so the comparison further down does not
      // need the entity once the store has it.
      for (int k = 0; k < 100; ++k) want.push_back(At(ic, r.start_pt() + r.length() * k / 99.0));
      GEOMETRY_MANAGER* gm = GEOMETRY_MANAGER::Exemplar("korvel.jou");
      ID_ptr_list objects, groups;
      delete gm->InsertFromEntityList(&out, objects, groups, false, false);
      ASSERT_EQ(objects.size(), 1u);
      kvs_geometry_object record{};
      ASSERT_EQ(KGSU_GetData(objects.front()->Identifier(), &record), 0);
      const tBSplineCurve& b = record.data.bsplineCurve;
      TColgp_Array1OfPnt poles(1, b.numOfControlPts);
      TColStd_Array1OfReal weights(1, b.numOfControlPts);
      for (int k = 0; k < b.numOfControlPts; ++k) {
        poles(k + 1) = gp_Pnt(b.controlPts[k].x, b.controlPts[k].y, b.controlPts[k].z);
        weights(k + 1) = b.weights[k];
      }
      TColStd_Array1OfReal* knots = nullptr;
      TColStd_Array1OfInteger* mults = nullptr;
      Knots(b.knots, b.numOfKnots, knots, mults);
      // Degree is order minus 1. The curve copies its arrays, so the knot arrays can be deleted
      // right after.
      const Geom_BSplineCurve from_record(poles, weights, *knots, *mults, b.order - 1);
      delete knots;
      delete mults;
      for (int k = 0; k < 100; ++k)
        EXPECT_LT(from_record.Value(r.start_pt() + r.length() * k / 99.0).Distance(P3(want[k])),
                  1e-9);
      DestroyGeoObjCont(&record);
      // The identifier must be read before objects is cleared, since the list is the test's only
      // way to the object.
      const unsigned long id = objects.front()->Identifier();
      objects.clear();
      gm->DeleteObject(id);
      gm->Lose();
      // The store has already disposed of the entity, so the list only forgets its pointer.
      // Without this, api_del_entity_list below would delete it a second time.
      out.clear();
    }
    api_del_entity_list(out);
    // Checked inside the loop so that a leak is reported under the name of the case that caused
    // it.
    EXPECT_EQ(mmgr_live_entities(), alive);
  }
  EXPECT_EQ(mmgr_live_entities(), alive);
}

// A wire body of three edges: a group of the body's name holds them; an
// edge with a name of its own keeps it; the body's layer and colour fill in.
TEST(ConvertWires, GroupOfTheBodysEdges) {
  const std::size_t alive = mmgr_live_entities();
  EDGE* edges[3] = {};
  api_mk_ed_line(SPAposition(0, 0, 0), SPAposition(1, 0, 0), edges[0]);
  api_mk_ed_line(SPAposition(1, 0, 0), SPAposition(1, 1, 0), edges[1]);
  auto* ic = new INTCURVE(bs3_curve_of(modeller_test::Curve3()));
  api_make_edge_from_curve(ic, edges[2]);
  ic->lose();
  api_add_generic_named_attribute(edges[1], "ATTRIB_XACIS_NAME", "own");
  BODY* body = nullptr;
  ASSERT_TRUE(api_make_ewire(3, edges, body).ok());
  api_add_generic_named_attribute(body, "ATTRIB_XACIS_NAME", "rail");
  api_add_generic_named_attribute(body, "ATTRIB_XACIS_LAYER", 5L);
  new ATTRIB_RGB(body, rgb_color{0.0, 1.0, 0.0});
  ENTITY_LIST in, out;
  in.add(body);
  convert2korvel(in, out, true);
  // One group and three edges.
  ASSERT_EQ(out.count(), 4);
  auto* group = dynamic_cast<SPAGROUP*>(out[0]);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(NameOf(group), "RAIL");
  EXPECT_EQ(group->member_count(), 3);
  // An unnamed edge takes the body's name as it stands, without the index that faces of a body
  // get.
  EXPECT_EQ(NameOf(out[1]), "RAIL");
  EXPECT_EQ(NameOf(out[2]), "OWN");
  EXPECT_NE(dynamic_cast<INTCURVE*>(out[3]), nullptr);
  for (int i = 1; i < 4; ++i) {
    ATTRIB_GEN_NAME* layer = nullptr;
    api_find_named_attribute(out[i], "Layer", layer);
    ASSERT_NE(layer, nullptr);
    // Layer and colour are filled in separately from the name: the edge called OWN still gets
    // layer 5 and green from the body.
    EXPECT_EQ(static_cast<ATTRIB_GEN_INTEGER*>(layer)->value(), 5);
    auto* rgb = dynamic_cast<ATTRIB_RGB*>(find_leaf_attrib(out[i], ATTRIB_RGB::type_number()));
    ASSERT_NE(rgb, nullptr);
    EXPECT_EQ(rgb->color().green, 1.0);
    EXPECT_TRUE(group->is_member(out[i]));
  }
  api_del_entity_list(out);
  EXPECT_EQ(mmgr_live_entities(), alive);
}

// A planar spline face whose four edges are 2091.2743 long becomes a plane
// with the caller's defaults only; a face without loops on a plane becomes
// the plane; a face's own name wins over the body's.
TEST(ConvertFaces, SquarePlanesPlanesAndOwnNames) {
  const std::size_t alive = mmgr_live_entities();
  {
    const double side = 2091.2743;
    // Two poles each way with degree 1 make a flat square at height 5. The end knots have
    // multiplicity 2, since the multiplicities must add up to poles + degree + 1 = 4.
    TColgp_Array2OfPnt poles(1, 2, 1, 2);
    poles(1, 1) = gp_Pnt(0, 0, 5);
    poles(2, 1) = gp_Pnt(side, 0, 5);
    poles(1, 2) = gp_Pnt(0, side, 5);
    poles(2, 2) = gp_Pnt(side, side, 5);
    TColStd_Array1OfReal k(1, 2);
    TColStd_Array1OfInteger m(1, 2);
    k(1) = 0.0;
    k(2) = 1.0;
    m(1) = m(2) = 2;
    Handle(Geom_BSplineSurface) square = new Geom_BSplineSurface(poles, k, k, m, m, 1, 1);
    ENTITY* e = nullptr;
    ASSERT_TRUE(entity_of_occt(BRepBuilderAPI_MakeFace(square, 1e-7).Face(), e).ok());
    auto* face = static_cast<FACE*>(e);
    api_add_generic_named_attribute(face, "ATTRIB_XACIS_NAME", "ignored");
    ENTITY_LIST out;
    EXPECT_EQ(convertFace(face, out, true, "FLOOR", 3, rgb_color{0.5, 0.5, 0.5}, true, true, false),
              0);
    // The face pointer is passed by reference and cleared, because the conversion has used the
    // face up.
    EXPECT_EQ(face, nullptr);
    ASSERT_EQ(out.count(), 1);
    auto* plane = dynamic_cast<PLANE*>(out[0]);
    ASSERT_NE(plane, nullptr);
    EXPECT_NEAR(plane->root_point().z(), 5.0, 1e-9);
    // Only the axis is checked; the normal may point up or down.
    EXPECT_NEAR(std::fabs(plane->normal().z()), 1.0, 1e-12);
    EXPECT_EQ(NameOf(plane), "FLOOR");
    // The grey handed to convertFace does not end up on the plane, although the name does.
    EXPECT_EQ(find_leaf_attrib(plane, ATTRIB_RGB::type_number()), nullptr);
    api_del_entity_list(out);
  }
  {
    auto* face =
        new FACE(nullptr, nullptr, new PLANE(SPAposition(0, 0, 2), SPAunit_vector(0, 1, 0)));
    // Through convert2korvel a face's own name counts and gives WALL, whereas the direct
    // convertFace call above replaced it with the caller's FLOOR.
    api_add_generic_named_attribute(face, "ATTRIB_XACIS_NAME", "wall");
    ENTITY_LIST in, out;
    in.add(face);
    convert2korvel(in, out, true);
    ASSERT_EQ(out.count(), 1);
    auto* plane = dynamic_cast<PLANE*>(out[0]);
    ASSERT_NE(plane, nullptr);
    EXPECT_DOUBLE_EQ(plane->normal().y(), 1.0);
    EXPECT_EQ(NameOf(plane), "WALL");
    api_del_entity_list(out);
  }
  {
    ENTITY* body = nullptr;
    ASSERT_TRUE(entity_of_occt(BRepPrimAPI_MakeBox(1, 1, 1).Shape(), body).ok());
    api_add_generic_named_attribute(body, "ATTRIB_XACIS_NAME", "crate");
    ENTITY_LIST faces;
    api_get_faces(body, faces);
    // A face with its own name still uses up its number: after LID at position 2 the next one is
    // CRATE(3), so the index is the face's position and not a count of unnamed faces.
    api_add_generic_named_attribute(faces[2], "ATTRIB_XACIS_NAME", "lid");
    ENTITY_LIST in, out;
    in.add(body);
    convert2korvel(in, out, true);
    std::vector<std::string> names;
    for (ENTITY* e = out.first(); e != nullptr; e = out.next())
      if (is_kind<FACE>(e)) names.push_back(NameOf(e));
    EXPECT_EQ(names, (std::vector<std::string>{"CRATE(0)", "CRATE(1)", "LID", "CRATE(3)",
                                               "CRATE(4)", "CRATE(5)"}));
    api_del_entity_list(out);
  }
  ENTITY_LIST none, out;
  // An empty input list is a success with empty output, not an error.
  EXPECT_EQ(convert2korvel(none, out, true), 0);
  EXPECT_EQ(out.count(), 0);
  EXPECT_EQ(mmgr_live_entities(), alive);
}

// A converted box inserted into the store: its base surfaces and face
// boundaries go on the support layers, -99 (construction) when the
// variables are unset; the faces keep the body's layer.
TEST(ConvertFaces, InsertedBoxPutsHelperGeometryOnTheSupportLayers) {
  struct Case {
    std::optional<std::string> ss, cons;
    int surface_layer, boundary_layer;
  } cases[] = {{std::nullopt, std::nullopt, -99, -99}, {"50", "51", 50, 51}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ss.value_or("unset"));
    // Both guards live until the end of the iteration, so the variables hold while the objects are
    // inserted and their layers are read.
    korvel_test::ScopedEnv ss("KORVEL_SS_LAYER", c.ss);
    korvel_test::ScopedEnv cons("KORVEL_CONS_LAYER", c.cons);
    ENTITY* body = nullptr;
    ASSERT_TRUE(entity_of_occt(BRepPrimAPI_MakeBox(10, 10, 10).Shape(), body).ok());
    api_add_generic_named_attribute(body, "ATTRIB_XACIS_NAME", "  front panel ");
    api_add_generic_named_attribute(body, "ATTRIB_XACIS_LAYER", 7L);
    ENTITY_LIST in, out;
    in.add(body);
    ASSERT_EQ(convert2korvel(in, out, true), 0);
    GEOMETRY_MANAGER* gm = GEOMETRY_MANAGER::Exemplar("korvel.jou");
    // Starts from an empty store, so objects left from earlier work cannot affect the insertion.
    gm->DeleteAll();
    ID_ptr_list objects, groups;
    delete gm->InsertFromEntityList(&out, objects, groups, false, false);
    std::map<int, std::map<int, int>> layers;  // kind -> layer -> count
    for (const ID_ptr& o : objects) ++layers[o->Type()][gm->GetLayer(o.get())];
    EXPECT_EQ(layers[KORVEL_BSPLINE_SURFACE], (std::map<int, int>{{c.surface_layer, 6}}));
    // Six faces with four boundary curves make 24: the box has 12 edges, and each is counted once
    // for either face it borders.
    EXPECT_EQ(layers[KORVEL_CONS], (std::map<int, int>{{c.boundary_layer, 24}}));
    // All faces must share one layer. The assertion also protects the begin() calls below, which
    // need a non-empty map; looking up a missing kind merely creates an empty one.
    ASSERT_EQ(layers[KORVEL_FACE].size(), 1u);
    EXPECT_EQ(layers[KORVEL_FACE].begin()->second, 6);
    EXPECT_GE(layers[KORVEL_FACE].begin()->first, 7);
    // The lists release their pointers before the store is emptied, in the same order as in the
    // body test.
    objects.clear();
    groups.clear();
    gm->DeleteAll();
    gm->Lose();
  }
}

}  // namespace KORVEL_UNITY_ID
