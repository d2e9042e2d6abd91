// The program's controls used with the mouse and the keyboard under an X
// server of 1280 x 1024 with a window manager (openbox) running: a posture
// step undone with Ctrl+Z and the Edit menu and redone with the Redo button,
// compared by the joint angles the program reports; the file selection
// driven into a subfolder and back by double clicks; the workspace tool
// bar's manikin switch and the wheel changing the drawing's pixels.
// The places to click come from what Tk reports of the program's widgets;
// the clicks and keys are xdotool's, so they reach the program as a
// person's would.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>

#include "app/shell/tests/mouse_session.h"

namespace KORVEL_UNITY_ID {

using namespace korvel_gui_walk;

// The start-up macro: the standard Man with his left elbow bent, then the
// dialog kept live; each request file "qN" in the temporary folder is
// answered by "aN" with the elbow's three angles.
std::string AnsweringMacro() {
  return std::string(kCreateMan) +
         "set man $Korvel\n"
         "GetJointID $man GELR 0\n"
         "set elbow $Korvel\n"
         "MoveJoint $man $elbow 4.05 -71.9 0\n"
         "set out $env(TEMP)\n"
         "set n 0\n"
         "while {![file exists [file join $out stop]]} {\n"
         "  update\n"
         "  UpdateProgress 0\n"
         "  after 20\n"
         "  if {[file exists [file join $out q$n]]} {\n"
         "    GetJointAngles $man $elbow 0 0 0\n"
         "    set f [open [file join $out a$n.part] w]\n"
         "    puts $f [format {%.6f %.6f %.6f} $AngleX $AngleY $AngleZ]\n"
         "    close $f\n"
         "    file rename [file join $out a$n.part] [file join $out a$n]\n"
         "    incr n\n"
         "  }\n"
         "}\n";
}

class GuiControls : public ::testing::Test, protected MouseSession {
 protected:
  void TearDown() override {
    inst_.dir().write("tmp/stop", "");
    program_.reset();
  }
  bool Start(const std::string& startup) { return managed() && MouseSession::Start({}, startup); }
  // A click on the shown widget of `window` whose object's path ends in
  // `name`; whether it was there.
  bool Press(const std::string& window, const std::string& name) {
    const std::vector<Widget> widgets = Widgets(*tk_, window);
    const Widget* w = Find(widgets, name);
    if (!w) return false;
    const bool clicked = Click(*w);
    Settle(*tk_);
    return clicked;
  }
  // A click on the menu bar's `menu`, then on its entry `entry`; whether
  // both were found.
  bool MenuClick(const std::string& menu, const std::string& entry) {
    Settle(*tk_);
    long px = 0, py = 0, ex = 0, ey = 0;
    if (!PointOf(TkClient::Join({"::walk::menubarPoint", main_, menu}), &px, &py)) return false;
    if (!ClickAt(x_.display(), px, py)) return false;
    for (int k = 0; k < 30 && !PointOf(TkClient::Join({"::walk::postedPoint", entry}), &ex, &ey);
         ++k)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (ex <= 0 || !ClickAt(x_.display(), ex, ey)) return false;
    Settle(*tk_);
    return true;
  }
  // The elbow's angles as the program reports them now.
  std::string Angles() {
    Settle(*tk_);
    const std::string q = "tmp/q" + std::to_string(answers_);
    const std::string a = inst_.tmp() + "/a" + std::to_string(answers_);
    ++answers_;
    inst_.dir().write(q, "");
    for (int k = 0; k < 300 && access(a.c_str(), F_OK) != 0 && program_->Running(); ++k)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::string text = korvel_test::ReadFile(a);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
  }
  // The Tk state of the main window's button of the object ending in `name`.
  std::string ButtonState(const std::string& name) {
    const std::vector<Widget> widgets = Widgets(*tk_, main_);
    const Widget* w = Find(widgets, name);
    if (!w || w->tkClass != "Button") return "no button";
    std::string state;
    tk_->Send(w->path + " cget -state", &state);
    return state;
  }
  // The items of a Tk listbox.
  std::vector<std::string> Items(const std::string& listbox) {
    std::string items;
    tk_->Send(listbox + " get 0 end", &items);
    return tk_->Split(items);
  }
  // A double click on the listbox's item `item`; whether it was in sight.
  bool DoubleClickItem(const Widget& list, const std::string& item) {
    const std::vector<std::string> names = Items(list.path);
    const auto at = std::find(names.begin(), names.end(), item);
    if (at == names.end()) return false;
    const std::string index = std::to_string(at - names.begin());
    std::string box;
    tk_->Send(list.path + " see " + index + "; " + list.path + " bbox " + index, &box);
    const std::vector<std::string> b = tk_->Split(box);
    if (b.size() != 4) return false;
    const bool clicked = ClickAt(x_.display(), list.x + Number(b[0]) + Number(b[2]) / 2,
                                 list.y + Number(b[1]) + Number(b[3]) / 2, 2);
    Settle(*tk_);
    return clicked;
  }

