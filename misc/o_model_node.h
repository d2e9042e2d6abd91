// Write access to one element of a document being written: the kernel's
// node with its errors as XMLInputOutputException (code 0 for a name that is
// no XML name of at most 99 characters or an invalid save type).  Integers
// are written "%d", doubles with 17 significant digits.
#ifndef KORVEL_MISC_O_MODEL_NODE_H
#define KORVEL_MISC_O_MODEL_NODE_H

#include <string>

#include "ngkernel/model_foundation/base_mechanisms/io/o_model_node.h"

namespace NS_XMLInputOutput {

class OModelNode {
 public:
  // How a saved object's element is named: the name, "B" + name, "M" + name.
  enum SaveType { Plain = 0, BaseClass = 1, Member = 2 };

  explicit OModelNode(const NSModelFoundation::OModelNode& node) : node_(node) {}

  OModelNode createChild(const std::string& name, SaveType type) const;
  void setAttribute(const std::string& name, const std::string& value) const;
  void setAttribute(const std::string& name, const char* value) const;
  void setAttribute(const std::string& name, int value) const;
  void setAttribute(const std::string& name, double value) const;

  const NSModelFoundation::OModelNode& getKernelNode() const { return node_; }

 private:
  NSModelFoundation::OModelNode node_;
};

}  // namespace NS_XMLInputOutput

#endif  // KORVEL_MISC_O_MODEL_NODE_H
