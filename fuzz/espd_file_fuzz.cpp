// Arbitrary bytes as a seat and pedal data file through the window's load
// step and as a displacement/force table through the curve import, on the
// program's dialog.  Each gives 0 or 10120 and nothing crashes; a file that
// loads exports again (or, for a mesh name with a comma, is refused without
// a file written), and what it exports loads.  Nobody answers the
// message boxes (they take their default button).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include "korvel_source_dir.h"

#include "app/autonomy/seatpedalexport.h"
#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_temp_dir.h"
#include "platform/dialog/dm.h"

namespace {

bool SetUp() {
  static bool ready = [] {
    if (!DM_Initialize(nullptr, nullptr, 0)) return false;
    const std::string path = std::string(KORVEL_SOURCE_DIR) + "/runtime/dialog/korvel.dlg";
    return DM_LoadDialog(path.c_str(), 0) != 0;
  }();
  return ready;
}

bool MeshHoldsComma() {
  for (const char* entry : {"GB_Pedal.GB_InitialPedalPosition.ET_Filename",
                            "GB_Pedal.GB_FinalPedalPosition.ET_Filename"}) {
    const DM_ID id = DM_PathToID(0, (std::string("W_KV_ExportSeatAndPedalData.") + entry).c_str());
    DM_Value v{};
    v.type = DT_string;
    if (id && DM_GetValue(id, DMA_content, 0, &v, 0) && v.value.string &&
        std::strchr(v.value.string, ',') != nullptr)
      return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!SetUp()) return 0;
  static const std::string dir = fuzz_support::TempDir("espd");
  const std::string in = dir + "/in.csv", out = dir + "/out.csv";
  std::FILE* f = std::fopen(in.c_str(), "wb");
  if (!f) std::abort();
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  const int rc = KV_ESPDLoadStep(in.c_str());
  if (rc != 0 && rc != 10120) std::abort();
  if (rc == 0) {
    fuzz_floor::Reached();
    std::remove(out.c_str());
    // A mesh name read from a line separated by ";" may hold a comma, which
    // the export refuses (10122) without writing anything.
    const int exported = KV_ESPDExportStep(out.c_str());
    if (exported == 10122) {
      if (!MeshHoldsComma() || std::fopen(out.c_str(), "rb") != nullptr) std::abort();
    } else if (exported != 0 || KV_ESPDLoadStep(out.c_str()) != 0) {
      std::abort();
    }
  }
  const int imported = KV_ESPDImportStep(in.c_str());
  if (imported != 0 && imported != 10120) std::abort();
  return 0;
}
