// Feeds arbitrary bytes to the MPEG encoder's parameter-file reader, and a
// file it takes to the builder of ffmpeg's arguments (ffmpeg is not run).
// The input is read from an exact-size heap copy so that a stray read is
// caught.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tools/mpegenc/mpegenc_par.h"

#include "fuzz/fuzz_floor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::unique_ptr<char[]> text(new char[size ? size : 1]);
  if (size) std::memcpy(text.get(), data, size);
  mpegenc::Parameters parameters;
  std::string error;
  if (!mpegenc::ReadParameters(text.get(), size, &parameters, &error)) {
    if (error.empty()) std::abort();
    return 0;
  }
  fuzz_floor::Reached();
  const std::vector<std::string> args = mpegenc::FfmpegArguments(parameters, "movie.mpg");
  // Every value the reader takes gives a frame rate, and the input and the
  // output stay file names.
  if (args.size() != 26 || args[6].empty()) std::abort();
  if (args[10].compare(0, 1, "/") != 0 && args[10].compare(0, 2, "./") != 0) std::abort();
  if (parameters.width % 2 != 0 || parameters.height % 2 != 0 || parameters.frames < 1)
    std::abort();
  return 0;
}
