// Population segments.
#include "base/PopSegGen.h"

#include "base/memory.h"

#include <algorithm>

#include "base/randgen.h"
#include "base/rootfind.h"

namespace {

// Memory of this module comes from the tracked allocator under its name.
constexpr const char* kSource = "PopSegGen";
// A zero size is raised to one byte, so with n = 0 the null checks in Solve still test for a
// failed allocation, not for an empty request.
#define NUM_ALLOC0(size) MemAlloc0F2((size) == 0 ? 1 : (size), kSource, __LINE__)
#define NUM_FREE(p) MemFreeF2(&(p), kSource, __LINE__)

// The share function that the root finder calls takes only x, so the
// problem lives here for the duration of one PopSegGen call.
struct Problem {
  int n = 0;
  int samples = 0;
  double share = 0.0;
  double** factor = nullptr;
  double* sample = nullptr;
  double* work = nullptr;
  double* lo = nullptr;
  double* up = nullptr;
  int* kind = nullptr;
};
// One instance serves every call, so two overlapping PopSegGen calls would overwrite each other's
// data.
Problem g_problem;

// For each kind the interval stays the same or widens as x grows, so the share of samples inside
// never falls with x; the root search builds on that. Kind 10 needs up > lo for this, which Solve
// checks first. Example for kind 10 with lo = 1, up = 3, x = 0.5: the width is 2, so v counts from
// 0 to 4.
bool Counts(int kind, double v, double x, double lo, double up) {
  const double mid = 0.5 * (lo + up);
  switch (kind) {
    case 1:
      return -x <= v && v <= x;
    case 4:
      return lo <= v && v <= up;
    case 5:
      return std::max(-x, lo) <= v && v <= x;
    case 6:
      return -x <= v && v <= std::min(x, up);
    case 8:
      return v <= x;
    case 9:
      return v >= -x;
    case 10:
      return lo - x * (up - lo) <= v && v <= up + x * (up - lo);
    case 11:
      return lo <= v && v <= std::min(lo + x, up);
    case 12:
      return std::max(up - x, lo) <= v && v <= up;
    case 21:
      return lo <= v && v <= x;
    case 22:
      return lo <= v && v <= lo + x;
    case 31:
      return -x <= v && v <= up;
    case 32:
      return up - x <= v && v <= up;
    case 71:
      return std::max(-x, lo) <= v && v <= std::min(x, up);
    case 72:
      return std::max(mid - x, lo) <= v && v <= std::min(mid + x, up);
    default:
      return false;
  }
}

// Returns the share reached at x minus the wanted one, so its root is the scale sought. With 1000
// samples, 950 of them inside and a wanted share of 0.9 the result is 0.05. It changes in steps of
// 1 / samples, not smoothly.
double ShareError(double x) {
  const Problem& p = g_problem;
  // Restarting at 1 on each call keeps one x from continuing the random sequence of the previous
  // one; otherwise the noise would differ between the points the root finder compares.
  int state = 1;
  int count = 0;
  for (int s = 0; s < p.samples; ++s) {
    MultiNormalRandomVector(p.n, p.factor, p.sample, p.work, &state);
    bool inside = true;
    // Leaving at the first variable outside does not disturb later samples, because the whole
    // vector has already been drawn.
    for (int k = 0; k < p.n && inside; ++k)
      inside = Counts(p.kind[k], p.sample[k], x, p.lo[k], p.up[k]);
    if (inside) ++count;
  }
  return static_cast<double>(count) / p.samples - p.share;
}

// Counterpart of Counts: it writes just the sides that depend on x, so a change to an interval
// there must be repeated here.
void WriteBounds(int kind, double x, double lo, double up, double* lower, double* upper) {
  const double mid = 0.5 * (lo + up);
  switch (kind) {
    case 1:
      *lower = -x;
      *upper = x;
      break;
    case 5:
      *lower = std::max(-x, lo);
      *upper = x;
      break;
    case 6:
      *lower = -x;
      *upper = std::min(x, up);
      break;
    case 8:
    case 21:
      *upper = x;
      break;
    case 9:
    case 31:
      *lower = -x;
      break;
    case 10:
      *lower = lo - x * (up - lo);
      *upper = up + x * (up - lo);
      break;
    case 11:
      *upper = std::min(lo + x, up);
      break;
    case 12:
      *lower = std::max(up - x, lo);
      break;
    case 22:
      *upper = lo + x;
      break;
    case 32:
      *lower = up - x;
      break;
    case 71:
      *lower = std::max(-x, lo);
      *upper = std::min(x, up);
      break;
    case 72:
      *lower = std::max(mid - x, lo);
      *upper = std::min(mid + x, up);
      break;
    default:  // kind 4 and unknown kinds write nothing
      break;
  }
}

// Also cleans up after a Solve that failed half way: the row table is allocated zeroed, so rows
// not reached yet are null instead of garbage.
void FreeProblem() {
  Problem& p = g_problem;
  if (p.factor != nullptr)
    for (int i = 0; i < p.n; ++i) NUM_FREE(p.factor[i]);
  NUM_FREE(p.factor);
  NUM_FREE(p.sample);
  NUM_FREE(p.work);
  NUM_FREE(p.lo);
  NUM_FREE(p.up);
  NUM_FREE(p.kind);
  // Clears n and all pointers, so the next call cannot meet freed memory.
  p = Problem();
}

// May return at any point without cleaning up, since PopSegGen frees the problem afterwards.
int Solve(int n, int samples, const int* kind, double share, double** covariance, double* lower,
          double* upper) {
  Problem& p = g_problem;
  // Set before the first allocation because FreeProblem counts the rows with it.
  p.n = n;
  p.factor = static_cast<double**>(NUM_ALLOC0(sizeof(double*) * n));
  p.sample = static_cast<double*>(NUM_ALLOC0(sizeof(double) * n));
  p.work = static_cast<double*>(NUM_ALLOC0(sizeof(double) * n));
  p.lo = static_cast<double*>(NUM_ALLOC0(sizeof(double) * n));
  p.up = static_cast<double*>(NUM_ALLOC0(sizeof(double) * n));
  p.kind = static_cast<int*>(NUM_ALLOC0(sizeof(int) * n));
  if (p.factor == nullptr || p.sample == nullptr || p.work == nullptr || p.lo == nullptr ||
      p.up == nullptr || p.kind == nullptr)
    return POPSEG_NO_MEMORY;
  for (int i = 0; i < n; ++i) {
    p.factor[i] = static_cast<double*>(NUM_ALLOC0(sizeof(double) * n));
    if (p.factor[i] == nullptr) return POPSEG_NO_MEMORY;
  }
  // Done once, as the factor does not depend on x.
  LowTriMat(n, covariance, p.factor);
  p.share = share;
  p.samples = samples;
  // The copies allow a kind to be rewritten below and keep the given bounds readable while the
  // results go into the caller's arrays.
  for (int i = 0; i < n; ++i) {
    p.lo[i] = lower[i];
    p.up[i] = upper[i];
    p.kind[i] = kind[i];
  }

  if (share < 0.01 || share > 0.99) return POPSEG_BAD_SHARE;
  for (int i = 0; i < n; ++i) {
    switch (p.kind[i]) {
      case 4:
      case 10:
      case 11:
      case 12:
      case 71:
      case 72:
        // The negated test also rejects equal bounds and NaN.
        if (!(p.up[i] > p.lo[i])) return POPSEG_EMPTY_RANGE;
        break;
      case 21:
        // With lo above 0 the interval from lo to x would be empty for every x below lo. Kind 22
        // measures x from lo instead: lo = 2 and x = 0.5 give 2 to 2.5.
        if (p.lo[i] > 0.0) p.kind[i] = 22;
        break;
      case 31:
        // Mirror case: up = -2 and x = 0.5 give -2.5 to -2.
        if (p.up[i] < 0.0) p.kind[i] = 32;
        break;
      default:
        break;
    }
  }

  double x1 = -1.5, x2 = 1.5;
  if (Bracketing(ShareError, &x1, &x2) < 0) return POPSEG_NO_BRACKET;
  const double x = Ritter_Method(ShareError, x1, x2, 0.0001);
  // A value below -1000 is taken as the root finder's failure report, not as a scale.
  if (x < -1000.0) return POPSEG_NO_ROOT;
  // The caller's bounds are first written here, so every error return leaves them as they were.
  // The kinds used are the rewritten ones.
  for (int i = 0; i < n; ++i) WriteBounds(p.kind[i], x, p.lo[i], p.up[i], &lower[i], &upper[i]);
  return POPSEG_OK;
}

}  // namespace

int PopSegGen(int n, int samples, const int* kind, double share, double** covariance, double* lower,
              double* upper) {
  const int rc = Solve(n, samples, kind, share, covariance, lower, upper);
  FreeProblem();
  return rc;
}
