// The handles of the kernel's named settings on the shipped installation:
// roles, user-defined ranges of motion and posture-limit names, hand
// postures, seat definitions and the logical directories.
#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ngkernel/common_code/anthropometry/seat_definition.h"
#include "ngkernel/interface/analyses.h"
#include "ngkernel/interface/anthropometry.h"
#include "ngkernel/interface/korvel_factory.h"
#include "ngkernel/interface/manikin.h"
#include "ngkernel/interface/path_map.h"
#include "ngkernel/interface/roles.h"
#include "ngkernel/interface/seats.h"
#include "ngkernel/interface/tests/interface_error.h"
#include "ngkernel/model_foundation/base_mechanisms/math/degree_of_freedom.h"
#include "ngkernel/model_foundation/manikin/posture_limits.h"
#include "testsupport/standard_body_installation.h"

namespace KORVEL_UNITY_ID {

using interface_test::ErrorOf;
using NSKorvel::KorvelManikin;
using NSKorvel::NSInterface::IHandPosture;
using NSKorvel::NSInterface::IPathMap;
using NSKorvel::NSInterface::IPostureLimits;
using NSKorvel::NSInterface::IRole;
using NSKorvel::NSInterface::IRoleFactory;
using NSKorvel::NSInterface::ISeatDefinition;
using NSKorvel::NSInterface::IUserDefinedSeat;
using NSKorvel::NSInterface::IUserdefRangeOfMotion;
using NSKorvel::NSInterface::IUserdefRangeOfMotionFactory;
using NSKorvel::NSInterface::KorvelFactory;
using NSKorvel::NSInterface::Manikin;
using NSModelFoundation::DegreeOfFreedom;

// Every posture degree of freedom of the manikin by name.
std::map<std::string, double> PostureOf(KorvelManikin& manikin) {
  // Keying by name lets two manikins be compared with one ==, whatever order their iterators run
  // in. If two degrees of freedom shared a name, the later value would replace the earlier one.
  std::map<std::string, double> values;
  for (auto it = manikin.begin<DegreeOfFreedom>(); it != manikin.end<DegreeOfFreedom>(); ++it) {
    if (it->getType() == DegreeOfFreedom::kPosture) values[it->getName()] = it->getCurrentValue();
  }
  return values;
}

// Ranges of motion and roles sit behind factory instances that outlive a single test, so they are
// emptied both before and after each one. Without that, a "Mine" or "Driver" left behind would
// break the checks that start from an empty list.
class NamedSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    manikin_ = KorvelFactory::getInstance()->createManikin("Adam", "Man");
    // A fatal failure here skips the test body, so the tests may dereference manikin_ without
    // checking it again. TearDown still runs.
    ASSERT_TRUE(manikin_.isValid());
    IUserdefRangeOfMotionFactory::instance().clear();
    for (const IRole& role : IRoleFactory::instance().listRoles()) {
      IRoleFactory::instance().deleteRole(role.getName());
    }
  }
  void TearDown() override {
    manikin_.destroy();
    IUserdefRangeOfMotionFactory::instance().clear();
    for (const IRole& role : IRoleFactory::instance().listRoles()) {
      IRoleFactory::instance().deleteRole(role.getName());
    }
  }

  // Members are built in this order and destroyed in reverse, so the installation is in place
  // before the manikin handle exists and goes away after it.
  korvel_test::StandardBodyInstallation installation_;
  korvel_test::TempDir dir_;
  // Holds nothing and owns nothing until SetUp assigns the created manikin. TearDown destroys that
  // one explicitly instead of leaving it to the handle.
  Manikin manikin_{nullptr, false};
};

