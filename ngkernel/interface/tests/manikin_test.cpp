// The body-part and manikin facades on the standard Man: every operation
// answers as the kernel object does, and kernel failures arrive as
// InterfaceException with the kernel's number.
#include "ngkernel/interface/manikin.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ngkernel/common_code/anthropometry/typology_info.h"
#include "ngkernel/interface/body_part.h"
#include "ngkernel/interface/body_points.h"
#include "ngkernel/interface/tests/interface_error.h"
#include "ngkernel/model_foundation/base_mechanisms/attribute/attribute.h"
#include "ngkernel/model_foundation/base_mechanisms/io/kernel_keys.h"
#include "ngkernel/model_foundation/inner_model/body_point.h"
#include "ngkernel/model_foundation/inner_model/simple_body_part.h"
#include "ngkernel/model_foundation/manikin/add_manikin_info.h"
#include "testsupport/mass_test_doubles.h"
#include "testsupport/standard_body_installation.h"

namespace KORVEL_UNITY_ID {

using NSKorvel::KorvelManikin;
using NSKorvel::NSInterface::BodyPart;
using NSKorvel::NSInterface::IBodyPoint;
using NSKorvel::NSInterface::InterfaceException;
using NSKorvel::NSInterface::Manikin;
using NSModelFoundation::BodyPoint;
using NSModelFoundation::SimpleBodyPart;

using interface_test::ErrorOf;

class ManikinFacadeTest : public ::testing::Test {
 protected:
  std::vector<SimpleBodyPart*> Parts() {
    std::vector<SimpleBodyPart*> parts;
    for (auto it = man_.getInnerModel().begin<SimpleBodyPart>();
         it != man_.getInnerModel().end<SimpleBodyPart>(); ++it) {
      parts.push_back(&*it);
    }
    return parts;
  }

  korvel_test::StandardBodyInstallation installation_;
  KorvelManikin man_{"Adam", "Man"};
};

TEST_F(ManikinFacadeTest, BodyPartAnswersAsItsKernelPart) {
  const std::vector<SimpleBodyPart*> parts = Parts();
  ASSERT_FALSE(parts.empty());
  int dofs_seen = 0;
  for (SimpleBodyPart* part : parts) {
    const BodyPart facade(part, false);
    SCOPED_TRACE(part->getName());
    EXPECT_TRUE(facade.isValid());
    EXPECT_EQ(&facade.getName(), &part->getName());  // a reference into the part
    ASSERT_EQ(facade.getNumDOFs(), part->getNumDOFs());
    for (int i = 0; i < part->getNumDOFs(); ++i) {
      EXPECT_EQ(&facade.getDOFName(i), &part->getDOFName(i));
      double lower = 0, upper = 0, kernel_lower = 0, kernel_upper = 0;
      facade.getLimits(i, lower, upper);
      part->getLimits(i, kernel_lower, kernel_upper);
      EXPECT_EQ(lower, kernel_lower);
      EXPECT_EQ(upper, kernel_upper);
      EXPECT_EQ(facade.getCurrentValue(i), part->getCurrentValue(i));
      ++dofs_seen;
    }
    const Matrix3d scaling = facade.getScalingTrafo();
    const Matrix3d kernel_scaling = part->getScalingTrafo();
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) EXPECT_EQ(scaling.getElem(r, c), kernel_scaling.getElem(r, c));
    }
  }
  EXPECT_GT(dofs_seen, 0);
  EXPECT_FALSE(BodyPart(nullptr, false).isValid());
}

