// The exception of the anthropometry: body measure adjustment and smoothing,
// the typology data and the shoe-size tables.  Number offset 120000; texts
// from "KorvelAnthropometryException.msg".
#ifndef KORVEL_NGKERNEL_COMMON_CODE_ANTHROPOMETRY_KORVEL_ANTHROPOMETRY_EXCEPTION_H
#define KORVEL_NGKERNEL_COMMON_CODE_ANTHROPOMETRY_KORVEL_ANTHROPOMETRY_EXCEPTION_H

#include <string>

#include "ngkernel/model_foundation/base_mechanisms/io/base_exception.h"

class KorvelAnthropometryException
    : public NSModelFoundation::NumberedException<KorvelAnthropometryException> {
 public:
  static constexpr const char* kClassName = "KorvelAnthropometryException";
  static constexpr long kNumberOffset = 120000;

  KorvelAnthropometryException(const std::string& file, int line, int error,
                               const std::string& add_info)
      : NumberedException(file, line, error, add_info) {}
};

#endif  // KORVEL_NGKERNEL_COMMON_CODE_ANTHROPOMETRY_KORVEL_ANTHROPOMETRY_EXCEPTION_H
