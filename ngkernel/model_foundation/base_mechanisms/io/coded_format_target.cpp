#include "ngkernel/model_foundation/base_mechanisms/io/coded_format_target.h"

#include <string>

namespace NSModelFoundation {

void CodedFormatTarget::writeChars(const XMLByte* const bytes, const XMLSize_t count,
                                   xercesc::XMLFormatter* const formatter) {
  formatter_ = formatter;
  if (count == 0) return;
  std::string out(reinterpret_cast<const char*>(bytes), count);
  codec_.code(out.data(), out.size());
  next_->writeChars(reinterpret_cast<const XMLByte*>(out.data()), out.size(), formatter);
}

}  // namespace NSModelFoundation
