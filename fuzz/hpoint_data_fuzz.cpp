// Arbitrary bytes as H-point data: with the first byte even through the
// data file reader ("HPOINTDATA_VER_1_0" first), odd through the
// configuration section reader.  The file gives 0, 83 or 13, the section 0
// or 2; a refused text leaves the set-up as it was, and nothing crashes.
// Nobody answers the message boxes (they take their default button).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include "korvel_source_dir.h"

#include "app/vehicle/hpointset.h"
#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_temp_dir.h"
#include "misc/cfg_scanner.h"
#include "platform/dialog/dm.h"

namespace {

bool SetUp() {
  static bool ready = [] {
    if (!DM_Initialize(nullptr, nullptr, 0)) return false;
    const std::string path = std::string(KORVEL_SOURCE_DIR) + "/runtime/dialog/korvel.dlg";
    return DM_LoadDialog(path.c_str(), 0) != 0;
  }();
  return ready;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!SetUp() || size == 0) return 0;
  const bool file = data[0] % 2 == 0;
  const std::string path = fuzz_support::TempDir("hpointdata") + "/in.hpd";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  if (size > 1) std::fwrite(data + 1, 1, size - 1, f);
  std::fclose(f);
  HPointSetup* s = KV_HPointGetSetup();
  KV_HPointResetSetup(s);
  const HPointSetup before = *s;
  int rc = 0;
  if (file) {
    rc = KV_HPointReadFile(path.c_str(), s);
    if (rc != 0 && rc != 83 && rc != 13) std::abort();
  } else {
    if (CFG_OpenFile(path.c_str()) != 0) std::abort();
    rc = KV_HPointSectionReader(0);
    CFG_CloseFile();
    if (rc != 0 && rc != 2) std::abort();
  }
  if (rc != 0 && std::memcmp(&before, s, sizeof before) != 0) std::abort();
  if (rc == 0) fuzz_floor::Reached();
  if (rc == 0 && s->valid) {
    // A read set-up lies within the limits.
    for (double c : {s->tangent1, s->tangent2, s->normal1, s->normal2})
      if (!s->isConstant && (c < -100 || c > 100)) std::abort();
  }
  return 0;
}
