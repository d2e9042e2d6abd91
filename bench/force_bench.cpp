// The joint-load analysis on the fixture manikin with the fixture strength
// files (testsupport/installation/force): what the force-based posture
// model asks in every evaluation.
//
// - MaximumMoment: the maximum moment about a fixed direction for every
//   joint with a block (HipL, HipR mirrored, KneeL, AnkleL, LWS), after a
//   change of the angles, with derivatives by every posture angle of the
//   leg and the trunk; per call.
// - MaximumMomentCached: the same without derivatives at unchanged angles
//   (the cache answers).
// - BareInterpolation: one evaluation of the hip's interpolation with its
//   gradient, the floor under MaximumMoment.
// - ForceBasedMoment: the weight moment of every joint with a block and its
//   derivatives; per call.
// - Construction: a new analysis (three file parses, fits and
//   interpolations).
#include "korvel_source_dir.h"
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

#include "ngkernel/common_code/anthropometry/typology_info.h"
#include "ngkernel/common_code/ergonomics/force_analysis.h"
#include "ngkernel/common_code/mass/body_part_cog.h"
#include "ngkernel/common_code/misc/korvel_manikin.h"
#include "ngkernel/model_foundation/base_mechanisms/io/kernel_keys.h"
#include "ngkernel/model_foundation/base_mechanisms/io/log.h"
#include "ngkernel/model_foundation/base_mechanisms/io/path_map.h"
#include "ngkernel/model_foundation/inner_model/joint.h"
#include "ngkernel/model_foundation/manikin/add_manikin_info.h"
#include "testsupport/mass_test_doubles.h"

namespace {

using NSKorvel::ForceAnalysis;
using NSModelFoundation::DegreeOfFreedom;
using NSModelFoundation::Joint;

const char* const kJoints[] = {"HipL", "HipR", "KneeL", "AnkleL", "LWS"};
const char* const kDOFs[] = {"GHZ-x",    "GHZ-y", "GHZ-z", "HipL-x", "HipL-y", "HipL-z", "KneeL-y",
                             "AnkleL-y", "LWS-x", "LWS-y", "LWS-z",  "HipR-x", "HipR-y", "HipR-z"};

struct Setup {
  Setup() {
    const std::string root = KORVEL_SOURCE_DIR;
    setenv("KORVEL_ROOT", root.c_str(), 1);
    setenv("KORVELNG_INI_FILE", (root + "/testsupport/installation/korvelng.ini").c_str(), 1);
    static char temp[] = "/tmp/korvel-bench-XXXXXX";
    if (mkdtemp(temp)) setenv("TEMP", temp, 1);
    NSModelFoundation::Log::reset();
    NSModelFoundation::PathMap::reset();
    manikin = std::make_unique<NSKorvel::KorvelManikin>("Bench", "Fixture");
    for (auto it = manikin->begin<NSCommonCode::BodyPartCOG>();
         it != manikin->end<NSCommonCode::BodyPartCOG>(); ++it) {
      it->getMass();
    }
    manikin->getAttrList().addAttribute(new NSModelFoundation::StringAttr("Gender", "Man"), true);
    auto* info = new NSKorvel::Typology::TypologyInfo;
    info->setAgeGroup("18-60");
    manikin->getAttrList().addAttribute(
        new NSModelFoundation::AddManikinInfoAttr(NSModelFoundation::kAttrTypologyInfo, info),
        true);
    for (const char* name : kJoints) joints.push_back(&manikin->findRef<Joint>(name));
    for (const char* name : kDOFs) {
      const std::string n = name;
      const Joint& joint = manikin->findRef<Joint>(n.substr(0, n.find('-')));
      dofs.push_back(*joint.findDOF(n));
      direction[dofs.back()] = Vector3d();
    }
    for (std::size_t k = 0; k < dofs.size(); ++k) dofs[k].setCurrentValue(0.05 * (k % 5) - 0.1);
    analysis = std::make_unique<ForceAnalysis>(*manikin, 0);
  }
  std::unique_ptr<NSKorvel::KorvelManikin> manikin;
  std::unique_ptr<ForceAnalysis> analysis;
  std::vector<const Joint*> joints;
  std::vector<DegreeOfFreedom> dofs;
  ForceAnalysis::DOFVectorMap direction;
};

Setup& TheSetup() {
  static Setup setup;
  return setup;
}

const Vector3d kDirection(0.3, -0.5, 0.8);

void MaximumMoment(benchmark::State& state) {
  Setup& s = TheSetup();
  const DegreeOfFreedom& moved = s.dofs[4];  // HipL-y
  const double base = moved.getCurrentValue();
  int step = 0;
  for (auto _ : state) {
    moved.setCurrentValue(base + 1e-3 * (step++ % 7));
    for (const Joint* joint : s.joints) {
      ForceAnalysis::DOFValueMap result;
      benchmark::DoNotOptimize(
          s.analysis->getMaximumMoment(*joint, kDirection, s.direction, result));
    }
  }
  moved.setCurrentValue(base);
  state.counters["us_per_call"] =
      benchmark::Counter(static_cast<double>(state.iterations() * 5),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(MaximumMoment)->Unit(benchmark::kMicrosecond);

void MaximumMomentCached(benchmark::State& state) {
  Setup& s = TheSetup();
  for (auto _ : state) {
    for (const Joint* joint : s.joints) {
      benchmark::DoNotOptimize(s.analysis->getMaximumMoment(*joint, kDirection));
    }
  }
  state.counters["us_per_call"] =
      benchmark::Counter(static_cast<double>(state.iterations() * 5),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(MaximumMomentCached)->Unit(benchmark::kMicrosecond);

void BareInterpolation(benchmark::State& state) {
  Setup& s = TheSetup();
  tInterpolation* ip = s.analysis->findMaxMoments(*s.joints[0])->interpolation.get();
  tMatrixNxM* gradient = MAT_AllocMatrixNxM(3, 7);
  double x[2] = {0.1, -0.2}, values[7];
  for (auto _ : state) {
    benchmark::DoNotOptimize(MAT_EvalInterpolation(ip, x, 3u, nullptr, values, gradient));
  }
  MAT_FreeMatrixNxM(gradient);
}
BENCHMARK(BareInterpolation)->Unit(benchmark::kMicrosecond);

void ForceBasedMoment(benchmark::State& state) {
  Setup& s = TheSetup();
  NSModelFoundation::DOFSet dofs(s.dofs.begin(), s.dofs.end());
  for (auto _ : state) {
    for (const Joint* joint : s.joints) {
      benchmark::DoNotOptimize(s.analysis->getForceBasedMoment(*joint));
      benchmark::DoNotOptimize(s.analysis->getForceBasedMomentDerivatives(*joint, dofs));
    }
  }
  state.counters["us_per_call"] =
      benchmark::Counter(static_cast<double>(state.iterations() * 5),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(ForceBasedMoment)->Unit(benchmark::kMicrosecond);

void Construction(benchmark::State& state) {
  Setup& s = TheSetup();
  for (auto _ : state) {
    ForceAnalysis analysis(*s.manikin, 0);
    benchmark::DoNotOptimize(analysis.getScaleFactor());
  }
}
BENCHMARK(Construction)->Unit(benchmark::kMillisecond);

}  // namespace
