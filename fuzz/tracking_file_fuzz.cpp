// Arbitrary bytes as a tracking file (first byte even) or as a marker list
// with one point file (first byte odd; the list ends at the first NUL byte,
// the point file follows it), through the importers without dialogs.  Every
// answer is a result code; a refused file leaves no record and no point
// object behind.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

std::string g_dir;

long Objects() {
  long n = 0;
  KGS_GetNumObjectsOfTypeAndLayer(GT_ALL, -1, &n);
  return n;
}

void Write(const std::string& path, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  if (size > 0) std::fwrite(data, 1, size, f);
  std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_support::UseRepositoryInstallation("tracking_file");
  // The environment the point objects read are shown in.
  if (KVS_Init() != KVSERR_OK || KDS_Init(0) != 0 || KV_GraphAdminInit() != 0 || KGS_Init() != 0 ||
      KV_DisplayInstall() != 0)
    std::abort();
  g_dir = fuzz_support::TempDirPath();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const long before = Objects();
  int n = -1;
  tTrajectory** records = nullptr;
  int rc = 0;
  if (data[0] % 2 == 0) {
    const std::string path = g_dir + "/input.trk";
    Write(path, data + 1, size - 1);
    rc = TrajAdmin_ImportTrackingFile(path.c_str(), &n, &records, 0, 0);
  } else {
    const auto* nul = static_cast<const uint8_t*>(std::memchr(data + 1, 0, size - 1));
    const size_t listSize = nul ? static_cast<size_t>(nul - data - 1) : size - 1;
    Write(g_dir + "/list.ift", data + 1, listSize);
    const size_t rest = nul ? size - 1 - listSize - 1 : 0;
    Write(g_dir + "/list1.inp", nul ? nul + 1 : data, rest);
    rc = TrajAdmin_ImportMarkerList((g_dir + "/list.ift").c_str(), &n, &records);
  }
  if (rc != 0) {
    if (n != 0 || records || Objects() != before) std::abort();
    return 0;
  }
  fuzz_floor::Reached();
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < records[i]->numSupportPoints; ++j)
      if (records[i]->suppPtList[j].pointUsed)
        KV_UtilDeleteGeoObject(records[i]->suppPtList[j].name);
    KV_TrajAdminFreeTrajectory(&records[i]);
  }
  MemFreeF2(&records, __FILE__, __LINE__);
  if (Objects() != before) std::abort();
  return 0;
}
