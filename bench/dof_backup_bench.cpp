// The cost of a posture guard: taking a Posture of a manikin with
// reset-on-destroy set and destroying it (which writes every value back),
// against the bare work underneath, a getCurrentValue/setCurrentValue loop
// over the same degrees of freedom.  The manikin is a chain of 107 posture
// degrees of freedom: the start part's three translations, 34 three-angle
// joints and one two-angle joint, with nobody listening to it.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "ngkernel/model_foundation/inner_model/simple_joint.h"
#include "ngkernel/model_foundation/inner_model/start_body_part.h"
#include "ngkernel/model_foundation/manikin/basic_manikin.h"
#include "ngkernel/model_foundation/manikin/posture.h"

namespace {

using namespace NSModelFoundation;

constexpr int kThreeAngleJoints = 34;

std::unique_ptr<BasicManikin> MakeChain() {
  auto posture = [](const std::string& name, double value) {
    return DOFDefinition{name, DegreeOfFreedom::kPosture, -3.0, 3.0, value};
  };
  CompoundBodyPart::Children parts;
  auto* start = new StartBodyPart(
      "STE", std::vector<DOFDefinition>{posture("tx", 0), posture("ty", 0), posture("tz", 0)});
  parts.push_back(start);
  SimpleBodyPart* holder = start;
  for (int i = 0; i <= kThreeAngleJoints; ++i) {
    const std::string n = std::to_string(i);
    std::vector<DOFDefinition> angles = {posture("J" + n + "x", 0.1), posture("J" + n + "y", -0.2)};
    if (i < kThreeAngleJoints) angles.push_back(posture("J" + n + "z", 0.3));
    auto* joint = new SimpleJoint(*holder, "J" + n, angles, 0, 1, angles.size() == 3 ? 2 : -1);
    joint->setLocalCoordinates(Point3d(0, 0, 30));
    auto* part = new SimpleBodyPart("P" + n, {}, joint);
    parts.push_back(part);
    holder = part;
  }
  return std::make_unique<BasicManikin>("Chain", "Body", parts);
}

struct Chain {
  Chain() : manikin(MakeChain()) {
    for (auto it = manikin->begin<DegreeOfFreedom>(); it != manikin->end<DegreeOfFreedom>(); ++it)
      dofs.push_back(*it);
  }
  std::unique_ptr<BasicManikin> manikin;
  std::vector<DegreeOfFreedom> dofs;
};

void BM_PostureGuard(benchmark::State& state) {
  Chain chain;
  if (chain.dofs.size() != 107) state.SkipWithError("the chain must have 107 posture DOFs");
  for (auto _ : state) {
    Posture guard(*chain.manikin, true);
    benchmark::DoNotOptimize(guard.getValuesByName().size());
  }
  state.counters["dofs"] = static_cast<double>(chain.dofs.size());
}
BENCHMARK(BM_PostureGuard)->Unit(benchmark::kMicrosecond);

void BM_BareGetSetLoop(benchmark::State& state) {
  Chain chain;
  for (auto _ : state) {
    for (const DegreeOfFreedom& dof : chain.dofs) {
      const double value = dof.getCurrentValue();
      benchmark::DoNotOptimize(value);
      dof.setCurrentValue(value);
    }
  }
  state.counters["dofs"] = static_cast<double>(chain.dofs.size());
}
BENCHMARK(BM_BareGetSetLoop)->Unit(benchmark::kMicrosecond);

// For reading the figures: the manikin-wide iteration alone, which the
// backup runs once (reading each degree of freedom's type, name and value).
void BM_ManikinIteration(benchmark::State& state) {
  Chain chain;
  for (auto _ : state) {
    double sum = 0;
    for (auto it = chain.manikin->begin<DegreeOfFreedom>();
         it != chain.manikin->end<DegreeOfFreedom>(); ++it) {
      if (it->getType() == DegreeOfFreedom::kPosture) sum += it->getCurrentValue();
      benchmark::DoNotOptimize(it->getName().size());
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_ManikinIteration)->Unit(benchmark::kMicrosecond);

}  // namespace
