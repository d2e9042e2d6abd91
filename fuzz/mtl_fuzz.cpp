// Bytes as a material file, read by MIO_ReadPoserMaterials from a private
// folder that holds one texture file ("tex.png").  The result must be one of
// the reader's codes; an accepted file is written and read again and gives
// the same materials.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_temp_dir.h"
#include "misc/tools/material_io.h"

namespace {

bool Same(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return std::fabs(a - b) <= 1e-5 * std::fmax(1.0, std::fabs(a));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& dir = fuzz_support::TempDir("mtl");
  static const bool texture = static_cast<bool>(std::ofstream(dir + "/tex.png") << "png");
  if (!texture) std::abort();
  const std::string file = dir + "/input.mtl";
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  int count = 0;
  tMaterial** materials = nullptr;
  const long rc = MIO_ReadPoserMaterials(file.c_str(), &count, &materials);
  if (rc < 0 || rc > 4) std::abort();
  if (rc != 0) {
    if (count != 0 || materials) std::abort();
    return 0;
  }
  fuzz_floor::Reached();
  // Names that hold no blank survive a write and a read.
  bool plain = true;
  std::vector<tMaterial> copy(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    copy[i] = *materials[i];
    plain = plain && copy[i].name && *copy[i].name && !std::strpbrk(copy[i].name, " \t\r\n\v\f") &&
            std::isfinite(copy[i].shininess) && std::isfinite(copy[i].opacity) &&
            copy[i].shininess >= 0 && copy[i].opacity >= 0;
  }
  const std::string again = dir + "/again.mtl";
  if (MIO_WritePoserMaterials(again.c_str(), count, copy.data()) != 0) std::abort();
  if (plain) {
    int n = 0;
    tMaterial** back = nullptr;
    if (MIO_ReadPoserMaterials(again.c_str(), &n, &back) != 0 || n != count) std::abort();
    for (int i = 0; i < n; ++i)
      if (std::strcmp(back[i]->name, copy[i].name) != 0 ||
          !Same(back[i]->shininess, copy[i].shininess) ||
          !Same(back[i]->opacity, copy[i].opacity) ||
          (back[i]->texture == nullptr) != (copy[i].texture == nullptr))
        std::abort();
    MIO_FreePoserMaterials(n, &back);
  }
  MIO_FreePoserMaterials(count, &materials);
  return 0;
}
