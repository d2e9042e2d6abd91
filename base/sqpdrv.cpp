// SQP driver: size checks, grow-only work pools and the call of the core.
#include "base/sqpdrv.h"

#include <cstddef>
#include <cstdint>

#include "base/c4tran.h"
#include "base/memory.h"

namespace {

using I32 = std::int32_t;

constexpr const char* kModule = "sqpdrv";

// A block of the tracked allocator with its capacity in elements.
struct Pool {
  void* block = nullptr;
  long capacity = 0;
};

// Integer pools 1..4, real pools 1 and 2.
enum { kInt1, kInt2, kInt3, kInt4, kReal1, kReal2, kPools };

// The driver's state, one per thread: the pools and what a warm start takes
// back belong to the thread that made the cold start.  A thread's pools are
// returned when it ends.
struct DriverState {
  Pool pools[kPools];
  // Sizes recorded at the last cold start, and what a warm start takes back.
  bool recorded = false;
  I32 n = 0, ml = 0, mn = 0;
  I32* finalStat = nullptr;
  I32* eqFlags = nullptr;
  double* qpMatrix = nullptr;
  double* gradLOld = nullptr;
  double* factors = nullptr;
  double* c = nullptr;
  double* mult = nullptr;
  double* g = nullptr;
  ~DriverState();
};
thread_local DriverState g_state;

// Makes the pool hold at least `count` elements of `size` bytes; false when
// the allocation failed.  Pools never shrink.
bool Reserve(Pool& pool, long count, std::size_t size) {
  if (count <= pool.capacity) return true;
  MemFreeF2(&pool.block, kModule, __LINE__);
  pool.capacity = 0;
  const unsigned long long bytes = static_cast<unsigned long long>(count) * size;
  if (bytes > kMemMaxSize) return false;
  pool.block = MemAlloc0F2(static_cast<std::size_t>(bytes), kModule, __LINE__);
  if (pool.block == nullptr) return false;
  pool.capacity = count;
  return true;
}

// Places arrays one after another from the start of a pool.
template <typename T>
class Layout {
 public:
  explicit Layout(Pool& pool) : base_(static_cast<T*>(pool.block)) {}
  // The next array of `count` elements; null for an empty one.
  T* Take(long count) {
    if (count <= 0) return nullptr;
    T* p = base_ + used_;
    used_ += count;
    return p;
  }

 private:
  T* base_;
  long used_ = 0;
};

void ReleaseAll() {
  DriverState& st = g_state;
  for (Pool& p : st.pools) {
    MemFreeF2(&p.block, kModule, __LINE__);
    p.capacity = 0;
  }
  st.recorded = false;
  st.n = st.ml = st.mn = 0;
  st.finalStat = st.eqFlags = nullptr;
  st.qpMatrix = st.gradLOld = st.factors = st.c = st.mult = st.g = nullptr;
}

DriverState::~DriverState() {
  for (Pool& p : pools) MemFreeF2(&p.block, kModule, __LINE__);
}

}  // namespace

long SqpdrvPool(int pool, const void** block) {
  if (pool < 0 || pool >= kPools) {
    if (block != nullptr) *block = nullptr;
    return 0;
  }
  if (block != nullptr) *block = g_state.pools[pool].block;
  return g_state.pools[pool].capacity;
}

