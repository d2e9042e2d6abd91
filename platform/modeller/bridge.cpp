/*
 * Converts the modeller's topology into Open CASCADE shapes and back again. Going out,
 * occt_shape_of hands an entity to ToOcct, which builds vertices, edges, wires, faces and their
 * containers from the bottom up. Coming in, entity_of_occt hands a shape to FromOcct, which builds
 * entities, records each for release on failure and joins the coedges of shared edges last. Both
 * keep caches, so an edge or vertex used by several faces stays one object on the other side. An
 * occt_entity_map can carry the pairing of shapes and entities to the caller. Both conversions run
 * inside Run, and the code after a sys_error call counts on that call not returning.
 */
#include "platform/modeller/bridge.h"

#include <BRepTools.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Geom2dAdaptor_Curve.hxx>
#include <Geom2dConvert.hxx>
#include <Geom2dConvert_ApproxCurve.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_BezierCurve.hxx>
#include <Geom2d_Line.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <GeomConvert.hxx>
#include <GeomConvert_ApproxCurve.hxx>
#include <GeomConvert_ApproxSurface.hxx>
#include <Geom_BezierCurve.hxx>
#include <Geom_BezierSurface.hxx>
#include <Geom_Circle.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Precision.hxx>
#include <ShapeFix_Wire.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <TopExp.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/modeller/occt_geometry.h"
#include "platform/modeller/occt_util.h"

// The first binding of a shape stands and later ones are ignored. So the shape of a body with a
// single lump and no wires stays bound to the lump, which is bound before the body.
void occt_entity_map::bind(const TopoDS_Shape& shape, ENTITY* entity) {
  if (shape.IsNull() || map_.IsBound(shape)) return;
  map_.Bind(shape, entity);
  order_.emplace_back(shape, entity);
}

// Replays the other map in the order its bindings were made. Shapes already bound here keep their
// present entity.
void occt_entity_map::merge(const occt_entity_map& other) {
  for (const auto& [shape, entity] : other.order_) bind(shape, entity);
}

// A null shape and a shape that was not bound both give nullptr.
ENTITY* occt_entity_map::find(const TopoDS_Shape& shape) const {
  if (shape.IsNull()) return nullptr;
  ENTITY* const* e = map_.Seek(shape);
  return e != nullptr ? *e : nullptr;
}

namespace {

using occt_util::Run;
using occt_util::ToDir;
using occt_util::ToPnt;
using occt_util::ToPos;

// Rings and chains of restored data are bounded.
constexpr int kMaxRing = 1 << 20;
// The starting tolerance of the vertices, edges, faces and parameter curves built here. Widen may
// raise that of a vertex.
constexpr double kTolerance = 1e-7;

SPAvector ToVec(const gp_Dir& d) { return SPAvector(d.X(), d.Y(), d.Z()); }
double Length(const SPAvector& v) { return std::sqrt(v % v); }

// A frame whose main direction is n and whose x direction is x made across n.
gp_Ax3 Frame(const SPAposition& origin, const SPAvector& n, const SPAvector& x) {
  // The negated test refuses a NaN length as well as a zero one.
  if (!(Length(n) > 0.0)) sys_error(BAD_GEOMETRY);
  const gp_Dir nd = ToDir(n);
  gp_Vec xv(x.x(), x.y(), x.z());
  // Takes away the part of x that lies along n. With n = (0,0,1) and x = (1,0,5) the dot product
  // is 5, which leaves (1,0,0).
  xv -= gp_Vec(nd) * xv.Dot(gp_Vec(nd));
  // An x that is zero or parallel to n leaves nothing to normalise, so gp_Ax3 picks an x direction
  // of its own.
  if (xv.Magnitude() <= 1e-12) return gp_Ax3(ToPnt(origin), nd);
  return gp_Ax3(ToPnt(origin), nd, gp_Dir(xv));
}

// ---------------------------------------------------------------- entities to shapes

class ToOcct {
 public:
  // The map may be null, in which case nothing is bound. One object serves one conversion, because
  // its caches are what make entities that share an edge come out as shapes that share it.
  explicit ToOcct(occt_entity_map* map) : map_(map) {}

  TopoDS_Shape Shape(const ENTITY* e) {
    if (const auto* b = dynamic_cast<const BODY*>(e)) return Body(b);
    if (const auto* l = dynamic_cast<const LUMP*>(e)) return Lump(l);
    if (const auto* s = dynamic_cast<const SHELL*>(e)) return Shell(s);
    if (const auto* f = dynamic_cast<const FACE*>(e)) return Face(f);
    if (const auto* l = dynamic_cast<const LOOP*>(e)) {
      if (l->face() != nullptr) {
        // A loop's wire needs the surface for its parameter curves, so the whole face is built and
        // the wire is then taken from loops_. It comes out in the direction of the coedges, even
        // when the face holds it reversed.
        Face(l->face());
        return loops_.at(l);
      }
      // A loop without a face becomes a plain wire with no parameter curves.
      return Ring(l->start(), nullptr, l);
    }
    if (const auto* c = dynamic_cast<const COEDGE*>(e)) {
      if (c->edge() == nullptr) sys_error(BAD_GEOMETRY);
      TopoDS_Shape s = Edge(c->edge());
      return Backwards(c) ? s.Reversed() : s;
    }
    if (const auto* ed = dynamic_cast<const EDGE*>(e)) return Edge(ed);
    if (const auto* v = dynamic_cast<const VERTEX*>(e)) return Vertex(v);
    if (const auto* w = dynamic_cast<const WIRE*>(e)) return Ring(w->coedge(), nullptr, w);
    // A bare point gives a new vertex on every call; it does not pass through the vertex cache.
    if (const auto* p = dynamic_cast<const APOINT*>(e)) {
      TopoDS_Vertex v;
      builder_.MakeVertex(v, ToPnt(p->coords()), kTolerance);
      Bind(v, const_cast<APOINT*>(p));
      return v;
    }
    sys_error(WRONG_TYPE);
    return TopoDS_Shape();
  }

 private:
  void Bind(const TopoDS_Shape& s, const ENTITY* e) {
    if (map_ != nullptr) map_->bind(s, const_cast<ENTITY*>(e));
  }

  // An edge's shape always runs up its curve's parameter. The edge's sense and the coedge's sense
  // each turn that direction once, so two turns cancel: true and true give a forward use, true and
  // false a reversed one.
  static bool Backwards(const COEDGE* c) {
    return (c->edge() != nullptr && c->edge()->sense()) != c->sense();
  }

