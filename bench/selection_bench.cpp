// The selection framework in a headless workspace (the program's dialog, a
// 3D workspace window of 800 x 600 pixels, offscreen software Mesa) showing
// the standard Man (KVS_CreateManikin: the shipped typology, medium
// classes, USA, 2012; shaded, plain skin) from the front, 2000 mm high,
// with 500 3D vectors on a grid over the window behind him, all of them in
// the selection's filter.
//
//   click_dispatch  a click on the trunk as the user makes it: press and
//                   release queued on the canvas, the canvas function, the
//                   input events through the dialog's external-event
//                   callback and the application context to the
//                   framework's handlers (a point pick at the press, the
//                   selection replaced at the release), the work function.
//   band_pick       a 200 x 200 rubber band dragged the same way from an
//                   empty pixel: press (a point pick that finds nothing),
//                   one motion, release (the region pick), the work
//                   function.
//   bare_point_pick, bare_rect_pick
//                   the peers: KDS_Input_Pick alone at the same point and
//                   over the same rectangle with the same candidates.
// Reported in milliseconds; the counters give the elements selected.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/core/appcntxt.h"
#include "app/core/kvgraphadmin.h"
#include "app/core/kvworkspace.h"
#include "app/toolkit/select.h"
#include "graphic/kdsinit.h"
#include "graphic/kdsmanikin.h"
#include "graphic/kdspick.h"
#include "graphic/kdsvect3d.h"
#include "graphic/kdsview.h"
#include "graphic/kdsworkst.h"
#include "graphic/kdsworkstmap.h"
#include "korvel_source_dir.h"
#include "ngkernel/flat_interface/kvs.h"
#include "platform/dialog/dm.h"
#include "testsupport/kvs_typology_manikin.h"
#include "testsupport/scoped_env.h"
#include "testsupport/standard_body_installation.h"

namespace {

int g_worked = 0;
int Work(KDS_InputList*) { return ++g_worked, 0; }

DM_Int Position(uint32_t x, uint32_t y) { return static_cast<DM_Int>((y << 16) | (x & 0xFFFFu)); }

struct Scene {
  korvel_test::StandardBodyInstallation installation;
  korvel_test::TempDir temp;
  long man = 0;
  tWspContext* w = nullptr;
  KDS_Manikin record = nullptr;
  std::vector<KDS_Vect3D> vectors;
  std::vector<KDS_InputObject> candidates;
  KDS_PickPoint trunk{};
  KDS_PickPoint corner{};  // an empty pixel 100 up and left of the trunk, or near it

