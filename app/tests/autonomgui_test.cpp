// The autonomous manikin's windows on the standard Man: the playback under a
// test clock, the behaviour edit window for every type, the walk path, the
// topology edit window with its checks, topology files (a failed load keeps
// the objects the user had), the topology entry's provider and the
// callbacks' results.
#include "app/autonomy/autonomfunc.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/geometry/topoindname.h"
#include "app/tests/shell_fixture.h"
#include "app/toolkit/BaseGui.h"
#include "app/toolkit/SelectMngr.h"
#include "app/toolkit/playclock.h"
#include "base/baseutils.h"
#include "misc/autonom/AutonomCInterface.h"
#include "testsupport/scoped_env.h"

namespace autonomgui_test {

// Fixture for the behaviour and playback windows. A case starts with the window open, no topology
// objects in the core and a playback clock that reads now_, so time passes only when the case adds
// to now_. The helpers address dialog objects by path and act on the attributes a user's input
// would change; the case then calls the callback itself.
class AutonomGuiTest : public WorkspaceSceneTest {
 protected:
  void SetUp() override {
    WorkspaceSceneTest::SetUp();
    // An ASSERT in the base's SetUp leaves only that function, so without this check a failed
    // start would go on into a dialog that may not be there.
    if (HasFatalFailure()) return;
    // The lambda holds this, while the clock belongs to the AutonomGui instance, which outlives
    // the fixture. TearDown therefore has to take the source away again.
    g().clock().setTimeSource([this] { return static_cast<std::int32_t>(now_); });
    // The core's object functions take no handle: objects left by an earlier case would show up in
    // this one's lists and counts.
    KVAutonomRemoveAllTopoObjects();
    // No answer for message boxes is prepared; a case that expects a box sets its own before the
    // box can open.
    answer_ = nullptr;
    ASSERT_EQ(KV_AutonomInit(), 0);
    ASSERT_TRUE(BdmGetBoolean(Id("W_Autonom"), DMA_visible, 0));
  }
  void TearDown() override {
    // The system is shut down before its objects are removed and before the clock loses its
    // source, so nothing plays on with half of its surroundings gone. Calling it after a case that
    // has already shut down is fine, since a second KV_AutonomDeInit returns 0 as well.
    KV_AutonomDeInit();
    KVAutonomRemoveAllTopoObjects();
    g().clock().setTimeSource(nullptr);
    // The next case loads the dialog anew.
    g().forgetDialog();
    WorkspaceSceneTest::TearDown();
  }
  static AutonomGui& g() { return AutonomGui::getInstance(); }
  // A null content reads as an empty string, so an empty field and one without content compare
  // alike.
  std::string Text(const char* path) {
    const char* s = BdmGetString(Id(path), DMA_content, 0);
    return s ? s : "";
  }
  void SetText(const char* path, const std::string& t) {
    BdmSetString(Id(path), DMA_content, 0, t.c_str());
  }
  // Rows and columns count from 1 and row 1 is the heading, so the first entry of a list is in row
  // 2.
  std::string Cell(const char* table, int r, int c) {
    const char* s = BdmGetStringIdx(Id(table), DMA_content, r, c);
    return s ? s : "";
  }
  // The heading row is included: an empty list has 1 row, a list of two behaviours has 3.
  int Rows(const char* table) {
    return static_cast<int>(BdmGetInteger(Id(table), DMA_rowcount, 0));
  }
  bool Visible(const char* path) { return BdmGetBoolean(Id(path), DMA_visible, 0) != 0; }
  bool Sensitive(const char* path) { return BdmGetBoolean(Id(path), DMA_sensitive, 0) != 0; }
  // Selects the option menu's entry carrying the data.
  void Choose(const char* menu, int data) {
    const DM_ID m = Id(menu);
    const int n = static_cast<int>(BdmGetInteger(m, DMA_itemcount, 0));
    // Menu entries count from 1, hence the loop up to and including n. Searching by the data keeps
    // the cases independent of the order of the entries.
    for (int k = 1; k <= n; ++k)
      if (BdmGetIntegerIdx(m, DMA_userdata, k, 0) == data) {
        BdmSetInteger(m, DMA_activeitem, 0, k);
        return;
      }
    // This records a failure but does not end the case; the menu keeps the entry it had.
    ADD_FAILURE() << "no entry " << data << " in " << menu;
  }
  // A behaviour through the edit window: type, then the group's content.
  int Create(int type, const std::string& start, const std::function<void()>& fill = nullptr) {
    // Ladder and stairs have one menu entry for both directions, so type 11 selects entry 10 and
    // type 13 entry 12. The caller's fill then sets item 2 in the group's direction menu, which
    // turns the result into 11 or 13.
    Choose("W_AutonomEdit.MT_BehaviourType", type == 11 ? 10 : type == 13 ? 12 : type);
    EXPECT_EQ(KV_AutonomCreateInit(), 0);
    // With an empty start the time group stays as KV_AutonomCreateInit left it. The end-to-end
    // case uses this to have its behaviours placed one after the other without typing a time.
    if (!start.empty()) {
      // Both radio buttons are set, so the choice does not depend on one button switching the
      // other off when attributes are set by program.
      BdmSetBoolean(Id("W_AutonomEdit.GB_Time.RB_UserDef"), DMA_active, 0, 1);
      BdmSetBoolean(Id("W_AutonomEdit.GB_Time.RB_Automatic"), DMA_active, 0, 0);
      SetText("W_AutonomEdit.GB_Time.ET_UserDef", start);
    }
    // The content is filled in only after KV_AutonomCreateInit, so the initialisation cannot
    // overwrite it.
    if (fill) fill();
    // Returns 0 for a created behaviour and 1 for a refused one; the cases check for both.
    return KV_AutonomEditCreate();
  }
  // The coordinates go in through the group's PointSelect, found by the group's id, and not
  // through the single text fields.
  void Point(const char* group, double x, double y, double z) {
    PointSelect* p = SelectMngr::getInstance().getPointSelectById(Id(group));
    const double q[3] = {x, y, z};
    p->setPoint(q);
  }
  void Name(const char* group, const char* name) {
    SetText((std::string(group) + ".ET_Name").c_str(), name);
  }
  // Puts an object straight into the core without the topology window, so the behaviour cases do
  // not depend on that window's checks. Kinds as used here: 1 floor, 2 ladder, 3 seat, 4 stairs, 5
  // step, 6 push button.
  void Topo(const char* name, int kind, int steps = 0) {
    // The empty braces zero the record, so names and links that are not set below are null.
    tAutonomTopoObject r{};
    // The record's names are plain char*, hence the casts. The literals behind them must not be
    // written to.
    r.name = const_cast<char*>(name);
    r.kind = kind;
    r.reference_name = const_cast<char*>("REF");
    // Ladder and stairs share the record's ladder part; steps has a meaning for these two kinds
    // only.
    if (kind == 2 || kind == 4) {
      r.data.ladder.step_count = steps;
      r.data.ladder.step_distance = 250;
      r.data.ladder.course[2] = 1;
    }
    // The comma joins both assignments into one statement, so both depend on the condition. The
    // seat's normal points along z and the sitting direction along x, at right angles to each
    // other.
    if (kind == 3) r.data.seat.seat_area[2] = 1, r.data.seat.sit_on_orientation[0] = 1;
    if (kind == 6) r.data.button.direction[0] = 1;
    // In a helper, ASSERT leaves only the helper. A case goes on after a failed Topo and will fail
    // again where it names the object.
    ASSERT_EQ(KVAutonomAddTopoObject(&r), ED_OK) << name;
  }
  int Count() {
    // Starting from -1 keeps a call that fills in nothing from looking like an empty list.
    int n = -1;
    EXPECT_EQ(KVAutonomGetNumOfBehaviours(&n), ED_OK);
    return n;
  }
  // The time source's reading in milliseconds. It does not start at zero, so a playback time taken
  // from the raw reading instead of the difference would be off by 5000.
  long now_ = 5000;
  // A member and not a line in SetUp: the variable is set before SetUp loads anything and stays
  // set until TearDown is through.
  korvel_test::ScopedEnv rt_{"KORVEL_RT", std::string(KORVEL_SOURCE_DIR) + "/runtime"};
};

// The numbers are read from the right: milliseconds, seconds, minutes, hours. Seconds end up in
// the milliseconds member, so 2:03:004 gives 2 minutes and 3 * 1000 + 4 = 3004. Colons and spaces
// both separate, and a fifth number is ignored. 24:0:0:0 becomes zero, but one millisecond more is
// refused. No dialog is needed, hence no fixture.
TEST(AutonomGuiTime, StartTimeTexts) {
  struct Case {
    const char* text;
    // When this is false the three numbers after it are not looked at.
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
    // After a refused text t holds nothing that may be read.
    if (!c.ok) continue;
    EXPECT_EQ(t.hours, c.h) << c.text;
    EXPECT_EQ(t.minutes, c.m) << c.text;
    EXPECT_EQ(t.milliseconds, c.ms) << c.text;
  }
  // Hours are the struct's second member. The 3004 milliseconds are split again into 03 and 004.
  EXPECT_EQ(AutonomGui::formatTime(tClockTime{0, 1, 2, 3004}), "01:02:03:004");
}

// One run through the control numbers: 4 forward, 5 fast forward, 1 pause, 2 stop. The expected
// times add up from piece to piece: 1250, then 300 more, then 600 more.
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
  // The two advances together make 40 + 1210 = 1250 ms at normal speed, which the field shows as
  // 00:00:01:250.
  now_ += 40;
  ASSERT_EQ(KV_AutonomTimerCallback(), 0);
  now_ += 1210;
  ASSERT_EQ(KV_AutonomTimerCallback(), 0);
  EXPECT_EQ(std::string(BdmGetString(field, DMA_content, 0)), "00:00:01:250");
  // Fast forward: three times as fast from here; the time so far is kept.
  ASSERT_EQ(KV_AutonomControl(5), 0);
  // 100 ms of real time count three times: 1250 + 300 = 1550.
  now_ += 100;
  EXPECT_EQ(g().clock().getElapsed().milliseconds, 1550);
  // A speed change only scales what follows.
  BdmSetString(Id("W_Autonom.GB_Control.ET_SpeedFactor"), DMA_content, 0, "2");
  ASSERT_EQ(KV_AutonomSpeedModified(), 0);
  // Fast forward is still on, so the factor 2 multiplies with its 3: 100 * 3 * 2 = 600 on top of
  // the 1550 reached before.
  now_ += 100;
  EXPECT_EQ(g().clock().getElapsed().milliseconds, 1550 + 600);
  // Pause keeps the time and stops the timer; Stop resets.
  ASSERT_EQ(KV_AutonomControl(1), 0);
  // Real time goes on during the pause, yet none of this second may appear in the 2150.
  now_ += 1000;
  EXPECT_EQ(g().clock().getElapsed().milliseconds, 2150);
  EXPECT_FALSE(BdmGetBoolean(Id("T_Autonom"), DMA_active, 0));
  ASSERT_EQ(KV_AutonomControl(2), 0);
  // Stop differs from pause in that the clock counts as never started, and its time is back at
  // zero.
  EXPECT_FALSE(g().clock().started());
  EXPECT_EQ(g().clock().getElapsed().milliseconds, 0);
  // Numbers outside 1 ... 5 change nothing.
  EXPECT_EQ(KV_AutonomControl(0), 1);
  EXPECT_EQ(KV_AutonomControl(6), 1);
  EXPECT_FALSE(g().clock().started());
}

