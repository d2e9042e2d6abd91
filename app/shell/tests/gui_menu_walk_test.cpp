// Every entry of every menu of the main window, walked under an X server of
// 1280 x 1024 with the standard Man present: one case per menu of the menu
// bar (each its own run of the program, so the menus are walked side by
// side).  The menus are those of the main window in the shipped dialog; their
// entries are read from the main window's Tk menus as the program shows
// them, so a new window is walked too.  Each window that opens is
// checked against what Tk itself reports of it and against its screenshot:
// it lies on the screen, it is as large as its content asks for, no widget
// in it lies outside it or is left out for want of room, every push button
// (and every image the dialog makes clickable) is a Tk button that is
// visible and under its own centre, every slider is a Tk scale, no
// canvas has a black strip, and a message box shows its text above its
// buttons.  Then it is closed.  The screenshots of the
// windows and the list of them with their faults are written to
// KORVEL_MENU_WALK_DIR (build/app/shell/tests/menu_walk/<menu>/); every
// fault is reported at the end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "app/shell/tests/gui_walk_support.h"
#include "app/shell/tests/mouse_session.h"
#include "testsupport/dialog_files.h"

namespace KORVEL_UNITY_ID {

using namespace korvel_gui_walk;

// Entries walked after all others, and why.
struct Deferred {
  const char* item;  // the menu item's name
  const char* why;
};
constexpr Deferred kWalkedLast[] = {
    {"MI_DeleteManikin", "removes the manikin that the other windows work on"},
    {"MI_DeleteAllManikins", "removes the manikin that the other windows work on"},
    {"MI_DeleteAllGeometry", "removes the scene's geometry"},
};

// The answer given to a message box or a file selection: the first of its
// buttons with one of these texts, in this order.  A question is never
// answered "Yes": the walk changes nothing on purpose (deleting, quitting,
// handing over).  Other windows are closed by their close box.
constexpr const char* kAnswers[] = {"No", "Cancel", "Close", "OK", "Ok"};

// The images the dialog makes clickable: they carry a select rule.
std::set<std::string> ImageButtons() {
  const std::string text = korvel_test::ShippedDialogText();
  const std::regex image(
      R"re(<image\s+name="([^"]+)"[^>]*[^/]>\s*<on\s+event="(select|dbselect)")re");
  std::set<std::string> names;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), image);
       it != std::sregex_iterator(); ++it)
    names.insert((*it)[1]);
  return names;
}

bool Black(const unsigned char* p) { return p[0] == 0 && p[1] == 0 && p[2] == 0; }

// Columns at the right, rows at the bottom of the rectangle that are black
// from one end to the other.
long BlackColumnsAtRight(const Picture& s, long x, long y, long w, long h) {
  long n = 0;
  for (long c = x + w - 1; c >= x; --c, ++n)
    if (s.Count(c, y, 1, h, Black) < h) break;
  return n;
}
long BlackRowsAtBottom(const Picture& s, long x, long y, long w, long h) {
  long n = 0;
  for (long r = y + h - 1; r >= y; --r, ++n)
    if (s.Count(x, r, w, 1, Black) < w) break;
  return n;
}

struct Rect {
  long x, y, w, h;
  bool Contains(const Rect& o) const {
    return o.x >= x && o.y >= y && o.x + o.w <= x + w && o.y + o.h <= y + h;
  }
};

// What a person would call a widget: its dialog object's name (a table's
// cell by its table), else its text, else its Tk path.
std::string Called(const Widget& w, const Widget* parent) {
  if (!w.Name().empty()) return w.Name() + (w.text.empty() ? "" : " \"" + w.text + "\"");
  std::smatch cell;
  if (parent && !parent->Name().empty() &&
      std::regex_search(w.path, cell, std::regex(R"re([.]c([0-9]+)_([0-9]+)$)re")))
    return parent->Name() + " cell " + cell[1].str() + "," + cell[2].str();
  if (!w.text.empty()) return "\"" + w.text + "\"";
  return w.tkClass + " " + w.path;
}

