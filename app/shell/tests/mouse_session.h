// A person's session with the program under an X server of the test's own
// and a window manager: the program started, and worked by the mouse and
// the keyboard (xdotool) at the places its Tk view reports, the menus from
// the menu bar, buttons, entry fields, table cells, the file selection and
// message boxes.  Every wait ends after a bounded time, so that a study
// that does not go on fails with what it waited for.
#ifndef KORVEL_APP_SHELL_TESTS_MOUSE_SESSION_H
#define KORVEL_APP_SHELL_TESTS_MOUSE_SESSION_H

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/shell/tests/gui_walk_support.h"

namespace korvel_gui_walk {

// A motion of three key frames 4 s apart (the key-frame reader's seed with
// the second and third frames' hip point moved forward and the right knee
// bent further), as a key-frame file's text; empty when the seed is not
// there.
inline std::string ThreeKeyFrameMotion() {
  std::istringstream seed(
      korvel_test::ReadFile(korvel_test::RepoDir() + "/fuzz/corpus/keyframe_text_fuzz/V1.5"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(seed, line);) lines.push_back(line);
  if (lines.size() != 124u) return "";
  std::string text;
  for (int n = 1; n <= 64; ++n) text += (n == 4 ? std::string("3") : lines[n - 1]) + "\n";
  for (int k = 0; k < 2; ++k)
    for (int n = 65; n <= 124; ++n) {
      std::string line = lines[n - 1];
      if (n == 65) line = k == 0 ? "120.0 -3.0 901.19" : "300.0 -3.0 902.19";
      if (n == 117)
        line = k == 0 ? "GKNR 30.0 30.0 30.0  0 0 0  0 0 0" : "GKNR 60.0 60.0 60.0  0 0 0  0 0 0";
      if (n == 124) line = k == 0 ? "3" : "0";
      text += line + "\n";
    }
  return text;
}

// An IGES reader that waits for the test's word before the build's own
// reader translates, so that an import lasts for as long as the test looks
// at it, however fast the machine.  setting() goes into the program's
// environment; Release() lets the waiting and later imports through, Hold()
// makes the next ones wait again.
class HeldIgesReader {
 public:
  HeldIgesReader() {
    const std::string reader =
        bin_.write("igesreader", "#!/bin/sh\nwhile [ ! -e '" + bin_.file("go") +
                                     "' ]; do sleep 0.05; done\nexec '" +
                                     korvel_test::ProgramBuildDir() + "/bin/igesreader' \"$@\"\n");
    ok_ = ::chmod(reader.c_str(), 0755) == 0;
  }
  bool ok() const { return ok_; }
  std::string setting() const { return "KORVEL_BIN=" + bin_.path(); }
  void Release() const { bin_.write("go", ""); }
  void Hold() const { std::remove(bin_.file("go").c_str()); }

 private:
  korvel_test::TempDir bin_;
  bool ok_ = false;
};

// Until done() holds, for at most `seconds` however long each look takes;
// whether it came.  `alive()` ends the wait early (a program that ended).
template <typename Done, typename Alive>
bool WaitUntil(Done done, Alive alive, int seconds) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < limit && alive()) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

// The program on an X server of its own, worked as a person works it: the
// menus from the menu bar, buttons, entry fields, the file selection and
// message boxes, each by the mouse (and typing) at the place Tk reports.
// Every wait ends after a bounded time.
class MouseSession {
 public:
  MouseSession() = default;
  // On a screen of that size (the helpers that judge a place on the screen
  // take 1280 x 1024).
  MouseSession(long width, long height) : x_(width, height) {}
  // Under a window manager configured by the file `wmConfig`.
  explicit MouseSession(const std::string& wmConfig) : x_(kScreenWidth, kScreenHeight, wmConfig) {}
  // Starts the program with `extra` settings in its environment and
  // `startup` as the user's start-up macro, and waits for its main window
  // and first workspace; false when no X server or no program comes.
  bool Start(const std::vector<std::string>& extra, const std::string& startup) {
    if (x_.display().empty()) return false;
    std::vector<std::string> words = ProgramWords(x_.display(), inst_, startup);
    words.insert(words.end() - 1, extra.begin(), extra.end());
    program_ = std::make_unique<Program>(std::move(words));
    tk_ = std::make_unique<TkClient>(x_.display());
    if (!tk_->ok() || !tk_->Connect(*program_, 90)) return false;
    if (!tk_->Send(kProbeScript, nullptr)) return false;
    auto look = [&] {
      for (const Shown& s : ShownWindows(*tk_)) {
        if (s.object == "W_KV_Main") main_ = s.path;
        if (s.title == "Workspace 1") workspace_ = s.path;
      }
    };
    if (!WaitFor(
            [&] {
              look();
              return !main_.empty();
            },
            90))
      return false;
    // The first workspace: a window of its own, or else the main window's
    // body.
    if (!WaitFor(
            [&] {
              look();
              return !workspace_.empty();
            },
            20))
      workspace_ = main_;
    return true;
  }
  const std::string& display() const { return x_.display(); }
  // Whether a window manager frames the program's windows.
  bool managed() const { return x_.managed(); }
  korvel_test::Installation& inst() { return inst_; }
  TkClient& tk() { return *tk_; }
  Program& program() { return *program_; }
  const std::string& mainWindow() const { return main_; }
  // The first workspace's toplevel.
  const std::string& workspace() const { return workspace_; }
  // What lay over the menu bar when a menu could not be reached.
  const std::string& covered() const { return covered_; }
  // The texts of the last message box looked at for a button it lacked.
  const std::string& asked() const { return asked_; }

