/*
 * Measures distances and boxes, converts and copies entities, edits B-spline curves and solves
 * small line and plane problems. Distance calls first sort an entity into a bounded shape or an
 * endless line or plane, then cut the endless one down to the other side's box before Open CASCADE
 * compares the two. Entity calls report through outcomes, with raised errors caught by Run. The
 * B-spline and line or plane helpers answer with a null, a zero or false instead. Curve editing
 * works on copies, and only bs3_curve_modify changes the definition it was handed, once the new
 * curve has passed its check.
 */
#include "platform/modeller/operations.h"

#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <Bnd_Box.hxx>
#include <ElCLib.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <Geom2dConvert.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <GeomConvert_CompCurveToBSplineCurve.hxx>
#include <GeomLib_IsPlanarSurface.hxx>
#include <GeomProjLib.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <Precision.hxx>
#include <Standard_Failure.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Vertex.hxx>

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/modeller/bodies.h"
#include "platform/modeller/bridge.h"
#include "platform/modeller/construct.h"
#include "platform/modeller/occt_geometry.h"
#include "platform/modeller/occt_util.h"
#include "platform/modeller/queries.h"

namespace {

using occt_util::Run;
using occt_util::ToPnt;
using occt_util::ToPos;

// Between two SPAvectors, % is the scalar product and * the cross product; the line and plane
// functions below rely on both.
double Dot(const SPAvector& a, const SPAvector& b) { return a % b; }
double Len(const SPAvector& v) { return std::sqrt(v % v); }

// A definition can exist and still hold a null handle, so both levels are tested before curve is
// followed.
bool Usable(bs3_curve c) { return c != nullptr && !c->curve.IsNull(); }

// ---------------------------------------------------------------- measuring shapes

// What an entity is measured as: a bounded shape, or an unbounded line or
// plane to be cut down to the other side's box.
struct Measured {
  // Stays null when line or plane is set; read it only after bounded() or through Bounded.
  TopoDS_Shape shape;
  // Borrowed from the measured entity, which must outlive this struct; at most one of the two
  // pointers is set.
  const STRAIGHT* line = nullptr;
  const PLANE* plane = nullptr;
  bool bounded() const { return line == nullptr && plane == nullptr; }
};

// Sorts an entity by what it can be measured as. The order of the tests matters: endless lines and
// planes must be caught before the general curve and surface branches, which need finite bounds.
// Failures are raised, so callers run this inside Run.
Measured Prepare(const ENTITY* e) {
  Measured m;
  if (const auto* s = dynamic_cast<const STRAIGHT*>(e)) {
    const SPAinterval r = s->subset_range();
    // One open end is enough to count as unbounded. A line with two finite ends falls through to
    // the curve branch and becomes an ordinary edge.
    if (!r.finite_below() || !r.finite_above()) {
      m.line = s;
      return m;
    }
  }
  if (const auto* p = dynamic_cast<const PLANE*>(e)) {
    m.plane = p;
    return m;
  }
  if (const auto* f = dynamic_cast<const FACE*>(e)) {
    // A planar face without a loop has no boundary to limit it, so it stands for its whole plane.
    if (f->loop() == nullptr && dynamic_cast<const PLANE*>(f->geometry()) != nullptr) {
      m.plane = static_cast<const PLANE*>(f->geometry());
      return m;
    }
  }
  if (const auto* c = dynamic_cast<const CURVE*>(e)) {
    EDGE* edge = nullptr;
    const outcome r = api_make_edge_from_curve(c, edge);
    if (!r.ok()) sys_error(r.error_number());
    const outcome s = occt_shape_of(edge, m.shape);
    // The temporary edge goes before the outcome is looked at, so that a failed conversion does
    // not leave it behind.
    api_del_entity(edge);
    if (!s.ok()) sys_error(s.error_number());
    return m;
  }
  if (const auto* s = dynamic_cast<const SURFACE*>(e)) {
    m.shape = occt_util::FaceOverBounds(occt_surface_of(s));
    return m;
  }
  const outcome r = occt_shape_of(e, m.shape);
  if (!r.ok()) sys_error(r.error_number());
  return m;
}

// An unbounded line or plane cut down to what can hold the closest point to
// anything in the box: the line over the projection of the box, the plane
// over a square covering the box's projection.
TopoDS_Shape Bounded(const Measured& m, const Bnd_Box& other) {
  if (m.bounded()) return m.shape;
  // Cutting down needs finite corners; an empty or open box gives none.
  if (other.IsVoid() || other.IsOpen()) sys_error(BAD_GEOMETRY);
  double x0, y0, z0, x1, y1, z1;
  other.Get(x0, y0, z0, x1, y1, z1);
  const gp_Pnt corner[8] = {{x0, y0, z0}, {x1, y0, z0}, {x0, y1, z0}, {x1, y1, z0},
                            {x0, y0, z1}, {x1, y0, z1}, {x0, y1, z1}, {x1, y1, z1}};
  // The margin grows with the box: one of 3 by 4 by 12 has a diagonal of 13 and gets 14. The 1.0
  // keeps the cut line or plane from having no extent when the box is a single point.
  const double margin = 1.0 + gp_Pnt(x0, y0, z0).Distance(gp_Pnt(x1, y1, z1));
  if (m.line != nullptr) {
    Handle(Geom_Line) g = Handle(Geom_Line)::DownCast(occt_curve_of(m.line));
    const gp_Lin lin = g->Lin();
    double lo = HUGE_VAL, hi = -HUGE_VAL;
    for (const gp_Pnt& c : corner) {
      // The line's direction has unit length, so this scalar product is directly the line's
      // parameter at the corner's foot.
      const double t = gp_Vec(lin.Location(), c).Dot(gp_Vec(lin.Direction()));
      lo = std::min(lo, t);
      hi = std::max(hi, t);
    }
    const SPAinterval r = m.line->subset_range();
    lo -= margin;
    hi += margin;
    // A half line keeps its own end. If it starts at 10 and the box projects to 0 to 2 with a
    // diagonal of 2, the margin is 3: lo goes from -3 to 10, hi is 5, and the range is empty.
    if (r.finite_below()) lo = std::max(lo, r.start_pt());
    if (r.finite_above()) hi = std::min(hi, r.end_pt());
    if (!(hi > lo)) {
      // The box lies beyond the line's end: the end itself is closest.
      const double t = r.finite_below() ? r.start_pt() : r.end_pt();
      return BRepBuilderAPI_MakeVertex(ElCLib::Value(t, lin)).Vertex();
    }
    return BRepBuilderAPI_MakeEdge(g, lo, hi).Edge();
  }
  Handle(Geom_Plane) g =
      new Geom_Plane(ToPnt(m.plane->root_point()),
                     gp_Dir(m.plane->normal().x(), m.plane->normal().y(), m.plane->normal().z()));
  double u0 = HUGE_VAL, u1 = -HUGE_VAL, v0 = HUGE_VAL, v1 = -HUGE_VAL;
  const gp_Ax3 a = g->Position();
  // The closest point of a plane to any point is that point's foot, and the feet of a box lie
  // within the range spanned by the feet of its corners, so eight corners are enough.
  for (const gp_Pnt& c : corner) {
    const gp_Vec d(a.Location(), c);
    const double u = d.Dot(gp_Vec(a.XDirection())), v = d.Dot(gp_Vec(a.YDirection()));
    u0 = std::min(u0, u);
    u1 = std::max(u1, u);
    v0 = std::min(v0, v);
    v1 = std::max(v1, v);
  }
  BRepBuilderAPI_MakeFace face(g, u0 - margin, u1 + margin, v0 - margin, v1 + margin, 1e-7);
  if (!face.IsDone()) sys_error(BAD_GEOMETRY);
  return face.Face();
}

Bnd_Box BoxOf(const TopoDS_Shape& s) {
  Bnd_Box b;
  // The false keeps any triangulation out of it: the box comes from the exact geometry.
  BRepBndLib::Add(s, b, false);
  return b;
}

// Raises when no solution is found. Several places can be equally near; the first one is taken.
// Argument order matters, as pa lies on a and pb on b.
void Distance(const TopoDS_Shape& a, const TopoDS_Shape& b, SPAposition& pa, SPAposition& pb,
              double& d) {
  BRepExtrema_DistShapeShape dss(a, b, Extrema_ExtFlag_MIN);
  if (!dss.IsDone() || dss.NbSolution() < 1) sys_error(BAD_GEOMETRY);
  pa = ToPos(dss.PointOnShape1(1));
  pb = ToPos(dss.PointOnShape2(1));
  d = dss.Value();
}

// Detaches the entity from its chain neighbours for a copy and puts them
// back afterwards.
template <class F>
void Detached(ENTITY* e, F copy) {
  // Each branch saves the links that lead out of the entity, clears them, runs copy and restores
  // them. The source is therefore changed for the duration of the copy, and copy must return
  // normally, reporting failure by outcome, for the links to come back.
  if (auto* f = dynamic_cast<FACE*>(e)) {
    FACE* next = f->next();
    SHELL* shell = f->shell();
    SUBSHELL* sub = f->subshell();
    f->set_next(nullptr);
    f->set_shell(nullptr);
    f->set_subshell(nullptr);
    copy();
    f->set_next(next);
    f->set_shell(shell);
    f->set_subshell(sub);
  } else if (auto* c = dynamic_cast<COEDGE*>(e)) {
    // A coedge sits in a ring and may have a partner and an owner, so four links have to be cut
    // for it to stand alone.
    COEDGE* next = c->next();
    COEDGE* prev = c->previous();
    COEDGE* partner = c->partner();
    ENTITY* owner = c->owner();
    c->set_next(nullptr);
    c->set_previous(nullptr);
    c->set_partner(nullptr);
    c->set_owner(nullptr);
    copy();
    c->set_next(next);
    c->set_previous(prev);
    c->set_partner(partner);
    c->set_owner(owner);
  } else if (auto* l = dynamic_cast<LOOP*>(e)) {
    LOOP* next = l->next();
    FACE* face = l->face();
    l->set_next(nullptr);
    l->set_face(nullptr);
    copy();
    l->set_next(next);
    l->set_face(face);
  } else if (auto* ed = dynamic_cast<EDGE*>(e)) {
    // The edge's only link cleared here is the one back to its coedge; nothing else of it is
    // touched.
    COEDGE* c = ed->coedge();
    ed->set_coedge(nullptr);
    copy();
    ed->set_coedge(c);
  } else if (auto* w = dynamic_cast<WIRE*>(e)) {
    WIRE* next = w->next();
    ENTITY* owner = w->owner();
    w->set_next(nullptr);
    w->set_owner(nullptr);
    copy();
    w->set_next(next);
    w->set_owner(owner);
  } else {
    // Other kinds are copied with all their links in place.
    copy();
  }
}

void CopyAttributes(const ENTITY* from, ENTITY* to) {
  // Walks the whole attribute chain; collection membership is left out, so a copy does not join
  // the source's collections.
  for (ATTRIB* a = from->attrib(); a != nullptr; a = a->next())
    if (!is_kind<ATTRIB_SPACOLLECTION>(a)) a->duplicate_to(to);
}

}  // namespace

