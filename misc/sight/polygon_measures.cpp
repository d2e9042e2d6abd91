#include "misc/sight/polygon_measures.h"

#include <cfloat>
#include <cmath>

#include "base/matfunc.h"
#include "base/planegeom.h"

namespace {

using Ring = std::vector<t3DPoint>;
using Region = std::vector<Ring>;

constexpr double kDegree = M_PI / 180;

t3DVector sub(const t3DPoint& a, const t3DPoint& b) {
  return t3DVector{a.x - b.x, a.y - b.y, a.z - b.z};
}
double dist(const t3DPoint& a, const t3DPoint& b) { return MAT_DistancePointPoint(&a.x, &b.x); }
double angle(const t3DVector& a, const t3DVector& b) { return MAT_Angle(&a.x, &b.x); }

double distanceToSection(const t3DPoint& x, const t3DPoint& p, const t3DPoint& f) {
  const double section[6] = {p.x, p.y, p.z, f.x, f.y, f.z};
  return MAT_DistancePointLineSection(&x.x, section);
}

// E0E1 is the segment P-F, in either direction, within 0.0001.
bool sameSegment(const t3DPoint& e0, const t3DPoint& e1, const t3DPoint& p, const t3DPoint& f) {
  return (dist(e0, p) <= 0.0001 && dist(e1, f) <= 0.0001) ||
         (dist(e0, f) <= 0.0001 && dist(e1, p) <= 0.0001);
}

// P-F crosses the edge E0E1 (touching at P's or F's end does not count).
bool crosses(const t3DPoint& p, const t3DPoint& f, const t3DPoint& e0, const t3DPoint& e1) {
  double s, t;
  return CalcLineLineIntersection(&p, &f, &e0, &e1, &s, &t, 0.01) && s > 0.0001 && s < 0.9999 &&
         t >= -0.0001 && t <= 1.0001;
}

bool crossesAnyEdge(const t3DPoint& p, const t3DPoint& f, const Ring& ring) {
  for (std::size_t k = 0; k + 1 < ring.size(); ++k)
    if (crosses(p, f, ring[k], ring[k + 1])) return true;
  return false;
}

// P-F runs along an edge of some ring other than itself.
bool runsAlongAnEdge(const t3DPoint& p, const t3DPoint& f, const Region& region) {
  for (const Ring& ring : region)
    for (std::size_t k = 0; k + 1 < ring.size(); ++k) {
      const t3DPoint& e0 = ring[k];
      const t3DPoint& e1 = ring[k + 1];
      if (dist(e0, e1) < 0.0001) continue;
      if (distanceToSection(e0, p, f) <= 0.0001 && distanceToSection(e1, p, f) <= 0.0001 &&
          !sameSegment(e0, e1, p, f))
        return true;
    }
  return false;
}

// Whether P-F lies inside the ring: it is one of its edges, or it crosses
// none of them and the ray from its midpoint through F meets the ring an odd
// number of times.
bool insideRing(const t3DPoint& p, const t3DPoint& f, const Ring& ring) {
  for (std::size_t k = 0; k + 1 < ring.size(); ++k)
    if (sameSegment(ring[k], ring[k + 1], p, f)) return true;
  if (crossesAnyEdge(p, f, ring)) return false;
  const t3DPoint m{(p.x + f.x) / 2, (p.y + f.y) / 2, (p.z + f.z) / 2};
  int count = 0;
  for (std::size_t k = 0; k + 1 < ring.size(); ++k) {
    double s, t;
    if (CalcLineLineIntersection(&m, &f, &ring[k], &ring[k + 1], &s, &t, 0.001) && s > 0.0001 &&
        t > 0.0001 && t <= 1.0001)
      ++count;
  }
  return count % 2 == 1;
}

// P sits on a corner of the ring at which the ring runs straight on, and P-F
// runs along the edge leaving that corner.
bool alongStraightCorner(const t3DPoint& p, const t3DPoint& f, const Ring& ring) {
  const std::size_t n = ring.size();
  const bool closed = n > 2 && dist(ring.front(), ring.back()) == 0;
  const t3DVector pf = sub(p, f);
  for (std::size_t j = 0; j + 1 < n; ++j) {
    if (dist(p, ring[j]) > 0.001) continue;
    std::size_t before;
    if (j > 0)
      before = j - 1;
    else if (closed)
      before = n - 2;
    else
      continue;
    const t3DVector in = sub(ring[j], ring[before]);
    const t3DVector out = sub(ring[j + 1], ring[j]);
    if (MAT_VectorLen(&in.x) < 0.001 || MAT_VectorLen(&out.x) < 0.001) continue;
    if (angle(in, out) > 0.01 * kDegree) continue;
    const double a = angle(pf, out);
    if (a <= 0.01 * kDegree || a >= M_PI - 0.01 * kDegree) return true;
  }
  return false;
}

}  // namespace

