// The environment display on Mesa's software rasteriser over a scene of
// 2,000 store objects: 1,000 bicubic B-spline surfaces of 6 × 6 poles and
// 1,000 trimmed faces (a square of four curves on such a surface), in a
// 50 × 40 grid.  Measured: the wire build and the shaded build (facets
// through the store) per object, a redraw of the whole scene in wire and in
// shaded mode, and the shadow-volume generation per object.
#include <GL/gl.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cmath>
#include <vector>

#include "base/str.h"
#include "geom/geofacet.h"
#include "geom/kgs.h"
#include "graphic/kdsenviron.h"
#include "graphic/kdsenviron_detail.h"
#include "graphic/kdsinit.h"
#include "graphic/kdslight.h"
#include "graphic/kdsshadows.h"
#include "graphic/kdsview.h"
#include "graphic/kdsworkst.h"
#include "platform/gl/kgl.h"

namespace {

constexpr int kColumns = 50, kRows = 40, kPoles = 6;
constexpr double kTile = 100.0;

unsigned long Make(long type) {
  long changed = 0;
  unsigned long local = 0, global = 0;
  char* unique = nullptr;
  KGS_CreateGeoObjectEntry(type, nullptr, 0, 0, 1, &changed, &local, &global, &unique);
  StrFreeF2(&unique, nullptr, 0);
  return global;
}

// A wavy bicubic patch over the tile at (x0, y0), 90 × 90.
unsigned long Surface(double x0, double y0) {
  const unsigned long id = Make(GT_BSPLINE_SURFACE);
  const double knots[kPoles + 4] = {0, 0, 0, 0, 1.0 / 3, 2.0 / 3, 1, 1, 1, 1};
  t3DPoint rows[kPoles][kPoles];
  t3DPoint* ctrl[kPoles];
  for (int i = 0; i < kPoles; ++i) {
    for (int j = 0; j < kPoles; ++j) {
      rows[i][j] = {x0 + 90.0 * i / (kPoles - 1), y0 + 90.0 * j / (kPoles - 1),
                    8.0 * std::sin(1.3 * i + 0.01 * x0) * std::cos(0.9 * j + 0.01 * y0)};
    }
    ctrl[i] = rows[i];
  }
  set_BSplineSurface(id, 4, 4, 0, 0, kPoles + 4, kPoles + 4, knots, knots, ctrl, nullptr);
  return id;
}

// The face [0.2, 0.8]² of a new surface over the tile.
unsigned long Face(double x0, double y0) {
  const unsigned long sid = Surface(x0, y0);
  const double corner[5][2] = {{0.2, 0.2}, {0.8, 0.2}, {0.8, 0.8}, {0.2, 0.8}, {0.2, 0.2}};
  tCurveOnSurfacePart parts[4];
  for (int i = 0; i < 4; ++i) {
    const unsigned long cid = Make(GT_CONS);
    double knots[4] = {0, 0, 1, 1};
    tParamPoint pts[2] = {{corner[i][0], corner[i][1]}, {corner[i + 1][0], corner[i + 1][1]}};
    tCurveOnSurface c{};
    c.numKnots = 4;
    c.knots = knots;
    c.numCtrlPoints = 2;
    c.ctrlPoints = pts;
    c.order = 2;
    c.actualSurface.objGlobalID = static_cast<long>(sid);
    set_CurveOnSurface(cid, &c);
    parts[i] = tCurveOnSurfacePart{
        {GT_CONS, static_cast<int>(cid), static_cast<long>(cid), nullptr}, 0.0, 1.0};
  }
  const unsigned long fid = Make(GT_FACE);
  const tFaceBoundary b{4, parts};
  set_Face(fid, sid, 1, &b);
  return fid;
}

struct Scene {
  KglWindow* window = nullptr;
  KDS_Workst ws = nullptr;
  KDS_EnvironRec* env = nullptr;
  std::vector<KDS_EnvironObjRec*> objects;
  bool ok = false;

