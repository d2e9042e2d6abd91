// The flat record of an object's save: every element the save creates (its
// parent and name) and every attribute it sets (its element, name and
// value), in the order of the calls, without building a document.  The
// document a save builds follows from these calls alone, so two saves with
// equal records write the same model file: comparing records is an exact
// and cheap comparison of saved states, without XML or compression.
//
// A record is nothing to read back, and it checks no names: a name a
// document would refuse is recorded as it is.  Equal records therefore
// prove that a state saves as another one did, not that a new state saves.
#ifndef KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_IO_MODEL_RECORD_H
#define KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_IO_MODEL_RECORD_H

#include <xercesc/util/XercesDefs.hpp>

#include <cstddef>
#include <string>

#include "ngkernel/model_foundation/base_mechanisms/io/o_model_node.h"

XERCES_CPP_NAMESPACE_BEGIN
class DOMNode;
XERCES_CPP_NAMESPACE_END

namespace NSModelFoundation {

class Storable;

class ModelRecord {
 public:
  // The record of `object`'s save as ModelFile::save calls it (the object's
  // element below the root, qualified names).  Errors of the object's own
  // save pass unchanged.
  static std::string of(const Storable& object);

 private:
  friend class OModelNode;
  ModelRecord() = default;

  // A new element below the node `parent` (0: the root); its number.
  std::size_t addChild(std::size_t parent, const std::string& tag);
  void addAttribute(std::size_t node, const std::string& name, const char* value);
  // The attributes and the child trees of `source`, copied onto `node`.
  void addCopy(std::size_t node, const xercesc::DOMNode& source);

  void number(std::size_t n);
  void text(const char* data, std::size_t size);
  void text(const XMLCh* data);
  void tree(const xercesc::DOMNode& node);
  void attributes(const xercesc::DOMNode& node);
  void children(const xercesc::DOMNode& node);

  std::string text_;
  std::size_t nodes_ = 1;
};

}  // namespace NSModelFoundation

#endif  // KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_IO_MODEL_RECORD_H
