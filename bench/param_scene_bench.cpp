// The parametric scene: 500 objects (points, segments, planes, cylinders) in
// reference chains ten deep, updateRelations (ten passes) and apply (every
// object built, scaled, turned and moved into the group, one undo step),
// beside creating the same 500 objects with bare KGS_ calls.  Run with
// KORVEL_ROOT set.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "app/core/appcntxt.h"
#include "app/core/kvdisplay.h"
#include "app/core/kvgraphadmin.h"
#include "app/core/undoredo.h"
#include "app/geometry/kvgeoobj.h"
#include "app/scene/ParametricScene.h"
#include "base/baseutils.h"
#include "base/str.h"
#include "geom/kgs.h"
#include "geomkvs/CreateCylinder.h"
#include "graphic/kdsinit.h"
#include "korvel_source_dir.h"
#include "ngkernel/flat_interface/kvs.h"
#include "platform/dialog/dm.h"

namespace {

constexpr int kObjects = 500;
constexpr int kDepth = 10;
const int kKinds[4] = {TG_POINT, TG_LINE_SEGMENT, TG_PLANE, TG_CYLINDER};

void Scene() {
  static const bool ready = [] {
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    const std::string root = KORVEL_SOURCE_DIR;
    if (!DM_Initialize(nullptr, nullptr, 0) ||
        !DM_LoadDialog((root + "/runtime/dialog/korvel.dlg").c_str(), 0) ||
        KV_InitEventHandling() != 0 || KVS_Init() != KVSERR_OK || KDS_Init(0) != 0 ||
        KV_GraphAdminInit() != 0 || KGS_Init() != 0 || KV_DisplayInstall() != 0 ||
        KV_InitUndoRedo(20, nullptr, nullptr) != 0)
      std::abort();
    ParametricScene& scene = PS_Scene();
    for (int i = 0; i < kObjects; ++i) {
      ObjectParameter p("O" + std::to_string(i), kKinds[i % 4]);
      std::unique_ptr<TemplateGeometry> o = TG_Create(p);
      ParameterSet& set = o->objectParameter().parameters;
      set["Rel-Origin-x"].FixedValue = 25;
      set["Rel-Angle-z"].FixedValue = 10;
      set["Scale-y"].FixedValue = 1.5;
      // Each object of a chain of ten refers to the one before it.
      if (i % kDepth != 0) {
        const std::string ref = "O" + std::to_string(i - 1);
        for (const char* n : {"Rel-Origin-x", "Rel-Origin-y", "Rel-Origin-z"})
          set[n].ReferenceObject = ref;
        set["Rel-Angle-x"].ReferenceObject = ref;
      }
      scene.addObject(std::move(o));
    }
    return true;
  }();
  (void)ready;
}

void UpdateRelations(benchmark::State& state) {
  Scene();
  for (auto _ : state) PS_Scene().updateRelations();
}
BENCHMARK(UpdateRelations)->Unit(benchmark::kMillisecond)->Iterations(10);

void Apply(benchmark::State& state) {
  Scene();
  PS_Scene().updateRelations();
  for (auto _ : state) {
    int created = 0;
    if (PS_Scene().apply(false, &created, nullptr, nullptr) != 0 || created != kObjects)
      std::abort();
  }
}
BENCHMARK(Apply)->Unit(benchmark::kMillisecond)->Iterations(3);

// The peer: the same 500 kinds of object made with their data by the
// store alone (no display, no placement, no undo), then deleted.
void BareStoreCreate(benchmark::State& state) {
  Scene();
  ScopedGeoObject records[4];
  records[0].r.type = GT_POINT;
  records[1].r.type = GT_LINE_SEGMENT;
  records[1].r.data.line.p2 = t3DPoint{500, 0, 0};
  records[2].r.type = GT_PLANE;
  records[2].r.data.planePV = CPlanePV{{0, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}};
  const t3DPoint base{0, 0, 0}, top{100, 0, 0};
  if (KGSU_CreateCylinder(&base, &top, 50, &records[3].r) != 0) std::abort();
  records[3].r.type = GT_BSPLINE_SURFACE;
  for (auto _ : state) {
    unsigned long ids[kObjects];
    for (int i = 0; i < kObjects; ++i) {
      unsigned long local = 0;
      long changed = 0;
      char* unique = nullptr;
      const std::string name = "BARE" + std::to_string(i);
      kvs_geometry_object& r = records[i % 4].r;
      if (KGS_Create(r.type, 0, name.c_str(), &changed, &local, &ids[i], &unique) != 0 ||
          KGS_SetData(ids[i], &r) != 0)
        std::abort();
      StrFreeF2(&unique, __FILE__, __LINE__);
    }
    for (unsigned long id : ids) KGSU_DeleteByIndex(id);
  }
}
BENCHMARK(BareStoreCreate)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
