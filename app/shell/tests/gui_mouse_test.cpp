// The program used with the mouse alone under an X server of 1280 x 1024:
// a manikin created from the Manikin menu, a colour changed with the colour
// window's slider, a file picked in the file selection by a double click.
// The places to click come from what Tk reports of the program's widgets;
// the clicks and drags are xdotool's, so they reach the program as a
// person's would.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>

#include "app/shell/tests/gui_walk_support.h"

namespace KORVEL_UNITY_ID {

using namespace korvel_gui_walk;

// The program started under its own X server with the probe in place and
// its main window shown.
class GuiMouse : public ::testing::Test {
 protected:
  // `startup`: the user's start-up macro.
  bool Start(const std::string& startup) {
    if (x_.display().empty()) return false;
    program_ = std::make_unique<Program>(ProgramWords(x_.display(), inst_, startup));
    tk_ = std::make_unique<TkClient>(x_.display());
    EXPECT_TRUE(tk_->ok()) << tk_->error();
    if (!tk_->ok() || !tk_->Connect(*program_, 90)) return false;
    std::string result;
    EXPECT_TRUE(tk_->Send(kProbeScript, &result)) << result;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while (std::chrono::steady_clock::now() < limit && program_->Running()) {
      bool workspace = false;
      for (const Shown& s : ShownWindows(*tk_)) {
        if (s.object == "W_KV_Main") main_ = s.path;
        workspace = workspace || s.title == "Workspace 1";
      }
      if (workspace && !main_.empty()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    return false;
  }
  // The shown window of the dialog object `object`, waited for; empty when
  // it does not come.
  std::string WaitForWindow(const std::string& object, int seconds = 30) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < limit && program_->Running()) {
      for (const Shown& s : ShownWindows(*tk_))
        if (s.object == object) return s.path;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return std::string();
  }
  // A point from a probe answer "x y"; false when there is none.
  bool PointOf(const std::string& script, long* px, long* py) {
    std::string text;
    if (!tk_->Send(script, &text)) return false;
    const std::vector<std::string> xy = tk_->Split(text);
    if (xy.size() != 2) return false;
    *px = Number(xy[0]);
    *py = Number(xy[1]);
    return true;
  }
  // The shown widget of the window `top` whose dialog object's path ends in
  // `name`; null when there is none.
  const Widget* Find(const std::vector<Widget>& widgets, const std::string& name) {
    for (const Widget& w : widgets)
      if (w.mapped && w.object.size() >= name.size() &&
          w.object.compare(w.object.size() - name.size(), name.size(), name) == 0)
        return &w;
    return nullptr;
  }
  // Whether the widget lies whole on the screen, inside its window.
  static bool OnScreen(const Widget& w) {
    return w.x >= 0 && w.y >= 0 && w.x + w.width <= kScreenWidth &&
           w.y + w.height <= kScreenHeight && w.onTop;
  }
  // A click on the menu bar's `menu`, one on its entry `entry`, until the
  // window of the dialog object `object` opens (tried again while the
  // program is still busy); the window's Tk path, empty when it did not come.
  std::string ChooseFromMenu(const std::string& menu, const std::string& entry,
                             const std::string& object) {
    long px = 0, py = 0;
    if (!PointOf(TkClient::Join({"::walk::menubarPoint", main_, menu}), &px, &py)) return "";
    // A window over the menu bar (the start-up picture) goes first, as a
    // person waits for it: Tk finds the menu bar under the point.
    std::string bar, under;
    tk_->Send("::walk::menubar " + main_, &bar);
    for (int k = 0; k < 50 && program_->Running(); ++k) {
      // The menu bar's place is read again: it settles after the window maps.
      Settle(*tk_);
      PointOf(TkClient::Join({"::walk::menubarPoint", main_, menu}), &px, &py);
      tk_->Send("winfo containing " + std::to_string(px) + " " + std::to_string(py), &under);
      if (under == bar) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    if (under != bar) {
      std::string tree;
      RunToolWithOutput({"xwininfo", "-display", x_.display(), "-root", "-tree"}, &tree);
      std::istringstream lines(tree);
      std::string line;
      covered_ = "(over the menu bar at " + std::to_string(px) + "," + std::to_string(py) + ":";
      while (std::getline(lines, line)) {
        long w = 0, h = 0, rx = 0, ry = 0, ax = 0, ay = 0;
        const std::size_t at = line.find(")  ");
        if (at != std::string::npos &&
            std::sscanf(line.c_str() + at + 3, "%ldx%ld+%ld+%ld +%ld+%ld", &w, &h, &rx, &ry, &ax,
                        &ay) == 6 &&
            px >= ax && px < ax + w && py >= ay && py < ay + h)
          covered_ += "\n" + line;
      }
      covered_ += ")";
    }
    std::string window;
    for (int attempt = 0; attempt < 5 && window.empty() && program_->Running(); ++attempt) {
      // A menu left posted by a try before is closed first.
      if (attempt > 0) Xdotool(x_.display(), {"key", "Escape"});
      if (!ClickAt(x_.display(), px, py)) return "";
      long ex = 0, ey = 0;
      for (int k = 0; k < 20 && !PointOf(TkClient::Join({"::walk::postedPoint", entry}), &ex, &ey);
           ++k)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      if (ex > 0 && !ClickAt(x_.display(), ex, ey)) return "";
      window = WaitForWindow(object, 5);
    }
    if (!window.empty()) Settle(*tk_);
    return window;
  }
  bool Click(const Widget& w, int clicks = 1) {
    return ClickAt(x_.display(), w.x + w.width / 2, w.y + w.height / 2, clicks);
  }

  XServer x_;
  korvel_test::Installation inst_;
  std::unique_ptr<Program> program_;
  std::unique_ptr<TkClient> tk_;
  std::string main_;
  std::string covered_;  // what lay over the menu bar, when something stayed there
};

// Keeps the dialog live while the test works the mouse, until the test
// writes the file `go` into the temporary directory; then `then` runs.
std::string LiveUntil(const std::string& go, const std::string& then) {
  return "set out $env(TEMP)\n"
         "while {![file exists [file join $out " +
         go +
         "]]} {\n"
         "  update\n"
         "  UpdateProgress 0\n"
         "  after 20\n"
         "}\n" +
         then;
}

// Manikin > Create manikin... by a click on the menu bar and one on the
// entry; OK clicked in the window creates the manikin: the kernel then has
// an active manikin, and the workspace draws him.
TEST_F(GuiMouse, AManikinIsCreatedFromTheManikinMenuWithTheMouseAlone) {
  if (!Start(LiveUntil("asked",
                       "set Korvel 0\n"
                       "GetKorvelID $Korvel\n"
                       "set f [open [file join $out manikin.part] w]\n"
                       "puts $f $Korvel\n"
                       "close $f\n"
                       "file rename [file join $out manikin.part] [file join $out manikin]\n")))
    GTEST_SKIP() << "no X server or no program on it";
  const std::string window = ChooseFromMenu("Manikin", "Create manikin...", "W_KV_CreateManikin");
  ASSERT_FALSE(window.empty()) << "the Create manikin window did not open " << covered_;
  const std::vector<Widget> widgets = Widgets(*tk_, window);
  const Widget* ok = nullptr;
  for (const Widget& w : widgets)
    if (w.tkClass == "Button" && w.text == "OK" && w.mapped) ok = &w;
  ASSERT_NE(ok, nullptr) << "no OK button shown in Create manikin";
  ASSERT_TRUE(OnScreen(*ok)) << "OK lies at " << ok->x << "," << ok->y << " (" << ok->width << "x"
                             << ok->height << "), under another widget or off the screen";
  ASSERT_TRUE(Click(*ok));
  // The manikin is made while the click is handled.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  Settle(*tk_, 60000);
  inst_.dir().write("tmp/asked", "");
  const std::string answer = inst_.tmp() + "/manikin";
  for (int k = 0; k < 300 && access(answer.c_str(), F_OK) != 0 && program_->Running(); ++k)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_GT(Number(korvel_test::ReadFile(answer)), 0) << "no active manikin in the kernel";
}

// Colours > Workspace background... opens the colour window on the
// workspace's background (0, 0, 0.2); the red slider dragged to its end
// sets the model's value to the slider's maximum, and Apply makes the
// workspace's background red: (1, 0, 0.2).
TEST_F(GuiMouse, TheColourWindowsSliderChangesTheWorkspaceBackground) {
  if (!Start("")) GTEST_SKIP() << "no X server or no program on it";
  const std::string window =
      ChooseFromMenu("Colours", "Workspace background...", "W_KV_ColorMaterial");
  ASSERT_FALSE(window.empty()) << "the colour window did not open " << covered_;
  const std::vector<Widget> widgets = Widgets(*tk_, window);
  const Widget* red = Find(widgets, "GB_ColorMode.SB_Component1");
  ASSERT_NE(red, nullptr) << "no red slider shown";
  ASSERT_EQ(red->tkClass, "Scale") << "the red slider is no Tk scale";
  ASSERT_TRUE(OnScreen(*red));
  EXPECT_EQ(red->sliderValue, 0);
  const Widget* apply = nullptr;
  for (const Widget& w : widgets)
    if (w.tkClass == "Button" && w.text == "Apply" && w.mapped) apply = &w;
  ASSERT_NE(apply, nullptr) << "no Apply button shown";
  ASSERT_TRUE(OnScreen(*apply));
  // From the slider's knob to the end of its trough.
  long kx = 0, ky = 0, ex = 0, ey = 0;
  ASSERT_TRUE(PointOf(red->path + " coords", &kx, &ky));
  ASSERT_TRUE(PointOf(red->path + " coords [" + red->path + " cget -to]", &ex, &ey));
  kx += red->x;
  ky += red->y;
  ex += red->x;
  ey += red->y;
  const std::string d = x_.display();
  ASSERT_TRUE(Xdotool(d, {"mousemove", std::to_string(kx), std::to_string(ky)}));
  ASSERT_TRUE(Xdotool(d, {"mousedown", "1"}));
  for (int k = 1; k <= 8; ++k)
    ASSERT_TRUE(
        Xdotool(d, {"mousemove", std::to_string(kx + (ex - kx) * k / 8 + 2), std::to_string(ky)}));
  ASSERT_TRUE(Xdotool(d, {"mouseup", "1"}));
  Settle(*tk_);
  const Widget* moved = nullptr;
  const std::vector<Widget> after = Widgets(*tk_, window);
  moved = Find(after, "GB_ColorMode.SB_Component1");
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(moved->sliderValue, 100) << "the model's value of the red slider";
  ASSERT_TRUE(Click(*apply));
  Settle(*tk_);
  // The workspace's drawing: red over most of it.
  std::string workspace;
  for (const Shown& s : ShownWindows(*tk_))
    if (s.title == "Workspace 1") workspace = s.path;
  ASSERT_FALSE(workspace.empty());
  tk_->Send("raise " + workspace, nullptr);
  const Frame f = FrameOf(*tk_, workspace);
  auto redBackground = [](const unsigned char* p) {
    return p[0] == 255 && p[1] == 0 && p[2] == 51;
  };
  long shown = 0;
  for (int k = 0; k < 50 && shown <= f.width * f.height / 3; ++k) {
    Settle(*tk_);
    const Picture screen = Capture(d, inst_.dir().file("screen.xwd"));
    shown = screen.Count(f.x, f.y, f.width, f.height, redBackground);
    if (shown <= f.width * f.height / 3)
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  EXPECT_GT(shown, f.width * f.height / 3) << "the workspace's background is not red";
}

// Tools > Import trajectories... opens the file selection over the home
// folder; a double click on the table's entry fills the path field with
// its path and hands it to the import, whose query window names the file.
TEST_F(GuiMouse, TheFileSelectionPicksAFileByDoubleClick) {
  inst_.dir().write("home/steps.csv",
                    "0.1,1,2,3,4,5,6\n0.2,1,2,3,4,5,6\n0.3,1,2,3,4,5,6\n"
                    "0.4,1,2,3,4,5,6\n0.5,1,2,3,4,5,6\n");
  if (!Start("")) GTEST_SKIP() << "no X server or no program on it";
  const std::string window = ChooseFromMenu("Tools", "Import trajectories...", "W_KV_FileSelect");
  ASSERT_FALSE(window.empty()) << "the file selection did not open " << covered_;
  const std::vector<Widget> widgets = Widgets(*tk_, window);
  const Widget* list = Find(widgets, "W_KV_FileSelect.LB_Entries");
  const Widget* path = Find(widgets, "W_KV_FileSelect.ET_Path");
  ASSERT_NE(list, nullptr);
  ASSERT_NE(path, nullptr);
  std::string items;
  ASSERT_TRUE(tk_->Send(list->path + " get 0 end", &items));
  const std::vector<std::string> names = tk_->Split(items);
  const auto at = std::find(names.begin(), names.end(), "steps.csv");
  ASSERT_NE(at, names.end()) << "the home folder's listing: " << items;
  std::string box;
  ASSERT_TRUE(tk_->Send(list->path + " see " + std::to_string(at - names.begin()) + "; " +
                            list->path + " bbox " + std::to_string(at - names.begin()),
                        &box));
  const std::vector<std::string> b = tk_->Split(box);
  ASSERT_EQ(b.size(), 4u) << "the entry is not in sight: " << box;
  ASSERT_TRUE(ClickAt(x_.display(), list->x + Number(b[0]) + Number(b[2]) / 2,
                      list->y + Number(b[1]) + Number(b[3]) / 2, 2));
  const std::string query = WaitForWindow("W_KV_TrajQuery");
  std::string field;
  tk_->Send(path->path + " get", &field);
  EXPECT_EQ(field, inst_.home() + "/steps.csv") << "the path field";
  ASSERT_FALSE(query.empty()) << "the import did not receive the file";
  const std::vector<Widget> queryWidgets = Widgets(*tk_, query);
  const Widget* info = Find(queryWidgets, "W_KV_TrajQuery.ET_TrajInfo");
  ASSERT_NE(info, nullptr);
  std::string named;
  for (int k = 0; k < 50 && named.find("steps.csv") == std::string::npos; ++k) {
    Settle(*tk_);
    tk_->Send(info->path + " get", &named);
  }
  EXPECT_NE(named.find("steps.csv"), std::string::npos) << named;
}

}  // namespace KORVEL_UNITY_ID
