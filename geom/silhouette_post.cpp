/*
 * Reworks a list of edges in place by splitting, dropping and merging them. splitCrossedEdges
 * first halves closed edges, then shoots rays from the eye at the ends of the other edges and
 * splits where a ray passes close; dropInnerEdges shoots rays at points beside each edge and
 * deletes the edge when the bodies cover them all. Both report progress per edge and, when told to
 * stop, hand back a list that still holds every live edge. cleanUpCurves leaves the edge form: it
 * turns the edges into B-splines, filters and joins those, and builds new edges from the result.
 * Geometry is measured on temporary splines, which are freed at once.
 */
#include "geom/silhouette_post.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "geom/silhouette_progress.h"
#include "platform/modeller/construct.h"
#include "platform/modeller/fitting.h"
#include "platform/modeller/operations.h"
#include "platform/modeller/queries.h"

namespace {

// The copy of R joined with the copy of O, or null.
bs3_curve Join(bs3_curve r, bs3_curve o, double eps) {
  const SPAinterval rr = bs3_curve_range(r), ro = bs3_curve_range(o);
  const SPAposition sr = bs3_curve_eval(r, rr.start_pt()), er = bs3_curve_eval(r, rr.end_pt());
  const SPAposition so = bs3_curve_eval(o, ro.start_pt()), eo = bs3_curve_eval(o, ro.end_pt());
  const double dss = distance_to_point(sr, so), dse = distance_to_point(sr, eo);
  const double des = distance_to_point(er, so), dee = distance_to_point(er, eo);
  // One end pair within eps is enough to go on; a distance of exactly eps still counts as meeting.
  if (dss > eps && dse > eps && des > eps && dee > eps) return nullptr;
  // The work is done on copies, so the caller's curves are unchanged when no join comes about.
  bs3_curve cr = bs3_curve_copy(r);
  bs3_curve co = bs3_curve_copy(o);
  bs3_curve joined = bs3_curve_connect(cr, co, true, false);
  if (joined == nullptr) {
    // Picks which end of the copy of R moves and where to. If only R's end is near O's start (des
    // below eps), the target is O's start and t is the end of R's range. The derivative already
    // found at t is passed along with the new position.
    const SPAposition target = (dss < eps || des < eps) ? so : eo;
    const bool at_start = dss < eps || dse < eps;
    const double t = at_start ? rr.start_pt() : rr.end_pt();
    if (bs3_curve_modify(cr, target, bs3_curve_deriv(cr, t), t))
      joined = bs3_curve_connect(cr, co, true, false);
  }
  bs3_curve_delete(cr);
  bs3_curve_delete(co);
  return joined;
}

}  // namespace

void connectCurves(std::vector<bs3_curve>& curves, double epsDistance) {
  if (curves.size() < 2) return;
  bool again = true;
  while (again) {
    again = false;
    for (std::size_t r = 0; r < curves.size() && !again; ++r)
      for (std::size_t o = r + 1; o < curves.size(); ++o) {
        // Each successful join shortens the list by one, so the search ends after at most size - 1
        // joins. With A and B meeting in [A, B, C], the list becomes [C, AB], and the new curve is
        // then tried against C.
        bs3_curve joined = Join(curves[r], curves[o], epsDistance);
        if (joined == nullptr) continue;
        bs3_curve_delete(curves[o]);
        bs3_curve_delete(curves[r]);
        // The later index goes first; erasing r before it would shift o by one place.
        curves.erase(curves.begin() + static_cast<long>(o));
        curves.erase(curves.begin() + static_cast<long>(r));
        curves.push_back(joined);
        again = true;
        break;
      }
  }
}

// ---------------------------------------------------------------- curves

