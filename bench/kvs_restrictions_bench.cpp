// Restrictions through the flat interface beside the object interface, on
// the standard Man (KVS_CreateManikin: the shipped typology, medium
// classes, USA, 2012).
//
//   kvs_cycle     100 KVS_DefineTargetRestri, one KVS_GetRestrictions and
//                 100 KVS_GetRestriState, then KVS_DelAllRestrictions;
//   direct_cycle  the same work on the facade: 100
//                 Manikin::createTargetRestriction, the task's target,
//                 fixed-point, limit-surface and joint-fixation lists with
//                 every target's names and status, 100
//                 IRestriction::getStatus, deleteAllRestrictions.
//   bspline_surface  KVS_DefineTargetRestriObject of a 100 x 100 B-spline
//                 surface (order 4 x 4), replacing the object of its name.
// Reported: time per cycle; the difference of the first two over 201 is
// the frame's and the identifier validation's cost per call.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "base/str.h"
#include "ngkernel/flat_interface/kvs.h"
#include "ngkernel/flat_interface/kvs_interf.h"
#include "ngkernel/interface/manikin.h"
#include "ngkernel/interface/task.h"
#include "testsupport/kvs_typology_manikin.h"
#include "testsupport/standard_body_installation.h"

namespace {

using namespace NSKorvel::NSInterface;

// Both cycles share this count, and their item totals derive from it: 2 * 100 + 1 = 201 items per
// cycle.
constexpr int kCount = 100;

// The installation is a member, so it is set up before the constructor body calls KVS_Init and
// torn down only after the destructor body has called KVS_End.
struct Subject {
  korvel_test::StandardBodyInstallation installation{true};
  long id = 0;

