// Planning a climb of the standard Man over a ladder of 10 rungs and a
// staircase of 8 steps between two floors: the path, the rank he stands
// on, every foot step and hand grip against their closed forms, the start
// and end positions, and the climb's lines and records.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "misc/autonom/ActionWalkTopology.h"
#include "misc/autonom/AutonomCInterface.h"
#include "misc/tests/autonom_action_fixture.h"
#include "misc/tests/autonom_test_support.h"

namespace climb_planning_test {

// The action of the kind, as the factory makes it.
std::unique_ptr<CActionWalkTopology> Plan(int kind, CObjectBehaviourManager* m) {
  return std::unique_ptr<CActionWalkTopology>(
      static_cast<CActionWalkTopology*>(MakeAction(kind, m)));
}

class ClimbPlan : public autonom_action_fixture::OnMan {
 protected:
  void SetUp() override {
    OnMan::SetUp();
    if (HasFatalFailure()) return;
    level_ = ani_->getFloorLevel();
    Floor("Ground", level_);
    Floor("Deck", level_ + 3000);
    f_ = Heading();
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
  // An object whose climb starts where the manikin stands: its lowest rank
  // one rank step up the course from his floor point moved ahead by
  // `ahead`.
  CBaseStepBasedObj* Object(CBaseStepBasedObj* object, int n, double spacing,
                            const CVector3D& course, double depth = 0, double ahead = 0) {
    CVector3D q = ani_->getPosition();
    q.z = level_;
    const CVector3D low = q + f_ * ahead + course * spacing;
    CBaseRanks* rank = Step((object->getName() + "_low").c_str(), low, f_);
    rank->setWideOfStepArea(400);
    rank->setDepthOfStepArea(depth);
    object->setRank(object->getName() + "_low");
    object->setRanksCountNumber(n);
    object->setRanksTranslationFactor(spacing);
    object->setNormalizedCourseVector(course);
    object->setStartBaseFloor("Ground");
    object->setEndBaseFloor("Deck");
    env_.registerEnvObject(object);
    low_ = low;
    return object;
  }
  CVector3D Course(double up, double ahead) {
    CVector3D c = f_ * ahead + CVector3D(0, 0, up);
    c.normalize();
    return c;
  }
  // How far his balls stand ahead of his position, level: a ladder's foot
  // so far ahead of him has its climb start where he stands, his balls on
  // its rank points.
  double BallAhead() {
    CVector3D hip, ball;
    EXPECT_EQ(ani_->getKorvelRefPointPos("AUTONOM_RP_LEFT_HIP_JOINT", hip), ED_OK);
    EXPECT_EQ(ani_->getKorvelRefPointPos("AUTONOM_RP_LEFT_BOF", ball), ED_OK);
    ball.z = hip.z;
    return (hip - ball).length();
  }
  static void Near(const CVector3D& a, const CVector3D& b, const char* what) {
    EXPECT_LT((a - b).length(), 1e-6) << what << " " << a.x << " " << a.y << " " << a.z;
  }
  double level_ = 0;
  CVector3D f_, low_;
};

// Two rungs of ten from the floor: the path, 4 foot steps (a right anchor,
// left, right, a closing left at the path's end) and 5 grips at their
// closed-form places; the ladder angle the same both ways.
TEST_F(ClimbPlan, TwoRungsOfALadderFromTheFloor) {
  const CVector3D c = Course(1, 0.25);
  Object(new CBaseLadder("Ladder"), 10, 300, c, 0, BallAhead());
  auto up_made = Plan(ACTION_LADDER_CLIMB_UP, &bm_);
  CActionWalkTopology& up = *up_made;
  up.setTargetName("Ladder");
  up.setStepsToGo(2);
  ASSERT_EQ(up.updatePath(), ED_TRUE);
  CVector3D q = ani_->getPosition();
  q.z = level_;
  Near(up.getPathStart(), low_ - c * 300 - f_ * BallAhead(), "path start");
  Near(up.getPathEnd(), q + c * 600, "path end");
  EXPECT_EQ(up.getTotalRanksCount(), 10);
  EXPECT_NEAR(up.getStartFloorLevel(), level_, 1e-9);
  ASSERT_EQ(up.updateFootSteps(), ED_TRUE);
  ASSERT_EQ(up.updateHandPoints(), ED_TRUE);

  CVector3D hr, hl, heel, ball;
  ASSERT_EQ(ani_->getKorvelRefPointPos("AUTONOM_RP_RIGHT_HIP_JOINT", hr), ED_OK);
  ASSERT_EQ(ani_->getKorvelRefPointPos("AUTONOM_RP_LEFT_HIP_JOINT", hl), ED_OK);
  ASSERT_EQ(ani_->getKorvelRefPointPos("AUTONOM_RP_LEFT_HEEL", heel), ED_OK);
  ASSERT_EQ(ani_->getKorvelRefPointPos("AUTONOM_RP_LEFT_BOF", ball), ED_OK);
  CVector3D b = ani_->getKorvelPosition();
  const double dr = std::hypot(b.x - hr.x, b.y - hr.y), dl = std::hypot(b.x - hl.x, b.y - hl.y);
  const double dh = std::hypot(hl.x - heel.x, hl.y - heel.y),
               db = std::hypot(hl.x - ball.x, hl.y - ball.y);
  const CVector3D side(-f_.y, f_.x, 0);
  const auto steps = up.getFootSteps();
  ASSERT_EQ(steps.size(), 4u);
  // Every ball on its rung as the ladder gives it (rank 0 the ladder's
  // foot on the floor), beside the rung's centre by the hip's offset.
  const int rank[] = {0, 1, 2, 2};
  for (int i = 0; i < 4; ++i) {
    const bool left = i % 2 == 1;
    EXPECT_EQ(steps[i]->left, left) << i;
    const CVector3D rung = low_ + c * (300.0 * (rank[i] - 1));
    Near(steps[i]->ball, rung + side * (left ? dl : -dr), "ball");
    Near(steps[i]->heel, CVector3D(steps[i]->ball) - f_ * (dh + db), "heel");
    EXPECT_NEAR(steps[i]->length, 300, 1e-9);
  }
  ASSERT_EQ(up.getAnchorFootSteps().size(), 1u);
  EXPECT_EQ(up.getAnchorFootSteps()[0], steps[0]);
  EXPECT_EQ(up.getTargetFootSteps().size(), 3u);

  double arm = 0;
  ASSERT_EQ(ani_->getKorvelLeftArmLength(arm), ED_OK);
  // The first grips at the ends of the rung nearest three quarters of the
  // arm's length from the shoulder.
  const CVector3D sl = ani_->getKorvelAbsJointPosition("GSL");
  CVector3D g0;
  double best = 1e300;
  for (int k = 1; k <= 10; ++k) {
    const CVector3D g = low_ + c * (300.0 * (k - 1));
    const double m = std::fabs((g + side * 200 - sl).length() - 0.75 * arm);
    if (m < best) {
      best = m;
      g0 = g;
    }
  }
  const auto& grips = up.getTargetHandPoints();
  ASSERT_EQ(grips.size(), 5u);
  Near(grips[0].position, g0 + side * 200, "grip 0");
  Near(grips[1].position, g0 - side * 200, "grip 1");
  EXPECT_EQ(grips[0].side, 1);
  EXPECT_EQ(grips[1].side, 0);
  for (int i = 2; i < 5; ++i) {
    const double s = i % 2 == 0 ? 1 : -1;  // left, right, left
    Near(grips[i].position, g0 + c * (300.0 * (i - 1)) + side * (200 * s), "grip");
    Near(grips[i].direction, side * s, "grip axis");
    EXPECT_EQ(grips[i].side, i % 2 == 0 ? 1 : 0) << i;
  }
  const double angle = std::acos(c.z) * 180 / M_PI;
  EXPECT_NEAR(up.getLadderAngle(), angle, 1e-9);
  const CVector3D end = up.getEndPosition();
  double leg = 0;
  ASSERT_EQ(ani_->getKorvelLeftLegLength(leg), ED_OK);
  Near(end, up.getPathStart() + c * 600 + CVector3D(0, 0, leg), "end position");

  // Downwards: facing kept, course reversed, the same angle; the start at
  // the top rank.
  auto down_made = Plan(ACTION_LADDER_CLIMB_DOWN, &bm_);
  CActionWalkTopology& down = *down_made;
  down.setTargetName("Ladder");
  down.setStepsToGo(-1);
  ASSERT_EQ(down.updatePath(), ED_TRUE);
  Near(down.getFacingDirection(), f_, "facing down");
  Near(down.getCourseVector(), c * -1.0, "course down");
  Near(down.getPathStart(), q + c * 3000, "path start down");
  Near(down.getPathEnd(), q, "path end down");
  EXPECT_NEAR(down.getStartFloorLevel(), level_ + 3000, 1e-9);
  ASSERT_EQ(down.updateHandPoints(), ED_TRUE);
  EXPECT_NEAR(down.getLadderAngle(), angle, 1e-9);
  // Going down the grips lie on the rungs too, or above the top one on the
  // rails: a whole number of rung spacings along the ladder from its
  // foot, the first pair above the rank the manikin stands on, the next
  // ones a rung lower each.
  const auto& held = down.getTargetHandPoints();
  ASSERT_GE(held.size(), 4u);
  double along0 = 0;
  for (size_t i = 0; i < held.size(); ++i) {
    SCOPED_TRACE(i);
    const CVector3D d = CVector3D(held[i].position) - (low_ - c * 300.0);
    const double along = d * c / 300.0, across = d * side;
    EXPECT_NEAR(along, std::round(along), 1e-9);
    EXPECT_NEAR(std::fabs(across), 200, 1e-9);
    EXPECT_LT((d - c * (along * 300.0) - side * across).length(), 1e-9);  // in the plane
    if (i == 0) along0 = along;
    EXPECT_NEAR(along, i < 2 ? along0 : along0 - (i - 1), 1e-9);
  }
  EXPECT_GT(along0, 0.0);
}

// Stairs: going up, every foot stands on its step with the front of its
// shoe (the tip of the toes, the skin's Acropodion, and a 12 mm toe
// allowance) 10 mm short of the next riser, the foot too long for the
// 100 mm treads; the start too, short of the first riser.  Downwards
// facing and course reversed, the start on the top step moved back onto
// the landing so far that the balls (ahead of the hips by their distance
// at hip height) stay 50 inside its nosing, however far within the 50 of
// the start tolerance the manikin stands; the end of a descent of k
// steps.
TEST_F(ClimbPlan, StairsUpAndDown) {
  const CVector3D c = Course(0.6, 0.8);
  double foot = 0;
  ASSERT_EQ(ani_->getKorvelLeftFootLength(foot), ED_OK);
  const double depth = 100;
  ASSERT_GT(foot, depth / 2);
  Object(new CBaseStairs("Stairs"), 8, 250, c, depth);
  auto up_made = Plan(ACTION_STAIR_CASE_UP, &bm_);
  CActionWalkTopology& up = *up_made;
  up.setTargetName("Stairs");
  up.setStepsToGo(3);
  ASSERT_EQ(up.updatePath(), ED_TRUE);
  CVector3D hip, heel, ball, toe;
  ASSERT_EQ(ani_->getKorvelRefPointPos("AUTONOM_RP_LEFT_HIP_JOINT", hip), ED_OK);
  ASSERT_EQ(ani_->getKorvelRefPointPos("AUTONOM_RP_LEFT_HEEL", heel), ED_OK);
  ASSERT_EQ(ani_->getKorvelRefPointPos("AUTONOM_RP_LEFT_BOF", ball), ED_OK);
  ASSERT_EQ(ani_->getKorvelRefPointPos("AcropodionL", toe), ED_OK);
  const double ahead = std::hypot(ball.x - hip.x, ball.y - hip.y);
  const double beyond = std::hypot(toe.x - ball.x, toe.y - ball.y);  // the toes beyond the ball
  EXPECT_NEAR(beyond, 271.0 - 200.9, 1.0);  // ANSUR II foot and ball-of-foot lengths
  // Rank k's riser ahead: its step's centre moved ahead by half a tread.
  const auto riser = [&](int k) { return (low_ + c * (250.0 * (k - 1)) + f_ * (depth / 2)) * f_; };
  EXPECT_NEAR((up.getPathStart() * f_) + ahead + beyond + 12, riser(0) - 10, 1e-6);
  Near(up.getPathEnd(), up.getPathStart() + c * 750, "stairs end");
  ASSERT_EQ(up.updateFootSteps(), ED_TRUE);
  const auto steps = up.getFootSteps();
  ASSERT_EQ(steps.size(), 5u);  // standing, three steps, the closing step
  for (size_t i = 1; i < steps.size(); ++i) {
    const int k = std::min<int>(i, 3);
    EXPECT_NEAR(CVector3D(steps[i]->ball) * f_ + beyond + 12, riser(k) - 10, 1e-6) << i;
    EXPECT_NEAR(steps[i]->ball.z, low_.z + (k - 1) * 250 * c.z, 1e-6) << i;
  }

  auto down_made = Plan(ACTION_STAIR_CASE_DOWN, &bm_);
  CActionWalkTopology& down = *down_made;
  down.setTargetName("Stairs");
  down.setStepsToGo(3);
  ASSERT_EQ(down.updatePath(), ED_TRUE);
  Near(down.getFacingDirection(), f_ * -1.0, "facing down");
  Near(down.getCourseVector(), c * -1.0, "course down");
  ball.z = hip.z;
  const double back = (hip - ball).length() + 50 - depth / 2;
  ASSERT_GT(back, 0.0);
  Near(down.getPathStart(), low_ + c * (7 * 250) + f_ * back, "start down");
  Near(down.getPathEnd(), low_ - c * 250 - f_ * (foot - depth / 2) + c * 1250,
       "end down");  // 8 - 3 steps up
}

// What plans nothing: no object, another kind; the position check; an
// object without its floors.
TEST_F(ClimbPlan, RefusedAndChecked) {
  Object(new CBaseLadder("Ladder"), 10, 300, Course(1, 0.25), 0, BallAhead());
  auto* loose = new CBaseLadder("Loose");
  loose->setRank("Ladder_low");
  loose->setRanksCountNumber(3);
  env_.registerEnvObject(loose);
  const struct {
    const char* name;
    bool terminated;
  } refused[] = {
      {"UNDEFINED_NAME", false}, {"Nowhere", false}, {"Ladder_low", true}, {"Loose", false}};
  for (const auto& r : refused) {
    auto p_made = Plan(ACTION_LADDER_CLIMB_UP, &bm_);
    CActionWalkTopology& p = *p_made;
    p.setTargetName(r.name);
    EXPECT_EQ(p.updatePath(), ED_FALSE) << r.name;
    EXPECT_EQ(p.getState() == AA_TERMINATED, r.terminated) << r.name;
  }
  auto here_made = Plan(ACTION_LADDER_CLIMB_UP, &bm_);
  CActionWalkTopology& here = *here_made;
  here.setTargetName("Ladder");
  ASSERT_EQ(here.updatePath(), ED_TRUE);
  EXPECT_EQ(here.checkPosition(), ED_TRUE);
  EXPECT_FALSE(here.getLevelCorrection());
  EXPECT_EQ(here.checkObjectAreaPosition(), ED_TRUE);
  EXPECT_TRUE(here.getOnObject());
  EXPECT_EQ(here.getCurrentRankNr(), 0);
}

TEST_F(ClimbPlan, LinesAndRecords) {
  const struct {
    const char* text;
    ErrorData result;
    const char* name;
    int id, count;
  } cases[] = {
      {"TargetName Ladder StepCount 2\n", ED_TRUE, "Ladder", 0, 2},
      {"TargetID 7 StepCount -1\n", ED_TRUE, "UNDEFINED_NAME", 7, -1},
      {"TargetName Ladder\n", ED_FALSE, nullptr, 0, 0},
      {"TargetName Ladder StepCount x\n", ED_FALSE, nullptr, 0, 0},
      {"StepCount 2 TargetName Ladder\n", ED_FALSE, nullptr, 0, 0},
  };
  for (const auto& c : cases) {
    auto p_made = Plan(ACTION_LADDER_CLIMB_UP, &bm_);
    CActionWalkTopology& p = *p_made;
    autonom_test::File f = autonom_test::Text(std::string("Delay 0 0 0 0 SpeedFactor 1 ") + c.text);
    EXPECT_EQ(p.readVHB(f.get()), c.result) << c.text;
    if (c.result != ED_TRUE) continue;
    EXPECT_EQ(p.getTargetName(), c.name);
    EXPECT_EQ(p.getTargetID(), c.id);
    EXPECT_EQ(p.getRanksCount(), c.count);
  }
  auto w_made = Plan(ACTION_STAIR_CASE_UP, &bm_);
  CActionWalkTopology& w = *w_made;
  w.setTargetName("Stairs");
  w.setRanksCount(3);
  autonom_test::File out = autonom_test::Text("");
  w.writeData(out.get());
  std::rewind(out.get());
  CActionType type;
  ASSERT_EQ(type.readP(out.get()), ED_TRUE);
  EXPECT_EQ(type.getValue(), ACTION_STAIR_CASE_UP);
  auto back_made = Plan(ACTION_STAIR_CASE_UP, &bm_);
  CActionWalkTopology& back = *back_made;
  ASSERT_EQ(back.readVHB(out.get()), ED_TRUE);
  EXPECT_EQ(back.getTargetName(), "Stairs");
  EXPECT_EQ(back.getRanksCount(), 3);

  tAutonomBehaviour r{};
  r.action_type = ACTION_LADDER_CLIMB_DOWN;
  auto rec_made = Plan(ACTION_LADDER_CLIMB_DOWN, &bm_);
  CActionWalkTopology& rec = *rec_made;
  EXPECT_EQ(rec.setVHB(&r), ED_FALSE);
  r.data.climb.name = const_cast<char*>("Ladder");
  r.data.climb.step_count = 4;
  r.data.climb.value = 9;
  ASSERT_EQ(rec.setVHB(&r), ED_TRUE);
  tAutonomBehaviour o{};
  ASSERT_EQ(rec.getCIData(&o), ED_TRUE);
  EXPECT_STREQ(o.data.climb.name, "Ladder");
  EXPECT_EQ(o.data.climb.step_count, 4);
  EXPECT_EQ(o.data.climb.value, 9);
  KVAutonomFreeBehaviour(&o);
}

}  // namespace climb_planning_test
