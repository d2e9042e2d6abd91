// The restriction set: binding and rebinding, the messages it receives and
// sends, persistence (also as a manikin's "Task" attribute) and the
// mended faults of its rebinding and registrations.
#include "ngkernel/common_code/posture_prediction/restrictions/restr_set.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "ngkernel/common_code/posture_prediction/restrictions/fixed_point_restriction.h"
#include "ngkernel/common_code/posture_prediction/restrictions/geometry_archive.h"
#include "ngkernel/common_code/posture_prediction/restrictions/tests/restriction_test_support.h"
#include "ngkernel/common_code/ref_point/body_part_2_body_point_adapter.h"
#include "ngkernel/model_foundation/base_mechanisms/attribute/attribute.h"
#include "ngkernel/model_foundation/base_mechanisms/io/kernel_keys.h"
#include "ngkernel/model_foundation/manikin/tests/manikin_test_support.h"
#include "testsupport/kernel_installation.h"
#include "testsupport/xml_document.h"

namespace KORVEL_UNITY_ID {

using namespace restriction_testing;
using NSModelFoundation::BasicManikin;
using NSModelFoundation::ModelFile;
using NSModelFoundation::manikin_testing::MakeManikin;
using NSModelFoundation::manikin_testing::PointBag;

class RestrSetTest : public ::testing::Test {
 protected:
  RestrSetTest() : manikin_(MakeManikin()) {}
  // Changes an anthropometry value, which makes the manikin announce it.
  void changeAnthropometry() {
    const DegreeOfFreedom scale = manikin_->getInnerModel().findRef<DegreeOfFreedom>("LThigh-sz");
    scale.setCurrentValue(scale.getCurrentValue() == 1.0 ? 1.1 : 1.0);
  }
  std::string adapterName(const Restriction& r) {
    const auto* fixed = dynamic_cast<const FixedPointRestriction*>(&r);
    return fixed && fixed->getBodyObject() ? fixed->getBodyObject()->getName() : "";
  }

