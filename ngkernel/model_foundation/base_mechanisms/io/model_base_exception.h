// The exception of the model foundation itself: attributes, log, path map,
// model files, streams and the save/restore registry.  Number offset 0.
#ifndef KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_IO_MODEL_BASE_EXCEPTION_H
#define KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_IO_MODEL_BASE_EXCEPTION_H

#include <string>

#include "ngkernel/model_foundation/base_mechanisms/io/base_exception.h"

namespace NSModelFoundation {

class ModelBaseException : public NumberedException<ModelBaseException> {
 public:
  static constexpr const char* kClassName = "ModelBaseException";
  static constexpr long kNumberOffset = 0;

  ModelBaseException(const std::string& file, int line, int error, const std::string& add_info)
      : NumberedException(file, line, error, add_info) {}
};

}  // namespace NSModelFoundation

#endif  // KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_IO_MODEL_BASE_EXCEPTION_H
