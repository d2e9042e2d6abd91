// Test helpers: the error number of the kernel exception a piece of code
// throws.  Header only: used by the kernel's tests, which link the kernel
// library.
#ifndef KORVEL_TESTSUPPORT_MODEL_ERROR_H
#define KORVEL_TESTSUPPORT_MODEL_ERROR_H

#include <functional>
#include <string>

#include "ngkernel/model_foundation/base_mechanisms/io/model_base_exception.h"

namespace korvel_test {

// Runs `f`; the number of the ModelBaseException it throws (its added text
// into `text` when given), -1 when it throws none.  Other exceptions pass.
inline long ErrorOf(const std::function<void()>& f, std::string* text = nullptr) {
  try {
    f();
  } catch (const NSModelFoundation::ModelBaseException& e) {
    if (text) *text = e.getAddInfo();
    return e.getErrorNum();
  }
  return -1;
}

// Runs `f`; the number of the kernel exception of any kind it throws, -1
// when it throws none.  Exceptions from outside the kernel pass.
inline long AnyErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const NSModelFoundation::BaseException& e) {
    return e.getErrorNum();
  }
  return -1;
}

}  // namespace korvel_test

#endif  // KORVEL_TESTSUPPORT_MODEL_ERROR_H