  TopoDS_Vertex Vertex(const VERTEX* v) {
    auto it = vertices_.find(v);
    if (it != vertices_.end()) return it->second;
    if (v->geometry() == nullptr) sys_error(BAD_GEOMETRY);
    TopoDS_Vertex tv;
    builder_.MakeVertex(tv, ToPnt(v->geometry()->coords()), kTolerance);
    // The cached vertex shares its underlying data with the copies handed out, so a tolerance
    // raised later by Widen reaches every edge that uses it.
    vertices_.emplace(v, tv);
    Bind(tv, v);
    return tv;
  }

  // The edge along its curve over the lower to the upper parameter.
  TopoDS_Edge Edge(const EDGE* e) {
    auto it = edges_.find(e);
    if (it != edges_.end()) return it->second;
    // The two parameters may come in either order, while the shape needs its range ascending.
    const double lo = std::min(e->start_param(), e->end_param());
    const double hi = std::max(e->start_param(), e->end_param());
    // With the sense set, the edge runs against its curve, so its end vertex sits at the lower
    // parameter.
    const VERTEX* at_lo = e->sense() ? e->end() : e->start();
    const VERTEX* at_hi = e->sense() ? e->start() : e->end();
    if (at_lo == nullptr || at_hi == nullptr) sys_error(BAD_GEOMETRY);
    TopoDS_Vertex v0 = Vertex(at_lo);
    TopoDS_Vertex v1 = Vertex(at_hi);
    TopoDS_Edge te;
    if (e->geometry() == nullptr) {
      // A degenerate edge (a pole): its curve lives only on faces.
      builder_.MakeEdge(te);
      builder_.Degenerated(te, true);
    } else {
      // An infinite, NaN or empty range is refused here. A degenerate edge skips this test, having
      // no curve in space to evaluate.
      if (!std::isfinite(lo) || !std::isfinite(hi) || !(hi > lo)) sys_error(BAD_GEOMETRY);
      Handle(Geom_Curve) c = occt_curve_of(e->geometry());
      builder_.MakeEdge(te, c, kTolerance);
      // The vertices take up any gap to the curve's ends.
      Widen(v0, c->Value(lo));
      Widen(v1, c->Value(hi));
    }
    // The orientations tell the library which vertex belongs to which end: forward at the start of
    // the range, reversed at the end. A closed edge holds the same vertex twice, once with each.
    builder_.Add(te, v0.Oriented(TopAbs_FORWARD));
    builder_.Add(te, v1.Oriented(TopAbs_REVERSED));
    builder_.Range(te, lo, hi);
    edges_.emplace(e, te);
    Bind(te, e);
    return te;
  }

  // Raises the vertex tolerance when the point lies outside it. The factor keeps the point
  // strictly inside: a gap of 0.001 gives a tolerance of 0.001001, while a gap of 5e-8 is already
  // covered by 1e-7.
  void Widen(const TopoDS_Vertex& v, const gp_Pnt& p) {
    const double gap = BRep_Tool::Pnt(v).Distance(p);
    if (gap > BRep_Tool::Tolerance(v)) builder_.UpdateVertex(v, gap * 1.001);
  }

  // A wire along a ring of coedges (a loop when face is given, with the
  // coedges' parameter-space curves added to the edges).
  TopoDS_Wire Ring(const COEDGE* first, const TopoDS_Face* face, const ENTITY* owner) {
    TopoDS_Wire w;
    builder_.MakeWire(w);
    std::unordered_set<const COEDGE*> seen;
    const COEDGE* c = first;
    // The walk ends at a null link, at the first coedge met twice, or at kMaxRing, so damaged
    // links cannot make it run forever.
    for (int n = 0; c != nullptr && n < kMaxRing && seen.insert(c).second; ++n, c = c->next()) {
      if (c->edge() == nullptr) sys_error(BAD_GEOMETRY);
      TopoDS_Edge te = Edge(c->edge());
      TopoDS_Edge used = TopoDS::Edge(Backwards(c) ? te.Reversed() : te.Oriented(TopAbs_FORWARD));
      // The oriented use is kept beside its coedge because AddPcurves must later tell the two uses
      // of a seam apart.
      if (face != nullptr) pcurves_.push_back({c, used});
      builder_.Add(w, used);
    }
    // Only a walk that came back to its first coedge is closed. One that ended at null, or ran
    // back into the middle of the chain, stays open, and a null first gives an empty open wire.
    if (c == first && first != nullptr) w.Closed(true);
    Bind(w, owner);
    return w;
  }

  TopoDS_Face Face(const FACE* f) {
    auto it = faces_.find(f);
    if (it != faces_.end()) return it->second;
    if (f->geometry() == nullptr) sys_error(BAD_GEOMETRY);
    Handle(Geom_Surface) s = occt_surface_of(f->geometry());
    // The face's sense turns it against its surface, and a reversed spline turns it once more, so
    // both together cancel. The spline's flag has to be counted here because occt_surface_of
    // returns the stored surface without applying it.
    bool turned = f->sense();
    if (const auto* sp = dynamic_cast<const SPLINE*>(f->geometry()))
      turned = turned != sp->reversed();
    TopoDS_Face tf;
    builder_.MakeFace(tf, s, kTolerance);
    // The list belongs to one face at a time. Ring fills it for each loop below, and AddPcurves
    // reads it once the loops are complete.
    pcurves_.clear();
    std::unordered_set<const LOOP*> seen;
    for (const LOOP* l = f->loop(); l != nullptr && seen.insert(l).second; l = l->next()) {
      if (static_cast<int>(seen.size()) > kMaxRing) sys_error(BAD_GEOMETRY);
      TopoDS_Wire w = Ring(l->start(), &tf, l);
      loops_.emplace(l, w);
      // Loops run with the material on their left seen against the face's
      // normal; the face is built along the surface's normal and turned.
      builder_.Add(tf, turned ? w.Reversed() : w);
    }
    // A face without loops, such as a whole sphere, has no edges that need parameter curves.
    if (f->loop() != nullptr) AddPcurves(tf, s);
    if (turned) tf.Reverse();
    faces_.emplace(f, tf);
    Bind(tf, f);
    return tf;
  }