// ---------------------------------------------------------------- boxes and distances

outcome api_get_entity_box(const ENTITY* entity, SPAbox& box) {
  box = SPAbox();
  if (entity == nullptr) return outcome(NULL_ENTITY);
  return Run([&] {
    const Measured m = Prepare(entity);
    // The box is infinite in all three directions whatever the direction of the line or plane, so
    // even a line along x is not thin in y and z.
    if (!m.bounded()) {
      const double inf = HUGE_VAL;
      box = SPAbox(SPAinterval(-inf, inf), SPAinterval(-inf, inf), SPAinterval(-inf, inf));
      return;
    }
    const Bnd_Box b = BoxOf(m.shape);
    // A shape without extent is a success with an empty box, which callers must tell from a real
    // one.
    if (b.IsVoid()) return;
    double x0, y0, z0, x1, y1, z1;
    b.Get(x0, y0, z0, x1, y1, z1);
    // Get describes an open side by a huge finite number; replacing it with an infinity lets the
    // interval count as unbounded.
    if (b.IsOpenXmin()) x0 = -HUGE_VAL;
    if (b.IsOpenXmax()) x1 = HUGE_VAL;
    if (b.IsOpenYmin()) y0 = -HUGE_VAL;
    if (b.IsOpenYmax()) y1 = HUGE_VAL;
    if (b.IsOpenZmin()) z0 = -HUGE_VAL;
    if (b.IsOpenZmax()) z1 = HUGE_VAL;
    box = SPAbox(SPAinterval(x0, x1), SPAinterval(y0, y1), SPAinterval(z0, z1));
  });
}

