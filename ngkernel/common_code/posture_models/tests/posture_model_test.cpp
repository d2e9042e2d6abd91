// The posture-model registry and the pre-adjustment postures: reading on
// first use, ownership, registration, user-defined names, and what the
// destructor of a model may touch.
#include "ngkernel/common_code/posture_models/posture_model.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "ngkernel/common_code/posture_models/probability_based_posture_model.h"
#include "ngkernel/common_code/posture_models/tests/posture_model_test_support.h"
#include "ngkernel/model_foundation/base_mechanisms/io/log.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_file.h"
#include "ngkernel/model_foundation/manikin/posture.h"
#include "ngkernel/model_foundation/manikin/tests/manikin_test_support.h"
#include "testsupport/model_error.h"

namespace KORVEL_UNITY_ID {

using korvel_test::ErrorOf;
using korvel_test::TempDir;
using NSCommonCode::PostureModel;
using NSCommonCode::ProbabilityBasedPostureModel;
using NSModelFoundation::Log;
using NSModelFoundation::ModelFile;
using NSModelFoundation::Posture;
using posture_model_testing::DofText;
using posture_model_testing::PostureModelInstallation;
using posture_model_testing::ProbabilityModelFile;
using posture_model_testing::TestPostureModel;

const std::vector<DofText> kKnee = {{"KneeL-y", 10.0, {{-1, 1}, {0, 0}, {1, 1}}}};

class PostureModelRegistryTest : public testing::Test {
 protected:
  void writeModel(const std::string& name) {
    // Writes the file only; the name becomes known to the registry through the list file
    // "PostureModels".
    dir().write(name + ".pm", ProbabilityModelFile(name, kKnee));
  }
  const TempDir& dir() const { return installation_.models(); }
  // Counts how often the text occurs in the log, where the installation records file accesses and
  // errors.
  static int logCount(const std::string& text) {
    const std::string log = TempDir::read(Log::getInstance().getFileName());
    int count = 0;
    for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
      ++count;
    return count;
  }

  PostureModelInstallation installation_;
};

// A failed read of the list is not remembered: the same call works as soon as the file exists. The
// postures have a list of their own, so writing the models' list does not help them.
TEST_F(PostureModelRegistryTest, MissingListFileIsErrorFiftyFourOnEveryUseUntilItExists) {
  std::string info;
  EXPECT_EQ(ErrorOf([] { PostureModel::find("auto"); }, &info), 54);
  EXPECT_EQ(info, dir().file("PostureModels"));
  EXPECT_EQ(ErrorOf([] { PostureModel::getPreAdjustmentPostures(); }), 54);
  dir().write("PostureModels", "auto");
  EXPECT_EQ(PostureModel::getPostureModels(), std::vector<std::string>{"auto"});
  EXPECT_EQ(ErrorOf([] { PostureModel::findPreAdjustmentPosture("auto"); }), 54);
}

TEST_F(PostureModelRegistryTest, NamesAreSortedAndIncludeRegisteredModels) {
  // Newlines and spaces both separate names, and the repeated "auto" counts once. None of these
  // models has a file, as listing names does not load them.
  dir().write("PostureModels", "steh\nauto h30 auto");
  auto* mine = new TestPostureModel("Mine", {});
  PostureModel::registerPostureModel("Mine", mine);
  // Upper-case letters sort before lower-case ones, so "Mine" comes first.
  EXPECT_EQ(PostureModel::getPostureModels(),
            (std::vector<std::string>{"Mine", "auto", "h30", "steh"}));
}

TEST_F(PostureModelRegistryTest, ANameIsReadOnceAndAgainAfterItsModelIsDeleted) {
  dir().write("PostureModels", "auto other");
  writeModel("auto");
  writeModel("unlisted");

  // An unlisted name reads no file, even when one exists.
  EXPECT_EQ(PostureModel::find("unlisted"), nullptr);
  // Attempts to open a file are logged even when they fail, so a count of zero shows that the
  // unlisted file was not tried.
  EXPECT_EQ(logCount(dir().file("unlisted.pm")), 0);

  PostureModel* first = PostureModel::find("auto");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->getName(), "auto");
  EXPECT_NE(dynamic_cast<ProbabilityBasedPostureModel*>(first), nullptr);
  // With the file gone, the next find() can succeed only by returning the object already in
  // memory.
  ASSERT_EQ(std::remove(dir().file("auto.pm").c_str()), 0);
  EXPECT_EQ(PostureModel::find("auto"), first);

