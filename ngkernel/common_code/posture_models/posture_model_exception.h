// The exception of the posture models.  Number offset 40000; texts from
// "PostureModelException.msg".
#ifndef KORVEL_NGKERNEL_COMMON_CODE_POSTURE_MODELS_POSTURE_MODEL_EXCEPTION_H
#define KORVEL_NGKERNEL_COMMON_CODE_POSTURE_MODELS_POSTURE_MODEL_EXCEPTION_H

#include <string>

#include "ngkernel/model_foundation/base_mechanisms/io/base_exception.h"

namespace NSCommonCode {

class PostureModelException : public NSModelFoundation::NumberedException<PostureModelException> {
 public:
  static constexpr const char* kClassName = "PostureModelException";
  static constexpr long kNumberOffset = 40000;

  PostureModelException(const std::string& file, int line, int error, const std::string& add_info)
      : NumberedException(file, line, error, add_info) {}
};

}  // namespace NSCommonCode

#endif  // KORVEL_NGKERNEL_COMMON_CODE_POSTURE_MODELS_POSTURE_MODEL_EXCEPTION_H
