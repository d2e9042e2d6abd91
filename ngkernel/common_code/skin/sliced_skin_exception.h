// The exception of the sliced skin and the objects built on it (slices,
// slice points, skin reference points, iso lines).  Number offset 60000;
// texts from "SlicedSkinException.msg".
#ifndef KORVEL_NGKERNEL_COMMON_CODE_SKIN_SLICED_SKIN_EXCEPTION_H
#define KORVEL_NGKERNEL_COMMON_CODE_SKIN_SLICED_SKIN_EXCEPTION_H

#include <string>

#include "ngkernel/model_foundation/base_mechanisms/io/base_exception.h"

namespace NSCommonCode {
namespace NSSkin {

class SlicedSkinException : public NSModelFoundation::NumberedException<SlicedSkinException> {
 public:
  static constexpr const char* kClassName = "SlicedSkinException";
  static constexpr long kNumberOffset = 60000;

  // The codes raised by the skin.
  enum {
    INCONSISTENT = 2,     // an object or position the skin does not hold
    NOT_IMPLEMENTED = 4,  // an operation not provided (yet)
    BAD_ARGUMENT = 11,    // an index or type argument out of range
    BAD_MODEL_DATA = 12,  // malformed model-file data
    NO_REF_POINT = 16,    // a reference point that cannot be created or bound
    BAD_ISO_LINE = 17,    // an iso line without skin or slice, or with bad numbers
  };

  SlicedSkinException(const std::string& file, int line, int error, const std::string& add_info)
      : NumberedException(file, line, error, add_info) {}
};

}  // namespace NSSkin
}  // namespace NSCommonCode

#endif  // KORVEL_NGKERNEL_COMMON_CODE_SKIN_SLICED_SKIN_EXCEPTION_H
