// The exception of the manikin and of the objects that work on it: names
// that cannot be resolved, model nodes of the wrong kind, inconsistent
// attached data, backups used wrongly, attached objects without manikin and
// names already in use.  Number offset 20000; texts from
// "BasicManikinException.msg".
#ifndef KORVEL_NGKERNEL_MODEL_FOUNDATION_MANIKIN_BASIC_MANIKIN_EXCEPTION_H
#define KORVEL_NGKERNEL_MODEL_FOUNDATION_MANIKIN_BASIC_MANIKIN_EXCEPTION_H

#include <string>

#include "ngkernel/model_foundation/base_mechanisms/io/base_exception.h"

class BasicManikinException : public NSModelFoundation::NumberedException<BasicManikinException> {
 public:
  static constexpr const char* kClassName = "BasicManikinException";
  static constexpr long kNumberOffset = 20000;

  enum Errorcode {
    NAME_NOT_FOUND = 1,            // a name cannot be resolved
    WRONG_OBJECT_KIND = 2,         // a model node gives another kind of object
    INCONSISTENT_DATA = 3,         // e.g. a body point that no owner claims
    BACKUP_WITHOUT_MANIKIN = 4,    // a backup used without its manikin
    BACKUP_WRONG_STATE = 5,        // a backup used in the wrong state
    NO_MANIKIN = 6,                // an attached object without manikin
    INVALID_POINT_SURFACE = 7,     // invalid data of a point-based surface
    INVALID_BLENDING_SURFACE = 8,  // invalid data of a blending surface
    NAME_IN_USE = 10,              // a name that is already used
  };

  BasicManikinException(const std::string& file, int line, int error, const std::string& add_info)
      : NumberedException(file, line, error, add_info), error_(error) {}

  // The raw error number (without the offset).
  int getErrorcode() const { return error_; }

 private:
  int error_;
};

#endif  // KORVEL_NGKERNEL_MODEL_FOUNDATION_MANIKIN_BASIC_MANIKIN_EXCEPTION_H
