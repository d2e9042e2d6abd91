#include "base/distance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>

namespace KORVEL_UNITY_ID {

// ---- Small vector helpers, independent of the library.
t3DPoint P(double x, double y, double z) { return t3DPoint{x, y, z}; }
t3DPoint operator+(t3DPoint a, t3DPoint b) { return P(a.x + b.x, a.y + b.y, a.z + b.z); }
t3DPoint operator-(t3DPoint a, t3DPoint b) { return P(a.x - b.x, a.y - b.y, a.z - b.z); }
t3DPoint operator*(double s, t3DPoint a) { return P(s * a.x, s * a.y, s * a.z); }
double Dot(t3DPoint a, t3DPoint b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
t3DPoint Cross(t3DPoint a, t3DPoint b) {
  return P(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
double Len(t3DPoint a) { return std::sqrt(Dot(a, a)); }

// ---- Independent references.

double RefPointSegment(t3DPoint p, t3DPoint o, t3DPoint d) {
  double dd = Dot(d, d);
  double u = dd > 0 ? std::clamp(Dot(p - o, d) / dd, 0.0, 1.0) : 0.0;
  return Len(p - (o + u * d));
}

double RefPointLine(t3DPoint p, t3DPoint o, t3DPoint d) { return Len(Cross(p - o, d)) / Len(d); }

struct Triangle {
  t3DPoint v0, v1, v2;
  tTriangleRef Ref() const { return tTriangleRef{&v0, &v1, &v2, {0, 0, 0}}; }
  t3DPoint At(double s, double t) const { return v0 + s * (v1 - v0) + t * (v2 - v0); }
};

// Foot of the perpendicular when it falls inside a proper triangle, else the
// nearest edge.
double RefPointTriangle(t3DPoint p, const Triangle& tr) {
  t3DPoint e0 = tr.v1 - tr.v0, e1 = tr.v2 - tr.v0, n = Cross(e0, e1);
  double best = std::min({RefPointSegment(p, tr.v0, e0), RefPointSegment(p, tr.v0, e1),
                          RefPointSegment(p, tr.v1, tr.v2 - tr.v1)});
  double nn = Dot(n, n);
  if (nn > 1e-18 * Dot(e0, e0) * Dot(e1, e1)) {
    double h = Dot(p - tr.v0, n) / nn;
    t3DPoint f = p - h * n;
    // Barycentric signs by edge cross products.
    bool in = Dot(Cross(e0, f - tr.v0), n) >= 0 && Dot(Cross(tr.v2 - tr.v1, f - tr.v1), n) >= 0 &&
              Dot(Cross(tr.v0 - tr.v2, f - tr.v2), n) >= 0;
    if (in) best = std::min(best, std::fabs(h) * std::sqrt(nn));
  }
  return best;
}

// Minimum of a convex function on [lo, hi] by golden-section search.
double MinConvex(const std::function<double(double)>& f, double lo, double hi) {
  const double g = (std::sqrt(5.0) - 1) / 2;
  double a = lo, b = hi;
  for (int i = 0; i < 200 && b - a > 1e-13; ++i) {
    double c = b - g * (b - a), d = a + g * (b - a);
    if (f(c) < f(d))
      b = d;
    else
      a = c;
  }
  return std::min({f(lo), f(hi), f((a + b) / 2)});
}

double RefSegmentSegment(t3DPoint p0, t3DPoint d0, t3DPoint p1, t3DPoint d1) {
  return MinConvex([&](double s) { return RefPointSegment(p0 + s * d0, p1, d1); }, 0, 1);
}

double RefLineSegment(t3DPoint b, t3DPoint m, t3DPoint p, t3DPoint d) {
  return MinConvex([&](double u) { return RefPointLine(p + u * d, b, m); }, 0, 1);
}

double RefSegmentTriangle(t3DPoint p, t3DPoint d, const Triangle& tr) {
  return MinConvex([&](double r) { return RefPointTriangle(p + r * d, tr); }, 0, 1);
}

double RefLineTriangle(t3DPoint b, t3DPoint m, const Triangle& tr) {
  // The closest point of the line lies near the triangle: bracket generously.
  double r0 = -Dot(b - tr.v0, m) / Dot(m, m);
  return MinConvex([&](double r) { return RefPointTriangle(b + r * m, tr); }, r0 - 100, r0 + 100);
}

double RefTriangleTriangle(const Triangle& a, const Triangle& b) {
  double best = 1e300;
  for (const Triangle* x : {&a, &b}) {
    const Triangle& y = (x == &a) ? b : a;
    best = std::min({best, RefSegmentTriangle(x->v0, x->v1 - x->v0, y),
                     RefSegmentTriangle(x->v0, x->v2 - x->v0, y),
                     RefSegmentTriangle(x->v1, x->v2 - x->v1, y)});
  }
  return best;
}

bool InTriangle(double s, double t) { return s >= -1e-12 && t >= -1e-12 && s + t <= 1 + 1e-12; }

// ---- Random configurations, a share of them degenerate.

class Gen {
 public:
  explicit Gen(unsigned seed) : g_(seed) {}
  double U(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(g_); }
  t3DPoint Pt() { return P(U(-2, 2), U(-2, 2), U(-2, 2)); }
  bool Chance(double p) { return U(0, 1) < p; }
  // A segment direction; zero now and then.
  t3DPoint Dir(double zeroChance) { return Chance(zeroChance) ? P(0, 0, 0) : Pt(); }
  Triangle Tri() {
    Triangle t{Pt(), Pt(), Pt()};
    double k = U(0, 1);
    if (k < 0.1)
      t.v2 = t.v0 + U(-1.5, 2.5) * (t.v1 - t.v0);  // collinear
    else if (k < 0.15)
      t.v1 = t.v0;  // two corners coincide
    else if (k < 0.2)
      t.v2 = t.v1;
    else if (k < 0.22)
      t.v1 = t.v2 = t.v0;  // a point
    return t;
  }

 private:
  std::mt19937 g_;
};

// ---- Tables of known cases.

TEST(Distance, SegmentSegmentKnownCases) {
  struct Case {
    t3DPoint p0, d0, p1, d1;
    double dist, s, t;
  } cases[] = {
      // Crossing segments meet at their middles.
      {{-1, 0, 0}, {2, 0, 0}, {0, -1, 0}, {0, 2, 0}, 0, 0.5, 0.5},
      // Skew: one above the other.
      {{-1, 0, 0}, {2, 0, 0}, {0, -1, 1}, {0, 2, 0}, 1, 0.5, 0.5},
      // Beyond the end of segment 0: its end point against segment 1's middle.
      {{-3, 0, 0}, {2, 0, 0}, {0, -1, 0}, {0, 2, 0}, 1, 1, 0.5},
      // Zero-length first segment: the point against the second segment.
      {{0.5, 1, 0}, {0, 0, 0}, {0, 0, 0}, {1, 0, 0}, 1, 0, 0.5},
      // Zero-length second segment.
      {{0, 0, 0}, {1, 0, 0}, {0.25, 0, 2}, {0, 0, 0}, 2, 0.25, 0},
      // Both zero.
      {{1, 2, 3}, {0, 0, 0}, {1, 2, 5}, {0, 0, 0}, 2, 0, 0},
  };
  for (const Case& c : cases) {
    double s = -1, t = -1;
    EXPECT_NEAR(DistanceSegmentSegment(c.p0, c.d0, c.p1, c.d1, &s, &t), c.dist, 1e-12);
    EXPECT_NEAR(s, c.s, 1e-12);
    EXPECT_NEAR(t, c.t, 1e-12);
  }
  // Parallel overlapping segments: distance 0 at a pair of the overlap.
  for (double sign : {1.0, -1.0}) {
    t3DPoint p1 = sign > 0 ? P(1, 0, 0) : P(3, 0, 0);
    double s, t;
    EXPECT_NEAR(SqrDistanceSegmentSegment(P(0, 0, 0), P(2, 0, 0), p1, P(sign * 2, 0, 0), &s, &t), 0,
                1e-15);
    EXPECT_NEAR(Len((P(0, 0, 0) + s * P(2, 0, 0)) - (p1 + t * P(sign * 2, 0, 0))), 0, 1e-12);
  }
  // Null outputs are allowed.
  EXPECT_NEAR(
      DistanceSegmentSegment(P(0, 0, 0), P(1, 0, 0), P(0, 0, 3), P(1, 0, 0), nullptr, nullptr), 3,
      1e-15);
}

TEST(Distance, PointTriangleKnownCases) {
  Triangle tr{P(0, 0, 0), P(2, 0, 0), P(0, 2, 0)};
  struct Case {
    t3DPoint p;
    double sqr, s, t;
  } cases[] = {
      {{0.5, 0.5, 3}, 9, 0.25, 0.25},  // above the interior: squared height, foot
      {{-1, -1, 0}, 2, 0, 0},          // beyond corner V0
      {{4, -1, 0}, 5, 1, 0},           // beyond corner V1
      {{-1, 5, 1}, 11, 0, 1},          // beyond corner V2
      {{1, -3, 0}, 9, 0.5, 0},         // outside edge 0
      {{2, 2, 0}, 2, 0.5, 0.5},        // outside edge 2
  };
  for (const Case& c : cases) {
    double s = -1, t = -1;
    EXPECT_NEAR(SqrDistanceVectorTriangle(c.p, tr.Ref(), &s, &t), c.sqr, 1e-12);
    EXPECT_NEAR(s, c.s, 1e-12);
    EXPECT_NEAR(t, c.t, 1e-12);
    t3DPoint q{9, 9, 9};
    s = t = -1;
    EXPECT_NEAR(sqrDistancePointTriangle(&c.p, &tr.v0, &tr.v1, &tr.v2, &q, &s, &t), c.sqr, 1e-12);
    EXPECT_NEAR(s, c.s, 1e-12);
    EXPECT_NEAR(Len(q - tr.At(c.s, c.t)), 0, 1e-12);
  }
  // Degenerate triangles: two corners coinciding, or all three on a line, are
  // measured as their edges.
  Triangle flat[] = {{P(0, 0, 0), P(0, 0, 0), P(0, 2, 0)}, {P(0, 1, 0), P(0, 0, 0), P(0, 2, 0)}};
  for (const Triangle& f : flat) {
    t3DPoint x = P(1, 1.5, 0), q;
    double s = -1, t = -1;
    EXPECT_NEAR(SqrDistanceVectorTriangle(x, f.Ref(), &s, &t), 1, 1e-12);
    EXPECT_NEAR(Len(f.At(s, t) - P(0, 1.5, 0)), 0, 1e-12);
    EXPECT_NEAR(sqrDistancePointTriangle(&x, &f.v0, &f.v1, &f.v2, &q, &s, &t), 1, 1e-12);
    EXPECT_NEAR(Len(q - P(0, 1.5, 0)), 0, 1e-12);
  }
  // A triangle collapsed to V0: the squared distance to V0, no outputs.
  Triangle pt{P(1, 1, 1), P(1, 1, 1), P(1, 1, 1)};
  t3DPoint x = P(1, 1, 4), q{7, 7, 7};
  double s = 7, t = 7;
  EXPECT_EQ(sqrDistancePointTriangle(&x, &pt.v0, &pt.v1, &pt.v2, &q, &s, &t), 9);
  EXPECT_EQ(s, 7);
  EXPECT_EQ(t, 7);
  EXPECT_EQ(q.x, 7);
}

TEST(Distance, LineTriangleKnownCases) {
  Triangle tr{P(0, 0, 0), P(1, 0, 0), P(0, 1, 0)};
  double r, s, t;
  // Through the interior: exactly 0 with the crossing's parameters.
  EXPECT_EQ(SqrDistanceLineTriangle(P(0.25, 0.25, 1), P(0, 0, -2), tr.Ref(), &r, &s, &t), 0);
  EXPECT_NEAR(r, 0.5, 1e-15);
  EXPECT_NEAR(s, 0.25, 1e-15);
  EXPECT_NEAR(t, 0.25, 1e-15);
  // Meeting the plane outside: r is the crossing's parameter, (s, t) the
  // nearest edge point.
  EXPECT_NEAR(DistanceLineTriangle(P(2, 0.5, 1), P(0, 0, -1), tr.Ref(), &r, &s, &t),
              std::sqrt(1.25), 1e-12);
  EXPECT_NEAR(r, 1, 1e-15);
  EXPECT_NEAR(s, 1, 1e-12);  // corner V1, reached along edge 2
  EXPECT_NEAR(t, 0, 1e-12);
  // A line in the triangle's plane is measured against the edges.
  EXPECT_NEAR(DistanceLineTriangle(P(-1, 2, 0), P(1, 0, 0), tr.Ref(), &r, &s, &t), 1, 1e-12);
  EXPECT_NEAR(t, 1, 1e-12);
  EXPECT_NEAR(r, 1, 1e-12);
}

TEST(Distance, SegmentTriangleKnownCases) {
  Triangle tr{P(0, 0, 0), P(1, 0, 0), P(0, 1, 0)};
  double r, s, t;
  // The line pierces the triangle beyond the end point: end point's distance.
  EXPECT_NEAR(SqrDistanceSegmentTriangle(P(0.2, 0.2, 3), P(0, 0, -1), tr.Ref(), &r, &s, &t), 4,
              1e-12);
  EXPECT_EQ(r, 1);
  EXPECT_NEAR(s, 0.2, 1e-12);
  EXPECT_NEAR(t, 0.2, 1e-12);
  // Piercing the interior.
  EXPECT_NEAR(SqrDistanceSegmentTriangle(P(0.2, 0.2, 1), P(0, 0, -2), tr.Ref(), &r, &s, &t), 0,
              1e-15);
  EXPECT_NEAR(r, 0.5, 1e-12);
  // Parallel above the triangle: its origin or end point.
  EXPECT_NEAR(DistanceSegmentTriangle(P(0.1, 0.1, 2), P(0.2, 0, 0), tr.Ref(), &r, &s, &t), 2,
              1e-12);
  EXPECT_EQ(r, 0);  // the origin comes before the end point on a tie
}

TEST(Distance, TriangleTriangleKnownCases) {
  Triangle a{P(0, 0, 0), P(1, 0, 0), P(0, 1, 0)};
  Triangle b{P(0, 0, 2), P(1, 0, 2), P(0, 1, 2)};  // parallel copy above
  double s0, t0, s1, t1;
  EXPECT_NEAR(DistanceTriangleTriangle(a.Ref(), b.Ref(), &s0, &t0, &s1, &t1), 2, 1e-12);
  EXPECT_NEAR(Len(a.At(s0, t0) - b.At(s1, t1)), 2, 1e-12);
  // Interpenetrating triangles.
  Triangle c{P(0.2, 0.2, -1), P(0.2, 0.2, 1), P(5, 5, 0)};
  EXPECT_NEAR(DistanceTriangleTriangle(a.Ref(), c.Ref(), &s0, &t0, &s1, &t1), 0, 1e-12);
  EXPECT_NEAR(Len(a.At(s0, t0) - c.At(s1, t1)), 0, 1e-12);
}

// ---- Seeded random sweeps against the references and dense sampling.

TEST(DistanceSweep, SegmentSegment) {
  Gen g(101);
  for (int i = 0; i < 400; ++i) {
    t3DPoint p0 = g.Pt(), d0 = g.Dir(0.15), p1 = g.Pt(), d1 = g.Dir(0.15);
    if (g.Chance(0.1)) d1 = g.U(-2, 2) * d0;  // parallel
    double s, t;
    double d = DistanceSegmentSegment(p0, d0, p1, d1, &s, &t);
    SCOPED_TRACE(i);
    EXPECT_NEAR(d, RefSegmentSegment(p0, d0, p1, d1), 1e-7);
    ASSERT_TRUE(s >= 0 && s <= 1 && t >= 0 && t <= 1);
    EXPECT_NEAR(Len((p0 + s * d0) - (p1 + t * d1)), d, 1e-7);
    double sampled = 1e300;
    for (int a = 0; a <= 40; ++a)
      for (int b = 0; b <= 40; ++b)
        sampled = std::min(sampled, Len((p0 + (a / 40.0) * d0) - (p1 + (b / 40.0) * d1)));
    EXPECT_LE(d, sampled + 1e-9);
  }
}

TEST(DistanceSweep, LineSegment) {
  Gen g(202);
  for (int i = 0; i < 400; ++i) {
    t3DPoint b = g.Pt(), m = g.Dir(0), p = g.Pt(), d = g.Dir(0.15);
    double r, u;
    double dist = DistanceLineSegment(b, m, p, d, &r, &u);
    SCOPED_TRACE(i);
    EXPECT_NEAR(dist, RefLineSegment(b, m, p, d), 1e-7);
    ASSERT_TRUE(u >= 0 && u <= 1);
    EXPECT_NEAR(Len((b + r * m) - (p + u * d)), dist, 1e-7);
  }
}

TEST(DistanceSweep, PointTriangle) {
  Gen g(303);
  for (int i = 0; i < 600; ++i) {
    Triangle tr = g.Tri();
    t3DPoint p = g.Pt();
    double ref = RefPointTriangle(p, tr);
    SCOPED_TRACE(i);
    double s, t;
    double d = DistanceVectorTriangle(p, tr.Ref(), &s, &t);
    // Raised squared edge lengths shift the record variant by at most ~1e-5.
    EXPECT_NEAR(d, ref, 1e-5);
    ASSERT_TRUE(InTriangle(s, t));
    EXPECT_NEAR(Len(p - tr.At(s, t)), ref, 1e-5);

    t3DPoint q;
    double s2 = -1, t2 = -1;
    double d2 = distancePointTriangle(&p, &tr.v0, &tr.v1, &tr.v2, &q, &s2, &t2);
    EXPECT_NEAR(d2, ref, 1e-9);
    if (s2 != -1) {  // not collapsed to a point
      ASSERT_TRUE(InTriangle(s2, t2));
      EXPECT_NEAR(Len(p - q), ref, 1e-9);
    }
    double sampled = 1e300;
    for (int a = 0; a <= 30; ++a)
      for (int b = 0; a + b <= 30; ++b)
        sampled = std::min(sampled, Len(p - tr.At(a / 30.0, b / 30.0)));
    EXPECT_LE(d2, sampled + 1e-9);
  }
}

TEST(DistanceSweep, SegmentTriangle) {
  Gen g(404);
  for (int i = 0; i < 300; ++i) {
    Triangle tr = g.Tri();
    t3DPoint p = g.Pt(), d = g.Dir(0.1);
    double r, s, t;
    double dist = DistanceSegmentTriangle(p, d, tr.Ref(), &r, &s, &t);
    SCOPED_TRACE(i);
    EXPECT_NEAR(dist, RefSegmentTriangle(p, d, tr), 1e-5);
    ASSERT_TRUE(r >= 0 && r <= 1 && InTriangle(s, t));
    EXPECT_NEAR(Len((p + r * d) - tr.At(s, t)), dist, 1e-5);
  }
}

TEST(DistanceSweep, LineTriangle) {
  Gen g(505);
  for (int i = 0; i < 300; ++i) {
    Triangle tr = g.Tri();
    t3DPoint b = g.Pt(), m = g.Dir(0);
    double r, s, t;
    double dist = DistanceLineTriangle(b, m, tr.Ref(), &r, &s, &t);
    SCOPED_TRACE(i);
    EXPECT_NEAR(dist, RefLineTriangle(b, m, tr), 1e-6);
    ASSERT_TRUE(InTriangle(s, t));
    // (s, t) is the triangle's closest point (r may be the plane crossing).
    EXPECT_NEAR(RefPointLine(tr.At(s, t), b, m), dist, 1e-6);
  }
}

TEST(DistanceSweep, TriangleTriangle) {
  Gen g(606);
  for (int i = 0; i < 150; ++i) {
    Triangle a = g.Tri(), b = g.Tri();
    double s0, t0, s1, t1;
    double d = DistanceTriangleTriangle(a.Ref(), b.Ref(), &s0, &t0, &s1, &t1);
    SCOPED_TRACE(i);
    EXPECT_NEAR(d, RefTriangleTriangle(a, b), 1e-5);
    ASSERT_TRUE(InTriangle(s0, t0) && InTriangle(s1, t1));
    EXPECT_NEAR(Len(a.At(s0, t0) - b.At(s1, t1)), d, 1e-5);
  }
}

}  // namespace KORVEL_UNITY_ID
