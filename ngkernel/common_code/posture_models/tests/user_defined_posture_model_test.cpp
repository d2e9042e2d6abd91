// The user-defined posture model: registration on creation and removal on
// deletion, edits that leave the base model alone, a new base model, names
// held by other models, reading through the registry, and deletion at exit.
#include "ngkernel/common_code/posture_models/user_defined_posture_model.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "ngkernel/common_code/posture_models/posture_model_exception.h"
#include "ngkernel/common_code/posture_models/tests/posture_model_test_support.h"
#include "ngkernel/model_foundation/manikin/tests/manikin_test_support.h"
#include "testsupport/model_error.h"

namespace KORVEL_UNITY_ID {

using korvel_test::ErrorOf;
using korvel_test::TempDir;
using NSCommonCode::PostureModel;
using NSCommonCode::ProbabilityBasedPostureModel;
using NSCommonCode::UserDefinedPostureModel;
using posture_model_testing::DofText;
using posture_model_testing::PostureModelInstallation;
using posture_model_testing::ProbabilityModelFile;
using posture_model_testing::TestPostureModel;
using Names = std::vector<std::string>;

// Each entry holds the name of a degree of freedom, its optimum angle and the points of its
// function, whose first numbers rise from -1 to 1. The tests rely on the difference between the
// two models: "auto" has two entries and "steh" one, so an entry count tells which base a model
// was copied from.
const std::vector<DofText> kAuto = {
    {"KneeL-y", 10, {{-1, 1}, {-0.5, 0.3}, {0, 0}, {0.6, 0.4}, {1, 1}}},
    {"HipL-y", -20, {{-1, 1}, {0, 0}, {1, 1}}},
};
const std::vector<DofText> kSteh = {{"KneeL-y", 0, {{-1, 1}, {0, 0}, {1, 1}}}};

class UserDefinedModelTest : public testing::Test {
 protected:
  // The list file names the models, separated by spaces, and each name has its own .pm file. The
  // member installation_ is constructed before this body runs, so dir() can already be used here.
  UserDefinedModelTest() {
    dir().write("PostureModels", "auto steh");
    dir().write("auto.pm", ProbabilityModelFile("auto", kAuto));
    dir().write("steh.pm", ProbabilityModelFile("steh", kSteh));
  }
  const TempDir& dir() const { return installation_.models(); }
  // Only for names that must be loadable: find() gives null for an unknown name, and the result is
  // dereferenced unchecked. A model of another type makes the reference cast throw std::bad_cast.
  static ProbabilityBasedPostureModel& listed(const std::string& name) {
    return dynamic_cast<ProbabilityBasedPostureModel&>(*PostureModel::find(name));
  }

