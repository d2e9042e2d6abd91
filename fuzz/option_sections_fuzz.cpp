// Feeds arbitrary bytes as a configuration file with the sections CLIP_PLANE
// and VIS_CIRCLES registered, through CFG_LoadConfiguration in both passes
// (early and late).  A load gives a result code; the clip planes stay inside
// their limits whatever was read, and a save of a good load loads again.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/clipplane.h"
#include "app/viscircles.h"
#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_temp_dir.h"
#include "misc/cfg_handler.h"
#include "misc/cfg_internal.h"

namespace {

int ReadClipPlanes(int early) {
  fuzz_floor::Reached();
  return KV_ClipPlaneReadOptions(early);
}
int ReadVisCircles(int early) {
  fuzz_floor::Reached();
  return KV_VisCirclesReadOptions(early);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string dir = fuzz_support::TempDir("option-sections-fuzz");
  const std::string file = dir + "/in.cfg", saved = dir + "/saved.cfg";
  std::FILE* f = std::fopen(file.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);

  cfg_detail::reset();
  KV_ClipPlaneSetWsp3DPlanes(10, 15000);
  CFG_RegisterCfgHandler("CLIP_PLANE", CFG_KIND_BOTH, KV_ClipPlaneWriteOptions, ReadClipPlanes);
  CFG_RegisterCfgHandler("VIS_CIRCLES", CFG_KIND_BOTH, nullptr, ReadVisCircles);
  for (int early = 1; early >= 0; --early) {
    const int result = CFG_LoadConfiguration(file.c_str(), early);
    if (result < 0 || (result > 6 && result != 8)) std::abort();
    double front = 0, back = 0;
    KV_ClipPlaneGetFrontPlane(1, &front);
    KV_ClipPlaneGetBackPlane(1, &back);
    if (!(front >= 10 && back <= 100000 && front < back)) std::abort();
    if (result == 0 && early == 0) {
      if (CFG_SaveConfiguration(saved.c_str(), 0) != 0) std::abort();
      if (CFG_LoadConfiguration(saved.c_str(), 0) != 0) std::abort();
    }
  }
  return 0;
}
