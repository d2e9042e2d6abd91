// Transforms of the entity kinds, and the API calls built on them.
//
// Free-form geometry (B-spline curves, surfaces and parameter-space-curve
// surfaces) is transformed through its control points, which is exact for
// every affine map, non-uniform scaling included.  Points, lines, planes
// and ellipses map exactly as well (an ellipse's image is an ellipse with
// new axes; its parameter shifts, and edges on it follow).  A sphere does
// not stay a sphere under a non-uniform scale: BAD_GEOMETRY.
#include <cmath>
#include <unordered_set>

#include "platform/modeller/bodies.h"
#include "platform/modeller/occt_geometry.h"
#include "platform/modeller/transform.h"

namespace {

// Transforms modelling entities in place and walks their topology to list edges, vertices, faces
// and owners. A transform starts with an empty `done` list, which is handed down from each entity
// to its parts; whatever is in it already returns at once, so shared parts move once. Errors
// raised on the way down surface as a modeller_error, which the API call turns into an outcome.
// The queries descend by the next, child and sibling links, with visited sets that end rings and
// cycles, and append to the caller's list. Edges of larger bodies are found through their faces
// and wires, and vertices through the edges.
gp_Pnt Map(const gp_Pnt& p, const SPAtransf& t) {
  const SPAposition q = SPAposition(p.X(), p.Y(), p.Z()) * t;
  return gp_Pnt(q.x(), q.y(), q.z());
}

// The handle is const but the curve behind it is changed in place, so every holder of that curve
// sees the new poles. Poles count from 1, and setting a pole leaves its weight alone, which is
// right for an affine map of a rational curve.
void MapPoles(const Handle(Geom_BSplineCurve) & c, const SPAtransf& t) {
  if (c.IsNull()) return;
  for (int i = 1; i <= c->NbPoles(); ++i) c->SetPole(i, Map(c->Pole(i), t));
}

void MapPoles(const Handle(Geom_BSplineSurface) & s, const SPAtransf& t) {
  if (s.IsNull()) return;
  for (int i = 1; i <= s->NbUPoles(); ++i)
    for (int j = 1; j <= s->NbVPoles(); ++j) s->SetPole(i, j, Map(s->Pole(i, j), t));
}

double Length(const SPAvector& v) { return std::sqrt(v % v); }

}  // namespace

// With a and b the images of the two half axes, the image is a cos s + b sin s about the new
// centre, but a and b need not be perpendicular. Turning the parameter by s0 gives the
// perpendicular pair p and q. Example: major (1,0,0), ratio 0.5, normal z, y scaled by 4: a =
// (1,0,0), b = (0,2,0), s0 = atan2(0, -3) / 2 = pi/2, so p = (0,2,0), q = (-1,0,0), ratio 0.5,
// shift pi/2 and normal z.
void ellipse_image(const ELLIPSE& e, const SPAtransf& t, SPAposition& centre, SPAvector& normal,
                   SPAvector& major, double& ratio, double& shift) {
  // Everything needed from the axes of `e` is copied here, before an output is written:
  // ELLIPSE::apply_transform passes its own members as the outputs, so `e` changes further down.
  const SPAvector minor = e.radius_ratio() * (SPAunit_vector(e.normal()) * e.major_axis());
  const SPAvector a = e.major_axis() * t, b = minor * t;
  // Principal axes of c + a cos s + b sin s: at s0 with tan 2s0 = 2ab / (aa - bb).
  double s0 = 0.5 * std::atan2(2.0 * (a % b), (a % a) - (b % b));
  // q is the derivative of the curve at s0, a quarter turn after p. For a circle scaled uniformly
  // both atan2 arguments vanish, s0 is 0 and the axes stay a and b.
  SPAvector p = std::cos(s0) * a + std::sin(s0) * b;
  SPAvector q = -std::sin(s0) * a + std::cos(s0) * b;
  // The arctangent already picks the longer axis, so this matters only when rounding leaves two
  // nearly equal lengths the wrong way round. Moving on a quarter turn makes q the major axis and
  // -p the minor one; the minus sign keeps p * q, and with it the normal, pointing the same way.
  if (Length(q) > Length(p)) {
    s0 += M_PI / 2.0;
    const SPAvector old = p;
    p = q;
    q = -old;
  }
  centre = e.centre() * t;
  major = p;
  // Taking the normal from p and q, not from the old normal, keeps the sense of travel under a
  // mirror too: normal * major again points along q.
  normal = normalise(p * q);
  // A major axis collapsed to zero length would divide by zero; the ratio is then set to 1.
  ratio = Length(p) > 0.0 ? Length(q) / Length(p) : 1.0;
  shift = s0;
}

