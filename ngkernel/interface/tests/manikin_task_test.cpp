// The manikin facade's task: every create operation builds its kernel kind
// with condition and dispersion and appends it, refused arguments and a
// missing task leave the set as it was, deletion keeps to the manikin's own
// set, and the task goes through files and memory images with its file-name
// record.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "ngkernel/common_code/posture_prediction/restrictions/restr_set.h"
#include "ngkernel/interface/korvel_factory.h"
#include "ngkernel/interface/manikin.h"
#include "ngkernel/interface/tests/interface_error.h"
#include "ngkernel/interface/tests/standard_man_test.h"
#include "ngkernel/model_foundation/base_mechanisms/attribute/change_listener.h"
#include "testsupport/scoped_env.h"
#include "testsupport/standard_body_installation.h"

namespace KORVEL_UNITY_ID {

namespace pp = NSCommonCode::NSPosturePrediction;
using interface_test::ErrorOf;
using NSKorvel::NSInterface::IBalanceRestriction;
using NSKorvel::NSInterface::IDirectionRestriction;
using NSKorvel::NSInterface::IExtendedGraspRestriction;
using NSKorvel::NSInterface::IForceCouplingDefinition;
using NSKorvel::NSInterface::IHandPosture;
using NSKorvel::NSInterface::InterfaceException;
using NSKorvel::NSInterface::IRestriction;
using NSKorvel::NSInterface::KorvelFactory;
using NSKorvel::NSInterface::Manikin;

struct Counter : NSModelFoundation::ChangeListener {
  int count = 0;
  void receiveMsg(const NSModelFoundation::ChangeSender&,
                  const NSModelFoundation::Change&) override {
    ++count;
  }
};

class ManikinTaskTest : public interface_test::StandardManTest {
 protected:
  void SetUp() override {
    StandardManTest::SetUp();
    KorvelFactory::getInstance()->createTargetPoint("Knob", Point3d(400, -200, 1000));
  }
  void TearDown() override {
    KorvelFactory::getInstance()->removeAllTargetObjects();
    StandardManTest::TearDown();
  }
  pp::RestrSet& set() { return *facade_.getTask().getObject(); }
  pp::Restriction* last() {
    pp::Restriction* r = nullptr;
    for (pp::Restriction& each : set()) r = &each;
    return r;
  }
  std::string file(const char* name) { return temp_.file(name); }

