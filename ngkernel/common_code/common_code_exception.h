// The exception of the common code.  Number offset 30000.
#ifndef KORVEL_NGKERNEL_COMMON_CODE_COMMON_CODE_EXCEPTION_H
#define KORVEL_NGKERNEL_COMMON_CODE_COMMON_CODE_EXCEPTION_H

#include <string>

#include "ngkernel/model_foundation/base_mechanisms/io/base_exception.h"

namespace NSCommonCode {

class CommonCodeException : public NSModelFoundation::NumberedException<CommonCodeException> {
 public:
  static constexpr const char* kClassName = "CommonCodeException";
  static constexpr long kNumberOffset = 30000;

  CommonCodeException(const std::string& file, int line, int error, const std::string& add_info)
      : NumberedException(file, line, error, add_info) {}
};

}  // namespace NSCommonCode

#endif  // KORVEL_NGKERNEL_COMMON_CODE_COMMON_CODE_EXCEPTION_H
