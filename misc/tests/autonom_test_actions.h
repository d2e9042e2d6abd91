// Test actions for the autonomous manikin's core: a plain action whose
// record carries a target position (its z is the duration in
// milliseconds), a translation that moves the pelvis through an activity,
// and a walk for the merge.
#ifndef KORVEL_MISC_TESTS_AUTONOM_TEST_ACTIONS_H
#define KORVEL_MISC_TESTS_AUTONOM_TEST_ACTIONS_H

#include <cstdio>
#include <vector>

#include "misc/anthro/kaeutils.h"
#include "misc/autonom/Action.h"
#include "misc/autonom/ActionWalk.h"
#include "misc/autonom/Activity.h"
#include "misc/autonom/AutonomCInterface.h"
#include "misc/autonom/ObjectAnimationManager.h"
#include "misc/autonom/ObjectBehaviourManager.h"

namespace autonom_test {

// Goes from AA_NEW to AA_RUNNING at its start time and on to AA_TERMINATED once ended() says so.
// Subclasses change only ended() and keep these steps.
class TestAction : public CAction {
 public:
  using CAction::CAction;
  CVector3D target;
  int updates = 0;

  ErrorData update(const CVHTime& now) override {
    ++updates;
    // The two checks follow one another without an else, so an action of 0 ms starts and
    // terminates in the same update.
    if (state_ == AA_NEW && now >= start_time_) state_ = AA_RUNNING;
    if (state_ == AA_RUNNING && ended(now)) finish(AA_TERMINATED);
    return ED_TRUE;
  }
  CVHTime getApproxDuration() const override {
    CVHTime d;
    // The cast drops fractions of a millisecond: a z of 250.9 gives 250.
    d.set(static_cast<int>(target.z), 0, 0, 0);
    return d;
  }

 protected:
  // The end itself counts as ended: started at 100 ms with z = 250, the action is over in the
  // first update at 350 ms or later.
  virtual bool ended(const CVHTime& now) { return now >= start_time_ + getApproxDuration(); }
  ErrorData act(const CVHTime&) override { return ED_TRUE; }
  // The cast is unchecked, so the other action has to be a TestAction too. The update counter is
  // not copied and stays the new action's own.
  ErrorData initData(const CAction& other) override {
    target = static_cast<const TestAction&>(other).target;
    return ED_TRUE;
  }
  // Uses the beam member for TestTranslate as well. setVHBOwn() reads the same three slots back,
  // so both must keep the order x, y, z.
  ErrorData getCIDataOwn(tAutonomBehaviour* record) const override {
    record->data.beam.target_position[0] = target.x;
    record->data.beam.target_position[1] = target.y;
    record->data.beam.target_position[2] = target.z;
    record->data.beam.target_name = nullptr;
    return ED_TRUE;
  }
  ErrorData setVHBOwn(const tAutonomBehaviour* record) override {
    const double* p = record->data.beam.target_position;
    target = CVector3D(p[0], p[1], p[2]);
    return ED_TRUE;
  }
  // One decimal is written, so a target of 12.34 comes back from readOwn() as 12.3.
  void writeOwn(FILE* file) const override {
    std::fprintf(file, "TargetPosition\t%.1f %.1f %.1f\n", target.x, target.y, target.z);
  }
  ErrorData readOwn(FILE* file) override {
    // Without the label the method returns before it touches the target, which keeps its old
    // value.
    if (gReadParameter(file, "TargetPosition") != ED_TRUE) return ED_FALSE;
    target.x = gReadDOUBLE(file);
    target.y = gReadDOUBLE(file);
    target.z = gReadDOUBLE(file);
    return ED_TRUE;
  }
};

// Moves the pelvis by `offset` from where it was at `begin`, evenly over
// `duration`.
class PelvisActivity : public CActivity {
 public:
  PelvisActivity(CObjectAnimationManager* ani, CVHTime begin, CVHTime duration, CVector3D offset)
      : ani_(ani), begin_(begin), duration_(duration), offset_(offset) {}
  bool update(const CVHTime& now, std::vector<CMovement*>& movements) override {
    if (state_ == AA_NEW) {
      // Taken once, in the first update. Later movements are offsets from this fixed point;
      // reading the joint again each time would add the distance already covered.
      start_ = ani_->getKorvelAbsJointPosition("GHZ");
      state_ = AA_RUNNING;
    }
    if (now < begin_) return false;
    // The share of the way done: begun at 100 ms with a duration of 200 ms, an update at 150 ms
    // gives 0.25, so an offset of 10 moves the pelvis by 2.5.
    double f = (now - begin_).getDouble() / duration_.getDouble();
    // A late update would overshoot; the cap makes the last movement land on start plus the full
    // offset.
    if (f >= 1.0) f = 1.0;
    // The activity keeps no pointer to the movement, which from here on belongs to the list of the
    // caller.
    auto* m = new CMovement;
    m->link = "GHZ";
    m->translation_valid = true;
    m->translation = start_ + CVector3D(offset_.x * f, offset_.y * f, offset_.z * f);
    movements.push_back(m);
    if (f >= 1.0) {
      state_ = AA_TERMINATED;
      // The activity is still inside its own update, so it leaves its removal to the manager. The
      // final movement is already in the list by then.
      ani_->addToDeleteList(this);
    }
    return true;
  }

