/*
 * Checks the environment functions against real process variables. A call's return value is tested
 * first, then the detail code behind it through GetBSXresult, which has to be read before the next
 * call can change it. ScopedEnv objects set or unset the variables a case depends on, so their
 * block scopes decide which value the next read sees.
 */
#include "base/env.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "testsupport/scoped_env.h"

namespace KORVEL_UNITY_ID {

using korvel_test::ScopedEnv;

TEST(Env, GetCopiesOrCutsTheValue) {
  ScopedEnv var("KORVEL_TEST_VALUE", std::string(50, 'v'));
  char buf[64];
  EXPECT_EQ(EnvGet("KORVEL_TEST_VALUE", buf, sizeof buf), 0);
  EXPECT_EQ(std::string(buf), std::string(50, 'v'));
  // Ten of the 50 characters plus the terminating zero fill the 11 bytes. A cut value returns -1
  // just as a missing one does, so GetBSXresult has to tell them apart.
  char small[11] = "junk";
  EXPECT_EQ(EnvGet("KORVEL_TEST_VALUE", small, sizeof small), -1);
  EXPECT_EQ(GetBSXresult(), ENV_W_TRUNCATED);
  EXPECT_EQ(std::string(small), std::string(10, 'v'));
  EXPECT_EQ(BsxUtil_EnvIsSet("KORVEL_TEST_VALUE"), 1);  // longer than its 40 characters

  // Names are case-sensitive.
  EXPECT_EQ(EnvGet("korvel_test_value", small, sizeof small), -1);
  EXPECT_EQ(GetBSXresult(), ENV_E_NOTFOUND);
  // small held ten characters from the cut read, so the empty string shows that EnvGet clears the
  // buffer when the variable is missing.
  EXPECT_STREQ(small, "");
  EXPECT_EQ(BsxUtil_EnvIsSet("korvel_test_value"), 0);

  ScopedEnv empty("KORVEL_TEST_EMPTY", "");
  EXPECT_EQ(EnvGet("KORVEL_TEST_EMPTY", buf, sizeof buf), 0);  // empty counts as set
  EXPECT_EQ(EnvGet("KORVEL_TEST_EMPTY", buf, 0), -1);
  EXPECT_EQ(GetBSXresult(), ENV_E_PARAM);
}

TEST(Env, SetReplaceAndDelete) {
  ScopedEnv restore("KORVEL_TEST_SET", std::nullopt);
  EXPECT_EQ(EnvSet("KORVEL_TEST_SET", "one"), 0);
  EXPECT_STREQ(std::getenv("KORVEL_TEST_SET"), "one");
  EXPECT_EQ(EnvSet("KORVEL_TEST_SET", "two=2"), 0);  // the first string is released
  EXPECT_STREQ(std::getenv("KORVEL_TEST_SET"), "two=2");
  // A null value stores an empty string and does not remove the variable; removal is left to
  // EnvDelete.
  EXPECT_EQ(EnvSetExt("KORVEL_TEST_SET", nullptr), 0);
  EXPECT_STREQ(std::getenv("KORVEL_TEST_SET"), "");
  EXPECT_EQ(EnvDelete("KORVEL_TEST_SET"), 0);
  EXPECT_EQ(std::getenv("KORVEL_TEST_SET"), nullptr);
  EXPECT_EQ(EnvDelete("KORVEL_TEST_SET"), -1);
  EXPECT_EQ(GetBSXresult(), ENV_E_NOTFOUND);

  // A name with "=" would set another variable: refused.
  EXPECT_EQ(EnvSet("KORVEL_TEST_SET=X", "y"), -1);
  EXPECT_EQ(GetBSXresult(), ENV_E_PARAM);
  EXPECT_EQ(std::getenv("KORVEL_TEST_SET"), nullptr);
  EXPECT_EQ(EnvSet("", "y"), -1);

  // Variables set by others can be deleted too.
  ScopedEnv other("KORVEL_TEST_OTHER", "x");
  EXPECT_EQ(EnvDelete("KORVEL_TEST_OTHER"), 0);
  EXPECT_EQ(std::getenv("KORVEL_TEST_OTHER"), nullptr);
}

TEST(Env, FallbacksForVariablesOfTheOriginalPlatform) {
  char buf[256];
  ScopedEnv temp("TEMP", std::nullopt);
  {
    ScopedEnv tmpdir("TMPDIR", "/var/tmp/k");
    EXPECT_EQ(EnvGet("TEMP", buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "/var/tmp/k");
  }
  {
    ScopedEnv tmpdir("TMPDIR", std::nullopt);
    EXPECT_EQ(EnvGet("TEMP", buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "/tmp");
  }
  {
    ScopedEnv set_temp("TEMP", "/scratch");
    EXPECT_EQ(EnvGet("TEMP", buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "/scratch");
  }
  ScopedEnv home("HOME", "/home/k");
  ScopedEnv profile("USERPROFILE", std::nullopt);
  ScopedEnv drive("HOMEDRIVE", std::nullopt);
  ScopedEnv path("HOMEPATH", std::nullopt);
  EXPECT_EQ(EnvGet("USERPROFILE", buf, sizeof buf), 0);
  EXPECT_STREQ(buf, "/home/k");
  std::string joined;
  EXPECT_EQ(EnvGet("HOMEDRIVE", buf, sizeof buf), 0);
  joined = buf;
  EXPECT_EQ(EnvGet("HOMEPATH", buf, sizeof buf), 0);
  joined += buf;
  EXPECT_EQ(joined, "/home/k");
  // The portable reader takes names literally.
  EXPECT_EQ(Env_UNIXGet("USERPROFILE", buf, sizeof buf), -1);
  EXPECT_EQ(GetBSXresult(), ENV_E_NOTFOUND);
  EXPECT_STREQ(buf, "/home/k");  // not emptied first
}

}  // namespace KORVEL_UNITY_ID
