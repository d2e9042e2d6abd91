// The exception of the restrictions and the posture prediction.  Number
// offset 50000; texts from "PosturePredictionException.msg".  The source
// passed as `file` is the name of the class that raised it.
#ifndef KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_POSTURE_PREDICTION_EXCEPTION_H
#define KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_POSTURE_PREDICTION_EXCEPTION_H

#include <string>

#include "ngkernel/model_foundation/base_mechanisms/io/base_exception.h"

namespace NSCommonCode {
namespace NSPosturePrediction {

class PosturePredictionException
    : public NSModelFoundation::NumberedException<PosturePredictionException> {
 public:
  static constexpr const char* kClassName = "PosturePredictionException";
  static constexpr long kNumberOffset = 50000;

  PosturePredictionException(const std::string& file, int line, int error,
                             const std::string& add_info)
      : NumberedException(file, line, error, add_info) {}
};

}  // namespace NSPosturePrediction
}  // namespace NSCommonCode

#endif  // KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_POSTURE_PREDICTION_EXCEPTION_H
