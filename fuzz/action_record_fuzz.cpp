// Bytes as the common lines of an action's behaviour record and a fixture
// action's own line ("Delay", "SpeedFactor", "Script"); a read record is
// written again and read back to the same values.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz/fuzz_floor.h"
#include "misc/autonom/ObjectBehaviourManager.h"
#include "testsupport/autonom_fixtures.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* in = std::tmpfile();
  if (in == nullptr) return 0;
  std::fwrite(data, 1, size, in);
  std::rewind(in);
  CObjectBehaviourManager bm;
  autonom_fixture::ScriptAction a(&bm);
  const ErrorData r = a.readVHB(in);
  std::fclose(in);
  if (r != ED_TRUE) return 0;
  fuzz_floor::Reached();
  FILE* out = std::tmpfile();
  if (out == nullptr) return 0;
  a.writeData(out);
  std::rewind(out);
  char word[512];
  if (std::fscanf(out, "%511s", word) != 1) std::abort();  // "ActionType"
  if (std::fscanf(out, "%511s", word) != 1) std::abort();  // its keyword
  autonom_fixture::ScriptAction b(&bm);
  if (b.readVHB(out) != ED_TRUE || !(b.getDelay() == a.getDelay()) || b.number != a.number)
    std::abort();
  std::fclose(out);
  return 0;
}
