// The reference-point exception, the reference points fixed in a body part
// and those on a body point: placement, derivatives against central
// differences, influencing degrees of freedom, what happens when the body
// point goes, and refused operations.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>

#include "ngkernel/common_code/anthropometry/body_measure_admin.h"
#include "ngkernel/common_code/misc/korvel_manikin.h"
#include "ngkernel/common_code/ref_point/body_part_ref_point.h"
#include "ngkernel/common_code/ref_point/body_point_ref_point.h"
#include "ngkernel/common_code/ref_point/ref_point_container.h"
#include "ngkernel/common_code/ref_point/ref_point_exception.h"
#include "ngkernel/common_code/ref_point/tests/ref_point_test_support.h"
#include "ngkernel/model_foundation/base_mechanisms/io/save_restore_registry.h"
#include "ngkernel/model_foundation/inner_model/simple_body_part.h"
#include "ngkernel/model_foundation/inner_model/tamber_point.h"
#include "ngkernel/model_foundation/manikin/tests/manikin_test_support.h"
#include "testsupport/kernel_installation.h"
#include "testsupport/model_error.h"
#include "testsupport/xml_document.h"

namespace NSCommonCode {
namespace NSRefPoint {
namespace KORVEL_UNITY_ID {

using korvel_test::AnyErrorOf;
using NSKorvel::KorvelManikin;
using NSKorvel::TamberPoint;
using NSModelFoundation::BasicManikin;
using NSModelFoundation::BodyPoint;
using NSModelFoundation::Change;
using NSModelFoundation::ChangeListener;
using NSModelFoundation::ChangeSender;
using NSModelFoundation::DegreeOfFreedom;
using NSModelFoundation::DOFSet;
using NSModelFoundation::IModelNode;
using NSModelFoundation::OModelNode;
using NSModelFoundation::SaveRestoreRegistry;
using NSModelFoundation::SimpleBodyPart;
using namespace ref_point_testing;

using TamberContainer = PointContainer<TamberPoint, true, true>;

TEST(RefPointException, NumbersAndTextsOfTheInstallation) {
  korvel_test::KernelInstallation installation;
  for (int code : {2, 3}) {
    RefPointException e("f", 1, code, "info");
    // The number is 70000 plus the code. Code 2 gives 70002, the number that refused restores and
    // unknown body points report further down.
    EXPECT_EQ(e.getErrorNum(), 70000 + code);
    EXPECT_EQ(e.getAddInfo(), "info");
    const std::string text = e.what();
    // An unknown number would still give a text, so the check is that it is not the replacement
    // text.
    EXPECT_EQ(text.find("NO ERROR MESSAGE"), std::string::npos) << code << ": " << text;
    EXPECT_FALSE(text.empty());
  }
}

// Keeps the description of the latest change as a copy, so it can be read after the change object
// has gone.
class Counter : public ChangeListener {
 public:
  void receiveMsg(const ChangeSender&, const Change& change) override {
    ++count;
    last = change.getId().getDescription();
  }
  int count = 0;
  std::string last;
};

// The system manikin of the fixture installation.
class RefPointOnManikin : public ::testing::Test {
 protected:
  // The manikin is built here in the body and not as an initializer, so that the list is reset
  // first. The installation, a member declared earlier, is already in place by then.
  RefPointOnManikin() {
    NSCommonCode::BodyMeasureAdmin::resetMeasurePostureList();
    manikin_ = std::make_unique<KorvelManikin>("M", "Fixture");
  }
  // The manikin has to go before the list is reset. Left to the member's own destruction, it would
  // go only after this body.
  ~RefPointOnManikin() override {
    manikin_.reset();
    NSCommonCode::BodyMeasureAdmin::resetMeasurePostureList();
  }
  SimpleBodyPart& part(const std::string& name) {
    return manikin_->getInnerModel().findRef<SimpleBodyPart>(name);
  }
  RefPointContainer& container() { return *manikin_->getRefPointContainer(); }
  TamberContainer& tamber() { return *manikin_->find<TamberContainer>("TamberPointContainer"); }
  // Joins the posture and the anthropometry degrees of freedom, so that derivatives are checked
  // for joint movements and for changes of size alike.
  DOFSet allDOFs() {
    DOFSet dofs = TreeDOFs(*manikin_, DegreeOfFreedom::kPosture);
    const DOFSet anthro = TreeDOFs(*manikin_, DegreeOfFreedom::kAnthropometry);
    dofs.insert(anthro.begin(), anthro.end());
    return dofs;
  }

