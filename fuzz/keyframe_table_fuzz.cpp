// Bytes as a trial key-frame table, read by AC_ReadKeyFrameTable through
// the csv table.  A table without rows must raise code 63 with its path;
// otherwise every entry must name a row of the table, and the key-frame
// table interpreted from the same file must hold the same entries.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

#include "dbbmotsim/BaseException.h"
#include "dbbmotsim/CsvTable.h"
#include "dbbmotsim/KeyFrameInterpretation.h"
#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& dir = fuzz_support::UseQuietTempDir("keyframe_table");
  const std::string file = dir + "/keyframes.csv";
  fuzz_support::WriteFile(file, std::string(reinterpret_cast<const char*>(data), size));
  const NSAnimCore::CsvTable csv(file, "");
  std::map<std::string, int> table;
  try {
    AC_ReadKeyFrameTable(file, table);
  } catch (const NSAnimCore::BaseException& e) {
    if (e.getErrorCode() != 63 || e.getMessage() != file || csv.getNumRows() != 0) std::abort();
    return 0;
  }
  fuzz_floor::Reached();
  if (csv.getNumRows() <= 0 || table.size() > static_cast<size_t>(csv.getNumRows())) std::abort();
  NSAnimCore::KeyFrameIdentification id;
  id.importFunction = "TRIAL_KEY_FRAME_TABLE";
  AC_InterpretKeyFrames(id, 100, file);
  if (AC_GetKeyFrameTable() != table) std::abort();
  return 0;
}