  template <typename Done>
  bool WaitFor(Done done, int seconds = 60) {
    return WaitUntil(
        done, [&] { return program_->Running(); }, seconds);
  }
  // The shown window of the dialog object, waited for; empty when it does
  // not come.
  std::string WaitForWindow(const std::string& object, int seconds = 30) {
    std::string path;
    WaitFor(
        [&] {
          for (const Shown& s : ShownWindows(*tk_))
            if (s.object == object) path = s.path;
          return !path.empty();
        },
        seconds);
    return path;
  }
  bool IsShown(const std::string& object) {
    for (const Shown& s : ShownWindows(*tk_))
      if (s.object == object) return true;
    return false;
  }
  bool WaitForClose(const std::string& object, int seconds = 60) {
    return WaitFor([&] { return !IsShown(object); }, seconds);
  }
  // A point from a probe answer "x y".
  bool PointOf(const std::string& script, long* px, long* py) {
    std::string text;
    if (!tk_->Send(script, &text)) return false;
    const std::vector<std::string> xy = tk_->Split(text);
    if (xy.size() != 2) return false;
    *px = Number(xy[0]);
    *py = Number(xy[1]);
    return true;
  }
  // The shown widget whose dialog object's path ends in `name`; it points
  // into `widgets`, so a temporary list is refused.
  static const Widget* Find(std::vector<Widget>&&, const std::string&) = delete;
  static const Widget* Find(const std::vector<Widget>& widgets, const std::string& name) {
    for (const Widget& w : widgets)
      if (w.mapped && w.object.size() >= name.size() &&
          w.object.compare(w.object.size() - name.size(), name.size(), name) == 0)
        return &w;
    return nullptr;
  }
  // Whether the widget lies whole on the screen and on top at its centre.
  static bool OnScreen(const Widget& w) {
    return w.x >= 0 && w.y >= 0 && w.x + w.width <= kScreenWidth &&
           w.y + w.height <= kScreenHeight && w.onTop;
  }
  bool Click(const Widget& w, int clicks = 1) {
    return ClickAt(x_.display(), w.x + w.width / 2, w.y + w.height / 2, clicks);
  }
  // A click on the menu bar's `menu` and one on its entry `entry`, until the
  // window of the dialog object `object` opens (tried again while the
  // program is busy); the window's Tk path, empty when it did not come.
  std::string ChooseFromMenu(const std::string& menu, const std::string& entry,
                             const std::string& object) {
    const std::string where = TkClient::Join({"::walk::menubarPoint", main_, menu});
    long px = 0, py = 0;
    std::string bar, under;
    tk_->Send("::walk::menubar " + main_, &bar);
    // A window over the menu bar goes first, as a person waits for it.
    WaitFor(
        [&] {
          Settle(*tk_);
          if (!PointOf(where, &px, &py)) return false;
          tk_->Send("winfo containing " + std::to_string(px) + " " + std::to_string(py), &under);
          return under == bar;
        },
        10);
    covered_ = under == bar ? "" : "(the menu bar is covered by " + under + ")";
    std::string window;
    for (int attempt = 0; attempt < 5 && window.empty() && program_->Running(); ++attempt) {
      if (attempt > 0) Xdotool(x_.display(), {"key", "Escape"});
      if (!ClickAt(x_.display(), px, py)) return "";
      long ex = 0, ey = 0;
      // A busy program posts the menu and opens the window late.
      WaitFor(
          [&] {
            return PointOf(TkClient::Join({"::walk::postedPoint", entry}), &ex, &ey);
          },
          10);
      if (ex > 0 && !ClickAt(x_.display(), ex, ey)) return "";
      window = WaitForWindow(object, 20);
    }
    if (!window.empty()) Settle(*tk_);
    return window;
  }
  // A click on the shown widget of `window` whose dialog object's path ends
  // in `name`; whether it was there and on the screen.
  bool Press(const std::string& window, const std::string& name) {
    const std::vector<Widget> widgets = Widgets(*tk_, window);
    const Widget* w = Find(widgets, name);
    if (!w || !OnScreen(*w)) return false;
    const bool clicked = Click(*w);
    Settle(*tk_);
    return clicked;
  }
  // The widget of `window` whose dialog object's path ends in `name`
  // brought into sight as a person does in a window taller than the
  // screen's room: clicks into its scroll bar's trough, below the slider
  // (or above it for a widget above the view); whether it is in sight.
  bool ScrollIntoSight(const std::string& window, const std::string& name) {
    for (int k = 0; k < 12; ++k) {
      const std::vector<Widget> widgets = Widgets(*tk_, window);
      const Widget* w = Find(widgets, name);
      if (!w) return false;
      if (OnScreen(*w)) return true;
      std::string box;
      const std::string bar = window + ".vsb";
      tk_->Send("list [winfo ismapped " + bar + "] [winfo rootx " + bar + "] [winfo rooty " + bar +
                    "] [winfo width " + bar + "] [winfo height " + bar + "]",
                &box);
      const std::vector<std::string> b = tk_->Split(box);
      if (b.size() != 5 || b[0] != "1") return false;
      const long x = Number(b[1]) + Number(b[3]) / 2, width = Number(b[3]);
      const long y = w->y < 0 ? Number(b[2]) + 3 * width : Number(b[2]) + Number(b[4]) - 3 * width;
      if (!ClickAt(x_.display(), x, y)) return false;
      Settle(*tk_);
    }
    return false;
  }
  // As Press, for a widget that lies partly off the screen (a window taller
  // than the screen): a click in the middle of its part on the screen, when
  // at least 5 pixels of it show and it is the widget found there.
  bool PressShownPart(const std::string& window, const std::string& name) {
    const std::vector<Widget> widgets = Widgets(*tk_, window);
    const Widget* w = Find(widgets, name);
    if (!w) return false;
    const long x0 = std::max(0L, w->x), y0 = std::max(0L, w->y);
    const long x1 = std::min(kScreenWidth, w->x + w->width);
    const long y1 = std::min(kScreenHeight, w->y + w->height);
    if (x1 - x0 < 5 || y1 - y0 < 5) return false;
    const long cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    std::string under;
    tk_->Send("winfo containing " + std::to_string(cx) + " " + std::to_string(cy), &under);
    if (under != w->path) return false;
    const bool clicked = ClickAt(x_.display(), cx, cy);
    Settle(*tk_);
    return clicked;
  }
  // Where the widget of `window` whose dialog object's path ends in `name`
  // lies, for a failure's message: "x,y WxH", and whether it is on top.
  std::string Where(const std::string& window, const std::string& name) {
    const std::vector<Widget> widgets = Widgets(*tk_, window);
    const Widget* w = Find(widgets, name);
    if (!w) return name + " not shown";
    return name + " at " + std::to_string(w->x) + "," + std::to_string(w->y) + " " +
           std::to_string(w->width) + "x" + std::to_string(w->height) +
           (w->onTop ? "" : ", under another window");
  }
  // A click on the menu bar's `menu` and one on its entry `entry` that opens
  // no window (Fit all); whether both clicks were made.
  bool ChooseEntry(const std::string& menu, const std::string& entry) {
    long px = 0, py = 0, ex = 0, ey = 0;
    if (!PointOf(TkClient::Join({"::walk::menubarPoint", main_, menu}), &px, &py) ||
        !ClickAt(x_.display(), px, py))
      return false;
    WaitFor([&] { return PointOf(TkClient::Join({"::walk::postedPoint", entry}), &ex, &ey); }, 30);
    const bool clicked = ex > 0 && ClickAt(x_.display(), ex, ey);
    Settle(*tk_);
    return clicked;
  }
  // The texts of the shown message boxes; empty when none is shown.
  std::string BoxText() {
    std::string text;
    for (const Shown& s : ShownWindows(*tk_))
      if (s.object == "W_KV_MessageBox")
        for (const Widget& w : Widgets(*tk_, s.path))
          if (w.mapped && !w.text.empty()) text += " [" + w.text + "]";
    return text;
  }
  // The message box answered with its button of that text; whether one came.
  bool Answer(const std::string& text, int seconds = 30) {
    bool clicked = false;
    WaitFor(
        [&] {
          for (const Shown& s : ShownWindows(*tk_)) {
            if (s.object != "W_KV_MessageBox") continue;
            asked_.clear();
            for (const Widget& w : Widgets(*tk_, s.path)) {
              if (w.tkClass == "Button" && w.text == text && w.mapped && OnScreen(w)) {
                clicked = Click(w);
                Settle(*tk_);
                return true;
              }
              if (w.mapped && !w.text.empty()) asked_ += " [" + w.text + "]";
            }
          }
          return false;
        },
        seconds);
    return clicked;
  }
  // The text typed into an entry field in place of what it held (a triple
  // click selects it), then Return when `enter`.
  bool TypeInto(const Widget& w, const std::string& text, bool enter) {
    if (!OnScreen(w) || !Click(w, 3)) return false;
    if (!Xdotool(x_.display(), {"type", "--delay", "5", text})) return false;
    if (enter && !Xdotool(x_.display(), {"key", "Return"})) return false;
    Settle(*tk_);
    return true;
  }
  // The path typed into the file selection and taken with its OK button.
  bool ChoosePath(const std::string& path) {
    const std::string window = WaitForWindow("W_KV_FileSelect");
    if (window.empty()) return false;
    // The window manager may still be placing or raising it: its field is
    // typed into once it lies on the screen, on top.
    std::vector<Widget> widgets;
    const Widget* field = nullptr;
    WaitFor(
        [&] {
          widgets = Widgets(*tk_, window);
          field = Find(widgets, "W_KV_FileSelect.ET_Path");
          return field && OnScreen(*field);
        },
        10);
    return field && TypeInto(*field, path, false) && Press(window, "W_KV_FileSelect.PB_Ok") &&
           WaitForClose("W_KV_FileSelect");
  }
  // The text an entry widget shows.
  std::string TextOf(const std::string& path) {
    std::string text;
    tk_->Send(path + " get", &text);
    return text;
  }
  // A cell of a table field of `window`: the widget that shows it.
  Widget Cell(const std::string& window, const std::string& table, int row, int column) {
    std::string path;
    const std::vector<Widget> widgets = Widgets(*tk_, window);
    for (const Widget& w : widgets)
      if (w.object == table) path = w.path;
    for (const Widget& w : widgets)
      if (!path.empty() &&
          w.path == path + ".c" + std::to_string(row) + "_" + std::to_string(column))
        return w;
    return Widget{};
  }
  // The section of `window` that holds the widget of the dialog object
  // `object` shown, as a person does it: a click on its tab (none when it
  // shows already); whether the widget is shown then.
  bool ShowSection(const std::string& window, const std::string& object) {
    auto widget = [&] {
      for (const Widget& w : Widgets(*tk_, window))
        if (w.object == object) return w;
      return Widget{};
    };
    const Widget before = widget();
    if (before.path.empty()) return false;
    if (before.mapped) return true;
    long px = 0, py = 0;
    if (!PointOf(TkClient::Join({"::walk::tabPoint", before.path}), &px, &py) ||
        !ClickAt(x_.display(), px, py))
      return false;
    Settle(*tk_);
    return WaitFor([&] { return widget().mapped; }, 30);
  }
  bool FileComes(const std::string& file, int seconds = 60) {
    return WaitFor([&] { return access(file.c_str(), F_OK) == 0; }, seconds);
  }

 protected:
  XServer x_;
  korvel_test::Installation inst_;
  std::unique_ptr<Program> program_;
  std::unique_ptr<TkClient> tk_;
  std::string main_, workspace_, covered_, asked_;
};

}  // namespace korvel_gui_walk

#endif  // KORVEL_APP_SHELL_TESTS_MOUSE_SESSION_H
