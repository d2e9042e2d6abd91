// Picking on a workstation of 600 x 800 pixels (offscreen, software Mesa)
// showing the standard Man (KVS_CreateManikin: the shipped typology, medium
// classes, USA, 2012; shaded, plain skin) from the front, 2000 mm high, with
// 500 3D vectors and 100 animated arcs on grids over the whole window
// behind him.
//
//   point_pick      KDS_Input_Pick of a point on the trunk with the manikin
//                   (expansion bit), the vectors and the arcs as candidates:
//                   the selection pass, interpretation, filters, widening
//                   and naming.
//   rect_pick       the same over a rubber band of 200 x 200 pixels.
//   selection_pass  the pass alone: KDS_Input_Immed_Pick at the same point
//                   (candidate table, selection pass, nearest depth,
//                   un-projection).
//   depth_readback  the peer of the immediate pick: the 5 x 5 depth pixels
//                   of the drawn frame under the point read back
//                   (glReadPixels) and the nearest un-projected
//                   (gluUnProject), the redraw excluded;
//   redraw          what the read-back needs when the frame is stale: the
//                   workstation's redraw (KDS_Workst_Update, glFinish).
// Reported in milliseconds; the counters give the elements picked.
#include <GL/gl.h>
#include <GL/glu.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "graphic/kdsinit.h"
#include "graphic/kdsmanikin.h"
#include "graphic/kdspick.h"
#include "graphic/kdsvect3d.h"
#include "graphic/kdsview.h"
#include "graphic/kdsworkst.h"
#include "graphic/kdsworkstmap.h"
#include "ngkernel/flat_interface/kvs.h"
#include "platform/gl/kgl.h"
#include "testsupport/kvs_typology_manikin.h"
#include "testsupport/scoped_env.h"
#include "testsupport/standard_body_installation.h"

int32_t PickBenchArcs(KDS_Workst ws, int32_t count, const float* centres, double r, void** handles);
int32_t PickBenchArcFlag();

namespace {

struct Scene {
  korvel_test::StandardBodyInstallation installation;
  korvel_test::TempDir temp;
  long man = 0;
  KglWindow* window = nullptr;
  KDS_Workst workst = nullptr;
  KDS_Manikin record = nullptr;
  std::vector<KDS_Vect3D> vectors;
  std::vector<void*> arcs;
  std::vector<KDS_InputObject> candidates;
  KDS_PickPoint trunk{};

