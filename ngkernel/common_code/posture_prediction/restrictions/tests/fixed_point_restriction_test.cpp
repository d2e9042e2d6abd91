// The fixed-point restriction and the body-point binding it inherits:
// binding to points and through the body-part adapter, values, exact
// derivatives, persistence and ordering.
#include "ngkernel/common_code/posture_prediction/restrictions/fixed_point_restriction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>

#include "ngkernel/common_code/posture_prediction/restrictions/tests/restriction_test_support.h"
#include "ngkernel/common_code/ref_point/body_part_2_body_point_adapter.h"
#include "ngkernel/model_foundation/base_mechanisms/io/numerical_param_file.h"
#include "ngkernel/model_foundation/inner_model/skeleton_point.h"
#include "ngkernel/model_foundation/manikin/tests/manikin_test_support.h"
#include "testsupport/kernel_installation.h"
#include "testsupport/restriction_check.h"
#include "testsupport/xml_document.h"

namespace KORVEL_UNITY_ID {

using namespace restriction_testing;
using NSModelFoundation::BasicManikin;
using NSModelFoundation::BodyPoint;
using NSModelFoundation::DOFSet;
using NSModelFoundation::ModelFile;
using NSModelFoundation::manikin_testing::MakeManikin;

class FixedPointTest : public ::testing::Test {
 protected:
  FixedPointTest() : manikin_(MakeManikin()) {}
  void SetUp() override { NSModelFoundation::NumericalParamFile::resetCache(); }

  // Every posture degree of freedom of the manikin.
  DOFSet postureDOFs() const {
    DOFSet dofs;
    for (auto it = manikin_->begin<DegreeOfFreedom>(); it != manikin_->end<DegreeOfFreedom>();
         ++it) {
      if (it->getType() == DegreeOfFreedom::kPosture) dofs.insert(*it);
    }
    return dofs;
  }
  // Keeps the translation small, so that the figures stay near the body.
  void narrowTranslation() {
    for (const char* name : {"Translation-x", "Translation-y", "Translation-z"}) {
      manikin_->getInnerModel().findRef<DegreeOfFreedom>(name).setLimits(-100.0, 100.0);
    }
  }

