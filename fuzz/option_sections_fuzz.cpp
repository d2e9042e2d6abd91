// Feeds arbitrary bytes as a configuration file with every option section
// registered as the program registers them (the start-up sections, the
// general options, CLIP_PLANE and VIS_CIRCLES), on the program's dialog,
// through CFG_LoadConfiguration in both passes.  A load gives a result
// code; the clip planes stay inside their limits whatever was read; a save
// of a good load, public and private, loads again.
#include "korvel_source_dir.h"
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/clipplane.h"
#include "app/optsections.h"
#include "app/viscircles.h"
#include "base/baseutils.h"
#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_temp_dir.h"
#include "graphic/kdsinit.h"
#include "misc/cfg_handler.h"
#include "misc/cfg_internal.h"
#include "ngkernel/flat_interface/kvs.h"
#include "platform/dialog/dm.h"

namespace {

// The program's dialog, the kernel and (where a GL context can be had) the
// display, set up once.
bool SetUp(bool* display) {
  static bool shown = false;
  static bool ready = [] {
    SetApplicationName(1);
    DM_Initialize(nullptr, nullptr, 0);
    const std::string path = std::string(KORVEL_SOURCE_DIR) + "/runtime/dialog/korvel.dlg";
    if (!DM_LoadDialog(path.c_str(), 0)) return false;
    if (KVS_Init() != KVSERR_OK) return false;
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    shown = KDS_Init(0) == 0;
    return true;
  }();
  *display = shown;
  return ready;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  bool display = false;
  if (!SetUp(&display)) return 0;
  const std::string dir = fuzz_support::TempDir("option-sections-fuzz");
  const std::string file = dir + "/in.cfg", saved = dir + "/saved.cfg";
  std::FILE* f = std::fopen(file.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);

  cfg_detail::reset();
  KV_OptionsResetState();
  KV_ClipPlaneSetWsp3DPlanes(10, 15000);
  if (KV_OptionsEarlyInit() != 0) std::abort();
  for (int early = 1; early >= 0; --early) {
    if (!early && KV_OptionsInit() != 0) std::abort();
    const int result = CFG_LoadConfiguration(file.c_str(), early);
    if (result < 0 || (result > 6 && result != 8)) std::abort();
    if (result == 0) fuzz_floor::Reached();
    double front = 0, back = 0;
    KV_ClipPlaneGetFrontPlane(1, &front);
    KV_ClipPlaneGetBackPlane(1, &back);
    if (!(front >= 10 && back <= 100000 && front < back)) std::abort();
    if (result == 0 && early == 0) {
      for (int type = 0; type <= 1; ++type) {
        if (CFG_SaveConfiguration(saved.c_str(), type) != 0) std::abort();
        // Without a display the advanced options are refused on reading.
        const int again = CFG_LoadConfiguration(saved.c_str(), 0);
        if (again != 0 && (display || again != 2)) std::abort();
      }
    }
  }
  return 0;
}
