// Bytes as a trajectory export of the tracker-based adjustment, or, by the
// first byte, as the adjustment's parameter file or a body-builder log.
// The readers give codes of their tables only; a loaded set holds ten
// trackers with one frame per data line each, a failed load an empty set.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_temp_dir.h"
#include "misc/anthro/adjust/anthro_adjust.h"
#include "misc/anthro/adjust/tracker_info.h"
#include "misc/anthro/start_bb.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::string& dir = fuzz_support::TempDir("trajectory");
  const int kind = data[0] % 4;
  const std::string file = dir + (kind == 2 ? "/B0.LOG" : "/input");
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
  }
  if (kind == 1) {
    anthroadjust::tAdjustDefaults d;
    const long rc = anthroadjust::readAdjustDefaults(&d, file.c_str());
    if (rc != 0 && rc != 2) std::abort();
    if (rc == 0) {
      fuzz_floor::Reached();
      if (d.maxPasses < 1 || d.halfWidthHands < 0 || d.halfWidthOthers < 0) std::abort();
      for (const auto& s : d.switches)
        if (!s.x && !s.y && !s.z) std::abort();
    }
    return 0;
  }
  if (kind == 2) {
    const int rc = KV_StartBBLogFileRead((dir + "/B0.bodydims").c_str());
    (void)rc;  // any number the log holds, 202 for none
    fuzz_floor::Reached();
    return 0;
  }
  const long rc = ANTHROADJUST_LoadTrajectories(file.c_str());
  const auto& set = anthroadjust::trackerSet();
  if (rc == 0) {
    fuzz_floor::Reached();
    if (set.size() != 10) std::abort();
    const size_t frames = set[0].getFrameCount();
    if (frames < 1) std::abort();
    for (const TrackerInfo& t : set)
      if (t.getFrameCount() != frames) std::abort();
  } else {
    if (rc != 9 || !set.empty()) std::abort();
  }
  return 0;
}
