// The OBJ import of external objects on a generated file of 100,000
// vertices (a 400 × 250 grid of quadrangles, two materials, texture
// coordinates, normals).
//
//   Parse/Korvel: the OBJ reader alone, from the text in memory.
//   Parse/Assimp: assimp's ReadFile on the same file (aiProcess_Triangulate),
//   the peer; it reads the file from disk as well.
//   Construct/Korvel: the whole construction of the external object on the
//   fixture manikin: reading, one skin reference point per vertex, the
//   triangle meshes, triangles and lines; on a 50 × 50 grid (2,500
//   vertices) of the same kind, since binding 100,000 points to the skin
//   takes minutes.
#include "korvel_source_dir.h"
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

#ifdef KORVEL_HAVE_ASSIMP
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <assimp/Importer.hpp>
#endif

#include "ngkernel/common_code/external_object/external_object.h"
#include "ngkernel/common_code/external_object/obj_reader.h"
#include "ngkernel/common_code/misc/korvel_manikin.h"
#include "ngkernel/model_foundation/base_mechanisms/io/log.h"
#include "ngkernel/model_foundation/base_mechanisms/io/path_map.h"
#include "testsupport/mass_test_doubles.h"

namespace {

constexpr int kColumns = 400;
constexpr int kRows = 250;

struct Setup {
  // A grid file of `columns` × `rows` vertices.
  static std::string Grid(int columns, int rows) {
    std::ostringstream out;
    out << "# generated grid\nmtllib grid.mtl\n";
    // Around the fixture body, so that the skin binds every point.
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < columns; ++c) {
        out << "v " << -200 + 400.0 * c / (columns - 1) << ' ' << 150 << ' '
            << -100 + 900.0 * r / (rows - 1) << '\n';
      }
    }
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < columns; ++c) {
        out << "vt " << double(c) / (columns - 1) << ' ' << double(r) / (rows - 1) << '\n';
      }
    }
    out << "vn 0 1 0\n";
    for (int r = 0; r + 1 < rows; ++r) {
      out << "usemtl " << (r % 2 ? "Odd" : "Even") << '\n';
      for (int c = 0; c + 1 < columns; ++c) {
        const int a = r * columns + c + 1, b = a + 1, d = a + columns, e = d + 1;
        out << "f " << a << '/' << a << "/1 " << b << '/' << b << "/1 " << e << '/' << e
            << "/1 " << d << '/' << d << "/1\n";
      }
    }
    return out.str();
  }

  Setup() {
    const std::string root = KORVEL_SOURCE_DIR;
    setenv("KORVEL_ROOT", root.c_str(), 1);
    setenv("KORVELNG_INI_FILE", (root + "/testsupport/installation/korvelng.ini").c_str(), 1);
    char temp[] = "/tmp/korvel-obj-bench-XXXXXX";
    if (!mkdtemp(temp)) std::abort();
    dir = temp;
    setenv("TEMP", temp, 1);
    NSModelFoundation::Log::reset();
    NSModelFoundation::PathMap::reset();
    text = Grid(kColumns, kRows);
    file = dir + "/grid.obj";
    std::ofstream(file, std::ios::binary) << text;
    small_file = dir + "/small.obj";
    std::ofstream(small_file, std::ios::binary) << Grid(50, 50);
    std::ofstream(dir + "/grid.mtl") << "newmtl Even\nKd 1 1 1\nnewmtl Odd\nKd 0.5 0.5 0.5\n";
    manikin = std::make_unique<NSKorvel::KorvelManikin>("Bench", "Fixture");
  }
  std::string dir, file, small_file, text;
  std::unique_ptr<NSKorvel::KorvelManikin> manikin;
};

Setup& Get() {
  static Setup setup;
  return setup;
}

void ParseKorvel(benchmark::State& state) {
  Setup& s = Get();
  for (auto _ : state) {
    NSCommonCode::ObjData data = NSCommonCode::readObj(s.text, {});
    benchmark::DoNotOptimize(data.vertices.data());
  }
}
BENCHMARK(ParseKorvel)->Name("Parse/Korvel")->Unit(benchmark::kMillisecond);

#ifdef KORVEL_HAVE_ASSIMP
void ParseAssimp(benchmark::State& state) {
  Setup& s = Get();
  for (auto _ : state) {
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFile(s.file, aiProcess_Triangulate);
    if (!scene) std::abort();
    benchmark::DoNotOptimize(scene);
  }
}
BENCHMARK(ParseAssimp)->Name("Parse/Assimp")->Unit(benchmark::kMillisecond);
#endif

void ConstructKorvel(benchmark::State& state) {
  Setup& s = Get();
  for (auto _ : state) {
    std::string library;
    NSCommonCode::ExternalObject object("Grid", *s.manikin, s.small_file, library, Matrix4d(), {});
    benchmark::DoNotOptimize(object.getPoints().data());
  }
}
BENCHMARK(ConstructKorvel)->Name("Construct/Korvel")->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