// The faults of one shown window (empty when it is whole).  `bar` is the
// main window's menu bar on the screen (its bottom, left and right edge):
// no other window's frame covers it.
struct Bar {
  long bottom = 0, left = 0, right = 0;
};
std::vector<std::string> CheckWindow(TkClient& tk, const std::string& top,
                                     const std::string& object, const Picture& screen,
                                     const std::set<std::string>& imageButtons, const Bar& bar) {
  std::vector<std::string> faults;
  const Frame f = FrameOf(tk, top);
  const long topHeight = f.height - f.menuBar;
  // The window manager's frame around the window, title bar included.
  if (f.frameX < 0 || f.frameY < 0 || f.frameX + f.frameWidth > kScreenWidth ||
      f.frameY + f.frameHeight > kScreenHeight)
    faults.push_back("its frame lies outside the screen: " + std::to_string(f.frameWidth) + "x" +
                     std::to_string(f.frameHeight) + "+" + std::to_string(f.frameX) + "+" +
                     std::to_string(f.frameY));
  if (object != "W_KV_Main" && bar.bottom > 0 && f.frameY < bar.bottom && f.frameX < bar.right &&
      f.frameX + f.frameWidth > bar.left)
    faults.push_back("its frame (top at " + std::to_string(f.frameY) +
                     ") covers the main window's menu bar (down to " + std::to_string(bar.bottom) +
                     ")");
  if (f.reqWidth > f.width || f.reqHeight > topHeight)
    faults.push_back("is " + std::to_string(f.width) + "x" + std::to_string(topHeight) +
                     ", its content needs " + std::to_string(f.reqWidth) + "x" +
                     std::to_string(f.reqHeight));
  // A window opens at the size its content needs: not twice as large (the
  // main window holds the workspace, which takes whatever room it is given).
  {
    std::string text;
    // The scrolled part and the row of command buttons below it.
    tk.Send(
        "set f " + top + ".foot; set g [expr {[winfo manager $f] eq \"grid\"}]; list [winfo " +
            "reqwidth " + top + ".sc.b] [winfo reqheight " + top +
            ".sc.b] [expr {$g ? [winfo reqwidth $f] : 0}] [expr {$g ? [winfo reqheight $f] : 0}]",
        &text);
    const std::vector<std::string> need = tk.Split(text);
    if (object != "W_KV_Main" && need.size() == 4) {
      const long needW = std::max(Number(need[0]), Number(need[2]));
      const long needH = Number(need[1]) + Number(need[3]);
      if ((f.width > 2 * needW && f.width - needW > 200) ||
          (topHeight > 2 * needH && topHeight - needH > 200))
        faults.push_back("is " + std::to_string(f.width) + "x" + std::to_string(topHeight) +
                         ", more than twice what its content needs (" + std::to_string(needW) +
                         "x" + std::to_string(needH) + ")");
    }
  }
  // A menu bar of one line is about 30 pixels high.
  if (f.menuBar > 45)
    faults.push_back("its menu bar takes several lines (" + std::to_string(f.menuBar) + " px)");

  const std::vector<Widget> widgets = Widgets(tk, top);
  std::map<std::string, const Widget*> byPath;
  for (const Widget& w : widgets) byPath[w.path] = &w;
  const Rect window{f.x, f.y + f.menuBar, f.width, topHeight};
  auto parentOf = [&](const Widget& w) -> const Widget* {
    const std::string parent = w.path.substr(0, w.path.rfind('.'));
    auto it = byPath.find(parent);
    return it == byPath.end() ? nullptr : it->second;
  };
  // Inside a Tk canvas (a scrolled area) a widget may lie beyond what shows:
  // it is reached by scrolling.
  auto scrolled = [&](const Widget& w) {
    for (const Widget* p = parentOf(w); p; p = parentOf(*p))
      if (p->tkClass == "Canvas") return true;
    return false;
  };
  std::vector<std::string> hidden, outside, squeezed;
  for (const Widget& w : widgets) {
    if (w.manager.empty() || w.manager == "wm") continue;  // not shown on purpose
    const Widget* parent = parentOf(w);
    // The view's own row frames: what they hold is reported itself.
    const bool rowFrame = w.object.empty() && w.tkClass == "Frame";
    const bool parentShown = !parent || parent->mapped;
    const Rect r{w.x, w.y, w.width, w.height};
    if (!w.mapped) {
      if (parentShown && !scrolled(w) && !rowFrame) hidden.push_back(Called(w, parent));
      continue;
    }
    if (!scrolled(w)) {
      const Rect clip = parent ? Rect{parent->x, parent->y, parent->width, parent->height} : window;
      if ((!window.Contains(r) || !clip.Contains(r)) && !rowFrame)
        outside.push_back(Called(w, parent));
    }
    // A button outside the scrolled part (the row of command buttons) is
    // in sight on the screen.
    if (w.tkClass == "Button" && !scrolled(w) &&
        !Rect{0, 0, kScreenWidth, kScreenHeight}.Contains(r))
      faults.push_back("button " + Called(w, parent) + " lies off the screen");
    // A window's command (Close, OK, Cancel, Apply) is never reached only by
    // scrolling: it stands in the window's foot.
    static const std::set<std::string> commands = {"Close", "OK", "Ok", "Cancel", "Apply"};
    if (w.tkClass == "Button" && commands.count(w.text) && scrolled(w) && !window.Contains(r))
      faults.push_back("button " + Called(w, parent) + " is reached only by scrolling");
    static const std::set<std::string> texts = {"Button", "Label",     "Checkbutton", "Radiobutton",
                                                "Scale",  "TCombobox", "Labelframe"};
    if (texts.count(w.tkClass) && (w.width < w.reqWidth || w.height < w.reqHeight))
      squeezed.push_back(Called(w, parent) + " " + std::to_string(w.width) + "x" +
                         std::to_string(w.height) + " of " + std::to_string(w.reqWidth) + "x" +
                         std::to_string(w.reqHeight));

    const bool clickable =
        w.objectClass == "pushbutton" || (w.objectClass == "image" && imageButtons.count(w.Name()));
    if (clickable) {
      if (w.tkClass != "Button")
        faults.push_back("button " + Called(w, parent) + " is a Tk " + w.tkClass +
                         ": a click does nothing");
      else if (!w.onTop && !scrolled(w))
        faults.push_back("button " + Called(w, parent) + " is covered at its centre");
      // (A button scrolled out of the window's view is not on the screen.)
      if (!screen.rgb.empty() && w.width > 4 && w.height > 4 &&
          (!scrolled(w) || window.Contains(r)) &&
          screen.Count(w.x, w.y, w.width, w.height, Black) > w.width * w.height / 2)
        faults.push_back("button " + Called(w, parent) + " shows a black rectangle");
    }
    if (w.slider && w.tkClass != "Scale" && w.tkClass != "TScale")
      faults.push_back("slider " + Called(w, parent) + " is a Tk " + w.tkClass + ", not a scale");
    if (w.objectClass == "canvas" && !screen.rgb.empty()) {
      // Only what the window shows of the canvas.
      const long x0 = std::max(r.x, window.x), y0 = std::max(r.y, window.y);
      const long x1 = std::min(r.x + r.w, window.x + window.w),
                 y1 = std::min(r.y + r.h, window.y + window.h);
      if (x1 > x0 && y1 > y0) {
        const long right = BlackColumnsAtRight(screen, x0, y0, x1 - x0, y1 - y0);
        const long bottom = BlackRowsAtBottom(screen, x0, y0, x1 - x0, y1 - y0);
        if (right >= x1 - x0)
          faults.push_back("canvas " + Called(w, parent) + " is black (nothing drawn)");
        else if (right >= 4 || bottom >= 4)
          faults.push_back("canvas " + Called(w, parent) +
                           " has a black strip: " + std::to_string(right) + " px at the right, " +
                           std::to_string(bottom) + " px at the bottom");
      }
    }
  }
  // A message box reads from its text down to its buttons; its text shows
  // (pixels other than its background's where its lines stand).
  if (object == "W_KV_MessageBox") {
    long textBottom = -1, drawn = 0;
    for (const Widget& w : widgets)
      if (w.mapped && w.objectClass == "statictext" && !w.text.empty()) {
        textBottom = std::max(textBottom, w.y + w.height);
        if (!screen.rgb.empty() && w.x >= 0 && w.y >= 0 && w.x < screen.width &&
            w.y < screen.height) {
          const unsigned char* bg = screen.at(w.x, w.y);
          drawn += screen.Count(w.x, w.y, w.width, w.height, [bg](const unsigned char* p) {
            return p[0] != bg[0] || p[1] != bg[1] || p[2] != bg[2];
          });
        }
      }
    if (textBottom < 0)
      faults.push_back("shows no text: its lines are not on the screen");
    else if (!screen.rgb.empty() && drawn < 20)
      faults.push_back("shows no text: its lines are blank on the screenshot");
    for (const Widget& w : widgets)
      if (w.mapped && w.tkClass == "Button" && w.y < textBottom) {
        faults.push_back("its buttons stand above its text");
        break;
      }
  }
  auto list = [&](const char* what, const std::vector<std::string>& names) {
    if (names.empty()) return;
    std::string line = what + std::string(" (") + std::to_string(names.size()) + "):";
    for (std::size_t k = 0; k < names.size() && k < 12; ++k) line += (k ? ", " : " ") + names[k];
    if (names.size() > 12) line += ", ...";
    faults.push_back(line);
  };
  list("left out for want of room", hidden);
  list("lying outside the window", outside);
  list("cut to less than they need", squeezed);
  return faults;
}

