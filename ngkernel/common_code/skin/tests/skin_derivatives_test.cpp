// Derivatives of skin positions against central finite differences of the
// positions themselves: slice points (simple and blend), centres, normals
// and the rigid mapping, at seeded postures, over all ten effect types,
// with and without SkipEffects, at clamped angles and at the ends of the
// interpolation ranges, for posture and anthropometric degrees of freedom.
#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ngkernel/common_code/skin/tests/skin_test_support.h"
#include "ngkernel/model_foundation/inner_model/joint.h"
#include "ngkernel/model_foundation/inner_model/simple_body_part.h"
#include "testsupport/finite_diff.h"

namespace NSCommonCode {
namespace NSSkin {
namespace KORVEL_UNITY_ID {

using NSModelFoundation::DOFPointMap;
using NSModelFoundation::Joint;
using namespace skin_testing;

// Adds the three effect types the fixture does not use (NSX, PSY, NSZ) and
// a strong Y rotation that can be driven into the clamp.
void AddMissingEffects(BasicManikin& manikin, SkinSlice& slice) {
  auto record = [&](const std::string& joint_name, const std::string& dof, double wmin, double wmax,
                    double min_at, double max_at) {
    SkinSlice::EffectDOF r;
    r.joint = manikin.getInnerModel().find<Joint>(joint_name);
    r.dof = *SkinSlice::findJointDOF(r.joint, dof);
    r.weightMin = wmin;
    r.weightMax = wmax;
    r.minAt = min_at;
    r.maxAt = max_at;
    return r;
  };
  ASSERT_TRUE(slice.addEffectDOF(record("HipL", "HipL-z", 0.875, 1.25, -0.5, 0.5), SkinSlice::NSX));
  ASSERT_TRUE(
      slice.addEffectDOF(record("KneeL", "KneeL-y", 1.0, 1.5, -0.25, 0.75), SkinSlice::PSY));
  ASSERT_TRUE(slice.addEffectDOF(record("HipL", "HipL-x", 1.125, 0.75, -0.4, 0.3), SkinSlice::NSZ));
  ASSERT_TRUE(slice.addEffectDOF(record("HipL", "HipL-x", 0.75, 0.75, 0, 0), SkinSlice::Y));
}

// Positions of order 10 to 100 and their differences (the normals) carry
// rounding noise of about 1e-11 where a derivative is zero; at the ends of
// the interpolation ranges one side is quadratic, which costs the
// extrapolated difference a relative 1e-6.
korvel_test::FiniteDiffOptions Tolerance(double step = 1e-4) {
  korvel_test::FiniteDiffOptions options;
  options.step = step;
  options.rel_tol = 1e-5;
  options.abs_floor = step < 1e-4 ? 0.1 : 1e-3;  // rounding grows as the step shrinks
  return options;
}

// Compares the derivatives of every point of `slice`, its centre, the
// normals and the rigid mapping with central differences over `dofs`.
void CheckSlice(const SkinSlice& slice, const DOFSet& dofs, const std::string& label,
                double step = 1e-4) {
  std::vector<const NSModelFoundation::BodyPoint*> points(slice.getPoints().begin(),
                                                          slice.getPoints().end());
  points.push_back(&slice.getCenter());
  for (const NSModelFoundation::BodyPoint* point : points) {
    const DOFPointMap derivatives = point->getDerivatives(dofs);
    const DOFPointMap normal_derivatives = point->getNormalDerivatives(dofs);
    const auto* slice_point = dynamic_cast<const SkinSlicePoint*>(point);
    const Point3d local = point->getLocalCoordinates();
    const DOFPointMap rigid = slice.getRigidDerivatives(local, dofs);
    for (const DegreeOfFreedom& dof : dofs) {
      const double x = dof.getCurrentValue();
      const std::string what = label + " " + point->getName() + " by " + dof.getName();
      EXPECT_TRUE(korvel_test::MatchesCentralDifference(
          Flat(Entry(derivatives, dof)),
          [&](double v) {
            dof.setCurrentValue(v);
            return Flat(point->getWorldCoordinates());
          },
          x, what, Tolerance(step)));
      EXPECT_TRUE(korvel_test::MatchesCentralDifference(
          Flat(Entry(normal_derivatives, dof)),
          [&](double v) {
            dof.setCurrentValue(v);
            return Flat(point->getNormal());
          },
          x, what + " (normal)", Tolerance(step)));
      if (slice_point && !dynamic_cast<const BlendSkinSlicePoint*>(point)) {
        EXPECT_TRUE(korvel_test::MatchesCentralDifference(
            Flat(Entry(rigid, dof)),
            [&](double v) {
              dof.setCurrentValue(v);
              return Flat(slice.localToWorldRigid(local));
            },
            x, what + " (rigid)", Tolerance(step)));
      }
    }
  }
}

class SkinDerivativesTest : public ::testing::TestWithParam<bool> {};

TEST_P(SkinDerivativesTest, MatchCentralDifferencesAtSeededPostures) {
  korvel_test::FixtureSkinOptions options;
  options.stations = 2;
  options.points = 6;
  options.skip_effects = GetParam();
  SkinFixture f(options);
  ASSERT_NE(f.skin, nullptr);
  SkinSlice* thigh = f.skin->findSlice("LThigh_2");
  ASSERT_NE(thigh, nullptr);
  AddMissingEffects(*f.manikin, *thigh);
  const DOFSet dofs = AllDOFs(*f.manikin);
  std::mt19937 random(20261217);
  for (int trial = 0; trial < 3; ++trial) {
    RandomPosture(*f.manikin, random);
    for (const char* name : {"BEC_1", "LThigh_2", "LShank_1", "RThigh_1"}) {
      CheckSlice(*f.skin->findSlice(name), dofs,
                 std::string(name) + " trial " + std::to_string(trial));
    }
  }
}

// Without a degree of freedom that scales a body part the derivatives come
// from the parts' cached axes and origins, not from the frame derivative
// matrices: where no scale effect or own scale adds to them, exactly the
// frame derivative applied to the scaled local point, and everywhere the
// differences.
TEST_P(SkinDerivativesTest, PostureDerivativesAgreeWithTheFrameDerivatives) {
  korvel_test::FixtureSkinOptions options;
  options.stations = 2;
  options.points = 6;
  options.skip_effects = GetParam();
  SkinFixture f(options);
  ASSERT_NE(f.skin, nullptr);
  SkinSlice* thigh = f.skin->findSlice("LThigh_2");
  ASSERT_NE(thigh, nullptr);
  AddMissingEffects(*f.manikin, *thigh);
  std::mt19937 random(20261218);
  for (int trial = 0; trial < 3; ++trial) {
    RandomPosture(*f.manikin, random);
    for (const char* name : {"BEC_1", "LThigh_2", "LShank_1", "RThigh_1"}) {
      const SkinSlice& slice = *f.skin->findSlice(name);
      // The posture and the slice's own scales.
      const std::vector<DegreeOfFreedom> posture = PostureDOFs(*f.manikin);
      DOFSet dofs(posture.begin(), posture.end());
      for (const DegreeOfFreedom& own : slice.getDOFs()) dofs.insert(own);
      ASSERT_FALSE(slice.getBodyPart()->asksAnthropometry(dofs));
      DOFSet scaling(slice.getDOFs().begin(), slice.getDOFs().end());
      for (int type = SkinSlice::PSX; type <= SkinSlice::NSZ; ++type) {
        for (const SkinSlice::EffectDOF& record : slice.getEffectDOFs(type)) {
          scaling.insert(record.dof);
        }
      }
      const std::string label = std::string(name) + " trial " + std::to_string(trial);
      int compared = 0;
      for (const SkinSlicePoint* point : slice.getPoints()) {
        if (dynamic_cast<const BlendSkinSlicePoint*>(point)) continue;
        const Point3d p = point->getLocalCoordinates();
        double sx, sy, sz, ax, ay, az;
        slice.getScaleFactors(p, sx, sy, sz);
        slice.getEffectScaleFactors(p, ax, ay, az);
        // Row 3 of the derivative is zero: the product keeps the shift.
        const Point3d q(ax * sx * p.x(), ay * sy * p.y(), az * sz * p.z());
        const DOFPointMap fast = point->getDerivatives(dofs);
        ASSERT_EQ(fast.size(), dofs.size());
        for (const auto& [dof, d] : fast) {
          if (scaling.count(dof)) continue;
          const Vector3d m = slice.getFrameDerivative(dof, dofs) * q - Point3d();
          // The same operations in the same order: the same numbers, so
          // that a prediction takes the same path with either.
          EXPECT_TRUE(d.x() == m.x() && d.y() == m.y() && d.z() == m.z())
              << label << " " << point->getName() << " by " << dof.getName();
          ++compared;
        }
      }
      EXPECT_GT(compared, 0) << label;
      CheckSlice(slice, dofs, label + " (posture)");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(SkipEffects, SkinDerivativesTest, ::testing::Bool());

TEST(SkinDerivativesTest, HoldAtClampedAnglesAndAtTheEndsOfRanges) {
  korvel_test::FixtureSkinOptions options;
  options.parts = {"LThigh", "LShank"};
  options.stations = 2;
  options.points = 6;
  SkinFixture f(options);
  SkinSlice& thigh = *f.skin->findSlice("LThigh_2");
  AddMissingEffects(*f.manikin, thigh);
  const DOFSet dofs = AllDOFs(*f.manikin);
  Joint& hip = *f.manikin->getInnerModel().find<Joint>("HipL");
  Joint& knee = *f.manikin->getInnerModel().find<Joint>("KneeL");
  // The Y sum 0.5·2.8 + 0.25·0.2 lies beyond the clamp: no rotation or
  // stretch slope by hip x; knee and hip y at the ends of their ranges
  // (half slopes); the zero posture, where ranges [0, 0] used to divide 0
  // by 0.
  struct Case {
    double hip_x, hip_y, hip_z, knee_y;
  } cases[] = {{2.8, 0.2, 0.1, 0.3},
               {0.3, 0.0, -0.5, 0.0},
               {0, 0, 0, 0},
               {-0.4, 0.7853981633974483, 0.5, 0.75}};
  for (const Case& c : cases) {
    hip.setCurrentValue(0, c.hip_x);
    hip.setCurrentValue(1, c.hip_y);
    hip.setCurrentValue(2, c.hip_z);
    knee.setCurrentValue(0, c.knee_y);
    for (const SkinSlicePoint* point : thigh.getPoints()) {
      const Point3d w = point->getWorldCoordinates();
      ASSERT_TRUE(std::isfinite(w.x()) && std::isfinite(w.y()) && std::isfinite(w.z()));
    }
    // Small steps: at a kink one side of the difference is quadratic.
    CheckSlice(thigh, dofs, "hip x " + std::to_string(c.hip_x), 1e-6);
    CheckSlice(*f.skin->findSlice("LShank_1"), dofs, "knee " + std::to_string(c.knee_y), 1e-6);
  }
  EXPECT_DOUBLE_EQ(thigh.getEffectValue(SkinSlice::Y), 0.75 * -0.4 + 0.25 * 0.7853981633974483);
  hip.setCurrentValue(0, 2.8);
  EXPECT_DOUBLE_EQ(thigh.getEffectValue(SkinSlice::Y), SkinSlice::kMaxAutoScaleAngle);
}

TEST(SkinDerivativesTest, MatricesAreReusedForSubsetsAndRebuiltForSupersets) {
  SkinFixture f;
  const SkinSlice& slice = *f.skin->findSlice("LThigh_1");
  const SkinSlicePoint& point = *slice.getPoints()[2];
  const std::vector<DegreeOfFreedom> posture = PostureDOFs(*f.manikin);
  const DOFSet all(posture.begin(), posture.end());
  const DOFSet subset(posture.begin() + 3, posture.begin() + 9);
  // Point derivatives by posture values alone need no frame matrices, and
  // give each entry whatever else is asked for.
  const DOFPointMap full = point.getDerivatives(all);
  const DOFPointMap part = point.getDerivatives(subset);
  EXPECT_TRUE(slice.getDerivativeDOFs().empty());
  ASSERT_EQ(part.size(), subset.size());
  for (const auto& entry : part) {
    EXPECT_EQ(Flat(entry.second), Flat(Entry(full, entry.first))) << entry.first.getName();
  }
  const DegreeOfFreedom& dof = posture[4];
  const Matrix4d whole = slice.getFrameDerivative(dof, all);
  EXPECT_EQ(slice.getDerivativeDOFs(), all);
  const Matrix4d reused = slice.getFrameDerivative(dof, subset);
  EXPECT_EQ(slice.getDerivativeDOFs(), all);  // reused
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 4; ++col) EXPECT_EQ(whole.getElem(row, col), reused.getElem(row, col));
  }
  DOFSet superset = all;
  superset.insert(slice.getDOF(0));
  slice.getFrameDerivative(dof, superset);
  EXPECT_EQ(slice.getDerivativeDOFs(), superset);  // rebuilt
  // A change makes them stale: the next request rebuilds for its own set.
  posture[5].setCurrentValue(0.3);
  slice.getFrameDerivative(dof, subset);
  EXPECT_EQ(slice.getDerivativeDOFs(), subset);
}

// The dense rows keep the order they found for the slice's degrees of
// freedom while the sequence stays; a rotation effect of a degree of freedom
// off the part's chain lengthens it, and the rows follow at once.
TEST(SkinDerivativesTest, DenseRowsFollowAnEffectAddedBetweenPostures) {
  SkinFixture f;
  ASSERT_NE(f.skin, nullptr);
  SkinSlice& thigh = *f.skin->findSlice("LThigh_2");
  const SkinSlicePoint& point = *thigh.getPoints()[2];
  const std::vector<DegreeOfFreedom> posture = PostureDOFs(*f.manikin);
  const DOFSet set(posture.begin(), posture.end());
  const std::vector<DegreeOfFreedom> dofs(set.begin(), set.end());
  const DegreeOfFreedom knee = f.manikin->getInnerModel().findRef<DegreeOfFreedom>("KneeL-y");
  std::mt19937 random(20270101);
  auto check = [&](const std::string& label) {
    std::vector<Point3d> dense(dofs.size());
    point.getDenseDerivatives(dofs, set, dense.data());
    for (std::size_t i = 0; i < dofs.size(); ++i) {
      const DegreeOfFreedom& dof = dofs[i];
      EXPECT_TRUE(korvel_test::MatchesCentralDifference(
          Flat(dense[i]),
          [&](double v) {
            dof.setCurrentValue(v);
            return Flat(point.getWorldCoordinates());
          },
          dof.getCurrentValue(), label + " by " + dof.getName(), Tolerance()));
    }
    const auto at = std::lower_bound(dofs.begin(), dofs.end(), knee) - dofs.begin();
    return Flat(dense[static_cast<std::size_t>(at)]);
  };
  RandomPosture(*f.manikin, random);
  check("first posture");
  RandomPosture(*f.manikin, random);
  const std::vector<double> before = check("second posture");
  EXPECT_EQ(before, std::vector<double>(3, 0.0));  // the knee is below the thigh
  SkinSlice::EffectDOF r;
  r.joint = f.manikin->getInnerModel().find<Joint>("KneeL");
  r.dof = knee;
  r.weightMin = r.weightMax = 0.5;
  ASSERT_TRUE(thigh.addEffectDOF(r, SkinSlice::X));
  const std::vector<double> after = check("with the knee's effect");
  EXPECT_NE(after, std::vector<double>(3, 0.0));
  RandomPosture(*f.manikin, random);
  check("third posture");
}

}  // namespace KORVEL_UNITY_ID
}  // namespace NSSkin
}  // namespace NSCommonCode
