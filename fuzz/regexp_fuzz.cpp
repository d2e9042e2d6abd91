// Feeds arbitrary expressions and subjects to StrMatchRE.
// Input: expression, a zero byte, subject.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/regexp.h"

#include "fuzz/fuzz_floor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string in(reinterpret_cast<const char*>(data), size);
  const size_t cut = in.find('\0');
  const std::string expr = in.substr(0, cut);
  const std::string subject = cut == std::string::npos ? "" : in.substr(cut + 1);
  StrMatchRE(subject.c_str(), expr.c_str());
  fuzz_floor::Reached();
  return 0;
}
