#include "ngkernel/model_foundation/base_mechanisms/io/zip_file_input_stream.h"

#include <zlib.h>

#include <cstring>

#include "ngkernel/model_foundation/base_mechanisms/io/model_base_exception.h"

namespace NSModelFoundation {

ZipFileInputStream::ZipFileInputStream(const std::string& text, bool is_content)
    : ZipFileInputStream(std::make_shared<const std::string>(text), is_content, true) {}

ZipFileInputStream::ZipFileInputStream(std::shared_ptr<const std::string> text, bool is_content)
    : ZipFileInputStream(std::move(text), is_content, true) {}

ZipFileInputStream::ZipFileInputStream(std::shared_ptr<const std::string> text, bool is_content,
                                       bool check_version) {
  // The stream format is that of zlib 1.x.
  if (check_version && zlibVersion()[0] != '1')
    throw ModelBaseException(__FILE__, __LINE__, 20, zlibVersion());
  openSource(std::move(text), is_content);
}

XMLSize_t ZipFileInputStream::readText(XMLByte* buffer, XMLSize_t max) {
  if (end_ || max == 0) return 0;
  if (first_call_) {
    compressor_.initDeCompression();
    first_call_ = false;
  }
  // A chunk that decompresses to nothing while the source has more is read
  // on: 0 would tell the parser that the text ended.
  while (pending_offset_ == pending_.size()) {
    pending_.clear();
    pending_offset_ = 0;
    if (finished_) {
      end_ = true;
      return 0;
    }
    std::string chunk(std::max<XMLSize_t>(max / 4, 1), '\0');
    chunk.resize(source().read(chunk.data(), chunk.size()));
    if (!chunk.empty()) {
      decodeChunk(chunk);
      pending_ = compressor_.decompressString(chunk);
    }
    if (source().atEnd()) {
      pending_ += compressor_.finishDeCompression();
      finished_ = true;
    }
  }
  XMLSize_t n = std::min<XMLSize_t>(max, pending_.size() - pending_offset_);
  std::memcpy(buffer, pending_.data() + pending_offset_, n);
  pending_offset_ += n;
  if (pending_offset_ == pending_.size() && finished_) end_ = true;
  return n;
}

}  // namespace NSModelFoundation
