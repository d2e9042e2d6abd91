/*
 * Checks the queries about the host (directories, names, IDs), the byte swapping, the delay and
 * the loading of shared libraries. Most calls return 0 or -1, and GetBSXresult then tells the
 * reason, so the tests read it right after the failing call. The directory tests set the
 * environment through ScopedEnv objects whose scope encloses the calls. Some expectations hold
 * only on a little-endian Linux system.
 */
#include "base/host.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>

#include "base/shlib.h"
#include "testsupport/scoped_env.h"

namespace KORVEL_UNITY_ID {

using korvel_test::ScopedEnv;

TEST(BaseGetTmpDir, FallsBackFromTempToTmpdirToTmp) {
  char buf[64];
  {
    // Both variables are controlled in every block, because a value inherited from the caller's
    // environment would change the result.
    ScopedEnv temp("TEMP", std::nullopt), tmpdir("TMPDIR", std::nullopt);
    ASSERT_EQ(BaseGetTmpDir(buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "/tmp/");
  }
  {
    ScopedEnv temp("TEMP", std::nullopt), tmpdir("TMPDIR", "/var/tmp");
    ASSERT_EQ(BaseGetTmpDir(buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "/var/tmp/");
  }
  {
    ScopedEnv temp("TEMP", "/x/y/"), tmpdir("TMPDIR", "/var/tmp");
    ASSERT_EQ(BaseGetTmpDir(buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "/x/y/");  // no second separator
    // Four bytes hold three characters and the terminator. The call reports the truncation but
    // still leaves the shortened, terminated text "/x/". A size of 0 leaves no room even for the
    // terminator and counts as a wrong parameter.
    EXPECT_EQ(BaseGetTmpDir(buf, 4), -1);
    EXPECT_EQ(GetBSXresult(), BASE_W_TRUNCATED);
    EXPECT_STREQ(buf, "/x/");
    EXPECT_EQ(BaseGetTmpDir(buf, 0), -1);
    EXPECT_EQ(GetBSXresult(), BASE_E_PARAM);
  }
}

TEST(BaseGetHomeDir, HomeWithSeparator) {
  ScopedEnv home("HOME", "/home/someone");
  char buf[64];
  ASSERT_EQ(BaseGetHomeDir(buf, sizeof buf), 0);
  EXPECT_STREQ(buf, "/home/someone/");
  // The size is refused for its value alone; buf really has 64 bytes.
  EXPECT_EQ(BaseGetHomeDir(buf, 63001), -1);
  EXPECT_EQ(GetBSXresult(), BASE_E_PARAM);
}

TEST(HostInfo, NamesAndNumbers) {
  char buf[128];
  ASSERT_EQ(BaseGetUserName(buf, sizeof buf), 0);
  EXPECT_GT(std::strlen(buf), 0u);
  char cut[2];
  // Two bytes hold one character and the terminator, so a name of one character would fit and give
  // no truncation.
  if (std::strlen(buf) > 1) {
    EXPECT_EQ(BaseGetUserName(cut, sizeof cut), -1);
    EXPECT_EQ(GetBSXresult(), BASE_W_TRUNCATED);
    EXPECT_EQ(cut[0], buf[0]);
  }
  char host[128];
  gethostname(host, sizeof host);
  EXPECT_EQ(BaseGetNodeName(buf, sizeof buf), 0);
  // The node name ends after 98 characters at the latest, although buf has room for more.
  EXPECT_EQ(std::string(buf), std::string(host).substr(0, 98));
  EXPECT_EQ(BaseGetOSName(buf, sizeof buf), 0);
  EXPECT_EQ(std::string(buf).rfind("Linux ", 0), 0u);
  EXPECT_EQ(BaseGetNumberFormat(), 25);
  EXPECT_EQ(BaseGetProcessID(), getpid());
  // The argument selects the ID: 0 the real one, 1 the effective one. Other values such as 2 set
  // BASE_E_PARAM.
  EXPECT_EQ(BaseGetUserID(0), static_cast<int>(getuid()));
  EXPECT_EQ(BaseGetGroupID(1), static_cast<int>(getegid()));
  BaseGetUserID(2);
  EXPECT_EQ(GetBSXresult(), BASE_E_PARAM);
  // A host may have no node ID to report, so failure is accepted here. An ID that is reported must
  // be lowercase hexadecimal.
  if (BaseGetNodeID(buf, sizeof buf) == 0) {
    EXPECT_GT(std::strlen(buf), 0u);
    EXPECT_EQ(std::strspn(buf, "0123456789abcdef"), std::strlen(buf));
  }
}

TEST(ByteOrder, SwapsBytes) {
  EXPECT_EQ(BaseSwapIsNeeded(), 1);
  // The expected values have the bytes reversed, which is right only where the host stores the low
  // byte first.
  EXPECT_EQ(BaseNtoHs_f(0x1234), 0x3412);
  EXPECT_EQ(BaseHtoNs_f(0x3412), 0x1234);
  EXPECT_EQ(BaseNtoHl_f(0x12345678u), 0x78563412u);
  const std::uint16_t s[3] = {0x0102, 0xA0B0, 0x00FF};
  std::uint16_t sd[3];
  BaseHtoNsa(s, sd, 3);
  EXPECT_EQ(sd[1], 0xB0A0);
  // The zero byte must survive the swap: 0x00FF becomes 0xFF00.
  EXPECT_EQ(sd[2], 0xFF00);
  const std::uint32_t l[2] = {0x01020304u, 0xFF000000u};
  std::uint32_t ld[2];
  BaseNtoHla(l, ld, 2);
  EXPECT_EQ(ld[0], 0x04030201u);
  EXPECT_EQ(ld[1], 0x000000FFu);
}

TEST(BaseDelay, RoundsUpToOneSecondAndRefusesNegative) {
  EXPECT_EQ(BaseDelay(-1.0f), -1);
  EXPECT_EQ(GetBSXresult(), BASE_E_DELAY);
  // 3e9 seconds is more than a signed 32-bit integer can hold (2147483647) and is refused instead
  // of waited for.
  EXPECT_EQ(BaseDelay(3e9f), -1);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(BaseDelay(0.4f), 0);
  // 0.4 s has to wait a full second; the limit of 990 ms leaves a little slack for the clocks.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(990));
}

TEST(Shl, LoadFindUnload) {
  void* handle = nullptr;
  ASSERT_EQ(ShlLoadLibrary("libm.so.6", &handle), 0);
  void* address = nullptr;
  ASSERT_EQ(ShlFindSymbol(handle, "cos", 0, &address), 0);
  // The symbol comes back as a plain address, so the cast must match the real signature of cos.
  EXPECT_DOUBLE_EQ(reinterpret_cast<double (*)(double)>(address)(0.0), 1.0);
  EXPECT_EQ(ShlFindSymbol(handle, "no_such_symbol_here", 0, &address), -1);
  // A failed lookup clears the address, so the pointer to cos from the call before does not remain
  // in it.
  EXPECT_EQ(address, nullptr);
  EXPECT_EQ(GetBSXresult(), SHL_E_LOAD);
  EXPECT_EQ(ShlUnloadLibrary(&handle), 0);
  // Unloading clears the caller's handle, which is why the second call fails with SHL_E_UNLOAD
  // instead of closing the library twice.
  EXPECT_EQ(handle, nullptr);
  EXPECT_EQ(ShlUnloadLibrary(&handle), -1);
  EXPECT_EQ(GetBSXresult(), SHL_E_UNLOAD);
  EXPECT_EQ(ShlLoadLibrary("/nonexistent/libnothing.so", &handle), -1);
  EXPECT_EQ(GetBSXresult(), SHL_E_LOAD);
}

}  // namespace KORVEL_UNITY_ID
