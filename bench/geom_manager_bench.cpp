// The geometry store's indexes on 100,000 point objects: creating, looking
// up by identifier, by name and by individual name, listing one layer (of
// 100 layers) and deleting.  Items per second are objects; the heap bytes
// per object of a filled store are reported as a counter.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <string>
#include <vector>

#include "geom/geom_manager.h"

namespace {

const int kObjects = 100000;
const int kLayers = 100;

GEOMETRY_MANAGER* Store() {
  static GEOMETRY_MANAGER* gm = GEOMETRY_MANAGER::Exemplar("korvel.jou");
  return gm;
}

std::size_t HeapInUse() { return mallinfo2().uordblks; }

// Bytes of modeller entities alive now.
double ModellerBytes() {
  mmgr_statistics s;
  mmgr_debug_stats(s);
  // Converted before subtracting, so the difference is taken in floating point.
  return static_cast<double>(s.total_bytes_allocated) - static_cast<double>(s.total_bytes_freed);
}

// Points as a loaded file brings them: name, layer and individual name on
// the entity; their identifiers.
std::vector<unsigned long> Fill() {
  std::vector<unsigned long> ids;
  ids.reserve(kObjects);
  for (int k = 0; k < kObjects; ++k) {
    auto* e = new APOINT(k, 0.5 * k, 1.0);
    // The attributes go onto the entity before CreateObject receives it, since that call is given
    // no name or layer of its own. Object 142 carries P142, I142 and layer 42.
    api_add_generic_named_attribute(e, "Name", ("P" + std::to_string(k)).c_str());
    api_add_generic_named_attribute(e, "Layer", k % kLayers);
    api_add_generic_named_attribute(e, "IndividualName", ("I" + std::to_string(k)).c_str());
    ids.push_back(Store()->CreateObject(e, KORVEL_POINT, false)->Identifier());
  }
  return ids;
}

void BM_Create(benchmark::State& state) {
  GEOMETRY_MANAGER* gm = Store();
  for (auto _ : state) {
    for (int k = 0; k < kObjects; ++k) gm->CreateObject(KORVEL_POINT, "", k % kLayers);
    // Emptying the store is left out of the time, and each round starts again from an empty store.
    state.PauseTiming();
    gm->DeleteAll();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kObjects);
}

void BM_Delete(benchmark::State& state) {
  GEOMETRY_MANAGER* gm = Store();
  for (auto _ : state) {
    state.PauseTiming();
    // Both readings are taken before Fill(), so that the counters show growth and not what was
    // already allocated.
    const std::size_t before = HeapInUse();
    const double modellerBefore = ModellerBytes();
    const std::vector<unsigned long> ids = Fill();
    state.counters["heap_bytes_per_object"] =
        static_cast<double>(HeapInUse() - before - ids.capacity() * sizeof(unsigned long)) /
        kObjects;
    state.counters["entity_bytes_per_object"] = (ModellerBytes() - modellerBefore) / kObjects;
    state.ResumeTiming();
    for (unsigned long id : ids) gm->DeleteObject(id);
  }
  state.SetItemsProcessed(state.iterations() * kObjects);
}

// The lookups share one filled store.
struct Filled {
  std::vector<unsigned long> ids;
  // The keys are built in advance so that the lookup loops do not time string construction.
  std::vector<std::string> names;
  std::vector<std::string> individual;
  Filled() {
    // Removes whatever earlier benchmarks left, so that the store holds just the objects listed in
    // ids.
    Store()->DeleteAll();
    ids = Fill();
    for (int k = 0; k < kObjects; ++k) {
      names.push_back("P" + std::to_string(k));
      individual.push_back("I" + std::to_string(k));
    }
  }
};

Filled& TheStore() {
  static Filled filled;
  return filled;
}

void BM_LookupById(benchmark::State& state) {
  Filled& f = TheStore();
  for (auto _ : state)
    for (unsigned long id : f.ids) benchmark::DoNotOptimize(Store()->Id(id));
  state.SetItemsProcessed(state.iterations() * kObjects);
}

void BM_LookupByName(benchmark::State& state) {
  Filled& f = TheStore();
  for (auto _ : state)
    for (const std::string& n : f.names) benchmark::DoNotOptimize(Store()->Id(n));
  state.SetItemsProcessed(state.iterations() * kObjects);
}

// Uses the same Id() call as the lookup by name; the different first letters keep the two sets of
// keys apart.
void BM_LookupByIndividualName(benchmark::State& state) {
  Filled& f = TheStore();
  for (auto _ : state)
    for (const std::string& n : f.individual) benchmark::DoNotOptimize(Store()->Id(n));
  state.SetItemsProcessed(state.iterations() * kObjects);
}

void BM_ListLayer(benchmark::State& state) {
  TheStore();
  std::size_t listed = 0;
  for (auto _ : state) {
    // Layer 42 holds objects 42, 142, up to 99,942, which is 1,000 of them. The items are counted
    // from the lists actually returned, and freeing each list is timed too.
    const ID_ptr_list list = Store()->ListObjectsOfLayer(42);
    listed += list.size();
  }
  state.SetItemsProcessed(static_cast<long>(listed));
}

}  // namespace

// Has to run before the lookups: its DeleteAll would empty the store that TheStore() fills only
// once, and their stored identifiers would then lead nowhere.
BENCHMARK(BM_Create)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Delete)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LookupById)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LookupByName)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LookupByIndividualName)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListLayer)->Unit(benchmark::kMicrosecond);