bool VERTEX::apply_transform(const SPAtransf& t, ENTITY_LIST& done, bool, bool) {
  // The guard the other kinds repeat. Without it a vertex shared by two edges would move twice:
  // under a scale of 2, a coordinate 3 would end at 12 instead of 6. The entity is added before
  // its parts are visited, so a path leading back to it stops here.
  if (done.lookup(this) >= 0) return true;
  done.add(this);
  // Attributes are told while the entity's own fields still hold their old values; the same order
  // is kept in the other kinds.
  trans_attrib(this, t);
  if (point_ != nullptr) point_->apply_transform(t, done);
  return true;
}

bool STRAIGHT::apply_transform(const SPAtransf& t, ENTITY_LIST& done, bool, bool) {
  if (done.lookup(this) >= 0) return true;
  done.add(this);
  trans_attrib(this, t);
  // The point root + s * direction maps to the new root + s * new direction, so s needs no change:
  // under a scale of 2 the direction simply doubles in length.
  root_ = root_ * t;
  direction_ = direction_ * t;  // not normalised: parameters keep their points
  return true;
}

bool ELLIPSE::apply_transform(const SPAtransf& t, ENTITY_LIST& done, bool, bool) {
  if (done.lookup(this) >= 0) return true;
  done.add(this);
  trans_attrib(this, t);
  double shift = 0.0;
  // The shift is dropped here because the ellipse has no place for it; EDGE::apply_transform works
  // it out for its own parameters.
  ellipse_image(*this, t, centre_, normal_, major_, ratio_, shift);
  return true;
}

bool INTCURVE::apply_transform(const SPAtransf& t, ENTITY_LIST& done, bool, bool) {
  if (done.lookup(this) >= 0) return true;
  done.add(this);
  trans_attrib(this, t);
  if (def() != nullptr) MapPoles(def()->curve, t);
  return true;
}

bool PCURVE::apply_transform(const SPAtransf& t, ENTITY_LIST& done, bool, bool) {
  if (done.lookup(this) >= 0) return true;
  done.add(this);
  trans_attrib(this, t);
  // Only the surface's poles move. A curve given in the surface's parameters needs no change,
  // since those parameters still name the same, now moved, surface points.
  if (surface() != nullptr) MapPoles(surface()->surface, t);
  return true;
}

bool PLANE::apply_transform(const SPAtransf& t, ENTITY_LIST& done, bool, bool) {
  if (done.lookup(this) >= 0) return true;
  done.add(this);
  trans_attrib(this, t);
  root_ = root_ * t;
  // The normal must be renewed before u_dir_, which is made perpendicular to the new normal below.
  normal_ = SPAunit_vector(normal_) * t;  // the inverse transpose under shear
  const SPAvector u = u_dir_ * t;
  u_dir_ = normalise(u - (u % normal_) * normal_);
  return true;
}

bool SPHERE::apply_transform(const SPAtransf& t, ENTITY_LIST& done, bool, bool) {
  if (done.lookup(this) >= 0) return true;
  // Tested before the sphere is listed or its attributes are told, so a refused sphere is itself
  // left untouched, though parts visited earlier have already moved.
  if (t.shear()) sys_error(BAD_GEOMETRY);
  done.add(this);
  trans_attrib(this, t);
  centre_ = centre_ * t;
  // Without shear all directions scale alike, so the image length of one unit vector is the
  // factor: radius 2 under a scale of 3 becomes 6. A length is never negative, so the radius keeps
  // its sign.
  radius_ *= Length(SPAvector(1, 0, 0) * t);
  uv_origin_ = normalise(uv_origin_ * t);
  pole_ = normalise(pole_ * t);
  return true;
}

