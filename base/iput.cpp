#include "base/iput.h"

extern "C" void IPUT(const std::int32_t* nmax, std::int32_t* n, std::int32_t* list,
                     const std::int32_t* k, std::int32_t* ierr) {
  if (*k < 1 || *k > *nmax) {
    *ierr = 2;
    return;
  }
  if (*n < 0 || *n + 1 > *nmax) {  // a negative count would write before the list
    *ierr = 1;
    return;
  }
  list[*n] = *k;
  ++*n;
  *ierr = 0;
}
