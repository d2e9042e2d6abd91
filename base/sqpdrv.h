// SQP driver: the exported entry point of the sequential quadratic
// programming solver (base/sqp.h holds the numeric core).
//
// sqpdco checks the problem sizes, provides every work array of the core
// from grow-only pools of the tracked allocator (kept between calls, so that
// a warm start continues from the quasi-Newton matrix, the multipliers and
// the status of the previous call) and runs the core through CallFortran.
#ifndef KORVEL_BASE_SQPDRV_H
#define KORVEL_BASE_SQPDRV_H

#include <cstdint>

#include "base/sqp.h"

extern "C" {

// Minimises f(x) over n variables with bounds, ml linear constraints (rows
// of A, leading dimension lda) and mn nonlinear constraints; lower, upper
// and tol hold total = n + ml + mn entries in that order.  A bound beyond
// ±big is absent; an entry whose bounds lie closer than its tolerance is an
// equality.  maxIter < 0 becomes 50 and auwahl (merit function 0..3)
// outside 0..3 becomes 3, both written back.  cold 1 starts afresh, 0
// continues from the state of the previous call of the same sizes.  x is
// the start and the last accepted iterate; iter the last iteration; f the
// objective there.
// flag: 0 converged; 1 the first QP failed; 2 no improvement in the line
// search; 3 iteration limit, or 30 relaxed subproblems in a row that
// brought the constraints' violation no lower; 4 emergency stop
// (negligible step or direction); 10 even the relaxed QP failed; -1, -2, -100 stop or abort by
// objfun / confun; 81 no memory for the work pools; 82 inconsistent sizes
// or a warm start that does not match the last cold start (x, iter and f
// untouched for 81 and 82).
void sqpdco(std::int32_t* maxIter, const std::int32_t* msgLevel, std::int32_t* auwahl,
            const std::int32_t* n, const std::int32_t* ml, const std::int32_t* mn,
            const std::int32_t* total, const std::int32_t* lda, const double* big,
            const double* tauF, const double* eta, const double* beta, const double* a,
            const double* lower, const double* upper, const double* tol, SqpConFun confun,
            SqpObjFun objfun, const std::int32_t* cold, double* x, std::int32_t* iter, double* f,
            std::int32_t* flag);

}  // extern "C"

// The work pools of the driver (for tests): pool 0..5 = integer pools 1 to
// 4, then real pools 1 and 2.  Returns the capacity in elements and stores
// the block's address (null when none).
long SqpdrvPool(int pool, const void** block);

#endif  // KORVEL_BASE_SQPDRV_H
