// Loading the task editor: the standard Man (the shipped typology) with 50
// targets, 50 fixed points, 50 limit surfaces and up to 50 joint fixations
// (the joints that take one), the program's dialog and display behind one
// headless 3D workspace of 800 x 600 pixels (offscreen software Mesa), so
// that every row is shown as the program shows it.
//
//   init_restrict  KV_InitRestrict: the window emptied (every row's display
//                  and geometry released), the kernel's lists read and the
//                  four tables filled with names, cells, states and the
//                  rows' displays.
//   bare_lists     the peer: the same kernel lists read and freed
//                  (KVS_GetRestrictions and the two skin-surface lists).
//   update_states  KV_UpdateRestrictionStates on the loaded editor: the
//                  task state counted for the current posture, the
//                  automatic-movement window's table filled and the rows
//                  of the editor's tables marked (every row reset first,
//                  each unfulfilled one coloured).
//   bare_states    the peer: the kernel calls it makes, read and freed
//                  (KVS_CalcTargetLines, KVS_CalcObjOrientRestriVectors,
//                  KVS_GetBalanceRestri and the lumbar and torso lists; the
//                  scene has none of the states these would ask for).
// Reported in milliseconds; the counter gives the rows loaded.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "app/core/appcntxt.h"
#include "app/core/kvdisplay.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvgraphadmin.h"
#include "app/core/kvworkspace.h"
#include "app/posture/restrdef.h"
#include "app/posture/restriction.h"
#include "app/posture/restrutil.h"
#include "app/shell/restrstate.h"
#include "base/str.h"
#include "bench/gui_bench_scene.h"
#include "geom/kgs.h"
#include "graphic/kdsinit.h"
#include "korvel_source_dir.h"
#include "misc/tools/enum_texts.h"
#include "ngkernel/flat_interface/kvs.h"
#include "platform/dialog/dm.h"
#include "testsupport/kvs_typology_manikin.h"
#include "testsupport/standard_body_installation.h"

namespace {

constexpr int kPerTable = 50;

struct Scene {
  korvel_test::StandardBodyInstallation installation;
  long man = 0;
  int rows = 0;

  Scene() {
    const bench_support::GuiBenchScene gui = bench_support::StartGuiBenchScene(true);
    const DM_ID korvel = gui.korvel;
    man = gui.man;
    tWspContext* w = nullptr;
    if (KV_WorkspaceCreate(korvel, 600, 800, &w) != 0) std::abort();
    // The geometry: a point and a plane in the store.
    Store(GT_POINT, "POINT");
    Store(GT_PLANE, "PLANE");
    DM_ID targets = 0, limits = 0, fixes = 0;
    ResUtil_GetTableFieldId(RESUTIL_TF_TARGET, &targets);
    ResUtil_GetTableFieldId(RESUTIL_TF_ORDIST, &limits);
    ResUtil_GetTableFieldId(RESUTIL_TF_FIX, &fixes);
    for (int i = 0; i < kPerTable; ++i) {
      long id = -1;
      const char* point = i % 2 ? "RG1R_0_6" : "RG1L_0_6";
      if (ResUtil_DefineTargetRestr(targets, 2, man, RT_TARGET_POINT, point, "POINT", &id) == 0)
        ++rows;
      if (ResUtil_DefineOrDistRestr(limits, 2, man, RT_LIMIT_SURF_POINT, point, "PLANE", 0, 0, 1, 0,
                                    i, &id) == 0)
        ++rows;
      long fixed = -1;
      if (KVS_DefineFixRestri(man, point, 400 + i, -250, 350, 0, "", 0, &fixed) == KVSERR_OK)
        ++rows;
    }
    tJointAngleList joints{};
    if (KVS_GetJointAngleList(man, &joints) == KVSERR_OK) {
      int fixedJoints = 0;
      for (int i = 0; i < joints.count && fixedJoints < kPerTable; ++i) {
        long id = -1;
        if (KVS_DefineJointFixRestri(man, joints.ids[i], RESTR_ACTIVE, "", &id) == KVSERR_OK)
          ++fixedJoints;
      }
      rows += fixedJoints;
      tListObject object{};
      object.joints = joints;
      DestroyListObjectCont(&object, LT_JOINTS);
    }
  }

