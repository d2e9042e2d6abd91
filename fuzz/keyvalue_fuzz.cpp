// Feeds arbitrary bytes to the key-value readers: a header, then a run of
// value lines of every kind.
#include <cstdint>
#include <cstdio>

#include "base/keyvalue.h"

#include "fuzz/fuzz_floor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* f = fmemopen(const_cast<uint8_t*>(data), size, "rb");
  if (!f) return 0;
  int v[5];
  char author[100], date[100], time[100], system[100], text[500];
  if (readHeader(f, "Archive File", &v[0], &v[1], &v[2], &v[3], &v[4], author, date, time,
                 system) == 1)
    fuzz_floor::Reached();
  for (int round = 0; round < 12; ++round) {
    int i = 0, count = 0;
    double d = 0, x = 0, y = 0, z = 0;
    if (!readInteger(f, "Count", &i, &count) && !readBoolean(f, "Flag", &i, &count) &&
        !readDouble(f, "Scale", &d, &count) && !readPoint(f, "Point", &x, &y, &z, &count) &&
        !readVector(f, "Vector", &x, &y, &z, &count) && !readString(f, "Name", text))
      break;
  }
  std::fclose(f);
  return 0;
}