void removeIdenticalCurves(std::vector<bs3_curve>& curves, double tolerance, int nrTestPoints) {
  if (curves.size() < 2) return;
  // The fraction of the i-th sample; a single sample is taken at the middle.
  auto fraction = [nrTestPoints](int i) {
    // Three test points give the fractions 0, 0.5 and 1. One point is a separate case because the
    // division would be by zero.
    return nrTestPoints == 1 ? 0.5 : static_cast<double>(i) / (nrTestPoints - 1);
  };
  auto at = [](bs3_curve c, double f) {
    const SPAinterval r = bs3_curve_range(c);
    return bs3_curve_eval(c, r.start_pt() + f * (r.end_pt() - r.start_pt()));
  };
  for (std::size_t p = 0; p < curves.size(); ++p)
    for (std::size_t r = p + 1; r < curves.size();) {
      bool same = true;
      // Points are compared at equal fractions, so two curves running in opposite directions are
      // compared start against end.
      for (int i = 0; i < nrTestPoints && same; ++i)
        same =
            distance_to_point(at(curves[p], fraction(i)), at(curves[r], fraction(i))) <= tolerance;
      if (same) {
        bs3_curve_delete(curves[r]);
        curves.erase(curves.begin() + static_cast<long>(r));
      } else {
        // r advances only when nothing was erased, since erasing moves the next curve into its
        // place.
        ++r;
      }
    }
}

void removeShortCurves(std::vector<bs3_curve>& curves, double maxLength) {
  std::vector<bs3_curve> kept;
  for (bs3_curve c : curves) {
    // A curve of exactly maxLength is kept, and the kept curves stay in their order.
    if (bs3_curve_length(c, bs3_curve_range(c)) < maxLength)
      bs3_curve_delete(c);
    else
      kept.push_back(c);
  }
  curves.swap(kept);
}

// ---------------------------------------------------------------- edges

bs3_curve edgeSpline(const EDGE* edge, double tol) {
  if (edge == nullptr || edge->geometry() == nullptr) return nullptr;
  return bs3_curve_make_cur(edge->geometry(), edge->param_range(), tol);
}

void deleteEdges(std::vector<EDGE*>& edges) {
  for (EDGE* e : edges) api_del_entity(e);
  edges.clear();
}

namespace {

using silhouette_progress::kGoOn;

// The other fields mean something only when ok is true; it stays false for an edge without a
// spline.
struct EdgeGeometry {
  bool ok = false;
  SPAposition start, end;
  double length = 0.0;
};

EdgeGeometry GeometryOf(const EDGE* e) {
  EdgeGeometry g;
  bs3_curve c = edgeSpline(e, SPAresabs);
  if (c == nullptr) return g;
  const SPAinterval r = bs3_curve_range(c);
  g.ok = true;
  g.start = bs3_curve_eval(c, r.start_pt());
  g.end = bs3_curve_eval(c, r.end_pt());
  g.length = bs3_curve_length(c, r);
  bs3_curve_delete(c);
  return g;
}

// A box that holds the edge (its spline's control points), grown by `by`.
struct Box {
  bool ok = false;
  double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
};

Box BoxOf(const EDGE* e, double by) {
  Box b;
  bs3_curve c = edgeSpline(e, SPAresabs);
  int degree = 0;
  bool rational = false;
  std::vector<SPAposition> pts;
  std::vector<double> w, k;
  if (c != nullptr && bs3_curve_to_array(c, degree, rational, pts, w, k) && !pts.empty()) {
    b.ok = true;
    for (int i = 0; i < 3; ++i) b.lo[i] = b.hi[i] = pts[0].coordinate(i);
    // With positive weights a B-spline lies within the hull of its control points, so their
    // extremes bound the curve without sampling it. The box may be larger than the curve, which
    // costs only a needless ray test.
    for (const SPAposition& p : pts)
      for (int i = 0; i < 3; ++i) {
        b.lo[i] = std::min(b.lo[i], p.coordinate(i));
        b.hi[i] = std::max(b.hi[i], p.coordinate(i));
      }
    for (int i = 0; i < 3; ++i) {
      b.lo[i] -= by;
      b.hi[i] += by;
    }
  }
  bs3_curve_delete(c);
  return b;
}

// Whether the half line from the root along the direction can meet the box
// (slab test); a box that could not be made is always met.
bool Meets(const Box& b, const SPAposition& root, const SPAvector& dir) {
  if (!b.ok) return true;
  // Starting at 0 leaves out what lies behind the root. For a root at x = 0 looking along +x, a
  // box from x = 2 to 4 gives the span 2 to 4 and is met; one from -4 to -2 gives t0 = 0 and t1 =
  // -2 and is not.
  double t0 = 0.0, t1 = HUGE_VAL;
  for (int i = 0; i < 3; ++i) {
    const double o = root.coordinate(i), d = dir.component(i);
    // A direction parallel to the slab cannot be divided by; the root then has to lie between the
    // two planes already.
    if (std::fabs(d) < 1e-300) {
      if (o < b.lo[i] || o > b.hi[i]) return false;
      continue;
    }
    double a = (b.lo[i] - o) / d, c = (b.hi[i] - o) / d;
    if (a > c) std::swap(a, c);
    t0 = std::max(t0, a);
    t1 = std::min(t1, c);
    if (t0 > t1) return false;
  }
  return true;
}

// A ray from the eye towards the point with the radius; false for a zero
// direction.
bool RayTowards(const SPAposition& eye, const SPAposition& p, double radius, ray& r) {
  const SPAvector d = p - eye;
  if (d.is_zero(1e-12)) return false;
  // The direction has unit length, so a hit's parameter is its distance from the eye.
  r = ray(eye, normalise(d), SPAresabs * 100.0);
  r.radius = radius;
  return true;
}

}  // namespace

