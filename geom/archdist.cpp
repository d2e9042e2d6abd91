#include "geom/archdist.h"

#include <atomic>
#include <cmath>
#include <limits>
#include <map>
#include <utility>
#include <vector>

#include "geom/geom_manager.h"
#include "geom/gtmp_arch.h"
#include "geom/kgs_frame.h"
#include "geom/meshdist.h"
#include "geom/trianglemesh.h"
#include "platform/modeller/bodies.h"
#include "platform/modeller/construct.h"
#include "platform/modeller/operations.h"
#include "platform/modeller/queries.h"

namespace {

std::atomic<std::uint64_t> g_pairs{0};

enum class Class { none, analytic, general, mesh };

// The entity a record is measured as, and how.
struct Measuring {
  const ENTITY* entity = nullptr;
  int kind = KORVEL_NONE;
  Class cls = Class::none;
};

// Gives a curve on surface without an edge one, interpolated from its
// parameter-space curve (the coedge keeps it).
void GiveEdge(COEDGE* coedge) {
  const PCURVE* pc = coedge->geometry();
  if (pc == nullptr || pc->def() == nullptr || pc->surface() == nullptr) sys_error(BAD_GEOMETRY);
  bs3_curve c = par_int_interp(pc->def(), pc->surface(), 20, 0.01);
  auto* ic = new INTCURVE(c);
  EDGE* edge = nullptr;
  const outcome r = api_make_edge_from_curve(ic, edge);
  ic->lose();
  if (!r.ok()) sys_error(r.error_number());
  coedge->set_edge(edge);
  edge->set_coedge(coedge);
}

Measuring Prepare(const ID_ptr& p) {
  Measuring m;
  m.kind = p->Type();
  ENTITY* e = p->Entity();
  if (e == nullptr) return m;
  switch (m.kind) {
    case KORVEL_LINE:
    case KORVEL_PLANE:
    case KORVEL_PLANE_NO_ENTITY:
      if (is_kind<STRAIGHT>(e) || is_kind<PLANE>(e)) {
        m.entity = e;
        m.cls = Class::analytic;
      }
      return m;
    case KORVEL_POINT:
    case KORVEL_LINE_SEGMENT:
    case KORVEL_POLYGON:
    case KORVEL_CIRCLE:
    case KORVEL_BSPLINE_CURVE:
    case KORVEL_BSPLINE_SURFACE:
    case KORVEL_FACE:
    case KORVEL_SPHERE:
      // Points, curves and surfaces are measured as they are (the modeller's
      // distance takes them bounded by their own ranges).
      m.entity = e;
      m.cls = Class::general;
      return m;
    case KORVEL_CONS: {
      auto* c = dynamic_cast<COEDGE*>(e);
      if (c == nullptr) return m;
      if (c->edge() == nullptr) GiveEdge(c);
      m.entity = c->edge();
      m.cls = Class::general;
      return m;
    }
    case KORVEL_TRIANGLE_MESH:
      if (is_kind<TRIANGLEMESH>(e)) {
        m.entity = e;
        m.cls = Class::mesh;
      }
      return m;
    default:
      return m;
  }
}

struct Box {
  SPAposition lo, hi;
};

// B1: points and segments by their ends, general objects by the modeller's
// box grown by 10; lines, planes, meshes and the rest have none.
bool ObjectBox(const ID_ptr& p, Box& box) {
  try {
    const Measuring m = Prepare(p);
    if (m.entity == nullptr) return false;
    if (const auto* pt = dynamic_cast<const APOINT*>(m.entity)) {
      box.lo = box.hi = pt->coords();
      return true;
    }
    if (m.kind == KORVEL_LINE_SEGMENT) {
      const auto* e = dynamic_cast<const EDGE*>(m.entity);
      if (e != nullptr && e->start() && e->end() && e->start()->geometry() &&
          e->end()->geometry()) {
        const SPAposition a = e->start()->geometry()->coords(), b = e->end()->geometry()->coords();
        box.lo =
            SPAposition(std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::min(a.z(), b.z()));
        box.hi =
            SPAposition(std::max(a.x(), b.x()), std::max(a.y(), b.y()), std::max(a.z(), b.z()));
        return true;
      }
    }
    if (m.cls != Class::general) return false;
    SPAbox b;
    if (!api_get_entity_box(m.entity, b).ok() || b.empty()) return false;
    b = enlarge_box(b, 10.0);
    box.lo = SPAposition(b.x_range().start_pt(), b.y_range().start_pt(), b.z_range().start_pt());
    box.hi = SPAposition(b.x_range().end_pt(), b.y_range().end_pt(), b.z_range().end_pt());
    return std::isfinite(box.lo.x()) && std::isfinite(box.hi.x()) && std::isfinite(box.lo.y()) &&
           std::isfinite(box.hi.y()) && std::isfinite(box.lo.z()) && std::isfinite(box.hi.z());
  } catch (const modeller_error&) {
    return false;
  }
}

// B2: the distance between two boxes (0 where they overlap).
double BoxDistance(const Box& a, const Box& b) {
  double sum = 0.0;
  for (int i = 0; i < 3; ++i) {
    const double alo = a.lo.coordinate(i), ahi = a.hi.coordinate(i);
    const double blo = b.lo.coordinate(i), bhi = b.hi.coordinate(i);
    if (blo > ahi)
      sum += (blo - ahi) * (blo - ahi);
    else if (bhi < alo)
      sum += (alo - bhi) * (alo - bhi);
  }
  return std::sqrt(sum);
}

SPAposition Foot(const STRAIGHT* line, const SPAposition& p) {
  const SPAvector d = line->direction();
  return line->root_point() + (((p - line->root_point()) % d) / (d % d)) * d;
}

SPAposition ProjectOnPlane(const PLANE* plane, const SPAposition& p) {
  return proj_pt_to_plane(p, plane->root_point(), SPAunit_vector(plane->normal()));
}

bool Ok(const outcome& r) { return r.ok(); }

// Temporary entities released at the end of a method.
struct TempEdge {
  EDGE* edge = nullptr;
  TempEdge(const SPAposition& a, const SPAposition& b) {
    if (!api_mk_ed_line(a, b, edge).ok()) edge = nullptr;
  }
  ~TempEdge() {
    if (edge != nullptr) api_del_entity(edge);
  }
};

// L1.
bool LineLine(const STRAIGHT* a, const STRAIGHT* b, SPAposition& pa, SPAposition& pb) {
  double ta = 0.0, tb = 0.0;
  const bool met = closest_points(a->root_point(), a->direction(), b->root_point(), b->direction(),
                                  pa, ta, pb, tb);
  if (met && is_on_line(pb, a->root_point(), a->direction())) pb = pa;
  const SPAinterval ra = a->subset_range(), rb = b->subset_range();
  if (ra.finite_below() && ta < ra.start_pt()) {
    pa = a->eval_position(ra.start_pt());
    pb = Foot(b, pa);
  } else if (ra.finite_above() && ta > ra.end_pt()) {
    pa = a->eval_position(ra.end_pt());
    pb = Foot(b, pa);
  } else if (rb.finite_below() && tb < rb.start_pt()) {
    pb = b->eval_position(rb.start_pt());
    pa = Foot(a, pb);
  } else if (rb.finite_above() && tb > rb.end_pt()) {
    pb = b->eval_position(rb.end_pt());
    pa = Foot(a, pb);
  }
  return true;
}

// L3 (the line first).
bool LineSegment(const STRAIGHT* line, const EDGE* seg, SPAposition& pa, SPAposition& pb) {
  if (!seg->start() || !seg->end() || !seg->start()->geometry() || !seg->end()->geometry())
    return false;
  const SPAposition f0 = Foot(line, seg->start()->geometry()->coords());
  const SPAposition f1 = Foot(line, seg->end()->geometry()->coords());
  double d = 0.0;
  if (same_point(f0, f1, SPAresabs)) {
    pa = f0;
    return Ok(api_entity_point_distance(seg, f0, pb, d));
  }
  TempEdge edge(f0, f1);
  return edge.edge != nullptr && Ok(api_entity_entity_distance(edge.edge, seg, pa, pb, d));
}

// L4 (the line first).
bool LinePlane(const STRAIGHT* line, const PLANE* plane, SPAposition& pa, SPAposition& pb) {
  double t = 0.0;
  SPAposition x;
  if (!intersect_line_plane(line->root_point(), line->direction(), plane->root_point(),
                            plane->normal(), t, x)) {
    pa = line->root_point();
    pb = ProjectOnPlane(plane, pa);
    return true;
  }
  const SPAinterval r = line->subset_range();
  if (r.finite_below() && t < r.start_pt()) {
    pa = line->eval_position(r.start_pt());
    pb = ProjectOnPlane(plane, pa);
  } else if (r.finite_above() && t > r.end_pt()) {
    pa = line->eval_position(r.end_pt());
    pb = ProjectOnPlane(plane, pa);
  } else {
    pa = pb = x;
  }
  return true;
}

// L5 (the line first): the part of the line inside the other's grown box.
bool LineOther(const STRAIGHT* line, const ID_ptr& other, const ENTITY* entity, SPAposition& pa,
               SPAposition& pb) {
  Box box;
  if (!ObjectBox(other, box)) return false;
  struct Hit {
    double t;
    SPAposition p;
  };
  std::vector<Hit> hits;
  for (int axis = 0; axis < 3; ++axis)
    for (const SPAposition& corner : {box.lo, box.hi}) {
      // Each side's plane through three of its corners.
      SPAposition c1 = corner, c2 = corner, c3 = corner;
      const int u = (axis + 1) % 3, v = (axis + 2) % 3;
      c2.coordinate(u) =
          c2.coordinate(u) == box.lo.coordinate(u) ? box.hi.coordinate(u) : box.lo.coordinate(u);
      c3.coordinate(v) =
          c3.coordinate(v) == box.lo.coordinate(v) ? box.hi.coordinate(v) : box.lo.coordinate(v);
      SPAposition root;
      SPAunit_vector normal;
      if (!get_plane_from_points(c1, c2, c3, root, normal)) continue;
      double t = 0.0;
      SPAposition x;
      if (intersect_line_plane(line->root_point(), line->direction(), root, normal, t, x))
        hits.push_back({t, x});
    }
  if (hits.empty()) return false;
  const SPAinterval r = line->subset_range();
  for (Hit& h : hits) {
    if (r.finite_below() && h.t < r.start_pt()) {
      h.t = r.start_pt();
      h.p = line->eval_position(h.t);
    }
    if (r.finite_above() && h.t > r.end_pt()) {
      h.t = r.end_pt();
      h.p = line->eval_position(h.t);
    }
  }
  std::size_t lo = 0, hi = 0;
  for (std::size_t i = 1; i < hits.size(); ++i) {
    if (hits[i].t < hits[lo].t) lo = i;
    if (hits[i].t > hits[hi].t) hi = i;
  }
  double d = 0.0;
  if (lo == hi || same_point(hits[lo].p, hits[hi].p, SPAresabs)) {
    pa = hits[lo].p;
    return Ok(api_entity_point_distance(entity, pa, pb, d));
  }
  TempEdge edge(hits[lo].p, hits[hi].p);
  return edge.edge != nullptr && Ok(api_entity_entity_distance(edge.edge, entity, pa, pb, d));
}

// Q1.
bool PlanePlane(const PLANE* a, const PLANE* b, SPAposition& pa, SPAposition& pb) {
  if (same_vector(a->normal(), b->normal(), SPAresabs)) {
    pa = a->root_point();
    pb = ProjectOnPlane(b, pa);
    return true;
  }
  SPAvector dir;
  if (!intersect_plane_plane(a->root_point(), a->normal(), b->root_point(), b->normal(), pa, dir))
    return false;
  pb = pa;
  return true;
}

// Q3 (the plane first).
bool PlaneSegment(const PLANE* plane, const EDGE* seg, SPAposition& pa, SPAposition& pb) {
  if (!seg->start() || !seg->end() || !seg->start()->geometry() || !seg->end()->geometry())
    return false;
  const SPAposition p0 = ProjectOnPlane(plane, seg->start()->geometry()->coords());
  const SPAposition p1 = ProjectOnPlane(plane, seg->end()->geometry()->coords());
  double d = 0.0;
  if (same_point(p0, p1, SPAresabs)) {
    pa = p0;
    return Ok(api_entity_point_distance(seg, p0, pb, d));
  }
  TempEdge edge(p0, p1);
  return edge.edge != nullptr && Ok(api_entity_entity_distance(edge.edge, seg, pa, pb, d));
}

// The analytic and mixed methods with a first analytic object.
bool Analytic(const Measuring& a, const ID_ptr& ra, const Measuring& b, const ID_ptr& rb,
              SPAposition& pa, SPAposition& pb) {
  (void)ra;
  double d = 0.0;
  if (const auto* line = dynamic_cast<const STRAIGHT*>(a.entity)) {
    if (const auto* other = dynamic_cast<const STRAIGHT*>(b.entity))
      return LineLine(line, other, pa, pb);
    if (const auto* plane = dynamic_cast<const PLANE*>(b.entity))
      return LinePlane(line, plane, pa, pb);
    if (const auto* pt = dynamic_cast<const APOINT*>(b.entity)) {
      pb = pt->coords();
      pa = Foot(line, pb);
      return true;
    }
    if (b.kind == KORVEL_LINE_SEGMENT) {
      if (const auto* seg = dynamic_cast<const EDGE*>(b.entity))
        return LineSegment(line, seg, pa, pb);
    }
    return LineOther(line, rb, b.entity, pa, pb);
  }
  const auto* plane = dynamic_cast<const PLANE*>(a.entity);
  if (plane == nullptr) return false;
  if (const auto* other = dynamic_cast<const PLANE*>(b.entity))
    return PlanePlane(plane, other, pa, pb);
  if (const auto* pt = dynamic_cast<const APOINT*>(b.entity)) {
    pb = pt->coords();
    pa = ProjectOnPlane(plane, pb);
    return true;
  }
  if (b.kind == KORVEL_LINE_SEGMENT) {
    if (const auto* seg = dynamic_cast<const EDGE*>(b.entity))
      return PlaneSegment(plane, seg, pa, pb);
  }
  // Q4: the whole plane against the object.
  return Ok(api_entity_entity_distance(plane, b.entity, pa, pb, d));
}

long PairDistance(const ID_ptr& a, const ID_ptr& b, int stop, SPAposition& pa, SPAposition& pb) {
  ++g_pairs;
  try {
    const Measuring ma = Prepare(a);
    const Measuring mb = Prepare(b);
    if (ma.cls == Class::none || mb.cls == Class::none) return kArchDistanceFailed;
    if (ma.cls == Class::mesh || mb.cls == Class::mesh) {
      int status = kArchDistanceFailed;
      SPAposition qa = pa, qb = pb;
      meshDistance(ma.entity, mb.entity, qa, qb, stop, status);
      if (status != 0) return kArchDistanceFailed;
      pa = qa;
      pb = qb;
      return 0;
    }
    SPAposition qa, qb;
    bool ok = false;
    if (ma.cls == Class::general && mb.cls == Class::general) {
      double d = 0.0;
      ok = Ok(api_entity_entity_distance(ma.entity, mb.entity, qa, qb, d));
    } else {
      // A line's methods before a plane's; the other order runs the same
      // method with the roles and the points exchanged.
      const bool first = is_kind<STRAIGHT>(ma.entity) ||
                         (!is_kind<STRAIGHT>(mb.entity) && ma.cls == Class::analytic);
      ok = first ? Analytic(ma, a, mb, b, qa, qb) : Analytic(mb, b, ma, a, qb, qa);
    }
    if (!ok) return kArchDistanceFailed;
    pa = qa;
    pb = qb;
    return 0;
  } catch (const modeller_error&) {
    return kArchDistanceFailed;
  }
}

}  // namespace

