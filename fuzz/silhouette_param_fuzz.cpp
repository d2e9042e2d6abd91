// Feeds arbitrary bytes to the readers of the three silhouette parameter
// files (hidden-line settings, segment selection, post-processing).  The
// text sits in a buffer of exactly its size, without a terminator, so
// AddressSanitizer sees any read beyond it; flags must come out as 0 or 1
// and a key the text does not hold keeps its default.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "fuzz/fuzz_floor.h"
#include "geom/silhouette_params.h"

namespace {

bool Flag(int v) { return v == 0 || v == 1; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::unique_ptr<char[]> text(new char[size == 0 ? 1 : size]);
  if (size > 0) std::memcpy(text.get(), data, size);
  PhlParameters phl;
  parsePhlParameters(text.get(), size, phl);
  PhlShowSegment show;
  parsePhlShowSegment(text.get(), size, show);
  if (!Flag(show.inner) || !Flag(show.outer) || !Flag(show.visible) || !Flag(show.hidden))
    std::abort();
  CalcSilParameters post;
  parseCalcSilParameters(text.get(), size, post);
  if (!Flag(post.splitEdges) || !Flag(post.removeInnerEdges) || !Flag(post.removeIdenticalEdges) ||
      !Flag(post.connectEdges) || !Flag(post.removeShortEdges))
    std::abort();
  // Text without a single key leaves every default.
  if (std::memchr(text.get(), '=', size) == nullptr &&
      (phl.resolution != 0.001 || post.splitEdgesMaxIterations != 10 || show.hidden != 1))
    std::abort();
  fuzz_floor::Reached();
  return 0;
}
