// The environment set-up runs while the library loads, so every case runs
// in a child program started with an environment of its own.
#include "misc/env_setup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "misc/tests/misc_test_support.h"
#include "testsupport/scoped_env.h"

namespace KORVEL_UNITY_ID {

using korvel_test::ChildResult;
using korvel_test::RunChild;
using korvel_test::TempDir;

// Reads the number after the first "pid " in the child's output. Without that marker the result is
// -1, which no running process has. Digits must follow the marker, since std::stoi throws
// otherwise.
int PidOf(const ChildResult& r) {
  std::size_t at = r.out.find("pid ");
  return at == std::string::npos ? -1 : std::stoi(r.out.substr(at + 4));
}

TEST(EnvSetup, InstallationFileFromTheRoot) {
  const std::string root = korvel_test::SourceDir();
  // Only the root is given, so the set-up has to find runtime/korvel.ini below it. KORVEL_RT is
  // preset to show that a value from the user wins over the installation file.
  ChildResult r = RunChild({"env"}, {"KORVEL_ROOT=" + root, "KORVEL_RT=/mine"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  auto env = r.Environment();
  EXPECT_EQ(env["KORVEL_RT"], "/mine");  // set by the user: kept
  EXPECT_EQ(env["KORVEL_RT_PROFILE"], root);
  EXPECT_EQ(env["KORVEL_DIALOG"], root + "/runtime/dialog");
  EXPECT_EQ(env["KORVELNG_INI_FILE"], root + "/runtime/korvelng.ini");
  EXPECT_EQ(env["SYSTEM"], "i386nt40");
  EXPECT_EQ(env["KORVEL_PID"], std::to_string(PidOf(r)));
  // Rules out a false match in the line above, where a missing pid line would be compared as "-1".
  EXPECT_GT(PidOf(r), 0);
}

TEST(EnvSetup, PairsOfANamedFile) {
  TempDir dir;
  // A pair is a name, white space and a value in quotes, and tabs count as white space. Order
  // matters: CHAIN can refer to FILLED because FILLED is set one line earlier.
  const std::string ini = dir.write("korvel.ini",
                                    "EMPTIED \"\"\n"
                                    "ONE x\n"
                                    "KEPT \"file\"\n"
                                    "FILLED \"$BASE/sub.d\"\n"
                                    "CHAIN \"$FILLED/x\"\n"
                                    "TWICE \"$BASE/$BASE\"\n"
                                    "\tSPACED\t\t\"v\"   \n"
                                    "LAST \"v\"");
  // Three variables are preset to the same user value, so the different outcomes for EMPTIED, ONE
  // and KEPT come from the file's text alone.
  ChildResult r = RunChild({"env"}, {"KORVEL_INI_FILE=" + ini, "EMPTIED=user", "ONE=user",
                                     "KEPT=user", "BASE=/b", "SYSTEM=linux", "KORVEL_PID=1"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  auto env = r.Environment();
  EXPECT_EQ(env.count("EMPTIED"), 0u);  // an empty value removes the variable
  EXPECT_EQ(env.count("ONE"), 0u);      // one character: empty
  EXPECT_EQ(env["KEPT"], "user");
  EXPECT_EQ(env["FILLED"], "/b/sub.d");  // slashes stay
  EXPECT_EQ(env["CHAIN"], "/b/sub.d/x");
  // The references are replaced one by one and the slash between them stays: "/b", "/" and "/b"
  // give "/b//b".
  EXPECT_EQ(env["TWICE"], "/b//b");
  EXPECT_EQ(env["SPACED"], "v");
  EXPECT_EQ(env.count("LAST"), 0u);  // no white space after it
  EXPECT_EQ(env["SYSTEM"], "linux");
  // Unlike SYSTEM, a preset KORVEL_PID is not kept: the 1 from above gives way to the child's own
  // process number.
  EXPECT_EQ(env["KORVEL_PID"], std::to_string(PidOf(r)));
}

TEST(EnvSetup, EveryFatalCaseEndsWithCodeTen) {
  TempDir dir;
  const std::string undefined = dir.write("undefined.ini", "A \"$NOT_THERE/x\"\n");
  // Becomes cyclic through the environment: the case below starts the child with LOOP=a$LOOP, so
  // expanding LOOP leads back to LOOP.
  const std::string cyclic = dir.write("cyclic.ini", "A \"$LOOP\"\n");
  // "$" does not end a name: only a backslash, slash, point or quote does.
  const std::string joined = dir.write("joined.ini", "A \"$BASE$BASE\"\n");
  // A root of this length is treated as if no file had been named, so the message is the same as
  // with an empty environment.
  const std::string long_root(600, 'r');
  // Opening a pipe for reading normally waits for a writer, and here there is none. The set-up
  // must report the pipe as a file that cannot be opened instead of hanging.
  const std::string pipe = dir.file("pipe.ini");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  struct Case {
    std::vector<std::string> env;
    std::string err;
  } cases[] = {
      {{}, "KORVEL_INI_FILE is not set. Exiting...\n"},
      {{"KORVEL_ROOT=/" + long_root}, "KORVEL_INI_FILE is not set. Exiting...\n"},
      {{"KORVEL_INI_FILE=" + dir.file("missing.ini")},
       dir.file("missing.ini") + " cannot be opened. Exiting...\n"},
      {{"KORVEL_INI_FILE=" + dir.path()}, dir.path() + " cannot be opened. Exiting...\n"},
      {{"KORVEL_INI_FILE=" + pipe}, pipe + " cannot be opened. Exiting...\n"},
      {{"KORVEL_ROOT=" + dir.path()},
       dir.path() + "/runtime/korvel.ini cannot be opened. Exiting...\n"},
      {{"KORVEL_INI_FILE=" + undefined},
       undefined + " contains a reference to an undefined variable NOT_THERE. Exiting...\n"},
      {{"KORVEL_INI_FILE=" + joined, "BASE=/b"},
       joined + " contains a reference to an undefined variable BASE$BASE. Exiting...\n"},
      {{"KORVEL_INI_FILE=" + cyclic, "LOOP=a$LOOP"},
       cyclic + " contains a cyclic reference to LOOP. Exiting...\n"},
  };
  for (const Case& c : cases) {
    // A fatal case ends its process, so each row needs a child of its own.
    ChildResult r = RunChild({"env"}, c.env);
    EXPECT_EQ(r.exit_code, 10) << c.err;
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
  }
}

// The parsing without the process: what the fuzz target drives.
TEST(EnvSetup, ApplyTextReportsInsteadOfEnding) {
  korvel_test::ScopedEnv a("KORVEL_TEST_A", std::nullopt);
  std::string message;
  // The variable is still unset while its own value is being expanded, so a reference to itself
  // counts as undefined, not as cyclic.
  EXPECT_EQ(EnvSetup_ApplyText("f", "KORVEL_TEST_A \"$KORVEL_TEST_A\"\n", &message), 10);
  EXPECT_EQ(message, "f contains a reference to an undefined variable KORVEL_TEST_A. Exiting...\n");
  // Success returns 0 and changes the environment of the test process itself, which is why the
  // variables here are held by ScopedEnv.
  EXPECT_EQ(EnvSetup_ApplyText("f", "KORVEL_TEST_A \"1\"\n", &message), 0);
  EXPECT_STREQ(std::getenv("KORVEL_TEST_A"), "1");
  // References of references cannot blow a small file up without bound.
  korvel_test::ScopedEnv big("KORVEL_TEST_BIG", std::string(40000, 'b'));
  korvel_test::ScopedEnv c("KORVEL_TEST_C", std::nullopt);
  EXPECT_EQ(
      EnvSetup_ApplyText("f", "KORVEL_TEST_C \"$KORVEL_TEST_BIG/$KORVEL_TEST_BIG\"\n", &message),
      10);
  EXPECT_EQ(message, "f contains a value of KORVEL_TEST_C that is too long. Exiting...\n");
  // The two references would give 40000 + 1 + 40000 = 80001 characters. The value is refused as a
  // whole, so not even a shortened one reaches the environment.
  EXPECT_EQ(std::getenv("KORVEL_TEST_C"), nullptr);
}

}  // namespace KORVEL_UNITY_ID
