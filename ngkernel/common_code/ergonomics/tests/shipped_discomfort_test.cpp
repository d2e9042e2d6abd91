// The discomfort definitions of the repository's installation
// (runtime/data/discomfort/), read by the kernel for the shipped posture
// models on the standard Man: a wrist or elbow posture in each class of
// LUBA (Kee & Karwowski 2001) rates with that class's score, in every
// model.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ngkernel/common_code/ergonomics/discomfort.h"
#include "ngkernel/common_code/misc/korvel_manikin.h"
#include "ngkernel/common_code/posture_models/posture_model.h"
#include "ngkernel/common_code/posture_models/probability_based_posture_model.h"
#include "ngkernel/model_foundation/base_mechanisms/io/numerical_param_file.h"
#include "ngkernel/model_foundation/base_mechanisms/math/degree_of_freedom.h"
#include "ngkernel/model_foundation/inner_model/body_point.h"
#include "testsupport/standard_body_installation.h"

namespace KORVEL_UNITY_ID {

using NSCommonCode::PostureModel;
using NSCommonCode::ProbabilityBasedPostureModel;
using NSKorvel::Discomfort;
using NSModelFoundation::DegreeOfFreedom;

constexpr double kDeg = M_PI / 180.0;

class ShippedDiscomfort : public ::testing::Test {
 protected:
  ShippedDiscomfort() { reset(); }
  ~ShippedDiscomfort() override { reset(); }
  static void reset() {
    Discomfort::resetInstance();
    PostureModel::resetRegistry();
    NSModelFoundation::NumericalParamFile::resetCache();
  }
  static const Discomfort& Of(const std::string& model) {
    return *Discomfort::getInstance(
        dynamic_cast<ProbabilityBasedPostureModel&>(*PostureModel::find(model)));
  }

