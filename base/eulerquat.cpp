/*
 * Turns rotation matrices into angle triples or quaternions, and quaternions back into matrices;
 * nothing is kept between calls. Angle extraction takes arc sines of three elements, pairs angles
 * with their second solutions and accepts a candidate only when it rebuilds the other six
 * elements. Close to β = ±90° the division by cos β breaks down, so a closed form replaces the
 * search.
 */
#include "base/eulerquat.h"

#include <cmath>

namespace {

const double kPi = 3.14159265358979323846;
const double kTwoPi = 2 * kPi;

double Clamp(double* e) {
  if (*e > 1.0) *e = 1.0;
  if (*e < -1.0) *e = -1.0;
  return *e;
}

// Whether the triple reproduces the matrix elements within 0.01.
bool Reproduces(const double* m, double a, double b, double g) {
  // Only six elements are compared: m20, m21 and m10 are the ones the candidates are computed
  // from, so they fit by construction. A NaN angle fails the comparisons and rejects its
  // candidate.
  double sa = std::sin(a), ca = std::cos(a), sb = std::sin(b), cb = std::cos(b);
  double sg = std::sin(g), cg = std::cos(g);
  const double tol = 0.01;
  return std::fabs(cg * cb - m[0]) < tol && std::fabs(sa * sb * cg - ca * sg - m[1]) < tol &&
         std::fabs(sg * sa + cg * ca * sb - m[2]) < tol &&
         std::fabs(sa * sb * sg + cg * ca - m[5]) < tol &&
         std::fabs(sg * ca * sb - cg * sa - m[6]) < tol && std::fabs(ca * cb - m[10]) < tol;
}

double Primed(double x) {
  // The second angle with the same sine, brought back to at most π: π/4 gives 3π/4, and -π/4 gives
  // 5π/4, then -3π/4.
  double p = kPi - x;
  return p > kPi ? p - kTwoPi : p;
}

void Write(double* out, double a, double b, double g) {
  out[0] = a;
  out[1] = b;
  out[2] = g;
}

}  // namespace

extern "C" {

int MAT_RotMat2EulerAngle(double* m, double* angles, int mode) {
  // Elements by (row, column): m00 = m[0], m01 = m[1], m02 = m[2], m10 = m[4],
  // m11 = m[5], m12 = m[6], m20 = m[8], m21 = m[9], m22 = m[10].
  double m20 = Clamp(&m[8]);
  // Past this branch |m20| is at most 0.99, so |cos β| is at least about 0.14 and the quotients
  // below stay bounded.
  if (std::fabs(std::fabs(m20) - 1.0) < 0.01) {
    // Gimbal lock: only α ± γ is determined; γ is taken as 0 (or ∓π).
    double sign = (m20 < 0) ? 1.0 : -1.0;
    angles[1] = sign * kPi / 2;
    double phi = sign * std::asin(Clamp(&m[1]));
    double phi2 = kPi - phi;
    if (std::fabs(std::cos(phi) - sign * m[2]) < 0.1) {
      angles[0] = phi;
      angles[2] = 0.0;
      return 1;
    }
    if (std::fabs(std::cos(phi2) - sign * m[2]) < 0.1) {
      if (phi2 <= kPi) {
        angles[0] = phi2;
        angles[2] = 0.0;
      } else {
        // Half a turn moves into γ to bring α below π: with phi = -π/4, phi2 is 5π/4, so α = π/4
        // and γ = ∓π.
        angles[0] = phi2 - kPi;
        angles[2] = -sign * kPi;
      }
      return 1;
    }
    return 0;
  }

  double m21 = Clamp(&m[9]);
  double m10 = Clamp(&m[4]);
  double kept[3] = {kTwoPi, kTwoPi, kTwoPi};
  bool haveKept = false;
  const double b1 = -std::asin(m20);
  const double betas[2] = {b1, kPi - b1};
  for (double b : betas) {
    double a = std::asin(m21 / std::cos(b));
    double g = std::asin(m10 / std::cos(b));
    const double cand[4][2] = {{a, g}, {a, Primed(g)}, {Primed(a), g}, {Primed(a), Primed(g)}};
    for (const auto& c : cand) {
      if (!Reproduces(m, c[0], b, c[1])) continue;
      if (mode == MAT_EULER_FIRST) {
        Write(angles, c[0], b, c[1]);
        return 1;
      }
      if (mode == MAT_EULER_SMALLEST) {
        double sum = std::fabs(c[0]) + std::fabs(b) + std::fabs(c[1]);
        if (sum < std::fabs(kept[0]) + std::fabs(kept[1]) + std::fabs(kept[2])) {
          Write(kept, c[0], b, c[1]);
          haveKept = true;
        }
        continue;
      }
      // Any other mode value lands here. The second β lies above π/2, so only candidates of the
      // first can pass.
      if (c[0] >= -kPi && c[0] <= kPi && b >= -kPi / 2 && b <= kPi / 2 && c[1] >= -kPi &&
          c[1] <= kPi) {
        Write(angles, c[0], b, c[1]);
        return 1;
      }
    }
  }
  Write(angles, kept[0], kept[1], kept[2]);
  return (mode == MAT_EULER_SMALLEST && haveKept) ? 1 : 0;
}

double* MAT_Quat2RotMat(double* m, double w, const double* v) {
  double x = v[0], y = v[1], z = v[2];
  const double r[16] = {1 - 2 * y * y - 2 * z * z,
                        2 * x * y - 2 * w * z,
                        2 * x * z + 2 * w * y,
                        0,
                        2 * x * y + 2 * w * z,
                        1 - 2 * x * x - 2 * z * z,
                        2 * y * z - 2 * w * x,
                        0,
                        2 * x * z - 2 * w * y,
                        2 * y * z + 2 * w * x,
                        1 - 2 * x * x - 2 * y * y,
                        0,
                        0,
                        0,
                        0,
                        1};
  for (int i = 0; i < 16; ++i) m[i] = r[i];
  return m;
}

void MAT_RotMat2Quat(double* w, double* v, const double* m) {
  auto e = [m](int r, int c) { return m[4 * r + c]; };
  double t = e(0, 0) + e(1, 1) + e(2, 2);
  if (t > 0) {
    double s = std::sqrt(t + 1);
    *w = s / 2;
    v[0] = (e(2, 1) - e(1, 2)) * 0.5 / s;
    v[1] = (e(0, 2) - e(2, 0)) * 0.5 / s;
    v[2] = (e(1, 0) - e(0, 1)) * 0.5 / s;
    return;
  }
  // With w small, the largest diagonal element picks the largest vector component, whose square is
  // at least 1/4 for a rotation, so s is not near zero. A half turn about z has the diagonal (-1,
  // -1, 1): i = 2, s = 2, giving v = (0, 0, 1) and w = 0.
  int i = (e(0, 0) < e(1, 1)) ? 1 : 0;
  if (e(2, 2) > e(i, i)) i = 2;
  int j = (i + 1) % 3, k = (j + 1) % 3;
  double s = std::sqrt(e(i, i) - e(j, j) - e(k, k) + 1);
  v[i] = s / 2;
  *w = (e(k, j) - e(j, k)) * 0.5 / s;
  v[j] = (e(j, i) + e(i, j)) * 0.5 / s;
  v[k] = (e(k, i) + e(i, k)) * 0.5 / s;
}

}  // extern "C"
