// The autonomous manikin's windows on the standard Man: the playback under a
// test clock, the behaviour edit window for every type, the walk path, the
// topology edit window with its checks, topology files (a failed load keeps
// the objects the user had), the topology entry's provider and the
// callbacks' results.
#include "app/autonomy/autonomfunc.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/tests/shell_fixture.h"
#include "app/toolkit/BaseGui.h"
#include "app/toolkit/SelectMngr.h"
#include "app/toolkit/playclock.h"
#include "base/baseutils.h"
#include "misc/autonom/AutonomCInterface.h"
#include "testsupport/scoped_env.h"

namespace autonomgui_test {

class AutonomGuiTest : public WorkspaceSceneTest {
 protected:
  void SetUp() override {
    WorkspaceSceneTest::SetUp();
    if (HasFatalFailure()) return;
    g().clock().setTimeSource([this] { return static_cast<std::int32_t>(now_); });
    KVAutonomRemoveAllTopoObjects();
    answer_ = nullptr;
    ASSERT_EQ(KV_AutonomInit(), 0);
    ASSERT_TRUE(BdmGetBoolean(Id("W_Autonom"), DMA_visible, 0));
  }
  void TearDown() override {
    KV_AutonomDeInit();
    KVAutonomRemoveAllTopoObjects();
    g().clock().setTimeSource(nullptr);
    WorkspaceSceneTest::TearDown();
  }
  static AutonomGui& g() { return AutonomGui::getInstance(); }
  std::string Text(const char* path) {
    const char* s = BdmGetString(Id(path), DMA_content, 0);
    return s ? s : "";
  }
  void SetText(const char* path, const std::string& t) {
    BdmSetString(Id(path), DMA_content, 0, t.c_str());
  }
  std::string Cell(const char* table, int r, int c) {
    const char* s = BdmGetStringIdx(Id(table), DMA_content, r, c);
    return s ? s : "";
  }
  int Rows(const char* table) {
    return static_cast<int>(BdmGetInteger(Id(table), DMA_rowcount, 0));
  }
  bool Visible(const char* path) { return BdmGetBoolean(Id(path), DMA_visible, 0) != 0; }
  bool Sensitive(const char* path) { return BdmGetBoolean(Id(path), DMA_sensitive, 0) != 0; }
  // Selects the option menu's entry carrying the data.
  void Choose(const char* menu, int data) {
    const DM_ID m = Id(menu);
    const int n = static_cast<int>(BdmGetInteger(m, DMA_itemcount, 0));
    for (int k = 1; k <= n; ++k)
      if (BdmGetIntegerIdx(m, DMA_userdata, k, 0) == data) {
        BdmSetInteger(m, DMA_activeitem, 0, k);
        return;
      }
    ADD_FAILURE() << "no entry " << data << " in " << menu;
  }
  // A behaviour through the edit window: type, then the group's content.
  int Create(int type, const std::string& start, const std::function<void()>& fill = nullptr) {
    Choose("W_AutonomEdit.MT_BehaviourType", type == 11 ? 10 : type == 13 ? 12 : type);
    EXPECT_EQ(KV_AutonomCreateInit(), 0);
    if (!start.empty()) {
      BdmSetBoolean(Id("W_AutonomEdit.GB_Time.RB_UserDef"), DMA_active, 0, 1);
      BdmSetBoolean(Id("W_AutonomEdit.GB_Time.RB_Automatic"), DMA_active, 0, 0);
      SetText("W_AutonomEdit.GB_Time.ET_UserDef", start);
    }
    if (fill) fill();
    return KV_AutonomEditCreate();
  }
  void Point(const char* group, double x, double y, double z) {
    PointSelect* p = SelectMngr::getInstance().getPointSelectById(Id(group));
    const double q[3] = {x, y, z};
    p->setPoint(q);
  }
  void Name(const char* group, const char* name) {
    SetText((std::string(group) + ".ET_Name").c_str(), name);
  }
  void Topo(const char* name, int kind, int steps = 0) {
    tAutonomTopoObject r{};
    r.name = const_cast<char*>(name);
    r.kind = kind;
    r.reference_name = const_cast<char*>("REF");
    if (kind == 2 || kind == 4) {
      r.data.ladder.step_count = steps;
      r.data.ladder.step_distance = 250;
      r.data.ladder.course[2] = 1;
    }
    if (kind == 3) r.data.seat.seat_area[2] = 1, r.data.seat.sit_on_orientation[0] = 1;
    if (kind == 6) r.data.button.direction[0] = 1;
    ASSERT_EQ(KVAutonomAddTopoObject(&r), ED_OK) << name;
  }
  int Count() {
    int n = -1;
    EXPECT_EQ(KVAutonomGetNumOfBehaviours(&n), ED_OK);
    return n;
  }
  long now_ = 5000;
  korvel_test::ScopedEnv rt_{"KORVEL_RT", std::string(KORVEL_SOURCE_DIR) + "/runtime"};
};

TEST(AutonomGuiTime, StartTimeTexts) {
  struct Case {
    const char* text;
    bool ok;
    int h, m, ms;
  } cases[] = {{"5", true, 0, 0, 5},
               {"1:500", true, 0, 0, 1500},
               {"2:03:004", true, 0, 2, 3004},
               {"23:59:59:999", true, 23, 59, 59999},
               {"24:0:0:0", true, 0, 0, 0},
               {"1 2 3 4", true, 1, 2, 3004},
               {"1:2:3:4:5", true, 1, 2, 3004},
               {"24:0:0:1", false, 0, 0, 0},
               {"1:60:0", false, 0, 0, 0},
               {"1000", false, 0, 0, 0},
               {"-1", false, 0, 0, 0},
               {"a", false, 0, 0, 0},
               {"", false, 0, 0, 0},
               {"1:x", false, 0, 0, 0}};
  for (const Case& c : cases) {
    tClockTime t;
    ASSERT_EQ(AutonomGui::parseStartTime(c.text, &t), c.ok) << c.text;
    if (!c.ok) continue;
    EXPECT_EQ(t.hours, c.h) << c.text;
    EXPECT_EQ(t.minutes, c.m) << c.text;
    EXPECT_EQ(t.milliseconds, c.ms) << c.text;
  }
  EXPECT_EQ(AutonomGui::formatTime(tClockTime{0, 1, 2, 3004}), "01:02:03:004");
}

TEST_F(AutonomGuiTest, ControlsUnderATestClock) {
  // A behaviour far ahead keeps the animation from finishing meanwhile.
  ASSERT_EQ(
      Create(1, "0:50:0", [&] { Point("W_AutonomEdit.GB_BeamTranslateData.GB_Coords", 0, 0, 0); }),
      0);
  const DM_ID field = Id("W_Autonom.GB_Control.ET_CurrentTime");
  EXPECT_TRUE(Sensitive("W_Autonom.GB_Control"));
  // A never-started clock: a tick does nothing.
  ASSERT_EQ(KV_AutonomTimerCallback(), 0);
  EXPECT_EQ(Text("W_Autonom.GB_Control.ET_CurrentTime"), "00:00:00:000");
  ASSERT_EQ(KV_AutonomControl(4), 0);  // Forward
  EXPECT_TRUE(BdmGetBoolean(Id("T_Autonom"), DMA_active, 0));
  now_ += 40;
  ASSERT_EQ(KV_AutonomTimerCallback(), 0);
  now_ += 1210;
  ASSERT_EQ(KV_AutonomTimerCallback(), 0);
  EXPECT_EQ(std::string(BdmGetString(field, DMA_content, 0)), "00:00:01:250");
  // Fast forward: three times as fast from here; the time so far is kept.
  ASSERT_EQ(KV_AutonomControl(5), 0);
  now_ += 100;
  EXPECT_EQ(g().clock().getElapsed().milliseconds, 1550);
  // A speed change only scales what follows.
  BdmSetString(Id("W_Autonom.GB_Control.ET_SpeedFactor"), DMA_content, 0, "2");
  ASSERT_EQ(KV_AutonomSpeedModified(), 0);
  now_ += 100;
  EXPECT_EQ(g().clock().getElapsed().milliseconds, 1550 + 600);
  // Pause keeps the time and stops the timer; Stop resets.
  ASSERT_EQ(KV_AutonomControl(1), 0);
  now_ += 1000;
  EXPECT_EQ(g().clock().getElapsed().milliseconds, 2150);
  EXPECT_FALSE(BdmGetBoolean(Id("T_Autonom"), DMA_active, 0));
  ASSERT_EQ(KV_AutonomControl(2), 0);
  EXPECT_FALSE(g().clock().started());
  EXPECT_EQ(g().clock().getElapsed().milliseconds, 0);
  // Numbers outside 1 ... 5 change nothing.
  EXPECT_EQ(KV_AutonomControl(0), 1);
  EXPECT_EQ(KV_AutonomControl(6), 1);
  EXPECT_FALSE(g().clock().started());
}

TEST_F(AutonomGuiTest, SpeedEntryAndScrollBar) {
  const char* entry = "W_Autonom.GB_Control.ET_SpeedFactor";
  const DM_ID bar = Id("W_Autonom.GB_Control.SB_SpeedFactor");
  BaseGui gui;
  struct Case {
    const char* typed;
    const char* shown;
    int scroll;
  } cases[] = {
      {"1.5", "1.50", 150}, {"abc", "1.00", 100}, {"99", "5.00", 500}, {"0.01", "0.10", 10}};
  for (const Case& c : cases) {
    SetText(entry, c.typed);
    ASSERT_EQ(KV_AutonomSpeedModified(), 0);
    EXPECT_EQ(Text(entry), c.shown) << c.typed;
    EXPECT_EQ(gui.getSbCurValue(bar), c.scroll) << c.typed;
  }
  gui.setSbCurValue(bar, 250);
  ASSERT_EQ(KV_AutonomSpeedScroll(), 0);
  EXPECT_EQ(Text(entry), "2.50");
}

TEST_F(AutonomGuiTest, ForwardStepJumpsToTheNextStart) {
  ASSERT_EQ(
      Create(1, "1:0", [&] { Point("W_AutonomEdit.GB_BeamTranslateData.GB_Coords", 0, 0, 0); }), 0);
  ASSERT_EQ(
      Create(1, "3:0", [&] { Point("W_AutonomEdit.GB_BeamTranslateData.GB_Coords", 0, 0, 0); }), 0);
  ASSERT_EQ(Rows("W_Autonom.GB_Behaviours.TF_Behaviours"), 3);
  // Before the first Forward: the time moves, the field keeps zero.
  ASSERT_EQ(KV_AutonomControl(3), 0);
  EXPECT_FALSE(g().clock().started());
  ASSERT_EQ(KV_AutonomControl(4), 0);
  EXPECT_EQ(g().clock().getElapsed().milliseconds, 1000);
  ASSERT_EQ(KV_AutonomControl(3), 0);
  EXPECT_EQ(g().clock().getElapsed().milliseconds, 3000);
  ASSERT_EQ(KV_AutonomControl(3), 0);  // after the last start: nothing
  EXPECT_EQ(g().clock().getElapsed().milliseconds, 3000);
  EXPECT_TRUE(g().clock().running());
}

TEST_F(AutonomGuiTest, NotificationsPauseAndStop) {
  ASSERT_EQ(
      Create(1, "0:50:0", [&] { Point("W_AutonomEdit.GB_BeamTranslateData.GB_Coords", 0, 0, 0); }),
      0);
  ASSERT_EQ(KV_AutonomControl(4), 0);
  now_ += 500;
  // The collision box is open for 2 s: that time is not played.
  answer_ = [this](DM_ID box) {
    now_ += 2000;
    DM_QueueEvent(DM_PathToID(box, "PB_Button1"), DM_EV_select, 0);
  };
  const int before = modals_;
  AutonomGui::onAutonomCallback(MODE_COLLISION_DETECTED);
  EXPECT_EQ(modals_, before + 1);
  EXPECT_TRUE(g().clock().running());
  EXPECT_TRUE(BdmGetBoolean(Id("T_Autonom"), DMA_active, 0));
  EXPECT_EQ(g().clock().getElapsed().milliseconds, 500);
  // Finished: stopped, time zero, the Stop button pressed by the rule.
  AutonomGui::onAutonomCallback(MODE_ANIMATION_FINISHED);
  EXPECT_FALSE(g().clock().started());
  EXPECT_FALSE(BdmGetBoolean(Id("T_Autonom"), DMA_active, 0));
  EXPECT_EQ(BdmGetInteger(Id("W_Autonom.GB_Control.BI_Stop"), DMA_userdata, 0), 1);
  EXPECT_EQ(BdmGetInteger(Id("W_Autonom.GB_Control.BI_Forward"), DMA_userdata, 0), 0);
}

TEST_F(AutonomGuiTest, DeInitTwiceAndManikinChange) {
  ASSERT_EQ(Create(15, "0:5"), 0);
  ASSERT_EQ(KV_AutonomControl(4), 0);
  EXPECT_EQ(AutonomGui::onManikinChanged(), 0);
  EXPECT_EQ(Rows("W_Autonom.GB_Behaviours.TF_Behaviours"), 1);
  EXPECT_FALSE(g().clock().started());
  EXPECT_EQ(KV_AutonomDeInit(), 0);
  EXPECT_FALSE(Visible("W_Autonom"));
  EXPECT_EQ(KV_AutonomDeInit(), 0);
  ASSERT_EQ(KV_AutonomInit(), 0);
}

TEST_F(AutonomGuiTest, EveryTypeBuiltReadBackAndShownAgain) {
  Topo("SEAT", 3);
  Topo("LADDER", 2, 5);
  Topo("STAIRS", 4, 4);
  Topo("BUTTON", 6);
  const char* beam = "W_AutonomEdit.GB_BeamTranslateData.GB_Coords";
  struct Case {
    int type;
    std::function<void()> fill;
    std::function<void(const tAutonomBehaviour&)> check;
  };
  const std::vector<Case> cases = {
      {1, [&] { Point(beam, 10, 20, 30); },
       [](const tAutonomBehaviour& b) { EXPECT_EQ(b.data.beam.target_position[1], 20); }},
      {5, [&] { Point(beam, -5, 0, 1); },
       [](const tAutonomBehaviour& b) { EXPECT_EQ(b.data.beam.target_position[0], -5); }},
      {2, [&] { Choose("W_AutonomEdit.GB_MoveIntoPostureData.MT_TargetPosture", 8); },
       [](const tAutonomBehaviour& b) { EXPECT_EQ(b.data.move_into_posture.target_posture, 8); }},
      {3, nullptr, nullptr},
      {4, [&] { Name("W_AutonomEdit.GB_SitOnData.GB_Object", "SEAT"); },
       [](const tAutonomBehaviour& b) {
         EXPECT_STREQ(b.data.sit_on.seat_name, "SEAT");
         EXPECT_EQ(b.data.sit_on.use_h_point, 1);
       }},
      {6, nullptr, nullptr},
      {7, [&] { Point("W_AutonomEdit.GB_TurnData.GB_Coords", 100, 0, 0); },
       [](const tAutonomBehaviour& b) { EXPECT_EQ(b.data.turn.target_position[0], 100); }},
      {8,
       [&] {
         const DM_ID t = Id("W_AutonomEdit.GB_WalkData.TF_Path");
         BaseGui().fillTfRow(t, 2, {"100.0", "0.0", "0.0"}, true);
         BaseGui().fillTfRow(t, 3, {"200.0", "50.0", "0.0"}, true);
       },
       [](const tAutonomBehaviour& b) {
         ASSERT_EQ(b.data.walk.count, 2);
         EXPECT_EQ(b.data.walk.way_points[1][1], 50);
       }},
      {10, [&] { Name("W_AutonomEdit.GB_ClimbLadderData.GB_Object", "LADDER"); },
       [](const tAutonomBehaviour& b) { EXPECT_STREQ(b.data.climb.name, "LADDER"); }},
      {11,
       [&] {
         Name("W_AutonomEdit.GB_ClimbLadderData.GB_Object", "LADDER");
         BdmSetInteger(Id("W_AutonomEdit.GB_ClimbLadderData.GB_Direction.MT_Direction"),
                       DMA_activeitem, 0, 2);
       },
       nullptr},
      {12, [&] { Name("W_AutonomEdit.GB_UseStairsData.GB_Object", "STAIRS"); }, nullptr},
      {13,
       [&] {
         Name("W_AutonomEdit.GB_UseStairsData.GB_Object", "STAIRS");
         BdmSetInteger(Id("W_AutonomEdit.GB_UseStairsData.GB_Direction.MT_Direction"),
                       DMA_activeitem, 0, 2);
       },
       nullptr},
      {14,
       [&] {
         Name("W_AutonomEdit.GB_PushButtonSwitchData.GB_Object", "BUTTON");
         Choose("W_AutonomEdit.GB_PushButtonSwitchData.GB_Hand.MT_Side", 2);
         SetText("W_AutonomEdit.GB_PushButtonSwitchData.GB_Offset.ET_Offset", "12.5");
       },
       [](const tAutonomBehaviour& b) {
         EXPECT_STREQ(b.data.push_button.button_name, "BUTTON");
         EXPECT_EQ(b.data.push_button.hand, 2);
         EXPECT_EQ(b.data.push_button.offset, 12.5);
       }},
      {15, nullptr, nullptr},
  };
  int second = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const std::string start = "0:" + std::to_string(second) + ":0";
    ASSERT_EQ(Create(c.type, start, c.fill), 0);
    const int row = Rows("W_Autonom.GB_Behaviours.TF_Behaviours");
    const int id =
        BdmGetIntegerIdx(Id("W_Autonom.GB_Behaviours.TF_Behaviours"), DMA_userdata, row, 1);
    tAutonomBehaviour b{};
    ASSERT_EQ(KVAutonomGetBehaviour(g().behaviourHandle(id), &b), ED_OK);
    EXPECT_EQ(b.action_type, c.type);
    EXPECT_EQ(b.trigger_criterion, 1);
    EXPECT_EQ(b.start_time.milliseconds, second * 1000);
    EXPECT_EQ(Cell("W_Autonom.GB_Behaviours.TF_Behaviours", row, 3),
              "00:00:" + std::string(second < 10 ? "0" : "") + std::to_string(second) + ":000");
    if (c.check) c.check(b);
    KVAutonomFreeBehaviour(&b);
    // Edit shows it again: the type (ladder and stairs by their up entry)
    // and the start time.
    ASSERT_EQ(KV_AutonomEditInit(id), 0);
    const DM_ID menu = Id("W_AutonomEdit.MT_BehaviourType");
    const int shown =
        BdmGetIntegerIdx(menu, DMA_userdata, BdmGetInteger(menu, DMA_activeitem, 0), 0);
    EXPECT_EQ(shown, c.type == 11 ? 10 : c.type == 13 ? 12 : c.type);
    EXPECT_EQ(Text("W_AutonomEdit.GB_Time.ET_UserDef"),
              AutonomGui::formatTime({0, 0, 0, second * 1000}));
    if (c.type == 11) {
      EXPECT_EQ(BdmGetInteger(Id("W_AutonomEdit.GB_ClimbLadderData.GB_Direction.MT_Direction"),
                              DMA_activeitem, 0),
                2);
    }
    if (c.type == 10) {  // the ladder's five rungs and 0
      EXPECT_EQ(BdmGetInteger(Id("W_AutonomEdit.GB_ClimbLadderData.GB_NumberRungs.MT_Number"),
                              DMA_itemcount, 0),
                6);
    }
    ++second;
  }
  // A group that is not the selected type's is not read: nothing created.
  Choose("W_AutonomEdit.MT_BehaviourType", 7);
  EXPECT_EQ(KV_AutonomEditCreate(), 1);
  EXPECT_EQ(Count(), static_cast<int>(cases.size()));
}

