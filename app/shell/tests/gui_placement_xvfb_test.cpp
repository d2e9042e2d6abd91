// Where the program's tool windows stand on a 1280 x 1024 screen with a
// window manager (openbox), as a person opens them from the menus: clear of
// the main window's status line, the only place results are said, and
// keeping their size and their buttons' places while they are used.
// Judged from the window manager's frames as the X server has them
// (xwininfo) and the widgets' places on the screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/shell/tests/mouse_session.h"

namespace KORVEL_UNITY_ID {

using namespace korvel_gui_walk;

class GuiPlacement : public ::testing::Test, protected MouseSession {
 protected:
  // `more`: the start-up macro's lines after the standard Man's; the
  // cipher settings an installation gives its program, so that data sets
  // are saved.
  bool Start(const std::string& more = "") {
    return managed() &&
           MouseSession::Start({"KORVEL_MODEL_KEY=" + std::string(korvel_test::TestModelKey()),
                                "KORVEL_MODEL_IV=" + std::string(korvel_test::TestModelIv())},
                               std::string(kCreateMan) + more);
  }
  // The main window's status line as it stands on the screen.
  Widget StatusLine() {
    for (const Widget& w : Widgets(tk(), mainWindow()))
      if (w.object == "W_KV_Main.ET_Status") return w;
    return Widget{};
  }
};

// Each tool window, opened alone from its menu, stands with its whole frame
// on the screen and above the status line.
TEST_F(GuiPlacement, ToolWindowsOpenClearOfTheStatusLine) {
  if (!Start()) GTEST_SKIP() << "no X server, window manager or program";
  struct Case {
    const char* menu;
    const char* entry;
    const char* object;
  };
  const Case cases[] = {
      {"Posture", "Automatic movement...", "W_KV_AutomaticMovement"},
      {"Analysis", "Visual field...", "W_KV_VisualField"},
      {"Analysis", "Automatic analysis...", "W_KV_AutoAnalysis"},
      {"Analysis", "Body mass...", "W_KV_BodyMassAnalysis"},
      {"Motion", "In-between animation...", "W_KV_AnimationInBetween"},
      {"Motion", "Trajectory editor...", "W_KV_TrajectoryEditor"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.object);
    const std::string window = ChooseFromMenu(c.menu, c.entry, c.object);
    ASSERT_FALSE(window.empty()) << "the window did not open " << covered();
    ASSERT_TRUE(SettleLayout(tk(), window));
    const Widget status = StatusLine();
    ASSERT_TRUE(status.mapped) << "no status line";
    const Frame f = FrameOf(tk(), window);
    EXPECT_GE(f.frameY, 0);
    EXPECT_GE(f.frameX, 0);
    EXPECT_LE(f.frameX + f.frameWidth, kScreenWidth) << "the window runs off the screen";
    const bool covers = f.frameX < status.x + status.width && status.x < f.frameX + f.frameWidth &&
                        f.frameY < status.y + status.height && status.y < f.frameY + f.frameHeight;
    EXPECT_FALSE(covers) << "the window (" << f.frameWidth << " x " << f.frameHeight << " at "
                         << f.frameX << ", " << f.frameY << ") covers the status line at "
                         << status.y;
    // Its command buttons stay in sight.
    const std::vector<Widget> widgets = Widgets(tk(), window);
    const Widget* close = Find(widgets, std::string(c.object) + ".PB_Close");
    ASSERT_NE(close, nullptr);
    EXPECT_TRUE(OnScreen(*close)) << "Close is out of sight";
    ASSERT_TRUE(Press(window, std::string(c.object) + ".PB_Close"));
    ASSERT_TRUE(WaitForClose(c.object, 30)) << BoxText();
  }
}

// A trajectory of twelve support points chosen in the trajectory editor's
// list: its points fill the support point table, and the window keeps its
// frame's size while its buttons (Export CSV..., Close) keep their places
// on the screen, so a click meant for one lands on it.
TEST_F(GuiPlacement, TheTrajectoryEditorKeepsItsSizeAndButtonsWhenATrajectoryIsChosen) {
  std::string points;
  for (int k = 0; k < 12; ++k)
    points += std::to_string(k) + ".000000; " + std::to_string(100 + 10 * k) +
              ".000000, -400.000000, 900.000000\n";
  inst().dir().write("home/reach.trj", "TRAJECTORY_V1.2\n1\nREACH; REACH_C\n12\n" + points);
  if (!Start("LoadTrajectories {" + inst().dir().file("home/reach.trj") + "}\n"))
    GTEST_SKIP() << "no X server, window manager or program";
  const std::string window =
      ChooseFromMenu("Motion", "Trajectory editor...", "W_KV_TrajectoryEditor");
  ASSERT_FALSE(window.empty()) << covered();
  ASSERT_TRUE(SettleLayout(tk(), window));
  const std::string list = "W_KV_TrajectoryEditor.GB_Trajectories.TF_Trajectories";
  auto place = [&](const std::string& name) {
    const std::vector<Widget> widgets = Widgets(tk(), window);
    const Widget* w = Find(widgets, name);
    return w ? std::make_pair(w->x, w->y) : std::make_pair(-1L, -1L);
  };
  const Frame before = FrameOf(tk(), window);
  const auto exportBefore = place("GB_Trajectories.PB_ExportCSV");
  const auto closeBefore = place("W_KV_TrajectoryEditor.PB_Close");
  ASSERT_GE(exportBefore.first, 0);
  const Widget row = Cell(window, list, 2, 1);
  ASSERT_FALSE(row.path.empty()) << "the loaded trajectory is not listed";
  ASSERT_EQ(TextOf(row.path), "REACH");
  ASSERT_TRUE(Click(row));
  // Its points shown: the support point table's last row holds the twelfth.
  const std::string table = "W_KV_TrajectoryEditor.GB_GroupSuppPts.TF_PointsOfSupport";
  ASSERT_TRUE(WaitFor([&] { return !Cell(window, table, 13, 1).path.empty(); }, 30))
      << "the trajectory's points are not in the table";
  ASSERT_TRUE(SettleLayout(tk(), window));
  const Frame after = FrameOf(tk(), window);
  EXPECT_EQ(after.frameWidth, before.frameWidth);
  EXPECT_EQ(after.frameHeight, before.frameHeight) << "the window grew from " << before.frameHeight;
  EXPECT_EQ(after.frameX, before.frameX);
  EXPECT_EQ(after.frameY, before.frameY);
  EXPECT_EQ(place("GB_Trajectories.PB_ExportCSV"), exportBefore) << "Export CSV... moved";
  EXPECT_EQ(place("W_KV_TrajectoryEditor.PB_Close"), closeBefore) << "Close moved";
}

// The task editor with six fixed points, as a person sees its tab: the
// table shows them and the row of buttons under it stands whole in sight,
// on top (not under a scroll bar), where it stood with one; every tab's
// widgets lie within the window's frame (none cut at its right edge).
TEST_F(GuiPlacement, TheTaskEditorsButtonsStayInSightWithSixFixedPoints) {
  if (!Start()) GTEST_SKIP() << "no X server, window manager or program";
  const std::string editor = ChooseFromMenu("Posture", "Task editor...", "W_KV_Restriction");
  ASSERT_FALSE(editor.empty()) << covered();
  ASSERT_TRUE(ShowSection(editor, "W_KV_Restriction.TF_Fix"));
  ASSERT_TRUE(SettleLayout(tk(), editor));
  const char* const buttons[] = {"GB_FixButtons.PB_New", "GB_FixButtons.PB_Delete",
                                 "GB_FixButtons.PB_Activity"};
  auto places = [&] {
    std::vector<std::pair<long, long>> at;
    const std::vector<Widget> widgets = Widgets(tk(), editor);
    for (const char* name : buttons) {
      const Widget* b = Find(widgets, name);
      at.emplace_back(b ? b->x : -1, b ? b->y : -1);
    }
    return at;
  };
  const auto empty = places();
  // Six fixed points typed into the table's last row, as the editor takes
  // them (a body point's name, then Return).
  const char* const points[] = {"PHPT", "GKH", "FUR_3_6", "FUL_3_6", "RG1R_0_6", "PHPT"};
  const std::string table = "W_KV_Restriction.TF_Fix";
  for (int k = 0; k < 6; ++k) {
    SCOPED_TRACE(points[k]);
    const int row = k + 2;
    Widget cell;
    ASSERT_TRUE(WaitFor(
        [&] {
          cell = Cell(editor, table, row, 1);
          return !cell.path.empty() && OnScreen(cell);
        },
        20))
        << "no empty row " << row << " in sight";
    ASSERT_TRUE(TypeInto(cell, points[k], true));
    ASSERT_TRUE(WaitFor([&] { return !Cell(editor, table, row + 1, 1).path.empty(); }, 20))
        << "the fixed point was not added" << BoxText();
  }
  ASSERT_TRUE(SettleLayout(tk(), editor));
  const Frame f = FrameOf(tk(), editor);
  const std::vector<Widget> widgets = Widgets(tk(), editor);
  for (const char* name : buttons) {
    const Widget* b = Find(widgets, name);
    ASSERT_NE(b, nullptr) << name;
    EXPECT_TRUE(OnScreen(*b)) << name << " is under a scroll bar or off the screen";
    EXPECT_LE(b->y + b->height, f.y + f.height) << name << " is below the window's foot";
  }
  EXPECT_EQ(places(), empty) << "the buttons moved as the fixed points came";
  // Every tab: nothing shown beyond the window's right edge.
  for (const char* object : {"W_KV_Restriction.TF_Target", "W_KV_Restriction.GB_CurrentPosture",
                             "W_KV_Restriction.GB_Pelvis", "W_KV_Restriction.GB_Grip"}) {
    ASSERT_TRUE(ShowSection(editor, object)) << object;
    ASSERT_TRUE(SettleLayout(tk(), editor));
    const Frame g = FrameOf(tk(), editor);
    for (const Widget& w : Widgets(tk(), editor))
      if (w.mapped && w.tkClass == "Button")
        EXPECT_LE(w.x + w.width, g.x + g.width) << object << ": " << w.text << " is cut";
  }
}

// Windows opened one after another for the first time open in one place
// (not each a step further down the screen), and a window opened again
// opens where it was.
TEST_F(GuiPlacement, WindowsOpenInOnePlaceAndAgainWhereTheyWere) {
  if (!Start()) GTEST_SKIP() << "no X server, window manager or program";
  struct Case {
    const char* menu;
    const char* entry;
    const char* object;
  };
  const Case cases[] = {{"Geometry", "Create geometry...", "W_KV_CADTools"},
                        {"Posture", "Move joint...", "W_KV_MoveJoint"},
                        {"Geometry", "Create geometry...", "W_KV_CADTools"},
                        {"Posture", "Move joint...", "W_KV_MoveJoint"}};
  std::vector<Frame> frames;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.object);
    const std::string window = ChooseFromMenu(c.menu, c.entry, c.object);
    ASSERT_FALSE(window.empty()) << covered();
    ASSERT_TRUE(SettleLayout(tk(), window));
    frames.push_back(FrameOf(tk(), window));
    tk().Send("::walk::close " + window, nullptr);
    ASSERT_TRUE(WaitForClose(c.object, 20)) << BoxText();
  }
  EXPECT_EQ(frames[1].frameY, frames[0].frameY)
      << "the second window opened " << frames[1].frameY - frames[0].frameY << " px lower";
  for (int k : {0, 1}) {
    EXPECT_EQ(frames[k + 2].frameX, frames[k].frameX) << cases[k].object;
    EXPECT_EQ(frames[k + 2].frameY, frames[k].frameY) << cases[k].object;
  }
}

