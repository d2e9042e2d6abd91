// Translating and beaming the standard Man: the 5.0 threshold, a glide
// along the straight line, standing up first, the beam at the target from
// its first tick, targets of environment objects, and the lines and
// records of both actions.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "misc/autonom/ActionBeam.h"
#include "misc/autonom/ActionTranslate.h"
#include "misc/autonom/AcvTargetMove.h"
#include "misc/autonom/AcvTranslate.h"
#include "misc/autonom/AutonomCInterface.h"
#include "misc/tests/autonom_action_fixture.h"
#include "misc/tests/autonom_test_support.h"

namespace translate_actions_test {

using autonom_action_fixture::Ms;

template <class A>
struct Open : A {
  using A::A;
  using A::act;
};

class Translating : public autonom_action_fixture::OnMan {
 protected:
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

TEST_F(Translating, WithinFiveEndsAtOnce) {
  const CVector3D p = ani_->getPosition();
  for (double d : {0.0, 5.0, 5.01}) {
    Open<CActionTranslate> a(&bm_);
    a.setTargetPosition(p + CVector3D(0.6 * d, 0.8 * d, 0));
    a.init(Ms(0), &time_, nullptr);
    EXPECT_EQ(a.act(Ms(1)), ED_TRUE) << d;
    EXPECT_EQ(a.getState() == AA_TERMINATED, d <= 5.0) << d;
    EXPECT_EQ(ani_->getActivityVec().empty(), d <= 5.0) << d;
    ani_->resetActivities();
  }
}

// Standing: a glide along the straight line within the activity's
// second; done at the target.
TEST_F(Translating, AGlideAlongTheLine) {
  const CVector3D from = ani_->getPosition();
  const CVector3D to = from + CVector3D(300, -400, 0);
  auto* a = new CActionTranslate(&bm_);
  a->setTargetPosition(to);
  a->init(Ms(0), &time_, nullptr);
  bm_.addAction(a, false, true, true);
  // The action acts at 1 ms; the glide runs from 1 to 1001 ms.
  time_.update(Ms(1));
  time_.update(Ms(501));
  const CVector3D half = ani_->getPosition();
  EXPECT_NEAR((half - (from + (to - from) * 0.5)).length(), 0.0, 1e-6);
  Tick(600);
  EXPECT_TRUE(bm_.getActionQueue().empty());
  EXPECT_NEAR((ani_->getPosition() - to).length(), 0.0, 1e-6);
  EXPECT_EQ(types_, std::vector<int>{ACTIVITY_TRANSLATE});
  EXPECT_EQ(ani_->getCurrentPosture().getValue(), ASV_STANDING);
}

// A manikin that is not standing stands up first; beaming then stands it
// at the target from the translation's first tick.
TEST_F(Translating, StandUpThenBeam) {
  ani_->setCurrentPosture(10);  // SQUATING
  const CVector3D to = ani_->getPosition() + CVector3D(100, 0, 0);
  auto* a = new CActionBeam(&bm_);
  a->setTargetPosition(to);
  a->init(Ms(0), &time_, nullptr);
  bm_.addAction(a, false, true, true);
  bool checked = false;
  for (now_ = 0; now_ <= 20000 && !bm_.getActionQueue().empty(); ++now_) {
    time_.update(Ms(now_));
    for (CActivity* x : ani_->getActivityVec())
      if (x->getType().getValue() == ACTIVITY_TRANSLATE && !checked) {
        checked = true;
        EXPECT_EQ(x->getStartIndex(), Ms(now_));  // its first tick
        const CVector3D p = ani_->getKorvelAbsJointPosition("GHZ");
        EXPECT_NEAR(p.x, to.x, 1e-9);
        EXPECT_NEAR(p.y, to.y, 1e-9);
        EXPECT_NEAR(p.z, to.z, 1e-9);
      }
    for (CActivity* x : ani_->getActivityVec()) seen(x);
  }
  EXPECT_TRUE(checked);
  EXPECT_TRUE(bm_.getActionQueue().empty());
  ASSERT_EQ(edges_.size(), 2u);
  EXPECT_EQ(edges_[0], ASE_SQUAT_UP);
  EXPECT_EQ(types_[1], ACTIVITY_TRANSLATE);
}

// Environment objects: a ladder's or stairs' lowest rank, a seat's and a
// step's own position; other kinds terminate, unknown names and numbers
// are refused.
TEST_F(Translating, TargetsOfEnvironmentObjects) {
  Step("Rung", CVector3D(500, 100, 50), CVector3D(1, 0, 0));
  Point("ladder_pt", 900, 900, 900);
  auto* ladder = new CBaseLadder("Ladder", "ladder_pt");
  ladder->setRank("Rung");
  env_.registerEnvObject(ladder);
  Point("seat_pt", -200, 300, 450);
  env_.registerEnvObject(new CBaseSeat("Seat", "seat_pt"));
  env_.registerEnvObject(new CBaseButton("Button", "seat_pt"));
  const struct {
    const char* text;
    ErrorData result;
    CVector3D target;
    bool terminated;
  } cases[] = {
      {"TargetName Ladder\n", ED_TRUE, {500, 100, 50}, false},
      {"TargetName Rung\n", ED_TRUE, {500, 100, 50}, false},
      {"TargetName Seat\n", ED_TRUE, {-200, 300, 450}, false},
      {"TargetName Button\n", ED_FALSE, {7, 7, 7}, true},
      {"TargetName Nothing\n", ED_FALSE, {7, 7, 7}, false},
      {"TargetID 1\n", ED_FALSE, {7, 7, 7}, false},
      {"TargetPosition 1 2 3\n", ED_TRUE, {1, 2, 3}, false},
      // Coordinates that are no numbers fail and keep the old target.
      {"TargetPosition 1 2 x\n", ED_FALSE, {7, 7, 7}, false},
      {"TargetPosition abc def ghi\n", ED_FALSE, {7, 7, 7}, false},
      {"TargetPosition 1 2\n", ED_FALSE, {7, 7, 7}, false},
      {"Target 1 2 3\n", ED_FALSE, {7, 7, 7}, false},
  };
  for (const auto& c : cases) {
    CActionBeam a(&bm_);
    a.setTargetPosition(CVector3D(7, 7, 7));
    autonom_test::File f = autonom_test::Text(std::string("Delay 0 0 0 0 SpeedFactor 1 ") + c.text);
    EXPECT_EQ(a.readVHB(f.get()), c.result) << c.text;
    EXPECT_NEAR((a.getTargetPosition() - c.target).length(), 0.0, 1e-9) << c.text;
    EXPECT_EQ(a.getState() == AA_TERMINATED, c.terminated) << c.text;
  }
  CActionTranslate t(&bm_);
  t.setTargetPosition(CVector3D(7, 7, 7));
  autonom_test::File f =
      autonom_test::Text("Delay 0 0 0 0 SpeedFactor 1 TargetPosition abc def ghi\n");
  EXPECT_EQ(t.readVHB(f.get()), ED_FALSE);
  EXPECT_NEAR((t.getTargetPosition() - CVector3D(7, 7, 7)).length(), 0.0, 1e-9);
}

TEST_F(Translating, LinesAndRecords) {
  CActionTranslate a(&bm_);
  a.setTargetPosition(CVector3D(1234.56, 0, 0));
  const std::string text = Written(a);
  EXPECT_NE(text.find("TargetPosition\t1234.6 0.0 0.0\n"), std::string::npos) << text;
  CActionTranslate b(&bm_);
  autonom_test::File f = autonom_test::Text(text.substr(text.find("Delay")));
  ASSERT_EQ(b.readVHB(f.get()), ED_TRUE);
  EXPECT_DOUBLE_EQ(b.getTargetPosition().x, 1234.6);

  // A record with a name and coordinates: the name's object; handed back
  // as the name with coordinates 0.
  Step("Block", CVector3D(10, 20, 30), CVector3D(0, 1, 0));
  tAutonomBehaviour r{};
  r.action_type = ACTION_BEAM;
  r.data.beam.target_position[0] = 99;
  r.data.beam.target_name = const_cast<char*>("Block");
  CActionBeam beam(&bm_);
  ASSERT_EQ(beam.setVHB(&r), ED_TRUE);
  EXPECT_NEAR((beam.getTargetPosition() - CVector3D(10, 20, 30)).length(), 0.0, 1e-9);
  EXPECT_EQ(beam.getTargetName(), "Block");
  EXPECT_NE(Written(beam).find("TargetName\tBlock\n"), std::string::npos);
  tAutonomBehaviour out{};
  ASSERT_EQ(beam.getCIData(&out), ED_TRUE);
  EXPECT_EQ(out.action_type, ACTION_BEAM);
  EXPECT_STREQ(out.data.beam.target_name, "Block");
  EXPECT_EQ(out.data.beam.target_position[0], 0.0);
  KVAutonomFreeBehaviour(&out);
  // An unknown name: refused, the old name kept.
  r.data.beam.target_name = const_cast<char*>("Gone");
  EXPECT_EQ(beam.setVHB(&r), ED_FALSE);
  EXPECT_EQ(beam.getTargetName(), "Block");
  // Without a name: the coordinates.
  r.data.beam.target_name = nullptr;
  ASSERT_EQ(beam.setVHB(&r), ED_TRUE);
  EXPECT_EQ(beam.getTargetName(), "");
  EXPECT_EQ(beam.getTargetPosition().x, 99.0);
  for (int kind : {ACTION_BEAM, ACTION_TRANSLATE}) {
    std::unique_ptr<CAction> made(MakeAction(kind, &bm_));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getType().getValue(), kind);
  }
}

// The pre-calculated move hands out the root's translation on its first
// tick.
TEST_F(Translating, TargetMoveInOneStep) {
  CActionTranslate owner(&bm_);
  auto* move = new CAcvTargetMove(&owner);
  EXPECT_EQ(move->getType().getValue(), ACTIVITY_TARGETMOVE);
  EXPECT_EQ(move->getEndAniState().getValue(), ASV_STANDING);
  const CVector3D to = ani_->getPosition() + CVector3D(0, 250, 0);
  move->setTargetPosition(to);
  move->setStartIndex(Ms(0));
  ASSERT_EQ(move->init(ani_, &time_), ED_TRUE);
  ani_->addActivity(move);
  ani_->update(Ms(0), false);
  EXPECT_NEAR((ani_->getKorvelAbsJointPosition("GHZ") - to).length(), 0.0, 1e-9);
}

}  // namespace translate_actions_test
