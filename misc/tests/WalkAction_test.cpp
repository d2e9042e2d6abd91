// Walking the standard Man along way points: the plan on a straight path
// against the path evaluated on its own, the bend and heading thresholds,
// the time factor, a walk to its end, a redirection, the fall-back, the
// step-length guard, the behaviour lines and records, and the way-point
// list action.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "misc/autonom/ActionMoveToPosition.h"
#include "misc/autonom/ActionWalk.h"
#include "misc/autonom/AcvStepLeft.h"
#include "misc/autonom/AcvWalk.h"
#include "misc/autonom/AutonomCInterface.h"
#include "misc/autonom/HermiteSpline.h"
#include "misc/tests/autonom_action_fixture.h"
#include "misc/tests/autonom_test_support.h"

namespace walk_action_test {

using autonom_action_fixture::Ms;

struct Walk : CActionWalk {
  using CActionWalk::act;
  using CActionWalk::bend;
  using CActionWalk::CActionWalk;
  void measures(double heel, double ball, double hip) {
    heel_ = heel;
    ball_ = ball;
    hip_ = hip;
  }
};

class Walking : public autonom_action_fixture::OnMan {
 protected:
  CVector3D Turned(double deg) {
    const CVector3D h = Heading();
    const double c = std::cos(deg * M_PI / 180), s = std::sin(deg * M_PI / 180);
    return CVector3D(c * h.x - s * h.y, s * h.x + c * h.y, 0);
  }
  double StepLength() {
    double leg = 0;
    EXPECT_EQ(ani_->getKorvelRightLegLength(leg), ED_OK);
    return 0.5 * leg;
  }
  std::string Written(const CAction& a) {
    FILE* out = std::tmpfile();
    a.writeData(out);
    std::rewind(out);
    std::string text;
    char line[256];
    while (std::fgets(line, sizeof line, out) != nullptr) text += line;
    std::fclose(out);
    return text;
  }
};

// A straight 3 m path: n = floor(A / L) steps of L, the last one at the
// path's end, alternating feet from the standing left foot, the closing
// step; each step on the path where the spline puts it, its heel and ball
// at the measured distances along its direction, its foot hip-width off
// the path; the first activity starts with the right foot.
TEST_F(Walking, ThePlanOfAStraightPath) {
  const CVector3D start = ani_->getPosition();
  const CVector3D heading = Heading();
  Walk w(&bm_);
  w.setTargetPositionVec(start + heading * 3000);
  w.init(Ms(0), &time_, nullptr);
  ASSERT_EQ(w.act(Ms(1)), ED_TRUE);           // path and heading
  EXPECT_TRUE(bm_.getActionQueue().empty());  // no turn
  ASSERT_EQ(w.act(Ms(1)), ED_TRUE);           // plan and first step
  const double l = StepLength();
  const CHermiteSpline* path = w.getPathSpline();
  ASSERT_NE(path, nullptr);
  const double a = path->getSplineLength();
  const long n = static_cast<long>(a / l);
  EXPECT_EQ(w.getStepCount(), n + 1);
  const std::vector<CFootStep*>& steps = w.getFootStepVec();
  ASSERT_EQ(steps.size(), static_cast<size_t>(n + 2));
  ASSERT_EQ(w.getAnchorFootStepVec().size(), 2u);  // the first target and the standing foot
  const CFootStep* standing = w.getAnchorFootStepVec().back();
  EXPECT_TRUE(standing->left);
  EXPECT_EQ(standing->path_distance, 0.0);

  // The path evaluated on its own from the same points and tangents.
  const double floor = ani_->getFloorLevel();
  const CVector3D h0 = ani_->getHeading(false) * 0.1;
  const CVector3D end = start + heading * 3000;
  CHermiteSpline peer;
  ASSERT_EQ(
      peer.initialize({h0.x, h0.y, h0.z, 0, 0, 0}, {start.x, start.y, floor, end.x, end.y, floor}),
      HS_OK);
  EXPECT_NEAR(peer.getSplineLength(), a, 1e-9);
  double heel, ball, hip;
  ASSERT_EQ(ani_->getKorvelFootInfos(heel, ball, hip), ED_OK);
  for (size_t k = 0; k < steps.size(); ++k) {
    const CFootStep& s = *steps[k];
    const bool closing = k + 1 == steps.size();
    EXPECT_EQ(s.left, k % 2 == 1) << k;
    EXPECT_FALSE(s.turning) << k;
    const double d = k < static_cast<size_t>(n) ? (k + 1) * l : a;
    EXPECT_NEAR(s.path_distance, d, 1e-9) << k;
    double x, y, z, dx, dy, dz;
    peer.getPositionAtDistance(d, x, y, z, dx, dy, dz);
    EXPECT_NEAR((CVector3D(s.path) - CVector3D(x, y, z)).length(), 0.0, 1e-9) << k;
    const CVector3D t = CVector3D(dx, dy, dz) * (1.0 / CVector3D(dx, dy, dz).length());
    EXPECT_NEAR((CVector3D(s.heading) - t).length(), 0.0, 1e-9) << k;
    const CVector3D centre = CVector3D(s.heel) + t * heel;
    EXPECT_NEAR((CVector3D(s.ball) - (centre + t * ball)).length(), 0.0, 1e-9) << k;
    const CVector3D side = CVector3D(0, 0, 1) | t;
    EXPECT_NEAR(side * (centre - CVector3D(s.path)), s.left ? hip : -hip, 1e-9) << k;
    EXPECT_NEAR(
        s.length,
        k < static_cast<size_t>(n) ? l : (k == static_cast<size_t>(n) ? a - n * l : a - n * l),
        1e-9)
        << k;
    (void)closing;
  }
  ASSERT_EQ(ani_->getActivityVec().size(), 1u);
  EXPECT_EQ(ani_->getActivityVec()[0]->getAniType().getValue(), ASE_WALK_START_RIGHT);
}

// A target nearer than one step: the whole length is the step (n = 1);
// two steps at the path's end, the second of length 0, then the closing
// step.
TEST_F(Walking, ATargetNearerThanOneStep) {
  Walk w(&bm_);
  w.setTargetPositionVec(ani_->getPosition() + Heading() * 200);
  w.init(Ms(0), &time_, nullptr);
  ASSERT_EQ(w.act(Ms(1)), ED_TRUE);
  ASSERT_EQ(w.act(Ms(1)), ED_TRUE);
  const double a = w.getPathSpline()->getSplineLength();
  ASSERT_LT(a, StepLength());
  EXPECT_EQ(w.getStepCount(), 2);
  const std::vector<CFootStep*>& steps = w.getFootStepVec();
  ASSERT_EQ(steps.size(), 3u);
  EXPECT_NEAR(steps[0]->path_distance, a, 1e-9);
  EXPECT_NEAR(steps[0]->length, a, 1e-9);
  EXPECT_NEAR(steps[1]->path_distance, a, 1e-9);
  EXPECT_NEAR(steps[1]->length, 0.0, 1e-9);
  EXPECT_EQ(steps[1]->left, !steps[0]->left);
  EXPECT_EQ(steps[2]->left, steps[0]->left);  // the closing step
}

// Turn steps from a bend of 50 degrees, none at 49.9 or after a turn step.
TEST_F(Walking, TheBendThreshold) {
  for (double deg : {50.0, 49.9, 80.0}) {
    for (bool after_turn : {false, true}) {
      Walk w(&bm_);
      w.setTargetPositionVec(ani_->getPosition() + Heading() * 3000);
      w.init(Ms(0), &time_, nullptr);
      ASSERT_EQ(w.act(Ms(1)), ED_TRUE);  // the path (the extra steps lie on it)
      w.measures(60, 150, 90);
      CFootStep q;
      q.heading = CVector3D(1, 0, 0);
      q.ball = CVector3D(150, 90, 0);
      q.path = CVector3D(0, 0, 0);
      q.turning = after_turn;
      auto* s = new CFootStep;
      const double r = deg * M_PI / 180;
      s->tangent = s->heading = CVector3D(std::cos(r), std::sin(r), 0);
      s->path = CVector3D(400 * std::cos(r), 400 * std::sin(r), 0);
      const bool inserted = w.bend(s, CVector3D(s->path) + CVector3D(0, -90, 0), &q);
      EXPECT_EQ(inserted, deg >= 50 && !after_turn) << deg << ' ' << after_turn;
      if (!inserted) {
        delete s;
        continue;
      }
      ASSERT_GE(w.getFootStepVec().size(), 2u);
      EXPECT_TRUE(s->turning);
      EXPECT_NEAR(CVector3D(s->heading).x, 1.0, 1e-12);  // Q's direction
    }
  }
}

// A heading 45.1 degrees off queues a turn on the spot; 44.9 does not.
TEST_F(Walking, TheHeadingThreshold) {
  for (double deg : {44.9, -44.9, 45.1, -45.1}) {
    Walk w(&bm_);
    w.setTargetPositionVec(ani_->getPosition() + Turned(deg) * 3000);
    w.init(Ms(0), &time_, nullptr);
    ASSERT_EQ(w.act(Ms(1)), ED_TRUE);
    const bool turn = !bm_.getActionQueue().empty();
    EXPECT_EQ(turn, std::fabs(deg) > 45) << deg;
    if (turn) {
      EXPECT_EQ(bm_.getActionQueue().front()->getType().getValue(), ACTION_TURN);
    }
    bm_.resetActions();
  }
}

// A total time of 10 s over n = 9 (10 steps counted): 1000 ms a step;
// without it the steps keep their 500 ms.
TEST_F(Walking, TheTimeFactor) {
  const double l = StepLength();
  for (int total : {10000, -1}) {
    Walk w(&bm_);
    w.setTargetPositionVec(ani_->getPosition() + Heading() * (9.5 * l));
    CVHTime t;
    t.setRaw(0, 0, 0, total);
    w.setTimeFactorValue(t);
    w.init(Ms(0), &time_, nullptr);
    w.act(Ms(1));
    ASSERT_EQ(w.act(Ms(1)), ED_TRUE);
    EXPECT_EQ(w.getStepCount(), 10);
    ASSERT_EQ(ani_->getActivityVec().size(), 1u);
    EXPECT_EQ(ani_->getActivityVec()[0]->getStdDuration(), Ms(total > 0 ? 1000 : 500)) << total;
    ani_->resetActivities();
  }
}

// A walk to its end: alternating step activities, the end step, then the
// manikin placed standing over the last anchor step's path point.
TEST_F(Walking, AWalkToItsEnd) {
  const CVector3D target = ani_->getPosition() + Heading() * 1500 + Turned(90) * 300;
  auto* w = new CActionWalk(&bm_);
  w->setTargetPositionVec(target);
  CVector3D last;
  w->init(Ms(0), &time_, nullptr);
  bm_.addAction(w, false, true, true);
  for (now_ = 0; now_ <= 30000 && !bm_.getActionQueue().empty(); now_ += 50) {
    if (!w->getFootStepVec().empty()) last = w->getFootStepVec().back()->path;
    time_.update(Ms(now_));
    for (CActivity* a : ani_->getActivityVec()) seen(a);
  }
  ASSERT_TRUE(bm_.getActionQueue().empty());
  ASSERT_GE(edges_.size(), 4u);
  EXPECT_EQ(edges_.front(), ASE_WALK_START_RIGHT);
  for (size_t i = 1; i + 2 < edges_.size(); ++i)
    EXPECT_EQ(edges_[i], edges_[i - 1] == ASE_WALK_START_RIGHT || edges_[i - 1] == ASE_WALK_RIGHT
                             ? ASE_WALK_LEFT
                             : ASE_WALK_RIGHT)
        << i;
  const int end = edges_[edges_.size() - 2];
  EXPECT_TRUE(end == ASE_WALK_END_LEFT || end == ASE_WALK_END_RIGHT) << end;
  EXPECT_EQ(types_.back(), ACTIVITY_TRANSLATE);
  const CVector3D p = ani_->getPosition();
  EXPECT_NEAR(p.x, last.x, 1e-6);
  EXPECT_NEAR(p.y, last.y, 1e-6);
  EXPECT_EQ(ani_->getCurrentPosture().getValue(), ASV_STANDING);
}

// Long walks, straight and gently curved: the body keeps its height, and
// every step stands on a foot set flat where the step before planned it,
// pointing the planned way, its heel and ball on the planned ones.  (A foot
// landed tilted is stood on by the next step, which holds its tilt: the
// error grows with every step.  A plan whose heel and ball lie closer than
// the foot is long lands each foot between them, its heel short.)
TEST_F(Walking, LongWalksKeepTheirFeetOnThePath) {
  const double l = StepLength();
  const CVector3D start = ani_->getPosition(), h = Heading(), side = Turned(90);
  const std::vector<std::vector<CVector3D>> paths = {
      {start + h * (12 * l)}, {start + h * (7 * l) + side * (1.2 * l), start + h * (13 * l)}};
  for (size_t k = 0; k < paths.size(); ++k) {
    SCOPED_TRACE(k);
    ani_->setKorvelPosition(start);
    auto* w = new CActionWalk(&bm_);
    w->setTargetPosVec(paths[k]);
    w->init(Ms(now_), &time_, nullptr);
    bm_.addAction(w, false, true, true);
    double low = start.z, high = start.z;
    std::vector<int> seen;
    std::vector<CFootStep> targets, anchors;
    for (const int from = now_;
         now_ <= from + 30000 && !(bm_.getActionQueue().empty() && ani_->getActivityVec().empty());
         now_ += 50) {
      time_.update(Ms(now_));
      low = std::min(low, ani_->getPosition().z);
      high = std::max(high, ani_->getPosition().z);
      for (CActivity* a : ani_->getActivityVec()) {
        auto* step = dynamic_cast<CAcvWalk*>(a);
        if (step == nullptr || std::find(seen.begin(), seen.end(), a->getID()) != seen.end())
          continue;
        seen.push_back(a->getID());
        targets.push_back(step->getTargetFootStep());
        anchors.push_back(step->getAnchorFootStep());  // as measured when it began
      }
    }
    ASSERT_TRUE(bm_.getActionQueue().empty());
    ASSERT_GE(targets.size(), 10u);
    EXPECT_LT(high - start.z, 80.0);
    EXPECT_LT(start.z - low, 80.0);
    for (size_t i = 1; i < targets.size(); ++i) {
      SCOPED_TRACE(i);
      const CFootStep& planned = targets[i - 1];
      const CFootStep& stands = anchors[i];
      EXPECT_NEAR(stands.heading.z, 0.0, 0.035);  // flat, within 2 degrees
      EXPECT_NEAR(stands.heel.z, planned.heel.z, 10.0);
      CVector3D a = stands.heading, p = planned.heading;
      a.z = p.z = 0;
      a.normalize();
      p.normalize();
      EXPECT_LT(std::acos(std::min(1.0, a * p)) * 180 / M_PI, 5.0);
      // The leg solution puts heel and ball each within 0.1 mm of its
      // target; the planned foot is the measured one, so nothing else
      // stands between them.
      EXPECT_LT((CVector3D(stands.heel) - CVector3D(planned.heel)).length(), 0.2);
      EXPECT_LT((CVector3D(stands.ball) - CVector3D(planned.ball)).length(), 0.2);
    }
  }
}

// A walk added while one runs redirects it: the way points replaced, the
// path re-planned from the step being walked to, the feet from the walking
// state.
TEST_F(Walking, ARedirectionReplansFromTheStepBeingTaken) {
  const CVector3D start = ani_->getPosition();
  auto* w = new CActionWalk(&bm_);
  w->setTargetPositionVec(start + Heading() * 4000);
  w->init(Ms(0), &time_, nullptr);
  bm_.addAction(w, false, true, true);
  for (now_ = 0; now_ <= 2000; now_ += 50) time_.update(Ms(now_));
  ASSERT_EQ(bm_.getActingWalk(), w);
  const int posture = ani_->getCurrentPosture().getValue();
  ASSERT_TRUE(posture == 13 || posture == 14 || posture == 0) << posture;
  auto* other = new CActionWalk(&bm_);
  const CVector3D target = start + Heading() * 2500 + Turned(90) * 400;
  other->setTargetPositionVec(target);
  bm_.addAction(other, false, true, false);  // merged, not queued
  ASSERT_EQ(bm_.getActionQueue().size(), 1u);
  EXPECT_TRUE(w->getRedirected());
  EXPECT_TRUE(w->getContinuationFlag());
  ASSERT_EQ(w->getWayPointVec().size(), 1u);
  const CFootStep from = w->getOldStartFootStep();
  EXPECT_GT(from.path_distance, 0.0);  // a step of the first plan
  bool replanned = false;
  for (; now_ <= 30000 && !bm_.getActionQueue().empty(); now_ += 50) {
    time_.update(Ms(now_));
    if (!replanned && w->getPathSpline() != nullptr && !w->getFootStepVec().empty() &&
        w->getAnchorFootStepVec().size() >= 1) {
      double x, y, z, dx, dy, dz;
      w->getPathSpline()->getPositionAtDistance(0, x, y, z, dx, dy, dz);
      if (std::fabs(x - from.path.x) < 1e-9 && std::fabs(y - from.path.y) < 1e-9) replanned = true;
    }
  }
  EXPECT_TRUE(replanned);
  EXPECT_TRUE(bm_.getActionQueue().empty());
  const CVector3D p = ani_->getPosition();
  EXPECT_LT(std::hypot(p.x - target.x, p.y - target.y), 150.0);
}

// The fall-back warns on standard error (no box) and ends the walk; a step
// length that is not positive fails the plan with nothing planned.
TEST_F(Walking, FallBackAndTheStepLengthGuard) {
  Walk w(&bm_);
  w.setTargetPositionVec(ani_->getPosition() + Heading() * 3000);
  w.init(Ms(0), &time_, nullptr);
  w.setInverseKinematicsFailed(true);
  testing::internal::CaptureStderr();
  EXPECT_EQ(w.act(Ms(1)), ED_TRUE);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Return to last defined posture...."), std::string::npos) << err;
  EXPECT_NE(err.find("InverseKinematicsFail..."), std::string::npos) << err;
  EXPECT_EQ(w.getState(), AA_TERMINATED);
  EXPECT_FALSE(w.getInverseKinematicsFailed());
  ASSERT_EQ(ani_->getActivityVec().size(), 1u);
  EXPECT_EQ(ani_->getActivityVec()[0]->getAniType().getValue(), ASE_RETURN_TO_LAST_DEFINED_POSTURE);
  ani_->resetActivities();

  Walk zero(&bm_);
  zero.setStepRangeFactor(0.0);
  zero.setTargetPositionVec(ani_->getPosition() + Heading() * 3000);
  zero.init(Ms(0), &time_, nullptr);
  zero.setState(AA_RUNNING);
  ASSERT_EQ(zero.act(Ms(1)), ED_TRUE);
  EXPECT_EQ(zero.act(Ms(1)), ED_FALSE);
  EXPECT_EQ(zero.getState(), AA_RUNNING);
  EXPECT_TRUE(zero.getFootStepVec().empty());
  EXPECT_TRUE(ani_->getActivityVec().empty());
}

TEST_F(Walking, LinesAndRecords) {
  const struct {
    const char* text;
    ErrorData result;
    size_t points;
    const char* written;
  } cases[] = {
      {"WayPoints[ WayPoint 1 2 3 ]WayPoints TimeFactor 0 0 0 -1\n", ED_TRUE, 1,
       "TargetPosition\t1.0 2.0 3.0\nTimeFactor\t0 0 0 -1\n"},
      {"WayPoints[ WayPoint 1 2 3 Other WayPoint 4 5 6.25 ]WayPoints TimeFactor 0 0 1 5\n", ED_TRUE,
       2,
       "WayPoints[\nWayPoint 1.0 2.0 3.0\nWayPoint 4.0 5.0 6.2\n]WayPoints\nTimeFactor\t0 0 1 5\n"},
      {"TargetPosition 7 8 9 TimeFactor 0 0 0 10000\n", ED_TRUE, 1,
       "TargetPosition\t7.0 8.0 9.0\n"},
      {"WayPoints[ WayPoint 1 2 x ]WayPoints TimeFactor 0 0 0 0\n", ED_FALSE, 0, nullptr},
      {"WayPoints[ WayPoint 1 2 3\n", ED_FALSE, 1, nullptr},
      {"WayPoints[ ]WayPoints TimeFactor 0 0 0 -1\n", ED_FALSE, 0, nullptr},
      {"WayPoints[ WaByPoint 1 2 3 ]WayPoints TimeFactor 0 0 0 -1\n", ED_FALSE, 0, nullptr},
      {"TargetPosition 7 8 9 Time 0 0 0 0\n", ED_FALSE, 1, nullptr},
      {"TargetID 4 TimeFactor 0 0 0 0\n", ED_FALSE, 0, nullptr},
      {"TargetName Nowhere TimeFactor 0 0 0 0\n", ED_FALSE, 0, nullptr},
  };
  for (const auto& c : cases) {
    CActionWalk w(&bm_);
    autonom_test::File f = autonom_test::Text(std::string("Delay 0 0 0 0 SpeedFactor 1 ") + c.text);
    EXPECT_EQ(w.readVHB(f.get()), c.result) << c.text;
    EXPECT_EQ(w.getWayPointVec().size(), c.points) << c.text;
    if (c.written != nullptr) {
      EXPECT_NE(Written(w).find(c.written), std::string::npos) << Written(w);
    }
  }
  CActionWalk none(&bm_);
  EXPECT_EQ(Written(none).find("TimeFactor"), std::string::npos);

  // Records: the points as a tracked block, the integer handed back; a
  // step as the target (its position a way point, the name kept).
  tAutonomPosition pts[2] = {{1, 2, 3}, {4, 5, 6}};
  tAutonomBehaviour r{};
  r.action_type = ACTION_WALK;
  r.data.walk.count = 2;
  r.data.walk.way_points = pts;
  r.data.walk.option = 42;
  CActionWalk w(&bm_);
  ASSERT_EQ(w.setVHB(&r), ED_TRUE);
  ASSERT_EQ(w.getWayPointVec().size(), 2u);
  tAutonomBehaviour out{};
  ASSERT_EQ(w.getCIData(&out), ED_TRUE);
  ASSERT_EQ(out.data.walk.count, 2);
  EXPECT_EQ(out.data.walk.way_points[1][2], 6.0);
  EXPECT_EQ(out.data.walk.option, 42);
  EXPECT_EQ(out.data.walk.target_name, nullptr);
  KVAutonomFreeBehaviour(&out);
  r.data.walk.way_points = nullptr;
  EXPECT_EQ(w.setVHB(&r), ED_FALSE);
  Step("Stone", CVector3D(300, 400, 0), CVector3D(1, 0, 0));
  r.data.walk.target_name = const_cast<char*>("Stone");
  ASSERT_EQ(w.setVHB(&r), ED_TRUE);
  ASSERT_EQ(w.getWayPointVec().size(), 1u);
  EXPECT_EQ(w.getWayPointVec()[0].x, 300.0);
  EXPECT_EQ(w.getWayPointVec()[0].z, ani_->getKorvelAbsJointPosition("GHZ").z);
  EXPECT_NE(Written(w).find("TargetName\tStone\n"), std::string::npos);
  for (int kind : {ACTION_WALK, ACTION_MOVE_TO_POSITION}) {
    std::unique_ptr<CAction> made(MakeAction(kind, &bm_));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getType().getValue(), kind);
  }
}

