// Arbitrary bytes as a parametric scene file through ParamSceneOpenFile (an
// archive when they carry the archive header, else a plain scene document)
// in a program with its dialog, store and display: 0, 13, 23 or 10075; a
// failed opening leaves the scene and the current measures as they were;
// no file stays behind in TEMP.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/core/appcntxt.h"
#include "app/core/kvdisplay.h"
#include "app/core/kvgraphadmin.h"
#include "app/core/undoredo.h"
#include "app/geometry/kvgeoobj.h"
#include "app/scene/ParamSceneFile.h"
#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_temp_dir.h"
#include "geom/geom_manager.h"
#include "geom/kgs.h"
#include "graphic/kdsinit.h"
#include "korvel_source_dir.h"
#include "platform/dialog/dm.h"

namespace {

const std::string& Dir() {
  static const std::string dir = [] {
    const std::string d = fuzz_support::TempDir("psd_file_fuzz");
    std::filesystem::create_directories(d + "/temp");
    setenv("TEMP", (d + "/temp").c_str(), 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    const std::string root = KORVEL_SOURCE_DIR;
    if (!DM_Initialize(nullptr, nullptr, 0) ||
        !DM_LoadDialog((root + "/runtime/dialog/korvel.dlg").c_str(), 0) ||
        KV_InitEventHandling() != 0 || KDS_Init(0) != 0 || KV_GraphAdminInit() != 0 ||
        KGS_Init() != 0 || KV_DisplayInstall() != 0 || KV_InitUndoRedo(20, nullptr, nullptr) != 0)
      std::abort();
    // The store's geometry goes before the end of the run.
    std::atexit([] {
      PS_Scene().clear();
      KV_DisplayEnd();
      KV_GraphAdminFree();
      KDS_End();
      KGS_End();
      DM_ShutDown();
    });
    return d;
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string file = Dir() + "/in.psd";
  std::FILE* f = std::fopen(file.c_str(), "wb");
  if (!f) std::abort();
  if (size && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);
  // A scene of one point and one measure that a failed opening must keep.
  PS_Scene().clear();
  PS_Scene().addObject(TG_Create(ObjectParameter("Kept", TG_POINT)));
  PV_CurrentMeasures() = {{"Kept", 1.5}};
  // The opening's private directories ("korvel-psd-...") in TEMP.
  auto leftovers = [] {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(Dir() + "/temp"))
      if (e.path().filename().string().rfind("korvel-psd-", 0) == 0) ++n;
    return n;
  };
  std::set<unsigned long> stored;
  for (const ID_ptr& p : GEOMETRY_MANAGER::MainStore()->ListAll()) stored.insert(p->Identifier());
  const int rc = ParamSceneOpenFile(file.c_str());
  if (rc != 0 && rc != 13 && rc != 23 && rc != 10075) std::abort();
  if (rc == 0) {
    fuzz_floor::Reached();
  } else if (PS_Scene().objects().size() != 1 ||
             PS_Scene().objects()[0]->objectParameter().ObjectName != "Kept" ||
             PV_CurrentMeasures() != CurrentMeasures{{"Kept", 1.5}}) {
    std::abort();
  }
  if (leftovers() != 0) std::abort();
  PS_Scene().clear();
  // The geometry an opening brought leaves the store with the input, so that
  // nothing of one input is alive when the leak check after another looks.
  std::vector<std::string> brought;
  for (const ID_ptr& p : GEOMETRY_MANAGER::MainStore()->ListAll())
    if (stored.count(p->Identifier()) == 0) brought.push_back(p->Name());
  for (const std::string& name : brought) KV_UtilDeleteGeoObject(name.c_str());
  return 0;
}
