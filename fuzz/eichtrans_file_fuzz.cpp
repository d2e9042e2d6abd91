// Feeds arbitrary bytes as a calibration transform file through the load
// callback of the calibration transform window, on the program's dialog:
// every load gives 0 or a message number, and on every failure both point
// tables hold what they held before.  Nobody answers the message boxes (no
// answerer: they take their default button).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include "korvel_source_dir.h"

#include "app/vehicle/eichtrans.h"
#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_temp_dir.h"
#include "graphic/bdm.h"
#include "platform/dialog/dm.h"

namespace {

DM_ID g_dialog = 0;

DM_ID Table(int set) {
  return DM_DialogPathToID(g_dialog, 0,
                           set == 0 ? "W_KV_EichTransform.GB_WorldCoord.TF_Coord"
                                    : "W_KV_EichTransform.GB_MeasCoord.TF_Coord");
}

// The tables' cells as one text.
std::string Contents() {
  std::string text;
  for (int set = 0; set < 2; ++set) {
    DM_ID t = Table(set);
    const int rows = static_cast<int>(BdmGetInteger(t, DMA_rowcount, 0));
    text += std::to_string(rows) + ";";
    for (int row = 2; row <= rows; ++row)
      for (int col = 1; col <= 4; ++col) {
        const char* cell = BdmGetStringIdx(t, DMA_content, row, col);
        text += cell ? cell : "";
        text += ",";
      }
  }
  return text;
}

// Three points in each table, to be kept on failure.
void Fill() {
  for (int set = 0; set < 2; ++set) {
    DM_ID t = Table(set);
    BdmSetInteger(t, DMA_rowcount, 0, 4);
    for (int row = 2; row <= 4; ++row)
      for (int col = 1; col <= 4; ++col)
        BdmSetStringIdx(t, DMA_content, row, col, std::to_string(row * 10 + col).c_str());
  }
}

bool SetUp() {
  static bool ready = [] {
    if (!DM_Initialize(nullptr, nullptr, 0)) return false;
    const std::string path = std::string(KORVEL_SOURCE_DIR) + "/runtime/dialog/korvel.dlg";
    g_dialog = DM_LoadDialog(path.c_str(), 0);
    if (!g_dialog || !Table(0) || !Table(1)) return false;
    Fill();
    return true;
  }();
  return ready;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!SetUp()) return 0;
  const std::string file = fuzz_support::TempDir("eichtrans") + "/in.txt";
  if (std::FILE* f = std::fopen(file.c_str(), "wb")) {
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
  } else {
    return 0;
  }
  const std::string before = Contents();
  const int rc = KV_EichTransLoadFile(file.c_str());
  if (rc != 0 && rc != 1 && rc != 83 && rc != 399) std::abort();
  if (rc != 0 && Contents() != before) std::abort();
  if (rc == 0) {
    fuzz_floor::Reached();
    Fill();  // the kept points again for the next input
  }
  return 0;
}
