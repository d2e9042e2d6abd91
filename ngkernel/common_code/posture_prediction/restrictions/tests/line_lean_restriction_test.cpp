// The restriction that holds a line's lean in a view, on the standard Man:
// its value from the points' world coordinates, the error beyond either
// bound, and exact derivatives against central differences.
#include "ngkernel/common_code/posture_prediction/restrictions/line_lean_restriction.h"

#include <gtest/gtest.h>

#include <cmath>

#include "ngkernel/common_code/misc/korvel_manikin.h"
#include "ngkernel/model_foundation/base_mechanisms/math/degree_of_freedom.h"
#include "ngkernel/model_foundation/inner_model/body_point.h"
#include "testsupport/restriction_check.h"
#include "testsupport/standard_body_installation.h"

namespace KORVEL_UNITY_ID {

using NSCommonCode::NSPosturePrediction::LineLeanRestriction;
using NSModelFoundation::BodyPoint;
using NSModelFoundation::DegreeOfFreedom;
using View = LineLeanRestriction::View;

class LineLean : public ::testing::Test {
 protected:
  LineLean() : man_("M", "Man") {}
  const BodyPoint& point(const char* name) { return man_.findRef<BodyPoint>(name); }

  korvel_test::StandardBodyInstallation installation_;
  NSKorvel::KorvelManikin man_;
};

// In each view, with the thorax bent to one side and forward: the value is
// the line's turn from the vertical (front: towards -y, side: towards +x);
// within the bounds no error, beyond either the excess squared, and the
// derivatives of value and error are the central differences.
TEST_F(LineLean, ValueErrorAndDerivativesInEitherView) {
  man_.findRef<DegreeOfFreedom>("GBL-y").setCurrentValue(0.2);
  man_.findRef<DegreeOfFreedom>("GBL-z").setCurrentValue(0.3);
  const BodyPoint &from = point("GBL"), &to = point("GHB");
  const Vector3d line = to.getWorldCoordinates() - from.getWorldCoordinates();
  const struct {
    View view;
    double lean;
  } cases[] = {{View::kFront, std::atan2(-line.y(), line.z())},
               {View::kSide, std::atan2(line.x(), line.z())}};
  for (const auto& c : cases) {
    ASSERT_GT(std::fabs(c.lean), 0.05);
    LineLeanRestriction inside(from, to, c.view, c.lean - 0.1, c.lean + 0.1),
        below(from, to, c.view, c.lean + 0.02, c.lean + 1.0),
        above(from, to, c.view, c.lean - 1.0, c.lean - 0.03);
    // An angle's tolerance (the default is a length's).
    for (LineLeanRestriction* r : {&inside, &below, &above}) r->setTolerance(1e-4);
    EXPECT_NEAR(inside.getValues()[0], c.lean, 1e-12);
    EXPECT_TRUE(inside.isFulfilled());
    EXPECT_EQ(inside.getSqrError(), 0.0);
    EXPECT_FALSE(below.isFulfilled());
    EXPECT_NEAR(below.getSqrError(), 0.02 * 0.02, 1e-12);
    EXPECT_FALSE(above.isFulfilled());
    EXPECT_NEAR(above.getSqrError(), 0.03 * 0.03, 1e-12);
    const NSModelFoundation::DOFSet dofs = above.getInfluencingDOFs();
    ASSERT_TRUE(dofs.count(man_.findRef<DegreeOfFreedom>("GBL-y")));
    EXPECT_TRUE(korvel_test::DerivativesMatchValues(above, dofs));
    for (const auto& [dof, g] : above.getSqrErrorDer(dofs))
      EXPECT_NEAR(g, 2.0 * 0.03 * above.getDerivatives({dof}).at(dof)[0], 1e-9);
    for (const auto& [dof, g] : inside.getSqrErrorDer(dofs)) EXPECT_EQ(g, 0.0);
  }
}

}  // namespace KORVEL_UNITY_ID
