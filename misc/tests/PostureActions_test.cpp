// The posture actions on the standard Man with the installation's state
// graph and key frames: the cheapest chain one edge per act, the refusals,
// the stop-collision fall-back, declaring a posture, returning to the last
// defined one, and their record and file lines.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/str.h"
#include "misc/autonom/ActionMoveIntoPosture.h"
#include "misc/autonom/ActionReInitPosture.h"
#include "misc/autonom/ActionReturnToLastDefinedPosture.h"
#include "misc/autonom/AniStateEdge.h"
#include "misc/autonom/AniStatePath.h"
#include "misc/autonom/AutonomCInterface.h"
#include "misc/tests/autonom_action_fixture.h"
#include "misc/tests/autonom_test_support.h"

namespace posture_actions_test {

using autonom_action_fixture::Modes;
using autonom_action_fixture::Ms;

constexpr int kSquating = 10, kKneeling = 2, kSittingOnFloor = 9;

// The action with its act open to the test.
template <class A>
struct Open : A {
  using A::A;
  using A::act;
  int acts = 0;
  int* sink = nullptr;  // counts too, beyond the action's life
  ErrorData act(const CVHTime& now) override {
    ++acts;
    if (sink != nullptr) ++*sink;
    return A::act(now);
  }
};

class PostureActions : public autonom_action_fixture::OnMan {
 protected:
  CActionMoveIntoPosture* Move(int posture) {
    auto* a = new CActionMoveIntoPosture(&bm_);
    a->setTargetPosture(posture);
    return a;
  }
  // The action's update at `ms` (the action stays owned by the test); the
  // clock forgets the times before, which would abort what it starts.
  ErrorData At(CAction& a, int ms) {
    time_.resetTimeManager();
    return a.update(Ms(ms));
  }
};

TEST_F(PostureActions, PostureNumbersOfTheGraph) {
  // The numbers used below are the graph's keywords.
  EXPECT_STREQ(CAniStateVertexType::keyword(kSquating), "SQUATING");
  EXPECT_STREQ(CAniStateVertexType::keyword(kKneeling), "KNEELING");
  EXPECT_STREQ(CAniStateVertexType::keyword(kSittingOnFloor), "SITTING_ON_FLOOR");
}

// STANDING to SITTING_ON_FLOOR goes through SQUATING: one activity per act,
// the second only after the first ended, done on the third act.
TEST_F(PostureActions, OneEdgePerActUntilThere) {
  CAniStatePath* path = nullptr;
  ASSERT_EQ(bm_.getShortestPathTo(kKneeling, path), ED_TRUE);
  // With the shipped weights the squat (2 + 1.5 s) beats half kneeling (4 s).
  ASSERT_EQ(path->edgeList.size(), 2u);
  EXPECT_EQ(path->edgeList[0]->getEType().getValue(), ASE_SQUAT_DOWN);
  EXPECT_EQ(path->edgeList[1]->getEType().getValue(), ASE_KNEEL_DOWN_FROM_SQ);
  EXPECT_DOUBLE_EQ(path->cost, 3.5);

  auto* a = new Open<CActionMoveIntoPosture>(&bm_);
  a->setTargetPosture(kSittingOnFloor);
  a->init(Ms(0), &time_, nullptr);
  bm_.addAction(a, false, true, true);
  size_t most = 0;
  int acts = 0;
  a->sink = &acts;
  for (now_ = 0; now_ <= 20000 && !bm_.getActionQueue().empty(); now_ += 100) {
    time_.update(Ms(now_));
    most = std::max(most, ani_->getActivityVec().size());
    for (CActivity* x : ani_->getActivityVec()) seen(x);
  }
  EXPECT_TRUE(bm_.getActionQueue().empty());
  EXPECT_EQ(edges_, (std::vector<int>{ASE_SQUAT_DOWN, ASE_SIT_ON_FLOOR_DOWN}));
  EXPECT_EQ(most, 1u);
  EXPECT_EQ(acts, 3);
  EXPECT_EQ(ani_->getCurrentPosture().getValue(), kSittingOnFloor);
  EXPECT_EQ(ani_->getLastDefinedPosture().getValue(), kSittingOnFloor);
}

// Already there: TERMINATED at once without an activity; while an
// animation runs no path is found: ABORTED.
TEST_F(PostureActions, RefusalsAndTheTargetReached) {
  std::unique_ptr<CActionMoveIntoPosture> here(Move(ASV_STANDING));
  here->init(Ms(0), &time_, nullptr);
  EXPECT_EQ(At(*here, 10), ED_TRUE);
  EXPECT_EQ(here->getState(), AA_TERMINATED);
  EXPECT_TRUE(ani_->getActivityVec().empty());

  ani_->setActionState(AA_NEW);  // an activity is running
  std::unique_ptr<CActionMoveIntoPosture> busy(Move(kSquating));
  busy->init(Ms(0), &time_, nullptr);
  EXPECT_EQ(At(*busy, 10), ED_FALSE);
  EXPECT_EQ(busy->getState(), AA_ABORTED);
  EXPECT_TRUE(ani_->getActivityVec().empty());
}

// An edge whose transition has no activity class: TERMINATED and ED_FALSE.
TEST_F(PostureActions, AnEdgeWithoutActivity) {
  korvel_test::TempDir dir;
  dir.write("g.asg",
            "VERTEX STANDING VERTEX KNEELING\nEDGE ON_ALL_FOURS_DOWN 1.0 STANDING KNEELING\n");
  ASSERT_EQ(bm_.initAniStateGraph(dir.file("g.asg")), ED_TRUE);
  CAniStatePath* path = nullptr;
  ASSERT_EQ(bm_.getShortestPathTo(kKneeling, path), ED_TRUE);
  ASSERT_EQ(path->edgeList.size(), 1u);
  Open<CActionMoveIntoPosture> a(&bm_);
  a.setTargetPosture(kKneeling);
  a.init(Ms(0), &time_, nullptr);
  EXPECT_EQ(a.act(Ms(10)), ED_FALSE);
  EXPECT_EQ(a.getState(), AA_TERMINATED);
  EXPECT_TRUE(ani_->getActivityVec().empty());
}

// A stop-collision request: the next act returns the manikin to its last
// defined posture (without waiting), the one after plans from there.
TEST_F(PostureActions, StopCollisionFallsBackAndPlansAgain) {
  std::unique_ptr<CActionMoveIntoPosture> a(Move(kKneeling));
  a->init(Ms(9), &time_, nullptr);
  ASSERT_EQ(At(*a, 10), ED_TRUE);  // the squat starts
  Animate(10, 5000);
  ASSERT_EQ(ani_->getCurrentPosture().getValue(), kSquating);
  ani_->setLastDefinedPosture(ASV_STANDING);
  a->setInverseKinematicsFailed(true);
  ani_->setInverseKinematicsFailed(true);
  bm_.setStopCollisionFlag(1);
  ASSERT_EQ(At(*a, 5100), ED_TRUE);
  EXPECT_EQ(bm_.getStopCollisionFlag(), 0);
  EXPECT_FALSE(a->getInverseKinematicsFailed());
  EXPECT_FALSE(ani_->getInverseKinematicsFailed());
  EXPECT_EQ(a->getState(), AA_RUNNING);  // no dependency
  ASSERT_EQ(ani_->getActivityVec().size(), 1u);
  EXPECT_EQ(ani_->getActivityVec()[0]->getAniType().getValue(), ASE_RETURN_TO_LAST_DEFINED_POSTURE);
  EXPECT_EQ(ani_->getCurrentPosture().getValue(), ASV_STANDING);
  Animate(5100, 9000);
  EXPECT_TRUE(ani_->getActivityVec().empty());
  EXPECT_EQ(ani_->getCurrentPosture().getValue(), ASV_STANDING);
  EXPECT_EQ(ani_->getActionState(), AA_WAITING);
  // From STANDING the cheapest chain starts with the squat again.
  ASSERT_EQ(At(*a, 9100), ED_TRUE);
  ASSERT_EQ(ani_->getActivityVec().size(), 1u);
  EXPECT_EQ(ani_->getActivityVec()[0]->getAniType().getValue(), ASE_SQUAT_DOWN);
}

// Declaring a posture changes no joint; without the start posture flag a
// move into the posture carries the motion.
TEST_F(PostureActions, ReInitialisation) {
  std::vector<CAngle3D> before;
  const std::vector<std::string>& links = ani_->getLinkIDVec();
  for (const std::string& l : links) before.push_back(ani_->getKorvelJointAngles(l));
  const CVector3D position = ani_->getPosition();
  std::unique_ptr<CActionReInitPosture> a(new CActionReInitPosture(&bm_));
  EXPECT_EQ(ani_->getCurrentPosture().getValue(), 0);  // the constructor's
  a->setTargetPosture(kKneeling);
  a->init(Ms(0), &time_, nullptr);
  Modes().clear();
  EXPECT_EQ(At(*a, 10), ED_TRUE);
  EXPECT_EQ(a->getState(), AA_TERMINATED);
  EXPECT_EQ(ani_->getCurrentPosture().getValue(), kKneeling);
  EXPECT_EQ(ani_->getLastDefinedPosture().getValue(), kKneeling);
  ASSERT_FALSE(Modes().empty());
  EXPECT_EQ(Modes()[0], MODE_NEEDS_UPDATE);
  for (size_t i = 0; i < links.size(); ++i) {
    const CAngle3D now = ani_->getKorvelJointAngles(links[i]);
    EXPECT_TRUE(now.x == before[i].x && now.y == before[i].y && now.z == before[i].z) << links[i];
  }
  EXPECT_EQ((ani_->getPosition() - position).length(), 0.0);

  Open<CActionReInitPosture> none(&bm_);
  none.init(Ms(0), &time_, nullptr);
  EXPECT_EQ(none.act(Ms(10)), ED_FALSE);
  EXPECT_EQ(none.getState(), AA_TERMINATED);

  ani_->setCurrentPosture(ASV_STANDING);
  auto* moving = new CActionReInitPosture(&bm_);
  moving->setTargetPosture(kSquating);
  moving->setStartPostureFlag(false);
  Run(moving);
  EXPECT_EQ(edges_, std::vector<int>{ASE_SQUAT_DOWN});
  EXPECT_EQ(ani_->getCurrentPosture().getValue(), kSquating);
}

TEST_F(PostureActions, ReturnToTheLastDefinedPosture) {
  // In STANDING: done at once, whatever the last defined posture.
  ani_->setLastDefinedPosture(kKneeling);
  std::unique_ptr<CActionReturnToLastDefinedPosture> a(new CActionReturnToLastDefinedPosture(&bm_));
  a->init(Ms(0), &time_, nullptr);
  EXPECT_EQ(At(*a, 10), ED_TRUE);
  EXPECT_EQ(a->getState(), AA_TERMINATED);
  EXPECT_TRUE(ani_->getActivityVec().empty());

  // Squatting with SQUATING last defined: nothing to do either.
  ani_->setCurrentPosture(kSquating);
  ani_->setLastDefinedPosture(kSquating);
  std::unique_ptr<CActionReturnToLastDefinedPosture> b(new CActionReturnToLastDefinedPosture(&bm_));
  b->init(Ms(0), &time_, nullptr);
  EXPECT_EQ(At(*b, 10), ED_TRUE);
  EXPECT_EQ(b->getState(), AA_TERMINATED);

  // Kneeling with SQUATING last defined: the return activity, awaited;
  // done once the manikin squats.
  ani_->setCurrentPosture(kKneeling);
  auto* c = new CActionReturnToLastDefinedPosture(&bm_);
  Run(c, 0, 1);
  EXPECT_EQ(edges_, std::vector<int>{ASE_RETURN_TO_LAST_DEFINED_POSTURE});
  EXPECT_EQ(ani_->getCurrentPosture().getValue(), kSquating);

  // When the posture reached after the return is not the last defined
  // one, a move into STANDING follows, without dependency.
  Open<CActionReturnToLastDefinedPosture> d(&bm_);
  d.init(Ms(0), &time_, nullptr);
  ani_->setLastDefinedPosture(kKneeling);
  ani_->setCurrentPosture(kSquating);
  ASSERT_EQ(d.act(Ms(now_)), ED_TRUE);  // the return activity
  EXPECT_EQ(d.getState(), AA_WAITING);
  EXPECT_TRUE(d.getStandardPosture());
  ani_->setCurrentPosture(kSquating);
  ASSERT_EQ(d.act(Ms(now_)), ED_TRUE);  // the move
  EXPECT_EQ(d.getState(), AA_TERMINATED);
  ASSERT_FALSE(bm_.getActionQueue().empty());
  EXPECT_EQ(bm_.getActionQueue().front()->getType().getValue(), ACTION_MOVE_INTO_POSTURE);
}

// The behaviour file lines and records of the three actions.
TEST_F(PostureActions, FileLinesAndRecords) {
  using autonom_test::Text;
  const struct {
    const char* text;
    ErrorData result;
    bool start, animation;
  } cases[] = {
      {"TargetPosture KNEELING AnchorName GHZ StartFrame true AnimationFlag TRUE\n", ED_TRUE, true,
       true},
      {"TargetPosture KNEELING AnchorName GHZ StartFrame True AnimationFlag false\n", ED_TRUE,
       false, false},
      {"TargetPosture KNEELING StartFrame FALSE ]Behaviour\n", ED_TRUE, false, false},
      {"AnchorName GHZ", ED_FALSE, true, false},
      {"TargetPosture KNEELING AnchorName", ED_FALSE, true, false},
      {"TargetPosture KNEELING StartFrame", ED_FALSE, true, false},
  };
  for (const auto& c : cases) {
    CActionReInitPosture a(&bm_);
    bm_.setEndOfBehaviour(false);
    autonom_test::File f = Text(std::string("Delay 0 0 0 5 SpeedFactor 1.5 ") + c.text);
    EXPECT_EQ(a.readVHB(f.get()), c.result) << c.text;
    if (c.result != ED_TRUE) continue;
    EXPECT_EQ(a.getTargetPosture().getValue(), kKneeling) << c.text;
    EXPECT_EQ(a.getStartPostureFlag(), c.start) << c.text;
    EXPECT_EQ(a.getAnimationFlag(), c.animation) << c.text;
    EXPECT_EQ(bm_.getEndOfBehaviour(), std::strstr(c.text, "]Behaviour") != nullptr) << c.text;
  }

  // Written and read back.
  CActionReInitPosture w(&bm_);
  w.setTargetPosture(kSquating);
  w.setAnchorName("GFBR");
  w.setStartPostureFlag(false);
  w.setAnimationFlag(true);
  FILE* out = std::tmpfile();
  w.writeData(out);
  std::rewind(out);
  char line[256];
  std::string text;
  while (std::fgets(line, sizeof line, out) != nullptr) text += line;
  std::fclose(out);
  EXPECT_NE(text.find("TargetPosture\tSQUATING\nAnchorName\tGFBR\nStartFrame\tFALSE\n"
                      "AnimationFlag\tTRUE\n"),
            std::string::npos)
      << text;
  CActionReInitPosture r(&bm_);
  autonom_test::File back = Text(text.substr(text.find("Delay")));
  ASSERT_EQ(r.readVHB(back.get()), ED_TRUE);
  EXPECT_EQ(r.getTargetPosture().getValue(), kSquating);
  EXPECT_EQ(r.getAnchorName(), "GFBR");
  EXPECT_FALSE(r.getStartPostureFlag());
  EXPECT_TRUE(r.getAnimationFlag());

  // Move into posture: the name and the posture read, only the posture
  // written.
  CActionMoveIntoPosture m(&bm_);
  autonom_test::File mf =
      Text("Delay 0 0 0 0 SpeedFactor 1 TargetName Bench TargetPosture KNEELING\n");
  ASSERT_EQ(m.readVHB(mf.get()), ED_TRUE);
  EXPECT_EQ(m.getTargetName(), "Bench");
  EXPECT_EQ(m.getTargetPosture().getValue(), kKneeling);
  out = std::tmpfile();
  m.writeData(out);
  std::rewind(out);
  text.clear();
  while (std::fgets(line, sizeof line, out) != nullptr) text += line;
  std::fclose(out);
  EXPECT_EQ(text.find("TargetName"), std::string::npos);
  EXPECT_NE(text.find("TargetPosture\tKNEELING\n"), std::string::npos) << text;

  // Records: the name as a tracked copy, null when empty; a record without
  // an anchor name is refused with nothing taken.
  tAutonomBehaviour rec{};
  ASSERT_EQ(m.getCIData(&rec), ED_TRUE);
  EXPECT_EQ(rec.action_type, ACTION_MOVE_INTO_POSTURE);
  ASSERT_NE(rec.data.move_into_posture.text, nullptr);
  EXPECT_STREQ(rec.data.move_into_posture.text, "Bench");
  EXPECT_EQ(rec.data.move_into_posture.target_posture, kKneeling);
  KVAutonomFreeBehaviour(&rec);
  CActionMoveIntoPosture empty(&bm_);
  tAutonomBehaviour rec2{};
  ASSERT_EQ(empty.getCIData(&rec2), ED_TRUE);
  EXPECT_EQ(rec2.data.move_into_posture.text, nullptr);

  tAutonomBehaviour ri{};
  ri.action_type = ACTION_RE_INIT_POSTURE;
  ri.data.re_init_posture.target_posture = kSquating;
  ri.data.re_init_posture.start_frame = 1;
  ri.data.re_init_posture.animation_flag = 2;
  CActionReInitPosture v(&bm_);
  EXPECT_EQ(v.setVHB(&ri), ED_FALSE);
  EXPECT_EQ(v.getTargetPosture().getValue(), 0);
  ri.data.re_init_posture.anchor_name = const_cast<char*>("GSPL");
  ASSERT_EQ(v.setVHB(&ri), ED_TRUE);
  EXPECT_EQ(v.getTargetPosture().getValue(), kSquating);
  EXPECT_EQ(v.getAnchorName(), "GSPL");
  EXPECT_TRUE(v.getStartPostureFlag());
  EXPECT_FALSE(v.getAnimationFlag());  // only 1 is true
  tAutonomBehaviour out_rec{};
  ASSERT_EQ(v.getCIData(&out_rec), ED_TRUE);
  EXPECT_STREQ(out_rec.data.re_init_posture.anchor_name, "GSPL");
  EXPECT_EQ(out_rec.data.re_init_posture.start_frame, 1);
  KVAutonomFreeBehaviour(&out_rec);

  // The factory makes the three kinds.
  for (int kind :
       {ACTION_MOVE_INTO_POSTURE, ACTION_RETURN_TO_LAST_DEFINED_POSTURE, ACTION_RE_INIT_POSTURE}) {
    std::unique_ptr<CAction> made(MakeAction(kind, &bm_));
    ASSERT_NE(made, nullptr) << kind;
    EXPECT_EQ(made->getType().getValue(), kind);
  }
}

}  // namespace posture_actions_test
