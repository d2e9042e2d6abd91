// What the compressed and the enciphered model input streams share: the byte
// source under them, the read position, and how failures while reading or
// while making a stream become ModelBaseException numbers.
#ifndef KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_IO_MODEL_INPUT_STREAM_H
#define KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_IO_MODEL_INPUT_STREAM_H

#include <xercesc/sax/InputSource.hpp>
#include <xercesc/util/BinInputStream.hpp>

#include <functional>
#include <memory>
#include <string>

#include "ngkernel/model_foundation/base_mechanisms/io/model_byte_source.h"

namespace NSModelFoundation {

class ModelInputStream : public xercesc::BinInputStream {
 public:
  ~ModelInputStream() override;

  // Up to `max` bytes of text; 0 only at its end.  Any failure closes the
  // source; it leaves as ModelBaseException (its own number kept, 17 out of
  // memory, 16 anything else).
  XMLSize_t readBytes(XMLByte* const buffer, const XMLSize_t max) final;
  XMLFilePos curPos() const final { return position_; }
  const XMLCh* getContentType() const final { return nullptr; }

 protected:
  ModelInputStream() = default;

  // `text`: a file name, or with `is_content` the bytes themselves.
  // ModelBaseException 2 for an empty or unreadable source, 17 out of memory.
  void openSource(std::shared_ptr<const std::string> text, bool is_content);
  ModelByteSource& source() { return *source_; }
  void closeStream();

  // Up to `max` bytes of text; 0 only at its end.  Failures are mapped by
  // readBytes.
  virtual XMLSize_t readText(XMLByte* buffer, XMLSize_t max) = 0;

 private:
  std::unique_ptr<ModelByteSource> source_;
  XMLFilePos position_ = 0;
};

// Runs `make`; a failure leaves as ModelBaseException (its own number kept,
// 17 out of memory, 18 anything else).
xercesc::BinInputStream* makeModelInputStream(
    const std::function<xercesc::BinInputStream*()>& make);

// The input source the XML parser reads a model file of one form through: it
// keeps the file name or content and makes a fresh `Stream` on each request.
template <class Stream>
class ModelInputSource : public xercesc::InputSource {
 public:
  ModelInputSource(const std::string& text, bool is_content)
      : text_(std::make_shared<const std::string>(text)), is_content_(is_content) {}

  xercesc::BinInputStream* makeStream() const override {
    return makeModelInputStream([this] { return new Stream(text_, is_content_); });
  }

 private:
  std::shared_ptr<const std::string> text_;
  bool is_content_;
};

}  // namespace NSModelFoundation

#endif  // KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_IO_MODEL_INPUT_STREAM_H
