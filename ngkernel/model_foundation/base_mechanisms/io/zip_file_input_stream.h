// Reading a compressed model file: the input source hands the XML parser a
// stream that decompresses the file or the content on the fly.
//
// Errors are ModelBaseException: 2 empty or unreadable source, 16 other
// failure while reading, 17 out of memory, 18 the stream cannot be made, 20
// zlib of another major version, 52/53 from the compressor.
#ifndef KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_IO_ZIP_FILE_INPUT_STREAM_H
#define KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_IO_ZIP_FILE_INPUT_STREAM_H

#include <xercesc/sax/InputSource.hpp>
#include <xercesc/util/BinInputStream.hpp>

#include <memory>
#include <string>

#include "ngkernel/model_foundation/base_mechanisms/io/compressor.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_byte_source.h"

namespace NSModelFoundation {

class ZipFileInputStream : public xercesc::BinInputStream {
 public:
  // `text`: a file name, or with `is_content` the compressed bytes.
  ZipFileInputStream(const std::string& text, bool is_content);
  ZipFileInputStream(std::shared_ptr<const std::string> text, bool is_content);
  ~ZipFileInputStream() override;

  // Up to `max` bytes of text; 0 only at its end.
  XMLSize_t readBytes(XMLByte* const buffer, const XMLSize_t max) override;
  XMLFilePos curPos() const override { return position_; }
  const XMLCh* getContentType() const override { return nullptr; }

 protected:
  // For the enciphered form: no zlib version check here.
  ZipFileInputStream(std::shared_ptr<const std::string> text, bool is_content, bool check_version);
  // Turns bytes read from the source into compressed bytes (in place).
  virtual void decodeChunk(std::string&) {}
  void closeStream();

 private:
  XMLSize_t readBytesUnguarded(XMLByte* buffer, XMLSize_t max);

  std::unique_ptr<ModelByteSource> source_;
  XMLFilePos position_ = 0;
  Compressor compressor_;
  bool first_call_ = true;
  bool finished_ = false;
  bool end_ = false;
  std::string pending_;
  std::size_t pending_offset_ = 0;
};

class ZipFileInputSource : public xercesc::InputSource {
 public:
  ZipFileInputSource(const std::string& text, bool is_content);
  xercesc::BinInputStream* makeStream() const override;

 private:
  std::shared_ptr<const std::string> text_;
  bool is_content_;
};

}  // namespace NSModelFoundation

#endif  // KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_IO_ZIP_FILE_INPUT_STREAM_H
