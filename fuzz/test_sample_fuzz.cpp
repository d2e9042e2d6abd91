// Feeds arbitrary bytes as a test-sample description file: the loader gives
// 0, 13, 83 or 8, the record's counts never exceed the lists it allocated
// (every name and value the counts announce can be read), and emptying the
// record frees all of it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "app/geometry/testsample.h"
#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_temp_dir.h"

namespace {

volatile double g_sink = 0;

void Touch(const tTestSampleInfo& info) {
  const tExtendedTestSampleInfo& x = info.extended;
  for (int i = 0; info.subjectNames && i < info.subjectCount; ++i)
    if (info.subjectNames[i])
      g_sink = g_sink + static_cast<double>(std::strlen(info.subjectNames[i]));
  for (int k = 0; x.measureNames && k < x.measureCount; ++k)
    if (x.measureNames[k]) g_sink = g_sink + static_cast<double>(std::strlen(x.measureNames[k]));
  for (int s = 0; x.values && s < x.dataSetCount; ++s) {
    for (int k = 0; x.values[s] && k < x.measureCount; ++k) g_sink = g_sink + x.values[s][k];
    for (int k = 0; x.secondValues[s] && k < x.measureCount; ++k)
      g_sink = g_sink + x.secondValues[s][k];
    g_sink = g_sink + x.dataSetValues[s];
  }
  for (int k = 0; x.intervals && k < x.intervalCount; ++k)
    for (int b = 0; x.intervals[k].bounds && b < x.intervals[k].boundCount; ++b)
      g_sink = g_sink + x.intervals[k].bounds[b];
  if (x.clusterPercentages && x.clusterCount > 0)
    g_sink = g_sink + x.clusterPercentages[x.clusterCount - 1];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& dir = fuzz_support::TempDir("testsample");
  const std::string file = dir + "/sample.txt";
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  tTestSampleInfo info;
  KV_TestSampleInfoInit(&info);
  const int rc = KV_LoadTestSample(file.c_str(), &info);
  if (rc != 0 && rc != 13 && rc != 83 && rc != 8) std::abort();
  if (rc == 0) fuzz_floor::Reached();
  Touch(info);
  KV_TestSampleInfoFree(&info);
  return 0;
}
