// The geometry bookkeeping windows over the GUI's modules beside bare store
// calls: filling the group table with a group of 1,000 elements against
// listing the members and reading their names, and refreshing 500 rows of
// the selection information.  Run with KORVEL_ROOT set.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "app/core/appcntxt.h"
#include "app/core/kvdisplay.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvgraphadmin.h"
#include "app/core/undoredo.h"
#include "app/geometry/geogroups.h"
#include "app/geometry/kvgeoobj.h"
#include "app/geometry/selinfo.h"
#include "base/memory.h"
#include "base/str.h"
#include "geom/kgs.h"
#include "graphic/bdm.h"
#include "graphic/kdsinit.h"
#include "korvel_source_dir.h"
#include "ngkernel/flat_interface/kvs.h"
#include "platform/dialog/dm.h"
#include "testsupport/standard_body_installation.h"

namespace {

// Times two window functions of the program on data prepared once per process. Every benchmark
// first calls Group(), whose static initialiser starts the dialog, kernel, display and store and
// makes the group, so that this cost falls before the timed loop. GroupTable and
// GroupMembersBareStore then work on the same group and count kMembers items per iteration, which
// makes their rates comparable. SelectionInfoRefresh relies on the point names that Group() gives.
constexpr int kMembers = 1000;
// Must not exceed kMembers: the rows are filled with the names BP0 to BP499, and a higher number
// would name a point that Group() never made.
constexpr int kRows = 500;

// The program's dialog and modules with one group of kMembers points.
unsigned long Group() {
  // The initialiser of a local static runs once, on the first call; later calls return the stored
  // index. The installation inside it is static too, so it outlives the lambda and lasts until the
  // program ends.
  static const unsigned long group = [] {
    static korvel_test::StandardBodyInstallation installation;
    // The last argument 0 leaves a value already set in the environment in force.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    const std::string root = KORVEL_SOURCE_DIR;
    // The DM calls report success as true and the others as a zero code, hence the mixed tests.
    // The chain stops at the first failure, so no later step runs on a half-started program.
    if (!DM_Initialize(nullptr, nullptr, 0) ||
        !DM_LoadDialog((root + "/runtime/dialog/korvel.dlg").c_str(), 0) ||
        KV_InitEventHandling() != 0 || KVS_Init() != KVSERR_OK || KDS_Init(0) != 0 ||
        KV_GraphAdminInit() != 0 || KGS_Init() != 0 || KV_DisplayInstall() != 0 ||
        KV_InitUndoRedo(20, nullptr, nullptr) != 0)
      std::abort();
    long g = 0;
    if (KV_CreateGeoGroup("BENCH_G", nullptr, &g) != 0) std::abort();
    for (int k = 0; k < kMembers; ++k) {
      ScopedGeoObject p;
      p.r.type = GT_POINT;
      p.r.data.point = t3DPoint{static_cast<double>(k), 0, 0};
      long global = 0, local = 0;
      const std::string name = "BP" + std::to_string(k);
      if (KV_UtilCreateGeoObjectWithNameOnAnyLayer(&p.r, 0, &global, &local, name.c_str(), 0) ||
          KGS_AddToGroup(static_cast<unsigned long>(global), static_cast<unsigned long>(g)))
        std::abort();
    }
    return static_cast<unsigned long>(g);
  }();
  return group;
}

void GroupTable(benchmark::State& state) {
  Group();
  BdmSetString(KV_FindObject("W_KV_GeometryGroups.M_ET_GroupName"), DMA_content, 0, "BENCH_G");
  for (auto _ : state)
    if (KV_TF_GeomGroupElemsInit() != 0) std::abort();
  state.SetItemsProcessed(state.iterations() * kMembers);
}
BENCHMARK(GroupTable)->Unit(benchmark::kMillisecond);

void GroupMembersBareStore(benchmark::State& state) {
  const unsigned long group = Group();
  for (auto _ : state) {
    tIDList members{0, nullptr};
    KGS_GetObjListOfGroup(group, KGS_SELECT_LAYER, KGS_MATCH_EQUAL, 0, KGS_MATCH_NOT_EQUAL, -99,
                          KGS_MEMBERS_DIRECT, &members);
    for (int i = 0; i < members.count; ++i) {
      // Starts as null for every member, because the string is released after each read; that
      // release is part of the timed work.
      char* name = nullptr;
      KGS_GetName(static_cast<unsigned long>(members.ids[i]), &name);
      benchmark::DoNotOptimize(name);
      StrFreeF2(&name, __FILE__, __LINE__);
    }
    MemFreeF2(&members.ids, __FILE__, __LINE__);
  }
  state.SetItemsProcessed(state.iterations() * kMembers);
}
BENCHMARK(GroupMembersBareStore)->Unit(benchmark::kMillisecond);

void SelectionInfoRefresh(benchmark::State& state) {
  Group();
  DM_ID table = KV_FindObject("W_KV_SelectInfo.TF_SelectInfoList");
  for (int k = 0; k < kRows; ++k) {
    const int row = static_cast<int>(BdmGetInteger(table, DMA_rowcount, 0));
    const std::string name = "BP" + std::to_string(k);
    BdmSetStringIdx(table, DMA_content, static_cast<DM_UInt>(row), 3, name.c_str());
    if (KV_SelectInfoModified(row, 3, "") != 0) std::abort();
  }
  for (auto _ : state)
    if (KV_SelectInfoUpdateEnv() != 0) std::abort();
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(SelectionInfoRefresh)->Unit(benchmark::kMillisecond);

}  // namespace
