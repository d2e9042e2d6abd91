// Bounded-variable bookkeeping of the quasi-Newton minimiser (base/quasinewton.h):
// moving a start vector into its box, sorting the variables into the free set
// and the sets held at their lower (U) and upper (O) bounds, packing the
// components an index set lists, and the sign conditions on the gradient of
// the bound variables.
//
// Conventions: every argument by address; integers 32-bit; vectors and index
// lists counted from 1 (entries are variable numbers 1..N); logical results
// are -1 for true and 0 for false.  TOL is the distance within which a
// variable counts as lying on a bound.  Traces go to the trace channel
// (base/wrunit.h) at message level 100 and above (BNDAKT's details at 150);
// the reports of points outside the box are written at any level.
#ifndef KORVEL_BASE_BOUNDS_H
#define KORVEL_BASE_BOUNDS_H

#include <cstdint>

extern "C" {

// Moves every component lying more than TOL outside [U(i), O(i)] to the mid
// point (U(i) + O(i))/2 and reports it.  IERR 1 when a component was moved,
// else 0.
void BNDIZL(const std::int32_t* n, double* x, const double* u, const double* o, const double* tol,
            std::int32_t* ierr);

// Builds the three index sets from X: within TOL of U → IAKUT (tested first),
// else within TOL of O → IAKOB, else strictly inside → IFREI.  A component
// more than TOL outside the box goes into no set, is reported and gives
// IERR 1 (the others are still classified).  IERR 2: a set could not be
// emptied; 3: an append failed.
void BNDAKT(const std::int32_t* n, const double* x, const double* u, const double* o,
            const double* tol, std::int32_t* nakut, std::int32_t* iakut, std::int32_t* nakob,
            std::int32_t* iakob, std::int32_t* nfrei, std::int32_t* ifrei, std::int32_t* ierr);

// VOUT(i) = V(IDX(i)), i = 1..M.  IERR 0, or 99 when the message level
// cannot be read (nothing copied).
void BNDPAK(const std::int32_t* n, const std::int32_t* m, const std::int32_t* idx, const double* v,
            double* vout, std::int32_t* ierr);

// True when every variable held at its lower bound has G(i) >= -TOL.
std::int32_t BNDVZU(const std::int32_t* nakut, const double* g, const std::int32_t* iakut,
                    const double* tol);
// True when every variable held at its upper bound has G(i) <= TOL.
std::int32_t BNDVZO(const std::int32_t* nakob, const double* g, const std::int32_t* iakob,
                    const double* tol);

}  // extern "C"

#endif  // KORVEL_BASE_BOUNDS_H
