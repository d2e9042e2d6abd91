// Arbitrary bytes as the car entry's path file ("%KORVEL_RT%/MotionInfo"),
// read by KV_CarEntryReadPath with the body points of the standard Man as
// the names it accepts.  A refused file leaves the path empty; an accepted
// one has n >= 1 body points of at most 31 characters, each known to the
// manikin, with one position per sample time.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/motion/carentry.h"
#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_support.h"
#include "ngkernel/flat_interface/kvs.h"
#include "testsupport/kvs_typology_manikin.h"

namespace {

long g_man = 0;

bool Known(const char* name, void*) {
  long id = 0;
  return KVS_MapName2Id(g_man, MPM_BODYPOINT, name, &id) == KVSERR_OK;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_support::UseRepositoryInstallation("motion_info");
  if (KVS_Init() != KVSERR_OK || korvel_test::CreateTypologyManikin("Man", &g_man) != KVSERR_OK)
    std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  tCarEntryPath path;
  if (!KV_CarEntryReadPath(text, Known, nullptr, &path)) {
    if (!path.times.empty() || !path.names.empty() || !path.positions.empty()) std::abort();
    return 0;
  }
  fuzz_floor::Reached();
  if (path.names.empty() || path.times.empty() || path.positions.size() != path.names.size())
    std::abort();
  for (std::size_t i = 0; i < path.names.size(); ++i) {
    if (path.names[i].empty() || path.names[i].size() > 31 ||
        !Known(path.names[i].c_str(), nullptr))
      std::abort();
    if (path.positions[i].size() != path.times.size()) std::abort();
  }
  return 0;
}
