// The refresh of drawn trajectories (KV_UpdateTrajectories: the point check
// of every support point, the render data, its conversion to a B-spline,
// the store's data and the display object, the editor's list) over 200
// drawn trajectories of 100 support points, beside the bare work on the same
// curves: KV_TrajAdminGetRender, konvGeoObjDataC and KGS_SetData.  The
// difference is the refresh's bookkeeping.  Run with KORVEL_ROOT set.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/core/appcntxt.h"
#include "app/core/kvdisplay.h"
#include "app/core/kvgraphadmin.h"
#include "app/geometry/kvgeoobj.h"
#include "app/motion/traject.h"
#include "base/memory.h"
#include "base/str.h"
#include "geom/kgs.h"
#include "geomkvs/konvGOD.h"
#include "graphic/kdsinit.h"
#include "korvel_source_dir.h"
#include "miscgeom/proptools.h"
#include "ngkernel/flat_interface/kvs.h"
#include "platform/dialog/dm.h"
#include "testsupport/standard_body_installation.h"

namespace {

// One refresh therefore covers 200 * 100 = 20,000 support points. Both benchmarks report
// kTrajectories items per iteration, so their rates are in trajectories per second and can be
// compared directly.
constexpr int kTrajectories = 200, kPoints = 100;

// The program's dialog, kernel, display, graphic administration and store,
// and the drawn trajectories, made once.
const std::vector<tTrajectory*>& Scene() {
  static const std::vector<tTrajectory*> drawn = [] {
    // Static, so the installation outlives this initialiser and stays in place while the
    // benchmarks run.
    static korvel_test::StandardBodyInstallation installation;
    // The last argument 0 keeps a value already set in the environment. The call comes before the
    // display is started below.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    const std::string root = KORVEL_SOURCE_DIR;
    // The two DM calls report success with a nonzero value, the others with 0 or KVSERR_OK, hence
    // the mixed tests. They run from left to right and the first failure aborts.
    if (!DM_Initialize(nullptr, nullptr, 0) ||
        !DM_LoadDialog((root + "/runtime/dialog/korvel.dlg").c_str(), 0) ||
        KV_InitEventHandling() != 0 || KVS_Init() != KVSERR_OK || KDS_Init(0) != 0 ||
        KV_GraphAdminInit() != 0 || KGS_Init() != 0 || KV_DisplayInstall() != 0 ||
        KV_TrajectoriesInit() != 0)
      std::abort();
    std::vector<tTrajectory*> out;
    for (int k = 0; k < kTrajectories; ++k) {
      auto* t = static_cast<tTrajectory*>(MemAlloc0F2(sizeof(tTrajectory), __FILE__, __LINE__));
      const std::string name = "T" + std::to_string(k);
      t->name = StrNewF2(name.c_str(), __FILE__, __LINE__);
      t->geomName = StrNewF2(("BRC" + name).c_str(), __FILE__, __LINE__);
      t->numSupportPoints = kPoints;
      t->numSupportPoints3DPos = kPoints;
      t->type = 1;
      t->format = 2;  // grouped without questions
      t->suppPtList = static_cast<tSupportPoint*>(
          MemAlloc0F2(sizeof(tSupportPoint) * kPoints, __FILE__, __LINE__));
      for (int i = 0; i < kPoints; ++i) {
        // The underscore keeps names unique across trajectories: without it, point 23 of T1 and
        // point 3 of T12 would both be T123.
        const std::string point = name + "_" + std::to_string(i);
        ScopedGeoObject p;
        p.r.type = GT_POINT;
        // The index k shifts the phase of the wave and the height, so no two trajectories
        // coincide; the last one, k = 199, lies at z = 995.
        p.r.data.point = t3DPoint{10.0 * i, 100.0 * std::sin(0.1 * i + k), 5.0 * k};
        long global = 0, local = 0;
        if (KV_UtilCreateGeoObjectWithNameOnAnyLayer(&p.r, 0, &global, &local, point.c_str(), 0))
          std::abort();
        t->suppPtList[i].time = 0.1 * i;
        t->suppPtList[i].pointUsed = 1;
        t->suppPtList[i].name = StrNewF2(point.c_str(), __FILE__, __LINE__);
      }
      KV_TrajAdminGenerateTrajectoryID(t);
      // The record is complete and has its ID before it is inserted, and it is drawn only if the
      // insertion succeeded. RefreshAll depends on this drawn state.
      if (KV_TrajAdminInsertTrajectory(t) != 0 || KV_DrawTrajectory(t) != 0) std::abort();
      out.push_back(t);
    }
    return out;
  }();
  return drawn;
}

void RefreshAll(benchmark::State& state) {
  // Builds the scene before the clock starts; the returned list is not needed because the refresh
  // takes no arguments.
  Scene();
  for (auto _ : state)
    if (KV_UpdateTrajectories() != 0) state.SkipWithError("refresh failed");
  state.SetItemsProcessed(state.iterations() * kTrajectories);
}
BENCHMARK(RefreshAll)->Unit(benchmark::kMillisecond);

void BareCurves(benchmark::State& state) {
  const std::vector<tTrajectory*>& drawn = Scene();
  std::vector<unsigned long> ids;
  for (const tTrajectory* t : drawn) {
    unsigned long local = 0, global = 0;
    // Starting at 1 means a name counts as missing unless the lookup clears the flag.
    long type = 0, notFound = 1;
    KGS_GetTypeAndIdsByName(t->geomName, &local, &type, &global, &notFound);
    if (notFound) std::abort();
    // The ids are resolved once, ahead of the loop, so the bare figure contains no name lookup.
    // ids[k] belongs to drawn[k].
    ids.push_back(global);
  }
  for (auto _ : state) {
    for (size_t k = 0; k < drawn.size(); ++k) {
      kvs_geometry_object render{}, curve{};
      // Each step needs the result of the one before, and || skips the rest after a failure.
      if (KV_TrajAdminGetRender(drawn[k], &render) != 0 ||
          konvGeoObjDataC(&render, GT_BSPLINE_CURVE, &curve) != 0 || KGS_SetData(ids[k], &curve))
        state.SkipWithError("bare refresh failed");
      // Both descriptions are released in every pass, also after a failure, so their release is
      // part of the measured time.
      DestroyGeoObjCont(&render);
      DestroyGeoObjCont(&curve);
    }
  }
  state.SetItemsProcessed(state.iterations() * kTrajectories);
}
BENCHMARK(BareCurves)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
