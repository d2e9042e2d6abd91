/*
 * Builds bodies and edges from existing topology and geometry, and walks that topology to collect
 * coedges and wires. The constructors clear their output first and check their input before
 * linking anything, so a refused call hands back null and leaves the arguments as they were. The
 * walks follow next pointers and remember the nodes visited, so a ring that closes on its start
 * and a chain that ends in null both terminate. Collected entities are added to the caller's list,
 * which is not cleared here.
 */
#include "platform/modeller/bodies.h"

#include <cmath>
#include <unordered_set>

#include "platform/modeller/queries.h"
#include "platform/modeller/transform.h"

namespace {

// The position of a curve at a parameter, for the curve kinds that make edges.
bool CurvePosition(const CURVE* c, double t, SPAposition& p) {
  if (auto* s = dynamic_cast<const STRAIGHT*>(c)) {
    p = s->eval_position(t);
  } else if (auto* e = dynamic_cast<const ELLIPSE*>(c)) {
    p = e->eval_position(t);
  } else if (auto* i = dynamic_cast<const INTCURVE*>(c)) {
    // An INTCURVE can be without its B-spline, and then there is nothing to evaluate.
    if (i->def() == nullptr) return false;
    p = bs3_curve_eval(i->def(), t);
  } else {
    return false;
  }
  return true;
}

// The edge range of a curve: its bounds, else the natural range of its kind.
bool EdgeRange(const CURVE* c, double& lo, double& hi) {
  const SPAinterval bounds = c->subset_range();
  lo = bounds.start_pt();
  hi = bounds.end_pt();
  // Finite bounds must run upwards: 2 to 5 is accepted, 5 to 5 and 5 to 2 are refused.
  if (std::isfinite(lo) && std::isfinite(hi)) return hi > lo;
  if (dynamic_cast<const ELLIPSE*>(c) != nullptr) {
    lo = 0.0;
    hi = 2.0 * M_PI;
    return true;
  }
  if (auto* i = dynamic_cast<const INTCURVE*>(c)) {
    if (i->def() == nullptr) return false;
    const SPAinterval r = bs3_curve_range(i->def());
    // Just the infinite end is replaced: bounds from 2 to infinity on a B-spline over 0 to 10 give
    // 2 to 10.
    lo = std::isfinite(lo) ? lo : r.start_pt();
    hi = std::isfinite(hi) ? hi : r.end_pt();
    return hi > lo;
  }
  return false;
}

// Stops at null or at the first coedge met again, so a closed ring a, b, c adds three coedges and
// an open chain works as well.
void CoedgesOfRing(COEDGE* first, ENTITY_LIST& out) {
  std::unordered_set<const COEDGE*> seen;
  for (COEDGE* c = first; c != nullptr && seen.insert(c).second; c = c->next()) out.add(c);
}

void CoedgesOfFace(FACE* f, ENTITY_LIST& out) {
  std::unordered_set<const LOOP*> seen;
  for (LOOP* l = f->loop(); l != nullptr && seen.insert(l).second; l = l->next())
    CoedgesOfRing(l->start(), out);
}

void WireChain(WIRE* first, ENTITY_LIST& out) {
  std::unordered_set<const WIRE*> seen;
  for (WIRE* w = first; w != nullptr && seen.insert(w).second; w = w->next()) out.add(w);
}

}  // namespace

outcome api_body_to_2d(BODY* body) {
  if (body == nullptr) return outcome(NULL_ENTITY);
  ENTITY_LIST faces;
  api_get_faces(body, faces);
  for (ENTITY* e = faces.first(); e != nullptr; e = faces.next())
    static_cast<FACE*>(e)->set_sides(true, false);
  return outcome();
}

outcome api_make_edge_from_curve(const CURVE* curve, EDGE*& edge) {
  edge = nullptr;
  if (curve == nullptr) return outcome(NULL_ENTITY);
  double lo = 0.0, hi = 0.0;
  SPAposition a, b;
  // The order of the tests matters: EdgeRange must fill lo and hi before either end is evaluated.
  if (!EdgeRange(curve, lo, hi) || !CurvePosition(curve, lo, a) || !CurvePosition(curve, hi, b))
    return outcome(BAD_GEOMETRY);
  ENTITY* copy = nullptr;
  // Copied before any vertex is made, so a failed copy returns with edge still null and no
  // vertices allocated.
  const outcome copied = api_copy_entity(const_cast<CURVE*>(curve), copy);
  if (!copied.ok()) return copied;
  auto* start = new VERTEX(new APOINT(a));
  const SPAvector gap = b - a;
  // Ends no further apart than SPAresabs share one vertex: a full ellipse evaluated at 0 and at 2
  // pi comes back to its start.
  VERTEX* end = std::sqrt(gap % gap) <= SPAresabs ? start : new VERTEX(new APOINT(b));
  edge = new EDGE(start, end, static_cast<CURVE*>(copy), false, lo, hi);
  return outcome();
}

