// User-defined ranges of motion and the manikin's flexibility, on the
// fixture installation with a private copy of "FLEXIBILITY" that lists one
// predefined range, "Narrow".
#include "ngkernel/common_code/ergonomics/userdef_range_of_motion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ngkernel/common_code/anthropometry/seat_definition.h"
#include "ngkernel/common_code/misc/korvel_manikin.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_file.h"
#include "ngkernel/model_foundation/manikin/basic_manikin_exception.h"
#include "testsupport/kernel_installation.h"
#include "testsupport/model_error.h"

namespace KORVEL_UNITY_ID {

using namespace NSModelFoundation;
using NSKorvel::KorvelManikin;
using NSKorvel::UserdefRangeOfMotion;
using NSKorvel::UserdefRangeOfMotionFactory;
using Names = std::vector<std::string>;
using Limits = std::map<std::string, DOFInterval>;

constexpr long kNameInUse = BasicManikinException::kNumberOffset + 10;

// The limits of the manikin's posture degrees of freedom by name.
Limits LimitsOf(const KorvelManikin& manikin) {
  Limits limits;
  auto& m = const_cast<KorvelManikin&>(manikin);
  for (auto it = m.begin<DegreeOfFreedom>(), stop = m.end<DegreeOfFreedom>(); it != stop; ++it) {
    if (it->getType() != DegreeOfFreedom::kPosture) continue;
    double lower = 0, upper = 0;
    it->getLimits(lower, upper);
    limits[it->getName()] = {lower, upper};
  }
  return limits;
}

class RangeOfMotionTest : public ::testing::Test {
 protected:
  RangeOfMotionTest() {
    reset();
    installation_.write("FLEXIBILITY", "PostureLimits", "Narrow\n");
  }
  ~RangeOfMotionTest() override { reset(); }
  static void reset() {
    UserdefRangeOfMotionFactory::instance().clear();
    PostureLimits::resetPostureLimitsList();
    NSKorvel::SeatDefinition::resetSeatDefinitions();
  }
  static UserdefRangeOfMotionFactory& factory() { return UserdefRangeOfMotionFactory::instance(); }
  std::string file(const std::string& name) { return installation_.kernel().temp().file(name); }

