/*
 * Checks how names from the installation's ini file turn into directories, including references to
 * earlier names and to environment variables. Tests set up an installation or environment first
 * and then use PathMap's static lookups, so the settings in force at that moment decide the
 * result. Failures come in three forms: getDir() throws 42 for a name that is not defined and 35
 * for a value that cannot be expanded, and it ends the process when the ini file itself is
 * missing. findFile() answers false in the failing cases tried here. One test also changes the
 * working directory, which serves as the starting point when no root is set.
 */
#include "ngkernel/model_foundation/base_mechanisms/io/path_map.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "ngkernel/model_foundation/base_mechanisms/io/model_base_exception.h"
#include "testsupport/kernel_installation.h"
#include "testsupport/model_error.h"

namespace KORVEL_UNITY_ID {

using korvel_test::ErrorOf;
using korvel_test::KernelInstallation;
using korvel_test::ScopedEnv;
using korvel_test::TempDir;
using NSModelFoundation::ModelBaseException;
using NSModelFoundation::PathMap;

TEST(PathMap, InstallationDefinesEveryNameTheKernelReads) {
  KernelInstallation installation;
  const std::string runtime = korvel_test::SourceDir() + "/runtime";
  for (const char* name :
       {"ANTHROPOMETRY", "BALANCE_RESTRICTION_PATH", "DISCOMFORT", "ERR_MSG",
        "EXTENDED_GRASP_FILE_PATH", "FLEXIBILITY", "FORCE_DIR", "GRASP_POSTURE_PATH",
        "MASS_DEFINITION_PATH", "MEASURE_POSTURE_PATH", "MODEL_DEFINITION", "NUMERICAL_PARAMS",
        "PRESENTATION_SKINS_PATH", "SEATS", "SHOE_DEFINITION", "SHRINK_INFO_PATH",
        "EXT_OBJECT_PATH", "POSTURE_MODELS"}) {
    std::string dir = PathMap::getDir(name);
    // Searching backwards from position 0 can match only at the very start, so this is a test for
    // the prefix.
    EXPECT_EQ(dir.rfind(runtime + "/", 0), 0u) << name << " -> " << dir;
  }
  EXPECT_EQ(PathMap::getFile("ERR_MSG", "ModelBaseException.msg"),
            runtime + "/msg/ModelBaseException.msg");
}

TEST(PathMap, ReadsPairsAndExpandsReferences) {
  TempDir dir;
  ScopedEnv env("KORVEL_TEST_PM_DATA", std::string("/data/x"));
  // References to earlier names and to the environment; a later pair
  // replaces an earlier one; the last pair needs no line break; a name
  // without a value is ignored.
  std::string ini = dir.write("korvelng.ini",
                              "BASE \"/inst\"\n"
                              "MODEL_DEFINITION\t\"$BASE/model\"\n"
                              "ENVREF \"$KORVEL_TEST_PM_DATA/sub\"\n"
                              "TWICE \"/first\"\n"
                              "TWICE \"$BASE\"\n"
                              "QUOTED \"$BASE\"\"\n"
                              "LAST \"/last\"");
  KernelInstallation installation(ini);
  EXPECT_EQ(PathMap::getDir("MODEL_DEFINITION"), "/inst/model");
  EXPECT_EQ(PathMap::getFile("MODEL_DEFINITION", "a.xml"), "/inst/model/a.xml");
  EXPECT_EQ(PathMap::getDir("ENVREF"), "/data/x/sub");
  EXPECT_EQ(PathMap::getDir("TWICE"), "/inst");
  // The value runs to the last quote of the line, so the inner quote belongs to it and also ends
  // the name BASE.
  EXPECT_EQ(PathMap::getDir("QUOTED"), "/inst\"");
  EXPECT_EQ(PathMap::getDir("LAST"), "/last");

  try {
    PathMap::getDir("SEATS");
    FAIL() << "no error";
  } catch (const ModelBaseException& e) {
    EXPECT_EQ(e.getErrorNum(), 42);
    EXPECT_EQ(e.getAddInfo(), "SEATS");
  }
}

TEST(PathMap, UnknownReferenceAndSelfReferenceGiveError35) {
  TempDir dir;
  for (const char* content : {"A \"$KORVEL_TEST_PM_UNSET/x\"", "A \"$KORVEL_TEST_PM_SELF\""}) {
    ScopedEnv unset("KORVEL_TEST_PM_UNSET", std::nullopt);
    // The variable's value is a reference to itself, so expanding it yields the same reference
    // again. This has to end in error 35 and not in an endless loop.
    ScopedEnv self("KORVEL_TEST_PM_SELF", std::string("$KORVEL_TEST_PM_SELF"));
    KernelInstallation installation(dir.write("korvelng.ini", content));
    EXPECT_EQ(ErrorOf([] { PathMap::getDir("A"); }), 35) << content;
    std::string path;
    // The same broken file makes findFile() return false where getDir() throws.
    EXPECT_FALSE(PathMap::findFile("A", "f", &path));
  }
}

// Values multiplying each other stop at 64 KiB instead of growing
// tenfold per line (nine such lines of 30 bytes would need gigabytes).
TEST(PathMap, ValuesExpandingBeyond64KiBGiveError35) {
  TempDir dir;
  std::string content = "L0 \"" + std::string(20, 'x') + "\"\n";
  // Each level holds ten copies of the one before, each with a slash: 20 characters become 210,
  // then 2110, 21,110 and 211,110. Only the last exceeds 65,536.
  for (int level = 1; level <= 4; ++level) {
    std::string value;
    for (int i = 0; i < 10; ++i) value += "$L" + std::to_string(level - 1) + "/";
    content += "L" + std::to_string(level) + " \"" + value + "\"\n";
    // L3 holds about 21 KB, L4 about 211 KB.
    KernelInstallation installation(dir.write("korvelng.ini", content));
    if (level <= 3) {
      EXPECT_GT(PathMap::getDir("L" + std::to_string(level)).size(), std::size_t{200}) << level;
    } else {
      // L0 itself is only 20 characters long, yet asking for it fails: one value that grows too
      // large makes the whole file unusable.
      EXPECT_EQ(ErrorOf([] { PathMap::getDir("L0"); }), 35);
    }
  }
}

// Changes into a directory for one scope.
class ScopedCwd {
 public:
  explicit ScopedCwd(const std::string& dir) {
    char buf[4096];
    old_ = getcwd(buf, sizeof buf) ? buf : "/";
    EXPECT_EQ(chdir(dir.c_str()), 0);
  }
  // The "!" uses the result of chdir(), because a cast to void alone does not silence the
  // unused-result warning in GCC.
  ~ScopedCwd() { (void)!chdir(old_.c_str()); }

