// The converter vdawriter's readers of outside input: the first byte picks
// what the rest is.  0: a SAT file, restored, its names normalised and made
// unique, and every entity decomposed into VDA-FS elements; 1: a header
// template through wrVdaHeader; 2: a protocol template through wrProtocol.
// Every VDA-FS line written is 80 columns and a line feed.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/fuzz_floor.h"
#include "geom/vda/main/vdadecomp.h"
#include "geom/vda/main/vdarun.h"
#include "geom/vda/main/vdawrite.h"
#include "platform/modeller/kinds.h"
#include "platform/modeller/savres.h"

namespace {

FILE* FromBytes(const uint8_t* data, size_t size) {
  FILE* f = std::tmpfile();
  if (f == nullptr) std::abort();
  if (size > 0) std::fwrite(data, 1, size, f);
  std::rewind(f);
  return f;
}

void CheckLines(FILE* f) {
  std::fflush(f);
  std::rewind(f);
  char buf[512];
  while (std::fgets(buf, sizeof buf, f) != nullptr)
    if (std::strlen(buf) != 81 || buf[80] != '\n') std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const int mode = data[0] % 3;
  ++data;
  --size;
  VdaRunStat stat;
  initRunStat(&stat, "in.sat", "out.vda");
  vdaResetSequenceNumber();
  FILE* out = std::tmpfile();
  if (out == nullptr) std::abort();
  if (mode == 0) {
    ENTITY_LIST list;
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (api_restore_entity_list_text(text, list).ok()) {
      fuzz_floor::Reached();
      FILE* proto = std::tmpfile();
      normalizeNames(list, proto);
      makeNamesUnique(list, proto);
      vdaResetDecomposition();
      vdaSetWarningFile(proto);
      for (ENTITY* e = list.first(); e != nullptr; e = list.next()) {
        const int rc = decEntity(e, out, &stat);
        if (rc < 0) std::abort();
      }
      vdaSetWarningFile(nullptr);
      std::fclose(proto);
      CheckLines(out);
      api_del_entity_list(list);
    }
  } else if (mode == 1) {
    FILE* templ = FromBytes(data, size);
    std::string name;
    const int rc = wrVdaHeader(out, &stat, templ, &name);
    if (rc != 0 && rc != 5 && rc != 6) std::abort();
    if (name.size() > 8) std::abort();
    fuzz_floor::Reached();
    CheckLines(out);
    std::fclose(templ);
  } else {
    FILE* templ = FromBytes(data, size);
    if (wrProtocol(out, templ, &stat) != 0) std::abort();
    fuzz_floor::Reached();
    std::fclose(templ);
  }
  std::fclose(out);
  return 0;
}
