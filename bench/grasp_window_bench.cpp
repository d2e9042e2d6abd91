// The semi-automatic grasping window over the GUI core, headless (the
// program's dialog, one 3D workspace of 800 x 600 pixels, offscreen software
// Mesa, the standard Man of the shipped typology), grasping a box of
// 40 x 20 x 10 mm beside his right hand:
//
//   window_slider_move  one move of the first translation slider: the grasp
//                       point rebuilt, the frame redrawn, the kernel's grasp
//                       computed, the manikin's display marked, the analyses
//                       told and the workspace redrawn.
//   bare_calc           the peer: KVS_AutoGraspCalc alone towards the same
//                       grasp points with the same hand axis.
// The slider moves between two positions 10 mm apart, so that each step
// computes.  Reported in milliseconds.  Run with KORVEL_ROOT set.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "app/core/appcntxt.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvworkspace.h"
#include "app/vehicle/semiautograsp.h"
#include "base/str.h"
#include "bench/gui_bench_scene.h"
#include "geom/kgs.h"
#include "graphic/bdm.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

struct Scene {
  bench_support::GuiBenchScene s;
  tWspContext* w = nullptr;

  Scene() : s(bench_support::StartGuiBenchScene(true)) {
    if (KV_WorkspaceCreate(s.korvel, 600, 800, &w) != 0 || !w->workstation) std::abort();
    long hand = 0;
    t3DPoint at{};
    if (KVS_MapName2Id(s.man, MPM_BODYPOINT, "RG1R_0_6", &hand) != KVSERR_OK ||
        KVS_GetBodyPointCoords(s.man, hand, &at) != KVSERR_OK)
      std::abort();
    MakeBox(t3DPoint{at.x + 30, at.y - 20, at.z});
    DM_OpenWindow(DM_DialogPathToID(s.korvel, 0, "W_KV_SemiAutoGrasp"));
    if (KV_SemiAutoGraspInit() != 0) std::abort();
    BdmSetString(DM_DialogPathToID(s.korvel, 0, "W_KV_SemiAutoGrasp.GB_GeoObject.ET_Name"),
                 DMA_content, 0, "BENCH_BOX");
    if (KV_SemiAutoGraspGeoSelected("BENCH_BOX") != 0) std::abort();
    UpdateExistingWorkspaces(KV_UPD_EVERYTHING);
  }
  static void MakeBox(const t3DPoint& c) {
    unsigned long local = 0, id = 0;
    long changed = 0;
    char* unique = nullptr;
    if (KGS_Create(GT_TRIANGLE_LIST, 0, "BENCH_BOX", &changed, &local, &id, &unique) != 0)
      std::abort();
    StrFreeF2(&unique, __FILE__, __LINE__);
    t3DPoint corners[8];
    for (int i = 0; i < 8; ++i)
      corners[i] = {c.x + (i & 1 ? 20 : -20), c.y + (i & 2 ? 10 : -10), c.z + (i & 4 ? 5 : -5)};
    const int faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1},
                             {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    t3DTriangle triangles[12] = {};
    int t = 0;
    for (const auto& f : faces) {
      const int pair[2][3] = {{f[0], f[1], f[2]}, {f[0], f[2], f[3]}};
      for (const auto& tri : pair) {
        for (int k = 0; k < 3; ++k) triangles[t].vertices[k] = &corners[tri[k]];
        ++t;
      }
    }
    tTriangleListData mesh{};
    mesh.numOfTriangles = 12;
    mesh.listOfTriangles = triangles;
    mesh.numOfPoints = 8;
    mesh.listOfPoints = corners;
    if (set_TriangleMesh(id, &mesh) != 0) std::abort();
  }
  void Slider(long tenths) {
    BdmSetInteger(DM_DialogPathToID(s.korvel, 0, "W_KV_SemiAutoGrasp.GB_TransX.SB_InputValue"),
                  KV_GetUserAttribute(".curvalue"), 0, static_cast<DM_Int>(tenths));
  }
};

Scene& S() {
  static Scene* scene = new Scene;
  return *scene;
}

void BM_WindowSliderMove(benchmark::State& state) {
  Scene& s = S();
  long step = 0;
  for (auto _ : state) {
    s.Slider(step++ % 2 ? 100 : 0);
    if (KV_SemiAutoGraspTransChanged() != 0) state.SkipWithError("the grasp failed");
  }
}
BENCHMARK(BM_WindowSliderMove)->Name("window_slider_move")->Unit(benchmark::kMillisecond);

void BM_BareCalc(benchmark::State& state) {
  Scene& s = S();
  double origin[3], axes[9], centroid[3];
  KV_SemiAutoGraspGetFrame(origin, axes);
  KV_SemiAutoGraspGetCentroid(centroid);
  const double* grip = KV_SemiAutoGraspGripAxis();
  const t3DVector axis2{grip[0], grip[1], grip[2]};
  t3DPoint points[2];
  for (int k = 0; k < 2; ++k)
    points[k] = {centroid[0] + 10.0 * k * axes[0], centroid[1] + 10.0 * k * axes[1],
                 centroid[2] + 10.0 * k * axes[2]};
  long step = 0, result = 0;
  for (auto _ : state) {
    if (KVS_AutoGraspCalc(s.s.man, GRIP_MITTEN_LIKE_FIRMLY, &points[step++ % 2], nullptr, &axis2,
                          nullptr, &result) != KVSERR_OK)
      state.SkipWithError("the grasp failed");
  }
}
BENCHMARK(BM_BareCalc)->Name("bare_calc")->Unit(benchmark::kMillisecond);

}  // namespace
