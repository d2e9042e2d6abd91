// The fixture of the autonomous manikin's action tests: the standard Man
// bound to an animation manager with the installation's stored postures,
// key frames and state graph, a behaviour manager with its time and sensor
// managers, and a driver that ticks the behaviour manager.
#ifndef KORVEL_MISC_TESTS_AUTONOM_ACTION_FIXTURE_H
#define KORVEL_MISC_TESTS_AUTONOM_ACTION_FIXTURE_H

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/str.h"
#include "geom/kgs.h"
#include "misc/autonom/Action.h"
#include "misc/autonom/Activity.h"
#include "misc/autonom/AutonomObjectManager.h"
#include "misc/autonom/EnvObject.h"
#include "misc/autonom/EnvObjectManager.h"
#include "misc/autonom/ObjectAnimationManager.h"
#include "misc/autonom/ObjectBehaviourManager.h"
#include "misc/autonom/ObjectSensorManager.h"
#include "misc/autonom/ObjectTimeManager.h"
#include "ngkernel/flat_interface/tests/kvs_session.h"
#include "testsupport/scoped_env.h"

namespace autonom_action_fixture {

inline CVHTime Ms(int ms) {
  CVHTime t;
  t.set(ms, 0, 0, 0);
  return t;
}

inline std::vector<int>& Modes() {
  static std::vector<int> modes;
  return modes;
}
inline void RecordMode(tAutonomCallbackMode mode) { Modes().push_back(mode); }

class OnMan : public kvs_test::KvsSession {
 protected:
  void SetUp() override {
    Modes().clear();
    man_ = Create("Man");
    ASSERT_GT(man_, 0);
    const std::string data = Data("");
    objects_.setPathName(data);
    objects_.setObjAniManager(ani_);
    objects_.setCallback(RecordMode);
    ASSERT_EQ(ani_->init(&objects_, data + "Keys/LastDefinedPostures.txt", data + "Null.posture",
                         data + "hypermobility.flex"),
              ED_TRUE);
    ASSERT_EQ(ani_->initManikin(man_, data + "refpoints.Naked"), ED_OK);
    ASSERT_EQ(KGS_Init(), 0);
    objects_.setEnvObjectManager(&env_);
    time_.init(&bm_, CVHTime());
    ASSERT_EQ(bm_.init(ani_, &sensor_, &time_, data + "AniStateGraph.asg"), ED_TRUE);
  }
  void TearDown() override { EXPECT_EQ(KGS_End(), 0); }
  // A point of the geometry store, the reference of environment objects.
  static void Point(const char* name, double x, double y, double z) {
    long changed;
    unsigned long local = 0, global = 0;
    char* unique = nullptr;
    ASSERT_EQ(KGS_CreateGeoObjectEntry(GT_POINT, name, 0, 0, 0, &changed, &local, &global, &unique),
              0);
    StrFreeF2(&unique, nullptr, 0);
    ASSERT_EQ(set_point(global, x, y, z), 0);
  }
  // A step at the point, and a ladder whose lowest rank it is.
  CBaseRanks* Step(const char* name, const CVector3D& at, const CVector3D& facing) {
    Point((std::string(name) + "_pt").c_str(), at.x, at.y, at.z);
    auto* step = new CBaseRanks(name, std::string(name) + "_pt");
    step->setDownCourse(facing);
    env_.registerEnvObject(step);
    return step;
  }
  static std::string Data(const std::string& f) {
    return korvel_test::SourceDir() + "/runtime/autonomsystem/" + f;
  }
  // Queues the action at `start` and runs the clock in steps of `step` ms
  // (the time manager ticks every registered time between) until queue and
  // animation are empty (or `limit` ms); the number of steps.
  int Run(CAction* action, int start = 0, int step = 50, int limit = 60000) {
    action->init(Ms(start), &time_, nullptr);
    bm_.addAction(action, false, true, true);
    return Tick(start, step, limit);
  }
  int Tick(int from, int step = 50, int limit = 60000) {
    int n = 0;
    for (now_ = from;
         now_ <= limit && !(bm_.getActionQueue().empty() && ani_->getActivityVec().empty());
         now_ += step, ++n) {
      time_.update(Ms(now_));
      for (CActivity* a : ani_->getActivityVec()) seen(a);
    }
    return n;
  }
  // Runs the clock (the animation, and the queue when something is queued)
  // up to `to` ms or until the animation is empty.
  void Animate(int from, int to, int step = 100) {
    for (int t = from; t <= to && !ani_->getActivityVec().empty(); t += step) time_.update(Ms(t));
  }
  // Remembers every activity the first time it is seen.
  void seen(CActivity* a) {
    for (int id : ids_)
      if (id == a->getID()) return;
    ids_.push_back(a->getID());
    edges_.push_back(a->getAniType().getValue());
    types_.push_back(a->getType().getValue());
  }
  CVector3D Heading() {
    CVector3D h = ani_->getHeading(false);
    h.z = 0;
    h.normalize();
    return h;
  }
  long man_ = -1;
  CAutonomObjectManager objects_;
  CEnvObjectManager env_;
  CObjectAnimationManager* ani_ = new CObjectAnimationManager;  // the object manager's
  CObjectSensorManager sensor_;
  CObjectTimeManager time_;
  CObjectBehaviourManager bm_;
  int now_ = 0;
  std::vector<int> ids_, edges_, types_;
};

}  // namespace autonom_action_fixture

#endif  // KORVEL_MISC_TESTS_AUTONOM_ACTION_FIXTURE_H
