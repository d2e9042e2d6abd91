// Arbitrary bytes as lines of the system wizard list and as a user wizard
// file: each line parses to one of the three forms or none, with a file
// name and a title inside the line; the title reader takes the last title
// line; nothing crashes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/shell/wizard.h"
#include "fuzz/fuzz_floor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, std::min<std::size_t>(end - start, 199));
    std::string file, title;
    unsigned long sum = 0;
    const int kind = KV_WizardParseListLine(line.c_str(), &file, &title, &sum);
    if (kind < 0 || kind > 3) std::abort();
    if (kind != 0) {
      fuzz_floor::Reached();
      if (file.empty() || file.size() > line.size() || title.size() > line.size() ||
          sum > 0xffffffffUL || (kind == 1 && !title.empty()))
        std::abort();
    }
    start = end + 1;
  }
  for (bool german : {false, true})
    if (KV_WizardUserTitle(text, german).size() > 199) std::abort();
  return 0;
}
