// The exception that the body model throws for structural errors: a named
// element that is not found, a member node that yields no body part or body
// point, an operation on an inconsistent model, an axis that does not exist.
// Number offset 10000; texts from "InnerModelException.msg".
#ifndef KORVEL_NGKERNEL_MODEL_FOUNDATION_INNER_MODEL_INNER_MODEL_EXCEPTION_H
#define KORVEL_NGKERNEL_MODEL_FOUNDATION_INNER_MODEL_INNER_MODEL_EXCEPTION_H

#include <string>

#include "ngkernel/model_foundation/base_mechanisms/io/base_exception.h"

namespace NSModelFoundation {

class InnerModelException : public NumberedException<InnerModelException> {
 public:
  static constexpr const char* kClassName = "InnerModelException";
  static constexpr long kNumberOffset = 10000;

  enum Errorcode {
    ELEMENT_NOT_FOUND = 2,       // a required named element is missing
    NOT_A_BODY_ELEMENT = 3,      // a member node yields no body part or body point
    INVALID_OPERATION = 4,       // e.g. dereferencing an empty iterator
    NOT_A_TRANSLATION = 5,       // a start body part DOF that is no translation
    EMPTY_TRIANGLE_LIST = 6,     // a triangle mesh without triangles
    BODY_PART_UNDETERMINED = 7,  // a triangle mesh without a body part
    INVALID_AXIS = 8,            // an axis the object does not have
  };

  InnerModelException(const std::string& file, int line, Errorcode code,
                      const std::string& add_info)
      : NumberedException(file, line, code, add_info), code_(code) {}

  // The raw error number (without the offset).
  Errorcode getErrorcode() const { return code_; }

 private:
  Errorcode code_;
};

}  // namespace NSModelFoundation

#endif  // KORVEL_NGKERNEL_MODEL_FOUNDATION_INNER_MODEL_INNER_MODEL_EXCEPTION_H
