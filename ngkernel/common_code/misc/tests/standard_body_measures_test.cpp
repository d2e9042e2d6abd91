// The body measures of the standard bodies Man, Woman and Child on the
// repository's installation (runtime/): measured on the base body they give
// the typology's middle row, and adjusting a body to any row of its table
// reaches every measure of the row without driving a scale degree of
// freedom to a limit.
#include <gtest/gtest.h>
#include "korvel_source_dir.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "ngkernel/common_code/anthropometry/korvel_body_measure_admin.h"
#include "ngkernel/common_code/anthropometry/seat_definition.h"
#include "ngkernel/common_code/misc/korvel_manikin.h"
#include "ngkernel/model_foundation/base_mechanisms/math/degree_of_freedom.h"
#include "ngkernel/model_foundation/inner_model/body_point.h"
#include "ngkernel/model_foundation/manikin/basic_manikin.h"
#include "testsupport/kernel_installation.h"
#include "testsupport/standard_body_installation.h"

namespace KORVEL_UNITY_ID {

using namespace NSModelFoundation;
using NSKorvel::KorvelBodyMeasureAdmin;
using NSKorvel::KorvelManikin;
using MeasureMap = KorvelBodyMeasureAdmin::MeasureMap;

const std::string kRuntime = std::string(KORVEL_SOURCE_DIR) + "/runtime";

MeasureMap TypologyRow(const std::string& file, const std::string& code) {
  return korvel_test::TypologyRow(file, code);
}

// Circumferences carry a "U" in front or are the waist ("TU").
bool IsCircumference(const std::string& name) { return name == "TU" || name[0] == 'U'; }

struct Body {
  const char* gender;
  const char* table;
  const char* base_row;
};

// Every row of the body's table in the file's order (the adult tables from
// "111" to "533", the child table from 24 to 144 months).
std::vector<std::string> Rows(const Body& body) { return korvel_test::TypologyCodes(body.table); }

void PrintTo(const Body& body, std::ostream* os) { *os << body.gender; }

// World position of a body point.
Point3d World(const BasicManikin& manikin, const std::string& point) {
  return manikin.findRef<BodyPoint>(point).getWorldCoordinates();
}

class StandardBodyMeasures : public ::testing::TestWithParam<Body> {
 protected:
  StandardBodyMeasures() { NSKorvel::SeatDefinition::resetSeatDefinitions(); }
  ~StandardBodyMeasures() override { NSKorvel::SeatDefinition::resetSeatDefinitions(); }

  void SetUp() override {
    if (!std::ifstream(kRuntime + "/data/mass/" + std::string(GetParam().gender) +
                       "MassDefinition.def")) {
      GTEST_SKIP() << "no mass definition installed";
    }
    manikin_ = std::make_unique<KorvelManikin>("M", GetParam().gender);
  }

  KorvelBodyMeasureAdmin& admin() { return manikin_->getBMAdmin(); }