// The dialog's timer drives the ticks; a Stop press queued meanwhile is
// handled inside the tick, before the clock is read.
TEST_F(AutonomGuiTest, TheDialogTimerDrivesTheTicks) {
  // Lambdas without captures convert to the plain function pointers this table needs, which is why
  // they call the free functions. As a static the table outlives the case, whatever the dialog
  // keeps of it.
  static const DM_FuncMap kTick[] = {
      {"KV_AutonomTimerCallback",
       [](DM_UInt, const DM_Value*, DM_Value*) -> DM_Boolean {
         KV_AutonomTimerCallback();
         return DM_TRUE;
       },
       nullptr},
      {"KV_AutonomControl",
       [](DM_UInt argc, const DM_Value* argv, DM_Value*) -> DM_Boolean {
         // A call without an argument becomes 0, which KV_AutonomControl refuses with 1 and which
         // changes nothing.
         KV_AutonomControl(argc > 0 ? static_cast<int>(argv[0].value.integer) : 0);
         return DM_TRUE;
       },
       nullptr}};
  DM_BindFunctions(kTick, 2, 0, 0, 0);
  ASSERT_EQ(
      Create(1, "0:50:0", [&] { Point("W_AutonomEdit.GB_BeamTranslateData.GB_Coords", 0, 0, 0); }),
      0);
  // Two clocks are in play from here: now_ feeds the playback time, Advance drives the dialog's
  // own timers. The switch comes before Forward, which activates T_Autonom.
  UseTestClock();
  ASSERT_EQ(KV_AutonomControl(4), 0);
  now_ += 400;
  // Advancing the dialog by 40 only makes the timer fire. The time shown is 400, since the tick
  // reads now_ and not the timer's interval.
  Advance(40);
  EXPECT_EQ(Text("W_Autonom.GB_Control.ET_CurrentTime"), "00:00:00:400");
  // The event is only queued here; nothing reacts until the tick below lets the dialog handle its
  // queue.
  ASSERT_TRUE(DM_QueueEvent(Id("W_Autonom.GB_Control.BI_Stop"), DM_EV_select, 0));
  now_ += 400;
  ASSERT_EQ(KV_AutonomTimerCallback(), 0);
  EXPECT_FALSE(g().clock().started());
  EXPECT_FALSE(BdmGetBoolean(Id("T_Autonom"), DMA_active, 0));
  // Had the tick read the clock before it handled the Stop press, the field would show 800. It
  // keeps the last time shown, although the clock itself is back at zero.
  EXPECT_EQ(Text("W_Autonom.GB_Control.ET_CurrentTime"), "00:00:00:400");
}

// Entry and scroll bar show the same factor, the bar in hundredths: 1.50 is 150. The factor is
// held between 0.10 and 5.00, and a text that is no number gives 1.00.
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
  // The other direction: the bar is moved and the entry has to follow, 250 giving 2.50.
  gui.setSbCurValue(bar, 250);
  ASSERT_EQ(KV_AutonomSpeedScroll(), 0);
  EXPECT_EQ(Text(entry), "2.50");
}

