// The exception of the body measure administration and of the body
// measures.  Number offset 110000; texts from
// "BodyMeasureAdminException.msg".
#ifndef KORVEL_NGKERNEL_COMMON_CODE_ANTHROPOMETRY_BODY_MEASURE_ADMIN_EXCEPTION_H
#define KORVEL_NGKERNEL_COMMON_CODE_ANTHROPOMETRY_BODY_MEASURE_ADMIN_EXCEPTION_H

#include <string>

#include "ngkernel/model_foundation/base_mechanisms/io/base_exception.h"

class BodyMeasureAdminException
    : public NSModelFoundation::NumberedException<BodyMeasureAdminException> {
 public:
  static constexpr const char* kClassName = "BodyMeasureAdminException";
  static constexpr long kNumberOffset = 110000;

  BodyMeasureAdminException(const std::string& file, int line, int error,
                            const std::string& add_info)
      : NumberedException(file, line, error, add_info) {}
};

#endif  // KORVEL_NGKERNEL_COMMON_CODE_ANTHROPOMETRY_BODY_MEASURE_ADMIN_EXCEPTION_H