// The Comfort window dragged by its title bar low and right, so that its
// frame reaches past the screen's edges, keeps the size and place the user
// gave it through an automatic analysis of the manikin's saved body
// dimensions and task (which refreshes its values), as it did when it stood
// where it opened.
TEST_F(GuiPlacement, TheComfortWindowMovedLowKeepsItsSizeWhileAnAutomaticAnalysisRuns) {
  // The data sets the analysis takes.
  if (!Start("SaveBodyDimensionsSetNew {" + inst().dir().file("man") +
             "}\nSaveRestrictionsSetNew {" + inst().dir().file("task") + "}\n"))
    GTEST_SKIP() << "no X server, window manager or program";
  const std::string comfort = ChooseFromMenu("Analysis", "Comfort...", "W_KV_Comfort");
  ASSERT_FALSE(comfort.empty()) << covered();
  ASSERT_TRUE(SettleLayout(tk(), comfort));
  const Frame opened = FrameOf(tk(), comfort);
  // Its title bar taken above the client's top edge and drawn in steps.
  const long fromX = opened.frameX + opened.frameWidth / 2, fromY = (opened.frameY + opened.y) / 2;
  const long dx = 105, dy = 400;
  ASSERT_GT(opened.frameY + dy + opened.frameHeight, kScreenHeight) << "it would fit there";
  ASSERT_TRUE(Xdotool(display(), {"mousemove", std::to_string(fromX), std::to_string(fromY)}));
  ASSERT_TRUE(Xdotool(display(), {"mousedown", "1"}));
  for (int k = 1; k <= 8; ++k)
    ASSERT_TRUE(Xdotool(display(), {"mousemove", std::to_string(fromX + dx * k / 8),
                                    std::to_string(fromY + dy * k / 8)}));
  ASSERT_TRUE(Xdotool(display(), {"mouseup", "1"}));
  ASSERT_TRUE(WaitFor([&] { return FrameOf(tk(), comfort).frameY >= opened.frameY + dy - 5; }, 20))
      << "the window was not moved";
  ASSERT_TRUE(SettleLayout(tk(), comfort));
  const Frame moved = FrameOf(tk(), comfort);

  const std::string analysis =
      ChooseFromMenu("Analysis", "Automatic analysis...", "W_KV_AutoAnalysis");
  ASSERT_FALSE(analysis.empty()) << covered();
  ASSERT_TRUE(Press(analysis, "GB_BodyMeasures.PB_AddCurrentBodyMeasures"))
      << Where(analysis, "GB_BodyMeasures.PB_AddCurrentBodyMeasures");
  ASSERT_TRUE(Press(analysis, "GB_Tasks.PB_AddCurrentTask"));
  ASSERT_EQ(BoxText(), "");
  ASSERT_TRUE(Press(analysis, "GB_Analysis.CB_PrintRestrictions"));  // no report to write
  ASSERT_TRUE(Press(analysis, "W_KV_AutoAnalysis.PB_Start")) << BoxText();
  ASSERT_FALSE(WaitForWindow("W_KV_AutoAnalysisResult", 120).empty())
      << "the analysis did not end; box" << BoxText();
  ASSERT_TRUE(SettleLayout(tk(), comfort));
  const Frame after = FrameOf(tk(), comfort);
  for (const Frame* f : {&moved, &after}) {
    EXPECT_EQ(f->frameWidth, opened.frameWidth) << (f == &moved ? "moved" : "after the analysis");
    EXPECT_EQ(f->frameHeight, opened.frameHeight) << (f == &moved ? "moved" : "after the analysis");
  }
  EXPECT_EQ(after.frameX, moved.frameX);
  EXPECT_EQ(after.frameY, moved.frameY);
}

