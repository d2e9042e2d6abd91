// Bytes as an animation restriction file, read by AnimSim_ReadFile into a
// list that holds one restriction.  The result must be 0 or one of the
// reader's codes; a refused file leaves the list and the chain as they
// were; an accepted one is written, read again and compared.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/str.h"
#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_support.h"
#include "misc/motion/anim_restrictions.h"

namespace {

bool Same(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }

long Count(const tAnimResSet* s) {
  long n = 0;
  for (; s; s = s->next) ++n;
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& dir = fuzz_support::UseQuietTempDir("anim_restrictions");
  const std::string file = dir + "/input.ars";
  fuzz_support::WriteFile(file, std::string(reinterpret_cast<const char*>(data), size));

  tAnimRestriction keep;
  Init_tAnimRestriction_Cont(&keep);
  keep.pointName = StrNewF2("KEEP", __FILE__, __LINE__);
  keep.trajectoryName = StrNewF2("Me", __FILE__, __LINE__);
  tAnimRestrictList one{1, &keep};
  tAnimRestrictList list{0, nullptr};
  if (Append_tAnimRestrictList_Cont(&list, &one) != 0) std::abort();
  Destroy_tAnimRestriction_Cont(&keep);

  tAnimResSet* chain = nullptr;
  long results = 0, old = 0;
  const long rc = AnimSim_ReadFile(file.c_str(), &list, &chain, &results, &old);
  if (rc != 0) {
    if (rc != 35 && rc != 36 && rc != 38 && rc != 6) std::abort();
    if (list.count != 1 || !Same(list.restrictions[0].pointName, "KEEP") || chain) std::abort();
  } else {
    fuzz_floor::Reached();
    if (Count(chain) != results) std::abort();
    // Names the reader gives back are words, so the file can be written;
    // the copy must read again with the same records.
    const std::string copy = dir + "/copy.ars";
    if (AnimSim_WriteFile(copy.c_str(), &list, chain, results) != 0) std::abort();
    tAnimRestrictList again{0, nullptr};
    tAnimResSet* chain2 = nullptr;
    long results2 = 0, old2 = 0;
    if (AnimSim_ReadFile(copy.c_str(), &again, &chain2, &results2, &old2) != 0) std::abort();
    if (results2 != results || Count(chain2) != results) std::abort();
    if (again.count != list.count) std::abort();
    for (long i = 0; i < list.count; ++i) {
      const tAnimRestriction& a = list.restrictions[i];
      const tAnimRestriction& b = again.restrictions[i];
      if (!Same(a.pointName, b.pointName) || !Same(a.trajectoryName, b.trajectoryName) ||
          a.state != b.state || a.positionMode != b.positionMode ||
          a.orientationMode != b.orientationMode)
        std::abort();
    }
    for (const tAnimResSet *a = chain, *b = chain2; a; a = a->next, b = b->next)
      if (a->data.intCount != b->data.intCount || a->data.wordCount != b->data.wordCount ||
          (a->data.intCount && std::memcmp(a->data.ints, b->data.ints, 4 * a->data.intCount)) ||
          (a->data.wordCount && std::memcmp(a->data.words, b->data.words, 8 * a->data.wordCount)))
        std::abort();
    Destroy_tAnimRestrictList_Cont(&again);
    DestroyComplete_tAnimResSet(&chain2);
  }
  Destroy_tAnimRestrictList_Cont(&list);
  DestroyComplete_tAnimResSet(&chain);
  return 0;
}
