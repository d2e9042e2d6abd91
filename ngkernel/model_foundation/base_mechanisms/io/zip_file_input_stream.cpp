#include "ngkernel/model_foundation/base_mechanisms/io/zip_file_input_stream.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ngkernel/model_foundation/base_mechanisms/io/model_base_exception.h"

namespace NSModelFoundation {

namespace {

// The setting KORVEL_MODEL_MAX_INFLATED: decimal bytes with an optional
// suffix K, M or G (binary); 0 when unset or not such a number.
std::size_t MaxInflatedSetting() {
  const char* value = std::getenv("KORVEL_MODEL_MAX_INFLATED");
  if (!value || *value < '0' || *value > '9') return 0;
  errno = 0;
  char* end = nullptr;
  unsigned long long n = std::strtoull(value, &end, 10);
  if (errno != 0) return 0;
  int shift = 0;
  if (*end == 'K') shift = 10;
  if (*end == 'M') shift = 20;
  if (*end == 'G') shift = 30;
  if (shift != 0) ++end;
  if (*end != '\0' || n > (~0ULL >> shift)) return 0;
  return static_cast<std::size_t>(n << shift);
}

}  // namespace

std::size_t ZipFileInputStream::maxInflatedSize(std::size_t compressed_size) {
  std::size_t limit = MaxInflatedSetting();
  if (limit == 0) limit = kDefaultMaxInflated;
  if (compressed_size < limit / kMaxInflateRatio) limit = compressed_size * kMaxInflateRatio;
  return limit;
}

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
      // A file that grew while being read counts with what was read.
      compressed_read_ += chunk.size();
      const std::size_t limit = maxInflatedSize(std::max(source().size(), compressed_read_));
      compressor_.setOutputLimit(
          limit, "compressed model text inflates to more than " + std::to_string(limit) +
                     " bytes (at most " + std::to_string(kMaxInflateRatio) +
                     " times the compressed size and KORVEL_MODEL_MAX_INFLATED, default 1G)");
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
