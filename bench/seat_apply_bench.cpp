// Applying a seat definition: KV_SeatDefApply with a 2,000-facet cushion and
// back (validation, mechanism, travel field, copies of both default groups,
// their transform and display), the travel field build alone, beside the
// bare store calls of the same work (KV_CopyGeometry and KV_TranslateObject
// of a group).  Run with KORVEL_ROOT set.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "app/core/appcntxt.h"
#include "app/core/kvdisplay.h"
#include "app/core/kvgraphadmin.h"
#include "app/core/undoredo.h"
#include "app/geometry/geoutil2.h"
#include "app/geometry/kvgeoobj.h"
#include "app/geometry/translategeo.h"
#include "app/vehicle/seatdefwindow.h"
#include "base/memory.h"
#include "geom/kgs.h"
#include "graphic/kdsinit.h"
#include "korvel_source_dir.h"
#include "ngkernel/flat_interface/kvs.h"
#include "platform/dialog/dm.h"

namespace {

// A strip of `facets` triangles in the group `group` (created).
void Mesh(const char* group, const char* name, int facets, double z) {
  long g = 0;
  if (KV_CreateGeoGroup(group, nullptr, &g) != 0) std::abort();
  ScopedGeoObject tri;
  tri.r.type = GT_TRIANGLE_LIST;
  tTriangleListData& t = tri.r.data.triangleList;
  const int columns = facets / 2 + 1;
  t.numOfPoints = 2 * columns;
  t.listOfPoints =
      static_cast<t3DPoint*>(MemAlloc0F2(t.numOfPoints * sizeof(t3DPoint), __FILE__, __LINE__));
  for (int k = 0; k < columns; ++k) {
    t.listOfPoints[2 * k] = t3DPoint{400.0 * k / (columns - 1), -200, z};
    t.listOfPoints[2 * k + 1] = t3DPoint{400.0 * k / (columns - 1), 200, z + 5};
  }
  t.numOfTriangles = facets;
  t.listOfTriangles =
      static_cast<t3DTriangle*>(MemAlloc0F2(facets * sizeof(t3DTriangle), __FILE__, __LINE__));
  for (int i = 0; i < facets; ++i) {
    const int b = 2 * (i / 2);
    const int c[3] = {i % 2 ? b + 1 : b, i % 2 ? b + 3 : b + 1, b + 2};
    for (int j = 0; j < 3; ++j) t.listOfTriangles[i].vertices[j] = &t.listOfPoints[c[j]];
  }
  long global = 0, local = 0;
  if (KV_UtilCreateGeoObjectWithNameOnAnyLayer(&tri.r, 0, &global, &local, name, 0) != 0 ||
      KV_AddElementToGeoGroup(tri.r.name, g) != 0)
    std::abort();
}

SeatDefRecords Seat() {
  SeatDefRecords r;
  SeatDefKinematics& k = r.kinematics;
  k.s1 = {0, 0, 0};
  k.s2 = {400, 0, 0};
  k.w1 = {0, 0, 300};
  k.w2 = {400, 0, 300};
  k.k = {100, 0, 320};
  k.l = {-20, 0, 320};
  k.s1Defined = k.s2Defined = k.w1Defined = k.w2Defined = k.kDefined = k.lDefined = 1;
  k.heightAdjustmentKind = 1;
  SeatDefAdjustmentParameters& a = r.parameters;
  a.longitudinalMode = 1;
  a.frontTrackLength = 100;
  a.backTrackLength = 50;
  a.frontTrackLengthValid = a.backTrackLengthValid = 1;
  a.heightDegree = {90, 60, 120, 1, 1, 1, 1};
  a.backAngle = {20, 0, 40, 1, 1, 1, 1};
  a.cushionAngle = {0, -10, 10, 1, 1, 1, 1};
  a.heightUnit = 1;
  r.current = {20, 80, 25, 5, 1, 1, 1, 1, ""};
  r.travelField = {1, {150, 0, 400}, 1};
  std::strcpy(r.stiffness.backKey, "undefined");
  std::strcpy(r.stiffness.cushionKey, "undefined");
  r.stiffness.backKeyKind = r.stiffness.cushionKeyKind = 1;
  for (int i = 0; i < 4; ++i) r.preferences.layer[i] = i;
  return r;
}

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
    Mesh("SEAT_CUSHION_DEFAULT_PROTECTED", "CUSHION_MESH", 2000, 300);
    Mesh("SEAT_BACK_DEFAULT_PROTECTED", "BACK_MESH", 2000, 600);
    Mesh("PEER_GROUP", "PEER_MESH", 2000, 0);
    if (KV_SeatDefInit() != 0) std::abort();
    KV_SeatDefWriteWindow(Seat());
    return true;
  }();
  (void)ready;
}

void SeatDefApply(benchmark::State& state) {
  Scene();
  for (auto _ : state)
    if (KV_SeatDefApply(0) != 0) std::abort();
}
BENCHMARK(SeatDefApply)->Unit(benchmark::kMillisecond)->Iterations(5);

void TravelFieldBuild(benchmark::State& state) {
  Scene();
  const SeatDefRecords r = Seat();
  for (auto _ : state)
    if (KV_SeatDefBuildTravelField(r, 0, 3, false) != 0) std::abort();
}
BENCHMARK(TravelFieldBuild)->Unit(benchmark::kMillisecond)->Iterations(5);

// The peer: one copy of a 2,000-facet group and its translation, twice (as
// the cushion and the back), through the store's own calls.
void BareCopyAndTransform(benchmark::State& state) {
  Scene();
  for (auto _ : state) {
    for (int i = 0; i < 2; ++i) {
      KV_UtilDeleteGeoObject("PEER_COPY");
      long global = 0;
      char* made = nullptr;
      if (KV_CopyGeometry("PEER_MESH", "PEER_COPY", 0, nullptr, &made, &global) != 0) std::abort();
      MemFreeF2(&made, __FILE__, __LINE__);
      if (KV_TranslateObject(static_cast<unsigned long>(global), 1, 0, 0) != 0) std::abort();
    }
  }
}
BENCHMARK(BareCopyAndTransform)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
