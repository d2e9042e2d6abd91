// Arbitrary bytes as a GIF file for the Tk view's structural check, in an
// exact-size heap copy so that a read past the end is caught.  An accepted
// file has a screen within the view's limits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "fuzz/fuzz_floor.h"
#include "platform/dialog/tk/gif_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::unique_ptr<std::uint8_t[]> copy(new std::uint8_t[size ? size : 1]);
  if (size) std::memcpy(copy.get(), data, size);
  int width = 0, height = 0;
  if (dmtk::GifLooksSound(copy.get(), size, &width, &height)) {
    fuzz_floor::Reached();
    if (width < 1 || height < 1 || width > dmtk::kGifMaxSide || height > dmtk::kGifMaxSide)
      std::abort();
  }
  return 0;
}
