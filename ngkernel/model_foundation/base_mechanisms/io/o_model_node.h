// Write access to one element of a model file being written.  New elements
// are created in the element's document; see IModelNode for the grammar.
// Integers are written "%d", doubles "%.17g" (read back exactly).
//
// A node may instead write into a ModelRecord (model_record.h), the flat
// record of the same calls, which builds no document.
#ifndef KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_IO_O_MODEL_NODE_H
#define KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_IO_O_MODEL_NODE_H

#include <xercesc/util/XercesDefs.hpp>

#include <cstddef>
#include <string>

XERCES_CPP_NAMESPACE_BEGIN
class DOMElement;
XERCES_CPP_NAMESPACE_END

namespace NSModelFoundation {

class ModelRecord;

class OModelNode {
 public:
  // How the element of a saved object is named: the name itself, "B" + name,
  // "M" + name.
  enum SaveType { Plain = 0, BaseClass = 1, Member = 2 };

  explicit OModelNode(xercesc::DOMElement& element) : element_(&element) {}

  // Appends a new child element named per `type` and returns a node over it.
  // ModelBaseException 51 for an invalid type or a name that is no XML name
  // of at most 99 characters.
  OModelNode createChild(const std::string& name, SaveType type) const;

  // Sets (or replaces) an attribute.
  void setAttribute(const std::string& name, const std::string& value) const;
  void setAttribute(const std::string& name, const char* value) const;
  void setAttribute(const std::string& name, int value) const;
  void setAttribute(const std::string& name, double value) const;

  // Copies the attributes of `source` (an element of any document) onto this
  // element and appends deep copies of its children.
  void copyContent(const xercesc::DOMElement& source) const;

  // The element written to; ModelBaseException 51 for a node of a record.
  xercesc::DOMElement& getElement() const;

 private:
  friend class ModelRecord;
  OModelNode(ModelRecord& record, std::size_t index) : record_(&record), index_(index) {}

  void setAttr(const std::string& name, const char* value) const;

  xercesc::DOMElement* element_ = nullptr;
  // A node of a record: the record and the node's number in it.
  ModelRecord* record_ = nullptr;
  std::size_t index_ = 0;
};

}  // namespace NSModelFoundation

#endif  // KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_IO_O_MODEL_NODE_H
