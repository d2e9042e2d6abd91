// Reading an enciphered model file: the input source hands the XML parser a
// stream that deciphers the file or the content on the fly.  A wrong key or
// a file of another form gives bytes the parser rejects.
//
// Errors are ModelBaseException: 2 empty or unreadable source, 4 cipher
// (also missing settings), 16 other failure while reading, 17 out of
// memory, 18 the stream cannot be made, 23 the source fails while reading.
#ifndef KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_IO_CODED_FILE_INPUT_STREAM_H
#define KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_IO_CODED_FILE_INPUT_STREAM_H

#include <memory>
#include <string>

#include "ngkernel/model_foundation/base_mechanisms/io/co_dec.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_input_stream.h"

namespace NSModelFoundation {

class CodedFileInputStream : public ModelInputStream {
 public:
  CodedFileInputStream(const std::string& text, bool is_content);
  CodedFileInputStream(std::shared_ptr<const std::string> text, bool is_content);

 protected:
  XMLSize_t readText(XMLByte* buffer, XMLSize_t max) override;

 private:
  std::unique_ptr<CoDec> codec_;
  bool end_ = false;
};

using CodedFileInputSource = ModelInputSource<CodedFileInputStream>;

}  // namespace NSModelFoundation

#endif  // KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_IO_CODED_FILE_INPUT_STREAM_H
