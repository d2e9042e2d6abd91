// What the seat interaction asks of the stiffness models on every step: the
// grid of a point model placed on the current seat, the indentation of the
// upholstery at a skin point under a pressure, and the cushion's sinking and
// pan angle from the regression model.
#include <algorithm>
#include <cmath>

#include "app/vehicle/seatdefwindow.h"
#include "app/vehicle/seatstiffness.h"
#include "base/distance.h"
#include "base/matfunc.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// M = T(c)·Ry(angle − model angle)·T(−c)·F on every grid point.
void Place(SeatPartStiffness* model, t3DPoint p, t3DPoint q, t3DPoint c, double angle) {
  double m[16], r[16], t[16], f[16];
  const double to[3] = {c.x, c.y, c.z}, back[3] = {-c.x, -c.y, -c.z};
  MAT_MakeTranslation(m, to);
  MAT_MulMat(m, MAT_MakeRoty(r, (angle - model->angle) * kPi / 180.0));
  MAT_MulMat(m, MAT_MakeTranslation(t, back));
  KV_SeatFrameMatrix(c, p, q, f);
  MAT_MulMat(m, f);
  for (auto& row : model->points)
    for (SeatStiffnessPoint& point : row) {
      const double in[3] = {point.unloadPosition.x, point.unloadPosition.y, point.unloadPosition.z};
      double out[3];
      MAT_MulMV(out, m, in);
      point.worldPosition = {out[0], out[1], out[2]};
    }
}

// The indentation of one grid point under pressure x (x < 0 as 0; a cubic
// is not followed beyond its local maximum).
double Indentation(const SeatStiffnessPoint& point, int degree, double x) {
  x = std::max(x, 0.0);
  const std::vector<double>& k = point.coefficients;
  const int n = std::min(degree, static_cast<int>(k.size()));
  if (n == 3 && k[2] != 0) {
    const double a = k[0], b = k[1], c = k[2];
    const double disc = 4 * b * b - 12 * a * c;
    if (disc >= 0) {
      for (double sign : {-1.0, 1.0}) {
        const double g = (-2 * b + sign * std::sqrt(disc)) / (6 * c);
        if (2 * b + 6 * c * g < 0) {
          if (g > 0 && g < x) x = g;
          break;
        }
      }
    }
  }
  double value = 0, power = x;
  for (int i = 0; i < n; ++i, power *= x) value += k[i] * power;
  return value;
}

}  // namespace

extern "C" {

int KV_SetSeatBackCoordSys(t3DPoint p, t3DPoint q, t3DPoint c, double angle) {
  Place(&KV_SeatStiffnessState().back, p, q, c, angle);
  return 0;
}

int KV_SetSeatCushionCoordSys(t3DPoint p, t3DPoint q, t3DPoint c, double angle) {
  Place(&KV_SeatStiffnessState().cushion, p, q, c, angle);
  return 0;
}

int KV_CalcSeatPenetration(int part, t3DPoint point, double pressure, double* depth) {
  if (part != 0 && part != 1) return 903;
  const SeatPartStiffness& m =
      part == 0 ? KV_SeatStiffnessState().back : KV_SeatStiffnessState().cushion;
  if (!m.defined || m.rows < 1 || m.cols < 1 || static_cast<int>(m.points.size()) < m.rows)
    return 1044;
  for (const auto& row : m.points)
    if (static_cast<int>(row.size()) < m.cols) return 1044;
  if (!depth) return 0;
  if (m.rows == 1 && m.cols == 1) {
    *depth = Indentation(m.points[0][0], m.degree, pressure);
    return 0;
  }
  // The nearest triangle of the grid (the first on ties) and P's foot in it.
  double best = HUGE_VAL, s = 0, t = 0;
  const SeatStiffnessPoint* corner[3] = {&m.points[0][0], &m.points[0][0], &m.points[0][0]};
  for (int i = 0; i + 1 < m.rows; ++i)
    for (int j = 0; j + 1 < m.cols; ++j) {
      const SeatStiffnessPoint* a = &m.points[i][j];
      const SeatStiffnessPoint* c = &m.points[i + 1][j + 1];
      for (const SeatStiffnessPoint* b : {&m.points[i + 1][j], &m.points[i][j + 1]}) {
        double ts = 0, tt = 0;
        const double d = sqrDistancePointTriangle(&point, &a->worldPosition, &b->worldPosition,
                                                  &c->worldPosition, nullptr, &ts, &tt);
        if (d < best) {
          best = d;
          s = ts;
          t = tt;
          corner[0] = a;
          corner[1] = b;
          corner[2] = c;
        }
      }
    }
  const double a = Indentation(*corner[0], m.degree, pressure);
  const double b = Indentation(*corner[1], m.degree, pressure);
  const double c = Indentation(*corner[2], m.degree, pressure);
  *depth = (c - a) * t + a + (b - a) * s;
  return 0;
}

int KV_CalcSeatCushionSinking(double load1, double load2, const double* vpm, double c, double d,
                              double cushionAngle, double panAngle, double* sinking, double* angle,
                              int* clamped) {
  const SeatCushionOriginStiffness& r = KV_SeatStiffnessState().cushionOrigin;
  if (!r.defined) return 1043;
  if (!vpm) return 23;
  int cut = 0;
  auto clamp = [&cut, &r](double v, int k) {
    if (v < r.minPressure[k]) {
      cut = 1;
      return r.minPressure[k];
    }
    if (v > r.maxPressure[k]) {
      cut = 1;
      return r.maxPressure[k];
    }
    return v;
  };
  const double x = clamp(load1 / vpm[0], 0);
  const double y = clamp(vpm[4] * load2 / vpm[1], 1);
  const double alpha = KV_CushionOriginValue(r, 1, x, y) + (cushionAngle - r.seatCushionAngle) +
                       (panAngle - r.panAngle);
  const double h = vpm[3] + vpm[4] * std::sin(alpha * kPi / 180.0) - d;
  const double delta = vpm[2] - c;
  // Beyond ±1 the pan cannot reach the height: the nearest angle, flagged.
  double ratio = (h - delta) / vpm[4];
  if (!(ratio >= -1.0 && ratio <= 1.0)) {
    cut = 1;
    ratio = ratio > 1.0 ? 1.0 : (ratio < -1.0 ? -1.0 : 0.0);
  }
  if (sinking) *sinking = KV_CushionOriginValue(r, 0, x, y) + delta;
  if (angle) *angle = std::asin(ratio) * 180.0 / kPi;
  if (clamped) *clamped = cut;
  return 0;
}

}  // extern "C"
