/*
 * Plane and line geometry: a convex hull of points lying in a plane in space, a point-in-polygon
 * test, and intersections of lines with planes, triangles and other lines. The hull is walked in
 * two dimensions but returned as the original 3D points. The intersection functions return 1 for a
 * hit and 0 otherwise, and give the place as a parameter along the line, which may lie outside 0
 * to 1.
 */
#include "base/planegeom.h"

#include <cmath>
#include <set>

#include "base/matfunc.h"

namespace {

struct Uv {
  double u, v;
};

double Dot3(const t3DPoint& a, const t3DPoint& b) { return VectorDotProduct(a, b); }

t3DPoint Sub3(const t3DPoint& a, const t3DPoint& b) {
  t3DVector r;
  return *VectorSubtraction(&r, a, b);
}

t3DPoint Cross3(const t3DPoint& a, const t3DPoint& b) {
  t3DVector r;
  return *VectorCrossProduct(&r, a, b);
}

// Angle between two 2D vectors in [0, π].
double Angle2(const Uv& a, const Uv& b) {
  // Neither vector may have length zero. The clamp keeps a quotient such as 1 + 1e-16 from making
  // acos return NaN.
  double c = (a.u * b.u + a.v * b.v) / (std::hypot(a.u, a.v) * std::hypot(b.u, b.v));
  if (c < -1) c = -1;
  if (c > 1) c = 1;
  return std::acos(c);
}

}  // namespace

// Gift wrapping: from the point with the smallest u, each step goes to the point needing the least
// turn from the last edge. The square (0,0), (1,0), (1,1), (0,1) with normal (0,0,1) gives (0,0),
// (0,1), (1,1), (1,0); the start is not repeated.
void computeConvexHull(const std::vector<t3DPoint>& points, const t3DVector& normal,
                       std::vector<t3DPoint>& hull) {
  const size_t n = points.size();
  if (n < 2) {
    hull = points;
    return;
  }
  hull.clear();
  t3DVector nn = normal;
  double len = std::sqrt(Dot3(nn, nn));
  if (len != 0) nn = t3DVector{nn.x / len, nn.y / len, nn.z / len};
  double ax = std::fabs(nn.x), ay = std::fabs(nn.y), az = std::fabs(nn.z);
  // Project by dropping the coordinate along which the normal points most.
  std::vector<Uv> uv(n);
  // Normal (1,0,0) keeps y and z, (0,1,0) keeps x and z; a zero normal ends up with x and y.
  for (size_t i = 0; i < n; ++i) {
    const t3DPoint& p = points[i];
    if (ax > ay && az < ax)
      uv[i] = Uv{p.y, p.z};
    else if (ay >= ax && az < ay)
      uv[i] = Uv{p.x, p.z};
    else
      uv[i] = Uv{p.x, p.y};
  }
  size_t start = 0;
  for (size_t i = 1; i < n; ++i)
    if (uv[i].u < uv[start].u) start = i;

  std::vector<size_t> ring{start};
  // start is not entered here, so the walk can reach it again and end.
  std::set<size_t> used;
  // No point lies left of start, so the +v direction serves as the edge before the first.
  Uv ref{0, 1};
  size_t current = start;
  while (used.size() < n - 1) {
    bool found = false;
    size_t best = 0;
    double bestAngle = 0;
    for (size_t i = 0; i < n; ++i) {
      if (i == current || used.count(i)) continue;
      Uv d{uv[i].u - uv[current].u, uv[i].v - uv[current].v};
      if (std::hypot(d.u, d.v) < 0.001) {  // a duplicate of the current point
        used.insert(i);
        continue;
      }
      double a = Angle2(ref, d);
      if (!found || a < bestAngle) {
        found = true;
        best = i;
        bestAngle = a;
      }
    }
    if (!found || best == start) break;
    used.insert(best);
    ring.push_back(best);
    ref = Uv{uv[best].u - uv[current].u, uv[best].v - uv[current].v};
    current = best;
  }
  for (size_t i : ring) hull.push_back(points[i]);
}