  korvel_test::StandardBodyInstallation installation_;
};

// An angle in each class of LUBA's tables (Kee & Karwowski 2001) rates
// with that class's score, the published number itself: inside the class,
// on its bound (which belongs to the lower class) and just above it.
// Kernel angles on the right side: flexion and ulnar deviation positive,
// elbow flexion and forearm pronation negative.
TEST_F(ShippedDiscomfort, AWristOrElbowPostureInEachLubaClassRatesAsTheTableSays) {
  NSKorvel::KorvelManikin man("M", "Man");
  struct Case {
    const char* model;
    const char* function;
    const char* dof;
    double degrees;
    double score;
  };
  const char* flexion = "LUBA wrist flexion and extension, right";
  const char* deviation = "LUBA wrist radial and ulnar deviation, right";
  const char* elbow = "LUBA elbow flexion (secondary reproduction), right";
  const char* rotation = "LUBA elbow pronation and supination (secondary reproduction), right";
  const Case cases[] = {
      // Wrist flexion 0-20, 20-60, > 60: 1, 2, 5.
      {"auto", flexion, "GHAR-y", 10, 1},
      {"auto", flexion, "GHAR-y", 20, 1},
      {"auto", flexion, "GHAR-y", 20.5, 2},
      {"auto", flexion, "GHAR-y", 60, 2},
      {"auto", flexion, "GHAR-y", 70, 5},
      // Extension 0-20, 20-45, > 45: 1, 2, 7 (70 degrees: 7, no more).
      {"auto", flexion, "GHAR-y", -10, 1},
      {"auto", flexion, "GHAR-y", -32.5, 2},
      {"auto", flexion, "GHAR-y", -45.5, 7},
      {"auto", flexion, "GHAR-y", -70, 7},
      // Ulnar deviation 0-10, 10-20, > 20: 1, 3, 6.
      {"auto", deviation, "GHAR-z", 5, 1},
      {"auto", deviation, "GHAR-z", 15, 3},
      {"auto", deviation, "GHAR-z", 25, 6},
      // Radial deviation 0-10, 10-30, > 30: 1, 3, 7.
      {"auto", deviation, "GHAR-z", -5, 1},
      {"auto", deviation, "GHAR-z", -10.5, 3},
      {"auto", deviation, "GHAR-z", -19, 3},
      // The same wrist table standing.
      {"steh", flexion, "GHAR-y", 70, 5},
      {"steh", flexion, "GHAR-y", -70, 7},
      // Elbow flexion 0-45, 45-120, > 120: 1, 3, 5 standing; 1, 2, 5
      // sitting, also in "auto", whose optimum is not the straight arm.
      {"steh", elbow, "GELR-y", -22.5, 1},
      {"steh", elbow, "GELR-y", -45, 1},
      {"steh", elbow, "GELR-y", -50, 3},
      {"steh", elbow, "GELR-y", -56, 3},
      {"steh", elbow, "GELR-y", -132.3, 5},
      {"h30", elbow, "GELR-y", -82.5, 2},
      {"h30", elbow, "GELR-y", -132.3, 5},
      {"auto", elbow, "GELR-y", -55, 2},
      {"auto", elbow, "GELR-y", -121, 5},
      // The elbow's extension side has no class: the neutral class's 1.
      {"auto", elbow, "GELR-y", 0.5, 1},
      // Pronation 0-70, > 70: 2, 7, from the mid-position; supination
      // 0-90: 2.
      {"auto", rotation, "GELR-x", -35, 2},
      {"auto", rotation, "GELR-x", -70, 2},
      {"auto", rotation, "GELR-x", -73.45, 7},
      {"auto", rotation, "GELR-x", 80, 2},
      {"steh", rotation, "GELR-x", -73.45, 7},
  };
  for (const Case& c : cases) {
    const Discomfort& comfort = Of(c.model);
    const Discomfort::Func* function = comfort.find(c.function);
    ASSERT_NE(function, nullptr) << c.model << " " << c.function;
    DegreeOfFreedom& dof = man.findRef<DegreeOfFreedom>(c.dof);
    dof.setCurrentValue(c.degrees * kDeg);
    EXPECT_EQ(function->eval(man), c.score) << c.model << " " << c.dof << " " << c.degrees;
    dof.setCurrentValue(0.0);
  }
  // The left wrist mirrors the right (its flexion is negative).
  man.findRef<DegreeOfFreedom>("GHAL-y").setCurrentValue(-70 * kDeg);
  EXPECT_EQ(Of("auto").find("LUBA wrist flexion and extension, left")->eval(man), 5);
  man.findRef<DegreeOfFreedom>("GHAL-y").setCurrentValue(0.0);
  man.findRef<DegreeOfFreedom>("GELL-x").setCurrentValue(73.45 * kDeg);
  EXPECT_EQ(Of("auto")
                .find("LUBA elbow pronation and supination (secondary reproduction), left")
                ->eval(man),
            7);
  man.findRef<DegreeOfFreedom>("GELL-x").setCurrentValue(0.0);
  // The neutral posture rates with the neutral class's score in every
  // function: 2 for forearm rotation, 1 for the others.
  for (const auto& f : Of("steh")) {
    const bool forearm = f->getName().find("pronation") != std::string::npos;
    EXPECT_EQ(f->eval(man), forearm ? 2.0 : 1.0) << f->getName();
  }
  // The forearm's zero, from which the rotation classes count, is its
  // mid-position: with the arm hanging, the hand's plane is sagittal, the
  // thumb's base in front of the little finger's knuckle.
  const Vector3d across = man.findRef<NSModelFoundation::BodyPoint>("GD1R").getWorldCoordinates() -
                          man.findRef<NSModelFoundation::BodyPoint>("GK1R").getWorldCoordinates();
  EXPECT_GT(across.x(), 0.0);
  EXPECT_LT(std::fabs(across.y()), 0.5 * across.x());
}

}  // namespace KORVEL_UNITY_ID
