// The program under an X server of a test's own (Xvfb, 1280 x 1024), seen
// the way its Tk view builds it: a Tk client of the test's own asks the
// program's view interpreter through Tk's send what it shows (toplevels,
// menus, widgets with their classes, places and sizes, and through the
// program's ::korvel::describe which dialog object each widget shows), and
// invokes menu entries and buttons there.  Screenshots come from xwd and
// ImageMagick, the mouse from xdotool.
#ifndef KORVEL_APP_SHELL_TESTS_GUI_WALK_SUPPORT_H
#define KORVEL_APP_SHELL_TESTS_GUI_WALK_SUPPORT_H

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <tcl.h>
#include <tk.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/shell/tests/startup_fixture.h"
#include "app/shell/tests/window_manager.h"
#include "testsupport/external_tools.h"

extern char** environ;

namespace korvel_gui_walk {

using korvel_test::RunToolWithOutput;

constexpr long kScreenWidth = 1280, kScreenHeight = 1024;

// An Xvfb of the test's own (its screen `width` x `height`, 1280 x 1024
// unless told; its window manager configured by the file `wmConfig`, by
// default unless told); its display name, empty when none starts.
class XServer {
 public:
  explicit XServer(long width = kScreenWidth, long height = kScreenHeight,
                   const std::string& wmConfig = "") {
    int fds[2];
    if (pipe(fds) != 0) return;
    const std::string fd = std::to_string(fds[1]);
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      if (getppid() != parent) _exit(127);
      close(fds[0]);
      const int null = open("/dev/null", O_WRONLY);
      if (null >= 0) dup2(null, 2);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten",
             "tcp", "-noreset", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    std::string number;
    if (pid_ > 0) {
      pollfd p{fds[0], POLLIN, 0};
      char c;
      while (poll(&p, 1, 30000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    }
    close(fds[0]);
    if (!number.empty()) display_ = ":" + number;
    // The program runs under a window manager, as on a desktop.
    if (!display_.empty())
      wm_ = std::make_unique<korvel_test_wm::WindowManager>(display_, wmConfig);
  }
  ~XServer() {
    wm_.reset();
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;
  const std::string& display() const { return display_; }
  // Whether the window manager manages the screen.
  bool managed() const { return wm_ && wm_->running(); }

 private:
  pid_t pid_ = -1;
  std::string display_;
  std::unique_ptr<korvel_test_wm::WindowManager> wm_;
};

// The program started from an argument vector; ended (SIGTERM, then
// SIGKILL) and reaped when it leaves its scope.
class Program {
 public:
  explicit Program(std::vector<std::string> words) {
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0) pid_ = -1;
  }
  ~Program() { End(); }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;
  pid_t pid() const { return pid_; }
  // Whether it still runs (an ended program is reaped here).
  bool Running() {
    if (pid_ <= 0 || ended_) return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      ended_ = true;
      status_ = status;
    }
    return !ended_;
  }
  // How an ended program ended: "exit N" or "signal N".
  std::string HowEnded() const {
    if (!ended_) return "running";
    if (WIFSIGNALED(status_)) return "signal " + std::to_string(WTERMSIG(status_));
    return "exit " + std::to_string(WEXITSTATUS(status_));
  }
  void End() {
    if (pid_ <= 0 || ended_) return;
    kill(pid_, SIGTERM);
    for (int k = 0; k < 50; ++k) {
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
        ended_ = true;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    ended_ = true;
  }

 private:
  pid_t pid_ = -1;
  bool ended_ = false;
  int status_ = 0;
};

// The setting that keeps Tk's send in the program's view, which the tests
// here talk through (a user's program has none).
constexpr const char* kSendSetting = "KORVEL_TEST_TK_SEND=1";

// The program's argument vector on `display` with nothing of this process's
// environment but the installation's and the send setting; `startup` (when
// not empty) is the user's start-up macro.
inline std::vector<std::string> ProgramWords(const std::string& display,
                                             korvel_test::Installation& inst,
                                             const std::string& startup) {
  if (!startup.empty()) inst.dir().write("home/.korvel.tcl", startup);
  std::vector<std::string> words = {"/usr/bin/env", "-i"};
  for (const std::string& e : inst.Environment({"DISPLAY=" + display, kSendSetting}))
    words.push_back(e);
  words.push_back(KORVEL_GUI_PROGRAM);
  return words;
}

// The start-up macro line that creates the standard Man.
constexpr const char* kCreateMan =
    "CreateManikinFromTypology Man 0 20601 20561 {} 20322 20163 0 0 0 0 "
    "20383 20402 20422 21041 0 2012 21404 0\n";

// Ends the program when one request to it stays unanswered too long (Tk's
// send waits for as long as the program lives), so that a program busy for
// good fails the test instead of hanging it.
class Watchdog {
 public:
  explicit Watchdog(pid_t pid) : pid_(pid), thread_([this] { Run(); }) {}
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      quit_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;
  void Arm(std::chrono::seconds limit) {
    std::lock_guard<std::mutex> lock(mutex_);
    deadline_ = std::chrono::steady_clock::now() + limit;
    armed_ = true;
    wake_.notify_all();
  }
  void Disarm() {
    std::lock_guard<std::mutex> lock(mutex_);
    armed_ = false;
  }
  bool Fired() {
    std::lock_guard<std::mutex> lock(mutex_);
    return fired_;
  }

 private:
  void Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!quit_) {
      if (!armed_) {
        wake_.wait(lock);
        continue;
      }
      if (wake_.wait_until(lock, deadline_) == std::cv_status::timeout && armed_ &&
          std::chrono::steady_clock::now() >= deadline_) {
        fired_ = true;
        armed_ = false;
        kill(pid_, SIGKILL);
      }
    }
  }
  pid_t pid_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::chrono::steady_clock::time_point deadline_{};
  bool armed_ = false, fired_ = false, quit_ = false;
  std::thread thread_;
};

// A Tk client on the X server that talks to the program's view through Tk's
// send.  Its own main window stays withdrawn.
class TkClient {
 public:
  explicit TkClient(const std::string& display) : display_(display) {
    Tcl_FindExecutable(nullptr);
    interp_ = Tcl_CreateInterp();
    Tcl_Obj* argv = Tcl_NewListObj(0, nullptr);
    for (const char* w : {"-display", display.c_str(), "-name", "korvel-test-probe"})
      Tcl_ListObjAppendElement(nullptr, argv, Tcl_NewStringObj(w, -1));
    Tcl_SetVar2Ex(interp_, "argv", nullptr, argv, TCL_GLOBAL_ONLY);
    Tcl_SetVar2(interp_, "argc", nullptr, "4", TCL_GLOBAL_ONLY);
    ok_ = Tcl_Init(interp_) == TCL_OK && Tk_Init(interp_) == TCL_OK &&
          Tcl_Eval(interp_, "wm withdraw .") == TCL_OK;
    if (!ok_) error_ = Tcl_GetStringResult(interp_);
  }
  ~TkClient() {
    if (interp_) {
      Tcl_Eval(interp_, "catch {destroy .}");
      Tcl_DeleteInterp(interp_);
    }
  }
  TkClient(const TkClient&) = delete;
  TkClient& operator=(const TkClient&) = delete;
  bool ok() const { return ok_; }
  const std::string& error() const { return error_; }
  const std::string& display() const { return display_; }

