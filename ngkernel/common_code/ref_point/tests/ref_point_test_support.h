// Helpers of the reference-point tests: the system manikin of the fixture
// installation and a check of a point's derivatives against central
// differences of its positions.
#ifndef KORVEL_NGKERNEL_COMMON_CODE_REF_POINT_TESTS_REF_POINT_TEST_SUPPORT_H
#define KORVEL_NGKERNEL_COMMON_CODE_REF_POINT_TESTS_REF_POINT_TEST_SUPPORT_H

#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ngkernel/model_foundation/base_mechanisms/math/degree_of_freedom.h"
#include "ngkernel/model_foundation/inner_model/body_point.h"
#include "ngkernel/model_foundation/manikin/basic_manikin.h"
#include "testsupport/finite_diff.h"

namespace ref_point_testing {

using NSModelFoundation::BasicManikin;
using NSModelFoundation::BodyPoint;
using NSModelFoundation::DegreeOfFreedom;
using NSModelFoundation::DOFPointMap;
using NSModelFoundation::DOFSet;

inline std::vector<double> Flat(const Point3d& p) { return {p.x(), p.y(), p.z()}; }
inline std::vector<double> Flat(const Vector3d& v) { return {v.x(), v.y(), v.z()}; }

inline Point3d Entry(const DOFPointMap& map, const DegreeOfFreedom& dof) {
  auto it = map.find(dof);
  return it == map.end() ? Point3d() : it->second;
}

// The degrees of freedom of the manikin's tree of that type.
inline DOFSet TreeDOFs(BasicManikin& manikin, DegreeOfFreedom::Type type) {
  DOFSet dofs;
  for (auto it = manikin.getInnerModel().begin<DegreeOfFreedom>(),
            end = manikin.getInnerModel().end<DegreeOfFreedom>();
       it != end; ++it) {
    if (it->getType() == type) dofs.insert(*it);
  }
  return dofs;
}

// Sets every posture angle of the tree (not the translations) to a value
// in [-0.6, 0.6].
inline void RandomPosture(BasicManikin& manikin, std::mt19937& random) {
  std::uniform_real_distribution<double> angle(-0.6, 0.6);
  for (const DegreeOfFreedom& dof : TreeDOFs(manikin, DegreeOfFreedom::kPosture)) {
    if (dof.getName().find("Translation") == std::string::npos) dof.setCurrentValue(angle(random));
  }
}

inline korvel_test::FiniteDiffOptions Tolerance() {
  korvel_test::FiniteDiffOptions options;
  options.rel_tol = 1e-6;
  options.abs_floor = 1e-6;
  return options;
}

// Compares `derivatives` (of the quantity `value`) by every degree of
// freedom of `dofs` with central differences of `value`.
inline void CheckAgainstDifferences(const DOFPointMap& derivatives, const DOFSet& dofs,
                                    const std::function<std::vector<double>()>& value,
                                    const std::string& label,
                                    const korvel_test::FiniteDiffOptions& options = Tolerance()) {
  for (const DegreeOfFreedom& dof : dofs) {
    const double x = dof.getCurrentValue();
    EXPECT_TRUE(korvel_test::MatchesCentralDifference(
        Flat(Entry(derivatives, dof)),
        [&](double v) {
          dof.setCurrentValue(v);
          return value();
        },
        x, label + " by " + dof.getName(), options));
  }
}

// The point's getDerivatives against differences of its world position.
inline void CheckDerivatives(const NSModelFoundation::DerivablePoint& point, const DOFSet& dofs,
                             const std::string& label) {
  CheckAgainstDifferences(
      point.getDerivatives(dofs), dofs, [&] { return Flat(point.getWorldCoordinates()); }, label);
}

}  // namespace ref_point_testing

#endif  // KORVEL_NGKERNEL_COMMON_CODE_REF_POINT_TESTS_REF_POINT_TEST_SUPPORT_H
