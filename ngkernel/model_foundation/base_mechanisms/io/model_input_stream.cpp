#include "ngkernel/model_foundation/base_mechanisms/io/model_input_stream.h"

#include <new>

#include "ngkernel/model_foundation/base_mechanisms/io/model_base_exception.h"

namespace NSModelFoundation {

ModelInputStream::~ModelInputStream() { closeStream(); }

void ModelInputStream::openSource(std::shared_ptr<const std::string> text, bool is_content) {
  try {
    source_ = std::make_unique<ModelByteSource>(std::move(text), is_content);
  } catch (const std::bad_alloc&) {
    throw ModelBaseException(__FILE__, __LINE__, 17, "");
  }
}

void ModelInputStream::closeStream() {
  if (source_) source_->close();
}

XMLSize_t ModelInputStream::readBytes(XMLByte* const buffer, const XMLSize_t max) {
  try {
    XMLSize_t n = readText(buffer, max);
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

xercesc::BinInputStream* makeModelInputStream(
    const std::function<xercesc::BinInputStream*()>& make) {
  try {
    return make();
  } catch (const ModelBaseException&) {
    throw;
  } catch (const std::bad_alloc&) {
    throw ModelBaseException(__FILE__, __LINE__, 17, "");
  } catch (...) {
    throw ModelBaseException(__FILE__, __LINE__, 18, "");
  }
}

}  // namespace NSModelFoundation
