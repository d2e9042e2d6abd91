/*
 * Checks the memory functions in their plain mode and in their tracking mode. The plain tests call
 * them directly and read the outcome from the return value, the caller's pointer variable and
 * GetBSXresult(). For tracking, a parent test passes a settings text to RunChild, which starts
 * this program again with one MemoryTrackingChild test selected; the child provokes the errors and
 * the parent searches its standard error for the reports. Child and parent tests therefore belong
 * together by scenario name, and the line numbers, file names and sizes in one are expected by the
 * other.
 */
#include "base/memory.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/dbg.h"
#include "testsupport/scoped_env.h"

// POSIX leaves the declaration of environ to the program; RunChild passes it on so that the child
// gets the settings made there.
extern char** environ;

namespace KORVEL_UNITY_ID {

TEST(Memory, AllocRefusesBadSizes) {
  const std::size_t bad[] = {0, kMemMaxSize + 1, static_cast<std::size_t>(-1)};
  for (std::size_t size : bad) {
    // Clears the code left by the previous round, so the first check proves that this call set it.
    SetBSXresult(BSX_NORMAL);
    EXPECT_EQ(MemAllocF2(size, __FILE__, __LINE__), nullptr) << size;
    EXPECT_EQ(GetBSXresult(), MEM_E_BADSIZE);
    EXPECT_EQ(MemAlloc0F2(size, __FILE__, __LINE__), nullptr);
    EXPECT_EQ(GetBSXresult(), MEM_E_BADSIZE);
    void* p = nullptr;
    EXPECT_EQ(MemReAllocF2(&p, size, __FILE__, __LINE__), nullptr);
    EXPECT_EQ(GetBSXresult(), MEM_E_BADSIZE);
  }
  void* largest = MemAllocF2(kMemMaxSize, __FILE__, __LINE__);  // the limit itself is accepted
  EXPECT_NE(largest, nullptr);
  // Success also sets the code, replacing the MEM_E_BADSIZE left by the loop.
  EXPECT_EQ(GetBSXresult(), BSX_NORMAL);
  MemFreeF2(&largest, __FILE__, __LINE__);
}

TEST(Memory, AllocZeroedAndAligned) {
  auto* p = static_cast<unsigned char*>(MemAlloc0F2(100, __FILE__, __LINE__));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(GetBSXresult(), BSX_NORMAL);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 16, 0u);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(p[i], 0) << i;
  MemFreeF2(&p, __FILE__, __LINE__);
  EXPECT_EQ(p, nullptr);
}

TEST(Memory, FreeNullsVariableAndAcceptsNull) {
  char* p = static_cast<char*>(MemAllocF2(8, __FILE__, __LINE__));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(MemFreeF2(&p, __FILE__, __LINE__), 0);
  EXPECT_EQ(p, nullptr);
  // A stale error code shows that freeing a null variable sets the result to normal.
  SetBSXresult(MEM_E_NOMEM);
  EXPECT_EQ(MemFreeF(&p), 0);  // a null variable stays null
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(GetBSXresult(), BSX_NORMAL);
}

TEST(Memory, ReAllocOfNullMovesAndKeepsContentWhenGrowing) {
  char* var = nullptr;
  // The returned pointer is the one to use from here on. When the block is new or has moved, the
  // passed variable is set to null and the code is MEM_I_MOVE; when it stays in place, the
  // variable keeps its value and the code is BSX_NORMAL. Callers must therefore store the result
  // themselves, as var = p does below.
  char* p = MemReAllocF2(&var, 4, __FILE__, __LINE__);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(var, nullptr);
  EXPECT_EQ(GetBSXresult(), MEM_I_MOVE);
  std::memcpy(p, "abc", 4);
  var = p;
  // Grow far enough that the heap has to move the block.
  char* q = MemReAllocF2(&var, 1 << 20, __FILE__, __LINE__);
  ASSERT_NE(q, nullptr);
  // Whether the heap moves the block is its own decision, so both outcomes are accepted, each with
  // its matching variable and code.
  if (q != p) {
    EXPECT_EQ(var, nullptr);
    EXPECT_EQ(GetBSXresult(), MEM_I_MOVE);
  } else {
    EXPECT_EQ(var, p);
    EXPECT_EQ(GetBSXresult(), BSX_NORMAL);
  }
  EXPECT_STREQ(q, "abc");
  var = q;
  MemFreeF2(&var, __FILE__, __LINE__);
}

