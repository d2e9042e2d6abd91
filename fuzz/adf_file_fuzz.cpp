// Feeds arbitrary bytes as a body-dimension file: the reader gives 0 or 1,
// never more measures or list entries than it allocated, and a comment that
// ends inside the record; what it read is written again and read back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "base/memory.h"
#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_temp_dir.h"
#include "misc/anthro/adf_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& dir = fuzz_support::TempDir("adf");
  const std::string file = dir + "/input.ADF";
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  tADFFileData d{};
  const int rc = KV_ADFFileRead(file.c_str(), &d);
  if (rc != 0 && rc != 1) std::abort();
  if (std::memchr(d.comment, '\0', sizeof d.comment) == nullptr) std::abort();
  if (rc == 0) {
    fuzz_floor::Reached();
    for (int32_t i = 0; i < d.measureCount; ++i)
      if (std::memchr(d.measures[i].name, '\0', sizeof d.measures[i].name) == nullptr) std::abort();
    const std::string copy = dir + "/copy.ADF";
    if (KV_ADFFileWrite(copy.c_str(), &d) != 0) std::abort();
    tADFFileData again{};
    KV_ADFFileRead(copy.c_str(), &again);
    MemFreeF2(&again.measures, __FILE__, __LINE__);
    MemFreeF2(&again.list, __FILE__, __LINE__);
  }
  MemFreeF2(&d.measures, __FILE__, __LINE__);
  MemFreeF2(&d.list, __FILE__, __LINE__);
  return 0;
}
