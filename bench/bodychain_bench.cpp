// Positions and derivatives of all points of a chain of 50 joints after a
// change of one angle: the work posture prediction repeats in every
// iteration.  The chain: the start part, then 50 parts, each hanging on a
// three-angle SimpleJoint at the end of the previous part and scaled along
// its three axes; every part carries a skeleton point besides its joint.
// The argument is the index of the joint whose angle changes (0 moves the
// whole chain, 49 only the last part).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "ngkernel/model_foundation/inner_model/simple_joint.h"
#include "ngkernel/model_foundation/inner_model/skeleton_point.h"
#include "ngkernel/model_foundation/inner_model/start_body_part.h"

namespace {

using namespace NSModelFoundation;

constexpr int kJoints = 50;

struct BodyChain {
  BodyChain() {
    auto posture = [](const std::string& name, double value) {
      return DOFSpec{name, DegreeOfFreedom::kPosture, -3.0, 3.0, value};
    };
    auto scale = [](const std::string& name) {
      return DOFSpec{name, DegreeOfFreedom::kAnthropometry, 0.5, 2.0, 1.05};
    };
    start = std::make_unique<StartBodyPart>(
        "STE", std::vector<DOFSpec>{posture("tx", 0), posture("ty", 0), posture("tz", 0)});
    SimpleBodyPart* holder = start.get();
    for (int i = 0; i < kJoints; ++i) {
      const std::string n = std::to_string(i);
      SimpleJoint* joint = new SimpleJoint(
          *holder, "J" + n,
          {posture("J" + n + "x", 0.1), posture("J" + n + "y", -0.2), posture("J" + n + "z", 0.3)},
          0, 1, 2, "+y", "+z", "+x", "+y");
      joint->setLocalCoordinates(Point3d(0, 0, i == 0 ? 0 : 30));
      joints.push_back(joint);
      auto part = std::make_unique<SimpleBodyPart>(
          "P" + n,
          std::vector<DOFSpec>{scale("P" + n + "sx"), scale("P" + n + "sy"), scale("P" + n + "sz")},
          joint);
      for (int k = 0; k < 3; ++k) part->setScaleDOF(k, k);
      SkeletonPoint* point = new SkeletonPoint(*part, "S" + n);
      point->setLocalCoordinates(Point3d(5, 10, 15));
      points.push_back(point);
      points.push_back(joint);
      holder = part.get();
      parts.push_back(std::move(part));
    }
    for (const Modifiable* m : std::vector<const Modifiable*>{start.get()}) {
      for (const DegreeOfFreedom& d : m->getDOFs()) all.insert(d);
    }
    for (SimpleJoint* j : joints) {
      for (const DegreeOfFreedom& d : j->getDOFs()) all.insert(d);
    }
    for (const auto& p : parts) {
      for (const DegreeOfFreedom& d : p->getDOFs()) all.insert(d);
    }
  }
  ~BodyChain() {
    // From the leaves up.
    while (!parts.empty()) parts.pop_back();
    start.reset();
  }

  std::unique_ptr<StartBodyPart> start;
  std::vector<std::unique_ptr<SimpleBodyPart>> parts;
  std::vector<SimpleJoint*> joints;
  std::vector<BodyPoint*> points;
  DOFSet all;
};

void BM_PositionsAfterAngleChange(benchmark::State& state) {
  BodyChain chain;
  SimpleJoint& moved = *chain.joints[state.range(0)];
  double angle = 0.0;
  for (auto _ : state) {
    angle = angle > 1.0 ? -1.0 : angle + 0.01;
    moved.setCurrentValue(1, angle);
    double sum = 0.0;
    for (BodyPoint* p : chain.points) sum += p->getWorldCoordinates().x();
    benchmark::DoNotOptimize(sum);
  }
  state.counters["points"] = static_cast<double>(chain.points.size());
}
BENCHMARK(BM_PositionsAfterAngleChange)->Arg(0)->Arg(25)->Arg(49);

void BM_DerivativesAfterAngleChange(benchmark::State& state) {
  BodyChain chain;
  SimpleJoint& moved = *chain.joints[state.range(0)];
  double angle = 0.0;
  for (auto _ : state) {
    angle = angle > 1.0 ? -1.0 : angle + 0.01;
    moved.setCurrentValue(1, angle);
    double sum = 0.0;
    for (BodyPoint* p : chain.points) {
      sum += p->getWorldCoordinates().x();
      for (const auto& entry : p->getDerivatives(chain.all)) sum += entry.second.x();
    }
    benchmark::DoNotOptimize(sum);
  }
  state.counters["points"] = static_cast<double>(chain.points.size());
  state.counters["dofs"] = static_cast<double>(chain.all.size());
}
BENCHMARK(BM_DerivativesAfterAngleChange)->Arg(0)->Arg(25)->Arg(49)->Unit(benchmark::kMillisecond);

}  // namespace