TEST(Memory, CopyFillCompare) {
  char buf[8] = "abcdef";
  EXPECT_EQ(MemCopy(buf + 1, buf, 5), 0);  // overlapping move
  EXPECT_STREQ(buf, "aabcde");
  EXPECT_EQ(MemCopy(buf, "x", 0), -1);
  EXPECT_EQ(GetBSXresult(), MEM_E_BADSIZE);

  // The value must fit a byte, so 256 is the first one refused.
  EXPECT_EQ(MemFill(buf, 256, 3), -1);  // value tested before the valid length
  EXPECT_EQ(GetBSXresult(), MEM_E_BADVALUE);
  EXPECT_EQ(MemFill(buf, 'z', 0), -1);
  EXPECT_EQ(GetBSXresult(), MEM_E_BADSIZE);
  EXPECT_EQ(MemFill(buf, 'z', 2), 0);
  EXPECT_STREQ(buf, "zzbcde");

  // The result is reduced to 1, 0 or -1; here 'b' (0x62) is above 'Z' (0x5A).
  EXPECT_EQ(MemCompare("ab", "aZ", 2), 1);
  EXPECT_EQ(MemCompare("a\x80", "a\x7f", 2), 1);  // bytes compare unsigned
  EXPECT_EQ(MemCompare("aZ", "ab", 2), -1);
  EXPECT_EQ(MemCompare("ab", "ab", 2), 0);
  EXPECT_EQ(GetBSXresult(), BSX_NORMAL);
  // A zero length returns 0 just like equal blocks, so the code has to be read to tell them apart.
  EXPECT_EQ(MemCompare("ab", "aZ", 0), 0);
  EXPECT_EQ(GetBSXresult(), MEM_E_BADSIZE);
}

}  // namespace KORVEL_UNITY_ID

// ---- Tracking mode ----
//
// The mode is fixed for the life of a process on its first allocation, so
// each scenario runs in a child process of this test program, started with
// BSXMEMDEBUGINI naming a fixture.  The child checks what it can itself; the
// parent checks the reports on the child's standard error.