void splitPeriodicEdges(std::vector<EDGE*>& edges) {
  std::vector<EDGE*> out;
  for (EDGE* e : edges) {
    const EdgeGeometry g = GeometryOf(e);
    const SPAinterval r = e->param_range();
    const bool bounded = std::isfinite(r.start_pt()) && std::isfinite(r.end_pt());
    // Open, unbounded, unmeasurable and point-like edges pass through unchanged; the length test
    // tells a real loop from an edge that has shrunk to a point.
    if (!g.ok || !bounded || g.length <= SPAresabs || !same_point(g.start, g.end, SPAresabs)) {
      out.push_back(e);
      continue;
    }
    // A circle ranging from 0 to 2 pi becomes the halves 0 to pi and pi to 2 pi. The middle point
    // comes from the spline, at the middle of the spline's own range.
    const double mid = 0.5 * (r.start_pt() + r.end_pt());
    CURVE* curve = e->geometry();
    bs3_curve half = edgeSpline(e, SPAresabs);
    const SPAposition pm = bs3_curve_eval(
        half, bs3_curve_range(half).start_pt() + 0.5 * bs3_curve_range(half).length());
    bs3_curve_delete(half);
    auto vertex = [](const SPAposition& p) { return new VERTEX(new APOINT(p)); };
    // Both halves refer to the old edge's curve, so they are built before that edge is deleted.
    // Each gets its own two vertices, so the halves share no vertex at the middle point.
    auto* first = new EDGE(vertex(g.start), vertex(pm), curve, false, r.start_pt(), mid);
    auto* second = new EDGE(vertex(pm), vertex(g.end), curve, false, mid, r.end_pt());
    api_del_entity(e);
    out.push_back(first);
    out.push_back(second);
  }
  edges.swap(out);
}

