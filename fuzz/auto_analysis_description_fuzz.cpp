// Feeds arbitrary bytes as an automatic-analysis description through its
// reader: the result is one of the reader's codes, a refused file leaves
// the description empty, and nothing crashes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "app/analysis/kvautodesc.h"
#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_temp_dir.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& dir = fuzz_support::TempDir("autoanadesc");
  const std::string file = dir + "/batch.aad";
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  AutoAnaDescription d;
  const int rc = KV_AutoDescriptionRead(file.c_str(), &d);
  switch (rc) {
    case 0:
      fuzz_floor::Reached();
      break;
    case 13:
    case 83:
    case 580:
    case 581:
    case 582:
    case 602:
      if (!d.order.empty() || !d.tasks.empty() || !d.shoeModel.empty()) std::abort();
      break;
    default:
      std::abort();
  }
  // A description read back writes a text that reads back the same.
  std::string text;
  if (rc == 0 && KV_AutoDescriptionText(d, file, &text) == 0) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    AutoAnaDescription again;
    if (KV_AutoDescriptionRead(file.c_str(), &again) != 0 || again.order != d.order ||
        again.tasks.size() != d.tasks.size() || again.shoeModel != d.shoeModel)
      std::abort();
  }
  return 0;
}
