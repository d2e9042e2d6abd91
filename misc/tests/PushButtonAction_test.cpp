// Pushing a button with the standard Man's hand: the steps of the action,
// the hand's reference point in front of the contact point, the hand
// shapes read from the installed key frames, the cases that fail, and the
// push-button lines and records.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "misc/autonom/AcvHandPushButton.h"
#include "misc/autonom/AcvHandRelease.h"
#include "misc/autonom/AcvReachFor.h"
#include "misc/autonom/ActionPushButton.h"
#include "misc/autonom/AutonomCInterface.h"
#include "misc/tests/autonom_action_fixture.h"
#include "misc/tests/autonom_test_support.h"

namespace push_button_action_test {

using autonom_action_fixture::Ms;

// The using-declarations inherit the constructors and make act public, so a test can drive the
// action tick by tick and check each return value.
template <class A>
struct Open : A {
  using A::A;
  using A::act;
};
// Does the same for activities. Since initialize is called directly here, its result can be
// checked apart from that of init.
template <class A>
struct OpenAcv : A {
  using A::A;
  using A::initialize;
};

class PushButton : public autonom_action_fixture::OnMan {
 protected:
  // A button 150 ahead of and 100 above the right hand's reference point,
  // operated towards the manikin.
  CBaseButton* Button(const char* name) {
    CVector3D p;
    EXPECT_EQ(ani_->getKorvelRefPointPos("PZSR", p), ED_OK);
    const CVector3D c = p + Heading() * 150 + CVector3D(0, 0, 100);
    Point((std::string(name) + "_pt").c_str(), c.x, c.y, c.z);
    auto* button = new CBaseButton(name, std::string(name) + "_pt");
    // The direction points from the button back to the manikin, so a positive offset along it
    // gives a goal short of the button. With heading (1,0,0) and offset 20, the goal is 130 ahead
    // of the starting hand position, not 170.
    button->setDirOfOp(Heading() * -1.0);
    env_.registerEnvObject(button);
    return button;
  }
};

TEST(HandTypes, MapBothWays) {
  // Names are matched with their case, and a null text gives UNDEFINED_HAND instead of failing.
  const struct {
    const char* text;
    tVHHandType type;
  } cases[] = {{"LEFT_HAND", LEFT_HAND},   {"RIGHT_HAND", RIGHT_HAND},
               {"BOTH_HANDS", BOTH_HANDS}, {"UNDEFINED_HAND", UNDEFINED_HAND},
               {"left_hand", UNDEFINED_HAND}, {nullptr, UNDEFINED_HAND}};
  for (const auto& c : cases) EXPECT_EQ(CActionHand::mapHandType(c.text), c.type);
  EXPECT_EQ(CActionHand::mapHandType(LEFT_HAND), "LEFT_HAND");
  // Numbers beyond either end of the known types must also give a name, so both a large and a
  // negative one are tried.
  EXPECT_EQ(CActionHand::mapHandType(5), "UNDEFINED_HAND");
  EXPECT_EQ(CActionHand::mapHandType(-1), "UNDEFINED_HAND");
}

// Steps 0 to 4 with one call between the shape and the reach; each
// activity is taken on its first tick; the hand's reference point ends 20
// in front of the contact point.
TEST_F(PushButton, ShapesTheHandAndReachesInFrontOfTheButton) {
  CBaseButton* button = Button("Knob");
  Open<CActionPushButton> push(&bm_);
  push.setButtonName("Knob");
  push.setHandType(RIGHT_HAND);
  push.setButtonOffset(20);
  push.init(Ms(0), &time_, nullptr);
  std::vector<int> steps;
  // The limit of 20 ticks keeps an action that never terminates from hanging the test; the state
  // check after the loop then reports it.
  for (int t = 1; t < 20 && push.getState() != AA_TERMINATED; ++t) {
    // A tick on which checkDependency returns true makes no call to act and adds nothing to steps.
    if (!push.checkDependency()) {
      ASSERT_EQ(push.act(Ms(t)), ED_TRUE) << t;
      steps.push_back(push.getStep());
    }
    // Activities have to be noted before the clock update, because that update ends them and
    // leaves the list empty.
    for (CActivity* a : ani_->getActivityVec()) seen(a);
    time_.update(Ms(t));
    // Standard duration 0: each activity ends on its first tick.
    EXPECT_TRUE(ani_->getActivityVec().empty()) << t;
  }
  EXPECT_EQ(push.getState(), AA_TERMINATED);
  // The step is read after act returns, so the first entry is already 2. The fourth call leaves
  // the step at 4, which is why 4 appears twice.
  EXPECT_EQ(steps, (std::vector<int>{2, 3, 4, 4}));
  EXPECT_EQ(types_, (std::vector<int>{14, 16}));
  EXPECT_TRUE(ani_->getActivityVec().empty());
  CVector3D hand;
  ASSERT_EQ(ani_->getKorvelRefPointPos("PZSR", hand), ED_OK);
  const CVector3D want = CVector3D(button->getContact()) + CVector3D(button->getDirOfOp()) * 20;
  // The hand starts about 164 from the goal (130 ahead and 100 up), so a hand that never moved
  // can't pass this limit.
  EXPECT_LT((hand - want).length(), 1.0);
}

// The hand shapes: pushing with one hand, opening also with both; no hand
// fails both, and the reach without a hand.
TEST_F(PushButton, HandShapesFromTheInstalledKeyFrames) {
  const struct {
    tVHHandType hand;
    ErrorData push, release;
  } cases[] = {{LEFT_HAND, ED_TRUE, ED_TRUE},
               {RIGHT_HAND, ED_TRUE, ED_TRUE},
               {BOTH_HANDS, ED_FALSE, ED_TRUE},
               {UNDEFINED_HAND, ED_FALSE, ED_FALSE}};
  for (const auto& c : cases) {
    CActionPushButton owner(&bm_);
    // The hand type is given to the owner only; both activities are built on that owner and get no
    // hand of their own.
    owner.setHandType(c.hand);
    OpenAcv<CAcvHandPushButton> push(&owner);
    OpenAcv<CAcvHandRelease> release(&owner);
    // For each row init must succeed, even with UNDEFINED_HAND; an unsuitable hand is refused only
    // later, by initialize.
    ASSERT_EQ(push.init(ani_, &time_), ED_TRUE);
    ASSERT_EQ(release.init(ani_, &time_), ED_TRUE);
    EXPECT_EQ(push.initialize(Ms(0)), c.push) << c.hand;
    EXPECT_EQ(release.initialize(Ms(0)), c.release) << c.hand;
    EXPECT_EQ(push.getHandActivityType(), HAND_PUSH_BUTTON);
    EXPECT_EQ(release.getHandActivityType(), HAND_RELEASE);
    // back() needs at least one key frame, so the frames are looked at only in rows where the push
    // shape is expected to load.
    if (c.push == ED_TRUE) {
      EXPECT_GT(push.getKeyFrameVec()->back()->getJointDataVec().size(), 10u);
    }
  }
  CActionPushButton owner(&bm_);
  OpenAcv<CAcvReachFor> reach(&owner);
  ASSERT_EQ(reach.init(ani_, &time_), ED_TRUE);
  // The contact kind is set but the owner was never given a hand, so init passes and initialize
  // fails.
  reach.setHandContact(HAND_CONTACT_POINT);
  EXPECT_EQ(reach.initialize(Ms(0)), ED_FALSE);
}

// A button given only by its id, an unknown name, another kind of object:
// TERMINATED with failure, nothing started.
TEST_F(PushButton, NoButtonFails) {
  Step("Stone", ani_->getPosition(), Heading());
  // UNDEFINED_NAME is what getButtonName returns when a line gave only an id. Stone is registered
  // but is a step, so finding an object by name isn't enough. The id 4 set below rescues none of
  // them.
  for (const char* name : {"UNDEFINED_NAME", "Nowhere", "Stone"}) {
    Open<CActionPushButton> push(&bm_);
    push.setButtonName(name);
    push.setButtonID(4);
    push.setHandType(LEFT_HAND);
    push.init(Ms(0), &time_, nullptr);
    EXPECT_EQ(push.act(Ms(1)), ED_FALSE) << name;
    EXPECT_EQ(push.getState(), AA_TERMINATED) << name;
    EXPECT_TRUE(ani_->getActivityVec().empty()) << name;
  }
}

TEST_F(PushButton, LinesAndRecords) {
  // The keywords come in a fixed order: Hand, Offset, then TargetName or TargetID. UNDEFINED_HAND
  // written out is accepted while left_hand is refused, although mapHandType gives the same value
  // for both, so the reader can't judge by the mapped value alone. An id with trailing characters,
  // such as 4x, is refused, and <> stands for an empty name.
  const struct {
    const char* text;
    ErrorData result;
    tVHHandType hand;
    double offset;
    const char* name;
    int id;
  } cases[] = {
      {"Hand LEFT_HAND Offset 20 TargetName Knob\n", ED_TRUE, LEFT_HAND, 20, "Knob", 0},
      {"Hand RIGHT_HAND Offset 0.5 TargetID 4\n", ED_TRUE, RIGHT_HAND, 0.5, "UNDEFINED_NAME", 4},
      {"Hand BOTH_HANDS Offset 20 TargetName Knob\n", ED_TRUE, BOTH_HANDS, 20, "Knob", 0},
      {"Hand UNDEFINED_HAND Offset 20 TargetName <>\n", ED_TRUE, UNDEFINED_HAND, 20, "", 0},
      {"Hand left_hand Offset 20 TargetName Knob\n", ED_FALSE, UNDEFINED_HAND, 0, nullptr, 0},
      {"Hand LEFT_HAND Offset x TargetName Knob\n", ED_FALSE, UNDEFINED_HAND, 0, nullptr, 0},
      {"Offset 20 Hand LEFT_HAND TargetName Knob\n", ED_FALSE, UNDEFINED_HAND, 0, nullptr, 0},
      {"Hand LEFT_HAND Offset 20 TargetID 4x\n", ED_FALSE, UNDEFINED_HAND, 0, nullptr, 0},
      {"Hand LEFT_HAND Offset 20 ButtonName Knob\n", ED_FALSE, UNDEFINED_HAND, 0, nullptr, 0},
  };
  for (const auto& c : cases) {
    CActionPushButton p(&bm_);
    autonom_test::File f = autonom_test::Text(std::string("Delay 0 0 0 0 SpeedFactor 1 ") + c.text);
    EXPECT_EQ(p.readVHB(f.get()), c.result) << c.text;
    // Refused rows carry a null name and filler values, which must not be compared.
    if (c.result != ED_TRUE) continue;
    EXPECT_EQ(p.getHandType(), c.hand) << c.text;
    EXPECT_EQ(p.getButtonOffset(), c.offset) << c.text;
    EXPECT_EQ(p.getButtonName(), c.name) << c.text;
    EXPECT_EQ(p.getButtonID(), c.id) << c.text;
  }
  CActionPushButton written(&bm_);
  written.setButtonName("Knob");
  written.setHandType("RIGHT_HAND");
  written.setButtonOffset(12.5);
  autonom_test::File out = autonom_test::Text("");
  written.writeData(out.get());
  // A C stream needs repositioning between writing and reading, and the reading has to start at
  // the first byte written.
  std::rewind(out.get());
  CActionType type;
  // readP takes the action type off the stream first, leaving it at the part where readVHB starts.
  ASSERT_EQ(type.readP(out.get()), ED_TRUE);
  EXPECT_EQ(type.getValue(), ACTION_PUSH_BUTTON);
  CActionPushButton back(&bm_);
  ASSERT_EQ(back.readVHB(out.get()), ED_TRUE);
  EXPECT_EQ(back.getHandType(), RIGHT_HAND);
  EXPECT_EQ(back.getButtonOffset(), 12.5);
  EXPECT_EQ(back.getButtonName(), "Knob");

  tAutonomBehaviour r{};
  r.action_type = ACTION_PUSH_BUTTON;
  CActionPushButton rec(&bm_);
  EXPECT_EQ(rec.setVHB(&r), ED_FALSE);  // no name
  // The field is a plain char*, hence the cast. It points at a literal, so this record must never
  // be passed to KVAutonomFreeBehaviour; only the one filled by getCIData is.
  r.data.push_button.button_name = const_cast<char*>("Knob");
  r.data.push_button.offset = 3.5;
  r.data.push_button.hand = LEFT_HAND;
  ASSERT_EQ(rec.setVHB(&r), ED_TRUE);
  tAutonomBehaviour o{};
  ASSERT_EQ(rec.getCIData(&o), ED_TRUE);
  EXPECT_STREQ(o.data.push_button.button_name, "Knob");
  EXPECT_EQ(o.data.push_button.offset, 3.5);
  EXPECT_EQ(o.data.push_button.hand, LEFT_HAND);
  // Comes after the checks, as they still read the name held in the record.
  KVAutonomFreeBehaviour(&o);
  std::unique_ptr<CAction> made(MakeAction(ACTION_PUSH_BUTTON, &bm_));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->getType().getValue(), ACTION_PUSH_BUTTON);
}

}  // namespace push_button_action_test
