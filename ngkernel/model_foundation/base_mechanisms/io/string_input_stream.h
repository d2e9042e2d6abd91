// The plain in-memory model file for the XML parser: the text of a string
// up to its first NUL character.
#ifndef KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_IO_STRING_INPUT_STREAM_H
#define KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_IO_STRING_INPUT_STREAM_H

#include <xercesc/sax/InputSource.hpp>
#include <xercesc/util/BinInputStream.hpp>

#include <memory>
#include <string>

namespace NSModelFoundation {

class StringInputStream : public xercesc::BinInputStream {
 public:
  explicit StringInputStream(std::shared_ptr<const std::string> text);

  XMLSize_t readBytes(XMLByte* const buffer, const XMLSize_t max) override;
  XMLFilePos curPos() const override { return position_; }
  const XMLCh* getContentType() const override { return nullptr; }

 private:
  std::shared_ptr<const std::string> text_;
  std::size_t length_;  // up to the first NUL
  XMLFilePos position_ = 0;
};

class StringInputSource : public xercesc::InputSource {
 public:
  // Holds a copy of `text`; ModelBaseException 17 when out of memory.
  explicit StringInputSource(const std::string& text);
  xercesc::BinInputStream* makeStream() const override;

 private:
  std::shared_ptr<const std::string> text_;
};

}  // namespace NSModelFoundation

#endif  // KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_IO_STRING_INPUT_STREAM_H
