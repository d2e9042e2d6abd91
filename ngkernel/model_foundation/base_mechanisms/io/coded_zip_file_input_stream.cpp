#include "ngkernel/model_foundation/base_mechanisms/io/coded_zip_file_input_stream.h"

#include <new>

#include "ngkernel/model_foundation/base_mechanisms/io/model_base_exception.h"

namespace NSModelFoundation {

CodedZipFileInputStream::CodedZipFileInputStream(const std::string& text, bool is_content)
    : CodedZipFileInputStream(std::make_shared<const std::string>(text), is_content) {}

CodedZipFileInputStream::CodedZipFileInputStream(std::shared_ptr<const std::string> text,
                                                 bool is_content)
    : ZipFileInputStream(std::move(text), is_content, false) {}

CodedZipFileInputSource::CodedZipFileInputSource(const std::string& text, bool is_content)
    : text_(std::make_shared<const std::string>(text)), is_content_(is_content) {}

xercesc::BinInputStream* CodedZipFileInputSource::makeStream() const {
  try {
    return new CodedZipFileInputStream(text_, is_content_);
  } catch (const ModelBaseException&) {
    throw;
  } catch (const std::bad_alloc&) {
    throw ModelBaseException(__FILE__, __LINE__, 17, "");
  } catch (...) {
    throw ModelBaseException(__FILE__, __LINE__, 18, "");
  }
}

}  // namespace NSModelFoundation
