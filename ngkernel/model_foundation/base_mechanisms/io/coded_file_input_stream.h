// Reading an enciphered model file: the input source hands the XML parser a
// stream that deciphers the file or the content on the fly.  A wrong key or
// a file of another form gives bytes the parser rejects.
//
// Errors are ModelBaseException: 2 empty or unreadable source, 4 cipher
// (also missing settings), 16 other failure while reading, 17 out of
// memory, 18 the stream cannot be made, 23 the source fails while reading.
#ifndef KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_IO_CODED_FILE_INPUT_STREAM_H
#define KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_IO_CODED_FILE_INPUT_STREAM_H

#include <xercesc/sax/InputSource.hpp>
#include <xercesc/util/BinInputStream.hpp>

#include <memory>
#include <string>

#include "ngkernel/model_foundation/base_mechanisms/io/co_dec.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_byte_source.h"

namespace NSModelFoundation {

class CodedFileInputStream : public xercesc::BinInputStream {
 public:
  CodedFileInputStream(const std::string& text, bool is_content);
  CodedFileInputStream(std::shared_ptr<const std::string> text, bool is_content);
  ~CodedFileInputStream() override;

  XMLSize_t readBytes(XMLByte* const buffer, const XMLSize_t max) override;
  XMLFilePos curPos() const override { return position_; }
  const XMLCh* getContentType() const override { return nullptr; }

 private:
  void closeStream();

  std::unique_ptr<CoDec> codec_;
  std::unique_ptr<ModelByteSource> source_;
  XMLFilePos position_ = 0;
  bool end_ = false;
};

class CodedFileInputSource : public xercesc::InputSource {
 public:
  CodedFileInputSource(const std::string& text, bool is_content);
  xercesc::BinInputStream* makeStream() const override;

 private:
  std::shared_ptr<const std::string> text_;
  bool is_content_;
};

}  // namespace NSModelFoundation

#endif  // KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_IO_CODED_FILE_INPUT_STREAM_H
