// The action framework through the behaviour and animation managers: the
// state machine tick by tick, dependencies, the end of top-level and
// sub-actions, speeds and the behaviour-record lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "misc/autonom/Activity.h"
#include "misc/autonom/AutonomObjectManager.h"
#include "misc/autonom/ObjectAnimationManager.h"
#include "misc/autonom/ObjectBehaviourManager.h"
#include "misc/autonom/ObjectSensorManager.h"
#include "misc/autonom/ObjectTimeManager.h"
#include "misc/tests/autonom_test_support.h"
#include "ngkernel/flat_interface/kvs.h"
#include "ngkernel/flat_interface/tests/kvs_session.h"
#include "testsupport/autonom_fixtures.h"
#include "testsupport/scoped_env.h"

namespace action_test {

using autonom_fixture::ScriptAction;

std::vector<int> g_modes;
void Record(tAutonomCallbackMode mode) { g_modes.push_back(mode); }

CVHTime Ms(int ms) {
  CVHTime t;
  t.set(ms, 0, 0, 0);
  return t;
}

// An activity that runs until it is told to end.
class Hold : public CActivity {
 public:
  bool update(const CVHTime&, std::vector<CMovement*>&) override {
    if (state_ == AA_NEW) state_ = AA_RUNNING;
    return false;
  }
};

class Actions : public ::testing::Test {
 protected:
  void SetUp() override {
    g_modes.clear();
    objects_.setCallback(Record);
    ASSERT_EQ(ani_->init(&objects_, "", "", ""), ED_TRUE);
    objects_.setObjAniManager(ani_);
    ASSERT_EQ(bm_.init(ani_, &sensor_, &time_, ""), ED_FALSE);  // no graph file
    time_.init(&bm_, CVHTime());
  }
  // A top-level action started at `now` (as a behaviour starts one).
  ScriptAction* Start(int now_ms, int delay_ms = 1) {
    auto* a = new ScriptAction(&bm_);
    a->setDelay(Ms(delay_ms));
    EXPECT_EQ(a->init(Ms(now_ms), &time_, nullptr), ED_TRUE);
    bm_.addAction(a, false, true, true);
    return a;
  }
  CAutonomObjectManager objects_;
  CObjectAnimationManager* ani_ = new CObjectAnimationManager;  // the object manager's
  CObjectSensorManager sensor_;
  CObjectTimeManager time_;
  CObjectBehaviourManager bm_;
};

ErrorData Terminate(ScriptAction& a, const CVHTime&) {
  a.setState(AA_TERMINATED);
  return ED_TRUE;
}

TEST_F(Actions, DelayStartAndTermination) {
  ScriptAction* a = Start(0, 100);
  a->script = {[](ScriptAction&, const CVHTime&) { return ED_TRUE; }, Terminate};
  EXPECT_EQ(a->getStartTime(), Ms(100));
  EXPECT_EQ(time_.getTimeIndexVec().back(), Ms(100));
  bm_.update(Ms(50), false);
  EXPECT_EQ(a->getState().getValue(), AA_NEW);
  EXPECT_TRUE(a->acted.empty());
  bm_.update(Ms(100), false);  // NEW -> RUNNING acts in the same tick
  EXPECT_EQ(a->acted, std::vector<CVHTime>{Ms(100)});
  ani_->setCurrentPosture(10);
  bm_.update(Ms(150), false);  // terminates and is destroyed
  EXPECT_TRUE(bm_.getActionQueue().empty());
  EXPECT_EQ(ani_->getLastDefinedPosture().getValue(), 10);
  EXPECT_EQ(g_modes, std::vector<int>{MODE_ACTION_TERMINATED});
  // A null time manager changes nothing.
  ScriptAction b(&bm_);
  EXPECT_EQ(b.init(Ms(5), nullptr, nullptr), ED_FALSE);
  EXPECT_EQ(b.getStartTime(), CVHTime());
  EXPECT_EQ(b.getDelay(), Ms(1));
}

TEST_F(Actions, EndPosturesWithoutKeywordAreNotRemembered) {
  for (int posture : {78, 79, 9}) {
    ani_->setLastDefinedPosture(ASV_STANDING);
    ScriptAction* a = Start(0);
    a->script = {Terminate};
    ani_->setCurrentPosture(posture);
    bm_.update(Ms(1), false);
    EXPECT_EQ(ani_->getLastDefinedPosture().getValue(), posture == 9 ? 9 : ASV_STANDING);
  }
}

TEST_F(Actions, RewindingAborts) {
  struct Case {
    int init_ms, state, now_ms;
  } cases[] = {{100, AA_NEW, 99}, {100, AA_WAITING, 100}, {100, AA_RUNNING, 50}};
  for (const Case& c : cases) {
    g_modes.clear();
    ScriptAction* a = Start(c.init_ms);
    a->setState(static_cast<EAA_State>(c.state));
    const int held = a->addActivity(new Hold);
    bm_.update(Ms(c.now_ms), false);
    EXPECT_TRUE(bm_.getActionQueue().empty()) << c.state;
    EXPECT_EQ(g_modes, std::vector<int>{MODE_ACTION_TERMINATED});
    ASSERT_NE(ani_->getActivity(held), nullptr);
    EXPECT_EQ(ani_->getActivity(held)->getState().getValue(), AA_ABORTED);
    ani_->resetActivities();
  }
}

TEST_F(Actions, WaitsForSubActionsAndActivities) {
  ScriptAction* father = Start(0);
  ScriptAction* child = nullptr;
  int activity = 0;
  father->script = {
      [&](ScriptAction& f, const CVHTime& now) {
        child = new ScriptAction(&bm_);
        child->script = {[](ScriptAction&, const CVHTime&) { return ED_TRUE; }, Terminate};
        EXPECT_EQ(child->init(now, &time_, &f), ED_TRUE);
        return f.setDependencyOnAction(bm_.addAction(child, true, true, false));
      },
      [&](ScriptAction& f, const CVHTime&) {
        activity = f.addActivity(new Hold);
        return f.setDependencyOnActivity(activity);
      },
      [&](ScriptAction& f, const CVHTime&) { return f.setDependencyOnAction(999); }, Terminate};
  bm_.setActingWalk(reinterpret_cast<CActionWalk*>(father));
  bm_.update(Ms(1), false);  // father starts the child
  EXPECT_EQ(father->getState().getValue(), AA_WAITING);
  ASSERT_EQ(bm_.getActionQueue().front(), child);
  bm_.update(Ms(2), false);  // the child acts (starts at 2)
  bm_.update(Ms(3), false);  // ... and terminates: no callback, the walk stays
  EXPECT_TRUE(g_modes.empty());
  EXPECT_NE(bm_.getActingWalk(), nullptr);
  bm_.update(Ms(4), false);  // the child is gone: the father acts again
  EXPECT_EQ(father->acted.size(), 2u);
  EXPECT_EQ(father->getDependencyKind(), 2);
  bm_.update(Ms(5), false);  // the activity runs: still waiting
  EXPECT_EQ(father->acted.size(), 2u);
  ani_->getActivity(activity)->setState(AA_TERMINATED);
  bm_.update(Ms(6), false);  // ended: acts, waits for an id that names nothing
  EXPECT_EQ(father->acted.size(), 3u);
  bm_.update(Ms(7), false);  // ... which counts as ended: terminates (and
                             // the manager deletes it)
  EXPECT_TRUE(bm_.getActionQueue().empty());
  EXPECT_EQ(g_modes, std::vector<int>{MODE_ACTION_TERMINATED});
  EXPECT_EQ(bm_.getActingWalk(), nullptr);
}

TEST_F(Actions, AbortedSubActionClearsTheWalkWithoutCallback) {
  ScriptAction* father = Start(0);
  auto* child = new ScriptAction(&bm_);
  child->script = {[](ScriptAction& a, const CVHTime&) {
    a.setState(AA_ABORTED);
    return ED_FALSE;
  }};
  child->init(Ms(0), &time_, father);
  father->setDependencyOnAction(bm_.addAction(child, true, true, false));
  bm_.setActingWalk(reinterpret_cast<CActionWalk*>(father));
  bm_.update(Ms(1), false);
  EXPECT_TRUE(g_modes.empty());
  EXPECT_EQ(bm_.getActingWalk(), nullptr);
  EXPECT_EQ(bm_.getActionQueue().size(), 1u);
}

// Aborting an action whose earlier activity has ended (and been destroyed)
// touches only the activities the animation manager still holds.
TEST_F(Actions, AbortTouchesOnlyLiveActivities) {
  ScriptAction* a = Start(0);
  const int ended = a->addActivity(new Hold);
  const int live = a->addActivity(new Hold);
  ani_->getActivity(ended)->setState(AA_TERMINATED);
  ani_->addToDeleteList(ani_->getActivity(ended));
  ani_->update(Ms(0), false);
  ASSERT_EQ(ani_->getActivity(ended), nullptr);
  EXPECT_EQ(a->getAcvList(), (std::vector<int>{ended, live}));
  a->script = {[](ScriptAction& s, const CVHTime&) {
    s.setState(AA_ABORTED);
    return ED_TRUE;
  }};
  bm_.update(Ms(1), false);
  ASSERT_NE(ani_->getActivity(live), nullptr);
  EXPECT_EQ(ani_->getActivity(live)->getState().getValue(), AA_ABORTED);
}

TEST_F(Actions, SpeedsAndInstantFlag) {
  struct Case {
    bool global;
    double global_factor, prototype, expected;
  } cases[] = {{false, 3.0, 0.5, 0.5}, {true, 3.0, 0.5, 3.0}};
  for (const Case& c : cases) {
    bm_.setGlobalSpeed(c.global, c.global_factor);
    ScriptAction prototype(&bm_);
    prototype.setSpeed(c.prototype);
    prototype.setDelay(Ms(40));
    prototype.number = 7;
    ScriptAction a(&bm_);
    EXPECT_EQ(a.init(prototype), ED_TRUE);
    EXPECT_EQ(a.getSpeed(), c.expected);
    EXPECT_EQ(a.getDelay(), Ms(40));
    EXPECT_EQ(a.number, 7);
    EXPECT_EQ(bm_.getTemplateSpeedFactor(), c.prototype);
    Hold h;
    a.setSpeed(9.0);
    EXPECT_EQ(a.initAcv(&h, Ms(30)), ED_FALSE);  // no time manager yet
    a.init(Ms(0), &time_, nullptr);
    EXPECT_EQ(a.initAcv(&h, Ms(30)), ED_TRUE);
    EXPECT_EQ(h.getSpeed(), c.expected);
    EXPECT_EQ(h.getStartIndex(), Ms(30));
  }
  ScriptAction none(nullptr);
  ScriptAction prototype(&bm_);
  EXPECT_EQ(none.init(prototype), ED_FALSE);
  ScriptAction father(&bm_);
  father.setImmediate(true);
  ScriptAction child(&bm_);
  child.init(Ms(0), &time_, &father);
  EXPECT_TRUE(child.getImmediate());
  ScriptAction top(&bm_);
  top.setImmediate(true);
  top.init(Ms(0), &time_, nullptr);
  EXPECT_FALSE(top.getImmediate());
}

TEST_F(Actions, LastPostureAndOrientation) {
  for (int p : {0, 11, 25, 40, 41, 10, 78, 9}) {
    ani_->setLastDefinedPosture(p);
    ScriptAction a(&bm_);
    EXPECT_EQ(a.getLastPosture(), p == 0 || (p >= 11 && p <= 40) ? 41 : p) << p;
  }
  const CVector3D v(1, 2, 0);
  EXPECT_EQ(CAction::getOrientationV("GHUL", v).x, 2.0);
  EXPECT_EQ(CAction::getOrientationV("GHUR", v).y, -1.0);
  EXPECT_EQ(CAction::getOrientationV("GKNL", v).length(), 0.0);
  ScriptAction a(&bm_);
  EXPECT_EQ(a.getTopologyObject(nullptr, 3), nullptr);
}

TEST_F(Actions, RecordLinesAndReaders) {
  ScriptAction a(&bm_);
  a.setDelay(Ms(61500));
  a.setSpeed(1.25);
  a.number = 4;
  korvel_test::TempDir dir;
  const std::string path = dir.file("a.vhb");
  FILE* f = std::fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(a.writeData(f), ED_OK);
  std::fclose(f);
  EXPECT_EQ(korvel_test::TempDir::read(path),
            "ActionType\tBEAM\nDelay\t0 0 1 1500\nSpeedFactor\t1.2\nScript\t4\n");
  struct Case {
    const char* text;
    ErrorData result;
  } cases[] = {{"Delay 0 0 1 1500 SpeedFactor 1.25 Script 4", ED_TRUE},
               {"Dealy 0 0 1 1500 SpeedFactor 1.25 Script 4", ED_FALSE},
               {"Delay 0 0 1 1500 Speed 1.25 Script 4", ED_FALSE},
               {"Delay 0 0 1 1500 SpeedFactor 1.25 Scrip 4", ED_FALSE}};
  for (const Case& c : cases) {
    ScriptAction b(&bm_);
    auto in = autonom_test::Text(c.text);
    EXPECT_EQ(b.readVHB(in.get()), c.result) << c.text;
    if (c.result == ED_TRUE) {
      EXPECT_EQ(b.getDelay(), Ms(61500));
      EXPECT_EQ(b.getSpeed(), 1.25);
      EXPECT_EQ(b.number, 4);
    }
  }
}

// Both heading forms on the standard Man, turned about the vertical, against
// angles computed with atan2 from the body heading (independent of the
// acos and cross-product route of the code).
class Headings : public kvs_test::KvsSession {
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
    bm_.init(ani_, &sensor_, &time_, "");
  }
  long man_ = -1;
  CAutonomObjectManager objects_;
  CObjectAnimationManager* ani_ = new CObjectAnimationManager;  // the object manager's
  CObjectSensorManager sensor_;
  CObjectTimeManager time_;
  CObjectBehaviourManager bm_;
};