SPAbox enlarge_box(const SPAbox& box, double by) {
  // Growing an empty box would make up an extent, so it is returned as it is. Otherwise both ends
  // move: 0 to 2 enlarged by 0.5 becomes -0.5 to 2.5.
  if (box.empty()) return box;
  auto grow = [by](const SPAinterval& r) {
    return SPAinterval(r.start_pt() - by, r.end_pt() + by);
  };
  return SPAbox(grow(box.x_range()), grow(box.y_range()), grow(box.z_range()));
}

outcome api_entity_entity_distance(const ENTITY* a, const ENTITY* b, SPAposition& on_a,
                                   SPAposition& on_b, double& distance) {
  if (a == nullptr || b == nullptr) return outcome(NULL_ENTITY);
  return Run([&] {
    const Measured ma = Prepare(a);
    const Measured mb = Prepare(b);
    // An endless side is cut by the box of the other, so one of the two has to be bounded. This
    // also ensures that the shape whose box is taken below is set.
    if (!ma.bounded() && !mb.bounded()) sys_error(BAD_GEOMETRY);
    const TopoDS_Shape sa = ma.bounded() ? ma.shape : Bounded(ma, BoxOf(mb.shape));
    const TopoDS_Shape sb = mb.bounded() ? mb.shape : Bounded(mb, BoxOf(ma.shape));
    Distance(sa, sb, on_a, on_b, distance);
  });
}