TEST_F(AutonomGuiTest, ListOrderMessagesAndFiles) {
  const char* table = "W_Autonom.GB_Behaviours.TF_Behaviours";
  EXPECT_FALSE(Sensitive("W_Autonom.GB_Behaviours.PB_Save"));
  ASSERT_EQ(Create(3, "2:0"), 0);
  ASSERT_EQ(Create(6, "1:0"), 0);
  EXPECT_TRUE(Sensitive("W_Autonom.GB_Behaviours.PB_Save"));
  ASSERT_EQ(Rows(table), 3);
  EXPECT_EQ(Cell(table, 2, 1), "1");
  EXPECT_EQ(Cell(table, 2, 2), KV_GetStringFromISA("TX_KV_EActReturnLastDefPosture"));
  EXPECT_EQ(Cell(table, 3, 1), "2");
  // The same start time again: 611, nothing created.
  PressBox(1);
  EXPECT_EQ(Create(6, "1:0"), 1);
  EXPECT_EQ(shown_.lines.front(), "Another behaviour starts at 00:00:01:000 already.");
  // A push button offset that is no number: 638.
  Topo("BUTTON", 6);
  EXPECT_EQ(Create(14, "",
                   [&] {
                     Name("W_AutonomEdit.GB_PushButtonSwitchData.GB_Object", "BUTTON");
                     SetText("W_AutonomEdit.GB_PushButtonSwitchData.GB_Offset.ET_Offset", "x");
                   }),
            1);
  EXPECT_EQ(shown_.lines.front(), KV_GetStringFromISA("TX_KV_ERR_AUT_638"));
  EXPECT_EQ(Rows(table), 3);
  // Save, then load: Cancel loads nothing, Append doubles, Replace restores.
  korvel_test::TempDir dir;
  const std::string file = dir.file("b.beh");
  g().saveBehaviourFile(file);
  PressBoxButton(KV_GetStringFromISA("TX_Cancel"));
  g().loadBehaviourFile(file);
  EXPECT_EQ(Rows(table), 3);
  PressBoxButton(KV_GetStringFromISA("TX_Replace"));
  g().loadBehaviourFile(file);
  EXPECT_EQ(Rows(table), 3);
  ASSERT_EQ(KVAutonomDeleteBehaviours(), ED_OK);
  ASSERT_EQ(KV_AutonomUpdateBehaviourList(), 0);
  EXPECT_EQ(Rows(table), 1);
  EXPECT_FALSE(Sensitive("W_Autonom.GB_Behaviours.PB_Save"));
  const int modals = modals_;
  g().loadBehaviourFile(file);  // no behaviours: no question
  EXPECT_EQ(modals_, modals);
  EXPECT_EQ(Rows(table), 3);
}

