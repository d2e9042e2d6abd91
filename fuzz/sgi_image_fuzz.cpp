// Arbitrary bytes as an SGI picture, read with tkRGBImageLoad.  The result is
// a picture or null; every byte of a picture is read here so that the
// sanitizers see a buffer that is too short.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_temp_dir.h"
#include "graphic/kdssgi.h"

namespace {

std::string g_file;

}  // namespace

// A run-length file may declare rows of up to 65535 pixels; such requests
// are refused under the address sanitizer instead of ending the run.
extern "C" const char* __asan_default_options() {
  return "allocator_may_return_null=1:max_allocation_size_mb=256";
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_file = fuzz_support::TempDir("sgi_image_fuzz") + "/input.sgi";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::FILE* f = std::fopen(g_file.c_str(), "wb");
  if (!f) abort();
  if (size > 0 && std::fwrite(data, 1, size, f) != size) abort();
  std::fclose(f);
  TK_RGBImageRec* image = tkRGBImageLoad(g_file.c_str());
  if (image == nullptr) return 0;
  if (image->sizeX < 1 || image->sizeY < 1 || image->data == nullptr) abort();
  fuzz_floor::Reached();
  unsigned sum = 0;
  const std::size_t count = static_cast<std::size_t>(image->sizeX) * image->sizeY * 3;
  for (std::size_t i = 0; i < count; ++i) sum += image->data[i];
  tkRGBImageFree(image);
  return static_cast<int>(sum & 0);
}
