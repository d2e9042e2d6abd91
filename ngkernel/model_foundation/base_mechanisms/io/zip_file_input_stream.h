// Reading a compressed model file: the input source hands the XML parser a
// stream that decompresses the file or the content on the fly.
//
// Errors are ModelBaseException: 2 empty or unreadable source, 16 other
// failure while reading, 17 out of memory, 18 the stream cannot be made, 20
// zlib of another major version, 52/53 from the compressor.
#ifndef KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_IO_ZIP_FILE_INPUT_STREAM_H
#define KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_IO_ZIP_FILE_INPUT_STREAM_H

#include <memory>
#include <string>

#include "ngkernel/model_foundation/base_mechanisms/io/compressor.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_input_stream.h"

namespace NSModelFoundation {

class ZipFileInputStream : public ModelInputStream {
 public:
  // `text`: a file name, or with `is_content` the compressed bytes.
  ZipFileInputStream(const std::string& text, bool is_content);
  ZipFileInputStream(std::shared_ptr<const std::string> text, bool is_content);

 protected:
  // For the enciphered form: no zlib version check here.
  ZipFileInputStream(std::shared_ptr<const std::string> text, bool is_content, bool check_version);
  // Turns bytes read from the source into compressed bytes (in place).
  virtual void decodeChunk(std::string&) {}
  XMLSize_t readText(XMLByte* buffer, XMLSize_t max) override;

 private:
  Compressor compressor_;
  bool first_call_ = true;
  bool finished_ = false;
  bool end_ = false;
  std::string pending_;
  std::size_t pending_offset_ = 0;
};

using ZipFileInputSource = ModelInputSource<ZipFileInputStream>;

}  // namespace NSModelFoundation

#endif  // KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_IO_ZIP_FILE_INPUT_STREAM_H
