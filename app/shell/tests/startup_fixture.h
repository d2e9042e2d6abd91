// The start-up tests' fixture installation: a private tree with its own
// environment file, system and site configuration files, home and temporary
// directories; the kernel data and the dialog come from the repository's
// runtime/.  The program runs as a child process (the built korvelgui) or as
// AppMain in a forked copy of the test process.
#ifndef KORVEL_APP_SHELL_TESTS_STARTUP_FIXTURE_H
#define KORVEL_APP_SHELL_TESTS_STARTUP_FIXTURE_H

#include <dirent.h>
#include <sys/stat.h>
#include "korvel_source_dir.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/process.h"
#include "testsupport/scoped_env.h"

namespace korvel_test {

inline std::string RepoDir() { return KORVEL_SOURCE_DIR; }

// The names in a folder but "." and "..", sorted; none when it cannot be read.
inline std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string n = e->d_name;
      if (n != "." && n != "..") names.push_back(n);
    }
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The build directory of the program these tests were built with.
inline std::string ProgramBuildDir() {
  std::string program = KORVEL_GUI_PROGRAM;
  for (int i = 0; i < 2; ++i) program = program.substr(0, program.rfind('/'));
  return program;
}

// Starts the argument vector `words` and waits for it: its exit code, -1 when
// it cannot be started.
inline int SpawnAndWait(const std::vector<std::string>& words) {
  std::vector<const char*> argv;
  for (const std::string& w : words) argv.push_back(w.c_str());
  argv.push_back(nullptr);
  int code = -1;
  if (PrcSpawn(argv.data(), PRC_WAIT, &code) != 0) return -1;
  return code;
}

// scripts/run-job with `arguments`, in a clean environment (it sets up the
// installation itself) with the sanitizer settings of this process.
inline int RunJobScript(const std::vector<std::string>& arguments) {
  std::vector<std::string> words = {"/usr/bin/env", "-i", "PATH=/usr/bin:/bin",
                                    "KORVEL_BUILD_DIR=" + ProgramBuildDir()};
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS"})
    if (const char* value = std::getenv(name)) words.push_back(std::string(name) + "=" + value);
  words.push_back(RepoDir() + "/scripts/run-job");
  words.insert(words.end(), arguments.begin(), arguments.end());
  return SpawnAndWait(words);
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class Installation {
 public:
  // `dialog`: the directory KORVEL_DIALOG names (empty: unset).
  explicit Installation(const std::string& dialog = RepoDir() + "/runtime/dialog") {
    mkdir(dir_.file("runtime").c_str(), 0700);
    mkdir(dir_.file("home").c_str(), 0700);
    mkdir(dir_.file("tmp").c_str(), 0700);
    std::string ini = "KORVEL_RT \"" + RepoDir() + "/runtime\"\n" + "KORVEL_RT_PROFILE \"" +
                      dir_.path() + "\"\n" + "KORVELNG_INI_FILE \"" + RepoDir() +
                      "/runtime/korvelng.ini\"\n";
    if (!dialog.empty()) ini += "KORVEL_DIALOG \"" + dialog + "\"\n";
    dir_.write("korvel.ini", ini);
    dir_.write("runtime/system_nt.korvelrc", ReadFile(RepoDir() + "/runtime/system_nt.korvelrc"));
    dir_.write("runtime/site_nt.korvelrc", ReadFile(RepoDir() + "/runtime/site_nt.korvelrc"));
  }
  const TempDir& dir() const { return dir_; }
  std::string home() const { return dir_.file("home"); }
  std::string tmp() const { return dir_.file("tmp"); }

  // The environment of a child: only these variables.
  std::vector<std::string> Environment(const std::vector<std::string>& extra = {}) const {
    std::vector<std::string> env = {
        "KORVEL_ROOT=" + RepoDir(), "KORVEL_INI_FILE=" + dir_.file("korvel.ini"),
        "HOME=" + home(),           "TEMP=" + tmp(),
        "LIBGL_ALWAYS_SOFTWARE=1",  "PATH=/usr/bin:/bin"};
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
  }

  // The content of the log of that kind ("stdout", "stderr") of the last run
  // (the one such file in the temporary directory), then removed.
  std::string Log(const std::string& kind) const {
    std::string text;
    DIR* d = opendir(tmp().c_str());
    if (!d) return text;
    const std::string prefix = "korvel_" + kind + "_";
    std::vector<std::string> names;
    while (dirent* e = readdir(d)) {
      std::string n = e->d_name;
      if (n.rfind(prefix, 0) == 0) names.push_back(n);
    }
    closedir(d);
    for (const std::string& n : names) text += ReadFile(tmp() + "/" + n);
    return text;
  }
  void ClearLogs() const {
    DIR* d = opendir(tmp().c_str());
    if (!d) return;
    std::vector<std::string> names;
    while (dirent* e = readdir(d)) {
      std::string n = e->d_name;
      if (n.rfind("korvel_", 0) == 0) names.push_back(n);
    }
    closedir(d);
    for (const std::string& n : names) std::remove((tmp() + "/" + n).c_str());
  }

  // Runs the program with `args` in the installation's environment; the
  // exit code.
  int Run(const std::vector<std::string>& args, const std::vector<std::string>& extra = {}) const {
    ClearLogs();
    std::vector<std::string> words = {"/usr/bin/env", "-i"};
    for (const std::string& e : Environment(extra)) words.push_back(e);
    words.push_back(KORVEL_GUI_PROGRAM);
    words.insert(words.end(), args.begin(), args.end());
    return SpawnAndWait(words);
  }

 private:
  TempDir dir_;
};

// A suite that runs one shipped example job (`Job::kScript`, a file of
// examples/) once into a folder of its own; each of its tests starts only
// when the job ended with 0.
template <typename Job>
class ExampleJobSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    out_ = new TempDir();
    code_ = RunJobScript({RepoDir() + "/examples/" + Job::kScript, out_->path()});
  }
  static void TearDownTestSuite() {
    delete out_;
    out_ = nullptr;
  }
  void SetUp() override {
    ASSERT_EQ(code_, 0) << "the job failed; its logs are in " << out_->path();
  }
  static inline TempDir* out_ = nullptr;
  static inline int code_ = -1;
};

}  // namespace korvel_test

#endif  // KORVEL_APP_SHELL_TESTS_STARTUP_FIXTURE_H
