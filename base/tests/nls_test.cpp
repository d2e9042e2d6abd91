#include "base/nls.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <string>

#include "base/sanitizer.h"
#include "base/str.h"
#include "testsupport/scoped_env.h"

#if KORVEL_ASAN
#include <sanitizer/lsan_interface.h>
#endif

extern char** environ;

namespace KORVEL_UNITY_ID {

using korvel_test::ScopedEnv;
using korvel_test::TempDir;

std::string Item(int item) {
  char buf[64] = "junk";
  NlsGetSValue(item, buf, sizeof buf);
  return buf;
}

// Compiles the locale `name` (for example "de_DE") with localedef into dir;
// false when the tool or the locale sources are missing.
bool CompileLocale(const std::string& dir, const std::string& name) {
  std::string out = dir + "/" + name + ".UTF-8";
  const char* argv[] = {"localedef", "-i", name.c_str(), "-f", "UTF-8", out.c_str(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, "localedef", &actions, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  struct stat st;
  return stat((out + "/LC_NUMERIC").c_str(), &st) == 0;
}

// NlsInitialize under LOCPATH: the C library's newlocale keeps its copy of
// the path list, which the leak checker would blame on the test.
void InitializeWithLocpath() {
#if KORVEL_ASAN
  __lsan::ScopedDisabler disabler;
#endif
  NlsInitialize();
}

class NlsTest : public testing::Test {
 protected:
  ~NlsTest() override {
    // Leave the settings of the surrounding environment behind.
    NlsInitialize();
  }
};

TEST_F(NlsTest, LanguageTableFollowsTheLocale) {
  struct {
    const char* lang;
    const char* january;
    const char* code;
  } cases[] = {
      {"en_US.UTF-8", "January", "enu"}, {"fr_FR.UTF-8", "Januar", "deu"},
      {"pl_PL.UTF-8", "Styczeń", "plk"}, {"de_DE", "Januar", "deu"},
      {"C", "January", "enu"},           {"", "Januar", "deu"},
  };
  ScopedEnv lc_all("LC_ALL", std::nullopt);
  ScopedEnv lc_messages("LC_MESSAGES", std::nullopt);
  for (const auto& c : cases) {
    ScopedEnv lang("LANG", c.lang);
    NlsInitialize();
    EXPECT_EQ(Item(204), c.january) << c.lang;
    EXPECT_EQ(Item(202), c.code) << c.lang;
  }
  ScopedEnv lang("LANG", "de_DE");
  ScopedEnv messages("LC_MESSAGES", "en_GB");  // more specific than LANG
  NlsInitialize();
  EXPECT_EQ(Item(204), "January");
  EXPECT_EQ(Item(249), "OK");
  EXPECT_EQ(Item(259), ".");  // no regional decimal setting: a full stop
}

TEST_F(NlsTest, ItemsAndErrors) {
  ScopedEnv lc_all("LC_ALL", "C");
  NlsInitialize();
  char buf[8] = "junk";
  EXPECT_EQ(NlsGetSValue(246, buf, sizeof buf), -1);
  EXPECT_EQ(GetBSXresult(), NLS_E_ITEM);
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(NlsGetSValue(261, buf, sizeof buf), -1);
  EXPECT_EQ(GetBSXresult(), NLS_E_ITEM);
  EXPECT_EQ(NlsGetSValue(204, buf, 0), -1);
  EXPECT_EQ(GetBSXresult(), BSX_E_DBG);
  EXPECT_EQ(NlsGetSValue(204, buf, 63001), -1);
  EXPECT_EQ(GetBSXresult(), BSX_E_DBG);
  EXPECT_EQ(NlsGetSValue(205, buf, 4), -1);  // February cut to 3
  EXPECT_EQ(GetBSXresult(), NLS_W_TRUNCATED);
  EXPECT_STREQ(buf, "Feb");
  EXPECT_EQ(Item(201), "Deutschland");  // the C locale names no country
  EXPECT_EQ(Item(228), "Sunday");
  EXPECT_EQ(Item(241), "Sa");
  EXPECT_EQ(Item(255), "%a %b %d %H:%M:%S %Y");
  int v = 0;
  EXPECT_EQ(NlsGetIValue(101, &v), 0);
  EXPECT_EQ(v, 49);
  EXPECT_EQ(NlsGetIValue(109, &v), -1);
  EXPECT_EQ(v, -1);
  EXPECT_EQ(GetBSXresult(), NLS_E_ITEM);
  EXPECT_EQ(NlsIsAscii(0xE4), 1);
  EXPECT_EQ(NlsIsDigit('7'), 1);
  EXPECT_EQ(NlsToUpper('a'), 'A');
}

// A regional decimal comma reaches the number texts; parsing reads both
// separators whatever the setting.
TEST_F(NlsTest, RegionalSettingsOfAGermanLocale) {
  TempDir dir;
  if (!CompileLocale(dir.path(), "de_DE")) GTEST_SKIP() << "localedef or de_DE sources missing";
  ScopedEnv locpath("LOCPATH", dir.path());
  ScopedEnv lc_all("LC_ALL", "de_DE.UTF-8");
  InitializeWithLocpath();
  ASSERT_NE(NlsUserLocale(), static_cast<locale_t>(0));
  EXPECT_EQ(Item(259), ",");
  EXPECT_EQ(Item(258), ".");
  EXPECT_EQ(Item(252), "%d.%m.%Y");
  EXPECT_EQ(Item(260), "€");
  EXPECT_EQ(Item(204), "Januar");
  int v = 0;
  NlsGetIValue(101, &v);
  EXPECT_EQ(v, 49);
  NlsGetIValue(102, &v);
  EXPECT_EQ(v, 1);  // day-month-year
  NlsGetIValue(103, &v);
  EXPECT_EQ(v, 3);  // symbol after the amount, with a blank
  NlsGetIValue(107, &v);
  EXPECT_EQ(v, 2);

  // Word sort of the locale, not byte order.
  EXPECT_EQ(StrCompare("a", "B", 0), -1);
  EXPECT_EQ(StrCompareI("\xC3\x84rger", "\xC3\xA4RGER", 0), 0);  // Ärger, äRGER

  char buf[16];
  EXPECT_EQ(StrFromDouble(buf, sizeof buf, 1.5, 1), 0);
  EXPECT_STREQ(buf, "1,5");
  EXPECT_EQ(StrFromDoubleDP(buf, sizeof buf, 1.5, 1), 0);
  EXPECT_STREQ(buf, "1.5");
  double d = 0;
  EXPECT_EQ(StrToDouble("1,5", &d), 0);
  EXPECT_EQ(d, 1.5);
  EXPECT_EQ(StrToDouble("1.5", &d), 0);
  EXPECT_EQ(d, 1.5);
}

}  // namespace KORVEL_UNITY_ID
