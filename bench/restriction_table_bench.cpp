// Showing restriction rows in the workspaces, beside the kernel's share.
//
// 200 rows of the target table, each a target of a body point of the
// standard Man on a horizontal plane (z = 0), in the program's dialog:
//
//   show_create   ResUtil_UpdateTargetVisRepr shows every row for the first
//                 time: the kernel's target line, a target line made by the
//                 display and registered in the graphic administration, the
//                 distance cell written (the rows are hidden again outside
//                 the timing);
//   show_update   the rows shown already, after a posture change (the right
//                 shoulder turned, outside the timing): the kernel's line
//                 and the display's line moved, the distance cell written;
//   kernel_lines  the peer: the same 200 bare KVS_CalcTargetLine calls after
//                 the same posture change.
//
// Offscreen in software (Mesa) with a workstation's context current.
// Reported per pass over the 200 rows.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/core/appcntxt.h"
#include "app/core/kvdisplay.h"
#include "app/core/kvgraphadmin.h"
#include "app/posture/restrutil.h"
#include "base/memory.h"
#include "graphic/bdm.h"
#include "graphic/kdsinit.h"
#include "graphic/kdsview.h"
#include "graphic/kdsworkst.h"
#include "korvel_source_dir.h"
#include "ngkernel/flat_interface/kvs.h"
#include "platform/dialog/dm.h"
#include "platform/gl/kgl.h"
#include "testsupport/kvs_typology_manikin.h"
#include "testsupport/standard_body_installation.h"

namespace {

constexpr int kRows = 200;
const char* const kPoints[] = {"RG1R_0_6", "RG1L_0_6", "GSR",  "GSL",  "GELR",
                               "GELL",     "GHAR",     "GHAL", "GKNR", "GKNL"};

struct Scene {
  korvel_test::StandardBodyInstallation installation;
  long man = 0;
  long shoulder = 0;
  DM_ID table = 0;
  KglWindow* window = nullptr;
  KDS_Workst workst = nullptr;
  std::vector<long> ids;
  bool ok = false;
  double turn = 10;

  Scene() {
    if (!DM_Initialize(nullptr, nullptr, 0)) return;
    const std::string root = KORVEL_SOURCE_DIR;
    if (!DM_LoadDialog((root + "/runtime/dialog/korvel.dlg").c_str(), 0)) return;
    if (KV_InitEventHandling() != 0) return;
    if (KVS_Init() != KVSERR_OK) return;
    if (korvel_test::CreateTypologyManikin("Man", &man) != KVSERR_OK) return;
    KVS_SetActiveManikin(man);
    KVS_MapName2Id(man, MPM_JOINT, "GSR", &shoulder);
    window = kglCreateWindow(400, 300);
    if (!window) return;
    if (KDS_Init(0) != 0) return;
    KDS_WorkstOpenAttr attr{KDS_WORKST_3D, nullptr};
    if (KDS_Workst_Open(window, &attr, &workst) != 0) return;
    KV_GraphAdminInit();
    kvs_geometry_object plane{};
    plane.name = const_cast<char*>("PLANE");
    plane.type = GT_PLANE;
    plane.data.plane = CPlane{0, 0, 1, 0};
    long object = -1;
    if (KVS_DefineTargetRestriObject(man, &plane, &object) != KVSERR_OK) return;
    if (ResUtil_GetTableFieldId(RESUTIL_TF_TARGET, &table) != 0) return;
    if (ResUtil_SetNumOfRows(table, kRows + 1, 0) != 0) return;
    for (int i = 0; i < kRows; ++i) {
      const char* point = kPoints[i % (sizeof kPoints / sizeof *kPoints)];
      long id = -1;
      if (KVS_DefineTargetRestri(man, point, "PLANE", "", 0.0, &id) != KVSERR_OK) return;
      const int row = i + 2;
      BdmSetStringIdx(table, DMA_content, static_cast<DM_UInt>(row), 1, point);
      ResUtil_SetRestrictId(RESUTIL_TF_TARGET, table, row, id);
      ResUtil_SetRestrictType(RESUTIL_TF_TARGET, table, row, RT_TARGET_POINT);
      ResUtil_UpdateResState(RESUTIL_TF_TARGET, table, row, man, RT_TARGET_POINT, id);
      ids.push_back(id);
    }
    ok = true;
  }
  ~Scene() {
    KV_DisplayEnd();
    KV_GraphAdminFree();
    if (workst) KDS_Workst_Close(&workst);
    KDS_End();
    if (window) kglDestroyWindow(window);
    KVS_End();
    DM_ShutDown();
  }
  // Every row shown (mode 1) or hidden (mode 2); false at the first failure.
  bool All(int mode) {
    for (int i = 0; i < kRows; ++i)
      if (ResUtil_UpdateTargetVisRepr(0, mode, 0, RESUTIL_TF_TARGET, table, i + 2) != 0)
        return false;
    return true;
  }
  void Turn() {
    turn = -turn;
    const t3DAngle angles{turn, 0, 0};
    KVS_MoveJoint(man, shoulder, &angles, AM_INCREMENTAL);
  }
};

Scene& TheScene() {
  static Scene scene;
  return scene;
}

void show_create(benchmark::State& state) {
  Scene& s = TheScene();
  if (!s.ok) {
    state.SkipWithError("scene");
    return;
  }
  for (auto _ : state) {
    if (!s.All(1)) {
      state.SkipWithError("show");
      return;
    }
    state.PauseTiming();
    const bool hidden = s.All(2);
    state.ResumeTiming();
    if (!hidden) {
      state.SkipWithError("hide");
      return;
    }
  }
  state.counters["rows"] = kRows;
}
BENCHMARK(show_create)->Unit(benchmark::kMillisecond);

void show_update(benchmark::State& state) {
  Scene& s = TheScene();
  if (!s.ok || !s.All(1)) {
    state.SkipWithError("scene");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    s.Turn();
    state.ResumeTiming();
    if (!s.All(1)) {
      state.SkipWithError("show");
      return;
    }
  }
  int count = 0;
  int* graphs = nullptr;
  KV_GraphAdminGetAllGraphIDs(KV_GA_TARGETLINE, &count, &graphs);
  if (graphs) MemFreeF2(reinterpret_cast<void**>(&graphs), __FILE__, __LINE__);
  state.counters["lines"] = count;
  s.All(2);
}
BENCHMARK(show_update)->Unit(benchmark::kMillisecond);

void kernel_lines(benchmark::State& state) {
  Scene& s = TheScene();
  if (!s.ok) {
    state.SkipWithError("scene");
    return;
  }
  double sum = 0;
  for (auto _ : state) {
    state.PauseTiming();
    s.Turn();
    state.ResumeTiming();
    for (long id : s.ids) {
      tTargetLine line{};
      if (KVS_CalcTargetLine(s.man, id, RT_TARGET_POINT, SPF_GRID_SEARCH, &line) != KVSERR_OK) {
        state.SkipWithError("line");
        return;
      }
      sum += line.distance;
    }
  }
  benchmark::DoNotOptimize(sum);
  state.counters["rows"] = kRows;
}
BENCHMARK(kernel_lines)->Unit(benchmark::kMillisecond);

}  // namespace
