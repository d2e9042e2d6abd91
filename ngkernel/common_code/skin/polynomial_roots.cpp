/*
 * Finds the real roots of a cubic, quadratic or linear equation by closed formulas, without
 * iteration, and solves a 3×3 linear system through the inverse matrix. solvePolynomial3 picks the
 * degree from the leading coefficients; solveCubic and solveQuadratic divide by theirs and do not
 * test it.
 */
#include "ngkernel/common_code/skin/polynomial_roots.h"

#include <algorithm>
#include <cmath>

namespace NSCommonCode {
namespace NSSkin {

namespace {
constexpr double kNegligible = 1e-8;
constexpr double kPi = 3.14159265358979323846;
}  // namespace

std::vector<double> solvePolynomial3(double a, double b, double c, double d) {
  if (std::fabs(a) >= kNegligible) return solveCubic(a, b, c, d);
  if (std::fabs(b) >= kNegligible) return solveQuadratic(b, c, d);
  if (std::fabs(c) >= kNegligible) return {-d / c};
  if (std::fabs(d) <= kNegligible) return {0.0};
  return {};
}

std::vector<double> solveCubic(double a, double b, double c, double d) {
  // For t³ − 6t² + 11t − 6, p = −1/3, q = 0 and shift = −2; s is then 0, φ is π/2, and the roots
  // come out as 1, 3, 2, so callers cannot rely on ascending order.
  const double p = (3 * a * c - b * b) / (9 * a * a);
  const double q = 0.5 * (2 * b * b * b / (27 * a * a * a) - c * b / (3 * a * a) + d / a);
  const double r = (q < 0 ? -1.0 : 1.0) * std::sqrt(std::fabs(p));
  const double shift = b / (3 * a);
  if (p < 0) {
    // q / r³ = |q| / |p|^(3/2) ≥ 0; it is at most 1 exactly when the three
    // roots are real.
    const double s = q / (r * r * r);
    if (p * p * p + q * q <= 0) {
      const double phi = std::acos(std::min(1.0, std::max(-1.0, s)));
      return {-2 * r * std::cos(phi / 3) - shift, 2 * r * std::cos(kPi / 3 - phi / 3) - shift,
              2 * r * std::cos(kPi / 3 + phi / 3) - shift};
    }
    const double t = std::max(1.0, s);
    const double phi = std::log(t + std::sqrt(t * t - 1));
    return {-2 * r * std::cosh(phi / 3) - shift};
  }
  if (p > 0) {
    const double s = q / (r * r * r);
    const double phi = std::log(s + std::sqrt(s * s + 1));
    return {-2 * r * std::sinh(phi / 3) - shift};
  }
  // With p = 0 the reduced cubic is y³ = −2q: t³ − 8 has q = −4 and gives 2.
  return {-(q < 0 ? -1.0 : 1.0) * std::cbrt(2 * std::fabs(q)) - shift};
}

std::vector<double> solveQuadratic(double a, double b, double c) {
  const double discriminant = b * b - 4 * a * c;
  if (discriminant < 0) return {};
  const double root = std::sqrt(discriminant);
  return {(root - b) / (2 * a), (-b - root) / (2 * a)};
}

bool solveLinear3(const Matrix3d& a, const Vector3d& rhs, Vector3d& x) {
  if (std::fabs(a.determinant()) < 1e-6) return false;
  x = a.inverse() * rhs;
  return true;
}

}  // namespace NSSkin
}  // namespace NSCommonCode
