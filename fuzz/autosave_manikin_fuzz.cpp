// Arbitrary bytes as the autosave's manikin file: the reader answers 0 with
// a record whose counts its capacities and the bytes hold, or 10 with
// nothing kept; nothing crashes, reads out of bounds or leaks.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "app/shell/autosave.h"
#include "fuzz/fuzz_floor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tDataRecord record;
  const int rc = KV_AutosaveParseManikinBytes(data, static_cast<long>(size), &record);
  if (rc == 10) {
    if (record.ints || record.floats || record.doubles || record.words) std::abort();
    return 0;
  }
  if (rc != 0) std::abort();
  fuzz_floor::Reached();
  if (record.intCount > record.intCapacity || record.floatCount > record.floatCapacity ||
      record.doubleCount > record.doubleCapacity || record.wordCount > record.wordCapacity)
    std::abort();
  const std::size_t bytes = 4u * static_cast<std::size_t>(record.intCount + record.floatCount) +
                            8u * static_cast<std::size_t>(record.doubleCount + record.wordCount);
  if (bytes + 4 * 10 != size) std::abort();
  // Every element readable.
  volatile double sum = 0;
  for (int k = 0; k < record.intCount; ++k) sum = sum + record.ints[k];
  for (int k = 0; k < record.wordCount; ++k) sum = sum + record.words[k];
  DestroyDataRecordCont(&record);
  return 0;
}