  // Waits (up to `seconds`) for the program's view to register with the X
  // server: true when found.
  bool Connect(Program& program, int seconds) {
    return Connect([&] { return program.Running(); }, seconds);
  }
  template <typename Alive>
  bool Connect(Alive alive, int seconds) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < limit && alive()) {
      std::string names;
      if (Local("winfo interps", &names)) {
        Tcl_Obj* list = Tcl_NewStringObj(names.c_str(), -1);
        Tcl_IncrRefCount(list);
        int n = 0;
        Tcl_Obj** items = nullptr;
        if (Tcl_ListObjGetElements(nullptr, list, &n, &items) == TCL_OK)
          for (int k = 0; k < n; ++k) {
            const std::string name = Tcl_GetString(items[k]);
            if (name.rfind("korvel-test-probe", 0) == 0) continue;
            app_ = name;
            // The view answers once its own commands are in place.
            std::string result;
            if (Send("info commands ::korvel::describe", &result) && !result.empty()) {
              Tcl_DecrRefCount(list);
              return true;
            }
          }
        Tcl_DecrRefCount(list);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    app_.clear();
    return false;
  }

  // Runs `script` in the program's view interpreter; its result, or the
  // error's text with false.
  bool Send(const std::string& script, std::string* result) {
    Tcl_Obj* words[] = {Tcl_NewStringObj("send", -1), Tcl_NewStringObj("--", -1),
                        Tcl_NewStringObj(app_.c_str(), -1),
                        Tcl_NewStringObj(script.c_str(), static_cast<int>(script.size()))};
    for (Tcl_Obj* w : words) Tcl_IncrRefCount(w);
    const int rc = Tcl_EvalObjv(interp_, 4, words, TCL_EVAL_GLOBAL);
    for (Tcl_Obj* w : words) Tcl_DecrRefCount(w);
    if (result) *result = Tcl_GetStringResult(interp_);
    return rc == TCL_OK;
  }

  // Runs `script` in the client's own interpreter.
  bool Local(const std::string& script, std::string* result) {
    const int rc = Tcl_EvalEx(interp_, script.c_str(), -1, TCL_EVAL_GLOBAL);
    if (result) *result = Tcl_GetStringResult(interp_);
    return rc == TCL_OK;
  }

  // The words of a Tcl list (empty when it is none).
  std::vector<std::string> Split(const std::string& text) {
    std::vector<std::string> out;
    Tcl_Obj* list = Tcl_NewStringObj(text.c_str(), static_cast<int>(text.size()));
    Tcl_IncrRefCount(list);
    int n = 0;
    Tcl_Obj** items = nullptr;
    if (Tcl_ListObjGetElements(nullptr, list, &n, &items) == TCL_OK)
      for (int k = 0; k < n; ++k) out.emplace_back(Tcl_GetString(items[k]));
    Tcl_DecrRefCount(list);
    return out;
  }
  // A Tcl list of the words (each quoted as Tcl needs it).
  static std::string Join(const std::vector<std::string>& words) {
    Tcl_Obj* list = Tcl_NewListObj(0, nullptr);
    for (const std::string& w : words)
      Tcl_ListObjAppendElement(nullptr, list,
                               Tcl_NewStringObj(w.c_str(), static_cast<int>(w.size())));
    Tcl_IncrRefCount(list);
    std::string out = Tcl_GetString(list);
    Tcl_DecrRefCount(list);
    return out;
  }

 private:
  std::string display_;
  Tcl_Interp* interp_ = nullptr;
  bool ok_ = false;
  std::string error_, app_;
};

// The procedures the tests run in the program's view interpreter: what the
// view shows, read from Tk itself.
constexpr const char* kProbeScript = R"tcl(
namespace eval ::walk {}
# The dialog object a widget shows: its number is the last part of its path.
proc ::walk::describe {w} {
  if {![regexp {[.][ow]([0-9]+)$} $w -> n]} { return {} }
  return [::korvel::describe $n]
}
# The toplevels below a window, those made inside others included.
proc ::walk::toplevels {w} {
  set out {}
  foreach c [winfo children $w] {
    if {[winfo class $c] ne "Toplevel"} continue
    lappend out $c
    set out [concat $out [::walk::toplevels $c]]
  }
  return $out
}
# Whether a toplevel sits in another window's body (the view made it a frame).
proc ::walk::embedded {w} { return [expr {[winfo manager $w] ne "wm"}] }
proc ::walk::title {w} {
  if {![::walk::embedded $w]} { return [wm title $w] }
  if {[info exists ::dmtk::title($w)]} { return $::dmtk::title($w) }
  return ""
}
# The mapped toplevels: path, title, dialog object of each, and whether it
# sits in another window's body.
proc ::walk::shown {} {
  set out {}
  foreach w [::walk::toplevels .] {
    if {[winfo ismapped $w]} {
      lappend out [list $w [::walk::title $w] [::walk::describe $w] [::walk::embedded $w]]
    }
  }
  return $out
}
# The menu bar's height of a toplevel (0 without one).
proc ::walk::menubar {top} {
  foreach c [winfo children $top] {
    if {[winfo class $c] eq "Menu" && [winfo manager $c] eq "menubar"} { return $c }
  }
  return ""
}
# A toplevel on the screen with its menu bar: x y width height, the size its
# content asks for, the menu bar's height.
proc ::walk::frame {top} {
  set mb [::walk::menubar $top]
  set h 0
  if {$mb ne ""} { set h [winfo height $mb] }
  set frame ""
  catch {set frame [wm frame $top]}
  return [list [winfo rootx $top] [expr {[winfo rooty $top] - $h}] [winfo width $top] \
      [expr {[winfo height $top] + $h}] [winfo reqwidth $top] [winfo reqheight $top] $h $frame]
}
# Every entry of a menu and its cascades: labels from the menu bar, menu,
# index, type, state, the dialog object it stands for, and for a cascade the
# count of entries it shows.
proc ::walk::entries {menu prefix} {
  set out {}
  set last [$menu index end]
  if {$last eq "none"} { return {} }
  for {set i 0} {$i <= $last} {incr i} {
    set type [$menu type $i]
    if {$type in {separator tearoff}} continue
    set labels [concat $prefix [list [$menu entrycget $i -label]]]
    set state [$menu entrycget $i -state]
    if {$type eq "cascade"} {
      set sub [$menu entrycget $i -menu]
      set shown [expr {[$sub index end] eq "none" ? 0 : [$sub index end] + 1}]
      lappend out [list $labels $menu $i cascade $state [::walk::describe $sub] $shown]
      set out [concat $out [::walk::entries $sub $labels]]
    } else {
      set object {}
      if {[regexp {::dmtk::event ([0-9]+) } [$menu entrycget $i -command] -> n]} {
        set object [::korvel::describe $n]
      }
      lappend out [list $labels $menu $i $type $state $object 0]
    }
  }
  return $out
}
proc ::walk::menus {top} {
  set m [$top cget -menu]
  if {$m eq ""} { return {} }
  return [::walk::entries $m {}]
}
# Every widget inside a toplevel (menus left out): path, class, mapped, x,
# y, width, height, requested width and height, geometry manager, text,
# image, whether the widget itself is under its centre, the dialog object.
proc ::walk::widgets {top} {
  set out {}
  set todo [winfo children $top]
  while {[llength $todo]} {
    set w [lindex $todo 0]
    set todo [lreplace $todo 0 0]
    set cls [winfo class $w]
    # A window inside another's body is part of it; one of its own is not.
    if {$cls eq "Menu" || ($cls eq "Toplevel" && ![::walk::embedded $w])} continue
    set x [winfo rootx $w]
    set y [winfo rooty $w]
    set wd [winfo width $w]
    set ht [winfo height $w]
    set hit [winfo containing [expr {$x + $wd / 2}] [expr {$y + $ht / 2}]]
    set text ""
    catch {set text [$w cget -text]}
    set image ""
    catch {set image [$w cget -image]}
    lappend out [list $w $cls [winfo ismapped $w] $x $y $wd $ht [winfo reqwidth $w] \
        [winfo reqheight $w] [winfo manager $w] $text $image [expr {$hit eq $w}] \
        [::walk::describe $w]]
    set todo [concat [winfo children $w] $todo]
  }
  return $out
}
# Holds the program inside its event loop whenever the window of dialog
# object `object` shows a widget whose dialog object's path ends in `part`:
# a long operation that runs the event loop between its steps stands still
# there (drawn, answering the test and the mouse) until the test lets it go
# on with ::walk::step, however fast the machine runs it.  ::walk::held is
# 1 while it stands; ::walk::release ends the holding.  The program looks
# every `ms` milliseconds of its event loop (0: at every pass, so that no
# step it reports goes by unseen, at the cost of a busy loop meanwhile);
# with `changed` it holds only when the part's text has changed since the
# last hold.
proc ::walk::hold {object part {ms 2} {changed 0}} {
  # A holding of its own: the looks of an earlier one end.
  set ::walk::holding [list $object $part $ms $changed [incr ::walk::holdings]]
  set ::walk::held 0
  set ::walk::heldText "\0"
  after $ms [list ::walk::holdPoll $::walk::holdings]
}
proc ::walk::holdPoll {which} {
  if {![info exists ::walk::holding] || [lindex $::walk::holding 4] ne $which} return
  lassign $::walk::holding object part ms changed
  # The part found at an earlier look is looked at again while it and its
  # window stay on the screen: walking every window and widget at each pass
  # of a busy loop kept the program from the work it was to report on.
  set w ""
  if {[info exists ::walk::holdPart] && [lindex $::walk::holdPart 0] eq $which} {
    lassign $::walk::holdPart cached top part_w
    if {[winfo exists $part_w] && [winfo ismapped $top] && [winfo ismapped $part_w]} {
      set w $part_w
    }
  }
  if {$w eq ""} {
    foreach s [::walk::shown] {
      if {[lindex [lindex $s 2] 0] ne $object} continue
      set w [::walk::shownPart [lindex $s 0] $part]
      if {$w ne ""} { set ::walk::holdPart [list $which [lindex $s 0] $w] }
      break
    }
  }
  if {$w ne ""} {
    set text ""
    catch {set text [$w cget -text]}
    if {!$changed || $text ne $::walk::heldText} {
      set ::walk::heldText $text
      set ::walk::held 1
      vwait ::walk::held
    }
  }
  after $ms [list ::walk::holdPoll $which]
}
# The mapped widget below `top` whose dialog object's path ends in `part`
# (empty: none).
proc ::walk::shownPart {top part} {
  set todo [winfo children $top]
  set n [string length $part]
  while {[llength $todo]} {
    set w [lindex $todo 0]
    set todo [concat [lrange $todo 1 end] [winfo children $w]]
    if {![winfo ismapped $w]} continue
    set o [lindex [::walk::describe $w] 0]
    if {[string range $o end-[expr {$n - 1}] end] eq $part} { return $w }
  }
  return ""
}
proc ::walk::step {} { set ::walk::held 0 }
proc ::walk::release {} {
  set ::walk::holding ""
  set ::walk::held 0
}
set ::walk::holdings 0
# The screen point in the middle of the menu bar's cascade labelled `label`.
proc ::walk::menubarPoint {top label} {
  set mb [::walk::menubar $top]
  if {$mb eq ""} { return {} }
  set last [$mb index end]
  for {set i 0} {$i <= $last} {incr i} {
    if {[$mb type $i] ne "cascade" || [$mb entrycget $i -label] ne $label} continue
    set x0 [$mb xposition $i]
    set x1 [expr {$x0 + 30}]
    if {$i < $last && [$mb xposition [expr {$i + 1}]] > $x0} {
      set x1 [$mb xposition [expr {$i + 1}]]
    }
    return [list [expr {[winfo rootx $mb] + ($x0 + $x1) / 2}] \
        [expr {[winfo rooty $mb] + [$mb yposition $i] + 12}]]
  }
  return {}
}
# The menus below a widget, clones included.
proc ::walk::allMenus {w} {
  set out {}
  foreach c [winfo children $w] {
    if {[winfo class $c] eq "Menu"} { lappend out $c }
    set out [concat $out [::walk::allMenus $c]]
  }
  return $out
}
# The screen point in the middle of the entry labelled `label` of a posted
# drop-down menu.
proc ::walk::postedPoint {label} {
  foreach m [::walk::allMenus .] {
    if {![winfo ismapped $m] || [winfo manager $m] eq "menubar"} continue
    set last [$m index end]
    if {$last eq "none"} continue
    for {set i 0} {$i <= $last} {incr i} {
      if {[$m type $i] in {separator tearoff} || [$m entrycget $i -label] ne $label} continue
      set y1 [winfo height $m]
      if {$i < $last} { set y1 [$m yposition [expr {$i + 1}]] }
      return [list [expr {[winfo rootx $m] + 30}] \
          [expr {[winfo rooty $m] + ([$m yposition $i] + $y1) / 2}]]
    }
  }
  return {}
}
# The screen point in the middle of the notebook tab that holds the widget
# `w` (the innermost such tab), {} when no tab holds it.
proc ::walk::tabPoint {w} {
  for {set p $w} {$p ne "." && $p ne ""} {set p [winfo parent $p]} {
    set nb [winfo parent $p]
    if {$nb eq "" || [winfo class $nb] ne "TNotebook"} continue
    set i [lsearch -exact [$nb tabs] $p]
    if {$i < 0} continue
    # The tab strip lies above the pane of the tab shown.
    set y [expr {max(2, [winfo y [$nb select]] / 2)}]
    set xs {}
    for {set x 1} {$x < [winfo width $nb]} {incr x 2} {
      if {![catch {$nb index @$x,$y} k] && [string is integer -strict $k] && $k == $i} {
        lappend xs $x
      }
    }
    if {![llength $xs]} { return {} }
    set x [expr {([lindex $xs 0] + [lindex $xs end]) / 2}]
    return [list [expr {[winfo rootx $nb] + $x}] [expr {[winfo rooty $nb] + $y}]]
  }
  return {}
}
# The script the close box runs.
proc ::walk::close {top} {
  if {[::walk::embedded $top]} {
    # A window in another's body has no frame: its close event itself.
    if {[regexp {[.]w([0-9]+)$} $top -> n]} { ::dmtk::event $n 32 0 }
    return
  }
  uplevel #0 [wm protocol $top WM_DELETE_WINDOW]
}
)tcl";