// A step activity hands each target step to its walking owner, the start
// of a redirected walk; other owners keep nothing.
TEST_F(Walking, StepsHandTheirTargetToTheWalk) {
  CActionWalk w(&bm_);
  CFootStep s;
  s.path = CVector3D(1, 2, 3);
  s.path_distance = 7;
  CAcvStepLeft step(&w);
  step.setTargetFootStep(s);
  EXPECT_EQ(w.getOldStartFootStep().path_distance, 7.0);
  EXPECT_EQ(w.getOldStartFootStep().path.y, 2.0);
  CActionMoveToPosition other(&bm_);
  CAcvStepLeft alone(&other);
  alone.setTargetFootStep(s);
  EXPECT_EQ(alone.getTargetFootStep().path_distance, 7.0);
}

// The way-point list action: a path of 5 or less ends it; its lines.
TEST_F(Walking, MoveToPosition) {
  for (double d : {4.0, 100.0}) {
    CActionMoveToPosition m(&bm_);
    m.setTargetPositionVec(ani_->getPosition() + Heading() * d);
    EXPECT_EQ(m.initializeWayPointSpline(), d > 5 ? ED_TRUE : ED_FALSE) << d;
    EXPECT_EQ(m.getState() == AA_TERMINATED, d <= 5) << d;
  }
  CActionMoveToPosition m(&bm_);
  autonom_test::File f = autonom_test::Text(
      "Delay 0 0 0 0 SpeedFactor 1 WayPoints[ WayPosition 1 2 3 WayPosition 4 5 6 ]WayPoints\n");
  ASSERT_EQ(m.readVHB(f.get()), ED_TRUE);
  ASSERT_EQ(m.getWayPointVec().size(), 2u);
  EXPECT_NE(
      Written(m).find("WayPoints[\nWayPosition 1.0 2.0 3.0\nWayPosition 4.0 5.0 6.0\n]WayPoints\n"),
      std::string::npos);
  CActionMoveToPosition bad(&bm_);
  autonom_test::File g = autonom_test::Text("Delay 0 0 0 0 SpeedFactor 1 WayPosition 1 2 3\n");
  EXPECT_EQ(bad.readVHB(g.get()), ED_FALSE);
}

}  // namespace walk_action_test
