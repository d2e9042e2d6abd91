// B-spline basis functions shared by every B-spline curve and surface of the
// kernel: the knot span of a parameter and the non-zero basis functions of
// that span with their derivatives (the span search and the derivative
// triangle of Piegl and Tiller, The NURBS Book, A2.1 and A2.3).
//
// The work tables of computeBasisDerivatives are kept for the process and
// grown, never shrunk, so that evaluation allocates only when an order
// larger than every earlier one comes along.  They are not guarded: calls
// must not overlap (the kernel runs on one thread).
#ifndef KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_MATH_BSPLINE_BASIS_H
#define KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_MATH_BSPLINE_BASIS_H

#include <vector>

namespace NSModelFoundation {

// The span index i with knots[i] <= u < knots[i + 1], searched from index
// start - 1 (callers pass start = order).  A parameter at or beyond the
// last searched knot gives the last span, knots.size() - start - 1; one
// below knots[start - 1] gives start - 2.  A NaN parameter gives the last
// span (callers check the range first).
int findKnotSpan(double u, const std::vector<double>& knots, int start);

// The `order` basis functions N(span - order + 1) ... N(span) of degree
// order - 1 at u, written to values[0 .. order - 1].  When count >= 1,
// derivatives receives count + 1 rows of `order` values, row by row: row 0
// the functions again, row k their k-th derivatives (zero for k above the
// degree).  With count < 1 derivatives is not touched and may be null.
void computeBasisDerivatives(int span, double u, const std::vector<double>& knots, int order,
                             double* values, double* derivatives, int count);

// The size of the work tables, for tests: the largest order asked so far.
int basisWorkTableOrder();

}  // namespace NSModelFoundation

#endif  // KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_MATH_BSPLINE_BASIS_H