namespace KORVEL_UNITY_ID {

using korvel_test::ScopedEnv;
using korvel_test::TempDir;

const char* ChildScenario() {
  // The variable is set by RunChild. In an ordinary run the name is empty and the child scenarios
  // skip themselves.
  const char* s = std::getenv("KORVEL_MEM_CHILD");
  return s ? s : "";
}

struct ChildResult {
  // Stays -1 if the child could not be started or did not exit normally, for example when a signal
  // ended it.
  int status = -1;
  std::string err;
};

// Runs one child scenario with the given settings text and waits for it. The variables must be set
// before the spawn, because the child takes its environment from environ at that moment.
ChildResult RunChild(const std::string& scenario, const std::string& ini) {
  TempDir dir;
  ScopedEnv settings("BSXMEMDEBUGINI", dir.write("memdebug.ini", ini));
  ScopedEnv child("KORVEL_MEM_CHILD", scenario);
  const std::string err_file = dir.file("stderr.txt");
  const std::string filter = "--gtest_filter=MemoryTrackingChild." + scenario;
  // The first entry is a program name that the Always fixture's pattern korvelbase_tes?s matches.
  const char* argv[] = {"korvelbase_tests", filter.c_str(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Standard output is dropped, so the child's test results reach the parent through the exit
  // status; its standard error goes to a file for the text checks.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  ChildResult result;
  pid_t pid = 0;
  // /proc/self/exe is the running test program itself, so no path has to be known. posix_spawn
  // returns an error number instead of setting errno, hence the test for 0.
  if (posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, const_cast<char**>(argv), environ) ==
      0) {
    int status = 0;
    waitpid(pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  // Read after waitpid(), when the child has written all its reports.
  result.err = TempDir::read(err_file);
  return result;
}

std::string Hex(const void* p) {
  char buf[32];
  // Prints at least eight upper-case digits, the form the reports use for addresses: 0x1A2B
  // becomes 00001A2B.
  std::snprintf(buf, sizeof buf, "%08jX",
                static_cast<std::uintmax_t>(reinterpret_cast<std::uintptr_t>(p)));
  return buf;
}

// Child scenarios: skipped unless started by the tests below.
TEST(MemoryTrackingChild, Never) {
  if (std::string(ChildScenario()) != "Never") GTEST_SKIP() << "runs as a child process";
  // The range includes levels 35 and 36, which the parent's fixture assigns to the call trace and
  // the statistic.
  DbgSetDebugLevel("0-40");
  auto* a = static_cast<unsigned char*>(MemAllocF2(8, "src/alpha.cpp", 11));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(a) % 16, 0u);
  // 0xAB is 171, the FillPattern of the fixture.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(a[i], 0xAB);  // the fill pattern
  // The parent cannot know the addresses in advance, so the child prints them for it to look up.
  std::fprintf(stderr, "A=%s\n", Hex(a).c_str());
  a[8] = 'X';  // one byte behind the block
  MemFreeF2(&a, "src/alpha.cpp", 12);
  EXPECT_EQ(a, nullptr);  // nulled, but the damaged block stays allocated

  char* b = static_cast<char*>(MemAllocF2(16, "beta.cpp", 20));
  // MemFreeF2 nulls the variable it is given, so a second free needs this copy of the address.
  char* b2 = b;
  std::fprintf(stderr, "B=%s\n", Hex(b).c_str());
  MemFreeF2(&b, "beta.cpp", 21);
  EXPECT_EQ(GetBSXresult(), BSX_NORMAL);
  MemFreeF2(&b2, "beta.cpp", 22);
  EXPECT_EQ(GetBSXresult(), MEM_E_MULTIFREE);

  void* none = nullptr;
  MemFreeF2(&none, "gamma.cpp", 30);
  // Freeing a null variable is an error while tracking, unlike in plain mode.
  EXPECT_EQ(GetBSXresult(), MEM_E_ALLOC);

  // Five bytes match ReportBlockSize = 5-5, so these calls appear in the call trace, unlike the
  // blocks of 8 and 16 bytes.
  char* t = static_cast<char*>(MemAllocF2(5, "delta.cpp", 40));
  std::memcpy(t, "abcd", 5);
  char* moved = MemReAllocF2(&t, 5, "delta.cpp", 41);  // always a new block under Never
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(t, nullptr);
  EXPECT_EQ(GetBSXresult(), MEM_I_MOVE);
  EXPECT_STREQ(moved, "abcd");
  MemStatistic();
  MemFinish();
}

TEST(MemoryTrackingChild, Always) {
  if (std::string(ChildScenario()) != "Always") GTEST_SKIP() << "runs as a child process";
  DbgSetDebugLevel("0");
  auto* a = static_cast<unsigned char*>(MemAllocF2(4, "a.cpp", 1));
  a[-1] = 0;                            // the guard word in front of the block
  void* b = MemAllocF2(4, "a.cpp", 2);  // checks every block (interval 1)
  std::memcpy(b, "xyz", 4);
  // The copy lets the reallocation null var while b keeps its value.
  void* var = b;
  auto* grown = static_cast<unsigned char*>(MemReAllocF2(&var, 64, "a.cpp", 3));
  ASSERT_NE(grown, nullptr);
  EXPECT_STREQ(reinterpret_cast<char*>(grown), "xyz");
  // The first four bytes hold "xyz" and its zero; 0x5A is the fixture's FillPattern of 90.
  for (int i = 4; i < 64; ++i) EXPECT_EQ(grown[i], 0x5A) << i;  // the grown part is filled

  // A block from the plain heap is adopted by reallocation and then tracked.
  void* foreign = std::malloc(8);
  std::memcpy(foreign, "foreign", 8);
  void* adopted = MemReAllocF2(&foreign, 16, "a.cpp", 4);
  ASSERT_NE(adopted, nullptr);
  EXPECT_STREQ(static_cast<char*>(adopted), "foreign");
  MemFreeF2(&adopted, "a.cpp", 5);
  EXPECT_EQ(GetBSXresult(), BSX_NORMAL);
  MemFreeF2(&grown, "a.cpp", 6);
  MemFreeF2(&a, "a.cpp", 7);  // reported again, released under Always
  EXPECT_EQ(GetBSXresult(), BSX_NORMAL);
  MemStatistic();
}

// The mode is decided again after a restart, from the settings file the
// variable names then; never while a tracked block is live.
TEST(MemoryTrackingChild, Restart) {
  if (std::string(ChildScenario()) != "Restart") GTEST_SKIP() << "runs as a child process";
  // This first allocation makes the library read the settings and fix the mode.
  auto* a = static_cast<unsigned char*>(MemAllocF2(8, "r.cpp", 1));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a[0], 0xAB);
  EXPECT_EQ(MemRestartMode(), -1);
  EXPECT_EQ(GetBSXresult(), MEM_E_ALLOC);
  MemFreeF2(&a, "r.cpp", 2);
  EXPECT_EQ(MemRestartMode(), 0);
  const std::string first = std::getenv("BSXMEMDEBUGINI");
  // Puts the second settings file beside the first by cutting the path at its last slash.
  const std::string second = first.substr(0, first.rfind('/')) + "/second.ini";
  FILE* f = std::fopen(second.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs("[Settings]\nPrograms = *\nFillPattern = 205\n", f);
  std::fclose(f);
  // Must be set before the next allocation, which decides the mode anew. The pattern 205 is 0xCD,
  // so the loop below proves that the second file was read.
  ScopedEnv settings("BSXMEMDEBUGINI", second);
  auto* b = static_cast<unsigned char*>(MemAllocF2(8, "r.cpp", 3));
  ASSERT_NE(b, nullptr);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(b[i], 0xCD) << i;
  MemFreeF2(&b, "r.cpp", 4);
  EXPECT_EQ(MemRestartMode(), 0);
}

TEST(MemoryTrackingChild, Off) {
  if (std::string(ChildScenario()) != "Off") GTEST_SKIP() << "runs as a child process";
  // The same level as in the Never scenario, so the silence the parent expects does not come from
  // a lower level.
  DbgSetDebugLevel("0-40");
  void* none = nullptr;
  MemFreeF2(&none, "x.cpp", 1);
  EXPECT_EQ(GetBSXresult(), BSX_NORMAL);
  MemStatistic();
}

TEST(MemoryTracking, RestartReadsTheSettingsAgain) {
  ChildResult r = RunChild("Restart", "[Settings]\nPrograms = *\nFillPattern = 171\n");
  EXPECT_EQ(r.status, 0) << r.err;
}

TEST(MemoryTracking, NeverPolicyReportsOverwriteAndDoubleFree) {
  ChildResult r = RunChild("Never",
                           "[Settings]\n"
                           "Programs = *\n"
                           "RealyFree = never\n"
                           "FillPattern = 171\n"
                           "[Call Trace]\n"
                           "ReportBlockSize = 5-5\n"
                           "PrintLevel = 35\n"
                           "[Statistic Report]\n"
                           "PrintLevel = 36\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string& e = r.err;
  std::size_t a_at = e.find("A="), b_at = e.find("B=");
  ASSERT_NE(a_at, std::string::npos);
  ASSERT_NE(b_at, std::string::npos);
  // The address runs from behind the two characters "A=" to the end of the line.
  std::string a = e.substr(a_at + 2, e.find('\n', a_at) - a_at - 2);
  std::string b = e.substr(b_at + 2, e.find('\n', b_at) - b_at - 2);
  auto has = [&](const std::string& text) { return e.find(text) != std::string::npos; };
  EXPECT_TRUE(has("MemTest failed for " + a + " (size 8)")) << e;
  EXPECT_TRUE(has("Alloc in (  11,alpha.cpp) (Called in (  12,alpha.cpp))")) << e;
  EXPECT_TRUE(has("MemFree: " + b + " not found (  22,beta.cpp)")) << e;
  EXPECT_TRUE(has("Ptr " + b + " already freed in (  21,beta.cpp)")) << e;
  EXPECT_TRUE(has("MemFree: 00000000 not found (  30,gamma.cpp)")) << e;
  EXPECT_TRUE(has(" = MemAlloc( 5) (  40,delta.cpp)")) << e;
  EXPECT_TRUE(has(" = MemReAlloc( ")) << e;
  EXPECT_TRUE(has(" 35 ")) << "traces at their print level\n" << e;
  EXPECT_TRUE(has("Currently Allocated:")) << e;
  EXPECT_TRUE(has("        8 Bytes at " + a + ", allocated in (  11,alpha.cpp)")) << e;
  // Three MemAllocF2 calls and one reallocation make four. The peak is 8 + 16 = 24 bytes; at the
  // end the damaged 8 and the moved 5 remain, 13 bytes in 2 blocks.
  EXPECT_TRUE(has("Alloc 4 times called, max. 24 Bytes allocated")) << e;
  EXPECT_TRUE(has("Now: 13 Bytes in 2 Blocks")) << e;
}

TEST(MemoryTracking, AlwaysPolicyChecksEveryBlockAndAdoptsForeignBlocks) {
  ChildResult r = RunChild("Always",
                           "[Settings]\n"
                           "Programs=korvelbase_tes?s\n"
                           "CheckAlways=1\n"
                           "FillPattern=90\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("(Called in (   2,a.cpp))"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("(Called in (   7,a.cpp))"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("not found"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("Currently Allocated"), std::string::npos) << "statistic level is off";
}

TEST(MemoryTracking, OffUnlessTheProgramIsListed) {
  ChildResult r = RunChild("Off", "[Settings]\nPrograms=other*\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("MemFree"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("Currently Allocated"), std::string::npos) << r.err;
}

}  // namespace KORVEL_UNITY_ID