// now_ stands still in this case, so each change of the elapsed time comes from the step control,
// number 3, alone.
TEST_F(AutonomGuiTest, ForwardStepJumpsToTheNextStart) {
  ASSERT_EQ(
      Create(1, "1:0", [&] { Point("W_AutonomEdit.GB_BeamTranslateData.GB_Coords", 0, 0, 0); }), 0);
  ASSERT_EQ(
      Create(1, "3:0", [&] { Point("W_AutonomEdit.GB_BeamTranslateData.GB_Coords", 0, 0, 0); }), 0);
  // Two behaviours and the heading.
  ASSERT_EQ(Rows("W_Autonom.GB_Behaviours.TF_Behaviours"), 3);
  // Before the first Forward: the time moves, the field keeps zero.
  ASSERT_EQ(KV_AutonomControl(3), 0);
  // The step has moved the time to the first start without starting the clock. Forward then begins
  // at 1000 and not at zero.
  EXPECT_FALSE(g().clock().started());
  ASSERT_EQ(KV_AutonomControl(4), 0);
  EXPECT_EQ(g().clock().getElapsed().milliseconds, 1000);
  ASSERT_EQ(KV_AutonomControl(3), 0);
  // From 1000 the next later start is 3000; the start already reached is not taken again.
  EXPECT_EQ(g().clock().getElapsed().milliseconds, 3000);
  ASSERT_EQ(KV_AutonomControl(3), 0);  // after the last start: nothing
  EXPECT_EQ(g().clock().getElapsed().milliseconds, 3000);
  // A step without a later start leaves the playback running, it does not end it.
  EXPECT_TRUE(g().clock().running());
}

// The core's notifications are given by calling the callback directly, so no real collision is
// needed.
TEST_F(AutonomGuiTest, NotificationsPauseAndStop) {
  ASSERT_EQ(
      Create(1, "0:50:0", [&] { Point("W_AutonomEdit.GB_BeamTranslateData.GB_Coords", 0, 0, 0); }),
      0);
  ASSERT_EQ(KV_AutonomControl(4), 0);
  now_ += 500;
  // The collision box is open for 2 s: that time is not played.
  answer_ = [this](DM_ID box) {
    // Runs while the box is open: two seconds pass, then the button is pressed through the queue.
    // Without the pause around the box the elapsed time would be 2500 instead of 500.
    now_ += 2000;
    DM_QueueEvent(DM_PathToID(box, "PB_Button1"), DM_EV_select, 0);
  };
  const int before = modals_;
  AutonomGui::onAutonomCallback(MODE_COLLISION_DETECTED);
  EXPECT_EQ(modals_, before + 1);
  // After the box is closed the playback goes on by itself, with clock and timer both active
  // again.
  EXPECT_TRUE(g().clock().running());
  EXPECT_TRUE(BdmGetBoolean(Id("T_Autonom"), DMA_active, 0));
  EXPECT_EQ(g().clock().getElapsed().milliseconds, 500);
  // Finished: stopped, time zero, the Stop button pressed by the rule.
  AutonomGui::onAutonomCallback(MODE_ANIMATION_FINISHED);
  EXPECT_FALSE(g().clock().started());
  EXPECT_FALSE(BdmGetBoolean(Id("T_Autonom"), DMA_active, 0));
  // The buttons carry their pressed state as user data: 1 on Stop and 0 on Forward show that the
  // display has followed the stop that came from the core.
  EXPECT_EQ(BdmGetInteger(Id("W_Autonom.GB_Control.BI_Stop"), DMA_userdata, 0), 1);
  EXPECT_EQ(BdmGetInteger(Id("W_Autonom.GB_Control.BI_Forward"), DMA_userdata, 0), 0);
}

// Type 15 needs no content, so a start time is enough to have a behaviour in the list and a
// playback under way when the manikin changes.
TEST_F(AutonomGuiTest, DeInitTwiceAndManikinChange) {
  ASSERT_EQ(Create(15, "0:5"), 0);
  ASSERT_EQ(KV_AutonomControl(4), 0);
  EXPECT_EQ(AutonomGui::onManikinChanged(), 0);
  // Only the heading is left: the change drops the behaviours and stops the clock.
  EXPECT_EQ(Rows("W_Autonom.GB_Behaviours.TF_Behaviours"), 1);
  EXPECT_FALSE(g().clock().started());
  EXPECT_EQ(KV_AutonomDeInit(), 0);
  EXPECT_FALSE(Visible("W_Autonom"));
  // A second shutdown must succeed without doing harm, as TearDown calls it after cases that may
  // have shut down already.
  EXPECT_EQ(KV_AutonomDeInit(), 0);
  // Starting again after the double shutdown has to work too, and leaves TearDown a live system to
  // close.
  ASSERT_EQ(KV_AutonomInit(), 0);
}

