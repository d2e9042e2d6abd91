// Feeds arbitrary bytes as an environment file to the pairs' parsing and
// expansion (without the part that ends the process): the result is 0 or
// 10 with a message that names the file.  Variables the file sets are
// removed again after each input.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_floor.h"
#include "misc/env_setup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  // A few variables the input can refer to, one referring to itself.
  setenv("FUZZ_ROOT", "/root/dir", 1);
  setenv("FUZZ_LOOP", "x$FUZZ_LOOP", 1);
  std::string message;
  const int result = EnvSetup_ApplyText("fuzz.ini", text, &message);
  if (result == 0) fuzz_floor::Reached();
  if (result == 0 ? !message.empty() : result != 10 || message.rfind("fuzz.ini ", 0) != 0)
    std::abort();
  // Remove every name the file may have set, so inputs do not meet.
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t start = text.find_first_not_of(" \t\r\n\v\f", pos);
    if (start == std::string::npos) break;
    std::size_t end = text.find_first_of(" \t\r\n\v\f", start);
    if (end == std::string::npos) end = text.size();
    const std::string name = text.substr(start, end - start);
    if (name.find('\0') == std::string::npos && name.rfind("FUZZ_", 0) != 0 &&
        name.rfind("KORVEL", 0) != 0 && name != "PATH" && name != "HOME")
      unsetenv(name.c_str());
    pos = end;
  }
  return 0;
}
