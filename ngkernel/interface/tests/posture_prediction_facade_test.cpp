// The posture prediction facade on the standard Man: a partial posture moves
// only the degrees of freedom between joint and point (checked against an
// independent walk over the body parts' predecessors) and leaves the task
// alone; the fulfilment test ignores the joint; destroy, equilibrium
// and joint loads of a plain prediction; model lookups that find nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ngkernel/interface/korvel_factory.h"
#include "ngkernel/interface/manikin.h"
#include "ngkernel/interface/posture_models.h"
#include "ngkernel/interface/tests/interface_error.h"
#include "ngkernel/interface/tests/standard_man_test.h"
#include "ngkernel/model_foundation/inner_model/body_point.h"
#include "ngkernel/model_foundation/inner_model/joint.h"
#include "ngkernel/model_foundation/inner_model/simple_body_part.h"

namespace KORVEL_UNITY_ID {

using NSKorvel::NSInterface::IBalanceRestriction;
using NSKorvel::NSInterface::IBodyPoint;
using NSKorvel::NSInterface::IJoint;
using NSKorvel::NSInterface::IPostureModel;
using NSKorvel::NSInterface::IPostureModelH30;
using NSKorvel::NSInterface::IPosturePrediction;
using NSKorvel::NSInterface::IRestriction;
using NSKorvel::NSInterface::KorvelFactory;
using NSModelFoundation::DegreeOfFreedom;

double Distance(const Point3d& a, const Point3d& b) { return (a - b).length(); }

// Adds a hand point, a shoulder joint and a target to the standard manikin. The tests compare the
// facade's results with values worked out from the kernel objects themselves.
class PosturePredictionFacadeTest : public interface_test::StandardManTest {
 protected:
  void SetUp() override {
    // The base class has to run first, as it provides the facade_ and man_ used below. TearDown
    // goes the other way round.
    StandardManTest::SetUp();
    hand_ = facade_.findBodyPoint("RG1R_0_6");
    shoulder_ = facade_.findJoint("GSR");
    ASSERT_TRUE(hand_.isValid());
    ASSERT_TRUE(shoulder_.isValid());
    const Point3d start = hand_.getWorldCoordinates();
    // The target is fixed in the world about 208 units from the hand (the root of 14400 + 6400 +
    // 22500) and does not follow it when the arm moves.
    KorvelFactory::getInstance()->createTargetPoint("Goal", start + Vector3d(120, 80, 150));
  }
  void TearDown() override {
    // Targets belong to the factory and not to the manikin, so "Goal" would otherwise still exist
    // in the next test.
    KorvelFactory::getInstance()->removeAllTargetObjects();
    StandardManTest::TearDown();
  }
  std::vector<DegreeOfFreedom> PostureDofs() {
    std::vector<DegreeOfFreedom> dofs;
    for (auto it = man_->begin<DegreeOfFreedom>(); it != man_->end<DegreeOfFreedom>(); ++it) {
      if (it->getType() == DegreeOfFreedom::kPosture) dofs.push_back(*it);
    }
    return dofs;
  }
  // The oracle: walking from the hand's body part to its predecessors up
  // to the body part that the shoulder joint starts, the degrees of freedom
  // of every start joint on the way.
  std::set<std::string> ChainByWalk() {
    std::set<std::string> chain;
    const NSModelFoundation::SimpleBodyPart* part = hand_.getObject()->getParentPtr();
    while (part) {
      const NSModelFoundation::Joint* start = part->getStartJoint();
      if (start) {
        // The handle takes a non-const pointer, but it is only read from here and does not own the
        // joint.
        const IJoint joint(const_cast<NSModelFoundation::Joint*>(start), false);
        for (int i = 0; i < joint.getNumDOFs(); ++i) chain.insert(joint.getDOFName(i));
        // The check comes after the insertion, so the shoulder's own degrees of freedom belong to
        // the chain. A walk that never met the shoulder would run on until no predecessor is left.
        if (start == shoulder_.getObject()) break;
      }
      part = part->getPredecessor();
    }
    return chain;
  }

