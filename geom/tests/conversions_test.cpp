#include "geom/conversions.h"

#include <gtest/gtest.h>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <GProp_GProps.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <Geom_BSplineSurface.hxx>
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

namespace {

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
  new ATTRIB_RGB(body, rgb_color{0.2, 0.4, 0.6});
  COEDGE* coedge = body->wire()->coedge();
  api_add_generic_named_attribute(coedge, "ATTRIB_XACIS_NAME", "  front panel \t");
  api_add_generic_named_attribute(coedge, "ATTRIB_XACIS_LAYER", 7L);
  api_add_generic_named_attribute(coedge, "ATTRIB_XACIS_PICK", 1L);
  api_add_generic_named_attribute(coedge, "Keep", 3L);

  XacisAttributes a;
  EXPECT_EQ(unhookAttributes(coedge, a, true), 0);
  EXPECT_TRUE(a.hasName && a.hasLayer && a.hasColor);
  EXPECT_EQ(a.name, "FRONT_PANEL");
  EXPECT_EQ(a.layer, 7);
  EXPECT_DOUBLE_EQ(a.color.green, 0.4);  // from the body that owns the wire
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
  unhookAttributes(body, lower, false);
  EXPECT_EQ(lower.name, "Front_panel");
  EXPECT_EQ(find_leaf_attrib(body, ATTRIB_RGB::type_number()), nullptr);

  XacisAttributes none;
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
  EXPECT_EQ(convertVertex(v, out, true), 0);
  ASSERT_EQ(out.count(), 1);
  auto* p = dynamic_cast<APOINT*>(out[0]);
  ASSERT_NE(p, nullptr);
  EXPECT_DOUBLE_EQ(p->coords().z(), 3.0);
  EXPECT_EQ(NameOf(p), "TIP");
  ATTRIB_GEN_NAME* layer = nullptr;
  api_find_named_attribute(p, "Layer", layer);
  ASSERT_NE(dynamic_cast<ATTRIB_GEN_INTEGER*>(layer), nullptr);
  EXPECT_EQ(static_cast<ATTRIB_GEN_INTEGER*>(layer)->value(), 4);
  auto* rgb = dynamic_cast<ATTRIB_RGB*>(find_leaf_attrib(p, ATTRIB_RGB::type_number()));
  ASSERT_NE(rgb, nullptr);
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
    if (rational) c->SetWeight(2, 1.7);
    bs3_curve curve = bs3_curve_of(c);
    kvs_geometry_object record{};
    ASSERT_EQ(bs3CurveToKgsBSplineCurve(curve, &record), 1);
    const tBSplineCurve& b = record.data.bsplineCurve;
    EXPECT_EQ(record.type, GT_BSPLINE_CURVE);
    EXPECT_EQ(b.bspType, rational ? BT_RATIONAL : BT_POLYNOMIAL);
    EXPECT_EQ(b.order, 4);
    EXPECT_EQ(b.numOfKnots, 9);
    EXPECT_EQ(b.numOfControlPts, 5);
    EXPECT_EQ(b.tmin, 0.0);
    EXPECT_EQ(b.tmax, 1.0);
    EXPECT_EQ(b.knots[4], 0.37);
    EXPECT_EQ(b.weights[1], rational ? 1.7 : 1.0);
    EXPECT_EQ(b.weights[0], 1.0);
    EXPECT_EQ(b.controlPts[4].x, c->Pole(5).X());
    EXPECT_EQ(DestroyGeoObjCont(&record), 0);
    bs3_curve_delete(curve);
  }
  kvs_geometry_object record{};
  EXPECT_EQ(bs3CurveToKgsBSplineCurve(nullptr, &record), 0);
  EXPECT_EQ(record.type, 0);
}

// ---------------------------------------------------------------- whole conversions

double Area(const TopoDS_Shape& s) {
  GProp_GProps p;
  BRepGProp::SurfaceProperties(s, p, 1e-9);
  return p.Mass();
}

// Flattens a record's knot vector into Open CASCADE's knots and counts.
void Knots(const double* flat, int n, TColStd_Array1OfReal*& k, TColStd_Array1OfInteger*& m) {
  std::vector<double> ks;
  std::vector<int> ms;
  for (int i = 0; i < n; ++i) {
    if (!ks.empty() && flat[i] == ks.back())
      ++ms.back();
    else {
      ks.push_back(flat[i]);
      ms.push_back(1);
    }
  }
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
      const t3DPoint& p = b.controlPts[i][j];
      poles(i + 1, j + 1) = gp_Pnt(p.x, p.y, p.z);
      weights(i + 1, j + 1) = b.weights[i][j];
    }
  TColStd_Array1OfReal *uk, *vk;
  TColStd_Array1OfInteger *um, *vm;
  Knots(b.knotsU, b.numOfKnotsU, uk, um);
  Knots(b.knotsV, b.numOfKnotsV, vk, vm);
  Handle(Geom_BSplineSurface) s =
      new Geom_BSplineSurface(poles, weights, *uk, *vk, *um, *vm, b.ordU - 1, b.ordV - 1);
  delete uk;
  delete vk;
  delete um;
  delete vm;
  return s;
}

