#include "geom/conversions.h"

#include <cctype>
#include <cstring>
#include <vector>

#include "base/memory.h"
#include "platform/modeller/construct.h"

namespace {

const char* const kXacis[] = {
    "ATTRIB_XACIS_NAME",       "ATTRIB_XACIS_LAYER",    "ATTRIB_XACIS_ID",
    "ATTRIB_XACIS_LAYER_NAME", "ATTRIB_XACIS_LINEFONT", "ATTRIB_XACIS_LINEWEIGHT",
    "ATTRIB_XACIS_PICK",       "ATTRIB_XACIS_SHOW",     "ATTRIB_XACIS_THICKNESS"};

double Clamp01(double v) { return v < 0.0 ? 0.0 : v > 1.0 ? 1.0 : v; }

std::string CleanName(const std::string& raw, bool upper) {
  std::size_t b = 0, e = raw.size();
  while (b < e && std::isspace(static_cast<unsigned char>(raw[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(raw[e - 1]))) --e;
  std::string name = raw.substr(b, e - b);
  for (char& c : name) {
    if (upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (c == ' ') c = '_';
  }
  return name;
}

}  // namespace

void removeXacisAttributes(ENTITY* entity) {
  if (entity == nullptr) return;
  for (const char* name : kXacis) api_remove_generic_named_attribute(entity, name);
}

int unhookAttributes(ENTITY* entity, XacisAttributes& attributes, bool upperNames) {
  attributes = XacisAttributes();
  if (entity == nullptr) return 1;
  ATTRIB_GEN_NAME* a = nullptr;
  if (api_find_named_attribute(entity, "ATTRIB_XACIS_NAME", a).ok())
    if (auto* s = dynamic_cast<ATTRIB_GEN_STRING*>(a)) {
      attributes.name = CleanName(s->string_value(), upperNames);
      attributes.hasName = true;
    }
  a = nullptr;
  if (api_find_named_attribute(entity, "ATTRIB_XACIS_LAYER", a).ok())
    if (auto* i = dynamic_cast<ATTRIB_GEN_INTEGER*>(a)) {
      attributes.layer = i->value();
      attributes.hasLayer = true;
    }
  bool found = false;
  rgb_color color;
  if (api_rh_get_entity_rgb(entity, color, true, found).ok() && found) {
    attributes.color = color;
    attributes.hasColor = true;
  }
  removeXacisAttributes(entity);
  if (auto* rgb = find_leaf_attrib(entity, ATTRIB_RGB::type_number())) {
    rgb->unhook();
    rgb->lose();
  }
  return 0;
}

void attachAttributes(ENTITY* entity, const XacisAttributes& attributes) {
  if (entity == nullptr) return;
  if (attributes.hasName)
    api_add_generic_named_attribute(entity, "Name", attributes.name.c_str(), SplitKeep,
                                    MergeKeepKept, TransIgnore, CopyCopy);
  if (attributes.hasLayer)
    api_add_generic_named_attribute(entity, "Layer", attributes.layer, SplitKeep, MergeKeepKept,
                                    TransIgnore, CopyCopy);
  if (attributes.hasColor) {
    const rgb_color c{Clamp01(attributes.color.red), Clamp01(attributes.color.green),
                      Clamp01(attributes.color.blue)};
    if (auto* old = find_leaf_attrib(entity, ATTRIB_RGB::type_number())) {
      old->unhook();
      old->lose();
    }
    new ATTRIB_RGB(entity, c);
  }
}

int convertVertex(VERTEX* vertex, ENTITY_LIST& out, bool upperNames) {
  XacisAttributes attributes;
  if (unhookAttributes(vertex, attributes, upperNames) != 0 || vertex->geometry() == nullptr)
    return 1;
  auto* point = new APOINT(vertex->geometry()->coords());
  attachAttributes(point, attributes);
  out.add(point);
  return 0;
}

int bs3CurveToKgsBSplineCurve(bs3_curve curve, kvs_geometry_object* record) {
  if (record == nullptr) return 0;
  int degree = 0;
  bool rational = false;
  std::vector<SPAposition> points;
  std::vector<double> weights, knots;
  if (!bs3_curve_to_array(curve, degree, rational, points, weights, knots)) return 0;
  const int order = degree + 1;
  const int numKnots = static_cast<int>(knots.size());
  const int numPoints = static_cast<int>(points.size());
  // The full knot vector holds order more knots than there are points.
  if (numPoints == 0 || numPoints != numKnots - order) return 0;
  tBSplineCurve& b = record->data.bsplineCurve;
  record->type = GT_BSPLINE_CURVE;
  b.bspType = rational ? BT_RATIONAL : BT_POLYNOMIAL;
  b.order = order;
  b.numOfKnots = numKnots;
  b.knots = static_cast<double*>(MemAlloc0F2(sizeof(double) * static_cast<std::size_t>(numKnots),
                                             "conversions.cxx", __LINE__));
  std::memcpy(b.knots, knots.data(), sizeof(double) * static_cast<std::size_t>(numKnots));
  b.numOfControlPts = numPoints;
  b.controlPts = static_cast<t3DPoint*>(MemAlloc0F2(
      sizeof(t3DPoint) * static_cast<std::size_t>(numPoints), "conversions.cxx", __LINE__));
  b.weights = static_cast<double*>(MemAlloc0F2(sizeof(double) * static_cast<std::size_t>(numPoints),
                                               "conversions.cxx", __LINE__));
  for (int i = 0; i < numPoints; ++i) {
    b.controlPts[i] = t3DPoint{points[i].x(), points[i].y(), points[i].z()};
    b.weights[i] = rational ? weights[i] : 1.0;
  }
  b.tmin = b.knots[order - 1];
  b.tmax = b.knots[numKnots - order];
  return 1;
}