outcome api_entity_point_distance(const ENTITY* entity, const SPAposition& point,
                                  SPAposition& closest, double& distance) {
  if (entity == nullptr) return outcome(NULL_ENTITY);
  return Run([&] {
    // The point becomes a vertex so that it can serve both as the box for cutting an endless
    // entity and as the second shape of the distance.
    const TopoDS_Shape v = BRepBuilderAPI_MakeVertex(ToPnt(point)).Vertex();
    const Measured m = Prepare(entity);
    const TopoDS_Shape s = m.bounded() ? m.shape : Bounded(m, BoxOf(v));
    SPAposition unused;
    Distance(s, v, closest, unused, distance);
  });
}

// ---------------------------------------------------------------- conversions and copies

outcome api_convert_to_spline(const ENTITY* entity, ENTITY*& result) {
  result = nullptr;
  if (entity == nullptr) return outcome(NULL_ENTITY);
  return Run([&] {
    // The two maps link shapes to entities on either side of the conversion. An attribute's way
    // runs from old entity to old shape, to converted shape, to new entity.
    occt_entity_map before;
    TopoDS_Shape shape;
    outcome r = occt_shape_of(entity, shape, &before);
    if (!r.ok()) sys_error(r.error_number());
    BRepBuilderAPI_NurbsConvert convert(shape, true);
    if (!convert.IsDone()) sys_error(BAD_GEOMETRY);
    occt_entity_map after;
    ENTITY* made = nullptr;
    r = entity_of_occt(convert.Shape(), made, &after);
    if (!r.ok()) sys_error(r.error_number());
    // The attributes follow their topology (and a face's those of its surface).
    for (const auto& [old_shape, old_entity] : before.bindings()) {
      ENTITY* now = nullptr;
      // The top entity is paired directly with the result instead of being looked up through its
      // shape.
      if (old_entity == entity)
        now = made;
      else
        now = after.find(convert.ModifiedShape(old_shape));
      // An entity that already has attributes was served by an earlier binding; copying again
      // would double them.
      if (now == nullptr || now->attrib() != nullptr) continue;
      CopyAttributes(old_entity, now);
      const auto* f0 = dynamic_cast<const FACE*>(old_entity);
      auto* f1 = dynamic_cast<FACE*>(now);
      if (f0 != nullptr && f1 != nullptr && f0->geometry() != nullptr && f1->geometry() != nullptr)
        CopyAttributes(f0->geometry(), f1->geometry());
    }
    // Covers a top entity that received nothing in the loop, for example because it was not among
    // the bindings.
    if (made->attrib() == nullptr) CopyAttributes(entity, made);
    // Set last, so the caller's pointer stays null on every failure above.
    result = made;
  });
}

