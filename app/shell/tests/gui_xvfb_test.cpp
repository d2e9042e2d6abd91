// The program in GUI mode on an X server of the test's own (Xvfb): the main
// window and one 3D workspace appear, and the workspace shows the display's
// default 3D background; started as a person starts it (scripts/korvel),
// the main window's menu bar carries its texts in sight; a rubber band
// dragged in the workspace shows on the screen; names typed into the task
// editor's target table define the target.  Read back with xwininfo and
// xwd (x11-apps) and ImageMagick's convert; the mouse is pressed and moved
// through Xlib.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "app/shell/tests/gui_walk_support.h"
#include "app/shell/tests/mouse_session.h"
#include "app/shell/tests/startup_fixture.h"
#include "app/shell/tests/window_manager.h"
#include "testsupport/dialog_files.h"
#include "testsupport/external_tools.h"

extern char** environ;

namespace KORVEL_UNITY_ID {

using korvel_test::Installation;

using korvel_test::RunToolWithOutput;

// An Xvfb of the test's own; its display name, empty when none starts.
struct Xvfb {
  pid_t pid = -1;
  std::string display;
  std::unique_ptr<korvel_test_wm::WindowManager> wm;
  Xvfb() {
    int fds[2];
    if (pipe(fds) != 0) return;
    const std::string fd = std::to_string(fds[1]);
    const pid_t parent = getpid();
    pid = fork();
    if (pid == 0) {
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      if (getppid() != parent) _exit(127);
      close(fds[0]);
      const int null = open("/dev/null", O_WRONLY);
      if (null >= 0) dup2(null, 2);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten",
             "tcp", "-noreset", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    std::string number;
    if (pid > 0) {
      pollfd p{fds[0], POLLIN, 0};
      char c;
      while (poll(&p, 1, 30000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    }
    close(fds[0]);
    if (!number.empty()) display = ":" + number;
    // The program runs under a window manager, as on a desktop.
    if (!display.empty()) wm = std::make_unique<korvel_test_wm::WindowManager>(display);
  }
  ~Xvfb() {
    wm.reset();
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }
};

std::string WinInfo(const std::string& display, const std::string& name) {
  std::string out;
  RunToolWithOutput({"xwininfo", "-display", display, "-name", name}, &out);
  return out;
}

// Whether the window titled `title` is viewable, looked for every 50 ms for
// up to `seconds` (a loaded machine opens a window late): the wait after a
// menu item or button was pressed, which ends as soon as the window is there.
bool WindowComes(const std::string& display, const std::string& title, int seconds = 10) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  for (;;) {
    if (WinInfo(display, title).find("IsViewable") != std::string::npos) return true;
    if (std::chrono::steady_clock::now() > limit) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

// Width times height of a window as xwininfo describes it; 0 when unknown.
long Area(const std::string& info) {
  const std::size_t w = info.find("Width: "), h = info.find("Height: ");
  if (w == std::string::npos || h == std::string::npos) return 0;
  return std::atol(info.c_str() + w + 7) * std::atol(info.c_str() + h + 8);
}

// The pixel count of a colour in ImageMagick's histogram text (the first
// number on the colour's line); 0 when the colour is not there.
long PixelsOf(const std::string& histogram, const std::string& colour) {
  const std::size_t at = histogram.find(colour);
  if (at == std::string::npos) return 0;
  const std::size_t line = histogram.rfind('\n', at);
  return std::atol(histogram.c_str() + (line == std::string::npos ? 0 : line + 1));
}

// Calls `done` until it holds, the program has ended, or the time is up
// (the program's start and its first software-rendered frame take long on
// a loaded machine, so the limit is generous: a passing run returns as
// soon as the condition holds).  Whether `done` held.
template <typename F>
bool WaitFor(pid_t program, F done) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(90);
  for (;;) {
    if (done()) return true;
    // An ended program is left unreaped (a zombie) for the caller.
    siginfo_t ended{};
    if (waitid(P_PID, static_cast<id_t>(program), &ended, WEXITED | WNOHANG | WNOWAIT) != 0 ||
        ended.si_pid != 0 || std::chrono::steady_clock::now() > limit)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

// A program started from an argument vector, ended (SIGTERM) and reaped
// when the test leaves its scope: the GUI runs until it is ended.
class RunningProgram {
 public:
  explicit RunningProgram(std::vector<std::string> words) {
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0) pid_ = -1;
  }
  ~RunningProgram() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;
  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
};

// The program's argument vector on the display with nothing of this
// process's environment but the installation's; with `manikin`, the
// start-up macro of the user's home creates the standard Man first.
std::vector<std::string> ProgramWords(const std::string& display, Installation& inst,
                                      bool manikin) {
  if (manikin)
    inst.dir().write("home/.korvel.tcl",
                     "CreateManikinFromTypology Man 0 20601 20561 {} 20322 20163 0 0 0 0 "
                     "20383 20402 20422 21041 0 2012 21404 0\n");
  std::vector<std::string> words = {"/usr/bin/env", "-i"};
  // Some cases ask the program's view through Tk's send, which only the
  // tests switch on.
  for (const std::string& e :
       inst.Environment({"DISPLAY=" + display, korvel_gui_walk::kSendSetting}))
    words.push_back(e);
  words.push_back(KORVEL_GUI_PROGRAM);
  return words;
}

// A start-up macro's last line: it leaves the file macro_ended in the
// installation's TEMP, so that a test knows the lines before it have run.
const char kMacroEnd[] = "close [open [file join $env(TEMP) macro_ended] w]\n";
bool MacroEnded(pid_t program, Installation& inst) {
  const std::string file = inst.tmp() + "/macro_ended";
  return WaitFor(program, [&] { return access(file.c_str(), F_OK) == 0; });
}

TEST(GuiUnderXvfb, MainWindowAndWorkspaceWithTheDefaultBackground) {
  Xvfb x;
  if (x.display.empty()) GTEST_SKIP() << "no X server can be started";
  Installation inst;
  RunningProgram program(ProgramWords(x.display, inst, false));
  ASSERT_TRUE(program.started());

  // The windows appear (the program runs until it is ended).
  const std::string mainTitle = "KORVEL 3.9.17 Automotive";
  std::string main, workspace;
  WaitFor(program.pid(), [&] {
    main = WinInfo(x.display, mainTitle);
    workspace = WinInfo(x.display, "Workspace 1");
    return main.find("IsViewable") != std::string::npos &&
           workspace.find("IsViewable") != std::string::npos;
  });
  EXPECT_NE(main.find("Map State: IsViewable"), std::string::npos) << main;
  ASSERT_NE(workspace.find("Map State: IsViewable"), std::string::npos) << workspace;
  EXPECT_EQ(WinInfo(x.display, "Workspace 2").find("IsViewable"), std::string::npos);
  const std::size_t at = workspace.find("Window id: ");
  ASSERT_NE(at, std::string::npos) << workspace;
  const std::string id = workspace.substr(at + 11, workspace.find(' ', at + 11) - at - 11);

  // The workspace's drawing area shows the display's default 3D background,
  // (0, 0, 0.2) in 8 bits, over most of the window.  The window is mapped
  // before its first frame is drawn: the picture and the window's size are
  // read again until the frame is there.
  const std::string file = inst.dir().file("workspace.xwd");
  std::string histogram, geometry = workspace;
  long pixels = 0, area = 0;
  WaitFor(program.pid(), [&] {
    if (RunToolWithOutput({"xwd", "-display", x.display, "-id", id, "-silent", "-out", file}) != 0)
      return false;
    RunToolWithOutput({"convert", "xwd:" + file, "-format", "%c", "histogram:info:-"}, &histogram);
    RunToolWithOutput({"xwininfo", "-display", x.display, "-id", id}, &geometry);
    pixels = PixelsOf(histogram, "(0,0,51)");
    area = Area(geometry);
    return area > 0 && pixels > area / 2;
  });
  ASSERT_GT(pixels, 0) << histogram;
  ASSERT_GT(area, 0) << geometry;
  EXPECT_GT(pixels, area / 2) << histogram << geometry;
}

// A window's rectangle on the screen as xwininfo describes it.
struct GuiXvfbRect {
  long x = 0, y = 0, width = 0, height = 0;
};
GuiXvfbRect GuiXvfbRectOf(const std::string& info) {
  auto field = [&](const char* name) {
    const std::size_t at = info.find(name);
    return at == std::string::npos ? -1L : std::atol(info.c_str() + at + std::strlen(name));
  };
  return {field("Absolute upper-left X:"), field("Absolute upper-left Y:"), field("Width:"),
          field("Height:")};
}

// The whole screen as 8-bit RGB rows, read from the X server (XGetImage of
// the root window, what xwd -root reads); empty when it could not be read.
struct GuiXvfbScreen {
  long width = 0, height = 0;
  std::string rgb;
  const unsigned char* at(long x, long y) const {
    return reinterpret_cast<const unsigned char*>(rgb.data()) + 3 * (y * width + x);
  }
  // The pixels of the rectangle for which `pick` holds.
  template <typename F>
  long Count(const GuiXvfbRect& r, F pick) const {
    long n = 0;
    for (long y = std::max(0L, r.y); y < std::min(height, r.y + r.height); ++y)
      for (long x = std::max(0L, r.x); x < std::min(width, r.x + r.width); ++x)
        if (pick(at(x, y))) ++n;
    return n;
  }
};

// One colour channel of the visual: where its bits sit in a pixel value.
struct GuiXvfbChannel {
  unsigned long mask;
  int shift = 0;
  unsigned long top = 0;
  explicit GuiXvfbChannel(unsigned long m) : mask(m) {
    if (mask == 0) return;
    while (!((mask >> shift) & 1UL)) ++shift;
    top = mask >> shift;
  }
  unsigned char operator()(unsigned long pixel) const {
    const unsigned long value = (pixel & mask) >> shift;
    return static_cast<unsigned char>(top == 255 || top == 0 ? value : value * 255 / top);
  }
};

// The screen of `display`.  The picture is read in the test's own process
// (a capture through xwd and ImageMagick cost three programs and a 5 MB
// file each time a wait looked); `file` is no longer written.
GuiXvfbScreen GuiXvfbCapture(const std::string& display, const std::string& /*file*/) {
  GuiXvfbScreen screen;
  Display* x = XOpenDisplay(display.c_str());
  if (!x) return screen;
  const Window root = DefaultRootWindow(x);
  XWindowAttributes attributes{};
  XImage* image = nullptr;
  if (XGetWindowAttributes(x, root, &attributes) && attributes.width > 0 && attributes.height > 0 &&
      attributes.visual && attributes.visual->c_class == TrueColor)
    image = XGetImage(x, root, 0, 0, static_cast<unsigned>(attributes.width),
                      static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (image) {
    const GuiXvfbChannel red(attributes.visual->red_mask), green(attributes.visual->green_mask),
        blue(attributes.visual->blue_mask);
    screen.width = attributes.width;
    screen.height = attributes.height;
    screen.rgb.resize(static_cast<std::size_t>(3 * screen.width * screen.height));
    unsigned char* out = reinterpret_cast<unsigned char*>(&screen.rgb[0]);
    // 32-bit pixels in the machine's byte order are read straight from the
    // image's rows; other layouts through XGetPixel.
    const std::uint32_t one = 1;
    const bool hostLsbFirst = *reinterpret_cast<const unsigned char*>(&one) == 1;
    const bool native =
        image->bits_per_pixel == 32 && (image->byte_order == LSBFirst) == hostLsbFirst;
    for (int py = 0; py < attributes.height; ++py) {
      const char* row = image->data + static_cast<std::ptrdiff_t>(py) * image->bytes_per_line;
      for (int px = 0; px < attributes.width; ++px) {
        unsigned long pixel;
        if (native) {
          std::uint32_t word;
          std::memcpy(&word, row + 4 * px, 4);
          pixel = word;
        } else {
          pixel = XGetPixel(image, px, py);
        }
        *out++ = red(pixel);
        *out++ = green(pixel);
        *out++ = blue(pixel);
      }
    }
    XDestroyImage(image);
  }
  XCloseDisplay(x);
  return screen;
}

TEST(GuiUnderXvfb, TheKorvelCommandShowsTheMainWindowWithItsMenusAndTheWorkspace) {
  Xvfb x;
  if (x.display.empty()) GTEST_SKIP() << "no X server can be started";
  korvel_test::TempDir userFiles;
  std::string build = KORVEL_GUI_PROGRAM;
  for (int i = 0; i < 2; ++i) build = build.substr(0, build.rfind('/'));
  // As a person starts it: nothing of the installation in the environment.
  std::vector<std::string> words = {"/usr/bin/env",
                                    "-i",
                                    "PATH=/usr/bin:/bin",
                                    "DISPLAY=" + x.display,
                                    "LIBGL_ALWAYS_SOFTWARE=1",
                                    "KORVEL_BUILD_DIR=" + build,
                                    korvel_test::RepoDir() + "/scripts/korvel",
                                    "--home",
                                    userFiles.file("korvel")};
  RunningProgram program(words);
  ASSERT_TRUE(program.started());

  // Light grey of the dialog's objects, the workspace's default background
  // (0, 0, 0.2), and text.
  auto grey = [](const unsigned char* p) { return p[0] == 217 && p[1] == 217 && p[2] == 217; };
  auto background = [](const unsigned char* p) { return p[0] == 0 && p[1] == 0 && p[2] == 51; };
  // Dark grey to black (the workspace's dark blue is no text).
  auto text = [](const unsigned char* p) {
    return p[0] < 96 && p[1] < 96 && p[2] < 96 && p[2] < p[0] + 24;
  };
  GuiXvfbRect main, workspace, bar;
  GuiXvfbScreen screen;
  const std::string file = userFiles.file("screen.xwd");
  WaitFor(program.pid(), [&] {
    const std::string mainInfo = WinInfo(x.display, "KORVEL 3.9.17 Automotive");
    const std::string wspInfo = WinInfo(x.display, "Workspace 1");
    if (mainInfo.find("IsViewable") == std::string::npos ||
        wspInfo.find("IsViewable") == std::string::npos)
      return false;
    main = GuiXvfbRectOf(mainInfo);
    workspace = GuiXvfbRectOf(wspInfo);
    // The menu bar: the top line of the main window.
    bar = {main.x, main.y, main.width, 24};
    screen = GuiXvfbCapture(x.display, file);
    return !screen.rgb.empty() &&
           screen.Count(workspace, background) > workspace.width * workspace.height / 2 &&
           screen.Count(bar, text) > 0;
  });
  ASSERT_FALSE(screen.rgb.empty()) << "no screenshot";
  ASSERT_GT(main.width * main.height, 0);
  ASSERT_GT(workspace.width * workspace.height, 0);
  // The workspace shows its drawing over most of its window.
  EXPECT_GT(screen.Count(workspace, background), workspace.width * workspace.height / 2);
  // The menu bar is in sight (the workspace leaves it free) and carries
  // texts: dark pixels on grey.
  EXPECT_GE(workspace.y, main.y + bar.height);
  EXPECT_GT(screen.Count(bar, grey), bar.width * bar.height / 2);
  EXPECT_GT(screen.Count(bar, text), 50);
}

// A manikin created at start-up (the user's start-up macro) is drawn in the
// workspace: within the drawing area (the box of the background's pixels)
// many bright pixels show his shaded skin.
TEST(GuiUnderXvfb, TheWorkspaceShowsACreatedManikin) {
  Xvfb x;
  if (x.display.empty()) GTEST_SKIP() << "no X server can be started";
  Installation inst;
  RunningProgram program(ProgramWords(x.display, inst, true));
  ASSERT_TRUE(program.started());
  auto background = [](const unsigned char* p) { return p[0] == 0 && p[1] == 0 && p[2] == 51; };
  auto bright = [](const unsigned char* p) { return p[0] + p[1] + p[2] > 300; };
  GuiXvfbScreen screen;
  const std::string file = inst.dir().file("screen.xwd");
  long drawn = 0, area = 0;
  WaitFor(program.pid(), [&] {
    const std::string info = WinInfo(x.display, "Workspace 1");
    if (info.find("IsViewable") == std::string::npos) return false;
    const GuiXvfbRect workspace = GuiXvfbRectOf(info);
    screen = GuiXvfbCapture(x.display, file);
    if (screen.rgb.empty()) return false;
    // The drawing area: the box of the background's pixels.
    GuiXvfbRect canvas{screen.width, screen.height, 0, 0};
    long right = -1, bottom = -1;
    for (long y = std::max(0L, workspace.y);
         y < std::min(screen.height, workspace.y + workspace.height); ++y)
      for (long xx = std::max(0L, workspace.x);
           xx < std::min(screen.width, workspace.x + workspace.width); ++xx)
        if (background(screen.at(xx, y))) {
          canvas.x = std::min(canvas.x, xx);
          canvas.y = std::min(canvas.y, y);
          right = std::max(right, xx);
          bottom = std::max(bottom, y);
        }
    if (right < 0) return false;
    canvas.width = right - canvas.x + 1;
    canvas.height = bottom - canvas.y + 1;
    area = canvas.width * canvas.height;
    drawn = screen.Count(canvas, bright);
    return drawn > 2000;
  });
  ASSERT_FALSE(screen.rgb.empty()) << "no screenshot";
  EXPECT_GT(area, 100000);
  EXPECT_GT(drawn, 2000);
}

// The mouse of an X display, pressed and moved as a person would: each event
// goes to the innermost window under the screen position.
class GuiXvfbMouse {
 public:
  explicit GuiXvfbMouse(const std::string& display) : x_(XOpenDisplay(display.c_str())) {}
  ~GuiXvfbMouse() {
    if (x_) XCloseDisplay(x_);
  }
  GuiXvfbMouse(const GuiXvfbMouse&) = delete;
  GuiXvfbMouse& operator=(const GuiXvfbMouse&) = delete;
  bool open() const { return x_ != nullptr; }
  // type ButtonPress, ButtonRelease or MotionNotify; `state` the buttons held.
  bool Send(int type, long x, long y, unsigned state) {
    const Window root = DefaultRootWindow(x_);
    Window at = root, child = 0;
    int lx = static_cast<int>(x), ly = static_cast<int>(y);
    for (;;) {
      if (!XTranslateCoordinates(x_, root, at, static_cast<int>(x), static_cast<int>(y), &lx, &ly,
                                 &child))
        return false;
      if (child == 0) break;
      at = child;
    }
    XEvent e{};
    long mask = PointerMotionMask;
    if (type == MotionNotify) {
      e.xmotion = XMotionEvent{};
      e.xmotion.type = MotionNotify;
      e.xmotion.window = at;
      e.xmotion.root = root;
      e.xmotion.x = lx;
      e.xmotion.y = ly;
      e.xmotion.x_root = static_cast<int>(x);
      e.xmotion.y_root = static_cast<int>(y);
      e.xmotion.state = state;
      e.xmotion.same_screen = True;
    } else {
      mask = type == ButtonPress ? ButtonPressMask : ButtonReleaseMask;
      e.xbutton = XButtonEvent{};
      e.xbutton.type = type;
      e.xbutton.window = at;
      e.xbutton.root = root;
      e.xbutton.x = lx;
      e.xbutton.y = ly;
      e.xbutton.x_root = static_cast<int>(x);
      e.xbutton.y_root = static_cast<int>(y);
      e.xbutton.state = state;
      e.xbutton.button = Button1;
      e.xbutton.same_screen = True;
    }
    const bool sent = XSendEvent(x_, at, True, mask, &e) != 0;
    XFlush(x_);
    return sent;
  }

 private:
  Display* x_;
};

// The selection framework, in which the program starts, draws a rubber
// band when the left button is dragged over empty space: the band's
// outline shows inverted on the screen, inside it nothing changes, and it
// is gone again after the release.
TEST(GuiUnderXvfb, ARubberBandDraggedInTheWorkspaceShowsOnTheScreen) {
  Xvfb x;
  if (x.display.empty()) GTEST_SKIP() << "no X server can be started";
  Installation inst;
  RunningProgram program(ProgramWords(x.display, inst, false));
  ASSERT_TRUE(program.started());

  auto background = [](const unsigned char* p) { return p[0] == 0 && p[1] == 0 && p[2] == 51; };
  GuiXvfbRect workspace;
  GuiXvfbScreen before;
  // From the middle of the lower right quarter, 60 by 40 pixels up and to
  // the left: the band's corners are (x0, y0) and (x1, y1), both in.
  long sx = 0, sy = 0, ex = 0, ey = 0;
  GuiXvfbRect band{};
  const std::string file = inst.dir().file("screen.xwd");
  // The workspace drawn, the band's place included: on a busy machine the
  // first picture can show half the workspace painted and the rest not yet.
  WaitFor(program.pid(), [&] {
    const std::string info = WinInfo(x.display, "Workspace 1");
    if (info.find("IsViewable") == std::string::npos) return false;
    workspace = GuiXvfbRectOf(info);
    sx = workspace.x + workspace.width * 3 / 4;
    sy = workspace.y + workspace.height * 3 / 4;
    ex = sx - 60;
    ey = sy - 40;
    band = GuiXvfbRect{ex, ey, 61, 41};
    before = GuiXvfbCapture(x.display, file);
    return !before.rgb.empty() &&
           before.Count(workspace, background) > workspace.width * workspace.height / 2 &&
           before.Count(band, background) == band.width * band.height;
  });
  ASSERT_FALSE(before.rgb.empty()) << "no screenshot";
  ASSERT_GT(before.Count(workspace, background), workspace.width * workspace.height / 2);
  ASSERT_EQ(before.Count(band, background), band.width * band.height)
      << "the band's place is not empty";
  GuiXvfbMouse mouse(x.display);
  ASSERT_TRUE(mouse.open());
  ASSERT_TRUE(mouse.Send(ButtonPress, sx, sy, 0));
  ASSERT_TRUE(mouse.Send(MotionNotify, ex, ey, Button1Mask));

  // The frame from the press to the cursor: the columns ex .. sx - 1 and
  // the rows ey .. sy - 1, its border inverted, (255, 255, 204) over the
  // background.
  auto inverted = [](const unsigned char* p) { return p[0] == 255 && p[1] == 255 && p[2] == 204; };
  const GuiXvfbRect outer{ex, ey, sx - ex, sy - ey};
  const GuiXvfbRect inner{ex + 1, ey + 1, sx - ex - 2, sy - ey - 2};
  const long outline = outer.width * outer.height - inner.width * inner.height;
  GuiXvfbScreen during;
  WaitFor(program.pid(), [&] {
    during = GuiXvfbCapture(x.display, file);
    return !during.rgb.empty() && during.Count(outer, inverted) == outline;
  });
  ASSERT_FALSE(during.rgb.empty()) << "no screenshot";
  EXPECT_EQ(during.Count(outer, inverted), outline);
  EXPECT_EQ(during.Count(inner, background), inner.width * inner.height);
  EXPECT_EQ(during.Count(workspace, inverted), outline);

  ASSERT_TRUE(mouse.Send(ButtonRelease, ex, ey, Button1Mask));
  GuiXvfbScreen after;
  WaitFor(program.pid(), [&] {
    after = GuiXvfbCapture(x.display, file);
    return !after.rgb.empty() && after.Count(workspace, inverted) == 0;
  });
  ASSERT_FALSE(after.rgb.empty()) << "no screenshot";
  EXPECT_EQ(after.Count(workspace, inverted), 0);
  EXPECT_EQ(after.Count(band, background), band.width * band.height);
}

// Whether the first workspace comes and draws the manikin (bright pixels
// over its background) before the program ends or the time is up.
bool WorkspaceDrawsTheManikin(pid_t program, const std::string& display, const std::string& file) {
  auto bright = [](const unsigned char* p) { return p[0] + p[1] + p[2] > 300; };
  return WaitFor(program, [&] {
    const std::string info = WinInfo(display, "Workspace 1");
    if (info.find("IsViewable") == std::string::npos) return false;
    const GuiXvfbScreen screen = GuiXvfbCapture(display, file);
    return !screen.rgb.empty() && screen.Count(GuiXvfbRectOf(info), bright) > 2000;
  });
}

// The place among the main window's menus (0 the first) of the menu named
// `menu` in the shipped dialog; -1 when the main window has no such menu.
int MainMenuIndex(const std::string& menu) {
  const std::string text = korvel_test::ShippedDialogText();
  const std::size_t main = text.find("<window name=\"W_KV_Main\"");
  if (main == std::string::npos) return -1;
  const std::regex tag(R"re(<(/?)(menu|window)\b([^>]*)>)re");
  int depth = 0, index = 0;
  for (auto it = std::sregex_iterator(text.begin() + static_cast<long>(main) + 1, text.end(), tag);
       it != std::sregex_iterator(); ++it) {
    const bool closing = (*it)[1] == "/",
               selfClosing =
                   (*it)[3].str().find('/') != std::string::npos && (*it)[3].str().back() == '/';
    if ((*it)[2] == "window") {
      if (closing) return -1;  // the main window's end
      continue;
    }
    if (closing) {
      --depth;
      continue;
    }
    if (depth == 0) {
      if ((*it)[3].str().find("name=\"" + menu + "\"") != std::string::npos) return index;
      // A hidden menu is not on the menu bar.
      if ((*it)[3].str().find("visible=\"false\"") == std::string::npos) ++index;
    }
    if (!selfClosing) ++depth;
  }
  return -1;
}

// The place (0 the first) of the item `item` among the entries of the main
// window's menu `menu` in the shipped dialog; -1 when it is not there.
int MainMenuItemIndex(const std::string& menu, const std::string& item) {
  const std::string text = korvel_test::ShippedDialogText();
  const std::size_t main = text.find("<window name=\"W_KV_Main\"");
  const std::size_t at = main == std::string::npos ? std::string::npos
                                                   : text.find("<menu name=\"" + menu + "\"", main);
  if (at == std::string::npos) return -1;
  const std::size_t end = text.find("</menu>", at);
  // The keys pass over an entry that is switched off: it takes no place.
  const std::regex entry(R"re(<menuitem\s+name="([^"]+)"([^>]*)>)re");
  int index = 0;
  for (auto it = std::sregex_iterator(text.begin() + static_cast<long>(at),
                                      text.begin() + static_cast<long>(end), entry);
       it != std::sregex_iterator(); ++it) {
    const bool off = (*it)[2].str().find("sensitive=\"false\"") != std::string::npos;
    if ((*it)[1] == item) return off ? -1 : index;
    if (!off) ++index;
  }
  return -1;
}

// The visible Tk menus on the display (the posted menu of the menu bar),
// window ids as xdotool prints them.  A posted menu is a child of the
// screen's root window (override-redirect, never framed by the window
// manager), so the search looks no deeper: below the root's children lie
// the program's widget windows, thousands of them, which a whole search
// asks the X server about one by one at every look (most of the processor
// time of a test that opens windows from the menus).
std::string PostedMenus(const std::string& display) {
  std::string out;
  RunToolWithOutput({"/usr/bin/env", "DISPLAY=" + display, "xdotool", "search", "--maxdepth", "1",
                     "--onlyvisible", "--class", "^Menu$"},
                    &out);
  return out;
}

// Sends keys to the display; whether xdotool ran.
bool Keys(const std::string& display, const std::vector<std::string>& keys) {
  std::vector<std::string> words = {
      "/usr/bin/env", "DISPLAY=" + display, "xdotool", "key", "--delay", "30"};
  words.insert(words.end(), keys.begin(), keys.end());
  return RunToolWithOutput(words) == 0;
}

// Waits (up to 5 s) until the posted menu is another than `before`.  A key
// that posts nothing (it went to another window) leaves the caller to try
// again; a menu posted late is closed by the next try's Escape.
bool MenuPostedOtherThan(const std::string& display, const std::string& before) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  for (;;) {
    const std::string now = PostedMenus(display);
    if (!now.empty() && now != before) return true;
    if (std::chrono::steady_clock::now() > limit) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

// A person's way to a menu item of the main window by the keyboard as Tk
// offers it: the pointer into the main window's foot at its left, below the
// workspace and clear of the windows that open at the main window's right
// (with no window manager the keys go to the window under it), Escape for a menu left posted by an
// earlier try, F10 (the first menu), Right to the menu, Up to its last item
// (from none or from the first alike), Down round to the item, Return.
// Whether xdotool ran and each menu was posted.  A key reaches the window
// that has the focus when Tk takes it: one sent before the menu it is meant
// for has been posted goes to the menu bar instead, so each key that posts
// a menu is followed by a wait for that menu, however slow the program is;
// the keys within one posted menu all go to it.
bool PressMenuItem(const std::string& display, const std::string& mainTitle, int menu, int item) {
  const GuiXvfbRect main = GuiXvfbRectOf(WinInfo(display, mainTitle));
  if (main.width <= 0) return false;
  const std::string env = "DISPLAY=" + display;
  // Near the window's foot (its status line; a menu bar of two rows
  // reaches below 40 pixels): a click there gives the main window the
  // keyboard, as the window manager gives it on a click.
  if (RunToolWithOutput({"/usr/bin/env", env, "xdotool", "mousemove", std::to_string(main.x + 20),
                         std::to_string(main.y + main.height - 10), "click", "1"}) != 0)
    return false;
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  if (!Keys(display, {"Escape", "Escape"})) return false;
  std::string posted = PostedMenus(display);
  if (!posted.empty()) return false;  // a menu still posted: tried again later
  if (!Keys(display, {"F10"}) || !MenuPostedOtherThan(display, posted)) return false;
  for (int k = 0; k < menu; ++k) {
    posted = PostedMenus(display);
    if (!Keys(display, {"Right"}) || !MenuPostedOtherThan(display, posted)) return false;
  }
  std::vector<std::string> keys = {"Up"};
  for (int k = 0; k <= item; ++k) keys.push_back("Down");
  keys.push_back("Return");
  return Keys(display, keys);
}

// The item `item` of the main window's menu `menu` pressed (again while the
// window has not come within 30 s, as a person tries again on a busy
// program; not sooner, for a second press reopens a window that came late)
// until the window titled `title` is viewable; whether it came.
bool OpenByMenu(const std::string& display, pid_t program, int menu, int item,
                const std::string& title,
                const std::string& mainTitle = "KORVEL 3.9.17 Automotive") {
  return WaitFor(program, [&] {
    if (WinInfo(display, title).find("IsViewable") != std::string::npos) return true;
    PressMenuItem(display, mainTitle, menu, item);
    WindowComes(display, title, 30);
    return WinInfo(display, title).find("IsViewable") != std::string::npos;
  });
}

// A person opens the colour and material window from the main window's
// menu bar (Colours, its first item, by the keyboard as Tk offers it: F10,
// the arrow keys, Return): the window appears beside the main window, whole
// on the screen, showing its entry fields and, in its sample, the colour it
// edits, the workspace background (0, 0, 0.2).
TEST(GuiUnderXvfb, TheColourWindowOpensFromTheColoursMenuAndShowsTheBackground) {
  Xvfb x;
  if (x.display.empty()) GTEST_SKIP() << "no X server can be started";
  const std::string env = "DISPLAY=" + x.display;
  if (RunToolWithOutput({"env", env, "xdotool", "getmouselocation"}) != 0)
    GTEST_SKIP() << "xdotool is not there";
  const int menu = MainMenuIndex("M_Colours");
  ASSERT_GE(menu, 0);
  Installation inst;
  RunningProgram program(ProgramWords(x.display, inst, false));
  ASSERT_TRUE(program.started());
  const std::string mainTitle = "KORVEL 3.9.17 Automotive", title = "Colour and material";
  ASSERT_TRUE(WaitFor(program.pid(), [&] {
    return WinInfo(x.display, mainTitle).find("IsViewable") != std::string::npos &&
           WinInfo(x.display, "Workspace 1").find("IsViewable") != std::string::npos;
  }));
  const GuiXvfbRect main = GuiXvfbRectOf(WinInfo(x.display, mainTitle));
  GuiXvfbScreen screen;
  GuiXvfbRect window;
  const std::string file = inst.dir().file("screen.xwd");
  auto sample = [](const unsigned char* p) { return p[0] == 0 && p[1] == 0 && p[2] == 51; };
  auto white = [](const unsigned char* p) { return p[0] == 255 && p[1] == 255 && p[2] == 255; };
  long shown = 0, entries = 0;
  WaitFor(program.pid(), [&] {
    std::string info = WinInfo(x.display, title);
    if (info.find("IsViewable") == std::string::npos) {
      // Pressed again while the window has not come (a loaded machine may
      // take the first keys before the menu bar is ready).
      PressMenuItem(x.display, mainTitle, menu, 0);
      WindowComes(x.display, title);
      info = WinInfo(x.display, title);
      if (info.find("IsViewable") == std::string::npos) return false;
    }
    window = GuiXvfbRectOf(info);
    screen = GuiXvfbCapture(x.display, file);
    if (screen.rgb.empty()) return false;
    shown = screen.Count(window, sample);
    entries = screen.Count(window, white);
    return shown >= 64 * 32 && entries > 7 * 200 * 10;
  });
  ASSERT_FALSE(screen.rgb.empty()) << "the window did not appear";
  // Whole on the screen, beside the main window or (where the main window
  // has grown for its menu bar) below that menu bar, at least 20 pixels.
  EXPECT_TRUE(window.x >= main.x + main.width || window.y >= main.y + 20)
      << window.x << "," << window.y << " main " << main.x << "," << main.y << " " << main.width;
  EXPECT_LE(window.x + window.width, screen.width);
  EXPECT_LE(window.y + window.height, screen.height);
  // The sample: a 64 x 32 block of the background's colour, nowhere else in
  // the window; seven white entry fields.
  EXPECT_GE(shown, 64 * 32);
  EXPECT_LT(shown, 2 * 64 * 32);
  EXPECT_GT(entries, 7 * 200 * 10);
}

// Whether the window's rectangle shows the same picture in `screen` as in
// the previous look *last (its drawing has ended: a window is viewable, and
// may show what it must, before its last widgets are drawn); keeps `screen`
// as the next look's.
bool Settled(GuiXvfbScreen* last, const GuiXvfbScreen& screen, const GuiXvfbRect& r) {
  bool same = last->width == screen.width && last->height == screen.height && r.width > 0;
  for (long y = std::max(0L, r.y); same && y < std::min(screen.height, r.y + r.height); ++y) {
    const long x0 = std::max(0L, r.x), x1 = std::min(screen.width, r.x + r.width);
    if (x1 > x0) same = std::memcmp(last->at(x0, y), screen.at(x0, y), 3 * (x1 - x0)) == 0;
  }
  *last = screen;
  return same;
}

// Whether the program has handled all it was given (its view asked through
// Tk's send: no event queued, Tk has drawn), within 60 s.
bool ProgramSettles(const std::string& display, pid_t program) {
  korvel_gui_walk::TkClient tk(display);
  if (!tk.ok() || !tk.Connect([&] { return kill(program, 0) == 0; }, 30)) return false;
  korvel_gui_walk::Settle(tk, 60000);
  return true;
}

// Moves the window titled `title` below the workspace, as a person does to
// see the workspace beside a window that is larger than the room left
// beside it.
// Whether the window manager put it there (its frame's top at the
// workspace's foot, the window inside it), within 60 s; the move is asked
// again while it has not been made.
bool MoveBelowTheWorkspace(const std::string& display, const std::string& title) {
  const GuiXvfbRect ws = GuiXvfbRectOf(WinInfo(display, "Workspace 1"));
  const long top = ws.y + ws.height;
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (;;) {
    RunToolWithOutput({"/usr/bin/env", "DISPLAY=" + display, "xdotool", "search", "--name",
                       "^" + title + "$", "windowmove", "0", std::to_string(top)});
    for (int k = 0; k < 20; ++k) {
      const GuiXvfbRect r = GuiXvfbRectOf(WinInfo(display, title));
      if (r.width > 0 && r.y >= top && r.y <= top + 60 && r.x <= 20) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (std::chrono::steady_clock::now() > limit) return false;
  }
}

bool Grey(const unsigned char* p) { return p[0] == 217 && p[1] == 217 && p[2] == 217; }
bool White(const unsigned char* p) { return p[0] == 255 && p[1] == 255 && p[2] == 255; }
bool Dark(const unsigned char* p) {
  return p[0] < 96 && p[1] < 96 && p[2] < 96 && p[2] < p[0] + 24;
}

// The item `item` of the main window's menu `menuName` opens the window
// titled `title` beside the main window with the manikin the start-up macro
// made active; the window's picture is handed to `shows` until it holds
// what the window must show, then to `then` (given the X display) for the
// test's own checks. No error box comes up.
void OpenFromTheMenu(const std::string& menuName, const std::string& item, const std::string& title,
                     const std::function<bool(const GuiXvfbScreen&, const GuiXvfbRect&)>& shows,
                     const std::function<void(const std::string&, const GuiXvfbScreen&,
                                              const GuiXvfbRect&)>& then = nullptr) {
  Xvfb x;
  if (x.display.empty()) GTEST_SKIP() << "no X server can be started";
  if (RunToolWithOutput({"/usr/bin/env", "DISPLAY=" + x.display, "xdotool", "version"}) != 0)
    GTEST_SKIP() << "no xdotool";
  const int menu = MainMenuIndex(menuName), index = MainMenuItemIndex(menuName, item);
  ASSERT_GE(menu, 0);
  ASSERT_GE(index, 0) << item;
  Installation inst;
  RunningProgram program(ProgramWords(x.display, inst, true));
  ASSERT_TRUE(program.started());
  const std::string file = inst.dir().file("screen.xwd");
  const std::string mainName = "KORVEL 3.9.17 Automotive";
  ASSERT_TRUE(WorkspaceDrawsTheManikin(program.pid(), x.display, file));
  GuiXvfbRect window;
  GuiXvfbScreen screen;
  bool shown = false;
  GuiXvfbScreen last;
  WaitFor(program.pid(), [&] {
    std::string info = WinInfo(x.display, title);
    if (info.find("IsViewable") == std::string::npos) {
      PressMenuItem(x.display, mainName, menu, index);
      WindowComes(x.display, title);
      info = WinInfo(x.display, title);
    }
    if (info.find("IsViewable") == std::string::npos) return false;
    window = GuiXvfbRectOf(info);
    screen = GuiXvfbCapture(x.display, file);
    if (screen.rgb.empty() || !(shown = shows(screen, window))) return false;
    return Settled(&last, screen, window);
  });
  EXPECT_TRUE(shown) << title << " did not show what it must: " << window.width << " x "
                     << window.height << ", grey " << screen.Count(window, Grey) << ", white "
                     << screen.Count(window, White) << ", dark " << screen.Count(window, Dark);
  EXPECT_GT(window.width, 0);
  EXPECT_EQ(WinInfo(x.display, "Error").find("IsViewable"), std::string::npos)
      << "no message: the manikin is active";
  if (shown && then) then(x.display, screen, window);
}

// OpenFromTheMenu for a window that must show at least `dark` dark pixels
// (its texts: `darkWhat`) and `white` white ones (its fields and tables:
// `whiteWhat`), each checked with what it stands for.
void OpenShowingTextAndFields(const std::string& menuName, const std::string& item,
                              const std::string& title, long dark, const char* darkWhat, long white,
                              const char* whiteWhat) {
  OpenFromTheMenu(
      menuName, item, title,
      [=](const GuiXvfbScreen& s, const GuiXvfbRect& w) {
        return s.Count(w, Dark) > dark && s.Count(w, White) > white;
      },
      [=](const std::string&, const GuiXvfbScreen& s, const GuiXvfbRect& w) {
        EXPECT_GT(s.Count(w, White), white) << whiteWhat;
        EXPECT_GT(s.Count(w, Dark), dark) << darkWhat;
      });
}

// OpenFromTheMenu for a window of mostly the dialog's grey (more than
// 1/`greyShare` of it) with at least `dark` dark pixels (`darkWhat`).
void OpenShowingTextOnGrey(const std::string& menuName, const std::string& item,
                           const std::string& title, long dark, const char* darkWhat,
                           long greyShare) {
  OpenFromTheMenu(
      menuName, item, title,
      [=](const GuiXvfbScreen& s, const GuiXvfbRect& w) { return s.Count(w, Dark) > dark; },
      [=](const std::string&, const GuiXvfbScreen& s, const GuiXvfbRect& w) {
        EXPECT_GT(s.Count(w, Grey), w.width * w.height / greyShare);
        EXPECT_GT(s.Count(w, Dark), dark) << darkWhat;
      });
}

// The Tools menu of the main window opens the percentile range window (by
// the menu bar's keyboard traversal: F10, then right to the Tools menu);
// with the manikin the start-up macro made active, it shows its fields
// without a message.
TEST(GuiUnderXvfb, TheToolsMenuOpensThePercentileRangeWindow) {
  OpenShowingTextOnGrey("ME_Toolkit", "MI_PercentileRange", "Percentile ranges", 300,
                        "labels and the current positions", 3);
}

TEST(GuiUnderXvfb, ThePostureMenuOpensTheAutomaticMovementWindow) {
  // The second item of the Posture menu, after the task editor.
  OpenFromTheMenu(
      "ME_Posture", "MI_AutomaticMovement", "Automatic movement",
      [](const GuiXvfbScreen& s, const GuiXvfbRect& w) { return s.Count(w, Dark) > 300; },
      [](const std::string&, const GuiXvfbScreen& s, const GuiXvfbRect& w) {
        EXPECT_GT(s.Count(w, Grey), w.width * w.height / 4);
        EXPECT_GT(s.Count(w, Dark), 300) << "options, buttons, row titles and counts";
        EXPECT_GT(s.Count(w, White), 500) << "the status fields";
        EXPECT_GE(w.height, 400) << "room for the table's rows and the buttons below it";
      });
}

// The Posture menu of the main window opens the task editor (F10, right to
// the menu, Return): with the manikin the start-up macro made active, the
// window shows its tables, their cells in the tables' white background.
TEST(GuiUnderXvfb, ThePostureMenuOpensTheTaskEditor) {
  Xvfb x;
  if (x.display.empty()) GTEST_SKIP() << "no X server can be started";
  const std::string env = "DISPLAY=" + x.display;
  if (RunToolWithOutput({"env", env, "xdotool", "getmouselocation"}) != 0)
    GTEST_SKIP() << "xdotool is not there";
  const int menu = MainMenuIndex("ME_Posture");
  ASSERT_GE(menu, 0);
  Installation inst;
  RunningProgram program(ProgramWords(x.display, inst, true));
  ASSERT_TRUE(program.started());
  const std::string mainTitle = "KORVEL 3.9.17 Automotive", title = "Task editor";
  ASSERT_TRUE(WaitFor(program.pid(), [&] {
    return WinInfo(x.display, mainTitle).find("IsViewable") != std::string::npos &&
           WinInfo(x.display, "Workspace 1").find("IsViewable") != std::string::npos;
  }));
  EXPECT_EQ(WinInfo(x.display, title).find("IsViewable"), std::string::npos);
  GuiXvfbScreen screen;
  GuiXvfbRect window;
  const std::string file = inst.dir().file("screen.xwd");
  auto white = [](const unsigned char* p) { return p[0] == 255 && p[1] == 255 && p[2] == 255; };
  long cells = 0;
  WaitFor(program.pid(), [&] {
    std::string info = WinInfo(x.display, title);
    if (info.find("IsViewable") == std::string::npos) {
      PressMenuItem(x.display, mainTitle, menu, 0);  // the first item
      WindowComes(x.display, title);
      info = WinInfo(x.display, title);
      if (info.find("IsViewable") == std::string::npos) return false;
    }
    window = GuiXvfbRectOf(info);
    screen = GuiXvfbCapture(x.display, file);
    if (screen.rgb.empty()) return false;
    cells = screen.Count(window, white);
    return cells > 6 * 2000;
  });
  ASSERT_FALSE(screen.rgb.empty()) << "the task editor did not appear";
  // Six tables of white cells; no message box came up while loading.
  EXPECT_GT(cells, 6 * 2000);
  EXPECT_EQ(WinInfo(x.display, "Error").find("IsViewable"), std::string::npos);
}

// The shoes window: its label, the shoe model choice and the close button
// on the window's grey.
TEST(GuiUnderXvfb, ThePostureMenuOpensTheShoesWindow) {
  OpenFromTheMenu("ME_Posture", "MI_Shoes", "Shoes",
                  [](const GuiXvfbScreen& s, const GuiXvfbRect& w) {
                    return s.Count(w, Grey) > w.width * w.height / 4 && s.Count(w, Dark) > 150;
                  });
}

// The body-measure window: the manikin's measures fill the table's white
// cells with their names and values.
TEST(GuiUnderXvfb, ThePostureMenuOpensTheBodyMeasureList) {
  OpenFromTheMenu("ME_Posture", "MI_BodyMeasures", "Body measures",
                  [](const GuiXvfbScreen& s, const GuiXvfbRect& w) {
                    return s.Count(w, White) > 4000 && s.Count(w, Dark) > 1500;
                  });
}

// The user-defined body-measure window: the standard manikin has no
// user-defined measures, so the table shows its titles only.
TEST(GuiUnderXvfb, ThePostureMenuOpensTheUserBodyMeasureList) {
  OpenFromTheMenu("ME_Posture", "MI_UserBodyMeasures", "User-defined body measures",
                  [](const GuiXvfbScreen& s, const GuiXvfbRect& w) {
                    return s.Count(w, Grey) > w.width * w.height / 2 && s.Count(w, Dark) > 150 &&
                           s.Count(w, White) < 2000;
                  });
}

// The posture library window: the default library's tree in the white list
// (the root, the three bodies and their measuring postures in dark text)
// beside its buttons on the window's grey.
TEST(GuiUnderXvfb, ThePostureMenuOpensThePostureLibrary) {
  OpenFromTheMenu("ME_Posture", "MI_PostureLibrary", "Posture library",
                  [](const GuiXvfbScreen& s, const GuiXvfbRect& w) {
                    return s.Count(w, White) > 4000 && s.Count(w, Grey) > 4000 &&
                           s.Count(w, Dark) > 400;
                  });
}

// Rows of the rectangle crossed by a line of the entries' and frames'
// border grey over at least four fifths of its width.
int BorderLines(const GuiXvfbScreen& s, const GuiXvfbRect& r) {
  int lines = 0;
  for (long y = std::max(0L, r.y); y < std::min(s.height, r.y + r.height); ++y) {
    long run = 0, longest = 0;
    for (long x = std::max(0L, r.x); x < std::min(s.width, r.x + r.width); ++x) {
      const unsigned char* p = s.at(x, y);
      run = p[0] == 130 && p[1] == 130 && p[2] == 130 ? run + 1 : 0;
      longest = std::max(longest, run);
    }
    if (longest * 5 >= r.width * 4) ++lines;
  }
  return lines;
}

// The ranges of motion: the move-joint window in its flexibility
// appearance (the program's user is the installing user, so an expert).
// Its three degree-of-freedom frames (two lines each) hold the six limit
// entries, each with a top border across the frame; the plain window shows
// the frames' six lines only.
TEST(GuiUnderXvfb, ThePostureMenuOpensTheRangesOfMotion) {
  OpenFromTheMenu("ME_Posture", "MI_RangesOfMotion", "Joint flexibility",
                  [](const GuiXvfbScreen& s, const GuiXvfbRect& w) {
                    return BorderLines(s, w) >= 12 && s.Count(w, White) > 4000;
                  });
}

// The Tools menu opens the globe window (its entry found by name in the
// menu): it comes connected to the first workspace, whose title it shows,
// with its buttons and the views' table, beside a workspace that still
// draws the manikin.
TEST(GuiUnderXvfb, TheToolsMenuOpensTheGlobeWindow) {
  OpenFromTheMenu(
      "ME_Toolkit", "MI_Globe", "Globe and views",
      [](const GuiXvfbScreen& s, const GuiXvfbRect& w) { return s.Count(w, Dark) > 500; },
      [](const std::string& display, const GuiXvfbScreen& s, const GuiXvfbRect& w) {
        EXPECT_GT(s.Count(w, Grey), w.width * w.height / 4);
        EXPECT_GT(s.Count(w, Dark), 500) << "button labels, the workspace's title, headings";
        EXPECT_GT(s.Count(w, White), 300) << "the views' table";
        EXPECT_LE(w.x + w.width, s.width) << "whole on the screen";
        EXPECT_LE(w.y + w.height, s.height);
        // The workspace beside it still shows the manikin.
        const GuiXvfbRect workspace = GuiXvfbRectOf(WinInfo(display, "Workspace 1"));
        auto bright = [](const unsigned char* p) { return p[0] + p[1] + p[2] > 300; };
        EXPECT_GT(s.Count(workspace, bright), 2000);
      });
}

// The task editor under the Tk view: a point name and a geometry name typed
// into the input row of TF_Target (a click into the cell, the keys, Return)
// define the target in the kernel.  The user's start-up macro makes the
// standard Man and the point "P_Typed", opens the editor, keeps the dialog
// live (Tcl's update for the view's events, UpdateProgress for the
// dialog's) until the test has typed, then writes the kernel's task with the
// automatic analysis's restriction report, which the test reads.
TEST(GuiUnderXvfb, NamesTypedIntoTheTargetTableDefineTheTarget) {
  Xvfb x;
  if (x.display.empty()) GTEST_SKIP() << "no X server can be started";
  const std::string env = "DISPLAY=" + x.display;
  if (RunToolWithOutput({"env", env, "xdotool", "getmouselocation"}) != 0)
    GTEST_SKIP() << "xdotool is not there";
  Installation inst;
  std::vector<std::string> words = ProgramWords(x.display, inst, false);
  inst.dir().write("home/.korvel.tcl",
                   "CreateManikinFromTypology Man 0 20601 20561 {} 20322 20163 0 0 0 0 "
                   "20383 20402 20422 21041 0 2012 21404 0\n"
                   "CreatePoint 400 -250 900 P_Typed GlobalIndex LocalIndex\n"
                   "OpenTaskEditor\n"
                   "set out $env(TEMP)\n"
                   "close [open [file join $out editor_open] w]\n"
                   "while {![file exists [file join $out typed]]} {\n"
                   "  update\n"
                   "  UpdateProgress 0\n"
                   "  after 20\n"
                   "}\n"
                   "for {set i 0} {$i < 20} {incr i} {\n"
                   "  update\n"
                   "  UpdateProgress 0\n"
                   "  after 20\n"
                   "}\n"
                   "AutoAnalysisClear\n"
                   "AutoAnalysisSetTxtOutputFormat Excel\n"
                   "AutoAnalysisSetFilename [file join $out task] -2\n"
                   "AutoAnalysisSetFilename Man 20002\n"
                   "AutoAnalysisSetFilename Typed 20004\n"
                   "AutoAnalysisUseRestrictions\n"
                   "AutoAnalysisRunAll 1 1\n"
                   "AutoAnalysisGenResults\n"
                   "AutoAnalysisClear\n"
                   "close [open [file join $out done] w]\n");
  RunningProgram program(words);
  ASSERT_TRUE(program.started());
  const std::string title = "Task editor";
  auto exists = [](const std::string& file) { return access(file.c_str(), F_OK) == 0; };
  ASSERT_TRUE(WaitFor(program.pid(), [&] {
    return exists(inst.tmp() + "/editor_open") &&
           WinInfo(x.display, title).find("IsViewable") != std::string::npos;
  }));
  // The input row of TF_Target, the editor's first table: below the title
  // cells.  Down the right end of the last title cell ("State", whose text
  // leaves it white there) the next white run below the title cell is the
  // input row's cell; the row's cells are the white runs (at least 10
  // pixels wide) along its middle line.
  auto white = [](const unsigned char* p) { return p[0] == 255 && p[1] == 255 && p[2] == 255; };
  const std::string file = inst.dir().file("screen.xwd");
  GuiXvfbRect window;
  long rowY = -1;
  std::vector<std::pair<long, long>> cells;  // [first, last] x of each cell
  auto runs = [&](const GuiXvfbScreen& screen, long fixed, bool across) {
    std::vector<std::pair<long, long>> found;
    const long from = across ? window.x : window.y;
    const long to = across ? window.x + window.width : window.y + window.height;
    for (long v = std::max(0L, from); v < std::min(across ? screen.width : screen.height, to);
         ++v) {
      if (!white(across ? screen.at(v, fixed) : screen.at(fixed, v))) continue;
      if (found.empty() || found.back().second != v - 1)
        found.emplace_back(v, v);
      else
        found.back().second = v;
    }
    return found;
  };
  WaitFor(program.pid(), [&] {
    window = GuiXvfbRectOf(WinInfo(x.display, title));
    const GuiXvfbScreen screen = GuiXvfbCapture(x.display, file);
    if (screen.rgb.empty() || window.width <= 0) return false;
    // The title line: the first line crossing six cells at least 40 pixels
    // wide, as the two lines below it do (the cells are boxes; the light
    // edges of the tabs above the table are single lines).
    long titleY = -1;
    std::vector<std::pair<long, long>> titles;
    auto wide = [&](long y) {
      std::vector<std::pair<long, long>> found;
      for (const auto& r : runs(screen, y, true))
        if (r.second - r.first >= 40) found.push_back(r);
      return found;
    };
    for (long y = window.y; y + 2 < window.y + window.height && titleY < 0; ++y) {
      titles = wide(y);
      if (titles.size() >= 6 && wide(y + 1).size() >= 6 && wide(y + 2).size() >= 6) titleY = y;
    }
    if (titleY < 0) return false;
    // The title cell's run, then the input row's.
    auto down = runs(screen, titles[5].second - 2, false);
    while (!down.empty() && down.front().second < titleY) down.erase(down.begin());
    if (down.size() < 2) return false;
    rowY = (down[1].first + down[1].second) / 2;
    // Cells, not the light single-pixel edges of the tab's pane.
    cells.clear();
    for (const auto& r : runs(screen, rowY, true))
      if (r.second - r.first >= 10) cells.push_back(r);
    return cells.size() >= 6;
  });
  ASSERT_GE(cells.size(), 6u) << "the input row of the target table is not on the screen";
  // A click into the cell, the name typed, Return.
  auto typeInto = [&](std::size_t column, const std::string& text) {
    const long cx = (cells[column].first + cells[column].second) / 2;
    return RunToolWithOutput({"/usr/bin/env", env, "xdotool", "mousemove", std::to_string(cx),
                              std::to_string(rowY), "click", "1"}) == 0 &&
           RunToolWithOutput({"/usr/bin/env", env, "xdotool", "type", "--delay", "50", text}) ==
               0 &&
           RunToolWithOutput({"/usr/bin/env", env, "xdotool", "key", "Return"}) == 0;
  };
  ASSERT_TRUE(typeInto(0, "RG1R_0_6"));
  ASSERT_TRUE(typeInto(2, "P_Typed"));
  // The view's events and the edits handled before the signal (the macro
  // runs the loops a while longer after it, too).
  ASSERT_TRUE(ProgramSettles(x.display, program.pid())) << "the program's view did not answer";
  inst.dir().write("tmp/typed", "");
  ASSERT_TRUE(WaitFor(program.pid(), [&] { return exists(inst.tmp() + "/done"); }))
      << "the start-up macro did not finish";
  // The restriction report: a target row naming the element and the
  // geometry.
  std::string report;
  DIR* d = opendir(inst.tmp().c_str());
  ASSERT_NE(d, nullptr);
  while (dirent* e = readdir(d)) {
    const std::string n = e->d_name;
    if (n.rfind("task", 0) == 0) report += korvel_test::ReadFile(inst.tmp() + "/" + n);
  }
  closedir(d);
  bool found = false;
  std::size_t start = 0;
  while (start < report.size() && !found) {
    std::size_t end = report.find('\n', start);
    if (end == std::string::npos) end = report.size();
    const std::string line = report.substr(start, end - start);
    found = line.find("RG1R_0_6") != std::string::npos && line.find("P_Typed") != std::string::npos;
    start = end + 1;
  }
  EXPECT_TRUE(found) << report;
  EXPECT_EQ(WinInfo(x.display, "Error").find("IsViewable"), std::string::npos);
}

// The Tools menu opens a new grid in the grid window: its entry fields show
// the new grid's values and its colour buttons the coarse line colour.
TEST(GuiUnderXvfb, TheToolsMenuOpensANewGridInTheGridWindow) {
  // The coarse colour, RGB 0.9 of 255.
  auto coarse = [](const unsigned char* p) {
    return p[0] >= 229 && p[0] <= 230 && p[1] == p[0] && p[2] == p[0];
  };
  OpenFromTheMenu(
      "ME_Toolkit", "MI_NewGrid", "Grid",
      [](const GuiXvfbScreen& s, const GuiXvfbRect& w) { return s.Count(w, Dark) > 500; },
      [&](const std::string&, const GuiXvfbScreen& s, const GuiXvfbRect& w) {
        EXPECT_GT(s.Count(w, White), 10 * 200 * 10) << "the entry fields";
        EXPECT_GT(s.Count(w, Dark), 500) << "labels and the grid's values";
        EXPECT_GT(s.Count(w, coarse), 200) << "the coarse colour button";
      });
}

// The Tools menu opens the grid visibility window on the first workspace:
// its title in the window and the table's heading.
TEST(GuiUnderXvfb, TheToolsMenuOpensTheGridVisibilityWindow) {
  OpenShowingTextOnGrey("ME_Toolkit", "MI_GridVisibility", "Grid visibility", 150,
                        "the workspace's title, the heading, the buttons", 4);
}

// The Tools menu opens the sight analysis window (its entry found by name): with the
// manikin the start-up macro made active, both eye views are drawn by the
// display, each over the workspaces' background, without a message.
TEST(GuiUnderXvfb, TheToolsMenuOpensTheSightAnalysisWindow) {
  auto background = [](const unsigned char* p) { return p[0] == 0 && p[1] == 0 && p[2] == 51; };
  // The halves of the window, the left eye's view above the right one's.
  auto halves = [](const GuiXvfbRect& w) {
    GuiXvfbRect top = w, bottom = w;
    top.height = w.height / 2;
    bottom.y = w.y + w.height / 2;
    bottom.height = w.height - top.height;
    return std::make_pair(top, bottom);
  };
  OpenFromTheMenu(
      "ME_Toolkit", "MI_SightAnalysis", "Sight analysis",
      [&](const GuiXvfbScreen& s, const GuiXvfbRect& w) {
        const auto [top, bottom] = halves(w);
        return s.Count(top, background) > 3000 && s.Count(bottom, background) > 3000;
      },
      [&](const std::string&, const GuiXvfbScreen& s, const GuiXvfbRect& w) {
        // Two drawing areas, each with thousands of background pixels.
        EXPECT_GT(s.Count(w, background), 2 * 5000);
        const auto [top, bottom] = halves(w);
        EXPECT_GT(s.Count(top, background), 3000);
        EXPECT_GT(s.Count(bottom, background), 3000);
      });
}

// The rotation window: six boxes of slider and entry, the three start-
// element angles and the buttons on the window's grey.
TEST(GuiUnderXvfb, ThePostureMenuOpensTheRotationWindow) {
  OpenFromTheMenu("ME_Posture", "MI_RotateManikin", "Rotate manikin",
                  [](const GuiXvfbScreen& s, const GuiXvfbRect& w) {
                    return s.Count(w, Grey) > w.width * w.height / 4 &&
                           s.Count(w, White) > 9 * 400 && s.Count(w, Dark) > 300;
                  });
}

// The H30 window on the shipped active entry: its name and value in two
// entries, the limits as texts.
TEST(GuiUnderXvfb, ThePostureMenuOpensTheH30Window) {
  OpenFromTheMenu("ME_Posture", "MI_H30Model", "H30 posture model",
                  [](const GuiXvfbScreen& s, const GuiXvfbRect& w) {
                    return s.Count(w, Grey) > w.width * w.height / 4 &&
                           s.Count(w, White) > 2 * 400 && s.Count(w, Dark) > 150;
                  });
}

// The move-joint window: the joint's entry and the angle entries white,
// the boxes' titles, the arc choice and the close button dark on grey.
TEST(GuiUnderXvfb, ThePostureMenuOpensTheMoveJointWindow) {
  OpenFromTheMenu("ME_Posture", "MI_MoveJoint", "Move joint",
                  [](const GuiXvfbScreen& s, const GuiXvfbRect& w) {
                    return s.Count(w, Grey) > w.width * w.height / 4 && s.Count(w, White) > 1500 &&
                           s.Count(w, Dark) > 200;
                  });
}

// The optimal joint angles window: the manikin's joints with their angles
// fill the table's white cells.
TEST(GuiUnderXvfb, ThePostureMenuOpensTheOptimalAnglesWindow) {
  OpenFromTheMenu("ME_Posture", "MI_OptimalAngles", "Optimal joint angles",
                  [](const GuiXvfbScreen& s, const GuiXvfbRect& w) {
                    return s.Count(w, White) > 4000 && s.Count(w, Dark) > 1500;
                  });
}

// The private posture directory of the data-set selection tests: two empty
// postures, the first with a pure red 60 x 40 preview.
void WritePostureDirectory(Installation& inst, const std::string& postures) {
  ASSERT_EQ(mkdir(postures.c_str(), 0700), 0);
  inst.dir().write("postures/first.pos", "");
  inst.dir().write("postures/second.pos", "");
  ASSERT_EQ(RunToolWithOutput({"convert", "-size", "60x40", "xc:#ff0000",
                               "gif:" + inst.dir().file("postures/first.GIF")}),
            0);
}

// The program's words with that directory as the private posture directory.
std::vector<std::string> WordsWithPostures(const std::string& display, Installation& inst,
                                           const std::string& postures) {
  std::vector<std::string> words = {"/usr/bin/env", "-i"};
  for (const std::string& e : inst.Environment({"DISPLAY=" + display, "MSSPDATP=" + postures}))
    words.push_back(e);
  words.push_back(KORVEL_GUI_PROGRAM);
  return words;
}

// The data-set selection from the Tools menu over the private posture
// directory: the first posture is chosen and its preview GIF (pure red)
// shows in the window's preview group.
TEST(GuiUnderXvfb, TheToolsMenuOpensTheDataSetSelectionWithThePreview) {
  Xvfb x;
  if (x.display.empty()) GTEST_SKIP() << "no X server can be started";
  if (RunToolWithOutput({"/usr/bin/env", "DISPLAY=" + x.display, "xdotool", "version"}) != 0)
    GTEST_SKIP() << "no xdotool";
  Installation inst;
  const std::string postures = inst.dir().file("postures");
  WritePostureDirectory(inst, postures);
  if (HasFatalFailure()) return;
  RunningProgram program(WordsWithPostures(x.display, inst, postures));
  ASSERT_TRUE(program.started());
  const int menu = MainMenuIndex("ME_Toolkit"),
            item = MainMenuItemIndex("ME_Toolkit", "MI_DataSets");
  ASSERT_GE(menu, 0);
  ASSERT_GE(item, 0);
  auto red = [](const unsigned char* p) { return p[0] == 255 && p[1] == 0 && p[2] == 0; };
  const std::string file = inst.dir().file("screen.xwd");
  const std::string mainName = "KORVEL 3.9.17 Automotive", title = "Data sets";
  GuiXvfbRect window;
  GuiXvfbScreen screen;
  ASSERT_TRUE(WaitFor(program.pid(), [&] {
    std::string info = WinInfo(x.display, title);
    if (info.find("IsViewable") == std::string::npos) {
      PressMenuItem(x.display, mainName, menu, item);
      WindowComes(x.display, title);
      info = WinInfo(x.display, title);
    }
    if (info.find("IsViewable") == std::string::npos) return false;
    window = GuiXvfbRectOf(info);
    screen = GuiXvfbCapture(x.display, file);
    return !screen.rgb.empty() && screen.Count(window, red) >= 60 * 40;
  })) << "the data-set selection did not show the preview";
  EXPECT_EQ(screen.Count(window, red), 60 * 40);
  EXPECT_EQ(WinInfo(x.display, "Error").find("IsViewable"), std::string::npos);
}

// The Tools menu opens the camera overview: the table's white cells and the
// headings and buttons dark on the window's grey; no error box comes up.
TEST(GuiUnderXvfb, TheToolsMenuOpensTheCameraOverview) {
  OpenFromTheMenu(
      "ME_Toolkit", "MI_Cameras", "Cameras",
      [](const GuiXvfbScreen& s, const GuiXvfbRect& w) {
        return s.Count(w, Grey) > w.width * w.height / 4 && s.Count(w, Dark) > 200;
      },
      [](const std::string&, const GuiXvfbScreen& s, const GuiXvfbRect& w) {
        EXPECT_GT(s.Count(w, White), 400) << "the table's cells";
      });
}

// The image import window from the Tools menu: the search path entry and
// the image table white, the buttons and the check box dark on grey.
TEST(GuiUnderXvfb, TheToolsMenuOpensTheImageImportWindow) {
  OpenFromTheMenu("ME_Toolkit", "MI_ImportImage", "Import images",
                  [](const GuiXvfbScreen& s, const GuiXvfbRect& w) {
                    return s.Count(w, Grey) > w.width * w.height / 4 && s.Count(w, White) > 2000 &&
                           s.Count(w, Dark) > 200;
                  });
}

// Opens the camera overview from the Tools menu; true when it is shown.
bool OpenCameraOverview(const Xvfb& x, pid_t pid) {
  const int menu = MainMenuIndex("ME_Toolkit"),
            item = MainMenuItemIndex("ME_Toolkit", "MI_Cameras");
  if (menu < 0 || item < 0) return false;
  return OpenByMenu(x.display, pid, menu, item, "Cameras");
}

// The windows below a top-level window (the view's widgets), each at its
// place on the screen, from xwininfo's tree.
std::vector<GuiXvfbRect> WidgetsOf(const std::string& display, const std::string& title) {
  std::string tree;
  RunToolWithOutput({"xwininfo", "-display", display, "-name", title, "-tree"}, &tree);
  std::vector<GuiXvfbRect> found;
  std::size_t at = 0;
  while ((at = tree.find("()  ", at)) != std::string::npos) {
    at += 4;
    long w = 0, h = 0, rx = 0, ry = 0, ax = 0, ay = 0;
    if (std::sscanf(tree.c_str() + at, "%ldx%ld+%ld+%ld +%ld+%ld", &w, &h, &rx, &ry, &ax, &ay) == 6)
      found.push_back({ax, ay, w, h});
  }
  return found;
}

bool ClickAt(const std::string& display, long x, long y) {
  return RunToolWithOutput({"/usr/bin/env", "DISPLAY=" + display, "xdotool", "mousemove",
                            std::to_string(x), std::to_string(y), "click", "1"}) == 0;
}

// The camera overview's buttons left to right (New, Remove, Edit, Rotate,
// Show, Save, Load, Close) and the name cell of its first camera row.
struct OverviewPlaces {
  std::vector<GuiXvfbRect> buttons;
  GuiXvfbRect firstName{0, 0, 0, 0};
};
OverviewPlaces PlacesOf(const std::string& display) {
  OverviewPlaces places;
  std::vector<GuiXvfbRect> cells;
  for (const GuiXvfbRect& r : WidgetsOf(display, "Cameras")) {
    if (r.height >= 26 && r.height <= 40 && r.width < 150) places.buttons.push_back(r);
    if (r.height >= 16 && r.height < 26 && r.width < 200) cells.push_back(r);
  }
  auto byX = [](const GuiXvfbRect& a, const GuiXvfbRect& b) { return a.x < b.x; };
  std::sort(places.buttons.begin(), places.buttons.end(), byX);
  // The heading's cells are the topmost; the first row's below them.
  long top = -1, second = -1;
  for (const GuiXvfbRect& c : cells) top = top < 0 ? c.y : std::min(top, c.y);
  for (const GuiXvfbRect& c : cells)
    if (c.y > top) second = second < 0 ? c.y : std::min(second, c.y);
  for (const GuiXvfbRect& c : cells)
    if (c.y == second && (places.firstName.width == 0 || c.x < places.firstName.x))
      places.firstName = c;
  return places;
}

// From the overview: New adds a camera, a click selects its row, Edit opens
// the definition window and Show the camera's window; both are checked on
// the screen.
TEST(GuiUnderXvfb, CameraOverviewButtonsOpenTheDefinitionAndCameraWindows) {
  Xvfb x;
  if (x.display.empty()) GTEST_SKIP() << "no X server can be started";
  if (RunToolWithOutput({"/usr/bin/env", "DISPLAY=" + x.display, "xdotool", "version"}) != 0)
    GTEST_SKIP() << "no xdotool";
  Installation inst;
  RunningProgram program(ProgramWords(x.display, inst, true));
  ASSERT_TRUE(program.started());
  const std::string file = inst.dir().file("screen.xwd");
  ASSERT_TRUE(WorkspaceDrawsTheManikin(program.pid(), x.display, file));
  ASSERT_TRUE(OpenCameraOverview(x, program.pid()));
  OverviewPlaces places = PlacesOf(x.display);
  ASSERT_EQ(places.buttons.size(), 8u) << "every button of the overview on the screen";
  auto centre = [](const GuiXvfbRect& r) {
    return std::make_pair(r.x + r.width / 2, r.y + r.height / 2);
  };
  auto press = [&](const GuiXvfbRect& r) {
    return ClickAt(x.display, centre(r).first, centre(r).second);
  };
  ASSERT_TRUE(press(places.buttons[0]));  // New
  ASSERT_TRUE(WaitFor(program.pid(), [&] {
    places = PlacesOf(x.display);
    return places.firstName.width > 0;
  })) << "no camera row after New";
  ASSERT_TRUE(press(places.firstName));

  // A window is shown when it is viewable and drawn: mostly the dialog's
  // grey, with dark text and frames.
  auto shownOnScreen = [&](const std::string& title, const GuiXvfbRect& button) {
    GuiXvfbRect window;
    GuiXvfbScreen screen;
    const bool shown = WaitFor(program.pid(), [&] {
      if (WinInfo(x.display, title).find("IsViewable") == std::string::npos) {
        press(button);
        WindowComes(x.display, title);
      }
      const std::string info = WinInfo(x.display, title);
      if (info.find("IsViewable") == std::string::npos) return false;
      window = GuiXvfbRectOf(info);
      screen = GuiXvfbCapture(x.display, file);
      return !screen.rgb.empty() && screen.Count(window, Grey) > window.width * window.height / 4 &&
             screen.Count(window, Dark) > 200;
    });
    EXPECT_TRUE(shown) << title << ": " << window.width << " x " << window.height << ", grey "
                       << screen.Count(window, Grey) << ", dark " << screen.Count(window, Dark);
    return screen.Count(window, White);
  };
  // The definition window's entries are filled from the camera: white
  // fields with the values in them.
  EXPECT_GT(shownOnScreen("Camera definition (Camera 1)", places.buttons[2]), 1000)
      << "the definition's entries";
  // The definition window opened over the overview: the overview raised.
  RunToolWithOutput({"/usr/bin/env", "DISPLAY=" + x.display, "xdotool", "search", "--name",
                     "^Cameras$", "windowraise"});
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_GT(shownOnScreen("Camera 1", places.buttons[4]), 0) << "the camera window's depth entry";
  EXPECT_EQ(WinInfo(x.display, "Error").find("IsViewable"), std::string::npos);
}

// In the data-set selection a click on the second data set shows its own
// preview in place of the first one's: the list's rule reaches the preview
// through the window's directory.
TEST(GuiUnderXvfb, ChoosingAnotherDataSetShowsItsPreview) {
  Xvfb x;
  if (x.display.empty()) GTEST_SKIP() << "no X server can be started";
  if (RunToolWithOutput({"/usr/bin/env", "DISPLAY=" + x.display, "xdotool", "version"}) != 0)
    GTEST_SKIP() << "no xdotool";
  Installation inst;
  const std::string postures = inst.dir().file("postures");
  WritePostureDirectory(inst, postures);
  if (HasFatalFailure()) return;
  ASSERT_EQ(RunToolWithOutput({"convert", "-size", "50x30", "xc:#00ff00",
                               "gif:" + inst.dir().file("postures/second.GIF")}),
            0);
  RunningProgram program(WordsWithPostures(x.display, inst, postures));
  ASSERT_TRUE(program.started());
  const int menu = MainMenuIndex("ME_Toolkit"),
            item = MainMenuItemIndex("ME_Toolkit", "MI_DataSets");
  ASSERT_GE(menu, 0);
  ASSERT_GE(item, 0);
  auto red = [](const unsigned char* p) { return p[0] == 255 && p[1] == 0 && p[2] == 0; };
  auto green = [](const unsigned char* p) { return p[0] == 0 && p[1] == 255 && p[2] == 0; };
  auto white = [](const unsigned char* p) { return p[0] == 255 && p[1] == 255 && p[2] == 255; };
  const std::string file = inst.dir().file("screen.xwd");
  const std::string mainName = "KORVEL 3.9.17 Automotive", title = "Data sets";
  const std::string env = "DISPLAY=" + x.display;
  GuiXvfbRect window;
  GuiXvfbScreen screen;
  ASSERT_TRUE(WaitFor(program.pid(), [&] {
    std::string info = WinInfo(x.display, title);
    if (info.find("IsViewable") == std::string::npos) {
      PressMenuItem(x.display, mainName, menu, item);
      WindowComes(x.display, title);
      info = WinInfo(x.display, title);
    }
    if (info.find("IsViewable") == std::string::npos) return false;
    window = GuiXvfbRectOf(info);
    screen = GuiXvfbCapture(x.display, file);
    return !screen.rgb.empty() && screen.Count(window, red) >= 60 * 40;
  })) << "the data-set selection did not show the first preview";
  // The list: the first white run at least 100 pixels wide from the top of
  // the window; its first entry is the chosen one (not white at the left
  // edge), the second lies the height of that band below it.
  long left = -1, right = -1, top = -1;
  for (long y = window.y; y < window.y + window.height && top < 0; ++y) {
    long run = 0;
    for (long x0 = window.x; x0 < window.x + window.width; ++x0) {
      run = white(screen.at(x0, y)) ? run + 1 : 0;
      if (run >= 100) {
        top = y;
        right = x0;
        left = x0 - run + 1;
        while (right + 1 < window.x + window.width && white(screen.at(right + 1, y))) ++right;
        break;
      }
    }
  }
  ASSERT_GE(top, 0) << "no list on the screen";
  const long probe = left + 4;
  long bandTop = -1, bandEnd = -1;
  for (long y = top; y < window.y + window.height; ++y) {
    const bool plain = white(screen.at(probe, y));
    if (!plain && bandTop < 0) bandTop = y;
    if (plain && bandTop >= 0) {
      bandEnd = y;
      break;
    }
  }
  ASSERT_GT(bandEnd, bandTop) << "the chosen entry is not marked";
  const long clickY = bandEnd + (bandEnd - bandTop) / 2;
  ASSERT_TRUE(WaitFor(program.pid(), [&] {
    RunToolWithOutput({"/usr/bin/env", env, "xdotool", "mousemove",
                       std::to_string((left + right) / 2), std::to_string(clickY), "click", "1"});
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    screen = GuiXvfbCapture(x.display, file);
    return !screen.rgb.empty() && screen.Count(window, green) >= 50 * 30;
  })) << "the second data set's preview did not show";
  EXPECT_EQ(screen.Count(window, green), 50 * 30);
  EXPECT_EQ(screen.Count(window, red), 0);
  EXPECT_EQ(WinInfo(x.display, "Error").find("IsViewable"), std::string::npos);
}

// The Geometry menu opens the layer window: its choosers with the default
// layers' names, the contents table of the displayed layer (white cells
// with the titles) and the buttons on the window's grey.
TEST(GuiUnderXvfb, TheGeometryMenuOpensTheLayerWindow) {
  OpenFromTheMenu("ME_Geometry", "MI_GraphicLayer", "Layers",
                  [](const GuiXvfbScreen& s, const GuiXvfbRect& w) {
                    return s.Count(w, Grey) > w.width * w.height / 4 && s.Count(w, White) > 3000 &&
                           s.Count(w, Dark) > 300;
                  });
}

// The parametrical posture window: its two tables filled from the manikin
// the start-up macro made active; every coordinate and direction is active
// and equals the manikin's own, so the value cells show green.
TEST(GuiUnderXvfb, ThePostureMenuOpensTheParametricalPostureWindow) {
  auto green = [](const unsigned char* p) { return p[0] == 0 && p[1] == 255 && p[2] == 0; };
  OpenFromTheMenu(
      "ME_Posture", "MI_ParametricalPosture", "Parametrical posture",
      [green](const GuiXvfbScreen& s, const GuiXvfbRect& w) { return s.Count(w, green) > 3000; },
      [](const std::string&, const GuiXvfbScreen& s, const GuiXvfbRect& w) {
        EXPECT_GT(s.Count(w, Dark), 1500) << "row titles, values and buttons";
        EXPECT_GT(s.Count(w, Grey), w.width * w.height / 5);
      });
}

// The load distribution window: six values of the active manikin in the
// table's white cells.
TEST(GuiUnderXvfb, TheToolsMenuOpensTheLoadDistribution) {
  OpenFromTheMenu("ME_Toolkit", "MI_LoadDistribution", "Load distribution",
                  [](const GuiXvfbScreen& s, const GuiXvfbRect& w) {
                    return s.Count(w, White) > 1500 && s.Count(w, Dark) > 300;
                  });
}

// The pre-adjustment point window: the point's field and the buttons.
TEST(GuiUnderXvfb, ThePostureMenuOpensThePreadjustmentPointWindow) {
  OpenFromTheMenu("ME_Posture", "MI_PreadjustementPoint", "Pre-adjustment point",
                  [](const GuiXvfbScreen& s, const GuiXvfbRect& w) {
                    return s.Count(w, Grey) > w.width * w.height / 4 && s.Count(w, Dark) > 150;
                  });
}

// The Analysis menu opens the angle analysis: its table's white cells with
// the titles and the buttons on the window's grey.
TEST(GuiUnderXvfb, TheAnalysisMenuOpensTheAngleAnalysis) {
  OpenFromTheMenu("ME_Analysis", "MI_AngleAnalysis", "Angle analysis",
                  [](const GuiXvfbScreen& s, const GuiXvfbRect& w) {
                    return s.Count(w, Grey) > w.width * w.height / 5 && s.Count(w, White) > 2000 &&
                           s.Count(w, Dark) > 300;
                  });
}

// The comfort window: the bars of the active manikin's comfort values in
// the negative colour beside their labels.  The shipped discomfort
// definitions rate none of the comfort record's values for the Man (each
// reads "no data" and has no bar; the placeholder 8.0 drew a full one),
// only his wrists' and forearms' joint motions: six bars of one or two
// units at 25 pixels each, 10 high (GuiComfort checks them row by row).
// The window stops above the main window's status line: the joint motions
// at the foot of its content are scrolled to with the mouse wheel first.
TEST(GuiUnderXvfb, TheAnalysisMenuOpensTheComfortWindow) {
  auto bar = [](const unsigned char* p) { return p[0] == 200 && p[1] == 40 && p[2] == 40; };
  OpenFromTheMenu(
      "ME_Analysis", "MI_ComfortAnalysis", "Comfort",
      [](const GuiXvfbScreen& s, const GuiXvfbRect& w) { return s.Count(w, Dark) > 300; },
      [bar](const std::string& display, const GuiXvfbScreen& opened, const GuiXvfbRect& w) {
        auto xdotool = [&](std::vector<std::string> args) {
          args.insert(args.begin(), {"/usr/bin/env", "DISPLAY=" + display, "xdotool"});
          return RunToolWithOutput(args) == 0;
        };
        ASSERT_TRUE(xdotool({"mousemove", std::to_string(w.x + w.width / 2),
                             std::to_string(w.y + w.height / 2)}));
        ASSERT_TRUE(xdotool({"click", "--repeat", "20", "--delay", "40", "5"}));
        // Until the window's picture has changed from the opened one (the
        // content scrolls) and then stays as it is: scrolled to its foot.
        GuiXvfbScreen s, last, before = opened;
        const std::string file = display.substr(1) + "-comfort.xwd";
        korvel_test::TempDir dir;
        bool moved = false, still = false;
        for (int look = 0; look < 100 && !still; ++look) {
          s = GuiXvfbCapture(display, dir.file(file));
          if (s.rgb.empty()) continue;
          if (!moved) {
            moved = !Settled(&before, s, w);
            last = s;
            continue;
          }
          still = Settled(&last, s, w);
        }
        ASSERT_TRUE(moved) << "the mouse wheel did not scroll the window";
        const long red = s.Count(w, bar);
        EXPECT_GE(red, 6 * 25 * 10) << "a bar per rated joint motion";
        EXPECT_LE(red, 6 * 2 * 25 * 10 + 6 * 10 * 10) << "no bar for a value nothing computes";
        EXPECT_GT(s.Count(w, Grey), w.width * w.height / 4);
      });
}

// The Geometry menu opens the create-geometry tool: a column of buttons
// (dark text on grey) on the window's grey.
TEST(GuiUnderXvfb, TheGeometryMenuOpensTheCreateGeometryTool) {
  OpenFromTheMenu("ME_Geometry", "MI_CreateGeometry", "Create geometry",
                  [](const GuiXvfbScreen& s, const GuiXvfbRect& w) {
                    return s.Count(w, Grey) > w.width * w.height / 3 && s.Count(w, Dark) > 600;
                  });
}

// The Posture menu's anthropometry editor asks before it hands the active
// manikin over: the question box shows its text and its two buttons.
TEST(GuiUnderXvfb, ThePostureMenuAsksBeforeTheAnthropometryEditorStarts) {
  OpenFromTheMenu("ME_Posture", "MI_AnthroEditor", "Question",
                  [](const GuiXvfbScreen& screen, const GuiXvfbRect& window) {
                    return screen.Count(window, Grey) > window.width * window.height / 3 &&
                           screen.Count(window, Dark) > 200;
                  });
}
// The Manikin menu opens the information window: the labels and values
// of the active manikin, dark text on the window's grey.
TEST(GuiUnderXvfb, TheManikinMenuOpensTheManikinInformation) {
  OpenFromTheMenu("M_Manikin", "MI_ManInfo", "Manikin information",
                  [](const GuiXvfbScreen& s, const GuiXvfbRect& w) {
                    return s.Count(w, Grey) > w.width * w.height / 3 && s.Count(w, Dark) > 500;
                  });
}

// The translation window: its point and vector fields (white) with the
// body point's coordinates filled in, and the buttons.
TEST(GuiUnderXvfb, TheManikinMenuOpensTheTranslateWindow) {
  OpenFromTheMenu("M_Manikin", "MI_TranslateManikin", "Translate manikin",
                  [](const GuiXvfbScreen& s, const GuiXvfbRect& w) {
                    return s.Count(w, White) > 1500 && s.Count(w, Dark) > 400;
                  });
}

// The standard chain window: the three task fields and the distances.
TEST(GuiUnderXvfb, TheManikinMenuOpensTheStandardChainWindow) {
  OpenFromTheMenu("M_Manikin", "MI_StandardChain", "Standard chain",
                  [](const GuiXvfbScreen& s, const GuiXvfbRect& w) {
                    return s.Count(w, White) > 1000 && s.Count(w, Dark) > 300;
                  });
}

// The attach window: the object's name field and the buttons.
TEST(GuiUnderXvfb, TheManikinMenuOpensTheAttachObjectWindow) {
  OpenFromTheMenu("M_Manikin", "MI_AttachObject", "Attach object",
                  [](const GuiXvfbScreen& s, const GuiXvfbRect& w) {
                    return s.Count(w, White) > 300 && s.Count(w, Dark) > 150;
                  });
}

// A drag in the workspace while the translation window is open shows the
// manikin's inner model as a rubber band that follows the mouse; the
// release moves the manikin.
TEST(GuiUnderXvfb, TheTranslationDragShowsTheBandInTheWorkspace) {
  OpenFromTheMenu(
      "M_Manikin", "MI_TranslateManikin", "Translate manikin",
      [](const GuiXvfbScreen& s, const GuiXvfbRect& w) { return s.Count(w, White) > 1500; },
      [](const std::string& display, const GuiXvfbScreen&, const GuiXvfbRect&) {
        korvel_test::TempDir dir;
        const std::string file = dir.file("drag.xwd");
        const GuiXvfbRect ws = GuiXvfbRectOf(WinInfo(display, "Workspace 1"));
        ASSERT_GT(ws.width, 100);
        const long cx = ws.x + ws.width / 2, cy = ws.y + ws.height / 2;
        const std::string env = "DISPLAY=" + display;
        auto xdo = [&](const std::vector<std::string>& words) {
          std::vector<std::string> all = {"/usr/bin/env", env, "xdotool"};
          all.insert(all.end(), words.begin(), words.end());
          return RunToolWithOutput(all) == 0;
        };
        ASSERT_TRUE(xdo({"mousemove", std::to_string(cx), std::to_string(cy)}));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const GuiXvfbScreen before = GuiXvfbCapture(display, file);
        ASSERT_FALSE(before.rgb.empty());
        ASSERT_TRUE(xdo({"mousedown", "1"}));
        for (int k = 1; k <= 4; ++k) {
          std::this_thread::sleep_for(std::chrono::milliseconds(150));
          xdo({"mousemove", std::to_string(cx + 15 * k), std::to_string(cy + 10 * k)});
        }
        auto changed = [&](const GuiXvfbScreen& a, const GuiXvfbScreen& b) {
          long n = 0;
          if (a.rgb.size() != b.rgb.size()) return n;
          for (long y = ws.y; y < std::min(a.height, ws.y + ws.height); ++y)
            for (long x = ws.x; x < std::min(a.width, ws.x + ws.width); ++x)
              if (!std::equal(a.at(x, y), a.at(x, y) + 3, b.at(x, y))) ++n;
          return n;
        };
        // A loaded machine may take a while to draw: look again until the
        // picture changed, for up to 60 s.
        auto changedSoon = [&](GuiXvfbScreen* shot) {
          const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
          while (std::chrono::steady_clock::now() < limit) {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            *shot = GuiXvfbCapture(display, file);
            if (changed(before, *shot) > 100) break;
          }
        };
        GuiXvfbScreen during;
        changedSoon(&during);
        xdo({"mouseup", "1"});
        EXPECT_GT(changed(before, during), 100) << "the band's lines";
        GuiXvfbScreen after;
        changedSoon(&after);
        EXPECT_GT(changed(before, after), 100) << "the manikin moved";
      });
}

// The Analysis menu opens the lumbar curvature window: with the manikin the
// start-up macro made active, its limits and values are written, with two
// white entry fields.
TEST(GuiUnderXvfb, TheAnalysisMenuOpensTheLumbarCurvatureWindow) {
  OpenFromTheMenu(
      "ME_Analysis", "MI_LumbarCurvature", "Lumbar curvature",
      [](const GuiXvfbScreen& s, const GuiXvfbRect& w) {
        return s.Count(w, Dark) > 300 && s.Count(w, White) > 2 * 100 * 10;
      },
      [](const std::string&, const GuiXvfbScreen& s, const GuiXvfbRect& w) {
        EXPECT_GT(s.Count(w, Grey), w.width * w.height / 4);
        EXPECT_GT(s.Count(w, Dark), 300) << "labels, limits and the values";
      });
}

TEST(GuiUnderXvfb, TheAnalysisMenuOpensTheTorsoAngleWindow) {
  OpenFromTheMenu(
      "ME_Analysis", "MI_TorsoAngle", "Torso angle",
      [](const GuiXvfbScreen& s, const GuiXvfbRect& w) {
        return s.Count(w, Dark) > 200 && s.Count(w, White) > 100 * 10;
      },
      [](const std::string&, const GuiXvfbScreen& s, const GuiXvfbRect& w) {
        EXPECT_GT(s.Count(w, Grey), w.width * w.height / 4);
      });
}

// The Analysis menu opens the posture preference rating: the seven charts
// (white backgrounds, blue gauges) under their strips in the rating colours
// that the dialog's colour resources took, and the joints table.
TEST(GuiUnderXvfb, TheAnalysisMenuOpensThePosturePreferenceRating) {
  OpenFromTheMenu(
      "ME_Analysis", "MI_PosturePreferenceRating", "Posture preference rating",
      [](const GuiXvfbScreen& s, const GuiXvfbRect& w) {
        return s.Count(w, Dark) > 300 && s.Count(w, White) > 7 * 100 * 10;
      },
      [](const std::string&, const GuiXvfbScreen& s, const GuiXvfbRect& w) {
        EXPECT_GT(s.Count(w, White), 7 * 100 * 10) << "the chart backgrounds and the table";
        EXPECT_GT(s.Count(w, Dark), 300) << "the joint names and numbers";
        const auto gauge = [](const unsigned char* p) {
          return p[0] == 0 && p[1] == 120 && p[2] == 215;
        };
        EXPECT_GT(s.Count(w, gauge), 100 * 20) << "the gauges of the rated regions in their blue";
        // The regions' colour strips, as long as their gauges: the Man's
        // standing posture rates the legs near their limits (long red
        // strips), the head and neck at its optimum (0 %: no strip, where
        // a full green one read as a full bar).
        const auto red = [](const unsigned char* p) {
          return p[0] > 240 && p[1] < 30 && p[2] < 30;
        };
        const auto green = [](const unsigned char* p) {
          return p[0] < 30 && p[1] > 240 && p[2] < 30;
        };
        EXPECT_GT(s.Count(w, red), 100 * 4) << "a strip in the colour of a high rating";
        EXPECT_LT(s.Count(w, green), 100 * 4) << "no full strip for a rating of 0 %";
      });
}

TEST(GuiUnderXvfb, TheAnalysisMenuOpensTheClutchPedalDiscomfort) {
  OpenFromTheMenu(
      "ME_Analysis", "MI_ClutchPedalDiscomfort", "Clutch pedal discomfort",
      [](const GuiXvfbScreen& s, const GuiXvfbRect& w) {
        return s.Count(w, Dark) > 300 && s.Count(w, White) > 10 * 100 * 10;
      },
      [](const std::string&, const GuiXvfbScreen& s, const GuiXvfbRect& w) {
        EXPECT_GT(s.Count(w, Grey), w.width * w.height / 5);
      });
}

// The Geometry menu opens the connection table: its white cells with the
// column titles and the column of buttons on the window's grey.
TEST(GuiUnderXvfb, TheGeometryMenuOpensTheConnections) {
  OpenFromTheMenu("ME_Geometry", "MI_GeoConnect", "Geometry connections",
                  [](const GuiXvfbScreen& s, const GuiXvfbRect& w) {
                    return s.Count(w, Grey) > w.width * w.height / 4 && s.Count(w, White) > 800 &&
                           s.Count(w, Dark) > 300;
                  });
}

// The Geometry menu opens the translate window: the coordinate fields
// (white) and the texts of its modes and buttons on grey.
TEST(GuiUnderXvfb, TheGeometryMenuOpensTranslateGeometry) {
  OpenFromTheMenu("ME_Geometry", "MI_TranslateGeometry", "Translate geometry",
                  [](const GuiXvfbScreen& s, const GuiXvfbRect& w) {
                    return s.Count(w, Grey) > w.width * w.height / 4 && s.Count(w, White) > 1000 &&
                           s.Count(w, Dark) > 200;
                  });
}

// The Geometry menu opens the rotate window: four angle boxes (white
// fields) under their titles.
TEST(GuiUnderXvfb, TheGeometryMenuOpensRotateGeometry) {
  OpenFromTheMenu("ME_Geometry", "MI_RotateGeometry", "Rotate geometry",
                  [](const GuiXvfbScreen& s, const GuiXvfbRect& w) {
                    return s.Count(w, Grey) > w.width * w.height / 4 && s.Count(w, White) > 500 &&
                           s.Count(w, Dark) > 200;
                  });
}

// The Geometry menu opens the geometry names window: its fields (white)
// with their labels and the buttons on the window's grey.
TEST(GuiUnderXvfb, TheGeometryMenuOpensTheGeometryNames) {
  OpenFromTheMenu("ME_Geometry", "MI_GeometryNames", "Geometry names",
                  [](const GuiXvfbScreen& s, const GuiXvfbRect& w) {
                    return s.Count(w, Grey) > w.width * w.height / 4 && s.Count(w, White) > 1000 &&
                           s.Count(w, Dark) > 200;
                  });
}

// The selection information window: its ten-column table (white cells with
// the titles) and the buttons.
TEST(GuiUnderXvfb, TheGeometryMenuOpensTheSelectionInformation) {
  OpenFromTheMenu("ME_Geometry", "MI_SelectInfo", "Selection information",
                  [](const GuiXvfbScreen& s, const GuiXvfbRect& w) {
                    return s.Count(w, White) > 3000 && s.Count(w, Dark) > 300;
                  });
}

// The geometry information window: the point table and the buttons.
TEST(GuiUnderXvfb, TheGeometryMenuOpensTheGeometryInformation) {
  OpenFromTheMenu("ME_Geometry", "MI_SelectGeomInfo", "Geometry information",
                  [](const GuiXvfbScreen& s, const GuiXvfbRect& w) {
                    return s.Count(w, Grey) > w.width * w.height / 5 && s.Count(w, Dark) > 150;
                  });
}

// The individual names window: the object entry, the type, group and
// individual name fields and the buttons.
TEST(GuiUnderXvfb, TheGeometryMenuOpensTheIndividualNames) {
  OpenFromTheMenu("ME_Geometry", "MI_IndividualGeometryName", "Individual geometry names",
                  [](const GuiXvfbScreen& s, const GuiXvfbRect& w) {
                    return s.Count(w, Grey) > w.width * w.height / 4 && s.Count(w, White) > 1000 &&
                           s.Count(w, Dark) > 200;
                  });
}

// The label window: object and label fields (white) with the option menu
// and buttons on the window's grey.
TEST(GuiUnderXvfb, TheGeometryMenuOpensTheGeometryLabel) {
  OpenFromTheMenu("ME_Geometry", "MI_GeometryLabel", "Geometry label",
                  [](const GuiXvfbScreen& s, const GuiXvfbRect& w) {
                    return s.Count(w, Grey) > w.width * w.height / 4 && s.Count(w, White) > 1000 &&
                           s.Count(w, Dark) > 200;
                  });
}

// The groups window: the group list and element table (white) with the
// buttons on the window's grey.
TEST(GuiUnderXvfb, TheGeometryMenuOpensTheGeometryGroups) {
  OpenFromTheMenu("ME_Geometry", "MI_GeometryGroups", "Geometry groups",
                  [](const GuiXvfbScreen& s, const GuiXvfbRect& w) {
                    return s.Count(w, White) > 3000 && s.Count(w, Dark) > 300;
                  });
}

// The Tools menu opens the calibration transform window: the two point
// tables (white) with their headers and the buttons.
TEST(GuiUnderXvfb, TheToolsMenuOpensTheCalibrationTransform) {
  OpenShowingTextAndFields("ME_Toolkit", "MI_EichTransform", "Calibration transform", 300,
                           "headers and button labels", 2 * 100 * 20,
                           "the world and measured tables");
}

// The camera calibration window: fourteen fields in their groups.
TEST(GuiUnderXvfb, TheToolsMenuOpensTheCameraCalibration) {
  OpenShowingTextOnGrey("ME_Toolkit", "MI_CameraCalibration", "Camera calibration", 300,
                        "the group titles", 5);
}

// The Manikin menu opens the logo window: the picture field, the scale and
// offset fields with their defaults and the on and off switches.
TEST(GuiUnderXvfb, TheManikinMenuOpensTheManikinLogo) {
  OpenShowingTextAndFields("M_Manikin", "MI_ManikinLogo", "Manikin logo", 200,
                           "labels and field texts", 5 * 40 * 10, "the five fields");
}

// The Manikin menu opens the maximum forces window: the task fields, the
// force exertion type and the (empty) result fields.
TEST(GuiUnderXvfb, TheManikinMenuOpensTheMaximumForces) {
  OpenShowingTextAndFields("M_Manikin", "MI_MaxForces", "Maximum forces", 300, "labels",
                           5 * 40 * 10, "the input and result fields");
}

// The Tools menu's trajectory import: a person types the table's name
// into the file selection and presses OK; the trajectory query comes up
// with what the table holds (two trajectories, five frames), its fields
// white with their numbers in them.
TEST(GuiUnderXvfb, TheToolsMenuImportShowsTheTrajectoryQuery) {
  Xvfb x;
  if (x.display.empty()) GTEST_SKIP() << "no X server can be started";
  const std::string env = "DISPLAY=" + x.display;
  if (RunToolWithOutput({"/usr/bin/env", env, "xdotool", "version"}) != 0)
    GTEST_SKIP() << "no xdotool";
  const int menu = MainMenuIndex("ME_Toolkit"),
            item = MainMenuItemIndex("ME_Toolkit", "MI_ImportTrajectories");
  ASSERT_GE(menu, 0);
  ASSERT_GE(item, 0);
  Installation inst;
  inst.dir().write("home/steps.csv",
                   "0.1,1,2,3,4,5,6\n0.2,1,2,3,4,5,6\n0.3,1,2,3,4,5,6\n"
                   "0.4,1,2,3,4,5,6\n0.5,1,2,3,4,5,6\n");
  RunningProgram program(ProgramWords(x.display, inst, false));
  ASSERT_TRUE(program.started());
  const std::string mainTitle = "KORVEL 3.9.17 Automotive", selection = "Import trajectories",
                    query = "Trajectory import";
  ASSERT_TRUE(WaitFor(program.pid(), [&] {
    return WinInfo(x.display, mainTitle).find("IsViewable") != std::string::npos &&
           WinInfo(x.display, "Workspace 1").find("IsViewable") != std::string::npos;
  }));
  ASSERT_TRUE(WaitFor(program.pid(),
                      [&] {
                        if (WinInfo(x.display, selection).find("IsViewable") != std::string::npos)
                          return true;
                        PressMenuItem(x.display, mainTitle, menu, item);
                        WindowComes(x.display, selection);
                        return WinInfo(x.display, selection).find("IsViewable") !=
                               std::string::npos;
                      }))
      << "the file selection did not come: " << [&] {
           std::string tree;
           RunToolWithOutput({"xwininfo", "-display", x.display, "-root", "-children"}, &tree);
           return tree;
         }();
  // The selection's widgets: the path entry on top (wide and low), the OK
  // button the left one of the buttons below the list.
  std::vector<GuiXvfbRect> widgets;
  GuiXvfbRect entry, ok;
  ASSERT_TRUE(WaitFor(program.pid(), [&] {
    widgets = WidgetsOf(x.display, selection);
    entry = ok = GuiXvfbRect{};
    for (const GuiXvfbRect& r : widgets) {
      if (r.height < 30 && r.width > 200 && (entry.width == 0 || r.y < entry.y)) entry = r;
      if (r.height >= 24 && r.height <= 40 && r.width < 120 && (ok.width == 0 || r.x < ok.x))
        ok = r;
    }
    return entry.width > 0 && ok.width > 0;
  }));
  ASSERT_TRUE(ClickAt(x.display, entry.x + entry.width - 4, entry.y + entry.height / 2));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_EQ(RunToolWithOutput({"/usr/bin/env", env, "xdotool", "key", "End", "type", "--delay",
                               "50", "steps.csv"}),
            0);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_TRUE(ClickAt(x.display, ok.x + ok.width / 2, ok.y + ok.height / 2));
  const std::string file = inst.dir().file("screen.xwd");
  GuiXvfbRect window;
  GuiXvfbScreen screen;
  const auto darkInWhite = [](const GuiXvfbScreen& s, const GuiXvfbRect& w) {
    // Dark pixels near white ones: the numbers in the entry fields (the
    // labels stand on the window's grey).
    long n = 0;
    for (long y = std::max(3L, w.y); y < std::min(s.height, w.y + w.height); ++y)
      for (long xx = std::max(3L, w.x); xx < std::min(s.width, w.x + w.width); ++xx)
        if (Dark(s.at(xx, y)) && (White(s.at(xx - 2, y)) || White(s.at(xx - 3, y)) ||
                                  White(s.at(xx, y - 2)) || White(s.at(xx, y - 3))))
          ++n;
    return n;
  };
  const bool shown = WaitFor(program.pid(), [&] {
    const std::string info = WinInfo(x.display, query);
    if (info.find("IsViewable") == std::string::npos) return false;
    window = GuiXvfbRectOf(info);
    screen = GuiXvfbCapture(x.display, file);
    return !screen.rgb.empty() && screen.Count(window, White) > 9 * 100 * 10 &&
           darkInWhite(screen, window) > 40;
  });
  ASSERT_TRUE(shown) << "the trajectory query did not show its counts: " << window.width << " x "
                     << window.height << ", white " << screen.Count(window, White) <<
      [&] {
        std::string tree, out;
        RunToolWithOutput({"xwininfo", "-display", x.display, "-root", "-children"}, &tree);
        for (const GuiXvfbRect& r : widgets)
          out += " [" + std::to_string(r.x) + "," + std::to_string(r.y) + " " +
                 std::to_string(r.width) + "x" + std::to_string(r.height) + "]";
        return out + "\n" + tree;
      }();
  EXPECT_GT(screen.Count(window, Grey), window.width * window.height / 5);
  EXPECT_GT(screen.Count(window, Dark), 300) << "the labels";
  EXPECT_EQ(WinInfo(x.display, "Error").find("IsViewable"), std::string::npos);
}

}  // namespace KORVEL_UNITY_ID

namespace KORVEL_UNITY_ID {

// The Manikin menu opens the target definition: the body segment list and
// the coordinate and name fields (white) with their labels.
TEST(GuiUnderXvfb, TheManikinMenuOpensTheTargetDefinition) {
  OpenShowingTextAndFields("M_Manikin", "MI_TargetDef", "Define target", 300,
                           "the segments' names and the labels", 6 * 40 * 10,
                           "the segment list and the fields");
}

// The target modification: the name field and, insensitive until a
// reference point is chosen, the coordinates and the three offsets.
TEST(GuiUnderXvfb, TheManikinMenuOpensTheTargetModification) {
  OpenShowingTextOnGrey("M_Manikin", "MI_TargetMod", "Modify target", 200,
                        "labels and button texts", 4);
}

// The semi-automatic grasping window: the start joint filled with the
// shoulder, the object, hand and slider fields, the status line.
TEST(GuiUnderXvfb, TheManikinMenuOpensTheSemiAutomaticGrasping) {
  OpenShowingTextAndFields("M_Manikin", "MI_SemiAutoGrasp", "Semi-automatic grasping", 300,
                           "labels and the start joint's name", 8 * 40 * 10, "the entry fields");
}

// The Tools menu opens the macro editor: its menus, the control bar and the
// multi-line text (a white Tk text widget) under the title, which says that
// no file is open yet.
TEST(GuiUnderXvfb, TheToolsMenuOpensTheMacroEditor) {
  OpenFromTheMenu(
      "ME_Toolkit", "MI_MacroEditor", "Macro editor - untitled",
      [](const GuiXvfbScreen& s, const GuiXvfbRect& w) {
        return s.Count(w, White) > 300 * 150 && s.Count(w, Dark) > 100;
      },
      [](const std::string&, const GuiXvfbScreen& s, const GuiXvfbRect& w) {
        EXPECT_GT(s.Count(w, White), 300 * 150) << "the text area";
        EXPECT_GT(s.Count(w, Grey), 2000) << "the control bar";
      });
}

// The Tools menu opens the customer functions: the function table and
// the three fields of a new function (white) with the buttons.
TEST(GuiUnderXvfb, TheToolsMenuOpensTheCustomerFunctions) {
  OpenFromTheMenu(
      "ME_Toolkit", "MI_CustomerFunctions", "Customer functions",
      [](const GuiXvfbScreen& s, const GuiXvfbRect& w) {
        return s.Count(w, White) > 3 * 40 * 10 && s.Count(w, Dark) > 200;
      },
      [](const std::string&, const GuiXvfbScreen& s, const GuiXvfbRect& w) {
        EXPECT_GT(s.Count(w, White), 3 * 40 * 10) << "the table and the fields";
        EXPECT_GT(s.Count(w, Dark), 200) << "headers and button labels";
      });
}

// The SAE template menu creates the H-point template and opens its window:
// the H-point and angle fields filled, the buttons sensitive.
TEST(GuiUnderXvfb, TheSAETemplateMenuCreatesTheTemplate) {
  OpenShowingTextAndFields("ME_SAETemplate", "MI_SAECreateTemplate", "H-point template", 300,
                           "labels and values", 6 * 40 * 10, "the point and angle fields");
}

// The package menu opens the package definition with the installation's
// points, lengths and angles in its three tables.
TEST(GuiUnderXvfb, ThePackageMenuOpensThePackageDefinition) {
  OpenShowingTextAndFields("M_Package", "MI_PackageDefine", "Vehicle package", 500,
                           "headers and rows", 3 * 100 * 20, "the three tables");
}

// The Tools menu opens the seat definition: the point, range and identifier
// fields (white) with the group titles and buttons on the window's grey.
TEST(GuiUnderXvfb, TheToolsMenuOpensTheSeatDefinition) {
  OpenFromTheMenu(
      "ME_Toolkit", "MI_SeatDefinition", "Seat definition",
      [](const GuiXvfbScreen& s, const GuiXvfbRect& w) {
        return s.Count(w, Dark) > 400 && s.Count(w, White) > 20 * 40 * 10;
      },
      [](const std::string&, const GuiXvfbScreen& s, const GuiXvfbRect& w) {
        EXPECT_GT(s.Count(w, White), 20 * 40 * 10) << "the point and range fields";
        EXPECT_GT(s.Count(w, Dark), 400) << "group titles and button labels";
        EXPECT_GT(s.Count(w, Grey), w.width * w.height / 5) << "the window's grey";
      });
}

// The Tools menu opens the external programs: the shipped action listed and
// shown, its parameter rows and the command line in white fields.
TEST(GuiUnderXvfb, TheToolsMenuOpensTheExternalPrograms) {
  OpenFromTheMenu(
      "ME_Toolkit", "MI_SoftwareModuleCall", "External programs",
      [](const GuiXvfbScreen& s, const GuiXvfbRect& w) {
        return s.Count(w, White) > 8 * 40 * 10 && s.Count(w, Dark) > 300;
      },
      [](const std::string&, const GuiXvfbScreen& s, const GuiXvfbRect& w) {
        EXPECT_GT(s.Count(w, White), 8 * 40 * 10) << "the action table, the rows' fields";
        EXPECT_GT(s.Count(w, Dark), 300) << "the action's name, row labels and buttons";
        EXPECT_GT(s.Count(w, Grey), w.width * w.height / 5) << "the window's grey";
      });
}

// The Tools menu opens the parametric scene: a new session's empty objects,
// definitions and current-measures tables show their headers, with the
// group titles and the buttons.
TEST(GuiUnderXvfb, TheToolsMenuOpensTheParametricScene) {
  OpenFromTheMenu(
      "ME_Toolkit", "MI_ParametricalScene", "Parametric scene",
      [](const GuiXvfbScreen& s, const GuiXvfbRect& w) { return s.Count(w, Dark) > 1500; },
      [](const std::string&, const GuiXvfbScreen& s, const GuiXvfbRect& w) {
        EXPECT_GT(s.Count(w, Dark), 1500) << "sixteen headers, group titles and button labels";
        EXPECT_GE(w.width, 500) << "room for the six columns";
        EXPECT_GT(s.Count(w, Grey), w.width * w.height / 5) << "the window's grey";
      });
}

// The parametric scene's "Add object" and then "Edit..." (clicks at the
// buttons' places in the window) open the object window for the new point:
// its name and geometry name fields, the parameter groups and the buttons.
TEST(GuiUnderXvfb, TheParametricSceneOpensTheObjectWindow) {
  OpenFromTheMenu(
      "ME_Toolkit", "MI_ParametricalScene", "Parametric scene",
      [](const GuiXvfbScreen& s, const GuiXvfbRect& w) { return s.Count(w, Dark) > 1500; },
      [](const std::string& display, const GuiXvfbScreen&, const GuiXvfbRect&) {
        const std::string env = "DISPLAY=" + display;
        ASSERT_EQ(RunToolWithOutput({"/usr/bin/env", env, "xdotool", "search", "--name",
                                     "^Parametric scene$", "mousemove", "--window", "%1", "59",
                                     "60", "click", "1"}),
                  0);
        // "Edit..." beside "Add object", one table row lower once the row
        // is added: clicked (again while the object window has not come, as
        // on a busy program the row comes late) for up to 60 s.
        korvel_test::TempDir dir;
        const std::string file = dir.file("object.xwd");
        GuiXvfbRect window;
        GuiXvfbScreen screen;
        bool shown = false;
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!shown && std::chrono::steady_clock::now() < limit) {
          std::string info = WinInfo(display, "Parametric object");
          if (info.find("IsViewable") == std::string::npos) {
            RunToolWithOutput({"/usr/bin/env", env, "xdotool", "search", "--name",
                               "^Parametric scene$", "mousemove", "--window", "%1", "149", "83",
                               "click", "1"});
            WindowComes(display, "Parametric object");
            info = WinInfo(display, "Parametric object");
          }
          if (info.find("IsViewable") == std::string::npos) continue;
          std::this_thread::sleep_for(std::chrono::milliseconds(200));
          window = GuiXvfbRectOf(info);
          screen = GuiXvfbCapture(display, file);
          shown = !screen.rgb.empty() && screen.Count(window, White) > 4000 &&
                  screen.Count(window, Dark) > 1500;
        }
        ASSERT_TRUE(shown) << "the object window: white " << screen.Count(window, White)
                           << ", dark " << screen.Count(window, Dark);
        EXPECT_GT(screen.Count(window, Grey), window.width * window.height / 5);
      });
}

// The collision check, collision detection, intersection and silhouette
// windows of the Geometry menu: lists and tables (white) with their titles
// and buttons.
TEST(GuiUnderXvfb, TheGeometryMenuOpensTheCollisionCheck) {
  OpenFromTheMenu("ME_Geometry", "MI_CheckCollisions", "Collision check",
                  [](const GuiXvfbScreen& s, const GuiXvfbRect& w) {
                    return s.Count(w, White) > 4000 && s.Count(w, Dark) > 300 &&
                           s.Count(w, Grey) > w.width * w.height / 5;
                  });
}

TEST(GuiUnderXvfb, TheGeometryMenuOpensTheCollisionDetection) {
  OpenFromTheMenu("ME_Geometry", "MI_CollisionDetection", "Collision detection",
                  [](const GuiXvfbScreen& s, const GuiXvfbRect& w) {
                    return s.Count(w, White) > 3000 && s.Count(w, Dark) > 200;
                  });
}

TEST(GuiUnderXvfb, TheGeometryMenuOpensTheIntersection) {
  OpenFromTheMenu("ME_Geometry", "MI_IntersectObjects", "Intersect objects",
                  [](const GuiXvfbScreen& s, const GuiXvfbRect& w) {
                    return s.Count(w, White) > 1000 && s.Count(w, Dark) > 200 &&
                           s.Count(w, Grey) > w.width * w.height / 4;
                  });
}

TEST(GuiUnderXvfb, TheGeometryMenuOpensTheMotionSilhouette) {
  OpenFromTheMenu("ME_Geometry", "MI_MotionSilhouette", "Motion silhouette",
                  [](const GuiXvfbScreen& s, const GuiXvfbRect& w) {
                    return s.Count(w, White) > 1000 && s.Count(w, Dark) > 200 &&
                           s.Count(w, Grey) > w.width * w.height / 4;
                  });
}

// The Motion menu opens the movie settings: the file name, magnification
// and duration fields (white) with the group titles on the window's grey.
TEST(GuiUnderXvfb, TheMotionMenuOpensTheMovieSettings) {
  OpenFromTheMenu("M_Motion", "MI_GenMovie", "Movie settings",
                  [](const GuiXvfbScreen& s, const GuiXvfbRect& w) {
                    return s.Count(w, White) > 1500 && s.Count(w, Dark) > 200 &&
                           s.Count(w, Grey) > w.width * w.height / 4;
                  });
}

// The Motion menu opens the in-between animation: the posture table (white)
// with the time settings, the playback panel and its check boxes.
TEST(GuiUnderXvfb, TheMotionMenuOpensTheInBetweenAnimation) {
  OpenFromTheMenu("M_Motion", "MI_InBetween", "In-between animation",
                  [](const GuiXvfbScreen& s, const GuiXvfbRect& w) {
                    return s.Count(w, White) > 5000 && s.Count(w, Dark) > 300 &&
                           s.Count(w, Grey) > w.width * w.height / 5;
                  });
}

// The Motion menu opens the motion simulation from the database: the
// installation database's action and strategy, and the rows made for its
// model (the sub-strategy, the two environment roles and the target
// restriction, each with its white fields) on the window's grey.
TEST(GuiUnderXvfb, TheMotionMenuOpensTheDatabaseMotionSimulation) {
  // Without rows only the neutral-motion file field is white (about 540 x
  // 20 pixels); the three geometry fields of the generated rows triple that.
  OpenFromTheMenu(
      "M_Motion", "MI_DBBMotionSimulation", "Motion simulation from the database",
      [](const GuiXvfbScreen& s, const GuiXvfbRect& w) {
        return s.Count(w, White) > 30000 && s.Count(w, Dark) > 3000;
      },
      [](const std::string&, const GuiXvfbScreen& s, const GuiXvfbRect& w) {
        EXPECT_GT(s.Count(w, White), 30000) << "the rows' geometry fields";
        EXPECT_GT(s.Count(w, Dark), 3000) << "REACH, the roles, descriptions and labels";
        EXPECT_GT(w.height, 700) << "the window grows with its rows";
        EXPECT_GT(s.Count(w, Grey), w.width * w.height / 3) << "the window's grey";
      });
}

// The Motion menu opens the force visualisation: the table's header and
// the buttons' labels (dark) on the window's grey (the table is empty).
TEST(GuiUnderXvfb, TheMotionMenuOpensTheForceVisualisation) {
  OpenFromTheMenu("M_Motion", "MI_ForceVisualization", "Force visualisation",
                  [](const GuiXvfbScreen& s, const GuiXvfbRect& w) {
                    return s.Count(w, Dark) > 500 && s.Count(w, Grey) > w.width * w.height / 5;
                  });
}

}  // namespace KORVEL_UNITY_ID

namespace KORVEL_UNITY_ID {

// The Tools menu opens the contact contour window: its switches, the layer
// field (white) and the buttons on the window's grey.
TEST(GuiUnderXvfb, TheToolsMenuOpensTheContactContour) {
  OpenFromTheMenu(
      "ME_Toolkit", "MI_KSitztContactContItem", "Contact contour",
      [](const GuiXvfbScreen& s, const GuiXvfbRect& w) {
        return s.Count(w, Dark) > 200 && s.Count(w, White) > 200;
      },
      [](const std::string&, const GuiXvfbScreen& s, const GuiXvfbRect& w) {
        EXPECT_GT(s.Count(w, White), 200) << "the layer field and check boxes";
        EXPECT_GT(s.Count(w, Dark), 200) << "group titles, labels and buttons";
        EXPECT_GT(s.Count(w, Grey), w.width * w.height / 5) << "the window's grey";
      });
}

}  // namespace KORVEL_UNITY_ID

namespace KORVEL_UNITY_ID {

// The Tools menu opens the H-point set-up: the support point fields (white)
// with their labels and buttons.
TEST(GuiUnderXvfb, TheToolsMenuOpensTheHPointSetup) {
  OpenFromTheMenu(
      "ME_Toolkit", "MI_HPointSetup", "H-point set-up",
      [](const GuiXvfbScreen& s, const GuiXvfbRect& w) {
        return s.Count(w, Dark) > 300 && s.Count(w, White) > 6 * 30 * 10;
      },
      [](const std::string&, const GuiXvfbScreen& s, const GuiXvfbRect& w) {
        EXPECT_GT(s.Count(w, White), 6 * 30 * 10) << "the support point fields";
        EXPECT_GT(s.Count(w, Dark), 300) << "labels, values and buttons";
        // The diagram: the current H-point's red mark on white.
        EXPECT_GT(
            s.Count(w, [](const unsigned char* p) { return p[0] > 200 && p[1] < 80 && p[2] < 80; }),
            4)
            << "the diagram's H-point";
      });
}

}  // namespace KORVEL_UNITY_ID

namespace KORVEL_UNITY_ID {

// The Motion menu opens the trajectory editor over a trajectory the user's
// start-up macro loaded: the editor lists it, and the workspace shows its
// curve.  The workspace is compared with that of a run without the
// trajectory (the same manikin, view and windows): the pixels that changed
// are mostly of one colour, the curve's, and run along a path, not a dot.
TEST(GuiUnderXvfb, TheMotionMenuOpensTheTrajectoryEditorOverALoadedTrajectory) {
  Xvfb x;
  if (x.display.empty()) GTEST_SKIP() << "no X server can be started";
  if (RunToolWithOutput({"/usr/bin/env", "DISPLAY=" + x.display, "xdotool", "version"}) != 0)
    GTEST_SKIP() << "no xdotool";
  const int menu = MainMenuIndex("M_Motion"),
            item = MainMenuItemIndex("M_Motion", "MI_TrajectoryEditor");
  ASSERT_GE(menu, 0);
  ASSERT_GE(item, 0);
  const std::string mainName = "KORVEL 3.9.17 Automotive", title = "Trajectory editor";
  // The workspace of a run, with or without the trajectory, once drawn.
  auto run = [&](bool trajectory, GuiXvfbScreen* screen, GuiXvfbRect* workspace,
                 GuiXvfbRect* editor) {
    Installation inst;
    std::vector<std::string> words = ProgramWords(x.display, inst, true);
    std::string macro =
        "CreateManikinFromTypology Man 0 20601 20561 {} 20322 20163 0 0 0 0 "
        "20383 20402 20422 21041 0 2012 21404 0\n";
    if (trajectory) {
      const std::string file = inst.dir().file("home/reach.trj");
      inst.dir().write("home/reach.trj",
                       "TRAJECTORY_V1.2\n1\nREACH; REACH_C\n3\n"
                       "0.000000; 250.000000, -250.000000, 200.000000\n"
                       "1.000000; 100.000000, -300.000000, 500.000000\n"
                       "2.000000; -150.000000, -250.000000, 800.000000\n");
      macro += "LoadTrajectories {" + file + "}\n";
    }
    inst.dir().write("home/.korvel.tcl", macro + kMacroEnd);
    RunningProgram program(words);
    ASSERT_TRUE(program.started());
    const std::string shot = inst.dir().file("screen.xwd");
    ASSERT_TRUE(WorkspaceDrawsTheManikin(program.pid(), x.display, shot));
    // The start-up macro goes on after the manikin: its last line done.
    ASSERT_TRUE(MacroEnded(program.pid(), inst));
    if (trajectory) {
      ASSERT_TRUE(OpenByMenu(x.display, program.pid(), menu, item, title, mainName))
          << "the editor did not open";
      MoveBelowTheWorkspace(x.display, title);
      *editor = GuiXvfbRectOf(WinInfo(x.display, title));
    }
    // The scene settles (the workspace redraws after the editor opened):
    // the program has handled it all, and two captures in a row are the same.
    ASSERT_TRUE(ProgramSettles(x.display, program.pid()));
    // The editor's region too: on a busy machine the X server may still be
    // drawing its tables when the workspace is done.
    GuiXvfbScreen last, lastEditor;
    WaitFor(program.pid(), [&] {
      *workspace = GuiXvfbRectOf(WinInfo(x.display, "Workspace 1"));
      // The program may fit the moved editor to the room below the
      // workspace after the move: its place and size as they are now.
      if (trajectory) *editor = GuiXvfbRectOf(WinInfo(x.display, title));
      *screen = GuiXvfbCapture(x.display, shot);
      if (screen->rgb.empty()) return false;
      const bool workspaceSettled = Settled(&last, *screen, *workspace);
      return (!trajectory || Settled(&lastEditor, *screen, *editor)) && workspaceSettled;
    });
    ASSERT_FALSE(screen->rgb.empty());
  };
  GuiXvfbScreen before, after;
  GuiXvfbRect workspace, workspaceAfter, none, editor;
  run(false, &before, &workspace, &none);
  if (HasFatalFailure()) return;
  run(true, &after, &workspaceAfter, &editor);
  if (HasFatalFailure()) return;
  ASSERT_EQ(before.width, after.width);
  ASSERT_EQ(workspace.x, workspaceAfter.x);
  ASSERT_EQ(workspace.width, workspaceAfter.width);
  // The editor: its tables' white cells and the listed name's dark text.
  EXPECT_GT(after.Count(editor, White), 2 * 100 * 20) << "the two tables";
  EXPECT_GT(after.Count(editor, Dark), 300) << "headers, buttons and the listed trajectory";
  // The changed pixels of the workspace outside the editor, by colour.
  auto inEditor = [&](long px, long py) {
    return px >= editor.x && px < editor.x + editor.width && py >= editor.y &&
           py < editor.y + editor.height;
  };
  std::map<long, long> colours;
  for (long py = std::max(0L, workspace.y);
       py < std::min(after.height, workspace.y + workspace.height); ++py)
    for (long px = std::max(0L, workspace.x);
         px < std::min(after.width, workspace.x + workspace.width); ++px) {
      if (inEditor(px, py)) continue;
      const unsigned char *a = before.at(px, py), *b = after.at(px, py);
      if (a[0] == b[0] && a[1] == b[1] && a[2] == b[2]) continue;
      ++colours[(b[0] << 16) | (b[1] << 8) | b[2]];
    }
  long changed = 0, mostCount = 0, most = -1;
  for (const auto& [c, n] : colours) {
    changed += n;
    if (n > mostCount) {
      mostCount = n;
      most = c;
    }
  }
  ASSERT_GT(changed, 100) << "nothing of the trajectory in the workspace";
  EXPECT_GT(mostCount, changed / 4) << "one colour, the curve's, carries the change";
  // The curve's pixels run along a path.
  long x0 = after.width, x1 = -1, y0 = after.height, y1 = -1;
  for (long py = std::max(0L, workspace.y);
       py < std::min(after.height, workspace.y + workspace.height); ++py)
    for (long px = std::max(0L, workspace.x);
         px < std::min(after.width, workspace.x + workspace.width); ++px) {
      if (inEditor(px, py)) continue;
      const unsigned char *a = before.at(px, py), *b = after.at(px, py);
      if (((b[0] << 16) | (b[1] << 8) | b[2]) != most ||
          (a[0] == b[0] && a[1] == b[1] && a[2] == b[2]))
        continue;
      x0 = std::min(x0, px);
      x1 = std::max(x1, px);
      y0 = std::min(y0, py);
      y1 = std::max(y1, py);
    }
  EXPECT_GT(std::max(x1 - x0, y1 - y0), 60) << "a curve, not a dot";
}

// ---- The manikin's points and joints: their windows open one after the
// other from the main window's menus in one run of the program, each showing
// its content (white tables or fields with dark text on the window's grey).
struct MenuWindow {
  std::string menu, item, title;
  std::function<bool(const GuiXvfbScreen&, const GuiXvfbRect&)> shows;
};

void OpenEachFromTheMenus(const std::vector<MenuWindow>& windows) {
  Xvfb x;
  if (x.display.empty()) GTEST_SKIP() << "no X server can be started";
  if (RunToolWithOutput({"/usr/bin/env", "DISPLAY=" + x.display, "xdotool", "version"}) != 0)
    GTEST_SKIP() << "no xdotool";
  Installation inst;
  RunningProgram program(ProgramWords(x.display, inst, true));
  ASSERT_TRUE(program.started());
  const std::string file = inst.dir().file("screen.xwd");
  const std::string mainName = "KORVEL 3.9.17 Automotive";
  ASSERT_TRUE(WorkspaceDrawsTheManikin(program.pid(), x.display, file));
  for (const MenuWindow& m : windows) {
    SCOPED_TRACE(m.title);
    const int menu = MainMenuIndex(m.menu), index = MainMenuItemIndex(m.menu, m.item);
    ASSERT_GE(menu, 0);
    ASSERT_GE(index, 0) << m.item;
    GuiXvfbRect window;
    GuiXvfbScreen screen;
    bool shown = false;
    GuiXvfbScreen last;
    WaitFor(program.pid(), [&] {
      std::string info = WinInfo(x.display, m.title);
      if (info.find("IsViewable") == std::string::npos) {
        PressMenuItem(x.display, mainName, menu, index);
        WindowComes(x.display, m.title);
        info = WinInfo(x.display, m.title);
      }
      if (info.find("IsViewable") == std::string::npos) return false;
      window = GuiXvfbRectOf(info);
      screen = GuiXvfbCapture(x.display, file);
      if (screen.rgb.empty() || !(shown = m.shows(screen, window))) return false;
      return Settled(&last, screen, window);
    });
    EXPECT_TRUE(shown) << m.title << " did not show what it must: " << window.width << " x "
                       << window.height << ", grey " << screen.Count(window, Grey) << ", white "
                       << screen.Count(window, White) << ", dark " << screen.Count(window, Dark);
    EXPECT_EQ(WinInfo(x.display, "Error").find("IsViewable"), std::string::npos)
        << "no message: the manikin is active";
  }
}

// Tables filled from the kernel: many rows of dark text on white.
bool ShowsFilledTables(const GuiXvfbScreen& s, const GuiXvfbRect& w) {
  return s.Count(w, White) > 100 * 40 && s.Count(w, Dark) > 1500 &&
         s.Count(w, Grey) > w.width * w.height / 10;
}

// A window of fields or a short table with its buttons: white cells, dark
// labels and button texts.
bool ShowsFieldsAndButtons(const GuiXvfbScreen& s, const GuiXvfbRect& w) {
  return s.Count(w, White) > 1000 && s.Count(w, Dark) > 500 &&
         s.Count(w, Grey) > w.width * w.height / 4;
}

TEST(GuiUnderXvfb, TheManikinPointAndJointWindowsOpenFromTheMenus) {
  OpenEachFromTheMenus({
      {"M_Manikin", "MI_BodyPointList", "Body points", ShowsFilledTables},
      {"ME_Geometry", "MI_GeometryVerification", "Geometry verification", ShowsFilledTables},
      {"M_Manikin", "MI_JointList", "Joints", ShowsFilledTables},
      {"M_Manikin", "MI_SkinPoints", "Skin points", ShowsFieldsAndButtons},
      {"M_Manikin", "MI_CrossSection", "Cross section", ShowsFieldsAndButtons},
      {"M_Manikin", "MI_MakeSymmetrical", "Symmetrical posture", ShowsFieldsAndButtons},
      {"M_Manikin", "MI_TrackChain", "Track chain", ShowsFieldsAndButtons},
      {"M_Manikin", "MI_MultiTrackChain", "Multi track chain", ShowsFieldsAndButtons},
      {"M_Manikin", "MI_FixationPoint", "Fixation point", ShowsFieldsAndButtons},
      {"M_Manikin", "MI_DeleteTarget", "Reference points", ShowsFieldsAndButtons},
      {"M_Manikin", "MI_HandPosture", "Hand posture", ShowsFieldsAndButtons},
  });
}
// ---- end of the manikin's points and joints

}  // namespace KORVEL_UNITY_ID

namespace KORVEL_UNITY_ID {

// The Posture menu opens the seat interaction's options: the height choice,
// the percentage field (white) and the four switches with their labels.
TEST(GuiUnderXvfb, ThePostureMenuOpensTheSeatInteraction) {
  OpenFromTheMenu(
      "ME_Posture", "MI_SeatInteraction", "Seat interaction",
      [](const GuiXvfbScreen& s, const GuiXvfbRect& w) {
        return s.Count(w, Dark) > 200 && s.Count(w, White) > 100;
      },
      [](const std::string&, const GuiXvfbScreen& s, const GuiXvfbRect& w) {
        EXPECT_GT(s.Count(w, White), 100) << "the percentage field and check boxes";
        EXPECT_GT(s.Count(w, Dark), 200) << "labels and the switches' texts";
        EXPECT_GT(s.Count(w, Grey), w.width * w.height / 5) << "the window's grey";
      });
}

}  // namespace KORVEL_UNITY_ID

namespace KORVEL_UNITY_ID {

// The pixels that differ between two captures inside a rectangle.
long ChangedPixels(const GuiXvfbScreen& a, const GuiXvfbScreen& b, const GuiXvfbRect& r) {
  if (a.width != b.width || a.height != b.height) return -1;
  long n = 0;
  for (long y = std::max(0L, r.y); y < std::min(a.height, r.y + r.height); ++y)
    for (long x = std::max(0L, r.x); x < std::min(a.width, r.x + r.width); ++x)
      if (std::memcmp(a.at(x, y), b.at(x, y), 3) != 0) ++n;
  return n;
}

// A window's push buttons (what xwininfo lists of a button's size) in rows
// from the top, each row from the left.
// The mapped button labelled `text` in the program's window titled `title`,
// asked of the program's view through Tk's send (button rows wrap to their
// window's width, so a button is found by its text, not by its place);
// false when there is none.
bool ButtonByText(const std::string& display, pid_t program, const std::string& title,
                  const std::string& text, GuiXvfbRect* r) {
  korvel_gui_walk::TkClient tk(display);
  if (!tk.ok() || !tk.Connect([&] { return kill(program, 0) == 0; }, 30)) return false;
  const std::string script =
      "proc ::kvfind {w text} {\n"
      "  foreach c [winfo children $w] {\n"
      "    if {[winfo class $c] eq \"Button\" && [winfo ismapped $c] &&\n"
      "        [$c cget -text] eq $text} {\n"
      "      return [list [winfo rootx $c] [winfo rooty $c] [winfo width $c] [winfo height $c]]\n"
      "    }\n"
      "    set r [::kvfind $c $text]\n"
      "    if {$r ne {}} { return $r }\n"
      "  }\n"
      "  return {}\n"
      "}\n"
      "foreach t [winfo children .] {\n"
      "  if {[winfo class $t] eq \"Toplevel\" && [winfo ismapped $t] && [wm title $t] eq " +
      korvel_gui_walk::TkClient::Join({title}) + "} { return [::kvfind $t " +
      korvel_gui_walk::TkClient::Join({text}) + "] }\n" + "}\n";
  std::string out;
  if (!tk.Send(script, &out)) return false;
  const std::vector<std::string> v = tk.Split(out);
  if (v.size() != 4) return false;
  *r = {std::atol(v[0].c_str()), std::atol(v[1].c_str()), std::atol(v[2].c_str()),
        std::atol(v[3].c_str())};
  return true;
}

std::vector<std::vector<GuiXvfbRect>> ButtonRows(const std::string& display,
                                                 const std::string& title) {
  std::map<long, std::vector<GuiXvfbRect>> byY;
  for (const GuiXvfbRect& r : WidgetsOf(display, title))
    if (r.height >= 26 && r.height <= 40 && r.width < 150) byY[r.y].push_back(r);
  std::vector<std::vector<GuiXvfbRect>> rows;
  for (auto& [y, row] : byY) {
    std::sort(row.begin(), row.end(),
              [](const GuiXvfbRect& a, const GuiXvfbRect& b) { return a.x < b.x; });
    rows.push_back(row);
  }
  return rows;
}

// The in-between animation's row of play buttons (the window's longest row
// of buttons: << < |< Stop Pause >| > >> Record).
std::vector<GuiXvfbRect> PlayButtons(const std::string& display, const std::string& title) {
  const std::vector<std::vector<GuiXvfbRect>> rows = ButtonRows(display, title);
  const auto panel = std::max_element(
      rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.size() < b.size(); });
  return panel == rows.end() ? std::vector<GuiXvfbRect>{} : *panel;
}

// The frame the in-between animation titled `title` shows in its Frame
// field, asked of the program's view; -1 when it cannot be read.
long ShownFrame(korvel_gui_walk::TkClient& tk, const std::string& title) {
  for (const korvel_gui_walk::Shown& s : korvel_gui_walk::ShownWindows(tk)) {
    if (s.title != title) continue;
    for (const korvel_gui_walk::Widget& w : korvel_gui_walk::Widgets(tk, s.path)) {
      if (w.Name() != "ET_FrameNumber") continue;
      std::string text;
      if (!tk.Send(w.path + " get", &text) || text.empty()) return -1;
      return std::atol(text.c_str());
    }
  }
  return -1;
}

// A person loads the key-frame file `name` of the home folder into the
// in-between animation titled `title`: Load..., the name typed at the end of
// the file selection's path, Open.  Then waits until the window has taken
// it: the program has handled the file, and its play buttons (moved by the
// table's new rows) stand at the same places on two looks in a row.
void LoadKeyFrames(const std::string& display, pid_t program, const std::string& title,
                   const std::string& name) {
  const std::string env = "DISPLAY=" + display;
  auto centre = [&](const GuiXvfbRect& r) {
    return ClickAt(display, r.x + r.width / 2, r.y + r.height / 2);
  };
  GuiXvfbRect load;
  ASSERT_TRUE(ButtonByText(display, program, title, "Load...", &load));
  ASSERT_TRUE(centre(load));
  const std::string select = "Load key frames";
  ASSERT_TRUE(WaitFor(
      program, [&] { return WinInfo(display, select).find("IsViewable") != std::string::npos; }));
  const GuiXvfbRect selection = GuiXvfbRectOf(WinInfo(display, select));
  ASSERT_TRUE(ClickAt(display, selection.x + selection.width / 2, selection.y + 12));
  RunToolWithOutput({"/usr/bin/env", env, "xdotool", "key", "End"});
  RunToolWithOutput({"/usr/bin/env", env, "xdotool", "type", "--delay", "50", name});
  const std::vector<std::vector<GuiXvfbRect>> selectRows = ButtonRows(display, select);
  ASSERT_FALSE(selectRows.empty());
  ASSERT_TRUE(centre(selectRows[0][0]));  // Open
  ASSERT_TRUE(WaitFor(program, [&] {
    return WinInfo(display, select).find("IsViewable") == std::string::npos;
  })) << "the file selection stayed";
  ASSERT_TRUE(ProgramSettles(display, program)) << "the program's view did not answer";
  std::vector<GuiXvfbRect> last;
  ASSERT_TRUE(WaitFor(program, [&] {
    std::vector<GuiXvfbRect> now = PlayButtons(display, title);
    const bool same =
        !now.empty() && now.size() == last.size() &&
        std::equal(now.begin(), now.end(), last.begin(), [](const auto& a, const auto& b) {
          return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
        });
    last = std::move(now);
    return same;
  })) << "the play buttons did not come to rest";
}

// A person loads a key-frame file into the in-between animation (Motion
// menu; Load..., the file's name typed into the file selection, Open) and
// plays it forward: the workspace shows changing frames on screenshots
// taken during the run.  The motion has 30,002 frames, so the run lasts
// long; a click on Stop ends it, after which the workspace comes to rest.
TEST(GuiUnderXvfb, TheInBetweenAnimationPlaysALoadedMotionUntilStopIsClicked) {
  Xvfb x;
  if (x.display.empty()) GTEST_SKIP() << "no X server can be started";
  if (RunToolWithOutput({"/usr/bin/env", "DISPLAY=" + x.display, "xdotool", "version"}) != 0)
    GTEST_SKIP() << "no xdotool";
  const int menu = MainMenuIndex("M_Motion"), item = MainMenuItemIndex("M_Motion", "MI_InBetween");
  ASSERT_GE(menu, 0);
  ASSERT_GE(item, 0);
  Installation inst;
  // Two key frames of the key-frame reader's seed: the second with the
  // right hip and knee bent, 30,000 frames between them.
  {
    std::istringstream seed(
        korvel_test::ReadFile(korvel_test::RepoDir() + "/fuzz/corpus/keyframe_text_fuzz/V1.5"));
    std::string text, line;
    for (int n = 1; std::getline(seed, line); ++n) {
      if (n == 64) line = "30000";
      if (n == 68) line = "GHUR 40.0 40.0 40.0  0 0 0  0 0 0";
      if (n == 117) line = "GKNR 60.0 60.0 60.0  0 0 0  0 0 0";
      text += line + "\n";
    }
    ASSERT_GT(text.size(), 5000u);
    inst.dir().write("home/lift.kfr", text);
  }
  RunningProgram program(ProgramWords(x.display, inst, true));
  ASSERT_TRUE(program.started());
  const std::string file = inst.dir().file("screen.xwd");
  const std::string mainName = "KORVEL 3.9.17 Automotive", title = "In-between animation";
  ASSERT_TRUE(WorkspaceDrawsTheManikin(program.pid(), x.display, file));
  ASSERT_TRUE(OpenByMenu(x.display, program.pid(), menu, item, title, mainName))
      << "the window did not open";
  // With no window manager every window sits at the corner: the animation
  // goes to the right, off the workspace's manikin.
  // It goes to the screen's right edge (whole on the screen, its buttons in
  // reach), as far right of the manikin as it can.
  const std::string env = "DISPLAY=" + x.display;
  const long left = std::max(560L, 1280 - GuiXvfbRectOf(WinInfo(x.display, title)).width - 8);
  RunToolWithOutput({"/usr/bin/env", env, "xdotool", "search", "--name", "^" + title + "$",
                     "windowmove", std::to_string(left), "0"});
  // The window manager moves the frame there: the window inside it.
  ASSERT_TRUE(WaitFor(program.pid(), [&] {
    const long at = GuiXvfbRectOf(WinInfo(x.display, title)).x;
    return at >= left && at <= left + 10;
  }));
  // The workspace sits in the main window's body, wider than the room left
  // of the animation: the main window is made narrower (as a person drags
  // its edge), so that its workspace, and the manikin drawn in its middle,
  // end left of the animation.
  const GuiXvfbRect mainRect = GuiXvfbRectOf(WinInfo(x.display, mainName));
  const long narrow = left - mainRect.x - 16;
  ASSERT_TRUE(WaitFor(program.pid(), [&] {
    RunToolWithOutput({"/usr/bin/env", env, "xdotool", "search", "--name", "^" + mainName + "$",
                       "windowsize", std::to_string(narrow), std::to_string(mainRect.height)});
    const GuiXvfbRect ws = GuiXvfbRectOf(WinInfo(x.display, "Workspace 1"));
    return ws.width > 200 && ws.x + ws.width <= left;
  })) << "the main window did not become narrower";
  ASSERT_TRUE(WorkspaceDrawsTheManikin(program.pid(), x.display, file))
      << "no manikin in the narrower workspace";
  auto centre = [&](const GuiXvfbRect& r) {
    return ClickAt(x.display, r.x + r.width / 2, r.y + r.height / 2);
  };
  LoadKeyFrames(x.display, program.pid(), title, "lift.kfr");
  if (HasFatalFailure()) return;
  const std::vector<GuiXvfbRect> panel = PlayButtons(x.display, title);
  ASSERT_EQ(panel.size(), 9u) << "<< < |< Stop Pause >| > >> Record";
  GuiXvfbRect workspace = GuiXvfbRectOf(WinInfo(x.display, "Workspace 1"));
  workspace.width = std::min(workspace.width, left - workspace.x);
  const GuiXvfbScreen start = GuiXvfbCapture(x.display, file);
  ASSERT_FALSE(start.rgb.empty());
  ASSERT_TRUE(centre(panel[6]));  // Forward
  // Screenshots during the run, one every 0.4 s: the picture changes from
  // one to the next.  The run goes on for 2 s at least, and on until the
  // leg has moved well away from where it stood: 250 frames played, as the
  // window's Frame field counts them (a loaded machine draws fewer frames
  // in a second; the pictures during the run are no measure of how far the
  // leg has gone, for the playback draws more than the manikin), for at
  // most 120 s.
  korvel_gui_walk::TkClient tk(x.display);
  ASSERT_TRUE(tk.ok() && tk.Connect([&] { return kill(program.pid(), 0) == 0; }, 30));
  ASSERT_TRUE(tk.Send(korvel_gui_walk::kProbeScript, nullptr));
  const long first = ShownFrame(tk, title);
  ASSERT_GE(first, 0) << "the Frame field";
  int changes = 0;
  long played = 0;
  GuiXvfbScreen last = start;
  const auto playing = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  for (int k = 0;
       std::chrono::steady_clock::now() < playing && (changes < 3 || k < 5 || played < 250);
       ++k) {
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    GuiXvfbScreen now = GuiXvfbCapture(x.display, file);
    if (ChangedPixels(last, now, workspace) > 100) ++changes;
    played = ShownFrame(tk, title) - first;
    last = std::move(now);
  }
  EXPECT_GE(changes, 3) << "the playback did not show changing frames";
  ASSERT_TRUE(centre(panel[3]));  // Stop
  // The drawing catches up, then rests: two captures a second apart equal,
  // long before the 30,002 frames would have been played (looked for 90 s).
  GuiXvfbScreen previous = GuiXvfbCapture(x.display, file);
  bool rests = false;
  const auto stopping = std::chrono::steady_clock::now() + std::chrono::seconds(90);
  while (!rests && std::chrono::steady_clock::now() < stopping) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    GuiXvfbScreen now = GuiXvfbCapture(x.display, file);
    rests = ChangedPixels(previous, now, workspace) == 0;
    previous = std::move(now);
  }
  EXPECT_TRUE(rests) << "the playback went on after Stop";
  EXPECT_GT(ChangedPixels(start, previous, workspace), 500) << "the manikin stands in a new frame";
  EXPECT_EQ(WinInfo(x.display, "Error").find("IsViewable"), std::string::npos);
}

}  // namespace KORVEL_UNITY_ID

namespace KORVEL_UNITY_ID {

// The Manikin menu opens the manikin creation window: its groups of radio
// buttons and option menus with their labels on the window's grey.
TEST(GuiUnderXvfb, TheManikinMenuOpensTheManikinCreation) {
  OpenFromTheMenu("M_Manikin", "MI_CreateManikin", "Create manikin",
                  [](const GuiXvfbScreen& s, const GuiXvfbRect& w) {
                    return s.Count(w, Dark) > 600 && s.Count(w, Grey) > w.width * w.height / 4;
                  });
}

// The Analysis menu opens the automatic analysis: its two tables (white),
// the report switches, formats and the output field with their labels.
// The Analysis menu opens the print window: the file field (white), the
// merge and ask switches and the buttons.
TEST(GuiUnderXvfb, TheAnalysisMenuOpensThePrintWindow) {
  OpenFromTheMenu("ME_Analysis", "MI_Print", "Print",
                  [](const GuiXvfbScreen& s, const GuiXvfbRect& w) {
                    return s.Count(w, White) > 600 && s.Count(w, Dark) > 300 &&
                           s.Count(w, Grey) > w.width * w.height / 5;
                  });
}

TEST(GuiUnderXvfb, TheAnalysisMenuOpensTheAutomaticAnalysis) {
  OpenFromTheMenu("ME_Analysis", "MI_AutoAnalysis", "Automatic analysis",
                  [](const GuiXvfbScreen& s, const GuiXvfbRect& w) {
                    return s.Count(w, White) > 3000 && s.Count(w, Dark) > 800 &&
                           s.Count(w, Grey) > w.width * w.height / 5;
                  });
}

}  // namespace KORVEL_UNITY_ID

namespace KORVEL_UNITY_ID {

// Geometry from analyses: each window of the Analysis menu shows its
// fields (white) with their labels and buttons (dark) on the window's grey.
TEST(GuiUnderXvfb, TheAnalysisMenuOpensTheReachSurface) {
  OpenFromTheMenu("ME_Analysis", "MI_ReachDefinition", "Reach surface",
                  [](const GuiXvfbScreen& s, const GuiXvfbRect& w) {
                    return s.Count(w, White) > 2 * 60 * 10 && s.Count(w, Dark) > 150 &&
                           s.Count(w, Grey) > w.width * w.height / 5;
                  });
}

TEST(GuiUnderXvfb, TheAnalysisMenuOpensTheSeatBelt) {
  OpenFromTheMenu("ME_Analysis", "MI_BeltAnalysis", "Seat belt",
                  [](const GuiXvfbScreen& s, const GuiXvfbRect& w) {
                    return s.Count(w, White) > 2 * 60 * 10 && s.Count(w, Dark) > 150 &&
                           s.Count(w, Grey) > w.width * w.height / 5;
                  });
}

}  // namespace KORVEL_UNITY_ID

namespace KORVEL_UNITY_ID {

// The force analysis: the worker's and the job's fields (white) with their
// option menus, groups and buttons on the window's grey.
TEST(GuiUnderXvfb, TheAnalysisMenuOpensTheForceAnalysis) {
  OpenFromTheMenu("ME_Analysis", "MI_ForceAnalysis", "Force analysis",
                  [](const GuiXvfbScreen& s, const GuiXvfbRect& w) {
                    return s.Count(w, White) > 5 * 60 * 10 && s.Count(w, Dark) > 500 &&
                           s.Count(w, Grey) > w.width * w.height / 5;
                  });
}

}  // namespace KORVEL_UNITY_ID

namespace KORVEL_UNITY_ID {

// The visual field: the nine limit fields and the acuities (white) in their
// groups, with the representation switches and the buttons.
TEST(GuiUnderXvfb, TheAnalysisMenuOpensTheVisualField) {
  OpenFromTheMenu("ME_Analysis", "MI_VisualField", "Visual field",
                  [](const GuiXvfbScreen& s, const GuiXvfbRect& w) {
                    return s.Count(w, White) > 9 * 40 * 10 && s.Count(w, Dark) > 600 &&
                           s.Count(w, Grey) > w.width * w.height / 5;
                  });
}

}  // namespace KORVEL_UNITY_ID

namespace KORVEL_UNITY_ID {

// The Motion menu opens the hand-posture library: its two option menus'
// texts and the buttons on the window's grey.
TEST(GuiUnderXvfb, TheMotionMenuOpensTheHandPostureLibrary) {
  OpenFromTheMenu("M_Motion", "MI_GraspLibrary", "Hand postures",
                  [](const GuiXvfbScreen& s, const GuiXvfbRect& w) {
                    return s.Count(w, Dark) > 300 && s.Count(w, Grey) > w.width * w.height / 3;
                  });
}

}  // namespace KORVEL_UNITY_ID

namespace KORVEL_UNITY_ID {

// The Motion menu opens the animation simulator after the user's start-up
// macro computed an animation of the right hand along a loaded trajectory:
// the window shows its restriction table, and the workspace shows the
// row's target line (magenta, dash-dot) that a run without the restriction
// file does not have.
TEST(GuiUnderXvfb, TheMotionMenuOpensTheAnimationSimulatorWithAComputedTargetLine) {
  Xvfb x;
  if (x.display.empty()) GTEST_SKIP() << "no X server can be started";
  if (RunToolWithOutput({"/usr/bin/env", "DISPLAY=" + x.display, "xdotool", "version"}) != 0)
    GTEST_SKIP() << "no xdotool";
  const int menu = MainMenuIndex("M_Motion"),
            item = MainMenuItemIndex("M_Motion", "MI_AnimationSimulator");
  ASSERT_GE(menu, 0);
  ASSERT_GE(item, 0);
  const std::string mainName = "KORVEL 3.9.17 Automotive", title = "Animation simulator";
  const auto magenta = [](const unsigned char* p) { return p[0] > 180 && p[1] < 90 && p[2] > 180; };
  // Magenta pixels of the workspace outside the simulator window.
  auto lines = [&](const GuiXvfbScreen& s, const GuiXvfbRect& ws, const GuiXvfbRect& w) {
    long n = 0;
    for (long py = std::max(0L, ws.y); py < std::min(s.height, ws.y + ws.height); ++py)
      for (long px = std::max(0L, ws.x); px < std::min(s.width, ws.x + ws.width); ++px) {
        if (px >= w.x && px < w.x + w.width && py >= w.y && py < w.y + w.height) continue;
        if (magenta(s.at(px, py))) ++n;
      }
    return n;
  };
  // With the restrictions the capture is taken again until the workspace
  // shows more than `need` magenta pixels.
  auto run = [&](bool restrictions, long need, GuiXvfbScreen* screen, GuiXvfbRect* workspace,
                 GuiXvfbRect* window) {
    Installation inst;
    std::vector<std::string> words = ProgramWords(x.display, inst, true);
    const std::string trajectory = inst.dir().file("home/hand.trj");
    inst.dir().write("home/hand.trj",
                     "TRAJECTORY_V1.2\n1\nRG1R_0_6; RG1R_0_6_C\n3\n"
                     "1.000000; 250.000000, -600.000000, 450.000000\n"
                     "1.500000; 250.000000, -450.000000, 850.000000\n"
                     "2.000000; 250.000000, -300.000000, 650.000000\n");
    const std::string sim = inst.dir().file("home/hand.sim");
    inst.dir().write("home/hand.sim",
                     "ANIMRES_V1.2\n1\n0\nRG1R_0_6\nRG1R_0_6 1 5.000000 -1\n20441\n");
    std::string macro =
        "CreateManikinFromTypology Man 0 20601 20561 {} 20322 20163 0 0 0 0 "
        "20383 20402 20422 21041 0 2012 21404 0\n"
        "LoadTrajectories {" +
        trajectory + "}\n";
    if (restrictions) macro += "LoadAnimRestrictions {" + sim + "}\nStartAnimSim\n";
    inst.dir().write("home/.korvel.tcl", macro + kMacroEnd);
    RunningProgram program(words);
    ASSERT_TRUE(program.started());
    const std::string shot = inst.dir().file("screen.xwd");
    ASSERT_TRUE(WorkspaceDrawsTheManikin(program.pid(), x.display, shot));
    ASSERT_TRUE(MacroEnded(program.pid(), inst));
    ASSERT_TRUE(OpenByMenu(x.display, program.pid(), menu, item, title, mainName))
        << "the simulator did not open";
    ASSERT_TRUE(MoveBelowTheWorkspace(x.display, title)) << "the window was not moved";
    ASSERT_TRUE(ProgramSettles(x.display, program.pid()));
    // Without the restrictions the workspace is looked at once it rests (two
    // captures in a row the same); with them, once it shows the target line
    // (a slow build draws late).
    GuiXvfbScreen last;
    WaitFor(program.pid(), [&] {
      *window = GuiXvfbRectOf(WinInfo(x.display, title));
      *workspace = GuiXvfbRectOf(WinInfo(x.display, "Workspace 1"));
      *screen = GuiXvfbCapture(x.display, shot);
      if (screen->rgb.empty()) return false;
      if (restrictions) return lines(*screen, *workspace, *window) > need;
      return Settled(&last, *screen, *workspace);
    });
    ASSERT_FALSE(screen->rgb.empty());
    EXPECT_EQ(WinInfo(x.display, "Error").find("IsViewable"), std::string::npos)
        << "no message: the computation succeeded";
  };
  GuiXvfbScreen before, after;
  GuiXvfbRect workspace, workspaceAfter, window, windowAfter;
  run(false, 0, &before, &workspace, &window);
  if (HasFatalFailure()) return;
  const long need = lines(before, workspace, window) + 20;
  run(true, need, &after, &workspaceAfter, &windowAfter);
  if (HasFatalFailure()) return;
  // The window: the restriction table's white cells, its labels and buttons.
  EXPECT_GT(after.Count(windowAfter, White), 100 * 20) << "the restriction table";
  EXPECT_GT(after.Count(windowAfter, Dark), 300) << "headers, labels and buttons";
  EXPECT_GT(lines(after, workspaceAfter, windowAfter), need)
      << "the target line of the computed row";
}

}  // namespace KORVEL_UNITY_ID

namespace KORVEL_UNITY_ID {

// The contour plot, connected to the first workspace: the plane's kinds,
// distance fields (white) and buttons on the window's grey.
TEST(GuiUnderXvfb, TheAnalysisMenuOpensTheContourPlot) {
  OpenFromTheMenu("ME_Analysis", "MI_ManikinContourPlot", "Contour plot",
                  [](const GuiXvfbScreen& s, const GuiXvfbRect& w) {
                    return s.Count(w, White) > 4 * 40 * 10 && s.Count(w, Dark) > 400 &&
                           s.Count(w, Grey) > w.width * w.height / 5;
                  });
}

}  // namespace KORVEL_UNITY_ID

namespace KORVEL_UNITY_ID {

// The workspace layers of the first workspace: the layer table (white) with
// its heading and rows, and the buttons.
TEST(GuiUnderXvfb, TheAnalysisMenuOpensTheWorkspaceLayers) {
  OpenFromTheMenu("ME_Analysis", "MI_WorkspaceLayer", "Workspace layers",
                  [](const GuiXvfbScreen& s, const GuiXvfbRect& w) {
                    return s.Count(w, White) > 4000 && s.Count(w, Dark) > 300 &&
                           s.Count(w, Grey) > w.width * w.height / 10;
                  });
}

}  // namespace KORVEL_UNITY_ID

namespace KORVEL_UNITY_ID {

// The Motion menu opens the motion phase editor for the start-up manikin
// (no motion yet): the diagram canvas on its white background (most of a
// 600 by 180 block), the parameter selection and its labels on the
// window's grey, and no message.
TEST(GuiUnderXvfb, TheMotionMenuOpensTheMotionPhaseEditor) {
  OpenFromTheMenu("M_Motion", "MI_MotionPhaseEditor", "Motion phase editor",
                  [](const GuiXvfbScreen& s, const GuiXvfbRect& w) {
                    return s.Count(w, White) > 600 * 180 * 3 / 4 && s.Count(w, Dark) > 300 &&
                           s.Count(w, Grey) > w.width * w.height / 6;
                  });
}

// The Autonomy menu opens the autonomous manikin: the behaviour table
// (white) with its buttons and the playback controls on the window's grey.
TEST(GuiUnderXvfb, TheAutonomyMenuOpensTheAutonomousManikin) {
  OpenFromTheMenu("M_Autonomy", "MI_AutonomousManikin", "Autonomous manikin",
                  [](const GuiXvfbScreen& s, const GuiXvfbRect& w) {
                    return s.Count(w, White) > 3000 && s.Count(w, Dark) > 300 &&
                           s.Count(w, Grey) > w.width * w.height / 6;
                  });
}

}  // namespace KORVEL_UNITY_ID

namespace KORVEL_UNITY_ID {

// Seat and pedal export, motion solver interface: the Autonomy menu opens
// each window with its entries (white) and labels (dark) on its grey.
TEST(GuiUnderXvfb, TheAutonomyMenuOpensTheSeatAndPedalData) {
  OpenFromTheMenu("M_Autonomy", "MI_ExportSeatAndPedalData", "Seat and pedal data",
                  [](const GuiXvfbScreen& s, const GuiXvfbRect& w) {
                    return s.Count(w, White) > 3000 && s.Count(w, Dark) > 500 &&
                           s.Count(w, Grey) > w.width * w.height / 5;
                  });
}

TEST(GuiUnderXvfb, TheAutonomyMenuOpensTheMotionSolverInterface) {
  OpenFromTheMenu("M_Autonomy", "MI_ESPDMotionSimulation", "Motion solver interface",
                  [](const GuiXvfbScreen& s, const GuiXvfbRect& w) {
                    return s.Count(w, White) > 5000 && s.Count(w, Dark) > 1000 &&
                           s.Count(w, Grey) > w.width * w.height / 5;
                  });
}

}  // namespace KORVEL_UNITY_ID

namespace KORVEL_UNITY_ID {

// ---- The motion library, its control parts, the car entry analysis and the
// triangle-mesh contour: each opens from the Motion menu in one program run
// and shows its fields, tables and buttons (white cells, dark labels on
// the window's grey), with no message.
TEST(GuiUnderXvfb, TheMotionMenuOpensTheMotionLibraryCarEntryAndContourWindows) {
  OpenEachFromTheMenus({
      {"M_Motion", "MI_MotionLibrary", "Motion library", ShowsFieldsAndButtons},
      {"M_Motion", "MI_ControlParts", "Control parts", ShowsFieldsAndButtons},
      {"M_Motion", "MI_CarEntry", "Car entry analysis", ShowsFieldsAndButtons},
      {"M_Motion", "MI_TriangleMeshContour", "Triangle-mesh contour", ShowsFieldsAndButtons},
  });
}
// ---- end of the motion library, car entry and contour windows

}  // namespace KORVEL_UNITY_ID

namespace KORVEL_UNITY_ID {

// The Autonomy menu opens the key-frame motion simulation for the start-up
// manikin: the key-posture table on its white background (about 12000 pixels), the buttons and
// labels on the window's grey, and no message.
TEST(GuiUnderXvfb, TheAutonomyMenuOpensTheKeyFrameMotionSimulation) {
  OpenFromTheMenu("M_Autonomy", "MI_KeyFrameMotionSim", "Key-frame motion simulation",
                  [](const GuiXvfbScreen& s, const GuiXvfbRect& w) {
                    return s.Count(w, White) > 8000 && s.Count(w, Dark) > 300 &&
                           s.Count(w, Grey) > w.width * w.height / 4;
                  });
}

}  // namespace KORVEL_UNITY_ID

namespace KORVEL_UNITY_ID {

// The Autonomy menu's windows (app/autonomy: pammotionvis,
// jointcapacityassessment, anthroreference).
TEST(GuiUnderXvfb, TheAutonomyMenuOpensTheMotionSolverResult) {
  OpenFromTheMenu("M_Autonomy", "MI_PAMMotionVisualization", "Motion solver result",
                  [](const GuiXvfbScreen& s, const GuiXvfbRect& w) {
                    return s.Count(w, Dark) > 300 && s.Count(w, White) > 2000 &&
                           s.Count(w, Grey) > w.width * w.height / 4;
                  });
}

// With the start-up macro's manikin active the whole body's joints fill the
// table, each row in its share's colour.
TEST(GuiUnderXvfb, TheAutonomyMenuOpensTheJointCapacityWithColouredRows) {
  OpenFromTheMenu("M_Autonomy", "MI_JointCapacityAssessment", "Joint capacity",
                  [](const GuiXvfbScreen& s, const GuiXvfbRect& w) {
                    const long coloured = s.Count(w, [](const unsigned char* p) {
                      return (p[0] == 0 && p[1] == 255 && p[2] == 0) ||
                             (p[0] == 255 && p[1] == 255 && p[2] == 0) ||
                             (p[0] == 255 && p[1] == 0 && p[2] == 0);
                    });
                    return s.Count(w, Dark) > 300 && coloured > 20 * 100;
                  });
}

TEST(GuiUnderXvfb, TheAutonomyMenuOpensTheAnthropometricReference) {
  OpenFromTheMenu("M_Autonomy", "MI_AnthroReference", "Anthropometric reference",
                  [](const GuiXvfbScreen& s, const GuiXvfbRect& w) {
                    return s.Count(w, Dark) > 300 && s.Count(w, Grey) > w.width * w.height / 4;
                  });
}
// End of the Autonomy menu's windows (pammotionvis, jointcapacityassessment,
// anthroreference).

}  // namespace KORVEL_UNITY_ID

namespace KORVEL_UNITY_ID {

// The Motion menu opens the trajectories from a motion: the point table
// (white, with its heading) and the buttons on the window's grey.
TEST(GuiUnderXvfb, TheMotionMenuOpensTheTrajectoriesFromMotion) {
  OpenFromTheMenu("M_Motion", "MI_TrajectsFromMotion", "Trajectories from motion",
                  [](const GuiXvfbScreen& s, const GuiXvfbRect& w) {
                    return s.Count(w, White) > 3000 && s.Count(w, Dark) > 200 &&
                           s.Count(w, Grey) > w.width * w.height / 6;
                  });
}

// The motion assessment configuration: the Autonomy menu opens it with its
// two tables (white; the considered one listing the manikin's degrees of
// freedom in dark text) on the window's grey.
TEST(GuiUnderXvfb, TheAutonomyMenuOpensTheMotionAssessmentConfiguration) {
  OpenFromTheMenu("M_Autonomy", "MI_DBBMotionAssessConfig", "Motion assessment configuration",
                  [](const GuiXvfbScreen& s, const GuiXvfbRect& w) {
                    return s.Count(w, White) > 20000 && s.Count(w, Dark) > 1500 &&
                           s.Count(w, Grey) > w.width * w.height / 6;
                  });
}

// A person loads a motion of three key frames into the in-between
// animation (Load..., the file typed into the file selection, Open), then
// opens the motion phase editor from the Motion menu: its diagram shows the
// red cursor at key frame 1 and, in the rows the cursor spans, the black
// curve and axes beside it on the white canvas (the default parameter, the
// hip centre's x, rises over the three key frames).
TEST(GuiUnderXvfb, TheMotionPhaseEditorDrawsTheCurveAndCursorOfALoadedMotion) {
  Xvfb x;
  if (x.display.empty()) GTEST_SKIP() << "no X server can be started";
  if (RunToolWithOutput({"/usr/bin/env", "DISPLAY=" + x.display, "xdotool", "version"}) != 0)
    GTEST_SKIP() << "no xdotool";
  const int menu = MainMenuIndex("M_Motion"), item = MainMenuItemIndex("M_Motion", "MI_InBetween"),
            editor = MainMenuItemIndex("M_Motion", "MI_MotionPhaseEditor");
  ASSERT_GE(menu, 0);
  ASSERT_GE(item, 0);
  ASSERT_GE(editor, 0);
  Installation inst;
  // Three key frames from the key-frame reader's seed: the second and the
  // third with the hip point moved forward and the right knee bent.
  const std::string steps = korvel_gui_walk::ThreeKeyFrameMotion();
  ASSERT_FALSE(steps.empty()) << "the key-frame reader's seed is not there";
  inst.dir().write("home/steps.kfr", steps);
  RunningProgram program(ProgramWords(x.display, inst, true));
  ASSERT_TRUE(program.started());
  const std::string file = inst.dir().file("screen.xwd");
  const std::string mainName = "KORVEL 3.9.17 Automotive", title = "In-between animation",
                    editorTitle = "Motion phase editor";
  ASSERT_TRUE(WorkspaceDrawsTheManikin(program.pid(), x.display, file));
  ASSERT_TRUE(OpenByMenu(x.display, program.pid(), menu, item, title, mainName))
      << "the in-between window did not open";
  const std::string env = "DISPLAY=" + x.display;
  LoadKeyFrames(x.display, program.pid(), title, "steps.kfr");
  if (HasFatalFailure()) return;
  // The in-between window out of the way, then the editor.
  RunToolWithOutput(
      {"/usr/bin/env", env, "xdotool", "search", "--name", "^" + title + "$", "windowunmap"});
  GuiXvfbScreen screen;
  GuiXvfbRect window;
  long red = 0, top = 0, bottom = 0, left = 0, right = 0, lastRed = -1;
  const auto isRed = [](const unsigned char* p) { return p[0] > 200 && p[1] < 60 && p[2] < 60; };
  // Judged once two captures in a row show the same cursor: a capture taken
  // while the canvas is still being drawn holds only part of it.
  const bool drawn = WaitFor(program.pid(), [&] {
    if (WinInfo(x.display, editorTitle).find("IsViewable") == std::string::npos) {
      PressMenuItem(x.display, mainName, menu, editor);
      WindowComes(x.display, editorTitle);
    }
    const std::string info = WinInfo(x.display, editorTitle);
    if (info.find("IsViewable") == std::string::npos) return false;
    window = GuiXvfbRectOf(info);
    screen = GuiXvfbCapture(x.display, file);
    if (screen.rgb.empty()) return false;
    red = 0;
    top = screen.height, bottom = -1, left = screen.width, right = -1;
    for (long py = std::max(0L, window.y); py < std::min(screen.height, window.y + window.height);
         ++py)
      for (long px = std::max(0L, window.x); px < std::min(screen.width, window.x + window.width);
           ++px)
        if (isRed(screen.at(px, py))) {
          ++red;
          top = std::min(top, py), bottom = std::max(bottom, py);
          left = std::min(left, px), right = std::max(right, px);
        }
    const bool settled = red == lastRed;
    lastRed = red;
    return red > 100 && settled;
  });
  ASSERT_TRUE(drawn) << "no red cursor in the diagram: " << red << " red pixels";
  EXPECT_LE(right - left, 8) << "the cursor is a narrow vertical line";
  EXPECT_GT(bottom - top, 40) << "the cursor spans the value range";
  // In the cursor's rows, right of it: the white canvas with the black
  // curve and axes on it.
  // (The canvas ends where its middle row turns black for 10 pixels: the
  // drawable leaves a black strip at its right.)
  long canvasRight = right;
  const long mid = (top + bottom) / 2, end = std::min(window.x + window.width, screen.width);
  auto black = [&](long px) {
    const unsigned char* p = screen.at(px, mid);
    return p[0] == 0 && p[1] == 0 && p[2] == 0;
  };
  for (long px = right + 1; px < end; ++px) {
    bool strip = px + 10 <= end;
    for (long k = 0; strip && k < 10; ++k) strip = black(px + k);
    if (strip) break;
    if (White(screen.at(px, mid))) canvasRight = px;
  }
  const GuiXvfbRect band{right + 1, top, canvasRight - right, bottom - top + 1};
  EXPECT_GT(screen.Count(band, White), band.width * band.height / 2) << "the white canvas";
  EXPECT_GT(screen.Count(band, Dark), 60) << "the black curve and axes";
  // The upper half of those rows, away from the y axis and its labels: only
  // the curve (the hip point moves forward, so it rises from key frame 1).
  const GuiXvfbRect upper{right + 20, top, band.width - 20, (bottom - top) / 2};
  EXPECT_GT(screen.Count(upper, Dark), 40) << "the black curve";
  EXPECT_EQ(WinInfo(x.display, "Error").find("IsViewable"), std::string::npos);
}

}  // namespace KORVEL_UNITY_ID
