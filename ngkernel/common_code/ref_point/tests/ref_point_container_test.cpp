// The manikin's reference-point container: how the manikin hands it out,
// saving and reading it with the manikin (plain and coded-zipped), the
// active points after points come and go, also on a manikin read from a
// file, copies of the manikin, and the container that is neither drawn nor
// saved.
#include "ngkernel/common_code/ref_point/ref_point_container.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ngkernel/common_code/anthropometry/body_measure_admin.h"
#include "ngkernel/common_code/misc/korvel_manikin.h"
#include "ngkernel/common_code/ref_point/body_part_ref_point.h"
#include "ngkernel/common_code/ref_point/body_point_ref_point.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_file.h"
#include "ngkernel/model_foundation/inner_model/simple_body_part.h"
#include "ngkernel/model_foundation/inner_model/tamber_point.h"
#include "ngkernel/model_foundation/manikin/tests/manikin_test_support.h"
#include "testsupport/kernel_installation.h"
#include "testsupport/model_error.h"
#include "testsupport/xml_document.h"

namespace NSCommonCode {
namespace KORVEL_UNITY_ID {

using korvel_test::AnyErrorOf;
using NSKorvel::KorvelManikin;
using NSKorvel::TamberPoint;
using NSModelFoundation::BasicManikin;
using NSModelFoundation::BodyPoint;
using NSModelFoundation::Change;
using NSModelFoundation::ChangeListener;
using NSModelFoundation::ChangeSender;
using NSModelFoundation::ModelFile;
using NSModelFoundation::SimpleBodyPart;
using NSRefPoint::BodyPartRefPoint;
using NSRefPoint::BodyPointRefPoint;
using NSRefPoint::RefPoint;

using TamberContainer = PointContainer<TamberPoint, true, true>;

// Does not record who sent a message, so one counter can listen to two containers and show that
// only one of them was heard.
class Counter : public ChangeListener {
 public:
  void receiveMsg(const ChangeSender&, const Change&) override { ++count; }
  int count = 0;
};

// Asks the manikin for its active points anew on each call and compares addresses without
// dereferencing the given pointer. The tests rely on this when they ask about a point that has
// already been deleted.
bool IsActive(BasicManikin& manikin, const BodyPoint* point) {
  const std::vector<BodyPoint*> active = manikin.getActiveBodyPoints();
  return std::find(active.begin(), active.end(), point) != active.end();
}

TEST(RefPointContainer, TheManikinHandsItOutByItsClass) {
  // Declared first, so that it is still in place when the manikin is destroyed.
  korvel_test::KernelInstallation installation;
  auto manikin = NSModelFoundation::manikin_testing::MakeManikin();
  // This manikin hands out a reference and therefore has to throw when nothing is attached: 20001.
  // KorvelManikin, used further down, hands out a pointer instead.
  EXPECT_EQ(AnyErrorOf([&] { manikin->getRefPointContainer(); }), 20001);
  // An attached object of that name and another class is reported as an
  // inconsistency of the manikin, not as a failed cast.
  auto* bag = new NSModelFoundation::manikin_testing::PointBag("RefPointContainer", *manikin);
  EXPECT_EQ(AnyErrorOf([&] { manikin->getRefPointContainer(); }), 20003);
  // Deleting the bag takes it off the manikin, so the name is free for the container made next.
  delete bag;
  auto* container = new RefPointContainer("RefPointContainer", *manikin);
  EXPECT_EQ(&manikin->getRefPointContainer(), container);
  // This class name is also the text by which the container is recognised in a plain model file
  // further down.
  EXPECT_EQ(RefPointContainer::getClassName(), "PointContainer-RefPoint-");
  EXPECT_FALSE(manikin->isNotSaved(container));
}

TEST(RefPointContainer, TheTransientFormIsNeitherDrawnNorSavedAndHasItsOwnChange) {
  korvel_test::KernelInstallation installation;
  auto manikin = NSModelFoundation::manikin_testing::MakeManikin();
  auto* stored = new RefPointContainer("RefPointContainer", *manikin);
  auto* transient = new TransientRefPointContainer("Scratch", *manikin);
  EXPECT_TRUE(manikin->isNotSaved(transient));
  Counter counter;
  // Both registrations use the identifier of the stored class. A point added to the transient
  // container therefore leaves the count at 0, while one added to the stored container raises it
  // to 1.
  stored->addListener(&counter, RefPointContainer::kPointsChanged);
  transient->addListener(&counter, RefPointContainer::kPointsChanged);
  SimpleBodyPart& shank = manikin->getInnerModel().findRef<SimpleBodyPart>("LShank");
  RefPoint* point = BodyPartRefPoint::create(shank, Point3d(1, 2, 3), "Scratch1");
  transient->addPoint(point);
  EXPECT_EQ(counter.count, 0);
  EXPECT_EQ(transient->findRenderInfo<Point3d>(), nullptr);
  // A point in a transient container is still part of the manikin: it is found under the
  // container's name, a dot and its own name.
  EXPECT_EQ(manikin->find<BodyPoint>("Scratch.Scratch1"), point);
  stored->addPoint(BodyPartRefPoint::create(shank, Point3d(1, 2, 3), "Kept"));
  EXPECT_EQ(counter.count, 1);
  ASSERT_NE(stored->findRenderInfo<Point3d>(), nullptr);
  EXPECT_EQ(stored->findRenderInfo<Point3d>()->getRenderIds().size(), 1u);
  // The counter was declared after the manikin and is destroyed before it, so it has to be taken
  // off both containers first. They would otherwise keep the address of a listener that no longer
  // exists.
  stored->removeListener(&counter);
  transient->removeListener(&counter);
}

class RefPointManikinTest : public ::testing::Test {
 protected:
  // The list is reached through a static function and so outlives a single test. Resetting it on
  // both sides keeps one test's list out of the next. The member installation_ is constructed
  // before this body runs and destroyed after the destructor's body, so both resets happen while
  // it exists.
  RefPointManikinTest() { NSCommonCode::BodyMeasureAdmin::resetMeasurePostureList(); }
  ~RefPointManikinTest() override { NSCommonCode::BodyMeasureAdmin::resetMeasurePostureList(); }