  PostureModelInstallation installation_;
};

TEST_F(UserDefinedModelTest, CreationRegistersAndDeletionRemovesLeavingTheBaseAlone) {
  ProbabilityBasedPostureModel& base = listed("auto");
  // The constructor enters the new object in the registry itself, so the raw pointer is enough for
  // find() to return this same object.
  auto* mine = new UserDefinedPostureModel("Mine", base);
  EXPECT_EQ(mine->getClassNameForObject(), "UserDefinedPostureModel");
  EXPECT_EQ(mine->getBaseModelName(), "auto");
  EXPECT_EQ(PostureModel::find("Mine"), mine);
  // The comparison depends on order: "Mine" is expected first, which is also its place in byte
  // order, where capitals come before small letters.
  EXPECT_EQ(PostureModel::getPostureModels(), (Names{"Mine", "auto", "steh"}));
  EXPECT_TRUE(PostureModel::isUserDefinedPostureModel("Mine"));
  EXPECT_FALSE(PostureModel::isUserDefinedPostureModel("auto"));

  // Edits change the copy only.
  mine->setOptimalAngle("KneeL-y", 1.25);
  EXPECT_EQ(mine->getOptimalAngle("KneeL-y"), 1.25);
  EXPECT_EQ(base.getOptimalAngle("KneeL-y"), listed("auto").getOptimalAngle("KneeL-y"));
  // The comparison above would also hold if both sides had taken the edit, so this one shows that
  // 1.25 stayed in the copy.
  EXPECT_NE(base.getOptimalAngle("KneeL-y"), 1.25);
  EXPECT_EQ(mine->getEntries().at("HipL-y").optAngle, base.getOptimalAngle("HipL-y"));
  // Naming a degree of freedom that the model has no entry for is an error, code 40003.
  EXPECT_EQ(korvel_test::AnyErrorOf([&] { mine->setOptimalAngle("Nope", 0); }), 40003);

  // Deleting it takes its name out of both lists; the base stays loaded
  // (its file is gone, so a re-read would fail).
  ASSERT_EQ(std::remove(dir().file("auto.pm").c_str()), 0);
  delete mine;
  EXPECT_EQ(PostureModel::getPostureModels(), (Names{"auto", "steh"}));
  EXPECT_FALSE(PostureModel::isUserDefinedPostureModel("Mine"));
  EXPECT_EQ(PostureModel::find("Mine"), nullptr);
  EXPECT_EQ(PostureModel::find("auto"), &base);
}

TEST_F(UserDefinedModelTest, NewBaseModelReplacesEveryFunctionAndKeepsTheName) {
  auto* mine = new UserDefinedPostureModel("Mine", listed("auto"));
  auto manikin = NSModelFoundation::manikin_testing::MakeManikin();
  manikin->getInnerModel().findRef<NSModelFoundation::DegreeOfFreedom>("KneeL-y").setCurrentValue(
      0.7);
  // An edit that differs from the optimum of "steh", which is 0, so that the check after the
  // change of base can tell whether the edit was dropped.
  mine->setOptimalAngle("KneeL-y", 0.1);
  const double before = mine->evalProbabilityFunction(*manikin, "KneeL-y");

  ProbabilityBasedPostureModel& steh = listed("steh");
  // The entries are replaced as a whole, not merged: the edited 0.1 for "KneeL-y" becomes 0 and
  // the count falls from two to one. The object and its registered name stay as they were.
  mine->setBaseModel(steh);
  EXPECT_EQ(mine->getName(), "Mine");
  EXPECT_EQ(mine->getBaseModelName(), "steh");
  EXPECT_EQ(PostureModel::find("Mine"), mine);
  ASSERT_EQ(mine->getEntries().size(), 1u);  // "HipL-y" of "auto" is gone
  EXPECT_EQ(mine->getOptimalAngle("KneeL-y"), 0.0);
  // The same manikin evaluates the new function.
  const double after = mine->evalProbabilityFunction(*manikin, "KneeL-y");
  EXPECT_NE(after, before);
  // Exact equality is intended: the copied function and that of the base are evaluated for the
  // same manikin state.
  EXPECT_EQ(after, steh.evalProbabilityFunction(*manikin, "KneeL-y"));
}

TEST_F(UserDefinedModelTest, ANameHeldByAnotherModelStaysWithIt) {
  ProbabilityBasedPostureModel& base = listed("auto");
  // A loaded model: the creation is refused (60) and changes nothing.
  ProbabilityBasedPostureModel* steh = &listed("steh");
  // When a constructor throws, C++ destroys the base parts already built and frees the memory, but
  // does not run the destructor of the class itself. None of that may take the existing "steh" out
  // of the registry, hence the pointer comparison that follows.
  EXPECT_EQ(ErrorOf([&] { new UserDefinedPostureModel("steh", base); }), 60);
  EXPECT_EQ(PostureModel::find("steh"), steh);
  EXPECT_FALSE(PostureModel::isUserDefinedPostureModel("steh"));

  // A registered user-defined model survives the creation of another of its
  // name, and a copy of its name that was never registered.
  auto* mine = new UserDefinedPostureModel("Mine", base);
  EXPECT_EQ(ErrorOf([&] { new UserDefinedPostureModel("Mine", base); }), 60);
  dir().write("copy.pm",
              "<KORVELModelNode><VersionInfoNode VERSION=\"0\" REVISION=\"0\" "
              "PATCHLVL=\"0\"/><MUserDefinedPostureModel BaseModelName=\"auto\">"
              "<BProbabilityBasedPostureModel><BPostureModel Name=\"Mine\"/>"
              "</BProbabilityBasedPostureModel></MUserDefinedPostureModel>"
              "</KORVELModelNode>");
  {
    // The block ends the life of the copy before the checks below. Its destructor runs while
    // another object holds the name "Mine", so removal must not go by name alone.
    NSModelFoundation::ModelFile file(dir().file("copy.pm"));
    UserDefinedPostureModel copy(file.getTopNode(), "");
    EXPECT_EQ(copy.getBaseModelName(), "auto");
  }
  EXPECT_EQ(PostureModel::find("Mine"), mine);
  EXPECT_TRUE(PostureModel::isUserDefinedPostureModel("Mine"));
}

TEST_F(UserDefinedModelTest, ReadThroughTheRegistryItIsRegisteredOnceAndRemovedOnDeletion) {
  dir().write("PostureModels", "auto steh saved");
  // The file has one entry although its base "auto" has two, so the count of one below shows that
  // the entries come from the file and are not filled up from the base.
  dir().write("saved.pm",
              "<KORVELModelNode><VersionInfoNode VERSION=\"0\" REVISION=\"0\" "
              "PATCHLVL=\"0\"/><MUserDefinedPostureModel BaseModelName=\"auto\">"
              "<BProbabilityBasedPostureModel><BPostureModel Name=\"saved\"/>"
              "<MDOFInfo Name=\"KneeL-y\" OptAngle=\"30\"><MItem RelDofVal=\"-1\" "
              "FuncVal=\"1\"/><MItem RelDofVal=\"1\" FuncVal=\"1\"/></MDOFInfo>"
              "</BProbabilityBasedPostureModel></MUserDefinedPostureModel>"
              "</KORVELModelNode>");
  auto* saved = dynamic_cast<UserDefinedPostureModel*>(PostureModel::find("saved"));
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(saved->getBaseModelName(), "auto");
  EXPECT_EQ(saved->getEntries().size(), 1u);
  EXPECT_TRUE(PostureModel::isUserDefinedPostureModel("saved"));
  delete saved;
  // The list file on disk still names "saved", so the deletion has to take effect in the
  // registry's own list.
  EXPECT_EQ(PostureModel::getPostureModels(), (Names{"auto", "steh"}));
  EXPECT_FALSE(PostureModel::isUserDefinedPostureModel("saved"));
}

TEST_F(UserDefinedModelTest, SaveAndRestoreSayTheyAreNotImplemented) {
  UserDefinedPostureModel* mine = new UserDefinedPostureModel("Mine", listed("auto"));
  NSModelFoundation::ModelFile file(dir().file("out.pm"));
  testing::internal::CaptureStdout();
  // The temporary ModelFile lives until the end of this full statement, so the node stays valid
  // throughout the call.
  mine->restore(NSModelFoundation::ModelFile(dir().file("auto.pm")).getTopNode());
  const std::string out = testing::internal::GetCapturedStdout();
  // Calling rfind with position 0 tests for a prefix only. The line number that follows in the
  // message is left out, so edits to the source file do not break the test.
  EXPECT_EQ(out.rfind("Method UserDefinedPostureModel::restore not yet implemented in file "
                      "user_defined_posture_model.cpp, line ",
                      0),
            0u)
      << out;
  EXPECT_EQ(mine->getEntries().size(), 2u);
}

// A user-defined model never deleted by its user is deleted once, by the
// registry, when the process ends (a second deletion would be a double free
// under the sanitizers and change the exit status).
TEST(UserDefinedModelExit, AliveAtExitIsDeletedOnce) {
  // In this style the child process starts the test program afresh and runs just this test, so its
  // registry holds nothing from earlier tests.
  testing::FLAGS_gtest_death_test_style = "threadsafe";
  EXPECT_EXIT(
      {
        PostureModelInstallation* installation = posture_model_testing::InstallationKeptToExit();
        installation->models().write("PostureModels", "");
        class Loud : public UserDefinedPostureModel {
         public:
          // The base is a temporary that is gone once the base class constructor has finished, so
          // the model must copy what it needs and keep no reference to it.
          Loud() : UserDefinedPostureModel("Loud", ProbabilityBasedPostureModel("base")) {}
          ~Loud() override { std::fprintf(stderr, "deleted Loud\n"); }
        };
        new Loud();
        std::exit(0);
      },
      testing::ExitedWithCode(0), "^deleted Loud\n$");
}

}  // namespace KORVEL_UNITY_ID
