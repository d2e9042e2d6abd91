// The smoothing after an adjustment on the fixture skin, whose trunk slices
// are moved to the positions and heights 0, 10 and 40 (BEC slices stay):
// DOF rules, chain rules in both directions, the in-between interpolation,
// priorities, the copy to the other side and the errors.
#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>

#include "ngkernel/common_code/anthropometry/korvel_anthropometry_exception.h"
#include "ngkernel/common_code/anthropometry/tests/adjust_fixture.h"

namespace KORVEL_UNITY_ID {

using namespace adjust_testing;
using DOFMap = KorvelBodyMeasureAdmin::DOFMap;
using NameSet = KorvelBodyMeasureAdmin::NameSet;

// The trunk slice centres at x = z = the given values; the centre x is the
// position along the part, its world z the height.
std::string MovedSkinXml(double z1, double z2, double z3) {
  std::string xml = korvel_test::FixtureSkinXml();
  const double z[] = {z1, z2, z3};
  for (int j = 1; j <= 3; ++j) {
    const std::regex centre(
        "<MSkinSliceCenter><BBodyPoint x=\"[^\"]*\" y=\"0\" z=\"[^\"]*\" "
        "Parent=\"Trunk\"><BBodyObject Name=\"Trunk_" +
        std::to_string(j) + "_Centre\"");
    const std::string v = std::to_string(z[j - 1]);
    xml = std::regex_replace(xml, centre,
                             "<MSkinSliceCenter><BBodyPoint x=\"" + v + "\" y=\"0\" z=\"" + v +
                                 "\" Parent=\"Trunk\"><BBodyObject Name=\"Trunk_" +
                                 std::to_string(j) + "_Centre\"");
  }
  return xml;
}

std::string DirectionsXml(const std::string& d) {
  return "<MSliceSmoothingDirection Direction='" + d + "'/>";
}

class SmoothingTest : public AdjustFixture {
 protected:
  SmoothingTest() { replaceSkin(0, 10, 40); }
  void replaceSkin(double z1, double z2, double z3) {
    delete skin_;  // leaves the manikin on destruction
    korvel_test::XmlDocument doc(MovedSkinXml(z1, z2, z3));
    SaveRestoreRegistry::CreationGuard scope(manikin_.get(), true);
    skin_ = dynamic_cast<NSCommonCode::NSSkin::SlicedSkin*>(
        SaveRestoreRegistry::getInstance().create("SlicedSkin", doc.root(), ""));
  }
  // Runs the rules with old values that give the named DOFs these ratios
  // and every other DOF the ratio 1; `free` are the free DOFs.
  NameSet run(const std::map<std::string, double>& ratios, const std::vector<std::string>& free) {
    std::map<std::string, double> old;
    for (auto it = manikin_->begin<DegreeOfFreedom>(); it != manikin_->end<DegreeOfFreedom>();
         ++it) {
      if (it->getType() != DegreeOfFreedom::kAnthropometry) continue;
      auto r = ratios.find(it->getName());
      old[it->getName()] = it->getCurrentValue() / (r == ratios.end() ? 1.0 : r->second);
    }
    free_.clear();
    for (const std::string& name : free) {
      free_.emplace(name, manikin_->findRef<DegreeOfFreedom>(name));
    }
    before_.clear();
    for (const auto& entry : old) before_[entry.first] = value(entry.first);
    NameSet smoothed;
    korvelAdmin().smoothBodyDimensions(old, free_, smoothed, true);
    return smoothed;
  }
  double factor(const std::string& name) { return value(name) / before_.at(name); }