// Each type goes the whole way: typed into the window, read back from the core, then shown in the
// window again. A new type needs an entry in the table below, with its content and what to check.
TEST_F(AutonomGuiTest, EveryTypeBuiltReadBackAndShownAgain) {
  // Behaviours that name an object need it to exist with the right kind, so one of each kind used
  // is added first.
  Topo("SEAT", 3);
  Topo("LADDER", 2, 5);
  Topo("STAIRS", 4, 4);
  Topo("BUTTON", 6);
  const char* beam = "W_AutonomEdit.GB_BeamTranslateData.GB_Coords";
  // A null fill means that the type has no content to enter; a null check leaves it at the checks
  // common to all types.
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
         // The fill does not touch this choice, so the 1 is what the window offers by itself.
         EXPECT_EQ(b.data.sit_on.use_h_point, 1);
       }},
      {6, nullptr, nullptr},
      {7, [&] { Point("W_AutonomEdit.GB_TurnData.GB_Coords", 100, 0, 0); },
       [](const tAutonomBehaviour& b) { EXPECT_EQ(b.data.turn.target_position[0], 100); }},
      {8,
       [&] {
         // Row 1 of the path table is the heading; the way points start in row 2. Row 3 therefore
         // comes back as way_points[1].
         const DM_ID t = Id("W_AutonomEdit.GB_WalkData.TF_Path");
         BaseGui().fillTfRow(t, 2, {"100.0", "0.0", "0.0"}, true);
         BaseGui().fillTfRow(t, 3, {"200.0", "50.0", "0.0"}, true);
       },
       [](const tAutonomBehaviour& b) {
         // Guards the index below. It leaves only this lambda, and the loop goes on.
         ASSERT_EQ(b.data.walk.count, 2);
         EXPECT_EQ(b.data.walk.way_points[1][1], 50);
       }},
      {10, [&] { Name("W_AutonomEdit.GB_ClimbLadderData.GB_Object", "LADDER"); },
       [](const tAutonomBehaviour& b) { EXPECT_STREQ(b.data.climb.name, "LADDER"); }},
      {11,
       [&] {
         Name("W_AutonomEdit.GB_ClimbLadderData.GB_Object", "LADDER");
         // Item 2 of the direction menu is what makes this a type 11; with the first item the same
         // entries would give type 10. The stairs below work the same way with 13 and 12.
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
  // Each behaviour gets its own second, as two may not start at the same time. The starts also
  // rise, and since the list is sorted by start, the newest behaviour is in the last row.
  int second = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // Reads as minute 0, the second, millisecond 0; the third case gets 0:3:0 and so 3000 ms.
    const std::string start = "0:" + std::to_string(second) + ":0";
    ASSERT_EQ(Create(c.type, start, c.fill), 0);
    const int row = Rows("W_Autonom.GB_Behaviours.TF_Behaviours");
    // The id in the row's user data is the list's own; behaviourHandle turns it into the handle
    // the core wants.
    const int id =
        BdmGetIntegerIdx(Id("W_Autonom.GB_Behaviours.TF_Behaviours"), DMA_userdata, row, 1);
    tAutonomBehaviour b{};
    ASSERT_EQ(KVAutonomGetBehaviour(g().behaviourHandle(id), &b), ED_OK);
    EXPECT_EQ(b.action_type, c.type);
    EXPECT_EQ(b.trigger_criterion, 1);
    EXPECT_EQ(b.start_time.milliseconds, second * 1000);
    // The leading zero is put in by hand below ten. With 14 cases the seconds stay under 60, so no
    // minute ever has to be carried.
    EXPECT_EQ(Cell("W_Autonom.GB_Behaviours.TF_Behaviours", row, 3),
              "00:00:" + std::string(second < 10 ? "0" : "") + std::to_string(second) + ":000");
    if (c.check) c.check(b);
    // The record's strings and way points go with it, so this has to come after the checks.
    KVAutonomFreeBehaviour(&b);
    // Edit shows it again: the type (ladder and stairs by their up entry)
    // and the start time.
    ASSERT_EQ(KV_AutonomEditInit(id), 0);
    const DM_ID menu = Id("W_AutonomEdit.MT_BehaviourType");
    // The active item is only a position; its user data gives the type to compare.
    const int shown =
        BdmGetIntegerIdx(menu, DMA_userdata, BdmGetInteger(menu, DMA_activeitem, 0), 0);
    EXPECT_EQ(shown, c.type == 11 ? 10 : c.type == 13 ? 12 : c.type);
    EXPECT_EQ(Text("W_AutonomEdit.GB_Time.ET_UserDef"),
              AutonomGui::formatTime({0, 0, 0, second * 1000}));
    if (c.type == 11) {
      // The shared menu entry does not tell up from down, so the direction has to be restored here
      // or applying the edit would turn the behaviour round.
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
  // One behaviour for each case: neither showing them for editing nor the refused creation has
  // added one.
  EXPECT_EQ(Count(), static_cast<int>(cases.size()));
}

TEST_F(AutonomGuiTest, ListOrderMessagesAndFiles) {
  const char* table = "W_Autonom.GB_Behaviours.TF_Behaviours";
  // There is nothing to save while the list is empty.
  EXPECT_FALSE(Sensitive("W_Autonom.GB_Behaviours.PB_Save"));
  // Created in the reverse order of their starts, so the row checks below can tell sorting by time
  // from sorting by creation.
  ASSERT_EQ(Create(3, "2:0"), 0);
  ASSERT_EQ(Create(6, "1:0"), 0);
  EXPECT_TRUE(Sensitive("W_Autonom.GB_Behaviours.PB_Save"));
  ASSERT_EQ(Rows(table), 3);
  // The first column numbers the rows as sorted, it does not keep the order of creation.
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
  // The file holds the two behaviours. The row counts below follow from that: 3 for one set with
  // the heading, 5 for two sets.
  const std::string file = dir.file("b.beh");
  g().saveBehaviourFile(file);
  PressBoxButton(KV_GetStringFromISA("TX_Cancel"));
  g().loadBehaviourFile(file);
  EXPECT_EQ(Rows(table), 3);
  PressBoxButton(KV_GetStringFromISA("TX_Replace"));
  g().loadBehaviourFile(file);
  // Still 3 and not 5: the old behaviours were removed before the file's came in.
  EXPECT_EQ(Rows(table), 3);
  ASSERT_EQ(KVAutonomDeleteBehaviours(), ED_OK);
  // The deletion above went straight to the core, which does not refresh the window's list.
  ASSERT_EQ(KV_AutonomUpdateBehaviourList(), 0);
  EXPECT_EQ(Rows(table), 1);
  EXPECT_FALSE(Sensitive("W_Autonom.GB_Behaviours.PB_Save"));
  const int modals = modals_;
  // The count of boxes must stay the same, as there is nothing to replace or append to.
  g().loadBehaviourFile(file);  // no behaviours: no question
  EXPECT_EQ(modals_, modals);
  EXPECT_EQ(Rows(table), 3);
  // Append puts the file's behaviours after the last one.
  PressBoxButton(KV_GetStringFromISA("TX_KV_Append"));
  g().loadBehaviourFile(file);
  EXPECT_EQ(Rows(table), 5);
  // Clear all empties both lists and hides the edit windows; the system
  // stays up.
  Topo("BUTTON2", 6);
  // Opens the edit window first, otherwise its being hidden after the clearing would prove
  // nothing.
  ASSERT_EQ(KV_AutonomEditInit(BdmGetIntegerIdx(Id(table), DMA_userdata, 2, 1)), 0);
  EXPECT_TRUE(Visible("W_AutonomEdit"));
  EXPECT_EQ(AutonomGui::onClearAll(), 0);
  EXPECT_EQ(Rows(table), 1);
  EXPECT_EQ(KVAutonomGetNumTopoObjects(), 0);
  EXPECT_FALSE(Visible("W_AutonomEdit"));
  // Clearing is not a shutdown: the next behaviour can be created without another KV_AutonomInit.
  EXPECT_TRUE(g().initialised());
}

// The point window is opened for one row of the path. A row past the end appends and moves on with
// each point, while an existing row is replaced and stays the target.
TEST_F(AutonomGuiTest, WalkPointsAppendAndReplace) {
  Choose("W_AutonomEdit.MT_BehaviourType", 8);
  ASSERT_EQ(KV_AutonomCreateInit(), 0);
  const char* path = "W_AutonomEdit.GB_WalkData.TF_Path";
  // The path has only its heading, so row 2 does not exist yet and the three points land in rows 2
  // to 4.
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
    // Both points go to row 3, the second over the first: z is 9 and then 10, and the number of
    // rows does not change.
    const double p[3] = {7, 8.25, 9.0 + k};
    g().walkPointEntered(p);
  }
  EXPECT_EQ(Rows(path), 4);
  // 8.25 is exact in binary and lies halfway, so rounding to one decimal goes to the even digit
  // and gives 8.2, not 8.3.
  EXPECT_EQ(Cell(path, 3, 2), "8.2");
  EXPECT_EQ(Cell(path, 3, 3), "10.0");
  // Up and down swap rows with their selection; delete what is selected.
  const DM_ID t = Id(path);
  BdmSetBooleanIdx(t, DMA_active, 3, 1, 1);
  // Selecting by program does not update the buttons, so the case asks for it as the window's rule
  // would.
  ASSERT_EQ(KV_AutonomUpdateWalkButtonSens(), 0);
  EXPECT_TRUE(Sensitive("W_AutonomEdit.GB_WalkData.PB_Up"));
  // Before the swap the rows hold 100, 7 and 300, with the 7 in row 3 selected. Afterwards 7 and
  // its selection are in row 2 and 100 is in row 3.
  ASSERT_EQ(KV_AutonomChangeRows(t, 2, 3), 0);
  EXPECT_EQ(Cell(path, 2, 1), "7.0");
  EXPECT_EQ(KV_AutonomGetFirstActiveRow(t), 2);
  ASSERT_EQ(KV_AutonomDeleteSelWalkPoints(), 0);
  ASSERT_EQ(Rows(path), 3);
  // With the 7 gone, 100 has moved up to row 2 and 300 to row 3.
  EXPECT_EQ(Cell(path, 2, 1), "100.0");
  // Two neighbouring rows at once: the deletion must not skip one when the rows below move up.
  for (int r = 2; r <= 3; ++r) BdmSetBooleanIdx(t, DMA_active, r, 1, 1);
  ASSERT_EQ(KV_AutonomDeleteSelWalkPoints(), 0);
  EXPECT_EQ(Rows(path), 1);
  ASSERT_EQ(KV_AutonomEditPointClose(), 0);
  EXPECT_FALSE(Visible("W_AutonomEditPoint"));
}

}  // namespace autonomgui_test

