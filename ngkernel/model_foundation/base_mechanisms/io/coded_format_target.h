// Enciphers the bytes the DOM writer (or the compressing target above it)
// produces on their way to the next target.
#ifndef KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_IO_CODED_FORMAT_TARGET_H
#define KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_IO_CODED_FORMAT_TARGET_H

#include <xercesc/framework/XMLFormatter.hpp>

#include "ngkernel/model_foundation/base_mechanisms/io/co_dec.h"

namespace NSModelFoundation {

class CodedFormatTarget : public xercesc::XMLFormatTarget {
 public:
  // `next` is not owned.  ModelBaseException 4 without cipher settings.
  explicit CodedFormatTarget(xercesc::XMLFormatTarget* next) : next_(next) {}

  void writeChars(const XMLByte* const bytes, const XMLSize_t count,
                  xercesc::XMLFormatter* const formatter) override;
  void flush() override { next_->flush(); }

 private:
  xercesc::XMLFormatTarget* next_;
  xercesc::XMLFormatter* formatter_ = nullptr;
  CoDec codec_;
};

}  // namespace NSModelFoundation

#endif  // KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_IO_CODED_FORMAT_TARGET_H
