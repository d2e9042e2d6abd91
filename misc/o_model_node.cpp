/*
 * Forwards each write to the wrapped kernel node inside KORVEL_XML_CALL, which turns kernel errors
 * into XMLInputOutputException; a created child comes back wrapped the same way.
 */
#include "misc/o_model_node.h"

#include "misc/xml_kernel_errors.h"

namespace NS_XMLInputOutput {

OModelNode OModelNode::createChild(const std::string& name, SaveType type) const {
  // The cast passes the bare number on, so both SaveType enums must keep the same values.
  return OModelNode(KORVEL_XML_CALL(
      node_.createChild(name, static_cast<NSModelFoundation::OModelNode::SaveType>(type))));
}

void OModelNode::setAttribute(const std::string& name, const std::string& value) const {
  KORVEL_XML_CALL(node_.setAttribute(name, value));
}

void OModelNode::setAttribute(const std::string& name, const char* value) const {
  KORVEL_XML_CALL(node_.setAttribute(name, value));
}

void OModelNode::setAttribute(const std::string& name, int value) const {
  KORVEL_XML_CALL(node_.setAttribute(name, value));
}

void OModelNode::setAttribute(const std::string& name, double value) const {
  KORVEL_XML_CALL(node_.setAttribute(name, value));
}

}  // namespace NS_XMLInputOutput
