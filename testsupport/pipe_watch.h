// A writer that stands by named pipes while a test hands them to readers
// that must refuse them unread: it opens each pipe for writing whenever a
// reader has it open, counts that, and closes it again (after `hold`), so
// that a reader that did open one ends instead of waiting for ever.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace korvel_test {

class PipeWatch {
 public:
  explicit PipeWatch(std::vector<std::string> pipes,
                     std::chrono::milliseconds hold = std::chrono::milliseconds(0))
      : pipes_(std::move(pipes)), hold_(hold), writer_([this] { run(); }) {}
  PipeWatch(const PipeWatch&) = delete;
  PipeWatch& operator=(const PipeWatch&) = delete;
  ~PipeWatch() { stop(); }

  // Stops the writer; the number of times a reader had a pipe open.
  int stop() {
    done_ = true;
    if (writer_.joinable()) writer_.join();
    return opened_;
  }

 private:
  void run() {
    while (!done_) {
      for (const std::string& pipe : pipes_) {
        const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        ++opened_;
        if (hold_.count() > 0) std::this_thread::sleep_for(hold_);
        ::close(fd);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

  std::vector<std::string> pipes_;
  std::chrono::milliseconds hold_;
  std::atomic<bool> done_{false};
  std::atomic<int> opened_{0};
  std::thread writer_;
};

}  // namespace korvel_test