  // Gives the face's edges their curves in the parameter plane, in three passes: curves stored on
  // the coedges, then projection for what is missing, then straight lines for poles. The order
  // matters, since the last pass reads the curves of neighbouring edges.
  void AddPcurves(const TopoDS_Face& tf, const Handle(Geom_Surface) & s) {
    // Several coedges of one edge on one face: a seam.
    std::unordered_map<const EDGE*, std::vector<std::size_t>> uses;
    for (std::size_t i = 0; i < pcurves_.size(); ++i) uses[pcurves_[i].first->edge()].push_back(i);
    // Stored parameter curves are used on B-spline surfaces alone; on analytic ones the curves are
    // left to the projection below.
    const bool spline = !Handle(Geom_BSplineSurface)::DownCast(s).IsNull();
    std::unordered_set<const EDGE*> done;
    for (std::size_t i = 0; i < pcurves_.size(); ++i) {
      const COEDGE* c = pcurves_[i].first;
      const EDGE* e = c->edge();
      // An edge is handled at its first use, which gathers the other uses through the index list.
      if (!done.insert(e).second) continue;
      const TopoDS_Edge te = edges_.at(e);
      const std::vector<std::size_t>& all = uses[e];
      Handle(Geom2d_Curve) mine[2];
      int count = 0;
      for (std::size_t k : all) {
        if (count == 2) break;
        const PCURVE* pc = pcurves_[k].first->geometry();
        if (!spline || pc == nullptr || pc->def() == nullptr) continue;
        // Translate changes a curve in place, so the offsets go onto a copy and the curve stored
        // with the PCURVE stays as it was.
        Handle(Geom2d_Curve) c2 = Handle(Geom2d_Curve)::DownCast(pc->def()->curve->Copy());
        if (pc->offset_u() != 0.0 || pc->offset_v() != 0.0)
          c2->Translate(gp_Vec2d(pc->offset_u(), pc->offset_v()));
        mine[count++] = c2;
      }
      // A seam takes stored curves only when two were found. With two uses and one stored curve
      // neither branch applies, and the edge is left to the projection.
      if (all.size() >= 2 && count == 2) {
        // The curve of the forward use first.
        const bool first_forward = pcurves_[all[0]].second.Orientation() == TopAbs_FORWARD;
        builder_.UpdateEdge(te, first_forward ? mine[0] : mine[1],
                            first_forward ? mine[1] : mine[0], tf, kTolerance);
      } else if (all.size() == 1 && count == 1) {
        builder_.UpdateEdge(te, mine[0], tf, kTolerance);
      }
    }
    // The rest projected, seams included.
    for (TopoDS_Iterator it(tf); it.More(); it.Next()) {
      ShapeFix_Wire sfw(TopoDS::Wire(it.Value()), tf, kTolerance);
      // Topology changes are turned off because edges_ and the entity map refer to these very
      // edges. A replaced edge would no longer be found through them.
      sfw.ModifyTopologyMode() = false;
      sfw.FixEdgeCurves();
    }
    // A pole's edge runs straight in the parameter plane from where the
    // coedge before it ends to where the one after it starts.
    std::unordered_map<const COEDGE*, TopoDS_Edge> used;
    for (const auto& [c, e] : pcurves_) used.emplace(c, e);
    // Finds where a coedge starts or ends in the parameter plane, and returns false when it has no
    // curve there or is not on this face. A forward use ends at the last parameter l and a
    // reversed one at the first, f; starts are the other way round.
    auto uv = [&](const COEDGE* c, bool at_end, gp_Pnt2d& p) {
      auto it = used.find(c);
      if (it == used.end()) return false;
      const TopoDS_Edge& e = it->second;
      double f, l;
      Handle(Geom2d_Curve) c2 = BRep_Tool::CurveOnSurface(e, tf, f, l);
      if (c2.IsNull()) return false;
      const bool forward = e.Orientation() != TopAbs_REVERSED;
      p = c2->Value(at_end == forward ? l : f);
      return true;
    };
    for (const auto& [c, e] : pcurves_) {
      if (!BRep_Tool::Degenerated(e)) continue;
      double f0, l0;
      // A pole that already has a curve, stored or projected, keeps it.
      if (!BRep_Tool::CurveOnSurface(e, tf, f0, l0).IsNull()) continue;
      gp_Pnt2d a, b;
      // Without both neighbours' curves, or when their ends coincide, there is no line to draw and
      // the pole gets no curve.
      if (!uv(c->previous(), true, a) || !uv(c->next(), false, b) || a.Distance(b) <= 1e-12)
        continue;
      const double lo = std::min(c->edge()->start_param(), c->edge()->end_param());
      const double hi = std::max(c->edge()->start_param(), c->edge()->end_param());
      if (!(hi > lo)) continue;
      const bool forward = e.Orientation() != TopAbs_REVERSED;
      // The curve must run from lo to hi along the forward edge, so a reversed use swaps its two
      // ends.
      const gp_Pnt2d p0 = forward ? a : b, p1 = forward ? b : a;
      // A B-spline of degree 1 with both end knots doubled passes through its two poles. Using the
      // edge's range as knots keeps its parameters: over 0 to 6, parameter 3 falls halfway between
      // the poles.
      TColgp_Array1OfPnt2d poles(1, 2);
      poles(1) = p0;
      poles(2) = p1;
      TColStd_Array1OfReal knots(1, 2);
      TColStd_Array1OfInteger mults(1, 2);
      knots(1) = lo;
      knots(2) = hi;
      mults(1) = mults(2) = 2;
      builder_.UpdateEdge(TopoDS::Edge(e.Oriented(TopAbs_FORWARD)),
                          new Geom2d_BSplineCurve(poles, knots, mults, 1), tf, kTolerance);
    }
    pcurves_.clear();
  }

  TopoDS_Shape Shell(const SHELL* s) {
    TopoDS_Shell ts;
    builder_.MakeShell(ts);
    std::unordered_set<const FACE*> seen;
    for (const FACE* f = s->face(); f != nullptr && seen.insert(f).second; f = f->next())
      builder_.Add(ts, Face(f));
    // A shell without wires is returned as it is. With wires the result is a compound of the shell
    // and the wires, and it is the compound that is bound to the entity.
    if (s->wire() == nullptr) {
      Bind(ts, s);
      return ts;
    }
    TopoDS_Compound both;
    builder_.MakeCompound(both);
    builder_.Add(both, ts);
    Wires(s->wire(), both);
    Bind(both, s);
    return both;
  }

  void Wires(const WIRE* first, TopoDS_Compound& into) {
    std::unordered_set<const WIRE*> seen;
    for (const WIRE* w = first; w != nullptr && seen.insert(w).second; w = w->next())
      builder_.Add(into, Ring(w->coedge(), nullptr, w));
  }

  // Decides whether a lump can become a solid: it needs at least one face, no double-sided face
  // and no wires. Wires rule it out because Shell then returns a compound, which a solid cannot
  // hold. A lump with no faces gives false.
  static bool SingleSided(const LUMP* l) {
    std::unordered_set<const SHELL*> shells;
    bool any = false;
    for (const SHELL* s = l->shell(); s != nullptr && shells.insert(s).second; s = s->next()) {
      std::unordered_set<const FACE*> seen;
      for (const FACE* f = s->face(); f != nullptr && seen.insert(f).second; f = f->next()) {
        if (f->double_sided()) return false;
        any = true;
      }
      if (s->wire() != nullptr) return false;
    }
    return any;
  }

