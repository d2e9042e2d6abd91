// Bytes through the line-numbering checks of VDA-FS (mode 0) and IGES
// (mode 1) files.  Each must answer one of its results.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_temp_dir.h"
#include "geom/vdafs_import.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string file = fuzz_support::TempDir("vda_check") + "/input.txt";
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  for (int mode : {0, 1}) {
    int result = -1;
    if (CheckVdaFile(mode, file.c_str(), &result) != 0) std::abort();
    if (result < 0 || result > 8 || result == 2) std::abort();  // the file exists
    if (mode == 0 && result == 8) std::abort();
    if (mode == 1 && result == 7) std::abort();
  }
  fuzz_floor::Reached();
  return 0;
}
