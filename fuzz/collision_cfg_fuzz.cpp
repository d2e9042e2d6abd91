// Feeds arbitrary bytes as the collision check's configuration file to its
// reader.  Every input gives a status (0, 392 or 394) and a part list that
// is empty exactly for 394, sorted by identifier, each part once within
// 0 to 62 and named by its generic name; the reader never reads past the
// input (it gets an exact copy on the heap).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "base/korvelpartnames.h"
#include "fuzz/fuzz_floor.h"
#include "miscgeom/collisionsutil.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::unique_ptr<char[]> copy(new char[size > 0 ? size : 1]);
  if (size > 0) std::memcpy(copy.get(), data, size);
  std::vector<CollisionPart> parts;
  const int status = readCollisionConfig(copy.get(), size, parts);
  if (status != 0 && status != 392 && status != 394) std::abort();
  if ((status == 394) != parts.empty()) std::abort();
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (parts[i].id < 0 || parts[i].id > 62) std::abort();
    if (i > 0 && parts[i - 1].id >= parts[i].id) std::abort();
    if (getIDByGenericPartName(parts[i].name.c_str()) != parts[i].id) std::abort();
  }
  if (status != 394) fuzz_floor::Reached();
  return 0;
}