// A cone or torus stays one only under a similarity.
bool CONE::apply_transform(const SPAtransf& t, ENTITY_LIST& done, bool, bool) {
  if (done.lookup(this) >= 0) return true;
  if (t.shear()) sys_error(BAD_GEOMETRY);
  done.add(this);
  trans_attrib(this, t);
  const double scale = Length(SPAvector(1, 0, 0) * t);
  centre_ = centre_ * t;
  normal_ = normalise(normal_ * t);
  // Unlike the normal, the major axis is not normalised: its length is a size of the cone and has
  // to grow with the scale.
  major_ = major_ * t;
  u_scale_ *= scale;
  return true;
}

bool TORUS::apply_transform(const SPAtransf& t, ENTITY_LIST& done, bool, bool) {
  if (done.lookup(this) >= 0) return true;
  if (t.shear()) sys_error(BAD_GEOMETRY);
  done.add(this);
  trans_attrib(this, t);
  const double scale = Length(SPAvector(1, 0, 0) * t);
  centre_ = centre_ * t;
  normal_ = normalise(normal_ * t);
  uv_origin_ = normalise(uv_origin_ * t);
  major_ *= scale;
  minor_ *= scale;
  return true;
}

bool SPLINE::apply_transform(const SPAtransf& t, ENTITY_LIST& done, bool, bool) {
  if (done.lookup(this) >= 0) return true;
  done.add(this);
  trans_attrib(this, t);
  if (def() != nullptr) MapPoles(def()->surface, t);
  return true;
}

bool EDGE::apply_transform(const SPAtransf& t, ENTITY_LIST& done, bool, bool) {
  if (done.lookup(this) >= 0) return true;
  done.add(this);
  trans_attrib(this, t);
  if (start_ != nullptr) start_->apply_transform(t, done);
  if (end_ != nullptr) end_->apply_transform(t, done);
  if (auto* e = dynamic_cast<ELLIPSE*>(curve_)) {
    // The image's parameter starts elsewhere: the edge keeps its points.
    if (done.lookup(e) < 0) {
      SPAposition c;
      SPAvector n, m;
      double ratio = 1.0, shift = 0.0;
      // Worked out from the ellipse as it is before the transform, hence ahead of the curve's own
      // apply_transform below. With a shift of pi/2, an edge from 0 to pi/2 becomes one from -pi/2
      // to 0.
      ellipse_image(*e, t, c, n, m, ratio, shift);
      start_param_ -= shift;
      end_param_ -= shift;
    }
  }
  if (curve_ != nullptr) curve_->apply_transform(t, done);
  return true;
}

bool COEDGE::apply_transform(const SPAtransf& t, ENTITY_LIST& done, bool, bool) {
  if (done.lookup(this) >= 0) return true;
  done.add(this);
  trans_attrib(this, t);
  if (edge_ != nullptr) edge_->apply_transform(t, done);
  if (pcurve_ != nullptr) pcurve_->apply_transform(t, done);
  return true;
}

namespace {
// Ends on null for an open chain and on the first repeated coedge for a ring, even one that
// re-enters past its start: A, B, C, B stops after C.
void TransformRing(COEDGE* first, const SPAtransf& t, ENTITY_LIST& done) {
  std::unordered_set<const COEDGE*> seen;
  for (COEDGE* c = first; c != nullptr && seen.insert(c).second; c = c->next())
    c->apply_transform(t, done);
}
}  // namespace

bool LOOP::apply_transform(const SPAtransf& t, ENTITY_LIST& done, bool, bool) {
  if (done.lookup(this) >= 0) return true;
  done.add(this);
  trans_attrib(this, t);
  TransformRing(coedge_, t, done);
  return true;
}

