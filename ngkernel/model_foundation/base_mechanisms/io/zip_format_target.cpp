#include "ngkernel/model_foundation/base_mechanisms/io/zip_format_target.h"

#include <string>

namespace NSModelFoundation {

ZipFormatTarget::ZipFormatTarget(xercesc::XMLFormatTarget* next) : next_(next) {
  compressor_.initCompression();
}

void ZipFormatTarget::writeChars(const XMLByte* const bytes, const XMLSize_t count,
                                 xercesc::XMLFormatter* const formatter) {
  formatter_ = formatter;
  std::string out = compressor_.compress(reinterpret_cast<const char*>(bytes), count);
  if (!out.empty())
    next_->writeChars(reinterpret_cast<const XMLByte*>(out.data()), out.size(), formatter);
}

void ZipFormatTarget::flush() {
  if (!finished_) {
    finished_ = true;
    std::string out = compressor_.finishCompression();
    if (!out.empty())
      next_->writeChars(reinterpret_cast<const XMLByte*>(out.data()), out.size(), formatter_);
  }
  next_->flush();
}

}  // namespace NSModelFoundation