// A file name from a window's title: its letters and digits, runs of
// anything else as one "_".
std::string FileNameOf(int number, const std::string& title) {
  std::string name;
  for (char c : title) {
    if (std::isalnum(static_cast<unsigned char>(c)))
      name += c;
    else if (!name.empty() && name.back() != '_')
      name += '_';
  }
  char prefix[8];
  std::snprintf(prefix, sizeof prefix, "%03d-", number);
  return prefix + (name.empty() ? std::string("untitled") : name.substr(0, 60)) + ".png";
}

struct Entry {
  std::vector<std::string> labels;
  std::string menu, index, type, state, object;
  int shownEntries = 0, modelEntries = 0;
  std::string Label() const {
    std::string out;
    for (const std::string& l : labels) out += (out.empty() ? "" : " > ") + l;
    return out;
  }
  std::string Name() const { return object.substr(object.rfind('.') + 1); }
};

std::vector<Entry> MenuEntries(TkClient& tk, const std::string& main) {
  std::string text;
  std::vector<Entry> out;
  if (!tk.Send("::walk::menus " + main, &text)) return out;
  for (const std::string& row : tk.Split(text)) {
    const std::vector<std::string> f = tk.Split(row);
    if (f.size() < 7) continue;
    Entry e;
    e.labels = tk.Split(f[0]);
    e.menu = f[1];
    e.index = f[2];
    e.type = f[3];
    e.state = f[4];
    const std::vector<std::string> o = tk.Split(f[5]);
    if (o.size() >= 4) {
      e.object = o[0];
      e.modelEntries = static_cast<int>(Number(o[3]));
    }
    e.shownEntries = static_cast<int>(Number(f[6]));
    out.push_back(e);
  }
  return out;
}