 private:
  std::string old_;
};

TEST(PathMap, WithoutEnvironmentTheRootIsTheWorkingDirectory) {
  TempDir dir;
  dir.write("korvel/runtime/korvelng.ini", "X \"$KORVEL_ROOT/x\"\n");
  KernelInstallation installation;
  ScopedEnv root("KORVEL_ROOT", std::nullopt);
  // Declared after `dir`, so it is destroyed first and the process has left the directory before
  // `dir` ends.
  ScopedCwd cwd(dir.path());
  char real[4096];
  // The working directory is reported with symbolic links resolved, so the expected path has to be
  // resolved as well.
  ASSERT_TRUE(realpath(dir.path().c_str(), real));
  EXPECT_EQ(PathMap::getDir("X"), std::string(real) + "/korvel/x");
  // The lookup above also stores the root it found in the environment, which is why this check has
  // to follow it.
  ASSERT_NE(std::getenv("KORVEL_ROOT"), nullptr);
  EXPECT_EQ(std::string(std::getenv("KORVEL_ROOT")), std::string(real) + "/korvel");
}

TEST(PathMapDeathTest, MissingMasterFileEndsTheProcessButNotTheLookupOfExceptions) {
  TempDir dir;
  KernelInstallation installation;
  ScopedEnv root("KORVEL_ROOT", dir.path());
  std::string path;
  EXPECT_FALSE(PathMap::findFile("ERR_MSG", "x.msg", &path));
  // The exit happens in a child process, so the test itself goes on. The code is 42 and the
  // message is matched against the child's error output.
  EXPECT_EXIT(PathMap::getDir("ERR_MSG"), testing::ExitedWithCode(42),
              "FATAL ERROR: Init file " + dir.path() + "/runtime/korvelng.ini not found");
}

}  // namespace KORVEL_UNITY_ID
