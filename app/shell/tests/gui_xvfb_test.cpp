// The program in GUI mode on an X server of the test's own (Xvfb): the main
// window and one 3D workspace appear, and the workspace shows the display's
// default 3D background.  Read back with xwininfo and xwd (x11-apps) and
// ImageMagick's convert.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "app/shell/tests/startup_fixture.h"
#include "testsupport/external_tools.h"

extern char** environ;

namespace {

using korvel_test::Installation;

using korvel_test::RunToolWithOutput;

// An Xvfb of the test's own; its display name, empty when none starts.
struct Xvfb {
  pid_t pid = -1;
  std::string display;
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
  }
  ~Xvfb() {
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

TEST(GuiUnderXvfb, MainWindowAndWorkspaceWithTheDefaultBackground) {
  Xvfb x;
  if (x.display.empty()) GTEST_SKIP() << "no X server can be started";
  Installation inst;
  std::vector<std::string> words = {"/usr/bin/env", "-i"};
  for (const std::string& e : inst.Environment({"DISPLAY=" + x.display})) words.push_back(e);
  words.push_back(KORVEL_GUI_PROGRAM);
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  pid_t program = -1;
  ASSERT_EQ(posix_spawn(&program, argv[0], nullptr, nullptr, argv.data(), environ), 0);
  struct Stop {
    pid_t pid;
    ~Stop() {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  } stop{program};

  // The windows appear (the program runs until it is ended).
  const std::string mainTitle = "KORVEL 3.9.17 Automotive";
  std::string main, workspace;
  WaitFor(program, [&] {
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
  WaitFor(program, [&] {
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

}  // namespace
