// Bytes as the input file of a VDA-FS import with the shipped message file
// and a temporary directory of its own, into a store that already holds
// objects.  The import must give a result, a file it refuses must leave
// the store as it was, every object it made must be readable, and no file
// of the run may stay in the temporary directory.
#include <dirent.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/baseutils.h"
#include "base/memory.h"
#include "base/sanitizer.h"
#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_temp_dir.h"
#include "geom/geom_manager.h"
#include "geom/kgs.h"
#include "geom/vdafs_import.h"
#include "korvel_source_dir.h"

#if KORVEL_ASAN
#include <sanitizer/lsan_interface.h>
#endif

namespace {

bool Empty(const std::string& dir) {
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return false;
  bool empty = true;
  while (dirent* e = readdir(d))
    if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") empty = false;
  closedir(d);
  return empty;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& dir = fuzz_support::TempDir("vdafs_import");
  static const std::string tmp = [&] {
    const std::string t = dir + "/tmp";
    std::filesystem::create_directory(t);
    setenv("TMP_DIR", t.c_str(), 1);
    setenv("HEADER", (std::string(KORVEL_SOURCE_DIR) + "/runtime/vda").c_str(), 1);
    // The store stays for the whole run and holds what a first import of a
    // shipped seed made; it goes when the process ends, so that what it
    // holds is freed before the leak checker of a sanitizer build looks.
    // The leak checks after each input do not count it: Open CASCADE's
    // arrays point at their storage only from before its start, so the
    // checker takes the storage of the live B-spline objects for lost.
#if KORVEL_ASAN
    __lsan_disable();
#endif
    static GEOMETRY_MANAGER* const store = GEOMETRY_MANAGER::Exemplar("korvel.jou");
    std::atexit([] { store->Lose(); });
    const std::string seed =
        std::string(KORVEL_SOURCE_DIR) + "/fuzz/corpus/vdafs_import_fuzz/curves.vda";
    tGeoIDList geo{};
    tIDList ids{};
    int reserved = 0;
    KGS_ImportVDAFSFile(seed.c_str(), (dir + "/seed.txt").c_str(), &geo, &ids, &reserved);
    MemFreeF2(reinterpret_cast<void**>(&geo.types), __FILE__, __LINE__);
    MemFreeF2(reinterpret_cast<void**>(&geo.localIDs), __FILE__, __LINE__);
    MemFreeF2(reinterpret_cast<void**>(&geo.globalIDs), __FILE__, __LINE__);
    MemFreeF2(reinterpret_cast<void**>(&ids.ids), __FILE__, __LINE__);
#if KORVEL_ASAN
    __lsan_enable();
#endif
    return t;
  }();
  const std::string input = dir + "/input.vda", report = dir + "/report.txt";
  std::ofstream(input, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  tGeoIDList geo{};
  tIDList ids{};
  int reserved = -1;
  const std::size_t before = GEOMETRY_MANAGER::Exemplar("korvel.jou")->ListAll().size();
  GEOMETRY_MANAGER::Exemplar("korvel.jou")->Lose();
  const int rc = KGS_ImportVDAFSFile(input.c_str(), report.c_str(), &geo, &ids, &reserved);
  const bool refused =
      rc == KGS_VDAFS_UNREADABLE || rc == KGS_VDAFS_PARTIAL || rc == KGS_VDAFS_EMPTY;
  if ((rc != 0 && rc != 1 && !refused) || reserved != 0) {
    std::fprintf(stderr, "rc %d\n", rc);
    std::abort();
  }
  // A refused file adds nothing.
  if (refused) {
    const std::size_t after = GEOMETRY_MANAGER::Exemplar("korvel.jou")->ListAll().size();
    GEOMETRY_MANAGER::Exemplar("korvel.jou")->Lose();
    if (after != before || geo.count != 0 || ids.count != 0) {
      std::fprintf(stderr, "refused (%d) but the store changed\n", rc);
      std::abort();
    }
  }
  if (!Empty(tmp)) {
    std::fprintf(stderr, "left\n");
    std::abort();
  }
  for (long i = 0; i < geo.count; ++i) {
    kvs_geometry_object record{};
    const long got =
        KGS_GetData(geo.types[i], static_cast<unsigned long>(geo.globalIDs[i]), &record);
    DestroyGeoObjCont(&record);
    if (got != 0 && got != 3003) {
      std::fprintf(stderr, "type %ld: %ld\n", geo.types[i], got);
      std::abort();
    }
  }
  // The objects and groups of this run go again, so that the store keeps
  // its size.
  for (long i = 0; i < geo.count; ++i)
    KGSU_DeleteByIndex(static_cast<unsigned long>(geo.globalIDs[i]));
  for (int i = 0; i < ids.count; ++i) KGSU_DeleteByIndex(static_cast<unsigned long>(ids.ids[i]));
  MemFreeF2(reinterpret_cast<void**>(&geo.types), __FILE__, __LINE__);
  MemFreeF2(reinterpret_cast<void**>(&geo.localIDs), __FILE__, __LINE__);
  MemFreeF2(reinterpret_cast<void**>(&geo.globalIDs), __FILE__, __LINE__);
  MemFreeF2(reinterpret_cast<void**>(&ids.ids), __FILE__, __LINE__);
  fuzz_floor::Reached();
  return 0;
}
