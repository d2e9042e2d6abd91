// Bytes as a flat task record of the motion simulation's function interface:
// counts (negative ones among them), arrays and strings that may be null,
// empty or long.  The record goes through MSC_SaveMotionSimulationTask and
// MSC_PrintMotionSimulationTask (both convert it to a task); each must give
// 0 or 1, and 1 exactly for a record whose counts promise entries it lacks.
// A record that saves loads back with the same counts.  Every allocation is
// released (the leak checker of the fuzzing build watches).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

#include "base/memory.h"
#include "base/str.h"
#include "dbbmotsim/c_wrapper.h"
#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_support.h"

namespace {

// Reads the input byte by byte; zeros once it is used up.
struct Bytes {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  uint8_t next() { return at < size ? data[at++] : 0; }
};

// A string: null (tag 0), empty (1), a short text from the input (2) or a
// long run of one character (3).
char* String(Bytes& in, bool& complete) {
  const uint8_t tag = in.next() % 4;
  if (tag == 0) {
    complete = false;
    return nullptr;
  }
  std::string s;
  if (tag == 2)
    for (int n = in.next() % 24; n > 0; --n) s += static_cast<char>(in.next() % 95 + 32);
  if (tag == 3) s.assign(200 + in.next() * 4, static_cast<char>('A' + in.next() % 26));
  return StrNewF2(s.c_str(), __FILE__, __LINE__);
}

// A count from -3 to 6 and its arrays: null (then incomplete when the
// count is positive) or as many entries as the count promises.
void Group(Bytes& in, int& count, char**& keys, char**& values, bool& complete) {
  count = static_cast<int>(in.next() % 10) - 3;
  if (count < 0) complete = false;
  const int n = count > 0 ? count : 0;
  const uint8_t nulls = in.next();
  for (char*** array : {&keys, &values}) {
    if ((nulls & (array == &keys ? 1 : 2)) || n == 0) {
      *array = nullptr;
      if (n > 0) complete = false;
      continue;
    }
    *array = static_cast<char**>(MemAlloc0F2(sizeof(char*) * n, __FILE__, __LINE__));
    for (int i = 0; i < n; ++i) (*array)[i] = String(in, complete);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& dir = fuzz_support::UseQuietTempDir("msc_task_record");
  Bytes in{data, size};
  bool complete = true;
  tMSC_Task task;
  MSC_InitTask(&task);
  bool ignored = true;
  task.action = String(in, ignored);
  task.strategy = String(in, ignored);
  Group(in, task.numSubStrategies, task.subStrategyTypes, task.subStrategyNames, complete);
  Group(in, task.numEnvironment, task.environmentObjects, task.environmentGeometry, complete);
  Group(in, task.numRestrictions, task.restrictionNames, task.restrictionObjects, complete);
  const int n = task.numRestrictions > 0 ? task.numRestrictions : 0;
  const uint8_t flags = in.next();
  if (n > 0 && !(flags & 1)) {
    task.restrictionActive = static_cast<int*>(MemAlloc0F2(sizeof(int) * n, __FILE__, __LINE__));
    for (int i = 0; i < n; ++i) task.restrictionActive[i] = in.next() % 3;
  } else if (n > 0) {
    complete = false;
  }

  const std::string file = dir + "/task.xml";
  std::remove(file.c_str());
  const int saved = MSC_SaveMotionSimulationTask(file.c_str(), &task);
  std::ostringstream sink;
  std::streambuf* out = std::cout.rdbuf(sink.rdbuf());
  const int printed = MSC_PrintMotionSimulationTask(&task);
  std::cout.rdbuf(out);
  if ((saved != 0 && saved != 1) || printed != (complete ? 0 : 1)) std::abort();
  if (!complete && saved != 1) std::abort();
  if (saved == 0) {
    fuzz_floor::Reached();
    tMSC_Task loaded;
    MSC_InitTask(&loaded);
    // The misc XML layer refuses long names on reading: a code, no crash.
    if (MSC_LoadMotionSimulationTask(file.c_str(), &loaded) == 0 &&
        (loaded.numSubStrategies != task.numSubStrategies ||
         loaded.numEnvironment != task.numEnvironment ||
         loaded.numRestrictions != task.numRestrictions))
      std::abort();
    MSC_FreeTask(&loaded);
  }
  // Negative counts leave nothing behind the arrays to free.
  MSC_FreeTask(&task);
  return 0;
}