  static void Store(long type, const char* name) {
    long changed = 0;
    unsigned long local = 0, global = 0;
    char* unique = nullptr;
    KGS_CreateGeoObjectEntry(type, name, 0, 0, 0, &changed, &local, &global, &unique);
    if (unique) StrFreeF2(&unique, nullptr, 0);
    if (type == GT_POINT) set_point(global, 400, -250, 900);
    if (type == GT_PLANE) set_Plane(global, 0, 0, 1, 0, 0, 0);
  }
};

Scene& S() {
  static Scene* scene = new Scene;
  return *scene;
}

void BM_InitRestrict(benchmark::State& state) {
  Scene& s = S();
  for (auto _ : state) {
    if (KV_InitRestrict() != 0) state.SkipWithError("KV_InitRestrict failed");
  }
  state.counters["rows"] = s.rows;
}
BENCHMARK(BM_InitRestrict)->Name("init_restrict")->Unit(benchmark::kMillisecond);

void BM_BareLists(benchmark::State& state) {
  Scene& s = S();
  for (auto _ : state) {
    tPelvisRestrictions pelvis{};
    tGripRestrictions grips{};
    tRestrictionList lists[6] = {};
    KVS_GetRestrictions(s.man, &pelvis, &lists[0], &grips, &lists[1], &lists[2], &lists[3]);
    KVS_GetSkinSurfTargetRestri(s.man, &lists[4]);
    KVS_GetSkinSurfOrDistRestri(s.man, &lists[5]);
    for (char** text : {&pelvis.rotation.condition, &pelvis.translation.condition,
                        &grips.right.condition, &grips.left.condition})
      if (*text) StrFreeF2(text, __FILE__, __LINE__);
    for (tRestrictionList& list : lists) {
      tListObject object{};
      object.restrictions = list;
      DestroyListObjectCont(&object, LT_RESTRICTIONS);
    }
  }
  state.counters["rows"] = s.rows;
}
BENCHMARK(BM_BareLists)->Name("bare_lists")->Unit(benchmark::kMillisecond);

void BM_UpdateStates(benchmark::State& state) {
  Scene& s = S();
  if (KV_InitRestrict() != 0) state.SkipWithError("KV_InitRestrict failed");
  for (auto _ : state) {
    if (KV_UpdateRestrictionStates() != 0) state.SkipWithError("KV_UpdateRestrictionStates failed");
  }
  state.counters["rows"] = s.rows;
}
BENCHMARK(BM_UpdateStates)->Name("update_states")->Unit(benchmark::kMillisecond);

void BM_BareStates(benchmark::State& state) {
  Scene& s = S();
  for (auto _ : state) {
    tListObject lines{}, vectors{};
    if (KVS_CalcTargetLines(s.man, AT_LINK_CHAIN, TLT_ALL, SPF_GRID_SEARCH, &lines.targetLines) !=
            KVSERR_OK ||
        KVS_CalcObjOrientRestriVectors(s.man, &vectors.targetVectors) != KVSERR_OK)
      state.SkipWithError("the kernel's lines failed");
    DestroyListObjectCont(&lines, LT_TARGET_LINES);
    DestroyListObjectCont(&vectors, LT_TARGET_VECTORS);
    for (long (*get)(long, tRestrictionList*) :
         {KVS_GetBalanceRestri, KVS_GetLumbCurvRestri, KVS_GetLumbSpineFixRestri,
          KVS_GetTorsoAngleRestri}) {
      tListObject object{};
      if (get(s.man, &object.restrictions) != KVSERR_OK) state.SkipWithError("a list failed");
      DestroyListObjectCont(&object, LT_RESTRICTIONS);
    }
  }
  state.counters["rows"] = s.rows;
}
BENCHMARK(BM_BareStates)->Name("bare_states")->Unit(benchmark::kMillisecond);

}  // namespace
