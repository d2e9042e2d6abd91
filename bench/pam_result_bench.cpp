// The motion solver's result: a mesh of one bone of quadrilaterals over
// every vertex and two muscles read into the model (PAMMotion::readMesh),
// beside reading the file's bytes alone; and 100 frames of 50,000 vertices
// shown as objects of the geometry store (the bone's triangle list and the
// strands replaced frame by frame).  Run with KORVEL_ROOT set.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/autonomy/pammotionvis.h"
#include "app/core/appcntxt.h"
#include "app/core/kvdisplay.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvgraphadmin.h"
#include "geom/kgs.h"
#include "graphic/kdsinit.h"
#include "korvel_source_dir.h"
#include "ngkernel/flat_interface/kvs.h"
#include "platform/dialog/dm.h"

namespace {

void U32(std::FILE* f, std::uint32_t v) {
  const unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                              static_cast<unsigned char>(v >> 16),
                              static_cast<unsigned char>(v >> 24)};
  std::fwrite(b, 1, 4, f);
}

void Name(std::FILE* f, const char* name) {
  U32(f, static_cast<std::uint32_t>(std::strlen(name)));
  std::fputs(name, f);
}

// The mesh of `frames` frames of `vertices` vertices (a multiple of 4),
// written once per size into the temporary directory.
std::string Mesh(int frames, int vertices) {
  const std::string path = std::string(P_tmpdir) + "/pam_result_bench_" + std::to_string(getpid()) +
                           "_" + std::to_string(frames) + "_" + std::to_string(vertices) + ".msh";
  if (access(path.c_str(), R_OK) == 0) return path;
  // The files go when the program ends.
  static std::vector<std::string> written;
  if (written.empty())
    std::atexit([] {
      for (const std::string& w : written) std::remove(w.c_str());
    });
  written.push_back(path);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  std::fwrite("TAVRIN-MSH", 1, 10, f);
  U32(f, 2);
  U32(f, 1);
  Name(f, "pedal");
  U32(f, static_cast<std::uint32_t>(vertices / 4));
  for (int q = 0; q < vertices / 4; ++q)
    for (int k = 0; k < 4; ++k) U32(f, static_cast<std::uint32_t>(4 * q + k));
  U32(f, 2);
  for (const char* m : {"flexor", "extensor"}) {
    Name(f, m);
    U32(f, 3);
    for (int s = 0; s < 3; ++s) {
      U32(f, 20);
      for (int i = 0; i < 20; ++i) U32(f, static_cast<std::uint32_t>((s * 97 + i * 13) % vertices));
    }
  }
  U32(f, static_cast<std::uint32_t>(vertices));
  U32(f, static_cast<std::uint32_t>(frames));
  std::vector<float> frame(3 * static_cast<std::size_t>(vertices));
  for (int n = 0; n < frames; ++n) {
    for (std::size_t i = 0; i < frame.size(); ++i)
      frame[i] = static_cast<float>(i % 1000) * 0.5f + static_cast<float>(n);
    std::fwrite(frame.data(), sizeof(float), frame.size(), f);  // little-endian host
  }
  std::fclose(f);
  return path;
}

void ReadMesh(benchmark::State& state) {
  const std::string path = Mesh(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  PAMMotion m;
  for (auto _ : state) {
    if (!m.readMesh(path)) std::abort();
    benchmark::DoNotOptimize(m.frames.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 12 * state.range(0) *
                          state.range(1));
}
BENCHMARK(ReadMesh)->Args({2000, 5000})->Args({200, 50000})->Unit(benchmark::kMillisecond);

// The peer: the file's bytes alone, into one buffer.
void ReadBytes(benchmark::State& state) {
  const std::string path = Mesh(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  std::vector<char> buffer(1 << 20);
  std::vector<char> all;
  for (auto _ : state) {
    all.clear();
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) std::abort();
    for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), f)) > 0;)
      all.insert(all.end(), buffer.data(), buffer.data() + n);
    std::fclose(f);
    benchmark::DoNotOptimize(all.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 12 * state.range(0) *
                          state.range(1));
}
BENCHMARK(ReadBytes)->Args({2000, 5000})->Args({200, 50000})->Unit(benchmark::kMillisecond);

// 100 frames of 50,000 vertices shown one after the other in the store.
void ShowFrames(benchmark::State& state) {
  static const bool ready = [] {
    const std::string root = KORVEL_SOURCE_DIR;
    if (!DM_Initialize(nullptr, nullptr, 0) ||
        !DM_LoadDialog((root + "/runtime/dialog/korvel.dlg").c_str(), 0) ||
        KV_InitEventHandling() != 0 || KVS_Init() != KVSERR_OK || KDS_Init(0) != 0 ||
        KV_GraphAdminInit() != 0 || KGS_Init() != 0 || KV_DisplayInstall() != 0)
      std::abort();
    return true;
  }();
  (void)ready;
  PAMMotion& m = PAMMotion::instance();
  if (!m.readMesh(Mesh(100, 50000))) std::abort();
  for (auto _ : state)
    for (int n = 1; n <= 100; ++n) KV_PAMShowFrame(n);
  m.clear();
}
BENCHMARK(ShowFrames)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