  korvel_test::TempDir temp_;
};

// One row per create operation: it must append a restriction of the kernel
// kind, with the condition, and with the dispersion where it takes one.
struct CreateCase {
  const char* name;
  const std::type_info& kind;
  double dispersion;  // < 0: the operation takes none
  std::function<IRestriction(Manikin&, const std::string&)> create;
};

TEST_F(ManikinTaskTest, EveryCreateOperationAppendsItsKindWithConditionAndDispersion) {
  const IForceCouplingDefinition push(Vector3d(0, 0, -1), 50);
  const std::vector<CreateCase> cases = {
      {"target", typeid(pp::TargetRestriction), 2.5,
       [](Manikin& m, const std::string& c) {
         return m.createTargetRestriction("RG1R_0_6", "Knob", c, 2.5);
       }},
      {"fixed point", typeid(pp::FixedPointRestriction), 1.5,
       [](Manikin& m, const std::string& c) {
         return m.createFixedPointRestriction("FUR_3_6", Point3d(0, 0, 0), c, 1.5);
       }},
      {"stiff joint", typeid(pp::StiffJointRestriction), -1,
       [](Manikin& m, const std::string& c) {
         return m.createStiffJointRestriction("GELR", {0.1, 0.2}, c);
       }},
      {"limit fixed", typeid(pp::LimitSurfaceRestriction), -1,
       [](Manikin& m, const std::string& c) {
         return m.createLimitSurfaceRestriction("RG1R_0_6", "Knob", Vector3d(0, 0, 2), 5, c);
       }},
      {"limit normal", typeid(pp::LimitSurfaceRestriction), -1,
       [](Manikin& m, const std::string& c) {
         return m.createLimitSurfaceRestriction("RG1R_0_6", "Knob", true, 5, c);
       }},
      {"pelvis rotation", typeid(pp::PelvisRotationRestriction), -1,
       [](Manikin& m, const std::string& c) {
         return m.createPelvisRotationRestriction(0.1, true, 0.2, false, 0.3, true, c);
       }},
      {"pelvis translation", typeid(pp::PelvisTranslationRestriction), -1,
       [](Manikin& m, const std::string& c) {
         return m.createPelvisTranslationRestriction(1, true, 2, false, 3, true, c);
       }},
      {"grasp", typeid(pp::GraspRestriction), -1,
       [](Manikin& m, const std::string& c) {
         return m.createGraspRestriction(IHandPosture::RIGHT_HAND,
                                         static_cast<IHandPosture::GraspType>(3), c);
       }},
      {"direction", typeid(pp::DirectionRestriction), 0.5,
       [](Manikin& m, const std::string& c) {
         return m.createDirectionRestriction("BEC", IDirectionRestriction::NORMAL,
                                             Vector3d(0, 0, 3),
                                             IDirectionRestriction::PERPENDICULAR, c, 0.5);
       }},
      {"balance", typeid(pp::BalanceRestriction), -1,
       [](Manikin& m, const std::string& c) {
         return m.createBalanceRestriction(IBalanceRestriction::BOTH_FEET, c);
       }},
      {"torso angle", typeid(pp::TorsoAngleRestriction), -1,
       [](Manikin& m, const std::string& c) { return m.createTorsoAngleRestriction(0.2, c); }},
      {"lumbar curvature", typeid(NSKorvel::LumbarCurvatureRestriction), -1,
       [](Manikin& m, const std::string& c) { return m.createLumbarCurvatureRestriction(c); }},
      {"force coupling", typeid(pp::ForceCouplingRestriction), -1,
       [&](Manikin& m, const std::string& c) {
         return m.createForceCouplingRestriction("RG1R_0_6", "Knob", push, c);
       }},
      {"stiff lumbar spine", typeid(NSKorvel::StiffLumbarSpineRestriction), -1,
       [](Manikin& m, const std::string& c) { return m.createStiffLumbarSpineRestriction(c); }},
  };
  for (const CreateCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t before = set().size();
    const std::string condition = std::string("ManikinID() = \"") + c.name + "\"";
    IRestriction made = c.create(facade_, condition);
    ASSERT_EQ(set().size(), before + 1);
    ASSERT_EQ(made.getObject(), last());
    const auto& object = *made.getObject();
    EXPECT_EQ(typeid(object), c.kind);
    EXPECT_EQ(made.getConditionString(), condition);
    if (c.dispersion >= 0) {
      EXPECT_EQ(made.getDispersion(), c.dispersion);
    }
  }
  // The kinds with a direction store it normalised; the force coupling
  // holds a copy of the definition.
  const auto* direction = dynamic_cast<pp::DirectionRestriction*>(&*std::next(set().begin(), 8));
  ASSERT_NE(direction, nullptr);
  EXPECT_EQ(direction->getDirection(), Vector3d(0, 0, 1));
  auto* coupling = dynamic_cast<pp::ForceCouplingRestriction*>(&*std::next(set().begin(), 12));
  ASSERT_NE(coupling, nullptr);
  EXPECT_NE(&coupling->getDefinition(), push.getObject());
  EXPECT_EQ(coupling->getDefinition().getConstForceValue(), 50);
}

TEST_F(ManikinTaskTest, RefusedArgumentsAndAMissingTaskLeaveTheSetAsItWas) {
  facade_.createBalanceRestriction(IBalanceRestriction::LEFT_FOOT, "");
  const std::size_t before = set().size();
  EXPECT_NE(ErrorOf([&] {
              facade_.createGraspRestriction(IHandPosture::LEFT_HAND,
                                             static_cast<IHandPosture::GraspType>(29), "");
            }),
            0);
  EXPECT_NE(ErrorOf([&] {
              facade_.createDirectionRestriction(
                  "BEC", static_cast<IDirectionRestriction::AxisType>(3), Vector3d(1, 0, 0),
                  IDirectionRestriction::PARALLEL, "", 0);
            }),
            0);
  EXPECT_EQ(set().size(), before);

  // A manikin made without the factory has no task: every operation gives
  // 33, and a force coupling is refused before its (empty) definition is
  // touched.
  NSKorvel::KorvelManikin bare("Bare", "Man");
  Manikin plain(&bare, false);
  const IForceCouplingDefinition none(nullptr, false);
  std::string text;
  EXPECT_EQ(ErrorOf([&] { plain.createForceCouplingRestriction("RG1R_0_6", "", none, ""); }, &text),
            InterfaceException::MB_ATTRIBUTE_MISSING);
  EXPECT_EQ(text, "Manikin is missing its restriction set");
  EXPECT_EQ(ErrorOf([&] { plain.createTorsoAngleRestriction(0, ""); }),
            InterfaceException::MB_ATTRIBUTE_MISSING);
  EXPECT_EQ(ErrorOf([&] { plain.deleteAllRestrictions(); }),
            InterfaceException::MB_ATTRIBUTE_MISSING);
}

TEST_F(ManikinTaskTest, DeletionKeepsToTheManikinsOwnSet) {
  Manikin eve = KorvelFactory::getInstance()->createManikin("Eve", "Woman");
  IRestriction foreign = eve.createTorsoAngleRestriction(0.1, "");
  IRestriction own = facade_.createTorsoAngleRestriction(0.2, "");
  facade_.createLumbarCurvatureRestriction("");

  // Another manikin's restriction is refused and stays in its set.
  EXPECT_EQ(ErrorOf([&] { facade_.deleteRestriction(foreign); }),
            InterfaceException::NOT_THAT_MANIKIN);
  EXPECT_TRUE(foreign.isValid());
  EXPECT_EQ(eve.getTask().getNumOfRestrictions(), 1);

  facade_.deleteRestriction(own);
  EXPECT_FALSE(own.isValid());
  EXPECT_EQ(set().size(), 1u);

  // Deleting all removes first to last with one change per removal; on an
  // empty set it sends nothing.
  facade_.createTorsoAngleRestriction(0.3, "");
  Counter counter;
  set().addListener(&counter, pp::RestrSet::kRestrictionsChanged);
  facade_.deleteAllRestrictions();
  EXPECT_EQ(counter.count, 2);
  EXPECT_EQ(set().size(), 0u);
  facade_.deleteAllRestrictions();
  EXPECT_EQ(counter.count, 2);
  set().removeListener(&counter);
  eve.destroy();
}

TEST_F(ManikinTaskTest, TaskRoundTripsThroughFilesAndImagesWithItsFileNameRecord) {
  std::string name = "x";
  Manikin::SaveState state = Manikin::SAVED;
  NSKorvel::KorvelManikin bare("Bare", "Man");
  EXPECT_EQ(ErrorOf([&] { Manikin(&bare, false).getTaskFileName(name, state); }),
            InterfaceException::NO_MAPPING);
  facade_.getTaskFileName(name, state);
  EXPECT_EQ(state, Manikin::NO_FILE);  // the factory's manikin was made without a file

  facade_.createTargetRestriction("RG1R_0_6", "Knob", "", 0);
  facade_.createFixedPointRestriction("FUR_3_6", Point3d(1, 2, 3), "", 0);
  const std::string a = file("a.task");
  facade_.saveTask(a);
  facade_.getTaskFileName(name, state);
  EXPECT_EQ(name, a);
  EXPECT_EQ(state, Manikin::SAVED);

  std::string image;
  facade_.saveMemoryTask(image);
  facade_.getTaskFileName(name, state);
  EXPECT_EQ(state, Manikin::SAVED);  // the memory form leaves the record alone

  facade_.createBalanceRestriction(IBalanceRestriction::BOTH_FEET, "");
  facade_.getTaskFileName(name, state);
  EXPECT_EQ(name, "");
  EXPECT_EQ(state, Manikin::UNSAVED);

  // The image holds the two restrictions of the save.
  facade_.setTaskFileName(a);
  facade_.loadMemoryTask(image);
  ASSERT_EQ(set().size(), 2u);
  const auto& fixed = dynamic_cast<const pp::FixedPointRestriction&>(*std::next(set().begin()));
  EXPECT_EQ(fixed.getFixedPoint(), Point3d(1, 2, 3));
  facade_.getTaskFileName(name, state);
  EXPECT_EQ(state, Manikin::UNSAVED);  // the restore announced its change

  facade_.deleteAllRestrictions();
  facade_.loadTask(a);
  EXPECT_EQ(set().size(), 2u);
  EXPECT_NE(dynamic_cast<const pp::TargetRestriction*>(&*set().begin()), nullptr);
  facade_.getTaskFileName(name, state);
  EXPECT_EQ(name, a);
  EXPECT_EQ(state, Manikin::SAVED);

  // An unreadable image changes nothing.
  EXPECT_NE(ErrorOf([&] { facade_.loadMemoryTask("<no model"); }), 0);
  EXPECT_EQ(set().size(), 2u);

  facade_.setTaskFileName("-");
  facade_.getTaskFileName(name, state);
  EXPECT_EQ(name, "");
  EXPECT_EQ(state, Manikin::NO_FILE);
}

}  // namespace KORVEL_UNITY_ID