  // Deleting the model leaves the name, unloaded: the file is read again.
  delete first;
  EXPECT_EQ(PostureModel::getPostureModels(), (std::vector<std::string>{"auto", "other"}));
  // Whatever the code, an error shows that the file was looked for again and the deleted object
  // was not returned.
  EXPECT_GT(ErrorOf([] { PostureModel::find("auto"); }), 0);  // its file is gone
  // The failed read before this must not block the name: once the file is back, it loads.
  writeModel("auto");
  PostureModel* second = PostureModel::find("auto");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(PostureModel::find("auto"), second);
}

// A model's destructor may clear the registry entry only if the entry holds that very object; an
// equal name is not enough. Temporaries of the same name are destroyed here to show it, for a
// model read from a file and for a registered one.
TEST_F(PostureModelRegistryTest, DestroyingAnotherModelOfTheNameKeepsTheLoadedOne) {
  dir().write("PostureModels", "auto");
  writeModel("auto");
  PostureModel* loaded = PostureModel::find("auto");
  ASSERT_NE(loaded, nullptr);
  { ProbabilityBasedPostureModel temporary("auto"); }
  { TestPostureModel temporary("auto", {}); }
  // A cleared entry would make find() read the file again and fail, since the file no longer
  // exists.
  ASSERT_EQ(std::remove(dir().file("auto.pm").c_str()), 0);
  EXPECT_EQ(PostureModel::find("auto"), loaded);

  // The same for a registered (user-defined) model.
  auto* mine = new TestPostureModel("Mine", {});
  PostureModel::registerPostureModel("Mine", mine);
  { TestPostureModel temporary("Mine", {}); }
  EXPECT_EQ(PostureModel::find("Mine"), mine);
}

TEST_F(PostureModelRegistryTest, FileOfAnotherClassIsErrorFiftyFive) {
  dir().write("PostureModels", "posture");
  auto manikin = NSModelFoundation::manikin_testing::MakeManikin();
  // Writes a well-formed model file that holds a Posture, so the read itself works and only the
  // class is wrong.
  ModelFile(dir().file("posture.pm")).save(Posture(*manikin, false), ModelFile::Plain);
  std::string info;
  EXPECT_EQ(ErrorOf([] { PostureModel::find("posture"); }, &info), 55);
  // The additional information is the model's name, not the path as for a missing list.
  EXPECT_EQ(info, "posture");
  EXPECT_EQ(PostureModel::getPostureModels(), std::vector<std::string>{"posture"});
}

TEST_F(PostureModelRegistryTest, RegisterAndUnregister) {
  dir().write("PostureModels", "auto");
  writeModel("auto");
  auto* mine = new TestPostureModel("Mine", {});
  PostureModel::registerPostureModel("Mine", mine);
  PostureModel::registerPostureModel("Mine", mine);  // the same object: silent
  EXPECT_EQ(PostureModel::find("Mine"), mine);

  // Lives on the stack and must stay out of the registry. Both attempts to register it are refused
  // with 60, over a registered model and over one read from a file.
  TestPostureModel other("Mine", {});
  EXPECT_EQ(ErrorOf([&] { PostureModel::registerPostureModel("Mine", &other); }), 60);
  PostureModel* loaded = PostureModel::find("auto");
  EXPECT_EQ(ErrorOf([&] { PostureModel::registerPostureModel("auto", &other); }), 60);
  EXPECT_EQ(PostureModel::find("auto"), loaded);

  // Unregistering hands the model back to its owner, undeleted.
  const int destroyed = TestPostureModel::destroyed;
  PostureModel::unregisterPostureModel("Mine");
  // An unknown name is ignored without an error.
  PostureModel::unregisterPostureModel("absent");
  EXPECT_EQ(TestPostureModel::destroyed, destroyed);
  EXPECT_EQ(PostureModel::find("Mine"), nullptr);
  EXPECT_EQ(PostureModel::getPostureModels(), std::vector<std::string>{"auto"});
  // After unregistering, the test owns the model and has to delete it. `other` is still alive at
  // this point, so the counter rises by exactly one.
  delete mine;
  EXPECT_EQ(TestPostureModel::destroyed, destroyed + 1);
}

