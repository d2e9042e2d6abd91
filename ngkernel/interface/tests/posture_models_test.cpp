// The posture-model facades and the factory's user-defined posture models
// over the installation's registered models (auto, steh, h30, kraft and the
// pre-adjustment posture "0g").
#include "ngkernel/interface/posture_models.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "ngkernel/interface/korvel_factory.h"
#include "ngkernel/interface/tests/interface_error.h"
#include "ngkernel/model_foundation/manikin/posture.h"
#include "testsupport/standard_body_installation.h"

namespace KORVEL_UNITY_ID {

using NSCommonCode::PostureModel;
using NSKorvel::NSInterface::IForceBasedPostureModel;
using NSKorvel::NSInterface::InterfaceException;
using NSKorvel::NSInterface::IPostureModelH30;
using NSKorvel::NSInterface::IProbabilityBasedPostureModel;
using NSKorvel::NSInterface::IUserDefinedPostureModel;
using NSKorvel::NSInterface::KorvelFactory;

using interface_test::ErrorOf;

// The registry is static, so models such as "Mine" would otherwise carry over into the next test.
// The constructor body runs after the members are built and the destructor body before they are
// destroyed, so both resets happen while the installation is in place.
class PostureModelFacadeTest : public ::testing::Test {
 protected:
  PostureModelFacadeTest() { PostureModel::resetRegistry(); }
  ~PostureModelFacadeTest() override { PostureModel::resetRegistry(); }

  // A handle over the registered model of that name, of kernel class T.
  template <class HandleType, class T>
  static HandleType Registered(const std::string& name) {
    // The cast gives null both for an unknown name and for a model of another kind. The
    // expectation records that but does not stop the test. The handle is made with false because
    // the registry keeps ownership of the model.
    T* model = dynamic_cast<T*>(PostureModel::find(name));
    EXPECT_NE(model, nullptr) << name;
    return HandleType(model, false);
  }
  static IProbabilityBasedPostureModel Probability(const std::string& name) {
    return Registered<IProbabilityBasedPostureModel, NSCommonCode::ProbabilityBasedPostureModel>(
        name);
  }

  // Every point value of every function of the model.
  static std::vector<double> FunctionValues(
      const NSCommonCode::ProbabilityBasedPostureModel& model) {
    // Flattens the functions in entry order, so one vector comparison covers all point values of
    // two models or of two states of one model.
    std::vector<double> values;
    for (const auto& entry : model.getEntries()) {
      for (const auto& point : entry.second.points) values.push_back(point.funcVal);
    }
    return values;
  }

