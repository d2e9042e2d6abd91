// Arbitrary bytes as a data set's preview picture, checked with KV_CheckGIF
// (ImageMagick reading the bytes from memory).  The first byte picks the
// file's name from names that ImageMagick would read as its own syntax (a
// format prefix, a scene range, a pipe) when given the name: the check must
// answer 0 or 1 and never read another file or start a program.
// Magick++ declares assert() inside its namespace unless <cassert> came first.
#include <cassert>

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "app/toolkit/kvpreview.h"
#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_temp_dir.h"

namespace {

std::string g_dir;
const char* const kNames[] = {"pose.GIF", "gif:pose.GIF", "pose.GIF[0]", "|pose.GIF", "@pose.GIF"};

}  // namespace

// A picture may declare a size of up to 65535 x 65535 pixels; under the
// address sanitizer an allocation that large is refused instead of ending the
// run as an out-of-memory finding.
extern "C" const char* __asan_default_options() {
  return "allocator_may_return_null=1:max_allocation_size_mb=256";
}

// ImageMagick 6's ping of some damaged GIFs keeps the image information it
// cloned for the stream (a fault of the library, also once it is set up):
// what is allocated inside its PingBlob is not counted.  The suppression
// needs the full stack of each allocation.
extern "C" const char* __lsan_default_options() { return "fast_unwind_on_malloc=0"; }
extern "C" const char* __lsan_default_suppressions() { return "leak:PingBlob\n"; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_dir = fuzz_support::TempDir("preview_file_fuzz");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string file = g_dir + "/" + kNames[data[0] % (sizeof kNames / sizeof kNames[0])];
  std::FILE* f = std::fopen(file.c_str(), "wb");
  if (!f) abort();
  if (size > 1 && std::fwrite(data + 1, 1, size - 1, f) != size - 1) abort();
  std::fclose(f);
  const int result = KV_CheckGIF(file.c_str());
  if (result != 0 && result != 1) abort();
  if (result == 1) fuzz_floor::Reached();
  std::remove(file.c_str());
  return 0;
}