outcome api_copy_entity_contents(const ENTITY* entity, ENTITY*& copy) {
  copy = nullptr;
  if (entity == nullptr) return outcome(NULL_ENTITY);
  outcome r;
  // The const is cast away because Detached clears and restores links on the source itself; its
  // links are as before once this returns.
  Detached(const_cast<ENTITY*>(entity),
           [&] { r = api_copy_entity(const_cast<ENTITY*>(entity), copy); });
  return r;
}

outcome api_edge(const EDGE* edge, EDGE*& copy) {
  copy = nullptr;
  ENTITY* c = nullptr;
  const outcome r = api_copy_entity_contents(edge, c);
  // The cast relies on a copy having the kind of its source; after a failure copy stays null.
  if (r.ok()) copy = static_cast<EDGE*>(c);
  return r;
}

outcome api_mk_ed_bs3_curve(bs3_curve curve, EDGE*& edge) {
  edge = nullptr;
  if (!Usable(curve)) return outcome(NULL_ENTITY);
  // Wraps a copy of the geometry, so the new edge does not share its curve object with the caller.
  auto* ic = new INTCURVE(bs3_curve_of(Handle(Geom_BSplineCurve)::DownCast(curve->curve->Copy())));
  const outcome r = api_make_edge_from_curve(ic, edge);
  // Given up on success and failure alike, since this function made it; the outcome is returned
  // afterwards.
  ic->lose();
  return r;
}

outcome sg_add_pcurve_to_coedge(COEDGE* coedge) {
  if (coedge == nullptr) return outcome(NULL_ENTITY);
  // The surface is reached by way of loop and face; a missing link anywhere on that path ends in
  // the WRONG_TYPE below.
  const LOOP* loop = coedge->loop();
  const FACE* face = loop != nullptr ? loop->face() : nullptr;
  const auto* spline = face != nullptr ? dynamic_cast<const SPLINE*>(face->geometry()) : nullptr;
  const EDGE* edge = coedge->edge();
  if (spline == nullptr || spline->def() == nullptr || edge == nullptr ||
      edge->geometry() == nullptr)
    return outcome(WRONG_TYPE);
  return Run([&] {
    // The edge's parameters may run downwards, while the projection and the trimming take an
    // ascending range.
    const double lo = std::min(edge->start_param(), edge->end_param());
    const double hi = std::max(edge->start_param(), edge->end_param());
    Handle(Geom_Curve) c = occt_curve_of(edge->geometry());
    Handle(Geom2d_Curve) c2 = GeomProjLib::Curve2d(c, lo, hi, spline->def()->surface);
    if (c2.IsNull()) sys_error(BAD_GEOMETRY);
    Handle(Geom2d_BSplineCurve) b = Handle(Geom2d_BSplineCurve)::DownCast(c2);
    // The projection may come back as another kind of curve, such as a line, which has no ends of
    // its own; trimming gives it the range that a B-spline needs.
    if (b.IsNull()) b = Geom2dConvert::CurveToBSplineCurve(new Geom2d_TrimmedCurve(c2, lo, hi));
    auto* pc = new PCURVE(
        bs2_curve_of(b),
        bs3_surface_of(Handle(Geom_BSplineSurface)::DownCast(spline->def()->surface->Copy())));
    coedge->set_geometry(pc);
  });
}

