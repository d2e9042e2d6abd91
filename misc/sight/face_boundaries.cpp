#include "misc/sight/face_boundaries.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>

#include "base/matfunc.h"
#include "base/planegeom.h"
#include "misc/sight/obj_header.h"
#include "misc/sight/ring_crossing.h"

namespace {

using Ring = std::vector<t3DPoint>;
using Face = std::vector<Ring>;

t3DVector sub(const t3DPoint& a, const t3DPoint& b) {
  return t3DVector{a.x - b.x, a.y - b.y, a.z - b.z};
}
t3DVector cross(const t3DVector& a, const t3DVector& b) {
  t3DVector r;
  MAT_CrossProduct(&r.x, &a.x, &b.x);
  return r;
}
double len(const t3DVector& v) { return MAT_VectorLen(&v.x); }
t3DVector unit(t3DVector v) {
  MAT_NormalizeVector(&v.x);
  return v;
}
double dist(const t3DPoint& a, const t3DPoint& b) { return MAT_DistancePointPoint(&a.x, &b.x); }

// The plane of the rings: u along the farthest point from the first one, v
// the most nearly perpendicular direction to it, n their normal.
struct Frame {
  t3DVector u, v, n;
};

CFB_Errorcode planeFrame(const std::vector<Ring>& rings, Frame& frame) {
  if (std::none_of(rings.begin(), rings.end(), [](const Ring& r) { return r.size() > 2; }))
    return CFB_NO_PLANE;
  std::vector<t3DPoint> points;
  for (const Ring& r : rings) points.insert(points.end(), r.begin(), r.end());
  if (points.size() < 2) return CFB_NO_PLANE;
  const t3DPoint& p0 = points.front();
  double longest = 0;
  t3DVector u{0, 0, 0};
  for (const t3DPoint& p : points) {
    const t3DVector d = sub(p0, p);
    if (len(d) > longest) {
      longest = len(d);
      u = d;
    }
  }
  // All points in one place span no plane.
  if (longest == 0) return CFB_NO_PLANE;
  u = unit(u);
  double best = std::numeric_limits<double>::infinity();
  t3DVector v = u;
  for (const t3DPoint& p : points) {
    const t3DVector d = sub(p0, p);
    if (len(d) == 0) continue;
    const double off = std::fabs(MAT_Angle(&u.x, &d.x) - M_PI / 2);
    if (off < best) {
      best = off;
      v = d;
    }
  }
  frame.u = u;
  frame.v = unit(v);
  frame.n = unit(cross(frame.u, frame.v));
  return CFB_OK;
}

int orientation(const Ring& ring, const t3DVector& n) {
  if (ring.size() < 3) return 0;
  const t3DPoint& p1 = ring[1];
  double sum = 0;
  for (std::size_t k = 0; k < ring.size(); ++k) {
    const t3DPoint& a = ring[k];
    const t3DPoint& b = ring[(k + 1) % ring.size()];
    sum += cross(sub(a, p1), sub(b, p1)) * n;
  }
  return (sum > 0) - (sum < 0);
}

double coordinate(const t3DPoint& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

double distanceToEdges(const t3DPoint& p, const Ring& ring) {
  double best = std::numeric_limits<double>::infinity();
  for (std::size_t k = 0; k + 1 < ring.size(); ++k) {
    const double section[6] = {ring[k].x,     ring[k].y,     ring[k].z,
                               ring[k + 1].x, ring[k + 1].y, ring[k + 1].z};
    best = std::min(best, MAT_DistancePointLineSection(&p.x, section));
  }
  return best;
}

bool isOpen(const Ring& ring) { return !ring.empty() && dist(ring.front(), ring.back()) > 0.01; }

// Edges k and l (from point k to k + 1) share a point, counting the first
// and the last edge of the ring as neighbours.
bool neighbours(std::size_t k, std::size_t l, std::size_t edges) {
  const std::size_t lo = std::min(k, l), hi = std::max(k, l);
  return hi - lo <= 1 || (lo == 0 && hi == edges - 1);
}

bool crossesItself(const Ring& ring) {
  const std::size_t edges = ring.size() - 1;
  for (std::size_t k = 0; k < edges; ++k)
    for (std::size_t l = k + 1; l < edges; ++l) {
      if (neighbours(k, l, edges)) continue;
      double s, t;
      if (CalcLineLineIntersection(&ring[k], &ring[k + 1], &ring[l], &ring[l + 1], &s, &t, 1e-6) &&
          s >= 0 && s <= 1 && t >= 0 && t <= 1)
        return true;
    }
  return false;
}

}  // namespace

double operator*(const t3DVector& a, const t3DVector& b) { return MAT_ScalarProduct(&a.x, &b.x); }

t3DVector& operator*=(t3DVector& v, double s) {
  v.x *= s;
  v.y *= s;
  v.z *= s;
  return v;
}

CFB_Errorcode ComputeFaceBoundaries(const std::vector<Ring>& rings, std::vector<Face>& faces) {
  if (rings.empty()) return CFB_NO_POLYGONS;
  Frame frame;
  const CFB_Errorcode plane = planeFrame(rings, frame);
  if (plane != CFB_OK) return plane;
  const t3DVector& u = frame.u;
  const int axis = (std::fabs(u.z) > std::fabs(u.x) && std::fabs(u.z) > std::fabs(u.y)) ? 2
                   : std::fabs(u.y) > std::fabs(u.x)                                    ? 1
                                                                                        : 0;
  std::vector<Ring> work = rings;
  while (!work.empty()) {
    std::size_t outer = 0;
    double reach = -1;
    for (std::size_t r = 0; r < work.size(); ++r)
      for (const t3DPoint& p : work[r])
        if (std::fabs(coordinate(p, axis)) > reach) {
          reach = std::fabs(coordinate(p, axis));
          outer = r;
        }
    Face face{work[outer]};
    work.erase(work.begin() + static_cast<std::ptrdiff_t>(outer));
    const int outer_orientation = orientation(face[0], frame.n);
    std::vector<Ring> rest;
    for (Ring& ring : work) {
      const auto probe = std::find_if(ring.begin(), ring.end(), [&](const t3DPoint& p) {
        return distanceToEdges(p, face[0]) >= 0.1;
      });
      if (probe != ring.end() && sight_detail::insideRings(*probe, {&face[0]}, u, frame.n)) {
        if (orientation(ring, frame.n) == outer_orientation) std::reverse(ring.begin(), ring.end());
        face.push_back(std::move(ring));
      } else {
        rest.push_back(std::move(ring));
      }
    }
    work = std::move(rest);
    faces.push_back(std::move(face));
  }
  return CFB_OK;
}

std::vector<Ring> getPolygonsForFaces(const std::vector<Ring>& rings, bool stitch) {
  std::vector<Ring> prepared = rings;
  if (stitch) {
    stitchPolygonsForFaces(prepared, 200);
    splitPolygons(prepared);
  }
  std::vector<Ring> result;
  for (Ring& ring : prepared)
    if (ring.size() > 3 && dist(ring.front(), ring.back()) <= 0.01 && !crossesItself(ring))
      result.push_back(std::move(ring));
  return result;
}

void stitchPolygonsForFaces(std::vector<Ring>& rings, double maxGap) {
  std::size_t i = 0;
  while (i < rings.size()) {
    if (!isOpen(rings[i])) {
      ++i;
      continue;
    }
    double best = std::numeric_limits<double>::infinity();
    std::size_t partner = 0;
    int kind = 0;
    const Ring& a = rings[i];
    for (std::size_t j = i + 1; j < rings.size(); ++j) {
      const Ring& b = rings[j];
      if (!isOpen(b)) continue;
      const double d[4] = {dist(a.front(), b.front()), dist(a.front(), b.back()),
                           dist(a.back(), b.front()), dist(a.back(), b.back())};
      for (int k = 0; k < 4; ++k)
        if (d[k] < best) {
          best = d[k];
          partner = j;
          kind = k + 1;
        }
    }
    if (kind == 0 || !(best < maxGap)) {
      ++i;
      continue;
    }
    Ring& joined = rings[i];
    Ring& b = rings[partner];
    if (kind == 1 || kind == 2) std::reverse(joined.begin(), joined.end());
    if (kind == 2 || kind == 4) std::reverse(b.begin(), b.end());
    joined.insert(joined.end(), b.begin(), b.end());
    rings.erase(rings.begin() + static_cast<std::ptrdiff_t>(partner));
    i = 0;
  }
  for (Ring& ring : rings)
    if (isOpen(ring) && dist(ring.front(), ring.back()) < maxGap) ring.push_back(ring.front());
}

void splitPolygons(std::vector<Ring>& rings) {
  std::vector<Ring> result;
  for (const Ring& ring : rings) {
    if (ring.size() < 3) continue;
    const std::size_t edges = ring.size() - 1;
    Ring main{ring[0]};
    Ring side;
    bool side_open = false;
    std::vector<Ring> loops;
    for (std::size_t i = 1; i < ring.size(); ++i) {
      const std::size_t e = i - 1;
      bool crossed = false;
      t3DPoint x{0, 0, 0};
      for (std::size_t k = 0; k < edges && !crossed; ++k) {
        if (neighbours(k, e, edges)) continue;
        double s, t;
        if (!CalcLineLineIntersection(&ring[e], &ring[i], &ring[k], &ring[k + 1], &s, &t, 1e-6))
          continue;
        if (s < 0 || s > 0.99999 || t < 0 || t > 0.99999) continue;
        crossed = true;
        x = t3DPoint{ring[k].x + t * (ring[k + 1].x - ring[k].x),
                     ring[k].y + t * (ring[k + 1].y - ring[k].y),
                     ring[k].z + t * (ring[k + 1].z - ring[k].z)};
      }
      if (crossed && !side_open) {
        const t3DVector d = unit(sub(ring[i], ring[e]));
        main.push_back(t3DPoint{x.x - 0.01 * d.x, x.y - 0.01 * d.y, x.z - 0.01 * d.z});
        side = Ring{x, ring[i]};
        side_open = true;
      } else if (crossed) {
        side.push_back(x);
        loops.push_back(std::move(side));
        side.clear();
        side_open = false;
        main.push_back(ring[i]);
      } else if (side_open) {
        side.push_back(ring[i]);
      } else {
        main.push_back(ring[i]);
      }
    }
    for (Ring& loop : loops) result.push_back(std::move(loop));
    result.push_back(std::move(main));
  }
  rings = std::move(result);
}

void WriteOBJ(const std::string& fileName, const std::vector<Face>& faces) {
  const bool written = writeTextFileReplacing(fileName, [&](std::ostream& out) {
    writeOBJHeader(out, "OBJ-Export of ComputeFaceBoundaries");
    out << "# total number of faces: " << faces.size() << "\n";
    for (const Face& face : faces)
      for (const Ring& ring : face)
        for (const t3DPoint& p : ring) out << "v " << p.x << " " << p.y << " " << p.z << "\n";
    long k = 0;
    for (std::size_t c = 0; c < faces.size(); ++c) {
      out << "g face_" << c + 1 << "_(" << faces[c].size() << "_loops)\n";
      for (const Ring& ring : faces[c]) {
        out << "l";
        for (std::size_t i = 0; i < ring.size(); ++i) out << " " << ++k;
        out << "\n";
      }
    }
  });
  if (!written) {
    std::cout << "*** WriteOBJ: error opening '" << fileName << "' for writing!" << std::endl;
    return;
  }
  std::cout << "Faceboundaries successfully written to '" << fileName << "'." << std::endl;
}