  Scene() {
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    KVS_Init();
    KDS_Init(0);
    korvel_test::CreateTypologyManikin("Picked", &man);
    KVS_SetActiveManikin(man);
    window = kglCreateWindow(600, 800);
    KDS_WorkstOpenAttr attr{KDS_WORKST_3D, nullptr};
    if (KDS_Workst_Open(window, &attr, &workst) != 0) std::abort();
    KDS_ViewData3D d{};
    d.viewRefPoint[2] = 900;
    d.viewPlaneNormal[0] = 1;
    d.viewUp[2] = 1;
    d.umin = -750;
    d.umax = 750;
    d.vmin = -1000;
    d.vmax = 1000;
    d.viewport[1] = d.viewport[3] = d.viewport[5] = 1;
    d.projType = KDS_PROJ_PARALLEL;
    d.projRefPoint[2] = 3000;
    d.frontPlaneDist = 1500;
    d.backPlaneDist = -1500;
    d.width = 600;
    d.height = 800;
    KDS_View view = nullptr;
    KDS_View_Create(KDS_VIEW_3D, &d, &view);
    KDS_Workst_View(workst, view);
    if (KDS_Manikin_Create(man, &record) != 0) std::abort();
    KDS_Manikin_Display(record, workst);
    candidates.push_back({KDS_INPUT_MANIKIN, record, KDS_PICK_MANIKIN_EXPAND});
    // 500 vectors (25 x 20) and 100 arcs (10 x 10) in the plane x = -300.
    const float up[3] = {0, 0, 1};
    for (int i = 0; i < 500; ++i) {
      const float start[3] = {-300, -700 + 56.0f * (i % 25), -80 + 96.0f * (i / 25)};
      KDS_Vect3D v = nullptr;
      if (KDS_Vect3D_Create(1 + i % 8, start, up, 50, 1, nullptr, 0, &v) != 0) std::abort();
      vectors.push_back(v);
      candidates.push_back({KDS_INPUT_VECT3D, v, KDS_VECT3D_ALL_CLASSES});
    }
    KDS_Vect3D_Display(workst, KDS_VECT3D_ALL_CLASSES);
    std::vector<float> centres;
    for (int i = 0; i < 100; ++i) {
      centres.insert(centres.end(), {-300, -650 + 140.0f * (i % 10), -50 + 190.0f * (i / 10)});
    }
    arcs.resize(100);
    if (PickBenchArcs(workst, 100, centres.data(), 40, arcs.data()) != 0) std::abort();
    for (void* a : arcs) candidates.push_back({KDS_INPUT_ANIMARC, a, PickBenchArcFlag()});
    if (KDS_Workst_Update(workst) != 0) std::abort();
    const float chest[3] = {0, 0, 1250};
    uint32_t x = 0, y = 0, z = 0;
    KDS_Workst_Map_World_to_X(workst, chest, &x, &y, &z);
    trunk = {x, y};
  }
};

Scene& TheScene() {
  static Scene* s = new Scene();
  return *s;
}

void Pick(benchmark::State& state, int32_t mode, uint32_t half) {
  Scene& s = TheScene();
  const KDS_InputObjectList list{static_cast<int32_t>(s.candidates.size()), s.candidates.data()};
  const KDS_PickArea area{mode, s.trunk.x - half, s.trunk.y - half, s.trunk.x + half,
                          s.trunk.y + half};
  KDS_InputList result{0, nullptr};
  double picked = 0;
  for (auto _ : state) {
    if (KDS_Input_Pick(s.workst, &area, &list, &s.trunk, &result) != 0) std::abort();
    picked = result.count;
    KDS_Input_DeleteList(&result);
  }
  state.counters["elements"] = picked;
}

void BM_point_pick(benchmark::State& state) { Pick(state, KDS_PICK_POINT, 0); }
BENCHMARK(BM_point_pick)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_rect_pick(benchmark::State& state) { Pick(state, KDS_PICK_RECT, 100); }
BENCHMARK(BM_rect_pick)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_selection_pass(benchmark::State& state) {
  Scene& s = TheScene();
  const KDS_InputObjectList list{static_cast<int32_t>(s.candidates.size()), s.candidates.data()};
  float world[3];
  for (auto _ : state) {
    if (KDS_Input_Immed_Pick(s.workst, s.trunk.x, s.trunk.y, &list, world) != 0) std::abort();
    benchmark::DoNotOptimize(world);
  }
}
BENCHMARK(BM_selection_pass)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_depth_readback(benchmark::State& state) {
  Scene& s = TheScene();
  KDS_IntUtil_Workst_Activeate(s.workst);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  KDS_IntUtil_Workst_CallView(s.workst);
  GLdouble mv[16], pr[16];
  GLint vp[4];
  glGetDoublev(GL_MODELVIEW_MATRIX, mv);
  glGetDoublev(GL_PROJECTION_MATRIX, pr);
  glGetIntegerv(GL_VIEWPORT, vp);
  const GLint x = static_cast<GLint>(s.trunk.x), y = vp[3] - static_cast<GLint>(s.trunk.y);
  GLfloat depth[25];
  for (auto _ : state) {
    glReadPixels(x - 2, y - 2, 5, 5, GL_DEPTH_COMPONENT, GL_FLOAT, depth);
    GLfloat nearest = 1;
    for (GLfloat d : depth) nearest = d < nearest ? d : nearest;
    GLdouble w[3];
    gluUnProject(x, y, nearest, mv, pr, vp, &w[0], &w[1], &w[2]);
    benchmark::DoNotOptimize(w);
  }
}
BENCHMARK(BM_depth_readback)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_redraw(benchmark::State& state) {
  Scene& s = TheScene();
  for (auto _ : state) {
    if (KDS_Workst_Update(s.workst) != 0) std::abort();
    glFinish();
  }
}
BENCHMARK(BM_redraw)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
