// The set-up the skin benchmarks share: the fixture skin of 120 slices
// (6 body parts × 20 stations) × 16 points in a seeded posture, the
// manikin's posture degrees of freedom and a joint angle to flip between
// two values.
#ifndef KORVEL_BENCH_SKIN_BENCH_SUPPORT_H
#define KORVEL_BENCH_SKIN_BENCH_SUPPORT_H

#include <random>

#include "ngkernel/common_code/skin/tests/skin_test_support.h"
#include "ngkernel/model_foundation/inner_model/joint.h"

namespace bench_support {

inline korvel_test::FixtureSkinOptions SkinBenchOptions() {
  korvel_test::FixtureSkinOptions options;
  options.stations = 20;
  options.points = 16;
  options.iso_surface = false;
  return options;
}

struct SkinBench {
  SkinBench() : fixture(SkinBenchOptions()) {
    using NSModelFoundation::DegreeOfFreedom;
    hip = &fixture.manikin->getInnerModel().find<NSModelFoundation::Joint>("HipL")->getDOF(1);
    for (const DegreeOfFreedom& dof :
         NSCommonCode::NSSkin::skin_testing::PostureDOFs(*fixture.manikin)) {
      posture.insert(dof);
    }
    std::mt19937 random(5);
    NSCommonCode::NSSkin::skin_testing::RandomPosture(*fixture.manikin, random);
  }
  NSCommonCode::NSSkin::skin_testing::SkinFixture fixture;
  const NSModelFoundation::DegreeOfFreedom* hip;
  NSModelFoundation::DOFSet posture;
  int flip = 0;
  // Moves the hip between 0.3 and 0.31, so that every call is a change.
  void change() { hip->setCurrentValue((flip ^= 1) ? 0.3 : 0.31); }
};

}  // namespace bench_support

#endif  // KORVEL_BENCH_SKIN_BENCH_SUPPORT_H
