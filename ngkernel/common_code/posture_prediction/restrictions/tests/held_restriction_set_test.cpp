// A task made of the restrictions that orient body axes and hold degrees of
// freedom: saved in a restriction set, read back in both storage forms,
// bound to the manikin and applied.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ngkernel/common_code/posture_prediction/restrictions/direction_restriction.h"
#include "ngkernel/common_code/posture_prediction/restrictions/pelvis_restriction.h"
#include "ngkernel/common_code/posture_prediction/restrictions/restr_set.h"
#include "ngkernel/common_code/posture_prediction/restrictions/stiff_dof_restriction.h"
#include "ngkernel/common_code/posture_prediction/restrictions/stiff_joint_restriction.h"
#include "ngkernel/common_code/posture_prediction/restrictions/stiff_lumbar_spine_restriction.h"
#include "ngkernel/common_code/posture_prediction/restrictions/tests/body_restriction_test_support.h"
#include "ngkernel/common_code/posture_prediction/restrictions/torso_angle_restriction.h"
#include "ngkernel/model_foundation/base_mechanisms/io/numerical_param_file.h"
#include "ngkernel/model_foundation/manikin/tests/manikin_test_support.h"
#include "testsupport/kernel_installation.h"

namespace KORVEL_UNITY_ID {

using namespace restriction_testing;
using NSModelFoundation::BasicManikin;
using NSModelFoundation::ModelFile;
using NSModelFoundation::manikin_testing::MakeManikin;

TEST(HeldRestrictionSet, RoundTripsBindsAndApplies) {
  korvel_test::KernelInstallation installation;
  NSModelFoundation::NumericalParamFile::resetCache();
  std::unique_ptr<BasicManikin> manikin = MakeManikin();
  AddPoint(*manikin, "Trunk", "PTN", Point3d(0, 0, 40));

  RestrSet set;
  set.addRestriction(new TorsoAngleRestriction(0.25));
  set.addRestriction(new StiffJointRestriction("KneeL", {0.5}));
  set.addRestriction(new StiffDOFRestriction("HipR-y", -0.5));
  set.addRestriction(new NSKorvel::StiffLumbarSpineRestriction({{"LWS-x", 0.125}}));
  set.addRestriction(new PelvisTranslationRestriction(5, true, 0, false, -5, true));
  set.addRestriction(new PelvisRotationRestriction(0, false, 0.25, true, 0, false));
  set.addRestriction(new DirectionRestriction("LShank", 2, Vector3d(0, 0, -1), 0));

  std::vector<std::string> names;
  for (const Restriction& r : set) names.push_back(r.getClassNameForObject());
  ASSERT_EQ(names.size(), 7u);

  const std::string plain = SaveToString(set, ModelFile::Plain);
  // With KORVEL_WRITE_SEED=<file> the plain form is written there (a seed
  // of the restriction set fuzz target).
  if (const char* seed = std::getenv("KORVEL_WRITE_SEED")) std::ofstream(seed) << plain;
  for (std::string content : {plain, SaveToString(set, ModelFile::CodedZipped)}) {
    ModelFile file(content, ModelFile::StringIO);
    std::unique_ptr<NSModelFoundation::Storable> created(file.create(nullptr));
    auto* back = dynamic_cast<RestrSet*>(created.get());
    ASSERT_NE(back, nullptr);
    std::vector<std::string> back_names;
    for (const Restriction& r : *back) back_names.push_back(r.getClassNameForObject());
    EXPECT_EQ(back_names, names);

    back->setManikin(manikin.get());
    for (Restriction& r : *back) {
      EXPECT_EQ(r.getStatus(manikin.get()), 0) << r.getClassNameForObject();
      r.applyFixedDOFs();
    }
    EXPECT_EQ(DOF(*manikin, "KneeL-y").getCurrentValue(), 0.5);
    EXPECT_EQ(DOF(*manikin, "HipR-y").getCurrentValue(), -0.5);
    EXPECT_EQ(DOF(*manikin, "LWS-x").getCurrentValue(), 0.125);
    EXPECT_EQ(DOF(*manikin, "Translation-x").getCurrentValue(), 5.0);
    EXPECT_EQ(DOF(*manikin, "Translation-z").getCurrentValue(), -5.0);
    EXPECT_EQ(DOF(*manikin, "GHZ-y").getCurrentValue(), 0.25);
    std::size_t fixed = 0;
    for (const Restriction& r : *back) fixed += r.getFixedDOFs().size();
    EXPECT_EQ(fixed, 1u + 1u + 1u + 2u + 1u);
    back->detachManikin(manikin.get());
    for (const Restriction& r : *back) EXPECT_NE(r.getStatus(manikin.get()), 0);
    for (const char* name :
         {"KneeL-y", "HipR-y", "LWS-x", "Translation-x", "Translation-z", "GHZ-y"}) {
      DOF(*manikin, name).setCurrentValue(0.0);
    }
  }
}

// Every update of a setting announces itself once; the callers' flag does
// not.
TEST(HeldRestrictionSet, UpdatesAnnounceTheModification) {
  korvel_test::KernelInstallation installation;
  NSModelFoundation::NumericalParamFile::resetCache();
  DirectionRestriction direction("Trunk", 0, Vector3d(1, 0, 0), 0);
  PelvisRotationRestriction rotation(0, true, 0, true, 0, true);
  PelvisTranslationRestriction translation(0, true, 0, true, 0, true);
  StiffJointRestriction joint("HipL", {0, 0, 0});
  TorsoAngleRestriction torso(0.1);
  struct Case {
    Restriction* restriction;
    std::function<void()> update;
  };
  const Case cases[] = {
      {&direction, [&] { direction.updateDirection(Vector3d(0, 1, 0)); }},
      {&rotation, [&] { rotation.updateRotation(1, true, 2, false, 3, true); }},
      {&translation, [&] { translation.updateTranslation(1, true, 2, false, 3, true); }},
      {&joint,
       [&] {
         joint.updateJointValues({1, 2, 3});
       }},
      {&torso, [&] { torso.updateTorsoAngle(0.2); }},
  };
  for (const Case& c : cases) {
    Counter counter;
    c.restriction->addListener(&counter, Restriction::kRestrictionModified);
    c.update();
    EXPECT_EQ(counter.count, 1) << c.restriction->getClassNameForObject();
    rotation.setToBeUpdated(true);
    joint.setToBeUpdated(true);
    torso.setToBeUpdated(true);
    EXPECT_EQ(counter.count, 1) << c.restriction->getClassNameForObject();
    c.restriction->removeListener(&counter);
  }
}

}  // namespace KORVEL_UNITY_ID