namespace autonomgui_test {

// The topology edit window filled as the user does: kind, name, then the
// kind's group.
class AutonomTopologyTest : public AutonomGuiTest {
 protected:
  // Root path of the window. Geo, Vec, Obj and Field put it in front, so they take paths relative
  // to it.
  static constexpr const char* kEdit = "W_AutonomTopologyEdit";
  // With create the window is opened anew, the kind chosen and the object created. Without it kind
  // is not used: name and content go into the window as it stands and are applied to an existing
  // object. Returns 0 or the code of the check that failed, such as 619 for a missing name.
  int Make(int kind, const char* name, const std::function<void()>& fill, bool create = true) {
    if (create) {
      EXPECT_EQ(KV_AutonomTopologyCreateInit(), 0);
      Choose("W_AutonomTopologyEdit.MT_ObjectType", kind);
      // Brings the window to the kind just chosen, so it has to come after Choose and before the
      // content is filled in.
      EXPECT_EQ(KV_AutonomTopologyCreateReInit(), 0);
    }
    SetText("W_AutonomTopologyEdit.ET_ObjectName", name);
    if (fill) fill();
    return create ? KV_AutonomTopologyEditCreate() : KV_AutonomTopologyEditApply();
  }
  // Sets the name of the geometry the object is tied to. Most cases name geometry they never
  // create, and the window accepts that; only the playback case needs it in the store.
  void Geo(const char* group, const char* name) {
    SetText((std::string(kEdit) + "." + group + ".GB_ReferGeo.ET_Name").c_str(), name);
  }
  // The length is free: the core gets the direction normalised, so 0, 0, 3 arrives as 0, 0, 1.
  void Vec(const char* path, double x, double y, double z) {
    const double v[3] = {x, y, z};
    SelectMngr::getInstance()
        .getDirSelectById(Id((std::string(kEdit) + "." + path).c_str()))
        ->setVector(v);
  }
  void Obj(const char* path, const char* name) {
    SetText((std::string(kEdit) + "." + path + ".ET_Name").c_str(), name);
  }
  // The text goes in as it is, so a case can also enter something that is no number.
  void Field(const char* path, const char* text) {
    SetText((std::string(kEdit) + "." + path).c_str(), text);
  }
  void Floor(const char* name) {
    ASSERT_EQ(Make(1, name, [&] { Geo("GB_FloorData", "FLOOR_PL"); }), 0) << name;
  }
  void Step(const char* name) {
    ASSERT_EQ(Make(5, name,
                   [&] {
                     Geo("GB_StepRungData", "STEP_PT");
                     Vec("GB_StepRungData.GB_Normal", 0, 0, 1);
                     Vec("GB_StepRungData.GB_Orientation", 1, 0, 0);
                     Field("GB_StepRungData.GB_Size.ET_Width", "600");
                     Field("GB_StepRungData.GB_Size.ET_Depth", "250");
                   }),
              0);
  }
  // STEP, FLOOR2 and the upper floor must exist before this is called, since unknown names are
  // refused. Both kinds have groups of the same layout under different names, so only the prefix
  // and the number of steps differ.
  void Ladder(int kind, const char* name, const char* upper) {
    const std::string g = kind == 2 ? "GB_LadderData" : "GB_StairsData";
    ASSERT_EQ(Make(kind, name,
                   [&] {
                     Obj((g + ".GB_Base").c_str(), "STEP");
                     Vec((g + ".GB_Offset").c_str(), 0, 0, 2);
                     Field((g + ".GB_Number.ET_Number").c_str(), kind == 2 ? "5" : "4");
                     Field((g + ".GB_OffsetFactor.ET_Factor").c_str(), "280");
                     Obj((g + ".GB_StartFloor").c_str(), upper);
                     Obj((g + ".GB_EndFloor").c_str(), "FLOOR2");
                   }),
              0);
  }
  // First line of the last box, empty if there was none since the lines were cleared.
  std::string Shown() { return shown_.lines.empty() ? "" : shown_.lines.front(); }
  std::string Msg(const char* text) { return KV_GetStringFromISA(text); }
};

// Autonomy > Topology objects (its start and the editor's opening) shows
// the topology window alone, not the autonomous manikin's window too.
TEST_F(AutonomTopologyTest, TheMenuEntryOpensTheTopologyWindowAlone) {
  // SetUp has opened the manikin's window. It is closed first, as the check further down would
  // otherwise say nothing about the menu entry.
  ASSERT_EQ(KV_AutonomClose(), 0);
  ASSERT_FALSE(Visible("W_Autonom"));
  ASSERT_EQ(KV_AutonomInitForTopologies(), 0);
  ASSERT_EQ(KV_AutonomOpenTopologyEditor(), 0);
  EXPECT_TRUE(Visible("W_AutonomTopology"));
  EXPECT_FALSE(Visible("W_Autonom"));
  ASSERT_EQ(KV_AutonomCloseTopologyEditor(), 0);
}

// The order of creation follows the references: floors and step first, then the seat and the
// ladders that name them.
TEST_F(AutonomTopologyTest, EveryKindCreatedListedEditedAndDeleted) {
  Floor("FLOOR2");
  Floor("FLOOR10");
  Step("STEP");
  ASSERT_EQ(Make(3, "SEAT",
                 [&] {
                   Geo("GB_SeatData", "SEAT_PT");
                   // A length of 3 on purpose, to see the direction come back with length 1.
                   Vec("GB_SeatData.GB_Normal", 0, 0, 3);
                   Vec("GB_SeatData.GB_Orientation", 0, -1, 0);
                   Vec("GB_SeatData.GB_RelativePosition", 10, 0, 0);
                   Obj("GB_SeatData.GB_Floor", "FLOOR2");
                 }),
            0);
  Ladder(2, "LADDER", "FLOOR10");
  Ladder(4, "STAIRS", "FLOOR10");
  ASSERT_EQ(Make(6, "BUTTON",
                 [&] {
                   Geo("GB_PushButtonData", "BUTTON_PT");
                   Vec("GB_PushButtonData.GB_Direction", 0, 5, 0);
                 }),
            0);
  // Byte-wise by name, with the kinds' names.
  const char* table = "W_AutonomTopology.GB_Topologies.TF_Topologies";
  // FLOOR10 comes before FLOOR2 because the character 1 sorts before 2; the numbers in the names
  // are not compared as numbers.
  const std::vector<std::string> names = {"BUTTON", "FLOOR10", "FLOOR2", "LADDER",
                                          "SEAT",   "STAIRS",  "STEP"};
  ASSERT_EQ(Rows(table), 8);
  for (int k = 0; k < 7; ++k) {
    EXPECT_EQ(Cell(table, k + 2, 1), std::to_string(k + 1));
    EXPECT_EQ(Cell(table, k + 2, 2), names[k]);
  }
  EXPECT_EQ(Cell(table, 5, 3), Msg("TX_KV_TopolLadder"));
  EXPECT_TRUE(Sensitive("W_AutonomTopology.GB_Topologies.PB_Save"));
  // What the core holds, field by field: directions normalised.
  tAutonomTopoObject r{};
  ASSERT_EQ(KVAutonomGetTopoObject("SEAT", &r), ED_OK);
  EXPECT_STREQ(r.reference_name, "SEAT_PT");
  EXPECT_EQ(r.data.seat.seat_area[2], 1);
  EXPECT_EQ(r.data.seat.sit_on_orientation[1], -1);
  EXPECT_EQ(r.data.seat.sit_on_offset[0], 10);
  EXPECT_STREQ(r.data.seat.base_floor, "FLOOR2");
  // The record is filled again for the next object, so its strings have to be freed before they
  // are overwritten.
  KVAutonomFreeTopoObject(&r);
  ASSERT_EQ(KVAutonomGetTopoObject("LADDER", &r), ED_OK);
  EXPECT_STREQ(r.data.ladder.lowest_step, "STEP");
  EXPECT_EQ(r.data.ladder.course[2], 1);
  EXPECT_EQ(r.data.ladder.step_count, 5);
  EXPECT_EQ(r.data.ladder.step_distance, 280);
  EXPECT_STREQ(r.data.ladder.upper_floor, "FLOOR10");
  EXPECT_STREQ(r.data.ladder.lower_floor, "FLOOR2");
  KVAutonomFreeTopoObject(&r);
  ASSERT_EQ(KVAutonomGetTopoObject("STEP", &r), ED_OK);
  EXPECT_EQ(r.data.step.width, 600);
  EXPECT_EQ(r.data.step.depth, 250);
  KVAutonomFreeTopoObject(&r);
  ASSERT_EQ(KVAutonomGetTopoObject("BUTTON", &r), ED_OK);
  EXPECT_EQ(r.data.button.direction[1], 1);
  KVAutonomFreeTopoObject(&r);
  EXPECT_EQ(KV_AutonomGetTopologyRanksCount("STAIRS"), 4);
  // Edit shows the stairs again; Apply changes the number.
  ASSERT_EQ(KV_AutonomTopologyEditInit("STAIRS"), 0);
  EXPECT_TRUE(Visible("W_AutonomTopologyEdit.GB_StairsData"));
  EXPECT_FALSE(Visible("W_AutonomTopologyEdit.GB_LadderData"));
  EXPECT_EQ(Text("W_AutonomTopologyEdit.GB_StairsData.GB_Number.ET_Number"), "4");
  // The offset comes back with one decimal, so the typed 280 reads 280.0, while the number of
  // steps stays whole.
  EXPECT_EQ(Text("W_AutonomTopologyEdit.GB_StairsData.GB_OffsetFactor.ET_Factor"), "280.0");
  EXPECT_EQ(Text("W_AutonomTopologyEdit.GB_StairsData.GB_StartFloor.ET_Name"), "FLOOR10");
  Field("GB_StairsData.GB_Number.ET_Number", "6");
  BdmSetBoolean(Id("W_AutonomTopologyEdit.PB_Apply"), DMA_visible, 0, 1);
  ASSERT_EQ(KV_AutonomTopologyEditApply(), 0);
  EXPECT_EQ(KV_AutonomGetTopologyRanksCount("STAIRS"), 6);
  // Deleting the edited object hides the edit window; a behaviour naming
  // it would stay.
  const DM_ID t = Id(table);
  // Row 7 is the sixth name in the list above, STAIRS, the object still open in the edit window.
  BdmSetBooleanIdx(t, DMA_active, 7, 1, 1);
  ASSERT_EQ(KV_AutonomDeleteSelTopologies(), 0);
  EXPECT_FALSE(Visible(kEdit));
  EXPECT_EQ(KVAutonomTopoObjectExists("STAIRS"), 0);
  ASSERT_EQ(KV_AutonomUpdateTopologies(), 0);
  EXPECT_EQ(Rows(table), 7);
}

// Each fill is complete up to the check it is meant for, so the returned code also shows which
// check comes first. A change in the order of the checks will show here.
TEST_F(AutonomTopologyTest, ChecksInTheirOrder) {
  Floor("FLOOR2");
  Step("STEP");
  PressBox(1);
  struct Case {
    const char* what;
    int kind;
    const char* name;
    std::function<void()> fill;
    int code;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"no name", 1, "", [&] { Geo("GB_FloorData", "F"); }, 619, Msg("TX_KV_ERR_AUT_619")},
      {"name used", 1, "FLOOR2", [&] { Geo("GB_FloorData", "F"); }, 621,
       "A topology object named FLOOR2 exists already."},
      {"no reference", 1, "F3", nullptr, 622, Msg("TX_KV_ERR_AUT_622")},
      {"no base step", 2, "L",
       [&] {
         Vec("GB_LadderData.GB_Offset", 0, 0, 1);
         Field("GB_LadderData.GB_OffsetFactor.ET_Factor", "280");
       },
       629, "Name the object of Lowest step."},
      {"unknown start floor", 2, "L",
       [&] {
         Obj("GB_LadderData.GB_Base", "STEP");
         Vec("GB_LadderData.GB_Offset", 0, 0, 1);
         Field("GB_LadderData.GB_OffsetFactor.ET_Factor", "280");
         Obj("GB_LadderData.GB_StartFloor", "ATTIC");
         Obj("GB_LadderData.GB_EndFloor", "FLOOR2");
       },
       620, "There is no topology object named ATTIC."},
      {"short direction", 6, "B",
       [&] {
         Geo("GB_PushButtonData", "P");
         // Not zero, but too short to count: a direction needs a minimum length before it can be
         // normalised.
         Vec("GB_PushButtonData.GB_Direction", 0.0005, 0, 0);
       },
       623, "The direction Push direction has no length."},
      {"parallel seat", 3, "S",
       [&] {
         Geo("GB_SeatData", "P");
         Vec("GB_SeatData.GB_Normal", 0, 0, 1);
         // Opposite directions count as parallel as well, whatever their lengths.
         Vec("GB_SeatData.GB_Orientation", 0, 0, -2);
         Vec("GB_SeatData.GB_RelativePosition", 0, 0, 0);
         Obj("GB_SeatData.GB_Floor", "FLOOR2");
       },
       625, "The directions Seat normal and Sitting direction are parallel."},
      {"step size", 5, "S2",
       [&] {
         Geo("GB_StepRungData", "P");
         Vec("GB_StepRungData.GB_Normal", 0, 0, 1);
         Vec("GB_StepRungData.GB_Orientation", 1, 0, 0);
         Field("GB_StepRungData.GB_Size.ET_Width", "wide");
       },
       630, Msg("TX_KV_ERR_AUT_630")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without this a case that shows no box could pass on the message of the one before.
    shown_.lines.clear();
    EXPECT_EQ(Make(c.kind, c.name, c.fill), c.code);
    EXPECT_EQ(Shown(), c.message);
  }
  // Only the floor and the step from the start: no refused case has left an object behind.
  EXPECT_EQ(KVAutonomGetNumTopoObjects(), 2);
  // Applying to a name that does not exist.
  Choose("W_AutonomTopologyEdit.MT_ObjectType", 1);
  ASSERT_EQ(KV_AutonomTopologyCreateReInit(), 0);
  EXPECT_EQ(Make(
                1, "GONE", [&] { Geo("GB_FloorData", "F"); }, false),
            620);
  // The window stays open after a refusal, so the entries can be corrected.
  EXPECT_TRUE(Visible(kEdit));
}

// The checks made as soon as an entry is changed. A refused entry is emptied and its code
// returned. Numbers out of range also bring a message, while texts that do not fit the entry are
// dropped silently.
TEST_F(AutonomTopologyTest, EntryChecks) {
  ASSERT_EQ(KV_AutonomTopologyCreateInit(), 0);
  PressBox(1);
  // The code belongs to the entry and the message to the reason, so they can differ: a width of 0
  // returns 630 but shows the text of 631.
  struct Case {
    const char* entry;
    const char* typed;
    int code;
    const char* message;  // null: none
  } cases[] = {
      {"GB_StepRungData.GB_Size.ET_Width", "0", 630, "TX_KV_ERR_AUT_631"},
      {"GB_StepRungData.GB_Size.ET_Depth", "x", 630, nullptr},
      {"GB_StepRungData.GB_Size.ET_Width", "12.5", 0, nullptr},
      {"GB_StairsData.GB_OffsetFactor.ET_Factor", "-1", 632, "TX_KV_ERR_AUT_635"},
      {"GB_LadderData.GB_OffsetFactor.ET_Factor", "", 632, nullptr},
      {"GB_StairsData.GB_Number.ET_Number", "0", 633, "TX_KV_ERR_AUT_636"},
      {"GB_LadderData.GB_Number.ET_Number", "0", 634, "TX_KV_ERR_AUT_637"},
      {"GB_LadderData.GB_Number.ET_Number", "a", 634, nullptr},
      {"GB_LadderData.GB_Number.ET_Number", "2.5", 634, nullptr},
      {"GB_LadderData.GB_Number.ET_Number", "3", 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.entry) + " " + c.typed);
    const DM_ID e = Id((std::string(kEdit) + "." + c.entry).c_str());
    BdmSetString(e, DMA_content, 0, c.typed);
    const int modals = modals_;
    shown_.lines.clear();
    const std::string entry = c.entry;
    // The part of the path that names the quantity picks the callback; what is neither size nor
    // factor is a number of steps.
    const int rc = entry.find("Size") != std::string::npos     ? KV_AutonomTopologyStepSizeModif(e)
                   : entry.find("Factor") != std::string::npos ? KV_AutonomTopologyOffsetFactMod(e)
                                                               : KV_AutonomTopologyNumberModif(e);
    EXPECT_EQ(rc, c.code);
    // Compares with the count before the call, so a box too many fails as well as a missing one.
    EXPECT_EQ(modals_, modals + (c.message ? 1 : 0));
    if (c.message) {
      EXPECT_EQ(Shown(), Msg(c.message));
    }
    const char* left = BdmGetString(e, DMA_content, 0);
    // An accepted text stays as typed, it is not formatted again.
    EXPECT_EQ(std::string(left ? left : ""), c.code ? "" : c.typed);
  }
}

