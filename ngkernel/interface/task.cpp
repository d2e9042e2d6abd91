#include "ngkernel/interface/task.h"

#include <iostream>

#include "ngkernel/interface/interface_exception.h"

namespace NSKorvel {
namespace NSInterface {

namespace {
const char* const kUncreateable = "Trying to create an uncreateable object";
const char* const kUndestroyable = "Trying to destroy an undestroyable object";
}  // namespace

Task::Task(const Task& other) : set_(other.set_), undestroyable_(other.undestroyable_) {
  if (other.undestroyable_) {
    throw InterfaceException(InterfaceException::UNCREATEABLE_OBJECT, kUncreateable);
  }
}

Task& Task::operator=(const Task& other) {
  if (this == &other) return *this;
  if (undestroyable_) std::cerr << kUndestroyable;
  if (other.undestroyable_) {
    throw InterfaceException(InterfaceException::UNCREATEABLE_OBJECT, kUncreateable);
  }
  set_ = other.set_;
  undestroyable_ = other.undestroyable_;
  return *this;
}

Task::~Task() {
  if (undestroyable_) std::cerr << kUndestroyable;
}

}  // namespace NSInterface
}  // namespace NSKorvel