// ---------------------------------------------------------------- B-spline curves

bs3_curve bs3_curve_copy(bs3_curve curve) {
  if (!Usable(curve)) return nullptr;
  return bs3_curve_of(Handle(Geom_BSplineCurve)::DownCast(curve->curve->Copy()));
}

bs3_curve bs3_curve_connect(bs3_curve first, bs3_curve second, bool first_leads, bool smooth) {
  if (!Usable(first) || !Usable(second)) return nullptr;
  constexpr double kJoin = 1e-4;
  try {
    // Reverse works in place, so the callers' curves are copied before any turning.
    Handle(Geom_BSplineCurve) a = Handle(Geom_BSplineCurve)::DownCast(first->curve->Copy());
    Handle(Geom_BSplineCurve) b = Handle(Geom_BSplineCurve)::DownCast(second->curve->Copy());
    const gp_Pnt a0 = a->StartPoint(), a1 = a->EndPoint();
    const gp_Pnt b0 = b->StartPoint(), b1 = b->EndPoint();
    // The first curve's end to the second's start, turning what must turn.
    if (a1.Distance(b0) <= kJoin) {
    } else if (a1.Distance(b1) <= kJoin) {
      // With the first running from 0 to 5 and the second from 9 to 5, the reversed second runs
      // from 5 to 9 and follows on.
      b->Reverse();
    } else if (a0.Distance(b1) <= kJoin) {
      std::swap(a, b);
    } else if (a0.Distance(b0) <= kJoin) {
      // Both curves start at the shared point, so one has to be turned. When the first leads, the
      // turned second comes before it and the first keeps its direction; otherwise the first is
      // turned and the second keeps its own.
      if (first_leads) {
        b->Reverse();
        std::swap(a, b);
      } else {
        a->Reverse();
      }
    } else {
      return nullptr;
    }
    GeomConvert_CompCurveToBSplineCurve join(a);
    // The first true places b after a when both ends would fit, as happens when the two curves
    // close into a loop.
    if (!join.Add(b, kJoin, true, smooth)) return nullptr;
    return bs3_curve_of(join.BSplineCurve());
  } catch (const Standard_Failure&) {
    return nullptr;
  }
}

bool bs3_curve_modify(bs3_curve curve, const SPAposition& point, const SPAvector& tangent,
                      double param) {
  if (!Usable(curve)) return false;
  try {
    Handle(Geom_BSplineCurve) c = Handle(Geom_BSplineCurve)::DownCast(curve->curve->Copy());
    gp_Vec t(tangent.x(), tangent.y(), tangent.z());
    // A zero tangent means no wish: the curve's present tangent at the parameter is used, so only
    // the point moves.
    if (t.Magnitude() <= 0.0) {
      gp_Pnt p;
      c->D1(param, p, t);
    }
    // The end being moved may move; the other end keeps its point and
    // tangent.  A curve with too few poles for that gets more.
    const double lo = c->FirstParameter(), hi = c->LastParameter();
    // The end nearer to param is the free one, and a tie goes to the start. On a range of 0 to 1,
    // a param of 0.2 frees the start.
    const bool at_start = std::fabs(param - lo) <= std::fabs(param - hi);
    // The value -1 frees an end, and 1 holds its point and tangent.
    const int start_condition = at_start ? -1 : 1;
    const int end_condition = at_start ? 1 : -1;
    for (int attempt = 0; attempt < 3; ++attempt) {
      Standard_Integer status = 0;
      // Every attempt starts from a fresh copy, so a failed move leaves no trace in c.
      Handle(Geom_BSplineCurve) moved = Handle(Geom_BSplineCurve)::DownCast(c->Copy());
      moved->MovePointAndTangent(param, ToPnt(point), t, SPAresabs, start_condition, end_condition,
                                 status);
      // A good status alone is not enough; the curve must also pass through the wanted point
      // within ten times SPAresabs.
      if (status == 0 && moved->Value(param).Distance(ToPnt(point)) <= 10.0 * SPAresabs) {
        c = moved;
        break;
      }
      if (attempt == 2) return false;
      // Knots between the existing ones.
      const int n = c->NbKnots();
      // Going from the last span to the first keeps the lower knot indices valid while knots are
      // added. Knots 0, 1, 2 first gain 1.5, then 0.5.
      for (int i = n - 1; i >= 1; --i) c->InsertKnot(0.5 * (c->Knot(i) + c->Knot(i + 1)));
    }
    // The caller's definition changes only here, so every false return leaves it as it was.
    curve->curve = c;
    return true;
  } catch (const Standard_Failure&) {
    return false;
  }
}

