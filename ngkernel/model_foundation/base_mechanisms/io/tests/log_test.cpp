#include "ngkernel/model_foundation/base_mechanisms/io/log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "ngkernel/model_foundation/base_mechanisms/io/debug_object.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_base_exception.h"
#include "testsupport/kernel_installation.h"

namespace KORVEL_UNITY_ID {

using korvel_test::KernelInstallation;
using korvel_test::ScopedEnv;
using korvel_test::TempDir;
using NSModelFoundation::DebugObject;
using NSModelFoundation::Log;
using NSModelFoundation::logMessage;
using NSModelFoundation::ModelBaseException;

// An installation whose default level file is `defaults`.
class LevelFiles : public testing::Test {
 protected:
  void Start(const std::string& defaults) {
    dir_.write("model/DefaultLogLevels", defaults);
    installation_.emplace(
        dir_.write("korvelng.ini", "MODEL_DEFINITION \"" + dir_.path() + "/model\"\n"));
  }
  bool On(const std::string& level) {
    Log& log = Log::getInstance();
    return log.isEnabled(log.getLogLevelId(level));
  }
  TempDir dir_;
  std::optional<KernelInstallation> installation_;
};

TEST_F(LevelFiles, UserFileOverridesDefaultsAndLastPairWins) {
  Start(
      "FileAccess YES\nFailedFileAccess\tyes PosturePrediction 1\nLevelA YES LevelA 0\n"
      "Dangling");
  installation_->temp().write("LogLevels", "FileAccess NO\nLevelB 1\n");
  EXPECT_FALSE(On("FileAccess"));
  EXPECT_TRUE(On("FailedFileAccess"));
  EXPECT_TRUE(On("PosturePrediction"));
  EXPECT_FALSE(On("LevelA"));
  EXPECT_TRUE(On("LevelB"));
  EXPECT_FALSE(On("Dangling"));
  // The identifiers of levels registered at load are the log's.
  EXPECT_TRUE(Log::getInstance().isEnabled(NSModelFoundation::kLogFailedFileAccess.getId()));
  std::vector<std::string> levels = Log::getInstance().getLogLevels();
  EXPECT_NE(std::find(levels.begin(), levels.end(), "LevelB"), levels.end());
}

TEST_F(LevelFiles, InvalidSwitchFailsTheStartUntilMended) {
  Start("FileAccess Yes\n");
  try {
    Log::getInstance();
    FAIL() << "no error";
  } catch (const ModelBaseException& e) {
    EXPECT_EQ(e.getErrorNum(), 69);
  }
  // A failed start leaves no log file behind.
  std::string pid_file = installation_->temp().file("LogNG." + std::to_string(getpid()));
  EXPECT_EQ(access(pid_file.c_str(), F_OK), -1);
  dir_.write("model/DefaultLogLevels", "FileAccess YES\n");
  EXPECT_TRUE(On("FileAccess"));
}

TEST_F(LevelFiles, UserFileThatIsALinkIsIgnored) {
  Start("");
  std::string target = dir_.write("elsewhere", "Linked YES\n");
  ASSERT_EQ(symlink(target.c_str(), installation_->temp().file("LogLevels").c_str()), 0);
  EXPECT_FALSE(On("Linked"));
}

TEST_F(LevelFiles, WithoutTempTheFilesLieInTmpdir) {
  Start("");
  TempDir tmpdir;
  tmpdir.write("LogLevels", "FromTmpdir YES\n");
  ScopedEnv temp("TEMP", std::nullopt);
  ScopedEnv env("TMPDIR", tmpdir.path());
  EXPECT_TRUE(On("FromTmpdir"));
  EXPECT_EQ(Log::getInstance().getFileName(), tmpdir.file("LogNG." + std::to_string(getpid())));
  Log::reset();
}

TEST_F(LevelFiles, LogFileIsCreatedExclusivelyAndRemovedWhenUnused) {
  Start("FileAccess YES");
  std::string expected = installation_->temp().file("LogNG." + std::to_string(getpid()));
  Log& log = Log::getInstance();
  EXPECT_EQ(log.getFileName(), expected);
  struct stat st;
  ASSERT_EQ(stat(expected.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  Log::reset();
  EXPECT_EQ(access(expected.c_str(), F_OK), -1);  // nothing written

  // A file planted under the predictable name is neither used nor emptied.
  installation_->temp().write("LogNG." + std::to_string(getpid()), "planted");
  logMessage("FileAccess", "Opening file ", std::string("a.xml"), " for reading");
  logMessage("Unregistered", "never", 1);
  std::string name = Log::getInstance().getFileName();
  EXPECT_NE(name, expected);
  EXPECT_EQ(name.rfind(expected + ".", 0), 0u);
  EXPECT_EQ(TempDir::read(expected), "planted");
  EXPECT_EQ(TempDir::read(name), "Opening file a.xml for reading\n");
  Log::reset();
  EXPECT_EQ(TempDir::read(name), "Opening file a.xml for reading\n");  // written: it stays
}

TEST_F(LevelFiles, SetTargetAndSwitching) {
  Start("");
  Log& log = Log::getInstance();
  std::string first = installation_->temp().file("first.log");
  log.setTarget(first);
  log.enableLogLevel("FileAccess", true);
  logMessage("FileAccess", "one ", 1);
  log.setTarget(first);  // the same name: not emptied
  logMessage("FileAccess", "two ", 2.5);
  EXPECT_EQ(TempDir::read(first), "one 1\ntwo 2.5\n");

  std::string second = installation_->temp().file("second.log");
  log.setTarget(second);
  EXPECT_EQ(TempDir::read(first), "one 1\ntwo 2.5\n");
  EXPECT_EQ(TempDir::read(second), "");
  std::string third = installation_->temp().file("third.log");
  log.setTarget(third);  // nothing went to the second: it is removed
  EXPECT_EQ(access(second.c_str(), F_OK), -1);

  log.enableLogLevel("FileAccess", false);
  logMessage("FileAccess", "off", "");
  EXPECT_EQ(TempDir::read(third), "");
  try {
    log.enableLogLevel("NoSuchLevel", true);
    FAIL() << "no error";
  } catch (const ModelBaseException& e) {
    EXPECT_EQ(e.getErrorNum(), 69);
  }
  EXPECT_EQ(log.registerLogLevel("FileAccess"), NSModelFoundation::kLogFileAccess.getId());
}

TEST(DebugObject, ClassFilterParsing) {
  struct Case {
    const char* text;
    std::list<std::string> names;
  } cases[] = {
      {"", {""}},
      {"*", {}},
      {"*Joint", {}},
      {"SimpleJoint | Log", {"SimpleJoint", "Log"}},
      {"A||B", {"A", "", "B"}},
      {"A|", {"A"}},
      {" A B |C", {"AB", "C"}},
  };
  for (const Case& c : cases) {
    DebugObject::setClassFilter(c.text);
    EXPECT_EQ(DebugObject::class_filter, c.names) << c.text;
  }
  ScopedEnv filter("KORVEL_TRACE_CLASS_FILTER", std::string("*"));
  ScopedEnv dump("KORVEL_DUMP_STACK_ON_EXCEPTION", std::string(""));
  DebugObject::class_filter = {"x"};
  DebugObject::ObjectCounter reread;
  EXPECT_TRUE(DebugObject::call_trace);
  EXPECT_TRUE(DebugObject::dump_call_stack_on_exception);
  EXPECT_TRUE(DebugObject::class_filter.empty());
}

TEST(DebugObject, StatisticsShowTheTwentyMostCalled) {
  DebugObject::PerfData data;
  for (int i = 0; i < 25; ++i) data.calls["r" + std::to_string(100 + i)] = 10 + i;
  data.calls["same_a"] = 40;
  data.calls["same_b"] = 40;
  std::ostringstream out;
  data.dump(out);
  std::istringstream lines(out.str());
  std::string line;
  std::vector<std::string> all;
  while (std::getline(lines, line)) all.push_back(line);
  ASSERT_EQ(all.size(), 22u);
  EXPECT_EQ(all[0], "Top 20 called routines");
  EXPECT_EQ(all[1], "Routine" + std::string(40, ' ') + "Calls");
  EXPECT_EQ(all[2], "same_b" + std::string(10, ' ') + "40");
  EXPECT_EQ(all[3], "same_a" + std::string(10, ' ') + "40");
  EXPECT_EQ(all[4], "r124" + std::string(10, ' ') + "34");
  EXPECT_EQ(all[21], "r107" + std::string(10, ' ') + "17");
}

}  // namespace KORVEL_UNITY_ID
