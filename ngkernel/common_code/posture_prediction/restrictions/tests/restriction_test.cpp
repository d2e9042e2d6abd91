// The restriction base: defaults and settings, fulfilment, status with the
// per-manikin condition cache, the lower-half test, the ordering and the
// persisted base part.
#include "ngkernel/common_code/posture_prediction/restrictions/restriction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "ngkernel/common_code/posture_prediction/restrictions/fixed_point_restriction.h"
#include "ngkernel/common_code/posture_prediction/restrictions/tests/restriction_test_support.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_file.h"
#include "ngkernel/model_foundation/base_mechanisms/io/numerical_param_file.h"
#include "ngkernel/model_foundation/manikin/tests/manikin_test_support.h"
#include "testsupport/kernel_installation.h"
#include "testsupport/xml_document.h"

namespace KORVEL_UNITY_ID {

using namespace restriction_testing;
using NSModelFoundation::BasicManikin;
using NSModelFoundation::ModelFile;
using NSModelFoundation::NumericalParamFile;
using NSModelFoundation::manikin_testing::MakeManikin;

// Parameter values are cached across the process, so the cache is emptied on both sides of each
// test; otherwise values read under one installation would leak into a test that uses another. The
// installation member is constructed before SetUp runs and destroyed after TearDown.
class RestrictionTest : public ::testing::Test {
 protected:
  void SetUp() override { NumericalParamFile::resetCache(); }
  void TearDown() override { NumericalParamFile::resetCache(); }
  korvel_test::KernelInstallation installation_;
};

TEST_F(RestrictionTest, DefaultsComeFromTheParameterFileOrAreOne) {
  // Without an entry in the parameter file, tolerance and scale fall back to 1.0, and both still
  // count as defaults.
  TestRestriction keyless;
  EXPECT_EQ(keyless.getTolerance(), 1.0);
  EXPECT_EQ(keyless.getScale(), 1.0);
  EXPECT_TRUE(keyless.isToleranceDefault());
  EXPECT_TRUE(keyless.isScaleDefault());
  // 7 is all three low bits set. The persistence test below reads 6 after switching a restriction
  // off, so the active flag is the bit of value 1.
  EXPECT_EQ(keyless.getStateFlags(), 7);
  EXPECT_EQ(keyless.getDispersion(), 0.0);

  FixedPointRestriction fixed("Head", Point3d());
  // The expected values are looked up rather than written out, so editing the parameter file does
  // not break the test.
  EXPECT_EQ(fixed.getTolerance(),
            NumericalParamFile::getDoubleParam("bw:FixedPointRestriction.Tolerance"));
  EXPECT_EQ(fixed.getScale(), NumericalParamFile::getDoubleParam("bw:FixedPointRestriction.Scale"));
}

TEST_F(RestrictionTest, ToleranceAndScaleMustBeFinitePositive) {
  TestRestriction r;
  Counter counter;
  r.addListener(&counter, Restriction::kRestrictionModified);
  // NaN compares false with everything, so a plain "value <= 0" check would let it through, and
  // infinity passes such a check too. Both have to be refused explicitly.
  const double bad[] = {0.0, -1.0, std::nan(""), std::numeric_limits<double>::infinity()};
  for (double value : bad) {
    EXPECT_EQ(PPError([&] { r.setTolerance(value); }).first, 50043) << value;
    EXPECT_EQ(PPError([&] { r.setScale(value); }).first, 50043) << value;
  }
  // A refused value must leave no trace: the old tolerance, its default mark and the listeners are
  // all untouched.
  EXPECT_EQ(r.getTolerance(), 1.0);
  EXPECT_TRUE(r.isToleranceDefault());
  EXPECT_EQ(counter.count, 0);

  r.setTolerance(1e-9);
  r.setScale(2.0);
  EXPECT_EQ(r.getTolerance(), 1e-9);
  EXPECT_FALSE(r.isToleranceDefault());
  EXPECT_FALSE(r.isScaleDefault());
  r.setDefaultTolerance();
  EXPECT_TRUE(r.isToleranceDefault());
  EXPECT_EQ(r.getTolerance(), 1.0);
  // One message each for setTolerance, setScale and setDefaultTolerance; going back to the default
  // counts as a modification too.
  EXPECT_EQ(counter.count, 3);
  r.setDispersion(4.0);  // no message
  EXPECT_EQ(counter.count, 3);
  r.removeListener(&counter);
}

TEST_F(RestrictionTest, FulfilledWithinBoundsWidenedByTheTolerance) {
  struct Case {
    double value, lower, upper;
    bool fulfilled;
  } cases[] = {
      {10.25, 0.0, 10.0, true},                                  // upper + tolerance
      {10.2500001, 0.0, 10.0, false}, {-0.25, 0.0, 10.0, true},  // lower - tolerance
      {-0.2500001, 0.0, 10.0, false}, {5.0, 5.0, 5.0, true},    {std::nan(""), 0.0, 1.0, false},
  };
  // With tolerance 0.25 the bounds 0 to 10 widen to -0.25 to 10.25, ends included. 0.25 is exact
  // in binary, so the edge cases compare without rounding: 10.25 passes and 10.2500001 fails. A
  // NaN value is never fulfilled.
  for (const Case& c : cases) {
    TestRestriction r({c.value}, {{c.lower, c.upper}});
    r.setTolerance(0.25);
    EXPECT_EQ(r.isFulfilled(), c.fulfilled) << c.value;
  }
  EXPECT_TRUE(TestRestriction().isFulfilled());
  // One value out of range is enough to fail the whole restriction: 1.0 lies within -0.5 to 2.5,
  // but 3.0 does not.
  TestRestriction two({1.0, 3.0}, {{0.0, 2.0}, {0.0, 2.0}});
  two.setTolerance(0.5);
  EXPECT_FALSE(two.isFulfilled());
}

TEST_F(RestrictionTest, SquaredErrorAndGradient) {
  // Lower and upper bound are both 0, so each error equals the value itself and the squared error
  // is 9 + 4 = 13.
  TestRestriction r({3.0, -2.0}, {{0, 0}, {0, 0}});
  auto manikin = MakeManikin();
  const DegreeOfFreedom a = manikin->getInnerModel().findRef<DegreeOfFreedom>("LWS-x");
  const DegreeOfFreedom b = manikin->getInnerModel().findRef<DegreeOfFreedom>("LWS-y");
  // Each vector holds the derivatives of the two values with respect to one degree of freedom, in
  // the order of the values.
  r.derivatives_[a] = DerivativeVector{1.0, 0.5};
  r.derivatives_[b] = DerivativeVector{0.0, 2.0};
  EXPECT_EQ(r.getSqrError(), 13.0);
  const GradientMap g = r.getSqrErrorDer({a, b});
  ASSERT_EQ(g.size(), 2u);
  // The gradient is twice the sum of error times derivative: 6 - 2 = 4 for a, and 0 - 8 = -8 for
  // b.
  EXPECT_EQ(g.at(a), 2 * 3.0 * 1.0 + 2 * -2.0 * 0.5);
  EXPECT_EQ(g.at(b), 2 * -2.0 * 2.0);
}

TEST_F(RestrictionTest, StatusFromFlagsAndCondition) {
  auto manikin = MakeManikin("Anna");
  // The table fixes an order of precedence. Inactive gives 1 whatever else holds; next, a
  // condition that is false gives 5, even when both flags are down; only then do the flags count,
  // with 2 for man, 3 for geom and 4 for both. A condition that cannot be parsed or evaluated
  // counts as fulfilled, so the status stays 0. The asterisk in "An*" is a wildcard that matches
  // "Anna".
  struct Case {
    bool active, man, geom;
    const char* condition;
    int status;
  } cases[] = {
      {true, true, true, "", 0},
      {false, true, true, "", 1},
      {false, false, false, "ManikinID() = \"Bob\"", 1},
      {true, false, true, "", 2},
      {true, true, false, "", 3},
      {true, false, false, "", 4},
      {true, true, true, "ManikinID() = \"Bob\"", 5},
      {true, false, false, "ManikinID() = \"Bob\"", 5},
      {true, true, true, "ManikinID() = \"An*\"", 0},
      {true, true, true, "ManikinID() = ", 0},       // cannot be parsed
      {true, true, true, "ManikinID() < \"x\"", 0},  // cannot be evaluated
  };
  for (const Case& c : cases) {
    TestRestriction r;
    r.setActive(c.active);
    r.setFlags(c.man, c.geom);
    r.setConditionString(c.condition);
    EXPECT_EQ(r.getStatus(manikin.get()), c.status) << c.condition;
  }
  TestRestriction r;
  r.setConditionString("ManikinID() = \"Bob\"");
  EXPECT_EQ(r.getStatus(nullptr), 0);  // a null manikin fulfils every condition
}

TEST_F(RestrictionTest, ConditionErrorsReportFalseWithResultTrue) {
  auto manikin = MakeManikin();
  TestRestriction r;
  // The return value says whether the condition could be evaluated, and the result parameter says
  // what it yielded. Starting from false shows that the call itself sets the result to true on an
  // error, so a faulty condition does not disable its restriction.
  bool result = false;
  std::string error;
  r.setConditionString("ManikinID() = ");
  EXPECT_FALSE(r.evaluateCondition(manikin.get(), result, error));
  EXPECT_TRUE(result);
  r.setConditionString("ManikinID() < \"x\"");
  result = false;
  EXPECT_FALSE(r.evaluateCondition(manikin.get(), result, error));
  EXPECT_TRUE(result);
  EXPECT_EQ(error, "Condition:Illegal operator: <");
  r.setConditionString("");
  // An empty condition is no error: it evaluates successfully and holds.
  EXPECT_TRUE(r.evaluateCondition(manikin.get(), result, error));
  EXPECT_TRUE(result);
}

TEST_F(RestrictionTest, ConditionResultIsCachedPerManikin) {
  auto anna = MakeManikin("Anna");
  auto bob = MakeManikin("Bob");
  TestRestriction r;
  r.setConditionString("ManikinID() = \"Anna\"");
  // This first query evaluates the condition and fills the cache that the following steps rely on.
  EXPECT_EQ(r.getStatus(anna.get()), 0);
  // Renaming does not reach a cached result for the same manikin ...
  anna->setName("Bob", "");
  EXPECT_EQ(r.getStatus(anna.get()), 0);
  // ... another manikin is evaluated afresh, and so is every manikin after
  // updateManRef.
  EXPECT_EQ(r.getStatus(bob.get()), 5);
  // The manikin is called "Bob" by now, so a fresh evaluation gives 5, whereas the cached result
  // would still be 0.
  r.updateManRef(anna.get());
  EXPECT_EQ(r.getStatus(anna.get()), 5);
  // A copy evaluates afresh as well.
  anna->setName("Anna", "");
  // The original last cached 5 for this manikin. Getting 0 from the copy shows that the cached
  // result is not copied along with the condition.
  TestRestriction copy(r);
  EXPECT_EQ(copy.getStatus(anna.get()), 0);
  EXPECT_EQ(copy.getConditionString(), r.getConditionString());
}

TEST_F(RestrictionTest, CopiesHaveNoListenersAndANewSerial) {
  TestRestriction r;
  Counter counter;
  r.addListener(&counter, Restriction::kRestrictionModified);
  r.setTolerance(0.5);
  r.setActive(false);
  TestRestriction copy(r);
  // A listener registers with one particular object; if copies inherited it, it would receive
  // messages from objects it never registered with.
  EXPECT_FALSE(copy.hasListeners());
  // The copy gets a later serial instead of sharing the original's, so the two remain
  // distinguishable even though their settings agree.
  EXPECT_GT(copy.getSerial(), r.getSerial());
  EXPECT_EQ(copy.getTolerance(), 0.5);
  EXPECT_FALSE(copy.isToleranceDefault());
  EXPECT_EQ(copy.getStateFlags(), r.getStateFlags());
  // The counter is declared after r and is therefore destroyed first, so it is taken off the list
  // while both still exist.
  r.removeListener(&counter);
}

TEST_F(RestrictionTest, LowerHalfFollowsTheEnclosingCompounds) {
  auto manikin = MakeManikin();
  auto& model = manikin->getInnerModel();
  EXPECT_TRUE(
      TestRestriction::isPartOfLowerHalf(model.findRef<NSModelFoundation::BodyPoint>("HipL")));
  EXPECT_FALSE(
      TestRestriction::isPartOfLowerHalf(model.findRef<NSModelFoundation::BodyPoint>("Head")));
  EXPECT_FALSE(
      TestRestriction::isPartOfLowerHalf(model.findRef<NSModelFoundation::BodyPoint>("LAnkle")));

  // A body part inside a compound "C_RLEG".
  auto* shank = new NSModelFoundation::SimpleBodyPart("Shank", {}, nullptr);
  NSModelFoundation::CompoundBodyPart leg("C_RLEG", {shank});
  EXPECT_TRUE(TestRestriction::isPartOfLowerHalf(*shank));
  auto* arm = new NSModelFoundation::SimpleBodyPart("Arm", {}, nullptr);
  // The same construction as the leg, differing only in names: it is the enclosing compound that
  // decides, not the part itself.
  NSModelFoundation::CompoundBodyPart upper("C_RARM", {arm});
  EXPECT_FALSE(TestRestriction::isPartOfLowerHalf(*arm));
}

// Random mixes of two classes: the ordering is a strict weak order, and
// restrictions made in the same order sort the same way.
TEST_F(RestrictionTest, OrderingIsStrictAndReproducible) {
  // The sequence of mt19937 is fixed by its seed, so two calls with the same seed build lists of
  // equal content from different objects.
  auto make = [](unsigned seed) {
    std::mt19937 random(seed);
    std::vector<std::unique_ptr<Restriction>> list;
    const char* names[] = {"Head", "LAnkle", "Trunk"};
    // There are only 3 different keys and 3 * 4 = 12 different name and point pairs, 15 variants
    // in all. Thirty entries therefore always include some that agree in class and content.
    for (int i = 0; i < 30; ++i) {
      const int kind = static_cast<int>(random() % 2);
      if (kind == 0) {
        list.push_back(std::make_unique<TestRestriction>(ValueVector{}, BoundVector{},
                                                         static_cast<int>(random() % 3)));
      } else {
        list.push_back(std::make_unique<FixedPointRestriction>(
            names[random() % 3],
            Point3d(static_cast<double>(random() % 2), 0.0, static_cast<double>(random() % 2))));
      }
    }
    return list;
  };
  const auto list = make(17);
  Restriction::LessRestrPointer less;
  for (const auto& a : list) {
    EXPECT_FALSE(less(a.get(), a.get()));
    for (const auto& b : list) {
      if (a != b) {
        // Exactly one direction must hold for two distinct objects, even when their contents are
        // equal. Comparing class and content alone would leave such pairs equivalent, so the
        // ordering needs a further tie-break.
        EXPECT_NE(less(a.get(), b.get()), less(b.get(), a.get()));
      }
      for (const auto& c : list) {
        // Transitivity is checked over all triples, because std::sort has undefined behaviour with
        // a comparison that is not a strict weak order.
        if (less(a.get(), b.get()) && less(b.get(), c.get())) {
          EXPECT_TRUE(less(a.get(), c.get()));
        }
      }
    }
  }
  // Different classes by class name: "FixedPointRestriction" first.
  FixedPointRestriction f("Z", Point3d());
  TestRestriction t;
  EXPECT_TRUE(less(&f, &t));
  EXPECT_FALSE(less(&t, &f));

  // Returns, for the sorted sequence, the index each restriction had when it was made. Pointers
  // differ from list to list, but these indices can be compared between them.
  auto order = [&](const std::vector<std::unique_ptr<Restriction>>& l) {
    std::vector<const Restriction*> sorted;
    for (const auto& r : l) sorted.push_back(r.get());
    std::sort(sorted.begin(), sorted.end(), less);
    std::vector<std::size_t> positions;
    for (const Restriction* r : sorted) {
      positions.push_back(static_cast<std::size_t>(
          std::find_if(l.begin(), l.end(), [r](const auto& p) { return p.get() == r; }) -
          l.begin()));
    }
    return positions;
  };
  // Both lists come from the same seed but live at different addresses and are made at different
  // times. A tie-break by address could make the results differ; one that follows the order of
  // creation does not.
  EXPECT_EQ(order(make(17)), order(make(17)));
}

TEST_F(RestrictionTest, BasePartPersistsOnlyDueAttributes) {
  TestRestriction r;
  r.setConditionString("ManikinID() = \"A\"");
  r.setDispersion(2.5);
  r.setActive(false);
  std::string xml = SaveToString(r, ModelFile::Plain);
  // Values still at their default are left out, so that a later restore takes them from the
  // parameter file then in force.
  EXPECT_EQ(xml.find("Tolerance"), std::string::npos);
  EXPECT_EQ(xml.find("Scale"), std::string::npos);
  EXPECT_NE(xml.find("State=\"0\""), std::string::npos);

  // A value set equal to the default is written.
  r.setTolerance(1.0);
  xml = SaveToString(r, ModelFile::Plain);
  EXPECT_NE(xml.find("Tolerance=\"1\""), std::string::npos);

  ModelFile file(xml, ModelFile::StringIO);
  std::unique_ptr<NSModelFoundation::Storable> created(file.create(nullptr));
  auto* back = dynamic_cast<TestRestriction*>(created.get());
  ASSERT_NE(back, nullptr);
  // 7 without the active bit: the file says State="0", and the other two flags are up in the
  // restored object.
  EXPECT_EQ(back->getStateFlags(), 6);
  EXPECT_EQ(back->getStatus(nullptr), 1);
  back->setActive(true);
  // No manikin is given, so the restored condition counts as fulfilled and only the active flag
  // had been holding the status at 1.
  EXPECT_EQ(back->getStatus(nullptr), 0);
  // The condition contains quotation marks, which have to survive being stored as an XML attribute
  // value.
  EXPECT_EQ(back->getConditionString(), "ManikinID() = \"A\"");
  EXPECT_EQ(back->getDispersion(), 2.5);
  EXPECT_FALSE(back->isToleranceDefault());
  EXPECT_TRUE(back->isScaleDefault());
}

TEST_F(RestrictionTest, RestoreRefusesUnusableSettingsAndKeepsTheRestriction) {
  TestRestriction r;
  r.setTolerance(0.5);
  // The cases are a zero tolerance, a scale that is not a number, and a missing State next to a
  // perfectly usable tolerance of 2.
  const char* cases[] = {
      "<BTestRestriction Key=\"0\"><BRestriction State=\"1\" Tolerance=\"0\"/></BTestRestriction>",
      "<BTestRestriction Key=\"0\"><BRestriction State=\"1\" Scale=\"nan\"/></BTestRestriction>",
      "<BTestRestriction Key=\"0\"><BRestriction Tolerance=\"2\"/></BTestRestriction>",
  };
  for (const char* xml : cases) {
    korvel_test::XmlDocument doc(xml);
    EXPECT_THROW(r.restore(doc.root()), NSModelFoundation::BaseException) << xml;
    // The last case matters most here: its tolerance is valid, yet it must not be taken over when
    // the rest of the element is refused. The 0.5 set at the start has to survive all three
    // attempts.
    EXPECT_EQ(r.getTolerance(), 0.5);
  }
}

TEST_F(RestrictionTest, RestoredDefaultsFollowTheParameterFile) {
  // Tolerance and scale are never set, so the saved text contains neither, and restoring has to
  // look them up anew.
  FixedPointRestriction r("Head", Point3d());
  const std::string xml = SaveToString(r, ModelFile::Plain);
  // Another parameter file: the restored restriction takes its defaults.
  korvel_test::TempDir dir;
  // The file name supplies the part of the parameter key before the colon: these entries are read
  // as "bw:FixedPointRestriction.Tolerance" and "bw:FixedPointRestriction.Scale".
  dir.write("bw.par",
            "FixedPointRestriction.Tolerance = 0.125\nFixedPointRestriction.Scale = 4.0\n");
  // Messages and model definition still come from the source tree; only the numerical parameters
  // are redirected to the temporary directory.
  const std::string ini =
      dir.write("korvelng.ini", "ERR_MSG \"" + korvel_test::SourceDir() + "/runtime/msg\"\n" +
                                    "MODEL_DEFINITION \"" + korvel_test::SourceDir() +
                                    "/runtime/model_definition\"\n" + "NUMERICAL_PARAMS \"" +
                                    dir.path() + "\"\n");
  korvel_test::KernelInstallation other(ini);
  // Constructing r has already read the defaults of the first installation. Without this reset the
  // cached values could be used in place of 0.125 and 4.0.
  NumericalParamFile::resetCache();
  std::string content = xml;
  ModelFile file(content, ModelFile::StringIO);
  std::unique_ptr<NSModelFoundation::Storable> created(file.create(nullptr));
  auto* back = dynamic_cast<FixedPointRestriction*>(created.get());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->getTolerance(), 0.125);
  EXPECT_EQ(back->getScale(), 4.0);
  // The new value is still marked as a default, so saving this restriction again would not pin it
  // to 0.125.
  EXPECT_TRUE(back->isToleranceDefault());
}

}  // namespace KORVEL_UNITY_ID

namespace KORVEL_UNITY_ID {

// Every code the restrictions raise has a text in the installation.
TEST_F(RestrictionTest, EveryCodeHasAMessage) {
  // The fixture's installation supplies the message texts, and a code without one would show up as
  // "NO ERROR MESSAGE" in what(). A newly raised code has to be added to this list by hand to be
  // covered.
  for (int code : {1, 2, 3, 8, 9, 15, 43, 44, 52, 54, 59, 60, 61, 62}) {
    const PosturePredictionException e("Restriction", 1, code, "");
    EXPECT_EQ(std::string(e.what()).find("NO ERROR MESSAGE"), std::string::npos) << code;
  }
}

}  // namespace KORVEL_UNITY_ID
