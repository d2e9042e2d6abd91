// The exception of the reference points.  Number offset 70000; texts from
// "RefPointException.msg".
#ifndef KORVEL_NGKERNEL_COMMON_CODE_REF_POINT_REF_POINT_EXCEPTION_H
#define KORVEL_NGKERNEL_COMMON_CODE_REF_POINT_REF_POINT_EXCEPTION_H

#include <string>

#include "ngkernel/model_foundation/base_mechanisms/io/base_exception.h"

class RefPointException : public NSModelFoundation::NumberedException<RefPointException> {
 public:
  static constexpr const char* kClassName = "RefPointException";
  static constexpr long kNumberOffset = 70000;

  enum Errorcode {
    NOT_SUPPORTED = 2,    // restoring in place, or a body point that cannot be found
    NOT_IMPLEMENTED = 3,  // an operation not provided
  };

  RefPointException(const std::string& file, int line, int error, const std::string& add_info)
      : NumberedException(file, line, error, add_info) {}
};

#endif  // KORVEL_NGKERNEL_COMMON_CODE_REF_POINT_REF_POINT_EXCEPTION_H