TEST_F(ManikinFacadeTest, BodyPartSetsAValueAsTheKernelDoesAndRefusesBadIndices) {
  SimpleBodyPart* part = nullptr;
  for (SimpleBodyPart* candidate : Parts()) {
    if (candidate->getNumDOFs() > 0) {
      part = candidate;
      break;
    }
  }
  ASSERT_NE(part, nullptr);
  double lower = 0, upper = 0;
  part->getLimits(0, lower, upper);
  BodyPart facade(part, false);
  // A value beyond the upper limit is clamped as the kernel clamps it.
  facade.setCurrentValue(0, upper + 1.0);
  EXPECT_EQ(facade.getCurrentValue(0), part->getCurrentValue(0));
  EXPECT_EQ(part->getCurrentValue(0), upper);

  const double before = part->getCurrentValue(0);
  for (int bad : {-1, part->getNumDOFs(), part->getNumDOFs() + 5}) {
    SCOPED_TRACE(bad);
    std::string text;
    EXPECT_EQ(ErrorOf([&] { facade.getDOFName(bad); }, &text), 90083);
    EXPECT_EQ(text, "invalid degree of freedom");
    EXPECT_EQ(ErrorOf([&] {
                double l = 0, u = 0;
                facade.getLimits(bad, l, u);
              }),
              90083);
    EXPECT_EQ(ErrorOf([&] { facade.getCurrentValue(bad); }), 90083);
    EXPECT_EQ(ErrorOf([&] { facade.setCurrentValue(bad, 0.5); }), 90083);
  }
  EXPECT_EQ(part->getCurrentValue(0), before);
}

TEST_F(ManikinFacadeTest, ManikinAnswersAsTheKernelManikin) {
  Manikin facade(&man_, false);
  EXPECT_EQ(&facade.getName(), &man_.getName());
  EXPECT_EQ(facade.getGender(), "Man");
  EXPECT_EQ(facade.getSeat(), man_.getSeat());
  EXPECT_EQ(facade.getSeat(), "MITTEL");

  EXPECT_EQ(facade.getFlexibility(), "");
  facade.setFlexibility("Kapandji");
  EXPECT_EQ(facade.getFlexibility(), "Kapandji");
  EXPECT_EQ(man_.getFlexibility(), "Kapandji");
  // A flexibility that is neither a user-defined range nor a file: the
  // kernel's error, converted; the manikin keeps its flexibility.
  std::string text;
  EXPECT_NE(ErrorOf([&] { facade.setFlexibility("NoSuchRange"); }, &text), 0);
  EXPECT_EQ(text.rfind("File: ", 0), 0u) << text;
  EXPECT_EQ(facade.getFlexibility(), "Kapandji");

  // Shoes: the model worn, and removing them with their offsets puts the
  // posture back.
  EXPECT_EQ(facade.getShoeModel(), "");
  const double lift =
      man_.findRef<NSModelFoundation::DegreeOfFreedom>("Translation-z").getCurrentValue();
  man_.attachShoes("Standard", true, nullptr);
  EXPECT_EQ(facade.getShoeModel(), "Standard");
  EXPECT_GT(man_.findRef<NSModelFoundation::DegreeOfFreedom>("Translation-z").getCurrentValue(),
            lift);
  facade.removeShoes(true);
  EXPECT_EQ(facade.getShoeModel(), "");
  EXPECT_NEAR(man_.findRef<NSModelFoundation::DegreeOfFreedom>("Translation-z").getCurrentValue(),
              lift, 1e-9);
}

TEST_F(ManikinFacadeTest, NamesAndWorldCoordinates) {
  Manikin facade(&man_, false);
  BodyPoint& point = man_.findRef<BodyPoint>("GHB");

  // User-defined names: set, resolved, removed.
  facade.setUserdefName("GHB", "MyHip");
  EXPECT_EQ(facade.mapNameToGenName("MyHip"), man_.mapNameToGenName("MyHip"));
  EXPECT_EQ(facade.getWorldCoordinates("MyHip"), point.getWorldCoordinates());
  facade.removeUserdefName("MyHip");
  std::string text;
  EXPECT_EQ(ErrorOf([&] { facade.mapNameToGenName("MyHip"); }, &text), 20001);
  EXPECT_EQ(text.rfind("File: ", 0), 0u) << text;
  EXPECT_NE(text.find(", Line: "), std::string::npos) << text;

  // Generic names and the split of a qualified name.
  EXPECT_EQ(facade.mapNameToGenName("GHB"), man_.mapNameToGenName("GHB"));
  std::string owner, local, kernel_owner, kernel_local;
  facade.mapNameToGenName("GHB", owner, local);
  man_.splitQualifiedName("GHB", kernel_owner, kernel_local);
  EXPECT_EQ(owner, kernel_owner);
  EXPECT_EQ(local, "GHB");
  EXPECT_FALSE(owner.empty());
  EXPECT_EQ(ErrorOf([&] { facade.mapNameToGenName("NoSuchPoint", owner, local); }), 20001);

  EXPECT_EQ(facade.getGenName(IBodyPoint(&point, false)), man_.getGenName(point));
  EXPECT_EQ(ErrorOf([&] { facade.getGenName(IBodyPoint(nullptr, false)); }), 90011);

  EXPECT_EQ(facade.getWorldCoordinates("GHB"), point.getWorldCoordinates());
  EXPECT_EQ(ErrorOf([&] { facade.getWorldCoordinates("NoSuchPoint"); }), 20001);
}