TEST_F(PostureModelRegistryTest, UserDefinedNames) {
  dir().write("PostureModels", "");
  PostureModel::deregisterUserDefinedPostureModel("absent");
  PostureModel::registerUserDefinedPostureModel("b");
  PostureModel::registerUserDefinedPostureModel("a");
  // Registering "b" twice counts once: the single deregistration below removes it.
  PostureModel::registerUserDefinedPostureModel("b");
  EXPECT_TRUE(PostureModel::isUserDefinedPostureModel("a"));
  EXPECT_TRUE(PostureModel::isUserDefinedPostureModel("b"));
  EXPECT_FALSE(PostureModel::isUserDefinedPostureModel("c"));
  PostureModel::deregisterUserDefinedPostureModel("b");
  EXPECT_FALSE(PostureModel::isUserDefinedPostureModel("b"));
  EXPECT_TRUE(PostureModel::isUserDefinedPostureModel("a"));
  // User-defined names belong to the state that a reset clears.
  PostureModel::resetRegistry();
  EXPECT_FALSE(PostureModel::isUserDefinedPostureModel("a"));
}

TEST_F(PostureModelRegistryTest, PreAdjustmentPostures) {
  dir().write("PreAdjustmentPostures", "steh 0g\n");
  auto manikin = NSModelFoundation::manikin_testing::MakeManikin();
  // 0.75 has an exact binary form, so the value read back below can be compared without a
  // tolerance.
  manikin->getInnerModel().findRef<NSModelFoundation::DegreeOfFreedom>("KneeL-y").setCurrentValue(
      0.75);
  ModelFile(dir().file("steh.pap")).save(Posture(*manikin, false), ModelFile::Plain);
  // "0g" has no file, yet it is listed; a posture is read when it is looked up. Digits sort before
  // letters.
  EXPECT_EQ(PostureModel::getPreAdjustmentPostures(), (std::vector<std::string>{"0g", "steh"}));
  EXPECT_EQ(PostureModel::findPreAdjustmentPosture("sitz"), nullptr);
  Posture* steh = PostureModel::findPreAdjustmentPosture("steh");
  ASSERT_NE(steh, nullptr);
  // The same pointer comes back, so the posture is kept after the first read.
  EXPECT_EQ(PostureModel::findPreAdjustmentPosture("steh"), steh);
  EXPECT_EQ(steh->getIndirectValues().at("KneeL-y"), 0.75);
}

// A model registered by its user and never deleted is deleted once, by the
// registry, when the process ends (a second deletion would be a double free
// under the sanitizers and change the exit status).
TEST(PostureModelRegistryExit, RegisteredModelAliveAtExitIsDeletedOnce) {
  // In this style the child process runs the test program anew up to the statement, instead of
  // continuing from a plain fork.
  testing::FLAGS_gtest_death_test_style = "threadsafe";
  // The statement runs in a child process. The installation is never destroyed, so its reset does
  // not run and the deletion is left to std::exit. The pattern spans the child's whole error
  // output, so a missing or a second "deleted Loud" line fails the test.
  EXPECT_EXIT(
      {
        PostureModelInstallation* installation = posture_model_testing::InstallationKeptToExit();
        installation->models().write("PostureModels", "");
        class Loud : public TestPostureModel {
         public:
          Loud() : TestPostureModel("Loud", {}) {}
          // Reports through stderr, because the child's counters cannot be read by the parent
          // process.
          ~Loud() override { std::fprintf(stderr, "deleted Loud\n"); }
        };
        PostureModel::registerPostureModel("Loud", new Loud());
        PostureModel::registerUserDefinedPostureModel("Loud");
        std::exit(0);
      },
      testing::ExitedWithCode(0), "^deleted Loud\n$");
}

}  // namespace KORVEL_UNITY_ID