TEST_F(NamedSettingsTest, RolesAreCreatedEmptiedFoundAndListedByName) {
  IRoleFactory factory = IRoleFactory::instance();
  EXPECT_TRUE(factory.listRoles().empty());

  IRole role = factory.createRole("Driver");
  // Each row pairs a handle's setter and getter with the kernel getter of the same field. A setter
  // wired to the wrong kernel field then shows up in the kernel column even if the handle's own
  // getter has the same mix-up.
  const struct {
    void (IRole::*set)(const std::string&);
    const std::string& (IRole::*get)() const;
    const std::string& (NSKorvel::Role::*kernel)() const;
  } fields[] = {
      {&IRole::setUserdefPostureModelName, &IRole::getUserdefPostureModelName,
       &NSKorvel::Role::getUserdefPostureModel},
      {&IRole::setFlexibility, &IRole::getFlexibility, &NSKorvel::Role::getFlexibility},
      {&IRole::setHPointDefinition, &IRole::getHPointDefinition, &NSKorvel::Role::getHPoint},
      {&IRole::setPrepositioningPoint, &IRole::getPrepositioningPoint,
       &NSKorvel::Role::getPrepositioningPoint},
      {&IRole::setPrepositioningPosture, &IRole::getPrepositioningPosture,
       &NSKorvel::Role::getPrepositioningPosture},
  };
  // The posture model has no row in the table, so it is set and checked by itself here and again
  // after the role is recreated.
  role.setPostureModel("H30");
  EXPECT_EQ(role.getObject()->getPostureModel(), "H30");
  int n = 0;
  for (const auto& field : fields) {
    // Each field gets its own text, "value0" to "value4", so that two fields swapped with each
    // other cannot compare equal.
    const std::string value = "value" + std::to_string(n++);
    (role.*field.set)(value);
    EXPECT_EQ((role.getObject()->*field.kernel)(), value);
    EXPECT_EQ((role.*field.get)(), value);
  }
  EXPECT_EQ(role.getName(), "Driver");

  // Creating it again empties every field but the name.
  IRole again = factory.createRole("Driver");
  // Creating a name that exists reuses the kernel object. The older handle therefore sees the
  // emptied fields too, and does not keep the former values.
  EXPECT_EQ(again.getObject(), role.getObject());
  EXPECT_EQ(again.getName(), "Driver");
  EXPECT_EQ(again.getPostureModel(), "");
  for (const auto& field : fields) EXPECT_EQ((again.*field.get)(), "");

  factory.createRole("Assembler");
  std::vector<std::string> names;
  for (const IRole& listed : factory.listRoles()) names.push_back(listed.getName());
  // "Driver" was created first but is listed second: the order is by name, not by creation.
  EXPECT_EQ(names, (std::vector<std::string>{"Assembler", "Driver"}));
  EXPECT_EQ(factory.findRole("Assembler").getName(), "Assembler");

  std::string text;
  // A failed role lookup raises an error, unlike the range and seat lookups below, which return an
  // invalid handle.
  EXPECT_EQ(ErrorOf([&] { factory.findRole("Never"); }, &text), 90017);
  EXPECT_EQ(text, "Role not found");
  factory.deleteRole("Assembler");
  factory.deleteRole("Never");  // absent: nothing
  EXPECT_EQ(ErrorOf([&] { factory.findRole("Assembler"); }), 90017);
  EXPECT_EQ(factory.listRoles().size(), 1u);
}