int splitCrossedEdges(std::vector<EDGE*>& edges, const CalcSilParameters& p,
                      const SPAposition& eye) {
  if (!p.splitEdges || edges.empty()) return 0;
  splitPeriodicEdges(edges);
  std::vector<EDGE*> result;
  // result and recorded live across the passes: an edge listed in one pass is not listed again in
  // the next, and only new pieces are appended.
  std::unordered_set<const EDGE*> recorded;
  int passes = 0;
  bool split = false;
  do {
    split = false;
    ++passes;
    const std::vector<EDGE*> current = edges;
    // The end points of the pass's edges as the pass starts: only the edge
    // under test changes while it is split.
    std::vector<EdgeGeometry> ends;
    for (const EDGE* o : current) ends.push_back(GeometryOf(o));
    for (std::size_t k = 0; k < current.size(); ++k) {
      const int answer =
          silhouette_progress::step(p.splitEdgesMaxIterations, static_cast<int>(current.size()));
      // The edges this pass has not reached yet are not in result, so they are added before
      // returning; recorded keeps the others from appearing twice.
      if (answer != kGoOn) {
        // Everything still made goes back to the list for the caller.
        for (EDGE* e : current)
          if (recorded.insert(e).second) result.push_back(e);
        edges = result;
        return answer;
      }
      EDGE* e = current[k];
      const EdgeGeometry ge = ends[k];
      // A skipped edge stays out of recorded, so the end of the pass deletes it unless an earlier
      // pass had recorded it.
      if (!ge.ok || ge.length <= SPAresabs) continue;
      ENTITY_LIST pieces;
      pieces.add(e);
      // Growing the box by the ray radius keeps rays that pass beside the edge but within the
      // radius.
      Box box = BoxOf(e, p.splitEdgesRayRadius);
      for (std::size_t m = 0; m < current.size(); ++m) {
        if (m == k) continue;
        const EdgeGeometry& go = ends[m];
        if (!go.ok) continue;
        std::vector<SPAposition> tests{go.start};
        // When both ends nearly coincide, a second ray would repeat the first.
        if (distance_to_point(go.end, go.start) > p.splitEdgesEpsDistanceEndPoints)
          tests.push_back(go.end);
        for (const SPAposition& P : tests) {
          // The direction given here is a placeholder that RayTowards replaces.
          ray r(eye, SPAunit_vector(1, 0, 0));
          if (!RayTowards(eye, P, p.splitEdgesRayRadius, r)) continue;
          if (!Meets(box, eye, r.direction)) continue;
          std::vector<ray_hit> hits;
          if (!raytest_edge(r, e, hits, 1).ok() || hits.empty()) continue;
          const SPAposition Q = eye + hits[0].param * r.direction;
          // Measured afresh because an earlier split in this pass may have moved the ends of e.
          // Refusing points near the ends avoids tiny pieces and keeps a later pass from splitting
          // again at the same place.
          const EdgeGeometry now = GeometryOf(e);
          if (distance_to_point(Q, now.start) <= p.splitEdgesEpsDistanceEndPoints ||
              distance_to_point(Q, now.end) <= p.splitEdgesEpsDistanceEndPoints)
            continue;
          SPAposition C;
          double d = 0.0;
          if (!api_entity_point_distance(e, Q, C, d).ok()) continue;
          // Q lies on the ray, so the split uses C, the point of the edge closest to it. With the
          // default values the ray can hit an edge within 0.5, but the split needs d of at most
          // 0.1. Pieces split off here are tested themselves only in the next pass.
          if (d <= p.splitEdgesEpsDistanceRay && api_split_curve(e, &C, nullptr, pieces).ok()) {
            split = true;
            box = BoxOf(e, p.splitEdgesRayRadius);
          }
        }
      }
      // The list also holds e itself, so an edge that was not split is recorded here too.
      for (ENTITY* x = pieces.first(); x != nullptr; x = pieces.next()) {
        auto* piece = static_cast<EDGE*>(x);
        if (recorded.insert(piece).second) result.push_back(piece);
      }
    }
    // Edges that were skipped and never recorded leave the list.
    for (EDGE* e : current)
      if (recorded.count(e) == 0) api_del_entity(e);
    edges = result;
  } while (split && passes < p.splitEdgesMaxIterations);
  return 0;
}

