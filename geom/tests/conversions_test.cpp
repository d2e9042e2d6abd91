#include "geom/conversions.h"

#include <gtest/gtest.h>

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

}  // namespace