  korvel_test::KernelInstallation installation_;
  std::unique_ptr<BasicManikin> manikin_;
};

TEST_F(FixedPointTest, ValuesAreThePointMinusTheFixedPoint) {
  FixedPointRestriction r("Head", Point3d(1, 2, 3));
  r.updateManRef(manikin_.get());
  ASSERT_NE(r.getBodyObject(), nullptr);
  const Point3d head = manikin_->getWorldCoordinates("Head");
  EXPECT_EQ(r.getValues(), (ValueVector{head.x() - 1, head.y() - 2, head.z() - 3}));
  EXPECT_EQ(r.getBounds(), (BoundVector{{0, 0}, {0, 0}, {0, 0}}));
  EXPECT_EQ(r.getNumOfValues(), 3);
  const auto pt = r.getPointAndTarget();
  EXPECT_EQ(pt.first, head);
  EXPECT_NEAR(pt.second.x(), 1, 1e-12);
  EXPECT_NEAR(pt.second.y(), 2, 1e-12);
  EXPECT_NEAR(pt.second.z(), 3, 1e-12);

  // On the point: fulfilled for any tolerance; exactly t off in one
  // coordinate still is, just beyond is not.
  r.updateSpacePoint(head);
  r.setTolerance(1e-9);
  EXPECT_EQ(r.getValues(), (ValueVector{0, 0, 0}));
  EXPECT_TRUE(r.isFulfilled());
  r.setTolerance(0.5);
  r.updateSpacePoint(Point3d(head.x(), head.y() + 0.5, head.z()));
  EXPECT_TRUE(r.isFulfilled());
  r.updateSpacePoint(Point3d(head.x(), head.y() + 0.5 + 1e-9, head.z()));
  EXPECT_FALSE(r.isFulfilled());
}

TEST_F(FixedPointTest, UnboundRestrictionsRefuseToEvaluate) {
  FixedPointRestriction r("Nowhere", Point3d());
  r.updateManRef(manikin_.get());
  EXPECT_EQ(r.getBodyObject(), nullptr);
  EXPECT_EQ(r.getStatus(manikin_.get()), 2);
  EXPECT_EQ(PPError([&] { r.getValues(); }),
            std::make_pair(50001L, std::string("FixedPointRestriction")));
  EXPECT_EQ(PPError([&] { r.getDerivatives({}); }).first, 50001);
  EXPECT_EQ(PPError([&] { r.getPointAndTarget(); }).first, 50001);
  EXPECT_EQ(PPError([&] { r.getInfluencingDOFs(); }),
            std::make_pair(50001L, std::string("BodyObjectDepRestriction")));
  EXPECT_EQ(PPError([&] { r.isRelevantForLowerHalf(); }),
            std::make_pair(50002L, std::string("FixedPointRestriction")));
}

TEST_F(FixedPointTest, BindsPointsPartsWithEndPointsAndNothingElse) {
  struct Case {
    const char* name;
    bool bound;
    bool adapter;
  } cases[] = {
      {"Head", true, false}, {"InnerModel.LAnkle", true, false},
      {"Trunk", true, true}, {"LThigh", true, true},          // its end point is the knee
      {"BEC", false, false},                                  // three points: no end point
      {"STE", false, false}, {"Unknown.Head", false, false},  // owner unknown
      {"", false, false},
  };
  for (const Case& c : cases) {
    FixedPointRestriction r(c.name, Point3d());
    EXPECT_NO_THROW(r.updateManRef(manikin_.get())) << c.name;
    EXPECT_EQ(r.getBodyObject() != nullptr, c.bound) << c.name;
    EXPECT_EQ((r.getStateFlags() & Restriction::kManConsistent) != 0, c.bound) << c.name;
    EXPECT_EQ(dynamic_cast<BodyPart2BodyPointAdapter*>(r.getBodyObject()) != nullptr, c.adapter)
        << c.name;
  }

  // Through the adapter: the point slides between the start joint and the
  // end point, and lambda is among the influencing degrees of freedom.
  FixedPointRestriction trunk("Trunk", Point3d());
  trunk.updateManRef(manikin_.get());
  auto* adapter = dynamic_cast<BodyPart2BodyPointAdapter*>(trunk.getBodyObject());
  ASSERT_NE(adapter, nullptr);
  EXPECT_EQ(adapter->getName().rfind("Trunk-Adapter-", 0), 0u);
  EXPECT_EQ(adapter->getDOFName(0), adapter->getName() + "-lambda");
  const Point3d lws = manikin_->getWorldCoordinates("LWS");
  const Point3d head = manikin_->getWorldCoordinates("Head");
  EXPECT_EQ(adapter->getWorldCoordinates(), lws + 0.5 * (head - lws));
  EXPECT_EQ(adapter->eval(-0.5), lws);
  EXPECT_EQ(adapter->eval(1.5), head);
  EXPECT_EQ(trunk.getInfluencingDOFs().count(adapter->getDOF(0)), 1u);
  EXPECT_FALSE(trunk.isRelevantForLowerHalf());

  // Binding again makes a new adapter; null unbinds.
  const int next = BodyPart2BodyPointAdapter::getIntId();
  trunk.updateManRef(manikin_.get());
  EXPECT_EQ(dynamic_cast<BodyPart2BodyPointAdapter*>(trunk.getBodyObject())->getName(),
            "Trunk-Adapter-" + std::to_string(next));
  trunk.updateManRef(nullptr);
  EXPECT_EQ(trunk.getBodyObject(), nullptr);
  EXPECT_EQ(trunk.getStatus(nullptr), 2);

  // A body point wins over a body part of the same name.
  auto& pelvis = manikin_->getInnerModel().findRef<NSModelFoundation::SimpleBodyPart>("BEC");
  auto* twin = new NSModelFoundation::SkeletonPoint(pelvis, "Trunk");
  FixedPointRestriction both("InnerModel.Trunk", Point3d());
  both.updateManRef(manikin_.get());
  EXPECT_EQ(both.getBodyObject(), twin);
}

// A copy never shares the adapter of the restriction it was copied from: it
// is unbound until bound again.  A copy of a plainly bound one shares the
// point.
TEST_F(FixedPointTest, CopiesDoNotShareAdapters) {
  auto trunk = std::make_unique<FixedPointRestriction>("Trunk", Point3d(1, 2, 3));
  trunk->updateManRef(manikin_.get());
  std::unique_ptr<FixedPointRestriction> copy(trunk->clone());
  EXPECT_EQ(copy->getBodyObject(), nullptr);
  EXPECT_EQ(copy->getStatus(manikin_.get()), 2);
  trunk.reset();  // the original's adapter goes
  copy->updateManRef(manikin_.get());
  EXPECT_NO_THROW(copy->getValues());
  EXPECT_EQ(copy->getFixedPoint(), Point3d(1, 2, 3));

  FixedPointRestriction head("Head", Point3d());
  head.updateManRef(manikin_.get());
  std::unique_ptr<FixedPointRestriction> head_copy(head.clone());
  EXPECT_EQ(head_copy->getBodyObject(), head.getBodyObject());
  EXPECT_EQ(head_copy->getStatus(manikin_.get()), 0);
}

// Exact derivatives over every posture degree of freedom, the thigh scale
// and the adapter's lambda, in 20 postures.
TEST_F(FixedPointTest, DerivativesMatchCentralDifferences) {
  narrowTranslation();
  const DegreeOfFreedom thigh_scale =
      manikin_->getInnerModel().findRef<DegreeOfFreedom>("LThigh-sz");
  for (const char* name : {"Head", "LAnkle", "Trunk"}) {
    SCOPED_TRACE(name);
    FixedPointRestriction r(name, Point3d(5, -3, 40));
    r.updateManRef(manikin_.get());
    ASSERT_NE(r.getBodyObject(), nullptr);
    DOFSet dofs = postureDOFs();
    dofs.insert(thigh_scale);
    for (const DegreeOfFreedom& dof : r.getInfluencingDOFs()) dofs.insert(dof);  // lambda
    EXPECT_TRUE(korvel_test::DerivativesMatchValues(r, dofs));
  }
  // The ankle depends on the hip, the knee and the thigh's scale.
  FixedPointRestriction ankle("LAnkle", Point3d());
  ankle.updateManRef(manikin_.get());
  const DerivativeMap d = ankle.getDerivatives({thigh_scale});
  ASSERT_EQ(d.count(thigh_scale), 1u);
  EXPECT_NE(d.at(thigh_scale)[2], 0.0);
}

// The squared error and the dense forms against the generic paths from the
// values and the map derivatives, before and after a joint moves (nothing
// may answer for the old posture).
TEST_F(FixedPointTest, SquaredErrorAndDenseFormsFollowThePosture) {
  narrowTranslation();
  FixedPointRestriction r("LAnkle", Point3d(5, -3, 40));
  r.updateManRef(manikin_.get());
  ASSERT_NE(r.getBodyObject(), nullptr);
  const DOFSet set = postureDOFs();
  const std::vector<DegreeOfFreedom> dofs(set.begin(), set.end());
  DegreeOfFreedom moved;
  for (const DegreeOfFreedom& dof : r.getInfluencingDOFs()) {
    if (dof.getType() == DegreeOfFreedom::kPosture && dof.getOwner() != nullptr) moved = dof;
  }
  ASSERT_NE(moved.getOwner(), nullptr);
  double lower = 0.0, upper = 0.0;
  moved.getLimits(lower, upper);
  const std::size_t m = 3;
  double before = 0.0;
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    if (pass == 1) moved.setCurrentValue(lower + 0.7 * (upper - lower));
    EXPECT_EQ(r.getSqrError(), r.Restriction::getSqrError());
    if (pass == 0) {
      before = r.getSqrError();
    } else {
      EXPECT_NE(r.getSqrError(), before);
    }

    std::vector<double> dense(dofs.size());
    ASSERT_TRUE(r.getDenseSqrErrorDer(dofs, set, dense.data()));
    const GradientMap map = r.getSqrErrorDer(set);
    for (std::size_t i = 0; i < dofs.size(); ++i) {
      const auto it = map.find(dofs[i]);
      EXPECT_EQ(dense[i], it == map.end() ? 0.0 : it->second) << dofs[i].getName();
    }
    // Added to what the block holds, divided or not.
    for (double divisor : {1.0, 4.0}) {
      std::vector<double> mine(m * dofs.size(), 0.5), generic(m * dofs.size(), 0.5);
      r.addDenseDerivatives(dofs, set, divisor, mine.data(), m);
      r.Restriction::addDenseDerivatives(dofs, set, divisor, generic.data(), m);
      EXPECT_EQ(mine, generic) << divisor;
    }
  }
}

