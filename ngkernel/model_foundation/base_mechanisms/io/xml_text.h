// Conversion between the kernel's UTF-8 strings and Xerces-C's XMLCh text.
// Every model node and model file converts through these.
#ifndef KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_IO_XML_TEXT_H
#define KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_IO_XML_TEXT_H

#include <xercesc/util/XercesDefs.hpp>

#include <string>

namespace NSModelFoundation {

// UTF-8 to XMLCh; ModelBaseException 51 for text that is no valid UTF-8.
std::basic_string<XMLCh> toXml(const std::string& text);
// Element and attribute names: at most 99 characters, else error 51.
std::basic_string<XMLCh> toXmlName(const std::string& name);
// XMLCh (null: empty) to UTF-8; error 51 for text that cannot be converted.
std::string fromXml(const XMLCh* text);

}  // namespace NSModelFoundation

#endif  // KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_IO_XML_TEXT_H
