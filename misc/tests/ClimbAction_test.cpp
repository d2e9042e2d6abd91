// Climbing with the standard Man: two rungs of a ladder from the ground
// step by step, the cases that end at once, the climb's end floor, the
// fall-back, and the step a descent of stairs cannot start with.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "misc/autonom/ActionLadderClimbDown.h"
#include "misc/autonom/ActionLadderClimbUp.h"
#include "misc/autonom/ActionStairCaseDown.h"
#include "misc/autonom/ActionStairCaseUp.h"
#include "misc/tests/autonom_action_fixture.h"

namespace climb_action_test {

using autonom_action_fixture::Ms;

template <class A>
struct Open : A {
  using A::A;
  using A::act;
  using A::generateAcv;
};

class Climbing : public autonom_action_fixture::OnMan {
 protected:
  void SetUp() override {
    OnMan::SetUp();
    if (HasFatalFailure()) return;
    level_ = ani_->getFloorLevel();
    Floor("Ground", level_);
    Floor("Deck", level_ + 3000);
  }
  void Floor(const char* name, double level) {
    long changed;
    unsigned long local = 0, global = 0;
    char* unique = nullptr;
    const std::string plane = std::string(name) + "_pl";
    ASSERT_EQ(KGS_CreateGeoObjectEntry(GT_PLANE, plane.c_str(), 0, 0, 0, &changed, &local, &global,
                                       &unique),
              0);
    StrFreeF2(&unique, nullptr, 0);
    ASSERT_EQ(set_Plane(global, 0, 0, 1, 0, 0, level), 0);
    env_.registerEnvObject(new CBaseFloor(name, plane));
  }
  // A ladder whose climb starts where the manikin stands, facing it.
  void Ladder(const char* name, int n, double spacing, const char* top = "Deck") {
    CVector3D c = Heading() * 0.25 + CVector3D(0, 0, 1);
    c.normalize();
    CVector3D q = ani_->getPosition();
    q.z = level_;
    CBaseRanks* low = Step((std::string(name) + "_low").c_str(), q + c * spacing, Heading());
    low->setWideOfStepArea(400);
    auto* ladder = new CBaseLadder(name);
    ladder->setRank(std::string(name) + "_low");
    ladder->setRanksCountNumber(n);
    ladder->setRanksTranslationFactor(spacing);
    ladder->setNormalizedCourseVector(c);
    ladder->setStartBaseFloor("Ground");
    ladder->setEndBaseFloor(top);
    env_.registerEnvObject(ladder);
  }
  double level_ = 0;
};

// Two rungs of ten: a start, a middle and an end step, then TERMINATED.
TEST_F(Climbing, TwoRungsStartMiddleEnd) {
  Ladder("Ladder", 10, 300);
  auto* climb = new CActionLadderClimbUp(&bm_);
  climb->setTargetName("Ladder");
  climb->setStepsToGo(2);
  Run(climb);
  EXPECT_TRUE(bm_.getActionQueue().empty());
  // The placing at the start (the manikin stands at rank 0), then the steps.
  ASSERT_EQ(edges_.size(), 4u);
  EXPECT_EQ(types_[0], ACTIVITY_TRANSLATE);
  EXPECT_TRUE(edges_[1] == 54 || edges_[1] == 55) << edges_[1];
  EXPECT_TRUE(edges_[2] == 56 || edges_[2] == 57) << edges_[2];
  EXPECT_TRUE(edges_[3] == 58 || edges_[3] == 59) << edges_[3];
}

// A whole climb: the floor is taken again at its end, from the standing
// foot (the end floor when that foot is within 10 of it).
TEST_F(Climbing, AWholeClimbEndsOnTheEndFloor) {
  CVector3D c = Heading() * 0.25 + CVector3D(0, 0, 1);
  c.normalize();
  Floor("Top", level_ + 3000 * c.z);
  Ladder("Ladder", 10, 300, "Top");
  auto* climb = new CActionLadderClimbUp(&bm_);
  climb->setTargetName("Ladder");
  climb->setStepsToGo(-1);
  Run(climb);
  EXPECT_TRUE(bm_.getActionQueue().empty());
  EXPECT_EQ(edges_.size(), 12u);  // the placing, a start, 9 middle steps, an end
  CVector3D left, right;
  ASSERT_EQ(ani_->getKorvelRefPointPos("AUTONOM_RP_LEFT_BOF", left), ED_OK);
  ASSERT_EQ(ani_->getKorvelRefPointPos("AUTONOM_RP_RIGHT_BOF", right), ED_OK);
  const double floor = ani_->getFloorLevel();
  EXPECT_GT(floor, level_ + 2000);
  const double top = level_ + 3000 * c.z;
  EXPECT_TRUE(floor == top || floor == left.z || floor == right.z) << floor;
  EXPECT_EQ(ani_->getCurrentPosture().getValue(), ASV_STANDING);
}

// Ends at once: within 100 of the end (a ladder of one short rung); no
// plan from a prototype (steps to go 0): an anchor and a closing step, no
// step activity, TERMINATED on the next call.
TEST_F(Climbing, EndsAtOnce) {
  Ladder("Short", 1, 10);
  Open<CActionLadderClimbUp> near(&bm_);
  near.setTargetName("Short");
  near.init(Ms(0), &time_, nullptr);
  EXPECT_EQ(near.act(Ms(1)), ED_TRUE);
  EXPECT_EQ(near.getState(), AA_TERMINATED);
  EXPECT_TRUE(ani_->getActivityVec().empty());

  Ladder("Ladder", 10, 300);
  Open<CActionLadderClimbUp> none(&bm_);
  none.setTargetName("Ladder");
  none.init(Ms(0), &time_, nullptr);
  EXPECT_EQ(none.act(Ms(1)), ED_TRUE);  // the placing at the start
  Animate(1, 20000);
  ASSERT_TRUE(ani_->getActivityVec().empty());
  EXPECT_EQ(none.act(Ms(20001)), ED_TRUE);
  EXPECT_EQ(none.getFootSteps().size(), 2u);
  EXPECT_NE(none.getState(), AA_TERMINATED);
  EXPECT_EQ(none.act(Ms(20002)), ED_TRUE);
  EXPECT_EQ(none.getState(), AA_TERMINATED);
  EXPECT_TRUE(ani_->getActivityVec().empty());
  EXPECT_TRUE(bm_.getActionQueue().empty());
}

// The fall-back: the return to the last defined posture, then a placing
// at the end and TERMINATED with the flag cleared.
TEST_F(Climbing, FallBackInTwoCalls) {
  Ladder("Ladder", 10, 300);
  ani_->setLastDefinedPosture(ASV_STANDING);
  Open<CActionLadderClimbUp> climb(&bm_);
  climb.setTargetName("Ladder");
  climb.init(Ms(0), &time_, nullptr);
  ASSERT_EQ(climb.act(Ms(1)), ED_TRUE);
  Animate(1, 20000);
  ASSERT_TRUE(ani_->getActivityVec().empty());
  climb.setInverseKinematicsFailed(true);
  EXPECT_EQ(climb.act(Ms(20002)), ED_TRUE);
  ASSERT_EQ(ani_->getActivityVec().size(), 1u);
  EXPECT_EQ(ani_->getActivityVec()[0]->getAniType().getValue(), ASE_RETURN_TO_LAST_DEFINED_POSTURE);
  EXPECT_NE(climb.getState(), AA_TERMINATED);
  EXPECT_EQ(climb.act(Ms(20003)), ED_TRUE);
  EXPECT_EQ(climb.getState(), AA_TERMINATED);
  EXPECT_FALSE(climb.getInverseKinematicsFailed());
  EXPECT_FALSE(ani_->getInverseKinematicsFailed());
  EXPECT_EQ(ani_->getActivityVec().size(), 2u);
}

// A descent of stairs has no right start step; the factory makes the four
// kinds.
TEST_F(Climbing, NoRightStartDownStairsAndTheFactory) {
  Open<CActionStairCaseDown> down(&bm_);
  down.init(Ms(0), &time_, nullptr);
  EXPECT_EQ(down.generateAcv(1), ED_FALSE);
  EXPECT_EQ(down.generateAcv(6), ED_FALSE);
  EXPECT_TRUE(ani_->getActivityVec().empty());
  for (int kind : {ACTION_LADDER_CLIMB_UP, ACTION_LADDER_CLIMB_DOWN, ACTION_STAIR_CASE_UP,
                   ACTION_STAIR_CASE_DOWN}) {
    std::unique_ptr<CAction> made(MakeAction(kind, &bm_));
    ASSERT_NE(made, nullptr) << kind;
    EXPECT_EQ(made->getType().getValue(), kind);
  }
}

}  // namespace climb_action_test
