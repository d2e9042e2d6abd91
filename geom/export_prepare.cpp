/*
 * Turns a list of store entities into vertices, edges, wires, sheets and faces, each carrying the
 * translator's form of its source's name, layer and colour. The list function passes every live
 * entry to Prepare, which picks a conversion by the entity's kind and returns null for what it
 * cannot convert. Null results are skipped, and a modeller error raised in Prepare costs just the
 * entity concerned. Attributes are set on a result before it joins the output list.
 */
#include "geom/export_prepare.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "geom/korvel_material_attrib.h"
#include "geom/modeller_services.h"
#include "platform/modeller/bodies.h"
#include "platform/modeller/facet.h"
#include "platform/modeller/kinds.h"
#include "platform/modeller/operations.h"
#include "platform/modeller/primitives.h"
#include "platform/modeller/queries.h"
#include "platform/modeller/transform.h"

int export_err = 0;

namespace {

// Half the side of the square of a plane, and the reach of a line beyond
// its root point or its one bound.
constexpr double kPlaneHalf = 1045.63715;
// Must stay twice kPlaneHalf, or the square is no longer centred on the root point. The import
// recognises a planar face of four edges by this length, so changing it breaks the way back to a
// plane.
constexpr double kPlaneSide = 2091.2743;
constexpr double kLineReach = 1000.0;

// A failed look-up and an absent attribute both give null, which the callers' dynamic_cast passes
// through, so one null test covers everything.
const ATTRIB_GEN_NAME* Named(const ENTITY* e, const char* name) {
  ATTRIB_GEN_NAME* a = nullptr;
  if (!api_find_named_attribute(e, name, a).ok()) return nullptr;
  return a;
}

bool OnConstructionLayer(const ENTITY* e) {
  const auto* layer = dynamic_cast<const ATTRIB_GEN_INTEGER*>(Named(e, "Layer"));
  return layer != nullptr && layer->value() == -99;
}

double Distance(const SPAposition& a, const SPAposition& b) {
  const SPAvector d = b - a;
  return std::sqrt(d % d);
}

VERTEX* NewVertex(const SPAposition& p) {
  APOINT* point = nullptr;
  api_create_point(p, point);
  return new VERTEX(point);
}

// A straight edge between new vertices on a copy of the line, cut to its
// bounds or to 1000 beyond its root point or its one bound.
ENTITY* PrepareStraight(const STRAIGHT* line) {
  const SPAposition& root = line->root_point();
  const SPAvector& dir = line->direction();
  const SPAinterval r = line->subset_range();
  double lo = -kLineReach, hi = kLineReach;
  // The kind names the side that is bounded. A line bounded below at 5 runs from 5 to 1005, one
  // bounded above at 5 from -995 to 5, and an unbounded one from -1000 to 1000.
  switch (curve_subsetted(line)) {
    case subset_kind::finite:
      lo = r.start_pt();
      hi = r.end_pt();
      break;
    case subset_kind::below:
      lo = r.start_pt();
      hi = lo + kLineReach;
      break;
    case subset_kind::above:
      hi = r.end_pt();
      lo = hi - kLineReach;
      break;
    case subset_kind::unbounded:
      break;
  }
  // Written as a negated comparison so that a NaN length is refused along with empty, reversed and
  // tiny ranges.
  if (!(hi - lo > SPAresabs)) return nullptr;
  auto* copy = new STRAIGHT(root, normalise(dir));
  return new EDGE(NewVertex(root + lo * dir), NewVertex(root + hi * dir), copy, false, lo, hi);
}

// A wire body through the polygon's corners, each once.
ENTITY* PreparePolygon(const LOOP* loop) {
  std::vector<SPAposition> corners;
  const COEDGE* first = loop->start();
  if (first == nullptr || first->start() == nullptr || first->start()->geometry() == nullptr)
    return nullptr;
  // The walk starts with the first coedge's start and then adds coedge ends. Each end is compared
  // with the last kept corner only, which drops zero-length sides but keeps the closing point: a
  // square A B C D gives the five positions A, B, C, D, A.
  corners.push_back(first->start()->geometry()->coords());
  const COEDGE* c = first;
  // An open chain ends at a null next, a closed one on returning to the first coedge. The guard
  // bounds the walk if the links form a ring that never comes back to it.
  for (long guard = 0; c != nullptr && guard < 10000000; ++guard) {
    const VERTEX* end = c->end();
    if (end != nullptr && end->geometry() != nullptr &&
        Distance(end->geometry()->coords(), corners.back()) >= SPAresabs)
      corners.push_back(end->geometry()->coords());
    c = c->next();
    if (c == first) break;
  }
  if (corners.size() < 2) return nullptr;
  BODY* body = nullptr;
  const outcome r = api_make_wire(nullptr, static_cast<int>(corners.size()), corners.data(), body);
  if (!r.ok()) {
    std::printf("\napi_make_wire failed.\n");
    printAcisErrorMessage(r.error_number());
    return nullptr;
  }
  ENTITY_LIST edges;
  api_get_edges(body, edges);
  // The edges get the polygon's attributes here; the body gets them later from
  // exportPrepareEntityList.
  for (ENTITY* e = edges.first(); e != nullptr; e = edges.next()) exportSetAttributes(loop, e);
  return body;
}

// The coedge's edge, or an edge on a curve interpolated from its
// parameter-space curve.  Raises the modeller's error after releasing what
// was made.
ENTITY* PrepareCoedge(COEDGE* coedge) {
  // An existing edge is handed out itself, not copied, so the attributes set afterwards land on
  // that very edge.
  if (coedge->edge() != nullptr) return coedge->edge();
  const PCURVE* p = coedge->geometry();
  if (p == nullptr || p->def() == nullptr || p->surface() == nullptr) return nullptr;
  bs3_curve curve = par_int_interp(p->def(), p->surface(), 2, 0.01);
  auto* intcurve = new INTCURVE(curve);
  EDGE* edge = nullptr;
  const outcome r = api_make_edge_from_curve(intcurve, edge);
  // The curve must be released before check_outcome, which raises on failure and would skip any
  // later clean-up.
  intcurve->lose();
  check_outcome(r);
  return edge;
}

// A square face of side 2091.2743 about the plane's root point.
ENTITY* PreparePlane(const PLANE* plane) {
  const SPAvector& n = plane->normal();
  // u and v are perpendicular unit vectors in the plane. Going back half a side along both puts
  // the corner where the root point becomes the centre of the square.
  const SPAunit_vector u = ortho_of(n);
  const SPAvector v = normalise(n) * u;
  const SPAposition corner = plane->root_point() - kPlaneHalf * u - kPlaneHalf * v;
  FACE* face = nullptr;
  const outcome r = api_face_plane(corner, kPlaneSide, kPlaneSide, &n, face);
  if (!r.ok()) {
    printAcisErrorMessage(r.error_number());
    return nullptr;
  }
  return face;
}

// A copy of the curve, so that the prepared objects do not share geometry
// with the entities they were made from (both lists are deleted on their
// own).
CURVE* CopyOf(CURVE* c) {
  ENTITY* copy = nullptr;
  if (!api_copy_entity(c, copy).ok()) return nullptr;
  return dynamic_cast<CURVE*>(copy);
}

// The first matching kind decides, and its failure returns null without trying the later ones.
// Kinds without a branch, such as groups, reach the final null.
ENTITY* Prepare(ENTITY* e) {
  if (const auto* p = dynamic_cast<const APOINT*>(e)) return NewVertex(p->coords());
  if (const auto* s = dynamic_cast<const STRAIGHT*>(e)) return PrepareStraight(s);
  if (const auto* l = dynamic_cast<const LOOP*>(e)) return PreparePolygon(l);
  if (const auto* edge = dynamic_cast<const EDGE*>(e)) {
    if (edge->start() == nullptr || edge->end() == nullptr ||
        edge->start()->geometry() == nullptr || edge->end()->geometry() == nullptr ||
        edge->geometry() == nullptr)
      return nullptr;
    // The curve is copied before any vertex is made, so a failed copy leaves nothing to release.
    CURVE* curve = CopyOf(edge->geometry());
    if (curve == nullptr) return nullptr;
    return new EDGE(NewVertex(edge->start()->geometry()->coords()),
                    NewVertex(edge->end()->geometry()->coords()), curve, edge->sense(),
                    edge->start_param(), edge->end_param());
  }
  if (auto* c = dynamic_cast<INTCURVE*>(e)) {
    if (c->def() == nullptr) return nullptr;
    const SPAinterval r = bs3_curve_range(c->def());
    CURVE* curve = CopyOf(c);
    if (curve == nullptr) return nullptr;
    // The vertices are evaluated at the ends of the B-spline's range and the same values become
    // the edge's parameters, with the sense forward, so points and parameters agree.
    return new EDGE(NewVertex(bs3_curve_eval(c->def(), r.start_pt())),
                    NewVertex(bs3_curve_eval(c->def(), r.end_pt())), curve, false, r.start_pt(),
                    r.end_pt());
  }
  if (const auto* s = dynamic_cast<const SPLINE*>(e)) {
    if (OnConstructionLayer(s)) return nullptr;
    BODY* body = nullptr;
    if (!api_make_spline(s, body).ok()) return nullptr;
    return body;
  }
  if (auto* c = dynamic_cast<COEDGE*>(e)) {
    if (OnConstructionLayer(c)) return nullptr;
    return PrepareCoedge(c);
  }
  if (is_kind<FACE>(e)) {
    ENTITY* copy = nullptr;
    if (!api_copy_entity(e, copy).ok()) return nullptr;
    return copy;
  }
  if (const auto* plane = dynamic_cast<const PLANE*>(e)) return PreparePlane(plane);
  return nullptr;
}

}  // namespace

