/*
 * Finds the closest pair of points between a triangle mesh and another modeller entity by scanning
 * the mesh triangle by triangle. meshDistance works out which argument is the mesh, then hands two
 * meshes to MeshMesh, measures a straight line with LineTriangle when no stop at contact is asked
 * for, and sends the rest to triangleEntityDistance. That function picks a method by the entity's
 * type and can also be called for a single triangle. Triangles with coinciding corners are skipped
 * throughout. Points are found in mesh-and-other order and put back into the caller's argument
 * order at the end.
 */
#include "geom/meshdist.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "base/distance.h"
#include "geom/trianglemesh.h"
#include "platform/modeller/construct.h"
#include "platform/modeller/operations.h"

namespace {

// Read once: the modeller's absolute resolution is the contact threshold.
const double kContact = SPAresabs;
// Distances closer together than this count as equal in the line scan of meshDistance, where the
// line parameter then decides.
constexpr double kTie = 1e-10;
constexpr double kOnTriangle = 0.0001;

// T and S convert between modeller positions and the plain points that the distance routines take.
t3DPoint T(const SPAposition& p) { return t3DPoint{p.x(), p.y(), p.z()}; }
SPAposition S(const t3DPoint& p) { return SPAposition(p.x, p.y, p.z); }

// Holds its corners by value. Ref hands out pointers to them, so the reference is good only while
// this triangle lives; the callers here use it within a single call.
struct Triangle {
  t3DPoint v[3];
  tTriangleRef Ref() const { return tTriangleRef{&v[0], &v[1], &v[2], {0.0, 0.0, 0.0}}; }
  // The point of the distance routines' parameters (V0 + s E0 + t E1).
  SPAposition At(double s, double t) const {
    // The weights of the three corners add up to 1. With s = 0.25 and t = 0.5 the corners count
    // 0.25, 0.25 and 0.5.
    const double a = 1.0 - s - t;
    return SPAposition(a * v[0].x + s * v[1].x + t * v[2].x, a * v[0].y + s * v[1].y + t * v[2].y,
                       a * v[0].z + s * v[1].z + t * v[2].z);
  }
  // Tests only for corners that coincide within the resolution. Three distinct corners on one line
  // pass, so later code must still expect a triangle without a plane.
  bool Degenerate() const {
    for (int i = 0; i < 3; ++i)
      if (distance_to_point(S(v[i]), S(v[(i + 1) % 3])) <= SPAresabs) return true;
    return false;
  }
};

Triangle Make(const SPAposition c[3]) { return Triangle{{T(c[0]), T(c[1]), T(c[2])}}; }

// T2: point against triangle.
double PointTriangle(const SPAposition& p, const Triangle& tri, SPAposition& on) {
  const t3DPoint q = T(p);
  t3DPoint closest = tri.v[0];
  const double d =
      distancePointTriangle(&q, &tri.v[0], &tri.v[1], &tri.v[2], &closest, nullptr, nullptr);
  on = S(closest);
  return d;
}

// T3: a straight line (bounded or not) against the triangle; the line
// point's parameter is given too.
double LineTriangle(const STRAIGHT* line, const Triangle& tri, SPAposition& on_line,
                    SPAposition& on_tri, double& param) {
  // The line is first treated as unbounded. The parameter is then found by projecting the triangle
  // point on the direction, divided by its squared length, so the direction need not have unit
  // length.
  const SPAposition root = line->root_point();
  const SPAvector dir = line->direction();
  double r = 0.0, s = 0.0, t = 0.0;
  DistanceLineTriangle(T(root), t3DVector{dir.x(), dir.y(), dir.z()}, tri.Ref(), &r, &s, &t);
  on_tri = tri.At(s, t);
  param = ((on_tri - root) % dir) / (dir % dir);
  const SPAinterval range = line->subset_range();
  // When the parameter falls outside the line's range, the nearest point of the bounded line is
  // the end it passed, and the triangle point must be found anew from there. With the range 0 to 5
  // and a parameter of 8, the line point moves to 5 and on_tri is replaced.
  if (range.finite_below() && param < range.start_pt())
    param = range.start_pt();
  else if (range.finite_above() && param > range.end_pt())
    param = range.end_pt();
  else {
    on_line = root + param * dir;
    return distance_to_point(on_line, on_tri);
  }
  on_line = root + param * dir;
  return PointTriangle(on_line, tri, on_tri);
}

// T4: a segment against the triangle.
double SegmentTriangle(const SPAposition& a, const SPAposition& b, const Triangle& tri,
                       SPAposition& on_seg, SPAposition& on_tri) {
  const SPAvector d = b - a;
  double r = 0.0, s = 0.0, t = 0.0;
  DistanceLineTriangle(T(a), t3DVector{d.x(), d.y(), d.z()}, tri.Ref(), &r, &s, &t);
  on_tri = tri.At(s, t);
  const double n = d % d;
  // A segment of length zero has n = 0; its start then stands for the whole segment and no
  // division takes place.
  double u = n > 0.0 ? ((on_tri - a) % d) / n : 0.0;
  u = u < 0.0 ? 0.0 : (u > 1.0 ? 1.0 : u);
  on_seg = a + u * d;
  // r is the unclamped parameter in units of the segment, so a value outside 0 to 1 means that
  // on_seg was moved to an end and on_tri no longer belongs to it. For r = 1.2 the point b is
  // measured against the triangle again.
  if (r < 0.0 || r > 1.0) return PointTriangle(on_seg, tri, on_tri);
  return distance_to_point(on_seg, on_tri);
}

// T5: triangle against triangle.
double TriangleTriangle(const Triangle& a, const Triangle& b, SPAposition& on_a,
                        SPAposition& on_b) {
  double s0 = 0, t0 = 0, s1 = 0, t1 = 0;
  const double d = DistanceTriangleTriangle(a.Ref(), b.Ref(), &s0, &t0, &s1, &t1);
  on_a = a.At(s0, t0);
  on_b = b.At(s1, t1);
  return d;
}

Triangle MeshTriangle(const TRIANGLEMESH* mesh, long i) {
  SPAposition c[3];
  mesh->get_triangle_vertices(i, c[0], c[1], c[2]);
  return Make(c);
}

// A temporary straight edge between two points, deleted by its holder.
struct TempEdge {
  // Stays null when the edge cannot be made, which users have to test. The holder must not be
  // copied, since both copies would delete the same edge.
  EDGE* edge = nullptr;
  TempEdge(const SPAposition& a, const SPAposition& b) { api_mk_ed_line(a, b, edge); }
  ~TempEdge() {
    if (edge != nullptr) api_del_entity(edge);
  }
};

}  // namespace

