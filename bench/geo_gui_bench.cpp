// Environment geometry through the GUI's geometry modules (store, display
// object and graphic administration in step, every change undoable) beside
// the same store work through bare store calls: creating and deleting with
// undo 10,000 points, undoing and redoing the deletion of a 1,000-object
// group, and clearing an environment of 10,000 objects.  Run with
// KORVEL_ROOT set.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/core/appcntxt.h"
#include "app/core/kvdisplay.h"
#include "app/core/kvgraphadmin.h"
#include "app/core/undoredo.h"
#include "app/geometry/deletegeo.h"
#include "app/geometry/kvgeoobj.h"
#include "base/str.h"
#include "geom/kgs.h"
#include "graphic/kdsinit.h"
#include "korvel_source_dir.h"
#include "ngkernel/flat_interface/kvs.h"
#include "platform/dialog/dm.h"
#include "testsupport/standard_body_installation.h"

namespace {

// The program's dialog, event handling, kernel, display, graphic
// administration and geometry store, started once (no manikin: the
// benchmarks work on geometry alone).
int Environment() {
  static const int graph = [] {
    static korvel_test::StandardBodyInstallation installation;
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    const std::string root = KORVEL_SOURCE_DIR;
    if (!DM_Initialize(nullptr, nullptr, 0) ||
        !DM_LoadDialog((root + "/runtime/dialog/korvel.dlg").c_str(), 0) ||
        KV_InitEventHandling() != 0 || KVS_Init() != KVSERR_OK || KDS_Init(0) != 0 ||
        KV_GraphAdminInit() != 0 || KGS_Init() != 0 || KV_DisplayInstall() != 0 ||
        KV_InitUndoRedo(20, nullptr, nullptr) != 0)
      std::abort();
    int env = 0;
    if (KV_GraphAdminGetEnvironmentGraphID(1, &env) != 0) std::abort();
    return env;
  }();
  return graph;
}

std::string Name(int k) { return "PT" + std::to_string(k); }

void MakePoints(int count) {
  for (int k = 0; k < count; ++k) {
    ScopedGeoObject p;
    p.r.type = GT_POINT;
    p.r.data.point = t3DPoint{static_cast<double>(k), 0, 0};
    long global = 0, local = 0;
    KV_UtilCreateGeoObjectWithNameOnAnyLayer(&p.r, 0, &global, &local, Name(k).c_str(), 0);
  }
}

unsigned long BarePoint(int k) {
  unsigned long local = 0, global = 0;
  long changed = 0;
  char* unique = nullptr;
  KGS_Create(GT_POINT, 0, Name(k).c_str(), &changed, &local, &global, &unique);
  StrFreeF2(&unique, __FILE__, __LINE__);
  set_point(global, k, 0, 0);
  return global;
}

void CreateAndDeleteWithUndo(benchmark::State& state) {
  Environment();
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    MakePoints(n);
    for (int k = 0; k < n; ++k) KV_UtilDeleteGeoObjectWithUndo(Name(k).c_str());
    state.PauseTiming();
    KV_SetUndo(nullptr, nullptr, nullptr, nullptr);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(CreateAndDeleteWithUndo)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(2);

void CreateAndDeleteBareStore(benchmark::State& state) {
  Environment();
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    for (int k = 0; k < n; ++k) BarePoint(k);
    for (int k = 0; k < n; ++k) KGS_DeleteByName(Name(k).c_str());
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(CreateAndDeleteBareStore)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(2);

void UndoRedoGroupDeletion(benchmark::State& state) {
  Environment();
  const int n = static_cast<int>(state.range(0));
  long group = 0;
  KV_CreateGeoGroup("BENCH_GROUP", nullptr, &group);
  MakePoints(n);
  for (int k = 0; k < n; ++k) KV_AddElementToGeoGroup(Name(k).c_str(), group);
  KV_UtilDeleteGeoObjectWithUndo("BENCH_GROUP");
  for (auto _ : state) {
    KV_Undo(1);
    KV_Redo(1);
  }
  state.SetItemsProcessed(state.iterations() * n * 2);
  KV_SetUndo(nullptr, nullptr, nullptr, nullptr);
  KV_SetRedo(nullptr, nullptr, nullptr, nullptr);
}
BENCHMARK(UndoRedoGroupDeletion)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);

void ClearEnvironment(benchmark::State& state) {
  const int env = Environment();
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    MakePoints(n);
    state.ResumeTiming();
    KV_ClearEnvironment(env);
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(ClearEnvironment)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(2);

void ClearBareStore(benchmark::State& state) {
  Environment();
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    for (int k = 0; k < n; ++k) BarePoint(k);
    state.ResumeTiming();
    KGS_DeleteAllOfType(GT_POINT);
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(ClearBareStore)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
