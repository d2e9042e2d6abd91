// Pieces of the seat interaction's stages that stand on their own: the
// height of a seat's mechanism for a percentage of its range, the search for
// the pelvis depth against the back (scan or bisection), the golden section
// over the lumbar curvature, and the contact angle of a skin point's circle
// with the back.
#include <cmath>
#include <cstdlib>

#include "app/geometry/geoutil2.h"
#include "app/geometry/kvlayer.h"
#include "app/vehicle/autmov_seatstages.h"
#include "base/baseutils.h"
#include "base/str.h"
#include "geom/kgs.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
double Deg(double r) { return r * 180.0 / kPi; }
double Rad(double d) { return d * kPi / 180.0; }

// The opposite-sign test of the bisection: r against an end's value v.
bool Opposite(double r, double v) { return (r < 0 && 0 < v) || (r > 0 && 0 >= v); }

}  // namespace

double KV_SeatMechanismHeight(t3DPoint pivot, t3DPoint q, t3DPoint r, double e, double f,
                              double percent, bool cushionLift) {
  if (e < 0 || e > 180 || f < 0 || f > 180 || e >= f || percent > 100) return 0;
  const t3DPoint a{r.x - pivot.x, r.y - pivot.y, r.z - pivot.z};
  const t3DPoint b{q.x - pivot.x, q.y - pivot.y, q.z - pivot.z};
  const double L = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
  const double lb = std::sqrt(b.x * b.x + b.y * b.y + b.z * b.z);
  if (!(L > 0) || !(lb > 0)) return 0;
  const double A = Deg(std::acos(std::max(-1.0, std::min(1.0, b.z / lb))));
  double l = 180 - A, m = A;
  if (b.x < 0) l = -l;
  if (b.x > 0) m = -m;
  if (cushionLift) {
    l = -l;
    m = -m;
  }
  if (l < 0) l += 360;
  if (m < 0) m += 360;
  l = std::max(l, e);
  m = std::max(e, std::min(f, m));
  const double h1 = L * std::cos(Rad(A - std::min(f, l))), h2 = L * std::cos(Rad(A - m));
  const double target = h1 + percent / 100 * (h2 - h1);
  const double t = Deg(std::acos(std::max(-1.0, std::min(1.0, target / L))));
  return A + t >= e && A + t <= f ? A + t : A - t;
}

int KV_SeatOriginSearch(const SeatOriginSearch& s, SeatOriginEval eval, void* user, double* best) {
  double lower = s.lower, upper = s.upper;
  if (!s.nesting) {
    const int n = static_cast<int>(std::floor((upper - lower) / s.increment)) + 1;
    double bestAbs = HUGE_VAL;
    *best = lower;
    for (int i = 0; i < std::max(n, 1); ++i) {
      if (i > 0 && std::fabs(upper - lower) < s.stopEps) break;
      const double x = n <= 1 ? lower : lower + (upper - lower) * i / (n - 1);
      double r = 0;
      const int rc = eval(x, user, &r);
      if (rc == 118) return 118;
      if (rc != 0) break;  // the search ends early
      if (std::fabs(r) < bestAbs) {
        bestAbs = std::fabs(r);
        *best = x;
      }
      if (n <= 1) break;
    }
    return 0;
  }
  double lowerValue = -10000, upperValue = 10000;
  *best = (lower + upper) / 2;
  for (int i = 0; i < std::max(1, s.maxIterations); ++i) {
    if (i > 0 && std::fabs(upper - lower) < s.stopEps) break;
    const double x = (lower + upper) / 2;
    *best = x;
    double r = 0;
    const int rc = eval(x, user, &r);
    if (rc == 118) return 118;
    if (rc != 0) break;
    if (Opposite(r, upperValue)) {
      lower = x;
      lowerValue = r;
    } else if (Opposite(r, lowerValue)) {
      upper = x;
      upperValue = r;
    } else {
      break;
    }
  }
  return 0;
}

int KV_SeatGoldenSection(double lower, double upper, double tolerance, SeatGoldenEval eval,
                         void* user, double* best, double* value) {
  constexpr double C = 0.38196601, R = 0.61803399;
  const double m = (lower + upper) / 2;
  double x1 = 0, x2 = 0;
  if (std::fabs(m - lower) < std::fabs(upper - m)) {
    x1 = m;
    x2 = m + C * (upper - m);
  } else {
    x1 = m - C * (m - lower);
    x2 = m;
  }
  double a = lower, c = upper, f1 = 0, f2 = 0;
  if (int rc = eval(x1, user, &f1)) return rc;
  if (int rc = eval(x2, user, &f2)) return rc;
  // A bounded number of steps: the bracket shrinks by R each time.
  for (int step = 0; std::fabs(x2 - x1) > tolerance && step < 200; ++step) {
    if (f2 < f1) {
      a = x1;
      x1 = x2;
      f1 = f2;
      x2 = R * x1 + C * c;
      if (int rc = eval(x2, user, &f2)) return rc;
    } else {
      c = x2;
      x2 = x1;
      f2 = f1;
      x1 = R * x2 + C * a;
      if (int rc = eval(x1, user, &f1)) return rc;
    }
  }
  *best = f1 <= f2 ? x1 : x2;
  *value = std::min(f1, f2);
  return 0;
}

int KV_SeatContactAngle(t3DPoint skin, t3DPoint centre, double planeY, unsigned long backLine,
                        double* angle) {
  skin.y = centre.y = planeY;
  const double radius = std::hypot(skin.x - centre.x, skin.z - centre.z);
  if (!(radius > 0) || !backLine) return 23;
  ScopedGeoObject o;
  o.r.type = GT_CIRCLE;
  tCircle& circle = o.r.data.circle;
  circle.radius = radius;
  circle.startAngle = 0;
  circle.endAngle = 2 * kPi;
  circle.center = centre;
  circle.majorAxis = {1, 0, 0};
  circle.minorAxis = {0, 0, 1};
  unsigned long local = 0, id = 0;
  long changed = 0;
  char* unique = nullptr;
  if (KGS_Create(GT_CIRCLE, KV_LAYER_CONSTRUCTION, "", &changed, &local, &id, &unique) != 0) {
    StrFreeF2(&unique, __FILE__, __LINE__);
    return 23;
  }
  t3DPoint onCircle{0, 0, 0}, onBack{0, 0, 0};
  double distance = 0;
  const bool ok = KGS_SetData(id, &o.r) == 0 &&
                  KV_CalcDistance(id, backLine, &onCircle, &onBack, &distance) == 0;
  if (unique) KGS_DeleteByName(unique);
  StrFreeF2(&unique, __FILE__, __LINE__);
  if (!ok) return 23;
  if (distance > 1) return 1;
  const double ux = onCircle.x - centre.x, uz = onCircle.z - centre.z;
  const double vx = skin.x - centre.x, vz = skin.z - centre.z;
  const double c = (ux * vx + uz * vz) / (std::hypot(ux, uz) * std::hypot(vx, vz));
  double a = Deg(std::acos(std::max(-1.0, std::min(1.0, c))));
  if (skin.x < onCircle.x) a = -a;
  *angle = a;
  return 0;
}
