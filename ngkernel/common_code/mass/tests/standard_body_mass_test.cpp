// The corrected masses of the installation's standard bodies (runtime/)
// through the kernel, at every row of their typology tables, against
// figures computed here from the published sources: the ANSUR II
// regression of body weight on waist circumference, stature and the ratio
// of sitting height to stature (Man, Woman), and the CDC 2000 median weight
// for age (Child).  The correction factor itself stays near 1: the skin's
// own volume is realistic.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ngkernel/common_code/anthropometry/korvel_body_measure_admin.h"
#include "ngkernel/common_code/anthropometry/seat_definition.h"
#include "ngkernel/common_code/mass/body_part_volume.h"
#include "ngkernel/common_code/mass/center_of_gravity.h"
#include "ngkernel/common_code/mass/cog_container.h"
#include "ngkernel/common_code/misc/korvel_manikin.h"
#include "ngkernel/common_code/skin/sliced_skin_body_part_volume.h"
#include "testsupport/kernel_installation.h"
#include "testsupport/standard_body_installation.h"

namespace KORVEL_UNITY_ID {

using NSCommonCode::COGContainer;
using NSCommonCode::NSSkin::SlicedSkinBodyPartVolume;
using NSKorvel::KorvelManikin;

struct Body {
  const char* gender;
  const char* table;
};

void PrintTo(const Body& body, std::ostream* os) { *os << body.gender; }

class StandardBodyMass : public ::testing::TestWithParam<Body> {
 protected:
  StandardBodyMass() { NSKorvel::SeatDefinition::resetSeatDefinitions(); }
  ~StandardBodyMass() override { NSKorvel::SeatDefinition::resetSeatDefinitions(); }

  void SetUp() override {
    manikin_ = std::make_unique<KorvelManikin>("M", GetParam().gender);
    for (auto* object : manikin_->getAttachedObjects()) {
      if (auto* found = dynamic_cast<COGContainer*>(object)) cog_ = found;
    }
    ASSERT_NE(cog_, nullptr);
    for (const auto* centre : cog_->getCenters()) {
      if (centre->getName() == "STE-COG") body_ = centre;
    }
    ASSERT_NE(body_, nullptr);
  }

  // The mass of the volumes at their file densities (factor 1), from the
  // weighted tetrahedra.
  double SkinMass() const {
    double mass = 0;
    for (const auto* volume : cog_->getVolumes()) {
      const auto& sliced = dynamic_cast<const SlicedSkinBodyPartVolume&>(*volume);
      double sum = 0;
      for (const auto* simplex : sliced.getSimplices()) {
        sum += sliced.getSimplexWeight(simplex) * simplex->getVolume();
      }
      mass += volume->getDensity() * sum / 1e6;
    }
    return mass;
  }

  // Adjusts the body to every row of its table; per row: (code, corrected
  // mass, skin mass, the row's measures).
  struct Measured {
    std::string code;
    double mass, skin;
    std::map<std::string, double> measures;
  };
  std::vector<Measured> MeasureEveryRow() {
    std::vector<Measured> out;
    for (const std::string& code : korvel_test::TypologyCodes(GetParam().table)) {
      const auto row = korvel_test::TypologyRow(GetParam().table, code);
      manikin_->getBMAdmin().adjustManikin(row);
      out.push_back({code, body_->getMass(), SkinMass(), row});
    }
    return out;
  }

  korvel_test::KernelInstallation installation_;
  std::unique_ptr<KorvelManikin> manikin_;
  COGContainer* cog_ = nullptr;
  const NSCommonCode::CenterOfGravity* body_ = nullptr;
};

// The adult tables' 45 rows: the mass within 10 % of the regression weight
// of the row's measures, within 5 % at the middle row "322", with a
// correction factor between 0.85 and 1.15.
class AdultMass : public StandardBodyMass {};
class ChildMass : public StandardBodyMass {};

TEST_P(AdultMass, FollowsTheWeightRegression) {
  const std::string gender = GetParam().gender;
  std::map<std::string, double> c;
  for (const auto& row : korvel_test::ReadSourceTable("ansur2_weight_regression.csv")) {
    if (row.at("gender") != gender) continue;
    for (const char* key :
         {"constant_kg", "kph_kg_per_1000mm", "tu_kg_per_1000mm", "stl_over_kph_kg"}) {
      c[key] = std::stod(row.at(key));
    }
  }
  ASSERT_EQ(c.size(), 4u);
  const auto rows = MeasureEveryRow();
  ASSERT_EQ(rows.size(), 45u);
  bool middle = false;
  for (const auto& r : rows) {
    const double kph = r.measures.at("KPH"), tu = r.measures.at("TU"), stl = r.measures.at("STL");
    const double weight = c["constant_kg"] + c["kph_kg_per_1000mm"] * kph / 1000 +
                          c["tu_kg_per_1000mm"] * tu / 1000 + c["stl_over_kph_kg"] * stl / kph;
    EXPECT_NEAR(r.mass, weight, 0.10 * weight) << r.code;
    EXPECT_GT(r.mass / r.skin, 0.85) << r.code;
    EXPECT_LT(r.mass / r.skin, 1.15) << r.code;
    if (r.code == "322") {
      middle = true;
      std::printf("%s row 322: mass %.2f kg (skin %.2f kg), regression weight %.2f kg (%+.1f %%)\n",
                  gender.c_str(), r.mass, r.skin, weight, 100 * (r.mass / weight - 1));
      EXPECT_NEAR(r.mass, weight, 0.05 * weight);
    }
  }
  EXPECT_TRUE(middle);
}

// Every child row (an age in months): the mass within 10 % of the mean of
// the CDC 2000 median weights of boys and girls of that age.
TEST_P(ChildMass, FollowsTheMedianWeightForAge) {
  std::map<std::string, double> weight;
  for (const auto& row : korvel_test::ReadSourceTable("cdc2000_child_weights.csv")) {
    weight[row.at("age_months")] = std::stod(row.at("weight_kg"));
  }
  const auto rows = MeasureEveryRow();
  ASSERT_EQ(rows.size(), 21u);
  for (const auto& r : rows) {
    ASSERT_EQ(weight.count(r.code), 1u) << r.code;
    EXPECT_NEAR(r.mass, weight[r.code], 0.10 * weight[r.code]) << r.code;
  }
}

const auto kName = [](const auto& info) { return std::string(info.param.gender); };
INSTANTIATE_TEST_SUITE_P(Installation, AdultMass,
                         ::testing::Values(Body{"Man", "Man18-70.typology"},
                                           Body{"Woman", "Woman18-70.typology"}),
                         kName);
INSTANTIATE_TEST_SUITE_P(Installation, ChildMass,
                         ::testing::Values(Body{"Child", "Child0-12.typology"}), kName);

}  // namespace KORVEL_UNITY_ID
