// Names of the display's result codes.
#include "graphic/kdserror.h"

#include <iterator>

namespace {

#define KDS_RESULT_CODE_NAME_ENTRY(code, name) #name,
const char* const kNames[] = {KDS_RESULT_CODE_TABLE(KDS_RESULT_CODE_NAME_ENTRY)};
#undef KDS_RESULT_CODE_NAME_ENTRY

static_assert(std::size(kNames) == KDS_ERR_COLORMATERIAL + 1, "the codes run from 0 without a gap");

// True when the format's only conversion is one plain %s (%% aside).
bool takesOneString(const char* format) {
  int strings = 0;
  for (const char* p = format; *p != '\0'; ++p) {
    if (*p != '%') continue;
    ++p;
    if (*p == '%') continue;
    if (*p != 's') return false;
    ++strings;
  }
  return strings == 1;
}

}  // namespace

extern "C" const char* kdserror_string(int32_t code) {
  if (code < 0 || code >= static_cast<int32_t>(std::size(kNames))) return "???";
  return kNames[code];
}

extern "C" int print_kdserror(FILE* stream, const char* format, int32_t code) {
  if (code == 0) return 0;
  if (stream == nullptr || format == nullptr || !takesOneString(format)) return -1;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  return std::fprintf(stream, format, kdserror_string(code));
#pragma GCC diagnostic pop
}