  static std::string Save(const BasicManikin& manikin, ModelFile::StoreMethod method) {
    std::string text;
    // The string takes the place of the file: what save writes ends up in text. The temporary
    // ModelFile is gone at the end of this statement, before the text is returned.
    ModelFile(text, ModelFile::StringIO).save(manikin, method);
    return text;
  }
  // Takes the text by value, so the ModelFile works on a string of its own and the caller can
  // still compare the text it passed. Both are gone when the manikin is returned, which therefore
  // must not depend on them.
  static std::unique_ptr<KorvelManikin> Read(std::string text) {
    ModelFile file(text, ModelFile::StringIO);
    return std::make_unique<KorvelManikin>(file.getTopNode());
  }
  // A point on the left foot, one on the left knee and one on a Tamber
  // point of the toe.
  static void AddPoints(KorvelManikin& manikin) {
    // The order of the insertions matters: tests below take index 1 for the point on the knee and
    // index 2 for the one on the toe.
    RefPointContainer& container = *manikin.getRefPointContainer();
    SimpleBodyPart& foot = manikin.getInnerModel().findRef<SimpleBodyPart>("LFoot");
    container.addPoint(BodyPartRefPoint::create(foot, Point3d(3, -2, 40), "OnFoot"));
    container.addPoint(
        BodyPointRefPoint::create(manikin.findRef<BodyPoint>("KneeL"), "OnKnee", manikin));
    container.addPoint(
        BodyPointRefPoint::create(manikin.findRef<BodyPoint>("TPToeL"), "OnToe", manikin));
  }

