// Feeds arbitrary bytes as a cognitive settings file to the mode-0 reader
// (and the same bytes to the mode-1 reader).  Each gives 0 or its code; a
// stored polyline never holds fewer than three vertices.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "fuzz/fuzz_floor.h"
#include "misc/sight/cognitive_sight.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (auto mode : {DidezuduSettingsBase::READ_ALL, DidezuduSettingsBase::READ_VISUAL_FIELDS}) {
    std::istringstream in(text);
    tLongMap longs;
    tDoublesMap doubles;
    tPolylineMap polylines;
    const long code =
        DidezuduSettingsBase::readParameterSettings(in, mode, polylines, &longs, &doubles);
    if (code != 0 && code != -1 && code != 10) std::abort();
    for (const auto& p : polylines)
      if (p.second.size() < 3) std::abort();
    if (mode == DidezuduSettingsBase::READ_VISUAL_FIELDS && !(longs.empty() && doubles.empty()))
      std::abort();
  }
  fuzz_floor::Reached();
  return 0;
}
