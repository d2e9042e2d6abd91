#include "base/distance.h"

#include <cmath>

#include "base/matfunc.h"

namespace {

// Threshold for parallel or degenerate configurations (on squared quantities).
const double TOL = 1e-5;

// The vector helpers of matfunc, written out here (the same arithmetic in the
// same order) so that the compiler can inline them: the distance queries of
// the collision and skin code call these millions of times.
inline t3DVector Sub(t3DPoint a, t3DPoint b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

inline t3DPoint Add(t3DPoint a, t3DVector b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

inline t3DVector Scale(t3DVector v, double s) { return {s * v.x, s * v.y, s * v.z}; }

inline double Dot(t3DVector a, t3DVector b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

inline void Put(double* out, double v) {
  if (out) *out = v;
}

// Minimiser of a·x² + 2·b·x over [0, 1] (a > 0).
inline double Clamped(double a, double b) {
  if (b >= 0) return 0.0;
  if (-b >= a) return 1.0;
  return -b / a;
}

// Q(x, y) = a00·x² + 2·a01·x·y + a11·y² + 2·b0·x + 2·b1·y + c.
inline double Quad2(double a00, double a01, double a11, double b0, double b1, double c, double x,
                    double y) {
  return x * (a00 * x + a01 * y + 2 * b0) + y * (a01 * x + a11 * y + 2 * b1) + c;
}

// Squared distance from p to the segment origin + u·dir (u in [0, 1]), with
// the minimising u.  A zero-length segment gives its origin.
double PointSegment(t3DPoint p, t3DPoint origin, t3DVector dir, double* u) {
  t3DVector w = Sub(p, origin);
  double dd = Dot(dir, dir);
  double x = 0.0;
  if (dd > 0) {
    x = Dot(w, dir) / dd;
    if (x < 0) x = 0;
    if (x > 1) x = 1;
  }
  *u = x;
  t3DVector r = Sub(w, Scale(dir, x));
  return Dot(r, r);
}

struct Tri {
  t3DPoint v0, v1;
  t3DVector e0, e1;
};

Tri MakeTri(const tTriangleRef& t) {
  Tri r;
  r.v0 = *t.V0;
  r.v1 = *t.V1;
  r.e0 = Sub(*t.V1, *t.V0);
  r.e1 = Sub(*t.V2, *t.V0);
  return r;
}

// Edge k of a triangle as a segment, and the mapping of its parameter to
// (s, t).
void Edge(const Tri& tri, int k, t3DPoint* origin, t3DVector* dir) {
  if (k == 0) {
    *origin = tri.v0;
    *dir = tri.e0;
  } else if (k == 1) {
    *origin = tri.v0;
    *dir = tri.e1;
  } else {
    *origin = tri.v1;
    *dir = Sub(tri.e1, tri.e0);
  }
}

void EdgeParams(int k, double u, double* s, double* t) {
  if (k == 0) {
    *s = u;
    *t = 0;
  } else if (k == 1) {
    *s = 0;
    *t = u;
  } else {
    *s = 1 - u;
    *t = u;
  }
}

// Closest point on the three edges of a triangle: the answer for a triangle
// without interior (collinear or coincident corners).
double PointTriangleEdges(t3DPoint p, const Tri& tri, double* s, double* t) {
  double best = 0;
  for (int k = 0; k < 3; ++k) {
    t3DPoint o;
    t3DVector d;
    Edge(tri, k, &o, &d);
    double u, es, et;
    double q = PointSegment(p, o, d, &u);
    EdgeParams(k, u, &es, &et);
    if (k == 0 || q < best) {
      best = q;
      *s = es;
      *t = et;
    }
  }
  return best;
}

// Point–triangle by regions of the (s, t) plane.  `raise` selects the record
// variant (squared edge lengths raised to TOL, strict region tests); the
// pointer variant raises nothing.
double PointTriangleRegions(t3DPoint p, const Tri& tri, bool raise, double* ps, double* pt) {
  t3DVector diff = Sub(tri.v0, p);
  double a00 = Dot(tri.e0, tri.e0), a01 = Dot(tri.e0, tri.e1), a11 = Dot(tri.e1, tri.e1);
  double b0 = Dot(tri.e0, diff), b1 = Dot(tri.e1, diff), c = Dot(diff, diff);
  const double raw00 = a00, raw11 = a11;
  double sN = a01 * b1 - a11 * b0;
  double tN = a01 * b0 - a00 * b1;
  if (raise) {
    if (a11 < TOL) a11 = TOL;
    if (a00 < TOL) a00 = TOL;
  }
  double det = std::fabs(a00 * a11 - a01 * a01);
  double denom = a00 - 2 * a01 + a11;
  // The pointer variant counts exact boundary points on the other side.
  bool sNeg = raise ? sN < 0 : sN <= 0;
  bool tNeg = raise ? tN < 0 : tN <= 0;
  double s, t;
  if (sN + tN <= det) {
    if (sNeg && tNeg) {  // region 4
      if (b0 < 0) {
        t = 0;
        s = Clamped(a00, b0);
      } else {
        s = 0;
        t = Clamped(a11, b1);
      }
    } else if (sNeg) {  // region 3
      s = 0;
      t = Clamped(a11, b1);
    } else if (tNeg) {  // region 5
      t = 0;
      s = Clamped(a00, b0);
    } else {  // region 0
      s = sN / det;
      t = tN / det;
    }
  } else if (sN < 0) {  // region 2
    double k0 = a01 + b0, k1 = a11 + b1;
    if (k1 > k0) {
      double n = k1 - k0;
      if (n >= denom) {
        s = 1;
        t = 0;
      } else {
        s = n / denom;
        t = 1 - s;
      }
    } else {
      s = 0;
      if (k1 <= 0)
        t = 1;
      else if (b1 >= 0)
        t = 0;
      else
        t = -b1 / a11;
    }
  } else if (tN < 0) {  // region 6
    double k0 = a01 + b1, k1 = a00 + b0;
    if (k1 > k0) {
      double n = k1 - k0;
      if (n >= denom) {
        t = 1;
        s = 0;
      } else {
        t = n / denom;
        s = 1 - t;
      }
    } else {
      t = 0;
      if (k1 <= 0)
        s = 1;
      else if (b0 >= 0)
        s = 0;
      else
        s = -b0 / a00;
    }
  } else {  // region 1
    double n = a11 + b1 - a01 - b0;
    if (n <= 0) {
      s = 0;
      t = 1;
    } else if (n >= denom) {
      s = 1;
      t = 0;
    } else {
      s = n / denom;
      t = 1 - s;
    }
  }
  double q = std::fabs(Quad2(a00, a01, a11, b0, b1, c, s, t));
  // A triangle without proper interior (a corner pair coincides, or the corners
  // are collinear) leaves the regions above undecided: measure the edges and
  // keep whichever point is nearer.
  if (raw00 < TOL || raw11 < TOL || det <= 1e-6 * a00 * a11 || !(q == q)) {
    double es, et;
    double qe = PointTriangleEdges(p, tri, &es, &et);
    if (!(q == q) || qe < q - 1e-12 * (q + c)) {
      q = qe;
      s = es;
      t = et;
    }
  }
  *ps = s;
  *pt = t;
  return q;
}

// Segment–segment core: the quadratic in (s, t) minimised over [0, 1]².
double SegSeg(t3DPoint p0, t3DVector d0, t3DPoint p1, t3DVector d1, double* ps, double* pt) {
  t3DVector diff = Sub(p0, p1);
  double a00 = Dot(d0, d0), a01 = -Dot(d0, d1), a11 = Dot(d1, d1);
  double b0 = Dot(diff, d0), b1 = -Dot(diff, d1), c = Dot(diff, diff);
  double det = std::fabs(a00 * a11 - a01 * a01);
  const double raw00 = a00, raw11 = a11;
  if (a00 < TOL) a00 = TOL;
  if (a11 < TOL) a11 = TOL;
  double s, t;
  if (det >= TOL) {
    double sN = a01 * b1 - a11 * b0;
    double tN = a01 * b0 - a00 * b1;
    // Which boundary piece to minimise along when the free minimum is outside.
    enum { kInterior, kT0, kT1, kS0, kS1 } piece;
    if (sN >= 0 && sN <= det) {
      piece = (tN < 0) ? kT0 : (tN > det) ? kT1 : kInterior;
    } else if (sN < 0) {
      if (tN < 0 && b0 < 0)
        piece = kT0;
      else if (tN > det && a01 + b0 < 0)
        piece = kT1;
      else
        piece = kS0;
    } else {
      if (tN < 0 && -b0 < a00)
        piece = kT0;
      else if (tN > det && -(a01 + b0) <= a00)
        piece = kT1;
      else
        piece = kS1;
    }
    switch (piece) {
      case kInterior:
        s = sN / det;
        t = tN / det;
        break;
      case kT0:
        t = 0;
        s = Clamped(a00, b0);
        break;
      case kT1:
        t = 1;
        s = Clamped(a00, a01 + b0);
        break;
      case kS0:
        s = 0;
        t = Clamped(a11, b1);
        break;
      default:
        s = 1;
        t = Clamped(a11, a01 + b1);
        break;
    }
  } else if (a01 > 0) {  // parallel, directions at an obtuse angle
    if (b0 >= 0) {
      s = 0;
      t = 0;
    } else if (-b0 <= a00) {
      s = -b0 / a00;
      t = 0;
    } else {
      s = 1;
      double tmp = a00 + b0;
      t = (-tmp >= a01) ? 1.0 : -tmp / a01;
    }
  } else {  // parallel, same direction
    if (-b0 >= a00) {
      s = 1;
      t = 0;
    } else if (b0 <= 0) {
      s = -b0 / a00;
      t = 0;
    } else {
      s = 0;
      t = (b0 >= -a01) ? 1.0 : -b0 / a01;
    }
  }
  double q = std::fabs(Quad2(a00, a01, a11, b0, b1, c, s, t));
  if (det < TOL) {
    // The rules above assume two proper parallel segments.  A zero-length or
    // very short segment also lands here; there the minimum lies at an end
    // point of one segment or, for segments that are not parallel, at the
    // free minimum.  Keep the rules' answer unless one of these is nearer.
    double scale = 1e-12 * (q + c + raw00 + raw11);
    auto consider = [&](double cs, double ct) {
      double cq = std::fabs(Quad2(raw00, a01, raw11, b0, b1, c, cs, ct));
      if (cq < q - scale) {
        q = cq;
        s = cs;
        t = ct;
        scale = 1e-12 * (q + c + raw00 + raw11);
      }
    };
    double u;
    PointSegment(p0, p1, d1, &u);
    consider(0, u);
    PointSegment(Add(p0, d0), p1, d1, &u);
    consider(1, u);
    PointSegment(p1, p0, d0, &u);
    consider(u, 0);
    PointSegment(Add(p1, d1), p0, d0, &u);
    consider(u, 1);
    if (det > 0) {
      double fs = (a01 * b1 - raw11 * b0) / det, ft = (a01 * b0 - raw00 * b1) / det;
      if (fs >= 0 && fs <= 1 && ft >= 0 && ft <= 1) consider(fs, ft);
    }
  }
  *ps = s;
  *pt = t;
  return q;
}

double LineSeg(t3DPoint b, t3DVector m, t3DPoint p, t3DVector d, double* pr, double* pu) {
  t3DVector diff = Sub(b, p);
  double a00 = Dot(m, m), a01 = -Dot(m, d), a11 = Dot(d, d);
  double b0 = Dot(diff, m), c = Dot(diff, diff);
  double det = std::fabs(a00 * a11 - a01 * a01);
  double r, u, q;
  if (det >= TOL) {
    double b1 = -Dot(diff, d);
    double uN = a01 * b0 - a00 * b1;
    if (uN < 0) {
      u = 0;
      r = -b0 / a00;
      q = b0 * r + c;
    } else if (uN > det) {
      u = 1;
      r = -(a01 + b0) / a00;
      q = (a01 + b0) * r + a11 + 2 * b1 + c;
    } else {
      r = (a01 * b1 - a11 * b0) / det;
      u = uN / det;
      q = Quad2(a00, a01, a11, b0, b1, c, r, u);
    }
  } else {
    u = 0;
    r = -b0 / a00;
    q = b0 * r + c;
  }
  *pr = r;
  *pu = u;
  return std::fabs(q);
}

// The 3×3 system of a line origin + r·dir against the triangle's plane:
// solves for (r, s, t) of the crossing; returns false when the Gram
// determinant is below TOL (line parallel to the plane, or a degenerate
// triangle).
bool PlaneCrossing(t3DPoint origin, t3DVector dir, const Tri& tri, double x[3]) {
  t3DVector diff = Sub(origin, tri.v0);
  double A00 = Dot(dir, dir), A01 = -Dot(dir, tri.e0), A02 = -Dot(dir, tri.e1);
  double A11 = Dot(tri.e0, tri.e0), A12 = Dot(tri.e0, tri.e1), A22 = Dot(tri.e1, tri.e1);
  double B0 = Dot(dir, diff), B1 = -Dot(tri.e0, diff), B2 = -Dot(tri.e1, diff);
  double c00 = A11 * A22 - A12 * A12, c01 = A02 * A12 - A01 * A22, c02 = A01 * A12 - A02 * A11;
  double det = A00 * c00 + A01 * c01 + A02 * c02;
  if (std::fabs(det) < TOL) return false;
  double c11 = A00 * A22 - A02 * A02, c12 = A01 * A02 - A00 * A12, c22 = A00 * A11 - A01 * A01;
  double inv = 1.0 / det;
  x[0] = -(c00 * B0 + c01 * B1 + c02 * B2) * inv;
  x[1] = -(c01 * B0 + c11 * B1 + c12 * B2) * inv;
  x[2] = -(c02 * B0 + c12 * B1 + c22 * B2) * inv;
  return true;
}

// The edges that adjoin the region of (s, t) outside the triangle, in the
// order they are measured; returns their number.
int RegionEdges(double s, double t, int edges[2]) {
  if (s + t > 1) {
    if (s >= 0 && t >= 0) {
      edges[0] = 2;
      return 1;
    }
    edges[0] = (s >= 0) ? 0 : 1;
    edges[1] = 2;
    return 2;
  }
  if (s < 0 && t >= 0) {
    edges[0] = 1;
    return 1;
  }
  if (s < 0) {
    edges[0] = 1;
    edges[1] = 0;
    return 2;
  }
  edges[0] = 0;
  return 1;
}

inline bool Inside(double s, double t) { return s >= 0 && t >= 0 && s + t <= 1; }

double SegTri(t3DPoint p, t3DVector d, const tTriangleRef& ref, double* pr, double* ps,
              double* pt) {
  Tri tri = MakeTri(ref);
  double x[3];
  double best = 0, r = 0, s = 0, t = 0;
  bool have = false;
  auto offer = [&](double q, double cr, double cs, double ct) {
    if (!have || q < best) {
      have = true;
      best = q;
      r = cr;
      s = cs;
      t = ct;
    }
  };
  auto edge = [&](int k) {
    t3DPoint o;
    t3DVector e;
    Edge(tri, k, &o, &e);
    double cr, u, es, et;
    double q = SegSeg(p, d, o, e, &cr, &u);
    EdgeParams(k, u, &es, &et);
    offer(q, cr, es, et);
  };
  auto end = [&](double cr) {
    double es, et;
    double q = PointTriangleRegions(Add(p, Scale(d, cr)), tri, true, &es, &et);
    offer(q, cr, es, et);
  };
  if (!PlaneCrossing(p, d, tri, x)) {
    for (int k = 0; k < 3; ++k) edge(k);
    end(0);
    end(1);
  } else if (x[0] >= 0 && x[0] <= 1) {
    if (Inside(x[1], x[2])) {
      // Evaluate the quadratic at the crossing: zero up to rounding.
      t3DPoint a = Add(p, Scale(d, x[0]));
      t3DPoint b = Add(Add(tri.v0, Scale(tri.e0, x[1])), Scale(tri.e1, x[2]));
      t3DVector w = Sub(a, b);
      offer(Dot(w, w), x[0], x[1], x[2]);
    } else {
      int edges[2];
      int n = RegionEdges(x[1], x[2], edges);
      for (int i = 0; i < n; ++i) edge(edges[i]);
    }
  } else {
    double endParam = (x[0] > 1) ? 1.0 : 0.0;
    if (!Inside(x[1], x[2])) {
      int edges[2];
      int n = RegionEdges(x[1], x[2], edges);
      for (int i = 0; i < n; ++i) edge(edges[i]);
    }
    end(endParam);
  }
  Put(pr, r);
  Put(ps, s);
  Put(pt, t);
  return std::fabs(best);
}

}  // namespace

extern "C" {

double SqrDistanceLineSegment(t3DPoint lineOrigin, t3DVector lineDir, t3DPoint segOrigin,
                              t3DVector segDir, double* lineParam, double* segParam) {
  double r, u;
  double q = LineSeg(lineOrigin, lineDir, segOrigin, segDir, &r, &u);
  Put(lineParam, r);
  Put(segParam, u);
  return q;
}

double DistanceLineSegment(t3DPoint lineOrigin, t3DVector lineDir, t3DPoint segOrigin,
                           t3DVector segDir, double* lineParam, double* segParam) {
  return std::sqrt(
      SqrDistanceLineSegment(lineOrigin, lineDir, segOrigin, segDir, lineParam, segParam));
}

double SqrDistanceSegmentSegment(t3DPoint origin0, t3DVector dir0, t3DPoint origin1, t3DVector dir1,
                                 double* param0, double* param1) {
  double s, t;
  double q = SegSeg(origin0, dir0, origin1, dir1, &s, &t);
  Put(param0, s);
  Put(param1, t);
  return q;
}

double DistanceSegmentSegment(t3DPoint origin0, t3DVector dir0, t3DPoint origin1, t3DVector dir1,
                              double* param0, double* param1) {
  return std::sqrt(SqrDistanceSegmentSegment(origin0, dir0, origin1, dir1, param0, param1));
}

double SqrDistanceVectorTriangle(t3DPoint point, tTriangleRef triangle, double* s, double* t) {
  double cs, ct;
  double q = PointTriangleRegions(point, MakeTri(triangle), true, &cs, &ct);
  Put(s, cs);
  Put(t, ct);
  return q;
}

double DistanceVectorTriangle(t3DPoint point, tTriangleRef triangle, double* s, double* t) {
  return std::sqrt(SqrDistanceVectorTriangle(point, triangle, s, t));
}

double sqrDistancePointTriangle(const t3DPoint* point, const t3DPoint* v0, const t3DPoint* v1,
                                const t3DPoint* v2, t3DPoint* closest, double* s, double* t) {
  tTriangleRef ref = {v0, v1, v2, {0, 0, 0}};
  Tri tri = MakeTri(ref);
  double a00 = Dot(tri.e0, tri.e0), a11 = Dot(tri.e1, tri.e1);
  if (std::fabs(a00) < 1e-10 && std::fabs(a11) < 1e-10) {
    t3DVector d = Sub(*v0, *point);
    return Dot(d, d);
  }
  double cs, ct;
  double q = PointTriangleRegions(*point, tri, false, &cs, &ct);
  Put(s, cs);
  Put(t, ct);
  if (closest) *closest = Add(Add(tri.v0, Scale(tri.e0, cs)), Scale(tri.e1, ct));
  return q;
}

double distancePointTriangle(const t3DPoint* point, const t3DPoint* v0, const t3DPoint* v1,
                             const t3DPoint* v2, t3DPoint* closest, double* s, double* t) {
  return std::sqrt(sqrDistancePointTriangle(point, v0, v1, v2, closest, s, t));
}

double SqrDistanceLineTriangle(t3DPoint lineOrigin, t3DVector lineDir, tTriangleRef triangle,
                               double* r, double* s, double* t) {
  Tri tri = MakeTri(triangle);
  double x[3];
  double best = 0, br = 0, bs = 0, bt = 0;
  bool have = false;
  // Measures the line against edge k; `keepR` keeps the crossing parameter
  // as the line parameter.
  auto edge = [&](int k, bool keepR) {
    t3DPoint o;
    t3DVector e;
    Edge(tri, k, &o, &e);
    double cr, u, es, et;
    double q = LineSeg(lineOrigin, lineDir, o, e, &cr, &u);
    EdgeParams(k, u, &es, &et);
    if (!have || q < best) {
      have = true;
      best = q;
      br = keepR ? x[0] : cr;
      bs = es;
      bt = et;
    }
  };
  if (!PlaneCrossing(lineOrigin, lineDir, tri, x)) {
    for (int k = 0; k < 3; ++k) edge(k, false);
  } else if (Inside(x[1], x[2])) {
    best = 0;
    br = x[0];
    bs = x[1];
    bt = x[2];
  } else {
    int edges[2];
    int n = RegionEdges(x[1], x[2], edges);
    for (int i = 0; i < n; ++i) edge(edges[i], true);
  }
  Put(r, br);
  Put(s, bs);
  Put(t, bt);
  return std::fabs(best);
}

double DistanceLineTriangle(t3DPoint lineOrigin, t3DVector lineDir, tTriangleRef triangle,
                            double* r, double* s, double* t) {
  return std::sqrt(SqrDistanceLineTriangle(lineOrigin, lineDir, triangle, r, s, t));
}

double SqrDistanceSegmentTriangle(t3DPoint segOrigin, t3DVector segDir, tTriangleRef triangle,
                                  double* r, double* s, double* t) {
  return SegTri(segOrigin, segDir, triangle, r, s, t);
}

double DistanceSegmentTriangle(t3DPoint segOrigin, t3DVector segDir, tTriangleRef triangle,
                               double* r, double* s, double* t) {
  return std::sqrt(SegTri(segOrigin, segDir, triangle, r, s, t));
}

double SqrDistanceTriangleTriangle(tTriangleRef triangle0, tTriangleRef triangle1, double* s0,
                                   double* t0, double* s1, double* t1) {
  double best = 0, bs0 = 0, bt0 = 0, bs1 = 0, bt1 = 0;
  bool have = false;
  const tTriangleRef* tris[2] = {&triangle0, &triangle1};
  for (int which = 0; which < 2; ++which) {
    Tri own = MakeTri(*tris[which]);
    for (int k = 0; k < 3; ++k) {
      t3DPoint o;
      t3DVector e;
      Edge(own, k, &o, &e);
      double u, os, ot, cs, ct;
      double q = SegTri(o, e, *tris[1 - which], &u, &cs, &ct);
      EdgeParams(k, u, &os, &ot);
      if (!have || q < best) {
        have = true;
        best = q;
        if (which == 0) {
          bs0 = os;
          bt0 = ot;
          bs1 = cs;
          bt1 = ct;
        } else {
          bs1 = os;
          bt1 = ot;
          bs0 = cs;
          bt0 = ct;
        }
      }
    }
  }
  Put(s0, bs0);
  Put(t0, bt0);
  Put(s1, bs1);
  Put(t1, bt1);
  return best;
}

double DistanceTriangleTriangle(tTriangleRef triangle0, tTriangleRef triangle1, double* s0,
                                double* t0, double* s1, double* t1) {
  return std::sqrt(SqrDistanceTriangleTriangle(triangle0, triangle1, s0, t0, s1, t1));
}

}  // extern "C"