// The error box of a file with a long path (File > Open manikin of a file
// that is none) fits its text: narrower than the screen, every line of it
// whole inside the box, the path all there.
TEST_F(GuiPlacement, AnErrorBoxWithALongPathFitsItsText) {
  const std::string folder(120, 'd'), sub(120, 'e');
  inst().dir().write("home/" + folder + "/" + sub + "/notaman.man", "this is no manikin\n");
  if (!Start()) GTEST_SKIP() << "no X server, window manager or program";
  ASSERT_FALSE(ChooseFromMenu("File", "Open manikin...", "W_KV_FileSelect").empty()) << covered();
  ASSERT_TRUE(ChoosePath(inst().dir().file("home/" + folder + "/" + sub + "/notaman.man")));
  const std::string box = WaitForWindow("W_KV_MessageBox", 20);
  ASSERT_FALSE(box.empty()) << "no error box";
  ASSERT_TRUE(SettleLayout(tk(), box));
  const Frame f = FrameOf(tk(), box);
  EXPECT_LT(f.frameWidth, kScreenWidth * 3 / 4) << "the box is " << f.frameWidth << " px wide";
  EXPECT_LT(f.frameHeight, kScreenHeight / 2) << "the box is " << f.frameHeight << " px high";
  std::string text;
  for (const Widget& w : Widgets(tk(), box)) {
    if (!w.mapped || w.text.empty() || w.tkClass != "Label") continue;
    text += w.text;
    EXPECT_GE(w.x, f.x) << w.text;
    EXPECT_LE(w.x + w.width, f.x + f.width) << w.text << " is cut at the box's edge";
  }
  for (const std::string& part : {folder, sub, std::string("notaman.man")})
    EXPECT_NE(text.find(part), std::string::npos) << "the box does not show " << part;
  EXPECT_NE(text.find("no manikin file"), std::string::npos) << text;
  Answer("OK", 5);
}

}  // namespace KORVEL_UNITY_ID
