// The force-analysis facade on the standard Man with test strength data for
// every joint (man_force_installation.h): construction from a manikin,
// receding moments at the sampled angles, the grid of maximum moments and
// the maximum force's per-joint rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ngkernel/common_code/ergonomics/tests/man_force_installation.h"
#include "ngkernel/common_code/misc/korvel_manikin.h"
#include "ngkernel/interface/analyses.h"
#include "ngkernel/interface/manikin.h"
#include "ngkernel/interface/tests/interface_error.h"
#include "ngkernel/model_foundation/inner_model/joint.h"
#include "ngkernel/model_foundation/inner_model/simple_body_part.h"

namespace KORVEL_UNITY_ID {

using NSKorvel::NSInterface::IBodyPoint;
using NSKorvel::NSInterface::IForceAnalysis;
using NSKorvel::NSInterface::IJoint;
using NSKorvel::NSInterface::Manikin;
using NSModelFoundation::Joint;

using interface_test::ErrorOf;

constexpr double kPi = 3.141592653589793;

class ForceAnalysisOperationsTest : public ::testing::Test {
 protected:
  IJoint joint(const std::string& name) { return IJoint(man_->find<Joint>(name), false); }
  // Sets the joint's degree of freedom named "<joint>-<axis>" (degrees).
  void set(const std::string& name, char axis, double degrees) {
    IJoint j = joint(name);
    for (int i = 0; i < j.getNumDOFs(); ++i) {
      if (j.getDOFName(i) == name + "-" + axis) {
        j.setCurrentValue(i, degrees * kPi / 180.0);
        return;
      }
    }
    ADD_FAILURE() << name << " has no " << axis;
  }