  Subject() {
    KVS_Init();
    korvel_test::CreateTypologyManikin("Bench", &id);
    kvs_geometry_object goal{};
    // Both cycles refer to this point by the name "Goal", so it has to be defined before either of
    // them creates a restriction.
    goal.name = const_cast<char*>("Goal");
    goal.type = GT_POINT;
    goal.data.point = {300, 200, 900};
    long object = 0;
    KVS_DefineTargetRestriObject(id, &goal, &object);
  }
  ~Subject() { KVS_End(); }
  Manikin manikin() { return KvsInterf::getInstance().getKvsManikin(id).getManikin(); }
};

// Built on the first call and kept until the program exits, so the benchmarks share one kernel
// session and one manikin. Whatever a benchmark adds to the manikin is seen by the next one unless
// it is removed.
Subject& subject() {
  static Subject s;
  return s;
}

// The list is copied into the general list object because DestroyListObjectCont picks what to free
// by the type code. The caller's struct is not reset and must not be read afterwards.
void Release(tRestrictionList& list) {
  tListObject object{};
  object.restrictions = list;
  DestroyListObjectCont(&object, LT_RESTRICTIONS);
}

void BM_kvs_cycle(benchmark::State& state) {
  Subject& s = subject();
  std::vector<long> ids(kCount);
  for (auto _ : state) {
    for (long& r : ids) KVS_DefineTargetRestri(s.id, "RG1R_0_6", "Goal", "", 0, &r);
    tPelvisRestrictions pelvis{};
    tGripRestrictions grips{};
    tRestrictionList joints{}, fixes{}, targets{}, limits{};
    KVS_GetRestrictions(s.id, &pelvis, &joints, &grips, &fixes, &targets, &limits);
    benchmark::DoNotOptimize(targets.count);
    for (tRestrictionList* l : {&joints, &fixes, &targets, &limits}) Release(*l);
    // The condition texts sit in the pelvis and grip records, outside the four lists, so they are
    // freed one by one; a null pointer means there is no text to free.
    for (char** t : {&pelvis.rotation.condition, &pelvis.translation.condition,
                     &grips.right.condition, &grips.left.condition}) {
      if (*t) StrFreeF2(t, __FILE__, __LINE__);
    }
    // The states are summed and the sum handed to DoNotOptimize so that the queries have a used
    // result.
    long sum = 0;
    for (long r : ids) {
      long st = 0;
      KVS_GetRestriState(s.id, RT_TARGET_POINT, r, &st);
      sum += st;
    }
    benchmark::DoNotOptimize(sum);
    // Without this the restrictions would pile up: the second cycle would list 200 targets, the
    // third 300, and the time would depend on the iteration count.
    KVS_DelAllRestrictions(s.id);
  }
  state.SetItemsProcessed(state.iterations() * (2 * kCount + 1));
}
BENCHMARK(BM_kvs_cycle)->Unit(benchmark::kMillisecond);

void BM_direct_cycle(benchmark::State& state) {
  Subject& s = subject();
  Manikin m = s.manikin();
  for (auto _ : state) {
    // The handles are kept for the second status pass below, which matches the KVS_GetRestriState
    // loop of the other cycle.
    std::vector<ITargetRestriction> made;
    for (int i = 0; i < kCount; ++i)
      made.push_back(m.createTargetRestriction("RG1R_0_6", "Goal", "", 0));
    Task task = m.getTask();
    std::size_t n = 0;
    for (ITargetRestriction& t : task.getListOfTargetRestriction(Task::BODY_POINTS)) {
      // Joining the three texts and adding their length to n makes the strings really be fetched,
      // as the flat interface has to do to fill its list.
      std::string text = t.getConditionString() + t.getBodyObjectName() + t.getGeomObjName();
      n += text.size() + static_cast<std::size_t>(t.getStatus(&m));
    }
    n += task.getListOfTargetRestriction(Task::BODY_PARTS).size();
    n += task.getListOfFixedPointRestriction(Task::ALL).size();
    n += task.getListOfLimitSurfaceRestriction(Task::BODY_POINTS).size();
    n += task.getListOfStiffJointRestriction().size();
    benchmark::DoNotOptimize(n);
    long sum = 0;
    for (ITargetRestriction& t : made) sum += t.getStatus(&m);
    benchmark::DoNotOptimize(sum);
    m.deleteAllRestrictions();
  }
  state.SetItemsProcessed(state.iterations() * (2 * kCount + 1));
}
BENCHMARK(BM_direct_cycle)->Unit(benchmark::kMillisecond);

void BM_bspline_surface(benchmark::State& state) {
  // Called only for its effect: it starts the kernel session if no earlier benchmark has done so.
  subject();
  const int n = 100, order = 4;
  std::vector<double> knots;
  for (int i = 0; i < order; ++i) knots.push_back(0);
  // Gives a clamped knot vector: 4 zeros, 96 inner knots 1/97 to 96/97 and 4 ones, together 104 =
  // 100 control points + order 4.
  for (int i = 1; i <= n - order; ++i) knots.push_back(static_cast<double>(i) / (n - order + 1));
  for (int i = 0; i < order; ++i) knots.push_back(1);
  std::vector<std::vector<t3DPoint>> net(n, std::vector<t3DPoint>(n));
  std::vector<std::vector<double>> weights(n, std::vector<double>(n, 1.0));
  // The surface takes its net as arrays of row pointers. These point into net and weights, so
  // neither may be resized or destroyed while o is in use.
  std::vector<t3DPoint*> rows;
  std::vector<double*> weight_rows;
  for (int i = 0; i < n; ++i) {
    // The height cycles through 0 to 6 so that the net is not flat; for example i = 2, j = 5 gives
    // (20, 50, 3), as 10 % 7 = 3.
    for (int j = 0; j < n; ++j) net[i][j] = {10.0 * i, 10.0 * j, (i * j) % 7 * 1.0};
    rows.push_back(net[i].data());
    weight_rows.push_back(weights[i].data());
  }
  kvs_geometry_object o{};
  o.name = const_cast<char*>("Big");
  o.type = GT_BSPLINE_SURFACE;
  o.data.bsplineSurface = {BT_POLYNOMIAL,
                           order,
                           order,
                           static_cast<int>(knots.size()),
                           knots.data(),
                           static_cast<int>(knots.size()),
                           knots.data(),
                           n,
                           n,
                           rows.data(),
                           weight_rows.data(),
                           0,
                           1,
                           0,
                           1};
  for (auto _ : state) {
    long id = 0;
    KVS_DefineTargetRestriObject(0, &o, &id);
    benchmark::DoNotOptimize(id);
  }
}
BENCHMARK(BM_bspline_surface)->Unit(benchmark::kMillisecond);

}  // namespace

// Supplies main for the benchmark program; the BENCHMARK lines have registered their functions
// during static initialisation, before it runs.
BENCHMARK_MAIN();