TEST_F(AutonomTopologyTest, FilesAndAFailedLoadKeepsTheObjects) {
  Floor("FLOOR2");
  Step("STEP");
  korvel_test::TempDir dir;
  const std::string good = dir.file("good.env"), foreign = dir.file("foreign.env");
  g().saveTopologyFile(good);
  std::ofstream(foreign) << "This is no topology file.\n";
  ASSERT_EQ(KV_AutonomTopologyEditClose(0), 0);
  // A third object that is not in the good file. It tells the two loads apart: the failed one must
  // keep it, the good one must remove it.
  Floor("FLOOR10");
  PressBox(1);
  korvel_test::TempDir tmp;
  {
    // Points temporary files to an empty directory for this load only, so any copy left behind can
    // be seen below.
    korvel_test::ScopedEnv privateDir("TMPDIR", tmp.path());
    // The failure is reported twice: by the message box and by the exception to the caller.
    EXPECT_THROW(g().loadTopologyFile(foreign), AutonomError);
  }
  // The private copy is gone again.
  EXPECT_TRUE(std::filesystem::is_empty(tmp.path()));
  EXPECT_EQ(Shown(), "The file " + foreign + " cannot be loaded.");
  EXPECT_EQ(KVAutonomGetNumTopoObjects(), 3);
  EXPECT_EQ(KVAutonomTopoObjectExists("FLOOR10"), 1);
  EXPECT_EQ(Rows("W_AutonomTopology.GB_Topologies.TF_Topologies"), 4);
  // A good file replaces every object, without a question.
  const int modals = modals_;
  g().loadTopologyFile(good);
  EXPECT_EQ(modals_, modals);
  EXPECT_EQ(KVAutonomGetNumTopoObjects(), 2);
  EXPECT_EQ(KVAutonomTopoObjectExists("FLOOR10"), 0);
  EXPECT_EQ(Rows("W_AutonomTopology.GB_Topologies.TF_Topologies"), 3);
}

