// Bytes as a ZEFTA percentile data file through ZEFTA_LoadFile, then the
// list of usable percentiles.  Every load answers a result code of the
// reader; after a failure the set loaded before is still active, unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "base/memory.h"
#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_temp_dir.h"
#include "misc/process/ZeftaParam.h"
#include "misc/process/zeftakernel.h"

namespace {

// The set that is active before every input: two usable percentiles.
const ZeftaParam& Previous() {
  static const ZeftaParam previous = [] {
    const std::string path = fuzz_support::TempDir("zefta_kvl") + "/previous.kvl";
    std::ofstream out(path, std::ios::binary);
    for (const char* p : {"5", "95"}) {
      out << p;
      for (int i = 0; i < 26; ++i) out << ' ' << i;
      out << '\n';
    }
    out.close();
    if (ZEFTA_LoadFile(path.c_str()) != 0) std::abort();
    return ZEFTA_GetActiveParameter();
  }();
  return previous;
}

std::vector<double> Usable() {
  tDoubleValList list{};
  if (ZEFTA_GetListOfPercentile(&list) != 0) std::abort();
  if ((list.count == 0) != (list.values == nullptr)) std::abort();
  std::vector<double> values(list.values, list.values + list.count);
  MemFreeF2(&list.values, __FILE__, __LINE__);
  return values;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const ZeftaParam& previous = Previous();
  ZEFTA_SetActiveParameter(previous);
  const std::string path = fuzz_support::TempDir("zefta_kvl") + "/input.kvl";
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  const int code = ZEFTA_LoadFile(path.c_str());
  if (code != 0 && code != 16 && code != 22) std::abort();
  const std::vector<double> usable = Usable();
  if (code != 0 && usable != previous.getFullDefPerc()) std::abort();
  if (code != 0 && ZEFTA_GetActiveParameter().getRecords().size() != previous.getRecords().size())
    std::abort();
  fuzz_floor::Reached();
  return 0;
}
