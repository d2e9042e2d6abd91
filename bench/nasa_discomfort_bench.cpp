// Whole-body NASA analyses of the standard Man: discomfort (type 1) and
// torque (type 5) as the assessment runs them (element weights and centres
// kept for the analysis), the same with the posture cache cleared before
// each joint, and the bare KVS_CalcMassAndCOG calls of one analysis (mass
// and centre of every element once).  The counter "kernel_calls" is the
// number of element mass and centre queries per analysis.  Run with
// KORVEL_ROOT set to the repository (the library reads korvel.ini at load).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "misc/process/NasaDisComfCalc.h"
#include "ngkernel/flat_interface/kvs.h"
#include "testsupport/kvs_typology_manikin.h"
#include "testsupport/standard_body_installation.h"

// The calculation's per-joint values, for the variant without cache.
class NasaDisComfCalcTest {
 public:
  static std::vector<long> Joints(const NasaDisComfCalc& c) {
    return c.getAnalysisJoints(NDB_WHOLE_BODY);
  }
  static double Value(const NasaDisComfCalc& c, long joint, tNasaDiscomfAnalysis type) {
    if (type == NDA_DISCOMFORT) return c.calcDiscomfortValue(joint);
    const t3DVector t = c.calcTorqueValue(joint);
    return t.x + t.y + t.z;
  }
};

namespace {

struct Setup {
  Setup() {
    if (KVS_Init() != KVSERR_OK) return;
    if (korvel_test::CreateTypologyManikin("Bench", &id) != KVSERR_OK) id = 0;
    if (id != 0) KVS_SetActiveManikin(id);
    tListObject list{};
    if (id != 0 && KVS_GetElementNames(id, &list.names) == KVSERR_OK) {
      for (int i = 0; i < list.names.count; ++i) elements.push_back(list.names.names[i]);
    }
    DestroyListObjectCont(&list, LT_NAMES);
  }
  korvel_test::StandardBodyInstallation installation;
  long id = 0;
  std::vector<std::string> elements;
};

Setup& S() {
  static Setup* setup = new Setup;
  return *setup;
}

NasaDisComfParam Param(tNasaDiscomfAnalysis type) {
  NasaDisComfParam p;
  p.setAnalysisType(type);
  p.addBodyRegion(NDB_WHOLE_BODY);
  return p;
}

void Analysis(benchmark::State& state, tNasaDiscomfAnalysis type) {
  if (S().id == 0) {
    state.SkipWithError("no manikin");
    return;
  }
  const NasaDisComfCalc calc(S().id, Param(type));
  long calls = 0, runs = 0;
  for (auto _ : state) {
    const long before = NasaDisComfCalc::getKernelMassCalls();
    benchmark::DoNotOptimize(calc.calcResult());
    calls += NasaDisComfCalc::getKernelMassCalls() - before;
    ++runs;
  }
  state.counters["kernel_calls"] = runs ? static_cast<double>(calls) / runs : 0.0;
}

void AnalysisClearedPerJoint(benchmark::State& state, tNasaDiscomfAnalysis type) {
  if (S().id == 0) {
    state.SkipWithError("no manikin");
    return;
  }
  const NasaDisComfCalc calc(S().id, Param(type));
  const std::vector<long> joints = NasaDisComfCalcTest::Joints(calc);
  long calls = 0, runs = 0;
  for (auto _ : state) {
    const long before = NasaDisComfCalc::getKernelMassCalls();
    double sum = 0;
    for (long joint : joints) {
      calc.clearCache(2);
      sum += NasaDisComfCalcTest::Value(calc, joint, type);
    }
    benchmark::DoNotOptimize(sum);
    calls += NasaDisComfCalc::getKernelMassCalls() - before;
    ++runs;
  }
  state.counters["kernel_calls"] = runs ? static_cast<double>(calls) / runs : 0.0;
}

void BareMassAndCog(benchmark::State& state) {
  for (auto _ : state) {
    double sum = 0;
    for (const std::string& e : S().elements) {
      long found = 0;
      double mass = 0;
      t3DPoint cog{};
      KVS_CalcMassAndCOG(S().id, KVS_MASS_ONLY, e.c_str(), &found, &mass, nullptr);
      KVS_CalcMassAndCOG(S().id, KVS_COG_ONLY, e.c_str(), &found, nullptr, &cog);
      sum += mass + cog.z;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.counters["kernel_calls"] = 2.0 * S().elements.size();
}

BENCHMARK_CAPTURE(Analysis, discomfort, NDA_DISCOMFORT)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(AnalysisClearedPerJoint, discomfort, NDA_DISCOMFORT)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Analysis, torque, NDA_TORQUE)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(AnalysisClearedPerJoint, torque, NDA_TORQUE)->Unit(benchmark::kMillisecond);
BENCHMARK(BareMassAndCog)->Unit(benchmark::kMillisecond);

}  // namespace