void segmentPlaneDistance(const SPAposition& start, const SPAposition& end, const SPAposition& root,
                          const SPAvector& normal, SPAposition& onPlane, SPAposition& onSegment) {
  // With a unit normal, ds and de are signed lengths from the plane; the normal given may have any
  // length but zero.
  const SPAunit_vector n(normal);
  const double ds = (start - root) % n;
  const double de = (end - root) % n;
  if ((ds <= 0.0 && de >= 0.0) || (ds >= 0.0 && de <= 0.0)) {
    // The segment meets the plane.
    const double f = ds == de ? 0.0 : ds / (ds - de);
    // For ds = 3 and de = -1 the fraction is 3/4 of the way to the end. Here ds can equal de only
    // when both are 0, that is when the segment lies in the plane; the start is then taken.
    onSegment = start + f * (end - start);
    onPlane = onSegment;
    return;
  }
  // Both ends lie on one side, so the nearer end is the closest point, and the start wins a tie.
  // With ds = 2 and de = 5 it is the start, and moving it back by 2 along n gives the point on the
  // plane.
  onSegment = std::fabs(de) < std::fabs(ds) ? end : start;
  onPlane = onSegment - ((onSegment - root) % n) * static_cast<const SPAvector&>(n);
}

// Tries the entity types in turn and falls through to a general method for the rest. The output
// arguments count only when the result is true; the mesh branch, for one, sets distance even when
// it returns false.
bool triangleEntityDistance(const ENTITY* entity, const SPAposition corners[3],
                            SPAposition& trianglePoint, SPAposition& entityPoint,
                            double& distance) {
  if (entity == nullptr) return false;
  const Triangle tri = Make(corners);
  if (tri.Degenerate()) return false;
  if (const auto* v = dynamic_cast<const VERTEX*>(entity)) {
    if (v->geometry() == nullptr) return false;
    entityPoint = v->geometry()->coords();
    distance = PointTriangle(entityPoint, tri, trianglePoint);
    return true;
  }
  if (const auto* p = dynamic_cast<const APOINT*>(entity)) {
    entityPoint = p->coords();
    distance = PointTriangle(entityPoint, tri, trianglePoint);
    return true;
  }
  if (const auto* e = dynamic_cast<const EDGE*>(entity)) {
    // Only a straight edge with both end points present is measured as a segment. Any other edge
    // matches none of the types below and reaches the general method.
    if (is_kind<STRAIGHT>(e->geometry()) && e->start() != nullptr && e->end() != nullptr &&
        e->start()->geometry() != nullptr && e->end()->geometry() != nullptr) {
      distance = SegmentTriangle(e->start()->geometry()->coords(), e->end()->geometry()->coords(),
                                 tri, entityPoint, trianglePoint);
      return true;
    }
  }
  if (const auto* line = dynamic_cast<const STRAIGHT*>(entity)) {
    double param = 0.0;
    distance = LineTriangle(line, tri, entityPoint, trianglePoint, param);
    return true;
  }
  if (const auto* mesh = dynamic_cast<const TRIANGLEMESH*>(entity)) {
    double best = std::numeric_limits<double>::max();
    bool kept = false;
    for (long i = 0; i < mesh->get_num_of_triangles(); ++i) {
      const Triangle other = MeshTriangle(mesh, i);
      if (other.Degenerate()) continue;
      SPAposition a, b;
      const double d = TriangleTriangle(tri, other, a, b);
      // The comparison lets the later of two equally distant triangles win, the rule that
      // meshDistance and MeshMesh follow too.
      if (d <= best) {
        best = d;
        trianglePoint = a;
        entityPoint = b;
        kept = true;
      }
      // Contact ends the scan whatever the caller of meshDistance asked for, so the distance
      // returned is then one within the resolution, not necessarily the smallest.
      if (best <= kContact) break;
    }
    distance = best;
    return kept;
  }
  if (const auto* plane = dynamic_cast<const PLANE*>(entity)) {
    // The three sides against the plane; a later side only when closer.
    const int sides[3][2] = {{0, 1}, {0, 2}, {1, 2}};
    bool first = true;
    // The distance to a plane varies linearly over a triangle, so its smallest value is found on a
    // side and the interior needs no test. The flag first keeps distance from being read before it
    // has been set.
    for (const auto& side : sides) {
      SPAposition on_plane, on_side;
      segmentPlaneDistance(corners[side[0]], corners[side[1]], plane->root_point(), plane->normal(),
                           on_plane, on_side);
      const double d = distance_to_point(on_plane, on_side);
      if (first || d < distance) {
        distance = d;
        trianglePoint = on_side;
        entityPoint = on_plane;
        first = false;
      }
    }
    return true;
  }
  // Anything else: the triangle's plane first, its sides when the nearest
  // point is not on the triangle.
  SPAposition root;
  SPAunit_vector normal;
  // Fails for corners on one line, which the degeneracy test above lets through.
  if (!get_plane_from_points(corners[0], corners[1], corners[2], root, normal)) return false;
  // The plane is a temporary entity; lose() has to run before the outcome is tested so that a
  // failure releases it as well.
  auto* plane = new PLANE(root, normal);
  SPAposition on_plane, near;
  double d = 0.0;
  const outcome r = api_entity_entity_distance(plane, entity, on_plane, near, d);
  plane->lose();
  if (!r.ok()) return false;
  SPAposition on_tri;
  const double to_tri = PointTriangle(near, tri, on_tri);
  if (to_tri < kOnTriangle) {
    trianglePoint = on_tri;
    entityPoint = near;
    distance = to_tri;
    return true;
  }
  const int sides[3][2] = {{0, 1}, {0, 2}, {1, 2}};
  bool any = false;
  for (const auto& side : sides) {
    // The edge lives for one pass of the loop, so it is also deleted when the pass ends early. A
    // side that cannot be made or measured is skipped, and the result is false only when no side
    // could be measured.
    TempEdge edge(corners[side[0]], corners[side[1]]);
    if (edge.edge == nullptr) continue;
    SPAposition a, b;
    double ds = 0.0;
    if (!api_entity_entity_distance(edge.edge, entity, a, b, ds).ok()) continue;
    if (!any || ds < distance) {
      distance = ds;
      trianglePoint = a;
      entityPoint = b;
      any = true;
    }
  }
  return any;
}

