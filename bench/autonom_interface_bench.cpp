// The autonomous manikin's function interface: KVAutonomUpdate over a
// 10-minute simulated run in 40 ms steps with 50 behaviours of a test
// action, beside the behaviour manager's update alone at the same times
// (the difference is the interface's and the time manager's share).  Run
// with KORVEL_ROOT set.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "misc/autonom/AutonomCInterface.h"
#include "misc/autonom/Behaviour.h"
#include "misc/autonom/ObjectBehaviourManager.h"
#include "misc/tests/autonom_test_actions.h"
#include "ngkernel/flat_interface/kvs.h"
#include "testsupport/kvs_typology_manikin.h"
#include "testsupport/scoped_env.h"
#include "testsupport/standard_body_installation.h"

namespace {

constexpr int kSteps = 10 * 60 * 1000 / 40;

struct Scene {
  korvel_test::StandardBodyInstallation installation;
  korvel_test::ScopedEnv rt{"KORVEL_RT", korvel_test::SourceDir() + "/runtime"};
  autonom_test::TestActions actions;
  long man = 0;

  Scene() {
    if (KVS_Init() != KVSERR_OK || korvel_test::CreateTypologyManikin("Man", &man) != KVSERR_OK)
      std::abort();
    if (KVAutonomInit(nullptr) != ED_OK || KVAutonomInitManikin(man) != ED_OK) std::abort();
    // One behaviour every 12 s, each acting for 5 s.
    for (int i = 0; i < 50; ++i) {
      tAutonomBehaviour r = autonom_test::Record(ACTION_BEAM, {0, 0, i / 5, (i % 5) * 12000}, 5000);
      if (KVAutonomAddBehaviour(&r) != ED_OK) std::abort();
    }
  }
  ~Scene() {
    KVAutonomDeInit();
    KVS_End();
  }
};

Scene& TheScene() {
  static Scene scene;
  return scene;
}

CVHTime At(int step) {
  CVHTime t;
  t.set(step * 40, 0, 0, 0);
  return t;
}

void BM_InterfaceRun(benchmark::State& state) {
  TheScene();
  for (auto _ : state) {
    // Starting again at zero sets the clock back: every behaviour fires anew.
    for (int s = 0; s <= kSteps; ++s)
      benchmark::DoNotOptimize(KVAutonomUpdate(At(s).toAutonomTime()));
  }
  state.SetItemsProcessed(state.iterations() * (kSteps + 1));
}
BENCHMARK(BM_InterfaceRun)->Unit(benchmark::kMillisecond);

// The peer: the behaviour manager's update alone at the same times.
void BM_BehaviourManagerRun(benchmark::State& state) {
  TheScene();
  // The behaviour list of the interface's object manager, reached through
  // a handle: the first behaviour's manager is the one to drive.
  tAutonomBehaviourList list{};
  if (KVAutonomGetBehaviours(&list) != ED_OK || list.count == 0) std::abort();
  auto* first = static_cast<CBehaviour*>(list.behaviours[0].handle);
  KVAutonomFreeBehaviourList(&list);
  CObjectBehaviourManager* manager = first->getManager();
  for (auto _ : state) {
    manager->resetTriggers();
    for (int s = 0; s <= kSteps; ++s) benchmark::DoNotOptimize(manager->update(At(s), true));
  }
  state.SetItemsProcessed(state.iterations() * (kSteps + 1));
}
BENCHMARK(BM_BehaviourManagerRun)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