  int answers_ = 0;  // the angle requests answered so far
};

// Default posture in Automatic movement changes the elbow; Ctrl+Z brings
// its angles back exactly, the main window's Redo button the step again,
// and Edit > Undo (which shows its shortcut) undoes it once more.
TEST_F(GuiControls, APostureIsUndoneAndRedoneWithTheKeysTheButtonsAndTheMenu) {
  if (!Start(AnsweringMacro())) GTEST_SKIP() << "no X server, window manager or program";
  const std::string bent = Angles();
  ASSERT_FALSE(bent.empty()) << "the program did not report the angles";
  EXPECT_EQ(ButtonState("GB_Tools.I_Undo"), "disabled");
  ASSERT_TRUE(MenuClick("Posture", "Automatic movement..."));
  const std::string window = WaitForWindow("W_KV_AutomaticMovement");
  ASSERT_FALSE(window.empty()) << "Automatic movement did not open";
  ASSERT_TRUE(Press(window, "PB_DefaultPosture"));
  const std::string neutral = Angles();
  ASSERT_NE(neutral, bent) << "Default posture changed nothing";
  EXPECT_EQ(ButtonState("GB_Tools.I_Undo"), "normal");
  EXPECT_EQ(ButtonState("GB_Tools.I_Redo"), "disabled");

  ASSERT_TRUE(Xdotool(x_.display(), {"key", "ctrl+z"}));
  EXPECT_EQ(Angles(), bent) << "Ctrl+Z did not restore the angles";
  EXPECT_EQ(ButtonState("GB_Tools.I_Redo"), "normal") << "Redo stays grey";
  ASSERT_TRUE(Press(main_, "GB_Tools.I_Redo"));
  EXPECT_EQ(Angles(), neutral) << "the Redo button did not bring the step back";

  std::string accelerator;
  ASSERT_TRUE(MenuClick("Edit", "Undo"));
  EXPECT_EQ(Angles(), bent) << "Edit > Undo did not restore the angles";
  tk_->Send(
      "set r {}; foreach m [::walk::allMenus .] { if {![catch {$m index Undo} i] && "
      "$i ne {none} && [$m type $i] eq {command}} { set r [$m entrycget $i -accelerator]; "
      "break } }; set r",
      &accelerator);
  EXPECT_EQ(accelerator, "Ctrl+Z");
}

// Open task... over the home folder typed into the path field (Return
// lists it); a double click on "data/" lists that folder, one on "../"
// climbs back.
TEST_F(GuiControls, TheFileSelectionGoesIntoASubfolderAndBackWithTheMouse) {
  ASSERT_EQ(mkdir(inst_.dir().file("home/data").c_str(), 0700), 0);
  inst_.dir().write("home/data/inside.tsk", "");
  inst_.dir().write("home/outside.tsk", "");
  if (!Start("")) GTEST_SKIP() << "no X server, window manager or program";
  ASSERT_TRUE(MenuClick("File", "Open task..."));
  const std::string window = WaitForWindow("W_KV_FileSelect");
  ASSERT_FALSE(window.empty()) << "the file selection did not open";
  std::vector<Widget> widgets = Widgets(*tk_, window);
  const Widget* field = Find(widgets, "W_KV_FileSelect.ET_Path");
  const Widget* list = Find(widgets, "W_KV_FileSelect.LB_Entries");
  ASSERT_NE(field, nullptr);
  ASSERT_NE(list, nullptr);
  auto text = [&]() {
    std::string t;
    tk_->Send(field->path + " get", &t);
    return t;
  };
  // The home folder typed and taken with Return.
  ASSERT_TRUE(ClickAt(x_.display(), field->x + field->width / 2, field->y + field->height / 2, 3));
  ASSERT_TRUE(Xdotool(x_.display(), {"type", "--delay", "5", inst_.home()}));
  ASSERT_TRUE(Xdotool(x_.display(), {"key", "Return"}));
  Settle(*tk_);
  const std::vector<std::string> home = {"../", "data/", "outside.tsk"};
  EXPECT_EQ(Items(list->path), home) << "the typed folder is not listed";
  EXPECT_EQ(text(), inst_.home() + "/");

  ASSERT_TRUE(DoubleClickItem(*list, "data/")) << "no data/ entry";
  EXPECT_EQ(Items(list->path), (std::vector<std::string>{"../", "inside.tsk"}));
  EXPECT_EQ(text(), inst_.home() + "/data/");
  EXPECT_FALSE(WaitForWindow("W_KV_FileSelect", 1).empty()) << "entering a folder closed it";

  ASSERT_TRUE(DoubleClickItem(*list, "../")) << "no ../ entry";
  EXPECT_EQ(Items(list->path), home) << "../ did not climb back";
  EXPECT_EQ(text(), inst_.home() + "/");
  ASSERT_TRUE(Press(window, "W_KV_FileSelect.PB_Cancel"));
}

// The workspace tool bar's Hide manikin takes the manikin out of the
// drawing (many pixels change) and Show manikin brings the same picture
// back; a wheel notch over the workspace zooms it.
TEST_F(GuiControls, TheToolBarsManikinSwitchAndTheWheelChangeTheDrawing) {
  if (!Start(std::string(kCreateMan))) GTEST_SKIP() << "no X server, window manager or program";
  ASSERT_FALSE(workspace_.empty());
  tk_->Send("raise " + workspace_, nullptr);
  Settle(*tk_);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const std::vector<Widget> widgets = Widgets(*tk_, workspace_);
  const Widget* area = Find(widgets, "C_WorkingArea");
  ASSERT_NE(area, nullptr);
  auto differing = [&](const Picture& a, const Picture& b) {
    long n = 0;
    for (long y = area->y; y < area->y + area->height && y < a.height; ++y)
      for (long x = area->x; x < area->x + area->width && x < a.width; ++x)
        if (std::memcmp(a.at(x, y), b.at(x, y), 3) != 0) ++n;
    return n;
  };
  // The drawing once it rests: two captures in a row the same (for up to
  // 30 s: a loaded machine draws late).
  auto shot = [&](const std::string& name) {
    Settle(*tk_);
    Picture last = Capture(x_.display(), inst_.dir().file(name + ".xwd"));
    WaitFor(
        [&] {
          std::this_thread::sleep_for(std::chrono::milliseconds(300));
          Picture now = Capture(x_.display(), inst_.dir().file(name + ".xwd"));
          const bool same = now.width > 0 && last.width > 0 && differing(last, now) == 0;
          last = std::move(now);
          return same;
        },
        30);
    return last;
  };
  const Picture before = shot("before");
  ASSERT_GT(before.width, 0);
  ASSERT_TRUE(Press(workspace_, "GB_Tools.I_ManikinInvisible")) << "no Hide manikin button";
  const Picture hidden = shot("hidden");
  EXPECT_GT(differing(before, hidden), 2000) << "hiding the manikin changed few pixels";
  ASSERT_TRUE(Press(workspace_, "GB_Tools.I_ManikinVisible")) << "no Show manikin button";
  const Picture shown = shot("shown");
  EXPECT_LT(differing(before, shown), 200) << "the manikin did not come back as he was";

  ASSERT_TRUE(Xdotool(x_.display(), {"mousemove", std::to_string(area->x + area->width / 3),
                                     std::to_string(area->y + area->height / 3)}));
  ASSERT_TRUE(Xdotool(x_.display(), {"click", "4"}));
  const Picture zoomed = shot("zoomed");
  EXPECT_GT(differing(shown, zoomed), 2000) << "the wheel did not zoom";
}

// A question stays above the program's other windows while it waits for
// its answer: a click on a tool window it partly covers (which the window
// manager raises, though the question refuses the click) leaves the
// question in sight, and it is answered with the mouse.
TEST_F(GuiControls, AQuestionStaysInSightWhenAnotherWindowIsClicked) {
  if (!Start("")) GTEST_SKIP() << "no X server, window manager or program";
  ASSERT_TRUE(MenuClick("Manikin", "Create manikin..."));
  const std::string tool = WaitForWindow("W_KV_CreateManikin");
  ASSERT_FALSE(tool.empty()) << "Create manikin did not open";
  ASSERT_TRUE(MenuClick("File", "New"));
  std::string box;
  ASSERT_TRUE(WaitFor([&] {
    for (const Shown& s : ShownWindows(*tk_))
      if (s.object == "W_KV_MessageBox") box = s.path;
    return !box.empty();
  }, 10)) << "File > New asked nothing";
  Settle(*tk_);
  // The tool window dragged under the question's lower half, where its
  // buttons are, and clicked below the question.
  const Frame question = FrameOf(*tk_, box);
  ASSERT_GT(question.width, 0);
  const long tx = question.x + 10, ty = question.y + question.height / 2;
  const Frame from = FrameOf(*tk_, tool);
  tk_->Send("wm geometry " + tool + " +" + std::to_string(tx) + "+" + std::to_string(ty), nullptr);
  Settle(*tk_);
  // The window manager has moved it: its frame away from where it was, at
  // the same place on two looks in a row.
  Frame seen = from;
  WaitFor(
      [&] {
        const Frame f = FrameOf(*tk_, tool);
        const bool rests = (f.frameX != from.frameX || f.frameY != from.frameY) &&
                           f.frameX == seen.frameX && f.frameY == seen.frameY;
        seen = f;
        return rests;
      },
      30);
  const Frame moved = FrameOf(*tk_, tool);
  ASSERT_GT(moved.y + moved.height, question.y + question.height + 60);
  ASSERT_TRUE(ClickAt(x_.display(), moved.x + moved.width / 2, question.y + question.height + 40));
  Settle(*tk_);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_TRUE(Answer("No", 5)) << "the question's button is not in sight:" << asked();
  EXPECT_TRUE(WaitForClose("W_KV_MessageBox", 10)) << "the question is still waiting";
}

}  // namespace KORVEL_UNITY_ID