constexpr double kRad = 0.017453292519943295;
// The code's acos loses digits next to 0 and 180 degrees (a cosine off by
// one unit in the last place is 1.2e-6 degrees).
constexpr double kAngle = 1e-5;

// Into (-180, 180].
double Wrap(double degrees) {
  while (degrees > 180.0) degrees -= 360.0;
  while (degrees <= -180.0) degrees += 360.0;
  return degrees;
}

CVector3D Turned(const CVector3D& h, double degrees) {
  const double c = std::cos(degrees * kRad), s = std::sin(degrees * kRad);
  return CVector3D(c * h.x - s * h.y, s * h.x + c * h.y, h.z);
}

TEST_F(Headings, TowardsATargetAndRelativeToAHip) {
  ani_->setKorvelRotation(CAngle3D());
  const CVector3D h0 = ani_->getHeading(false);
  ASSERT_NEAR(h0.length(), 1.0, 1e-12);
  for (double yaw : {0.0, 37.0, -120.0}) {
    ani_->setKorvelRotation(CAngle3D(yaw, 0, 0));  // the first pelvis angle turns about z
    const CVector3D h = ani_->getHeading(false);
    ASSERT_LT((h - Turned(h0, yaw)).length(), 1e-9) << yaw;
    const double heading = std::atan2(h.y, h.x) / kRad;
    const CVector3D p = ani_->getPosition();
    for (double phi : {0.0, 30.0, -45.0, 89.0, -89.0, 91.0, 135.0, -135.0, 179.5, -179.5}) {
      const double at = (heading + phi) * kRad;
      const CVector3D d(std::cos(at), std::sin(at), 0.0);
      CVector3D target = p + d * 1500.0;
      target.z += 400.0;  // height plays no part
      // Towards the target: the turn itself up to a quarter, else a quarter
      // turn to that side with its perpendicular.
      const double turn = std::max(-90.0, std::min(90.0, phi));
      const CVector3D want = std::fabs(phi) <= 90.0 ? d : Turned(h, turn);
      ScriptAction a(&bm_);
      CAngle3D angle;
      CVector3D direction;
      ASSERT_EQ(a.calcHeadingValues(target, angle, direction, false, false), ED_TRUE);
      EXPECT_NEAR(angle.getGz(), turn, kAngle) << yaw << " " << phi;
      EXPECT_EQ(angle.getGx(), 0.0);
      EXPECT_LT((direction - want).length(), 1e-9) << yaw << " " << phi;
      // A given direction, not level and not unit, gives the same.
      direction = CVector3D(3 * d.x, 3 * d.y, 7);
      ASSERT_EQ(a.calcHeadingValues(CVector3D(), angle, direction, true, false), ED_TRUE);
      EXPECT_NEAR(angle.getGz(), turn, kAngle) << yaw << " " << phi;
      EXPECT_LT((direction - want).length(), 1e-9) << yaw << " " << phi;
      // Relative to a hip: the left hip looks a quarter to the left of the
      // body, the right one a quarter to the right; the direction is the
      // body heading turned by the chosen angle.
      const double left = Wrap(phi - 90.0), right = Wrap(phi + 90.0);
      const struct {
        int side;
        double angle;
        int chosen;
      } sides[] = {{ST_LEFT, left, ST_LEFT},
                   {ST_RIGHT, right, ST_RIGHT},
                   {ST_ANY, std::fabs(right) < std::fabs(left) ? right : left,
                    std::fabs(right) < std::fabs(left) ? ST_RIGHT : ST_LEFT}};
      for (const auto& c : sides) {
        if (c.side == ST_ANY && phi == 0.0) continue;  // a tie decided by rounding
        ScriptAction b(&bm_);
        CVector3D t = target;
        ASSERT_EQ(b.calcHeadingValues(t, angle, direction, c.side), ED_TRUE);
        EXPECT_NEAR(angle.getGz(), c.angle, kAngle) << yaw << " " << phi << " " << c.side;
        EXPECT_EQ(b.getSideType(), c.chosen) << yaw << " " << phi << " " << c.side;
        EXPECT_LT((direction - Turned(h, c.angle)).length(), 1e-6)
            << yaw << " " << phi << " " << c.side;
      }
    }
    // The manikin's own position: no direction, a quarter turn to the left.
    ScriptAction a(&bm_);
    CAngle3D angle;
    CVector3D direction(1, 1, 1);
    ASSERT_EQ(a.calcHeadingValues(p, angle, direction, false, false), ED_TRUE);
    EXPECT_NEAR(angle.getGz(), 90.0, 1e-9);
    EXPECT_EQ(direction.length(), 0.0);
    CVector3D t = p;
    EXPECT_EQ(a.calcHeadingValues(t, angle, direction, 4), ED_FALSE);
  }
}

}  // namespace action_test