TEST_F(ManikinFacadeTest, AManikinWithoutGenderFailsWith90001) {
  // The string attribute "Gender" replaced by one of another kind.
  man_.getAttrList().addAttribute(new NSModelFoundation::IntAttr("Gender", 1), true);
  Manikin facade(&man_, false);
  std::string text;
  EXPECT_EQ(ErrorOf([&] { facade.getGender(); }, &text), 90001);
  EXPECT_EQ(text.rfind("File: KorvelManikin, Line: ", 0), 0u) << text;
}

}  // namespace KORVEL_UNITY_ID

namespace KORVEL_UNITY_ID {

void SetTypologyInfo(KorvelManikin& manikin, const std::string& gender,
                     const std::string& age_group, const std::string& type) {
  auto* info = new NSKorvel::Typology::TypologyInfo;
  info->setGender(gender);
  info->setAgeGroup(age_group);
  info->setType(type, -1, -1, -1);
  manikin.getAttrList().addAttribute(
      new NSModelFoundation::AddManikinInfoAttr(NSModelFoundation::kAttrTypologyInfo, info), true);
}

TEST_F(ManikinFacadeTest, AgeGroupChildAgeAndRoleName) {
  Manikin facade(&man_, false);
  std::string text;
  EXPECT_EQ(ErrorOf([&] { facade.getAgeGroup(); }, &text), 90074);
  EXPECT_EQ(text, "Manikin is missing its typology info");
  EXPECT_EQ(ErrorOf([&] { facade.getChildAgeInMonth(); }, &text), 90078);
  EXPECT_EQ(text, "Only children have a age in month");
  SetTypologyInfo(man_, "Man", "30-49", "2-3");
  EXPECT_EQ(facade.getAgeGroup(), "30-49");
  EXPECT_EQ(ErrorOf([&] { facade.getChildAgeInMonth(); }), 90078);

  EXPECT_EQ(facade.getRoleName(), "");
  facade.setRoleName("Passenger");
  EXPECT_EQ(facade.getRoleName(), "Passenger");
  const auto* stored = dynamic_cast<const NSModelFoundation::StringAttr*>(
      man_.getAttrList().findAttribute("OOIf-RoleName"));
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->get(), "Passenger");
  facade.setRoleName("Driver");
  EXPECT_EQ(facade.getRoleName(), "Driver");

  KorvelManikin child("Kid", "Child");
  Manikin child_facade(&child, false);
  EXPECT_EQ(ErrorOf([&] { child_facade.getChildAgeInMonth(); }), 90074);
  for (const auto& c : std::vector<std::pair<std::string, int>>{
           {"48", 48}, {"7", 7}, {"4x", 90070}, {"", 90070}, {" 5", 90070}}) {
    SetTypologyInfo(child, "Child", "0-12", c.first);
    if (c.second == 90070) {
      EXPECT_EQ(ErrorOf([&] { child_facade.getChildAgeInMonth(); }), 90070) << c.first;
    } else {
      EXPECT_EQ(child_facade.getChildAgeInMonth(), c.second);
    }
  }
}

}  // namespace KORVEL_UNITY_ID