outcome api_make_ewire(int count, EDGE* edges[], BODY*& body) {
  body = nullptr;
  if (count < 1) return outcome(NEGATIVE_COUNT);
  if (edges == nullptr) return outcome(NULL_ENTITY);
  // Every edge is checked before the first coedge is made, so a bad edge at index 2 leaves edges 0
  // and 1 untouched.
  for (int i = 0; i < count; ++i) {
    if (edges[i] == nullptr) return outcome(NULL_ENTITY);
    if (edges[i]->coedge() != nullptr) return outcome(WRONG_TYPE);
  }
  COEDGE* first = nullptr;
  COEDGE* last = nullptr;
  for (int i = 0; i < count; ++i) {
    // Each coedge is given the one before it, null for the first; the wire is then entered at the
    // first.
    last = new COEDGE(edges[i], false, last, nullptr);
    if (first == nullptr) first = last;
  }
  auto* wire = new WIRE(first, nullptr);
  body = new BODY();
  body->set_wire(wire);
  wire->set_owner(body);
  return outcome();
}

outcome api_mk_by_faces(BODY* body, int count, FACE* faces[], BODY*& result) {
  result = nullptr;
  if (count < 0) return outcome(NEGATIVE_COUNT);
  if (count > 0 && faces == nullptr) return outcome(NULL_ENTITY);
  for (int i = 0; i < count; ++i) {
    if (faces[i] == nullptr) return outcome(NULL_ENTITY);
    if (faces[i]->owner() != nullptr) return outcome(WRONG_TYPE);
  }
  SHELL* shell = nullptr;
  // With a null body and a count of 0 the call still succeeds and returns a new body with one lump
  // and one shell without faces.
  if (body != nullptr && body->lump() != nullptr) shell = body->lump()->shell();
  if (body == nullptr) body = new BODY();
  if (shell == nullptr) {
    // A lump that has no shell yet is kept and gets the new shell.
    LUMP* lump = body->lump();
    if (lump == nullptr) {
      lump = new LUMP();
      lump->set_body(body);
      body->set_lump(lump);
    }
    shell = new SHELL();
    shell->set_lump(lump);
    lump->set_shell(shell);
  }
  // Appended behind the shell's last face, so the faces keep their order.
  FACE* tail = shell->face();
  // The set ends the search for the tail even if the face chain runs back into itself.
  std::unordered_set<const FACE*> seen;
  while (tail != nullptr && tail->next() != nullptr && seen.insert(tail).second)
    tail = tail->next();
  for (int i = 0; i < count; ++i) {
    faces[i]->set_shell(shell);
    // Drops any old link, so the last face added ends the chain; the next pass links the one
    // before it onwards.
    faces[i]->set_next(nullptr);
    if (tail == nullptr)
      shell->set_face(faces[i]);
    else
      tail->set_next(faces[i]);
    tail = faces[i];
  }
  result = body;
  return outcome();
}

outcome api_get_coedges(ENTITY* entity, ENTITY_LIST& coedges) {
  if (entity == nullptr) return outcome(NULL_ENTITY);
  if (auto* c = dynamic_cast<COEDGE*>(entity)) {
    coedges.add(c);
  } else if (auto* l = dynamic_cast<LOOP*>(entity)) {
    CoedgesOfRing(l->start(), coedges);
  } else if (auto* w = dynamic_cast<WIRE*>(entity)) {
    CoedgesOfRing(w->coedge(), coedges);
  } else if (auto* f = dynamic_cast<FACE*>(entity)) {
    CoedgesOfFace(f, coedges);
  } else {
    // Larger entities give the coedges of all their faces first, then those of their wires.
    ENTITY_LIST faces;
    api_get_faces(entity, faces);
    for (ENTITY* e = faces.first(); e != nullptr; e = faces.next())
      CoedgesOfFace(static_cast<FACE*>(e), coedges);
    ENTITY_LIST wires;
    api_get_wires(entity, wires);
    for (ENTITY* e = wires.first(); e != nullptr; e = wires.next())
      CoedgesOfRing(static_cast<WIRE*>(e)->coedge(), coedges);
  }
  return outcome();
}

outcome api_get_wires(ENTITY* entity, ENTITY_LIST& wires) {
  if (entity == nullptr) return outcome(NULL_ENTITY);
  if (auto* w = dynamic_cast<WIRE*>(entity)) {
    wires.add(w);
  } else if (auto* b = dynamic_cast<BODY*>(entity)) {
    // The body's own wires come before those of its shells, lump by lump.
    WireChain(b->wire(), wires);
    std::unordered_set<const LUMP*> lumps;
    for (LUMP* l = b->lump(); l != nullptr && lumps.insert(l).second; l = l->next()) {
      std::unordered_set<const SHELL*> shells;
      for (SHELL* s = l->shell(); s != nullptr && shells.insert(s).second; s = s->next())
        WireChain(s->wire(), wires);
    }
  } else if (auto* s = dynamic_cast<SHELL*>(entity)) {
    WireChain(s->wire(), wires);
  }
  return outcome();
}
