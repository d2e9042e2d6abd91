// Arbitrary bytes as an SAE template file, a package definition file or a
// package value file (the first byte chooses), read by their readers on the
// program's dialog: every read gives one of the readers' numbers, a failed
// package read leaves every value as it was, and nothing crashes.  Nobody
// answers the message boxes (they take their default button).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include "korvel_source_dir.h"

#include "app/vehicle/packagedef.h"
#include "app/vehicle/saetempl.h"
#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_temp_dir.h"
#include "geom/kgs.h"
#include "platform/dialog/dm.h"

namespace {

const char kDefinition[] =
    "2\n\"Seat\" \"SGRP\" 1 10 20 30\n\"Heel\" \"AHP\" 2 -800 20 -240\n"
    "1\n\"Track\" \"STL\" 0 200\n1\n\"Back\" \"SRA\" 1 25\n"
    "1\n\"H30\" \"H30\" \"AHP\" \"SGRP\" 0 0 1 0 0 0 0\n";

std::string Write(const char* name, const std::uint8_t* data, std::size_t size) {
  const std::string file = fuzz_support::TempDir("saepackage") + "/" + name;
  if (std::FILE* f = std::fopen(file.c_str(), "wb")) {
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    return file;
  }
  return "";
}

bool SetUp() {
  static bool ready = [] {
    if (!DM_Initialize(nullptr, nullptr, 0)) return false;
    const std::string path = std::string(KORVEL_SOURCE_DIR) + "/runtime/dialog/korvel.dlg";
    if (!DM_LoadDialog(path.c_str(), 0)) return false;
    return KGS_Init() == 0;
  }();
  return ready;
}

// The package's values as one text.
std::string Values() {
  std::string text;
  double p[3], v = 0;
  for (const char* code : {"SGRP", "AHP"}) {
    KV_PackageGetPoint(code, p);
    text += std::to_string(p[0]) + std::to_string(p[1]) + std::to_string(p[2]);
  }
  KV_PackageGetLength("STL", &v);
  text += std::to_string(v);
  KV_PackageGetAngle("SRA", &v);
  return text + std::to_string(v);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!SetUp() || size == 0) return 0;
  const int kind = data[0] % 3;
  const std::string file = Write("in.txt", data + 1, size - 1);
  if (file.empty()) return 0;
  if (kind == 0) {
    KV_SAETemplClear();
    const int rc = KV_SAETemplOpenFile(file.c_str());
    if (rc != 0 && rc != 83) std::abort();
    if (rc == 0) fuzz_floor::Reached();
    return 0;
  }
  const std::uint8_t* definition = reinterpret_cast<const std::uint8_t*>(kDefinition);
  if (KV_PackageReadDefinition(Write("p.def", definition, sizeof kDefinition - 1).c_str()) != 0)
    std::abort();
  const std::string before = Values();
  const int rc =
      kind == 1 ? KV_PackageReadDefinition(file.c_str()) : KV_PackageReadValues(file.c_str());
  if (rc != 0 && rc != (kind == 1 ? 83 : 417)) std::abort();
  if (rc != 0 && Values() != before) std::abort();
  if (rc == 0) fuzz_floor::Reached();
  return 0;
}
