// Phase 1 of a VDA-FS import (reading, element store, temporary files) on a
// generated file of 50,000 POINTs and 5,000 PSETs of 10 points, in
// statements per second.  The two runs differ in how the element store finds
// the end of a kind's chain for each new element: by the linear search for
// the number before it, or by the kind's list in input order.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "geom/vda/vfs_store.h"
#include "geom/vda/vft.h"
#include "korvel_source_dir.h"

namespace {

constexpr int kPoints = 50000, kSets = 5000, kStatements = kPoints + kSets;

struct Input {
  std::string dir, file;
  Input() {
    char templ[] = "/tmp/korvel-vdafs-bench-XXXXXX";
    if (mkdtemp(templ) == nullptr) std::abort();
    dir = templ;
    file = dir + "/big.vda";
    std::ofstream out(file);
    int line = 0;
    auto put = [&](const std::string& text) {
      char id[16];
      std::snprintf(id, sizeof id, "%08d", ++line);
      std::string l = text;
      l.resize(72, ' ');
      out << l << id << "\n";
    };
    put("HD = HEADER / 0");
    for (int i = 0; i < kPoints; ++i)
      put("P" + std::to_string(i) + " = POINT / " + std::to_string(i) + ".5, 1.25, -3.E1");
    for (int i = 0; i < kSets; ++i) {
      put("S" + std::to_string(i) + " = PSET / 10, 1., 2., 3., 4., 5., 6., 7., 8., 9.,");
      put("1., 2., 3., 4., 5., 6., 7., 8., 9., 1., 2., 3.,");
      put("4., 5., 6., 7., 8., 9., 1., 2., 3.");
    }
    put("HD = END");
    setenv("TMP_DIR", dir.c_str(), 1);
    setenv("HEADER", (std::string(KORVEL_SOURCE_DIR) + "/runtime/vda").c_str(), 1);
    setenv("VFTMLD", "meldung.vdafs", 1);
    setenv("VFTREP", (dir + "/big.rep").c_str(), 1);
    for (const char* v :
         {"VFTTMP", "VFTPSE", "VFTMDI", "VFTCUR", "VFTSUR", "VFTCON", "VFTFAC", "VFTGRO"})
      setenv(v, v, 1);
  }
  ~Input() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

const Input& TheInput() {
  static Input input;
  return input;
}

void Phase1(benchmark::State& state, bool linear) {
  const Input& in = TheInput();
  VfsSetLinearChainSearch(linear);
  int count = 0;
  for (auto _ : state) {
    int status = 0;
    vftopen(in.file.c_str(), static_cast<int>(in.file.size()), &status);
    if (status != 0) state.SkipWithError("the files could not be opened");
    vftread(&count, &status);
    if (status != 0) state.SkipWithError("phase 1 failed");
    vftclose(&status);
  }
  if (count != kStatements) state.SkipWithError("not every statement was read");
  state.counters["statements/s"] =
      benchmark::Counter(static_cast<double>(kStatements) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
  ResetVfsStore();
  VfsSetLinearChainSearch(false);
}

void BM_Phase1_LinearChainSearch(benchmark::State& state) { Phase1(state, true); }
void BM_Phase1_ChainByInputOrder(benchmark::State& state) { Phase1(state, false); }

BENCHMARK(BM_Phase1_LinearChainSearch)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Phase1_ChainByInputOrder)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
