// The sight analyses' surface model.
//
//   Construct/MirrorTriangleMesh: the mesh from 1,000,500 triangle corners
//   (a raster of 250 x 667 cells, two triangles per cell, every corner its
//   own record), merging the corners that coincide.
//   Construct/AssimpJoinVertices: assimp's aiProcess_JoinIdenticalVertices on
//   the same triangles (read from an OBJ text without post-processing, which
//   gives one vertex per corner; only the joining step is timed).
//   Outline/ComputePolygons: the outline of a disc region on an upright
//   400 x 400 raster.
//   Outline/ClipperUnion: Clipper's union of the region's triangles, the peer.
//   MinimalWidth/Ring200: the minimal width of a 200-corner ring (cubic).
//
// The program links the application library: run it with KORVEL_ROOT set
// (KORVEL_ROOT=$PWD build/bench/mirror_mesh_bench), else it ends with exit
// code 10.
#include <benchmark/benchmark.h>
#include <polyclipping/clipper.hpp>

#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <assimp/Importer.hpp>
#include <cmath>
#include <deque>
#include <sstream>
#include <string>
#include <vector>

#include "misc/sight/mirror_triangle_mesh.h"
#include "misc/sight/polygon_measures.h"

namespace {

struct Soup {
  std::deque<tShadingPointWithNormale> records;
  std::vector<tGeoTriangle> triangles;
  tGeoTriangleList list() { return {static_cast<int>(triangles.size()), triangles.data()}; }
};

// nx x ny cells of side h; upright rasters stand in the plane y = 0.
Soup MakeRaster(int nx, int ny, double h, bool upright) {
  Soup soup;
  auto point = [&](int i, int j) {
    return upright ? tShadingPointWithNormale{i * h, 0, j * h, 0, 1, 0}
                   : tShadingPointWithNormale{i * h, j * h, 0, 0, 0, 1};
  };
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      const tShadingPointWithNormale c[4] = {point(i, j), point(i + 1, j), point(i + 1, j + 1),
                                             point(i, j + 1)};
      const int corners[2][3] = {{0, 1, 2}, {0, 2, 3}};
      for (const auto& tri : corners) {
        tGeoTriangle g;
        for (int k = 0; k < 3; ++k) {
          soup.records.push_back(c[tri[k]]);
          g.vertices[k] = &soup.records.back();
        }
        soup.triangles.push_back(g);
      }
    }
  return soup;
}

constexpr int kCellsX = 250, kCellsY = 667;

void ConstructMirrorTriangleMesh(benchmark::State& state) {
  Soup soup = MakeRaster(kCellsX, kCellsY, 0.5, false);
  const tGeoTriangleList list = soup.list();
  for (auto _ : state) {
    MirrorTriangleMesh mesh(list);
    benchmark::DoNotOptimize(mesh.vertices().size());
  }
  state.counters["corners"] = static_cast<double>(soup.triangles.size() * 3);
}
BENCHMARK(ConstructMirrorTriangleMesh)
    ->Name("Construct/MirrorTriangleMesh")
    ->Unit(benchmark::kMillisecond);

void ConstructAssimpJoinVertices(benchmark::State& state) {
  std::ostringstream obj;
  for (int j = 0; j <= kCellsY; ++j)
    for (int i = 0; i <= kCellsX; ++i) obj << "v " << i * 0.5 << " " << j * 0.5 << " 0\n";
  auto index = [](int i, int j) { return j * (kCellsX + 1) + i + 1; };
  for (int j = 0; j < kCellsY; ++j)
    for (int i = 0; i < kCellsX; ++i) {
      obj << "f " << index(i, j) << " " << index(i + 1, j) << " " << index(i + 1, j + 1) << "\n";
      obj << "f " << index(i, j) << " " << index(i + 1, j + 1) << " " << index(i, j + 1) << "\n";
    }
  const std::string text = obj.str();
  unsigned joined = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Assimp::Importer importer;
    importer.ReadFileFromMemory(text.data(), text.size(), 0, "obj");
    state.ResumeTiming();
    const aiScene* scene = importer.ApplyPostProcessing(aiProcess_JoinIdenticalVertices);
    joined = scene ? scene->mMeshes[0]->mNumVertices : 0;
    benchmark::DoNotOptimize(joined);
    state.PauseTiming();
    importer.FreeScene();
    state.ResumeTiming();
  }
  state.counters["vertices"] = joined;
}
BENCHMARK(ConstructAssimpJoinVertices)
    ->Name("Construct/AssimpJoinVertices")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

