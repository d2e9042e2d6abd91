// Bytes as a lifting parameter file.  The first byte chooses: even, the
// rest is read as a NIOSH job (NIOSH_ReadLiftingParameter); odd, as a REFA
// task (REFA_ReadLiftingParameter).  Either answers a result code of its
// method; after a failure the active set is the one before.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_temp_dir.h"
#include "misc/process/NioshLiftParam.h"
#include "misc/process/RefaLiftParam.h"
#include "misc/process/nioshkernel.h"
#include "misc/process/refakernel.h"

namespace {

bool Known(int code, bool niosh) {
  if (code == 0 || code == 1) return true;
  if (niosh) return code == 300 || code == 301 || code == 306 || code == 307;
  return (code >= 110 && code <= 121) || code == 124;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool niosh = data[0] % 2 == 0;
  std::string file = fuzz_support::TempDir("lifting_param") + "/input";
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
  }
  if (niosh) {
    NioshLiftParam marker;
    marker.setDepartment("marker");
    NIOSH_SetActiveLiftingParameter(marker);
    const int code = NIOSH_ReadLiftingParameter(&file[0]);
    if (!Known(code, true)) std::abort();
    const NioshLiftParam& active = NIOSH_GetActiveLiftingParameter();
    if (code != 0 && (active.getDepartment() != "marker" || !active.getTasks().empty())) {
      std::abort();
    }
    if (code == 0) {
      unsigned int id = 1;
      for (const NioshLiftTaskParam& t : active.getTasks()) {
        if (t.getId() != id++ || t.getLiftDuration() == NLD_NOT_SET) std::abort();
      }
    }
  } else {
    RefaLiftParam marker;
    marker.setArticle("marker");
    REFA_SetActiveLiftingParameter(marker);
    const int code = REFA_ReadLiftingParameter(file.c_str());
    if (!Known(code, false)) std::abort();
    const RefaLiftParam& active = REFA_GetActiveLiftingParameter();
    if (code != 0 && active.getArticle() != "marker") std::abort();
    if (code == 0 && !(active.getAge() >= 15)) std::abort();
  }
  fuzz_floor::Reached();
  return 0;
}
