// Moving geometry: the update of 100 fixed connections on 100-member groups
// per posture change, and KV_TranslateObject / KV_RotateAxisObject of a
// 10,000-object group beside KGS_Translate / KGS_RotateAroundAxis called
// directly on its members.  Run with KORVEL_ROOT set.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/core/appcntxt.h"
#include "app/core/kvdisplay.h"
#include "app/core/kvgraphadmin.h"
#include "app/core/undoredo.h"
#include "app/geometry/geoconn.h"
#include "app/geometry/kvgeoobj.h"
#include "app/geometry/rotategeo.h"
#include "app/geometry/translategeo.h"
#include "geom/kgs.h"
#include "graphic/kdsinit.h"
#include "korvel_source_dir.h"
#include "ngkernel/flat_interface/kvs.h"
#include "platform/dialog/dm.h"
#include "testsupport/kvs_typology_manikin.h"
#include "testsupport/standard_body_installation.h"

namespace {

// Times moves of geometry on one program state that all benchmarks share. Manikin() starts the
// program once and makes its manikin the active one; Big() builds on that and keeps one large
// group with the indexes of its members. The translate and rotate benchmarks come in pairs, one
// handing the group to the program's function and one looping over the same members in the store.
// They move the shared points for good, so each benchmark starts from where the one before it left
// them. FixedConnections makes its own groups and clears the connection list before and after.
long Manikin() {
  static const long man = [] {
    static korvel_test::StandardBodyInstallation installation;
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    const std::string root = KORVEL_SOURCE_DIR;
    if (!DM_Initialize(nullptr, nullptr, 0) ||
        !DM_LoadDialog((root + "/runtime/dialog/korvel.dlg").c_str(), 0) ||
        KV_InitEventHandling() != 0 || KVS_Init() != KVSERR_OK || KDS_Init(0) != 0 ||
        KV_GraphAdminInit() != 0 || KGS_Init() != 0 || KV_DisplayInstall() != 0 ||
        KV_InitUndoRedo(20, nullptr, nullptr) != 0)
      std::abort();
    long m = 0;
    if (korvel_test::CreateTypologyManikin("Man", &m) != KVSERR_OK ||
        KVS_SetActiveManikin(m) != KVSERR_OK)
      std::abort();
    return m;
  }();
  return man;
}

// A group of `count` points named prefix + number; its global index.
unsigned long Group(const std::string& prefix, int count, std::vector<unsigned long>* members) {
  long group = 0;
  if (KV_CreateGeoGroup(("G" + prefix).c_str(), nullptr, &group) != 0) std::abort();
  for (int k = 0; k < count; ++k) {
    ScopedGeoObject p;
    p.r.type = GT_POINT;
    // Lays the points out in rows of 100 at height 500; the division is an integer one, so k = 250
    // gives (50, 2, 500). A group of 100 points is a single row.
    p.r.data.point = t3DPoint{double(k % 100), double(k / 100), 500};
    long g = 0, l = 0;
    if (KV_UtilCreateGeoObjectWithNameOnAnyLayer(&p.r, 0, &g, &l,
                                                 (prefix + std::to_string(k)).c_str(), 0) != 0 ||
        KGS_AddToGroup(static_cast<unsigned long>(g), static_cast<unsigned long>(group)) != 0)
      std::abort();
    // The indexes are kept in creation order; a caller that passes null gets only the group.
    if (members) members->push_back(static_cast<unsigned long>(g));
  }
  return static_cast<unsigned long>(group);
}

struct BigGroup {
  unsigned long group = 0;
  std::vector<unsigned long> members;
};
BigGroup& Big() {
  static BigGroup big = [] {
    // Has to come before Group(), which needs the store, display and undo list that Manikin()
    // starts.
    Manikin();
    BigGroup b;
    b.group = Group("BIG", 10000, &b.members);
    return b;
  }();
  return big;
}

void TranslateObject(benchmark::State& state) {
  BigGroup& b = Big();
  for (auto _ : state)
    if (KV_TranslateObject(b.group, 1, 0, 0) != 0) std::abort();
}
BENCHMARK(TranslateObject)->Unit(benchmark::kMillisecond)->Iterations(3);

void TranslateBareStore(benchmark::State& state) {
  BigGroup& b = Big();
  for (auto _ : state)
    for (unsigned long id : b.members)
      if (KGS_Translate(GT_POINT, id, t3DVector{1, 0, 0}) != 0) std::abort();
}
BENCHMARK(TranslateBareStore)->Unit(benchmark::kMillisecond)->Iterations(3);

void RotateAxisObject(benchmark::State& state) {
  BigGroup& b = Big();
  for (auto _ : state)
    if (KV_RotateAxisObject(b.group, 1, 0, 0, 0, 0, 0, 1) != 0) std::abort();
}
BENCHMARK(RotateAxisObject)->Unit(benchmark::kMillisecond)->Iterations(3);

// The angle is pi / 180, one degree in radians, about the z axis.
void RotateBareStore(benchmark::State& state) {
  BigGroup& b = Big();
  for (auto _ : state)
    for (unsigned long id : b.members)
      if (KGS_RotateAroundAxis(id, 0, 0, 1, 0.0174532925199433) != 0) std::abort();
}
BENCHMARK(RotateBareStore)->Unit(benchmark::kMillisecond)->Iterations(3);

// 100 fixed connections, each on a group of 100 points, held by the right
// hand; one posture change of the elbow per iteration.
void FixedConnections(benchmark::State& state) {
  const long man = Manikin();
  GeoConnClearAll();
  for (int g = 0; g < 100; ++g) {
    // The trailing underscore keeps names apart between groups: without it, point 11 of group 1
    // and point 1 of group 11 would both be called FX111.
    const std::string prefix = "FX" + std::to_string(g) + "_";
    Group(prefix, 100, nullptr);
    GeoConnection* c = GeoConnNew(KV_CONN_FIXED);
    // Must match the name that Group() builds, which is "G" followed by the prefix, for example
    // GFX7_ for g = 7.
    c->geoName = "G" + prefix;
    c->bodyPointName = "HAR";
    // Stops unless the connection is active, so that the loop cannot time connections that are not
    // in force.
    if (GeoConnResolveState(c) != 0 || c->state != RESTR_ACTIVE) std::abort();
    GeoConnAppend(c);
  }
  if (KV_GeoConnectUpdateFixedConnections() != 0) std::abort();  // frames captured
  long elbow = 0;
  if (KVS_MapName2Id(man, MPM_JOINT, "GELR", &elbow) != KVSERR_OK) std::abort();
  t3DAngle a{};
  if (KVS_GetJointAngles(man, elbow, &a) != KVSERR_OK) std::abort();
  int k = 0;
  for (auto _ : state) {
    // Each posture is computed from the starting angles, not from the last posture, so the elbow
    // swings between -0.1 and +0.1 about them and never drifts. Successive iterations differ by
    // 0.2, which gives every update a real change. The joint move itself is timed as well.
    t3DAngle b{a[0], a[1], a[2]};
    b[0] += (k++ % 2 ? 0.1 : -0.1);
    KVS_MoveJoint(man, elbow, &b, AM_ABSOLUTE);
    if (KV_GeoConnectUpdateFixedConnections() != 0) std::abort();
  }
  GeoConnClearAll();
}
// With a fixed count the library does not call the function repeatedly to find one; each further
// call would create the groups GFX0_ to GFX99_ again under the same names.
BENCHMARK(FixedConnections)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