 private:
  // Not owned; it has to outlive the activity.
  CObjectAnimationManager* ani_;
  CVHTime begin_, duration_;
  CVector3D offset_;
  CVector3D start_;
};

// A translation of the pelvis by the target (x, y) over target z ms; it
// ends in the update after its activity ended.
class TestTranslate : public TestAction {
 public:
  using TestAction::TestAction;

 protected:
  // Called by update() only while running. The first call adds the activity with the current time
  // as its begin, so a start at 100 ms first updated at 120 ms with z = 250 moves until 370 ms,
  // not 350.
  bool ended(const CVHTime& now) override {
    CObjectAnimationManager* ani = manager_->getObjAniManager();
    if (activity_ == 0) {
      activity_ = ani->addActivity(
          new PelvisActivity(ani, now, getApproxDuration(), CVector3D(target.x, target.y, 0)));
      return false;
    }
    // The manager no longer knowing the id is the sign that the movement is over.
    return ani->getActivity(activity_) == nullptr;
  }
  // 0 means that no activity was added yet.
  int activity_ = 0;
};

class TestWalk : public CActionWalk {
 public:
  using CActionWalk::CActionWalk;
  ErrorData update(const CVHTime&) override {
    // The walk has no state changes of its own; in each update it only reports itself to the
    // manager as the acting walk.
    manager_->setActingWalk(this);
    return ED_TRUE;
  }
  CVHTime getApproxDuration() const override { return CVHTime(); }

 protected:
  ErrorData act(const CVHTime&) override { return ED_TRUE; }
  ErrorData initData(const CAction& other) override {
    // The unchecked cast needs another TestWalk.
    way_points_ = static_cast<const TestWalk&>(other).way_points_;
    return ED_TRUE;
  }
  ErrorData getCIDataOwn(tAutonomBehaviour*) const override { return ED_TRUE; }
  ErrorData setVHBOwn(const tAutonomBehaviour*) override { return ED_TRUE; }
  void writeOwn(FILE*) const override {}
  ErrorData readOwn(FILE*) override { return ED_TRUE; }
};

inline CAction* MakeBeam(CObjectBehaviourManager* m) { return new TestAction(ACTION_BEAM, m); }
inline CAction* MakeTranslate(CObjectBehaviourManager* m) {
  return new TestTranslate(ACTION_TRANSLATE, m);
}
inline CAction* MakeWalk(CObjectBehaviourManager* m) { return new TestWalk(m); }

// Registers the test actions for BEAM, TRANSLATE and WALK while it lives,
// then puts the library's entries back.
struct TestActions {
  // The old factories are read in the initialiser list, before the body registers the new ones. In
  // the other order the destructor would put the test's own factories back.
  TestActions()
      : beam(GetActionFactory(ACTION_BEAM)),
        translate(GetActionFactory(ACTION_TRANSLATE)),
        walk(GetActionFactory(ACTION_WALK)) {
    RegisterActionFactory(ACTION_BEAM, MakeBeam);
    RegisterActionFactory(ACTION_TRANSLATE, MakeTranslate);
    RegisterActionFactory(ACTION_WALK, MakeWalk);
  }
  ~TestActions() {
    RegisterActionFactory(ACTION_BEAM, beam);
    RegisterActionFactory(ACTION_TRANSLATE, translate);
    RegisterActionFactory(ACTION_WALK, walk);
  }
  tActionFactory beam, translate, walk;
};

// A record of a time-index behaviour.
inline tAutonomBehaviour Record(int action_type, tAutonomTime start, double duration_ms = 0,
                                double x = 0, double y = 0) {
  // The braces zero the fields that are not set below.
  tAutonomBehaviour r{};
  r.trigger_criterion = TC_TIME_INDEX;
  r.start_time = start;
  r.action_type = action_type;
  r.speed_factor = 1.0;
  // x, y and the duration go where TestAction::setVHBOwn() looks for its target, whatever the
  // action type.
  r.data.beam.target_position[0] = x;
  r.data.beam.target_position[1] = y;
  r.data.beam.target_position[2] = duration_ms;
  return r;
}

}  // namespace autonom_test

#endif  // KORVEL_MISC_TESTS_AUTONOM_TEST_ACTIONS_H
