// Arbitrary bytes as the list file of a master list of postures; every
// listed name is then asked for (a few definition files exist, the other
// names have none).  Reading must fail cleanly, never crash or loop.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_support.h"
#include "ngkernel/model_foundation/base_mechanisms/io/base_exception.h"
#include "ngkernel/model_foundation/base_mechanisms/io/master_list.h"
#include "ngkernel/model_foundation/base_mechanisms/io/path_map.h"
#include "ngkernel/model_foundation/manikin/posture.h"

namespace {

using namespace NSModelFoundation;

std::string g_dir;

const char kPosture[] =
    "<KORVELModelNode><VersionInfoNode VERSION=\"0\" REVISION=\"0\" PATCHLVL=\"0\"/>"
    "<BPosture><BDOFBackup-double-><MDOFInfo Name=\"KneeL-y\" Value=\"0.25\"/>"
    "</BDOFBackup-double-></BPosture></KORVELModelNode>";
const char kLimits[] =
    "<KORVELModelNode><VersionInfoNode VERSION=\"0\" REVISION=\"0\" PATCHLVL=\"0\"/>"
    "<BPostureLimits><BDOFBackup-DOFInterval-/></BPostureLimits></KORVELModelNode>";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_dir = fuzz_support::UseQuietTempDir("masterlist-fuzz");
  fuzz_support::WriteConfiguration(g_dir, "FUZZ_LIST \"" + g_dir + "\"\n");
  std::ofstream(g_dir + "/a.pos") << kPosture;
  std::ofstream(g_dir + "/b.pos") << kLimits;  // another class
  std::ofstream(g_dir + "/c.pos") << "<KORVELModelNode>";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    std::ofstream out(g_dir + "/List", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  try {
    MasterList<Posture> list("FUZZ_LIST", "List", ".pos");
    fuzz_floor::Reached();
    for (const std::string& name : list.getNames()) {
      try {
        list.get(name);
      } catch (const BaseException&) {
      }
    }
  } catch (const BaseException&) {
  }
  return 0;
}
