// Reading a compressed model file: the input source hands the XML parser a
// stream that decompresses the file or the content on the fly.
//
// A file from outside can be tiny and inflate a thousandfold, so the text is
// bounded: at most kMaxInflateRatio times the compressed size, and at most
// the installation setting KORVEL_MODEL_MAX_INFLATED (bytes, or with the
// suffix K, M or G; 1 GiB when unset or not such a number).  Beyond the
// bound reading stops with error 53 and a text that names both limits.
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
  // Model files compress about 5 to 50 times; zlib's largest ratio is about
  // 1000.
  static constexpr std::size_t kMaxInflateRatio = 400;
  static constexpr std::size_t kDefaultMaxInflated = std::size_t{1} << 30;
  // The most text a compressed source of `compressed_size` bytes may give.
  static std::size_t maxInflatedSize(std::size_t compressed_size);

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
  std::size_t compressed_read_ = 0;
};

using ZipFileInputSource = ModelInputSource<ZipFileInputStream>;

}  // namespace NSModelFoundation

#endif  // KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_IO_ZIP_FILE_INPUT_STREAM_H