  TopoDS_Shape Lump(const LUMP* l) {
    TopoDS_Shape result;
    std::unordered_set<const SHELL*> seen;
    if (SingleSided(l)) {
      TopoDS_Solid solid;
      builder_.MakeSolid(solid);
      for (const SHELL* s = l->shell(); s != nullptr && seen.insert(s).second; s = s->next())
        builder_.Add(solid, Shell(s));
      result = solid;
    } else {
      // Sheets, mixed lumps and empty ones are gathered in a compound, which makes no claim to
      // enclose a volume.
      TopoDS_Compound c;
      builder_.MakeCompound(c);
      for (const SHELL* s = l->shell(); s != nullptr && seen.insert(s).second; s = s->next())
        builder_.Add(c, Shell(s));
      result = c;
    }
    Bind(result, l);
    return result;
  }

  TopoDS_Shape Body(const BODY* b) {
    std::vector<TopoDS_Shape> parts;
    std::unordered_set<const LUMP*> seen;
    for (const LUMP* l = b->lump(); l != nullptr && seen.insert(l).second; l = l->next())
      parts.push_back(Lump(l));
    if (b->transform() != nullptr && !b->transform()->transform().identity())
      sys_error(BAD_GEOMETRY);  // bodies are kept with their transforms applied
    // A single lump without wires is returned directly, with no compound around it. Callers can
    // therefore get a solid or a compound for a body.
    if (parts.size() == 1 && b->wire() == nullptr) {
      Bind(parts[0], b);
      return parts[0];
    }
    TopoDS_Compound c;
    builder_.MakeCompound(c);
    for (const TopoDS_Shape& p : parts) builder_.Add(c, p);
    Wires(b->wire(), c);
    Bind(c, b);
    return c;
  }

  // Belongs to the caller and may be null.
  occt_entity_map* map_;
  BRep_Builder builder_;
  // These caches are keyed by entity address, so the entities must stay alive and unchanged while
  // the conversion runs.
  std::unordered_map<const VERTEX*, TopoDS_Vertex> vertices_;
  std::unordered_map<const EDGE*, TopoDS_Edge> edges_;
  std::unordered_map<const FACE*, TopoDS_Face> faces_;
  // Filled by Face as it builds each loop; Shape reads it to return a loop on its own.
  std::unordered_map<const LOOP*, TopoDS_Wire> loops_;
  // The uses on the face being built, in loop and ring order. Empty between faces.
  std::vector<std::pair<const COEDGE*, TopoDS_Edge>> pcurves_;
};

// ---------------------------------------------------------------- shapes to entities

Handle(Geom2d_BSplineCurve) BSpline2d(const Handle(Geom2d_Curve) & c, double lo, double hi) {
  // Trimming is peeled off first, so the tests below see the underlying curve. The range lo to hi
  // matters to lines, Bezier curves and approximated curves; a B-spline is copied whole.
  Handle(Geom2d_Curve) basis = c;
  while (auto t = Handle(Geom2d_TrimmedCurve)::DownCast(basis)) basis = t->BasisCurve();
  if (auto b = Handle(Geom2d_BSplineCurve)::DownCast(basis)) {
    // The copy is needed because opening a periodic curve changes it in place, and the given curve
    // may be shared with the shape.
    Handle(Geom2d_BSplineCurve) c = Handle(Geom2d_BSplineCurve)::DownCast(b->Copy());
    if (c->IsPeriodic()) c->SetNotPeriodic();
    return c;
  }
  // A line has no ends of its own, so it is cut to the range before it can become a B-spline.
  if (!Handle(Geom2d_Line)::DownCast(basis).IsNull() ||
      !Handle(Geom2d_BezierCurve)::DownCast(basis).IsNull())
    return Geom2dConvert::CurveToBSplineCurve(new Geom2d_TrimmedCurve(basis, lo, hi));
  // Other curves are approximated over the same parameters.
  Handle(Geom2dAdaptor_Curve) a = new Geom2dAdaptor_Curve(basis, lo, hi);
  Geom2dConvert_ApproxCurve approx(a, 1e-9, GeomAbs_C2, 100, 12);
  if (!approx.HasResult()) sys_error(BAD_GEOMETRY);
  return approx.Curve();
}

// A new geometry entity held by a use until its topology takes it; lost
// with the last use.
template <class T>
class Held {
 public:
  explicit Held(T* e) { reset(e); }
  // A copied holder would give up a use it had not added, so copying is ruled out.
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  ~Held() {
    if (e_ != nullptr) e_->remove();
  }
  // The old entity's use is dropped before the new one is added, so the entity already held must
  // not be passed again. Null simply empties the holder.
  void reset(T* e) {
    if (e_ != nullptr) e_->remove();
    e_ = e;
    if (e_ != nullptr) e_->add();
  }
  T* get() const { return e_; }

 private:
  T* e_ = nullptr;
};

// Builds entities from shapes. The three maps give one entity for each distinct vertex, edge and
// face, and partners_ gathers the coedges of each edge until LinkPartners joins them. After Top
// has returned, LinkPartners must be called for shapes that do not go through Body.
class FromOcct {
 public:
  explicit FromOcct(occt_entity_map* map) : map_(map) {}

  // Everything made so far, to be released when the conversion fails.
  std::vector<ENTITY*> made;

  // Vertices, edges and faces come back as bare entities. The other kinds, a lone wire or shell
  // included, are wrapped in a BODY.
  ENTITY* Top(const TopoDS_Shape& s) {
    switch (s.ShapeType()) {
      case TopAbs_VERTEX:
        return Vertex(TopoDS::Vertex(s));
      case TopAbs_EDGE:
        return Edge(TopoDS::Edge(s));
      case TopAbs_FACE:
        return Face(TopoDS::Face(s));
      default:
        return Body(s);
    }
  }

 private:
  // Records an entity in the order of making, so that a failed conversion can release them
  // backwards. Points, curves and surfaces are not recorded; they go with the topology that uses
  // them.
  template <class T>
  T* Made(T* e) {
    made.push_back(e);
    return e;
  }
  void Bind(const TopoDS_Shape& s, ENTITY* e) {
    if (map_ != nullptr) map_->bind(s, e);
  }

