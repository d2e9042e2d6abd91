// Test helper: an XML document in memory, parsed from text or built empty,
// whose root element is handed to model nodes.  Header only, for the
// kernel's tests (which link Xerces-C through the kernel library).
#ifndef KORVEL_TESTSUPPORT_XML_DOCUMENT_H
#define KORVEL_TESTSUPPORT_XML_DOCUMENT_H

#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#include <memory>
#include <stdexcept>
#include <string>

#include "ngkernel/model_foundation/base_mechanisms/io/i_model_node.h"

namespace korvel_test {

class XmlDocument {
 public:
  // Parses `xml` (one root element).
  explicit XmlDocument(const std::string& xml) {
    xercesc::XMLPlatformUtils::Initialize();
    parser_ = std::make_unique<xercesc::XercesDOMParser>();
    xercesc::MemBufInputSource source(reinterpret_cast<const XMLByte*>(xml.data()), xml.size(),
                                      "test");
    parser_->parse(source);
    if (parser_->getErrorCount() != 0 || !parser_->getDocument() ||
        !parser_->getDocument()->getDocumentElement())
      throw std::runtime_error("XmlDocument: cannot parse " + xml);
  }
  ~XmlDocument() {
    parser_.reset();
    xercesc::XMLPlatformUtils::Terminate();
  }
  XmlDocument(const XmlDocument&) = delete;
  XmlDocument& operator=(const XmlDocument&) = delete;

  xercesc::DOMElement& element() { return *parser_->getDocument()->getDocumentElement(); }
  NSModelFoundation::IModelNode root() { return NSModelFoundation::IModelNode(element()); }

 private:
  std::unique_ptr<xercesc::XercesDOMParser> parser_;
};

}  // namespace korvel_test

#endif  // KORVEL_TESTSUPPORT_XML_DOCUMENT_H