extern "C" void sqpdco(I32* maxIter, const I32* msgLevel, I32* auwahl, const I32* n, const I32* ml,
                       const I32* mn, const I32* total, const I32* lda, const double* big,
                       const double* tauF, const double* eta, const double* beta, const double* a,
                       const double* lower, const double* upper, const double* tol,
                       SqpConFun confun, SqpObjFun objfun, const I32* cold, double* x, I32* iter,
                       double* f, I32* flag) {
  *flag = 0;
  DriverState& st = g_state;
  const long nn = *n, nl = *ml, nm = *mn, nt = *total;
  const bool coldStart = *cold != 0;
  bool ok = nn >= 0 && nl >= 0 && nm >= 0 && nt == nn + nl + nm && nt >= 1 && *lda >= nl;
  if (ok) {
    if (coldStart) {
      st.recorded = true;
      st.n = *n;
      st.ml = *ml;
      st.mn = *mn;
    } else {
      ok = st.recorded && st.n == *n && st.ml == *ml && st.mn == *mn;
    }
  }
  if (!ok) {
    *flag = 82;
    ReleaseAll();
    return;
  }
  const long maxNMl = nn > nl ? nn : nl;
  // Arrays laid out on every call.
  const long int1 = nt + 1;
  const long real1 = (nn + 1) + (nn + 1) + (nt + 1) + nn + (nt + 1) + (nt + 1) + nt + (nt + 1) +
                     nn + maxNMl + (nn + nt) + (nn + 1) + nl + nn * nm;
  if (!Reserve(st.pools[kInt1], int1, sizeof(I32)) || !Reserve(st.pools[kInt2], 0, sizeof(I32)) ||
      !Reserve(st.pools[kReal1], real1, sizeof(double))) {
    *flag = 81;
    ReleaseAll();
    return;
  }
  Layout<I32> li1(st.pools[kInt1]);
  I32* qpStat = li1.Take(nt + 1);
  Layout<double> lr1(st.pools[kReal1]);
  double* bd = lr1.Take(nn + 1);
  double* d = lr1.Take(nn + 1);
  double* qpTol = lr1.Take(nt + 1);
  double* gradLNew = lr1.Take(nn);
  double* qpLow = lr1.Take(nt + 1);
  double* qpMult = lr1.Take(nt + 1);
  double* weights = lr1.Take(nt);
  double* qpUpp = lr1.Take(nt + 1);
  double* work1 = lr1.Take(nn);
  double* work2 = lr1.Take(maxNMl);
  double* work3 = lr1.Take(nn + nt);
  double* qpLin = lr1.Take(nn + 1);
  double* linVal = lr1.Take(nl);
  double* jac = lr1.Take(nn * nm);

  if (coldStart) {
    const long real2 = (nn + 1) * nt + nn + nn * nn + nm + nt + nn;
    if (!Reserve(st.pools[kInt3], nt, sizeof(I32)) || !Reserve(st.pools[kInt4], nt, sizeof(I32)) ||
        !Reserve(st.pools[kReal2], real2, sizeof(double))) {
      *flag = 81;
      ReleaseAll();
      return;
    }
    Layout<I32> li3(st.pools[kInt3]);
    st.finalStat = li3.Take(nt);
    Layout<I32> li4(st.pools[kInt4]);
    st.eqFlags = li4.Take(nt);
    Layout<double> lr2(st.pools[kReal2]);
    st.qpMatrix = lr2.Take((nn + 1) * nt);
    st.gradLOld = lr2.Take(nn);
    st.factors = lr2.Take(nn * nn);
    st.c = lr2.Take(nm);
    st.mult = lr2.Take(nt);
    st.g = lr2.Take(nn);
  }
  // The sizes match those of the last cold start (checked above), so the
  // leading dimensions of the kept arrays follow from this call's sizes.
  I32 ldq = *total, ldh = *n, ldj = *mn;
  I32 nCore = *n, totalCore = *total;
  CallFortran(reinterpret_cast<void*>(&SQPDIW), CTOF_INT, maxIter, CTOF_INT, msgLevel, CTOF_INT,
              auwahl, CTOF_INT, &nCore, CTOF_INT, ml, CTOF_INT, mn, CTOF_INT, &totalCore, CTOF_INT,
              lda, CTOF_INT, &ldq, CTOF_INT, &ldh, CTOF_INT, &ldj, CTOF_DOUBLE, big, CTOF_DOUBLE,
              tauF, CTOF_DOUBLE, eta, CTOF_DOUBLE, beta, CTOF_DOUBLE, a, CTOF_DOUBLE, lower,
              CTOF_DOUBLE, upper, CTOF_DOUBLE, tol, CTOF_INT, reinterpret_cast<void*>(confun),
              CTOF_INT, reinterpret_cast<void*>(objfun), CTOF_INT, cold, CTOF_DOUBLE, x,
              CTOF_DOUBLE, st.qpMatrix, CTOF_DOUBLE, bd, CTOF_DOUBLE, d, CTOF_DOUBLE, qpTol,
              CTOF_INT, st.eqFlags, CTOF_DOUBLE, gradLNew, CTOF_DOUBLE, st.gradLOld, CTOF_DOUBLE,
              qpLow, CTOF_INT, qpStat, CTOF_DOUBLE, qpMult, CTOF_DOUBLE, weights, CTOF_DOUBLE,
              qpUpp, CTOF_DOUBLE, work1, CTOF_DOUBLE, work2, CTOF_DOUBLE, work3, CTOF_DOUBLE, qpLin,
              CTOF_INT, st.finalStat, CTOF_DOUBLE, st.factors, CTOF_INT, iter, CTOF_DOUBLE, linVal,
              CTOF_DOUBLE, st.c, CTOF_DOUBLE, jac, CTOF_DOUBLE, f, CTOF_DOUBLE, st.g, CTOF_DOUBLE,
              st.mult, CTOF_INT, flag, CTOF_END);
}