  VERTEX* Vertex(const TopoDS_Vertex& v) {
    // The lookup ignores orientation, so forward and reversed uses of a vertex meet in one entity.
    if (ENTITY* const* e = vertices_.Seek(v)) return static_cast<VERTEX*>(*e);
    auto* vx = Made(new VERTEX(new APOINT(ToPos(BRep_Tool::Pnt(v)))));
    vertices_.Bind(v, vx);
    Bind(v, vx);
    return vx;
  }

  EDGE* Edge(const TopoDS_Edge& given) {
    if (ENTITY* const* e = edges_.Seek(given)) return static_cast<EDGE*>(*e);
    // The entity is made from the forward edge, with start at lo, end at hi and the sense false.
    // The direction of a particular use is kept by its coedge instead.
    const TopoDS_Edge e = TopoDS::Edge(given.Oriented(TopAbs_FORWARD));
    TopoDS_Vertex v0, v1;
    TopExp::Vertices(e, v0, v1);
    // An edge that is unbounded at either end lacks a vertex and cannot be represented.
    if (v0.IsNull() || v1.IsNull()) sys_error(BAD_GEOMETRY);
    double lo = 0.0, hi = 0.0;
    BRep_Tool::Range(e, lo, hi);
    // The holder keeps the curve alive while the vertices are made, and releases it if one of
    // those steps fails. For a degenerate edge it stays empty, which gives the null geometry that
    // ToOcct reads as a pole.
    Held<CURVE> curve(nullptr);
    if (!BRep_Tool::Degenerated(e)) {
      double f, l;
      Handle(Geom_Curve) c = BRep_Tool::Curve(e, f, l);
      if (c.IsNull()) sys_error(BAD_GEOMETRY);
      curve.reset(curve_of_occt(c, lo, hi));
    }
    VERTEX* start = Vertex(v0);
    VERTEX* end = Vertex(v1);
    auto* edge = Made(new EDGE(start, end, curve.get(), false, lo, hi));
    edges_.Bind(e, edge);
    Bind(e, edge);
    return edge;
  }

  // The coedges of a wire on a face (or free), chained in wire order.
  COEDGE* Ring(const TopoDS_Wire& w, const TopoDS_Face* face, const SPLINE* spline, bool& closed) {
    std::vector<TopoDS_Edge> order;
    if (face != nullptr) {
      // Given the face, the explorer can use parameter curves to choose the next edge where
      // several meet at one vertex, as at a seam.
      for (BRepTools_WireExplorer x(w, *face); x.More(); x.Next()) order.push_back(x.Current());
    } else {
      for (BRepTools_WireExplorer x(w); x.More(); x.Next()) order.push_back(x.Current());
    }
    // The explorer passes over what it cannot chain; take those in stored order.
    if (order.empty())
      for (TopoDS_Iterator it(w); it.More(); it.Next())
        if (it.Value().ShapeType() == TopAbs_EDGE) order.push_back(TopoDS::Edge(it.Value()));
    COEDGE* first = nullptr;
    COEDGE* last = nullptr;
    for (const TopoDS_Edge& used : order) {
      EDGE* edge = Edge(used);
      // Handing over the previous coedge is the only link made between neighbours in this loop;
      // the link from last to first is set below.
      auto* c = Made(new COEDGE(edge, used.Orientation() == TopAbs_REVERSED, last, nullptr));
      partners_[edge].push_back(c);
      if (spline != nullptr) {
        double f, l;
        // Asking with the oriented use matters on a seam, which carries two curves: each of its
        // coedges gets the one for its own side.
        Handle(Geom2d_Curve) c2 = BRep_Tool::CurveOnSurface(used, *face, f, l);
        if (!c2.IsNull()) {
          auto* pc = Made(new PCURVE(bs2_curve_of(BSpline2d(c2, f, l)),
                                     bs3_surface_of(Handle(Geom_BSplineSurface)::DownCast(
                                         spline->def()->surface->Copy()))));
          c->set_geometry(pc);
        }
      }
      if (first == nullptr) first = c;
      last = c;
    }
    // The shape's own closure counts, and so does a chain whose first coedge starts where the last
    // one ends. A wire of one full circle is thus closed, and its single coedge becomes its own
    // next and previous. An empty wire is not closed.
    closed =
        first != nullptr && (BRep_Tool::IsClosed(w) || w.Closed() || first->start() == last->end());
    if (closed) {
      last->set_next(first);
      first->set_previous(last);
    }
    return first;
  }

  // A face met again returns the entity made the first time, whatever double_sided says now.
  FACE* Face(const TopoDS_Face& given, bool double_sided = true) {
    if (ENTITY* const* e = faces_.Seek(given)) return static_cast<FACE*>(*e);
    // Everything is read from the forward face, and the given orientation is carried over as the
    // FACE's sense and the direction of its loops.
    const TopoDS_Face f = TopoDS::Face(given.Oriented(TopAbs_FORWARD));
    const bool turned = given.Orientation() == TopAbs_REVERSED;
    TopLoc_Location where;
    Handle(Geom_Surface) s = BRep_Tool::Surface(f, where);
    if (s.IsNull()) sys_error(BAD_GEOMETRY);
    // Entities have no separate placement here, so the location is applied to the surface itself.
    // Transformed returns a new surface and leaves the shape's own alone.
    if (!where.IsIdentity())
      s = Handle(Geom_Surface)::DownCast(s->Transformed(where.Transformation()));
    Handle(Geom_Surface) basis = s;
    while (auto t = Handle(Geom_RectangularTrimmedSurface)::DownCast(basis))
      basis = t->BasisSurface();
    // Offset, swept and similar surfaces may be infinite, and surface_of_occt refuses an unbounded
    // one, so they are cut to the box of the face first.
    if (!basis->IsKind(STANDARD_TYPE(Geom_ElementarySurface)) &&
        Handle(Geom_BSplineSurface)::DownCast(basis).IsNull() &&
        Handle(Geom_BezierSurface)::DownCast(basis).IsNull()) {
      // Approximated over the face's own parameter box.
      double u0, u1, v0, v1;
      BRepTools::UVBounds(f, u0, u1, v0, v1);
      basis = new Geom_RectangularTrimmedSurface(basis, u0, u1, v0, v1);
    }
    // Held while the loops are made (released on failure).
    Held<SURFACE> surface(surface_of_occt(basis));
    const SPLINE* spline = dynamic_cast<const SPLINE*>(surface.get());
    // Ring copies the spline's defining surface for every parameter curve, so a spline without one
    // is treated like an analytic surface, with no PCURVEs.
    if (spline != nullptr && spline->def() == nullptr) spline = nullptr;
    LOOP* first = nullptr;
    LOOP* last = nullptr;
    for (TopoDS_Iterator it(f); it.More(); it.Next()) {
      if (it.Value().ShapeType() != TopAbs_WIRE) continue;
      const TopoDS_Wire w = TopoDS::Wire(it.Value());
      bool closed = false;
      COEDGE* ring = Ring(w, &f, spline, closed);
      // A wire without edges makes no loop.
      if (ring == nullptr) continue;
      // Loops follow the FACE's normal, which is opposite to the surface's when the face is
      // turned. This undoes the reversal that ToOcct::Face applies to the wires.
      if (turned) ring = Reverse(ring, closed);
      auto* loop = Made(new LOOP(ring, nullptr));
      Bind(w, loop);
      if (last != nullptr)
        last->set_next(loop);
      else
        first = loop;
      last = loop;
    }
    auto* face = Made(new FACE(first, nullptr, surface.get()));
    face->set_sense(turned);
    face->set_sides(double_sided, false);
    // The face is cached after its loops are complete, so a failure part way leaves no half-built
    // face to be found.
    faces_.Bind(f, face);
    Bind(f, face);
    return face;
  }

