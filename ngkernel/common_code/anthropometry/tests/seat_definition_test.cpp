// Seat definitions: the H-point coordinates with and without corpulence
// adjustment, reading and saving, and the life cycle of user-defined seats
// in the master list of seats.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ngkernel/common_code/anthropometry/corpulence_adj_params.h"
#include "ngkernel/common_code/anthropometry/seat_definition.h"
#include "ngkernel/common_code/mass/tests/mass_fixture.h"
#include "ngkernel/model_foundation/inner_model/korvel_exception.h"
#include "ngkernel/model_foundation/inner_model/tests/body_test_support.h"
#include "testsupport/model_error.h"

namespace KORVEL_UNITY_ID {

using namespace mass_testing;
using NSKorvel::SeatDefinition;
using NSKorvel::UserDefinedSeat;

// Writes seat files and a corpulence table into the fixture's data directory, has SeatDefinition
// read them, and compares coordinates, error numbers and the master list with expected values. The
// definitions are reached through static functions and so are shared by the whole process. A test
// that writes or changes files therefore resets the definitions before they are looked up again.
// User-defined seats enter and leave the same shared list as they are built and deleted. Failures
// are compared as numbers, where 0 means that no KorvelException was thrown.
long KorvelError(const std::function<void()>& f) {
  try {
    f();
  } catch (const KorvelException& e) {
    return e.getErrorNum();
  }
  return 0;
}

// One "Params" element of a seat file from its attribute text.
std::string Params(const std::string& attributes) {
  // The gender is fixed to Man, so a seat built from this element alone has no data for another
  // gender. CalculationErrors uses that to provoke error 90001 with "Woman". The attributes are
  // pasted in as they are and need their own quotes.
  return "<MParams Gender='Man' " + attributes + "/>";
}
// Both stored axes are constant: tangent 10, normal -20. BodyMeasure is given although nothing is
// regressed on it, because a seat file without that attribute fails to read, as the seat "Broken"
// shows.
const char kFixed[] =
    "TangentFixed='1' NormalFixed='1' BodyMeasure='KPH' TangentLocation='10' NormalLocation='-20'";

// Builds a table whose Man entry has the offsets 5 and 15 and the given bounds. The Woman entry
// carries offsets of 100, so picking the wrong gender would move the normal coordinate far outside
// the tolerance.
std::string Corpulence(double bmi_lower, double bmi_upper, double w1, double w2) {
  std::ostringstream out;
  // Seventeen significant digits bring a double back unchanged from its text.
  out.precision(17);
  out << "<BCorpulenceAdjParams><MParams Gender='Woman'><MYParams BMILower='1' BMIUpper='2' "
         "OffsetLower='100' OffsetUpper='100'/><MXParams W1='1' W2='2'/></MParams>"
      << "<MParams Gender='Man'><MYParams BMILower='" << bmi_lower << "' BMIUpper='" << bmi_upper
      << "' OffsetLower='5' OffsetUpper='15'/><MXParams W1='" << w1 << "' W2='" << w2
      << "'/></MParams></BCorpulenceAdjParams>";
  return ModelXml(out.str());
}

// Holds the measures the expected values are computed from. Seats written through writeSeat add up
// in the master file, so a test can hold several at once.
class SeatDefinitionTest : public MassFixture {
 protected:
  SeatDefinitionTest() {
    // Definitions left by an earlier test in the same process would otherwise be found in place of
    // the files this test writes.
    SeatDefinition::resetSeatDefinitions();
    stl_ = admin().getBodyMeasureValue("STL", true);
    kph_ = admin().getBodyMeasureValue("KPH", true);
    tu_ = admin().getBodyMeasureValue("TU", true);
  }
  // Runs before the base fixture is destroyed, so no definition read from this test's files stays
  // behind for the next one.
  ~SeatDefinitionTest() override { SeatDefinition::resetSeatDefinitions(); }

