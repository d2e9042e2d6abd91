// Read access (and changes in place) to one element of an XML document held
// by a model file.  A node refers to the element; copies share it.  The
// limits: element and attribute names and text content 99 characters,
// attribute values 255; longer ones make the reading member throw code 0.
// Errors are XMLInputOutputException: 1 missing attribute ("Class: <element>
// Attribute: <name>"), 2 missing child element (its name).
#ifndef KORVEL_MISC_I_MODEL_NODE_H
#define KORVEL_MISC_I_MODEL_NODE_H

#include <list>
#include <string>

#include "base/geomtypes.h"
#include "ngkernel/model_foundation/base_mechanisms/io/i_model_node.h"

namespace NS_XMLInputOutput {

class IModelNode {
 public:
  explicit IModelNode(const xercesc::DOMElement& element) : node_(element) {}
  explicit IModelNode(const NSModelFoundation::IModelNode& node) : node_(node) {}

  // The element's name.
  std::string getNodeName() const;
  // The first child element with exactly that name (code 2).
  IModelNode getNode(const std::string& name) const;
  // Every child element of that name / every child element, in document
  // order (text and comments skipped).
  std::list<IModelNode> getNodes(const std::string& name) const;
  std::list<IModelNode> getNodes() const;
  // The child elements named "M" + name (members of a saved object).
  std::list<IModelNode> getMemberNodes(const std::string& name) const;

  bool attributeExists(const std::string& name) const;
  std::string getStringAttribute(const std::string& name) const;
  // The attribute read with "%d" / "%lf" (a value without a number: 0).
  int getIntAttribute(const std::string& name) const;
  double getDoubleAttribute(const std::string& name) const;
  // Three numbers "x, y, z" or "x y z"; components not given stay 0.
  t3DVector getVectorAttribute(const std::string& name) const;
  t3DPoint getPointAttribute(const std::string& name) const;
  // The first child's text when that child is a text node, else empty.
  std::string getTextContent() const;

  // Changes: the first child, when a text node, is replaced by a new text
  // node (appended last); attributes are set as given or written "%lf".
  void setTextContent(const std::string& text);
  void setAttribute(const std::string& name, const std::string& text);
  void setAttribute(const std::string& name, double value);

  // The kernel's node over the same element.
  const NSModelFoundation::IModelNode& getKernelNode() const { return node_; }

 private:
  void setAttr(const std::string& name, const std::string& text);
  xercesc::DOMElement& mutableElement() const;

  NSModelFoundation::IModelNode node_;
};

}  // namespace NS_XMLInputOutput

#endif  // KORVEL_MISC_I_MODEL_NODE_H
