/*
 * Walks a face from its loops down to coedges and edges, or takes a single edge, and appends a
 * finding to the caller's list for each test that does not hold. A checker object made for one
 * call carries that list and the set of edges already visited. Points are evaluated from the
 * edge's curve, the parameter curve or the surface and compared by distance. A geometric test
 * whose data is absent is skipped, not reported.
 */
#include "platform/modeller/insanity.h"

#include <cmath>
#include <unordered_set>

#include "platform/modeller/kinds.h"
#include "platform/modeller/queries.h"

const insanity_errmod spaacis_insanity_errmod{};

int insanity_list::count(int type) const {
  int n = 0;
  for (const insanity_data& d : data_)
    if (type < 0 || d.get_type() == type) ++n;
  return n;
}

namespace {

// Serves both as a distance between points and as the slack on parameter ranges in Coedge.
constexpr double kTol = 1e-4;

class Check {
 public:
  explicit Check(insanity_list& list) : list_(list) {}

  void Add(int message, const ENTITY* e) {
    list_.add(insanity_data(spaacis_insanity_errmod.message_code(message), INSANITY, e));
  }

  static bool Near(const SPAposition& a, const SPAposition& b) {
    return distance_to_point(a, b) <= kTol;
  }

  // On false, p is not written, so callers join the calls with && and read the points only after
  // success.
  static bool At(const VERTEX* v, SPAposition& p) {
    if (v == nullptr || v->geometry() == nullptr) return false;
    p = v->geometry()->coords();
    return true;
  }

  // The point of the curve at a parameter; false for curves without data.
  static bool Eval(const CURVE* c, double t, SPAposition& p) {
    if (const auto* s = dynamic_cast<const STRAIGHT*>(c)) {
      p = s->eval_position(t);
      return true;
    }
    if (const auto* e = dynamic_cast<const ELLIPSE*>(c)) {
      p = e->eval_position(t);
      return true;
    }
    if (const auto* i = dynamic_cast<const INTCURVE*>(c)) {
      if (i->def() == nullptr) return false;
      p = bs3_curve_eval(i->def(), t);
      return true;
    }
    // A null curve also ends here, because dynamic_cast of null gives null; callers can pass an
    // edge's geometry untested.
    return false;
  }

  void Edge(const EDGE* e) {
    // Coedges can share an edge; the second insert fails, so the edge's findings are added once
    // per checker.
    if (!edges_.insert(e).second) return;
    SPAposition a, b, ca, cb;
    const bool ends = At(e->start(), a) && At(e->end(), b);
    const CURVE* c = e->geometry();
    if (ends && e->start() != e->end() && Near(a, b)) Add(EDGE_BOX_TOO_SMALL_MSG, e);
    if (c == nullptr || !ends) return;
    // The edge's ends in the curve's direction.
    const double t0 = e->sense() ? -e->end_param() : e->start_param();
    const double t1 = e->sense() ? -e->start_param() : e->end_param();
    if (!e->sense() && Eval(c, t0, ca) && !Near(a, ca)) Add(SVTX_NOT_ON_CRV_MSG, e);
    if (!e->sense() && Eval(c, t1, cb) && !Near(b, cb)) Add(EVTX_NOT_ON_CRV_MSG, e);
  }

