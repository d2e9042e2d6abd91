// Helpers of the collision tests: the fixture manikin (pelvis BEC, trunk,
// legs of thigh and shank in the compounds LeftLeg/RightLeg), its posture
// degrees of freedom, seeded postures, and world positions and derivatives
// of points fixed on its body parts.
#ifndef KORVEL_NGKERNEL_COMMON_CODE_COLLISION_TESTS_COLLISION_TEST_SUPPORT_H
#define KORVEL_NGKERNEL_COMMON_CODE_COLLISION_TESTS_COLLISION_TEST_SUPPORT_H

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ngkernel/common_code/collision/collision_detect_approximation.h"
#include "ngkernel/model_foundation/inner_model/simple_body_part.h"
#include "ngkernel/model_foundation/manikin/tests/manikin_test_support.h"

namespace collision_testing {

using NSCommonCode::CollisionDetectApproximation;
using NSModelFoundation::BasicManikin;
using NSModelFoundation::DegreeOfFreedom;
using NSModelFoundation::DOFSet;
using NSModelFoundation::SimpleBodyPart;

inline std::unique_ptr<BasicManikin> MakeManikin() {
  return NSModelFoundation::manikin_testing::MakeManikin();
}

// The simple body parts of the fixture below STE.
inline const std::vector<std::string>& PartNames() {
  static const std::vector<std::string> names = {"BEC",    "Trunk",  "LThigh",
                                                 "LShank", "RThigh", "RShank"};
  return names;
}

// The posture degrees of freedom of the manikin's tree, in iteration order.
using NSModelFoundation::manikin_testing::PostureDOFs;

// Every joint angle in [-limit, limit], translations kept.
inline void RandomPosture(BasicManikin& manikin, std::mt19937& random, double limit = 0.8) {
  std::uniform_real_distribution<double> angle(-limit, limit);
  for (const DegreeOfFreedom& dof : PostureDOFs(manikin)) {
    if (dof.getName().find("Translation") == std::string::npos) dof.setCurrentValue(angle(random));
  }
}

inline Vector3d AsVector(const Point3d& p) { return p - Point3d(); }

// World position of `local` on `part`, and its derivatives by `dofs`.
inline Point3d World(const SimpleBodyPart& part, const Point3d& local) {
  return part.getCoordSys() * local;
}
inline NSModelFoundation::DOFMap<Vector3d> WorldDerivatives(const SimpleBodyPart& part,
                                                            const Point3d& local,
                                                            const DOFSet& dofs) {
  NSModelFoundation::DOFMap<Vector3d> result;
  for (const auto& entry : part.getCoordSysDerivatives(dofs)) {
    if (dofs.count(entry.first))
      result[entry.first] = entry.second * Vector3d(AsVector(local)) + entry.second.getCol(3);
  }
  return result;
}

}  // namespace collision_testing

#endif  // KORVEL_NGKERNEL_COMMON_CODE_COLLISION_TESTS_COLLISION_TEST_SUPPORT_H
