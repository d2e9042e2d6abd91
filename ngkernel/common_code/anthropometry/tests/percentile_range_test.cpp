// Percentile ranges: the limits against Boost.Math's normal quantile, the
// share bounds, the table keyed by point and coordinate, re-reading on a
// change of gender, and the errors.
#include "ngkernel/common_code/anthropometry/percentile_range.h"

#include <gtest/gtest.h>

#include <boost/math/distributions/normal.hpp>
#include <functional>
#include <memory>
#include <string>

#include "ngkernel/model_foundation/base_mechanisms/io/kernel_keys.h"
#include "ngkernel/model_foundation/inner_model/korvel_exception.h"
#include "ngkernel/model_foundation/manikin/tests/manikin_test_support.h"
#include "testsupport/kernel_installation.h"
#include "testsupport/scoped_env.h"

namespace KORVEL_UNITY_ID {

using namespace NSKorvel;
using NSModelFoundation::BasicManikin;

// Gives the exception's own number without the offset of 90000, and 0 when f ends normally.
// Exceptions of other types pass through and fail the test.
long Error(const std::function<void()>& f) {
  try {
    f();
  } catch (const KorvelException& e) {
    return e.getErrorNum() - 90000;
  }
  return 0;
}

TEST(PercentileLimits, MatchTheNormalQuantile) {
  korvel_test::KernelInstallation installation;  // the messages of the errors
  // The share lies in the middle, with half of the rest on each side: 0.9 leaves 0.05 below and
  // above, so mean 12.5 and deviation 3.25 give about 7.154 and 17.846.
  for (double share : {0.5, 0.6, 0.8, 0.9, 0.95, 0.99}) {
    SCOPED_TRACE(share);
    const double mean = 12.5, deviation = 3.25;
    const boost::math::normal normal(mean, deviation);
    double lo = 0, hi = 0;
    PercentileRangeCalcLimits(lo, hi, share, mean, deviation);
    EXPECT_NEAR(lo, boost::math::quantile(normal, (1 - share) / 2), 1e-9);
    EXPECT_NEAR(hi, boost::math::quantile(normal, 1 - (1 - share) / 2), 1e-9);
  }
  // The symmetric interval of share 0.9 of N(0, 1).
  double lo = 0, hi = 0;
  PercentileRangeCalcLimits(lo, hi, 0.9, 0, 1);
  EXPECT_NEAR(lo, -1.6448536269514722, 1e-12);
  EXPECT_NEAR(hi, 1.6448536269514722, 1e-12);
  // A deviation of 0 has no quantile.
  EXPECT_EQ(Error([&] { PercentileRangeCalcLimits(lo, hi, 0.9, 0, 0); }), 88);
  for (double share : {0.0, 1.0, -0.5, 1.5}) {
    // Starting from 7 shows that both limits are set to 0 before the error is thrown. The bounds 0
    // and 1 are themselves outside the permitted range.
    double lo = 7, hi = 7;
    EXPECT_EQ(Error([&] { PercentileRangeCalcLimits(lo, hi, share, 0, 1); }), 87);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 0);
  }
}

// Supplies a manikin and a PercentileRange.def of its own. The table read from it is shared state,
// so it is reset before and after each test.
class PercentileRangeTest : public ::testing::Test {
 protected:
  PercentileRangeTest()
      : installation_(ini_dir_.write("korvelng.ini", "RUNTIME \"" + korvel_test::SourceDir() +
                                                         "/runtime\"\nERR_MSG \"$RUNTIME/msg\"\n"
                                                         "MODEL_DEFINITION \"" +
                                                         data_.path() + "\"\n")),
        manikin_(NSModelFoundation::manikin_testing::MakeManikin()) {
    PercentileRangeReset();
    setGender("Man");
    write(
        "<MPercentileRange PointName='Head' CoordType='-z' Variance='2'/>"
        "<MPercentileRange PointName='Head' CoordType='-z' Variance='9'/>"
        "<MPercentileRange PointName='InnerModel.LAnkle' CoordType='-x' Variance='1'/>"
        "<MPercentileRange PointName='Nowhere' CoordType='-y' Variance='1'/>"
        "<MPercentileRange PointName='Head' CoordType='z' Variance='1'/>"
        "<MOther PointName='Head' CoordType='-y' Variance='1'/>");
  }
  ~PercentileRangeTest() override { PercentileRangeReset(); }
  // Replaces only the file; a table that has already been read stays in use until the gender
  // changes.
  void write(const std::string& members) {
    data_.write("PercentileRange.def",
                "<KORVELModelNode><VersionInfoNode VERSION='0' REVISION='0' PATCHLVL='0'/>"
                "<BTable>" +
                    members + "</BTable></KORVELModelNode>");
  }
  void setGender(const std::string& gender) {
    manikin_->getAttrList().addAttribute(
        new NSModelFoundation::StringAttr(NSModelFoundation::kAttrGender, gender), true);
  }