double calculateArea(const Ring& ring) {
  if (ring.size() < 3) return 0;
  t3DPoint c{0, 0, 0};
  for (const t3DPoint& p : ring) {
    c.x += p.x;
    c.y += p.y;
    c.z += p.z;
  }
  const double n = static_cast<double>(ring.size());
  c = t3DPoint{c.x / n, c.y / n, c.z / n};
  t3DVector sum{0, 0, 0};
  for (std::size_t i = 0; i < ring.size(); ++i) {
    const t3DVector a = sub(ring[i], c);
    const t3DVector b = sub(ring[(i + 1) % ring.size()], c);
    t3DVector x;
    MAT_CrossProduct(&x.x, &a.x, &b.x);
    sum.x += x.x;
    sum.y += x.y;
    sum.z += x.z;
  }
  return MAT_VectorLen(&sum.x) / 2;
}

double calculateArea(const Region& region) {
  if (region.empty()) return 0;
  double area = calculateArea(region[0]);
  for (std::size_t r = 1; r < region.size(); ++r) area -= calculateArea(region[r]);
  return area;
}

double calculateMinimalWidth(const Region& region, double threshold, int& total, int& narrow,
                             std::vector<t3DLineSection>* sections) {
  total = 0;
  narrow = 0;
  double minimum = DBL_MAX;
  for (std::size_t ip = 0; ip < region.size(); ++ip) {
    const bool on_hole = ip > 0;
    for (const t3DPoint& p : region[ip]) {
      for (std::size_t ir = 0; ir < region.size(); ++ir) {
        const Ring& ring = region[ir];
        const bool hole = ir > 0;
        for (std::size_t k = 0; k + 1 < ring.size(); ++k) {
          const t3DPoint& a = ring[k];
          const t3DPoint& b = ring[k + 1];
          if (dist(p, a) < 0.00001 || dist(p, b) < 0.00001 || dist(a, b) < 0.00001) continue;
          t3DPoint f = p;
          const double section[6] = {a.x, a.y, a.z, b.x, b.y, b.z};
          MAT_ProjectPointToLineSection(&f.x, section);
          // The foot must lie inside the edge: P-F perpendicular to it.
          if (!(std::fabs(angle(sub(f, p), sub(a, b)) - M_PI / 2) <= 0.01 * kDegree)) continue;
          if (runsAlongAnEdge(p, f, region)) continue;
          const bool inside = insideRing(p, f, ring);
          if (!((hole || inside) && !(on_hole && hole && inside))) continue;
          bool crossing = false;
          for (const Ring& other : region)
            if ((crossing = crossesAnyEdge(p, f, other))) break;
          if (crossing) continue;
          if (ring.size() < 3 || alongStraightCorner(p, f, ring)) continue;
          const double width = dist(f, p);
          ++total;
          if (width < threshold) {
            ++narrow;
            if (sections) sections->push_back(t3DLineSection{p, f});
          }
          if (width < minimum) minimum = width;
        }
      }
    }
  }
  return minimum;
}
