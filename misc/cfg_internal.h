// Internals of the configuration module shared with its tests and fuzz
// target; not part of the library's interface.
#ifndef KORVEL_MISC_CFG_INTERNAL_H
#define KORVEL_MISC_CFG_INTERNAL_H

#include <cstddef>
#include <string>

namespace cfg_detail {

// Forgets every handler, stored section and the cached user type, and
// closes the scanner's input, as at the start of the process.
void reset();

// CFG_ScanUntil into `text`, which keeps every byte of the tokens' raw text
// (a string may hold NUL bytes, which a C text would cut off).  `size`
// bounds the text as CFG_ScanUntil's buffer size does, terminator included.
int scanUntil(int kind, const void* value, std::string* text, std::size_t size);

}  // namespace cfg_detail

#endif  // KORVEL_MISC_CFG_INTERNAL_H