constexpr int kOutlineCells = 400;

bool InDisc(const t3DPoint& p) { return std::hypot(p.x - 200, p.z - 200) <= 150; }

struct DiscMesh {
  DiscMesh()
      : soup(MakeRaster(kOutlineCells, kOutlineCells, 1, true)), list(soup.list()), mesh(list) {
    for (const auto& v : mesh.vertices())
      if (InDisc(v.second.point)) mesh.setMirrorVertexInformation(v.first, 1, v.second.point);
  }
  Soup soup;
  tGeoTriangleList list;
  MirrorTriangleMesh mesh;
};

DiscMesh& Disc() {
  static DiscMesh disc;
  return disc;
}

void OutlineComputePolygons(benchmark::State& state) {
  DiscMesh& disc = Disc();
  std::size_t points = 0;
  for (auto _ : state) {
    const auto outlines = disc.mesh.computePolygons({}, BoundingBoxTest(), false, false);
    points = outlines.first.empty() ? 0 : outlines.first.front().size();
    benchmark::DoNotOptimize(points);
  }
  state.counters["outline_points"] = static_cast<double>(points);
}
BENCHMARK(OutlineComputePolygons)->Name("Outline/ComputePolygons")->Unit(benchmark::kMillisecond);

void OutlineClipperUnion(benchmark::State& state) {
  DiscMesh& disc = Disc();
  std::size_t points = 0;
  for (auto _ : state) {
    ClipperLib::Clipper clipper;
    for (const tMirrorTriangle& t : disc.mesh.triangles()) {
      ClipperLib::Path path;
      bool all = true;
      for (long v : t.vertex) {
        const tMirrorVertex& vertex = disc.mesh.vertices()[v];
        all = all && vertex.objectIndex == 1;
        path.emplace_back(std::llround(vertex.point.x * 1e4), std::llround(vertex.point.z * 1e4));
      }
      if (all) clipper.AddPath(path, ClipperLib::ptSubject, true);
    }
    ClipperLib::Paths result;
    clipper.Execute(ClipperLib::ctUnion, result, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    points = result.empty() ? 0 : result.front().size();
    benchmark::DoNotOptimize(points);
  }
  state.counters["outline_points"] = static_cast<double>(points);
}
BENCHMARK(OutlineClipperUnion)->Name("Outline/ClipperUnion")->Unit(benchmark::kMillisecond);

void MinimalWidthRing200(benchmark::State& state) {
  // A ring of 200 corners: an ellipse with a wavy rim.
  std::vector<t3DPoint> ring;
  for (int i = 0; i < 200; ++i) {
    const double a = 2 * M_PI * i / 200;
    const double r = 1 + 0.05 * std::sin(9 * a);
    ring.push_back(t3DPoint{100 * r * std::cos(a), 40 * r * std::sin(a), 0});
  }
  ring.push_back(ring.front());
  double width = 0;
  int total = 0, narrow = 0;
  for (auto _ : state) {
    width = calculateMinimalWidth({ring}, 50, total, narrow, nullptr);
    benchmark::DoNotOptimize(width);
  }
  state.counters["width"] = width;
  state.counters["perpendiculars"] = total;
}
BENCHMARK(MinimalWidthRing200)->Name("MinimalWidth/Ring200")->Unit(benchmark::kMillisecond);

}  // namespace
