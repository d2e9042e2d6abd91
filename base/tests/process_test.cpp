/*
 * Runs real programs such as sh, sleep and true to check how child processes are started, probed
 * and killed, how a command line is split into words, and how a program's name and directory are
 * found. The int that PrcSpawn and PrcSpawnCmd fill holds the exit code under PRC_WAIT and the
 * process id without it. Failing calls return -1, and the reason is read from GetBSXresult()
 * before another call is made. BaseGetMyName keeps its last successful result between calls, so
 * the order of the calls in its test matters.
 */
#include "base/process.h"

#include "base/host.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "testsupport/scoped_env.h"

namespace KORVEL_UNITY_ID {

using korvel_test::ScopedEnv;
using korvel_test::TempDir;

TEST(PrcSpawn, WaitGivesTheRealExitCode) {
  const char* ok[] = {"/bin/true", nullptr};
  // No assertion expects -7, so a call that left code unset would be noticed.
  int code = -7;
  ASSERT_EQ(PrcSpawn(ok, PRC_WAIT, &code), 0);
  EXPECT_EQ(code, 0);
  const char* three[] = {"sh", "-c", "exit 3", nullptr};
  ASSERT_EQ(PrcSpawn(three, PRC_WAIT, &code), 0);
  EXPECT_EQ(code, 3);
  const char* missing[] = {"/nonexistent/program", nullptr};
  EXPECT_EQ(PrcSpawn(missing, PRC_WAIT, &code), -1);
  EXPECT_EQ(GetBSXresult(), PROC_E_SPAWN);
  // The 3 from the previous run must not survive a failed start.
  EXPECT_EQ(code, -1);
  const char* none[] = {nullptr};
  EXPECT_EQ(PrcSpawn(none, 0, &code), -1);
}

TEST(PrcSpawn, LongArgumentsPassWholeOrAreRefused) {
  // Well beyond the 512 characters of the old command line.
  const std::string arg(5000, 'a');
  // The word after the script becomes $0 and arg becomes $1, so sh exits with 0 only if all 5000
  // characters arrived.
  const char* check[] = {"sh", "-c", "test ${#1} -eq 5000", "sh", arg.c_str(), nullptr};
  int code = -1;
  ASSERT_EQ(PrcSpawn(check, PRC_WAIT, &code), 0);
  EXPECT_EQ(code, 0);
  // One argument larger than the system passes: refused, not cut.
  const std::string huge(4 * 1024 * 1024, 'b');
  const char* too_big[] = {"/bin/true", huge.c_str(), nullptr};
  EXPECT_EQ(PrcSpawn(too_big, PRC_WAIT, &code), -1);
  EXPECT_EQ(GetBSXresult(), PROC_E_SPAWN);
}

TEST(PrcProcesses, ExistsAndKill) {
  const char* sleeper[] = {"sleep", "30", nullptr};
  int pid = -1;
  ASSERT_EQ(PrcSpawn(sleeper, 0, &pid), 0);
  ASSERT_GT(pid, 0);
  EXPECT_EQ(PrcExists(pid), 1);
  EXPECT_EQ(PrcKill(pid), 0);
  // There is no polling here: once PrcKill returns, the process must already count as gone.
  EXPECT_EQ(PrcExists(pid), 0);
  EXPECT_EQ(PrcKill(pid), 0);  // a finished process
  EXPECT_EQ(PrcKill(-5), -1);
  EXPECT_EQ(GetBSXresult(), PROC_E_BADPID);
  EXPECT_EQ(PrcKill(0), -1);  // never the whole process group
  EXPECT_EQ(PrcExists(0), 0);

  const char* quick[] = {"/bin/true", nullptr};
  ASSERT_EQ(PrcSpawn(quick, 0, &pid), 0);
  // Polls for at most 200 * 10 ms = 2 s. The test never waits for this child itself, so PrcExists
  // has to report an exited child as gone.
  for (int i = 0; i < 200 && PrcExists(pid); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(PrcExists(pid), 0);
}

TEST(PrcSpawnCmd, WordsQuotesAndExpansion) {
  TempDir dir;
  const std::string bin = dir.file("dir with blank");
  std::filesystem::create_directories(bin);
  const std::string prog = bin + "/exit-with";
  // The script exits with its first argument, so code 4 shows that the quoted path stayed one word
  // and that 4 arrived as a separate one.
  dir.write("dir with blank/exit-with", "#!/bin/sh\nexit \"$1\"\n");
  chmod(prog.c_str(), 0755);
  int code = -1;
  ASSERT_EQ(PrcSpawnCmd(("  \t\"" + prog + "\" 4").c_str(), PRC_WAIT, &code), 0);
  EXPECT_EQ(code, 4);
  ScopedEnv env("KORVEL_TEST_BIN", bin);
  ASSERT_EQ(PrcSpawnCmd("\"%KORVEL_TEST_BIN%/exit-with\" 5", PRC_WAIT, &code), 0);
  EXPECT_EQ(code, 5);
  ASSERT_EQ(PrcSpawnCmd("sh -c \"exit 6\"", PRC_WAIT, &code), 0);
  EXPECT_EQ(code, 6);

  std::string many = "/bin/true";
  for (int i = 0; i < 19; ++i) many += " w";
  EXPECT_EQ(PrcSpawnCmd(many.c_str(), PRC_WAIT, &code), -1);  // 20 words
  EXPECT_EQ(GetBSXresult(), PROC_E_SPAWN);
  // Only two words but 2010 characters, so the length is what gets this refused.
  EXPECT_EQ(PrcSpawnCmd(("/bin/true " + std::string(2000, 'x')).c_str(), PRC_WAIT, &code), -1);
  // An unset variable fails the call instead of expanding to nothing, which would leave /x.
  EXPECT_EQ(PrcSpawnCmd("%KORVEL_TEST_UNSET_BIN%/x", PRC_WAIT, &code), -1);
  EXPECT_EQ(PrcSpawnCmd("   ", PRC_WAIT, &code), -1);
}

TEST(PrcSplitCommandLine, GivesTheVectorPrcSpawnCmdStarts) {
  ScopedEnv env("KORVEL_TEST_BIN", std::string("/opt/x"));
  std::vector<std::string> argv;
  // A closing quote ends the word even without a blank after it, so "d e"f gives two words; an
  // unclosed quote runs to the end of the line.
  ASSERT_EQ(PrcSplitCommandLine(" \t\"%KORVEL_TEST_BIN%/a b\" c\t\"d e\"f \"unclosed", &argv), 0);
  EXPECT_EQ(argv, (std::vector<std::string>{"/opt/x/a b", "c", "d e", "f", "unclosed"}));
  EXPECT_EQ(PrcSplitCommandLine("\"\"", &argv), 0);  // an empty program word
  EXPECT_EQ(argv, std::vector<std::string>{""});
  for (const char* refused : {"", " \t ", "%KORVEL_TEST_UNSET_BIN%/x"}) {
    EXPECT_EQ(PrcSplitCommandLine(refused, &argv), -1) << refused;
    EXPECT_EQ(GetBSXresult(), PROC_E_SPAWN);
    // argv still held one empty word before the loop, so a refusal must clear it.
    EXPECT_TRUE(argv.empty());
  }
  EXPECT_EQ(PrcSplitCommandLine(nullptr, &argv), -1);
}

TEST(BaseGetMyName, RecordsNameAndDirectory) {
  char name[64], dir[512];
  ASSERT_EQ(BaseGetMyName("/bin/true", name, sizeof name, dir, sizeof dir), 0);
  EXPECT_STREQ(name, "true");
  EXPECT_STREQ(dir, "/bin/");
  // Found on PATH.
  TempDir tmp;
  const std::string prog = tmp.write("my-prog", "#!/bin/sh\n");
  chmod(prog.c_str(), 0755);
  // The first PATH entry does not exist, so the search has to go on to the second.
  ScopedEnv path("PATH", "/nonexistent:" + tmp.path());
  ASSERT_EQ(BaseGetMyName("my-prog", name, sizeof name, dir, sizeof dir), 0);
  EXPECT_STREQ(name, "my-prog");
  EXPECT_EQ(std::string(dir), tmp.path() + "/");
  // Not found: the earlier recording stays.
  EXPECT_EQ(BaseGetMyName("no-such-program-here", name, sizeof name, dir, sizeof dir), -1);
  EXPECT_EQ(GetBSXresult(), BASE_F_NOTFOUND);
  // A null program name reads back the recorded one.
  ASSERT_EQ(BaseGetMyName(nullptr, name, sizeof name, nullptr, 0), 0);
  EXPECT_STREQ(name, "my-prog");
  // Four bytes hold three characters and the terminating zero, hence "my-" along with the
  // truncation result.
  char small[4];
  EXPECT_EQ(BaseGetMyName(nullptr, small, sizeof small, nullptr, 0), -1);
  EXPECT_EQ(GetBSXresult(), BASE_W_TRUNCATED);
  EXPECT_STREQ(small, "my-");
  // In the current directory.
  char old[4096];
  ASSERT_NE(getcwd(old, sizeof old), nullptr);
  ASSERT_EQ(chdir(tmp.path().c_str()), 0);
  // With tmp off PATH, only the current directory can supply my-prog.
  ScopedEnv no_path("PATH", "/nonexistent");
  ASSERT_EQ(BaseGetMyName("my-prog", name, sizeof name, dir, sizeof dir), 0);
  char cwd[4096];
  getcwd(cwd, sizeof cwd);
  EXPECT_EQ(std::string(dir), std::string(cwd) + "/");
  // The working directory is shared by the whole test process, so later tests would inherit tmp.
  ASSERT_EQ(chdir(old), 0);
}

}  // namespace KORVEL_UNITY_ID