  korvel_test::KernelInstallation installation_;
  std::unique_ptr<KorvelManikin> manikin_;
};

TEST_P(StandardBodyMeasures, BaseBodyGivesTheMiddleRow) {
  const MeasureMap row = TypologyRow(GetParam().table, GetParam().base_row);
  ASSERT_GE(row.size(), 21u);
  for (const auto& [name, wanted] : row) {
    const double value = admin().getBodyMeasureValue(name, true);
    if (IsCircumference(name)) {
      EXPECT_NEAR(value, wanted, 0.01 * wanted) << name;
    } else {
      EXPECT_NEAR(value, wanted, 1.0) << name;
    }
  }
  // The two measures on the skeleton only exist and are positive.
  for (const char* name : {"LKOH", "LHALS"}) {
    EXPECT_GT(admin().getBodyMeasureValue(name, true), 50.0) << name;
  }
}

TEST_P(StandardBodyMeasures, AdjustmentReachesEveryRowWithinTheLimits) {
  const std::vector<std::string> rows = Rows(GetParam());
  ASSERT_GE(rows.size(), 21u);
  for (const std::string& code : rows) {
    const MeasureMap row = TypologyRow(GetParam().table, code);
    ASSERT_GE(row.size(), 21u) << code;
    admin().adjustManikin(row);
    for (const auto& [name, wanted] : row) {
      EXPECT_NEAR(admin().getBodyMeasureValue(name, true), wanted, 0.1) << code << " " << name;
    }
    for (auto it = manikin_->begin<DegreeOfFreedom>(); it != manikin_->end<DegreeOfFreedom>();
         ++it) {
      if (it->getType() != DegreeOfFreedom::kAnthropometry) continue;
      const double v = it->getCurrentValue();
      double lower = 0.0;
      double upper = 0.0;
      it->getLimits(lower, upper);
      EXPECT_GT(v, lower + 1e-9) << code << " " << it->getName();
      EXPECT_LT(v, upper - 1e-9) << code << " " << it->getName();
    }
    // The left side follows the right: joints, the adjusted rings and the
    // rings the smoothing carries along.
    for (const char* right :
         {"GELR", "GHAR", "PMSR", "PDSR", "GKNR", "GSPR", "PFSR", "OAR_1_5", "OAR_2_5", "UAR_0_5",
          "UAR_1_5", "OSR_0_5", "OSR_1_5", "USR_1_5", "USR_2_5", "FBR_0_5", "FBR_1_5"}) {
      std::string left(right);
      left[left.find('R')] = 'L';
      const Point3d r = World(*manikin_, right);
      const Point3d l = World(*manikin_, left);
      EXPECT_NEAR(l.x(), r.x(), 1e-6) << code << " " << right;
      EXPECT_NEAR(l.y(), -r.y(), 1e-6) << code << " " << right;
      EXPECT_NEAR(l.z(), r.z(), 1e-6) << code << " " << right;
    }
  }
}

// After an adjustment to a large body the rings the measures leave free
// follow the adjusted ones: the ring across the elbow gap takes the forearm
// ring's value, the hip ring's front its breadth, the rings between two
// adjusted rings (or between an adjusted ring and an unchanged one at the
// next joint) lie between their values, and the left side takes the right
// side's.
TEST_P(StandardBodyMeasures, SmoothingCarriesTheAdjustedRingsToTheirNeighbours) {
  const Body& body = GetParam();
  admin().adjustManikin(TypologyRow(body.table, Rows(body).back()));
  auto value = [&](const std::string& dof) {
    return manikin_->findRef<DegreeOfFreedom>(dof).getCurrentValue();
  };
  for (const char* direction : {"-posY", "-negY", "-posZ", "-negZ"}) {
    const std::string d(direction);
    ASSERT_NE(value("UAR_0" + d), 1.0) << d;
    EXPECT_DOUBLE_EQ(value("OAR_2" + d), value("UAR_0" + d)) << d;
    EXPECT_DOUBLE_EQ(value("OHW_1" + d), value("KO_0" + d)) << d;
    // (ring between, first end, second end)
    const char* between[][3] = {{"OSR_1", "OSR_0", "USR_1"},
                                {"OSR_2", "OSR_0", "USR_1"},
                                {"USR_0", "OSR_0", "USR_1"},
                                {"USR_2", "USR_1", "USR_3"},
                                {"UAR_1", "UAR_0", "UAR_2"}};
    for (const auto& b : between) {
      const double lo = std::min(value(b[1] + d), value(b[2] + d));
      const double hi = std::max(value(b[1] + d), value(b[2] + d));
      EXPECT_NE(value(b[0] + d), 1.0) << b[0] << d;
      EXPECT_GE(value(b[0] + d), lo - 1e-12) << b[0] << d;
      EXPECT_LE(value(b[0] + d), hi + 1e-12) << b[0] << d;
      std::string left(b[0]);
      left[left.find('R')] = 'L';
      EXPECT_DOUBLE_EQ(value(left + d), value(b[0] + d)) << left << d;
    }
  }
  // The hip ring's front, which no measure takes, follows its breadth.
  EXPECT_NE(value("BEC_0-posZ"), 1.0);
  EXPECT_DOUBLE_EQ(value("BEC_0-negY"), value("BEC_0-posZ"));
  // The other fingers follow the middle finger.
  for (const char* finger : {"DG2R-sx", "ZG2R-sx", "RG2R-sx", "KG2R-sx", "ZG2L-sx"}) {
    EXPECT_DOUBLE_EQ(value(finger), value("MG2R-sx")) << finger;
  }
  EXPECT_NE(value("MG2R-sx"), 1.0);
}

INSTANTIATE_TEST_SUITE_P(Installation, StandardBodyMeasures,
                         ::testing::Values(Body{"Man", "Man18-70.typology", "322"},
                                           Body{"Woman", "Woman18-70.typology", "322"},
                                           Body{"Child", "Child0-12.typology", "84"}),
                         [](const auto& info) { return std::string(info.param.gender); });

}  // namespace KORVEL_UNITY_ID