  korvel_test::FixtureInstallation installation_;
  std::unique_ptr<KorvelManikin> manikin_;
};

TEST_F(RefPointOnManikin, BodyPartPointStaysWhereItWasPutAndDerivesLikeItsPosition) {
  // A fixed seed gives the same postures on each run, so a failure can be repeated.
  std::mt19937 random(20261217);
  const DOFSet dofs = allDOFs();
  // With this scale 10 local units along the thigh's z axis become 11, so mixing up local and
  // scaled coordinates shows in the results.
  manikin_->findRef<DegreeOfFreedom>("LThigh-sz").setCurrentValue(1.1);
  for (int trial = 0; trial < 3; ++trial) {
    RandomPosture(*manikin_, random);
    for (const char* name : {"LThigh", "LFoot", "Trunk"}) {
      SimpleBodyPart& body_part = part(name);
      // The local coordinates are (12.5, -31.25, -20), (12.5, -30.25, 27) and (12.5, -29.25, 74)
      // for the three trials. None is zero, so no scale drops out because of a zero coordinate.
      const Point3d world =
          body_part.getScaledCoordSys() * Point3d(12.5, -31.25 + trial, 47 * trial - 20);
      // create takes the world position and keeps the matching local one, so each point has to be
      // made after the posture is set. It returns a raw pointer that the caller owns.
      std::unique_ptr<BodyPartRefPoint> point(BodyPartRefPoint::create(body_part, world, "P"));
      EXPECT_EQ(&point->getParent(), &body_part);
      EXPECT_NEAR(dist(point->getWorldCoordinates(), world), 0, 1e-9);
      // A point placed by its position alone has a zero normal.
      EXPECT_EQ(point->getNormal() - Vector3d(), Vector3d());
      CheckDerivatives(*point, dofs, std::string(name) + " trial " + std::to_string(trial));
    }
  }
}

TEST_F(RefPointOnManikin, BodyPartPointKeepsOnlyTheScaleDOFsOfItsNonZeroAxes) {
  // LThigh scales its z axis ("LThigh-sz"), LFoot its x axis.
  struct Case {
    const char* part;
    // Local coordinates before scaling. The loop turns them into world coordinates, which is what
    // create expects.
    Point3d local;
    const char* own_scale;
    // Whether the scale must appear among the point's degrees of freedom. A scale cannot move a
    // point whose coordinate on that axis is zero: (3, 4, 0) stays put under LThigh-sz, while z =
    // -20 would become -22 at a scale of 1.1.
    bool kept;
  } cases[] = {
      {"LThigh", Point3d(0, 0, 0), "LThigh-sz", false},
      {"LThigh", Point3d(3, 4, 0), "LThigh-sz", false},
      {"LThigh", Point3d(0, 0, -20), "LThigh-sz", true},
      {"LFoot", Point3d(5, 0, 0), "LFoot-sx", true},
      {"LFoot", Point3d(0, 2, 3), "LFoot-sx", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.part) + " " + c.own_scale);
    SimpleBodyPart& body_part = part(c.part);
    const DegreeOfFreedom& scale = manikin_->findRef<DegreeOfFreedom>(c.own_scale);
    // The part itself must depend on the scale. Otherwise its absence from the point's set would
    // prove nothing.
    ASSERT_TRUE(body_part.getInfluencingDOFs(DegreeOfFreedom::kAnthropometry).count(scale));
    std::unique_ptr<BodyPartRefPoint> point(
        BodyPartRefPoint::create(body_part, body_part.getScaledCoordSys() * c.local, "P"));
    // The coordinates went to world and back, so a zero may return with a small rounding error.
    // The scale still has to drop out in that case.
    EXPECT_NEAR(dist(point->getLocalCoordinates(), c.local), 0, 1e-9);
    const DOFSet anthro = point->getInfluencingDOFs(DegreeOfFreedom::kAnthropometry);
    EXPECT_EQ(anthro.count(scale) != 0, c.kept);
    // The posture set is the part's, unchanged.
    EXPECT_EQ(point->getInfluencingDOFs(DegreeOfFreedom::kPosture),
              body_part.getInfluencingDOFs(DegreeOfFreedom::kPosture));
  }
}

TEST_F(RefPointOnManikin, BodyPartPointMovesWithinItsPartAndRefusesRestore) {
  SimpleBodyPart& shank = part("LShank");
  std::unique_ptr<BodyPartRefPoint> point(
      BodyPartRefPoint::create(shank, Point3d(10, 20, 30), "P"));
  Counter moved;
  point->getWorldCoordinates();
  point->addListener(&moved, BodyPoint::kObjectMoved);
  // The argument is a world position, like the one given to create. The parent stays the same
  // wherever the new position lies.
  point->updateConnection(Point3d(-5, 7, 9));
  EXPECT_EQ(moved.count, 1);
  EXPECT_NEAR(dist(point->getWorldCoordinates(), Point3d(-5, 7, 9)), 0, 1e-9);
  EXPECT_EQ(&point->getParent(), &shank);
  // The part's move reaches the point.
  manikin_->findRef<DegreeOfFreedom>("KneeL-y").setCurrentValue(0.5);
  EXPECT_EQ(moved.count, 2);
  // The point is fixed in its part and not in the world: the expected position is the unchanged
  // local one seen through the part's new coordinate system.
  EXPECT_NEAR(
      dist(point->getWorldCoordinates(), shank.getScaledCoordSys() * point->getLocalCoordinates()),
      0, 1e-12);
  // The counter was declared after the point and is destroyed before it, so it has to be taken off
  // first.
  point->removeListener(&moved);

  korvel_test::XmlDocument doc("<root/>");
  OModelNode out(doc.element());
  point->save(out, OModelNode::Member, true);
  // An existing point refuses to restore even the data it has just written itself. Reading goes
  // through the registry, which makes a new point.
  EXPECT_EQ(AnyErrorOf([&] { point->restore(IModelNode(*doc.element().getFirstElementChild())); }),
            70002);
}

TEST_F(RefPointOnManikin, BodyPointPointFollowsItsBodyPoint) {
  const DOFSet dofs = allDOFs();
  std::mt19937 random(5);
  RandomPosture(*manikin_, random);
  for (const char* name : {"KneeL", "TPToeL", "LHeel"}) {
    BodyPoint& target = manikin_->findRef<BodyPoint>(name);
    std::unique_ptr<BodyPointRefPoint> point(BodyPointRefPoint::create(target, "P", *manikin_));
    EXPECT_EQ(&point->getParent(), &target.getParent());
    // Exact equality is right here, since the point gives its body point's position and does not
    // calculate one of its own.
    EXPECT_EQ(point->getWorldCoordinates(), target.getWorldCoordinates());
    for (auto type : {DegreeOfFreedom::kPosture, DegreeOfFreedom::kAnthropometry}) {
      EXPECT_EQ(point->getInfluencingDOFs(type), target.getInfluencingDOFs(type));
    }
    // The call is accepted without an error and changes nothing. The derivatives are checked after
    // it, so they have to be unaffected too.
    point->updateConnection(Point3d(1000, 0, 0));  // follows its body point only
    EXPECT_EQ(point->getWorldCoordinates(), target.getWorldCoordinates());
    CheckDerivatives(*point, dofs, name);
  }
}

TEST_F(RefPointOnManikin, BodyPointPointLeavesTheContainerWithItsBodyPoint) {
  TamberPoint* toe = tamber().find<TamberPoint>("TPToeL");
  ASSERT_NE(toe, nullptr);
  BodyPointRefPoint* held = BodyPointRefPoint::create(*toe, "OnToe", *manikin_);
  auto* fixed = BodyPartRefPoint::create(part("LFoot"), Point3d(1, 2, 3), "Fixed");
  // From here on the container owns both points. Once the toe is gone, held must not be used, so
  // the later checks look at the container instead.
  container().addPoint(held);
  container().addPoint(fixed);
  // A point on the toe that the container does not hold: it stays the
  // caller's and only forgets the toe.
  std::unique_ptr<BodyPointRefPoint> loose(BodyPointRefPoint::create(*toe, "Loose", *manikin_));
  Counter listener;
  // Registered after both insertions, so the one change counted below is held leaving the
  // container.
  container().addListener(&listener, RefPointContainer::kPointsChanged);
  // While the body point lives the point writes its current name.
  auto savedName = [](const BodyPointRefPoint& point) {
    korvel_test::XmlDocument doc("<root/>");
    OModelNode out(doc.element());
    point.save(out, OModelNode::Member, true);
    return IModelNode(*doc.element().getFirstElementChild()).getStringAttribute("BodyPoint");
  };
  const std::string toe_name = toe->getName();
  toe->setName("TPToeL2", "");
  EXPECT_EQ(savedName(*loose), "TPToeL2");

  // The removed toe belongs to the test again, which then has to free it. Its own container's
  // announcement does not reach this listener, which is registered with the reference points'
  // container alone.
  tamber().removePoint(toe);
  delete toe;
  EXPECT_EQ(listener.count, 1);
  EXPECT_EQ(listener.last, "A point has been inserted or removed");
  EXPECT_EQ(container().getPoints(), (std::vector<RefPoint*>{fixed}));
  EXPECT_EQ(loose->getBodyPoint(), nullptr);
  // Without a body point the position is the default point and the sets of degrees of freedom and
  // derivatives are empty. None of these calls throws.
  EXPECT_EQ(loose->getWorldCoordinates(), Point3d());
  EXPECT_TRUE(loose->getInfluencingDOFs(DegreeOfFreedom::kPosture).empty());
  EXPECT_TRUE(loose->getDerivatives(allDOFs()).empty());
  // Once it is gone, the name kept from when the point was made.
  EXPECT_EQ(loose->getBodyPointName(), toe_name);
  EXPECT_EQ(savedName(*loose), toe_name);
  korvel_test::XmlDocument doc("<root/>");
  OModelNode out(doc.element());
  loose->save(out, OModelNode::Member, true);
  EXPECT_EQ(AnyErrorOf([&] { loose->restore(IModelNode(*doc.element().getFirstElementChild())); }),
            70002);
  // The listener is local to this test, while the manikin with its container goes later, in the
  // fixture's destructor.
  container().removeListener(&listener);
}

// A point read where the registry knows no system manikin cannot leave a
// container when its body point goes: it only forgets the body point and
// stays where it is held.
TEST(BodyPointRefPoint, ReadWithoutManikinOnlyForgetsItsBodyPoint) {
  korvel_test::KernelInstallation installation;
  auto manikin = NSModelFoundation::manikin_testing::MakeManikin();
  auto* bag = new NSModelFoundation::manikin_testing::PointBag("Bag", *manikin);
  TamberPoint& knee = bag->add("Knee", "LShank", Point3d(0, 0, -4));
  auto* container = new RefPointContainer("RefPointContainer", *manikin);
  const std::string xml =
      "<MBodyPointRefPoint BodyPoint=\"" + knee.getName() +
      "\"><BRefPoint><BBodyPoint x=\"0\" y=\"0\" z=\"0\" Parent=\"LShank\"><BBodyObject "
      "Name=\"OnKnee\"><MAttrList/></BBodyObject></BBodyPoint></BRefPoint></MBodyPointRefPoint>";
  korvel_test::XmlDocument doc(xml);
  {
    SaveRestoreRegistry::CreationGuard scope(manikin.get(), false);
    container->addPoint(dynamic_cast<RefPoint*>(
        SaveRestoreRegistry::getInstance().create("BodyPointRefPoint", doc.root(), "")));
  }
  ASSERT_EQ(container->getPoints().size(), 1u);
  auto* point = dynamic_cast<BodyPointRefPoint*>(container->getPoints()[0]);
  ASSERT_NE(point, nullptr);
  // This is what sets the point apart from those made with create, which were given their manikin.
  // Without one it has no container to leave.
  EXPECT_EQ(point->getManikin(), nullptr);
  EXPECT_EQ(point->getBodyPoint(), &knee);
  // The zeros for x, y and z in the XML do not count while the body point lives.
  EXPECT_EQ(point->getWorldCoordinates(), knee.getWorldCoordinates());

  bag->removeAndAnnounce(&knee);
  // The fixture test above expects such a point to leave its container. Here the same pointer must
  // still be in it, with the body point forgotten and the position back at the default.
  ASSERT_EQ(container->getPoints().size(), 1u);
  EXPECT_EQ(container->getPoints()[0], point);
  EXPECT_EQ(point->getBodyPoint(), nullptr);
  EXPECT_EQ(point->getWorldCoordinates(), Point3d());

  // A name the registry does not know is refused.
  korvel_test::XmlDocument unknown(
      "<MBodyPointRefPoint BodyPoint=\"Nowhere\"><BRefPoint><BBodyPoint x=\"0\" y=\"0\" "
      "z=\"0\" Parent=\"LShank\"><BBodyObject Name=\"Lost\"><MAttrList/></BBodyObject>"
      "</BBodyPoint></BRefPoint></MBodyPointRefPoint>");
  SaveRestoreRegistry::CreationGuard scope(manikin.get(), false);
  EXPECT_EQ(AnyErrorOf([&] {
              // Creation is expected to throw before anything is returned. Should it succeed,
              // delete frees the object and the check then fails on the number.
              delete SaveRestoreRegistry::getInstance().create("BodyPointRefPoint", unknown.root(),
                                                               "");
            }),
            70002);
}

}  // namespace KORVEL_UNITY_ID
}  // namespace NSRefPoint
}  // namespace NSCommonCode