int dropInnerEdges(const SPAposition& eye, const CalcSilParameters& p, std::vector<EDGE*>& edges,
                   const std::vector<BODY*>& bodies) {
  if (!p.removeInnerEdges) return 0;
  const std::vector<EDGE*> copy = edges;
  edges.clear();
  // The bodies' boxes pass over the bodies a ray cannot meet.
  std::vector<Box> boxes;
  for (const BODY* b : bodies) {
    SPAbox box;
    Box bb;
    if (api_get_entity_box(b, box).ok() && !box.empty()) {
      const SPAinterval* r[3] = {&box.x_range(), &box.y_range(), &box.z_range()};
      bb.ok = true;
      for (int i = 0; i < 3; ++i) {
        bb.lo[i] = r[i]->start_pt() - 1e-3;
        bb.hi[i] = r[i]->end_pt() + 1e-3;
      }
    }
    // One box is stored for each body, also when none could be computed, so that the indices of
    // boxes and bodies agree.
    boxes.push_back(bb);
  }
  // Tells whether the point falls within the outline of the bodies. The distance of the hit is not
  // compared with that of the point, so a body behind the point covers it as well as one in front.
  auto covered = [&](const SPAposition& t) {
    ray r(eye, SPAunit_vector(1, 0, 0));
    if (!RayTowards(eye, t, SPAresabs, r)) return false;
    for (std::size_t i = 0; i < bodies.size(); ++i) {
      BODY* b = bodies[i];
      if (!Meets(boxes[i], eye, r.direction)) continue;
      std::vector<ray_hit> hits;
      if (raytest_body(r, b, hits, 1).ok() && !hits.empty()) return true;
    }
    return false;
  };
  for (std::size_t k = 0; k < copy.size(); ++k) {
    const int answer = silhouette_progress::step(static_cast<int>(copy.size()), 1);
    if (answer != kGoOn) {
      // Edge k has not been judged yet, so it goes back together with those after it.
      edges.insert(edges.end(), copy.begin() + static_cast<long>(k), copy.end());
      return answer;
    }
    EDGE* e = copy[k];
    bs3_curve c = edgeSpline(e, SPAresabs);
    // Starts as true, so an edge without a spline, or with no test points asked for, is deleted.
    bool inner = true;
    if (c != nullptr) {
      const SPAinterval r = bs3_curve_range(c);
      for (int i = 1; i <= p.removeInnerEdgesNrTestPoints && inner; ++i) {
        // Only interior points are sampled: three test points lie at 1/4, 1/2 and 3/4 of the
        // range.
        const double t = r.start_pt() + r.length() * i / (p.removeInnerEdgesNrTestPoints + 1.0);
        const SPAposition P = bs3_curve_eval(c, t);
        const SPAvector D = bs3_curve_deriv(c, t);
        // The cross product is perpendicular to both the curve and the line of sight. For D = (1,
        // 0, 0) and P - eye = (0, 0, -10) it is (0, 10, 0), and an offset of 0.5 makes it (0, 0.5,
        // 0). Where the curve runs along the line of sight it is about zero, and both tests look
        // at practically P itself.
        SPAvector side = D * (P - eye);
        if (!side.is_zero(1e-12)) side = p.removeInnerEdgesOffSet * normalise(side);
        // An edge on the outline has an uncovered point on one side, which ends the loop and keeps
        // the edge.
        inner = covered(P + side) && covered(P - side);
      }
      bs3_curve_delete(c);
    }
    if (inner)
      api_del_entity(e);
    else
      edges.push_back(e);
  }
  return 0;
}

void cleanUpCurves(std::vector<EDGE*>& edges, const CalcSilParameters& p) {
  if (!p.connectEdges) return;
  std::vector<bs3_curve> curves;
  for (EDGE* e : edges)
    if (bs3_curve c = edgeSpline(e, 1e-10)) curves.push_back(c);
  // Twins go before the joining, because their ends also lie within reach of each other and could
  // be joined into one curve running there and back. Short curves go last, so that short pieces
  // can first become part of a longer one.
  if (p.removeIdenticalEdges)
    removeIdenticalCurves(curves, p.removeIdenticalEdgesTolerance,
                          p.removeIdenticalEdgesNrTestPoints);
  connectCurves(curves, p.connectEdgesEpsDistance);
  if (p.removeShortEdges) removeShortCurves(curves, p.removeShortEdgesMaxLength);
  // The splines no longer need the edges by now. Edges that gave no spline are deleted here
  // without a replacement.
  deleteEdges(edges);
  for (bs3_curve& c : curves) {
    EDGE* e = nullptr;
    // A curve that cannot be made into an edge drops out of the result; it is freed in either
    // case.
    if (api_mk_ed_bs3_curve(c, e).ok() && e != nullptr) edges.push_back(e);
    bs3_curve_delete(c);
  }
}
