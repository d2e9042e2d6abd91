// The GIF reader on a 4096 × 4096 file of 256 colours, beside giflib's
// DGifSlurp (the peer) on the same file.  Both read the file from disk and
// decode the first image into one palette index per pixel; the rate counts
// the decoded pixel bytes (16 MiB per load).
//
// The file is written once with giflib's encoder: squares of 16 × 16 pixels
// in a pattern of 256 indices with a little deterministic noise, which
// compresses about as well as a rendered picture.
#include <benchmark/benchmark.h>
#include <gif_lib.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "graphic/kdsgif.h"

namespace {

constexpr int kSize = 4096;

char g_dir[] = "/tmp/korvel-gif-bench-XXXXXX";
std::string g_path;

void RemoveFile() {
  if (g_path.empty()) return;
  unlink(g_path.c_str());
  rmdir(g_dir);
}

std::string WriteFile() {
  if (!mkdtemp(g_dir)) return "";
  const std::string path = std::string(g_dir) + "/big.gif";
  g_path = path;
  std::atexit(RemoveFile);
  int error = 0;
  GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
  if (!gif) return "";
  std::vector<GifColorType> colours(256);
  for (int i = 0; i < 256; ++i)
    colours[i] = {static_cast<GifByteType>(i), static_cast<GifByteType>(255 - i),
                  static_cast<GifByteType>(i * 7)};
  ColorMapObject* map = GifMakeMapObject(256, colours.data());
  EGifPutScreenDesc(gif, kSize, kSize, 8, 0, map);
  EGifPutImageDesc(gif, 0, 0, kSize, kSize, false, nullptr);
  std::vector<GifPixelType> row(kSize);
  std::uint32_t noise = 12345;
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      noise = noise * 1103515245u + 12345u;
      row[x] = static_cast<GifPixelType>((((x >> 4) ^ (y >> 4)) * 37 + ((noise >> 28) & 1)) & 255);
    }
    EGifPutLine(gif, row.data(), kSize);
  }
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  return path;
}

const std::string& File() {
  static const std::string path = WriteFile();
  return path;
}

void BM_GifLoad_Korvel(benchmark::State& state) {
  if (File().empty()) return state.SkipWithError("no GIF file");
  // The reader's messages go to the standard error stream; a good file has none.
  for (auto _ : state) {
    KDS_GifImage image{};
    if (KDS_LoadGIF(File().c_str(), &image) != 0) return state.SkipWithError("load failed");
    benchmark::DoNotOptimize(image.pixels[kSize * kSize - 1]);
    KDS_FreeGIF(&image);
  }
  state.SetBytesProcessed(state.iterations() * std::int64_t{kSize} * kSize);
}
BENCHMARK(BM_GifLoad_Korvel)->Unit(benchmark::kMillisecond);

void BM_GifLoad_Giflib(benchmark::State& state) {
  if (File().empty()) return state.SkipWithError("no GIF file");
  for (auto _ : state) {
    int error = 0;
    GifFileType* gif = DGifOpenFileName(File().c_str(), &error);
    if (!gif || DGifSlurp(gif) != GIF_OK) return state.SkipWithError("giflib failed");
    benchmark::DoNotOptimize(gif->SavedImages[0].RasterBits[kSize * kSize - 1]);
    DGifCloseFile(gif, &error);
  }
  state.SetBytesProcessed(state.iterations() * std::int64_t{kSize} * kSize);
}
BENCHMARK(BM_GifLoad_Giflib)->Unit(benchmark::kMillisecond);

}  // namespace