namespace {

// A triangle with a sphere around it (centroid, farthest corner).
struct Bounded {
  Triangle tri;
  SPAposition centre;
  double radius = 0.0;
  bool degenerate = false;
};

Bounded Bound(const Triangle& t) {
  Bounded b{t, SPAposition(), 0.0, t.Degenerate()};
  b.centre =
      SPAposition((t.v[0].x + t.v[1].x + t.v[2].x) / 3.0, (t.v[0].y + t.v[1].y + t.v[2].y) / 3.0,
                  (t.v[0].z + t.v[1].z + t.v[2].z) / 3.0);
  // The farthest corner sets the radius. A triangle is convex, so a sphere that holds its corners
  // holds all of it, which the bound in Gap depends on.
  for (const t3DPoint& v : t.v) b.radius = std::max(b.radius, distance_to_point(b.centre, S(v)));
  return b;
}

// A lower bound of the distance between two bounded triangles.
double Gap(const Bounded& a, const Bounded& b) {
  // Centres 10 apart with radii 2 and 3 leave a gap of 5. Overlapping spheres give a negative
  // value, which never exceeds a distance, so such pairs are always measured.
  return distance_to_point(a.centre, b.centre) - a.radius - b.radius;
}

// Mesh against mesh: the scan of M2 with T5 over the other mesh, the same
// triangles kept as a full scan.  Pairs whose spheres lie farther apart
// than can matter are not measured: an inner triangle beyond both the inner
// best and the outer best (or contact) could neither win nor stop the inner
// scan; an outer triangle beyond the outer best cannot replace it.
bool MeshMesh(const TRIANGLEMESH* mesh, const TRIANGLEMESH* other, int stopAtContact,
              SPAposition& on_mesh, SPAposition& on_other) {
  // The spheres of the other mesh are computed once because they are needed again for each outer
  // triangle.
  std::vector<Bounded> inner;
  inner.reserve(static_cast<std::size_t>(other->get_num_of_triangles()));
  SPAposition lo(HUGE_VAL, HUGE_VAL, HUGE_VAL), hi(-HUGE_VAL, -HUGE_VAL, -HUGE_VAL);
  for (long j = 0; j < other->get_num_of_triangles(); ++j) {
    inner.push_back(Bound(MeshTriangle(other, j)));
    for (const t3DPoint& v : inner.back().tri.v)
      for (int k = 0; k < 3; ++k) {
        const double c = k == 0 ? v.x : (k == 1 ? v.y : v.z);
        lo.coordinate(k) = std::min(lo.coordinate(k), c);
        hi.coordinate(k) = std::max(hi.coordinate(k), c);
      }
  }
  if (inner.empty()) return false;
  const SPAposition mid((lo.x() + hi.x()) / 2, (lo.y() + hi.y()) / 2, (lo.z() + hi.z()) / 2);
  // One sphere around the whole other mesh: the middle of its box with half the diagonal as
  // radius. An outer triangle too far from it is dismissed without an inner scan. Its triangle is
  // left blank, as Gap reads only centre and radius.
  const Bounded whole{Triangle{}, mid, distance_to_point(lo, hi) / 2, false};
  double best = std::numeric_limits<double>::max();
  bool kept = false;
  for (long i = 0; i < mesh->get_num_of_triangles(); ++i) {
    const Bounded outer = Bound(MeshTriangle(mesh, i));
    // Strictly greater, because a triangle at exactly the best distance would still replace the
    // one kept.
    if (outer.degenerate || Gap(outer, whole) > best) continue;
    // Contact stays inside the cap even when best is already smaller: an inner triangle within
    // contact ends the inner scan and so affects which pair is kept. Dropping it here would change
    // the result.
    const double cap = std::max(best, kContact);
    double inner_best = std::numeric_limits<double>::max();
    bool found = false;
    SPAposition a, b;
    for (const Bounded& t : inner) {
      if (t.degenerate || Gap(outer, t) > std::min(cap, inner_best)) continue;
      SPAposition x, y;
      const double d = TriangleTriangle(outer.tri, t.tri, x, y);
      if (d <= inner_best) {
        inner_best = d;
        a = x;
        b = y;
        found = true;
      }
      // The inner scan stops at contact in any case, while the outer scan goes on unless
      // stopAtContact is 1.
      if (inner_best <= kContact) break;
    }
    if (!found) continue;
    if (inner_best <= best) {
      best = inner_best;
      on_mesh = a;
      on_other = b;
      kept = true;
    }
    if (stopAtContact == 1 && best <= kContact) break;
  }
  return kept;
}

}  // namespace

