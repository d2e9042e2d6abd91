// The H-point "PHPT" of a system manikin on the fixture installation: its
// position against the formula worked by hand, its derivatives against
// central differences, the cached seat offset, seats, and the round trip
// through a saved manikin.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ngkernel/common_code/anthropometry/korvel_body_measure_admin.h"
#include "ngkernel/common_code/anthropometry/seat_definition.h"
#include "ngkernel/common_code/misc/h_point.h"
#include "ngkernel/common_code/misc/korvel_manikin.h"
#include "ngkernel/model_foundation/base_mechanisms/attribute/change_listener.h"
#include "ngkernel/model_foundation/base_mechanisms/io/kernel_keys.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_file.h"
#include "ngkernel/model_foundation/base_mechanisms/io/save_restore_registry.h"
#include "ngkernel/model_foundation/inner_model/simple_body_part.h"
#include "ngkernel/model_foundation/manikin/basic_manikin_exception.h"
#include "testsupport/finite_diff.h"
#include "testsupport/kernel_installation.h"
#include "testsupport/model_error.h"
#include "testsupport/xml_document.h"

namespace NSCommonCode {
namespace KORVEL_UNITY_ID {

using korvel_test::AnyErrorOf;
using NSKorvel::KorvelManikin;
using NSKorvel::SeatDefinition;
using NSKorvel::UserDefinedSeat;
using NSModelFoundation::BodyPoint;
using NSModelFoundation::Change;
using NSModelFoundation::ChangeListener;
using NSModelFoundation::ChangeSender;
using NSModelFoundation::DegreeOfFreedom;
using NSModelFoundation::DOFPointMap;
using NSModelFoundation::DOFSet;
using NSModelFoundation::IModelNode;
using NSModelFoundation::ModelFile;
using NSModelFoundation::OModelNode;
using NSModelFoundation::SaveRestoreRegistry;
using NSModelFoundation::SimpleBodyPart;

class MoveCounter : public ChangeListener {
 public:
  explicit MoveCounter(BodyPoint& point) { point.addListener(this, BodyPoint::kObjectMoved); }
  void receiveMsg(const ChangeSender& /*sender*/, const Change& /*change*/) override { ++count; }
  int count = 0;
};

// The seat "Probe" of the tests: tangent fixed at kTangent, normal
// kSlope · KPH + kConstant (third axis 0).
constexpr double kTangent = 120.0;
constexpr double kSlope = 0.05;
constexpr double kConstant = 30.0;

class HPointPositionTest : public ::testing::Test {
 protected:
  HPointPositionTest() {
    SeatDefinition::resetSeatDefinitions();
    manikin_ = std::make_unique<KorvelManikin>("M", "Fixture");
    probe_ = new UserDefinedSeat("Probe", SeatDefinition::findRef("MITTEL"));
    probe_->setFixedLocalCoord("Fixture", 0, kTangent);
    probe_->setLocalCoordRegression("Fixture", 1, kSlope, kConstant, "KPH");
  }
  ~HPointPositionTest() override {
    manikin_.reset();
    SeatDefinition::resetSeatDefinitions();
  }

  HPoint& hpoint() { return manikin_->findRef<HPoint>(NSModelFoundation::kHPointName); }
  DegreeOfFreedom dof(const std::string& name) { return manikin_->findRef<DegreeOfFreedom>(name); }
  // The offset of the probe seat for the manikin's body height.
  Point3d probeOffset() {
    const double height = manikin_->getBMAdmin().getBodyMeasureValue("KPH", true);
    return Point3d(kTangent, kSlope * height + kConstant, 0.0);
  }
  // C · Rz(-a) · offset, written out: the offset turned by -a about z, then
  // taken as coordinates along the pelvis axes from the pelvis origin.
  Point3d byHand(const Point3d& offset) {
    const auto& frame = manikin_->findRef<SimpleBodyPart>("BEC").getCoordSys();
    const double a = dof("GHZ-z").getCurrentValue();
    const double x = std::cos(a) * offset.x() + std::sin(a) * offset.y();
    const double y = -std::sin(a) * offset.x() + std::cos(a) * offset.y();
    return frame.getOrigin() + x * frame.getXAxis() + y * frame.getYAxis() +
           offset.z() * frame.getZAxis();
  }