  DOFMap free_;
  std::map<std::string, double> before_;
};

TEST_F(SmoothingTest, DOFRuleScalesFreeControlledDOFsByTheRatio) {
  writeSmoothing(
      "<MDOFSmoothing Priority='1' Name='Trunk_1-posX'><MControlledDOF Name='Trunk_2-posX'/>"
      "<MControlledDOF Name='Trunk_3-posX'/><MControlledDOF Name='Trunk_3-negX'/></MDOFSmoothing>"
      // Ratio 1: still fixes its free DOFs, which the later rule skips.
      "<MDOFSmoothing Priority='2' Name='Trunk_2-posY'><MControlledDOF Name='Trunk_3-negX'/>"
      "</MDOFSmoothing><MDOFSmoothing Priority='3' Name='Trunk_1-posX'>"
      "<MControlledDOF Name='Trunk_3-negX'/></MDOFSmoothing>");
  const NameSet smoothed = run({{"Trunk_1-posX", 1.5}}, {"Trunk_2-posX", "Trunk_3-negX"});
  EXPECT_EQ(smoothed, (NameSet{"Trunk_2-posX", "Trunk_3-negX"}));
  EXPECT_NEAR(factor("Trunk_2-posX"), 1.5, 1e-12);
  EXPECT_EQ(factor("Trunk_3-posX"), 1.0);  // not free
  EXPECT_NEAR(factor("Trunk_3-negX"), 1.5, 1e-12);
  EXPECT_TRUE(free_.empty());
}

TEST_F(SmoothingTest, ChainSlicesInBothDirections) {
  const std::vector<std::string> free = {"Trunk_1-posY", "Trunk_3-posY", "BEC_1-posY", "BEC_3-posY",
                                         "Trunk_3-negY"};
  struct Case {
    const char* to_end;
    NameSet smoothed;
  };
  // "No" (capital N) is not "no": towards the ends.
  for (const Case& c : {Case{"yes", {"Trunk_3-posY"}}, Case{"No", {"Trunk_3-posY"}},
                        Case{"no", {"Trunk_1-posY", "BEC_1-posY", "BEC_3-posY"}}}) {
    SCOPED_TRACE(c.to_end);
    writeSmoothing(std::string("<MChainSliceSmoothing Priority='1' Slice='Skin.Trunk_2' "
                               "DirectionToEnd='") +
                   c.to_end + "'>" + DirectionsXml("-posY") + "</MChainSliceSmoothing>");
    korvel_.reset();
    EXPECT_EQ(run({{"Trunk_2-posY", 2}}, free), c.smoothed);
    for (const std::string& name : c.smoothed) EXPECT_NEAR(factor(name), 2, 1e-12) << name;
    EXPECT_EQ(factor("Trunk_3-negY"), 1.0);
  }
}

TEST_F(SmoothingTest, InbetweenInterpolatesOverTheHeight) {
  struct Case {
    double a, b, factor;
  };
  // t = 0.25 between ratios 1 and 2; f = a t^3 + b t^2 + (1 - a - b) t.
  for (const Case& c : {Case{0, 0, 1.25}, Case{1, 0, 1.015625}, Case{0, 1, 1.0625}}) {
    SCOPED_TRACE(c.a + 2 * c.b);
    writeSmoothing(
        "<MInbetweenSliceSmoothing Priority='1' Slice1='Trunk_1' Slice2='Trunk_3'>"
        "<MSliceSmoothingDirection Direction='-posZ' CoefficientA='" +
        std::to_string(c.a) + "' CoefficientB='" + std::to_string(c.b) +
        "'/></MInbetweenSliceSmoothing>");
    korvel_.reset();
    EXPECT_EQ(run({{"Trunk_3-posZ", 2}}, {"Trunk_2-posZ", "Trunk_1-posZ", "Trunk_3-posZ"}),
              NameSet{"Trunk_2-posZ"});
    EXPECT_NEAR(factor("Trunk_2-posZ"), c.factor, 1e-12);
  }
}

TEST_F(SmoothingTest, RulesRunByPriorityThenByKind) {
  // The chain rule comes first in the file, the DOF rule of the same
  // priority still runs before it; the lower priority before both.
  writeSmoothing(
      "<MChainSliceSmoothing Priority='5' Slice='Trunk_2' DirectionToEnd='yes'>" +
      DirectionsXml("-posX") +
      "</MChainSliceSmoothing>"
      "<MDOFSmoothing Priority='5' Name='Trunk_1-posX'><MControlledDOF Name='Trunk_3-posX'/>"
      "</MDOFSmoothing><MDOFSmoothing Priority='9' Name='BEC_1-posX'>"
      "<MControlledDOF Name='Trunk_3-negX'/></MDOFSmoothing>"
      "<MDOFSmoothing Priority='1' Name='BEC_2-posX'><MControlledDOF Name='Trunk_3-negX'/>"
      "</MDOFSmoothing>");
  run({{"Trunk_1-posX", 3}, {"Trunk_2-posX", 2}, {"BEC_1-posX", 5}, {"BEC_2-posX", 7}},
      {"Trunk_3-posX", "Trunk_3-negX"});
  EXPECT_NEAR(factor("Trunk_3-posX"), 3, 1e-12);
  EXPECT_NEAR(factor("Trunk_3-negX"), 7, 1e-12);
}

TEST_F(SmoothingTest, SymmetrizingCopiesFreeCounterparts) {
  DOFMap free;
  for (const char* name : {"ThighR_1-posX", "ThighL_2-posX"}) {
    free.emplace(name, manikin_->findRef<DegreeOfFreedom>(name));
  }
  set("ThighL_1-posX", 1.75);
  set("ThighR_2-posX", 1.5);
  const double left2 = value("ThighL_2-posX");
  korvelAdmin().symmetrizeSmoothedDOFs(free, {"ThighL_1-posX", "ThighR_2-posX", "Trunk_1-posX"},
                                       true);
  EXPECT_EQ(value("ThighR_1-posX"), 1.75);
  EXPECT_EQ(value("ThighL_2-posX"), 1.5);
  EXPECT_NE(left2, 1.5);
  EXPECT_TRUE(free.empty());
}

std::pair<long, std::string> Error(const std::function<void()>& f) {
  try {
    f();
  } catch (const KorvelAnthropometryException& e) {
    return {e.getErrorNum() - 120000, e.getAddInfo()};
  }
  return {0, ""};
}

TEST_F(SmoothingTest, ErrorsLeaveTheValuesAndNoSliceMapBehind) {
  struct Case {
    const char* rule;
    long error;
    const char* info;
  };
  const Case cases[] = {
      {"<MDOFSmoothing Priority='1' Name='Nope-posX'/>", 5, "Nope-posX"},
      {"<MChainSliceSmoothing Priority='1' Slice='Trunk_9' DirectionToEnd='yes'/>", 2, "Trunk_9"},
      // End slices at one height: nothing to interpolate over.
      {"<MInbetweenSliceSmoothing Priority='1' Slice1='Trunk_2' Slice2='Trunk_2'>"
       "<MSliceSmoothingDirection Direction='-posZ' CoefficientA='0' CoefficientB='0'/>"
       "</MInbetweenSliceSmoothing>",
       4, "Trunk_2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    writeSmoothing(c.rule);
    korvel_.reset();
    const std::vector<double> dims = anthroValues();
    EXPECT_EQ(Error([&] {
                run({{"Trunk_1-posZ", 2}}, {"Trunk_2-posZ"});
              }),
              std::make_pair(c.error, std::string(c.info)));
    EXPECT_EQ(anthroValues(), dims);
  }
  // After a failure the skin is replaced; the next run maps the new skin's
  // slices (the old ones are gone) and the kept rule runs on them.
  writeSmoothing("<MChainSliceSmoothing Priority='1' Slice='Trunk_2' DirectionToEnd='yes'>" +
                 DirectionsXml("-posY") + "</MChainSliceSmoothing>");
  korvel_.reset();
  replaceSkin(0, 10, 40);
  EXPECT_EQ(run({{"Trunk_2-posY", 2}}, {"Trunk_3-posY"}), NameSet{"Trunk_3-posY"});
  EXPECT_NEAR(factor("Trunk_3-posY"), 2, 1e-12);
}

}  // namespace KORVEL_UNITY_ID
