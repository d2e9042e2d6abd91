// Arbitrary bytes as a modification file of the geometry undo, replayed by
// KV_AutosaveRestoreMod into a store holding a group and three points shown
// in environment 1; then the same bytes through the object and colour
// record readers alone.  Every answer is 0 or 1 (8 only without memory),
// nothing crashes or leaks, and the store stays consistent: every object
// of the store has its display object and every display object its store
// object.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/core/kvdisplay.h"
#include "app/core/kvgraphadmin.h"
#include "app/geometry/deletegeo.h"
#include "app/geometry/georec.h"
#include "app/geometry/geoundo.h"
#include "app/geometry/kvgeoobj.h"
#include "base/cm_interface.h"
#include "base/memory.h"
#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_support.h"
#include "geom/kgs.h"
#include "graphic/kdsinit.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

int g_env = 0;
std::string g_file;

void Scene() {
  if (KV_ClearEnvironment(g_env) != 0) std::abort();
  long group = 0;
  if (KV_CreateGeoGroup("G_FUZZ", nullptr, &group) != 0) std::abort();
  for (const char* name : {"P1", "P2", "P3"}) {
    ScopedGeoObject p;
    p.r.type = GT_POINT;
    p.r.data.point = t3DPoint{1, 2, 3};
    long global = 0, local = 0;
    if (KV_UtilCreateGeoObjectWithNameOnAnyLayer(&p.r, 0, &global, &local, name, 0) != 0)
      std::abort();
  }
  KV_AddElementToGeoGroup("P3", group);
}

// Store and display in step, type by type.
void CheckConsistent() {
  for (long type = GT_POINT; type <= GT_SPHERE; ++type) {
    long objects = 0;
    if (KGS_GetNumObjectsOfTypeAndLayer(type, -1, &objects) != 0) std::abort();
    int shown = 0;
    int* graphs = nullptr;
    if (KV_GraphAdminGetAllEnvObjGraphIDs(g_env, static_cast<int>(type), &shown, &graphs) != 0)
      std::abort();
    MemFreeF2(&graphs, __FILE__, __LINE__);
    if (shown != objects) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_support::UseRepositoryInstallation("geo_modfile");
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
  if (KVS_Init() != KVSERR_OK || KDS_Init(0) != 0 || KV_GraphAdminInit() != 0 || KGS_Init() != 0 ||
      KV_DisplayInstall() != 0 || KV_GraphAdminGetEnvironmentGraphID(1, &g_env) != 0)
    std::abort();
  g_file = fuzz_support::TempDirPath() + "/input.mod";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Scene();
  FILE* f = std::fopen(g_file.c_str(), "wb");
  if (!f) std::abort();
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  const int rc = KV_AutosaveRestoreMod(g_file.c_str());
  if (rc != 0 && rc != 1 && rc != 8) std::abort();
  if (KV_GeoUndoIsOpen()) std::abort();
  CheckConsistent();
  if (rc == 0) fuzz_floor::Reached();

  f = std::fopen(g_file.c_str(), "rb");
  kvs_geometry_object record{};
  const int object = KV_GeoObjRead(&record, f);
  if (object != 0 && object != 1) std::abort();
  if (object == 0) DestroyGeoObjCont(&record);
  std::rewind(f);
  ColorMaterial* material = nullptr;
  const int colour = KV_GeoColRead(&material, f);
  if (colour != 0 && colour != 1 && colour != 8) std::abort();
  if (material) CM_Destroy(&material);
  std::fclose(f);
  return 0;
}