bool WIRE::apply_transform(const SPAtransf& t, ENTITY_LIST& done, bool, bool) {
  if (done.lookup(this) >= 0) return true;
  done.add(this);
  trans_attrib(this, t);
  TransformRing(coedge_, t, done);
  return true;
}

bool FACE::apply_transform(const SPAtransf& t, ENTITY_LIST& done, bool, bool) {
  if (done.lookup(this) >= 0) return true;
  done.add(this);
  trans_attrib(this, t);
  std::unordered_set<const LOOP*> seen;
  for (LOOP* l = loop_; l != nullptr && seen.insert(l).second; l = l->next())
    l->apply_transform(t, done);
  if (surface_ != nullptr) surface_->apply_transform(t, done);
  return true;
}

outcome api_transform_entity(ENTITY* entity, const SPAtransf& t) {
  if (entity == nullptr) return outcome(NULL_ENTITY);
  try {
    // A fresh list for each call, so a second call transforms the same entities again.
    ENTITY_LIST done;
    entity->apply_transform(t, done);
  } catch (const modeller_error& e) {
    return outcome(e.number);
  }
  return outcome();
}

namespace {

void CollectEdges(ENTITY* e, ENTITY_LIST& edges) {
  // Shared by all the rings of one call. It keeps coedges from being walked twice, not edges: two
  // coedges of one edge both add it, so distinct results rest on ENTITY_LIST::add.
  std::unordered_set<const COEDGE*> seen;
  auto ring = [&](COEDGE* first) {
    for (COEDGE* c = first; c != nullptr && seen.insert(c).second; c = c->next())
      if (c->edge() != nullptr) edges.add(c->edge());
  };
  if (auto* edge = dynamic_cast<EDGE*>(e)) {
    edges.add(edge);
  } else if (auto* c = dynamic_cast<COEDGE*>(e)) {
    if (c->edge() != nullptr) edges.add(c->edge());
  } else if (auto* l = dynamic_cast<LOOP*>(e)) {
    ring(l->start());
  } else if (auto* w = dynamic_cast<WIRE*>(e)) {
    ring(w->coedge());
  } else if (auto* f = dynamic_cast<FACE*>(e)) {
    std::unordered_set<const LOOP*> loops;
    for (LOOP* l2 = f->loop(); l2 != nullptr && loops.insert(l2).second; l2 = l2->next())
      ring(l2->start());
  } else {
    // Bodies, lumps and shells: the edges of their faces, then of their wires.
    ENTITY_LIST faces;
    api_get_faces(e, faces);
    // The list holds the position of the walk itself, so the body must not start another walk of
    // `faces`. The cast below holds because api_get_faces adds nothing but FACE objects.
    for (ENTITY* f = faces.first(); f != nullptr; f = faces.next()) {
      std::unordered_set<const LOOP*> loops;
      for (LOOP* l2 = static_cast<FACE*>(f)->loop(); l2 != nullptr && loops.insert(l2).second;
           l2 = l2->next())
        ring(l2->start());
    }
    ENTITY_LIST wires;
    api_get_wires(e, wires);
    for (ENTITY* w = wires.first(); w != nullptr; w = wires.next())
      ring(static_cast<WIRE*>(w)->coedge());
  }
}

}  // namespace

outcome api_get_edges(ENTITY* entity, ENTITY_LIST& edges) {
  if (entity == nullptr) return outcome(NULL_ENTITY);
  CollectEdges(entity, edges);
  return outcome();
}

outcome api_get_vertices(ENTITY* entity, ENTITY_LIST& vertices) {
  if (entity == nullptr) return outcome(NULL_ENTITY);
  // CollectEdges has no case for a vertex, so a vertex is answered here as its own single result.
  if (auto* v = dynamic_cast<VERTEX*>(entity)) {
    vertices.add(v);
    return outcome();
  }
  ENTITY_LIST edges;
  CollectEdges(entity, edges);
  for (ENTITY* e = edges.first(); e != nullptr; e = edges.next()) {
    auto* edge = static_cast<EDGE*>(e);
    if (edge->start() != nullptr) vertices.add(edge->start());
    if (edge->end() != nullptr) vertices.add(edge->end());
  }
  return outcome();
}

