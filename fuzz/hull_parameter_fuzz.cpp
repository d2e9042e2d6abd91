// Feeds arbitrary bytes as a hull-polygon parameter file to readParameter,
// then merges two overlapping squares with whatever was read.  Reading never
// fails; the merge either gives an outline or leaves it empty.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "fuzz/fuzz_floor.h"
#include "misc/sight/hull_polygons.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  HullPolygons hull;
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  hull.readParameter(in);
  fuzz_floor::Reached();
  const t3DVector z{0, 0, 1};
  hull.addPolygons({{{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0, 0, 0}},
                    {{1, 1, 0}, {3, 1, 0}, {3, 3, 0}, {1, 3, 0}, {1, 1, 0}}},
                   &z);
  return 0;
}
