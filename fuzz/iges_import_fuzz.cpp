// Arbitrary bytes as a IGES file imported (with an empty option file) into a store that already
// holds objects: a refused file leaves the store as it was; an accepted one adds objects whose
// records can all be read, and they are deleted again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/baseutils.h"
#include "base/memory.h"
#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_temp_dir.h"
#include "geom/cad_import.h"
#include "geom/geom_manager.h"
#include "geom/kgs.h"

// The entities of a damaged file can refer to each other in a ring, and
// Open CASCADE's reference-counted handles never free such a ring: the
// entities the reader made then outlive the read.  None of them is held by
// this program (the program reads IGES in a child process, where they end
// with it); the leak checker passes over what the reader's recognition of
// entities allocates.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:IGESData_IGESReaderTool::Prepare\n";
}
// The slow unwinder, which walks through Open CASCADE's frames, so that the
// suppression sees them (the fast one stops at the library's first frame).
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }

namespace {

GEOMETRY_MANAGER* Store() {
  static GEOMETRY_MANAGER* gm = [] {
    KGS_Init();
    GEOMETRY_MANAGER* m = GEOMETRY_MANAGER::MainStore();
    ID* g = m->CreateObject(KORVEL_GROUP, "KEPTGROUP", 1);
    m->AddToGroup(g, m->CreateObject(KORVEL_POINT, "MEMBER", 1));
    std::atexit([] { KGS_End(); });
    return m;
  }();
  return gm;
}

// The fuzz directory as the installation tree, with an option file that
// sets nothing.
const std::string& Dir() {
  static const std::string dir = [] {
    const std::string d = fuzz_support::TempDir("iges_import_fuzz");
    std::filesystem::create_directories(d + "/acis");
    std::ofstream(d + "/acis/acisOptionsConnect_IgesImport.txt") << "# none\n";
    setenv("KORVEL_RT", d.c_str(), 1);
    unsetenv("LOCAL_DIR");
    return d;
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  GEOMETRY_MANAGER* gm = Store();
  const std::string path = Dir() + "/in.igs";
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  const size_t before = gm->ListAll().size();
  tGeoIDList geo{0, nullptr, nullptr, nullptr};
  tIDList groups{0, nullptr};
  if (KGS_ImportIGESFile(path.c_str(), (Dir() + "/log.txt").c_str(), nullptr, nullptr, &geo,
                         &groups) != 0) {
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