  void Coedge(const COEDGE* c, const SPLINE* surface) {
    if (c->edge() != nullptr) Edge(c->edge());
    const PCURVE* p = c->geometry();
    if (p == nullptr || p->def() == nullptr || c->edge() == nullptr) return;
    const SPAinterval own = bs2_curve_range(p->def());
    const SPAinterval range = c->param_range();
    // With a curve range of 0 to 1, a coedge ending at 1.00005 passes and one ending at 1.001 is
    // reported. The return matters because the tests below evaluate the curve inside the coedge's
    // range.
    if (range.start_pt() < own.start_pt() - kTol || range.end_pt() > own.end_pt() + kTol) {
      Add(SPAR_ERR_MSG, c);
      return;
    }
    if (p->offset_u() != 0.0 || p->offset_v() != 0.0 || p->surface() == nullptr) return;
    const double mid = 0.5 * (range.start_pt() + range.end_pt());
    const SPAposition onPcurve = bs3_surface_eval(p->surface(), bs2_curve_eval(p->def(), mid));
    if (surface != nullptr && surface->def() != nullptr) {
      // Both surfaces are evaluated at the same parameter point, so a distance between the results
      // comes from the surfaces, not from the curve.
      const SPAposition onFace = bs3_surface_eval(surface->def(), bs2_curve_eval(p->def(), mid));
      if (!Near(onPcurve, onFace)) Add(PCUR_DIFF_LOC_MSG, c);
    }
    SPAposition onEdge;
    if (!c->sense() && Eval(c->edge()->geometry(), mid, onEdge) && !Near(onEdge, onPcurve))
      Add(COED_POS_OFF_FACE_MSG, c);
    SPAposition start;
    // A reversed coedge starts at the high end: for a range of 0 to 4 its start is at 4.
    const double t = c->sense() ? range.end_pt() : range.start_pt();
    if (At(c->start(), start) &&
        !Near(start, bs3_surface_eval(p->surface(), bs2_curve_eval(p->def(), t))))
      Add(START_VTX_NOT_ON_SURF_MSG, c);
  }

  // The ring of a loop: each coedge must start where the walk stands.
  void Loop(const LOOP* l, const SPLINE* surface) {
    const COEDGE* first = l->start();
    if (first == nullptr) {
      Add(BAD_FACE_LOOP_MSG, l);
      return;
    }
    const VERTEX* at = first->start();
    const COEDGE* c = first;
    // Bounds the walk when the next links form a ring that never returns to the first coedge.
    long guard = 0;
    do {
      Coedge(c, surface);
      if (c != first) {
        SPAposition p, q;
        // Each branch moves the walk on to the coedge's far end, so one mismatch does not make the
        // following coedges fail too. The forward match is tried first, so a coedge with the same
        // vertex at both ends is not taken for a reversed one.
        if (c->start() == at) {
          at = c->end();
        } else if (At(c->start(), p) && At(at, q) && Near(p, q)) {
          Add(DUP_VTX_MSG, c);
          at = c->end();
        } else if (c->end() == at || (At(c->end(), p) && At(at, q) && Near(p, q))) {
          Add(INCONS_DIR_MSG, c);
          at = c->start();
        } else {
          Add(BAD_FACE_LOOP_MSG, l);
          at = c->end();
        }
      } else {
        at = c->end();
      }
      c = c->next();
      if (c == nullptr) {
        Add(BAD_FACE_LOOP_MSG, l);
        return;
      }
    } while (c != first && ++guard < 10000000);
    SPAposition p, q;
    if (at != first->start() && !(At(at, p) && At(first->start(), q) && Near(p, q)))
      Add(BAD_FACE_LOOP_MSG, l);
  }

  void Face(const FACE* f) {
    if (f->shell() == nullptr && f->subshell() == nullptr) Add(FACE_NO_BACKPTR_MSG, f);
    const auto* spline = dynamic_cast<const SPLINE*>(f->geometry());
    long guard = 0;
    // The loop list may end in null or lead back to the first loop; both stop the walk.
    for (const LOOP* l = f->loop(); l != nullptr && guard < 100000; l = l->next(), ++guard) {
      Loop(l, spline);
      if (l->next() == f->loop()) break;
    }
  }

 private:
  insanity_list& list_;
  std::unordered_set<const EDGE*> edges_;
};

}  // namespace

// Findings do not change the outcome, and the list is appended to, not cleared. An entity that is
// neither a face nor an edge succeeds without being tested.
outcome api_check_entity(const ENTITY* entity, insanity_list& list) {
  if (entity == nullptr) return outcome(NULL_ENTITY);
  Check check(list);
  if (const auto* f = dynamic_cast<const FACE*>(entity))
    check.Face(f);
  else if (const auto* e = dynamic_cast<const EDGE*>(entity))
    check.Edge(e);
  return outcome();
}
