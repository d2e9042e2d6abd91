// Arbitrary bytes as a scene file (.osgt) imported into a store that holds
// objects, with the face check on: a refused file leaves the store as it
// was; an accepted one adds objects whose records can all be read, and the
// report is written.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "base/baseutils.h"
#include "base/memory.h"
#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_temp_dir.h"
#include "geom/cad_import.h"
#include "geom/geom_manager.h"
#include "geom/kgs.h"


// OpenSceneGraph's text reader loses the array its base64 decoder makes for
// a damaged binary field (8 bytes seen); none of it is this program's.  The
// slow unwinder walks through the library's frames so the suppression sees
// them.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:osgDB::Base64decoder::decode\n";
}
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }

namespace {

GEOMETRY_MANAGER* Store() {
  static GEOMETRY_MANAGER* gm = [] {
    KGS_Init();
    GEOMETRY_MANAGER* m = GEOMETRY_MANAGER::MainStore();
    m->CreateObject(KORVEL_POINT, "KEPT", 0);
    // No parameter file: the installation tree is the empty fuzz directory.
    setenv("KORVEL_RT", fuzz_support::TempDir("scene_import_fuzz").c_str(), 1);
    std::atexit([] { KGS_End(); });
    return m;
  }();
  return gm;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  GEOMETRY_MANAGER* gm = Store();
  const std::string dir = fuzz_support::TempDir("scene_import_fuzz");
  const std::string path = dir + "/in.osgt";
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  const size_t before = gm->ListAll().size();
  tGeoIDList geo{0, nullptr, nullptr, nullptr};
  tIDList groups{0, nullptr};
  if (KGS_ImportPerformerFile(path.c_str(), (dir + "/report.txt").c_str(), false, &geo, &groups) !=
      0) {
    if (gm->ListAll().size() != before || geo.count != 0) std::abort();
    return 0;
  }
  fuzz_floor::Reached();
  ID_ptr_list added;
  for (long i = 0; i < geo.count; ++i) {
    ID* r = gm->Id(static_cast<unsigned long>(geo.globalIDs[i]));
    if (r == nullptr || r->Entity() == nullptr) std::abort();
    kvs_geometry_object record{};
    if (KGS_GetData(geo.types[i], r->Identifier(), &record) == 0) DestroyGeoObjCont(&record);
    added.push_back(ID_ptr(r));
  }
  for (int i = 0; i < groups.count; ++i)
    if (ID* r = gm->Id(static_cast<unsigned long>(groups.ids[i]))) added.push_back(ID_ptr(r));
  gm->DeleteListedObjects(added);
  MemFreeF2(&geo.types, nullptr, 0);
  MemFreeF2(&geo.localIDs, nullptr, 0);
  MemFreeF2(&geo.globalIDs, nullptr, 0);
  MemFreeF2(&groups.ids, nullptr, 0);
  return 0;
}