// A widget as ::walk::widgets describes it.
struct Widget {
  std::string path, tkClass;
  bool mapped = false;
  long x = 0, y = 0, width = 0, height = 0, reqWidth = 0, reqHeight = 0;
  std::string manager, text, image;
  bool onTop = false;  // the widget itself is under its centre
  // The dialog object: its path of names, class, whether the model shows it,
  // and for a slider its value.
  std::string object, objectClass;
  bool objectVisible = true, slider = false;
  long sliderValue = 0;
  std::string Name() const {
    const std::size_t dot = object.rfind('.');
    return dot == std::string::npos ? object : object.substr(dot + 1);
  }
};

inline long Number(const std::string& s) { return std::atol(s.c_str()); }

inline std::vector<Widget> Widgets(TkClient& tk, const std::string& top) {
  std::string text;
  std::vector<Widget> out;
  if (!tk.Send("::walk::widgets " + top, &text)) return out;
  for (const std::string& row : tk.Split(text)) {
    const std::vector<std::string> f = tk.Split(row);
    if (f.size() < 14) continue;
    Widget w;
    w.path = f[0];
    w.tkClass = f[1];
    w.mapped = f[2] == "1";
    w.x = Number(f[3]);
    w.y = Number(f[4]);
    w.width = Number(f[5]);
    w.height = Number(f[6]);
    w.reqWidth = Number(f[7]);
    w.reqHeight = Number(f[8]);
    w.manager = f[9];
    w.text = f[10];
    w.image = f[11];
    w.onTop = f[12] == "1";
    const std::vector<std::string> o = tk.Split(f[13]);
    if (o.size() >= 3) {
      w.object = o[0];
      w.objectClass = o[1];
      w.objectVisible = o[2] == "1";
    }
    if (o.size() >= 6 && o[4] == "slider") {
      w.slider = true;
      w.sliderValue = Number(o[5]);
    }
    out.push_back(w);
  }
  return out;
}

