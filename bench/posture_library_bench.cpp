// Posture library files of 2,000 entries: 200 groups of 9 leaves each
// holding a full posture of 100 values (the measuring posture's size).
//
//   library_save   FormatPostureLibrary and the write beside and rename;
//   library_load   ReadPostureLibrary of that file through the XML layer;
//   xerces_parse   the peer: a bare Xerces-C DOM parse of the same file.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#include <cstdio>
#include <filesystem>
#include <string>

#include "misc/tools/posture_library.h"

namespace {

using NSKorvelMisc::PostureLibrary;

struct Subject {
  PostureLibrary library;
  std::string dir;
  std::string file;
  Subject() {
    char templ[] = "/tmp/korvel-plbench-XXXXXX";
    dir = mkdtemp(templ) ? templ : "/tmp";
    file = dir + "/bench.plb";
    for (int g = 0; g < 200; ++g) {
      const int group = library.insert(1, "Group " + std::to_string(g));
      for (int l = 0; l < 9; ++l) {
        const int leaf = library.insert(group, "Posture " + std::to_string(l));
        auto& posture = library.entries[leaf].posture;
        for (int v = 0; v < 100; ++v)
          posture["J" + std::to_string(v / 3) + "-" + "xyz"[v % 3]] = 0.25 * (v + g + l);
      }
    }
    NSKorvelMisc::WritePostureLibrary(file, library, NSKorvelMisc::PostureLibraryHeader{});
  }
  ~Subject() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

Subject& TheSubject() {
  static Subject s;
  return s;
}

void library_save(benchmark::State& state) {
  Subject& s = TheSubject();
  const std::string out = s.dir + "/saved.plb";
  for (auto _ : state)
    benchmark::DoNotOptimize(
        NSKorvelMisc::WritePostureLibrary(out, s.library, NSKorvelMisc::PostureLibraryHeader{}));
  state.counters["entries"] = s.library.size();
}
BENCHMARK(library_save)->Unit(benchmark::kMillisecond);

void library_load(benchmark::State& state) {
  Subject& s = TheSubject();
  for (auto _ : state) {
    PostureLibrary read;
    if (!NSKorvelMisc::ReadPostureLibrary(s.file, &read)) state.SkipWithError("not read");
    benchmark::DoNotOptimize(read.entries.size());
  }
}
BENCHMARK(library_load)->Unit(benchmark::kMillisecond);

void xerces_parse(benchmark::State& state) {
  Subject& s = TheSubject();
  xercesc::XMLPlatformUtils::Initialize();
  for (auto _ : state) {
    xercesc::XercesDOMParser parser;
    parser.parse(s.file.c_str());
    benchmark::DoNotOptimize(parser.getDocument());
  }
  xercesc::XMLPlatformUtils::Terminate();
}
BENCHMARK(xerces_parse)->Unit(benchmark::kMillisecond);

}  // namespace
