// Feeds arbitrary bytes as a user-model file, read with and without the
// motor and vision sections: a model comes out or an exception, and a model
// read holds finite values only where the file gave numbers.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_temp_dir.h"
#include "misc/palomir/palomir_user_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& dir = fuzz_support::TempDir("usermodel");
  const std::string file = dir + "/input.usi";
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  for (int mode = 0; mode < 4; ++mode) {
    try {
      const PalomirUserModel model(file, (mode & 1) != 0, (mode & 2) != 0);
      fuzz_floor::Reached();
      if (std::isnan(model.getVisualAcuity())) std::abort();
      if ((mode & 1) == 0 && !model.getUpperJointLimits().empty()) std::abort();
    } catch (...) {
    }
  }
  return 0;
}