// A mapped toplevel: its Tk path, title and dialog object's path, and
// whether it sits in another window's body.
struct Shown {
  std::string path, title, object;
  bool embedded = false;
};
inline std::vector<Shown> ShownWindows(TkClient& tk) {
  std::string text;
  std::vector<Shown> out;
  if (!tk.Send("::walk::shown", &text)) return out;
  for (const std::string& row : tk.Split(text)) {
    const std::vector<std::string> f = tk.Split(row);
    if (f.size() < 3) continue;
    const std::vector<std::string> o = tk.Split(f[2]);
    out.push_back({f[0], f[1], o.empty() ? std::string() : o[0], f.size() > 3 && f[3] == "1"});
  }
  return out;
}

// A toplevel's rectangle on the screen with its menu bar, the size its
// content asks for, the menu bar's height, and the rectangle of the frame
// the window manager put around it as the X server has it (the client's
// own where it has none).
struct Frame {
  long x = 0, y = 0, width = 0, height = 0, reqWidth = 0, reqHeight = 0, menuBar = 0;
  long frameX = 0, frameY = 0, frameWidth = 0, frameHeight = 0;
};
// The rectangle of an X window (an id) on the screen, read with xwininfo;
// false when it cannot be read.
inline bool XRect(const std::string& display, const std::string& id, long* x, long* y, long* w,
                  long* h) {
  std::string out;
  if (RunToolWithOutput({"xwininfo", "-display", display, "-id", id}, &out) != 0) return false;
  auto field = [&](const char* name, long* value) {
    const std::size_t at = out.find(name);
    if (at == std::string::npos) return false;
    *value = std::atol(out.c_str() + at + std::strlen(name));
    return true;
  };
  return field("Absolute upper-left X:", x) && field("Absolute upper-left Y:", y) &&
         field("Width:", w) && field("Height:", h);
}
inline Frame FrameOf(TkClient& tk, const std::string& top) {
  std::string text;
  Frame f;
  if (!tk.Send("::walk::frame " + top, &text)) return f;
  const std::vector<std::string> v = tk.Split(text);
  if (v.size() < 7) return f;
  f = {Number(v[0]), Number(v[1]), Number(v[2]), Number(v[3]),
       Number(v[4]), Number(v[5]), Number(v[6])};
  f.frameX = f.x;
  f.frameY = f.y;
  f.frameWidth = f.width;
  f.frameHeight = f.height;
  if (v.size() >= 8 && !v[7].empty()) {
    long x = 0, y = 0, w = 0, h = 0;
    if (XRect(tk.display(), v[7], &x, &y, &w, &h) && w > 0 && h > 0) {
      f.frameX = x;
      f.frameY = y;
      f.frameWidth = w;
      f.frameHeight = h;
    }
  }
  return f;
}