TEST_F(NamedSettingsTest, UserDefinedRangesOfMotion) {
  IUserdefRangeOfMotionFactory factory = IUserdefRangeOfMotionFactory::instance();
  const std::vector<std::string> predefined = NSModelFoundation::PostureLimits::getPostureLimits();
  // Fatal because predefined[0] is read several times further down.
  ASSERT_FALSE(predefined.empty());
  EXPECT_FALSE(factory.findByName("Mine").isValid());

  IUserdefRangeOfMotion range = factory.createNew("Mine");
  ASSERT_TRUE(range.isValid());
  EXPECT_EQ(range.getName(), "Mine");
  EXPECT_TRUE(IPostureLimits::isUserDefinedPostureLimits("Mine"));
  EXPECT_FALSE(IPostureLimits::isUserDefinedPostureLimits(predefined[0]));
  // The predefined names come first.
  std::list<std::string> all(predefined.begin(), predefined.end());
  all.push_back("Mine");
  EXPECT_EQ(IPostureLimits::getPostureLimits(), all);
  // A name of other posture limits is the kernel's "name in use".
  EXPECT_EQ(ErrorOf([&] { factory.createNew(predefined[0]); }), 20010);

  // Limits: absent ones leave the outputs alone.
  double lower = 7, upper = 8;
  // The 7 and 8 are markers: they can survive only if the failed lookup writes to neither output.
  EXPECT_FALSE(range.getLimits("NoSuchDOF", lower, upper));
  EXPECT_EQ(lower, 7);
  EXPECT_EQ(upper, 8);
  // The flag is cleared first so that the true seen below can only come from setLimits.
  range.setModified(false);
  range.setLimits("Wrist", -0.5, 0.75);
  EXPECT_TRUE(range.isModified());
  EXPECT_TRUE(range.getLimits("Wrist", lower, upper));
  // Exact comparison is fine here, as -0.5 and 0.75 have exact binary representations.
  EXPECT_EQ(lower, -0.5);
  EXPECT_EQ(upper, 0.75);
  // One entry in all: asking for "NoSuchDOF" above did not add an entry of that name.
  EXPECT_EQ(range.getAllLimits(),
            (std::map<std::string, std::pair<double, double>>{{"Wrist", {-0.5, 0.75}}}));

  // From the manikin: its joint-angle limits; applied: its flexibility.
  range.getFromManikin(manikin_);
  KorvelManikin& man = *manikin_.getObject();
  // Counts the comparisons made, so that a manikin without posture degrees of freedom cannot let
  // the loop pass without checking anything.
  std::size_t checked = 0;
  for (auto it = man.begin<DegreeOfFreedom>(); it != man.end<DegreeOfFreedom>(); ++it) {
    if (it->getType() != DegreeOfFreedom::kPosture) continue;
    double lo = 0, hi = 0;
    it->getLimits(lo, hi);
    // Fatal, since after a failed lookup lower and upper would still hold the previous joint's
    // limits and the comparisons below would mislead.
    ASSERT_TRUE(range.getLimits(it->getName(), lower, upper)) << it->getName();
    EXPECT_EQ(lower, lo);
    EXPECT_EQ(upper, hi);
    ++checked;
  }
  EXPECT_GT(checked, 0u);
  range.applyToManikin(manikin_);
  // The manikin refers to the applied range by its name, the same way it would name a predefined
  // flexibility.
  EXPECT_EQ(manikin_.getFlexibility(), "Mine");

  // Saved and loaded again under its stored name.
  const std::string file = dir_.path() + "/mine.flex";
  range.saveToFile(file);
  // Saving resets the modified flag, which setLimits had raised.
  EXPECT_FALSE(range.isModified());
  // This is a copy, so it stays usable after the range itself is deleted on the next line.
  const auto saved = range.getAllLimits();
  // The range has to go before loading. Otherwise the lookups below could find the old object and
  // prove nothing about the file. The handle named range is not used after this point.
  factory.deleteRange("Mine");
  EXPECT_FALSE(factory.findByName("Mine").isValid());
  IUserdefRangeOfMotion loaded = factory.loadFromFile(file);
  EXPECT_EQ(loaded.getName(), "Mine");
  EXPECT_EQ(loaded.getFilepath(), file);
  EXPECT_EQ(loaded.getAllLimits(), saved);
  // Loading also registers the range: a lookup by the name stored in the file gives the very
  // object that loadFromFile returned.
  EXPECT_EQ(factory.findByName("Mine").getObject(), loaded.getObject());
  EXPECT_EQ(factory.listRanges(), std::vector<std::string>{"Mine"});

  // From a predefined flexibility: other limits.
  loaded.loadFromPredefinedModel(predefined[0]);
  EXPECT_FALSE(loaded.getAllLimits().empty());
  EXPECT_NE(loaded.getAllLimits(), saved);
  // Any nonzero error number will do here; the test does not tie itself to a particular one.
  EXPECT_NE(ErrorOf([&] { loaded.loadFromPredefinedModel("NoSuchFlexibility"); }), 0);
}