void exportSetAttributes(const ENTITY* from, ENTITY* to) {
  if (from == nullptr || to == nullptr) return;
  if (const auto* name = dynamic_cast<const ATTRIB_GEN_STRING*>(Named(from, "Name")))
    api_add_generic_named_attribute(to, "ATTRIB_XACIS_NAME", name->string_value().c_str(),
                                    SplitKeep, MergeKeepKept, TransIgnore, CopyCopy);
  rgb_color color;
  bool hasColor = false;
  // The store's material takes precedence; a plain ATTRIB_RGB counts only when no material is
  // attached.
  if (const auto* m = dynamic_cast<const ATTRIB_KORVEL_MATERIAL*>(
          find_leaf_attrib(from, ATTRIB_KORVEL_MATERIAL::type_number()))) {
    color = m->color();
    hasColor = true;
  } else if (const auto* rgb = dynamic_cast<const ATTRIB_RGB*>(
                 find_leaf_attrib(from, ATTRIB_RGB::type_number()))) {
    color = rgb->color();
    hasColor = true;
  }
  if (hasColor) {
    // An old colour is detached and released first, so the new one does not stand beside it. This
    // matters for copied faces, which may already carry a colour. Without a source colour, the
    // target keeps what it has.
    if (auto* old = find_leaf_attrib(to, ATTRIB_RGB::type_number())) {
      old->unhook();
      old->lose();
    }
    new ATTRIB_RGB(to, color);
  }
  if (const auto* layer = dynamic_cast<const ATTRIB_GEN_INTEGER*>(Named(from, "Layer")))
    api_add_generic_named_attribute(to, "ATTRIB_XACIS_LAYER", layer->value(), SplitKeep,
                                    MergeKeepKept, TransIgnore, CopyCopy);
}

// Skipped entities leave no gap in the output: if the second of three gives nothing, the third
// follows the first directly, so positions in the two lists need not match.
int exportPrepareEntityList(const ENTITY_LIST& in, ENTITY_LIST& out) {
  export_err = 0;
  for (int i = 0; i < in.count(); ++i) {
    ENTITY* e = in[i];
    if (e == nullptr || e == LIST_ENTRY_DELETED) continue;
    ENTITY* prepared = nullptr;
    try {
      prepared = Prepare(e);
    } catch (const modeller_error& err) {
      // A curve on surface whose edge cannot be made is skipped; the rest
      // is prepared all the same.
      printAcisErrorMessageDeb(err.number);
      prepared = nullptr;
    }
    if (prepared == nullptr) continue;
    exportSetAttributes(e, prepared);
    out.add(prepared);
  }
  return export_err;
}
