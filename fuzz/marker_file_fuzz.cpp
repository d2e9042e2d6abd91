// Feeds arbitrary bytes as a marker file: the reader gives 0 with a posture
// name and markers, or 1 with an empty list; the list is always released.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "base/str.h"
#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_temp_dir.h"
#include "misc/tools/kv_utils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& dir = fuzz_support::TempDir("marker");
  {
    std::ofstream out(dir + "/input.mrk", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  tMarkerList list{};
  char* posture = nullptr;
  const int rc = KVutils_ReadVordaxMRKFile(dir.c_str(), "input", &list, &posture);
  if (rc == 0) {
    if (posture == nullptr || posture[0] == '\0' || list.count <= 0) std::abort();
    fuzz_floor::Reached();
  } else if (rc != 1 || list.count != 0 || posture != nullptr) {
    std::abort();
  }
  const double angles[3] = {10, 20, 30}, centre[3] = {1, 2, 3};
  KVutils_CorrectVORDAXGlobalCoords(&list, angles, centre);
  KVutils_DestroyMarkerListCont(&list);
  StrFree(&posture);
  return 0;
}