  ergonomics_testing::ManForceInstallation installation_;
  std::unique_ptr<NSKorvel::KorvelManikin> man_ =
      ergonomics_testing::ManForceInstallation::makeMan();
  Manikin manikin_{man_.get(), false};
};

TEST_F(ForceAnalysisOperationsTest, ConstructionFromAManikinOwnsAnAnalysisOfIt) {
  const IForceAnalysis analysis(manikin_, 0);
  ASSERT_TRUE(analysis.isValid());
  const IForceAnalysis copy(analysis);
  EXPECT_NE(copy.getObject(), analysis.getObject());
  IJoint elbow = joint("GELR");
  EXPECT_DOUBLE_EQ(copy.getMaxMaxMoment(elbow), analysis.getMaxMaxMoment(elbow));
  EXPECT_GT(analysis.getMaxMaxMoment(elbow), 0.0);
  EXPECT_EQ(ErrorOf([] { IForceAnalysis(Manikin(nullptr, false), 0); }), 90072);
}

// The knee's test records: -4, 0, 3, 9 N·m on the y component at -10, 40,
// 90 and 140 degrees, a cubic through them; turned into world coordinates
// by the shank's frame.
TEST_F(ForceAnalysisOperationsTest, RecedingMomentAtTheSampledAngles) {
  const IForceAnalysis analysis(manikin_, 0);
  IJoint knee = joint("GKNR");
  for (const auto& [degrees, newton_metres] : {std::pair{40.0, 0.0}, std::pair{90.0, 3.0}}) {
    SCOPED_TRACE(degrees);
    set("GKNR", 'y', degrees);
    const Vector3d y_axis = knee.getObject()->getSuccessorBodyPart().getCoordSys().getCol(1);
    const Vector3d expected = y_axis * (1000.0 * newton_metres);
    for (bool maximal : {false, true}) {  // the records' factors are 1
      const Vector3d moment = analysis.getRecedingMoment(knee, maximal);
      EXPECT_NEAR((moment - expected).length(), 0.0, 1e-6);
    }
  }
  // A joint without records has none; no joint is refused.
  EXPECT_EQ(analysis.getRecedingMoment(joint("GKNL"), false), Vector3d());
  EXPECT_EQ(ErrorOf([&] { analysis.getRecedingMoment(IJoint(nullptr, false), false); }), 90014);
}

TEST_F(ForceAnalysisOperationsTest, GridHoldsTheMaximumMomentsOfItsDirections) {
  IForceAnalysis analysis(manikin_, 0);
  IJoint elbow = joint("GELR");
  set("GELR", 'y', -70);
  std::vector<std::vector<double>> grid;
  analysis.getMaxMomentsOverGrid(elbow, 4, 3, grid);
  ASSERT_EQ(grid.size(), 4u);
  const double cap = analysis.getMaxMaxMoment(elbow);
  for (int i = 0; i < 4; ++i) {
    ASSERT_EQ(grid[i].size(), 3u);
    for (int j = 0; j < 3; ++j) {
      const double phi = 2 * kPi * i / 3, theta = kPi * j / 2 - kPi / 2;
      const Vector3d d(std::cos(phi) * std::cos(theta), std::sin(phi) * std::cos(theta),
                       std::sin(theta));
      EXPECT_DOUBLE_EQ(grid[i][j], std::min(analysis.getMaximumMoment(elbow, d), cap));
    }
  }
  // Refusals leave the caller's grid as it was.
  const std::vector<std::vector<double>> before = grid;
  EXPECT_EQ(ErrorOf([&] { analysis.getMaxMomentsOverGrid(elbow, 0, 3, grid); }), 90017);
  EXPECT_EQ(ErrorOf([&] { analysis.getMaxMomentsOverGrid(elbow, 2, -1, grid); }), 90017);
  EXPECT_EQ(ErrorOf([&] { analysis.getMaxMomentsOverGrid(IJoint(nullptr, false), 2, 2, grid); }),
            90014);
  EXPECT_EQ(grid, before);
}

TEST_F(ForceAnalysisOperationsTest, MaxForceRowsReferToTheChainsJointsInNewtonMetres) {
  IForceAnalysis analysis(manikin_, 0);
  set("GELR", 'y', -70);
  IJoint elbow = joint("GELR");
  IBodyPoint wrist(man_->find<Joint>("GHAR"), false);
  const Vector3d u(0.0, 0.6, -0.8);
  double passive = -1, active = -1;
  Vector3d difference;
  std::vector<IForceAnalysis::PerJointMoments> rows;
  analysis.computeMaxForce(elbow, wrist, u * 3.0, passive, active, difference, rows);
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.front().joint.getObject(), elbow.getObject());
  EXPECT_GT(passive, 0.0);
  EXPECT_LE(active, passive);
  EXPECT_NEAR((difference - u * (passive - active)).length(), 0.0, 1e-9 * passive);
  const Point3d p = wrist.getWorldCoordinates();
  for (const IForceAnalysis::PerJointMoments& row : rows) {
    // The joint facades do not own their joints: they copy freely.
    const IForceAnalysis::PerJointMoments copy = row;
    IJoint j = copy.joint;
    const Vector3d load =
        analysis.getForceBasedMoment(j) + ((u * passive) ^ (p - j.getWorldCoordinates()));
    EXPECT_NEAR((row.moment * 1000.0 - load).length(), 0.0, 1e-9 * load.length());
    EXPECT_DOUBLE_EQ(row.value * 1000.0, analysis.getMaximumMoment(j, load));
  }

  // A zero direction and a missing point change nothing of the caller's.
  const auto before = rows.size();
  const double passive_before = passive;
  EXPECT_EQ(ErrorOf([&] {
              analysis.computeMaxForce(elbow, wrist, Vector3d(), passive, active, difference, rows);
            }),
            90012);
  EXPECT_EQ(ErrorOf([&] {
              analysis.computeMaxForce(elbow, IBodyPoint(nullptr, false), u, passive, active,
                                       difference, rows);
            }),
            90011);
  EXPECT_EQ(rows.size(), before);
  EXPECT_EQ(passive, passive_before);
}

}  // namespace KORVEL_UNITY_ID
