// What a redraw of a manikin costs through the flat interface.  The
// standard Man (made by KVS_CreateManikin: the shipped typology, medium
// classes, USA, 2012) in its neutral posture.
//
//   update   KVS_UpdateTrianglePoints on the sliced skin's triangle list
//            (KVS_InitTriangleList), one redraw;
//   direct   the same vertices copied from the renderables' meshes
//            (IRenderable::getTriangleMeshes) into a preallocated array;
//   lines    KVS_GetRenderLines of "InnerModel", with the list freed;
//   surface  KVS_CalcSkinSurf of the largest skin surface ("RUMPF", the
//            trunk), the record released;
//   facade   the same surface's orders, knots and control points read
//            through the facade (IManSurf), as the record's peer.
// Reported: time per call; the update and the copy also as vertices per
// second (items_per_second).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "base/memory.h"
#include "ngkernel/flat_interface/kvs.h"
#include "ngkernel/flat_interface/kvs_interf.h"
#include "ngkernel/interface/geometry_values.h"
#include "ngkernel/interface/manikin.h"
#include "ngkernel/interface/surfaces.h"
#include "testsupport/kvs_typology_manikin.h"
#include "testsupport/standard_body_installation.h"

namespace {

using NSKorvel::NSInterface::IRenderable;
using NSKorvel::NSInterface::ITriangleMesh;
using NSKorvel::NSInterface::Manikin;

struct Subject {
  korvel_test::StandardBodyInstallation installation;
  long id = 0;
  tTriangleList* list = nullptr;
  std::vector<std::string> names;

  Subject() {
    KVS_Init();
    korvel_test::CreateTypologyManikin("Bench", &id);
    KVS_InitTriangleList(id, &list);
    for (int i = 0; i < list->renderableNames.count; ++i) {
      names.emplace_back(list->renderableNames.names[i]);
    }
  }
  ~Subject() {
    KVS_DeleteTriangleList(&list);
    KVS_End();
  }
};

Subject& subject() {
  static Subject s;
  return s;
}

void BM_UpdateTrianglePoints(benchmark::State& state) {
  Subject& s = subject();
  for (auto _ : state) {
    if (KVS_UpdateTrianglePoints(s.id, s.list) != KVSERR_OK) state.SkipWithError("update failed");
    benchmark::DoNotOptimize(s.list->points);
  }
  state.SetItemsProcessed(state.iterations() * s.list->numOfPoints);
}
BENCHMARK(BM_UpdateTrianglePoints)->Unit(benchmark::kMicrosecond);

void BM_CopyMeshesDirectly(benchmark::State& state) {
  Subject& s = subject();
  Manikin manikin = KvsInterf::getInstance().getKvsManikin(s.id).getManikin();
  std::vector<tShadingPointWithNormale> points(static_cast<std::size_t>(s.list->numOfPoints));
  for (auto _ : state) {
    std::size_t j = 0;
    for (const std::string& name : s.names) {
      std::vector<ITriangleMesh> meshes;
      manikin.findRenderable(name).getTriangleMeshes(meshes);
      for (const ITriangleMesh& mesh : meshes) {
        const auto& p = mesh.getPoints();
        const auto& n = mesh.getNormals();
        for (std::size_t k = 0; k < p.size() && j < points.size(); ++k, ++j) {
          points[j] = {p[k].x(), p[k].y(), p[k].z(), n[k].x(), n[k].y(), n[k].z()};
        }
      }
    }
    benchmark::DoNotOptimize(points.data());
  }
  state.SetItemsProcessed(state.iterations() * s.list->numOfPoints);
}
BENCHMARK(BM_CopyMeshesDirectly)->Unit(benchmark::kMicrosecond);

void BM_RenderLinesOfTheInnerModel(benchmark::State& state) {
  Subject& s = subject();
  for (auto _ : state) {
    tRenderLineList lines{};
    KVS_GetRenderLines(s.id, "InnerModel", &lines);
    benchmark::DoNotOptimize(lines.lines);
    MemFreeF2(&lines.lines, __FILE__, __LINE__);
  }
}
BENCHMARK(BM_RenderLinesOfTheInnerModel)->Unit(benchmark::kMicrosecond);

void BM_CalcSkinSurfOfTheTrunk(benchmark::State& state) {
  Subject& s = subject();
  for (auto _ : state) {
    kvs_geometry_object surface{};
    if (KVS_CalcSkinSurf(s.id, "RUMPF", &surface) != KVSERR_OK) state.SkipWithError("no surface");
    benchmark::DoNotOptimize(surface.data.bsplineSurface.controlPts);
    DestroyGeoObjCont(&surface);
  }
}
BENCHMARK(BM_CalcSkinSurfOfTheTrunk)->Unit(benchmark::kMicrosecond);

void BM_ReadSkinSurfThroughTheFacade(benchmark::State& state) {
  Subject& s = subject();
  Manikin manikin = KvsInterf::getInstance().getKvsManikin(s.id).getManikin();
  for (auto _ : state) {
    const auto surface = manikin.findManSurf("RUMPF");
    const auto net = surface.getCtrlPoints();
    const auto& u = surface.getUKnots();
    const auto& v = surface.getVKnots();
    benchmark::DoNotOptimize(net.data());
    benchmark::DoNotOptimize(u.data());
    benchmark::DoNotOptimize(v.data());
  }
}
BENCHMARK(BM_ReadSkinSurfThroughTheFacade)->Unit(benchmark::kMicrosecond);

}  // namespace
