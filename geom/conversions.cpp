#include "geom/conversions.h"

#include <cctype>
#include <cstring>
#include <vector>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <utility>

#include "base/memory.h"
#include "geom/checkface.h"
#include "geom/entity_refs.h"
#include "geom/layers.h"
#include "platform/modeller/bodies.h"
#include "platform/modeller/construct.h"
#include "platform/modeller/operations.h"
#include "platform/modeller/queries.h"
#include "platform/modeller/transform.h"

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

namespace {

bool HasNamed(const ENTITY* e, const char* name) {
  ATTRIB_GEN_NAME* a = nullptr;
  return api_find_named_attribute(e, name, a).ok() && a != nullptr;
}

// An edge that no coedge uses is deleted; one that a coedge uses stays for
// its owner.
void Release(EDGE* edge) {
  if (edge != nullptr && edge->coedge() == nullptr) api_del_entity(edge);
}

// Takes the curve entity away from its edge: a free curve as the store
// holds it (no users).
CURVE* TakeCurve(EDGE* edge) {
  CURVE* c = edge->geometry();
  c->add();
  edge->set_geometry(nullptr);
  c->remove(false);
  return c;
}

// The plane of a planar spline face bounded by four edges whose ends lie
// 2091.2743 apart (a face a translator made for a plane).
bool SquarePlaneOfFace(const FACE* face, SPAposition& root, SPAunit_vector& normal) {
  const auto* spline = dynamic_cast<const SPLINE*>(face->geometry());
  if (spline == nullptr || spline->def() == nullptr) return false;
  ENTITY_LIST edges;
  api_get_edges(const_cast<FACE*>(face), edges);
  if (edges.count() != 4) return false;
  for (ENTITY* e = edges.first(); e != nullptr; e = edges.next()) {
    const auto* edge = static_cast<EDGE*>(e);
    if (edge->start() == nullptr || edge->end() == nullptr ||
        edge->start()->geometry() == nullptr || edge->end()->geometry() == nullptr)
      return false;
    const double d =
        distance_to_point(edge->start()->geometry()->coords(), edge->end()->geometry()->coords());
    if (std::fabs(d - 2091.2743) > 0.0001) return false;
  }
  return bs3_surface_planar(spline->def(), root, normal);
}

bool Convertible(const SURFACE* s) {
  return is_kind<PLANE>(s) || is_kind<SPLINE>(s) || is_kind<CONE>(s) || is_kind<TORUS>(s) ||
         is_kind<SPHERE>(s);
}

// The parameters of the coedge's curve at its start and end, in the order
// the coedge runs.
void CoedgeRange(const COEDGE* c, double& lower, double& upper) {
  const EDGE* e = c->edge();
  const double lo = std::min(e->start_param(), e->end_param());
  const double hi = std::max(e->start_param(), e->end_param());
  const bool backwards = e->sense() != c->sense();
  lower = backwards ? hi : lo;
  upper = backwards ? lo : hi;
}

}  // namespace

int convertEdge(EDGE* edge, ENTITY_LIST& out, ENTITY*& result, bool upperNames, EDGE** keptEdge) {
  result = nullptr;
  if (keptEdge != nullptr) *keptEdge = nullptr;
  if (edge == nullptr || edge->geometry() == nullptr) return 0;
  XacisAttributes attributes;
  unhookAttributes(edge, attributes, upperNames);
  CURVE* curve = edge->geometry();
  const double lo = std::min(edge->start_param(), edge->end_param());
  const double hi = std::max(edge->start_param(), edge->end_param());
  const auto* ellipse = dynamic_cast<const ELLIPSE*>(curve);
  if (is_kind<STRAIGHT>(curve)) {
    if (edge->start() == nullptr || edge->end() == nullptr ||
        edge->start()->geometry() == nullptr || edge->end()->geometry() == nullptr)
      return 0;
    EDGE* line = nullptr;
    const SPAposition a = edge->start()->geometry()->coords();
    const SPAposition b = edge->end()->geometry()->coords();
    if (!api_mk_ed_line(a, b, line).ok()) return 0;
    result = line;
  } else if (ellipse != nullptr && std::fabs(ellipse->radius_ratio() - 1.0) < 0.01) {
    EDGE* copy = nullptr;
    if (!api_edge(edge, copy).ok()) return 0;
    result = copy;
  } else if (ellipse != nullptr || is_kind<INTCURVE>(curve)) {
    const auto* ic = dynamic_cast<const INTCURVE*>(curve);
    bool whole = false;
    if (ic != nullptr && ic->def() != nullptr) {
      const SPAinterval r = bs3_curve_range(ic->def());
      whole = std::fabs(r.start_pt() - lo) <= SPAresnor && std::fabs(r.end_pt() - hi) <= SPAresnor;
    }
    if (whole) {
      result = TakeCurve(edge);
    } else {
      bs3_curve part = bs3_curve_make_cur(curve, SPAinterval(lo, hi), 0.0);
      EDGE* helper = nullptr;
      const outcome made = api_mk_ed_bs3_curve(part, helper);
      bs3_curve_delete(part);
      if (!made.ok()) return 0;
      result = TakeCurve(helper);
      api_del_entity(helper);
    }
  } else {
    return 0;
  }
  if (keptEdge != nullptr)
    *keptEdge = edge;
  else
    Release(edge);
  attachAttributes(result, attributes);
  out.add(result);
  return 0;
}