// The menus of the main window's menu bar in the shipped dialog (a hidden
// menu left out): name and text of each.
std::vector<std::pair<std::string, std::string>> MainWindowMenus() {
  std::vector<std::pair<std::string, std::string>> menus;
  std::ifstream in(korvel_test::ShippedDialogDir() + "/shell.dlg");
  std::string line;
  bool inMain = false;
  int depth = 0;
  while (std::getline(in, line)) {
    if (!inMain) {
      inMain = line.find("<window name=\"W_KV_Main\"") != std::string::npos;
      continue;
    }
    if (line.find("</window>") != std::string::npos) break;
    if (line.find("</menu>") != std::string::npos) --depth;
    const std::size_t at = line.find("<menu name=\"");
    if (at == std::string::npos) continue;
    const std::size_t text = line.find("text=\"", at);
    if (depth == 0 && text != std::string::npos &&
        line.find("visible=\"false\"") == std::string::npos) {
      const std::size_t from = at + 12;
      menus.emplace_back(line.substr(from, line.find('"', from) - from),
                         line.substr(text + 6, line.find('"', text + 6) - text - 6));
    }
    if (line.find("/>", at) == std::string::npos) ++depth;
  }
  return menus;
}
std::vector<std::string> MainWindowMenuNames() {
  std::vector<std::string> names;
  for (const auto& m : MainWindowMenus()) names.push_back(m.first);
  return names;
}

class GuiMenuWalk : public ::testing::TestWithParam<std::string> {};