TEST_F(NamedSettingsTest, HandPosturesAreSharedByTheirCopiesAndLoadLikeTheKernel) {
  auto posture =
      std::make_unique<IHandPosture>(IHandPosture::RIGHT_HAND, IHandPosture::GRASP_W_HAND);
  EXPECT_EQ(posture->getHandType(), IHandPosture::RIGHT_HAND);
  EXPECT_EQ(posture->getGraspType(), IHandPosture::GRASP_W_HAND);
  const IHandPosture copy(*posture);
  // Copying the handle shares the kernel posture and does not duplicate it.
  EXPECT_EQ(copy.getObject(), posture->getObject());
  posture.reset();  // the copy keeps the kernel posture alive
  EXPECT_EQ(copy.getGraspType(), IHandPosture::GRASP_W_HAND);

  // Loading through the handle does what the kernel's load does to a
  // second Man.  Both start with bent right fingers.
  KorvelManikin& man = *manikin_.getObject();
  KorvelManikin twin("Twin", "Man");
  for (KorvelManikin* m : {&man, &twin}) {
    for (auto it = m->begin<DegreeOfFreedom>(); it != m->end<DegreeOfFreedom>(); ++it) {
      const std::string& name = it->getName();
      // The length test comes first so that name[4] exists. "GELR-y" passes, while "GSR-x" does
      // not, because its fourth character is already the hyphen.
      if (name.size() > 4 && name[0] == 'G' && name[3] == 'R' && name[4] == '-') {
        double lo = 0, hi = 0;
        it->getLimits(lo, hi);
        // Three quarters of the way through the range: limits of -1 and 1 would give 0.5. The
        // value stays within the limits whatever they are.
        it->setCurrentValue(lo + 0.75 * (hi - lo));
      }
    }
  }
  const auto before = PostureOf(man);
  // Both manikins must start out alike, otherwise equal or unequal results after loading would say
  // nothing about the two load paths.
  ASSERT_EQ(before, PostureOf(twin));
  copy.load(manikin_);
  copy.getObject()->load(twin);
  // Rules out that both loads did nothing, which would also leave the two manikins equal.
  EXPECT_NE(PostureOf(man), before);
  EXPECT_EQ(PostureOf(man), PostureOf(twin));
  IHandPosture left(IHandPosture::LEFT_HAND, IHandPosture::GRASP_W_HAND);
  EXPECT_EQ(left.getLocalGraspingCenter(manikin_), left.getObject()->getLocalGraspingCenter(man));
}

