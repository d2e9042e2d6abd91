// The display's handle check (KDS_IntUtil_MemList_ElemExist), made by every
// public call, with 10, 1,000 and 100,000 registered blocks in the sorted
// mode (0) and the slot mode (1), beside std::unordered_set<void*>::count on
// the same addresses.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <unordered_set>
#include <vector>

#include "graphic/kdsmemlist.h"

namespace {

// A pool of `mode` with n blocks and the blocks in a shuffled lookup order.
struct Filled {
  KDS_MemList pool{};
  std::vector<void*> blocks;
  Filled(int32_t mode, int n) {
    KDS_IntUtil_MemList_Init(&pool, mode, 1, 64, 4096);
    for (int i = 0; i < n; ++i) {
      void* p = nullptr;
      KDS_IntUtil_MemList_Alloc(&pool, 1, 32, &p);
      blocks.push_back(p);
    }
    std::mt19937 random(70);
    std::shuffle(blocks.begin(), blocks.end(), random);
  }
  ~Filled() { KDS_IntUtil_MemList_End(&pool, 1, "BENCH"); }
};

void BM_PoolElemExist(benchmark::State& state) {
  Filled f(static_cast<int32_t>(state.range(0)), static_cast<int>(state.range(1)));
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(KDS_IntUtil_MemList_ElemExist(&f.pool, f.blocks[i]));
    if (++i == f.blocks.size()) i = 0;
  }
}
BENCHMARK(BM_PoolElemExist)
    ->ArgNames({"mode", "blocks"})
    ->Args({0, 10})
    ->Args({0, 1000})
    ->Args({0, 100000})
    ->Args({1, 10})
    ->Args({1, 1000})
    ->Args({1, 100000});

void BM_UnorderedSetCount(benchmark::State& state) {
  Filled f(2, static_cast<int>(state.range(0)));  // untracked: the same kind of addresses
  const std::unordered_set<void*> set(f.blocks.begin(), f.blocks.end());
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(set.count(f.blocks[i]));
    if (++i == f.blocks.size()) i = 0;
  }
  for (void* p : f.blocks) KDS_IntUtil_MemList_Free(&f.pool, &p);
}
BENCHMARK(BM_UnorderedSetCount)->ArgName("blocks")->Arg(10)->Arg(1000)->Arg(100000);

}  // namespace
