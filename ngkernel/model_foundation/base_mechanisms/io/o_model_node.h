// Write access to one element of a model file being written.  New elements
// are created in the element's document; see IModelNode for the grammar.
// Integers are written "%d", doubles "%.17g" (read back exactly).
#ifndef KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_IO_O_MODEL_NODE_H
#define KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_IO_O_MODEL_NODE_H

#include <xercesc/util/XercesDefs.hpp>

#include <string>

XERCES_CPP_NAMESPACE_BEGIN
class DOMElement;
XERCES_CPP_NAMESPACE_END

namespace NSModelFoundation {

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

  xercesc::DOMElement& getElement() const { return *element_; }

 private:
  void setAttr(const std::string& name, const char* value) const;

  xercesc::DOMElement* element_;
};

}  // namespace NSModelFoundation

#endif  // KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_IO_O_MODEL_NODE_H
