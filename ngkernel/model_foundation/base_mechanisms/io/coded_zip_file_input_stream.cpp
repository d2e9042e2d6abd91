#include "ngkernel/model_foundation/base_mechanisms/io/coded_zip_file_input_stream.h"

namespace NSModelFoundation {

CodedZipFileInputStream::CodedZipFileInputStream(const std::string& text, bool is_content)
    : CodedZipFileInputStream(std::make_shared<const std::string>(text), is_content) {}

CodedZipFileInputStream::CodedZipFileInputStream(std::shared_ptr<const std::string> text,
                                                 bool is_content)
    : ZipFileInputStream(std::move(text), is_content, false) {}

}  // namespace NSModelFoundation