int convertWireList(BODY* body, ENTITY_LIST& out, bool upperNames) {
  if (body == nullptr) return 1;
  XacisAttributes attributes;
  unhookAttributes(body, attributes, upperNames);
  ENTITY_LIST wires, edges;
  if (!api_get_wires(body, wires).ok() || !api_get_edges(body, edges).ok()) return 1;
  SPAGROUP* group = nullptr;
  if (edges.count() >= 2) {
    group = new SPAGROUP();
    if (attributes.hasName)
      api_add_generic_named_attribute(group, "Name", attributes.name.c_str(), SplitKeep,
                                      MergeKeepKept, TransIgnore, CopyCopy);
    out.add(group);
  }
  for (ENTITY* e = edges.first(); e != nullptr; e = edges.next()) {
    ENTITY* result = nullptr;
    EDGE* kept = nullptr;
    convertEdge(static_cast<EDGE*>(e), out, result, upperNames, &kept);
    if (result == nullptr) continue;
    XacisAttributes fill;
    fill.name = attributes.name;
    fill.layer = attributes.layer;
    fill.hasName = attributes.hasName && !HasNamed(result, "Name");
    fill.hasLayer = attributes.hasLayer && !HasNamed(result, "Layer");
    bool found = false;
    rgb_color own;
    if (api_rh_get_entity_rgb(result, own, true, found).ok() && found) {
      fill.color = own;
      fill.hasColor = true;
    } else if (attributes.hasColor) {
      fill.color = attributes.color;
      fill.hasColor = true;
    }
    attachAttributes(result, fill);
    if (group != nullptr) api_ct_add_to_group(result, group);
  }
  // The kept edges go with the body.
  api_del_entity(body);
  return 0;
}

int convertSurface(FACE* face, ENTITY_LIST& out, bool upperNames) {
  if (face == nullptr || face->geometry() == nullptr) return 0;
  XacisAttributes attributes;
  unhookAttributes(face, attributes, upperNames);
  SURFACE* made = nullptr;
  const SURFACE* s = face->geometry();
  if (const auto* plane = dynamic_cast<const PLANE*>(s)) {
    made = new PLANE(plane->root_point(), SPAunit_vector(plane->normal()));
  } else if (const auto* spline = dynamic_cast<const SPLINE*>(s)) {
    if (spline->def() == nullptr) return 0;
    made = new SPLINE(bs3_surface_copy(spline->def()));
  } else if (is_kind<CONE>(s) || is_kind<TORUS>(s) || is_kind<SPHERE>(s)) {
    ENTITY* converted = nullptr;
    const outcome r = api_convert_to_spline(face, converted);
    if (!r.ok()) return r.error_number();
    const auto* cf = dynamic_cast<const FACE*>(converted);
    const auto* spline = cf != nullptr ? dynamic_cast<const SPLINE*>(cf->geometry()) : nullptr;
    if (spline != nullptr && spline->def() != nullptr)
      made = new SPLINE(bs3_surface_copy(spline->def()));
    api_del_entity(converted);
    if (made == nullptr) return 0;
  } else {
    return 0;
  }
  attachAttributes(made, attributes);
  out.add(made);
  return 0;
}

