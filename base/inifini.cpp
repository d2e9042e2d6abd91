/*
 * Guards one process-wide state that only moves forward, so BSXInit succeeds once and returns
 * BASE_F_INITTWICE even after BSXFinish.
 */
#include "base/inifini.h"

#include <cinttypes>
#include <cstdint>

#include "base/dbg.h"

namespace {
enum State { kNotInitialised = 0, kInitialised = 1, kFinished = 2 };
State g_state = kNotInitialised;
}  // namespace

// The argument is tested before the state, so a call with a non-null pointer leaves the state as
// it was.
int BSXInit(const void* reserved) {
  if (reserved) {
    DbgPrintMessage(0, "BSXInit: pNull must be NULL, is 0x%08" PRIXPTR ".\nFile %s, Line %d.",
                    reinterpret_cast<std::uintptr_t>(reserved), __FILE__, __LINE__);
    return BsxReturn(BSX_E_DBG);
  }
  if (g_state != kNotInitialised) return BsxReturn(BASE_F_INITTWICE);
  g_state = kInitialised;
  return BsxReturn(BSX_NORMAL);
}

int BSXFinish() {
  if (g_state != kInitialised) return BsxReturn(BASE_F_NOINIT);
  g_state = kFinished;
  return BsxReturn(BSX_NORMAL);
}