  // The ring run the other way: every coedge turned, the links swapped.
  static COEDGE* Reverse(COEDGE* first, bool closed) {
    // The coedges are collected before a link is changed, since the walk depends on those links. A
    // closed ring A, B, C becomes C, B, A, with C leading to B and A back to C; an open chain gets
    // null at both ends. The first coedge must not be null.
    std::vector<COEDGE*> ring;
    std::unordered_set<COEDGE*> seen;
    for (COEDGE* c = first; c != nullptr && seen.insert(c).second; c = c->next()) ring.push_back(c);
    std::reverse(ring.begin(), ring.end());
    for (std::size_t i = 0; i < ring.size(); ++i) {
      ring[i]->set_sense(!ring[i]->sense());
      ring[i]->set_next(i + 1 < ring.size() ? ring[i + 1] : (closed ? ring[0] : nullptr));
      ring[i]->set_previous(i > 0 ? ring[i - 1] : (closed ? ring.back() : nullptr));
    }
    return ring.front();
  }

  void AddFaces(const TopoDS_Shape& shell, SHELL* into, bool double_sided) {
    // The shell may already hold faces, because loose faces are added to one shared shell call by
    // call, so adding resumes at the end of its list.
    FACE* tail = into->face();
    while (tail != nullptr && tail->next() != nullptr) tail = tail->next();
    for (TopoDS_Iterator it(shell); it.More(); it.Next()) {
      if (it.Value().ShapeType() != TopAbs_FACE) continue;
      FACE* f = Face(TopoDS::Face(it.Value()), double_sided);
      // Setting the shell again would move the face, and relinking it could break the first
      // shell's list.
      if (f->shell() != nullptr) continue;  // a face used twice
      f->set_shell(into);
      if (tail != nullptr)
        tail->set_next(f);
      else
        into->set_face(f);
      tail = f;
    }
  }

  // Appends a lump to the body. The caller keeps the tail, which must start as null for a body
  // with no lumps and is moved on here.
  LUMP* NewLump(BODY* body, LUMP*& tail) {
    auto* lump = Made(new LUMP());
    lump->set_body(body);
    if (tail != nullptr)
      tail->set_next(lump);
    else
      body->set_lump(lump);
    tail = lump;
    return lump;
  }

  // Works as NewLump does, with a separate tail for each lump.
  SHELL* NewShell(LUMP* lump, SHELL*& tail) {
    auto* shell = Made(new SHELL());
    shell->set_lump(lump);
    if (tail != nullptr)
      tail->set_next(shell);
    else
      lump->set_shell(shell);
    tail = shell;
    return shell;
  }

  // A body of the shape's solids, shells, faces, wires and edges, found
  // in the order the shape holds them.
  ENTITY* Body(const TopoDS_Shape& top) {
    // Made before anything inside it, so on failure the backward release reaches the body last.
    auto* body = Made(new BODY());
    LUMP* lump_tail = nullptr;
    // Loose faces share one shell in a lump of its own, made when the first of them turns up.
    SHELL* free_shell = nullptr;
    WIRE* wire_tail = nullptr;
    std::vector<TopoDS_Shape> stack{top};
    std::vector<TopoDS_Shape> order;
    // Depth first, children in stored order.
    while (!stack.empty()) {
      TopoDS_Shape s = stack.back();
      stack.pop_back();
      const TopAbs_ShapeEnum kind = s.ShapeType();
      // Compounds are flattened. The iterator combines a compound's placement and orientation with
      // those of its children, so the children stay where they were.
      if (kind == TopAbs_COMPOUND || kind == TopAbs_COMPSOLID) {
        std::vector<TopoDS_Shape> kids;
        for (TopoDS_Iterator it(s); it.More(); it.Next()) kids.push_back(it.Value());
        // The stack returns the last item first, so children are pushed backwards: for A, B the
        // pushes are B, A and A is taken next.
        for (auto k = kids.rbegin(); k != kids.rend(); ++k) stack.push_back(*k);
        continue;
      }
      order.push_back(s);
    }
    for (const TopoDS_Shape& s : order) {
      switch (s.ShapeType()) {
        case TopAbs_SOLID: {
          LUMP* lump = NewLump(body, lump_tail);
          SHELL* shell_tail = nullptr;
          for (TopoDS_Iterator it(s); it.More(); it.Next()) {
            if (it.Value().ShapeType() != TopAbs_SHELL) continue;
            SHELL* shell = NewShell(lump, shell_tail);
            // Faces of a solid bound material on one side and are made single-sided, while loose
            // shells and faces are double-sided. SingleSided reads the same flag to decide on a
            // solid on the way back.
            AddFaces(it.Value(), shell, false);
            Bind(it.Value(), shell);
          }
          Bind(s, lump);
          break;
        }
        case TopAbs_SHELL: {
          LUMP* lump = NewLump(body, lump_tail);
          SHELL* shell_tail = nullptr;
          SHELL* shell = NewShell(lump, shell_tail);
          AddFaces(s, shell, true);
          Bind(s, shell);
          break;
        }
        case TopAbs_FACE: {
          if (free_shell == nullptr) {
            LUMP* free_lump = NewLump(body, lump_tail);
            SHELL* shell_tail = nullptr;
            free_shell = NewShell(free_lump, shell_tail);
          }
          // AddFaces walks the children of a shape, so a single face is wrapped in a compound to
          // be found as one.
          TopoDS_Compound one;
          BRep_Builder().MakeCompound(one);
          BRep_Builder().Add(one, s);
          AddFaces(one, free_shell, true);
          break;
        }
        case TopAbs_WIRE:
        case TopAbs_EDGE: {
          COEDGE* ring = nullptr;
          bool closed = false;
          if (s.ShapeType() == TopAbs_WIRE) {
            ring = Ring(TopoDS::Wire(s), nullptr, nullptr, closed);
          } else {
            EDGE* edge = Edge(TopoDS::Edge(s));
            // A bare edge becomes a wire of one coedge with null links, even when the edge itself
            // is closed.
            ring = Made(new COEDGE(edge, s.Orientation() == TopAbs_REVERSED, nullptr, nullptr));
          }
          if (ring == nullptr) break;
          auto* wire = Made(new WIRE(ring, nullptr));
          // Stops at the end of an open chain or on returning to the first coedge of a closed one.
          for (COEDGE* c = ring; c != nullptr; c = c->next()) {
            c->set_wire(wire);
            if (c->next() == ring) break;
          }
          wire->set_owner(body);
          if (wire_tail != nullptr)
            wire_tail->set_next(wire);
          else
            body->set_wire(wire);
          wire_tail = wire;
          // A bare edge is already bound to its EDGE, so the wire made around it gets no shape.
          if (s.ShapeType() == TopAbs_WIRE) Bind(s, wire);
          break;
        }
        default:
          break;  // lone vertices have no place in a body
      }
    }
    // Partners are joined only now, because the coedges of an edge may come from different faces
    // or shells.
    LinkPartners();
    Bind(top, body);
    return body;
  }