  korvel_test::FixtureInstallation installation_{{"FLEXIBILITY"}};
};

TEST_F(RangeOfMotionTest, UnusableNamesAreRefusedAndChangeNoName) {
  factory().createNew("Mine");
  const struct {
    const char* name;
    const char* why;
  } cases[] = {
      {"", "empty"},
      {"Mine", "a range of the factory"},
      {"Narrow", "a predefined range"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(korvel_test::AnyErrorOf([&] { factory().createNew(c.name); }), kNameInUse) << c.why;
    EXPECT_EQ(PostureLimits::getPostureLimits(), (Names{"Narrow", "Mine"})) << c.why;
    EXPECT_EQ(factory().listRanges(), Names{"Mine"}) << c.why;
  }
}

TEST_F(RangeOfMotionTest, NamesJoinThePostureLimitsWhileTheRangeExists) {
  factory().createNew("b");
  UserdefRangeOfMotion& a = factory().createNew("a");
  EXPECT_EQ(a.getName(), "a");
  EXPECT_EQ(a.getFilePath(), "");
  EXPECT_FALSE(a.isModified());
  EXPECT_EQ(factory().findByName("a"), &a);
  EXPECT_EQ(factory().findByName("c"), nullptr);
  EXPECT_EQ(PostureLimits::getPostureLimits(), (Names{"Narrow", "b", "a"}));
  EXPECT_EQ(factory().listRanges(), (Names{"a", "b"}));

  factory().deleteRange("unknown");
  factory().deleteRange("b");
  EXPECT_EQ(PostureLimits::getPostureLimits(), (Names{"Narrow", "a"}));
  EXPECT_FALSE(PostureLimits::isUserDefinedPostureLimit("b"));
  // The name of a deleted range can be used again.
  factory().createNew("b");
  factory().clear();
  EXPECT_EQ(PostureLimits::getPostureLimits(), Names{"Narrow"});
  EXPECT_TRUE(factory().listRanges().empty());
}

TEST_F(RangeOfMotionTest, LimitsAndTheModifiedFlag) {
  UserdefRangeOfMotion& range = factory().createNew("Mine");
  double lower = 7, upper = 8;
  EXPECT_FALSE(range.getLimits("KneeL-y", lower, upper));
  EXPECT_EQ(std::make_pair(lower, upper), DOFInterval(7, 8));

  range.setLimits("KneeL-y", -0.5, 1.5);
  EXPECT_TRUE(range.isModified());
  ASSERT_TRUE(range.getLimits("KneeL-y", lower, upper));
  EXPECT_EQ(std::make_pair(lower, upper), DOFInterval(-0.5, 1.5));
  range.setLimits("KneeL-y", -0.25, 1.25);
  EXPECT_EQ(range.getAllLimits(), (Limits{{"KneeL-y", {-0.25, 1.25}}}));

  range.saveToFile(file("mine.rom"));
  EXPECT_FALSE(range.isModified());
  EXPECT_EQ(range.getFilePath(), "");

  KorvelManikin manikin("M", "Fixture");
  range.setModified(true);
  range.getFromManikin(manikin);
  EXPECT_TRUE(range.isModified());
  EXPECT_EQ(range.getAllLimits(), LimitsOf(manikin));
  range.setModified(false);
  range.getFromManikin(manikin);
  EXPECT_FALSE(range.isModified());
}

// Limits edited after taking them from a manikin reach that very manikin
// (which a backup applies by degree of freedom, not by name).
TEST_F(RangeOfMotionTest, EditsAfterGetFromManikinAreApplied) {
  KorvelManikin manikin("M", "Fixture");
  UserdefRangeOfMotion& range = factory().createNew("Mine");
  range.getFromManikin(manikin);
  range.setLimits("KneeL-y", -0.125, 0.5);
  range.applyToManikin(manikin);
  EXPECT_EQ(LimitsOf(manikin).at("KneeL-y"), DOFInterval(-0.125, 0.5));
  EXPECT_EQ(manikin.getFlexibility(), "Mine");
}

TEST_F(RangeOfMotionTest, SavedDeletedAndLoadedAgain) {
  const std::string path = file("mine.rom");
  Limits limits;
  {
    KorvelManikin manikin("M", "Fixture");
    UserdefRangeOfMotion& range = factory().createNew("Mine");
    range.getFromManikin(manikin);
    range.setLimits("KneeL-y", -0.1, 2.0 / 3.0);
    limits = range.getAllLimits();
    range.saveToFile(path);
  }
  // Written enciphered with the test key, not as plain text.
  EXPECT_NE(korvel_test::TempDir::read(path).rfind("<", 0), 0u);
  factory().deleteRange("Mine");
  EXPECT_EQ(PostureLimits::getPostureLimits(), Names{"Narrow"});

  UserdefRangeOfMotion& back = factory().loadFromFile(path);
  EXPECT_EQ(back.getName(), "Mine");
  EXPECT_EQ(back.getFilePath(), path);
  EXPECT_FALSE(back.isModified());
  EXPECT_EQ(back.getAllLimits(), limits);
  EXPECT_EQ(factory().findByName("Mine"), &back);
  EXPECT_EQ(PostureLimits::getPostureLimits(), (Names{"Narrow", "Mine"}));
}

// A refused file keeps the name of the existing range registered, and a
// file that cannot be read registers nothing.
TEST_F(RangeOfMotionTest, RefusedOrBadFilesChangeNoRegistration) {
  UserdefRangeOfMotion& mine = factory().createNew("Mine");
  mine.setLimits("KneeL-y", 0, 1);
  mine.saveToFile(file("mine.rom"));
  {
    UserdefRangeOfMotion empty("");
    empty.saveToFile(file("unnamed.rom"));
  }
  const struct {
    std::string path;
    long error;
  } cases[] = {
      {file("mine.rom"), kNameInUse},
      {file("unnamed.rom"), kNameInUse},
      {file("missing.rom"), -2},  // any error of the file
  };
  for (const auto& c : cases) {
    const long error = korvel_test::AnyErrorOf([&] { factory().loadFromFile(c.path); });
    if (c.error == -2) {
      EXPECT_GT(error, 0) << c.path;
    } else {
      EXPECT_EQ(error, c.error) << c.path;
    }
    EXPECT_EQ(PostureLimits::getPostureLimits(), (Names{"Narrow", "Mine"})) << c.path;
    EXPECT_EQ(factory().listRanges(), Names{"Mine"}) << c.path;
    EXPECT_EQ(factory().findByName("Mine"), &mine) << c.path;
  }
  // A file whose object is a range of another form: no "Name".
  const std::string plain = file("limits.flex");
  KorvelManikin manikin("M", "Fixture");
  ModelFile(plain).save(PostureLimits(manikin, false), ModelFile::Plain);
  EXPECT_GT(korvel_test::AnyErrorOf([&] { factory().loadFromFile(plain); }), 0);
  EXPECT_EQ(factory().listRanges(), Names{"Mine"});
  factory().deleteRange("Mine");
  EXPECT_EQ(PostureLimits::getPostureLimits(), Names{"Narrow"});
}

// Restoring a range under another name moves its registration.
TEST_F(RangeOfMotionTest, RestoreRegistersTheNameReadInsteadOfTheOldOne) {
  std::string text;
  {
    UserdefRangeOfMotion other("Other");
    other.setLimits("KneeL-y", 0, 1);
    other.setModified(true);
    ModelFile(text, ModelFile::StringIO).save(other, ModelFile::Plain);
  }
  EXPECT_EQ(PostureLimits::getPostureLimits(), Names{"Narrow"});
  UserdefRangeOfMotion range("Old");
  range.setModified(true);
  ModelFile file(text, ModelFile::StringIO);
  range.restore(file.getTopNode());
  EXPECT_EQ(range.getName(), "Other");
  EXPECT_FALSE(range.isModified());
  EXPECT_EQ(range.getAllLimits(), (Limits{{"KneeL-y", {0, 1}}}));
  EXPECT_EQ(PostureLimits::getPostureLimits(), (Names{"Narrow", "Other"}));
}

TEST_F(RangeOfMotionTest, LoadFromPredefinedModelKeepsNamePathAndFlag) {
  KorvelManikin manikin("M", "Fixture");
  manikin.findRef<DegreeOfFreedom>("KneeL-y").setLimits(-0.25, 1.75);
  ModelFile(installation_.privateDir("FLEXIBILITY") + "/Narrow.flex")
      .save(PostureLimits(manikin, false), ModelFile::Plain);
  UserdefRangeOfMotion& range = factory().createNew("Mine");
  range.setLimits("Unknown", 0, 1);
  range.loadFromPredefinedModel("Narrow");
  EXPECT_EQ(range.getAllLimits(), LimitsOf(manikin));
  EXPECT_EQ(range.getName(), "Mine");
  EXPECT_TRUE(range.isModified());
  EXPECT_EQ(range.getFilePath(), "");
}

// The flexibility from a user-defined range equals that from a ".flex" file
// of the same limits.
TEST_F(RangeOfMotionTest, SetFlexibilityFromARangeEqualsThatFromAFile) {
  KorvelManikin from_range("A", "Fixture");
  KorvelManikin from_file("B", "Fixture");
  const Limits original = LimitsOf(from_range);
  ASSERT_GT(original.size(), 2u);

  UserdefRangeOfMotion& range = factory().createNew("Mine");
  range.getFromManikin(from_range);
  // Narrow every limit a little, so that every degree of freedom changes.
  for (const auto& [name, limits] : original) {
    const double width = limits.second - limits.first;
    range.setLimits(name, limits.first + 0.25 * width, limits.second - 0.125 * width);
  }
  ModelFile(installation_.privateDir("FLEXIBILITY") + "/Narrow.flex")
      .save(PostureLimits(range), ModelFile::Plain);

  from_range.setFlexibility("Mine");
  from_file.setFlexibility("Narrow");
  const Limits applied = LimitsOf(from_range);
  EXPECT_EQ(applied, LimitsOf(from_file));
  EXPECT_EQ(applied, range.getAllLimits());
  for (const auto& [name, limits] : original) EXPECT_NE(applied.at(name), limits) << name;
  EXPECT_EQ(from_range.getFlexibility(), "Mine");
  EXPECT_EQ(from_file.getFlexibility(), "Narrow");

  // A name that is neither a range nor a file fails and changes nothing.
  EXPECT_GT(korvel_test::AnyErrorOf([&] { from_file.setFlexibility("Unknown"); }), 0);
  EXPECT_EQ(LimitsOf(from_file), applied);
  EXPECT_EQ(from_file.getFlexibility(), "Narrow");
}

}  // namespace KORVEL_UNITY_ID
