// Compresses the bytes the DOM writer produces on their way to the next
// target.  flush finishes the compression (once) and passes the rest on.
#ifndef KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_IO_ZIP_FORMAT_TARGET_H
#define KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_IO_ZIP_FORMAT_TARGET_H

#include <xercesc/framework/XMLFormatter.hpp>

#include "ngkernel/model_foundation/base_mechanisms/io/compressor.h"

namespace NSModelFoundation {

class ZipFormatTarget : public xercesc::XMLFormatTarget {
 public:
  // `next` is not owned.
  explicit ZipFormatTarget(xercesc::XMLFormatTarget* next);

  void writeChars(const XMLByte* const bytes, const XMLSize_t count,
                  xercesc::XMLFormatter* const formatter) override;
  void flush() override;

 private:
  xercesc::XMLFormatTarget* next_;
  xercesc::XMLFormatter* formatter_ = nullptr;
  Compressor compressor_;
  bool finished_ = false;
};

}  // namespace NSModelFoundation

#endif  // KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_IO_ZIP_FORMAT_TARGET_H
