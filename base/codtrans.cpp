#include "base/codtrans.h"

namespace {

// The four constants of the coding.  Every writer and reader of coded files
// must use the same values.  m > 0, s > 2, 1 <= t < s - 1; with c - m >= 1
// every x in [-1, 1] lands on the reciprocal branch.
constexpr double kScale = 0.5;      // m
constexpr double kOffset = 2.0;     // c
constexpr double kShift = 5.0;      // s
constexpr double kThreshold = 3.0;  // t

static_assert(kScale > 0.0 && kShift > 2.0 && kThreshold >= 1.0 && kThreshold < kShift - 1.0,
              "constants of the value coding out of range");

}  // namespace

extern "C" double codtrans(double x) {
  const double a = kScale * x + kOffset;
  if (a >= 1.0) return 1.0 / a;
  if (a >= -1.0) return a + kShift;
  return a;
}

extern "C" double invcodtrans(double y) {
  if (y < -1.0) return (y - kOffset) / kScale;
  if (y > kThreshold) return (y - kShift - kOffset) / kScale;
  return (1.0 / y - kOffset) / kScale;
}