// The checker itself: a restriction that reports twice its derivatives fails.
class DoubledDerivatives : public FixedPointRestriction {
 public:
  using FixedPointRestriction::FixedPointRestriction;
  DerivativeMap getDerivatives(const DOFSet& dofs) const override {
    DerivativeMap d = FixedPointRestriction::getDerivatives(dofs);
    for (auto& entry : d) {
      for (double& v : entry.second) v *= 2.0;
    }
    return d;
  }
};

TEST_F(FixedPointTest, CheckerCatchesWrongDerivatives) {
  DoubledDerivatives r("Head", Point3d());
  r.updateManRef(manikin_.get());
  korvel_test::RestrictionCheckOptions options;
  options.postures = 2;
  EXPECT_FALSE(korvel_test::DerivativesMatchValues(r, postureDOFs(), options));
}

TEST_F(FixedPointTest, SavesAndRestoresItsElement) {
  FixedPointRestriction r("Head", Point3d(1.5, -2, 1e-3));
  std::string xml = SaveToString(r, ModelFile::Plain);
  EXPECT_NE(xml.find("<BFixedPointRestriction"), std::string::npos);
  EXPECT_NE(xml.find("<BBodyObjectDepRestriction-BodyPoint- BodyObjectName=\"Head\""),
            std::string::npos);
  EXPECT_NE(xml.find("<BRestriction"), std::string::npos);
  EXPECT_EQ(xml.find("toBeUpdated"), std::string::npos);

  r.setToBeUpdated(true);
  xml = SaveToString(r, ModelFile::Plain);
  EXPECT_NE(xml.find("toBeUpdated=\"1\""), std::string::npos);
  ModelFile file(xml, ModelFile::StringIO);
  std::unique_ptr<NSModelFoundation::Storable> created(file.create(nullptr));
  auto* back = dynamic_cast<FixedPointRestriction*>(created.get());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->getFixedPoint(), r.getFixedPoint());
  EXPECT_TRUE(back->toBeUpdated());
  EXPECT_EQ(back->getBodyObjectName(), "Head");
  EXPECT_EQ(back->getBodyObject(), nullptr);

  // restore: the flag from any non-zero integer; bound before, unbound after.
  struct Case {
    const char* flag;
    bool value;
  } cases[] = {{"", false}, {" toBeUpdated=\"0\"", false}, {" toBeUpdated=\"2\"", true}};
  for (const Case& c : cases) {
    korvel_test::XmlDocument doc(
        std::string("<BFixedPointRestriction X=\"4\" Y=\"5\" Z=\"6\"") + c.flag +
        "><BBodyObjectDepRestriction-BodyPoint- BodyObjectName=\"InnerModel.Head\">"
        "<BRestriction State=\"1\"/></BBodyObjectDepRestriction-BodyPoint->"
        "</BFixedPointRestriction>");
    FixedPointRestriction target("LAnkle", Point3d());
    target.updateManRef(manikin_.get());
    target.restore(doc.root());
    EXPECT_EQ(target.toBeUpdated(), c.value) << c.flag;
    EXPECT_EQ(target.getFixedPoint(), Point3d(4, 5, 6));
    EXPECT_EQ(target.getBodyObjectName(), "InnerModel.Head");
    EXPECT_EQ(target.getBodyObject(), nullptr);
    EXPECT_EQ(PPError([&] { target.getInfluencingDOFs(); }).first, 50001);
  }

  // A missing coordinate is the model file's error; the restriction stays.
  korvel_test::XmlDocument doc(
      "<BFixedPointRestriction X=\"4\" Y=\"5\"><BBodyObjectDepRestriction-BodyPoint- "
      "BodyObjectName=\"Trunk\"><BRestriction State=\"1\"/>"
      "</BBodyObjectDepRestriction-BodyPoint-></BFixedPointRestriction>");
  FixedPointRestriction keep("Head", Point3d(7, 8, 9));
  EXPECT_THROW(keep.restore(doc.root()), NSModelFoundation::BaseException);
  EXPECT_EQ(keep.getBodyObjectName(), "Head");
  EXPECT_EQ(keep.getFixedPoint(), Point3d(7, 8, 9));
}

TEST_F(FixedPointTest, OrdersByNameThenPointThenCreation) {
  FixedPointRestriction a("Head", Point3d(0, 0, 0));
  FixedPointRestriction b("Head", Point3d(0, 0, 0));
  FixedPointRestriction c("Head", Point3d(0, 1, 0));
  FixedPointRestriction d("Another", Point3d(9, 9, 9));
  Restriction::LessRestrPointer less;
  EXPECT_TRUE(less(&a, &b));
  EXPECT_FALSE(less(&b, &a));
  EXPECT_TRUE(less(&b, &c));
  EXPECT_TRUE(less(&d, &a));
  // A coordinate that is not a number (a file may hold one) sorts last.
  FixedPointRestriction nan_x("Head", Point3d(std::nan(""), 0, 0));
  EXPECT_TRUE(less(&a, &nan_x));
  EXPECT_FALSE(less(&nan_x, &a));
  EXPECT_FALSE(less(&nan_x, &nan_x));
  std::set<const Restriction*, Restriction::LessRestrPointer> set{&c, &b, &a, &d};
  EXPECT_EQ(set.size(), 4u);
  EXPECT_EQ(*set.begin(), &d);
}

}  // namespace KORVEL_UNITY_ID
