// The create-geometry tool beside the bare store work it stands for:
// evaluate-and-preview cycles of the surface through four points, the copy
// of a 1,000-member group, triangle meshes of 100 B-spline surfaces at
// quality 5, and the standard Man's mesh.  Run with KORVEL_ROOT set.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/core/appcntxt.h"
#include "app/core/kvdisplay.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvgraphadmin.h"
#include "app/core/undoredo.h"
#include "app/geometry/creategeo.h"
#include "app/geometry/creategeo_special.h"
#include "app/geometry/deletegeo.h"
#include "app/geometry/geoundo.h"
#include "app/geometry/geoutil2.h"
#include "app/geometry/kvgeoobj.h"
#include "base/memory.h"
#include "base/str.h"
#include "geom/geofacet.h"
#include "geom/groupobjects.h"
#include "geom/kgs.h"
#include "geomkvs/kvsutilfunc.h"
#include "graphic/bdm.h"
#include "graphic/kdsinit.h"
#include "korvel_source_dir.h"
#include "ngkernel/flat_interface/kvs.h"
#include "platform/dialog/dm.h"
#include "testsupport/kvs_typology_manikin.h"
#include "testsupport/standard_body_installation.h"

namespace {

// Starts the program once and returns the id of the environment graph; later calls just return the
// stored id. The installation is static inside the lambda, so it is there before KVS_Init and
// stays until the program exits.
int Environment() {
  static const int graph = [] {
    static korvel_test::StandardBodyInstallation installation;
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    const std::string root = KORVEL_SOURCE_DIR;
    // The chain stops at the first step that fails, and the abort keeps a half-started program
    // from being measured. The order matters: the dialog is loaded before the parts that follow it
    // are initialised.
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

// Brings the scene back to its starting state between passes: the environment is emptied and undo
// is ended and started again with the same arguments as in Environment().
void Clear() {
  KV_ClearEnvironment(Environment());
  KV_DeInitUndoRedo();
  KV_InitUndoRedo(20, nullptr, nullptr);
}

// Writes text into a dialog field without going through the field's rule. A caller that wants the
// tool to react must therefore trigger it itself, as SurfacePreviews does with
// KV_CreateGeoInputETChanged.
void Type(const char* path, const std::string& text) {
  KV_SetStringNoRule(KV_FindObject(path), DMA_content, 0, text.c_str());
}

// Times the tool's reaction to a changed fourth point, 1000 times per pass. The tool is opened
// before the loop and cancelled after it, so neither step is in the figure.
void SurfacePreviews(benchmark::State& state) {
  Environment();
  Clear();
  if (KV_InitSelectGeoElement(13) != 0) std::abort();
  const char* boxes[4] = {"GB_Point1", "GB_Point2", "GB_Point3", "GB_Point4"};
  // All three coordinates go into the one field as text. The points become "0 0 0", "10 10 0", "20
  // 0 0" and "30 10 0".
  for (int k = 0; k < 4; ++k)
    Type(("W_KV_CreateSurface4Points." + std::string(boxes[k]) + ".ET_x").c_str(),
         std::to_string(k * 10) + " " + std::to_string(k % 2 * 10) + " 0");
  // Counts on across passes, so x runs through 30 to 36 and two successive inputs always differ.
  // An unchanged text might otherwise give the tool nothing new to evaluate.
  int cycle = 0;
  for (auto _ : state) {
    for (int k = 0; k < 1000; ++k) {
      Type("W_KV_CreateSurface4Points.GB_Point4.ET_x", std::to_string(30 + (cycle++ % 7)) + " 10 5");
      if (KV_CreateGeoInputETChanged() != 0) std::abort();
    }
  }
  KV_CancelCollectingGeomEl();
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(SurfacePreviews)->Unit(benchmark::kMillisecond)->Iterations(2);

// The counterpart of SurfacePreviews: computes a surface through four points, stores it and
// deletes it again, without dialog or preview. Both report 1000 items per pass, so their rates can
// be set side by side.
void SurfaceBareStore(benchmark::State& state) {
  Environment();
  Clear();
  for (auto _ : state) {
    for (int k = 0; k < 1000; ++k) {
      const t3DPoint c[4] = {{0, 0, 0}, {20, 0, 0}, {double(30 + k % 7), 10, 5}, {10, 10, 0}};
      ScopedGeoObject s;
      s.r.type = GT_BSPLINE_SURFACE;
      s.r.data.bsplineSurface.bspType = BT_POLYNOMIAL;
      KVSU_ComputeSurfaceThroughPoints(c, &s.r);
      // Set again after the computation, so the record's type agrees with the type passed to
      // KGS_Create whatever the call left there.
      s.r.type = GT_BSPLINE_SURFACE;
      long changed = 0;
      unsigned long local = 0, global = 0;
      char* unique = nullptr;
      // The object is created with an empty name, so the name handed back in unique is what
      // identifies it for the deletion. Deleting it in the same round keeps the store from growing
      // during the run.
      KGS_Create(GT_BSPLINE_SURFACE, 0, "", &changed, &local, &global, &unique);
      KGS_SetData(global, &s.r);
      KGS_DeleteByName(unique);
      StrFreeF2(&unique, __FILE__, __LINE__);
    }
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(SurfaceBareStore)->Unit(benchmark::kMillisecond)->Iterations(2);

// Fills the group BIG with n points named M0 to M(n - 1). CopyGroupBareStore finds the members by
// these names, so the two must change together. Call Clear() first, since a second call would use
// the same names again.
void MakeGroup(int n) {
  long group = 0;
  KV_CreateGeoGroup("BIG", nullptr, &group);
  for (int k = 0; k < n; ++k) {
    ScopedGeoObject p;
    p.r.type = GT_POINT;
    p.r.data.point = t3DPoint{double(k), 1, 2};
    long g = 0, l = 0;
    KV_UtilCreateGeoObjectWithNameOnAnyLayer(&p.r, 0, &g, &l, ("M" + std::to_string(k)).c_str(), 0);
    KGS_InsertGeoObjectIntoGroup(static_cast<unsigned long>(g), static_cast<unsigned long>(group), 1);
  }
}

// Times the tool's copy of the whole group. The group is rebuilt in the paused part of each pass,
// so that BIG_COPY from the pass before is cleared away and every copy starts from the same store.
void CopyGroup(benchmark::State& state) {
  Environment();
  for (auto _ : state) {
    state.PauseTiming();
    Clear();
    MakeGroup(1000);
    state.ResumeTiming();
    char* out = nullptr;
    if (KV_CopyGeometry("BIG", "BIG_COPY", 0, nullptr, &out, nullptr) != 0) std::abort();
    StrFreeF2(&out, __FILE__, __LINE__);
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(CopyGroup)->Unit(benchmark::kMillisecond)->Iterations(2);

// Does the same copy with direct store calls: look up a member by name, read its data, create an
// entry in the new group and write the data there.
void CopyGroupBareStore(benchmark::State& state) {
  Environment();
  for (auto _ : state) {
    state.PauseTiming();
    Clear();
    MakeGroup(1000);
    state.ResumeTiming();
    long changed = 0;
    unsigned long local = 0, group = 0;
    char* unique = nullptr;
    // The id returned in group is passed to the member entries below, which puts them into the
    // copy as they are created. No separate insertion is needed, unlike in MakeGroup.
    KGS_CreateGeoObjectEntry(GT_GROUP, "BIG_COPY", 0, 0, 1, &changed, &local, &group, &unique);
    StrFreeF2(&unique, __FILE__, __LINE__);
    for (int k = 0; k < 1000; ++k) {
      unsigned long id = 0, l = 0;
      long type = 0, notFound = 1;
      KGS_GetTypeAndIdsByName(("M" + std::to_string(k)).c_str(), &l, &type, &id, &notFound);
      ScopedGeoObject d;
      KGS_GetData(GT_POINT, id, &d.r);
      unsigned long g = 0;
      KGS_CreateGeoObjectEntry(GT_POINT, "", 0, group, 1, &changed, &l, &g, &unique);
      // Each creation hands out a name string, so it is released before the next round reuses the
      // pointer.
      StrFreeF2(&unique, __FILE__, __LINE__);
      KGS_SetData(g, &d.r);
    }
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(CopyGroupBareStore)->Unit(benchmark::kMillisecond)->Iterations(2);

// Fills the group SURFACES with n surfaces over 50 x 50 squares, each shifted by 1 in x from the
// one before: number 99 covers x from 99 to 149. One corner is raised by 10, so the four corners
// do not lie in one plane.
void MakeSurfaces(int n) {
  long group = 0;
  KV_CreateGeoGroup("SURFACES", nullptr, &group);
  for (int k = 0; k < n; ++k) {
    const t3DPoint c[4] = {
        {double(k), 0, 0}, {double(k), 50, 0}, {double(k) + 50, 50, 10}, {double(k) + 50, 0, 0}};
    ScopedGeoObject s;
    s.r.type = GT_BSPLINE_SURFACE;
    s.r.data.bsplineSurface.bspType = BT_POLYNOMIAL;
    KVSU_ComputeSurfaceThroughPoints(c, &s.r);
    s.r.type = GT_BSPLINE_SURFACE;
    long g = 0, l = 0;
    KV_UtilCreateGeoObjectOnAnyLayer(&s.r, 0, &g, &l);
    KGS_InsertGeoObjectIntoGroup(static_cast<unsigned long>(g), static_cast<unsigned long>(group), 1);
  }
}

// Times KV_CreateGeoElement alone. Building the surfaces, opening the tool, filling in its fields
// and cancelling it all happen while the clock is paused.
void SurfaceMeshes(benchmark::State& state) {
  Environment();
  for (auto _ : state) {
    state.PauseTiming();
    Clear();
    MakeSurfaces(100);
    if (KV_InitSelectGeoElement(20) != 0) std::abort();
    Type("W_KV_CreateTMFromSurface.GB_Object.ET_Name", "SURFACES");
    Type("W_KV_CreateTMFromSurface.SB_Value", "5");
    state.ResumeTiming();
    if (KV_CreateGeoElement() != 0) std::abort();
    state.PauseTiming();
    KV_CancelCollectingGeomEl();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(SurfaceMeshes)->Unit(benchmark::kMillisecond)->Iterations(2);

// Facets the same 100 surfaces directly and throws the result away, so no mesh is put into the
// store. The member list is collected before the clock resumes.
void SurfaceMeshesBareStore(benchmark::State& state) {
  Environment();
  for (auto _ : state) {
    state.PauseTiming();
    Clear();
    MakeSurfaces(100);
    unsigned long l = 0, id = 0;
    long type = 0, notFound = 1;
    KGS_GetTypeAndIdsByName("SURFACES", &l, &type, &id, &notFound);
    tIDList members{0, nullptr};
    KGSU_GetObjectsOfGroup(id, 0x540, &members);
    state.ResumeTiming();
    for (int k = 0; k < members.count; ++k) {
      // The facetter fills a record supplied by the caller, so a zeroed one is allocated for each
      // surface and released right after use.
      auto* facets = static_cast<tGeoTriangleList*>(
          MemAlloc0F2(sizeof(tGeoTriangleList), __FILE__, __LINE__));
      // Quality 5 must match the "5" typed into SB_Value in SurfaceMeshes, or the two would mesh
      // at different fineness.
      ExtGeoFacet_GetTriangles(static_cast<unsigned long>(members.ids[k]), 5, facets);
      GeoFacet_DeleteTriangleList(&facets);
    }
    MemFreeF2(&members.ids, __FILE__, __LINE__);
  }
  state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(SurfaceMeshesBareStore)->Unit(benchmark::kMillisecond)->Iterations(2);

// Creates the manikin once, makes it the active one and registers its display graph. Both manikin
// benchmarks call this ahead of their loop, so the creation is not timed.
long Man() {
  static const long man = [] {
    Environment();
    long id = 0;
    if (korvel_test::CreateTypologyManikin("Man", &id) != KVSERR_OK ||
        KVS_SetActiveManikin(id) != KVSERR_OK)
      std::abort();
    int graph = 0;
    if (KV_DisplayManikinCreate(id, &graph) != 0) std::abort();
    const tGAManikin record{static_cast<int>(id), graph};
    if (KV_GraphAdminInsertManikin(&record) != 0) std::abort();
    return id;
  }();
  return man;
}

// The tool takes no manikin argument, so Man() must have set the active one before. Clearing in
// the paused part removes the mesh of the previous pass.
void ManikinMesh(benchmark::State& state) {
  Man();
  for (auto _ : state) {
    state.PauseTiming();
    Clear();
    state.ResumeTiming();
    if (KV_CreateTMFromManikin() != 0) std::abort();
  }
}
BENCHMARK(ManikinMesh)->Unit(benchmark::kMillisecond)->Iterations(2);

// Times just the building and release of the skin triangle list. Nothing is put into the geometry
// store here, so no Clear() is needed between passes.
void ManikinTrianglesBareKernel(benchmark::State& state) {
  const long man = Man();
  for (auto _ : state) {
    tTriangleList* list = nullptr;
    if (KVS_InitTriangleList(man, &list) != 0) std::abort();
    KVS_DeleteTriangleList(&list);
  }
}
BENCHMARK(ManikinTrianglesBareKernel)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
