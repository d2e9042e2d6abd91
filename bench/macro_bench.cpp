// The macro interpreter and the update registry: 100,000 calls of a
// registered command through the shell's trampoline beside 100,000 calls of
// a Tcl proc in the same interpreter (the peer: plain Tcl), and one
// KV_UpdateAnalysis over 300 registrations.
#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <utility>

#include "app/core/kvupdate.h"
#include "app/core/macroplay.h"
#include "app/shell/kvservices.h"
#include "platform/dialog/dm.h"

namespace {

// Every interpreter holds the program's built-in commands, as in the program.
[[maybe_unused]] const bool g_joined = (KV_JoinServices(), true);

long g_calls = 0;
int Counted(int, const char*[], const char** result) {
  ++g_calls;
  *result = "1";
  return 0;
}

void BM_RegisteredCommand100k(benchmark::State& state) {
  KV_MacroRegisterCmd("counted", Counted);
  for (auto _ : state) {
    g_calls = 0;
    if (KV_MacroEvalCmds("for {set i 0} {$i < 100000} {incr i} { counted $i }") != 0)
      state.SkipWithError("evaluation failed");
    benchmark::DoNotOptimize(g_calls);
  }
  KV_MacroDeRegisterCmd("counted");
}
BENCHMARK(BM_RegisteredCommand100k)->Unit(benchmark::kMillisecond);

void BM_TclProc100k(benchmark::State& state) {
  for (auto _ : state)
    if (KV_MacroEvalCmds("proc counted {i} { return 1 }\n"
                         "for {set i 0} {$i < 100000} {incr i} { counted $i }") != 0)
      state.SkipWithError("evaluation failed");
}
BENCHMARK(BM_TclProc100k)->Unit(benchmark::kMillisecond);

// The loop alone: what both figures above contain besides the calls.
void BM_TclLoop100k(benchmark::State& state) {
  for (auto _ : state)
    if (KV_MacroEvalCmds("for {set i 0} {$i < 100000} {incr i} { }") != 0)
      state.SkipWithError("evaluation failed");
}
BENCHMARK(BM_TclLoop100k)->Unit(benchmark::kMillisecond);

int g_sink = 0;
template <int N>
void Update(int) {
  g_sink += N;
}
using Fn = void (*)(int);
template <int... I>
constexpr std::array<Fn, sizeof...(I)> Functions(std::integer_sequence<int, I...>) {
  return {Update<I>...};
}

// 300 registrations of 100 functions under three masks; the update matches
// two thirds of them and calls each of the 100 functions once.
void BM_UpdateAnalysis300(benchmark::State& state) {
  DM_Initialize(nullptr, nullptr, 0);
  KV_ClearUpdateRegistry();
  static const auto functions = Functions(std::make_integer_sequence<int, 100>{});
  for (int k = 0; k < 300; ++k) KV_AddUpdateFunction(nullptr, 1 << (k % 3), functions[k % 100]);
  for (auto _ : state) {
    KV_UpdateAnalysis(0x3);
    benchmark::DoNotOptimize(g_sink);
  }
  KV_ClearUpdateRegistry();
}
BENCHMARK(BM_UpdateAnalysis300)->Unit(benchmark::kMicrosecond);

}  // namespace