  korvel_test::StandardBodyInstallation installation_;
  const KorvelFactory& factory_ = *KorvelFactory::getInstance();
};

TEST_F(PostureModelFacadeTest, H30ValueIsAcceptedAtBothLimitsAndRefusedJustOutside) {
  IPostureModelH30 h30 = Registered<IPostureModelH30, NSCommonCode::PostureModelH30>("h30");
  double lower = 0.0, upper = 0.0;
  h30.getLimits(lower, upper);
  // The limits have to differ, or setting one after the other would show no change in the
  // functions.
  ASSERT_LT(lower, upper);
  const std::string dof = h30.getObject()->getEntries().begin()->first;

  // At the limits the model is recomputed: the blended functions differ.
  h30.setH30Value(lower);
  EXPECT_EQ(h30.getH30Value(), lower);
  const std::vector<double> at_lower = FunctionValues(*h30.getObject());
  h30.setH30Value(upper);
  EXPECT_EQ(h30.getH30Value(), upper);
  const std::vector<double> at_upper = FunctionValues(*h30.getObject());
  EXPECT_NE(at_lower, at_upper);
  // Taken while the value is at the upper limit; the refused values below must leave this angle as
  // it is.
  const double optimum = h30.getOptimalAngle(dof);

  const double inf = std::numeric_limits<double>::infinity();
  // nextafter gives the closest double beyond each limit, so a check with even a slight tolerance
  // would fail. NaN is included because it compares false with both limits and would slip through
  // a plain "below or above" test.
  for (double outside : {std::nextafter(lower, -inf), std::nextafter(upper, inf),
                         std::numeric_limits<double>::quiet_NaN()}) {
    SCOPED_TRACE(outside);
    EXPECT_EQ(ErrorOf([&] { h30.setH30Value(outside); }), 40006);
    // A refused value must change nothing: the stored value, the functions and the optimal angle
    // all stay at the state for the upper limit.
    EXPECT_EQ(h30.getH30Value(), upper);
    EXPECT_EQ(FunctionValues(*h30.getObject()), at_upper);
    EXPECT_EQ(h30.getOptimalAngle(dof), optimum);
  }
}

TEST_F(PostureModelFacadeTest, ForceBasedOptimalAnglesComeFromThePosture0g) {
  const IForceBasedPostureModel kraft =
      Registered<IForceBasedPostureModel, NSCommonCode::ForceBasedPostureModel>("kraft");
  const NSModelFoundation::Posture* zero = PostureModel::findPreAdjustmentPosture("0g");
  ASSERT_NE(zero, nullptr);
  ASSERT_FALSE(zero->getValuesByName().empty());
  // Copied as a string because the posture that holds the name is deleted further down, while the
  // name is still needed after that.
  const std::string dof = zero->getValuesByName().begin()->first;
  EXPECT_EQ(kraft.getOptimalAngle(dof), zero->getValuesByName().begin()->second);
  EXPECT_EQ(ErrorOf([&] { kraft.getOptimalAngle("Nope-x"); }), 40003);

  // Without "0g" every name fails alike.
  delete PostureModel::getPreAdjustmentPostureList().remove("0g");
  // The missing posture is reported before the name is looked at: "Nope-x" gave 40003 above and
  // now gives 40004, the same as a valid name.
  for (const std::string& name : {dof, std::string("Nope-x")}) {
    EXPECT_EQ(ErrorOf([&] { kraft.getOptimalAngle(name); }), 40004) << name;
  }
}

// After setBaseModel every optimum is the base model's, until one is set.
TEST_F(PostureModelFacadeTest, UserDefinedModelTakesTheBaseModelsOptimaUntilOneIsSet) {
  const IProbabilityBasedPostureModel steh = Probability("steh");
  IUserDefinedPostureModel mine =
      factory_.createUserDefinedPostureModel("Mine", Probability("auto"));
  ASSERT_TRUE(mine.isValid());
  EXPECT_EQ(mine.getBaseModelName(), "auto");
  // The shipped models share their optima: move every one of Mine's away.
  const auto& base = steh.getObject()->getEntries();
  for (const auto& entry : mine.getObject()->getEntries()) {
    mine.setOptimalAngle(entry.first, entry.second.optAngle + 0.5);
  }
  // Confirms that the two models really differ now; otherwise the equality after setBaseModel
  // would prove nothing.
  ASSERT_NE(mine.getOptimalAngle(base.begin()->first), steh.getOptimalAngle(base.begin()->first));

  // A modifiable copy of the handle, since steh is const; both refer to the same kernel model.
  IProbabilityBasedPostureModel base_handle = steh;
  mine.setBaseModel(base_handle);
  EXPECT_EQ(mine.getBaseModelName(), "steh");
  EXPECT_EQ(mine.getObject()->getEntries().size(), base.size());
  EXPECT_EQ(FunctionValues(*mine.getObject()), FunctionValues(*steh.getObject()));
  for (const auto& entry : base) {
    EXPECT_EQ(mine.getOptimalAngle(entry.first), steh.getOptimalAngle(entry.first)) << entry.first;
  }

  const std::string changed = base.begin()->first;
  mine.setOptimalAngle(changed, 0.25);
  EXPECT_EQ(mine.getOptimalAngle(changed), 0.25);
  // The user-defined model has its own optima: setting one does not write through to the base
  // model.
  EXPECT_NE(steh.getOptimalAngle(changed), 0.25);
  // Starts at the second entry because the first is the one just changed. The rest must still
  // match the base.
  for (auto it = std::next(base.begin()); it != base.end(); ++it) {
    EXPECT_EQ(mine.getOptimalAngle(it->first), steh.getOptimalAngle(it->first)) << it->first;
  }
  EXPECT_EQ(ErrorOf([&] { mine.setOptimalAngle("Nope-x", 0.0); }), 40003);

  // A handle holding no model is refused and changes nothing.
  IProbabilityBasedPostureModel empty(nullptr, false);
  // The base name and the optimum set earlier are read again below to show that the refusal came
  // before any change.
  EXPECT_EQ(ErrorOf([&] { mine.setBaseModel(empty); }), 90018);
  EXPECT_EQ(mine.getBaseModelName(), "steh");
  EXPECT_EQ(mine.getOptimalAngle(changed), 0.25);
}

TEST_F(PostureModelFacadeTest, FactoryRefusesTakenNamesAndRemovesOnlyUserDefinedModels) {
  const IProbabilityBasedPostureModel templ = Probability("auto");
  const IUserDefinedPostureModel mine = factory_.createUserDefinedPostureModel("Mine", templ);
  EXPECT_EQ(PostureModel::find("Mine"), mine.getObject());
  EXPECT_TRUE(PostureModel::isUserDefinedPostureModel("Mine"));

  // Taken: the model just made, a shipped model of another kind not read
  // yet, a shipped probability-based one.
  for (const char* name : {"Mine", "kraft", "steh"}) {
    // One error number covers all three cases, whatever kind of model holds the name.
    EXPECT_EQ(ErrorOf([&] { factory_.createUserDefinedPostureModel(name, templ); }), 90085) << name;
  }
  EXPECT_EQ(PostureModel::find("Mine"), mine.getObject());
  EXPECT_EQ(ErrorOf([&] {
              factory_.createUserDefinedPostureModel("Other",
                                                     IProbabilityBasedPostureModel(nullptr, false));
            }),
            90018);
  // The missing template is refused without leaving a half-made "Other" in the registry.
  EXPECT_EQ(PostureModel::find("Other"), nullptr);

  // Other or unknown names are left alone.
  PostureModel* steh = PostureModel::find("steh");
  factory_.removeUserDefinedPostureModel("steh");
  factory_.removeUserDefinedPostureModel("Unknown");
  EXPECT_EQ(PostureModel::find("steh"), steh);
  EXPECT_EQ(PostureModel::find("Mine"), mine.getObject());

  // The handle mine is not used after this call; the checks go by name alone.
  factory_.removeUserDefinedPostureModel("Mine");
  EXPECT_EQ(PostureModel::find("Mine"), nullptr);
  EXPECT_FALSE(PostureModel::isUserDefinedPostureModel("Mine"));
  // The name is free again.
  EXPECT_TRUE(factory_.createUserDefinedPostureModel("Mine", templ).isValid());
}

}  // namespace KORVEL_UNITY_ID
