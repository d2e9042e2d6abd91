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
    source_ = std::make_unique<ModelByteSource>(std::move(text), is_content);
  } catch (const std::bad_alloc&) {
    throw ModelBaseException(__FILE__, __LINE__, 17, "");
  }
}

CodedFileInputStream::~CodedFileInputStream() { closeStream(); }

void CodedFileInputStream::closeStream() {
  if (source_) source_->close();
}

XMLSize_t CodedFileInputStream::readBytes(XMLByte* const buffer, const XMLSize_t max) {
  if (end_) return 0;
  try {
    char* out = reinterpret_cast<char*>(buffer);
    std::size_t n = source_->read(out, max);
    if (source_->atEnd()) end_ = true;
    codec_->decode(out, n);
    position_ += n;
    return n;
  } catch (const ModelBaseException&) {
    closeStream();
    throw;
  } catch (const std::bad_alloc&) {
    closeStream();
    throw ModelBaseException(__FILE__, __LINE__, 17, "");
  } catch (...) {
    closeStream();
    throw ModelBaseException(__FILE__, __LINE__, 16, "");
  }
}

CodedFileInputSource::CodedFileInputSource(const std::string& text, bool is_content)
    : text_(std::make_shared<const std::string>(text)), is_content_(is_content) {}

xercesc::BinInputStream* CodedFileInputSource::makeStream() const {
  try {
    return new CodedFileInputStream(text_, is_content_);
  } catch (const ModelBaseException&) {
    throw;
  } catch (const std::bad_alloc&) {
    throw ModelBaseException(__FILE__, __LINE__, 17, "");
  } catch (...) {
    throw ModelBaseException(__FILE__, __LINE__, 18, "");
  }
}

}  // namespace NSModelFoundation