// The return value says only whether one of the entities is a mesh; success is told by status.
// When it is false, status is untouched. When status reports failure, pa and pb are unwritten.
bool meshDistance(const ENTITY* first, const ENTITY* second, SPAposition& pa, SPAposition& pb,
                  int stopAtContact, int& status) {
  const auto* mesh = dynamic_cast<const TRIANGLEMESH*>(first);
  const ENTITY* other = second;
  bool mesh_first = true;
  if (mesh == nullptr) {
    mesh = dynamic_cast<const TRIANGLEMESH*>(second);
    other = first;
    mesh_first = false;
  }
  if (mesh == nullptr) return false;
  status = kMeshDistanceFailed;
  if (other == nullptr) return true;
  double best = std::numeric_limits<double>::max();
  double best_param = std::numeric_limits<double>::max();
  SPAposition on_mesh, on_other;
  if (const auto* other_mesh = dynamic_cast<const TRIANGLEMESH*>(other)) {
    if (MeshMesh(mesh, other_mesh, stopAtContact, on_mesh, on_other)) {
      status = 0;
      pa = mesh_first ? on_mesh : on_other;
      pb = mesh_first ? on_other : on_mesh;
    }
    return true;
  }
  const auto* line = dynamic_cast<const STRAIGHT*>(other);
  const long n = mesh->get_num_of_triangles();
  for (long i = 0; i < n; ++i) {
    const Triangle tri = MeshTriangle(mesh, i);
    if (tri.Degenerate()) continue;
    SPAposition m, o;
    if (line != nullptr && stopAtContact == 0) {
      // M1: among distances equal within 1e-10 the smallest line parameter.
      double param = 0.0;
      const double d = LineTriangle(line, tri, o, m, param);
      // With best = 2 at parameter 5, another triangle at distance 2 replaces it at parameter 3
      // but not at parameter 7. On the first pass best is the largest double, so no tie arises and
      // the triangle is taken.
      if (d <= best + kTie && !(std::fabs(d - best) < kTie && best_param < param)) {
        best = d;
        best_param = param;
        on_mesh = m;
        on_other = o;
        status = 0;
      }
      continue;
    }
    SPAposition c[3] = {S(tri.v[0]), S(tri.v[1]), S(tri.v[2])};
    double d = 0.0;
    // A triangle that cannot be measured against the entity is skipped; status stays at failure
    // only if this happens to all of them.
    if (!triangleEntityDistance(other, c, m, o, d)) continue;
    if (d <= best) {
      best = d;
      on_mesh = m;
      on_other = o;
      status = 0;
    }
    if (stopAtContact == 1 && best <= kContact) break;
  }
  if (status != 0) return true;
  // Swaps the points back when the mesh was the second argument, so that pa lies on first and pb
  // on second.
  pa = mesh_first ? on_mesh : on_other;
  pb = mesh_first ? on_other : on_mesh;
  return true;
}
