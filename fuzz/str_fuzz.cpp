// Feeds arbitrary text to the string library's parsers and editors.
// Input: a pattern, a zero byte, a subject.  Every call works on exact-size
// heap copies so that a stray read or write is caught.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/str.h"

#include "fuzz/fuzz_floor.h"

namespace {
std::vector<char> Buffer(const std::string& s, std::size_t extra) {
  std::vector<char> b(s.begin(), s.end());
  b.resize(s.size() + 1 + extra, '\0');
  return b;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string in(reinterpret_cast<const char*>(data), size);
  const std::size_t cut = in.find('\0');
  const std::string pattern = in.substr(0, cut);
  const std::string subject = cut == std::string::npos ? "" : in.substr(cut + 1);
  const char* s = subject.c_str();

  double d;
  std::int32_t l;
  fuzz_floor::Reached();
  StrToDouble(s, &d);
  StrToLong(s, &l);
  StrMatch(s, pattern.c_str());
  StrSimpleMatch(s, pattern.c_str(), 7);
  StrStringPos(s, pattern.c_str());
  StrCompareI(s, pattern.c_str(), 0);

  const std::size_t small = subject.size() % 7 + 1;
  std::vector<char> b = Buffer(subject, 0);
  StrTrim(b.data(), 15);
  b = Buffer(subject, 0);
  StrTab2Bl(b.data(), small, 1, 4, nullptr);
  b = Buffer(subject, 0);
  StrFormat(b.data(), b.size(), 1, 0);
  b = Buffer(subject, 0);
  StrConvert(b.data(), b.size(), STR_CS_OCTAL, STR_CS_LATIN1);
  b = Buffer(subject, 3);
  StrConvert(b.data(), b.size(), STR_CS_LATIN1, STR_CS_OCTAL);
  b = Buffer(subject, 0);
  StrReplace(b.data(), b.size(), pattern.empty() ? "x" : pattern.c_str(), s);
  float f;
  StrToFloat(s, &f);
  // Tokens from the left and from the right, the pattern as the delimiters.
  b = Buffer(subject, 0);
  std::size_t tokens = 0;
  for (char* t = StrToken(b.data(), pattern.c_str()); t; t = StrToken(nullptr, pattern.c_str())) {
    if (*t == '\0' || ++tokens > subject.size()) __builtin_trap();
  }
  b = Buffer(subject, 0);
  tokens = 0;
  for (char* t = StrTokenR(b.data(), pattern.c_str()); t; t = StrTokenR(nullptr, pattern.c_str())) {
    if (*t == '\0' || ++tokens > subject.size()) __builtin_trap();
  }
  std::vector<char> out(small);
  StrFromDouble(out.data(), out.size(), d, static_cast<int>(subject.size() % 20));
  return 0;
}
