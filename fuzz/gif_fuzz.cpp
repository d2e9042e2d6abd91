// Arbitrary bytes as a GIF file, read with KDS_LoadGIF.  The load must
// succeed (0) or fail with 7; a successful load must hand over width × height
// pixels and a terminated comment, all of which are read here so that the
// sanitizers see a buffer that is too short.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_temp_dir.h"
#include "graphic/kdsgif.h"

namespace {

std::string g_file;

}  // namespace

// A file may declare an image of up to 65535 x 65535 pixels, and the reader
// allocates what it declares.  Under the address sanitizer such a request is
// refused (the reader then fails cleanly with 7) instead of ending the run as
// an out-of-memory finding.
extern "C" const char* __asan_default_options() {
  return "allocator_may_return_null=1:max_allocation_size_mb=256";
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_file = fuzz_support::TempDir("gif_fuzz") + "/input.gif";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::FILE* f = std::fopen(g_file.c_str(), "wb");
  if (!f) abort();
  if (size > 0 && std::fwrite(data, 1, size, f) != size) abort();
  std::fclose(f);

  KDS_GifImage image;
  std::memset(&image, 0, sizeof image);
  const int32_t result = KDS_LoadGIF(g_file.c_str(), &image);
  if (result == 7) {
    if (image.pixels || image.comment) abort();
    return 0;
  }
  if (result != 0 || !image.pixels || image.width < 0 || image.height < 0) abort();
  fuzz_floor::Reached();
  unsigned sum = 0;
  const std::size_t count = static_cast<std::size_t>(image.width) * image.height;
  for (std::size_t i = 0; i < count; ++i) sum += image.pixels[i];
  if (image.comment) sum += static_cast<unsigned>(std::strlen(image.comment));
  if (!std::memchr(image.fullDescription, 0, sizeof image.fullDescription) ||
      !std::memchr(image.shortDescription, 0, sizeof image.shortDescription))
    abort();
  KDS_FreeGIF(&image);
  return static_cast<int>(sum & 0);
}
