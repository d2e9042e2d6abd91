#include "ngkernel/model_foundation/base_mechanisms/io/env_utils.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ngkernel/model_foundation/base_mechanisms/io/model_base_exception.h"
#include "testsupport/kernel_installation.h"

using korvel_test::KernelInstallation;
using korvel_test::ScopedEnv;
using NSModelFoundation::EnvUtils;
using NSModelFoundation::ModelBaseException;

namespace KORVEL_UNITY_ID {

// The converted text, or "error <number> <text>".
std::string Outcome(const std::function<std::string()>& f) {
  try {
    return f();
  } catch (const ModelBaseException& e) {
    return "error " + std::to_string(e.getErrorNum()) + " " + e.getAddInfo();
  }
}

TEST(EnvUtils, DollarReferencesBecomePercentReferences) {
  KernelInstallation installation;
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"$HOME/data/$PROJECT.tri", "%HOME%/data/%PROJECT.tri%"},
      {"$A$B", "%A%%B%"},
      {"$A$B/c", "%A%%B%/c"},
      {"plain/name.tri", "plain/name.tri"},
      {"50%% done", "50%% done"},
      {"x/$V", "x/%V%"},
      {"$", "error 70 "},
      {"abc$", "error 70 "},
      {"$/x", "error 70 "},
      {"$A$$", "error 70 "},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Outcome([&] { return EnvUtils::convertDollarVariables(c.in); }), c.out) << c.in;
}

TEST(EnvUtils, PercentReferencesExpand) {
  KernelInstallation installation;
  ScopedEnv a("KORVEL_TEST_A", std::string("alpha"));
  ScopedEnv b("KORVEL_TEST_B", std::string("beta"));
  ScopedEnv ref("KORVEL_TEST_REF", std::string("%KORVEL_TEST_A%/x"));
  ScopedEnv self("KORVEL_TEST_SELF", std::string("<%KORVEL_TEST_SELF%>"));
  ScopedEnv unset("KORVEL_TEST_UNSET", std::nullopt);
  struct Case {
    const char* in;
    bool recursive;
    const char* out;
  } cases[] = {
      {"no references", false, "no references"},
      {"50%% done", false, "50% done"},
      {"%KORVEL_TEST_A%%KORVEL_TEST_B%", false, "alphabeta"},
      {"/d/%KORVEL_TEST_A%/f.tri", true, "/d/alpha/f.tri"},
      {"%KORVEL_TEST_REF%", false, "%KORVEL_TEST_A%/x"},
      {"%KORVEL_TEST_REF%", true, "alpha/x"},
      {"50%% done", true, "error 70 "},  // the second pass sees a lone "%"
      {"%KORVEL_TEST_A", false, "error 70 "},
      {"%KORVEL_TEST_UNSET%", false, "error 70 KORVEL_TEST_UNSET"},
      {"%KORVEL_TEST_SELF%", false, "<%KORVEL_TEST_SELF%>"},
      {"%KORVEL_TEST_SELF%", true, "error 70 "},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Outcome([&] { return EnvUtils::expandEnvironmentVariables(c.in, c.recursive); }),
              c.out)
        << c.in;

  // The three steps in the order the flat interface uses them.
  EXPECT_EQ(EnvUtils::toBackslashPath(EnvUtils::expandEnvironmentVariables(
                EnvUtils::convertDollarVariables("$KORVEL_TEST_A/$KORVEL_TEST_B"), true)),
            "alpha\\beta");
}

}  // namespace KORVEL_UNITY_ID