  // Members are initialised in this order: the installation's ini file names the path of data_, so
  // both directories must be declared before installation_, and the manikin is made once that is
  // in place.
  korvel_test::TempDir ini_dir_;
  korvel_test::TempDir data_;
  korvel_test::KernelInstallation installation_;
  std::unique_ptr<BasicManikin> manikin_;
};

TEST_F(PercentileRangeTest, RangesAroundThePointsCoordinate) {
  const PercRangeTable& table = PercentileRangeGetInfo(*manikin_);
  // Six elements give four keys, formed by joining point name and coordinate type: the second
  // "Head-z" is a duplicate and MOther is skipped. Neither the point nor the type is checked on
  // reading, so "Nowhere-y" and "Headz" count too.
  EXPECT_EQ(table.size(), 4u);
  EXPECT_EQ(table.at("Head-z").variance, 2);  // the first of a key
  double lo = 0, hi = 0;
  PercentileRangeCalcCoordRange(*manikin_, "Head-z", 0.9, lo, hi);
  const double z = manikin_->getWorldCoordinates("Head").z();
  // The stored value is used directly as the deviation: 2 * 1.64485 gives a half width of about
  // 3.29.
  EXPECT_NEAR(lo, z - 2 * 1.6448536269514722, 1e-8);
  EXPECT_NEAR(hi, z + 2 * 1.6448536269514722, 1e-8);
  PercentileRangeCalcCoordRange(*manikin_, "InnerModel.LAnkle-x", 0.5, lo, hi);
  // The range is symmetric, so its middle is the coordinate itself, and the point name with the
  // prefix "InnerModel." leads to the same point as the plain one.
  EXPECT_NEAR((lo + hi) / 2, manikin_->getWorldCoordinates("LAnkle").x(), 1e-12);

  // No row exists for "Head-y". "Nowhere-y" has a row but no point, and ends with the same number;
  // "Headz" has a row but no dash to split at.
  EXPECT_EQ(Error([&] { PercentileRangeCalcCoordRange(*manikin_, "Head-y", 0.9, lo, hi); }), 35);
  EXPECT_EQ(Error([&] { PercentileRangeCalcCoordRange(*manikin_, "Nowhere-y", 0.9, lo, hi); }), 35);
  EXPECT_EQ(Error([&] { PercentileRangeCalcCoordRange(*manikin_, "Headz", 0.9, lo, hi); }), 89);
  EXPECT_EQ(Error([&] { PercentileRangeCalcCoordRange(*manikin_, "Head-z", 1, lo, hi); }), 87);
}

TEST_F(PercentileRangeTest, ReadAgainOnlyOnAChangeOfGender) {
  EXPECT_EQ(PercentileRangeGetInfo(*manikin_).size(), 4u);
  write("<MPercentileRange PointName='Head' CoordType='-x' Variance='1'/>");
  // The file now holds one row, but the gender is unchanged, so the table of four is returned.
  EXPECT_EQ(PercentileRangeGetInfo(*manikin_).size(), 4u);
  setGender("Woman");
  EXPECT_EQ(PercentileRangeGetInfo(*manikin_).size(), 1u);
  // A manikin with the empty gender, asked first, finds the empty table.
  PercentileRangeReset();
  // After the reset the empty gender counts as no change, so the file is not read and "Head-x" is
  // missing although it is written there.
  setGender("");
  EXPECT_TRUE(PercentileRangeGetInfo(*manikin_).empty());
  double lo = 0, hi = 0;
  EXPECT_EQ(Error([&] { PercentileRangeCalcCoordRange(*manikin_, "Head-x", 0.9, lo, hi); }), 35);
}

}  // namespace KORVEL_UNITY_ID
