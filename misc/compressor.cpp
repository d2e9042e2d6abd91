#include "misc/compressor.h"

#include "misc/xml_kernel_errors.h"

namespace NS_XMLInputOutput {

void Compressor::initCompression() { KORVEL_XML_CALL(compressor_.initCompression()); }

void Compressor::initDeCompression() { KORVEL_XML_CALL(compressor_.initDeCompression()); }

std::string Compressor::compressString(const std::string& text) {
  return KORVEL_XML_CALL(compressor_.compressString(text));
}

std::string Compressor::finishCompression() {
  return KORVEL_XML_CALL(compressor_.finishCompression());
}

std::string Compressor::decompressString(const std::string& bytes) {
  return KORVEL_XML_CALL(compressor_.decompressString(bytes));
}

std::string Compressor::finishDeCompression() {
  return KORVEL_XML_CALL(compressor_.finishDeCompression());
}

}  // namespace NS_XMLInputOutput