TEST_P(GuiMenuWalk, EveryWindowOfTheMenuIsWholeOnTheScreen) {
  const std::string menuName = GetParam();
  std::string menuText;
  for (const auto& m : MainWindowMenus())
    if (m.first == menuName) menuText = m.second;
  XServer x;
  if (x.display().empty()) GTEST_SKIP() << "no X server can be started";
  korvel_test::Installation inst;
  Program program(ProgramWords(x.display(), inst, kCreateMan));
  ASSERT_GT(program.pid(), 0);
  TkClient tk(x.display());
  ASSERT_TRUE(tk.ok()) << tk.error();
  ASSERT_TRUE(tk.Connect(program, 90)) << "the program's view did not answer";
  Watchdog dog(program.pid());
  std::string result;
  ASSERT_TRUE(tk.Send(kProbeScript, &result)) << result;

  // The main window and the first workspace with the manikin.
  std::string main;
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(90);
  while (main.empty() && std::chrono::steady_clock::now() < limit && program.Running()) {
    bool workspace = false;
    std::string found;
    for (const Shown& s : ShownWindows(tk)) {
      if (s.object == "W_KV_Main") found = s.path;
      workspace = workspace || s.title == "Workspace 1";
    }
    if (workspace) main = found;
    if (main.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  ASSERT_FALSE(main.empty()) << "no main window with its workspace";

  namespace fs = std::filesystem;
  const fs::path out = fs::path(KORVEL_MENU_WALK_DIR) / menuName;
  fs::remove_all(out);
  fs::create_directories(out);
  const std::string capture = inst.dir().file("screen.xwd");
  const std::set<std::string> imageButtons = ImageButtons();

  std::vector<std::string> failures, walked;
  int windows = 0;
  // The main window's menu bar on the screen.
  Bar mainBar;
  {
    std::string text;
    tk.Send("list [winfo rooty " + main + "] [winfo rootx " + main + "] [winfo width " + main + "]",
            &text);
    const std::vector<std::string> v = tk.Split(text);
    if (v.size() == 3) mainBar = {Number(v[0]), Number(v[1]), Number(v[1]) + Number(v[2])};
  }
  // Checks a shown window and writes its screenshot.
  auto check = [&](const Shown& s, const std::string& opener) {
    tk.Send("raise " + s.path, nullptr);
    // A window is judged once its layout is done (a progress window shows
    // while the program computes, and lays itself out between the steps).
    SettleLayout(tk, s.path);
    // Whether the window is still shown: one that closed by itself (a
    // progress window at the computation's end) while it was looked at is
    // not judged by that look.
    auto shown = [&] {
      std::string mapped;
      return tk.Send("winfo ismapped " + s.path, &mapped) && mapped == "1";
    };
    Frame f = FrameOf(tk, s.path);
    Picture screen = Capture(x.display(), capture);
    std::vector<std::string> faults =
        CheckWindow(tk, s.path, s.object, screen, imageButtons, mainBar);
    if (!shown()) {
      walked.push_back("\"" + s.title + "\" (" + s.object + ") from " + opener +
                       ": closed by itself before it could be looked at");
      return;
    }
    // A canvas may still be drawing its first picture, and on a busy
    // machine Tk may not have laid out every child yet: looked at again
    // once the layout has come to rest again, for up to 30 s in all.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < limit) {
      const bool unfinished = std::any_of(faults.begin(), faults.end(), [](const std::string& t) {
        return t.rfind("canvas ", 0) == 0 || t.rfind("left out for want of room", 0) == 0 ||
               t.rfind("cut to less than they need", 0) == 0 || t.rfind("is ", 0) == 0;
      });
      if (!unfinished) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      SettleLayout(tk, s.path);
      const Frame again = FrameOf(tk, s.path);
      Picture next = Capture(x.display(), capture);
      std::vector<std::string> found =
          CheckWindow(tk, s.path, s.object, next, imageButtons, mainBar);
      // A window that has gone meanwhile keeps what was found of it.
      if (again.width <= 0 || !shown()) break;
      f = again;
      screen = std::move(next);
      faults = std::move(found);
    }
    const std::string png = FileNameOf(++windows, s.title.empty() ? s.object : s.title);
    if (screen.rgb.empty() ||
        !screen.Crop(f.frameX, f.frameY, f.frameWidth, f.frameHeight, (out / png).string()))
      faults.push_back("no screenshot");
    std::string line = png + "  \"" + s.title + "\" (" + s.object + ") from " + opener + ": " +
                       (faults.empty() ? "whole" : std::to_string(faults.size()) + " faults");
    walked.push_back(line);
    for (const std::string& fault : faults) {
      walked.push_back("    " + fault);
      failures.push_back("\"" + s.title + "\" (" + s.object + ", " + opener + ") " + fault);
    }
  };
  // Closes a window: a question or a file selection by the answer that
  // changes nothing, a progress window by its Abort button (as a user stops
  // a computation: its close box does nothing, and it would close by itself
  // only at the computation's end, a whole reach envelope later), any other
  // window (and one whose answer did not close it) by its close box.
  // Whether it went.
  auto gone = [&](const Shown& s) {
    for (int k = 0; k < 20; ++k) {
      bool still = false;
      for (const Shown& now : ShownWindows(tk)) still = still || now.path == s.path;
      if (!still) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  };
  auto close = [&](const Shown& s) {
    std::vector<const char*> answers;
    if (s.object == "W_KV_MessageBox" || s.object == "W_KV_FileSelect")
      answers.assign(std::begin(kAnswers), std::end(kAnswers));
    else if (s.object == "W_KV_UpdateProgress")
      answers = {"Abort"};
    if (!answers.empty()) {
      const std::vector<Widget> widgets = Widgets(tk, s.path);
      for (const char* answer : answers) {
        auto button = std::find_if(widgets.begin(), widgets.end(), [&](const Widget& w) {
          return w.tkClass == "Button" && w.mapped && w.text == answer;
        });
        if (button == widgets.end()) continue;
        tk.Send(button->path + " invoke", nullptr);
        Settle(tk);
        if (gone(s)) return true;
        break;
      }
    }
    tk.Send("::walk::close " + s.path, nullptr);
    Settle(tk);
    return gone(s);
  };

  // The windows of the start first: the main window and the workspace.  The
  // start-up picture closes itself two seconds after the start; a check
  // while it closes would see it half taken down.
  for (int k = 0; k < 100; ++k) {
    const std::vector<Shown> shown = ShownWindows(tk);
    if (std::none_of(shown.begin(), shown.end(),
                     [](const Shown& s) { return s.object == "W_KV_Startup"; }))
      break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  std::set<std::string> standing;  // windows shown before an entry
  for (const Shown& s : ShownWindows(tk)) {
    // A workspace in the main window's body is checked with the main window.
    if (!s.embedded) check(s, "the start");
    standing.insert(s.path);
  }
  const int atStart = windows;

  // Checks each window an entry opened and closes it again, and whatever
  // closing it opens (a window whose close asks first is closed again once
  // the question is answered).
  auto handleNew = [&](const std::string& opener) {
    std::set<std::string> checked;
    std::vector<Shown> fresh;
    for (int round = 0; round < 12; ++round) {
      for (int k = 0; k < 4; ++k) {
        Settle(tk);
        fresh.clear();
        for (const Shown& s : ShownWindows(tk))
          if (!standing.count(s.path)) fresh.push_back(s);
        if (!fresh.empty() || round > 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
      if (fresh.empty()) return;
      // Questions and file selections wait modally over the others: they go
      // first.
      std::stable_partition(fresh.begin(), fresh.end(), [](const Shown& s) {
        return s.object == "W_KV_MessageBox" || s.object == "W_KV_FileSelect";
      });
      // Every window the entry opened is checked before any is closed:
      // closing one may close or change the others it came with (the
      // autonomous manikin's window takes its topology window along), so
      // the rest are looked up again in the next round.
      for (const Shown& s : fresh)
        // A message box shows a new message each time.
        if (s.object == "W_KV_MessageBox" || checked.insert(s.path).second) check(s, opener);
      for (const Shown& s : fresh) {
        const bool closed = close(s);
        // Something it opened first: answered in the next round.
        if (closed || round < 11) break;
      }
    }
    for (const Shown& s : ShownWindows(tk)) {
      if (standing.count(s.path)) continue;
      failures.push_back("\"" + s.title + "\" (" + s.object + ", " + opener + ") does not close");
      standing.insert(s.path);
    }
  };

  const std::vector<Entry> menus = MenuEntries(tk, main);
  ASSERT_GT(menus.size(), 50u) << "the main window's menus";
  // This case's menu: its cascade on the menu bar (by the menu's text), or
  // in the bar's last menu "»" where the bar has no room for it, and the
  // entries below it.
  auto bar = std::find_if(menus.begin(), menus.end(), [&](const Entry& e) {
    return e.type == "cascade" && e.labels.size() == 1 && e.labels.front() == menuText;
  });
  if (bar == menus.end())
    bar = std::find_if(menus.begin(), menus.end(), [&](const Entry& e) {
      return e.type == "cascade" && e.labels.size() == 2 && e.labels.front() == "»" &&
             e.labels.back() == menuText;
    });
  if (bar == menus.end()) {
    std::string shown;
    for (const Entry& e : menus)
      if (e.type == "cascade" && e.labels.size() == 1) shown += " \"" + e.Label() + "\"";
    FAIL() << menuName << " (\"" << menuText
           << "\") is not on the main window's menu bar:" << shown;
  }
  std::vector<Entry> entries;
  for (const Entry& e : menus)
    if (e.labels.size() >= bar->labels.size() &&
        std::equal(bar->labels.begin(), bar->labels.end(), e.labels.begin()))
      entries.push_back(e);
  std::vector<Entry> order;
  for (const Entry& e : entries)
    if (std::none_of(std::begin(kWalkedLast), std::end(kWalkedLast),
                     [&](const Deferred& d) { return e.Name() == d.item; }))
      order.push_back(e);
  for (const Deferred& d : kWalkedLast)
    for (const Entry& e : entries)
      if (e.Name() == d.item) {
        order.push_back(e);
        walked.push_back("walked last: " + e.Label() + ": " + d.why);
      }

  for (const Entry& planned : order) {
    if (!program.Running()) {
      failures.push_back("the program ended (" + program.HowEnded() + ") before " +
                         planned.Label());
      break;
    }
    if (dog.Fired()) break;
    // The menus as they are now: the entry found again by its labels.
    const std::vector<Entry> now = MenuEntries(tk, main);
    auto found = std::find_if(now.begin(), now.end(),
                              [&](const Entry& e) { return e.labels == planned.labels; });
    if (found == now.end()) {
      walked.push_back("gone from the menus: " + planned.Label());
      continue;
    }
    const Entry& e = *found;
    if (e.type == "cascade") {
      if (e.shownEntries < e.modelEntries)
        failures.push_back("menu " + e.Label() + " shows " + std::to_string(e.shownEntries) +
                           " of its " + std::to_string(e.modelEntries) + " entries");
      continue;
    }
    if (e.state == "disabled") {
      walked.push_back("insensitive: " + e.Label());
      continue;
    }
    dog.Arm(std::chrono::seconds(120));
    tk.Send(e.menu + " invoke " + e.index, nullptr);
    handleNew(e.Label());
    dog.Disarm();
  }
  if (dog.Fired()) failures.push_back("the program stopped answering for two minutes; ended");

  walked.push_back(std::to_string(windows - atStart) + " windows opened from " + bar->Label());
  std::ofstream report(out / "walk.txt");
  report << windows << " windows, " << failures.size() << " faults\n";
  for (const std::string& line : walked) report << line << "\n";
  for (const std::string& line : walked) std::cout << line << "\n";
  std::string all;
  for (const std::string& fault : failures) all += "\n  " + fault;
  EXPECT_TRUE(failures.empty()) << failures.size() << " faults in " << windows
                                << " windows (screenshots in " << out.string() << "):" << all;
}

INSTANTIATE_TEST_SUITE_P(Menus, GuiMenuWalk, ::testing::ValuesIn(MainWindowMenuNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           return info.param;
                         });

}  // namespace KORVEL_UNITY_ID

namespace KORVEL_UNITY_ID {

using namespace korvel_gui_walk;

// The cascades of the menus under the main window's menu bar, as Tk shows
// them (the clones of the bar's menus): for each, the bar's label, the
// posted menu's entry label.
constexpr const char* kSubmenuScript = R"tcl(
proc ::walk::submenus {top} {
  set mb [::walk::menubar $top]
  set out {}
  for {set i 0} {$i <= [$mb index end]} {incr i} {
    if {[$mb type $i] ne "cascade"} continue
    set m [$mb entrycget $i -menu]
    if {[$m index end] eq "none"} continue
    for {set j 0} {$j <= [$m index end]} {incr j} {
      if {[$m type $j] eq "cascade"} {
        lappend out [list [$mb entrycget $i -label] [$m entrycget $j -label]]
      }
    }
  }
  return $out
}
# The posted menu holding the entry `label` and the submenu of that entry:
# the menu and the entry's index, the menu's rectangle and border, whether
# the submenu is mapped, its rectangle, the entry's rows on the screen.
proc ::walk::cascadeOf {label} {
  foreach m [::walk::allMenus .] {
    if {![winfo ismapped $m] || [winfo manager $m] eq "menubar"} continue
    for {set i 0} {$i <= [$m index end]} {incr i} {
      if {[$m type $i] ne "cascade" || [$m entrycget $i -label] ne $label} continue
      set s [$m entrycget $i -menu]
      set y1 [winfo height $m]
      if {$i < [$m index end]} { set y1 [$m yposition [expr {$i + 1}]] }
      return [list $m $i [winfo rootx $m] [winfo rooty $m] [winfo width $m] [winfo height $m] \
          [$m cget -borderwidth] [winfo ismapped $s] [winfo rootx $s] [winfo rooty $s] \
          [winfo width $s] [winfo height $s] [expr {[winfo rooty $m] + [$m yposition $i]}] \
          [expr {[winfo rooty $m] + $y1}]]
    }
  }
  return {}
}
)tcl";

// Each submenu of the menus on the main window's menu bar, opened by a
// click on its entry, lies beside the menu it belongs to and on the
// screen: none covers an entry of its menu, so that the entry under the
// pointer stays in sight and a pixel's creep cannot reach the submenu's
// entries.  Checked by Tk's geometry and by the screen: the menu looks the
// same with its entry highlighted before and after the submenu opened.
// The "»" menu at the bar's right end has no room on its right.  The
// Comfort window stands open under the bar's right end, as a tool window
// does that the user works with: a menu stays posted, on top of it, while
// its submenu is open.
TEST(GuiSubmenu, EachOpensBesideItsMenuAndLeavesItsEntriesInSight) {
  constexpr long kCascadeMark = 20;  // pixels, the mark and its margin
  MouseSession session;
  if (!session.Start({}, kCreateMan)) GTEST_SKIP() << "no X server or program";
  TkClient& tk = session.tk();
  ASSERT_FALSE(session.ChooseFromMenu("Analysis", "Comfort...", "W_KV_Comfort").empty())
      << session.covered();
  ASSERT_TRUE(tk.Send(kSubmenuScript, nullptr));
  std::string text;
  ASSERT_TRUE(tk.Send("::walk::submenus " + session.mainWindow(), &text));
  const std::vector<std::string> rows = tk.Split(text);
  ASSERT_FALSE(rows.empty()) << "no submenus";
  bool sawOverflow = false;
  const std::string capture = session.inst().dir().file("screen.xwd");
  // The menus whose pixels changed, before and after, for a look.
  const std::string out = std::string(KORVEL_MENU_WALK_DIR) + "/submenus";
  std::filesystem::remove_all(out);
  std::filesystem::create_directories(out);
  for (const std::string& row : rows) {
    const std::vector<std::string> labels = tk.Split(row);
    ASSERT_EQ(labels.size(), 2u) << row;
    SCOPED_TRACE(labels[0] + " > " + labels[1]);
    sawOverflow = sawOverflow || labels[0] == "»";
    Settle(tk);
    long bx = 0, by = 0, ex = 0, ey = 0;
    ASSERT_TRUE(session.PointOf(
        TkClient::Join({"::walk::menubarPoint", session.mainWindow(), labels[0]}), &bx, &by));
    ASSERT_TRUE(ClickAt(session.display(), bx, by));
    ASSERT_TRUE(session.WaitFor(
        [&] {
          return session.PointOf(TkClient::Join({"::walk::postedPoint", labels[1]}), &ex, &ey);
        },
        10))
        << "the menu did not open";
    // The entry highlighted, its submenu not yet open.
    std::string cascade;
    ASSERT_TRUE(tk.Send(TkClient::Join({"::walk::cascadeOf", labels[1]}), &cascade));
    std::vector<std::string> c = tk.Split(cascade);
    ASSERT_EQ(c.size(), 14u) << cascade;
    tk.Send(c[0] + " activate " + c[1] + "; update idletasks", nullptr);
    Settle(tk);
    const long mx = Number(c[2]), my = Number(c[3]), mw = Number(c[4]), mh = Number(c[5]);
    const long border = Number(c[6]);
    const Picture before = Capture(session.display(), capture + ".before");
    ASSERT_GT(before.width, 0) << "no screenshot";

    ASSERT_TRUE(ClickAt(session.display(), ex, ey));
    ASSERT_TRUE(session.WaitFor(
        [&] {
          return tk.Send(TkClient::Join({"::walk::cascadeOf", labels[1]}), &cascade) &&
                 tk.Split(cascade).size() == 14u && tk.Split(cascade)[7] == "1";
        },
        10))
        << "the submenu did not open: " << cascade;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Settle(tk);
    ASSERT_TRUE(tk.Send(TkClient::Join({"::walk::cascadeOf", labels[1]}), &cascade));
    c = tk.Split(cascade);
    ASSERT_EQ(c.size(), 14u) << cascade;
    const long sx = Number(c[8]), sy = Number(c[9]), sw = Number(c[10]), sh = Number(c[11]);
    const Picture after = Capture(session.display(), capture);
    ASSERT_GT(after.width, 0) << "no screenshot";
    // Out of the menu's entries (inside its border), on the screen.
    EXPECT_TRUE(sx >= mx + mw - border || sx + sw <= mx + border)
        << "the submenu at x " << sx << " to " << sx + sw << " covers the entries of its menu at "
        << mx + border << " to " << mx + mw - border;
    EXPECT_TRUE(sx >= 0 && sy >= 0 && sx + sw <= after.width && sy + sh <= after.height)
        << sw << "x" << sh << "+" << sx << "+" << sy;
    EXPECT_FALSE(ex >= sx && ex < sx + sw && ey >= sy && ey < sy + sh)
        << "the submenu opened under the pointer at " << ex << " " << ey;
    // Inside the menu's border; Tk draws the entry's cascade mark pressed
    // while its submenu is open: the mark's end of the entry is left out.
    const long row0 = Number(c[12]), row1 = Number(c[13]), mark = mx + mw - border - kCascadeMark;
    long changed = 0;
    for (long y = my + border; y < my + mh - border; ++y)
      for (long x = mx + border; x < mx + mw - border; ++x)
        if (!(y >= row0 && y < row1 && x >= mark) &&
            !std::equal(before.at(x, y), before.at(x, y) + 3, after.at(x, y)))
          ++changed;
    EXPECT_EQ(changed, 0) << "pixels of the menu's entries (" << mw << "x" << mh << "+" << mx << "+"
                          << my << ") changed when its submenu opened";
    // The menu is still posted, and on top at its entry's middle.
    std::string mapped, under;
    ASSERT_TRUE(tk.Send("winfo ismapped " + c[0], &mapped));
    EXPECT_EQ(mapped, "1") << "the menu closed when its submenu opened";
    ASSERT_TRUE(tk.Send(
        "winfo containing " + std::to_string(mx + mw / 2) + " " + std::to_string((row0 + row1) / 2),
        &under));
    EXPECT_EQ(under, c[0]) << "the menu's entry lies under " << under;
    if (changed) {
      const std::string name = std::to_string(&row - rows.data());
      before.Crop(mx, my, mw, mh, out + "/" + name + "-before.png");
      after.Crop(mx, my, mw, mh, out + "/" + name + "-after.png");
    }
    for (int k = 0; k < 3; ++k) Xdotool(session.display(), {"key", "Escape"});
    Xdotool(session.display(), {"mousemove", "640", "900"});
  }
  EXPECT_TRUE(sawOverflow) << "no submenu in the » menu: the bar had room for every menu";
}

}  // namespace KORVEL_UNITY_ID