TEST_F(AutonomTopologyTest, TheEntryProvider) {
  Floor("FLOOR2");
  Step("STEP");
  long kind = -1;
  int notFound = -1;
  // A name that does not exist is no error: the call returns 0 and says so in the last argument.
  // Only a null name returns 1.
  EXPECT_EQ(KV_AutonomGetTopologyType("STEP", &kind, &notFound), 0);
  EXPECT_EQ(kind, 5);
  EXPECT_EQ(notFound, 0);
  EXPECT_EQ(KV_AutonomGetTopologyType("NONE", &kind, &notFound), 0);
  EXPECT_EQ(notFound, 1);
  EXPECT_EQ(KV_AutonomGetTopologyType(nullptr, &kind, &notFound), 1);
  // Both results start with values that cannot be right, so the checks show that a failed call
  // sets them back. The pointer is never followed.
  char* name = reinterpret_cast<char*>(1);
  long nameKind = 9;
  EXPECT_EQ(KV_AutonomGetTopologyName("PLANE", 1, &name, &nameKind), 618);
  EXPECT_EQ(name, nullptr);
  EXPECT_EQ(nameKind, 0);
  // The count starts at 5 to show that a kind without objects sets it to 0.
  tNameList list{5, nullptr};
  EXPECT_EQ(KV_AutonomGetTopologyObjList(3, &list), 0);
  EXPECT_EQ(list.count, 0);
  Floor("FLOOR10");
  ASSERT_EQ(KV_AutonomGetTopologyObjList(1, &list), 0);
  ASSERT_EQ(list.count, 2);
  EXPECT_STREQ(list.names[0], "FLOOR10");
  ASSERT_EQ(KV_AutonomShowTopologyObjList(&list), 0);
  EXPECT_TRUE(Visible("W_KV_AutonomTopologyObjSelect"));
  // Entries count from 1. Both 0 and 3 lie outside the two names and give an empty string, not
  // null.
  EXPECT_STREQ(KV_AutonomGetTopologyObjListEntry(2), "FLOOR2");
  EXPECT_STREQ(KV_AutonomGetTopologyObjListEntry(0), "");
  EXPECT_STREQ(KV_AutonomGetTopologyObjListEntry(3), "");
  // The list belongs to the caller and is released here, after the window has been asked for its
  // entries.
  DestroyListObjectCont(reinterpret_cast<tListObject*>(&list), LT_NAMES);
  // Through the seat's floor entry: a typed name of another kind (302), an
  // unknown one (303); the choice of a kind with one object takes it.
  ASSERT_EQ(KV_AutonomTopologyCreateInit(), 0);
  Choose("W_AutonomTopologyEdit.MT_ObjectType", 3);
  ASSERT_EQ(KV_AutonomTopologyCreateReInit(), 0);
  // The id of the group, not of its text field; the callbacks find the field below it.
  const DM_ID floor = Id("W_AutonomTopologyEdit.GB_SeatData.GB_Floor");
  PressBox(1);
  struct Case {
    const char* typed;
    int code;
    const char* message;
  } cases[] = {{"STEP", 616, "STEP is a topology object of another kind."},
               {"ATTIC", 617, "There is no topology object named ATTIC."},
               {"FLOOR2", 0, nullptr}};
  for (const Case& c : cases) {
    shown_.lines.clear();
    Obj("GB_SeatData.GB_Floor", c.typed);
    EXPECT_EQ(KV_AutonomTopologySelectETModified(floor), c.code) << c.typed;
    if (c.message) {
      EXPECT_EQ(Shown(), c.message);
    }
  }
  // Two floors: offered in the list, the chosen entry taken.
  BdmSetBoolean(Id("W_KV_AutonomTopologyObjSelect"), DMA_visible, 0, 0);
  Obj("GB_SeatData.GB_Floor", "");
  EXPECT_EQ(KV_AutonomTopologySelectChoose(floor), 0);
  EXPECT_TRUE(Visible("W_KV_AutonomTopologyObjSelect"));
  EXPECT_EQ(KV_AutonomTopologyObjectSelected(1), 0);
  // Entry 1 is FLOOR10, as the list is sorted by name like the topology window's.
  EXPECT_EQ(Text("W_AutonomTopologyEdit.GB_SeatData.GB_Floor.ET_Name"), "FLOOR10");
  ASSERT_EQ(KV_AutonomTopologyCreateInit(), 0);
  Choose("W_AutonomTopologyEdit.MT_ObjectType", 2);
  ASSERT_EQ(KV_AutonomTopologyCreateReInit(), 0);
  const DM_ID base = Id("W_AutonomTopologyEdit.GB_LadderData.GB_Base");
  // STEP is the only step, so it is taken at once without the list window.
  EXPECT_EQ(KV_AutonomTopologySelectChoose(base), 0);
  EXPECT_EQ(Text("W_AutonomTopologyEdit.GB_LadderData.GB_Base.ET_Name"), "STEP");
  // Now there is no step left to offer, so the same call has to give the information and return
  // 628.
  ASSERT_EQ(KVAutonomRemoveTopoObject("STEP"), ED_OK);
  shown_.lines.clear();
  EXPECT_EQ(KV_AutonomTopologySelectChoose(base), 628);
  EXPECT_EQ(Shown(), Msg("TX_KV_INFO_AUT_304"));
}

}  // namespace autonomgui_test

