// Real roots of polynomials up to degree three and a small 3×3 linear
// solve, for fitting reference points onto skin triangles with interpolated
// normals.
#ifndef KORVEL_NGKERNEL_COMMON_CODE_SKIN_POLYNOMIAL_ROOTS_H
#define KORVEL_NGKERNEL_COMMON_CODE_SKIN_POLYNOMIAL_ROOTS_H

#include <vector>

#include "base/matrix.h"
#include "base/vector.h"

namespace NSCommonCode {
namespace NSSkin {

// Real roots of a·t³ + b·t² + c·t + d = 0.  The leading coefficients are
// dropped while their magnitude is below 1e-8: |a| ≥ 1e-8 solveCubic, else
// |b| ≥ 1e-8 solveQuadratic, else |c| ≥ 1e-8 the root −d/c, else the root 0
// when |d| ≤ 1e-8 and no root otherwise.
std::vector<double> solvePolynomial3(double a, double b, double c, double d);

// Real roots of a·t³ + b·t² + c·t + d = 0 (a ≠ 0) by the trigonometric and
// hyperbolic solution of the reduced cubic y³ + 3p·y + 2q = 0, t = y −
// b/(3a).  Three real roots come in the order −2r·cos(φ/3), 2r·cos(π/3 −
// φ/3), 2r·cos(π/3 + φ/3) (each shifted), with r = sign(q)·√|p|; otherwise
// one root.  The arccos and arcosh arguments are clamped to their domains,
// which rounding may leave by a few ulps near a double root.
std::vector<double> solveCubic(double a, double b, double c, double d);

// Real roots of a·t² + b·t + c = 0 (a ≠ 0): (√D − b)/(2a) and (−b −
// √D)/(2a) for D = b² − 4ac ≥ 0, in this order (a double root twice); none
// for D < 0.
std::vector<double> solveQuadratic(double a, double b, double c);

// x = A⁻¹·rhs.  False (x untouched) when |det A| < 1e-6, the bound below
// which Matrix3d::inverse refuses.
bool solveLinear3(const Matrix3d& a, const Vector3d& rhs, Vector3d& x);

}  // namespace NSSkin
}  // namespace NSCommonCode

#endif  // KORVEL_NGKERNEL_COMMON_CODE_SKIN_POLYNOMIAL_ROOTS_H
