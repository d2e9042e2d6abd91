// Fixed-capacity index list of the numerical routines (arguments by reference).
#ifndef KORVEL_BASE_IPUT_H
#define KORVEL_BASE_IPUT_H

#include <cstdint>

extern "C" {

// Appends index *k to list (capacity *nmax, first *n entries in use).
// *ierr: 0 appended (*n grows, list[*n - 1] = *k); 2 when *k lies outside
// 1 .. *nmax (tested first); 1 when the list is full.  Duplicates are allowed.
void IPUT(const std::int32_t* nmax, std::int32_t* n, std::int32_t* list, const std::int32_t* k,
          std::int32_t* ierr);

}  // extern "C"

#endif  // KORVEL_BASE_IPUT_H