  korvel_test::FixtureInstallation installation_;
  std::unique_ptr<KorvelManikin> manikin_;
  UserDefinedSeat* probe_ = nullptr;  // the master list owns it
};

void ExpectNear(const Point3d& actual, const Point3d& expected) {
  EXPECT_NEAR(actual.x(), expected.x(), 1e-9);
  EXPECT_NEAR(actual.y(), expected.y(), 1e-9);
  EXPECT_NEAR(actual.z(), expected.z(), 1e-9);
}

TEST_F(HPointPositionTest, PositionIsThePelvisFrameAppliedToTheOffsetTurnedBackByGHZz) {
  manikin_->setSeat("Probe");
  EXPECT_EQ(manikin_->getSeat(), "Probe");
  const Point3d offset = probeOffset();
  ASSERT_GT(offset.y(), kConstant);  // the body height reached the offset
  dof("GHZ-x").setCurrentValue(0.2);
  dof("Translation-y").setCurrentValue(15.0);
  for (double a : {0.0, 0.7, -1.2}) {
    SCOPED_TRACE(a);
    dof("GHZ-z").setCurrentValue(a);
    ASSERT_DOUBLE_EQ(dof("GHZ-z").getCurrentValue(), a);
    ExpectNear(hpoint().getWorldCoordinates(), byHand(offset));
  }
  // At 0 the offset is applied as it stands.
  dof("GHZ-z").setCurrentValue(0.0);
  const auto& frame = manikin_->findRef<SimpleBodyPart>("BEC").getCoordSys();
  ExpectNear(hpoint().getWorldCoordinates(), frame * offset);
}

TEST_F(HPointPositionTest, DerivativesAreCentralDifferencesAndNeverHoldGHZz) {
  manikin_->setSeat("Probe");
  dof("GHZ-x").setCurrentValue(0.3);
  dof("GHZ-y").setCurrentValue(-0.2);
  dof("GHZ-z").setCurrentValue(0.5);
  const DegreeOfFreedom ghz_z = dof("GHZ-z");

  DOFSet asked = hpoint().getInfluencingDOFs(DegreeOfFreedom::kPosture);
  ASSERT_EQ(asked.count(ghz_z), 0u);
  ASSERT_GE(asked.size(), 5u);  // translations of STE and GHZ-x, GHZ-y
  asked.insert(ghz_z);
  const DOFPointMap derivatives = hpoint().getDerivatives(asked);
  EXPECT_EQ(derivatives.count(ghz_z), 0u);
  EXPECT_EQ(hpoint().getDerivatives({ghz_z}).count(ghz_z), 0u);

  for (const DegreeOfFreedom& f : hpoint().getInfluencingDOFs(DegreeOfFreedom::kPosture)) {
    SCOPED_TRACE(f.getName());
    ASSERT_EQ(derivatives.count(f), 1u);
    const Point3d& d = derivatives.at(f);
    auto position = [&](double value) {
      f.setCurrentValue(value);
      const Point3d p = hpoint().getWorldCoordinates();
      return std::vector<double>{p.x(), p.y(), p.z()};
    };
    EXPECT_TRUE(korvel_test::MatchesCentralDifference({d.x(), d.y(), d.z()}, position,
                                                      f.getCurrentValue(), f.getName()));
  }
}

TEST_F(HPointPositionTest, TheSeatOffsetIsComputedOnceUntilInvalidated) {
  manikin_->setSeat("Probe");
  dof("GHZ-x").setCurrentValue(0.3);
  const Point3d first = hpoint().getWorldCoordinates();
  const Point3d slope = hpoint().getDerivatives({dof("GHZ-x")}).at(dof("GHZ-x"));
  // A changed seat that nobody announced: the cached offset stays in use.
  probe_->setFixedLocalCoord("Fixture", 0, kTangent + 50.0);
  EXPECT_EQ(hpoint().getWorldCoordinates(), first);
  EXPECT_EQ(hpoint().getDerivatives({dof("GHZ-x")}).at(dof("GHZ-x")), slope);

  // setSeat with the same name computes it anew, and says so once.
  MoveCounter moved(hpoint());
  manikin_->setSeat("Probe");
  manikin_->setSeat("Probe");
  EXPECT_EQ(moved.count, 1);
  const Point3d offset = probeOffset() + Vector3d(50.0, 0.0, 0.0);
  ExpectNear(hpoint().getWorldCoordinates(), byHand(offset));
}

TEST_F(HPointPositionTest, AnUnknownSeatLeavesThePositionInvalid) {
  hpoint().getWorldCoordinates();
  manikin_->setSeat("Nowhere");
  EXPECT_EQ(manikin_->getSeat(), "Nowhere");
  MoveCounter moved(hpoint());
  EXPECT_EQ(AnyErrorOf([&] { hpoint().getWorldCoordinates(); }), 90003);
  EXPECT_EQ(AnyErrorOf([&] { hpoint().getDerivatives({dof("GHZ-x")}); }), 90003);
  manikin_->setSeat("MITTEL");
  EXPECT_EQ(moved.count, 0);  // nothing was cached
  hpoint().getWorldCoordinates();
}

TEST_F(HPointPositionTest, WithoutTheBodyCentreOfGravityThereIsNoPosition) {
  delete &manikin_->findAttachedObjectRef("COGContainer");
  std::string text;
  try {
    hpoint().getWorldCoordinates();
  } catch (const BasicManikinException& e) {
    EXPECT_EQ(e.getErrorNum(), 20006);
    text = e.getAddInfo();
  }
  EXPECT_EQ(text, "STE-COG");
}

TEST_F(HPointPositionTest, ASavedManikinGivesBackTheHPointWithSeatAndGender) {
  manikin_->setSeat("Probe");
  dof("GHZ-z").setCurrentValue(0.4);
  dof("Translation-x").setCurrentValue(-20.0);
  const Point3d position = hpoint().getWorldCoordinates();
  std::string text;
  ModelFile(text, ModelFile::StringIO).save(*manikin_, ModelFile::Plain);
  const std::size_t element = text.find("<MHPoint ");
  ASSERT_NE(element, std::string::npos);
  const std::string tag = text.substr(element, text.find('>', element) - element);
  EXPECT_NE(tag.find("SeatName=\"Probe\""), std::string::npos) << tag;
  EXPECT_NE(tag.find("Gender=\"Fixture\""), std::string::npos) << tag;

  ModelFile file(text, ModelFile::StringIO);
  KorvelManikin copy(file.getTopNode());
  EXPECT_EQ(copy.getSeat(), "Probe");
  auto& point = copy.findRef<HPoint>(NSModelFoundation::kHPointName);
  EXPECT_EQ(point.getSeat(), "Probe");
  EXPECT_EQ(point.getGender(), "Fixture");
  EXPECT_EQ(point.getManikin(), &copy);
  EXPECT_EQ(&point.getParent(), &copy.findRef<SimpleBodyPart>("BEC"));
  ExpectNear(point.getWorldCoordinates(), position);
  // It follows its own manikin.
  copy.findRef<DegreeOfFreedom>("Translation-x").setCurrentValue(-10.0);
  EXPECT_NEAR(point.getWorldCoordinates().x() - position.x(), 10.0, 1e-9);
  ExpectNear(hpoint().getWorldCoordinates(), position);
}

TEST_F(HPointPositionTest, RestoringAnotherSeatMovesTheCachedPosition) {
  manikin_->setSeat("Probe");
  korvel_test::XmlDocument doc("<root/>");
  OModelNode out(doc.element());
  hpoint().save(out, OModelNode::Member, true);
  const Point3d probe_position = hpoint().getWorldCoordinates();

  manikin_->setSeat("MITTEL");
  const Point3d mittel_position = hpoint().getWorldCoordinates();
  ASSERT_GT(dist(probe_position, mittel_position), 1.0);
  MoveCounter moved(hpoint());
  {
    SaveRestoreRegistry::CreationGuard scope(manikin_.get(), true);
    hpoint().restore(doc.root().getMemberNode("HPoint"));
  }
  EXPECT_EQ(moved.count, 1);
  EXPECT_EQ(hpoint().getSeat(), "Probe");
  ExpectNear(hpoint().getWorldCoordinates(), probe_position);
}

}  // namespace KORVEL_UNITY_ID
}  // namespace NSCommonCode