  // A seat named `name` with the given "Params" elements, listed in the
  // master file together with the seats written before.
  void writeSeat(const std::string& name, const std::string& params) {
    // The master file is rewritten whole each time, so the names written before have to be kept
    // and repeated.
    names_ += name + "\n";
    data_.write("Master", names_);
    data_.write(name + ".seat",
                ModelXml("<BSeatDefinition Name='" + name + "'>" + params + "</BSeatDefinition>"));
  }
  // The body mass whose body mass index is `bmi`.
  double massFor(double bmi) const { return bmi * (kph_ / 1000) * (kph_ / 1000); }

  std::string names_;
  // Body measures of the fixture manikin. kph_ also serves as the body height in massFor, which
  // divides it by 1000 before squaring.
  double stl_ = 0, kph_ = 0, tu_ = 0;
};

TEST_F(SeatDefinitionTest, LocalCoordinatesWithAndWithoutCorpulenceAdjustment) {
  // The expected values below are worked out for TU = 20, so any other value would make them
  // meaningless.
  ASSERT_NEAR(tu_, 20.0, 1e-12);
  struct Case {
    const char* what;
    std::string params;
    bool adjust;
    std::string corpulence;  // empty: no file
    double bmi;
    // Tangent, normal and third coordinate. The third is 0 in every case.
    std::vector<double> expected;
  };
  // With TU = 20 the tangent is 0.5 * 20 + 3 = 13 and the normal is the fixed 7. These are the
  // unadjusted values the later cases start from.
  const std::string on_tu =
      "TangentFixed='0' NormalFixed='1' BodyMeasure='TU' TangentFixedCoeff='3' "
      "TangentLinearCoeff='0.5' NormalLocation='7'";
  // W1 and W2 lie far above TU = 20, so the tangent stays at 13 and only the normal offset shows.
  // That offset runs linearly from 5 at BMI 20 to 15 at BMI 30 and goes on beyond: BMI 35 gives
  // 20, and 7 - 20 = -13.
  const std::string at_bounds = Corpulence(20, 30, 100, 200);
  const double stl = stl_;
  // Between W1 and W2 the tangent follows w - d * s + d * s * s / 2 with d = w - a. For W1 = 10
  // and W2 = 30, w = 8, a = 18, d = -10 and s = (20 - 10) / (30 - 10) = 0.5, which gives 8 + 5 -
  // 1.25 = 11.75. From W2 on it is the mean of w and a, up to W1 the plain regression. The two
  // normal slopes, 2e-5 and 5e-6, lie on either side of the limit up to which a normal counts as
  // flat.
  const Case cases[] = {
      {"fixed axes", kFixed, false, at_bounds, 20, {10, -20, 0}},
      {"regression",
       "TangentFixed='0' NormalFixed='0' BodyMeasure='STL' TangentFixedCoeff='3' "
       "TangentLinearCoeff='0.5' NormalFixedCoeff='-1' NormalLinearCoeff='0.25'",
       false,
       "",
       20,
       {0.5 * stl + 3, 0.25 * stl - 1, 0}},
      {"switched off", on_tu, false, at_bounds, 20, {13, 7, 0}},
      {"tangent on another measure",
       "TangentFixed='0' NormalFixed='1' BodyMeasure='STL' TangentFixedCoeff='3' "
       "TangentLinearCoeff='0.5' NormalLocation='7'",
       true,
       at_bounds,
       20,
       {0.5 * stl + 3, 7, 0}},
      {"normal too steep",
       "TangentFixed='0' NormalFixed='0' BodyMeasure='TU' TangentFixedCoeff='3' "
       "TangentLinearCoeff='0.5' NormalFixedCoeff='7' NormalLinearCoeff='2e-5'",
       true,
       at_bounds,
       20,
       {13, 7 + 20 * 2e-5, 0}},
      {"normal flat enough",
       "TangentFixed='0' NormalFixed='0' BodyMeasure='TU' TangentFixedCoeff='3' "
       "TangentLinearCoeff='0.5' NormalFixedCoeff='7' NormalLinearCoeff='5e-6'",
       true,
       at_bounds,
       20,
       {13, 7 + 20 * 5e-6 - 5, 0}},
      {"no file", on_tu, true, "", 20, {13, 7, 0}},
      {"BMI at the lower bound", on_tu, true, at_bounds, 20, {13, 2, 0}},
      {"BMI at the upper bound", on_tu, true, at_bounds, 30, {13, -8, 0}},
      {"BMI beyond the bounds", on_tu, true, at_bounds, 35, {13, -13, 0}},
      // TU = 20.  w and a are the tangent at W1 and W2.
      {"TU at W1", on_tu, true, Corpulence(20, 30, 20, 40), 20, {13, 2, 0}},
      {"TU at W2", on_tu, true, Corpulence(20, 30, 10, 20), 20, {(8.0 + 13.0) / 2, 2, 0}},
      {"TU between", on_tu, true, Corpulence(20, 30, 10, 30), 20, {8 + 5 - 1.25, 2, 0}},
      {"TU beyond W2", on_tu, true, Corpulence(20, 30, 5, 10), 20, {(5.5 + 8) / 2, 2, 0}},
      {"TU below W1", on_tu, true, Corpulence(20, 30, 30, 40), 20, {13, 2, 0}},
      // Reference values without a slope: no adjustment for the gender.
      {"BMI bounds equal", on_tu, true, Corpulence(25, 25, 10, 30), 20, {13, 7, 0}},
      {"W1 equal to W2", on_tu, true, Corpulence(20, 30, 20, 20), 20, {13, 7, 0}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh name for each case keeps its seat apart from those already listed in the master
    // file.
    const std::string name = "S" + std::to_string(n++);
    writeSeat(name, Params(c.params));
    if (c.corpulence.empty()) {
      // An earlier case may have left a table behind, and "no file" has to mean that there is
      // none.
      std::remove(data_.file("CorpulenceAdjParams").c_str());
    } else {
      data_.write("CorpulenceAdjParams", c.corpulence);
    }
    // Comes after both files are written, so that the lookup below reads the new seat and the new
    // table.
    SeatDefinition::resetSeatDefinitions();
    // The switch is static and belongs to no single seat, so each case sets it explicitly.
    SeatDefinition::doCorpulenceAdjustment(c.adjust);
    const std::vector<double> coords =
        SeatDefinition::findRef(name).calcLocalCoords(admin(), "Man", massFor(c.bmi));
    // Stops the test before the loop indexes a vector that is too short.
    ASSERT_EQ(coords.size(), 3u);
    for (int axis = 0; axis < 3; ++axis) EXPECT_NEAR(coords[axis], c.expected[axis], 1e-9) << axis;
  }
  // Both branches agree at W2.
  const double s = 1.0, w = 8, d = 8 - 13;
  // At W2 s is 1, so the curve gives 8 + 5 - 2.5 = 10.5, which equals the mean (8 + 13) / 2. The
  // tangent therefore has no jump where the branches meet.
  EXPECT_DOUBLE_EQ(w - d * s + d * s * s / 2, (8.0 + 13.0) / 2);
}

TEST_F(SeatDefinitionTest, CalculationErrors) {
  // "XYZ" is no measure of the manikin. The seat still reads without trouble, and the error comes
  // only when the regression needs the value.
  writeSeat("Odd", Params("TangentFixed='0' NormalFixed='1' BodyMeasure='XYZ' "
                          "TangentFixedCoeff='3' TangentLinearCoeff='0.5' NormalLocation='7'"));
  writeSeat("Plain", Params("TangentFixed='0' NormalFixed='1' BodyMeasure='TU' "
                            "TangentFixedCoeff='3' TangentLinearCoeff='0.5' NormalLocation='7'"));
  EXPECT_EQ(
      KorvelError([&] { SeatDefinition::findRef("Odd").calcLocalCoords(admin(), "Man", 70); }),
      90004);
  EXPECT_EQ(
      KorvelError([&] { SeatDefinition::findRef("Plain").calcLocalCoords(admin(), "Woman", 70); }),
      90001);
  // An unknown gender is refused even by the plain query, not only by the calculation.
  EXPECT_EQ(KorvelError([&] { SeatDefinition::findRef("Plain").isFixed("Child", 0); }), 90001);
  EXPECT_EQ(KorvelError([&] { SeatDefinition::findRef("Nope"); }), 90003);
  // find reports an unknown seat with a null pointer, while findRef throws 90003 for the same
  // name.
  EXPECT_EQ(SeatDefinition::find("Nope"), nullptr);

  // A body height of 0 in the body mass index.
  data_.write("CorpulenceAdjParams", Corpulence(20, 30, 10, 30));
  SeatDefinition::doCorpulenceAdjustment(true);
  // KPH runs from the point Head to itself and so has length 0. TU is a proper distance, so the
  // regression itself can be worked out and the failure comes from the height.
  data_.write("zero.def", ModelXml("<BBodyMeasureAdmin>" + MeasureXml("KPH", "Head", "Head") +
                                   MeasureXml("TU", "HipL", "HipR") + "</BBodyMeasureAdmin>"));
  BodyMeasureAdmin zero(*manikin_, data_.file("zero.def"));
  EXPECT_EQ(KorvelError([&] { SeatDefinition::findRef("Plain").calcLocalCoords(zero, "Man", 70); }),
            90004);
  // A seat file that lacks an attribute fails to read.
  writeSeat("Broken", Params("TangentFixed='1' NormalFixed='1' TangentLocation='1' "
                             "NormalLocation='2'"));
  // Makes the master list be read again, now with "Broken" in it.
  SeatDefinition::resetSeatDefinitions();
  EXPECT_NE(korvel_test::AnyErrorOf([&] { SeatDefinition::find("Broken"); }), -1);
}

TEST_F(SeatDefinitionTest, EditingSavingAndUserDefinedSeats) {
  writeSeat("B", Params(kFixed));
  // Written after "B" but listed before it below, which shows that the names come back sorted and
  // not in file order.
  writeSeat("A", Params(kFixed) + "<MParams Gender='Woman' " + std::string(kFixed + 0) + "/>");
  EXPECT_EQ(SeatDefinition::getSeatDefinitions(), (std::vector<std::string>{"A", "B"}));
  SeatDefinition& original = SeatDefinition::findRef("A");
  // The start values differ from anything the call should store, so a value left unwritten would
  // be noticed.
  std::string measure = "?";
  double linear = 1, constant = 1;
  original.getLocalCoordRegression("Man", 0, linear, constant, measure);
  // Both stored axes fixed: the measure name is cleared.
  EXPECT_EQ(measure, "");
  // The seat file holds only tangent and normal. The third axis counts as fixed without being
  // stored.
  EXPECT_TRUE(original.isFixed("Man", 2));
  EXPECT_EQ(original.getFixedLocalCoord("Woman", 1), -20);

  // The constructor enters the new seat into the master list, and deleting it takes the entry out
  // again. That is why it is made with new and deleted by hand below.
  auto* copy = new UserDefinedSeat("Copy", original);
  EXPECT_EQ(SeatDefinition::find("Copy"), copy);
  EXPECT_TRUE(SeatDefinition::isUserDefinedSeat("Copy"));
  EXPECT_EQ(SeatDefinition::getSeatDefinitions(), (std::vector<std::string>{"A", "B", "Copy"}));
  EXPECT_EQ(copy->getFixedLocalCoord("Man", 0), 10);

  NSModelFoundation::testing_support::Recorder recorder;
  recorder.listenTo(*copy, {&SeatDefinition::kSeatModified});
  copy->setLocalCoordRegression("Man", 0, 0.5, 3, "TU");
  // Changes the measure of the tangent as well: axis 0 was set with "TU" just before and reports
  // "STL" afterwards, with its own coefficients kept.
  copy->setLocalCoordRegression("Man", 1, 0, 7, "STL");
  copy->setFixedLocalCoord("Woman", 1, 4);
  // One signal for each of the three setter calls, whether an axis is regressed or fixed.
  EXPECT_EQ(recorder.count(SeatDefinition::kSeatModified), 3);
  // One measure for every regressed axis.
  copy->getLocalCoordRegression("Man", 0, linear, constant, measure);
  EXPECT_EQ(measure, "STL");
  EXPECT_EQ(linear, 0.5);
  EXPECT_EQ(constant, 3);
  EXPECT_EQ(copy->getFixedLocalCoord("Woman", 1), 4);
  // The original is untouched.
  EXPECT_TRUE(original.isFixed("Man", 0));

  // Round trip through a model file; a seat read back is user-defined but
  // not in the master list.
  std::string text;
  NSModelFoundation::ModelFile(text, NSModelFoundation::ModelFile::StringIO)
      .save(*copy, NSModelFoundation::ModelFile::Plain);
  // The text can be searched because the seat was saved in plain form.
  EXPECT_NE(text.find("UserDefinedSeat"), std::string::npos);
  // The copy has to go before the text is read back, so that the checks on the name "Copy" speak
  // of the restored seat alone.
  delete copy;
  EXPECT_EQ(SeatDefinition::find("Copy"), nullptr);
  EXPECT_FALSE(SeatDefinition::isUserDefinedSeat("Copy"));
  std::unique_ptr<NSModelFoundation::Storable> read(
      NSModelFoundation::ModelFile(text, NSModelFoundation::ModelFile::StringIO).create(nullptr));
  auto* back = dynamic_cast<UserDefinedSeat*>(read.get());
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(SeatDefinition::isUserDefinedSeat("Copy"));
  EXPECT_EQ(SeatDefinition::find("Copy"), nullptr);
  back->getLocalCoordRegression("Man", 1, linear, constant, measure);
  EXPECT_FALSE(back->isFixed("Man", 1));
  EXPECT_EQ(constant, 7);
  EXPECT_EQ(measure, "STL");
  // The tangent was set on "TU" but is worked out with STL, the one measure the Man entry holds
  // after the second setter call.
  EXPECT_EQ(back->calcLocalCoords(admin(), "Man", 70), (std::vector<double>{0.5 * stl_ + 3, 7, 0}));
  read.reset();
  EXPECT_FALSE(SeatDefinition::isUserDefinedSeat("Copy"));

  // A regressed third axis cannot be saved, even with zero coefficients.
  UserDefinedSeat third("Third", original);
  // This seat lives to the end of the test, which is why "Third" still appears in the last list.
  third.setLocalCoordRegression("Man", 2, 0, 0, "TU");
  EXPECT_EQ(KorvelError([&] {
              NSModelFoundation::ModelFile(text, NSModelFoundation::ModelFile::StringIO)
                  .save(third, NSModelFoundation::ModelFile::Plain);
            }),
            90005);

  // A user-defined seat under the name of another definition (read back
  // from a file) leaves that definition's entry alone when it goes; the
  // name stays user-defined once, and goes with the seat.
  std::string named_a = ModelXml("<BUserDefinedSeat><BSeatDefinition Name='A'>" + Params(kFixed) +
                                 "</BSeatDefinition></BUserDefinedSeat>");
  auto* twin = dynamic_cast<UserDefinedSeat*>(
      NSModelFoundation::ModelFile(named_a, NSModelFoundation::ModelFile::StringIO)
          .create(nullptr));
  auto* triplet = dynamic_cast<UserDefinedSeat*>(
      NSModelFoundation::ModelFile(named_a, NSModelFoundation::ModelFile::StringIO)
          .create(nullptr));
  // Both have to be alive together, since what follows depends on two seats sharing the name "A".
  ASSERT_TRUE(twin && triplet);
  EXPECT_TRUE(SeatDefinition::isUserDefinedSeat("A"));
  delete twin;
  EXPECT_EQ(SeatDefinition::find("A"), &original);
  EXPECT_FALSE(SeatDefinition::isUserDefinedSeat("A"));
  delete triplet;
  EXPECT_EQ(SeatDefinition::find("A"), &original);

  // A copy cannot take a name that holds another definition.
  EXPECT_EQ(korvel_test::ErrorOf([&] { UserDefinedSeat clash("A", original); }), 60);
  EXPECT_EQ(SeatDefinition::find("A"), &original);

  // A definition deleted by its user is read again on the next find.
  delete &original;
  // `original` refers to a deleted object from here on and must not be used. The new definition
  // comes from the file A.seat, hence the tangent 10.
  SeatDefinition* again = SeatDefinition::find("A");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->getFixedLocalCoord("Man", 0), 10);
  EXPECT_EQ(SeatDefinition::getSeatDefinitions(), (std::vector<std::string>{"A", "B", "Third"}));
}

TEST_F(SeatDefinitionTest, CorpulenceParametersFile) {
  NSKorvel::CorpulenceAdjParams none;
  // A missing table is no error; it just yields no parameters for the gender.
  EXPECT_EQ(none.getParams("Man"), nullptr);
  data_.write("CorpulenceAdjParams", "<KORVELModelNode><VersionInfoNode");
  NSKorvel::CorpulenceAdjParams broken;
  // The truncated XML is swallowed in the same way, so a damaged table acts like a missing one.
  EXPECT_EQ(broken.getParams("Man"), nullptr);
  // A later entry of a gender replaces an earlier one.
  data_.write("CorpulenceAdjParams",
              ModelXml("<BCorpulenceAdjParams>"
                       "<MParams Gender='Man'><MYParams BMILower='1' BMIUpper='2' "
                       "OffsetLower='3' OffsetUpper='4'/><MXParams W1='5' W2='6'/></MParams>"
                       "<MParams Gender='Man'><MYParams BMILower='10' BMIUpper='20' "
                       "OffsetLower='30' OffsetUpper='40'/><MXParams W1='50' W2='60'/></MParams>"
                       "</BCorpulenceAdjParams>"));
  NSKorvel::CorpulenceAdjParams file;
  // Null for a gender without an entry, so the pointer is checked before its fields are read.
  const auto* man = file.getParams("Man");
  ASSERT_NE(man, nullptr);
  EXPECT_EQ(man->BMILower, 10);
  EXPECT_EQ(man->OffsetUpper, 40);
  EXPECT_EQ(man->W2, 60);
  EXPECT_EQ(file.getParams("Woman"), nullptr);
}

TEST(InstalledSeats, TheReferenceSeatPutsTheHPointAtItsReferencePoint) {
  korvel_test::KernelInstallation installation;
  // Drops fixture seats of earlier tests, so that the list below shows the installed seats alone.
  SeatDefinition::resetSeatDefinitions();
  korvel_test::TempDir data;
  // The measure list is empty, so a seat that needed a regression could not be worked out here.
  data.write("none.def", ModelXml("<BBodyMeasureAdmin/>"));
  auto manikin = NSModelFoundation::manikin_testing::MakeManikin();
  NSCommonCode::BodyMeasureAdmin admin(*manikin, data.file("none.def"));
  EXPECT_EQ(SeatDefinition::getSeatDefinitions(), std::vector<std::string>{"MITTEL"});
  for (const char* gender : {"Man", "Woman"}) {
    const SeatDefinition& seat = SeatDefinition::findRef("MITTEL");
    EXPECT_EQ(seat.calcLocalCoords(admin, gender, 80), (std::vector<double>{0, 0, 0}));
    // The corpulence adjustment has no table in the installation.
    SeatDefinition::doCorpulenceAdjustment(true);
    EXPECT_EQ(seat.calcLocalCoords(admin, gender, 80), (std::vector<double>{0, 0, 0}));
    // Switched off again so that the next gender starts without the adjustment.
    SeatDefinition::doCorpulenceAdjustment(false);
  }
  // Keeps the installed seat out of the tests that run later in the process.
  SeatDefinition::resetSeatDefinitions();
}

}  // namespace KORVEL_UNITY_ID
