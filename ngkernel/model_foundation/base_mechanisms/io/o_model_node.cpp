#include "ngkernel/model_foundation/base_mechanisms/io/o_model_node.h"

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMException.hpp>
#include <xercesc/dom/DOMNamedNodeMap.hpp>

#include <charconv>

#include "ngkernel/model_foundation/base_mechanisms/io/model_base_exception.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_record.h"
#include "ngkernel/model_foundation/base_mechanisms/io/xml_text.h"

namespace NSModelFoundation {

OModelNode OModelNode::createChild(const std::string& name, SaveType type) const {
  std::string tag;
  switch (type) {
    case Plain:
      tag = name;
      break;
    case BaseClass:
      tag = "B" + name;
      break;
    case Member:
      tag = "M" + name;
      break;
    default:
      throw ModelBaseException(__FILE__, __LINE__, 51, "invalid save type");
  }
  if (record_) return OModelNode(*record_, record_->addChild(index_, tag));
  std::basic_string<XMLCh> xml_tag = toXmlName(tag);
  try {
    xercesc::DOMElement* child = element_->getOwnerDocument()->createElement(xml_tag.c_str());
    element_->appendChild(child);
    return OModelNode(*child);
  } catch (const xercesc::DOMException&) {
    throw ModelBaseException(__FILE__, __LINE__, 51, tag);
  }
}

void OModelNode::setAttr(const std::string& name, const char* value) const {
  if (record_) {
    record_->addAttribute(index_, name, value);
    return;
  }
  std::basic_string<XMLCh> xml_name = toXmlName(name);
  std::basic_string<XMLCh> xml_value = toXml(value);
  try {
    element_->setAttribute(xml_name.c_str(), xml_value.c_str());
  } catch (const xercesc::DOMException&) {
    throw ModelBaseException(__FILE__, __LINE__, 51, name);
  }
}

void OModelNode::setAttribute(const std::string& name, const std::string& value) const {
  setAttr(name, value.c_str());
}

void OModelNode::setAttribute(const std::string& name, const char* value) const {
  setAttr(name, value ? value : "");
}

void OModelNode::setAttribute(const std::string& name, int value) const {
  char buffer[16];
  auto result = std::to_chars(buffer, buffer + sizeof buffer - 1, value);
  *result.ptr = '\0';
  setAttr(name, buffer);
}

// "%.17g" in the C locale, whatever the process's locale.
void OModelNode::setAttribute(const std::string& name, double value) const {
  char buffer[40];
  auto result =
      std::to_chars(buffer, buffer + sizeof buffer - 1, value, std::chars_format::general, 17);
  *result.ptr = '\0';
  setAttr(name, buffer);
}

void OModelNode::copyContent(const xercesc::DOMElement& source) const {
  if (record_) {
    record_->addCopy(index_, source);
    return;
  }
  try {
    const xercesc::DOMNamedNodeMap* attributes = source.getAttributes();
    for (XMLSize_t i = 0; i < attributes->getLength(); ++i) {
      const xercesc::DOMNode* attribute = attributes->item(i);
      element_->setAttribute(attribute->getNodeName(), attribute->getNodeValue());
    }
    xercesc::DOMDocument* document = element_->getOwnerDocument();
    for (const xercesc::DOMNode* child = source.getFirstChild(); child;
         child = child->getNextSibling()) {
      element_->appendChild(document->importNode(child, true));
    }
  } catch (const xercesc::DOMException&) {
    throw ModelBaseException(__FILE__, __LINE__, 51, "copied content");
  }
}

xercesc::DOMElement& OModelNode::getElement() const {
  if (!element_) throw ModelBaseException(__FILE__, __LINE__, 51, "a record has no element");
  return *element_;
}

}  // namespace NSModelFoundation