std::uint64_t archDistancePairsMeasured() { return g_pairs.load(); }
void resetArchDistancePairsMeasured() { g_pairs = 0; }

long computePairDistance(const ID_ptr& a, const ID_ptr& b, int stopAtContact, SPAposition& pa,
                         SPAposition& pb) {
  if (!a || !b) return kArchDistanceFailed;
  return PairDistance(a, b, stopAtContact, pa, pb);
}

void collectGroupMembers(const ID_ptr& group, std::set<ID_ptr>& members) {
  std::set<std::uint32_t> visiting;
  // Nested groups are expanded in place; a group met again is passed over.
  struct Walk {
    std::set<std::uint32_t>& visiting;
    std::set<ID_ptr>& members;
    GEOMETRY_MANAGER* gm;
    void operator()(const ID_ptr& g) {
      if (!visiting.insert(g->Identifier()).second) return;
      const auto* spagroup = dynamic_cast<const SPAGROUP*>(g->Entity());
      if (spagroup == nullptr) return;
      ENTITY_LIST list;
      spagroup->get_members(list);
      for (ENTITY* e = list.first(); e != nullptr; e = list.next()) {
        ID* r = gm->Id(e);
        if (r == nullptr) break;  // the walk ends at a member without a record
        const ID_ptr m(r);
        if (m->Type() == KORVEL_GROUP)
          (*this)(m);
        else
          members.insert(m);
      }
    }
  };
  kgs_frame::Store gm;
  Walk{visiting, members, gm.get()}(group);
}

