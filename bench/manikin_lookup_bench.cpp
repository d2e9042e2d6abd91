// Look-up of manikin elements by name: through the inner model's index, by
// short, qualified and user-defined names, and the cost of re-indexing after
// the tree changed.  The test skeleton gets 500 extra points on its trunk,
// about the number of body points of a full manikin.
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "ngkernel/model_foundation/manikin/tests/manikin_test_support.h"

namespace {

using NSModelFoundation::BasicManikin;
using NSModelFoundation::BodyPoint;
using NSModelFoundation::SimpleBodyPart;
using NSModelFoundation::SkeletonPoint;

std::unique_ptr<BasicManikin> BigManikin() {
  auto manikin = NSModelFoundation::manikin_testing::MakeManikin();
  SimpleBodyPart& trunk = *manikin->getInnerModel().find<SimpleBodyPart>("Trunk");
  for (int i = 0; i < 500; ++i) new SkeletonPoint(trunk, "Skin" + std::to_string(i));
  manikin->setUserDefName("InnerModel.LAnkle", "LeftFoot");
  manikin->setUserDefName("LeftFoot", "Foot");
  return manikin;
}

void BM_InnerModelFind(benchmark::State& state) {
  auto manikin = BigManikin();
  auto& model = manikin->getInnerModel();
  for (auto _ : state) benchmark::DoNotOptimize(model.find<BodyPoint>("Skin250"));
}
BENCHMARK(BM_InnerModelFind);

void BM_ManikinFind(benchmark::State& state, const char* name) {
  auto manikin = BigManikin();
  for (auto _ : state) benchmark::DoNotOptimize(manikin->find<BodyPoint>(name));
}
BENCHMARK_CAPTURE(BM_ManikinFind, short_name, "Skin250");
BENCHMARK_CAPTURE(BM_ManikinFind, qualified, "InnerModel.Skin250");
BENCHMARK_CAPTURE(BM_ManikinFind, user_defined_two_steps, "Foot");
BENCHMARK_CAPTURE(BM_ManikinFind, unknown, "Nose");

// Adding a point drops the indexes; the next look-up walks the tree again.
void BM_FindAfterPointAdded(benchmark::State& state) {
  auto manikin = BigManikin();
  SimpleBodyPart& shank = *manikin->getInnerModel().find<SimpleBodyPart>("LShank");
  for (auto _ : state) {
    auto* point = new SkeletonPoint(shank, "Toe");
    benchmark::DoNotOptimize(manikin->find<BodyPoint>("Toe"));
    delete point;
  }
}
BENCHMARK(BM_FindAfterPointAdded);

}  // namespace