double bs3_curve_length(bs3_curve curve, const SPAinterval& range) {
  if (!Usable(curve)) return 0.0;
  try {
    GeomAdaptor_Curve a(curve->curve);
    const double lo = std::min(range.start_pt(), range.end_pt());
    const double hi = std::max(range.start_pt(), range.end_pt());
    const double l = GCPnts_AbscissaPoint::Length(a, lo, hi, 1e-10);
    // The length is signed: a range from 3 down to 1 gives minus the length between 1 and 3. An
    // unusable curve or a failed computation gives 0.
    return range.end_pt() < range.start_pt() ? -l : l;
  } catch (const Standard_Failure&) {
    return 0.0;
  }
}

SPAvector bs3_curve_deriv(bs3_curve curve, double param) {
  if (!Usable(curve)) return SPAvector();
  gp_Pnt p;
  gp_Vec d;
  curve->curve->D1(param, p, d);
  return SPAvector(d.X(), d.Y(), d.Z());
}

bool bs3_surface_planar(bs3_surface surface, SPAposition& root, SPAunit_vector& normal) {
  if (surface == nullptr || surface->surface.IsNull()) return false;
  try {
    GeomLib_IsPlanarSurface planar(surface->surface, 1e-7);
    // Root and normal are written only after this test, so they keep their old values when the
    // answer is false.
    if (!planar.IsPlanar()) return false;
    const gp_Pln p = planar.Plan();
    root = ToPos(p.Location());
    const gp_Dir n = p.Axis().Direction();
    normal = SPAunit_vector(n.X(), n.Y(), n.Z());
    return true;
  } catch (const Standard_Failure&) {
    return false;
  }
}

// ---------------------------------------------------------------- lines and planes

bool closest_points(const SPAposition& root1, const SPAvector& dir1, const SPAposition& root2,
                    const SPAvector& dir2, SPAposition& p1, double& t1, SPAposition& p2,
                    double& t2) {
  // Minimises the distance between root1 + t1 * dir1 and root2 + t2 * dir2. For the x axis and a
  // line through (2, 3, 1) along y, d is -2, e is -3 and den is 1, so t1 is 2, t2 is -3, and the
  // points are (2, 0, 0) and (2, 0, 1).
  const SPAvector w = root1 - root2;
  const double a = Dot(dir1, dir1), b = Dot(dir1, dir2), c = Dot(dir2, dir2);
  const double d = Dot(dir1, w), e = Dot(dir2, w);
  const double den = a * c - b * b;
  // den equals a * c times the squared sine of the angle, which makes the test independent of the
  // vectors' lengths. Parallel lines have no single closest pair, so root1 is paired with its foot
  // on the second line, or with root2 if dir2 is zero. The points are filled in even though the
  // answer is false.
  if (!(a > 0.0) || !(c > 0.0) || den <= SPAresnor * a * c) {
    t1 = 0.0;
    t2 = c > 0.0 ? e / c : 0.0;
    p1 = root1;
    p2 = root2 + t2 * dir2;
    return false;
  }
  t1 = (b * e - c * d) / den;
  t2 = (a * e - b * d) / den;
  p1 = root1 + t1 * dir1;
  p2 = root2 + t2 * dir2;
  return true;
}

