// The process-wide lists of posture limits: the predefined ranges of
// motion of the installation and the user-defined names.
#include "ngkernel/model_foundation/manikin/posture_limits.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "ngkernel/model_foundation/base_mechanisms/io/model_file.h"
#include "ngkernel/model_foundation/manikin/tests/manikin_test_support.h"
#include "testsupport/kernel_installation.h"
#include "testsupport/model_error.h"
#include "testsupport/scoped_env.h"

namespace NSModelFoundation {
namespace KORVEL_UNITY_ID {

using korvel_test::ErrorOf;
using korvel_test::KernelInstallation;
using korvel_test::TempDir;
using Names = std::vector<std::string>;

// Exposes the registration of user-defined names, as the range-of-motion
// factory uses it.
struct UserRanges : PostureLimits {
  using PostureLimits::deregisterUserDefinedPostureLimit;
  using PostureLimits::registerUserDefinedPostureLimit;
};

// The list belongs to the process and not to a test. It is reset on both sides, so that names
// registered here neither depend on earlier tests nor leak into later ones.
class PostureLimitsListTest : public testing::Test {
 protected:
  void SetUp() override { PostureLimits::resetPostureLimitsList(); }
  void TearDown() override { PostureLimits::resetPostureLimitsList(); }
};

TEST_F(PostureLimitsListTest, UserDefinedNamesKeepTheirOrder) {
  KernelInstallation installation;
  // The shipped ranges come first, whatever the installation holds.
  const Names shipped = PostureLimits::getPostureLimits();
  // Builds the expected list by appending the user's names to the shipped ones, which keeps the
  // test independent of what is shipped.
  const auto after_shipped = [&shipped](const Names& user) {
    Names all = shipped;
    all.insert(all.end(), user.begin(), user.end());
    return all;
  };
  UserRanges::registerUserDefinedPostureLimit("Stiff");
  UserRanges::registerUserDefinedPostureLimit("Agile");
  // A repeated name is not added again and keeps its first place, hence "Stiff" before "Agile".
  UserRanges::registerUserDefinedPostureLimit("Stiff");
  EXPECT_EQ(PostureLimits::getPostureLimits(), after_shipped({"Stiff", "Agile"}));
  EXPECT_TRUE(PostureLimits::isUserDefinedPostureLimit("Agile"));
  // Removing a name that was never registered changes nothing.
  UserRanges::deregisterUserDefinedPostureLimit("Unknown");
  // One removal is enough although "Stiff" was registered twice: registrations are not counted.
  UserRanges::deregisterUserDefinedPostureLimit("Stiff");
  EXPECT_EQ(PostureLimits::getPostureLimits(), after_shipped({"Agile"}));
  EXPECT_FALSE(PostureLimits::isUserDefinedPostureLimit("Stiff"));
}

TEST_F(PostureLimitsListTest, PredefinedNamesSortedThenUserNames) {
  TempDir dir;
  // FLEXIBILITY points to a directory that does not exist yet, which provokes the failure checked
  // first.
  const std::string ini =
      dir.write("korvelng.ini", "RUNTIME \"" + korvel_test::SourceDir() +
                                    "/runtime\"\nERR_MSG \"$RUNTIME/msg\"\nMODEL_DEFINITION "
                                    "\"$RUNTIME/model_definition\"\nFLEXIBILITY \"" +
                                    dir.path() + "/flex\"\n");
  KernelInstallation installation(ini);

  // Without the list file the list cannot be built; a later use tries again.
  EXPECT_EQ(ErrorOf([] { PostureLimits::getPostureLimits(); }), 54);

  ASSERT_EQ(mkdir(dir.file("flex").c_str(), 0700), 0);
  // The names are out of order to show the sorting. "zeta" never gets a .flex file and is listed
  // all the same.
  dir.write("flex/PostureLimits", "zeta alpha\n");
  auto manikin = manikin_testing::MakeManikin();
  // Both limits are exact in binary, so they can be compared for equality after the trip through
  // the file.
  manikin->findRef<DegreeOfFreedom>("KneeL-y").setLimits(-0.25, 1.75);
  ModelFile(dir.file("flex/alpha.flex")).save(PostureLimits(*manikin, false), ModelFile::Plain);

  UserRanges::registerUserDefinedPostureLimit("Mine");
  // "Mine" stays last although a capital letter would sort before "alpha": user names are
  // appended, not merged.
  EXPECT_EQ(PostureLimits::getPostureLimits(), (Names{"alpha", "zeta", "Mine"}));
  PostureLimits* alpha = PostureLimits::getPostureLimitsList().get("alpha");
  ASSERT_NE(alpha, nullptr);
  EXPECT_EQ(alpha->getValuesByName().at("KneeL-y"), DOFInterval(-0.25, 1.75));
}

}  // namespace KORVEL_UNITY_ID
}  // namespace NSModelFoundation
