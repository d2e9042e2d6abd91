// Turning the standard Man on the spot: towards a point in steps of at
// most 90 degrees, the side of the steps, along a seat's orientation as a
// sub-action, the inverse-kinematics fall-back, the cases that end at
// once, and the turn's lines and records.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "misc/autonom/ActionTurn.h"
#include "misc/autonom/AcvTurn.h"
#include "misc/autonom/AutonomCInterface.h"
#include "misc/tests/autonom_action_fixture.h"
#include "misc/tests/autonom_test_support.h"
#include "testsupport/autonom_fixtures.h"

namespace turn_action_test {

using autonom_action_fixture::Ms;

// Makes act callable from a test, so that one step can be run by hand and its return value checked
// without queueing the action.
template <class A>
struct Open : A {
  using A::A;
  using A::act;
};

// Adds a run loop and a record of turn angles to the fixture of the standing Man. The heading
// persists from one run to the next, so a test that turns twice starts its second turn where the
// first one ended.
class Turning : public autonom_action_fixture::OnMan {
 protected:
  // The horizontal body heading turned by `deg` degrees (positive left).
  CVector3D Turned(double deg) {
    const CVector3D h = Heading();
    const double c = std::cos(deg * M_PI / 180), s = std::sin(deg * M_PI / 180);
    // A plain rotation about the vertical axis: a heading of (1, 0) turned by 90 gives (0, 1). The
    // z component is dropped, so the result can be compared with the body heading in x and y.
    return CVector3D(c * h.x - s * h.y, s * h.x + c * h.y, 0);
  }
  // Runs the turn, noting each start step's angle.
  void RunTurn(CAction* turn, CAction* father = nullptr) {
    turn->init(Ms(0), &time_, father);
    bm_.addAction(turn, false, true, true);
    // The clock advances by 50 ms a pass until both the action queue and the activity list are
    // empty, as activities may still be playing when the queue has run out. The limit of 30000 ms
    // keeps a turn that never ends from hanging the test.
    for (now_ = 0;
         now_ <= 30000 && !(bm_.getActionQueue().empty() && ani_->getActivityVec().empty());
         now_ += 50) {
      time_.update(Ms(now_));
      for (CActivity* a : ani_->getActivityVec()) {
        const size_t before = ids_.size();
        seen(a);
        // A growth of ids_ marks an activity noted for the first time, so its angle is stored once
        // and not again on each pass. End activities add no angle, which is why four edges go with
        // two angles in the first test.
        if (ids_.size() > before)
          if (auto* t = dynamic_cast<CAcvTurn*>(a)) angles_.push_back(t->getAngle().getGz());
      }
    }
  }
  // Step angles about the vertical axis in degrees, in the order the steps began, positive to the
  // left.
  std::vector<double> angles_;
};

// 135 degrees to the left: a step of 90 degrees, then one of 45, each a
// start and an end of a left turn; the heading ends within 0.05.
TEST_F(Turning, TowardsAPointInStepsOfNinetyAtMost) {
  // Taken before the run, because Turned works from the current heading and the turn changes it.
  const CVector3D want = Turned(135);
  auto* turn = new CActionTurn(&bm_);
  turn->setTargetPosition(ani_->getPosition() + want * 1000);
  RunTurn(turn);
  EXPECT_TRUE(bm_.getActionQueue().empty());
  EXPECT_EQ(edges_, (std::vector<int>{28, 30, 28, 30}));
  ASSERT_EQ(angles_.size(), 2u);
  // The first step is the limit itself, hence the tight tolerance; the second is what remains, 135
  // - 90 = 45, and is allowed a degree.
  EXPECT_NEAR(angles_[0], 90.0, 1e-9);
  EXPECT_NEAR(angles_[1], 45.0, 1.0);
  const CVector3D h = Heading();
  EXPECT_NEAR(h.x, want.x, 0.05);
  EXPECT_NEAR(h.y, want.y, 0.05);
  EXPECT_EQ(ani_->getCurrentPosture().getValue(), ASV_STANDING);
}

// The side follows the sign: positive turns left, negative right.
TEST_F(Turning, TheSideFollowsTheSign) {
  for (double deg : {60.0, -60.0}) {
    // Worked out anew in each pass: the second turn goes 60 degrees right from the heading the
    // first one reached.
    const CVector3D want = Turned(deg);
    auto* turn = new CActionTurn(&bm_);
    turn->setTargetPosition(ani_->getPosition() + want * 1000);
    RunTurn(turn);
    ASSERT_EQ(edges_.size(), 2u) << deg;
    EXPECT_EQ(edges_[0], deg > 0 ? 28 : 29) << deg;
    EXPECT_EQ(edges_[1], deg > 0 ? 30 : 31) << deg;
    EXPECT_NEAR(angles_[0], deg, 1e-6);
    const CVector3D h = Heading();
    EXPECT_NEAR(h.x, want.x, 0.05) << deg;
    EXPECT_NEAR(h.y, want.y, 0.05) << deg;
    // The records add up over runs, so without clearing them the second pass would find four edges
    // and compare the first turn's angle.
    ids_.clear();
    edges_.clear();
    types_.clear();
    angles_.clear();
  }
}

// As a sub-action with the heading flag: into a seat's orientation.
TEST_F(Turning, IntoASeatsOrientationAsASubAction) {
  Point("seat_pt", 400, 0, 450);
  auto* seat = new CBaseSeat("Seat", "seat_pt");
  const CVector3D facing = Turned(-70);
  // The seat faces 70 degrees to the right, so the first edge has to be 29, the start of a right
  // turn.
  seat->setNormalizedSitOnOrientation(facing);
  env_.registerEnvObject(seat);
  autonom_fixture::ScriptAction father(&bm_);
  auto* turn = new CActionTurn(&bm_);
  ASSERT_EQ(turn->getObjectPosition("Seat", 0), ED_TRUE);
  // The target takes its height from the Man's GHZ joint and not from the seat point's 450.
  EXPECT_NEAR(turn->getTargetPosition().z, ani_->getKorvelAbsJointPosition("GHZ").z, 1e-9);
  // The heading read from the seat is set again as the wanted one, and the flag makes the turn
  // follow it. The closing checks therefore compare with the seat's facing and not with the
  // direction to its point.
  turn->setTargetHeading(turn->getTargetHeading());
  turn->setHeadingFlag(true);
  RunTurn(turn, &father);
  EXPECT_EQ(edges_.front(), 29);
  const CVector3D h = Heading();
  EXPECT_NEAR(h.x, facing.x, 0.05);
  EXPECT_NEAR(h.y, facing.y, 0.05);
}

// Cases that end at once, and the inverse-kinematics fall-back.
TEST_F(Turning, EndsAtOnceAndFallsBack) {
  Open<CActionTurn> here(&bm_);
  // Only 0.09 away in x and y; the 300 of height must not count as distance, and act ends the turn
  // in its first call.
  here.setTargetPosition(ani_->getPosition() + CVector3D(0.09, -0.09, 300));
  here.init(Ms(0), &time_, nullptr);
  EXPECT_EQ(here.act(Ms(1)), ED_TRUE);
  EXPECT_EQ(here.getState(), AA_TERMINATED);

  Open<CActionTurn> ahead(&bm_);
  // Two unit headings 2 degrees apart differ by a vector of length 2 sin(1 degree), about 0.035,
  // so no step is started.
  ahead.setTargetPosition(ani_->getPosition() + Turned(2) * 1000);  // within 0.05
  ahead.init(Ms(0), &time_, nullptr);
  ahead.act(Ms(1));
  EXPECT_EQ(ahead.getState(), AA_TERMINATED);
  EXPECT_TRUE(ani_->getActivityVec().empty());

  ani_->setLastDefinedPosture(ASV_STANDING);
  Open<CActionTurn> failed(&bm_);
  failed.setTargetPosition(ani_->getPosition() + Turned(90) * 1000);
  failed.init(Ms(0), &time_, nullptr);
  // The target lies 90 degrees off, yet the flag takes precedence: act starts the single return
  // activity in place of a turn step, clears the flag, ends the action and reports ED_FALSE.
  failed.setInverseKinematicsFailed(true);
  EXPECT_EQ(failed.act(Ms(1)), ED_FALSE);
  EXPECT_EQ(failed.getState(), AA_TERMINATED);
  EXPECT_FALSE(failed.getInverseKinematicsFailed());
  ASSERT_EQ(ani_->getActivityVec().size(), 1u);
  EXPECT_EQ(ani_->getActivityVec()[0]->getAniType().getValue(), ASE_RETURN_TO_LAST_DEFINED_POSTURE);
  EXPECT_EQ(ani_->getCurrentPosture().getValue(), ASV_STANDING);
}

// In the table, consumed tells whether reading met the closing word and set the manager's end
// flag. A good line followed by another word leaves the flag unset, and so does each failing line,
// even one that contains the closing word.
TEST_F(Turning, LinesAndRecords) {
  Step("Stone", CVector3D(100, 200, 0), CVector3D(0, -1, 0));
  const struct {
    const char* text;
    ErrorData result;
    bool consumed;
  } cases[] = {
      {"TargetPosition 1 2 3 ]Behaviour\n", ED_TRUE, true},
      {"TargetName Stone Next\n", ED_TRUE, false},
      {"TargetName Nowhere ]Behaviour\n", ED_FALSE, false},
      {"TargetID 0 ]Behaviour\n", ED_FALSE, false},
      {"TargetPosition 1 2 3", ED_FALSE, false},
      {"TargetPosition abc def ghi ]Behaviour\n", ED_FALSE, false},
      {"TargetPosition 1 2 ]Behaviour\n", ED_FALSE, false},
      {"Heading 1 2 3\n", ED_FALSE, false},
  };
  for (const auto& c : cases) {
    CActionTurn t(&bm_);
    // The flag lives in the manager shared by all cases, so a value left by the case before would
    // spoil the check.
    bm_.setEndOfBehaviour(false);
    autonom_test::File f = autonom_test::Text(std::string("Delay 0 0 0 0 SpeedFactor 1 ") + c.text);
    EXPECT_EQ(t.readVHB(f.get()), c.result) << c.text;
    EXPECT_EQ(bm_.getEndOfBehaviour(), c.consumed) << c.text;
  }
  CActionTurn stone(&bm_);
  tAutonomBehaviour r{};
  r.action_type = ACTION_TURN;
  r.data.turn.target_name = const_cast<char*>("Stone");
  r.data.turn.option = 7;
  ASSERT_EQ(stone.setVHB(&r), ED_TRUE);
  EXPECT_NEAR(stone.getTargetHeading().y, -1.0, 1e-12);
  EXPECT_NEAR(stone.getTargetPosition().x, 100.0, 1e-9);
  tAutonomBehaviour out{};
  ASSERT_EQ(stone.getCIData(&out), ED_TRUE);
  EXPECT_STREQ(out.data.turn.target_name, "Stone");
  EXPECT_EQ(out.data.turn.option, 7);
  // A target given by name is written back as the name alone; the position stays zero although the
  // action itself holds x = 100.
  EXPECT_EQ(out.data.turn.target_position[0], 0.0);
  // Releases what getCIData put into the record, so it has to come after the last look at
  // target_name.
  KVAutonomFreeBehaviour(&out);
  std::unique_ptr<CAction> made(MakeAction(ACTION_TURN, &bm_));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->getType().getValue(), ACTION_TURN);
}

}  // namespace turn_action_test
