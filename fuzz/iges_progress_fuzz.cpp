// Bytes as the progress output of the IGES reader program, fed to the
// import's line reader in pieces whose size the first byte chooses.  Every
// reported number must be a percentage of at most 96, and the reports must
// be those of the complete lines of one to three digits, in order, however
// the bytes were cut.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/fuzz_floor.h"
#include "geom/cad_import.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::size_t piece = static_cast<std::size_t>(data[0] % 16) + 1;
  const char* text = reinterpret_cast<const char*>(data + 1);
  const std::size_t length = size - 1;
  fuzz_floor::Reached();
  std::vector<int> reported;
  IgesProgressLines lines;
  for (std::size_t at = 0; at < length; at += piece)
    lines.Feed(text + at, std::min(piece, length - at), [&](int p) { reported.push_back(p); });
  // The lines as they should be read: complete, digits only, one to three.
  std::vector<int> expected;
  std::string line;
  for (std::size_t k = 0; k < length; ++k) {
    if (text[k] != '\n') {
      line += text[k];
      continue;
    }
    bool digits = !line.empty() && line.size() <= 3;
    for (char c : line) digits = digits && c >= '0' && c <= '9';
    if (digits) expected.push_back(std::min(96, std::atoi(line.c_str())));
    line.clear();
  }
  if (reported != expected) std::abort();
  for (int p : reported)
    if (p < 0 || p > 96) std::abort();
  return 0;
}