  Scene() {
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    if (KGS_Init() != 0 || KDS_Init(0) != 0) return;
    window = kglCreateWindow(1000, 800);
    KDS_WorkstOpenAttr attr{KDS_WORKST_3D, nullptr};
    if (KDS_Workst_Open(window, &attr, &ws) != 0) return;
    KDS_ViewData3D d{};
    d.viewRefPoint[0] = kColumns * kTile / 2;
    d.viewRefPoint[1] = kRows * kTile / 2;
    d.viewPlaneNormal[0] = 0.3f;
    d.viewPlaneNormal[1] = -0.5f;
    d.viewPlaneNormal[2] = 1;
    d.viewUp[1] = 1;
    d.umin = -2800;
    d.umax = 2800;
    d.vmin = -2240;
    d.vmax = 2240;
    d.viewport[1] = d.viewport[3] = d.viewport[5] = 1;
    d.projType = KDS_PROJ_PARALLEL;
    d.projRefPoint[2] = 10000;
    d.frontPlaneDist = 5000;
    d.backPlaneDist = -5000;
    d.width = 1000;
    d.height = 800;
    KDS_View view = nullptr;
    if (KDS_View_Create(KDS_VIEW_3D, &d, &view) != 0 || KDS_Workst_View(ws, view) != 0) return;
    if (KDS_Environ_Create(1, &env) != 0 || KDS_Environ_Display(env, ws) != 0) return;
    for (int r = 0; r < kRows; ++r) {
      for (int c = 0; c < kColumns; ++c) {
        const bool face = (r + c) % 2 == 1;
        const unsigned long id = face ? Face(c * kTile, r * kTile) : Surface(c * kTile, r * kTile);
        const int32_t key[2] = {face ? GT_FACE : GT_BSPLINE_SURFACE, static_cast<int32_t>(id)};
        KDS_EnvironObjRec* o = nullptr;
        if (KDS_EnvironObj_Create(key, &o) != 0 || KDS_EnvironObj_Display(o, env) != 0) return;
        objects.push_back(o);
      }
    }
    ok = KDS_IntUtil_Workst_Activeate(ws) == 0;
  }
};

Scene& TheScene() {
  static Scene scene;
  return scene;
}

bool Ready(benchmark::State& state) {
  if (!TheScene().ok) {
    state.SkipWithError("scene");
    return false;
  }
  return KDS_IntUtil_Workst_Activeate(TheScene().ws) == 0;
}

void BM_EnvironWireBuild(benchmark::State& state) {
  if (!Ready(state)) return;
  Scene& s = TheScene();
  long failed = 0;
  for (auto _ : state) {
    for (KDS_EnvironObjRec* o : s.objects) failed += KDS_IntUtil_EnvironObj_BuildWire(o) != 0;
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(s.objects.size()));
  state.counters["failed"] = static_cast<double>(failed);
}
BENCHMARK(BM_EnvironWireBuild)->Unit(benchmark::kMillisecond);

// One shaded rebuild pass: facetting set up once, every object facetted.
void BM_EnvironShadedBuild(benchmark::State& state) {
  if (!Ready(state)) return;
  Scene& s = TheScene();
  kds_environ::Module& m = kds_environ::module();
  long failed = 0;
  for (auto _ : state) {
    m.facettingAvailable = GeoFacet_Init() == 0;
    for (KDS_EnvironObjRec* o : s.objects) failed += KDS_IntUtil_EnvironObj_BuildShaded(o) != 0;
    GeoFacet_End();
    m.facettingAvailable = 0;
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(s.objects.size()));
  state.counters["failed"] = static_cast<double>(failed);
}
BENCHMARK(BM_EnvironShadedBuild)->Unit(benchmark::kMillisecond);

// A redraw of the built scene: argument 0 wire, 1 shaded.
void BM_EnvironRedraw(benchmark::State& state) {
  if (!Ready(state)) return;
  Scene& s = TheScene();
  KDS_Environ_SetShadeMode(s.env, s.ws, static_cast<int32_t>(state.range(0)));
  KDS_Workst_Update(s.ws);  // the rebuild pass, outside the timing
  for (auto _ : state) {
    if (KDS_Workst_Update(s.ws) != 0) state.SkipWithError("update");
    glFinish();
  }
  KDS_Environ_SetShadeMode(s.env, s.ws, 0);
}
BENCHMARK(BM_EnvironRedraw)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Shadow volumes of every shaded object for shadow light 0.
void BM_EnvironShadowVolumes(benchmark::State& state) {
  if (!Ready(state)) return;
  Scene& s = TheScene();
  KDS_Environ_SetShadeMode(s.env, s.ws, 1);
  KDS_Workst_Update(s.ws);
  // Shadow light 0 2,500 above the middle of the scene, looking down: its
  // frustum takes in the whole grid.
  const KDS_ShadowLight light{{kColumns * kTile / 2, kRows * kTile / 2, 2500}, {0, 0, -1}, 1, 6000};
  if (KDS_Workst_Set_Shadow_Mode(s.ws, 0) != 0 || KDS_Light_Set_Shadow_Light(0, &light) != 0 ||
      KDS_IntUtil_Shadows_Update_Shadow_Lights(s.ws) != 0) {
    state.SkipWithError("shadow light");
    return;
  }
  long made = 0;
  for (auto _ : state) {
    KDS_IntUtil_Environ_Reset_Valid_Flag_Shadow_Volumes(s.env);
    if (KDS_IntUtil_Environ_Generate_Shadow_Volumes(s.env, s.ws, 0) != 0) {
      state.SkipWithError("generate");
    }
  }
  for (KDS_EnvironObjRec* o : s.objects) made += o->shadow != nullptr && o->shadow->valid[0];
  state.SetItemsProcessed(state.iterations() * static_cast<long>(s.objects.size()));
  state.counters["volumes"] = static_cast<double>(made);
  KDS_Workst_Set_Shadow_Mode(s.ws, KDS_SHADOW_OFF);
  KDS_Environ_SetShadeMode(s.env, s.ws, 0);
}
BENCHMARK(BM_EnvironShadowVolumes)->Unit(benchmark::kMillisecond);

}  // namespace