// Until the program has handled what was queued: its dialog has no event
// left and Tk has drawn (two answers in a row with nothing queued).  The
// limit is generous, for a loaded machine: a quiet program answers at once.
inline void Settle(TkClient& tk, int maxMillis = 15000) {
  int quiet = 0;
  const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMillis);
  while (quiet < 2 && std::chrono::steady_clock::now() < limit) {
    std::string pending;
    if (!tk.Send("update idletasks; ::korvel::pending", &pending)) return;
    quiet = pending == "0" ? quiet + 1 : 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
  }
}

// Until the layout of the toplevel `top` is done: the program is settled
// and two looks in a row, 150 ms apart, find every widget of it shown or
// not as before, at the same height and row, and given some width (a window
// being laid out still gives its widgets a pixel's size and moves them down
// as the rows above them grow; a label whose text changes, as a progress
// window's percentage does, changes its width meanwhile).  Whether it came
// to rest within `maxMillis`.
inline bool SettleLayout(TkClient& tk, const std::string& top, int maxMillis = 30000) {
  auto geometry = [&] {
    std::vector<long> out;
    for (const Widget& w : Widgets(tk, top))
      out.insert(out.end(),
                 {w.mapped ? 1L : 0L, w.y, w.height, w.reqHeight, w.width > 1 ? 1L : 0L});
    const Frame f = FrameOf(tk, top);
    out.insert(out.end(), {f.y, f.height, f.reqHeight});
    return out;
  };
  const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMillis);
  std::vector<long> last;
  while (std::chrono::steady_clock::now() < limit) {
    Settle(tk, std::max(1000, maxMillis / 4));
    std::vector<long> now = geometry();
    if (!now.empty() && now == last) return true;
    last = std::move(now);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
  }
  return false;
}

