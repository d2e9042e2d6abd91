#include "ngkernel/model_foundation/base_mechanisms/io/string_input_stream.h"

#include <cstring>
#include <new>

#include "ngkernel/model_foundation/base_mechanisms/io/model_base_exception.h"

namespace NSModelFoundation {

StringInputStream::StringInputStream(std::shared_ptr<const std::string> text)
    : text_(std::move(text)), length_(std::strlen(text_->c_str())) {}

XMLSize_t StringInputStream::readBytes(XMLByte* const buffer, const XMLSize_t max) {
  std::size_t n = std::min<std::size_t>(max, length_ - position_);
  std::memcpy(buffer, text_->data() + position_, n);
  position_ += n;
  return n;
}

StringInputSource::StringInputSource(const std::string& text) {
  try {
    text_ = std::make_shared<const std::string>(text);
  } catch (const std::bad_alloc&) {
    throw ModelBaseException(__FILE__, __LINE__, 17, "");
  }
}

xercesc::BinInputStream* StringInputSource::makeStream() const {
  try {
    return new StringInputStream(text_);
  } catch (const std::bad_alloc&) {
    throw ModelBaseException(__FILE__, __LINE__, 17, "");
  } catch (...) {
    throw ModelBaseException(__FILE__, __LINE__, 18, "");
  }
}

}  // namespace NSModelFoundation
