// Building the elements of a body part from the member nodes of its model
// node: each member names a registered class that the registry creates.
#ifndef KORVEL_NGKERNEL_MODEL_FOUNDATION_INNER_MODEL_BODY_MEMBER_H
#define KORVEL_NGKERNEL_MODEL_FOUNDATION_INNER_MODEL_BODY_MEMBER_H

#include <memory>
#include <string>

#include "ngkernel/model_foundation/base_mechanisms/io/save_restore_registry.h"
#include "ngkernel/model_foundation/inner_model/inner_model_exception.h"

namespace NSModelFoundation {

// The object created from `member`, which must be a T; otherwise it is
// deleted and InnerModelException 3 is thrown, reported from `owner` (the
// class of the part being built).
template <class T>
std::unique_ptr<T> createBodyMember(const IModelNode& member, const std::string& owner) {
  std::unique_ptr<Storable> object(
      SaveRestoreRegistry::getInstance().create(member.getNodeName(), member, ""));
  T* typed = dynamic_cast<T*>(object.get());
  if (!typed) {
    throw InnerModelException(owner, __LINE__, InnerModelException::NOT_A_BODY_ELEMENT, "");
  }
  object.release();
  return std::unique_ptr<T>(typed);
}

}  // namespace NSModelFoundation

#endif  // KORVEL_NGKERNEL_MODEL_FOUNDATION_INNER_MODEL_BODY_MEMBER_H