bool is_on_line(const SPAposition& point, const SPAposition& root, const SPAvector& dir) {
  const double n = Dot(dir, dir);
  // Without a direction the line shrinks to its root, and the division below would be by zero.
  if (!(n > 0.0)) return same_point(point, root);
  const SPAposition foot = root + (Dot(point - root, dir) / n) * dir;
  return same_point(point, foot);
}

bool intersect_line_plane(const SPAposition& root, const SPAvector& dir,
                          const SPAposition& plane_root, const SPAvector& normal, double& param,
                          SPAposition& point) {
  const double den = Dot(dir, normal);
  // The limit scales with both lengths, so neither vector has to be a unit. The equality also
  // catches zero vectors, and a line lying in the plane gets false as well.
  if (std::fabs(den) <= SPAresnor * Len(dir) * Len(normal)) return false;
  // The parameter counts in lengths of dir: from height 5 along (0, 0, -2) to the plane through
  // the origin with normal (0, 0, 1) it is -5 / -2, or 2.5.
  param = Dot(plane_root - root, normal) / den;
  point = root + param * dir;
  return true;
}

bool intersect_plane_plane(const SPAposition& root1, const SPAvector& normal1,
                           const SPAposition& root2, const SPAvector& normal2, SPAposition& point,
                           SPAvector& direction) {
  const SPAvector dir = normal1 * normal2;
  const double n = Dot(dir, dir);
  // Both sides are squared, so this compares the sine of the angle between the normals with
  // SPAresnor. Coincident planes are refused like parallel ones.
  if (n <= SPAresnor * SPAresnor * Dot(normal1, normal1) * Dot(normal2, normal2)) return false;
  // The point of the line nearest the origin: on both planes, across dir.
  const double h1 = Dot(normal1, root1 - SPAposition()), h2 = Dot(normal2, root2 - SPAposition());
  // For the planes x = 2 and y = 3, dir is (0, 0, 1), h1 is 2 and h2 is 3, which gives (2, 3, 0).
  // Dividing by n cancels the lengths of the normals.
  const SPAvector v = (1.0 / n) * (h1 * (normal2 * dir) + h2 * (dir * normal1));
  point = SPAposition() + v;
  direction = (1.0 / std::sqrt(n)) * dir;
  return true;
}

bool get_plane_from_points(const SPAposition& p1, const SPAposition& p2, const SPAposition& p3,
                           SPAposition& root, SPAunit_vector& normal) {
  const SPAvector n = (p2 - p1) * (p3 - p1);
  // The cross product's length over the longer side is the other point's distance from that side,
  // so nearly collinear points are refused; coinciding points give 0 on both sides and are refused
  // too.
  if (Len(n) <= SPAresabs * std::max(Len(p2 - p1), Len(p3 - p1))) return false;
  root = p1;
  // The order of the points sets the side: (0, 0, 0), (1, 0, 0), (0, 1, 0) give a normal along +z.
  normal = SPAunit_vector(n);
  return true;
}

bool same_vector(const SPAvector& a, const SPAvector& b, double tol) {
  const double la = Len(a), lb = Len(b);
  if (!(la > 0.0) || !(lb > 0.0)) return false;
  const SPAvector ua = (1.0 / la) * a, ub = (1.0 / lb) * b;
  // Opposite directions count as the same and lengths are ignored, so (0, 0, 2) matches (0, 0,
  // -5). A zero vector matches nothing, not even another zero vector.
  return Len(ua - ub) <= tol || Len(ua + ub) <= tol;
}

subset_kind curve_subsetted(const CURVE* curve) {
  if (curve == nullptr) return subset_kind::unbounded;
  const SPAinterval r = curve->subset_range();
  if (r.finite_below() && r.finite_above()) return subset_kind::finite;
  // Here below and above name the side on which the range does end, not the open one; both-sided
  // ranges have already returned.
  if (r.finite_below()) return subset_kind::below;
  if (r.finite_above()) return subset_kind::above;
  return subset_kind::unbounded;
}