namespace {

void ChainFaces(FACE* first, ENTITY_LIST& faces) {
  std::unordered_set<const FACE*> chain;
  for (FACE* f = first; f != nullptr && chain.insert(f).second; f = f->next()) faces.add(f);
}

// The faces of the subshell and of its children, depth first.
void SubshellFaces(SUBSHELL* s, ENTITY_LIST& faces, std::unordered_set<const SUBSHELL*>& seen) {
  // `seen` is passed by reference through the whole recursion, so a subshell reachable by two
  // links, or from its own descendants, gives its faces once.
  if (s == nullptr || !seen.insert(s).second) return;
  ChainFaces(s->face(), faces);
  // The loop only looks the child up and leaves the insertion to the recursive call; inserting
  // here would make that call return at once, without faces.
  for (SUBSHELL* c = s->child(); c != nullptr && seen.count(c) == 0; c = c->sibling())
    SubshellFaces(c, faces, seen);
}

void ShellFaces(SHELL* s, ENTITY_LIST& faces) {
  ChainFaces(s->face(), faces);
  std::unordered_set<const SUBSHELL*> seen;
  for (SUBSHELL* c = s->subshell(); c != nullptr && seen.count(c) == 0; c = c->sibling())
    SubshellFaces(c, faces, seen);
}

void LumpFaces(LUMP* l, ENTITY_LIST& faces) {
  std::unordered_set<const SHELL*> shells;
  for (SHELL* s = l->shell(); s != nullptr && shells.insert(s).second; s = s->next())
    ShellFaces(s, faces);
}

// Whether `x` owns `e` or uses it as its geometry.
bool Owns(const ENTITY* x, const ENTITY* e) {
  if (e->owner() == x) return true;
  if (auto* f = dynamic_cast<const FACE*>(x)) return f->geometry() == e;
  // A curve lying on a surface has a coedge whose owner is that surface, so this link is read from
  // the coedge's side. The SURFACE test keeps a coedge from being reported as a user of the loop
  // or wire that owns it.
  if (auto* c = dynamic_cast<const COEDGE*>(x))
    return c->geometry() == e || (c->owner() == e && dynamic_cast<const SURFACE*>(e) != nullptr);
  if (auto* ed = dynamic_cast<const EDGE*>(x)) return ed->geometry() == e;
  if (auto* v = dynamic_cast<const VERTEX*>(x)) return v->geometry() == e;
  return false;
}

}  // namespace

outcome api_get_faces(ENTITY* entity, ENTITY_LIST& faces) {
  if (entity == nullptr) return outcome(NULL_ENTITY);
  if (auto* f = dynamic_cast<FACE*>(entity)) {
    faces.add(f);
  } else if (auto* sub = dynamic_cast<SUBSHELL*>(entity)) {
    std::unordered_set<const SUBSHELL*> seen;
    SubshellFaces(sub, faces, seen);
  } else if (auto* sh = dynamic_cast<SHELL*>(entity)) {
    ShellFaces(sh, faces);
  } else if (auto* l = dynamic_cast<LUMP*>(entity)) {
    LumpFaces(l, faces);
  } else if (auto* b = dynamic_cast<BODY*>(entity)) {
    std::unordered_set<const LUMP*> lumps;
    for (LUMP* l2 = b->lump(); l2 != nullptr && lumps.insert(l2).second; l2 = l2->next())
      LumpFaces(l2, faces);
  }
  // Kinds not matched above also end here, with success and nothing added.
  return outcome();
}

outcome get_owners(ENTITY* entity, const ENTITY_LIST& scope, ENTITY_LIST& owners) {
  if (entity == nullptr) return outcome(NULL_ENTITY);
  // Each reached entity is tested once, so the cost grows with the scope. An entity is not listed
  // as its own owner, and finding no owner is still a success.
  for (ENTITY* x : reached_entities(scope))
    if (x != entity && Owns(x, entity)) owners.add(x);
  return outcome();
}
