// Steps taken back and windows closed, done with the mouse and the keyboard
// under an X server of 1280 x 1024 with a window manager: what the windows
// show afterwards (a button's state as Tk has it, the status line's text,
// which windows are mapped), not what the program says of itself.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "app/shell/tests/mouse_session.h"

namespace KORVEL_UNITY_ID {

using namespace korvel_gui_walk;

class GuiSteps : public ::testing::Test, protected MouseSession {
 protected:
  // (With the cipher settings that model files are written with.)
  bool Start(const std::string& startup = "") {
    return managed() &&
           MouseSession::Start({"KORVEL_MODEL_KEY=" + std::string(korvel_test::TestModelKey()),
                                "KORVEL_MODEL_IV=" + std::string(korvel_test::TestModelIv())},
                               startup);
  }
  Widget Get(const std::string& window, const std::string& name) {
    const std::vector<Widget> widgets = Widgets(*tk_, window);
    const Widget* w = Find(widgets, name);
    return w ? *w : Widget{};
  }
  std::string StateOf(const Widget& w) {
    std::string state;
    if (w.path.empty() || !tk_->Send(w.path + " cget -state", &state)) return "(none)";
    return state;
  }
  // Ctrl+Q's question, read and answered with Cancel (the program goes on);
  // empty when none came.
  std::string QuitQuestion() {
    Settle(*tk_);
    if (!Xdotool(x_.display(), {"key", "ctrl+q"})) return "";
    std::string question;
    WaitFor(
        [&] {
          question = BoxText();
          return !question.empty();
        },
        20);
    if (!question.empty() && !Answer("Cancel", 5)) Answer("No", 5);
    Settle(*tk_);
    return question;
  }
  std::string StatusText() {
    for (const Widget& w : Widgets(*tk_, main_))
      if (w.object == "W_KV_Main.ET_Status") return TextOf(w.path);
    return "(no status line)";
  }
  // The point window's fields typed (name and coordinates, positive: xdotool
  // would take a leading '-' for an option); whether all were typed.
  bool TypePoint(const std::string& window, const char* name, const char* x, const char* y,
                 const char* z) {
    const std::string box = "W_KV_CreatePointFromCoords.GB_Point.";
    for (const auto& [field, text] :
         {std::pair{"ET_Name", name}, {"ET_x", x}, {"ET_y", y}, {"ET_z", z}}) {
      const Widget w = Get(window, box + field);
      if (w.path.empty() || !TypeInto(w, text, false)) return false;
    }
    return true;
  }
};

// A point made in Point from coordinates and taken back with Edit > Undo:
// the status line says it was undone, and the window's Create is offered
// again once new coordinates are typed, and makes the next point.
TEST_F(GuiSteps, AfterAnUndoneNewPointCreateIsOfferedAgain) {
  if (!Start()) GTEST_SKIP() << "no X server, window manager or program";
  const std::string tools = ChooseFromMenu("Geometry", "Create geometry...", "W_KV_CADTools");
  ASSERT_FALSE(tools.empty()) << covered();
  ASSERT_TRUE(Press(tools, "W_KV_CADTools.PB_Mode1"));
  const std::string window = WaitForWindow("W_KV_CreatePointFromCoords");
  ASSERT_FALSE(window.empty());
  Settle(*tk_);
  ASSERT_TRUE(TypePoint(window, "FIRST", "100", "200", "300"));
  const std::string create = "W_KV_CreatePointFromCoords.PB_Create";
  ASSERT_TRUE(WaitFor([&] { return StateOf(Get(window, create)) == "normal"; }, 10));
  ASSERT_TRUE(Press(window, create));
  Settle(*tk_);
  ASSERT_NE(StatusText().find("FIRST"), std::string::npos) << StatusText();

  ASSERT_TRUE(ChooseEntry("Edit", "Undo"));
  Settle(*tk_, 10000);
  EXPECT_EQ(BoxText(), "");
  EXPECT_NE(StatusText().find("Undone"), std::string::npos)
      << "the status line says " << StatusText();
  ASSERT_TRUE(TypePoint(window, "SECOND", "110", "210", "310"));
  EXPECT_TRUE(WaitFor([&] { return StateOf(Get(window, create)) == "normal"; }, 10))
      << "Create stays " << StateOf(Get(window, create)) << " after the undo";
  ASSERT_TRUE(Press(window, create));
  Settle(*tk_);
  EXPECT_NE(StatusText().find("SECOND"), std::string::npos) << StatusText();
}

// Undo and Redo with the Move joint window open, and of Create manikin:
// Create manikin is a step; with Move joint open Undo stays offered; a
// knee moved there says so on the status line (not the pick's prompt);
// Undo takes the move back (the ankle where it was), a second Undo the
// manikin (no body point left), and Redo makes him again.
TEST_F(GuiSteps, UndoTakesBackAJointMovedInMoveJointAndRedoMakesTheManikinAgain) {
  if (!Start()) GTEST_SKIP() << "no X server, window manager or program";
  auto at = [&](const char* point) {
    std::string text;
    std::vector<double> v;
    if (tk_->Send(std::string("::korvel::bodypoint ") + point, &text))
      for (const std::string& word : tk_->Split(text)) v.push_back(std::atof(word.c_str()));
    return v;
  };
  const std::string create = ChooseFromMenu("Manikin", "Create manikin...", "W_KV_CreateManikin");
  ASSERT_FALSE(create.empty()) << covered();
  ASSERT_TRUE(Press(create, "W_KV_CreateManikin.PB_Ok"));
  ASSERT_TRUE(WaitForClose("W_KV_CreateManikin"));
  Settle(*tk_, 20000);
  const std::vector<double> ankle = at("GSPR");
  ASSERT_EQ(ankle.size(), 3u) << "no manikin";

  const std::string move = ChooseFromMenu("Posture", "Move joint...", "W_KV_MoveJoint");
  ASSERT_FALSE(move.empty()) << covered();
  Settle(*tk_);
  EXPECT_EQ(StateOf(Get(main_, "GB_Tools.I_Undo")), "normal")
      << "Undo is grey with Move joint open";
  ASSERT_TRUE(TypeInto(Get(move, "W_KV_MoveJoint.ET_JointName"), "GKNR", true));
  ASSERT_TRUE(WaitFor([&] { return StateOf(Get(move, "Y_Box.ET_AngleY")) == "normal"; }, 10))
      << "the knee's angle cannot be typed";
  ASSERT_TRUE(TypeInto(Get(move, "Y_Box.ET_AngleY"), "60", true));
  Settle(*tk_);
  const std::vector<double> moved = at("GSPR");
  ASSERT_EQ(moved.size(), 3u);
  ASSERT_GT(std::fabs(moved[0] - ankle[0]) + std::fabs(moved[2] - ankle[2]), 50.0)
      << "the knee did not move";
  EXPECT_NE(StatusText().find("Moved the joint"), std::string::npos)
      << "the status line says " << StatusText();
  EXPECT_EQ(StateOf(Get(main_, "GB_Tools.I_Undo")), "normal") << "Undo is grey after the move";

  ASSERT_TRUE(ChooseEntry("Edit", "Undo"));
  Settle(*tk_, 10000);
  EXPECT_EQ(BoxText(), "");
  const std::vector<double> back = at("GSPR");
  ASSERT_EQ(back.size(), 3u) << "the Undo took the manikin, not the move";
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(back[k], ankle[k], 0.01) << k;

  ASSERT_TRUE(ChooseEntry("Edit", "Undo"));
  Settle(*tk_, 10000);
  EXPECT_TRUE(at("GSPR").empty()) << "the second Undo left the manikin";
  EXPECT_EQ(StateOf(Get(main_, "GB_Tools.I_Redo")), "normal") << "Create manikin cannot be redone";
  ASSERT_TRUE(ChooseEntry("Edit", "Redo"));
  Settle(*tk_, 20000);
  EXPECT_EQ(BoxText(), "");
  const std::vector<double> again = at("GSPR");
  ASSERT_EQ(again.size(), 3u) << "Redo did not make the manikin again";
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(again[k], ankle[k], 0.01) << k;
}

// An automatic analysis run from its window, then its results' window
// closed: asked whether to discard the results, Yes discards them and
// closes the automatic analysis with them (its window too), not only the
// results.
TEST_F(GuiSteps, ClosingTheAutomaticAnalysisOverItsResultsClosesOnYes) {
  if (!Start(kCreateMan)) GTEST_SKIP() << "no X server, window manager or program";
  const std::string study = inst().dir().file("study");
  ASSERT_EQ(mkdir(study.c_str(), 0700), 0);
  for (const auto& [entry, file] : {std::pair{"Save body dimensions...", study + "/man.bodydims"},
                                    {"Save task...", study + "/task.tsk"}}) {
    ASSERT_FALSE(ChooseFromMenu("File", entry, "W_KV_FileSelect").empty()) << covered();
    ASSERT_TRUE(ChoosePath(file)) << entry;
    ASSERT_TRUE(FileComes(file, 20)) << entry << BoxText();
  }
  const std::string analysis =
      ChooseFromMenu("Analysis", "Automatic analysis...", "W_KV_AutoAnalysis");
  ASSERT_FALSE(analysis.empty()) << covered();
  ASSERT_TRUE(Press(analysis, "GB_BodyMeasures.PB_AddCurrentBodyMeasures")) << BoxText();
  ASSERT_TRUE(Press(analysis, "GB_Tasks.PB_AddCurrentTask")) << BoxText();
  for (const char* report : {"GB_Analysis.CB_PrintBodymeas", "GB_Analysis.CB_PrintHeader",
                             "GB_Analysis.CB_PrintWorkspace", "GB_Analysis.CB_PrintComfort"}) {
    // The window scrolls above the status line: each box brought into sight first.
    ASSERT_TRUE(ScrollIntoSight(analysis, report)) << report;
    ASSERT_TRUE(Press(analysis, report)) << report;
  }
  const std::string out = study + "/report";
  ASSERT_TRUE(ScrollIntoSight(analysis, "GB_Analysis.ET_PrintToFile"));
  ASSERT_TRUE(TypeInto(Get(analysis, "GB_Analysis.ET_PrintToFile"), out, false));
  ASSERT_TRUE(Press(analysis, "W_KV_AutoAnalysis.PB_Start"));
  ASSERT_TRUE(FileComes(out + "_meas.csv")) << BoxText();
  Settle(*tk_, 10000);
  while (IsShown("W_KV_MessageBox") && Answer("OK", 2)) Settle(*tk_);

  // The results' window, in front, closed from its Close.
  std::string results;
  for (const Shown& w : ShownWindows(*tk_))
    if (w.object == "W_KV_AutoAnalysisResult") results = w.path;
  ASSERT_FALSE(results.empty()) << "no results shown";
  ASSERT_TRUE(Press(results, "W_KV_AutoAnalysisResult.PB_Close"));
  std::string question;
  ASSERT_TRUE(WaitFor(
      [&] {
        question = BoxText();
        return !question.empty();
      },
      20))
      << "Close asked nothing";
  EXPECT_NE(question.find("Discard the results"), std::string::npos) << question;
  ASSERT_TRUE(Answer("Yes")) << asked();
  EXPECT_TRUE(WaitForClose("W_KV_AutoAnalysisResult", 20)) << BoxText();
  EXPECT_TRUE(WaitForClose("W_KV_AutoAnalysis", 20))
      << "Yes left the automatic analysis open: " << BoxText();
}

// File > Export picture and Analysis > Visual field > Create say on the
// status line what they made: the picture's file (which is there), the
// visual field.
TEST_F(GuiSteps, ExportPictureAndVisualFieldSayWhatTheyMade) {
  if (!Start(kCreateMan)) GTEST_SKIP() << "no X server, window manager or program";
  const std::string picture = inst().dir().file("shot.png");
  ASSERT_FALSE(ChooseFromMenu("File", "Export picture...", "W_KV_FileSelect").empty()) << covered();
  ASSERT_TRUE(ChoosePath(picture));
  ASSERT_TRUE(FileComes(picture, 30)) << BoxText();
  Settle(*tk_);
  EXPECT_NE(StatusText().find("Exported the picture"), std::string::npos) << StatusText();
  EXPECT_NE(StatusText().find(picture), std::string::npos) << StatusText();

  const std::string field = ChooseFromMenu("Analysis", "Visual field...", "W_KV_VisualField");
  ASSERT_FALSE(field.empty()) << covered();
  ASSERT_TRUE(Press(field, "W_KV_VisualField.PB_Create"));
  Settle(*tk_, 10000);
  while (IsShown("W_KV_MessageBox") && Answer("OK", 2)) Settle(*tk_);
  EXPECT_NE(StatusText().find("Created the visual field"), std::string::npos)
      << "the status line after Create: " << StatusText();
}

// The task editor closed after its H-point was fixed says on the status
// line what the manikin's task holds, not what the editor said last.
TEST_F(GuiSteps, ClosingTheTaskEditorSaysWhatTheTaskHolds) {
  if (!Start(kCreateMan)) GTEST_SKIP() << "no X server, window manager or program";
  const std::string editor = ChooseFromMenu("Posture", "Task editor...", "W_KV_Restriction");
  ASSERT_FALSE(editor.empty()) << covered();
  ASSERT_TRUE(ShowSection(editor, "W_KV_Restriction.TF_Fix"));
  ASSERT_TRUE(TypeInto(Cell(editor, "W_KV_Restriction.TF_Fix", 2, 1), "PHPT", true));
  ASSERT_TRUE(WaitFor(
      [&] { return !TextOf(Cell(editor, "W_KV_Restriction.TF_Fix", 2, 3).path).empty(); }, 10));
  const std::string before = StatusText();
  tk_->Send("::walk::close " + editor, nullptr);
  ASSERT_TRUE(WaitForClose("W_KV_Restriction", 20));
  Settle(*tk_);
  EXPECT_NE(StatusText().find("Closed the task editor"), std::string::npos)
      << "the status line still says " << StatusText() << " (before: " << before << ")";
  EXPECT_NE(StatusText().find("holds 1 restriction"), std::string::npos) << StatusText();
}

// A manikin made by the start-up macro (no step to undo): the first joint
// moved in Move joint is a step at once, Undo is offered while the window
// is open, and it takes the move back.
TEST_F(GuiSteps, AJointMovedInMoveJointCanBeUndoneWhileTheWindowIsOpen) {
  if (!Start(kCreateMan)) GTEST_SKIP() << "no X server, window manager or program";
  auto at = [&](const char* point) {
    std::string text;
    std::vector<double> v;
    if (tk_->Send(std::string("::korvel::bodypoint ") + point, &text))
      for (const std::string& word : tk_->Split(text)) v.push_back(std::atof(word.c_str()));
    return v;
  };
  const std::vector<double> ankle = at("GSPR");
  ASSERT_EQ(ankle.size(), 3u) << "no manikin";
  const std::string move = ChooseFromMenu("Posture", "Move joint...", "W_KV_MoveJoint");
  ASSERT_FALSE(move.empty()) << covered();
  ASSERT_TRUE(TypeInto(Get(move, "W_KV_MoveJoint.ET_JointName"), "GKNR", true));
  ASSERT_TRUE(WaitFor([&] { return StateOf(Get(move, "Y_Box.ET_AngleY")) == "normal"; }, 10));
  ASSERT_TRUE(TypeInto(Get(move, "Y_Box.ET_AngleY"), "60", true));
  Settle(*tk_);
  ASSERT_TRUE(WaitFor([&] { return StateOf(Get(main_, "GB_Tools.I_Undo")) == "normal"; }, 10))
      << "Undo stays grey after the move";
  ASSERT_TRUE(ChooseEntry("Edit", "Undo"));
  Settle(*tk_, 10000);
  const std::vector<double> back = at("GSPR");
  ASSERT_EQ(back.size(), 3u);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(back[k], ankle[k], 0.01) << k;
}

// Two joints moved in Move joint, then the window closed with its Close:
// the status line says which joints were moved (by the names the window
// showed them with), not "Ready." nor the pick's prompt.
TEST_F(GuiSteps, ClosingMoveJointSaysWhichJointsWereMoved) {
  if (!Start(kCreateMan)) GTEST_SKIP() << "no X server, window manager or program";
  const std::string move = ChooseFromMenu("Posture", "Move joint...", "W_KV_MoveJoint");
  ASSERT_FALSE(move.empty()) << covered();
  std::vector<std::string> shown;
  for (const char* joint : {"GKNR", "GKNL"}) {
    SCOPED_TRACE(joint);
    ASSERT_TRUE(TypeInto(Get(move, "W_KV_MoveJoint.ET_JointName"), joint, true));
    ASSERT_TRUE(WaitFor([&] { return StateOf(Get(move, "Y_Box.ET_AngleY")) == "normal"; }, 10));
    ASSERT_TRUE(TypeInto(Get(move, "Y_Box.ET_AngleY"), "45", true));
    Settle(*tk_);
    ASSERT_NE(StatusText().find("Moved the joint"), std::string::npos) << StatusText();
    shown.push_back(TextOf(Get(move, "W_KV_MoveJoint.ET_JointName").path));
    ASSERT_FALSE(shown.back().empty());
  }
  ASSERT_TRUE(Press(move, "W_KV_MoveJoint.PB_Close"));
  ASSERT_TRUE(WaitForClose("W_KV_MoveJoint", 20));
  Settle(*tk_);
  const std::string status = StatusText();
  EXPECT_EQ(status.find("Pick a joint"), std::string::npos) << status;
  EXPECT_NE(status.find("Closed Move joint"), std::string::npos) << status;
  for (const std::string& joint : shown)
    EXPECT_NE(status.find(joint), std::string::npos) << joint << " is not named: " << status;
}

// A point only typed (the window previews it) is no change, and one made
// in an empty study and taken back with Edit > Undo leaves the environment
// as it was: Ctrl+Q lists no unsaved environment then; made, and made
// again by Redo, it does.
TEST_F(GuiSteps, AnUndoneNewPointLeavesNoUnsavedEnvironment) {
  if (!Start()) GTEST_SKIP() << "no X server, window manager or program";
  const std::string tools = ChooseFromMenu("Geometry", "Create geometry...", "W_KV_CADTools");
  ASSERT_FALSE(tools.empty()) << covered();
  ASSERT_TRUE(Press(tools, "W_KV_CADTools.PB_Mode1"));
  const std::string window = WaitForWindow("W_KV_CreatePointFromCoords");
  ASSERT_FALSE(window.empty());
  Settle(*tk_);
  ASSERT_TRUE(TypePoint(window, "FIRST", "100", "200", "300"));
  const std::string create = "W_KV_CreatePointFromCoords.PB_Create";
  ASSERT_TRUE(WaitFor([&] { return StateOf(Get(window, create)) == "normal"; }, 10));
  const std::string typed = QuitQuestion();
  EXPECT_NE(typed.find("really want to quit"), std::string::npos) << typed;
  EXPECT_EQ(typed.find("Environment"), std::string::npos) << "nothing was made: " << typed;
  ASSERT_TRUE(Press(window, create));
  Settle(*tk_);
  const std::string made = QuitQuestion();
  ASSERT_NE(made.find("Environment"), std::string::npos) << "a new point is not unsaved: " << made;

  ASSERT_TRUE(ChooseEntry("Edit", "Undo"));
  Settle(*tk_, 10000);
  ASSERT_EQ(BoxText(), "");
  const std::string undone = QuitQuestion();
  EXPECT_NE(undone.find("really want to quit"), std::string::npos) << undone;
  EXPECT_EQ(undone.find("Environment"), std::string::npos) << "nothing is left to save: " << undone;

  ASSERT_TRUE(ChooseEntry("Edit", "Redo"));
  Settle(*tk_, 10000);
  ASSERT_EQ(BoxText(), "");
  const std::string redone = QuitQuestion();
  EXPECT_NE(redone.find("Environment"), std::string::npos) << "the point is back: " << redone;
}

}  // namespace KORVEL_UNITY_ID
