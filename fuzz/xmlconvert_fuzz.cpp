// Feeds arbitrary text to convertToXML and convertFromXML.  No byte of the
// hash table (1 to 31, 127, 128 to 254) is left after convertToXML, no
// entity character but in "<br>", and convertFromXML gives the text back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/fuzz_floor.h"
#include "misc/XMLIO_Wrapper.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  text = text.substr(0, text.find('\0'));  // the functions take C texts
  const std::string escaped = convertToXML(text.c_str());
  fuzz_floor::Reached();
  for (unsigned char c : escaped) {
    if ((c >= 1 && c <= 31) || c == 127 || (c >= 128 && c <= 254)) std::abort();
    if (c == '\'' || c == '"') std::abort();
  }
  // "<" and ">" are left only in "<br>", the line feed's entity.
  for (std::size_t at = escaped.find_first_of("<>"); at != std::string::npos;
       at = escaped.find_first_of("<>", at + 1)) {
    if (escaped.compare(at, 4, "<br>") != 0 && (at < 3 || escaped.compare(at - 3, 4, "<br>") != 0))
      std::abort();
  }
  // Texts that hold no sequence the unescaping would take for its own come back.
  if (text.find('&') == std::string::npos && text.find("##") == std::string::npos &&
      text.find("<br>") == std::string::npos && convertFromXML(escaped.c_str()) != text)
    std::abort();
  convertFromXML(text.c_str());
  return 0;
}
