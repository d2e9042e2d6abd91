// Arbitrary bytes as a delimited trajectory table with an import format
// description taken from the first five bytes (flags: 1 time column, 2 the
// dropout label "0", 4 ignore prefix, 8 decimal comma; headlines; names
// line; frame-rate line; column delimiter), through the file kind
// detection and the table import without dialogs.  Every answer is a result
// code; a refused table leaves no record and no point object behind.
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
#include "base/str.h"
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
  fuzz_support::UseRepositoryInstallation("trajectory_table");
  // The environment the point objects read are shown in.
  if (KVS_Init() != KVSERR_OK || KDS_Init(0) != 0 || KV_GraphAdminInit() != 0 || KGS_Init() != 0 ||
      KV_DisplayInstall() != 0)
    std::abort();
  g_file = fuzz_support::TempDirPath() + "/input.csv";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  tImportFormatDesc* d = TrajAdmin_New_ImportFormatDesc();
  if (!d) std::abort();
  d->timestamps = data[0] & 1;
  if (data[0] & 2) d->dropoutLabel = StrNewF2("0", __FILE__, __LINE__);
  d->ignorePrefix = (data[0] & 4) ? 1 : 0;
  d->decimalDelimiter = (data[0] & 8) ? 1 : 0;
  d->headlines = data[1] % 16;
  d->namesLine = data[2] ? data[2] % 16 : -1;
  d->frameRateLine = data[3] ? data[3] % 16 : -1;
  d->nameDelimiter = ':';
  d->columnDelimiter = static_cast<char>(data[4]);
  FILE* f = std::fopen(g_file.c_str(), "wb");
  if (!f) std::abort();
  std::fwrite(data + 5, 1, size - 5, f);
  std::fclose(f);
  int kind = 0, frames = 0, count = 0, position = 0;
  const int detected =
      TrajAdmin_DetectFileKind(g_file.c_str(), &kind, &frames, &count, &position, d);
  TrajAdmin_Free_ImportFormatDesc(&d);
  if (detected != 0 || kind != 5) return 0;
  if (count < 1 || count > 99 || frames < 1 || position < 1) std::abort();
  const long before = Objects();
  int n = -1;
  tTrajectory** records = nullptr;
  const int rc = TrajAdmin_ImportTable(g_file.c_str(), TrajAdmin_GetImportFormat(position), count,
                                       frames, 1, 1, frames, &n, &records);
  if (rc != 0) {
    if (n != 0 || records || Objects() != before) std::abort();
    return 0;
  }
  fuzz_floor::Reached();
  if (n != count) std::abort();
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < records[i]->numSupportPoints; ++j)
      KV_UtilDeleteGeoObject(records[i]->suppPtList[j].name);
    KV_TrajAdminFreeTrajectory(&records[i]);
  }
  MemFreeF2(&records, __FILE__, __LINE__);
  if (Objects() != before) std::abort();
  return 0;
}