 public:
  // Coedges of one edge form the edge's partner ring.
  void LinkPartners() {
    // Each coedge points to the next in its list and the last to the first: a, b, c gives a to b,
    // b to c and c to a. Two coedges point at each other, and a single one is left without a
    // partner.
    for (auto& [edge, list] : partners_) {
      if (list.size() < 2) continue;
      for (std::size_t i = 0; i < list.size(); ++i)
        list[i]->set_partner(list[(i + 1) % list.size()]);
    }
    // Clearing the lists lets entity_of_occt call this again after Body has, with nothing left to
    // do.
    partners_.clear();
  }

 private:
  occt_entity_map* map_;
  // Shapes count as the same when they share data and location, whatever their orientation. The
  // same solid placed at two locations therefore gives two sets of entities.
  NCollection_DataMap<TopoDS_Shape, ENTITY*, TopTools_ShapeMapHasher> vertices_;
  NCollection_DataMap<TopoDS_Shape, ENTITY*, TopTools_ShapeMapHasher> edges_;
  NCollection_DataMap<TopoDS_Shape, ENTITY*, TopTools_ShapeMapHasher> faces_;
  // Only read to link partners; the order of the links does not depend on it.
  std::unordered_map<EDGE*, std::vector<COEDGE*>> partners_;
};

}  // namespace

Handle(Geom_Surface) occt_surface_of(const SURFACE* surface) {
  if (const auto* sp = dynamic_cast<const SPLINE*>(surface)) {
    if (sp->def() == nullptr || sp->def()->surface.IsNull()) sys_error(BAD_GEOMETRY);
    // This is the stored surface itself, not a copy, so callers must not modify it. The spline's
    // reversed flag is left for the caller to apply.
    return sp->def()->surface;
  }
  if (const auto* p = dynamic_cast<const PLANE*>(surface))
    return new Geom_Plane(Frame(p->root_point(), p->normal(), p->u_direction()));
  if (const auto* s = dynamic_cast<const SPHERE*>(surface)) {
    if (!(s->radius() > 0.0)) sys_error(BAD_GEOMETRY);
    return new Geom_SphericalSurface(Frame(s->centre(), s->pole_dir(), s->uv_oridir()),
                                     s->radius());
  }
  if (const auto* c = dynamic_cast<const CONE*>(surface)) {
    // The length of the major axis is the radius at the centre. The library's cones and cylinders
    // are circular, so a radius ratio other than 1 is refused.
    const double r = Length(c->major_axis());
    if (!(r > 0.0) || std::fabs(c->radius_ratio() - 1.0) > 1e-12) sys_error(BAD_GEOMETRY);
    const gp_Ax3 frame = Frame(c->centre(), c->normal(), c->major_axis());
    if (c->cylinder()) return new Geom_CylindricalSurface(frame, r);
    // The half angle comes from its sine and cosine: 0.5 and about 0.866 give 0.5236 radians, or
    // 30 degrees.
    return new Geom_ConicalSurface(frame, std::atan2(c->sine_angle(), c->cosine_angle()), r);
  }
  if (const auto* t = dynamic_cast<const TORUS*>(surface)) {
    if (!(t->minor_radius() > 0.0) || !(t->major_radius() > 0.0)) sys_error(BAD_GEOMETRY);
    return new Geom_ToroidalSurface(Frame(t->centre(), t->normal(), t->uv_oridir()),
                                    t->major_radius(), t->minor_radius());
  }
  // Reached by a null surface as well as by a kind not handled above.
  sys_error(BAD_GEOMETRY);
  return nullptr;
}

