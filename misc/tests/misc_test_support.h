// Test helpers: captures this process's standard output and error, and runs
// the library's child program (tests/child/misc_child.cpp)
// with an environment of the test's choosing and collects its exit code and
// its standard output and error.
#ifndef KORVEL_MISC_TESTS_MISC_TEST_SUPPORT_H
#define KORVEL_MISC_TESTS_MISC_TEST_SUPPORT_H

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/process.h"
#include "testsupport/scoped_env.h"

namespace korvel_test {

// Sends this process's standard output and error into files for one scope
// (so that children started meanwhile write there too).
class CapturedOutput {
 public:
  CapturedOutput() : out_file_(dir_.file("out")), err_file_(dir_.file("err")) {
    std::fflush(stdout);
    std::fflush(stderr);
    saved_out_ = dup(1);
    saved_err_ = dup(2);
    int out_fd = open(out_file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err_fd = open(err_file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(out_fd, 1);
    dup2(err_fd, 2);
    close(out_fd);
    close(err_fd);
  }
  ~CapturedOutput() { Stop(); }
  CapturedOutput(const CapturedOutput&) = delete;
  CapturedOutput& operator=(const CapturedOutput&) = delete;

  // Restores the streams (once) and returns what was written meanwhile.
  void Stop() {
    if (saved_out_ < 0) return;
    std::fflush(stdout);
    std::fflush(stderr);
    dup2(saved_out_, 1);
    dup2(saved_err_, 2);
    close(saved_out_);
    close(saved_err_);
    saved_out_ = saved_err_ = -1;
    out_ = TempDir::read(out_file_);
    err_ = TempDir::read(err_file_);
  }
  const std::string& Out() {
    Stop();
    return out_;
  }
  const std::string& Err() {
    Stop();
    return err_;
  }

 private:
  TempDir dir_;
  std::string out_file_, err_file_;
  int saved_out_ = -1, saved_err_ = -1;
  std::string out_, err_;
};

struct ChildResult {
  int exit_code = -1;
  std::string out;
  std::string err;

  // The child's environment as printed by the mode "env".
  std::map<std::string, std::string> Environment() const {
    std::map<std::string, std::string> env;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
      std::size_t eq = line.find('=');
      if (eq != std::string::npos) env[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return env;
  }
};

// Runs the child program with `args` in an environment holding exactly
// `env` (through env -i, an argument vector, no shell).
inline ChildResult RunChild(const std::vector<std::string>& args,
                            const std::vector<std::string>& env) {
  std::vector<std::string> words = {"/usr/bin/env", "-i"};
  words.insert(words.end(), env.begin(), env.end());
  words.push_back(KORVEL_MISC_CHILD);
  words.insert(words.end(), args.begin(), args.end());
  std::vector<const char*> argv;
  for (const std::string& w : words) argv.push_back(w.c_str());
  argv.push_back(nullptr);

  ChildResult result;
  CapturedOutput capture;
  if (PrcSpawn(argv.data(), PRC_WAIT, &result.exit_code) != 0) result.exit_code = -1;
  result.out = capture.Out();
  result.err = capture.Err();
  return result;
}

}  // namespace korvel_test

#endif  // KORVEL_MISC_TESTS_MISC_TEST_SUPPORT_H
