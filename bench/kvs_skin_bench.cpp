// Skins on the standard Man (made by KVS_CreateManikin: the shipped
// typology, medium classes, USA, 2012).
//
//   import_obj      Manikin::importSkinFromObj of an OBJ file of 100,000
//                   triangles (a 250 x 200 grid of quadrangles split in two,
//                   50,451 vertices, in inches in front of the body): the
//                   file read, every vertex made a reference point on the
//                   sliced skin, the meshes built; the object of the
//                   previous run is replaced.
//   assimp_read     assimp's ReadFile of the same file with
//                   aiProcess_JoinIdenticalVertices (the peer: reading and
//                   indexing only, no skin).
//   best_match      KVS_FindBestMatchingSkinPoint for random positions in
//                   the skin's bounding box (the sliced skin's own search);
//   brute_force     the nearest of KVS_GetSkinPoints' world coordinates
//                   found by a linear scan, for the same positions.
// Reported in milliseconds per file, and microseconds per query
// (items_per_second gives queries per second).
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>

#include <assimp/Importer.hpp>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "ngkernel/flat_interface/kvs.h"
#include "ngkernel/flat_interface/kvs_interf.h"
#include "ngkernel/interface/manikin.h"
#include "testsupport/kvs_typology_manikin.h"
#include "testsupport/scoped_env.h"
#include "testsupport/standard_body_installation.h"

namespace {

using NSKorvel::NSInterface::Manikin;

// 250 x 200 cells of 0.1 inch, standing 10 inches in front of the body.
std::string GridObj() {
  const int nu = 250, nv = 200;
  std::string obj = "mtllib grid.mtl\n";
  char line[96];
  for (int j = 0; j <= nv; ++j) {
    for (int i = 0; i <= nu; ++i) {
      std::snprintf(line, sizeof line, "v 10 %.3f %.3f\n", -12.5 + 0.1 * i, 20.0 + 0.2 * j);
      obj += line;
    }
  }
  obj += "usemtl skin\n";
  for (int j = 0; j < nv; ++j) {
    for (int i = 0; i < nu; ++i) {
      const int a = j * (nu + 1) + i + 1, b = a + 1, c = a + nu + 1, d = c + 1;
      std::snprintf(line, sizeof line, "f %d %d %d\nf %d %d %d\n", a, b, d, a, d, c);
      obj += line;
    }
  }
  return obj;
}

struct Subject {
  korvel_test::StandardBodyInstallation installation;
  korvel_test::TempDir temp;
  std::string obj_file;
  long id = 0;
  std::vector<t3DPoint> points;
  std::vector<t3DPoint> queries;

  Subject() {
    obj_file = temp.write("grid.obj", GridObj());
    KVS_Init();
    korvel_test::CreateTypologyManikin("Bench", &id);
    tIDPointList list{};
    KVS_GetSkinPoints(id, &list);
    points.assign(list.points, list.points + list.count);
    DestroyListObjectCont(reinterpret_cast<tListObject*>(&list), LT_POINTS_AND_IDS);
    t3DPoint low = points.front(), high = points.front();
    for (const t3DPoint& p : points) {
      low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
      high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    }
    std::mt19937 random(58);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int q = 0; q < 256; ++q) {
      queries.push_back({low.x + unit(random) * (high.x - low.x),
                         low.y + unit(random) * (high.y - low.y),
                         low.z + unit(random) * (high.z - low.z)});
    }
  }
  ~Subject() { KVS_End(); }
  Manikin Facade() { return KvsInterf::getInstance().getKvsManikin(id).getManikin(); }
};

Subject& TheSubject() {
  static Subject subject;
  return subject;
}

void BM_import_obj(benchmark::State& state) {
  Subject& s = TheSubject();
  Manikin man = s.Facade();
  std::string library;
  for (auto _ : state) man.importSkinFromObj(s.obj_file, "BenchSkin", library, nullptr);
}
BENCHMARK(BM_import_obj)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_assimp_read(benchmark::State& state) {
  Subject& s = TheSubject();
  for (auto _ : state) {
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFile(s.obj_file, aiProcess_JoinIdenticalVertices);
    benchmark::DoNotOptimize(scene);
  }
}
BENCHMARK(BM_assimp_read)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_best_match(benchmark::State& state) {
  Subject& s = TheSubject();
  std::size_t q = 0;
  for (auto _ : state) {
    t3DPoint at = s.queries[q++ % s.queries.size()];
    char* name = nullptr;
    KVS_FindBestMatchingSkinPoint(s.id, &at, nullptr, &name);
    kvsFreeString(&name);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_best_match)->Unit(benchmark::kMicrosecond);

void BM_brute_force(benchmark::State& state) {
  Subject& s = TheSubject();
  std::size_t q = 0;
  for (auto _ : state) {
    const t3DPoint at = s.queries[q++ % s.queries.size()];
    double best = std::numeric_limits<double>::infinity();
    std::size_t found = 0;
    for (std::size_t i = 0; i < s.points.size(); ++i) {
      const t3DPoint& p = s.points[i];
      const double d =
          (p.x - at.x) * (p.x - at.x) + (p.y - at.y) * (p.y - at.y) + (p.z - at.z) * (p.z - at.z);
      if (d < best) {
        best = d;
        found = i;
      }
    }
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_brute_force)->Unit(benchmark::kMicrosecond);

}  // namespace