SURFACE* surface_of_occt(const Handle(Geom_Surface) & given) {
  if (given.IsNull()) sys_error(BAD_GEOMETRY);
  // Analytic surfaces are converted from basis, without their trimming, while free-form and other
  // surfaces are converted from s, which keeps it.
  Handle(Geom_Surface) s = given;
  Handle(Geom_Surface) basis = given;
  while (auto t = Handle(Geom_RectangularTrimmedSurface)::DownCast(basis))
    basis = t->BasisSurface();
  // Analytic surfaces are kept unbounded, in their own parameters.
  if (basis->IsKind(STANDARD_TYPE(Geom_ElementarySurface))) s = basis;
  if (auto p = Handle(Geom_Plane)::DownCast(s)) {
    const gp_Ax3 a = p->Position();
    auto* plane = new PLANE(ToPos(a.Location()), SPAunit_vector(ToVec(a.Direction())));
    plane->set_u_direction(ToVec(a.XDirection()));
    return plane;
  }
  if (auto sp = Handle(Geom_SphericalSurface)::DownCast(s)) {
    const gp_Ax3 a = sp->Position();
    auto* sphere = new SPHERE(ToPos(a.Location()), sp->Radius());
    sphere->set_axes(ToVec(a.XDirection()), ToVec(a.Direction()));
    return sphere;
  }
  if (auto c = Handle(Geom_CylindricalSurface)::DownCast(s)) {
    const gp_Ax3 a = c->Position();
    // A cylinder is stored as a CONE with sine 0 and cosine 1, its radius being the length of the
    // major axis.
    return new CONE(ToPos(a.Location()), SPAunit_vector(ToVec(a.Direction())),
                    c->Radius() * ToVec(a.XDirection()), 1.0, 0.0, 1.0);
  }
  if (auto c = Handle(Geom_ConicalSurface)::DownCast(s)) {
    const gp_Ax3 a = c->Position();
    return new CONE(ToPos(a.Location()), SPAunit_vector(ToVec(a.Direction())),
                    c->RefRadius() * ToVec(a.XDirection()), 1.0, std::sin(c->SemiAngle()),
                    std::cos(c->SemiAngle()));
  }
  if (auto t = Handle(Geom_ToroidalSurface)::DownCast(s)) {
    const gp_Ax3 a = t->Position();
    return new TORUS(ToPos(a.Location()), SPAunit_vector(ToVec(a.Direction())), t->MajorRadius(),
                     t->MinorRadius(), ToVec(a.XDirection()));
  }
  Handle(Geom_BSplineSurface) b;
  if (auto bs = Handle(Geom_BSplineSurface)::DownCast(s)) {
    // Copied because opening a periodic surface below changes it in place.
    b = Handle(Geom_BSplineSurface)::DownCast(bs->Copy());
  } else if (!Handle(Geom_BSplineSurface)::DownCast(basis).IsNull() ||
             !Handle(Geom_BezierSurface)::DownCast(basis).IsNull()) {
    // Segments of free-form surfaces keep their parameters.
    b = GeomConvert::SurfaceToBSplineSurface(s);
  } else {
    // Everything else is approximated over its (bounded) range, with the
    // same parameters.
    double u0, u1, v0, v1;
    s->Bounds(u0, u1, v0, v1);
    // Approximation needs a finite rectangle. Face provides one by trimming such surfaces first; a
    // direct caller has to do the same.
    if (Precision::IsInfinite(u0) || Precision::IsInfinite(u1) || Precision::IsInfinite(v0) ||
        Precision::IsInfinite(v1))
      sys_error(BAD_GEOMETRY);
    GeomConvert_ApproxSurface approx(s, 1e-7, GeomAbs_C1, GeomAbs_C1, 9, 9, 100, 0);
    if (!approx.HasResult()) sys_error(BAD_GEOMETRY);
    b = approx.Surface();
  }
  // The store's records and the layer's arrays hold open B-splines: a
  // periodic one is opened (same geometry and parameters).
  if (b->IsUPeriodic()) b->SetUNotPeriodic();
  if (b->IsVPeriodic()) b->SetVNotPeriodic();
  return new SPLINE(bs3_surface_of(b));
}

// Lines, circles, ellipses, B-splines and Bezier curves are converted whole, and the range is read
// only for curves that must be approximated. The caller keeps the edge's own range separately.
CURVE* curve_of_occt(const Handle(Geom_Curve) & given, double lo, double hi) {
  if (given.IsNull()) sys_error(BAD_GEOMETRY);
  Handle(Geom_Curve) c = given;
  while (auto t = Handle(Geom_TrimmedCurve)::DownCast(c)) c = t->BasisCurve();
  if (auto l = Handle(Geom_Line)::DownCast(c)) {
    const gp_Ax1 a = l->Position();
    return new STRAIGHT(ToPos(a.Location()), SPAunit_vector(ToVec(a.Direction())));
  }
  if (auto ci = Handle(Geom_Circle)::DownCast(c)) {
    const gp_Ax2 a = ci->Position();
    // A circle is an ELLIPSE with ratio 1 whose major axis has the radius as its length.
    return new ELLIPSE(ToPos(a.Location()), SPAunit_vector(ToVec(a.Direction())),
                       ci->Radius() * ToVec(a.XDirection()), 1.0);
  }
  if (auto el = Handle(Geom_Ellipse)::DownCast(c)) {
    const gp_Ax2 a = el->Position();
    // The major radius divides the minor one below, so zero is refused first.
    if (!(el->MajorRadius() > 0.0)) sys_error(BAD_GEOMETRY);
    return new ELLIPSE(ToPos(a.Location()), SPAunit_vector(ToVec(a.Direction())),
                       el->MajorRadius() * ToVec(a.XDirection()),
                       el->MinorRadius() / el->MajorRadius());
  }
  Handle(Geom_BSplineCurve) b;
  if (auto bs = Handle(Geom_BSplineCurve)::DownCast(c)) {
    b = Handle(Geom_BSplineCurve)::DownCast(bs->Copy());
  } else if (!Handle(Geom_BezierCurve)::DownCast(c).IsNull()) {
    b = GeomConvert::CurveToBSplineCurve(c);
  } else {
    // Sampling needs a finite range that is not empty.
    if (!std::isfinite(lo) || !std::isfinite(hi) || !(hi > lo)) sys_error(BAD_GEOMETRY);
    Handle(GeomAdaptor_Curve) a = new GeomAdaptor_Curve(c, lo, hi);
    GeomConvert_ApproxCurve approx(a, 1e-9, GeomAbs_C2, 100, 12);
    if (!approx.HasResult()) sys_error(BAD_GEOMETRY);
    b = approx.Curve();
  }
  if (b->IsPeriodic()) b->SetNotPeriodic();
  return new INTCURVE(bs3_curve_of(b));
}

// The shape is null unless the conversion succeeds. Bindings go into the map as parts are built,
// so after a failure it may hold parts finished before the error.
outcome occt_shape_of(const ENTITY* entity, TopoDS_Shape& shape, occt_entity_map* map) {
  shape.Nullify();
  if (entity == nullptr) return outcome(NULL_ENTITY);
  ToOcct to(map);
  TopoDS_Shape made;
  const outcome r = Run([&] { made = to.Shape(entity); });
  if (r.ok()) shape = made;
  return r;
}

outcome entity_of_occt(const TopoDS_Shape& shape, ENTITY*& entity, occt_entity_map* map) {
  entity = nullptr;
  if (shape.IsNull()) return outcome(NULL_ENTITY);
  occt_entity_map local;
  // Collects into a local map, or into none when the caller asked for no bindings.
  FromOcct from(map != nullptr ? &local : nullptr);
  // Bindings are handed to the caller's map only on success.
  ENTITY* made = nullptr;
  const outcome r = Run([&] {
    made = from.Top(shape);
    // Needed for a bare face, which does not pass through Body, so that its seam coedges become
    // partners.
    from.LinkPartners();
  });
  if (!r.ok()) {
    // Topology first, in the reverse order of making; each drops its
    // geometry.
    for (auto it = from.made.rbegin(); it != from.made.rend(); ++it) {
      if (is_kind<PCURVE>(*it)) continue;  // dropped by its coedge
      (*it)->lose();
    }
    return r;
  }
  entity = made;
  // Shapes the caller's map had already bound keep their earlier entities.
  if (map != nullptr) map->merge(local);
  return r;
}
