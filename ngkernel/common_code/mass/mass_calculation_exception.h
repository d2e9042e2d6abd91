// The exception of the mass model: volumes, centres of gravity, their
// container and the mass correction.  Number offset 140000; texts from
// "MassCalculationException.msg".
#ifndef KORVEL_NGKERNEL_COMMON_CODE_MASS_MASS_CALCULATION_EXCEPTION_H
#define KORVEL_NGKERNEL_COMMON_CODE_MASS_MASS_CALCULATION_EXCEPTION_H

#include <string>

#include "ngkernel/model_foundation/base_mechanisms/io/base_exception.h"

namespace NSCommonCode {

class MassCalculationException
    : public NSModelFoundation::NumberedException<MassCalculationException> {
 public:
  static constexpr const char* kClassName = "MassCalculationException";
  static constexpr long kNumberOffset = 140000;

  MassCalculationException(const std::string& file, int line, int error,
                           const std::string& add_info)
      : NumberedException(file, line, error, add_info) {}
};

}  // namespace NSCommonCode

#endif  // KORVEL_NGKERNEL_COMMON_CODE_MASS_MASS_CALCULATION_EXCEPTION_H
