// Arbitrary bytes as a file of the motion interface's trajectory store
// through the file kind detection and the trajectory loader, with the
// geometry store started.  Every answer is a result code; a refused file
// leaves no record and no point object behind, an accepted one is released
// with its point objects.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/core/kvdisplay.h"
#include "app/core/kvgraphadmin.h"
#include "app/geometry/kvgeoobj.h"
#include "app/motion/simulator.h"
#include "base/memory.h"
#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_support.h"
#include "geom/kgs.h"
#include "graphic/kdsinit.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

std::string g_file;

long Objects() {
  long n = 0;
  KGS_GetNumObjectsOfTypeAndLayer(GT_ALL, -1, &n);
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_support::UseRepositoryInstallation("motion_trajectory_file");
  // The environment the point objects read are shown in.
  if (KVS_Init() != KVSERR_OK || KDS_Init(0) != 0 || KV_GraphAdminInit() != 0 || KGS_Init() != 0 ||
      KV_DisplayInstall() != 0)
    std::abort();
  // The marker list needs its extension; the other kinds ignore it.
  g_file = fuzz_support::TempDirPath() + "/input.ift";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* f = std::fopen(g_file.c_str(), "wb");
  if (!f) std::abort();
  if (size > 0) std::fwrite(data, 1, size, f);
  std::fclose(f);
  int kind = 0, frames = 0, count = 0, index = 0;
  const int detected =
      TrajAdmin_DetectFileKind(g_file.c_str(), &kind, &frames, &count, &index, nullptr);
  if (detected != 0 && detected != 10 && detected != 11 && detected != 27) std::abort();
  const long before = Objects();
  int n = -1;
  tTrajectory** records = nullptr;
  const int rc = KV_TrajAdminLoadTrajectories(g_file.c_str(), &n, &records);
  if (rc != 0 && rc != 22) {
    if (n != 0 || records || Objects() != before) std::abort();
    return 0;
  }
  fuzz_floor::Reached();
  for (int i = 0; i < n; ++i) {
    tTrajectory* t = records[i];
    for (int j = 0; j < t->numSupportPoints; ++j)
      if ((t->format == 2 || t->format == 4) && t->suppPtList[j].pointUsed)
        KV_UtilDeleteGeoObject(t->suppPtList[j].name);
    KV_TrajAdminFreeTrajectory(&records[i]);
  }
  MemFreeF2(&records, __FILE__, __LINE__);
  if (Objects() != before) std::abort();
  return 0;
}