  korvel_test::FixtureInstallation installation_;
};

TEST_F(RefPointManikinTest, AnEmptyContainerIsSavedAndReadBack) {
  KorvelManikin manikin("M", "Fixture");
  RefPointContainer* container = manikin.getRefPointContainer();
  ASSERT_NE(container, nullptr);
  EXPECT_TRUE(container->getPoints().empty());
  EXPECT_FALSE(manikin.isNotSaved(container));
  const std::string text = Save(manikin, ModelFile::Plain);
  // Even without points the container leaves its node in the file. The second save must then
  // repeat the first text character for character.
  EXPECT_NE(text.find("PointContainer-RefPoint-"), std::string::npos);
  const auto back = Read(text);
  ASSERT_NE(back->getRefPointContainer(), nullptr);
  EXPECT_TRUE(back->getRefPointContainer()->getPoints().empty());
  EXPECT_EQ(Save(*back, ModelFile::Plain), text);
}

TEST_F(RefPointManikinTest, PointsSurviveModelFilesPlainAndCodedZipped) {
  KorvelManikin manikin("M", "Fixture");
  // The knee is bent before the points are placed. Their world coordinates agree after reading
  // only if the posture has been read back as well.
  manikin.findRef<NSModelFoundation::DegreeOfFreedom>("KneeL-y").setCurrentValue(0.4);
  AddPoints(manikin);
  const std::vector<RefPoint*>& saved = manikin.getRefPointContainer()->getPoints();
  for (auto method : {ModelFile::Plain, ModelFile::CodedZipped}) {
    SCOPED_TRACE(method);
    const std::string text = Save(manikin, method);
    const auto back = Read(text);
    const std::vector<RefPoint*>& read = back->getRefPointContainer()->getPoints();
    ASSERT_EQ(read.size(), saved.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
      EXPECT_EQ(read[i]->getClassNameForObject(), saved[i]->getClassNameForObject());
      EXPECT_EQ(read[i]->getName(), saved[i]->getName());
      // A tolerance is used because the positions are calculated again from the values that were
      // read.
      EXPECT_NEAR(dist(read[i]->getWorldCoordinates(), saved[i]->getWorldCoordinates()), 0, 1e-9);
      // The source manikin is still alive, so a parent taken from the wrong manikin would go
      // unnoticed without this check.
      EXPECT_TRUE(back->belongsToManikin(read[i]->getParent()));
    }
    const auto* on_knee = dynamic_cast<const BodyPointRefPoint*>(read[1]);
    ASSERT_NE(on_knee, nullptr);
    // The body point must be the one of the manikin just read, not the source's point of the same
    // name.
    EXPECT_EQ(on_knee->getBodyPoint(), &back->findRef<BodyPoint>("KneeL"));
    // The manikin gave itself to the points read before it was complete.
    EXPECT_EQ(on_knee->getManikin(), back.get());
    // The character comparison is made for the plain form only. The coded and zipped form is
    // checked through its points above.
    if (method == ModelFile::Plain) {
      EXPECT_EQ(Save(*back, ModelFile::Plain), text);
    }
  }
}

// The manikin listens to its container however it was made, so its active
// points follow the points that come and go.
TEST_F(RefPointManikinTest, ActivePointsFollowTheContainerAlsoOnAManikinReadFromAFile) {
  std::unique_ptr<KorvelManikin> built = std::make_unique<KorvelManikin>("M", "Fixture");
  AddPoints(*built);
  const std::string text = Save(*built, ModelFile::Plain);
  std::unique_ptr<KorvelManikin> read = Read(text);
  // The same steps run on both manikins. They end with two points in each container, so the loop
  // body counts on the three points from AddPoints at its start.
  for (KorvelManikin* manikin : {built.get(), read.get()}) {
    SCOPED_TRACE(manikin == built.get() ? "built" : "read");
    RefPointContainer& container = *manikin->getRefPointContainer();
    SimpleBodyPart& shank = manikin->getInnerModel().findRef<SimpleBodyPart>("LShank");
    RefPoint* point = BodyPartRefPoint::create(shank, Point3d(0, 5, 0), "Active");
    // Being set active is not enough: the manikin lists the point only while the container holds
    // it.
    point->setActivity(BodyPoint::kActive);
    EXPECT_FALSE(IsActive(*manikin, point));
    container.addPoint(point);
    EXPECT_TRUE(IsActive(*manikin, point));
    container.removePoint(point);
    // Removing the point gave it back to the test, which has to free it. After that only its
    // address is used.
    delete point;
    EXPECT_FALSE(IsActive(*manikin, point));

    // The body point of an active point goes: the point leaves the
    // container and the active points.
    auto* on_toe = dynamic_cast<BodyPointRefPoint*>(container.getPoints()[2]);
    ASSERT_NE(on_toe, nullptr);
    // This point is already in the container, so the manikin has to notice a change of activity as
    // well as points that come and go.
    on_toe->setActivity(BodyPoint::kActive);
    EXPECT_TRUE(IsActive(*manikin, on_toe));
    TamberContainer& tamber = *manikin->find<TamberContainer>("TamberPointContainer");
    TamberPoint* toe = tamber.find<TamberPoint>("TPToeL");
    // The toe is taken out of its own container first and then freed by the test, as removePoint
    // hands it back.
    tamber.removePoint(toe);
    delete toe;
    // Three points from AddPoints, "Active" added and removed again, and the point on the toe gone
    // with its body point: two are left.
    EXPECT_EQ(container.getPoints().size(), 2u);
    // The reference point left without being handed back to the test, so its pointer serves here
    // as an address only.
    EXPECT_FALSE(IsActive(*manikin, on_toe));
  }
}

// Points of a container that goes take their reference points out of the
// manikin's container while the manikin walks its points: the going
// container no longer lists them.
TEST_F(RefPointManikinTest, AContainerThatGoesTakesTheReferencePointsOnItsPointsAlong) {
  KorvelManikin manikin("M", "Fixture");
  auto* extra = new TamberContainer("Extra", manikin);
  SimpleBodyPart& foot = manikin.getInnerModel().findRef<SimpleBodyPart>("LFoot");
  auto* first = new TamberPoint(foot, "First");
  auto* second = new TamberPoint(foot, "Second");
  // Both points are active, so the manikin has them in its list when their container goes.
  first->setActivity(BodyPoint::kActive);
  second->setActivity(BodyPoint::kActive);
  extra->addPoint(first);
  extra->addPoint(second);
  RefPointContainer& container = *manikin.getRefPointContainer();
  // The reference points live in the manikin's own container, while the body points they follow
  // live in "Extra".
  container.addPoint(BodyPointRefPoint::create(*first, "OnFirst", manikin));
  container.addPoint(BodyPointRefPoint::create(*second, "OnSecond", manikin));
  EXPECT_TRUE(IsActive(manikin, second));
  // Frees both Tamber points along with the container, so first and second must not be used
  // afterwards.
  delete extra;
  EXPECT_TRUE(container.getPoints().empty());
  EXPECT_EQ(manikin.findAttachedObject("Extra"), nullptr);
}

TEST(RefPointContainer, ACopyOfTheManikinHoldsPointsOnItsOwnBody) {
  korvel_test::KernelInstallation installation;
  auto manikin = NSModelFoundation::manikin_testing::MakeManikin();
  auto* bag = new NSModelFoundation::manikin_testing::PointBag("Bag", *manikin);
  TamberPoint& knee = bag->add("Knee", "LShank", Point3d(0, 0, -4));
  auto* container = new RefPointContainer("RefPointContainer", *manikin);
  SimpleBodyPart& shank = manikin->getInnerModel().findRef<SimpleBodyPart>("LShank");
  container->addPoint(BodyPartRefPoint::create(shank, Point3d(1, 2, 3), "OnShank"));
  // The body point is given by its full name, by which the registry has to find it. The nested
  // elements carry the data of the base classes.
  const std::string xml =
      "<MBodyPointRefPoint BodyPoint=\"" + knee.getName() +
      "\"><BRefPoint><BBodyPoint x=\"0\" y=\"0\" z=\"0\" Parent=\"LShank\"><BBodyObject "
      "Name=\"OnKnee\"><MAttrList/></BBodyObject></BBodyPoint></BRefPoint></MBodyPointRefPoint>";
  korvel_test::XmlDocument doc(xml);
  {
    // Creation from a node has no argument for the manikin, so the guard names it. The scope ends
    // before the manikin is copied.
    NSModelFoundation::SaveRestoreRegistry::CreationGuard scope(manikin.get(), false);
    container->addPoint(
        dynamic_cast<RefPoint*>(NSModelFoundation::SaveRestoreRegistry::getInstance().create(
            "BodyPointRefPoint", doc.root(), "")));
  }

  std::unique_ptr<BasicManikin> copy(manikin->clone());
  const std::vector<RefPoint*>& points = copy->getRefPointContainer().getPoints();
  ASSERT_EQ(points.size(), 2u);
  SimpleBodyPart& copy_shank = copy->getInnerModel().findRef<SimpleBodyPart>("LShank");
  // Index 0 is the point on the shank and index 1 the one on the knee, in the order they were
  // added above.
  EXPECT_EQ(&points[0]->getParent(), &copy_shank);
  const auto* on_knee = dynamic_cast<const BodyPointRefPoint*>(points[1]);
  ASSERT_NE(on_knee, nullptr);
  const BodyPoint* copy_knee =
      copy->find<NSModelFoundation::manikin_testing::PointBag>("Bag")->find<BodyPoint>("Knee");
  ASSERT_NE(copy_knee, nullptr);
  // Shows that the bag was copied with its points. Without this, the next check could pass with a
  // reference point that still follows the source's knee.
  EXPECT_NE(copy_knee, &knee);
  EXPECT_EQ(on_knee->getBodyPoint(), copy_knee);
  // The copy moves with the copy's body, not with the source's.
  copy->findRef<NSModelFoundation::DegreeOfFreedom>("KneeL-y").setCurrentValue(0.7);
  // Compared exactly, because the reference point gives the position of its body point. The point
  // fixed in the shank is calculated through the part's coordinate system and gets a tolerance
  // below.
  EXPECT_EQ(points[1]->getWorldCoordinates(), copy_knee->getWorldCoordinates());
  // Only the copy's knee was bent, so the two positions must now lie clearly apart.
  EXPECT_GT(dist(points[1]->getWorldCoordinates(), knee.getWorldCoordinates()), 1);
  EXPECT_NEAR(dist(points[0]->getWorldCoordinates(),
                   copy_shank.getScaledCoordSys() * points[0]->getLocalCoordinates()),
              0, 1e-12);
}

}  // namespace KORVEL_UNITY_ID
}  // namespace NSCommonCode
