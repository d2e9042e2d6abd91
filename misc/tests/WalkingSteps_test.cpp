// The computed walking steps on the standard Man: the step angle, the key
// postures' times and values against the tables, the shoulders' signs, the
// turn about the standing ball of the foot, and the standing ball joint
// held while the step runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "misc/autonom/AcvEndStepLeft.h"
#include "misc/autonom/AcvEndStepRight.h"
#include "misc/autonom/AcvStartStepLeft.h"
#include "misc/autonom/AcvStartStepRight.h"
#include "misc/autonom/AcvStepLeft.h"
#include "misc/autonom/AcvStepRight.h"
#include "misc/autonom/AutonomObjectManager.h"
#include "misc/autonom/ObjectAnimationManager.h"
#include "misc/autonom/ObjectBehaviourManager.h"
#include "misc/autonom/ObjectSensorManager.h"
#include "misc/autonom/ObjectTimeManager.h"
#include "misc/autonom/RoundingFunctions.h"
#include "ngkernel/flat_interface/kvs.h"
#include "ngkernel/flat_interface/tests/kvs_session.h"
#include "testsupport/autonom_fixtures.h"
#include "testsupport/scoped_env.h"

namespace walking_steps_test {

CVHTime Ms(int ms) {
  CVHTime t;
  t.set(ms, 0, 0, 0);
  return t;
}

TEST(WalkingSteps, StepAngleAndSettings) {
  EXPECT_NEAR(CAcvWalk::StepAngle(400), 30.0, 1e-9);
  EXPECT_NEAR(CAcvWalk::StepAngle(0), 0.0, 1e-12);
  EXPECT_EQ(CAcvWalk::StepAngle(800), 90.0);
  // Beyond 800 there is no real angle: the ratio is kept at 1.
  EXPECT_EQ(CAcvWalk::StepAngle(1200), 90.0);
  CAcvStartStepLeft sl(nullptr);
  CAcvStartStepRight sr(nullptr);
  CAcvStepLeft l(nullptr);
  CAcvStepRight r(nullptr);
  CAcvEndStepLeft el(nullptr);
  CAcvEndStepRight er(nullptr);
  const struct {
    const CActivityKeyFrame* a;
    int edge, start, end;
    const char* anchor;
  } cases[] = {{&sl, 36, 41, 14, "GFBR"}, {&sr, 37, 41, 13, "GFBL"}, {&l, 38, 13, 14, "GFBR"},
               {&r, 39, 14, 13, "GFBL"},  {&el, 40, 13, 41, "GFBR"}, {&er, 41, 14, 41, "GFBL"}};
  for (const auto& c : cases) {
    EXPECT_EQ(c.a->getType().getValue(), ACTIVITY_WALK) << c.edge;
    EXPECT_EQ(c.a->getAniType().getValue(), c.edge);
    EXPECT_EQ(c.a->getStartAniState().getValue(), c.start) << c.edge;
    EXPECT_EQ(c.a->getEndAniState().getValue(), c.end) << c.edge;
    EXPECT_EQ(c.a->getAnchorLink(), c.anchor) << c.edge;
    EXPECT_EQ(c.a->getStdDuration(), Ms(500)) << c.edge;
    EXPECT_EQ(c.a->getInterpolationType(), 2) << c.edge;
  }
}

class Steps : public kvs_test::KvsSession {
 protected:
  void SetUp() override {
    man_ = Create("Man");
    ASSERT_GT(man_, 0);
    const std::string data = korvel_test::SourceDir() + "/runtime/autonomsystem/";
    objects_.setPathName(data);
    objects_.setObjAniManager(ani_);
    ASSERT_EQ(ani_->init(&objects_, data + "Keys/LastDefinedPostures.txt", data + "Null.posture",
                         data + "hypermobility.flex"),
              ED_TRUE);
    ASSERT_EQ(ani_->initManikin(man_, data + "refpoints.Naked"), ED_OK);
    ani_->setKorvelRotation(CAngle3D(20, 0, 0));
    bm_.init(ani_, &sensor_, &time_, "");
  }
  // The moving foot's step: its current heel and ball moved ahead along
  // the body heading, its direction the standing foot's turned by `turn`
  // degrees.
  CFootStep Target(bool left, double ahead, double turn) {
    auto point = [&](bool l, const char* part) {
      CVector3D p;
      ani_->getKorvelRefPointPos(std::string("AUTONOM_RP_") + (l ? "LEFT_" : "RIGHT_") + part, p);
      return p;
    };
    const CVector3D heel = point(left, "HEEL"), ball = point(left, "BOF");
    const CVector3D h = ani_->getHeading(false);
    CFootStep s;
    s.heel = heel + h * ahead;
    s.ball = ball + h * ahead;
    CVector3D d = point(!left, "BOF") - point(!left, "HEEL");
    d.normalize();
    const double c = std::cos(turn * M_PI / 180), n = std::sin(turn * M_PI / 180);
    s.heading = CVector3D(c * d.x - n * d.y, n * d.x + c * d.y, d.z);
    s.length = ahead;
    s.left = left;
    return s;
  }
  // Registers the step and gives it its first tick.
  void Start(CAcvWalk* a) {
    a->setStartIndex(Ms(0));
    ASSERT_EQ(a->init(ani_, &time_), ED_TRUE);
    ani_->addActivity(a);
    ani_->update(Ms(0), false);
  }
  static const CKeyFrameJointData* Joint(const CKeyFrame* f, const std::string& name) {
    for (const CKeyFrameJointData* j : f->getJointDataVec())
      if (j->name == name) return j;
    return nullptr;
  }
  long man_ = -1;
  CAutonomObjectManager objects_;
  CObjectAnimationManager* ani_ = new CObjectAnimationManager;  // the object manager's
  CObjectSensorManager sensor_;
  CObjectTimeManager time_;
  CObjectBehaviourManager bm_;
};

TEST_F(Steps, KeyPosturesOfARegularAndAStartStep) {
  autonom_fixture::ScriptAction owner(&bm_);
  auto* step = new CAcvStepLeft(&owner);
  step->setTargetFootStep(Target(true, 400, 0));
  Start(step);
  ASSERT_TRUE(step->isInitialized());
  EXPECT_NEAR(step->getStepAngle(), 30.0, 1e-9);
  EXPECT_NEAR(step->getTurnAngle(), 0.0, 1e-6);
  const std::vector<CKeyFrame*>& frames = *step->getKeyFrameVec();
  std::vector<double> times;
  for (const CKeyFrame* f : frames) times.push_back(f->getTimeIndex());
  EXPECT_EQ(times, (std::vector<double>{0, 0.2, 0.6, 1.0}));
  const CKeyFrame* mid = frames[2];
  EXPECT_NEAR(Joint(mid, "GHUR")->angles.z, -2.13, 1e-12);  // the standing hip
  EXPECT_NEAR(Joint(mid, "GHUL")->angles.z, 30.44, 1e-12);  // the moving hip
  EXPECT_NEAR(Joint(mid, "GSPL")->angles.z, ani_->getKorvelAnkleOffset() + 7.23, 1e-12);
  // The shoulders' signs follow the body side: at 0.2 the right shoulder's
  // second angle is +75 and the left one's -75.
  EXPECT_EQ(Joint(frames[1], "GSR")->angles.y, 75.0);
  EXPECT_EQ(Joint(frames[1], "GSL")->angles.y, -75.0);
  EXPECT_EQ(Joint(frames[1], "GSL")->angles.z, -11.2);
  EXPECT_EQ(Joint(frames[3], "GSL")->angles.x, 25.2);  // moving left shoulder, mirrored
  for (const CKeyFrame* f : frames)
    for (const CKeyFrameJointData* j : f->getJointDataVec())
      if (f != frames[0]) {
        EXPECT_EQ(j->priority.getValue(), 2) << j->name;
      }

  auto* start = new CAcvStartStepRight(&owner);
  start->setTargetFootStep(Target(false, 400, 0));
  Start(start);
  times.clear();
  for (const CKeyFrame* f : *start->getKeyFrameVec()) times.push_back(f->getTimeIndex());
  EXPECT_EQ(times, (std::vector<double>{0, 0.6, 1.0}));
  EXPECT_EQ(Joint(start->getKeyFrameVec()->at(1), "GSL")->angles.y, -66.0);  // standing left
  EXPECT_EQ(Joint(start->getKeyFrameVec()->at(1), "GSR")->angles.y, 75.0);
  for (int t = 0; !ani_->getActivityVec().empty() && t <= 2000; t += 50) ani_->update(Ms(t), false);
}

// The standing ball joint stays on every tick of a step, and the posture
// state is the step's end state.
TEST_F(Steps, TheStandingBallStays) {
  autonom_fixture::ScriptAction owner(&bm_);
  for (bool left : {true, false}) {
    CAcvWalk* step = left ? static_cast<CAcvWalk*>(new CAcvStepLeft(&owner))
                          : static_cast<CAcvWalk*>(new CAcvStepRight(&owner));
    const CFootStep target = Target(left, 300, 0);
    step->setTargetFootStep(target);
    const char* anchor = left ? "GFBR" : "GFBL";
    const CVector3D ball0 = ani_->getKorvelAbsJointPosition(anchor);
    Start(step);
    double drift = (ani_->getKorvelAbsJointPosition(anchor) - ball0).length();
    for (int t = 50; !ani_->getActivityVec().empty() && t <= 2000; t += 50) {
      ani_->update(Ms(t), false);
      drift = std::max(drift, (ani_->getKorvelAbsJointPosition(anchor) - ball0).length());
    }
    EXPECT_LT(drift, 0.01) << left;
    // The moving foot stands on its target step, within the leg solution's
    // reach: the standing ankle of the end posture (22 degrees from
    // standing at a 400 mm step) goes beyond the installed range (12.7), so
    // longer steps fall short by some centimetres.
    CVector3D heel, ball;
    ani_->getKorvelRefPointPos(left ? "AUTONOM_RP_LEFT_HEEL" : "AUTONOM_RP_RIGHT_HEEL", heel);
    ani_->getKorvelRefPointPos(left ? "AUTONOM_RP_LEFT_BOF" : "AUTONOM_RP_RIGHT_BOF", ball);
    EXPECT_LT((heel - CVector3D(target.heel)).length(), 5.0) << left;
    EXPECT_LT((ball - CVector3D(target.ball)).length(), 5.0) << left;
    EXPECT_EQ(ani_->getCurrentPosture().getValue(), left ? 14 : 13);
    EXPECT_FALSE(owner.getInverseKinematicsFailed());
  }
}

// A target foot 70 degrees or more off the standing foot turns the body by
// half of it about the standing ball of the foot; 69.9 degrees do not.
TEST_F(Steps, LargeTurnsTurnTheBodyAboutTheStandingBall) {
  autonom_fixture::ScriptAction owner(&bm_);
  for (double turn : {69.9, 80.0, -80.0}) {
    const CAngle3D r0 = ani_->getKorvelRotation();
    CVector3D ball0;
    ani_->getKorvelRefPointPos("AUTONOM_RP_RIGHT_BOF", ball0);
    auto* step = new CAcvStepLeft(&owner);
    step->setTargetFootStep(Target(true, 300, turn));
    step->setStartIndex(Ms(0));
    ASSERT_EQ(step->init(ani_, &time_), ED_TRUE);
    ani_->addActivity(step);
    // The first tick initialises (and turns) at the fraction 0, where the
    // key frames still hold the current posture.
    ani_->update(Ms(0), false);
    EXPECT_NEAR(step->getTurnAngle(), turn, 1e-6) << turn;
    const double turned = ani_->getKorvelRotation().x - r0.x;
    EXPECT_NEAR(turned, std::fabs(turn) < 70 ? 0.0 : 0.5 * turn, 1e-6) << turn;
    double drift = 0.0;
    for (int t = 50; !ani_->getActivityVec().empty() && t <= 2000; t += 50) {
      ani_->update(Ms(t), false);
      CVector3D ball;
      ani_->getKorvelRefPointPos("AUTONOM_RP_RIGHT_BOF", ball);
      drift = std::max(drift, (ball - ball0).length());
    }
    EXPECT_LT(drift, 0.01) << turn;
  }
}

}  // namespace walking_steps_test