// The whole screen as 8-bit RGB rows, captured with xwd (the capture's file
// is kept for cropping); empty when it could not be read.
struct Picture {
  long width = 0, height = 0;
  std::string rgb, file;
  const unsigned char* at(long x, long y) const {
    return reinterpret_cast<const unsigned char*>(rgb.data()) + 3 * (y * width + x);
  }
  template <typename F>
  long Count(long x0, long y0, long w, long h, F pick) const {
    long n = 0;
    for (long y = std::max(0L, y0); y < std::min(height, y0 + h); ++y)
      for (long x = std::max(0L, x0); x < std::min(width, x0 + w); ++x)
        if (pick(at(x, y))) ++n;
    return n;
  }
  // Writes the rectangle as a PNG file.
  bool Crop(long x, long y, long w, long h, const std::string& png) const {
    const long x0 = std::max(0L, x), y0 = std::max(0L, y);
    const long x1 = std::min(width, x + w), y1 = std::min(height, y + h);
    if (x1 <= x0 || y1 <= y0) return false;
    const std::string geometry = std::to_string(x1 - x0) + "x" + std::to_string(y1 - y0) + "+" +
                                 std::to_string(x0) + "+" + std::to_string(y0);
    return RunToolWithOutput({"convert", "xwd:" + file, "-crop", geometry, "+repage", png}) == 0;
  }
};
inline Picture Capture(const std::string& display, const std::string& file) {
  Picture screen;
  std::string rgb;
  if (RunToolWithOutput({"xwd", "-display", display, "-root", "-silent", "-out", file}) != 0 ||
      RunToolWithOutput({"convert", "xwd:" + file, "-depth", "8", "rgb:-"}, &rgb) != 0 ||
      rgb.size() != static_cast<std::size_t>(3 * kScreenWidth * kScreenHeight))
    return screen;
  screen.width = kScreenWidth;
  screen.height = kScreenHeight;
  screen.rgb = std::move(rgb);
  screen.file = file;
  return screen;
}

// xdotool with `args` on the display; whether it ran.
inline bool Xdotool(const std::string& display, std::vector<std::string> args) {
  args.insert(args.begin(), {"/usr/bin/env", "DISPLAY=" + display, "xdotool"});
  return RunToolWithOutput(args) == 0;
}
inline bool ClickAt(const std::string& display, long x, long y, int clicks = 1) {
  if (!Xdotool(display, {"mousemove", std::to_string(x), std::to_string(y)})) return false;
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  return Xdotool(display, {"click", "--repeat", std::to_string(clicks), "--delay", "80", "1"});
}

}  // namespace korvel_gui_walk

#endif  // KORVEL_APP_SHELL_TESTS_GUI_WALK_SUPPORT_H
