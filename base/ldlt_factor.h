// Modifications of an LDLᵀ factor held in one dense row-major matrix:
// element (i, i) holds D_i and element (j, i), j > i, holds L_ji (the unit
// diagonal of L is implied; elements above the diagonal are never read).
// The optimiser keeps its positive-definite curvature matrix A = L·D·Lᵀ in
// this form and changes it in place instead of factoring anew.
//
// Statuses: 0 done; 3 refused, the downdated matrix would not be positive
// definite; 4 refused, a D_i is below the minimum diagonal m.  A refused
// routine leaves the factor exactly as it was.  Input vectors are never
// changed.  Nothing throws or prints.
#ifndef KORVEL_BASE_LDLT_FACTOR_H
#define KORVEL_BASE_LDLT_FACTOR_H

#include <boost/numeric/ublas/matrix.hpp>
#include <boost/numeric/ublas/vector.hpp>

namespace NSModelFoundation {

using LdltMatrix = boost::numeric::ublas::matrix<double>;
using LdltVector = boost::numeric::ublas::vector<double>;

// p with L·p = w (forward substitution).
LdltVector solveUnitLower(const LdltMatrix& factor, const LdltVector& w);

// x with L·D·Lᵀ·x = b.  An empty factor gives an empty x.
LdltVector solveFactored(const LdltMatrix& factor, const LdltVector& b);

// Factor of A + w·wᵀ.  Returns 0, or 4 when some D_i < m.
int rankOneUpdate(LdltMatrix& factor, const LdltVector& w, double m);

// Factor of A − w·wᵀ.  Returns 0; 4 when some D_i < m; 3 when
// 1 − wᵀA⁻¹w < −m.  A nearly singular result (|1 − wᵀA⁻¹w| < m) is kept
// positive definite by starting from 1.01·m.
int rankOneDowndate(LdltMatrix& factor, const LdltVector& w, double m);

// Factor of A + diag(q) for q_i ≥ 0.
void addToDiagonal(LdltMatrix& factor, const LdltVector& q);

// Factor of A with row and column k (0 ≤ k < n) deleted; the factor becomes
// (n−1)×(n−1).  m is the minimum diagonal of the rank-one update that
// completes it.
void removeMatrixRowColumn(LdltMatrix& factor, int k, double m);

}  // namespace NSModelFoundation

#endif  // KORVEL_BASE_LDLT_FACTOR_H