TEST_F(NamedSettingsTest, SeatDefinitionsAndAUserDefinedSeatsRegression) {
  EXPECT_FALSE(ISeatDefinition::find("NoSuchSeat").isValid());
  const ISeatDefinition mittel = ISeatDefinition::find("MITTEL");
  ASSERT_TRUE(mittel.isValid());
  EXPECT_FALSE(mittel.isUserDefinedSeat());
  // Narrowing a shipped seat to a user-defined one gives an invalid handle and no error, so
  // callers have to test isValid.
  EXPECT_FALSE(IUserDefinedSeat(mittel).isValid());

  KorvelFactory::getInstance()->createUserDefinedSeat("Mine");
  EXPECT_TRUE(ISeatDefinition::isUserDefinedSeat("Mine"));
  EXPECT_FALSE(ISeatDefinition::isUserDefinedSeat("MITTEL"));
  const std::list<std::string> names = ISeatDefinition::getSeatDefinitions();
  // Mere presence is checked, as nothing here depends on the order of the seat names.
  EXPECT_NE(std::find(names.begin(), names.end(), "Mine"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "MITTEL"), names.end());

  // A regression set through the narrowed handle is what the listed seat
  // gives back.
  const ISeatDefinition found = ISeatDefinition::find("Mine");
  EXPECT_TRUE(found.isUserDefinedSeat());
  IUserDefinedSeat mine(found);
  ASSERT_TRUE(mine.isValid());
  // The source handle does not own its seat, so narrowing refers to the same kernel object. That
  // is why the regression set next reaches the listed seat.
  EXPECT_EQ(mine.getObject(), found.getObject());
  mine.setLocalCoordRegression("Man", 2, 0.125, -40.5, "STL");
  double linear = 0, constant = 0;
  std::string measure;
  // A fresh lookup by name reads the values back, which shows that they are stored in the
  // registered seat and not in the handle.
  ISeatDefinition::find("Mine").getLocalCoordRegression("Man", 2, linear, constant, measure);
  EXPECT_EQ(linear, 0.125);
  EXPECT_EQ(constant, -40.5);
  EXPECT_EQ(measure, "STL");
  EXPECT_FALSE(ISeatDefinition::find("Mine").isFixed("Man", 2));

  // From a handle that owns its seat: the new handle owns a copy of its
  // own, which outlives the source.
  auto owning = std::make_unique<ISeatDefinition>(
      new NSKorvel::UserDefinedSeat("Owned", *mittel.getObject()), true);
  IUserDefinedSeat owned(*owning);
  ASSERT_TRUE(owned.isValid());
  EXPECT_NE(owned.getObject(), owning->getObject());
  EXPECT_FALSE(owned.ownsObject());  // only the own level deletes
  double want_linear = 0, want_constant = 0;
  // "Owned" was built from the MITTEL seat, so MITTEL's own regression supplies the expected
  // values.
  mittel.getLocalCoordRegression("Man", 0, want_linear, want_constant, measure);
  // The source and its seat are gone before the read below; a handle that merely shared the
  // pointer would now read freed memory.
  owning.reset();
  owned.getLocalCoordRegression("Man", 0, linear, constant, measure);
  EXPECT_EQ(linear, want_linear);
  EXPECT_EQ(constant, want_constant);

  // The adjustment is a static setting shared by all seats, so the old value is kept and put back.
  // Testing against its negation works whichever value it starts with.
  const bool adjustment = ISeatDefinition::getCorpulenceAdjustment();
  ISeatDefinition::doCorpulenceAdjustment(!adjustment);
  EXPECT_EQ(ISeatDefinition::getCorpulenceAdjustment(), !adjustment);
  ISeatDefinition::doCorpulenceAdjustment(adjustment);
  // TearDown clears ranges and roles but no seats, so the test removes its own seat.
  KorvelFactory::getInstance()->removeUserDefinedSeat("Mine");
}

TEST(PathMapFacadeTest, FilesKeepForwardSlashes) {
  korvel_test::StandardBodyInstallation installation;
  const std::string dir = IPathMap::getDir("SEATS");
  EXPECT_EQ(dir, korvel_test::SourceDir() + "/runtime/data/seats");
  // The subdirectory in the file name is kept and joined to the directory with a single slash.
  EXPECT_EQ(IPathMap::getFile("SEATS", "sub/MITTEL.seat"), dir + "/sub/MITTEL.seat");
  EXPECT_EQ(IPathMap::getFile("SEATS", "a/b").find('\\'), std::string::npos);
  // An unknown key raises the kernel's own exception type instead of giving an empty path.
  EXPECT_THROW(IPathMap::getDir("NO_SUCH_KEY"), NSModelFoundation::BaseException);
}

}  // namespace KORVEL_UNITY_ID
