// The curve library's OBJ reader and writer on a generated file of 100,000
// triangles (a 251 × 201 grid of vertices, quadrangles written as two
// triangles each, normals, texture coordinates, two materials), beside
// assimp on the same file.
//
//   Read/Korvel: ReadObjFile (vertex scaling 1, normals and texture
//   coordinates on) and DeInitObjObjects.
//   Read/Assimp: Assimp::Importer::ReadFile without post-processing.
//   Write/Korvel: WriteObjFile of the list ReadObjFile gave.
//   Write/Assimp: Assimp::Exporter ("obj") of the scene the importer gave.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <assimp/scene.h>
#include <assimp/Exporter.hpp>
#include <assimp/Importer.hpp>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "geomkvs/objfile.h"

namespace {

// The 251 × 201 vertices enclose 250 × 200 cells, and two triangles per cell give the 100,000
// faces.
constexpr int kColumns = 251;
constexpr int kRows = 201;

struct Setup {
  std::string dir;
  std::string obj;

  Setup() {
    // mkdtemp replaces the X characters in place, so the template has to be a writable array.
    char name[] = "/tmp/korvel-objfile-bench-XXXXXX";
    if (!mkdtemp(name)) std::abort();
    dir = name;
    obj = dir + "/grid.obj";
    std::ofstream mtl(dir + "/grid.mtl");
    mtl << "newmtl paint\nKd 0.8 0.1 0.1\nnewmtl rubber\nKd 0.1 0.1 0.1\n";
    // Both streams are locals, so they are flushed and closed when the constructor returns, before
    // a benchmark can open the files.
    std::ofstream out(obj);
    out << "mtllib grid.mtl\n";
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kColumns; ++c)
        out << "v " << 0.37 * c << ' ' << 0.41 * r << ' ' << 0.01 * ((c * 7 + r * 3) % 11) << '\n';
    // One texture coordinate per vertex in the same order, so a single index serves both in the
    // faces. The 1.0 in each divisor forces floating-point division, giving 0 to 1.
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kColumns; ++c)
        out << "vt " << c / (kColumns - 1.0) << ' ' << r / (kRows - 1.0) << '\n';
    out << "vn 0 0 1\nvn 0 0.6 0.8\n";
    for (int half = 0; half < 2; ++half) {
      out << "g grid" << half << "\nusemtl " << (half ? "rubber" : "paint") << '\n';
      // Half 0 takes cell rows 0 to 99 and half 1 rows 100 to 199, so the two materials share the
      // faces equally.
      for (int r = half * (kRows - 1) / 2; r < (half + 1) * (kRows - 1) / 2; ++r)
        for (int c = 0; c + 1 < kColumns; ++c) {
          // OBJ indices start at 1. The first cell has a = 1, b = 2, d = 252, e = 253; its
          // triangles 1-2-253 and 1-253-252 share the diagonal and the winding.
          const int a = r * kColumns + c + 1, b = a + 1, d = a + kColumns, e = d + 1;
          // Alternates between the two normals by column.
          const int n = 1 + (c & 1);
          out << "f " << a << '/' << a << '/' << n << ' ' << b << '/' << b << '/' << n << ' ' << e
              << '/' << e << '/' << n << '\n';
          out << "f " << a << '/' << a << '/' << n << ' ' << e << '/' << e << '/' << n << ' ' << d
              << '/' << d << '/' << n << '\n';
        }
    }
  }
  ~Setup() {
    // The error_code overload reports failure without a filesystem_error, which must not leave a
    // destructor.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

// Built on the first call and shared by all four benchmarks; the directory is removed at normal
// program exit.
Setup& Grid() {
  static Setup setup;
  return setup;
}

const tObjReadOptions kOptions{nullptr, 0, 1, 1, 0, 1, 1.0};

void BM_Read_Korvel(benchmark::State& state) {
  for (auto _ : state) {
    tObjObjects list{0, nullptr, nullptr};
    if (ReadObjFile(Grid().obj.c_str(), &list, &kOptions, nullptr, 0) != 0) std::abort();
    benchmark::DoNotOptimize(list.objects);
    // Freed inside the loop, so the time covers release as well as reading.
    DeInitObjObjects(&list);
  }
}
BENCHMARK(BM_Read_Korvel)->Unit(benchmark::kMillisecond);

void BM_Read_Assimp(benchmark::State& state) {
  for (auto _ : state) {
    // The importer owns the scene, so its destructor frees it in each iteration, like the release
    // in the Korvel read.
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFile(Grid().obj, 0);
    if (!scene) std::abort();
    benchmark::DoNotOptimize(scene);
  }
}
BENCHMARK(BM_Read_Assimp)->Unit(benchmark::kMillisecond);

void BM_Write_Korvel(benchmark::State& state) {
  // Read once before the loop, so only writing is timed; each iteration overwrites the same file.
  tObjObjects list{0, nullptr, nullptr};
  if (ReadObjFile(Grid().obj.c_str(), &list, &kOptions, nullptr, 0) != 0) std::abort();
  const std::string out = Grid().dir + "/korvel.obj";
  for (auto _ : state)
    if (WriteObjFile(out.c_str(), nullptr, &list, nullptr) != 0) std::abort();
  DeInitObjObjects(&list);
}
BENCHMARK(BM_Write_Korvel)->Unit(benchmark::kMillisecond);

void BM_Write_Assimp(benchmark::State& state) {
  // Must outlive the loop, because the scene belongs to it.
  Assimp::Importer importer;
  const aiScene* scene = importer.ReadFile(Grid().obj, 0);
  if (!scene) std::abort();
  const std::string out = Grid().dir + "/assimp.obj";
  Assimp::Exporter exporter;
  for (auto _ : state)
    if (exporter.Export(scene, "obj", out) != AI_SUCCESS) std::abort();
}
BENCHMARK(BM_Write_Assimp)->Unit(benchmark::kMillisecond);

}  // namespace