  korvel_test::KernelInstallation installation_;
  ArchiveGuard guard_;
  std::unique_ptr<BasicManikin> manikin_;
};

TEST_F(RestrSetTest, AddsBindsAndReports) {
  RestrSet set;
  set.setManikin(manikin_.get());
  Counter counter;
  set.addListener(&counter, RestrSet::kRestrictionsChanged);
  auto* head = new FixedPointRestriction("Head", Point3d());
  set.addRestriction(head);
  EXPECT_EQ(counter.count, 1);
  EXPECT_EQ(set.getManikin(), manikin_.get());
  EXPECT_NE(head->getBodyObject(), nullptr);
  EXPECT_EQ(&*set.begin(), head);
  EXPECT_EQ(set.size(), 1u);

  // A binding that fails leaves the restriction with the caller.
  auto failing = std::make_unique<TestRestriction>();
  failing->setFailBind(true);
  EXPECT_EQ(PPError([&] { set.addRestriction(failing.get()); }).first, 50099);
  EXPECT_EQ(set.size(), 1u);
  EXPECT_EQ(counter.count, 1);

  // A change the set does not expect.
  static const NSModelFoundation::ChangeId kStrange("Something else");
  EXPECT_EQ(PPError([&] { set.receiveMsg(*manikin_, kStrange); }),
            std::make_pair(50002L, std::string("RestrSet")));

  testing::internal::CaptureStdout();
  EXPECT_EQ(set.clone(), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Method RestrSet::clone not yet implemented in file RestrSet, line 165\n");
  set.removeListener(&counter);
}

TEST_F(RestrSetTest, ManikinChangesRebindTheRestrictions) {
  RestrSet set;
  set.setManikin(manikin_.get());
  auto* pen = new FixedPointRestriction("Pen", Point3d());
  auto* trunk = new FixedPointRestriction("Trunk", Point3d());
  set.addRestriction(pen);
  set.addRestriction(trunk);
  EXPECT_EQ(pen->getBodyObject(), nullptr);
  auto* bag = new PointBag("Tools", *manikin_);
  bag->add("Pen", "Trunk");
  const std::string first = adapterName(*trunk);
  changeAnthropometry();
  EXPECT_NE(pen->getBodyObject(), nullptr);
  EXPECT_NE(adapterName(*trunk), first);
  const std::string second = adapterName(*trunk);
  manikin_->notifyAttributeChanged(NSModelFoundation::kAttrPostureModel);
  EXPECT_NE(adapterName(*trunk), second);

  // Detached: unbound and deaf to the manikin.
  set.detachManikin(manikin_.get());
  EXPECT_EQ(set.getManikin(), nullptr);
  EXPECT_EQ(pen->getBodyObject(), nullptr);
  changeAnthropometry();
  EXPECT_EQ(pen->getBodyObject(), nullptr);
}

// Reference points that come or go reach the set through the manikin's
// reference-point container.
TEST_F(RestrSetTest, ReferencePointChangesRebind) {
  auto* refs = new PointBag(BasicManikin::kRefPointContainerName, *manikin_);
  auto& tip = refs->add("Tip", "Trunk");
  RestrSet set;
  set.setManikin(manikin_.get());
  auto* r = new FixedPointRestriction("Tip", Point3d());
  set.addRestriction(r);
  ASSERT_EQ(r->getBodyObject(), &tip);
  refs->removeAndAnnounce(&tip);
  EXPECT_EQ(r->getBodyObject(), nullptr);
  EXPECT_EQ(r->getStatus(manikin_.get()), 2);
}

// setManikin, a manikin change and restore visit every restriction; the one
// that throws is left unbound and the first exception comes out at the end.
TEST_F(RestrSetTest, RebindingVisitsEveryRestriction) {
  RestrSet set;
  auto* failing = new TestRestriction();
  auto* trunk = new FixedPointRestriction("Trunk", Point3d());
  set.addRestriction(failing);
  set.addRestriction(trunk);
  failing->setFailBind(true);

  EXPECT_EQ(PPError([&] { set.setManikin(manikin_.get()); }).first, 50099);
  EXPECT_NE(trunk->getBodyObject(), nullptr);
  EXPECT_EQ(failing->boundTo(), nullptr);

  const std::string before = adapterName(*trunk);
  EXPECT_EQ(PPError([&] { changeAnthropometry(); }).first, 50099);
  EXPECT_NE(adapterName(*trunk), before);
  EXPECT_NE(trunk->getBodyObject(), nullptr);

  korvel_test::XmlDocument doc(
      "<BRestrSet><MTestRestriction Key=\"1\" FailBind=\"1\"><BRestriction State=\"1\"/>"
      "</MTestRestriction><MFixedPointRestriction X=\"0\" Y=\"0\" Z=\"0\">"
      "<BBodyObjectDepRestriction-BodyPoint- BodyObjectName=\"Head\"><BRestriction State=\"1\"/>"
      "</BBodyObjectDepRestriction-BodyPoint-></MFixedPointRestriction></BRestrSet>");
  EXPECT_EQ(PPError([&] { set.restore(doc.root()); }).first, 50099);
  ASSERT_EQ(set.size(), 2u);
  const auto& head = dynamic_cast<const FixedPointRestriction&>(*std::next(set.begin()));
  EXPECT_NE(head.getBodyObject(), nullptr);
  set.detachManikin(manikin_.get());
}

// A manikin that goes unbinds the set and every restriction.
TEST_F(RestrSetTest, ADestroyedManikinLeavesNothingBound) {
  RestrSet set;
  set.setManikin(manikin_.get());
  auto* head = new FixedPointRestriction("Head", Point3d());
  auto* trunk = new FixedPointRestriction("Trunk", Point3d());
  set.addRestriction(head);
  set.addRestriction(trunk);
  manikin_.reset();
  EXPECT_EQ(set.getManikin(), nullptr);
  EXPECT_EQ(head->getBodyObject(), nullptr);
  EXPECT_EQ(trunk->getBodyObject(), nullptr);
  EXPECT_EQ(head->getStatus(nullptr), 2);
}

// Binding to another manikin stops listening to the first one.
TEST_F(RestrSetTest, RebindingToAnotherManikinLeavesTheFirst) {
  auto other = MakeManikin("Other");
  auto set = std::make_unique<RestrSet>();
  set->setManikin(manikin_.get());
  set->addRestriction(new FixedPointRestriction("Head", Point3d()));
  set->setManikin(other.get());
  EXPECT_EQ(set->begin()->getStatus(other.get()), 0);
  set.reset();
  changeAnthropometry();  // reaches no destroyed set
  SUCCEED();
}

TEST_F(RestrSetTest, RemoveTakesEveryEntryAndTheRegistration) {
  RestrSet set;
  Counter counter;
  set.addListener(&counter, RestrSet::kRestrictionsChanged);
  auto r = std::make_unique<TestRestriction>();
  set.addRestriction(r.get());
  set.addRestriction(r.get());
  EXPECT_EQ(set.size(), 2u);
  r->setActive(false);  // forwarded
  EXPECT_EQ(counter.count, 3);
  set.removeRestriction(r.get());
  EXPECT_EQ(set.size(), 0u);
  EXPECT_EQ(counter.count, 4);
  EXPECT_FALSE(r->hasListeners());
  r->setActive(true);  // no longer reaches the set
  EXPECT_EQ(counter.count, 4);
  set.removeListener(&counter);
}

// Restrictions added or restored while the set is observed forward their
// modifications; unobserved, the set leaves them alone.
TEST_F(RestrSetTest, ForwardsModificationsOnlyWhileObserved) {
  RestrSet set;
  auto* early = new TestRestriction();
  set.addRestriction(early);
  EXPECT_FALSE(early->hasListeners());
  Counter counter;
  set.addListener(&counter, RestrSet::kRestrictionsChanged);
  EXPECT_TRUE(early->hasListeners());
  auto* late = new TestRestriction();
  set.addRestriction(late);
  counter.count = 0;
  late->setTolerance(0.5);
  early->setScale(2.0);
  EXPECT_EQ(counter.count, 2);

  korvel_test::XmlDocument doc(
      "<BRestrSet><MTestRestriction Key=\"3\"><BRestriction State=\"1\"/>"
      "</MTestRestriction></BRestrSet>");
  set.restore(doc.root());
  EXPECT_EQ(counter.count, 3);
  set.begin()->setActive(false);
  EXPECT_EQ(counter.count, 4);

  set.removeListener(&counter);
  EXPECT_FALSE(set.begin()->hasListeners());
}

// Restoring into a set that holds restrictions deletes them (the set owns
// them); an entry held twice is deleted once.
TEST_F(RestrSetTest, RestoreDeletesTheRestrictionsItReplaces) {
  RestrSet set;
  auto* old = new TestRestriction();
  Counter destroyed;
  old->addListener(&destroyed, NSModelFoundation::ChangeSender::kObjectDestroyed);
  set.addRestriction(old);
  set.addRestriction(old);
  korvel_test::XmlDocument doc(
      "<BRestrSet><MTestRestriction Key=\"3\"><BRestriction State=\"1\"/>"
      "</MTestRestriction></BRestrSet>");
  set.restore(doc.root());
  EXPECT_EQ(destroyed.count, 1);
  ASSERT_EQ(set.size(), 1u);
  EXPECT_EQ(dynamic_cast<const TestRestriction&>(*set.begin()).key(), 3);
}

// The all-or-nothing restore: when restoring fails, the set holds the very
// restrictions it held before (bound as they were) and nothing of what was
// read; when it succeeds, the previous ones are deleted.
TEST_F(RestrSetTest, RestoreOrKeepPutsThePreviousRestrictionsBackOnFailure) {
  RestrSet set;
  set.setManikin(manikin_.get());
  auto* head = new FixedPointRestriction("Head", Point3d());
  auto* trunk = new FixedPointRestriction("Trunk", Point3d());
  set.addRestriction(head);
  set.addRestriction(trunk);
  Counter changes;
  set.addListener(&changes, RestrSet::kRestrictionsChanged);
  const int alive = TestRestriction::alive;

  korvel_test::XmlDocument failing(
      "<BRestrSet><MTestRestriction Key=\"1\"><BRestriction State=\"1\"/></MTestRestriction>"
      "<MTestRestriction Key=\"2\" FailBind=\"1\"><BRestriction State=\"1\"/>"
      "</MTestRestriction></BRestrSet>");
  EXPECT_EQ(PPError([&] { set.restoreOrKeep(failing.root()); }).first, 50099);
  ASSERT_EQ(set.size(), 2u);
  EXPECT_EQ(&*set.begin(), head);
  EXPECT_EQ(&*std::next(set.begin()), trunk);
  EXPECT_NE(head->getBodyObject(), nullptr);
  EXPECT_NE(trunk->getBodyObject(), nullptr);
  EXPECT_EQ(TestRestriction::alive, alive);  // what was read is gone
  EXPECT_GE(changes.count, 1);
  // Still forwarding the modifications of the restrictions put back.
  const int before = changes.count;
  head->setTolerance(0.5);
  EXPECT_GT(changes.count, before);

  Counter destroyed;
  head->addListener(&destroyed, NSModelFoundation::ChangeSender::kObjectDestroyed);
  korvel_test::XmlDocument good(
      "<BRestrSet><MTestRestriction Key=\"3\"><BRestriction State=\"1\"/>"
      "</MTestRestriction></BRestrSet>");
  set.restoreOrKeep(good.root());
  EXPECT_EQ(destroyed.count, 1);
  ASSERT_EQ(set.size(), 1u);
  EXPECT_EQ(dynamic_cast<const TestRestriction&>(*set.begin()).key(), 3);
  set.removeListener(&changes);
  set.detachManikin(manikin_.get());
}

// A set whose restoring constructor fails leaves no restriction behind.
TEST_F(RestrSetTest, AFailedRestoringConstructorDeletesWhatItRead) {
  const int before = TestRestriction::alive;
  korvel_test::XmlDocument doc(
      "<BRestrSet><MTestRestriction Key=\"1\"><BRestriction State=\"1\"/></MTestRestriction>"
      "<MTestRestriction Key=\"2\" FailGeom=\"1\"><BRestriction State=\"1\"/>"
      "</MTestRestriction></BRestrSet>");
  EXPECT_EQ(PPError([&] { RestrSet set(doc.root(), ""); }).first, 50098);
  EXPECT_EQ(TestRestriction::alive, before);
}

TEST_F(RestrSetTest, SavesAndRestoresThroughModelFiles) {
  RestrSet set;
  auto* head = new FixedPointRestriction("Head", Point3d(1, 2, 3));
  head->setTolerance(0.25);
  auto* trunk = new FixedPointRestriction("Trunk", Point3d(-1, 0, 0.5));
  trunk->setToBeUpdated(true);
  set.addRestriction(head);
  set.addRestriction(trunk);

  const std::string plain = SaveToString(set, ModelFile::Plain);
  // A new set pre-positions, and says so.
  EXPECT_NE(plain.find("<BRestrSet PrePosition=\"1\">"), std::string::npos) << plain;
  EXPECT_NE(plain.find("<MFixedPointRestriction"), std::string::npos);
  EXPECT_NE(plain.find("<BBodyObjectDepRestriction-BodyPoint- BodyObjectName=\"Trunk\""),
            std::string::npos);
  EXPECT_NE(plain.find("<BRestriction"), std::string::npos);
  EXPECT_NE(plain.find("Tolerance=\"0.25\""), std::string::npos);
  EXPECT_EQ(plain.find("Scale="), std::string::npos);
  EXPECT_EQ(plain.find("toBeUpdated"), plain.rfind("toBeUpdated"));

  // Unknown members and members that are no restrictions are skipped.
  std::string extended = plain;
  extended.insert(extended.find("<MFixedPointRestriction"),
                  "<MNoSuchClass/><MAttribute-int- Value=\"1\"><BBaseAttr Name=\"x\"/>"
                  "</MAttribute-int->");
  for (std::string content : {extended, SaveToString(set, ModelFile::CodedZipped)}) {
    ModelFile file(content, ModelFile::StringIO);
    std::unique_ptr<NSModelFoundation::Storable> created(file.create(nullptr));
    auto* back = dynamic_cast<RestrSet*>(created.get());
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->size(), 2u);
    const auto& first = dynamic_cast<const FixedPointRestriction&>(*back->begin());
    const auto& second = dynamic_cast<const FixedPointRestriction&>(*std::next(back->begin()));
    EXPECT_EQ(first.getBodyObjectName(), "Head");
    EXPECT_EQ(first.getFixedPoint(), Point3d(1, 2, 3));
    EXPECT_EQ(first.getTolerance(), 0.25);
    EXPECT_TRUE(second.toBeUpdated());
    EXPECT_TRUE(second.isToleranceDefault());
    back->setManikin(manikin_.get());
    EXPECT_EQ(first.getStatus(manikin_.get()), 0);
    EXPECT_EQ(second.getStatus(manikin_.get()), 0);
    back->detachManikin(manikin_.get());
  }
}

// A manikin's "Task" attribute holds its restriction set and round-trips.
TEST_F(RestrSetTest, TaskAttributeRoundTrips) {
  auto* set = new RestrSet;
  set->addRestriction(new FixedPointRestriction("LAnkle", Point3d(0, 10, -80)));
  manikin_->getAttrList().addAttribute(
      new NSModelFoundation::Attribute<RestrSet*>(NSModelFoundation::kAttrTask, set), true);
  const std::string content = SaveToString(*manikin_, ModelFile::Plain);
  EXPECT_NE(content.find("<MAttribute-RestrSet-Ptr-"), std::string::npos);
  std::string copy = content;
  ModelFile file(copy, ModelFile::StringIO);
  std::unique_ptr<NSModelFoundation::Storable> created(file.create(nullptr));
  auto* back = dynamic_cast<BasicManikin*>(created.get());
  ASSERT_NE(back, nullptr);
  auto* attr = dynamic_cast<NSModelFoundation::Attribute<RestrSet*>*>(
      back->getAttrList().findAttribute(NSModelFoundation::kAttrTask));
  ASSERT_NE(attr, nullptr);
  RestrSet* task = attr->get();
  ASSERT_EQ(task->size(), 1u);
  task->setManikin(back);
  const auto& ankle = dynamic_cast<const FixedPointRestriction&>(*task->begin());
  EXPECT_EQ(ankle.getFixedPoint(), Point3d(0, 10, -80));
  EXPECT_EQ(ankle.getStatus(back), 0);
}

}  // namespace KORVEL_UNITY_ID

namespace KORVEL_UNITY_ID {

// A set that lives until the end of the process still reaches the archive
// when it is destroyed during static destruction.  The set lives in a child
// process of its own: its exit runs the static destruction this test is
// about, and the set's registration with the archive does not stay behind
// for the tests that follow.
TEST(RestrSetLifetime, StaticSetsOutliveNothingTheyNeed) {
  testing::FLAGS_gtest_death_test_style = "threadsafe";
  EXPECT_EXIT(
      {
        static RestrSet set;
        set.addRestriction(new TestRestriction());
        std::exit(set.size() == 1u && GeometryArchive::getInstance().hasListeners() ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace KORVEL_UNITY_ID