  IBodyPoint hand_{nullptr, false};
  IJoint shoulder_{nullptr, false};
};

TEST_F(PosturePredictionFacadeTest, PartialPostureMovesTheChainAndLeavesTheTaskAlone) {
  // Placed in the task beforehand so that the end of the test can tell whether the partial posture
  // added, removed or re-evaluated a restriction.
  IRestriction balance = facade_.createBalanceRestriction(IBalanceRestriction::BOTH_FEET, "");
  const IRestriction::State state = balance.getStatus(&facade_);
  const std::set<std::string> chain = ChainByWalk();
  ASSERT_FALSE(chain.empty());
  // A set counts each name as 0 or 1, so a sum of 3 means that all three shoulder axes are
  // present.
  EXPECT_EQ(chain.count("GSR-x") + chain.count("GSR-y") + chain.count("GSR-z"), 3u);
  EXPECT_EQ(chain.count("GLK-z"), 0u);  // the spine carries the shoulder

  std::vector<double> before;
  // Values are stored by position. Comparing them later relies on PostureDofs giving the same
  // order both times.
  for (const DegreeOfFreedom& d : PostureDofs()) before.push_back(d.getCurrentValue());
  const double miss_before =
      Distance(hand_.getWorldCoordinates(),
               KorvelFactory::getInstance()->findTargetObject("Goal").getObject()->getMidPoint());
  const IPosturePrediction::Result result =
      IPosturePrediction::computePartialPosture(facade_, shoulder_, hand_, "Goal");
  // The target need not be reached; any result short of an internal error is accepted, and the
  // distances below judge the movement.
  EXPECT_NE(result, IPosturePrediction::INTERNAL_ERROR);

  std::set<std::string> moved;
  const std::vector<DegreeOfFreedom> dofs = PostureDofs();
  for (std::size_t i = 0; i < dofs.size(); ++i) {
    // Compared exactly, so even a tiny change to a joint outside the chain counts as movement.
    if (dofs[i].getCurrentValue() != before[i]) moved.insert(dofs[i].getName());
  }
  // This holds one way only: a joint of the chain may stay still, but nothing outside the chain
  // may move.
  for (const std::string& name : moved) EXPECT_EQ(chain.count(name), 1u) << name;
  EXPECT_FALSE(moved.empty());
  const double miss_after =
      Distance(hand_.getWorldCoordinates(),
               KorvelFactory::getInstance()->findTargetObject("Goal").getObject()->getMidPoint());
  EXPECT_LT(miss_after, miss_before);

  EXPECT_EQ(facade_.getTask().getNumOfRestrictions(), 1);
  EXPECT_EQ(balance.getStatus(&facade_), state);
}

TEST_F(PosturePredictionFacadeTest, FulfilmentIgnoresTheJointAndChangesNoPosture) {
  std::pair<Point3d, Point3d> far_points;
  const bool far =
      IPosturePrediction::isPartialPostureFulfilled(facade_, shoulder_, hand_, "Goal", far_points);
  EXPECT_FALSE(far);
  // The first point returned is the hand's position, equal up to rounding.
  EXPECT_LT(Distance(far_points.first, hand_.getWorldCoordinates()), 1e-9);
  std::pair<Point3d, Point3d> other_points;
  // The knee does not lie between hand and shoulder, so a check that used the joint would be
  // likely to answer differently.
  const IJoint knee = facade_.findJoint("GKNL");
  ASSERT_TRUE(knee.isValid());
  EXPECT_EQ(
      IPosturePrediction::isPartialPostureFulfilled(facade_, knee, hand_, "Goal", other_points),
      far);
  EXPECT_EQ(other_points, far_points);

  // A target at the hand is fulfilled whatever joint is named.
  KorvelFactory::getInstance()->createTargetPoint("Here", hand_.getWorldCoordinates());
  EXPECT_TRUE(
      IPosturePrediction::isPartialPostureFulfilled(facade_, knee, hand_, "Here", other_points));
  // Neither call left a restriction behind in the task, which was empty in this test from the
  // start.
  EXPECT_EQ(facade_.getTask().getNumOfRestrictions(), 0);
}

TEST_F(PosturePredictionFacadeTest, APlainPredictionAndLookupsThatFindNothing) {
  facade_.setPostureModel("auto");
  IPosturePrediction prediction = facade_.createPosturePrediction();
  ASSERT_TRUE(prediction.isValid());
  prediction.enablePreadjustment(false);
  EXPECT_EQ(prediction.computeCompletePosture(), IPosturePrediction::POSTURE_COMPUTED);
  bool used = true, fulfilled = true;
  Vector3d force(1, 1, 1), moment(1, 1, 1);
  IPosturePrediction::CouplingLoads couplings;
  // A placeholder entry, so that the empty list afterwards shows that the call clears what it is
  // given and does not append to it.
  couplings.emplace_back(NSKorvel::NSInterface::IForceCouplingRestriction(nullptr, false),
                         std::make_pair(Vector3d(0, 0, 0), Vector3d(0, 0, 0)));
  prediction.getEquilibrationInfo(used, fulfilled, force, moment, couplings);
  EXPECT_TRUE(couplings.empty());
  // With no coupling in this prediction there are no joint loads to report, and the result is
  // empty instead of an error.
  EXPECT_TRUE(prediction.getRelativeJointLoads().empty());
  prediction.destroy();
  EXPECT_FALSE(prediction.isValid());
  prediction.destroy();  // nothing the second time

  EXPECT_FALSE(IPostureModel::find("no such model").isValid());
  // "auto" exists but is not an H30 model. The lookup answers with an invalid handle, just as for
  // an unknown name.
  EXPECT_FALSE(IPostureModelH30::getInstance("auto").isValid());
  EXPECT_TRUE(IPostureModelH30::getInstance("h30").isValid());
  const std::vector<std::string> names = IPostureModel::getPostureModels();
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
}

}  // namespace KORVEL_UNITY_ID
