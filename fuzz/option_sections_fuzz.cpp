// Feeds arbitrary bytes as a configuration file with every option section
// registered as the program registers them (the start-up sections, the
// general options, CLIP_PLANE and VIS_CIRCLES), on the program's dialog,
// through CFG_LoadConfiguration in both passes.  A load gives a result
// code; the clip planes stay inside their limits whatever was read; a save
// of a good load, public and private, loads again.  Every input starts from
// the same settings (the dialog as loaded), so that a finding reproduces alone.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include "korvel_source_dir.h"

#include "app/core/clipplane.h"
#include "app/core/optsections.h"
#include "app/core/viscircles.h"
#include "app/shell/kvservices.h"
#include "base/baseutils.h"
#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_temp_dir.h"
#include "graphic/kdsinit.h"
#include "misc/cfg_handler.h"
#include "misc/cfg_internal.h"
#include "ngkernel/flat_interface/kvs.h"
#include "ngkernel/flat_interface/kvs_func_sight.h"
#include "platform/dialog/dm.h"
#include "platform/dialog/dm_internal.h"

namespace {

// The environment variables the option sections set.
const char* const kSectionVariables[] = {"MSSPDAT",  "ARCHIV",   "RESTRI",  "RFDATEN",
                                         "MSSPDATP", "ARCHIVP",  "RESTRIP", "RFDATENP",
                                         "FEHLER",   "ERRORLOG", "KMSLANG"};

// The variables as they were before the first input (null: unset).
std::vector<std::optional<std::string>>& VariablesBefore() {
  static std::vector<std::optional<std::string>> values;
  return values;
}

// The program's dialog, loaded once; its objects as they were then.  The
// option sections keep their settings in the options window's objects
// (paths, lists, the expert users), which an earlier input would otherwise
// leave behind for the next one: every input gets the loaded objects back
// (the headless dialog manager keeps all of an object's state in its Obj).
std::vector<korvel_dm::Obj>& LoadedObjects() {
  static std::vector<korvel_dm::Obj> objects;
  return objects;
}

std::vector<DM_ID>& LoadedTimers() {
  static std::vector<DM_ID> timers;
  return timers;
}

bool LoadDialog() {
  DM_ShutDown();
  DM_Initialize(nullptr, nullptr, 0);
  const std::string path = std::string(KORVEL_SOURCE_DIR) + "/runtime/dialog/korvel.dlg";
  if (DM_LoadDialog(path.c_str(), 0) == 0) return false;
  for (const auto& object : korvel_dm::S().objs) LoadedObjects().push_back(*object);
  LoadedTimers() = korvel_dm::S().timers;
  return true;
}

// Puts every object back as loaded, drops the objects made since and the
// events and errors queued since.
void RestoreDialog() {
  korvel_dm::State& state = korvel_dm::S();
  const std::vector<korvel_dm::Obj>& loaded = LoadedObjects();
  state.objs.resize(loaded.size());
  for (std::size_t k = 0; k < loaded.size(); ++k)
    state.objs[k] = std::make_unique<korvel_dm::Obj>(loaded[k]);
  state.queue.clear();
  state.errors.clear();
  state.detail.clear();
  state.modal.clear();
  state.timers = LoadedTimers();
  state.grab = 0;
}

// The kernel and (where a GL context can be had) the display, set up once;
// for every input the state the sections write to is as at the start: the
// dialog as loaded, the variables and the vision-circle angles as before the
// first input.
bool SetUp(bool* display) {
  static bool shown = false;
  static bool ready = [] {
    // The grid's section among them, as the program has it.
    KV_JoinServices();
    SetApplicationName(1);
    for (const char* name : kSectionVariables) {
      const char* value = std::getenv(name);
      VariablesBefore().push_back(value ? std::optional<std::string>(value) : std::nullopt);
    }
    if (KVS_Init() != KVSERR_OK) return false;
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    shown = KDS_Init(0) == 0;
    return LoadDialog();
  }();
  *display = shown;
  if (!ready) return false;
  RestoreDialog();
  for (std::size_t k = 0; k < VariablesBefore().size(); ++k) {
    if (VariablesBefore()[k])
      setenv(kSectionVariables[k], VariablesBefore()[k]->c_str(), 1);
    else
      unsetenv(kSectionVariables[k]);
  }
  KVS_ResetVisCircleAngles();
  return true;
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