long computeSetDistance(const std::set<ID_ptr>& a, const std::set<ID_ptr>& b, int stopAtContact,
                        SPAposition& pa, SPAposition& pb) {
  if (a.empty() || b.empty()) return kArchDistanceFailed;
  if (a.size() == 1 && b.size() == 1)
    return computePairDistance(*a.begin(), *b.begin(), stopAtContact, pa, pb);
  // Candidates by a lower bound of their distance; equal bounds keep their
  // insertion order.
  std::map<std::uint32_t, std::pair<bool, Box>> boxes;
  auto box_of = [&](const ID_ptr& p) -> const std::pair<bool, Box>& {
    auto it = boxes.find(p->Identifier());
    if (it == boxes.end()) {
      Box box;
      const bool has = ObjectBox(p, box);
      it = boxes.emplace(p->Identifier(), std::make_pair(has, box)).first;
    }
    return it->second;
  };
  std::multimap<double, std::pair<ID_ptr, ID_ptr>> candidates;
  for (const ID_ptr& x : a)
    for (const ID_ptr& y : b) {
      if (x == y) return computePairDistance(x, x, stopAtContact, pa, pb);
      const auto& bx = box_of(x);
      const auto& by = box_of(y);
      const double key = bx.first && by.first ? BoxDistance(bx.second, by.second) : 0.0;
      candidates.emplace(key, std::make_pair(x, y));
    }
  double best = std::numeric_limits<double>::max();
  bool found = false;
  SPAposition best_a, best_b;
  for (const auto& [key, pair] : candidates) {
    if (key > best) break;
    SPAposition qa, qb;
    if (computePairDistance(pair.first, pair.second, stopAtContact, qa, qb) != 0) continue;
    const double d = distance_to_point(qa, qb);
    if (d < best) {
      best = d;
      best_a = qa;
      best_b = qb;
      found = true;
    }
  }
  // Every pair failed: nothing was measured.
  if (!found) return kArchDistanceFailed;
  pa = best_a;
  pb = best_b;
  return 0;
}

