// The surface adapter: names and counters, parameters, the refused
// operations, and its derivatives by u, v and the degrees of freedom that
// move its parent, on a surface over points fixed in one body part.
#include "ngkernel/common_code/ref_point/man_surf_2_body_point_adapter.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ngkernel/common_code/anthropometry/body_measure_admin.h"
#include "ngkernel/common_code/misc/korvel_manikin.h"
#include "ngkernel/common_code/ref_point/body_part_2_body_point_adapter.h"
#include "ngkernel/common_code/ref_point/tests/ref_point_test_support.h"
#include "ngkernel/model_foundation/inner_model/simple_body_part.h"
#include "ngkernel/model_foundation/inner_model/tamber_point.h"
#include "ngkernel/model_foundation/manikin/dp_based_surf_descr.h"
#include "testsupport/kernel_installation.h"
#include "testsupport/model_error.h"
#include "testsupport/xml_document.h"

namespace NSCommonCode {
namespace NSPosturePrediction {
namespace KORVEL_UNITY_ID {

using korvel_test::AnyErrorOf;
using NSKorvel::KorvelManikin;
using NSModelFoundation::DegreeOfFreedom;
using NSModelFoundation::DerivablePoint;
using NSModelFoundation::DOFSet;
using NSModelFoundation::DPBasedSurfDescr;
using NSModelFoundation::SimpleBodyPart;
using namespace ref_point_testing;

// Gives each test its own manikin and a small surface whose points all hang on the left thigh, so
// the expected parent and the degrees of freedom that move the patch are known.
class ManSurfAdapterTest : public ::testing::Test {
 protected:
  ManSurfAdapterTest() {
    // The posture list is static state that outlives a manikin; it is reset before and after each
    // test so that none sees entries of another.
    NSCommonCode::BodyMeasureAdmin::resetMeasurePostureList();
    manikin_ = std::make_unique<KorvelManikin>("M", "Fixture");
    thigh_ = &manikin_->getInnerModel().findRef<SimpleBodyPart>("LThigh");
    // A bulging patch of 3 × 4 points fixed in the thigh.
    DPBasedSurfDescr::Grid grid;
    // Takes the same pointers as the grid: the grid gives the layout, this list tells the surface
    // which points it has to delete.
    DPBasedSurfDescr::Points owned;
    for (int i = 0; i < 3; ++i) {
      grid.emplace_back();
      for (int j = 0; j < 4; ++j) {
        auto* point = new NSKorvel::TamberPoint(
            *thigh_, "Patch_" + std::to_string(i) + "_" + std::to_string(j));
        // Row i = 1 and column j = 1 are raised so the patch is not flat: point (0, 0) lies at (6,
        // -8, -35), point (1, 1) at (6.75, -3, -23).
        point->setLocalCoordinates(
            Point3d(6 + 0.5 * (i == 1) + 0.25 * (j % 3 == 1), -8 + 5.0 * j, -35 + 12.0 * i));
        grid.back().push_back(point);
        owned.push_back(point);
      }
    }
    surface_ = std::make_unique<DPBasedSurfDescr>("Patch", thigh_, grid, owned, false, false);
  }
  ~ManSurfAdapterTest() override {
    // The surface goes first, because its points and its parent pointer refer to the thigh, which
    // belongs to the manikin.
    surface_.reset();
    manikin_.reset();
    NSCommonCode::BodyMeasureAdmin::resetMeasurePostureList();
  }

