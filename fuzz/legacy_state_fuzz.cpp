// Bytes as a legacy manikin state: with an even first byte the rest is the
// summary file of a version-3.8 body-measure data set, read without a
// manikin; with an odd one it is the info file of VORDAX data set 1, read
// through the state query with its foot-file search.  Each input gives a
// state or an InterfaceException; any other exception, a crash or a leak is
// a finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "base/str.h"
#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_support.h"
#include "ngkernel/interface/interface_exception.h"
#include "ngkernel/kvs_c_emulation/kvs38_body_meas.h"
#include "ngkernel/kvs_c_emulation/kvs_vordax.h"

namespace {

using NSKorvel::NSInterface::InterfaceException;

std::string g_dir;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_support::UseRepositoryInstallation("legacy-state");
  g_dir = fuzz_support::TempDir("legacy-state");
  // The barefoot foot files of data set 1, so that the search finds one.
  for (const char* code : {"irf", "hrf", "ilf", "hlf"}) {
    fuzz_support::WriteFile(g_dir + "/" + code + "001.ant", "END\n");
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] % 2 == 0) {
    std::istringstream in(text);
    Kvs38ManState state;
    try {
      Kvs38BodyMeas().readManStateFromSummaryFile(in, state);
    } catch (const InterfaceException&) {
      return 0;
    }
    fuzz_floor::Reached();
    if (state.gender != "Man" && state.gender != "Woman" && state.gender != "Child") std::abort();
    if ((state.gender == "Child") != (state.childAgeInMonth >= 0)) std::abort();
    return 0;
  }
  fuzz_support::WriteFile(g_dir + "/info001.ant", text);
  tVordaxAnthroInfo info{};
  try {
    KvsVordax().getManState(g_dir, 1, info);
  } catch (const InterfaceException&) {
    if (info.numShoeModels != 0) std::abort();
    return 0;
  }
  fuzz_floor::Reached();
  if (info.model != MODEL_M0597 || info.numShoeModels != 1 || !info.shoeModels[0] ||
      info.shoeModels[0][0] != '\0') {
    std::abort();
  }
  StrFreeF2(&info.shoeModels[0], __FILE__, __LINE__);
  return 0;
}