extern "C" long KGS_GtmpArchCompDistance(unsigned long objectA, unsigned long objectB,
                                         int stopAtContact, double* dx, double* dy, double* dz,
                                         double* distance, unsigned long* pointIdA,
                                         unsigned long* pointIdB, double* pax, double* pay,
                                         double* paz, double* pbx, double* pby, double* pbz) {
  if (dx == nullptr || dy == nullptr || dz == nullptr || distance == nullptr ||
      pointIdA == nullptr || pointIdB == nullptr || pax == nullptr || pay == nullptr ||
      paz == nullptr || pbx == nullptr || pby == nullptr || pbz == nullptr)
    return kArchDistanceFailed;
  *dx = *dy = *dz = *distance = 0.0;
  *pax = *pay = *paz = *pbx = *pby = *pbz = 0.0;
  return kgs_frame::Guarded(kArchDistanceFailed, [&]() -> long {
    geometry_tmp_archiv* archive = getGeometryTmpArchiv();
    const auto ia = static_cast<std::uint32_t>(objectA), ib = static_cast<std::uint32_t>(objectB);
    // An identifier the archive does not hold measures nothing.
    if (!archive->hasObject(ia) || !archive->hasObject(ib)) return kArchDistanceFailed;
    const ID_ptr a = archive->get_object(ia);
    const ID_ptr b = archive->get_object(ib);
    SPAposition pa, pb;
    long status = 0;
    if (a->Type() != KORVEL_GROUP && b->Type() != KORVEL_GROUP) {
      status = computePairDistance(a, b, stopAtContact, pa, pb);
    } else {
      std::set<ID_ptr> sa, sb;
      if (a->Type() == KORVEL_GROUP)
        collectGroupMembers(a, sa);
      else
        sa.insert(a);
      if (b->Type() == KORVEL_GROUP)
        collectGroupMembers(b, sb);
      else
        sb.insert(b);
      status = computeSetDistance(sa, sb, stopAtContact, pa, pb);
    }
    if (status != 0) return status;
    const ID_ptr qa = archive->add_entity(new APOINT(pa), KORVEL_POINT);
    const ID_ptr qb = archive->add_entity(new APOINT(pb), KORVEL_POINT);
    const SPAvector d = pb - pa;
    *dx = d.x();
    *dy = d.y();
    *dz = d.z();
    *distance = std::sqrt(d % d);
    *pointIdA = qa->Identifier();
    *pointIdB = qb->Identifier();
    *pax = pa.x();
    *pay = pa.y();
    *paz = pa.z();
    *pbx = pb.x();
    *pby = pb.y();
    *pbz = pb.z();
    return 0;
  });
}
