// The H-point on the skeleton of the manikin tests: its connection to the
// pelvis's start joint, the degrees of freedom that move it, invalidation,
// copies, restoring and the errors of a manikin that cannot give a position.
// The position itself on a system manikin: h_point_position_test.cpp.
#include "ngkernel/common_code/misc/h_point.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "ngkernel/common_code/ref_point/point_container.h"
#include "ngkernel/model_foundation/base_mechanisms/io/save_restore_registry.h"
#include "ngkernel/model_foundation/inner_model/simple_body_part.h"
#include "ngkernel/model_foundation/manikin/tests/manikin_test_support.h"
#include "testsupport/model_error.h"
#include "testsupport/xml_document.h"

namespace NSCommonCode {
namespace KORVEL_UNITY_ID {

using korvel_test::AnyErrorOf;
using korvel_test::XmlDocument;
using NSModelFoundation::BasicManikin;
using NSModelFoundation::BodyPoint;
using NSModelFoundation::Change;
using NSModelFoundation::ChangeListener;
using NSModelFoundation::ChangeSender;
using NSModelFoundation::DegreeOfFreedom;
using NSModelFoundation::DOFSet;
using NSModelFoundation::SaveRestoreRegistry;
using NSModelFoundation::SimpleBodyPart;
using NSModelFoundation::manikin_testing::MakeManikin;

// Counts "The object has moved" of the points it listens to.
class MoveCounter : public ChangeListener {
 public:
  explicit MoveCounter(BodyPoint& point) { point.addListener(this, BodyPoint::kObjectMoved); }
  void receiveMsg(const ChangeSender& /*sender*/, const Change& /*change*/) override { ++count; }
  int count = 0;
};

SimpleBodyPart& Part(BasicManikin& manikin, const std::string& name) {
  return manikin.getInnerModel().findRef<SimpleBodyPart>(name);
}

std::unique_ptr<HPoint> MakeHPoint(BasicManikin& manikin, const std::string& part = "BEC") {
  return std::make_unique<HPoint>(Part(manikin, part), "PHPT", "MITTEL", "Man", manikin);
}

DegreeOfFreedom Dof(BasicManikin& manikin, const std::string& name) {
  return manikin.findRef<DegreeOfFreedom>(name);
}

TEST(HPointTest, StartJointMustBeAReverseJointWithGHZz) {
  auto manikin = MakeManikin();
  // LThigh hangs on a simple joint, STE on none.
  for (const char* part : {"LThigh", "STE"}) {
    SCOPED_TRACE(part);
    EXPECT_EQ(AnyErrorOf([&] { MakeHPoint(*manikin, part); }), 30003);
  }
  // The refused points left no registration behind: moving the joints
  // reaches no destroyed listener (checked by ASan).
  Dof(*manikin, "HipL-x").setCurrentValue(0.3);
  Dof(*manikin, "GHZ-x").setCurrentValue(0.3);
}

TEST(HPointTest, OnlyPostureDOFsOtherThanGHZzMoveIt) {
  auto manikin = MakeManikin();
  auto point = MakeHPoint(*manikin);
  const DOFSet posture = point->getInfluencingDOFs(DegreeOfFreedom::kPosture);
  DOFSet expected = Part(*manikin, "BEC").getInfluencingDOFs(DegreeOfFreedom::kPosture);
  ASSERT_EQ(expected.erase(Dof(*manikin, "GHZ-z")), 1u);
  EXPECT_EQ(posture, expected);
  EXPECT_EQ(posture.count(Dof(*manikin, "GHZ-x")), 1u);
  EXPECT_EQ(posture.count(Dof(*manikin, "Translation-x")), 1u);
  for (auto type : {DegreeOfFreedom::kAnthropometry, DegreeOfFreedom::kGeometry}) {
    EXPECT_TRUE(point->getInfluencingDOFs(type).empty()) << type;
  }
}

TEST(HPointTest, ChangesInvalidateAValidPositionOnce) {
  auto manikin = MakeManikin();
  auto point = MakeHPoint(*manikin);
  MoveCounter moved(*point);

  // setSeat with the current name still invalidates; a second time there is
  // nothing left to invalidate.
  point->setCoordsValid();
  point->setSeat("MITTEL");
  EXPECT_EQ(moved.count, 1);
  point->setSeat("MITTEL");
  EXPECT_EQ(moved.count, 1);
  point->setSeat("Other");
  EXPECT_EQ(point->getSeat(), "Other");
  EXPECT_EQ(moved.count, 1);

  // A posture change of the start joint, a move of the part above it and
  // an anthropometry change of the manikin each invalidate.
  struct Case {
    const char* what;
    std::function<void()> change;
  };
  const Case cases[] = {
      {"GHZ-y", [&] { Dof(*manikin, "GHZ-y").setCurrentValue(0.2); }},
      {"Translation-z",
       [&] {
         point->getParent().getCoordSys();  // makes the joint's position valid
         Dof(*manikin, "Translation-z").setCurrentValue(5);
       }},
      {"anthropometry", [&] { manikin->sendMsg(BasicManikin::kAnthropometryChanged); }},
  };
  int expected = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    point->setCoordsValid();
    c.change();
    EXPECT_EQ(moved.count, ++expected);
  }
  // A joint of a leg does not reach the pelvis.
  point->setCoordsValid();
  Dof(*manikin, "HipL-x").setCurrentValue(0.4);
  EXPECT_EQ(moved.count, expected);
}

TEST(HPointTest, ACopyListensOnItsOwn) {
  auto manikin = MakeManikin();
  auto original = MakeHPoint(*manikin);
  original->setSeat("SEAT2");
  std::unique_ptr<HPoint> copy;
  {
    SaveRestoreRegistry::CreationGuard scope(manikin.get(), false);
    copy.reset(original->clone());
  }
  EXPECT_EQ(copy->getSeat(), "SEAT2");
  EXPECT_EQ(copy->getGender(), "Man");
  EXPECT_EQ(copy->getManikin(), manikin.get());
  EXPECT_EQ(&copy->getParent(), &Part(*manikin, "BEC"));
  original.reset();

  MoveCounter moved(*copy);
  copy->setCoordsValid();
  Dof(*manikin, "GHZ-x").setCurrentValue(0.5);
  EXPECT_EQ(moved.count, 1);
}

TEST(HPointTest, ACopyOutlivesItsManikin) {
  auto manikin = MakeManikin();
  auto original = MakeHPoint(*manikin);
  std::unique_ptr<HPoint> copy;
  {
    SaveRestoreRegistry::CreationGuard scope(manikin.get(), false);
    copy.reset(original->clone());
  }
  original.reset();
  // Manikin, pelvis and start joint go before the copy: it has no position
  // any more and touches none of them, also when it is destroyed (ASan).
  manikin.reset();
  EXPECT_EQ(copy->getManikin(), nullptr);
  EXPECT_EQ(AnyErrorOf([&] { copy->getWorldCoordinates(); }), 20006);
  copy.reset();
}

TEST(HPointTest, ACopiedManikinCarriesAConnectedCopyOfItsHPoint) {
  auto original = MakeManikin("Original");
  auto* container = new PointContainer<HPoint, true, true>("HPointContainer", *original);
  container->addPoint(MakeHPoint(*original).release());
  std::unique_ptr<BasicManikin> copy(original->clone());
  auto& point = copy->findRef<HPoint>("PHPT");
  EXPECT_NE(&point, &original->findRef<HPoint>("PHPT"));
  EXPECT_EQ(&point.getParent(), &Part(*copy, "BEC"));
  EXPECT_EQ(point.getManikin(), original.get());  // copied with the point
  MoveCounter moved(point);
  point.setCoordsValid();
  Dof(*copy, "GHZ-x").setCurrentValue(0.5);
  EXPECT_EQ(moved.count, 1);
  // The original goes first; the copy's point does not touch it (ASan).
  original.reset();
  EXPECT_EQ(point.getManikin(), nullptr);
  copy.reset();
}

TEST(HPointTest, WithoutASystemManikinThereIsNoPosition) {
  auto manikin = MakeManikin();
  auto point = MakeHPoint(*manikin);
  EXPECT_EQ(AnyErrorOf([&] { point->getWorldCoordinates(); }), 20006);
  EXPECT_EQ(AnyErrorOf([&] { point->getDerivatives({Dof(*manikin, "GHZ-x")}); }), 20006);
  // Nothing was cached: the next change has nothing to invalidate.
  MoveCounter moved(*point);
  point->setSeat("MITTEL");
  EXPECT_EQ(moved.count, 0);
}

// An "HPoint" element on BEC of the seat and gender given.
std::string HPointXml(const std::string& seat, const std::string& gender,
                      const std::string& parent = "BEC") {
  return "<HPoint SeatName='" + seat + "' Gender='" + gender +
         "'><BBodyPoint x='1' y='2' z='3' Parent='" + parent +
         "'><BBodyObject Name='PHPT'><MAttrList/></BBodyObject></BBodyPoint></HPoint>";
}

TEST(HPointTest, ReadFromANodeInTheScopeOfAManikin) {
  XmlDocument doc(HPointXml("SEAT2", "Woman"));
  // No manikin anywhere.
  EXPECT_EQ(AnyErrorOf([&] { HPoint point(doc.root(), ""); }), 20006);

  auto manikin = MakeManikin();
  SaveRestoreRegistry::CreationGuard scope(manikin.get(), false);
  std::unique_ptr<NSModelFoundation::Storable> object(
      SaveRestoreRegistry::getInstance().create("HPoint", doc.root(), ""));
  auto* point = dynamic_cast<HPoint*>(object.get());
  ASSERT_NE(point, nullptr);
  EXPECT_EQ(point->getSeat(), "SEAT2");
  EXPECT_EQ(point->getGender(), "Woman");
  EXPECT_EQ(point->getManikin(), manikin.get());
  EXPECT_EQ(&point->getParent(), &Part(*manikin, "BEC"));
  MoveCounter moved(*point);
  point->setCoordsValid();
  Dof(*manikin, "GHZ-x").setCurrentValue(0.5);
  EXPECT_EQ(moved.count, 1);
}

TEST(HPointTest, RestoreTakesSeatGenderAndManikinAndInvalidatesOnce) {
  auto first = MakeManikin("First");
  auto point = MakeHPoint(*first);
  MoveCounter moved(*point);
  point->setCoordsValid();
  XmlDocument doc(HPointXml("SEAT2", "Woman"));
  std::unique_ptr<BasicManikin> second;
  {
    // The scope in which a manikin is read holds that manikin.
    SaveRestoreRegistry::CreationGuard scope(nullptr, false);
    second = MakeManikin("Second");
    point->restore(doc.root());
  }
  EXPECT_EQ(point->getSeat(), "SEAT2");
  EXPECT_EQ(point->getGender(), "Woman");
  EXPECT_EQ(point->getManikin(), second.get());
  EXPECT_EQ(&point->getParent(), &Part(*second, "BEC"));
  EXPECT_EQ(point->getLocalCoordinates(), Point3d(1, 2, 3));
  EXPECT_EQ(moved.count, 1);  // the position it had is not the restored point's

  // It now listens to the manikin and start joint of the restore, not to
  // the first ones; those can go without leaving a registration of the
  // point behind (ASan).
  point->setCoordsValid();
  first->sendMsg(BasicManikin::kAnthropometryChanged);
  Dof(*first, "GHZ-x").setCurrentValue(0.5);
  EXPECT_EQ(moved.count, 1);
  second->sendMsg(BasicManikin::kAnthropometryChanged);
  EXPECT_EQ(moved.count, 2);
  point->setCoordsValid();
  Dof(*second, "GHZ-x").setCurrentValue(0.5);
  EXPECT_EQ(moved.count, 3);
  first.reset();
  point.reset();
}

}  // namespace KORVEL_UNITY_ID
}  // namespace NSCommonCode
