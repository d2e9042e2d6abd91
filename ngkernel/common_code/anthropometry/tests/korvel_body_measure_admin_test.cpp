// The body measure adjustment on the fixture manikin: wanted measures are
// reached, the steps of the iteration, weights, symmetric copies, the rule
// list with additional rules, the transaction and the loop bound.
#include "ngkernel/common_code/anthropometry/korvel_body_measure_admin.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "ngkernel/common_code/anthropometry/body_measure_admin_exception.h"
#include "ngkernel/common_code/anthropometry/korvel_anthropometry_exception.h"
#include "ngkernel/common_code/anthropometry/tests/adjust_fixture.h"

namespace KORVEL_UNITY_ID {

using namespace adjust_testing;

std::pair<long, std::string> Error(const std::function<void()>& f) {
  try {
    f();
  } catch (const KorvelAnthropometryException& e) {
    return {e.getErrorNum(), e.getAddInfo()};
  } catch (const BodyMeasureAdminException& e) {
    return {e.getErrorNum(), e.getAddInfo()};
  }
  return {0, ""};
}

using AdjustTest = AdjustFixture;

TEST_F(AdjustTest, ReachesTheWantedLengthAndCopiesToTheOtherSide) {
  KorvelBodyMeasureAdmin& admin = korvelAdmin();
  setWorkingPosture();
  const std::vector<double> posture = postureValues();
  const double before = admin.getBodyMeasureValue("KPH", true);
  admin.adjustManikin({{"KPH", before + 2}, {"Unruled", 3}});
  // The thigh is a part of the height only, so the ratio steps approach
  // the value geometrically and stop when a step moves less than 1e-4.
  EXPECT_NEAR(admin.getBodyMeasureValue("KPH", true), before + 2, 1e-3);
  EXPECT_EQ(postureValues(), posture);
  EXPECT_NE(value("LThigh-sz"), 1.0);
  // The right thigh does not influence KPH: it takes the left one's value.
  EXPECT_EQ(value("RThigh-sz"), value("LThigh-sz"));
}

TEST_F(AdjustTest, AMeasureProportionalToItsDOFIsReachedWithinTheTolerance) {
  writeMeasures(LengthXml("LTH", "HipL", "KneeL"));
  writeRules(RuleXml(1, "LTH"));
  KorvelBodyMeasureAdmin& admin = korvelAdmin();
  const double before = admin.getBodyMeasureValue("LTH", true);
  admin.adjustManikin({{"LTH", before * 1.3}});
  EXPECT_NEAR(admin.getBodyMeasureValue("LTH", true), before * 1.3, 1e-4);
  EXPECT_NEAR(value("LThigh-sz"), 1.3, 1e-6);
}

TEST_F(AdjustTest, StepsOfTheIteration) {
  struct Case {
    const char* name;
    double ratio;   // target / current
    double weight;  // of the rule; 1 without
    double first;   // the second value seen, relative to the start
  };
  const Case cases[] = {
      {"first ratio beyond the upper bound", 200, 1, 50.5},
      {"first ratio at most the lower bound", 1e-6, 1, (1 + 0.00001) * 0.5},
      {"weight one half", 2, 0.5, 1.5},
      {"weight zero fixes without change", 2, 0, 1},
      {"ratio one", 1, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeRules(RuleXml(1, "V", c.weight == 1 ? "" : WeightXml("Trunk_2-posY", c.weight)));
    korvel_.reset();
    KorvelBodyMeasureAdmin& admin = korvelAdmin();
    set("Trunk_2-posY", 1.0);
    ValueBodyMeasure::seen().clear();
    admin.adjustBodyMeasures({{"V", c.ratio}}, false);
    const std::vector<double>& seen = ValueBodyMeasure::seen();
    // The influence probe takes two values; then the iteration starts.
    ASSERT_GE(seen.size(), 4u);
    EXPECT_NEAR(seen[3], c.first, 1e-12);
    if (c.weight == 1 && c.ratio > 0.05) {  // within the limits
      EXPECT_NEAR(value("Trunk_2-posY"), c.ratio, 1e-4 * c.ratio + 1e-9);
    }
  }
}

TEST_F(AdjustTest, NegativeWeightsStayFreeAndUnchanged) {
  // The measure W is driven by one DOF with a negative weight: nothing
  // moves, and a later rule may still take that DOF.
  writeRules(RuleXml(1, "W", WeightXml("Trunk_2-negY", -1)) + RuleXml(2, "KPH"));
  KorvelBodyMeasureAdmin& admin = korvelAdmin();
  const double w = value("Trunk_2-negY");
  admin.adjustBodyMeasures({{"W", 2 * w}}, false);
  EXPECT_EQ(value("Trunk_2-negY"), w);
}

TEST_F(AdjustTest, FailureRollsBackBitwise) {
  // The second rule weighs a DOF that does not influence its measure.
  writeRules(RuleXml(1, "KPH") + RuleXml(2, "V", WeightXml("Trunk_1-posY", 2)));
  KorvelBodyMeasureAdmin& admin = korvelAdmin();
  set("Trunk_3-negZ", 1.7);
  setWorkingPosture();
  const std::vector<double> dims = anthroValues();
  const std::vector<double> posture = postureValues();
  const double kph = admin.getBodyMeasureValue("KPH", true);
  EXPECT_EQ(Error([&] {
              admin.adjustManikin({{"KPH", kph + 5}, {"V", 3}});
            }),
            std::make_pair(120032L, std::string("Trunk_1-posY")));
  EXPECT_EQ(anthroValues(), dims);
  EXPECT_EQ(postureValues(), posture);
  // Two rules for one measure: the second finds its DOFs fixed.
  writeRules(RuleXml(1, "V") + RuleXml(2, "V"));
  korvel_.reset();
  EXPECT_EQ(Error([&] { korvelAdmin().adjustManikin({{"V", 3}}); }).first, 120006);
  EXPECT_EQ(anthroValues(), dims);
}

TEST_F(AdjustTest, TheLoopIsBoundedAndAClampedMeasureStops) {
  KorvelBodyMeasureAdmin& admin = korvelAdmin();
  writeRules(RuleXml(1, "V"));
  korvel_.reset();
  // Limits up to 1e6: the clamped value stops moving and the loop ends.
  korvelAdmin().adjustBodyMeasures({{"V", 1e9}}, false);
  EXPECT_EQ(value("Trunk_2-posY"), 1e6);
  (void)admin;

  // A measure that moves on every pass but never arrives ends with error
  // 36 after the bound, and the transaction rolls back.
  writeMeasures(ValueXml("V", "Trunk_2-posY", true));
  korvel_.reset();
  set("Trunk_2-posY", 1);
  const std::vector<double> dims = anthroValues();
  ValueBodyMeasure::seen().clear();
  EXPECT_EQ(Error([&] {
              korvelAdmin().adjustBodyMeasures({{"V", 1e9}}, false);
            }),
            std::make_pair(120036L, std::string("V")));
  EXPECT_EQ(anthroValues(), dims);
  EXPECT_EQ(ValueBodyMeasure::seen().size(),
            static_cast<std::size_t>(2 + 1 + KorvelBodyMeasureAdmin::kMaxPasses));
}

TEST_F(AdjustTest, EffectiveRules) {
  writeRules(RuleXml(1, "A") + RuleXml(2, "B") + RuleXml(2, "Dropped") + RuleXml(3, "C") +
             "<MAdditionalRule><MCondition><MMeasure Name='X'/></MCondition><MAction>"
             "<MIgnore Name='A'/><MNewPriority Name='C' Priority='7'/></MAction></MAdditionalRule>"
             "<MAdditionalRule><MCondition><MMeasure Name='Y'/></MCondition><MAction>"
             "<MNewPriority Name='A' Priority='2'/></MAction></MAdditionalRule>");
  KorvelBodyMeasureAdmin& admin = korvelAdmin();
  auto names = [&](const KorvelBodyMeasureAdmin::MeasureMap& wanted) {
    std::string out;
    for (const auto& entry : admin.getEffectiveAdjustMeasures(wanted)) {
      out += std::to_string(entry.first) + entry.second.name + " ";
      EXPECT_EQ(entry.first, entry.second.priority);
    }
    return out;
  };
  EXPECT_EQ(names({}), "1A 2B 3C ");
  EXPECT_EQ(names({{"X", 1}}), "2B 7C ");
  // A's new priority is taken: A is dropped.
  EXPECT_EQ(names({{"Y", 1}}), "2B 3C ");
  EXPECT_EQ(names({{"X", 1}, {"Y", 1}}), "2B 7C ");
}

TEST_F(AdjustTest, CopiesAndGeometryScaling) {
  KorvelBodyMeasureAdmin& admin = korvelAdmin();
  std::unique_ptr<KorvelBodyMeasureAdmin> copy(admin.clone());
  EXPECT_EQ(copy->getAdjustMeasures().size(), 1u);
  // A copy has no manikin: copying it fails.
  EXPECT_EQ(Error([&] { delete copy->clone(); }).first, 110006);
  // Shoe sizes need the system's manikin; this one is a base manikin.
  EXPECT_EQ(Error([&] { admin.getShoeSize("EU", 0); }),
            std::make_pair(110006L, std::string("KorvelBodyMeasureAdmin::getKorvelManikin")));

  data_.write("GeometryScalingTable.xml",
              ModelXml("<BTable><MGeometryScalingEntry Bodypartlength='100' Fy='1' Fz='2'/>"
                       "<MOther/><MGeometryScalingEntry Bodypartlength='200' Fy='3' Fz='4'/>"
                       "</BTable>"));
  EXPECT_EQ(KorvelBodyMeasureAdmin::getGeometryScalingTable().size(), 2u);
  EXPECT_EQ(KorvelBodyMeasureAdmin::getGeometryScalingForLength(150).fy, 1);
  EXPECT_EQ(KorvelBodyMeasureAdmin::getGeometryScalingForLength(151).fz, 4);
  data_.write("GeometryScalingTable.xml", ModelXml("<BTable/>"));
  EXPECT_EQ(KorvelBodyMeasureAdmin::getGeometryScalingForLength(150).bodyPartLength, 0);
}

}  // namespace KORVEL_UNITY_ID