namespace autonomgui_test {

// End to end through the windows: a floor and a seat tied to store
// geometry, the behaviours "walk three points" then "sit on SEAT" played to
// their end under the test clock.
TEST_F(AutonomTopologyTest, WalkThreePointsThenSitOnTheSeat) {
  // Creates an empty entry in the geometry store and returns its global id, which the calls below
  // use to set the coordinates.
  auto make = [](long type, const char* name) {
    long changed = 0;
    unsigned long local = 0, global = 0;
    char* unique = nullptr;
    EXPECT_EQ(KGS_CreateGeoObjectEntry(type, name, 0, 0, 0, &changed, &local, &global, &unique), 0);
    // The unique name is handed over to the caller and is not needed here, so it is freed at once.
    StrFreeF2(&unique, nullptr, 0);
    return global;
  };
  ASSERT_EQ(set_Plane(make(GT_PLANE, "FLOOR_PL"), 0, 0, 1, 0, 0, 0), 0);
  // Used again at the end as the place the manikin has to reach. It lies beyond the last way point
  // at x = 600, so walking alone does not get there.
  const t3DPoint seat{900, 0, 450};
  ASSERT_EQ(set_point(make(GT_POINT, "SEAT_PT"), seat.x, seat.y, seat.z), 0);
  Floor("FLOOR");
  ASSERT_EQ(Make(3, "SEAT",
                 [&] {
                   Geo("GB_SeatData", "SEAT_PT");
                   Vec("GB_SeatData.GB_Normal", 0, 0, 1);
                   Vec("GB_SeatData.GB_Orientation", 1, 0, 0);
                   // No offset from the reference point: unlike a direction, this vector may be
                   // zero.
                   Vec("GB_SeatData.GB_RelativePosition", 0, 0, 0);
                   Obj("GB_SeatData.GB_Floor", "FLOOR");
                 }),
            0);
  // No start time is typed for either behaviour, so the second one has to be placed after the
  // first by itself.
  ASSERT_EQ(Create(8, "",
                   [&] {
                     const DM_ID t = Id("W_AutonomEdit.GB_WalkData.TF_Path");
                     BaseGui().fillTfRow(t, 2, {"200.0", "0.0", "0.0"}, true);
                     BaseGui().fillTfRow(t, 3, {"400.0", "0.0", "0.0"}, true);
                     BaseGui().fillTfRow(t, 4, {"600.0", "0.0", "0.0"}, true);
                   }),
            0);
  ASSERT_EQ(Create(4, "", [&] { Name("W_AutonomEdit.GB_SitOnData.GB_Object", "SEAT"); }), 0);
  const char* table = "W_Autonom.GB_Behaviours.TF_Behaviours";
  ASSERT_EQ(Rows(table), 3);
  EXPECT_EQ(Cell(table, 2, 2), Msg("TX_KV_EActWalk"));
  EXPECT_EQ(Cell(table, 3, 2), Msg("TX_KV_EActSitOn"));
  // The user data of the start column holds the time in milliseconds, so it can be compared with
  // the time shown at the end.
  const int sitStart = BdmGetIntegerIdx(Id(table), DMA_userdata, 3, 3);
  EXPECT_GT(sitStart, 0);
  ASSERT_EQ(KV_AutonomControl(4), 0);
  int ticks = 0, last = 0;
  // Ends when the finished notification stops the clock. The limit of 400 ticks, or 80 seconds of
  // playback, keeps the case from hanging if that never comes.
  while (g().clock().started() && ticks < 400) {
    now_ += 200;
    ASSERT_EQ(KV_AutonomTimerCallback(), 0);
    tClockTime t;
    ASSERT_TRUE(AutonomGui::parseStartTime(Text("W_Autonom.GB_Control.ET_CurrentTime"), &t));
    // Seconds are part of the milliseconds member, so only hours and minutes are scaled:
    // 00:01:02:500 gives 60000 + 2500 = 62500.
    const int shown = t.hours * 3600000 + t.minutes * 60000 + t.milliseconds;
    // The time shown may not run back, not even in the last tick, where the clock is reset but the
    // field has to keep its value.
    EXPECT_GE(shown, last);
    last = shown;
    ++ticks;
  }
  ASSERT_FALSE(g().clock().started()) << "not finished after " << ticks << " ticks";
  // The playback went past the start of sitting down, so it did not end with the walk.
  EXPECT_GT(last, sitStart);
  EXPECT_EQ(BdmGetInteger(Id("W_Autonom.GB_Control.BI_Stop"), DMA_userdata, 0), 1);
  long ghz = -1;
  t3DPoint p{};
  ASSERT_EQ(KVS_MapName2Id(man_, MPM_JOINT, "GHZ", &ghz), KVSERR_OK);
  ASSERT_EQ(KVS_GetBodyPointCoords(man_, ghz, &p), KVSERR_OK);
  // The joint has to end within 5 units of the seat's point on each axis, which shows that the
  // walk and the sitting down both moved the manikin.
  EXPECT_NEAR(p.x, seat.x, 5.0);
  EXPECT_NEAR(p.y, seat.y, 5.0);
  EXPECT_NEAR(p.z, seat.z, 5.0);
}

}  // namespace autonomgui_test