int convertFace(FACE*& face, ENTITY_LIST& out, bool upperNames, const char* name, long layer,
                const rgb_color& color, bool hasName, bool hasLayer, bool hasColor) {
  if (face == nullptr || face->geometry() == nullptr) return 0;
  XacisAttributes defaults;
  if (hasName && name != nullptr) {
    defaults.name = name;
    defaults.hasName = true;
  }
  if (hasLayer) {
    defaults.layer = layer;
    defaults.hasLayer = true;
  }
  if (hasColor) {
    defaults.color = color;
    defaults.hasColor = true;
  }
  XacisAttributes own;
  unhookAttributes(face, own, upperNames);
  XacisAttributes effective = defaults;
  if (own.hasName) {
    effective.name = own.name;
    effective.hasName = true;
  }
  if (own.hasLayer) {
    effective.layer = own.layer;
    effective.hasLayer = true;
  }
  if (own.hasColor) {
    effective.color = own.color;
    effective.hasColor = true;
  }
  auto drop = [&face]() {
    api_del_entity(face);
    face = nullptr;
  };
  SPAposition root;
  SPAunit_vector normal;
  if (SquarePlaneOfFace(face, root, normal)) {
    auto* plane = new PLANE(root, normal);
    attachAttributes(plane, defaults);
    out.add(plane);
    drop();
    return 0;
  }
  if (!Convertible(face->geometry())) {
    drop();
    return 0;
  }
  XacisAttributes surface_attributes;
  unhookAttributes(face->geometry(), surface_attributes, upperNames);
  surface_attributes.hasName = false;  // the surface is named "BASESUR"
  if (const auto* spline = dynamic_cast<const SPLINE*>(face->geometry())) {
    if (spline->def() == nullptr) {
      drop();
      return 0;
    }
  } else {
    ENTITY* converted = nullptr;
    const outcome r = api_convert_to_spline(face, converted);
    if (!r.ok()) {
      drop();
      return r.error_number();
    }
    api_del_entity(face);
    face = dynamic_cast<FACE*>(converted);
    if (face == nullptr) {
      api_del_entity(converted);
      return 0;
    }
  }
  for (LOOP* l = face->loop(); l != nullptr; l = l->next()) {
    if (l->start() == nullptr) {
      drop();
      return 0;
    }
    const COEDGE* c = l->start();
    do {
      if (c->geometry() == nullptr || c->edge() == nullptr) {
        drop();
        return 0;
      }
      c = c->next();
    } while (c != nullptr && c != l->start());
  }
  // Every curve on the surface becomes a store object of its own, with an
  // edge of its own: a seam's second coedge gets a copy of the edge.
  {
    std::unordered_set<const EDGE*> used;
    for (LOOP* l = face->loop(); l != nullptr; l = l->next()) {
      COEDGE* c = l->start();
      do {
        c->set_partner(nullptr);
        if (!used.insert(c->edge()).second) {
          EDGE* copy = nullptr;
          if (api_edge(c->edge(), copy).ok()) {
            copy->set_coedge(c);
            c->set_edge(copy);
          }
        }
        c = c->next();
      } while (c != nullptr && c != l->start());
    }
  }
  SURFACE* surface = face->geometry();
  api_add_generic_named_attribute(surface, "Name", "BASESUR", SplitKeep, MergeKeepKept, TransIgnore,
                                  CopyCopy);
  attachAttributes(surface, surface_attributes);
  out.add(surface);
  for (LOOP* l = face->loop(); l != nullptr; l = l->next()) {
    COEDGE* c = l->start();
    do {
      XacisAttributes ca;
      unhookAttributes(c, ca, upperNames);
      removeXacisAttributes(c->edge());
      double lower = 0.0, upper = 0.0;
      CoedgeRange(c, lower, upper);
      attachAttributes(c, ca);
      api_add_generic_named_attribute(c, "curveOnSurfaceLower", lower, SplitKeep, MergeKeepKept,
                                      TransIgnore, CopyCopy);
      api_add_generic_named_attribute(c, "curveOnSurfaceUpper", upper, SplitKeep, MergeKeepKept,
                                      TransIgnore, CopyCopy);
      out.add(c);
      c = c->next();
    } while (c != nullptr && c != l->start());
    removeXacisAttributes(l);
    if (l->next() == face->loop()) break;
  }
  attachAttributes(face, effective);
  face->set_shell(nullptr);
  face->set_subshell(nullptr);
  face->set_next(nullptr);
  face->set_sides(true, false);
  checkKorvelFace(face, true);
  out.add(face);
  return 0;
}

