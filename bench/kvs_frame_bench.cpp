// The cost of the flat interface's call frame and identifier check: a
// KVS_ call beside the same work done on the registry or the facade
// directly, and the creation of a typology manikin through the interface
// beside the kernel calls it makes.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/bench_support.h"
#include "ngkernel/flat_interface/kvs.h"
#include "ngkernel/flat_interface/kvs_enum.h"
#include "ngkernel/flat_interface/kvs_id.h"
#include "ngkernel/flat_interface/kvs_interf.h"

namespace {

using NSKorvel::NSInterface::IBodyPoint;
using NSKorvel::NSInterface::ISkinPoint;
using NSKorvel::NSInterface::Manikin;

// The fixture manikin and BM_KvsCreateManikin both take their parameters from here.
// BM_RegistryCreateAndTypology spells out the same classes, nation and year by hand, so a change
// here has to be repeated there or the two creation times no longer compare like with like.
tManCreationParams Params() {
  tManCreationParams params{};
  params.mode = MDT_TYPOLOGY;
  params.height.typologyHeight = TH_TALL_BODY_HEIGHT;
  params.typologyCorpulence = TC_MEDIUM_WAIST;
  params.typologyProportion = TP_MEDIUM_TORSO;
  params.ageGroup = AGE_ALL;
  params.nation = NATION_USA;
  params.accelerationYear = 2012;
  return params;
}

// The interface opened with one manikin, kept for the whole run.
long Manikin1() {
  // The static initialiser runs the lambda once, on the first call, and later calls just return
  // the stored identifier. Each benchmark calls this before its loop, so whichever one runs first,
  // alone or under a filter, opens the interface outside the timed part.
  static const long id = [] {
    bench_support::UseRepositoryInstallation(__FILE__);
    KVS_Init();
    const tManDefinition definition{GENDER_MAN, MODEL_M0597};
    const tManCreationParams params = Params();
    long created = -1;
    KVS_CreateManikin("bench", &definition, &params, &created);
    return created;
  }();
  return id;
}

// A skin point of the manikin: the last one of its skin.
IBodyPoint SkinPoint() {
  KvsMan& man = KvsInterf::getInstance().getKvsManikin(Manikin1());
  Manikin m = man.getManikin();
  std::vector<IBodyPoint> points;
  m.getListOfSkeletonPoints(man.getElementNames(KvsMan::EC_SLICED_SKIN), points);
  // Walks backwards and returns the first point that narrows to a valid ISkinPoint, skipping
  // trailing points of other kinds. If none does, the caller gets a facade around a null object.
  for (auto it = points.rbegin(); it != points.rend(); ++it) {
    if (ISkinPoint(*it).isValid()) return *it;
  }
  return IBodyPoint(nullptr, false);
}

void BM_KvsGetActiveManikin(benchmark::State& state) {
  Manikin1();
  long id = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(KVS_GetActiveManikin(&id));
    benchmark::DoNotOptimize(id);
  }
}
BENCHMARK(BM_KvsGetActiveManikin);

void BM_RegistryActiveManikin(benchmark::State& state) {
  Manikin1();
  for (auto _ : state) benchmark::DoNotOptimize(KvsInterf::getInstance().getActiveManikinId());
}
BENCHMARK(BM_RegistryActiveManikin);

void BM_KvsMapManId(benchmark::State& state) {
  const long id = Manikin1();
  // The point is looked up and given its identifier before the loop, because SkinPoint collects
  // the whole skin list and would swamp the single mapping call being timed.
  const long point = KvsId::getId(SkinPoint());
  long out = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(KVS_MapManId(id, MPM_SKINPOINT, point, MPM_BODYPOINT, &out));
  }
  state.counters["points"] = 1;
}
BENCHMARK(BM_KvsMapManId);

// The same answer from a facade that trusts the address.
void BM_FacadeNarrowSkinPoint(benchmark::State& state) {
  Manikin1();
  const IBodyPoint point = SkinPoint();
  // Keeping the bare object pointer lets every iteration build both facades anew, so their
  // construction is part of the measured time.
  auto* object = point.getObject();
  for (auto _ : state) {
    benchmark::DoNotOptimize(ISkinPoint(IBodyPoint(object, false)).isValid());
  }
}
BENCHMARK(BM_FacadeNarrowSkinPoint);

void BM_KvsCreateManikin(benchmark::State& state) {
  Manikin1();
  const tManDefinition definition{GENDER_MAN, MODEL_M0597};
  const tManCreationParams params = Params();
  for (auto _ : state) {
    long id = -1;
    benchmark::DoNotOptimize(KVS_CreateManikin("bench2", &definition, &params, &id));
    // Deletion is kept off the clock, and it lets every iteration create "bench2" afresh. Making
    // the first manikin active again gives each pass, and the benchmarks that run later, the same
    // starting state.
    state.PauseTiming();
    KVS_DeleteManikin(id);
    KVS_SetActiveManikin(Manikin1());
    state.ResumeTiming();
  }
}
BENCHMARK(BM_KvsCreateManikin)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_RegistryCreateAndTypology(benchmark::State& state) {
  Manikin1();
  const KvsEnum& e = KvsEnum::getInstance();
  for (auto _ : state) {
    KvsInterf& r = KvsInterf::getInstance();
    const long id = r.createManikin("bench2", "Man");
    Manikin m = r.getKvsManikin(id).getManikin();
    Manikin::tLeadingMeasures classes{};
    classes.measures[0].mode = classes.measures[1].mode = classes.measures[2].mode = 0;
    // The three slots are height, corpulence and proportion, in that order. The enum mapping stays
    // inside the timed loop, while the KvsEnum instance is fetched once before it.
    classes.measures[0].typeClass = e.mapTypologyHeight(long{TH_TALL_BODY_HEIGHT});
    classes.measures[1].typeClass = e.mapTypologyCorpulence(long{TC_MEDIUM_WAIST});
    classes.measures[2].typeClass = e.mapTypologyProportion(long{TP_MEDIUM_TORSO});
    m.setTypology(classes, "USA", "18-70", 2012, nullptr);
    state.PauseTiming();
    r.deleteManikin(id);
    KVS_SetActiveManikin(Manikin1());
    state.ResumeTiming();
  }
}
BENCHMARK(BM_RegistryCreateAndTypology)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
