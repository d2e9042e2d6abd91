// Arbitrary bytes as a customer functions file through the file reader:
// 0 with complete entries (no empty value), 61 or 243; no crash, no leak,
// and no library is loaded by the reader.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/shell/custfunc.h"
#include "fuzz/fuzz_floor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<tCustFuncEntry> entries;
  const int rc = KV_CustFuncParse(text, &entries);
  if (rc != 0 && rc != 61 && rc != 243) std::abort();
  if (rc != 0 && !entries.empty()) std::abort();
  if (rc == 0) fuzz_floor::Reached();
  for (const tCustFuncEntry& e : entries)
    if (e.menuText.empty() || e.function.empty() || e.library.empty()) std::abort();
  return 0;
}