namespace {

int ConvertBodyFaces(BODY* converted, ENTITY_LIST& out, bool upperNames) {
  ENTITY_LIST faces;
  if (!api_get_faces(converted, faces).ok()) return 1;
  XacisAttributes attributes;
  unhookAttributes(converted, attributes, upperNames);
  SPAGROUP* group = nullptr;
  if (faces.count() >= 2) {
    group = new SPAGROUP();
    if (attributes.hasName)
      api_add_generic_named_attribute(group, "Name", attributes.name.c_str(), SplitKeep,
                                      MergeKeepKept, TransIgnore, CopyCopy);
    out.add(group);
  }
  int i = 0;
  for (ENTITY* e = faces.first(); e != nullptr; e = faces.next(), ++i) {
    std::string face_name = attributes.name;
    if (attributes.hasName && faces.count() >= 2)
      face_name = attributes.name + "(" + std::to_string(i) + ")";
    ENTITY* copy = nullptr;
    if (!api_copy_entity_contents(e, copy).ok()) continue;
    FACE* face = static_cast<FACE*>(copy);
    convertFace(face, out, upperNames, face_name.c_str(), attributes.layer, attributes.color,
                attributes.hasName, attributes.hasLayer, attributes.hasColor);
    if (group != nullptr && face != nullptr) api_ct_add_to_group(face, group);
  }
  return 0;
}

}  // namespace

int convertBody(BODY*& body, ENTITY_LIST& out, bool upperNames) {
  if (body == nullptr) return 1;
  ENTITY* converted = nullptr;
  BODY* work = body;
  if (api_convert_to_spline(body, converted).ok() && is_kind<BODY>(converted)) {
    api_del_entity(body);
    body = nullptr;
    work = static_cast<BODY*>(converted);
  } else if (converted != nullptr) {
    api_del_entity(converted);
  }
  const int r = ConvertBodyFaces(work, out, upperNames);
  api_del_entity(work);
  body = nullptr;
  return r;
}

namespace {

// A B-spline surface of its own (a store's surface object) joins the flat
// list with its attributes.
void ConvertSpline(SPLINE* spline, ENTITY_LIST& out, bool upperNames) {
  if (spline->def() == nullptr || out.lookup(spline) >= 0) return;
  XacisAttributes attributes;
  unhookAttributes(spline, attributes, upperNames);
  attachAttributes(spline, attributes);
  out.add(spline);
}

// A curve on a B-spline surface that bounds no face (a store's free curve
// on surface) joins the flat list with the surface it lies on.
void ConvertFreeCurveOnSurface(COEDGE* coedge, ENTITY_LIST& out, bool upperNames) {
  // The owner may have gone with a face the conversion dropped (a damaged
  // ring leaves some of its coedges behind).
  ENTITY* owner = coedge->owner();
  if (owner == nullptr || entity_serial(owner) == 0) return;
  auto* spline = dynamic_cast<SPLINE*>(owner);
  if (spline == nullptr || spline->def() == nullptr || coedge->geometry() == nullptr ||
      coedge->geometry()->def() == nullptr || coedge->edge() == nullptr ||
      coedge->edge()->geometry() == nullptr || out.lookup(coedge) >= 0)
    return;
  ConvertSpline(spline, out, upperNames);
  XacisAttributes attributes;
  unhookAttributes(coedge, attributes, upperNames);
  removeXacisAttributes(coedge->edge());
  attachAttributes(coedge, attributes);
  out.add(coedge);
}

// Frees the given entities that nothing of out holds or names, with what
// goes with them; the number freed.
int FreePassedOver(const std::vector<ENTITY*>& candidates, const ENTITY_LIST& out) {
  ENTITY_LIST held;
  for (int i = 0; i < out.count(); ++i)
    if (out[i] != nullptr && out[i] != LIST_ENTRY_DELETED) held.add(out[i]);
  for (int i = 0; i < held.count(); ++i) held[i]->copy_scan(held, SCAN_DELETE);
  std::unordered_set<const ENTITY*> named;
  AllEntityRefs refs(named);
  for (int i = 0; i < held.count(); ++i) {
    named.insert(held[i]);
    if (held[i]->attrib() != nullptr) named.insert(held[i]->attrib());
    held[i]->all_fields(refs);
  }
  ENTITY_LIST gone;
  for (ENTITY* e : candidates) {
    // The layer names a restore installs are the store's.
    if (named.count(e) != 0 || e->owner() != nullptr || is_kind<NAMEDLAYERS>(e)) continue;
    ENTITY_LIST scan;
    scan.add(e);
    for (int i = 0; i < scan.count(); ++i) scan[i]->delete_scan(scan);
    // Neither held nor holding: freeing it must not release a use of
    // geometry out keeps.
    std::unordered_set<const ENTITY*> uses;
    AllEntityRefs used(uses);
    bool alone = true;
    for (int i = 0; i < scan.count() && alone; ++i) {
      alone = named.count(scan[i]) == 0;
      scan[i]->all_fields(used);
    }
    for (const ENTITY* u : uses)
      if (alone && held.lookup(u) >= 0) alone = false;
    if (alone) gone.add(e);
  }
  const int freed = gone.count();
  api_del_entity_list(gone);
  return freed;
}

}  // namespace