TopoDS_Shape Sheet() {
  TopoDS_Shape box = BRepPrimAPI_MakeBox(2.0, 3.0, 4.0).Shape();
  TopTools_IndexedMapOfShape faces;
  TopExp::MapShapes(box, TopAbs_FACE, faces);
  BRepBuilderAPI_Sewing sew;
  for (int i : {1, 3, 5}) sew.Add(faces(i));
  sew.Perform();
  return sew.SewedShape();
}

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
  const TopoDS_Shape shape = GetParam().make();
  ENTITY* body = nullptr;
  ASSERT_TRUE(entity_of_occt(shape, body).ok());
  api_add_generic_named_attribute(body, "ATTRIB_XACIS_NAME", " wing panel ");
  api_add_generic_named_attribute(body, "ATTRIB_XACIS_LAYER", 12L);
  api_add_generic_named_attribute(body, "ATTRIB_XACIS_ID", 99L);
  new ATTRIB_RGB(body, rgb_color{0.25, 0.5, 0.75});
  TopTools_IndexedMapOfShape sf;
  TopExp::MapShapes(shape, TopAbs_FACE, sf);
  const int faces = sf.Extent();

  ENTITY_LIST in, out;
  in.add(body);
  EXPECT_EQ(convert2korvel(in, out, true), 0);
  EXPECT_EQ(in.count(), 0);
  // The flat list: group, then per face its surface, coedges and the face.
  // One face takes the body's name and needs no group.
  ASSERT_GT(out.count(), 0);
  auto* group = dynamic_cast<SPAGROUP*>(out[0]);
  EXPECT_EQ(group != nullptr, faces >= 2);
  if (group != nullptr) {
    EXPECT_EQ(NameOf(group), "WING_PANEL");
    EXPECT_EQ(group->member_count(), faces);
  }
  int face_index = 0;
  double area = 0.0;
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
      EXPECT_EQ(NameOf(f), faces >= 2 ? "WING_PANEL(" + std::to_string(face_index) + ")"
                                      : std::string("WING_PANEL"));
      ++face_index;
      EXPECT_TRUE(f->double_sided());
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
  EXPECT_NEAR(area, Area(shape), 1e-6 * Area(shape));

  // Registered in the store: the records evaluate like the entities.
  GEOMETRY_MANAGER* gm = GEOMETRY_MANAGER::Exemplar("korvel.jou");
  ID_ptr_list objects, groups;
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
      const double u = u0 + (u1 - u0) * ((k * 37) % 100) / 99.0, v = v0 + (v1 - v0) * k / 99.0;
      const SPAposition want = bs3_surface_eval(spline->def(), SPApar_pos(u, v));
      EXPECT_LT(from_record->Value(u, v).Distance(gp_Pnt(want.x(), want.y(), want.z())), 1e-9);
    }
    DestroyGeoObjCont(&record);
  }
  EXPECT_EQ(surfaces, faces);
  EXPECT_EQ(face_records, faces);
  // By identifier: deleting a face takes its curves along.
  std::vector<unsigned long> ids;
  for (const ID_ptr& p : groups) ids.push_back(p->Identifier());
  for (const ID_ptr& p : objects) ids.push_back(p->Identifier());
  objects.clear();
  groups.clear();
  for (unsigned long id : ids)
    if (gm->Id(id) != nullptr) gm->DeleteObject(id);
  gm->Lose();
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, ConvertBodies,
    ::testing::Values(BodyCase{"box", [] { return BRepPrimAPI_MakeBox(1, 2, 3).Shape(); }},
                      BodyCase{"sheet", Sheet},
                      BodyCase{"cylinder",
                               [] { return BRepPrimAPI_MakeCylinder(2.0, 5.0).Shape(); }},
                      BodyCase{"torus", [] { return BRepPrimAPI_MakeTorus(5.0, 1.5).Shape(); }}),
    [](const ::testing::TestParamInfo<BodyCase>& i) { return std::string(i.param.name); });

}  // namespace
