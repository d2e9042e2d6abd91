// The window manager of the GUI tests' X servers: openbox (Debian's
// package) with its default configuration, started on the test's own
// display so that the program is seen as a person sees it (frames with
// title bars, placement, stacking, the close button).  Ended and reaped
// when it leaves its scope; it ends by itself with the X server.
#ifndef KORVEL_APP_SHELL_TESTS_WINDOW_MANAGER_H
#define KORVEL_APP_SHELL_TESTS_WINDOW_MANAGER_H

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "testsupport/external_tools.h"

namespace korvel_test_wm {

class WindowManager {
 public:
  // Starts openbox on `display` and waits (up to 20 s) until it manages the
  // screen; running() says whether it does.  With the configuration file
  // `config`, else with the default one.
  explicit WindowManager(const std::string& display, const std::string& config = "")
      : display_(display) {
    if (display.empty()) return;
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      if (getppid() != parent) _exit(127);
      const int null = open("/dev/null", O_WRONLY);
      if (null >= 0) {
        dup2(null, 1);
        dup2(null, 2);
      }
      setenv("DISPLAY", display.c_str(), 1);
      // The default configuration (/etc/xdg/openbox), never the user's.
      setenv("XDG_CONFIG_HOME", "/nonexistent/korvel-test", 1);
      if (!config.empty())
        execlp("openbox", "openbox", "--sm-disable", "--config-file", config.c_str(),
               static_cast<char*>(nullptr));
      else
        execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
      _exit(127);
    }
    if (pid_ <= 0) return;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < limit) {
      std::string out;
      korvel_test::RunToolWithOutput(
          {"xprop", "-display", display, "-root", "_NET_SUPPORTING_WM_CHECK"}, &out);
      if (out.find("window id #") != std::string::npos) {
        running_ = true;
        break;
      }
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  ~WindowManager() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    // One that does not end on SIGTERM within 5 s (seen polling its
    // display) is killed, so that the test ends instead of waiting for it.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < limit) {
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;
  bool running() const { return running_; }

 private:
  std::string display_;
  pid_t pid_ = -1;
  bool running_ = false;
};

}  // namespace korvel_test_wm

#endif  // KORVEL_APP_SHELL_TESTS_WINDOW_MANAGER_H