  Scene() {
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    if (!DM_Initialize(nullptr, nullptr, 0)) std::abort();
    const std::string dialog = std::string(KORVEL_SOURCE_DIR) + "/runtime/dialog/korvel.dlg";
    DM_ID korvel = DM_LoadDialog(dialog.c_str(), 0);
    if (!korvel || KV_InitEventHandling() != 0) std::abort();
    static const DM_FuncMap kCanvas[] = {{"KV_Workspace", nullptr, KV_Workspace}};
    DM_BindFunctions(kCanvas, 1, 0, 0, 0);
    KVS_Init();
    KDS_Init(0);
    KV_GraphAdminInit();
    korvel_test::CreateTypologyManikin("Picked", &man);
    KVS_SetActiveManikin(man);
    if (KV_WorkspaceCreate(korvel, 600, 800, &w) != 0 || !w->workstation) std::abort();
    const int width = w->clientWidth, height = w->clientHeight;
    KDS_ViewData3D d{};
    d.viewRefPoint[2] = 900;
    d.viewPlaneNormal[0] = 1;
    d.viewUp[2] = 1;
    d.vmin = -1000;
    d.vmax = 1000;
    d.umin = d.vmin * width / height;
    d.umax = d.vmax * width / height;
    d.viewport[1] = d.viewport[3] = d.viewport[5] = 1;
    d.projType = KDS_PROJ_PARALLEL;
    d.projRefPoint[2] = 3000;
    d.frontPlaneDist = 1500;
    d.backPlaneDist = -1500;
    d.width = width;
    d.height = height;
    if (KDS_View_Change(w->view, KDS_VIEW_3D, &d) != 0) std::abort();
    KDS_Workst_View(w->workstation, w->view);
    if (KDS_Manikin_Create(man, &record) != 0) std::abort();
    KDS_Manikin_Display(record, w->workstation);
    candidates.push_back({KDS_INPUT_MANIKIN, record, KDS_PICK_MANIKIN_EXPAND});
    // 500 vectors (25 x 20) in the plane x = -300.
    const float up[3] = {0, 0, 1};
    for (int i = 0; i < 500; ++i) {
      const float start[3] = {-300, -1000 + 80.0f * (i % 25), -80 + 100.0f * (i / 25)};
      KDS_Vect3D v = nullptr;
      if (KDS_Vect3D_Create(1 + i % 8, start, up, 50, 1, nullptr, 0, &v) != 0) std::abort();
      vectors.push_back(v);
      candidates.push_back({KDS_INPUT_VECT3D, v, KDS_VECT3D_ALL_CLASSES});
    }
    KDS_Vect3D_Display(w->workstation, KDS_VECT3D_ALL_CLASSES);
    if (KDS_Workst_Update(w->workstation) != 0) std::abort();
    const float chest[3] = {0, 0, 1250};
    uint32_t x = 0, y = 0, z = 0;
    KDS_Workst_Map_World_to_X(w->workstation, chest, &x, &y, &z);
    trunk = {x, y};
    // The band's first corner must pick nothing, or the press is a click.
    const KDS_InputObjectList list{static_cast<int32_t>(candidates.size()), candidates.data()};
    for (uint32_t k = 0; k < 40; ++k) {
      const KDS_PickPoint at{trunk.x - 100 - k, trunk.y - 100 - k};
      const KDS_PickArea area{KDS_PICK_POINT, at.x, at.y, at.x, at.y};
      KDS_InputList found{0, nullptr};
      KDS_Input_Pick(w->workstation, &area, &list, &at, &found);
      const bool empty = found.count == 0;
      KDS_Input_DeleteList(&found);
      if (empty) {
        corner = at;
        break;
      }
    }
    if (corner.x == 0) std::abort();
    if (KV_SelectInit() != 0 || KV_SelectSetWorkFunc(Work) != 0 ||
        KV_SelectSetSelectFilter(&list) != 0)
      std::abort();
  }
  void Pump() {
    for (int k = 0; k < 20 && DM_PendingEvents(); ++k) DM_EventLoop(1);
  }
};

Scene& TheScene() {
  static Scene* s = new Scene();
  return *s;
}

int Selected() {
  KDS_InputList* list = nullptr;
  KV_GetListOfSelectedObjects(&list);
  return list->count;
}

void BM_click_dispatch(benchmark::State& state) {
  Scene& s = TheScene();
  const DM_ID canvas = s.w->input.canvas;
  const int before = g_worked;
  for (auto _ : state) {
    DM_QueueCanvasMessage(canvas, DM_MSG_LBUTTONDOWN, 0, Position(s.trunk.x, s.trunk.y), 0);
    DM_QueueCanvasMessage(canvas, DM_MSG_LBUTTONUP, 0, Position(s.trunk.x, s.trunk.y), 0);
    s.Pump();
  }
  if (g_worked - before != static_cast<int>(state.iterations()))
    state.SkipWithError("a click did not reach the work function");
  state.counters["elements"] = Selected();
}
BENCHMARK(BM_click_dispatch)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_band_pick(benchmark::State& state) {
  Scene& s = TheScene();
  const DM_ID canvas = s.w->input.canvas;
  const uint32_t x1 = s.corner.x + 200, y1 = s.corner.y + 200;
  for (auto _ : state) {
    DM_QueueCanvasMessage(canvas, DM_MSG_LBUTTONDOWN, 0, Position(s.corner.x, s.corner.y), 0);
    DM_QueueCanvasMessage(canvas, DM_MSG_MOUSEMOVE, DM_MK_LBUTTON, Position(x1, y1), 0);
    DM_QueueCanvasMessage(canvas, DM_MSG_LBUTTONUP, 0, Position(x1, y1), 0);
    s.Pump();
  }
  state.counters["elements"] = Selected();
}
BENCHMARK(BM_band_pick)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BarePick(benchmark::State& state, int32_t mode) {
  Scene& s = TheScene();
  const KDS_InputObjectList list{static_cast<int32_t>(s.candidates.size()), s.candidates.data()};
  const KDS_PickPoint at =
      mode == KDS_PICK_POINT ? s.trunk : KDS_PickPoint{s.corner.x + 100, s.corner.y + 100};
  const KDS_PickArea area =
      mode == KDS_PICK_POINT
          ? KDS_PickArea{mode, at.x, at.y, at.x, at.y}
          : KDS_PickArea{mode, s.corner.x, s.corner.y, s.corner.x + 200, s.corner.y + 200};
  KDS_InputList result{0, nullptr};
  double picked = 0;
  for (auto _ : state) {
    if (KDS_Input_Pick(s.w->workstation, &area, &list, &at, &result) != 0) std::abort();
    picked = result.count;
    KDS_Input_DeleteList(&result);
  }
  state.counters["elements"] = picked;
}

void BM_bare_point_pick(benchmark::State& state) { BarePick(state, KDS_PICK_POINT); }
BENCHMARK(BM_bare_point_pick)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_bare_rect_pick(benchmark::State& state) { BarePick(state, KDS_PICK_RECT); }
BENCHMARK(BM_bare_rect_pick)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
