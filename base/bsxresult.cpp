/*
 * Keeps the latest result code in one thread-local variable that all four functions share, so each
 * thread starts with BSX_NORMAL.
 */
#include "base/bsxresult.h"

namespace {
// Per thread, as errno is.
thread_local BsxResult g_result = BSX_NORMAL;
}  // namespace

BsxResult* REF_BSXresult() { return &g_result; }

BsxResult GetBSXresult() { return g_result; }

BsxResult SetBSXresult(BsxResult code) {
  BsxResult previous = g_result;
  g_result = code;
  return previous;
}

int BsxReturn(BsxResult code) {
  g_result = code;
  return BsxIsSuccess(code) ? 0 : -1;
}
