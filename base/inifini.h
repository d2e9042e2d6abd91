// Initialisation and finish calls of the base library.
//
// The library state runs 0 (not initialised) -> BSXInit -> 1 (initialised)
// -> BSXFinish -> 2 (finished).  Nothing else depends on it.
#ifndef KORVEL_BASE_INIFINI_H
#define KORVEL_BASE_INIFINI_H

#include "base/bsxresult.h"

// `reserved` must be null: otherwise a report at debug level 0, BSX_E_DBG and
// -1.  In any state but "not initialised": BASE_F_INITTWICE, -1.  Else 0.
int BSXInit(const void* reserved);

// In any state but "initialised": BASE_F_NOINIT, -1.  Else 0.
int BSXFinish();

#endif  // KORVEL_BASE_INIFINI_H