extern "C" {

// Adds up the angles under which the edges are seen from the point; 3 means on a vertex, 2 on an
// edge, 1 inside, 0 outside. The last vertex must repeat the first, as no closing edge is added.
// The unit square as five vertices around (0.5, 0.5) gives four steps of π/2, so 1.
int Point2DInPolygon2D(int n, const double* xs, const double* ys, double px, double py) {
  if (n < 3) return 0;
  const double eps = 1e-5;
  // A step of ±π between consecutive vertices means the point is on that edge.
  const double kLow = 3.141590908260793, kHigh = 3.141594398918793;
  const double kPi = 3.14159265358979323846;
  if (std::fabs(xs[0] - px) < eps && std::fabs(ys[0] - py) < eps) return 3;
  double prev = std::atan2(ys[0] - py, xs[0] - px);
  double sum = 0;
  for (int i = 1; i < n; ++i) {
    if (std::fabs(xs[i] - px) < eps && std::fabs(ys[i] - py) < eps) return 3;
    double theta = std::atan2(ys[i] - py, xs[i] - px);
    double delta = theta - prev;
    if (std::fabs(delta) > kLow && std::fabs(delta) < kHigh) return 2;
    // Takes the short way round: from 3π/4 to -3π/4 the raw step is -3π/2 and becomes π/2.
    if (delta > kPi) delta -= 2 * kPi;
    if (delta < -kPi) delta += 2 * kPi;
    sum += delta;
    prev = theta;
  }
  return std::fabs(sum) >= 1.745329e-6 ? 1 : 0;
}

int CalcLinePlaneIntersection(const t3DPoint* p0, const t3DPoint* p1, const CPlane* plane,
                              double* t) {
  t3DVector n{plane->nx, plane->ny, plane->nz};
  double denom = Dot3(n, Sub3(*p1, *p0));
  // Also catches two equal points and a line lying in the plane; *t is then not written.
  if (denom == 0.0) return 0;
  *t = (plane->d - Dot3(n, *p0)) / denom;
  return 1;
}

// line->p2 is used as the direction, not as a second point. u and v are the weights of V1 and V2,
// and a hit needs both non-negative with a sum up to 1, within a small margin. Hits at negative t
// count too.
int CalcLineTriangleIntersection(const CLine* line, tTriangleRef triangle, double* t) {
  const double eps = 1e-7;
  const t3DPoint& o = line->p1;
  const t3DVector& d = line->p2;
  t3DVector e1 = Sub3(*triangle.V1, *triangle.V0), e2 = Sub3(*triangle.V2, *triangle.V0);
  t3DVector p = Cross3(d, e2);
  double det = Dot3(e1, p);
  if (det > -eps && det < eps) return 0;
  double f = 1.0 / det;
  t3DVector tv = Sub3(o, *triangle.V0);
  double u = f * Dot3(tv, p);
  if (u < -eps || u > 1.0000001) return 0;
  t3DVector q = Cross3(tv, e1);
  double v = f * Dot3(d, q);
  if (v < -eps || u + v > 1.0000001) return 0;
  if (t) *t = f * Dot3(e2, q);
  return 1;
}

// Finds the closest points of the two infinite lines and accepts them when their gap is at most
// tol. Lines (0,0,0)-(2,0,0) and (1,-1,0)-(1,1,0) give k = 16 and s = t = 0.5.
int CalcLineLineIntersection(const t3DPoint* p1, const t3DPoint* p2, const t3DPoint* p3,
                             const t3DPoint* p4, double* s, double* t, double tol) {
  t3DVector d1 = Sub3(*p2, *p1), d2 = Sub3(*p4, *p3), w = Sub3(*p1, *p3);
  double a = Dot3(d1, d1), b = Dot3(d1, d2), c = Dot3(d2, d2);
  double e = Dot3(d1, w), f = Dot3(d2, w);
  // Zero for parallel lines, and also when one line has length zero. If both have, the parameters
  // stay 0 and the distance of the two points decides.
  double k = a * c - b * b;
  double ss = 0, tt = 0;
  if (std::sqrt(a) > 1e-10) {
    if (k == 0.0) return 0;
    ss = (b * f - c * e) / k;
  }
  if (std::sqrt(c) > 1e-10) {
    if (k == 0.0) return 0;
    tt = (a * f - b * e) / k;
  }
  t3DVector gap = Sub3(t3DPoint{p1->x + ss * d1.x, p1->y + ss * d1.y, p1->z + ss * d1.z},
                       t3DPoint{p3->x + tt * d2.x, p3->y + tt * d2.y, p3->z + tt * d2.z});
  if (std::sqrt(Dot3(gap, gap)) > tol) return 0;
  *s = ss;
  *t = tt;
  return 1;
}

}  // extern "C"
