// Design parameters of a motion model over a store of twenty point pairs.
//
//   calculate_parameters   AC_CalculateDesignParameters of 20 distance
//                          parameters (the role lookups and the value map);
//   bare_distances         the peer: the same 20 AC_ComputeObjectDistance
//                          calls on the object names;
//   single_lookups         AC_GetDesignParameterValue called once for each
//                          of the 20 names: every call evaluates all 20.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "base/str.h"
#include "dbbmotsim/DesignParameter.h"
#include "dbbmotsim/MiscKGSFunctionality.h"
#include "geom/kgs.h"

namespace {

constexpr int kCount = 20;

// The inputs of the three benchmarks. geometry maps role names to object names, which the
// parameters refer to by role; names holds the same pairs by object name for the bare distance
// calls.
struct Store {
  NSAnimCore::tEnvironmentMap geometry;
  NSAnimCore::tRestrictionMap restrictions;
  std::vector<std::unique_ptr<NSAnimCore::DesignParameter>> owned;
  std::vector<const NSAnimCore::DesignParameter*> parameters;
  std::vector<std::pair<std::string, std::string>> names;

  static void Point(const std::string& name, double x, double y, double z) {
    long changed = 0;
    unsigned long local = 0, global = 0;
    char* unique = nullptr;
    KGS_Create(GT_POINT, 0, name.c_str(), &changed, &local, &global, &unique);
    // KGS_Create hands back a string through unique that the caller has to release.
    StrFreeF2(&unique, __FILE__, __LINE__);
    set_point(global, x, y, z);
  }

  Store() {
    KGS_Init();
    static const char* const formulas[] = {"DIST",    "DIST_X",  "DIST_Y", "DIST_Z",
                                           "DIST_XY", "DIST_XZ", "DIST_YZ"};
    for (int i = 0; i < kCount; ++i) {
      const std::string a = "A" + std::to_string(i), b = "B" + std::to_string(i);
      Point(a, i, 2 * i, 3);
      // B minus A is (4, 6 - 3i, i), so the pairs differ in distance; for i = 2 it is (4, 0, 2).
      Point(b, 4 + i, 6 - i, 3 + i);
      geometry.emplace("roleA" + std::to_string(i), a);
      geometry.emplace("roleB" + std::to_string(i), b);
      owned.push_back(std::make_unique<NSAnimCore::DesignParameter>(
          "P" + std::to_string(i), "roleA" + std::to_string(i), "roleB" + std::to_string(i),
          formulas[i % 7]));
      // owned keeps the parameters alive. The plain pointers stay valid while it grows, because
      // only the unique_ptrs move, not the objects.
      parameters.push_back(owned.back().get());
      names.emplace_back(a, b);
    }
  }
};

// Built on first use and then shared, so the store is initialised and filled once, before the
// timed loop of whichever benchmark runs first.
Store& TheStore() {
  static Store store;
  return store;
}

void calculate_parameters(benchmark::State& state) {
  Store& s = TheStore();
  NSAnimCore::tDesignValues values;
  for (auto _ : state) {
    AC_CalculateDesignParameters(values, s.geometry, s.restrictions, s.parameters);
    benchmark::DoNotOptimize(values);
  }
  // Checked after the loop, outside the timing: a count other than 20 would mean that the figure
  // stands for a different amount of work.
  if (values.size() != kCount) state.SkipWithError("not every parameter was evaluated");
}
BENCHMARK(calculate_parameters);

void bare_distances(benchmark::State& state) {
  Store& s = TheStore();
  for (auto _ : state) {
    double sum = 0;
    for (const auto& n : s.names) {
      double d = 0, dx = 0, dy = 0, dz = 0;
      t3DPoint p1{}, p2{};
      // Always computes the full set of distance outputs, whatever formula the matching parameter
      // uses, and only d enters the sum.
      AC_ComputeObjectDistance(n.first, n.second, d, dx, dy, dz, p1, p2);
      sum += d;
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(bare_distances);

void single_lookups(benchmark::State& state) {
  Store& s = TheStore();
  for (auto _ : state) {
    double sum = 0;
    for (int i = 0; i < kCount; ++i) {
      double v = 0;
      // One pass makes 20 calls of 20 evaluations, 400 in all against 20 in calculate_parameters.
      // Building the name string is timed too.
      AC_GetDesignParameterValue("P" + std::to_string(i), s.geometry, s.restrictions, s.parameters,
                                 v);
      sum += v;
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(single_lookups);

}  // namespace

BENCHMARK_MAIN();