  korvel_test::FixtureInstallation installation_;
  std::unique_ptr<KorvelManikin> manikin_;
  SimpleBodyPart* thigh_ = nullptr;
  std::unique_ptr<DPBasedSurfDescr> surface_;
};

// Covers what needs no differentiation: naming, the setup of u and v, evaluation, and each call
// that has to throw.
TEST_F(ManSurfAdapterTest, NamesCountersParametersAndRefusals) {
  // The counters run on for the whole process, so the test notes their start and checks
  // differences; absolute numbers would depend on the tests run before.
  const int first = ManSurf2BodyPointAdapter::getIntId();
  const int body_part_count = BodyPart2BodyPointAdapter::getIntId();
  ManSurf2BodyPointAdapter a(*surface_);
  ManSurf2BodyPointAdapter b(*surface_);
  // An adapter of the other class, made to show that the two classes count separately: it moves
  // its own counter by one and leaves the surface adapter's at first + 2.
  BodyPart2BodyPointAdapter other(*thigh_);
  EXPECT_EQ(a.getName(), "Patch-Adapter-" + std::to_string(first));
  EXPECT_EQ(b.getName(), "Patch-Adapter-" + std::to_string(first + 1));
  EXPECT_EQ(ManSurf2BodyPointAdapter::getIntId(), first + 2);
  EXPECT_EQ(BodyPart2BodyPointAdapter::getIntId(), body_part_count + 1);
  EXPECT_EQ(&a.getParent(), thigh_);

  double u_min, u_max, v_min, v_max;
  surface_->getLimits(u_min, u_max, v_min, v_max);
  const char* suffix[2] = {"-u", "-v"};
  const double lower[2] = {u_min, v_min}, upper[2] = {u_max, v_max};
  for (int i = 0; i < 2; ++i) {
    const DegreeOfFreedom& dof = a.getDOF(i);
    EXPECT_EQ(dof.getName(), a.getName() + suffix[i]);
    EXPECT_EQ(dof.getType(), DegreeOfFreedom::kPosture);
    double lo, hi;
    dof.getLimits(lo, hi);
    EXPECT_EQ(lo, lower[i]);
    EXPECT_EQ(hi, upper[i]);
    EXPECT_DOUBLE_EQ(dof.getCurrentValue(), (lower[i] + upper[i]) / 2);
  }
  // Moves u off the middle, since otherwise the setNeutral check below would pass without any
  // effect of the call. With limits 0 and 3, u goes to 0.3 and back to 1.5.
  a.setCurrentValue(0, u_min + 0.1 * (u_max - u_min));
  EXPECT_EQ(a.getWorldCoordinates(), surface_->eval(a.getCurrentValue(0), a.getCurrentValue(1)));
  a.setNeutral();
  EXPECT_DOUBLE_EQ(a.getCurrentValue(0), (u_min + u_max) / 2);
  EXPECT_NEAR(a.getNormal().length(), 1, 1e-12);

  // The surface's degrees of freedom and its own two, whatever the type.
  const DOFSet anthro = a.getInfluencingDOFs(DegreeOfFreedom::kAnthropometry);
  // Asks for anthropometry on purpose: u and v are posture values and must be in the set all the
  // same.
  EXPECT_TRUE(anthro.count(a.getDOF(0)) && anthro.count(a.getDOF(1)));
  for (const DegreeOfFreedom& dof : surface_->getInfluencingDOFs()) EXPECT_TRUE(anthro.count(dof));

  korvel_test::XmlDocument doc("<root/>");
  NSModelFoundation::OModelNode out(doc.element());
  // The expected numbers are the error code plus the offset of the exception class: code 2 arrives
  // as 50002, code 1 further down as 50001.
  EXPECT_EQ(AnyErrorOf([&] { a.invalidateCoords(); }), 50002);
  EXPECT_EQ(AnyErrorOf([&] { delete a.clone(); }), 50002);
  EXPECT_EQ(AnyErrorOf([&] { a.save(out, NSModelFoundation::OModelNode::Member, true); }), 50002);
  EXPECT_EQ(AnyErrorOf([&] { a.restore(doc.root()); }), 50002);

  // A surface without parent body part cannot carry an adapter.
  DPBasedSurfDescr::Grid grid = {{&a, &b}, {&b, &a}};
  // Adapters are body points, so a and b can serve as grid points. The empty list of owned points
  // keeps the surface from deleting these stack objects, and being declared later it is destroyed
  // before them.
  DPBasedSurfDescr loose("Loose", nullptr, grid, {}, false, false);
  EXPECT_EQ(AnyErrorOf([&] { ManSurf2BodyPointAdapter none(loose); }), 50001);
}

// Compares the analytic derivatives with numeric differences at random postures and parameters,
// first for the position, then for the normal.
TEST_F(ManSurfAdapterTest, DerivativesMatchCentralDifferences) {
  ManSurf2BodyPointAdapter adapter(*surface_);
  DOFSet dofs = TreeDOFs(*manikin_, DegreeOfFreedom::kPosture);
  // Copied before anthropometry, u and v join the set, because the normal is compared for posture
  // alone.
  const DOFSet posture = dofs;
  const DOFSet anthro = TreeDOFs(*manikin_, DegreeOfFreedom::kAnthropometry);
  dofs.insert(anthro.begin(), anthro.end());
  dofs.insert(adapter.getDOF(0));
  dofs.insert(adapter.getDOF(1));
  // The fixed seed makes each run draw the same postures and parameters, so a failing trial can be
  // repeated.
  std::mt19937 random(3);
  // Fractions of the range that stay clear of its ends, leaving room for a difference step to both
  // sides: for limits 0 and 2 the parameter lies between 0.3 and 1.7.
  std::uniform_real_distribution<double> parameter(0.15, 0.85);
  double u_min, u_max, v_min, v_max;
  surface_->getLimits(u_min, u_max, v_min, v_max);
  manikin_->findRef<DegreeOfFreedom>("LThigh-sz").setCurrentValue(1.15);
  for (int trial = 0; trial < 3; ++trial) {
    RandomPosture(*manikin_, random);
    adapter.setCurrentValue(0, u_min + parameter(random) * (u_max - u_min));
    adapter.setCurrentValue(1, v_min + parameter(random) * (v_max - v_min));
    const std::string label = "trial " + std::to_string(trial);
    // Uses the full set, so the parent's frame and the two surface tangents are both checked.
    CheckDerivatives(adapter, dofs, label);
    // The normal turns with the part (its scaling is not a rotation: only
    // the posture is compared); u and v get no entry.
    const auto normal_derivatives = adapter.getNormalDerivatives(dofs);
    EXPECT_EQ(normal_derivatives.count(adapter.getDOF(0)), 0u);
    // Unit vectors: differences of rounding noise 1e-16 / 1e-4.
    korvel_test::FiniteDiffOptions unit = Tolerance();
    // Changed on a local copy, so the position check keeps its own tolerance.
    unit.abs_floor = 1e-4;
    CheckAgainstDifferences(
        normal_derivatives, posture, [&] { return Flat(adapter.getNormal()); }, label + " normal",
        unit);
  }
}

}  // namespace KORVEL_UNITY_ID
}  // namespace NSPosturePrediction
}  // namespace NSCommonCode