int convert2korvel(ENTITY_LIST& in, ENTITY_LIST& out, bool upperNames, int* passedOver) {
  if (passedOver != nullptr) *passedOver = 0;
  // A conversion frees some entities of the list (a face's old surface and
  // curves): only those still alive are visited.
  std::vector<std::pair<ENTITY*, std::uint64_t>> given;
  for (int i = 0; i < in.count(); ++i)
    if (in[i] != nullptr && in[i] != LIST_ENTRY_DELETED)
      given.emplace_back(in[i], entity_serial(in[i]));
  auto alive = [](const std::pair<ENTITY*, std::uint64_t>& g) {
    return entity_serial(g.first) == g.second;
  };
  for (const auto& g : given) {
    if (!alive(g)) continue;
    ENTITY* e = g.first;
    if (auto* edge = dynamic_cast<EDGE*>(e)) {
      ENTITY* result = nullptr;
      convertEdge(edge, out, result, upperNames, nullptr);
    } else if (auto* face = dynamic_cast<FACE*>(e)) {
      if (face->loop() != nullptr) {
        convertFace(face, out, upperNames, nullptr, -1, rgb_color{1.0, 1.0, 1.0}, false, false,
                    false);
      } else {
        convertSurface(face, out, upperNames);
        if (face->owner() == nullptr) api_del_entity(face);
      }
    } else if (auto* body = dynamic_cast<BODY*>(e)) {
      const SHELL* shell = body->lump() != nullptr ? body->lump()->shell() : nullptr;
      if (shell != nullptr && shell->wire() != nullptr) {
        convertWireList(body, out, upperNames);
      } else if (body->wire() != nullptr && body->lump() == nullptr) {
        convertWireList(body, out, upperNames);
      } else {
        convertBody(body, out, upperNames);
      }
    } else if (auto* vertex = dynamic_cast<VERTEX*>(e)) {
      convertVertex(vertex, out, upperNames);
      if (vertex->edge() == nullptr) api_del_entity(vertex);
    } else if (auto* coedge = dynamic_cast<COEDGE*>(e)) {
      ConvertFreeCurveOnSurface(coedge, out, upperNames);
    } else if (auto* spline = dynamic_cast<SPLINE*>(e)) {
      ConvertSpline(spline, out, upperNames);
    }
  }
  // What became nothing of the flat list is freed rather than left behind.
  std::vector<ENTITY*> left;
  for (const auto& g : given)
    if (alive(g) && out.lookup(g.first) < 0) left.push_back(g.first);
  const int freed = FreePassedOver(left, out);
  if (passedOver != nullptr) *passedOver = freed;
  in.clear();
  return 0;
}
