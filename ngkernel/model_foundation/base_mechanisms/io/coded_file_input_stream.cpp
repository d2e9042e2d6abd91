#include "ngkernel/model_foundation/base_mechanisms/io/coded_file_input_stream.h"

#include <new>

#include "ngkernel/model_foundation/base_mechanisms/io/model_base_exception.h"

namespace NSModelFoundation {

CodedFileInputStream::CodedFileInputStream(const std::string& text, bool is_content)
    : CodedFileInputStream(std::make_shared<const std::string>(text), is_content) {}

CodedFileInputStream::CodedFileInputStream(std::shared_ptr<const std::string> text,
                                           bool is_content) {
  try {
    codec_ = std::make_unique<CoDec>();
  } catch (const std::bad_alloc&) {
    throw ModelBaseException(__FILE__, __LINE__, 17, "");
  }
  openSource(std::move(text), is_content);
}

XMLSize_t CodedFileInputStream::readText(XMLByte* buffer, XMLSize_t max) {
  if (end_) return 0;
  char* out = reinterpret_cast<char*>(buffer);
  std::size_t n = source().read(out, max);
  if (source().atEnd()) end_ = true;
  codec_->decode(out, n);
  return n;
}

}  // namespace NSModelFoundation
