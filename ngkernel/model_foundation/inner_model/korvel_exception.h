// The exception that the manikin classes of the system and several analyses
// throw.  Number offset 90000; texts from "KorvelException.msg".
#ifndef KORVEL_NGKERNEL_MODEL_FOUNDATION_INNER_MODEL_KORVEL_EXCEPTION_H
#define KORVEL_NGKERNEL_MODEL_FOUNDATION_INNER_MODEL_KORVEL_EXCEPTION_H

#include <string>

#include "ngkernel/model_foundation/base_mechanisms/io/base_exception.h"

class KorvelException : public NSModelFoundation::NumberedException<KorvelException> {
 public:
  static constexpr const char* kClassName = "KorvelException";
  static constexpr long kNumberOffset = 90000;

  KorvelException(const std::string& file, int line, int error, const std::string& add_info)
      : NumberedException(file, line, error, add_info) {}
};

#endif  // KORVEL_NGKERNEL_MODEL_FOUNDATION_INNER_MODEL_KORVEL_EXCEPTION_H