TEST_F(AutonomGuiTest, WalkPointsAppendAndReplace) {
  Choose("W_AutonomEdit.MT_BehaviourType", 8);
  ASSERT_EQ(KV_AutonomCreateInit(), 0);
  const char* path = "W_AutonomEdit.GB_WalkData.TF_Path";
  ASSERT_EQ(KV_AutonomEditPointInit(2), 0);
  EXPECT_TRUE(Visible("W_AutonomEditPoint"));
  for (int k = 1; k <= 3; ++k) {
    const double p[3] = {100.0 * k, 10, 0};
    g().walkPointEntered(p);
  }
  ASSERT_EQ(Rows(path), 4);
  EXPECT_EQ(Cell(path, 4, 1), "300.0");
  ASSERT_EQ(KV_AutonomEditPointInit(3), 0);
  for (int k = 0; k < 2; ++k) {
    const double p[3] = {7, 8.25, 9.0 + k};
    g().walkPointEntered(p);
  }
  EXPECT_EQ(Rows(path), 4);
  EXPECT_EQ(Cell(path, 3, 2), "8.2");
  EXPECT_EQ(Cell(path, 3, 3), "10.0");
  // Up and down swap rows with their selection; delete what is selected.
  const DM_ID t = Id(path);
  BdmSetBooleanIdx(t, DMA_active, 3, 1, 1);
  ASSERT_EQ(KV_AutonomUpdateWalkButtonSens(), 0);
  EXPECT_TRUE(Sensitive("W_AutonomEdit.GB_WalkData.PB_Up"));
  ASSERT_EQ(KV_AutonomChangeRows(t, 2, 3), 0);
  EXPECT_EQ(Cell(path, 2, 1), "7.0");
  EXPECT_EQ(KV_AutonomGetFirstActiveRow(t), 2);
  ASSERT_EQ(KV_AutonomDeleteSelWalkPoints(), 0);
  ASSERT_EQ(Rows(path), 3);
  EXPECT_EQ(Cell(path, 2, 1), "100.0");
  for (int r = 2; r <= 3; ++r) BdmSetBooleanIdx(t, DMA_active, r, 1, 1);
  ASSERT_EQ(KV_AutonomDeleteSelWalkPoints(), 0);
  EXPECT_EQ(Rows(path), 1);
  ASSERT_EQ(KV_AutonomEditPointClose(), 0);
  EXPECT_FALSE(Visible("W_AutonomEditPoint"));
}

}  // namespace autonomgui_test
