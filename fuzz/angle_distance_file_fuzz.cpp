// Arbitrary bytes as an angle analysis file and as a distance analysis
// description file through their readers, on the program's dialog with the
// kernel and the geometry store started.  The first byte chooses the
// reader, the rest is the file.  Each reader answers 0, 13 or 83 and, when
// it refuses the file, leaves its table as it was.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/analysis/angleana.h"
#include "app/analysis/distana.h"
#include "app/core/appcntxt.h"
#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_support.h"
#include "geom/kgs.h"
#include "graphic/bdm.h"
#include "ngkernel/flat_interface/kvs.h"
#include "platform/dialog/dm.h"

namespace {

std::string g_file;
DM_ID g_dialog = 0;

std::string Cell(const char* table, int row, int column) {
  const char* t = BdmGetStringIdx(DM_DialogPathToID(g_dialog, 0, table), DMA_content, row, column);
  return t ? t : "";
}
int Rows(const char* table) {
  return static_cast<int>(BdmGetInteger(DM_DialogPathToID(g_dialog, 0, table), DMA_rowcount, 0));
}

// One data set and one pair that the refused files must leave.
void Fill() {
  KV_AngleAnaReset();
  if (KV_AngleAnaAppend("KEEP", "[1; 0; 0]", "[0; 1; 0]") != 0) std::abort();
  KV_DistAnaClearTable();
  if (KV_DistAnaInsert("KEEP", "FROM", "TO") != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_support::UseRepositoryInstallation("angle_distance_file");
  if (!DM_Initialize(nullptr, nullptr, 0)) std::abort();
  g_dialog =
      DM_LoadDialog((fuzz_support::RepositoryRoot() + "/runtime/dialog/korvel.dlg").c_str(), 0);
  if (!g_dialog || KV_InitEventHandling() != 0 || KVS_Init() != KVSERR_OK || KGS_Init() != 0)
    std::abort();
  g_file = fuzz_support::TempDirPath() + "/input.txt";
  Fill();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  FILE* f = std::fopen(g_file.c_str(), "wb");
  if (!f) std::abort();
  if (size > 1) std::fwrite(data + 1, 1, size - 1, f);
  std::fclose(f);
  if (data[0] % 2 == 0) {
    const int count = KV_AngleAnaCount();
    const std::string name = Cell("W_KV_AngleAna.TF_AngleAna", 2, 1);
    const int rc = KV_AngleAnaReadFile(g_file.c_str());
    if (rc != 0 && rc != 13 && rc != 83) std::abort();
    if (rc != 0 && (KV_AngleAnaCount() != count || Cell("W_KV_AngleAna.TF_AngleAna", 2, 1) != name))
      std::abort();
    if (rc == 0) fuzz_floor::Reached(), Fill();
  } else {
    const int rows = Rows("W_KV_Distance.TF_Distance");
    const std::string name = Cell("W_KV_Distance.TF_Distance", 2, 1);
    const int rc = KV_DistAnaReadFile(g_file.c_str());
    if (rc != 0 && rc != 13 && rc != 83) std::abort();
    if (rc != 0 && (Rows("W_KV_Distance.TF_Distance") != rows ||
                    Cell("W_KV_Distance.TF_Distance", 2, 1) != name))
      std::abort();
    if (rc == 0) fuzz_floor::Reached(), Fill();
  }
  return 0;
}
